/*
 * Drives the update screen from one flag, FTemAtualizacao, shown to the user through lbStatus and
 * a single action button. The first show runs VerificarAtualizacoes, which downloads and reads the
 * version file, compares versions and sets the flag; btnAtualizacaoClick then installs or checks
 * again according to it. ExecutarAtualizacao passes the permission, the confirmation, a second
 * check of user and right, the package and the start of the updater, and then ends the program
 * through FEncerrar. The local version file is deleted before each check and again when the screen
 * closes.
 */
#include "app/principal/FrmAtualiza.h"

#include "app/principal/Aplicacao.h"
#include "app/sessao/DmConexao.h"
#include "app/telas/DireitosTela.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace tolv::app {

namespace {

// A box of the update screen, headed by it.
void MensagemSimples(const QWidget* ATela, const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Information, ATela->windowTitle(), ATexto);
}

} // namespace

// CustomizeWindowHint with only the title hint leaves the title bar without a close button.
TFrmAtualiza::TFrmAtualiza(QWidget* parent, const TConfigAtualizacao& AConfig)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FConfig(AConfig)
{
    setObjectName(QStringLiteral("FrmAtualiza"));
    setWindowTitle(QStringLiteral("Atualizador Automático"));
    setModal(true);
    setMinimumWidth(520);

    imgAtualiza = new QLabel(this);
    imgAtualiza->setObjectName(QStringLiteral("imgAtualiza"));
    imgAtualiza->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    imgAtualiza->setAlignment(Qt::AlignTop);

    lblBaixando = new QLabel(QStringLiteral("Baixando..."), this);
    lblBaixando->setObjectName(QStringLiteral("lblBaixando"));
    QFont negrito = lblBaixando->font();
    negrito.setBold(true);
    negrito.setPointSizeF(negrito.pointSizeF() * 1.2);
    lblBaixando->setFont(negrito);

    lbStatus = new QLabel(QStringLiteral("Status"), this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);
    lbStatus->setMinimumHeight(40);

    pbDownload = new QProgressBar(this);
    pbDownload->setObjectName(QStringLiteral("pbDownload"));
    pbDownload->setTextVisible(false);

    btnAtualizacao = new QPushButton(QStringLiteral("Baixar Atualizações"), this);
    btnAtualizacao->setObjectName(QStringLiteral("btnAtualizacao"));
    btnAtualizacao->setDefault(true);
    btnSair = new QPushButton(QStringLiteral("Atualizar Depois"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {btnAtualizacao, btnSair})
        b->setMinimumSize(150, 32);

    auto* textos = new QVBoxLayout();
    textos->addWidget(lblBaixando);
    textos->addWidget(lbStatus);
    textos->addWidget(pbDownload);
    auto* topo = new QHBoxLayout();
    topo->setSpacing(16);
    topo->addWidget(imgAtualiza);
    topo->addLayout(textos, 1);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    botoes->addWidget(btnAtualizacao);
    botoes->addWidget(btnSair);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(20, 20, 20, 16);
    raiz->setSpacing(16);
    raiz->addLayout(topo);
    raiz->addLayout(botoes);

    connect(btnAtualizacao, &QPushButton::clicked, this, &TFrmAtualiza::btnAtualizacaoClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmAtualiza::btnSairClick);
    FEncerrar = [] { EncerrarPrograma(); };
    FormCreate();
}

void TFrmAtualiza::FormCreate()
{
    FPastaApp = FConfig.PastaApp;
    FArquivoVersao = FConfig.ArquivoVersao;
    FTemAtualizacao = false;
    pbDownload->hide();
    // The button stays disabled until a check reaches Botao, which enables it together with its
    // new caption.
    btnAtualizacao->setEnabled(false);
    Status(QStringLiteral("Clique em \"Verificar Atualizações\" para começar"));
}

void TFrmAtualiza::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The check starts by itself on the first show only. A later show of the same object keeps the
    // last result.
    if (FExibido || event->spontaneous())
        return;
    FExibido = true;
    FormShow();
}

