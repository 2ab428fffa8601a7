#include "finance/FinanceiroFixture.h"

#include "finance/demonstrativos/Demonstrativos.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolv::finance {
namespace {

using core::Currency;

class DemonstrativosTest : public test::FinanceiroFixture
{
protected:
    TDemonstrativos servico() { return TDemonstrativos(banco()); }

    void venda(int empresa, const char* emissao, const char* status, double total, double custo = 0,
               const char* operacao = "SAIDA", const QVariant& conta = {})
    {
        executar("INSERT INTO VENDAS (EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, VLR_CUSTO_PRODUTO, ID_PLANO_CONTAS) "
                 "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6)",
                 {empresa, QString::fromLatin1(emissao), QString::fromLatin1(status), QString::fromLatin1(operacao),
                  total, custo, conta});
    }

    // A purchase posted to stock, as its posting leaves it (only a posted purchase counts).
    void compra(int empresa, const char* data, double total, const QVariant& conta = {})
    {
        executar("INSERT INTO COMPRAS (EMPRESA, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO) VALUES (:P0, :P1, :P2, :P3, 'SIM')",
                 {empresa, QString::fromLatin1(data), total, conta});
    }

    // "MES/ANO=total" per month of a series.
    static QStringList meses(const QList<TMesDemonstrativo>& serie, bool compraVenda)
    {
        QStringList texto;
        for (const TMesDemonstrativo& m : serie)
            texto << m.MesAno + QLatin1Char('=') +
                         (compraVenda ? m.Vendas.formatBR() + QLatin1Char('/') + m.Compras.formatBR()
                                      : m.Total.formatBR());
        return texto;
    }
};

TEST_F(DemonstrativosTest, CartoesDaEmpresaNoPeriodo)
{
    // January 2026, company 1: three counted sales (350,01, cost 110,00), and sales that stay out.
    venda(1, "2026-01-01", "FECHADO", 100, 40);
    venda(1, "2026-01-15", "FATURADO", 200, 60);
    venda(1, "2026-01-31", "TRANSMITIDO", 50.01, 10);
    venda(1, "2026-01-10", "ABERTO", 999);
    venda(1, "2026-01-10", "CANCELADO", 999);
    venda(1, "2026-01-10", "FECHADO", 999, 0, "ENTRADA");
    venda(1, "2026-02-01", "FECHADO", 999);
    venda(2, "2026-01-10", "FECHADO", 777, 7);

    struct Caso { int empresa; QDate inicio, fim; int qtd; const char* total; const char* lucro; const char* ticket;
                  const char* media; int dias; };
    const Caso casos[] = {
        {1, {2026, 1, 1}, {2026, 1, 31}, 3, "350,01", "240,01", "116,67", "11,29", 31},
        {2, {2026, 1, 1}, {2026, 1, 31}, 1, "777,00", "770,00", "777,00", "25,06", 31},
        {1, {2025, 12, 1}, {2025, 12, 31}, 0, "0,00", "0,00", "0,00", "0,00", 31}, // no sale: every card 0
        {1, {2026, 1, 15}, {2026, 1, 15}, 1, "200,00", "140,00", "200,00", "200,00", 1},
    };
    for (const Caso& c : casos) {
        const TCartoesDemonstrativo r = servico().Cartoes(c.empresa, c.inicio, c.fim);
        SCOPED_TRACE(c.inicio.toString(Qt::ISODate).toStdString() + " empresa " + std::to_string(c.empresa));
        EXPECT_EQ(r.QtdClientes, c.qtd);
        EXPECT_EQ(r.TotalNF.formatBR(), c.total);
        EXPECT_EQ(r.LucroBruto.formatBR(), c.lucro);
        EXPECT_EQ(r.TicketMedio.formatBR(), c.ticket);
        EXPECT_EQ(r.MediaDiaria.formatBR(), c.media);
        EXPECT_EQ(r.Dias, c.dias);
    }
}

TEST_F(DemonstrativosTest, PeriodoInvalidoRecusado)
{
    EXPECT_TRUE(TDemonstrativos::PeriodoValido({2026, 1, 1}, {2026, 1, 1}));
    EXPECT_FALSE(TDemonstrativos::PeriodoValido({2026, 1, 2}, {2026, 1, 1}));
    EXPECT_FALSE(TDemonstrativos::PeriodoValido({}, {2026, 1, 1}));
    EXPECT_FALSE(TDemonstrativos::PeriodoValido({2026, 1, 1}, {}));
    EXPECT_THROW(servico().Cartoes(1, {2026, 1, 2}, {2026, 1, 1}), core::ArgumentError);
    EXPECT_THROW(servico().LinhasDRE(1, {2026, 1, 2}, {2026, 1, 1}), core::ArgumentError);
}

TEST_F(DemonstrativosTest, FaturamentoDosDozeMesesDaEmpresa)
{
    EXPECT_EQ(TDemonstrativos::InicioDozeMeses({2026, 6, 15}), QDate(2025, 7, 1));
    EXPECT_EQ(TDemonstrativos::FimDozeMeses({2026, 6, 15}), QDate(2026, 7, 15));
    EXPECT_EQ(TDemonstrativos::InicioDozeMeses({2026, 12, 31}), QDate(2026, 1, 1));

    venda(1, "2025-06-30", "FECHADO", 1000);    // before the window
    venda(1, "2025-07-01", "FECHADO", 10);      // its first day
    venda(1, "2025-07-20", "FATURADO", 5.5);
    venda(1, "2026-03-02", "TRANSMITIDO", 30);
    venda(1, "2026-03-03", "CANCELADO", 300);   // out of the billing
    venda(1, "2026-03-04", "ABERTO", 400);      // out of the billing
    venda(1, "2026-04-04", "ABERTO", 50);       // a month of open sales only
    venda(1, "2026-07-15", "FECHADO", 7);       // the window's last day
    venda(1, "2026-07-16", "FECHADO", 2000);    // after it
    venda(2, "2025-08-10", "FECHADO", 900);     // another company

    const TSeriesDemonstrativo s = servico().UltimosDozeMeses(1, {2026, 6, 15});
    EXPECT_EQ(meses(s.Faturamento, false), QStringList({"JULHO/2025=15,50", "MARÇO/2026=30,00", "JULHO/2026=7,00"}));
    // Sales beside purchases count the sales: neither the cancelled nor the open ones.
    EXPECT_EQ(meses(s.CompraVenda, true), QStringList({"JULHO/2025=15,50/0,00", "MARÇO/2026=30,00/0,00",
                                                       "JULHO/2026=7,00/0,00"}));
}

TEST_F(DemonstrativosTest, VendasEComprasPorMes)
{
    compra(1, "2025-08-05", 120);               // a month with purchases only
    compra(1, "2025-08-25", 30.25);
    venda(1, "2025-09-01", "FECHADO", 80);      // a month with sales only
    venda(1, "2025-10-01", "FECHADO", 10);      // and one with both
    compra(1, "2025-10-31", 4);
    venda(1, "2025-11-01", "CANCELADO", 10);    // only cancelled sales: no month
    compra(2, "2025-11-01", 55);                // another company
    compra(1, "2025-06-30", 99);                // before the window

    const TSeriesDemonstrativo s = servico().UltimosDozeMeses(1, {2026, 6, 15});
    EXPECT_EQ(meses(s.CompraVenda, true), QStringList({"AGOSTO/2025=0,00/150,25", "SETEMBRO/2025=80,00/0,00",
                                                       "OUTUBRO/2025=10,00/4,00"}));
    EXPECT_EQ(meses(s.Faturamento, false), QStringList({"SETEMBRO/2025=80,00", "OUTUBRO/2025=10,00"}));
}

TEST_F(DemonstrativosTest, DREPorContaSomaCadaOrigemUmaVez)
{
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (2, 'DESPESAS', '-')");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (10, 'VENDAS', 1)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (20, 'FORNECEDORES', 2)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (30, 'FORA DO DRE', 0)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (40, 'SEM MOVIMENTO', 1)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (50, 'RECEBIMENTOS', 1)");

