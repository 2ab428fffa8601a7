/*
 * Decides whether paying a title needs a question first, and words it. PerguntaAntesDePagar reads
 * the purchase behind the title, runs the registered check if it can matter, reads the purchase
 * again and turns what it finds into text.
 */
#include "finance/titulos/CompraDoTitulo.h"

#include "platform/core/Errors.h"
#include "platform/db/Rows.h"

#include <QList>

namespace tolv::finance {

namespace {

// One check for the whole process, shared by all TCompraDoTitulo objects. It is created on first
// use, so it can be registered at any moment, and stays empty until then.
TCompraDoTitulo::TConsulta& Consulta()
{
    static TCompraDoTitulo::TConsulta consulta;
    return consulta;
}

struct TCompra
{
    int Codigo = 0;
    QString NotaFiscal;
    QString Chave;
    bool Cancelada = false;
};

// The purchase payable ATitulo came from; Codigo 0 when none.
TCompra CompraDoTitulo(db::Database& ABanco, int ATitulo)
{
    // The inner join gives no row when IDCOMPRA is null or its purchase is gone, which leaves
    // Codigo at 0.
    const QList<db::Row> linhas = db::readRows(
        ABanco,
        QStringLiteral("SELECT C.CODIGO, C.NOTAFISCAL, C.CHAVE_NFE, C.CANCELADA_SEFAZ FROM FIN_CTAPAGAR T "
                       "JOIN COMPRAS C ON C.CODIGO = T.IDCOMPRA WHERE T.CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), ATitulo}});
    TCompra compra;
    if (linhas.isEmpty())
        return compra;
    const db::Row& linha = linhas.first();
    compra.Codigo = linha.value(QStringLiteral("CODIGO")).toInt();
    compra.NotaFiscal = linha.value(QStringLiteral("NOTAFISCAL")).toString().trimmed();
    compra.Chave = linha.value(QStringLiteral("CHAVE_NFE")).toString().trimmed();
    compra.Cancelada = linha.value(QStringLiteral("CANCELADA_SEFAZ")).toString().trimmed().toUpper() == QLatin1String("SIM");
    return compra;
}

} // namespace

void TCompraDoTitulo::DefinirConsulta(TConsulta AConsulta)
{
    Consulta() = std::move(AConsulta);
}

QString TCompraDoTitulo::PerguntaAntesDePagar(int ATitulo) const
{
    TCompra compra = CompraDoTitulo(FBanco, ATitulo);
    if (compra.Codigo == 0)
        return {};
    QString semResposta;
    // A recorded cancellation already settles the matter, and calling an empty std::function would
    // throw.
    if (!compra.Cancelada && !compra.Chave.isEmpty() && Consulta()) {
        try {
            semResposta = Consulta()(compra.Codigo);
        } catch (const std::exception& erro) {
            // An exception counts as no answer, so the user is asked instead of the payment
            // failing.
            semResposta = core::messageOf(erro);
        }
        // The check writes to the database, not to this copy, so the row must be read again.
        compra = CompraDoTitulo(FBanco, ATitulo);
    }
    if (compra.Cancelada)
        return QStringLiteral("Contas a Pagar\rA NF-e nº %1 do fornecedor, da compra %2 desta parcela, foi CANCELADA na "
                              "SEFAZ: o fornecedor não pode cobrar por ela.\rEstorne a compra e exclua seus títulos, ou "
                              "acerte com o fornecedor antes de pagar.\r\rDeseja realmente BAIXAR esta parcela de uma "
                              "nota cancelada?")
            .arg(compra.NotaFiscal)
            .arg(compra.Codigo);
    if (!semResposta.isEmpty())
        return QStringLiteral("Contas a Pagar\rNão foi possível perguntar à SEFAZ a situação da NF-e nº %1 do fornecedor, "
                              "da compra %2 desta parcela: %3\rSe o fornecedor a cancelou, esta parcela não é devida.\r\r"
                              "Deseja BAIXAR esta parcela mesmo assim?")
            .arg(compra.NotaFiscal)
            .arg(compra.Codigo)
            .arg(semResposta.trimmed());
    return {};
}

} // namespace tolv::finance
