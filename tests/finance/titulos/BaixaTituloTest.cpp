#include "finance/FinanceiroFixture.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/FrmStatus.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "finance/demonstrativos/Demonstrativos.h"
#include "finance/titulos/BaixaTitulo.h"
#include "finance/titulos/CompraDoTitulo.h"
#include "masterdata/pessoas/CreditoCliente.h"
#include "support/BancoNoServidorDeTeste.h"
#include "support/ConferenciaLivros.h"
#include "support/OutroTerminalSegurando.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

namespace tolv::test {
namespace {

using core::Currency;
using finance::TBaixaTitulo;
using finance::TCampoBaixa;
using finance::TDestinoBaixa;
using finance::TRecusaBaixa;
using finance::TTipoTitulo;
using finance::TTituloBaixa;

Currency c(const char* texto) { return Currency::parse(QString::fromUtf8(texto)); }

// An open shift (1) of user 5 on CAIXA01 and a bank account (3) with 500,00; payable 10 of
// supplier 3 and receivable 20 of customer 5 and seller 2, both of 100,00 issued 01/12/2026.
class BaixaTituloTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        criarCaixa(1, QStringLiteral("CAIXA01"), QDate::currentDate(), QStringLiteral("100"));
        criarBanco(3, QStringLiteral("500"));
        executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, "
                 "VALOR, PLANO_CONTAS, FORMA_PAGTO) VALUES (10, 1, 3, '2026-12-01', '2026-12-31', '123', 'DUP-1', 100, "
                 "'2.01', 1)");
        executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VENDEDOR, DATA, VENCIMENTO, NOTAFISCAL, "
                 "DOCUMENTO, VALOR, PLANO_CONTAS, FORMA_PAGTO) VALUES (20, 1, 5, 2, '2026-12-01', '2026-12-31', '77', "
                 "'REC-1', 100, '1.01', 2)");
    }

    TBaixaTitulo pagar() { return TBaixaTitulo(banco(), TTipoTitulo::Pagar, contexto()); }
    TBaixaTitulo receber() { return TBaixaTitulo(banco(), TTipoTitulo::Receber, contexto()); }

    // The title as the dialog puts it in settle mode: paid today (14/12/2026), the amounts given.
    TTituloBaixa emBaixa(const TBaixaTitulo& s, int codigo, const char* pago, const char* descontoPct = "0")
    {
        TTituloBaixa t = s.Ler(codigo);
        t.DataPagto = QDate(2026, 12, 14);
        t.BancoCaixa = QStringLiteral("CAIXA");
        t.Valores.Desconto = c(descontoPct);
        finance::CalcularValores(t.Valores);
        t.Valores.ValorPago = c(pago);
        return t;
    }

    // Answers every question with `sim` and records them.
    TBaixaTitulo::TPergunta responder(bool sim)
    {
        return [this, sim](const QString& texto) {
            perguntas << texto;
            return sim;
        };
    }

    QStringList caixa()
    {
        return linhas("SELECT ID_CAIXA, TIPO_MOVIMENTO, DC, VLR_CREDITO, VLR_DEBITO, HISTORICO FROM CAIXA_MOVIMENTO "
                      "ORDER BY CODIGO");
    }
    QStringList contaBanco()
    {
        return linhas("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3")
               + linhas("SELECT DC, VLR_DEBITO, VLR_CREDITO, SALDO_ANTERIOR, SALDO_ATUAL, HISTORICO FROM "
                        "CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO");
    }
    QStringList titulosPagar()
    {
        return linhas("SELECT CODIGO, DOCUMENTO, QUITADO, VALOR, VALOR_PAGO, VALOR_SALDO, DATA_PAGTO, VENCIMENTO, "
                      "BANCO_CAIXA, HISTORICO, COMPLEMENTAR FROM FIN_CTAPAGAR ORDER BY CODIGO");
    }
    QStringList titulosReceber()
    {
        return linhas("SELECT CODIGO, DOCUMENTO, QUITADO, VALOR, VALOR_PAGO, VALOR_SALDO, STATUS_RECEBIMENTO, "
                      "VENCIMENTO, CLIENTE, VENDEDOR, HISTORICO, COMPLEMENTAR FROM FIN_CTARECEBER ORDER BY CODIGO");
    }

    template <typename F>
    QString recusa(F&& f)
    {
        try {
            f();
        } catch (const TRecusaBaixa& e) {
            return e.Mensagem;
        }
        return {};
    }

    QStringList perguntas;
};

TEST_F(BaixaTituloTest, PagarParcialmenteNoCaixaGeraComplementar)
{
    const TBaixaTitulo s = pagar();
    const TTituloBaixa t = emBaixa(s, 10, "90");
    const auto r = s.Baixar(t, TDestinoBaixa::Caixa, 1, {}, responder(true));
    EXPECT_TRUE(r.Concluida);
    EXPECT_TRUE(r.Complementar);
    EXPECT_EQ(r.Resto, c("10"));
    ASSERT_EQ(perguntas.size(), 2);
    EXPECT_EQ(perguntas[0], "Contas a Pagar\rDeseja realmente BAIXAR essa parcela?");
    EXPECT_EQ(perguntas[1], "Contas a Pagar\r\no Valor pago é menor que o valor real. Deseja gerar uma parcela "
                            "complementar?\r\nValor Real.........: 100,00\r\nValor Pago.........: 90,00\r\n"
                            "Saldo Complementar.: 10,00\r\n");
    EXPECT_EQ(caixa(), QStringList({"1|DUPLICATA-PG|DEBITO|0|90|TITULO A PAGAR BAIXADO - DOCUMENTO....: DUP-1"}));
    const QStringList titulos = titulosPagar();
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_EQ(titulos[0], "10|DUP-1|SIM|100|90|0|14/12/2026|31/12/2026|CAIXA|<null>|NAO");
    EXPECT_TRUE(titulos[1].endsWith("|DUP-1-[P]|NAO|10|0|10|<null>|13/01/2027|CAIXA|Proveniente de um pagamento "
                                    "parcial: DUP-1|SIM"))
        << titulos[1].toStdString();
    EXPECT_EQ(linhas("SELECT FORNECEDOR, DATA, NOTAFISCAL, PLANO_CONTAS, FORMA_PAGTO FROM FIN_CTAPAGAR "
                     "WHERE DOCUMENTO = 'DUP-1-[P]'"),
              QStringList({"3|01/12/2026|123|2.01|1"}));
}

