#pragma once
// What SEFAZ says of a purchase's supplier NF-e after the import: asked again before the purchase
// enters stock (the supplier may have cancelled it since), and learnt from the cancellation events
// the distribution brings. A purchase whose NF-e the supplier cancelled is marked
// (COMPRAS.CANCELADA_SEFAZ) and never posted again; what it already holds (stock posted, titles
// owed or paid) is told in words, so the shop reverses and deletes it on purpose.
#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "platform/core/Currency.h"

#include <QList>
#include <QString>

namespace tolv::db { class Database; }

namespace tolv::invoices {

// What an answer of SEFAZ's protocol query means for posting a purchase.
enum class TSituacaoNFeFornecedor {
    Autorizada,  // 100, 150: the purchase may enter stock
    Cancelada,   // 101, 151, 155: the supplier cancelled it
    Recusada,    // any other answer (denied, unknown key, ...): not posted
    SemResposta  // SEFAZ could not be reached
};

// A purchase marked as cancelled by its supplier, with what it holds.
struct TCompraCancelada
{
    int Compra = 0;
    QString NotaFiscal;
    QString Chave;
    bool Lancada = false;   // its stock was posted (ATUALIZADO 'SIM')
    core::Currency EmAberto; // its titles' open balance
    core::Currency Pago;     // what was already paid of its titles
};

class TSituacaoCompra
{
public:
    explicit TSituacaoCompra(db::Database& ABanco) : FBanco(ABanco) {}

    static TSituacaoNFeFornecedor Situacao(const TConferenciaNFeFornecedor::TConsultaSefaz& AConsulta);

    // The purchase's access key (empty when it has none).
    QString Chave(int ACompra);
    // Whether the purchase is marked as cancelled by its supplier.
    bool Cancelada(int ACompra);

    // Marks every purchase of AChave as cancelled by its supplier, in one transaction; the
    // purchases found (marked now or before), with what they hold. Empty when no purchase has
    // that key.
    QList<TCompraCancelada> MarcarCancelada(const QString& AChave);

    // The words of a cancelled purchase: what SEFAZ said and what the shop must undo.
    static QString TextoCancelada(const TCompraCancelada& ACompra);
    // The words of an answer that does not let the purchase be posted.
    static QString TextoRecusada(const TConferenciaNFeFornecedor::TConsultaSefaz& AConsulta, const QString& ANota);
    // The question asked when SEFAZ could not be reached ("Não" by default).
    static QString PerguntaSemResposta(const TConferenciaNFeFornecedor::TConsultaSefaz& AConsulta, const QString& ANota);

private:
    db::Database& FBanco;
};

} // namespace tolv::invoices
