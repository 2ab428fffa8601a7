/*
 * Records stock movements in MOV_ESTOQUE and answers questions about balances. Each movement takes
 * one path: Registrar reads the product's balance under a row lock, validates the movement when
 * stock control is on, works out the new balance and inserts a row holding both balances. The
 * MovimentarEstoque overloads differ in who owns the transaction: two use the controller's own and
 * end it themselves, two join one that the caller has started and must end. A mutex in each
 * instance lets one such call run at a time. The reading methods use the connection's default
 * transaction and do not take the mutex.
 */
#include "masterdata/EstoqueController.h"

#include "app/banco/LeituraTravada.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

#include <mutex>

namespace tolv::masterdata {

namespace {

// WITH LOCK makes Firebird lock the row as it is read, so no other transaction can change the
// balance between this read and the insert that depends on it.
const QString SqlSaldoParaAtualizacao =
    QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :produto_id WITH LOCK");

// The parameter names must match those bound in Registrar. The statement writes the balances
// before and after the movement to MOV_ESTOQUE only; it does not update CAD_PRODUTOS.
const QString SqlInsereMovimento = QStringLiteral(
    "INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
    "SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, VALOR_TOTAL, DOCUMENTO, NUMERO_DOCUMENTO, OBSERVACAO, "
    "USUARIO_ID, LOTE, DATA_VALIDADE, CENTRO_CUSTO, LOCAL_ESTOQUE, ORIGEM_MOVIMENTO, REFERENCIA_ID, CANCELADO) "
    "VALUES (:empresa, :produto_id, :tipo_mov, :subtipo_mov, :quantidade, :saldo_ant, :saldo_atual, "
    ":valor_unit, :valor_total, :documento, :num_doc, :observacao, :usuario_id, :lote, :data_val, "
    ":centro_custo, :local_estoque, :origem_mov, :referencia_id, :cancelado)");

// The same read without the lock, for callers that only want to know the balance and should not
// hold up a movement.
const QString SqlSaldo = QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :produto_id");

// Each product's balance worked out from its movements that are not marked CANCELADO: an
// adjustment sets the balance, so the count starts at the product's last adjustment (its
// quantity) or at 0 without one, and adds the later entries and subtracts the later exits and
// transfers. Movements are ordered by ID, the order in which they were recorded.
const QString SqlIntegridade = QStringLiteral(
    "SELECT COUNT(*) AS DIVERGENCIAS FROM ("
    " SELECT p.CODIGO, p.ESTOQUESALDO AS SALDO_SISTEMA, COALESCE(calc.SALDO_CALCULADO, 0) AS SALDO_CALCULADO"
    " FROM CAD_PRODUTOS p"
    " LEFT JOIN ("
    "  SELECT m.PRODUTO_CODIGO,"
    "   SUM(CASE WHEN m.TIPO_MOVIMENTO IN ('E', 'A') THEN m.QUANTIDADE ELSE -m.QUANTIDADE END) AS SALDO_CALCULADO"
    "  FROM MOV_ESTOQUE m"
    "  LEFT JOIN ("
    "   SELECT a.PRODUTO_CODIGO, MAX(a.ID) AS ID_AJUSTE FROM MOV_ESTOQUE a"
    "   WHERE a.TIPO_MOVIMENTO = 'A' AND a.CANCELADO = 'NAO'"
    "   GROUP BY a.PRODUTO_CODIGO) ult ON ult.PRODUTO_CODIGO = m.PRODUTO_CODIGO"
    "  WHERE m.CANCELADO = 'NAO' AND m.ID >= COALESCE(ult.ID_AJUSTE, 0)"
    "  GROUP BY m.PRODUTO_CODIGO) calc ON calc.PRODUTO_CODIGO = p.CODIGO"
    " WHERE ABS(p.ESTOQUESALDO - COALESCE(calc.SALDO_CALCULADO, 0)) > 0.01)");

// A quantity or balance at the program's scale of four decimals.
core::Currency QuatroCasas(double AValor)
{
    return core::Currency::fromDouble(AValor);
}

// "%.4f" as the user reads it: four decimals, decimal comma, no thousands separator.
QString Numero4(double AValor)
{
    return QString::number(AValor, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

// With a balance of 10 and a quantity of 3, an entry gives 13, an adjustment 3, and an exit or a
// transfer 7. Working in Currency keeps the result at exactly four decimals, free of binary
// rounding drift.
core::Currency NovoSaldo(TTipoMovimento ATipo, core::Currency ASaldo, core::Currency AQuantidade)
{
    switch (ATipo) {
    case TTipoMovimento::tmEntrada:
        return ASaldo + AQuantidade;
    case TTipoMovimento::tmAjuste:
        return AQuantidade;
    case TTipoMovimento::tmSaida:
    case TTipoMovimento::tmTransferencia:
        break;
    }
    return ASaldo - AQuantidade;
}

// Day 0 of the date type the movement's expiry date comes from: "no date".
bool TemData(const QDate& AData)
{
    // An invalid date and 30 December 1899 itself both count as none; the first date accepted is
    // the day after.
    return AData.isValid() && AData > QDate(1899, 12, 30);
}

} // namespace

namespace {
// Units of weight, volume and length.
constexpr const char* kUnidadesMedidas[] = {"KG", "G", "L", "ML", "M", "M2", "M3", "TON"};
} // namespace

// "SIM" in ABalanca gives three decimals whatever the unit; otherwise the unit decides, compared
// without blanks around it and in any case. So " kg" gives 3 and "UN" gives 2.
int CasasQuantidade(const QString& AUnidade, const QString& ABalanca)
{
    if (ABalanca.trimmed() == QLatin1String("SIM"))
        return 3;
    const QString unidade = AUnidade.trimmed().toUpper();
    for (const char* u : kUnidadesMedidas)
        if (unidade == QLatin1String(u))
            return 3;
    return 2;
}

// The rule of CasasQuantidade as an SQL expression, built from the same unit list so that a unit
// added there reaches both. The alias goes into the text as it is, so it must name a table of the
// caller's query that has BALANCA and UNIDADE.
QString SqlCasasQuantidade(const QString& AAliasProduto)
{
    QStringList unidades;
    for (const char* u : kUnidadesMedidas)
        unidades << QStringLiteral("'%1'").arg(QLatin1String(u));
    // The two-argument arg() fills both markers in a single pass and replaces each %1, so the
    // alias lands in front of both columns.
    return QStringLiteral("CASE WHEN %1.BALANCA = 'SIM' OR UPPER(TRIM(%1.UNIDADE)) IN (%2) THEN 3 ELSE 2 END")
        .arg(AAliasProduto, unidades.join(QStringLiteral(", ")));
}

QString FormatarQuantidade(double AQuantidade, int ACasas)
{
    return core::Currency::fromDouble(AQuantidade).formatBR(ACasas);
}

// These letters are stored in TIPO_MOVIMENTO and compared in SqlIntegridade, so changing one means
// changing that query and the rows already recorded. The switch has no default, which lets the
// compiler warn about a new enum value; the throw is reached only by a value outside the enum.
QString TipoMovimentoTexto(TTipoMovimento ATipo)
{
    switch (ATipo) {
    case TTipoMovimento::tmEntrada: return QStringLiteral("E");
    case TTipoMovimento::tmSaida: return QStringLiteral("S");
    case TTipoMovimento::tmAjuste: return QStringLiteral("A");
    case TTipoMovimento::tmTransferencia: return QStringLiteral("T");
    }
    throw core::ArgumentError(QStringLiteral("Tipo de movimento inválido."));
}

// Built like TipoMovimentoTexto. The text goes into SUBTIPO_MOVIMENTO, so a changed word would no
// longer match the rows recorded before.
QString SubtipoMovimentoTexto(TSubtipoMovimento ASubtipo)
{
    switch (ASubtipo) {
    case TSubtipoMovimento::stCompra: return QStringLiteral("COMPRA");
    case TSubtipoMovimento::stVenda: return QStringLiteral("VENDA");
    case TSubtipoMovimento::stAjuste: return QStringLiteral("AJUSTE");
    case TSubtipoMovimento::stPerda: return QStringLiteral("PERDA");
    case TSubtipoMovimento::stDevolucao: return QStringLiteral("DEVOLUCAO");
    case TSubtipoMovimento::stInventario: return QStringLiteral("INVENTARIO");
    case TSubtipoMovimento::stTransferencia: return QStringLiteral("TRANSFERENCIA");
    case TSubtipoMovimento::stProducao: return QStringLiteral("PRODUCAO");
    }
    throw core::ArgumentError(QStringLiteral("Subtipo de movimento inválido."));
}

// The text for ORIGEM_MOVIMENTO; a value outside the enum raises instead of being stored as
// something else.
QString OrigemMovimentoTexto(TOrigemMovimento AOrigem)
{
    switch (AOrigem) {
    case TOrigemMovimento::omManual: return QStringLiteral("MANUAL");
    case TOrigemMovimento::omVenda: return QStringLiteral("VENDA");
    case TOrigemMovimento::omCompra: return QStringLiteral("COMPRA");
    case TOrigemMovimento::omProducao: return QStringLiteral("PRODUCAO");
    case TOrigemMovimento::omInventario: return QStringLiteral("INVENTARIO");
    case TOrigemMovimento::omMigracao: return QStringLiteral("MIGRACAO");
    }
    throw core::ArgumentError(QStringLiteral("Origem de movimento inválida."));
}

// The instance's lock and the movement transaction with its two statements, prepared on the
// first movement and kept for the next ones of the same instance. The statements are declared
// after the transaction they are bound to, so they are freed before it.
struct TEstoqueController::TRecursos
{
    std::mutex FCriticalSection;
    std::unique_ptr<db::Transaction> FTransacao;
    std::unique_ptr<db::Query> FQrySaldo;
    std::unique_ptr<db::Query> FQryInsere;
};

TEstoqueController::TEstoqueController(db::Database& AConnection)
    : FConnection(AConnection), FRecursos(std::make_unique<TRecursos>())
{
    // Only a positive company number from the session replaces the initial value of FEmpresa,
    // which is the company written with movements and audit rows.
    const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    if (empresa > 0)
        FEmpresa = empresa;
    CarregarConfiguracao();
}

// Takes both settings from the caller, so CONFIG_EMPRESAS is not read here.
TEstoqueController::TEstoqueController(db::Database& AConnection, bool APermiteEstoqueNegativo,
                                       bool AControlaEstoque)
    : FConnection(AConnection),
      FPermiteEstoqueNegativo(APermiteEstoqueNegativo),
      FControlaEstoque(AControlaEstoque),
      FRecursos(std::make_unique<TRecursos>())
{
    const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    if (empresa > 0)
        FEmpresa = empresa;
}

// Defined here and not in the header because destroying the unique_ptr needs the complete
// TRecursos, which only this source file has.
TEstoqueController::~TEstoqueController() = default;

void TEstoqueController::CarregarConfiguracao()
{
    // The strict values are set first, so a company without a settings row refuses negative stock.
    // Stock control is not read from the table: it stays on for a controller configured this way.
    FPermiteEstoqueNegativo = false;
    FControlaEstoque = true;
    try {
        db::Query q(FConnection, FConnection.defaultTransaction(),
                    QStringLiteral("SELECT CONF_ESTOQUENEGATIVO FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        q.open();
        // Only the exact text "SIM" allows negative stock; any other value refuses it.
        if (!q.eof())
            FPermiteEstoqueNegativo = q.field(0).asString() == QLatin1String("SIM");
        q.close();
    } catch (...) {
        // An unreadable setting leaves negative stock refused.
        FPermiteEstoqueNegativo = false;
    }
}

// Gives the balance and leaves the product's row locked, so the query's transaction must already
// be active and has to be ended to free the row.
double TEstoqueController::ObterSaldoParaAtualizacao(db::Query& AQrySaldo, int ProdutoID)
{
    db::Query& q = AQrySaldo;
    q.setInt(QStringLiteral("produto_id"), ProdutoID);
    // The row stays locked until the movement commits; several terminals move one product at once.
    app::AbrirTravando(q);
    if (q.eof()) {
        // Closed before raising because the query may be the one kept in TRecursos, which the next
        // movement opens again.
        q.close();
        throw core::Error(QStringLiteral("Produto %1 não encontrado").arg(ProdutoID));
    }
    const double saldo = q.field(0).asDouble();
    q.close();
    return saldo;
}

double TEstoqueController::ValidarMovimentacao(db::Query& AQrySaldo, const TMovimentacaoEstoque& Movimentacao)
{
    // An adjustment's quantity is the new balance, and counted stock may well be zero.
    const double quantidade = Movimentacao.Quantidade;
    // Both the raw and the rounded quantity are tested. An entry of 0.00001 is above zero but
    // becomes 0 at four decimals, so the second test refuses it; an adjustment to -0.00001 would
    // round to 0, so the first test refuses that one.
    const bool valida = Movimentacao.TipoMovimento == TTipoMovimento::tmAjuste
                            ? quantidade >= 0 && QuatroCasas(quantidade) >= 0
                            : quantidade > 0 && QuatroCasas(quantidade) > 0;
    if (!valida)
        throw core::Error(QStringLiteral("Quantidade deve ser maior que zero"));

    // Read only after the quantity has passed, so a refused quantity never locks the product.
    const double saldo = ObterSaldoParaAtualizacao(AQrySaldo, Movimentacao.ProdutoID);
    const core::Currency novo =
        NovoSaldo(Movimentacao.TipoMovimento, QuatroCasas(saldo), QuatroCasas(quantidade));
    // A balance of 2.5 with an exit of 3 gives -0.5 and is refused with "Disponível: 2,5000,
    // Solicitado: 3,0000". An exit of exactly 2.5 leaves 0 and is accepted.
    if (novo < 0 && !FPermiteEstoqueNegativo)
        throw core::Error(QStringLiteral("Estoque insuficiente. Disponível: %1, Solicitado: %2")
                              .arg(Numero4(saldo), Numero4(quantidade)));
    return saldo;
}

// The step shared by the MovimentarEstoque overloads. Both queries must belong to the same active
// transaction, so that the lock taken by the first still holds when the second inserts. Nothing is
// committed here, and the caller must hold the instance's mutex.
void TEstoqueController::Registrar(const TMovimentacaoEstoque& Movimentacao, db::Query& AQrySaldo,
                                   db::Query& AQryInsere)
{
    // With stock control off, neither the quantity nor a negative result is checked, but the
    // balance is still read under the lock because the row records it.
    const double saldoLido = FControlaEstoque ? ValidarMovimentacao(AQrySaldo, Movimentacao)
                                              : ObterSaldoParaAtualizacao(AQrySaldo, Movimentacao.ProdutoID);
    // Rounded before the calculation, so the stored balances and quantity agree to the last
    // decimal: 10.0000 less 2.5000 is stored as 7.5000.
    const core::Currency saldoAnterior = QuatroCasas(saldoLido);
    const core::Currency quantidade = QuatroCasas(Movimentacao.Quantidade);
    const core::Currency saldoAtual = NovoSaldo(Movimentacao.TipoMovimento, saldoAnterior, quantidade);

    db::Query& q = AQryInsere;
    q.setInt(QStringLiteral("empresa"), FEmpresa);
    q.setInt(QStringLiteral("produto_id"), Movimentacao.ProdutoID);
    q.setString(QStringLiteral("tipo_mov"), TipoMovimentoTexto(Movimentacao.TipoMovimento));
    q.setString(QStringLiteral("subtipo_mov"), SubtipoMovimentoTexto(Movimentacao.SubtipoMovimento));
    q.setCurrency(QStringLiteral("quantidade"), quantidade);
    q.setCurrency(QStringLiteral("saldo_ant"), saldoAnterior);
    q.setCurrency(QStringLiteral("saldo_atual"), saldoAtual);
    q.setDouble(QStringLiteral("valor_unit"), Movimentacao.ValorUnitario);
    // Uses the quantity as stored, not as received, so the total matches the row: 1.5 at 10.00
    // gives 15.00.
    q.setDouble(QStringLiteral("valor_total"), quantidade.toDouble() * Movimentacao.ValorUnitario);
    q.setString(QStringLiteral("documento"), Movimentacao.Documento);
    q.setString(QStringLiteral("num_doc"), Movimentacao.NumeroDocumento);
    q.setString(QStringLiteral("observacao"), Movimentacao.Observacao);
    q.setInt(QStringLiteral("usuario_id"), Movimentacao.UsuarioID);
    q.setString(QStringLiteral("lote"), Movimentacao.Lote);
    // NULL is bound explicitly here and below because the prepared statement is reused, and the
    // previous movement may have set a value.
    if (TemData(Movimentacao.DataValidade))
        q.setDate(QStringLiteral("data_val"), Movimentacao.DataValidade);
    else
        q.setNull(QStringLiteral("data_val"));
    // Zero or a negative number means no cost centre and is stored as NULL; ReferenciaID below
    // follows the same rule.
    if (Movimentacao.CentroCusto > 0)
        q.setInt(QStringLiteral("centro_custo"), Movimentacao.CentroCusto);
    else
        q.setNull(QStringLiteral("centro_custo"));
    q.setString(QStringLiteral("local_estoque"), Movimentacao.LocalEstoque);
    q.setString(QStringLiteral("origem_mov"), OrigemMovimentoTexto(Movimentacao.OrigemMovimento));
    if (Movimentacao.ReferenciaID > 0)
        q.setInt(QStringLiteral("referencia_id"), Movimentacao.ReferenciaID);
    else
        q.setNull(QStringLiteral("referencia_id"));
    // A return of goods sold ('E' DEVOLUCAO) is stored marked CANCELADO, as the sale exit it undoes
    // is marked by the toolbox: the pair counts neither as sold nor in the integrity check, and
    // both show in the stock history. A reversal going out ('S' DEVOLUCAO, a purchase entry undone)
    // counts like every exit, so the reversed entry and its reversal leave the integrity check clean.
    const bool retornoDeVenda = Movimentacao.SubtipoMovimento == TSubtipoMovimento::stDevolucao
                                && Movimentacao.TipoMovimento == TTipoMovimento::tmEntrada;
    q.setString(QStringLiteral("cancelado"), retornoDeVenda ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    q.execute();
}

void TEstoqueController::MovimentarEstoque(const TMovimentacaoEstoque& Movimentacao)
{
    // Takes no lock of its own: the list overload does, and std::mutex is not recursive, so
    // locking it here as well would block the thread on itself.
    MovimentarEstoque(QList<TMovimentacaoEstoque>{Movimentacao}, {});
}

// Records the list as one unit: if the third of three movements fails, the first two are undone
// with it. AFechamento runs after the last movement and before the commit, so its writes stand or
// fall with them. AProgresso gets 1, 2, 3 and so on as rows are inserted, not yet committed. Both
// run while the mutex is held, so neither may call MovimentarEstoque on the same instance.
void TEstoqueController::MovimentarEstoque(const QList<TMovimentacaoEstoque>& AMovimentacoes,
                                           const std::function<void(db::Transaction&)>& AFechamento,
                                           const std::function<void(int)>& AProgresso)
{
    std::lock_guard<std::mutex> trava(FRecursos->FCriticalSection);

    TRecursos& r = *FRecursos;
    // Created on first use; later calls start the same transaction object again and reuse its
    // prepared statements.
    if (!r.FTransacao) {
        r.FTransacao = std::make_unique<db::Transaction>(FConnection);
        r.FQrySaldo = std::make_unique<db::Query>(FConnection, *r.FTransacao, SqlSaldoParaAtualizacao);
        r.FQryInsere = std::make_unique<db::Query>(FConnection, *r.FTransacao, SqlInsereMovimento);
    }

    db::Transaction& transacao = *r.FTransacao;
    transacao.start();
    try {
        int registrados = 0;
        for (const TMovimentacaoEstoque& movimentacao : AMovimentacoes) {
            Registrar(movimentacao, *r.FQrySaldo, *r.FQryInsere);
            if (AProgresso)
                AProgresso(++registrados);
        }
        if (AFechamento)
            AFechamento(transacao);
        transacao.commit();
    } catch (...) {
        // Asked first because the failure may have come when the transaction was no longer active,
        // and then there is nothing to roll back.
        if (transacao.isActive()) {
            try {
                transacao.rollback();
            } catch (...) {
                // The movement's own error is the one the caller needs.
            }
        }
        // Passes the original error on to the caller after the rollback attempt, whatever that
        // attempt gave.
        throw;
    }
}

// Joins the caller's transaction: the movement becomes permanent only with the caller's commit,
// and the product's row stays locked until the caller ends it.
void TEstoqueController::MovimentarEstoque(const TMovimentacaoEstoque& Movimentacao, db::Transaction& ATransacao)
{
    std::lock_guard<std::mutex> trava(FRecursos->FCriticalSection);
    if (!ATransacao.isActive())
        throw core::InvalidOperation(QStringLiteral("A transação da movimentação de estoque não foi iniciada."));
    // Local statements, not those in TRecursos, because these must be bound to the caller's
    // transaction; they are freed on return, before that transaction ends.
    db::Query saldo(ATransacao.database(), ATransacao, SqlSaldoParaAtualizacao);
    db::Query insere(ATransacao.database(), ATransacao, SqlInsereMovimento);
    Registrar(Movimentacao, saldo, insere);
}

// Prepares the two statements once for the whole list. If a movement fails, those before it remain
// in the transaction, so the caller must roll back to undo them. AProgresso is called under the
// mutex here too.
void TEstoqueController::MovimentarEstoque(const QList<TMovimentacaoEstoque>& AMovimentacoes,
                                           db::Transaction& ATransacao, const std::function<void(int)>& AProgresso)
{
    std::lock_guard<std::mutex> trava(FRecursos->FCriticalSection);
    if (!ATransacao.isActive())
        throw core::InvalidOperation(QStringLiteral("A transação da movimentação de estoque não foi iniciada."));
    db::Query saldo(ATransacao.database(), ATransacao, SqlSaldoParaAtualizacao);
    db::Query insere(ATransacao.database(), ATransacao, SqlInsereMovimento);
    int registrados = 0;
    for (const TMovimentacaoEstoque& movimentacao : AMovimentacoes) {
        Registrar(movimentacao, saldo, insere);
        if (AProgresso)
            AProgresso(++registrados);
    }
}

// The quantity passed on is the new balance itself, not the difference: taking a product from 10
// to 7 sends 7, not -3. The movement is recorded and committed in the controller's own
// transaction. Inside this method the parameter NovoSaldo hides the function of the same name.
void TEstoqueController::AjustarEstoque(int ProdutoID, double NovoSaldo, const QString& Motivo, int UsuarioID)
{
    TMovimentacaoEstoque mov;
    mov.ProdutoID = ProdutoID;
    mov.Quantidade = NovoSaldo;
    mov.TipoMovimento = TTipoMovimento::tmAjuste;
    mov.SubtipoMovimento = TSubtipoMovimento::stAjuste;
    mov.OrigemMovimento = TOrigemMovimento::omManual;
    mov.ValorUnitario = 0;
    mov.Documento = QStringLiteral("AJUSTE-MANUAL");
    mov.Observacao = Motivo;
    mov.UsuarioID = UsuarioID;
    MovimentarEstoque(mov);
}

// An unknown product gives 0 here, whereas the locking read of the movements raises an error. The
// value may be out of date by the time it is used, so it must not serve as the base of a movement.
double TEstoqueController::ConsultarSaldo(int ProdutoID)
{
    db::Query q(FConnection, FConnection.defaultTransaction(), SqlSaldo);
    q.setInt(QStringLiteral("produto_id"), ProdutoID);
    q.open();
    const double saldo = q.eof() ? 0.0 : q.field(0).asDouble();
    q.close();
    return saldo;
}

// The full balance, with nothing deducted from it.
double TEstoqueController::ConsultarEstoqueDisponivel(int ProdutoID)
{
    return ConsultarSaldo(ProdutoID);
}

// Returns the query already open and owned by the caller. It reads through FConnection, so it must
// be released before that connection. BETWEEN includes both end dates, and the inner join leaves
// out movements whose product is not in CAD_PRODUTOS.
std::unique_ptr<db::Query> TEstoqueController::ObterMovimentacoes(int ProdutoID, const QDate& DataInicio,
                                                                 const QDate& DataFim)
{
    auto q = std::make_unique<db::Query>(
        FConnection, FConnection.defaultTransaction(),
        QStringLiteral("SELECT m.*, p.REFERENCIA, p.DESCRICAO FROM MOV_ESTOQUE m "
                       "INNER JOIN CAD_PRODUTOS p ON p.CODIGO = m.PRODUTO_CODIGO "
                       "WHERE m.PRODUTO_CODIGO = :produto_id AND m.DATA_MOVIMENTO BETWEEN :data_inicio AND :data_fim "
                       "ORDER BY m.DATA_MOVIMENTO DESC, m.HORA_MOVIMENTO DESC"));
    q->setInt(QStringLiteral("produto_id"), ProdutoID);
    q->setDate(QStringLiteral("data_inicio"), DataInicio);
    q->setDate(QStringLiteral("data_fim"), DataFim);
    q->open();
    return q;
}

// A balance equal to the minimum already counts as low: with a minimum of 5, a balance of 5 is
// listed and 6 is not. Products with no minimum above zero are left out. The open query belongs to
// the caller.
std::unique_ptr<db::Query> TEstoqueController::ObterProdutosBaixoEstoque()
{
    auto q = std::make_unique<db::Query>(
        FConnection, FConnection.defaultTransaction(),
        QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE ESTOQUESALDO <= ESTOQUEMINIMO AND ESTOQUEMINIMO > 0 "
                       "AND ATIVO = 'SIM' ORDER BY ESTOQUESALDO"));
    q->open();
    return q;
}

// True when no product is off by more than 0.01; nothing is corrected. With an entry of 10, an
// exit of 3, an adjustment to 20 and an exit of 4, counting starts at the adjustment and expects
// 16, whatever came before it.
bool TEstoqueController::ValidarIntegridadeEstoque()
{
    db::Query q(FConnection, FConnection.defaultTransaction(), SqlIntegridade);
    q.open();
    const qint64 divergencias = q.eof() ? 0 : q.field(0).asInt64();
    q.close();
    return divergencias == 0;
}

// Writes an audit row with the balances as given, without comparing them to the product. The
// movement methods above do not call it. It runs in the connection's default transaction and makes
// no commit itself, so the row depends on how that transaction is ended.
void TEstoqueController::RegistrarAuditoria(int ProdutoID, double SaldoAnterior, double SaldoNovo,
                                            const QString& Detalhes)
{
    db::Query q(FConnection, FConnection.defaultTransaction(),
                QStringLiteral("INSERT INTO ESTOQUE_AUDITORIA (EMPRESA, PRODUTO_CODIGO, OPERACAO, SALDO_ANTERIOR, "
                               "SALDO_NOVO, DETALHES_ALTERACAO, APLICACAO) VALUES (:empresa, :produto_id, :operacao, "
                               ":saldo_ant, :saldo_novo, :detalhes, :aplicacao)"));
    q.setInt(QStringLiteral("empresa"), FEmpresa);
    q.setInt(QStringLiteral("produto_id"), ProdutoID);
    q.setString(QStringLiteral("operacao"), QStringLiteral("MANUAL"));
    q.setDouble(QStringLiteral("saldo_ant"), SaldoAnterior);
    q.setDouble(QStringLiteral("saldo_novo"), SaldoNovo);
    q.setString(QStringLiteral("detalhes"), Detalhes);
    q.setString(QStringLiteral("aplicacao"), QStringLiteral("ESTOQUE_CONTROLLER"));
    q.execute();
}

} // namespace tolv::masterdata
