// The item groups of the NF-e writer: det, prod with its sub-groups, and the order of the tax
// groups inside imposto.
#include "fiscal/model/NFeXmlWriter.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriterCampos.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/Gtin.h"

namespace tolv::fiscal {

using namespace construcao;
using T = TFiscalTipoCampo;

namespace {

// Serves two purposes in AddGTIN: the value stored for an item without a code, and the one value
// that is not examined as a GTIN.
const QString kSemGTIN = QStringLiteral("SEM GTIN");
// Takes the place of the description of item 1 in an NFC-e issued in the test environment.
const QString kProdHomologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kDescNDraw = QStringLiteral("Número do ato concessório de Drawback");
// The one product code for which the shares of gas by origin are written.
constexpr int kANPGLP = 210203001; // liquefied petroleum gas

// From 4.00 an empty GTIN becomes "SEM GTIN" for documents issued after 1 December 2018 00:00
// (the instant itself keeps the empty value).
bool SemGTINAplicavel(const QDateTime& emissao)
{
    static const QDate kInicio(2018, 12, 1);
    // Without an issue date the rule cannot be judged, so the code stays empty.
    if (!emissao.isValid())
        return false;
    // On 1 December itself 00:00:00 gives false and 00:00:01 gives true. Date and time are
    // compared as the value holds them, with no conversion between time zones.
    return emissao.date() > kInicio || (emissao.date() == kInicio && emissao.time() > QTime(0, 0));
}

} // namespace

// ---- items ------------------------------------------------------------------------------------------

void TNFeXmlWriter::GerarDet(TFiscalXmlNode& APai)
{
    // The builders receive the position in the collection and look the item up again by it, so the
    // collection must not grow or shrink during the loop.
    const int total = FNFe.Det.Count();
    for (int i = 0; i < total; ++i) {
        const TDetCollectionItem& item = FNFe.Det[i];
        // Set before the first group of the item is built, so that the alerts raised by the
        // builders come while this number is current.
        DefinirItemAtual(item.Prod.nItem);
        TNoXml det = CreateElement(QStringLiteral("det"));
        // The number written is the one in the item, not the loop position. A gap or a duplicate
        // in the caller's numbering goes into the XML unchanged.
        det->SetAttribute(QStringLiteral("nItem"), QString::number(item.Prod.nItem));
        TFiscalXmlNode& no = *det;
        // The calls from here to the end of the loop follow the schema sequence of det: product,
        // taxes, returned goods, notes, observations, item total, referenced document. A group
        // added in another place would make the document invalid.
        AnexarNo(no, GerarDetProd(i));
        AnexarNo(no, GerarDetImposto(i));
        // GerarDetImpostoDevol makes no test of its own, so this condition decides alone: an item
        // with vIPIDevol but a pDevol of zero gets no group.
        if (item.pDevol > 0)
            AnexarNo(no, GerarDetImpostoDevol(i));
        Add(no, T::tcStr, QStringLiteral("V01"), QStringLiteral("infAdProd"), 1, 500, 0, item.infAdProd,
            QStringLiteral("Informações adicionais do produto"));
        AnexarNo(no, GerarDetObsItem(i));
        Add(no, T::tcDe2, QStringLiteral("VB01"), QStringLiteral("vItem"), 1, 15, 0, Valor(item.vItem),
            QStringLiteral("Valor total do item"));
        AnexarNo(no, GerarDetDFeReferenciado(i));
        AnexarNo(APai, std::move(det)); // each item goes to the document as soon as it is built
    }
    // Back to 0 before the alert about the number of items, which concerns the document and not
    // the last item.
    DefinirItemAtual(0);
    // Going past 990 is only reported; by now all the items have been attached.
    if (total > 990)
        wAlertaOcorrencias(QStringLiteral("H02"), QStringLiteral("nItem"), QStringLiteral("Numero do item"), 990);
}

// Works out which tax groups the item may carry and calls their builders in schema order. Most
// builders decide for themselves whether there is something to write and return null otherwise;
// ICMSUFDest is tested here.
TNoXml TNFeXmlWriter::GerarDetImposto(int Idx)
{
    const TDetCollectionItem& item = FNFe.Det[Idx];
    TNoXml imposto = CreateElement(QStringLiteral("imposto"));
    TFiscalXmlNode& no = *imposto;
    Add(no, T::tcDe2, QStringLiteral("M02"), QStringLiteral("vTotTrib"), 1, 15, 0,
        Valor(item.Imposto.vTotTrib), QStringLiteral("Valor Aproximado Total de Tributos"));

    const TIde& ide = FNFe.Ide;
    // Credit and debit notes carry just the total of taxes and the IBS/CBS group, because the
    // whole block of older taxes below is skipped for them.
    const bool notaCreditoDebito = ide.finNFe == TnfFinalidadeNFe::fnCredito || ide.finNFe == TnfFinalidadeNFe::fnDebito;
    // The exception is a credit note of type tcRetorno, which carries the older taxes like an
    // ordinary document. The type is considered only together with fnCredito, so a leftover value
    // in a debit note has no effect.
    const bool retorno = ide.finNFe == TnfFinalidadeNFe::fnCredito && ide.tpNFCredito == TtpNFCredito::tcRetorno;
    if (!notaCreditoDebito || retorno) {
        const TISSQN& issqn = item.Imposto.ISSQN;
        // A tax situation marks a service in every layout, but GerarDetImpostoISSQN writes that
        // field only in 2.x. After 3.00 the service-list item is enough by itself, so callers of
        // newer layouts need not set the older field.
        const bool servico = issqn.cSitTrib != TnfISSQNcSitTrib::ISSQNcSitTribVazio ||
                             (Versao() > 3.0 && !issqn.cListServ.isEmpty());
        if (servico) {
            // A service may also carry IPI from 3.00, and IPI then has to precede ISSQN. Before
            // that the two exclude each other.
            if (Versao() >= 3.0)
                AnexarNo(no, GerarDetImpostoIPI(Idx));
            AnexarNo(no, GerarDetImpostoISSQN(Idx));
        } else {
            // Goods take ICMS, IPI and II in this order and never ISSQN; the two branches make
            // ISSQN and ICMS exclusive.
            AnexarNo(no, GerarDetImpostoICMS(Idx));
            AnexarNo(no, GerarDetImpostoIPI(Idx));
            AnexarNo(no, GerarDetImpostoII(Idx));
        }
        // The contributions apply to goods and services alike, which is why they stand outside the
        // branch. Each ST group directly follows its own contribution.
        AnexarNo(no, GerarDetImpostoPIS(Idx));
        AnexarNo(no, GerarDetImpostoPISST(Idx));
        AnexarNo(no, GerarDetImpostoCOFINS(Idx));
        AnexarNo(no, GerarDetImpostoCOFINSST(Idx));
        // The provisional share between the states is the sign that the group applies: with
        // pICMSInterPart at zero, the other amounts of the group are not written even if filled.
        if (item.Imposto.ICMSUFDest.pICMSInterPart > 0)
            AnexarNo(no, GerarDetImpostoICMSUFDest(Idx));
    }
    // Outside the condition on purpose of the document, so credit and debit notes reach this group
    // as well.
    AnexarNo(no, GerarDetImpostoIBSCBS(Idx));
    return imposto;
}

// ---- prod -----------------------------------------------------------------------------------------

void TNFeXmlWriter::AddGTIN(TFiscalXmlNode& APai, const QString& ID, const QString& TAG, QString& ACodigo,
                            const QString& Descricao)
{
    // ACodigo is a reference into the item, so the replacement text stays there after the XML is
    // built. Three conditions must hold: layout 4.00 or later, a blank code and an issue date past
    // the start of the rule.
    if (Versao() >= 4.0 && ACodigo.trimmed().isEmpty() && SemGTINAplicavel(FNFe.Ide.dEmi))
        ACodigo = kSemGTIN;
    // Before 4.00 an item without GTIN leaves the element empty.
    Add(APai, T::tcStr, ID, TAG, Versao() >= 4.0 ? 1 : 0, 14, 1, ACodigo, Descricao);
    // Trimmed for the check only; the element above received the code as it stands in the item.
    const QString codigo = ACodigo.trimmed();
    // Each real code leads to a wAlerta call whose message is whatever ValidarGTIN returns, unlike
    // the other checks, which test a bool first and pass a fixed text. An empty code and "SEM
    // GTIN" are left out because they are no numbers to verify.
    if (!codigo.isEmpty() && codigo != kSemGTIN)
        wAlerta(ID, TAG, Descricao, tolv::toolkit::ValidarGTIN(codigo));
}

// Writes the fields of prod in schema order and inserts the sub-groups where the sequence wants
// them. Conditions for a group sit partly here, as for vehicles and fuel, and partly in the list
// builders, which yield nothing for an empty collection.
TNoXml TNFeXmlWriter::GerarDetProd(int Idx)
{
    // Not const: the two GTINs and, for a test NFC-e, the description may be overwritten in the
    // item itself.
    TProd& prod = FNFe.Det[Idx].Prod;
    const TIde& ide = FNFe.Ide;
    const double versao = Versao();
    TNoXml no = CreateElement(QStringLiteral("prod"));
    TFiscalXmlNode& e = *no;

    Add(e, T::tcStr, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1, prod.cProd,
        QStringLiteral("Código do produto ou serviço"));
    AddGTIN(e, QStringLiteral("I03"), QStringLiteral("cEAN"), prod.cEAN,
            QStringLiteral("GTIN (Global Trade Item Number) do produto"));
    Add(e, T::tcStr, QStringLiteral("I03a"), QStringLiteral("cBarra"), 3, 30, 0, prod.cBarra,
        QStringLiteral("Código de barras diferente do padrão GTIN"));
    // The test is on the item number, not the position, so the text goes to the item numbered 1
    // wherever it stands. The original description is lost from the item, not just from the XML.
    if (prod.nItem == 1 && ide.tpAmb == TFiscalTipoAmbiente::taHomologacao && ide.modelo == 65)
        prod.xProd = kProdHomologacao;
    Add(e, T::tcStr, QStringLiteral("I04"), QStringLiteral("xProd"), 1, 120, 1, prod.xProd,
        QStringLiteral("Descrição do produto ou serviço"));
    // The NCM becomes required with layout 2.00; older documents may leave it out.
    Add(e, T::tcStr, QStringLiteral("I05"), QStringLiteral("NCM"), 2, 8, versao >= 2.0 ? 1 : 0, prod.NCM,
        QStringLiteral("Código NCM"));
    AnexarLista(e, GerarDetProdNVE(Idx));

    // Reduced to digits before the test for empty, so a CEST typed as 01.001.00 becomes 0100100
    // and fits the exact length of seven.
    const QString cest = campo::SoDigitos(prod.CEST);
    const QString descCEST = QStringLiteral("Código Especificador da Substituição Tributária");
    if (versao >= 4.0) {
        // The scale indicator and the manufacturer depend on the CEST: without one, values given
        // for either are not written. cBenef and the presumed credits below do not depend on it.
        if (!cest.isEmpty()) {
            Add(e, T::tcStr, QStringLiteral("I05c"), QStringLiteral("CEST"), 7, 7, 1, cest, descCEST);
            Add(e, T::tcStr, QStringLiteral("I05d"), QStringLiteral("indEscala"), 1, 1, 0,
                IndEscalaToStr(prod.indEscala), QStringLiteral("Indicador de Escala Relevante"));
            Add(e, T::tcStr, QStringLiteral("I05e"), QStringLiteral("CNPJFab"), 14, 14, 0, prod.CNPJFab,
                QStringLiteral("CNPJ do Fabricante da Mercadoria"));
        }
        Add(e, T::tcStr, QStringLiteral("I05f"), QStringLiteral("cBenef"), 8, 10, 0, prod.cBenef,
            QStringLiteral("Código de Benefício Fiscal na UF aplicado ao item"));
        AnexarLista(e, GerarDetProdgCred(Idx));
    } else {
        // Older layouts know the CEST alone, under another id, so the benefit code and the
        // presumed credits are left out for them.
        Add(e, T::tcStr, QStringLiteral("I05w"), QStringLiteral("CEST"), 7, 7, 0, cest, descCEST);
    }
    Add(e, T::tcStr, QStringLiteral("I05h"), QStringLiteral("tpCredPresIBSZFM"), 1, 1, 0,
        TpCredPresIBSZFMToStr(prod.tpCredPresIBSZFM), QStringLiteral("Classificação para subapuração do IBS na ZFM"));
    Add(e, T::tcStr, QStringLiteral("I06"), QStringLiteral("EXTIPI"), 2, 3, 0, prod.EXTIPI,
        QStringLiteral("Código EX TIPI"));
    // Punctuation is removed first, so 5.102 is written as the four digits 5102.
    Add(e, T::tcEsp, QStringLiteral("I08"), QStringLiteral("CFOP"), 4, 4, 1, campo::SoDigitos(prod.CFOP),
        QStringLiteral("Código Fiscal de Operações e Prestações"));
    Add(e, T::tcStr, QStringLiteral("I09"), QStringLiteral("uCom"), 1, 6, 1, prod.uCom,
        QStringLiteral("Unidade Comercial"));
    Add(e, T::tcDe4, QStringLiteral("I10"), QStringLiteral("qCom"), 0, 15, 1, Valor(prod.qCom),
        QStringLiteral("Quantidade Comercial"));
    // Both unit prices, here and in vUnTrib, use the writer's FFormatoValor10ou4 and a limit of
    // 21, so their decimals change together. They go in without the Valor conversion that the
    // amounts around them receive.
    Add(e, FFormatoValor10ou4, QStringLiteral("I10a"), QStringLiteral("vUnCom"), 0, 21, 1, prod.vUnCom,
        QStringLiteral("Valor Unitário de Comercialização"));
    Add(e, T::tcDe2, QStringLiteral("I11"), QStringLiteral("vProd"), 0, 15, 1, Valor(prod.vProd),
        QStringLiteral("Valor Total Bruto dos Produtos ou Serviços"));
    // The taxable unit follows the same rules as cEAN, including the replacement text, but is
    // judged separately: one code may be real and the other "SEM GTIN".
    AddGTIN(e, QStringLiteral("I12"), QStringLiteral("cEANTrib"), prod.cEANTrib,
            QStringLiteral("GTIN (Global Trade Item Number) da unidade tributável"));
    Add(e, T::tcStr, QStringLiteral("I12a"), QStringLiteral("cBarraTrib"), 3, 30, 0, prod.cBarraTrib,
        QStringLiteral("Código de barras da unidade tributável diferente do padrão GTIN"));
    Add(e, T::tcStr, QStringLiteral("I13"), QStringLiteral("uTrib"), 1, 6, 1, prod.uTrib,
        QStringLiteral("Unidade Tributável"));
    Add(e, T::tcDe4, QStringLiteral("I14"), QStringLiteral("qTrib"), 0, 15, 1, Valor(prod.qTrib),
        QStringLiteral("Quantidade Tributável"));
    Add(e, FFormatoValor10ou4, QStringLiteral("I14a"), QStringLiteral("vUnTrib"), 0, 21, 1, prod.vUnTrib,
        QStringLiteral("Valor Unitário de tributação"));
    // Freight, insurance, discount and other costs are optional, in contrast to the quantities,
    // prices and total above.
    Add(e, T::tcDe2, QStringLiteral("I15"), QStringLiteral("vFrete"), 0, 15, 0, Valor(prod.vFrete),
        QStringLiteral("Valor Total do Frete"));
    Add(e, T::tcDe2, QStringLiteral("I16"), QStringLiteral("vSeg"), 0, 15, 0, Valor(prod.vSeg),
        QStringLiteral("Valor Total do Seguro"));
    Add(e, T::tcDe2, QStringLiteral("I17"), QStringLiteral("vDesc"), 0, 15, 0, Valor(prod.vDesc),
        QStringLiteral("Valor do Desconto"));
    Add(e, T::tcDe2, QStringLiteral("I17a"), QStringLiteral("vOutro"), 0, 15, 0, Valor(prod.vOutro),
        QStringLiteral("Outras despesas acessórias"));
    if (versao >= 2.0)
        Add(e, T::tcStr, QStringLiteral("I17b"), QStringLiteral("indTot"), 1, 1, 1, indTotToStr(prod.IndTot),
            QStringLiteral("Indica se valor do Item (vProd) entra no valor total da NF-e"));
    // Written only to say yes: an item that is not a used movable good leaves the element out
    // instead of carrying a negative answer.
    if (versao >= 4.0 && prod.indBemMovelUsado == TIndicadorEx::tieSim)
        Add(e, T::tcStr, QStringLiteral("I17c"), QStringLiteral("indBemMovelUsado"), 1, 1, 1,
            IndicadorExToStr(prod.indBemMovelUsado), QStringLiteral("Indicador de fornecimento de bem móvel usado"));

    // Import declarations come before export details, and both before the order data. Their
    // position is part of the schema sequence.
    AnexarLista(e, GerarDetProdDI(Idx));
    AnexarLista(e, GerarDetProddetExport(Idx));
    Add(e, T::tcStr, QStringLiteral("I60"), QStringLiteral("xPed"), 1, 15, 0, prod.xPed,
        QStringLiteral("Número do Pedido de Compra"));
    Add(e, T::tcStr, QStringLiteral("I61"), QStringLiteral("nItemPed"), 1, 6, 0, campo::SoDigitos(prod.nItemPed),
        QStringLiteral("Item do Pedido de Compra"));
    Add(e, T::tcStr, QStringLiteral("I70"), QStringLiteral("nFCI"), 36, 36, 0, prod.nFCI,
        QStringLiteral("Número de controle da FCI - Ficha de Conteúdo de Importação"));
    // From 4.00 the lot data of any product goes here. GerarDetProdMed stops writing its own lot
    // fields at the same version, so the two tests have to change together.
    if (versao >= 4.0)
        AnexarLista(e, GerarDetProdRastro(Idx));
    // The chassis number stands for the presence of a vehicle. GerarDetProdVeicProd does not test
    // anything and would otherwise produce a group of empty required fields.
    if (!prod.veicProd.chassi.trimmed().isEmpty())
        AnexarNo(e, GerarDetProdVeicProd(Idx));
    AnexarLista(e, GerarDetProdMed(Idx));
    AnexarLista(e, GerarDetProdArma(Idx));
    // As with vehicles, the decision is made here: without an ANP product code, other fuel data in
    // the item is not written.
    if (prod.comb.cProdANP > 0)
        AnexarNo(e, GerarDetProdComb(Idx));

    const QString descRECOPI = QStringLiteral("Número do RECOPI");
    Add(e, T::tcStr, QStringLiteral("LB01"), QStringLiteral("nRECOPI"), 20, 20, 0, prod.nRECOPI, descRECOPI);
    // An absent number is fine, so only a filled one is checked. A bad number is reported and
    // remains in the XML.
    if (!prod.nRECOPI.isEmpty() && !tolv::toolkit::ValidarNumeroRECOPI(prod.nRECOPI))
        wAlerta(QStringLiteral("LB01"), QStringLiteral("nRECOPI"), descRECOPI, kConteudoInvalido);
    return no;
}

// Here each list entry is a single field and not a group, so the elements come from the AddNode
// form that returns a node instead of attaching it to a parent.
TListaNoXml TNFeXmlWriter::GerarDetProdNVE(int Idx)
{
    const TNVECollection& nves = FNFe.Det[Idx].Prod.NVE;
    const QString desc = QStringLiteral("Codificação NVE - Nomenclatura de Valor Aduaneiro e Estatística");
    TListaNoXml lista;
    for (const TNVECollectionItem& nve : nves) {
        lista.push_back(AddNode(T::tcStr, QStringLiteral("I05a"), QStringLiteral("NVE"), 6, 6, 0, nve.NVE, desc));
        if (!tolv::toolkit::ValidarCodigoNVE(nve.NVE))
            wAlerta(QStringLiteral("I05a"), QStringLiteral("NVE"), desc, kConteudoInvalido);
    }
    // More than eight codes raise one alert, and all of them are still returned.
    if (nves.Count() > 8)
        wAlertaOcorrencias(QStringLiteral("I05a"), QStringLiteral("NVE"), desc, 8);
    return lista;
}

// ---- import and export ----------------------------------------------------------------------------

TListaNoXml TNFeXmlWriter::GerarDetProdDI(int Idx)
{
    const int total = FNFe.Det[Idx].Prod.DI.Count();
    TListaNoXml lista;
    lista.reserve(static_cast<size_t>(total));
    // Passes both positions on, since the declaration is found again from the item, and its
    // additions from the declaration.
    for (int j = 0; j < total; ++j)
        lista.push_back(GerarDetProdDIItem(Idx, j));
    // One alert for the whole item, raised after the declarations have been built and without
    // removing those past the hundredth.
    if (total > 100)
        wAlertaOcorrencias(QStringLiteral("I18"), QStringLiteral("DI"), QStringLiteral("Declaração de Importação"),
                           100);
    return lista;
}

// Builds one declaration, found by the item's position and its own; both must be valid, as no
// range test is made.
TNoXml TNFeXmlWriter::GerarDetProdDIItem(int Idx, int IdxDI)
{
    const TDICollectionItem& di = FNFe.Det[Idx].Prod.DI[IdxDI];
    TNoXml no = CreateElement(QStringLiteral("DI"));
    TFiscalXmlNode& e = *no;
    Add(e, T::tcStr, QStringLiteral("I19"), QStringLiteral("nDI"), 1, 15, 1, di.nDi,
        QStringLiteral("Número do Documento de Importação"));
    Add(e, T::tcDat, QStringLiteral("I20"), QStringLiteral("dDI"), 10, 10, 1, di.dDi,
        QStringLiteral("Data de registro do Documento de Importação"));
    Add(e, T::tcStr, QStringLiteral("I21"), QStringLiteral("xLocDesemb"), 1, 60, 1, di.xLocDesemb,
        QStringLiteral("Local de desembaraço"));
    const QString descUFDesemb = QStringLiteral("Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
    Add(e, T::tcStr, QStringLiteral("I22"), QStringLiteral("UFDesemb"), 2, 2, 1, di.UFDesemb, descUFDesemb);
    // This state is required, so it is checked even when empty. UFTerceiro further down is
    // optional and is checked only when given.
    if (!tolv::toolkit::ValidarSiglaUF(di.UFDesemb))
        wAlerta(QStringLiteral("I22"), QStringLiteral("UFDesemb"), descUFDesemb, kConteudoInvalido);
    Add(e, T::tcDat, QStringLiteral("I23"), QStringLiteral("dDesemb"), 10, 10, 1, di.dDesemb,
        QStringLiteral("Data do Desembaraço Aduaneiro"));
    // Transport, intermediation and third-party data came with layout 3.00 and stand between the
    // clearance date and the exporter code; for older layouts they are left out even if filled.
    if (Versao() >= 3.0) {
        Add(e, T::tcStr, QStringLiteral("I23a"), QStringLiteral("tpViaTransp"), 1, 2, 1,
            TipoViaTranspToStr(di.tpViaTransp), QStringLiteral("Via de transporte internacional informada na DI"));
        // The merchant-marine surcharge applies to sea freight, so tvMaritima makes the field
        // required and any other route leaves it optional.
        Add(e, T::tcDe2, QStringLiteral("I23b"), QStringLiteral("vAFRMM"), 0, 15,
            di.tpViaTransp == TnfTipoViaTransp::tvMaritima ? 1 : 0, Valor(di.vAFRMM),
            QStringLiteral("Valor da AFRMM - Adicional ao Frete para Renovação da Marinha Mercante"));
        Add(e, T::tcStr, QStringLiteral("I23c"), QStringLiteral("tpIntermedio"), 1, 1, 1,
            TipoIntermedioToStr(di.tpIntermedio), QStringLiteral("Forma de importação quanto a intermediação"));
        AnexarNo(e, AddNodeCNPJCPF(QStringLiteral("I23d"), QStringLiteral("I23d1"), di.CNPJ, false, true));
        const QString descUFTerceiro = QStringLiteral("Sigla da UF do adquirente ou do encomendante");
        Add(e, T::tcStr, QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), 2, 2, 0, di.UFTerceiro, descUFTerceiro);
        if (!di.UFTerceiro.isEmpty() && !tolv::toolkit::ValidarSiglaUF(di.UFTerceiro))
            wAlerta(QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), descUFTerceiro, kConteudoInvalido);
    }
    Add(e, T::tcStr, QStringLiteral("I24"), QStringLiteral("cExportador"), 1, 60, 1, di.cExportador,
        QStringLiteral("Código do exportador"));
    // The additions close the declaration, after the exporter code.
    AnexarLista(e, GerarDetProdDIadi(Idx, IdxDI));
    return no;
}

