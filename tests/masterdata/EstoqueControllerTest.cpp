// The stock movement service on a database with the program's schema and triggers.
#include "EstoqueFixture.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tolv;
using namespace tolv::test;
using T = masterdata::TTipoMovimento;
using S = masterdata::TSubtipoMovimento;
using O = masterdata::TOrigemMovimento;

// Sends movements through the stock service and then reads the database back, checking three
// things together: the movement rows, the product's balance and the error text. Most tests create
// products with a known balance, build a service with explicit flags and call it, with erroDe
// turning an expected failure into its message, empty when nothing failed. The session's company
// is shared state that decides the company written to the rows and, with the short constructor,
// the negative stock setting. Later tests cover who owns the transaction: the service itself, the
// screen's default one or one passed by the caller.
class EstoqueControllerTest : public EstoqueFixture {};

// QUANTIDADE keeps the number given, and the type decides its effect: an entry adds it, an exit or
// transfer subtracts it, and an adjustment replaces the balance with it. So an adjustment of 5 on
// a balance of 12 ends at 5, while an entry of 4 on 5 ends at 9.
TEST_F(EstoqueControllerTest, CadaTipoDeMovimentoGravaUmaLinhaEMoveOSaldo)
{
    struct Caso
    {
        const char* nome;
        double saldoInicial;
        T tipo;
        S subtipo;
        O origem;
        double quantidade, valorUnitario;
        const char* tipoTexto;
        const char* subtipoTexto;
        const char* origemTexto;
        double saldoAnterior, saldoAtual, valorTotal;
        const char* cancelado;
    };
    // The total is quantity times unit price, 4 x 2.5 = 10 for the purchase, and 0 without a
    // price. Only the return entry is stored with CANCELADO as SIM, yet it still moves the balance
    // from 5 to 7; a return recorded as an exit keeps NAO.
    const Caso casos[] = {
        {"entrada de compra", 5, T::tmEntrada, S::stCompra, O::omCompra, 4, 2.5, "E", "COMPRA", "COMPRA", 5, 9, 10, "NAO"},
        {"entrada sem valor", 5, T::tmEntrada, S::stProducao, O::omProducao, 4, 0, "E", "PRODUCAO", "PRODUCAO", 5, 9, 0, "NAO"},
        {"saída de venda", 5, T::tmSaida, S::stVenda, O::omVenda, 2, 3, "S", "VENDA", "VENDA", 5, 3, 6, "NAO"},
        {"perda", 5, T::tmSaida, S::stPerda, O::omManual, 1.25, 0, "S", "PERDA", "MANUAL", 5, 3.75, 0, "NAO"},
        {"ajuste de 12 para 5", 12, T::tmAjuste, S::stAjuste, O::omManual, 5, 0, "A", "AJUSTE", "MANUAL", 12, 5, 0, "NAO"},
        {"ajuste de 12 para 0", 12, T::tmAjuste, S::stInventario, O::omInventario, 0, 0, "A", "INVENTARIO", "INVENTARIO", 12, 0, 0, "NAO"},
        {"transferência de 3", 10, T::tmTransferencia, S::stTransferencia, O::omManual, 3, 0, "T", "TRANSFERENCIA", "MANUAL", 10, 7, 0, "NAO"},
        {"devolução de 2", 5, T::tmEntrada, S::stDevolucao, O::omVenda, 2, 0, "E", "DEVOLUCAO", "VENDA", 5, 7, 0, "SIM"},
        {"estorno de compra", 5, T::tmSaida, S::stDevolucao, O::omCompra, 1, 0, "S", "DEVOLUCAO", "COMPRA", 5, 4, 0, "NAO"},
        {"saída abaixo de zero permitida", 3, T::tmSaida, S::stVenda, O::omVenda, 5, 1, "S", "VENDA", "VENDA", 3, -2, 5, "NAO"},
    };
    // Negative stock is allowed here because the last case sells 5 from a balance of 3 and must
    // end at -2.
    TEstoqueController estoque(banco(), true, true);
    int codigo = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case gets a product of its own, from 101 up, so one case's balance and rows cannot
        // affect the next and the expected row count stays 1.
        criarProduto(++codigo, c.saldoInicial);
        TMovimentacaoEstoque m = movimento(codigo, c.tipo, c.subtipo, c.quantidade, c.valorUnitario);
        m.OrigemMovimento = c.origem;
        m.Documento = QStringLiteral("DOC-%1").arg(codigo);
        m.NumeroDocumento = QStringLiteral("N%1").arg(codigo);
        m.Observacao = QStringLiteral("Observação çãõ");
        m.Lote = QStringLiteral("L1");
        m.LocalEstoque = QStringLiteral("LOJA");
        estoque.MovimentarEstoque(m);

        // An ASSERT, not an EXPECT: without exactly one row the field checks below would be
        // reading the wrong movement or none, so the test ends here.
        ASSERT_EQ(movimentos(codigo), 1);
        const auto linha = ultimoMovimento(codigo);
        EXPECT_EQ(linha["EMPRESA"], "2");
        EXPECT_EQ(linha["TIPO_MOVIMENTO"], c.tipoTexto);
        EXPECT_EQ(linha["SUBTIPO_MOVIMENTO"], c.subtipoTexto);
        EXPECT_EQ(linha["ORIGEM_MOVIMENTO"], c.origemTexto);
        EXPECT_DOUBLE_EQ(linha["QUANTIDADE"].toDouble(), c.quantidade);
        EXPECT_DOUBLE_EQ(linha["SALDO_ANTERIOR"].toDouble(), c.saldoAnterior);
        EXPECT_DOUBLE_EQ(linha["SALDO_ATUAL"].toDouble(), c.saldoAtual);
        EXPECT_DOUBLE_EQ(linha["VALOR_UNITARIO"].toDouble(), c.valorUnitario);
        EXPECT_DOUBLE_EQ(linha["VALOR_TOTAL"].toDouble(), c.valorTotal);
        EXPECT_EQ(linha["CANCELADO"], c.cancelado);
        EXPECT_EQ(linha["DOCUMENTO"], QStringLiteral("DOC-%1").arg(codigo));
        EXPECT_EQ(linha["NUMERO_DOCUMENTO"], QStringLiteral("N%1").arg(codigo));
        EXPECT_EQ(linha["OBSERVACAO"], QStringLiteral("Observação çãõ"));
        EXPECT_EQ(linha["USUARIO_ID"], "7");
        EXPECT_EQ(linha["LOTE"], "L1");
        EXPECT_EQ(linha["LOCAL_ESTOQUE"], "LOJA");
        EXPECT_DOUBLE_EQ(saldo(codigo), c.saldoAtual);
    }
}

