// The PIX window and the PIX key of the payment screen, offscreen: the refusals (no amount, no
// company key, no PIX bank account), the code shown for the sale and read back from the window's
// picture by zbarimg, Enter and Esc, and two PIX payments that add up.
#include "pos/pagamento/PagamentoFixture.h"

#include "app/log/SistemaMensagens.h"
#include "platform/pix/BRCode.h"
#include "pos/pagamento/FrmPagamentoPIXPDV.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/FrmRecebimento.h"
#include "support/ExportedFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace tolv::test {
namespace {

using core::Currency;
using pos::TFrmPagamentoPIXPDV;

// Takes PIX payments in two settings: through the static call that opens the PIX window alone, and
// through the payment screen, whose F7 asks for the amount and then shows the code. Both windows
// are modal, so a test queues its answers before the action, in the order the windows will open.
// An answer is a function that runs inside the open window, checks it, presses keys and returns
// its result. The first fixture gives the company its PIX data; the second adds a payment screen
// with 100 to pay.
class FrmPagamentoPixTest : public PagamentoFixture
{
protected:
    // Completes the base's company with the key and the bank account that a PIX needs. The refusal
    // tests take one of these away again through mudarEmpresa.
    void configurarEmpresa() override
    {
        PagamentoFixture::configurarEmpresa();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET RAZAO_SOCIAL = 'LOJA DO ZÉ LTDA', END_CIDADE = 'SÃO PAULO', "
                                "END_CEP = '01001-000', END_UF = 'SP', PIX_CHAVE = '+5511999990000', PIX_IDBANCO = 4 "
                                "WHERE EMPRESA = 1"));
    }

    void SetUp() override
    {
        PagamentoFixture::SetUp();
        // Kept for TearDown, since this configuration is shared through static functions and would
        // carry over into later tests.
        configAnterior = app::TSistemaMensagens::ObterConfig();
        app::TConfigMensagem config;
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
    }

    void TearDown() override
    {
        app::TSistemaMensagens::DefinirConfig(configAnterior);
        PagamentoFixture::TearDown();
    }

    // Company 1 changed and read into the session again.
    void mudarEmpresa(const QString& atribuicao)
    {
        // The argument goes into the statement as it is, so it must be a complete assignment such
        // as "PIX_IDBANCO = 0".
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 WHERE EMPRESA = 1").arg(atribuicao));
        // The session works from what it read earlier, so changing the row alone would not reach
        // the code under test.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    }

    QStringList caixasDeMensagem() const
    {
        // Only message boxes are listed here, as "title|text"; the notices that avisos() returns
        // are a separate list.
        QStringList m;
        for (const auto& s : presenter.shown(ui::AutoPresenter::Kind::Message))
            m << s.title + QLatin1Char('|') + s.text;
        return m;
    }

    QStringList classesDeDialogo() const
    {
        // The names carry their namespaces, so a test has to look for "tolv::pos::TFrmRecebimento"
        // and not the bare class name.
        QStringList c;
        for (const auto& s : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            c << s.className;
        return c;
    }

    // The PIX window answered with a key once its code shows; the code shown is kept.
    void responderPIX(Qt::Key tecla, QString* codigo = nullptr)
    {
        // The pointer is captured by value and written when the window opens, so the string behind
        // it must live until then.
        presenter.answerDialog([tecla, codigo](QDialog& d) {
            // The cast to a reference throws if another dialog opens in place of the expected one.
            auto& janela = dynamic_cast<TFrmPagamentoPIXPDV&>(d);
            EXPECT_TRUE(janela.QRCodeGerado());
            if (codigo)
                *codigo = janela.memBRCode->toPlainText();
            QTest::keyClick(&janela, tecla);
            return janela.result();
        });
    }

    app::TConfigMensagem configAnterior;
};

TEST_F(FrmPagamentoPixTest, ZeroAmountIsRefusedBeforeTheWindow)
{
    EXPECT_FALSE(TFrmPagamentoPIXPDV::ExibirPagamentoPIX(Currency(0), Venda, QStringLiteral("x")));
    EXPECT_EQ(avisos().filter(QStringLiteral("Valor deve ser maior que zero para gerar PIX.")).size(), 1);
    // A false result alone could also mean a cancelled window; this proves that none was opened.
    EXPECT_FALSE(classesDeDialogo().contains(QStringLiteral("tolv::pos::TFrmPagamentoPIXPDV")));
}

TEST_F(FrmPagamentoPixTest, CompanyWithoutKeyShowsTheErrorAndCancels)
{
    // Unlike the zero amount, this failure reaches the cashier as a message box, and the call
    // still returns false.
    mudarEmpresa(QStringLiteral("PIX_CHAVE = NULL"));
    EXPECT_FALSE(TFrmPagamentoPIXPDV::ExibirPagamentoPIX(Currency(10), Venda, QStringLiteral("x")));
    EXPECT_EQ(caixasDeMensagem(), QStringList({"Pagamento PIX|Erro: Chave PIX da empresa não configurada."}));
}

TEST_F(FrmPagamentoPixTest, EnterConfirmsTheCodeShownAndEscLeaves)
{
    QTemporaryDir pasta;
    presenter.answerDialog([&](QDialog& d) {
        auto& janela = dynamic_cast<TFrmPagamentoPIXPDV&>(d);
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Pagamento PIX"));
        // One amount has three spellings: "1234,50" parsed below, "1.234,50" on the window and
        // "1234.50" inside the code.
        EXPECT_EQ(janela.edtValor->text(), QStringLiteral("1.234,50"));
        EXPECT_TRUE(janela.edtValor->isReadOnly());
        EXPECT_EQ(janela.edtInfoAdicional->text(), QStringLiteral("LOJA DO ZÉ LTDA - NFCe: 77"));
        const QString codigo = janela.memBRCode->toPlainText();
        // Fields are written as id, two-digit length and value: 54 is the amount, and "1234.50"
        // has 07 characters.
        EXPECT_TRUE(codigo.contains(QStringLiteral("5407") + QStringLiteral("1234.50")));
        // Field 62 is 07 long and holds subfield 05, whose 03 characters are 500: 2 + 2 + 3 = 7.
        EXPECT_TRUE(codigo.contains(QStringLiteral("62070503500"))) << codigo.toStdString(); // the sale's code
        // The last four characters are the checksum of everything before them, the checksum
        // field's own id and length included.
        EXPECT_EQ(codigo.right(4), pix::CRC16Hex(codigo.left(codigo.size() - 4)));

        // the window's own picture, read back
        QTest::qWaitForWindowExposed(&janela);
        const QString arquivo = pasta.filePath(QStringLiteral("pix.png"));
        EXPECT_TRUE(janela.grab().save(arquivo));
        // With --raw the tool prints the data without the symbology name, and trimmed() drops the
        // line end, so the text must match the code exactly.
        EXPECT_EQ(toolOutput(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo}).trimmed(),
                  codigo);
        // where a real screen is behind (Xvfb), its capture can be kept for a look
        const QString captura = qEnvironmentVariable("TOLV_CAPTURA_PIX");
        // With the variable unset the string is empty and nothing is captured, so the test does
        // not depend on a real screen.
        if (!captura.isEmpty())
            janela.screen()->grabWindow(0).save(captura);

        QTest::keyClick(janela.btnConfirma, Qt::Key_Return); // keys reach the window from any control
        return janela.result();
    });
    EXPECT_TRUE(TFrmPagamentoPIXPDV::ExibirPagamentoPIX(Currency::parse(QStringLiteral("1234,50")), Venda,
                                                        QStringLiteral("LOJA DO ZÉ LTDA - NFCe: 77")));

    responderPIX(Qt::Key_Escape);
    EXPECT_FALSE(TFrmPagamentoPIXPDV::ExibirPagamentoPIX(Currency(10), Venda, QStringLiteral("x")));
    // Confirming and leaving are both ordinary endings, and neither raises a message box.
    EXPECT_TRUE(caixasDeMensagem().isEmpty());
}

