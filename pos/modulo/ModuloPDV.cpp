#include "pos/modulo/ModuloPDV.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataSet.h"
#include "pos/impostos/ImpostoItemPDV.h"

namespace tolv::pos {

namespace {

TModuloPDV* moduloAtual = nullptr;

const QString SqlVenda = QStringLiteral(
    "SELECT * FROM VENDAS\n"
    "WHERE NOME_TERMINAL = :NOME_TERMINAL AND STATUS = :STATUS AND ID_USUARIO = :ID_USUARIO\n"
    "ORDER BY CODIGO");

const QString SqlVendaItem = QStringLiteral(
    "SELECT VI.*, P.ID_CST_PIS, P.ID_CST_COFINS, P.ID_CST_ORIGEM, P.ID_CST_ICMS, P.ID_CSOSN_ICMS,\n"
    "       P.INDESCALA, P.ID_ANP, P.CODIGO_BARRA, P.REFERENCIA\n"
    "FROM VENDAS_ITENS VI\n"
    "LEFT JOIN CAD_PRODUTOS P ON VI.ID_PRODUTO = P.CODIGO\n"
    "WHERE VI.CODIGO = :ID\n"
    "ORDER BY VI.ITEM, VI.STATUS");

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

// The live search, by description: the index on DESCRICAO gives the first rows without sorting
// every match.
QString sqlPesquisaProduto(bool somenteComEstoque)
{
    return QStringLiteral(
               "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, CB.COD_BARRAS, PRO.ID_NCM, PRO.REFERENCIA,\n"
               "       PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE\n"
               "FROM CAD_PRODUTOS PRO\n"
               "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
               "WHERE (PRO.EMPRESA = :EMP)%1\n"
               "  AND ((PRO.DESCRICAO LIKE :DESCRICAO) OR (PRO.REFERENCIA LIKE :REF) OR (CB.COD_BARRAS LIKE :REF))\n"
               "ORDER BY PRO.DESCRICAO")
        .arg(somenteComEstoque ? QStringLiteral(" AND (PRO.ESTOQUESALDO > 0)") : QString());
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
    FQryPesqProd->setSql(sqlPesquisaProduto(somenteComEstoque)); // closes it and clears its parameters
    FQryPesqProd->setFetchBlock(PaginaPesquisa);
    FQryPesqProd->setParam(QStringLiteral("EMP"), empresa());
    FQryPesqProd->setParam(QStringLiteral("DESCRICAO"), QStringLiteral("%") + aTexto + QStringLiteral("%"));
    FQryPesqProd->setParam(QStringLiteral("REF"), aTexto.left(19) + QStringLiteral("%"));
    Abrir(*FQryPesqProd);
}

void TModuloPDV::CalcularImpostoItem(int aCodigoVenda, int aItem)
{
    AbrirVendaItem(aCodigoVenda);
    if (!FQryVendaItem->locate(QStringLiteral("ITEM"), aItem))
        throw core::Error(QStringLiteral("Item %1 não encontrado na venda %2").arg(aItem).arg(aCodigoVenda));
    try {
        const TImpostoItemPDV impostos(app::dmConexao().FDTransacao());
        impostos.Gravar(aCodigoVenda, aItem, impostos.CalcularTributosItem(*FQryVendaItem));
    } catch (const std::exception& erro) {
        throw core::Error(QStringLiteral("Erro ao calcular impostos do item: ") + core::messageOf(erro));
    }
    AbrirVendaItem(aCodigoVenda);
    FQryVendaItem->locate(QStringLiteral("ITEM"), aItem);
}

TModuloPDV& ModuloPDV()
{
    if (!moduloAtual)
        throw core::InvalidOperation(QStringLiteral("Módulo do PDV não criado."));
    return *moduloAtual;
}

} // namespace tolv::pos
