#pragma once
// The sending of the component's event batch ("NFeRecepcaoEvento4").
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

namespace tolv::fiscal {

class TEventoNFe;

class TNFeEnvEvento : public TNFeWebService
{
public:
    TNFeEnvEvento(TFiscalNFe& AOwner, TEventoNFe& AEvento);
    ~TNFeEnvEvento() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeEnvEvento"); }
    void Clear() override;
    bool Executar() override;

    // The batch number; also the prefix of the saved files.
    qint64 idLote = 0;
    // The batch status of the last answer.
    int cStat() const { return FcStat; }
    QString xMotivo() const { return FxMotivo; }
    TFiscalTipoAmbiente TpAmb() const { return FTpAmb; }

protected:
    TEventoNFe& FEvento;
    int FcStat = 0;
    QString FxMotivo;
    TFiscalTipoAmbiente FTpAmb = TFiscalTipoAmbiente::taHomologacao;
};

} // namespace tolv::fiscal
