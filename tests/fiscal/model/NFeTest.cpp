/*
 * Pins down the starting values, list behaviour and copying of the invoice model TNFe, and the
 * fuel text of TveicProd. Documents are built by calling New() on nested lists, which appends an
 * entry and returns a reference to fill in. The copy test takes a document filled at several
 * depths, copies it by Assign and by the copy constructor, changes the copies and then checks that
 * the source is untouched. Each test builds its own objects, so they can run in any order.
 */
#include "fiscal/model/NFe.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace tolv::fiscal;
using tolv::core::Currency;

TEST(NFeModelo, NovoDocumentoTemOsPadroesDoLayout)
{
    const TNFe nfe;
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
    EXPECT_EQ(nfe.Emit.CRT, TnfCRT::crtRegimeNormal);
    EXPECT_EQ(nfe.infNFe.Versao, 0.0);
    EXPECT_EQ(nfe.Det.Count(), 0);
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_EQ(nfe.pag.vTroco, Currency());
    // Pickup and delivery places have no country until filled.
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_TRUE(nfe.Entrega.xPais.isEmpty());
    EXPECT_EQ(nfe.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgNenhum);
    // Groups without named defaults start at their first member.
    EXPECT_EQ(nfe.Ide.indPag, TnfIndicadorPagamento::ipVista);
    // A document that never sets tpAmb counts as production, so another environment has to be
    // chosen explicitly.
    EXPECT_EQ(nfe.Ide.tpAmb, TFiscalTipoAmbiente::taProducao);
    // The issue date starts invalid rather than as the current date, which lets a forgotten date
    // be noticed.
    EXPECT_FALSE(nfe.Ide.dEmi.isValid());
}

