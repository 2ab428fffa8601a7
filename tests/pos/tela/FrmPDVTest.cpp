// The sale screen driven by its keys, offscreen: F3 starts a sale, F9 sets the customer through the
// CPF/CNPJ dialog, F6 cancels, F2 sets the seller, Esc leaves through its question, and the
// commands of screens not built yet say so.
#include "pos/venda/VendaFixture.h"

#include "app/configuracao/Criptografia.h"
#include "app/log/SistemaMensagens.h"
#include "app/principal/RegistroTelas.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "platform/ui/DataSet.h"
#include "pos/RegistroTelasPDV.h"
#include "pos/dialogos/FrmCPFCNPJ.h"
#include "pos/dialogos/FrmConsVendedor.h"
#include "pos/tela/FrmManutencaoNFCePDV.h"
#include "pos/tela/FrmPDV.h"
#include "pos/nfce/ManutencaoNFCePDV.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "support/ConferenciaLivros.h"
#include "support/SegredosTeste.h"

#include <QApplication>
#include <QDateTime>
#include <functional>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tolv::test {
namespace {

class FrmPDVTest : public VendaFixture
{
protected:
    void SetUp() override
    {
        VendaFixture::SetUp();
        configAnterior = app::TSistemaMensagens::ObterConfig();
        definirTerminal(QStringLiteral("NAOFISCAL"));
        pdv.reset(); // the screen owns its module
        app::TConfigMensagem config;
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (40, 'Ana Souza', '52998224725')"));
        tela = std::make_unique<pos::TFrmPDV>();
        tela->show();
        presenter.clear();
    }

    void TearDown() override
    {
        tela.reset();
        app::TSistemaMensagens::DefinirConfig(configAnterior);
        VendaFixture::TearDown();
    }

    void tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w<QLineEdit>("EdtProdutoP")->isEnabled() ? static_cast<QWidget*>(w<QLineEdit>("EdtProdutoP"))
                                                               : static_cast<QWidget*>(tela.get()),
                        Qt::Key(key), mods);
    }

    // A control of the screen by its name in the layout.
    template <typename T>
    T* w(const char* nome) const
    {
        T* controle = tela->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(controle, nullptr) << nome;
        return controle;
    }

    int vendas() { return valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")).toInt(); }

    // The CPF/CNPJ dialog answered with a text (Enter) or left with Esc (empty text).
    void responderCPF(const QString& texto)
    {
        presenter.answerDialog([texto](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmCPFCNPJ&>(d);
            if (texto.isEmpty()) {
                QTest::keyClick(dialogo.EditDocumento, Qt::Key_Escape);
                return int(QDialog::Rejected);
            }
            QTest::keyClicks(dialogo.EditDocumento, texto);
            QTest::keyClick(dialogo.EditDocumento, Qt::Key_Return);
            return dialogo.result();
        });
    }

    std::unique_ptr<pos::TFrmPDV> tela;
    app::TConfigMensagem configAnterior;
};

TEST_F(FrmPDVTest, ScreenShowsTheTerminalTheShiftAndTheUser)
{
    EXPECT_EQ(w<QLabel>("lblTipoDFe")->text(), QStringLiteral("PDV"));
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("PDV"));
    EXPECT_EQ(w<QLabel>("lbCaixa")->text(), QStringLiteral("Caixa: CAIXA Nº 7 | Status: ABERTO"));
    EXPECT_EQ(w<QLabel>("lbUsuario")->text(), QStringLiteral("Usuário: Maria Caixa"));
    EXPECT_TRUE(w<QLabel>("lbDataHora")->text().startsWith(QStringLiteral("Data/Hora: ")));
    EXPECT_FALSE(w<QLineEdit>("EdtProdutoP")->isEnabled());
    EXPECT_EQ(w<QLabel>("lblValorTotal")->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(tela->windowFlags() & Qt::FramelessWindowHint);

    w<QPushButton>("btnCaixa")->click();
    EXPECT_TRUE(w<QWidget>("pnlCaixa")->isVisible());
    w<QPushButton>("btnClientes")->click();
    EXPECT_FALSE(w<QWidget>("pnlCaixa")->isVisible());
    EXPECT_TRUE(w<QWidget>("pnlClientes")->isVisible());
}

