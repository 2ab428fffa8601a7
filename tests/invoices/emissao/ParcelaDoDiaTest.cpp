// The instalment due on the issue day on the NF-e's billing roads (the editor's "Gerar", and a sales
// order billed through the editor), under the checkout's rule: it is settled exactly when its cash
// is booked in an open drawer, by the NF-e's issue (the closing, the conference and the books see
// it); a draft left, a document denied or refused leaves it owed, and an issue after the sale's
// shift closed takes it into the open shift of this terminal, never into the closed one. Never
// both, never neither.
#include "EmissaoFixture.h"
#include "support/BancoNoServidorDeTeste.h"
#include "support/FechamentoComoContado.h"
#include "support/ConferenciaLivros.h"
#include "support/OutroTerminalSegurando.h"

#include "app/banco/TransacaoPropria.h"
#include "app/parcelas/QuitacaoParcela.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "finance/titulos/BaixaTitulo.h"
#include "invoices/nfe/FaturamentoNFe.h"
#include "masterdata/pessoas/CreditoCliente.h"
#include "platform/db/Rows.h"

namespace tolv::test {
namespace {

using core::Currency;
using R = invoices::TEmissaoNFe::TResultado;

class ParcelaDoDiaTest : public EmissaoFixture
{
protected:
    // The store credit of shift 7 as F7 ("Crediario") and the closing read it from its lines.
    Currency crediario()
    {
        return app::EmLeituraPropria(banco(), [](db::Transaction& t) {
            return finance::TSaldoCaixa::TotaisPorEspecie({}, finance::TFechamentoCaixa::LerLinhas(t, 7, 1).Linhas).Prazo;
        });
    }

    Currency gaveta(int aCaixa = 7)
    {
        return app::EmLeituraPropria(banco(),
                                     [aCaixa](db::Transaction& t) { return finance::TGavetaCaixa::SaldoDinheiro(t, aCaixa); });
    }

    // "Gerar" on sale aCodigo as the editor calls it: the result's message, "" when none.
    QString gerar(int aCodigo)
    {
        const db::Row venda = db::readRows(banco(), QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = %1").arg(aCodigo)).value(0);
        invoices::TFaturamentoNFe faturamento(banco());
        return faturamento.GerarParcelasReceber(venda).Mensagem;
    }

    // Shift aCaixa closed by its closing, the drawer counted as it stands.
    void fecharCaixa(int aCaixa) { FecharComoContado(banco(), aCaixa); }

    // Sale aCodigo of 150,00 on form aForma (an order's when aPedido), billed with "Gerar".
    void vendaFaturada(int aCodigo, int aForma, bool aPedido)
    {
        criarVenda({{"ID_FORMAPAGTO", aForma}, {"NUMERO_NOTAFISCAL", aCodigo}}, aCodigo);
        item(1, 1, 1, 100, aCodigo);
        item(2, 2, 2, 25, aCodigo);
        if (aPedido) {
            executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA, STATUS, VLR_TOTAL) "
                                    "VALUES (:P0, 1, 20, CURRENT_DATE, 'ABERTO', 150)"),
                     {aCodigo});
            executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = :P0 WHERE CODIGO = :P0"), {aCodigo});
        }
        EXPECT_EQ(gerar(aCodigo), QString());
    }

    QString titulos(int aCodigo)
    {
        return linhas(QStringLiteral("SELECT VALOR, QUITADO, VALOR_SALDO, BANCO_CAIXA FROM FIN_CTARECEBER "
                                     "WHERE IDVENDA = :P0 ORDER BY PARCELA"),
                      {aCodigo})
            .join(QLatin1Char(' '));
    }
    // The sale's cash lines: shift|species|credit.
    // The sale's shift lines: shift, species and amount.
    QStringList dinheiroDaVenda(int aCodigo)
    {
        return linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0 "
                                     "ORDER BY CODIGO"),
                      {aCodigo});
    }
};

const QString kAviso = QStringLiteral("Parcela com vencimento hoje: receba agora R$ 75,00 em dinheiro.");