// An unset date or id must reach the database as NULL, not as a zero value that looks like real
// data. Two forms of unset are tried for each field: a null date and 1899-12-30, and the numbers 0
// and -1.
TEST_F(EstoqueControllerTest, CamposOpcionaisVaziosViramNuloETextosVaziosFicamVazios)
{
    criarProduto(1, 10);
    TEstoqueController estoque(banco(), false, true);
    struct Caso
    {
        QDate validade;
        int centro, referencia;
        QString validadeGravada, centroGravado, referenciaGravada;
    };
    const Caso casos[] = {
        {QDate(), 0, 0, "<null>", "<null>", "<null>"},
        {QDate(1899, 12, 30), -1, -1, "<null>", "<null>", "<null>"},
        {QDate(2027, 3, 31), 4, 1234, "31/03/2027", "4", "1234"},
    };
    for (const Caso& c : casos) {
        TMovimentacaoEstoque m = movimento(1, T::tmEntrada, S::stCompra, 1);
        m.DataValidade = c.validade;
        m.CentroCusto = c.centro;
        m.ReferenciaID = c.referencia;
        estoque.MovimentarEstoque(m);
        // The date is put together in SQL so that the comparison does not depend on how the driver
        // formats dates. Day and month are padded to two digits, giving 31/03/2027, and a NULL
        // date makes the whole concatenation NULL, which COALESCE turns into the marker. The
        // newest ID is the row just written.
        EXPECT_EQ(valor(QStringLiteral("SELECT FIRST 1 COALESCE(LPAD(EXTRACT(DAY FROM DATA_VALIDADE), 2, '0') || '/' || "
                                       "LPAD(EXTRACT(MONTH FROM DATA_VALIDADE), 2, '0') || '/' || EXTRACT(YEAR FROM DATA_VALIDADE), "
                                       "'<null>') FROM MOV_ESTOQUE ORDER BY ID DESC")),
                  c.validadeGravada);
        const auto linha = ultimoMovimento(1);
        EXPECT_EQ(linha["CENTRO_CUSTO"], c.centroGravado);
        EXPECT_EQ(linha["REFERENCIA_ID"], c.referenciaGravada);
    }
    // Texts are stored as given, an empty one as an empty text.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE DOCUMENTO = '' AND NUMERO_DOCUMENTO = '' "
                                   "AND LOTE = '' AND LOCAL_ESTOQUE = '' AND OBSERVACAO = ''")),
              "3");
}