TEST_F(FrmPDVTest, F3StartsASaleF9SetsTheCustomerF6RemovesIt)
{
    tecla(Qt::Key_F3);
    ASSERT_EQ(vendas(), 1);
    const int codigo = tela->Venda().CodigoVenda();
    EXPECT_TRUE(w<QLineEdit>("EdtProdutoP")->isEnabled());
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS")), QString::number(codigo));

    responderCPF(QStringLiteral("52998224725"));
    tecla(Qt::Key_F9);
    EXPECT_EQ(w<QLabel>("lbStatus")->text(), QStringLiteral("CLIENTE: Ana Souza"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CLIENTE, CLIENTE_CPFCNPJ FROM VENDAS")), QStringList{"40|52998224725"});

    // left with Esc: the sale's customer and document cleared
    responderCPF(QString());
    tecla(Qt::Key_F9);
    EXPECT_EQ(w<QLabel>("lbStatus")->text(), QString());
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CLIENTE, CLIENTE_CPFCNPJ FROM VENDAS")), QStringList{"<null>|<null>"});

    // "0000" is no document; a consumer known only by the CPF keeps it
    responderCPF(QStringLiteral("0000"));
    tecla(Qt::Key_F9);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CLIENTE, CLIENTE_CPFCNPJ FROM VENDAS")), QStringList{"<null>|<null>"});
    responderCPF(QStringLiteral("11144477735"));
    tecla(Qt::Key_F9);
    EXPECT_EQ(w<QLabel>("lbStatus")->text(), QStringLiteral("[CPF foi informado pelo Cliente]"));

    QTest::keyClicks(w<QLineEdit>("EdtProdutoP"), QStringLiteral("arroz"));
    EXPECT_EQ(w<QLineEdit>("EdtProdutoP")->text(), QStringLiteral("ARROZ"));
    presenter.answer(false);
    tecla(Qt::Key_F6);
    EXPECT_EQ(vendas(), 1);
    presenter.answer(true);
    tecla(Qt::Key_F6);
    EXPECT_EQ(vendas(), 0);
    EXPECT_FALSE(w<QLineEdit>("EdtProdutoP")->isEnabled());
    EXPECT_EQ(w<QLineEdit>("EdtProdutoP")->text(), QString());
    EXPECT_EQ(w<QLabel>("lbStatus")->text(), QString());
    EXPECT_EQ(presenter.pendingAnswers(), 0);
}

// A cashier blocked, or stripped of the checkout, on another terminal while working here: the next
// sale is refused in words, and so is the closing of the sale under way (no document issued).
TEST_F(FrmPDVTest, ACashierBlockedOrStrippedOnAnotherTerminalSellsNoMore)
{
    const QString semCheckout = QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = :P0 WHERE IDUSUARIO = 5 "
                                               "AND IDFORMULARIO = (SELECT IDFORMULARIO FROM FORMULARIO WHERE "
                                               "NOME_FORMULARIO = 'FrmPDV')");
    const auto recusa = [&] {
        QStringList textos;
        // the refusal is shown in the error box of the program's own, a dialog
        for (const auto& m : presenter.shown())
            textos << m.text + m.labels.join(QLatin1Char(' '));
        return textos.join(QStringLiteral(" / "));
    };

    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
    tecla(Qt::Key_F3);
    EXPECT_EQ(vendas(), 0);
    EXPECT_TRUE(recusa().contains(QStringLiteral("está bloqueado"))) << recusa().toStdString();

    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
    executar(semCheckout, {QStringLiteral("NAO")});
    presenter.clear();
    tecla(Qt::Key_F3);
    EXPECT_EQ(vendas(), 0);
    EXPECT_TRUE(recusa().contains(QStringLiteral("Você não tem permissão para acessar a tela"))) << recusa().toStdString();

    executar(semCheckout, {QStringLiteral("SIM")});
    tecla(Qt::Key_F3);
    ASSERT_EQ(vendas(), 1);
    ASSERT_TRUE(tela->Venda().VendaIniciada());
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
    presenter.clear();
    tecla(Qt::Key_F5);
    EXPECT_TRUE(recusa().contains(QStringLiteral("está bloqueado"))) << recusa().toStdString();
    EXPECT_TRUE(tela->Venda().VendaIniciada()); // kept, for a user in force to close
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE STATUS = 'FATURADO'")), QStringLiteral("0"));
}

TEST_F(FrmPDVTest, F2SetsTheSellerOfTheSale)
{
    inserir(QStringLiteral("CAD_COLABORADOR"), {{"CODIGO", 3}, {"NOME", "PEDRO"}, {"CLASSIFICACAO", "VENDEDOR"}});
    tecla(Qt::Key_F2); // no sale: nothing
    EXPECT_TRUE(presenter.shown().isEmpty());
    tecla(Qt::Key_F3);
    presenter.answerDialog([](QDialog& d) {
        QTest::keyClick(dynamic_cast<pos::TFrmConsVendedor&>(d).edtLoc, Qt::Key_Escape);
        return int(QDialog::Rejected);
    });
    tecla(Qt::Key_F2);
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_VENDEDOR FROM VENDAS")), QStringLiteral("3"));
    EXPECT_EQ(w<QLabel>("lbVendedor")->text(), QStringLiteral("Vendedor:PEDRO"));
}

TEST_F(FrmPDVTest, EscWithASaleAsksAndNoKeepsScreenAndSale)
{
    tecla(Qt::Key_F3);
    ASSERT_EQ(vendas(), 1);
    presenter.answer(false);
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(vendas(), 1);
    ASSERT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 1);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).first().labels.value(2),
              QStringLiteral("Existe uma venda pendente. Tem certeza que deseja SAIR DO PDV?\nSua venda atual será CANCELADA."));

    presenter.answer(true);
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(vendas(), 0);
}

