#pragma once
// The NFC-e security-code service ("AdministrarCSCNFCe"): asks SEFAZ for the company's active codes
// (ioConsultaCSC), for a new one (ioNovoCSC) or revokes one (ioRevogaCSC). The codes are secrets:
// neither the request nor the answer is saved to a file, and the log carries only the status.
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QList>

namespace tolv::fiscal {

// One code of the answer: its six-digit id and the code.
struct TDadosCSC
{
    QString idCsc;
    QString codigoCsc;
};

class TAdministrarCSCNFCe : public TNFeWebService
{
public:
    explicit TAdministrarCSCNFCe(TFiscalNFe& AOwner);
    ~TAdministrarCSCNFCe() override;

    QString NomeClasse() const override { return QStringLiteral("TAdministrarCSCNFCe"); }
    void Clear() override;

    // The first eight digits of the company's CNPJ (punctuation ignored).
    QString RaizCNPJ;
    TnfIndOperacao indOp = TnfIndOperacao::ioConsultaCSC;
    // The code to revoke (ioRevogaCSC only).
    int IdCSC = 0;
    QString CodigoCSC;

    // The answer.
    int cStat() const { return FcStat; }
    QString xMotivo() const { return FxMotivo; }
    TFiscalTipoAmbiente tpAmb() const { return FtpAmb; }
    const QList<TDadosCSC>& dadosCsc() const { return FdadosCsc; }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMsgLog() override;
    QString MontarMsgErro(const std::exception* E) override;

private:
    int FcStat = 0;
    QString FxMotivo;
    QString Fversao;
    TFiscalTipoAmbiente FtpAmb = TFiscalTipoAmbiente::taHomologacao;
    QList<TDadosCSC> FdadosCsc;
};

} // namespace tolv::fiscal
