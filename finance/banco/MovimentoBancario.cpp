/*
 * Reads and writes the movements of bank accounts. Reads run inside EmLeituraPropria and return
 * plain structs, with texts ready for display in the case of Detalhe. Writes go in a fixed order:
 * ConferirLancamento or ConferirTransferencia checks the input without touching the database, then
 * a transaction opens, the user's right is demanded, and GravarEfetivo stores each row. Lancar and
 * Transferir report a refused check as core::Error with the message for the user. The amount that
 * gets stored is the one the check returned, already rounded to cents, and not the typed text.
 */
#include "finance/banco/MovimentoBancario.h"

#include "app/banco/LeituraTravada.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/ClassificacaoErros.h"
#include "app/utilitarios/MovimentoBanco.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

// The two values of the DC column: written by GravarEfetivo, compared by Detalhe and Totalizar.
// TLinhaBanco has a bool also called Credito, so ALinha.Credito is the direction and a bare
// Credito is this text.
const QString Credito = QStringLiteral("CREDITO");
const QString Debito = QStringLiteral("DEBITO");

// One movement row; the balance before and after are written when the row moved the balance.
struct TLinhaBanco
{
    QDate Data;
    int Conta = 0;
    // The direction: true puts Valor in the credit column, false in the debit column.
    bool Credito = true;
    // Always above zero, since the checks refuse anything else; the direction is never expressed
    // by a sign.
    Currency Valor;
    QString Documento;
    QString Historico;
    QString Observacoes;
    bool Efetivado = true;
};

// Through the toolbox's one bank writer, which moves the balance of an effective row first.
int GravarEfetivo(db::Transaction& t, const TContextoCaixa& AContexto, const TLinhaBanco& ALinha)
{
    app::TMovimentoBanco m;
    m.Empresa = AContexto.Empresa;
    m.Conta = ALinha.Conta;
    m.Data = ALinha.Data;
    // One of the two columns gets the amount and the other zero. A debit of 150,00 is stored as
    // Debito 150,00, Credito 0 and DC DEBITO; Movimentos relies on this when it tells ENTRADA from
    // SAÍDA by the column above zero.
    m.Debito = ALinha.Credito ? Currency() : ALinha.Valor;
    m.Credito = ALinha.Credito ? ALinha.Valor : Currency();
    m.DC = ALinha.Credito ? Credito : Debito;
    m.Documento = ALinha.Documento;
    m.Historico = ALinha.Historico;
    // Rows that are not effective pass through here as well, marked NAO.
    m.Efetivado = ALinha.Efetivado ? QStringLiteral("SIM") : QStringLiteral("NAO");
    m.Usuario = AContexto.UsuarioID;
    m.Observacoes = ALinha.Observacoes;
    return app::GravarMovimentoBanco(t, m);
}

// A failed check names the field at fault and the message, and leaves Valor at its default.
TConferenciaBancaria Falha(TCampoBancario ACampo, const QString& AMensagem)
{
    TConferenciaBancaria c;
    c.Campo = ACampo;
    c.Mensagem = AMensagem;
    return c;
}

// Check 3 of both dialogs: the amount typed.
std::optional<TConferenciaBancaria> ConferirValor(const QString& ATexto, const QString& AVazio, Currency& AValor)
{
    // Blank input gets the caller's own wording, apart from the message for text that is no
    // number. Note the sense of the result: nullopt means the amount was accepted.
    if (ATexto.trimmed().isEmpty())
        return Falha(TCampoBancario::Valor, AVazio);
    const std::optional<Currency> lido = TMovimentoBancario::LerValor(ATexto);
    if (!lido)
        return Falha(TCampoBancario::Valor, QStringLiteral("Valor inválido."));
    // Money moves in whole cents: what is typed below the cent is rounded once (ABNT).
    const Currency valor = lido->rounded(2);
    // Tested after the rounding, so "0,004" becomes 0,00 and is refused instead of being stored as
    // an empty movement. Negative input such as "-5", which LerValor lets through, also stops
    // here.
    if (valor <= Currency())
        return Falha(TCampoBancario::Valor, QStringLiteral("O valor deve ser maior que zero."));
    // The output is touched only once all tests have passed.
    AValor = valor;
    return std::nullopt;
}

// Blanks count as empty, but a text with content comes back untrimmed.
QString OuTraco(const QString& ATexto)
{
    return ATexto.trimmed().isEmpty() ? QStringLiteral("-") : ATexto;
}