// A refusal must come before any write, so each case checks the message, the row count and the
// balance together. The limit is exact: 3 from 3 passes and leaves 0, while 3.001 from 3 is
// refused.
TEST_F(EstoqueControllerTest, ValidacaoRecusaSemGravarNada)
{
    struct Caso
    {
        const char* nome;
        double saldoInicial;
        int produto;
        T tipo;
        double quantidade;
        bool permiteNegativo;
        const char* erro; // empty: recorded
        double saldoFinal;
    };
    // Zero is a valid target for an adjustment but not a quantity for an entry. A negative target
    // is refused even where negative stock is allowed, since that flag only covers what exits
    // leave behind. The last case fixes the order of the checks: with quantity 0 and product 999
    // both wrong, the quantity message wins.
    const Caso casos[] = {
        {"saída que deixa exatamente zero", 3, 1, T::tmSaida, 3, false, "", 0},
        {"saída que deixaria -0,001", 3, 1, T::tmSaida, 3.001, false,
         "Estoque insuficiente. Disponível: 3,0000, Solicitado: 3,0010", 3},
        {"transferência acima do saldo", 2, 1, T::tmTransferencia, 2.5, false,
         "Estoque insuficiente. Disponível: 2,0000, Solicitado: 2,5000", 2},
        {"saída acima do saldo com estoque negativo permitido", 2, 1, T::tmSaida, 2.5, true, "", -0.5},
        {"quantidade zero", 3, 1, T::tmEntrada, 0, true, "Quantidade deve ser maior que zero", 3},
        {"quantidade negativa", 3, 1, T::tmSaida, -1, true, "Quantidade deve ser maior que zero", 3},
        {"ajuste para saldo negativo", 3, 1, T::tmAjuste, -1, true, "Quantidade deve ser maior que zero", 3},
        {"ajuste para zero", 3, 1, T::tmAjuste, 0, false, "", 0},
        {"produto inexistente", 3, 999, T::tmEntrada, 1, true, "Produto 999 não encontrado", 3},
        {"quantidade zero vem antes do produto inexistente", 3, 999, T::tmEntrada, 0, true,
         "Quantidade deve ser maior que zero", 3},
    };
    int codigo = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++codigo;
        // In the table 1 stands for the product created for this case, so the third case really
        // uses product 3. Any other value is passed as it is, which lets 999 name a product that
        // does not exist.
        const int produto = c.produto == 1 ? codigo : c.produto;
        criarProduto(codigo, c.saldoInicial);
        // The negative stock flag is given to the constructor, so a case that changes it needs a
        // new service.
        TEstoqueController estoque(banco(), c.permiteNegativo, true);
        const QString erro = erroDe([&] { estoque.MovimentarEstoque(movimento(produto, c.tipo, S::stAjuste, c.quantidade)); });
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
        // The count is taken on the product created for the case. For the 999 cases it therefore
        // shows that the failed movement did not land on some other product.
        EXPECT_EQ(movimentos(codigo), erro.isEmpty() ? 1 : 0);
        EXPECT_DOUBLE_EQ(saldo(codigo), c.saldoFinal);
    }
}

TEST_F(EstoqueControllerTest, SaldoFeitoDeSomasComDecimaisZeraSemSobra)
{
    // The database adds 0.7 and 0.1 to 0.7999999999999999; selling the 0.8 units must pass and
    // leave exactly 0.
    criarProduto(1, 0, QStringLiteral("NAO"));
    // The product is created with NAO, so both the service's check and the product's own check are
    // in force. A plain comparison would find 0.7999999999999999 smaller than 0.8 and refuse the
    // sale, and a plain subtraction would leave a tiny negative balance.
    TEstoqueController estoque(banco(), false, true);
    estoque.MovimentarEstoque(movimento(1, T::tmEntrada, S::stCompra, 0.7));
    estoque.MovimentarEstoque(movimento(1, T::tmEntrada, S::stCompra, 0.1));
    EXPECT_EQ(erroDe([&] { estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 0.8)); }), QString());
    // EXPECT_EQ instead of EXPECT_DOUBLE_EQ, because the point is an exact 0 with no remainder at
    // all.
    EXPECT_EQ(saldo(1), 0.0);
    EXPECT_EQ(movimentos(1), 3);
}

