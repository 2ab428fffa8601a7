/*
 * Manages a company's cash vault as a chain of periods, each a COFRE row with its movements in
 * COFRE_MOVIMENTO. The reading methods each run in a read transaction of their own, while Abrir
 * and Fechar do their checks and writes inside one write transaction, locking a row before they
 * trust what they read. Both the statement and the closing balance rest on the same filter,
 * conferred cash movements, so the list and the total agree. Closing with a positive balance opens
 * the next period with that amount and records it as the first credit there, which keeps the new
 * statement in step with its opening balance.
 */
#include "finance/cofre/Cofre.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/ClassificacaoErros.h"
#include "app/sessao/ReautenticacaoOperador.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QTime>
#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

// Drops the milliseconds, so 14:05:09.870 is stored as 14:05:09.
QTime AgoraAoSegundo()
{
    const QTime agora = QTime::currentTime();
    return QTime(agora.hour(), agora.minute(), agora.second());
}

// Shared by SomarExtrato and SqlExtrato, so the rows listed are the rows summed. A condition added
// here changes the closing balance as well as the screen. Whoever runs the text must bind
// ID_COFRE.
const QString FiltroExtrato = QStringLiteral("WHERE ID_COFRE = :ID_COFRE AND CONFERIDO = 'SIM' AND ESPECIE = 'DINHEIRO'");

// Works in the caller's transaction, so Fechar gets its sums under the lock it already holds. A
// SUM without grouping returns one row even when no movement matches, and COALESCE turns its null
// into 0, so the fields are read without testing for an empty result.
TTotaisCofre SomarExtrato(db::Transaction& t, int ACofre)
{
    db::Query q(t.database(), t,
                QStringLiteral("SELECT COALESCE(SUM(VL_CREDITO), 0), COALESCE(SUM(VL_DEBITO), 0) FROM COFRE_MOVIMENTO ")
                    + FiltroExtrato);
    q.setInt(QStringLiteral("ID_COFRE"), ACofre);
    q.open();
    TTotaisCofre totais;
    totais.Credito = q.field(0).asCurrency().rounded(2);
    totais.Debito = q.field(1).asCurrency().rounded(2);
    db::Query saldo(t.database(), t, QStringLiteral("SELECT COALESCE(SALDO_FINAL, 0) FROM COFRE WHERE CODIGO = :ID_COFRE"));
    saldo.setInt(QStringLiteral("ID_COFRE"), ACofre);
    saldo.open();
    // SaldoCofre is the balance stored on the period's row, kept apart from the one derived from
    // the statement so the two can be compared. When no such row exists the statement's balance
    // stands in for it.
    totais.SaldoCofre = saldo.eof() ? totais.Saldo() : saldo.field(0).asCurrency().rounded(2);
    // The shifts' withdrawals received that wait for their shift's conference.
    db::Query aguardando(t.database(), t,
                         QStringLiteral("SELECT COALESCE(SUM(VL_CREDITO), 0) FROM COFRE_MOVIMENTO "
                                        "WHERE ID_COFRE = :ID_COFRE AND CONFERIDO = 'NAO' AND ESPECIE = 'DINHEIRO' "
                                        "AND TIPO_MOVIMENTO = 'SANGRIA' AND COALESCE(ID_CAIXA, 0) > 0"));
    aguardando.setInt(QStringLiteral("ID_COFRE"), ACofre);
    aguardando.open();
    totais.AguardandoEntrada = aguardando.field(0).asCurrency().rounded(2);
    return totais;
}

} // namespace

// Explains a stored balance that differs from the conferred statement, or returns an empty text
// when nothing is pending. Withdrawals awaiting conference take precedence over the plain
// difference. With a balance of 500 and 120 awaiting, the text says that 120 of the 500 await
// conference; with no such withdrawals and a difference of -80, it says that 80 has already left
// for the tills.
QString TTotaisCofre::TextoAguardando() const
{
    // The withdrawals waiting for their conference, else the difference as it is.
    const Currency aguardando = AguardandoEntrada.isZero() ? Aguardando() : AguardandoEntrada;
    if (aguardando.isZero())
        return {};
    const QString saldo = QStringLiteral("Saldo do cofre: R$ %1").arg(SaldoCofre.formatBR(2));
    // The balance lacking money the statement still holds: said as what it lacks, never as a
    // negative amount "of which".
    if (aguardando < Currency())
        return saldo + QStringLiteral(", já sem os R$ %1 entregues aos caixas, que aguardam a conferência do caixa.")
                           .arg((-aguardando).formatBR(2));
    // Reached just with a positive amount, since zero and negative ones have returned above.
    return saldo + QStringLiteral(", dos quais R$ %1 aguardam a conferência do caixa.").arg(aguardando.formatBR(2));
}

