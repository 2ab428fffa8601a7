#pragma once
// What a restore finds beyond the backup: the fiscal documents the program kept in its document
// folders (the NF-e's and the NFC-e's generated XML, "<key>-nfe.xml") that were issued after the
// backup's last movement and that no sale of the restored database holds. SEFAZ may have
// authorised them while the restored books know nothing of their sales, their cash or their stock.
//
// They are kept (Manter): an NFC-e issued in contingency and never authorised is brought back as
// a sale to transmit (its signed document kept beside it, sent as it was printed), and the
// company's numbering is moved past every number such a document holds, so no number is drawn
// again for another document. The restored books' document paths of another base folder of this
// computer are moved under this one, so no document of these books is written into another
// shop's folders.
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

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
    bool Contingencia = false; // issued offline (tpEmis 9) and not authorised
    int CNF = 0;
    QString CNPJ; // the issuer's, from the key
    core::Currency Valor; // vNF
    QString Arquivo;
    int Venda = 0; // the sale it was brought back as (Manter); 0 when none
};

class TDocumentosAposBackup
{
public:
    TDocumentosAposBackup() = delete;

    // <base>/NFE/GERADAS and <base>/NFCE/GERADAS, where the NF-e and the NFC-e keep their documents.
    static QStringList PastasDocumentos();
    // Every file of APastas and their subfolders (a folder named twice walked once) whose name
    // matches AFiltro and ANome, with the access key ANome's first capture gives (checked as a
    // key): pairs of key and path.
    static QList<std::pair<QString, QString>> ArquivosPorChave(const QStringList& APastas, const QString& AFiltro,
                                                               const QRegularExpression& ANome);

    // The documents of APastas (and their subfolders) issued after ADesde whose key no sale of
    // ABanco holds (VENDAS.NFE_CHAVEACESSO), by emission. A file that is not such a document, or
    // whose name is not its own key, is passed over; so is a document neither authorised nor
    // issued offline whose number SEFAZ holds under another key (an authorised file found, or a
    // sale of ABanco with its protocol): SEFAZ refused it (539).
    static QList<TDocumentoSemVenda> SemVenda(db::Database& ABanco, const QDateTime& ADesde,
                                              const QStringList& APastas = PastasDocumentos());

    // Before the live books are replaced: the documents kept beside their sales recorded after the
    // backup's last sale (the authorised one when SEFAZ answered, else the signed one), written
    // into this computer's document folders when no file of their name is there, so the scan after
    // the restore finds them even when their own files are on another terminal. How many were
    // written.
    static int GuardarDosLivros(db::Database& ALivros, int AUltimaVendaDoBackup);

    // The documents of the restored books' companies kept: a contingency NFC-e becomes a sale to
    // transmit (Venda set), and each company's NF-e and NFC-e numbering of the document's series
    // moves past its number; all in one transaction. The paths the restored sales recorded under
    // another base folder of this computer are moved under this one (AjustarCaminhos) first.
    static void Manter(db::Database& ABanco, QList<TDocumentoSemVenda>& ADocumentos);

    // The sales' recorded document paths (NFE_ARQUIVO, NFE_ARQUIVO_REGISTRO) that lie on this
    // computer outside its base folder, in another base folder's NF-e or NFC-e folders, moved to the
    // same place under this base folder. How many sales changed.
    static int AjustarCaminhos(db::Database& ABanco);
    // The same for one path; the path as it is when it needs no change.
    static QString CaminhoNestaBase(const QString& ACaminho);

    // The live books' NF-e and NFC-e numbering, per company CNPJ, read before they are replaced, and
    // given back to the restored books' companies of the same CNPJ where it is ahead: no number the
    // live books drew is drawn again, whether or not its document is found.
    struct TNumeracao
    {
        QString CNPJ;
        int NFe = 0;
        int NFCe = 0;
    };
    static QList<TNumeracao> LerNumeracao(db::Database& ALivros);
    static void ManterNumeracao(db::Database& ABanco, const QList<TNumeracao>& ANumeracao);

    // What the user is told of them after a restore; empty when there are none.
    static QString Mensagem(const QList<TDocumentoSemVenda>& ADocumentos);
};

} // namespace tolv::app
