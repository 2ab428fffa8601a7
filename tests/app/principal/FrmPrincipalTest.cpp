// The main window's workspace: screens found by class name, one tab per class, closing one or all
// tabs with a screen that refuses, the dashboard tab that never closes, undocking, the close request
// of a hosted screen, the menu actions and the keys that reach them or stay with a screen.
#include "app/FormTestSupport.h"
#include "app/QtTextoTeste.h"

#include "app/log/Retencao.h"
#include "app/log/SistemaMensagens.h"
#include "app/principal/FrmPrincipal.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/DataHoraFiscal.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace tolv;

namespace {

// A screen of the workspace: an edit and a button; it may refuse to close, and may take F5 itself.
class TelaTeste : public app::TfrmUniversal
{
public:
    // The tab tests expect this title back: the factory's "Clientes" becomes the tab's caption and
    // the end of the main window's title.
    TelaTeste(QWidget* parent, const QString& titulo) : app::TfrmUniversal(parent)
    {
        setWindowTitle(titulo);
        edit = new QLineEdit(this);
        botao = new QPushButton(QStringLiteral("Botão"), this);
        auto* coluna = new QVBoxLayout(this);
        coluna->addWidget(edit);
        coluna->addWidget(botao);
    }

    // Both widgets are children of the screen and die with it, so these pointers are good only
    // while the tab that hosts it is open.
    QLineEdit* edit;
    QPushButton* botao;
    // Read at each close request, so a test can make a screen refuse once and let the same screen
    // go later.
    bool recusarFechar = false;
    bool tomarF5 = false;
    int vezesF5 = 0;
    int reaberturas = 0;

    // Stays at 0 when the screen is first created; a second request for the same class raises it
    // to 1.
    void Reaberta() override { ++reaberturas; }

protected:
    // An ignored event is how a Qt widget refuses to close: the widget stays, and the caller has
    // to keep its tab.
    void closeEvent(QCloseEvent* evento) override
    {
        if (recusarFechar)
            evento->ignore();
        else
            app::TfrmUniversal::closeEvent(evento);
    }
    // Answers what the key does on this screen without doing it: the counter moves when the
    // returned function is run, not when the key is looked up.
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override
    {
        // The modifiers must match exactly, so Ctrl+F5 is not taken here even with tomarF5 set.
        if (tomarF5 && ATecla == Qt::Key_F5 && AModificadores == Qt::NoModifier)
            return [this] { ++vezesF5; };
        // With tomarF5 off, F5 takes this path like any other key, which lets the menu's shortcut
        // be tested on the same screen.
        return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
    }
};

// The dashboard screen of a later subsystem: counts its refreshes.
class PainelTeste : public QWidget, public app::IDashboard
{
public:
    using QWidget::QWidget;
    // Counts only. Tests compare the count before and after a step, since earlier activations may
    // already have raised it.
    void AtualizarGrafico() override { ++atualizacoes; }
    int atualizacoes = 0;
};

// Each test starts with user 1 logged in, four test screens and a dashboard in the registry, and a
// main window whose only tab is the dashboard. The window is not shown; tests that send keys call
// mostrarAtiva first.
class FrmPrincipalTest : public test::FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        entrar(1);
        // The registry is reached through a global function and outlives a test, so it is emptied
        // here and again in TearDown; a leftover class would enable an action the first test
        // expects to be off.
        app::RegistroTelas().Limpar();
        for (const auto& [classe, titulo] : {std::pair{"TFrmCadClientes", "Clientes"},
                                             std::pair{"TFrmCadProdutos", "Produtos"},
                                             std::pair{"TFrmCadFornecedor", "Fornecedores"},
                                             std::pair{"TFrmCaixa", "Caixa"}}) {
            // Copied into the factory by value, because the factory runs long after this pass of
            // the loop has ended.
            const QString nome = QString::fromLatin1(titulo);
            app::RegistroTelas().Registrar(QString::fromLatin1(classe),
                                           [nome](QWidget* dono) -> QWidget* { return new TelaTeste(dono, nome); });
        }
        // The panel is both a widget and an IDashboard: the window can host it in a tab, and
        // painel() can cast it back to read its count.
        app::RegistroTelas().Registrar(QStringLiteral("TFrmDashboard"),
                                       [](QWidget* dono) -> QWidget* { return new PainelTeste(dono); });
        // Built after the registrations: the first test finds the four actions enabled without
        // calling AtualizarAcoes. A class registered later needs that call.
        janela = std::make_unique<app::TfrmPrincipal>();
        janela->CriarAbaDashboard();
    }

    void TearDown() override
    {
        // The window goes first, while the registry and the base fixture its screens were made
        // under are still in place.
        janela.reset();
        app::RegistroTelas().Limpar();
        FormFixture::TearDown();
    }

    // Gives null when the class has no factory or its screen is not a TelaTeste. The tests use the
    // result unchecked, so pass only the four classes registered in SetUp.
    TelaTeste* abrir(const QString& classe)
    {
        return dynamic_cast<TelaTeste*>(janela->AbrirFormularioEmAba(classe, 0));
    }
    // Lists hidden tabs too: count() includes them, so an undocked screen's tab still appears
    // here.
    QStringList abas() const
    {
        QStringList textos;
        for (int i = 0; i < janela->PageControl->count(); ++i)
            textos << janela->PageControl->tabText(i);
        return textos;
    }
    QString abaAtual() const { return janela->PageControl->tabText(janela->PageControl->currentIndex()); }
    PainelTeste* painel() const { return dynamic_cast<PainelTeste*>(janela->Dashboard()); }
    // Focus and key events need an active window. The ASSERT only leaves this helper: when it
    // fails, the calling test is marked failed but carries on.
    void mostrarAtiva()
    {
        janela->show();
        QApplication::setActiveWindow(janela.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }

    std::unique_ptr<app::TfrmPrincipal> janela;
};

