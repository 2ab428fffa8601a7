// What the returns of one NF-e may give back, through the editor: the buyer's only, every item of
// every return counted (the return's own, the unsent ones named), under the NF-e's lock when two
// terminals save at once, each sold line at its own price, each item with its line's return CFOP.
#include "invoices/nfe/NFeTestSupport.h"

#include "app/banco/TransacaoPropria.h"
#include "invoices/nfe/DevolucoesNFe.h"
#include "invoices/nfe/LinhaBanco.h"
#include "invoices/nfe/TotalItemNFe.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>

using namespace tolv;
using core::Currency;
using invoices::TDevolucoesNFe;
using invoices::TEdicaoNFe;

namespace {

// ---- A line returned in pieces ----

// The figures of a line a return gives back in its share, besides its gross and net total.
const char* const kFiguras[] = {
    "VLR_DESCONTO", "VLR_OUTROS", "BASE_ICMS", "VLR_ICMS", "VBC_FCP", "VLR_FCP", "BICMS_ST", "VLR_ICMS_ST",
    "VBC_FCPST", "VLR_FCPST", "BASE_IPI", "VLR_IPI", "BASE_PIS_ICMS", "VPIS", "BASE_COFINS_ICMS", "VCOFINS",
    "VLR_BASE_IBS_CBS", "VLR_IBS_UF", "VLR_IBS_MUN", "VLR_CBS", "VLR_BASE_IS", "VLR_IS", "VLR_FRETE", "VLR_SEGURO"};

Currency Em(const db::Row& aLinha, const QString& aColuna) { return Currency::fromDouble(aLinha.value(aColuna).toDouble()); }

// Every figure of one return piece: its gross (vProd, the net total plus the discount), the net
// total and the shared figures.
std::map<QString, Currency> FigurasDaParte(const db::Row& aParte)
{
    std::map<QString, Currency> f;
    for (const char* coluna : kFiguras)
        f[QLatin1String(coluna)] = Em(aParte, QLatin1String(coluna));
    f[QStringLiteral("VLR_TOTAL")] = Em(aParte, QStringLiteral("VLR_TOTAL"));
    f[QStringLiteral("vProd")] = f[QStringLiteral("VLR_TOTAL")] + f[QStringLiteral("VLR_DESCONTO")];
    return f;
}

// A sweep of lines sold by weight (three decimals) and by the unit, at prices of two decimals with a
// discount in percent and one of the payment form, other charges and taxes, each returned in 2 to
// 6 pieces of random sizes in random order: in every figure no piece is negative, what the pieces
// gave back never passes what the line sold, and the last piece makes it exact. Each piece's gross
// stays within a cent of its price times its quantity (the layout's tolerance) and its discount
// within its gross.
TEST(DevolucaoEmPartes, NenhumaFiguraPassaODaLinhaEAUltimaFechaExata)
{
    std::mt19937 sorteio(198);
    const auto entre = [&](qint64 de, qint64 ate) { return std::uniform_int_distribution<qint64>(de, ate)(sorteio); };
    const auto centavos = [](qint64 c) { return Currency::fromRaw(c * 100); };
    for (int caso = 0; caso < 6000; ++caso) {
        const bool pesado = caso % 2 == 0;
        const int pecas = int(entre(2, 6));
        // In thousandths of a unit: a weighed line of at least a gram a piece, a whole line of at
        // least a unit a piece.
        const qint64 milesimos = pesado ? entre(pecas, 25000) : 1000 * entre(pecas, 40);
        const Currency quantidade = Currency::fromRaw(milesimos * 10);
        const Currency preco = centavos(entre(1, 99999));
        const Currency percentual = entre(0, 2) == 0 ? Currency() : centavos(entre(0, 10000));
        const invoices::TTotalItemNFe total = invoices::CalcularTotalItem(quantidade, preco, percentual);
        const Currency bruto = core::produtoArredondado(preco, quantidade, 2);
        ASSERT_EQ(bruto, total.VLR_TOTAL + total.VLR_DESCONTO);
        // The form's discount share never passes what the item bears.
        const Currency descontoForma = centavos(entre(0, total.VLR_TOTAL.raw() / 100));
        db::Row vendido;
        vendido.insert(QStringLiteral("QUANTIDADE"), quantidade.toDouble());
        vendido.insert(QStringLiteral("VLR_UNIT"), preco.toDouble());
        vendido.insert(QStringLiteral("VLR_DESCONTO"), (total.VLR_DESCONTO + descontoForma).toDouble());
        for (const char* coluna : kFiguras)
            if (QLatin1String(coluna) != QLatin1String("VLR_DESCONTO"))
                vendido.insert(QLatin1String(coluna), centavos(entre(0, 2 * bruto.raw() / 100 + 3)).toDouble());
        std::map<QString, Currency> doVendido;
        for (const char* coluna : kFiguras)
            doVendido[QLatin1String(coluna)] = Em(vendido, QLatin1String(coluna));
        doVendido[QStringLiteral("vProd")] = bruto;
        doVendido[QStringLiteral("VLR_TOTAL")] = bruto - doVendido[QStringLiteral("VLR_DESCONTO")];

        // The pieces: random cuts of the quantity (in grams, or in units), in random order.
        const qint64 passo = pesado ? 1 : 1000;
        std::vector<qint64> cortes{0, milesimos};
        while (int(cortes.size()) < pecas + 1) {
            const qint64 corte = entre(1, milesimos / passo - 1) * passo;
            if (std::find(cortes.begin(), cortes.end(), corte) == cortes.end())
                cortes.push_back(corte);
        }
        std::sort(cortes.begin(), cortes.end());
        std::vector<qint64> tamanhos;
        for (std::size_t n = 1; n < cortes.size(); ++n)
            tamanhos.push_back(cortes[n] - cortes[n - 1]);
        std::shuffle(tamanhos.begin(), tamanhos.end(), sorteio);

        db::Row devolvido; // what the earlier pieces gave back, as the returns' items hold it
        std::map<QString, Currency> somas;
        for (std::size_t n = 0; n < tamanhos.size(); ++n) {
            SCOPED_TRACE(QStringLiteral("caso %1: %2 x %3, desconto %4 + %5, peça %6 de %7 (%8)")
                             .arg(caso)
                             .arg(quantidade.formatBR(3), preco.formatBR(2), total.VLR_DESCONTO.formatBR(2), descontoForma.formatBR(2))
                             .arg(n + 1)
                             .arg(tamanhos.size())
                             .arg(Currency::fromRaw(tamanhos[n] * 10).formatBR(3))
                             .toStdString());
            db::Row parte;
            parte.insert(QStringLiteral("ITEM"), 1);
            const Currency q = Currency::fromRaw(tamanhos[n] * 10);
            parte.insert(QStringLiteral("QUANTIDADE"), q.toDouble());
            TDevolucoesNFe::Valorar(parte, vendido, devolvido);
            const std::map<QString, Currency> figuras = FigurasDaParte(parte);
            for (const auto& [coluna, valor] : figuras) {
                ASSERT_GE(valor, Currency()) << coluna.toStdString();
                somas[coluna] += valor;
                ASSERT_LE(somas[coluna], doVendido[coluna]) << coluna.toStdString();
            }
            ASSERT_LE(figuras.at(QStringLiteral("VLR_DESCONTO")), figuras.at(QStringLiteral("vProd")));
            // vProd against price x quantity, exactly (in units of 10^-8).
            const qint64 desvio = figuras.at(QStringLiteral("vProd")).raw() * 10000 - preco.raw() * q.raw();
            ASSERT_LE(std::abs(desvio), qint64(1000000)) << "vProd " << figuras.at(QStringLiteral("vProd")).formatBR(2).toStdString();
            for (const QString coluna : {QStringLiteral("QUANTIDADE"), QStringLiteral("VLR_TOTAL")})
                devolvido.insert(coluna, (Em(devolvido, coluna) + Em(parte, coluna)).toDouble());
            for (const char* coluna : kFiguras)
                devolvido.insert(QLatin1String(coluna), (Em(devolvido, QLatin1String(coluna)) + Em(parte, QLatin1String(coluna))).toDouble());
        }
        for (const auto& [coluna, valor] : doVendido)
            ASSERT_EQ(somas[coluna], valor) << "caso " << caso << ": " << coluna.toStdString();
    }
}

class DevolucoesPorLinhaTest : public test::NFeFixture
{
protected:
    const QString chave = QStringLiteral("41261211222333000181550010000000571482139570");

