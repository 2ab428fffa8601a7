// The toolbox's lookups that depend on the selected company: the CFOP for a customer and the
// product NCM check.
#include "app/utilitarios/Utilitarios.h"

#include "app/impostos/ItemVendaFiscal.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

namespace {

// The customer's state, or nothing when there is no such customer.
std::optional<QString> ufDoCliente(db::Transaction& tr, int cliente)
{
    // The empty optional is kept apart from an empty state because the callers treat them
    // differently: a missing customer ends the CFOP lookups with 0, while a blank state is still
    // compared with the company's. Errors are left to the callers, which catch and log them.
    db::Query q(tr.database(), tr, QStringLiteral("SELECT END_UF FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), cliente);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(0).asString();
}

bool mesmaUFDaEmpresa(const QString& uf)
{
    // Spaces and case are ignored, so "sp " equals "SP". A blank state equals the company's only
    // if that one is blank too.
    return uf.trimmed().compare(SessaoEmpresa().DadosEmpresa().END_UF.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TUtilitarios::ChecarNCMProduto(db::Transaction& ATransacao, const QString& aReferencia)
{
    try {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT P.CODIGO FROM CAD_PRODUTOS P "
                                   "LEFT JOIN CAD_NCM NCM ON NCM.CODIGO = P.ID_NCM "
                                   "WHERE NCM.CODIGO IS NULL AND P.EMPRESA = :EMPRESA AND P.REFERENCIA = :REFERENCIA"));
        q.setInt(QStringLiteral("EMPRESA"), SessaoEmpresa().DadosEmpresa().EMPRESA);
        q.setString(QStringLiteral("REFERENCIA"), aReferencia);
        q.open();
        // A row comes back only for a product of the selected company whose join found no NCM, so
        // true signals a problem. A reference that the company does not have also gives false, as
        // does a failed query.
        return !q.eof();
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("ChecarNCMProduto"), e);
        return false;
    }
}

QString TUtilitarios::RecusaProdutoInativo(const QString& aAtivo, const QString& aDescricao, const QString& aReferencia)
{
    // An empty result means the sale is not refused. Only "NAO", in any case and with outer spaces
    // ignored, marks the product as inactive; a blank or any other value lets it pass.
    if (aAtivo.trimmed().toUpper() != QLatin1String("NAO"))
        return {};
    // Both texts go into a single arg call, which replaces them in one pass; with chained calls, a
    // description containing "%2" would have the reference inserted into it.
    return QStringLiteral("O produto \"%1\" (referência %2) está marcado como inativo no cadastro de produtos e não "
                          "pode ser vendido.\rPara vendê-lo, marque-o como ativo no cadastro.")
        .arg(aDescricao.trimmed(), aReferencia.trimmed());
}

QString TUtilitarios::RecusaProdutoInativoDaPesquisa(db::Transaction& ATransacao, const QString& aTermo)
{
    // The cut at 250 matches the VARCHAR(250) that the parameter is cast to in the statement, so a
    // longer search text does not overflow it.
    const QString termo = aTermo.trimmed().left(250);
    if (termo.isEmpty())
        return {};
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT FIRST 1 PRO.ATIVO, PRO.DESCRICAO, PRO.REFERENCIA FROM CAD_PRODUTOS PRO "
                               "WHERE PRO.EMPRESA = :EMPRESA AND COALESCE(PRO.ATIVO, 'SIM') = 'NAO' AND "
                               "((UPPER(PRO.DESCRICAO) STARTING WITH UPPER(CAST(:TERMO AS VARCHAR(250)))) "
                               "OR (PRO.REFERENCIA STARTING WITH :TERMO) OR (:DIGITOS = 1 AND EXISTS (SELECT 1 FROM "
                               "CAD_PRODUTOS_CODBARRAS CB WHERE CB.ID_PRODUTO = PRO.CODIGO AND CB.COD_BARRAS "
                               "STARTING WITH :TERMO))) ORDER BY PRO.DESCRICAO"));
    q.setInt(QStringLiteral("EMPRESA"), SessaoEmpresa().DadosEmpresa().EMPRESA);
    q.setString(QStringLiteral("TERMO"), termo);
    // Acts as a switch inside the statement: barcodes are searched only when EhNumero accepts the
    // term. Descriptions are compared in upper case on both sides, while the reference is compared
    // with the term as typed.
    q.setInt(QStringLiteral("DIGITOS"), EhNumero(termo) ? 1 : 0);
    q.open();
    if (q.eof())
        return {};
    // FIRST 1 with the order by description means that, when several inactive products match, the
    // message names the first one alphabetically. Nothing is caught here, so a database error goes
    // to the caller.
    return RecusaProdutoInativo(q.field(0).asString(), q.field(1).asString(), q.field(2).asString());
}

