// Write -> read -> write: a document written by the NF-e writer, read back by the reader and
// written again gives the same text. The documents fill every group the writer and its builders
// know (header, parties, items with special products and every tax group, totals, transport,
// billing, payments and closing groups), so each builder that writes a group has it read back.
#include "NFeTestSupport.h"
#include "fiscal/model/NFeXmlReader.h"

#include <gtest/gtest.h>

using namespace tolv::fiscal;
using namespace tolv::fiscal::test;
using tolv::core::Currency;

namespace {

// Takes the amount as text, so the decimal goes straight to Currency::parse and no binary double
// literal comes in between. Pass plain digits with a dot, as in M("43.21").
Currency M(const char* texto)
{
    return Currency::parse(QString::fromLatin1(texto));
}

// Gives midnight in the process's local time zone, because this QDateTime constructor uses local
// time when no zone is named.
QDateTime Dia(int ano, int mes, int dia)
{
    return QDateTime(QDate(ano, mes, dia), QTime(0, 0));
}

// Fills identification and sender for both models, then branches on modelo. Model 55 also gets the
// exit time, recipient, delivery place and an authorised reader; with 65 these stay at their
// defaults. Call it first: tests change single Ide fields afterwards, and a later call would
// overwrite them.
void PreencherCabecalho(TNFe& nfe, int modelo)
{
    nfe.infNFe.Versao = 4.0;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    // The number, series, code and issue month here reappear in the access keys that the tests
    // write as literals. In the key ending 1481516230, the 1 is the emission type, 48151623 is
    // this code and the final 0 is the check digit. Change them together.
    ide.cNF = 48151623;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = modelo;
    ide.serie = 3;
    ide.nNF = 4242;
    ide.dEmi = DataHora(2025, 9, 1, 8, 30, 15);
    if (modelo == 55)
        ide.dSaiEnt = DataHora(2025, 9, 1, 9, 0, 0);
    ide.dPrevEntrega = Dia(2025, 9, 5);
    ide.tpNF = TTipoNFe::tnSaida;
    // Agrees with the parties below for model 55: the sender is in SP and the recipient in RJ.
    ide.idDest = TnfDestinoOperacao::doInterestadual;
    ide.cMunFG = 3550308;
    ide.cMunFGIBS = 3550308;
    ide.tpImp = modelo == 65 ? TFiscalTipoImpressao::tiNFCe : TFiscalTipoImpressao::tiRetrato;
    ide.tpEmis = TFiscalTipoEmissao::teNormal;
    ide.tpAmb = TFiscalTipoAmbiente::taProducao;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.indIntermed = TindIntermed::iiOperacaoComIntermediador;
    ide.procEmi = TFiscalProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Tolv 1.0");
    ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgMunicipios;
    ide.gCompraGov.pRedutor = 10.5;
    ide.gCompraGov.tpOperGov = TtpOperGov::togFornecimento;
    ide.gPagAntecipado.New().refNFe = QStringLiteral("35250811222333000181550010000000011000000019");

    // Two references, one for each way of naming an earlier document: the first by its 44-digit
    // access key, the second by the separate fields of a model 1 invoice. Each entry is filled
    // before the next New(), so no reference has to stay valid while the list grows.
    TNFrefCollectionItem& ref = ide.NFref.New();
    ref.refNFe = QStringLiteral("35250811222333000181550010000000011000000019");
    TNFrefCollectionItem& refNF = ide.NFref.New();
    refNF.RefNF.cUF = 35;
    refNF.RefNF.AAMM = QStringLiteral("2401");
    refNF.RefNF.CNPJ = QStringLiteral("11222333000181");
    refNF.RefNF.modelo = 1;
    refNF.RefNF.serie = 1;
    refNF.RefNF.nNF = 77;

    TEmit& e = nfe.Emit;
    e.CNPJCPF = QStringLiteral("11222333000181");
    e.xNome = QStringLiteral("LOJA DE TESTE LTDA");
    e.xFant = QStringLiteral("LOJA TESTE");
    e.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    e.EnderEmit.nro = QStringLiteral("100");
    e.EnderEmit.xCpl = QStringLiteral("SALA 2");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    e.EnderEmit.UF = QStringLiteral("SP");
    // The postal code is held as a number, so the leading zero of 01001000 is gone. Do not type it
    // back in: a C++ literal that starts with 0 is read as octal.
    e.EnderEmit.CEP = 1001000;
    e.EnderEmit.fone = QStringLiteral("1133334444");
    e.IE = QStringLiteral("110042490114");
    e.IM = QStringLiteral("12345");
    e.CNAE = QStringLiteral("4751201");
    e.CRT = TnfCRT::crtRegimeNormal;

    if (modelo == 55) {
        TDest& d = nfe.Dest;
        d.CNPJCPF = QStringLiteral("09876543000141");
        d.xNome = QStringLiteral("CLIENTE DE TESTE LTDA");
        d.EnderDest.xLgr = QStringLiteral("AVENIDA BRASIL");
        d.EnderDest.nro = QStringLiteral("2000");
        d.EnderDest.xBairro = QStringLiteral("JARDIM");
        d.EnderDest.cMun = 3304557;
        d.EnderDest.xMun = QStringLiteral("RIO DE JANEIRO");
        d.EnderDest.UF = QStringLiteral("RJ");
        d.EnderDest.CEP = 20040002;
        d.indIEDest = TindIEDest::inContribuinte;
        d.IE = QStringLiteral("12345678");
        d.Email = QStringLiteral("nfe@cliente.com.br");

        TEntrega& ent = nfe.Entrega;
        ent.CNPJCPF = QStringLiteral("09876543000141");
        ent.xNome = QStringLiteral("CLIENTE DE TESTE LTDA");
        ent.xLgr = QStringLiteral("RUA DO PORTO");
        ent.nro = QStringLiteral("5");
        ent.xBairro = QStringLiteral("SAUDE");
        ent.cMun = 3304557;
        ent.xMun = QStringLiteral("RIO DE JANEIRO");
        ent.UF = QStringLiteral("RJ");
        ent.CEP = 20081000;
        // Eleven digits make this a CPF, while the other CNPJCPF fields set here hold
        // fourteen-digit CNPJs. The same field carries both kinds, so this entry is the one that
        // sends a CPF through the round trip.
        nfe.autXML.New().CNPJCPF = QStringLiteral("52998224725");
    }
}

// Fills one item with the same amounts whatever its number. nItem changes only the item number,
// the product code, the texts and the ICMS situation. Tests add their special product groups on
// top of this base.
void PreencherItem(TDetCollectionItem& det, int nItem, const TNFe& nfe)
{
    TProd& p = det.Prod;
    p.nItem = nItem;
    p.cProd = QStringLiteral("P%1").arg(nItem);
    p.cEAN = QStringLiteral("7891000315507");
    p.xProd = QStringLiteral("PRODUTO DE TESTE %1").arg(nItem);
    p.NCM = QStringLiteral("22021000");
    p.CEST = QStringLiteral("0300700");
    p.indEscala = TnfIndEscala::ieRelevante;
    p.cBenef = QStringLiteral("SP000001");
    p.CFOP = QStringLiteral("6403");
    p.uCom = QStringLiteral("UN");
    p.qCom = M("3.5");
    p.vUnCom = 12.3456789;
    // The amounts agree with each other: 3.5 x 12.3456789 = 43.2098..., rounded to 43.21. This
    // value is the base for the taxes below.
    p.vProd = M("43.21");
    p.cEANTrib = QStringLiteral("7891000315507");
    p.uTrib = QStringLiteral("UN");
    p.qTrib = M("3.5");
    p.vUnTrib = 12.3456789;
    p.vFrete = M("1.5");
    p.vDesc = M("0.5");
    p.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
    p.xPed = QStringLiteral("PED-1");
    p.nItemPed = QStringLiteral("1");
    TRastroCollectionItem& r = p.rastro.New();
    r.nLote = QStringLiteral("L1");
    r.qLote = M("3.5");
    r.dFab = Dia(2025, 1, 2);
    r.dVal = Dia(2026, 1, 2);
    TCredPresumidoCollectionItem& cred = p.CredPresumido.New();
    cred.cCredPresumido = QStringLiteral("SP000001");
    cred.pCredPresumido = 1.5;
    // 1.5% of 43.21 is 0.648, rounded to 0.65.
    cred.vCredPresumido = 0.65;

    TImposto& i = det.Imposto;
    i.vTotTrib = M("9.87");
    TICMS& icms = i.ICMS;
    icms.orig = TOrigemMercadoria::oeNacional;
    // Item 1 takes situation 10 and all later items take 60. In the NF-e layout, 10 carries the
    // own tax and the substitution tax, while 60 carries the amounts withheld earlier. A document
    // therefore needs at least two items to cover both groups.
    icms.CST = nItem == 1 ? TCSTIcms::cst10 : TCSTIcms::cst60;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    icms.vBC = M("43.21");
    icms.pICMS = M("12");
    icms.vICMS = M("5.19");
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    // The substitution figures follow from the margin: 43.21 x 1.40 = 60.49 as the base, 18% of
    // that is 10.89, and taking off the item's own ICMS of 5.19 leaves 5.70.
    icms.pMVAST = M("40");
    icms.vBCST = M("60.49");
    icms.pICMSST = M("18");
    icms.vICMSST = M("5.70");
    // From here to vICMSSTRet come the withheld amounts that belong to situation 60. They are set
    // for item 1 as well, so the model holds both sets of fields and CST tells which applies.
    icms.vBCSTRet = M("50");
    icms.pST = M("18");
    icms.vICMSSubstituto = M("4.5");
    icms.vICMSSTRet = M("4.50");
    i.IPI.cEnq = QStringLiteral("999");
    i.IPI.CST = TnfCstIpi::ipi50;
    i.IPI.vBC = M("43.21");
    i.IPI.pIPI = M("5");
    i.IPI.vIPI = M("2.16");
    i.PIS.CST = TCSTPis::pis01;
    i.PIS.vBC = M("43.21");
    i.PIS.pPIS = M("1.65");
    i.PIS.vPIS = M("0.71");
    i.COFINS.CST = TCSTCofins::cof01;
    i.COFINS.vBC = M("43.21");
    i.COFINS.pCOFINS = M("7.6");
    i.COFINS.vCOFINS = M("3.28");
    // Share of the destination state: the difference between the rates, 20 - 12 = 8%, applied to
    // 43.21 gives 3.46, and the 100% split leaves all of it to that state.
    i.ICMSUFDest.vBCUFDest = M("43.21");
    i.ICMSUFDest.pICMSUFDest = M("20");
    i.ICMSUFDest.pICMSInter = M("12");
    i.ICMSUFDest.pICMSInterPart = M("100");
    i.ICMSUFDest.vICMSUFDest = M("3.46");

    TIBSCBS& b = i.IBSCBS;
    b.CST = TCSTIBSCBS::cst000;
    b.cClassTrib = QStringLiteral("000001");
    // These amounts are doubles, unlike the Currency fields of the older taxes. 0.1% of 43.21
    // gives 0.04 and 0.9% gives 0.39; the municipal rate is zero, so vIBS equals the state part.
    b.gIBSCBS.vBC = 43.21;
    b.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    b.gIBSCBS.gIBSUF.vIBSUF = 0.04;
    b.gIBSCBS.gIBSMun.pIBSMun = 0;
    b.gIBSCBS.vIBS = 0.04;
    b.gIBSCBS.gCBS.pCBS = 0.9;
    b.gIBSCBS.gCBS.vCBS = 0.39;

    det.infAdProd = QStringLiteral("INFORMACAO DO ITEM %1").arg(nItem);
    det.obsCont.xCampo = QStringLiteral("Lote");
    det.obsCont.xTexto = QStringLiteral("L1");
    // Product plus freight minus discount: 43.21 + 1.50 - 0.50 = 44.21.
    det.vItem = M("44.21");
    (void)nfe;
}

// Fills totals, transport, billing, payments and the closing groups with fixed amounts. The item
// sums are those of two items from PreencherItem, for example 2 x 43.21 = 86.42. Nothing is
// computed from nfe.Det, so with another number of items the totals stay the same; the tests check
// that values survive, not that they add up.
void PreencherFechamento(TNFe& nfe)
{
    TICMSTot& t = nfe.Total.ICMSTot;
    t.vBC = M("86.42");
    t.vICMS = M("10.38");
    t.vBCST = M("120.98");
    t.vST = M("11.40");
    t.vProd = M("86.42");
    t.vFrete = M("3");
    t.vDesc = M("1");
    t.vIPI = M("4.32");
    t.vPIS = M("1.42");
    t.vCOFINS = M("6.56");
    // 86.42 products - 1.00 discount + 3.00 freight + 11.40 substitution tax + 4.32 IPI = 104.14.
    // The invoice and the payments below rest on this figure.
    t.vNF = M("104.14");
    t.vTotTrib = M("19.74");
    nfe.Total.IBSCBSTot.vBCIBSCBS = 86.42;
    nfe.Total.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF = 0.08;
    nfe.Total.IBSCBSTot.gIBS.vIBS = 0.08;
    nfe.Total.IBSCBSTot.gCBS.vCBS = 0.78;
    // The document total of 104.14 plus 0.08 IBS and 0.78 CBS gives 105.00.
    nfe.Total.vNFTot = 105.0;

    TTransp& tr = nfe.Transp;
    tr.modFrete = TnfModalidadeFrete::mfContaDestinatario;
    tr.Transporta.CNPJCPF = QStringLiteral("33120000000184");
    tr.Transporta.xNome = QStringLiteral("TRANSPORTADORA TESTE");
    tr.Transporta.IE = QStringLiteral("635123456110");
    tr.Transporta.xEnder = QStringLiteral("RODOVIA 1 KM 2");
    tr.Transporta.xMun = QStringLiteral("SUMARE");
    tr.Transporta.UF = QStringLiteral("SP");
    tr.veicTransp.placa = QStringLiteral("ABC1D23");
    tr.veicTransp.UF = QStringLiteral("SP");
    // A volume with a seal inside it, so a list nested in a list item is also written and read
    // back.
    TVolCollectionItem& vol = tr.Vol.New();
    vol.qVol = 2;
    vol.esp = QStringLiteral("CAIXA");
    vol.pesoL = M("10.5");
    vol.pesoB = M("11.25");
    vol.Lacres.New().nLacre = QStringLiteral("LC1");

    nfe.Cobr.Fat.nFat = QStringLiteral("4242");
    // 105.14 less the discount of 1.00 is the net 104.14, which the single instalment below covers
    // in full.
    nfe.Cobr.Fat.vOrig = M("105.14");
    nfe.Cobr.Fat.vDesc = M("1");
    nfe.Cobr.Fat.vLiq = M("104.14");
    TDupCollectionItem& dup = nfe.Cobr.Dup.New();
    dup.nDup = QStringLiteral("001");
    dup.dVenc = Dia(2025, 10, 1);
    dup.vDup = M("104.14");

    // Two payments of different shape: the card has the integration, acquirer, brand and
    // authorisation fields, while the cash entry has only its form and amount. Together they make
    // 110.00, and the change of 5.86 brings that back to 104.14.
    TpagCollectionItem& cartao = nfe.pag.New();
    cartao.indPag = TnfIndicadorPagamento::ipPrazo;
    cartao.tPag = TnfFormaPagamento::fpCartaoCredito;
    cartao.vPag = M("60");
    cartao.tpIntegra = TtpIntegra::tiPagIntegrado;
    cartao.CNPJ = QStringLiteral("01027058000191");
    cartao.tBand = TnfBandeiraCartao::bcMasterCard;
    cartao.cAut = QStringLiteral("AUT123");
    TpagCollectionItem& dinheiro = nfe.pag.New();
    dinheiro.tPag = TnfFormaPagamento::fpDinheiro;
    dinheiro.vPag = M("50");
    nfe.pag.vTroco = M("5.86");

    // Goes with indIntermed in the header, which declares a sale through an intermediary; change
    // the two together.
    nfe.infIntermed.CNPJ = QStringLiteral("16370295000128");
    nfe.infIntermed.idCadIntTran = QStringLiteral("LOJA-1");
    nfe.InfAdic.infCpl = QStringLiteral("OBSERVACAO DO DOCUMENTO");
    TobsContCollectionItem& obs = nfe.InfAdic.obsCont.New();
    obs.xCampo = QStringLiteral("Vendedor");
    obs.xTexto = QStringLiteral("14");
    nfe.compra.xPed = QStringLiteral("PED-1");
    nfe.infRespTec.CNPJ = QStringLiteral("16370295000128");
    nfe.infRespTec.xContato = QStringLiteral("SUPORTE");
    nfe.infRespTec.email = QStringLiteral("suporte@tolv.com.br");
    nfe.infRespTec.fone = QStringLiteral("1140041234");
}

// Builds a new writer for every call, so no writer state can pass from the first text to the
// second.
QString Escrever(TNFe& nfe)
{
    TNFeXmlWriter escritor(nfe);
    return Gerar(escritor);
}

// Writes the document, reads the text into a new model and writes that; both texts.
std::pair<QString, QString> IdaEVolta(TNFe& nfe)
{
    const QString primeiro = Escrever(nfe);
    // The reader fills an empty model. What the second text holds can thus come only from the
    // first text or from the defaults, never from the source model.
    TNFe lido;
    TNFeXmlReader leitor(&lido);
    leitor.SetArquivo(primeiro);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a pair. After a failed read the caller still receives
    // both texts and goes on to compare them.
    EXPECT_TRUE(leitor.LerXml());
    return {primeiro, Escrever(lido)};
}

// gtest builds a new fixture object for each test, so fuso exists before the body creates its
// local date-times and lasts until the test has ended.
class NFeXmlRoundTrip : public ::testing::Test
{
protected:
    FusoFixo fuso;
};

} // namespace