TEST_F(EstoqueControllerTest, SemValidacaoOBancoDecide)
{
    criarProduto(1, 3, QStringLiteral("NAO"));
    criarProduto(2, 3, QStringLiteral("SIM"));
    // The last argument turns the service's own validation off. Bad movements then go as far as
    // the database, and the errors change from the service's messages to DatabaseError.
    TEstoqueController estoque(banco(), false, false);

    // Quantity 0: the table's check refuses the row.
    EXPECT_THROW(estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 0)), db::DatabaseError);
    // The product's own check refuses a negative balance, and the row goes with it.
    EXPECT_THROW(estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 4)), db::DatabaseError);
    // Neither refused movement may leave a trace: if the row were kept while the balance update
    // failed, the history would no longer add up to the balance.
    EXPECT_EQ(movimentos(1), 0);
    EXPECT_DOUBLE_EQ(saldo(1), 3);
    // The product check passes where the product allows it, whatever the service's flag says.
    estoque.MovimentarEstoque(movimento(2, T::tmSaida, S::stVenda, 4));
    // 3 - 4 = -1 is accepted although the service was built with negative stock forbidden, because
    // that flag is only consulted when validation is on.
    EXPECT_DOUBLE_EQ(saldo(2), -1);
    // A missing product still fails on the balance read.
    EXPECT_EQ(erroDe([&] { estoque.MovimentarEstoque(movimento(77, T::tmEntrada, S::stCompra, 1)); }),
              "Produto 77 não encontrado");
    // The instance stays usable after failures.
    estoque.MovimentarEstoque(movimento(1, T::tmEntrada, S::stCompra, 1));
    // The two refused exits counted for nothing: the balance was still 3, and this entry of 1
    // makes it 4.
    EXPECT_DOUBLE_EQ(saldo(1), 4);
}

TEST_F(EstoqueControllerTest, AjusteManual)
{
    criarProduto(1, 12);
    TEstoqueController estoque(banco(), false, true);
    // The amount passed is the counted stock, not a difference. QUANTIDADE therefore holds 5, not
    // -7, and the 12 it replaced survives only in SALDO_ANTERIOR.
    estoque.AjustarEstoque(1, 5, QStringLiteral("Contagem da prateleira"), 3);
    auto linha = ultimoMovimento(1);
    EXPECT_EQ(linha["TIPO_MOVIMENTO"], "A");
    EXPECT_EQ(linha["SUBTIPO_MOVIMENTO"], "AJUSTE");
    EXPECT_EQ(linha["ORIGEM_MOVIMENTO"], "MANUAL");
    EXPECT_EQ(linha["DOCUMENTO"], "AJUSTE-MANUAL");
    EXPECT_EQ(linha["OBSERVACAO"], "Contagem da prateleira");
    EXPECT_EQ(linha["USUARIO_ID"], "3");
    // A manual adjustment has no source record, so the reference is stored as NULL and not as 0.
    EXPECT_EQ(linha["REFERENCIA_ID"], "<null>");
    EXPECT_DOUBLE_EQ(linha["QUANTIDADE"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(linha["SALDO_ANTERIOR"].toDouble(), 12);
    EXPECT_DOUBLE_EQ(saldo(1), 5);

    // Counted stock may be zero.
    estoque.AjustarEstoque(1, 0, QStringLiteral("Zerado"), 3);
    EXPECT_EQ(saldo(1), 0.0);
    EXPECT_EQ(movimentos(1), 2);
}

// The constructor that takes only the database reads the negative stock setting for the session's
// company. Validation is on in every case, whatever the setting.
TEST_F(EstoqueControllerTest, ConstrutorLeAConfiguracaoDaEmpresaDaSessao)
{
    struct Caso
    {
        int empresa; // 0: no company selected
        const char* configuracao;
        bool permite;
    };
    // The last case has no company selected, and the answer is false although every configuration
    // row says SIM: without a company the strict choice applies.
    const Caso casos[] = {{2, "SIM", true}, {2, "NAO", false}, {1, "SIM", true}, {0, "SIM", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("empresa %1 %2").arg(c.empresa).arg(c.configuracao).toStdString());
        // There is no WHERE, so all companies get the same value and the result does not depend on
        // which rows the schema starts with.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = :P0"), {QString(c.configuracao)});
        if (c.empresa > 0)
            app::SessaoEmpresa().DefinirEmpresaAtiva(c.empresa);
        else
            app::SessaoEmpresa().LimparSessao();
        // Built inside the loop, after the setting and the session have been changed, because this
        // constructor picks them up.
        TEstoqueController estoque(banco());
        EXPECT_EQ(estoque.PermiteEstoqueNegativo(), c.permite);
        EXPECT_TRUE(estoque.ControlaEstoque());
    }
}

TEST_F(EstoqueControllerTest, LinhasLevamAEmpresaDaSessao)
{
    criarProduto(1, 0);
    {
        // Each block builds its service after the session has changed, so the test holds whether
        // the company is read at construction or at each movement. This first one runs under the
        // company the test starts with, 2.
        TEstoqueController estoque(banco());
        estoque.MovimentarEstoque(movimento(1, T::tmEntrada, S::stCompra, 1));
        estoque.RegistrarAuditoria(1, 0, 1, QStringLiteral("Conferência"));
    }
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    {
        TEstoqueController estoque(banco(), true, true);
        estoque.MovimentarEstoque(movimento(1, T::tmEntrada, S::stCompra, 1));
    }
    // With the session cleared the row is still written, under company 1; that is the last value
    // in the expected list.
    app::SessaoEmpresa().LimparSessao();
    {
        TEstoqueController estoque(banco(), true, true);
        estoque.MovimentarEstoque(movimento(1, T::tmEntrada, S::stCompra, 1));
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA FROM MOV_ESTOQUE ORDER BY ID")), QStringList({"2", "1", "1"}));
    // The audit row carries the session's company too, and the service adds the operation and
    // application texts itself. The helper joins the columns of a row with a bar.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, PRODUTO_CODIGO, OPERACAO, SALDO_ANTERIOR, SALDO_NOVO, "
                                    "DETALHES_ALTERACAO, APLICACAO FROM ESTOQUE_AUDITORIA")),
              QStringList({"2|1|MANUAL|0|1|Conferência|ESTOQUE_CONTROLLER"}));
}