TCofre::TCofre(db::Database& ABanco, TContextoCaixa AContexto) : FBanco(ABanco), FContexto(std::move(AContexto)) {}

// Produces the amount with two decimals and a comma, for messages: where formatXml gives 1234.50,
// the result is 1234,50.
QString TCofre::FormatarDuasCasas(Currency AValor)
{
    return AValor.rounded(2).formatXml(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Ordered by CODIGO, so the statement keeps one fixed order between refreshes. The caller binds
// ID_COFRE, as FiltroExtrato requires.
QString TCofre::SqlExtrato()
{
    return QStringLiteral("SELECT CODIGO, DATA_LANCAMENTO, HISTORICO, VL_CREDITO, VL_DEBITO FROM COFRE_MOVIMENTO ")
           + FiltroExtrato + QStringLiteral(" ORDER BY CODIGO");
}

// Gives the code of the company's open period, or nullopt when there is none. The ordering makes
// the lowest code the answer should several rows match, so repeated calls agree.
std::optional<int> TCofre::CofreAberto() const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) -> std::optional<int> {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CODIGO FROM COFRE WHERE ID_EMPRESA = :ID_EMPRESA AND STATUS = 'ABERTO' "
                                   "ORDER BY CODIGO"));
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        q.open();
        if (q.eof())
            return std::nullopt;
        return q.field(0).asInt();
    });
}

TTotaisCofre TCofre::Totais(int ACofre) const
{
    // Without a period there is nothing to sum, so default totals are returned and the database is
    // not asked.
    if (ACofre <= 0)
        return {};
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return SomarExtrato(t, ACofre); });
}

// An unknown user gives nullopt, which the caller can tell apart from a user whose name is blank.
std::optional<QString> TCofre::NomeOperador(int AUsuario) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) -> std::optional<QString> {
        db::Query q(FBanco, t, QStringLiteral("SELECT USERNAME FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), AUsuario);
        q.open();
        if (q.eof())
            return std::nullopt;
        return q.field(0).asString();
    });
}

// Reads the typed opening amount, rounded to two decimals. Blank or unreadable text gives the same
// zero as a typed 0, and with a zero amount Abrir records no opening movement.
Currency TCofre::LerValorAbertura(const QString& ATexto)
{
    Currency valor;
    const QString texto = ATexto.trimmed();
    if (texto.isEmpty() || !Currency::tryParse(texto, valor))
        return {};
    return valor.rounded(2);
}

