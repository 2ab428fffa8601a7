#pragma once
// The program-wide toolbox: class methods only, called from every subsystem.
//
// Database operations take the transaction they run in (the caller's; its database is the
// connection). They never start, commit or roll back it: a transaction with auto-commit runs each
// statement in a transaction of its own, any other must be active. Each operation uses a private
// query and frees it before returning. Every value goes in as a bound parameter; a column named
// by the caller is looked up among the columns of the table's own row and never becomes SQL text.
// A failing operation reports through TratarErroSQL and returns its neutral value (0, empty text,
// false or no object), except where its comment says the error reaches the caller.
#include "app/impostos/CompraItemFiscal.h"
#include "app/utilitarios/ModeloPosPrinter.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>

namespace tolv::db {
class Database;
class Query;
class Transaction;
} // namespace tolv::db

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::app {

// A debit the open safe period no longer covers (another terminal took the money meanwhile):
// nothing moved; its message is the warning the screens show.
class TSaldoInsuficienteCofre : public core::Error
{
public:
    using core::Error::Error;
};

class TUtilitarios
{
public:
    TUtilitarios() = delete;

    // ---- Query helpers ----

    // A new query on the transaction's connection, owned by the caller. Raises when it cannot be made.
    static std::unique_ptr<db::Query> QueryCriar(db::Transaction& ATransacao);
    // Closes the query (errors ignored), frees it and clears the pointer. Nothing when empty.
    static void QueryLiberar(std::unique_ptr<db::Query>& aQuery);
    // Opens each query that is not open; a failing one is skipped and the next tried. Null entries
    // are skipped.
    static void AbrirQueries(std::initializer_list<db::Query*> aQueries);
    // Closes each open query; errors ignored per query.
    static void FecharQueries(std::initializer_list<db::Query*> aQueries);
    // Closes each open query and opens every query again; errors ignored per query.
    static void AtualizarQueries(std::initializer_list<db::Query*> aQueries);

    // The standard formats of an open data set's fields. Text fields (CHAR, VARCHAR) whose
    // upper-cased name contains "CPF", else "CNPJ", else "CEP", else "TELEFONE" or "CELULAR" get
    // the edit mask of that document ("000\.000\.000\-00;0;_", "00\.000\.000\/0000\-00;0;_",
    // "00000\-000;0;_", "\(00\)00000\-0000;0;_"), and date fields "!99/99/0000;1;_"; a mask the
    // screen gave the field is kept. Grids show a text field's digits through its mask only when
    // they fit it exactly, so a CNPJ in a CPF_CNPJ column or a stored formatted text shows as
    // stored. The display formats by type are the fields' own (DataField::format: integers
    // "#,##0", 64-bit ones plain, decimals "#,##0.00", dates "dd/MM/yyyy", times "hh:mm:ss",
    // timestamps "dd/MM/yyyy hh:mm:ss"), and a format the screen chose (money, yes/no) is kept.
    // Nothing for a missing or closed data set; never raises.
    static void FormataCampo(ui::DataSet* aDataSet);

    // "Erro em <Operacao>: <message>"; also written, after "SQL_ERRO: ", to the daily message log
    // as an error (a failing log write is ignored). Shows nothing.
    static QString TratarErroSQL(const QString& Operacao, const std::exception& Erro);

    // ---- Text helpers (pure, never raise) ----

    // Padded with blanks on the right, then cut to its first Tamanho characters.
    static QString AlinhaEsquerda(const QString& Texto, int Tamanho);
    // Padded with blanks on the left, then cut to its last Tamanho characters.
    static QString AlinhaDireita(const QString& Texto, int Tamanho);
    // "0" put in front up to Tamanho characters; a longer Valor is returned as it is.
    static QString ZeroEsquerda(const QString& Valor, int Tamanho);
    // True when every character is one of 0..9 (also for an empty text).
    static bool EhNumero(const QString& S);
    // Every occurrence of oldstring replaced, left to right, in the text as passed (case-sensitive).
    // An empty oldstring changes nothing.
    static QString SubstituirCampoTexto(const QString& Text, const QString& oldstring, const QString& newstring);
    // The digits of texto: 11 as "000.000.000-00", 14 as "00.000.000/0000-00", more than 15 as "0",
    // any other count as an empty text.
    static QString Formata_CNPJ_CPF(const QString& texto);
    // Every "." dropped, the first "," read as the decimal point ("1.234,56" is 1234.56); 0 when the
    // text is no number.
    static double StringParaFloat(const QString& aValor);
    // True for: no value or NULL; a 16/32-bit integer, a float, a double or a Currency equal to 0;
    // the date 30/12/1899 (or an invalid date); a text (QString or QByteArray) that is empty once
    // every blank is removed. False otherwise.
    static bool Empty(const QVariant& xValue);

    // ---- Number and date helpers (money with four decimals) ----

    // Valor less nDesconto percent, rounded to four decimals (ABNT NBR 5891). A rate of 0 or less
    // leaves Valor unchanged.
    static core::Currency ValorComDesconto(core::Currency Valor, core::Currency nDesconto);
    // Valor plus nAcrescimo percent, rounded to four decimals (ABNT NBR 5891). A rate of 0 or less
    // leaves Valor unchanged.
    static core::Currency ValorComAcrescimo(core::Currency Valor, core::Currency nAcrescimo);
    // aPercentual percent of aValor, rounded once to four decimals by ABNT NBR 5891; 0 when either
    // is 0 or negative; aValor itself when aPercentual is above 100.
    static core::Currency GetValorPercentual(core::Currency aValor, core::Currency aPercentual);
    static int Dia(const QDate& vData);
    static int Mes(const QDate& vData);
    static int Ano(const QDate& vData);

    // ---- System helpers ----

    // An identifier of this computer as 8 upper-case hexadecimal digits, standing for the volume
    // serial number of the system drive. Linux has no drive letters: FDrive "C" (also "C:", "C:\",
    // any case) is the system, and the value is the start of an HMAC-SHA256 keyed with the machine
    // id (/etc/machine-id, else /var/lib/dbus/machine-id) over a label of this program, so the raw
    // machine id never leaves the computer. Any other drive, or a machine id that cannot be read, gives
    // "00000000".
    static QString HDDSerie(const QString& FDrive);
    // The version compiled into the program as "major.minor.release.build" when Arquivo is the
    // running program's executable; empty for any other file (no version resource).
    static QString GetVersao(const QString& Arquivo);

    // ---- Lookups of products, price tables, customers and fiscal codes ----

    // A column of the active CAD_CST_IBS_CBS row of that id, as text; empty when there is none or
    // aIDCST <= 0. Errors (an unknown column included) reach the caller unreported.
    static QString GetCSTIBSCBSCampo(db::Transaction& ATransacao, int aIDCST, const QString& aCampo);
    // The same column as money; 0 when there is no row. Errors reach the caller unreported.
    static core::Currency GetCSTIBSCBSCampoValor(db::Transaction& ATransacao, int aIDCST, const QString& aCampo);
    // A column of the active REFORMA_TRIBUTARIA_NCM row of the NCM code (found through
    // REFORMA_TRIBUTARIA_NCM.ID_NCM = CAD_NCM.ID), as money; 0 for a blank NCM or no row. Errors
    // reach the caller unreported.
    static core::Currency GetAliquotaNCM(db::Transaction& ATransacao, const QString& aNCM, const QString& aCampo);

    // Products by reference (trimmed and upper-cased).
    static QString fncReferenciaNome(db::Transaction& ATransacao, const QString& sReferencia);
    static bool ValidaReferencia(db::Transaction& ATransacao, const QString& sReferencia);
    static bool ValidaReferenciaTabela(db::Transaction& ATransacao, int nTabela, const QString& sReferencia);
    static double RetornaReferenciaPrecoVenda(db::Transaction& ATransacao, const QString& sReferencia);
    static double RetornaReferenciaPrecoTabela(db::Transaction& ATransacao, int nTabela, const QString& sReferencia);
    // The product code of a reference (compared as given); 0 when none.
    static int GetIDProduto(db::Transaction& ATransacao, const QString& aProduto);

    // A CAD_PRODUTOS column of the product whose reference is aProduto, or, when no product has that
    // reference, of the product whose code is aProduto read as a number. Text trimmed; empty, 0 when
    // nothing is found.
    static QString GetProdutoCampo(db::Transaction& ATransacao, const QString& aProduto, const QString& aCampo);
    static int GetProdutoCampoInteiro(db::Transaction& ATransacao, const QString& aProduto, const QString& aCampo);
    static core::Currency GetProdutoCampoValor(db::Transaction& ATransacao, const QString& aProduto, const QString& aCampo);

    // Customers, CFOP and payment forms. The company is the session's (SessaoEmpresa()).
    // True when the product of that reference, of the selected company, has an NCM that is not in
    // CAD_NCM; false also when there is no such product.
    static bool ChecarNCMProduto(db::Transaction& ATransacao, const QString& aReferencia);
    // Why a product marked inactive in its register (ATIVO 'NAO') is not sold, naming it by its
    // description and reference; empty for an active one (an empty column counts as active).
    static QString RecusaProdutoInativo(const QString& aAtivo, const QString& aDescricao, const QString& aReferencia);
    // The same for the product of that reference of the selected company, read in the caller's
    // transaction; empty when there is none. Errors reach the caller.
    static QString RecusaProdutoInativo(db::Transaction& ATransacao, const QString& aReferencia);
    // The same for a sales search that listed nothing (the searches list active products only):
    // the first inactive product of the selected company whose description (any case) or
    // reference, or, for a term of digits, one of whose barcodes, starts with the term; empty when
    // there is none.
    static QString RecusaProdutoInativoDaPesquisa(db::Transaction& ATransacao, const QString& aTermo);
    // True when the customer's state (END_UF) is the company's; true also for a customer code of 0
    // or less, a customer not found and a failing statement.
    static bool GetChecarMesmaUF(db::Transaction& ATransacao, int aCliente);
    // The product's CFOP_DENTRO_ESTADO for a customer of the company's state; for one of another
    // state who is a non-contributor (CONTRIBUINTE_ICMS neither 1 nor 2) its CFOP_FORA_NAO_CONT
    // where it keeps one, else the non-contributor's counterpart of its CFOP_FORA_ESTADO
    // (CFOPProdutoNaoContribuinte: 6403 -> 6108, 6101 -> 6107, ...); for any other its
    // CFOP_FORA_ESTADO; 0 when the customer or the product is not found.
    static int GetCFOPProduto(db::Transaction& ATransacao, int aCliente, int aProduto);
    // The customer's own CFOP when above 0; else the company's NFE_CFOP_DENTRO_ET for a customer of
    // its state and NFE_CFOP_FORA_ET for one of another; 0 when the customer is not found.
    static int GetCFOP(db::Transaction& ATransacao, int aCliente);
    static int GetCFOPCliente(db::Transaction& ATransacao, int nCliente);
    // CAD_CFOP.DETALHE upper-cased; empty when not found.
    static QString GetCFOPDetalhe(db::Transaction& ATransacao, int nCFOP);
    // CAD_CFOP.DESCRICAO upper-cased and cut to 60 characters; empty when not found.
    static QString GetCFOPDescricao(db::Transaction& ATransacao, int nCFOP);
    // A CAD_CLIENTES / CAD_TRANSPORTADORA column as trimmed text; empty when not found.
    static QString GetClienteCampo(db::Transaction& ATransacao, int nCliente, const QString& slCampo);
    static QString GetTransportadoraCampo(db::Transaction& ATransacao, int nTransportadora, const QString& slCampo);
    static QString GetCNPJContador(db::Transaction& ATransacao, int nContabilidade);
    // The digits of the CPF/CNPJ of the product's supplier (CAD_PRODUTOS.FORNECEDOR in
    // CAD_FORNECEDOR); empty for a blank or unknown product and a product without supplier.
    static QString GetCNPJFabricante(db::Transaction& ATransacao, const QString& aProduto);
    static QString GetFormaPagamento(db::Transaction& ATransacao, int aID);
    // TIPO_PAGAMENTO upper-cased.
    static QString GetTipoPagamento(db::Transaction& ATransacao, int aIDPagamento);
    // True when the customer is blocked (BLOQUEADO 'S' or 'SIM').
    static bool ChecarCreditoCliente(db::Transaction& ATransacao, int nCliente);

    // The per-unit fiscal values of the latest purchase item (COMPRAS_ITENS by latest DATAENTRADA)
    // of product code aProduto: the latest item linked to it (IDPRODUTO), else the latest item of
    // its supplier code (PRODUTO = CAD_PRODUTOS.CODIGO_FABRICANTE); values divided by the
    // purchased quantity, 0 when it is 0 or less. No object for a blank or unknown product or no
    // purchase item.
    static std::optional<TCompraItemFiscal> GetCompraItemFiscal(db::Transaction& ATransacao, const QString& aProduto);
    static std::optional<TCompraItemFiscal> GetItemFiscal(db::Transaction& ATransacao, const QString& aProduto);

    // ---- Sale items, sale status and sale stock ----
    //
    // The operations that "raise" report the failure through TratarErroSQL and raise core::Error
    // with its text ("Erro em <operation>: <message>").

    // Inserts item aItemSeq of sale aIDVenda (company aIDEmpresa) from the product row aTblProduto
    // stands on (a CAD_PRODUTOS row read with "SELECT *"): price aValorUnit when above 0, else
    // PRC_VENDA; quantity aQtde (1 when negative); gross = quantity x price (four decimals);
    // discount aAliqDesconto percent of the gross when above 0, else the product's promotion
    // percent, each rounded to two decimals by ABNT NBR 5891 and at most the gross; VLR_BRUTO and
    // VLR_TOTAL rounded the same way; the product's codes, rates and taxes, the company's NFC-e
    // series and CFOP, the IBPT rates of CAD_IBPT and, for a tax-reform company, the IBS/CBS codes
    // and rates. aBalanca is not used. A reform company with a product without an IBS/CBS code
    // shows "Configuração Obrigatória" and inserts nothing. False (reported) when nothing was
    // inserted.
    // aTotalCobrado, when given (a scale label that carries its total), is what the item is
    // charged: VLR_BRUTO is that amount and VLR_UNIT the price when quantity x price gives it to
    // the cent, else that amount over the quantity to ten decimals (so quantity x VLR_UNIT is it).
    static bool SQLInserirItemVenda(db::Transaction& ATransacao, int aIDEmpresa, int aIDVenda, int aItemSeq,
                                    core::Currency aQtde, const db::Query& aTblProduto, bool aBalanca,
                                    core::Currency aValorUnit, core::Currency aAliqDesconto,
                                    std::optional<core::Currency> aTotalCobrado = std::nullopt);
    // Applies aPercDesc percent to item mItem of sale mIDVenda, adding the promotion percent of
    // the product of reference mIDProduto: both taken from the item's own gross (QUANTIDADE x
    // VLR_UNIT), each rounded to two decimals, the sum at most the gross. Writes DESCONTO,
    // VLR_BRUTO, VLR_DESCONTO and VLR_TOTAL. False without the product (no message), without the
    // item ("Item não encontrado na venda" shown as an error) and on failure (reported).
    // aValorDesc, when given, is the typed discount in reais, given to the cent in place of the
    // percent's (aPercDesc is then only the percentage shown for it).
    static bool SQLUpdateDescontoItem(db::Transaction& ATransacao, int mIDVenda, int mItem, const QString& mIDProduto,
                                      core::Currency aPercDesc,
                                      std::optional<core::Currency> aValorDesc = std::nullopt);
    // The base of item mItem's typed discount as SQLUpdateDescontoItem works it out: its gross
    // (QUANTIDADE x VLR_UNIT, to the cent) and the promotion discount of the product of reference
    // mIDProduto on it. Zeroes without the item or the product.
    struct TBaseDescontoItem
    {
        core::Currency Bruto;
        core::Currency Promocao;
    };
    static TBaseDescontoItem BaseDescontoItem(db::Transaction& ATransacao, int mIDVenda, int mItem,
                                              const QString& mIDProduto);
    // Deletes item aItemSeq of sale aID whose barcode is aCodigo (an empty aCodigo matches an item
    // without barcode). aDescricao is not used. Raises.
    static void SQLCancelarItemVenda(db::Transaction& ATransacao, int aID, int aItemSeq, const QString& aCodigo,
                                     const QString& aDescricao);
    // Numbers the sale's items 1, 2, 3 ... in their current order. Nothing for 0 or less. Raises.
    static void SQLUpdateNumItem(db::Transaction& ATransacao, int aIDVenda);
    // ID_CLIENTE = aIDCliente when above 0, CLIENTE_CPFCNPJ = aCPF when not empty, NULL otherwise.
    // Nothing for sale 0. Raises.
    static void SQLUpdateVendaIDCliente(db::Transaction& ATransacao, int aIDVenda, int aIDCliente, const QString& aCPF);
    // Deletes the sale (its items go with it). Nothing for 0. Raises.
    static void SQLExcluirVenda(db::Transaction& ATransacao, int aID);
    // STATUS = aStatus; for exactly "CANCELADO" also OPERACAO = "CANCELADO". Nothing for 0. Raises.
    static void SQLUpdateVendaStatus(db::Transaction& ATransacao, int aIDVenda, const QString& aStatus);
    // The sales order's STATUS ('FATURADO' with DATA_FATURAMENTO today). Nothing for 0. Raises.
    static void SQLUpdatePedidoStatus(db::Transaction& ATransacao, int aIDPedido, const QString& aStatus);
    // The billed sales order of sale aIDVenda follows the sale's cancellation: 'CANCELADO', with
    // APROVADO 'NAO', the day and the user of the cancellation, as an NF-e's cancellation leaves its
    // order. Nothing for a sale without an order or an order not billed. Raises.
    static void SQLCancelarPedidoDaVenda(db::Transaction& ATransacao, int aIDVenda);
    // The live sale that holds sales order aCodigoPedido, other than aVendaExceto: a checkout sale
    // or an NF-e that took it and is not cancelled (a draft, a document that may be at SEFAZ, one
    // already issued). Its name ("NF-e nº 12 (venda 34)", "NF-e em digitação (venda 34)",
    // "NFC-e nº 5 (venda 35)", "venda 36 do PDV"), or empty.
    static QString DocumentoQueSeguraPedido(db::Transaction& ATransacao, int aCodigoPedido, int aVendaExceto = 0);
    // Whether sale aVenda (0 for one not written yet) may take sales order aCodigoPedido: the
    // order's row is locked (WITH LOCK) in ATransacao, so two documents taking one order at once
    // take turns, the later one's transaction meeting a conflict to run again; the order must be
    // open, no other live sale (checkout sale or NF-e) may hold it and every line must have a
    // quantity above zero. The refusal's text ("O pedido %1 não está aberto.", "O pedido %1 já foi
    // importado na venda %2.", the line of quantity zero or below), or empty.
    // The caller writes ID_PEDIDO in the same transaction. Raises database errors as they are.
    static QString RecusaImportacaoPedido(db::Transaction& ATransacao, int aCodigoPedido, int aVenda);
    // "O pedido %1 tem a linha %2 com quantidade zero ou negativa: corrija o pedido antes de faturá-lo."
    static QString TextoLinhaPedidoSemQuantidade(int aCodigoPedido, int aItem);
    // The customer's ULTIMAVENDA_DATA (latest order date of the selected company for "PEDIDO",
    // latest sale date for "NFE") and ULTIMAVENDA_ORIGEM. Any other origin (compared exactly)
    // raises, as do database errors.
    static void prcRegistrarUltimaVenda(db::Transaction& ATransacao, int lnCliente, const QString& lsOrigem);

    // Stock of a sale, through the stock service installed for the toolbox (MovimentadorEstoque.h),
    // which records each movement in the caller's started transaction: the item row and its stock
    // movement are committed (or rolled back) together by the caller.
    // One exit of a sold item ("VENDA-" + aOrigemTela). Negative stock as the company's setting
    // says, unless aPermiteEstoqueNegativo gives it. Failure: the error
    // "Erro ao movimentar estoque: <message>" is shown and the result is false.
    static bool MovimentarEstoqueVenda(db::Transaction& ATransacao, int aProdutoID, double aQuantidade,
                                       double aValorUnitario, const QString& aNumeroVenda, int aUsuarioID,
                                       const QString& aOrigemTela,
                                       std::optional<bool> aPermiteEstoqueNegativo = std::nullopt);
    // The same exit, raising what refused or failed it and showing nothing: for a caller whose
    // transaction is run again on a lock conflict (the NF-e's closing), the conflict reaches it as
    // the engine raised it, with no message box shown while the caller still holds its rows.
    static void LancarSaidaEstoqueVenda(db::Transaction& ATransacao, int aProdutoID, double aQuantidade,
                                        double aValorUnitario, const QString& aNumeroVenda, int aUsuarioID,
                                        const QString& aOrigemTela,
                                        std::optional<bool> aPermiteEstoqueNegativo = std::nullopt);
    // The goods a customer returns come back into the stock: one entry of return subtype
    // ("DEVOLUCAO-NFE", the return's sale as its reference), negative stock irrelevant. Failure:
    // "Erro ao movimentar estoque: <message>" shown, false.
    static bool MovimentarEstoqueDevolucao(db::Transaction& ATransacao, int aProdutoID, double aQuantidade,
                                           double aValorUnitario, const QString& aNumeroVenda, int aUsuarioID);
    // One return of a cancelled item ("CANCELAMENTO-ITEM"), negative stock allowed as the
    // company's CONF_ESTOQUENEGATIVO says; the item's exit (the sale's latest exit of the product
    // and quantity) is marked cancelled, so it no longer counts as sold. Failure: "Erro ao
    // estornar estoque: <message>" shown, false.
    static bool EstornarEstoque(db::Transaction& ATransacao, int aProdutoID, double aQuantidade, double aValorUnitario,
                                const QString& aNumeroVenda, int aItemVenda, int aUsuarioID);
    // Returns the stock of every item of the sale with one MOV_ESTOQUE entry each (document
    // "CANCEL-<ORIGIN>-<sale>", marked CANCELADO), written in the caller's transaction for the
    // sale's company; each product row is locked before its balance is read, and the sale's exits of
    // the product are marked cancelled (with the day, user and reason): the exit and its return
    // both stay in the stock history, and neither counts as sold. The sale row is
    // locked first, so a second terminal cancelling the same sale waits for the first one and then
    // finds its return: a sale whose stock was already returned this way is not returned again
    // (true, nothing written). False for a
    // sale without items, and on failure, after showing "Erro ao cancelar estoque: <message>"
    // titled "Erro". Booked in the name of aUsuarioID (aNomeUsuario in the note); 0: the session's user.
    static bool CancelarEstoqueVenda(db::Transaction& ATransacao, int aIDVenda, const QString& aOrigemCancelamento,
                                     const QString& aMotivoCancelamento, int aUsuarioID = 0,
                                     const QString& aNomeUsuario = QString());
    // How many items the sale has (a false CancelarEstoqueVenda of a sale without items is no failure).
    static int ItensDaVenda(db::Transaction& ATransacao, int aIDVenda);

    // ---- Cash, safe, bank, card and title writes ----
    //
    // They write in the caller's transaction and, on failure, report through TratarErroSQL and
    // raise core::Error with its text, unless said otherwise. "The company" is the selected one.

    // One CAIXA_MOVIMENTO line of today. aIDVenda goes to DOCUMENTO (and ID_VENDA when above 0);
    // aIDNF (NOTAFISCAL), aCliente, aIDBandeira and aIDPagamento (FORMA_PAGTO) only when above 0;
    // aVencimento and aOrigemVenda are not stored.
    static void SQLInserirControleCaixa(db::Transaction& ATransacao, int aIDVenda, int aIDNF, int aCliente,
                                        const QString& aTerminal, int aIDOperador, const QDate& aVencimento,
                                        double aValorDebito, double aValorCredito, const QString& aOrigemVenda,
                                        const QString& aEspecie, const QString& aQuitado, int aPlanoConta,
                                        const QString& aTipoMovimento, const QString& aDC, const QString& aHistorico,
                                        int aIDBandeira, int aIDCaixa, int aIDPagamento);
    // One CONTA_CORRENTE_MOVIMENTO row of today on account aIDConta. An effective row (aQuitado
    // 'SIM') moves the account's balance through AtualizarSaldoBanco in the same transaction and
    // records the balance before and after it (SALDO_ANTERIOR, SALDO_ATUAL). aIDVenda, when above
    // 0, is the sale whose payment the line receives (taken back out if the sale is undone).
    static void SQLInserirValorBanco(db::Transaction& ATransacao, const QDate& aVencimento, double aValorDebito,
                                     double aValorCredito, const QString& aQuitado, int aPlanoConta, const QString& aDC,
                                     const QString& aHistorico, const QString& aDocumento, const QString& aTerminal,
                                     int aIDConta, int aIDOperador, int aIDVenda = 0);
    // The balance of a bank account before and after a movement.
    struct TSaldoBanco
    {
        core::Currency Anterior;
        core::Currency Atual;
    };
    // Moves the balance of the company's bank account aIDConta by aValorCredito − aValorDebito, as
    // a relative update (terminals moving one account at once add up), and gives the balance
    // before and after. Every effective bank movement goes through here. Raises core::Error
    // "Falha ao atualizar saldo do banco!" when no account of the company (aEmpresa, the current
    // one when 0) has that code.
    static TSaldoBanco AtualizarSaldoBanco(db::Transaction& ATransacao, int aIDConta, core::Currency aValorDebito,
                                           core::Currency aValorCredito, int aEmpresa = 0);
    // One COFRE_MOVIMENTO row of today and now on safe aIDConta; ESPECIE = aDocumento, ID_CAIXA =
    // aPlanoConta when it is a whole number (NULL otherwise), CONFERIDO = aQuitado.
    static void SQLInserirValorCofre(db::Transaction& ATransacao, const QDate& aVencimento, double aValorDebito,
                                     double aValorCredito, const QString& aQuitado, const QString& aPlanoConta,
                                     const QString& aDC, const QString& aHistorico, const QString& aDocumento,
                                     const QString& aTerminal, int aIDConta, int aIDOperador);
    // Moves the running totals of safe period aIDCofre of the company (aEmpresa; 0 for the selected
    // one) by a debit (when above 0) or else a credit: final balance, the species' total (DINHEIRO,
    // CHEQUE, VALE, else OUTROS), total in or out, and the withdrawal, supply, deposit or removal
    // counters of aTipoMovimento; a withdrawal or supply counts by the way its money went (a credit
    // among the withdrawals, a debit among the supplies). Only an open period ('ABERTO') moves: a closed one keeps the
    // balance it was closed with. A debit is checked against the balance under the period's row
    // lock: beyond it (unless aPermitirNegativo, the operator having accepted a negative safe) it
    // raises TSaldoInsuficienteCofre. Other failures raise core::Error "Erro ao atualizar saldo do
    // cofre: <message>" (not reported), with the message "Falha ao atualizar saldo do cofre!
    // Verifique se o cofre está aberto." when no open period of the company has that code.
    static void AtualizarSaldoCofre(db::Transaction& ATransacao, int aIDCofre, core::Currency aValorDebito,
                                    core::Currency aValorCredito, const QString& aEspecie, const QString& aTipoMovimento,
                                    int aEmpresa = 0, bool aPermitirNegativo = false);
    // Deletes the conference lines of cash shift aCaixa in company aEmpresa: its safe lines still
    // waiting (CONFERIDO 'NAO') that no withdrawal, supply or transfer wrote (no TIPO_MOVIMENTO).
    // The shift's withdrawal and supply lines stay. Nothing for 0 or less.
    static void SQLExcluirCaixaCofre(db::Transaction& ATransacao, int aCaixa, int aEmpresa);
    // CONFERIDO = aStatus on the safe lines of cash shift aIDCaixa of the company (aEmpresa; 0 for
    // the selected one). Nothing for 0.
    static void SQLUpdateCofreConferido(db::Transaction& ATransacao, int aIDCaixa, const QString& aStatus,
                                        int aEmpresa = 0);
    // Partial settlement of a receivable: wAcao "D" deletes the company's complementary title
    // (document nDocumento + "-(P)" of that date, customer and seller, a customer or seller of 0 or
    // less matching an empty one); any other wAcao inserts it with the remainder nNovoValor. The
    // remainder is the sale's of the title it continues (IDVENDA), read here from the books in
    // ATransacao, so a cancellation of the sale's document leaves nothing of it owed, whoever
    // called: the title aTituloOrigem of the company, or, when 0, the title of that date and
    // customer whose document is nDocumento.
    static void pContasReceberBaixaParcial(db::Transaction& ATransacao, int ncliente, int nVendedor, const QDate& nData,
                                           const QDate& nVencimento, const QString& nNotafiscal,
                                           const QString& nDocumento, double nNovoValor, const QString& nPlanoConta,
                                           int nforma_pagto, const QString& wAcao, int nIdPlanoConta = 0,
                                           int aTituloOrigem = 0);
    // The same for a payable; document and history stored as passed. nIdPlanoConta, when above 0,
    // is the parent's chart account (ID_PLANO_CONTA), so the rest paid later reaches the same
    // income-statement line as the part paid first. The remainder takes the purchase and origin
    // (IDCOMPRA, ORIGEM) of the title it continues, read as the receivable's sale is (the parent's
    // document is nDocumento without its "-[P]").
    static void pContasPagarBaixaParcial(db::Transaction& ATransacao, int nfornecedor, const QDate& nData,
                                         const QDate& nVencimento, const QString& nNotafiscal, const QString& nDocumento,
                                         double nNovoValor, const QString& nPlanoConta, int nforma_pagto,
                                         const QString& shitorico, const QString& wAcao, int nIdPlanoConta = 0,
                                         int aTituloOrigem = 0);
    // Marks the sale's receivables that are not cancelled yet QUITADO "CENCELADO", MOTIVO_BAIXA
    // 999, balance 0, with a note of the cancellation (NotaParcelaCancelada); one that received
    // something keeps what it received and its payment date on record, the others are dated today;
    // one received into a shift also names the give-back (" | RECEBIDO R$ <pago> NO CAIXA, DEVOLVIDO
    // PELO CAIXA"); ASoPagas: only those that received something. Reported as "CancelarParcelas".
    static void CencelaParcela(db::Transaction& ATransacao, int AIdVenda, bool ASoPagas = false);
    // The note a receivable cancelled with its sale gets: " - CANCELADO VENDA ID:<sale> EM <now>".
    static QString NotaParcelaCancelada(int AIdVenda);
    // Delete the company's receivables / card receivables of the sale. Nothing for 0 or less. A
    // receivable kept cancelled (MOTIVO_BAIXA 999) or settled into a bank account stays.
    static void SQLExcluirCtaReceber(db::Transaction& ATransacao, int aIDVenda);
    static void SQLExcluirCtaCartao(db::Transaction& ATransacao, int aIDVenda);
    // The sum of the company's receivables of the sale with ESPECIE aTipo; 0 without rows, for 0
    // or less and on failure (reported, not raised).
    static core::Currency SQLGetValorParcelas(db::Transaction& ATransacao, int aIDVenda, const QString& aTipo);
    // Opens aQuery (in its own transaction) on the sale's invoices (VIEW_FATURAS) by issue date,
    // due date and document.
    static void GetFaturaNFe(db::Query& aQuery, int aIDEmpresa, int aIDVenda);

    // ---- NFC-e numbers, batch numbers, internet check and receipts ----

    // The company's next NFC-e number: one UPDATE ... RETURNING of CONFIG_EMPRESAS.NFCE_SEQUENCIA
    // in the caller's (read committed) transaction, so no two callers get the same number. A
    // conflict with another terminal that drew first is tried again at once, for up to 30 s; any
    // other failed attempt (a missing company row) again after 200 to 699 ms, up to 5 attempts;
    // then core::Error "Erro ao obter número NFCe após 5 tentativas: <last message>".
    // A number of 0 or less raises "Número NFCe inválido gerado".
    static int GetNumeroNFCe(db::Transaction& ATransacao, int aIDLoja);
    // The company's last NFC-e number taken back when it is aNumero (no later one was drawn), so
    // the next document takes it; false when a later number was drawn.
    static bool DevolverNumeroNFCe(db::Transaction& ATransacao, int aIDLoja, int aNumero);
    // The same for the company's NF-e numbers (NFE_SEQUENCIA); the errors name "NFe".
    static int GetNumeroNFe(db::Transaction& ATransacao, int aIDLoja);
    // Stores ultNSU as the selected company's NFE_ULTNSU and loads the company session again. The
    // session reads what is committed: with a transaction the caller holds open, it shows the new
    // value once the caller has committed and loaded it again. Failures are reported, not raised.
    static void GetNumeroultNSU(db::Transaction& ATransacao, const QString& ultNSU);
    // Now (core::Agora) as "yyyyMMddhhmmss", never the same number twice in one run: a lot of a
    // second that already had one takes the second after the last number given.
    static QString GerarLoteNFe();
    // A positive 32-bit batch number from the clock: the seconds since 01/01/2000 00:00:00.
    static int GetLoteInteger();
    // True when a TCP connection to the server of config.ini [INTERNET] (Host, Porta) opens within
    // one second; it is closed at once, nothing is sent. False on any failure; never raises.
    static bool CheckInternet();
    // The printer model of a MODELOESCPOS name (case ignored): the eight models the toolbox knows
    // ("pptexto" ... "ppcustompos"); ppTexto for an empty or any other name.
    static TPosPrinterModelo StrToModeloPosPrinter(const QString& aModelo);
    // Shows the lines in the receipt preview window installed by the point of sale
    // (VisualizadorPDV.h), prepared for the current terminal's MODELOESCPOS and PORTAESCPOS.
    // Raises core::InvalidOperation when no window is installed.
    static void PDVVisualizar(const QStringList& aTexto);
    // A receipt shown with PDVVisualizar: an empty line, the company's RAZAO_SOCIAL,
    // "CNPJ: <CNPJ> - IE: <INSC_ESTADUAL>", "<street> - <district> - <city> - <UF>", an empty line,
    // aTitulo, two empty lines, aTexto and two lines of one blank.
    static void ImprimirDiversos(const QString& aTitulo, const QString& aTexto);
};

} // namespace tolv::app