TEST_F(EstoqueControllerTest, MovimentoConfirmaSoATransacaoPropria)
{
    criarProduto(1, 10);
    criarProduto(2, 10);
    // The default transaction stands for work a screen has open. The service must record its
    // movements in a transaction of its own, or its commit would also save half-finished edits.
    db::Transaction& telas = banco().defaultTransaction();
    TEstoqueController estoque(banco(), false, true);

    // The screen's unfinished work is neither committed nor discarded by a movement or a failure.
    telas.start();
    // The pending edit is on product 2 and the movements are on product 1. An uncommitted update
    // holds its row, so using the same product would make the movement clash with the screen's
    // transaction.
    db::Query(banco(), telas, QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = 'Alterado' WHERE CODIGO = 2")).execute();
    estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 4));
    // 100 is above the 6 left by the first sale, so this movement fails and the service undoes its
    // own work. The screen's transaction must still be active afterwards.
    EXPECT_FALSE(erroDe([&] { estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 100)); }).isEmpty());
    EXPECT_TRUE(telas.isActive());
    // The audit row belongs to the screen's transaction.
    estoque.RegistrarAuditoria(1, 10, 6, QStringLiteral("Na transação da tela"));
    telas.rollback();

    // After the screen's rollback the sale stays, 10 - 4 = 6 with one row, while the description
    // and the audit row are gone. An audit entry is thus only kept if the caller commits the
    // default transaction.
    EXPECT_DOUBLE_EQ(saldo(1), 6);
    EXPECT_EQ(movimentos(1), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = 2")), "Produto 2");
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ESTOQUE_AUDITORIA")), "0");
}

TEST_F(EstoqueControllerTest, ConsultasDeSaldo)
{
    criarProduto(1, 7.5);
    TEstoqueController estoque(banco(), false, true);
    EXPECT_DOUBLE_EQ(estoque.ConsultarSaldo(1), 7.5);
    EXPECT_DOUBLE_EQ(estoque.ConsultarEstoqueDisponivel(1), 7.5);
    // The balance queries answer 0 for a product that does not exist, just as for one with no
    // stock, and raise no error. Only a movement tells the two apart, by failing.
    EXPECT_EQ(estoque.ConsultarSaldo(404), 0.0);
    EXPECT_EQ(estoque.ConsultarEstoqueDisponivel(404), 0.0);
    EXPECT_EQ(erroDe([&] { estoque.MovimentarEstoque(movimento(404, T::tmEntrada, S::stCompra, 1)); }),
              "Produto 404 não encontrado");
}

TEST_F(EstoqueControllerTest, MovimentacoesDoPeriodoMaisNovasPrimeiro)
{
    criarProduto(1, 0);
    criarProduto(2, 0);
    TEstoqueController estoque(banco(), true, true);
    // Each quantity from 1 to 5 also serves as the movement's label: the update below picks dates
    // by it and the final list is read by it.
    for (int i = 1; i <= 5; ++i)
        estoque.MovimentarEstoque(movimento(1, T::tmEntrada, S::stCompra, i));
    // The quantity 9 falls into the ELSE branches below and is dated 2026-03-10, inside the
    // period. Its absence from the result therefore shows the filter by product, not by date.
    estoque.MovimentarEstoque(movimento(2, T::tmEntrada, S::stCompra, 9));
    // Dates and times of the five movements: 1 and 2 before the period, 3 on its first day,
    // 4 and 5 on its last day at different times.
    executar(QStringLiteral("UPDATE MOV_ESTOQUE SET DATA_MOVIMENTO = CASE CAST(QUANTIDADE AS INTEGER) "
                            "WHEN 1 THEN DATE '2026-02-28' WHEN 2 THEN DATE '2026-02-28' WHEN 3 THEN DATE '2026-03-01' "
                            "ELSE DATE '2026-03-10' END, HORA_MOVIMENTO = CASE CAST(QUANTIDADE AS INTEGER) "
                            "WHEN 4 THEN TIME '08:00:00' ELSE TIME '17:30:00' END"));

    // Both ends of the period are included: movement 3 lies on the first day and movements 4 and 5
    // on the last. The query comes back already open and on its first row.
    auto q = estoque.ObterMovimentacoes(1, QDate(2026, 3, 1), QDate(2026, 3, 10));
    ASSERT_TRUE(q->isOpen());
    QStringList vistas;
    for (; !q->eof(); q->next())
        vistas << QStringLiteral("%1 %2 %3")
                      .arg(q->field(QStringLiteral("QUANTIDADE")).asInt())
                      .arg(q->field(QStringLiteral("REFERENCIA")).asString(),
                           q->field(QStringLiteral("DESCRICAO")).asString());
    // Movements 5 and 4 share a date, and the one at 17:30 must come before the one at 08:00.
    EXPECT_EQ(vistas, QStringList({"5 REF1 Produto 1", "4 REF1 Produto 1", "3 REF1 Produto 1"}));
    EXPECT_TRUE(q->hasField(QStringLiteral("SALDO_ATUAL")));
}

