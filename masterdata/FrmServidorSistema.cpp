/*
 * Carries the connection settings between the dialog's fields and config.ini through one TInfFile
 * that lives as long as the dialog. FormShow fills the fields; Ok checks the permission, writes
 * them, tells the user and ends the program. The connection test collects the fields separately,
 * with the password added, and writes nothing. The file picker changes just the database field, so
 * its choice reaches config.ini when Ok is pressed.
 */
#include "masterdata/FrmServidorSistema.h"

#include "app/principal/Aplicacao.h"
#include "app/log/ClassificacaoErros.h"
#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "masterdata/ConfiguracaoServidor.h"
#include "platform/core/BasePath.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::masterdata {

namespace {

// Auto-default is off so that Enter in a field does not press a button; here that could write the
// settings and end the program.
QPushButton* botao(const QString& ATexto, const char* ANome)
{
    auto* b = new QPushButton(ATexto);
    b->setObjectName(QLatin1String(ANome));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edicao(const char* ANome, const QString& ADica)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(ANome));
    e->setToolTip(ADica);
    return e;
}

// Section and key of the user entry, which this form reads directly. SYSDBA is Firebird's standard
// administrator account and is passed to that read as the default.
const QString Parametros = QStringLiteral("PARAMETROS");
const QString ChaveUsuario = QStringLiteral("Usuario");
const QString UsuarioPadrao = QStringLiteral("SYSDBA");

} // namespace

TFrmServidorSistema::TFrmServidorSistema(QWidget* parent)
    : TfrmUniversal(parent), FInfFile(std::make_unique<app::TInfFile>(app::TInfFile::CaminhoConfigIni()))
{
    setObjectName(QStringLiteral("FrmServidorSistema"));
    setWindowTitle(QStringLiteral("Conectar Firebird"));

    EditServidor = edicao("EditServidor", QStringLiteral("informe o nome (ou IP)  do servidor"));
    EditLocalDB = edicao("EditLocalDB", QStringLiteral("nome do banco de dados"));
    EditPorta = edicao("EditPorta", QStringLiteral("número da porta no Firewall do Windows"));
    editUsurario = edicao("editUsurario", QStringLiteral("nome do banco de dados"));
    EditSenha = edicao("EditSenha", QStringLiteral("senha do banco de dados"));
    EditSenha->setEchoMode(QLineEdit::Password);
    BtnFirebird = botao(QStringLiteral("..."), "BtnFirebird");
    BtnFirebird->setToolTip(QStringLiteral("localizar computadores na rede..."));

    auto* campos = new QGridLayout;
    int linha = 0;
    // Each call takes two grid rows, and the order of the calls is the order on screen. The first
    // label goes to row 0 and its field to row 1, leaving linha at 2 for the next label. A field
    // spans both columns unless an extra widget, such as BtnFirebird, needs the second one.
    auto rotulado = [&](const QString& ARotulo, QLineEdit* AEdicao, QWidget* AExtra = nullptr) {
        auto* rotulo = new QLabel(ARotulo);
        rotulo->setBuddy(AEdicao);
        campos->addWidget(rotulo, linha++, 0, 1, 2);
        campos->addWidget(AEdicao, linha, 0, 1, AExtra ? 1 : 2);
        if (AExtra)
            campos->addWidget(AExtra, linha, 1);
        ++linha;
    };
    rotulado(QStringLiteral("Informe o nome (ou IP)  do servidor"), EditServidor);
    rotulado(QStringLiteral("Banco de Dados"), EditLocalDB, BtnFirebird);
    rotulado(QStringLiteral("Porta Firewall: "), EditPorta);
    rotulado(QStringLiteral("Usuario"), editUsurario);
    rotulado(QStringLiteral("Senha:"), EditSenha);

    BtnTestar = botao(QStringLiteral("Testar conexão..."), "BtnTestar");
    BtnOk = botao(QStringLiteral("Ok"), "BtnOk");
    BtnCancelar = botao(QStringLiteral("Cancelar"), "BtnCancelar");
    btnfechar = botao(QStringLiteral("Fechar Sistema"), "btnfechar");
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnTestar);
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancelar);
    botoes->addWidget(btnfechar);

    pnlStatus = new QLabel;
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFrameShape(QFrame::StyledPanel);

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addStretch(1);
    principal->addLayout(botoes);
    principal->addWidget(pnlStatus);

    connect(BtnOk, &QPushButton::clicked, this, &TFrmServidorSistema::BtnOkClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmServidorSistema::BtnCancelarClick);
    connect(btnfechar, &QPushButton::clicked, this, &TFrmServidorSistema::btnfecharClick);
    connect(BtnTestar, &QPushButton::clicked, this, &TFrmServidorSistema::BtnTestarClick);
    connect(BtnFirebird, &QPushButton::clicked, this, &TFrmServidorSistema::BtnFirebirdClick);
    Inicializar(app::TTipoFormulario::tfCadastro, QStringLiteral("FrmServidorSistema"));
    // Ties the Ok button to the ALTERAR permission, the same one BtnOkClick demands again before
    // it writes.
    PermissaoDoControle(BtnOk, QStringLiteral("ALTERAR"));
}

