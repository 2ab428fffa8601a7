#pragma once
// The stock movement service. Every stock change of the system is one MOV_ESTOQUE row written by
// MovimentarEstoque; the database triggers copy the row's new balance into CAD_PRODUTOS, so no
// code writes ESTOQUESALDO itself.
//
// Each movement runs in a transaction of the service's own on the given attachment and is
// committed there, apart from whatever the caller's default transaction holds; or, in its second
// form, inside a transaction the caller gives and commits. The product row is
// locked (SELECT ... WITH LOCK) before its balance is read, so movements of one product made at
// the same time by other terminals wait for each other: no movement computes its balance from a
// value another one is about to change, and two terminals can never both pass the
// no-negative-stock check on the last units.
//
// Quantities and balances are exact decimals of four places in the database (the domain
// FQUANTIDADE); a movement's quantity is rounded to that scale, and a balance is always the exact
// sum of its movements.
//
// Rows carry the company of the company session (company 1 while none is selected). Callers
// create one instance per operation on one thread; the instance holds a lock of its own while it
// records a movement.
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tolv::db {
class Database;
class Query;
class Transaction;
} // namespace tolv::db

namespace tolv::masterdata {

// TIPO_MOVIMENTO: "E", "S", "A", "T".
enum class TTipoMovimento { tmEntrada, tmSaida, tmAjuste, tmTransferencia };
// SUBTIPO_MOVIMENTO: "COMPRA", "VENDA", "AJUSTE", "PERDA", "DEVOLUCAO", "INVENTARIO",
// "TRANSFERENCIA", "PRODUCAO".
enum class TSubtipoMovimento {
    stCompra,
    stVenda,
    stAjuste,
    stPerda,
    stDevolucao,
    stInventario,
    stTransferencia,
    stProducao
};
// ORIGEM_MOVIMENTO: "MANUAL", "VENDA", "COMPRA", "PRODUCAO", "INVENTARIO", "MIGRACAO".
enum class TOrigemMovimento { omManual, omVenda, omCompra, omProducao, omInventario, omMigracao };

QString TipoMovimentoTexto(TTipoMovimento ATipo);

// The decimals a product's quantities are shown with: three for a product weighed at the checkout
// or sold by weight, volume or length (8,745 kg), two for the others. SqlCasasQuantidade is the
// same rule as an SQL expression over the product's row (its alias given).
int CasasQuantidade(const QString& AUnidade, const QString& ABalanca);
QString SqlCasasQuantidade(const QString& AAliasProduto);
// A quantity as the user reads it, with the product's decimals ("8,745", "12,00").
QString FormatarQuantidade(double AQuantidade, int ACasas);
QString SubtipoMovimentoTexto(TSubtipoMovimento ASubtipo);
QString OrigemMovimentoTexto(TOrigemMovimento AOrigem);

// One movement, filled by the caller.
struct TMovimentacaoEstoque
{
    int ProdutoID = 0;
    double Quantidade = 0;          // quantity moved; for tmAjuste the new balance itself
    TTipoMovimento TipoMovimento = TTipoMovimento::tmEntrada;
    TSubtipoMovimento SubtipoMovimento = TSubtipoMovimento::stCompra;
    double ValorUnitario = 0;
    QString Documento;
    QString NumeroDocumento;
    QString Observacao;
    int UsuarioID = 0;
    QString Lote;
    QDate DataValidade;             // a null date (or 30/12/1899, day 0) = none: stored as NULL
    int CentroCusto = 0;            // 0 or below = none: NULL
    QString LocalEstoque;
    TOrigemMovimento OrigemMovimento = TOrigemMovimento::omManual;
    int ReferenciaID = 0;           // 0 or below = none: NULL
};

class TEstoqueController
{
public:
    // Reads the selected company's negative-stock setting (CarregarConfiguracao); control on.
    explicit TEstoqueController(db::Database& AConnection);
    // Both flags as passed; reads nothing from the database.
    TEstoqueController(db::Database& AConnection, bool APermiteEstoqueNegativo, bool AControlaEstoque);
    virtual ~TEstoqueController();
    TEstoqueController(const TEstoqueController&) = delete;
    TEstoqueController& operator=(const TEstoqueController&) = delete;

    // A movement may leave the balance below zero.
    bool PermiteEstoqueNegativo() const { return FPermiteEstoqueNegativo; }
    void SetPermiteEstoqueNegativo(bool AValor) { FPermiteEstoqueNegativo = AValor; }
    // Movements are validated before they are recorded.
    bool ControlaEstoque() const { return FControlaEstoque; }
    void SetControlaEstoque(bool AValor) { FControlaEstoque = AValor; }