// Takes the additions from the declaration at IdxDI and returns one element for each, still
// unattached; GerarDetProdDIItem puts them in place.
TListaNoXml TNFeXmlWriter::GerarDetProdDIadi(int Idx, int IdxDI)
{
    const TAdiCollection& adicoes = FNFe.Det[Idx].Prod.DI[IdxDI].adi;
    TListaNoXml lista;
    for (const TAdiCollectionItem& adi : adicoes) {
        TNoXml no = CreateElement(QStringLiteral("adi"));
        TFiscalXmlNode& e = *no;
        Add(e, T::tcInt, QStringLiteral("I26"), QStringLiteral("nAdicao"), 1, 3, 0, adi.nAdicao,
            QStringLiteral("Número da Adição"));
        Add(e, T::tcInt, QStringLiteral("I27"), QStringLiteral("nSeqAdic"), 1, 3, 1, adi.nSeqAdi,
            QStringLiteral("Número sequencial do item dentro da Adição"));
        Add(e, T::tcStr, QStringLiteral("I28"), QStringLiteral("cFabricante"), 1, 60, 1, adi.cFabricante,
            QStringLiteral("Código do fabricante estrangeiro"));
        Add(e, T::tcDe2, QStringLiteral("I29"), QStringLiteral("vDescDI"), 0, 15, 0, Valor(adi.vDescDI),
            QStringLiteral("Valor do desconto do item da DI - adição"));
        Add(e, T::tcStr, QStringLiteral("I29a"), QStringLiteral("nDraw"), 9, 20, 0, adi.nDraw, kDescNDraw);
        // The drawback number is optional, so only a filled one is checked. The same description
        // text serves the export group.
        if (!adi.nDraw.isEmpty() && !tolv::toolkit::ValidarNumeroDrawback(adi.nDraw))
            wAlerta(QStringLiteral("I29a"), QStringLiteral("nDraw"), kDescNDraw, kConteudoInvalido);
        lista.push_back(std::move(no));
    }
    if (adicoes.Count() > 999)
        wAlertaOcorrencias(QStringLiteral("I25"), QStringLiteral("adi"), QStringLiteral("Adições"), 999);
    return lista;
}

