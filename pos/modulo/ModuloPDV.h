#pragma once
// The point-of-sale data module of one sale screen: the open sale of this terminal and user, its
// items, the product search and the product being added, the item aggregates of the totals, the
// user's open cash shift, the sale's store-credit and cheque titles and its card payments. Every
// query is a data set on the connection's default transaction (dmConexao().FDTransacao()), every
// value a bound parameter; after opening, the toolbox gives its fields their formats.
//
// The sale screen creates one module per opening; the first module alive is the process-wide one
// that ModuloPDV() returns (and stops being it when destroyed).
//
// QryVenda writes its sale row by CODIGO (generated on insert). VENDAS_ITENS rows have a key of
// two columns (CODIGO, ITEM): QryVendaItem is read-only and item rows are written by statements
// that name both. Every change the point of sale makes to an item (insert, discount,
// re-weighing) is followed by CalcularImpostoItem.
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace tolv::db {
class Query;
class Transaction;
} // namespace tolv::db

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::devices {
class TFiscalPosPrinter;
} // namespace tolv::devices

namespace tolv::fiscal {
class TFiscalNFe;
class TFiscalNFeDANFCEClass;
class TFiscalNFeDANFCeFortes;
} // namespace tolv::fiscal

namespace tolv::pos {

struct TComponentesNFCe;

class TModuloPDV : public QObject
{
    Q_OBJECT

public:
    // Rows the product search reads at its opening (what the grid shows, and a little more) and
    // at each further read (the grid asks for more as it scrolls).
    static constexpr int PrimeiraPaginaPesquisa = 30;
    static constexpr int PaginaPesquisa = 200;
    // Below this many entries of the rarest fragment of the text in the index of the descriptions'
    // fragments, the search reads its candidates from that index and sorts them; from it on, the
    // index on DESCRICAO reaches the first rows sooner.
    static constexpr int LimiteDescricoesPoucas = 2000;
    // The checkout's own sales among the open sales of a user and terminal, as an SQL condition on
    // VENDAS: every sale but an NF-e (TIPO_NF 'NFE', model 55), which the NF-e editor keeps as its
    // draft with its titles, and a sale set aside (app::TRegistroVenda::Separar), completed later
    // by the opening's recovery or the NFC-e management. The checkout shows, restores and
    // discards only its own.
    static const QString CondicaoVendaDoCaixa;
    // The threshold this module uses (LimiteDescricoesPoucas unless set; 0: always the walk on
    // DESCRICAO), so either way can be reached on any table.
    void DefinirLimiteDescricoesPoucas(int aLimite) { FLimiteDescricoesPoucas = aLimite; }

    explicit TModuloPDV(QObject* parent = nullptr);
    ~TModuloPDV() override;

    // The process-wide module, or nullptr.
    static TModuloPDV* Atual();

    ui::DataSet& QryVenda() const { return *FQryVenda; }
    ui::DataSet& QryVendaItem() const { return *FQryVendaItem; }
    ui::DataSet& QryPesqProd() const { return *FQryPesqProd; }
    ui::DataSet& QryFBProduto() const { return *FQryFBProduto; }
    ui::DataSet& QryCalcularVenda() const { return *FQryCalcularVenda; }
    ui::DataSet& QryMovimento() const { return *FQryMovimento; }
    ui::DataSet& QryCtaReceberParcela() const { return *FQryCtaReceberParcela; }
    ui::DataSet& QryCtaReceberCheque() const { return *FQryCtaReceberCheque; }
    ui::DataSet& QryGetCartao() const { return *FQryGetCartao; }
    ui::DataSet& QryPedidoVenda() const { return *FQryPedidoVenda; }
    ui::DataSet& QryPedidoVendaItens() const { return *FQryPedidoVendaItens; }

