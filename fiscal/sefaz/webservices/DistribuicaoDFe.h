#pragma once
// The national distribution of the documents and events that name the interested party
// ("NFeDistribuicaoDFe"): by the last NSU received, by one NSU or by one access key.
#include "fiscal/sefaz/webservices/NFeWebService.h"

namespace tolv::fiscal {

class TDistribuicaoDFe : public TNFeWebService
{
public:
    explicit TDistribuicaoDFe(TFiscalNFe& AOwner);
    ~TDistribuicaoDFe() override;

    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }
    void Clear() override;
    bool Executar() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;
};

} // namespace tolv::fiscal
