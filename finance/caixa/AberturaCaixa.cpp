/*
 * Opens a user's cash shift and takes its initial balance out of a bank account or an open safe
 * period. The public queries each run in a read transaction of their own, while Abrir runs the
 * private overloads inside its single write transaction, so the listing and test rules are the
 * same in both places. Abrir checks the right, locks the user's row, looks for an open shift,
 * tests the origin under lock, inserts the shift, books the counter-entry and finally settles what
 * was pending. That order matters: each check holds because of the lock before it, and the later
 * lines need the shift's id.
 */
#include "finance/caixa/AberturaCaixa.h"

#include "app/banco/TransacaoPropria.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "app/log/ClassificacaoErros.h"
#include "app/log/GerenciadorLog.h"
#include "app/utilitarios/MovimentoBanco.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/LogFinanceiro.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

// Line break of the warnings and of the stored opening note, CR and LF together.
const QString Quebra = QStringLiteral("\r\n");

// Drops the milliseconds, so 14:05:09.873 becomes 14:05:09. The clock is read once, which keeps
// hour, minute and second from the same instant even when a minute turns during the call.
QTime AgoraAoSegundo()
{
    const QTime agora = QTime::currentTime();
    return QTime(agora.hour(), agora.minute(), agora.second());
}

} // namespace

TAberturaCaixa::TAberturaCaixa(db::Database& ABanco, TContextoCaixa AContexto)
    : FBanco(ABanco), FContexto(std::move(AContexto))
{
}

// The word goes into the warnings and also into stored text (OBS_ABERTURA and the shift line's
// HISTORICO), so changing it makes new rows read differently from those already written.
QString TAberturaCaixa::NomeTipo(TTipoOrigem ATipo)
{
    return ATipo == TTipoOrigem::Cofre ? QStringLiteral("COFRE") : QStringLiteral("BANCO");
}

// Rounds first, then swaps the decimal point for a comma: 1234.5 gives "1234,50". The balance
// warning uses formatBR instead.
QString TAberturaCaixa::FormatarDuasCasas(Currency AValor)
{
    return AValor.rounded(2).formatXml(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Takes the caller's transaction so that it serves both the lists on screen and
// RegistrarContrapartida, which looks up the chosen origin's text while the opening is being
// written. Both branches keep to the context's company and order by code; an empty result is a
// valid answer.
QList<TOrigemSaldo> TAberturaCaixa::Origens(db::Transaction& ATransacao, TTipoOrigem ATipo) const
{
    QList<TOrigemSaldo> origens;
    if (ATipo == TTipoOrigem::Banco) {
        db::Query q(FBanco, ATransacao,
                    QStringLiteral("SELECT COALESCE(CODIGO, 1) AS ID, DADOS_CONTA AS DADOS FROM VIEW_CONTA_CORRENTE_DADOS "
                                   "WHERE EMPRESA = :ID_EMPRESA ORDER BY CODIGO"));
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        for (q.open(); !q.eof(); q.next())
            origens.append({q.field(0).asInt(), q.field(1).asString()});
    } else {
        // Only periods with STATUS 'ABERTO' are offered, the same condition TestarSaldoOrigem puts
        // on a safe. The view supplies a bank account's text ready made, while a safe's text is
        // put together below from its code and opening date.
        db::Query q(FBanco, ATransacao,
                    QStringLiteral("SELECT COALESCE(CODIGO, 1) AS ID, DATA_ABRE FROM COFRE "
                                   "WHERE STATUS = 'ABERTO' AND ID_EMPRESA = :ID_EMPRESA ORDER BY CODIGO"));
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.field(0).asInt();
            origens.append({id, QStringLiteral("COFRE Nº: %1 - DATA: %2").arg(id).arg(core::formatDate(q.field(1).asDate()))});
        }
    }
    return origens;
}

QList<TOrigemSaldo> TAberturaCaixa::Bancos() const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return Origens(t, TTipoOrigem::Banco); });
}

QList<TOrigemSaldo> TAberturaCaixa::Cofres() const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return Origens(t, TTipoOrigem::Cofre); });
}

std::optional<TCaixaAberto> TAberturaCaixa::CaixaAberto() const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return CaixaAberto(t); });
}