// A payable owes its value less the discount granted plus the interest charged: paid in full that
// way it asks for no complementary title; only what is truly left unpaid is offered.
TEST_F(BaixaTituloTest, PagarComDescontoEJurosSoComplementaOQueFaltaPagar)
{
    executar("UPDATE FIN_CTAPAGAR SET VALOR = 200 WHERE CODIGO = 10");
    executar("UPDATE CAIXA SET VLR_ABRE_CAIXA = 1000 WHERE ID = 1"); // the drawer holds what is paid
    const struct
    {
        const char* desconto;
        const char* juros;
        const char* pago;
        const char* pergunta; // the complementary question's figures, empty for none
        const char* resto;
    } casos[] = {
        {"10", "2", "184", "", "0"},  // 200 - 20 + 4, paid in full
        {"10", "0", "180", "", "0"},  // the discount alone
        {"0", "2", "210", "", "0"},   // paid above what was owed
        {"10", "2", "174", "Valor Real.........: 184,00\r\nValor Pago.........: 174,00\r\nSaldo Complementar.: 10,00",
         "10"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pago);
        executar("DELETE FROM FIN_CTAPAGAR WHERE CODIGO <> 10");
        executar("UPDATE FIN_CTAPAGAR SET QUITADO = 'NAO', VALOR_PAGO = 0, VALOR_SALDO = 200 WHERE CODIGO = 10");
        perguntas.clear();
        const TBaixaTitulo s = pagar();
        TTituloBaixa t = s.Ler(10);
        t.DataPagto = QDate(2026, 12, 14);
        t.BancoCaixa = QStringLiteral("CAIXA");
        t.Valores.Desconto = c(caso.desconto);
        t.Valores.Juros = c(caso.juros);
        finance::CalcularValores(t.Valores);
        t.Valores.ValorPago = c(caso.pago);
        const auto r = s.Baixar(t, TDestinoBaixa::Caixa, 1, {}, responder(true));
        EXPECT_TRUE(r.Concluida);
        if (QByteArray(caso.pergunta).isEmpty()) {
            EXPECT_EQ(perguntas.size(), 1) << perguntas.join(" / ").toStdString();
            EXPECT_FALSE(r.Complementar);
            EXPECT_EQ(titulosPagar().size(), 1);
        } else {
            ASSERT_EQ(perguntas.size(), 2);
            EXPECT_TRUE(perguntas[1].contains(QString::fromUtf8(caso.pergunta))) << perguntas[1].toStdString();
            EXPECT_TRUE(r.Complementar);
            EXPECT_EQ(linhas("SELECT VALOR FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'DUP-1-[P]'"),
                      QStringList{QString::fromUtf8(caso.resto)});
        }
        EXPECT_EQ(linhas("SELECT QUITADO, VALOR_PAGO FROM FIN_CTAPAGAR WHERE CODIGO = 10"),
                  QStringList{QStringLiteral("SIM|") + QString::fromUtf8(caso.pago)});
    }
}

// The amounts typed are computed again by the settlement whatever the screen did last: interest,
// fine, notary and other costs are owed with the value less the discount, and recorded.
TEST_F(BaixaTituloTest, EncargosDigitadosSaoCalculadosNaBaixa)
{
    executar("UPDATE FIN_CTAPAGAR SET VALOR = 200 WHERE CODIGO = 10");
    executar("UPDATE FIN_CTARECEBER SET VALOR = 200 WHERE CODIGO = 20");
    executar("UPDATE CAIXA SET VLR_ABRE_CAIXA = 1000 WHERE ID = 1");
    const struct
    {
        const char* caso;
        bool pagar;
        const char* juros;
        const char* multa;
        const char* pago;
        const char* resto; // the complementary title, empty for none
        const char* linha; // DESCONTOVALOR|DESPESAS_JUROSVALOR|DESPESAS_TOTAL|VALOR_PAGO
    } casos[] = {
        {"a pagar, juros", true, "2", "0", "150", "34", "20|4|4|150"},
        {"a pagar, juros e multa", true, "2", "5", "150", "39", "20|4|9|150"},
        {"a pagar, tudo pago", true, "2", "5", "189", "", "20|4|9|189"},
        {"a receber, juros", false, "2", "0", "150", "34", "20|4|4|150"},
        {"a receber, tudo pago", false, "2", "5", "189", "", "20|4|9|189"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString tabela = c.pagar ? "FIN_CTAPAGAR" : "FIN_CTARECEBER";
        const int codigo = c.pagar ? 10 : 20;
        const TBaixaTitulo s = c.pagar ? pagar() : receber();
        // As a screen that computed the amounts before the interest and fine were typed.
        TTituloBaixa t = emBaixa(s, codigo, c.pago, "10");
        t.Valores.Juros = Currency::parse(QString::fromUtf8(c.juros));
        t.Valores.Multa = Currency::parse(QString::fromUtf8(c.multa));
        ASSERT_TRUE(s.Baixar(t, TDestinoBaixa::Caixa, 1, "MARIA", responder(true)).Concluida);
        EXPECT_EQ(linhas(QString("SELECT DESCONTOVALOR, DESPESAS_JUROSVALOR, DESPESAS_TOTAL, VALOR_PAGO FROM %1 "
                                 "WHERE CODIGO = :P0")
                             .arg(tabela),
                         {codigo}),
                  QStringList{c.linha});
        EXPECT_EQ(linhas(QString("SELECT VALOR FROM %1 WHERE COMPLEMENTAR = 'SIM'").arg(tabela)),
                  *c.resto ? QStringList{c.resto} : QStringList{});
        s.Estornar(s.Ler(codigo), 1, "MARIA", responder(true));
        executar(QString("DELETE FROM %1 WHERE CODIGO <> %2").arg(tabela).arg(codigo));
    }
}

// Cash leaves the drawer only when the drawer holds it (100,00 here): a bill paid from the shift
// beyond that is refused with the withdrawal's warning before any other question, nothing written;
// exactly what it holds passes; paid from the bank it is not the drawer's. A receivable received
// into the shift and reversed gives its cash back out of the drawer under the same check.
TEST_F(BaixaTituloTest, DinheiroSaiDaGavetaSoSeElaTem)
{
    executar("UPDATE FIN_CTAPAGAR SET VALOR = 300 WHERE CODIGO = 10");
    const struct
    {
        const char* caso;
        const char* pago;
        TDestinoBaixa destino;
        const char* aviso; // empty: settled
    } casos[] = {
        {"um centavo além", "100,01", TDestinoBaixa::Caixa,
         "❌ SALDO INSUFICIENTE!\r\n\r\n💰 Saldo Atual: R$ 100,00\r\n💸 Valor da Sangria: R$ 100,01\r\n⚠️  Saldo Final: "
         "R$ -0,01 (NEGATIVO)\r\n\r\n🚫 Não é possível realizar sangria com saldo negativo."},
        {"parte do título além", "150", TDestinoBaixa::Caixa, "💸 Valor da Sangria: R$ 150,00"},
        {"tudo o que a gaveta tem", "100", TDestinoBaixa::Caixa, ""},
        {"pelo banco", "300", TDestinoBaixa::Banco, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TBaixaTitulo s = pagar();
        TTituloBaixa t = emBaixa(s, 10, c.pago);
        t.ContaCredito = 3;
        const QStringList antes = titulosPagar() + caixa() + contaBanco();
        perguntas.clear();
        const QString motivo = recusa([&] { s.Baixar(t, c.destino, 1, {}, responder(true)); });
        if (*c.aviso) {
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.aviso))) << motivo.toStdString();
            // The other way to pay it is named.
            EXPECT_TRUE(motivo.endsWith("\r\n\r\nPara pagar este título sem o dinheiro do caixa, escolha o destino BANCO e a "
                                        "conta bancária de onde o dinheiro sai; para pagá-lo pelo caixa, faça antes um "
                                        "suprimento do caixa."))
                << motivo.toStdString();
            EXPECT_EQ(perguntas.size(), 1) << perguntas.join(" / ").toStdString(); // no complementary question
            EXPECT_EQ(titulosPagar() + caixa() + contaBanco(), antes);
            continue;
        }
        EXPECT_TRUE(motivo.isEmpty()) << motivo.toStdString();
        EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10"), "SIM");
        s.Estornar(s.Ler(10), 1, {}, responder(true));
        executar("DELETE FROM FIN_CTAPAGAR WHERE CODIGO <> 10");
    }

    // 100,00 received into the drawer (200,00), then 150,00 paid from it (50,00): the reversal of the
    // receivable would take 100,00 out and is refused; once the bill is reversed it goes through.
    const TBaixaTitulo r = receber();
    ASSERT_TRUE(r.Baixar(emBaixa(r, 20, "100"), TDestinoBaixa::Caixa, 1, "MARIA", responder(true)).Concluida);
    const TBaixaTitulo p = pagar();
    perguntas.clear();
    int respostas = 0;
    ASSERT_TRUE(p.Baixar(emBaixa(p, 10, "150"), TDestinoBaixa::Caixa, 1, {}, [&](const QString& texto) {
                     perguntas << texto;
                     return respostas++ == 0; // settle, but no complementary title
                 }).Concluida);
    const QStringList antes = titulosReceber() + caixa();
    const QString reversao = recusa([&] { r.Estornar(r.Ler(20), 1, "MARIA", responder(true)); });
    EXPECT_TRUE(reversao.contains("💰 Saldo Atual: R$ 50,00\r\n💸 Valor da Sangria: R$ 100,00")) << reversao.toStdString();
    EXPECT_FALSE(reversao.contains("destino BANCO")) << "a reversal's cash has no other way out";
    EXPECT_EQ(titulosReceber() + caixa(), antes);
    p.Estornar(p.Ler(10), 1, {}, responder(true));
    EXPECT_TRUE(r.Estornar(r.Ler(20), 1, "MARIA", responder(true)).Concluida);
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = 20"), "NAO");
}