TEST_F(FrmPrincipalTest, AcoesHabilitadasSoComTelaRegistrada)
{
    const QList<app::TDefinicaoAcao>& definicoes = app::DefinicoesAcoes();
    // Pins the size of the action table: adding or removing an action means changing this number.
    EXPECT_EQ(definicoes.size(), 45);
    QStringList habilitadas;
    // The names are collected in table order, not in order of registration: SetUp registers
    // products before suppliers, yet AcFornecedor is expected before AcProduto.
    for (const app::TDefinicaoAcao& d : definicoes) {
        QAction* acao = janela->Acao(d.Nome);
        ASSERT_NE(acao, nullptr) << d.Nome.toStdString();
        EXPECT_EQ(acao->text(), d.Legenda);
        if (acao->isEnabled())
            habilitadas << d.Nome;
    }
    EXPECT_EQ(habilitadas, (QStringList{"AcCliente", "AcFornecedor", "AcProduto", "AcCaixa"}));

    // The keys of the table.
    const std::pair<const char*, QKeySequence> atalhos[] = {
        {"AcPDV", QKeySequence(Qt::Key_F5)},          {"AcNFe", QKeySequence(Qt::Key_F6)},
        {"AcManutNFCe", QKeySequence(Qt::Key_F7)},    {"AcPedVendas", QKeySequence(Qt::Key_F8)},
        {"AcBaixarReceber", QKeySequence(Qt::Key_F9)}, {"AcBaixarPagar", QKeySequence(Qt::Key_F10)},
        {"AcCaixa", QKeySequence(Qt::Key_F11)},       {"AcCliente", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"AcFornecedor", QKeySequence(Qt::CTRL | Qt::Key_D)}, {"AcProduto", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"mnuFechar", QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {"mnuFecharTodas", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4)},
        {"Sair1", QKeySequence(Qt::ALT | Qt::Key_F4)},
    };
    for (const auto& [nome, atalho] : atalhos)
        EXPECT_EQ(janela->Acao(QString::fromLatin1(nome))->shortcut(), atalho) << nome;

    // A screen registered later is picked up; the actions that open nothing stay off.
    app::RegistroTelas().Registrar(QStringLiteral("TfrmBackup"), [](QWidget* dono) -> QWidget* { return new QDialog(dono); });
    // The class was registered after the window was built, so the actions have to be matched
    // against the registry again.
    janela->AtualizarAcoes();
    EXPECT_TRUE(janela->Acao(QStringLiteral("AcBackup"))->isEnabled());
    for (const char* nome : {"AcPedido", "AcRelatorioPagar", "AcLogUsuarios", "AcUsuariosOnLine", "AcSintegra"})
        EXPECT_FALSE(janela->Acao(QString::fromLatin1(nome))->isEnabled()) << nome;
}