    // Account 10: two sales (of two companies) and three payables.
    venda(1, "2026-02-10", "FECHADO", 100, 0, "SAIDA", 10);
    venda(2, "2026-02-11", "FECHADO", 50, 0, "SAIDA", 10);
    venda(1, "2026-03-01", "FECHADO", 999, 0, "SAIDA", 10); // after the period
    for (double v : {1.0, 2.0, 4.0})
        executar("INSERT INTO FIN_CTAPAGAR (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO) "
                 "VALUES (1, 10, :P0, :P0, 'SIM', '2026-02-15')", {v});
    // Account 20: a purchase and a payable.
    compra(1, "2026-02-20", 80, 20);
    executar("INSERT INTO FIN_CTAPAGAR (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, "
             "DESPESAS_JUROSVALOR, DESPESAS_MULTA) VALUES (1, 20, 20, 20, 'SIM', '2026-02-21', 500, 500)");
    // Account 30 is outside the statement, though it has paid titles and sales.
    executar("INSERT INTO FIN_CTAPAGAR (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO) "
             "VALUES (1, 30, 60, 60, 'SIM', '2026-02-15')");
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO) "
             "VALUES (1, 30, 70, 70, 'SIM', '2026-02-15')");
    venda(1, "2026-02-10", "FECHADO", 300, 0, "SAIDA", 30);
    // Account 50: receivables with their own interest and fines.
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, "
             "DESPESAS_JUROSVALOR, DESPESAS_MULTA) VALUES (1, 50, 200, 203, 'SIM', '2026-02-05', 2, 1)");
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO) "
             "VALUES (1, 50, 100, 100, 'SIM', '2026-02-06')");
    // A receivable cancelled with its sale carries the cancellation day as its payment day and
    // received nothing: it is in no account.
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, VALOR_SALDO, QUITADO, "
             "DATA_PAGTO, MOTIVO_BAIXA, DESPESAS_JUROSVALOR) VALUES (1, 50, 130, 0, 0, 'CENCELADO', '2026-02-07', "
             "999, 3)");

    // Each company's figures are its own, as the cards above them (the other company sold 50,00).
    const auto porConta = [&](int empresa) {
        QStringList linhas;
        for (const TLinhaDRE& l : servico().DREPorConta(empresa, {2026, 2, 1}, {2026, 2, 28}))
            linhas << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
        return linhas;
    };
    EXPECT_EQ(porConta(1), QStringList({"1 RECEBIMENTOS 303.00", "1 VENDAS 107.00", "2 FORNECEDORES 100.00"}));
    EXPECT_EQ(porConta(2), QStringList({"1 VENDAS 50.00"}));

    // SP_DRE through the service: its rows in order of code.
    const auto dre = [&](int empresa) {
        QStringList linhas;
        for (const TLinhaDRE& l : servico().LinhasDRE(empresa, {2026, 2, 1}, {2026, 2, 28}))
            linhas << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
        return linhas;
    };
    EXPECT_EQ(dre(1), QStringList({"1 RECEITA BRUTA 396.00", "2 DESPESAS -100.00"}));
    EXPECT_EQ(dre(2), QStringList({"1 RECEITA BRUTA 50.00", "2 DESPESAS 0.00"}));
}