    // Validates and records one movement and commits it. Raises core::Error with
    // "Quantidade deve ser maior que zero", "Produto %d não encontrado" or
    // "Estoque insuficiente. Disponível: %.4f, Solicitado: %.4f", or the database's error
    // (db::DatabaseError); nothing is kept then.
    void MovimentarEstoque(const TMovimentacaoEstoque& Movimentacao);
    // The same movement inside the caller's started transaction, which it leaves open: the
    // product row stays locked and the movement is kept or discarded with the rest of the
    // caller's work (a sale item and its stock exit commit together or not at all). The same
    // errors; after one, nothing of the movement was written.
    void MovimentarEstoque(const TMovimentacaoEstoque& Movimentacao, db::Transaction& ATransacao);
    // A list of movements, all or nothing: each is validated and recorded, in order, in one
    // transaction of the service's own; then AFechamento (when given) runs the caller's closing
    // statements in that same transaction (a document's new status), and all is committed. The
    // first error of a movement or of the closing rolls everything back and is raised unchanged.
    // AProgresso (when given) hears the number of movements recorded so far.
    void MovimentarEstoque(const QList<TMovimentacaoEstoque>& AMovimentacoes,
                           const std::function<void(db::Transaction&)>& AFechamento,
                           const std::function<void(int)>& AProgresso = {});

    // A list of movements inside the caller's started transaction, which it leaves open: each is
    // validated and recorded in order, with the same checks and product-row locks as one movement;
    // the caller commits them with the rest of its work (a purchase's stock entries and its posted
    // flag) or rolls all back. The first error is raised unchanged; the caller must then roll back.
    // AProgresso (when given) hears the number of movements recorded so far.
    void MovimentarEstoque(const QList<TMovimentacaoEstoque>& AMovimentacoes, db::Transaction& ATransacao,
                           const std::function<void(int)>& AProgresso = {});

    // An ESTOQUE_AUDITORIA row (operation "MANUAL", application "ESTOQUE_CONTROLLER") in the
    // attachment's default transaction: the caller's, when it has one started.
    void RegistrarAuditoria(int ProdutoID, double SaldoAnterior, double SaldoNovo, const QString& Detalhes);

    // ESTOQUESALDO of the product; 0 when no product has that code.
    double ConsultarSaldo(int ProdutoID);
    double ConsultarEstoqueDisponivel(int ProdutoID);

    // Records a manual adjustment ("A", "AJUSTE", "MANUAL", "AJUSTE-MANUAL") to NovoSaldo; a new
    // balance of 0 is allowed.
    void AjustarEstoque(int ProdutoID, double NovoSaldo, const QString& Motivo, int UsuarioID);

    // Open queries in the attachment's default transaction; the caller owns them.
    // The product's movements between both dates (included) with its REFERENCIA and DESCRICAO,
    // newest first.
    std::unique_ptr<db::Query> ObterMovimentacoes(int ProdutoID, const QDate& DataInicio, const QDate& DataFim);
    // Active products at or below a minimum above zero, lowest balance first.
    std::unique_ptr<db::Query> ObterProdutosBaixoEstoque();

    // True when every product's balance agrees (within 0.01) with its movements that are not
    // marked CANCELADO: the last adjustment's balance (0 without one) plus the entries and less
    // the exits and transfers recorded after it.
    bool ValidarIntegridadeEstoque();

private:
    void CarregarConfiguracao();
    // The product's balance, read with a lock on its row by AQrySaldo (SqlSaldoParaAtualizacao).
    double ObterSaldoParaAtualizacao(db::Query& AQrySaldo, int ProdutoID);
    // Raises when the movement is not allowed; returns the balance it read for it.
    double ValidarMovimentacao(db::Query& AQrySaldo, const TMovimentacaoEstoque& Movimentacao);
    // Validates and inserts the movement with the two statements of one transaction.
    void Registrar(const TMovimentacaoEstoque& Movimentacao, db::Query& AQrySaldo, db::Query& AQryInsere);

    db::Database& FConnection;
    bool FPermiteEstoqueNegativo = false;
    bool FControlaEstoque = true;
    int FEmpresa = 1;

    struct TRecursos;
    std::unique_ptr<TRecursos> FRecursos; // the lock, the movement transaction and its statements
};

} // namespace tolv::masterdata
