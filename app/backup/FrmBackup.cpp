/*
 * Drives the backup and restore screen: it checks the request, hands the long work to a thread and
 * puts the program back on its database when the thread ends. A backup closes the connection, runs
 * and reopens it in BackupConcluido. A restore over the live books has two stages: the backup is
 * first read into a temporary database and compared with the books, then, if the user agrees, it
 * replaces them and the later fiscal documents are reconciled. FServicoRestore,
 * FConteudoRestaurado and FNumeracaoLivros carry the state from one stage to the next, and
 * RestoreConcluido decides what follows each.
 */
#include "app/backup/FrmBackup.h"

#include "app/backup/BackupArquivos.h"
#include "app/backup/BackupConfiguracoes.h"
#include "app/backup/BackupServicos.h"
#include "app/backup/BackupThreads.h"
#include "app/backup/ConteudoBackup.h"
#include "app/backup/DocumentosAposBackup.h"
#include "app/backup/SituacoesAposBackup.h"
#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/telas/GuardaUsuario.h"
#include "app/configuracao/InfFile.h"
#include "app/configuracao/ParametrosConexao.h"
#include "app/log/SistemaMensagens.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Presenter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tolv::app {

namespace {

// One opener serves all instances of the screen. It is a local static, created on the first call,
// and while it is empty btnAbrirPastaClick uses the desktop's own file manager.
TfrmBackup::TAbridorPasta& abridorPasta()
{
    static TfrmBackup::TAbridorPasta abridor;
    return abridor;
}

const QString Confirmacao = QStringLiteral("Confirmação");

// Auto default is switched off because in a dialog Enter typed in a field would otherwise press a
// button, and here a button may start a backup or a restore. The button gets its parent when it is
// added to a layout.
QPushButton* botao(const QString& ATexto, const char* ANome)
{
    auto* b = new QPushButton(ATexto);
    b->setObjectName(QLatin1String(ANome));
    b->setAutoDefault(false);
    return b;
}

QLabel* rotulo(const QString& ATexto, const char* ANome = nullptr)
{
    auto* l = new QLabel(ATexto);
    if (ANome)
        l->setObjectName(QLatin1String(ANome));
    return l;
}

QCheckBox* caixa(const QString& ATexto, const char* ANome)
{
    auto* c = new QCheckBox(ATexto);
    c->setObjectName(QLatin1String(ANome));
    return c;
}

// Lines are not wrapped, so a long path stays on the single log line it belongs to.
QPlainTextEdit* memo(const char* ANome)
{
    auto* m = new QPlainTextEdit;
    m->setObjectName(QLatin1String(ANome));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

QProgressBar* barra(const char* ANome)
{
    auto* p = new QProgressBar;
    p->setObjectName(QLatin1String(ANome));
    p->setRange(0, 100);
    p->setValue(0);
    return p;
}

// A range of 0 to 0 is how Qt shows a busy bar without a percentage; the jobs report no progress
// figure to this screen. It has to be undone with normal, which puts the range back before setting
// a value.
void marquee(QProgressBar* ABarra)
{
    ABarra->setRange(0, 0);
    ABarra->setValue(0);
}

void normal(QProgressBar* ABarra, int AValor)
{
    ABarra->setRange(0, 100);
    ABarra->setValue(AValor);
}

// What a move of the books to another computer must carry besides the backup.
QString ItensOutroComputador()
{
    // Shared by the text shown after a backup and the one shown after a restore, so both computers
    // are told the same list. A new file or setting that must travel with the books belongs here.
    return QStringLiteral("a linha ChaveCriptografia do config.ini (a chave dos segredos da empresa), as linhas Host e "
                          "Porta da seção [INTERNET] do config.ini (o endereço que a verificação de internet usa; sem "
                          "elas o outro computador pode emitir tudo em contingência) e o arquivo FiscalNFeServicos.ini, "
                          "quando houver, o certificado digital (pasta Certificados, ou o cartão ou token), as pastas "
                          "NFe e NFCe inteiras (documentos, eventos e inutilizações) e a pasta ENTRADA (XML dos "
                          "fornecedores).");
}

// Said by the backup, on the computer the books leave.
QString TextoOutroComputador()
{
    return QStringLiteral("Para levar a empresa a outro computador, leve junto com o backup, da pasta base deste: ")
           + ItensOutroComputador();
}

// Said by the restore, on the computer the books come to: the files come from the old one.
QString TextoVindoDeOutroComputador()
{
    // The advice to restore again follows from how later documents are found: the folders are
    // scanned right after a restore, so files copied in later have not been looked at.
    return QStringLiteral("Se o backup veio de outro computador, traga da pasta base do computador ANTIGO (o de onde o "
                          "backup veio) para a pasta base deste: ")
           + ItensOutroComputador()
           + QStringLiteral(" Com as pastas NFe e NFCe trazidas depois do restore, restaure o backup de novo para que os "
                            "documentos emitidos depois dele sejam encontrados.");
}

} // namespace

void TfrmBackup::DefinirAbridorPasta(TAbridorPasta AAbridor)
{
    abridorPasta() = std::move(AAbridor);
}

// The two pages are built before the signals are connected and the permissions are bound, because
// the buttons used there are created in CriarPaginaBackup and CriarPaginaRestore.
TfrmBackup::TfrmBackup(QWidget* parent, TModo AModo) : TfrmUniversal(parent), FModo(AModo)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Sistema de Backup e Restore"));
    resize(860, 720);

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    auto* titulo = new QWidget;
    titulo->setObjectName(QStringLiteral("pnlTitulo"));
    titulo->setAutoFillBackground(true);
    QPalette corTitulo = titulo->palette();
    corTitulo.setColor(QPalette::Window, QColor(0x2c, 0x3e, 0x50));
    corTitulo.setColor(QPalette::WindowText, Qt::white);
    titulo->setPalette(corTitulo);
    auto* layoutTitulo = new QVBoxLayout(titulo);
    lblTitulo = rotulo(QString(), "lblTitulo");
    QFont fonteTitulo = lblTitulo->font();
    fonteTitulo.setPointSize(16);
    fonteTitulo.setBold(true);
    lblTitulo->setFont(fonteTitulo);
    lblSubtitulo = rotulo(QString(), "lblSubtitulo");
    layoutTitulo->addWidget(lblTitulo);
    layoutTitulo->addWidget(lblSubtitulo);
    principal->addWidget(titulo);

    pgcPrincipal = new QTabWidget;
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    auto* paginaBackup = new QWidget;
    paginaBackup->setObjectName(QStringLiteral("tsBackup"));
    auto* paginaRestore = new QWidget;
    paginaRestore->setObjectName(QStringLiteral("tsRestore"));
    CriarPaginaBackup(paginaBackup);
    CriarPaginaRestore(paginaRestore);
    pgcPrincipal->addTab(paginaBackup, QStringLiteral("  BACKUP  "));
    pgcPrincipal->addTab(paginaRestore, QStringLiteral("  RESTORE  "));
    principal->addWidget(pgcPrincipal, 1);

    stbStatus = new QStatusBar;
    stbStatus->setObjectName(QStringLiteral("stbStatus"));
    stbStatus->setSizeGripEnabled(false);
    principal->addWidget(stbStatus);

