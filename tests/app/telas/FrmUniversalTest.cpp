// The base form: rights by form code, the opening check and the actions' checks of a screen the
// rights editor lists, messages by kind, error logging and leaving with Esc, under offscreen Qt on
// the program's database.
#include "app/FormTestSupport.h"

#include "app/telas/FrmUniversal.h"
#include "app/log/FrmAvisoSistema.h"
#include "app/log/GerenciadorLog.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using tolv::app::TfrmUniversal;
using tolv::app::TGerenciadorLog;
using tolv::app::TTipoFormulario;

namespace {

// A plain screen with one edit.
class TFrmConsultaTeste : public TfrmUniversal
{
public:
    explicit TFrmConsultaTeste(QWidget* parent = nullptr) : TfrmUniversal(parent)
    {
        edit = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(edit);
    }
    using TfrmUniversal::RegistrarErro;
    using TfrmUniversal::RegistrarOperacao;

    QLineEdit* edit;
    int componentesConfigurados = 0;

protected:
    void ConfigurarComponentes() override { ++componentesConfigurados; }
};

class FrmUniversalTest : public tolv::test::FormFixture
{
};

TEST_F(FrmUniversalTest, KindsMapToRightsInAnyCase)
{
    const struct { const char* tipo; const char* direito; } casos[] = {
        {"VISUALIZAR", "PODE_VISUALIZAR"}, {"ver", "PODE_VISUALIZAR"}, {"Novo ", "PODE_INCLUIR"},
        {" incluir", "PODE_INCLUIR"},      {"Editar", "PODE_ALTERAR"}, {"ALTERAR", "PODE_ALTERAR"},
        {"deletar", "PODE_EXCLUIR"},       {"Excluir", "PODE_EXCLUIR"}, {"imprimir", "PODE_IMPRIMIR"},
        {"EXPORTAR", ""},                  {"", ""},                   {"VISUALIZA", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TfrmUniversal::DireitoDoTipo(caso.tipo), caso.direito) << caso.tipo;
}

TEST_F(FrmUniversalTest, RightsComeFromTheUserSessionForTheScreensCode)
{
    permitir("FrmConsultaTeste", {"PERMISSAO_VISUALIZAR", "PERMISSAO_EXCLUIR"});
    TFrmConsultaTeste comCodigo;
    comCodigo.Inicializar(TTipoFormulario::tfConsulta, "FrmConsultaTeste");
    TFrmConsultaTeste semCodigo; // never initialized: no permission code

    // Nobody logged in.
    EXPECT_FALSE(comCodigo.TemPermissao("VER"));
    EXPECT_FALSE(semCodigo.TemPermissao("VER"));

    entrar(5);
    EXPECT_TRUE(comCodigo.TemPermissao("ver"));
    EXPECT_TRUE(comCodigo.PodeVisualizar());
    EXPECT_TRUE(comCodigo.TemPermissao("deletar"));
    EXPECT_FALSE(comCodigo.PodeIncluir());
    EXPECT_FALSE(comCodigo.PodeAlterar());
    EXPECT_FALSE(comCodigo.TemPermissao("EXPORTAR"));
    // A screen without a code grants nothing to a user who is not an administrator.
    for (const char* tipo : {"VISUALIZAR", "INCLUIR", "ALTERAR", "EXCLUIR", "IMPRIMIR"})
        EXPECT_FALSE(semCodigo.TemPermissao(tipo)) << tipo;

    tolv::app::SessaoUsuario().EncerrarSessao();
    entrar(1);
    EXPECT_TRUE(semCodigo.PodeIncluir());
    EXPECT_TRUE(comCodigo.TemPermissao("IMPRIMIR"));
    EXPECT_TRUE(comCodigo.TemPermissao("EXPORTAR")); // an administrator passes every question
}

TEST_F(FrmUniversalTest, SetUpRunsOnceAtTheFirstShowAndAgainOnInicializar)
{
    entrar(1);
    TFrmConsultaTeste frm;
    EXPECT_EQ(frm.windowTitle(), "Formulário Universal");
    EXPECT_EQ(frm.UsuarioLogado(), 1);
    EXPECT_EQ(frm.TipoFormulario(), TTipoFormulario::tfCadastro);
    EXPECT_EQ(frm.componentesConfigurados, 0);
    frm.show();
    EXPECT_EQ(frm.componentesConfigurados, 1);
    EXPECT_EQ(frm.ObterNomeFormulario(), "FrmConsultaTeste"); // the class name without its T
    frm.hide();
    frm.show();
    EXPECT_EQ(frm.componentesConfigurados, 1);
    frm.Inicializar(TTipoFormulario::tfProcesso, "FrmConsultaTeste");
    EXPECT_EQ(frm.componentesConfigurados, 2);
    EXPECT_EQ(frm.CodigoFuncionalidade(), "FrmConsultaTeste");
    frm.hide();
}

// A message is headed by what the user sees as the screen's name, its caption, and shows the
// picture of its kind; a caption that is still the base's default or a class name heads nothing,
// so the kind's own heading shows.
TEST_F(FrmUniversalTest, MessagesAreHeadedByTheCaptionAndShowThePictureOfTheirKind)
{
    const struct
    {
        const char* legenda; // empty: the base's default caption
        const char* tipo;
        const char* cabecalho;
        const char* icone;
    } casos[] = {
        {"Cadastro de Produtos", "SUCESSO", "Cadastro de Produtos", "INFO"},
        {"Cadastro de Produtos", "aviso", "Cadastro de Produtos", "AVISO"},
        {"Cadastro de Produtos", "Erro", "Cadastro de Produtos", "ERRO"},
        {"Cadastro de Produtos", "atencao", "Cadastro de Produtos", "AVISO"},
        {"Cadastro de Produtos", "QUALQUER", "Cadastro de Produtos", "INFO"},
        {"", "SUCESSO", "Sucesso", "INFO"},
        {"", "Erro", "Erro", "ERRO"},
        {"FrmConsultaTeste", "SUCESSO", "Sucesso", "INFO"},
        {"FrmConsultaTeste", "atencao", "Atenção", "AVISO"},
    };
    const QImage informacao = tolv::app::TFrmAvisoSistema::FiguraDoIcone("INFO").pixmap(50, 50).toImage();
    ASSERT_NE(informacao, tolv::app::TFrmAvisoSistema::FiguraDoIcone("AVISO").pixmap(50, 50).toImage());
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.legenda) + " / " + c.tipo);
        TFrmConsultaTeste frm;
        frm.setObjectName("FrmConsultaTeste");
        if (*c.legenda)
            frm.setWindowTitle(c.legenda);
        QString cabecalho, icone;
        bool figura = false;
        presenter.answerDialog([&](QDialog& d) {
            auto& aviso = static_cast<tolv::app::TFrmAvisoSistema&>(d);
            cabecalho = aviso.lblTituloMensagem->text();
            icone = aviso.sCaminhoIcone;
            figura = aviso.imgIcone->pixmap().toImage()
                     == tolv::app::TFrmAvisoSistema::FiguraDoIcone(aviso.sCaminhoIcone).pixmap(50, 50).toImage();
            return int(QDialog::Accepted);
        });
        frm.ExibirMensagem("texto", c.tipo);
        EXPECT_EQ(cabecalho, c.cabecalho);
        EXPECT_EQ(icone, c.icone);
        EXPECT_TRUE(figura);
    }
}