// Alt and a letter opens one menu of the bar, and a letter opens one entry of a menu: no two
// entries of one bar or one menu share their mnemonic, and every menu of the bar has one.
TEST_F(FrmPrincipalTest, MnemonicosUnicosPorMenu)
{
    // A std::function rather than auto, because the lambda calls itself for submenus and needs a
    // name it can capture.
    const std::function<void(const QList<QAction*>&, const QString&, bool)> conferir =
        [&](const QList<QAction*>& AAcoes, const QString& AOnde, bool ATodosTem) {
            // Local to each call, so the same letter may serve in two different menus but not
            // twice in one.
            QMap<int, QString> usados;
            for (QAction* acao : AAcoes) {
                if (acao->isSeparator())
                    continue;
                // Takes the letter after the ampersand: "&Cadastros" gives Alt+C and "C&ompras"
                // gives Alt+O. Without a marked letter the sequence is empty.
                const QKeySequence tecla = QKeySequence::mnemonic(acao->text());
                if (tecla.isEmpty()) {
                    EXPECT_FALSE(ATodosTem) << AOnde.toStdString() << ": " << acao->text().toStdString();
                } else {
                    // Key and modifiers packed into one int, which serves as the map key; the text
                    // stored with it lets a failure name both entries that clash.
                    const int codigo = tecla[0].toCombined();
                    EXPECT_FALSE(usados.contains(codigo)) << AOnde.toStdString() << ": " << acao->text().toStdString()
                                                          << " / " << usados.value(codigo).toStdString();
                    usados.insert(codigo, acao->text());
                }
                // Entries inside a menu may go without a mnemonic, hence false; only the bar's own
                // entries must have one.
                if (acao->menu())
                    conferir(acao->menu()->actions(), acao->text(), false);
            }
        };
    conferir(janela->menuBar()->actions(), QStringLiteral("barra"), true);
    // Naming two menus also keeps the check above from passing on an empty bar. Both begin with C,
    // so one of them has to use another letter.
    QStringList barra;
    for (QAction* acao : janela->menuBar()->actions())
        barra << acao->text();
    EXPECT_TRUE(barra.contains(QStringLiteral("&Cadastros")));
    EXPECT_TRUE(barra.contains(QStringLiteral("C&ompras")));
}

TEST_F(FrmPrincipalTest, SegundoPedidoDaMesmaTelaSoAtivaSuaAba)
{
    QAction* clientes = janela->Acao(QStringLiteral("AcCliente"));
    clientes->trigger();
    // Moves away from the new tab, so the second trigger has to bring it back and not merely find
    // it already current.
    janela->PageControl->setCurrentIndex(0);
    clientes->trigger();
    EXPECT_EQ(abas(), (QStringList{"Dashboard", "Clientes"}));
    EXPECT_EQ(abaAtual(), QStringLiteral("Clientes"));
    EXPECT_EQ(janela->ContarInstancias(QStringLiteral("TFrmCadClientes")), 1);
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Tolv 6.0 - Sistema ERP - Clientes"));
    auto* tela = dynamic_cast<TelaTeste*>(app::TfrmPrincipal::TelaDaAba(janela->PageControl->currentWidget()));
    ASSERT_NE(tela, nullptr);
    EXPECT_TRUE(tela->EstaEmAba());
    // Hosted in the tab as a child widget, not as a window of its own; undocking is what changes
    // this.
    EXPECT_FALSE(tela->isWindow());
    EXPECT_EQ(tela->reaberturas, 1) << "the screen asked for again is told so (a list reads its rows again)";
}

