/*
 * Moves cash out of an open shift into a safe or bank account (sangria), or from one of those into
 * the shift (suprimento). Executar drives it: a supply first has the account's balance read and,
 * if it would go negative, confirmed by the user; then GravarSangria or GravarSuprimento writes
 * both sides in one transaction, and EmitirComprovante issues the receipt. The user's consent
 * travels in AceitaSaldoNegativo, which decides whether the write checks the balance again. Both
 * writes take the shift's row before the safe's or the account's, an order that any new step has
 * to keep.
 */
#include "finance/caixa/SangriaSuprimento.h"

#include "app/banco/TransacaoPropria.h"
#include "app/impressao/ImpressaoComprovante.h"
#include "app/log/ClassificacaoErros.h"
#include "app/log/GerenciadorLog.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/ReautenticacaoOperador.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/LogFinanceiro.h"
#include "finance/caixa/SaldoCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "platform/core/Errors.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <utility>

namespace tolv::finance {

using core::Currency;

// These texts are stored as well as printed: this one is also the OBSERVACOES of the withdrawal's
// shift line, and MotivoSuprimento that of the supply's line in the safe.
const QString TSangriaSuprimento::MotivoSangria = QStringLiteral("Sangria de caixa - Excesso de numerário");
const QString TSangriaSuprimento::MotivoSuprimento = QStringLiteral("Suprimento de caixa - Reforço de numerário");

namespace {

const QString Quebra = QStringLiteral("\r\n");
// Raised by AtualizarCaixa when no open shift matches; the write methods put their own "Erro ao
// registrar" text before it.
const QString CaixaFechado = QStringLiteral("Não há caixa aberto para este operador.");

// The time without its milliseconds, so 14:05:09.730 becomes 14:05:09. Each write takes it once
// and hands the same value to the shift's line and the safe's line.
QTime AgoraAoSegundo()
{
    // Read once: separate calls for hour and minute could straddle a change of hour and turn
    // 10:59:59 into 10:00:00.
    const QTime agora = QTime::currentTime();
    return QTime(agora.hour(), agora.minute(), agora.second());
}

// The emitter used when the constructor is given none. Any type other than Sangria is printed as a
// supply.
void EmitirPadrao(app::TTipoComprovante ATipo, const app::TDadosComprovante& D)
{
    if (ATipo == app::TTipoComprovante::Sangria)
        app::TImpressaoComprovante::ImprimirSangria(D.NumeroOperacao, D.DataHora, D.OperadorID, D.OperadorNome, D.Valor,
                                                    D.Origem, D.Destino, D.Motivo);
    else
        app::TImpressaoComprovante::ImprimirSuprimento(D.NumeroOperacao, D.DataHora, D.OperadorID, D.OperadorNome,
                                                       D.Valor, D.Origem, D.Destino, D.Motivo);
}

} // namespace

// An empty AEmissor is replaced by EmitirPadrao, so EmitirComprovante can call FEmissor without
// testing it.
TSangriaSuprimento::TSangriaSuprimento(db::Database& ABanco, TContextoCaixa AContexto, TEmissorComprovante AEmissor)
    : FBanco(ABanco), FContexto(std::move(AContexto)), FEmissor(AEmissor ? std::move(AEmissor) : TEmissorComprovante(EmitirPadrao))
{
}

TSangriaSuprimento::~TSangriaSuprimento() = default;

// Borrows the lists of the shift opening, so both dialogs offer the same safes and banks. Any type
// other than Cofre gives the banks.
QList<TOrigemSaldo> TSangriaSuprimento::Contas(TTipoOrigem ATipo) const
{
    TAberturaCaixa listas(FBanco, FContexto);
    return ATipo == TTipoOrigem::Cofre ? listas.Cofres() : listas.Bancos();
}

// Looks only for the user's row, not for rights; those are checked by ExigirDireitoNaEscrita
// inside the transaction that moves the money.
bool TSangriaSuprimento::OperadorExiste() const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t, QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), FContexto.UsuarioID);
        q.open();
        return !q.eof();
    });
}

