/*
 * Fills a customer record from CAD_CLIENTES, by code or by document number. Both readers clear the
 * record first, query within the shared connection's transaction and copy the common columns
 * through one helper. No result is returned: when no row matches, the customer fields keep their
 * cleared values.
 */
#include "pos/cliente/ClienteRecord.h"

#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::pos {

namespace {

QString digitos(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(c);
    return d;
}

QString texto(const db::Query& q, const char* coluna) { return q.field(QLatin1String(coluna)).asString().trimmed(); }
int inteiro(const db::Query& q, const char* coluna) { return q.field(QLatin1String(coluna)).asInt(); }

// The columns both readers load.
void carregarComuns(TClienteRecord& c, const db::Query& q)
{
    c.IDCliente = inteiro(q, "CODIGO");
    c.Nome = texto(q, "NOME");
    c.Endereco = texto(q, "END_ENDERECO");
    c.Numero = texto(q, "END_NUMERO");
    c.Complemento = texto(q, "END_COMPLEMENTO");
    c.Referencia = texto(q, "END_REFERENCIA");
    c.Bairro = texto(q, "END_BAIRRO");
    c.IDCidade = inteiro(q, "END_IDCIDADE");
    c.Cidade = texto(q, "END_CIDADE");
    // Area code and number are joined before filtering, so "(11)" and "5555-0100" give
    // "1155550100".
    c.Fone = digitos(texto(q, "DDD_FONE") + texto(q, "FONE"));
    c.IDUF = inteiro(q, "END_IDUF");
    c.UF = texto(q, "END_UF");
    // A CEP has eight digits; anything longer is no CEP and counts as none.
    bool ok = false;
    // Held as a number, so leading zeros go: "01310-100" becomes 1310100. An empty column fails
    // the conversion and gives 0.
    const int cep = digitos(texto(q, "END_CEP")).toInt(&ok);
    c.CEP = ok ? cep : 0;
}

} // namespace

void TClienteRecord::Limpar()
{
    *this = TClienteRecord();
}

void TClienteRecord::GetByID(int aCliente)
{
    Limpar();
    // Zero is still looked up; only negative codes skip the query.
    if (aCliente < 0)
        return;
    db::Transaction& tr = app::dmConexao().FDTransacao();
    db::Query q(tr.database(), tr, QStringLiteral("SELECT FIRST 1 * FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), aCliente);
    q.open();
    if (q.eof())
        return;
    carregarComuns(*this, q);
    Documento = texto(q, "CPF_CNPJ");
}

void TClienteRecord::GetCliente(const QString& aDocumento)
{
    Limpar();
    if (aDocumento.isEmpty())
        return;
    // Set before the query, so the document as passed in, untrimmed, remains even when no customer
    // is found.
    Documento = aDocumento;
    const QString documento = aDocumento.trimmed();
    const qsizetype quantos = digitos(documento).size();
    // Only 11 or 14 digits are formatted; for other lengths both parameters carry the same text.
    const QString formatado =
        quantos == 11 || quantos == 14 ? app::TUtilitarios::Formata_CNPJ_CPF(documento) : documento;
    db::Transaction& tr = app::dmConexao().FDTransacao();
    // Matches the document as typed or formatted; among duplicates the lowest CODIGO wins.
    db::Query q(tr.database(), tr,
                QStringLiteral("SELECT FIRST 1 * FROM CAD_CLIENTES "
                               "WHERE CPF_CNPJ = :DOCUMENTO OR CPF_CNPJ = :FORMATADO ORDER BY CODIGO"));
    q.setString(QStringLiteral("DOCUMENTO"), documento);
    q.setString(QStringLiteral("FORMATADO"), formatado);
    q.open();
    if (q.eof())
        return;
    carregarComuns(*this, q);
    NomeFantasia = texto(q, "NOME_FANTASIA");
    Email = texto(q, "EMAIL");
}

} // namespace tolv::pos