    void SetUp() override
    {
        NFeFixture::SetUp();
        TProduto(2, "P2");
        TProduto(4, "P4");
        // The buyer of the sold NF-e is customer 10; 12 is another customer, 13 the same buyer
        // registered again under its CPF.
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO) "
                                "VALUES (12, 'OUTRO CLIENTE', '111.222.333-96', 'PR', 'NAO')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO) "
                                "VALUES (13, 'MARIA S.', '12345678909', 'PR', 'NAO')"));
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, STATUS, FINALIDADE, "
                                "NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, ID_CLIENTE, CLIENTE_CPFCNPJ) "
                                "VALUES (500, 1, 'NFE', 57, 'FECHADO', '0', '100', :P0, 10, '123.456.789-09')"),
                 {chave});
    }

    void TProduto(int codigo, const char* referencia) { produto(codigo, QLatin1String(referencia), QStringLiteral("PRODUTO %1").arg(codigo), 50); }

    // A line of the sold NF-e: product, quantity, price, CFOP, its ICMS at 18 % and IPI at 10 %.
    void vendido(int item, int produto, double quantidade, double unitario, int cfop = 5102)
    {
        const double total = quantidade * unitario;
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA_PRODUTO, DESCRICAO, "
                                "QUANTIDADE, VLR_UNIT, VLR_TOTAL, CFOP, ICMS, BASE_ICMS, VLR_ICMS, IPI, BASE_IPI, VLR_IPI) "
                                "VALUES (500, :P0, 1, :P1, :P2, 'VENDIDO', :P3, :P4, :P5, :P6, 18, :P5, :P7, 10, :P5, :P8)"),
                 {item, produto, QStringLiteral("P%1").arg(produto), quantidade, unitario, total, cfop, total * 0.18,
                  total * 0.10});
    }

    // A new return of the sold NF-e by customer aCliente, its header written (nothing yet given back).
    std::unique_ptr<TEdicaoNFe> novaDevolucao(int aCliente = 10, db::Database* aBanco = nullptr)
    {
        auto nfe = std::make_unique<TEdicaoNFe>(aBanco ? *aBanco : banco());
        nfe->Venda().insert(QStringLiteral("ID_CLIENTE"), aCliente);
        nfe->Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
        nfe->Venda().insert(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
        nfe->Venda().insert(QStringLiteral("OPERACAO"), QStringLiteral("ENTRADA"));
        nfe->Venda().insert(QStringLiteral("CFOP"), 1202);
        nfe->Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), chave);
        nfe->SairCliente();
        nfe->GravarVenda();
        return nfe;
    }

    static void item(TEdicaoNFe& nfe, int numero, const QString& referencia, double quantidade)
    {
        db::Row i;
        i.insert(QStringLiteral("ITEM"), numero);
        i.insert(QStringLiteral("REFERENCIA_PRODUTO"), referencia);
        i.insert(QStringLiteral("QUANTIDADE"), quantidade);
        nfe.GravarItem(i);
    }

    // A return giving back these quantities (reference, quantity) in items 1, 2, ...; its code.
    int devolver(const QList<std::pair<QString, double>>& itens, int aCliente = 10)
    {
        auto nfe = novaDevolucao(aCliente);
        int n = 0;
        for (const auto& [referencia, quantidade] : itens)
            item(*nfe, ++n, referencia, quantidade);
        return nfe->Codigo();
    }

    QString recusa(const QList<std::pair<QString, double>>& itens, int aCliente = 10)
    {
        try {
            devolver(itens, aCliente);
        } catch (const core::Error& e) {
            return core::messageOf(e);
        }
        return {};
    }

    // The given back and the total of every item of the returns of a product (cancelled ones aside):
    // "QUANTIDADE|vProd|BASE_ICMS|VLR_ICMS|VLR_IPI".
    QString somaDevolvida(int produto)
    {
        return linhas(QStringLiteral("SELECT CAST(SUM(I.QUANTIDADE) AS NUMERIC(18, 3)) || '|' || "
                                    "CAST(SUM(I.VLR_TOTAL + I.VLR_DESCONTO) AS NUMERIC(18, 2)) || '|' || "
                                    "CAST(SUM(I.BASE_ICMS) AS NUMERIC(18, 2)) || '|' || CAST(SUM(I.VLR_ICMS) AS NUMERIC(18, 2)) "
                                    "|| '|' || CAST(SUM(I.VLR_IPI) AS NUMERIC(18, 2)) FROM VENDAS_ITENS I "
                                    "JOIN VENDAS V ON V.CODIGO = I.CODIGO WHERE V.FINALIDADE = '3' AND I.ID_PRODUTO = :P0 "
                                    "AND V.NFE_SITUACAOCODIGO <> '3'"),
                      {produto})
            .value(0);
    }
};

