#pragma once
// The result of an asynchronous batch, asked for by its receipt number ("NFeRetAutorizacao4").
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

namespace tolv::fiscal {

class TNotasFiscais;

class TNFeRetRecepcao : public TNFeWebService
{
public:
    TNFeRetRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeRetRecepcao() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeRetRecepcao"); }
    void Clear() override;
    bool Executar() override;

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

protected:
    TNotasFiscais& FNotasFiscais;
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
