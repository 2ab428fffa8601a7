#pragma once
// Code tables shared by every fiscal document kind, and their table-indexed converters.
//
// <Name>ToStr gives the layout code of a member. TryStrTo<Name> / StrTo<Name> read a code back with an
// exact, case-sensitive comparison (no trimming); the first member with that code wins. StrTo<Name>
// raises EFiscalException "Valor string inválido para <tipo>: <texto>" for a text that is no code.
// The converters keep no state and may be called from any thread.
#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::fiscal {

// tpImp
enum class TFiscalTipoImpressao {
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica
};
// tpAmb
enum class TFiscalTipoAmbiente { taProducao, taHomologacao };
// procEmi
enum class TFiscalProcessoEmissao {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
// Yes/no indicators that may be absent (indDeduzDeson, indBemMovelUsado, ...)
enum class TIndicadorEx { tieNenhum, tieSim, tieNao };
// tpNF
enum class TTipoNFe { tnEntrada, tnSaida };
// orig
enum class TOrigemMercadoria {
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70,
    oeReservadoParaUsoFuturo, oeVazio
};
// ICMS CST. cstICMSOutraUF, cstPart10/90, cstRep41/60 and cstICMSSN stand for the groups of ICMS due to
// another state, the partition, the repass and the Simples Nacional; each has a key of its own ("91",
// "10part", ...) so that every member can be read back, while the XML code is the plain CST.
enum class TCSTIcms {
    cstVazio, cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
    cstICMSOutraUF, cstICMSSN, cstPart10, cstPart90, cstRep41, cstRep60,
    cst02, cst15, cst53, cst61, cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74
};
// CSOSN
enum class TCSOSNIcms {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400,
    csosn500, csosn900
};
// PIS CST
enum class TCSTPis {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52, pis53,
    pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70, pis71, pis72,
    pis73, pis74, pis75, pis98, pis99
};
// COFINS CST
enum class TCSTCofins {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52, cof53,
    cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70, cof71, cof72,
    cof73, cof74, cof75, cof98, cof99
};
// tpIntegra of a card payment
enum class TtpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
// indIEDest
enum class TindIEDest { inContribuinte, inIsento, inNaoContribuinte };
// cRegTrib
enum class TRegTribISSQN {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa,
    RTISSMEI, RTISSMEEPP, RTISSNenhum
};
// indIncentivo
enum class TindIncentivo { iiSim, iiNao };
// tpEnteGov of gCompraGov
enum class TtpEnteGov { tcgNenhum, tcgUniao, tcgEstados, tcgDistritoFederal, tcgMunicipios };
// tpOperGov of gCompraGov
enum class TtpOperGov { togNenhum, togFornecimento, togRecebimentoPag };
// CST of IBSCBS
enum class TCSTIBSCBS {
    cstNenhum, cst000, cst010, cst011, cst200, cst220, cst221, cst222, cst400, cst410, cst510, cst515,
    cst550, cst620, cst800, cst810, cst811, cst820, cst830
};
// cCredPres
enum class TcCredPres {
    cpNenhum, cp01, cp02, cp03, cp04, cp05, cp06, cp07, cp08, cp09, cp10, cp11, cp12, cp13
};
// indAceitacao of an event
enum class TIndAceitacao { iaNaoAceite, iaAceite };

// Settings without codes.
enum class TFiscalTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum class TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum class TPosReciboLayout { prlPadrao, prlBarra };

QString TipoImpressaoToStr(TFiscalTipoImpressao valor);

QString TipoAmbienteToStr(TFiscalTipoAmbiente valor);
bool TryStrToTipoAmbiente(const QString& texto, TFiscalTipoAmbiente& valor);
TFiscalTipoAmbiente StrToTipoAmbiente(const QString& texto);

QString ProcessoEmissaoToStr(TFiscalProcessoEmissao valor);
QString IndicadorExToStr(TIndicadorEx valor);
QString TipoNFeToStr(TTipoNFe valor);

QString OrigemMercadoriaToStr(TOrigemMercadoria valor);
bool TryStrToOrigemMercadoria(const QString& texto, TOrigemMercadoria& valor);
TOrigemMercadoria StrToOrigemMercadoria(const QString& texto);

// To text: the XML code ("90" for cstICMSOutraUF). From text: the keys ("91" gives cstICMSOutraUF).
QString CSTIcmsToStr(TCSTIcms valor);
bool TryStrToCSTIcms(const QString& texto, TCSTIcms& valor);
TCSTIcms StrToCSTIcms(const QString& texto);

QString CSOSNIcmsToStr(TCSOSNIcms valor);
// The CSOSN naming the Simples Nacional ICMS group the item is written in ("ICMSSN" + this text).
QString CSOSNIcmsToStrGrupo(TCSOSNIcms valor);
bool TryStrToCSOSNIcms(const QString& texto, TCSOSNIcms& valor);
TCSOSNIcms StrToCSOSNIcms(const QString& texto);

QString CSTPisToStr(TCSTPis valor);
bool TryStrToCSTPis(const QString& texto, TCSTPis& valor);
TCSTPis StrToCSTPis(const QString& texto);

QString CSTCofinsToStr(TCSTCofins valor);
bool TryStrToCSTCofins(const QString& texto, TCSTCofins& valor);
TCSTCofins StrToCSTCofins(const QString& texto);

QString tpIntegraToStr(TtpIntegra valor);
QString indIEDestToStr(TindIEDest valor);
QString RegTribISSQNToStr(TRegTribISSQN valor);
QString indIncentivoToStr(TindIncentivo valor);

QString tpEnteGovToStr(TtpEnteGov valor);
bool TryStrTotpEnteGov(const QString& texto, TtpEnteGov& valor);
TtpEnteGov StrTotpEnteGov(const QString& texto);

QString tpOperGovToStr(TtpOperGov valor);
bool TryStrTotpOperGov(const QString& texto, TtpOperGov& valor);
TtpOperGov StrTotpOperGov(const QString& texto);

QString CSTIBSCBSToStr(TCSTIBSCBS valor);
bool TryStrToCSTIBSCBS(const QString& texto, TCSTIBSCBS& valor);
TCSTIBSCBS StrToCSTIBSCBS(const QString& texto);

QString cCredPresToStr(TcCredPres valor);
bool TryStrTocCredPres(const QString& texto, TcCredPres& valor);
TcCredPres StrTocCredPres(const QString& texto);

QString IndAceitacaoToStr(TIndAceitacao valor);
bool TryStrToIndAceitacao(const QString& texto, TIndAceitacao& valor);
TIndAceitacao StrToIndAceitacao(const QString& texto);

// Lookup over a caller's own parallel lists of codes and ordinals: the value at the first code equal to
// the text ignoring case (encontrado true); without a match, the first value (encontrado false; -1 for
// empty lists). Lists of different lengths raise tolv::core::ArgumentError.
int StrToValorEnumDFe(bool& encontrado, const QString& texto, const QStringList& codigos, const QList<int>& valores);

} // namespace tolv::fiscal