class PagamentoPixTest : public FrmPagamentoPixTest
{
protected:
    void SetUp() override
    {
        FrmPagamentoPixTest::SetUp();
        tela = std::make_unique<pos::TFrmPgtoPDV>();
        tela->FIDVenda = Venda;
        tela->NumeroNotaFiscal = 77;
        // The screen is not fed by a sale in progress here, so its totals are set by hand before
        // it is shown.
        tela->Totais().FValorVenda = 100;
        tela->Totais().FValorProdutos = 100;
        tela->show();
        // Drops whatever was recorded while the screen opened, so the tests start from an empty
        // list.
        presenter.clear();
    }

    void TearDown() override
    {
        // The screen is destroyed first, while the configuration and the base fixture it was built
        // on still exist.
        tela.reset();
        FrmPagamentoPixTest::TearDown();
    }

    void responderValor(const QString& valor)
    {
        presenter.answerDialog([valor](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmRecebimento&>(d);
            // The same amount window serves other payments; its title shows that F7 opened it for
            // PIX.
            EXPECT_EQ(dialogo.lblTitulo->text(), QStringLiteral("Recebimento PIX"));
            // Emptied first, so that the typed digits are the whole amount.
            dialogo.edtValor->clear();
            QTest::keyClicks(dialogo.edtValor, valor);
            QTest::keyClick(dialogo.edtValor, Qt::Key_Return);
            return dialogo.result();
        });
    }

