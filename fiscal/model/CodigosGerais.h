#pragma once
// General fiscal code tables: the pair-list converters of the shared enumerations, the state codes,
// the event types of every document kind, the schemas of the DF-e distribution service and the
// registry that turns an event code into an event type for one document kind.
//
// Pair-list converters compare ignoring case and the last matching pair wins; StrTo<...>(ok, texto)
// sets ok to whether any pair matched and otherwise returns the member of the first pair. <...>ToStr
// gives the code of a member, or the empty text for a member without a pair. None of them raises.
#include "fiscal/model/CodigosDFe.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::fiscal {

// tpEmis
enum class TFiscalTipoEmissao {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
// Situation of a document in a distribution summary
enum class TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };
// Modal of a transport document
enum class TModal { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };
// Schemas of the documents the DF-e distribution service returns ("sch" + schema base name)
enum class TSchemaDFe {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
    schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe,
    schprocEventoBPe, schprocGTVe, schprocCTeSimp
};
// Event types of all document kinds (tpEvento). Some codes serve two members of different kinds; which
// one a code means is decided per kind by StrToTpEventoDFe.
enum class TFiscalTipoEvento {
    teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia,
    teManifDestDesconhecimento, teManifDestOperNaoRealizada, teEncerramento, teEPEC, teInclusaoCondutor,
    teMultiModal, teRegistroPassagem, teRegistroPassagemBRId, teEPECNFe, teRegistroCTe,
    teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID, teCTeCancelado, teMDFeCancelado,
    teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1, teCanPedProrrog2,
    teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2, teRegistroPassagemNFe,
    teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado, tePrestDesacordo, teGTV, teMDFeAutorizado2,
    teNaoEmbarque, teMDFeCancelado2, teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte,
    teRegPasAutMDFeComCte, teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar,
    teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC, teLiberacaoPrazoCanc,
    teAutorizadoRedespacho, teautorizadoRedespIntermed, teAutorizadoSubcontratacao,
    teautorizadoServMultimodal, teCancSubst, teAlteracaoPoltrona, teComprEntrega, teCancComprEntrega,
    teInclusaoDFe, teAutorizadoSubstituicao, teAutorizadoAjuste, teLiberacaoPrazoCancelado,
    tePagamentoOperacao, teExcessoBagagem, teEncerramentoFisco, teComprEntregaNFe,
    teCancComprEntregaNFe, teAtorInteressadoNFe, teComprEntregaCTe, teCancComprEntregaCTe,
    teConfirmaServMDFe, teAlteracaoPagtoServMDFe, teCancPrestDesacordo, teInsucessoEntregaCTe,
    teCancInsucessoEntregaCTe, teInsucessoEntregaNFe, teCancInsucessoEntregaNFe, teConcFinanceira,
    teCancConcFinanceira, teRegistroPassagemMDFe, teCancGenerico, tePagIntegLibCredPresAdq,
    teImporALCZFM, tePerecPerdaRouboFurtoTranspContratFornec, teFornecNaoRealizPagAntec,
    teSolicApropCredPres, teDestItemConsPessoal, tePerecPerdaRouboFurtoTranspContratAqu,
    teAceiteDebitoApuracaoNotaCredito, teImobilizacaoItem, teSolicApropCredCombustivel,
    teSolicApropCredBensServicos, teManifPedTransfCredIBSSucessao, teManifPedTransfCredCBSSucessao,
    teAtualizacaoDataPrevisaoEntrega
};

// Generic pair lists: codigos[i] stands for valores[i] (enumeration ordinals, never negative).
// The value of the last code equal to the text ignoring case; without one, the first value (-1 for
// empty lists) and ok false. Lists of different lengths raise tolv::core::ArgumentError.
int StrToValorEnum(bool& ok, const QString& texto, const QStringList& codigos, const QList<int>& valores);
// The code of the last pair holding the value; the empty text when none does.
QString ValorEnumToStr(int valor, const QStringList& codigos, const QList<int>& valores);

TFiscalTipoImpressao StrToTpImp(bool& ok, const QString& texto);
QString TpEmisToStr(TFiscalTipoEmissao valor);
TFiscalTipoEmissao StrToTpEmis(bool& ok, const QString& texto);
QString TpAmbToStr(TFiscalTipoAmbiente valor);
TFiscalTipoAmbiente StrToTpAmb(bool& ok, const QString& texto);
TFiscalProcessoEmissao StrToProcEmi(bool& ok, const QString& texto);
QString OrigToStr(TOrigemMercadoria valor);
TOrigemMercadoria StrToOrig(bool& ok, const QString& texto);
QString CSOSNToStr(TCSOSNIcms valor);
TCSOSNIcms StrToCSOSN(bool& ok, const QString& texto);
// To text: the XML code. From text: the keys of TCSTIcms ("91", "10part", ...).
QString CSTToStr(TCSTIcms valor);
TCSTIcms StrToCST(bool& ok, const QString& texto);
TCSTPis StrToCSTPIS(bool& ok, const QString& texto);
TCSTCofins StrToCSTCOFINS(bool& ok, const QString& texto);
TRegTribISSQN StrToRegTribISSQN(bool& ok, const QString& texto);
TindIEDest StrToindIEDest(bool& ok, const QString& texto);
TindIncentivo StrToindIncentivo(bool& ok, const QString& texto);
TtpIntegra StrTotpIntegra(bool& ok, const QString& texto);
TIndicadorEx StrToIndicadorEx(bool& ok, const QString& texto);
QString TpNFToStr(TTipoNFe valor);
TTipoNFe StrToTpNF(bool& ok, const QString& texto);
TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& texto);
TModal StrToTpModal(bool& ok, const QString& texto);

// The state abbreviation of an IBGE state code (35 gives "SP"); the empty text for any other number.
QString CUFToUF(int codigo);

// The event code (tpEvento) of an event type.
QString TpEventoToStr(TFiscalTipoEvento valor);
// The short name of an event type (the folder name of its files); empty for the types without one.
QString TpEventoToNome(TFiscalTipoEvento valor);

// The schema of a distribution-answer schema attribute ("resNFe_v1.01.xsd" gives schresNFe). A name
// that is no member raises tolv::core::ConversionError "\"<name>\" não é um valor TSchemaDFe válido.".
TSchemaDFe StrToSchemaDFe(const QString& texto);

// Event-code converters per document kind.
using TStrToTpEvento = TFiscalTipoEvento (*)(bool& ok, const QString& s);
struct TStrToTpEventoDFe
{
    TStrToTpEvento StrToTpEventoMethod = nullptr;
    QString NomeDFe; // upper case
};

// Adds the converter for a document kind (any case); the first registration of a kind stays.
// The NF-e converter (StrToTpEventoNFe) is registered for "NFe" before the first use of the registry.
// Registration is meant for program start-up, on the main thread.
void RegisterStrToTpEventoDFe(TStrToTpEvento conversor, const QString& nomeDFe);
// The event type of an event code read from a document of the given kind (any case); teNaoMapeado
// with ok false when no converter is registered for the kind.
TFiscalTipoEvento StrToTpEventoDFe(bool& ok, const QString& texto, const QString& nomeDFe);

} // namespace tolv::fiscal