// An invalid date-time gives an empty string, which Detalhe later turns into a dash.
QString DataHora(const QDateTime& AValor)
{
    return AValor.isValid() ? AValor.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

} // namespace

// Both ends belong to the period, because Movimentos uses BETWEEN: for 31 March it runs from 1
// March to 31 March, 31 days.
TFiltroMovimentos TFiltroMovimentos::Padrao(const QDate& AHoje)
{
    TFiltroMovimentos f;
    f.DataInicial = AHoje.addDays(-30);
    f.DataFinal = AHoje;
    return f;
}

QString TTotaisMovimentos::Formatar(Currency AValor)
{
    return QStringLiteral("R$ ") + AValor.rounded(2).formatBR(2);
}

TMovimentoBancario::TMovimentoBancario(db::Database& ABanco, TContextoCaixa AContexto)
    : FBanco(ABanco), FContexto(std::move(AContexto))
{
}

// Lists the active accounts of the context's company by name. Saldo is the balance at the moment
// of this read and does not follow later movements.
QList<TContaBancaria> TMovimentoBancario::ContasAtivas(bool ADescricaoCompleta) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CODIGO AS ID_CAIXA_BANCO, NOME_CORRENTISTA AS DESCRICAO, BANCO, AGENCIA, "
                                   "CTA_CORRENTE, SALDO FROM CONTA_CORRENTE WHERE EMPRESA = :EMPRESA AND ATIVO = 'SIM' "
                                   "ORDER BY NOME_CORRENTISTA"));
        q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        QList<TContaBancaria> contas;
        for (q.open(); !q.eof(); q.next()) {
            TContaBancaria c;
            // Fields are read by position, so the order of the SELECT list and the indexes 0 to 5
            // must change together.
            c.ID = q.field(0).asInt();
            c.Descricao = q.field(1).asString();
            c.Banco = q.field(2).asInt();
            c.Agencia = q.field(3).asString();
            c.CtaCorrente = q.field(4).asString();
            c.Saldo = q.field(5).asCurrency();
            // Tells apart accounts with the same name: "MATRIZ" with agency 12 and account 345
            // becomes "MATRIZ - Ag: 12 Cc: 345".
            if (ADescricaoCompleta)
                c.Descricao += QStringLiteral(" - Ag: ") + c.Agencia + QStringLiteral(" Cc: ") + c.CtaCorrente;
            contas.append(c);
        }
        return contas;
    });
}

// Proposes the highest movement code plus one, so 41 gives "DOC42". It is a suggestion only:
// nothing is written or reserved.
QString TMovimentoBancario::DocumentoProposto(const QDateTime& AAgora) const
{
    try {
        return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
            db::Query q(FBanco, t, QStringLiteral("SELECT MAX(CODIGO) AS ULTIMO FROM CONTA_CORRENTE_MOVIMENTO"));
            q.open();
            // MAX over an empty table still returns one row, with NULL in it, so the null test is
            // the one that catches the first movement.
            if (q.eof() || q.field(0).isNull())
                return QStringLiteral("DOC1");
            return QStringLiteral("DOC") + QString::number(q.field(0).asInt64() + 1);
        });
    } catch (const std::exception&) {
        // A failed read does not reach the caller; the clock supplies the number instead, as in
        // DOC20240305140709 for 5 March 2024, 14:07:09.
        return QStringLiteral("DOC") + AAgora.toString(QStringLiteral("yyyyMMddHHmmss"));
    }
}

// Reads an amount typed the Brazilian way, dots for thousands and a comma for decimals: "1.234,56"
// loses its dot and is parsed as "1234,56". Other characters, as in "R$ 10", give nullopt.
std::optional<Currency> TMovimentoBancario::LerValor(const QString& ATexto)
{
    QString texto = ATexto.trimmed();
    texto.remove(QLatin1Char('.'));
    for (const QChar c : texto)
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('-'))
            return std::nullopt;
    Currency valor;
    // The loop above only limits the characters; whether their arrangement forms a number is for
    // tryParse to decide. The text can be empty here even if something was typed, for example just
    // dots.
    if (texto.isEmpty() || !Currency::tryParse(texto, valor))
        return std::nullopt;
    return valor;
}