TEST_F(FrmPrincipalTest, FecharTodasPoupaQuemRecusaEODashboard)
{
    abrir(QStringLiteral("TFrmCadClientes"));
    TelaTeste* produtos = abrir(QStringLiteral("TFrmCadProdutos"));
    // A QPointer turns null when its object is destroyed, so the test can ask about a freed
    // screen; a plain pointer would dangle.
    QPointer<TelaTeste> fornecedores = abrir(QStringLiteral("TFrmCadFornecedor"));
    abrir(QStringLiteral("TFrmCaixa"));
    // The refusing screen sits between others, so closing must carry on past it: suppliers and
    // cash come after products and still have to go.
    produtos->recusarFechar = true;

    janela->Acao(QStringLiteral("mnuFecharTodas"))->trigger();
    EXPECT_EQ(abas(), (QStringList{"Dashboard", "Produtos"}));
    EXPECT_TRUE(fornecedores.isNull()) << "a closed tab frees its screen";

    // "Fechar" on the dashboard and the close request for it do nothing.
    janela->PageControl->setCurrentIndex(0);
    // Three routes are tried on the dashboard: the menu action while it is current, a direct
    // FecharAba, and the posted event a hosted screen's request uses.
    janela->Acao(QStringLiteral("mnuFechar"))->trigger();
    janela->FecharAba(janela->FTabDashboard);
    // The event must be on the heap because Qt's queue takes ownership and deletes it after
    // delivery; processEvents then delivers it.
    QCoreApplication::postEvent(janela.get(), new app::TEventoFecharAba(janela->FTabDashboard));
    QCoreApplication::processEvents();
    EXPECT_EQ(abas(), (QStringList{"Dashboard", "Produtos"}));

    // The pointer is still good because the refusal kept the screen alive. After the next line it
    // must not be used.
    produtos->recusarFechar = false;
    janela->FecharAba(janela->LocalizarAba(QStringLiteral("TFrmCadProdutos")));
    EXPECT_EQ(abas(), QStringList{"Dashboard"});
}

TEST_F(FrmPrincipalTest, FecharTodasExcetoEstaEFecharAPrimeiraVoltaAoDashboard)
{
    abrir(QStringLiteral("TFrmCadClientes"));
    abrir(QStringLiteral("TFrmCadProdutos"));
    abrir(QStringLiteral("TFrmCaixa"));
    // The tab kept is the middle one of three, so tabs on both sides of it must close and its
    // index moves from 2 to 1.
    janela->PageControl->setCurrentWidget(janela->LocalizarAba(QStringLiteral("TFrmCadProdutos")));
    janela->Acao(QStringLiteral("mnuFecharTodasExcetoEssa"))->trigger();
    EXPECT_EQ(abas(), (QStringList{"Dashboard", "Produtos"}));

    // Read just before the last screen closes, so that only the return to the dashboard can
    // account for the rise.
    const int antes = painel()->atualizacoes;
    janela->Acao(QStringLiteral("mnuFechar"))->trigger();
    EXPECT_EQ(abas(), QStringList{"Dashboard"});
    EXPECT_EQ(abaAtual(), QStringLiteral("Dashboard"));
    EXPECT_GT(painel()->atualizacoes, antes) << "the dashboard refreshes when it becomes active";
}

TEST_F(FrmPrincipalTest, EscNaTelaPedeOFechamentoDaSuaAba)
{
    QPointer<TelaTeste> tela = abrir(QStringLiteral("TFrmCadClientes"));
    mostrarAtiva();
    tela->edit->setFocus();
    // Sent to the edit, as in real use: the screen has to act on a key pressed in one of its
    // children.
    QTest::keyClick(tela->edit, Qt::Key_Escape);
    EXPECT_EQ(abas().size(), 2) << "posted: the tab closes after the key's handler";
    // Delivers the posted close request. Closing inside the key press would destroy the edit while
    // its own event was still being handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(abas(), QStringList{"Dashboard"});
    EXPECT_TRUE(tela.isNull());
}

