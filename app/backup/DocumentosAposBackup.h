#pragma once
// What a restore cannot bring back: the fiscal documents the program kept in its document folders
// (the NF-e's and the NFC-e's generated XML, "<key>-nfe.xml") that were issued after the backup
// was made and that no sale of the restored database holds. SEFAZ may have authorised them while
// the restored books know nothing of their sales, their cash or their stock.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::db {
class Database;
}

namespace tolv::app {

struct TDocumentoSemVenda
{
    int Modelo = 0; // 55 NF-e, 65 NFC-e
    int Serie = 0;
    int Numero = 0;
    QString Chave;
    QDateTime Emissao;
    bool Autorizado = false; // the file carries SEFAZ's authorisation (100 or 150)
    QString Arquivo;
};

class TDocumentosAposBackup
{
public:
    TDocumentosAposBackup() = delete;

    // <base>/NFE/GERADAS and <base>/NFCE/GERADAS, where the NF-e and the NFC-e keep their documents.
    static QStringList PastasDocumentos();

    // The documents of APastas (and their subfolders) issued after ADesde whose key no sale of
    // ABanco holds (VENDAS.NFE_CHAVEACESSO), by emission. A file that is not such a document, or
    // whose name is not its own key, is passed over.
    static QList<TDocumentoSemVenda> SemVenda(db::Database& ABanco, const QDateTime& ADesde,
                                              const QStringList& APastas = PastasDocumentos());

    // What the user is told of them after a restore; empty when there are none.
    static QString Mensagem(const QList<TDocumentoSemVenda>& ADocumentos);
};

} // namespace tolv::app
