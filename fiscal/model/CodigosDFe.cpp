/*
 * Turns fiscal layout codes into enum members and back. An enum's codes sit in a constexpr table
 * of rows, and the converters are thin calls that hand that table to a shared lookup: ToStr goes
 * from member to code, while TryStrTo and StrTo search the codes, the former answering with a bool
 * and the latter with an exception. Rows stand in the declaration order of the enum, since the way
 * from member to code goes by ordinal, and compile-time assertions guard that order. The tables
 * are immutable, so the converters share no changing state. StrToValorEnumDFe stands apart: it
 * searches lists passed in by its caller.
 */
#include "fiscal/model/CodigosDFe.h"

#include "fiscal/model/TabelaCodigos.h"
#include "fiscal/model/TabelasFiscais.h"
#include "platform/core/Errors.h"

namespace tolv::fiscal {
namespace tabelas {

// Builds the error text for a failed StrTo conversion and always throws, so control does not come
// back to the caller. With tipo "TCSTPIS" and texto "7" the message ends in "para TCSTPIS: 7". The
// type name is read as Latin-1, so it should stay plain ASCII.
void lancarValorInvalido(const char* tipo, const QString& texto)
{
    // Both values go into one arg call on purpose: the two placeholders are replaced in a single
    // pass, so a texto that itself contains "%1" or "%2" is shown as it came. Two chained arg
    // calls would expand it again.
    throw EFiscalException(QStringLiteral("Valor string inválido para %1: %2").arg(QLatin1StringView(tipo), texto));
}

// The specializations of tabela return a span, which only points at the rows and does not own
// them. That is why the array inside is static: an automatic array would be gone when the function
// returns, leaving the span dangling.
template <>
std::span<const Linha<TFiscalTipoImpressao>> tabela<TFiscalTipoImpressao>()
{
    using enum TFiscalTipoImpressao;
    // The position of a row is the ordinal of its member: tiNFCe is the fifth member, ordinal 4,
    // and so fills the fifth row. A new member goes in at the same place in both the enum and the
    // table.
    static constexpr Linha<TFiscalTipoImpressao> t[] = {
        {tiSemGeracao, "0"}, {tiRetrato, "1"}, {tiPaisagem, "2"}, {tiSimplificado, "3"}, {tiNFCe, "4"},
        {tiMsgEletronica, "5"},
    };
    // Two guards at compile time: the rows follow the enum order, and the last row holds the last
    // member, so a row forgotten at the end stops the build. The last member is named by hand;
    // when one is appended to the enum, add its row and name it here, because the assertion still
    // holds for the old last member.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tiMsgEletronica));
    return t;
}

template <>
std::span<const Linha<TFiscalTipoAmbiente>> tabela<TFiscalTipoAmbiente>()
{
    using enum TFiscalTipoAmbiente;
    // Code and ordinal differ by one here: taProducao has ordinal 0 and code "1". Casting the enum
    // to int therefore does not give the layout code.
    static constexpr Linha<TFiscalTipoAmbiente> t[] = {
        {taProducao, "1"}, {taHomologacao, "2"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(taHomologacao));
    return t;
}

template <>
std::span<const Linha<TFiscalProcessoEmissao>> tabela<TFiscalProcessoEmissao>()
{
    using enum TFiscalProcessoEmissao;
    static constexpr Linha<TFiscalProcessoEmissao> t[] = {
        {peAplicativoContribuinte, "0"}, {peAvulsaFisco, "1"}, {peAvulsaContribuinte, "2"},
        {peContribuinteAplicativoFisco, "3"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(peContribuinteAplicativoFisco));
    return t;
}

template <>
std::span<const Linha<TIndicadorEx>> tabela<TIndicadorEx>()
{
    using enum TIndicadorEx;
    // The row order is that of the enum, so tieSim with "1" comes before tieNao with "0". Sorting
    // the rows by code would break the lookup by ordinal.
    static constexpr Linha<TIndicadorEx> t[] = {
        {tieNenhum, ""}, {tieSim, "1"}, {tieNao, "0"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tieNao));
    return t;
}

template <>
std::span<const Linha<TTipoNFe>> tabela<TTipoNFe>()
{
    using enum TTipoNFe;
    static constexpr Linha<TTipoNFe> t[] = {
        {tnEntrada, "0"}, {tnSaida, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tnSaida));
    return t;
}

template <>
std::span<const Linha<TOrigemMercadoria>> tabela<TOrigemMercadoria>()
{
    using enum TOrigemMercadoria;
    // Codes "0" to "9" match the ordinals 0 to 9, and oeVazio closes the table because it is
    // declared last.
    static constexpr Linha<TOrigemMercadoria> t[] = {
        {oeNacional, "0"}, {oeEstrangeiraImportacaoDireta, "1"}, {oeEstrangeiraAdquiridaBrasil, "2"},
        {oeNacionalConteudoImportacaoSuperior40, "3"}, {oeNacionalProcessosBasicos, "4"},
        {oeNacionalConteudoImportacaoInferiorIgual40, "5"}, {oeEstrangeiraImportacaoDiretaSemSimilar, "6"},
        {oeEstrangeiraAdquiridaBrasilSemSimilar, "7"}, {oeNacionalConteudoImportacaoSuperior70, "8"},
        {oeReservadoParaUsoFuturo, "9"}, {oeVazio, ""},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(oeVazio));
    return t;
}

// The ICMS table has two text columns because several members share an XML code: cst90,
// cstICMSOutraUF and cstPart90 are all written as "90". The key column is unique, with "90", "91"
// and "90part" for these three, and is the one to search when reading. A new member with a
// repeated XML code needs a key of its own.
std::span<const LinhaCSTIcms> tabelaCSTIcms()
{
    using enum TCSTIcms;
    // member, XML code, key
    static constexpr LinhaCSTIcms t[] = {
        {cstVazio, "", ""},
        {cst00, "00", "00"}, {cst10, "10", "10"}, {cst20, "20", "20"}, {cst30, "30", "30"},
        {cst40, "40", "40"}, {cst41, "41", "41"}, {cst45, "45", "45"}, {cst50, "50", "50"},
        {cst51, "51", "51"}, {cst60, "60", "60"}, {cst70, "70", "70"}, {cst80, "80", "80"},
        {cst81, "81", "81"}, {cst90, "90", "90"},
        {cstICMSOutraUF, "90", "91"},
        {cstICMSSN, "SN", "SN"},
        {cstPart10, "10", "10part"},
        {cstPart90, "90", "90part"},
        {cstRep41, "41", "41rep"},
        {cstRep60, "60", "60rep"},
        {cst02, "02", "02"}, {cst15, "15", "15"}, {cst53, "53", "53"}, {cst61, "61", "61"},
        {cst01, "01", "01"}, {cst12, "12", "12"}, {cst13, "13", "13"}, {cst14, "14", "14"},
        {cst21, "21", "21"}, {cst72, "72", "72"}, {cst73, "73", "73"}, {cst74, "74", "74"},
    };
    // Besides the order, this pins the size: 33 rows with cst74 at index 32. The enum is not
    // sorted by code (cst02 follows cstRep60, and cst01 follows cst61), so new rows go where the
    // enum has them and both numbers here move along.
    static_assert(porOrdem(t) && std::size(t) == 33 && ordinal(t[32].membro) == ordinal(cst74));
    return t;
}

template <>
std::span<const Linha<TCSOSNIcms>> tabela<TCSOSNIcms>()
{
    using enum TCSOSNIcms;
    static constexpr Linha<TCSOSNIcms> t[] = {
        {csosnVazio, ""}, {csosn101, "101"}, {csosn102, "102"}, {csosn103, "103"}, {csosn201, "201"},
        {csosn202, "202"}, {csosn203, "203"}, {csosn300, "300"}, {csosn400, "400"}, {csosn500, "500"},
        {csosn900, "900"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(csosn900));
    return t;
}

template <>
std::span<const Linha<TCSTPis>> tabela<TCSTPis>()
{
    using enum TCSTPis;
    // Codes jump while ordinals do not: pis09 has ordinal 8 and pis49 follows with ordinal 9.
    // Codes keep their leading zero, and since reading is an exact comparison, "1" does not match
    // "01".
    static constexpr Linha<TCSTPis> t[] = {
        {pis01, "01"}, {pis02, "02"}, {pis03, "03"}, {pis04, "04"}, {pis05, "05"}, {pis06, "06"}, {pis07, "07"},
        {pis08, "08"}, {pis09, "09"}, {pis49, "49"}, {pis50, "50"}, {pis51, "51"}, {pis52, "52"}, {pis53, "53"},
        {pis54, "54"}, {pis55, "55"}, {pis56, "56"}, {pis60, "60"}, {pis61, "61"}, {pis62, "62"}, {pis63, "63"},
        {pis64, "64"}, {pis65, "65"}, {pis66, "66"}, {pis67, "67"}, {pis70, "70"}, {pis71, "71"}, {pis72, "72"},
        {pis73, "73"}, {pis74, "74"}, {pis75, "75"}, {pis98, "98"}, {pis99, "99"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(pis99));
    return t;
}

template <>
std::span<const Linha<TCSTCofins>> tabela<TCSTCofins>()
{
    using enum TCSTCofins;
    // Holds the same list of codes as the PIS table, but for an enum of its own, so a code added
    // to one tax does not appear in the other by itself.
    static constexpr Linha<TCSTCofins> t[] = {
        {cof01, "01"}, {cof02, "02"}, {cof03, "03"}, {cof04, "04"}, {cof05, "05"}, {cof06, "06"}, {cof07, "07"},
        {cof08, "08"}, {cof09, "09"}, {cof49, "49"}, {cof50, "50"}, {cof51, "51"}, {cof52, "52"}, {cof53, "53"},
        {cof54, "54"}, {cof55, "55"}, {cof56, "56"}, {cof60, "60"}, {cof61, "61"}, {cof62, "62"}, {cof63, "63"},
        {cof64, "64"}, {cof65, "65"}, {cof66, "66"}, {cof67, "67"}, {cof70, "70"}, {cof71, "71"}, {cof72, "72"},
        {cof73, "73"}, {cof74, "74"}, {cof75, "75"}, {cof98, "98"}, {cof99, "99"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(cof99));
    return t;
}

template <>
std::span<const Linha<TtpIntegra>> tabela<TtpIntegra>()
{
    using enum TtpIntegra;
    static constexpr Linha<TtpIntegra> t[] = {
        {tiNaoInformado, ""}, {tiPagIntegrado, "1"}, {tiPagNaoIntegrado, "2"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tiPagNaoIntegrado));
    return t;
}

template <>
std::span<const Linha<TindIEDest>> tabela<TindIEDest>()
{
    using enum TindIEDest;
    // The codes are not consecutive: inNaoContribuinte is the third row, yet its code is "9".
    static constexpr Linha<TindIEDest> t[] = {
        {inContribuinte, "1"}, {inIsento, "2"}, {inNaoContribuinte, "9"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(inNaoContribuinte));
    return t;
}

template <>
std::span<const Linha<TRegTribISSQN>> tabela<TRegTribISSQN>()
{
    using enum TRegTribISSQN;
    // RTISSNenhum is declared last, so its "0" closes the table. CodigosGerais.cpp keeps a second
    // list of these pairs with "0" in front for its own reader; a change to a code has to be made
    // in both.
    static constexpr Linha<TRegTribISSQN> t[] = {
        {RTISSMicroempresaMunicipal, "1"}, {RTISSEstimativa, "2"}, {RTISSSociedadeProfissionais, "3"},
        {RTISSCooperativa, "4"}, {RTISSMEI, "5"}, {RTISSMEEPP, "6"}, {RTISSNenhum, "0"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(RTISSNenhum));
    return t;
}

template <>
std::span<const Linha<TindIncentivo>> tabela<TindIncentivo>()
{
    using enum TindIncentivo;
    // "No" is "2" in this field, whereas TIndicadorEx uses "0". The two tables cannot stand in for
    // each other.
    static constexpr Linha<TindIncentivo> t[] = {
        {iiSim, "1"}, {iiNao, "2"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(iiNao));
    return t;
}

template <>
std::span<const Linha<TtpEnteGov>> tabela<TtpEnteGov>()
{
    using enum TtpEnteGov;
    static constexpr Linha<TtpEnteGov> t[] = {
        {tcgNenhum, ""}, {tcgUniao, "1"}, {tcgEstados, "2"}, {tcgDistritoFederal, "3"}, {tcgMunicipios, "4"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tcgMunicipios));
    return t;
}

template <>
std::span<const Linha<TtpOperGov>> tabela<TtpOperGov>()
{
    using enum TtpOperGov;
    static constexpr Linha<TtpOperGov> t[] = {
        {togNenhum, ""}, {togFornecimento, "1"}, {togRecebimentoPag, "2"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(togRecebimentoPag));
    return t;
}

template <>
std::span<const Linha<TCSTIBSCBS>> tabela<TCSTIBSCBS>()
{
    using enum TCSTIBSCBS;
    // Three-digit codes with their zeros: "010" is cst010, while "10" matches no row. These
    // members belong to TCSTIBSCBS and are unrelated to the two-digit ones of TCSTIcms.
    static constexpr Linha<TCSTIBSCBS> t[] = {
        {cstNenhum, ""}, {cst000, "000"}, {cst010, "010"}, {cst011, "011"}, {cst200, "200"}, {cst220, "220"},
        {cst221, "221"}, {cst222, "222"}, {cst400, "400"}, {cst410, "410"}, {cst510, "510"}, {cst515, "515"},
        {cst550, "550"}, {cst620, "620"}, {cst800, "800"}, {cst810, "810"}, {cst811, "811"}, {cst820, "820"},
        {cst830, "830"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(cst830));
    return t;
}

template <>
std::span<const Linha<TcCredPres>> tabela<TcCredPres>()
{
    using enum TcCredPres;
    static constexpr Linha<TcCredPres> t[] = {
        {cpNenhum, ""}, {cp01, "01"}, {cp02, "02"}, {cp03, "03"}, {cp04, "04"}, {cp05, "05"}, {cp06, "06"},
        {cp07, "07"}, {cp08, "08"}, {cp09, "09"}, {cp10, "10"}, {cp11, "11"}, {cp12, "12"}, {cp13, "13"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(cp13));
    return t;
}

template <>
std::span<const Linha<TIndAceitacao>> tabela<TIndAceitacao>()
{
    using enum TIndAceitacao;
    static constexpr Linha<TIndAceitacao> t[] = {
        {iaNaoAceite, "0"}, {iaAceite, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(iaAceite));
    return t;
}

// A second CSOSN table that maps a member to the group it is written in, not to its own code.
// Several members share a group: csosn103, csosn300 and csosn400 give "102", and csosn203 gives
// "202". Because of these repeats it serves only the way from member to text; reading back uses
// tabela<TCSOSNIcms>, where each code has one member.
std::span<const Linha<TCSOSNIcms>> gruposCSOSN()
{
    using enum TCSOSNIcms;
    static constexpr Linha<TCSOSNIcms> t[] = {
        {csosnVazio, ""}, {csosn101, "101"}, {csosn102, "102"}, {csosn103, "102"}, {csosn201, "201"},
        {csosn202, "202"}, {csosn203, "202"}, {csosn300, "102"}, {csosn400, "102"}, {csosn500, "500"},
        {csosn900, "900"},
    };
    // This table is also indexed by ordinal, so a new CSOSN member needs a row here as well as in
    // the main table.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(csosn900));
    return t;
}

} // namespace tabelas

using namespace tabelas;

QString TipoImpressaoToStr(TFiscalTipoImpressao valor)
{
    return porOrdinal(tabela<TFiscalTipoImpressao>(), valor);
}

QString TipoAmbienteToStr(TFiscalTipoAmbiente valor)
{
    return porOrdinal(tabela<TFiscalTipoAmbiente>(), valor);
}

bool TryStrToTipoAmbiente(const QString& texto, TFiscalTipoAmbiente& valor)
{
    return primeiroIgual(tabela<TFiscalTipoAmbiente>(), texto, valor);
}

// For callers that cannot go on without a value: a text such as "3" raises EFiscalException. Use
// the Try form where an unknown code is an ordinary case. The last argument is only the type name
// shown in the message.
TFiscalTipoAmbiente StrToTipoAmbiente(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TFiscalTipoAmbiente>(), texto, "TFiscalTipoAmbiente");
}

QString ProcessoEmissaoToStr(TFiscalProcessoEmissao valor)
{
    return porOrdinal(tabela<TFiscalProcessoEmissao>(), valor);
}

QString IndicadorExToStr(TIndicadorEx valor) { return porOrdinal(tabela<TIndicadorEx>(), valor); }
QString TipoNFeToStr(TTipoNFe valor) { return porOrdinal(tabela<TTipoNFe>(), valor); }

QString OrigemMercadoriaToStr(TOrigemMercadoria valor)
{
    return porOrdinal(tabela<TOrigemMercadoria>(), valor);
}

bool TryStrToOrigemMercadoria(const QString& texto, TOrigemMercadoria& valor)
{
    return primeiroIgual(tabela<TOrigemMercadoria>(), texto, valor);
}

TOrigemMercadoria StrToOrigemMercadoria(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TOrigemMercadoria>(), texto, "TOrigemMercadoria");
}

// Writes the XML column, so the result may not lead back to the same member: cstPart10 gives "10",
// and reading "10" gives cst10.
QString CSTIcmsToStr(TCSTIcms valor) { return porOrdinal(tabelaCSTIcms(), valor, &LinhaCSTIcms::texto); }
// Searches the key column, so "90part" gives cstPart90 and "90" gives cst90. A caller holding only
// the XML code has to build the key from the surrounding group first.
bool TryStrToCSTIcms(const QString& texto, TCSTIcms& valor)
{
    return primeiroIgual(tabelaCSTIcms(), texto, valor, &LinhaCSTIcms::chave);
}

TCSTIcms StrToCSTIcms(const QString& texto)
{
    return primeiroIgualOuErro(tabelaCSTIcms(), texto, "TCSTIcms", &LinhaCSTIcms::chave);
}

QString CSOSNIcmsToStr(TCSOSNIcms valor) { return porOrdinal(tabela<TCSOSNIcms>(), valor); }
// Example: csosn400 gives "102" here, while CSOSNIcmsToStr gives "400" for the same member. The
// group text must not be used as the item's own CSOSN.
QString CSOSNIcmsToStrGrupo(TCSOSNIcms valor) { return porOrdinal(gruposCSOSN(), valor); }
bool TryStrToCSOSNIcms(const QString& texto, TCSOSNIcms& valor)
{
    return primeiroIgual(tabela<TCSOSNIcms>(), texto, valor);
}

TCSOSNIcms StrToCSOSNIcms(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TCSOSNIcms>(), texto, "TCSOSNIcms");
}

QString CSTPisToStr(TCSTPis valor) { return porOrdinal(tabela<TCSTPis>(), valor); }
bool TryStrToCSTPis(const QString& texto, TCSTPis& valor)
{
    return primeiroIgual(tabela<TCSTPis>(), texto, valor);
}

// The type name is a plain string passed on to the message, here spelled "TCSTPIS"; renaming the
// enum does not change it.
TCSTPis StrToCSTPis(const QString& texto) { return primeiroIgualOuErro(tabela<TCSTPis>(), texto, "TCSTPIS"); }

QString CSTCofinsToStr(TCSTCofins valor) { return porOrdinal(tabela<TCSTCofins>(), valor); }
bool TryStrToCSTCofins(const QString& texto, TCSTCofins& valor)
{
    return primeiroIgual(tabela<TCSTCofins>(), texto, valor);
}

TCSTCofins StrToCSTCofins(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TCSTCofins>(), texto, "TCSTCofins");
}

QString tpIntegraToStr(TtpIntegra valor) { return porOrdinal(tabela<TtpIntegra>(), valor); }
QString indIEDestToStr(TindIEDest valor) { return porOrdinal(tabela<TindIEDest>(), valor); }
QString RegTribISSQNToStr(TRegTribISSQN valor) { return porOrdinal(tabela<TRegTribISSQN>(), valor); }
QString indIncentivoToStr(TindIncentivo valor) { return porOrdinal(tabela<TindIncentivo>(), valor); }

QString tpEnteGovToStr(TtpEnteGov valor) { return porOrdinal(tabela<TtpEnteGov>(), valor); }
bool TryStrTotpEnteGov(const QString& texto, TtpEnteGov& valor)
{
    return primeiroIgual(tabela<TtpEnteGov>(), texto, valor);
}

TtpEnteGov StrTotpEnteGov(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TtpEnteGov>(), texto, "TtpEnteGov");
}

QString tpOperGovToStr(TtpOperGov valor) { return porOrdinal(tabela<TtpOperGov>(), valor); }
bool TryStrTotpOperGov(const QString& texto, TtpOperGov& valor)
{
    return primeiroIgual(tabela<TtpOperGov>(), texto, valor);
}

TtpOperGov StrTotpOperGov(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TtpOperGov>(), texto, "TtpOperGov");
}

QString CSTIBSCBSToStr(TCSTIBSCBS valor) { return porOrdinal(tabela<TCSTIBSCBS>(), valor); }
bool TryStrToCSTIBSCBS(const QString& texto, TCSTIBSCBS& valor)
{
    return primeiroIgual(tabela<TCSTIBSCBS>(), texto, valor);
}

TCSTIBSCBS StrToCSTIBSCBS(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TCSTIBSCBS>(), texto, "TCSTIBSCBS");
}

QString cCredPresToStr(TcCredPres valor) { return porOrdinal(tabela<TcCredPres>(), valor); }
bool TryStrTocCredPres(const QString& texto, TcCredPres& valor)
{
    return primeiroIgual(tabela<TcCredPres>(), texto, valor);
}

TcCredPres StrTocCredPres(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TcCredPres>(), texto, "TcCredPres");
}

QString IndAceitacaoToStr(TIndAceitacao valor) { return porOrdinal(tabela<TIndAceitacao>(), valor); }
bool TryStrToIndAceitacao(const QString& texto, TIndAceitacao& valor)
{
    return primeiroIgual(tabela<TIndAceitacao>(), texto, valor);
}

TIndAceitacao StrToIndAceitacao(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TIndAceitacao>(), texto, "TIndAceitacao");
}

// Linear search that stops at the first match. With codes {"A", "b"} and values {5, 7}, the text
// "B" gives 7 with encontrado true, and "x" gives 5 with encontrado false. The fallback can equal
// a real value, so callers must look at encontrado and not at the result alone.
int StrToValorEnumDFe(bool& encontrado, const QString& texto, const QStringList& codigos, const QList<int>& valores)
{
    // Checked before the loop because i runs over codigos and also indexes valores; a shorter
    // valores would be read past its end. When this throws, encontrado has not been written yet.
    if (codigos.size() != valores.size())
        throw tolv::core::ArgumentError(QStringLiteral("As listas de códigos e de valores têm tamanhos diferentes."));
    encontrado = false;
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        // Unlike the table converters, this ignores case.
        if (QString::compare(texto, codigos.at(i), Qt::CaseInsensitive) == 0) {
            encontrado = true;
            return valores.at(i);
        }
    }
    // first() needs a non-empty list, hence the test in front of it.
    return valores.isEmpty() ? -1 : valores.first();
}

} // namespace tolv::fiscal