std::optional<int> TSangriaSuprimento::CaixaDoOperador() const
{
    return FContexto.CaixaDoTerminal(FBanco);
}

std::optional<QString> TSangriaSuprimento::RecusaSenha(const QString& ASenha) const
{
    return app::TReautenticacaoOperador::Recusa(FBanco, FContexto.UsuarioID, ASenha);
}

// Read outside the withdrawal's transaction, so the figure may be out of date when the money is
// moved. GravarSangria therefore checks the cash again through ConferirSaida.
Currency TSangriaSuprimento::SaldoDinheiro(int AIdCaixa) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return TGavetaCaixa::SaldoDinheiro(t, AIdCaixa); });
}

// Balance of the safe or account a supply would come from, read without a lock. It serves the
// question Executar asks; it does not reserve the money.
Currency TSangriaSuprimento::SaldoConta(TTipoOrigem ATipo, int AIdConta) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        // Both statements use the same parameter names, so the two setInt calls below serve either
        // one. Only a safe has to be open to be found.
        db::Query q(FBanco, t,
                    ATipo == TTipoOrigem::Banco
                        ? QStringLiteral("SELECT COALESCE(SALDO, 0) AS SALDO FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO "
                                         "AND EMPRESA = :ID_EMPRESA")
                        : QStringLiteral("SELECT COALESCE(SALDO_FINAL, 0) AS SALDO FROM COFRE WHERE CODIGO = :CODIGO "
                                         "AND ID_EMPRESA = :ID_EMPRESA AND STATUS = 'ABERTO'"));
        q.setInt(QStringLiteral("CODIGO"), AIdConta);
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        q.open();
        // A safe that is not open, or an account of another company, reads as 0 rather than as an
        // error, so a supply of 50 from it brings up the negative balance question.
        return q.eof() ? Currency() : q.field(0).asCurrency().rounded(2);
    });
}

// Builds the question only; the caller decides when it applies. A balance of 100 and a supply of
// 150 show a final balance of -50.
QString TSangriaSuprimento::TextoSaldoNegativo(TTipoOrigem ATipo, Currency ASaldo, Currency AValor)
{
    return QStringLiteral("⚠️ ATENÇÃO: Saldo do %1 ficará NEGATIVO!").arg(TAberturaCaixa::NomeTipo(ATipo)) + Quebra
           + Quebra + QStringLiteral("💰 Saldo Atual: R$ ") + ASaldo.formatBR(2) + Quebra
           + QStringLiteral("💸 Valor do Suprimento: R$ ") + AValor.formatBR(2) + Quebra
           + QStringLiteral("📉 Saldo Final: R$ ") + (ASaldo - AValor).formatBR(2) + Quebra + Quebra
           + QStringLiteral("❓ Deseja continuar mesmo assim?");
}

// Stricter than TSaldoCaixa::LerValor, which drops the dots: here "1234,56" is read and "1.234,56"
// gives 0.
Currency TSangriaSuprimento::LerValor(const QString& ATexto)
{
    // An optional sign, then digits with an optional decimal comma. "12," and ",5" match, a lone
    // "," does not. Static, so the pattern is built on the first call only.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    const QString texto = ATexto.trimmed();
    if (!numero.match(texto).hasMatch())
        return {};
    Currency valor;
    // The pattern settles the shape of the text, not its size, so the conversion can still refuse
    // it.
    if (!Currency::tryParse(texto, valor))
        return {};
    return valor.rounded(2);
}