    std::unique_ptr<pos::TFrmPgtoPDV> tela;
};

TEST_F(PagamentoPixTest, NoPixBankAccountRefusesBeforeTheAmount)
{
    mudarEmpresa(QStringLiteral("PIX_IDBANCO = 0"));
    // No answer is queued, because the refusal has to come before any window opens.
    QTest::keyClick(tela.get(), Qt::Key_F7);
    EXPECT_EQ(avisos(), QStringList({"Pagamento PIX|Devera selecionar uma conta corrente padrão\nnas configurações da "
                                     "empresa."}));
    EXPECT_FALSE(classesDeDialogo().contains(QStringLiteral("tolv::pos::TFrmRecebimento")));
}

TEST_F(PagamentoPixTest, TwoPixPaymentsAddUpAndEachCodeIsForItsAmount)
{
    QString primeiro, segundo;
    // F7 opens the amount window first and the PIX window second, and the answers are queued in
    // that order.
    responderValor(QStringLiteral("30"));
    responderPIX(Qt::Key_Return, &primeiro);
    QTest::keyClick(tela.get(), Qt::Key_F7);
    EXPECT_EQ(tela->Totais().FPIX, Currency(30));
    // Field 54 again: "30.00" has 05 characters, hence "540530.00".
    EXPECT_TRUE(primeiro.contains(QStringLiteral("540530.00"))) << primeiro.toStdString();
    EXPECT_TRUE(tela->isVisible()); // 70,00 still to pay, without a word: the cashier did not ask to conclude
    EXPECT_TRUE(avisos().filter(QStringLiteral("insuficiente")).isEmpty()) << avisos().join('\n').toStdString();
    // the PIX is with the sale before the screen shows it as received
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALORRECEBIDO, VLR_PIX FROM VENDAS WHERE CODIGO = :P0"), {Venda}),
              QStringList({"30|30"}));
    EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lblRecebido"))->text(), QStringLiteral("R$ 30,00"));

    // more than what remains: refused, the PIX received stays
    responderValor(QStringLiteral("80"));
    // Clearing drops the recorded notices but keeps the queued answer, so the 80 is still typed.
    // 100 - 30 leaves 70, and as the refusal comes before the code, no PIX answer is queued.
    presenter.clear();
    QTest::keyClick(tela.get(), Qt::Key_F7);
    EXPECT_EQ(avisos().filter(QStringLiteral("Gerar Recebimento PIX|O PIX de R$ 80,00 passa o que falta receber "
                                             "(R$ 70,00): o PIX não dá troco. Informe até R$ 70,00.")).size(),
              1) << avisos().join('\n').toStdString();
    EXPECT_TRUE(avisos().filter(QStringLiteral("insuficiente")).isEmpty()) << avisos().join('\n').toStdString();
    EXPECT_EQ(tela->Totais().FPIX, Currency(30));

    // a PIX left with Esc adds nothing
    responderValor(QStringLiteral("70"));
    // The amount is accepted and the code shown, but only a confirmed window counts, so the total
    // stays at 30 and 70 can still be paid below.
    responderPIX(Qt::Key_Escape);
    QTest::keyClick(tela.get(), Qt::Key_F7);
    EXPECT_EQ(tela->Totais().FPIX, Currency(30));

    responderValor(QStringLiteral("70"));
    responderPIX(Qt::Key_Return, &segundo);
    QTest::keyClick(tela.get(), Qt::Key_F7);
    // The second code asks for its own 70 and not for the 100 accumulated, while the sale's row
    // holds the sum of both payments.
    EXPECT_TRUE(segundo.contains(QStringLiteral("540570.00"))) << segundo.toStdString();
    EXPECT_EQ(tela->Totais().FPIX, Currency(100));
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALORRECEBIDO, VLR_PIX FROM VENDAS WHERE CODIGO = :P0"), {Venda}),
              QStringList({"100|100"}));
    // 30 + 70 covers the sale, and the screen concludes by itself, with no F5 pressed.
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Accepted);
}

} // namespace
} // namespace tolv::test
