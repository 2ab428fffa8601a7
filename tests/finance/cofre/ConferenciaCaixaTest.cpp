#include "finance/cofre/ConferenciaFixture.h"

#include "finance/cofre/ConferenciaCaixa.h"
#include "finance/cofre/MovimentacaoContas.h"
#include "finance/titulos/BaixaTitulo.h"
#include "platform/core/Errors.h"
#include "support/ConferenciaLivros.h"

#include <QRegularExpression>

namespace tolv::test {
namespace {

using core::Currency;
using finance::TConferenciaCaixa;
using finance::TValorConferido;

class ConferenciaCaixaTest : public ConferenciaFixture
{
protected:
    TConferenciaCaixa conferencia() { return TConferenciaCaixa(banco(), contexto()); }

    int linhaDe(int caixa, const char* especie)
    {
        return valor("SELECT CODIGO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :P0 AND ESPECIE = :P1 AND TIPO_MOVIMENTO IS NULL",
                     {caixa, especie})
            .toInt();
    }

    QString saldoFinal(int cofre) { return valor("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = :P0", {cofre}); }
};

TEST_F(ConferenciaCaixaTest, ConfereOCaixaEOSaldoDoCofreConcordaComOExtrato)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    EXPECT_EQ(linhas("SELECT ID, VLR_CAIXA_DINHEIRO, VLR_VENDA_BRUTA FROM CAIXA WHERE EMPRESA = 1 AND STATUS = 'FECHADO' "
                     "AND CONFERIDO_COFRE = 'NAO'"),
              QStringList({QStringLiteral("%1|300|0").arg(caixa)})); // the drawer's cash; lines of money, no sale documents
    EXPECT_EQ(saldoFinal(cofre), "1200"); // 1.000 − 100 drawn by the shift + 300 withdrawn into the safe

    ASSERT_TRUE(conferencia().Iniciar(caixa));
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|NAO", "DINHEIRO|-|300|0|0|NAO",
                                                  "CARTAO|-|70|0|0|NAO", "CHEQUE|-|40|0|0|NAO", "PRAZO|-|25|0|0|NAO"}));
    EXPECT_EQ(linhas("SELECT DISTINCT ID_COFRE, ID_EMPRESA, ID_USUARIO, DC, HISTORICO, NOME_TERMINAL, "
                     "DATA_LANCAMENTO = CURRENT_DATE, DATA_VENCIMENTO = CURRENT_DATE FROM COFRE_MOVIMENTO "
                     "WHERE ID_CAIXA = :P0 AND TIPO_MOVIMENTO IS NULL",
                     {caixa}),
              QStringList({QStringLiteral("%1|1|5|CREDITO|CONFERENCIA DE CAIXA Nº: %2 | 13/12/2026 | Maria Caixa|CAIXA01|"
                                          "True|True")
                               .arg(cofre)
                               .arg(caixa)}));
    EXPECT_EQ(TConferenciaCaixa::Diferenca(300.0, 295.0), Currency::parse("5"));

    // 295,00 counted, typed and not written yet: it is written with the confirmation.
    conferencia().Confirmar(caixa, {TValorConferido{linhaDe(caixa, "DINHEIRO"), Currency::parse("295")}});
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|SIM", "DINHEIRO|-|300|295|5|SIM",
                                                  "CARTAO|-|70|0|0|SIM", "CHEQUE|-|40|0|0|SIM", "PRAZO|-|25|0|0|SIM"}));
    EXPECT_EQ(valor("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = :P0", {caixa}), "SIM");
    EXPECT_EQ(saldoFinal(cofre), "1495");

    finance::TCofre c(banco(), contexto());
    EXPECT_EQ(linhas("SELECT VL_CREDITO, VL_DEBITO FROM COFRE_MOVIMENTO WHERE ID_COFRE = :P0 AND CONFERIDO = 'SIM' "
                     "AND ESPECIE = 'DINHEIRO' ORDER BY CODIGO",
                     {cofre}),
              QStringList({"1000|0", "0|100", "300|0", "295|0"}));
    EXPECT_EQ(c.Totais(cofre).Saldo(), Currency::parse("1495"));
    finance::TAberturaCaixa abertura(banco(), contexto());
    EXPECT_TRUE(abertura.TestarSaldoOrigem(finance::TTipoOrigem::Cofre, cofre, Currency::parse("1495")).Passou());
    EXPECT_FALSE(abertura.TestarSaldoOrigem(finance::TTipoOrigem::Cofre, cofre, Currency::parse("1495,01")).Passou());

    // Conferred: neither started nor confirmed again.
    EXPECT_THROW(conferencia().Iniciar(caixa), core::Error);
    try {
        conferencia().Confirmar(caixa);
        ADD_FAILURE() << "confirmed twice";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O caixa %1 não está aguardando conferência.").arg(caixa));
    }
    EXPECT_EQ(saldoFinal(cofre), "1495");
}