// Returns false when the user declines, the balance cannot be read or the write is refused, with
// the message already shown. True means that the movement was written and its receipt handed to
// the emitter.
bool TSangriaSuprimento::Executar(TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados)
{
    const bool sangria = AOperacao == TOperacaoCaixa::Sangria;
    // A copy, because the user's consent to a negative balance has to be added to the data before
    // the write.
    TDadosOperacaoCaixa dados = ADados;
    try {
        // A withdrawal's cash is checked by its write, under the shift's lock.
        if (!sangria) {
            const Currency saldo = SaldoConta(ADados.TipoConta, ADados.IdConta);
            // Taking the whole balance asks nothing: 100 less 100 is 0. A supply of 100,01 from
            // 100 leaves -0,01 and asks.
            if (saldo - ADados.Valor < 0) {
                if (!app::TSistemaMensagens::Confirmar(TextoSaldoNegativo(ADados.TipoConta, saldo, ADados.Valor),
                                                       QStringLiteral("Confirmar Saldo Negativo")))
                    return false;
                // Without this mark the write checks a bank balance again under lock, so money
                // taken by another terminal since the read above is noticed. With it, the bank
                // check is skipped and the safe's balance update is told of the consent.
                dados.AceitaSaldoNegativo = true;
            }
        }
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::Erro(QStringLiteral("Erro ao validar operação: ") + app::MensagemDoErro(erro));
        return false;
    }
    int operacao = 0;
    // Only refusals become a warning and a false result. Any other failure of the write comes out
    // of the two methods as a core::Error and goes on to the caller.
    try {
        operacao = sangria ? GravarSangria(dados) : GravarSuprimento(dados);
    } catch (const app::TSaldoInsuficienteCofre& recusa) {
        app::TSistemaMensagens::Avisar(recusa.message());
        return false;
    } catch (const TSaldoInsuficienteCaixa& recusa) {
        app::TSistemaMensagens::Avisar(recusa.message());
        return false;
    } catch (const TMovimentoConcorrente& recusa) {
        app::TSistemaMensagens::Avisar(recusa.message());
        return false;
    } catch (const app::EUsuarioRecusado& recusa) {
        // The user was stopped (or lost the right) while the dialog was open.
        app::TSistemaMensagens::Avisar(recusa.message());
        return false;
    }
    // Comes last because the receipt carries the number of the shift line just written; a refused
    // operation never gets this far.
    EmitirComprovante(AOperacao, dados, operacao);
    return true;
}

// Adds the movement to the shift's running totals and, by updating the row, holds it until the
// transaction ends. With 500 in VLR_CAIXA_DINHEIRO and no earlier withdrawal, taking 200 leaves
// 300, VLR_SANGRIA 200 and QTD_SANGRIAS 1; COALESCE lets the totals start from NULL.
void TSangriaSuprimento::AtualizarCaixa(db::Transaction& t, TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados)
{
    db::Query q(FBanco, t,
                AOperacao == TOperacaoCaixa::Sangria
                    ? QStringLiteral("UPDATE CAIXA SET VLR_SANGRIA = COALESCE(VLR_SANGRIA, 0) + :VALOR, "
                                     "QTD_SANGRIAS = COALESCE(QTD_SANGRIAS, 0) + 1, "
                                     "VLR_CAIXA_DINHEIRO = COALESCE(VLR_CAIXA_DINHEIRO, 0) - :VALOR "
                                     "WHERE ID = :ID_CAIXA AND EMPRESA = :EMPRESA AND STATUS = 'ABERTO'")
                    : QStringLiteral("UPDATE CAIXA SET VLR_SUPRIMENTO = COALESCE(VLR_SUPRIMENTO, 0) + :VALOR, "
                                     "QTD_SUPRIMENTOS = COALESCE(QTD_SUPRIMENTOS, 0) + 1, "
                                     "VLR_CAIXA_DINHEIRO = COALESCE(VLR_CAIXA_DINHEIRO, 0) + :VALOR "
                                     "WHERE ID = :ID_CAIXA AND EMPRESA = :EMPRESA AND STATUS = 'ABERTO'"));
    q.setCurrency(QStringLiteral("VALOR"), ADados.Valor);
    q.setInt(QStringLiteral("ID_CAIXA"), ADados.IdCaixa);
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    // No row changes if the shift was closed meanwhile or belongs to another company. The throw
    // comes before either movement line is inserted, so a closed shift gains none.
    if (q.execute() != 1)
        throw core::Error(CaixaFechado);
}

