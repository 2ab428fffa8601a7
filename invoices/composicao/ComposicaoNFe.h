#pragma once
// The NF-e of a sale: turns one sale row of type NF-e (VENDAS) and its items (VENDAS_ITENS) into
// the single document of an NF-e component's list: identification, emitter, recipient, items with
// their taxes, totals, transport, billing, payments and additional data. It neither signs, nor
// validates, nor sends; issuing the NF-e does that right after it.
//
// Every value comes from the sale as the NF-e editor saved it, from its items, from the company's
// record and from the customer, carrier and product rows. The access key's random code is the one
// kept with the sale (VENDAS.NFE_CNF), so composing a sale again gives the same key; a sale without
// one leaves cNF at 0 and the writer draws a code.
//
// Failures raise (core::Error with the texts of the composition) after the attention message
// "Erro ao gerar NFe: " + text; a tax-reform check shows its own message first and then stops
// with EComposicaoAbortada.
#include "platform/core/Errors.h"

#include <QDate>
#include <QString>

namespace tolv::db { class Transaction; }
namespace tolv::app { struct TDadosEmpresa; }
namespace tolv::fiscal { class TNotasFiscais; }

namespace tolv::invoices {

// The silent stop after a check has shown its own message.
class EComposicaoAbortada : public core::Error
{
public:
    EComposicaoAbortada() : core::Error(QStringLiteral("Operação abortada")) {}
};

class TComposicaoNFe
{
public:
    // Reads through the caller's transaction; the company is the logged-in company's record.
    TComposicaoNFe(db::Transaction& ATransacao, const app::TDadosEmpresa& AEmpresa);

    // Clears the list and composes its document 0 from the company's sale CodigoVenda.
    // aTipoOperacao is the sale's OPERACAO, "SAIDA" or "ENTRADA" (case ignored).
    void GerarNFe(fiscal::TNotasFiscais& ANotas, int CodigoVenda, const QString& aTipoOperacao);

    // Working state of the last composition.
    int CodCFOPVenda = 0;
    QDate DataEmissao;
    QDate DataSaida;
    int FinalidadeNFe = 0;
    bool UsarContingencia = false;

private:
    void Compor(fiscal::TNotasFiscais& ANotas, int CodigoVenda, const QString& aTipoOperacao);

    db::Transaction& FTransacao;
    const app::TDadosEmpresa& FEmpresa;
};

} // namespace tolv::invoices
