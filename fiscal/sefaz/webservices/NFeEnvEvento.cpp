#include "fiscal/sefaz/webservices/NFeEnvEvento.h"

#include "fiscal/sefaz/configuracao/Configuracoes.h"

namespace tolv::fiscal {

TNFeEnvEvento::TNFeEnvEvento(TFiscalNFe& AOwner, TEventoNFe& AEvento) : TNFeWebService(AOwner), FEvento(AEvento) {}

TNFeEnvEvento::~TNFeEnvEvento() = default;

void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeEvento;
    FPLayout = TLayOut::LayNFeEvento;
    FPArqEnv = QStringLiteral("ped-eve");
    FPArqResp = QStringLiteral("eve");
    FcStat = 0;
    FxMotivo.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
}

bool TNFeEnvEvento::Executar()
{
    ServicoNaoDisponivel();
}

} // namespace tolv::fiscal
