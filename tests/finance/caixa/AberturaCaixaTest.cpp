/*
 * Exercises the opening of a cash shift against a test database, from the choice of an origin
 * (bank account or safe) to the rows and balances left behind. A test seeds accounts and safes,
 * asks TAberturaCaixa for origins or a balance check, then calls Abrir and reads the tables back.
 * The balance check and the opening are separate calls, so several tests change the database
 * between them to prove that Abrir does not rely on the earlier answer. Failed openings are
 * compared through the same table snapshot as successful ones, which shows that a partly written
 * shift does not survive.
 */
#include "finance/FinanceiroFixture.h"

#include "finance/caixa/AberturaCaixa.h"
#include "platform/core/Errors.h"

namespace tolv::test {
namespace {

using core::Currency;
using finance::TAberturaCaixa;
using finance::TDadosAbertura;
using finance::TTesteSaldoOrigem;
using finance::TTipoOrigem;

class AberturaCaixaTest : public FinanceiroFixture
{
protected:
    // The amount is text in Brazilian format, so "150,01" is one hundred and fifty and one cent.
    // The date is fixed because the expected rows spell it out as 14/12/2026.
    TDadosAbertura dados(const char* valor, TTipoOrigem tipo, int origem, const QString& obs = QStringLiteral("Troco"))
    {
        TDadosAbertura d;
        d.Data = QDate(2026, 12, 14);
        d.Valor = Currency::parse(QString::fromUtf8(valor));
        d.Observacoes = obs;
        d.TipoOrigem = tipo;
        d.IdOrigem = origem;
        return d;
    }