// Roads × plans: 150,00 on days 0/30 takes 75,00 into the drawer at the issue and leaves 75,00 owed;
// days 30/60 leave both owed and take nothing; cash takes the whole 150,00. A sales order billed
// through the editor follows the same rule and ends billed.
TEST_F(ParcelaDoDiaTest, TheDayInstalmentIsCashInTheDrawerOrOpenOnEveryRoad)
{
    forma(11, QStringLiteral("FPCREDITOLOJA"), {0, 30});
    forma(12, QStringLiteral("FPCREDITOLOJA"), {30, 60});
    const struct
    {
        const char* plano;
        int forma;
        bool aviso;            // the issue asks the cashier for the day's instalment
        const char* titulos;   // VALOR|QUITADO|VALOR_SALDO|BANCO_CAIXA by instalment
        const char* dinheiro;  // what the issue took into the drawer
        const char* prazo;     // the credit part the drawer's figures count, as the checkout's store credit
    } planos[] = {
        {"0/30", 11, true, "75|SIM|0|NAO 75|NAO|75|CAIXA", "75,00", "75,00"},
        {"30/60", 12, false, "75|NAO|75|CAIXA 75|NAO|75|CAIXA", "0,00", "150,00"},
        {"a vista", 1, false, "", "150,00", "0,00"},
    };
    conectado(false); // issued in contingency: closed at once
    int codigo = 20;
    Currency esperado = gaveta();
    Currency prazo = crediario();
    for (const bool pedido : {false, true}) {
        for (const auto& p : planos) {
            ++codigo;
            SCOPED_TRACE(std::string(pedido ? "pedido " : "editor ") + p.plano);
            criarVenda({{"ID_FORMAPAGTO", p.forma}, {"NUMERO_NOTAFISCAL", codigo}}, codigo);
            item(1, 1, 1, 100, codigo);
            item(2, 2, 2, 25, codigo);
            if (pedido) {
                executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA, STATUS, VLR_TOTAL) "
                                        "VALUES (:P0, 1, 20, CURRENT_DATE, 'ABERTO', 150)"),
                         {codigo});
                executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = :P0 WHERE CODIGO = :P0"), {codigo});
            }
            if (p.forma != 1) {
                // "Gerar" settles nothing and asks for no money yet.
                EXPECT_EQ(gerar(codigo), QString());
                EXPECT_FALSE(titulos(codigo).contains(QStringLiteral("SIM")));
            }
            presenter.answer(true);
            const int vistos = textos().size();
            ASSERT_EQ(transmitir(codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(textos().mid(vistos).contains(kAviso), p.aviso);

            esperado += Currency::parse(QString::fromUtf8(p.dinheiro));
            EXPECT_EQ(gaveta(), esperado);
            EXPECT_EQ(titulos(codigo), QString::fromUtf8(p.titulos));
            // The credit part counts in F7's "Crediario" as a checkout's store credit of the same plan.
            prazo += Currency::parse(QString::fromUtf8(p.prazo));
            EXPECT_EQ(crediario(), prazo);
            if (pedido)
                EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P0"), {codigo}), "FATURADO");
            EXPECT_TRUE(LivrosEmOrdem(banco()));
        }
    }

    // The closing and the safe conference count the same cash the drawer holds.
    finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    contexto.Empresa = 1;
    EXPECT_EQ(finance::TFechamentoCaixa(banco(), contexto).CarregarDados(7).Especies.Dinheiro, esperado);
    fecharCaixa(7);
    const QList<finance::TValorEspecie> conferencia = finance::TConferenciaCaixa(banco(), contexto).Valores(7);
    ASSERT_FALSE(conferencia.isEmpty());
    EXPECT_EQ(conferencia.first().Especie, "DINHEIRO");
    EXPECT_EQ(conferencia.first().Valor, esperado);
    // The safe's list shows the store credit the closing stored ("Vlr. Prazo"), the credit part of
    // the NF-e as of any checkout sale.
    EXPECT_EQ(valor(QStringLiteral("SELECT VLR_CAIXA_PRAZO FROM CAIXA WHERE ID = 7")),
              QString::number(prazo.toDouble()));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// Without an open shift there is no drawer to take it into: the instalment due today is left open,
