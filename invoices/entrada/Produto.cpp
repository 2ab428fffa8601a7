/*
 * Loads one product record from CAD_PRODUTOS by supplier and supplier's code. GetByCodFornecedor
 * reads the row, clears the record through Limpar, copies the columns and then asks IBPT for the
 * tax burden of the classification just copied. The record changes only once a row has been found,
 * so a false result means the old contents still stand.
 */
#include "invoices/entrada/Produto.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::invoices {

void TProduto::Limpar()
{
    *this = TProduto();
    IBPT.Limpar();
}

bool TProduto::GetByCodFornecedor(db::Transaction& ATransacao, int aIDFornecedor, const QString& aCodPropFornec)
{
    if (aIDFornecedor == 0)
        return false;
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE FORNECEDOR = :FORNECEDOR AND CODIGO_FABRICANTE = :CODIGO"));
    q.setInt(QStringLiteral("FORNECEDOR"), aIDFornecedor);
    q.setString(QStringLiteral("CODIGO"), aCodPropFornec);
    q.open();
    if (q.eof())
        return false;
    // aCodPropFornec is not used after this point, so a caller may pass this record's own
    // CodPropFornec. Fields the row does not fill, such as cBenef, xPed and CFOPEntInt, keep the
    // default set here.
    Limpar();
    auto campo = [&q](const char* coluna) { return q.field(QLatin1String(coluna)); };
    IDProduto = campo("CODIGO").asInt();
    CodProprio = campo("REFERENCIA").asString();
    CodPropFornec = campo("CODIGO_FABRICANTE").asString();
    IDFornec = campo("FORNECEDOR").asInt();
    Descricao = campo("DESCRICAO").asString();
    Unidade = campo("UNIDADE").asString();
    GTIN = campo("CODIGO_BARRA").asString();
    EXTIPI = campo("EXTIPI").asString();
    VlrCusto = campo("PRC_CUSTO").asCurrency();
    VlrVenda = campo("PRC_VENDA").asCurrency();
    NCM = campo("ID_NCM").asString();
    CEST = campo("ID_CEST").asString();
    Origem = campo("ID_CST_ORIGEM").asInt();
    CST_ICSM = campo("ID_CST_ICMS").asInt();
    CSOSN = campo("ID_CSOSN_ICMS").asInt();
    ANP = campo("ID_ANP").asString();
    IndEscala = campo("INDESCALA").asString();
    CST_IPI = campo("ID_CST_IPI").asInt();
    CST_PIS = campo("ID_CST_PIS").asInt();
    CST_COFINS = campo("ID_CST_COFINS").asInt();
    ALIQ_ICMS = campo("ALIQ_ICMS").asCurrency();
    ALIQ_IPI = campo("ALIQ_IPI").asCurrency();
    ALIQ_PIS = campo("ALIQ_PIS").asCurrency();
    ALIQ_COFINS = campo("ALIQ_COFINS").asCurrency();
    CFOPSaiInt = campo("CFOP_DENTRO_ESTADO").asInt();
    CFOPSaiExt = campo("CFOP_FORA_ESTADO").asInt();
    CFOPExterior = campo("CFOP_EXPORTACAO").asInt();
    CFOPSaiExtNaoContr = campo("CFOP_FORA_NAO_CONT").asInt();
    MG_LUCRO = campo("MG_LUCRO").asCurrency();
    MG_CUSTO = campo("MG_CUSTO").asCurrency();
    // Read from the same column as VlrVenda, so both start equal.
    PRC_VENDA = campo("PRC_VENDA").asCurrency();
    QtdFracao = campo("QTD_FRACAO").asCurrency();
    // Must follow the copies of NCM, EXTIPI and Origem, which it takes as arguments.
    IBPT.GetIBPT(ATransacao, NCM, EXTIPI, Origem);
    return true;
}

} // namespace tolv::invoices
