// The NFC-e of a sale made through the checkout's own item entry (the item row, its taxes, the
// sale's totals): what the checkout charged is the document's vNF, the sum of its written items and
// of its payments, to the cent; the rule table passes on the document as written; and a document
// SEFAZ would refuse stops before it is signed.
#include "NFCeFixture.h"

#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/NFeXmlReader.h"
#include "platform/core/Currency.h"
#include "platform/db/Query.h"
#include "pos/venda/EtiquetaBalanca.h"

#include <QRegularExpression>

#include <utility>

namespace tolv::test {
namespace {

using core::Currency;
using Par = std::pair<const char*, const char*>; // quantity, unit price

Currency dinheiro(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

class ValorCobradoNFCeTest : public NFCeFixture
{
protected:
    void SetUp() override
    {
        NFCeFixture::SetUp();
        if (HasFatalFailure())
            return;
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_ICMS = 18, UNIDADE = 'KG' WHERE CODIGO = 10"));
        gravar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = 1"));
        confirmar();
    }

    // The sale's items entered as the checkout enters them, its totals written, and its total
    // paid with exactly that much cash; returns what the checkout charged.
    // aTotais: the totals of scale labels, one per item (none: the items are priced).
    Currency vender(const QList<std::pair<Currency, Currency>>& itens, Currency aPagoAMenos = Currency(),
                    const QList<Currency>& aTotais = {})
    {
        int n = 0;
        for (const auto& [quantidade, preco] : itens) {
            db::Query produto(banco(), tr(), QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = 10"));
            produto.open();
            const std::optional<Currency> total = aTotais.isEmpty() ? std::nullopt : std::optional(aTotais.at(n));
            EXPECT_TRUE(app::TUtilitarios::SQLInserirItemVenda(tr(), 1, kVenda, ++n, quantidade, produto, true, preco, 0,
                                                               total));
            pdv->CalcularImpostoItem(tr(), kVenda, n);
        }
        pos::TModuloPDV::GravarTotaisVenda(tr(), kVenda);
        const Currency cobrado = Currency::parse(lerUm(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = 1")));
        db::Query pago(banco(), tr(), QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = :V, TROCO = 0 WHERE CODIGO = 1"));
        pago.setCurrency(QStringLiteral("V"), cobrado - aPagoAMenos);
        pago.execute();
        confirmar();
        return cobrado;
    }

    Currency vender(const QList<Par>& pares)
    {
        QList<std::pair<Currency, Currency>> itens;
        for (const auto& [q, p] : pares)
            itens.append({dinheiro(q), dinheiro(p)});
        return vender(itens);
    }

    fiscal::NotaFiscal& montar()
    {
        pos::TNFCeService& s = criarServico();
        s.PrepararVenda(info());
        s.MontarNFCe(kNumero, false);
        return pdv->FiscalNFe1().NotasFiscais().Items(0);
    }

    // Every written figure against the sale: each item's vProd is the checkout's gross, vNF and the
    // payment are the charged total, and the rule table passes on the written document.
    void conferir(fiscal::NotaFiscal& nota, Currency cobrado)
    {
        fiscal::TNFe escrita;
        fiscal::TNFeXmlReader leitor(&escrita);
        leitor.SetArquivo(nota.XMLOriginal());
        leitor.LerXml();
        const QStringList brutos = ler(QStringLiteral("SELECT VLR_BRUTO FROM VENDAS_ITENS WHERE CODIGO = 1 ORDER BY ITEM"));
        ASSERT_EQ(escrita.Det.Count(), brutos.size());
        Currency soma;
        for (int i = 0; i < escrita.Det.Count(); ++i) {
            const fiscal::TProd& prod = escrita.Det[i].Prod;
            EXPECT_EQ(prod.vProd, Currency::parse(brutos.at(i)))
                << "item " << i + 1 << ": " << prod.qCom.formatBR(3).toStdString() << " x " << prod.vUnCom;
            soma += prod.vProd - prod.vDesc;
        }
        const QRegularExpression vNF(QStringLiteral("<vNF>([^<]*)</vNF>"));
        EXPECT_EQ(vNF.match(nota.XMLOriginal()).captured(1), cobrado.formatXml(2));
        EXPECT_EQ(escrita.Total.ICMSTot.vNF, cobrado);
        EXPECT_EQ(soma, cobrado);
        EXPECT_EQ(escrita.Total.ICMSTot.vProd, Currency::parse(lerUm(QStringLiteral("SELECT VALOR_PRODUTOS FROM VENDAS WHERE CODIGO = 1"))));
        Currency pagamentos;
        for (int i = 0; i < escrita.pag.Count(); ++i)
            pagamentos += escrita.pag[i].vPag;
        EXPECT_EQ(pagamentos, cobrado);
        EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios().toStdString();
    }
};

// Weights and prices whose product falls on half a cent: the checkout rounds it once, to the even
// cent, and the document says the same.
TEST_F(ValorCobradoNFCeTest, PesosEPrecosNaMeiaCentavoSaoOQueFoiCobrado)
{
    const QList<Par> pares = {{"0,750", "2,70"}, {"0,101", "25,00"}, {"0,75", "1,10"}, {"0,75", "4,70"},
                              {"0,75", "5,90"},  {"0,75", "7,90"},   {"0,125", "100,00"}, {"2", "21,15"},
                              {"1,005", "3,99"}};
    const Currency cobrado = vender(pares);
    EXPECT_EQ(cobrado, dinheiro("78,03")) << cobrado.formatBR(2).toStdString();
    fiscal::NotaFiscal& nota = montar();
    conferir(nota, cobrado);
    EXPECT_EQ(nota.NFe().Det[0].Prod.vProd, dinheiro("2,02"));
    EXPECT_EQ(nota.NFe().Det[1].Prod.vProd, dinheiro("2,52"));
    // Each item's ICMS is its rate on the written base; the totals are the written items' sums.
    EXPECT_EQ(nota.NFe().Det[6].Imposto.ICMS.vBC, dinheiro("12,50"));
    EXPECT_EQ(nota.NFe().Det[6].Imposto.ICMS.vICMS, dinheiro("2,25"));
    EXPECT_NO_THROW({
        nota.Assinar();
        nota.Validar();
    }) << nota.ErroValidacaoCompleto().toStdString();
}

// A sweep over three-decimal weights and two-decimal prices: every pair whose product a binary
// double rounds to another cent than the exact value, sold in one sale.
TEST_F(ValorCobradoNFCeTest, VarreduraDePesosEPrecos)
{
    QList<std::pair<Currency, Currency>> itens;
    int divergentes = 0;
    for (int gramas = 1; gramas <= 3000; ++gramas) {
        for (int centavos = 50; centavos <= 3000; centavos += 10) {
            const Currency q = Currency::fromRaw(qint64(gramas) * 10);
            const Currency p = Currency::fromRaw(qint64(centavos) * 100);
            const double binario = core::arredondarABNT((gramas / 1000.0) * (centavos / 100.0), 2);
            if (Currency::fromDouble(binario) == core::produtoArredondado(q, p, 2))
                continue;
            // One pair in six of those, so the sale stays within an NFC-e's items.
            if (divergentes++ % 6 == 0)
                itens.append({q, p});
        }
    }
    ASSERT_GT(itens.size(), 40);
    ASSERT_LT(itens.size(), 990);
    const Currency cobrado = vender(itens);
    conferir(montar(), cobrado);
}

// Scale labels that carry their total, at prices per kg where no weight in grams gives that total
// back: each item is charged the label's amount, the document writes it as vProd with a quantity
// and a unit value whose product is that amount (four-decimal weights at the price when one gives
// it, else the unit value follows the total), and the sale and its payment are the labels' sum.
TEST_F(ValorCobradoNFCeTest, EtiquetaComTotalCobraOTotalDaEtiqueta)
{
    struct Caso
    {
        const char* total;
        const char* precoKg;
        const char* qCom;   // written
        const char* vUnCom; // written
    };
    const Caso casos[] = {
        {"10,00", "19,90", "0.5025", "19.9000000000"},
        {"5,00", "47,90", "0.1044", "47.9000000000"},
        {"45,00", "89,90", "0.5006", "89.9000000000"},
        {"20,00", "59,90", "0.3339", "59.9000000000"},
        {"12,49", "9,99", "1.2500", "9.9900000000"},     // a weight in grams gives it
        {"10,00", "189,90", "0.0530", "188.6792452830"}, // no four-decimal weight gives it
        {"0,01", "89,90", "0.0001", "89.9000000000"},
        {"0,01", "249,90", "0.0001", "100.0000000000"},
        {"1.234,56", "33,33", "37.0405", "33.3300000000"},
    };
    QList<std::pair<Currency, Currency>> itens;
    QList<Currency> totais;
    Currency soma;
    for (const Caso& caso : casos) {
        pos::TEtiquetaBalanca etiqueta;
        etiqueta.Produto = 10;
        etiqueta.Total = dinheiro(caso.total);
        const Currency preco = dinheiro(caso.precoKg);
        const pos::TQuantidadeEtiqueta vendido = pos::QuantidadeEtiqueta(etiqueta, preco);
        ASSERT_TRUE(vendido.Total.has_value()) << caso.total;
        EXPECT_EQ(*vendido.Total, etiqueta.Total);
        itens.append({vendido.Quantidade, preco});
        totais.append(*vendido.Total);
        soma += etiqueta.Total;
    }
    const Currency cobrado = vender(itens, Currency(), totais);
    EXPECT_EQ(cobrado, soma) << cobrado.formatBR(2).toStdString();
    EXPECT_EQ(ler(QStringLiteral("SELECT VLR_BRUTO FROM VENDAS_ITENS WHERE CODIGO = 1 ORDER BY ITEM")).size(),
              int(std::size(casos)));
    fiscal::NotaFiscal& nota = montar();
    conferir(nota, cobrado); // vProd = the row's charged gross, vNF = the sale, the rule table (629 included)

    const QString xml = nota.XMLOriginal();
    QRegularExpressionMatchIterator prod =
        QRegularExpression(QStringLiteral("<qCom>([^<]*)</qCom><vUnCom>([^<]*)</vUnCom><vProd>([^<]*)</vProd>"))
            .globalMatch(xml);
    for (const Caso& caso : casos) {
        ASSERT_TRUE(prod.hasNext()) << caso.total;
        const QRegularExpressionMatch m = prod.next();
        EXPECT_EQ(m.captured(3), dinheiro(caso.total).formatXml(2)) << caso.total << " a " << caso.precoKg;
        EXPECT_EQ(m.captured(1), QLatin1String(caso.qCom)) << caso.total << " a " << caso.precoKg;
        EXPECT_EQ(m.captured(2), QLatin1String(caso.vUnCom)) << caso.total << " a " << caso.precoKg;
    }
    EXPECT_NO_THROW({
        nota.Assinar();
        nota.Validar();
    }) << nota.ErroValidacaoCompleto().toStdString();
}

// Paid a cent short of what the items add up to: the rule table stops the document before it is
// signed, names the rule, and nothing reaches SEFAZ.
TEST_F(ValorCobradoNFCeTest, DocumentoQueASefazRecusariaParaAntesDeAssinar)
{
    vender({{dinheiro("0,750"), dinheiro("2,70")}}, dinheiro("0,01"));
    pos::TNFCeService& s = criarServico();
    EXPECT_THROW(s.NFCeEnviar(info()), pos::TParadaSilenciosa);
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(impressora.impressos, 0);
    bool mostrado = false;
    for (const QString& a : avisos())
        mostrado = mostrado || a.contains(QStringLiteral("865-Rejeição: Total dos pagamentos menor que o total da nota"));
    EXPECT_TRUE(mostrado) << avisos().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace tolv::test

namespace tolv::test {
namespace {

using core::Currency;

Currency c(double valor) { return Currency::fromDouble(valor); }

// The reform's groups of the checkout's NFC-e, one classification of the project's own table at a
// time, at the 2026 rates (IBS UF 0,1 %, IBS Mun 0 %, CBS 0,9 %).
class ReformaNFCeTest : public ValorCobradoNFCeTest
{
protected:
    void SetUp() override
    {
        ValorCobradoNFCeTest::SetUp();
        if (HasFatalFailure())
            return;
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
        recarregarSessao();
    }

    void classificar(const QString& cClassTrib)
    {
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = (SELECT MIN(ID) FROM CAD_CST_IBS_CBS "
                                "WHERE CCLASSTRIB = :P0), CUSTOM_ALIQ_IBS_UF = 0.1, CUSTOM_ALIQ_IBS_MUN = 0, "
                                "CUSTOM_ALIQ_CBS = 0.9 WHERE CODIGO = 10"),
                 {cClassTrib});
    }

    // The checkout's item entry of product 10; false when it refused the product.
    bool entrar()
    {
        db::Query produto(banco(), tr(), QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = 10"));
        produto.open();
        const bool entrou = app::TUtilitarios::SQLInserirItemVenda(tr(), 1, kVenda, 1, 2, produto, false,
                                                                   Currency::parse(QStringLiteral("21,15")), 0);
        confirmar();
        return entrou;
    }
};

TEST_F(ReformaNFCeTest, GruposEtotaisPorClassificacao)
{
    const struct
    {
        const char* cClassTrib;
        const char* cst;
        bool valores;
        double reducao;
    } casos[] = {
        {"000001", "000", true, 0},
        {"200003", "200", true, 100},
        {"200030", "200", true, 60},
        {"410001", "410", false, 0},
        {"620001", "620", false, 0},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.cClassTrib);
        gravar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = 1"));
        confirmar();
        classificar(QString::fromLatin1(k.cClassTrib));
        const Currency cobrado = vender({{Currency(2), Currency::parse(QStringLiteral("21,15"))}});
        fiscal::NotaFiscal& nota = montar();
        fiscal::TNFe escrita;
        fiscal::TNFeXmlReader leitor(&escrita);
        leitor.SetArquivo(nota.XMLOriginal());
        leitor.LerXml();
        ASSERT_EQ(escrita.Det.Count(), 1);
        const fiscal::TDetCollectionItem& d = escrita.Det[0];
        const fiscal::TIBSCBS& g = d.Imposto.IBSCBS;
        EXPECT_EQ(fiscal::CSTIBSCBSToStr(g.CST), QString::fromLatin1(k.cst));
        EXPECT_EQ(g.cClassTrib, QString::fromLatin1(k.cClassTrib));
        const fiscal::TIBSCBSTot& t = escrita.Total.IBSCBSTot;
        if (k.valores) {
            const Currency base = d.Prod.vProd - d.Prod.vDesc - d.Imposto.ICMS.vICMS - d.Imposto.PIS.vPIS
                                - d.Imposto.COFINS.vCOFINS;
            const Currency efetivaIBS = core::percentualArredondado(Currency::parse(QStringLiteral("0,1")),
                                                                    Currency(100) - c(k.reducao), 4);
            const Currency efetivaCBS = core::percentualArredondado(Currency::parse(QStringLiteral("0,9")),
                                                                    Currency(100) - c(k.reducao), 4);
            EXPECT_EQ(c(g.gIBSCBS.vBC), base);
            EXPECT_EQ(c(g.gIBSCBS.gIBSUF.gRed.pAliqEfet), k.reducao > 0 ? efetivaIBS : Currency());
            EXPECT_EQ(c(g.gIBSCBS.gCBS.gRed.pAliqEfet), k.reducao > 0 ? efetivaCBS : Currency());
            EXPECT_EQ(c(g.gIBSCBS.gIBSUF.vIBSUF), core::percentualArredondado(base, efetivaIBS));
            EXPECT_EQ(c(g.gIBSCBS.gCBS.vCBS), core::percentualArredondado(base, efetivaCBS));
            EXPECT_EQ(c(t.vBCIBSCBS), base);
            EXPECT_EQ(c(t.gIBS.gIBSUFTot.vIBSUF), c(g.gIBSCBS.gIBSUF.vIBSUF));
            EXPECT_EQ(c(t.gCBS.vCBS), c(g.gIBSCBS.gCBS.vCBS));
        } else {
            EXPECT_EQ(c(t.vBCIBSCBS), Currency());
            EXPECT_EQ(c(t.gIBS.vIBS), Currency());
            EXPECT_EQ(c(t.gCBS.vCBS), Currency());
        }
        EXPECT_EQ(escrita.Total.ICMSTot.vNF, cobrado);
        EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios().toStdString();
        EXPECT_NO_THROW({
            nota.Assinar();
            nota.Validar();
        }) << nota.ErroValidacaoCompleto().toStdString();
    }
}

// The plain case in figures: 42,30 with 7,61 of ICMS is taxed on 34,69.
TEST_F(ReformaNFCeTest, BaseSemICMS)
{
    classificar(QStringLiteral("000001"));
    vender({{Currency(2), Currency::parse(QStringLiteral("21,15"))}});
    const fiscal::TgIBSCBS& g = montar().NFe().Det[0].Imposto.IBSCBS.gIBSCBS;
    EXPECT_EQ(c(g.vBC), Currency::parse(QStringLiteral("34,69")));
    EXPECT_EQ(c(g.gIBSUF.vIBSUF), Currency::parse(QStringLiteral("0,03")));
    EXPECT_EQ(c(g.gCBS.vCBS), Currency::parse(QStringLiteral("0,31")));
}

// A classification the NFC-e cannot use is refused at the item's entry, before payment, in words;
// the sale gets no item.
TEST_F(ReformaNFCeTest, ClassificacaoQueANFCeNaoUsaRecusadaNaEntrada)
{
    const struct
    {
        const char* cClassTrib;
        const char* texto;
    } casos[] = {
        {"000003", "000003 (CST 000) não pode ser usada na NFC-e"},
        {"200001", "200001 (CST 200) não pode ser usada na NFC-e"},
        {"510001", "510001 (CST 510) não pode ser usada na NFC-e"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.cClassTrib);
        presenter.clear();
        classificar(QString::fromLatin1(k.cClassTrib));
        EXPECT_FALSE(entrar());
        EXPECT_EQ(lerUm(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 1")), QStringLiteral("0"));
        bool mostrado = false;
        for (const QString& a : avisos())
            mostrado = mostrado || (a.startsWith(QStringLiteral("Configuração Obrigatória|")) && a.contains(QString::fromUtf8(k.texto)));
        EXPECT_TRUE(mostrado) << avisos().join(QLatin1Char('\n')).toStdString();
    }
    classificar(QStringLiteral("000001"));
    executar(QStringLiteral("UPDATE CAD_CST_IBS_CBS SET ATIVO = 'NAO' WHERE CCLASSTRIB = '000001'"));
    presenter.clear();
    EXPECT_FALSE(entrar());
    EXPECT_TRUE(avisos().join(QLatin1Char('\n')).contains(QStringLiteral("000001 (CST 000) está inativa")))
        << avisos().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace tolv::test
