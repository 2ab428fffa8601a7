#include "invoices/entrada/FornecedorRecord.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::invoices {

void TFornecedorRecord::Limpar()
{
    *this = TFornecedorRecord();
    Transporta.Limpar();
}

bool TFornecedorRecord::Carregar(db::Transaction& ATransacao, const QString& ASql, const QString& AParametro,
                                 const QVariant& AValor)
{
    db::Query q(ATransacao.database(), ATransacao, ASql);
    q.setParam(AParametro, AValor);
    q.open();
    if (q.eof())
        return false;
    auto texto = [&q](const char* coluna) { return q.field(QLatin1String(coluna)).asString(); };
    IDFornec = q.field(QStringLiteral("CODIGO")).asInt();
    CNPJCPF = FormatarCPFCNPJ(texto("CPF_CNPJ"));
    CEP = SoDigitos(texto("END_CEP")).toInt();
    idEstrangeiro.clear();
    xNome = texto("NOME");
    xLgr = texto("END_ENDERECO");
    nro = texto("END_NUMERO");
    xCpl = texto("END_COMPLEMENTO");
    xBairro = texto("END_BAIRRO");
    cMun = q.field(QStringLiteral("END_IDCIDADE")).asInt();
    xMun = texto("END_CIDADE");
    cUF = q.field(QStringLiteral("END_IDUF")).asInt();
    UF = texto("END_UF");
    cPais = 1058;
    xPais = QStringLiteral("BRASIL");
    fone = texto("FONE");
    IE = texto("RG_IE");
    email = texto("EMAIL");
    return true;
}

void TFornecedorRecord::GetByID(db::Transaction& ATransacao, int aIDFornecedor)
{
    if (aIDFornecedor == 0)
        return;
    Limpar();
    Carregar(ATransacao, QStringLiteral("SELECT * FROM CAD_FORNECEDOR WHERE CODIGO = :CODIGO"), QStringLiteral("CODIGO"),
             aIDFornecedor);
}

void TFornecedorRecord::GetByCNPJ(db::Transaction& ATransacao, const QString& sCNPJ)
{
    if (sCNPJ.isEmpty())
        return;
    Limpar();
    if (Carregar(ATransacao,
                 QStringLiteral("SELECT * FROM CAD_FORNECEDOR WHERE REPLACE(REPLACE(REPLACE(CPF_CNPJ, '.', ''), '/', ''), "
                                "'-', '') = :CNPJ"),
                 QStringLiteral("CNPJ"), SoDigitos(sCNPJ)))
        CNPJCPF = FormatarCPFCNPJ(sCNPJ);
}

} // namespace tolv::invoices
