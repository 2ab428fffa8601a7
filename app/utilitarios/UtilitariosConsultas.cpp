// The toolbox's query helpers, its SQL error routine and its lookups of products, price tables,
// customers and fiscal codes.
#include "app/utilitarios/Utilitarios.h"

#include "app/log/TratamentoErros.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

using core::Currency;

namespace {

// A private query of one operation, on the caller's transaction; freed when the operation ends.
struct Consulta
{
    // The constructor only prepares the statement on the database of the given transaction; each
    // operation binds its parameters, opens the query itself and tests eof before reading a row.
    Consulta(db::Transaction& tr, const QString& sql) : q(tr.database(), tr, sql) {}
    db::Query q;
};

// The column a caller named, among the columns of the table's row that the statement returned
// ("SELECT *"), so the name itself never becomes SQL text.
db::Field campoDaTabela(const db::Query& q, const QString& tabela, const QString& campo)
{
    // Outer spaces in the name are forgiven, so " CFOP " finds CFOP. A blank or unknown name
    // throws ArgumentError: operations wrapped in neutroEmErro turn that into their neutral value,
    // while the tax-reform lookups let it reach the caller.
    const QString nome = campo.trimmed();
    if (nome.isEmpty() || !q.hasField(nome))
        throw core::ArgumentError(QStringLiteral("A tabela %1 não tem a coluna \"%2\"").arg(tabela, campo));
    return q.field(nome);
}

// Runs the body of an operation; a failure is reported under the operation's name and gives the
// operation's neutral value.
template <typename T, typename Corpo>
T neutroEmErro(const QString& operacao, T neutro, Corpo&& corpo)
{
    // T is deduced from the neutral value, so that argument fixes the result type of the operation
    // and the body's result converts to it. Only exceptions derived from std::exception are
    // caught; anything else passes through to the caller.
    try {
        return corpo();
    } catch (const std::exception& e) {
        // The text returned by TratarErroSQL is dropped here, so the caller sees just the neutral
        // value and cannot tell a failure from a search that found nothing.
        TUtilitarios::TratarErroSQL(operacao, e);
        return neutro;
    }
}

// Brings a typed reference to trimmed upper case before it is bound, so " ab-10 " is searched as
// "AB-10". It touches only the parameter, not the column, so a reference stored in another form is
// not adapted to it.
QString referenciaNormalizada(const QString& referencia) { return referencia.trimmed().toUpper(); }

// A product code typed as text: 0 when it is no number.
int codigoDoTexto(const QString& texto)
{
    // The whole trimmed text must be an integer that fits an int: " 42 " gives 42, while "42A", an
    // empty text or a number too large gives 0. The callers bind that 0 as an ordinary code and
    // rely on no product having it.
    bool ok = false;
    const int codigo = texto.trimmed().toInt(&ok);
    return ok ? codigo : 0;
}

// Keeps the ASCII digits in their order and drops everything else, so "12.345.678/0001-90" becomes
// "12345678000190". A text without digits gives an empty string.
QString soDigitos(const QString& texto)
{
    // The range test is used instead of QChar::isDigit because that one also accepts decimal
    // digits of other scripts.
    QString d;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(c);
    return d;
}

// Opens "SELECT * FROM CAD_PRODUTOS" for the product whose reference is aProduto, or, when no
// product has that reference, the one whose code is aProduto read as a number. The reference is
// unique, so a product found by reference is the answer even when the asked column is empty there.
void abrirProduto(db::Query& q, const QString& aProduto)
{
    // The reference goes first and wins: if one product has the reference "123" and another the
    // code 123, the text "123" opens the former. The text is bound as given, without the trimming
    // and upper-casing of referenciaNormalizada.
    q.setSql(QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE REFERENCIA = :CODREF"));
    q.setString(QStringLiteral("CODREF"), aProduto);
    q.open();
    if (!q.eof())
        return;
    // The same query object is reused for the second search, so the caller reads a single cursor
    // whichever search answered. It may still stand at eof, which the caller must test before
    // reading a value.
    q.setSql(QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), codigoDoTexto(aProduto));
    q.open();
}

} // namespace