// Reports failure in two ways. Missing fields and a refused password come back in the result, with
// Campo naming the field concerned and no period code set; a missing right, an existing open
// period or a database error arrives as an exception, so the caller has to handle both.
TAberturaCofre TCofre::Abrir(int AOperador, const QString& ASenha, Currency AValor)
{
    TAberturaCofre resultado;
    if (AOperador <= 0) {
        resultado.Campo = TCampoAberturaCofre::Operador;
        resultado.Mensagem = QStringLiteral("Informe o campo ID Operador(a)");
        return resultado;
    }
    if (ASenha.trimmed().isEmpty()) {
        resultado.Campo = TCampoAberturaCofre::Senha;
        resultado.Mensagem = QStringLiteral("Informe o campo Senha");
        return resultado;
    }
    // Trimming served just to detect a blank password; the text is passed on as typed, because
    // spaces may be part of it. This check comes before the transaction, so no lock is held while
    // the operator is being verified.
    if (const std::optional<QString> recusa = app::TReautenticacaoOperador::Recusa(FBanco, AOperador, ASenha)) {
        resultado.Campo = TCampoAberturaCofre::Senha;
        resultado.Mensagem = *recusa;
        return resultado;
    }

    resultado.Codigo = app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        // The right is required inside the transaction that writes, ahead of the lock, so a user
        // without it does not make other terminals wait.
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cofre, "INCLUIR", "abrir o cofre");
        {
            // Openings of one company wait for each other on the company's row, so each sees the
            // period an earlier one committed.
            db::Query trava(FBanco, t,
                            QStringLiteral("SELECT EMPRESA FROM CONFIG_EMPRESAS WHERE EMPRESA = :ID_EMPRESA WITH LOCK"));
            // The lock lasts until the transaction ends. It must come before the search for an
            // open period: in the other order, two terminals could both find none and both insert.
            trava.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            trava.open();
        }
        {
            // Every reader takes "the" open period of a company: a second one is never opened, even
            // when another terminal opened it after this screen was last refreshed.
            db::Query aberto(FBanco, t,
                             QStringLiteral("SELECT FIRST 1 CODIGO FROM COFRE WHERE ID_EMPRESA = :ID_EMPRESA "
                                            "AND STATUS = 'ABERTO'"));
            aberto.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            aberto.open();
            if (!aberto.eof())
                throw core::Error(QStringLiteral("Já existe um COFRE aberto para esta empresa."));
        }
        db::Query q(FBanco, t,
                    QStringLiteral("INSERT INTO COFRE (DATA_ABRE, HORA_ABRE, ID_USUARIO_ABRE, STATUS, ID_EMPRESA, "
                                   "SALDO_INICIAL, SALDO_FINAL, VALOR_DINHEIRO, VALOR_CHEQUES, VALOR_VALES, VALOR_OUTROS, "
                                   "TOTAL_ENTRADAS, TOTAL_SAIDAS, TOTAL_SANGRIAS, TOTAL_SUPRIMENTOS, QTD_SANGRIAS, "
                                   "QTD_SUPRIMENTOS, QTD_DEPOSITOS, QTD_RETIRADAS) VALUES (:DATA_ABRE, :HORA_ABRE, "
                                   ":ID_USUARIO_ABRE, 'ABERTO', :ID_EMPRESA, :VALOR, :VALOR, :VALOR, 0, 0, 0, :VALOR, "
                                   "0, 0, 0, 0, 0, 0, 0) RETURNING CODIGO"));
        q.setDate(QStringLiteral("DATA_ABRE"), QDate::currentDate());
        q.setTime(QStringLiteral("HORA_ABRE"), AgoraAoSegundo());
        q.setInt(QStringLiteral("ID_USUARIO_ABRE"), FContexto.UsuarioID);
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        // One binding fills four columns: SALDO_INICIAL, SALDO_FINAL, VALOR_DINHEIRO and
        // TOTAL_ENTRADAS. Opening with 200 sets all four to 200 and leaves the other totals and
        // counters at 0.
        q.setCurrency(QStringLiteral("VALOR"), AValor);
        q.execute();
        // The code comes from RETURNING, so it belongs to the row just inserted whatever other
        // terminals do, and the movement below can be tied to it.
        const int codigo = q.field(QStringLiteral("CODIGO")).asInt();
        // The opening amount is also entered as a movement, with the SIM and DINHEIRO that
        // FiltroExtrato asks for; otherwise the statement would start without it and the closing
        // sum would fall short. It shares the transaction with the period's row. The session's
        // user is recorded as opening the period, while the movement carries the operator who gave
        // the password.
        if (AValor > Currency())
            app::InserirValorCofreEmpresa(t, FContexto.Empresa, QDate::currentDate(), 0, AValor.toDouble(),
                                          QStringLiteral("SIM"), QStringLiteral("0"), QStringLiteral("CREDITO"),
                                          QStringLiteral("Saldo Inicial Cofre"), QStringLiteral("DINHEIRO"),
                                          FContexto.Terminal, codigo, AOperador);
        return codigo;
    });
    return resultado;
}

