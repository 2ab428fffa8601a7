#pragma once
// The NF-e layer over the web-service client template: the endpoint from the services catalogue,
// the versaoDados header of old layouts, the component's status while a call runs (the facade's
// TLS setting and the header element come back unchanged at the end), and the copying of an
// authorisation protocol into a document of the list. Every NF-e client (authorisation, result
// polling, protocol query, voiding, events, distribution) derives from it.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/sefaz/servicos/DFeWebService.h"
#include "fiscal/sefaz/ssl/SSLTipos.h"

#include <QDateTime>

namespace tolv::fiscal {

class NotaFiscal;
class TConfiguracoesNFe;
class TFiscalNFe;
class TNotasFiscais;

// An authorisation protocol as an answer gave it.
struct TDadosProtocolo
{
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    QString XML_prot; // the protNFe element
};

class TNFeWebService : public TDFeWebService
{
public:
    explicit TNFeWebService(TFiscalNFe& AOwner);
    ~TNFeWebService() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeWebService"); }
    TStatusFiscalNFe Status() const { return FPStatus; }
    TLayOut Layout() const { return FPLayout; }

    void Clear() override;
    // The error exit of the component: logs and raises unless the log handler marked it handled.
    void GerarException(const QString& Msg, const std::exception* E = nullptr) override;

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void EncerrarServico() override;
    QString GerarVersaoDadosSoap() override;

    TFiscalNFe& FiscalNFe() const { return FPFiscalNFe; }
    TConfiguracoesNFe& ConfiguracoesNFe() const { return *FPConfiguracoesNFe; }
    // A client whose requests are not built yet refuses to run.
    [[noreturn]] void ServicoNaoDisponivel() const;

    // The layout of a batch: its first document's, else the configured one.
    TnfVersaoDF VersaoDoLote(TNotasFiscais& Notas) const;
    // The address of a batch service (authorisation or result): the model, state and environment
    // of the first document (whose environment must be the configured one), the layout
    // LayoutAutorizacao when the batch's layout uses the authorisation services, else LayoutAntigo.
    void DefinirURLDoLote(TNotasFiscais& Notas, TnfVersaoDF VersaoDF, TLayOut LayoutAutorizacao, TLayOut LayoutAntigo,
                          TFiscalTipoAmbiente& TpAmb, int& cUF);
    // The first document of the list with that key (compared as key characters), or none.
    static NotaFiscal* NotaDaChave(TNotasFiscais& Notas, const QString& Chave);
    // Checks the digest (Geral.ValidarDigest) and copies the protocol into the document's procNFe;
    // raises EFiscalNFeException "DigestValue do documento <key> não confere." before copying.
    void GravarProtocolo(NotaFiscal& Nota, const TDadosProtocolo& Protocolo);
    // The document's final text becomes the nfeProc of its signed text and the protocol, saved
    // (Arquivos.Salvar; with SalvarApenasNFeProcessadas only a processed one) under its file name
    // and its standard name.
    void GerarNFeProc(NotaFiscal& Nota, const QString& XML_prot);

    TStatusFiscalNFe FPStatus = TStatusFiscalNFe::stIdle;
    TLayOut FPLayout = TLayOut::LayNfeStatusServico;
    TSSLType FOldSSLType = TSSLType::LT_all;
    QString FOldHeaderElement;

private:
    TFiscalNFe& FPFiscalNFe;
    TConfiguracoesNFe* FPConfiguracoesNFe;
};

// "1" production, "2" homologation.
QString AmbienteTexto(TFiscalTipoAmbiente Ambiente);

} // namespace tolv::fiscal
