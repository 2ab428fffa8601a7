/*
 * Turns the XML text of an NF-e or NFC-e, bare or wrapped with its protocol, into a filled TNFe.
 * LerXml drives the reading: it parses the text, finds the document group, stores Id and versao,
 * and then hands child groups to methods that write straight into the model behind FNFe. That
 * model is the shared state, and the layout version stored in it decides which tags several of
 * these methods look for, so the version has to be in place before LerInfNFe runs. Problems of
 * structure raise an Error, while amounts and totals are copied as the document states them and
 * are not recalculated.
 */
#include "fiscal/model/NFeXmlReader.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/LeituraGrupo.h"
#include "fiscal/model/NFe.h"
#include "platform/core/Errors.h"
#include "platform/xml/ArvoreXml.h"
#include "platform/xml/FiscalXmlDocument.h"

namespace tolv::fiscal {

using namespace Qt::StringLiterals;
using leitura::Codigo;
using leitura::Grupo;
using T = TFiscalTipoCampo;

namespace {

const QString kSemDestino = QStringLiteral("Destino não informado, informe a classe [TNFe] de destino.");
const QString kArquivoVazio = QStringLiteral("Arquivo xml da Nfe não carregado.");
const QString kArquivoIncorreto = QStringLiteral("Arquivo xml incorreto.");
// The placeholder receives the attribute name, so a document without versao raises "Não encontrei
// o atributo: versao".
const QString kSemAtributo = QStringLiteral("Não encontrei o atributo: %1");

// Country code and name given to an issuer or recipient address that does not state its own.
constexpr int kBrasil = 1058;
const QString kNomeBrasil = QStringLiteral("BRASIL");

// A time-only value kept in a date-time field: the time on the zero date of the original program.
QDateTime SoHora(const QTime& hora)
{
    // An invalid time gives a null QDateTime, which stays distinct from midnight: 00:00 becomes a
    // valid 1899-12-30 00:00, and 14:30 becomes 1899-12-30 14:30. Whoever uses the value must take
    // only its time part.
    return hora.isValid() ? QDateTime(QDate(1899, 12, 30), hora) : QDateTime();
}

// A template because the issuer and recipient addresses are separate types with the same field
// names. The country defaults are applied here, so they reach an address only when its group is
// present in the XML.
template <class Endereco>
void LerEndereco(const Grupo& g, Endereco& e)
{
    e.xLgr = g.Texto("xLgr"_L1);
    e.nro = g.Texto("nro"_L1);
    e.xCpl = g.Texto("xCpl"_L1);
    e.xBairro = g.Texto("xBairro"_L1);
    e.cMun = g.Inteiro("cMun"_L1);
    e.xMun = g.Texto("xMun"_L1);
    e.UF = g.Texto("UF"_L1);
    e.CEP = g.Inteiro("CEP"_L1);
    e.cPais = g.Inteiro("cPais"_L1);
    // A code that reads as 0 is replaced, so after this step cPais is never 0.
    if (e.cPais == 0)
        e.cPais = kBrasil;
    e.xPais = g.Texto("xPais"_L1);
    if (e.xPais.isEmpty())
        e.xPais = kNomeBrasil;
    e.fone = g.Texto("fone"_L1);
}

// Serves the pickup and the delivery place, which carry a taxpayer's identity and contacts besides
// the address. Unlike LerEndereco it fills in no country: cPais and xPais stay as read.
template <class Local>
void LerLocal(const Grupo& g, Local& l)
{
    l.CNPJCPF = g.CNPJCPF();
    l.xNome = g.Texto("xNome"_L1);
    l.xLgr = g.Texto("xLgr"_L1);
    l.nro = g.Texto("nro"_L1);
    l.xCpl = g.Texto("xCpl"_L1);
    l.xBairro = g.Texto("xBairro"_L1);
    l.cMun = g.Inteiro("cMun"_L1);
    l.xMun = g.Texto("xMun"_L1);
    l.UF = g.Texto("UF"_L1);
    l.CEP = g.Inteiro("CEP"_L1);
    l.cPais = g.Inteiro("cPais"_L1);
    l.xPais = g.Texto("xPais"_L1);
    l.fone = g.Texto("fone"_L1);
    l.Email = g.Texto("email"_L1);
    l.IE = g.Texto("IE"_L1);
}

} // namespace

// Only stores the pointer. A null destination is accepted here and raises when LerXml is called.
TNFeXmlReader::TNFeXmlReader(TNFe* AOwner) : FNFe(AOwner) {}

TNFeXmlReader::~TNFeXmlReader() = default;

// Takes the version from the model, not from the XML, so it is meaningful only after LerXml has
// stored the versao attribute. It dereferences FNFe without a test and relies on the null check at
// the start of LerXml.
double TNFeXmlReader::Versao() const
{
    return FNFe->infNFe.Versao;
}

// Returns true or raises; it has no false result. An Error raised after the model has been reset
// leaves the destination without its former content, and possibly with the protocol already filled
// in, so a caller that catches it must not go on using the TNFe as a document.
bool TNFeXmlReader::LerXml()
{
    if (!FNFe)
        throw tolv::core::Error(kSemDestino);
    // This check and the one above come before the reset of the model, so a call without text
    // leaves the earlier content of the TNFe untouched.
    if (Arquivo().isEmpty())
        throw tolv::core::Error(kArquivoVazio);

    // A document is read into a clean model: nothing of an earlier reading survives.
    *FNFe = TNFe();

    // The parsed tree is read where libxml2 holds it; the reader's Document stays without root.
    Document()->Clear();
    const QByteArray texto = Arquivo().toUtf8();
    // The groups taken below refer to nodes of this tree, so the shared pointer has to stay in
    // scope until the last of them has been read.
    const std::shared_ptr<_xmlDoc> arvore = tolv::xml::LerArvoreXml(texto);
    const Grupo raiz(tolv::xml::RaizDaArvore(arvore));
    if (!raiz)
        throw tolv::core::Error(kArquivoIncorreto);

    // The document group is either the NFe child of a processed file or the root itself. In the
    // second case the root's name is not checked; a root of some other kind is turned away further
    // down, when no infNFe is found in it.
    Grupo documento;
    const QLatin1StringView nomeRaiz = raiz.NomeLocal();
    if (nomeRaiz == "nfeProc"_L1 || nomeRaiz == "procNFe"_L1) {
        const Grupo protNFe = raiz.Sub("protNFe"_L1);
        // The protocol stands beside NFe in the wrapper, not inside it. A wrapper without protNFe
        // is still read, and procNFe then keeps the values of a fresh TNFe.
        if (protNFe)
            LerProtNFe(protNFe);
        documento = raiz.Sub("NFe"_L1);
    } else {
        documento = raiz;
    }
    // A processed document without its NF-e holds nothing to read.
    if (!documento)
        throw tolv::core::Error(kArquivoIncorreto);

    const Grupo infNFe = documento.Sub("infNFe"_L1);
    if (!infNFe)
        throw tolv::core::Error(kArquivoIncorreto);

    if (!infNFe.TemAtributo("Id"_L1))
        throw tolv::core::Error(kSemAtributo.arg(QStringLiteral("Id")));
    FNFe->infNFe.ID = infNFe.Atributo("Id"_L1);
    if (!infNFe.TemAtributo("versao"_L1))
        throw tolv::core::Error(kSemAtributo.arg(QStringLiteral("versao")));
    // Must be stored before LerInfNFe, because the methods it calls compare Versao() with 3.0 and
    // 4.0. For example, "2.00" passes neither test, "3.10" passes only the first and "4.00" passes
    // both.
    FNFe->infNFe.Versao = campo::LerDecimal(infNFe.Atributo("versao"_L1), 2, false);

    LerInfNFe(infNFe);

    // The supplement and the signature are siblings of infNFe, so both are looked up in the
    // document group and not in infNFe.
    const Grupo infNFeSupl = documento.Sub("infNFeSupl"_L1);
    if (infNFeSupl)
        LerInfNFeSupl(infNFeSupl);

    leitura::LerSignature(documento.Sub("Signature"_L1), FNFe->signature);
    return true;
}

void TNFeXmlReader::LerProtNFe(const Grupo& protNFe)
{
    const Grupo infProt = protNFe.Sub("infProt"_L1);
    TProcNFe& p = FNFe->procNFe;
    p.tpAmb = Codigo(StrToTpAmb, infProt.Texto("tpAmb"_L1));
    p.verAplic = infProt.Texto("verAplic"_L1);
    p.chNFe = infProt.Texto("chNFe"_L1);
    p.dhRecbto = infProt.Data("dhRecbto"_L1, T::tcDatHor);
    p.nProt = infProt.Texto("nProt"_L1);
    p.digVal = infProt.Texto("digVal"_L1);
    p.cStat = infProt.Inteiro("cStat"_L1);
    p.xMotivo = infProt.Texto("xMotivo"_L1);
    p.cMsg = infProt.Inteiro("cMsg"_L1);
    p.xMsg = infProt.Texto("xMsg"_L1);
}

// Hands the children of infNFe to their own methods, or copies the small groups in place. The
// groups that are tested first are optional: when one is absent, its part of the model keeps the
// values of a fresh TNFe.
void TNFeXmlReader::LerInfNFe(const Grupo& infNFe)
{
    LerIde(infNFe.Sub("ide"_L1));
    LerEmit(infNFe.Sub("emit"_L1));
    if (const Grupo avulsa = infNFe.Sub("avulsa"_L1))
        LerAvulsa(avulsa);
    // Called even when the document has no dest, because LerDest then sets the recipient's
    // taxpayer indicator itself.
    LerDest(infNFe.Sub("dest"_L1));
    if (const Grupo retirada = infNFe.Sub("retirada"_L1))
        LerRetirada(retirada);
    if (const Grupo entrega = infNFe.Sub("entrega"_L1))
        LerEntrega(entrega);
    // Entries are appended here, and in Det below, without clearing the list first. They start
    // empty because LerXml has replaced the whole model.
    for (const Grupo& aut : infNFe.Subs("autXML"_L1))
        FNFe->autXML.New().CNPJCPF = aut.CNPJCPF();

    int nItem = 0;
    for (const Grupo& det : infNFe.Subs("det"_L1)) {
        TDetCollectionItem& item = FNFe->Det.New();
        // The number comes from the position in the file, starting at 1, and not from the nItem
        // attribute. Items marked 1, 2 and 4 would be stored as 1, 2 and 3.
        item.Prod.nItem = ++nItem;
        LerDet(det, item);
    }

    if (const Grupo total = infNFe.Sub("total"_L1))
        LerTotal(total);
    if (const Grupo transp = infNFe.Sub("transp"_L1))
        LerTransp(transp);
    if (const Grupo cobr = infNFe.Sub("cobr"_L1))
        LerCobr(cobr);
    // Receives the whole infNFe because layouts before 4.00 repeat pag directly under it, once for
    // each payment.
    LerPagamentos(infNFe);

    if (const Grupo g = infNFe.Sub("infIntermed"_L1)) {
        FNFe->infIntermed.CNPJ = g.Texto("CNPJ"_L1);
        FNFe->infIntermed.idCadIntTran = g.Texto("idCadIntTran"_L1);
    }
    if (const Grupo infAdic = infNFe.Sub("infAdic"_L1))
        LerInfAdic(infAdic);
    if (const Grupo g = infNFe.Sub("exporta"_L1)) {
        TExporta& e = FNFe->exporta;
        // Tag names are case-sensitive in XML, so the literal keeps the capital E that the field
        // name lacks. The two embarkation tags belong to older layouts and the three below to
        // newer ones; all are read without looking at the version.
        e.UFembarq = g.Texto("UFEmbarq"_L1);
        e.xLocEmbarq = g.Texto("xLocEmbarq"_L1);
        e.UFSaidaPais = g.Texto("UFSaidaPais"_L1);
        e.xLocExporta = g.Texto("xLocExporta"_L1);
        e.xLocDespacho = g.Texto("xLocDespacho"_L1);
    }
    if (const Grupo g = infNFe.Sub("compra"_L1)) {
        FNFe->compra.xNEmp = g.Texto("xNEmp"_L1);
        FNFe->compra.xPed = g.Texto("xPed"_L1);
        FNFe->compra.xCont = g.Texto("xCont"_L1);
    }
    if (const Grupo cana = infNFe.Sub("cana"_L1))
        LerCana(cana);
    if (const Grupo g = infNFe.Sub("infRespTec"_L1)) {
        TinfRespTec& r = FNFe->infRespTec;
        r.CNPJ = g.Texto("CNPJ"_L1);
        r.xContato = g.Texto("xContato"_L1);
        r.email = g.Texto("email"_L1);
        r.fone = g.Texto("fone"_L1);
        r.idCSRT = g.Inteiro("idCSRT"_L1);
        r.hashCSRT = g.Texto("hashCSRT"_L1);
    }
    if (const Grupo agropecuario = infNFe.Sub("agropecuario"_L1))
        LerAgropecuario(agropecuario);
}

// Reads the identification of the document, choosing tags by layout version, so infNFe.Versao must
// already be set.
void TNFeXmlReader::LerIde(const Grupo& ide)
{
    TIde& d = FNFe->Ide;
    const double versao = Versao();

    d.cUF = ide.Inteiro("cUF"_L1);
    // A code 0 is kept as -2, so that writing the document again keeps 00000000 in the access key
    // instead of drawing a new code.
    d.cNF = ide.Inteiro("cNF"_L1);
    if (d.cNF == 0)
        d.cNF = -2;
    d.natOp = ide.Texto("natOp"_L1);
    d.indPag = StrToIndicadorPagamento(ide.Texto("indPag"_L1));
    d.modelo = ide.Inteiro("mod"_L1);
    d.serie = ide.Inteiro("serie"_L1);
    d.nNF = ide.Inteiro("nNF"_L1);
    // From 3.0 on, issue and departure come as full date-times. Older layouts give plain dates and
    // put the departure time in a tag of its own, so hSaiEnt is filled only in the other branch.
    if (versao >= 3.0) {
        d.dEmi = ide.Data("dhEmi"_L1, T::tcDatHor);
        d.dSaiEnt = ide.Data("dhSaiEnt"_L1, T::tcDatHor);
    } else {
        d.dEmi = ide.Data("dEmi"_L1);
        d.dSaiEnt = ide.Data("dSaiEnt"_L1);
        d.hSaiEnt = SoHora(ide.Hora("hSaiEnt"_L1));
    }
    d.dPrevEntrega = ide.Data("dPrevEntrega"_L1);
    d.tpNF = Codigo(StrToTpNF, ide.Texto("tpNF"_L1));
    // Fields guarded by a version test keep the value of a fresh TNFe in older layouts, instead of
    // being converted from a tag that those layouts do not have.
    if (versao >= 3.0)
        d.idDest = Codigo(StrToDestinoOperacao, ide.Texto("idDest"_L1));
    d.cMunFG = ide.Inteiro("cMunFG"_L1);
    d.cMunFGIBS = ide.Inteiro("cMunFGIBS"_L1);
    d.tpImp = Codigo(StrToTpImp, ide.Texto("tpImp"_L1));
    d.tpEmis = Codigo(StrToTpEmis, ide.Texto("tpEmis"_L1));
    d.cDV = ide.Inteiro("cDV"_L1);
    d.tpAmb = Codigo(StrToTpAmb, ide.Texto("tpAmb"_L1));
    d.finNFe = Codigo(StrToFinNFe, ide.Texto("finNFe"_L1));
    if (versao >= 4.0) {
        d.tpNFDebito = StrTotpNFDebito(ide.Texto("tpNFDebito"_L1));
        d.tpNFCredito = StrTotpNFCredito(ide.Texto("tpNFCredito"_L1));
    }
    if (versao >= 3.0) {
        d.indFinal = Codigo(StrToConsumidorFinal, ide.Texto("indFinal"_L1));
        d.indPres = Codigo(StrToPresencaComprador, ide.Texto("indPres"_L1));
    }
    if (versao >= 4.0)
        d.indIntermed = Codigo(StrToindIntermed, ide.Texto("indIntermed"_L1));
    d.procEmi = Codigo(StrToProcEmi, ide.Texto("procEmi"_L1));
    d.verProc = ide.Texto("verProc"_L1);
    d.dhCont = ide.Data("dhCont"_L1, T::tcDatHor);
    d.xJust = ide.Texto("xJust"_L1);

    for (const Grupo& nfref : ide.Subs("NFref"_L1))
        LerNFref(nfref);

    if (const Grupo g = ide.Sub("gCompraGov"_L1)) {
        d.gCompraGov.tpEnteGov = StrTotpEnteGov(g.Texto("tpEnteGov"_L1));
        d.gCompraGov.pRedutor = g.Decimal("pRedutor"_L1, T::tcDe4);
        d.gCompraGov.tpOperGov = StrTotpOperGov(g.Texto("tpOperGov"_L1));
    }
    // The references of all the groups go into one flat list, so a group with two refNFe tags adds
    // two entries. Here ref is the tag itself, which is why its own text is read and not that of a
    // child.
    for (const Grupo& g : ide.Subs("gPagAntecipado"_L1))
        for (const Grupo& ref : g.Subs("refNFe"_L1))
            d.gPagAntecipado.New().refNFe = ref.TextoProprio();
}

// Adds one list entry for each NFref. The layout lets an NFref carry a single kind of reference,
// so the part of the entry that is filled tells which kind it is.
void TNFeXmlReader::LerNFref(const Grupo& nfref)
{
    TNFrefCollectionItem& r = FNFe->Ide.NFref.New();
    r.refNFe = nfref.Texto("refNFe"_L1);
    r.refNFeSig = nfref.Texto("refNFeSig"_L1);
    if (const Grupo g = nfref.Sub("refNF"_L1)) {
        r.RefNF.cUF = g.Inteiro("cUF"_L1);
        r.RefNF.AAMM = g.Texto("AAMM"_L1);
        r.RefNF.CNPJ = g.Texto("CNPJ"_L1);
        // The conversion result tells a missing or non-numeric model from a real number: "01" is
        // stored as 1, while an empty text falls back to 55.
        bool ok = false;
        r.RefNF.modelo = g.Texto("mod"_L1).toInt(&ok);
        if (!ok)
            r.RefNF.modelo = 55;
        r.RefNF.serie = g.Inteiro("serie"_L1);
        r.RefNF.nNF = g.Inteiro("nNF"_L1);
    }
    if (const Grupo g = nfref.Sub("refNFP"_L1)) {
        r.RefNFP.cUF = g.Inteiro("cUF"_L1);
        r.RefNFP.AAMM = g.Texto("AAMM"_L1);
        r.RefNFP.CNPJCPF = g.CNPJCPF();
        r.RefNFP.IE = g.Texto("IE"_L1);
        // Unlike the model of refNF, this one is kept as text, so "04" does not lose its zero.
        r.RefNFP.modelo = g.Texto("mod"_L1);
        r.RefNFP.serie = g.Inteiro("serie"_L1);
        r.RefNFP.nNF = g.Inteiro("nNF"_L1);
    }
    r.refCTe = nfref.Texto("refCTe"_L1);
    if (const Grupo g = nfref.Sub("refECF"_L1)) {
        r.RefECF.modelo = Codigo(StrToECFModRef, g.Texto("mod"_L1));
        r.RefECF.nECF = g.Texto("nECF"_L1);
        r.RefECF.nCOO = g.Texto("nCOO"_L1);
    }
}

void TNFeXmlReader::LerEmit(const Grupo& emitente)
{
    TEmit& e = FNFe->Emit;
    e.CNPJCPF = emitente.CNPJCPF();
    e.xNome = emitente.Texto("xNome"_L1);
    e.xFant = emitente.Texto("xFant"_L1);
    e.IE = emitente.Texto("IE"_L1);
    e.IEST = emitente.Texto("IEST"_L1);
    e.IM = emitente.Texto("IM"_L1);
    e.CNAE = emitente.Texto("CNAE"_L1);
    e.CRT = Codigo(StrToCRT, emitente.Texto("CRT"_L1));
    // Without enderEmit the address is left as in a fresh TNFe, without the country defaults of
    // LerEndereco.
    if (const Grupo ender = emitente.Sub("enderEmit"_L1))
        LerEndereco(ender, e.EnderEmit);
}

void TNFeXmlReader::LerAvulsa(const Grupo& avulsa)
{
    TAvulsa& a = FNFe->Avulsa;
    a.CNPJ = avulsa.Texto("CNPJ"_L1);
    a.xOrgao = avulsa.Texto("xOrgao"_L1);
    a.matr = avulsa.Texto("matr"_L1);
    a.xAgente = avulsa.Texto("xAgente"_L1);
    a.fone = avulsa.Texto("fone"_L1);
    a.UF = avulsa.Texto("UF"_L1);
    a.nDAR = avulsa.Texto("nDAR"_L1);
    a.dEmi = avulsa.Data("dEmi"_L1);
    a.vDAR = avulsa.Moeda("vDAR"_L1);
    a.repEmi = avulsa.Texto("repEmi"_L1);
    a.dPag = avulsa.Data("dPag"_L1);
}

void TNFeXmlReader::LerDest(const Grupo& dest)
{
    TDest& d = FNFe->Dest;
    // An NFC-e may be issued without identifying the buyer. The recipient then counts as a
    // non-contributor, and the rest of Dest stays untouched.
    if (!dest) {
        d.indIEDest = TindIEDest::inNaoContribuinte;
        return;
    }
    const bool v3 = Versao() >= 3.0;
    d.CNPJCPF = dest.CNPJCPF();
    if (v3)
        d.idEstrangeiro = dest.Texto("idEstrangeiro"_L1);
    d.xNome = dest.Texto("xNome"_L1);
    // This indicator exists only from 3.0 on. For an older document that has a dest, the field
    // keeps its initial value and is not deduced from IE.
    if (v3)
        d.indIEDest = Codigo(StrToindIEDest, dest.Texto("indIEDest"_L1));
    d.IE = dest.Texto("IE"_L1);
    d.ISUF = dest.Texto("ISUF"_L1);
    if (v3)
        d.IM = dest.Texto("IM"_L1);
    d.Email = dest.Texto("email"_L1);
    if (const Grupo ender = dest.Sub("enderDest"_L1))
        LerEndereco(ender, d.EnderDest);
}

void TNFeXmlReader::LerRetirada(const Grupo& retirada)
{
    LerLocal(retirada, FNFe->Retirada);
}

void TNFeXmlReader::LerEntrega(const Grupo& entrega)
{
    LerLocal(entrega, FNFe->Entrega);
}

void TNFeXmlReader::LerAgropecuario(const Grupo& agropecuario)
{
    Tagropecuario& a = FNFe->agropecuario;
    for (const Grupo& g : agropecuario.Subs("defensivo"_L1)) {
        TdefensivoCollectionItem& d = a.defensivo.New();
        d.nReceituario = g.Texto("nReceituario"_L1);
        d.CPFRespTec = g.Texto("CPFRespTec"_L1);
    }
    if (const Grupo g = agropecuario.Sub("guiaTransito"_L1)) {
        a.guiaTransito.UFGuia = g.Texto("UFGuia"_L1);
        a.guiaTransito.tpGuia = StrTotpGuia(g.Texto("tpGuia"_L1));
        a.guiaTransito.serieGuia = g.Texto("serieGuia"_L1);
        // Passing through an integer drops leading zeros, so "000123" is stored as "123". A number
        // read as 0 becomes "0", not an empty text.
        a.guiaTransito.nGuia = QString::number(g.Inteiro("nGuia"_L1));
    }
}

// Copies the totals as the document declares them, without adding up the items, so they can
// disagree with Det. Each group is tested separately, and an absent one leaves its fields as they
// were.
void TNFeXmlReader::LerTotal(const Grupo& total)
{
    TTotal& t = FNFe->Total;
    if (const Grupo g = total.Sub("ICMSTot"_L1)) {
        TICMSTot& i = t.ICMSTot;
        i.vBC = g.Moeda("vBC"_L1);
        i.vICMS = g.Moeda("vICMS"_L1);
        i.vICMSDeson = g.Moeda("vICMSDeson"_L1);
        i.vFCPUFDest = g.Moeda("vFCPUFDest"_L1);
        i.vICMSUFDest = g.Moeda("vICMSUFDest"_L1);
        i.vICMSUFRemet = g.Moeda("vICMSUFRemet"_L1);
        i.vFCP = g.Moeda("vFCP"_L1);
        i.vBCST = g.Moeda("vBCST"_L1);
        i.vST = g.Moeda("vST"_L1);
        i.vFCPST = g.Moeda("vFCPST"_L1);
        i.vFCPSTRet = g.Moeda("vFCPSTRet"_L1);
        i.qBCMono = g.Moeda("qBCMono"_L1);
        i.vICMSMono = g.Moeda("vICMSMono"_L1);
        i.qBCMonoReten = g.Moeda("qBCMonoReten"_L1);
        i.vICMSMonoReten = g.Moeda("vICMSMonoReten"_L1);
        i.qBCMonoRet = g.Moeda("qBCMonoRet"_L1);
        i.vICMSMonoRet = g.Moeda("vICMSMonoRet"_L1);
        i.vProd = g.Moeda("vProd"_L1);
        i.vFrete = g.Moeda("vFrete"_L1);
        i.vSeg = g.Moeda("vSeg"_L1);
        i.vDesc = g.Moeda("vDesc"_L1);
        i.vII = g.Moeda("vII"_L1);
        i.vIPI = g.Moeda("vIPI"_L1);
        i.vIPIDevol = g.Moeda("vIPIDevol"_L1);
        i.vPIS = g.Moeda("vPIS"_L1);
        i.vCOFINS = g.Moeda("vCOFINS"_L1);
        i.vOutro = g.Moeda("vOutro"_L1);
        i.vNF = g.Moeda("vNF"_L1);
        i.vTotTrib = g.Moeda("vTotTrib"_L1);
    }
    if (const Grupo g = total.Sub("ISSQNtot"_L1)) {
        TISSQNtot& s = t.ISSQNtot;
        s.vServ = g.Moeda("vServ"_L1);
        s.vBC = g.Moeda("vBC"_L1);
        s.vISS = g.Moeda("vISS"_L1);
        s.vPIS = g.Moeda("vPIS"_L1);
        s.vCOFINS = g.Moeda("vCOFINS"_L1);
        // These ISSQN fields came with layout 3.0, so older documents leave them at their initial
        // values.
        if (Versao() >= 3.0) {
            s.dCompet = g.Data("dCompet"_L1);
            s.vDeducao = g.Moeda("vDeducao"_L1);
            s.vOutro = g.Moeda("vOutro"_L1);
            s.vDescIncond = g.Moeda("vDescIncond"_L1);
            s.vDescCond = g.Moeda("vDescCond"_L1);
            s.vISSRet = g.Moeda("vISSRet"_L1);
            const QString cRegTrib = g.Texto("cRegTrib"_L1);
            // The tax regime is optional. An empty text is passed to the converter as code "0".
            s.cRegTrib = Codigo(StrToRegTribISSQN, cRegTrib.isEmpty() ? QStringLiteral("0") : cRegTrib);
        }
    }
    if (const Grupo g = total.Sub("retTrib"_L1)) {
        TretTrib& r = t.retTrib;
        r.vRetPIS = g.Moeda("vRetPIS"_L1);
        r.vRetCOFINS = g.Moeda("vRetCOFINS"_L1);
        r.vRetCSLL = g.Moeda("vRetCSLL"_L1);
        r.vBCIRRF = g.Moeda("vBCIRRF"_L1);
        r.vIRRF = g.Moeda("vIRRF"_L1);
        r.vBCRetPrev = g.Moeda("vBCRetPrev"_L1);
        r.vRetPrev = g.Moeda("vRetPrev"_L1);
    }
    if (const Grupo g = total.Sub("ISTot"_L1))
        t.ISTot.vIS = g.Decimal("vIS"_L1);
    // Every level is tested before its fields are read, so a document may bring only some of the
    // state, municipal, CBS, single-phase or reversal groups.
    if (const Grupo g = total.Sub("IBSCBSTot"_L1)) {
        TIBSCBSTot& b = t.IBSCBSTot;
        b.vBCIBSCBS = g.Decimal("vBCIBSCBS"_L1);
        if (const Grupo ibs = g.Sub("gIBS"_L1)) {
            if (const Grupo uf = ibs.Sub("gIBSUF"_L1)) {
                b.gIBS.gIBSUFTot.vDif = uf.Decimal("vDif"_L1);
                b.gIBS.gIBSUFTot.vDevTrib = uf.Decimal("vDevTrib"_L1);
                b.gIBS.gIBSUFTot.vIBSUF = uf.Decimal("vIBSUF"_L1);
            }
            if (const Grupo mun = ibs.Sub("gIBSMun"_L1)) {
                b.gIBS.gIBSMunTot.vDif = mun.Decimal("vDif"_L1);
                b.gIBS.gIBSMunTot.vDevTrib = mun.Decimal("vDevTrib"_L1);
                b.gIBS.gIBSMunTot.vIBSMun = mun.Decimal("vIBSMun"_L1);
            }
            // The IBS total stands directly under gIBS, beside the state and municipal groups. It
            // is read as declared, not summed from vIBSUF and vIBSMun.
            b.gIBS.vIBS = ibs.Decimal("vIBS"_L1);
            b.gIBS.vCredPres = ibs.Decimal("vCredPres"_L1);
            b.gIBS.vCredPresCondSus = ibs.Decimal("vCredPresCondSus"_L1);
        }
        if (const Grupo cbs = g.Sub("gCBS"_L1)) {
            b.gCBS.vDif = cbs.Decimal("vDif"_L1);
            b.gCBS.vDevTrib = cbs.Decimal("vDevTrib"_L1);
            b.gCBS.vCBS = cbs.Decimal("vCBS"_L1);
            b.gCBS.vCredPres = cbs.Decimal("vCredPres"_L1);
            b.gCBS.vCredPresCondSus = cbs.Decimal("vCredPresCondSus"_L1);
        }
        if (const Grupo mono = g.Sub("gMono"_L1)) {
            b.gMono.vIBSMono = mono.Decimal("vIBSMono"_L1);
            b.gMono.vCBSMono = mono.Decimal("vCBSMono"_L1);
            b.gMono.vIBSMonoReten = mono.Decimal("vIBSMonoReten"_L1);
            b.gMono.vCBSMonoReten = mono.Decimal("vCBSMonoReten"_L1);
            b.gMono.vIBSMonoRet = mono.Decimal("vIBSMonoRet"_L1);
            b.gMono.vCBSMonoRet = mono.Decimal("vCBSMonoRet"_L1);
        }
        if (const Grupo estorno = g.Sub("gEstornoCred"_L1)) {
            b.gEstornoCred.vIBSEstCred = estorno.Decimal("vIBSEstCred"_L1);
            b.gEstornoCred.vCBSEstCred = estorno.Decimal("vCBSEstCred"_L1);
        }
    }
    // This amount is a direct child of total, so it is read whichever of the groups above are
    // present.
    t.vNFTot = total.Decimal("vNFTot"_L1);
}

void TNFeXmlReader::LerTransp(const Grupo& transp)
{
    TTransp& t = FNFe->Transp;
    t.modFrete = Codigo(StrTomodFrete, transp.Texto("modFrete"_L1));
    t.vagao = transp.Texto("vagao"_L1);
    t.balsa = transp.Texto("balsa"_L1);
    if (const Grupo g = transp.Sub("transporta"_L1)) {
        t.Transporta.CNPJCPF = g.CNPJCPF();
        t.Transporta.xNome = g.Texto("xNome"_L1);
        t.Transporta.IE = g.Texto("IE"_L1);
        t.Transporta.xEnder = g.Texto("xEnder"_L1);
        t.Transporta.xMun = g.Texto("xMun"_L1);
        t.Transporta.UF = g.Texto("UF"_L1);
    }
    if (const Grupo g = transp.Sub("retTransp"_L1)) {
        t.retTransp.vServ = g.Moeda("vServ"_L1);
        t.retTransp.vBCRet = g.Moeda("vBCRet"_L1);
        t.retTransp.pICMSRet = g.Moeda("pICMSRet"_L1);
        t.retTransp.vICMSRet = g.Moeda("vICMSRet"_L1);
        t.retTransp.CFOP = g.Texto("CFOP"_L1);
        t.retTransp.cMunFG = g.Inteiro("cMunFG"_L1);
    }
    if (const Grupo g = transp.Sub("veicTransp"_L1)) {
        t.veicTransp.placa = g.Texto("placa"_L1);
        t.veicTransp.UF = g.Texto("UF"_L1);
        t.veicTransp.RNTC = g.Texto("RNTC"_L1);
    }
    // The list is already empty after the reset in LerXml. Clearing it here keeps entries from
    // piling up if this method runs again on the same model; the same holds for the volumes.
    t.Reboque.Clear();
    for (const Grupo& g : transp.Subs("reboque"_L1)) {
        TReboqueCollectionItem& r = t.Reboque.New();
        r.placa = g.Texto("placa"_L1);
        r.UF = g.Texto("UF"_L1);
        r.RNTC = g.Texto("RNTC"_L1);
    }
    t.Vol.Clear();
    for (const Grupo& g : transp.Subs("vol"_L1)) {
        TVolCollectionItem& v = t.Vol.New();
        v.qVol = g.Inteiro("qVol"_L1);
        v.esp = g.Texto("esp"_L1);
        v.marca = g.Texto("marca"_L1);
        v.nVol = g.Texto("nVol"_L1);
        v.pesoL = g.Moeda("pesoL"_L1, T::tcDe3);
        v.pesoB = g.Moeda("pesoB"_L1, T::tcDe3);
        v.Lacres.Clear();
        // Each lacres tag holds one seal number, so a volume with three seals has three lacres
        // tags and gets three entries.
        for (const Grupo& lacre : g.Subs("lacres"_L1))
            v.Lacres.New().nLacre = lacre.Texto("nLacre"_L1);
    }
}

void TNFeXmlReader::LerCobr(const Grupo& cobr)
{
    TCobr& c = FNFe->Cobr;
    if (const Grupo fat = cobr.Sub("fat"_L1)) {
        c.Fat.nFat = fat.Texto("nFat"_L1);
        c.Fat.vOrig = fat.Moeda("vOrig"_L1);
        c.Fat.vDesc = fat.Moeda("vDesc"_L1);
        c.Fat.vLiq = fat.Moeda("vLiq"_L1);
    }
    // Instalments are read outside the test for fat, so they are kept even when the invoice group
    // is missing.
    c.Dup.Clear();
    for (const Grupo& g : cobr.Subs("dup"_L1)) {
        TDupCollectionItem& d = c.Dup.New();
        d.nDup = g.Texto("nDup"_L1);
        d.dVenc = g.Data("dVenc"_L1);
        d.vDup = g.Moeda("vDup"_L1);
    }
}

// Brings two layouts to one list. A sale paid with cash and card has two pag groups in 3.10, but a
// single pag with two detPag groups in 4.00; both end as two entries. Below 3.0 nothing is read
// and the list is not touched.
void TNFeXmlReader::LerPagamentos(const Grupo& infNFe)
{
    const double versao = Versao();
    if (versao < 3.0)
        return;
    TpagCollection& pag = FNFe->pag;
    pag.Clear();
    if (versao >= 4.0) {
        const Grupo g = infNFe.Sub("pag"_L1);
        // Returns after the list has been cleared, so a 4.00 document without pag ends with no
        // payments.
        if (!g)
            return;
        for (const Grupo& detPag : g.Subs("detPag"_L1))
            LerPagamento(detPag, pag.New());
        // The change belongs to the payment group as a whole, so it is stored on the collection
        // and not on an entry.
        pag.vTroco = g.Moeda("vTroco"_L1);
    } else {
        for (const Grupo& g : infNFe.Subs("pag"_L1))
            LerPagamento(g, pag.New());
    }
}

// Reads one payment, given either a detPag of 4.00 or a whole pag of 3.x, since both hold the
// payment tags as direct children.
void TNFeXmlReader::LerPagamento(const Grupo& detPag, TpagCollectionItem& p)
{
    p.indPag = StrToIndicadorPagamento(detPag.Texto("indPag"_L1));
    p.tPag = Codigo(StrToFormaPagamento, detPag.Texto("tPag"_L1));
    p.xPag = detPag.Texto("xPag"_L1);
    p.vPag = detPag.Moeda("vPag"_L1);
    p.dPag = detPag.Data("dPag"_L1);
    p.CNPJPag = detPag.Texto("CNPJPag"_L1);
    p.UFPag = detPag.Texto("UFPag"_L1);
    // Only payments with a card group fill these fields; for the others tpIntegra and tBand keep
    // the values of a new entry. The CNPJ read here comes from the card group and is separate from
    // CNPJPag, which belongs to the payment itself.
    if (const Grupo card = detPag.Sub("card"_L1)) {
        p.tpIntegra = Codigo(StrTotpIntegra, card.Texto("tpIntegra"_L1));
        p.CNPJ = card.Texto("CNPJ"_L1);
        p.tBand = Codigo(StrToBandeiraCartao, card.Texto("tBand"_L1));
        p.cAut = card.Texto("cAut"_L1);
        p.CNPJReceb = card.Texto("CNPJReceb"_L1);
        p.idTermPag = card.Texto("idTermPag"_L1);
    }
}

void TNFeXmlReader::LerInfAdic(const Grupo& infAdic)
{
    TInfAdic& a = FNFe->InfAdic;
    a.infAdFisco = infAdic.Texto("infAdFisco"_L1);
    a.infCpl = infAdic.Texto("infCpl"_L1);
    a.obsCont.Clear();
    for (const Grupo& g : infAdic.Subs("obsCont"_L1)) {
        TobsContCollectionItem& o = a.obsCont.New();
        // The field name is an attribute of obsCont and the text is a child tag. When the tag has
        // no attributes at all, xCampo stays empty; obsFisco below follows the same pattern.
        if (g.TemAtributos())
            o.xCampo = g.Atributo("xCampo"_L1);
        o.xTexto = g.Texto("xTexto"_L1);
    }
    a.obsFisco.Clear();
    for (const Grupo& g : infAdic.Subs("obsFisco"_L1)) {
        TobsFiscoCollectionItem& o = a.obsFisco.New();
        if (g.TemAtributos())
            o.xCampo = g.Atributo("xCampo"_L1);
        o.xTexto = g.Texto("xTexto"_L1);
    }
    a.procRef.Clear();
    for (const Grupo& g : infAdic.Subs("procRef"_L1)) {
        TprocRefCollectionItem& p = a.procRef.New();
        p.nProc = g.Texto("nProc"_L1);
        p.indProc = Codigo(StrToindProc, g.Texto("indProc"_L1));
        p.tpAto = Codigo(StrTotpAto, g.Texto("tpAto"_L1));
    }
}

// Reads the sugar cane supply: totals and amounts first, then the daily deliveries and the
// deductions. The totals are those declared in the document, not sums of the two lists.
void TNFeXmlReader::LerCana(const Grupo& cana)
{
    Tcana& c = FNFe->cana;
    c.safra = cana.Texto("safra"_L1);
    c.ref = cana.Texto("ref"_L1);
    c.qTotMes = cana.Decimal("qTotMes"_L1, T::tcDe10);
    c.qTotAnt = cana.Decimal("qTotAnt"_L1, T::tcDe10);
    c.qTotGer = cana.Decimal("qTotGer"_L1, T::tcDe10);
    c.vFor = cana.Moeda("vFor"_L1);
    c.vTotDed = cana.Moeda("vTotDed"_L1);
    c.vLiqFor = cana.Moeda("vLiqFor"_L1);
    c.fordia.Clear();
    for (const Grupo& g : cana.Subs("forDia"_L1)) {
        TForDiaCollectionItem& f = c.fordia.New();
        // The day is an attribute of forDia, not a child tag. toInt gives 0 when it is missing or
        // not a number.
        f.dia = g.Atributo("dia"_L1).toInt();
        f.qtde = g.Moeda("qtde"_L1, T::tcDe10);
    }
    c.deduc.Clear();
    for (const Grupo& g : cana.Subs("deduc"_L1)) {
        TDeducCollectionItem& d = c.deduc.New();
        d.xDed = g.Texto("xDed"_L1);
        d.vDed = g.Moeda("vDed"_L1);
    }
}

void TNFeXmlReader::LerInfNFeSupl(const Grupo& infNFeSupl)
{
    // The QR code text is an address that commonly comes inside a CDATA section, so it goes
    // through SemCDATA before being stored; urlChave is stored as read.
    FNFe->infNFeSupl.qrCode = leitura::SemCDATA(infNFeSupl.Texto("qrCode"_L1));
    FNFe->infNFeSupl.urlChave = infNFeSupl.Texto("urlChave"_L1);
}

} // namespace tolv::fiscal