// Writes the shift's side of the movement and returns the CODIGO the database gave it, which
// becomes the receipt's number. The species is always cash, so TSaldoCaixa::SaldoDinheiro takes
// the line into the drawer's balance.
int TSangriaSuprimento::InserirLinhaCaixa(db::Transaction& t, TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados,
                                          const QTime& AHora)
{
    const bool sangria = AOperacao == TOperacaoCaixa::Sangria;
    const QString valor = TAberturaCaixa::FormatarDuasCasas(ADados.Valor);
    db::Query q(FBanco, t,
                QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                               "HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, STATUS_MOVIMENTO, ID_USUARIO, ESPECIE, "
                               "OBSERVACOES, NOME_TERMINAL) VALUES (:ID_CAIXA, :EMPRESA, CURRENT_DATE, :HORA_MOVIMENTO, "
                               ":TIPO, :HISTORICO, :DC, :VLR_CREDITO, :VLR_DEBITO, 'SIM', 'ATIVO', :ID_USUARIO, 'DINHEIRO', "
                               ":OBSERVACOES, :NOME_TERMINAL) RETURNING CODIGO"));
    q.setInt(QStringLiteral("ID_CAIXA"), ADados.IdCaixa);
    // The terminal that moved the money, as on the sales' lines.
    q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    q.setTime(QStringLiteral("HORA_MOVIMENTO"), AHora);
    q.setString(QStringLiteral("TIPO"), sangria ? TipoMovimento::Sangria : TipoMovimento::Suprimento);
    q.setString(QStringLiteral("HISTORICO"),
                sangria ? QStringLiteral("SANGRIA - Retirada de R$ %1 para %2").arg(valor, ADados.Conta)
                        : QStringLiteral("SUPRIMENTO RECEBIDO - Entrada de R$ %1 de %2").arg(valor, ADados.Conta));
    // The side and the amounts below have to agree: TSaldoCaixa reads VLR_DEBITO from a 'DEBITO'
    // line and VLR_CREDITO from a 'CREDITO' one. The unused amount has to be zero, as TotaisTela
    // adds both whatever the side.
    q.setString(QStringLiteral("DC"), sangria ? DC::Debito : DC::Credito);
    q.setCurrency(QStringLiteral("VLR_CREDITO"), sangria ? Currency() : ADados.Valor);
    q.setCurrency(QStringLiteral("VLR_DEBITO"), sangria ? ADados.Valor : Currency());
    q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
    q.setString(QStringLiteral("OBSERVACOES"),
                sangria ? MotivoSangria : QStringLiteral("Recebimento de suprimento - Reforço de numerário"));
    q.execute();
    return q.field(QStringLiteral("CODIGO")).asInt();
}

