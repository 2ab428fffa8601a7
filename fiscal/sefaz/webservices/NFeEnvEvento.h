#pragma once
// The sending of the component's event batch ("NFeRecepcaoEvento4"): the endpoint by event type
// (the key's state, "AN", "SVRS", the contingency services or the NFC-e EPEC of São Paulo), each
// event signed on its own, the request and every event detail validated against their schemas,
// each answer matched to its event, and the procEventoNFe of every registered event composed and
// saved in the event folder.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QStringList>

#include <memory>

namespace tolv::fiscal {

class TEventoNFe;
class TRetEventoNFe;

class TNFeEnvEvento : public TNFeWebService
{
public:
    TNFeEnvEvento(TFiscalNFe& AOwner, TEventoNFe& AEvento);
    ~TNFeEnvEvento() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeEnvEvento"); }
    void Clear() override;

    // The batch number; also the prefix of the saved files.
    qint64 idLote = 0;
    // The batch status of the last answer.
    int cStat() const { return FcStat; }
    QString xMotivo() const { return FxMotivo; }
    TFiscalTipoAmbiente TpAmb() const { return FTpAmb; }
    // The last answer as read; kept until the next call.
    const TRetEventoNFe& EventoRetorno() const { return *FEventoRetorno; }
    TRetEventoNFe& EventoRetorno() { return *FEventoRetorno; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for the batch status 128. Each event takes the answer with its key, type and sequence;
    // 135, 136 and 155 compose its procEventoNFe (saved with Arquivos.SalvarEvento).
    bool TratarResposta() override;
    QString MontarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    TEventoNFe& FEvento;
    std::unique_ptr<TRetEventoNFe> FEventoRetorno;
    int FcStat = 0;
    QString FxMotivo;
    TFiscalTipoAmbiente FTpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString FCNPJ;
    QString FIE;
    // Each sent evento as signed, in the order of the batch.
    QStringList FEventosAssinados;
};

} // namespace tolv::fiscal