// Each movement of money is counted once, from one source: a sale at its document's total and a
// purchase at its posted note's, never again as their titles are paid (in part, in full, a
// remainder of a partial payment carrying its purchase); a title of its own (a rent paid) counts
// when it is paid. Both statements give the same figures at every stage, the documents' as the
// dashboard reads them.
TEST_F(DemonstrativosTest, DocumentoContaUmaVezQuandoSeusTitulosSaoPagos)
{
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (2, 'DESPESAS', '-')");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (205, 'VENDAS', 1)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (229, 'COMPRAS DE MERCADORIAS', 2)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (300, 'ALUGUEL', 2)");
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, ID_PLANO_CONTAS) "
             "VALUES (41, 1, '2026-02-10', 'TRANSMITIDO', 'SAIDA', 100, 205)");
    for (int parcela : {1, 2})
        executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, DOCUMENTO, ID_PLANO_CONTA, VALOR, VALOR_SALDO, "
                 "QUITADO) VALUES (:P0, 1, 41, :P1, 205, 50, 50, 'NAO')",
                 {parcela, QStringLiteral("41/00%1").arg(parcela)});
    executar("INSERT INTO COMPRAS (CODIGO, EMPRESA, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO) "
             "VALUES (7, 1, '2026-02-11', 29, 229, 'SIM')");
    for (int parcela : {1, 2})
        executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, IDCOMPRA, DOCUMENTO, ID_PLANO_CONTA, VALOR, VALOR_SALDO, "
                 "QUITADO) VALUES (:P0, 1, 7, :P1, 229, 14.50, 14.50, 'NAO')",
                 {parcela, QStringLiteral("7/00%1").arg(parcela)});
    // the rent, a payable of its own, paid in the period
    executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, DOCUMENTO, ID_PLANO_CONTA, VALOR, VALOR_PAGO, VALOR_SALDO, "
             "QUITADO, DATA_PAGTO) VALUES (9, 1, 'ALUGUEL', 300, 300, 300, 0, 'SIM', '2026-02-05')");

    const auto pagar = [&](const char* tabela, int codigo, double valor) {
        executar(QStringLiteral("UPDATE %1 SET QUITADO = 'SIM', VALOR_PAGO = :P0, VALOR_SALDO = 0, "
                                "DATA_PAGTO = '2026-02-15' WHERE CODIGO = :P1")
                     .arg(QString::fromLatin1(tabela)),
                 {valor, codigo});
    };
    const struct
    {
        const char* etapa;
        std::function<void()> fazer;
    } etapas[] = {
        {"nada pago", [] {}},
        {"uma parcela de cada paga",
         [&] {
             pagar("FIN_CTARECEBER", 1, 50);
             pagar("FIN_CTAPAGAR", 1, 14.50);
         }},
        {"a outra paga em parte, o resto numa parcela complementar da compra",
         [&] {
             pagar("FIN_CTAPAGAR", 2, 10);
             executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, IDCOMPRA, DOCUMENTO, ID_PLANO_CONTA, VALOR, "
                      "VALOR_SALDO, QUITADO, COMPLEMENTAR) VALUES (3, 1, 7, '7/002-[P]', 229, 4.50, 4.50, 'NAO', 'SIM')");
             pagar("FIN_CTAPAGAR", 3, 4.50);
         }},
        {"tudo pago", [&] { pagar("FIN_CTARECEBER", 2, 50); }},
    };
    const QDate inicio(2026, 2, 1), fim(2026, 2, 28);
    for (const auto& e : etapas) {
        SCOPED_TRACE(e.etapa);
        e.fazer();
        QStringList dre, contas;
        for (const TLinhaDRE& l : servico().LinhasDRE(1, inicio, fim))
            dre << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
        for (const TLinhaDRE& l : servico().DREPorConta(1, inicio, fim))
            contas << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
        EXPECT_EQ(dre, QStringList({"1 RECEITA BRUTA 100.00", "2 DESPESAS -329.00"}));
        EXPECT_EQ(contas, QStringList({"1 VENDAS 100.00", "2 ALUGUEL 300.00", "2 COMPRAS DE MERCADORIAS 29.00"}));
        // the documents as the dashboard reads them: the same sale and purchase, once
        EXPECT_EQ(valor("SELECT SUM(VALOR) FROM VIEW_FIGURAS_VENDAS WHERE EMPRESA = 1"), "100");
        EXPECT_EQ(valor("SELECT SUM(VALOR) FROM VIEW_FIGURAS_COMPRAS WHERE EMPRESA = 1"), "29");
    }
}