    // The 'ABERTO' sales of the current terminal (the company session's) and the logged-in user.
    void AbrirVenda();
    // The items of the sale with the product's fiscal codes, by ITEM and STATUS.
    void AbrirVendaItem(int aCodigoVenda);
    // The product whose reference is aReferencia (every column of CAD_PRODUTOS).
    void AbrirFBProduto(const QString& aReferencia);
    // One row: QTDITENS, QTDITENSCANCELADOS, QTDITENSBALANCA, VLRDESCONTO, VALORPRODUTOS (the
    // sum of the items' VLR_BRUTO), VALORPIS, VALORCOFINS, VALORICMS and VLR_CUSTO of the sale's
    // items (0 without items).
    void AbrirCalcularVenda(int aCodigoVenda);
    // The user's open cash shift on the current terminal in the selected company: ID, STATUS,
    // DATA_ABRE_CAIXA, ID_USUARIO and DADOS ("CAIXA Nº <id> | Status: <status>").
    void AbrirMovimento();
    // The company's store-credit ('CREDITOLOJA') and cheque titles of a document number.
    void AbrirCtaReceberParcela(const QString& aNotaFiscal);
    void AbrirCtaReceberCheque(const QString& aNotaFiscal);
    // The sale's card payments not yet settled, one row per kind, card CNPJ, NSU, brand and
    // payment form, with QTDE (the payments) and TOTAL (their sum).
    void AbrirGetCartao(int aIDVenda);
    // The sales order's row of VIEW_PEDIDOSVENDAS by CODIGO.
    void AbrirPedidoVenda(int aCodigoPedido);
    // The order's lines of VIEW_PEDIDOSITENS (PRODUTO_REFERENCIA, PRODUTO_DESCRICAO,
    // VALOR_UNITARIO, QUANTIDADE and VALOR_DESCONTO, the line's discount percentage), by ITEM.
    void AbrirPedidoVendaItens(int aCodigoPedido);

    // The live product search: the company's products (only those in stock when the company
    // forbids negative stock) whose description holds the text, or whose reference or one of
    // whose barcodes starts with its first 19 characters, by description; a product with several
    // barcodes is listed once per barcode. A scanned code (8 to 14 digits) that is a reference
    // or a barcode lists only the products it names. Reads the first PrimeiraPaginaPesquisa rows;
    // the data set reads the others on demand, PaginaPesquisa at a time.
    void PesquisarProdutos(const QString& aTexto);

    // The taxes of item aItem of sale aCodigoVenda, written into its row; QryVendaItem is opened
    // again on the sale and stands on the item. Raises core::Error
    // "Item <n> não encontrado na venda <sale>" when the sale has no such item, and
    // "Erro ao calcular impostos do item: <text>" for any failure of the calculation, which
    // leaves the row as it was. A failure of the PIS/COFINS situations is shown and leaves PIS
    // and COFINS at 0 without stopping the rest.
    void CalcularImpostoItem(int aCodigoVenda, int aItem);
    // The same calculation and write inside the caller's transaction (which it neither commits
    // nor rolls back); QryVendaItem is left alone. Raises the same errors.
    void CalcularImpostoItem(db::Transaction& aTransacao, int aCodigoVenda, int aItem);
    // A transaction of the connection kept for the item operations (started and ended by them),
    // so the statements this module runs in it stay prepared from one item to the next. Made
    // again when the connection is another.
    db::Transaction& TransacaoItens();

    // The sale's totals from its items (the sums of QryCalcularVenda) written into its row inside
    // the caller's transaction: items, cancelled and weighed items, products, the items' discount
    // (the rate is cleared when there is none), total (products + surcharge − discount, rounded to
    // cents), cost, PIS, COFINS and ICMS. A sale with no item rows at all is left as it is. Raises
    // core::Error "Venda não encontrada após reabrir tabela" when the sale has no row.
    // The statements stay prepared in the module (when there is one) from one sale to the next.
    static void GravarTotaisVenda(db::Transaction& aTransacao, int aCodigoVenda);

    // ---- The terminal's fiscal components (made at their first use) ----
    // The NF-e component set up for NFC-e by SetCertificado.
    fiscal::TFiscalNFe& FiscalNFe1() const;
    // The DANFCe of the receipt printer (CriarDANFCeImpressora) and the report DANFCe.
    fiscal::TFiscalNFeDANFCEClass& FiscalNFeDANFeESCPOS1() const;
    fiscal::TFiscalNFeDANFCeFortes& FiscalNFeDANFCeFortes1() const;
    // The receipt printer of the terminal.
    devices::TFiscalPosPrinter& FiscalPosPrinter1() const;

