#pragma once
// The correction letter (CC-e) of an authorised NF-e of the list: the refusals before the dialog,
// the text as SEFAZ measures it (line breaks as blanks, trimmed, double blanks as one), the
// characters the memo admits, the counter and the checks of "Confirmar", and the letter sent with
// the next sequence number of the NF-e's letters, which the protocol query of its key lists.
#include "invoices/eventos/EventoSefazNFe.h"

#include <QColor>

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

struct TNotaFiscalVenda;

enum class TRecusaCartaCorrecao { Nenhuma, NaoTransmitida, JaCancelada };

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
    // (1 when none). A failed query raises core::Error with its message.
    int ProximaSequencia(const QString& AChave);

    // Sends the letter (the measured text) for the sale's NF-e and, once SEFAZ registered it (135, 136), appends
    // " [Carta de Correção Enviada]" to NFE_SITUACAOSEFAZ. Another answer logs the refusal and
    // raises core::Error "Ocorreu o seguinte erro ao enviar a correção...". The session's company.
    TRespostaEvento Enviar(int ACodigo, const QString& ATexto, const QDateTime& ADataEvento);

private:
    db::Database& FBanco;
    fiscal::TFiscalNFe& FNFe;
};

} // namespace tolv::invoices
