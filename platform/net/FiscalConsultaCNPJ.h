#pragma once
// Company-registry lookup client: asks one public service (the chosen provider) for a CNPJ and
// reads its answer into one set of fields, whichever provider answered.
#include "platform/net/NetSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tolv::net {

enum class TProvedorConsultaCNPJ { cwsReceitaWS, cwsBrasilAPI, cwsMinhaReceita };

class TFiscalConsultaCNPJ
{
public:
    // "https://receitaws.com.br", "https://brasilapi.com.br", "https://minhareceita.org".
    static QString UrlPadrao(TProvedorConsultaCNPJ provedor);

    TFiscalConsultaCNPJ();

    TProvedorConsultaCNPJ Provedor() const { return provedor_; }
    void SetProvedor(TProvedorConsultaCNPJ provedor) { provedor_ = provedor; }
    // Each provider's address (scheme, host, port and an optional path prefix).
    QString UrlBase(TProvedorConsultaCNPJ provedor) const;
    void SetUrlBase(TProvedorConsultaCNPJ provedor, const QString& url);
    QString ProxyHost() const { return proxy_.host; }
    void SetProxyHost(const QString& host) { proxy_.host = host; }
    int ProxyPort() const { return proxy_.port; }
    void SetProxyPort(int port) { proxy_.port = port; }
    void SetProxyLogin(const QString& user, const QString& password);
    int TimeoutMs() const { return timeoutMs_; }
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Asks the current provider for the company with these 14 digits. True when it answered with
    // the company; false when it answered that it does not know it or with an error status (the
    // fields are then empty). Raises ArgumentError for a text that is not 14 digits, NetError when
    // the provider cannot be reached, core::Error when its answer does not read.
    bool Consulta(const QString& cnpj);

    // Results of the last Consulta.
    QString RazaoSocial;
    QString Fantasia;
    QDateTime Abertura;
    QString Situacao;
    QDateTime DataSituacao;
    QString Endereco;          // street kind and name
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString CEP;               // "00000-000"
    QString IBGE_Municipio;    // empty when the provider does not give it (ReceitaWS)
    QString Telefone;
    QString EndEletronico;
    QString CNAE1;             // "00.00-0-00 Descrição"
    QStringList CNAE2;         // the secondary activities in the same form
    QString NaturezaJuridica;  // "000-0 - Descrição"

private:
    void Limpar();
    bool LerReceitaWS(const QByteArray& resposta);
    bool LerDadosAbertos(const QByteArray& resposta, const QString& servico);

    TProvedorConsultaCNPJ provedor_ = TProvedorConsultaCNPJ::cwsReceitaWS;
    QString urls_[3];
    ProxySettings proxy_;
    int timeoutMs_ = 15000;
};

} // namespace tolv::net
