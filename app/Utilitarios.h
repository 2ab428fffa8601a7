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
#include "app/CompraItemFiscal.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tolv::db {
class Query;
class Transaction;
} // namespace tolv::db

namespace tolv::app {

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
    // True when the customer's state (END_UF) is the company's; true also for a customer code of 0
    // or less, a customer not found and a failing statement.
    static bool GetChecarMesmaUF(db::Transaction& ATransacao, int aCliente);
    // The product's CFOP_DENTRO_ESTADO for a customer of the company's state, else its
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
    // of the product's supplier code (CAD_PRODUTOS.CODIGO_FABRICANTE of product code aProduto);
    // values divided by the purchased quantity, 0 when it is 0 or less. No object for a blank
    // product, a product without supplier code or no purchase item.
    static std::optional<TCompraItemFiscal> GetCompraItemFiscal(db::Transaction& ATransacao, const QString& aProduto);
    static std::optional<TCompraItemFiscal> GetItemFiscal(db::Transaction& ATransacao, const QString& aProduto);
};

} // namespace tolv::app