// ---- Query helpers ----

std::unique_ptr<db::Query> TUtilitarios::QueryCriar(db::Transaction& ATransacao)
{
    // The query comes without SQL and unopened, and the caller owns it. It works on the caller's
    // transaction, so it should be released, for example through QueryLiberar, before that
    // transaction goes away.
    return std::make_unique<db::Query>(ATransacao.database(), ATransacao);
}

// Takes the pointer by reference so that the caller's own variable ends up null; a second call on
// the same variable then does nothing.
void TUtilitarios::QueryLiberar(std::unique_ptr<db::Query>& aQuery)
{
    if (!aQuery)
        return;
    try {
        // A failure to close is swallowed so that the reset below is still reached and the object
        // is freed in every case.
        aQuery->close();
    } catch (...) {
    }
    aQuery.reset();
}

void TUtilitarios::AbrirQueries(std::initializer_list<db::Query*> aQueries)
{
    // Goes through the list in the order given, skipping null entries and queries already open,
    // which therefore keep their cursor and position.
    for (db::Query* q : aQueries) {
        if (!q || q->isOpen())
            continue;
        // The try is inside the loop so that one query that fails to open does not keep the later
        // ones from being opened. Nothing is reported, so a caller that depends on a query has to
        // check isOpen afterwards.
        try {
            q->open();
        } catch (...) {
        }
    }
}

void TUtilitarios::FecharQueries(std::initializer_list<db::Query*> aQueries)
{
    // Mirror of AbrirQueries: null and closed entries are skipped, and a failure on one query is
    // swallowed so that the rest are still closed.
    for (db::Query* q : aQueries) {
        if (!q || !q->isOpen())
            continue;
        try {
            q->close();
        } catch (...) {
        }
    }
}

void TUtilitarios::AtualizarQueries(std::initializer_list<db::Query*> aQueries)
{
    // All queries are closed before the first is reopened, and the close is essential because
    // AbrirQueries passes over a query that is still open. A listed query that was closed
    // beforehand also ends up open.
    FecharQueries(aQueries);
    AbrirQueries(aQueries);
}

// Single exit for the errors caught in the toolbox: it hands the operation's name and the
// exception to the log and returns the text the log gives back.
QString TUtilitarios::TratarErroSQL(const QString& Operacao, const std::exception& Erro)
{
    return TTratamentoErros::LogarErroSQL(Operacao, Erro);
}

// ---- Tax-reform codes and rates ----