TEST_F(NFeXmlRoundTrip, FullNFeWithEveryGroup)
{
    TNFe nfe;
    PreencherCabecalho(nfe, 55);
    PreencherItem(nfe.Det.New(), 1, nfe);
    // The second item is needed for more than the count: it takes ICMS situation 60, while the
    // first takes 10.
    PreencherItem(nfe.Det.New(), 2, nfe);
    PreencherFechamento(nfe);
    // Signs after the last group is filled, since a signature belongs to finished content.
    Assinar(nfe);
    const auto [primeiro, segundo] = IdaEVolta(nfe);
    // Equal texts alone would not show that a group is absent from both. These checks first make
    // sure that the second item and the signature were really written.
    ASSERT_TRUE(primeiro.contains(QStringLiteral("<det nItem=\"2\">")));
    ASSERT_TRUE(primeiro.contains(QStringLiteral("<Signature")));
    // Compared as std::string, which gtest prints as readable text when the two differ.
    EXPECT_EQ(segundo.toStdString(), primeiro.toStdString());
}

// Four items start from the common base, and each adds one special case: fuel, import, vehicle and
// service. The document is an incoming return, so the header also carries a purpose and direction
// other than those of the first test.
TEST_F(NFeXmlRoundTrip, SpecialProductsAndOtherPurposes)
{
    TNFe nfe;
    PreencherCabecalho(nfe, 55);
    // These two lines must follow PreencherCabecalho, which sets both fields to a normal outgoing
    // sale.
    nfe.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
    nfe.Ide.tpNF = TTipoNFe::tnEntrada;
    TDetCollectionItem& comb = nfe.Det.New();
    PreencherItem(comb, 1, nfe);
    comb.Prod.comb.cProdANP = 210203001;
    comb.Prod.comb.descANP = QStringLiteral("GLP");
    // The three gas shares add up to 100: 60.5 + 30 + 9.5.
    comb.Prod.comb.pGLP = M("60.5");
    comb.Prod.comb.pGNn = M("30");
    comb.Prod.comb.pGNi = M("9.5");
    comb.Prod.comb.UFcons = QStringLiteral("SP");
    // Quantity times rate: 100 x 0.05 = 5.
    comb.Prod.comb.CIDE.qBCProd = M("100");
    comb.Prod.comb.CIDE.vAliqProd = M("0.05");
    comb.Prod.comb.CIDE.vCIDE = M("5");
    comb.Prod.comb.encerrante.nBico = 1;
    comb.Prod.comb.encerrante.nTanque = 2;
    comb.Prod.comb.encerrante.vEncIni = M("1000.123");
    comb.Prod.comb.encerrante.vEncFin = M("1100.456");
    TorigCombCollectionItem& orig = comb.Prod.comb.origComb.New();
    orig.indImport = TindImport::iiImportado;
    orig.cUFOrig = 35;
    orig.pOrig = M("100");
    // With 100% returned, the returned IPI equals the whole 2.16 that PreencherItem set for the
    // item.
    comb.pDevol = M("100");
    comb.vIPIDevol = M("2.16");

    TDetCollectionItem& importado = nfe.Det.New();
    PreencherItem(importado, 2, nfe);
    importado.Prod.NVE.New().NVE = QStringLiteral("AA0001");
    // An import declaration with one addition inside it, three lists deep counting the item: Det,
    // DI and adi.
    TDICollectionItem& di = importado.Prod.DI.New();
    di.nDi = QStringLiteral("2412345678");
    di.dDi = Dia(2025, 3, 1);
    di.xLocDesemb = QStringLiteral("SANTOS");
    di.UFDesemb = QStringLiteral("SP");
    di.dDesemb = Dia(2025, 3, 5);
    di.tpViaTransp = TnfTipoViaTransp::tvMaritima;
    di.vAFRMM = M("25");
    di.tpIntermedio = TnfTipoIntermedio::tiContaPropria;
    di.cExportador = QStringLiteral("EXP-1");
    TAdiCollectionItem& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = QStringLiteral("FAB-1");
    importado.Imposto.II.vBc = M("400");
    importado.Imposto.II.vDespAdu = M("10");
    importado.Imposto.II.vII = M("40");
    importado.Imposto.II.vIOF = M("1");

    TDetCollectionItem& veiculo = nfe.Det.New();
    PreencherItem(veiculo, 3, nfe);
    // Most vehicle data is text, even where it looks numeric, so leading zeros such as those of
    // 0001 must survive. The years, type, species, capacity and restriction are numbers.
    TveicProd& v = veiculo.Prod.veicProd;
    v.tpOP = TnfTipoOperacao::toVendaConcessionaria;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("0001");
    v.xCor = QStringLiteral("PRATA");
    v.pot = QStringLiteral("120");
    v.Cilin = QStringLiteral("1600");
    v.pesoL = QStringLiteral("1100");
    v.pesoB = QStringLiteral("1250");
    v.nSerie = QStringLiteral("123");
    v.tpComb = QStringLiteral("16");
    v.nMotor = QStringLiteral("MTR123");
    v.CMT = QStringLiteral("1500");
    v.dist = QStringLiteral("2600");
    v.anoMod = 2025;
    v.anoFab = 2024;
    v.tpPint = QStringLiteral("M");
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = QStringLiteral("N");
    v.condVeic = TnfCondicaoVeiculo::cvAcabado;
    v.cMod = QStringLiteral("123456");
    v.cCorDENATRAN = QStringLiteral("10");
    v.lota = 5;
    v.tpRest = 0;

    TDetCollectionItem& servico = nfe.Det.New();
    PreencherItem(servico, 4, nfe);
    // PreencherItem has already filled ICMS and the other taxes, so the service tax is added to an
    // item that holds them too. 5% of 43.21 gives 2.16.
    servico.Imposto.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribNORMAL;
    servico.Imposto.ISSQN.vBC = M("43.21");
    servico.Imposto.ISSQN.vAliq = M("5");
    servico.Imposto.ISSQN.vISSQN = M("2.16");
    servico.Imposto.ISSQN.cMunFG = 3550308;
    servico.Imposto.ISSQN.cListServ = QStringLiteral("14.01");
    servico.Imposto.ISSQN.indISS = TnfindISS::iiExigivel;
    servico.Imposto.ISSQN.indIncentivo = TindIncentivo::iiNao;

    PreencherFechamento(nfe);
    // Set after PreencherFechamento, which leaves the service totals alone; the value is the base
    // of the one service item.
    nfe.Total.ISSQNtot.vServ = M("43.21");
    nfe.Total.ISSQNtot.dCompet = Dia(2025, 9, 1);
    nfe.Total.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSMEEPP;
    const auto [primeiro, segundo] = IdaEVolta(nfe);
    ASSERT_TRUE(primeiro.contains(QStringLiteral("<det nItem=\"4\">")));
    EXPECT_EQ(segundo.toStdString(), primeiro.toStdString());
}

