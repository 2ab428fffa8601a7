#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"

#include "fiscal/sefaz/configuracao/Configuracoes.h"

namespace tolv::fiscal {

TNFeRetRecepcao::TNFeRetRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
}

TNFeRetRecepcao::~TNFeRetRecepcao() = default;

void TNFeRetRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeRetRecepcao;
    FPLayout = TLayOut::LayNfeRetRecepcao;
    FPArqEnv = QStringLiteral("ped-rec");
    FPArqResp = QStringLiteral("pro-rec");
    FverAplic.clear();
    FcStat = 0;
    FxMotivo.clear();
    Fversao.clear();
    FxMsg.clear();
    FcMsg = 0;
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

bool TNFeRetRecepcao::Executar()
{
    ServicoNaoDisponivel();
}

} // namespace tolv::fiscal
