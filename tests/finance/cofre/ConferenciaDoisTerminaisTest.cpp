// The safe's conference of one shift started on two terminals (two attachments, two managers), then
// confirmed and dropped in both orders: the second terminal is refused the conference unless it
// takes it over, and a confirmation puts exactly what was counted into the safe and onto the shift's
// lines, once, or is refused with the shift still waiting and nothing changed.
#include "finance/cofre/ConferenciaFixture.h"

#include "finance/cofre/ConferenciaCaixa.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "support/ConferenciaLivros.h"

#include <QRegularExpression>

namespace tolv::test {
namespace {

using core::Currency;
using finance::TConferenciaCaixa;
using finance::TConferenciaEmAndamento;
using finance::TValorConferido;

class ConferenciaDoisTerminaisTest : public ConferenciaFixture
{
protected:
    void SetUp() override
    {
        ConferenciaFixture::SetUp();
        outroBanco = db::Database::attach(banco().params());
        cofre = abrirCofre();
        caixa = caixaFechado(cofre);
    }

    void TearDown() override
    {
        outroBanco.reset();
        ConferenciaFixture::TearDown();
    }

    // Terminal A: this attachment, user 5 on CAIXA01. Terminal B: its own attachment, user 7 on
    // CAIXA02.
    TConferenciaCaixa terminalA() { return TConferenciaCaixa(banco(), contexto()); }
    TConferenciaCaixa terminalB()
    {
        finance::TContextoCaixa c = contexto(QStringLiteral("CAIXA02"));
        c.UsuarioID = 7;
        c.NomeUsuario = QStringLiteral("Joao Gerente");
        return TConferenciaCaixa(*outroBanco, c);
    }

    // The counted cash of the conference line a terminal holds, posted as its grid posts it.
    int linhaDinheiro(const QString& terminal)
    {
        return valor("SELECT CODIGO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :P0 AND ESPECIE = 'DINHEIRO' "
                     "AND TIPO_MOVIMENTO IS NULL AND NOME_TERMINAL = :P1",
                     {caixa, terminal})
            .toInt();
    }
    void digitar(const QString& terminal, const char* contado)
    {
        executar("UPDATE COFRE_MOVIMENTO SET VL_CREDITO = :P0, DIFERENCA = VALOR_CAIXA - :P0 WHERE CODIGO = :P1",
                 {QString::fromUtf8(contado).toDouble(), linhaDinheiro(terminal)});
    }

    static QString fim(const std::function<void()>& operacao)
    {
        try {
            operacao();
            return {};
        } catch (const core::Error& e) {
            return e.message();
        }
    }

    QString saldoCofre() { return valor("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = :P0", {cofre}); }
    QString conferido() { return valor("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = :P0", {caixa}); }
    QStringList livros()
    {
        return ConferirLivros(banco()).filter(QRegularExpression("^(conferencia|cofre):"));
    }

    std::unique_ptr<db::Database> outroBanco;
    int cofre = 0;
    int caixa = 0;
};

TEST_F(ConferenciaDoisTerminaisTest, OSegundoTerminalERecusadoEmPalavrasENadaApagaDoPrimeiro)
{
    ASSERT_TRUE(terminalA().Iniciar(caixa));
    digitar("CAIXA01", "295");
    const QStringList doPrimeiro = linhasDoCaixa(caixa);

    try {
        terminalB().Iniciar(caixa);
        ADD_FAILURE() << "the second terminal started the conference";
    } catch (const TConferenciaEmAndamento& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O caixa %1 está em conferência por Maria Caixa no terminal CAIXA01.").arg(caixa));
    }
    EXPECT_EQ(linhasDoCaixa(caixa), doPrimeiro);
    // Leaving on the second terminal drops nothing of the first one's conference.
    terminalB().Voltar(caixa);
    EXPECT_EQ(linhasDoCaixa(caixa), doPrimeiro);
    // Nor does confirming there: it is not its conference.
    EXPECT_FALSE(fim([&] { terminalB().Confirmar(caixa); }).isEmpty());
    EXPECT_EQ(conferido(), "NAO");

    terminalA().Confirmar(caixa);
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|SIM", "DINHEIRO|-|300|295|5|SIM",
                                                  "CARTAO|-|70|0|0|SIM", "CHEQUE|-|40|0|0|SIM", "PRAZO|-|25|0|0|SIM"}));
    EXPECT_EQ(saldoCofre(), "1495");
    EXPECT_EQ(conferido(), "SIM");
    terminalB().Voltar(caixa);
    EXPECT_EQ(saldoCofre(), "1495");
    EXPECT_EQ(livros(), QStringList());
}

