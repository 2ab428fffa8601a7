// One day of trading, every kind of kept document written as the program's issue, closing and
// cancellation leave it, read through every figure of the owner's screens (the dashboard, the
// statements' cards, series, income statement and its grid) and of the shift (the sales F7 and the
// closing count): each figure is the sum worked out apart from the rows below, and the screens agree
// with each other, with the company's cancelled-sales account set and empty, the documents' titles
// paid (counted by their documents, never again).
#include "PainelFixture.h"

#include "finance/caixa/VendasCaixa.h"
#include "finance/demonstrativos/Demonstrativos.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "operations/painel/DmDashboard.h"
#include "platform/db/Transaction.h"
#include "support/NFeAutorizada.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tolv;
using core::Currency;
using operations::TdmDashboard;
using operations::TPeriodo;

namespace {

constexpr int kContaVendas = 910;
constexpr int kContaCanceladas = 911;
constexpr int kContaCompras = 920;
constexpr int kCaixa = 7;

// A kept document of the day and what it must count as, stated by hand: +1 a sale or a
// complementary note, -1 a customer's return, 0 nothing.
struct Documento
{
    const char* caso;
    const char* tipoNF;    // NFCE, NFE
    const char* status;
    const char* operacao;
    const char* finalidade;
    const char* situacao;  // NFE_SITUACAOCODIGO
    double total;
    double custo;
    int produto;           // its one item's product
    double quantidade;
    double icms;           // the item's ICMS value (18 %)
    int efeito;
    bool cliente;          // a customer served (a sale)
    bool temCusto;         // its cost counts (a complementary note carries no goods)
};

const Documento kDia[] = {
    {"NFC-e autorizada", "NFCE", "TRANSMITIDO", "SAIDA", "0", "100", 100, 40, 1, 10, 18, +1, true, true},
    {"NF-e de devolução do cliente, parcial", "NFE", "FECHADO", "ENTRADA", "3", "100", 40, 16, 1, 4, 7.2, -1, false, true},
    {"NF-e autorizada", "NFE", "FECHADO", "SAIDA", "0", "100", 50, 20, 2, 5, 9, +1, true, true},
    {"NF-e complementar", "NFE", "FECHADO", "SAIDA", "1", "100", 15, 6, 2, 0, 2.7, +1, false, false},
    {"NFC-e em contingência", "NFCE", "CONTIGENCIA", "SAIDA", "0", "7", 25, 10, 1, 2.5, 4.5, +1, true, true},
    {"NFC-e cancelada", "NFCE", "CANCELADO", "CANCELADO", "0", "3", 30, 12, 3, 50, 5.4, 0, false, true},
    {"NFC-e denegada", "NFCE", "DENEGADO", "SAIDA", "0", "302", 12.5, 5, 3, 100, 2.25, 0, false, true},
    {"NF-e em contingência denegada ao ser enviada", "NFE", "DENEGADO", "SAIDA", "0", "302", 70, 30, 3, 7, 12.6, 0, false, true},
    {"NF-e denegada gravada antes como fechada", "NFE", "FECHADO", "SAIDA", "0", "110", 80, 30, 3, 8, 14.4, 0, false, true},
    {"NF-e de ajuste", "NFE", "FECHADO", "SAIDA", "2", "100", 33, 0, 3, 1, 5.94, 0, false, true},
    {"NF-e de devolução ao fornecedor", "NFE", "FECHADO", "SAIDA", "3", "100", 44, 44, 3, 2, 7.92, 0, false, true},
    {"NF-e ainda aberta", "NFE", "ABERTO", "SAIDA", "0", "1", 500, 100, 3, 9, 90, 0, false, true},
};

// A purchase of the day and whether it counts.
struct Compra
{
    const char* caso;
    const char* atualizado;
    const char* canceladaSefaz;
    double total;
    bool conta;
};

const Compra kCompras[] = {
    {"lançada", "SIM", "NAO", 300, true},
    {"lançada e estornada", "NAO", "NAO", 20, false},
    {"cancelada pelo fornecedor na SEFAZ", "SIM", "SIM", 50, false},
    {"nunca lançada", "NAO", "NAO", 7, false},
};

class FigurasDocumentosTest : public test::PainelFixture
{
protected:
    TdmDashboard modulo;

