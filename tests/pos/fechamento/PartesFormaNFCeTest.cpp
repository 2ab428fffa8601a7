// A payment form's surcharge or discount through the checkout to the NFC-e authorised by the
// SEFAZ double: sales of many cheap items, small last items, items with their own discount and the
// amounts whose plan rounds a cent, paid whole by a card or store credit. Every item's share is
// between zero and what it bears, the items' figures add up to what the rows charge, vNF = vPag,
// no discount appears that nobody gave, and F7's ICMS base is the documents' vBC.
#include "pos/nfce/NFCeFixture.h"
#include "support/ConferenciaLivros.h"
#include "support/SefazQueLembra.h"

#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/fechamento/RelatorioCaixaPDV.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/venda/VendaPDV.h"

#include "app/banco/TransacaoPropria.h"

namespace tolv::test {
namespace {

using core::Currency;

Currency xml(const QString& texto) { return Currency::parse(QString(texto).replace(QLatin1Char('.'), QLatin1Char(','))); }

struct CasoForma
{
    const char* nome;
    const char* tipo;       // the form's kind
    const char* coluna;     // ACRESCIMO or DESCONTO
    double taxa;
    int parcelas;
    QList<std::pair<double, double>> itens; // value, own discount (one unit each)
    const char* figura;     // the form's figure the document carries (vOutro or the form's part of vDesc)
};

class PartesFormaNFCeTest : public NFCeFixture, public ::testing::WithParamInterface<CasoForma>
{
public:
    void SetUp() override
    {
        NFCeFixture::SetUp();
        if (HasFatalFailure())
            return;
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = NULL, ID_CAIXA = 7, CUPOM = 'SIM', "
                                "OPERACAO = 'SAIDA', EMISSAO = CURRENT_DATE, ID_CLIENTE = 1, VALORRECEBIDO = 0, "
                                "VALORDINHEIRO = 0, TROCO = 0 WHERE CODIGO = 1"));
        recarregarSessao();
        retomarVendaPendente(venda_);
    }

    void TearDown() override
    {
        venda_.reset();
        NFCeFixture::TearDown();
    }

    std::unique_ptr<pos::TVendaPDV> venda_;
};