TEST_F(FrmPrincipalTest, CtrlCCopiaNoCampoEAbreClientesForaDele)
{
    TelaTeste* produtos = abrir(QStringLiteral("TFrmCadProdutos"));
    mostrarAtiva();
    // The edit gets selected text so that Ctrl+C has something to copy; the key then belongs to
    // the field and not to the menu's AcCliente.
    produtos->edit->setText(QStringLiteral("texto"));
    produtos->edit->selectAll();
    produtos->edit->setFocus();
    QTest::keyClick(produtos->edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(janela->LocalizarAba(QStringLiteral("TFrmCadClientes")), nullptr) << "Ctrl+C copies inside an edit";

    // A button has no use for Ctrl+C, so the same key in the same screen now reaches the menu
    // shortcut.
    produtos->botao->setFocus();
    QTest::keyClick(produtos->botao, Qt::Key_C, Qt::ControlModifier);
    EXPECT_NE(janela->LocalizarAba(QStringLiteral("TFrmCadClientes")), nullptr);
    EXPECT_EQ(abaAtual(), QStringLiteral("Clientes"));

    // F11 opens the cash screen from inside a hosted screen too.
    QWidget* foco = QApplication::focusWidget();
    // Opening the customers' tab may have moved the focus, so the key goes to whichever widget
    // holds it now. keyClick needs a real widget, hence the ASSERT.
    ASSERT_NE(foco, nullptr);
    QTest::keyClick(foco, Qt::Key_F11);
    EXPECT_EQ(abaAtual(), QStringLiteral("Caixa"));
}

TEST_F(FrmPrincipalTest, TeclaDaTelaVenceOAtalhoDoMenu)
{
    int pdv = 0;
    // Counts the point of sale's creations. The factory holds a reference to this test's local, so
    // it must not run after the test body; TearDown drops it from the registry.
    app::RegistroTelas().Registrar(QStringLiteral("TFrmPDV"), [&pdv](QWidget* dono) -> QWidget* {
        ++pdv;
        return new QDialog(dono);
    });
    janela->AtualizarAcoes();
    TelaTeste* tela = abrir(QStringLiteral("TFrmCadClientes"));
    tela->tomarF5 = true;
    mostrarAtiva();
    tela->botao->setFocus();
    QTest::keyClick(tela->botao, Qt::Key_F5);
    // One press must have one effect: the screen's action runs and the menu's does not.
    EXPECT_EQ(tela->vezesF5, 1);
    EXPECT_EQ(pdv, 0);

    tela->tomarF5 = false; // the screen leaves F5 in this state: the point of sale opens
    QTest::keyClick(tela->botao, Qt::Key_F5);
    EXPECT_EQ(pdv, 1);
}

TEST_F(FrmPrincipalTest, PDVAvisaDasNFCeOffline)
{
    int pdv = 0;
    app::RegistroTelas().Registrar(QStringLiteral("TFrmPDV"), [&pdv](QWidget* dono) -> QWidget* {
        ++pdv;
        return new QDialog(dono);
    });
    janela->AtualizarAcoes();
    janela->Acao(QStringLiteral("AcPDV"))->trigger();
    EXPECT_EQ(pdv, 1);
    // With no offline sale on record, the point of sale is the only dialog shown. This is the base
    // case for the two counts below.
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 1) << "only the point of sale";

    // One issued offline today is within its 24 hours: no warning yet.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, EMISSAO) "
                            "VALUES (901, 1, 56, '0', :P0)"),
             {toolkit::DataHoraFiscalUF(QDateTime::currentDateTime(), app::SessaoEmpresa().DadosEmpresa().END_UF).date()});
    // Empties the record of dialogs, so each count covers one opening only. The sale inserted
    // above is dated in the company's own state, which may differ from the computer's date near
    // midnight.
    presenter.clear();
    janela->Acao(QStringLiteral("AcPDV"))->trigger();
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 1) << "only the point of sale";

    // Three days back is beyond the 24 hours whatever the time of day. Sale 901 stays in the
    // table, so a recent sale must not hide the old one.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, EMISSAO) "
                            "VALUES (900, 1, 55, '0', :P0)"),
             {QDate::currentDate().addDays(-3)});
    presenter.clear();
    janela->Acao(QStringLiteral("AcPDV"))->trigger();
    // Three triggers, three creations: the warning comes before the point of sale but does not
    // stop it from opening.
    EXPECT_EQ(pdv, 3);
    const auto mostrados = presenter.shown(ui::AutoPresenter::Kind::Dialog);
    ASSERT_EQ(mostrados.size(), 2);
    EXPECT_TRUE(mostrados[0].labels.contains(QStringLiteral("NFC-e OFFline")));
    EXPECT_EQ(mostrados[0].labels.last(), QStringLiteral("Existem NFC-e OFFline emitidos em data anterior!\n"
                                                         "Segundo normativa: É necessário transmiti-los\n"
                                                         "em no máximo 24 horas após emissão."));
    EXPECT_EQ(mostrados[1].className, QStringLiteral("QDialog")) << "then the point of sale";
}

