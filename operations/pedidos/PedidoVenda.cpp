/*
 * Keeps one sales order in memory as a header and its lines, and carries each change to the
 * database under the same sequence: check the input, open a transaction, check the user and lock
 * the order, write, confirm. After a line changes, CalcularTotais has the database work out the
 * amounts and reads them back, so the line list in memory is replaced, not patched. The header
 * must have its code before a line can be written, because the lines are keyed by company, order
 * code and line number. Refusals the user can mend come back as TResultado; an order that may not
 * be changed raises an exception.
 */
#include "operations/pedidos/PedidoVenda.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/EstoqueController.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <cmath>

namespace tolv::operations {

namespace {

// An id of 0 or below means "not chosen" in the header and line structs, so it goes to the
// database as NULL and not as a reference to a record 0.
QVariant InteiroOuNulo(int AValor) { return AValor > 0 ? QVariant(AValor) : QVariant(); }
// A default QDate is invalid; binding NULL for it keeps an unfilled delivery date empty in the
// table.
QVariant DataOuNula(const QDate& AData) { return AData.isValid() ? QVariant(AData) : QVariant(); }

// Expects the row shape of LerItens: the columns of PEDIDOS_ITENS plus the computed CASAS_QTD,
// which that statement adds from the product.
TPedidoItem LerItem(const db::Query& q)
{
    TPedidoItem i;
    i.ITEM = q.field(QStringLiteral("ITEM")).asInt();
    i.ID_PRODUTO = q.field(QStringLiteral("ID_PRODUTO")).asInt();
    i.REFERENCIA = q.field(QStringLiteral("REFERENCIA")).asString();
    i.DESCRICAO = q.field(QStringLiteral("DESCRICAO")).asString();
    i.NCM = q.field(QStringLiteral("NCM")).asString();
    i.CFOP = q.field(QStringLiteral("CFOP")).asInt();
    i.QTDE = q.field(QStringLiteral("QTDE")).asDouble();
    i.VLR_UNIT = q.field(QStringLiteral("VLR_UNIT")).asDouble();
    i.DESCONTO = q.field(QStringLiteral("DESCONTO")).asDouble();
    i.VLR_DESCONTO = q.field(QStringLiteral("VLR_DESCONTO")).asDouble();
    i.VLR_TOTAL = q.field(QStringLiteral("VLR_TOTAL")).asDouble();
    i.CASAS_QTD = q.field(QStringLiteral("CASAS_QTD")).asInt();
    return i;
}

QString Valor(const core::Currency& AValor) { return AValor.formatBR(2); }

} // namespace

// Ok gives an empty text. The switch has no default, so compilers can warn when a new result lacks
// its message; the return after it covers only values outside the enumeration.
QString TPedidoVenda::TextoDoResultado(TResultado AResultado)
{
    switch (AResultado) {
    case TResultado::Ok: return {};
    case TResultado::SemCliente: return QStringLiteral("Selecione um cliente antes de adicionar produtos");
    case TResultado::SemFormaPagamento: return QStringLiteral("Selecione a forma de pagamento antes de adicionar produtos");
    case TResultado::NCMInvalido: return QStringLiteral("Corrija no cadastro do produto.");
    case TResultado::ProdutoInexistente: return QStringLiteral("Produto não tem no estoque.");
    case TResultado::SemCabecalho: return QStringLiteral("Primeiro você deve preencher os Dados Principais do Pedido.");
    case TResultado::ClienteObrigatorio: return QStringLiteral("Campo Cliente é obrigatório");
    case TResultado::FormaPagtoObrigatoria: return QStringLiteral("Campo Forma de Pagamento é obrigatório");
    case TResultado::SemItens: return QStringLiteral("É necessário adicionar pelo menos um produto ao pedido");
    case TResultado::QuantidadeInvalida: return QStringLiteral("A quantidade deve ser maior que zero.");
    }
    return {};
}

// Starting with Novo means the object holds a valid unsaved order from the outset. It reads both
// sessions, so the company and the user must already be selected when the object is built.
TPedidoVenda::TPedidoVenda(db::Database& ABanco) : FBanco(ABanco) { Novo(); }

// The status is judged before the documents, so a closed order gets the status message even if a
// document also holds it. A NULL status counts as open. With ATravar the row lock lasts until
// ATransacao ends, so the answer stays true only for writes made in that same transaction.
QString TPedidoVenda::RecusaAlteracao(db::Transaction& ATransacao, int ACodigo, bool ATravar)
{
    db::Query q(ATransacao.database(), ATransacao,
                ATravar ? QStringLiteral("SELECT COALESCE(STATUS, 'ABERTO') FROM PEDIDOS WHERE CODIGO = :CODIGO WITH LOCK")
                        : QStringLiteral("SELECT COALESCE(STATUS, 'ABERTO') FROM PEDIDOS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.open();
    if (q.eof())
        return QStringLiteral("Pedido %1 não encontrado.").arg(ACodigo);
    // The value is trimmed so that padding blanks do not defeat the comparisons below.
    const QString status = q.field(0).asString().trimmed();
    q.close();
    if (status == u"FATURADO")
        return QStringLiteral("Não é possível alterar Pedido Faturado!");
    if (status == u"CANCELADO")
        return QStringLiteral("Não é possível alterar Pedido Cancelado!");
    // The order code is filled in before the document's name, so a percent sign in that name is
    // not taken for a placeholder.
    if (const QString documento = app::TUtilitarios::DocumentoQueSeguraPedido(ATransacao, ACodigo); !documento.isEmpty())
        return QStringLiteral("O pedido %1 está na %2, ainda não concluída: não pode ser alterado enquanto ela o tiver.")
            .arg(ACodigo)
            .arg(documento);
    return {};
}

// FIncluindo does not change when the header is saved: an order begun by Novo keeps asking for the
// right to include for all its later lines and edits, until Carregar opens an order. A user who
// may include but not alter can therefore finish the order just begun.
void TPedidoVenda::ExigirUsuario(db::Transaction& ATransacao) const
{
    app::ExigirUsuarioNaEscrita(ATransacao, QStringLiteral("FrmPedidoVendas"),
                                FIncluindo ? QStringLiteral("INCLUIR") : QStringLiteral("ALTERAR"),
                                FIncluindo ? QStringLiteral("incluir pedidos") : QStringLiteral("alterar o pedido"),
                                QStringLiteral("Cadastro de Pedido Venda"));
}

// Call it first inside the transaction that will do the write, as its lock ends with that
// transaction. The user is checked before the row is locked, so a user without the right does not
// hold up others. An unsaved order has code 0 and would be reported as not found, which is why the
// callers test Salvo() first.
void TPedidoVenda::ConferirAlteravel(db::Transaction& ATransacao) const
{
    ExigirUsuario(ATransacao);
    if (const QString recusa = RecusaAlteracao(ATransacao, FCabecalho.CODIGO, true); !recusa.isEmpty())
        throw core::InvalidOperation(recusa);
}

// Read from the session at each call; it is not the company stored in the order's header.
int TPedidoVenda::Empresa() const { return app::SessaoEmpresa().DadosEmpresa().EMPRESA; }

void TPedidoVenda::Novo()
{
    FIncluindo = true;
    // Replacing the whole struct also puts CODIGO back to 0, which makes Salvo() false and lets
    // SalvarCabecalho insert again.
    FCabecalho = TPedidoCabecalho{};
    FCabecalho.EMPRESA = Empresa();
    FCabecalho.SITUACAO = QStringLiteral("NORMAL");
    FCabecalho.STATUS = QStringLiteral("ABERTO");
    FCabecalho.APROVADO = QStringLiteral("NAO");
    FCabecalho.DATA = QDate::currentDate();
    FCabecalho.TIPO = QStringLiteral("VENDA");
    FCabecalho.DATA_CRIACAO = QDateTime::currentDateTime();
    // Copied and not read from the clock a second time, so both stamps of a new order are equal.
    FCabecalho.DATA_ATUALIZACAO = FCabecalho.DATA_CRIACAO;
    FCabecalho.USUARIO_CRIACAO = app::SessaoUsuario().NomeUsuario();
    FItens.clear();
}

// Only the code is set here; Reler takes the rest from the row, including the company, which may
// differ from the one the session has selected.
void TPedidoVenda::Carregar(int ACodigo)
{
    FIncluindo = false;
    FCabecalho.CODIGO = ACodigo;
    Reler();
}

// The header must be read first, because LerItens filters by the company and code found in it.
// Header edits not yet written are lost; RelerTotais is the variant that keeps them.
void TPedidoVenda::Reler()
{
    FCabecalho = LerCabecalho(FCabecalho.CODIGO);
    FItens = LerItens();
}

// Copies just the four amounts the database keeps. If the customer was changed from 5 to 7 on the
// screen and a line is then added, the row still says 5, but the header in memory stays at 7 until
// GravarCabecalho writes it.
void TPedidoVenda::RelerTotais()
{
    const TPedidoCabecalho lido = LerCabecalho(FCabecalho.CODIGO);
    FCabecalho.QTDE_TOTAL = lido.QTDE_TOTAL;
    FCabecalho.VLR_PRODUTOS = lido.VLR_PRODUTOS;
    FCabecalho.VLR_DESCONTO = lido.VLR_DESCONTO;
    FCabecalho.VLR_TOTAL = lido.VLR_TOTAL;
    FItens = LerItens();
}

// Fills a local struct and returns it, so when the order is missing the exception leaves the
// caller's header as it was.
TPedidoCabecalho TPedidoVenda::LerCabecalho(int ACodigo) const
{
    app::TTransacaoIniciada t(FBanco);
    db::Query q(FBanco, *t, QStringLiteral("SELECT * FROM PEDIDOS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.open();
    if (q.eof())
        throw core::InvalidOperation(QStringLiteral("Pedido %1 não encontrado.").arg(ACodigo));
    TPedidoCabecalho c;
    c.CODIGO = q.field(QStringLiteral("CODIGO")).asInt();
    c.EMPRESA = q.field(QStringLiteral("EMPRESA")).asInt();
    c.CLIENTE = q.field(QStringLiteral("CLIENTE")).asInt();
    c.VENDEDOR = q.field(QStringLiteral("VENDEDOR")).asInt();
    c.FORMAPAGTO = q.field(QStringLiteral("FORMAPAGTO")).asInt();
    c.TABELA = q.field(QStringLiteral("TABELA")).asInt();
    c.DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    c.DATA = q.field(QStringLiteral("DATA")).asDate();
    c.DATA_ENTREGA = q.field(QStringLiteral("DATA_ENTREGA")).asDate();
    c.TIPO = q.field(QStringLiteral("TIPO")).asString();
    c.STATUS = q.field(QStringLiteral("STATUS")).asString();
    c.SITUACAO = q.field(QStringLiteral("SITUACAO")).asString();
    c.APROVADO = q.field(QStringLiteral("APROVADO")).asString();
    c.OBSERVACAO = q.field(QStringLiteral("OBSERVACAO")).asString();
    c.DATA_CRIACAO = q.field(QStringLiteral("DATA_CRIACAO")).asDateTime();
    c.DATA_ATUALIZACAO = q.field(QStringLiteral("DATA_ATUALIZACAO")).asDateTime();
    c.USUARIO_CRIACAO = q.field(QStringLiteral("USUARIO_CRIACAO")).asString();
    c.QTDE_TOTAL = q.field(QStringLiteral("QTDE_TOTAL")).asDouble();
    c.VLR_PRODUTOS = q.field(QStringLiteral("VLR_PRODUTOS")).asDouble();
    c.VLR_DESCONTO = q.field(QStringLiteral("VLR_DESCONTO")).asDouble();
    c.VLR_TOTAL = q.field(QStringLiteral("VLR_TOTAL")).asDouble();
    t.Confirmar();
    return c;
}

// The LEFT JOIN keeps lines whose product is not set or no longer registered; an inner join would
// drop them from the screen and from the totals that CalcularTotais sums.
QList<TPedidoItem> TPedidoVenda::LerItens() const
{
    app::TTransacaoIniciada t(FBanco);
    db::Query q(FBanco, *t, QStringLiteral("SELECT I.*, ") + masterdata::SqlCasasQuantidade(QStringLiteral("PRO"))
                                           + QStringLiteral(" AS CASAS_QTD FROM PEDIDOS_ITENS I LEFT JOIN CAD_PRODUTOS PRO ON "
                                                            "PRO.CODIGO = I.ID_PRODUTO WHERE I.EMPRESA = :EMPRESA AND "
                                                            "I.CODIGO = :CODIGO ORDER BY I.ITEM"));
    q.setInt(QStringLiteral("EMPRESA"), FCabecalho.EMPRESA);
    q.setInt(QStringLiteral("CODIGO"), FCabecalho.CODIGO);
    QList<TPedidoItem> itens;
    for (q.open(); !q.eof(); q.next())
        itens << LerItem(q);
    t.Confirmar();
    return itens;
}

// Inserts once per order: with a code already assigned it returns Ok without writing, which is why
// AdicionarItem can call it before each product. Later header edits go through GravarCabecalho.
TPedidoVenda::TResultado TPedidoVenda::SalvarCabecalho()
{
    if (Salvo())
        return TResultado::Ok;
    if (FCabecalho.CLIENTE <= 0)
        return TResultado::SemCliente;
    if (FCabecalho.FORMAPAGTO <= 0)
        return TResultado::SemFormaPagamento;
    app::TTransacaoIniciada t(FBanco);
    // Only the user is checked, as there is no row yet to lock or to find closed.
    ExigirUsuario(*t);
    db::Query q(FBanco, *t,
                QStringLiteral("INSERT INTO PEDIDOS (EMPRESA, CLIENTE, VENDEDOR, FORMAPAGTO, TABELA, DOCUMENTO, DATA, "
                               "DATA_ENTREGA, TIPO, STATUS, SITUACAO, APROVADO, OBSERVACAO, DATA_CRIACAO, "
                               "DATA_ATUALIZACAO, USUARIO_CRIACAO) VALUES (:EMPRESA, :CLIENTE, :VENDEDOR, :FORMAPAGTO, "
                               ":TABELA, :DOCUMENTO, :DATA, :DATA_ENTREGA, :TIPO, :STATUS, :SITUACAO, :APROVADO, "
                               ":OBSERVACAO, :DATA_CRIACAO, :DATA_ATUALIZACAO, :USUARIO_CRIACAO) RETURNING CODIGO"));
    q.setInt(QStringLiteral("EMPRESA"), FCabecalho.EMPRESA);
    q.setInt(QStringLiteral("CLIENTE"), FCabecalho.CLIENTE);
    q.setParam(QStringLiteral("VENDEDOR"), InteiroOuNulo(FCabecalho.VENDEDOR));
    q.setInt(QStringLiteral("FORMAPAGTO"), FCabecalho.FORMAPAGTO);
    q.setParam(QStringLiteral("TABELA"), InteiroOuNulo(FCabecalho.TABELA));
    q.setString(QStringLiteral("DOCUMENTO"), FCabecalho.DOCUMENTO);
    q.setParam(QStringLiteral("DATA"), DataOuNula(FCabecalho.DATA));
    q.setParam(QStringLiteral("DATA_ENTREGA"), DataOuNula(FCabecalho.DATA_ENTREGA));
    q.setString(QStringLiteral("TIPO"), FCabecalho.TIPO);
    q.setString(QStringLiteral("STATUS"), FCabecalho.STATUS);
    q.setString(QStringLiteral("SITUACAO"), FCabecalho.SITUACAO);
    q.setString(QStringLiteral("APROVADO"), FCabecalho.APROVADO);
    q.setString(QStringLiteral("OBSERVACAO"), FCabecalho.OBSERVACAO);
    q.setDateTime(QStringLiteral("DATA_CRIACAO"), FCabecalho.DATA_CRIACAO);
    q.setDateTime(QStringLiteral("DATA_ATUALIZACAO"), FCabecalho.DATA_ATUALIZACAO);
    q.setString(QStringLiteral("USUARIO_CRIACAO"), FCabecalho.USUARIO_CRIACAO);
    q.execute();
    // The code is taken while the statement is still open but reaches the header only after the
    // commit. If the commit fails, Salvo() stays false and the order can be saved again.
    const int codigo = q.field(QStringLiteral("CODIGO")).asInt();
    t.Confirmar();
    FCabecalho.CODIGO = codigo;
    // Reads the row back so that memory holds what the database stored, including values it may
    // have filled in itself.
    Reler();
    return TResultado::Ok;
}

// Does nothing for an unsaved order, whose header goes in through SalvarCabecalho.
void TPedidoVenda::GravarCabecalho()
{
    if (!Salvo())
        return;
    app::TTransacaoIniciada t(FBanco);
    ConferirAlteravel(*t);
    // Company, type, status, approval and creation data are left out on purpose of the column
    // list: changing them in Cabecalho() has no effect on a saved order. The update stamp comes
    // from the database clock.
    db::Query q(FBanco, *t,
                QStringLiteral("UPDATE PEDIDOS SET CLIENTE = :CLIENTE, VENDEDOR = :VENDEDOR, FORMAPAGTO = :FORMAPAGTO, "
                               "TABELA = :TABELA, DOCUMENTO = :DOCUMENTO, DATA = :DATA, DATA_ENTREGA = :DATA_ENTREGA, "
                               "OBSERVACAO = :OBSERVACAO, DATA_ATUALIZACAO = CURRENT_TIMESTAMP WHERE CODIGO = :CODIGO"));
    q.setParam(QStringLiteral("CLIENTE"), InteiroOuNulo(FCabecalho.CLIENTE));
    q.setParam(QStringLiteral("VENDEDOR"), InteiroOuNulo(FCabecalho.VENDEDOR));
    q.setParam(QStringLiteral("FORMAPAGTO"), InteiroOuNulo(FCabecalho.FORMAPAGTO));
    q.setParam(QStringLiteral("TABELA"), InteiroOuNulo(FCabecalho.TABELA));
    q.setString(QStringLiteral("DOCUMENTO"), FCabecalho.DOCUMENTO);
    q.setParam(QStringLiteral("DATA"), DataOuNula(FCabecalho.DATA));
    q.setParam(QStringLiteral("DATA_ENTREGA"), DataOuNula(FCabecalho.DATA_ENTREGA));
    q.setString(QStringLiteral("OBSERVACAO"), FCabecalho.OBSERVACAO);
    q.setInt(QStringLiteral("CODIGO"), FCabecalho.CODIGO);
    q.execute();
    t.Confirmar();
}

// Only the first star separates: "3*PARAFUSO" gives "PARAFUSO", "2*3*AB" gives "3*AB", and "ABC*"
// gives an empty term. What stands before the star is dropped here, so a caller that needs it must
// read it from the original text.
QString TPedidoVenda::TermoPesquisa(const QString& ATexto)
{
    QString texto = ATexto.trimmed();
    const qsizetype estrela = texto.indexOf(QLatin1Char('*'));
    if (estrela >= 0)
        texto = texto.mid(estrela + 1).trimmed();
    return texto.left(1000);
}

// Its answer chooses between the two statements of SqlPesquisa.
bool TPedidoVenda::TermoNumerico(const QString& ATermo) { return app::TUtilitarios::EhNumero(ATermo); }

// The text is built only from fixed pieces and the two flags. :EMP and :TERMO occur more than once
// in it but are bound once each by name, so a new branch must keep those names.
QString TPedidoVenda::SqlPesquisa(bool AEstoqueNegativoPermitido, bool ATermoNumerico)
{
    // Both branches of the UNION use this same list, as they must match column by column.
    // DESCRICAO has to stay second, because the UNION is sorted by position (ORDER BY 2).
    const QString colunas = QStringLiteral(
        "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, PRO.CODIGO_BARRA, PRO.ID_NCM, PRO.REFERENCIA, "
        "PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE, ")
        + masterdata::SqlCasasQuantidade(QStringLiteral("PRO")) + QStringLiteral(" AS CASAS_QTD ");
    // Also shared by both branches, so a condition added here applies to matches by reference and
    // by barcode alike.
    QString filtro = QStringLiteral(" WHERE (PRO.EMPRESA = :EMP)");
    if (!AEstoqueNegativoPermitido)
        filtro += QStringLiteral(" AND (PRO.ESTOQUESALDO > 0)");
    filtro += QStringLiteral(" AND (PRO.ATIVO = 'SIM')");
    if (!ATermoNumerico)
        return colunas + QStringLiteral("FROM CAD_PRODUTOS PRO") + filtro
               + QStringLiteral(" AND ((PRO.DESCRICAO STARTING WITH :TERMO) OR (PRO.REFERENCIA STARTING WITH :TERMO))"
                                " ORDER BY PRO.DESCRICAO");
    // Digits: the reference or any of the product's barcodes. The two conditions sit on different
    // tables, so each gets a branch of its own that its index serves; a product found both ways, or
    // through several barcodes, is listed once.
    return colunas + QStringLiteral("FROM CAD_PRODUTOS PRO") + filtro
           + QStringLiteral(" AND (PRO.REFERENCIA STARTING WITH :TERMO) UNION ") + colunas
           + QStringLiteral("FROM CAD_PRODUTOS_CODBARRAS CB INNER JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = CB.ID_PRODUTO")
           + filtro + QStringLiteral(" AND (CB.COD_BARRAS STARTING WITH :TERMO) ORDER BY 2");
}

// Cuts the text with TermoPesquisa just as the search does, so the explanation is about the very
// term that found nothing.
QString TPedidoVenda::ProdutoInativoDaPesquisa(const QString& ATexto) const
{
    app::TTransacaoIniciada t(FBanco);
    const QString recusa = app::TUtilitarios::RecusaProdutoInativoDaPesquisa(*t, TermoPesquisa(ATexto));
    t.Confirmar();
    return recusa;
}

QList<TProdutoPesquisa> TPedidoVenda::PesquisarProdutos(const QString& ATexto) const
{
    const QString termo = TermoPesquisa(ATexto);
    // Only "NAO", in upper or lower case and with or without blanks around it, limits the list to
    // products in stock; an empty setting or another value lists them all.
    const bool estoqueNegativo =
        app::SessaoEmpresa().DadosEmpresa().CONF_ESTOQUENEGATIVO.trimmed().toUpper() != QLatin1String("NAO");
    app::TTransacaoIniciada t(FBanco);
    db::Query q(FBanco, *t, SqlPesquisa(estoqueNegativo, TermoNumerico(termo)));
    q.setInt(QStringLiteral("EMP"), Empresa());
    q.setString(QStringLiteral("TERMO"), termo);
    QList<TProdutoPesquisa> produtos;
    for (q.open(); !q.eof(); q.next()) {
        TProdutoPesquisa p;
        p.CODIGO = q.field(QStringLiteral("CODIGO")).asInt();
        p.DESCRICAO = q.field(QStringLiteral("DESCRICAO")).asString();
        p.REFERENCIA = q.field(QStringLiteral("REFERENCIA")).asString();
        p.CODIGO_BARRA = q.field(QStringLiteral("CODIGO_BARRA")).asString();
        p.ID_NCM = q.field(QStringLiteral("ID_NCM")).asString();
        p.UNIDADE = q.field(QStringLiteral("UNIDADE")).asString();
        p.ESTOQUESALDO = q.field(QStringLiteral("ESTOQUESALDO")).asDouble();
        p.PRC_VENDA = q.field(QStringLiteral("PRC_VENDA")).asDouble();
        p.CASAS_QTD = q.field(QStringLiteral("CASAS_QTD")).asInt();
        produtos << p;
    }
    t.Confirmar();
    return produtos;
}

// Works on the caller's line in place. A price above zero is taken as final: nothing is looked up,
// and the quantity is not examined either, which leaves that check to GravarItem.
TPedidoVenda::TResultado TPedidoVenda::ConferirLinha(TPedidoItem& AItem) const
{
    if (AItem.VLR_UNIT > 0)
        return TResultado::Ok;
    app::TTransacaoIniciada t(FBanco);
    // The normalised reference serves the lookups only; the line keeps its own spelling.
    const QString referencia = AItem.REFERENCIA.trimmed().toUpper();
    if (!app::TUtilitarios::ValidaReferencia(*t, referencia))
        return TResultado::ProdutoInexistente;
    // The minimum applies only to a line without a price: 0.5 at price 0 becomes 1, while 0.5 at
    // price 10 has already returned above unchanged.
    if (AItem.QTDE < 1)
        AItem.QTDE = 1;
    AItem.DESCRICAO = app::TUtilitarios::fncReferenciaNome(*t, referencia);
    AItem.VLR_UNIT = app::TUtilitarios::RetornaReferenciaPrecoVenda(*t, referencia);
    // The table's price replaces the product's only where the table lists the reference: with
    // 10.00 on the product and 8.50 in the table the line gets 8.50, and without an entry it stays
    // at 10.00.
    if (FCabecalho.TABELA > 0 && app::TUtilitarios::ValidaReferenciaTabela(*t, FCabecalho.TABELA, referencia))
        AItem.VLR_UNIT = app::TUtilitarios::RetornaReferenciaPrecoTabela(*t, FCabecalho.TABELA, referencia);
    t.Confirmar();
    return TResultado::Ok;
}

TPedidoVenda::TResultado TPedidoVenda::GravarItem(const TPedidoItem& AItem)
{
    if (!Salvo())
        return TResultado::SemCabecalho;
    // ConferirLinha may fill in description, quantity and price, so it gets a copy; the caller
    // sees the completed line only in Itens() afterwards.
    TPedidoItem item = AItem;
    const TResultado conferencia = ConferirLinha(item);
    if (conferencia != TResultado::Ok)
        return conferencia;
    // Tested after ConferirLinha, which may have raised the quantity: 0 at price 0 has become 1
    // and passes, 0 at price 10 is refused. Written as a negation so that a NaN is refused too.
    if (!(item.QTDE > 0))
        return TResultado::QuantidadeInvalida;
    app::TTransacaoIniciada t(FBanco);
    ConferirAlteravel(*t);
    // Company, order and line number decide: an existing line is overwritten, an unknown number is
    // inserted. VLR_DESCONTO and VLR_TOTAL are not written here; they are read back from the row.
    db::Query q(FBanco, *t,
                QStringLiteral("UPDATE OR INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO, REFERENCIA, "
                               "DESCRICAO, NCM, CFOP, QTDE, VLR_UNIT, DESCONTO, DATA_ATUALIZACAO) VALUES (:EMPRESA, "
                               ":CODIGO, :ITEM, :ID_PRODUTO, :REFERENCIA, :DESCRICAO, :NCM, :CFOP, :QTDE, :VLR_UNIT, "
                               ":DESCONTO, CURRENT_TIMESTAMP) MATCHING (EMPRESA, CODIGO, ITEM)"));
    q.setInt(QStringLiteral("EMPRESA"), FCabecalho.EMPRESA);
    q.setInt(QStringLiteral("CODIGO"), FCabecalho.CODIGO);
    q.setInt(QStringLiteral("ITEM"), item.ITEM);
    q.setParam(QStringLiteral("ID_PRODUTO"), InteiroOuNulo(item.ID_PRODUTO));
    q.setString(QStringLiteral("REFERENCIA"), item.REFERENCIA);
    q.setString(QStringLiteral("DESCRICAO"), item.DESCRICAO);
    q.setString(QStringLiteral("NCM"), item.NCM);
    q.setParam(QStringLiteral("CFOP"), item.CFOP);
    q.setDouble(QStringLiteral("QTDE"), item.QTDE);
    q.setDouble(QStringLiteral("VLR_UNIT"), item.VLR_UNIT);
    q.setDouble(QStringLiteral("DESCONTO"), item.DESCONTO);
    q.execute();
    t.Confirmar();
    // Must follow the commit, since CalcularTotais reads in transactions of its own, which do not
    // see uncommitted lines.
    CalcularTotais();
    return TResultado::Ok;
}

// Checks the product, then either raises an existing line or builds a new one. AClienteDigitado
// serves only to find the CFOP; the customer saved with the order is the header's. The header
// stays saved even if the product is refused afterwards.
TPedidoVenda::TResultado TPedidoVenda::AdicionarItem(const TProdutoPesquisa& AProduto, int AClienteDigitado)
{
    const TResultado cabecalho = SalvarCabecalho();
    if (cabecalho != TResultado::Ok)
        return cabecalho;
    {
        app::TTransacaoIniciada t(FBanco);
        // Listed active, maybe deactivated since: the register as it is now.
        if (const QString inativo = app::TUtilitarios::RecusaProdutoInativo(*t, AProduto.REFERENCIA); !inativo.isEmpty())
            throw core::UserMessageError(inativo);
        const bool ncmInvalido = app::TUtilitarios::ChecarNCMProduto(*t, AProduto.REFERENCIA);
        t.Confirmar();
        // Returned after the commit, so the check's transaction ends the same way with either
        // answer.
        if (ncmInvalido)
            return TResultado::NCMInvalido;
    }
    for (const TPedidoItem& existente : FItens) {
        // The references are compared exactly as stored, case and blanks included.
        if (existente.REFERENCIA == AProduto.REFERENCIA) {
            app::TTransacaoIniciada t(FBanco);
            ConferirAlteravel(*t);
            // The database adds to its own stored quantity, not to the copy in memory: 2 becomes
            // 3, and NULL becomes 1. Price and discount of the line stay as they are.
            db::Query q(FBanco, *t,
                        QStringLiteral("UPDATE PEDIDOS_ITENS SET QTDE = COALESCE(QTDE, 0) + 1, DATA_ATUALIZACAO = "
                                       "CURRENT_TIMESTAMP WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO AND ITEM = :ITEM"));
            q.setInt(QStringLiteral("EMPRESA"), FCabecalho.EMPRESA);
            q.setInt(QStringLiteral("CODIGO"), FCabecalho.CODIGO);
            q.setInt(QStringLiteral("ITEM"), existente.ITEM);
            q.execute();
            t.Confirmar();
            // This replaces FItens, the list being walked, so existente must not be used after it;
            // the return right below ends the loop.
            CalcularTotais();
            return TResultado::Ok;
        }
    }
    TPedidoItem item;
    {
        app::TTransacaoIniciada t(FBanco);
        db::Query q(FBanco, *t,
                    QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 AS PROXIMO_ITEM FROM PEDIDOS_ITENS "
                                   "WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("EMPRESA"), FCabecalho.EMPRESA);
        q.setInt(QStringLiteral("CODIGO"), FCabecalho.CODIGO);
        q.open();
        item.ITEM = q.field(QStringLiteral("PROXIMO_ITEM")).asInt();
        item.CFOP = app::TUtilitarios::GetCFOPProduto(*t, AClienteDigitado, AProduto.CODIGO);
        t.Confirmar();
    }
    item.ID_PRODUTO = AProduto.CODIGO;
    item.REFERENCIA = AProduto.REFERENCIA;
    item.DESCRICAO = AProduto.DESCRICAO;
    item.NCM = AProduto.ID_NCM;
    // The new line has price and quantity 0, so ConferirLinha always takes its completing path:
    // quantity 1 and the current price of the product or table. The price shown by the search,
    // AProduto.PRC_VENDA, is not used.
    TPedidoItem completo = item;
    const TResultado conferencia = ConferirLinha(completo);
    if (conferencia != TResultado::Ok)
        return conferencia;
    app::TTransacaoIniciada t(FBanco);
    ConferirAlteravel(*t);
    db::Query q(FBanco, *t,
                QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO, REFERENCIA, DESCRICAO, NCM, "
                               "CFOP, QTDE, VLR_UNIT, DESCONTO, DATA_CRIACAO, DATA_ATUALIZACAO, USUARIO_CRIACAO) VALUES "
                               "(:EMPRESA, :CODIGO, :ITEM, :ID_PRODUTO, :REFERENCIA, :DESCRICAO, :NCM, :CFOP, :QTDE, "
                               ":VLR_UNIT, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, :USUARIO)"));
    q.setInt(QStringLiteral("EMPRESA"), FCabecalho.EMPRESA);
    q.setInt(QStringLiteral("CODIGO"), FCabecalho.CODIGO);
    q.setInt(QStringLiteral("ITEM"), completo.ITEM);
    q.setInt(QStringLiteral("ID_PRODUTO"), completo.ID_PRODUTO);
    q.setString(QStringLiteral("REFERENCIA"), completo.REFERENCIA);
    q.setString(QStringLiteral("DESCRICAO"), completo.DESCRICAO);
    q.setString(QStringLiteral("NCM"), completo.NCM);
    q.setInt(QStringLiteral("CFOP"), completo.CFOP);
    q.setDouble(QStringLiteral("QTDE"), completo.QTDE);
    q.setDouble(QStringLiteral("VLR_UNIT"), completo.VLR_UNIT);
    q.setString(QStringLiteral("USUARIO"), app::SessaoUsuario().NomeUsuario());
    q.execute();
    t.Confirmar();
    CalcularTotais();
    return TResultado::Ok;
}

// The remaining lines keep their numbers: removing 2 from 1, 2, 3 leaves 1 and 3, and the next
// product gets 4. A number that does not exist deletes nothing and raises no error.
void TPedidoVenda::ExcluirItem(int AItem)
{
    if (!Salvo())
        return;
    {
        app::TTransacaoIniciada t(FBanco);
        ConferirAlteravel(*t);
        db::Query q(FBanco, *t,
                    QStringLiteral("DELETE FROM PEDIDOS_ITENS WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO AND ITEM = :ITEM"));
        q.setInt(QStringLiteral("EMPRESA"), FCabecalho.EMPRESA);
        q.setInt(QStringLiteral("CODIGO"), FCabecalho.CODIGO);
        q.setInt(QStringLiteral("ITEM"), AItem);
        q.execute();
        t.Confirmar();
    }
    CalcularTotais();
}

// Reads twice: first so that the test for lines sees what was just written or deleted, then again
// after the procedure to fetch its results. An order not yet saved skips both and sums the lines
// in memory.
TTotaisPedido TPedidoVenda::CalcularTotais()
{
    TTotaisPedido totais;
    if (Salvo()) {
        RelerTotais();
        if (!FItens.isEmpty()) {
            app::TTransacaoIniciada t(FBanco);
            db::Query q(FBanco, *t, QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(:NEMPRESA, :NCODIGO)"));
            q.setInt(QStringLiteral("NEMPRESA"), Empresa());
            q.setInt(QStringLiteral("NCODIGO"), FCabecalho.CODIGO);
            q.execute();
            t.Confirmar();
            RelerTotais();
        }
    }
    // Each line's gross in cents, as the order's total keeps it: gross less discount is the net
    // total every screen and the printout show.
    for (const TPedidoItem& i : FItens) {
        // VLR_DESCONTO is the discount as an amount of money; DESCONTO plays no part here.
        // Rounding comes before the sum, so two net values of 3.333 add up to 6.66 and not 6.67. A
        // net of 18.00 with a discount of 2.00 gives a gross of 20.00.
        const core::Currency desconto = core::Currency::fromDouble(i.VLR_DESCONTO).rounded(2);
        const core::Currency liquido = core::Currency::fromDouble(i.VLR_TOTAL).rounded(2);
        totais.Bruto += liquido + desconto;
        totais.Desconto += desconto;
        totais.Liquido += liquido;
    }
    return totais;
}

QString TPedidoVenda::TextoBruto(const TTotaisPedido& ATotais) { return QStringLiteral("Valor Bruto: R$ ") + Valor(ATotais.Bruto); }
QString TPedidoVenda::TextoDesconto(const TTotaisPedido& ATotais)
{
    return QStringLiteral("Desconto Total: R$ ") + Valor(ATotais.Desconto);
}
QString TPedidoVenda::TextoLiquido(const TTotaisPedido& ATotais)
{
    return QStringLiteral("Valor Líquido: R$ ") + Valor(ATotais.Liquido);
}

// Overwrites prices typed by hand as well. Each line is committed on its own by GravarItem, so if
// one raises, those before it keep their new price.
bool TPedidoVenda::RecalcularPrecos()
{
    if (FCabecalho.TABELA <= 0)
        return false;
    // Needed as a separate list: GravarItem ends in CalcularTotais, which replaces FItens during
    // the loop.
    const QList<TPedidoItem> itens = FItens;
    for (TPedidoItem item : itens) {
        {
            app::TTransacaoIniciada t(FBanco);
            item.VLR_UNIT = app::TUtilitarios::RetornaReferenciaPrecoTabela(*t, FCabecalho.TABELA, item.REFERENCIA);
            t.Confirmar();
        }
        const TResultado r = GravarItem(item);
        // The bool result only tells whether there is a price table, so a refused line leaves as
        // an exception carrying its message.
        if (r != TResultado::Ok)
            throw core::InvalidOperation(TextoDoResultado(r));
    }
    return true;
}

// Judges the header and lines in memory, then writes. It does not change the order's status.
// GravarCabecalho raises if the order was closed or taken by a document in the meantime, and the
// totals are then not recalculated.
TPedidoVenda::TResultado TPedidoVenda::Finalizar()
{
    if (FCabecalho.CLIENTE <= 0)
        return TResultado::ClienteObrigatorio;
    if (FCabecalho.FORMAPAGTO <= 0)
        return TResultado::FormaPagtoObrigatoria;
    if (FItens.isEmpty())
        return TResultado::SemItens;
    GravarCabecalho();
    CalcularTotais();
    return TResultado::Ok;
}

} // namespace tolv::operations
