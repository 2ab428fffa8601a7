// The ICMS group of an item. ICMS holds exactly one child group, chosen by the single-phase fuel
// codes (02, 15, 53, 61) ahead of everything, otherwise by the emitter's regime: the CST groups for
// the normal regimes, the CSOSN groups for the Simples Nacional and the MEI.
//
// The builder computes nothing: each element is written from the TICMS field of the same name.
// The groups are sequences of rows and of blocks that recur (FCP, ST, FCPST, DESON, STDESON, PART,
// RET, FCPSTRET, EFET, SNCRED); the rows are data (tag, field id, value class, occurrence) and the
// description of each element comes from one table keyed by the element name.
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace tolv::fiscal {

using T = TFiscalTipoCampo;

namespace {

// The value class of a row: the field type and the size bounds handed to AddNode.
enum class Classe {
    Valor,   // tcDe2, 1-15
    Aliq,    // the layout's rate: FormatoValor4ou2, 1-7 from 3.10, else 1-5
    AliqDif, // FormatoAliq4ou2, 1-5 (pDif of ICMS53)
    De2x5,   // tcDe2, 1-5
    De4x15,  // tcDe4, 1-15
    De4x5,   // tcDe4, 1-5
    Cod1,    // tcStr, 1-1
    Cod2,    // tcStr, 1-2
    Cod2x2,  // tcStr, 2-2
    Cod3x3,  // tcStr, 3-3
    Benef,   // tcStr, 8-10
};

struct Linha
{
    const char* tag;
    const char* id;
    Classe classe;
    qint16 occ;
};

using Ids3 = std::array<const char*, 3>;

// ---- values: each element from the TICMS field of the same name ----------------------------------

struct CampoMoeda
{
    std::string_view tag;
    Currency TICMS::*campo;
};

constexpr CampoMoeda kCamposMoeda[] = {
    {"pRedBC", &TICMS::pRedBC},
    {"vBC", &TICMS::vBC},
    {"pICMS", &TICMS::pICMS},
    {"vICMS", &TICMS::vICMS},
    {"pMVAST", &TICMS::pMVAST},
    {"pRedBCST", &TICMS::pRedBCST},
    {"vBCST", &TICMS::vBCST},
    {"pICMSST", &TICMS::pICMSST},
    {"vICMSST", &TICMS::vICMSST},
    {"pBCOp", &TICMS::pBCOp},
    {"vBCSTRet", &TICMS::vBCSTRet},
    {"vICMSSTRet", &TICMS::vICMSSTRet},
    {"pCredSN", &TICMS::pCredSN},
    {"vCredICMSSN", &TICMS::vCredICMSSN},
    {"vBCSTDest", &TICMS::vBCSTDest},
    {"vICMSSTDest", &TICMS::vICMSSTDest},
    {"vICMSDeson", &TICMS::vICMSDeson},
    {"vICMSOp", &TICMS::vICMSOp},
    {"pDif", &TICMS::pDif},
    {"vICMSDif", &TICMS::vICMSDif},
    {"vBCFCP", &TICMS::vBCFCP},
    {"pFCP", &TICMS::pFCP},
    {"vFCP", &TICMS::vFCP},
    {"vBCFCPST", &TICMS::vBCFCPST},
    {"pFCPST", &TICMS::pFCPST},
    {"vFCPST", &TICMS::vFCPST},
    {"vBCFCPSTRet", &TICMS::vBCFCPSTRet},
    {"pFCPSTRet", &TICMS::pFCPSTRet},
    {"vFCPSTRet", &TICMS::vFCPSTRet},
    {"pST", &TICMS::pST},
    {"pRedBCEfet", &TICMS::pRedBCEfet},
    {"vBCEfet", &TICMS::vBCEfet},
    {"pICMSEfet", &TICMS::pICMSEfet},
    {"vICMSEfet", &TICMS::vICMSEfet},
    {"vICMSSubstituto", &TICMS::vICMSSubstituto},
    {"vICMSSTDeson", &TICMS::vICMSSTDeson},
    {"vFCPDif", &TICMS::vFCPDif},
    {"vFCPEfet", &TICMS::vFCPEfet},
    {"pFCPDif", &TICMS::pFCPDif},
    {"adRemICMS", &TICMS::adRemICMS},
    {"vICMSMono", &TICMS::vICMSMono},
    {"adRemICMSReten", &TICMS::adRemICMSReten},
    {"vICMSMonoReten", &TICMS::vICMSMonoReten},
    {"vICMSMonoDif", &TICMS::vICMSMonoDif},
    {"adRemICMSRet", &TICMS::adRemICMSRet},
    {"vICMSMonoRet", &TICMS::vICMSMonoRet},
    {"qBCMono", &TICMS::qBCMono},
    {"qBCMonoReten", &TICMS::qBCMonoReten},
    {"pRedAdRem", &TICMS::pRedAdRem},
    {"vICMSMonoOp", &TICMS::vICMSMonoOp},
    {"qBCMonoRet", &TICMS::qBCMonoRet},
};

// Each table's rows by their tag, made once: a row is found without going through the table.
template <const auto& Tabela>
auto PorTag(std::string_view tag)
{
    using Linha = std::remove_cvref_t<decltype(Tabela[0])>;
    static const std::unordered_map<std::string_view, const Linha*> indice = [] {
        std::unordered_map<std::string_view, const Linha*> m;
        for (const Linha& l : Tabela)
            m.emplace(l.tag, &l); // the first row of a tag, as a search from the top finds it
        return m;
    }();
    const auto it = indice.find(tag);
    return it == indice.end() ? static_cast<const Linha*>(nullptr) : it->second;
}

QVariant ValorCampo(const TICMS& i, std::string_view tag)
{
    if (const CampoMoeda* c = PorTag<kCamposMoeda>(tag))
        return QVariant::fromValue(i.*c->campo);
    if (tag == "orig")
        return OrigemMercadoriaToStr(i.orig);
    if (tag == "CST")
        return CSTIcmsToStr(i.CST);
    if (tag == "CSOSN")
        return CSOSNIcmsToStr(i.CSOSN);
    if (tag == "modBC")
        return modBCToStr(i.modBC);
    if (tag == "modBCST")
        return modBCSTToStr(i.modBCST);
    if (tag == "motDesICMS")
        return motDesICMSToStr(i.motDesICMS);
    if (tag == "motDesICMSST")
        return motDesICMSToStr(i.motDesICMSST);
    if (tag == "motRedAdRem")
        return motRedAdRemToStr(i.motRedAdRem);
    if (tag == "indDeduzDeson")
        return IndicadorExToStr(i.indDeduzDeson);
    if (tag == "UFST")
        return i.UFST;
    if (tag == "cBenefRBC")
        return i.cBenefRBC;
    Q_ASSERT_X(false, "ValorCampo", "elemento sem campo no ICMS");
    return QVariant();
}

// ---- descriptions of the elements (alerts only) --------------------------------------------------

struct Descricao
{
    std::string_view tag;
    const char* texto;
};

constexpr Descricao kDescricoes[] = {
    {"orig", "Origem da mercadoria"},
    {"CST", "Código da situação tributária"},
    {"CSOSN", "Código de Situação da Operação – Simples Nacional"},
    {"modBC", "Modalidade de determinação da BC do ICMS"},
    {"vBC", "Valor da BC do ICMS"},
    {"pRedBC", "Percentual da Redução de BC"},
    {"cBenefRBC", "Código de Benefício Fiscal na UF aplicado ao item quando houver RBC."},
    {"pICMS", "Alíquota do imposto"},
    {"vICMS", "Valor do ICMS"},
    {"vICMSOp", "Valor do ICMS"},
    {"vICMSDif", "Valor do ICMS"},
    {"pDif", "Percentual do diferimento"},
    {"vBCFCP", "Valor da Base de Cálculo do FCP"},
    {"pFCP", "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCP", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"pFCPDif", "Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCPDif", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido"},
    {"vFCPEfet", "Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"modBCST", "Modalidade de determinação da BC do ICMS ST"},
    {"pMVAST", "Percentual da margem de valor Adicionado do ICMS ST"},
    {"pRedBCST", "Percentual da Redução de BC do ICMS ST"},
    {"vBCST", "Valor da BC do ICMS ST"},
    {"pICMSST", "Alíquota do imposto do ICMS ST"},
    {"vICMSST", "Valor do ICMS Substituição Tributaria"},
    {"vBCFCPST", "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPST", "Percentual do FCP retido por Substituição Tributária"},
    {"vFCPST", "Valor do FCP retido por Substituição Tributária"},
    {"pBCOp", "Percentual da BC operação própria"},
    {"UFST", "UF para qual é devido o ICMS ST"},
    {"vICMSDeson", "Valor do ICMS Desoneração"},
    {"motDesICMS", "Motivo da desoneração do ICMS"},
    {"indDeduzDeson", ""},
    {"vICMSSTDeson", "Valor do ICMS- ST desonerado"},
    {"motDesICMSST", "Motivo da desoneração do ICMS- ST"},
    {"vBCSTRet", "Valor da BC do ICMS ST Retido"},
    {"pST", "Alíquota suportada pelo Consumidor Final"},
    {"vICMSSubstituto", "Valor do ICMS Substituto"},
    {"vICMSSTRet", "Valor do ICMS Substituição Tributaria Retido"},
    {"vBCFCPSTRet", "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPSTRet", "Percentual do FCP retido anteriormente por Substituição Tributária"},
    {"vFCPSTRet", "Valor do FCP retido por Substituição Tributária"},
    {"vBCSTDest", "BC do ICMS ST da UF de destino"},
    {"vICMSSTDest", "BC do ICMS ST da UF de destino"},
    {"pRedBCEfet", "Percentual de redução da base de cálculo efetiva"},
    {"vBCEfet", "Valor da base de cálculo efetiva"},
    {"pICMSEfet", "Alíquota do ICMS efetiva"},
    {"vICMSEfet", "Valor do ICMS efetivo"},
    {"pCredSN", "Alíquota aplicável de cálculo do crédito (Simples Nacional)."},
    {"vCredICMSSN",
     "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)"},
    {"qBCMono", "Quantidade tributada"},
    {"adRemICMS", "Alíquota ad rem do imposto"},
    {"vICMSMono", "Valor do ICMS próprio"},
    {"qBCMonoReten", "Quantidade tributada sujeita a retenção"},
    {"adRemICMSReten", "Alíquota ad rem do imposto com retenção"},
    {"vICMSMonoReten", "Valor do ICMS com retenção"},
    {"pRedAdRem", "Percentual de redução do valor da alíquota adrem do ICMS"},
    {"motRedAdRem", "Motivo da redução do adrem"},
    {"vICMSMonoOp", "Valor do ICMS da operação"},
    {"vICMSMonoDif", "Valor do ICMS diferido"},
    {"qBCMonoRet", "Quantidade tributada retida anteriormente"},
    {"adRemICMSRet", "Alíquota ad rem do imposto retido anteriormente"},
    {"vICMSMonoRet", "Valor do ICMS retido anteriormente"},
};

// The ICMSST group describes its retained values in words of its own.
constexpr Descricao kDescricoesICMSST[] = {
    {"vBCSTRet", "BC do ICMS ST retido"},
    {"vBCFCPSTRet", "Valor da Base de Cálculo do FCP"},
    {"pFCPSTRet", "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCPSTRet", "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
};

QUtf8StringView DescricaoElemento(std::string_view tag, bool grupoICMSST)
{
    if (grupoICMSST)
        if (const Descricao* d = PorTag<kDescricoesICMSST>(tag))
            return QUtf8StringView(d->texto);
    if (const Descricao* d = PorTag<kDescricoes>(tag))
        return QUtf8StringView(d->texto);
    return {};
}

// ---- group names -----------------------------------------------------------------------------------

// The suffix of the group name of a CST group or a single-phase group; the output is left as it
// is for a code without a suffix.
void SufixoGrupoICMS(TCSTIcms cst, double versao, QString& sufixo)
{
    using enum TCSTIcms;
    const char* s = nullptr;
    switch (cst) {
    case cst00: s = "00"; break;
    case cst10: s = "10"; break;
    case cst20: s = "20"; break;
    case cst30: s = "30"; break;
    case cst40:
    case cst41:
    case cst50: s = "40"; break;
    case cst51: s = "51"; break;
    case cst60: s = "60"; break;
    case cst70: s = "70"; break;
    case cst80: s = "80"; break;
    case cst81: s = "81"; break;
    case cst90: s = "90"; break;
    case cstPart10:
    case cstPart90: s = "Part"; break;
    case cstRep41: s = "ST"; break;
    case cstRep60: s = versao < 4.0 ? "60" : "ST"; break;
    case cst02: s = "02"; break;
    case cst15: s = "15"; break;
    case cst53: s = "53"; break;
    case cst61: s = "61"; break;
    default: break;
    }
    if (s)
        sufixo = QString::fromLatin1(s);
}

// ---- forcing of the elements SEFAZ rejections 938 and 906 ask for ---------------------------------

bool ForcarNoAmbiente(TForcarGeracaoTag opcao, TFiscalTipoAmbiente ambiente)
{
    switch (opcao) {
    case TForcarGeracaoTag::fgtSempre: return true;
    case TForcarGeracaoTag::fgtSomenteProducao: return ambiente == TFiscalTipoAmbiente::taProducao;
    case TForcarGeracaoTag::fgtSomenteHomologacao: return ambiente == TFiscalTipoAmbiente::taHomologacao;
    case TForcarGeracaoTag::fgtNunca: break;
    }
    return false;
}

// Retained ST (RET block), vICMSSubstituto and pST even when zero.
bool ForcarTagRejeicao938(const TNFe& nfe, const TNFeXmlWriterOptions& opcoes)
{
    return ForcarNoAmbiente(opcoes.ForcarGerarTagRejeicao938, nfe.Ide.tpAmb);
}

// The effective-rate block (EFET) even when zero, for a final consumer only.
bool ForcarTagRejeicao906(const TNFe& nfe, const TNFeXmlWriterOptions& opcoes)
{
    return nfe.Ide.indFinal == TnfConsumidorFinal::cfConsumidorFinal &&
           ForcarNoAmbiente(opcoes.ForcarGerarTagRejeicao906, nfe.Ide.tpAmb);
}

bool AlgumPositivo(std::initializer_list<Currency> valores)
{
    for (Currency v : valores)
        if (v > 0)
            return true;
    return false;
}

// ---- one group: its rows and the blocks that recur ---------------------------------------------------

class GrupoICMS
{
public:
    GrupoICMS(TNFeXmlWriter& w, TFiscalXmlNode& grupo, const TICMS& icms, bool forcar938, bool forcar906)
        : w_(w), grupo_(grupo), icms_(icms), versao_(w.Versao()), forcar938_(forcar938), forcar906_(forcar906)
    {
    }

    bool grupoICMSST = false;                 // descriptions of the ICMSST group
    TFiscalTipoCampo formatoAliqDif = T::tcDe4; // the type of pDif in ICMS53

    void Linhas(std::initializer_list<Linha> linhas)
    {
        for (const Linha& l : linhas)
            Escrever(l);
    }

    void Escrever(const Linha& l)
    {
        T tipo = T::tcStr;
        qint16 min = 1;
        qint16 max = 1;
        switch (l.classe) {
        case Classe::Valor: tipo = T::tcDe2; max = 15; break;
        case Classe::Aliq:
            tipo = w_.FormatoValor4ou2();
            max = w_.Usar_tcDe4() ? 7 : 5;
            break;
        case Classe::AliqDif: tipo = formatoAliqDif; max = 5; break;
        case Classe::De2x5: tipo = T::tcDe2; max = 5; break;
        case Classe::De4x15: tipo = T::tcDe4; max = 15; break;
        case Classe::De4x5: tipo = T::tcDe4; max = 5; break;
        case Classe::Cod1: break;
        case Classe::Cod2: max = 2; break;
        case Classe::Cod2x2: min = 2; max = 2; break;
        case Classe::Cod3x3: min = 3; max = 3; break;
        case Classe::Benef: min = 8; max = 10; break;
        }
        const std::string_view tag(l.tag);
        w_.AddNode(grupo_, tipo, QLatin1StringView(l.id), QLatin1StringView(l.tag), min, max, l.occ,
                   ValorCampo(icms_, tag), DescricaoElemento(tag, grupoICMSST));
    }

    // ---- blocks ----

    void FCP(const Ids3& ids = {"N17a", "N17b", "N17c"}, qint16 occ = 1)
    {
        if (versao_ >= 4.0 && AlgumPositivo({icms_.vBCFCP, icms_.pFCP, icms_.vFCP}))
            Linhas({{"vBCFCP", ids[0], Classe::Valor, occ},
                    {"pFCP", ids[1], Classe::Aliq, occ},
                    {"vFCP", ids[2], Classe::Valor, occ}});
    }

    // Always opened; the group decides whether to call it.
    void ST(Classe classeMVA = Classe::Aliq)
    {
        Linhas({{"modBCST", "N18", Classe::Cod1, 1},
                {"pMVAST", "N19", classeMVA, 0},
                {"pRedBCST", "N20", Classe::Aliq, 0},
                {"vBCST", "N21", Classe::Valor, 1},
                {"pICMSST", "N22", Classe::Aliq, 1},
                {"vICMSST", "N23", Classe::Valor, 1}});
    }

    void FCPST(qint16 occ = 1)
    {
        if (versao_ >= 4.0 && AlgumPositivo({icms_.vBCFCPST, icms_.pFCPST, icms_.vFCPST}))
            Linhas({{"vBCFCPST", "N23a", Classe::Valor, occ},
                    {"pFCPST", "N23b", Classe::Aliq, occ},
                    {"vFCPST", "N23d", Classe::Valor, occ}});
    }

    void DESON(const Ids3& ids = {"N27a", "N28", "N28b"}, double versaoMinima = 3.1)
    {
        if (versao_ < versaoMinima || !(icms_.vICMSDeson > 0))
            return;
        Linhas({{"vICMSDeson", ids[0], Classe::Valor, 1}, {"motDesICMS", ids[1], Classe::Cod2, 1}});
        if (versao_ >= 4.0)
            Escrever({"indDeduzDeson", ids[2], Classe::Cod1, 0});
    }

    void STDESON()
    {
        if (versao_ >= 4.0 && icms_.vICMSSTDeson > 0)
            Linhas({{"vICMSSTDeson", "N33a", Classe::Valor, 1}, {"motDesICMSST", "N33b", Classe::Cod2, 1}});
    }

    // ACodigoPart: the CST is the ICMSPart code of the group.
    void PART(bool ACodigoPart)
    {
        if (!icms_.UFST.isEmpty() || icms_.pBCOp != 0 || ACodigoPart)
            Linhas({{"pBCOp", "N25", Classe::Aliq, 1}, {"UFST", "N24", Classe::Cod2x2, 1}});
    }

    void RET()
    {
        if (!forcar938_ && !AlgumPositivo({icms_.vBCSTRet, icms_.pST, icms_.vICMSSubstituto, icms_.vICMSSTRet}))
            return;
        Escrever({"vBCSTRet", "N26", Classe::Valor, 1});
        if (versao_ >= 4.0)
            Linhas({{"pST", "N26.1", Classe::Aliq, 1},
                    {"vICMSSubstituto", "N26b", Classe::Valor, qint16(forcar938_ ? 1 : 0)}});
        Escrever({"vICMSSTRet", "N27", Classe::Valor, 1});
    }

    void FCPSTRET(const Ids3& ids, qint16 occ = 1)
    {
        if (AlgumPositivo({icms_.vBCFCPSTRet, icms_.pFCPSTRet, icms_.vFCPSTRet}))
            Linhas({{"vBCFCPSTRet", ids[0], Classe::Valor, occ},
                    {"pFCPSTRet", ids[1], Classe::Aliq, occ},
                    {"vFCPSTRet", ids[2], Classe::Valor, occ}});
    }

    void EFET()
    {
        if (forcar906_ || AlgumPositivo({icms_.pRedBCEfet, icms_.vBCEfet, icms_.pICMSEfet, icms_.vICMSEfet}))
            Linhas({{"pRedBCEfet", "N34", Classe::Aliq, 1},
                    {"vBCEfet", "N35", Classe::Valor, 1},
                    {"pICMSEfet", "N36", Classe::Aliq, 1},
                    {"vICMSEfet", "N37", Classe::Valor, 1}});
    }

    void SNCRED() { Linhas({{"pCredSN", "N29", Classe::Aliq, 1}, {"vCredICMSSN", "N30", Classe::Valor, 1}}); }

    // modBC, vBC, pRedBC (optional), pICMS and vICMS, as the groups 90, Part (90) and SN900 write
    // them when vBC or vICMS is greater than zero.
    void OperacaoPropriaOpcional()
    {
        if (AlgumPositivo({icms_.vBC, icms_.vICMS}))
            Linhas({{"modBC", "N13", Classe::Cod1, 1},
                    {"vBC", "N15", Classe::Valor, 1},
                    {"pRedBC", "N14", Classe::Aliq, 0},
                    {"pICMS", "N16", Classe::Aliq, 1},
                    {"vICMS", "N17", Classe::Valor, 1}});
    }

    // ---- the groups after the common rows ----

    void GrupoCST()
    {
        using enum TCSTIcms;
        const TCSTIcms cst = icms_.CST;
        switch (cst) {
        case cst00:
            Linhas({{"modBC", "N13", Classe::Cod1, 1},
                    {"vBC", "N15", Classe::Valor, 1},
                    {"pICMS", "N16", Classe::Aliq, 1},
                    {"vICMS", "N17", Classe::Valor, 1}});
            // vBCFCP plays no part here
            if (versao_ >= 4.0 && AlgumPositivo({icms_.pFCP, icms_.vFCP}))
                Linhas({{"pFCP", "N17b", Classe::Aliq, 1}, {"vFCP", "N17c", Classe::Valor, 1}});
            break;

        case cst10:
        case cstPart10:
            Linhas({{"modBC", "N13", Classe::Cod1, 1}, {"vBC", "N15", Classe::Valor, 1}});
            if (!icms_.UFST.isEmpty() || icms_.pBCOp != 0 || cst == cstPart10)
                Escrever({"pRedBC", "N14", Classe::De2x5, 0});
            Linhas({{"pICMS", "N16", Classe::Aliq, 1}, {"vICMS", "N17", Classe::Valor, 1}});
            FCP();
            ST();
            FCPST();
            PART(cst == cstPart10);
            STDESON();
            break;

        case cst20:
            Linhas({{"modBC", "N13", Classe::Cod1, 1},
                    {"pRedBC", "N14", Classe::Aliq, 1},
                    {"vBC", "N15", Classe::Valor, 1},
                    {"pICMS", "N16", Classe::Aliq, 1},
                    {"vICMS", "N17", Classe::Valor, 1}});
            FCP();
            DESON();
            break;

        case cst30:
            ST();
            FCPST();
            DESON();
            break;

        case cst40:
        case cst41:
        case cst50:
            if (versao_ >= 3.1) {
                DESON({"N13a", "N13b", "N13c"});
            } else {
                Escrever({"vICMS", "N17", Classe::Valor, 0});
                if (icms_.vICMS > 0)
                    Escrever({"motDesICMS", "N28", Classe::Cod1, 0});
            }
            break;

        case cst51: {
            // Mandatory for emitters in Rio de Janeiro and Paraná.
            const int uf = w_.NFe().Ide.cUF;
            const qint16 x = (uf == 33 || uf == 41) ? 1 : 0;
            if (icms_.modBC != TnfDeterminacaoBaseIcms::dbiNenhum)
                Escrever({"modBC", "N13", Classe::Cod1, x});
            Linhas({{"pRedBC", "N14", Classe::Aliq, x},
                    {"cBenefRBC", "N14a", Classe::Benef, 0},
                    {"vBC", "N15", Classe::Valor, x},
                    {"pICMS", "N16", Classe::Aliq, x},
                    {"vICMSOp", "N16a", Classe::Valor, x},
                    {"pDif", "N16b", Classe::Aliq, x},
                    {"vICMSDif", "N16c", Classe::Valor, x},
                    {"vICMS", "N17", Classe::Valor, x}});
            FCP();
            if (versao_ >= 4.0 && AlgumPositivo({icms_.pFCPDif, icms_.vFCPDif, icms_.vFCPEfet}))
                Linhas({{"pFCPDif", "N17d", Classe::Aliq, 1},
                        {"vFCPDif", "N17e", Classe::Valor, 1},
                        {"vFCPEfet", "N17f", Classe::Valor, 0}});
            break;
        }

        case cst60:
            if (versao_ >= 2.0) {
                RET();
                if (versao_ >= 4.0) {
                    FCPSTRET({"N23a", "N27b", "N27d"});
                    EFET();
                }
            } else {
                Linhas({{"vBCST", "N21", Classe::Valor, 1}, {"vICMSST", "N23", Classe::Valor, 1}});
            }
            break;

        case cst70:
            Linhas({{"modBC", "N13", Classe::Cod1, 1},
                    {"pRedBC", "N14", Classe::Aliq, 1},
                    {"vBC", "N15", Classe::Valor, 1},
                    {"pICMS", "N16", Classe::Aliq, 1},
                    {"vICMS", "N17", Classe::Valor, 1}});
            FCP({"N23a", "N23b", "N23d"});
            ST();
            FCPST();
            DESON({"N27a", "N28", "N28b"}, 3.0);
            STDESON();
            break;

        case cst90:
        case cstPart90: {
            const bool so90 = cst == cst90;
            OperacaoPropriaOpcional();
            if (so90)
                FCP({"N17a", "N17b", "N17c"}, 0);
            if (AlgumPositivo({icms_.vBCST, icms_.vICMSST, icms_.pICMSST}))
                ST(Classe::De2x5); // pMVAST with two decimals in every layout
            if (so90) {
                FCPST(0);
                DESON();
            }
            PART(cst == cstPart90);
            if (so90)
                STDESON();
            break;
        }

        case cstRep41:
        case cstRep60:
            grupoICMSST = true;
            Escrever({"vBCSTRet", "N26", Classe::Valor, 1});
            if (versao_ >= 4.0) {
                const qint16 occ = forcar938_ ? 1 : 0;
                Linhas({{"pST", "N26a", Classe::Aliq, occ}, {"vICMSSubstituto", "N26b", Classe::Valor, occ}});
            }
            Escrever({"vICMSSTRet", "N27", Classe::Valor, 1});
            FCPSTRET({"N27a", "N27b", "N27c"}, 0);
            Linhas({{"vBCSTDest", "N31", Classe::Valor, 1}, {"vICMSSTDest", "N32", Classe::Valor, 1}});
            EFET();
            break;

        default: // ICMS80, ICMS81 and the codes without a group: the common rows only
            break;
        }
    }

    void GrupoCSOSN()
    {
        using enum TCSOSNIcms;
        switch (icms_.CSOSN) {
        case csosn101: SNCRED(); break;
        case csosn201:
            ST();
            FCPST();
            SNCRED();
            break;
        case csosn202:
        case csosn203:
            ST();
            FCPST();
            break;
        case csosn500:
            RET();
            if (versao_ >= 4.0) {
                FCPSTRET({"N27a", "N27b", "N27d"});
                EFET();
            }
            break;
        case csosn900:
            OperacaoPropriaOpcional();
            if (AlgumPositivo({icms_.vBCST, icms_.vICMSST})) // pICMSST plays no part here
                ST();
            FCPST();
            if (icms_.pCredSN > 0)
                SNCRED();
            break;
        default: // 102, 103, 300, 400 and the empty code: the common rows only
            break;
        }
    }

    void GrupoMonofasico()
    {
        using enum TCSTIcms;
        switch (icms_.CST) {
        case cst02:
            Linhas({{"qBCMono", "N15", Classe::De4x15, 1},
                    {"adRemICMS", "N15", Classe::De4x5, 1},
                    {"vICMSMono", "N17", Classe::Valor, 1}});
            break;
        case cst15:
            Linhas({{"qBCMono", "N15", Classe::De4x15, 1},
                    {"adRemICMS", "N15", Classe::De4x5, 1},
                    {"vICMSMono", "N17", Classe::Valor, 1},
                    {"qBCMonoReten", "N15", Classe::De4x15, 1},
                    {"adRemICMSReten", "N15", Classe::De4x5, 1},
                    {"vICMSMonoReten", "N17", Classe::Valor, 1}});
            if (icms_.qBCMono != 0)
                Linhas({{"pRedAdRem", "N15", Classe::De2x5, 1}, {"motRedAdRem", "N33b", Classe::Cod1, 1}});
            break;
        case cst53:
            Linhas({{"qBCMono", "N15", Classe::De4x15, 1},
                    {"adRemICMS", "N15", Classe::De4x5, 0},
                    {"vICMSMonoOp", "N15", Classe::Valor, 0},
                    {"pDif", "N15", Classe::AliqDif, 0},
                    {"vICMSMonoDif", "N43", Classe::Valor, 0},
                    {"vICMSMono", "N39", Classe::Valor, 0}});
            break;
        case cst61:
            Linhas({{"qBCMonoRet", "N15", Classe::De4x15, 1},
                    {"adRemICMSRet", "N15", Classe::De4x5, 1},
                    {"vICMSMonoRet", "N17", Classe::Valor, 1}});
            break;
        default: break;
        }
    }

private:
    TNFeXmlWriter& w_;
    TFiscalXmlNode& grupo_;
    const TICMS& icms_;
    double versao_;
    bool forcar938_;
    bool forcar906_;
};

bool Monofasico(TCSTIcms cst)
{
    using enum TCSTIcms;
    return cst == cst02 || cst == cst15 || cst == cst53 || cst == cst61;
}

} // namespace

TNoXml TNFeXmlWriter::GerarDetImpostoICMS(int Idx)
{
    const TICMS& icms = FNFe.Det[Idx].Imposto.ICMS;
    const TnfCRT crt = FNFe.Emit.CRT;
    const bool monofasico = Monofasico(icms.CST);
    const bool simples = !monofasico && (crt == TnfCRT::crtSimplesNacional || crt == TnfCRT::crtMEI);

    QString nome;
    if (simples) {
        nome = QStringLiteral("ICMSSN") + CSOSNIcmsToStrGrupo(icms.CSOSN);
    } else {
        QString sufixo;
        SufixoGrupoICMS(icms.CST, Versao(), sufixo);
        nome = QStringLiteral("ICMS") + sufixo;
    }

    TNoXml no = CreateElement(QStringLiteral("ICMS"));
    TFiscalXmlNode& g = *no->AddChild(nome);
    GrupoICMS grupo(*this, g, icms, ForcarTagRejeicao938(FNFe, Opcoes()), ForcarTagRejeicao906(FNFe, Opcoes()));

    // common rows; orig is optional in ICMSSN102 and ICMSSN900
    if (simples) {
        const TCSOSNIcms c = icms.CSOSN;
        const bool origOpcional = c == TCSOSNIcms::csosn102 || c == TCSOSNIcms::csosn103 ||
                                  c == TCSOSNIcms::csosn300 || c == TCSOSNIcms::csosn400 ||
                                  c == TCSOSNIcms::csosn900;
        grupo.Linhas({{"orig", "N11", Classe::Cod1, qint16(origOpcional ? 0 : 1)},
                      {"CSOSN", "N12a", Classe::Cod3x3, 1}});
        grupo.GrupoCSOSN();
    } else {
        grupo.Linhas({{"orig", "N11", Classe::Cod1, 1}, {"CST", "N12", Classe::Cod2x2, 1}});
        if (monofasico) {
            // a rate of exactly 100 is written 100.00, any other with four decimals
            if (icms.CST == TCSTIcms::cst53) {
                FormatoAliq4ou2 = icms.pDif == 100 ? T::tcDe2 : T::tcDe4;
                grupo.formatoAliqDif = FormatoAliq4ou2;
            }
            grupo.GrupoMonofasico();
        } else {
            grupo.GrupoCST();
        }
    }
    return no;
}

} // namespace tolv::fiscal
