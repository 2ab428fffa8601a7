// The sales-order list's statement on a real database with orders of two companies, several
// customers and statuses: search by sort column, period, tab, company, the title clicks, and the
// cancellation that only changes an order still open.
#include "operations/OperacoesFixture.h"

#include "app/utilitarios/Utilitarios.h"
#include "operations/pedidos/ListaPedidos.h"

using namespace tolv;
using operations::TAbaPedidos;
using operations::TColunaPedidos;
using operations::TFiltroPedidos;
using operations::TListaPedidos;
using operations::TOrdemPedidos;
using operations::TResultadoCancelamento;

namespace {

// Runs the list's statement and its cancellation without any window, so a failure here lies in the
// query or the rules and not in the screen.
class ListaPedidosTest : public test::OperacoesFixture
{
protected:
    // Adds a second company and two customers but no orders; each test places its own. Customer
    // 10, used throughout, comes from the base fixture.
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Filial"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (11, 'MARCOS D''AVILA')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (12, 'JOSE MARQUES')"));
    }

    // The defaults describe an order that the default filter lists: dated today, open and of
    // company 1. A test names only what should differ.
    void pedido(int codigo, int cliente, double total, const QDate& data = QDate::currentDate(),
                const QString& status = QStringLiteral("ABERTO"), int empresa = 1)
    {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA, STATUS, VLR_TOTAL, TIPO) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, 'VENDA')"),
                 {codigo, empresa, cliente, data, status, total});
    }

    // The codes the list shows, in its order.
    QStringList listar(const TFiltroPedidos& filtro, const TOrdemPedidos& ordem)
    {
        // The statement comes with its parameters by name, and every one is bound here. The search
        // text therefore reaches the database as a value and not as part of the SQL.
        const auto consulta = TListaPedidos::Consulta(filtro, ordem);
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, consulta.Sql);
        for (const auto& [nome, valor] : consulta.Parametros)
            q.setParam(nome, valor);
        QStringList codigos;
        for (q.open(); !q.eof(); q.next())
            codigos << q.field(QStringLiteral("CODIGO")).asString();
        t.commit();
        return codigos;
    }

    // Company 1, from the 1st of the current month to today, in the open tab with no search. An
    // order dated today is inside on any day of the month, even on the 1st, when both ends are
    // equal.
    static TFiltroPedidos filtro(const QString& busca = {}, TAbaPedidos aba = TAbaPedidos::Aberto)
    {
        const QDate hoje = QDate::currentDate();
        return TFiltroPedidos{1, QDate(hoje.year(), hoje.month(), 1), hoje, aba, busca};
    }

    // Sorted by the column, ascending.
    static TOrdemPedidos por(TColunaPedidos coluna)
    {
        // A new order already sorts ascending by its starting column. Clicking that column would
        // turn it to descending, so the click is made only for a different one.
        TOrdemPedidos o;
        if (o.Coluna() != coluna)
            o.Clicar(coluna);
        return o;
    }

    // Reads the status back from the table, to compare what was stored with what a cancellation
    // reported.
    QString status(int codigo) { return valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P0"), {codigo}); }
};