QString TUtilitarios::GetCSTIBSCBSCampo(db::Transaction& ATransacao, int aIDCST, const QString& aCampo)
{
    // An id of zero or less means no code was chosen, so it gives an empty text without a query
    // and without checking the column name.
    if (aIDCST <= 0)
        return {};
    Consulta c(ATransacao, QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS WHERE ID = :ID AND ATIVO = 'SIM'"));
    c.q.setInt(QStringLiteral("ID"), aIDCST);
    c.q.open();
    // The column is resolved before eof is tested, so a wrong column name raises an error even
    // when no active row has this id. This method has no neutroEmErro around it, so that error and
    // any database error go to the caller.
    const db::Field campo = campoDaTabela(c.q, QStringLiteral("CAD_CST_IBS_CBS"), aCampo);
    return c.q.eof() ? QString() : campo.asString();
}

// Same lookup as GetCSTIBSCBSCampo, read as an amount. An id without an active row gives zero,
// which looks the same to the caller as a stored zero.
Currency TUtilitarios::GetCSTIBSCBSCampoValor(db::Transaction& ATransacao, int aIDCST, const QString& aCampo)
{
    Consulta c(ATransacao, QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS WHERE ID = :ID AND ATIVO = 'SIM'"));
    c.q.setInt(QStringLiteral("ID"), aIDCST);
    c.q.open();
    const db::Field campo = campoDaTabela(c.q, QStringLiteral("CAD_CST_IBS_CBS"), aCampo);
    return c.q.eof() ? Currency() : campo.asCurrency();
}

Currency TUtilitarios::GetAliquotaNCM(db::Transaction& ATransacao, const QString& aNCM, const QString& aCampo)
{
    const QString ncm = aNCM.trimmed();
    // Without an NCM there is nothing to look up, so the rate is zero and the column name is not
    // checked.
    if (ncm.isEmpty())
        return 0;
    // The table refers to the NCM by CAD_NCM.ID; the code is CAD_NCM.CODIGO.
    Consulta c(ATransacao, QStringLiteral("SELECT R.* FROM REFORMA_TRIBUTARIA_NCM R "
                                          "JOIN CAD_NCM N ON N.ID = R.ID_NCM "
                                          "WHERE N.CODIGO = :NCM AND R.ATIVO = 'SIM'"));
    c.q.setString(QStringLiteral("NCM"), ncm);
    c.q.open();
    // The statement selects only R.*, so aCampo can name columns of REFORMA_TRIBUTARIA_NCM but
    // none of CAD_NCM. As in the CST lookups, a wrong name or a database error is thrown to the
    // caller, while an NCM without an active row gives zero.
    const db::Field campo = campoDaTabela(c.q, QStringLiteral("REFORMA_TRIBUTARIA_NCM"), aCampo);
    return c.q.eof() ? Currency() : campo.asCurrency();
}

// ---- Products and price tables ----

QString TUtilitarios::fncReferenciaNome(db::Transaction& ATransacao, const QString& sReferencia)
{
    // An empty result may mean an unknown reference, a blank description or a failed query;
    // ValidaReferencia is the one that tells whether the reference exists.
    return neutroEmErro(QStringLiteral("fncReferenciaNome"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA"));
        c.q.setString(QStringLiteral("REFERENCIA"), referenciaNormalizada(sReferencia));
        c.q.open();
        return c.q.eof() ? QString() : c.q.field(0).asString().trimmed();
    });
}

bool TUtilitarios::ValidaReferencia(db::Transaction& ATransacao, const QString& sReferencia)
{
    // The neutral value is false, so a database failure makes the reference look invalid rather
    // than accepted.
    return neutroEmErro(QStringLiteral("ValidaReferencia"), false, [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT COUNT(*) AS RETORNO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA"));
        c.q.setString(QStringLiteral("REFERENCIA"), referenciaNormalizada(sReferencia));
        c.q.open();
        // COUNT(*) without grouping returns exactly one row, with 0 when nothing matches, so no
        // eof test is needed before reading it.
        return c.q.field(QStringLiteral("RETORNO")).asInt64() > 0;
    });
}

bool TUtilitarios::ValidaReferenciaTabela(db::Transaction& ATransacao, int nTabela, const QString& sReferencia)
{
    // Both the table's code and the reference must match in the same row: a product that exists in
    // the register but is not listed in price table nTabela gives false.
    return neutroEmErro(QStringLiteral("ValidaReferenciaTabela"), false, [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT COUNT(*) AS RETORNO FROM TPRECO_REFERENCIAS "
                                              "WHERE CODIGO = :CODIGO AND REFERENCIA = :REFERENCIA"));
        c.q.setInt(QStringLiteral("CODIGO"), nTabela);
        c.q.setString(QStringLiteral("REFERENCIA"), referenciaNormalizada(sReferencia));
        c.q.open();
        return c.q.field(QStringLiteral("RETORNO")).asInt64() > 0;
    });
}