// no word asks for the money and the issue books no cash.
TEST_F(ParcelaDoDiaTest, WithoutAnOpenShiftTheDayInstalmentIsOwed)
{
    forma(11, QStringLiteral("FPCREDITOLOJA"), {0, 30});
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 7"));
    criarVenda({{"ID_FORMAPAGTO", 11}, {"NUMERO_NOTAFISCAL", 31}}, 31);
    item(1, 1, 1, 100, 31);
    item(2, 2, 2, 25, 31);
    EXPECT_EQ(gerar(31), QString());
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(31), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, QUITADO, VALOR_SALDO FROM FIN_CTARECEBER WHERE IDVENDA = 31 "
                                    "ORDER BY PARCELA")),
              QStringList({"75|NAO|75", "75|NAO|75"}));
    EXPECT_EQ(linhasCaixa(), QStringList());
    EXPECT_TRUE(mostrou(app::AvisoEntradaEmAberto(Currency(75))));
    EXPECT_FALSE(mostrou(kAviso));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// An NF-e paid in cash whose shift was closed before its issue: with no shift open on this terminal
// it is refused in words before anything is sent (a closed shift takes nothing after its closing);
// with one open, its cash goes there and the sale with it.
TEST_F(ParcelaDoDiaTest, ACashNFeOfAClosedShiftGoesIntoTheOpenOneOrWaitsForIt)
{
    criarVenda({{"NUMERO_NOTAFISCAL", 35}}, 35);
    item(1, 1, 1, 100, 35);
    item(2, 2, 2, 25, 35);
    fecharCaixa(7);
    const QStringList fechado = linhasCaixa();
    conectado(false);
    presenter.answer(true);
    EXPECT_EQ(transmitir(35), R::SemCaixa);
    EXPECT_TRUE(mostrou(invoices::TEmissaoNFe::CaixaFechado(7)));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = 35")), "1");
    EXPECT_EQ(linhasCaixa(), fechado);

    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
                            "VALUES (8, 1, 1, '', CURRENT_DATE, 'ABERTO')"));
    presenter.answer(true);
    ASSERT_EQ(transmitir(35), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dinheiroDaVenda(35), QStringList{QStringLiteral("8|DINHEIRO|150")});
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_CAIXA FROM VENDAS WHERE CODIGO = 35")), "8");
    EXPECT_EQ(gaveta(8), Currency(150));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// Roads (editor, sales order) × what becomes of the NF-e: the instalment due today is settled
// exactly when its cash is in an open drawer. A draft left after "Gerar" and a refused one (225)
// leave both instalments owed, a denied NF-e (302) owes nothing (its instalments cancelled), all
// with no cash line and no word asking for money; a
// refused one issued after its shift was closed takes the day's cash into the shift now open on
// this terminal (the sale moves there) and leaves the closed shift as its closing counted it.
TEST_F(ParcelaDoDiaTest, SettledExactlyWhenItsCashIsInAnOpenDrawer)
{
    forma(11, QStringLiteral("FPCREDITOLOJA"), {0, 30});
    const QString aberto = QStringLiteral("75|NAO|75|CAIXA 75|NAO|75|CAIXA");
    int codigo = 40;
    int caixa = 7;
    for (const bool pedido : {false, true}) {
        const std::string road = pedido ? "pedido " : "editor ";
        {
            SCOPED_TRACE(road + "rascunho deixado");
            vendaFaturada(++codigo, 11, pedido);
            EXPECT_EQ(titulos(codigo), aberto);
            EXPECT_EQ(dinheiroDaVenda(codigo), QStringList());
            EXPECT_TRUE(LivrosEmOrdem(banco()));
        }
        {
            SCOPED_TRACE(road + "denegada");
            vendaFaturada(++codigo, 11, pedido);
            conectado(true);
            autorizar(chave(codigo), 302, "Uso Denegado: Irregularidade fiscal do destinatario");
            presenter.answer(true);
            const int vistos = textos().size();
            ASSERT_EQ(transmitir(codigo), R::Negada) << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(titulos(codigo), QStringLiteral("75|CENCELADO|0|CAIXA 75|CENCELADO|0|CAIXA"));
            EXPECT_EQ(dinheiroDaVenda(codigo), QStringList());
            EXPECT_FALSE(textos().mid(vistos).contains(kAviso));
            EXPECT_TRUE(LivrosEmOrdem(banco()));
        }
        {
            SCOPED_TRACE(road + "recusada, o caixa fechado, depois emitida");
            vendaFaturada(++codigo, 11, pedido);
            conectado(true);
            responderAutorizacao(respostaAutorizacao(225, "Rejeicao: Falha no Schema XML da NFe"));
            presenter.answer(true);
            const int recusa = textos().size();
            ASSERT_EQ(transmitir(codigo), R::Rejeitada) << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(titulos(codigo), aberto);
            EXPECT_FALSE(textos().mid(recusa).contains(kAviso));

            // The day's closing counts the drawer as it is; a new shift opens on this terminal.
            fecharCaixa(caixa);
            const QStringList fechado =
                linhas(QStringLiteral("SELECT CODIGO, VLR_CREDITO, VLR_DEBITO, ESTORNADO FROM CAIXA_MOVIMENTO "
                                      "WHERE ID_CAIXA = :P0 ORDER BY CODIGO"),
                       {caixa});
            const int novo = caixa + 1;
            executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, "
                                    "STATUS) VALUES (:P0, 1, 1, '', CURRENT_DATE, 'ABERTO')"),
                     {novo});

            conectado(false); // issued in contingency: closed at once
            presenter.answer(true);
            const int vistos = textos().size();
            ASSERT_EQ(transmitir(codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(textos().mid(vistos).contains(kAviso));
            EXPECT_EQ(titulos(codigo), QStringLiteral("75|SIM|0|NAO 75|NAO|75|CAIXA"));
            // The day's cash and the credit part, both in the open drawer that took the sale.
            EXPECT_EQ(dinheiroDaVenda(codigo),
                      (QStringList{QStringLiteral("%1|DINHEIRO|75").arg(novo), QStringLiteral("%1|PRAZO|75").arg(novo)}));
            EXPECT_EQ(valor(QStringLiteral("SELECT ID_CAIXA FROM VENDAS WHERE CODIGO = :P0"), {codigo}).toInt(), novo);
            EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, VLR_CREDITO, VLR_DEBITO, ESTORNADO FROM CAIXA_MOVIMENTO "
                                            "WHERE ID_CAIXA = :P0 ORDER BY CODIGO"),
                             {caixa}),
                      fechado);
            EXPECT_EQ(gaveta(novo), Currency(75));
            if (pedido)
                EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P0"), {codigo}), "FATURADO");
            EXPECT_TRUE(LivrosEmOrdem(banco()));
            caixa = novo;
        }
    }
}

