#pragma once
// The rules of the NF-e editor without a window: one NF-e as a sale row of type 'NFE' (VENDAS)
// with its items (VENDAS_ITENS). The new row's values, the header check, the customer's exit, the
// CFOP before the row is written, the save, the product search, adding a product, the item save
// (filled from its product, its total and its taxes), the renumbering after a delete, the totals
// and the import of a sales order. The company, the user and the terminal are the sessions'.
// Each operation that writes runs in a transaction of its own and commits it; database errors
// reach the caller.
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/Rows.h"

#include <QList>
#include <optional>
#include <vector>
#include <QString>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::invoices {

// A change refused because the NF-e's signed document may be at SEFAZ: the books would no longer
// be the document issued.
class ENFeNaSefaz : public core::InvalidOperation
{
public:
    using core::InvalidOperation::InvalidOperation;
};

class TEdicaoNFe
{
public:
    enum class TResultado {
        Ok,
        ClienteNaoLocalizado,   // "Cliente não localizado!"
        FormaNaoLocalizada,     // "Forma de Pagamento não localizado!"
        CFOPNaoLocalizado,      // "CFOP não localizado!"
        SemItens,               // "Informe os itens da NF-e"
        SemReferencia,          // the product has no reference: nothing happens
        NCMInvalido,            // MensagemNCMInvalido / TituloNCMInvalido
        ProdutoJaLancado,       // "protudo ja lancado"
        CreditoBloqueado,       // "Venda não autorizada!\r\nO cliente ..."
        PedidoInexistente,      // the order was not found: nothing happens
        PedidoIndisponivel,     // not open, or another sale holds it: RecusaPedido() says which
    };
    static QString TextoDoResultado(TResultado aResultado);
    static QString TituloNCMInvalido();
    static QString MensagemNCMInvalido(const QString& aDescricao);

    explicit TEdicaoNFe(db::Database& aBanco);

    // A new row with its defaults (nothing written: CODIGO 0).
    void Novo();
    // The saved row of that code with its items. Raises when there is none.
    void Carregar(int aCodigo);
    // Reads the row and the items again.
    void Reler();

    db::Row& Venda() { return FVenda; }
    const db::Row& Venda() const { return FVenda; }
    const QList<db::Row>& Itens() const { return FItens; }
    int Codigo() const;
    bool Salva() const { return Codigo() > 0; }

    // Why the saved NF-e cannot be changed: its signed document may be at SEFAZ (sent with no
    // answer yet, or its lot still processing), so only "F3 | Transmitir" completes it, from the
    // document sent; empty when it can be changed. Every write of a saved NF-e (the row, its
    // items, its totals) is refused with ENFeNaSefaz carrying this text.
    QString MotivoSomenteLeitura() const;
    // Why an NF-e of that situation code cannot be opened to be changed, by what it is: denied,
    // cancelled, a voided number, else transmitted ("Não é possível alterar NFe Transmitida!").
    static QString TextoNaoAlterar(const QString& ASituacaoCodigo);

    // The customer's exit: its CPF/CNPJ, whether it is of the company's state, its default CFOP.
    void SairCliente();
    bool ClienteMesmaUF() const { return FClienteMesmaUF; }

    // The header check: each name box showing "***" stops with its text; then the row is written.
    TResultado ValidarCabecalho(const QString& aNomeCliente, const QString& aNomeForma, const QString& aNomeCFOP);
    // Writes the row (inserted when new); a CFOP of 0 or less becomes the customer's default or null.
    // A change the items read (GravarVendaNaTransacao) computes them and the totals again.
    void GravarVenda();
    // The save command: no item stops; ID_CAIXA of 0 or less becomes the user's open cash shift.
    TResultado Salvar();

    // ---- Product search ----
    // The trimmed text after the first "*", all of it without one.
    static QString TermoPesquisa(const QString& aTexto);
    // The search statement for the stock setting ('NAO' offers only products with stock above 0)
    // and the kind of term (digits: reference or barcode; any other: description or reference);
    // the company is :EMP and the term :TERMO, matched as the start of the column; by description,
    // each product once.
    static QString SqlPesquisa(bool aEstoqueNegativoPermitido, bool aTermoNumerico);
    // The statement and its parameters for a typed text.
    static QString SqlPesquisaTexto(const QString& aTexto, db::Params& aParametros);
    // Every product the typed text finds (empty for a blank text).
    QList<db::Row> PesquisarProdutos(const QString& aTexto) const;
    // For a search that listed nothing: the words naming an inactive product the text finds
    // (TUtilitarios::RecusaProdutoInativoDaPesquisa); empty when there is none.
    QString ProdutoInativoDaPesquisa(const QString& aTexto) const;
    // The same search in a data set that reads its first aPagina rows at once and the others on
    // demand (the screen's grid shows the first rows while the rest stay unread); a blank text
    // leaves it closed.
    static void AbrirPesquisa(ui::DataSet& aPesquisa, const QString& aTexto, int aPagina);

