/*
 * Offers a second family of converters over the same code tables, reporting success through an ok
 * flag, together with tables for emission type, situation, transport mode, schema and event. Fixed
 * tables serve most conversions, while StrToValorEnum and ValorEnumToStr work on parallel lists
 * given by the caller. Event codes need more, because one code can belong to different events
 * depending on the document, so StrToTpEventoDFe passes the text to a converter registered under
 * the document's name. That registry is the only mutable state: registrations belong at start-up,
 * before lookups begin, since nothing here locks it.
 */
#include "fiscal/model/CodigosGerais.h"

#include "fiscal/model/CodigosServicos.h"
#include "fiscal/model/TabelaCodigos.h"
#include "fiscal/model/TabelasFiscais.h"
#include "platform/core/Errors.h"

#include <vector>

namespace tolv::fiscal {
namespace tabelas {

template <>
std::span<const Linha<TFiscalTipoEmissao>> tabela<TFiscalTipoEmissao>()
{
    using enum TFiscalTipoEmissao;
    // The codes run from "1" to "9" in row order. As with the other tables checked by porOrdem,
    // the rows must keep the order of the enum.
    static constexpr Linha<TFiscalTipoEmissao> t[] = {
        {teNormal, "1"}, {teContingencia, "2"}, {teSCAN, "3"}, {teDPEC, "4"}, {teFSDA, "5"}, {teSVCAN, "6"},
        {teSVCRS, "7"}, {teSVCSP, "8"}, {teOffLine, "9"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(teOffLine));
    return t;
}

template <>
std::span<const Linha<TSituacaoDFe>> tabela<TSituacaoDFe>()
{
    using enum TSituacaoDFe;
    static constexpr Linha<TSituacaoDFe> t[] = {
        {snAutorizado, "1"}, {snDenegado, "2"}, {snCancelado, "3"}, {snEncerrado, "4"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(snEncerrado));
    return t;
}

template <>
std::span<const Linha<TModal>> tabela<TModal>()
{
    using enum TModal;
    // Codes are two-digit texts with a leading zero, so mdAereo is written "02" and not "2".
    static constexpr Linha<TModal> t[] = {
        {mdRodoviario, "01"}, {mdAereo, "02"}, {mdAquaviario, "03"}, {mdFerroviario, "04"},
        {mdDutoviario, "05"}, {mdMultimodal, "06"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(mdMultimodal));
    return t;
}

// The member names, looked up by StrToSchemaDFe.
template <>
std::span<const Linha<TSchemaDFe>> tabela<TSchemaDFe>()
{
    using enum TSchemaDFe;
    // These texts are compared with a name that StrToSchemaDFe has made to start with "sch", so
    // each needs that prefix to be found at all.
    static constexpr Linha<TSchemaDFe> t[] = {
        {schresNFe, "schresNFe"}, {schresEvento, "schresEvento"}, {schprocNFe, "schprocNFe"},
        {schprocEventoNFe, "schprocEventoNFe"}, {schresCTe, "schresCTe"}, {schprocCTe, "schprocCTe"},
        {schprocCTeOS, "schprocCTeOS"}, {schprocEventoCTe, "schprocEventoCTe"}, {schresMDFe, "schresMDFe"},
        {schprocMDFe, "schprocMDFe"}, {schprocEventoMDFe, "schprocEventoMDFe"}, {schresBPe, "schresBPe"},
        {schprocBPe, "schprocBPe"}, {schprocEventoBPe, "schprocEventoBPe"}, {schprocGTVe, "schprocGTVe"},
        {schprocCTeSimp, "schprocCTeSimp"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(schprocCTeSimp));
    return t;
}

// Lists the events in enum order, which is neither code order nor document order. Codes repeat:
// "110112" is both teEncerramento and teCancSubst, and "110115" is both teNaoEmbarque and
// teInclusaoDFe. The table is therefore used only from member to text; finding a member from a
// code alone would be ambiguous, and StrToTpEventoDFe asks for the document name instead.
std::span<const LinhaEvento> tabelaTipoEvento()
{
    using enum TFiscalTipoEvento;
    // member, event code, short name
    static constexpr LinhaEvento t[] = {
        {teNaoMapeado, "-99999", "NaoMapeado"},
        {teCCe, "110110", "CCe"},
        {teCancelamento, "110111", "Cancelamento"},
        {teManifDestConfirmacao, "210200", "ManifDestConfirmacao"},
        {teManifDestCiencia, "210210", "ManifDestCiencia"},
        {teManifDestDesconhecimento, "210220", "ManifDestDesconhecimento"},
        {teManifDestOperNaoRealizada, "210240", "ManifDestOperNaoRealizada"},
        {teEncerramento, "110112", "Encerramento"},
        {teEPEC, "110113", "EPEC"},
        {teInclusaoCondutor, "110114", "InclusaoCondutor"},
        {teMultiModal, "110160", "MultiModal"},
        {teRegistroPassagem, "310620", "RegistroPassagem"},
        {teRegistroPassagemBRId, "510620", "RegistroPassagemBRId"},
        {teEPECNFe, "110140", "EPECNFe"},
        {teRegistroCTe, "610600", "RegistroCTe"},
        {teRegistroPassagemNFeCancelado, "610501", "RegistroPassagemNFeCancelado"},
        {teRegistroPassagemNFeRFID, "610550", "RegistroPassagemNFeRFID"},
        {teCTeCancelado, "610601", "CTeCancelado"},
        {teMDFeCancelado, "610611", "MDFeCancelado"},
        {teVistoriaSuframa, "990900", "VistoriaSuframa"},
        {tePedProrrog1, "111500", "PedProrrog1"},
        {tePedProrrog2, "111501", "PedProrrog2"},
        {teCanPedProrrog1, "111502", "CanPedProrrog1"},
        {teCanPedProrrog2, "111503", "CanPedProrrog2"},
        {teEventoFiscoPP1, "411500", "EventoFiscoPP1"},
        {teEventoFiscoPP2, "411501", "EventoFiscoPP2"},
        {teEventoFiscoCPP1, "411502", "EventoFiscoCPP1"},
        {teEventoFiscoCPP2, "411503", "EventoFiscoCPP2"},
        {teRegistroPassagemNFe, "610500", "RegistroPassagemNFe"},
        {teConfInternalizacao, "990910", "ConfInternalizacao"},
        {teCTeAutorizado, "000000", "CTeAutorizado"},
        {teMDFeAutorizado, "610610", "MDFeAutorizado"},
        {tePrestDesacordo, "610110", "PrestDesacordo"},
        {teGTV, "110170", "GTV"},
        {teMDFeAutorizado2, "310610", "MDFeAutorizado2"},
        {teNaoEmbarque, "110115", "NaoEmbarque"},
        {teMDFeCancelado2, "310611", "MDFeCancelado2"},
        {teMDFeAutorizadoComCTe, "610614", "MDFeAutorizadoComCTe"},
        {teRegPasNfeProMDFe, "610510", "RegPasNfeProMDFe"},
        {teRegPasNfeProMDFeCte, "610514", "RegPasNfeProMDFeCte"},
        {teRegPasAutMDFeComCte, "610554", "RegPasAutMDFeComCte"},
        {teCancelamentoMDFeAutComCTe, "610615", "CancelamentoMDFeAutComCTe"},
        {teAverbacaoExportacao, "790700", "AverbacaoExportacao"},
        {teAutCteComplementar, "240130", "AutCteComplementar"},
        {teCancCteComplementar, "240131", "CancCteComplementar"},
        {teCTeSubstituicao, "240140", "CTeSubstituicao"},
        {teCTeAnulacao, "240150", "CTeAnulacao"},
        {teLiberacaoEPEC, "240160", "LiberacaoEPEC"},
        {teLiberacaoPrazoCanc, "240170", "LiberacaoPrazoCanc"},
        {teAutorizadoRedespacho, "440130", "AutorizadoRedespacho"},
        {teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
        {teAutorizadoSubcontratacao, "440150", "AutorizadoSubcontratacao"},
        {teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
        {teCancSubst, "110112", "CancelamentoPorSubstituicao"},
        {teAlteracaoPoltrona, "110116", "AlteracaoPoltrona"},
        {teComprEntrega, "110180", ""},
        {teCancComprEntrega, "110181", ""},
        {teInclusaoDFe, "110115", ""},
        {teAutorizadoSubstituicao, "240140", ""},
        {teAutorizadoAjuste, "240150", ""},
        {teLiberacaoPrazoCancelado, "240170", ""},
        {tePagamentoOperacao, "110116", ""},
        {teExcessoBagagem, "110117", "ExcessoBagagem"},
        {teEncerramentoFisco, "310112", "EncerramentoFisco"},
        {teComprEntregaNFe, "110130", "ComprEntregaNFe"},
        {teCancComprEntregaNFe, "110131", "CancComprEntregaNFe"},
        {teAtorInteressadoNFe, "110150", "AtorInteressadoNFe"},
        {teComprEntregaCTe, "610130", "ComprEntregaCTe"},
        {teCancComprEntregaCTe, "610131", "CancComprEntregaCTe"},
        {teConfirmaServMDFe, "110117", ""},
        {teAlteracaoPagtoServMDFe, "110118", ""},
        {teCancPrestDesacordo, "610111", "CancPrestDesacordo"},
        {teInsucessoEntregaCTe, "110190", "InsucessoEntregaCTe"},
        {teCancInsucessoEntregaCTe, "110191", "CancInsucessoEntregaCTe"},
        {teInsucessoEntregaNFe, "110192", ""},
        {teCancInsucessoEntregaNFe, "110193", ""},
        {teConcFinanceira, "110750", "ConcFinanceira"},
        {teCancConcFinanceira, "110751", "CancConcFinanceira"},
        {teRegistroPassagemMDFe, "510630", "RegistroPassagemMDFe"},
        {teCancGenerico, "110001", "CancGenerico"},
        {tePagIntegLibCredPresAdq, "112110", "PagIntegLibCredPresAdq"},
        {teImporALCZFM, "112120", "ImporALCZFM"},
        {tePerecPerdaRouboFurtoTranspContratFornec, "112130", "PerecPerdaRouboFurtoTranspContratFornec"},
        {teFornecNaoRealizPagAntec, "112140", "FornecNaoRealizPagAntec"},
        {teSolicApropCredPres, "211110", "SolicApropCredPres"},
        {teDestItemConsPessoal, "211120", "DestItemConsPessoal"},
        {tePerecPerdaRouboFurtoTranspContratAqu, "211124", "PerecPerdaRouboFurtoTranspContratAqu"},
        {teAceiteDebitoApuracaoNotaCredito, "211128", "AceiteDebitoApuracaoNotaCredito"},
        {teImobilizacaoItem, "211130", "ImobilizacaoItem"},
        {teSolicApropCredCombustivel, "211140", "SolicApropCredCombustivel"},
        {teSolicApropCredBensServicos, "211150", "SolicApropCredBensServicos"},
        {teManifPedTransfCredIBSSucessao, "212110", "ManifPedTransfCredIBSSucessao"},
        {teManifPedTransfCredCBSSucessao, "212120", "ManifPedTransfCredCBSSucessao"},
        {teAtualizacaoDataPrevisaoEntrega, "112150", "AtualizacaoDataPrevisaoEntrega"},
    };
    // A row out of order would give some event the code of another, so the order is checked while
    // compiling. An event appended to the enum needs a row at the end and its name in this
    // assertion.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(teAtualizacaoDataPrevisaoEntrega));
    return t;
}

// The pair list of cRegTrib: RTISSNenhum first, so that it is the default.
std::span<const Linha<TRegTribISSQN>> listaRegTribISSQN()
{
    using enum TRegTribISSQN;
    static constexpr Linha<TRegTribISSQN> t[] = {
        {RTISSNenhum, "0"}, {RTISSMicroempresaMunicipal, "1"}, {RTISSEstimativa, "2"},
        {RTISSSociedadeProfissionais, "3"}, {RTISSCooperativa, "4"}, {RTISSMEI, "5"}, {RTISSMEEPP, "6"},
    };
    // The rows leave enum order on purpose, so porOrdem cannot be used. What is checked is
    // coverage: RTISSNenhum is the last member with ordinal 6, which makes 7 members for the 7
    // rows.
    static_assert(cobreMembros(t, ordinal(RTISSNenhum) + 1));
    return t;
}

// IBGE state codes, in the order of the states' names.
std::span<const LinhaUF> tabelaUF()
{
    // Since the order follows the names, the numbers are unsorted (12, 27, 16, ...), which rules
    // out a binary search or indexing by code.
    static constexpr LinhaUF t[] = {
        {12, "AC"}, {27, "AL"}, {16, "AP"}, {13, "AM"}, {29, "BA"}, {23, "CE"}, {53, "DF"}, {32, "ES"},
        {52, "GO"}, {21, "MA"}, {51, "MT"}, {50, "MS"}, {31, "MG"}, {15, "PA"}, {25, "PB"}, {41, "PR"},
        {26, "PE"}, {22, "PI"}, {33, "RJ"}, {24, "RN"}, {43, "RS"}, {11, "RO"}, {14, "RR"}, {42, "SC"},
        {35, "SP"}, {28, "SE"}, {17, "TO"},
    };
    return t;
}

} // namespace tabelas

using namespace tabelas;

namespace {

// Shared precondition of the two list converters: entry i of one list belongs to entry i of the
// other. Two empty lists pass.
void conferirListas(const QStringList& codigos, const QList<int>& valores)
{
    if (codigos.size() != valores.size())
        throw tolv::core::ArgumentError(QStringLiteral("As listas de códigos e de valores têm tamanhos diferentes."));
}

// Comparison of names that ignores the case of ASCII letters only.
bool mesmoNomeAscii(const QString& a, QLatin1StringView b)
{
    // Lengths are compared first, which also keeps b.at(i) in range in the loop and stops
    // "schprocCTe" from matching "schprocCTeOS".
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        // Goes through unsigned char so that a byte above 127 widens to its Latin-1 value; a
        // signed char would turn it into a large, wrong code unit.
        const char16_t y = static_cast<unsigned char>(b.at(i).toLatin1());
        // Upper-case ASCII letters lie 32 below their lower-case forms: 'A' is 65 and 'a' is 97.
        // Anything else, accented letters included, is returned unchanged and must match exactly.
        const auto baixa = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
        if (baixa(x) != baixa(y))
            return false;
    }
    return true;
}

// Gives the registry its built-in entry. Only the address of the converter is stored; nothing is
// converted here.
std::vector<TStrToTpEventoDFe> iniciarRegistro()
{
    std::vector<TStrToTpEventoDFe> registro;
    // The name is in upper case because both registration and lookup convert theirs with toUpper
    // before comparing; an entry "NFe" would never be found.
    registro.push_back({&StrToTpEventoNFe, QStringLiteral("NFE")});
    return registro;
}

// Filled before its first use with the NF-e converter; written only at start-up, read afterwards.
std::vector<TStrToTpEventoDFe>& registroEventos()
{
    // A local static is built on the first call, so a registration made during the static
    // initialization of another source file still finds the NF-e entry in place. The language
    // makes this first construction thread-safe, but not later changes to the vector.
    static std::vector<TStrToTpEventoDFe> registro = iniciarRegistro();
    return registro;
}

} // namespace

// Close to StrToValorEnumDFe but with a different rule for repeated codes: the last match wins.
// With codes {"1", "1"} and values {3, 4}, the text "1" gives 4 here and 3 there, so the two
// cannot be swapped where lists hold duplicates.
int StrToValorEnum(bool& ok, const QString& texto, const QStringList& codigos, const QList<int>& valores)
{
    conferirListas(codigos, valores);
    int resultado = -1;
    ok = false;
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        // There is no break after a match; the loop runs to the end so that a later equal code
        // overwrites an earlier one.
        if (QString::compare(texto, codigos.at(i), Qt::CaseInsensitive) == 0) {
            resultado = valores.at(i);
            ok = true;
        }
    }
    // Without a match the first value is the default and ok stays false. With empty lists the
    // result keeps its initial -1.
    if (!ok && !valores.isEmpty())
        resultado = valores.first();
    return resultado;
}

// The reverse of StrToValorEnum, also with the last match winning: values {1, 2, 1} with codes
// {"a", "b", "c"} give "c" for 1. A value that is not in the list gives an empty string and no
// error, so the caller has to test for it.
QString ValorEnumToStr(int valor, const QStringList& codigos, const QList<int>& valores)
{
    conferirListas(codigos, valores);
    QString resultado;
    for (qsizetype i = 0; i < valores.size(); ++i)
        if (valores.at(i) == valor)
            resultado = codigos.at(i);
    return resultado;
}

// Reads from the table defined in CodigosDFe.cpp, as do the other converters here for enums of
// that file. A code changed there changes both families.
TFiscalTipoImpressao StrToTpImp(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TFiscalTipoImpressao>(), texto);
}

QString TpEmisToStr(TFiscalTipoEmissao valor) { return codigoDoUltimo(tabela<TFiscalTipoEmissao>(), valor); }
TFiscalTipoEmissao StrToTpEmis(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TFiscalTipoEmissao>(), texto);
}

QString TpAmbToStr(TFiscalTipoAmbiente valor) { return codigoDoUltimo(tabela<TFiscalTipoAmbiente>(), valor); }
TFiscalTipoAmbiente StrToTpAmb(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TFiscalTipoAmbiente>(), texto);
}

TFiscalProcessoEmissao StrToProcEmi(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TFiscalProcessoEmissao>(), texto);
}

QString OrigToStr(TOrigemMercadoria valor) { return codigoDoUltimo(tabela<TOrigemMercadoria>(), valor); }
TOrigemMercadoria StrToOrig(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TOrigemMercadoria>(), texto);
}

