// The item tax groups other than ICMS: IPI, II, PIS, PISST, COFINS, COFINSST, ISSQN, the ICMS
// shared with the destination state (ICMSUFDest), the IPI of returned goods (impostoDevol), the
// presumed credits (gCred) and the item observations (obsItem).
//
// Like the ICMS builder they compute nothing: the values come from the item as the caller filled
// it. PIS and COFINS (and PISST and COFINSST) share one algorithm, driven by a description of the
// tax: its element names, field ids and texts.
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/model/NFeXmlWriterCampos.h"
#include "platform/toolkit/DFeUtil.h"

namespace tolv::fiscal {

using namespace construcao;
using T = TFiscalTipoCampo;

namespace {

// The description tables keep their texts as char pointers, which lets them be constexpr. This
// turns one entry into a QString, reading it as UTF-8 because the Portuguese texts contain
// accented letters.
QString Texto(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// AddNode into one parent element, with the value classes of the tax groups.
class Escrita
{
public:
    // Only references are kept, so the writer and the parent element have to outlive this object.
    // The builders wrap an element held in a local TNoXml, or a child of one, and use the wrapper
    // only while filling that group.
    Escrita(TNFeXmlWriter& w, TFiscalXmlNode& pai) : w_(w), pai_(pai) {}

    // The other three methods end here. The order of the calls is the order of the fields, and the
    // NF-e schema fixes the sequence inside each group, so calls in the builders cannot be moved
    // about freely.
    void Campo(T tipo, QAnyStringView id, QAnyStringView tag, qint16 min, qint16 max, qint16 occ,
               const QVariant& valor, QAnyStringView descricao)
    {
        w_.AddNode(pai_, tipo, id, tag, min, max, occ, valor, descricao);
    }
    // tcDe2, 1-15
    void Valor(QAnyStringView id, QAnyStringView tag, const QVariant& valor, qint16 occ, QAnyStringView descricao)
    {
        // Inside the class the name Valor means this member, so amounts must arrive already
        // converted: the builders wrap them at the call, as in e.Valor(id, tag, Valor(x), occ,
        // text).
        Campo(T::tcDe2, id, tag, 1, 15, occ, valor, descricao);
    }
    // The layout's rate: four decimals and up to 7 digits from 3.10, else two and up to 5.
    void Aliq(QAnyStringView id, QAnyStringView tag, const QVariant& valor, qint16 occ, QAnyStringView descricao)
    {
        // The format and the length limit must switch together. A rate of 100 has seven digits as
        // 100.0000 and five as 100.00, so the four-decimal form would exceed the older limit.
        Campo(w_.FormatoValor4ou2(), id, tag, 1, w_.Usar_tcDe4() ? 7 : 5, occ, valor, descricao);
    }
    // This member hides the free Texto inside the class. Builders use both: the free one to
    // convert a table entry, this one to write a text field.
    void Texto(QAnyStringView id, QAnyStringView tag, qint16 min, qint16 max, qint16 occ, const QString& valor,
               QAnyStringView descricao)
    {
        Campo(T::tcStr, id, tag, min, max, occ, valor, descricao);
    }

private:
    TNFeXmlWriter& w_;
    TFiscalXmlNode& pai_;
};

// ---- PIS and COFINS ---------------------------------------------------------------------------------

// The base and rate (by value, or by quantity) and then the tax value: the same elements in the four
// contributions, under the names and ids of the description.
template <class Descricao, class Valores>
void BaseAliquotaEValor(Escrita& e, const Descricao& c, const Valores& v, bool porQuantidade)
{
    // One pair is written, never both: with porQuantidade set, the base and the percentage are
    // left out even if the item has them. The template asks only for matching member names, so
    // Contribuicao and ContribuicaoST share it without a common base.
    if (porQuantidade) {
        e.Campo(T::tcDe4, c.idQBC, QStringLiteral("qBCProd"), 1, 16, 1, Valor(v.qBCProd),
                QStringLiteral("BC da CIDE"));
        e.Campo(T::tcDe4, c.idVAliqProd, QStringLiteral("vAliqProd"), 1, 15, 1, Valor(v.vAliqProd),
                QStringLiteral("Valor da alíquota (em reais)"));
    } else {
        e.Valor(c.idVBC, QStringLiteral("vBC"), Valor(v.vBC), 1, QStringLiteral("Valor da BC do ICMS"));
        // The tag, id and text of the description are char pointers passed straight to
        // QAnyStringView, which reads them as UTF-8, so accented texts need no conversion here.
        e.Aliq(c.idAliq, c.tagAliq, Valor(v.aliq), 1, c.descAliq);
    }
    // The tax value closes both forms, and it is the amount the caller supplied: nothing here
    // checks that it equals base times rate.
    e.Valor(c.idValor, c.tagValor, Valor(v.valor), 1, c.descValor);
}

// The names, field ids and texts of one of the two contributions.
struct Contribuicao
{
    // The tables below fill this struct by position, and nearly all members are plain char
    // pointers. A member inserted or moved here shifts every later text without a compile error,
    // so both tables must change with it.
    const char* grupo;                         // PIS / COFINS
    const char* filhoAliq;                     // by rate
    const char* filhoQtde;                     // by quantity
    const char* filhoNT;                       // not taxed
    const char* filhoOutr;                     // other operations
    const char* tagAliq;                       // pPIS / pCOFINS
    const char* tagValor;                      // vPIS / vCOFINS
    const char *idCST, *idVBC, *idAliq, *idQBC, *idVAliqProd, *idValor;
    const char* descAliq;
    const char* descValor;
    // These three serve the alert about mixed values, which is raised for the "other operations"
    // form and for no other.
    const char *idAlertaOutr, *mensagemMista, *descAlertaOutr;
};

// The ids follow the member order, not their numbers: for PIS the tax value is Q09 while the
// quantity pair is Q10 and Q11, so Q09 stands last in its row.
constexpr Contribuicao kPIS = {
    "PIS", "PISAliq", "PISQtde", "PISNT", "PISOutr", "pPIS", "vPIS",
    "Q06", "Q07", "Q08", "Q10", "Q11", "Q09",
    "Alíquota do PIS (em percentual)", "Valor do PIS",
    "Q05", "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
    "Grupo PIS outras operações",
};

// Here the ids do run in sequence: S09 and S10 are the quantity pair and S11 the tax value. The
// row therefore cannot be derived from the PIS one by changing the letter.
constexpr Contribuicao kCOFINS = {
    "COFINS", "COFINSAliq", "COFINSQtde", "COFINSNT", "COFINSOutr", "pCOFINS", "vCOFINS",
    "S06", "S07", "S08", "S09", "S10", "S11",
    "Alíquota da COFINS (em percentual)", "Valor do COFINS",
    "S05", "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
    "Grupo COFINS outras operações",
};

// The form picks the child element of the group and tells whether a base and a value follow the
// CST.
enum class FormaCST { Aliq, Qtde, NT, Outr };

// The PIS and COFINS CSTs run in the same order: 01 and 02 by rate, 03 by quantity, 04 to 09 not
// taxed, 49 onwards other operations.
template <class TCST>
FormaCST FormaDoCST(TCST cst)
{
    // The choice rests on the position of the enumerator, not on the CST text: 01 is 0, 02 is 1,
    // 03 is 2, 04 to 09 are 3 to 8, and 49 is 9. An enumerator added before the end of that run
    // would move the later codes into the wrong form.
    const int ordinal = static_cast<int>(cst);
    if (ordinal <= 1)
        return FormaCST::Aliq;
    if (ordinal == 2)
        return FormaCST::Qtde;
    if (ordinal <= 8)
        return FormaCST::NT;
    return FormaCST::Outr;
}

struct ValoresContribuicao
{
    // The CST travels twice, as the text to write and as the form derived from it. Both must come
    // from the same enumerator, or the child element would not match its code.
    QString cst;
    FormaCST forma;
    bool semValorNaNFCe; // an NFC-e keeps the group of this CST even without values
    // The callers fill these by position and all five have the same type, so a swapped pair
    // compiles unnoticed. The order is base, rate, tax value, quantity, rate in reais; the ST
    // struct further down puts the tax value last instead.
    Currency vBC, aliq, valor, qBCProd, vAliqProd;
};

// Builds the group in three steps: decide whether it is needed, choose the child element and the
// form from the CST, then fill that child. A null result means that the item has no such group.
TNoXml GerarContribuicao(TNFeXmlWriter& w, const Contribuicao& c, const ValoresContribuicao& v)
{
    // The comparison is with zero exactly, so a negative amount counts as a value and keeps the
    // group, unlike in the ST groups, which test for amounts above zero.
    const bool semValores = v.vBC == 0 && v.aliq == 0 && v.valor == 0 && v.qBCProd == 0 && v.vAliqProd == 0;
    // Model 55 gets the group in every case. In another model, CST 01 with five zeros gives null,
    // while CST 07 with the same zeros still yields the group, because its caller sets
    // semValorNaNFCe.
    if (w.NFe().Ide.modelo != 55 && semValores && !v.semValorNaNFCe)
        return nullptr;

    TNoXml no = w.CreateElement(Texto(c.grupo));
    // Each of the four forms assigns this in the switch. A fifth form without a case of its own
    // would reach AddChild with an empty element name.
    const char* filho = nullptr;
    bool porQuantidade = false;
    switch (v.forma) {
    case FormaCST::Aliq: filho = c.filhoAliq; break;
    case FormaCST::Qtde:
        filho = c.filhoQtde;
        porQuantidade = true;
        break;
    case FormaCST::NT: filho = c.filhoNT; break;
    case FormaCST::Outr:
        filho = c.filhoOutr;
        // Other operations may go either way, so the values decide. One positive member of the
        // quantity pair is enough: qBCProd 10 with vAliqProd 0 selects quantity. With both at zero
        // the base and the percentage are written, zeros included.
        porQuantidade = v.vAliqProd + v.qBCProd > 0;
        // Mixed values raise an alert but do not stop the group, which is still written by
        // quantity. In the rate and quantity forms the CST alone decides, and the unused pair is
        // ignored without an alert.
        if (porQuantidade && v.aliq + v.vBC > 0)
            w.wAlerta(Texto(c.idAlertaOutr), Texto(c.filhoOutr), Texto(c.descAlertaOutr), Texto(c.mensagemMista));
        break;
    }

    // The fields go into the child; the outer group holds nothing but that one element.
    Escrita e(w, *no->AddChild(Texto(filho)));
    e.Texto(c.idCST, QStringLiteral("CST"), 2, 2, 1, v.cst, QStringLiteral("Código da situação tributária"));
    // A contribution that is not taxed carries its CST and nothing more, so amounts filled in for
    // such an item do not reach the XML.
    if (v.forma == FormaCST::NT)
        return no;
    BaseAliquotaEValor(e, c, v, porQuantidade);
    return no;
}

// ---- PISST and COFINSST --------------------------------------------------------------------------------

struct ContribuicaoST
{
    // Unlike Contribuicao there is no CST and no child element: the fields sit directly in the
    // group, so one group name is enough.
    const char* grupo;    // PISST / COFINSST
    const char* tagAliq;  // pPIS / pCOFINS
    const char* tagValor; // vPIS / vCOFINS
    // Names the element that tells whether the tax counts in the document total; the builder
    // writes it from layout 4.00.
    const char* tagIndSoma;
    const char *idVBC, *idAliq, *idQBC, *idVAliqProd, *idValor, *idIndSoma;
    const char* descAliq;
    const char* descValor;
    const char* descIndSoma;
    // The alert carries the id of the group itself, R01 or T01, because the conflict concerns the
    // group as a whole and not one of its fields.
    const char *idAlerta, *mensagemMista, *descAlerta;
};

constexpr ContribuicaoST kPISST = {
    "PISST", "pPIS", "vPIS", "indSomaPISST",
    "R02", "R03", "R04", "R05", "R06", "R07",
    "Alíquota do PIS (em percentual)", "Valor do PIS",
    "Indica se o valor do PIS ST compõe o valor total da NF-e",
    "R01", "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
    "Grupo PIS outras operações",
};

constexpr ContribuicaoST kCOFINSST = {
    "COFINSST", "pCOFINS", "vCOFINS", "indSomaCOFINSST",
    "T02", "T03", "T04", "T05", "T06", "T07",
    "Alíquota da COFINS (em percentual)", "Valor do COFINS",
    "Indica se o valor da COFINS ST compõe o valor total da NF-e",
    "T01", "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
    "Grupo de COFINS Substituição Tributária",
};

struct ValoresContribuicaoST
{
    // Filled by position like ValoresContribuicao, but with the tax value after the quantity pair.
    // Initialisers must not be copied from one struct to the other.
    Currency vBC, aliq, qBCProd, vAliqProd, valor;
    QString indSoma; // "" when not given
};

// Here the amounts alone decide whether the group exists and in which form, since there is no CST
// to consult. The document model plays no part.
TNoXml GerarContribuicaoST(TNFeXmlWriter& w, const ContribuicaoST& c, const ValoresContribuicaoST& v)
{
    // Zero and negative amounts both count as not given, so the group needs at least one amount
    // above zero.
    if (!(v.vBC > 0) && !(v.aliq > 0) && !(v.qBCProd > 0) && !(v.vAliqProd > 0) && !(v.valor > 0))
        return nullptr;
    // Each flag looks at the sum of its pair, so a base without a rate, or a rate without a base,
    // is enough to choose that form.
    const bool porValor = v.aliq + v.vBC > 0;
    const bool porQuantidade = v.vAliqProd + v.qBCProd > 0;
    // With both pairs present the alert is raised and quantity wins, because BaseAliquotaEValor is
    // told only about porQuantidade.
    if (porValor && porQuantidade)
        w.wAlerta(Texto(c.idAlerta), Texto(c.grupo), Texto(c.descAlerta), Texto(c.mensagemMista));
    // Example: valor 5.00 with the other four at zero passes the first test and stops here, as
    // neither form could be written with a meaningful base.
    if (!porValor && !porQuantidade)
        return nullptr; // only the tax value given

    TNoXml no = w.CreateElement(Texto(c.grupo));
    Escrita e(w, *no);
    BaseAliquotaEValor(e, c, v, porQuantidade);
    // The indicator comes last in the group. An empty text leaves it out altogether, although the
    // field itself is passed as required.
    if (w.Versao() >= 4.0 && !v.indSoma.isEmpty())
        e.Texto(c.idIndSoma, c.tagIndSoma, 1, 1, 1, v.indSoma, c.descIndSoma);
    return no;
}

// The four taxed codes are listed and everything else falls to the default, so a code added to the
// enum counts as not taxed until it is named here.
bool IpiNaoTributado(TnfCstIpi cst)
{
    using enum TnfCstIpi;
    switch (cst) {
    case ipi00:
    case ipi49:
    case ipi50:
    case ipi99: return false;
    default: return true;
    }
}

// The service-list item as the number the list check takes: from 3.10 "14.01" gives 1401
// (characters 1-2 and 4-5), before it the text itself; 0 for a text that is no number.
int NumeroListaServico(const QString& cListServ, double versao)
{
    // "14.01" gives "14" and "01", hence 1401, and "01.05" gives 105. The positions are fixed, so
    // "1.05" becomes "1.5", which is no integer and ends as 0.
    const QString texto = versao >= 3.1 ? cListServ.mid(0, 2) + cListServ.mid(3, 2) : cListServ;
    bool ok = false;
    const int numero = texto.toInt(&ok);
    return ok ? numero : 0;
}

} // namespace

// ---- IPI and II ----------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarDetImpostoIPI(int Idx)
{
    // The group belongs to model 55 alone. GerarDetImposto calls this for goods and, from 3.00,
    // for services, and relies on this test instead of making its own.
    if (FNFe.Ide.modelo != 55)
        return nullptr;
    // The reference is not const because an empty cEnq is filled in below, which changes the item
    // of the document and not just the XML.
    TIPI& ipi = FNFe.Det[Idx].Imposto.IPI;
    const bool naoTributado = IpiNaoTributado(ipi.CST);
    if (!Opcoes().GerarTagIPIparaNaoTributado && naoTributado)
        return nullptr;
    // ipi00 alone does not prove that the item has IPI, so it counts only together with a cEnq or
    // some nonzero amount. This has to run before cEnq receives its default, otherwise the text
    // would never be empty here.
    if (ipi.cEnq.isEmpty() && ipi.CST == TnfCstIpi::ipi00 && ipi.vBC == 0 && ipi.qUnid == 0 && ipi.vUnid == 0 &&
        ipi.pIPI == 0 && ipi.vIPI == 0)
        return nullptr;

    TNoXml no = CreateElement(QStringLiteral("IPI"));
    Escrita e(*this, *no);
    if (Versao() < 4.0)
        e.Texto(QStringLiteral("O02"), QStringLiteral("clEnq"), 1, 5, 0, ipi.clEnq,
                QStringLiteral("Classe de enquadramento do IPI para Cigarros e Bebidas"));
    e.Texto(QStringLiteral("O03"), QStringLiteral("CNPJProd"), 14, 14, 0, ipi.CNPJProd,
            QStringLiteral("CNPJ do produtor da mercadoria, quando diferente do emitente"));
    e.Texto(QStringLiteral("O04"), QStringLiteral("cSelo"), 1, 60, 0, ipi.cSelo, QStringLiteral("Código do selo"));
    e.Campo(T::tcInt, QStringLiteral("O05"), QStringLiteral("qSelo"), 1, 12, 0, ipi.qSelo,
            QStringLiteral("Quantidade de selo de controle"));
    // The default stays in the item after the XML is built. It applies to taxed and untaxed codes
    // alike, since cEnq is required in front of both child elements.
    if (ipi.cEnq.isEmpty())
        ipi.cEnq = QStringLiteral("999"); // the general code of legal framework
    e.Texto(QStringLiteral("O06"), QStringLiteral("cEnq"), 3, 3, 1, ipi.cEnq,
            QStringLiteral("Código de Enquadramento Legal do IPI"));

    const QString descCST = QStringLiteral("Código da situação tributária");
    // The untaxed child holds only the CST; the amounts of the item are not looked at.
    if (naoTributado) {
        Escrita(*this, *no->AddChild(QStringLiteral("IPINT")))
            .Texto(QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, CstIpiToStr(ipi.CST), descCST);
        return no;
    }

    // Same rule as in PIS and COFINS: one positive member of the unit pair selects taxation by
    // unit, and with both at zero the base and the percentage are written, even as zeros.
    const bool porUnidade = ipi.vUnid + ipi.qUnid > 0;
    // The alert does not stop the group. The unit pair is written, and vBC and pIPI stay out of
    // the XML.
    if (porUnidade && ipi.pIPI + ipi.vBC > 0)
        wAlerta(QStringLiteral("O07"), QStringLiteral("IPITrib"), QStringLiteral("IPI Tributável"),
                QStringLiteral("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>"));
    Escrita t(*this, *no->AddChild(QStringLiteral("IPITrib")));
    t.Texto(QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, CstIpiToStr(ipi.CST), descCST);
    if (porUnidade) {
        t.Campo(T::tcDe4, QStringLiteral("O11"), QStringLiteral("qUnid"), 1, 16, 1, Valor(ipi.qUnid),
                QStringLiteral("Quantidade total na unidade padrão para tributação (somente para os produtos "
                               "tributados por unidade)"));
        t.Campo(T::tcDe4, QStringLiteral("O12"), QStringLiteral("vUnid"), 1, 15, 1, Valor(ipi.vUnid),
                QStringLiteral("Valor por Unidade Tributável"));
    } else {
        t.Valor(QStringLiteral("O10"), QStringLiteral("vBC"), Valor(ipi.vBC), 1, QStringLiteral("Valor da BC do ICMS"));
        t.Aliq(QStringLiteral("O13"), QStringLiteral("pIPI"), Valor(ipi.pIPI), 1, QStringLiteral("Alíquota do IPI"));
    }
    t.Valor(QStringLiteral("O14"), QStringLiteral("vIPI"), Valor(ipi.vIPI), 1,
            QStringLiteral("Valor do Imposto sobre Produtos Industrializados"));
    return no;
}

TNoXml TNFeXmlWriter::GerarDetImpostoII(int Idx)
{
    const TDetCollectionItem& item = FNFe.Det[Idx];
    // The CFOP is tested as text by its first character: an item with CFOP 3102 gets the group
    // with four zeros, while 5102 with no amount gets none.
    const TII& ii = item.Imposto.II;
    // an import (CFOP beginning with 3) always carries II, with zeros if need be
    if (!(ii.vBc > 0) && !(ii.vDespAdu > 0) && !(ii.vII > 0) && !(ii.vIOF > 0) &&
        !item.Prod.CFOP.startsWith(QLatin1Char('3')))
        return nullptr;
    TNoXml no = CreateElement(QStringLiteral("II"));
    Escrita e(*this, *no);
    e.Valor(QStringLiteral("P02"), QStringLiteral("vBC"), Valor(ii.vBc), 1, QStringLiteral("Valor da BC do ICMS"));
    e.Valor(QStringLiteral("P03"), QStringLiteral("vDespAdu"), Valor(ii.vDespAdu), 1,
            QStringLiteral("Valor das despesas aduaneiras"));
    e.Valor(QStringLiteral("P04"), QStringLiteral("vII"), Valor(ii.vII), 1,
            QStringLiteral("Valor do Imposto de Importação"));
    e.Valor(QStringLiteral("P04"), QStringLiteral("vIOF"), Valor(ii.vIOF), 1,
            QStringLiteral("Valor do Imposto sobre operações Financeiras"));
    return no;
}

// ---- PIS, PISST, COFINS and COFINSST ----------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarDetImpostoPIS(int Idx)
{
    const TPIS& pis = FNFe.Det[Idx].Imposto.PIS;
    using enum TCSTPis;
    const TCSTPis cst = pis.CST;
    // Decides which CSTs survive without amounts outside model 55: the untaxed ones, 49 and 99.
    // Codes 01 to 03 and the remaining "other operations" codes are dropped there when the amounts
    // are all zero.
    const bool semValorNaNFCe = FormaDoCST(cst) == FormaCST::NT || cst == pis49 || cst == pis99;
    return GerarContribuicao(*this, kPIS,
                             {CSTPisToStr(cst), FormaDoCST(cst), semValorNaNFCe, pis.vBC, pis.pPIS, pis.vPIS,
                              pis.qBCProd, pis.vAliqProd});
}

TNoXml TNFeXmlWriter::GerarDetImpostoPISST(int Idx)
{
    const TPISST& st = FNFe.Det[Idx].Imposto.PISST;
    // The tax value goes after the quantity pair here, as ValoresContribuicaoST declares it.
    return GerarContribuicaoST(*this, kPISST,
                               {st.vBc, st.pPis, st.qBCProd, st.vAliqProd, st.vPIS, indSomaPISSTToStr(st.indSomaPISST)});
}

TNoXml TNFeXmlWriter::GerarDetImpostoCOFINS(int Idx)
{
    const TCOFINS& cofins = FNFe.Det[Idx].Imposto.COFINS;
    using enum TCSTCofins;
    const TCSTCofins cst = cofins.CST;
    // Must stay in step with the PIS rule, so that an NFC-e item with matching CSTs keeps or loses
    // both groups together.
    const bool semValorNaNFCe = FormaDoCST(cst) == FormaCST::NT || cst == cof49 || cst == cof99;
    return GerarContribuicao(*this, kCOFINS,
                             {CSTCofinsToStr(cst), FormaDoCST(cst), semValorNaNFCe, cofins.vBC, cofins.pCOFINS,
                              cofins.vCOFINS, cofins.qBCProd, cofins.vAliqProd});
}

TNoXml TNFeXmlWriter::GerarDetImpostoCOFINSST(int Idx)
{
    const TCOFINSST& st = FNFe.Det[Idx].Imposto.COFINSST;
    return GerarContribuicaoST(*this, kCOFINSST,
                               {st.vBC, st.pCOFINS, st.qBCProd, st.vAliqProd, st.vCOFINS,
                                indSomaCOFINSSTToStr(st.indSomaCOFINSST)});
}

// ---- ISSQN --------------------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarDetImpostoISSQN(int Idx)
{
    const TISSQN& iss = FNFe.Det[Idx].Imposto.ISSQN;
    // Any one of three amounts, the municipality or the service-list item is enough to create the
    // group. The deductions and the other fields written further down do not count by themselves.
    if (!(iss.vBC > 0) && !(iss.vAliq > 0) && !(iss.vISSQN > 0) && !(iss.cMunFG > 0) && iss.cListServ.isEmpty())
        return nullptr;
    const double versao = Versao();
    TNoXml no = CreateElement(QStringLiteral("ISSQN"));
    Escrita e(*this, *no);

    e.Valor(QStringLiteral("U02"), QStringLiteral("vBC"), Valor(iss.vBC), 1,
            QStringLiteral("Valor da Base de Cálculo do ISSQN"));
    e.Aliq(QStringLiteral("U03"), QStringLiteral("vAliq"), Valor(iss.vAliq), 1, QStringLiteral("Alíquota"));
    e.Valor(QStringLiteral("U04"), QStringLiteral("vISSQN"), Valor(iss.vISSQN), 1,
            QStringLiteral("Valor do Imposto sobre Serviço de Qualquer Natureza"));

    const QString descMunFG = QStringLiteral("Código do Município FG");
    e.Campo(T::tcInt, QStringLiteral("U05"), QStringLiteral("cMunFG"), 7, 7, 1, iss.cMunFG, descMunFG);
    // The check runs for every ISSQN group, even when no municipality was given. A bad code is
    // reported and still written.
    if (!tolv::toolkit::ValidarCodigoMunicipio(iss.cMunFG))
        wAlerta(QStringLiteral("U05"), QStringLiteral("cMunFG"), descMunFG, kConteudoInvalido);

    const QString descListServ = QStringLiteral("Lista Prestação de Serviços");
    // The point in the text makes the difference: "14.01" has five characters, while the older
    // form without it has three or four, such as 105 or 1401.
    if (versao >= 3.1)
        e.Texto(QStringLiteral("U06"), QStringLiteral("cListServ"), 5, 5, 1, iss.cListServ, descListServ);
    else
        e.Texto(QStringLiteral("U06"), QStringLiteral("cListServ"), 3, 4, 1, iss.cListServ, descListServ);
    // Checked on request only, and not for an empty text. NumeroListaServico needs the version
    // because the two text forms are read differently.
    if (Opcoes().ValidarListaServicos && !iss.cListServ.isEmpty() &&
        !tolv::toolkit::ValidarCodigoListaServico(NumeroListaServico(iss.cListServ, versao)))
        wAlerta(QStringLiteral("U06"), QStringLiteral("cListServ"), descListServ, kConteudoInvalido);

    // Layouts 2.x are the only ones with this field. Its id, U07, is used again for vDeducao from
    // 3.10, and the version tests keep the two from meeting in one group.
    if (versao >= 2.0 && versao < 3.0)
        e.Texto(QStringLiteral("U07"), QStringLiteral("cSitTrib"), 1, 1, 1, ISSQNcSitTribToStr(iss.cSitTrib),
                QStringLiteral("Código de Tributação do ISSQN"));
    // Layouts before 3.10 end here, so none of the deductions, retention and incentive data below
    // is written for them.
    if (versao < 3.1)
        return no;

    e.Valor(QStringLiteral("U07"), QStringLiteral("vDeducao"), Valor(iss.vDeducao), 0,
            QStringLiteral("Valor da Dedução"));
    e.Valor(QStringLiteral("U08"), QStringLiteral("vOutro"), Valor(iss.vOutro), 0,
            QStringLiteral("Valor Outras Deduções"));
    e.Valor(QStringLiteral("U09"), QStringLiteral("vDescIncond"), Valor(iss.vDescIncond), 0,
            QStringLiteral("Valor Desconto Incondicionado"));
    e.Valor(QStringLiteral("U10"), QStringLiteral("vDescCond"), Valor(iss.vDescCond), 0,
            QStringLiteral("Valor Desconto Condicionado"));
    e.Valor(QStringLiteral("U12"), QStringLiteral("vISSRet"), Valor(iss.vISSRet), 0,
            QStringLiteral("Valor Retenção ISS"));
    // The two indicators of this block, this one and indIncentivo, are passed as required, whereas
    // the amounts and codes around them are optional.
    e.Texto(QStringLiteral("U13"), QStringLiteral("indISS"), 1, 1, 1, indISSToStr(iss.indISS),
            QStringLiteral("Indicador da Exigibilidade do ISS"));
    e.Texto(QStringLiteral("U14"), QStringLiteral("cServico"), 1, 20, 0, iss.cServico,
            QStringLiteral("Código do Serviço"));
    e.Campo(T::tcInt, QStringLiteral("U15"), QStringLiteral("cMun"), 1, 7, 0, iss.cMun,
            QStringLiteral("Código IBGE do município"));
    e.Campo(T::tcInt, QStringLiteral("U16"), QStringLiteral("cPais"), 1, 4, 0, iss.cPais,
            QStringLiteral("Código do País"));
    e.Texto(QStringLiteral("U17"), QStringLiteral("nProcesso"), 1, 30, 0, iss.nProcesso,
            QStringLiteral("Número do Processo"));
    e.Texto(QStringLiteral("U18"), QStringLiteral("indIncentivo"), 1, 1, 1, indIncentivoToStr(iss.indIncentivo),
            QStringLiteral("Indicador de Incentivo Fiscal"));
    return no;
}

// ---- ICMS shared with the destination state ------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarDetImpostoICMSUFDest(int Idx)
{
    // No test for empty values is made: the group is always built. The decision lies with
    // GerarDetImposto, which calls this when pICMSInterPart is above zero.
    const TICMSUFDest& d = FNFe.Det[Idx].Imposto.ICMSUFDest;
    TNoXml no = CreateElement(QStringLiteral("ICMSUFDest"));
    Escrita e(*this, *no);
    e.Valor(QStringLiteral("NA03"), QStringLiteral("vBCUFDest"), Valor(d.vBCUFDest), 1,
            QStringLiteral("Valor da BC do ICMS na UF do destinatário"));
    // The separate base for the poverty fund exists from 4.00 and has to stand between the state's
    // base and the rates.
    if (Versao() >= 4.0)
        e.Valor(QStringLiteral("NA04"), QStringLiteral("vBCFCPUFDest"), Valor(d.vBCFCPUFDest), 1,
                QStringLiteral("Valor da BC do ICMS na UF do destinatário"));
    e.Aliq(QStringLiteral("NA05"), QStringLiteral("pFCPUFDest"), Valor(d.pFCPUFDest), 1,
           QStringLiteral("Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza"));
    e.Aliq(QStringLiteral("NA07"), QStringLiteral("pICMSUFDest"), Valor(d.pICMSUFDest), 1,
           QStringLiteral("Alíquota interna da UF do destinatário"));
    // the interstate rate has two decimals in every layout version
    e.Campo(T::tcDe2, QStringLiteral("NA09"), QStringLiteral("pICMSInter"), 1, 5, 1, Valor(d.pICMSInter),
            QStringLiteral("Alíquota interestadual das UF envolvidas"));
    e.Aliq(QStringLiteral("NA11"), QStringLiteral("pICMSInterPart"), Valor(d.pICMSInterPart), 1,
           QStringLiteral("Percentual provisório de partilha entre os Estados"));
    e.Valor(QStringLiteral("NA13"), QStringLiteral("vFCPUFDest"), Valor(d.vFCPUFDest), 1,
            QStringLiteral("Valor do ICMS realtivo ao Fundo de Combate à Pobreza"));
    e.Valor(QStringLiteral("NA15"), QStringLiteral("vICMSUFDest"), Valor(d.vICMSUFDest), 1,
            QStringLiteral("Valor do ICMS de partilha para a UF do destinatário"));
    e.Valor(QStringLiteral("NA17"), QStringLiteral("vICMSUFRemet"), Valor(d.vICMSUFRemet), 1,
            QStringLiteral("Valor do ICMS de partilha para a UF do remetente"));
    return no;
}

// ---- returned goods, presumed credits and item observations ----------------------------------------------

TNoXml TNFeXmlWriter::GerarDetImpostoDevol(int Idx)
{
    // Built without any test, as GerarDet has already checked that pDevol is above zero.
    const TDetCollectionItem& item = FNFe.Det[Idx];
    TNoXml no = CreateElement(QStringLiteral("impostoDevol"));
    Escrita e(*this, *no);
    e.Campo(T::tcDe2, QStringLiteral("U51"), QStringLiteral("pDevol"), 1, 5, 1, Valor(item.pDevol),
            QStringLiteral("Percentual da Mercadoria Devolvida"));
    // The IPI element here is a child of impostoDevol with a single field, unrelated to the IPI
    // group of the taxes. The temporary writer ends with the statement; the child remains in the
    // tree.
    Escrita(*this, *no->AddChild(QStringLiteral("IPI")))
        .Valor(QStringLiteral("U61"), QStringLiteral("vIPIDevol"), Valor(item.vIPIDevol), 1,
               QStringLiteral("Valor do IPI Devolvido"));
    return no;
}

// Returns one element for each credit, in the order of the collection, and an empty list when
// there are none.
TListaNoXml TNFeXmlWriter::GerarDetProdgCred(int Idx)
{
    const TCredPresumidoCollection& creditos = FNFe.Det[Idx].Prod.CredPresumido;
    TListaNoXml lista;
    lista.reserve(static_cast<size_t>(creditos.Count()));
    for (const TCredPresumidoCollectionItem& c : creditos) {
        TNoXml no = CreateElement(QStringLiteral("gCred"));
        Escrita e(*this, *no);
        e.Texto(QStringLiteral("I05h"), QStringLiteral("cCredPresumido"), 8, 10, 1, c.cCredPresumido,
                QStringLiteral("Código de Benefício Fiscal de Crédito Presumido na UF aplicado ao item"));
        e.Aliq(QStringLiteral("I05i"), QStringLiteral("pCredPresumido"), c.pCredPresumido, 1,
               QStringLiteral("Percentual do Crédito Presumido"));
        e.Valor(QStringLiteral("I05j"), QStringLiteral("vCredPresumido"), c.vCredPresumido, 1,
                QStringLiteral("Valor do Crédito Presumido"));
        // The element is handed over to the list, so it must be complete by now and the local
        // variable must not be used afterwards.
        lista.push_back(std::move(no));
    }
    // The limit gives an alert, not a cut: five credits produce five gCred elements and one alert.
    if (creditos.Count() > 4)
        wAlertaOcorrencias(QStringLiteral("I05g"), QStringLiteral("gCred"), QStringLiteral("Quantidade de Documento Fiscal"),
                           4);
    return lista;
}

TNoXml TNFeXmlWriter::GerarDetObsItem(int Idx)
{
    // The text decides: an observation that has only a field name creates neither its own element
    // nor the group.
    const TDetCollectionItem& item = FNFe.Det[Idx];
    if (item.obsCont.xTexto.isEmpty() && item.obsFisco.xTexto.isEmpty())
        return nullptr;
    TNoXml no = CreateElement(QStringLiteral("obsItem"));
    const QString descCampo = QStringLiteral("Identificação do Campo");
    // Both observations have the same shape, so one lambda writes them with different tags and
    // ids. It captures the group by reference and runs only inside this method.
    const auto observacao = [&](const QString& tag, const TobsItem& obs, const QString& idCampo,
                                const QString& idTexto) {
        if (obs.xTexto.isEmpty())
            return;
        TFiscalXmlNode& o = *no->AddChild(tag);
        // The attribute receives the name as given, while the two checks below use the trimmed
        // text, so a name made only of blanks is reported as missing.
        o.SetAttribute(QStringLiteral("xCampo"), obs.xCampo);
        const QString nomeCampo = obs.xCampo.trimmed();
        if (nomeCampo.size() > 20)
            wAlerta(idCampo, QStringLiteral("xCampo"), descCampo, QStringLiteral("Tamanho maior que o máximo permitido"));
        if (nomeCampo.isEmpty())
            wAlerta(idCampo, QStringLiteral("xCampo"), descCampo, QStringLiteral("Nenhum valor informado"));
        Escrita(*this, o).Texto(idTexto, QStringLiteral("xTexto"), 1, 60, 1, obs.xTexto,
                                QStringLiteral("Conteúdo do Campo"));
    };
    // The schema puts obsCont before obsFisco; either may be absent.
    observacao(QStringLiteral("obsCont"), item.obsCont, QStringLiteral("VA03"), QStringLiteral("VA04"));
    observacao(QStringLiteral("obsFisco"), item.obsFisco, QStringLiteral("VA06"), QStringLiteral("VA07"));
    return no;
}

} // namespace tolv::fiscal
