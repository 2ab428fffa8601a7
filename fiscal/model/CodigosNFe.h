/*
 * Gives the coded fields of the NF-e and NFC-e layout their enumerations, and declares the
 * functions that turn members into code text and back. Reading goes from text to member, writing
 * from member to text. A pair-list reader returns a member even for an unknown code, so the caller
 * has to test ok before using the result; a table-indexed reader raises an exception instead. An
 * ordinal is just a position in the declaration and not the fiscal code, so code should go through
 * the converters and not cast. Three enumerations also accept a value outside their named members,
 * the not-informed marker.
 */
#pragma once
// NF-e and NFC-e (layout 4.00) code tables.
//
// Most tables use the pair-list converters (ignore case, last match wins, found flag, the first pair's
// member as default; see CodigosGerais.h). The tables of the newest layout groups use the table-indexed
// converters (exact comparison, first match; StrTo<...> raises EFiscalException
// "Valor string inválido para <tipo>: <texto>"). None of the converters keeps state.
#include <QString>

namespace tolv::fiscal {

// indPag
enum class TnfIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
// modBC
enum class TnfDeterminacaoBaseIcms {
    // dbiNenhum stands last, with ordinal 4. A value-initialized field therefore holds
    // dbiMargemValorAgregado, a real choice, and not "none"; set dbiNenhum explicitly where
    // nothing was chosen.
    dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum
};
// modBCST
enum class TnfDeterminacaoBaseIcmsST {
    // Unlike TnfDeterminacaoBaseIcms, this type names no member for an absent field. Absence is
    // dbisNaoInformado, so a switch over the seven named members needs a default branch for it.
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra, dbisMargemValorAgregado,
    dbisPauta, dbisValordaOperacao
};
// motDesICMS, motDesICMSST
enum class TnfMotivoDesoneracaoICMS {
    // mdiOutros has ordinal 8 while the members run from 0 to 13, so it can't serve as the upper
    // bound of a loop or a range test.
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora, mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos, mdiOutros, mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016, mdiSolicitadoFisco
};
// IPI CST
enum class TnfCstIpi {
    // The order doesn't follow the CST numbers: ipi49 has ordinal 1, ipi99 has 3 and ipi01 has 4.
    // Neither the code nor a numeric sort order can be taken from the ordinal.
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};
// indProc
enum class TnfIndicadorProcesso {
    // The ip prefix is shared with TnfIndicadorPagamento, where ipOutras differs from ipOutros by
    // one letter. Both enumerations are scoped, so a mix-up fails to compile as long as the type
    // name is written out.
    ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipCONFAZ, ipOutros
};
// CRT
enum class TnfCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI };
// indTot
enum class TnfIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
// mod of refECF
enum class TnfECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
// cSitTrib
enum class TnfISSQNcSitTrib {
    // The empty state comes first, so a value-initialized field starts as ISSQNcSitTribVazio and
    // not as one of the tax situations.
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA
};
// idDest
enum class TnfDestinoOperacao { doInterna, doInterestadual, doExterior };
// indFinal
enum class TnfConsumidorFinal { cfNao, cfConsumidorFinal };
// indPres
enum class TnfPresencaComprador {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
    pcPresencialForaEstabelecimento, pcOutros
};
// tPag
enum class TnfFormaPagamento {
    // fpOutro has ordinal 17 and four more members follow it, up to fpPagamentoPosterior with 21.
    // Comparisons such as "at least fpOutro" would catch those real payment forms too.
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
    fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario,
    fpDepositoBancario, fpPagamentoInstantaneo, fpTransfBancario, fpProgramaFidelidade, fpSemPagamento,
    fpRegimeEspecial, fpOutro, fpPagamentoInstantaneoEstatico, fpCreditoEmLojaPorDevolucao,
    fpFalhaHardware, fpPagamentoPosterior
};
// tBand
enum class TnfBandeiraCartao {
    // bcOutros, ordinal 27, means a brand that was informed but isn't listed. A brand that wasn't
    // informed is bcNaoInformado, and the two must stay distinct.
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura,
    bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard, bcGreenCard, bcHiper,
    bcJcB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo, bcValeCard, bcVerocheque, bcVR,
    bcTicket, bcOutros
};
// tpViaTransp
enum class TnfTipoViaTransp {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria, tvConduto,
    tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque
};
// tpIntermedio
enum class TnfTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
// indISS
enum class TnfindISS {
    // TindIntermed and TindImport also use the ii prefix, so the prefix alone doesn't tell which
    // enumeration a member belongs to.
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade, iiExigSuspDecisaoJudicial,
    iiExigSuspProcessoAdm
};
// tpAutor of an event
enum class TnfTipoAutor {
    taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros, taEmpresaSucessora
};
// indOp of the CSC administration request
enum class TnfIndOperacao { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
// indSomaPISST
enum class TIndSomaPISST { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
// indSomaCOFINSST
enum class TIndSomaCOFINSST { iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe };
// finNFe
enum class TnfFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnCredito, fnDebito };
// tpOp of a new vehicle
enum class TnfTipoOperacao { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
// condVeic
enum class TnfCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };
// tpArma
enum class TnfTipoArma { taUsoPermitido, taUsoRestrito };
// indEscala
enum class TnfIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };
// modFrete
enum class TnfModalidadeFrete {
    // mfSemFrete is last, with ordinal 5, so a value-initialized field means mfContaEmitente. A
    // document without freight has to set its member explicitly.
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente, mfProprioDestinatario,
    mfSemFrete
};
// tpAutorizacao of a delivery event
enum class TAutorizacao { taNaoPermite, taPermite, taNaoInformar };
// indIntermed
enum class TindIntermed { iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador };
// tpAto of a referenced process
enum class TtpAto {
    // Here the "none" member comes first, so value initialization gives taNenhum, the reverse of
    // TnfModalidadeFrete, where zero is a real choice.
    taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica, taAjusteSNIEF, taConvenioICMS
};
// indImport of origComb
enum class TindImport { iiNacional, iiImportado };
// motRedAdRem
enum class TmotRedAdRem { motTranspColetivo, motOutros };
// tpMotivo of a delivery-failure event
enum class TtpMotivo { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };

// The not-informed marker of modBCST, motDesICMS/motDesICMSST and tBand: the ordinal 255, no named
// member. The empty code converts to it (found) and it converts back to the empty code, so a field read
// empty is written empty again; the printed texts give the empty text for it.
inline constexpr int OrdinalNaoInformado = 255;
// Brace initialization from an int constant is allowed because a scoped enumeration has int as its
// underlying type, so 255 is a valid value of it. The named members end at ordinal 6; an array
// indexed by this type must check its bounds first.
inline constexpr TnfDeterminacaoBaseIcmsST dbisNaoInformado{OrdinalNaoInformado};
// Serves both motDesICMS and motDesICMSST, which share one type. It lies beyond the last named
// member, mdiSolicitadoFisco with ordinal 13.
inline constexpr TnfMotivoDesoneracaoICMS mdiNaoInformado{OrdinalNaoInformado};
// Beyond bcOutros, the last named member, so a loop from bcVisa to bcOutros doesn't reach it.
inline constexpr TnfBandeiraCartao bcNaoInformado{OrdinalNaoInformado};

// guiaTransito tpGuia
enum class TtpGuia { tpgNenhum, tpgGTA, tpgTTA, tpgDTA, tpgATV, tpgPTV, tpgGTV, tpgGuiaFlorestal };
// tpNFDebito
enum class TtpNFDebito {
    // The converters of this type look up by table position, so a member inserted or moved here
    // needs the same change in the row order of its table. tdNenhum holds ordinal 0 and is what
    // value initialization gives.
    tdNenhum, tdTransferenciaCreditoCooperativa, tdAnulacao, tdDebitosNaoProcessadas, tdMultaJuros,
    tdTransferenciaCreditoSucessao, tdPagamentoAntecipado, tdPerdaEmEstoque, tdDesenquadramentodoSN
};
// tpNFCredito
enum class TtpNFCredito {
    // Same rule as TtpNFDebito: member order and table order go together. The two lists are
    // separate types, so a debit reason can't be passed where a credit reason is expected.
    tcNenhum, tcMultaJuros, tcApropriacaoCreditoPresumido, tcRetorno, tcReducaoValores,
    tcTransferenciaCreditoSucessao
};
// CSTIS of the selective tax group
enum class TCSTIS { cstisNenhum, cstis000 };
// tpCredPresIBSZFM
enum class TTpCredPresIBSZFM {
    tcpNenhum, tcpSemCredito, tcpBensConsumoFinal, tcpBensCapital, tcpBensIntermediarios,
    tcpBensInformaticaOutros
};