// Stops at the first failure, in the order date, account, amount, history, so the user sees one
// message at a time. Today's date is accepted, later ones are not; today comes in as a parameter,
// which keeps the check independent of the clock.
TConferenciaBancaria TMovimentoBancario::ConferirLancamento(const TDadosLancamento& ADados, const QDate& AHoje)
{
    if (ADados.Data > AHoje)
        return Falha(TCampoBancario::Data, QStringLiteral("A data não pode ser superior à data atual."));
    if (ADados.Conta <= 0)
        return Falha(TCampoBancario::Conta, QStringLiteral("Selecione uma conta bancária."));
    Currency valor;
    if (auto falha = ConferirValor(ADados.Valor, QStringLiteral("Informe o valor da movimentação."), valor))
        return *falha;
    if (ADados.Historico.trimmed().isEmpty())
        return Falha(TCampoBancario::Historico, QStringLiteral("Informe o histórico da movimentação."));
    TConferenciaBancaria ok;
    // The rounded amount travels with the result, and Lancar stores this one instead of parsing
    // the text again.
    ok.Valor = valor;
    return ok;
}

// The same pattern as ConferirLancamento, with tests on the pair of accounts and on the balance.
// It uses nothing but its arguments: SaldoOrigem is the balance the caller supplies.
TConferenciaBancaria TMovimentoBancario::ConferirTransferencia(const TDadosTransferencia& ADados, const QDate& AHoje)
{
    if (ADados.Data > AHoje)
        return Falha(TCampoBancario::Data, QStringLiteral("A data não pode ser superior à data atual."));
    if (ADados.Origem <= 0)
        return Falha(TCampoBancario::Origem, QStringLiteral("Selecione a conta de origem."));
    if (ADados.Destino <= 0)
        return Falha(TCampoBancario::Destino, QStringLiteral("Selecione a conta de destino."));
    // Reported on the destination field. It comes after the two tests for a missing account, so
    // two empty choices are not reported as equal accounts.
    if (ADados.Origem == ADados.Destino)
        return Falha(TCampoBancario::Destino, QStringLiteral("A conta de origem e destino devem ser diferentes."));
    Currency valor;
    if (auto falha = ConferirValor(ADados.Valor, QStringLiteral("Informe o valor da transferência."), valor))
        return *falha;
    // Compares the rounded amount, hence its place after ConferirValor. The whole balance may be
    // moved: with 100,00 available, 100,00 passes and 100,01 is refused.
    if (valor > ADados.SaldoOrigem)
        return Falha(TCampoBancario::Valor, QStringLiteral("Saldo insuficiente na conta de origem."));
    if (ADados.Historico.trimmed().isEmpty())
        return Falha(TCampoBancario::Historico, QStringLiteral("Informe o histórico da transferência."));
    TConferenciaBancaria ok;
    ok.Valor = valor;
    return ok;
}

// Repeats the check itself, so a caller that skipped it still cannot store invalid input. The
// returned number is the one GravarMovimentoBanco gives for the row.
int TMovimentoBancario::Lancar(const TDadosLancamento& ADados, const QDate& AHoje)
{
    const TConferenciaBancaria conferencia = ConferirLancamento(ADados, AHoje);
    if (!conferencia.Ok())
        throw core::Error(conferencia.Mensagem);
    TLinhaBanco linha;
    linha.Data = ADados.Data;
    linha.Conta = ADados.Conta;
    linha.Credito = ADados.Credito;
    linha.Valor = conferencia.Valor;
    linha.Documento = ADados.Documento;
    linha.Historico = ADados.Historico;
    linha.Observacoes = ADados.Observacoes;
    // Decides between SIM and NAO in the row, and with it whether the account's balance moves.
    linha.Efetivado = ADados.Efetivar;
    try {
        return app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
            // Demanded inside the transaction and ahead of the write, so a refusal leaves nothing
            // stored.
            ExigirDireitoNaEscrita(t, TelaFinanceiro::Banco, "INCLUIR", "fazer um lançamento bancário");
            return GravarEfetivo(t, FContexto, linha);
        });
    } catch (const app::EUsuarioRecusado&) {
        throw; // the user's own words
    } catch (const std::exception& erro) {
        // Other failures leave as core::Error with the text from MensagemDoErro, so callers can
        // show the message without knowing the database's exception types.
        throw core::Error(app::MensagemDoErro(erro));
    }
}