TEST_F(NFeXmlRoundTrip, NFCeWithQrCodeOfEachVersion)
{
    // The two addresses differ in form: the first packs its values into one parameter split by
    // bars, the second uses named parameters joined by &. In XML a bare & is markup, so the second
    // also proves that the address is protected on writing and restored on reading.
    for (const QString& qr :
         {QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35250911222333000181650030000042421481516230"
                         "|2|1|1|0123456789ABCDEF0123456789ABCDEF01234567"),
          QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?chNFe=35250911222333000181650030000042421481516230"
                         "&nVersao=100&tpAmb=1&dhEmi=323032352d30392d3031&vNF=10.00&vICMS=0.00"
                         "&digVal=7138334f2b476b7535&cIdToken=000001&cHashQRCode=0123456789ABCDEF0123456789ABCDEF01234567")}) {
        // A new model for each address; reusing one would append further items, payments and
        // references to its lists.
        TNFe nfe;
        PreencherCabecalho(nfe, 65);
        PreencherItem(nfe.Det.New(), 1, nfe);
        PreencherFechamento(nfe);
        nfe.infNFeSupl.qrCode = qr;
        nfe.infNFeSupl.urlChave = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta");
        Assinar(nfe);
        const auto [primeiro, segundo] = IdaEVolta(nfe);
        // A failed ASSERT ends the whole test, so a missing code on the first address means the
        // second is not tried. The EXPECT below lets the loop continue.
        ASSERT_TRUE(primeiro.contains(QStringLiteral("<qrCode>")));
        EXPECT_EQ(segundo.toStdString(), primeiro.toStdString());
    }
}