// An export entry always gives a detExport element, even with no drawback number and no indirect
// export.
TListaNoXml TNFeXmlWriter::GerarDetProddetExport(int Idx)
{
    const TdetExportCollection& exportacoes = FNFe.Det[Idx].Prod.detExport;
    TListaNoXml lista;
    for (const TdetExportCollectionItem& ex : exportacoes) {
        TNoXml no = CreateElement(QStringLiteral("detExport"));
        TFiscalXmlNode& e = *no;
        Add(e, T::tcStr, QStringLiteral("I51"), QStringLiteral("nDraw"), 9, 20, 0, ex.nDraw, kDescNDraw);
        if (!ex.nDraw.isEmpty() && !tolv::toolkit::ValidarNumeroDrawback(ex.nDraw))
            wAlerta(QStringLiteral("I51"), QStringLiteral("nDraw"), kDescNDraw, kConteudoInvalido);
        // Either the export registration or the access key opens the indirect-export group. The
        // exported quantity alone does not, and is then not written, because its element exists
        // only inside this group.
        if (!ex.nRE.isEmpty() || !ex.chNFe.isEmpty()) {
            TFiscalXmlNode& ind = *e.AddChild(QStringLiteral("exportInd"));
            const QString descRE = QStringLiteral("Número do Registro de Exportação");
            Add(ind, T::tcStr, QStringLiteral("I53"), QStringLiteral("nRE"), 12, 12, 0, ex.nRE, descRE);
            if (!tolv::toolkit::ValidarNumeroRE(ex.nRE))
                wAlerta(QStringLiteral("I53"), QStringLiteral("nRE"), descRE, kConteudoInvalido);
            const QString descChave = QStringLiteral("Chave de Acesso da NF-e recebida para exportação");
            // Once the group is open the key is required and must have exactly 44 characters, so
            // an entry with just the registration number is reported by the check below.
            Add(ind, T::tcStr, QStringLiteral("I54"), QStringLiteral("chNFe"), 44, 44, 1, ex.chNFe, descChave);
            if (!tolv::toolkit::ValidarChaveAcesso(ex.chNFe))
                wAlerta(QStringLiteral("I54"), QStringLiteral("chNFe"), descChave, kConteudoInvalido);
            Add(ind, T::tcDe4, QStringLiteral("I55"), QStringLiteral("qExport"), 0, 15, 1, Valor(ex.qExport),
                QStringLiteral("Quantidade do item realmente exportado"));
        }
        lista.push_back(std::move(no));
    }
    // The count is tested once, after the loop, so exceeding it costs one alert and no entry.
    if (exportacoes.Count() > 500)
        wAlertaOcorrencias(QStringLiteral("I50"), QStringLiteral("detExport"),
                           QStringLiteral("Grupo de informações de exportação para o item"), 500);
    return lista;
}