// Writes the safe's side and then its balance, both in the caller's transaction. The sides are the
// reverse of the shift's line: a withdrawal of 200 is a debit of the shift and a credit of the
// safe.
void TSangriaSuprimento::InserirLinhaCofre(db::Transaction& t, TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados,
                                           const QTime& AHora, const QString& AHistorico)
{
    const bool sangria = AOperacao == TOperacaoCaixa::Sangria;
    // A withdrawal received waits for the shift's conference (CONFERIDO 'NAO'), where its "Valor
    // Caixa" is the money the shift handed over (VALOR_CAIXA). A supply is money that has left the
    // safe: it is in the statement at once ('SIM'), as the shift opening's draw and a transfer to a
    // shift are.
    db::Query q(FBanco, t,
                QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, HORA_MOVIMENTO, "
                               "HISTORICO, DC, VL_CREDITO, VL_DEBITO, ID_EMPRESA, ESPECIE, ID_CAIXA, TIPO_MOVIMENTO, "
                               "STATUS_MOVIMENTO, OBSERVACOES, VALOR_CAIXA, NOME_TERMINAL, CONFERIDO) VALUES (:ID_COFRE, "
                               ":ID_USUARIO, CURRENT_DATE, :HORA_MOVIMENTO, :HISTORICO, :DC, :VL_CREDITO, :VL_DEBITO, "
                               ":ID_EMPRESA, 'DINHEIRO', :ID_CAIXA, :TIPO, 'ATIVO', :OBSERVACOES, :VALOR_CAIXA, "
                               ":NOME_TERMINAL, :CONFERIDO)"));
    q.setString(QStringLiteral("CONFERIDO"), sangria ? QStringLiteral("NAO") : QStringLiteral("SIM"));
    q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
    q.setCurrency(QStringLiteral("VALOR_CAIXA"), ADados.Valor);
    q.setInt(QStringLiteral("ID_COFRE"), ADados.IdConta);
    q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
    q.setTime(QStringLiteral("HORA_MOVIMENTO"), AHora);
    q.setString(QStringLiteral("HISTORICO"), AHistorico);
    q.setString(QStringLiteral("DC"), sangria ? DC::Credito : DC::Debito);
    q.setCurrency(QStringLiteral("VL_CREDITO"), sangria ? ADados.Valor : Currency());
    q.setCurrency(QStringLiteral("VL_DEBITO"), sangria ? Currency() : ADados.Valor);
    q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
    q.setInt(QStringLiteral("ID_CAIXA"), ADados.IdCaixa);
    q.setString(QStringLiteral("TIPO"), sangria ? TipoMovimento::Sangria : TipoMovimento::Suprimento);
    q.setString(QStringLiteral("OBSERVACOES"), sangria ? QStringLiteral("Recebimento de sangria de caixa") : MotivoSuprimento);
    q.execute();
    // The line above does not change the safe's balance by itself; this call does. The amounts go
    // in as debit, then credit: a withdrawal of 200 passes 0 and 200, a supply 200 and 0.
    app::TUtilitarios::AtualizarSaldoCofre(t, ADados.IdConta, sangria ? Currency() : ADados.Valor,
                                           sangria ? ADados.Valor : Currency(), Especie::Dinheiro,
                                           sangria ? TipoMovimento::Sangria : TipoMovimento::Suprimento,
                                           FContexto.Empresa, ADados.AceitaSaldoNegativo);
}

// Used for a supply from a bank when the user has not agreed to a negative balance. It repeats the
// check of Executar, this time on a locked row.
void TSangriaSuprimento::ConferirSaldoBancoTravado(db::Transaction& t, int AIdConta, Currency AValor)
{
    // The account's row stays locked until the debit is committed: a second terminal taking from it
    // waits and then sees the balance this one leaves. (An account gone meanwhile fails where its
    // debit is written, as before.)
    db::Query q(FBanco, t,
                QStringLiteral("SELECT COALESCE(SALDO, 0) FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO "
                               "AND EMPRESA = :ID_EMPRESA WITH LOCK"));
    q.setInt(QStringLiteral("CODIGO"), AIdConta);
    q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
    q.open();
    if (q.eof())
        return;
    const Currency saldo = q.field(0).asCurrency().rounded(2);
    // An amount equal to the balance passes: 100 from 100 is taken, 100,01 is refused. The
    // exception is the safe's, so GravarSuprimento and Executar treat both kinds of account as the
    // same refusal.
    if (AValor > saldo)
        throw app::TSaldoInsuficienteCofre(
            QStringLiteral("Saldo insuficiente no banco! Saldo disponível: R$ %1, valor necessário: R$ %2")
                .arg(saldo.formatBR(2), AValor.rounded(2).formatBR(2)));
}

