#pragma once
// The sale of one sale screen, without the window: starting a new sale or restoring the one the
// user left open on this terminal, cancelling it, its totals, its customer and seller, the
// cash-shift and operator checks and the cash drawer. It works on the point-of-sale data module
// (QryVenda holds the open sale, QryVendaItem its items, QryMovimento the user's shift) and shows
// its messages through the message facade, so the sale screen stays a thin layer of handlers.
//
// Every operation that changes several rows at once (cancelling, discarding open sales, dropping
// payments) runs in one transaction of its own on the connection and rolls it back whole on any
// error. Each write the cashier asks for (an item added, weighed again or deleted, a discount, the
// seller, the customer, the sale cancelled or started over pending ones, an order imported) asks in
// that transaction the user in force and the checkout's right of its kind (DireitoPDV.h): refused,
// app::EUsuarioRecusado reaches the caller and nothing of it is written.
#include "pos/cliente/ClienteRecord.h"

#include "app/documentos/RegistroVenda.h"

#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::devices {
class TBalanca;
} // namespace tolv::devices

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::pos {

class TModuloPDV;
struct TDireitoPDV;

// What GetInformacoes finds for the screen's labels.
struct TInformacoesPDV
{
    QString TipoDFe; // "NFC-e", "PDV" or "VENDA"
    QString Caixa;   // "Caixa: " + the shift's DADOS; empty for a fiscal nature other than NFCE
    QString Usuario; // "Usuário: " + the user's name; empty likewise
};

// The four boxes of the current item and of the sale.
struct TCaixasVenda
{
    QString Preco = QStringLiteral("0,00");
    QString Qtde = QStringLiteral("0");
    QString TotalItem = QStringLiteral("0,00");
    QString Total = QStringLiteral("0,00");
};

// How an interactive or import start ended.
enum class TInicioVenda {
    ivNenhum,     // nothing started (a sale already open, or the discard failed)
    ivNova,       // a new sale row
    ivRestaurada  // the pending sale restored
};

// A scale set up without its port or speed.
class TErroBalanca : public core::Error
{
public:
    using core::Error::Error;
};

// Item entry: what the screen asks of the operator while an item is added or re-weighed.
struct TInteracaoItem
{
    // The weight dialog: the typed weight, 0 when it was left.
    std::function<double()> PedirPeso;
    // A status line for the operator ("Aguardando leitura da balança...", empty to clear it).
    std::function<void(const QString&)> Status;
};

// The sales order chosen in the order search, with the texts the search shows.
struct TPedidoEscolhido
{
    int Codigo = 0;
    QString DataPedido;
    QString DataEntrega;
    QString ClienteNome;
    double ValorTotal = 0;
};

// The order search: the order chosen, or nothing when the search was left.
using TProcurarPedido = std::function<std::optional<TPedidoEscolhido>()>;

class TVendaPDV
{
public:
    explicit TVendaPDV(TModuloPDV& aModulo);
    ~TVendaPDV();

    TModuloPDV& Modulo() const { return FModulo; }

    bool VendaIniciada() const { return FVendaIniciada; }
    bool PagamentoIniciado() const { return FPagamentoIniciado; }
    void SetPagamentoIniciado(bool aValor) { FPagamentoIniciado = aValor; }
    int ItemID() const { return FItemID; }
    int CodigoVenda() const { return FCodigoVenda; }
    int NumeroNFCe() const { return FNumeroNFCe; }
    void SetNumeroNFCe(int aNumero) { FNumeroNFCe = aNumero; }
    const TClienteRecord& Cliente() const { return FCliente; }
    const QString& SituacaoCaixa() const { return FSituacaoCaixa; }
    void SetSituacaoCaixa(const QString& aSituacao) { FSituacaoCaixa = aSituacao; }
    bool TipoVendaFiscal() const { return FTipoVendaFiscal; }
    const QString& NaturezaFiscal() const { return FNaturezaFiscal; }
    // The open-sale query stands on a row (the Esc question is asked then).
    bool VendaCorrente() const;

    // Reads the terminal's kind and the company's fiscal nature, opens the user's shift and
    // answers the labels' texts.
    TInformacoesPDV GetInformacoes();

    // QryMovimento reopened for the user, the company and the terminal.
    void CheckTblMovimento();
    // True (after "Caixa está fechado: Abra o Caixa" titled "Status do Caixa", the state
    // 'FECHADO') when the user has no open shift here: the command stops.
    bool CheckCaixaFechado();
    // The state becomes 'ABERTO' or 'FECHADO' by the user's shift here.
    void CheckCaixaAberto();
    // False (after "Caixa sem operador(a)... Informe operador(a) de caixa.") when nobody is
    // logged in: the command stops.
    bool CheckOperador();

    // F3: the certificate warning of a fiscal NFCE terminal whose company has no certificate, the
    // shift and operator checks, then IniciarVenda unless a sale is open or payments were entered
    // ("Pagamento já foi iniciado. ...").
    TInicioVenda NovaVenda();
    // Starts a sale (nothing when one is open). The user's pending sales on this terminal are
    // offered back (interactive start, answer Yes: restored with its items and customer, its
    // payments dropped) or discarded with their stock, titles and card rows (answer No, and always
    // on an order import); then a new 'ABERTO' row. A pending sale whose NFC-e may be at SEFAZ is
    // never discarded: the interactive start restores it after saying why (naming its key), an
    // order import stops with that text.
    TInicioVenda IniciarVenda(bool aPedidoVenda);
    // Whether the open sale may be given up: false, after saying why (titled "Cancelar Venda"),
    // when it is held by its record (app::TRegistroVenda::Guarda: its NFC-e may be at SEFAZ, or
    // another road concluded it). Asked before the operator is asked to confirm.
    bool PodeCancelarVenda();
    // The hold on the open sale (app::TRegistroVenda::Guarda); Livre without a sale.
    app::TGuardaVenda GuardaVenda() const;
    // The open sale whose NFC-e may be at SEFAZ, which cannot be confirmed now, set aside
    // (app::TRegistroVenda::Separar) once the cashier answers yes to why it is kept followed by
    // aPergunta (titled aTitulo); the sale then ends on the screen, kept whole, and the checkout
    // is free to sell or to close. False when it was not set aside (not such a sale, or "Não").
    bool SepararVenda(const QString& aTitulo, const QString& aPergunta);
    // The sales of this terminal set aside and still open, oldest first: the opening's recovery
    // completes them.
    static QList<int> VendasSeparadas();
    // Returns the sale's stock and deletes its receivables, card rows and the sale in one
    // transaction, then ends the sale; never a sale held by its record (refused with why). Any error rolls back everything, shows
    // "Erro ao cancelar venda: <text>" titled "Erro" and keeps the sale open (false); a user refused
    // at the write (DireitoPDV.h) is told in the refusal's words, headed "PDV", likewise.
    bool CancelarVenda();
    // The sale's totals from its items, written to the sale row; the sale reopened afterwards
    // (also when a step fails, whose error reaches the caller).
    void CalcularTotaisVenda();
    // The open-sale query reopened on the current sale and the items of that sale; false (after
    // "Venda não encontrada após reabrir tabela") when the sale is no longer open.
    bool ReabrirTabela();
    // Ends the screen's sale without touching the database.
    void EncerrarVenda(bool aPedidoVenda = false);
    // F9: the customer of a document (empty: none), written to the sale; answers the status text
    // ("CLIENTE: <name>", "[CPF foi informado pelo Cliente]" or empty).
    QString InformarCliente(const QString& aDocumento);
    // F2: the seller of the sale.
    void DefinirVendedor(int aIDVendedor);
    // The four boxes for the current item and the sale.
    TCaixasVenda Caixas() const;
    // On a fiscal terminal whose ABRIRGAVETA is not 'NAO': the drawer pulse on the terminal's
    // receipt printer. Printer errors reach the caller.
    void AbrirGaveta();

    // Drops the payments of a sale that can be handed back across the counter: deletes its
    // receivables and card rows and zeroes VALORDINHEIRO, TROCO, VALORCARTAODEBITO,
    // VALORCARTAOCREDITO, VALORPRAZO, VALORCHEQUE and CARTAO_NUMERO_AUTORIZACAO, in the caller's
    // transaction. A PIX confirmed as received (VLR_PIX) is money already in the shop's account: it
    // stays with the sale (VALORRECEBIDO becomes it) until the sale ends. Returns that PIX. Raises.
    static core::Currency DescartarPagamentos(db::Transaction& aTransacao, int aIDVenda);
    // The PIX a sale keeps as received (VLR_PIX), read in a transaction of its own.
    static core::Currency PIXRecebido(int aIDVenda);
    // Every open sale of the logged-in user on this terminal: its stock returned, its
    // receivables, card rows and the sale deleted, in the caller's transaction. Raises.
    static void DescartarVendasAbertas(db::Transaction& aTransacao);
    // The codes of the user's open sales on this terminal, oldest first.
    static QList<int> VendasPendentes();

    // ---- sales-order import ----

    // F12: the new-sale checks (certificate warning, shift, operator); refused while a sale is
    // open or payments were entered; then the order search (nothing chosen or order 0: stop), the
    // question "Importar Pedido de Venda" with the order's texts, its lines (ImportarItensPedido)
    // and, when they all came in, its header (ImportarCabecalhoPedido) and
    // "Pedido importado com sucesso. ...". True when the whole order was imported; otherwise
    // nothing of it was.
    bool ImportarPedido(const TProcurarPedido& aProcurar);
    // The order's lines as the items of a new sale, in order, whole or not at all: a pending sale
    // of the user on this terminal is discarded with its stock (IniciarVenda with the import flag);
    // each line takes its product by reference (the register's price when the line's is 0 or
    // less, the line's VALOR_DESCONTO as the discount percentage), and its stock exit and item row
    // commit together with the sale's totals. False, after its message, for an order without
    // lines ("Não há itens no pedido de venda.") or with a line of no quantity or whose product is
    // missing from the register (no sale started); and for a refused stock exit or item insert or
    // a failed tax calculation, after which the sale the order started is given up with its stock
    // returned and the order freed.
    bool ImportarItensPedido(int aCodigoPedido);
    // The order's customer (with its document), seller and payment form, those above 0, and the
    // order itself written to the sale row. Nothing for an order of 0 or less. The sale is
    // reopened afterwards, also when a step fails (whose error reaches the caller).
    void ImportarCabecalhoPedido(int aCodigoPedido);

    // ---- item entry ----

    void SetInteracao(TInteracaoItem aInteracao) { FInteracao = std::move(aInteracao); }
    bool LeituraPeso() const { return FLeituraPeso; }
    void SetLeituraPeso(bool aValor) { FLeituraPeso = aValor; }
    // The sale has items.
    bool TemItens() const;

    // Adds the product of reference aReferencia: quantity aQtde (typed, "," as decimal
    // separator; 1 when empty, not a number or not above 0), unit price aValorVenda when above 0,
    // else the register's. Refusals show their message and leave neither stock movement nor item:
    // no sale, a pending weight, a scale item whose weight dialog was left, an unknown product, an
    // NCM not in CAD_NCM, too little stock when the company forbids negative stock, a failed stock
    // exit, a refused insert. The stock exit and the item row commit together; then the item's
    // taxes (a failure shows "Erro ao calcular impostos: <text>" and keeps the item) and the
    // totals. True when the item was added. aTotalCobrado: what a scale label that carries its
    // total charges (TUtilitarios::SQLInserirItemVenda).
    bool AdicionarItem(const QString& aReferencia, const QString& aQtde = QString(),
                       const QString& aValorVenda = QString(),
                       std::optional<core::Currency> aTotalCobrado = std::nullopt);
    // A code the product search found nothing for: a label of weighed goods by the scale's label
    // mask (EtiquetaBalanca.h) adds its product at the label's amount, without the weight dialog;
    // anything else is told ("Produto "<code>" informado não existe.") and adds nothing. True when
    // an item was added.
    bool AdicionarCodigo(const QString& aCodigo);
    // The largest quantity an item takes without being asked first.
    static constexpr double QuantidadeUsual = 999;
    // True (after "Quantidade inválida." titled "ATENÇÃO") when aTexto is no quantity above 0.
    static bool QuantidadeInvalida(const QString& aTexto);
    // True (after "Produto [<description>] ainda não foi pesado na balança" titled "Balança") when
    // the current item is a scale item without weight: the command stops.
    bool PesoPendente();
    // F4: cancels item aItem: its stock returned and the row deleted in one transaction, the
    // items numbered again, the totals recomputed. Nothing for a number not in the sale; the
    // payment message when payments were entered. True when the item went.
    bool CancelarItem(int aItem);
    // F11: cancels, as CancelarItem, the first item whose barcode is aCodigoBarra; " Produto não
    // encontrado " when none.
    bool RemoverItemPorCodigoBarra(const QString& aCodigoBarra);
    // Deletes the item and numbers the sale's items 1, 2, ... again, in the caller's transaction.
    static void RemoverItemVenda(db::Transaction& aTransacao, int aIDVenda, int aItem, const QString& aCodigoBarra,
                                 const QString& aDescricao);
    // Shift+D: the current item's discount percentage (rounded to 2 decimals), its taxes and the
    // totals. The message "Pagamento já foi iniciado. Desconto não é mais pertido." after payments.
    // aValor, when given, is the discount typed in reais: given to the cent (aPercentual is then
    // only the percentage shown for it).
    bool DescontoItem(core::Currency aPercentual, std::optional<core::Currency> aValor = std::nullopt);
    // What the current item's discount works on: its gross (the base of a percentage) and what it
    // charges before a typed discount (the gross less its promotion, the most that can be given).
    struct TBaseDesconto
    {
        core::Currency Bruto;
        core::Currency Receber;
    };
    TBaseDesconto BaseDescontoItem() const;
    // True after the payment message of item changes ("Exclua todos pagamentos realizados antes
    // de cancelar item. ...") when payments were entered.
    bool PagamentoBloqueiaItens();
    // True after "Pagamento já foi iniciado. Desconto não é mais pertido." likewise.
    bool PagamentoBloqueiaDesconto();
    // True, after saying why (MotivoSemDescarte, titled "Venda enviada à SEFAZ"), when the sale's
    // NFC-e may be at SEFAZ: its items (added, cancelled, discounted, weighed again) stay those of
    // the document sent until the sale is concluded (F5).
    bool DocumentoBloqueiaVenda();

    // Reads the scale settings into the company session and sets the scale up. Raises
    // TErroBalanca "Porta de conexão a balança não foi configurada!" and
    // "Velocidade de conexão a balança não foi configurada!" for a model without port or speed,
    // and for a model name it does not know.
    void ConfigurarBalanca();
    devices::TBalanca& Balanca() const { return *FBalanca; }
    // "/": the current scale item weighed again (the scale, or the weight dialog without one)
    // and replaced by an item of the new weight at the register's price; its stock is returned
    // first. True when it was replaced.
    bool Repesar();

private:
    // One line of a sales order, as the import reads it.
    struct TLinhaPedido;
    // The lines as items of the sale just started, in order; false at the first that fails.
    bool ImportarLinhasPedido(const QList<TLinhaPedido>& aLinhas, const QString& aTitulo);
    // Whether the register holds a product of that reference (as an order line finds it).
    bool ProdutoCadastrado(const QString& aReferencia);
    static QString TextoProdutoInexistente(const QString& aReferencia);
    // Why this checkout's NFC-e cannot carry the product of that row (CAD_PRODUTOS), in words;
    // empty when it can or the sale is no NFC-e.
    QString RecusaNaNFCe(const ui::DataSet& aProduto) const;
    // The certificate warning of a fiscal NFCE terminal whose company has no certificate.
    void AvisoCertificado() const;
    void RestaurarVenda(int aCodigo);
    // Why the sale cannot be given up (app::TRegistroVenda::Guarda): its NFC-e was sent and SEFAZ
    // may hold it, with its number and key, or another road concluded it; or it keeps a PIX
    // confirmed as received, which only its conclusion books. Empty when it can.
    QString MotivoSemDescarte(int aVenda) const;
    // The screen's sale, else the one the open-sale query stands on; 0 without one.
    int CodigoAtual() const;
    bool SubstituirItemPesado(double aPeso);
    // The current item cancelled, asking at the write the right aDireito (DireitoPDV.h).
    bool CancelarItemCorrente(const TDireitoPDV& aDireito);
    void Status(const QString& aTexto) const;
    // Reopens the sale and its items, standing on the last item; FItemID follows the items.
    void MostrarItens();
    void InserirVenda();
    bool PosicionarVenda(int aCodigo);

    TModuloPDV& FModulo;
    bool FVendaIniciada = false;
    bool FPagamentoIniciado = false;
    int FItemID = 0;
    int FCodigoVenda = 0;
    int FNumeroNFCe = 0;
    TClienteRecord FCliente;
    QString FSituacaoCaixa;
    bool FTipoVendaFiscal = false;
    QString FNaturezaFiscal = QStringLiteral("NFCE");
    bool FLeituraPeso = false;
    TInteracaoItem FInteracao;
    std::unique_ptr<devices::TBalanca> FBalanca;
};

} // namespace tolv::pos