double TUtilitarios::RetornaReferenciaPrecoVenda(db::Transaction& ATransacao, const QString& sReferencia)
{
    // Zero stands for an unknown reference and for a failed query as well as for a price stored as
    // zero, so callers should not read it as a confirmed price.
    return neutroEmErro(QStringLiteral("RetornaReferenciaPrecoVenda"), 0.0, [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT PRC_VENDA FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA"));
        c.q.setString(QStringLiteral("REFERENCIA"), referenciaNormalizada(sReferencia));
        c.q.open();
        return c.q.eof() ? 0.0 : c.q.field(0).asDouble();
    });
}

double TUtilitarios::RetornaReferenciaPrecoTabela(db::Transaction& ATransacao, int nTabela, const QString& sReferencia)
{
    // Reads the price from table nTabela alone. There is no fallback to the product's own
    // PRC_VENDA, so a reference that is not in the table gives 0.0; a caller that wants the
    // register price must call RetornaReferenciaPrecoVenda.
    return neutroEmErro(QStringLiteral("RetornaReferenciaPrecoTabela"), 0.0, [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT PRC_VENDA FROM TPRECO_REFERENCIAS "
                                              "WHERE CODIGO = :CODIGO AND REFERENCIA = :REFERENCIA"));
        c.q.setInt(QStringLiteral("CODIGO"), nTabela);
        c.q.setString(QStringLiteral("REFERENCIA"), referenciaNormalizada(sReferencia));
        c.q.open();
        return c.q.eof() ? 0.0 : c.q.field(0).asDouble();
    });
}

int TUtilitarios::GetIDProduto(db::Transaction& ATransacao, const QString& aProduto)
{
    // Searches by reference only, bound exactly as given, so the caller passes it as it is stored.
    // Unlike GetProdutoCampo, it never tries the text as a product code. The result 0 means not
    // found or failed.
    return neutroEmErro(QStringLiteral("GetIDProduto"), 0, [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA"));
        c.q.setString(QStringLiteral("REFERENCIA"), aProduto);
        c.q.open();
        return c.q.eof() ? 0 : c.q.field(0).asInt();
    });
}

QString TUtilitarios::GetProdutoCampo(db::Transaction& ATransacao, const QString& aProduto, const QString& aCampo)
{
    // abrirProduto picks the row by reference or by code, and campoDaTabela then checks the
    // column. A wrong column name is thrown inside the wrapped body, so it is logged and the
    // caller receives an empty text.
    return neutroEmErro(QStringLiteral("GetProdutoCampo"), QString(), [&] {
        db::Query q(ATransacao.database(), ATransacao);
        abrirProduto(q, aProduto);
        const db::Field campo = campoDaTabela(q, QStringLiteral("CAD_PRODUTOS"), aCampo);
        return q.eof() ? QString() : campo.asString().trimmed();
    });
}

int TUtilitarios::GetProdutoCampoInteiro(db::Transaction& ATransacao, const QString& aProduto, const QString& aCampo)
{
    // Integer reading of the same product search; 0 covers a missing product, a wrong column name
    // and a failed query alike.
    return neutroEmErro(QStringLiteral("GetProdutoCampoInteiro"), 0, [&] {
        db::Query q(ATransacao.database(), ATransacao);
        abrirProduto(q, aProduto);
        const db::Field campo = campoDaTabela(q, QStringLiteral("CAD_PRODUTOS"), aCampo);
        return q.eof() ? 0 : campo.asInt();
    });
}

Currency TUtilitarios::GetProdutoCampoValor(db::Transaction& ATransacao, const QString& aProduto, const QString& aCampo)
{
    // Amount reading of the same product search, kept in Currency so that the value does not pass
    // through a double; every failure gives zero.
    return neutroEmErro(QStringLiteral("GetProdutoCampoValor"), Currency(), [&] {
        db::Query q(ATransacao.database(), ATransacao);
        abrirProduto(q, aProduto);
        const db::Field campo = campoDaTabela(q, QStringLiteral("CAD_PRODUTOS"), aCampo);
        return q.eof() ? Currency() : campo.asCurrency();
    });
}