    connect(btnAtualizarInfo, &QPushButton::clicked, this, &TfrmBackup::btnAtualizarInfoClick);
    connect(btnAbrirPasta, &QPushButton::clicked, this, &TfrmBackup::btnAbrirPastaClick);
    connect(btnExcluirBackup, &QPushButton::clicked, this, &TfrmBackup::btnExcluirBackupClick);
    connect(btnProcurarBackup, &QPushButton::clicked, this, &TfrmBackup::btnProcurarBackupClick);
    connect(btnProcurarRestore, &QPushButton::clicked, this, &TfrmBackup::btnProcurarRestoreClick);
    connect(lstHistorico, &QListWidget::itemClicked, this, &TfrmBackup::lstHistoricoClick);
    connect(btnLimparLogBackup, &QPushButton::clicked, this, &TfrmBackup::btnLimparLogBackupClick);
    connect(btnLimparLogRestore, &QPushButton::clicked, this, &TfrmBackup::btnLimparLogRestoreClick);
    connect(btnExecutarBackup, &QPushButton::clicked, this, &TfrmBackup::btnExecutarBackupClick);
    connect(btnExecutarRestore, &QPushButton::clicked, this, &TfrmBackup::btnExecutarRestoreClick);
    Inicializar(TTipoFormulario::tfCadastro, QStringLiteral("frmBackup"));
    PermissaoDoControle(btnExecutarBackup, QStringLiteral("INCLUIR"));
    // On a first start the restore button is not tied to the ALTERAR right, as there may be no
    // company or user to hold it. The click still asks for the right unless RestoreSemEmpresa
    // finds the books without a company.
    if (FModo == TModo::Normal)
        PermissaoDoControle(btnExecutarRestore, QStringLiteral("ALTERAR"));
    PermissaoDoControle(btnExcluirBackup, QStringLiteral("EXCLUIR"));
    if (FModo == TModo::PrimeiroInicio) {
        // Books without a company: nothing to back up; a restore goes in their place.
        pgcPrincipal->setTabEnabled(0, false);
        pgcPrincipal->setCurrentIndex(1);
        chkSubstituir->setChecked(true);
        chkSubstituir->setEnabled(false);
    }
}

void TfrmBackup::CriarPaginaBackup(QWidget* APagina)
{
    auto* layout = new QVBoxLayout(APagina);

    auto* grpInfo = new QGroupBox(QStringLiteral("  Informações do Banco de Dados  "));
    grpInfo->setObjectName(QStringLiteral("grpInformacoes"));
    auto* gInfo = new QGridLayout(grpInfo);
    lblValorBanco = rotulo(QString(), "lblValorBanco");
    lblValorBanco->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblValorTamanho = rotulo(QString(), "lblValorTamanho");
    lblValorUltimoBackup = rotulo(QString(), "lblValorUltimoBackup");
    btnAtualizarInfo = botao(QStringLiteral("Atualizar"), "btnAtualizarInfo");
    gInfo->addWidget(rotulo(QStringLiteral("Banco de Dados:")), 0, 0);
    gInfo->addWidget(lblValorBanco, 0, 1);
    gInfo->addWidget(rotulo(QStringLiteral("Tamanho:")), 1, 0);
    gInfo->addWidget(lblValorTamanho, 1, 1);
    gInfo->addWidget(rotulo(QStringLiteral("Último Backup:")), 2, 0);
    gInfo->addWidget(lblValorUltimoBackup, 2, 1);
    gInfo->addWidget(btnAtualizarInfo, 0, 2, 3, 1, Qt::AlignVCenter);
    gInfo->setColumnStretch(1, 1);

    auto* grpHistorico = new QGroupBox(QStringLiteral("  Histórico de Backups  "));
    grpHistorico->setObjectName(QStringLiteral("grpHistorico"));
    auto* lHistorico = new QHBoxLayout(grpHistorico);
    lstHistorico = new QListWidget;
    lstHistorico->setObjectName(QStringLiteral("lstHistorico"));
    btnAbrirPasta = botao(QStringLiteral("Abrir Pasta"), "btnAbrirPasta");
    btnExcluirBackup = botao(QStringLiteral("Excluir Selecionado"), "btnExcluirBackup");
    auto* botoesHistorico = new QVBoxLayout;
    botoesHistorico->addWidget(btnAbrirPasta);
    botoesHistorico->addWidget(btnExcluirBackup);
    botoesHistorico->addStretch();
    lHistorico->addWidget(lstHistorico, 1);
    lHistorico->addLayout(botoesHistorico);

    auto* grpConfig = new QGroupBox(QStringLiteral("  Configurações do Backup  "));
    grpConfig->setObjectName(QStringLiteral("grpConfiguracoesBackup"));
    auto* gConfig = new QGridLayout(grpConfig);
    edtCaminhoBackup = new QLineEdit;
    edtCaminhoBackup->setObjectName(QStringLiteral("edtCaminhoBackup"));
    btnProcurarBackup = botao(QStringLiteral("..."), "btnProcurarBackup");
    chkCompactar = caixa(QStringLiteral("Compactar (Convert)"), "chkCompactar");
    chkVerificar = caixa(QStringLiteral("Verificar Integridade"), "chkVerificar");
    chkBackupMetadata = caixa(QStringLiteral("Apenas Metadados"), "chkBackupMetadata");
    gConfig->addWidget(rotulo(QStringLiteral("Caminho do Backup:")), 0, 0);
    gConfig->addWidget(edtCaminhoBackup, 0, 1);
    gConfig->addWidget(btnProcurarBackup, 0, 2);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(chkCompactar);
    opcoes->addWidget(chkVerificar);
    opcoes->addWidget(chkBackupMetadata);
    opcoes->addStretch();
    gConfig->addLayout(opcoes, 1, 0, 1, 3);
    gConfig->setColumnStretch(1, 1);

    auto* grpAvancado = new QGroupBox(QStringLiteral("  Opções Avançadas  "));
    grpAvancado->setObjectName(QStringLiteral("grpOpcoesAvancadas"));
    auto* lAvancado = new QHBoxLayout(grpAvancado);
    chkIgnoreLimbo = caixa(QStringLiteral("Ignorar Transações em Limbo"), "chkIgnoreLimbo");
    chkIgnoreChecksums = caixa(QStringLiteral("Ignorar Checksums"), "chkIgnoreChecksums");
    // The box is shown but cannot be used, and no service option is set from it.
    // HabilitarControlesBackup leaves it out so that the end of a backup does not enable it.
    chkIgnoreChecksums->setEnabled(false);
    chkIgnoreChecksums->setToolTip(QStringLiteral("Opção não disponível no FireDAC"));
    lAvancado->addWidget(rotulo(QStringLiteral("Opções para situações específicas:")));
    lAvancado->addWidget(chkIgnoreLimbo);
    lAvancado->addWidget(chkIgnoreChecksums);
    lAvancado->addStretch();

    auto* grpLog = new QGroupBox(QStringLiteral("  Log de Operações  "));
    grpLog->setObjectName(QStringLiteral("grpLogBackup"));
    auto* lLog = new QVBoxLayout(grpLog);
    memoBackupLog = memo("memoBackupLog");
    lLog->addWidget(memoBackupLog);

    auto* rodape = new QHBoxLayout;
    lblProgressBackup = rotulo(QString(), "lblProgressBackup");
    btnExecutarBackup = botao(QStringLiteral("Executar Backup"), "btnExecutarBackup");
    btnLimparLogBackup = botao(QStringLiteral("Limpar Log"), "btnLimparLogBackup");
    rodape->addWidget(lblProgressBackup, 1);
    rodape->addWidget(btnExecutarBackup);
    rodape->addWidget(btnLimparLogBackup);
    progressBackup = barra("progressBackup");

    // The history and the log have a stretch factor of 1 and share the extra height when the
    // window grows; the other groups keep their own height.
    layout->addWidget(grpInfo);
    layout->addWidget(grpHistorico, 1);
    layout->addWidget(grpConfig);
    layout->addWidget(grpAvancado);
    layout->addWidget(grpLog, 1);
    layout->addLayout(rodape);
    layout->addWidget(progressBackup);
}

