/*
 * Keeps the constant tables that tie web service layouts, message schemas, event codes, document
 * models and versions together, and the converters that search them. A table function returns a
 * span over a static constexpr array, and the converters pass that span to the shared lookup
 * helpers, by member, by text or by ordinal. Tables that cover a whole enumeration are checked at
 * compile time for order and last member, while the two event lists are partial or in an order of
 * their own and are searched by value. Nothing here changes at run time, so calls need no order
 * among themselves.
 */
#include "fiscal/model/CodigosServicos.h"

#include "fiscal/model/TabelaCodigos.h"
#include "fiscal/model/TabelasFiscais.h"

namespace tolv::fiscal {
namespace tabelas {

// member, service name (null: no pair), schema of its messages
std::span<const LinhaLayOut> tabelaLayOut()
{
    using enum TLayOut;
    // The array must be static: the span returned below only points at it and would dangle if the
    // rows were local to the call. Three layouts share the name "RecepcaoEvento", so a service
    // name doesn't always identify one layout.
    static constexpr LinhaLayOut t[] = {
        {LayNfeRecepcao, "NfeRecepcao", TSchemaNFe::schNfe},
        {LayNfeRetRecepcao, "NfeRetRecepcao", TSchemaNFe::schconsReciNFe},
        {LayNfeCancelamento, "NfeCancelamento", TSchemaNFe::schcancNFe},
        {LayNfeInutilizacao, "NfeInutilizacao", TSchemaNFe::schInutNFe},
        {LayNfeConsulta, "NfeConsultaProtocolo", TSchemaNFe::schconsSitNFe},
        {LayNfeStatusServico, "NfeStatusServico", TSchemaNFe::schconsStatServ},
        {LayNfeCadastro, "NfeConsultaCadastro", TSchemaNFe::schconsCad},
        {LayNFeCCe, "RecepcaoEvento", TSchemaNFe::schenvEvento},
        {LayNFeEvento, "RecepcaoEvento", TSchemaNFe::schenvEvento},
        {LayNFeEventoAN, "RecepcaoEvento", TSchemaNFe::schenvEvento},
        {LayNFeConsNFeDest, "NfeConsultaDest", TSchemaNFe::schconsNFeDest},
        {LayNFeDownloadNFe, "NfeDownloadNF", TSchemaNFe::schdownloadNFe},
        {LayNfeAutorizacao, "NfeAutorizacao", TSchemaNFe::schNfe},
        {LayNfeRetAutorizacao, "NfeRetAutorizacao", TSchemaNFe::schretEnviNFe},
        {LayAdministrarCSCNFCe, "AdministrarCSCNFCe", TSchemaNFe::schadmCscNFCe},
        {LayDistDFeInt, "NFeDistribuicaoDFe", TSchemaNFe::schdistDFeInt},
        {LayNFCeEPEC, "EventoEPEC", TSchemaNFe::scheventoEPEC},
        {LayNFeURLQRCode, nullptr, TSchemaNFe::schErro},
        {LayURLConsultaNFe, nullptr, TSchemaNFe::schErro},
        {LayURLConsultaNFCe, nullptr, TSchemaNFe::schErro},
    };
    // LayOutToSchema uses the ordinal as row index, so the rows have to follow the declaration
    // order. The second half fails the build when the table stops short of LayURLConsultaNFCe; a
    // member added after it must be named here as well.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(LayURLConsultaNFCe));
    return t;
}

// The member names, in declaration order.
template <>
std::span<const Linha<TSchemaNFe>> tabela<TSchemaNFe>()
{
    using enum TSchemaNFe;
    // The texts must keep the three-letter prefix "sch", because SchemaNFeToStr cuts off the first
    // three characters without looking at them.
    static constexpr Linha<TSchemaNFe> t[] = {
        {schErro, "schErro"}, {schNfe, "schNfe"}, {schcancNFe, "schcancNFe"}, {schInutNFe, "schInutNFe"},
        {schEnvCCe, "schEnvCCe"}, {schEnvEventoCancNFe, "schEnvEventoCancNFe"},
        {schEnvConfRecebto, "schEnvConfRecebto"}, {schEnvEPEC, "schEnvEPEC"},
        {schconsReciNFe, "schconsReciNFe"}, {schconsSitNFe, "schconsSitNFe"},
        {schconsStatServ, "schconsStatServ"}, {schconsCad, "schconsCad"}, {schenvEvento, "schenvEvento"},
        {schconsNFeDest, "schconsNFeDest"}, {schdownloadNFe, "schdownloadNFe"},
        {schretEnviNFe, "schretEnviNFe"}, {schadmCscNFCe, "schadmCscNFCe"}, {schdistDFeInt, "schdistDFeInt"},
        {scheventoEPEC, "scheventoEPEC"}, {schCancSubst, "schCancSubst"}, {schPedProrrog1, "schPedProrrog1"},
        {schPedProrrog2, "schPedProrrog2"}, {schCanPedProrrog1, "schCanPedProrrog1"},
        {schCanPedProrrog2, "schCanPedProrrog2"}, {schManifDestConfirmacao, "schManifDestConfirmacao"},
        {schManifDestCiencia, "schManifDestCiencia"},
        {schManifDestDesconhecimento, "schManifDestDesconhecimento"},
        {schManifDestOperNaoRealizada, "schManifDestOperNaoRealizada"}, {schCompEntrega, "schCompEntrega"},
        {schCancCompEntrega, "schCancCompEntrega"}, {schAtorInteressadoNFe, "schAtorInteressadoNFe"},
        {schInsucessoEntregaNFe, "schInsucessoEntregaNFe"},
        {schCancInsucessoEntregaNFe, "schCancInsucessoEntregaNFe"}, {schConcFinanceira, "schConcFinanceira"},
        {schCancConcFinanceira, "schCancConcFinanceira"}, {schCancGenerico, "schCancGenerico"},
        {schPagIntegLibCredPresAdq, "schPagIntegLibCredPresAdq"}, {schImporALCZFM, "schImporALCZFM"},
        {schPerecPerdaRouboFurtoTranspContratFornec, "schPerecPerdaRouboFurtoTranspContratFornec"},
        {schFornecNaoRealizPagAntec, "schFornecNaoRealizPagAntec"},
        {schSolicApropCredPres, "schSolicApropCredPres"}, {schDestItemConsPessoal, "schDestItemConsPessoal"},
        {schPerecPerdaRouboFurtoTranspContratAqu, "schPerecPerdaRouboFurtoTranspContratAqu"},
        {schAceiteDebitoApuracaoNotaCredito, "schAceiteDebitoApuracaoNotaCredito"},
        {schImobilizacaoItem, "schImobilizacaoItem"},
        {schSolicApropCredCombustivel, "schSolicApropCredCombustivel"},
        {schSolicApropCredBensServicos, "schSolicApropCredBensServicos"},
        {schManifPedTransfCredIBSSucessao, "schManifPedTransfCredIBSSucessao"},
        {schManifPedTransfCredCBSSucessao, "schManifPedTransfCredCBSSucessao"},
        {schAtualizacaoDataPrevisaoEntrega, "schAtualizacaoDataPrevisaoEntrega"},
    };
    // SchemaNFeToStr reads this table by ordinal, so a missing or swapped row would give a schema
    // the name of another. A new last member of TSchemaNFe has to replace the one named here.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(schAtualizacaoDataPrevisaoEntrega));
    return t;
}

// Maps a schema to the letter "e" plus the code of its event, for instance schEnvCCe to "e110110".
// Only schemas bound to a single event code are listed; general ones such as schNfe or
// schenvEvento have no row.
std::span<const Linha<TSchemaNFe>> listaSchemasEvento()
{
    using enum TSchemaNFe;
    // The rows follow neither ordinal nor code order, which is why this list has no order check
    // and must be searched by member, never indexed.
    static constexpr Linha<TSchemaNFe> t[] = {
        {schCancGenerico, "e110001"}, {schEnvCCe, "e110110"}, {schcancNFe, "e110111"},
        {schCancSubst, "e110112"}, {schEnvEPEC, "e110140"}, {schPedProrrog1, "e111500"},
        {schPedProrrog2, "e111501"}, {schCanPedProrrog1, "e111502"}, {schCanPedProrrog2, "e111503"},
        {schManifDestConfirmacao, "e210200"}, {schManifDestCiencia, "e210210"},
        {schManifDestDesconhecimento, "e210220"}, {schManifDestOperNaoRealizada, "e210240"},
        {schCompEntrega, "e110130"}, {schCancCompEntrega, "e110131"}, {schAtorInteressadoNFe, "e110150"},
        {schInsucessoEntregaNFe, "e110192"}, {schCancInsucessoEntregaNFe, "e110193"},
        {schConcFinanceira, "e110750"}, {schCancConcFinanceira, "e110751"},
        {schPagIntegLibCredPresAdq, "e112110"}, {schImporALCZFM, "e112120"},
        {schPerecPerdaRouboFurtoTranspContratFornec, "e112130"}, {schFornecNaoRealizPagAntec, "e112140"},
        {schSolicApropCredPres, "e211110"}, {schDestItemConsPessoal, "e211120"},
        {schPerecPerdaRouboFurtoTranspContratAqu, "e211124"}, {schAceiteDebitoApuracaoNotaCredito, "e211128"},
        {schImobilizacaoItem, "e211130"}, {schSolicApropCredCombustivel, "e211140"},
        {schSolicApropCredBensServicos, "e211150"}, {schManifPedTransfCredIBSSucessao, "e212110"},
        {schManifPedTransfCredCBSSucessao, "e212120"}, {schAtualizacaoDataPrevisaoEntrega, "e112150"},
    };
    return t;
}

// The event codes of an NF-e, in list order.
std::span<const Linha<TFiscalTipoEvento>> listaEventosNFe()
{
    using enum TFiscalTipoEvento;
    // teNaoMapeado has to stay the first row, because the first pair supplies the result for an
    // unknown code. The codes are unique, so the order of the other rows doesn't affect a search
    // by text. The codes in listaSchemasEvento appear here without their "e": an event with its
    // own schema needs a row in both lists.
    static constexpr Linha<TFiscalTipoEvento> t[] = {
        {teNaoMapeado, "-99999"}, {teCCe, "110110"}, {teCancelamento, "110111"}, {teCancSubst, "110112"},
        {teEPECNFe, "110140"}, {tePedProrrog1, "111500"}, {tePedProrrog2, "111501"},
        {teCanPedProrrog1, "111502"}, {teCanPedProrrog2, "111503"}, {teManifDestConfirmacao, "210200"},
        {teManifDestCiencia, "210210"}, {teManifDestDesconhecimento, "210220"},
        {teManifDestOperNaoRealizada, "210240"}, {teRegistroCTe, "610600"}, {teMDFeAutorizadoComCTe, "610614"},
        {teAverbacaoExportacao, "790700"}, {teVistoriaSuframa, "990900"}, {teConfInternalizacao, "990910"},
        {teComprEntrega, "110180"}, {teRegPasAutMDFeComCte, "610554"}, {teRegPasNfeProMDFe, "610510"},
        {teCancelamentoMDFeAutComCTe, "610615"}, {teMDFeAutorizado, "610610"}, {teComprEntregaNFe, "110130"},
        {teCancComprEntregaNFe, "110131"}, {teAtorInteressadoNFe, "110150"}, {teComprEntregaCTe, "610130"},
        {teCancComprEntregaCTe, "610131"}, {teCTeCancelado, "610601"}, {teInsucessoEntregaNFe, "110192"},
        {teCancInsucessoEntregaNFe, "110193"}, {teRegPasNfeProMDFeCte, "610514"},
        {teRegistroPassagemNFe, "610500"}, {teConcFinanceira, "110750"}, {teCancConcFinanceira, "110751"},
        {teRegistroPassagemMDFe, "510630"}, {teCancGenerico, "110001"}, {tePagIntegLibCredPresAdq, "112110"},
        {teImporALCZFM, "112120"}, {tePerecPerdaRouboFurtoTranspContratFornec, "112130"},
        {teFornecNaoRealizPagAntec, "112140"}, {teSolicApropCredPres, "211110"},
        {teDestItemConsPessoal, "211120"}, {tePerecPerdaRouboFurtoTranspContratAqu, "211124"},
        {teAceiteDebitoApuracaoNotaCredito, "211128"}, {teImobilizacaoItem, "211130"},
        {teSolicApropCredCombustivel, "211140"}, {teSolicApropCredBensServicos, "211150"},
        {teManifPedTransfCredIBSSucessao, "212110"}, {teManifPedTransfCredCBSSucessao, "212120"},
        {teAtualizacaoDataPrevisaoEntrega, "112150"},
    };
    return t;
}

// Explicit specializations like this one stand above the converters because C++ requires them to
// be declared before a use that would instantiate the primary template.
template <>
std::span<const Linha<TnfModeloDF>> tabela<TnfModeloDF>()
{
    using enum TnfModeloDF;
    // The ordinals are 0 and 1 while the codes are "55" and "65", so the model number must come
    // from the text column.
    static constexpr Linha<TnfModeloDF> t[] = {
        {moNFe, "55"}, {moNFCe, "65"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(moNFCe));
    return t;
}

std::span<const LinhaVersaoDF> tabelaVersaoDF()
{
    using enum TnfVersaoDF;
    // The numbers are the lower limits tested in DblToVersaoDF, apart from 2.0, which falls in its
    // open lowest band. Keep both places equal, so that a version turned into a number comes back
    // as the same member.
    static constexpr LinhaVersaoDF t[] = {
        {ve200, "2.00", 2.0}, {ve300, "3.00", 3.0}, {ve310, "3.10", 3.1}, {ve400, "4.00", 4.0},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ve400));
    return t;
}

template <>
std::span<const Linha<TnfVersaoQrCode>> tabela<TnfVersaoQrCode>()
{
    using enum TnfVersaoQrCode;
    static constexpr Linha<TnfVersaoQrCode> t[] = {
        {veqr000, "0"}, {veqr100, "1"}, {veqr200, "2"}, {veqr300, "3"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(veqr300));
    return t;
}

} // namespace tabelas

using namespace tabelas;

// An unknown code gives teNaoMapeado with ok false. The text "-99999" gives the same member with
// ok true, since it is a row of the list.
TFiscalTipoEvento StrToTpEventoNFe(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, listaEventosNFe(), texto);
}

QString LayOutToServico(TLayOut valor) { return codigoDoUltimo(tabelaLayOut(), valor, &LinhaLayOut::texto); }
// Not a full inverse of LayOutToServico. LayNFeCCe gives "RecepcaoEvento", but the last match wins
// on the way back, so that name returns LayNFeEventoAN. The rows with a null name can't be reached
// by text.
TLayOut ServicoToLayOut(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabelaLayOut(), texto, &LinhaLayOut::texto);
}