TEST_P(PartesFormaNFCeTest, EverySaleConcludesWithSharesItsItemsBear)
{
    const CasoForma& c = GetParam();
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, %1) VALUES (21, 'FORMA', :P0, :P1)")
                 .arg(QLatin1String(c.coluna)),
             {QLatin1String(c.tipo), c.taxa});
    for (int i = 0; i < c.parcelas; ++i)
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (21, :P0)"), {30 * (i + 1)});
    executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = 21 WHERE CODIGO = 1"));
    executar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = 1"));
    Currency liquido, descontosProprios;
    for (int i = 0; i < c.itens.size(); ++i) {
        const auto [valor, desconto] = c.itens.at(i);
        inserirItem(i + 1, 10, 1, valor);
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'ARROZ', VLR_BRUTO = :P1, VLR_DESCONTO = :P2, "
                                "VLR_TOTAL = :P1 - :P2 WHERE CODIGO = 1 AND ITEM = :P0"),
                 {i + 1, valor, desconto});
        liquido += Currency::fromDouble(valor) - Currency::fromDouble(desconto);
        descontosProprios += Currency::fromDouble(desconto);
    }
    // each item's taxes on what it charges, and the sale's totals, as item entry leaves them
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        for (int i = 0; i < c.itens.size(); ++i)
            pos::ModuloPDV().CalcularImpostoItem(t, 1, i + 1);
        pos::TModuloPDV::GravarTotaisVenda(t, 1);
    });
    ASSERT_EQ(xml(venda(QStringLiteral("CAST(TOTAL_NF AS NUMERIC(15, 2))"))), liquido.rounded(2));

    test::SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    const bool cartao = QLatin1String(c.tipo) == QLatin1String("FPCARTAOCREDITO");
    const pos::TGeracaoParcelas geracao =
        cartao ? pos::TParcelamentoPDV::GerarParcelasCartao(1, 21, liquido.rounded(2), QStringLiteral("CREDITO"),
                                                            QStringLiteral("654321"), 1)
               : pos::TParcelamentoPDV::GerarParcelasCrediario(1, liquido.rounded(2));
    ASSERT_EQ(geracao.Resultado, pos::TResultadoParcelas::rpGeradas) << geracao.Mensagem.toStdString();

    QString mostrado;
    pos::TConclusaoVenda conclusao(*venda_);
    conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& t) {
        t.AtualizarTotais();
        mostrado = t.Totais().FValorVenda.formatBR(2) + QLatin1Char('|') + t.Totais().FRecebido.formatBR(2) + QLatin1Char('|')
                   + t.Totais().FValDesconto.formatBR(2);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(conclusao.ConcluirVenda()) << avisos().join('\n').toStdString();
    ASSERT_EQ(lembra.documentos().size(), 1);
    EXPECT_EQ(lembra.documentos().first().cStat, 100);
    const QString nfe = QString::fromUtf8(lembra.documentos().first().nfe);

    // the items: every share between zero and what the item bears, the figure whole
    static const QRegularExpression det(QStringLiteral("<det nItem=\"\\d+\">(.*?)</det>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    auto campo = [](const QString& texto, const char* nome) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<%1>([-\\d.]+)</%1>").arg(QLatin1String(nome))).match(texto);
        return m.hasMatch() ? xml(m.captured(1)) : Currency();
    };
    Currency outros, descontos, somaItens, somaBases;
    int n = 0;
    for (auto m = det.globalMatch(nfe); m.hasNext(); ++n) {
        const QString item = m.next().captured(1);
        const Currency vProd = campo(item, "vProd"), vDesc = campo(item, "vDesc"), vOutro = campo(item, "vOutro");
        SCOPED_TRACE(n + 1);
        EXPECT_GE(vOutro, Currency());
        EXPECT_GE(vDesc, Currency());
        EXPECT_LE(vDesc, vProd);
        outros += vOutro;
        descontos += vDesc;
        somaItens += vProd - vDesc + vOutro;
        somaBases += campo(item.section(QStringLiteral("<ICMS>"), 1), "vBC");
    }
    EXPECT_EQ(n, c.itens.size());
    const Currency cobrado = geracao.Total.rounded(2);
    const bool acrescimo = QLatin1String(c.coluna) == QLatin1String("ACRESCIMO");
    const Currency figura = acrescimo ? cobrado - liquido : liquido - cobrado;
    if (c.figura) {
        EXPECT_EQ(figura, xml(QLatin1String(c.figura)));
    }
    // what the customer is charged beyond or below the goods, and no other cent
    EXPECT_EQ(outros, acrescimo ? figura : Currency());
    EXPECT_EQ(descontos, descontosProprios + (acrescimo ? Currency() : figura));
    EXPECT_EQ(liquido + outros - (descontos - descontosProprios), cobrado);
    const QString totais = nfe.section(QStringLiteral("<ICMSTot>"), 1).section(QStringLiteral("</ICMSTot>"), 0, 0);
    EXPECT_EQ(campo(totais, "vNF"), cobrado);
    EXPECT_EQ(somaItens, cobrado);
    Currency pagos;
    static const QRegularExpression vPag(QStringLiteral("<vPag>([\\d.]+)</vPag>"));
    for (auto m = vPag.globalMatch(nfe); m.hasNext();)
        pagos += xml(m.next().captured(1));
    EXPECT_EQ(pagos, cobrado);
    // the screen: the sale as charged, received whole, its discount the items' own and the form's
    EXPECT_EQ(mostrado, cobrado.formatBR(2) + QLatin1Char('|') + cobrado.formatBR(2) + QLatin1Char('|')
                            + descontos.formatBR(2));

    // F7: the ICMS base per rate is the documents' own vBC
    confirmar();
    const pos::TDadosRelatorioCaixa f7 = app::EmLeituraPropria(banco(), [](db::Transaction& t) {
        return pos::TRelatorioCaixaPDV::Ler(t, pos::TFiltroRelatorioCaixa{1, 5, 7, QDate::currentDate()});
    });
    Currency baseF7;
    for (const auto& i : f7.Icms)
        baseF7 += i.Base;
    EXPECT_EQ(baseF7.rounded(2), somaBases);
    EXPECT_EQ(campo(totais, "vBC"), somaBases);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// The sale's sums of its items' PIS, COFINS and ICMS as the shares leave the items: after a card on
// a form that adds, on one that takes off, and after the card rows leave again; a cancelled item
// keeps its taxes, which the sums count as they always have.
class SomasComPartesTest : public PartesFormaNFCeTest
{
};