    // ---- Items ----
    // Adds the product of that reference as the next item, filled, totalled and taxed. Writes the
    // row first when it is new. A product marked inactive raises core::InvalidOperation naming it.
    TResultado AdicionarProduto(const QString& aReferencia, int aCodigoProduto, const QString& aDescricao);
    // The item save: the product must exist (core::Error "Produto informado \"<ref>\" não existe",
    // nothing written); the row's values copied in, filled from the product, totalled, taxed,
    // written; then the totals. aManterPreco keeps the item's unit price (an imported order's).
    // An item's agreed figures change only when the user changes them: a saved item whose discount
    // in money is not what its percentage gives (an imported order's line) keeps that money
    // whatever other cell is edited; typing a new percentage computes the discount from it.
    void GravarItem(db::Row aItem, bool aManterPreco = false);
    // The discount in money an item save keeps (see GravarItem); none when it is computed from the
    // percentage.
    std::optional<core::Currency> DescontoCombinado(const db::Row& aItem) const;
    // Deletes item aItem, numbers the rest 1, 2, 3 ... in their order and recomputes the totals.
    void ExcluirItem(int aItem);

    // Fills an item from its product (a new item also takes price, unit and cost; its CFOP is the
    // item save's, CFOPDoItem).
    void PreencherItemProduto(db::Transaction& aTransacao, db::Row& aItem, bool aNovo, bool aManterPreco = false) const;
    // Quantity, discount and total of the item.
    static void CalcularTotalItem(db::Row& aItem);
    // The item's discount given in money (an imported order line's): its total is the gross less it.
    static void AplicarDescontoValor(db::Row& aItem, core::Currency aDesconto);
    // The item's taxes by the shared per-item routine, with its share of the document's freight
    // and insurance (part of the reform's base). A failing PIS or COFINS situation shows
    // "Erro ao calcular PIS/COFINS: <text>" and leaves both untaxed.
    void CalcularImpostosItem(db::Transaction& aTransacao, db::Row& aItem, core::Currency aFrete = {},
                              core::Currency aSeguro = {}) const;
    // The row's totals from its items, written.
    void RecalcularTotais();
    // What the payment form adds to the NF-e (aAcrescimo) or takes from it (aDesconto), in money,
    // shared by the items by the one rule of shares (app::TPartesFormaPagamento: by each item's
    // value net of its own discount, the discount never past it) as their VLR_OUTROS_FORMA and
    // VLR_DESCONTO_FORMA, beside what was typed; every item is computed again on it and the totals
    // written. 0 and 0 take the shares off. A discount the items cannot bear raises core::Error.
    void AplicarFormaPagamento(core::Currency aAcrescimo, core::Currency aDesconto);
    // The same in the caller's transaction (the billing writes the instalments in it): the row in
    // memory holds the new totals; Reler() once the transaction ends, committed or not.
    void AplicarFormaPagamentoNaTransacao(db::Transaction& aTransacao, core::Currency aAcrescimo, core::Currency aDesconto);
    // Whether an item holds a share of the payment form's surcharge or discount.
    bool TemPartesForma() const;