void TfrmBackup::CriarPaginaRestore(QWidget* APagina)
{
    auto* layout = new QVBoxLayout(APagina);

    lblAviso = rotulo(QStringLiteral("Atenção: O processo de restore irá restaurar um backup do banco de dados.\r\n"
                                     "Se a opção \"Substituir banco existente\" estiver marcada, o banco atual será "
                                     "SOBRESCRITO!\r\n"
                                     "Certifique-se de ter um backup atualizado antes de continuar!"),
                      "lblAviso");
    lblAviso->setText(ui::displayText(lblAviso->text()));
    lblAviso->setWordWrap(true);
    QPalette corAviso = lblAviso->palette();
    corAviso.setColor(QPalette::WindowText, QColor(0xc0, 0x39, 0x2b));
    lblAviso->setPalette(corAviso);

    auto* grpConfig = new QGroupBox(QStringLiteral("  Configurações do Restore  "));
    grpConfig->setObjectName(QStringLiteral("grpConfiguracoesRestore"));
    auto* gConfig = new QGridLayout(grpConfig);
    edtArquivoBackup = new QLineEdit;
    edtArquivoBackup->setObjectName(QStringLiteral("edtArquivoBackup"));
    btnProcurarRestore = botao(QStringLiteral("..."), "btnProcurarRestore");
    chkSubstituir = caixa(QStringLiteral("Substituir banco existente (ATENÇÃO: Dados atuais serão perdidos!)"),
                          "chkSubstituir");
    gConfig->addWidget(rotulo(QStringLiteral("Arquivo de Backup:")), 0, 0);
    gConfig->addWidget(edtArquivoBackup, 0, 1);
    gConfig->addWidget(btnProcurarRestore, 0, 2);
    gConfig->addWidget(chkSubstituir, 1, 0, 1, 3);
    gConfig->setColumnStretch(1, 1);

    auto* grpLog = new QGroupBox(QStringLiteral("  Log de Operações  "));
    grpLog->setObjectName(QStringLiteral("grpLogRestore"));
    auto* lLog = new QVBoxLayout(grpLog);
    memoRestoreLog = memo("memoRestoreLog");
    lLog->addWidget(memoRestoreLog);

    auto* rodape = new QHBoxLayout;
    lblProgressRestore = rotulo(QString(), "lblProgressRestore");
    btnExecutarRestore = botao(QStringLiteral("Executar Restore"), "btnExecutarRestore");
    btnLimparLogRestore = botao(QStringLiteral("Limpar Log"), "btnLimparLogRestore");
    rodape->addWidget(lblProgressRestore, 1);
    rodape->addWidget(btnExecutarRestore);
    rodape->addWidget(btnLimparLogRestore);
    progressRestore = barra("progressRestore");

    layout->addWidget(lblAviso);
    layout->addWidget(grpConfig);
    layout->addWidget(grpLog, 1);
    layout->addLayout(rodape);
    layout->addWidget(progressRestore);
}

TfrmBackup::~TfrmBackup()
{
    // The jobs work on copies of their settings; they are only waited for, so that no thread
    // outlives its object (the screen refuses to close while one runs).
    for (QThread* job : {static_cast<QThread*>(FBackupThread), static_cast<QThread*>(FRestoreThread)})
        if (job)
            job->wait();
    // The controls read here still exist, since Qt deletes the child widgets in the base
    // destructor, after this body. The settings are therefore stored when the screen is destroyed,
    // whichever way it was closed.
    SalvarConfiguracoes();
}

void TfrmBackup::FormCreate()
{
    TfrmUniversal::FormCreate();
    lblTitulo->setText(QStringLiteral("Sistema de Backup e Restore"));
    lblSubtitulo->setText(QStringLiteral("Gerenciamento Profissional de Backups - Firebird"));
    FBackupEmAndamento = false;
    FRestoreEmAndamento = false;
    // A failure to read config.ini or to prepare the folder is reported and the screen still
    // opens, so the lines below must cope with an empty FPastaBackup.
    try {
        ConfigurarServicos();
        FPastaBackup = PastaBackup();
        core::ensurePrivateFolder(FPastaBackup);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("FormCreate - ") + ObterNomeFormulario(), true);
    }
    // A new name is proposed from the present moment each time the screen is created. The last
    // path used is stored by SalvarConfiguracoes, but CarregarConfiguracoes does not put it back
    // in this field.
    edtCaminhoBackup->setText(FPastaBackup + QLatin1Char('/') + NomeArquivoBackup(QDateTime::currentDateTime()));
    if (FModo == TModo::Normal)
        pgcPrincipal->setCurrentIndex(0);
    CarregarConfiguracoes();
}

void TfrmBackup::FormShow()
{
    AtualizarInformacoes();
    CarregarHistorico();
}

// Reads the connection settings from config.ini instead of asking the open connection, so they are
// at hand when that connection is closed for a job. The services get a copy of FParametros, and
// FCaminhoBanco is both the file described on the screen and the target of a replacing restore.
void TfrmBackup::ConfigurarServicos()
{
    const TInfFile config(TInfFile::CaminhoConfigIni());
    FParametros = ParametrosConexao(config.CarregarConfigBancoDados());
    FCaminhoBanco = FParametros.database;
}

void TfrmBackup::CarregarConfiguracoes()
{
    const TConfiguracoesBackup c = TConfiguracoesBackup::Carregar();
    chkCompactar->setChecked(c.Compactar);
    chkVerificar->setChecked(c.Verificar);
    // A backup of the structure alone holds no data: it is asked for each time, never remembered.
    chkBackupMetadata->setChecked(false);
    chkIgnoreLimbo->setChecked(c.IgnoreLimbo);
    chkIgnoreChecksums->setChecked(c.IgnoreChecksums);
}

void TfrmBackup::SalvarConfiguracoes()
{
    TConfiguracoesBackup c;
    c.UltimoCaminho = edtCaminhoBackup->text();
    c.Compactar = chkCompactar->isChecked();
    c.Verificar = chkVerificar->isChecked();
    // Stored with the other options, though CarregarConfiguracoes clears the box whatever was
    // stored.
    c.Metadata = chkBackupMetadata->isChecked();
    c.IgnoreLimbo = chkIgnoreLimbo->isChecked();
    c.IgnoreChecksums = chkIgnoreChecksums->isChecked();
    c.Salvar();
}

// ---- closing ----

bool TfrmBackup::AvisarJobEmAndamento()
{
    // Returns true when closing must be refused, having already told the user why. closeEvent and
    // done both ask it, so the window's close button and an ordinary end of the dialog meet the
    // same barrier.
    if (!JobEmAndamento())
        return false;
    TSistemaMensagens::Avisar(
        QStringLiteral("Aguarde o término do backup ou restore em andamento antes de fechar a tela."));
    return true;
}

// The event has to be ignored explicitly: returning without that would leave it accepted and the
// window would close over the running job.
void TfrmBackup::closeEvent(QCloseEvent* event)
{
    if (AvisarJobEmAndamento()) {
        event->ignore();
        return;
    }
    TfrmUniversal::closeEvent(event);
}

void TfrmBackup::setVisible(bool AVisivel)
{
    // In a first start over books without a company the base screen's own handling is skipped and
    // QDialog shows the window directly. Hiding still goes through TfrmUniversal, and exec makes
    // the same choice.
    if (AVisivel && RestoreSemEmpresa())
        QDialog::setVisible(true);
    else
        TfrmUniversal::setVisible(AVisivel);
}

int TfrmBackup::exec()
{
    return RestoreSemEmpresa() ? QDialog::exec() : TfrmUniversal::exec();
}

void TfrmBackup::done(int r)
{
    // QDialog ends through done for accept, reject and the Esc key, none of which needs a close
    // event. RestoreConcluido therefore clears its running flag before it calls accept.
    if (AvisarJobEmAndamento())
        return;
    TfrmUniversal::done(r);
}

// ---- the program's connection ----

bool TfrmBackup::ConexaoAberta()
{
    // The data module may not exist yet, as when the screen runs before the program has connected,
    // so its absence counts as a closed connection.
    TdmConexao* dm = TdmConexao::Atual();
    return dm && dm->EstaConectado();
}

void TfrmBackup::FecharConexao()
{
    if (TdmConexao* dm = TdmConexao::Atual())
        dm->Desconectar();
}