// ---- Customers, carriers, accountants, CFOP and payment forms ----

int TUtilitarios::GetCFOPCliente(db::Transaction& ATransacao, int nCliente)
{
    // The result 0 covers a missing customer and a failure. GetCFOP relies on this: any value that
    // is not above zero sends it on to the company's default CFOP.
    return neutroEmErro(QStringLiteral("GetCFOPCliente"), 0, [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT CFOP FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), nCliente);
        c.q.open();
        return c.q.eof() ? 0 : c.q.field(0).asInt();
    });
}

QString TUtilitarios::GetCFOPDetalhe(db::Transaction& ATransacao, int nCFOP)
{
    // The text is returned in upper case but otherwise as stored, without trimming or a length
    // limit, unlike GetCFOPDescricao, which cuts its text.
    return neutroEmErro(QStringLiteral("GetCFOPDetalhe"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT DETALHE FROM CAD_CFOP WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), nCFOP);
        c.q.open();
        return c.q.eof() ? QString() : c.q.field(0).asString().toUpper();
    });
}

QString TUtilitarios::GetCFOPDescricao(db::Transaction& ATransacao, int nCFOP)
{
    return neutroEmErro(QStringLiteral("GetCFOPDescricao"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT DESCRICAO FROM CAD_CFOP WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), nCFOP);
        c.q.open();
        // The cut comes after the upper-casing because that can lengthen a text ("ß" becomes
        // "SS"); in this order the result never exceeds 60 characters.
        return c.q.eof() ? QString() : c.q.field(0).asString().toUpper().left(60);
    });
}

QString TUtilitarios::GetClienteCampo(db::Transaction& ATransacao, int nCliente, const QString& slCampo)
{
    // Customers are found by code only. The value is trimmed, and a wrong column name is logged
    // and gives an empty text, the same as a customer that does not exist.
    return neutroEmErro(QStringLiteral("GetClienteCampo"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT * FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), nCliente);
        c.q.open();
        const db::Field campo = campoDaTabela(c.q, QStringLiteral("CAD_CLIENTES"), slCampo);
        return c.q.eof() ? QString() : campo.asString().trimmed();
    });
}

QString TUtilitarios::GetTransportadoraCampo(db::Transaction& ATransacao, int nTransportadora, const QString& slCampo)
{
    // Follows GetClienteCampo on the carrier table: the column is checked even when the carrier is
    // missing, and every failure ends in an empty text.
    return neutroEmErro(QStringLiteral("GetTransportadoraCampo"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT * FROM CAD_TRANSPORTADORA WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), nTransportadora);
        c.q.open();
        const db::Field campo = campoDaTabela(c.q, QStringLiteral("CAD_TRANSPORTADORA"), slCampo);
        return c.q.eof() ? QString() : campo.asString().trimmed();
    });
}

QString TUtilitarios::GetCNPJContador(db::Transaction& ATransacao, int nContabilidade)
{
    return neutroEmErro(QStringLiteral("GetCNPJContador"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT CNPJ FROM CONTADOR WHERE CODIGO = :ID"));
        c.q.setInt(QStringLiteral("ID"), nContabilidade);
        c.q.open();
        // The number is returned as stored, with whatever punctuation it has; soDigitos is applied
        // only in GetCNPJFabricante.
        return c.q.eof() ? QString() : c.q.field(0).asString();
    });
}

