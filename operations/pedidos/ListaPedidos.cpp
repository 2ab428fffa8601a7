/*
 * Holds the rules of the order list apart from its window: the sort state, the query built from
 * filter and sort, and the cancellation of an order. Consulta only builds text and parameters,
 * which the caller binds and runs. Cancelar works inside the caller's transaction and never
 * commits it, and each refusal comes back as a TResultadoCancelamento that Texto turns into the
 * message for the user.
 */
#include "operations/pedidos/ListaPedidos.h"

#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::operations {

void TOrdemPedidos::Clicar(TColunaPedidos AColuna)
{
    // The comparison needs the old column, so FColuna is set afterwards. From Cliente ascending, a
    // click on Cliente gives descending and another gives ascending again; a click on Total then
    // starts ascending.
    FDescendente = AColuna == FColuna && !FDescendente;
    FColuna = AColuna;
}

QString TOrdemPedidos::TituloBase(TColunaPedidos AColuna)
{
    switch (AColuna) {
    case TColunaPedidos::Codigo: return QStringLiteral("Nº Pedido");
    case TColunaPedidos::Data: return QStringLiteral("Dt. Emissão");
    case TColunaPedidos::Cliente: return QStringLiteral("Cliente");
    case TColunaPedidos::Total: return QStringLiteral("Total");
    }
    return {};
}

QString TOrdemPedidos::Titulo(TColunaPedidos AColuna) const
{
    return (AColuna == FColuna ? QStringLiteral(">> ") : QString()) + TituloBase(AColuna);
}