// The second terminal takes the conference over (asked, on its screen); then each terminal
// confirms or leaves, in both orders. Whatever the order, the safe gains what the confirmed
// conference counted (290,00), once, or nothing with the shift still waiting.
TEST_F(ConferenciaDoisTerminaisTest, AConferenciaAssumidaConfirmaUmaVezOuNada)
{
    enum Passo { AConfirma, BConfirma, AVolta, BVolta };
    const struct
    {
        const char* nome;
        Passo primeiro, segundo;
        bool primeiroRecusado, segundoRecusado;
        const char* saldo;
        const char* conferido;
    } casos[] = {
        {"A confirma, B volta", AConfirma, BVolta, true, false, "0", "NAO"},
        {"B volta, A confirma", BVolta, AConfirma, false, true, "0", "NAO"},
        {"B confirma, A volta", BConfirma, AVolta, false, false, "290", "SIM"},
        {"A volta, B confirma", AVolta, BConfirma, false, false, "290", "SIM"},
        {"A confirma, B confirma", AConfirma, BConfirma, true, false, "290", "SIM"},
        {"B confirma, A confirma", BConfirma, AConfirma, false, true, "290", "SIM"},
    };
    bool primeiroCaso = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A shift of its own for each order (the fixture's first one serves the first).
        if (!primeiroCaso)
            caixa = caixaFechado(cofre);
        primeiroCaso = false;
        const Currency base = Currency::parse(saldoCofre());

        ASSERT_TRUE(terminalA().Iniciar(caixa));
        digitar("CAIXA01", "295");
        const int linhaA = linhaDinheiro("CAIXA01");
        EXPECT_THROW(terminalB().Iniciar(caixa), TConferenciaEmAndamento);
        ASSERT_TRUE(terminalB().Iniciar(caixa, true));
        digitar("CAIXA02", "290");

        const auto executarPasso = [&](Passo p) {
            switch (p) {
            case AConfirma:
                return fim([&] { terminalA().Confirmar(caixa, {TValorConferido{linhaA, Currency::parse("295")}}); });
            case BConfirma:
                return fim([&] { terminalB().Confirmar(caixa); });
            case AVolta:
                return fim([&] { terminalA().Voltar(caixa); });
            case BVolta:
                return fim([&] { terminalB().Voltar(caixa); });
            }
            return QString();
        };
        const QStringList antes = linhasDoCaixa(caixa);
        const QString primeiro = executarPasso(c.primeiro);
        EXPECT_EQ(!primeiro.isEmpty(), c.primeiroRecusado) << primeiro.toStdString();
        if (c.primeiroRecusado) {
            EXPECT_EQ(linhasDoCaixa(caixa), antes); // refused with nothing changed
            EXPECT_EQ(Currency::parse(saldoCofre()), base);
        }
        const QString segundo = executarPasso(c.segundo);
        EXPECT_EQ(!segundo.isEmpty(), c.segundoRecusado) << segundo.toStdString();
        for (const QString& recusa : {primeiro, segundo})
            if (!recusa.isEmpty())
                EXPECT_FALSE(recusa.contains(QLatin1String("conflict"), Qt::CaseInsensitive)) << recusa.toStdString();

        EXPECT_EQ(Currency::parse(saldoCofre()), base + Currency::parse(QString::fromUtf8(c.saldo)));
        EXPECT_EQ(conferido(), c.conferido);
        if (QLatin1String(c.conferido) == QLatin1String("SIM"))
            EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|SIM", "DINHEIRO|-|300|290|10|SIM",
                                                          "CARTAO|-|70|0|0|SIM", "CHEQUE|-|40|0|0|SIM",
                                                          "PRAZO|-|25|0|0|SIM"}));
        else
            EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|NAO"}));
        EXPECT_EQ(livros(), QStringList());
    }
}

// The first terminal's conference dropped by a takeover and the taker leaving: a confirmation that
// finds no conference of its own marks nothing conferred (never 'SIM' with the safe untouched).
TEST_F(ConferenciaDoisTerminaisTest, ConfirmarSemAsLinhasDaConferenciaERecusado)
{
    ASSERT_TRUE(terminalA().Iniciar(caixa));
    ASSERT_TRUE(terminalB().Iniciar(caixa, true));
    terminalB().Voltar(caixa);
    const QString recusa = fim([&] { terminalA().Confirmar(caixa); });
    EXPECT_TRUE(recusa.contains(QStringLiteral("nada foi confirmado"))) << recusa.toStdString();
    EXPECT_EQ(conferido(), "NAO");
    EXPECT_EQ(saldoCofre(), "1200");
    // Started again, it confirms what is counted.
    ASSERT_TRUE(terminalA().Iniciar(caixa));
    terminalA().Confirmar(caixa, {TValorConferido{linhaDinheiro("CAIXA01"), Currency::parse("300")}});
    EXPECT_EQ(saldoCofre(), "1500");
}

} // namespace
} // namespace tolv::test