// ---- traceability and special products ------------------------------------------------------------

TListaNoXml TNFeXmlWriter::GerarDetProdRastro(int Idx)
{
    // Called from layout 4.00 only. Lot, quantity and both dates are required in each entry; the
    // aggregation code is optional.
    const TRastroCollection& rastros = FNFe.Det[Idx].Prod.rastro;
    TListaNoXml lista;
    for (const TRastroCollectionItem& r : rastros) {
        TNoXml no = CreateElement(QStringLiteral("rastro"));
        TFiscalXmlNode& e = *no;
        Add(e, T::tcStr, QStringLiteral("I81"), QStringLiteral("nLote"), 1, 20, 1, r.nLote,
            QStringLiteral("Número do Lote do produto"));
        // Lot quantities have three decimals, whereas the commercial quantities of the product
        // have four.
        Add(e, T::tcDe3, QStringLiteral("I82"), QStringLiteral("qLote"), 0, 11, 1, Valor(r.qLote),
            QStringLiteral("Quantidade de produto no Lote"));
        Add(e, T::tcDat, QStringLiteral("I83"), QStringLiteral("dFab"), 10, 10, 1, r.dFab,
            QStringLiteral("Data de fabricação/ Produção"));
        Add(e, T::tcDat, QStringLiteral("I84"), QStringLiteral("dVal"), 10, 10, 1, r.dVal,
            QStringLiteral("Data de validade"));
        Add(e, T::tcStr, QStringLiteral("I85"), QStringLiteral("cAgreg"), 1, 20, 0, r.cAgreg,
            QStringLiteral("Código de Agregação"));
        lista.push_back(std::move(no));
    }
    if (rastros.Count() > 500)
        wAlertaOcorrencias(QStringLiteral("I80"), QStringLiteral("rastro"),
                           QStringLiteral("Detalhamento de produto sujeito a rastreabilidade"), 500);
    return lista;
}