TEST_F(FrmUniversalTest, ErrorsAndOperationsGoToTheLogsWithTheUserAndTheScreen)
{
    entrar(5);
    TFrmConsultaTeste frm;
    frm.setObjectName("FrmConsultaTeste");
    frm.RegistrarErro("ERRO_TESTE", "detalhe do erro");
    frm.RegistrarOperacao("CAD_GRUPO", "UPDATE", 42, "", "Registro alterado");
    TGerenciadorLog::FlushLogs();
    const QStringList sistema = tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoSistema(*ambiente.agora));
    ASSERT_FALSE(sistema.isEmpty());
    EXPECT_TRUE(sistema.last().endsWith(QString("[CRITICO] User:5 Modulo:%1 Form:FrmConsultaTeste Acao:ERRO_TESTE - "
                                                "detalhe do erro")
                                            .arg(TfrmUniversal::ObterModuloSistema())))
        << sistema.last().toStdString();
    const QStringList operacoes = tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoOperacoes(*ambiente.agora));
    ASSERT_EQ(operacoes.size(), 1);
    EXPECT_TRUE(operacoes[0].endsWith("User:5 Tabela:CAD_GRUPO Op:UPDATE ID:42 Critico:NAO")) << operacoes[0].toStdString();
}

TEST_F(FrmUniversalTest, ModuleNameIsTheExecutableWithoutItsExeEnding)
{
    EXPECT_EQ(TfrmUniversal::NomeDoModulo("C:/Tolv/Tolv.EXE"), "Tolv");
    EXPECT_EQ(TfrmUniversal::NomeDoModulo("/opt/tolv/tolv.exe"), "tolv");
    EXPECT_EQ(TfrmUniversal::NomeDoModulo("/opt/tolv/tolv"), "tolv");
    EXPECT_EQ(TfrmUniversal::NomeDoModulo("/opt/tolv/executavel.exe.bak"), "executavel.exe.bak");
    EXPECT_EQ(TfrmUniversal::NomeDoModulo(""), "SistemaDesconhecido");
}