QString TUtilitarios::GetCNPJFabricante(db::Transaction& ATransacao, const QString& aProduto)
{
    // A blank product is answered before any query; otherwise codigoDoTexto would turn it into 0
    // and search for that code.
    if (aProduto.trimmed().isEmpty())
        return {};
    return neutroEmErro(QStringLiteral("GetCNPJFabricante"), QString(), [&] {
        // The product's supplier is a row of the supplier register.
        Consulta c(ATransacao, QStringLiteral("SELECT F.CPF_CNPJ FROM CAD_PRODUTOS P "
                                              "JOIN CAD_FORNECEDOR F ON F.CODIGO = P.FORNECEDOR "
                                              "WHERE P.CODIGO = :CODIGO AND P.FORNECEDOR > 0"));
        // The product is identified by its code here, never by its reference, so a text such as
        // "AB-10" is searched as code 0. The inner join also gives no row when the product has no
        // supplier or its supplier is not registered.
        c.q.setInt(QStringLiteral("CODIGO"), codigoDoTexto(aProduto));
        c.q.open();
        return c.q.eof() ? QString() : soDigitos(c.q.field(0).asString());
    });
}

QString TUtilitarios::GetFormaPagamento(db::Transaction& ATransacao, int aID)
{
    // The name is returned exactly as stored; an unknown id and a failed query both give an empty
    // text.
    return neutroEmErro(QStringLiteral("GetFormaPagamento"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), aID);
        c.q.open();
        return c.q.eof() ? QString() : c.q.field(0).asString();
    });
}

QString TUtilitarios::GetTipoPagamento(db::Transaction& ATransacao, int aIDPagamento)
{
    return neutroEmErro(QStringLiteral("GetTipoPagamento"), QString(), [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT TIPO_PAGAMENTO FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), aIDPagamento);
        c.q.open();
        // Upper-cased so that callers can compare the type without regard to how it was typed; it
        // is not trimmed.
        return c.q.eof() ? QString() : c.q.field(0).asString().toUpper();
    });
}

