// The toolbox's money writers: cash-shift lines, bank and safe movements with the safe's running
// totals, complementary titles of partial settlements, and the cancellation and removal of a
// sale's receivables and card receivables. They write in the caller's transaction; the caller
// commits or rolls back the whole money operation.
#include "app/utilitarios/Utilitarios.h"
#include "app/banco/LeituraTravada.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"

#include "app/log/ClassificacaoErros.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/MovimentoBanco.h"
#include "app/utilitarios/UtilitariosEscrita.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTime>

namespace tolv::app {

using core::Currency;
using escrita::empresaAtual;
using escrita::relancarEmErro;

namespace {

// An INSERT whose column list is built as the values are given, so a column left out takes its
// default.
class Insercao
{
public:
    // The table name, like the column names given to valor(), is spliced straight into the SQL
    // text and cannot be bound as a parameter, so both must be constants of the program and not
    // typed text.
    explicit Insercao(QString tabela) : tabela_(std::move(tabela)) {}

    // Each call adds one column together with the parameter of the same name. A column given twice
    // would appear twice in the column list, which Firebird refuses, so a conditional column must
    // be added in one place only.
    void valor(const QString& coluna, const QVariant& v) { valores_.append({coluna, v}); }

    // Builds the statement from the pairs in the order they were given, then binds each value by
    // its column name. EMPRESA and DATA give "INSERT INTO T (EMPRESA, DATA) VALUES (:EMPRESA,
    // :DATA)". At least one value is needed, since an empty list leaves no valid INSERT. It runs
    // in the transaction received and does not commit.
    void executar(db::Transaction& tr) const
    {
        QStringList colunas;
        QStringList parametros;
        for (const auto& [coluna, v] : valores_) {
            colunas << coluna;
            parametros << QLatin1Char(':') + coluna;
        }
        db::Query q(tr.database(), tr,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(tabela_, colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))));
        for (const auto& [coluna, v] : valores_)
            q.setParam(coluna, v);
        q.execute();
    }

private:
    QString tabela_;
    QList<QPair<QString, QVariant>> valores_;
};

// What a partial settlement's remainder continues of its title, read from the books in the
// transaction that writes it, whoever asked: the columns AColunas of title AOrigem of the company,
// or, without it (0), of the title of the remainder's chain (same date and person, document
// ADocumentoPai). Empty when there is none.
QList<QPair<QString, QVariant>> continuacaoDoTitulo(db::Transaction& ATransacao, const QString& ATabela,
                                                    const QStringList& AColunas, int AOrigem,
                                                    const QString& AColunaPessoa, int APessoa, const QDate& AData,
                                                    const QString& ADocumentoPai)
{
    // With a positive AOrigem the title's own code is enough. Otherwise the chain is searched by
    // date, document and person, and a person of 0 or less becomes IS NULL, because a comparison
    // with NULL never matches in SQL and the titles without a person would not be found.
    const QString filtro =
        AOrigem > 0 ? QStringLiteral("CODIGO = :ORIGEM")
                    : QStringLiteral("DATA = :DATA AND DOCUMENTO = :DOCUMENTO AND %1")
                          .arg(APessoa > 0 ? AColunaPessoa + QStringLiteral(" = :PESSOA")
                                           : AColunaPessoa + QStringLiteral(" IS NULL"));
    // Several titles may share date, document and person. FIRST 1 with ORDER BY CODIGO takes the
    // one with the lowest code, so the same data gives the same answer each time.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE EMPRESA = :EMPRESA AND %3 ORDER BY CODIGO")
                    .arg(AColunas.join(QStringLiteral(", ")), ATabela, filtro));
    q.setInt(QStringLiteral("EMPRESA"), empresaAtual());
    // The parameters bound here must follow the same conditions that built the filter: ORIGEM
    // exists only in the first form, and PESSOA only when the person's id is above 0.
    if (AOrigem > 0) {
        q.setInt(QStringLiteral("ORIGEM"), AOrigem);
    } else {
        q.setDate(QStringLiteral("DATA"), AData);
        q.setString(QStringLiteral("DOCUMENTO"), ADocumentoPai);
        if (APessoa > 0)
            q.setInt(QStringLiteral("PESSOA"), APessoa);
    }
    q.open();
    QList<QPair<QString, QVariant>> valores;
    if (q.eof())
        return valores;
    // The fields come back in the order of AColunas, so index i joins name and value. A NULL field
    // is left out of the list, and the INSERT that receives the list then leaves the column to its
    // default.
    for (int i = 0; i < AColunas.size(); ++i)
        if (!q.field(i).isNull())
            valores.append({AColunas.at(i), q.field(i).asVariant()});
    return valores;
}