// A shift counts only when company, user, terminal and STATUS 'ABERTO' all match, so the same
// user's open shift on another terminal is not found here. Only the first row is read: the latest
// opening date wins, and between two of the same date the higher ID.
std::optional<TCaixaAberto> TAberturaCaixa::CaixaAberto(db::Transaction& t) const
{
    db::Query q(FBanco, t,
                QStringLiteral("SELECT ID, ID_USUARIO, ID_VENDEDOR, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA, "
                               "STATUS, EMPRESA, NOME_TERMINAL FROM CAIXA WHERE EMPRESA = :ID_EMPRESA "
                               "AND ID_USUARIO = :ID_USUARIO AND STATUS = 'ABERTO' AND NOME_TERMINAL = :NOME_TERMINAL "
                               "ORDER BY DATA_ABRE_CAIXA DESC, ID DESC"));
    q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
    q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
    q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
    q.open();
    // No value means the user has no open shift here, which is what Abrir needs to go on.
    if (q.eof())
        return std::nullopt;
    TCaixaAberto caixa;
    caixa.ID = q.field(QStringLiteral("ID")).asInt();
    caixa.NomeTerminal = q.field(QStringLiteral("NOME_TERMINAL")).asString();
    caixa.DataAbertura = q.field(QStringLiteral("DATA_ABRE_CAIXA")).asDate();
    caixa.HoraAbertura = q.field(QStringLiteral("HORA_ABRE_CAIXA")).asTime();
    caixa.VlrAbertura = q.field(QStringLiteral("VLR_ABRE_CAIXA")).asCurrency();
    return caixa;
}

// Builds the text only, without touching the database; Abrir uses it as the message of its
// refusal, so the user reads it as it stands.
QString TAberturaCaixa::TextoCaixaAberto(const TCaixaAberto& ACaixa)
{
    return QStringLiteral("Você já possui um caixa aberto:") + Quebra + Quebra + Quebra + QStringLiteral("Código: ")
           + QString::number(ACaixa.ID) + Quebra + QStringLiteral("Terminal: ") + ACaixa.NomeTerminal + Quebra
           + QStringLiteral("Data: ") + core::formatDate(ACaixa.DataAbertura) + QStringLiteral(" às ")
           + core::formatTime(ACaixa.HoraAbertura) + Quebra + QStringLiteral("Saldo Inicial: R$ ")
           + FormatarDuasCasas(ACaixa.VlrAbertura) + Quebra + Quebra + QStringLiteral("Feche o caixa antes de abrir outro!");
}

// Tests without a lock, so the answer can be out of date as soon as it returns. Abrir therefore
// repeats the test with ATravar on before it writes.
TTesteSaldoOrigem TAberturaCaixa::TestarSaldoOrigem(TTipoOrigem ATipo, int AIdOrigem, Currency AValor) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return TestarSaldoOrigem(t, ATipo, AIdOrigem, AValor, false); });
}

