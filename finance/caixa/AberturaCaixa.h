#pragma once
// The opening of a cash shift, without a window: the origins offered for the initial balance (the
// company's bank accounts and open safe periods), the user's open shift on this terminal, the
// origin's balance test and the write of the shift with its counter-entry.
//
// The write is one money operation in a transaction of its own: the CAIXA row and, for a balance
// above 0, the origin's debit line with its balance moved and the shift's 'ABERTURA' credit line;
// any failure rolls all of it back.
#include "finance/caixa/ContextoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::finance {

enum class TTipoOrigem { Banco, Cofre };

// A row of the origin lists: the key and the text shown.
struct TOrigemSaldo
{
    int ID = 0;
    QString Dados;
};

// The open shift found on this terminal.
struct TCaixaAberto
{
    int ID = 0;
    QString NomeTerminal;
    QDate DataAbertura;
    QTime HoraAbertura;
    core::Currency VlrAbertura;
};

struct TTesteSaldoOrigem
{
    enum class TResultado { Ok, NaoEncontrado, Insuficiente };
    TResultado Resultado = TResultado::Ok;
    core::Currency Saldo;
    QString Mensagem; // the warning shown when the test fails
    bool Passou() const { return Resultado == TResultado::Ok; }
};

// An opening refused by what another terminal did meanwhile; its message is the screen's warning.
class TRecusaAbertura : public core::Error
{
public:
    using core::Error::Error;
};

struct TDadosAbertura
{
    QDate Data; // the business day chosen
    core::Currency Valor;
    QString Observacoes;
    TTipoOrigem TipoOrigem = TTipoOrigem::Banco;
    int IdOrigem = 0; // 0 when none is chosen
};

class TAberturaCaixa
{
public:
    TAberturaCaixa(db::Database& ABanco, TContextoCaixa AContexto);

    // The company's bank accounts: "BANCO: <bank> - <name> / AGENCIA: ... / CORRENTISTA: ...".
    QList<TOrigemSaldo> Bancos() const;
    // The company's open safe periods: "COFRE Nº: <code> - DATA: <opening date>".
    QList<TOrigemSaldo> Cofres() const;

    // The user's open shift of the company on this terminal, newest opening first.
    std::optional<TCaixaAberto> CaixaAberto() const;
    // The warning about it ("Você já possui um caixa aberto: ... Feche o caixa antes de abrir outro!").
    static QString TextoCaixaAberto(const TCaixaAberto& ACaixa);

    // The origin's balance against the amount: a bank account of the company (its SALDO), or an
    // open safe period of the company (its SALDO_FINAL). An amount equal to the balance passes.
    TTesteSaldoOrigem TestarSaldoOrigem(TTipoOrigem ATipo, int AIdOrigem, core::Currency AValor) const;

    // Writes the shift and returns its id; logs "ABERTURA_SUCESSO". Raises core::Error on failure
    // (logged), after rolling everything back; a failure of the counter-entry reads "Erro ao
    // registrar contrapartida: <message>".
    //
    // Several terminals may open at once: in the same transaction the user's row is locked, the
    // open-shift check is made again and the origin's row is locked and its balance checked where
    // it is debited. A second opening of the user on this terminal, or an origin whose balance no
    // longer covers the amount, raises TRecusaAbertura (with the warning the screen shows; not
    // logged as an error) and nothing is written. The logged user, as that transaction reads it,
    // without the right ("Incluir" of "Operações de Caixa") or no longer in force raises
    // app::EUsuarioRecusado in its words, nothing written.
    //
    // The refunds of cancelled sales this terminal owes (cancelled with no shift open here,
    // TGavetaCaixa::CobrirEstornoVenda) are booked in the new shift in the same transaction
    // (TGavetaCaixa::DevolverPendentes); DevolucoesPendentes tells which. So are the payments of
    // this terminal's sales set aside and concluded after their shift closed, owed to no shift yet
    // (TRegistraPgtPDV::RegistrarDevidasNaAbertura), whatever screen opens the shift;
    // VendasRegistradas tells which.
    int Abrir(const TDadosAbertura& ADados);
    // The refunds the last Abrir booked in the new shift; empty when none.
    const QList<TDevolucaoPendente>& DevolucoesPendentes() const { return FDevolucoes; }
    // The sales whose payments the last Abrir booked in the new shift, one text each; empty when none.
    const QStringList& VendasRegistradas() const { return FVendasRegistradas; }

    // "BANCO" or "COFRE".
    static QString NomeTipo(TTipoOrigem ATipo);
    // "%.2f" as the messages show amounts: two decimals with a comma, no thousands points.
    static QString FormatarDuasCasas(core::Currency AValor);

private:
    QList<TOrigemSaldo> Origens(db::Transaction& ATransacao, TTipoOrigem ATipo) const;
    std::optional<TCaixaAberto> CaixaAberto(db::Transaction& ATransacao) const;
    // The balance test in a transaction; with ATravar the origin's row stays locked to its end.
    TTesteSaldoOrigem TestarSaldoOrigem(db::Transaction& ATransacao, TTipoOrigem ATipo, int AIdOrigem,
                                        core::Currency AValor, bool ATravar) const;
    void RegistrarContrapartida(db::Transaction& ATransacao, const TDadosAbertura& ADados, int AIdCaixa,
                                const QTime& AHora);

    db::Database& FBanco;
    TContextoCaixa FContexto;
    QList<TDevolucaoPendente> FDevolucoes;
    QStringList FVendasRegistradas;
};

} // namespace tolv::finance