// Now to the second, as the screens write times.
QTime agora()
{
    // The clock is read once, so that hour, minute and second belong to the same instant. Three
    // separate readings around 10:59:59 could give 10:00:00 or 11:59:59.
    const QTime t = QTime::currentTime();
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

// Writes one line of the cash shift and nothing else: no shift total is updated here. Debit and
// credit are stored as given, without checking that only one is filled or that aDC agrees with
// them. The optional ids (payment form, sale, card brand, invoice, customer) are left out when 0
// or less, so that no line points at a record 0.
void TUtilitarios::SQLInserirControleCaixa(db::Transaction& ATransacao, int aIDVenda, int aIDNF, int aCliente,
                                           const QString& aTerminal, int aIDOperador, const QDate& aVencimento,
                                           double aValorDebito, double aValorCredito, const QString& aOrigemVenda,
                                           const QString& aEspecie, const QString& aQuitado, int aPlanoConta,
                                           const QString& aTipoMovimento, const QString& aDC,
                                           const QString& aHistorico, int aIDBandeira, int aIDCaixa, int aIDPagamento)
{
    Q_UNUSED(aVencimento);
    Q_UNUSED(aOrigemVenda);
    relancarEmErro(QStringLiteral("SQLInserirControleCaixa"), [&] {
        // One reading of the date serves DATA, MES and ANO. Reading it again for the month could,
        // at midnight on the last day of a month, file the line under a month that its own date
        // does not belong to.
        const QDate hoje = QDate::currentDate();
        Insercao linha(QStringLiteral("CAIXA_MOVIMENTO"));
        linha.valor(QStringLiteral("EMPRESA"), empresaAtual());
        linha.valor(QStringLiteral("DATA"), hoje);
        // DOCUMENTO is filled even without a sale, and then holds "0"; ID_VENDA below is left out
        // in that case. Code that looks for the lines of a sale, as EstornarCaixaVenda does, goes
        // by ID_VENDA and not by this text.
        linha.valor(QStringLiteral("DOCUMENTO"), QString::number(aIDVenda));
        linha.valor(QStringLiteral("CONTACAIXA"), aIDCaixa);
        linha.valor(QStringLiteral("PLN_CONTA"), QString::number(aPlanoConta));
        linha.valor(QStringLiteral("DC"), aDC);
        linha.valor(QStringLiteral("HISTORICO"), aHistorico);
        linha.valor(QStringLiteral("VLR_CREDITO"), aValorCredito);
        linha.valor(QStringLiteral("VLR_DEBITO"), aValorDebito);
        linha.valor(QStringLiteral("MES"), hoje.month());
        linha.valor(QStringLiteral("ANO"), hoje.year());
        if (aIDPagamento > 0)
            linha.valor(QStringLiteral("FORMA_PAGTO"), aIDPagamento);
        linha.valor(QStringLiteral("EFETIVADO"), aQuitado);
        linha.valor(QStringLiteral("ID_USUARIO"), aIDOperador);
        linha.valor(QStringLiteral("ESPECIE"), aEspecie);
        if (aIDVenda > 0)
            linha.valor(QStringLiteral("ID_VENDA"), aIDVenda);
        if (aIDBandeira > 0)
            linha.valor(QStringLiteral("ID_BANDCARTAO"), aIDBandeira);
        linha.valor(QStringLiteral("NOME_TERMINAL"), aTerminal);
        linha.valor(QStringLiteral("TIPO_MOVIMENTO"), aTipoMovimento);
        if (aIDNF > 0)
            linha.valor(QStringLiteral("NOTAFISCAL"), QString::number(aIDNF));
        if (aCliente > 0)
            linha.valor(QStringLiteral("ID_CLIENTE"), aCliente);
        // The shift's number goes into two columns, CONTACAIXA above and ID_CAIXA here.
        // EstornarCaixaVenda joins the shift through ID_CAIXA to learn whether it is still open,
        // so the two must stay equal.
        linha.valor(QStringLiteral("ID_CAIXA"), aIDCaixa);
        linha.executar(ATransacao);
    });
}

// Fills a movement dated today for the selected company and hands it to GravarMovimentoBanco,
// which also moves the account's balance when aQuitado is SIM. The new line's code is not
// returned: a caller that needs it must call GravarMovimentoBanco itself.
void TUtilitarios::SQLInserirValorBanco(db::Transaction& ATransacao, const QDate& aVencimento, double aValorDebito,
                                        double aValorCredito, const QString& aQuitado, int aPlanoConta,
                                        const QString& aDC, const QString& aHistorico, const QString& aDocumento,
                                        const QString& aTerminal, int aIDConta, int aIDOperador, int aIDVenda)
{
    relancarEmErro(QStringLiteral("SQLInserirValorBanco"), [&] {
        TMovimentoBanco m;
        m.Empresa = empresaAtual();
        m.Conta = aIDConta;
        m.Data = QDate::currentDate();
        m.Vencimento = aVencimento;
        // The amounts leave floating point here, before any sum is made with them, so the balance
        // arithmetic further on works in fixed point.
        m.Debito = Currency::fromDouble(aValorDebito);
        m.Credito = Currency::fromDouble(aValorCredito);
        m.DC = aDC;
        m.Documento = aDocumento;
        m.Historico = aHistorico;
        m.Efetivado = aQuitado;
        m.Usuario = aIDOperador;
        m.Terminal = aTerminal;
        m.PlanoConta = QString::number(aPlanoConta);
        m.Venda = aIDVenda;
        GravarMovimentoBanco(ATransacao, m);
    });
}

// Inserts one bank line and returns its generated code. When the line is settled, it first moves
// the account's balance and records on the line the balance before and after. Errors are not given
// an operation name here; the callers in relancarEmErro do that. Line and balance belong together,
// so the caller must roll back both if either fails.
int GravarMovimentoBanco(db::Transaction& ATransacao, const TMovimentoBanco& AMovimento)
{
    // Every road refuses it before in its own words; none writes a line the statement of its
    // period would not list while the balance already holds it.
    if (AMovimento.Data > QDate::currentDate())
        throw core::Error(QStringLiteral("A data não pode ser superior à data atual."));
    QList<QPair<QString, QVariant>> valores;
    auto valor = [&](const char* coluna, const QVariant& v) { valores.append({QString::fromLatin1(coluna), v}); };
    valor("EMPRESA", AMovimento.Empresa);
    valor("CTA_CORRENTE", AMovimento.Conta);
    valor("DATA", AMovimento.Data);
    // An invalid due date is not written at all, so the column takes its default. The same is done
    // below with an empty terminal, an empty plan account and a sale of 0 or less.
    if (AMovimento.Vencimento.isValid())
        valor("DATA_VENCIMENTO", AMovimento.Vencimento);
    valor("DC", AMovimento.DC);
    valor("VLR_CREDITO", AMovimento.Credito.toDouble());
    valor("VLR_DEBITO", AMovimento.Debito.toDouble());
    valor("DOCUMENTO", AMovimento.Documento);
    valor("HISTORICO", AMovimento.Historico);
    valor("EFETIVADO", AMovimento.Efetivado);
    valor("MES", AMovimento.Data.month());
    valor("ANO", AMovimento.Data.year());
    valor("ID_USUARIO", AMovimento.Usuario);
    if (!AMovimento.Terminal.isEmpty())
        valor("NOME_TERMINAL", AMovimento.Terminal);
    if (!AMovimento.PlanoConta.isEmpty())
        valor("PLN_CONTA", AMovimento.PlanoConta);
    // Observacoes and ValorMovimento are tested for being present, not for being empty or zero: an
    // empty note or an amount of 0 that the caller did set is still written.
    if (AMovimento.Observacoes)
        valor("OBSERVACOES", *AMovimento.Observacoes);
    if (AMovimento.ValorMovimento)
        valor("VALOR_MOVIMENTO", AMovimento.ValorMovimento->toDouble());
    if (AMovimento.Venda > 0)
        valor("ID_VENDA", AMovimento.Venda);
    // Only a settled line changes the balance; " sim " counts as settled as well, since blanks and
    // case are ignored. The balance must be moved before the INSERT, because the line carries its
    // result: with 1.000,00 in the account and a debit of 200,00 it gets SALDO_ANTERIOR 1.000,00
    // and SALDO_ATUAL 800,00. A pending line leaves both columns out.
    if (AMovimento.Efetivado.trimmed().compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0) {
        const TUtilitarios::TSaldoBanco saldo =
            TUtilitarios::AtualizarSaldoBanco(ATransacao, AMovimento.Conta, AMovimento.Debito, AMovimento.Credito,
                                              AMovimento.Empresa);
        valor("SALDO_ANTERIOR", saldo.Anterior.toDouble());
        valor("SALDO_ATUAL", saldo.Atual.toDouble());
    }

    QStringList colunas;
    QStringList parametros;
    for (const auto& [coluna, v] : valores) {
        colunas << coluna;
        parametros << QLatin1Char(':') + coluna;
    }
    // The two timestamps are written by the server's clock and therefore stand in the text instead
    // of among the bound values. RETURNING hands back the key of the new line from the same
    // statement, so no second query has to guess which line was just inserted.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (%1, DATA_CRIACAO, DATA_ATUALIZACAO) "
                               "VALUES (%2, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) RETURNING CODIGO")
                    .arg(colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))));
    for (const auto& [coluna, v] : valores)
        q.setParam(coluna, v);
    q.execute();
    return q.field(QStringLiteral("CODIGO")).asInt();
}