    void SetUp() override
    {
        PainelFixture::SetUp();
        // The income statement: gross revenue, the cancellations' deduction and the purchases.
        executar(QStringLiteral("DELETE FROM ESTRUTURA_DRE"));
        executar(QStringLiteral("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')"));
        executar(QStringLiteral("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (2, 'CANCELAMENTOS', '-')"));
        executar(QStringLiteral("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (3, 'COMPRAS', '-')"));
        executar(QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (:P0, 'VENDAS', 1)"),
                 {kContaVendas});
        executar(QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (:P0, 'VENDAS CANCELADAS', 2)"),
                 {kContaCanceladas});
        executar(QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, ID_DRE) VALUES (:P0, 'MERCADORIAS', 3)"),
                 {kContaCompras});
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (51, 'DINHEIRO NFE', "
                                "'FPDINHEIRO')"));
        for (int p = 1; p <= 3; ++p)
            produto(p, 1, QStringLiteral("PRODUTO %1").arg(p));
    }

    // The day written as the program leaves it; the cancelled sale moved to the cancelled-sales
    // account its cancellation read from the company (0 when the setting is empty, as the NFC-e's
    // cancellation writes it).
    void escreverDia(int contaCancelada)
    {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_VENDASPADRAO = :P0, PLA_CONTAS_VENDACANCELADA = :P1 "
                                "WHERE EMPRESA = 1"),
                 {kContaVendas, contaCancelada});
        int codigo = 0;
        for (const Documento& d : kDia) {
            ++codigo;
            const bool nfe = QLatin1String(d.tipoNF) == QLatin1String("NFE");
            const bool cancelada = QLatin1String(d.status) == QLatin1String("CANCELADO");
            executar(QStringLiteral(
                         "INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, HORA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, STATUS, "
                         "OPERACAO, FINALIDADE, NFE_SITUACAOCODIGO, TOTAL_NF, VALOR_PRODUTOS, VLR_CUSTO_PRODUTO, "
                         "ID_PLANO_CONTAS, ID_FORMAPAGTO, ID_CAIXA, ID_USUARIO, VALORDINHEIRO, NFE_NFECANCELADA) "
                         "VALUES (:P0, 1, CURRENT_DATE, CURRENT_TIME, :P1, :P2, '1', :P0, :P3, :P4, :P5, :P6, :P7, :P7, :P8, "
                         ":P9, :P10, :P11, 1, :P12, :P13)"),
                     {codigo, QString::fromLatin1(d.tipoNF), nfe ? QStringLiteral("55") : QStringLiteral("65"),
                      QString::fromLatin1(d.status), QString::fromLatin1(d.operacao), QString::fromLatin1(d.finalidade),
                      QString::fromLatin1(d.situacao), d.total, d.custo, cancelada ? contaCancelada : kContaVendas,
                      nfe ? QVariant(51) : QVariant(1), kCaixa, nfe ? QVariant(0) : QVariant(d.total),
                      cancelada ? QStringLiteral("SIM") : QStringLiteral("NAO")});
            executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE, VLR_TOTAL, ICMS, VLR_ICMS) "
                                    "VALUES (:P0, 1, :P1, :P2, :P3, 18, :P4)"),
                     {codigo, d.produto, d.quantidade, d.total, d.icms});
        }
        int compra = 0;
        for (const Compra& c : kCompras)
            executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO, "
                                    "CANCELADA_SEFAZ) VALUES (:P0, 1, CURRENT_DATE, :P1, :P2, :P3, :P4)"),
                     {++compra, c.total, kContaCompras, QString::fromLatin1(c.atualizado), QString::fromLatin1(c.canceladaSefaz)});
        // Titles of the documents paid today, on the documents' own accounts: the authorised NFC-e's
        // receivable and the posted purchase's payables (one paid in part, its remainder paid too).
        // Each document counts by its total already: its titles add nothing to any figure.
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, DOCUMENTO, ID_PLANO_CONTA, VALOR, VALOR_PAGO, "
                                "VALOR_SALDO, QUITADO, DATA_PAGTO) VALUES (1, 1, '1/001', :P0, 100, 100, 0, 'SIM', "
                                "CURRENT_DATE)"),
                 {kContaVendas});
        for (const auto& [documento, pago] : {std::pair{"1/001", 200.0}, std::pair{"1/002", 60.0}, std::pair{"1/002-[P]", 40.0}})
            executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, DOCUMENTO, ID_PLANO_CONTA, VALOR, VALOR_PAGO, "
                                    "VALOR_SALDO, QUITADO, DATA_PAGTO) VALUES (1, 1, :P0, :P1, :P2, :P2, 0, 'SIM', "
                                    "CURRENT_DATE)"),
                     {QString::fromLatin1(documento), kContaCompras, pago});
    }

    static QString dinheiro(double v) { return Currency::fromDouble(v).rounded(2).formatBR(); }
    static QString dinheiro(Currency v) { return v.rounded(2).formatBR(); }
};