QString CSOSNToStr(TCSOSNIcms valor) { return codigoDoUltimo(tabela<TCSOSNIcms>(), valor); }
TCSOSNIcms StrToCSOSN(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TCSOSNIcms>(), texto); }
// Writes the texto column, so cstRep60 comes out as "60".
QString CSTToStr(TCSTIcms valor) { return codigoDoUltimo(tabelaCSTIcms(), valor, &LinhaCSTIcms::texto); }
// Searches the chave column, where "60rep" stands for cstRep60 and "60" for cst60. Searching texto
// instead would make the repeated XML codes ambiguous.
TCSTIcms StrToCST(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabelaCSTIcms(), texto, &LinhaCSTIcms::chave);
}

TCSTPis StrToCSTPIS(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TCSTPis>(), texto); }
TCSTCofins StrToCSTCOFINS(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TCSTCofins>(), texto);
}

// Uses its own list and not tabela<TRegTribISSQN>, whose first row is RTISSMicroempresaMunicipal:
// the first row serves as the default, and that has to be RTISSNenhum.
TRegTribISSQN StrToRegTribISSQN(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, listaRegTribISSQN(), texto);
}

TindIEDest StrToindIEDest(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TindIEDest>(), texto);
}

TindIncentivo StrToindIncentivo(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TindIncentivo>(), texto);
}