// Takes back out of each bank account what the sale still has in it, with one debit line per
// company and account, and returns the sum taken. What counts is the net of the settled lines, so
// amounts already returned are not returned again. A sale id of 0 or less gives zero and writes
// nothing.
Currency EstornarBancoVenda(db::Transaction& ATransacao, int aIDVenda, int aIdUsuario, const QString& aTerminal)
{
    if (aIDVenda <= 0)
        return {};
    // Net amount that the sale left in one account of one company, with the plan account to repeat
    // on the reversal line.
    struct Saldo
    {
        int Empresa = 0;
        int Conta = 0;
        Currency Valor;
        QString PlanoConta;
    };
    // The accounts are all read into this list before the first reversal is written, because the
    // reversals go into the same table the query reads.
    QList<Saldo> saldos;
    {
        // The sale's lines are found by ID_VENDA alone, and the company comes from the lines
        // themselves, so the money returns from the company that received it even if another one
        // is selected now. MAX(PLN_CONTA) only picks one plan account for each group, as the
        // grouping needs a single value.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT EMPRESA, CTA_CORRENTE, SUM(VLR_CREDITO - VLR_DEBITO), MAX(PLN_CONTA) "
                                   "FROM CONTA_CORRENTE_MOVIMENTO WHERE ID_VENDA = :VENDA AND EFETIVADO = 'SIM' "
                                   "GROUP BY EMPRESA, CTA_CORRENTE ORDER BY CTA_CORRENTE"));
        q.setInt(QStringLiteral("VENDA"), aIDVenda);
        for (q.open(); !q.eof(); q.next())
            saldos.append({q.field(0).asInt(), q.field(1).asInt(), q.field(2).asCurrency().rounded(2),
                           q.field(3).asString()});
    }
    Currency total;
    for (const Saldo& s : saldos) {
        // Credits of 100,00 with an earlier debit of 30,00 leave 70,00 to give back; with a debit
        // of 100,00 the net is 0 and no line is written. A negative net is skipped too, so this
        // never credits an account.
        if (s.Valor <= Currency())
            continue;
        // Efetivado is not filled here and keeps the default of TMovimentoBanco. That default
        // decides whether GravarMovimentoBanco moves the balance, and whether a later call counts
        // this debit in its net, so changing it changes this reversal.
        TMovimentoBanco m;
        m.Empresa = s.Empresa;
        m.Conta = s.Conta;
        m.Data = QDate::currentDate();
        m.Vencimento = m.Data;
        m.Debito = s.Valor;
        m.DC = QStringLiteral("DEBITO");
        m.Documento = QString::number(aIDVenda);
        m.Historico = QStringLiteral("ESTORNO DE PIX | CÓDIGO DA VENDA: %1").arg(aIDVenda);
        m.Usuario = aIdUsuario;
        m.Terminal = aTerminal;
        m.PlanoConta = s.PlanoConta;
        m.Venda = aIDVenda;
        GravarMovimentoBanco(ATransacao, m);
        total += s.Valor;
    }
    return total;
}

// Applies credit minus debit to the account's stored balance and returns the balance before and
// after. It reads under a lock, adds in the program and writes the result, so the lock and the
// UPDATE must stay in the same transaction. It writes no movement line: GravarMovimentoBanco calls
// it and then inserts the line.
TUtilitarios::TSaldoBanco TUtilitarios::AtualizarSaldoBanco(db::Transaction& ATransacao, int aIDConta,
                                                            Currency aValorDebito, Currency aValorCredito, int aEmpresa)
{
    // Signed change: a debit of 200,00 alone gives -200,00, a credit of 50,00 alone gives 50,00,
    // and both together give -150,00. There is no check against a negative balance here.
    const Currency variacao = aValorCredito - aValorDebito;
    const int empresa = aEmpresa > 0 ? aEmpresa : empresaAtual();
    // The account's row is locked first: two terminals booking a PIX sale (or a bill paid by the
    // bank) at the same moment wait for each other instead of one failing with an update conflict
    // and leaving its sale's payments out of the books.
    db::Query trava(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA "
                                   "WITH LOCK"));
    trava.setInt(QStringLiteral("CODIGO"), aIDConta);
    trava.setInt(QStringLiteral("EMPRESA"), empresa);
    AbrirTravando(trava);
    // No row means that the account does not exist for this company. Raising an error keeps the
    // caller from recording a settled line whose amount is in no balance.
    if (trava.eof())
        throw core::Error(QStringLiteral("Falha ao atualizar saldo do banco!"));
    // The sum is the money's own (fixed point): the column's floating point would carry 999.9999999999999
    // where the lines add up to 1.000,00.
    TSaldoBanco saldo;
    // An account whose balance was never filled starts from zero; adding to NULL in SQL would have
    // left it NULL.
    saldo.Anterior = trava.field(0).isNull() ? Currency() : trava.field(0).asCurrency();
    saldo.Atual = saldo.Anterior + variacao;
    // Closing the query ends only the reading. The row's lock belongs to the transaction and lasts
    // until its commit or rollback, so the UPDATE below still works on the balance just read.
    trava.close();
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = :SALDO, DATA_ATUALIZACAO = CURRENT_TIMESTAMP "
                               "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    q.setCurrency(QStringLiteral("SALDO"), saldo.Atual);
    q.setInt(QStringLiteral("CODIGO"), aIDConta);
    q.setInt(QStringLiteral("EMPRESA"), empresa);
    if (q.execute() != 1)
        throw core::Error(QStringLiteral("Falha ao atualizar saldo do banco!"));
    return saldo;
}

// Writes one movement line of the safe, for the given company or, with 0, for the selected one. It
// does not touch the totals in COFRE: those change in AtualizarSaldoCofre, which the caller has to
// call in the same transaction when the money really moves. Failures carry the name of
// SQLInserirValorCofre, the method that forwards here.
void InserirValorCofreEmpresa(db::Transaction& ATransacao, int aEmpresa, const QDate& aVencimento, double aValorDebito,
                              double aValorCredito, const QString& aQuitado, const QString& aPlanoConta,
                              const QString& aDC, const QString& aHistorico, const QString& aDocumento,
                              const QString& aTerminal, int aIDConta, int aIDOperador)
{
    relancarEmErro(QStringLiteral("SQLInserirValorCofre"), [&] {
        bool caixaNumerico = false;
        // The plan account text is read as the number of a cash shift: " 12 " gives shift 12,
        // while "1.01" or an empty text is no whole number and leaves ID_CAIXA null.
        // SQLExcluirCaixaCofre and SQLUpdateCofreConferido find lines by that column, so a line
        // without the number is out of their reach.
        const int caixa = aPlanoConta.trimmed().toInt(&caixaNumerico);
        Insercao linha(QStringLiteral("COFRE_MOVIMENTO"));
        linha.valor(QStringLiteral("ID_EMPRESA"), aEmpresa > 0 ? aEmpresa : empresaAtual());
        linha.valor(QStringLiteral("DATA_LANCAMENTO"), QDate::currentDate());
        linha.valor(QStringLiteral("DATA_VENCIMENTO"), aVencimento);
        // Several parameters land in columns of another name: aDocumento is the kind of money
        // (ESPECIE), aIDConta is the safe (ID_COFRE) and aQuitado is the checked mark (CONFERIDO).
        // Callers must fill them by the column and not by the parameter's name.
        linha.valor(QStringLiteral("ESPECIE"), aDocumento);
        linha.valor(QStringLiteral("ID_COFRE"), aIDConta);
        linha.valor(QStringLiteral("ID_CAIXA"), caixaNumerico ? QVariant(caixa) : QVariant());
        linha.valor(QStringLiteral("DC"), aDC);
        linha.valor(QStringLiteral("HISTORICO"), aHistorico);
        linha.valor(QStringLiteral("VL_CREDITO"), aValorCredito);
        linha.valor(QStringLiteral("VL_DEBITO"), aValorDebito);
        linha.valor(QStringLiteral("CONFERIDO"), aQuitado);
        linha.valor(QStringLiteral("ID_USUARIO"), aIDOperador);
        linha.valor(QStringLiteral("NOME_TERMINAL"), aTerminal);
        linha.valor(QStringLiteral("HORA_MOVIMENTO"), agora());
        linha.executar(ATransacao);
    });
}

