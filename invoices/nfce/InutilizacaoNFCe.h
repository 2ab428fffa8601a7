#pragma once
// The disabling of a range of NFC-e numbers at SEFAZ and its record in the sales: every disabled
// number becomes (or marks) a sale row of the company's NFC-e of that series with code 'I'.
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
    // refused with their message before anything is sent. Then WebServices.Inutiliza with the
    // company's CNPJ; 102 records the numbers, deletes the request's "-inu.xml" file (only for a
    // 41-digit Id) and says which numbers of which series were disabled, under "Inutilizar NFC-e"
    // (true: the form closes). Another cStat answered without an exception: false. An exception: for cStat 563 (already disabled) the
    // numbers are recorded too; the message is raised again. ATela: the screen that waits for
    // SEFAZ (TEsperaSefaz, around the exchange alone, after the confirmation).
    bool Inutilizar(const TPedidoInutilizacao& APedido, QWidget* ATela = nullptr);

    // For every number from the first to the last (none when the last is below the first), the
    // company's NFC-e row (MODELO '65') of the series with that number gets code 'I' and the key
    // 'CHAVE NÃO GERADA'; without one a row is inserted: type 'NFCE', model '65', the series,
    // today, total 0, STATUS 'CANCELADO'. Each number is committed on its own.
    void RegistrarInutilizadas(int aSerie, int aInicial, int aFinal);

private:
    db::Database& FBanco;
    fiscal::TFiscalNFe& FFiscalNFe;
};

} // namespace tolv::invoices
