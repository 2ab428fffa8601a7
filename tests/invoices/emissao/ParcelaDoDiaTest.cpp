// The instalment due on the issue day on the NF-e's billing roads (the editor's "Gerar", and a sales
// order billed through the editor), under the checkout's rule: with the sale's shift open it is
// taken in cash, into that drawer, when the NF-e is issued (the closing, the conference and the
// books see it); otherwise, and for every later instalment, it is left open. Never both, never
// neither.
#include "EmissaoFixture.h"
#include "support/ConferenciaLivros.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/QuitacaoParcela.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "invoices/nfe/FaturamentoNFe.h"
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
            return finance::TSaldoCaixa::TotaisPorEspecie(finance::TFechamentoCaixa::LerLinhas(t, 7, 1).Linhas).Prazo;
        });
    }

    Currency gaveta()
    {
        return app::EmLeituraPropria(banco(), [](db::Transaction& t) { return finance::TGavetaCaixa::SaldoDinheiro(t, 7); });
    }

    // "Gerar" on sale aCodigo as the editor calls it: the result's message, "" when none.
    QString gerar(int aCodigo)
    {
        const db::Row venda = db::readRows(banco(), QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = %1").arg(aCodigo)).value(0);
        invoices::TFaturamentoNFe faturamento(banco());
        return faturamento.GerarParcelasReceber(venda).Mensagem;
    }
};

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
        const char* aviso;     // the editor's word to the user; "" none
        const char* titulos;   // VALOR|QUITADO|VALOR_SALDO|BANCO_CAIXA by instalment
        const char* dinheiro;  // what the issue took into the drawer
        const char* prazo;     // the credit part the drawer's figures count, as the checkout's store credit
    } planos[] = {
        {"0/30", 11, "Parcela com vencimento hoje: receba agora R$ 75,00 em dinheiro.", "75|SIM|0|NAO 75|NAO|75|CAIXA", "75,00",
         "75,00"},
        {"30/60", 12, "", "75|NAO|75|CAIXA 75|NAO|75|CAIXA", "0,00", "150,00"},
        {"a vista", 1, "", "", "150,00", "0,00"},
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
            if (p.forma != 1)
                EXPECT_EQ(gerar(codigo), QString::fromUtf8(p.aviso));
            presenter.answer(true);
            ASSERT_EQ(transmitir(codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();

            esperado += Currency::parse(QString::fromUtf8(p.dinheiro));
            EXPECT_EQ(gaveta(), esperado);
            // The credit part counts in F7's "Crediario" as a checkout's store credit of the same plan.
            prazo += Currency::parse(QString::fromUtf8(p.prazo));
            EXPECT_EQ(crediario(), prazo);
            EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, QUITADO, VALOR_SALDO, BANCO_CAIXA FROM FIN_CTARECEBER "
                                            "WHERE IDVENDA = :P0 ORDER BY PARCELA"),
                             {codigo})
                          .join(QLatin1Char(' ')),
                      QString::fromUtf8(p.titulos));
            if (pedido)
                EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P0"), {codigo}), "FATURADO");
            EXPECT_TRUE(LivrosEmOrdem(banco()));
        }
    }

    // The closing and the safe conference count the same cash the drawer holds.
    finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    contexto.Empresa = 1;
    finance::TFechamentoCaixa fechamento(banco(), contexto);
    finance::TDadosFechamento f;
    f.IdCaixa = 7;
    f.DataFechamento = QDate::currentDate();
    f.Resumo = fechamento.CarregarDados(7);
    EXPECT_EQ(f.Resumo.Especies.Dinheiro, esperado);
    f.SaldoInformado = f.Resumo.SaldoCalculado;
    fechamento.Fechar(f);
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
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

} // namespace
} // namespace tolv::test
