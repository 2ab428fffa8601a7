// Generating and recalculating price tables without a window, on the program's database: the
// price of a row under each adjustment, which products a run takes, a stop, a failing write, and
// what the toolbox reads back.
#include "TabelaPrecoFixture.h"

#include "app/utilitarios/Utilitarios.h"
#include "masterdata/precos/PrecoTabela.h"
#include "masterdata/precos/ProcessoTabelaPreco.h"

#include <optional>

using namespace tolv;
using core::Currency;
using masterdata::TProcessoTabelaPreco;

namespace {

// Runs TProcessoTabelaPreco over the fixture's six products, four of which have a usable
// reference, and compares what ends up in TPRECO_REFERENCIAS. The database tests create a table
// header with tabela(), run Gerar or Recalcular, then read the rows back, so they check stored
// results; one test calls the price functions directly. The two runs end differently on a failing
// write: Gerar restores the previous rows, Recalcular keeps those already rewritten. The progress
// callback both records a run and is the place from which it is stopped.
class ProcessoTabelaPrecoTest : public test::TabelaPrecoFixture {};

struct CasoPreco
{
    const char* ajuste;
    double percentual;
    double preco;
    // Compared as text, so it needs exactly the four decimals that the query's cast produces.
    const char* esperado; // the row's price as stored
};

TEST_F(ProcessoTabelaPrecoTest, PrecoDaLinhaPorAjuste)
{
    // The rounding cases tell apart methods that mostly agree. 21.25 less 10% is 19.125, a tie
    // that goes to the even 19.12 where half-up would give 19.13. 17.305 plus 10% is 19.0355 and
    // gives 19.04; rounding the price to 17.30 first would give 19.03.
    const CasoPreco casos[] = {
        {"DESCONTO", 10, 10.00, "9.0000"},  {"ACRECIMO", 10, 10.00, "11.0000"}, {"NAO", 10, 10.00, "10.0000"},
        {"DESCONTO", 10, 0.00, "0.0000"},   {"ACRECIMO", 10, 0.00, "0.0000"},   {"DESCONTO", 0, 10.00, "10.0000"},
        {"ACRECIMO", 0, 10.00, "10.0000"},  {"DESCONTO", 5, 3.33, "3.1600"},    {"DESCONTO", 100, 10.00, "0.0000"},
        // Money kept as shown: two decimals, rounded once by ABNT NBR 5891.
        {"DESCONTO", 10, 21.15, "19.0400"}, {"DESCONTO", 10, 10.555, "9.5000"}, {"ACRECIMO", 10, 17.305, "19.0400"},
        {"DESCONTO", 10, 21.25, "19.1200"}, {"NAO", 0, 3.335, "3.3400"},
    };
    const int codigo = tabela("VAREJO");
    // One processor and one table serve all the cases, so each run must read the header and the
    // product price again and replace the row left by the case before.
    TProcessoTabelaPreco processo(banco());
    for (const CasoPreco& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2% de %3").arg(caso.ajuste).arg(caso.percentual).arg(caso.preco).toStdString());
        // Product 1 is the one with reference A1, the row read back below.
        executar("UPDATE CAD_PRODUTOS SET PRC_VENDA = :P0 WHERE CODIGO = 1", {caso.preco});
        executar("UPDATE TPRECO SET AJUSTE_TIPO = :P0, AJUSTE_VALOR = :P1 WHERE CODIGO = :P2",
                 {QString::fromLatin1(caso.ajuste), caso.percentual, codigo});
        processo.Gerar(codigo, std::nullopt, std::nullopt);
        EXPECT_EQ(valor("SELECT CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)) FROM TPRECO_REFERENCIAS WHERE CODIGO = :P0 AND "
                        "REFERENCIA = 'A1'",
                        {codigo}),
                  caso.esperado);
    }
}

// The two functions differ when no adjustment can be applied. For an unknown adjustment type or a
// negative price, CalcularPrecoTabela gives zero while RecalcularItem hands the price back
// unchanged, so -5 stays -5. With a known type and a positive price the percentage applies: 10
// plus 10% is 11.
TEST(PrecoTabela, RecalculoMantemOPrecoOndeAGeracaoDaZero)
{
    EXPECT_EQ(masterdata::CalcularPrecoTabela("OUTRO", 10, 10), Currency());
    EXPECT_EQ(masterdata::RecalcularItem("OUTRO", 10, 10), Currency(10));
    EXPECT_EQ(masterdata::CalcularPrecoTabela("DESCONTO", 10, -5), Currency());
    EXPECT_EQ(masterdata::RecalcularItem("DESCONTO", 10, -5), Currency(-5));
    EXPECT_EQ(masterdata::RecalcularItem("ACRECIMO", 10, 10), Currency(11));
}

TEST_F(ProcessoTabelaPrecoTest, SelecaoDeProdutos)
{
    const int codigo = tabela("ATACADO");
    TProcessoTabelaPreco processo(banco());
    struct Caso
    {
        // An empty optional means no filter on that column, while 0 is a real filter that matches
        // no product; the two must not be merged. When both are set, a product has to match both.
        std::optional<int> grupo, subGrupo;
        QStringList referencias;
    } casos[] = {
        // Every product with a reference, of any company; never those without one.
        {std::nullopt, std::nullopt, {"A1", "A2", "B1", "C1"}},
        {1, std::nullopt, {"A1", "A2"}},
        {std::nullopt, 1, {"A1", "B1"}},
        {2, 2, {"C1"}},
        {0, std::nullopt, {}}, // "Selecionar" with no group chosen
    };
    // All cases write to the same table, so an exact match also shows that the rows of the
    // previous selection are gone. The last case therefore leaves the table empty.
    for (const Caso& caso : casos) {
        const auto resultado = processo.Gerar(codigo, caso.grupo, caso.subGrupo);
        EXPECT_EQ(resultado.Linhas, int(caso.referencias.size()));
        EXPECT_FALSE(resultado.Parado);
        EXPECT_EQ(linhas("SELECT REFERENCIA FROM TPRECO_REFERENCIAS WHERE CODIGO = :P0 ORDER BY REFERENCIA", {codigo}),
                  caso.referencias);
    }
    // Descriptions and the time of writing come with the rows.
    processo.Gerar(codigo, 2, std::nullopt);
    EXPECT_EQ(linhasDaTabela(codigo), (QStringList{"B1|PARAFUSO|20.0000", "C1|PREGO DA LOJA DOIS|7.0000"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TPRECO_REFERENCIAS WHERE CODIGO = :P0 AND DTPRECOALTERADO IS NULL", {codigo}), "0");
}

TEST_F(ProcessoTabelaPrecoTest, ParadaGuardaAsLinhasEscritasEOProgressoContaCadaLinha)
{
    const int codigo = tabela("ATACADO");
    const int outra = tabela("OUTRA");
    // A second, fully generated table stands beside the first to show that a run touches only the
    // rows of its own code.
    TProcessoTabelaPreco(banco()).Gerar(outra, std::nullopt, std::nullopt);
    TProcessoTabelaPreco processo(banco());
    QList<QPair<int, int>> avisos;
    processo.DefinirProgresso([&](int feitos, int total) {
        avisos << qMakePair(feitos, total);
        // The stop is asked from inside the callback, after the third row is counted and before
        // the fourth is written. It is not an error: the run returns normally with Parado set and
        // its three rows stored.
        if (feitos == 3)
            processo.Parar();
    });
    const auto resultado = processo.Gerar(codigo, std::nullopt, std::nullopt);
    EXPECT_TRUE(resultado.Parado);
    EXPECT_EQ(resultado.Linhas, 3);
    // The reading before the first row and the commit have no count to show.
    constexpr int ocupado = TProcessoTabelaPreco::Ocupado;
    // The pairs in order are the reading, when the total is still unknown and given as 0, then the
    // start at 0 of 4, one notice for each row, and the commit.
    EXPECT_EQ(avisos, (QList<QPair<int, int>>{{ocupado, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {ocupado, 4}}));
    EXPECT_EQ(processo.ContarLinhas(codigo), 3);
    EXPECT_EQ(processo.ContarLinhas(outra), 4);

    // Over existing rows, their deletion comes first, without a count.
    avisos.clear();
    processo.DefinirProgresso([&](int feitos, int total) { avisos << qMakePair(feitos, total); });
    // The same processor is used after a stop, and this run reaches 4 of 4, so an earlier Parar
    // does not carry over to the next Gerar.
    processo.Gerar(codigo, std::nullopt, std::nullopt);
    EXPECT_EQ(avisos, (QList<QPair<int, int>>{{ocupado, 0}, {ocupado, 4}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {ocupado, 4}}));
}

TEST_F(ProcessoTabelaPrecoTest, FalhaNaGeracaoDevolveAsLinhasAnteriores)
{
    const int codigo = tabela("ATACADO", "DESCONTO", 10);
    TProcessoTabelaPreco processo(banco());
    // Only group 1 is generated first, so the rows to be restored differ from those the failing
    // run would write.
    processo.Gerar(codigo, 1, std::nullopt);
    const QStringList antes = linhasDaTabela(codigo);
    ASSERT_EQ(antes, (QStringList{"A1|TINTA BRANCA|9.0000", "A2|TINTA AZUL|0.0000"}));

    recusarReferencia("B1"); // the third product in reference order
    int escritas = 0;
    // Keeps the last count reported. Busy notices land here too, so the 2 expected below also
    // means that no commit notice followed the failure.
    processo.DefinirProgresso([&](int feitos, int) { escritas = feitos; });
    EXPECT_ANY_THROW(processo.Gerar(codigo, std::nullopt, std::nullopt));
    // A1 and A2 had already been written when B1 was refused, so the unchanged rows come from
    // undoing work and not from a refusal before the start.
    EXPECT_EQ(escritas, 2);
    EXPECT_EQ(linhasDaTabela(codigo), antes);
}

TEST_F(ProcessoTabelaPrecoTest, RecalculoUsaOsPrecosAtuaisEZeraProdutosQueSumiram)
{
    const int codigo = tabela("ATACADO", "ACRECIMO", 10);
    TProcessoTabelaPreco processo(banco());
    processo.Gerar(codigo, std::nullopt, std::nullopt);
    EXPECT_EQ(linhasDaTabela(codigo), (QStringList{"A1|TINTA BRANCA|11.0000", "A2|TINTA AZUL|0.0000", "B1|PARAFUSO|22.0000",
                                                   "C1|PREGO DA LOJA DOIS|7.7000"}));
    executar("UPDATE CAD_PRODUTOS SET PRC_VENDA = 12 WHERE CODIGO = 1");
    executar("UPDATE CAD_PRODUTOS SET PRC_VENDA = 30 WHERE CODIGO = 2");
    // The product goes but its table row stays: recalculation still counts it among the four,
    // keeps its description and sets its price to zero.
    executar("DELETE FROM CAD_PRODUTOS WHERE CODIGO = 3");
    const auto resultado = processo.Recalcular(codigo);
    EXPECT_EQ(resultado.Linhas, 4);
    // Prices start from the product register, not from the stored row: A2 was stored as zero and
    // becomes 33, which is 30 plus 10%.
    EXPECT_EQ(linhasDaTabela(codigo), (QStringList{"A1|TINTA BRANCA|13.2000", "A2|TINTA AZUL|33.0000", "B1|PARAFUSO|0.0000",
                                                   "C1|PREGO DA LOJA DOIS|7.7000"}));

    // A failing write keeps the rows recalculated before it.
    executar("UPDATE CAD_PRODUTOS SET PRC_VENDA = 100");
    // The trigger also fires on updates, so it stops the recalculation at B1. A1 and A2 come
    // earlier in reference order and keep their new 110; C1 comes later and still has 7.70.
    recusarReferencia("B1");
    EXPECT_ANY_THROW(processo.Recalcular(codigo));
    EXPECT_EQ(linhasDaTabela(codigo), (QStringList{"A1|TINTA BRANCA|110.0000", "A2|TINTA AZUL|110.0000",
                                                   "B1|PARAFUSO|0.0000", "C1|PREGO DA LOJA DOIS|7.7000"}));
}

TEST_F(ProcessoTabelaPrecoTest, UtilitariosLeemOQueFoiGerado)
{
    const int codigo = tabela("ATACADO", "DESCONTO", 10);
    TProcessoTabelaPreco(banco()).Gerar(codigo, std::nullopt, std::nullopt);
    db::Transaction t(banco());
    // Started after the run, so the generated rows are already committed when this transaction
    // reads them.
    t.start();
    // The reference is matched without regard to surrounding blanks or letter case: " b1 " finds
    // B1.
    EXPECT_TRUE(app::TUtilitarios::ValidaReferenciaTabela(t, codigo, " b1 "));
    EXPECT_DOUBLE_EQ(app::TUtilitarios::RetornaReferenciaPrecoTabela(t, codigo, "B1"), 18.0);
    EXPECT_FALSE(app::TUtilitarios::ValidaReferenciaTabela(t, codigo, "ZZ"));
    t.commit();
}

} // namespace