// Writes a withdrawal and returns the CODIGO of its shift line. The right and the cash are checked
// inside the transaction, since either may have changed while the dialog was open.
int TSangriaSuprimento::GravarSangria(const TDadosOperacaoCaixa& ADados)
{
    try {
        // The shift's row first, then the safe's or the account's (TransacaoDinheiro.h).
        const int mov = EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            ExigirDireitoNaEscrita(t, TelaFinanceiro::Caixa, "INCLUIR", "fazer uma sangria");
            // Has to come before the writes below, which lower the cash this amount is checked
            // against.
            TGavetaCaixa::ConferirSaida(t, ADados.IdCaixa, ADados.Valor);
            const QTime hora = AgoraAoSegundo();
            AtualizarCaixa(t, TOperacaoCaixa::Sangria, ADados);
            // Here the shift's row is already changed and held, and neither movement line exists
            // yet.
            core::PontoDeControle("dinheiro.caixa.travado");
            const int codigo = InserirLinhaCaixa(t, TOperacaoCaixa::Sangria, ADados, hora);
            const QString historico = QStringLiteral("SANGRIA RECEBIDA - Caixa ID %1 - Mov %2").arg(ADados.IdCaixa).arg(codigo);
            // A safe's line and balance are written here by InserirLinhaCofre. A bank's entry goes
            // through the shared routine, with 0 as the debit and the amount as the credit.
            if (ADados.TipoConta == TTipoOrigem::Cofre)
                InserirLinhaCofre(t, TOperacaoCaixa::Sangria, ADados, hora, historico);
            else
                app::TUtilitarios::SQLInserirValorBanco(t, QDate::currentDate(), 0, ADados.Valor.toDouble(),
                                                        QStringLiteral("SIM"), 0, DC::Credito, historico, {},
                                                        FContexto.Terminal, ADados.IdConta, FContexto.UsuarioID);
            return codigo;
        });
        // Logged after the transaction has returned, so an operation that was refused or failed
        // inside it leaves no success entry.
        TLogFinanceiro::Sucesso(FormularioLog::Sangria, QStringLiteral("SANGRIA_REALIZADA"),
                                QStringLiteral("Sangria de R$ %1 do caixa %2 para %3")
                                    .arg(TAberturaCaixa::FormatarDuasCasas(ADados.Valor))
                                    .arg(ADados.IdCaixa)
                                    .arg(ADados.Conta));
        return mov;
    } catch (const TSaldoInsuficienteCaixa&) {
        throw; // a refusal, not a failed write
    } catch (const app::EUsuarioRecusado&) {
        throw; // a refusal, not a failed write
    } catch (const TMovimentoConcorrente& recusa) {
        // Logged, unlike the refusals above, but rethrown unchanged so that Executar still
        // recognises its type and shows a warning.
        TLogFinanceiro::Erro(FormularioLog::Sangria, QStringLiteral("ERRO_SANGRIA"), recusa.message());
        throw;
    } catch (const std::exception& erro) {
        const QString mensagem = QStringLiteral("Erro ao registrar sangria: ") + app::MensagemDoErro(erro);
        TLogFinanceiro::Erro(FormularioLog::Sangria, QStringLiteral("ERRO_SANGRIA"), mensagem);
        // The original type is lost here, so an exception that Executar must tell apart needs its
        // own handler above this one.
        throw core::Error(mensagem);
    }
}

