#include "finance/FinanceiroFixture.h"

#include "finance/titulos/CompraDoTitulo.h"
#include "finance/titulos/FrmCtaPagarBaixas.h"
#include "finance/titulos/FrmCtaReceberBaixas.h"
#include "finance/titulos/FrmIncluirCtaPagar.h"
#include "finance/titulos/FrmIncluirCtaReceber.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace tolv::test {
namespace {

using finance::TFrmCtaPagarBaixas;
using finance::TFrmCtaReceberBaixas;
using finance::TFrmIncluirCtaPagar;
using finance::TFrmIncluirCtaReceber;
using finance::TModoBaixa;

class FrmTitulosTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // The dialogs take the user's open shift on this workstation's terminal.
        modulo.InicializarTerminal();
        criarCaixa(1, modulo.NomeTerminal(), QDate::currentDate(), QStringLiteral("100"));
        criarBanco(3, QStringLiteral("500"));
        presenter.clear();
    }

    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
            textos << m.text;
        return textos;
    }

    // Types into an edit of the dialog as the user does (replacing what it shows).
    static void digitar(QWidget& frm, const char* nome, const QString& texto)
    {
        auto* edit = frm.findChild<QLineEdit*>(QString::fromLatin1(nome));
        ASSERT_NE(edit, nullptr) << nome;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, texto);
    }

    static QString hoje(int dias = 0) { return QDate::currentDate().addDays(dias).toString("dd/MM/yyyy"); }
};