// Only the buyer returns what an NF-e sold: another customer is refused in words, whether the
// return names the key first or its customer changes afterwards (nothing written then); the same
// buyer registered again under its CPF is the buyer. The composer asks the same rule.
TEST_F(DevolucoesPorLinhaTest, SoOCompradorDevolve)
{
    vendido(1, 2, 1, 100);
    const QString recusada = QStringLiteral("A NF-e nº 57 referenciada foi vendida a MARIA DA SILVA, e esta devolução é de "
                                            "OUTRO CLIENTE: só quem comprou devolve o que ela vendeu. Informe na devolução o "
                                            "cliente da NF-e referenciada.");
    EXPECT_EQ(recusa({{"P2", 1}}, 12), recusada);

    auto nfe = novaDevolucao(10);
    item(*nfe, 1, QStringLiteral("P2"), 1);
    nfe->Venda().insert(QStringLiteral("ID_CLIENTE"), 12);
    try {
        nfe->GravarVenda();
        ADD_FAILURE() << "the customer of a return changed to another";
    } catch (const core::Error& e) {
        EXPECT_EQ(core::messageOf(e), recusada);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_CLIENTE FROM VENDAS WHERE CODIGO = :P0"), {nfe->Codigo()}), "10");
    {
        app::TTransacaoIniciada t(banco());
        EXPECT_EQ(TDevolucoesNFe::Recusa(*t, 1, chave, nfe->Codigo(), 12), recusada);
        EXPECT_EQ(TDevolucoesNFe::Recusa(*t, 1, chave, nfe->Codigo(), 10), QString());
    }
    executar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = :P0"), {nfe->Codigo()});
    EXPECT_EQ(recusa({{"P2", 1}}, 13), QString()) << "the buyer's CPF under another code";
}

// Two items of one product in one return count together: 1 sold, two items of 1 refused on the
// second (as an order imported into a return would bring them); the sum stays what was sold.
TEST_F(DevolucoesPorLinhaTest, ItensDoMesmoProdutoNaDevolucaoContamJuntos)
{
    vendido(1, 2, 1, 100);
    auto nfe = novaDevolucao();
    item(*nfe, 1, QStringLiteral("P2"), 1);
    try {
        item(*nfe, 2, QStringLiteral("P2"), 1);
        ADD_FAILURE() << "a second item of the unit already given back";
    } catch (const core::Error& e) {
        EXPECT_EQ(core::messageOf(e), QStringLiteral("Item 2: a quantidade devolvida (1) é maior que a que resta a devolver da "
                                                     "NF-e referenciada: ela vendeu 1 e outros itens desta devolução devolvem 1."));
    }
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|100.00|100.00|18.00|10.00"));
    // Saving the return again (its key typed another way: all its items computed again) keeps it so.
    nfe->Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), QStringLiteral("4126-1211.2223.3300-0181-5500-1000-0000-5714-8213-9570"));
    nfe->GravarVenda();
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|100.00|100.00|18.00|10.00"));
}