// The company 0 passed on makes the line belong to the selected company. The error handling is in
// the called function, so it is not repeated here.
void TUtilitarios::SQLInserirValorCofre(db::Transaction& ATransacao, const QDate& aVencimento, double aValorDebito,
                                        double aValorCredito, const QString& aQuitado, const QString& aPlanoConta,
                                        const QString& aDC, const QString& aHistorico, const QString& aDocumento,
                                        const QString& aTerminal, int aIDConta, int aIDOperador)
{
    InserirValorCofreEmpresa(ATransacao, 0, aVencimento, aValorDebito, aValorCredito, aQuitado, aPlanoConta, aDC,
                             aHistorico, aDocumento, aTerminal, aIDConta, aIDOperador);
}

// Moves the running totals of an open safe period with a single UPDATE, put together from the
// parts that apply: balance, money kind, entries or exits, and the counters of the movement type.
// A debit first locks the row and checks the balance. With both amounts at 0 or less only the
// counters and the change marks can move. It writes no line in COFRE_MOVIMENTO.
void TUtilitarios::AtualizarSaldoCofre(db::Transaction& ATransacao, int aIDCofre, Currency aValorDebito,
                                       Currency aValorCredito, const QString& aEspecie, const QString& aTipoMovimento,
                                       int aEmpresa, bool aPermitirNegativo)
{
    try {
        // A debit counts before a credit: with both above 0 only the debit is applied.
        const bool debito = aValorDebito > 0;
        const bool credito = !debito && aValorCredito > 0;
        // Without a positive amount this value is not used, because none of the parts that mention
        // :VALOR is then added to the statement.
        const Currency valor = debito ? aValorDebito : aValorCredito;
        const int empresa = aEmpresa > 0 ? aEmpresa : empresaAtual();
        // Only money going out needs the balance read beforehand. A credit goes straight to the
        // UPDATE, whose own row lock and STATUS condition are enough for it.
        if (debito) {
            // The money leaves only what the period holds: its row is locked here, so a second
            // terminal taking from it waits and then sees the balance this one leaves.
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("SELECT COALESCE(SALDO_FINAL, 0) FROM COFRE WHERE CODIGO = :ID_COFRE "
                                       "AND ID_EMPRESA = :ID_EMPRESA AND STATUS = 'ABERTO' WITH LOCK"));
            q.setInt(QStringLiteral("ID_COFRE"), aIDCofre);
            q.setInt(QStringLiteral("ID_EMPRESA"), empresa);
            q.open();
            if (q.eof())
                throw core::Error(QStringLiteral("Falha ao atualizar saldo do cofre! Verifique se o cofre está aberto."));
            // Both the balance and the message work in cents: a stored 99.9999 counts as 100,00,
            // so a withdrawal of 100,00 is not refused for a fraction nobody can see.
            const Currency saldo = q.field(0).asCurrency().rounded(2);
            // aPermitirNegativo waives only this comparison. The row is still locked and the safe
            // must still be open. The shortage has an exception type of its own, so that a caller
            // can tell it from other failures.
            if (valor > saldo && !aPermitirNegativo)
                throw TSaldoInsuficienteCofre(
                    QStringLiteral("Saldo insuficiente no cofre! Saldo disponível: R$ %1, valor necessário: R$ %2")
                        .arg(saldo.formatBR(2), valor.rounded(2).formatBR(2)));
        }

        QStringList linhas;
        linhas << QStringLiteral("UPDATE COFRE SET ");
        if (debito || credito) {
            // Taking 200,00 in DINHEIRO from a balance of 500,00 leaves SALDO_FINAL at 300,00,
            // lowers VALOR_DINHEIRO by 200,00 and raises TOTAL_SAIDAS by 200,00. Only the balance
            // and the kind column follow the sign; the totals of entries and exits both grow.
            const QString sinal = debito ? QStringLiteral("-") : QStringLiteral("+");
            // Blanks and case are ignored, so " dinheiro" still finds VALOR_DINHEIRO. A kind
            // outside the three named ones, an empty text included, is counted in VALOR_OUTROS,
            // which keeps every amount in one of the four columns.
            const QString especie = aEspecie.trimmed().toUpper();
            const QString coluna = especie == QLatin1String("DINHEIRO") ? QStringLiteral("VALOR_DINHEIRO")
                                   : especie == QLatin1String("CHEQUE") ? QStringLiteral("VALOR_CHEQUES")
                                   : especie == QLatin1String("VALE")   ? QStringLiteral("VALOR_VALES")
                                                                        : QStringLiteral("VALOR_OUTROS");
            // COALESCE is needed on every counter and total, since a NULL plus or minus an amount
            // stays NULL and the column would never start counting.
            linhas << QStringLiteral("  SALDO_FINAL = COALESCE(SALDO_FINAL, 0) %1 :VALOR,").arg(sinal);
            linhas << QStringLiteral("  %1 = COALESCE(%1, 0) %2 :VALOR,").arg(coluna, sinal);
            linhas << (debito ? QStringLiteral("  TOTAL_SAIDAS = COALESCE(TOTAL_SAIDAS, 0) + :VALOR,")
                              : QStringLiteral("  TOTAL_ENTRADAS = COALESCE(TOTAL_ENTRADAS, 0) + :VALOR,"));
        }
        const QString tipo = aTipoMovimento.trimmed().toUpper();
        // A withdrawal or supply line counts by the way its money went: into the safe among the
        // withdrawals (a shift's withdrawal received, a transfer from a shift or a bank account),
        // out of it among the supplies (a shift's supply given, a transfer to a shift or a bank
        // account), as the movement between accounts recomputes them.
        const bool sangriaOuSuprimento = tipo == QLatin1String("SANGRIA") || tipo == QLatin1String("SUPRIMENTO");
        // SANGRIA with a credit of 50,00 adds 50,00 to TOTAL_SANGRIAS and 1 to QTD_SANGRIAS; the
        // same SANGRIA with a debit goes to the SUPRIMENTOS columns instead. Without an amount
        // neither pair moves. DEPOSITO and RETIRADA count one movement whatever the amount, and a
        // type outside these four changes no counter.
        if (sangriaOuSuprimento && credito)
            linhas << QStringLiteral("  TOTAL_SANGRIAS = COALESCE(TOTAL_SANGRIAS, 0) + :VALOR,")
                   << QStringLiteral("  QTD_SANGRIAS = COALESCE(QTD_SANGRIAS, 0) + 1,");
        else if (sangriaOuSuprimento && debito)
            linhas << QStringLiteral("  TOTAL_SUPRIMENTOS = COALESCE(TOTAL_SUPRIMENTOS, 0) + :VALOR,")
                   << QStringLiteral("  QTD_SUPRIMENTOS = COALESCE(QTD_SUPRIMENTOS, 0) + 1,");
        else if (tipo == QLatin1String("DEPOSITO"))
            linhas << QStringLiteral("  QTD_DEPOSITOS = COALESCE(QTD_DEPOSITOS, 0) + 1,");
        else if (tipo == QLatin1String("RETIRADA"))
            linhas << QStringLiteral("  QTD_RETIRADAS = COALESCE(QTD_RETIRADAS, 0) + 1,");
        // This ending is always added, and its last assignment has no comma. That is why each
        // optional part above ends with one: the SET list stays valid with any combination of
        // them, even none.
        linhas << QStringLiteral("  DATA_ALTERACAO = CURRENT_DATE,")
               << QStringLiteral("  USUARIO_ALTERACAO = :USUARIO_ALTERACAO")
               << QStringLiteral("WHERE CODIGO = :ID_COFRE")
               << QStringLiteral("  AND ID_EMPRESA = :ID_EMPRESA")
               << QStringLiteral("  AND STATUS = 'ABERTO'");

        db::Query q(ATransacao.database(), ATransacao, linhas.join(QLatin1Char('\n')));
        // :VALOR may stand several times in the text or not at all. It is absent when both amounts
        // are 0 or less, and only then is the binding skipped.
        if (q.hasParam(QStringLiteral("VALOR")))
            q.setCurrency(QStringLiteral("VALOR"), valor);
        q.setString(QStringLiteral("USUARIO_ALTERACAO"), SessaoUsuario().NomeUsuario());
        q.setInt(QStringLiteral("ID_COFRE"), aIDCofre);
        q.setInt(QStringLiteral("ID_EMPRESA"), empresa);
        // For a credit this is the first place where a closed or unknown safe is noticed, as the
        // check above runs only for debits. Without it the caller would go on as if the money were
        // in the safe.
        if (q.execute() == 0)
            throw core::Error(QStringLiteral("Falha ao atualizar saldo do cofre! Verifique se o cofre está aberto."));
    } catch (const TSaldoInsuficienteCofre&) {
        // This handler has to stay ahead of the general ones, so that the shortage reaches the
        // caller with its own type and its text without the prefix added below.
        throw;
    } catch (const db::DatabaseError& e) {
        // Another terminal writing the safe's row at the same moment: the caller's transaction is
        // run again, so the conflict goes up as it is.
        if (e.isLockConflict())
            throw;
        throw core::Error(QStringLiteral("Erro ao atualizar saldo do cofre: ") + MensagemDoErro(e));
    } catch (const std::exception& e) {
        throw core::Error(QStringLiteral("Erro ao atualizar saldo do cofre: ") + MensagemDoErro(e));
    }
}