TEST_F(FrmTitulosTest, IncluirPagarConfereDocumentoEValor)
{
    TFrmIncluirCtaPagar frm;
    frm.IdFornecedor = 3;
    frm.Abrir(0);
    frm.QryCtaPagar().append();
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Lançar Contas a Pagar");
    QTest::keyClick(&frm, Qt::Key_F5);
    EXPECT_EQ(mensagens(), QStringList({"É obrigatório o número do documento!"}));
    EXPECT_TRUE(frm.QryCtaPagar().isEditing());
    digitar(frm, "edtDocumento", "NF-55");
    presenter.clear();
    frm.btnSalvarClick();
    EXPECT_EQ(mensagens(), QStringList({"É obrigatório informar o valor!"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CTAPAGAR"), "0");
    digitar(frm, "edtValor", "150,00");
    QTest::keyClick(&frm, Qt::Key_F5);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(linhas("SELECT DOCUMENTO, VALOR, VALOR_SALDO, FORNECEDOR, DATA, VENCIMENTO, QUITADO, PROTESTOSTATUS, "
                     "EMPRESA, TIPO FROM FIN_CTAPAGAR"),
              QStringList({"NF-55|150|150|3|" + hoje() + "|" + hoje(30) + "|NAO|NAO|1|PAGAR"}));
}

// A receivable is money owed to the shop: nothing, or less than nothing, is refused in words as on a
// payable; a value typed below the cent is stored in whole cents, its balance with it.
TEST_F(FrmTitulosTest, IncluirReceberConfereOValor)
{
    TFrmIncluirCtaReceber frm;
    frm.Abrir(0);
    frm.QryCtaReceber().append();
    frm.QryCtaReceber().setValue("CLIENTE", 5);
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Lançar Contas a Receber");
    for (const char* digitado : {"", "-40,00", "0,00", "0,004"}) {
        SCOPED_TRACE(digitado);
        presenter.clear();
        if (*digitado)
            digitar(frm, "edtValor", digitado);
        QTest::keyClick(&frm, Qt::Key_F5);
        EXPECT_EQ(mensagens(), QStringList({"É obrigatório informar o valor!"}));
        EXPECT_TRUE(frm.QryCtaReceber().isEditing());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CTARECEBER"), "0");
    }
    presenter.clear();
    digitar(frm, "edtValor", "40,005");
    QTest::keyClick(&frm, Qt::Key_F5);
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(linhas("SELECT CLIENTE, DOCUMENTO, VALOR, VALOR_SALDO, DATA, VENCIMENTO, QUITADO, PROTESTOSTATUS, ESPECIE, "
                     "EMPRESA FROM FIN_CTARECEBER"),
              QStringList({"5|<null>|40|40|" + hoje() + "|" + hoje(30) + "|NAO|NAO|CREDITOLOJA|1"}));
}

// "Editar" changes what is owed: the open balance follows the value typed, lower or higher; a title
// settled since the list was read keeps its value, refused in words and nothing written.
TEST_F(FrmTitulosTest, EditarValorLevaOSaldo)
{
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR) "
             "VALUES (30, 1, 5, CURRENT_DATE, CURRENT_DATE + 30, 'REC-30', 100)");
    for (const char* digitado : {"80,00", "120,00"}) {
        SCOPED_TRACE(digitado);
        TFrmIncluirCtaReceber frm;
        frm.Abrir(30);
        frm.QryCtaReceber().edit();
        digitar(frm, "edtValor", digitado);
        frm.btnSalvarClick();
        ASSERT_EQ(frm.result(), QDialog::Accepted);
        const QString valorNovo = QString(digitado).section(',', 0, 0);
        EXPECT_EQ(linhas("SELECT VALOR, VALOR_SALDO FROM FIN_CTARECEBER WHERE CODIGO = 30"),
                  QStringList{valorNovo + "|" + valorNovo});
    }
    TFrmIncluirCtaReceber frm;
    frm.Abrir(30);
    frm.QryCtaReceber().edit();
    executar("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = VALOR, VALOR_SALDO = 0, DATA_PAGTO = CURRENT_DATE "
             "WHERE CODIGO = 30");
    presenter.clear();
    digitar(frm, "edtValor", "50,00");
    frm.btnSalvarClick();
    EXPECT_EQ(mensagens(), QStringList({"Este título já foi baixado: o seu valor não pode ser alterado."}));
    EXPECT_NE(frm.result(), QDialog::Accepted);
    EXPECT_EQ(linhas("SELECT VALOR, VALOR_SALDO FROM FIN_CTARECEBER WHERE CODIGO = 30"), QStringList{"120|0"});
}

TEST_F(FrmTitulosTest, LancarBaixarParcialmenteEEstornar)
{
    executar("UPDATE CAIXA SET VLR_ABRE_CAIXA = 500 WHERE ID = 1"); // the drawer pays the bill
    // Added in its dialog...
    {
        TFrmIncluirCtaPagar frm;
        frm.IdFornecedor = 3;
        frm.Abrir(0);
        frm.QryCtaPagar().append();
        digitar(frm, "edtDocumento", "DUP-9");
        digitar(frm, "edtValor", "200,00");
        frm.btnSalvarClick();
        ASSERT_EQ(frm.result(), QDialog::Accepted);
    }
    const int codigo = valor("SELECT CODIGO FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'DUP-9'").toInt();
    const QStringList caixaAntes = linhas("SELECT COUNT(*) FROM CAIXA_MOVIMENTO");

    // ...settled partly with 2 % interest and a fine of 5,00...
    {
        TFrmCtaPagarBaixas frm;
        frm.Abrir(codigo);
        frm.DefinirModo(TModoBaixa::Baixar);
        frm.show();
        EXPECT_EQ(frm.windowTitle(), "Contas a Pagar - [Titulo Aberto]");
        EXPECT_FALSE(frm.btnEstornar->isEnabled());
        EXPECT_FALSE(frm.gbDestinoConta->isEnabled());
        digitar(frm, "edtJuros", "2");
        digitar(frm, "edtMulta", "5");
        frm.CalcularValores();
        EXPECT_DOUBLE_EQ(frm.QryTitulo().value("VALOR_PAGO").toDouble(), 209.0);
        EXPECT_DOUBLE_EQ(frm.QryTitulo().value("DESPESAS_TOTAL").toDouble(), 9.0);
        digitar(frm, "edtValorPago", "150,00");
        presenter.answer(true); // "Deseja realmente BAIXAR essa parcela?"
        presenter.answer(true); // the complementary title
        QTest::keyClick(&frm, Qt::Key_F4);
        EXPECT_EQ(frm.result(), QDialog::Accepted) << avisos().join(" # ").toStdString();
        // Both questions under a heading that says what they are about.
        QStringList cabecalhos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            cabecalhos << d.labels.value(1);
        EXPECT_EQ(cabecalhos, QStringList({"Baixa do Título", "Baixa do Título", "Informação"})); // then the outcome
    }
    EXPECT_EQ(linhas("SELECT DOCUMENTO, QUITADO, VALOR, VALOR_PAGO, DESPESAS_JUROSVALOR, DESPESAS_TOTAL FROM "
                     "FIN_CTAPAGAR ORDER BY CODIGO"),
              QStringList({"DUP-9|SIM|200|150|4|9", "DUP-9-[P]|NAO|59|0|0|0"})); // 200 + 4 of interest + 5 of fine - 150

    // ...and reversed: both titles and the shift are back where they were, but for the two lines.
    {
        TFrmCtaPagarBaixas frm;
        frm.Abrir(codigo);
        frm.DefinirModo(TModoBaixa::Estornar);
        frm.show();
        EXPECT_EQ(frm.windowTitle(), "Contas a Pagar - [Titulo já foi baixado]");
        EXPECT_FALSE(frm.btnBaixar->isEnabled());
        EXPECT_FALSE(frm.pnlCampos->isEnabled());
        QTest::keyClick(&frm, Qt::Key_F4); // "Baixar" is off
        EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :P0", {codigo}), "SIM");
        presenter.answer(true); // "Confirma estorno do documento?"
        QTest::keyClick(&frm, Qt::Key_F6);
        EXPECT_EQ(frm.result(), QDialog::Accepted);
    }
    EXPECT_EQ(linhas("SELECT DOCUMENTO, QUITADO, VALOR_PAGO, VALOR_SALDO FROM FIN_CTAPAGAR"),
              QStringList({"DUP-9|NAO|0|200"}));
    EXPECT_EQ(linhas("SELECT TIPO_MOVIMENTO, VLR_CREDITO - VLR_DEBITO FROM CAIXA_MOVIMENTO ORDER BY CODIGO"),
              QStringList({"DUPLICATA-PG|-150", "ESTORNO-PG|150"}));
}

// A title of a purchase whose supplier cancelled its NF-e, or whose situation SEFAZ could not
// tell: F4, "Sim" to the usual question, then Enter on the purchase's question pays nothing; the
// title stays open and the drawer keeps its money.
TEST_F(FrmTitulosTest, EnterNaoPagaParcelaDeNotaCanceladaNemSemRespostaDaSefaz)
{
    executar("UPDATE CAIXA SET VLR_ABRE_CAIXA = 500 WHERE ID = 1");
    {
        TFrmIncluirCtaPagar frm;
        frm.IdFornecedor = 3;
        frm.Abrir(0);
        frm.QryCtaPagar().append();
        digitar(frm, "edtDocumento", "NF-123");
        digitar(frm, "edtValor", "53,50");
        frm.btnSalvarClick();
        ASSERT_EQ(frm.result(), QDialog::Accepted);
    }
    const int codigo = valor("SELECT CODIGO FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'NF-123'").toInt();
    executar("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE, MODELO, CHAVE_NFE, ATUALIZADO, "
             "CANCELADA_SEFAZ) VALUES (40, 1, 3, '123', '1', '55', '35251211222333000181550010000001231000001230', "
             "'SIM', 'NAO')");
    executar("UPDATE FIN_CTAPAGAR SET IDCOMPRA = 40 WHERE CODIGO = :P0", {codigo});
    const QStringList caixaAntes = linhas("SELECT CODIGO, VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO ORDER BY CODIGO");
    const struct
    {
        const char* nome;
        const char* cancelada;
        const char* semResposta; // what the SEFAZ check answers
        const char* pergunta;
    } casos[] = {
        {"cancelada", "SIM", "", "foi CANCELADA na SEFAZ"},
        {"sem resposta", "NAO", "A SEFAZ não respondeu.", "Não foi possível perguntar à SEFAZ"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar("UPDATE COMPRAS SET CANCELADA_SEFAZ = :P0 WHERE CODIGO = 40", {QString::fromLatin1(c.cancelada)});
        finance::TCompraDoTitulo::DefinirConsulta(
            [resposta = QString::fromUtf8(c.semResposta)](int) { return resposta; });
        presenter.clear();
        TFrmCtaPagarBaixas frm;
        frm.Abrir(codigo);
        frm.DefinirModo(TModoBaixa::Baixar);
        frm.show();
        presenter.answer(true); // "Deseja realmente BAIXAR essa parcela?"
        presenter.answerDialog([&](QDialog& d) {
            QTest::keyClick(&d, Qt::Key_Return); // the cashier's Enter
            return d.result();
        });
        QTest::keyClick(&frm, Qt::Key_F4);
        finance::TCompraDoTitulo::DefinirConsulta({});
        QStringList perguntas;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            perguntas << d.text;
        ASSERT_GE(perguntas.size(), 2);
        EXPECT_TRUE(perguntas.at(1).contains(QString::fromUtf8(c.pergunta))) << perguntas.join(" # ").toStdString();
        EXPECT_NE(frm.result(), QDialog::Accepted);
        EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :P0", {codigo}), "NAO");
        EXPECT_EQ(linhas("SELECT CODIGO, VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO ORDER BY CODIGO"), caixaAntes);
        EXPECT_TRUE(mensagens().filter("Baixa realizada com sucesso!").isEmpty());
    }
}

// The amounts follow whichever field changes, the interest typed last included (and F4 pressed
// while still in it): a payable of 200,00 with 10 % discount and 2 % interest owes 184,00; paid
// 150,00 it asks for a complementary title of 34,00, paid in full (the proposed 184,00) it asks
// nothing; both keep the interest's amount and the costs' total. The receivable's dialog is the
// same: its complementary title is 34,00 too, and paid in full it is 'RECEBIDO'.
TEST_F(FrmTitulosTest, JurosDigitadoPorUltimoEntraNaBaixa)
{
    executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR, VALOR_SALDO) "
             "VALUES (10, 1, 3, CURRENT_DATE, CURRENT_DATE, 'DUP-1', 200, 200)");
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR, VALOR_SALDO) "
             "VALUES (20, 1, 5, CURRENT_DATE, CURRENT_DATE, 'REC-1', 200, 200)");
    executar("UPDATE CAIXA SET VLR_ABRE_CAIXA = 1000 WHERE ID = 1"); // the drawer pays the bills
    const struct
    {
        const char* caso;
        bool pagar;
        const char* pago;       // typed before the interest; empty: the one proposed
        const char* multa;      // typed after the interest; empty: none
        const char* pergunta;   // the complementary question's figures; empty: no question
        const char* titulo;     // the title's row after the settlement
        const char* complementar;
    } casos[] = {
        {"a pagar, pago em parte", true, "150,00", "",
         "Valor Real.........: 184,00\r\nValor Pago.........: 150,00\r\nSaldo Complementar.: 34,00",
         "SIM|150|20|2|4|4|<null>", "34"},
        {"a pagar, pago o proposto", true, "", "", "", "SIM|184|20|2|4|4|<null>", ""},
        {"a pagar, multa depois", true, "150,00", "5,00",
         "Valor Real.........: 189,00\r\nValor Pago.........: 150,00\r\nSaldo Complementar.: 39,00",
         "SIM|150|20|2|4|9|<null>", "39"},
        {"a receber, pago em parte", false, "150,00", "",
         "Valor Real.........: 204,00\r\nValor Pago.........: 170,00\r\nSaldo Complementar.: 34,00",
         "SIM|150|20|2|4|4|<null>", "34"},
        {"a receber, pago o proposto", false, "", "", "", "SIM|184|20|2|4|4|RECEBIDO", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString tabela = c.pagar ? "FIN_CTAPAGAR" : "FIN_CTARECEBER";
        const int codigo = c.pagar ? 10 : 20;
        executar(QString("DELETE FROM %1 WHERE CODIGO <> %2").arg(tabela).arg(codigo));
        executar(QString("UPDATE %1 SET QUITADO = 'NAO', VALOR_PAGO = 0, VALOR_SALDO = 200, DESCONTO = 0, "
                         "DESCONTOVALOR = 0, DESPESAS_JUROS = 0, DESPESAS_JUROSVALOR = 0, DESPESAS_MULTA = 0, "
                         "DESPESAS_TOTAL = 0%2 WHERE CODIGO = %3")
                     .arg(tabela, c.pagar ? "" : ", STATUS_RECEBIMENTO = NULL")
                     .arg(codigo));
        presenter.clear();
        std::unique_ptr<finance::TFrmTituloBaixas> frm;
        if (c.pagar)
            frm = std::make_unique<TFrmCtaPagarBaixas>();
        else
            frm = std::make_unique<TFrmCtaReceberBaixas>();
        frm->Abrir(codigo);
        frm->DefinirModo(TModoBaixa::Baixar);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        const auto sair = [&](const char* nome) { QTest::keyClick(frm->findChild<QLineEdit*>(nome), Qt::Key_Tab); };
        digitar(*frm, "edtDesconto", "10");
        sair("edtDesconto");
        if (*c.pago) {
            digitar(*frm, "edtValorPago", c.pago);
            sair("edtValorPago");
        }
        digitar(*frm, "edtJuros", "2");
        if (*c.multa) {
            sair("edtJuros");
            digitar(*frm, "edtMulta", c.multa);
        }
        if (c.pagar)
            presenter.answer(true); // "Deseja realmente BAIXAR essa parcela?"
        if (*c.pergunta)
            presenter.answer(true); // the complementary title
        QTest::keyClick(frm.get(), Qt::Key_F4); // from the last field typed
        EXPECT_EQ(frm->result(), QDialog::Accepted) << avisos().join(" # ").toStdString();
        QStringList perguntas;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            if (d.text.contains("parcela complementar"))
                perguntas << d.text;
        if (*c.pergunta) {
            ASSERT_EQ(perguntas.size(), 1);
            EXPECT_TRUE(perguntas.first().contains(ui::displayText(QString::fromUtf8(c.pergunta))))
                << perguntas.first().toStdString();
        } else {
            EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join(" # ").toStdString();
        }
        EXPECT_EQ(linhas(QString("SELECT QUITADO, VALOR_PAGO, DESCONTOVALOR, DESPESAS_JUROS, DESPESAS_JUROSVALOR, "
                                 "DESPESAS_TOTAL, %1 FROM %2 WHERE CODIGO = :P0")
                             .arg(c.pagar ? "CAST(NULL AS VARCHAR(1))" : "STATUS_RECEBIMENTO", tabela),
                         {codigo}),
                  QStringList{c.titulo});
        EXPECT_EQ(linhas(QString("SELECT VALOR FROM %1 WHERE COMPLEMENTAR = 'SIM'").arg(tabela)),
                  *c.complementar ? QStringList{c.complementar} : QStringList{});
    }
}

