#pragma once
// Settlement ("baixa") and reversal ("estorno") of one payable or receivable, without a window.
//
// The checks run in the settlement dialogs' order, with the dialogs' differences between payables
// and receivables: a payable compares the amount paid with what it owes, its value less the
// discount plus the interest, the fine and the other costs ("Valor Real" of the complementary
// question), a receivable the amount paid plus the discount with its value plus those costs. The
// discount, interest and costs' amounts are computed here from what was typed, so a value typed
// last counts. Every question (confirmations, the complementary title) is asked before anything is
// written; then the row's edits, the settlement procedure and the complementary title are one
// transaction: a refused procedure or a failed insert leaves nothing behind. It is a money operation
// as every other (finance/caixa/TransacaoDinheiro.h): the shift's row first when cash goes into or
// out of it; a row another terminal holds is waited for in words; a conflict that outlasts the wait
// is TMovimentoConcorrente, nothing written. The reversal is one such transaction too.
//
// Cash leaving the user's shift (a payable paid from it, a receivable received into it and
// reversed) goes through the drawer's check (TGavetaCaixa) in that transaction: more than the
// drawer holds is refused with the withdrawal's warning, nothing written.
//
// Money changes hands in whole cents, forwards, on a day that has come: every amount is rounded
// once (CalcularEncargos, the amount paid by Currency::rounded) before the checks and the writes,
// so the title, the shift's line and the bank's line hold what the dialog shows; a negative amount
// paid, a title of 0 or less and a payment date after today are refused in words. The
// complementary title keeps its parent's chart account, and takes its sale or purchase from the
// parent's row as the write reads it (never from what the screen holds).
//
// A payable of a purchase whose supplier's NF-e SEFAZ reports cancelled (or cannot be asked about)
// is paid only after a question (TCompraDoTitulo), asked after the checks and before the others.
//
// A reversal removes the title's open complementary title in the same transaction, and is refused
// while that title is settled (reverse it first), so no settled title loses its money's trace.
#include "finance/caixa/ContextoCaixa.h"
#include "finance/titulos/CalculoTitulo.h"
#include "platform/core/Errors.h"

#include <QDate>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <optional>
#include <utility>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::finance {

enum class TTipoTitulo { Pagar, Receber };

// Where the settlement's money goes: the item index of the destination choice (CAIXA_BANCO).
enum class TDestinoBaixa { Caixa = 0, Banco = 1, Nao = 2 };

// The field a refusal or a declined question sends the focus to.
enum class TCampoBaixa { Nenhum, DataPagto, ValorPago, ContaCredito };

// One title as the dialog shows it, with what the user typed.
struct TTituloBaixa
{
    int Codigo = 0;
    int Pessoa = 0;   // FORNECEDOR or CLIENTE
    int Vendedor = 0; // receivables
    QDate Data;
    QString Documento;
    QString NotaFiscal;
    QString PlanoContas;
    int FormaPagto = 0;
    QString Quitado;
    TValoresTitulo Valores;
    QDate DataPagto;
    QString BancoCaixa;
    int ContaCredito = 0;
    int IdPlanoConta = 0; // 0: none
    QString Historico;
    QString Observacao;
};

// A refusal: the message shown and the field to focus.
class TRecusaBaixa : public core::Error
{
public:
    TRecusaBaixa(const QString& AMensagem, TCampoBaixa ACampo = TCampoBaixa::Nenhum);
    QString Mensagem;
    TCampoBaixa Campo;
};

struct TResultadoBaixa
{
    bool Concluida = false;                 // false: the user declined a question
    TCampoBaixa Foco = TCampoBaixa::Nenhum; // where a declined question sends the focus
    bool Complementar = false;              // a complementary title was written
    core::Currency Resto;                   // its value
};

class TBaixaTitulo
{
public:
    // Yes/No questions; true for Yes. A question whose "Sim" pays money that may not be owed (a
    // title of a purchase whose supplier cancelled its NF-e, or one SEFAZ could not be asked about)
    // is asked with APadraoNao: Enter answers "Não". A handler of the text alone is taken as it is.
    class TPergunta
    {
    public:
        TPergunta() = default;
        template <typename F>
            requires std::is_invocable_r_v<bool, F&, const QString&, bool>
        TPergunta(F APergunta) : FPergunta(std::move(APergunta))
        {
        }
        template <typename F>
            requires(!std::is_invocable_r_v<bool, F&, const QString&, bool>
                     && std::is_invocable_r_v<bool, F&, const QString&>)
        TPergunta(F APergunta)
            : FPergunta([p = std::move(APergunta)](const QString& ATexto, bool) mutable { return bool(p(ATexto)); })
        {
        }
        bool operator()(const QString& ATexto, bool APadraoNao = false) const { return FPergunta(ATexto, APadraoNao); }

    private:
        std::function<bool(const QString&, bool)> FPergunta;
    };

    // OBSERVACOES of the reversal line of an instalment settled at the counter: its money came in
    // with the sale's own cash line, not by a settlement line of its document.
    static const QString ObservacaoEstornoDoBalcao;

    TBaixaTitulo(db::Database& ABanco, TTipoTitulo ATipo, TContextoCaixa AContexto);