TEST_F(EstoqueControllerTest, ProdutosComEstoqueBaixo)
{
    criarProduto(1, 4, QStringLiteral("SIM"), 5);                      // below the minimum
    criarProduto(2, 5, QStringLiteral("SIM"), 5);                      // at the minimum
    criarProduto(3, 6, QStringLiteral("SIM"), 5);                      // above it
    criarProduto(4, 0, QStringLiteral("SIM"), 0);                      // no minimum
    criarProduto(5, 1, QStringLiteral("SIM"), 5, QStringLiteral("NAO")); // inactive
    criarProduto(6, -2, QStringLiteral("SIM"), 1);                     // negative
    TEstoqueController estoque(banco(), false, true);
    auto q = estoque.ObterProdutosBaixoEstoque();
    QStringList codigos;
    for (; !q->eof(); q->next())
        codigos << q->field(QStringLiteral("CODIGO")).asString();
    // A product is listed when it is active, has a minimum above zero and its balance is at or
    // below that minimum. The order is not by code: the balances run -2, 4, 5, so the most urgent
    // comes first.
    EXPECT_EQ(codigos, QStringList({"6", "1", "2"}));
}

// The check replays the movements of each product and compares the outcome with the stored
// balance. An adjustment restarts the running total at its quantity instead of adding to it, and a
// transfer counts as an exit.
TEST_F(EstoqueControllerTest, IntegridadeContaAjusteComoSaldo)
{
    struct Passo
    {
        T tipo;
        S subtipo;
        double quantidade;
    };
    struct Caso
    {
        const char* nome;
        std::vector<Passo> passos;
        bool forcarSaldo; // balance changed behind the movements afterwards
        bool integro;
    };
    // In the third case the total goes 10, then 12 by the adjustment, then 7 and 8; adding the
    // adjustment like an entry would give 18 and a false alarm. The return entry is stored as
    // cancelled but did raise the balance to 12, while the movements that count give 10, so the
    // check fails. The reversed purchase is an uncancelled exit, 10 - 10 = 0, and agrees.
    const Caso casos[] = {
        {"sem movimentos", {}, false, true},
        {"entradas e saídas", {{T::tmEntrada, S::stCompra, 10}, {T::tmSaida, S::stVenda, 3}, {T::tmTransferencia, S::stTransferencia, 2}}, false, true},
        {"ajuste e depois movimentos", {{T::tmEntrada, S::stCompra, 10}, {T::tmAjuste, S::stAjuste, 12}, {T::tmSaida, S::stVenda, 5}, {T::tmEntrada, S::stCompra, 1}}, false, true},
        {"dois ajustes", {{T::tmAjuste, S::stInventario, 3}, {T::tmSaida, S::stVenda, 1}, {T::tmAjuste, S::stAjuste, 40}}, false, true},
        {"ajuste para zero", {{T::tmEntrada, S::stCompra, 10}, {T::tmAjuste, S::stAjuste, 0}}, false, true},
        {"saldo alterado por fora", {{T::tmEntrada, S::stCompra, 10}}, true, false},
        {"devolução marcada como cancelada", {{T::tmEntrada, S::stCompra, 10}, {T::tmEntrada, S::stDevolucao, 2}}, false, false},
        {"compra estornada", {{T::tmEntrada, S::stCompra, 10}, {T::tmSaida, S::stDevolucao, 10}}, false, true},
    };
    TEstoqueController estoque(banco(), true, true);
    int codigo = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The check covers all products, so what earlier cases left must go, above all the ones
        // that end in disagreement. Rows and balances are cleared together, since a balance
        // without movements would itself be an error.
        executar(QStringLiteral("DELETE FROM MOV_ESTOQUE"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 0"));
        // A second product with its own correct history is always present.
        criarProduto(++codigo, 0);
        // An adjustment to 8 gives this neighbour a history that matches its balance. A false
        // result can then only come from the product under test, and a mix-up between products
        // would show.
        estoque.AjustarEstoque(codigo, 8, {}, 1);
        criarProduto(++codigo, 0);
        for (const Passo& p : c.passos)
            estoque.MovimentarEstoque(movimento(codigo, p.tipo, p.subtipo, p.quantidade));
        // The codes were raised twice in this round, so codigo is now the product under test. The
        // change bypasses the service and writes no movement: 10.02 against 10 must already count
        // as a difference.
        if (c.forcarSaldo)
            executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = ESTOQUESALDO + 0.02 WHERE CODIGO = :P0"), {codigo});
        EXPECT_EQ(estoque.ValidarIntegridadeEstoque(), c.integro);
    }
}

// A denied sale's goods left with the customer, as its cash was booked: whatever road records the
// denial, its exits stand, uncancelled, and the balance agrees with the movements.
TEST_F(EstoqueControllerTest, SaidasDeVendaDenegadaFicamEOEstoqueConfere)
{
    criarProduto(1);
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (77, 2, 'ABERTO')"));
    TEstoqueController estoque(banco(), true, true);
    // The opening stock is recorded as a movement, because a balance set directly on the product
    // would have nothing behind it and the integrity check below would fail.
    estoque.AjustarEstoque(1, 10, QStringLiteral("saldo inicial"), 7);
    TMovimentacaoEstoque saida = movimento(1, T::tmSaida, S::stVenda, 1.5);
    // The reference ties the exit to sale 77; it is the link by which a change to the sale could
    // reach this row, and the key the query below uses to find it.
    saida.ReferenciaID = 77;
    saida.OrigemMovimento = O::omVenda;
    estoque.MovimentarEstoque(saida);
    // The two updates run one after the other on the same sale, so the second also shows that
    // nothing changes when the sale had already been marked the other way.
    for (const char* denegacao : {"UPDATE VENDAS SET NFE_SITUACAOCODIGO = '302' WHERE CODIGO = 77",
                                  "UPDATE VENDAS SET STATUS = 'DENEGADO' WHERE CODIGO = 77"}) {
        executar(QString::fromLatin1(denegacao));
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADO FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 77")),
                  QStringLiteral("NAO"));
        // 10 - 1.5 = 8.5: the goods are not put back. A row marked as cancelled, or a balance
        // raised to 10 alone, would break the agreement tested next.
        EXPECT_DOUBLE_EQ(saldo(1), 8.5);
        EXPECT_TRUE(estoque.ValidarIntegridadeEstoque());
    }
}

