/*
 * Builds the mail dialog in code and runs the send started by its button or by F5. A send passes
 * the field check, then the two flags, then one TServicoEmail that serves both the typed message
 * and the fiscal document. The service reports its steps back to MailProcess, which moves the bar
 * and the status text while the send button stays disabled. A standard exception from either
 * message ends in the one handler in btnEmailClick, which keeps the dialog open; a full success
 * closes it, and closing frees it.
 */
#include "masterdata/FrmEmail.h"

#include "app/log/MensagensEmail.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/log/SistemaMensagens.h"
#include "masterdata/DocumentoFiscalEmail.h"
#include "platform/core/BasePath.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::masterdata {

namespace {

// With auto-default off, Enter in one of the text fields does not press a button, so a mail is not
// sent by accident. The button has no parent yet; the layout it is added to gives it one.
QPushButton* botao(const QString& ATexto, const char* ANome)
{
    auto* b = new QPushButton(ATexto);
    b->setObjectName(QLatin1String(ANome));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edicao(const char* ANome)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(ANome));
    return e;
}

// The switch has no default, so a compiler can warn when a step is added without a text. A value
// outside the list falls through to an empty string, which blanks the status label.
QString textoDoPasso(TPassoEnvioEmail APasso)
{
    switch (APasso) {
    case TPassoEnvioEmail::peInicio: return QStringLiteral("Preparando o e-mail...");
    case TPassoEnvioEmail::peConexao: return QStringLiteral("Conectando ao servidor de e-mail...");
    case TPassoEnvioEmail::peEnvio: return QStringLiteral("Enviando o e-mail...");
    case TPassoEnvioEmail::peConcluido: return QStringLiteral("E-mail enviado.");
    }
    return {};
}

// Enables the button again when the send ends, whatever happened.
class BotaoDesabilitado
{
public:
    // MailProcess handles pending events during a send, so a second click or F5 could start
    // another one inside the first. A disabled button ignores both.
    explicit BotaoDesabilitado(QPushButton* ABotao) : FBotao(ABotao) { FBotao->setEnabled(false); }
    ~BotaoDesabilitado() { FBotao->setEnabled(true); }
    // A copy would enable the button as soon as the first of the two objects was destroyed.
    BotaoDesabilitado(const BotaoDesabilitado&) = delete;
    BotaoDesabilitado& operator=(const BotaoDesabilitado&) = delete;

private:
    QPushButton* FBotao;
};

// The shared wait window while the fiscal document is being mailed.
class JanelaEspera
{
public:
    JanelaEspera() { app::TSistemaMensagens::MsgEsperar(QStringLiteral("Enviando Email ..."), QString(), true); }
    ~JanelaEspera()
    {
        // A destructor that lets an exception out ends the program. Swallowing it here also lets
        // the error that broke the send travel on to btnEmailClick.
        try {
            app::TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        } catch (...) {
        }
    }
    JanelaEspera(const JanelaEspera&) = delete;
    JanelaEspera& operator=(const JanelaEspera&) = delete;
};

} // namespace