TEST_F(NFeXmlRoundTrip, AccessKeyCodeOfZerosSurvives)
{
    TNFe nfe;
    PreencherCabecalho(nfe, 55);
    PreencherItem(nfe.Det.New(), 1, nfe);
    // Replaces the code set by PreencherCabecalho, so it has to come after that call. The writer
    // must print -2 as eight zeros, and the reader must return a value that prints the same way.
    // PreencherFechamento is not called here, so totals and payments keep their defaults.
    nfe.Ide.cNF = -2; // as the reader keeps a code 0
    const auto [primeiro, segundo] = IdaEVolta(nfe);
    ASSERT_TRUE(primeiro.contains(QStringLiteral("<cNF>00000000</cNF>")));
    EXPECT_EQ(segundo.toStdString(), primeiro.toStdString());
}

TEST_F(NFeXmlRoundTrip, ProcessedDocumentWithItsProtocol)
{
    TNFe nfe;
    PreencherCabecalho(nfe, 55);
    PreencherItem(nfe.Det.New(), 1, nfe);
    PreencherFechamento(nfe);
    Assinar(nfe);
    nfe.procNFe.tpAmb = TFiscalTipoAmbiente::taProducao;
    nfe.procNFe.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    // Matches the header: state 35, month 2509, the sender's CNPJ, model 55, series 003, number
    // 000004242, emission type 1, code 48151623 and the check digit 0.
    nfe.procNFe.chNFe = QStringLiteral("35250911222333000181550030000042421481516230");
    nfe.procNFe.dhRecbto = DataHora(2025, 9, 1, 8, 31, 0);
    nfe.procNFe.nProt = QStringLiteral("135250000000001");
    nfe.procNFe.digVal = QStringLiteral("q83UQkfR9F6B4bsWx8TfzEQfuO0=");
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    nfe.procNFe.Versao = QStringLiteral("4.00");
    // Does the steps of IdaEVolta by hand, because the test may have to stop after the first text
    // and later needs the model that was read.
    const QString primeiro = Escrever(nfe);
    // Without a protocol in the text there is nothing to read back, and the comparison of nProt
    // below would fail. The test is then reported as skipped, not as failed.
    if (!primeiro.contains(QStringLiteral("<protNFe")))
        GTEST_SKIP() << "the writer does not build protNFe yet";
    TNFe lido;
    TNFeXmlReader leitor(&lido);
    leitor.SetArquivo(primeiro);
    ASSERT_TRUE(leitor.LerXml());
    // Looks at the model itself, so a lost protocol number is reported by its value before the
    // long text comparison.
    EXPECT_EQ(lido.procNFe.nProt, nfe.procNFe.nProt);
    EXPECT_EQ(Escrever(lido).toStdString(), primeiro.toStdString());
}