// Closes the period and, if money remains, opens its successor in the same transaction, so the
// balance is not left between two periods. The order matters: lock, check for pending movements,
// sum, close, carry over.
TFechamentoCofre TCofre::Fechar(int ACofre)
{
    TFechamentoCofre fechamento;
    fechamento.Anterior = ACofre;
    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cofre, "ALTERAR", "fechar o cofre");
        {
            // The row is locked first, so a second terminal closing the same period waits and then
            // finds it closed.
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT CODIGO FROM COFRE WHERE CODIGO = :CODIGO AND ID_EMPRESA = :ID_EMPRESA "
                                       "AND STATUS = 'ABERTO' WITH LOCK"));
            q.setInt(QStringLiteral("CODIGO"), ACofre);
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            q.open();
            // An unknown code, another company's period and one already closed all end here with
            // the same message, since the query demands all three conditions at once.
            if (q.eof())
                throw core::Error(QStringLiteral("Cofre não encontrado!"));
        }
        {
            // The closing balance is the conferred cash: a shift's withdrawal still waiting for its
            // conference would be left out of the new period and then conferred into a closed one.
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_COFRE = :CODIGO "
                                       "AND CONFERIDO = 'NAO'"));
            q.setInt(QStringLiteral("CODIGO"), ACofre);
            q.open();
            if (q.field(0).asInt() > 0)
                throw core::Error(QStringLiteral("Há movimentos de caixa aguardando conferência neste cofre.\r"
                                                 "Confira os caixas fechados antes de fechar o cofre."));
        }
        // Takes the balance of the conferred statement, not the stored SaldoCofre. It is summed
        // after the pending check and kept in the result, so the closed row, the new period and
        // the message use one figure.
        fechamento.Saldo = SomarExtrato(t, ACofre).Saldo();
        {
            // CODIGO alone is enough in the condition, as the locked read above has already
            // confirmed the company and the open status.
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE COFRE SET DATA_FECHA = :DATA_FECHA, HORA_FECHA = :HORA_FECHA, "
                                       "ID_USUARIO_FECHA = :ID_USUARIO_FECHA, STATUS = 'FECHADO', SALDO_FINAL = :SALDO_FINAL "
                                       "WHERE CODIGO = :CODIGO"));
            q.setDate(QStringLiteral("DATA_FECHA"), QDate::currentDate());
            q.setTime(QStringLiteral("HORA_FECHA"), AgoraAoSegundo());
            q.setInt(QStringLiteral("ID_USUARIO_FECHA"), FContexto.UsuarioID);
            q.setCurrency(QStringLiteral("SALDO_FINAL"), fechamento.Saldo);
            q.setInt(QStringLiteral("CODIGO"), ACofre);
            q.execute();
        }
        // This leaves just the lambda, not Fechar: the period stays closed, a zero or negative
        // balance is not carried over, and Novo keeps its initial value, which the message below
        // tests.
        if (fechamento.Saldo <= Currency())
            return;
        db::Query q(FBanco, t,
                    QStringLiteral("INSERT INTO COFRE (DATA_ABRE, HORA_ABRE, ID_USUARIO_ABRE, STATUS, SALDO_INICIAL, "
                                   "SALDO_FINAL, VALOR_DINHEIRO, VALOR_CHEQUES, VALOR_VALES, VALOR_OUTROS, TOTAL_ENTRADAS, "
                                   "TOTAL_SAIDAS, TOTAL_SANGRIAS, TOTAL_SUPRIMENTOS, QTD_SANGRIAS, QTD_SUPRIMENTOS, "
                                   "QTD_DEPOSITOS, QTD_RETIRADAS, ID_EMPRESA, OBS_ABERTURA) VALUES (CURRENT_DATE, "
                                   "CURRENT_TIME, :ID_USUARIO_ABRE, 'ABERTO', :SALDO, :SALDO, :SALDO, 0, 0, 0, :SALDO, "
                                   "0, 0, 0, 0, 0, 0, 0, :ID_EMPRESA, :OBS_ABERTURA) RETURNING CODIGO"));
        q.setInt(QStringLiteral("ID_USUARIO_ABRE"), FContexto.UsuarioID);
        // The carried balance fills the opening, final, cash and total-entry columns, so a period
        // closed at 350 is followed by one that starts with 350 in each of them.
        q.setCurrency(QStringLiteral("SALDO"), fechamento.Saldo);
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        q.setString(QStringLiteral("OBS_ABERTURA"), QStringLiteral("SALDO TRANSFERIDO DO COFRE Nº %1").arg(ACofre));
        q.execute();
        fechamento.Novo = q.field(QStringLiteral("CODIGO")).asInt();
        // The counterpart of the movement made by Abrir: the transferred balance becomes a
        // conferred cash credit of the new period. No operator is asked for here, so the session's
        // user is recorded.
        app::InserirValorCofreEmpresa(t, FContexto.Empresa, QDate::currentDate(), 0, fechamento.Saldo.toDouble(),
                                      QStringLiteral("SIM"), QStringLiteral("0"), QStringLiteral("CREDITO"),
                                      QStringLiteral("SALDO TRANSFERIDO DO COFRE Nº %1").arg(ACofre),
                                      QStringLiteral("DINHEIRO"), FContexto.Terminal, fechamento.Novo,
                                      FContexto.UsuarioID);
    });
    // Composed after the transaction call has returned, so an exception inside it leaves no
    // success message. Closing 12 with 350 left and getting period 13 names both numbers and the
    // amount; closing it with nothing left reports just that 12 was closed without a remaining
    // balance.
    fechamento.Mensagem =
        fechamento.Novo > 0
            ? QStringLiteral("COFRE Nº %1 foi fechado.\rNovo COFRE Nº %2 foi aberto com saldo de R$ %3")
                  .arg(fechamento.Anterior)
                  .arg(fechamento.Novo)
                  .arg(FormatarDuasCasas(fechamento.Saldo))
            : QStringLiteral("COFRE Nº %1 fechado sem saldo remanescente").arg(fechamento.Anterior);
    return fechamento;
}

} // namespace tolv::finance
