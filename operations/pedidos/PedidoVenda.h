#pragma once
// The rules of one sales order (PEDIDOS and its lines PEDIDOS_ITENS), without a window: the new
// header's values, saving the header before the first line, the product search, adding a line
// (a repeated reference raises the quantity), the check that completes a line before it is
// written, the totals kept by SPPEDIDOS_CALCULA, the price recalculation from the price table and
// the checks of finishing. The company and the user are the sessions'. Each operation that writes
// runs in a transaction of its own and commits it, refused (core::InvalidOperation) while the order
// is no longer open or a live document holds it; database errors reach the caller.
#include "platform/core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::operations {

struct TPedidoCabecalho
{
    int CODIGO = 0; // 0 until the header is saved
    int EMPRESA = 0;
    int CLIENTE = 0;
    int VENDEDOR = 0;
    int FORMAPAGTO = 0;
    int TABELA = 0;
    QString DOCUMENTO;
    QDate DATA;
    QDate DATA_ENTREGA;
    QString TIPO;
    QString STATUS;
    QString SITUACAO;
    QString APROVADO;
    QString OBSERVACAO;
    QDateTime DATA_CRIACAO;
    QDateTime DATA_ATUALIZACAO;
    QString USUARIO_CRIACAO;
    double QTDE_TOTAL = 0;
    double VLR_PRODUTOS = 0;
    double VLR_DESCONTO = 0;
    double VLR_TOTAL = 0;
};

struct TPedidoItem
{
    int ITEM = 0;
    int ID_PRODUTO = 0;
    QString REFERENCIA;
    QString DESCRICAO;
    QString NCM;
    int CFOP = 0;
    double QTDE = 0;
    double VLR_UNIT = 0;
    double DESCONTO = 0;
    double VLR_DESCONTO = 0;
    double VLR_TOTAL = 0;
    int CASAS_QTD = 2; // decimals the quantity is shown with: 3 for a product sold by weight
};

// A row of the product search.
struct TProdutoPesquisa
{
    int CODIGO = 0;
    QString DESCRICAO;
    QString REFERENCIA;
    QString CODIGO_BARRA;
    QString ID_NCM;
    QString UNIDADE;
    double ESTOQUESALDO = 0;
    double PRC_VENDA = 0;
    int CASAS_QTD = 2;
};

struct TTotaisPedido
{
    core::Currency Bruto;
    core::Currency Desconto;
    core::Currency Liquido;
};

class TPedidoVenda
{
public:
    // What stopped an operation; the screen shows the message of each (TextoDoResultado).
    enum class TResultado {
        Ok,
        SemCliente,          // "Selecione um cliente antes de adicionar produtos"
        SemFormaPagamento,   // "Selecione a forma de pagamento antes de adicionar produtos"
        NCMInvalido,         // the product's NCM is not in CAD_NCM
        ProdutoInexistente,  // "Produto não tem no estoque."
        SemCabecalho,        // "Primeiro você deve preencher os Dados Principais do Pedido."
        ClienteObrigatorio,  // "Campo Cliente é obrigatório"
        FormaPagtoObrigatoria, // "Campo Forma de Pagamento é obrigatório"
        SemItens,            // "É necessário adicionar pelo menos um produto ao pedido"
        QuantidadeInvalida,  // "A quantidade deve ser maior que zero."
    };
    static QString TextoDoResultado(TResultado AResultado);

    explicit TPedidoVenda(db::Database& ABanco);

    // Why order ACodigo cannot be changed (nor its lines): it is no longer open ("Não é possível
    // alterar Pedido Faturado!", "... Cancelado!"), or a live document holds it (an NF-e draft or
    // one that may be at SEFAZ, a checkout sale), named in the text; empty when it can. With
    // ATravar the order's row is locked in ATransacao, so an import taking the order and a change
    // of it take turns.
    static QString RecusaAlteracao(db::Transaction& ATransacao, int ACodigo, bool ATravar);