QString TMovimentoBancario::Transferir(const TDadosTransferencia& ADados, const QDateTime& AAgora)
{
    const TConferenciaBancaria conferencia = ConferirTransferencia(ADados, AAgora.date());
    if (!conferencia.Ok())
        throw core::Error(conferencia.Mensagem);
    // Both rows carry this document, which is what ties the debit to its credit, for example
    // TRANSF20240305140709. It is also the return value.
    const QString documento = QStringLiteral("TRANSF") + AAgora.toString(QStringLiteral("yyyyMMddHHmmss"));
    try {
        // Both rows share this transaction: if the credit fails, the exception takes the debit
        // already written back with it.
        EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            ExigirDireitoNaEscrita(t, TelaFinanceiro::Banco, "INCLUIR", "transferir entre contas bancárias");
            // Both accounts' rows by code, the money roads' one order: two transfers between the same
            // accounts in opposite directions take turns.
            for (const int conta : {std::min(ADados.Origem, ADados.Destino), std::max(ADados.Origem, ADados.Destino)}) {
                // With accounts 3 and 7, a transfer from 3 to 7 and one from 7 to 3 both lock 3
                // first, then 7. Locking origin before destination would let each hold one row
                // while waiting for the other.
                db::Query trava(FBanco, t, QStringLiteral("SELECT CODIGO FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO WITH LOCK"));
                trava.setInt(QStringLiteral("CODIGO"), conta);
                app::AbrirTravando(trava);
            }
            // Does two jobs: it fetches the name for the history text and proves that the account
            // belongs to the context's company, which the locking query does not ask. Both lookups
            // come before the first write.
            auto nome = [&](int AConta) {
                db::Query q(FBanco, t,
                            QStringLiteral("SELECT NOME_CORRENTISTA FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO "
                                           "AND EMPRESA = :EMPRESA"));
                q.setInt(QStringLiteral("CODIGO"), AConta);
                q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
                q.open();
                if (q.eof())
                    throw core::Error(QStringLiteral("Conta bancária não encontrada."));
                return q.field(0).asString();
            };
            const QString nomeOrigem = nome(ADados.Origem);
            const QString nomeDestino = nome(ADados.Destino);

            // Efetivado keeps its default, true, and the copy below inherits it, so both accounts'
            // balances move.
            TLinhaBanco saida;
            saida.Data = ADados.Data;
            saida.Conta = ADados.Origem;
            saida.Credito = false;
            saida.Valor = conferencia.Valor;
            saida.Documento = documento;
            // Each history names the other side: the origin's row shows the destination's name,
            // the destination's row the origin's, followed by the user's text.
            saida.Historico = QStringLiteral("TRANSFERÊNCIA PARA: ") + nomeDestino + QStringLiteral(" - ") + ADados.Historico;
            saida.Observacoes = ADados.Observacoes;
            GravarEfetivo(t, FContexto, saida);

            // Copied so that date, amount, document and notes are the same in both rows; only
            // account, direction and history are replaced.
            TLinhaBanco entrada = saida;
            entrada.Conta = ADados.Destino;
            entrada.Credito = true;
            entrada.Historico = QStringLiteral("TRANSFERÊNCIA DE: ") + nomeOrigem + QStringLiteral(" - ") + ADados.Historico;
            GravarEfetivo(t, FContexto, entrada);
        });
    } catch (const app::EUsuarioRecusado&) {
        throw; // the user's own words
    } catch (const std::exception& erro) {
        throw core::Error(app::MensagemDoErro(erro));
    }
    return documento;
}