// True means that the customer is blocked, not that the credit is approved. An unknown customer
// and a failed query give false, the same answer as a customer who is not blocked.
bool TUtilitarios::ChecarCreditoCliente(db::Transaction& ATransacao, int nCliente)
{
    return neutroEmErro(QStringLiteral("ChecarCreditoCliente"), false, [&] {
        Consulta c(ATransacao, QStringLiteral("SELECT BLOQUEADO FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
        c.q.setInt(QStringLiteral("CODIGO"), nCliente);
        c.q.open();
        if (c.q.eof())
            return false;
        // The flag is accepted in both its short and long forms, whatever the case or outer
        // spaces: " sim " and "s" both count as blocked, and any other content does not.
        const QString bloqueado = c.q.field(0).asString().trimmed().toUpper();
        return bloqueado == QLatin1String("S") || bloqueado == QLatin1String("SIM");
    });
}

// ---- Last purchase of a product ----

std::optional<TCompraItemFiscal> TUtilitarios::GetCompraItemFiscal(db::Transaction& ATransacao, const QString& aProduto)
{
    if (aProduto.trimmed().isEmpty())
        return std::nullopt;
    // The neutral value is spelled out as an empty optional because T is deduced from it; a bare
    // std::nullopt would give the wrong type. The lambda names its return type for a similar
    // reason, since it returns both std::nullopt and an item.
    return neutroEmErro(QStringLiteral("GetCompraItemFiscal"), std::optional<TCompraItemFiscal>(),
                        [&]() -> std::optional<TCompraItemFiscal> {
        Consulta produto(ATransacao, QStringLiteral("SELECT FIRST 1 CODIGO, CODIGO_FABRICANTE FROM CAD_PRODUTOS "
                                                    "WHERE CODIGO = :IDCODIGO"));
        // As in GetCNPJFabricante, the text is read as a product code and not as a reference.
        produto.q.setInt(QStringLiteral("IDCODIGO"), codigoDoTexto(aProduto));
        produto.q.open();
        if (produto.q.eof())
            return std::nullopt;
        const int codigoProduto = produto.q.field(0).asInt();
        const QString codigoFabricante = produto.q.field(1).asString().trimmed();

        // The latest purchase item linked to the product (the purchase entry keeps the link in
        // IDPRODUTO and writes the company's own reference into PRODUTO); an item never linked
        // is still found by the supplier's code.
        Consulta c(ATransacao, QStringLiteral("SELECT FIRST 1 * FROM COMPRAS_ITENS WHERE IDPRODUTO = :IDPRODUTO "
                                              "ORDER BY DATAENTRADA DESC NULLS LAST, ID DESC"));
        // Items with a date come first, newest first, and undated ones are taken only when there
        // is no other. Among items of the same date the highest ID wins.
        c.q.setInt(QStringLiteral("IDPRODUTO"), codigoProduto);
        c.q.open();
        if (c.q.eof()) {
            // An empty supplier's code must stop here, because searching with it could match
            // purchase items whose PRODUTO is blank and belong to other products.
            if (codigoFabricante.isEmpty())
                return std::nullopt;
            c.q.close();
            // Used only when no item is linked to the product. The subquery finds the latest entry
            // date for this code; if the code has no item, or only undated ones, the maximum is
            // null, the comparison matches nothing and the result is empty.
            c.q.setSql(QStringLiteral("SELECT FIRST 1 * FROM COMPRAS_ITENS "
                                      "WHERE DATAENTRADA = (SELECT MAX(DATAENTRADA) FROM COMPRAS_ITENS "
                                      "WHERE PRODUTO = :SPRODUTO) AND PRODUTO = :SPRODUTO"));
            c.q.setString(QStringLiteral("SPRODUTO"), codigoFabricante);
            c.q.open();
            if (c.q.eof())
                return std::nullopt;
        }
        // Reads from the row that c.q stands on, whichever of the two searches found it. Both
        // select every column of COMPRAS_ITENS, so the filling below need not know which one
        // answered.
        auto valor = [&](const char* coluna) { return c.q.field(QString::fromLatin1(coluna)).asCurrency(); };

        TCompraItemFiscal item;
        item.ID = c.q.field(QStringLiteral("CODIGO")).asInt();
        item.CodFabricante = c.q.field(QStringLiteral("PRODUTO")).asString();
        item.Descricao = c.q.field(QStringLiteral("DESCRICAO")).asString();
        // Filled before the per-unit values because it is their divisor. The percentages that
        // follow are copied unchanged, as a rate does not depend on the quantity.
        item.QTDE = valor("QUANTIDADE");
        item.PICMS = valor("ICMS");
        item.PICMSST = valor("PICMSST");
        item.PST = valor("PST");
        item.PREDBCEfet = valor("PREDBCEFET");
        item.PICMSEfet = valor("PICMSEFET");
        item.PREDBCST = valor("PREDBCST");
        // The stored values are of the whole line; the documents want them per unit.
        if (item.QTDE > 0) {
            // A line with QUANTIDADE 12 and ICMS_VALOR 36.00 gives a VICMS of 3.00 for each unit.
            auto porUnidade = [&](const char* coluna) { return valor(coluna) / item.QTDE; };
            item.VICMS = porUnidade("ICMS_VALOR");
            item.VBCST = porUnidade("VBCST");
            item.VICMSST = porUnidade("VICMSST");
            item.VBCSTRet = porUnidade("VBCSTRET");
            item.VICMSSTRet = porUnidade("VICMSSTRET");
            item.VICMSSubstituto = porUnidade("VICMSSUBSTITUTO");
            item.VBCEfet = porUnidade("VBCEFET");
            item.VICMSEfet = porUnidade("VICMSEFET");
        }
        return item;
    });
}

std::optional<TCompraItemFiscal> TUtilitarios::GetItemFiscal(db::Transaction& ATransacao, const QString& aProduto)
{
    // Plain second name for GetCompraItemFiscal, with the same result and the same empty optional
    // when nothing is found.
    return GetCompraItemFiscal(ATransacao, aProduto);
}

} // namespace tolv::app