// A close from outside (the window manager's, the main window's) asks about the open sale there and
// then, as leaving does: whoever closed knows at once whether the screen went.
TEST_F(FrmPDVTest, ACloseFromOutsideAsksAboutTheOpenSaleAtOnce)
{
    tecla(Qt::Key_F3);
    ASSERT_EQ(vendas(), 1);
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim ? "yes" : "no");
        presenter.clear();
        presenter.answer(sim);
        EXPECT_EQ(tela->close(), sim);
        ASSERT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 1);
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).first().labels.value(2),
                  QStringLiteral("Existe uma venda pendente. Tem certeza que deseja SAIR DO PDV?\nSua venda atual será CANCELADA."));
        EXPECT_EQ(tela->isVisible(), !sim);
        EXPECT_EQ(vendas(), sim ? 0 : 1);
    }
}

// The checkout's sale held by its record, whoever recorded it: every way out of it (F6, Esc, F5,
// a close from outside) keeps the sale. One another road concluded is concluded from its record,
// its payments booked once in its shift; one whose NFC-e may be at SEFAZ is set aside, so the
// checkout sells again or closes, and it is never offered back nor discarded.
enum class Saida { F6, Esc, F5, Fechar };

struct CasoRetida
{
    const char* nome;
    bool concluida; // another road recorded the document (else it may be at SEFAZ)
    Saida saida;
};

void PrintTo(const CasoRetida& caso, std::ostream* os) { *os << caso.nome; }

class VendaRetidaNaTelaTest : public FrmPDVTest, public ::testing::WithParamInterface<CasoRetida>
{
protected:
    void sair(Saida saida)
    {
        switch (saida) {
        case Saida::F6: tecla(Qt::Key_F6); break;
        case Saida::Esc: tecla(Qt::Key_Escape); break;
        case Saida::F5: tecla(Qt::Key_F5); break;
        case Saida::Fechar: tela->close(); break;
        }
    }
};