TFrmEmail::TFrmEmail(QWidget* parent) : TfrmUniversal(parent)
{
    setObjectName(QStringLiteral("FrmEmail"));
    setWindowTitle(QStringLiteral("Enviar Email"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Qt deletes the object after it closes, so it must be created with new and not be used by the
    // caller afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 380);

    auto* moldura = new QFrame;
    moldura->setFrameShape(QFrame::Box);
    auto* externo = new QVBoxLayout(this);
    // Without margins the box frame sits on the window's edge and stands in for the border that
    // the frameless flag removes; the title label below does the same for the title bar.
    externo->setContentsMargins(0, 0, 0, 0);
    externo->addWidget(moldura);

    auto* principal = new QVBoxLayout(moldura);
    auto* titulo = new QLabel(QStringLiteral("Enviar Email"));
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonteTitulo = titulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(fonteTitulo.pointSize() + 2);
    titulo->setFont(fonteTitulo);
    principal->addWidget(titulo);

    edtEmail = edicao("edtEmail");
    EdtAssunto = edicao("EdtAssunto");
    edtMensagem = edicao("edtMensagem");
    LstAnexo = new QListWidget;
    LstAnexo->setObjectName(QStringLiteral("LstAnexo"));
    LstAnexo->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* campos = new QGridLayout;
    auto* rotuloEmail = new QLabel(QStringLiteral("Email:"));
    rotuloEmail->setBuddy(edtEmail);
    auto* rotuloAssunto = new QLabel(QStringLiteral("Assunto:"));
    rotuloAssunto->setBuddy(EdtAssunto);
    auto* rotuloMensagem = new QLabel(QStringLiteral("Mensagem:"));
    rotuloMensagem->setBuddy(edtMensagem);
    auto* rotuloAnexo = new QLabel(QStringLiteral("Anexo:"));
    rotuloAnexo->setBuddy(LstAnexo);
    campos->addWidget(rotuloEmail, 0, 0);
    campos->addWidget(edtEmail, 0, 1);
    campos->addWidget(rotuloAssunto, 1, 0);
    campos->addWidget(EdtAssunto, 1, 1);
    campos->addWidget(rotuloMensagem, 2, 0);
    campos->addWidget(edtMensagem, 2, 1);
    campos->addWidget(rotuloAnexo, 3, 0, Qt::AlignTop);
    campos->addWidget(LstAnexo, 3, 1);
    // The stretch of 1 gives spare height to the fields, while the rows added later keep their own
    // height.
    principal->addLayout(campos, 1);

    btnAdicionar = botao(QStringLiteral("Adicionar Anexo"), "btnAdicionar");
    BtnExcluir = botao(QStringLiteral("Excluir Anexo"), "BtnExcluir");
    btnEmail = botao(QStringLiteral("F5| Enviar"), "btnEmail");
    btnFechar = botao(QStringLiteral("Esc | Fechar"), "btnFechar");
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(BtnExcluir);
    botoes->addStretch(1);
    botoes->addWidget(btnEmail);
    botoes->addWidget(btnFechar);
    principal->addLayout(botoes);

    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    principal->addWidget(lblStatus);
    pgbEnvio = new QProgressBar;
    pgbEnvio->setObjectName(QStringLiteral("pgbEnvio"));
    pgbEnvio->setRange(0, 100);
    pgbEnvio->setValue(0);
    principal->addWidget(pgbEnvio);

    connect(btnEmail, &QPushButton::clicked, this, &TFrmEmail::btnEmailClick);
    connect(btnAdicionar, &QPushButton::clicked, this, &TFrmEmail::btnAdicionarClick);
    connect(BtnExcluir, &QPushButton::clicked, this, &TFrmEmail::BtnExcluirClick);
    connect(btnFechar, &QPushButton::clicked, this, &TFrmEmail::btnFecharClick);
}

TFrmEmail::~TFrmEmail() = default;

QStringList TFrmEmail::Anexos() const
{
    // The item's text is the path itself, so shortening what the list shows would change what gets
    // attached. A file added twice appears twice.
    QStringList caminhos;
    for (int i = 0; i < LstAnexo->count(); ++i)
        caminhos << LstAnexo->item(i)->text();
    return caminhos;
}

app::TfrmUniversal::TAcaoTecla TFrmEmail::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is ignored, so F5 counts with or without it; Ctrl+F5 or Shift+F5 goes on to
    // the base class.
    if (ATecla == Qt::Key_F5 && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier)
        return [this] { btnEmail->click(); }; // nothing while the button is disabled (a send runs)
    return TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

bool TFrmEmail::CamposPreenchidos()
{
    // The order of this table is the order of the warnings. With an address filled in, a subject
    // of two blanks and no message, the user is told about the subject alone and the cursor goes
    // there. Trimming serves the test; the field keeps its text.
    const struct
    {
        QLineEdit* edicao;
        const char16_t* aviso;
    } obrigatorios[] = {
        {edtEmail, u"Informe o Email!"},
        {EdtAssunto, u"Informe o Assunto!"},
        {edtMensagem, u"Informe a Mensagem!"},
    };
    for (const auto& campo : obrigatorios) {
        if (campo.edicao->text().trimmed().isEmpty()) {
            app::TSistemaMensagens::Avisar(QString::fromUtf16(campo.aviso));
            campo.edicao->setFocus();
            return false;
        }
    }
    return true;
}

void TFrmEmail::btnEmailClick()
{
    if (!CamposPreenchidos())
        return;
    // A send with nothing chosen to go out would report a success that never happened.
    if (!AnexaArquivo && !eNotaFiscal) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Nada a enviar: o e-mail não foi enviado."));
        return;
    }
    // EnviarDocumentoFiscal uses the pointer without testing it. Stopping here also keeps the
    // typed message from going out alone when both flags are set.
    if (eNotaFiscal && !FDocumentoFiscal) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Nenhum documento fiscal carregado: o e-mail não foi enviado."));
        return;
    }

    {
        // Declared outside the try, so the button is still disabled while the handler shows its
        // error, and enabled again before the success message below.
        BotaoDesabilitado desabilitado(btnEmail);
        try {
            // Created inside the try so that a failure over the company's mail settings is
            // reported like a failed send. If the typed message raises, the fiscal document is not
            // tried.
            const TServicoEmail servico(app::SessaoEmpresa().DadosEmpresa());
            if (AnexaArquivo)
                EnviarMensagemDigitada(servico);
            if (eNotaFiscal)
                EnviarDocumentoFiscal(servico);
        } catch (const std::exception& erro) {
            lblStatus->setText(QStringLiteral("O e-mail não foi enviado."));
            pgbEnvio->setValue(0);
            app::TSistemaMensagens::LogarExcecao(erro, QStringLiteral("Enviar Email"));
            ui::presenter().message(ui::MessageIcon::Error, windowTitle(), app::TMensagensEmail::Causa(erro));
            return;
        }
    }
    ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("E-mail Enviado com Sucesso!"));
    close();
}

