#pragma once
// The NF-e layer over the web-service client template: the component's status while a call runs,
// the layout the services catalogue is asked about, and the NF-e settings. Every NF-e client
// (authorisation, result polling, protocol query, voiding, events, distribution) derives from it.
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/sefaz/servicos/DFeWebService.h"

namespace tolv::fiscal {

class TConfiguracoesNFe;
class TFiscalNFe;

class TNFeWebService : public TDFeWebService
{
public:
    explicit TNFeWebService(TFiscalNFe& AOwner);
    ~TNFeWebService() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeWebService"); }
    TStatusFiscalNFe Status() const { return FPStatus; }
    TLayOut Layout() const { return FPLayout; }

    // The error exit of the component: logs and raises unless the log handler marked it handled.
    void GerarException(const QString& Msg, const std::exception* E = nullptr) override;

protected:
    TFiscalNFe& FiscalNFe() const { return FPFiscalNFe; }
    TConfiguracoesNFe& ConfiguracoesNFe() const { return *FPConfiguracoesNFe; }
    // A client whose requests are not built yet refuses to run.
    [[noreturn]] void ServicoNaoDisponivel() const;

    TStatusFiscalNFe FPStatus = TStatusFiscalNFe::stIdle;
    TLayOut FPLayout = TLayOut::LayNfeStatusServico;

private:
    TFiscalNFe& FPFiscalNFe;
    TConfiguracoesNFe* FPConfiguracoesNFe;
};

} // namespace tolv::fiscal