// A return saved and never sent holds what it gives back: the next one is refused naming it; once
// it is sent its units count without a word about it; cancelled, it gives them back.
TEST_F(DevolucoesPorLinhaTest, DevolucaoNaoEnviadaENomeadaQuandoRetemAsUnidades)
{
    vendido(1, 2, 3, 100);
    const int rascunho = devolver({{"P2", 3}});
    EXPECT_EQ(recusa({{"P2", 1}}),
              QStringLiteral("Item 1: a quantidade devolvida (1) é maior que a que resta a devolver da NF-e referenciada: ela "
                             "vendeu 3 e outras devoluções já devolveram 3. A devolução de código %1, ainda não enviada à "
                             "SEFAZ, guarda 3 delas: transmita-a, ou exclua dela o que não vai ser devolvido.")
                  .arg(rascunho));
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'FECHADO', NFE_TRANSMITIDO = 'SIM', NFE_SITUACAOCODIGO = '100' "
                            "WHERE CODIGO = :P0"),
             {rascunho});
    EXPECT_EQ(recusa({{"P2", 1}}), QStringLiteral("Item 1: a quantidade devolvida (1) é maior que a que resta a devolver da NF-e "
                                                  "referenciada: ela vendeu 3 e outras devoluções já devolveram 3."));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '3', STATUS = 'CANCELADO' WHERE CODIGO = :P0"), {rascunho});
    EXPECT_EQ(recusa({{"P2", 1}}), QString());
}

