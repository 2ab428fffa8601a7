#pragma once
// NF-e service, schema, document model, layout version and QR-code version tables, the schema names of
// the NF-e events and the NF-e event-code converter. Pair-list converters follow CodigosGerais.h.
#include "fiscal/model/CodigosGerais.h"

#include <QString>

namespace tolv::fiscal {

// The NF-e services
enum class TLayOut {
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
    LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest,
    LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe, LayDistDFeInt,
    LayNFCeEPEC, LayNFeURLQRCode, LayURLConsultaNFe, LayURLConsultaNFCe
};
// Schemas of NF-e messages and events; the text after "sch" is the schema file's base name.
enum class TSchemaNFe {
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto,
    schEnvEPEC, schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento,
    schconsNFeDest, schdownloadNFe, schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC,
    schCancSubst, schPedProrrog1, schPedProrrog2, schCanPedProrrog1, schCanPedProrrog2,
    schManifDestConfirmacao, schManifDestCiencia, schManifDestDesconhecimento,
    schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega, schAtorInteressadoNFe,
    schInsucessoEntregaNFe, schCancInsucessoEntregaNFe, schConcFinanceira, schCancConcFinanceira,
    schCancGenerico, schPagIntegLibCredPresAdq, schImporALCZFM,
    schPerecPerdaRouboFurtoTranspContratFornec, schFornecNaoRealizPagAntec, schSolicApropCredPres,
    schDestItemConsPessoal, schPerecPerdaRouboFurtoTranspContratAqu, schAceiteDebitoApuracaoNotaCredito,
    schImobilizacaoItem, schSolicApropCredCombustivel, schSolicApropCredBensServicos,
    schManifPedTransfCredIBSSucessao, schManifPedTransfCredCBSSucessao,
    schAtualizacaoDataPrevisaoEntrega
};
// Document model
enum class TnfModeloDF { moNFe, moNFCe };
// Layout version
enum class TnfVersaoDF { ve200, ve300, ve310, ve400 };
// NFC-e QR-code version
enum class TnfVersaoQrCode { veqr000, veqr100, veqr200, veqr300 };

// Event type of an NF-e event code (default teNaoMapeado); in an NF-e "110112" is teCancSubst.
// Registered for the document kind "NFe" in the event-converter registry.
TFiscalTipoEvento StrToTpEventoNFe(bool& ok, const QString& texto);

// The service name of the address table; empty for the three URL members.
QString LayOutToServico(TLayOut valor);
// "RecepcaoEvento" gives LayNFeEventoAN, the last of its three members; default LayNfeRecepcao.
TLayOut ServicoToLayOut(bool& ok, const QString& texto);
TSchemaNFe LayOutToSchema(TLayOut valor);
// The member name without "sch" (schconsStatServ gives "consStatServ").
QString SchemaNFeToStr(TSchemaNFe valor);
// "e" + event code for the event schemas; empty for the others.
QString SchemaEventoToStr(TSchemaNFe valor);

QString ModeloDFToStr(TnfModeloDF valor);
TnfModeloDF StrToModeloDF(bool& ok, const QString& texto);
// "NFCe" for moNFCe, "NFe" for any other value.
QString ModeloDFToPrefixo(TnfModeloDF valor);

QString VersaoDFToStr(TnfVersaoDF valor);
// ve200 below 3, ve300 below 3.1, ve310 below 4, ve400 from 4 on (ok true); not a number: ve310, ok false.
TnfVersaoDF DblToVersaoDF(bool& ok, double versao);
double VersaoDFToDbl(TnfVersaoDF valor);

QString VersaoQrCodeToStr(TnfVersaoQrCode valor);
// 1, 2 or 3 for veqr100, veqr200, veqr300; 0 otherwise.
double VersaoQrCodeToDbl(TnfVersaoQrCode valor);

} // namespace tolv::fiscal