TTesteSaldoOrigem TAberturaCaixa::TestarSaldoOrigem(db::Transaction& t, TTipoOrigem ATipo, int AIdOrigem, Currency AValor,
                                                    bool ATravar) const
{
    const QString tipo = NomeTipo(ATipo);
    // The query lives inside this lambda, called on the spot, and ends before the messages are
    // built. No value means no matching row; a row whose balance is null reads as 0 instead, and
    // so counts as found. A safe period that is no longer open gives no row.
    const std::optional<Currency> saldo = [&]() -> std::optional<Currency> {
        db::Query q(FBanco, t,
                    (ATipo == TTipoOrigem::Banco
                         ? QStringLiteral("SELECT COALESCE(SALDO, 0) AS SALDO FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO "
                                          "AND EMPRESA = :ID_EMPRESA")
                         : QStringLiteral("SELECT COALESCE(SALDO_FINAL, 0) AS SALDO FROM COFRE WHERE CODIGO = :CODIGO "
                                          "AND ID_EMPRESA = :ID_EMPRESA AND STATUS = 'ABERTO'"))
                        + (ATravar ? QStringLiteral(" WITH LOCK") : QString()));
        q.setInt(QStringLiteral("CODIGO"), AIdOrigem);
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        q.open();
        if (q.eof())
            return std::nullopt;
        // The balance is taken to the cent, so the comparison uses the same figure the warning
        // shows.
        return q.field(0).asCurrency().rounded(2);
    }();

    TTesteSaldoOrigem teste;
    if (!saldo) {
        teste.Resultado = TTesteSaldoOrigem::TResultado::NaoEncontrado;
        teste.Mensagem = tipo + QStringLiteral(" não encontrado ou não está disponível!") + Quebra + Quebra
                         + QStringLiteral("Por favor, selecione outro ") + tipo + QLatin1Char('.');
        return teste;
    }
    teste.Saldo = *saldo;
    // Only an amount above the balance fails. With a balance of 1.000,00, an amount of 1.000,00
    // passes, and 1.250,50 is refused with "Falta: R$ 250,50".
    if (AValor > *saldo) {
        teste.Resultado = TTesteSaldoOrigem::TResultado::Insuficiente;
        teste.Mensagem = QStringLiteral("SALDO INSUFICIENTE no ") + tipo + QStringLiteral(" selecionado!") + Quebra + Quebra
                         + QStringLiteral("📊 Saldo Disponível: R$ ") + saldo->formatBR(2) + Quebra
                         + QStringLiteral("❌ Valor Necessário: R$ ") + AValor.formatBR(2) + Quebra
                         + QStringLiteral("⚠️  Falta: R$ ") + (AValor - *saldo).formatBR(2) + Quebra + Quebra
                         + QStringLiteral("Por favor, selecione outra origem ou reduza o saldo inicial.");
    }
    return teste;
}