TtpIntegra StrTotpIntegra(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TtpIntegra>(), texto);
}

TIndicadorEx StrToIndicadorEx(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TIndicadorEx>(), texto);
}

QString TpNFToStr(TTipoNFe valor) { return codigoDoUltimo(tabela<TTipoNFe>(), valor); }
TTipoNFe StrToTpNF(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TTipoNFe>(), texto); }
TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TSituacaoDFe>(), texto);
}

TModal StrToTpModal(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TModal>(), texto); }

// Example: 35 gives "SP", while a number without a row, such as 99, gives an empty string and no
// error.
QString CUFToUF(int codigo)
{
    for (const LinhaUF& linha : tabelaUF())
        if (linha.codigo == codigo)
            return QString::fromLatin1(linha.uf);
    return {};
}

// Goes from member to code, so repeated codes do no harm: teNaoEmbarque and teInclusaoDFe both
// give "110115". The document kind is lost in the text and must be kept elsewhere if the code is
// to be read back.
QString TpEventoToStr(TFiscalTipoEvento valor)
{
    return porOrdinal(tabelaTipoEvento(), valor, &LinhaEvento::texto);
}

// The short name is a column of its own and is not always the member name without its prefix:
// teCancSubst gives "CancelamentoPorSubstituicao".
QString TpEventoToNome(TFiscalTipoEvento valor)
{
    return porOrdinal(tabelaTipoEvento(), valor, &LinhaEvento::nome);
}