// Runs the work on the program's connection when it is open, else on a short attachment made from
// FParametros. The work is finished when the call returns, and the database reference must not be
// kept beyond it. Errors pass through to the caller.
void TfrmBackup::ComOsLivros(const std::function<void(db::Database&)>& ATrabalho)
{
    if (ConexaoAberta()) {
        ATrabalho(TdmConexao::Atual()->DBConexao());
        return;
    }
    const auto banco = db::Database::attach(FParametros);
    ATrabalho(*banco);
    banco->disconnect();
}

// Puts the program back on its database after a job, writing to the log of the page that asked,
// given as a member pointer. Failures are reported here and not thrown, so the callers can go on
// restoring their controls.
void TfrmBackup::ReabrirConexao(void (TfrmBackup::*ALog)(const QString&))
{
    TdmConexao* dm = TdmConexao::Atual();
    // Nothing is done while a job is running, so callers clear their flag and thread pointer
    // before calling. An open connection is left as it is, which is the case after a Preparar
    // stage that is then discarded.
    if (JobEmAndamento() || !dm || dm->EstaConectado())
        return;
    (this->*ALog)(LinhaComHora(QStringLiteral("Reconectando banco de dados...")));
    try {
        try {
            // reconnect revives the attachment that FecharConexao closed. If there has never been
            // one it throws InvalidOperation, and a first connection is made from the settings
            // instead; any other error goes to the outer handler.
            dm->DBConexao().reconnect();
        } catch (const core::InvalidOperation&) { // the module never had an attachment
            dm->Conectar(FParametros);
        }
    } catch (const std::exception& erro) {
        const QString mensagem = core::messageOf(erro);
        (this->*ALog)(QStringLiteral("[ERRO] ") + mensagem);
        TSistemaMensagens::Erro(QStringLiteral("Erro ao reconectar ao banco de dados:\r\n") + mensagem);
    }
}

// ---- information and history ----

void TfrmBackup::btnAtualizarInfoClick()
{
    AtualizarInformacoes();
    CarregarHistorico();
    TSistemaMensagens::Informar(QStringLiteral("Informações atualizadas com sucesso!"));
}

void TfrmBackup::AtualizarInformacoes()
{
    // A failure goes to the log without a message box, because this also runs each time the screen
    // is shown and after each successful backup.
    try {
        const TInformacoesBanco info = ObterInformacoesBanco(FCaminhoBanco, FPastaBackup);
        lblValorBanco->setText(info.Banco);
        lblValorTamanho->setText(info.Tamanho);
        lblValorUltimoBackup->setText(info.UltimoBackup);
    } catch (const std::exception& erro) {
        AdicionarLogBackup(QStringLiteral("[ERRO] Falha ao atualizar informações: ") + core::messageOf(erro));
    }
}

void TfrmBackup::CarregarHistorico()
{
    lstHistorico->clear();
    // The app:: prefix is needed: inside the class the bare name finds this method, which takes no
    // argument, and hides the function that reads the folder.
    for (const TEntradaHistorico& e : app::CarregarHistorico(FPastaBackup))
        lstHistorico->addItem(e.Texto);
}

void TfrmBackup::btnAbrirPastaClick()
{
    // The empty test is not redundant: QDir with an empty path means the current directory, which
    // exists, and an unrelated folder would be opened.
    if (FPastaBackup.isEmpty() || !QDir(FPastaBackup).exists()) {
        TSistemaMensagens::Avisar(QStringLiteral("Pasta de backups não encontrada!"));
        return;
    }
    const QUrl pasta = QUrl::fromLocalFile(FPastaBackup);
    if (abridorPasta())
        abridorPasta()(pasta);
    else
        QDesktopServices::openUrl(pasta);
}

void TfrmBackup::btnProcurarBackupClick()
{
    QString nome = ui::presenter().saveFileName(QStringLiteral("Salvar backup"), FPastaBackup,
                                                QStringLiteral("Backup Firebird (*.fbk);;Todos (*)"));
    if (nome.isEmpty())
        return;
    // A name without an ending gets .fbk, so loja becomes loja.fbk, while loja.antigo already has
    // one and stays as typed. Whether the final name exists is asked later, in ValidarBackup.
    if (QFileInfo(nome).suffix().isEmpty())
        nome += QStringLiteral(".fbk");
    edtCaminhoBackup->setText(nome);
}

void TfrmBackup::btnProcurarRestoreClick()
{
    const QString nome = ui::presenter().openFileName(QStringLiteral("Abrir backup"), FPastaBackup,
                                                      QStringLiteral("Backup Firebird (*.fbk);;Todos (*)"));
    if (!nome.isEmpty())
        edtArquivoBackup->setText(nome);
}

void TfrmBackup::lstHistoricoClick()
{
    const QListWidgetItem* item = lstHistorico->currentItem();
    if (!item)
        return;
    // The file name is recovered from the text of the list entry, so the format of that text and
    // ArquivoDaEntradaHistorico must change together. The result fills the field of the restore
    // page; a line that names no file leaves that field alone.
    const QString arquivo = ArquivoDaEntradaHistorico(item->text());
    if (!arquivo.isEmpty())
        edtArquivoBackup->setText(FPastaBackup + QLatin1Char('/') + arquivo);
}

void TfrmBackup::btnExcluirBackupClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    const QListWidgetItem* item = lstHistorico->currentItem();
    // A list can have a current item that is not selected, for instance after the selection is
    // cleared. Both are required, so that a file nobody sees marked is not deleted.
    if (!item || !item->isSelected()) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione um backup para excluir!"));
        return;
    }
    try {
        const QString nome = ArquivoDaEntradaHistorico(item->text());
        if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja realmente excluir este backup?\r\n") + nome,
                                          Confirmacao))
            return;
        const QString caminho = FPastaBackup + QLatin1Char('/') + nome;
        // With an empty name the path would be the backup folder itself. isFile also refuses a
        // folder and covers a file removed since the list was loaded.
        if (nome.isEmpty() || !QFileInfo(caminho).isFile()) {
            TSistemaMensagens::Erro(QStringLiteral("Arquivo não encontrado!"));
            return;
        }
        // The question may have stood open for long: the user and the right as they are now.
        ExigirUsuarioAntesDoPasso(dmConexao().DBConexao(), CodigoFuncionalidade(), QStringLiteral("EXCLUIR"),
                                  QStringLiteral("excluir backups"), windowTitle());
        QFile arquivo(caminho);
        if (!arquivo.remove())
            throw core::FileError(arquivo.errorString());
        // The description kept beside the backup goes after the backup itself, so a failed
        // deletion leaves the pair together. The result is not checked, as a backup may have no
        // description.
        QFile::remove(TDescricaoBackup::Arquivo(caminho));
        TSistemaMensagens::Sucesso(QStringLiteral("Backup excluído com sucesso!"));
        CarregarHistorico();
        AtualizarInformacoes();
    } catch (const EUsuarioRecusado& recusa) {
        // Caught apart from the other errors: a refusal of the user or of the right is shown in
        // its own words, without the text that announces a failed deletion.
        TSistemaMensagens::Erro(recusa.message());
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao excluir backup:\r\n") + core::messageOf(erro));
    }
}

// ---- logs and controls ----

void TfrmBackup::AdicionarLogBackup(const QString& ATexto)
{
    memoBackupLog->appendPlainText(ATexto);
    // Scrolls to the end so that the newest line stays in view while a job is writing.
    memoBackupLog->verticalScrollBar()->setValue(memoBackupLog->verticalScrollBar()->maximum());
}

void TfrmBackup::AdicionarLogRestore(const QString& ATexto)
{
    memoRestoreLog->appendPlainText(ATexto);
    memoRestoreLog->verticalScrollBar()->setValue(memoRestoreLog->verticalScrollBar()->maximum());
}

void TfrmBackup::btnLimparLogBackupClick()
{
    memoBackupLog->clear();
}

void TfrmBackup::btnLimparLogRestoreClick()
{
    memoRestoreLog->clear();
}

