#pragma once
// What a backup holds, read from the books it restores into: the companies (CNPJ and name), the
// last sale and the moment of its last sale or document, and whether it holds data at all (a
// backup of the structure alone restores every table empty, even the rows every database of the
// program is created with). The file's own time says nothing: a backup copied from a pen drive or
// another disk gets a new one.
//
// Before a restore over the live books, the backup's content is set against them: another
// company's backup, or one without data, is refused; otherwise the user is told the backup's
// company and date and what the live books hold beyond it (sales, documents SEFAZ holds,
// contingency documents still to send), which the restore would lose.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tolv::db {
class Database;
}

namespace tolv::app {

struct TConteudoBackup
{
    QStringList CNPJs;      // the companies' CNPJ (digits only), by company code
    QString Empresa;        // the first company's name
    bool ComDados = false;  // false: the structure alone (a metadata-only backup)
    int UltimaVenda = 0;    // the highest sale code
    int Vendas = 0;
    QDateTime UltimoMovimento; // the last sale's or document's moment; invalid without sales

    static TConteudoBackup Ler(db::Database& ABanco);

    // "EMPRESA (CNPJ 11.222.333/0001-81)", or "nenhuma empresa".
    QString DescricaoEmpresa() const;
    // "dd/mm/yyyy hh:mm" of the last movement, or "nenhuma venda".
    QString DescricaoData() const;
};

// What the live books hold beyond a backup: the sales recorded after its last sale.
struct TAlemDoBackup
{
    int Vendas = 0;
    int DocumentosNaSefaz = 0;   // authorised (or denied) by SEFAZ
    int ContingenciaAEnviar = 0; // issued in contingency, not yet transmitted

    static TAlemDoBackup Ler(db::Database& ALivros, const TConteudoBackup& ABackup);
};

class TConferenciaRestore
{
public:
    TConferenciaRestore() = delete;

    // Why the backup may not replace the live books, in words; empty when it may.
    static QString Recusa(const TConteudoBackup& ABackup, const TConteudoBackup& ALivros);
    // The question asked before the live books are replaced.
    static QString Pergunta(const TConteudoBackup& ABackup, const TAlemDoBackup& APerdas);
};

} // namespace tolv::app