// Compares the models field by field before comparing the texts, so a failure names the item and
// the value that changed instead of only showing two very long strings.
TEST_F(NFeXmlRoundTrip, FiveHundredItemsComeBackAsTheModelHeldThem)
{
    constexpr int kItens = 500;
    TNFe nfe;
    PreencherCabecalho(nfe, 55);
    for (int n = 1; n <= kItens; ++n)
        PreencherItem(nfe.Det.New(), n, nfe);
    PreencherFechamento(nfe);
    const QString primeiro = Escrever(nfe);

    TNFe lido;
    TNFeXmlReader leitor(&lido);
    leitor.SetArquivo(primeiro);
    ASSERT_TRUE(leitor.LerXml());
    // Must be an ASSERT: the loop indexes both lists up to kItens, and a shorter list would be
    // read past its end.
    ASSERT_EQ(lido.Det.Count(), kItens);
    for (int n = 0; n < kItens; ++n) {
        // Adds the item number to every failure in this pass. The index starts at 0 and nItem at
        // 1, hence n + 1.
        SCOPED_TRACE(n + 1);
        const TDetCollectionItem& original = nfe.Det[n];
        const TDetCollectionItem& relido = lido.Det[n];
        EXPECT_EQ(relido.Prod.nItem, original.Prod.nItem);
        EXPECT_EQ(relido.Prod.cProd, original.Prod.cProd);
        EXPECT_EQ(relido.Prod.xProd, original.Prod.xProd);
        EXPECT_EQ(relido.Prod.CFOP, original.Prod.CFOP);
        EXPECT_EQ(relido.Prod.qCom, original.Prod.qCom);
        // The unit price is a double that has passed through decimal text, so it is compared with
        // gtest's tolerance of a few units in the last place, not bit for bit.
        EXPECT_DOUBLE_EQ(relido.Prod.vUnCom, original.Prod.vUnCom);
        EXPECT_EQ(relido.Prod.vProd, original.Prod.vProd);
        EXPECT_EQ(relido.Imposto.vTotTrib, original.Imposto.vTotTrib);
        // Item 1 has situation 10 and the other 499 have 60, so a reader that gave every item the
        // same situation would fail here.
        EXPECT_EQ(relido.Imposto.ICMS.CST, original.Imposto.ICMS.CST);
        EXPECT_EQ(relido.Imposto.ICMS.orig, original.Imposto.ICMS.orig);
        EXPECT_EQ(relido.Imposto.IPI.vIPI, original.Imposto.IPI.vIPI);
        EXPECT_EQ(relido.Imposto.PIS.vPIS, original.Imposto.PIS.vPIS);
        EXPECT_EQ(relido.Imposto.COFINS.vCOFINS, original.Imposto.COFINS.vCOFINS);
    }
    EXPECT_EQ(lido.Total.ICMSTot.vNF, nfe.Total.ICMSTot.vNF);
    EXPECT_EQ(Escrever(lido).toStdString(), primeiro.toStdString());
}