void TfrmBackup::HabilitarControlesBackup(bool AHabilitar)
{
    // These controls are locked while a backup runs. Enabling the execute button again grants
    // nothing by itself, because btnExecutarBackupClick asks for the INCLUIR right on each click.
    for (QWidget* w : std::initializer_list<QWidget*>{edtCaminhoBackup, btnProcurarBackup, chkCompactar, chkVerificar,
                                                      chkBackupMetadata, chkIgnoreLimbo, btnExecutarBackup})
        w->setEnabled(AHabilitar);
}

void TfrmBackup::HabilitarControlesRestore(bool AHabilitar)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edtArquivoBackup, btnProcurarRestore, chkSubstituir,
                                                      btnExecutarRestore})
        w->setEnabled(AHabilitar);
}

// ---- backup ----

bool TfrmBackup::ValidarBackup()
{
    // The path is trimmed here and again in btnExecutarBackupClick, so the file whose existence is
    // checked is the one that is written. A path of spaces counts as empty.
    const QString caminho = edtCaminhoBackup->text().trimmed();
    if (caminho.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Informe o caminho para salvar o backup!"));
        edtCaminhoBackup->setFocus();
        return false;
    }
    if (QFileInfo::exists(caminho)
        && !TSistemaMensagens::Confirmar(QStringLiteral("O arquivo já existe. Deseja substituí-lo?"), Confirmacao))
        return false;
    return true;
}

// Checks the right, a backup already running, the destination and the connection, in that order,
// before touching anything. From there the method only prepares and starts the thread; the outcome
// is handled in BackupConcluido once the thread has finished.
void TfrmBackup::btnExecutarBackupClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    if (FBackupEmAndamento) {
        TSistemaMensagens::Avisar(QStringLiteral("Já existe um backup em andamento!"));
        return;
    }
    if (!ValidarBackup())
        return;
    if (!ConexaoAberta()) {
        TSistemaMensagens::Erro(QStringLiteral("Banco de dados não está conectado!"));
        return;
    }

    const QString caminho = edtCaminhoBackup->text().trimmed();
    try {
        // The path is kept in a member because the success message is composed in BackupConcluido,
        // after this method has returned.
        FUltimoArquivoBackup = caminho;
        HabilitarControlesBackup(false);
        FBackupEmAndamento = true;
        memoBackupLog->clear();
        AdicionarLogBackup(QStringLiteral("=== INICIANDO PROCESSO DE BACKUP ==="));
        AdicionarLogBackup(LinhaComHora(QStringLiteral("Banco: ") + FCaminhoBanco));
        AdicionarLogBackup(LinhaComHora(QStringLiteral("Destino: ") + caminho));

        // Everything the thread needs is gathered in this object here, so the job does not have to
        // read the widgets, which belong to the interface thread.
        TServicoBackup servico;
        servico.Parametros = FParametros;
        servico.ArquivoBackup = caminho;
        if (chkCompactar->isChecked()) {
            servico.Opcoes.Compactar = true;
            AdicionarLogBackup(LinhaComHora(QStringLiteral("Opção: Compactação ativada")));
        }
        if (chkVerificar->isChecked()) {
            servico.Opcoes.Verificar = true;
            AdicionarLogBackup(LinhaComHora(QStringLiteral("Opção: Verificação ativada")));
        }
        // Remembers the kind of backup being made, as it decides the final message: a backup of
        // the structure alone gets a warning in place of the advice for moving to another
        // computer.
        FUltimoBackupMetadados = chkBackupMetadata->isChecked();
        if (chkBackupMetadata->isChecked()) {
            servico.Opcoes.ApenasMetadados = true;
            AdicionarLogBackup(LinhaComHora(QStringLiteral("Opção: Apenas metadados")));
        }
        if (chkIgnoreLimbo->isChecked()) {
            servico.Opcoes.IgnorarLimbo = true;
            AdicionarLogBackup(LinhaComHora(QStringLiteral("Opção: Ignorar transações em limbo")));
        }
        // The box cannot be ticked on the screen but may come ticked from the stored settings. The
        // log then says that the option has no effect.
        if (chkIgnoreChecksums->isChecked())
            AdicionarLogBackup(
                LinhaComHora(QStringLiteral("Aviso: Opção \"Ignorar Checksums\" não disponível no FireDAC")));

        marquee(progressBackup);
        lblProgressBackup->setText(QStringLiteral("Executando backup..."));
        AdicionarLogBackup(LinhaComHora(QStringLiteral("Desconectando banco de dados...")));
        // Closed after the checks and just before the thread is created, so a refused request
        // never disconnects the program. Each way out from here on must lead to ReabrirConexao,
        // both in the handler below and in BackupConcluido.
        FecharConexao();

        FBackupThread = new TBackupThread(servico, caminho, this);
        // The log signal comes from the worker, and widgets may be touched only in the interface
        // thread. The queued connection passes the text to that thread's event loop; a direct one
        // would run AdicionarLogBackup inside the worker.
        connect(FBackupThread, &TBackupThread::OnLog, this, &TfrmBackup::AdicionarLogBackup, Qt::QueuedConnection);
        connect(FBackupThread, &QThread::finished, this, &TfrmBackup::BackupConcluido, Qt::QueuedConnection);
        FBackupThread->start();
    } catch (const std::exception& erro) {
        const QString mensagem = core::messageOf(erro);
        // Undoes what was done before the failure: the thread object if it was created, the
        // controls, the flag and the busy bar. The flag is cleared before ReabrirConexao, which
        // does nothing while a job counts as running.
        if (FBackupThread) {
            FBackupThread->deleteLater();
            FBackupThread = nullptr;
        }
        HabilitarControlesBackup(true);
        FBackupEmAndamento = false;
        normal(progressBackup, 0);
        lblProgressBackup->clear();
        AdicionarLogBackup(QStringLiteral("[ERRO] ") + mensagem);
        TSistemaMensagens::Erro(QStringLiteral("Erro ao iniciar backup:\r\n") + mensagem);
        ReabrirConexao(&TfrmBackup::AdicionarLogBackup);
    }
}

// Runs in the interface thread when the backup thread has finished, whether it worked or not; an
// empty ErroMensagem is what marks success. Failure and success share the last three steps, so the
// program is reconnected either way.
void TfrmBackup::BackupConcluido()
{
    QString erro;
    if (FBackupThread) {
        erro = FBackupThread->ErroMensagem();
        // The error text is taken out first, since the object is given up here. deleteLater leaves
        // the deletion to the event loop, and the null pointer keeps the destructor from waiting
        // for a thread that is gone.
        FBackupThread->deleteLater();
        FBackupThread = nullptr;
    }
    normal(progressBackup, 100);
    if (!erro.isEmpty()) {
        lblProgressBackup->setText(QStringLiteral("Backup falhou!"));
        TSistemaMensagens::Erro(QStringLiteral("Erro ao executar backup:\r\n") + erro);
        AdicionarLogBackup(QStringLiteral("[ERRO] Backup falhou: ") + erro);
    } else {
        lblProgressBackup->setText(QStringLiteral("Backup concluído com sucesso!"));
        TSistemaMensagens::Sucesso(
            QStringLiteral("Backup realizado com sucesso!\r\nArquivo: ") + FUltimoArquivoBackup
            + (FUltimoBackupMetadados ? QStringLiteral("\r\nATENÇÃO: backup APENAS DOS METADADOS (a estrutura do banco): ele "
                                                       "não contém nenhum dado e não serve para recuperar a empresa.")
                                      : QStringLiteral("\r\n") + TextoOutroComputador()));
        AdicionarLogBackup(QStringLiteral("=== BACKUP CONCLUÍDO COM SUCESSO ==="));
        // Size, last backup and history are refreshed from the files, so this does not have to
        // wait for the connection, which is reopened below.
        AtualizarInformacoes();
        CarregarHistorico();
    }
    // The flag stays set while the messages above are open, so the screen cannot be closed behind
    // them. It has to fall before ReabrirConexao, and the controls come back last, once a new
    // backup would find the database connected.
    FBackupEmAndamento = false;
    ReabrirConexao(&TfrmBackup::AdicionarLogBackup);
    HabilitarControlesBackup(true);
}