// Removes the lines a shift left in the safe while they are still unchecked (CONFERIDO = 'NAO')
// and have no movement type; checked or typed lines stay. The company is used exactly as passed,
// with no fallback to the selected one, so 0 must not be given here. The totals in COFRE are left
// as they are.
void TUtilitarios::SQLExcluirCaixaCofre(db::Transaction& ATransacao, int aCaixa, int aEmpresa)
{
    if (aCaixa <= 0)
        return;
    relancarEmErro(QStringLiteral("SQLExcluirCaixaCofre"), [&] {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("DELETE FROM COFRE_MOVIMENTO WHERE ID_EMPRESA = :ID_EMPRESA AND ID_CAIXA = :ID_CAIXA "
                                   "AND CONFERIDO = 'NAO' AND (TIPO_MOVIMENTO IS NULL OR TIPO_MOVIMENTO = '')"));
        q.setInt(QStringLiteral("ID_EMPRESA"), aEmpresa);
        q.setInt(QStringLiteral("ID_CAIXA"), aCaixa);
        q.execute();
    });
}

// Sets the checked mark on all lines of the shift in the company, whatever mark they had before.
// Finding no line is not an error. Once a line is marked other than 'NAO', SQLExcluirCaixaCofre no
// longer removes it, so the order of the two calls matters.
void TUtilitarios::SQLUpdateCofreConferido(db::Transaction& ATransacao, int aIDCaixa, const QString& aStatus,
                                           int aEmpresa)
{
    if (aIDCaixa == 0)
        return;
    relancarEmErro(QStringLiteral("SQLUpdateCofreConferido"), [&] {
        // Cash shift numbers are shared by every company: only this company's lines are marked.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE COFRE_MOVIMENTO SET CONFERIDO = :CONFERIDO "
                                   "WHERE ID_CAIXA = :ID_CAIXA AND ID_EMPRESA = :ID_EMPRESA"));
        q.setString(QStringLiteral("CONFERIDO"), aStatus);
        q.setInt(QStringLiteral("ID_CAIXA"), aIDCaixa);
        q.setInt(QStringLiteral("ID_EMPRESA"), aEmpresa > 0 ? aEmpresa : empresaAtual());
        q.execute();
    });
}

// Creates the title for what a partial settlement left unpaid, or with wAcao "D" deletes it again;
// any other action inserts. The undo has no code to go by and finds the title by company, date,
// customer, seller and document, so the caller must pass the same values it used when creating it.
void TUtilitarios::pContasReceberBaixaParcial(db::Transaction& ATransacao, int ncliente, int nVendedor,
                                              const QDate& nData, const QDate& nVencimento,
                                              const QString& nNotafiscal, const QString& nDocumento, double nNovoValor,
                                              const QString& nPlanoConta, int nforma_pagto, const QString& wAcao,
                                              int nIdPlanoConta, int aTituloOrigem)
{
    relancarEmErro(QStringLiteral("pContasReceberBaixaParcial"), [&] {
        // The remainder of document 1234 is stored as "1234-(P)", and a second partial settlement,
        // on that title, gives "1234-(P)-(P)". Insert and undo share this text, so the suffix is
        // added here and the caller passes the document without it.
        const QString documento = nDocumento + QStringLiteral("-(P)");
        if (wAcao == QLatin1String("D")) {
            // The title was inserted without customer or seller when they were 0 or less: the undo
            // finds it the same way.
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND DATA = :DATA "
                                       "AND %1 AND %2 AND DOCUMENTO = :DOCUMENTO")
                            .arg(ncliente > 0 ? QStringLiteral("CLIENTE = :CLIENTE") : QStringLiteral("CLIENTE IS NULL"),
                                 nVendedor > 0 ? QStringLiteral("VENDEDOR = :VENDEDOR")
                                               : QStringLiteral("VENDEDOR IS NULL")));
            q.setInt(QStringLiteral("EMPRESA"), empresaAtual());
            q.setDate(QStringLiteral("DATA"), nData);
            // Bound under the same conditions that chose the text above, because in the IS NULL
            // form the parameter does not exist.
            if (ncliente > 0)
                q.setInt(QStringLiteral("CLIENTE"), ncliente);
            if (nVendedor > 0)
                q.setInt(QStringLiteral("VENDEDOR"), nVendedor);
            q.setString(QStringLiteral("DOCUMENTO"), documento);
            q.execute();
            // Leaves the lambda, and with it the method, so that the undo does not go on to insert
            // the title again.
            return;
        }
        Insercao titulo(QStringLiteral("FIN_CTARECEBER"));
        titulo.valor(QStringLiteral("EMPRESA"), empresaAtual());
        if (ncliente > 0)
            titulo.valor(QStringLiteral("CLIENTE"), ncliente);
        if (nVendedor > 0)
            titulo.valor(QStringLiteral("VENDEDOR"), nVendedor);
        titulo.valor(QStringLiteral("DATA"), nData);
        titulo.valor(QStringLiteral("VENCIMENTO"), nVencimento);
        titulo.valor(QStringLiteral("NOTAFISCAL"), nNotafiscal);
        titulo.valor(QStringLiteral("DOCUMENTO"), documento);
        // Only the remainder is recorded here. The title that was partly paid is not changed by
        // this method.
        titulo.valor(QStringLiteral("VALOR"), nNovoValor);
        titulo.valor(QStringLiteral("PLANO_CONTAS"), nPlanoConta);
        titulo.valor(QStringLiteral("FORMA_PAGTO"), nforma_pagto);
        titulo.valor(QStringLiteral("HISTORICO"), QStringLiteral("(PARCELA COMPLEMENTAR) ") + nDocumento);
        // An id of 0 or less means that no plan account record was given, so the column is left
        // out; the plan account's text in PLANO_CONTAS is written in any case.
        if (nIdPlanoConta > 0)
            titulo.valor(QStringLiteral("ID_PLANO_CONTA"), nIdPlanoConta);
        // The sale of the title it continues: cancelled with that sale on every road.
        for (const auto& [coluna, v] :
             continuacaoDoTitulo(ATransacao, QStringLiteral("FIN_CTARECEBER"), {QStringLiteral("IDVENDA")},
                                 aTituloOrigem, QStringLiteral("CLIENTE"), ncliente, nData, nDocumento))
            titulo.valor(coluna, v);
        // Marks the title as the remainder of another one, besides the suffix and the history text
        // that tell the same to the reader.
        titulo.valor(QStringLiteral("COMPLEMENTAR"), QStringLiteral("SIM"));
        titulo.executar(ATransacao);
    });
}