TEST_F(BaixaTituloTest, RecusasDoPagar)
{
    const TBaixaTitulo s = pagar();
    TTituloBaixa t = emBaixa(s, 10, "100");
    TTituloBaixa semDoc = t;
    semDoc.Documento.clear();
    EXPECT_EQ(recusa([&] { s.Baixar(semDoc, TDestinoBaixa::Caixa, 1, {}, responder(true)); }),
              "não há documento para baixar");
    TTituloBaixa semData = t;
    semData.DataPagto = {};
    EXPECT_EQ(recusa([&] { s.Baixar(semData, TDestinoBaixa::Caixa, 1, {}, responder(true)); }),
              "Informe a data de pagamento do Documento");
    EXPECT_EQ(recusa([&] { s.Baixar(t, TDestinoBaixa::Banco, 1, {}, responder(true)); }), "Selecione um conta BANCo");
    TTituloBaixa zero = t;
    zero.Valores.ValorPago = Currency();
    perguntas.clear();
    int n = 0;
    const auto r = s.Baixar(zero, TDestinoBaixa::Caixa, 1, {}, [&](const QString& texto) {
        perguntas << texto;
        return n++ == 0;
    });
    EXPECT_FALSE(r.Concluida);
    EXPECT_EQ(r.Foco, TCampoBaixa::ValorPago);
    EXPECT_EQ(perguntas.value(1), "Contas a Pagar\rCampo Valor Pago está sem valor, deseja realmente BAIXAR este titulo?");
    EXPECT_TRUE(caixa().isEmpty());
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10"), "NAO");

    s.Baixar(t, TDestinoBaixa::Caixa, 1, {}, responder(true));
    EXPECT_EQ(recusa([&] { s.Baixar(s.Ler(10), TDestinoBaixa::Caixa, 1, {}, responder(true)); }),
              "Documento já foi baixado");
}

TEST_F(BaixaTituloTest, PagarPeloBancoMoveASaldoDaConta)
{
    const TBaixaTitulo s = pagar();
    TTituloBaixa t = emBaixa(s, 10, "100");
    t.BancoCaixa = QStringLiteral("BANCO");
    t.ContaCredito = 3;
    const auto r = s.Baixar(t, TDestinoBaixa::Banco, 1, {}, responder(true));
    EXPECT_TRUE(r.Concluida);
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_EQ(contaBanco(), QStringList({"400", "DEBITO|100|0|500|400|TITULO A PAGAR BAIXADO - DOCUMENTO....: DUP-1"}));
    EXPECT_TRUE(caixa().isEmpty());
    s.Estornar(s.Ler(10), 1, {}, responder(true));
    EXPECT_EQ(contaBanco().value(0), "500");
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10"), "NAO");
}

TEST_F(BaixaTituloTest, ReceberComDescontoFicaRecebidoSemPergunta)
{
    const TBaixaTitulo s = receber();
    const auto r = s.Baixar(emBaixa(s, 20, "90", "10"), TDestinoBaixa::Caixa, 1, "MARIA | 123", responder(true));
    EXPECT_TRUE(r.Concluida);
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(titulosReceber(), QStringList({"20|REC-1|SIM|100|90|0|RECEBIDO|31/12/2026|5|2|<null>|NAO"}));
    EXPECT_EQ(caixa(), QStringList({"1|DUPLICATA-RE|CREDITO|90|0|TITULO A RECEBER BAIXADO - DOCUMENTO....: REC-1 - "
                                    "MARIA | 123"}));
}

TEST_F(BaixaTituloTest, ReceberParcialmenteEEstornar)
{
    const TBaixaTitulo s = receber();
    const QStringList bancoAntes = contaBanco();
    const auto r = s.Baixar(emBaixa(s, 20, "60"), TDestinoBaixa::Caixa, 1, "MARIA", responder(true));
    EXPECT_TRUE(r.Complementar);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0], "Contas a Receber\r\no Valor pago é menor que o valor real. \rDeseja gerar uma parcela "
                            "complementar?\r\n\r\nValor Real.........: 100,00\r\nValor Pago.........: 60,00\r\n"
                            "Saldo Complementar.: 40,00\r\n");
    QStringList titulos = titulosReceber();
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_TRUE(titulos[1].endsWith("|REC-1-(P)|NAO|40|0|40|<null>|13/01/2027|5|2|(PARCELA COMPLEMENTAR) REC-1|SIM"))
        << titulos[1].toStdString();

    perguntas.clear();
    const auto e = s.Estornar(s.Ler(20), 1, "MARIA", responder(true));
    EXPECT_TRUE(e.Concluida);
    // The question names what leaves which drawer.
    EXPECT_EQ(perguntas,
              QStringList({"Confirma estorno do documento?\rDevolva R$ 60,00 em dinheiro, tirados da gaveta do caixa 1."}));
    EXPECT_EQ(titulosReceber(), QStringList({"20|REC-1|NAO|100|0|100|<null>|31/12/2026|5|2|<null>|NAO"}));
    EXPECT_EQ(caixa(),
              QStringList({"1|DUPLICATA-RE|CREDITO|60|0|TITULO A RECEBER BAIXADO - DOCUMENTO....: REC-1 - MARIA",
                           "1|ESTORNO-RE|DEBITO|0|60|ESTORNO DE TITULO A RECEBER - DOCUMENTO....: REC-1 - MARIA"}));
    EXPECT_EQ(contaBanco(), bancoAntes);

    // Reversed where no name was given, the history names the title's own customer; a title of
    // no registered customer ends with its document.
    executar("UPDATE OR INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (5, 'MARIA DAS DORES') MATCHING (CODIGO)");
    for (const auto& [cliente, historico] :
         {std::pair{5, "ESTORNO DE TITULO A RECEBER - DOCUMENTO....: REC-1 - MARIA DAS DORES"},
          std::pair{0, "ESTORNO DE TITULO A RECEBER - DOCUMENTO....: REC-1"}}) {
        executar("UPDATE FIN_CTARECEBER SET CLIENTE = :P0 WHERE CODIGO = 20", {cliente});
        ASSERT_FALSE(s.Baixar(emBaixa(s, 20, "100"), TDestinoBaixa::Caixa, 1, "", responder(true)).Complementar);
        ASSERT_TRUE(s.Estornar(s.Ler(20), 1, "", responder(true)).Concluida);
        EXPECT_EQ(caixa().last(), QStringLiteral("1|ESTORNO-RE|DEBITO|0|100|") + QString::fromUtf8(historico));
    }
}