TEST_F(SomasComPartesTest, TheSalesTaxSumsAreItsItemsAfterEveryChangeOfShares)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 3 WHERE EMPRESA = 1"));
    recarregarSessao();
    executar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = 1"));
    const QList<std::pair<double, double>> itens{{19.90, 0}, {7.35, 0.35}, {0.99, 0}, {45.00, 0}};
    for (int i = 0; i < itens.size(); ++i) {
        inserirItem(i + 1, 10, 1, itens.at(i).first);
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'ARROZ', ICMS = 18, PPIS = 1.65, "
                                "PCOFINS = 7.6, IDCSTPIS = 1, IDCSTCOFINS = 1, VLR_BRUTO = :P1, VLR_DESCONTO = :P2, "
                                "VLR_TOTAL = :P1 - :P2 WHERE CODIGO = 1 AND ITEM = :P0"),
                 {i + 1, itens.at(i).first, itens.at(i).second});
    }
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        for (int i = 0; i < itens.size(); ++i)
            pos::ModuloPDV().CalcularImpostoItem(t, 1, i + 1);
    });
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET STATUS = 'C' WHERE CODIGO = 1 AND ITEM = 4"));
    app::EmTransacaoPropria(banco(), [](db::Transaction& t) { pos::TModuloPDV::GravarTotaisVenda(t, 1); });

    const QString daVenda = QStringLiteral("CAST(VLR_PIS AS NUMERIC(15, 4)) || '|' || CAST(VLR_COFINS AS NUMERIC(15, 4)) || "
                                           "'|' || CAST(ICMS_VALOR AS NUMERIC(15, 4))");
    const QString dosItens = QStringLiteral(
        "SELECT CAST(SUM(VPIS) AS NUMERIC(15, 4)) || '|' || CAST(SUM(VCOFINS) AS NUMERIC(15, 4)) || '|' || "
        "CAST(SUM(VLR_ICMS) AS NUMERIC(15, 4)) FROM VENDAS_ITENS WHERE CODIGO = 1");
    const QString semPartes = venda(daVenda);
    ASSERT_EQ(QStringList{semPartes}, linhas(dosItens));

    struct Forma
    {
        const char* coluna;
        double taxa;
    };
    for (const Forma& f : {Forma{"ACRESCIMO", 3.5}, Forma{"DESCONTO", 10}}) {
        SCOPED_TRACE(f.coluna);
        executar(QStringLiteral("DELETE FROM CAD_FORMAPAGTODIAS WHERE CODIGO = 21"));
        executar(QStringLiteral("DELETE FROM CAD_FORMAPAGTO WHERE CODIGO = 21"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, %1) VALUES "
                                "(21, 'FORMA', 'FPCARTAOCREDITO', :P0)").arg(QLatin1String(f.coluna)),
                 {f.taxa});
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (21, 30)"));
        const pos::TGeracaoParcelas cartao = pos::TParcelamentoPDV::GerarParcelasCartao(
            1, 21, Currency::parse(QStringLiteral("71,89")), QStringLiteral("CREDITO"), QStringLiteral("654321"), 1);
        ASSERT_EQ(cartao.Resultado, pos::TResultadoParcelas::rpGeradas) << cartao.Mensagem.toStdString();
        const QString comPartes = venda(daVenda);
        EXPECT_NE(comPartes, semPartes);
        EXPECT_EQ(QStringList{comPartes}, linhas(dosItens));
        pos::TParcelamentoPDV::ExcluirCartoes(1);
        EXPECT_EQ(venda(daVenda), semPartes);
        EXPECT_EQ(QStringList{semPartes}, linhas(dosItens));
    }
}

QList<std::pair<double, double>> iguais(int quantos, double valor)
{
    return QList<std::pair<double, double>>(quantos, {valor, 0});
}

QList<std::pair<double, double>> variados(int quantos)
{
    QList<std::pair<double, double>> itens;
    for (int i = 0; i < quantos; ++i)
        itens.append({double((i * 7919) % 99999 + 1) / 100, i % 5 == 0 ? double((i * 37) % 100) / 100 : 0});
    return itens;
}

INSTANTIATE_TEST_SUITE_P(
    Vendas, PartesFormaNFCeTest,
    ::testing::Values(
        CasoForma{"dezDeUmReal", "FPCARTAOCREDITO", "ACRESCIMO", 1.5, 1, iguais(10, 1), "0.15"},
        CasoForma{"seisIguaisEUmPequeno", "FPCARTAOCREDITO", "ACRESCIMO", 1.5, 3,
                  iguais(6, 5) + QList<std::pair<double, double>>{{0.05, 0}}, "0.45"},
        CasoForma{"descontoProprio", "FPCARTAOCREDITO", "DESCONTO", 10, 1, {{100, 95}, {100, 0}}, "10.50"},
        CasoForma{"cincoESetentaECinco", "FPCARTAOCREDITO", "DESCONTO", 10, 1, {{5.75, 0}}, "0.58"},
        CasoForma{"quinzeETrintaECinco", "FPCARTAOCREDITO", "ACRESCIMO", 10, 1, {{15.35, 0}}, "1.53"},
        CasoForma{"crediarioQuarentaItens", "FPCREDITOLOJA", "ACRESCIMO", 20, 6, variados(40), nullptr},
        CasoForma{"crediarioDescontoPequeno", "FPCREDITOLOJA", "DESCONTO", 0.5, 4, variados(23), nullptr}),
    [](const ::testing::TestParamInfo<CasoForma>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace tolv::test