// Two terminals save the last unit of one NF-e at once: the second waits for the first's lock on
// the NF-e, then reads what it wrote and is refused; only one unit is given back.
TEST_F(DevolucoesPorLinhaTest, DoisTerminaisNaoDevolvemAMesmaUnidade)
{
    vendido(1, 2, 1, 100);
    auto primeiroBanco = db::Database::attach(banco().params());
    auto segundoBanco = db::Database::attach(banco().params());
    auto primeira = novaDevolucao(10, primeiroBanco.get());
    auto segunda = novaDevolucao(10, segundoBanco.get());

    // The first terminal is in the middle of its save: it holds the NF-e and has written its item.
    db::Transaction t(*primeiroBanco);
    t.start();
    db::Row i;
    i.insert(QStringLiteral("CODIGO"), primeira->Codigo());
    i.insert(QStringLiteral("ITEM"), 1);
    i.insert(QStringLiteral("EMPRESA"), 1);
    i.insert(QStringLiteral("ID_PRODUTO"), 2);
    i.insert(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("P2"));
    i.insert(QStringLiteral("QUANTIDADE"), 1.0);
    ASSERT_TRUE(TDevolucoesNFe::ValorarItem(t, primeira->Venda(), i, 1).has_value());
    invoices::nfe::InserirLinha(t, QStringLiteral("VENDAS_ITENS"), i);

    QString erro;
    bool gravou = false;
    std::thread outro([&] {
        try {
            item(*segunda, 1, QStringLiteral("P2"), 1);
            gravou = true;
        } catch (const core::Error& e) {
            erro = core::messageOf(e);
        }
    });
    for (int tentativa = 0; tentativa < 2000; ++tentativa) {
        if (valor(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS s WHERE s.MON$STATE = 1 AND s.MON$ATTACHMENT_ID <> "
                                 "CURRENT_CONNECTION AND s.MON$SQL_TEXT CONTAINING 'WITH LOCK'"))
            != QLatin1String("0"))
            break;
        std::this_thread::yield();
    }
    t.commit();
    outro.join();

    EXPECT_FALSE(gravou);
    EXPECT_EQ(erro, QStringLiteral("Item 1: a quantidade devolvida (1) é maior que a que resta a devolver da NF-e referenciada: "
                                   "ela vendeu 1 e outras devoluções já devolveram 1. A devolução de código %1, ainda não "
                                   "enviada à SEFAZ, guarda 1 delas: transmita-a, ou exclua dela o que não vai ser devolvido.")
                       .arg(primeira->Codigo()));
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|100.00|100.00|18.00|10.00"));
}

// A product sold on two lines at different prices (1 x 100,00 and 2 x 90,00, IPI 10 %) returned
// one unit at a time: each return at its line's own price, the three adding up to the sale in
// every figure, each one's base within its own value.
TEST_F(DevolucoesPorLinhaTest, UmAUmCadaLinhaAoSeuPrecoESomamAVenda)
{
    vendido(1, 2, 1, 100);
    vendido(2, 2, 2, 90);
    QStringList devolucoes;
    for (int n = 0; n < 3; ++n) {
        const int codigo = devolver({{"P2", 1}});
        devolucoes << linhas(QStringLiteral("SELECT I.VLR_UNIT, I.VLR_TOTAL, I.BASE_ICMS, I.VLR_IPI, V.TOTAL_NF, I.ITEM_REFERENCIADO "
                                            "FROM VENDAS_ITENS I JOIN VENDAS V ON V.CODIGO = I.CODIGO WHERE I.CODIGO = :P0"),
                             {codigo});
    }
    EXPECT_EQ(devolucoes, (QStringList{"100|100|100|10|110|1", "90|90|90|9|99|2", "90|90|90|9|99|2"}));
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("3.000|280.00|280.00|50.40|28.00"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SUM(TOTAL_NF) AS NUMERIC(18, 2)) FROM VENDAS WHERE FINALIDADE = '3'")), "308.00");
    EXPECT_FALSE(recusa({{"P2", 1}}).isEmpty());
}

