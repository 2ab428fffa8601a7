#pragma once
// The company's safe, without a window: its open period, the statement of that period (the 'SIM'
// cash lines) with its sums, the opening of a period by an operator whose password is asked again,
// and the closing that carries the remaining cash into a new period.
//
// Opening and closing are each one money operation in a transaction of their own: the period rows
// and their lines commit together, and any failure rolls all of it back.
#include "finance/caixa/ContextoCaixa.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tolv::db { class Database; }

namespace tolv::finance {

// The statement's sums; its balance is credits minus debits: the conferred cash. The safe's own
// balance (SALDO_FINAL, the movement dialog's "Saldo Atual") also holds the checkout withdrawals
// still waiting for their shift's conference.
struct TTotaisCofre
{
    core::Currency Credito;
    core::Currency Debito;
    core::Currency SaldoCofre; // SALDO_FINAL of the period
    core::Currency Saldo() const { return Credito - Debito; }
    // What the safe's balance holds beyond the conferred statement.
    core::Currency Aguardando() const { return (SaldoCofre - Saldo()).rounded(2); }
    // The shifts' withdrawals received that wait for their shift's conference.
    core::Currency AguardandoEntrada;
    // "" when nothing waits; else "Saldo do cofre: R$ <balance>, dos quais R$ <received> aguardam a
    // conferência do caixa." Without such lines, the difference between the balance and the
    // statement, by its sign (never a negative amount "of which").
    QString TextoAguardando() const;
};

// The field a failed opening check sends the focus to.
enum class TCampoAberturaCofre { Nenhum, Operador, Senha };

struct TAberturaCofre
{
    TCampoAberturaCofre Campo = TCampoAberturaCofre::Nenhum;
    QString Mensagem; // the information shown when a check fails
    int Codigo = 0;   // the period opened
    bool Ok() const { return Campo == TCampoAberturaCofre::Nenhum; }
};

struct TFechamentoCofre
{
    int Anterior = 0;    // the period closed
    int Novo = 0;        // the period opened with the balance, 0 when none
    core::Currency Saldo; // the closing balance
    QString Mensagem;    // the information shown afterwards
};

class TCofre
{
public:
    // AContexto.Empresa is the company whose safe is worked on; UsuarioID the logged-in user.
    TCofre(db::Database& ABanco, TContextoCaixa AContexto);

    // The company's open period, if any.
    std::optional<int> CofreAberto() const;

    // The statement's statement: the lines of period :ID_COFRE that are 'SIM' and 'DINHEIRO'.
    static QString SqlExtrato();
    // The statement's sums for period ACofre (all 0 for none).
    TTotaisCofre Totais(int ACofre) const;

    // The name of user AUsuario; nothing when there is no such user.
    std::optional<QString> NomeOperador(int AUsuario) const;

    // The amount typed in "Valor Abertura R$": 0 when it is not a number, rounded to two decimals.
    static core::Currency LerValorAbertura(const QString& ATexto);

    // Checks the operator and the password (the operator in force: app::TReautenticacaoOperador)
    // and opens a period for the company with AValor as its balance, writing the line "Saldo
    // Inicial Cofre" when AValor is above 0. A failed check comes back with its field and message
    // and writes nothing. Raises core::Error "Já existe um COFRE aberto para esta empresa." when the
    // company has an open period, app::EUsuarioRecusado when the logged user, as the opening's
    // transaction reads it, may not open the safe ("Incluir" of "Cofre"), and on database errors.
    TAberturaCofre Abrir(int AOperador, const QString& ASenha, core::Currency AValor);

    // Closes period ACofre with the statement's balance computed from its lines, and when that is
    // above 0 opens the next period with it. Raises core::Error "Cofre não encontrado!" when
    // ACofre is not an open period of the company, and on database errors, with nothing written.
    // A period holding shift lines that wait for their conference (CONFERIDO 'NAO') is not closed:
    // core::Error "Há movimentos de caixa aguardando conferência neste cofre. ...". The logged user
    // who may not close it ("Alterar" of "Cofre", read by the closing's transaction): app::EUsuarioRecusado.
    TFechamentoCofre Fechar(int ACofre);

    // "%.2f" as the messages show amounts: two decimals with a comma, no thousands points.
    static QString FormatarDuasCasas(core::Currency AValor);

private:
    db::Database& FBanco;
    TContextoCaixa FContexto;
};

} // namespace tolv::finance
