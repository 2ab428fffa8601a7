#pragma once
// The SEFAZ clients of the NF-e component, owned for its whole life, and the two requests the
// screens make through them: sending a batch (authorisation, then result polling when SEFAZ only
// received it) and voiding a range of numbers.
#include <QString>

#include <functional>
#include <memory>

namespace tolv::fiscal {

class TAdministrarCSCNFCe;
class TDistribuicaoDFe;
class TFiscalNFe;
class TNFeConsulta;
class TNFeEnvEvento;
class TNFeInutilizacao;
class TNFeRecepcao;
class TNFeRetRecepcao;

class TWebServices
{
public:
    explicit TWebServices(TFiscalNFe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TFiscalNFe& FiscalNFe() const { return FFiscalNFe; }
    TNFeRecepcao& Enviar() { return *FEnviar; }
    TNFeRetRecepcao& Retorno() { return *FRetorno; }
    TNFeConsulta& Consulta() { return *FConsulta; }
    TNFeInutilizacao& Inutilizacao() { return *FInutilizacao; }
    TNFeEnvEvento& EnvEvento() { return *FEnvEvento; }
    TDistribuicaoDFe& DistribuicaoDFe() { return *FDistribuicaoDFe; }
    TAdministrarCSCNFCe& AdministrarCSCNFCe() { return *FAdministrarCSCNFCe; }

    // The waits of the result polling (milliseconds); blocks the calling thread unless replaced.
    using TAguardar = std::function<void(unsigned Milissegundos)>;
    TAguardar Aguardar;
    // Called by Envia with the receipt of a lot SEFAZ received (103), before its result is asked
    // for: whoever sent it keeps the receipt, so the lot's result can be asked for later.
    std::function<void(const QString& Recibo)> AoReceberLote;

    // Sends the component's documents as one batch and, when SEFAZ answers with a receipt (also to
    // a synchronous request it only received), polls for the result. Raises with the answer's
    // reason when the batch is not authorised; false when a failed step was logged and the log
    // handler marked it handled.
    bool Envia(const QString& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(qint64 ALote, bool ASincrono = false, bool AZipado = false);
    // Voids the numbers NumeroInicial..NumeroFinal of the series. An invalid CNPJ/CPF raises
    // EFiscalNFeException "CNPJ: <digits>, inválido."; false when a failure was handled by the log.
    bool Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                   int NumeroInicial, int NumeroFinal);

private:
    TFiscalNFe& FFiscalNFe;
    std::unique_ptr<TNFeRecepcao> FEnviar;
    std::unique_ptr<TNFeRetRecepcao> FRetorno;
    std::unique_ptr<TNFeConsulta> FConsulta;
    std::unique_ptr<TNFeInutilizacao> FInutilizacao;
    std::unique_ptr<TNFeEnvEvento> FEnvEvento;
    std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
    std::unique_ptr<TAdministrarCSCNFCe> FAdministrarCSCNFCe;
};

} // namespace tolv::fiscal