// The payable side of the partial settlement: "D" deletes the remainder, any other action inserts
// it. Unlike pContasReceberBaixaParcial it adds no suffix, so the caller passes the document
// complete, and the same text must come back for the undo. The supplier is always written and
// compared by value, with no IS NULL form.
void TUtilitarios::pContasPagarBaixaParcial(db::Transaction& ATransacao, int nfornecedor, const QDate& nData,
                                            const QDate& nVencimento, const QString& nNotafiscal,
                                            const QString& nDocumento, double nNovoValor, const QString& nPlanoConta,
                                            int nforma_pagto, const QString& shitorico, const QString& wAcao,
                                            int nIdPlanoConta, int aTituloOrigem)
{
    relancarEmErro(QStringLiteral("pContasPagarBaixaParcial"), [&] {
        // The undo deletes by company, date, supplier and document together. The document must
        // therefore be the remainder's own: the text of the title it continues would match that
        // title instead.
        if (wAcao == QLatin1String("D")) {
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("DELETE FROM FIN_CTAPAGAR WHERE EMPRESA = :EMPRESA AND DATA = :DATA "
                                       "AND FORNECEDOR = :FORNECEDOR AND DOCUMENTO = :DOCUMENTO"));
            q.setInt(QStringLiteral("EMPRESA"), empresaAtual());
            q.setDate(QStringLiteral("DATA"), nData);
            q.setInt(QStringLiteral("FORNECEDOR"), nfornecedor);
            q.setString(QStringLiteral("DOCUMENTO"), nDocumento);
            q.execute();
            return;
        }
        Insercao titulo(QStringLiteral("FIN_CTAPAGAR"));
        titulo.valor(QStringLiteral("EMPRESA"), empresaAtual());
        titulo.valor(QStringLiteral("FORNECEDOR"), nfornecedor);
        titulo.valor(QStringLiteral("DATA"), nData);
        titulo.valor(QStringLiteral("VENCIMENTO"), nVencimento);
        titulo.valor(QStringLiteral("NOTAFISCAL"), nNotafiscal);
        titulo.valor(QStringLiteral("DOCUMENTO"), nDocumento);
        titulo.valor(QStringLiteral("VALOR"), nNovoValor);
        titulo.valor(QStringLiteral("PLANO_CONTAS"), nPlanoConta);
        titulo.valor(QStringLiteral("FORMA_PAGTO"), nforma_pagto);
        titulo.valor(QStringLiteral("HISTORICO"), shitorico);
        if (nIdPlanoConta > 0)
            titulo.valor(QStringLiteral("ID_PLANO_CONTA"), nIdPlanoConta);
        // The purchase of the title it continues, and its origin (duplicate or freight): the
        // purchase's screens, its open sum and the question before paying a cancelled note see it.
        const QString sufixo = QStringLiteral("-[P]");
        // The title continued has the document without the last suffix: "500-[P]" looks for "500",
        // and "500-[P]-[P]" looks for "500-[P]", the title just before it. Only one suffix is cut,
        // since each remainder copies from its direct predecessor. A document without the suffix
        // is searched as it is. None of this matters when aTituloOrigem is given.
        for (const auto& [coluna, v] : continuacaoDoTitulo(
                 ATransacao, QStringLiteral("FIN_CTAPAGAR"), {QStringLiteral("IDCOMPRA"), QStringLiteral("ORIGEM")},
                 aTituloOrigem, QStringLiteral("FORNECEDOR"), nfornecedor, nData,
                 nDocumento.endsWith(sufixo) ? nDocumento.chopped(sufixo.size()) : nDocumento))
            titulo.valor(coluna, v);
        titulo.valor(QStringLiteral("COMPLEMENTAR"), QStringLiteral("SIM"));
        titulo.executar(ATransacao);
    });
}

// Text appended to the note a title already has, which is why it opens with a separator.
// CencelaParcela and DesfazerRecebidoDepoisDaVenda both use it, so the titles of a cancelled sale
// read alike whichever of them ended the title.
QString TUtilitarios::NotaParcelaCancelada(int AIdVenda)
{
    return QStringLiteral(" - CANCELADO VENDA ID:%1 EM %2")
        .arg(QString::number(AIdVenda), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

// Ends the sale's titles without deleting them: it collects those still to be cancelled, then
// updates each by its code. With ASoPagas only titles that received some payment are touched.
// Titles already cancelled are skipped, so a second call does not append the note twice.
void TUtilitarios::CencelaParcela(db::Transaction& ATransacao, int AIdVenda, bool ASoPagas)
{
    relancarEmErro(QStringLiteral("CancelarParcelas"), [&] {
        // An instalment received into a bank account keeps its payment on record until its money
        // is taken back out of the account (DesfazerRecebidoDepoisDaVenda).
        struct Parcela
        {
            int Codigo = 0;
            Currency Pago;
            bool NoCaixa = false;
        };
        // The titles are read completely before the first update, since the updates change the
        // very columns the query selects by.
        QList<Parcela> parcelas;
        {
            // Reason 999 is the mark this method itself writes on a cancelled title. The IS NULL
            // test beside it is needed because NULL <> 999 is not true in SQL, and titles without
            // a reason would otherwise be passed over.
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("SELECT CODIGO, COALESCE(VALOR_PAGO, 0), COALESCE(BANCO_CAIXA, '') FROM FIN_CTARECEBER "
                                       "WHERE IDVENDA = :IDVENDA AND (MOTIVO_BAIXA IS NULL OR MOTIVO_BAIXA <> 999) "
                                       "AND NOT (COALESCE(QUITADO, 'NAO') = 'SIM' AND BANCO_CAIXA = 'BANCO')%1 ORDER BY CODIGO")
                            .arg(ASoPagas ? QStringLiteral(" AND COALESCE(VALOR_PAGO, 0) > 0") : QString()));
            q.setInt(QStringLiteral("IDVENDA"), AIdVenda);
            for (q.open(); !q.eof(); q.next()) {
                const Currency pago = q.field(1).asCurrency().rounded(2);
                // The drawer's mention needs both conditions: money actually received and CAIXA as
                // the place it went to. A title of CAIXA with nothing paid gets the plain note, as
                // there is nothing to give back.
                parcelas.append({q.field(0).asInt(), pago,
                                 pago > Currency() && q.field(2).asString().trimmed() == QLatin1String("CAIXA")});
            }
        }
        // A title paid in part or whole keeps what it received and when, on record: the cancellation
        // ends what it still owed, not the payment the customer made. One received into a shift
        // names where its money went, as one received into the bank does: the sale's cancellation
        // gives the shift's lines of the sale back (the drawer's own give-back).
        const QString nota = NotaParcelaCancelada(AIdVenda);
        // A title of 100,00 with 40,00 paid keeps the 40,00 and the day it was paid, and its open
        // 60,00 becomes 0. An unpaid one gets VALOR_PAGO 0 and the day of the cancellation.
        // COALESCE around OBSERVACAO keeps the note from vanishing, since NULL joined to a text is
        // NULL, and the CAST gives the parameter a definite type there.
        db::Query u(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'CENCELADO', DATA_PAGTO = IIF(COALESCE(VALOR_PAGO, 0) "
                                   "> 0 AND DATA_PAGTO IS NOT NULL, DATA_PAGTO, :DATA_CANCELAMENTO), "
                                   "VALOR_PAGO = COALESCE(VALOR_PAGO, 0), VALOR_SALDO = 0, MOTIVO_BAIXA = 999, "
                                   "OBSERVACAO = COALESCE(OBSERVACAO, '') || CAST(:NOTA AS VARCHAR(300)) "
                                   "WHERE CODIGO = :CODIGO"));
        // The statement is prepared once and run for each title, so all three parameters are set
        // again on every turn.
        for (const Parcela& p : parcelas) {
            u.setDate(QStringLiteral("DATA_CANCELAMENTO"), QDate::currentDate());
            u.setString(QStringLiteral("NOTA"),
                        p.NoCaixa ? nota + QStringLiteral(" | RECEBIDO R$ %1 NO CAIXA, DEVOLVIDO PELO CAIXA")
                                               .arg(p.Pago.formatBR(2))
                                  : nota);
            u.setInt(QStringLiteral("CODIGO"), p.Codigo);
            u.execute();
        }
    });
}

// Deletes the sale's receivables, except those settled into the bank and those already cancelled
// with reason 999. Titles that CencelaParcela has ended therefore survive a later call of this
// method, whereas the reverse order leaves it nothing to cancel among the deleted ones.
void TUtilitarios::SQLExcluirCtaReceber(db::Transaction& ATransacao, int aIDVenda)
{
    if (aIDVenda <= 0)
        return;
    relancarEmErro(QStringLiteral("SQLExcluirCtaReceber"), [&] {
        // The company is taken from the sale itself, and the selected company serves only when the
        // sale is no longer found. This lets a sale of another company be cleared correctly.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE EMPRESA = COALESCE((SELECT V.EMPRESA FROM VENDAS V "
                                   "WHERE V.CODIGO = :IDVENDA), :EMPRESA) AND IDVENDA = :IDVENDA "
                                   "AND NOT (COALESCE(QUITADO, 'NAO') = 'SIM' AND BANCO_CAIXA = 'BANCO') "
                                   "AND COALESCE(MOTIVO_BAIXA, 0) <> 999"));
        q.setInt(QStringLiteral("EMPRESA"), empresaAtual());
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.execute();
    });
}