TEST_F(FrmTitulosTest, ReceberRecusaMostradaEVisualizar)
{
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR) VALUES "
             "(20, 1, 5, '2026-12-01', '2026-12-31', 'REC-1', 100)");
    TFrmCtaReceberBaixas frm;
    frm.Abrir(20);
    frm.SetNomeCliente("MARIA | 123.456.789-09");
    frm.DefinirModo(TModoBaixa::Baixar);
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Contas a Receber - [Titulo Aberto]");
    EXPECT_EQ(frm.cbDestino->count(), 3);
    digitar(frm, "edtValorPago", "100,00");
    frm.cbDestino->setCurrentIndex(1); // BANCO without an account
    QTest::keyClick(&frm, Qt::Key_F4);
    EXPECT_EQ(avisos(), QStringList({"Aviso|Informe um conta BANCO"}));
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = 20"), "NAO");

    TFrmCtaReceberBaixas ver;
    ver.Abrir(20);
    ver.DefinirModo(TModoBaixa::Visualizar);
    EXPECT_FALSE(ver.btnBaixar->isEnabled());
    EXPECT_FALSE(ver.btnEstornar->isEnabled());
    EXPECT_FALSE(ver.btnCancelar->isEnabled());
    EXPECT_FALSE(ver.pnlCampos->isEnabled());
}