    // What the opening left: the shift, its lines, the safe's and the bank's lines and balances.
    QStringList estado()
    {
        // Each row becomes one string of columns joined by "|", led by a literal tag naming its
        // table. A table without rows adds no string, so the length of the list also tells which
        // tables were written. Times taken from the clock are reduced to IS NOT NULL, since their
        // values would differ on every run. The order of the six queries is the order the expected
        // lists must follow.
        QStringList e;
        e << linhas("SELECT 'CAIXA', ID_USUARIO, ID_VENDEDOR, DATA_ABRE_CAIXA, VLR_ABRE_CAIXA, STATUS, EMPRESA, "
                    "NOME_TERMINAL, OBS_ABERTURA, HORA_ABRE_CAIXA IS NOT NULL FROM CAIXA ORDER BY ID");
        e << linhas("SELECT 'LINHA', ID_CAIXA, DATA, TIPO_MOVIMENTO, HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, "
                    "STATUS_MOVIMENTO, ESTORNADO, ID_USUARIO, ESPECIE, HORA_MOVIMENTO IS NOT NULL FROM CAIXA_MOVIMENTO "
                    "ORDER BY CODIGO");
        e << linhas("SELECT 'COFRE_MOV', ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, HISTORICO, DC, VL_DEBITO, VL_CREDITO, "
                    "ID_EMPRESA, ESPECIE, TIPO_MOVIMENTO, STATUS_MOVIMENTO, CONFERIDO, ID_CAIXA FROM COFRE_MOVIMENTO "
                    "ORDER BY CODIGO");
        e << linhas("SELECT 'COFRE', CODIGO, SALDO_FINAL, TOTAL_SAIDAS, VALOR_DINHEIRO, TOTAL_ENTRADAS FROM COFRE ORDER BY CODIGO");
        e << linhas("SELECT 'BANCO_MOV', EMPRESA, CTA_CORRENTE, DATA, HISTORICO, DC, VLR_DEBITO, VLR_CREDITO, EFETIVADO, "
                    "ID_USUARIO, SALDO_ANTERIOR, SALDO_ATUAL FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO");
        // The update date shows as False for a freshly seeded account and True once an opening has
        // debited it, so this column tells an untouched account from one that was written.
        e << linhas("SELECT 'BANCO', CODIGO, SALDO, DATA_ATUALIZACAO IS NOT NULL FROM CONTA_CORRENTE ORDER BY CODIGO");
        return e;
    }
};

TEST_F(AberturaCaixaTest, OrigensDaEmpresa)
{
    criarBanco(3, "500");
    criarCofre(7, "150");
    // Safes 8 and 9 each miss one condition: 8 belongs to the right company but is closed, 9 is
    // open but belongs to company 2. Dropping either filter would make the list longer than one.
    criarCofre(8, "90", "FECHADO");
    executar("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE) VALUES (9, 2, 'ABERTO', '2026-12-01')");
    TAberturaCaixa abertura(banco(), contexto());
    const auto bancos = abertura.Bancos();
    ASSERT_EQ(bancos.size(), 1);
    EXPECT_EQ(bancos[0].ID, 3);
    EXPECT_EQ(bancos[0].Dados,
              "BANCO: 3 - BANCO DO BRASIL / AGENCIA: 1234 / CONTA CORRENTE: 56789-0 / CORRENTISTA: MERCADO BOM PRECO");
    const auto cofres = abertura.Cofres();
    ASSERT_EQ(cofres.size(), 1); // the open period of this company only
    EXPECT_EQ(cofres[0].ID, 7);
    EXPECT_EQ(cofres[0].Dados, "COFRE Nº: 7 - DATA: 01/12/2026");
}

// Each opening on a fresh database: the rows and balances it leaves.
TEST_F(AberturaCaixaTest, AberturaPorOrigemEValor)
{
    // Balances to follow: taking 150 from the safe turns COFRE 150|0|150|0 into 0|150|0|0, so the
    // final balance and the cash fall together while the outgoing total rises. Taking 200 from the
    // bank stores 500 as the previous and 300 as the current balance on the movement, and 300 on
    // the account. User 5, company 1 and terminal CAIXA01 come from the default contexto(). The
    // safe's movement keeps a null ID_CAIXA; the shift is named only in its history text.
    const struct
    {
        const char* caso;
        const char* valor;
        TTipoOrigem tipo;
        int origem;
        QStringList esperado;
    } casos[] = {
        {"zero: só o turno, sem contrapartida",
         "0",
         TTipoOrigem::Banco,
         3,
         {"CAIXA|5|5|14/12/2026|0|ABERTO|1|CAIXA01|ORIGEM: BANCO (ID: 3)\r\nTroco|True", "COFRE|7|150|0|150|0",
          "BANCO|3|500|False"}},
        {"todo o saldo do cofre",
         "150",
         TTipoOrigem::Cofre,
         7,
         {"CAIXA|5|5|14/12/2026|150|ABERTO|1|CAIXA01|ORIGEM: COFRE (ID: 7)\r\nTroco|True",
          "LINHA|1|14/12/2026|ABERTURA|SALDO INICIAL - ORIGEM: COFRE (COFRE Nº: 7 - DATA: 01/12/2026)|CREDITO|150|0|SIM|"
          "ATIVO|NAO|5|DINHEIRO|True",
          "COFRE_MOV|7|5|14/12/2026|TRANSFERÊNCIA PARA ABERTURA DE CAIXA ID: 1|DEBITO|150|0|1|DINHEIRO|TRANSFERENCIA|"
          "ATIVO|SIM|<null>",
          "COFRE|7|0|150|0|0", "BANCO|3|500|False"}},
        {"do banco",
         "200",
         TTipoOrigem::Banco,
         3,
         {"CAIXA|5|5|14/12/2026|200|ABERTO|1|CAIXA01|ORIGEM: BANCO (ID: 3)\r\nTroco|True",
          "LINHA|1|14/12/2026|ABERTURA|SALDO INICIAL - ORIGEM: BANCO (BANCO: 3 - BANCO DO BRASIL / AGENCIA: 1234 / "
          "CONTA CORRENTE: 56789-0 / CORRENTISTA: MERCADO BOM PRECO)|CREDITO|200|0|SIM|ATIVO|NAO|5|DINHEIRO|True",
          "COFRE|7|150|0|150|0",
          "BANCO_MOV|1|3|14/12/2026|TRANSFERÊNCIA PARA ABERTURA DE CAIXA ID: 1|DEBITO|200|0|SIM|5|500|300",
          "BANCO|3|300|True"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // estado() reads whole tables, so rows left by the previous case would appear in this
        // one's snapshot.
        for (const char* tabela : {"CAIXA_MOVIMENTO", "CAIXA", "COFRE_MOVIMENTO", "COFRE", "CONTA_CORRENTE_MOVIMENTO",
                                   "CONTA_CORRENTE"})
            executar(QStringLiteral("DELETE FROM ") + tabela);
        // Deleting rows does not rewind a generator. The expected texts contain shift ID 1 and
        // Abrir must return 1, so numbering has to start over for each case.
        executar("ALTER SEQUENCE GEN_CAIXA RESTART WITH 0");
        executar("ALTER SEQUENCE GEN_CAIXA_MOVIMENTO RESTART WITH 0");
        criarBanco(3, "500");
        criarCofre(7, "150");

        TAberturaCaixa abertura(banco(), contexto());
        const TDadosAbertura d = dados(c.valor, c.tipo, c.origem);
        // A zero opening takes nothing from its origin, so there is no balance to check
        // beforehand.
        if (!d.Valor.isZero()) {
            EXPECT_TRUE(abertura.TestarSaldoOrigem(c.tipo, c.origem, d.Valor).Passou());
        }
        EXPECT_EQ(abertura.Abrir(d), 1);
        EXPECT_EQ(estado(), c.esperado);
    }
}

TEST_F(AberturaCaixaTest, SaldoDaOrigem)
{
    criarBanco(3, "500");
    criarCofre(7, "150");
    criarCofre(8, "900", "FECHADO");
    TAberturaCaixa abertura(banco(), contexto());
    using R = TTesteSaldoOrigem::TResultado;
    // The limit is inclusive: 150 from a safe holding 150 passes with an empty message, while
    // 150,01 fails and reports the missing 0,01. Safe 8 holds 900 but is closed, so asking it for
    // 1 gives NaoEncontrado, not Ok: a closed safe is treated like an account that does not exist.
    const struct
    {
        TTipoOrigem tipo;
        int origem;
        const char* valor;
        R resultado;
        const char* mensagem;
    } casos[] = {
        {TTipoOrigem::Cofre, 7, "150", R::Ok, ""},
        {TTipoOrigem::Cofre, 7, "150,01", R::Insuficiente,
         "SALDO INSUFICIENTE no COFRE selecionado!\r\n\r\n📊 Saldo Disponível: R$ 150,00\r\n❌ Valor Necessário: R$ "
         "150,01\r\n⚠️  Falta: R$ 0,01\r\n\r\nPor favor, selecione outra origem ou reduza o saldo inicial."},
        {TTipoOrigem::Banco, 3, "1.500,00", R::Insuficiente,
         "SALDO INSUFICIENTE no BANCO selecionado!\r\n\r\n📊 Saldo Disponível: R$ 500,00\r\n❌ Valor Necessário: R$ "
         "1.500,00\r\n⚠️  Falta: R$ 1.000,00\r\n\r\nPor favor, selecione outra origem ou reduza o saldo inicial."},
        {TTipoOrigem::Cofre, 8, "1", R::NaoEncontrado,
         "COFRE não encontrado ou não está disponível!\r\n\r\nPor favor, selecione outro COFRE."},
        {TTipoOrigem::Banco, 4, "1", R::NaoEncontrado,
         "BANCO não encontrado ou não está disponível!\r\n\r\nPor favor, selecione outro BANCO."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        const TTesteSaldoOrigem teste = abertura.TestarSaldoOrigem(c.tipo, c.origem, Currency::parse(c.valor));
        EXPECT_EQ(teste.Resultado, c.resultado);
        EXPECT_EQ(teste.Mensagem, QString::fromUtf8(c.mensagem));
    }
    // Checking an origin is read-only as far as shifts go: after all the cases there is still
    // none.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM CAIXA").first(), "0");
}

TEST_F(AberturaCaixaTest, CofreFechadoDepoisDoTesteDesfazTudo)
{
    criarCofre(7, "150");
    TAberturaCaixa abertura(banco(), contexto());
    ASSERT_TRUE(abertura.TestarSaldoOrigem(TTipoOrigem::Cofre, 7, 100).Passou());
    // Closing the safe between the check and Abrir leaves its balance sufficient, so the failure
    // comes from the balance update, which needs an open safe.
    executar("UPDATE COFRE SET STATUS = 'FECHADO' WHERE CODIGO = 7");
    try {
        abertura.Abrir(dados("100", TTipoOrigem::Cofre, 7));
        ADD_FAILURE() << "no exception";
    } catch (const core::Error& e) {
        // Each layer puts its own prefix before the inner message, so the text reads from the
        // outermost step to the actual cause.
        EXPECT_EQ(e.message(), "Erro ao registrar contrapartida: Erro ao atualizar saldo do cofre: Falha ao atualizar "
                               "saldo do cofre! Verifique se o cofre está aberto.");
    }
    // No bank was seeded, so the safe's unchanged row is all that may remain: no shift, no opening
    // line, no movement.
    EXPECT_EQ(estado(), QStringList({"COFRE|7|150|0|150|0"}));
    const QString falha = "Erro ao atualizar saldo do cofre: Falha ao atualizar saldo do cofre! Verifique se o cofre está aberto.";
    // The failure is logged twice, first where the counterpart is recorded and then by the opening
    // as a whole with one more prefix. Both entries remain although the opening's rows are undone.
    EXPECT_EQ(logFinanceiro(),
              QStringList({"[CRITICO] User:5 Modulo:FINANCEIRO Form:CAIXA Acao:ERRO_REGISTRAR_CONTRAPARTIDA - " + falha,
                           "[CRITICO] User:5 Modulo:FINANCEIRO Form:CAIXA Acao:ERRO_GRAVAR_ABERTURA - Erro ao registrar "
                           "contrapartida: " + falha}));
}

TEST_F(AberturaCaixaTest, ContaSemLinhaParaAtualizarDesfazTudo)
{
    // An account id that no longer exists: the balance update changes no row.
    try {
        TAberturaCaixa(banco(), contexto()).Abrir(dados("10", TTipoOrigem::Banco, 4));
        ADD_FAILURE() << "no exception";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), "Erro ao registrar contrapartida: Falha ao atualizar saldo do banco!");
    }
    // Nothing was seeded here, so an empty list means that none of the six tables kept a row.
    EXPECT_TRUE(estado().isEmpty()) << estado().join('\n').toStdString();
}

// What another terminal did after this one's dialog checked (the check is made again where the
// shift and the debit are written, under the rows' locks): the origin's money taken by another
// shift, or this user's shift on this terminal opened meanwhile. The second opening is refused
// with the dialog's warning and nothing of it is written.
TEST_F(AberturaCaixaTest, SegundoTerminalRecusadoSemMoverNada)
{
    criarCofre(7, "100");
    criarBanco(3, "100");
    // In the first two cases the other terminal takes the whole 100, leaving 0 for a second
    // request of 100. In the third it opens with 0 on CAIXA01, so the bank still holds 100 and
    // only the shift already open can cause the refusal.
    const struct
    {
        const char* caso;
        TTipoOrigem tipo;
        int origem;
        const char* terminalDoOutro;
        const char* valorDoOutro;
        const char* inicioDoAviso;
    } casos[] = {
        {"cofre levado por outro caixa", TTipoOrigem::Cofre, 7, "CAIXA02", "100", "SALDO INSUFICIENTE no COFRE selecionado!"},
        {"banco levado por outro caixa", TTipoOrigem::Banco, 3, "CAIXA02", "100", "SALDO INSUFICIENTE no BANCO selecionado!"},
        {"mesmo usuário e terminal", TTipoOrigem::Banco, 3, "CAIXA01", "0", "Você já possui um caixa aberto:"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar("DELETE FROM CAIXA_MOVIMENTO");
        executar("DELETE FROM CAIXA");
        // Balances are put back to 100 because an earlier case has drained one of them; otherwise
        // the first check below would fail.
        executar("UPDATE COFRE SET SALDO_FINAL = 100");
        executar("UPDATE CONTA_CORRENTE SET SALDO = 100");
        TAberturaCaixa este(banco(), contexto());
        ASSERT_TRUE(este.TestarSaldoOrigem(c.tipo, c.origem, 100).Passou());
        ASSERT_FALSE(este.CaixaAberto().has_value());
        TAberturaCaixa(banco(), contexto(QString::fromUtf8(c.terminalDoOutro))).Abrir(dados(c.valorDoOutro, c.tipo, c.origem));
        // Taken after the other terminal's opening, so the comparison covers only what the refused
        // attempt might write. Movements left by earlier cases are in both snapshots and do not
        // matter.
        const QStringList antes = estado();
        try {
            este.Abrir(dados("100", c.tipo, c.origem));
            ADD_FAILURE() << "opened";
        } catch (const finance::TRecusaAbertura& recusa) {
            EXPECT_TRUE(recusa.message().startsWith(QString::fromUtf8(c.inicioDoAviso))) << recusa.message().toStdString();
        }
        EXPECT_EQ(estado(), antes);
    }
    EXPECT_EQ(linhas("SELECT SALDO_FINAL FROM COFRE"), QStringList{"100"});
}

TEST_F(AberturaCaixaTest, UmCaixaAbertoPorTerminal)
{
    TAberturaCaixa caixa01(banco(), contexto());
    EXPECT_FALSE(caixa01.CaixaAberto().has_value());
    // Origin 0 matches no account, yet the opening succeeds because a zero amount never debits the
    // origin.
    const int id = caixa01.Abrir(dados("0", TTipoOrigem::Banco, 0, QString()));

    const auto aberto = caixa01.CaixaAberto();
    ASSERT_TRUE(aberto.has_value());
    EXPECT_EQ(aberto->ID, id);
    EXPECT_EQ(TAberturaCaixa::TextoCaixaAberto(*aberto),
              QStringLiteral("Você já possui um caixa aberto:\r\n\r\n\r\nCódigo: %1\r\nTerminal: CAIXA01\r\nData: 14/12/2026 "
                             "às %2\r\nSaldo Inicial: R$ 0,00\r\n\r\nFeche o caixa antes de abrir outro!")
                  .arg(id)
                  .arg(aberto->HoraAbertura.toString(QStringLiteral("hh:mm:ss"))));

    // Another terminal of the same user opens its own.
    TAberturaCaixa caixa02(banco(), contexto(QStringLiteral("CAIXA02")));
    EXPECT_FALSE(caixa02.CaixaAberto().has_value());
    caixa02.Abrir(dados("0", TTipoOrigem::Banco, 0, QString()));
    // With empty notes the stored text is still the origin prefix and its line break, with nothing
    // after it.
    EXPECT_EQ(linhas("SELECT NOME_TERMINAL, OBS_ABERTURA FROM CAIXA ORDER BY ID"),
              QStringList({"CAIXA01|ORIGEM: BANCO (ID: 0)\r\n", "CAIXA02|ORIGEM: BANCO (ID: 0)\r\n"}));
}

} // namespace
} // namespace tolv::test