TEST_P(VendaRetidaNaTelaTest, TheSaleIsKeptAndTheCheckoutFree)
{
    const CasoRetida& caso = GetParam();
    tecla(Qt::Key_F3);
    const int codigo = tela->Venda().CodigoVenda();
    ASSERT_GT(codigo, 0);
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 42.3, VALORRECEBIDO = 50, VALORDINHEIRO = 42.3, TROCO = 7.7 "
                            "WHERE CODIGO = :P0"),
             {codigo});
    if (caso.concluida) {
        // As the NFC-e management of another terminal leaves it once SEFAZ said it is authorised.
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'TRANSMITIDO', NFE_TRANSMITIDO = 'SIM', "
                                "NFE_SITUACAOCODIGO = '100' WHERE CODIGO = :P0"),
                 {codigo});
    } else {
        // Signed and sent, its answer lost; the document's file recorded on another computer.
        QString chave = toolkit::MontarChaveAcesso(35, QDateTime::currentDateTime(), u"11222333000181", 65, 3, 321, 1,
                                                   58273914);
        chave.remove(QRegularExpression(QStringLiteral("\\D")));
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 321, NFE_CNF = 58273914, "
                                "NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = :P1"),
                 {QStringLiteral("C:\\Tolv\\NFCe\\%1-nfe.xml").arg(chave), codigo});
    }
    presenter.clear();
    presenter.answer(true);
    sair(caso.saida);

    EXPECT_EQ(vendas(), 1) << "the sale was deleted";
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    const bool fechou = caso.saida == Saida::Esc || caso.saida == Saida::Fechar;
    EXPECT_EQ(tela->isVisible(), !fechou);
    if (caso.concluida) {
        EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0"),
                         {codigo}),
                  QStringList{QStringLiteral("7|DINHEIRO|42.3")});
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS")), QStringLiteral("TRANSMITIDO"));
    } else {
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 1);
        EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, PDV_SEPARADA FROM VENDAS")), QStringList{"ABERTO|SIM"});
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")), QStringList{"0"});
        EXPECT_EQ(pos::TVendaPDV::VendasSeparadas(), QList<int>{codigo});
    }

    // The checkout (opened again when it closed) sells again: a new sale, nothing offered back.
    if (fechou) {
        tela = std::make_unique<pos::TFrmPDV>();
        tela->show();
    }
    presenter.clear();
    tecla(Qt::Key_F3);
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty());
    EXPECT_NE(tela->Venda().CodigoVenda(), codigo);
    EXPECT_EQ(vendas(), 2);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(
    Saidas, VendaRetidaNaTelaTest,
    ::testing::Values(CasoRetida{"ConcluidaF6", true, Saida::F6}, CasoRetida{"ConcluidaEsc", true, Saida::Esc},
                      CasoRetida{"ConcluidaF5", true, Saida::F5}, CasoRetida{"ConcluidaFechar", true, Saida::Fechar},
                      CasoRetida{"NaSefazF6", false, Saida::F6}, CasoRetida{"NaSefazEsc", false, Saida::Esc},
                      CasoRetida{"NaSefazFechar", false, Saida::Fechar}),
    [](const ::testing::TestParamInfo<CasoRetida>& i) { return std::string(i.param.nome); });

// "Não" to setting the sale aside keeps it on the screen, whole.
TEST_F(FrmPDVTest, NoToSettingASaleAsideKeepsItOnTheScreen)
{
    tecla(Qt::Key_F3);
    const int codigo = tela->Venda().CodigoVenda();
    QString chave = toolkit::MontarChaveAcesso(35, QDateTime::currentDateTime(), u"11222333000181", 65, 3, 321, 1, 58273914);
    chave.remove(QRegularExpression(QStringLiteral("\\D")));
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 321, NFE_CNF = 58273914, NFE_ARQUIVO_REGISTRO = :P0 "
                            "WHERE CODIGO = :P1"),
             {QStringLiteral("/x/%1-nfe.xml").arg(chave), codigo});
    presenter.clear();
    presenter.answer(false);
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->Venda().CodigoVenda(), codigo);
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, COALESCE(PDV_SEPARADA, 'NAO') FROM VENDAS")), QStringList{"ABERTO|NAO"});
}