// "Estornar" on the instalment a sale took at the counter: the dialog shows its money in the drawer
// ("CAIXA", not "BANCO"), and the reversal takes it back out of the drawer as it reopens the title.
TEST_F(FrmTitulosTest, EstornoDaParcelaDoBalcaoMostraECaixaEDevolve)
{
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, ID_CLIENTE, EMISSAO, OPERACAO, STATUS, ID_CAIXA, TOTAL_NF) "
             "VALUES (30, 1, 'PDV', 5, CURRENT_DATE, 'SAIDA', 'FECHADO', 1, 80)");
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO, "
             "ID_VENDA) VALUES (1, 1, CURRENT_DATE, 'A VISTA', 'CREDITO', 'DINHEIRO', 40, 0, 30)");
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, IDVENDA, DATA, VENCIMENTO, DOCUMENTO, ESPECIE, VALOR, "
             "VALOR_PAGO, VALOR_SALDO, QUITADO, DATA_PAGTO, BANCO_CAIXA) VALUES (21, 1, 5, 30, CURRENT_DATE, CURRENT_DATE, "
             "'30/001', 'CREDITOLOJA', 40, 40, 0, 'SIM', CURRENT_DATE, 'NAO')");
    TFrmCtaReceberBaixas frm;
    frm.Abrir(21);
    frm.SetNomeCliente("MARIA | 123.456.789-09");
    frm.DefinirModo(TModoBaixa::Estornar);
    frm.show();
    EXPECT_EQ(frm.cbDestino->currentText(), "CAIXA");
    presenter.answer(true); // "Confirma estorno do documento?"
    QTest::keyClick(&frm, Qt::Key_F6);
    EXPECT_EQ(frm.result(), QDialog::Accepted) << avisos().join(" # ").toStdString();
    EXPECT_EQ(linhas("SELECT QUITADO, VALOR_SALDO FROM FIN_CTARECEBER WHERE CODIGO = 21"), QStringList({"NAO|40"}));
    EXPECT_EQ(linhas("SELECT ID_CAIXA, TIPO_MOVIMENTO, VLR_DEBITO FROM CAIXA_MOVIMENTO WHERE DC = 'DEBITO'"),
              QStringList({"1|ESTORNO-RE|40"}));
}

} // namespace
} // namespace tolv::test