// Writes a supply and returns the CODIGO of its shift line. Unlike a withdrawal, the shift's line
// is inserted last: the other side's history quotes the amount and the shift, not the line's
// number.
int TSangriaSuprimento::GravarSuprimento(const TDadosOperacaoCaixa& ADados)
{
    try {
        // The shift's row first, then the safe's or the account's (TransacaoDinheiro.h).
        const int mov = EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            ExigirDireitoNaEscrita(t, TelaFinanceiro::Caixa, "INCLUIR", "fazer um suprimento");
            const QTime hora = AgoraAoSegundo();
            // Done before the safe or bank is touched, so a closed shift stops the supply while
            // the source is still unchanged.
            AtualizarCaixa(t, TOperacaoCaixa::Suprimento, ADados);
            core::PontoDeControle("dinheiro.caixa.travado");
            const QString historico = QStringLiteral("SUPRIMENTO - Retirada de R$ %1 para Caixa ID %2")
                                          .arg(TAberturaCaixa::FormatarDuasCasas(ADados.Valor))
                                          .arg(ADados.IdCaixa);
            if (ADados.TipoConta == TTipoOrigem::Cofre)
                InserirLinhaCofre(t, TOperacaoCaixa::Suprimento, ADados, hora, historico);
            else {
                // For a bank the consent means that no check is made. For a safe the same mark
                // goes on to AtualizarSaldoCofre through InserirLinhaCofre.
                if (!ADados.AceitaSaldoNegativo)
                    ConferirSaldoBancoTravado(t, ADados.IdConta, ADados.Valor);
                // The reverse of the withdrawal's call: the amount is the debit and 0 the credit,
                // as the money leaves the account.
                app::TUtilitarios::SQLInserirValorBanco(t, QDate::currentDate(), ADados.Valor.toDouble(), 0,
                                                        QStringLiteral("SIM"), 0, DC::Debito, historico, {},
                                                        FContexto.Terminal, ADados.IdConta, FContexto.UsuarioID);
            }
            // This number comes out of the transaction as mov and ends up on the receipt.
            return InserirLinhaCaixa(t, TOperacaoCaixa::Suprimento, ADados, hora);
        });
        TLogFinanceiro::Sucesso(FormularioLog::Suprimento, QStringLiteral("SUPRIMENTO_REALIZADO"),
                                QStringLiteral("Suprimento de R$ %1 de %2 para caixa %3")
                                    .arg(TAberturaCaixa::FormatarDuasCasas(ADados.Valor), ADados.Conta)
                                    .arg(ADados.IdCaixa));
        return mov;
    } catch (const app::TSaldoInsuficienteCofre&) {
        throw; // a refusal, not a failed write
    } catch (const app::EUsuarioRecusado&) {
        throw; // a refusal, not a failed write
    } catch (const TMovimentoConcorrente& recusa) {
        // The type is kept for Executar, which turns it into a warning; the general handler below
        // would replace it with a core::Error.
        TLogFinanceiro::Erro(FormularioLog::Suprimento, QStringLiteral("ERRO_SUPRIMENTO"), recusa.message());
        throw;
    } catch (const std::exception& erro) {
        const QString mensagem = QStringLiteral("Erro ao registrar suprimento: ") + app::MensagemDoErro(erro);
        TLogFinanceiro::Erro(FormularioLog::Suprimento, QStringLiteral("ERRO_SUPRIMENTO"), mensagem);
        throw core::Error(mensagem);
    }
}

// Fills the receipt from the data and the context without reading the database again.
// AOperacaoCaixa is the number of the shift's line.
void TSangriaSuprimento::EmitirComprovante(TOperacaoCaixa AOperacao, const TDadosOperacaoCaixa& ADados, int AOperacaoCaixa)
{
    const bool sangria = AOperacao == TOperacaoCaixa::Sangria;
    const QString caixa = QStringLiteral("CAIXA ") + QString::number(ADados.IdCaixa);
    app::TDadosComprovante d;
    d.NumeroOperacao = AOperacaoCaixa;
    // Read anew rather than taken from the write, so the receipt may show a slightly later time
    // than the stored HORA_MOVIMENTO.
    d.DataHora = QDateTime::currentDateTime();
    d.OperadorID = FContexto.UsuarioID;
    d.OperadorNome = FContexto.NomeUsuario;
    d.Valor = ADados.Valor;
    // Origin and destination follow the money: a withdrawal from shift 7 goes from "CAIXA 7" to
    // the account, a supply from the account to "CAIXA 7".
    d.Origem = sangria ? caixa : ADados.Conta;
    d.Destino = sangria ? ADados.Conta : caixa;
    d.Motivo = sangria ? MotivoSangria : MotivoSuprimento;
    FEmissor(sangria ? app::TTipoComprovante::Sangria : app::TTipoComprovante::Suprimento, d);
}

} // namespace tolv::finance
