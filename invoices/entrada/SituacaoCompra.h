#pragma once
// What SEFAZ says of a purchase's supplier NF-e after the import: asked again before the purchase
// enters stock (the supplier may have cancelled it since), and learnt from the cancellation events
// the distribution brings. A purchase whose NF-e the supplier cancelled is marked
// (COMPRAS.CANCELADA_SEFAZ) and never posted again; what it already holds (stock posted, titles
// owed or paid) is told in words, so the shop reverses and deletes it on purpose. A purchase
// already entered is asked again on demand (the purchase list's situation query, the key road that
// finds it imported, a payable of it about to be paid), and a cancellation found so is recorded and
// told the same way.
#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "platform/core/Currency.h"

#include <QList>
#include <QString>

#include <functional>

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

// What a situation query of one purchase found, in words.
struct TSituacaoConsultada
{
    TSituacaoNFeFornecedor Situacao = TSituacaoNFeFornecedor::SemResposta;
    bool TemChave = false; // false: the purchase has no access key, nothing was asked
    QString Texto;
    QString Falha; // why SEFAZ could not be asked (SemResposta), as the query said it
};

class TSituacaoCompra
{
public:
    // SEFAZ's protocol query of a key, through a component set up for the company.
    using TConsulta = std::function<TConferenciaNFeFornecedor::TConsultaSefaz(const QString& AChave)>;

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

    // Asks SEFAZ the situation of purchase ACompra's NF-e through AConsultar. A cancellation marks
    // every purchase of the key (MarcarCancelada) and is told with what each holds; an
    // authorisation, another answer or no answer is told as it is, nothing recorded.
    TSituacaoConsultada Consultar(int ACompra, const TConsulta& AConsultar);
    // The posted purchase of AChave (ATUALIZADO 'SIM'), 0 when there is none.
    int CompraLancadaDaChave(const QString& AChave);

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