TEST_F(FigurasDocumentosTest, EveryFigureCountsEachDocumentOnceAsWhatItIs)
{
    // The sums worked out apart from the rows.
    double vendas = 0, custo = 0, compras = 0, cancelada = 0;
    int clientes = 0;
    QMap<int, double> quantidades;
    for (const Documento& d : kDia) {
        vendas += d.efeito * d.total;
        if (d.temCusto)
            custo += d.efeito * d.custo;
        clientes += d.cliente ? 1 : 0;
        if (d.efeito != 0 && QLatin1String(d.finalidade) != QLatin1String("1"))
            quantidades[d.produto] += d.efeito * d.quantidade;
        if (QLatin1String(d.status) == QLatin1String("CANCELADO"))
            cancelada += d.total;
    }
    for (const Compra& c : kCompras)
        compras += c.conta ? c.total : 0;
    ASSERT_EQ(dinheiro(vendas), QStringLiteral("150,00")); // the table as meant: 100 - 40 + 50 + 15 + 25
    ASSERT_EQ(dinheiro(compras), QStringLiteral("300,00"));

    const QDate hoje = QDate::currentDate();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const TPeriodo mes = TPeriodo::MesDe(hoje);
    const struct
    {
        const char* caso;
        int contaCancelada;
    } contas[] = {{"conta de vendas canceladas definida", kContaCanceladas}, {"conta de vendas canceladas vazia", 0}};
    for (const auto& c : contas) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        executar(QStringLiteral("DELETE FROM FIN_CTAPAGAR"));
        executar(QStringLiteral("DELETE FROM VENDAS_ITENS"));
        executar(QStringLiteral("DELETE FROM VENDAS"));
        executar(QStringLiteral("DELETE FROM COMPRAS"));
        escreverDia(c.contaCancelada);
        const bool comCanceladas = c.contaCancelada > 0;

        // The dashboard.
        const auto cartoes = modulo.Cartoes(1, mes, TPeriodo::MesDe(hoje.addMonths(-1)));
        EXPECT_EQ(dinheiro(cartoes.VendasMesAtual), dinheiro(vendas));
        EXPECT_EQ(dinheiro(cartoes.ComprasMesAtual), dinheiro(compras));
        const auto dias = modulo.VendasPorDia(1, mes);
        ASSERT_EQ(dias.size(), 1);
        EXPECT_EQ(dias.first().Rotulo, QString::number(hoje.day()));
        EXPECT_EQ(dinheiro(dias.first().Valor), dinheiro(vendas));
        double especies = 0;
        for (const auto& e : modulo.FormasPagamento(1, mes))
            especies += e.Valor;
        EXPECT_EQ(dinheiro(especies), dinheiro(vendas)) << "every counted document is in the payment-form chart once";
        QStringList maisVendidos, esperados;
        for (const auto& p : modulo.ProdutosMaisVendidos(1, mes))
            maisVendidos << QStringLiteral("%1=%2").arg(p.Rotulo).arg(p.Valor);
        for (auto it = quantidades.cbegin(); it != quantidades.cend(); ++it)
            esperados << QStringLiteral("PRODUTO %1=%2").arg(it.key()).arg(it.value());
        EXPECT_EQ(maisVendidos, esperados);

        // The statements: cards, series, income statement and its grid.
        const finance::TDemonstrativos demonstrativos(banco());
        const auto cards = demonstrativos.Cartoes(1, inicio, hoje);
        EXPECT_EQ(dinheiro(cards.TotalNF), dinheiro(vendas));
        EXPECT_EQ(dinheiro(cards.LucroBruto), dinheiro(vendas - custo));
        EXPECT_EQ(cards.QtdClientes, clientes);
        const auto series = demonstrativos.UltimosDozeMeses(1, hoje);
        ASSERT_EQ(series.Faturamento.size(), 1);
        EXPECT_EQ(dinheiro(series.Faturamento.first().Total), dinheiro(vendas));
        ASSERT_EQ(series.CompraVenda.size(), 1);
        EXPECT_EQ(dinheiro(series.CompraVenda.first().Vendas), dinheiro(vendas));
        EXPECT_EQ(dinheiro(series.CompraVenda.first().Compras), dinheiro(compras));

        QStringList dre;
        for (const auto& l : demonstrativos.LinhasDRE(1, inicio, hoje))
            dre << QStringLiteral("%1 %2").arg(l.Descricao, dinheiro(l.Valor));
        // With the account set a cancelled sale shows issued and deducted, netting to zero; with it
        // empty it is in no line. Either way revenue less cancellations is the sales.
        const double bruta = vendas + (comCanceladas ? cancelada : 0);
        EXPECT_EQ(dre, (QStringList{QStringLiteral("RECEITA BRUTA ") + dinheiro(bruta),
                                    QStringLiteral("CANCELAMENTOS ") + dinheiro(comCanceladas ? -cancelada : 0),
                                    QStringLiteral("COMPRAS ") + dinheiro(-compras)}));
        QStringList grade;
        for (const auto& l : demonstrativos.DREPorConta(1, inicio, hoje))
            grade << QStringLiteral("%1 %2").arg(l.Descricao, dinheiro(l.Valor));
        QStringList gradeEsperada{QStringLiteral("VENDAS ") + dinheiro(bruta)};
        if (comCanceladas)
            gradeEsperada << QStringLiteral("VENDAS CANCELADAS ") + dinheiro(cancelada);
        gradeEsperada << QStringLiteral("MERCADORIAS ") + dinheiro(compras);
        EXPECT_EQ(grade, gradeEsperada);
        EXPECT_TRUE(demonstrativos.VendasSemLinhaDRE(1, inicio, hoje).isEmpty());

        // The shift: the sales F7 and the closing count.
        db::Transaction t(banco());
        t.start();
        const finance::TVendasCaixa turno = finance::TVendasCaixa::Ler(t, kCaixa);
        t.commit();
        EXPECT_EQ(dinheiro(turno.Vendido), dinheiro(vendas));
        EXPECT_EQ(turno.Quantidade, clientes);
        EXPECT_EQ(dinheiro(turno.Cancelado), dinheiro(cancelada));
    }
}

