#include "pos/modulo/ModuloPDV.h"
#include "pos/modulo/ComponentesNFCe.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"
#include "pos/impostos/ImpostoItemPDV.h"

namespace tolv::pos {

namespace {

TModuloPDV* moduloAtual = nullptr;

const QString SqlVenda = QStringLiteral(
    "SELECT * FROM VENDAS\n"
    "WHERE NOME_TERMINAL = :NOME_TERMINAL AND STATUS = :STATUS AND ID_USUARIO = :ID_USUARIO\n"
    "ORDER BY CODIGO");

// An item row with the product's columns the screen and the tax calculation read.
const QString SqlItemVendaColunas = QStringLiteral(
    "SELECT VI.*, P.ID_CST_PIS, P.ID_CST_COFINS, P.ID_CST_ORIGEM, P.ID_CST_ICMS, P.ID_CSOSN_ICMS,\n"
    "       P.INDESCALA, P.ID_ANP, P.CODIGO_BARRA, P.REFERENCIA\n"
    "FROM VENDAS_ITENS VI\n"
    "LEFT JOIN CAD_PRODUTOS P ON VI.ID_PRODUTO = P.CODIGO\n");

const QString SqlVendaItem = SqlItemVendaColunas + QStringLiteral("WHERE VI.CODIGO = :ID\nORDER BY VI.ITEM, VI.STATUS");

const QString SqlUmItemVenda =
    SqlItemVendaColunas + QStringLiteral("WHERE VI.CODIGO = :ID AND VI.ITEM = :ITEM\nORDER BY VI.STATUS");

const QString SqlFBProduto = QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE REFERENCIA = :CBARRA");

// Cancelled items ('C') are counted apart but take part in the sums. The products' value is the
// sum of each item's rounded gross (VLR_BRUTO, the document's vProd), so the sale's total is the
// document's total.
const QString SqlCalcularVenda = QStringLiteral(
    "SELECT COUNT(CASE WHEN COALESCE(STATUS, '') <> 'C' THEN 1 END) AS QTDITENS,\n"
    "       COUNT(CASE WHEN STATUS = 'C' THEN 1 END) AS QTDITENSCANCELADOS,\n"
    "       COUNT(CASE WHEN BALANCA IN ('S', 'SIM') AND COALESCE(STATUS, '') <> 'C' THEN 1 END) AS QTDITENSBALANCA,\n"
    "       COALESCE(SUM(VLR_DESCONTO), 0) AS VLRDESCONTO,\n"
    "       COALESCE(SUM(VLR_BRUTO), 0) AS VALORPRODUTOS,\n"
    "       COALESCE(SUM(VPIS), 0) AS VALORPIS,\n"
    "       COALESCE(SUM(VCOFINS), 0) AS VALORCOFINS,\n"
    "       COALESCE(SUM(VLR_ICMS), 0) AS VALORICMS,\n"
    "       COALESCE(SUM(VLR_CUSTO_PRODUTO * QUANTIDADE), 0) AS VLR_CUSTO\n"
    "FROM VENDAS_ITENS\n"
    "WHERE CODIGO = :ID");

// The shift id fits any INTEGER as text.
const QString SqlMovimento = QStringLiteral(
    "SELECT COALESCE(ID, 1) AS ID, STATUS, DATA_ABRE_CAIXA, ID_USUARIO,\n"
    "       'CAIXA Nº ' || CAST(ID AS VARCHAR(11)) || ' | Status: ' || STATUS AS DADOS\n"
    "FROM VIEW_CAIXA\n"
    "WHERE EMPRESA = :EMPRESA AND STATUS = :STATUS AND ID_USUARIO = :ID AND NOME_TERMINAL = :NOME_TERMINAL\n"
    "ORDER BY DATA_ABRE_CAIXA DESC, ID DESC");

const QString SqlCtaReceber = QStringLiteral(
    "SELECT * FROM FIN_CTARECEBER\n"
    "WHERE EMPRESA = :EMPRESA AND NOTAFISCAL = :NOTAFISCAL AND ESPECIE = :ESPECIE");

const QString SqlGetCartao = QStringLiteral(
    "SELECT ESPECIE, CARTAO_CNPJ, CARTAO_NSU, COUNT(CARTAO_NSU) AS QTDE, CARTAO_BANDEIRA, FORMA_PAGTO,\n"
    "       SUM(VALOR) AS TOTAL\n"
    "FROM FIN_CARTAO\n"
    "WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA\n"
    "  AND ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND COALESCE(QUITADO, '') <> 'SIM'\n"
    "GROUP BY ESPECIE, CARTAO_CNPJ, CARTAO_NSU, CARTAO_BANDEIRA, FORMA_PAGTO");

// The live search. Its rows are those of the product joined with each of its barcodes (the product
// alone when it has none) whose description holds the text, or whose reference or barcode starts
// with it, by description. How the first rows are found quickly depends on the text:
// - a scanned code (digits only, 8 to 14 of them) that is some product's reference or barcode
//   lists those products alone, two index look-ups;
// - a text held by many descriptions walks the index on DESCRICAO and stops at the first rows;
// - a text held by few descriptions reads them in one pass over the products, adds the products
//   found by reference or barcode through their indexes, and sorts the few rows.
const QString ColunasPesquisa = QStringLiteral(
    "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, CB.COD_BARRAS, PRO.ID_NCM, PRO.REFERENCIA,\n"
    "       PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE\n");

QString filtroEstoque(bool somenteComEstoque)
{
    return somenteComEstoque ? QStringLiteral(" AND (PRO.ESTOQUESALDO > 0)") : QString();
}

QString sqlPesquisaProduto(bool somenteComEstoque)
{
    return ColunasPesquisa
        + QStringLiteral(
              "FROM CAD_PRODUTOS PRO\n"
              "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
              "WHERE (PRO.EMPRESA = :EMP)%1\n"
              "  AND ((PRO.DESCRICAO LIKE :DESCRICAO) OR (PRO.REFERENCIA LIKE :REF) OR (CB.COD_BARRAS LIKE :REF))\n"
              "ORDER BY PRO.DESCRICAO")
              .arg(filtroEstoque(somenteComEstoque));
}

// The same rows as three disjoint branches: by description, by reference (description not
// matching), by barcode (neither matching). PREFIXO is the start of REF before any wildcard, so
// STARTING WITH reaches the index and LIKE keeps the exact match.
QString sqlPesquisaProdutoPoucos(bool somenteComEstoque)
{
    const QString estoque = filtroEstoque(somenteComEstoque);
    return ColunasPesquisa
        + QStringLiteral("FROM CAD_PRODUTOS PRO\n"
                         "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
                         "WHERE (PRO.EMPRESA = :EMP)%1 AND (PRO.DESCRICAO LIKE :DESCRICAO)\n"
                         "UNION ALL\n")
              .arg(estoque)
        + ColunasPesquisa
        + QStringLiteral("FROM CAD_PRODUTOS PRO\n"
                         "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
                         "WHERE (PRO.EMPRESA = :EMP)%1 AND (PRO.REFERENCIA STARTING WITH :PREFIXO)\n"
                         "  AND (PRO.REFERENCIA LIKE :REF) AND ((PRO.DESCRICAO LIKE :DESCRICAO) IS NOT TRUE)\n"
                         "UNION ALL\n")
              .arg(estoque)
        + ColunasPesquisa
        + QStringLiteral("FROM CAD_PRODUTOS_CODBARRAS CB\n"
                         "JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = CB.ID_PRODUTO\n"
                         "WHERE (CB.COD_BARRAS STARTING WITH :PREFIXO) AND (CB.COD_BARRAS LIKE :REF)\n"
                         "  AND (PRO.EMPRESA = :EMP)%1 AND ((PRO.DESCRICAO LIKE :DESCRICAO) IS NOT TRUE)\n"
                         "  AND ((PRO.REFERENCIA LIKE :REF) IS NOT TRUE)\n"
                         "ORDER BY 2")
              .arg(estoque);
}

// How many products' descriptions hold the text, counted up to the limit in one pass in storage
// order, which stops as soon as the limit is reached ("+ 0" keeps out the index on EMPRESA, which
// would first list every product of the company).
QString sqlContarDescricoes(bool somenteComEstoque)
{
    return QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM CAD_PRODUTOS PRO\n"
                          "WHERE (PRO.EMPRESA + 0 = :EMP)%2 AND (PRO.DESCRICAO LIKE :DESCRICAO))")
        .arg(TModuloPDV::LimiteDescricoesPoucas)
        .arg(filtroEstoque(somenteComEstoque));
}

// The products whose reference is the code, with each of their barcodes, and the barcode rows
// equal to it of the others.
QString sqlPesquisaCodigoExato(bool somenteComEstoque)
{
    const QString estoque = filtroEstoque(somenteComEstoque);
    return ColunasPesquisa
        + QStringLiteral("FROM CAD_PRODUTOS PRO\n"
                         "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
                         "WHERE (PRO.REFERENCIA = :CODIGO) AND (PRO.EMPRESA = :EMP)%1\n"
                         "UNION ALL\n")
              .arg(estoque)
        + ColunasPesquisa
        + QStringLiteral("FROM CAD_PRODUTOS_CODBARRAS CB\n"
                         "JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = CB.ID_PRODUTO\n"
                         "WHERE (CB.COD_BARRAS = :CODIGO) AND (PRO.EMPRESA = :EMP)%1\n"
                         "  AND (PRO.REFERENCIA IS DISTINCT FROM :CODIGO)\n"
                         "ORDER BY 2")
              .arg(estoque);
}

// A code as a scanner types it: 8 to 14 digits.
bool pareceCodigo(const QString& texto)
{
    if (texto.size() < 8 || texto.size() > 14)
        return false;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The part of a LIKE pattern before its first wildcard.
QString prefixoLiteral(const QString& padrao)
{
    qsizetype fim = 0;
    while (fim < padrao.size() && padrao.at(fim) != QLatin1Char('%') && padrao.at(fim) != QLatin1Char('_'))
        ++fim;
    return padrao.left(fim);
}

int empresa() { return app::SessaoEmpresa().DadosEmpresa().EMPRESA; }
QString terminal() { return app::SessaoEmpresa().TerminalAtual().NOME; }

} // namespace

TModuloPDV::TModuloPDV(QObject* parent)
    : QObject(parent)
{
    auto criar = [](std::unique_ptr<ui::DataSet>& q, const QString& sql) {
        q = std::make_unique<ui::DataSet>();
        q->setTransaction(app::dmConexao().FDTransacao());
        q->setSql(sql);
    };
    criar(FQryVenda, SqlVenda);
    FQryVenda->setUpdateTable(QStringLiteral("VENDAS"), QStringLiteral("CODIGO"));
    criar(FQryVendaItem, SqlVendaItem);
    criar(FQryPesqProd, sqlPesquisaProduto(false));
    criar(FQryFBProduto, SqlFBProduto);
    criar(FQryCalcularVenda, SqlCalcularVenda);
    criar(FQryMovimento, SqlMovimento);
    criar(FQryCtaReceberParcela, SqlCtaReceber);
    criar(FQryCtaReceberCheque, SqlCtaReceber);
    criar(FQryGetCartao, SqlGetCartao);
    if (!moduloAtual)
        moduloAtual = this;
}

TModuloPDV::~TModuloPDV()
{
    if (moduloAtual == this)
        moduloAtual = nullptr;
}

TModuloPDV* TModuloPDV::Atual()
{
    return moduloAtual;
}

void TModuloPDV::Abrir(ui::DataSet& aQuery)
{
    aQuery.close();
    aQuery.open();
    app::TUtilitarios::FormataCampo(&aQuery);
}

void TModuloPDV::AbrirVenda()
{
    FQryVenda->close();
    FQryVenda->setParam(QStringLiteral("NOME_TERMINAL"), terminal());
    FQryVenda->setParam(QStringLiteral("STATUS"), QStringLiteral("ABERTO"));
    FQryVenda->setParam(QStringLiteral("ID_USUARIO"), app::SessaoUsuario().UsuarioID());
    Abrir(*FQryVenda);
}

void TModuloPDV::AbrirVendaItem(int aCodigoVenda)
{
    FQryVendaItem->close();
    FQryVendaItem->setParam(QStringLiteral("ID"), aCodigoVenda);
    Abrir(*FQryVendaItem);
}

void TModuloPDV::AbrirFBProduto(const QString& aReferencia)
{
    FQryFBProduto->close();
    FQryFBProduto->setParam(QStringLiteral("CBARRA"), aReferencia);
    Abrir(*FQryFBProduto);
}

void TModuloPDV::AbrirCalcularVenda(int aCodigoVenda)
{
    FQryCalcularVenda->close();
    FQryCalcularVenda->setParam(QStringLiteral("ID"), aCodigoVenda);
    Abrir(*FQryCalcularVenda);
}

void TModuloPDV::AbrirMovimento()
{
    FQryMovimento->close();
    FQryMovimento->setParam(QStringLiteral("EMPRESA"), empresa());
    FQryMovimento->setParam(QStringLiteral("STATUS"), QStringLiteral("ABERTO"));
    FQryMovimento->setParam(QStringLiteral("ID"), app::SessaoUsuario().UsuarioID());
    FQryMovimento->setParam(QStringLiteral("NOME_TERMINAL"), terminal());
    Abrir(*FQryMovimento);
}

void TModuloPDV::AbrirCtaReceberParcela(const QString& aNotaFiscal)
{
    FQryCtaReceberParcela->close();
    FQryCtaReceberParcela->setParam(QStringLiteral("EMPRESA"), empresa());
    FQryCtaReceberParcela->setParam(QStringLiteral("NOTAFISCAL"), aNotaFiscal);
    FQryCtaReceberParcela->setParam(QStringLiteral("ESPECIE"), QStringLiteral("CREDITOLOJA"));
    Abrir(*FQryCtaReceberParcela);
}

void TModuloPDV::AbrirCtaReceberCheque(const QString& aNotaFiscal)
{
    FQryCtaReceberCheque->close();
    FQryCtaReceberCheque->setParam(QStringLiteral("EMPRESA"), empresa());
    FQryCtaReceberCheque->setParam(QStringLiteral("NOTAFISCAL"), aNotaFiscal);
    FQryCtaReceberCheque->setParam(QStringLiteral("ESPECIE"), QStringLiteral("CHEQUE"));
    Abrir(*FQryCtaReceberCheque);
}

void TModuloPDV::AbrirGetCartao(int aIDVenda)
{
    FQryGetCartao->close();
    FQryGetCartao->setParam(QStringLiteral("EMPRESA"), empresa());
    FQryGetCartao->setParam(QStringLiteral("IDVENDA"), aIDVenda);
    Abrir(*FQryGetCartao);
}

void TModuloPDV::PesquisarProdutos(const QString& aTexto)
{
    const bool somenteComEstoque = app::SessaoEmpresa().DadosEmpresa().CONF_ESTOQUENEGATIVO == QLatin1String("NAO");
    const QVariant emp = empresa();
    const QString descricao = QStringLiteral("%") + aTexto + QStringLiteral("%");
    ui::DataSet& q = *FQryPesqProd;
    q.setFetchBlock(PaginaPesquisa);
    auto usar = [&q](const QString& sql) {
        if (q.sql() != sql)
            q.setSql(sql); // the data set keeps the statement prepared while its text stays the same
        else
            q.close();
    };

    if (pareceCodigo(aTexto)) {
        usar(sqlPesquisaCodigoExato(somenteComEstoque));
        q.setParam(QStringLiteral("EMP"), emp);
        q.setParam(QStringLiteral("CODIGO"), aTexto);
        Abrir(q);
        if (!q.isEmpty())
            return;
    }

    const QString ref = aTexto.left(19) + QStringLiteral("%");
    const QString contar = sqlContarDescricoes(somenteComEstoque);
    if (!FQryContarDescricoes || FQryContarDescricoes->sql() != contar) {
        db::Transaction& t = app::dmConexao().FDTransacao();
        FQryContarDescricoes = std::make_unique<db::Query>(t.database(), t, contar);
    }
    db::Query& contagem = *FQryContarDescricoes;
    contagem.setParam(QStringLiteral("EMP"), emp);
    contagem.setParam(QStringLiteral("DESCRICAO"), descricao);
    contagem.open();
    const bool muitas = contagem.field(0).asInt() >= LimiteDescricoesPoucas;
    contagem.close();

    usar(muitas ? sqlPesquisaProduto(somenteComEstoque) : sqlPesquisaProdutoPoucos(somenteComEstoque));
    q.setParam(QStringLiteral("EMP"), emp);
    q.setParam(QStringLiteral("DESCRICAO"), descricao);
    q.setParam(QStringLiteral("REF"), ref);
    if (!muitas)
        q.setParam(QStringLiteral("PREFIXO"), prefixoLiteral(ref));
    Abrir(q);
}

void TModuloPDV::CalcularImpostoItem(int aCodigoVenda, int aItem)
{
    db::Transaction t(app::dmConexao().DBConexao());
    t.start();
    try {
        CalcularImpostoItem(t, aCodigoVenda, aItem);
        t.commit();
    } catch (...) {
        t.rollback();
        throw;
    }
    AbrirVendaItem(aCodigoVenda);
    FQryVendaItem->locate(QStringLiteral("ITEM"), aItem);
}

void TModuloPDV::CalcularImpostoItem(db::Transaction& aTransacao, int aCodigoVenda, int aItem)
{
    // The item's row (the first of its number, as the item list orders them) with the product's
    // columns the calculation reads.
    ui::DataSet item;
    item.setTransaction(aTransacao);
    item.setSql(SqlUmItemVenda);
    item.setParam(QStringLiteral("ID"), aCodigoVenda);
    item.setParam(QStringLiteral("ITEM"), aItem);
    item.open();
    if (item.isEmpty())
        throw core::Error(QStringLiteral("Item %1 não encontrado na venda %2").arg(aItem).arg(aCodigoVenda));
    try {
        const TImpostoItemPDV impostos(aTransacao);
        impostos.Gravar(aCodigoVenda, aItem, impostos.CalcularTributosItem(item));
    } catch (const std::exception& erro) {
        throw core::Error(QStringLiteral("Erro ao calcular impostos do item: ") + core::messageOf(erro));
    }
}

void TModuloPDV::GravarTotaisVenda(db::Transaction& aTransacao, int aCodigoVenda)
{
    db::Query somas(aTransacao.database(), aTransacao, SqlCalcularVenda);
    somas.setInt(QStringLiteral("ID"), aCodigoVenda);
    somas.open();
    const int itens = somas.field(QStringLiteral("QTDITENS")).asInt();
    const int cancelados = somas.field(QStringLiteral("QTDITENSCANCELADOS")).asInt();
    if (itens + cancelados == 0)
        return;
    const core::Currency produtos = somas.field(QStringLiteral("VALORPRODUTOS")).asCurrency();
    const core::Currency desconto = qMax(somas.field(QStringLiteral("VLRDESCONTO")).asCurrency(), core::Currency());

    db::Query venda(aTransacao.database(), aTransacao,
                    QStringLiteral("SELECT VALORACRESCIMO FROM VENDAS WHERE CODIGO = :CODIGO"));
    venda.setInt(QStringLiteral("CODIGO"), aCodigoVenda);
    venda.open();
    if (venda.eof())
        throw core::Error(QStringLiteral("Venda não encontrada após reabrir tabela"));
    const core::Currency total = (produtos + venda.field(QStringLiteral("VALORACRESCIMO")).asCurrency() - desconto).rounded(2);
    venda.close();

    // The discount is the items' own, recomputed whole every time.
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("UPDATE VENDAS SET QTDE_PRODUTOS = :QTDE_PRODUTOS, VALOR_PRODUTOS = :VALOR_PRODUTOS,\n"
                               "  QTDITENSCANCELADOS = :QTDITENSCANCELADOS, QTDITENSBALANCA = :QTDITENSBALANCA,\n"
                               "  ALIQ_DESCONTO = CASE WHEN :SEM_DESCONTO = 1 THEN 0 ELSE ALIQ_DESCONTO END,\n"
                               "  VLR_DESCONTO = :VLR_DESCONTO, TOTAL_NF = :TOTAL_NF, VLR_CUSTO_PRODUTO = :VLR_CUSTO,\n"
                               "  VLR_PIS = :VLR_PIS, VLR_COFINS = :VLR_COFINS, ICMS_VALOR = :ICMS_VALOR\n"
                               "WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("QTDE_PRODUTOS"), itens);
    q.setCurrency(QStringLiteral("VALOR_PRODUTOS"), produtos);
    q.setInt(QStringLiteral("QTDITENSCANCELADOS"), cancelados);
    q.setInt(QStringLiteral("QTDITENSBALANCA"), somas.field(QStringLiteral("QTDITENSBALANCA")).asInt());
    q.setInt(QStringLiteral("SEM_DESCONTO"), desconto.isZero() ? 1 : 0);
    q.setCurrency(QStringLiteral("VLR_DESCONTO"), desconto);
    q.setCurrency(QStringLiteral("TOTAL_NF"), total);
    q.setCurrency(QStringLiteral("VLR_CUSTO"), somas.field(QStringLiteral("VLR_CUSTO")).asCurrency());
    q.setCurrency(QStringLiteral("VLR_PIS"), somas.field(QStringLiteral("VALORPIS")).asCurrency());
    q.setCurrency(QStringLiteral("VLR_COFINS"), somas.field(QStringLiteral("VALORCOFINS")).asCurrency());
    q.setCurrency(QStringLiteral("ICMS_VALOR"), somas.field(QStringLiteral("VALORICMS")).asCurrency());
    somas.close();
    q.setInt(QStringLiteral("CODIGO"), aCodigoVenda);
    q.execute();
}

TModuloPDV& ModuloPDV()
{
    if (!moduloAtual)
        throw core::InvalidOperation(QStringLiteral("Módulo do PDV não criado."));
    return *moduloAtual;
}

} // namespace tolv::pos
