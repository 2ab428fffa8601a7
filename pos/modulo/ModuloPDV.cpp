#include "pos/modulo/ModuloPDV.h"

#include "pos/modulo/AjusteFormasPagamento.h"
#include "pos/modulo/ComponentesNFCe.h"

#include "app/parcelas/PartesFormaPagamento.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"
#include "pos/impostos/ImpostoItemPDV.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace tolv::pos {

const QString TModuloPDV::CondicaoVendaDoCaixa =
    QStringLiteral("COALESCE(TIPO_NF, '') <> 'NFE' AND COALESCE(PDV_SEPARADA, 'NAO') <> 'SIM'");

namespace {

TModuloPDV* moduloAtual = nullptr;

const QString SqlVenda = QStringLiteral(
    "SELECT * FROM VENDAS\n"
    "WHERE NOME_TERMINAL = :NOME_TERMINAL AND STATUS = :STATUS AND ID_USUARIO = :ID_USUARIO AND ")
    + TModuloPDV::CondicaoVendaDoCaixa + QStringLiteral("\nORDER BY CODIGO");

// An item row with the product's columns the screen and the tax calculation read, and the
// decimals its quantity is shown with: a weighed item's to the gram (a scale label's quantity of
// ten-thousandths whole), the others as they are (NULL).
const QString SqlItemVendaColunas = QStringLiteral(
    "SELECT VI.*, P.ID_CST_PIS, P.ID_CST_COFINS, P.ID_CST_ORIGEM, P.ID_CST_ICMS, P.ID_CSOSN_ICMS,\n"
    "       IIF(COALESCE(VI.BALANCA, '') IN ('S', 'SIM'), IIF(ABS(VI.QUANTIDADE * 1000 - ROUND(VI.QUANTIDADE * 1000, 0)) "
    "< 0.001, 3, 4), NULL) AS CASAS_QUANTIDADE,\n"
    "       P.INDESCALA, P.ID_ANP, P.CODIGO_BARRA, P.REFERENCIA\n"
    "FROM VENDAS_ITENS VI\n"
    "LEFT JOIN CAD_PRODUTOS P ON VI.ID_PRODUTO = P.CODIGO\n");

// By item number: (CODIGO, ITEM) is the key, so the rows come along its index, without sorting
// the wide rows each time the list is read again.
const QString SqlVendaItem = SqlItemVendaColunas + QStringLiteral("WHERE VI.CODIGO = :ID\nORDER BY VI.CODIGO, VI.ITEM");

// One item, with the product's ICMS base reduction as well for the tax calculation.
const QString SqlUmItemVenda =
    QString(SqlItemVendaColunas).replace(QStringLiteral("P.REFERENCIA\n"), QStringLiteral("P.REFERENCIA, P.REDBC_ICMS\n"))
    + QStringLiteral("WHERE VI.CODIGO = :ID AND VI.ITEM = :ITEM\nORDER BY VI.STATUS");

const QString SqlFBProduto = QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE REFERENCIA = :CBARRA");

const QString SqlPedidoVenda = QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :CODIGO");
const QString SqlPedidoVendaItens = QStringLiteral(
    "SELECT ITEM, PRODUTO_REFERENCIA, PRODUTO_DESCRICAO, VALOR_UNITARIO, QUANTIDADE, VALOR_DESCONTO\n"
    "FROM VIEW_PEDIDOSITENS WHERE CODIGO_PEDIDO = :CODIGO ORDER BY ITEM");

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

// The sums with the sale's surcharge, whether the sale has its row, whether it has card rows or
// titles (whose forms may change its total) and whether its items hold shares of the forms'
// surcharge or discount, in one statement.
const QString SqlTotaisVenda = QString(SqlCalcularVenda)
                                   .replace(QStringLiteral("\nFROM VENDAS_ITENS\n"),
                                            QStringLiteral(",\n       (SELECT V.VALORACRESCIMO FROM VENDAS V WHERE V.CODIGO = :ID) AS VALORACRESCIMO,\n"
                                                           "       (SELECT COUNT(*) FROM VENDAS V WHERE V.CODIGO = :ID) AS VENDAS,\n"
                                                           "       (SELECT COUNT(*) FROM VENDAS V WHERE V.CODIGO = :ID AND (\n"
                                                           "          EXISTS (SELECT 1 FROM FIN_CARTAO C WHERE C.EMPRESA = V.EMPRESA AND C.IDVENDA = V.CODIGO) OR\n"
                                                           "          EXISTS (SELECT 1 FROM FIN_CTARECEBER R WHERE R.EMPRESA = V.EMPRESA AND R.IDVENDA = V.CODIGO)))\n"
                                                           "         AS COM_FORMAS,\n"
                                                           "       COALESCE(SUM(ABS(VLR_OUTROS_FORMA) + ABS(VLR_DESCONTO_FORMA)), 0) AS PARTES_FORMAS\n"
                                                           "FROM VENDAS_ITENS\n"));

// The discount is the items' own, recomputed whole every time.
const QString SqlGravarTotaisVenda = QStringLiteral(
    "UPDATE VENDAS SET QTDE_PRODUTOS = :QTDE_PRODUTOS, VALOR_PRODUTOS = :VALOR_PRODUTOS,\n"
    "  QTDITENSCANCELADOS = :QTDITENSCANCELADOS, QTDITENSBALANCA = :QTDITENSBALANCA,\n"
    "  ALIQ_DESCONTO = CASE WHEN :SEM_DESCONTO = 1 THEN 0 ELSE ALIQ_DESCONTO END,\n"
    "  VLR_DESCONTO = :VLR_DESCONTO, TOTAL_NF = :TOTAL_NF, VLR_CUSTO_PRODUTO = :VLR_CUSTO,\n"
    "  VLR_PIS = :VLR_PIS, VLR_COFINS = :VLR_COFINS, ICMS_VALOR = :ICMS_VALOR\n"
    "WHERE CODIGO = :CODIGO");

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
// - a text whose fragments few descriptions hold finds its candidates in the index of the
//   descriptions' fragments (CAD_PRODUTOS_TRECHOS, kept by a trigger), keeps those whose
//   description really holds the text, adds the products found by reference or barcode through
//   their indexes, and sorts the few rows;
// - any other text (held by many descriptions, or without a fragment to look up) walks the index
//   on DESCRICAO and stops at the first rows.
const QString ColunasPesquisa = QStringLiteral(
    "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, CB.COD_BARRAS, PRO.ID_NCM, PRO.REFERENCIA,\n"
    "       PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE\n");

QString filtroEstoque(bool somenteComEstoque)
{
    return somenteComEstoque ? QStringLiteral(" AND (PRO.ESTOQUESALDO > 0)") : QString();
}

// "+ 0" keeps out the index on EMPRESA, which would first list every product of the company
// before the walk in description order could stop at the first rows. When no barcode at all
// starts like the text (`comBarras` false, as for any text with a letter), the barcode condition
// is left out: it holds for no row, and without it the walk filters each product on its own row
// and reads its barcodes only when it is listed, instead of for every product it passes.
QString sqlPesquisaProduto(bool somenteComEstoque, bool comBarras = true)
{
    return ColunasPesquisa
        + QStringLiteral(
              "FROM CAD_PRODUTOS PRO\n"
              "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
              "WHERE (PRO.EMPRESA + 0 = :EMP)%1\n"
              "  AND ((UPPER(PRO.DESCRICAO) LIKE :DESCRICAO) OR (PRO.REFERENCIA LIKE :REF)%2)\n"
              "ORDER BY PRO.DESCRICAO")
              .arg(filtroEstoque(somenteComEstoque),
                   comBarras ? QStringLiteral(" OR (CB.COD_BARRAS LIKE :REF)") : QString());
}

// Fragments looked up per search: the rarest drives, the others are checked on each candidate.
constexpr int TrechosPorPesquisa = 4;

// The candidate products of a text: those whose upper-cased description has the fragment :T1
// (equal to it, or starting with it when `prefixo`) and each of the fragments :T2 up to
// :T<fragmentos>. The fragments go in as typed and are upper-cased by the database, as the
// trigger upper-cases the descriptions.
QString sqlCandidatos(bool prefixo, int fragmentos)
{
    QString sql = QStringLiteral("SELECT DISTINCT T1.ID_PRODUTO FROM CAD_PRODUTOS_TRECHOS T1\n");
    if (prefixo)
        return sql + QStringLiteral("WHERE T1.TRECHO STARTING WITH UPPER(CAST(:T1 AS VARCHAR(3)))");
    sql += QStringLiteral("WHERE T1.TRECHO = UPPER(CAST(:T1 AS VARCHAR(3)))");
    for (int i = 2; i <= fragmentos; ++i)
        sql += QStringLiteral("\n  AND EXISTS (SELECT 1 FROM CAD_PRODUTOS_TRECHOS T%1 WHERE T%1.ID_PRODUTO = T1.ID_PRODUTO "
                              "AND T%1.TRECHO = UPPER(CAST(:T%1 AS VARCHAR(3))))")
                   .arg(i);
    return sql;
}

// The same rows as three disjoint branches: by description (the candidates of the fragments'
// index whose description holds the text), by reference (description not matching), by barcode
// (neither matching). PREFIXO is the start of REF before any wildcard, so STARTING WITH reaches
// the index and LIKE keeps the exact match.
QString sqlPesquisaProdutoPoucos(bool somenteComEstoque, bool prefixo, int fragmentos)
{
    const QString estoque = filtroEstoque(somenteComEstoque);
    return ColunasPesquisa
        + QStringLiteral("FROM (%2) C\n"
                         "JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = C.ID_PRODUTO\n"
                         "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
                         "WHERE (PRO.EMPRESA = :EMP)%1 AND (UPPER(PRO.DESCRICAO) LIKE :DESCRICAO)\n"
                         "UNION ALL\n")
              .arg(estoque, sqlCandidatos(prefixo, fragmentos))
        + ColunasPesquisa
        + QStringLiteral("FROM CAD_PRODUTOS PRO\n"
                         "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
                         "WHERE (PRO.EMPRESA = :EMP)%1 AND (PRO.REFERENCIA STARTING WITH :PREFIXO)\n"
                         "  AND (PRO.REFERENCIA LIKE :REF) AND ((UPPER(PRO.DESCRICAO) LIKE :DESCRICAO) IS NOT TRUE)\n"
                         "UNION ALL\n")
              .arg(estoque)
        + ColunasPesquisa
        + QStringLiteral("FROM CAD_PRODUTOS_CODBARRAS CB\n"
                         "JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = CB.ID_PRODUTO\n"
                         "WHERE (CB.COD_BARRAS STARTING WITH :PREFIXO) AND (CB.COD_BARRAS LIKE :REF)\n"
                         "  AND (PRO.EMPRESA = :EMP)%1 AND ((UPPER(PRO.DESCRICAO) LIKE :DESCRICAO) IS NOT TRUE)\n"
                         "  AND ((PRO.REFERENCIA LIKE :REF) IS NOT TRUE)\n"
                         "ORDER BY 2")
              .arg(estoque);
}

// How many fragments' index entries each fragment has, counted up to the limit along the index
// (ORDER BY walks it and stops at FIRST instead of gathering every entry first), and whether a
// barcode may be like the reference pattern: one statement, so one transaction.
QString sqlContarTrechos(bool prefixo, int quantos, int limite)
{
    QStringList colunas;
    for (int i = 1; i <= quantos; ++i)
        colunas << QStringLiteral("(SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM CAD_PRODUTOS_TRECHOS T\n"
                                  "  WHERE T.TRECHO %2 UPPER(CAST(:T%3 AS VARCHAR(3))) ORDER BY T.TRECHO))")
                       .arg(limite)
                       .arg(prefixo ? QStringLiteral("STARTING WITH") : QStringLiteral("="))
                       .arg(i);
    // Last, whether some barcode starts with PREFIXO (the start of REF before any wildcard) and is
    // like REF, one look-up along the barcodes' index; 1 without asking when there is no PREFIXO
    // (walking every barcode would cost more than the condition saves).
    colunas << QStringLiteral("CASE WHEN CHAR_LENGTH(CAST(:PREFIXO AS VARCHAR(19))) = 0 THEN 1 ELSE\n"
                              "  (SELECT COUNT(*) FROM (SELECT FIRST 1 1 AS X FROM CAD_PRODUTOS_CODBARRAS CB\n"
                              "   WHERE CB.COD_BARRAS STARTING WITH :PREFIXO AND CB.COD_BARRAS LIKE :REF)) END");
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n")) + QStringLiteral(" FROM RDB$DATABASE");
}

// What the fragments' index is asked for a LIKE pattern: every description that matches holds,
// upper-cased, each fragment of three characters of the pattern's literal parts (the parts between
// its wildcards) upper-cased; without such a part, the longest literal part (trailing spaces
// dropped) starts one of its fragments. Empty when the pattern has no literal character to look
// up.
struct TrechosDoTexto
{
    QStringList trechos;
    bool prefixo = false;
};

TrechosDoTexto trechosDoTexto(const QString& texto)
{
    TrechosDoTexto r;
    QString maisLonga;
    for (const QString& parte : texto.split(QRegularExpression(QStringLiteral("[%_]")), Qt::SkipEmptyParts)) {
        for (qsizetype i = 0; i + 3 <= parte.size(); ++i)
            if (!r.trechos.contains(parte.mid(i, 3)))
                r.trechos << parte.mid(i, 3);
        if (parte.size() > maisLonga.size())
            maisLonga = parte;
    }
    if (!r.trechos.isEmpty())
        return r;
    while (maisLonga.endsWith(QLatin1Char(' ')))
        maisLonga.chop(1);
    if (!maisLonga.isEmpty()) {
        r.trechos << maisLonga;
        r.prefixo = true;
    }
    return r;
}

// At most `quantos` fragments spread over the list (first and last kept).
QStringList espalhados(const QStringList& trechos, int quantos)
{
    if (trechos.size() <= quantos)
        return trechos;
    QStringList r;
    for (int i = 0; i < quantos; ++i)
        r << trechos.at(qsizetype(i) * (trechos.size() - 1) / (quantos - 1));
    return r;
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
    // A weighed item shows the quantity it was sold with (0,456 kg; 1,250 kg), not one rounded to
    // two places; a unit price of more decimals (3,456) shows them.
    FQryVendaItem->field(QStringLiteral("QUANTIDADE")).setDecimalsField(QStringLiteral("CASAS_QUANTIDADE"));
    FQryVendaItem->field(QStringLiteral("VLR_UNIT")).setFormat(ui::DisplayFormat::Quantity);
    criar(FQryPesqProd, sqlPesquisaProduto(false));
    criar(FQryFBProduto, SqlFBProduto);
    criar(FQryCalcularVenda, SqlCalcularVenda);
    criar(FQryMovimento, SqlMovimento);
    criar(FQryCtaReceberParcela, SqlCtaReceber);
    criar(FQryCtaReceberCheque, SqlCtaReceber);
    criar(FQryGetCartao, SqlGetCartao);
    criar(FQryPedidoVenda, SqlPedidoVenda);
    criar(FQryPedidoVendaItens, SqlPedidoVendaItens);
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

void TModuloPDV::AbrirPedidoVenda(int aCodigoPedido)
{
    FQryPedidoVenda->close();
    FQryPedidoVenda->setParam(QStringLiteral("CODIGO"), aCodigoPedido);
    Abrir(*FQryPedidoVenda);
}

void TModuloPDV::AbrirPedidoVendaItens(int aCodigoPedido)
{
    FQryPedidoVendaItens->close();
    FQryPedidoVendaItens->setParam(QStringLiteral("CODIGO"), aCodigoPedido);
    Abrir(*FQryPedidoVendaItens);
}

void TModuloPDV::PesquisarProdutos(const QString& aTexto)
{
    const bool somenteComEstoque = app::SessaoEmpresa().DadosEmpresa().CONF_ESTOQUENEGATIVO == QLatin1String("NAO");
    const QVariant emp = empresa();
    // Descriptions are matched in capitals, as the product field types them: a description kept
    // in small letters (typed so in the register, or brought by a supplier's NF-e) is found too.
    const QString descricao = QStringLiteral("%") + aTexto.toUpper() + QStringLiteral("%");
    ui::DataSet& q = *FQryPesqProd;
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
        AbrirPesquisa();
        if (!q.isEmpty())
            return;
    }

    const QString ref = aTexto.left(19) + QStringLiteral("%");
    bool prefixo = false;
    bool comBarras = true;
    const QStringList candidatos = PoucosCandidatos(descricao, ref, prefixo, comBarras);
    usar(candidatos.isEmpty() ? sqlPesquisaProduto(somenteComEstoque, comBarras)
                              : sqlPesquisaProdutoPoucos(somenteComEstoque, prefixo, int(candidatos.size())));
    q.setParam(QStringLiteral("EMP"), emp);
    q.setParam(QStringLiteral("DESCRICAO"), descricao);
    q.setParam(QStringLiteral("REF"), ref);
    if (!candidatos.isEmpty()) {
        q.setParam(QStringLiteral("PREFIXO"), prefixoLiteral(ref));
        for (int i = 0; i < candidatos.size(); ++i)
            q.setParam(QStringLiteral("T%1").arg(i + 1), candidatos.at(i));
    }
    AbrirPesquisa();
}

void TModuloPDV::AbrirPesquisa()
{
    FQryPesqProd->setFetchBlock(PrimeiraPaginaPesquisa);
    Abrir(*FQryPesqProd);
    FQryPesqProd->setFetchBlock(PaginaPesquisa);
}

QStringList TModuloPDV::PoucosCandidatos(const QString& aPadrao, const QString& aRef, bool& aPrefixo, bool& aComBarras)
{
    const TrechosDoTexto texto = trechosDoTexto(aPadrao);
    aPrefixo = texto.prefixo;
    aComBarras = true;
    if (texto.trechos.isEmpty())
        return {};
    // Up to twice as many fragments counted as looked up, spread over the text, so the rarest
    // ones (a number, a rare word) are among them.
    const QStringList trechos = espalhados(texto.trechos, texto.prefixo ? 1 : 2 * TrechosPorPesquisa);
    const QString sql = sqlContarTrechos(texto.prefixo, int(trechos.size()), FLimiteDescricoesPoucas);
    auto& contagem = FContarTrechos[sql];
    if (!contagem) {
        db::Transaction& t = app::dmConexao().FDTransacao();
        contagem = std::make_unique<db::Query>(t.database(), t, sql);
    }
    for (int i = 0; i < trechos.size(); ++i)
        contagem->setParam(QStringLiteral("T%1").arg(i + 1), trechos.at(i));
    contagem->setString(QStringLiteral("PREFIXO"), prefixoLiteral(aRef));
    contagem->setString(QStringLiteral("REF"), aRef);
    contagem->open();
    QList<std::pair<int, QString>> porQuantidade;
    for (int i = 0; i < trechos.size(); ++i)
        porQuantidade << std::pair(contagem->field(i).asInt(), trechos.at(i));
    aComBarras = contagem->field(int(trechos.size())).asInt() > 0;
    contagem->close();
    std::stable_sort(porQuantidade.begin(), porQuantidade.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (porQuantidade.first().first >= FLimiteDescricoesPoucas)
        return {};
    QStringList r;
    for (const auto& [quantidade, trecho] : porQuantidade)
        if (r.size() < TrechosPorPesquisa)
            r << trecho;
    return r;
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

db::Transaction& TModuloPDV::TransacaoItens()
{
    db::Database& banco = app::dmConexao().DBConexao();
    bool valida = false;
    if (FTransacaoItens) {
        try {
            valida = &FTransacaoItens->database() == &banco;
        } catch (const core::InvalidOperation&) {
            // the database it was made on is closed
        }
    }
    if (!valida) {
        FQryUmItem.reset();
        FTransacaoItens = std::make_unique<db::Transaction>(banco);
    }
    return *FTransacaoItens;
}

namespace {

// The taxes of item aItem of the sale read through aItemQuery (SqlUmItemVenda), written into its row.
void calcularImposto(db::Transaction& aTransacao, ui::DataSet& aItemQuery, int aCodigoVenda, int aItem)
{
    struct Fechar { ui::DataSet& q; ~Fechar() { q.close(); } } fechar{aItemQuery};
    aItemQuery.setParam(QStringLiteral("ID"), aCodigoVenda);
    aItemQuery.setParam(QStringLiteral("ITEM"), aItem);
    aItemQuery.open();
    if (aItemQuery.isEmpty())
        throw core::Error(QStringLiteral("Item %1 não encontrado na venda %2").arg(aItem).arg(aCodigoVenda));
    try {
        const TImpostoItemPDV impostos(aTransacao);
        impostos.Gravar(aCodigoVenda, aItem, impostos.CalcularTributosItem(aItemQuery));
    } catch (const std::exception& erro) {
        throw core::Error(QStringLiteral("Erro ao calcular impostos do item: ") + core::messageOf(erro));
    }
}

} // namespace

void TModuloPDV::CalcularImpostoItem(db::Transaction& aTransacao, int aCodigoVenda, int aItem)
{
    // The item's row (the first of its number, as the item list orders them) with the product's
    // columns the calculation reads; in the items' own transaction, by a statement kept prepared.
    std::unique_ptr<ui::DataSet> propria;
    const bool daTransacaoItens = FTransacaoItens && &aTransacao == FTransacaoItens.get();
    if (daTransacaoItens && !FQryUmItem) {
        FQryUmItem = std::make_unique<ui::DataSet>();
        FQryUmItem->setTransaction(aTransacao);
        FQryUmItem->setSql(SqlUmItemVenda);
    }
    if (!daTransacaoItens) {
        propria = std::make_unique<ui::DataSet>();
        propria->setTransaction(aTransacao);
        propria->setSql(SqlUmItemVenda);
    }
    calcularImposto(aTransacao, daTransacaoItens ? *FQryUmItem : *propria, aCodigoVenda, aItem);
}

namespace {

// The items with what sharing the forms' figures reads (status, value, own discount, shares held)
// and the columns of the item and its product the tax calculation reads (TImpostoItemPDV), every
// item of the sale in one statement, by item number: no more columns than those, so the rows read
// stay narrow however wide the item row grows.
const QString& sqlItensComProduto()
{
    static const QString sql =
        QStringLiteral("SELECT VI.ITEM, VI.STATUS, VI.VLR_BRUTO, VI.VLR_DESCONTO, VI.VLR_OUTROS, VI.VLR_OUTROS_FORMA,\n"
                       "       VI.VLR_DESCONTO_FORMA, VI.REFERENCIA_PRODUTO, VI.QUANTIDADE, VI.VLR_UNIT, VI.ICMS, VI.PPIS,\n"
                       "       VI.PCOFINS, VI.IPI, VI.ALIQ_IBS_UF, VI.ALIQ_IBS_MUN, VI.ALIQ_CBS, VI.ALIQ_IS, VI.IDCSTPIS,\n"
                       "       VI.IDCSTCOFINS, VI.ID_CST_IBS_CBS, VI.CST_IBS_CBS, VI.VPIS, VI.VCOFINS, VI.VLR_ICMS,\n"
                       "       P.REFERENCIA, P.ID_CST_ICMS, P.ID_CSOSN_ICMS, P.REDBC_ICMS")
        + TImpostoItemPDV::SqlColunasProduto
        + QStringLiteral("\nFROM VENDAS_ITENS VI\nLEFT JOIN CAD_PRODUTOS P ON VI.ID_PRODUTO = P.CODIGO\n")
        + TImpostoItemPDV::SqlJuncoes + QStringLiteral("WHERE VI.CODIGO = :ID\nORDER BY VI.CODIGO, VI.ITEM");
    return sql;
}

// The sums of the item taxes the sale's row carries (SqlCalcularVenda's, every row's, cancelled ones too).
struct TSomasImpostos
{
    core::Currency PIS, COFINS, ICMS;
};

// The forms' surcharge and discount shared by the sale's items by the one rule of shares
// (app::TPartesFormaPagamento: by each item's value net of its own discount, a discount share never
// past it); a cancelled item takes nothing. The shares are computed once for the whole sale from
// one read of its items with their products; an item whose share changes has it written with its
// taxes computed on it, in one statement per item. When any share changed, the sums of the items'
// taxes as they now stand (those written, and those of the items left as they were): the sale's
// sums need no second read of its items.
std::optional<TSomasImpostos> ratearFormasNosItens(ui::DataSet& itens, const TImpostoItemPDV& impostos, int aCodigoVenda,
                                                    const TAjusteFormas& aFormas)
{
    struct Fechar { ui::DataSet& d; ~Fechar() { d.close(); } } fechar{itens};
    itens.setParam(QStringLiteral("ID"), aCodigoVenda);
    itens.open();
    itens.fetchAll();
    const int linhas = itens.rowCount();
    std::vector<app::TItemForma> valores(static_cast<std::size_t>(linhas));
    std::vector<app::TFigurasForma> atuais(static_cast<std::size_t>(linhas));
    const auto dinheiro = [&](int linha, const QString& coluna) {
        const QVariant v = itens.value(linha, itens.fieldIndex(coluna));
        return v.isNull() ? core::Currency() : core::Currency::fromDouble(v.toDouble());
    };
    for (int n = 0; n < linhas; ++n) {
        atuais[std::size_t(n)] = {dinheiro(n, QStringLiteral("VLR_OUTROS_FORMA")), dinheiro(n, QStringLiteral("VLR_DESCONTO_FORMA"))};
        if (itens.value(n, itens.fieldIndex(QStringLiteral("STATUS"))).toString().trimmed() != QLatin1String("C"))
            valores[std::size_t(n)] = {dinheiro(n, QStringLiteral("VLR_BRUTO")), dinheiro(n, QStringLiteral("VLR_DESCONTO"))};
    }
    const app::TPartesItens novas =
        app::TPartesFormaPagamento::RatearNosItens({aFormas.Acrescimo, aFormas.Desconto}, valores);
    bool mudou = false;
    TSomasImpostos somas;
    for (int n = 0; n < linhas; ++n) {
        const app::TFigurasForma parte{novas.Acrescimos[std::size_t(n)], novas.Descontos[std::size_t(n)]};
        if (atuais[std::size_t(n)].Acrescimo == parte.Acrescimo && atuais[std::size_t(n)].Desconto == parte.Desconto) {
            somas.PIS += dinheiro(n, QStringLiteral("VPIS"));
            somas.COFINS += dinheiro(n, QStringLiteral("VCOFINS"));
            somas.ICMS += dinheiro(n, QStringLiteral("VLR_ICMS"));
            continue;
        }
        itens.setCurrentRow(n);
        const int item = itens.value(QStringLiteral("ITEM")).toInt();
        try {
            const app::TImpostoItemResultado calculado = impostos.CalcularTributosItem(itens, &parte);
            impostos.Gravar(aCodigoVenda, item, calculado, &parte);
            somas.PIS += calculado.VPIS;
            somas.COFINS += calculado.VCOFINS;
            somas.ICMS += calculado.VLR_ICMS;
        } catch (const std::exception& erro) {
            throw core::Error(QStringLiteral("Erro ao calcular impostos do item: ") + core::messageOf(erro));
        }
        mudou = true;
    }
    if (!mudou)
        return std::nullopt;
    return somas;
}

} // namespace

struct TModuloPDV::TTotaisPreparados
{
    db::Query Somas;  // SqlTotaisVenda
    db::Query Gravar; // SqlGravarTotaisVenda
    ui::DataSet Itens; // the items read for the shares
    TImpostoItemPDV Impostos; // the items' taxes written with their shares

    explicit TTotaisPreparados(db::Transaction& aTransacao)
        : Somas(aTransacao.database(), aTransacao, SqlTotaisVenda),
          Gravar(aTransacao.database(), aTransacao, SqlGravarTotaisVenda),
          Impostos(aTransacao)
    {
        Itens.setTransaction(aTransacao);
        Itens.setSql(sqlItensComProduto());
    }

    void Usar(db::Transaction& aTransacao)
    {
        Somas.setTransaction(aTransacao);
        Gravar.setTransaction(aTransacao);
        Itens.setTransaction(aTransacao);
        Impostos.UsarTransacao(aTransacao);
    }

    // The totals of the sale, with what its payment forms add to it or take from it
    // (TAjusteFormasPagamento).
    void GravarTotais(db::Transaction& aTransacao, int aCodigoVenda);
};

void TModuloPDV::TTotaisPreparados::GravarTotais(db::Transaction& aTransacao, int aCodigoVenda)
{
    db::Query& somas = Somas;
    db::Query& q = Gravar;
    struct Fechar { db::Query& c; ~Fechar() { c.close(); } } fechar{somas};
    somas.setInt(QStringLiteral("ID"), aCodigoVenda);
    somas.open();
    // The forms' rates are read only for a sale that has card rows or titles, or items still
    // holding shares of them: an item typed before any payment waits for no further query. The
    // items take their shares (and their taxes follow) before the sums are read for the sale.
    // A sale whose forms add and take nothing, and whose items hold no share, has no share to
    // write: its items are not read.
    TAjusteFormas formas;
    const bool comPartes = !somas.field(QStringLiteral("PARTES_FORMAS")).asCurrency().isZero();
    TSomasImpostos impostos{somas.field(QStringLiteral("VALORPIS")).asCurrency(),
                            somas.field(QStringLiteral("VALORCOFINS")).asCurrency(),
                            somas.field(QStringLiteral("VALORICMS")).asCurrency()};
    if (somas.field(QStringLiteral("COM_FORMAS")).asInt() > 0 || comPartes) {
        formas = TAjusteFormasPagamento::Calcular(aTransacao, aCodigoVenda);
        if (comPartes || !formas.Acrescimo.isZero() || !formas.Desconto.isZero())
            if (const std::optional<TSomasImpostos> novas = ratearFormasNosItens(Itens, Impostos, aCodigoVenda, formas))
                impostos = *novas;
    }
    const int itens = somas.field(QStringLiteral("QTDITENS")).asInt();
    const int cancelados = somas.field(QStringLiteral("QTDITENSCANCELADOS")).asInt();
    if (itens + cancelados == 0)
        return;
    const core::Currency produtos = somas.field(QStringLiteral("VALORPRODUTOS")).asCurrency();
    if (somas.field(QStringLiteral("VENDAS")).asInt() == 0)
        throw core::Error(QStringLiteral("Venda não encontrada após reabrir tabela"));
    const core::Currency acrescimo = somas.field(QStringLiteral("VALORACRESCIMO")).asCurrency();
    const core::Currency desconto =
        qMax(somas.field(QStringLiteral("VLRDESCONTO")).asCurrency(), core::Currency()) + formas.Desconto;
    const core::Currency total = (produtos + acrescimo + formas.Acrescimo - desconto).rounded(2);

    q.setInt(QStringLiteral("QTDE_PRODUTOS"), itens);
    q.setCurrency(QStringLiteral("VALOR_PRODUTOS"), produtos);
    q.setInt(QStringLiteral("QTDITENSCANCELADOS"), cancelados);
    q.setInt(QStringLiteral("QTDITENSBALANCA"), somas.field(QStringLiteral("QTDITENSBALANCA")).asInt());
    q.setInt(QStringLiteral("SEM_DESCONTO"), desconto.isZero() ? 1 : 0);
    q.setCurrency(QStringLiteral("VLR_DESCONTO"), desconto);
    q.setCurrency(QStringLiteral("TOTAL_NF"), total);
    q.setCurrency(QStringLiteral("VLR_CUSTO"), somas.field(QStringLiteral("VLR_CUSTO")).asCurrency());
    q.setCurrency(QStringLiteral("VLR_PIS"), impostos.PIS);
    q.setCurrency(QStringLiteral("VLR_COFINS"), impostos.COFINS);
    q.setCurrency(QStringLiteral("ICMS_VALOR"), impostos.ICMS);
    q.setInt(QStringLiteral("CODIGO"), aCodigoVenda);
    q.execute();
}

TModuloPDV::TTotaisPreparados& TModuloPDV::TotaisPreparados(db::Transaction& aTransacao)
{
    bool valido = false;
    if (FTotais) {
        try {
            valido = &FTotais->Somas.database() == &aTransacao.database();
        } catch (const core::InvalidOperation&) {
            // the database they were prepared on is closed
        }
    }
    if (valido)
        FTotais->Usar(aTransacao);
    else
        FTotais = std::make_unique<TTotaisPreparados>(aTransacao);
    return *FTotais;
}

void TModuloPDV::GravarTotaisVenda(db::Transaction& aTransacao, int aCodigoVenda)
{
    if (moduloAtual) {
        moduloAtual->TotaisPreparados(aTransacao).GravarTotais(aTransacao, aCodigoVenda);
        return;
    }
    TTotaisPreparados(aTransacao).GravarTotais(aTransacao, aCodigoVenda);
}

TModuloPDV& ModuloPDV()
{
    if (!moduloAtual)
        throw core::InvalidOperation(QStringLiteral("Módulo do PDV não criado."));
    return *moduloAtual;
}

} // namespace tolv::pos