// A denied NF-e (302) is no sale, whatever its plan: every instalment is cancelled in the
// transaction that records the denial, none is listed as owed nor counted in the customer's credit,
// the sale keeps its number and denial and is not issued again, and no money moved.
TEST_F(ParcelaDoDiaTest, ADeniedNFeOwesNothing)
{
    forma(11, QStringLiteral("FPCREDITOLOJA"), {0, 30});
    forma(12, QStringLiteral("FPCREDITOLOJA"), {30, 60});
    const struct
    {
        const char* plano;
        int forma;
    } planos[] = {{"0/30", 11}, {"30/60", 12}};
    const auto utilizado = [this] {
        return app::EmLeituraPropria(banco(), [](db::Transaction& t) { return masterdata::TCreditoCliente::LerUtilizado(t, 20); });
    };
    int codigo = 60;
    for (const auto& p : planos) {
        SCOPED_TRACE(p.plano);
        vendaFaturada(++codigo, p.forma, false);
        EXPECT_EQ(utilizado(), Currency(150));
        conectado(true);
        autorizar(chave(codigo), 302, "Uso Denegado: Irregularidade fiscal do destinatario");
        presenter.answer(true);
        ASSERT_EQ(transmitir(codigo), R::Negada) << textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, VALOR_SALDO, MOTIVO_BAIXA FROM FIN_CTARECEBER "
                                        "WHERE IDVENDA = :P0 ORDER BY PARCELA"),
                         {codigo}),
                  QStringList({"CENCELADO|0|0|999", "CENCELADO|0|0|999"}));
        EXPECT_EQ(utilizado(), Currency());
        EXPECT_EQ(linhas(QStringLiteral("SELECT NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = :P0"),
                         {codigo}),
                  QStringList{QStringLiteral("%1|302").arg(codigo)});
        EXPECT_EQ(dinheiroDaVenda(codigo), QStringList());
        // Issued again, it is refused before anything is sent, and stays owing nothing.
        EXPECT_EQ(transmitir(codigo), R::JaTransmitida);
        EXPECT_EQ(utilizado(), Currency());
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }
}