// Deletes only the card receivables not yet settled; a NULL in QUITADO counts as not settled. The
// settled ones stay, and DesfazerRecebidoDepoisDaVenda marks them as belonging to a cancelled
// sale.
void TUtilitarios::SQLExcluirCtaCartao(db::Transaction& ATransacao, int aIDVenda)
{
    if (aIDVenda <= 0)
        return;
    relancarEmErro(QStringLiteral("SQLExcluirCtaCartao"), [&] {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("DELETE FROM FIN_CARTAO WHERE EMPRESA = COALESCE((SELECT V.EMPRESA FROM VENDAS V "
                                   "WHERE V.CODIGO = :IDVENDA), :EMPRESA) AND IDVENDA = :IDVENDA "
                                   "AND COALESCE(QUITADO, 'NAO') <> 'SIM'"));
        q.setInt(QStringLiteral("EMPRESA"), empresaAtual());
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.execute();
    });
}

// Undoes the money the sale moved: its lines in the shifts are marked as reversed instead of
// deleted, and what it left in bank accounts goes out again through EstornarBancoVenda. The return
// value is the bank part only; the amount of the marked shift lines is not reported.
Currency EstornarCaixaVenda(db::Transaction& ATransacao, int aIDVenda)
{
    if (aIDVenda <= 0)
        return {};
    Currency banco;
    relancarEmErro(QStringLiteral("EstornarCaixaVenda"), [&] {
        // A shift closed since keeps its lines as its closing counted them (the cash they hold goes
        // back out of an open shift, finance::TGavetaCaixa::DevolverDeCaixaFechado), and that
        // give-back line is money that left, not the sale's payment.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE CAIXA_MOVIMENTO M SET ESTORNADO = 'SIM' WHERE M.ID_VENDA = :IDVENDA "
                                   "AND M.ESTORNADO = 'NAO' AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO-VD' "
                                   "AND NOT EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = M.ID_CAIXA "
                                   "AND C.STATUS <> 'ABERTO')"));
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.execute();
        // Done inside the same wrapper, so a failure at the bank stops the whole reversal under
        // this operation's name. The result leaves the lambda through the captured variable.
        banco = EstornarBancoVenda(ATransacao, aIDVenda, SessaoUsuario().UsuarioID(), SessaoEmpresa().TerminalAtual().NOME);
    });
    return banco;
}

