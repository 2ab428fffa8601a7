#include "fiscal/sefaz/webservices/NFeWebService.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"

namespace tolv::fiscal {

TNFeWebService::TNFeWebService(TFiscalNFe& AOwner)
    : TDFeWebService(AOwner), FPFiscalNFe(AOwner), FPConfiguracoesNFe(&AOwner.Configuracoes())
{
}

TNFeWebService::~TNFeWebService() = default;

void TNFeWebService::GerarException(const QString& Msg, const std::exception* E)
{
    TDFeWebService::GerarException(Msg, E);
}

void TNFeWebService::ServicoNaoDisponivel() const
{
    throw EFiscalDFeException(QStringLiteral("Serviço não disponível: ") + NomeClasse());
}

} // namespace tolv::fiscal