// Takes the schema by position instead of searching: LayNfeCancelamento has ordinal 2, so row 2
// gives schcancNFe.
TSchemaNFe LayOutToSchema(TLayOut valor)
{
    const auto t = tabelaLayOut();
    const int i = ordinal(valor);
    // The range test must come before the access, since an enumeration can hold a value without a
    // row. Such a value gives schErro, the same answer as the three URL layouts, so a caller can't
    // tell the two cases apart.
    return (i >= 0 && static_cast<std::size_t>(i) < t.size()) ? t[i].schema : TSchemaNFe::schErro;
}

// Drops the "sch" prefix: schNfe gives "Nfe" and schErro gives "Erro". QString::mid past the end
// yields an empty string, so a text shorter than the prefix does no harm.
QString SchemaNFeToStr(TSchemaNFe valor) { return porOrdinal(tabela<TSchemaNFe>(), valor).mid(3); }
// Searches by member because the list is partial; schManifDestCiencia gives "e210210".
QString SchemaEventoToStr(TSchemaNFe valor) { return codigoDoUltimo(listaSchemasEvento(), valor); }

QString ModeloDFToStr(TnfModeloDF valor) { return codigoDoUltimo(tabela<TnfModeloDF>(), valor); }
TnfModeloDF StrToModeloDF(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfModeloDF>(), texto);
}