// For a company named "Loja X" and the message "Segue", the body is "Enviado P/ Loja X", a line
// break, then "Segue". The address field becomes a single recipient entry, and each attachment
// gets the same description, vTituloAnexo.
void TFrmEmail::EnviarMensagemDigitada(const TServicoEmail& AServico)
{
    net::MailMessage mensagem;
    mensagem.fromName = vNome;
    mensagem.to = {edtEmail->text().trimmed()};
    mensagem.subject = EdtAssunto->text();
    mensagem.body = QStringLiteral("Enviado P/ ") + app::SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL
                    + QStringLiteral("\r\n") + edtMensagem->text();
    for (const QString& caminho : Anexos()) {
        net::MailAttachment anexo = net::MailAttachment::fromFile(caminho);
        anexo.description = vTituloAnexo;
        mensagem.attachments << anexo;
    }
    AServico.Enviar(mensagem, [this](TPassoEnvioEmail APasso) { MailProcess(APasso); });
}

void TFrmEmail::EnviarDocumentoFiscal(const TServicoEmail& AServico)
{
    // As a local of this method the wait window is taken down when the send returns or raises,
    // which is before btnEmailClick shows its success or error message.
    JanelaEspera espera;
    net::MailMessage mensagem;
    mensagem.fromName = vNome;
    mensagem.to = {edtEmail->text().trimmed()};
    mensagem.subject = EdtAssunto->text();
    mensagem.body = edtMensagem->text();
    // The attachments come from the document alone, chosen by vTipo; files in LstAnexo go out with
    // the typed message and not with this one.
    mensagem.attachments = FDocumentoFiscal->AnexosDoDocumento(vTipo);
    AServico.Enviar(mensagem, [this](TPassoEnvioEmail APasso) { MailProcess(APasso); });
}

void TFrmEmail::MailProcess(TPassoEnvioEmail APasso)
{
    // Steps before the last show their ordinal on the 0 to 100 bar, so it stays near its start
    // until acceptance takes it to 100.
    pgbEnvio->setValue(APasso == TPassoEnvioEmail::peConcluido ? pgbEnvio->maximum() : static_cast<int>(APasso));
    lblStatus->setText(textoDoPasso(APasso));
    // Lets the label and the bar repaint while the send still holds the event loop. It lets user
    // input through as well, which is why the send button has to be disabled by then.
    QCoreApplication::processEvents();
}

void TFrmEmail::btnAdicionarClick()
{
    try {
        const QString arquivo =
            ui::presenter().openFileName(QStringLiteral("Adicionar Anexo"), core::basePath(), QStringLiteral("Todos (*)"));
        // An empty name means the user cancelled, and the list stays as it was.
        if (!arquivo.isEmpty())
            LstAnexo->addItem(arquivo);
    } catch (...) {
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Não foi possível selecionar arquivo!"));
    }
}

void TFrmEmail::BtnExcluirClick()
{
    if (!ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Deseja Excluir Anexo?")))
        return;
    // Deleting a QListWidgetItem also takes it out of its list, and selectedItems returns a
    // separate list, so the loop is not disturbed. The files on disk are untouched, and with
    // nothing selected nothing happens.
    qDeleteAll(LstAnexo->selectedItems());
}

void TFrmEmail::btnFecharClick()
{
    close();
}

} // namespace tolv::masterdata
