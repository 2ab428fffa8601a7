#pragma once
// What the NF-e events of the list share: the stored XML loaded into the component's emptied
// document list, the batch number, the first answer of an event sent and whether SEFAZ registered
// it, and the stored events of an NF-e read back for their printouts.
#include "finance/caixa/GavetaCaixa.h"
#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db
namespace tolv::fiscal {
class TFiscalNFe;
class NotaFiscal;
} // namespace tolv::fiscal

namespace tolv::invoices {

struct TRespostaEvento
{
    int cStat = 0;
    QString Protocolo;
    QString Motivo;
    // A duplicate (573) whose registration could not be confirmed: why, in words (the query's
    // failure, or that it does not list the event yet); empty otherwise.
    QString Falha;
    // The sale's cash given back once its cancellation was recorded (TGavetaCaixa::CobrirEstornoVenda):
    // what left each drawer, the cash they no longer held booked as a supply, what this terminal
    // owes until its next opening.
    finance::TDevolucaoVenda Devolucao;
    // When SEFAZ registered the event, as the key's protocol query listed it (dhRegEvento): a
    // duplicate resolved, or a cancellation found already registered; invalid otherwise.
    QDateTime Registro;
    // The restore of these books that ended after Registro (RestauracaoPosterior): the customer was
    // paid back when SEFAZ registered the cancellation, before the books went back to a copy that
    // did not know it. Invalid otherwise.
    QDateTime Restauracao;
    // The issuing UF (IBGE code, the key's first two digits): the clock its times are told on.
    int UF = 0;
};

// A cancellation SEFAZ registered before, whose processed event this computer already keeps (a
// restore found it in the event folders): recorded as SEFAZ gave it, nothing asked of the user or
// of SEFAZ. Its customer was paid back when it was registered.
struct TCancelamentoRegistrado
{
    TRespostaEvento Resposta;
    QByteArray Evento;   // the procEventoNFe, kept beside the sale
    QDateTime Data;      // when SEFAZ registered it
};

// Who records an event in the books (the row's CANCELAMENTO_USUARIO, the stock movements' user).
struct TAutorEvento
{
    int UsuarioID = 0;
    QString Nome;
};

namespace eventonfe {

// The author of an event recorded now, read in the writing transaction: the user logged in; with
// nobody logged in (a restore chosen at the first start records what SEFAZ registered after the
// backup) the restore, "RESTAURAÇÃO DO BACKUP", booked to the books' first active administrator
// (else their first user). core::Error in words when the books hold no user at all.
TAutorEvento AutorDoEvento(db::Transaction& ATransacao);

// Empties the component's document list and loads the XML file; core::Error "Erro ao carregar o
// arquivo XML da NFe!" when nothing was loaded.
fiscal::NotaFiscal& CarregarXML(fiscal::TFiscalNFe& ANFe, const QString& ACaminho);
// The batch number of an event: the date-time of the batch (yyyyMMddhhmmss) as a number, above
// every number given before, so the message files of two events, named by their batch, never take
// each other's place.
qint64 NumeroLote();
// The first event answer of the last batch sent (the batch's own status when it has none).
TRespostaEvento PrimeiraResposta(fiscal::TFiscalNFe& ANFe);
// Whether an event answer says SEFAZ registered the event: 135 (registered and linked to the
// document), 136 (registered, not linked) or 155 (a cancellation registered out of time).
bool EventoRegistrado(int cStat);
// Whether the answer RespostaRegistrada gave a cancellation says SEFAZ cancelled the document: the
// event registered, or the key query's cancelled situation (101, 151, 155).
bool CancelamentoRegistrado(int cStat);
// The cancellation of the key AChave just registered, processed (procEventoNFe) as its file holds
// it: the event batch's answer, else the file the protocol query wrote into the component's events
// folder (an earlier answer was lost); empty when there is none.
QByteArray CancelamentoProcessado(fiscal::TFiscalNFe& ANFe, const QString& AChave);
// The same for the correction letter of sequence ASequencia of the key AChave just registered.
QByteArray CartaCorrecaoProcessada(fiscal::TFiscalNFe& ANFe, const QString& AChave, int ASequencia);
// The first event of the last batch sent as SEFAZ holds it. A registration is taken as it came.
// A duplicate (573: SEFAZ already holds an event of that key, type and sequence, as when the
// answer of an earlier send was lost) is looked up in the protocol query of the key: when the
// query lists that event registered, its registration is the answer (code, protocol and reason)
// and the query's events are written to their files, this one's among them. A cancellation whose
// query says the document is cancelled (101, 151, 155) without listing it is registered all the
// same: that code, the cancellation's protocol when the answer carries one, and the reason saying
// the query confirmed it. Otherwise the 573 stays the answer, its reason followed by what the query
// said or why it could not be made. The query empties the component's document list. Any other
// answer is returned as it came.
TRespostaEvento RespostaRegistrada(fiscal::TFiscalNFe& ANFe);
// Whether SEFAZ already holds the document of that key cancelled, asked by its protocol query
// (which writes the events it lists to their files and empties the component's document list):
// the cancellation as RespostaRegistrada records it (the registered event, else the query's 101,
// 151 or 155); nothing when SEFAZ holds the document not cancelled. A query that cannot be made
// raises as the query does.
std::optional<TRespostaEvento> CancelamentoNaSefaz(fiscal::TFiscalNFe& ANFe, const QString& AChave);
// The latest restore of these books (app::TSituacoesAposBackup::UltimaRestauracao) when it ended
// after ARegistro, SEFAZ's registration of a cancellation: the books were put back to a copy that
// did not know the cancellation, whose customer was paid back when it was registered. Invalid when
// ARegistro is, when the books were never restored and when the registration is the later.
QDateTime RestauracaoPosterior(db::Database& ABanco, const QDateTime& ARegistro);
// What the cashier is told of a cancellation's money: ADevolucao's text (what to hand back, from
// which drawer, what stays owed); for a cancellation registered before the restore ARestauracao,
// that SEFAZ registered it on ARegistro, before the restore, so the money went back to the
// customer then and nothing is to be handed back again, its money out of the books' drawer once.
// Both times on the shop's clock: the zone of the issuing UF AUF (IBGE code, the key's first two
// digits).
QString TextoDevolucao(const finance::TDevolucaoVenda& ADevolucao, const QDateTime& ARegistro,
                       const QDateTime& ARestauracao, int AUF);
// The drawer's check of a cancellation, made before anything is sent: the sale's cash must go
// back out of the drawers it came into (TGavetaCaixa::ConferirEstornoVenda, under the shifts'
// locks, waited for in words while another terminal writes them, refused with
// finance::TMovimentoConcorrente past every attempt). When a drawer no longer holds it, SEFAZ is
// asked first whether it already cancelled the document (CancelamentoNaSefaz: an earlier send
// whose answer was lost): then that cancellation is returned, to be recorded whatever the drawer
// holds. Otherwise nothing: the drawer holds the
// cash. A drawer short of it for a document SEFAZ holds not cancelled raises the drawer's
// TSaldoInsuficienteCaixa; a query that cannot be made raises fiscal::EMensagemSefaz with the
// drawer's warning and the query's failure in words (aDocumento, aNumero, aChave and aConcluir
// name the document and what completes the cancellation).
std::optional<TRespostaEvento> ConferirGaveta(db::Database& ABanco, fiscal::TFiscalNFe& ANFe, int AVenda,
                                              const QString& ADocumento, int ANumero, const QString& AChave,
                                              const QString& AConcluir);
// A cancellation SEFAZ registered that could not be recorded here because another terminal kept the
// sale's shift or stock busy past every attempt (finance::TMovimentoConcorrente): what happened and what
// completes it (aConcluir, the screen's command), for aDocumento ("NFC-e", "NF-e") number aNumero.
QString RegistradoSemGravar(const QString& ADocumento, int ANumero, const QString& AConcluir);
// A cancellation SEFAZ registered whose recording here failed (ACausa, the failure's words), rolled
// back whole: that nothing of it was written (the sale, its cash, titles and stock as they were)
// and what records it once (aConcluir: SEFAZ answers that it already holds it).
QString RegistradoSemGravar(const QString& ADocumento, int ANumero, const QString& ACausa, const QString& AConcluir);
// The events of the NF-e of that key kept in their files (TdmNFe::ArquivosEventos), read into the
// component's emptied event list for their printouts: its correction letters by sequence, then
// its cancellation. Returns how many were read; a file that cannot be read is left out.
int CarregarEventosArmazenados(fiscal::TFiscalNFe& ANFe, const QString& AChave);
// The same for the sale AVenda: its cancellation kept beside it is written back into the events
// folder of its key (TdmNFe::PastaEventos) first when its file is not there or no longer holds it
// (TRegistroVenda::Cancelamento), and its last correction letter kept beside it when no file of
// its name is there (TRegistroVenda::CartaCorrecao).
int CarregarEventosArmazenados(db::Database& ABanco, int AVenda, fiscal::TFiscalNFe& ANFe, const QString& AChave);

} // namespace eventonfe
} // namespace tolv::invoices