// Which sales the sales-and-purchases chart and the income statement count, by the status the sale
// was left with: a denied NFC-e and a sale still open are sold in neither (nor in the cards and the
// billing series); a sale in contingency is sold; a cancelled sale is not in the sales series, and
// on both halves of the income statement it was issued (the company's sales account) and is
// deducted (the account its cancellation moved it to).
TEST_F(DemonstrativosTest, ADeniedOrOpenSaleIsSoldInNoStatement)
{
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (3, 'CANCELAMENTOS', '+')");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (10, 'VENDAS', 1)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (11, 'VENDAS CANCELADAS', 3)");
    executar("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, PLA_CONTAS_VENDASPADRAO, PLA_CONTAS_VENDACANCELADA) "
             "VALUES (1, 10, 11) MATCHING (EMPRESA)");
    const struct
    {
        const char* caso;
        const char* status;
        const char* operacao;
        int conta;
        const char* serie;   // the month of the chart ("" when there is none)
        const char* porConta; // the statement by account
        const char* dre;      // SP_DRE's rows
    } casos[] = {
        {"transmitida", "TRANSMITIDO", "SAIDA", 10, "FEVEREIRO/2026=21,15/0,00", "1 VENDAS 21.15", "1 RECEITA BRUTA 21.15|3 CANCELAMENTOS 0.00"},
        {"em contingência", "CONTIGENCIA", "SAIDA", 10, "FEVEREIRO/2026=21,15/0,00", "1 VENDAS 21.15", "1 RECEITA BRUTA 21.15|3 CANCELAMENTOS 0.00"},
        {"denegada", "DENEGADO", "SAIDA", 10, "", "", "1 RECEITA BRUTA 0.00|3 CANCELAMENTOS 0.00"},
        {"aberta", "ABERTO", "SAIDA", 10, "", "", "1 RECEITA BRUTA 0.00|3 CANCELAMENTOS 0.00"},
        {"cancelada", "CANCELADO", "CANCELADO", 11, "", "1 VENDAS 21.15|3 VENDAS CANCELADAS 21.15", "1 RECEITA BRUTA 21.15|3 CANCELAMENTOS -21.15"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar("DELETE FROM VENDAS");
        venda(1, "2026-02-10", c.status, 21.15, 0, c.operacao, c.conta);

        const TSeriesDemonstrativo s = servico().UltimosDozeMeses(1, {2026, 2, 28});
        EXPECT_EQ(meses(s.CompraVenda, true).join('|'), QString::fromUtf8(c.serie));
        QStringList porConta;
        for (const TLinhaDRE& l : servico().DREPorConta(1, {2026, 2, 1}, {2026, 2, 28}))
            porConta << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
        EXPECT_EQ(porConta.join('|'), QString::fromUtf8(c.porConta));
        QStringList dre;
        for (const TLinhaDRE& l : servico().LinhasDRE(1, {2026, 2, 1}, {2026, 2, 28}))
            dre << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
        EXPECT_EQ(dre.join('|'), QString::fromUtf8(c.dre));
    }
}