TEST_F(ListaPedidosTest, SearchFollowsTheSortColumnWithinPeriodTabAndCompany)
{
    const QDate hoje = QDate::currentDate();
    // Orders 1 and 3 are one cent apart so that the searches by total test the exact limit. Orders
    // 4, 5 and 6 each fail one condition and must not appear in any of the cases below.
    pedido(1, 10, 1500.50);
    pedido(2, 11, 2000);
    pedido(3, 12, 1500.49);
    pedido(4, 10, 3000, QDate(hoje.year(), hoje.month(), 1).addDays(-1)); // before the period
    pedido(5, 10, 4000, hoje, QStringLiteral("FATURADO"));
    pedido(6, 10, 5000, hoje, QStringLiteral("ABERTO"), 2);                 // another company
    pedido(7, 12, 10);

    // One search: the column that sorts, the text typed and the codes expected in order.
    struct Caso
    {
        TColunaPedidos coluna;
        QString busca;
        QStringList esperado;
    };
    // The same text is read according to the column. For a customer it is the start of the name,
    // and a quote in it is plain text. For a total it is a minimum: "1500,5" leaves out 1500.49,
    // while "1.500,49", with its thousands point, lets it in. Text that is no number finds
    // nothing, and an empty search lists all. The date column ignores the text.
    const Caso casos[] = {
        {TColunaPedidos::Cliente, "MAR", {"2", "1"}},
        {TColunaPedidos::Cliente, "MARCOS D'", {"2"}},
        {TColunaPedidos::Cliente, "' OR ''='", {}},
        {TColunaPedidos::Total, "1500,5", {"1", "2"}},
        {TColunaPedidos::Total, "1.500,49", {"3", "1", "2"}},
        {TColunaPedidos::Total, "abc", {}},
        {TColunaPedidos::Codigo, "7", {"7"}},
        {TColunaPedidos::Codigo, "", {"1", "2", "3", "7"}},
        {TColunaPedidos::Data, "XYZ", {"1", "2", "3", "7"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.busca.toStdString());
        QStringList lista = listar(filtro(c.busca), por(c.coluna));
        // All four orders have the same date, so sorting by it says nothing about their sequence.
        // The codes are sorted to compare only which ones are present.
        if (c.coluna == TColunaPedidos::Data)
            lista.sort();
        EXPECT_EQ(lista, c.esperado);
    }
    // Order 5, hidden in every case above, appears in the billed tab. No order was cancelled, so
    // that tab is empty.
    EXPECT_EQ(listar(filtro({}, TAbaPedidos::Faturado), por(TColunaPedidos::Codigo)), QStringList{"5"});
    EXPECT_TRUE(listar(filtro({}, TAbaPedidos::Cancelado), por(TColunaPedidos::Codigo)).isEmpty());
}

TEST_F(ListaPedidosTest, TitleClicksSetColumnAndDirection)
{
    pedido(1, 10, 300);
    pedido(2, 11, 100);
    pedido(3, 12, 200);
    TOrdemPedidos ordem;
    // The untouched object sorts by order number, and its title carries the mark.
    EXPECT_EQ(ordem.Titulo(TColunaPedidos::Codigo), QStringLiteral(">> Nº Pedido"));
    // Ascending totals are 100, 200, 300, hence orders 2, 3, 1; the next click on the same column
    // gives the exact reverse.
    ordem.Clicar(TColunaPedidos::Total);
    EXPECT_EQ(listar(filtro(), ordem), (QStringList{"2", "3", "1"}));
    ordem.Clicar(TColunaPedidos::Total);
    EXPECT_TRUE(ordem.Descendente());
    EXPECT_EQ(listar(filtro(), ordem), (QStringList{"1", "3", "2"}));
    EXPECT_EQ(ordem.Titulo(TColunaPedidos::Total), QStringLiteral(">> Total"));
    EXPECT_EQ(ordem.Titulo(TColunaPedidos::Cliente), QStringLiteral("Cliente"));
    // The descending direction of the total is not carried over to the new column.
    ordem.Clicar(TColunaPedidos::Cliente);
    EXPECT_FALSE(ordem.Descendente());
    EXPECT_EQ(listar(filtro(), ordem), (QStringList{"3", "2", "1"}));
    // Two more clicks on the current column go to descending and back to ascending; there is no
    // third, unsorted state.
    ordem.Clicar(TColunaPedidos::Cliente);
    ordem.Clicar(TColunaPedidos::Cliente);
    EXPECT_FALSE(ordem.Descendente());
}

TEST_F(ListaPedidosTest, AnOrderOfTodayMovesFromOpenToBilled)
{
    pedido(1, 10, 50);
    EXPECT_EQ(listar(filtro(), por(TColunaPedidos::Codigo)), QStringList{"1"});
    // The change is committed before the list is read again, because listar opens a transaction of
    // its own.
    db::Transaction t(banco());
    t.start();
    app::TUtilitarios::SQLUpdatePedidoStatus(t, 1, QStringLiteral("FATURADO"));
    t.commit();
    EXPECT_TRUE(listar(filtro(), por(TColunaPedidos::Codigo)).isEmpty());
    EXPECT_EQ(listar(filtro({}, TAbaPedidos::Faturado), por(TColunaPedidos::Codigo)), QStringList{"1"});
}

TEST_F(ListaPedidosTest, CancellingChangesOnlyAnOrderStillOpen)
{
    pedido(1, 10, 50);
    pedido(2, 10, 60);
    pedido(3, 10, 70, QDate::currentDate(), QStringLiteral("CANCELADO"));

    // This check judges a status alone and touches no order. For an open one it answers Cancelado,
    // meaning that the cancellation may go ahead.
    EXPECT_EQ(TListaPedidos::ConferirCancelamento(QStringLiteral("ABERTO")), TResultadoCancelamento::Cancelado);
    EXPECT_EQ(TListaPedidos::ConferirCancelamento(QStringLiteral("FATURADO")), TResultadoCancelamento::Faturado);
    EXPECT_EQ(TListaPedidos::ConferirCancelamento(QStringLiteral("CANCELADO")), TResultadoCancelamento::JaCancelado);

    // Each cancellation gets its own transaction, committed whatever the result. A refusal must
    // therefore leave nothing behind to commit, which the status checks confirm.
    auto cancelar = [&](int codigo) {
        db::Transaction t(banco());
        t.start();
        const auto r = TListaPedidos::Cancelar(t, codigo);
        t.commit();
        return r;
    };
    EXPECT_EQ(cancelar(1), TResultadoCancelamento::Cancelado);
    EXPECT_EQ(status(1), QStringLiteral("CANCELADO"));

    // Order 2 was listed open; another terminal bills it before the cancellation.
    executar(QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = 2"));
    EXPECT_EQ(cancelar(2), TResultadoCancelamento::Faturado);
    EXPECT_EQ(status(2), QStringLiteral("FATURADO"));
    // Cancelling twice and cancelling an unknown code are told apart from each other and from a
    // success, and none of them throws.
    EXPECT_EQ(cancelar(3), TResultadoCancelamento::JaCancelado);
    EXPECT_EQ(cancelar(99), TResultadoCancelamento::NaoEncontrado);

    EXPECT_EQ(TListaPedidos::Texto(TResultadoCancelamento::Faturado),
              QStringLiteral("Pedido de Venda está FATURADO, não pode mais ser cancelado!"));
    EXPECT_EQ(TListaPedidos::Texto(TResultadoCancelamento::Cancelado), QStringLiteral("Pedido Cancelado Com Sucesso!"));
}

// An order a live document holds is not cancelled: an NF-e being typed or one that may be at
// SEFAZ, a checkout sale not concluded; the refusal names the document and the order stays open for
// that document to bill. A cancelled document holds nothing.
TEST_F(ListaPedidosTest, AnOrderHeldByALiveDocumentIsNotCancelled)
{
    // A document tied to an order and the words that should name it in the refusal. The number
    // decides the wording of an NF-e: 0 is still being typed, while 57 is named by its number.
    const struct
    {
        const char* caso;
        const char* tipo;
        int numero;
        const char* operacao;
        const char* documento; // empty: not held, cancelled
    } casos[] = {
        {"rascunho de NF-e", "NFE", 0, "SAIDA", "NF-e em digitação (venda 700)"},
        {"NF-e que pode estar na SEFAZ", "NFE", 57, "SAIDA", "NF-e nº 57 (venda 700)"},
        {"venda aberta no PDV", "PDV", 0, "SAIDA", "venda 700 do PDV"},
        {"NF-e cancelada", "NFE", 58, "CANCELADO", ""},
    };
    int codigo = 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Every case gets a new order, 21 to 24, because the last one really is cancelled and
        // could not serve again.
        pedido(++codigo, 10, 50);
        // :P3 fills both STATUS and OPERACAO, so the cancelled document says CANCELADO in both
        // columns and the live ones say SAIDA in both.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, ID_PEDIDO, STATUS, OPERACAO) "
                                "VALUES (700, 1, :P0, :P1, :P2, :P3, :P3)"),
                 {QString::fromLatin1(c.tipo), c.numero, codigo, QString::fromLatin1(c.operacao)});
        db::Transaction t(banco());
        t.start();
        // Receives the wording of the document that holds the order. Texto needs it to build the
        // full message, because the result alone says only that there is one.
        QString documento;
        const auto r = TListaPedidos::Cancelar(t, codigo, &documento);
        t.commit();
        // The first three cases must leave the order open. In the fourth the document has a number
        // but is cancelled, and the cancellation goes through.
        if (*c.documento) {
            EXPECT_EQ(r, TResultadoCancelamento::EmDocumento);
            EXPECT_EQ(TListaPedidos::Texto(r, documento),
                      QStringLiteral("Pedido de Venda está na %1, ainda não concluída: não pode ser cancelado enquanto ela o "
                                     "tiver!").arg(QString::fromUtf8(c.documento)));
            EXPECT_EQ(status(codigo), QStringLiteral("ABERTO"));
        } else {
            EXPECT_EQ(r, TResultadoCancelamento::Cancelado);
            EXPECT_EQ(status(codigo), QStringLiteral("CANCELADO"));
        }
        // The next case inserts code 700 again, and its order must meet only its own document.
        executar(QStringLiteral("DELETE FROM VENDAS"));
    }
}

} // namespace
