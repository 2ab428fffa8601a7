#include "fiscal/sefaz/webservices/NFeConsulta.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "platform/toolkit/ChaveAcesso.h"

namespace tolv::fiscal {

TNFeConsulta::TNFeConsulta(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
}

TNFeConsulta::~TNFeConsulta() = default;

void TNFeConsulta::setNFeChave(const QString& AValue)
{
    if (AValue == FNFeChave)
        return;
    const QString chave = tolv::toolkit::LimparChaveAcesso(AValue);
    if (!tolv::toolkit::ValidarChaveAcesso(chave))
        throw EFiscalNFeException(QStringLiteral("Chave \"") + AValue + QStringLiteral("\" inválida."));
    FNFeChave = chave;
}

void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeConsulta;
    FPLayout = TLayOut::LayNfeConsulta;
    FPArqEnv = QStringLiteral("ped-sit");
    FPArqResp = QStringLiteral("sit");
    FverAplic.clear();
    FcStat = 0;
    FXMotivo.clear();
    FProtocolo.clear();
    FDhRecbto = {};
    Fversao.clear();
    FRetNFeDFe.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

bool TNFeConsulta::Executar()
{
    ServicoNaoDisponivel();
}

} // namespace tolv::fiscal