// In the caller's transaction the movement is kept or discarded with the caller's work, and a
// refused one writes nothing; the transaction stays the caller's to end.
TEST_F(EstoqueControllerTest, MovimentoNaTransacaoDoChamadorSegueOChamador)
{
    criarProduto(1, 10, QStringLiteral("NAO"));
    TEstoqueController estoque(banco(), false, true);
    // A transaction separate from the default one, to show that the service works in exactly the
    // one it is given.
    db::Transaction chamador(banco());

    chamador.start();
    estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 4), chamador);
    EXPECT_TRUE(chamador.isActive());
    chamador.rollback();
    // The movement had succeeded, yet the balance is 10 again: the service did not commit on its
    // own.
    EXPECT_DOUBLE_EQ(saldo(1), 10);

    chamador.start();
    // This sale leaves 6, still uncommitted. The next asks for 7, which 10 would cover and 6 does
    // not, so its refusal proves that the balance is read inside the caller's transaction.
    estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 4), chamador);
    EXPECT_THROW(estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 7), chamador), core::Error);
    // The refusal did not spoil the transaction: the commit keeps the first sale, 10 - 4 = 6, and
    // nothing of the second.
    chamador.commit();
    EXPECT_DOUBLE_EQ(saldo(1), 6);

    // The commit ended the transaction. The service refuses to work in one that is not active and
    // does not start it for the caller.
    EXPECT_THROW(estoque.MovimentarEstoque(movimento(1, T::tmSaida, S::stVenda, 1), chamador), core::InvalidOperation);
    EXPECT_DOUBLE_EQ(saldo(1), 6);
}