TEST_F(BaixaTituloTest, EstornoRecusadoComComplementarBaixado)
{
    const TBaixaTitulo s = receber();
    s.Baixar(emBaixa(s, 20, "60"), TDestinoBaixa::Caixa, 1, "MARIA", responder(true));
    const int filho = valor("SELECT CODIGO FROM FIN_CTARECEBER WHERE DOCUMENTO = 'REC-1-(P)'").toInt();
    s.Baixar(emBaixa(s, filho, "40"), TDestinoBaixa::Caixa, 1, "MARIA", responder(true));
    const QStringList titulos = titulosReceber();
    const QStringList linhasCaixa = caixa();
    EXPECT_EQ(recusa([&] { s.Estornar(s.Ler(20), 1, "MARIA", responder(true)); }),
              "A parcela complementar deste título já foi baixada. Estorne-a antes.");
    EXPECT_EQ(titulosReceber(), titulos);
    EXPECT_EQ(caixa(), linhasCaixa);
}

TEST_F(BaixaTituloTest, EstornoDoPagarRemoveComplementarAberto)
{
    const TBaixaTitulo s = pagar();
    s.Baixar(emBaixa(s, 10, "70"), TDestinoBaixa::Caixa, 1, {}, responder(true));
    ASSERT_EQ(titulosPagar().size(), 2);
    s.Estornar(s.Ler(10), 1, {}, responder(true));
    EXPECT_EQ(titulosPagar(), QStringList({"10|DUP-1|NAO|100|0|100|<null>|31/12/2026|CAIXA|<null>|NAO"}));
    EXPECT_EQ(caixa().value(1), "1|ESTORNO-PG|CREDITO|70|0|ESTORNO DE TITULO A PAGAR - DOCUMENTO....: DUP-1");

    // Settled, the complementary title blocks the reversal.
    s.Baixar(emBaixa(s, 10, "70"), TDestinoBaixa::Caixa, 1, {}, responder(true));
    const int filho = valor("SELECT CODIGO FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'DUP-1-[P]'").toInt();
    s.Baixar(emBaixa(s, filho, "30"), TDestinoBaixa::Caixa, 1, {}, responder(true));
    EXPECT_EQ(recusa([&] { s.Estornar(s.Ler(10), 1, {}, responder(true)); }),
              "A parcela complementar deste título já foi baixada. Estorne-a antes.");
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10"), "SIM");
}

TEST_F(BaixaTituloTest, RecusasDoReceber)
{
    const TBaixaTitulo s = receber();
    const TTituloBaixa t = emBaixa(s, 20, "100");
    TTituloBaixa semTitulo;
    EXPECT_EQ(recusa([&] { s.Baixar(semTitulo, TDestinoBaixa::Caixa, 1, {}, responder(true)); }),
              "Primeiro você deve localize um documento");
    EXPECT_EQ(recusa([&] { s.Estornar(semTitulo, 1, {}, responder(true)); }), "Primeiro você deve localize um documento");
    TTituloBaixa antes = t;
    antes.DataPagto = QDate(2026, 11, 30);
    EXPECT_EQ(recusa([&] { s.Baixar(antes, TDestinoBaixa::Caixa, 1, {}, responder(true)); }),
              "Data de pagamento não pode ser menor que a data do documento");
    TTituloBaixa zero = t;
    zero.Valores.ValorPago = Currency();
    EXPECT_EQ(recusa([&] { s.Baixar(zero, TDestinoBaixa::Caixa, 1, {}, responder(true)); }), "Informe o valor pago");
    EXPECT_EQ(recusa([&] { s.Baixar(t, TDestinoBaixa::Banco, 1, {}, responder(true)); }), "Informe um conta BANCO");
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = 20"), "NAO");

    // "NAO" moves no account.
    TTituloBaixa nao = t;
    nao.BancoCaixa = QStringLiteral("NAO");
    EXPECT_TRUE(s.Baixar(nao, TDestinoBaixa::Nao, 1, {}, responder(true)).Concluida);
    EXPECT_EQ(linhas("SELECT QUITADO, BANCO_CAIXA FROM FIN_CTARECEBER WHERE CODIGO = 20"), QStringList({"SIM|NAO"}));
    EXPECT_TRUE(caixa().isEmpty());
    EXPECT_EQ(contaBanco(), QStringList({"500"}));
}

// The instalment due on the sale's day, settled at the counter ('NAO': the checkout's store credit
// or the NF-e's issue took its 40,00 into the drawer with the sale): its reversal gives the money
// back out of the user's drawer, under the drawer's check, so the customer never owes it while the
// drawer keeps it. Refused in words without an open shift or with a drawer short of it, nothing
// written; a settlement the user made moving no money ('NAO' on another title) still moves none.
TEST_F(BaixaTituloTest, EstornoDaParcelaRecebidaNoBalcaoDevolveODinheiroDaGaveta)
{
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', 100, 0)");
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, ID_CLIENTE, EMISSAO, OPERACAO, STATUS, CUPOM, "
             "VALORDINHEIRO, ID_CAIXA, TOTAL_NF) VALUES (30, 1, 'PDV', 5, CURRENT_DATE, 'SAIDA', 'FECHADO', 'SIM', 40, 1, "
             "80)");
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO, "
             "ID_VENDA) VALUES (1, 1, CURRENT_DATE, 'A VISTA', 'CREDITO', 'DINHEIRO', 40, 0, 30)");
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, IDVENDA, DATA, VENCIMENTO, DOCUMENTO, ESPECIE, VALOR, "
             "VALOR_PAGO, VALOR_SALDO, QUITADO, DATA_PAGTO, BANCO_CAIXA) VALUES (21, 1, 5, 30, CURRENT_DATE, CURRENT_DATE, "
             "'30/001', 'CREDITOLOJA', 40, 40, 0, 'SIM', CURRENT_DATE, 'NAO')");
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, IDVENDA, DATA, VENCIMENTO, DOCUMENTO, ESPECIE, VALOR, "
             "VALOR_SALDO, QUITADO) VALUES (22, 1, 5, 30, CURRENT_DATE, CURRENT_DATE + 30, '30/002', 'CREDITOLOJA', 40, 40, "
             "'NAO')");
    const TBaixaTitulo s = receber();
    EXPECT_TRUE(s.RecebidoNoBalcao(21));
    EXPECT_FALSE(s.RecebidoNoBalcao(22));
    const auto gaveta = [&] {
        return app::EmLeituraPropria(banco(), [](db::Transaction& t) { return finance::TGavetaCaixa::SaldoDinheiro(t, 1); });
    };
    EXPECT_EQ(gaveta(), c("140"));

    const struct
    {
        const char* caso;
        const char* sangria; // taken from the drawer before
        int caixa;           // the user's open shift
        const char* recusa;
    } recusas[] = {
        {"sem caixa aberto", "0", 0,
         "Este documento foi recebido em dinheiro: o estorno devolve R$ 40,00 do caixa, e não há caixa aberto para este "
         "usuário. Abra o caixa e estorne novamente."},
        {"gaveta sem o dinheiro", "110", 1, "💰 Saldo Atual: R$ 30,00\r\n💸 Valor da Sangria: R$ 40,00"},
    };
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.caso);
        executar("DELETE FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'");
        executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
                 "VALUES (1, 1, CURRENT_DATE, 'SANGRIA', 'DEBITO', 'DINHEIRO', 0, :P0)",
                 {c(r.sangria).toDouble()});
        const QStringList antes = titulosReceber() + caixa();
        EXPECT_TRUE(recusa([&] { s.Estornar(s.Ler(21), r.caixa, "MARIA", responder(true)); })
                        .contains(QString::fromUtf8(r.recusa)));
        EXPECT_EQ(titulosReceber() + caixa(), antes);
    }
    executar("DELETE FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'");

    ASSERT_TRUE(s.Estornar(s.Ler(21), 1, "MARIA", responder(true)).Concluida);
    EXPECT_EQ(linhas("SELECT QUITADO, VALOR_PAGO, VALOR_SALDO FROM FIN_CTARECEBER WHERE CODIGO = 21"),
              QStringList({"NAO|0|40"}));
    EXPECT_EQ(caixa().last(), "1|ESTORNO-RE|DEBITO|0|40|ESTORNO DE TITULO A RECEBER - DOCUMENTO....: 30/001 - MARIA");
    EXPECT_EQ(gaveta(), c("100"));
    EXPECT_TRUE(LivrosEmOrdem(banco()));

    // Received again into the drawer and reversed again: once in, once out each time.
    TTituloBaixa t = emBaixa(s, 21, "40");
    t.DataPagto = QDate::currentDate();
    ASSERT_TRUE(s.Baixar(t, TDestinoBaixa::Caixa, 1, "MARIA", responder(true)).Concluida);
    EXPECT_EQ(gaveta(), c("140"));
    ASSERT_TRUE(s.Estornar(s.Ler(21), 1, "MARIA", responder(true)).Concluida);
    EXPECT_EQ(gaveta(), c("100"));

    // The user's own "NAO" moves no money either way.
    TTituloBaixa nao = emBaixa(s, 22, "40");
    nao.DataPagto = QDate::currentDate();
    nao.BancoCaixa = QStringLiteral("NAO");
    ASSERT_TRUE(s.Baixar(nao, TDestinoBaixa::Nao, 1, "MARIA", responder(true)).Concluida);
    EXPECT_FALSE(s.RecebidoNoBalcao(22));
    ASSERT_TRUE(s.Estornar(s.Ler(22), 1, "MARIA", responder(true)).Concluida);
    EXPECT_EQ(gaveta(), c("100"));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