// ---- restore ----

bool TfrmBackup::ValidarRestore()
{
    // Checks what can be known without opening the backup: a path is given and it is an existing
    // file. Whether the content fits these books is judged later, in ConferirBackupRestaurado.
    const QString arquivo = edtArquivoBackup->text().trimmed();
    if (arquivo.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione um arquivo de backup!"));
        edtArquivoBackup->setFocus();
        return false;
    }
    if (!QFileInfo(arquivo).isFile()) {
        TSistemaMensagens::Erro(QStringLiteral("Arquivo de backup não encontrado!"));
        edtArquivoBackup->setFocus();
        return false;
    }
    // The question that replaces the live books comes once the backup has been read (its company,
    // its date and what would be lost are named in it).
    if (chkSubstituir->isChecked() && OutrasConexoesImpedemRestore())
        return false;
    return true;
}

// The live database must not be replaced under other users: the program's own connection is the
// one asking (it is closed before the restore), else a short attachment of its own.
bool TfrmBackup::OutrasConexoesImpedemRestore()
{
    int outras = 0;
    try {
        TdmConexao* dm = TdmConexao::Atual();
        // With the program connected, the count is made through that connection, which leaves
        // itself out; otherwise the settings are used to attach for the count.
        outras = ConexaoAberta() ? ContarOutrasConexoes(dm->DBConexao()) : ContarOutrasConexoes(FParametros);
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Não foi possível verificar as conexões ativas do banco de dados:\r\n")
                                + core::messageOf(erro));
        // A count that failed is treated as an obstacle: the answer is true, as if others were
        // connected, so the books are not replaced on an unknown state.
        return true;
    }
    if (outras == 0)
        return false;
    TSistemaMensagens::Erro(QStringLiteral("Não é possível substituir o banco de dados enquanto houver outras conexões "
                                           "ativas (%1).\r\nFeche o sistema nos outros terminais e aguarde o término "
                                           "de outros processos antes de continuar.")
                                .arg(outras));
    return true;
}