// The safe's stored totals after a conference and then the manager's transfer, which recomputes
// them from the lines: the entries are what moved the balance (the counted cash of the conference,
// not the cards and cheques the shift handed over), the withdrawals the money that came into the
// safe (the shift's withdrawal received), never the safe's own transfer out.
TEST_F(ConferenciaCaixaTest, OsTotaisDoCofreDepoisDaConferenciaEDeUmaTransferencia)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    ASSERT_TRUE(conferencia().Iniciar(caixa));
    conferencia().Confirmar(caixa, {TValorConferido{linhaDe(caixa, "DINHEIRO"), Currency::parse("295")},
                                    TValorConferido{linhaDe(caixa, "CARTAO"), Currency::parse("70")},
                                    TValorConferido{linhaDe(caixa, "CHEQUE"), Currency::parse("40")}});
    const auto totais = [&] {
        return linhas("SELECT SALDO_FINAL, TOTAL_ENTRADAS, TOTAL_SAIDAS, TOTAL_SANGRIAS, QTD_SANGRIAS FROM COFRE "
                      "WHERE CODIGO = :P0",
                      {cofre})
            .value(0);
    };
    // 1.000 opened, 100 to the shift's float, 300 withdrawn into the safe, 295 counted.
    EXPECT_EQ(totais(), "1495|1595|100|300|1");

    criarBanco(3, "500");
    finance::TMovimentacaoContas::TDados d;
    d.Sangria = true;
    d.Destino = {finance::TMovimentacaoContas::TTipoOrigem::toBanco, 3, QStringLiteral("BANCO")};
    d.Valor = QStringLiteral("10,00");
    d.Especie = QStringLiteral("DINHEIRO");
    d.Data = QDate::currentDate();
    d.Documento = QStringLiteral("DOC-1");
    finance::TMovimentacaoContas(banco(), contexto()).Movimentar(cofre, d);
    // A transfer out of the safe is no withdrawal received: the withdrawals stay the money that came in.
    EXPECT_EQ(totais(), "1485|1595|110|300|1");
}

TEST_F(ConferenciaCaixaTest, RecomecarEVoltarTocamSoAsLinhasDaConferencia)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    ASSERT_TRUE(conferencia().Iniciar(caixa));
    ASSERT_TRUE(conferencia().Iniciar(caixa));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :P0", {caixa}), "5"); // one set, and the withdrawal

    conferencia().Voltar(caixa);
    conferencia().Voltar(0);
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|NAO"}));
    EXPECT_EQ(valor("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = :P0", {caixa}), "NAO");
    EXPECT_EQ(saldoFinal(cofre), "1200");

    // A shift with no species above 0 gets no line and can still be confirmed.
    const int vazio = caixaFechado(cofre, false);
    EXPECT_EQ(conferencia().Valores(vazio).size(), 1); // the 100,00 of the opening is still in the drawer
    gravar(QStringLiteral("UPDATE CAIXA SET VLR_ABRE_CAIXA = 0 WHERE ID = %1").arg(vazio));
    gravar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = %1").arg(vazio));
    confirmar();
    EXPECT_TRUE(conferencia().Valores(vazio).isEmpty());
    ASSERT_TRUE(conferencia().Iniciar(vazio));
    EXPECT_TRUE(linhasDoCaixa(vazio).isEmpty());
    conferencia().Confirmar(vazio);
    EXPECT_EQ(valor("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = :P0", {vazio}), "SIM");
}