    // The company's title (Codigo 0 when there is none).
    TTituloBaixa Ler(int ACodigo) const;

    // Settles ATitulo: the checks (TRecusaBaixa), the questions, then one transaction. ACaixaId is
    // the user's open cash shift; ANomeCliente the customer's label of a receivable's history.
    // Both writes ask the logged user's state and the title screen's right ("Alterar" to settle,
    // "Excluir" to reverse) in their transaction, after every question: app::EUsuarioRecusado.
    TResultadoBaixa Baixar(const TTituloBaixa& ATitulo, TDestinoBaixa ADestino, int ACaixaId,
                           const QString& ANomeCliente, const TPergunta& APerguntar) const;
    // Reverses ATitulo with its open complementary title; refused ("A parcela complementar deste
    // título já foi baixada. Estorne-a antes.") while that one is settled. The money goes back the
    // way it came: a receivable received into a shift, or settled at the counter with its sale
    // (RecebidoNoBalcao: its cash is in the sale's lines), gives its cash back out of the user's
    // open shift ACaixaId under the drawer's check (an 'ESTORNO-RE' line); without an open shift,
    // or with a drawer short of it, the reversal is refused in words and nothing is written. Its
    // question names the amount and the drawer or bank account the money leaves or goes back to.
    TResultadoBaixa Estornar(const TTituloBaixa& ATitulo, int ACaixaId, const QString& ANomeCliente,
                             const TPergunta& APerguntar) const;

    // Whether receivable ACodigo was settled at the counter with its sale (destination 'NAO', due
    // by the sale's issue day, the sale's cash lines holding it): money in the drawer, not a debt
    // forgiven.
    bool RecebidoNoBalcao(int ACodigo) const;

    // The movement histories.
    QString HistoricoBaixa(const QString& ADocumento, const QString& ANomeCliente) const;
    // A reversal's: " - " and the customer's name after the document when a name is known.
    QString HistoricoEstorno(const QString& ADocumento, const QString& ANomeCliente) const;
    // The reason a settlement procedure gave for refusing (the text of its E_FINANCEIRO exception);
    // empty for any other error.
    static QString MotivoRecusa(const std::exception& AErro);
    // The suffix of a complementary title's document: "-[P]" or "-(P)".
    QString SufixoComplementar() const;
    // Why a settlement into account AConta of another company is refused.
    static QString ContaDeOutraEmpresa(int AConta);

private:
    // The customer's name, empty when there is none.
    QString NomeDoCliente(db::Transaction& ATransacao, int ACliente) const;
    void ChecarBaixa(const TTituloBaixa& ATitulo, TDestinoBaixa ADestino) const;
    // The shift's row locked first, as every money road takes it (TransacaoDinheiro.h), before a
    // line goes into or out of shift ACaixaId: no closing slips in meanwhile; a shift closed since
    // the dialog read it is refused in words, nothing written.
    void TravarCaixa(db::Transaction& ATransacao, int ACaixaId) const;
    // The settlement recorded on title ACodigo: what it paid and its destination (BANCO_CAIXA);
    // nothing when the title is not settled.
    std::optional<std::pair<core::Currency, QString>> BaixaGravada(db::Transaction& ATransacao, int ACodigo) const;
    // Whether payable ACodigo was paid from a shift (its reversal puts the cash back there).
    bool PagoPeloCaixa(db::Transaction& ATransacao, int ACodigo) const;
    // What the reversal's confirmation says of the money: the amount and the drawer (shift
    // ACaixaId) or the bank account it leaves or goes back to; empty when no money moves.
    QString TextoDinheiroDoEstorno(db::Transaction& ATransacao, int ACodigo, int ACaixaId) const;
    // Bank account AConta is one of the title's company, else refused as TRecusaBaixa.
    void ConferirConta(db::Transaction& ATransacao, int AConta) const;
    // The drawer's check of cash leaving shift ACaixaId, its refusal as TRecusaBaixa; the refusal
    // of a payment (APagamento) says how else the title can be paid.
    void ConferirGaveta(db::Transaction& ATransacao, int ACaixaId, core::Currency AValor, bool APagamento) const;
    // The cash a receivable's reversal takes out of the shift: what its settlement received, when it
    // was received into a shift.
    core::Currency DinheiroDoEstorno(db::Transaction& ATransacao, int ACodigo) const;
    bool RecebidoNoBalcao(db::Transaction& ATransacao, int ACodigo) const;
    // The 'ESTORNO-RE' line of a counter settlement's reversal in shift ACaixaId.
    void DevolverDoBalcao(db::Transaction& ATransacao, const TTituloBaixa& ATitulo, int ACaixaId,
                          const QString& AHistorico) const;
    void GravarEdicao(db::Transaction& ATransacao, const TTituloBaixa& ATitulo, bool ARecebido) const;
    void ExecutarProcedimento(db::Transaction& ATransacao, const TTituloBaixa& ATitulo, const QString& AAcao,
                              int ADestino, int ACaixaId, const QString& AHistorico) const;
    void RemoverComplementar(db::Transaction& ATransacao, const TTituloBaixa& ATitulo) const;

    db::Database& FBanco;
    TTipoTitulo FTipo;
    TContextoCaixa FContexto;
};

} // namespace tolv::finance