TConsultaPedidos TListaPedidos::Consulta(const TFiltroPedidos& AFiltro, const TOrdemPedidos& AOrdem)
{
    TConsultaPedidos c;
    c.Sql = QStringLiteral("SELECT PM.* FROM VIEW_PEDIDOSVENDAS PM WHERE (PM.TIPO IN ('VENDA','PEDIDO'))"
                           " AND PM.EMPRESA = :EMPRESA AND PM.DATA_PEDIDO >= :INICIO AND PM.DATA_PEDIDO <= :FIM");
    c.Parametros << std::pair{QStringLiteral("EMPRESA"), QVariant(AFiltro.Empresa)}
                 << std::pair{QStringLiteral("INICIO"), QVariant(AFiltro.Inicio)}
                 << std::pair{QStringLiteral("FIM"), QVariant(AFiltro.Fim)};
    const QString busca = AFiltro.Busca.trimmed();
    if (!busca.isEmpty()) {
        switch (AOrdem.Coluna()) {
        case TColunaPedidos::Codigo: {
            bool ok = false;
            const qint64 codigo = busca.toLongLong(&ok);
            c.Sql += QStringLiteral(" AND PM.CODIGO = :CODIGO");
            // Text that is no number, or one too large for qint64 such as 99999999999999999999,
            // searches for -1 instead of dropping the condition, which would list every order.
            c.Parametros << std::pair{QStringLiteral("CODIGO"), ok ? QVariant(codigo) : QVariant(qint64(-1))};
            break;
        }
        case TColunaPedidos::Cliente:
            c.Sql += QStringLiteral(" AND PM.CLIENTE_NOME STARTING WITH :CLIENTE");
            // The text goes in untrimmed, so a typed space counts: "ANA " finds "ANA MARIA" but
            // not "ANABELA".
            c.Parametros << std::pair{QStringLiteral("CLIENTE"), QVariant(AFiltro.Busca)};
            break;
        case TColunaPedidos::Total: {
            const auto total = core::tryParseAmount(busca);
            // A text that is no amount lists nothing.
            c.Sql += total ? QStringLiteral(" AND PM.VLR_TOTAL >= :TOTAL") : QStringLiteral(" AND 1 = 0");
            if (total)
                c.Parametros << std::pair{QStringLiteral("TOTAL"), QVariant(*total)};
            break;
        }
        case TColunaPedidos::Data:
            break;
        }
    }
    switch (AFiltro.Aba) {
    case TAbaPedidos::Aberto: c.Sql += QStringLiteral(" AND PM.STATUS = 'ABERTO'"); break;
    case TAbaPedidos::Faturado: c.Sql += QStringLiteral(" AND PM.STATUS = 'FATURADO'"); break;
    case TAbaPedidos::Cancelado: c.Sql += QStringLiteral(" AND PM.STATUS = 'CANCELADO'"); break;
    }
    // Indexed by the number of the enumerator, so this array must follow the order of
    // TColunaPedidos. A column name cannot be a bound parameter; it comes from this fixed array
    // and not from typed text.
    static const char* const colunas[] = {"PM.CODIGO", "PM.DATA_PEDIDO", "PM.CLIENTE_NOME", "PM.VLR_TOTAL"};
    c.Sql += QStringLiteral(" ORDER BY ") + QLatin1String(colunas[int(AOrdem.Coluna())])
             + (AOrdem.Descendente() ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return c;
}

// Cancelado is the answer for any status other than these two, even an unknown one, and means only
// that nothing here forbids it. Cancelar must therefore not pass it on for an order it left alone.
TResultadoCancelamento TListaPedidos::ConferirCancelamento(const QString& AStatus)
{
    if (AStatus == u"FATURADO")
        return TResultadoCancelamento::Faturado;
    if (AStatus == u"CANCELADO")
        return TResultadoCancelamento::JaCancelado;
    return TResultadoCancelamento::Cancelado;
}

TResultadoCancelamento TListaPedidos::Cancelar(db::Transaction& ATransacao, int ACodigo, QString* ADocumento)
{
    app::ExigirUsuarioNaEscrita(ATransacao, QStringLiteral("FrmPedidoVendas"), QStringLiteral("EXCLUIR"),
                                QStringLiteral("cancelar o pedido"), QStringLiteral("Cadastro de Pedido Venda"));
    db::Database& banco = ATransacao.database();
    // The lock holds the row until the transaction ends, so neither the status nor the decision
    // based on it can be overtaken by another writer before the UPDATE. A null status counts as
    // open.
    db::Query status(banco, ATransacao, QStringLiteral("SELECT COALESCE(STATUS, 'ABERTO') FROM PEDIDOS WHERE CODIGO = :CODIGO WITH LOCK"));
    status.setInt(QStringLiteral("CODIGO"), ACodigo);
    status.open();
    if (status.eof())
        return TResultadoCancelamento::NaoEncontrado;
    const QString atual = status.field(0).asString().trimmed();
    status.close();
    if (atual != u"ABERTO") {
        const TResultadoCancelamento r = ConferirCancelamento(atual);
        // A status outside the three known ones, say 'PENDENTE', comes back as Cancelado. Returned
        // as it is, it would announce a success although nothing was written, so it becomes
        // OutroStatus.
        return r == TResultadoCancelamento::Cancelado ? TResultadoCancelamento::OutroStatus : r;
    }
    if (const QString documento = app::TUtilitarios::DocumentoQueSeguraPedido(ATransacao, ACodigo); !documento.isEmpty()) {
        if (ADocumento)
            *ADocumento = documento;
        return TResultadoCancelamento::EmDocumento;
    }
    // The statement has no status condition of its own and relies on the checks made above under
    // the lock.
    db::Query q(banco, ATransacao, QStringLiteral("UPDATE PEDIDOS SET STATUS = :STATUS WHERE CODIGO = :CODIGO"));
    q.setString(QStringLiteral("STATUS"), QStringLiteral("CANCELADO"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.execute();
    return TResultadoCancelamento::Cancelado;
}

QString TListaPedidos::Texto(TResultadoCancelamento AResultado, const QString& ADocumento)
{
    switch (AResultado) {
    case TResultadoCancelamento::Cancelado: return QStringLiteral("Pedido Cancelado Com Sucesso!");
    case TResultadoCancelamento::Faturado: return QStringLiteral("Pedido de Venda está FATURADO, não pode mais ser cancelado!");
    case TResultadoCancelamento::JaCancelado: return QStringLiteral("Pedido de Venda já está CANCELADO!");
    case TResultadoCancelamento::NaoEncontrado: return QStringLiteral("Pedido não encontrado!");
    case TResultadoCancelamento::OutroStatus: return QStringLiteral("Pedido de Venda não está mais em aberto e não foi cancelado!");
    case TResultadoCancelamento::EmDocumento:
        // The only text that uses ADocumento; the other results ignore it.
        return QStringLiteral("Pedido de Venda está na %1, ainda não concluída: não pode ser cancelado enquanto ela o tiver!")
            .arg(ADocumento);
    }
    return {};
}

} // namespace tolv::operations