TEST_F(FrmPDVTest, EscWithoutASaleClosesAtOnce)
{
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(FrmPDVTest, ScreensNotBuiltYetSaySoAndTheShiftKeyOpensTheClosing)
{
    app::RegistroTelas().Limpar();
    tecla(Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Tela não disponível: TFrmContaReceber.")});
    presenter.clear();
    tecla(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Tela não disponível: TFrmFechamentoCaixa.")});
    presenter.clear();
    tecla(Qt::Key_F10);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Tela não disponível: TFrmSuprimento.")});
}

// At 1366×768 every command of the menu, the sub-panels' indented ones too, reads whole: its
// button is as wide as its caption needs.
TEST_F(FrmPDVTest, EveryMenuCaptionIsWholeAt1366x768)
{
    tela->resize(1366, 768);
    for (const char* painel : {"pnlCaixa", "pnlClientes", "pnlProduto"})
        w<QWidget>(painel)->show();
    QApplication::processEvents();
    const QList<QPushButton*> botoes = w<QWidget>("pnlMenu")->findChildren<QPushButton*>();
    ASSERT_GE(botoes.size(), 20);
    for (QPushButton* botao : botoes) {
        EXPECT_GE(botao->width(), botao->sizeHint().width()) << botao->text().toStdString();
        EXPECT_LE(botao->mapTo(tela.get(), QPoint(botao->width(), 0)).x(), 1366) << botao->text().toStdString();
    }
    for (const char* nome : {"btnReimprimir", "btnReceber", "btnGaveta", "btnAbreCaixa"})
        EXPECT_TRUE(w<QPushButton>(nome)->text().contains(QStringLiteral("| Ctrl+Shift+"))) << nome;
}

// With Ctrl beside Shift a command runs whatever the product field holds, and keeps what was
// typed; a key that cannot act now says why.
TEST_F(FrmPDVTest, CtrlShiftCommandsActOrSayWhyNot)
{
    app::RegistroTelas().Limpar(); // a command that ran says its screen is missing
    tecla(Qt::Key_F3);
    presenter.clear();
    QTest::keyClicks(w<QLineEdit>("EdtProdutoP"), QStringLiteral("CAF"));
    tecla(Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Tela não disponível: TFrmContaReceber.")});
    EXPECT_EQ(w<QLineEdit>("EdtProdutoP")->text(), QStringLiteral("CAF"));

    // the shift is not closed under an open sale: said in words
    presenter.clear();
    tecla(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Caixa|Conclua ou cancele a venda em andamento antes de abrir ou "
                                                   "fechar o caixa.")});
    // the drawer, during the sale, on a terminal that has none: said in words
    presenter.clear();
    tecla(Qt::Key_G, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().value(0).startsWith(QStringLiteral("Abrir Gaveta|Este terminal não é fiscal"))) << avisos().value(0).toStdString();
}

// The screen of a checkout that died after printing a sale's receipt and before booking its
// payments: opening it again books them in the shift, once, and says where they went.
TEST_F(FrmPDVTest, OpeningBooksTheSaleLeftWithoutItsPayments)
{
    tela.reset();
    criarVenda(60, 5, QStringLiteral("CAIXA01"), QStringLiteral("FATURADO"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = 7, NUMERO_NOTAFISCAL = 60, VALORRECEBIDO = 20, "
                            "VALORDINHEIRO = 12.5, TROCO = 7.5 WHERE CODIGO = 60"));
    for (int vez = 0; vez < 2; ++vez) {
        tela = std::make_unique<pos::TFrmPDV>();
        tela->show();
        tela.reset();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 60")),
              QStringList{QStringLiteral("7|DINHEIRO|12.5")});
    // Said on screen once, as the NFC-e management says it: where the payments went.
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Recuperação de vendas|Pagamentos de vendas concluídas sem o registro "
                                                   "no caixa:\nVenda 60: Os pagamentos da venda foram registrados no "
                                                   "caixa nº 7 (terminal CAIXA01).")});
}