// The window manager's close of the main window with the checkout open (the system never delivers
// it to a window under a modal screen: it comes as PedidoFecharJanela) is honoured: the checkout is
// left as its own close leaves it, asking about the open sale, and the main window then closes as
// always, with its question. During a wait for SEFAZ it is held until the answer is written.
TEST_F(FrmPrincipalTest, FecharAJanelaComOPDVAbertoPerguntaPelaVendaEFecha)
{
    // The checkout: its close asks about the open sale and stays on No.
    struct TPDVTeste : QDialog
    {
        using QDialog::QDialog;
        // A No ignores the event and keeps the checkout open; a Yes goes on to QDialog's own
        // close, which ends its modal loop.
        void closeEvent(QCloseEvent* evento) override
        {
            if (!app::TSistemaMensagens::Confirmar(QStringLiteral("Existe uma Venda pendente tem certeza que deseja SAIR "
                                                                  "DO PDV?"),
                                                   QStringLiteral("Confirmação")))
                evento->ignore();
            else
                QDialog::closeEvent(evento);
        }
    };
    app::RegistroTelas().Registrar(QStringLiteral("TFrmPDV"), [](QWidget* dono) -> QWidget* { return new TPDVTeste(dono); });
    janela->AtualizarAcoes();
    janela->show();
    // Keeps the first line of each question asked. TPDVTeste has no Q_OBJECT, so Qt reports its
    // class as QDialog and the filter leaves the checkout itself out.
    const auto perguntas = [this] {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            if (d.className != QLatin1String("QDialog") && !d.labels.isEmpty())
                textos << d.labels.last().section(QLatin1Char('\n'), 0, 0);
        return textos;
    };
    const QString venda = QStringLiteral("Existe uma Venda pendente tem certeza que deseja SAIR DO PDV?");
    const QString sair = QStringLiteral("Deseja sair do sistema?");
    bool pdvAberto = false;
    // This script runs while the checkout is open, inside the trigger below, so it can send close
    // requests in the middle of the modal loop.
    presenter.answerDialog([&](QDialog& pdv) {
        // Idle: the sale kept on No, everything as it was.
        presenter.answer(false);
        janela->PedidoFecharJanela();
        EXPECT_TRUE(pdv.isVisible());
        EXPECT_EQ(perguntas(), QStringList{venda});
        // During a wait: nothing asked until it ends.
        presenter.clear();
        {
            // Stands for a wait: the hold lasts until the end of this inner block, and the request
            // made inside it must neither ask nor close anything.
            const app::TRetencao espera;
            janela->PedidoFecharJanela();
            EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty());
            EXPECT_TRUE(pdv.isVisible());
        }
        // Answers are used in the order given and must be in place before events run, because the
        // held request asks its question during processEvents.
        presenter.answer(true);  // leave the sale
        presenter.answer(false); // but not the system
        QCoreApplication::processEvents();
        EXPECT_EQ(perguntas().value(0), venda);
        // Copied out because the dialog cannot be relied on once the trigger has returned.
        pdvAberto = pdv.isVisible();
        return int(QDialog::Rejected);
    });
    janela->Acao(QStringLiteral("AcPDV"))->trigger();
    EXPECT_FALSE(pdvAberto) << "the checkout left";
    // Its loop over, the main window closes as always: its own question (No here keeps it).
    QCoreApplication::processEvents();
    // Two questions in this order, the sale and then the system. The list starts at the clear
    // before the wait, so the earlier No is not in it.
    EXPECT_EQ(perguntas(), (QStringList{venda, sair}));
    EXPECT_TRUE(janela->isVisible());
    EXPECT_FALSE(janela->Encerrado());

    // Without a screen open, the request is the window's ordinary close.
    presenter.clear();
    presenter.answer(false);
    janela->PedidoFecharJanela();
    EXPECT_EQ(perguntas(), QStringList{sair});
    EXPECT_TRUE(janela->isVisible());
}