TEST_F(ConferenciaCaixaTest, SemCofreAbertoNadaEGravado)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    executar("UPDATE COFRE SET STATUS = 'FECHADO'");
    EXPECT_FALSE(conferencia().Iniciar(caixa));
    EXPECT_EQ(linhasDoCaixa(caixa), QStringList({"DINHEIRO|SANGRIA|300|300|0|NAO"}));
    EXPECT_EQ(TConferenciaCaixa::CofreFechado, "Cofre está fechado: Abra o Cofre");
}

TEST_F(ConferenciaCaixaTest, OutraEmpresaNaoApareceENaoEConferida)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    executar("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DC, ESPECIE, VL_CREDITO, CONFERIDO) "
             "VALUES (99, 2, :P0, 'CREDITO', 'DINHEIRO', 10, 'NAO')",
             {caixa});
    ASSERT_TRUE(conferencia().Iniciar(caixa));
    EXPECT_EQ(linhas(TConferenciaCaixa::SqlLinhasConferencia().replace(":ID_EMPRESA", "2").replace("SELECT *", "SELECT ID_COFRE")),
              QStringList({"99"}));
    EXPECT_EQ(linhas(TConferenciaCaixa::SqlLinhasConferencia().replace(":ID_EMPRESA", "1").replace("SELECT *", "SELECT ESPECIE")),
              QStringList({"DINHEIRO", "DINHEIRO", "CARTAO", "CHEQUE", "PRAZO"}));
    // The same shift id seen from company 2 is not one of its shifts.
    finance::TContextoCaixa outra = contexto();
    outra.Empresa = 2;
    EXPECT_THROW(TConferenciaCaixa(banco(), outra).Valores(caixa), core::Error);
    EXPECT_THROW(TConferenciaCaixa(banco(), outra).Confirmar(caixa), core::Error);

    conferencia().Confirmar(caixa);
    EXPECT_EQ(valor("SELECT CONFERIDO FROM COFRE_MOVIMENTO WHERE ID_EMPRESA = 2"), "NAO");
}

TEST_F(ConferenciaCaixaTest, FalhaAoConfirmarDeixaTudoComoEstava)
{
    const int cofre = abrirCofre();
    const int caixa = caixaFechado(cofre);
    ASSERT_TRUE(conferencia().Iniciar(caixa));
    executar("CREATE EXCEPTION E_TESTE_CONFERENCIA 'conferencia bloqueada'");
    const struct
    {
        const char* gatilho;
        const char* pendente; // the counted cash typed, or nothing
    } casos[] = {
        {"CREATE TRIGGER TRG_TESTE FOR CAIXA BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_CONFERENCIA; END", "295"},
        {"CREATE TRIGGER TRG_TESTE FOR COFRE BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_CONFERENCIA; END", "295"},
        {nullptr, "-1"},
    };
    const QStringList antes = linhasDoCaixa(caixa);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gatilho ? c.gatilho : c.pendente);
        if (c.gatilho)
            executar(QString::fromUtf8(c.gatilho));
        EXPECT_THROW(conferencia().Confirmar(caixa, {TValorConferido{linhaDe(caixa, "DINHEIRO"),
                                                                     Currency::parse(QString::fromUtf8(c.pendente))}}),
                     core::Error);
        if (c.gatilho)
            executar("DROP TRIGGER TRG_TESTE");
        EXPECT_EQ(linhasDoCaixa(caixa), antes);
        EXPECT_EQ(valor("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = :P0", {caixa}), "NAO");
        EXPECT_EQ(saldoFinal(cofre), "1200");
    }
}

