#pragma once
// What SEFAZ answered, after the backup, for documents the restored books hold: the restored
// books bring back each sale as the backup held it, while this computer's document and event
// folders keep what happened to it since. An NFC-e issued offline and transmitted after the
// backup has its authorised document (nfeProc) in the document folders; a document cancelled after
// the backup has its registered cancellation (procEventoNFe) in the event folders.
//
// The restore records each once: the authorisation as the NFC-e's transmission records one (its
// payments were booked when it was sold), and the cancellation by the cancellation road of its
// model (its row, stock, titles and the cash it gave back), which the invoices register
// (DefinirRegistroCancelamento) since it lies above this layer. The customer was paid back when
// the document was cancelled: the restore says so, and that nothing is to be handed back again.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tolv::db {
class Database;
}

namespace tolv::app {

struct TSituacaoAposBackup
{
    int Venda = 0;
    int Modelo = 0; // 55 NF-e, 65 NFC-e
    int Numero = 0;
    QString Chave;
    int CStat = 0;     // SEFAZ's code: of the authorisation, or of the cancellation's registration
    QString Protocolo;
    QString Motivo;
    QDateTime Data;    // when SEFAZ gave it (dhRecbto, dhRegEvento)
    QString Arquivo;   // the file it was read from
    QByteArray Texto;  // the file's text
    int Ambiente = 0;  // tpAmb of SEFAZ's registration of a cancellation
    bool Registrada = false; // recorded in the restored books
    // A cancellation file not taken (not signed by SEFAZ, of another key, of another environment
    // than the document's): nothing of it is recorded, and Falha says why.
    bool Recusada = false;
    bool Autorizada = false; // NaoConferidas: authorised (else issued in contingency, not transmitted)
    QString Falha;     // why it could not be recorded, in words
};

class TSituacoesAposBackup
{
public:
    TSituacoesAposBackup() = delete;

    // <base>/NFE/EVENTOS and the NFC-e's events folder.
    static QStringList PastasEventos();

    // The restored sales not yet transmitted (offline: NFE_TRANSMITIDO other than 'SIM', no
    // protocol) whose document of their key, authorised by SEFAZ (100 or 150, the key its own),
    // lies in APastas or their subfolders.
    static QList<TSituacaoAposBackup> Autorizadas(db::Database& ABanco, const QStringList& APastas);
    // Each recorded as the NFC-e's transmission records an authorisation: the file, the protocol,
    // code and reason, NFE_TRANSMITIDO 'SIM' and STATUS 'TRANSMITIDO', the authorised document kept
    // beside the sale; one transaction for all of them.
    static void RegistrarAutorizadas(db::Database& ABanco, QList<TSituacaoAposBackup>& AAutorizadas);

    // The restored sales not cancelled whose cancellation SEFAZ registered (135, 136, 155) lies in
    // APastas or their subfolders ("110111<key><seq>-procEventoNFe.xml", the event of that key).
    // Only an event SEFAZ signed (its registration's signature checked), of the sale's own key, and
    // registered in the environment (tpAmb) of the sale's own document is taken; any other such
    // file comes Recusada, with why.
    static QList<TSituacaoAposBackup> Canceladas(db::Database& ABanco, const QStringList& APastas = PastasEventos());

    // Books one cancellation SEFAZ already holds (the processed event in Texto) as the model's
    // cancellation road books one SEFAZ registered; raises, in words, when it cannot.
    using TRegistroCancelamento = std::function<void(db::Database& ABanco, const TSituacaoAposBackup& ACancelada)>;
    static void DefinirRegistroCancelamento(TRegistroCancelamento ARegistro);
    // Each through the registered road, on its own; one that fails keeps its Falha and the others go
    // on. One Recusada is not recorded.
    static void RegistrarCanceladas(db::Database& ABanco, QList<TSituacaoAposBackup>& ACanceladas);

    // The restore that just put these books in place, recorded in them (RESTAURACOES): now, the
    // copy's time when known (ACopia, its file's last write) and its file. A cancellation SEFAZ
    // registered before it was paid back to its customer then (UltimaRestauracao).
    static void RegistrarRestauracao(db::Database& ABanco, const QDateTime& ACopia, const QString& AArquivo,
                                     const QDateTime& AQuando = QDateTime::currentDateTime());
    // What a replacing restore does first with the books it put in place: brings them to this
    // program's schema (a backup of an earlier version lacks its later steps, the restores' table
    // among them), then records the restore (RegistrarRestauracao).
    static void PrepararRestaurado(db::Database& ABanco, const QDateTime& ACopia, const QString& AArquivo);
    // When the latest restore recorded in these books ended; invalid when they were never restored.
    static QDateTime UltimaRestauracao(db::Database& ABanco);

    // The restored sales whose later events the restore cannot look for, their document's file
    // being in none of APastas (the document folders were not brought from the old computer): a
    // document issued in contingency and not transmitted (SEFAZ may have authorised it since), and an
    // authorised one issued from the day before ADesde (the backup's last movement) on, not cancelled
    // (it may have been cancelled since). Autorizada tells which.
    static QList<TSituacaoAposBackup> NaoConferidas(db::Database& ABanco, const QDateTime& ADesde,
                                                    const QStringList& APastas);

    // What the user is told of them after a restore, with what to do of each one not recorded;
    // SEFAZ's times on the shop's clock (the issuing UF's); empty when there are none.
    static QString Mensagem(const QList<TSituacaoAposBackup>& AAutorizadas, const QList<TSituacaoAposBackup>& ACanceladas,
                            const QList<TSituacaoAposBackup>& ANaoConferidas = {});
};

} // namespace tolv::app