// Each item goes back with the return CFOP of the line it returns: a 5403 line as 1411, a 5102
// line as 1202 beside it, in one return; a buyer of another state's 6403 as 2411.
TEST_F(DevolucoesPorLinhaTest, OCFOPDoItemEODeDevolucaoDaSuaLinha)
{
    vendido(1, 2, 1, 100, 5403);
    vendido(2, 4, 1, 50, 5102);
    const int codigo = devolver({{"P2", 1}, {"P4", 1}});
    EXPECT_EQ(linhas(QStringLiteral("SELECT CFOP FROM VENDAS_ITENS WHERE CODIGO = :P0 ORDER BY ITEM"), {codigo}),
              (QStringList{"1411", "1202"}));

    const struct
    {
        int venda, destino, devolucao;
    } casos[] = {{5403, 1, 1411}, {6403, 2, 2411}, {5405, 1, 1411}, {6404, 2, 2411}, {5102, 1, 1202}, {6108, 2, 2202},
                 {5101, 1, 1201}, {5401, 1, 1410}, {5551, 1, 1553}, {7102, 3, 3202}, {5949, 1, 0}, {1202, 1, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(TDevolucoesNFe::CFOPDevolucao(c.venda, c.destino), c.devolucao) << c.venda;
}

} // namespace

namespace {

// A weighed line returned in pieces gives back what it sold and not a cent more in any figure:
// 0,750 kg at 4,99 (3,74) in three returns of 0,250 (1,25 + 1,25 + 1,24), 1,000 kg at 9,99 in
// halves, 0,750 kg at 2,70 (2,02) in thirds; the returns' totals add up to the line's.
TEST_F(DevolucoesPorLinhaTest, LinhaPesadaDevolvidaEmPartesDevolveOQueVendeu)
{
    const struct
    {
        int produto;
        double quantidade, unitario;
        int partes;
        const char *pecas, *soma, *total;
    } casos[] = {
        {6, 0.75, 4.99, 3, "1.25 1.25 1.24", "0.750|3.74|3.74|0.67|0.37", "4.11"},
        {7, 1.0, 9.99, 2, "5.00 4.99", "1.000|9.99|9.99|1.80|1.00", "10.99"},
        {8, 0.75, 2.70, 3, "0.68 0.67 0.67", "0.750|2.02|2.02|0.36|0.20", "2.22"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produto);
        const QString referencia = QStringLiteral("P%1").arg(c.produto);
        TProduto(c.produto, qPrintable(referencia));
        vendido(c.produto, c.produto, c.quantidade, c.unitario);
        QStringList pecas;
        for (int n = 0; n < c.partes; ++n) {
            const int codigo = devolver({{referencia, c.quantidade / c.partes}});
            pecas << valor(QStringLiteral("SELECT CAST(VLR_TOTAL + VLR_DESCONTO AS NUMERIC(18, 2)) FROM VENDAS_ITENS "
                                          "WHERE CODIGO = :P0"),
                           {codigo});
        }
        EXPECT_EQ(pecas.join(QLatin1Char(' ')), QLatin1String(c.pecas));
        EXPECT_EQ(somaDevolvida(c.produto), QLatin1String(c.soma));
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SUM(V.TOTAL_NF) AS NUMERIC(18, 2)) FROM VENDAS V WHERE V.FINALIDADE = '3' "
                                       "AND EXISTS (SELECT 1 FROM VENDAS_ITENS I WHERE I.CODIGO = V.CODIGO AND I.ID_PRODUTO = :P0)"),
                        {c.produto}),
                  QLatin1String(c.total));
        EXPECT_FALSE(recusa({{referencia, 0.001}}).isEmpty());
    }
}

// A product added to a return after its key is typed comes with what is left of it when that is
// less than a unit (a weighed one with 0,250 left), and with one unit when more is left.
TEST_F(DevolucoesPorLinhaTest, QuantidadeDeUmItemNovoEAteOQueResta)
{
    TProduto(6, "P6");
    vendido(1, 6, 0.75, 4.99);
    vendido(2, 2, 3, 100);
    devolver({{"P6", 0.5}});
    auto nfe = novaDevolucao();
    ASSERT_EQ(nfe->AdicionarProduto(QStringLiteral("P6"), 6, {}), TEdicaoNFe::TResultado::Ok);
    ASSERT_EQ(nfe->AdicionarProduto(QStringLiteral("P2"), 2, {}), TEdicaoNFe::TResultado::Ok);
    EXPECT_EQ(linhas(QStringLiteral("SELECT REFERENCIA_PRODUTO, CAST(QUANTIDADE AS NUMERIC(18, 3)), CAST(VLR_TOTAL AS NUMERIC(18, 2)) "
                                    "FROM VENDAS_ITENS "
                                    "WHERE CODIGO = :P0 ORDER BY ITEM"),
                     {nfe->Codigo()}),
              (QStringList{"P6|0.250|1.24", "P2|1.000|100.00"}));
}

} // namespace