// Handles what was received after the sale was made. Titles settled into the bank are reversed in
// their account and then cancelled; card receivables already settled are only marked. The result
// tells the caller what to say to the user (TextoRecebidoDepoisDaVenda). A second call finds no
// bank title, since they are no longer 'SIM', but lists the card ones again.
TRecebidoDepoisDaVenda DesfazerRecebidoDepoisDaVenda(db::Transaction& ATransacao, int aIDVenda)
{
    TRecebidoDepoisDaVenda recebido;
    if (aIDVenda <= 0)
        return recebido;
    relancarEmErro(QStringLiteral("DesfazerRecebidoDepoisDaVenda"), [&] {
        // What has to be remembered of a title before its reversal: the procedure opens the title
        // again, and the amount and day of the payment are written back from here afterwards.
        struct Titulo
        {
            int Codigo = 0;
            int Empresa = 0;
            int Cliente = 0;
            QString Documento;
            Currency Pago;
            QDate DataPagto;
        };
        // Read in full first, because the loop below changes QUITADO, one of the columns this
        // query selects by.
        QList<Titulo> titulos;
        {
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("SELECT CODIGO, EMPRESA, COALESCE(CLIENTE, 0), DOCUMENTO, COALESCE(VALOR_PAGO, 0), "
                                       "DATA_PAGTO FROM FIN_CTARECEBER WHERE IDVENDA = :IDVENDA AND QUITADO = 'SIM' "
                                       "AND BANCO_CAIXA = 'BANCO' ORDER BY CODIGO"));
            q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
            for (q.open(); !q.eof(); q.next())
                titulos.append({q.field(0).asInt(), q.field(1).asInt(), q.field(2).asInt(),
                                q.field(3).isNull() ? QString() : q.field(3).asString().trimmed(),
                                q.field(4).asCurrency().rounded(2), q.field(5).isNull() ? QDate() : q.field(5).asDate()});
        }
        // The bank's line names what undid the sale: a denied NF-e is no cancelled sale.
        QString desfeita = QStringLiteral("CANCELADA");
        // The word is used only in the bank line's history, so the sale is not looked up when
        // there is no title to reverse.
        if (!titulos.isEmpty()) {
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("SELECT TRIM(COALESCE(NFE_SITUACAOCODIGO, '')), TRIM(COALESCE(STATUS, '')) "
                                       "FROM VENDAS WHERE CODIGO = :IDVENDA"));
            q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
            q.open();
            // Either sign is enough, the NF-e status code or the sale's own STATUS. A sale that is
            // not found keeps the word CANCELADA.
            if (!q.eof() && (fiscal::SituacaoDenegada(q.field(0).asString().toInt()) || q.field(1).asString() == u"DENEGADO"))
                desfeita = QStringLiteral("DENEGADA");
        }
        // The settlement's own reversal: a debit line of the same amount in the account that
        // received it, with the account's balance, and the title open again.
        for (const Titulo& titulo : titulos) {
            // The title's own company and customer are passed, not the selected ones, with 0 for a
            // title without customer. The procedure must run before the UPDATE below: in the
            // reverse order it would open the title again after its cancellation.
            db::Query p(ATransacao.database(), ATransacao,
                        QStringLiteral("EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(:NEMPRESA, :NCODIGO, :NCLIENTE, "
                                       "'ESTORNAR', 0, 1, :TERMINAL, :NUSUARIO, :HISTORICO_BANCO)"));
            p.setInt(QStringLiteral("NEMPRESA"), titulo.Empresa);
            p.setInt(QStringLiteral("NCODIGO"), titulo.Codigo);
            p.setInt(QStringLiteral("NCLIENTE"), titulo.Cliente);
            p.setString(QStringLiteral("TERMINAL"), SessaoEmpresa().TerminalAtual().NOME);
            p.setInt(QStringLiteral("NUSUARIO"), SessaoUsuario().UsuarioID());
            p.setString(QStringLiteral("HISTORICO_BANCO"),
                        QStringLiteral("ESTORNO DE TITULO A RECEBER - DOCUMENTO....: %1 | VENDA %2 %3")
                            .arg(titulo.Documento)
                            .arg(aIDVenda)
                            .arg(desfeita));
            p.execute();
            // The title stays, cancelled with the sale, with the payment it received on record (the
            // bank lines of its document point at it) and its giving back named.
            db::Query m(ATransacao.database(), ATransacao,
                        QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'CENCELADO', MOTIVO_BAIXA = 999, VALOR_SALDO = 0, "
                                       "VALOR_PAGO = :PAGO, DATA_PAGTO = :DATA_PAGTO, OBSERVACAO = COALESCE(OBSERVACAO, '') "
                                       "|| CAST(:NOTA AS VARCHAR(300)) WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
            m.setCurrency(QStringLiteral("PAGO"), titulo.Pago);
            // A settled title may have no payment date. The parameter still has to be given a
            // value, so NULL is set explicitly instead of an invalid date.
            if (titulo.DataPagto.isValid())
                m.setDate(QStringLiteral("DATA_PAGTO"), titulo.DataPagto);
            else
                m.setNull(QStringLiteral("DATA_PAGTO"));
            m.setString(QStringLiteral("NOTA"), TUtilitarios::NotaParcelaCancelada(aIDVenda)
                                                    + QStringLiteral(" | RECEBIDO R$ %1 NO BANCO, ESTORNADO DA CONTA")
                                                          .arg(titulo.Pago.formatBR(2)));
            m.setInt(QStringLiteral("CODIGO"), titulo.Codigo);
            m.setInt(QStringLiteral("EMPRESA"), titulo.Empresa);
            m.execute();
            // Added only after reversal and cancellation have both gone through for this title.
            // The sum is what the user is told to hand back to the customer.
            recebido.TitulosBanco += titulo.Pago;
        }
        // What the acquirer already paid stays on record, its sale named cancelled.
        {
            // Collects one text for each settled card receivable, with its document and paid
            // amount, for the message to the user. These amounts are not added to TitulosBanco, as
            // that money is not taken out of the account here.
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("SELECT DOCUMENTO, COALESCE(VALOR_PAGO, 0) FROM FIN_CARTAO WHERE IDVENDA = :IDVENDA "
                                       "AND QUITADO = 'SIM' ORDER BY CODIGO"));
            q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
            for (q.open(); !q.eof(); q.next())
                recebido.CartoesBaixados << QStringLiteral("%1, R$ %2")
                                                .arg(q.field(0).isNull() ? QString() : q.field(0).asString().trimmed(),
                                                     q.field(1).asCurrency().rounded(2).formatBR(2));
        }
        // Changes only the transaction's status and the update time; QUITADO and the paid amount
        // remain, so the receivable still accounts for the money in the bank. With no settled card
        // receivable the statement simply matches nothing.
        db::Query u(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE FIN_CARTAO SET STATUS_TRANSACAO = :MARCA, DATA_ATUALIZACAO = CURRENT_TIMESTAMP "
                                   "WHERE IDVENDA = :IDVENDA AND QUITADO = 'SIM'"));
        u.setString(QStringLiteral("MARCA"), QString::fromLatin1(kCartaoVendaCancelada));
        u.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        u.execute();
    });
    return recebido;
}

// Turns the result of DesfazerRecebidoDepoisDaVenda into the message for the user. Each of the two
// parts appears only when it has something to tell, so the text is empty when nothing was received
// after the sale, and the caller can test for that.
QString TextoRecebidoDepoisDaVenda(const TRecebidoDepoisDaVenda& ARecebido)
{
    QStringList partes;
    if (ARecebido.TitulosBanco > Currency())
        partes << QStringLiteral("As parcelas desta venda já recebidas no banco (R$ %1) foram estornadas da conta "
                                 "bancária que as recebeu: devolva esse valor ao cliente.")
                      .arg(ARecebido.TitulosBanco.formatBR(2));
    if (!ARecebido.CartoesBaixados.isEmpty())
        partes << QStringLiteral("As parcelas de cartão desta venda já baixadas no banco ficam registradas como de "
                                 "venda cancelada, com o seu dinheiro na conta: %1. O estorno ao cliente é feito na "
                                 "máquina de cartão.")
                      .arg(ARecebido.CartoesBaixados.join(QStringLiteral("; ")));
    // With both parts present an empty line separates them; a single part gets no separator.
    return partes.join(QStringLiteral("\r\n\r\n"));
}

// Sums the face value of the sale's titles of one kind in the selected company, paid or not.
// Unlike the writers above, it does not raise a failure: it reports it and returns zero, so a zero
// does not prove that there are no instalments. A lock conflict is handled the same way and does
// not reach the caller.
Currency TUtilitarios::SQLGetValorParcelas(db::Transaction& ATransacao, int aIDVenda, const QString& aTipo)
{
    if (aIDVenda <= 0)
        return {};
    try {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT SUM(VALOR) AS VALOR FROM FIN_CTARECEBER "
                                   "WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND ESPECIE = :ESPECIE"));
        q.setInt(QStringLiteral("EMPRESA"), empresaAtual());
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.setString(QStringLiteral("ESPECIE"), aTipo);
        q.open();
        return q.eof() ? Currency() : q.field(0).asCurrency();
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("SQLGetValorParcelas"), e);
        return {};
    }
}

// Loads the sale's invoices into the caller's own query and leaves it open on the first row, so
// the caller reads and closes it, and its transaction must outlive the reading. Whatever the query
// held before is lost.
void TUtilitarios::GetFaturaNFe(db::Query& aQuery, int aIDEmpresa, int aIDVenda)
{
    relancarEmErro(QStringLiteral("GetFaturaNFe"), [&] {
        // Closed first, since the query may still be open on an earlier result when its text is
        // replaced.
        aQuery.close();
        aQuery.setSql(QStringLiteral(" SELECT * FROM VIEW_FATURAS  WHERE  EMPRESA=:EMPRESA  AND ID_VENDA=:IDVENDA "
                                     " ORDER BY DATA_EMISSAO, VENCIMENTO, DOCUMENTO "));
        aQuery.setInt(QStringLiteral("EMPRESA"), aIDEmpresa);
        aQuery.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        aQuery.open();
    });
}

} // namespace tolv::app
