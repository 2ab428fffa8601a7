#pragma once
// The result of an asynchronous batch, asked for by its receipt number ("consReciNFe" to
// "NFeRetAutorizacao4") until SEFAZ has processed it: Executar waits, queries, and queries again
// while the batch is still being processed, then puts each protocol into its document.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <memory>

namespace tolv::fiscal {

class TNotasFiscais;
class TRetConsReciDFe;

class TNFeRetRecepcao : public TNFeWebService
{
public:
    TNFeRetRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeRetRecepcao() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeRetRecepcao"); }
    // Also resets the protocol data of the documents the previous answer had protocols for.
    void Clear() override;
    // Waits WebServices.AguardarConsultaRet (with AjustaAguardaConsultaRet, the batch's mean time
    // when the answer gave one), then queries up to Tentativas + 1 times, IntervaloTentativas (at
    // least one second) apart, while the answer is 105. True when the final answer (104) confirmed
    // at least one document; Msg then lists the documents it did not confirm.
    bool Executar() override;
    // One query of the receipt, without waiting first (a lot received some time ago, asked for
    // again): the final processing when the answer is 104, as Executar's. True when it confirmed
    // at least one document; the answer's code (NFeRetorno().cStat) tells 104, 105 (still
    // processing), 106 (receipt not found) and the rest, and cStat is 0 when the query got no answer.
    bool ConsultarUmaVez();

    // The receipt to query; read trimmed.
    QString Recibo() const { return FRecibo.trimmed(); }
    void setRecibo(const QString& Value) { FRecibo = Value; }

    QString Protocolo() const { return FProtocolo; }
    QString ChaveNFe() const { return FChaveNFe; }
    QString versao() const { return Fversao; }
    TFiscalTipoAmbiente TpAmb() const { return FTpAmb; }
    QString verAplic() const { return FverAplic; }
    int cStat() const { return FcStat; }
    int cUF() const { return FcUF; }
    QString xMotivo() const { return FxMotivo; }
    int cMsg() const { return FcMsg; }
    QString xMsg() const { return FxMsg; }
    // The answer of the last query.
    TRetConsReciDFe& NFeRetorno() { return *FNFeRetorno; }

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString MontarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    // The status stNFeRetRecepcao while the receipt is asked (stIdle after): with aAguardar, the
    // first wait and the retries of Executar; else one query. The final processing of a 104.
    bool Perguntar(bool aAguardar);
    // One query (the template's Executar), cStat cleared first: true while the lot is processing.
    bool Consultar();
    bool TratarRetornoFinal();

    TNotasFiscais& FNotasFiscais;
    TnfVersaoDF FVersaoDF = TnfVersaoDF::ve400;
    std::unique_ptr<TRetConsReciDFe> FNFeRetorno;
    QString FRecibo;
    QString FProtocolo;
    QString FChaveNFe;
    QString Fversao;
    TFiscalTipoAmbiente FTpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString FverAplic;
    int FcStat = 0;
    int FcUF = 0;
    QString FxMotivo;
    int FcMsg = 0;
    QString FxMsg;
};

} // namespace tolv::fiscal