// Accepts a schema name with or without the "sch" prefix and with a suffix after an underscore.
// For "resNFe_v1.01" it keeps "resNFe", adds the prefix and finds schresNFe. It has no ok flag: an
// unknown name raises ConversionError, which callers must expect here, unlike EFiscalException
// from the StrTo converters of CodigosDFe.cpp.
TSchemaDFe StrToSchemaDFe(const QString& texto)
{
    // Keeps what stands before the first underscore; a text without one is kept whole.
    QString nome = texto.section(QLatin1Char('_'), 0, 0);
    // The prefix test is case-sensitive although the later comparison is not: "schRESNFE" is
    // found, while "SCHresNFe" becomes "schSCHresNFe" and ends in the exception.
    if (!nome.startsWith(QLatin1StringView("sch"), Qt::CaseSensitive))
        nome.prepend(QLatin1StringView("sch"));
    for (const Linha<TSchemaDFe>& linha : tabela<TSchemaDFe>())
        if (mesmoNomeAscii(nome, QLatin1StringView(linha.texto)))
            return linha.membro;
    // The message shows the name after trimming and prefixing, not the text the caller passed.
    throw tolv::core::ConversionError(QStringLiteral("\"%1\" não é um valor TSchemaDFe válido.").arg(nome));
}

// Adds the event converter of one document kind. The first registration of a name stays: a
// repeated call is ignored without notice, so the built-in "NFE" entry cannot be replaced this
// way. Call it at start-up, because push_back can move the entries while another thread is reading
// them.
void RegisterStrToTpEventoDFe(TStrToTpEvento conversor, const QString& nomeDFe)
{
    // A null pointer must not enter the registry, since StrToTpEventoDFe calls the stored pointer
    // without testing it.
    if (!conversor)
        return;
    const QString nome = nomeDFe.toUpper();
    auto& registro = registroEventos();
    // Keeps names unique, which StrToTpEventoDFe relies on to run no more than one converter.
    for (const TStrToTpEventoDFe& entrada : registro)
        if (entrada.NomeDFe == nome)
            return;
    registro.push_back({conversor, nome});
}

// Chooses the converter by document name, ignoring case, and lets it interpret the code; this is
// how "110115" can mean different events for different documents. A document kind that was not
// registered gives teNaoMapeado with ok false, the same member an unknown event would suggest, so
// check the registration first when events go unrecognized.
TFiscalTipoEvento StrToTpEventoDFe(bool& ok, const QString& texto, const QString& nomeDFe)
{
    const QString nome = nomeDFe.toUpper();
    // Set before the search so that ok has a defined value even when no entry matches; otherwise
    // the caller would read whatever it held before.
    ok = false;
    TFiscalTipoEvento resultado = TFiscalTipoEvento::teNaoMapeado;
    // The loop does not stop at a match, which is harmless because names are unique in the
    // registry. From there the converter decides both the result and ok.
    for (const TStrToTpEventoDFe& entrada : registroEventos())
        if (entrada.NomeDFe == nome)
            resultado = entrada.StrToTpEventoMethod(ok, texto);
    return resultado;
}

} // namespace tolv::fiscal
