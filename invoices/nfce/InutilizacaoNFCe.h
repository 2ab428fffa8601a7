#pragma once
// The disabling of a range of NFC-e numbers at SEFAZ and its record in the sales: every disabled
// number becomes (or marks) a sale row of the company's NFC-e of that series with code 'I', and
// the NFC-e counter moves past them. A number a kept NFC-e holds is never voided.
#include <QString>

class QWidget;

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

// The form's fields as typed (digits only, possibly empty).
struct TPedidoInutilizacao
{
    QString Ano;
    QString Modelo;
    QString Serie;
    QString NumeroInicial;
    QString NumeroFinal;
    QString Justificativa;
};

class TInutilizacaoNFCe
{
public:
    TInutilizacaoNFCe(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe);

    // "Ok" of the form. A justification under 15 characters and a blank or non-numeric field are
    // refused with their message before anything is sent; so are a range whose start is above its
    // end, a model other than 65 (NF-e
    // numbers are voided on the NF-e list) and a range in which a
    // kept NFC-e of the series holds a number (named in the refusal; nothing changes). The
    // confirmation names the numbers a range ahead of the counter leaves unused (LacunaAntes). Then
    // WebServices.Inutiliza with the company's CNPJ; 102 books the numbers (RegistrarInutilizadas),
    // deletes the request's "-inu.xml" file (only for a 41-digit Id) and says which numbers of which
    // series were voided, under "Inutilizar NFC-e" (true: the form closes). SEFAZ's refusal raises
    // core::UserMessageError with its code and reason in words (563, already voided, books the
    // numbers first); a failure without an answer raises it with the connection in words. ATela:
    // the screen that waits for SEFAZ (TEsperaSefaz, around the exchange alone, after the
    // confirmation).
    bool Inutilizar(const TPedidoInutilizacao& APedido, QWidget* ATela = nullptr);

    // The voided numbers booked as the company's NFC-e (model 65) of the series, in one transaction:
    // app::TNumerosGuardados::RegistrarInutilizados (a row holding no kept document is marked 'I',
    // else one inserted; the NFC-e counter moved past the range for the company's series).
    void RegistrarInutilizadas(int aSerie, int aInicial, int aFinal);

private:
    // The numbers a range starting at aInicial leaves behind in words, when the series is the
    // company's NFC-e series and the range starts past the number after its counter; empty
    // otherwise.
    QString LacunaAntes(int aEmpresa, int aSerie, int aInicial);
    // The kept NFC-e of the range in words; empty when none.
    QString DocumentosNaFaixa(int aEmpresa, int aSerie, int aInicial, int aFinal);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FFiscalNFe;
};

} // namespace tolv::invoices
