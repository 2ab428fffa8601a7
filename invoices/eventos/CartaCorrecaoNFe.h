#pragma once
// The correction letter (CC-e) of an authorised NF-e of the list: the refusals before the dialog,
// the text as SEFAZ measures it (line breaks as blanks, trimmed, double blanks as one), the
// characters the memo admits, the counter and the checks of "Confirmar", and the letter sent with
// the next sequence number of the NF-e's letters, which the protocol query of its key lists, never
// twice while SEFAZ may hold it (the sequence and text last sent are recorded in the sale's row).
#include "invoices/eventos/EventoSefazNFe.h"

#include <QColor>
#include <QMap>

#include <optional>

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

struct TNotaFiscalVenda;

enum class TRecusaCartaCorrecao { Nenhuma, NaoTransmitida, JaCancelada, Denegada };

class TCartaCorrecaoNFe
{
public:
    static constexpr int Minimo = 15;
    static constexpr int Maximo = 1000;

    TCartaCorrecaoNFe(db::Database& ABanco, fiscal::TFiscalNFe& ANFe);

    static TRecusaCartaCorrecao Conferir(const TNotaFiscalVenda& ANota);
    static QString TextoRecusa(TRecusaCartaCorrecao ARecusa);
    static QString TituloRecusa(TRecusaCartaCorrecao ARecusa);

    // The memo admits Backspace, Enter and the characters 32 to 126 and 192 to 255.
    static bool CaractereAceito(QChar ACaractere);
    // Line breaks as blanks, trimmed, every two blanks in a row as one (one pass).
    static QString TextoMedido(const QString& ATexto);
    // The counter's text and colour for the memo's text.
    static QString Contador(const QString& ATexto);
    static QColor CorContador(const QString& ATexto);
    // Empty when "Confirmar" accepts the text; else the message.
    static QString Validar(const QString& ATexto);

    // 1 + the highest sequence among the correction letters the protocol query of the key lists
    // (1 when none). A failed query raises fiscal::EMensagemSefaz with its failure in words.
    int ProximaSequencia(const QString& AChave);

    // Sends the letter (the measured text) for the sale's NF-e, never twice: the protocol query
    // of the key comes first (a failed query sends nothing); when the letter in force at SEFAZ
    // already has this text (an earlier send whose answer was lost), its registration is recorded
    // and nothing is sent. Otherwise the letter takes the next sequence after those SEFAZ lists,
    // or the sequence of the letter last sent (NFE_CCE_SEQUENCIA, recorded with its text before
    // every send) when SEFAZ does not list that one yet and its text is this one, so SEFAZ, which
    // keeps one event per sequence, answers a duplicate (looked up by eventonfe::RespostaRegistrada)
    // rather than registering a second letter. Once SEFAZ registered it (135, 136) the row keeps
    // its sequence and text and " [Carta de Correção Enviada]" in NFE_SITUACAOSEFAZ, and the letter's
    // processed event is kept beside the sale in the same transaction (it replaces an earlier
    // letter's), so its printout comes out on any terminal and after a restore. Every failure
    // is told by TMensagemSefaz as fiscal::EMensagemSefaz: no answer (it may be registered), never
    // reached SEFAZ, a duplicate it could not confirm, a refusal with its code and reason (logged).
    // The session's company.
    TRespostaEvento Enviar(int ACodigo, const QString& ATexto, const QDateTime& ADataEvento);

private:
    // A letter the protocol query lists, by sequence: its measured text and, when SEFAZ registered
    // it, the registration.
    struct TCartaRegistrada
    {
        QString Correcao;
        std::optional<TRespostaEvento> Registro;
    };
    // The letters the protocol query of the key lists; a query that cannot be made raises.
    QMap<int, TCartaRegistrada> CartasRegistradas(const QString& AChave);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FNFe;
};

} // namespace tolv::invoices