    // ---- Order import ----
    // The open order of that code (VIEW_PEDIDOSVENDAS), or an empty row.
    db::Row LerPedido(int aCodigo) const;
    // The confirmation text of importing an order.
    static QString TextoConfirmacaoPedido(const db::Row& aPedido);
    // A new row from the order, with one taxed item per order line, each with the order line's
    // price, quantity and discount (in money), so the NF-e's total is the order's net. Nothing is created for a
    // customer whose credit is blocked, nor for an order that is no longer open or that another
    // live sale holds (the check of the point of sale's import, TUtilitarios::RecusaImportacaoPedido,
    // made under the order's lock in the transaction writing the new row); the editor then keeps
    // what it had. The order is imported whole or not at all: the row and every line are written in
    // one transaction, and a line that cannot be billed raises its error with nothing written.
    // aDireito, when given (the editor's import, after its question): the user in force with that
    // NF-e list's right, read in that transaction; refused, the error says why and nothing is written.
    TResultado ImportarPedido(int aCodigo, const QString& aDireito = {});
    // The imported order's total.
    core::Currency TotalPedido() const { return FTotalPedido; }
    // Why the last import was refused with PedidoIndisponivel.
    const QString& RecusaPedido() const { return FRecusaPedido; }

private:
    int Empresa() const;
    // GravarItem; with aDesconto, the item's discount in money instead of its percentage's.
    void GravarItemNaTransacaoPropria(db::Row aItem, bool aManterPreco, std::optional<core::Currency> aDesconto);
    // The same in the caller's transaction (the new row of an imported order and its lines together).
    void GravarItemNaTransacao(db::Transaction& aTransacao, db::Row aItem, bool aManterPreco,
                               std::optional<core::Currency> aDesconto);
    // Raises ENFeNaSefaz when the saved NF-e cannot be changed (MotivoSomenteLeitura).
    void ConferirAlteravel() const;
    // The row's totals from its items, written with the header (GravarVendaNaTransacao first).
    void CalcularTotaisNaTransacao(db::Transaction& aTransacao);
    // Writes the header; when a figure the items read changed (the customer, the purpose, the
    // operation, the CFOP, the referenced key, the freight or the insurance), every item is
    // computed again (and its CFOP follows the header when whom or how it sells changed). True
    // when the items were computed again.
    bool GravarVendaNaTransacao(db::Transaction& aTransacao);
    // Every item computed again as its save computes it: filled from its product as the register
    // keeps it now, its CFOP by the header (aCFOP), then CalcularItem with its share of the
    // header's freight and insurance, shared out as the document shares them.
    // With aCFOP each item's CFOP is found again (CFOPDoItem): kept where it fits the destination
    // unless the nature changed (aNatureza).
    void RecalcularItensNaTransacao(db::Transaction& aTransacao, bool aCFOP, bool aNatureza = false);
    // The kind of the sale's destination (app::DestinoDaUF): 1 inside the state, 2 another, 3 abroad.
    int DestinoDaVenda(db::Transaction& aTransacao) const;
    static QString TextoDestino(int aDestino);
    // The header's CFOP for the customer's destination: the one it has while it fits; else, for a
    // sale, the customer's own, else the company's for that destination (abroad, its CFOP inside
    // the state in the exterior's group); for a return or an entry, the same operation for the new
    // destination; each leaving or entering as the document does and held by the CFOP table. The
    // one it has when none is found.
    int CFOPDoCabecalho(db::Transaction& aTransacao) const;
    // The item's CFOP, one of the destination's: with aManter the one it has while it fits; else its
    // product's for the customer's state, else the header's (a return's, an import's or an
    // export's: the header's). With aComprador (a new buyer), a kept CFOP that is the product's for
    // the other kind of buyer (contributor or not) becomes this one's. Raises core::Error naming the
    // item when none fits.
    int CFOPDoItem(db::Transaction& aTransacao, const db::Row& aItem, bool aManter, bool aComprador = false) const;
    // The purpose is a return (FINALIDADE '3').
    bool Devolucao() const;
    // What the save of an item computes after its total, shared by the save and the recalculation:
    // a return's item referencing an NF-e kept here is valued from the line of it that it gives
    // back (TDevolucoesNFe::ValorarItem); any other item is taxed for the header's customer
    // (CalcularImpostosItem). The items of further lines a return's quantity passes to, unwritten.
    // aQuantidadePadrao: a new item whose quantity nobody typed (a return's default is at most what
    // is left to give back).
    QList<db::Row> CalcularItem(db::Transaction& aTransacao, db::Row& aItem, core::Currency aFrete = {},
                                core::Currency aSeguro = {}, bool aQuantidadePadrao = false) const;
    // Writes those items, as valued, after the return's last.
    void GravarItensDevolvidos(db::Transaction& aTransacao, const QList<db::Row>& aItens);
    void LerItens();
    // The sale's customer as its taxes see it: its state and whether it is a final consumer (a
    // customer who is neither a contributor nor exempt, as the document writes indFinal).
    struct TDestinatario
    {
        QString UF;
        bool ConsumidorFinal = false;
    };
    TDestinatario Destinatario(db::Transaction& aTransacao) const;

    db::Database& FBanco;
    db::Row FVenda;
    QList<db::Row> FItens;
    bool FClienteMesmaUF = true;
    core::Currency FTotalPedido;
    QString FRecusaPedido;
};

} // namespace tolv::invoices