TEST_F(FrmUniversalTest, EscInATabAsksTheMainWindowToCloseTheTab)
{
    tolv::test::HospedeiroDeTeste janela;
    auto* aba = new QWidget(&janela);
    auto* frm = new TFrmConsultaTeste;
    frm->HospedarEmAba(&janela, aba);
    EXPECT_EQ(frm->parentWidget(), aba);
    EXPECT_FALSE(frm->isWindow());
    EXPECT_TRUE(frm->EstaEmAba());
    janela.show();
    frm->show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    // Esc wins over an application-wide Esc shortcut of the main window, which still works elsewhere.
    QShortcut atalho(QKeySequence(Qt::Key_Escape), &janela);
    atalho.setContext(Qt::ApplicationShortcut);
    QSignalSpy atalhos(&atalho, &QShortcut::activated);
    QTest::keyClick(&janela, Qt::Key_Escape);
    ASSERT_EQ(atalhos.count(), 1);
    frm->edit->setFocus();
    QTest::keyClick(frm->edit, Qt::Key_Escape);
    EXPECT_TRUE(janela.fechadas.isEmpty()); // posted: the tab closes after the key's handler returns
    QCoreApplication::sendPostedEvents(&janela);
    ASSERT_EQ(janela.fechadas.size(), 1);
    EXPECT_EQ(janela.fechadas[0], aba);
    EXPECT_EQ(atalhos.count(), 1);
    EXPECT_TRUE(frm->isVisible()); // the main window closes it with its tab

    // Undocked into a window of its own, the screen closes itself.
    frm->setParent(nullptr, Qt::Window);
    EXPECT_FALSE(frm->EstaEmAba());
    frm->show();
    QTest::keyClick(frm->edit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(&janela);
    EXPECT_EQ(janela.fechadas.size(), 1);
    EXPECT_FALSE(frm->isVisible());
    delete frm;
}

TEST_F(FrmUniversalTest, EscOnAModalScreenClosesIt)
{
    TFrmConsultaTeste frm;
    QTimer::singleShot(0, [&frm] {
        ASSERT_TRUE(frm.isVisible());
        QTest::keyClick(frm.edit, Qt::Key_Escape);
    });
    EXPECT_EQ(frm.exec(), QDialog::Rejected);
    EXPECT_FALSE(frm.isVisible());
}

// A screen the rights editor lists ("Cofre") opens only for a user with its view right, however
// it is shown; a screen it does not list opens for anyone logged in. A refused one never shows.
TEST_F(FrmUniversalTest, ListedScreenOpensOnlyWithItsViewRight)
{
    // Named by its caption, else by its code, with the right it asks for.
    const QString recusa = QStringLiteral("Você não tem permissão para acessar a tela \"FrmCofre\".\nEla pede o direito "
                                          "\"Visualizar\": peça-o a um administrador no Cadastro de Usuário.");
    entrar(5);
    {
        TFrmConsultaTeste modal;
        modal.Inicializar(TTipoFormulario::tfProcesso, "FrmCofre");
        QTimer::singleShot(0, [&modal] { modal.reject(); }); // would end a dialog that showed
        EXPECT_EQ(modal.exec(), QDialog::Rejected);
        EXPECT_FALSE(modal.isVisible());
    }
    {
        tolv::test::HospedeiroDeTeste janela;
        auto* aba = new QWidget(&janela);
        auto* hospedada = new TFrmConsultaTeste;
        hospedada->Inicializar(TTipoFormulario::tfConsulta, "FrmCofre");
        hospedada->HospedarEmAba(&janela, aba);
        janela.show();
        hospedada->show();
        EXPECT_FALSE(hospedada->isVisible());
        QCoreApplication::sendPostedEvents(&janela);
        EXPECT_EQ(janela.fechadas, QList<QWidget*>{aba}); // its tab goes
        delete hospedada;
    }
    EXPECT_EQ(avisos(), QStringList({"Erro|" + recusa, "Erro|" + recusa}));

    presenter.clear();
    TFrmConsultaTeste semLinha; // a code FORMULARIO does not hold: not checked on opening
    semLinha.Inicializar(TTipoFormulario::tfConsulta, "FrmSemLinhaDeDireitos");
    semLinha.show();
    EXPECT_TRUE(semLinha.isVisible());

    permitir("FrmCofre", {"PERMISSAO_VISUALIZAR"});
    tolv::app::SessaoUsuario().EncerrarSessao();
    entrar(5);
    TFrmConsultaTeste comDireito;
    comDireito.Inicializar(TTipoFormulario::tfConsulta, "FrmCofre");
    comDireito.show();
    EXPECT_TRUE(comDireito.isVisible());
    EXPECT_TRUE(avisos().isEmpty());
}

// Each kind of action is refused with the registers' message for it, and the control of an action
// the user may not take is hidden when the screen opens; the administrator passes every check.
TEST_F(FrmUniversalTest, ActionsAreCheckedByKindWithTheRegistersMessages)
{
    permitir("FrmContaReceber", {"PERMISSAO_VISUALIZAR", "PERMISSAO_EDITAR"});
    entrar(5);
    const struct { const char* tipo; bool permitido; const char* recusa; } casos[] = {
        {"VISUALIZAR", true, ""},
        {"ALTERAR", true, ""},
        {"INCLUIR", false, "Você não tem permissão para incluir registros."},
        {"EXCLUIR", false, "Você não tem permissão para excluir registros."},
        {"IMPRIMIR", false, "Você não tem permissão para imprimir."},
        {"EXPORTAR", false, "Você não tem permissão para acessar este cadastro."},
    };
    TFrmConsultaTeste frm;
    frm.Inicializar(TTipoFormulario::tfConsulta, "FrmContaReceber");
    for (const auto& caso : casos) {
        presenter.clear();
        EXPECT_EQ(frm.ExigirPermissao(caso.tipo), caso.permitido) << caso.tipo;
        EXPECT_EQ(avisos(), caso.permitido ? QStringList() : QStringList{QString("Erro|") + caso.recusa})
            << caso.tipo;
    }

    auto* incluir = new QPushButton(&frm);
    auto* alterar = new QPushButton(&frm);
    frm.PermissaoDoControle(incluir, "INCLUIR");
    frm.PermissaoDoControle(alterar, "ALTERAR");
    frm.show();
    EXPECT_FALSE(incluir->isVisible());
    EXPECT_TRUE(alterar->isVisible());

    tolv::app::SessaoUsuario().EncerrarSessao();
    entrar(1);
    presenter.clear();
    for (const auto& caso : casos)
        EXPECT_TRUE(frm.ExigirPermissao(caso.tipo)) << caso.tipo;
    EXPECT_TRUE(avisos().isEmpty());
}

} // namespace