TEST(NFeModelo, NovoItemTemProdutoVazioEImpostosZerados)
{
    TNFe nfe;
    const TDetCollectionItem& item = nfe.Det.New();
    EXPECT_EQ(item.Prod.indEscala, TnfIndEscala::ieNenhum);
    EXPECT_TRUE(item.Prod.cProd.isEmpty());
    EXPECT_EQ(item.Prod.vUnCom, 0.0);
    EXPECT_EQ(item.Prod.DI.Count(), 0);
    EXPECT_EQ(item.Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieNenhum);
    EXPECT_EQ(item.Imposto.ICMS.vICMS, Currency());
    EXPECT_EQ(item.Imposto.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
    const TgIBSCBS& g = item.Imposto.IBSCBS.gIBSCBS;
    // Samples fields from different depths of the tax groups. A double without an initialiser
    // would hold an arbitrary value, so a group added without one could show up here.
    for (double v : {g.vBC, g.vIBS, g.gIBSUF.pIBSUF, g.gIBSUF.gDif.pDif, g.gIBSMun.gRed.pAliqEfet,
                     g.gCBS.gDevTrib.vDevTrib, g.gTribRegular.vTribRegCBS, g.gTribCompraGov.pAliqCBS,
                     item.Imposto.IBSCBS.gIBSCBSMono.gMonoDif.vCBSMonoDif,
                     item.Imposto.IBSCBS.gCredPresOper.gCBSCredPres.vCredPres,
                     item.Imposto.IBSCBS.gCredPresIBSZFM.vCredPresIBSZFM, item.Imposto.ISel.vIS})
        EXPECT_EQ(v, 0.0);
}

TEST(NFeModelo, NovoPagamentoNaoInformaIndicadorNemBandeira)
{
    TNFe nfe;
    const TpagCollectionItem& pag = nfe.pag.New();
    // The indicator of a payment starts at "none", unlike Ide.indPag, which starts at ipVista.
    EXPECT_EQ(pag.indPag, TnfIndicadorPagamento::ipNenhum);
    EXPECT_EQ(pag.tBand, bcNaoInformado);
    EXPECT_EQ(pag.vPag, Currency());
}

TEST(NFeModelo, ReferenciasEmOrdemEIndiceForaDaListaFalha)
{
    TNFe nfe;
    nfe.Ide.NFref.New().refNFe = "1";
    nfe.Ide.NFref.New().refNFe = "2";
    // The count has to be right before the entries are read, because an index outside the list
    // throws.
    ASSERT_EQ(nfe.Ide.NFref.Count(), 2);
    EXPECT_EQ(nfe.Ide.NFref[0].refNFe, "1");
    EXPECT_EQ(nfe.Ide.NFref[1].refNFe, "2");
    // With two entries, 2 is the first index past the end. In an empty list even 0 is refused.
    EXPECT_THROW(nfe.Ide.NFref[2], tolv::core::ArgumentError);
    EXPECT_THROW(nfe.Det[0], tolv::core::ArgumentError);
}

namespace {

// A document with entries in nested lists, single groups and the change amount, so that a copy
// that stops at one level is noticed.
TNFe documentoCompleto()
{
    TNFe nfe;
    nfe.infNFe.ID = "NFe35250112345678000199550010000000011000000019";
    nfe.infNFe.Versao = 4.0;
    nfe.Ide.nNF = 1;
    nfe.Ide.gPagAntecipado.New().refNFe = "chave";
    nfe.Emit.xNome = "Loja";
    nfe.autXML.New().CNPJCPF = "12345678000199";
    // The loop number goes into the fields, so that the two items differ: item 2 has cProd "2",
    // vProd 20, nDi "DI2" and nAdicao 2.
    for (int i = 1; i <= 2; ++i) {
        TDetCollectionItem& det = nfe.Det.New();
        det.Prod.nItem = i;
        det.Prod.cProd = QString::number(i);
        det.Prod.vProd = Currency(10 * i);
        TDICollectionItem& di = det.Prod.DI.New();
        di.nDi = "DI" + QString::number(i);
        di.adi.New().nAdicao = i;
        det.Prod.comb.origComb.New().pOrig = Currency(100);
        det.Imposto.IBSCBS.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    }
    nfe.Transp.Vol.New().Lacres.New().nLacre = "L1";
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = Currency(50);
    // vTroco belongs to the payment list itself, not to an entry, so copying the entries alone
    // would lose it.
    nfe.pag.vTroco = Currency(5);
    nfe.cana.fordia.New().dia = 3;
    nfe.signature.URI = "#NFe1";
    nfe.procNFe.nProt = "135250000000001";
    return nfe;
}

} // namespace

TEST(NFeModelo, AssignCopiaTudoEAsCopiasSaoIndependentes)
{
    const TNFe origem = documentoCompleto();
    TNFe porAssign;
    porAssign.Det.New().Prod.cProd = "sobra"; // replaced, not appended to
    porAssign.Assign(origem);
    TNFe porCopia(origem);

    // The loop runs over pointers because a braced list of TNFe objects would hold further copies,
    // and the changes would miss the two under test. The second pass also shows that changing
    // porAssign did not reach porCopia.
    for (TNFe* copia : {&porAssign, &porCopia}) {
        ASSERT_EQ(copia->Det.Count(), 2);
        EXPECT_EQ(copia->Det[1].Prod.cProd, "2");
        EXPECT_EQ(copia->Det[1].Prod.DI[0].adi[0].nAdicao, 2);
        // Exact comparison is right here: the value is only copied, not calculated.
        EXPECT_EQ(copia->Det[0].Imposto.IBSCBS.gIBSCBS.gIBSUF.pIBSUF, 0.1);
        EXPECT_EQ(copia->pag.Count(), 1);
        EXPECT_EQ(copia->pag.vTroco, Currency(5));
        EXPECT_EQ(copia->Transp.Vol[0].Lacres[0].nLacre, "L1");
        EXPECT_EQ(copia->Ide.gPagAntecipado[0].refNFe, "chave");
        EXPECT_EQ(copia->cana.fordia[0].dia, 3);
        EXPECT_EQ(copia->signature.URI, "#NFe1");
        EXPECT_EQ(copia->procNFe.nProt, "135250000000001");

        // Change the copy at every depth.
        copia->Det[0].Prod.cProd = "mudado";
        copia->Det[0].Prod.DI[0].adi[0].nAdicao = 99;
        // Besides changing values, entries are added, so that a shared list would show in the
        // source's counts as well.
        copia->Det[0].Prod.DI[0].adi.New();
        copia->Det[0].Prod.comb.origComb[0].pOrig = Currency(1);
        copia->Det[0].Imposto.IBSCBS.gIBSCBS.gIBSUF.pIBSUF = 0.5;
        copia->Det.New();
        copia->pag[0].vPag = Currency(1);
        copia->pag.vTroco = Currency(0);
        copia->Transp.Vol[0].Lacres[0].nLacre = "X";
        copia->signature.URI = "#outra";
        copia->procNFe.nProt = "0";
    }

    // The source still has two items and one nAdicao entry, although each copy gained one more of
    // both.
    EXPECT_EQ(origem.Det.Count(), 2);
    EXPECT_EQ(origem.Det[0].Prod.cProd, "1");
    EXPECT_EQ(origem.Det[0].Prod.DI[0].adi.Count(), 1);
    EXPECT_EQ(origem.Det[0].Prod.DI[0].adi[0].nAdicao, 1);
    EXPECT_EQ(origem.Det[0].Prod.comb.origComb[0].pOrig, Currency(100));
    EXPECT_EQ(origem.Det[0].Imposto.IBSCBS.gIBSCBS.gIBSUF.pIBSUF, 0.1);
    EXPECT_EQ(origem.pag[0].vPag, Currency(50));
    EXPECT_EQ(origem.pag.vTroco, Currency(5));
    EXPECT_EQ(origem.Transp.Vol[0].Lacres[0].nLacre, "L1");
    EXPECT_EQ(origem.signature.URI, "#NFe1");
    EXPECT_EQ(origem.procNFe.nProt, "135250000000001");
}

TEST(NFeModelo, AssignDeUmaListaDePagamentosLevaOTroco)
{
    TpagCollection origem;
    origem.New().vPag = Currency(20);
    origem.vTroco = Currency(3);
    TpagCollection destino;
    destino.New();
    destino.New();
    // Assign replaces: the two entries already in destino give way to the single one from origem,
    // and vTroco comes along.
    destino.Assign(origem);
    EXPECT_EQ(destino.Count(), 1);
    EXPECT_EQ(destino[0].vPag, Currency(20));
    EXPECT_EQ(destino.vTroco, Currency(3));
}

TEST(NFeModelo, DescricaoDoCombustivel)
{
    // A single digit is matched as if it had a leading zero, so "3" gives "03 - DIESEL". A code
    // that is not in the list comes back exactly as it was set: "0" is not widened to "00", and 19
    // lies just past the last known code tried here, 18.
    const struct
    {
        const char* tpComb;
        const char* esperado;
    } casos[] = {
        {"03", "03 - DIESEL"},
        {"3", "03 - DIESEL"},
        {"1", "01 - ALCOOL"},
        {"18", "18 - GASOLINA/ELETRICO"},
        {"11", "11 - VIDE/CAMPO/OBSERVACAO"},
        {"99", "99"},
        {"0", "0"},
        {"19", "19"},
        {"X", "X"},
        {"", ""},
    };
    for (const auto& caso : casos) {
        TveicProd veiculo;
        veiculo.tpComb = caso.tpComb;
        // The expected text is decoded from UTF-8, and the code is printed on failure to identify
        // the row.
        EXPECT_EQ(veiculo.CombDescricao(), QString::fromUtf8(caso.esperado)) << caso.tpComb;
    }
}