int TAberturaCaixa::Abrir(const TDadosAbertura& ADados)
{
    // Emptied before anything can fail, so a refused opening does not go on showing the refunds
    // and sales of an earlier one.
    FDevolucoes.clear();
    FVendasRegistradas.clear();
    try {
        // A money operation (finance/caixa/TransacaoDinheiro.h): a wait for another terminal is
        // said in words while it lasts.
        const int idCaixa = EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            // Comes first in the transaction, so a user without the right is turned away before
            // any row is locked or written.
            ExigirDireitoNaEscrita(t, TelaFinanceiro::Caixa, "INCLUIR", "abrir o caixa");
            // Openings of one user wait for each other on the user's row, so each sees the shift
            // an earlier one committed.
            {
                db::Query trava(FBanco, t, QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE CODIGO = :ID WITH LOCK"));
                trava.setInt(QStringLiteral("ID"), FContexto.UsuarioID);
                trava.open();
            }
            // Must follow the lock on the user's row: checked earlier, two simultaneous openings
            // could both find no shift and both insert one. Passing t picks the overload that
            // reads in this transaction.
            if (const std::optional<TCaixaAberto> aberto = CaixaAberto(t))
                throw TRecusaAbertura(TextoCaixaAberto(*aberto));
            // A shift opened with zero needs no origin: nothing is tested or locked here, and the
            // counter-entry further down is skipped by the same condition, so IdOrigem may stay 0.
            if (!ADados.Valor.isZero()) {
                // The origin's row stays locked until the debit is committed: a second terminal
                // waits and then finds the balance this one left.
                // (An origin gone meanwhile fails where its debit is written, as before.)
                const TTesteSaldoOrigem teste = TestarSaldoOrigem(t, ADados.TipoOrigem, ADados.IdOrigem, ADados.Valor, true);
                if (teste.Resultado == TTesteSaldoOrigem::TResultado::Insuficiente)
                    throw TRecusaAbertura(teste.Mensagem);
            }
            // Read once and passed on, so the shift, its opening line and a safe's debit line
            // carry the same time.
            const QTime hora = AgoraAoSegundo();
            // The row is inserted with STATUS 'ABERTO', the value CaixaAberto searches for, so
            // from the commit on it blocks a second opening. RETURNING hands back the new ID,
            // readable only after execute.
            db::Query q(FBanco, t,
                        QStringLiteral("INSERT INTO CAIXA (ID_USUARIO, ID_VENDEDOR, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, "
                                       "VLR_ABRE_CAIXA, STATUS, EMPRESA, NOME_TERMINAL, OBS_ABERTURA) VALUES (:ID_USUARIO, "
                                       ":ID_VENDEDOR, :DATA_ABRE_CAIXA, :HORA_ABRE_CAIXA, :VLR_ABRE_CAIXA, 'ABERTO', "
                                       ":EMPRESA, :NOME_TERMINAL, :OBS_ABERTURA) RETURNING ID"));
            q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
            q.setInt(QStringLiteral("ID_VENDEDOR"), FContexto.UsuarioID);
            // The date is the business day chosen and the time comes from the clock, so together
            // they need not name a real moment.
            q.setDate(QStringLiteral("DATA_ABRE_CAIXA"), ADados.Data);
            q.setTime(QStringLiteral("HORA_ABRE_CAIXA"), hora);
            q.setCurrency(QStringLiteral("VLR_ABRE_CAIXA"), ADados.Valor);
            q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
            q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
            // Safe 7 gives "ORIGEM: COFRE (ID: 7)", then the user's notes on the next line. The
            // notes are joined after the arg calls, so a "%1" typed in them stays as typed.
            q.setString(QStringLiteral("OBS_ABERTURA"), QStringLiteral("ORIGEM: %1 (ID: %2)").arg(NomeTipo(ADados.TipoOrigem)).arg(ADados.IdOrigem)
                                                          + Quebra + ADados.Observacoes);
            q.execute();
            const int id = q.field(QStringLiteral("ID")).asInt();
            if (!ADados.Valor.isZero())
                RegistrarContrapartida(t, ADados, id, hora);
            // Both steps come after the CAIXA insert because they book into the new shift, and
            // both use t, so a failure in either one undoes the opening and its counter-entry too.
            FDevolucoes = TGavetaCaixa::DevolverPendentes(t, FContexto);
            FVendasRegistradas = TRegistraPgtPDV::RegistrarDevidasNaAbertura(t, FContexto);
            return id;
        });
        // Logged once the transaction call has returned, so an opening that was rolled back leaves
        // no success entry.
        TLogFinanceiro::Sucesso(FormularioLog::Caixa, QStringLiteral("ABERTURA_SUCESSO"),
                                QStringLiteral("Caixa aberto - ID: %1, Saldo Inicial: R$ %2")
                                    .arg(idCaixa)
                                    .arg(FormatarDuasCasas(ADados.Valor)));
        return idCaixa;
    } catch (const TRecusaAbertura&) {
        // Refusals leave with their own type and without an error entry, so the caller can tell
        // them from failures. This clause and the next must stay ahead of the general one, which
        // logs as critical and raises a plain core::Error.
        throw;
    } catch (const app::EUsuarioRecusado&) {
        throw;
    } catch (const std::exception& erro) {
        // A failed counter-entry also arrives here, already prefixed, and so leaves two log
        // entries: its own and this one.
        const QString mensagem = app::MensagemDoErro(erro);
        TLogFinanceiro::Registrar(FormularioLog::Caixa, QStringLiteral("ERRO_GRAVAR_ABERTURA"), mensagem,
                                  app::TNivelLog::nlCritico);
        throw core::Error(mensagem);
    }
}

