#pragma once
// Company lookup by CNPJ for the register screens: the public registry services are asked in a
// fixed order (ReceitaWS, BrasilAPI, Minha Receita) until one answers; the answer goes into a
// record the screens copy into their fields, the municipality translated into the program's own
// id (see LocalizadorMunicipio.h). One instance per process; used on the GUI thread.
#include "platform/net/FiscalConsultaCNPJ.h"

#include <QDateTime>
#include <QString>

namespace tolv::net {

struct TCNPJDados
{
    QString CNPJ;                 // "00.000.000/0000-00"
    QString RazaoSocial;
    QString NomeFantasia;
    QDateTime DataAbertura;
    QString Situacao;
    QDateTime DataSituacao;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString CEP;
    QString IBGE_Municipio;
    int IDCidade = 0;             // MUNICIPIOS.COD_MUNIC, 0 when not found
    QString Telefone;
    QString Email;
    QString AtividadePrincipal;   // the main activity, then " | Secundários: " and the others
    QString CodigoAtividadePrincipal;
    QString NaturezaJuridica;
    bool Sucesso = false;
    QString MensagemErro;
    QString ProvedorUtilizado;    // "ReceitaWS", "BrasilAPI" or "MinhaReceita"
};

class TCNPJService
{
public:
    static TCNPJService& GetInstance();
    static void ReleaseInstance();

    QString LimparCNPJ(const QString& cnpj) const;
    // 14 digits, not all the same, both modulo-11 check digits right.
    bool ValidarCNPJ(const QString& cnpj) const;
    QString FormatarCNPJ(const QString& cnpj) const;
    // Never raises: a failure leaves Sucesso false and the text for the user in MensagemErro.
    void ConsultarCNPJ(const QString& cnpj, TCNPJDados& dados);

    // The registry client and its settings (each provider's address, time-out, proxy).
    TFiscalConsultaCNPJ& ConsultaCNPJ() { return consulta_; }

private:
    TCNPJService();
    ~TCNPJService();
    friend struct TCNPJServiceDeleter;

    bool ConsultarProvedor(const QString& cnpj, TProvedorConsultaCNPJ provedor);
    void PreencherDados(const QString& cnpj, TCNPJDados& dados);

    TFiscalConsultaCNPJ consulta_;
};

} // namespace tolv::net