// Settings without codes.
enum class TnfPercentualTributos { ptValorProdutos, ptValorNF, ptPersonalizado };
// Value initialization gives idaiSempre, so the setting is on unless it is set otherwise.
enum class TnfImprimeDescAcrescItem { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor { iuComercial, iuTributavel, iuComercialETributavel };
enum class TnfInformacoesDePagamento { eipNunca, eipAdicionais, eipQuadro };
// The value is a choice among four cases and not a flag set: fgtSempre, ordinal 3, covers
// production and homologation, but test it by equality and not by bits.
enum class TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };
// "Yes" comes first: iirSim is 0 and iirNao is 1. Converting the ordinal to bool would turn the
// meaning around, and a value-initialized field says yes.
enum class TnfindISSRet { iirSim, iirNao };
enum class TStatusFiscalNFe {
    stIdle, stNFeStatusServico, stNFeRecepcao, stNFeRetRecepcao, stNFeConsulta, stNFeCancelamento,
    stNFeInutilizacao, stNFeRecibo, stNFeCadastro, stNFeEmail, stNFeCCe, stNFeEvento, stConsNFeDest,
    stDownloadNFe, stAdmCSCNFCe, stDistDFeInt, stEnvioWebService
};

// Pair-list converters.

QString IndpagToStr(TnfIndicadorPagamento valor);
// ok is an output taken by reference, so the caller must pass a variable. When it comes back false
// the returned member is just the default and says nothing about the text.
TnfIndicadorPagamento StrToIndpag(bool& ok, const QString& texto);
QString modBCToStr(TnfDeterminacaoBaseIcms valor);
TnfDeterminacaoBaseIcms StrTomodBC(bool& ok, const QString& texto);
QString modBCSTToStr(TnfDeterminacaoBaseIcmsST valor);
// An empty text gives dbisNaoInformado with ok true, while an unknown text gives the default
// member with ok false. A reader that ignores ok would take a bad code for a real choice.
TnfDeterminacaoBaseIcmsST StrTomodBCST(bool& ok, const QString& texto);
QString motDesICMSToStr(TnfMotivoDesoneracaoICMS valor);
TnfMotivoDesoneracaoICMS StrTomotDesICMS(bool& ok, const QString& texto);
QString CstIpiToStr(TnfCstIpi valor);
TnfCstIpi StrToCstIpi(bool& ok, const QString& texto);
QString indProcToStr(TnfIndicadorProcesso valor);
TnfIndicadorProcesso StrToindProc(bool& ok, const QString& texto);
// crtRegimeNormal has two codes: the empty text (first pair, the default) and "3".
QString CRTToStr(TnfCRT valor);
// Both an empty and an unknown text give crtRegimeNormal, the first with ok true and the second
// with ok false. Only the flag tells a field left empty from an invalid code.
TnfCRT StrToCRT(bool& ok, const QString& texto);
QString indTotToStr(TnfIndicadorTotal valor);
TnfIndicadorTotal StrToindTot(bool& ok, const QString& texto);
QString ECFModRefToStr(TnfECFModRef valor);
TnfECFModRef StrToECFModRef(bool& ok, const QString& texto);
QString ISSQNcSitTribToStr(TnfISSQNcSitTrib valor);
TnfISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, const QString& texto);
QString DestinoOperacaoToStr(TnfDestinoOperacao valor);
TnfDestinoOperacao StrToDestinoOperacao(bool& ok, const QString& texto);
QString ConsumidorFinalToStr(TnfConsumidorFinal valor);
TnfConsumidorFinal StrToConsumidorFinal(bool& ok, const QString& texto);
QString PresencaCompradorToStr(TnfPresencaComprador valor);
TnfPresencaComprador StrToPresencaComprador(bool& ok, const QString& texto);
QString FormaPagamentoToStr(TnfFormaPagamento valor);
TnfFormaPagamento StrToFormaPagamento(bool& ok, const QString& texto);
QString BandeiraCartaoToStr(TnfBandeiraCartao valor);
TnfBandeiraCartao StrToBandeiraCartao(bool& ok, const QString& texto);
QString TipoViaTranspToStr(TnfTipoViaTransp valor);
TnfTipoViaTransp StrToTipoViaTransp(bool& ok, const QString& texto);
QString TipoIntermedioToStr(TnfTipoIntermedio valor);
TnfTipoIntermedio StrToTipoIntermedio(bool& ok, const QString& texto);
QString indISSToStr(TnfindISS valor);
TnfindISS StrToindISS(bool& ok, const QString& texto);
QString TipoAutorToStr(TnfTipoAutor valor);
TnfTipoAutor StrToTipoAutor(bool& ok, const QString& texto);
QString IndOperacaoToStr(TnfIndOperacao valor);
TnfIndOperacao StrToIndOperacao(bool& ok, const QString& texto);
QString indSomaPISSTToStr(TIndSomaPISST valor);
TIndSomaPISST StrToindSomaPISST(bool& ok, const QString& texto);
QString indSomaCOFINSSTToStr(TIndSomaCOFINSST valor);
TIndSomaCOFINSST StrToindSomaCOFINSST(bool& ok, const QString& texto);
QString FinNFeToStr(TnfFinalidadeNFe valor);
TnfFinalidadeNFe StrToFinNFe(bool& ok, const QString& texto);
QString tpOPToStr(TnfTipoOperacao valor);
TnfTipoOperacao StrTotpOP(bool& ok, const QString& texto);
QString condVeicToStr(TnfCondicaoVeiculo valor);
TnfCondicaoVeiculo StrTocondVeic(bool& ok, const QString& texto);
QString tpArmaToStr(TnfTipoArma valor);
TnfTipoArma StrTotpArma(bool& ok, const QString& texto);
QString IndEscalaToStr(TnfIndEscala valor);
TnfIndEscala StrToIndEscala(bool& ok, const QString& texto);
QString modFreteToStr(TnfModalidadeFrete valor);
TnfModalidadeFrete StrTomodFrete(bool& ok, const QString& texto);
QString AutorizacaoToStr(TAutorizacao valor);
TAutorizacao StrToAutorizacao(bool& ok, const QString& texto);
QString indIntermedToStr(TindIntermed valor);
TindIntermed StrToindIntermed(bool& ok, const QString& texto);
QString tpAtoToStr(TtpAto valor);
TtpAto StrTotpAto(bool& ok, const QString& texto);
QString indImportToStr(TindImport valor);
TindImport StrToindImport(bool& ok, const QString& texto);
QString motRedAdRemToStr(TmotRedAdRem valor);
TmotRedAdRem StrTomotRedAdRem(bool& ok, const QString& texto);
QString tpMotivoToStr(TtpMotivo valor);
TtpMotivo StrToTpMotivo(bool& ok, const QString& texto);

// Table-indexed converters.
QString IndicadorPagamentoToStr(TnfIndicadorPagamento valor);
// Second reader for TnfIndicadorPagamento, with another contract than StrToIndpag: it has no flag
// and raises an exception on an unknown text. Swapping one for the other changes how a bad
// document is handled.
TnfIndicadorPagamento StrToIndicadorPagamento(const QString& texto);
QString tpGuiaToStr(TtpGuia valor);
TtpGuia StrTotpGuia(const QString& texto);
QString tpNFDebitoToStr(TtpNFDebito valor);
TtpNFDebito StrTotpNFDebito(const QString& texto);
QString tpNFCreditoToStr(TtpNFCredito valor);
TtpNFCredito StrTotpNFCredito(const QString& texto);
// The invalid text leaves through the exception, so cstisNenhum as a result means that its own
// code was read, and not that the lookup failed.
TCSTIS StrToCSTIS(const QString& texto);
QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM valor);
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString& texto);

} // namespace tolv::fiscal