// Everything but moNFCe gets the prefix "NFe", so a model added to the enumeration would silently
// take it too until it has a branch of its own.
QString ModeloDFToPrefixo(TnfModeloDF valor)
{
    return valor == TnfModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString VersaoDFToStr(TnfVersaoDF valor)
{
    return codigoDoUltimo(tabelaVersaoDF(), valor, &LinhaVersaoDF::texto);
}

// Sorts a number into bands instead of asking for an exact version: 1.0 gives ve200, 3.05 gives
// ve300, 3.5 gives ve310 and 5.0 gives ve400, each with ok true. The flag therefore doesn't prove
// that the number is a published version.
TnfVersaoDF DblToVersaoDF(bool& ok, double versao)
{
    ok = true;
    if (versao < 3)
        return TnfVersaoDF::ve200;
    if (versao >= 3 && versao < 3.1)
        return TnfVersaoDF::ve300;
    if (versao >= 3.1 && versao < 4)
        return TnfVersaoDF::ve310;
    // The test looks redundant after the three before it, but it has to stay. Comparisons with NaN
    // are false, so NaN passes all four tests and reaches the failure below; a plain return here
    // would report it as ve400.
    if (versao >= 4)
        return TnfVersaoDF::ve400;
    ok = false; // not a number
    return TnfVersaoDF::ve310;
}

// Returns the number column of the matching row, so ve310 gives 3.1. A value without a row gives
// 0; don't pass that on to DblToVersaoDF, which would answer ve200 with ok true.
double VersaoDFToDbl(TnfVersaoDF valor)
{
    for (const LinhaVersaoDF& linha : tabelaVersaoDF())
        if (linha.membro == valor)
            return linha.numero;
    return 0;
}

QString VersaoQrCodeToStr(TnfVersaoQrCode valor) { return codigoDoUltimo(tabela<TnfVersaoQrCode>(), valor); }

// veqr000 goes through the default branch, so 0 stands both for it and for a value without a name.
// A new QR Code version needs a case here besides its table row, or it would also come out as 0.
double VersaoQrCodeToDbl(TnfVersaoQrCode valor)
{
    switch (valor) {
    case TnfVersaoQrCode::veqr100: return 1;
    case TnfVersaoQrCode::veqr200: return 2;
    case TnfVersaoQrCode::veqr300: return 3;
    default: return 0;
    }
}

} // namespace tolv::fiscal