// A terminal that cannot read the company's secrets (the database's key is another terminal's, or
// a database of an earlier version holds them in the older form written with another key) opens
// the checkout saying so in words, never as "Operação inválida", and gives the database no key.
TEST_F(FrmPDVTest, OpeningWithAKeyThatCannotReadTheSecretsSaysWhy)
{
    const QString chave = app::TCriptografia::ChavePadrao();
    const QString outra = app::TCriptografia::GerarChaveAleatoria();
    const struct
    {
        const char* caso;
        std::function<void()> gravar; // the secrets as the other terminal left them
        const char* verificadores;
    } casos[] = {
        {"the database's key is another's", [&] { test::GuardarSegredosEmpresa(banco(), QStringLiteral("senha A1")); }, "1"},
        {"no check value, the older form",
         [&] {
             executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_SENHA = :P0 WHERE EMPRESA = 1"),
                      {app::TCriptografia::Criptografar(QStringLiteral("senha A1"))});
         },
         "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        tela.reset();
        executar(QStringLiteral("DELETE FROM SEGREDOS_CHAVE"));
        app::TCriptografia::DefinirChavePadrao(outra);
        c.gravar();
        app::TCriptografia::DefinirChavePadrao(chave);
        presenter.clear();
        tela = std::make_unique<pos::TFrmPDV>();
        tela->show();
        const QString textos = avisos().join(QLatin1Char('\n'));
        EXPECT_TRUE(textos.contains(QStringLiteral("não consegue ler os segredos da empresa"))) << textos.toStdString();
        EXPECT_FALSE(textos.contains(QStringLiteral("Operação inválida"))) << textos.toStdString();
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SEGREDOS_CHAVE")), QString::fromLatin1(c.verificadores));
    }
}

TEST_F(FrmPDVTest, RegisteredAsTFrmPDV)
{
    app::TRegistroTelas registro;
    pos::RegistrarTelasPDV(registro);
    std::unique_ptr<QWidget> criada(registro.Criar(QStringLiteral("TFrmPDV"), nullptr));
    EXPECT_NE(dynamic_cast<pos::TFrmPDV*>(criada.get()), nullptr);
    app::DefinirVisualizadorPDV({});
}

TEST_F(FrmPDVTest, ShiftIListsTheSalesOfTheOperatorsOpenShift)
{
    invoices::TdmNFe dmNFe;
    for (const auto& [codigo, caixa] : {std::pair{300, 7}, std::pair{301, 9}})
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_USUARIO, ID_CAIXA, NOME_TERMINAL, TIPO_NF, STATUS, "
                                "OPERACAO, NFE_TRANSMITIDO) VALUES (:P0, 1, 5, :P1, 'CAIXA01', 'PDV', 'FATURADO', 'SAIDA', "
                                "'NAO')"),
                 {codigo, caixa});
    QString titulo;
    QStringList codigos;
    presenter.answerDialog([&](QDialog& d) {
        auto& lista = dynamic_cast<pos::TFrmManutencaoNFCePDV&>(d);
        titulo = lista.lblTitulo->text();
        ui::DataSet& q = lista.Manutencao().QryNFCe();
        for (int i = 0; i < q.rowCount(); ++i)
            codigos << q.value(i, q.fieldIndex(QStringLiteral("CODIGO"))).toString();
        // The reprint of a non-fiscal terminal is the sale screen's text receipt.
        lista.btnReimprimir->click();
        return int(QDialog::Rejected);
    });
    QStringList recibos;
    app::DefinirVisualizadorPDV([&recibos](app::TPosPrinterModelo, const QString&, const QStringList& texto) {
        recibos << texto.join(QLatin1Char('\n'));
    });
    tecla(Qt::Key_I, Qt::ShiftModifier);
    app::DefinirVisualizadorPDV({});
    EXPECT_EQ(titulo, QStringLiteral("Vendas Emitidas (PDV)"));
    EXPECT_EQ(codigos, QStringList{QStringLiteral("300")});
    EXPECT_EQ(avisos().size(), 1) << avisos().join(QLatin1Char('\n')).toStdString(); // the list alone
    ASSERT_EQ(recibos.size(), 1);
    EXPECT_TRUE(recibos[0].contains(QStringLiteral("COMPROVANTE DE VENDA: 000300"))) << recibos[0].toStdString();
}

