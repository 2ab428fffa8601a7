/*
 * Turns the text in XmlRetorno into the fields of TRetEventoNFe, for an event as well as for the
 * answers to it. LerXml picks the path by the root's local name: LerInfEvento and LerDetEvento
 * read the event into InfEvento, while lerLote reads the batch fields and adds one retEvento item,
 * filled by LerRetEvento, for each answer under the root. The event type must be read before
 * detEvento, because it selects which groups are read there. List items are appended and nothing
 * here empties the lists, so a second reading on the same object adds to the first.
 */
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"

#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/LeituraGrupo.h"
#include "fiscal/sefaz/mensagens/LeituraResposta.h"
#include "platform/xml/FiscalXmlNode.h"

namespace tolv::fiscal {

using leitura::Grupo;
using namespace evento;

namespace {

constexpr auto D2 = TFiscalTipoCampo::tcDe2;
// Used for the quantities and for pCredPres; the vIBS, vCBS and similar values leave the field
// type to Decimal's default.
constexpr auto D4 = TFiscalTipoCampo::tcDe4;
constexpr auto DH = TFiscalTipoCampo::tcDatHor;

// A null parent gives null, so calls can be nested: Filho(Filho(raiz, "evento"), "infEvento") is
// null when either level is missing.
const TFiscalXmlNode* Filho(const TFiscalXmlNode* Pai, const char* Nome)
{
    return Pai ? Pai->Childrens().FindAnyNs(QString::fromLatin1(Nome)) : nullptr;
}

// The ok flag is not passed on, so an unknown code does not stop the reading: the caller gets
// whatever value StrToTpEventoDFe returns for it.
TFiscalTipoEvento TipoEvento(const QString& Codigo)
{
    bool ok = false;
    return StrToTpEventoDFe(ok, Codigo, QStringLiteral("NFe"));
}

// There is no failure result here, so a bad tpAmb does not end the reading of an event as it does
// in TretEnvDFe::LerXml.
TFiscalTipoAmbiente Ambiente(const QString& Texto)
{
    return resposta::AmbienteLeniente(Texto);
}

// The groups of the tax-reform events: each item numbered by its position, from 1.
template <class Lista, class Ler>
void LerItens(const Grupo& Det, QLatin1StringView Nome, Lista& Itens, Ler ALer)
{
    // The number comes from the order of the groups and not from the XML: three groups give nItem
    // 1, 2 and 3. ALer then fills the rest of the item, which is already in the list.
    int n = 0;
    for (const Grupo& g : Det.Subs(Nome)) {
        auto& item = Itens.New();
        item.nItem = ++n;
        ALer(g, item);
    }
}

// Fits whatever type has vIBS and vCBS, so it serves both an item and the gControleEstoque nested
// in one.
template <class Item>
void ValoresIBSCBS(const Grupo& g, Item& item)
{
    item.vIBS = g.Decimal(QLatin1StringView("vIBS"));
    item.vCBS = g.Decimal(QLatin1StringView("vCBS"));
}

// Reads gIBS and gCBS alike, as both have the same three tags. The result of TryStrTocCredPres is
// dropped, so an unknown code does not stop the reading of the percentage and the value.
void LerGIBSCBS(const Grupo& g, TgIBSgCBS& valor)
{
    TryStrTocCredPres(g.Texto(QLatin1StringView("cCredPres")), valor.cCredPres);
    valor.pCredPres = g.Decimal(QLatin1StringView("pCredPres"), D4);
    valor.vCredPres = g.Decimal(QLatin1StringView("vCredPres"));
}

// The simple fields are read by name whatever the event type, so a new one needs just a line here.
// The switch at the end is for what depends on the type, above all the tags gConsumo and
// gPerecimento, which two types each use with different contents and different target lists.
void LerDetEvento(const Grupo& det, TFiscalTipoEvento tipo, TDetEvento& d)
{
    using L = QLatin1StringView;
    d.versao = det.Atributo(L("versao"));
    d.descEvento = det.Texto(L("descEvento"));
    d.xCorrecao = det.Texto(L("xCorrecao"));
    d.SetxCondUso(det.Texto(L("xCondUso")));
    d.nProt = det.Texto(L("nProt"));
    d.xJust = det.Texto(L("xJust"));
    d.cOrgaoAutor = det.Inteiro(L("cOrgaoAutor"));
    d.tpAutor = leitura::Codigo(StrToTipoAutor, det.Texto(L("tpAutor")));
    d.verAplic = det.Texto(L("verAplic"));
    d.dhEmi = det.Data(L("dhEmi"), DH);
    d.tpNF = leitura::Codigo(StrToTpNF, det.Texto(L("tpNF")));
    d.IE = det.Texto(L("IE"));
    d.dhEntrega = det.Data(L("dhEntrega"), DH);
    d.nDoc = det.Texto(L("nDoc"));
    d.xNome = det.Texto(L("xNome"));
    // The coordinates take six decimals, where the sixth is about 11 cm of latitude; with the four
    // of D4 a step would be about 11 m.
    d.latGPS = det.Decimal(L("latGPS"), TFiscalTipoCampo::tcDe6);
    d.longGPS = det.Decimal(L("longGPS"), TFiscalTipoCampo::tcDe6);
    d.hashComprovante = det.Texto(L("hashComprovante"));
    d.dhHashComprovante = det.Data(L("dhHashComprovante"), DH);
    d.nProtEvento = det.Texto(L("nProtEvento"));
    d.idPedidoCancelado = det.Texto(L("idPedidoCancelado"));
    d.tpAutorizacao = leitura::Codigo(StrToAutorizacao, det.Texto(L("tpAutorizacao")));
    d.dhTentativaEntrega = det.Data(L("dhTentativaEntrega"), DH);
    d.nTentativa = det.Inteiro(L("nTentativa"));
    d.tpMotivo = leitura::Codigo(StrToTpMotivo, det.Texto(L("tpMotivo")));
    d.xJustMotivo = det.Texto(L("xJustMotivo"));
    d.hashTentativaEntrega = det.Texto(L("hashTentativaEntrega"));
    d.dhHashTentativaEntrega = det.Data(L("dhHashTentativaEntrega"), DH);

    // The three totals are inside dest in the XML but are kept on the event detail itself, so they
    // are not touched when dest is absent.
    if (const Grupo dest = det.Sub(L("dest"))) {
        d.dest.UF = dest.Texto(L("UF"));
        d.dest.CNPJCPF = dest.CNPJCPF();
        d.dest.idEstrangeiro = dest.Texto(L("idEstrangeiro"));
        d.dest.IE = dest.Texto(L("IE"));
        d.vNF = dest.Moeda(L("vNF"));
        d.vICMS = dest.Moeda(L("vICMS"));
        d.vST = dest.Moeda(L("vST"));
    }
    // At most one item is added to the list, and none when the group is absent.
    if (const Grupo aut = det.Sub(L("autXML")))
        d.autXML.New().CNPJCPF = aut.CNPJCPF();
    for (const Grupo& g : det.Subs(L("itemPedido"))) {
        TitemPedidoCollectionItem& item = d.itemPedido.New();
        // numItem is an attribute of the group, not a child element; toInt gives 0 when it is
        // missing or not a number.
        item.numItem = g.Atributo(L("numItem")).toInt();
        item.qtdeItem = g.Moeda(L("qtdeItem"), D4);
    }
    for (const Grupo& g : det.Subs(L("detPag"))) {
        TdetPagCollectionItem& pag = d.detPag.New();
        pag.indPag = leitura::Codigo(StrToIndpag, g.Texto(L("indPag")));
        pag.tPag = leitura::Codigo(StrToFormaPagamento, g.Texto(L("tPag")));
        pag.xPag = g.Texto(L("xPag"));
        pag.vPag = g.Moeda(L("vPag"));
        // Read with Data's default field type, while the date and time fields above ask for DH.
        pag.dPag = g.Data(L("dPag"));
        pag.CNPJPag = g.Texto(L("CNPJPag"));
        pag.UFPag = g.Texto(L("UFPag"));
        pag.CNPJIF = g.Texto(L("CNPJIF"));
        pag.tBand = leitura::Codigo(StrToBandeiraCartao, g.Texto(L("tBand")));
        pag.cAut = g.Texto(L("cAut"));
        pag.CNPJReceb = g.Texto(L("CNPJReceb"));
        pag.UFReceb = g.Texto(L("UFReceb"));
    }

    using T = TFiscalTipoEvento;
    // A type without a case here keeps just the fields read above.
    switch (tipo) {
    case T::teCancGenerico:
        // Kept as the text received, not converted to TFiscalTipoEvento.
        d.tpEventoAut = det.Texto(L("tpEventoAut"));
        d.nProtEvento = det.Texto(L("nProtEvento"));
        break;
    case T::teImporALCZFM:
        // The same tag as in teDestItemConsPessoal, but another list and other stock tags: qtde
        // and unidade here, qConsumo and uConsumo there.
        LerItens(det, L("gConsumo"), d.gConsumoZFM, [](const Grupo& g, TgConsumoZFMCollectionItem& item) {
            ValoresIBSCBS(g, item);
            // The group is used without a test, here and in the cases below, so this code depends
            // on Grupo answering reads for an absent group.
            const Grupo e = g.Sub(QLatin1StringView("gControleEstoque"));
            item.gControleEstoque.qtde = e.Decimal(QLatin1StringView("qtde"), D4);
            item.gControleEstoque.unidade = e.Texto(QLatin1StringView("unidade"));
        });
        break;
    case T::tePerecPerdaRouboFurtoTranspContratFornec:
        LerItens(det, L("gPerecimento"), d.gPerecimentoForn, [](const Grupo& g, TgPerecimentoFornCollectionItem& item) {
            ValoresIBSCBS(g, item);
            const Grupo e = g.Sub(QLatin1StringView("gControleEstoque"));
            item.gControleEstoque.qPerecimento = e.Decimal(QLatin1StringView("qPerecimento"), D4);
            item.gControleEstoque.uPerecimento = e.Texto(QLatin1StringView("uPerecimento"));
            // This type has a second vIBS and vCBS inside the stock group, apart from those of the
            // item; the other case that reads gPerecimento takes none there.
            ValoresIBSCBS(e, item.gControleEstoque);
        });
        break;
    case T::teFornecNaoRealizPagAntec:
        LerItens(det, L("gItemNaoFornecido"), d.gItemNaoFornecido,
                 [](const Grupo& g, TgItemNaoFornecidoCollectionItem& item) {
                     ValoresIBSCBS(g, item);
                     const Grupo e = g.Sub(QLatin1StringView("gControleEstoque"));
                     item.gControleEstoque.qNaoFornecida = e.Decimal(QLatin1StringView("qNaoFornecida"), D4);
                     item.gControleEstoque.uNaoFornecida = e.Texto(QLatin1StringView("uNaoFornecida"));
                 });
        break;
    case T::teSolicApropCredPres:
        LerItens(det, L("gCredPres"), d.gCredPres, [](const Grupo& g, TgCredPresCollectionItem& item) {
            item.vBC = g.Decimal(QLatin1StringView("vBC"));
            // The two taxes share the item's vBC, but each has its own code, percentage and value.
            LerGIBSCBS(g.Sub(QLatin1StringView("gIBS")), item.gIBS);
            LerGIBSCBS(g.Sub(QLatin1StringView("gCBS")), item.gCBS);
        });
        break;
    case T::teDestItemConsPessoal:
        LerItens(det, L("gConsumo"), d.gConsumo, [](const Grupo& g, TgConsumoCollectionItem& item) {
            ValoresIBSCBS(g, item);
            const Grupo e = g.Sub(QLatin1StringView("gControleEstoque"));
            item.gControleEstoque.qConsumo = e.Decimal(QLatin1StringView("qConsumo"), D4);
            item.gControleEstoque.uConsumo = e.Texto(QLatin1StringView("uConsumo"));
            const Grupo ref = g.Sub(QLatin1StringView("DFeReferenciado"));
            item.DFeReferenciado.chaveAcesso = ref.Texto(QLatin1StringView("chaveAcesso"));
            // This nItem is read from the XML and belongs to the referenced document; item.nItem
            // is the position LerItens counted, so the two can differ.
            item.DFeReferenciado.nItem = ref.Inteiro(QLatin1StringView("nItem"));
        });
        break;
    case T::tePerecPerdaRouboFurtoTranspContratAqu:
        LerItens(det, L("gPerecimento"), d.gPerecimento, [](const Grupo& g, TgPerecimentoCollectionItem& item) {
            ValoresIBSCBS(g, item);
            const Grupo e = g.Sub(QLatin1StringView("gControleEstoque"));
            item.gControleEstoque.qPerecimento = e.Decimal(QLatin1StringView("qPerecimento"), D4);
            item.gControleEstoque.uPerecimento = e.Texto(QLatin1StringView("uPerecimento"));
        });
        break;
    case T::teImobilizacaoItem:
        LerItens(det, L("gImobilizacao"), d.gImobilizacao, [](const Grupo& g, TgImobilizacaoCollectionItem& item) {
            ValoresIBSCBS(g, item);
            const Grupo e = g.Sub(QLatin1StringView("gControleEstoque"));
            item.gControleEstoque.qImobilizado = e.Decimal(QLatin1StringView("qImobilizado"), D4);
            item.gControleEstoque.uImobilizado = e.Texto(QLatin1StringView("uImobilizado"));
        });
        break;
    case T::teSolicApropCredCombustivel:
        // The quantity and unit tags change name with the event type (qImobilizado above, qComb
        // here), which is why each case spells out its own.
        LerItens(det, L("gConsumoComb"), d.gConsumoComb, [](const Grupo& g, TgConsumoCombCollectionItem& item) {
            ValoresIBSCBS(g, item);
            const Grupo e = g.Sub(QLatin1StringView("gControleEstoque"));
            item.gControleEstoque.qComb = e.Decimal(QLatin1StringView("qComb"), D4);
            item.gControleEstoque.uComb = e.Texto(QLatin1StringView("uComb"));
        });
        break;
    case T::teSolicApropCredBensServicos:
        // ValoresIBSCBS does not fit here: the amounts are named vCredIBS and vCredCBS, and no
        // stock group is read.
        LerItens(det, L("gCredito"), d.gCredito, [](const Grupo& g, TgCreditoCollectionItem& item) {
            item.vCredIBS = g.Decimal(QLatin1StringView("vCredIBS"));
            item.vCredCBS = g.Decimal(QLatin1StringView("vCredCBS"));
        });
        break;
    case T::teAceiteDebitoApuracaoNotaCredito:
    case T::teManifPedTransfCredIBSSucessao:
    case T::teManifPedTransfCredCBSSucessao:
        // The three types share this one field. The result of the conversion is dropped, so an
        // unknown text does not end the reading.
        TryStrToIndAceitacao(det.Texto(L("indAceitacao")), d.indAceitacao);
        break;
    case T::teAtualizacaoDataPrevisaoEntrega:
        d.dPrevEntrega = det.Data(L("dPrevEntrega"));
        break;
    default: break;
    }
}

// A null node returns with Inf untouched, which lets LerXml pass nested Filho results without
// testing them.
void LerInfEvento(const TFiscalXmlNode* No, TInfEvento& Inf)
{
    if (!No)
        return;
    using L = QLatin1StringView;
    const Grupo inf(No);
    Inf.id = inf.Atributo(L("Id"));
    Inf.SetcOrgao(inf.Inteiro(L("cOrgao")));
    Inf.tpAmb = Ambiente(inf.Texto(L("tpAmb")));
    Inf.CNPJ = inf.CNPJCPF();
    Inf.chNFe = inf.Texto(L("chNFe"));
    Inf.dhEvento = inf.Data(L("dhEvento"), DH);
    Inf.tpEvento = TipoEvento(inf.Texto(L("tpEvento")));
    Inf.nSeqEvento = inf.Inteiro(L("nSeqEvento"));
    Inf.versaoEvento = inf.Texto(L("verEvento"));
    // Has to come after Inf.tpEvento is set: called earlier, the switch in LerDetEvento would run
    // on the former type and skip this event's groups.
    LerDetEvento(inf.Sub(L("detEvento")), Inf.tpEvento, Inf.detEvento);
}

// Takes the retEvento element and not its infEvento, because the Signature is a sibling of
// infEvento. The caller has already added the list item, so an answer without infEvento still
// counts as one, with default fields.
void LerRetEvento(const TFiscalXmlNode* RetEvento, TRetInfEvento& Ret)
{
    const TFiscalXmlNode* no = Filho(RetEvento, "infEvento");
    if (!no)
        return;
    using L = QLatin1StringView;
    const Grupo inf(no);
    // SEFAZ's registration as it signed it: its infEvento and its Signature, kept whole in the
    // processed event so whoever reads the file later can check that SEFAZ gave it.
    Ret.XML = no->OuterXml().toUtf8();
    // The two elements stand side by side with no common root, so Ret.XML does not parse as a
    // document by itself. Without a Signature it holds infEvento alone.
    if (const TFiscalXmlNode* assinatura = Filho(RetEvento, "Signature"))
        Ret.XML += assinatura->OuterXml().toUtf8();
    Ret.Id = inf.Atributo(L("Id"));
    Ret.tpAmb = Ambiente(inf.Texto(L("tpAmb")));
    Ret.verAplic = inf.Texto(L("verAplic"));
    Ret.cOrgao = inf.Inteiro(L("cOrgao"));
    Ret.cStat = inf.Inteiro(L("cStat"));
    Ret.xMotivo = inf.Texto(L("xMotivo"));
    Ret.chNFe = inf.Texto(L("chNFe"));
    Ret.tpEvento = TipoEvento(inf.Texto(L("tpEvento")));
    Ret.xEvento = inf.Texto(L("xEvento"));
    Ret.nSeqEvento = inf.Inteiro(L("nSeqEvento"));
    Ret.CNPJDest = inf.Texto(L("CNPJDest"));
    // CNPJDest holds either kind of number: the CPF is taken when no CNPJ came.
    if (Ret.CNPJDest.isEmpty())
        Ret.CNPJDest = inf.Texto(L("CPFDest"));
    Ret.emailDest = inf.Texto(L("emailDest"));
    Ret.cOrgaoAutor = inf.Inteiro(L("cOrgaoAutor"));
    Ret.dhRegEvento = inf.Data(L("dhRegEvento"), DH);
    Ret.nProt = inf.Texto(L("nProt"));
    // The tag repeats, and the text of each occurrence becomes one item.
    for (const Grupo& pend : inf.Subs(L("chNFePend")))
        Ret.chNFePend.New().ChavePend = pend.TextoProprio();
}

} // namespace

// The callback returns true for every root, so one with a name not listed below succeeds with
// nothing but the signature read.
bool TRetEventoNFe::LerXml()
{
    return resposta::LerRaiz(XmlRetorno, [this](const TFiscalXmlNode& ARaiz) {
        const TFiscalXmlNode* raiz = &ARaiz;
        const QString nome = raiz->LocalName();
        using L = QLatin1StringView;

        const auto lerLote = [&] {
            const Grupo lote(raiz);
            versao = lote.Atributo(L("versao"));
            // Read as 64 bits because a batch number can have more digits than an int holds (at
            // most 2147483647).
            idLote = ObterConteudoTag(Filho(raiz, "idLote"), TFiscalTipoCampo::tcInt64).toLongLong();
            // Tested first so that a root without tpAmb keeps the value already there, taProducao
            // in a new object, instead of one made from an empty text.
            if (lote.Tem(L("tpAmb")))
                tpAmb = Ambiente(lote.Texto(L("tpAmb")));
            verAplic = lote.Texto(L("verAplic"));
            cOrgao = lote.Inteiro(L("cOrgao"));
            cStat = lote.Inteiro(L("cStat"));
            xMotivo = lote.Texto(L("xMotivo"));
            for (const TFiscalXmlNode* ret : raiz->Childrens().FindAllAnyNs(QStringLiteral("retEvento")))
                LerRetEvento(ret, retEvento.New().RetInfEvento);
        };

        if (nome == QLatin1String("procEventoNFe") || nome == QLatin1String("envEvento")) {
            versao = resposta::Atributo(raiz, QStringLiteral("versao"));
            LerInfEvento(Filho(Filho(raiz, "evento"), "infEvento"), InfEvento);
            lerLote();
        } else if (nome == QLatin1String("NFeDFe")) {
            const TFiscalXmlNode* proc = Filho(raiz, "procEventoNFe");
            // A procEventoNFe may be wrapped in another of the same name; the inner one then holds
            // the evento and the versao.
            if (const TFiscalXmlNode* interno = Filho(proc, "procEventoNFe"))
                proc = interno;
            versao = resposta::Atributo(proc, QStringLiteral("versao"));
            LerInfEvento(Filho(Filho(proc, "evento"), "infEvento"), InfEvento);
            lerLote();
            // lerLote has just put the root's versao in this field, so the event's own is set
            // again; without this line the version of the NFeDFe root would stay.
            versao = resposta::Atributo(proc, QStringLiteral("versao"));
        } else if (nome == QLatin1String("retEnvEvento")) {
            lerLote();
        } else if (nome == QLatin1String("evento")) {
            LerInfEvento(Filho(raiz, "infEvento"), InfEvento);
        }
        // Looks only among the root's own children: for a root evento this is the signature of the
        // event, beside its infEvento.
        LerSignature(Filho(raiz, "Signature"), signature);
        return true;
    });
}

} // namespace tolv::fiscal