void TFrmAtualiza::FormShow()
{
    // After an error the check's own message must stay. FTemAtualizacao is still false on a first
    // failed check, so ExibirEstadoAtualizacao would replace the message with "Sistema
    // atualizado".
    if (VerificarAtualizacoes() != TResultadoVerificacao::Erro)
        ExibirEstadoAtualizacao();
}

void TFrmAtualiza::Status(const QString& ATexto)
{
    lbStatus->setText(ATexto);
}

// Sets the caption and enables the button in one step, so an outcome that names a next action also
// makes it clickable.
void TFrmAtualiza::Botao(const QString& ATexto)
{
    btnAtualizacao->setText(ATexto);
    btnAtualizacao->setEnabled(true);
}

TFrmAtualiza::TResultadoVerificacao TFrmAtualiza::VerificarAtualizacoes()
{
    try {
        Status(QStringLiteral("Verificando atualizações..."));
        // A range of 0 to 0 makes the bar show activity without a percentage. The processEvents
        // call below gets it painted before the download starts.
        pbDownload->setRange(0, 0); // marquee
        pbDownload->show();
        // Disabled before processEvents, so a click handled there cannot start a second check
        // inside this one.
        btnAtualizacao->setEnabled(false);
        QApplication::processEvents();
        // The copy left by an earlier check goes first, so the file read below cannot be an old
        // answer.
        ApagarArquivoVersao(FArquivoVersao);

        if (!BaixarArquivo(FConfig.URLVersao, FArquivoVersao)) {
            Status(QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão."));
            pbDownload->hide();
            Botao(QStringLiteral("Tentar Novamente"));
            return TResultadoVerificacao::Erro;
        }
        const TArquivoVersao versao = LerArquivoVersao(FArquivoVersao);
        if (!versao.Valido) {
            Status(QStringLiteral("Arquivo de configuração inválido."));
            pbDownload->hide();
            Botao(QStringLiteral("Tentar Novamente"));
            return TResultadoVerificacao::Erro;
        }
        FVersaoServidor = versao.Versao;
        FURLDownload = versao.Pacote;
        // Kept whole, because ExecutarAtualizacao later looks at its SHA256 and passes it to
        // PrepararPacote.
        FArquivo = versao;
        FVersaoAtual = ObterVersaoAtual();
        pbDownload->hide();
        if (VersaoMaisNova(FVersaoServidor, FVersaoAtual)) {
            // A package from where it may not come is never offered.
            const QString recusa = RecusaDoPacote(FConfig, FURLDownload);
            // A refused package counts as Erro, so FormShow leaves the reason on screen. With the
            // flag cleared, the button checks again instead of installing.
            if (!recusa.isEmpty()) {
                FTemAtualizacao = false;
                Status(QStringLiteral("Nova versão disponível: %1, mas ela não pode ser instalada. ").arg(FVersaoServidor)
                       + recusa);
                Botao(QStringLiteral("Tentar Novamente"));
                return TResultadoVerificacao::Erro;
            }
            FTemAtualizacao = true;
            Status(QStringLiteral("Nova versão disponível: %1 (atual: %2)").arg(FVersaoServidor, FVersaoAtual));
            Botao(QStringLiteral("Baixar e Instalar"));
            return TResultadoVerificacao::ComAtualizacao;
        }
        FTemAtualizacao = false;
        Status(QStringLiteral("Você já possui a versão mais recente: %1").arg(FVersaoAtual));
        Botao(QStringLiteral("Verificar Novamente"));
        return TResultadoVerificacao::SemAtualizacao;
    } catch (const std::exception& erro) {
        // Botao must run on this path too: the button was disabled above, and without it the user
        // could not try again.
        Status(QStringLiteral("Erro ao verificar atualizações: ") + core::messageOf(erro));
        Botao(QStringLiteral("Tentar Novamente"));
        pbDownload->hide();
        return TResultadoVerificacao::Erro;
    }
}

// Writes the status from FTemAtualizacao alone, so it fits only after a check that succeeded; it
// knows nothing of an error.
void TFrmAtualiza::ExibirEstadoAtualizacao()
{
    if (FTemAtualizacao) {
        Status(QStringLiteral("Nova versão disponível: %1").arg(FVersaoServidor));
        Botao(QStringLiteral("Baixar e Instalar"));
    } else {
        Status(QStringLiteral("Sistema atualizado"));
        Botao(QStringLiteral("Verificar Novamente"));
    }
    pbDownload->hide();
}

void TFrmAtualiza::btnAtualizacaoClick()
{
    // The flag decides what the click does, not the caption. The two have to be set together.
    if (FTemAtualizacao)
        ExecutarAtualizacao();
    else
        VerificarAtualizacoes();
}

// Nothing is downloaded or started until the right, the flag and the user's answer all agree.
// Leaving before the updater has started keeps the program running and this screen open.
void TFrmAtualiza::ExecutarAtualizacao()
{
    // Installing changes the program: the screen's change right.
    if (!ExigirPermissaoTela(QStringLiteral("FrmAtualiza"), QStringLiteral("ALTERAR"), windowTitle()))
        return;
    if (!FTemAtualizacao) {
        MensagemSimples(this, QStringLiteral("Nenhuma atualização disponível."));
        return;
    }
    // The three values fill the text in order. The form of arg with several values replaces them
    // in one pass, so a "%" inside a version is not taken for another place.
    if (!ui::presenter().question(
            QStringLiteral("Confirmação"),
            QStringLiteral("Deseja atualizar para a versão %1?\r\n\r\nVersão atual: %2\r\nNova versão: %3\r\n\r\n"
                           "O sistema será fechado durante a atualização.")
                .arg(FVersaoServidor, FVersaoAtual, FVersaoServidor)))
        return;
    try {
        // The question may have stood open for long: the user and the right as they are now.
        app::ExigirUsuarioAntesDoPasso(app::dmConexao().DBConexao(), QStringLiteral("FrmAtualiza"),
                                       QStringLiteral("ALTERAR"), QStringLiteral("atualizar o sistema"), windowTitle());
        Status(QStringLiteral("Preparando atualização..."));
        // Tested before the package is prepared, so a missing updater costs no download.
        if (!QFileInfo::exists(FConfig.CaminhoUpdater())) {
            Status(QStringLiteral("Updater.exe não encontrado!"));
            MensagemSimples(this, QStringLiteral("Arquivo Updater.exe não encontrado!\r\n"
                                           "Reinstale o sistema ou entre em contato com o suporte."));
            return;
        }
        // A package whose digest the version file names is downloaded and checked first.
        if (!FArquivo.SHA256.isEmpty()) {
            Status(QStringLiteral("Baixando e conferindo o pacote de atualização..."));
            QApplication::processEvents();
        }
        // An exception from here skips both the start of the updater and the end of the program.
        const QString pacote = PrepararPacote(FConfig, FArquivo);
        Status(QStringLiteral("Iniciando atualizador..."));
        if (!IniciarUpdater(FConfig, pacote))
            throw core::Error(QStringLiteral("não foi possível iniciar o Updater.exe."));
        Status(QStringLiteral("Fechando sistema para atualização..."));
        // Deleted here as well, because FEncerrar may end the program before this screen passes
        // through done.
        ApagarArquivoVersao(FArquivoVersao);
        if (FEncerrar)
            FEncerrar();
    } catch (const core::UserMessageError& recusa) {
        // A UserMessageError is shown in its own words, without the prefix that the other
        // exceptions get below.
        Status(recusa.message());
        MensagemSimples(this, recusa.message());
    } catch (const std::exception& erro) {
        const QString texto = QStringLiteral("Erro ao executar atualizador: ") + core::messageOf(erro);
        Status(texto);
        MensagemSimples(this, texto);
    }
}

void TFrmAtualiza::btnSairClick()
{
    // reject leads to done, which deletes the same file again, so ApagarArquivoVersao has to cope
    // with a file that is already gone.
    ApagarArquivoVersao(FArquivoVersao);
    reject();
}

void TFrmAtualiza::done(int r)
{
    // QDialog sends accept, reject and Esc through done, which makes this the common point for the
    // deletion.
    ApagarArquivoVersao(FArquivoVersao);
    QDialog::done(r);
}

} // namespace tolv::app
