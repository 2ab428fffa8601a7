#pragma once
// The situation of one document asked for by its access key ("NFeConsultaProtocolo4").
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QDateTime>

namespace tolv::fiscal {

class TNotasFiscais;

class TNFeConsulta : public TNFeWebService
{
public:
    TNFeConsulta(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeConsulta() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeConsulta"); }
    void Clear() override;
    bool Executar() override;

    // The key characters of a valid access key; any other text raises EFiscalNFeException
    // "Chave "<text as written>" inválida.".
    QString NFeChave() const { return FNFeChave; }
    void setNFeChave(const QString& AValue);
    bool ExtrairEventos = false;

    // The cancellation protocol when the document is cancelled, else the authorisation protocol.
    QString Protocolo() const { return FProtocolo; }
    QDateTime DhRecbto() const { return FDhRecbto; }
    QString XMotivo() const { return FXMotivo; }
    QString versao() const { return Fversao; }
    TFiscalTipoAmbiente TpAmb() const { return FTpAmb; }
    QString verAplic() const { return FverAplic; }
    int cStat() const { return FcStat; }
    int cUF() const { return FcUF; }
    QString RetNFeDFe() const { return FRetNFeDFe; }

protected:
    TNotasFiscais& FNotasFiscais;
    QString FNFeChave;
    QString FProtocolo;
    QDateTime FDhRecbto;
    QString FXMotivo;
    QString Fversao;
    TFiscalTipoAmbiente FTpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString FverAplic;
    int FcStat = 0;
    int FcUF = 0;
    QString FRetNFeDFe;
};

} // namespace tolv::fiscal
