// Two terminals on one Firebird server (the tests' server, scripts/firebird-server, which ./test.sh
// starts; skipped without it): a checkout's withdrawals and supplies and the manager's transfers
// between the safe and the same shift, each on its own attachment at the same time. Every road takes
// the shift's row before the safe's, so they take turns: each operation ends done, or refused in
// Portuguese with what to do, never with the engine's deadlock text, and the books stay in order.
#include "finance/FinanceiroFixture.h"
#include "support/ConferenciaLivros.h"

#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/SangriaSuprimento.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "finance/cofre/MovimentacaoContas.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Database.h"

#include <QLockFile>
#include <QThread>

#include <atomic>
#include <thread>

namespace tolv::test {
namespace {

using core::Currency;
using finance::TMovimentacaoContas;
using finance::TTipoOrigem;

// The checkout's thread holds the shift a moment after locking it, so the manager's transfer asks
// for the rows while it holds them: the order in which both take them decides whether they wait for
// each other or take turns.
std::atomic<std::thread::id> gCaixa;
void SegurarOCaixa(const char* aNome)
{
    if (std::this_thread::get_id() == gCaixa.load() && QByteArray(aNome) == "dinheiro.caixa.travado")
        QThread::msleep(60);
}

class DoisTerminaisDinheiroTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        pastaServidor = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA");
        if (qEnvironmentVariable("TOLV_TESTE_SERVIDOR").isEmpty() || pastaServidor.isEmpty()
            || qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL").isEmpty())
            GTEST_SKIP() << "no Firebird server for the two terminals (./test.sh starts one)";
        exclusivo = usoExclusivoDoServidorDeTeste();
        FinanceiroFixture::SetUp();
        anterior = core::DefinirObservadorPontos(&SegurarOCaixa);
    }

    void TearDown() override
    {
        if (pastaServidor.isEmpty())
            return;
        core::DefinirObservadorPontos(anterior);
        FinanceiroFixture::TearDown();
        if (!arquivo.isEmpty())
            QFile::remove(arquivo);
    }

    std::unique_ptr<db::Database> abrirBanco() override { return openAppDatabaseOnTestServer(arquivo); }

    // An operation's end: "" done, else its message; a message of the engine fails the test.
    static QString Fim(const std::function<void()>& AOperacao)
    {
        try {
            AOperacao();
            return {};
        } catch (const std::exception& erro) {
            return core::messageOf(erro);
        }
    }

    static void ConferirRecusa(const QString& AMensagem)
    {
        if (AMensagem.isEmpty())
            return;
        for (const char* motor : {"deadlock", "concurrent", "update conflicts", "lock conflict", "lock time-out"})
            EXPECT_FALSE(AMensagem.contains(QLatin1String(motor), Qt::CaseInsensitive)) << AMensagem.toStdString();
        EXPECT_EQ(AMensagem, finance::TMovimentoConcorrente::Texto());
    }

