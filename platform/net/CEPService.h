#pragma once
// Address lookup by postcode for the register screens: the answer of the postcode service in a
// record the screens copy into their fields, the municipality translated into the program's own
// id (see LocalizadorMunicipio.h). One instance per process; used on the GUI thread.
#include "platform/net/FiscalCEP.h"

#include <QString>

namespace tolv::net {

struct TCEPDados
{
    QString CEP;           // "00000-000"
    QString Logradouro;    // street kind and name, trimmed
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString IBGE;
    int IDCidade = 0;      // MUNICIPIOS.COD_MUNIC, 0 when not found
    bool Sucesso = false;
    QString MensagemErro;
};

class TCEPService
{
public:
    static TCEPService& GetInstance();
    static void ReleaseInstance();

    QString LimparCEP(const QString& cep) const;
    bool ValidarCEP(const QString& cep) const;
    QString FormatarCEP(const QString& cep) const;
    // Never raises: a failure leaves Sucesso false and the text for the user in MensagemErro.
    void BuscarCEP(const QString& cep, TCEPDados& dados);

    // The postcode client and its settings (service address, time-out, proxy).
    TFiscalCEP& FiscalCEP() { return fiscalCEP_; }

private:
    TCEPService();
    ~TCEPService();
    friend struct TCEPServiceDeleter;

    TFiscalCEP fiscalCEP_;
};

} // namespace tolv::net