// Every field is passed as required and none is tested for content, so the caller must be sure
// that the item is a vehicle; GerarDetProd checks the chassis number first.
TNoXml TNFeXmlWriter::GerarDetProdVeicProd(int Idx)
{
    const TveicProd& v = FNFe.Det[Idx].Prod.veicProd;
    // The layout decides two things below: the names of two elements and whether the last three
    // fields exist.
    const bool v200 = Versao() >= 2.0;
    TNoXml no = CreateElement(QStringLiteral("veicProd"));
    TFiscalXmlNode& e = *no;
    Add(e, T::tcStr, QStringLiteral("J02"), QStringLiteral("tpOp"), 1, 1, 1, tpOPToStr(v.tpOP),
        QStringLiteral("Tipo da Operação"));
    Add(e, T::tcStr, QStringLiteral("J03"), QStringLiteral("chassi"), 17, 17, 1, v.chassi,
        QStringLiteral("Chassi do veículo"));
    Add(e, T::tcStr, QStringLiteral("J04"), QStringLiteral("cCor"), 1, 4, 1, v.cCor,
        QStringLiteral("Cor do veículo"));
    Add(e, T::tcStr, QStringLiteral("J05"), QStringLiteral("xCor"), 1, 40, 1, v.xCor,
        QStringLiteral("Descrição da Cor"));
    Add(e, T::tcStr, QStringLiteral("J06"), QStringLiteral("pot"), 1, 4, 1, v.pot,
        QStringLiteral("Potência Motor (CV)"));
    // Renamed in 2.00 from CM3 to cilin. Id, limits and source field stay the same, so the caller
    // fills Cilin whatever the version.
    Add(e, T::tcStr, QStringLiteral("J07"), v200 ? QStringLiteral("cilin") : QStringLiteral("CM3"), 1, 4, 1, v.Cilin,
        QStringLiteral("Cilindradas"));
    Add(e, T::tcStr, QStringLiteral("J08"), QStringLiteral("pesoL"), 1, 9, 1, v.pesoL,
        QStringLiteral("Peso Líquido"));
    Add(e, T::tcStr, QStringLiteral("J09"), QStringLiteral("pesoB"), 1, 9, 1, v.pesoB,
        QStringLiteral("Peso Bruto"));
    Add(e, T::tcStr, QStringLiteral("J10"), QStringLiteral("nSerie"), 1, 9, 1, v.nSerie,
        QStringLiteral("Serial (série)"));
    Add(e, T::tcStr, QStringLiteral("J11"), QStringLiteral("tpComb"), 1, 2, 1, v.tpComb,
        QStringLiteral("Tipo de combustível"));
    Add(e, T::tcStr, QStringLiteral("J12"), QStringLiteral("nMotor"), 1, 21, 1, v.nMotor,
        QStringLiteral("Número de Motor"));
    // The second renamed element, CMKG before 2.00 and CMT since.
    Add(e, T::tcStr, QStringLiteral("J13"), v200 ? QStringLiteral("CMT") : QStringLiteral("CMKG"), 1, 9, 1, v.CMT,
        QStringLiteral("Capacidade Máxima de Tração"));
    Add(e, T::tcStr, QStringLiteral("J14"), QStringLiteral("dist"), 1, 4, 1, v.dist,
        QStringLiteral("Distância entre eixos"));
    Add(e, T::tcInt, QStringLiteral("J16"), QStringLiteral("anoMod"), 4, 4, 1, v.anoMod,
        QStringLiteral("Ano Modelo de Fabricação"));
    Add(e, T::tcInt, QStringLiteral("J17"), QStringLiteral("anoFab"), 4, 4, 1, v.anoFab,
        QStringLiteral("Ano de Fabricação"));
    Add(e, T::tcStr, QStringLiteral("J18"), QStringLiteral("tpPint"), 1, 1, 1, v.tpPint,
        QStringLiteral("Tipo de Pintura"));
    Add(e, T::tcInt, QStringLiteral("J19"), QStringLiteral("tpVeic"), 1, 2, 1, v.tpVeic,
        QStringLiteral("Tipo de Veículo"));
    Add(e, T::tcInt, QStringLiteral("J20"), QStringLiteral("espVeic"), 1, 1, 1, v.espVeic,
        QStringLiteral("Espécie de Veículo"));
    Add(e, T::tcStr, QStringLiteral("J21"), QStringLiteral("VIN"), 1, 1, 1, v.VIN,
        QStringLiteral("Condição do VIN"));
    Add(e, T::tcStr, QStringLiteral("J22"), QStringLiteral("condVeic"), 1, 1, 1, condVeicToStr(v.condVeic),
        QStringLiteral("Condição do Veículo"));
    Add(e, T::tcStr, QStringLiteral("J23"), QStringLiteral("cMod"), 1, 6, 1, v.cMod,
        QStringLiteral("Código Marca Modelo"));
    // Colour code, seating capacity and restriction were added at the end of the group, so the
    // older form is the same sequence cut short.
    if (v200) {
        Add(e, T::tcStr, QStringLiteral("J24"), QStringLiteral("cCorDENATRAN"), 1, 2, 1, v.cCorDENATRAN,
            QStringLiteral("Código da Cor DENATRAN"));
        Add(e, T::tcInt, QStringLiteral("J25"), QStringLiteral("lota"), 1, 3, 1, v.lota,
            QStringLiteral("Capacidade máxima de lotação"));
        Add(e, T::tcInt, QStringLiteral("J26"), QStringLiteral("tpRest"), 1, 1, 1, v.tpRest,
            QStringLiteral("Restrição"));
    }
    return no;
}

