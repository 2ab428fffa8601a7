#pragma once
// Card instalments (FIN_CARTAO) credited into the company's bank account, without a window: the
// single settlement and its reversal, the sums of a selection, and the batch settlement (several
// instalments against one bank credit) and its reversal.
//
// Every write is one money operation in a transaction the service starts and ends: the instalment
// rows, the bank credit (CONTA_CORRENTE_MOVIMENTO) and the account's balance (a relative change of
// the company's account, TUtilitarios::AtualizarSaldoBanco) commit together or not at all. Each asks
// the logged user's state and right on "Vendas com Cartão" ("Alterar" to settle, "Excluir" to
// reverse) in that transaction, after every question: app::EUsuarioRecusado, nothing written.
//
// A single instalment's bank credit is the company's 'CREDITO' movement with the instalment's
// document and the history "RECEBIMENTO CARTÃO - DOC: " + document, so a receivable of the same
// sale sharing the document ("123/001") is never taken for it. A reversal never deletes a line: it
// writes the debit beside the credit, and a settlement's credit counts as there while its lines with
// the document still hold money. A batch's document ("LOTE-" + date
// and time) is unique in the company: "-2", "-3"... is appended when it is taken. A batch's credit is
// what its rows received; the bank's difference from it is a line of its own with the batch's
// document (the acquirer's fee). A card row of a sale not concluded yet is not settled: the sale's
// document carries every card row it has.
#include "finance/caixa/ContextoCaixa.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::finance {

// One instalment as the settlement dialog shows it, with what the user typed.
struct TParcelaCartao
{
    int Codigo = 0; // 0: none
    QString Documento;
    QDate Data;
    QDate Vencimento;
    core::Currency Valor;   // VALOR, the gross amount
    core::Currency Tarifa;  // DESPESAS_CARTAO_VALOR
    core::Currency Liquido; // VALOR_LIQUIDO
    core::Currency Pago;    // VALOR_PAGO
    QString Quitado;
    QDate DataPagto;
    int Conta = 0; // CONTACAIXA, 0: none
    QString PlanoContas;
    QString Historico;
    QString Lote; // LOTE_DOCUMENTO
};

// The sums of the instalments selected for a batch.
struct TSelecaoCartao
{
    int Quantidade = 0;
    core::Currency Bruto;   // Σ VALOR
    core::Currency Taxas;   // Σ DESPESAS_CARTAO_VALOR
    core::Currency Liquido; // Σ (VALOR − DESPESAS_CARTAO_VALOR)
};

// A batch as written (or as read before its reversal).
struct TLoteCartao
{
    QString Documento;
    int Quantidade = 0;
    int Conta = 0;
    core::Currency Valor;  // what the bank received (the rows' credit with the difference line)
    core::Currency Tarifa; // the rows' net less what the bank received: below 0, received beyond them
};

// A refusal of a check or of the database state; Mensagem is what the screen shows.
class TRecusaCartao : public core::Error
{
public:
    explicit TRecusaCartao(const QString& AMensagem);
};

class TBaixaCartao
{
public:
    TBaixaCartao(db::Database& ABanco, TContextoCaixa AContexto);

    // The company's bank accounts for the settlement dialogs: code and label ("BANCO: 1 - ... /
    // AGENCIA: ... / CONTA CORRENTE: ...-... / CORRENTISTA: ...").
    QList<QPair<int, QString>> Contas() const;

    // The company's instalment (Codigo 0 when there is none).
    TParcelaCartao Ler(int ACodigo) const;

    // The net amount: VALOR_LIQUIDO and VALOR_PAGO := VALOR − DESPESAS_CARTAO_VALOR.
    static void CalcularLiquido(TParcelaCartao& AParcela);

    // Credits the instalment as typed (date, fee, amount paid, account, chart code, history) after
    // the checks in the dialog's order; refused when it is settled meanwhile, its credit exists,
    // the chart code is none of VIEW_PLANOCONTAS (PlanoNaoEncontrado), or its sale is not concluded
    // yet (TextoVendaEmAberto: the sale's document carries every card row; a row is settled only
    // once that document is concluded), read in the settlement's own transaction.
    void Baixar(const TParcelaCartao& AParcela) const;
    static const QString PlanoNaoEncontrado;
    // Why a payment date after today is refused (a settlement or a lot).
    static const QString DataFutura;
    // Reopens a credited instalment and takes its net off the account with a reversal line (DC
    // 'DEBITO', today, HistoricoEstorno of the credit's history; the credit stays on the statement)
    // ("Saldo insuficiente na conta corrente!" when the balance does not allow it). An instalment
    // kept on record only because its sale was cancelled after it was credited is deleted instead.
    void Estornar(int ACodigo) const;

    static TSelecaoCartao Somar(const QList<TParcelaCartao>& AParcelas);
    // The question about a difference between the bank amount and the selection's net; empty when
    // they differ by 0,01 or less.
    static QString PerguntaDiferenca(const core::Currency& ALiquido, const core::Currency& ABanco);

    // Credits every selected instalment against what the bank received, ABanco: one credit of what
    // the rows received (their net) and, where the bank received less or more, a line of its own
    // with the difference (a debit HistoricoTarifaLote: the acquirer's fee; a credit
    // HistoricoAjusteLote), both with the lot's document, so the rows, the account and its lines
    // agree. Rolled back with "Algum registro selecionado já foi baixado. Atualize a lista." when one
    // of them is no longer open, and refused (TextoVendaEmAberto) for a row of a sale not concluded.
    // AAgora names the batch.
    TLoteCartao BaixarLote(const QList<int>& ACodigos, const QDate& AData, int AConta, const core::Currency& ABanco,
                           const QDateTime& AAgora) const;
    // What the notice of a lot adds about its difference line; empty when the bank received the rows' net.
    static QString TextoDiferencaLote(const TLoteCartao& ALote);
    // The batch as its reversal will undo it; "Movimento bancário não encontrado!" without its credit.
    TLoteCartao LerLote(const QString& ALote) const;
    static QString PerguntaEstornoLote(const TLoteCartao& ALote);
    // Reopens every instalment of the company's batch and takes the batch's amount off the account
    // with a reversal line beside its credit, as read under the credit's lock: a batch reversed meanwhile on another terminal is refused in
    // words ("O lote ... já foi estornado em outro terminal ...") with nothing moved, so a batch's
    // money leaves the account once, with its line. An instalment of a sale cancelled after the
    // batch (kept on record for its money) is deleted.
    TLoteCartao EstornarLote(const QString& ALote) const;

    static QString HistoricoBaixa(const QString& ADocumento);
    static QString HistoricoTarifaLote(const QString& ALote);
    static QString HistoricoAjusteLote(const QString& ALote);
    // Why a row of sale AVenda, still open, is not settled.
    static QString TextoVendaEmAberto(const QString& ADocumento, int AVenda);
    // The history of a settlement's reversal line: "ESTORNO " + the credit's history.
    static QString HistoricoEstorno(const QString& AHistoricoCredito);

private:
    // Deletes the company's instalments kept for a cancelled sale that AFiltro (with :CHAVE) picks.
    int ExcluirDeVendaCancelada(db::Transaction& t, const QString& AFiltro, const QVariant& AChave) const;

    db::Database& FBanco;
    TContextoCaixa FContexto;
};

} // namespace tolv::finance