// A bill paid from the drawer leaves the cash the conference takes: the shift's list shows that
// figure as "Vlr. Dinheiro" (not the cash received), and the conference has a cash line of it
// whenever it is not 0, a drawer left short by a later reversal included, so the shortage is
// counted; the books check names such a drawer. The shift opened with 100,00 and sold 50,00 in cash.
TEST_F(ConferenciaCaixaTest, ConferenciaDepoisDeContaPagaPelaGaveta)
{
    const struct
    {
        const char* caso;
        const char* conta;  // the bill paid from the drawer
        bool estornarVenda; // the sale's cash line reversed after the bill
        const char* lista;  // "Vlr. Dinheiro" of the shift's list
        QStringList linhas; // the conference lines
        const char* livros; // the books check's complaint, empty for none
    } casos[] = {
        {"sobra dinheiro", "120", false, "30", {"DINHEIRO|-|30|0|0|NAO", "CARTAO|-|70|0|0|NAO"}, ""},
        {"gaveta vazia", "150", false, "0", {"CARTAO|-|70|0|0|NAO"}, ""},
        {"venda estornada depois", "120", true, "-20", {"DINHEIRO|-|-20|0|0|NAO", "CARTAO|-|70|0|0|NAO"},
         "com dinheiro -20.00, abaixo de zero"},
    };
    const int cofre = abrirCofre();
    int titulo = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int caixa = caixaAberto(cofre);
        pagamento(caixa, "DINHEIRO", "A VISTA", 50);
        pagamento(caixa, "C-DEBITO", "CARTÃO DÉBITO", 70);
        executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR, VALOR_SALDO) "
                 "VALUES (:P0, 1, 3, '2026-12-13', '2026-12-13', :P1, :P2, :P2)",
                 {++titulo, QStringLiteral("CONTA-%1").arg(titulo), QString::fromUtf8(c.conta).toDouble()});
        confirmar();
        finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Pagar, contexto());
        finance::TTituloBaixa conta = baixa.Ler(titulo);
        conta.DataPagto = QDate(2026, 12, 13);
        conta.Valores.ValorPago = conta.Valores.Valor;
        ASSERT_TRUE(baixa.Baixar(conta, finance::TDestinoBaixa::Caixa, caixa, {}, [](const QString&) { return true; })
                        .Concluida);
        if (c.estornarVenda)
            executar("UPDATE CAIXA_MOVIMENTO SET ESTORNADO = 'SIM' WHERE ID_CAIXA = :P0 AND TIPO_MOVIMENTO = 'A VISTA'",
                     {caixa});
        fechar(caixa);

        const QString lista = TConferenciaCaixa::SqlCaixasFechados().replace(":EMPRESA", "1");
        EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_CAIXA_DINHEIRO FROM (%1) WHERE ID = :P0").arg(lista), {caixa}),
                  QStringList{c.lista});
        ASSERT_TRUE(conferencia().Iniciar(caixa));
        EXPECT_EQ(linhasDoCaixa(caixa).filter("|-|"), c.linhas);
        // The books check's rules of the drawer and of the conference (this shift's sales have no rows).
        const QStringList livros = ConferirLivros(banco()).filter(QRegularExpression("^conferencia:|abaixo de zero"));
        EXPECT_EQ(livros, *c.livros ? QStringList{QStringLiteral("gaveta: caixa %1 %2").arg(caixa).arg(c.livros)}
                                    : QStringList{});
        conferencia().Confirmar(caixa);
        executar("UPDATE CAIXA_MOVIMENTO SET ESTORNADO = 'NAO'");
    }
}

TEST_F(ConferenciaCaixaTest, DiferencaELinhasEditaveis)
{
    EXPECT_EQ(TConferenciaCaixa::Diferenca(250.0, 245.0), Currency::parse("5"));
    EXPECT_EQ(TConferenciaCaixa::Diferenca(40.0, 45.5), Currency::parse("-5,5"));
    EXPECT_FALSE(TConferenciaCaixa::Diferenca(QVariant(), 1.0).has_value());
    EXPECT_FALSE(TConferenciaCaixa::Diferenca(1.0, QVariant()).has_value());
    EXPECT_TRUE(TConferenciaCaixa::LinhaEditavel(QVariant()));
    EXPECT_TRUE(TConferenciaCaixa::LinhaEditavel(QString()));
    EXPECT_FALSE(TConferenciaCaixa::LinhaEditavel(QStringLiteral("SANGRIA")));
    EXPECT_EQ(TConferenciaCaixa::TextoConfirmacao("Maria Caixa"),
              "Atenção Maria Caixa\rEstá correto os valores conferido?\rTem certeza que deseja confirmar essa operação?");
}

} // namespace
} // namespace tolv::test