// The medicine group has two shapes. Up to 3.10 it describes a lot; from 4.00 it identifies the
// product at ANVISA, and the lots move to the rastro groups.
TListaNoXml TNFeXmlWriter::GerarDetProdMed(int Idx)
{
    const TMedCollection& meds = FNFe.Det[Idx].Prod.med;
    const bool v400 = Versao() >= 4.0;
    TListaNoXml lista;
    for (const TMedCollectionItem& m : meds) {
        TNoXml no = CreateElement(QStringLiteral("med"));
        TFiscalXmlNode& e = *no;
        if (v400) {
            Add(e, T::tcStr, QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), 6, 13, 1, m.cProdANVISA,
                QStringLiteral("Código de Produto da ANVISA"));
            Add(e, T::tcStr, QStringLiteral("K01b"), QStringLiteral("xMotivoIsencao"), 1, 255, 0, m.xMotivoIsencao,
                QStringLiteral("Motivo da isenção da ANVISA"));
        } else {
            // Lot, quantity and dates match those of GerarDetProdRastro in meaning and limits. In
            // 4.00 the values in the medicine entry are ignored, and the caller has to fill rastro
            // instead.
            Add(e, T::tcStr, QStringLiteral("K02"), QStringLiteral("nLote"), 1, 20, 1, m.nLote,
                QStringLiteral("Número do lote do medicamento"));
            Add(e, T::tcDe3, QStringLiteral("K03"), QStringLiteral("qLote"), 0, 11, 1, Valor(m.qLote),
                QStringLiteral("Quantidade de produtos no lote"));
            Add(e, T::tcDat, QStringLiteral("K04"), QStringLiteral("dFab"), 10, 10, 1, m.dFab,
                QStringLiteral("Data de fabricação"));
            Add(e, T::tcDat, QStringLiteral("K05"), QStringLiteral("dVal"), 10, 10, 1, m.dVal,
                QStringLiteral("Data de validade"));
        }
        // The maximum consumer price ends the group in both shapes.
        Add(e, T::tcDe2, QStringLiteral("K06"), QStringLiteral("vPMC"), 0, 15, 1, Valor(m.vPMC),
            QStringLiteral("Preço Máximo ao Consumidor"));
        lista.push_back(std::move(no));
    }
    // The limit follows the shape: one lot per entry allowed many entries, up to 500, while
    // product data is given once. Two medicines in a 4.00 item are both written, with an alert.
    const int limite = v400 ? 1 : 500;
    if (meds.Count() > limite)
        wAlertaOcorrencias(QStringLiteral("K01"), QStringLiteral("med"), QStringLiteral("Detalhamento de Medicamentos"),
                           limite);
    return lista;
}

// One element for each weapon, since serial and barrel numbers belong to the single piece and not
// to the item's quantity. All four fields are required.
TListaNoXml TNFeXmlWriter::GerarDetProdArma(int Idx)
{
    const TArmaCollection& armas = FNFe.Det[Idx].Prod.arma;
    TListaNoXml lista;
    for (const TArmaCollectionItem& a : armas) {
        TNoXml no = CreateElement(QStringLiteral("arma"));
        TFiscalXmlNode& e = *no;
        Add(e, T::tcStr, QStringLiteral("L02"), QStringLiteral("tpArma"), 1, 1, 1, tpArmaToStr(a.tpArma),
            QStringLiteral("Indicador do tipo de arma de fogo"));
        Add(e, T::tcStr, QStringLiteral("L03"), QStringLiteral("nSerie"), 1, 15, 1, a.nSerie,
            QStringLiteral("Número de série da arma"));
        Add(e, T::tcStr, QStringLiteral("L04"), QStringLiteral("nCano"), 1, 15, 1, a.nCano,
            QStringLiteral("Número de série do cano"));
        Add(e, T::tcStr, QStringLiteral("L05"), QStringLiteral("descr"), 1, 256, 1, a.descr,
            QStringLiteral("Descrição completa da arma"));
        lista.push_back(std::move(no));
    }
    // As in the other lists, the excess is reported and not cut.
    if (armas.Count() > 500)
        wAlertaOcorrencias(QStringLiteral("L01"), QStringLiteral("arma"), QStringLiteral("Detalhamento de Armas"), 500);
    return lista;
}