// Gives nullopt when the code does not exist or belongs to another company. The LEFT JOIN keeps a
// movement whose account row is gone; its account is then shown as a dash.
std::optional<TDetalheMovimento> TMovimentoBancario::Detalhe(int AIdMovimento) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) -> std::optional<TDetalheMovimento> {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT M.CODIGO, M.DATA, M.DC, M.VLR_CREDITO, M.VLR_DEBITO, M.DOCUMENTO, M.HISTORICO, "
                                   "M.OBSERVACOES, M.EFETIVADO, M.ID_USUARIO, M.NOME_TERMINAL, M.DATA_CRIACAO, "
                                   "M.DATA_ATUALIZACAO, CC.NOME_CORRENTISTA, CC.BANCO, CC.AGENCIA, CC.CTA_CORRENTE "
                                   "FROM CONTA_CORRENTE_MOVIMENTO M LEFT JOIN CONTA_CORRENTE CC ON CC.CODIGO = "
                                   "M.CTA_CORRENTE WHERE M.CODIGO = :CODIGO AND M.EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("CODIGO"), AIdMovimento);
        q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        q.open();
        if (q.eof())
            return std::nullopt;
        auto texto = [&](const char* ACampo) { return q.field(QString::fromLatin1(ACampo)).asString(); };
        TDetalheMovimento d;
        d.ID = texto("CODIGO");
        d.Data = q.field(QStringLiteral("DATA")).isNull() ? QString()
                                                          : q.field(QStringLiteral("DATA")).asDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Any DC other than CREDITO is shown as a debit, and the same flag picks the amount
        // column, so type, colour and value agree.
        const bool credito = texto("DC") == Credito;
        d.Tipo = credito ? QStringLiteral("ENTRADA (Crédito)") : QStringLiteral("SAÍDA (Débito)");
        d.CorTipo = credito ? TCorTexto::Verde : TCorTexto::Vermelho;
        const Currency valor = q.field(credito ? QStringLiteral("VLR_CREDITO") : QStringLiteral("VLR_DEBITO")).asCurrency();
        d.Valor = TTotaisMovimentos::Formatar(valor);
        if (!q.field(QStringLiteral("NOME_CORRENTISTA")).isNull())
            d.Conta = texto("NOME_CORRENTISTA") + QStringLiteral(" - ") + QStringLiteral("Banco: ") + texto("BANCO")
                      + QStringLiteral(" | ") + QStringLiteral("Ag: ") + texto("AGENCIA") + QStringLiteral(" | ")
                      + QStringLiteral("CC: ") + texto("CTA_CORRENTE");
        d.Documento = texto("DOCUMENTO");
        d.Historico = texto("HISTORICO");
        // Empty notes get a sentence of their own, which is why this field is absent from the dash
        // loop below.
        d.Observacoes = texto("OBSERVACOES").trimmed().isEmpty() ? QStringLiteral("Sem observações") : texto("OBSERVACOES");
        // The same column the list shows as Conciliado.
        const bool efetivado = texto("EFETIVADO") == QLatin1String("SIM");
        d.Efetivado = efetivado ? QStringLiteral("SIM (Conciliado)") : QStringLiteral("NÃO (Pendente)");
        d.CorEfetivado = efetivado ? TCorTexto::Verde : TCorTexto::Vermelho;
        d.Usuario = q.field(QStringLiteral("ID_USUARIO")).isNull() ? QString() : QStringLiteral("Usuário ID: ") + texto("ID_USUARIO");
        d.Terminal = texto("NOME_TERMINAL");
        d.DataCriacao = DataHora(q.field(QStringLiteral("DATA_CRIACAO")).asDateTime());
        d.DataAtualizacao = DataHora(q.field(QStringLiteral("DATA_ATUALIZACAO")).asDateTime());
        // Runs last, once these nine fields have their final text; the pointers let one loop
        // replace the empty ones in place.
        for (QString* rotulo : {&d.ID, &d.Data, &d.Conta, &d.Documento, &d.Historico, &d.Usuario, &d.Terminal,
                                &d.DataCriacao, &d.DataAtualizacao})
            *rotulo = OuTraco(*rotulo);
        return d;
    });
}