TEST_F(FrmPrincipalTest, FalhaAoAbrirEhMostradaComOTitulo)
{
    // Both factories throw before giving back a widget, so the window has to cope with an opening
    // that yields no screen at all.
    app::RegistroTelas().Registrar(QStringLiteral("TfrmBackup"), [](QWidget*) -> QWidget* {
        throw core::Error(QStringLiteral("sem espaço"));
    });
    app::RegistroTelas().Registrar(QStringLiteral("TFrmCadTabelaPreco"), [](QWidget*) -> QWidget* {
        throw core::Error(QStringLiteral("tabela ausente"));
    });
    janela->AtualizarAcoes();
    janela->Acao(QStringLiteral("AcBackup"))->trigger();
    janela->Acao(QStringLiteral("AcTabelaPreco"))->trigger();
    const QStringList mostrados = avisos();
    ASSERT_EQ(mostrados.size(), 2);
    // Only the end is compared, since a recorded message carries a prefix with its kind. The
    // wording joins the screen's title to the exception's own text.
    EXPECT_TRUE(mostrados[0].endsWith(QStringLiteral("Erro ao abrir Formulário de Backup: sem espaço")));
    EXPECT_TRUE(mostrados[1].endsWith(QStringLiteral("Erro ao abrir Formulário de Tabela de Preços: tabela ausente")));
    EXPECT_EQ(abas(), QStringList{"Dashboard"}) << "no empty tab is left behind";
}

TEST_F(FrmPrincipalTest, TelaDesacopladaVoltaQuandoSuaAbaFicaAtiva)
{
    QPointer<TelaTeste> clientes = abrir(QStringLiteral("TFrmCadClientes"));
    // Acts on the current tab, which is the one just opened.
    janela->Acao(QStringLiteral("mnuDesacoplarFormulario"))->trigger();
    ASSERT_TRUE(clientes->isWindow());
    EXPECT_TRUE(clientes->isVisible());
    // Index 1 is the customers' tab, right after the dashboard. It is hidden rather than removed,
    // so LocalizarAba still finds it.
    EXPECT_FALSE(janela->PageControl->isTabVisible(1));
    EXPECT_EQ(clientes->parentWidget(), janela->LocalizarAba(QStringLiteral("TFrmCadClientes")))
        << "the tab still owns the screen";

    clientes->hide(); // the user closes its window; the hidden tab stays
    abrir(QStringLiteral("TFrmCadProdutos"));
    // Closes products, the current tab. The customers' tab is next to become active, and that is
    // what must show the hidden window again.
    janela->Acao(QStringLiteral("mnuFechar"))->trigger();
    EXPECT_TRUE(clientes->isVisible()) << "closing the next tab brings the undocked screen up";

    // An undocked screen still belongs to its tab, so closing all tabs has to destroy its separate
    // window as well.
    janela->Acao(QStringLiteral("mnuFecharTodas"))->trigger();
    EXPECT_TRUE(clientes.isNull());
    EXPECT_EQ(abas(), QStringList{"Dashboard"});
}

} // namespace