bool TfrmBackup::RestoreSemEmpresa()
{
    // Outside the first start the answer is no without touching the database, so in normal use the
    // permission check cannot be skipped through this test.
    if (FModo != TModo::PrimeiroInicio)
        return false;
    try {
        // Starts at -1 so that just a real count of 0 opens the way; a value that was not filled
        // in cannot pass for books without a company.
        qint64 empresas = -1;
        ComOsLivros([&](db::Database& ABanco) {
            empresas = EmLeituraPropria(ABanco, [](db::Transaction& t) {
                db::Query q(t.database(), t, QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS"));
                q.open();
                return q.field(0).asInt64();
            });
        });
        return empresas == 0;
    } catch (const std::exception&) {
        // Books that cannot be read are not taken as empty. The caller then falls back on the
        // ordinary permission check.
        return false;
    }
}

void TfrmBackup::btnExecutarRestoreClick()
{
    // Books without a company have nobody to hold the right, so the permission is not asked there.
    // The order matters: ExigirPermissao is not called when RestoreSemEmpresa is true.
    if (!RestoreSemEmpresa() && !ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (FRestoreEmAndamento) {
        TSistemaMensagens::Avisar(QStringLiteral("Já existe um restore em andamento!"));
        return;
    }
    if (!ValidarRestore())
        return;

    const QString arquivo = edtArquivoBackup->text().trimmed();
    HabilitarControlesRestore(false);
    FRestoreEmAndamento = true;
    memoRestoreLog->clear();
    AdicionarLogRestore(QStringLiteral("=== INICIANDO PROCESSO DE RESTORE ==="));
    AdicionarLogRestore(LinhaComHora(QStringLiteral("Backup: ") + arquivo));

    TServicoRestore servico;
    servico.Parametros = FParametros;
    servico.ArquivoBackup = arquivo;
    // The box chooses between two flows. Replacing takes two stages, Preparar and Concluir, with
    // the comparison and the question between them. Otherwise the backup goes in a single Completo
    // stage into another file named by CaminhoBancoRestore, and the books in use keep their path
    // and content.
    if (chkSubstituir->isChecked()) {
        AdicionarLogRestore(LinhaComHora(QStringLiteral("Opção: Substituir banco existente")));
        servico.BancoDestino = FCaminhoBanco;
        servico.Substituir = true;
    } else {
        servico.BancoDestino = CaminhoBancoRestore(FCaminhoBanco);
        AdicionarLogRestore(LinhaComHora(QStringLiteral("Destino: ") + servico.BancoDestino));
    }
    FUltimoBancoRestore = servico.BancoDestino;
    // Kept as a member because the second stage and the discard must work on the same backup and
    // target as the first, whatever the fields on the screen show by then.
    FServicoRestore = servico;
    // Results of an earlier attempt are cleared, so that the numbering or last movement of another
    // backup cannot be applied to this restore if a stage fails before filling them in.
    FConteudoRestaurado = {};
    FNumeracaoLivros.clear();
    if (servico.Substituir) {
        // The live books stay open and untouched while the backup is read beside them.
        AdicionarLogRestore(LinhaComHora(QStringLiteral("Lendo o backup em um banco temporário: ")
                                         + TServicoRestore::ArquivoTemporario(servico.BancoDestino)));
        IniciarRestore(TEtapaRestore::Preparar);
    } else {
        IniciarRestore(TEtapaRestore::Completo);
    }
}

// Starts one stage of the restore described by FServicoRestore. It is called from the click for
// Preparar or Completo, and again from ConferirBackupRestaurado for Concluir; each stage gets its
// own thread and ends in RestoreConcluido.
void TfrmBackup::IniciarRestore(TEtapaRestore AEtapa)
{
    try {
        FRestoreEmAndamento = true;
        marquee(progressRestore);
        lblProgressRestore->setText(AEtapa == TEtapaRestore::Preparar ? QStringLiteral("Lendo o backup...")
                                                                      : QStringLiteral("Executando restore..."));
        // Preparar leaves the program connected, because the books are still needed for the
        // comparison. The other stages close the connection first; for Concluir it would otherwise
        // hold open the database that is about to be replaced.
        if (AEtapa != TEtapaRestore::Preparar) {
            AdicionarLogRestore(LinhaComHora(QStringLiteral("Desconectando banco de dados...")));
            FecharConexao();
        }
        FRestoreThread = new TRestoreThread(FServicoRestore, this, AEtapa);
        connect(FRestoreThread, &TRestoreThread::OnLog, this, &TfrmBackup::AdicionarLogRestore, Qt::QueuedConnection);
        connect(FRestoreThread, &QThread::finished, this, &TfrmBackup::RestoreConcluido, Qt::QueuedConnection);
        FRestoreThread->start();
    } catch (const std::exception& erro) {
        const QString mensagem = core::messageOf(erro);
        // The thread may or may not exist, depending on where the start failed. The screen returns
        // to its idle state, and ReabrirConexao reconnects only if the connection had been closed
        // above.
        if (FRestoreThread) {
            FRestoreThread->deleteLater();
            FRestoreThread = nullptr;
        }
        HabilitarControlesRestore(true);
        FRestoreEmAndamento = false;
        normal(progressRestore, 0);
        lblProgressRestore->clear();
        AdicionarLogRestore(QStringLiteral("[ERRO] ") + mensagem);
        TSistemaMensagens::Erro(QStringLiteral("Erro ao iniciar restore:\r\n") + mensagem);
        ReabrirConexao(&TfrmBackup::AdicionarLogRestore);
    }
}

// The single way out when a restore is given up between its two stages: refused, cancelled,
// blocked by other connections or failed in the comparison. It must not be used once Concluir has
// started, since its label says that the books were not changed.
void TfrmBackup::DescartarRestore(const QString& AMotivo)
{
    FServicoRestore.Descartar([this](const QString& l) { AdicionarLogRestore(l); });
    AdicionarLogRestore(LinhaComHora(AMotivo));
    lblProgressRestore->setText(QStringLiteral("Restore não executado: o banco atual não foi alterado."));
    normal(progressRestore, 0);
    // Cleared before ReabrirConexao, which returns at once while a job counts as running. The
    // controls follow at the end, so a new attempt starts from a settled screen.
    FRestoreEmAndamento = false;
    ReabrirConexao(&TfrmBackup::AdicionarLogRestore);
    HabilitarControlesRestore(true);
}

// Stands between the two stages: the backup is complete in the temporary database and the live
// books are still untouched. It reads both, refuses or asks, checks the connections again, saves
// what the books alone know and then starts Concluir. Each other path ends in DescartarRestore,
// which also releases the running flag and the controls.
void TfrmBackup::ConferirBackupRestaurado()
{
    TConteudoBackup livros;
    TAlemDoBackup perdas;
    try {
        // The copy differs from FParametros in the database alone, so the temporary file is opened
        // with the same settings as the live one.
        db::ConnectionParams parametros = FParametros;
        parametros.database = TServicoRestore::ArquivoTemporario(FServicoRestore.BancoDestino);
        {
            const auto restaurado = db::Database::attach(parametros);
            FConteudoRestaurado = TConteudoBackup::Ler(*restaurado);
            // Closed inside its own block, before the live books are read: the temporary file must
            // be free by the time it is put in place or discarded.
            restaurado->disconnect();
        }
        ComOsLivros([&](db::Database& ABanco) {
            livros = TConteudoBackup::Ler(ABanco);
            // Depends on the content read from the backup just before. If the backup's last sale
            // is 1200 and the books go to 1215, the losses are counted among the sales after 1200.
            perdas = TAlemDoBackup::Ler(ABanco, FConteudoRestaurado);
        });
    } catch (const std::exception& erro) {
        const QString mensagem = core::messageOf(erro);
        AdicionarLogRestore(QStringLiteral("[ERRO] ") + mensagem);
        TSistemaMensagens::Erro(QStringLiteral("Não foi possível conferir o conteúdo do backup; o banco atual não foi "
                                               "alterado:\r\n")
                                + mensagem);
        DescartarRestore(QStringLiteral("Restore interrompido: o conteúdo do backup não pôde ser conferido."));
        return;
    }
    AdicionarLogRestore(LinhaComHora(QStringLiteral("Backup da empresa %1, movimento até %2")
                                         .arg(FConteudoRestaurado.DescricaoEmpresa(), FConteudoRestaurado.DescricaoData())));
    const QString recusa = TConferenciaRestore::Recusa(FConteudoRestaurado, livros);
    if (!recusa.isEmpty()) {
        // The refusal may have several lines and the log wants one, so the breaks become spaces in
        // a copy; the message box below still gets the text with its lines.
        AdicionarLogRestore(QStringLiteral("[ERRO] ") + QString(recusa).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        TSistemaMensagens::Erro(recusa);
        DescartarRestore(QStringLiteral("Restore recusado: o banco atual não foi alterado."));
        return;
    }
    // One Enter must not overwrite the books: the answer that destroys is never the default.
    if (!TSistemaMensagens::Confirmar(TConferenciaRestore::Pergunta(FConteudoRestaurado, perdas), Confirmacao,
                                      ui::DefaultAnswer::No)) {
        DescartarRestore(QStringLiteral("Restore cancelado pelo usuário: o banco atual não foi alterado."));
        return;
    }
    // Asked a second time because reading the backup and waiting for the answer may take long, and
    // another terminal may have connected since ValidarRestore.
    if (OutrasConexoesImpedemRestore()) {
        DescartarRestore(QStringLiteral("Restore interrompido: há outras conexões ao banco de dados."));
        return;
    }
    // What the live books know that the backup does not, kept before they go: the documents kept
    // beside their later sales (written into this computer's folders, where the scan after the
    // restore finds them) and the numbers they drew.
    try {
        int gravados = 0;
        // Done after the user has agreed, so a cancelled restore writes no file into the folders.
        // UltimaVenda is the boundary: documents of sales up to it are in the backup already, and
        // those of later sales would be lost with the books.
        ComOsLivros([&](db::Database& ALivros) {
            gravados = TDocumentosAposBackup::GuardarDosLivros(ALivros, FConteudoRestaurado.UltimaVenda);
            // Held in memory while the database is replaced and given back by ManterNumeracao
            // afterwards. If the books had drawn number 350 and the backup stops at 320, the next
            // number must still come after 350.
            FNumeracaoLivros = TDocumentosAposBackup::LerNumeracao(ALivros);
        });
        if (gravados > 0)
            AdicionarLogRestore(LinhaComHora(QStringLiteral("Documentos fiscais guardados no banco atual gravados nas "
                                                            "pastas do sistema: %1")
                                                 .arg(gravados)));
    } catch (const std::exception& erro) {
        const QString mensagem = core::messageOf(erro);
        AdicionarLogRestore(QStringLiteral("[ERRO] ") + mensagem);
        TSistemaMensagens::Erro(QStringLiteral("Não foi possível guardar os documentos fiscais do banco atual; o banco "
                                               "atual não foi alterado:\r\n")
                                + mensagem);
        DescartarRestore(QStringLiteral("Restore interrompido: os documentos do banco atual não puderam ser guardados."));
        return;
    }
    IniciarRestore(TEtapaRestore::Concluir);
}

// Brings the restored books into line with the fiscal documents that outlived the restore, then
// reports the result in the log and in one message. All the database work is done first; the texts
// are built from the four lists it leaves, so nothing is announced if that work fails.
void TfrmBackup::AvisarDocumentosAposBackup()
{
    QList<TDocumentoSemVenda> documentos;
    QList<TSituacaoAposBackup> autorizadas, canceladas, naoConferidas;
    try {
        ComOsLivros([&](db::Database& ABanco) {
            // The books at this program's schema, and the restore recorded in them first.
            TSituacoesAposBackup::PrepararRestaurado(ABanco, QFileInfo(FServicoRestore.ArquivoBackup).lastModified(),
                                                     FServicoRestore.ArquivoBackup);
            // The saved sequences cover the numbers drawn by the replaced books even when no file
            // is left of them; Manter later covers the documents found in the folders. As neither
            // lowers a sequence, the higher number stands.
            TDocumentosAposBackup::ManterNumeracao(ABanco, FNumeracaoLivros);
            // The backup's last movement is the lower limit of the scan. It was read before the
            // replacement and is not read again, since sales brought back could move it.
            documentos = TDocumentosAposBackup::SemVenda(ABanco, FConteudoRestaurado.UltimoMovimento);
            // Runs before the messages are built, as it writes into each document the sale it was
            // brought back as, and that decides how the document is described.
            TDocumentosAposBackup::Manter(ABanco, documentos);
            // The documents whose later answers the folders here cannot tell (not brought from
            // the old computer), named before anything writes a kept document back into them.
            naoConferidas = TSituacoesAposBackup::NaoConferidas(ABanco, FConteudoRestaurado.UltimoMovimento,
                                                                TDocumentosAposBackup::PastasDocumentos());
            // What SEFAZ answered since the backup for the restored sales, learnt from the
            // folders: an offline NFC-e transmitted, a document cancelled. Each recorded once.
            autorizadas = TSituacoesAposBackup::Autorizadas(ABanco, TDocumentosAposBackup::PastasDocumentos());
            TSituacoesAposBackup::RegistrarAutorizadas(ABanco, autorizadas);
            canceladas = TSituacoesAposBackup::Canceladas(ABanco);
            TSituacoesAposBackup::RegistrarCanceladas(ABanco, canceladas);
            // A sale whose authorisation or cancellation was found has been checked after all. If
            // sale 812 is in naoConferidas and also in canceladas, it leaves the first list and is
            // not reported twice.
            const auto conferida = [&](const TSituacaoAposBackup& n) {
                const auto daVenda = [&](const TSituacaoAposBackup& o) { return o.Venda == n.Venda; };
                return std::any_of(autorizadas.begin(), autorizadas.end(), daVenda)
                       || std::any_of(canceladas.begin(), canceladas.end(), daVenda);
            };
            naoConferidas.removeIf(conferida);
        });
    } catch (const std::exception& erro) {
        // The restore itself has already succeeded and stands. The user is told that the later
        // documents were not checked, and the method ends without reporting lists that may be half
        // filled.
        const QString mensagem = core::messageOf(erro);
        AdicionarLogRestore(QStringLiteral("[ERRO] Falha ao conferir os documentos fiscais emitidos depois do backup: ")
                            + mensagem);
        TSistemaMensagens::Erro(QStringLiteral("Não foi possível conferir os documentos fiscais emitidos depois do "
                                               "backup:\r\n")
                                + mensagem);
        return;
    }
    for (const TSituacaoAposBackup& a : autorizadas)
        AdicionarLogRestore(LinhaComHora(QStringLiteral("Venda %1: autorização da SEFAZ depois do backup registrada: %2")
                                             .arg(QString::number(a.Venda), a.Arquivo)));
    // A cancellation can be found and still not be recorded in the sale; Registrada tells the two
    // apart, and the failed one is logged as an error with its reason.
    for (const TSituacaoAposBackup& c : canceladas)
        AdicionarLogRestore(LinhaComHora(
            c.Registrada ? QStringLiteral("Venda %1: cancelamento da SEFAZ depois do backup registrado: %2")
                               .arg(QString::number(c.Venda), c.Arquivo)
                         : QStringLiteral("[ERRO] Venda %1: cancelamento da SEFAZ depois do backup não registrado (%2): %3")
                               .arg(QString::number(c.Venda), c.Arquivo, c.Falha)));
    for (const TSituacaoAposBackup& n : naoConferidas)
        AdicionarLogRestore(LinhaComHora(QStringLiteral("Venda %1: documento fora das pastas deste computador; o que a "
                                                        "SEFAZ respondeu depois do backup não foi conferido: %2")
                                             .arg(QString::number(n.Venda), n.Chave)));
    QStringList textos;
    // Each part gives an empty text when it has nothing to tell, so the user gets no message, one
    // part or both, separated by a blank line.
    for (const QString& t : {TDocumentosAposBackup::Mensagem(documentos),
                             TSituacoesAposBackup::Mensagem(autorizadas, canceladas, naoConferidas)})
        if (!t.isEmpty())
            textos << t;
    if (textos.isEmpty())
        return;
    for (const TDocumentoSemVenda& d : documentos)
        AdicionarLogRestore(LinhaComHora(d.Venda > 0 ? QStringLiteral("NFC-e em contingência trazida de volta como a venda "
                                                                      "%1, a transmitir: %2")
                                                           .arg(QString::number(d.Venda), d.Arquivo)
                                                     : QStringLiteral("Documento fiscal sem venda no banco restaurado: ")
                                                           + d.Arquivo));
    // Shown after the log lines are written, so the details can be read on the screen behind it
    // and remain there when it is closed.
    TSistemaMensagens::Atencao(textos.join(QStringLiteral("\r\n\r\n")),
                               QStringLiteral("Documentos fiscais depois do backup"));
}

// Ends each stage of a restore, in the interface thread. A successful Preparar goes on to the
// comparison; everything else finishes here with a message, the reconnection and, after a
// replacement, the check of later documents. With no error, Substituir tells whether the live
// books were replaced or a copy was made beside them.
void TfrmBackup::RestoreConcluido()
{
    QString erro;
    bool incompleto = false;
    TEtapaRestore etapa = TEtapaRestore::Completo;
    if (FRestoreThread) {
        // Error, state of the database and stage are copied out before the thread object is given
        // up, because the decisions below depend on all three.
        erro = FRestoreThread->ErroMensagem();
        incompleto = FRestoreThread->BancoIncompleto();
        etapa = FRestoreThread->Etapa();
        FRestoreThread->deleteLater();
        FRestoreThread = nullptr;
    }
    // The flag stays set and the controls stay locked on this path: the restore is still going on.
    // ConferirBackupRestaurado either starts Concluir, which leads back here, or discards the
    // attempt and frees the screen itself.
    if (etapa == TEtapaRestore::Preparar && erro.isEmpty()) {
        ConferirBackupRestaurado();
        return;
    }
    normal(progressRestore, 100);
    // Cleared before ReabrirConexao and accept, which would both be held back by a job that counts
    // as running.
    FRestoreEmAndamento = false;
    if (!erro.isEmpty()) {
        lblProgressRestore->setText(QStringLiteral("Restore falhou!"));
        // Only a failure in Preparar can promise that the books are intact, as that stage works on
        // the temporary file; for the others the thread's own error text has to say what happened.
        TSistemaMensagens::Erro(QStringLiteral("Erro ao executar restore:\r\n") + erro
                                + (etapa == TEtapaRestore::Preparar ? QStringLiteral("\r\nO banco atual não foi alterado.")
                                                                    : QString()));
        AdicionarLogRestore(QStringLiteral("[ERRO] Restore falhou: ") + erro);
    } else if (FServicoRestore.Substituir) {
        lblProgressRestore->setText(QStringLiteral("Restore concluído com sucesso!"));
        TSistemaMensagens::Sucesso(QStringLiteral("Restore realizado com sucesso!\r\nBanco: ") + FUltimoBancoRestore
                                   + QStringLiteral("\r\n") + TextoVindoDeOutroComputador());
        AdicionarLogRestore(QStringLiteral("=== RESTORE CONCLUÍDO COM SUCESSO ==="));
    } else {
        // Restored beside the live books: nothing the program uses changed, and it says so.
        lblProgressRestore->setText(QStringLiteral("Backup restaurado à parte: o banco em uso não foi alterado."));
        TSistemaMensagens::Atencao(
            QStringLiteral("Nada mudou no sistema: o banco em uso (%1) NÃO foi alterado.\r\nO backup foi restaurado em "
                           "um banco à parte, ao lado dele: %2\r\nPara colocar o backup em uso, restaure-o de novo com "
                           "\"Substituir banco existente\" marcado.")
                .arg(FCaminhoBanco, FUltimoBancoRestore),
            QStringLiteral("Restore"));
        AdicionarLogRestore(QStringLiteral("=== RESTORE CONCLUÍDO: BANCO EM USO NÃO ALTERADO ==="));
    }
    // A live database left half replaced is not reopened: the message says what happened and
    // where the complete copy is.
    if (!incompleto)
        ReabrirConexao(&TfrmBackup::AdicionarLogRestore);
    // Comes after the reconnection, so the reconciliation can use the program's own connection.
    // The active company is then selected again, because the session still holds the settings read
    // from the replaced books.
    if (erro.isEmpty() && FServicoRestore.Substituir) {
        AvisarDocumentosAposBackup();
        // The company's settings as the restored books hold them.
        if (SessaoEmpresa().EmpresaSelecionada() && ConexaoAberta())
            SessaoEmpresa().DefinirEmpresaAtiva(SessaoEmpresa().DadosEmpresa().EMPRESA);
    }
    else if (erro.isEmpty())
        AdicionarLogRestore(LinhaComHora(QStringLiteral("O banco atual não foi alterado; o backup foi restaurado ao lado "
                                                        "dele, em ")
                                         + FUltimoBancoRestore));
    // Left to the end, so the execute button stays locked while the later documents are being
    // reconciled and reported.
    HabilitarControlesRestore(true);
    // A first start goes on with the books put in place.
    if (FModo == TModo::PrimeiroInicio && erro.isEmpty() && FServicoRestore.Substituir && ConexaoAberta())
        accept();
}

} // namespace tolv::app