// "Reimprimir Venda..." of the Shift+I list prints each sale as it was: dated with its own day and
// time, not the reprint's, and a cancelled sale's receipt says so above and below its payments.
TEST_F(FrmPDVTest, ReprintKeepsTheSalesDateAndMarksACancelledSale)
{
    invoices::TdmNFe dmNFe;
    const QDate ontem = QDate::currentDate().addDays(-1);
    for (const auto& [codigo, situacao] : {std::pair{310, "SAIDA"}, std::pair{311, "CANCELADO"}})
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_USUARIO, ID_CAIXA, NOME_TERMINAL, TIPO_NF, STATUS, "
                                "OPERACAO, NFE_TRANSMITIDO, EMISSAO, HORA, TOTAL_NF, VALORDINHEIRO) VALUES (:P0, 1, 5, 7, "
                                "'CAIXA01', 'PDV', :P1, :P2, 'NAO', :P3, '10:20:30', 30, 30)"),
                 {codigo, QLatin1String(situacao) == QLatin1String("SAIDA") ? QStringLiteral("FATURADO")
                                                                               : QStringLiteral("CANCELADO"),
                  QLatin1String(situacao), ontem});
    presenter.answerDialog([&](QDialog& d) {
        auto& lista = dynamic_cast<pos::TFrmManutencaoNFCePDV&>(d);
        for (int codigo : {310, 311}) {
            EXPECT_TRUE(lista.Manutencao().QryNFCe().locate(QStringLiteral("CODIGO"), codigo)) << codigo;
            lista.btnReimprimir->click();
        }
        return int(QDialog::Rejected);
    });
    QStringList recibos;
    app::DefinirVisualizadorPDV([&recibos](app::TPosPrinterModelo, const QString&, const QStringList& texto) {
        recibos << texto.join(QLatin1Char('\n'));
    });
    tecla(Qt::Key_I, Qt::ShiftModifier);
    app::DefinirVisualizadorPDV({});
    ASSERT_EQ(recibos.size(), 2) << avisos().join(QLatin1Char('\n')).toStdString();
    const QString data = QStringLiteral("\n Data: ") + ontem.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - Hora: 10:20:30\n");
    const QString marca = QStringLiteral("\n                    *** VENDA CANCELADA ***                     \n");
    const struct
    {
        int indice;
        QString titulo;
        int marcas;
    } casos[] = {{0, QStringLiteral("COMPROVANTE DE VENDA: 000310"), 0}, {1, QStringLiteral("COMPROVANTE DE VENDA: 000311"), 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo.toStdString());
        const QString& recibo = recibos[c.indice];
        EXPECT_TRUE(recibo.contains(c.titulo + (c.marcas ? marca : data))) << recibo.toStdString();
        EXPECT_TRUE(recibo.contains(data)) << recibo.toStdString();
        EXPECT_EQ(recibo.count(marca), c.marcas) << recibo.toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, STATUS FROM VENDAS WHERE CODIGO IN (310, 311) ORDER BY CODIGO")),
              (QStringList{QStringLiteral("310|FATURADO"), QStringLiteral("311|CANCELADO")}));
}

// The button "Reimprimir NFCe" opens the list Shift+I opens; the minimise button minimises the
// whole program, not only the sale screen.
TEST_F(FrmPDVTest, TheReprintButtonOpensTheSalesListAndMinimiseMinimisesTheProgram)
{
    invoices::TdmNFe dmNFe;
    QStringList titulos;
    for (int vez = 0; vez < 2; ++vez)
        presenter.answerDialog([&titulos](QDialog& d) {
            titulos << dynamic_cast<pos::TFrmManutencaoNFCePDV&>(d).lblTitulo->text();
            return int(QDialog::Rejected);
        });
    w<QPushButton>("btnCaixa")->click();
    ASSERT_TRUE(w<QPushButton>("btnReimprimir")->isVisible());
    EXPECT_TRUE(w<QPushButton>("btnReimprimir")->isEnabled());
    w<QPushButton>("btnReimprimir")->click();
    EXPECT_FALSE(w<QWidget>("pnlCaixa")->isVisible());
    tecla(Qt::Key_I, Qt::ShiftModifier);
    EXPECT_EQ(titulos, QStringList(2, QStringLiteral("Vendas Emitidas (PDV)")));

    QWidget principal;
    principal.show();
    w<QToolButton>("btnMinimizar")->click();
    EXPECT_TRUE(principal.isMinimized());
    EXPECT_TRUE(tela->isMinimized());
}

} // namespace
} // namespace tolv::test