QList<TLinhaMovimento> TMovimentoBancario::Movimentos(const TFiltroMovimentos& AFiltro) const
{
    // Kind and amount are derived from the two value columns: debit 50 with credit 0 gives SAÍDA
    // and 50, both at zero give TRANSFERÊNCIA and 0. Null notes make the LIKE neither true nor
    // false, so ESTORNADO falls to NAO. The INNER JOIN leaves out movements without an account
    // row.
    QString sql = QStringLiteral(
        "SELECT M.CODIGO AS ID_MOVIMENTACAO, M.DATA AS DATA_MOVIMENTACAO, M.DC AS TIPO_MOVIMENTACAO, "
        "CASE WHEN M.VLR_CREDITO > 0 THEN 'ENTRADA' WHEN M.VLR_DEBITO > 0 THEN 'SAÍDA' ELSE 'TRANSFERÊNCIA' END "
        "AS TIPO_OPERACAO, CC.NOME_CORRENTISTA AS CONTA, "
        "CASE WHEN M.VLR_CREDITO > 0 THEN M.VLR_CREDITO WHEN M.VLR_DEBITO > 0 THEN M.VLR_DEBITO ELSE 0 END AS VALOR, "
        "M.DOCUMENTO AS NUMERO_DOCUMENTO, M.EFETIVADO AS CONCILIADO, "
        "CASE WHEN M.OBSERVACOES LIKE '%ESTORNADO%' THEN 'SIM' ELSE 'NAO' END AS ESTORNADO, M.HISTORICO "
        "FROM CONTA_CORRENTE_MOVIMENTO M INNER JOIN CONTA_CORRENTE CC ON CC.CODIGO = M.CTA_CORRENTE "
        "WHERE M.EMPRESA = :EMPRESA AND M.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL");
    // Fixed conditions; what the user chose goes in as bound values only.
    if (AFiltro.Conta > 0)
        sql += QStringLiteral(" AND M.CTA_CORRENTE = :CTA_CORRENTE");
    // Used twice, to add the condition and to bind :DC further down; the two must agree, because a
    // parameter can be bound only if the SQL contains it.
    const bool porTipo = !AFiltro.TipoMovimentacao.isEmpty() && AFiltro.TipoMovimentacao != QLatin1String("TODOS");
    if (porTipo)
        sql += QStringLiteral(" AND M.DC = :DC");
    // These conditions repeat the CASE of the SELECT list, so a filtered kind matches the kind
    // shown; change both together. A text that matches none of them filters nothing.
    if (AFiltro.TipoOperacao == QLatin1String("ENTRADA"))
        sql += QStringLiteral(" AND M.VLR_CREDITO > 0");
    else if (AFiltro.TipoOperacao == QStringLiteral("SAÍDA"))
        sql += QStringLiteral(" AND M.VLR_DEBITO > 0");
    else if (AFiltro.TipoOperacao == QStringLiteral("TRANSFERÊNCIA"))
        sql += QStringLiteral(" AND M.VLR_CREDITO = 0 AND M.VLR_DEBITO = 0");
    if (AFiltro.ApenasConciliados)
        sql += QStringLiteral(" AND M.EFETIVADO = 'SIM'");
    if (AFiltro.ApenasEstornados)
        sql += QStringLiteral(" AND M.OBSERVACOES LIKE '%ESTORNADO%'");
    // Newest day first; within a day the higher code first, which keeps the order the same from
    // one read to the next.
    sql += QStringLiteral(" ORDER BY M.DATA DESC, M.CODIGO DESC");

    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t, sql);
        q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        q.setDate(QStringLiteral("DATA_INICIAL"), AFiltro.DataInicial);
        q.setDate(QStringLiteral("DATA_FINAL"), AFiltro.DataFinal);
        // The same test as the one that added the condition above.
        if (AFiltro.Conta > 0)
            q.setInt(QStringLiteral("CTA_CORRENTE"), AFiltro.Conta);
        if (porTipo)
            q.setString(QStringLiteral("DC"), AFiltro.TipoMovimentacao);
        QList<TLinhaMovimento> linhas;
        for (q.open(); !q.eof(); q.next()) {
            TLinhaMovimento l;
            l.ID = q.field(QStringLiteral("ID_MOVIMENTACAO")).asInt();
            l.Data = q.field(QStringLiteral("DATA_MOVIMENTACAO")).asDate();
            l.TipoMovimentacao = q.field(QStringLiteral("TIPO_MOVIMENTACAO")).asString();
            // The CASE mixes words of different lengths, which the database can return padded with
            // blanks to the longest, so "ENTRADA" is trimmed before it is shown.
            l.TipoOperacao = q.field(QStringLiteral("TIPO_OPERACAO")).asString().trimmed();
            l.Conta = q.field(QStringLiteral("CONTA")).asString();
            l.Valor = q.field(QStringLiteral("VALOR")).asCurrency();
            l.Documento = q.field(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            l.Conciliado = q.field(QStringLiteral("CONCILIADO")).asString();
            l.Estornado = q.field(QStringLiteral("ESTORNADO")).asString();
            l.Historico = q.field(QStringLiteral("HISTORICO")).asString();
            linhas.append(l);
        }
        return linhas;
    });
}

// Sorts by DC and not by the derived kind; a row with another DC value counts in neither sum.
// Credits of 100,00 and 50,25 with a debit of 30,00 give Entradas 150,25 and Saidas 30,00; an
// empty list leaves both at their defaults.
TTotaisMovimentos TMovimentoBancario::Totalizar(const QList<TLinhaMovimento>& ALinhas)
{
    TTotaisMovimentos totais;
    for (const TLinhaMovimento& l : ALinhas) {
        if (l.TipoMovimentacao == Credito)
            totais.Entradas = (totais.Entradas + l.Valor).rounded(2);
        else if (l.TipoMovimentacao == Debito)
            totais.Saidas = (totais.Saidas + l.Valor).rounded(2);
    }
    return totais;
}

} // namespace tolv::finance