    // A new order: the selected company, 'NORMAL', 'ABERTO', 'NAO', today, 'VENDA', now and the
    // user's name; nothing written yet.
    void Novo();
    // The saved order of that code with its lines. Raises when there is none.
    void Carregar(int ACodigo);
    TPedidoCabecalho& Cabecalho() { return FCabecalho; }
    const TPedidoCabecalho& Cabecalho() const { return FCabecalho; }
    const QList<TPedidoItem>& Itens() const { return FItens; }
    bool Salvo() const { return FCabecalho.CODIGO >= 1; }

    // Saves the header when it has no code yet (the database assigns it) and reads it again.
    TResultado SalvarCabecalho();
    // Writes the header's editable columns of a saved order.
    void GravarCabecalho();

    // The search term: the trimmed text after the first "*" (all of it without one), at most 1000
    // characters.
    static QString TermoPesquisa(const QString& ATexto);
    static bool TermoNumerico(const QString& ATermo);
    // The statement of the search for the company's stock setting ('NAO' offers only products in
    // stock) and the kind of term; the term goes in as the parameter :TERMO, matched as a prefix.
    // Each product is listed once, by description.
    static QString SqlPesquisa(bool AEstoqueNegativoPermitido, bool ATermoNumerico);
    // Active products of the company whose reference or barcode (a term of digits) or description
    // or reference (any other term) starts with the term, by description.
    QList<TProdutoPesquisa> PesquisarProdutos(const QString& ATexto) const;
    // For a search that listed nothing: the words naming an inactive product the text finds
    // (TUtilitarios::RecusaProdutoInativoDaPesquisa); empty when there is none.
    QString ProdutoInativoDaPesquisa(const QString& ATexto) const;

    // Adds the product: one more of a line with the same reference, else a new line numbered
    // highest + 1, completed by ConferirLinha. Saves the header first.
    TResultado AdicionarItem(const TProdutoPesquisa& AProduto, int AClienteDigitado);
    // The line check before a line is written (see ConferirLinha) and the write; then the totals.
    TResultado GravarItem(const TPedidoItem& AItem);
    void ExcluirItem(int AItem);
    // Completes a line whose price is 0 or less: the reference must be a product, quantity at least
    // 1, description and price of the product, or the price table's price when it lists it. A line
    // of a quantity of zero or below is refused (QuantidadeInvalida) after that.
    TResultado ConferirLinha(TPedidoItem& AItem) const;

    // Runs SPPEDIDOS_CALCULA (a saved order with lines), reads the order again and sums the lines.
    TTotaisPedido CalcularTotais();
    static QString TextoBruto(const TTotaisPedido& ATotais);
    static QString TextoDesconto(const TTotaisPedido& ATotais);
    static QString TextoLiquido(const TTotaisPedido& ATotais);

    // Every line gets the table's price for its reference (0 when not listed, which the line check
    // replaces by the product's own price) and is written again. False without a price table.
    bool RecalcularPrecos();

    // The checks of finishing, in order, then the header written.
    TResultado Finalizar();

    // Reads the header and the lines of the saved order again.
    void Reler();

private:
    int Empresa() const;
    // The guard of the order's writes (app::ExigirUsuarioNaEscrita) on the orders' screen: the
    // logged user in force with the right to include (a new order) or alter (one opened to edit).
    void ExigirUsuario(db::Transaction& ATransacao) const;
    // The guard, then raises core::InvalidOperation with RecusaAlteracao's text when the saved order
    // cannot be changed; locks its row in ATransacao.
    void ConferirAlteravel(db::Transaction& ATransacao) const;
    TPedidoCabecalho LerCabecalho(int ACodigo) const;
    QList<TPedidoItem> LerItens() const;
    // The totals and the lines again, keeping the header's edits not yet written.
    void RelerTotais();

    db::Database& FBanco;
    TPedidoCabecalho FCabecalho;
    QList<TPedidoItem> FItens;
    bool FIncluindo = true; // begun by Novo (not by Carregar)
};

} // namespace tolv::operations
