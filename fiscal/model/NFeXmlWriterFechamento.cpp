// The groups that close an NF-e: transp, cobr, pag, infIntermed, infAdic, exporta, compra, cana,
// infRespTec, and the authorisation protocol protNFe that goes inside nfeProc. Lists above their
// layout limit only record an alert; every entry is still written.
#include "fiscal/model/CampoXml.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/model/NFeXmlWriterCampos.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/InscricaoEstadual.h"

namespace tolv::fiscal {

using namespace construcao;
using T = TFiscalTipoCampo;

namespace {

// Serves twice: as the text the carrier's registration is compared with and as the one spelling
// that is written, so the output has the same form whatever case the model holds.
const QString kIsento = QStringLiteral("ISENTO");

// The alert of a field whose content failed its check.
void Invalido(TNFeXmlWriter& w, const char* id, const char* tag, const char* descricao)
{
    // Records the alert and touches nothing else. Callers put the element in the tree first, so a
    // value that fails its check still appears in the XML beside its alert line.
    w.wAlerta(QString::fromUtf8(id), QString::fromUtf8(tag), QString::fromUtf8(descricao), kConteudoInvalido);
}

// Text made of blanks counts as not filled in. Most optional groups here use this test to decide
// whether they exist, so a field holding only spaces does not open a group.
bool Preenchido(const QString& texto)
{
    return !texto.trimmed().isEmpty();
}

// placa, UF and RNTC of the vehicle and of each trailer.
void GerarVeiculo(TNFeXmlWriter& w, TFiscalXmlNode& e, const char* idPlaca, const char* idUF, const char* idRNTC,
                  const QString& placa, const QString& UF, const QString& RNTC)
{
    // The plate is the one mandatory field of the three. A vehicle whose group was opened by its
    // UF or RNTC alone therefore still has its plate demanded here.
    Campo(w, e, T::tcStr, idPlaca, "placa", 6, 7, 1, placa, "Placa do Veículo");
    Campo(w, e, T::tcStr, idUF, "UF", 2, 2, 0, UF, "Sigla da UF");
    // The UF is optional, so an empty one is left alone and only text that is present gets checked
    // against the list of states.
    if (!UF.isEmpty() && !tolv::toolkit::ValidarSiglaUF(UF))
        Invalido(w, idUF, "UF", "Sigla da UF");
    Campo(w, e, T::tcStr, idRNTC, "RNTC", 1, 20, 0, RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
}

// Gives null when the six identification fields are all blank, and AnexarNo in GerarTransp then
// appends nothing, so no empty transporta element is left in the document.
TNoXml GerarTransporta(TNFeXmlWriter& w, const TTransporta& t)
{
    if (!Preenchido(t.CNPJCPF) && !Preenchido(t.xNome) && !Preenchido(t.IE) && !Preenchido(t.xEnder) &&
        !Preenchido(t.xMun) && !Preenchido(t.UF))
        return nullptr;
    TNoXml no = w.CreateElement(QStringLiteral("transporta"));
    TFiscalXmlNode& e = *no;
    // A carrier may be known by name or address alone, so the document number is added only when
    // there is one. Both field ids are handed over because the element may be a CNPJ or a CPF.
    if (Preenchido(t.CNPJCPF))
        e.AppendChild(w.AddNodeCNPJCPF(QStringLiteral("X04"), QStringLiteral("X05"), t.CNPJCPF, true, true));
    Campo(w, e, T::tcStr, "X06", "xNome", 1, 60, 0, t.xNome, "Razão social ou Nome");

    // "ISENTO" is recognised in any letter case; any other registration is written as its digits.
    const QString ie = t.IE.trimmed();
    // The comparison uses the trimmed text: " isento " matches and goes out as "ISENTO". This
    // branch also skips the registration check, since the word has no digits to verify.
    if (ie.compare(kIsento, Qt::CaseInsensitive) == 0) {
        Campo(w, e, T::tcStr, "X07", "IE", 2, 14, 0, kIsento, "Inscrição Estadual");
    } else {
        // Punctuation is dropped before writing and before checking, so "12.345-6" becomes
        // "123456" in both places.
        const QString digitos = campo::SoDigitos(ie);
        Campo(w, e, T::tcStr, "X07", "IE", 2, 14, 0, digitos, "Inscrição Estadual");
        // The test for presence looks at the original text and not at the digits: a registration
        // such as "ABC" leaves no digits but still reaches the check. The UF is needed because
        // each state has its own check-digit rule.
        if (w.Opcoes().ValidarInscricoes && !ie.isEmpty() && !tolv::toolkit::ValidarIE(digitos, t.UF.trimmed()))
            Invalido(w, "X07", "IE", "Inscrição Estadual");
    }

    Campo(w, e, T::tcStr, "X08", "xEnder", 1, 60, 0, t.xEnder, "Endereço Completo");
    Campo(w, e, T::tcStr, "X09", "xMun", 1, 60, 0, t.xMun, "Nome do município");
    // The state is judged after trimming, but it is handed to the writer as the model holds it.
    if (Preenchido(t.UF)) {
        Campo(w, e, T::tcStr, "X10", "UF", 1, 2, 0, t.UF, "Sigla da UF");
        if (!tolv::toolkit::ValidarSiglaUF(t.UF.trimmed()))
            Invalido(w, "X10", "UF", "Sigla da UF");
    }
    return no;
}

TNoXml GerarRetTransp(TNFeXmlWriter& w, const TretTransp& r)
{
    // One positive amount, a CFOP or a municipality code is enough to open the group. Zero and
    // negative amounts do not open it.
    if (!(r.vServ > 0 || r.vBCRet > 0 || r.pICMSRet > 0 || r.vICMSRet > 0 || Preenchido(r.CFOP) || r.cMunFG >= 1))
        return nullptr;
    TNoXml no = w.CreateElement(QStringLiteral("retTransp"));
    TFiscalXmlNode& e = *no;
    // From here on the six elements are mandatory, whichever field opened the group. With only
    // vServ = 100.00 filled in, the base, rate, withheld tax, CFOP and municipality are still
    // requested with the values they hold.
    Campo(w, e, T::tcDe2, "X12", "vServ", 1, 15, 1, Valor(r.vServ),
          "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    Campo(w, e, T::tcDe2, "X13", "vBCRet", 1, 15, 1, Valor(r.vBCRet), "BC da Retenção do ICMS");
    Campo(w, e, T::tcDe2, "X14", "pICMSRet", 1, 5, 1, Valor(r.pICMSRet), "Alíquota da Retenção");
    Campo(w, e, T::tcDe2, "X15", "vICMSRet", 1, 15, 1, Valor(r.vICMSRet), "Valor do ICMS Retido");
    Campo(w, e, T::tcEsp, "X16", "CFOP", 4, 4, 1, campo::SoDigitos(r.CFOP), "CFOP");
    // The code is turned into text so that the length limits count its digits. When another field
    // opened the group and the code is 0, the text is "0", one character against the required
    // seven.
    Campo(w, e, T::tcStr, "X17", "cMunFG", 7, 7, 1, QString::number(r.cMunFG), "Código do Município FG");
    if (!tolv::toolkit::ValidarCodigoMunicipio(r.cMunFG))
        Invalido(w, "X17", "cMunFG", "Código do Município FG");
    return no;
}

TNoXml GerarVol(TNFeXmlWriter& w, const TVolCollectionItem& v)
{
    // There is no presence test: each entry of the volume list yields a vol element, even one with
    // blank descriptions, so the model should hold entries only for real volumes.
    TNoXml no = w.CreateElement(QStringLiteral("vol"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcInt, "X27", "qVol", 1, 15, 1, v.qVol, "Quantidade de volumes transportados");
    Campo(w, e, T::tcStr, "X28", "esp", 1, 60, 0, v.esp, "Espécie dos volumes transportados");
    Campo(w, e, T::tcStr, "X29", "marca", 1, 60, 0, v.marca, "Marca dos volumes transportados");
    Campo(w, e, T::tcStr, "X30", "nVol", 1, 60, 0, v.nVol, "Numeração dos volumes transportados");
    // Weights are written with three decimals, down to the gram, unlike the two decimals of the
    // money fields.
    Campo(w, e, T::tcDe3, "X31", "pesoL", 1, 15, 0, Valor(v.pesoL), "Peso Líquido (em kg)");
    Campo(w, e, T::tcDe3, "X32", "pesoB", 1, 15, 0, Valor(v.pesoB), "Peso Bruto (em kg)");
    for (const TLacresCollectionItem& lacre : v.Lacres) {
        // Each seal gets a lacres element of its own with a single nLacre inside; the seals are
        // not gathered under one shared parent.
        TFiscalXmlNode& l = *e.AddChild(QStringLiteral("lacres"));
        Campo(w, l, T::tcStr, "X34", "nLacre", 1, 60, 1, lacre.nLacre, "Número dos Lacres");
    }
    return no;
}

// obsCont and obsFisco: the field name goes into the attribute xCampo as held, its checks recorded
// by hand (an attribute has no AddNode of its own).
TNoXml GerarObservacao(TNFeXmlWriter& w, const char* grupo, const char* idAtributo, const char* idTexto,
                       const QString& xCampo, const QString& xTexto)
{
    TNoXml no = w.CreateElement(QString::fromLatin1(grupo));
    // The attribute is set before the checks and regardless of their outcome, so a name that is
    // too long or blank is still in the XML.
    no->SetAttribute(QStringLiteral("xCampo"), xCampo);
    const QString id = QString::fromLatin1(idAtributo);
    const QString desc = QStringLiteral("Identificação do Campo");
    // The length is measured without outer blanks. A name of 20 letters followed by two spaces
    // passes, one of 21 letters is reported as too long, and one of spaces only counts as 0 and is
    // reported as missing.
    const qsizetype tamanho = xCampo.trimmed().size();
    if (tamanho > 20)
        w.wAlerta(id, QStringLiteral("xCampo"), desc, QStringLiteral("Tamanho maior que o máximo permitido"));
    else if (tamanho == 0)
        w.wAlerta(id, QStringLiteral("xCampo"), desc, QStringLiteral("Nenhum valor informado"));
    Campo(w, *no, T::tcStr, idTexto, "xTexto", 1, 60, 1, xTexto, "Conteúdo do Campo");
    return no;
}

} // namespace

// ---- transp ---------------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarTransp()
{
    TNFeXmlWriter& w = *this;
    const TTransp& transp = FNFe.Transp;
    // Unlike most groups of this file, transp is created without any condition, because the
    // freight mode is mandatory even when nothing else about the transport is known. The calls
    // below run in the order of the layout; moving one moves its element in the XML.
    TNoXml no = CreateElement(QStringLiteral("transp"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "X02", "modFrete", 1, 1, 1, modFreteToStr(transp.modFrete), "Modalidade do Frete");
    AnexarNo(e, GerarTransporta(w, transp.Transporta));
    AnexarNo(e, GerarRetTransp(w, transp.retTransp));

    // The child is added inside the condition, so a document without vehicle data gets no empty
    // veicTransp.
    const TveicTransp& veic = transp.veicTransp;
    if (Preenchido(veic.placa) || Preenchido(veic.UF) || Preenchido(veic.RNTC))
        GerarVeiculo(w, *e.AddChild(QStringLiteral("veicTransp")), "X19", "X20", "X21", veic.placa, veic.UF,
                     veic.RNTC);

    // The limit is exceeded from the sixth trailer on; exactly five raise no alert.
    if (transp.Reboque.Count() > 5)
        wAlertaOcorrencias(QStringLiteral("X22"), QStringLiteral("reboque"), QStringLiteral("Reboque"), 5);
    TListaNoXml reboques;
    for (const TReboqueCollectionItem& r : transp.Reboque) {
        // A trailer has no presence test as the vehicle above has: an entry with a blank plate
        // still produces a reboque whose mandatory plate is then requested.
        TNoXml reboque = CreateElement(QStringLiteral("reboque"));
        GerarVeiculo(w, *reboque, "X23", "X24", "X25", r.placa, r.UF, r.RNTC);
        reboques.push_back(std::move(reboque));
    }
    // The list gives up its elements here and must not be used afterwards; from then on they
    // belong to transp.
    AnexarLista(e, std::move(reboques));

    Campo(w, e, T::tcStr, "X25a", "vagao", 1, 20, 0, transp.vagao, "Identificação do vagão");
    Campo(w, e, T::tcStr, "X25b", "balsa", 1, 20, 0, transp.balsa, "Identificação da balsa");

    TListaNoXml volumes;
    for (const TVolCollectionItem& v : transp.Vol)
        volumes.push_back(GerarVol(w, v));
    AnexarLista(e, std::move(volumes));
    return no;
}

// ---- cobr -----------------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarCobr()
{
    TNFeXmlWriter& w = *this;
    const TCobr& cobr = FNFe.Cobr;
    const TFat& fat = cobr.Fat;
    // The invoice part exists when it has a number or a positive amount. An invoice with all
    // amounts at zero and no number is treated as absent.
    const bool temFatura = Preenchido(fat.nFat) || fat.vOrig > 0 || fat.vDesc > 0 || fat.vLiq > 0;
    // Invoice and instalments are independent: either one alone is enough for cobr, and with only
    // instalments the group is written without fat.
    if (!temFatura && cobr.Dup.Count() == 0)
        return nullptr;

    const bool v400 = Versao() >= 4.0;
    TNoXml no = CreateElement(QStringLiteral("cobr"));
    TFiscalXmlNode& e = *no;
    if (temFatura) {
        // The condition groups as (option and 4.00) ? 1 : 0. Layout 4.00 with the option on gives
        // 1; the option off, or layout 3.10 with either setting, gives 0. It matters when fat was
        // opened by one field, say vLiq = 100.00, and the others are blank or zero.
        const qint16 oc = Opcoes().CamposFatObrigatorios && v400 ? 1 : 0;
        TFiscalXmlNode& f = *e.AddChild(QStringLiteral("fat"));
        Campo(w, f, T::tcStr, "Y03", "nFat", 1, 60, oc, fat.nFat, "Número da fatura");
        Campo(w, f, T::tcDe2, "Y04", "vOrig", 1, 15, oc, Valor(fat.vOrig), "Valor Original da Fatura");
        Campo(w, f, T::tcDe2, "Y05", "vDesc", 1, 15, oc, Valor(fat.vDesc), "Valor do desconto");
        Campo(w, f, T::tcDe2, "Y06", "vLiq", 1, 15, oc, Valor(fat.vLiq), "Valor Líquido da Fatura");
    }

    // For the instalments, number and due date become mandatory by version alone; the invoice
    // option has no influence on them. The amount is mandatory in all versions.
    const qint16 oc = v400 ? 1 : 0;
    TListaNoXml duplicatas;
    for (const TDupCollectionItem& dup : cobr.Dup) {
        TNoXml d = CreateElement(QStringLiteral("dup"));
        Campo(w, *d, T::tcStr, "Y08", "nDup", 1, 60, oc, dup.nDup, "Número da duplicata");
        Campo(w, *d, T::tcDat, "Y09", "dVenc", 10, 10, oc, dup.dVenc, "Data de vencimento");
        Campo(w, *d, T::tcDe2, "Y10", "vDup", 1, 15, 1, Valor(dup.vDup), "Valor da duplicata");
        duplicatas.push_back(std::move(d));
    }
    // Checked after the loop, so in the alert list this line follows the alerts raised by the
    // fields of the instalments. It is raised from 121 entries on.
    if (cobr.Dup.Count() > 120)
        wAlertaOcorrencias(QStringLiteral("Y07"), QStringLiteral("dup"), QStringLiteral("Numero do item"), 120);
    AnexarLista(e, std::move(duplicatas));
    return no;
}

// ---- pag ------------------------------------------------------------------------------------------

TListaNoXml TNFeXmlWriter::GerarPag()
{
    TNFeXmlWriter& w = *this;
    const TpagCollection& pagamentos = FNFe.pag;
    const bool v400 = Versao() >= 4.0;

    // The children common to detPag (4.00) and to the pag of each payment (before 4.00).
    auto gerarPagamento = [&](TFiscalXmlNode& e, const TpagCollectionItem& p) {
        // This field belongs to the 4.00 form of the payment, so the earlier layouts must not
        // receive it.
        if (v400)
            Campo(w, e, T::tcStr, "YA01b", "indPag", 1, 1, 0, IndpagToStr(p.indPag),
                  "Indicador da forma de pagamento");
        Campo(w, e, T::tcStr, "YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de Pagamento");
        Campo(w, e, T::tcStr, "YA02a", "xPag", 2, 60, 0, p.xPag, "Descrição da forma de Pagamento");
        Campo(w, e, T::tcDe2, "YA03", "vPag", 1, 15, 1, Valor(p.vPag), "Valor do Pagamento");
        Campo(w, e, T::tcDat, "YA03a", "dPag", 10, 10, 0, p.dPag, "Data de pagamento do Documento de Arrecadação");
        // The two fields go together: filling one makes both mandatory. With UFPag = "SP" and no
        // CNPJPag, the missing CNPJ is requested too instead of being passed over.
        if (!p.CNPJPag.isEmpty() || !p.UFPag.isEmpty()) {
            Campo(w, e, T::tcStr, "YA03c", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ Transacional do Pagamento");
            Campo(w, e, T::tcStr, "YA03d", "UFPag", 2, 2, 1, p.UFPag,
                  "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido");
        }
        // The integration type is the switch for the whole card group. With tiNaoInformado, an
        // authorisation number or card brand held by the payment is not written, so whoever fills
        // the model must set the type as well.
        if (p.tpIntegra != TtpIntegra::tiNaoInformado) {
            TFiscalXmlNode& c = *e.AddChild(QStringLiteral("card"));
            Campo(w, c, T::tcStr, "YA04a", "tpIntegra", 1, 1, 1, tpIntegraToStr(p.tpIntegra),
                  "Tipo de Integração para pagamento");
            Campo(w, c, T::tcStr, "YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ(MF)");
            Campo(w, c, T::tcStr, "YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                  "Bandeira da Operadora de Cartão");
            Campo(w, c, T::tcStr, "YA07", "cAut", 1, 128, 0, p.cAut, "Número da Autorização");
            Campo(w, c, T::tcStr, "YA07a", "CNPJReceb", 14, 14, 0, p.CNPJReceb, "CNPJ do beneficiário do pagamento");
            // The minimum length is 0 here, while the other optional fields of the group have at
            // least 1.
            Campo(w, c, T::tcStr, "YA07b", "idTermPag", 0, 40, 0, p.idTermPag,
                  "Identificador do terminal de pagamento");
        }
    };

    TListaNoXml lista;
    // The two shapes also differ when there are no payments: from 4.00 the list still holds one
    // pag, before that it is empty. Callers must append whatever comes and not expect exactly one
    // element.
    if (v400) {
        TNoXml pag = CreateElement(QStringLiteral("pag"));
        for (const TpagCollectionItem& p : pagamentos)
            gerarPagamento(*pag->AddChild(QStringLiteral("detPag")), p);
        // The change belongs to the payment collection and not to a single payment, so it is added
        // once after the last detPag. The branch for the earlier layouts does not write it.
        Campo(w, *pag, T::tcDe2, "YA09", "vTroco", 1, 15, 0, Valor(pagamentos.vTroco), "Valor do Pagamento");
        lista.push_back(std::move(pag));
    } else {
        for (const TpagCollectionItem& p : pagamentos) {
            TNoXml pag = CreateElement(QStringLiteral("pag"));
            gerarPagamento(*pag, p);
            lista.push_back(std::move(pag));
        }
    }
    // What is counted is the payments, in either layout: 101 payments in 4.00 form a single pag
    // with 101 detPag and still raise the alert.
    if (pagamentos.Count() > 100)
        wAlertaOcorrencias(QStringLiteral("YA01"), QStringLiteral("pag"), QString(), 100);
    return lista;
}

// ---- infIntermed, infAdic, exporta, compra, cana ----------------------------------------------------

TNoXml TNFeXmlWriter::GerarInfIntermed()
{
    const TinfIntermed& i = FNFe.infIntermed;
    // Joining the trimmed texts gives an empty string only when both are blank, so one filled
    // field opens the group. Both elements are then mandatory, and a document below 4.00 drops the
    // data without an alert.
    if (Versao() < 4.0 || (i.CNPJ.trimmed() + i.idCadIntTran.trimmed()).isEmpty())
        return nullptr;
    TNFeXmlWriter& w = *this;
    TNoXml no = CreateElement(QStringLiteral("infIntermed"));
    Campo(w, *no, T::tcStr, "YB02", "CNPJ", 14, 14, 1, i.CNPJ, "CNPJ do Intermediador da Transação");
    Campo(w, *no, T::tcStr, "YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran,
          "Nome do usuário ou identificação do perfil do vendedor no site do intermediador");
    return no;
}

TNoXml TNFeXmlWriter::GerarInfAdic()
{
    const TInfAdic& inf = FNFe.InfAdic;
    // For the lists it is the number of entries that counts and not their content: a single
    // obsCont with blank text is enough to create infAdic.
    if (!Preenchido(inf.infAdFisco) && !Preenchido(inf.infCpl) && inf.obsCont.Count() == 0 &&
        inf.obsFisco.Count() == 0 && inf.procRef.Count() == 0)
        return nullptr;
    TNFeXmlWriter& w = *this;
    TNoXml no = CreateElement(QStringLiteral("infAdic"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "Z02", "infAdFisco", 1, 2000, 0, inf.infAdFisco,
          "Informações adicionais de interesse do Fisco");
    Campo(w, e, T::tcStr, "Z03", "infCpl", 1, 5000, 0, inf.infCpl,
          "Informações complementares de interesse do Contribuinte");

    // The limit is checked before the entries are built, so this alert comes ahead of those raised
    // by the entries themselves.
    if (inf.obsCont.Count() > 10)
        wAlertaOcorrencias(QStringLiteral("Z04"), QStringLiteral("obsCont"),
                           QStringLiteral("Observações de interesse do Contribuite"), 10);
    TListaNoXml observacoes;
    for (const TobsContCollectionItem& o : inf.obsCont)
        observacoes.push_back(GerarObservacao(w, "obsCont", "ZO5", "Z06", o.xCampo, o.xTexto));
    AnexarLista(e, std::move(observacoes));

    if (inf.obsFisco.Count() > 10)
        wAlertaOcorrencias(QStringLiteral("Z07"), QStringLiteral("obsFisco"),
                           QStringLiteral("Observações de interesse do Fisco"), 10);
    TListaNoXml observacoesFisco;
    for (const TobsFiscoCollectionItem& o : inf.obsFisco)
        observacoesFisco.push_back(GerarObservacao(w, "obsFisco", "ZO8", "Z09", o.xCampo, o.xTexto));
    AnexarLista(e, std::move(observacoesFisco));

    TListaNoXml processos;
    for (const TprocRefCollectionItem& p : inf.procRef) {
        TNoXml proc = CreateElement(QStringLiteral("procRef"));
        Campo(w, *proc, T::tcStr, "Z11", "nProc", 1, 60, 1, p.nProc, "Identificador do processo ou ato concessório");
        Campo(w, *proc, T::tcStr, "Z12", "indProc", 1, 1, 1, indProcToStr(p.indProc),
              "Indicador da origem do processo");
        // taNenhum means there is no act type to state, so the element is left out instead of
        // being sent with a placeholder code.
        if (p.tpAto != TtpAto::taNenhum)
            Campo(w, *proc, T::tcStr, "Z13", "tpAto", 2, 2, 0, tpAtoToStr(p.tpAto), "Tipo do Ato Concessório");
        processos.push_back(std::move(proc));
    }
    // Up to 100 referenced processes pass without an alert, against 10 for each kind of
    // observation above.
    if (inf.procRef.Count() > 100)
        wAlertaOcorrencias(QStringLiteral("Z10"), QStringLiteral("procRef"), QStringLiteral("Processo referenciado"),
                           100);
    AnexarLista(e, std::move(processos));
    return no;
}

TNoXml TNFeXmlWriter::GerarExporta()
{
    const TExporta& ex = FNFe.exporta;
    const bool v310 = Versao() >= 3.1;
    // The version selects which pair of model fields is read, and only that pair decides whether
    // the group exists. In a 4.00 document, UFembarq = "SP" with blank UFSaidaPais and xLocExporta
    // gives no exporta; a dispatch place alone does not open the group either.
    const QString& uf = v310 ? ex.UFSaidaPais : ex.UFembarq;
    const QString& local = v310 ? ex.xLocExporta : ex.xLocEmbarq;
    if ((uf.trimmed() + local.trimmed()).isEmpty())
        return nullptr;

    TNFeXmlWriter& w = *this;
    // XML names are case-sensitive: the tag is UFEmbarq with a capital E, while the model field is
    // UFembarq. The same variable feeds the element and its alert so that both name the same tag.
    const char* tagUF = v310 ? "UFSaidaPais" : "UFEmbarq";
    const char* descUF = "Sigla da UF onde ocorrerá o embarque dos produtos";
    TNoXml no = CreateElement(QStringLiteral("exporta"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "ZA02", tagUF, 2, 2, 1, uf, descUF);
    // No test for presence comes first, because the UF is mandatory once the group is open. When
    // only the place is filled in, the blank UF goes through this check as well.
    if (!tolv::toolkit::ValidarSiglaUF(uf.trimmed()))
        Invalido(w, "ZA02", tagUF, descUF);
    Campo(w, e, T::tcStr, "ZA03", v310 ? "xLocExporta" : "xLocEmbarq", 1, 60, 1, local,
          "Local onde ocorrerá o embarque dos produtos");
    if (v310)
        Campo(w, e, T::tcStr, "ZA04", "xLocDespacho", 1, 60, 0, ex.xLocDespacho, "Local de Despacho");
    return no;
}

TNoXml TNFeXmlWriter::GerarCompra()
{
    const TCompra& c = FNFe.compra;
    // One of the three references is enough, and each is optional on its own, so the group may
    // hold a single element.
    if ((c.xNEmp.trimmed() + c.xPed.trimmed() + c.xCont.trimmed()).isEmpty())
        return nullptr;
    TNFeXmlWriter& w = *this;
    TNoXml no = CreateElement(QStringLiteral("compra"));
    Campo(w, *no, T::tcStr, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho");
    Campo(w, *no, T::tcStr, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido");
    Campo(w, *no, T::tcStr, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato");
    return no;
}

TNoXml TNFeXmlWriter::GerarCana()
{
    const Tcana& cana = FNFe.cana;
    // The totals and values do not take part in this test. A model with only qTotMes or vFor
    // filled in produces no cana group; a season, a reference month, a daily supply or a deduction
    // is needed.
    if (!Preenchido(cana.safra) && !Preenchido(cana.ref) && cana.fordia.Count() == 0 && cana.deduc.Count() == 0)
        return nullptr;
    TNFeXmlWriter& w = *this;
    TNoXml no = CreateElement(QStringLiteral("cana"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "ZC02", "safra", 4, 9, 0, cana.safra, "Identificação da safra");
    Campo(w, e, T::tcStr, "ZC03", "ref", 4, 9, 0, cana.ref, "Mês e ano de referência");

    if (cana.fordia.Count() > 31)
        wAlertaOcorrencias(QStringLiteral("ZC04"), QStringLiteral("forDia"),
                           QStringLiteral("Grupo de Fornecimento diário de cana"), 31);
    for (const TForDiaCollectionItem& d : cana.fordia) {
        TFiscalXmlNode& f = *e.AddChild(QStringLiteral("forDia"));
        // The day is written as a plain number without a leading zero, so day 5 becomes "5". As an
        // attribute it passes through none of the field checks.
        f.SetAttribute(QStringLiteral("dia"), QString::number(d.dia));
        Campo(w, f, T::tcDe10, "ZC06", "qtde", 11, 21, 1, Valor(d.qtde), "Quantidade");
    }
    // The three totals sit between the daily supplies and the deductions, which is why the two
    // loops are kept apart. They are the model's own values and are not summed from the days, so
    // whoever fills cana must keep them in step.
    Campo(w, e, T::tcDe10, "ZC07", "qTotMes", 1, 21, 1, cana.qTotMes, "Quantidade Total do Mês");
    Campo(w, e, T::tcDe10, "ZC08", "qTotAnt", 1, 21, 1, cana.qTotAnt, "Quantidade Total Anterior");
    Campo(w, e, T::tcDe10, "ZC09", "qTotGer", 1, 21, 1, cana.qTotGer, "Quantidade Total Geral");

    if (cana.deduc.Count() > 10)
        wAlertaOcorrencias(QStringLiteral("ZC10"), QStringLiteral("deduc"),
                           QStringLiteral("Grupo de Deduções – Taxas e Contribuições"), 10);
    for (const TDeducCollectionItem& d : cana.deduc) {
        TFiscalXmlNode& g = *e.AddChild(QStringLiteral("deduc"));
        Campo(w, g, T::tcStr, "ZC11", "xDed", 1, 60, 1, d.xDed, "Descrição da Dedução");
        Campo(w, g, T::tcDe2, "ZC12", "vDed", 1, 15, 1, Valor(d.vDed), "Valor da Dedução");
    }
    // These closing values are also taken as held: neither the deduction total nor the net value
    // is computed from the entries above.
    Campo(w, e, T::tcDe2, "ZC13", "vFor", 1, 15, 1, Valor(cana.vFor), "Valor dos Fornecimentos");
    Campo(w, e, T::tcDe2, "ZC14", "vTotDed", 1, 15, 1, Valor(cana.vTotDed), "Valor Total da Dedução");
    Campo(w, e, T::tcDe2, "ZC15", "vLiqFor", 1, 15, 1, Valor(cana.vLiqFor), "Valor Líquido dos Fornecimentos");
    return no;
}

// ---- infRespTec -----------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec& resp = FNFe.infRespTec;
    // The CNPJ is the switch for the group, and its contact fields become mandatory once it is
    // present. Layouts below 4.00 never get the group.
    if (Versao() < 4.0 || resp.CNPJ.isEmpty())
        return nullptr;
    TNFeXmlWriter& w = *this;
    TNoXml no = CreateElement(QStringLiteral("infRespTec"));
    TFiscalXmlNode& e = *no;
    AnexarNo(e, AddNodeCNPJ(QStringLiteral("#82"), resp.CNPJ, 1058, true));
    Campo(w, e, T::tcStr, "#083", "xContato", 2, 60, 1, resp.xContato, "Nome da pessoa a ser contatada");
    Campo(w, e, T::tcStr, "#084", "email", 6, 60, 1, resp.email, "Endereço de E-mail");
    Campo(w, e, T::tcStr, "#085", "fone", 7, 12, 1, resp.fone, "Telefone");
    // The security code itself never goes into the document: only its hash with the access key.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        // Id and hash are written together or not at all: the id tells the receiver which code to
        // use when it recomputes the hash, so neither is useful alone.
        Campo(w, e, T::tcInt, "#086", "idCSRT", 2, 2, 1, IdCSRT,
              "Identificador do código de segurança do responsável técnico");
        // The hash depends on the access key, so FpChaveNFe must already hold the key of this
        // document when the builder runs. Called before the key is set, or after it has changed,
        // the builder gives a hash that does not match the document.
        Campo(w, e, T::tcStr, "#087", "hashCSRT", 28, 28, 1, tolv::toolkit::CalcularHashCSRT(CSRT, FpChaveNFe),
              "Hash do token do código de segurança do responsável técnico");
    }
    return no;
}

// ---- protNFe --------------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarProtNFe()
{
    const TProcNFe& proc = FNFe.procNFe;
    // This builder has no condition and never gives null; whether there is a protocol to write is
    // for the caller to decide.
    TNoXml no = CreateElement(QStringLiteral("protNFe"));
    // Two fixed decimals and a point, independent of the system locale: 4.0 becomes "4.00" and 3.1
    // becomes "3.10".
    no->SetAttribute(QStringLiteral("versao"), QString::number(Versao(), 'f', 2));
    TFiscalXmlNode& inf = *no->AddChild(QStringLiteral("infProt"));
    // The protocol fields bypass Campo, so no length or mandatory check runs and no alert is
    // raised. An empty value still gets its element.
    auto texto = [&inf](const char* tag, const QString& conteudo) {
        inf.AddChild(QString::fromLatin1(tag))->SetContent(conteudo);
    };
    texto("tpAmb", TpAmbToStr(proc.tpAmb));
    texto("verAplic", proc.verAplic);
    // The key comes from the stored protocol and not from FpChaveNFe, so this group can be built
    // without a preceding GerarXml.
    texto("chNFe", proc.chNFe);
    // From 3.10 the receipt time carries its UTC offset, as in 2020-01-15T10:30:00-03:00; the
    // earlier layouts take the same time without the offset.
    if (Versao() >= 3.1)
        texto("dhRecbto", DataHoraComFuso(proc.dhRecbto));
    else
        texto("dhRecbto", proc.dhRecbto.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    texto("nProt", proc.nProt);
    texto("digVal", proc.digVal);
    texto("cStat", QString::number(proc.cStat));
    texto("xMotivo", proc.xMotivo);
    return no;
}

} // namespace tolv::fiscal
