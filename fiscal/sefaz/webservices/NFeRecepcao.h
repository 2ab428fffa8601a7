#pragma once
// The authorisation request of the documents of the component's list as one batch ("enviNFe" to
// "NFeAutorizacao4"): synchronous (one document, the answer carries its protocol) or
// asynchronous (the answer carries a receipt to ask for the result with). An authorised
// document gets its protocol and its nfeProc final text, saved as the settings say.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QDateTime>

#include <memory>

namespace tolv::fiscal {

class TNotasFiscais;
class TretEnvDFe;
class TRetConsSitNFe;

class TNFeRecepcao : public TNFeWebService
{
public:
    TNFeRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeRecepcao() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeRecepcao"); }
    void Clear() override;
    // Refuses a compressed batch, more than one NFC-e (an NFC-e batch is always synchronous) or
    // more than 50 NF-e before anything is built; false when that refusal, or a later failure,
    // was handled by the log handler. Otherwise true for an authorised document (synchronous) or
    // a received batch (asynchronous, 103).
    bool Executar() override;

    // Written as idLote; read back trimmed.
    QString Lote() const { return FLote.trimmed(); }
    void setLote(const QString& Value) { FLote = Value; }
    bool Sincrono = false;
    bool Zipado = false;
    // The receipt of a received batch (also of a synchronous request SEFAZ only received).
    QString Recibo() const { return FRecibo.trimmed(); }

    QString versao() const { return Fversao; }
    TFiscalTipoAmbiente TpAmb() const { return FTpAmb; }
    QString verAplic() const { return FverAplic; }
    int cStat() const { return FcStat; }
    int cUF() const { return FcUF; }
    QString xMotivo() const { return FxMotivo; }
    QDateTime dhRecbto() const { return FdhRecbto; }
    int TMed() const { return FTMed; }
    QString Protocolo() const { return FProtocolo; }

    static QString MensagemZipado();
    // Also remembers that a failure was handled by the log handler, so Executar answers false.
    void GerarException(const QString& Msg, const std::exception* E = nullptr) override;

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    bool LeituraAssincrona() const;
    TnfModeloDF ModeloConfigurado() const;

    TNotasFiscais& FNotasFiscais;
    TnfVersaoDF FVersaoDF = TnfVersaoDF::ve400;
    std::unique_ptr<TRetConsSitNFe> FRetornoSincrono;
    std::unique_ptr<TretEnvDFe> FRetorno;
    bool FFalhaTratada = false;
    QString FLote;
    QString FRecibo;
    QString Fversao;
    TFiscalTipoAmbiente FTpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString FverAplic;
    int FcStat = 0;
    int FcUF = 0;
    QString FxMotivo;
    QDateTime FdhRecbto;
    int FTMed = 0;
    QString FProtocolo;
};

} // namespace tolv::fiscal