// Books the two sides of the initial balance: a debit at the origin and an equal credit in the
// shift. It needs the id of a shift already inserted in t and an amount other than zero. It does
// not commit; raising an error makes the caller's transaction undo both sides and the shift.
void TAberturaCaixa::RegistrarContrapartida(db::Transaction& t, const TDadosAbertura& ADados, int AIdCaixa,
                                            const QTime& AHora)
{
    try {
        QString descricao;
        // The text serves the history only. An origin missing from the list, or one with an empty
        // text, gets a fixed description below instead of stopping the opening.
        for (const TOrigemSaldo& origem : Origens(t, ADados.TipoOrigem))
            if (origem.ID == ADados.IdOrigem)
                descricao = origem.Dados;
        if (descricao.isEmpty())
            descricao = ADados.TipoOrigem == TTipoOrigem::Cofre ? QStringLiteral("Cofre não identificado")
                                                                : QStringLiteral("Banco não identificado");
        const QString historico = QStringLiteral("TRANSFERÊNCIA PARA ABERTURA DE CAIXA ID: %1").arg(AIdCaixa);

        if (ADados.TipoOrigem == TTipoOrigem::Cofre) {
            db::Query q(FBanco, t,
                        QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, HORA_MOVIMENTO, "
                                       "HISTORICO, DC, VL_DEBITO, VL_CREDITO, ID_EMPRESA, ESPECIE, TIPO_MOVIMENTO, "
                                       "STATUS_MOVIMENTO, CONFERIDO, NOME_TERMINAL) VALUES (:ID_COFRE, :ID_USUARIO, "
                                       ":DATA_LANCAMENTO, :HORA_MOVIMENTO, :HISTORICO, 'DEBITO', :VL_DEBITO, 0, :ID_EMPRESA, "
                                       "'DINHEIRO', 'TRANSFERENCIA', 'ATIVO', 'SIM', :NOME_TERMINAL)"));
            q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
            q.setInt(QStringLiteral("ID_COFRE"), ADados.IdOrigem);
            q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
            q.setDate(QStringLiteral("DATA_LANCAMENTO"), ADados.Data);
            q.setTime(QStringLiteral("HORA_MOVIMENTO"), AHora);
            q.setString(QStringLiteral("HISTORICO"), historico);
            q.setCurrency(QStringLiteral("VL_DEBITO"), ADados.Valor);
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            q.execute();
            // Only an open period moves; a safe closed since the balance test stops the opening here.
            app::TUtilitarios::AtualizarSaldoCofre(t, ADados.IdOrigem, ADados.Valor, 0, Especie::Dinheiro,
                                                   QStringLiteral("TRANSFERENCIA"));
        } else {
            // The bank debit goes through the shared movement writer rather than an INSERT here.
            // AHora is not handed over, so the opening time reaches only the safe's line and the
            // shift's.
            app::TMovimentoBanco m;
            m.Empresa = FContexto.Empresa;
            m.Conta = ADados.IdOrigem;
            m.Data = ADados.Data;
            m.Debito = ADados.Valor;
            m.DC = QStringLiteral("DEBITO");
            m.Historico = historico;
            m.Usuario = FContexto.UsuarioID;
            app::GravarMovimentoBanco(t, m);
        }

        // The credit side is the same for both origins and carries the amount debited above, so
        // what leaves the origin equals what enters the shift.
        db::Query linha(FBanco, t,
                        QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                                       "HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, STATUS_MOVIMENTO, ID_USUARIO, "
                                       "ESPECIE, NOME_TERMINAL) VALUES (:ID_CAIXA, :EMPRESA, :DATA, :HORA_MOVIMENTO, "
                                       "'ABERTURA', :HISTORICO, 'CREDITO', :VLR_CREDITO, 0, 'SIM', 'ATIVO', :ID_USUARIO, "
                                       "'DINHEIRO', :NOME_TERMINAL)"));
        linha.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
        linha.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
        linha.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        linha.setDate(QStringLiteral("DATA"), ADados.Data);
        linha.setTime(QStringLiteral("HORA_MOVIMENTO"), AHora);
        // Safe 7 gives "SALDO INICIAL - ORIGEM: COFRE (COFRE Nº: 7 - DATA: ...)". Both values go
        // into one arg call, which fills them in a single pass, so a percent mark in an account's
        // text is not taken for a placeholder.
        linha.setString(QStringLiteral("HISTORICO"),
                        QStringLiteral("SALDO INICIAL - ORIGEM: %1 (%2)").arg(NomeTipo(ADados.TipoOrigem), descricao));
        linha.setCurrency(QStringLiteral("VLR_CREDITO"), ADados.Valor);
        linha.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
        linha.execute();
    } catch (const std::exception& erro) {
        // The log keeps the bare message, while the error raised adds the prefix that tells the
        // user which step failed.
        const QString mensagem = app::MensagemDoErro(erro);
        TLogFinanceiro::Registrar(FormularioLog::Caixa, QStringLiteral("ERRO_REGISTRAR_CONTRAPARTIDA"), mensagem,
                                  app::TNivelLog::nlCritico);
        throw core::Error(QStringLiteral("Erro ao registrar contrapartida: ") + mensagem);
    }
}

} // namespace tolv::finance
