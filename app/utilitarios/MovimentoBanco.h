#pragma once
// The one writer of bank movement rows (CONTA_CORRENTE_MOVIMENTO): the toolbox's bank line, the
// manual entries and transfers of the bank screen, the shift opening's counter-entry, the
// movement between the safe and a bank account and the card settlements all write through it.
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tolv::db { class Transaction; }

namespace tolv::app {

// One bank movement as GravarMovimentoBanco writes it.
struct TMovimentoBanco
{
    int Empresa = 0;
    int Conta = 0;          // CTA_CORRENTE
    QDate Data;             // DATA; also MES and ANO
    QDate Vencimento;       // DATA_VENCIMENTO, left out when not valid
    core::Currency Debito;  // VLR_DEBITO
    core::Currency Credito; // VLR_CREDITO
    QString DC;
    QString Documento;
    QString Historico;
    QString Efetivado = QStringLiteral("SIM"); // stored as given; 'SIM' in any case moves the balance
    int Usuario = 0;
    QString Terminal;                   // NOME_TERMINAL, left out when empty
    QString PlanoConta;                 // PLN_CONTA, left out when empty
    std::optional<QString> Observacoes; // OBSERVACOES, only when given
    std::optional<core::Currency> ValorMovimento; // VALOR_MOVIMENTO, only when given
    int Venda = 0; // ID_VENDA: the sale whose payment (a PIX) the line received, left out when 0
};

// Writes the row in the caller's transaction and returns its CODIGO. An effective row first moves
// the account's balance through TUtilitarios::AtualizarSaldoBanco (a relative update of the
// company's account) and records it before and after (SALDO_ANTERIOR, SALDO_ATUAL); creation and
// update stamps are the server's clock. Errors reach the caller as they are.
int GravarMovimentoBanco(db::Transaction& ATransacao, const TMovimentoBanco& AMovimento);

// Sale aIDVenda undone (cancelled, or its NF-e denied): what its payment left in bank accounts
// (the PIX credited with ID_VENDA) is taken back out, one debit line per account holding a
// positive net of the sale's lines ("ESTORNO DE PIX | CÓDIGO DA VENDA: <sale>"), in the caller's
// transaction. Once only: a second call finds nothing left. Returns the total taken out.
core::Currency EstornarBancoVenda(db::Transaction& ATransacao, int aIDVenda, int aIdUsuario, const QString& aTerminal);

} // namespace tolv::app
