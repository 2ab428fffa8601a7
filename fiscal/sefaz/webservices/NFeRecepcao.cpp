#include "fiscal/sefaz/webservices/NFeRecepcao.h"

#include "fiscal/sefaz/configuracao/Configuracoes.h"

namespace tolv::fiscal {

TNFeRecepcao::TNFeRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
}

TNFeRecepcao::~TNFeRecepcao() = default;

void TNFeRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeRecepcao;
    FPLayout = TLayOut::LayNfeRecepcao;
    FPArqEnv = QStringLiteral("env-lot");
    FPArqResp = QStringLiteral("rec");
    Fversao.clear();
    FTMed = 0;
    FverAplic.clear();
    FcStat = 0;
    FxMotivo.clear();
    FRecibo.clear();
    FdhRecbto = {};
    FProtocolo.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

bool TNFeRecepcao::Executar()
{
    ServicoNaoDisponivel();
}

} // namespace tolv::fiscal