    QString pastaServidor;
    QString arquivo;
    std::unique_ptr<QLockFile> exclusivo;
    core::ObservadorPontos anterior = nullptr;
};

TEST_F(DoisTerminaisDinheiroTest, SangriaESuprimentoContraATransferenciaDoCofre)
{
    criarCofre(1, "1000");
    criarCaixa(20, "CAIXA01", QDate::currentDate(), "500");
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, "
                            "EFETIVADO) VALUES (20, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', 500, 'SIM')"));
    constexpr int Vezes = 8;

    // The checkout: a withdrawal of 10,00 into the safe and a supply of 5,00 from it, in turn, on its
    // own attachment.
    QStringList fimCaixa;
    auto outro = db::Database::attach(banco().params());
    std::thread caixa([&] {
        gCaixa = std::this_thread::get_id();
        finance::TSangriaSuprimento servico(*outro, contexto());
        for (int i = 0; i < Vezes; ++i) {
            finance::TDadosOperacaoCaixa d;
            d.IdCaixa = 20;
            d.TipoConta = TTipoOrigem::Cofre;
            d.IdConta = 1;
            d.Conta = QStringLiteral("COFRE 1");
            d.Valor = Currency(i % 2 == 0 ? 10 : 5);
            fimCaixa << Fim([&] { i % 2 == 0 ? servico.GravarSangria(d) : servico.GravarSuprimento(d); });
        }
        gCaixa = std::thread::id();
    });

    // The manager, at the same time: 20,00 from the safe into the shift and 15,00 back, in turn.
    QStringList fimCofre;
    TMovimentacaoContas cofre(banco(), contexto());
    for (int i = 0; i < Vezes; ++i) {
        TMovimentacaoContas::TDados d;
        d.Sangria = i % 2 == 0;
        d.Destino = {TMovimentacaoContas::TTipoOrigem::toCaixa, 20, QStringLiteral("Caixa: CAIXA01")};
        d.Valor = d.Sangria ? QStringLiteral("20,00") : QStringLiteral("15,00");
        d.Especie = QStringLiteral("DINHEIRO");
        d.Data = QDate::currentDate();
        d.Documento = QStringLiteral("DOC-%1").arg(i);
        fimCofre << Fim([&] { cofre.Movimentar(1, d); });
    }
    caixa.join();
    outro->disconnect();

    int feitas = 0;
    for (const QString& fim : fimCaixa + fimCofre) {
        ConferirRecusa(fim);
        feitas += fim.isEmpty() ? 1 : 0;
    }
    EXPECT_GT(feitas, 0);
    // What was done is in the books whole: the shift's and the safe's lines and their totals agree.
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// One user with a shift open on each of two terminals (the opening allows it): every money road
// of a terminal books into that terminal's shift, each terminal on its own attachment: the supply
// typed at A goes into A's drawer though B's shift is newer, the withdrawal at B out of B's, and
// each closing closes its own terminal's shift with what its drawer holds. The books after each.
TEST_F(DoisTerminaisDinheiroTest, UmUsuarioEmDoisTerminaisCadaUmComOSeuCaixa)
{
    criarCofre(1, "1000");
    criarCaixa(30, "CAIXA01", QDate::currentDate().addDays(-1), "100");
    criarCaixa(31, "CAIXA02", QDate::currentDate(), "50");
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, "
                            "EFETIVADO) SELECT ID, 1, DATA_ABRE_CAIXA, 'ABERTURA', 'CREDITO', 'DINHEIRO', VLR_ABRE_CAIXA, "
                            "'SIM' FROM CAIXA WHERE ID IN (30, 31)"));
    auto b = db::Database::attach(banco().params());
    const auto dados = [](int caixa, const char* valor) {
        finance::TDadosOperacaoCaixa d;
        d.IdCaixa = caixa;
        d.TipoConta = TTipoOrigem::Cofre;
        d.IdConta = 1;
        d.Conta = QStringLiteral("COFRE 1");
        d.Valor = Currency::parse(QLatin1String(valor));
        return d;
    };
    const auto linhasDoCaixa = [&](int caixa) {
        return linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, VLR_CREDITO - VLR_DEBITO FROM CAIXA_MOVIMENTO "
                                     "WHERE ID_CAIXA = :P0 ORDER BY CODIGO"),
                      {caixa})
            .join(QLatin1Char(';'));
    };

    // A: the supply (F10 on the checkout, "Suprimento" on the cash screen) reads the terminal's shift.
    finance::TSangriaSuprimento emA(banco(), contexto(QStringLiteral("CAIXA01")), [](auto, const auto&) {});
    const std::optional<int> caixaA = emA.CaixaDoOperador();
    ASSERT_EQ(caixaA.value_or(0), 30);
    emA.GravarSuprimento(dados(*caixaA, "20"));
    // B: the withdrawal, on the other attachment.
    finance::TSangriaSuprimento emB(*b, contexto(QStringLiteral("CAIXA02")), [](auto, const auto&) {});
    const std::optional<int> caixaB = emB.CaixaDoOperador();
    ASSERT_EQ(caixaB.value_or(0), 31);
    emB.GravarSangria(dados(*caixaB, "10"));
    EXPECT_EQ(linhasDoCaixa(30), QStringLiteral("ABERTURA|100;SUPRIMENTO|20"));
    EXPECT_EQ(linhasDoCaixa(31), QStringLiteral("ABERTURA|50;SANGRIA|-10"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT HISTORICO FROM COFRE_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SUPRIMENTO'")),
              QStringList{QStringLiteral("SUPRIMENTO - Retirada de R$ 20,00 para Caixa ID 30")});
    EXPECT_TRUE(LivrosEmOrdem(banco()));

    // Each terminal closes its own shift, with what its own drawer holds.
    const auto fechar = [&](db::Database& ABanco, const char* ATerminal, int AEsperado, const char* ASaldo) {
        SCOPED_TRACE(ATerminal);
        finance::TFechamentoCaixa servico(ABanco, contexto(QLatin1String(ATerminal)));
        const auto caixa = servico.CaixaAberto();
        ASSERT_TRUE(caixa.has_value());
        ASSERT_EQ(caixa->ID, AEsperado);
        finance::TDadosFechamento d;
        d.IdCaixa = caixa->ID;
        d.DataFechamento = caixa->DataAbertura;
        d.Resumo = servico.CarregarDados(caixa->ID);
        EXPECT_EQ(d.Resumo.SaldoCalculado, Currency::parse(QLatin1String(ASaldo)));
        d.SaldoInformado = d.Resumo.SaldoCalculado;
        servico.Fechar(d);
        EXPECT_FALSE(servico.CaixaAberto().has_value());
    };
    fechar(banco(), "CAIXA01", 30, "120");
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS FROM CAIXA WHERE ID = 31")), QStringList{QStringLiteral("ABERTO")});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
    fechar(*b, "CAIXA02", 31, "40");
    b->disconnect();
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

} // namespace
} // namespace tolv::test