// A supplier's NF-e with IPI, ICMS-ST, FCP-ST, freight and a discount (products 935,52, vNF 1.026,71)
// imported from its file and posted counts, in every figure of the owner, for what the note charges:
// the income statement's purchases line and its grid, the dashboard's "Total de Compras", the
// statements' purchase series and the purchase list, as its titles and its stock do.
TEST_F(FigurasDocumentosTest, ACompraContaPeloTotalDaNota)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '09.876.543/0001-41', INSC_ESTADUAL = '244.123.456.119', "
                            "PLA_CONTAS_FORNECEDOR = :P0 WHERE EMPRESA = 1"),
             {kContaCompras});
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    QFile fixture(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/nfe-fornecedor-icms-st.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString arquivo = home.file(QStringLiteral("notas/nota.xml"));
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile nota(arquivo);
    ASSERT_TRUE(nota.open(QIODevice::WriteOnly));
    nota.write(test::NFeAutorizada(fixture.readAll()));
    nota.close();

    invoices::TImportacaoCompraXML importacao(banco());
    const int compra = importacao.ImportarXMLArquivo(arquivo);
    ASSERT_GT(compra, 0) << avisos().join(QLatin1Char('\n')).toStdString();
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = 1, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :P0"), {compra});
    invoices::TLancamentoCompra lancamento(banco());
    ASSERT_FALSE(lancamento.Gravar(compra).has_value());
    ASSERT_EQ(lancamento.AtualizarEstoqueEntrada(compra, invoices::TOperacaoEstoqueCompra::Fechamento, 1, QStringLiteral("ADMIN")),
              invoices::TResultadoEstoqueCompra::Atualizado);

    const QString vNF = QStringLiteral("1.026,71");
    // What the shop owes and what entered its stock: the note's total.
    EXPECT_EQ(dinheiro(valor(QStringLiteral("SELECT SUM(VALOR) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0"), {compra}).toDouble()),
              vNF);
    EXPECT_EQ(dinheiro(valor(QStringLiteral("SELECT SUM(VALOR_TOTAL) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :P0"), {compra})
                           .toDouble()),
              vNF);

    const QDate emissao(2025, 5, 14); // the note's date, the purchase's
    const QDate inicio(2025, 5, 1), fim(2025, 5, 31);
    EXPECT_EQ(dinheiro(modulo.Cartoes(1, TPeriodo::MesDe(emissao), TPeriodo::MesDe(emissao.addMonths(-1))).ComprasMesAtual),
              vNF);
    const finance::TDemonstrativos demonstrativos(banco());
    QStringList dre;
    for (const auto& l : demonstrativos.LinhasDRE(1, inicio, fim))
        dre << QStringLiteral("%1 %2").arg(l.Descricao, dinheiro(l.Valor));
    EXPECT_TRUE(dre.contains(QStringLiteral("COMPRAS -") + vNF)) << dre.join(QLatin1Char('\n')).toStdString();
    QStringList grade;
    for (const auto& l : demonstrativos.DREPorConta(1, inicio, fim))
        grade << QStringLiteral("%1 %2").arg(l.Descricao, dinheiro(l.Valor));
    EXPECT_EQ(grade, QStringList{QStringLiteral("MERCADORIAS ") + vNF});
    const auto series = demonstrativos.UltimosDozeMeses(1, fim);
    ASSERT_EQ(series.CompraVenda.size(), 1);
    EXPECT_EQ(dinheiro(series.CompraVenda.first().Compras), vNF);
    // The purchase list (the entry screen's "Vl. Compra").
    EXPECT_EQ(dinheiro(valor(QStringLiteral("SELECT VLR_TOTAL FROM VIEW_COMPRAS WHERE CODIGO = :P0"), {compra}).toDouble()), vNF);
}

} // namespace