// A return to the supplier (finNFe 4: FINALIDADE '3', an exit closed 'FECHADO', CFOP 5202) and an
// adjustment leave by the same exit operation but sell nothing: they are in no card, no month of
// the series, no line of the income statement and no account of the grid; the sale beside them is.
TEST_F(DemonstrativosTest, DevolucaoEAjusteNaoSaoVenda)
{
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (10, 'VENDAS', 1)");
    venda(1, "2026-02-10", "FECHADO", 100, 40, "SAIDA", 10);
    const auto outra = [&](const char* finalidade, double total) {
        executar("INSERT INTO VENDAS (EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, VLR_CUSTO_PRODUTO, ID_PLANO_CONTAS, "
                 "FINALIDADE) VALUES (1, '2026-02-11', 'FECHADO', 'SAIDA', :P0, :P0, 10, :P1)",
                 {total, QString::fromLatin1(finalidade)});
    };
    outra("3", 150); // the return
    outra("2", 30);  // an adjustment
    const QDate inicio(2026, 2, 1), fim(2026, 2, 28);

    const TCartoesDemonstrativo c = servico().Cartoes(1, inicio, fim);
    EXPECT_EQ(c.QtdClientes, 1);
    EXPECT_EQ(c.TotalNF.formatBR(), "100,00");
    EXPECT_EQ(c.LucroBruto.formatBR(), "60,00");
    EXPECT_EQ(c.TicketMedio.formatBR(), "100,00");
    const TSeriesDemonstrativo serie = servico().UltimosDozeMeses(1, {2026, 2, 15});
    EXPECT_EQ(meses(serie.Faturamento, false), QStringList({"FEVEREIRO/2026=100,00"}));
    EXPECT_EQ(meses(serie.CompraVenda, true), QStringList({"FEVEREIRO/2026=100,00/0,00"}));
    QStringList dre, contas;
    for (const TLinhaDRE& l : servico().LinhasDRE(1, inicio, fim))
        dre << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
    for (const TLinhaDRE& l : servico().DREPorConta(1, inicio, fim))
        contas << QStringLiteral("%1 %2 %3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor, 0, 'f', 2);
    EXPECT_EQ(dre, QStringList({"1 RECEITA BRUTA 100.00"}));
    EXPECT_EQ(contas, QStringList({"1 VENDAS 100.00"}));
}

} // namespace
} // namespace tolv::finance
