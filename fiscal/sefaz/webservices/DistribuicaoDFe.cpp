#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"

namespace tolv::fiscal {

TDistribuicaoDFe::TDistribuicaoDFe(TFiscalNFe& AOwner) : TNFeWebService(AOwner) {}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stDistDFeInt;
    FPLayout = TLayOut::LayDistDFeInt;
    FPArqEnv = QStringLiteral("con-dist-dfe");
    FPArqResp = QStringLiteral("dist-dfe");
}

bool TDistribuicaoDFe::Executar()
{
    ServicoNaoDisponivel();
}

} // namespace tolv::fiscal