QString TUtilitarios::RecusaProdutoInativo(db::Transaction& ATransacao, const QString& aReferencia)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT ATIVO, DESCRICAO FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA AND REFERENCIA = :REFERENCIA"));
    q.setInt(QStringLiteral("EMPRESA"), SessaoEmpresa().DadosEmpresa().EMPRESA);
    q.setString(QStringLiteral("REFERENCIA"), aReferencia);
    q.open();
    if (q.eof())
        return {};
    // A null ATIVO is passed as an empty text and so counts as active, in line with the COALESCE
    // to 'SIM' in the search above. A reference unknown to the company is not refused either.
    return RecusaProdutoInativo(q.field(0).isNull() ? QString() : q.field(0).asString(), q.field(1).asString(),
                                aReferencia);
}

bool TUtilitarios::GetChecarMesmaUF(db::Transaction& ATransacao, int aCliente)
{
    // Same state is the default answer: no customer chosen, a customer not found and a failed
    // query all give true, so false is returned only when two differing states were really
    // compared.
    if (aCliente <= 0)
        return true;
    try {
        const std::optional<QString> uf = ufDoCliente(ATransacao, aCliente);
        return !uf || mesmaUFDaEmpresa(*uf);
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("GetChecarMesmaUF"), e);
        return true;
    }
}

int TUtilitarios::GetCFOPProduto(db::Transaction& ATransacao, int aCliente, int aProduto)
{
    try {
        const std::optional<QString> uf = ufDoCliente(ATransacao, aCliente);
        // Zero is the answer for an unknown customer, an unknown product or an error, so callers
        // must treat it as no CFOP found.
        if (!uf)
            return 0;
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO, CFOP_FORA_NAO_CONT FROM CAD_PRODUTOS "
                                   "WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aProduto);
        q.open();
        if (q.eof())
            return 0;
        // A buyer from the company's own state takes CFOP_DENTRO_ESTADO at once; the ICMS status
        // is queried only for buyers from elsewhere.
        if (mesmaUFDaEmpresa(*uf))
            return q.field(0).asInt();
        // A buyer of another state who pays no ICMS (neither a contributor nor exempt) takes the
        // product's CFOP for non-contributors: its own where it keeps one, else the counterpart of
        // its out-of-state CFOP (no operation with ST goes to such a buyer).
        db::Query c(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT CONTRIBUINTE_ICMS FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
        c.setInt(QStringLiteral("CODIGO"), aCliente);
        c.open();
        // It stays false when the status is blank, not a number or its row is missing, and the
        // buyer then gets the ordinary out-of-state CFOP. With "9" it becomes true and the
        // non-contributor CFOP applies; with "1" or "2" it does not.
        bool ok = false;
        const int contribuinte = c.eof() ? 0 : c.field(0).asString().trimmed().toInt(&ok);
        if (ok && contribuinte != 1 && contribuinte != 2)
            return CFOPProdutoNaoContribuinte(q.field(2).asInt(), q.field(1).asInt());
        return q.field(1).asInt();
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("GetCFOPProduto"), e);
        return 0;
    }
}

int TUtilitarios::GetCFOP(db::Transaction& ATransacao, int aCliente)
{
    // The customer's own CFOP takes precedence over the company's defaults. GetCFOPCliente handles
    // its own errors and returns 0, so a failure there leads on to the state comparison instead of
    // ending the lookup.
    const int proprio = GetCFOPCliente(ATransacao, aCliente);
    if (proprio > 0)
        return proprio;
    try {
        const std::optional<QString> uf = ufDoCliente(ATransacao, aCliente);
        if (!uf)
            return 0;
        const TDadosEmpresa& empresa = SessaoEmpresa().DadosEmpresa();
        // The two defaults come from the selected company's data, one for its own state and one
        // for the others; neither the product nor the buyer's ICMS status is considered, as they
        // are in GetCFOPProduto.
        return mesmaUFDaEmpresa(*uf) ? empresa.NFE_CFOP_DENTRO_ET : empresa.NFE_CFOP_FORA_ET;
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("GetCFOP"), e);
        return 0;
    }
}

} // namespace tolv::app