    // The NFC-e set-up of FiscalNFe1 from the company and the current terminal of the session: a
    // configured certificate file that does not exist on a fiscal terminal is warned about and the
    // set-up goes on; then the certificate (file, serial number in the program's store, password),
    // the CSC, the QR-code version of the terminal's NFCE_QRCODE (0 none to 3 version 3.00), the
    // environment (TUtilitariosCertificado::AmbienteEmpresa), the state, the service timings and
    // TLS, and the PDF folder of both DANFCe.
    void SetCertificado();
    // Before each document: the company's and the terminal's fiscal settings read again from the
    // database (app::TSessaoEmpresa::RecarregarEmpresa), so a value saved on another terminal holds
    // at once: the certificate (its back end NFE_SSL_TIPO, serial number and file, loaded again only
    // when one of them changed), the CSC id, the QR-code version, the environment, the state, the
    // TLS, then the secrets (AtualizarSegredos), read again only when the company's row was read
    // anew since they were last read or the certificate changed. Raises the database's or the
    // reader's error.
    void AtualizarConfiguracaoFiscal();
    // The certificate password and the CSC read again from the database, as they are now (a value
    // changed on another terminal is used at once). Raises the reader's error in words, with the
    // component left holding neither.
    void AtualizarSegredos();

private:
    // The settings AtualizarConfiguracaoFiscal applies, as the session holds them.
    void AplicarConfiguracaoFiscal();
    void Abrir(ui::DataSet& aQuery);
    // Opens the product search on its first page; later reads take PaginaPesquisa rows.
    void AbrirPesquisa();
    // The fragments to look the description pattern up with, the rarest first, when its rarest
    // fragment has fewer index entries than the threshold; empty otherwise (or when the
    // pattern has nothing to look up). aPrefixo: the one fragment is the start of fragments (a
    // text of one or two characters) rather than a whole one.
    // aComBarras: whether some barcode may be like aRef (the reference pattern); false only when
    // the fragments were counted and no barcode starts with its part before the first wildcard.
    QStringList PoucosCandidatos(const QString& aPadrao, const QString& aRef, bool& aPrefixo, bool& aComBarras);

    std::unique_ptr<ui::DataSet> FQryVenda;
    std::unique_ptr<ui::DataSet> FQryVendaItem;
    std::unique_ptr<ui::DataSet> FQryPesqProd;
    std::unique_ptr<ui::DataSet> FQryFBProduto;
    std::unique_ptr<ui::DataSet> FQryCalcularVenda;
    std::unique_ptr<ui::DataSet> FQryMovimento;
    std::unique_ptr<ui::DataSet> FQryCtaReceberParcela;
    std::unique_ptr<ui::DataSet> FQryCtaReceberCheque;
    std::unique_ptr<ui::DataSet> FQryGetCartao;
    std::unique_ptr<ui::DataSet> FQryPedidoVenda;
    std::unique_ptr<ui::DataSet> FQryPedidoVendaItens;
    std::map<QString, std::unique_ptr<db::Query>> FContarTrechos; // by statement
    int FLimiteDescricoesPoucas = LimiteDescricoesPoucas;
    TComponentesNFCe& ComponentesNFCe() const;
    mutable std::unique_ptr<TComponentesNFCe> FNFCe;
    // Where the component's certificate was last taken from (NFE_SSL_TIPO, NFE_CERTIFICADO_NUMSERIE,
    // NFE_CERTIFICADO_LOCAL): set up again only when the company's differ.
    QStringList FFonteCertificado;
    std::unique_ptr<db::Transaction> FTransacaoItens;
    // In FTransacaoItens (declared after it, so they go first).
    std::unique_ptr<ui::DataSet> FQryUmItem;
    // The statements of a sale's totals and of its items' shares of the payment forms, prepared
    // once on a connection and run in whichever of its transactions writes the totals.
    struct TTotaisPreparados;
    std::unique_ptr<TTotaisPreparados> FTotais;
    TTotaisPreparados& TotaisPreparados(db::Transaction& aTransacao);
};

// The process-wide module; core::InvalidOperation "Módulo do PDV não criado." when there is none.
TModuloPDV& ModuloPDV();

} // namespace tolv::pos