TEST_F(BaixaTituloTest, BaixaDeOutroTerminalNoMeioNaoDeixaNada)
{
    const TBaixaTitulo s = receber();
    TTituloBaixa t = emBaixa(s, 20, "60");
    t.Historico = QStringLiteral("EDITADO NO DIALOGO");
    {
        auto outro = db::Database::attach(banco().params());
        db::Transaction tr2(*outro);
        tr2.start();
        db::Query q(*outro, tr2, QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM' WHERE CODIGO = 20"));
        q.execute();
        tr2.commit();
    }
    const QStringList antes = titulosReceber();
    try {
        s.Baixar(t, TDestinoBaixa::Caixa, 1, "MARIA", responder(true));
        ADD_FAILURE() << "settled twice";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(TBaixaTitulo::MotivoRecusa(e), "Documento já foi baixado");
    }
    EXPECT_EQ(perguntas.size(), 1); // the complementary question came before the transaction
    EXPECT_EQ(titulosReceber(), antes);
    EXPECT_TRUE(caixa().isEmpty());
}

// A shop's terminals on one server: another terminal holds the shift's row (a withdrawal being
// written there) while a title is settled in the drawer or its settlement reversed. The wait is said
// in words above the screen while it lasts, the screen's events run meanwhile (the other terminal
// lets go from them), then the money is booked whole and the wait window is gone.
class BaixaTituloOutroTerminalTest : public BancoNoServidorDeTeste<BaixaTituloTest>
{
};

TEST_F(BaixaTituloOutroTerminalTest, OCaixaSeguroPorOutroTerminalEAguardadoEmPalavras)
{
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', 100, 0)");
    const QString espera = finance::TransacaoDinheiro::TituloEspera() + QLatin1Char('|')
                           + finance::TransacaoDinheiro::TextoEspera();
    const auto gaveta = [&] {
        return app::EmLeituraPropria(banco(), [](db::Transaction& t) { return finance::TGavetaCaixa::SaldoDinheiro(t, 1); });
    };
    const struct
    {
        const char* caso;
        TTipoTitulo tipo;
        int codigo;
        bool estorno;
        const char* gaveta; // the drawer after it
        const char* quitado;
    } casos[] = {
        {"recebimento no caixa", TTipoTitulo::Receber, 20, false, "200", "SIM"},
        {"estorno do recebimento", TTipoTitulo::Receber, 20, true, "100", "NAO"},
        {"pagamento pelo caixa", TTipoTitulo::Pagar, 10, false, "0", "SIM"},
        {"estorno do pagamento", TTipoTitulo::Pagar, 10, true, "100", "NAO"},
    };
    presenter.setShowWindows(true);
    auto outro = db::Database::attach(banco().params());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        {
            OutroTerminalSegurando segura(*outro, QStringLiteral("UPDATE CAIXA SET DATA_ALTERACAO = CURRENT_DATE WHERE ID = 1"),
                                          finance::TransacaoDinheiro::TextoEspera());
            const TBaixaTitulo s(banco(), caso.tipo, contexto());
            const auto r = caso.estorno ? s.Estornar(s.Ler(caso.codigo), 1, "MARIA", responder(true))
                                     : s.Baixar(emBaixa(s, caso.codigo, "100"), TDestinoBaixa::Caixa, 1, "MARIA",
                                                responder(true));
            EXPECT_TRUE(r.Concluida);
            EXPECT_TRUE(segura.Liberou);
            EXPECT_EQ(segura.Vistos, QStringList{espera});
        }
        const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
        EXPECT_TRUE(janela && !janela->isVisible()) << "the wait window closes with the wait";
        EXPECT_EQ(gaveta(), c(caso.gaveta));
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM %1 WHERE CODIGO = :P0")
                            .arg(QLatin1String(caso.tipo == TTipoTitulo::Pagar ? "FIN_CTAPAGAR" : "FIN_CTARECEBER")),
                        {caso.codigo}),
                  QLatin1String(caso.quitado));
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }
    outro->disconnect();
    presenter.setShowWindows(false);
}

// The shift the dialog read was closed before the settlement's transaction took it: a closed shift
// takes no line after its closing, so the settlement in the drawer and the reversal that moves its
// cash are refused in words, nothing written.
TEST_F(BaixaTituloTest, OCaixaFechadoNaoRecebeBaixaNemEstorno)
{
    const TBaixaTitulo s = receber();
    ASSERT_TRUE(s.Baixar(emBaixa(s, 20, "100"), TDestinoBaixa::Caixa, 1, "MARIA", responder(true)).Concluida);
    executar("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 1");
    const QString texto = QStringLiteral("O caixa 1 já foi fechado: o que ele contou não muda mais. Nada foi gravado: "
                                         "abra o caixa neste terminal e confirme novamente.");
    const QStringList antes = titulosReceber() + caixa();
    EXPECT_EQ(recusa([&] { s.Estornar(s.Ler(20), 1, "MARIA", responder(true)); }), texto);
    const TBaixaTitulo p = pagar();
    EXPECT_EQ(recusa([&] { p.Baixar(emBaixa(p, 10, "100"), TDestinoBaixa::Caixa, 1, {}, responder(true)); }), texto);
    EXPECT_EQ(titulosReceber() + caixa(), antes);
    EXPECT_EQ(linhas("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10"), QStringList{"NAO"});
}