// ---- fuel -----------------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarDetProdComb(int Idx)
{
    // The fuel group has a common start, then one of two endings: state of consumption with its
    // related groups, or the ICMS amounts that layouts before 2.00 could carry.
    const TComb& comb = FNFe.Det[Idx].Prod.comb;
    const double versao = Versao();
    TNoXml no = CreateElement(QStringLiteral("comb"));
    TFiscalXmlNode& e = *no;

    Add(e, T::tcInt, QStringLiteral("LA02"), QStringLiteral("cProdANP"), 9, 9, 1, comb.cProdANP,
        QStringLiteral("Código de produto da ANP"));
    // The id LA03 belongs to the gas percentage before 4.00 and to the ANP description from then
    // on, so the two must never be written together.
    if (versao < 4.0) {
        Add(e, T::tcDe4, QStringLiteral("LA03"), QStringLiteral("pMixGN"), 0, 6, 0, Valor(comb.pMixGN),
            QStringLiteral("Percentual de Gás Natural para o produto GLP"));
    } else {
        Add(e, T::tcStr, QStringLiteral("LA03"), QStringLiteral("descANP"), 2, 95, 1, comb.descANP,
            QStringLiteral("Descrição do produto conforme ANP"));
        if (comb.cProdANP == kANPGLP) {
            // A share of exactly 100 goes with two decimals ("100.00"), any other with four.
            auto percentual = [&](const char* id, const char* tag, Currency valor, const char* descricao) {
                // The comparison is exact: 100 is written as 100.00 and optional, while 99.9999 or
                // 33.3333 keeps four decimals and is required. So a zero share is passed as
                // required too.
                const bool cem = valor == Currency(100);
                // Ids and tags are plain ASCII and can be viewed as Latin-1; the description holds
                // accents and a dash, so it has to be viewed as UTF-8.
                Add(e, cem ? T::tcDe2 : T::tcDe4, QLatin1StringView(id), QLatin1StringView(tag), 1, 7, cem ? 0 : 1,
                    Valor(valor), QUtf8StringView(descricao));
            };
            // The three shares are written for LPG alone and in this order: from petroleum,
            // national natural gas, imported natural gas. Nothing checks that they add up to 100.
            percentual("LA03a", "pGLP", comb.pGLP, "Percentual do GLP derivado do petróleo no produto GLP");
            percentual("LA03b", "pGNn", comb.pGNn, "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            percentual("LA03c", "pGNi", comb.pGNi, "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
        }
        // Outside the LPG test, so a starting value filled in for another fuel is written as well.
        Add(e, T::tcDe2, QStringLiteral("LA03d"), QStringLiteral("vPart"), 0, 15, 0, Valor(comb.vPart),
            QStringLiteral("Valor de partida (apenas para GLP)"));
    }
    if (!comb.CODIF.isEmpty())
        Add(e, T::tcStr, QStringLiteral("LA04"), QStringLiteral("CODIF"), 1, 21, 1, campo::SoDigitos(comb.CODIF),
            QStringLiteral("Código de autorização / registro do CODIF"));
    // The test is for nonzero and not for positive, so a negative quantity would also be written.
    // A zero leaves the element out, although it is passed as required.
    if (!comb.qTemp.isZero())
        Add(e, T::tcDe4, QStringLiteral("LA05"), QStringLiteral("qTemp"), 1, 16, 1, Valor(comb.qTemp),
            QStringLiteral("Quantidade de combustível faturada à temperatura ambiente"));

    const TICMSComb& icms = comb.ICMS;
    const TICMSInter& inter = comb.ICMSInter;
    const TICMSCons& cons = comb.ICMSCons;
    // Gathers the eight amounts of the three older ICMS groups, so that a single loop can tell
    // whether the item uses any of them.
    const Currency valores[] = {icms.vBCICMS,        icms.vICMS,        icms.vBCICMSST,     icms.vICMSST,
                                inter.vBCICMSSTDest, inter.vICMSSTDest, cons.vBCICMSSTCons, cons.vICMSSTCons};
    // The two flags are not opposites. If one amount is negative and the rest are zero, both end
    // false, and a document before 2.00 then gets neither ending.
    bool todosZero = true;
    bool algumPositivo = false;
    for (const Currency& v : valores) {
        todosZero = todosZero && v.isZero();
        algumPositivo = algumPositivo || v > 0;
    }

    const QString descUFCons = QStringLiteral("Sigla da UF de consumo");
    // From 2.00 the amounts no longer matter and this ending is used in every case. Before that it
    // applies only to an item with all eight at zero.
    if (versao >= 2.0 || todosZero) {
        Add(e, T::tcStr, QStringLiteral("LA06"), QStringLiteral("UFCons"), 2, 2, 1, comb.UFcons, descUFCons);
        // The state is required in this ending, so an empty one is checked and reported too.
        if (!tolv::toolkit::ValidarSiglaUF(comb.UFcons))
            wAlerta(QStringLiteral("LA06"), QStringLiteral("UFcons"), descUFCons, kConteudoInvalido);
        // Called in both endings, each time ahead of the groups that follow it; the method itself
        // returns null when there is no CIDE.
        AnexarNo(e, GerarDetProdCombCIDE(Idx));
        // The nozzle number stands for the presence of a pump reading, as
        // GerarDetProdCombEncerrante builds its group without testing anything.
        if (comb.encerrante.nBico > 0)
            AnexarNo(e, GerarDetProdCombEncerrante(Idx));
        Add(e, T::tcDe4, QStringLiteral("LA17"), QStringLiteral("pBio"), 1, 7, 0, Valor(comb.pBio),
            QStringLiteral("Percentual do índice de mistura do Biodiesel"));
        AnexarLista(e, GerarDetProdCombOrigComb(Idx));
    } else if (algumPositivo) {
        // This ending belongs to layouts before 2.00 with at least one positive amount. The state
        // of consumption is not written directly in comb here; it can appear in ICMSCons below.
        AnexarNo(e, GerarDetProdCombCIDE(Idx));
        // Its four fields are written even if all are zero, which happens when the positive amount
        // is in one of the other two groups.
        TFiscalXmlNode& gIcms = *e.AddChild(QStringLiteral("ICMSComb"));
        Add(gIcms, T::tcDe2, QStringLiteral("L121"), QStringLiteral("vBCICMS"), 1, 15, 1, Valor(icms.vBCICMS),
            QStringLiteral("BC do ICMS"));
        Add(gIcms, T::tcDe2, QStringLiteral("L122"), QStringLiteral("vICMS"), 1, 15, 1, Valor(icms.vICMS),
            QStringLiteral("Valor do ICMS"));
        Add(gIcms, T::tcDe2, QStringLiteral("L123"), QStringLiteral("vBCICMSST"), 1, 15, 1, Valor(icms.vBCICMSST),
            QStringLiteral("BC do ICMS ST retido"));
        Add(gIcms, T::tcDe2, QStringLiteral("L124"), QStringLiteral("vICMSST"), 1, 15, 1, Valor(icms.vICMSST),
            QStringLiteral("Valor do ICMS ST retido"));
        // One positive amount creates the group with both fields, so a base without tax is written
        // with a zero beside it.
        if (inter.vBCICMSSTDest > 0 || inter.vICMSSTDest > 0) {
            TFiscalXmlNode& gInter = *e.AddChild(QStringLiteral("ICMSInter"));
            Add(gInter, T::tcDe2, QStringLiteral("L126"), QStringLiteral("vBCICMSSTDest"), 1, 15, 1,
                Valor(inter.vBCICMSSTDest), QStringLiteral("BC do ICMS ST da UF destino"));
            Add(gInter, T::tcDe2, QStringLiteral("L127"), QStringLiteral("vICMSSTDest"), 1, 15, 1,
                Valor(inter.vICMSSTDest), QStringLiteral("Valor do ICMS ST da UF destino"));
        }
        // The state alone is also enough to create this group, because it would otherwise be lost
        // in this ending. Both amounts are then written as zeros.
        if (cons.vBCICMSSTCons > 0 || cons.vICMSSTCons > 0 || !cons.UFcons.isEmpty()) {
            TFiscalXmlNode& gCons = *e.AddChild(QStringLiteral("ICMSCons"));
            Add(gCons, T::tcDe2, QStringLiteral("L129"), QStringLiteral("vBCICMSSTCons"), 1, 15, 1,
                Valor(cons.vBCICMSSTCons), QStringLiteral("BC do ICMS ST da UF de consumo"));
            Add(gCons, T::tcDe2, QStringLiteral("L130"), QStringLiteral("vICMSSTCons"), 1, 15, 1,
                Valor(cons.vICMSSTCons), QStringLiteral("Valor do ICMS ST da UF de consumo"));
            Add(gCons, T::tcStr, QStringLiteral("L131"), QStringLiteral("UFCons"), 2, 2, 1, cons.UFcons, descUFCons);
            if (!tolv::toolkit::ValidarSiglaUF(cons.UFcons))
                wAlerta(QStringLiteral("L131"), QStringLiteral("UFcons"), descUFCons, kConteudoInvalido);
        }
    }
    return no;
}

// Any positive amount creates the group with all three fields, the missing ones as zeros. The tax
// is taken from the item and not computed from quantity and rate.
TNoXml TNFeXmlWriter::GerarDetProdCombCIDE(int Idx)
{
    const TCIDE& cide = FNFe.Det[Idx].Prod.comb.CIDE;
    if (!(cide.qBCProd > 0 || cide.vAliqProd > 0 || cide.vCIDE > 0))
        return nullptr;
    TNoXml no = CreateElement(QStringLiteral("CIDE"));
    TFiscalXmlNode& e = *no;
    Add(e, T::tcDe4, QStringLiteral("LA08"), QStringLiteral("qBCProd"), 1, 16, 1, Valor(cide.qBCProd),
        QStringLiteral("BC da CIDE"));
    Add(e, T::tcDe4, QStringLiteral("LA09"), QStringLiteral("vAliqProd"), 1, 15, 1, Valor(cide.vAliqProd),
        QStringLiteral("Valor da alíquota da CIDE"));
    Add(e, T::tcDe2, QStringLiteral("LA10"), QStringLiteral("vCIDE"), 1, 15, 1, Valor(cide.vCIDE),
        QStringLiteral("Valor da CIDE"));
    return no;
}

// Describes the meter of the pump before and after fuelling. The caller has made sure that there
// is a nozzle number.
TNoXml TNFeXmlWriter::GerarDetProdCombEncerrante(int Idx)
{
    const Tencerrante& enc = FNFe.Det[Idx].Prod.comb.encerrante;
    TNoXml no = CreateElement(QStringLiteral("encerrante"));
    TFiscalXmlNode& e = *no;
    Add(e, T::tcInt, QStringLiteral("LA12"), QStringLiteral("nBico"), 1, 3, 1, enc.nBico,
        QStringLiteral("Número de identificação do Bico"));
    // The pump number is the only optional field here; nozzle, tank and both readings are
    // required.
    Add(e, T::tcInt, QStringLiteral("LA13"), QStringLiteral("nBomba"), 1, 3, 0, enc.nBomba,
        QStringLiteral("Número de identificação da bomba"));
    Add(e, T::tcInt, QStringLiteral("LA14"), QStringLiteral("nTanque"), 1, 3, 1, enc.nTanque,
        QStringLiteral("Número de identificação do tanque"));
    // Both readings carry three decimals and are written as given; the difference is not compared
    // with the quantity sold.
    Add(e, T::tcDe3, QStringLiteral("LA15"), QStringLiteral("vEncIni"), 1, 15, 1, Valor(enc.vEncIni),
        QStringLiteral("Valor do Encerrante no início do abastecimento"));
    Add(e, T::tcDe3, QStringLiteral("LA16"), QStringLiteral("vEncFin"), 1, 15, 1, Valor(enc.vEncFin),
        QStringLiteral("Valor do Encerrante no final do abastecimento"));
    return no;
}

// One element for each origin of the fuel, so a mixture is described by several entries, each with
// its own state and share.
TListaNoXml TNFeXmlWriter::GerarDetProdCombOrigComb(int Idx)
{
    const TorigCombCollection& origens = FNFe.Det[Idx].Prod.comb.origComb;
    TListaNoXml lista;
    for (const TorigCombCollectionItem& o : origens) {
        TNoXml no = CreateElement(QStringLiteral("origComb"));
        TFiscalXmlNode& e = *no;
        Add(e, T::tcStr, QStringLiteral("LA19"), QStringLiteral("indImport"), 1, 1, 1, indImportToStr(o.indImport),
            QStringLiteral("Indicador de importação"));
        Add(e, T::tcInt, QStringLiteral("LA20"), QStringLiteral("cUFOrig"), 2, 2, 1, o.cUFOrig,
            QStringLiteral("UF de origem do produtor ou do importador"));
        // Seven digits with four decimals leave room for a share up to 100.0000. The shares of
        // several entries are not added up or compared.
        Add(e, T::tcDe4, QStringLiteral("LA21"), QStringLiteral("pOrig"), 1, 7, 1, Valor(o.pOrig),
            QStringLiteral("Percentual originário para a UF"));
        lista.push_back(std::move(no));
    }
    // From the 31st entry on the count is reported; the list still returns every entry.
    if (origens.Count() > 30)
        wAlertaOcorrencias(QStringLiteral("LA18"), QStringLiteral("origComb"),
                           QStringLiteral("Grupo indicador da origem do combustível"), 30);
    return lista;
}

} // namespace tolv::fiscal