// Defaulted here and not in the header because unique_ptr needs the full TInfFile type to delete
// it, and the header just declares the class.
TFrmServidorSistema::~TFrmServidorSistema() = default;

void TFrmServidorSistema::FormShow()
{
    // The constructor itself puts no values in the fields; they come from this call.
    CarregarConfiguracaoServidor();
}

void TFrmServidorSistema::CarregarConfiguracaoServidor()
{
    const app::TDadosBancoDados dados = FInfFile->CarregarConfigBancoDados();
    EditLocalDB->setText(dados.BancoDados);
    EditServidor->setText(dados.Endereco);
    EditPorta->setText(QString::number(dados.Porta));
    // The user is read by its own key, apart from the database settings fetched above.
    editUsurario->setText(FInfFile->LerItemINI(Parametros, ChaveUsuario, UsuarioPadrao).toString());
    // Loading again also drops a password typed for a test.
    EditSenha->clear();
}

void TFrmServidorSistema::GravarConfiguracaoServidor()
{
    // Senha is left unset, so no password reaches the writing code. The other fields go over
    // exactly as typed, with the port still as text.
    TDadosTelaServidor dados;
    dados.Servidor = EditServidor->text();
    dados.BancoDados = EditLocalDB->text();
    dados.Porta = EditPorta->text();
    dados.Usuario = editUsurario->text();
    TConfiguracaoServidor::Gravar(*FInfFile, dados);
}

void TFrmServidorSistema::BtnOkClick()
{
    // Checked before anything is written, so a refusal leaves config.ini and the dialog as they
    // were.
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    try {
        GravarConfiguracaoServidor();
    } catch (const std::exception& erro) {
        // Nothing more happens: the dialog stays open with what was typed.
        app::TSistemaMensagens::LogarExcecao(erro, QStringLiteral("Configurações do Servidor"));
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), app::MensagemDoErro(erro));
        return;
    }
    app::TSistemaMensagens::Informar(QStringLiteral("Execute-o novamente, para carregar as configurações adequadas."),
                                     QStringLiteral("O Sistema será fechado."));
    // Reached after a successful write alone. The notice comes first because this call closes the
    // dialog and ends the program.
    btnfecharClick();
}

void TFrmServidorSistema::BtnCancelarClick()
{
    reject();
}

void TFrmServidorSistema::btnfecharClick()
{
    // The dialog is finished before the program is told to end. Ok and Cancelar lead to a Rejected
    // result too, so the caller cannot tell a save from a cancel by it.
    done(QDialog::Rejected);
    app::EncerrarPrograma();
}

void TFrmServidorSistema::BtnTestarClick()
{
    // Takes the values from the screen, so settings can be tried before they are saved. The stored
    // configuration is handed over beside them when the test parameters are built.
    TDadosTelaServidor dados;
    dados.Servidor = EditServidor->text();
    dados.BancoDados = EditLocalDB->text();
    dados.Porta = EditPorta->text();
    dados.Usuario = editUsurario->text();
    dados.Senha = EditSenha->text();

    pnlStatus->setText(QStringLiteral("aguarde, conectando ao servidor remoto..."));
    // The attempt below holds the interface until it returns; without this the waiting text would
    // not be painted in time.
    QCoreApplication::processEvents();
    try {
        // Reading the stored settings and building the parameters happen inside the try, so an
        // error there shows the same checklist as a refused connection.
        TConfiguracaoServidor::TestarConexao(
            TConfiguracaoServidor::ParametrosTeste(dados, FInfFile->CarregarConfigBancoDados()));
        pnlStatus->clear();
        app::TSistemaMensagens::Avisar(QStringLiteral("Sucesso na conexão com servidor"));
    } catch (const std::exception& erro) {
        // Lists the usual causes first and puts the actual error last. 3050 is Firebird's default
        // port.
        app::TSistemaMensagens::Informar(
            QStringLiteral(" Verificar: \r\n - nome ou IP do servidor\r\n - firewall do Windows/Linux (liberar a porta "
                           "3050)\r\n - nome do banco de dados\r\n - Usuário e Senha do banco de dados\r\n\r\n Erro: ")
                + app::MensagemDoErro(erro),
            QStringLiteral("Falha na conexão com o servidor"));
    }
    // After a failure the waiting text is removed here, once the notice has been given; on success
    // it is already gone.
    pnlStatus->clear();
}

void TFrmServidorSistema::BtnFirebirdClick()
{
    // Starts the picker where the current database is: "C:/dados/loja.fdb" opens C:/dados if that
    // folder exists, otherwise the base path. An empty field goes straight to the base path
    // instead of being resolved against the working directory.
    const QFileInfo atual(EditLocalDB->text().trimmed());
    const QString pasta = !EditLocalDB->text().trimmed().isEmpty() && atual.dir().exists() ? atual.absolutePath()
                                                                                           : core::basePath();
    const QString arquivo = ui::presenter().openFileName(QStringLiteral("Banco de Dados"), pasta,
                                                         QStringLiteral("Firebird (*.fdb *.FDB);;Todos (*)"));
    // A cancelled picker returns an empty name, and the field keeps its value.
    if (!arquivo.isEmpty())
        EditLocalDB->setText(arquivo);
}

} // namespace tolv::masterdata