// The list form runs in one transaction of the service's own: the movements in order, then the
// closing function, then the commit. The progress function receives the number of movements
// recorded so far. A failure at any point undoes everything.
TEST_F(EstoqueControllerTest, ListaDeMovimentosGravaTudoOuNada)
{
    criarProduto(1, 10);
    criarProduto(2, 2, QStringLiteral("NAO"));
    criarProduto(3, 5);
    TEstoqueController estoque(banco(), false, true);
    const QList<TMovimentacaoEstoque> lista{
        movimento(1, TTipoMovimento::tmAjuste, TSubtipoMovimento::stInventario, 7),
        movimento(3, TTipoMovimento::tmEntrada, TSubtipoMovimento::stInventario, 1),
        movimento(2, TTipoMovimento::tmSaida, TSubtipoMovimento::stInventario, 3), // leaves -1: refused
    };
    int fechamentos = 0;
    QList<int> progresso;
    // The closing work must use the transaction it is handed. Done in another one, it would be
    // saved or lost apart from the movements.
    auto fechar = [&](db::Transaction& t) {
        ++fechamentos;
        db::Query(banco(), t, QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = 'fechado' WHERE CODIGO = 3")).execute();
    };
    EXPECT_EQ(erroDe([&] { estoque.MovimentarEstoque(lista, fechar, [&](int n) { progresso << n; }); }),
              QStringLiteral("Estoque insuficiente. Disponível: 2,0000, Solicitado: 3,0000"));
    // The closing never runs after a refused movement. Progress had reached 2 all the same, so
    // those numbers say what was processed, not what was kept.
    EXPECT_EQ(fechamentos, 0);
    EXPECT_EQ(progresso, (QList<int>{1, 2}));
    // The first two movements were valid and already written when the third failed, so these
    // balances show a real rollback.
    EXPECT_EQ(saldo(1), 10);
    EXPECT_EQ(saldo(3), 5);
    EXPECT_EQ(movimentos(1) + movimentos(3), 0);

    // A closing that fails undoes the movements before it.
    EXPECT_EQ(erroDe([&] {
                  estoque.MovimentarEstoque(lista.mid(0, 2),
                                            [](db::Transaction&) { throw core::Error(QStringLiteral("fechamento")); });
              }),
              QStringLiteral("fechamento"));
    EXPECT_EQ(saldo(1), 10);
    EXPECT_EQ(movimentos(1), 0);

    // Everything, the closing included, in one commit.
    estoque.MovimentarEstoque(lista.mid(0, 2), fechar);
    // The count is 1 in total: the failed list never reached this function, and the second call
    // used a different one.
    EXPECT_EQ(fechamentos, 1);
    // The adjustment sets product 1 to 7, and the entry takes product 3 from 5 to 6.
    EXPECT_EQ(saldo(1), 7);
    EXPECT_EQ(saldo(3), 6);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = 3")), QStringLiteral("fechado"));
}

// A list in the caller's transaction: recorded in order, kept or discarded with the caller's work;
// after a refused movement the caller rolls back and none of the list stays.
TEST_F(EstoqueControllerTest, ListaNaTransacaoDoChamadorSegueOChamador)
{
    criarProduto(1, 10);
    criarProduto(2, 2, QStringLiteral("NAO"));
    TEstoqueController estoque(banco(), false, true);
    // The entry would take product 1 from 10 to 15 and passes; the exit is then refused, so the
    // list stops with one movement already written.
    const QList<TMovimentacaoEstoque> lista{movimento(1, T::tmEntrada, S::stCompra, 5),
                                            movimento(2, T::tmSaida, S::stDevolucao, 3)}; // leaves -1: refused
    db::Transaction chamador(banco());
    chamador.start();
    QList<int> progresso;
    EXPECT_EQ(erroDe([&] { estoque.MovimentarEstoque(lista, chamador, [&](int n) { progresso << n; }); }),
              QStringLiteral("Estoque insuficiente. Disponível: 2,0000, Solicitado: 3,0000"));
    EXPECT_EQ(progresso, QList<int>{1});
    // The service leaves the transaction open after the failure, with the first entry still
    // pending in it. Committing here would save half a list, which is why the caller has to roll
    // back.
    EXPECT_TRUE(chamador.isActive());
    chamador.rollback();
    EXPECT_EQ(saldo(1), 10);
    EXPECT_EQ(movimentos(1), 0);

    chamador.start();
    // The same entry followed by an exit of 2, which product 2 can just cover: 2 - 2 = 0. Without
    // a closing function there is nothing more to run, and the commit is the caller's.
    estoque.MovimentarEstoque(lista.mid(0, 1) << movimento(2, T::tmSaida, S::stDevolucao, 2), chamador);
    EXPECT_TRUE(chamador.isActive());
    chamador.commit();
    EXPECT_EQ(saldo(1), 15);
    EXPECT_EQ(saldo(2), 0);

    // The transaction ended with the commit above, so the list is refused for that reason, before
    // its own faulty movement matters; the error type tells the two apart.
    EXPECT_THROW(estoque.MovimentarEstoque(lista, chamador), core::InvalidOperation);
}

} // namespace
