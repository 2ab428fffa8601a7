#pragma once
// The authorisation request of a batch of documents of the component's list ("NFeAutorizacao4"):
// the batch number, the synchronous and compressed flags, and what the last answer said.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QDateTime>

namespace tolv::fiscal {

class TNotasFiscais;

class TNFeRecepcao : public TNFeWebService
{
public:
    TNFeRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeRecepcao() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeRecepcao"); }
    void Clear() override;
    bool Executar() override;

    // Written as idLote; read back trimmed.
    QString Lote() const { return FLote.trimmed(); }
    void setLote(const QString& Value) { FLote = Value; }
    bool Sincrono = false;
    bool Zipado = false;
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

protected:
    TNotasFiscais& FNotasFiscais;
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