// A denial cannot be refused: the instalment the customer already paid into the bank (a contingency
// NF-e denied when it is sent later) goes back out of the account it came into, by a line of its
// own, the operator is told, every instalment is cancelled and the bank equals its lines.
TEST_F(ParcelaDoDiaTest, ADeniedNFeGivesBackAnInstalmentPaidIntoTheBank)
{
    forma(12, QStringLiteral("FPCREDITOLOJA"), {30, 60});
    executar(QStringLiteral("UPDATE CONTA_CORRENTE SET SALDOINICIAL = 800, SALDO = 800 WHERE CODIGO = :P0"), {kContaPIX});
    const int codigo = 71;
    vendaFaturada(codigo, 12, false);
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();

    const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
    finance::TTituloBaixa titulo = baixa.Ler(
        valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :P0 AND PARCELA = 1"), {codigo}).toInt());
    titulo.DataPagto = QDate::currentDate();
    titulo.Valores.ValorPago = Currency(75);
    titulo.ContaCredito = kContaPIX;
    ASSERT_TRUE(baixa.Baixar(titulo, finance::TDestinoBaixa::Banco, 0, {}, [](const QString&) { return false; }).Concluida);
    const QString saldo = QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = %1").arg(kContaPIX);
    ASSERT_EQ(valor(saldo), QStringLiteral("875"));

    conectado(true);
    autorizar(chave(codigo, kCNF, 2), 302, "Uso Denegado: Irregularidade fiscal do destinatario");
    presenter.clear();
    ASSERT_EQ(transmitir(codigo), R::Negada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valor(saldo), QStringLiteral("800"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO FROM FIN_CTARECEBER WHERE IDVENDA = :P0 ORDER BY PARCELA"),
                     {codigo}),
              QStringList({"CENCELADO|75", "CENCELADO|0"})); // the payment received kept on record
    EXPECT_TRUE(mostrou(QStringLiteral("já recebidas no banco (R$ 75,00) foram estornadas"))) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A shop's terminals on one server: another terminal holds the drawer's row (a withdrawal being
// written there) while an NF-e is issued. The issue waits for it in words above the screen (a cash
// NF-e already where it looks for the open drawer, a store-credit one where its closing takes the
// day's instalment into it), the screen's events run meanwhile (the other terminal lets go from
// them), then the NF-e is closed with its money in the drawer and the wait window is gone.
class ParcelaDoDiaOutroTerminalTest : public BancoNoServidorDeTeste<ParcelaDoDiaTest>
{
};

TEST_F(ParcelaDoDiaOutroTerminalTest, TheDrawerHeldByAnotherTerminalIsAwaitedInWordsThenTheNFeIsClosed)
{
    forma(11, QStringLiteral("FPCREDITOLOJA"), {0, 30});
    const QString espera = finance::TransacaoDinheiro::TituloEspera() + QLatin1Char('|')
                           + finance::TransacaoDinheiro::TextoEspera();
    const struct
    {
        const char* caso;
        int codigo;
        int forma;
        const char* dinheiro; // what the issue took into the drawer
        const char* titulos;  // VALOR|QUITADO|VALOR_SALDO|BANCO_CAIXA by instalment
    } casos[] = {
        {"a vista", 41, 1, "150,00", ""},
        {"crediario 0/30", 42, 11, "75,00", "75|SIM|0|NAO 75|NAO|75|CAIXA"},
    };
    conectado(false); // issued in contingency: closed at once
    Currency esperado = gaveta();
    presenter.setShowWindows(true);
    auto outro = db::Database::attach(banco().params());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.forma == 1) {
            criarVenda({{"ID_FORMAPAGTO", c.forma}, {"NUMERO_NOTAFISCAL", c.codigo}}, c.codigo);
            item(1, 1, 1, 100, c.codigo);
            item(2, 2, 2, 25, c.codigo);
        } else {
            vendaFaturada(c.codigo, c.forma, false);
        }
        presenter.answer(true);
        {
            OutroTerminalSegurando segura(*outro, QStringLiteral("UPDATE CAIXA SET DATA_ALTERACAO = CURRENT_DATE WHERE ID = 7"),
                                          finance::TransacaoDinheiro::TextoEspera());
            ASSERT_EQ(transmitir(c.codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(segura.Liberou);
            EXPECT_TRUE(segura.Vistos.contains(espera)) << segura.Vistos.join(QLatin1Char('\n')).toStdString();
        }
        const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
        EXPECT_TRUE(janela && !janela->isVisible()) << "the wait window closes with the wait";
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :P0"), {c.codigo}), "FECHADO");
        esperado += Currency::parse(QString::fromUtf8(c.dinheiro));
        EXPECT_EQ(gaveta(), esperado);
        EXPECT_EQ(titulos(c.codigo), QString::fromUtf8(c.titulos));
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }
    outro->disconnect();
    presenter.setShowWindows(false);
}

// Another terminal holds a product's row (its stock being written there) while an NF-e is closed:
// the closing waits for it in words, with no error box shown while it holds the drawer, and runs
// again whole once the row is free: the sale closed with its cash line and every item's stock exit.
TEST_F(ParcelaDoDiaOutroTerminalTest, TheStockHeldByAnotherTerminalIsAwaitedInWordsThenTheNFeIsClosedWhole)
{
    const QString espera = finance::TransacaoDinheiro::TituloEspera() + QLatin1Char('|')
                           + finance::TransacaoDinheiro::TextoEspera();
    conectado(false); // issued in contingency: closed at once
    const Currency antes = gaveta();
    criarVenda({{"NUMERO_NOTAFISCAL", 51}}, 51);
    item(1, 1, 1, 100, 51);
    item(2, 2, 2, 25, 51);
    presenter.setShowWindows(true);
    auto outro = db::Database::attach(banco().params());
    presenter.answer(true);
    {
        OutroTerminalSegurando segura(*outro, QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = DESCRICAO WHERE CODIGO = 2"),
                                      finance::TransacaoDinheiro::TextoEspera());
        ASSERT_EQ(transmitir(51), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(segura.Liberou);
        EXPECT_TRUE(segura.Vistos.contains(espera)) << segura.Vistos.join(QLatin1Char('\n')).toStdString();
    }
    outro->disconnect();
    presenter.setShowWindows(false);
    EXPECT_FALSE(mostrou(QStringLiteral("Erro ao movimentar estoque")));
    EXPECT_FALSE(mostrou(QStringLiteral("não foi fechada")));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = 51")), "FECHADO");
    EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, QUANTIDADE FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 51 "
                                    "AND TIPO_MOVIMENTO = 'S' ORDER BY PRODUTO_CODIGO")),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2")}));
    EXPECT_EQ(dinheiroDaVenda(51), QStringList{QStringLiteral("7|DINHEIRO|150")});
    EXPECT_EQ(gaveta(), antes + Currency(150));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A closing that cannot be made (here the stock's table refuses this sale's exits) leaves the
// issued NF-e unclosed with nothing of the closing written, says so in words with what completes
// it, and the next transmission closes it before anything else.
TEST_F(ParcelaDoDiaTest, AClosingThatFailsIsToldAndCompletedByTheNextTransmission)
{
    conectado(false);
    criarVenda({{"NUMERO_NOTAFISCAL", 52}}, 52);
    item(1, 1, 1, 100, 52);
    item(2, 2, 2, 25, 52);
    executar(QStringLiteral("CREATE TRIGGER TESTE_RECUSA_SAIDA FOR MOV_ESTOQUE BEFORE INSERT AS BEGIN "
                            "IF (NEW.REFERENCIA_ID = 52 AND NEW.PRODUTO_CODIGO = 2) THEN NEW.QUANTIDADE = 1 / 0; END"));
    presenter.answer(true);
    try {
        transmitir(52);
        ADD_FAILURE() << "the closing failed in silence";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.message().startsWith(invoices::TEmissaoNFe::FechamentoPendente(52, {}).section(QLatin1Char('\r'), 0, 0)))
            << e.message().toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT NFE_SITUACAOCODIGO, STATUS FROM VENDAS WHERE CODIGO = 52")),
              QStringList{QStringLiteral("7|CONTIGENCIA")});
    EXPECT_EQ(dinheiroDaVenda(52), QStringList());
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 52")), QStringList());

    executar(QStringLiteral("DROP TRIGGER TESTE_RECUSA_SAIDA"));
    sefazForaDoAr(); // the contingency document is not sent now: the closing comes first all the same
    presenter.answer(true);
    try {
        transmitir(52);
    } catch (const std::exception&) {
        // SEFAZ out of reach: the send is told; the closing is already written.
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = 52")), "FECHADO");
    EXPECT_EQ(dinheiroDaVenda(52), QStringList{QStringLiteral("7|DINHEIRO|150")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, QUANTIDADE FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 52 "
                                    "AND TIPO_MOVIMENTO = 'S' ORDER BY PRODUTO_CODIGO")),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2")}));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

} // namespace
} // namespace tolv::test