// Money changes hands in whole cents and only forwards: each amount typed on either side is refused
// in words or stored, on the title and in the drawer's line, rounded once (ABNT) as the dialog
// shows it. A payable paid with nothing asks first (answered "não" here); a receivable refuses it.
TEST_F(BaixaTituloTest, ValorPagoEmCentavosOuRecusadoEmPalavras)
{
    executar("UPDATE CAIXA SET VLR_ABRE_CAIXA = 1000 WHERE ID = 1");
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', (SELECT VLR_ABRE_CAIXA FROM CAIXA WHERE ID = 1), 0)");
    const struct
    {
        const char* caso;
        bool pagar;
        const char* valor;  // the title's value
        const char* juros;  // percent
        const char* pago;   // typed; empty: what the dialog computed
        const char* recusa; // empty: settled
        const char* titulo; // VALOR_PAGO|DESPESAS_JUROSVALOR|DESPESAS_TOTAL
        const char* linha;  // the drawer's line: VLR_CREDITO|VLR_DEBITO
    } casos[] = {
        {"a pagar, negativo", true, "100", "0", "-50", "O valor pago não pode ser negativo.", "", ""},
        {"a receber, negativo", false, "100", "0", "-50", "O valor pago não pode ser negativo.", "", ""},
        {"a pagar, zero", true, "100", "0", "0", "", "", ""},
        {"a receber, zero", false, "100", "0", "0", "Informe o valor pago", "", ""},
        {"a pagar, meio centavo", true, "100", "0", "0.005", "", "", ""},
        {"a receber, meio centavo", false, "100", "0", "0.005", "Informe o valor pago", "", ""},
        {"a pagar, três casas", true, "100", "0", "107.005", "", "107|0|0", "0|107"},
        {"a receber, três casas", false, "100", "0", "107.015", "", "107.02|0|0", "107.02|0"},
        {"a pagar, juros de 2 %", true, "33.33", "2", "", "", "34|0.67|0.67", "0|34"},
        {"a receber, juros de 2 %", false, "33.33", "2", "", "", "34|0.67|0.67", "34|0"},
        {"a receber, juros sem arredondar", false, "33.33", "2", "33.9966", "", "34|0.67|0.67", "34|0"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const QString tabela = caso.pagar ? "FIN_CTAPAGAR" : "FIN_CTARECEBER";
        const int codigo = caso.pagar ? 10 : 20;
        executar(QString("UPDATE %1 SET VALOR = :P0 WHERE CODIGO = :P1").arg(tabela), {QString(caso.valor).toDouble(), codigo});
        const TBaixaTitulo s = caso.pagar ? pagar() : receber();
        TTituloBaixa t = s.Ler(codigo);
        t.DataPagto = QDate::currentDate();
        t.BancoCaixa = QStringLiteral("CAIXA");
        t.Valores.Juros = c(caso.juros);
        finance::CalcularValores(t.Valores);
        if (*caso.pago)
            t.Valores.ValorPago = c(caso.pago);
        const QStringList antes = titulosPagar() + titulosReceber() + caixa();
        perguntas.clear();
        bool concluida = false;
        const QString motivo = recusa([&] {
            concluida = s.Baixar(t, TDestinoBaixa::Caixa, 1, "MARIA", [this](const QString& texto) {
                            perguntas << texto;
                            return !texto.contains(QLatin1String("sem valor"));
                        }).Concluida;
        });
        EXPECT_EQ(motivo, QString::fromUtf8(caso.recusa));
        if (!*caso.titulo) {
            EXPECT_FALSE(concluida);
            EXPECT_EQ(titulosPagar() + titulosReceber() + caixa(), antes);
            if (caso.pagar && !*caso.recusa) {
                EXPECT_TRUE(perguntas.join(" / ").contains("Campo Valor Pago está sem valor"))
                    << perguntas.join(" / ").toStdString();
            }
        } else {
            EXPECT_TRUE(concluida);
            EXPECT_EQ(linhas(QString("SELECT VALOR_PAGO, DESPESAS_JUROSVALOR, DESPESAS_TOTAL FROM %1 WHERE CODIGO = :P0")
                                 .arg(tabela),
                             {codigo}),
                      QStringList{caso.titulo});
            EXPECT_EQ(linhas("SELECT VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO <> 'ABERTURA'"),
                      QStringList{caso.linha});
            EXPECT_TRUE(LivrosEmOrdem(banco()));
            s.Estornar(s.Ler(codigo), 1, "MARIA", responder(true));
            executar("DELETE FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO <> 'ABERTURA'");
            executar(QString("DELETE FROM %1 WHERE CODIGO <> %2").arg(tabela).arg(codigo));
        }
    }
}

// Money is booked on the day it changed hands: a settlement dated tomorrow is refused in words on
// both sides, into the drawer or the bank, and the bank's balance does not move.
TEST_F(BaixaTituloTest, PagamentoComDataFuturaRecusado)
{
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', (SELECT VLR_ABRE_CAIXA FROM CAIXA WHERE ID = 1), 0)");
    for (const bool ehPagar : {true, false}) {
        for (const TDestinoBaixa destino : {TDestinoBaixa::Caixa, TDestinoBaixa::Banco}) {
            SCOPED_TRACE(ehPagar ? "a pagar" : "a receber");
            const TBaixaTitulo s = ehPagar ? pagar() : receber();
            TTituloBaixa t = emBaixa(s, ehPagar ? 10 : 20, "100");
            t.DataPagto = QDate::currentDate().addDays(1);
            t.ContaCredito = 3;
            const QStringList antes = titulosPagar() + titulosReceber() + caixa() + contaBanco();
            EXPECT_EQ(recusa([&] { s.Baixar(t, destino, 1, "MARIA", responder(true)); }),
                      "A data de pagamento não pode ser superior à data atual.");
            EXPECT_EQ(titulosPagar() + titulosReceber() + caixa() + contaBanco(), antes);
        }
    }
    // Today is a day that has come.
    const TBaixaTitulo s = pagar();
    TTituloBaixa t = emBaixa(s, 10, "100");
    t.DataPagto = QDate::currentDate();
    t.ContaCredito = 3;
    EXPECT_TRUE(s.Baixar(t, TDestinoBaixa::Banco, 1, {}, responder(true)).Concluida);
    EXPECT_EQ(linhas("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), QStringList{"400"});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A title of company 1 settles only into an account of company 1: company 2's account, typed by its
// code, is refused in words for a payable and a receivable, and nothing of either company moves; the
// settlement's procedures, called without the screen's check, refuse it too.
TEST_F(BaixaTituloTest, ContaDeOutraEmpresaRecusada)
{
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDOINICIAL, SALDO) VALUES (4, 2, 800, 800)");
    const auto tudo = [this] {
        return titulosPagar() + titulosReceber() + caixa() + contaBanco()
               + linhas("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4");
    };
    for (const bool ehPagar : {true, false}) {
        SCOPED_TRACE(ehPagar ? "a pagar" : "a receber");
        const TBaixaTitulo s = ehPagar ? pagar() : receber();
        TTituloBaixa t = emBaixa(s, ehPagar ? 10 : 20, "100");
        t.BancoCaixa = QStringLiteral("BANCO");
        t.ContaCredito = 4;
        const QStringList antes = tudo();
        EXPECT_EQ(recusa([&] { s.Baixar(t, TDestinoBaixa::Banco, 1, {}, responder(true)); }),
                  TBaixaTitulo::ContaDeOutraEmpresa(4));
        EXPECT_EQ(tudo(), antes);
    }
    executar("UPDATE FIN_CTAPAGAR SET CONTA_CREDITO = 4, VALOR_PAGO = 100 WHERE CODIGO = 10");
    executar("UPDATE FIN_CTARECEBER SET CONTA_CREDITO = 4, VALOR_PAGO = 100 WHERE CODIGO = 20");
    for (const char* procedimento : {"EXECUTE PROCEDURE SPCTAPAGAR_MOVTO(10, 3, 'BAIXAR', 1, 0, 1, 1, 'T', 'H')",
                                     "EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(1, 20, 5, 'BAIXAR', 0, 1, 'T', 1, 'H')"}) {
        SCOPED_TRACE(procedimento);
        EXPECT_ANY_THROW(executar(QString::fromLatin1(procedimento)));
    }
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4"), "800");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), "0");
    EXPECT_EQ(linhas("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10 UNION ALL "
                     "SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = 20"),
              QStringList({"NAO", "NAO"}));
}

// What a customer owes is the balance of the open titles: an open title's value edited lower or
// higher carries its balance along, so the credit used is the sum of the open values; a settled
// title keeps the value it was settled with, refused in words.
TEST_F(BaixaTituloTest, SaldoAcompanhaOValorEditado)
{
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', (SELECT VLR_ABRE_CAIXA FROM CAIXA WHERE ID = 1), 0)");
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR) "
             "VALUES (21, 1, 5, '2026-12-01', '2026-12-31', 'REC-2', 360)");
    const auto utilizado = [&] {
        return app::EmLeituraPropria(banco(), [](db::Transaction& t) { return masterdata::TCreditoCliente::LerUtilizado(t, 5); });
    };
    EXPECT_EQ(utilizado(), c("460"));
    for (const char* novo : {"80", "130.5"}) {
        SCOPED_TRACE(novo);
        executar("UPDATE FIN_CTARECEBER SET VALOR = :P0 WHERE CODIGO = 20", {QString(novo).toDouble()});
        EXPECT_EQ(linhas("SELECT VALOR_SALDO FROM FIN_CTARECEBER WHERE CODIGO = 20"), QStringList{novo});
        EXPECT_EQ(utilizado(), c(novo) + c("360"));
        executar("UPDATE FIN_CTAPAGAR SET VALOR = :P0 WHERE CODIGO = 10", {QString(novo).toDouble()});
        EXPECT_EQ(linhas("SELECT VALOR_SALDO FROM FIN_CTAPAGAR WHERE CODIGO = 10"), QStringList{novo});
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }
    const TBaixaTitulo s = receber();
    ASSERT_TRUE(s.Baixar(emBaixa(s, 21, "360"), TDestinoBaixa::Caixa, 1, "MARIA", responder(true)).Concluida);
    EXPECT_EQ(utilizado(), c("130.5"));
    try {
        executar("UPDATE FIN_CTARECEBER SET VALOR = 300 WHERE CODIGO = 21");
        ADD_FAILURE() << "o valor de um título baixado mudou";
    } catch (const std::exception& e) {
        EXPECT_EQ(TBaixaTitulo::MotivoRecusa(e), "Este título já foi baixado: o seu valor não pode ser alterado.");
    }
    EXPECT_EQ(linhas("SELECT VALOR, VALOR_PAGO, VALOR_SALDO FROM FIN_CTARECEBER WHERE CODIGO = 21"), QStringList{"360|360|0"});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A bill (and a receivable) paid in two parts is whole in the income statement: the complementary
// title keeps its parent's chart account, so 60 + 40 reach the account's line as 100.
TEST_F(BaixaTituloTest, ComplementarMantemAContaDoTitulo)
{
    executar("UPDATE CAIXA SET VLR_ABRE_CAIXA = 1000 WHERE ID = 1");
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', (SELECT VLR_ABRE_CAIXA FROM CAIXA WHERE ID = 1), 0)");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (2, 'DESPESAS', '-')");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (50, 'RECEBIMENTOS', 1)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (20, 'FORNECEDORES', 2)");
    executar("UPDATE FIN_CTAPAGAR SET ID_PLANO_CONTA = 20 WHERE CODIGO = 10");
    executar("UPDATE FIN_CTARECEBER SET ID_PLANO_CONTA = 50 WHERE CODIGO = 20");
    for (const bool ehPagar : {true, false}) {
        SCOPED_TRACE(ehPagar ? "a pagar" : "a receber");
        const QString tabela = ehPagar ? "FIN_CTAPAGAR" : "FIN_CTARECEBER";
        const TBaixaTitulo s = ehPagar ? pagar() : receber();
        TTituloBaixa t = emBaixa(s, ehPagar ? 10 : 20, "60");
        t.DataPagto = QDate::currentDate();
        ASSERT_TRUE(s.Baixar(t, TDestinoBaixa::Caixa, 1, "MARIA", responder(true)).Complementar);
        const int complementar = valor(QString("SELECT CODIGO FROM %1 WHERE COMPLEMENTAR = 'SIM'").arg(tabela)).toInt();
        EXPECT_EQ(valor(QString("SELECT ID_PLANO_CONTA FROM %1 WHERE CODIGO = :P0").arg(tabela), {complementar}),
                  ehPagar ? "20" : "50");
        TTituloBaixa resto = emBaixa(s, complementar, "40");
        resto.DataPagto = QDate::currentDate();
        ASSERT_TRUE(s.Baixar(resto, TDestinoBaixa::Caixa, 1, "MARIA", responder(true)).Concluida);
    }
    const QDate hoje = QDate::currentDate();
    QStringList contas;
    for (const finance::TLinhaDRE& l :
         finance::TDemonstrativos(banco()).DREPorConta(1, QDate(hoje.year(), hoje.month(), 1), hoje))
        contas << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
    EXPECT_EQ(contas, QStringList({"1 RECEBIMENTOS 100.00", "2 FORNECEDORES 100.00"}));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A payable of a purchase whose supplier cancelled its NF-e at SEFAZ is paid only after a question
// that names the purchase and what to undo: as recorded on the purchase, or as the check the
// purchase entry registers learns from SEFAZ before the payment; a SEFAZ that cannot be asked is a
// question too. "Não" leaves the title owed.
TEST_F(BaixaTituloTest, TituloDeCompraComNFeCanceladaSoEPagoDepoisDeUmaPergunta)
{
    enum class Sefaz { NaoPerguntada, Autorizada, Cancelada, ForaDoAr };
    struct Caso
    {
        const char* nome;
        bool daCompra;      // the title came from purchase 40
        const char* marcada; // its CANCELADA_SEFAZ before the payment
        Sefaz sefaz;
        bool paga;          // the answer to the purchase's question
        const char* pergunta; // what the purchase's question begins with; empty: none asked
    };
    const Caso casos[] = {
        {"a title of no purchase", false, "NAO", Sefaz::Cancelada, false, ""},
        {"a purchase SEFAZ confirms", true, "NAO", Sefaz::Autorizada, false, ""},
        {"recorded cancelled, not asked again, declined", true, "SIM", Sefaz::NaoPerguntada, false,
         "Contas a Pagar\rA NF-e nº 123 do fornecedor, da compra 40 desta parcela, foi CANCELADA na SEFAZ"},
        {"recorded cancelled, paid on purpose", true, "SIM", Sefaz::NaoPerguntada, true,
         "Contas a Pagar\rA NF-e nº 123 do fornecedor, da compra 40 desta parcela, foi CANCELADA na SEFAZ"},
        {"learnt cancelled from SEFAZ now, declined", true, "NAO", Sefaz::Cancelada, false,
         "Contas a Pagar\rA NF-e nº 123 do fornecedor, da compra 40 desta parcela, foi CANCELADA na SEFAZ"},
        {"SEFAZ out of reach, declined", true, "NAO", Sefaz::ForaDoAr, false,
         "Contas a Pagar\rNão foi possível perguntar à SEFAZ a situação da NF-e nº 123 do fornecedor, da compra 40 "
         "desta parcela: A SEFAZ não respondeu."},
    };
    const QString chave = QStringLiteral("35251211222333000181550010000001231000001230");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar("UPDATE FIN_CTAPAGAR SET IDCOMPRA = NULL, QUITADO = 'NAO', VALOR_PAGO = 0, VALOR_SALDO = 100, "
                 "DATA_PAGTO = NULL, BANCO_CAIXA = NULL WHERE CODIGO = 10");
        executar("DELETE FROM COMPRAS");
        executar("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE, MODELO, CHAVE_NFE, ATUALIZADO, "
                 "CANCELADA_SEFAZ) VALUES (40, 1, 3, '123', '1', '55', :P0, 'SIM', :P1)",
                 {chave, QString::fromLatin1(c.marcada)});
        if (c.daCompra)
            executar("UPDATE FIN_CTAPAGAR SET IDCOMPRA = 40 WHERE CODIGO = 10");
        int consultas = 0;
        finance::TCompraDoTitulo::DefinirConsulta([&](int compra) -> QString {
            ++consultas;
            EXPECT_EQ(compra, 40);
            if (c.sefaz == Sefaz::Cancelada)
                executar("UPDATE COMPRAS SET CANCELADA_SEFAZ = 'SIM' WHERE CODIGO = 40");
            return c.sefaz == Sefaz::ForaDoAr ? QStringLiteral("A SEFAZ não respondeu.") : QString();
        });
        perguntas.clear();
        const TBaixaTitulo s = pagar();
        const QString pergunta = QString::fromUtf8(c.pergunta);
        TTituloBaixa t = emBaixa(s, 10, "100");
        t.BancoCaixa = QStringLiteral("BANCO");
        t.ContaCredito = 3;
        // Enter answers "Não" to the purchase's question and only to it: a "Sim" there pays what
        // may not be owed.
        QStringList padraoNao;
        const auto r = s.Baixar(t, TDestinoBaixa::Banco, 1, {}, [&](const QString& texto, bool aPadraoNao) {
            perguntas << texto;
            if (aPadraoNao)
                padraoNao << texto;
            return pergunta.isEmpty() || !texto.startsWith(pergunta) || c.paga;
        });
        EXPECT_EQ(padraoNao.size(), pergunta.isEmpty() ? 0 : 1) << padraoNao.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(pergunta.isEmpty() || padraoNao.value(0).startsWith(pergunta));
        finance::TCompraDoTitulo::DefinirConsulta({});
        const bool perguntou = !pergunta.isEmpty();
        EXPECT_EQ(std::count_if(perguntas.cbegin(), perguntas.cend(), [&](const QString& p) { return perguntou && p.startsWith(pergunta); }),
                  perguntou ? 1 : 0)
            << perguntas.join(QLatin1Char('\n')).toStdString();
        // SEFAZ is asked of a purchase not recorded as cancelled, and only of one.
        EXPECT_EQ(consultas, c.daCompra && QString::fromLatin1(c.marcada) == QLatin1String("NAO") ? 1 : 0);
        const bool pago = !perguntou || c.paga;
        EXPECT_EQ(r.Concluida, pago);
        EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10"), pago ? "SIM" : "NAO");
        EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE CODIGO = 10 AND VALOR_PAGO > 0"), pago ? "1" : "0");
    }
}

// The settlement procedures move the bank balance in exact decimals: received and paid amounts of
// every kind of cents, over balances that floating point cannot hold, leave the account's balance
// and each line's balances at the exact sum of the lines, and the reversals bring it back.
TEST_F(BaixaTituloTest, OSaldoDoBancoAndaEmDecimaisExatos)
{
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', 100, 0)");
    executar("UPDATE CONTA_CORRENTE SET SALDOINICIAL = 0.1, SALDO = 0.1 WHERE CODIGO = 3");
    const char* valores[] = {"0.2", "0.7", "1.1", "2.3", "19.99", "0.01", "1234.57", "99.95", "33.33", "0.3", "12.34"};
    Currency esperado = c("0.1");
    int codigo = 100;
    const auto saldoExato = [&](const char* onde) {
        EXPECT_EQ(valor("SELECT IIF(SALDO = CAST(:P0 AS NUMERIC(18,2)), 'exato', CAST(SALDO AS VARCHAR(40))) FROM "
                        "CONTA_CORRENTE WHERE CODIGO = 3",
                        {esperado.formatXml(2)}),
                  "exato")
            << onde << " " << esperado.formatXml(2).toStdString();
        EXPECT_EQ(valor("SELECT FIRST 1 IIF(SALDO_ATUAL = CAST(:P0 AS NUMERIC(18,2)), 'exato', CAST(SALDO_ATUAL AS "
                        "VARCHAR(40))) FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = 3 ORDER BY CODIGO DESC",
                        {esperado.formatXml(2)}),
                  "exato")
            << onde;
    };
    for (const char* v : valores) {
        for (const bool ehPagar : {false, true}) {
            ++codigo;
            executar(QString("INSERT INTO %1 (CODIGO, EMPRESA, %2, DATA, VENCIMENTO, DOCUMENTO, VALOR) VALUES (:P0, 1, "
                             "%3, '2026-12-01', '2026-12-31', :P1, :P2)")
                         .arg(ehPagar ? "FIN_CTAPAGAR" : "FIN_CTARECEBER", ehPagar ? "FORNECEDOR" : "CLIENTE",
                              ehPagar ? "3" : "5"),
                     {codigo, QStringLiteral("EXATO-%1").arg(codigo), QString::fromLatin1(v)});
            const TBaixaTitulo s = ehPagar ? pagar() : receber();
            TTituloBaixa t = emBaixa(s, codigo, v);
            t.BancoCaixa = QStringLiteral("BANCO");
            t.ContaCredito = 3;
            ASSERT_TRUE(s.Baixar(t, TDestinoBaixa::Banco, 1, {}, responder(true)).Concluida) << v;
            esperado = ehPagar ? esperado - c(v) : esperado + c(v);
            saldoExato("baixa");
        }
    }
    // The payments reversed, each giving back exactly what it took.
    const TBaixaTitulo s = pagar();
    for (int estornado = 102; estornado <= codigo; estornado += 2) {
        const TTituloBaixa t = s.Ler(estornado);
        ASSERT_TRUE(s.Estornar(t, 1, {}, responder(true)).Concluida);
        esperado = esperado + t.Valores.ValorPago;
        saldoExato("estorno");
    }
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

} // namespace
} // namespace tolv::test
