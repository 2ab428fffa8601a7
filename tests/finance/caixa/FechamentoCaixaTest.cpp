#include "finance/FinanceiroFixture.h"

#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/VendasCaixa.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/core/Errors.h"

namespace tolv::test {
namespace {

using app::TUtilitarios;
using core::Currency;
using finance::TAberturaCaixa;
using finance::TDadosFechamento;
using finance::TFechamentoCaixa;
using finance::TResumoCaixa;

class FechamentoCaixaTest : public FinanceiroFixture
{
protected:
    // A sale payment line as the point of sale writes it (no STATUS_MOVIMENTO, no ESTORNADO).
    void pagamento(int caixa, const char* especie, const char* tipo, double valor)
    {
        TUtilitarios::SQLInserirControleCaixa(tr(), 40, 0, 0, "CAIXA01", 5, QDate::currentDate(), 0, valor, "PDV",
                                              QString::fromUtf8(especie), "SIM", 1, QString::fromUtf8(tipo), "CREDITO",
                                              "VENDA 40", 0, caixa, 1);
    }

    // The shift of the closing scenario: opened with 100,00 from the bank, five sale payments and a
    // withdrawal of 25,00.
    int caixaComVendas()
    {
        criarBanco(3, "1000");
        TAberturaCaixa abertura(banco(), contexto());
        finance::TDadosAbertura d;
        d.Data = QDate(2026, 12, 13);
        d.Valor = 100;
        d.TipoOrigem = finance::TTipoOrigem::Banco;
        d.IdOrigem = 3;
        const int id = abertura.Abrir(d);
        pagamento(id, "DINHEIRO", "A VISTA", 50);
        pagamento(id, "C-DEBITO", "CARTÃO DÉBITO", 30);
        pagamento(id, "C-CREDITO", "CARTÃO CRÉDITO", 20);
        pagamento(id, "PRAZO", "A PRAZO", 40);
        pagamento(id, "PIX", "PIX", 10);
        gravar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, VLR_DEBITO, ESPECIE, "
                              "STATUS_MOVIMENTO) VALUES (%1, 1, 'SANGRIA', 'DEBITO', 25, 'DINHEIRO', 'ATIVO')")
                   .arg(id));
        confirmar();
        return id;
    }

    static QString Texto(const TResumoCaixa& r)
    {
        const auto& e = r.Especies;
        return QStringList{r.SaldoInicial.formatBR(), r.TotalEntradas.formatBR(), r.TotalSaidas.formatBR(),
                           r.SaldoCalculado.formatBR(), e.Dinheiro.formatBR(), e.Cheques.formatBR(), e.Debito.formatBR(),
                           e.Credito.formatBR(), e.Pix.formatBR(), e.Outros.formatBR()}
            .join(QLatin1Char('|'));
    }

    TDadosFechamento fechamento(TFechamentoCaixa& servico, int id, const char* informado = nullptr)
    {
        TDadosFechamento d;
        d.IdCaixa = id;
        d.DataFechamento = QDate(2026, 12, 13);
        d.Resumo = servico.CarregarDados(id);
        d.SaldoInformado = informado ? Currency::parse(informado) : d.Resumo.SaldoCalculado;
        d.Observacoes = QStringLiteral("Fim do dia");
        return d;
    }
};

TEST_F(FechamentoCaixaTest, FechaComOsTotaisDoTurno)
{
    const int id = caixaComVendas();
    TFechamentoCaixa servico(banco(), contexto());
    const auto caixa = servico.CaixaAberto();
    ASSERT_TRUE(caixa.has_value());
    EXPECT_EQ(caixa->ID, id);
    EXPECT_TRUE(caixa->Dados.startsWith(QStringLiteral("CAIXA %1 - CAIXA01 (ABERTO EM 13/12/2026 ").arg(id))) << caixa->Dados.toStdString();

    TDadosFechamento d = fechamento(servico, id, "224,50");
    d.Justificativa = QStringLiteral("Moeda faltando");
    // The species add up to the calculated balance: the drawer's cash is the float 100,00 plus the
    // cash sale 50,00 less the withdrawal 25,00.
    EXPECT_EQ(Texto(d.Resumo), "100,00|150,00|25,00|225,00|125,00|0,00|30,00|20,00|10,00|40,00");
    EXPECT_EQ(d.Diferenca(), Currency::parse("-0,50"));
    servico.Fechar(d);

    EXPECT_EQ(linhas("SELECT STATUS, DATA_FECHA_CAIXA, VLR_CAIXA_DINHEIRO, VLR_CAIXA_CHEQUE, VLR_CAIXA_DEBITO, "
                     "VLR_CAIXA_CREDITO, VLR_CAIXA_PIX, VLR_CAIXA_OUTROS, VLR_TOTAL_RECEBIDO, VLR_CAIXA_CARTAO, "
                     "VLR_CAIXA_PRAZO, VLR_VENDA_BRUTA, VLR_DIFERENCA, OBS_FECHAMENTO, MOTIVO_DIFERENCA, "
                     "USUARIO_ALTERACAO, CONFERIDO_COFRE FROM CAIXA WHERE ID = :P0",
                     {id}),
              QStringList({"FECHADO|13/12/2026|125|0|30|20|10|40|225|50|40|0|-0.5|Fim do dia|Moeda faltando|Maria Caixa|NAO"}));
    EXPECT_EQ(linhas("SELECT HORA_FECHA_CAIXA IS NOT NULL, DATA_ALTERACAO = CURRENT_DATE FROM CAIXA WHERE ID = :P0", {id}),
              QStringList({"True|True"}));
    EXPECT_FALSE(servico.CaixaAberto().has_value());

    // The bank paid the initial balance once; the closing moved no money.
    EXPECT_EQ(linhas("SELECT SALDO FROM CONTA_CORRENTE"), QStringList({"900"}));
    EXPECT_EQ(linhas("SELECT SALDO_ANTERIOR, SALDO_ATUAL, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO"),
              QStringList({"1000|900|100"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"), "7");
    EXPECT_EQ(logFinanceiro(),
              QStringList({QStringLiteral("[INFO] User:5 Modulo:FINANCEIRO Form:CAIXA Acao:ABERTURA_SUCESSO - Caixa aberto - "
                                          "ID: %1, Saldo Inicial: R$ 100,00").arg(id),
                           QStringLiteral("[INFO] User:5 Modulo:FINANCEIRO Form:FECHAMENTO_CAIXA Acao:CAIXA_FECHADO - Caixa %1 "
                                          "fechado com saldo R$ 224,50").arg(id)}));
}

// A day with a sale, a cancelled one and a denied one: the closing stores as gross sales what F7
// shows (the sold and the cancelled, before discounts), never the denied sale, whose cash is in the
// drawer and in the total received all the same. The safe's list shows a total that is the total of
// its columns, the float included.
TEST_F(FechamentoCaixaTest, VendaBrutaSemAVendaDenegada)
{
    const int id = caixaComVendas();
    const struct
    {
        int codigo;
        const char* operacao;
        const char* status;
        double total;
        double desconto;
    } vendas[] = {{41, "SAIDA", "TRANSMITIDO", 31.15, 1.00},
                  {42, "CANCELADO", "CANCELADO", 31.15, 0},
                  {43, "SAIDA", "DENEGADO", 10.00, 0},
                  {44, "SAIDA", "ABERTO", 7.00, 0}};
    for (const auto& v : vendas)
        gravar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, ID_USUARIO, OPERACAO, STATUS, TOTAL_NF, "
                              "VLR_DESCONTO) VALUES (%1, 1, %2, 5, '%3', '%4', %5, %6)")
                   .arg(v.codigo)
                   .arg(id)
                   .arg(QLatin1String(v.operacao), QLatin1String(v.status))
                   .arg(v.total)
                   .arg(v.desconto));
    pagamento(id, "DINHEIRO", "A VISTA", 10); // the denied sale's cash, in the drawer
    confirmar();
    TFechamentoCaixa servico(banco(), contexto());
    servico.Fechar(fechamento(servico, id));

    EXPECT_EQ(linhas("SELECT VLR_VENDA_BRUTA, VLR_TOTAL_RECEBIDO, VLR_CAIXA_DINHEIRO FROM CAIXA WHERE ID = :P0", {id}),
              QStringList({"63.3|235|135"}));
    db::Transaction t(banco());
    t.start();
    const finance::TVendasCaixa f7 = finance::TVendasCaixa::Ler(t, id);
    EXPECT_EQ(f7.Bruta().formatBR(2), "63,30");
    EXPECT_EQ(f7.Vendido.formatBR(2), "31,15");
    EXPECT_EQ(f7.Cancelado.formatBR(2), "31,15");
    t.commit();

    // Float 100,00 + cash 60,00 − withdrawal 25,00 = 135,00 in the drawer; cards 50,00, store credit
    // 40,00 and PIX 10,00 beside it.
    db::Query lista(banco(), tr(), finance::TConferenciaCaixa::SqlCaixasFechados());
    lista.setInt(QStringLiteral("EMPRESA"), 1);
    lista.open();
    ASSERT_FALSE(lista.eof());
    const auto coluna = [&](const char* nome) { return lista.field(QString::fromLatin1(nome)).asCurrency().formatBR(2); };
    EXPECT_EQ(QStringList({coluna("VLR_CAIXA_DINHEIRO"), coluna("VLR_CAIXA_CARTAO"), coluna("VLR_CAIXA_CHEQUE"),
                           coluna("VLR_CAIXA_PRAZO"), coluna("VLR_CAIXA_PIX"), coluna("VLR_TOTAL_CAIXA")}),
              QStringList({"135,00", "50,00", "0,00", "40,00", "10,00", "235,00"}));
}

TEST_F(FechamentoCaixaTest, Validacao)
{
    const struct
    {
        int caixa;
        const char* diferenca;
        const char* justificativa;
        const char* mensagem;
    } casos[] = {
        {0, "0", "", "Nenhum caixa carregado!"},
        {3, "0,01", "", "Há diferença no caixa! Informe a justificativa."},
        {3, "-0,01", "   \n ", "Há diferença no caixa! Informe a justificativa."},
        {3, "0,01", "Troco errado", ""},
        {3, "0", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.diferenca);
        EXPECT_EQ(TFechamentoCaixa::Validar(c.caixa, Currency::parse(c.diferenca), QString::fromUtf8(c.justificativa)),
                  QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(TFechamentoCaixa::TextoConfirmacao(Currency::parse("1234,5")),
              "Confirma o fechamento do caixa com saldo de R$ 1.234,50?");
}

TEST_F(FechamentoCaixaTest, CaixaJaFechadoNaoEFechadoDeNovo)
{
    const int id = caixaComVendas();
    TFechamentoCaixa servico(banco(), contexto());
    const TDadosFechamento d = fechamento(servico, id);
    // Another terminal closes it first.
    TFechamentoCaixa outro(banco(), contexto(QStringLiteral("CAIXA02")));
    TDadosFechamento primeiro = fechamento(outro, id);
    primeiro.Observacoes = QStringLiteral("Primeiro");
    outro.Fechar(primeiro);

    try {
        servico.Fechar(d);
        ADD_FAILURE() << "no exception";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O caixa %1 já foi fechado.").arg(id));
    }
    EXPECT_EQ(valor("SELECT OBS_FECHAMENTO FROM CAIXA WHERE ID = :P0", {id}), "Primeiro");
    EXPECT_EQ(logFinanceiro().last(), QStringLiteral("[ERROR] User:5 Modulo:FINANCEIRO Form:FECHAMENTO_CAIXA "
                                                     "Acao:ERRO_FECHAR - Erro ao fechar caixa: O caixa %1 já foi fechado.")
                                          .arg(id));
}

// Lines booked into the shift after the cashier loaded its figures (another terminal's supply from
// the safe, an NF-e of this shift issued elsewhere): the closing stores no figure that leaves them
// out. It refuses with the figures as the lines give them now, writes nothing, and once confirmed
// against them stores exactly its lines, with no difference for a drawer holding them.
TEST_F(FechamentoCaixaTest, StoresTheFiguresOfTheLinesItClosesReadUnderItsLock)
{
    const int id = caixaComVendas();
    TFechamentoCaixa servico(banco(), contexto());
    TDadosFechamento d = fechamento(servico, id);
    const TResumoCaixa visto = d.Resumo;
    gravar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, VLR_CREDITO, ESPECIE, "
                          "STATUS_MOVIMENTO, NOME_TERMINAL) VALUES (%1, 1, 'SUPRIMENTO', 'CREDITO', 20, 'DINHEIRO', "
                          "'ATIVO', 'CAIXA02')")
               .arg(id));
    gravar(QStringLiteral("UPDATE CAIXA SET VLR_SUPRIMENTO = COALESCE(VLR_SUPRIMENTO, 0) + 20, "
                          "QTD_SUPRIMENTOS = COALESCE(QTD_SUPRIMENTOS, 0) + 1 WHERE ID = %1")
               .arg(id));
    pagamento(id, "C-CREDITO", "CARTÃO CRÉDITO", 15);
    confirmar();
    // The balance counted as the shift now stands: 35,00 above the figures seen.
    d.SaldoInformado = visto.SaldoCalculado + Currency(35);
    d.Justificativa = QStringLiteral("Sobra");

    TResumoCaixa agora;
    try {
        servico.Fechar(d);
        ADD_FAILURE() << "closed with the figures loaded before";
    } catch (const finance::TCaixaAlterado& e) {
        agora = e.Resumo;
        EXPECT_EQ(e.message(), finance::TCaixaAlterado::Texto(visto, e.Resumo));
        EXPECT_TRUE(e.message().contains(QStringLiteral("de R$ 225,00 para R$ 260,00"))) << e.message().toStdString();
    }
    EXPECT_EQ(Texto(agora), "100,00|185,00|25,00|260,00|145,00|0,00|30,00|35,00|10,00|40,00");
    EXPECT_EQ(valor("SELECT STATUS FROM CAIXA WHERE ID = :P0", {id}), "ABERTO");

    // Confirmed again against the figures shown.
    d.Resumo = agora;
    d.Justificativa.clear();
    EXPECT_EQ(d.Diferenca(), Currency());
    servico.Fechar(d);
    EXPECT_EQ(linhas("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_CAIXA_CREDITO, VLR_TOTAL_RECEBIDO, VLR_DIFERENCA "
                     "FROM CAIXA WHERE ID = :P0",
                     {id}),
              QStringList({"FECHADO|145|35|260|0"}));
}

// The user holds open shifts on three terminals: each terminal closes its own, never the newest of
// another terminal.
TEST_F(FechamentoCaixaTest, FechaOCaixaDesteTerminal)
{
    criarCaixa(10, "CAIXA02", QDate(2026, 12, 12), "10");
    criarCaixa(11, "CAIXA01", QDate(2026, 12, 11), "10");
    criarCaixa(9, "CAIXA03", QDate(2026, 12, 12), "10");
    executar("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
             "VALUES (12, 1, 6, 'CAIXA01', '2026-12-13', 'ABERTO')"); // another user
    executar("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
             "VALUES (13, 1, 5, 'CAIXA01', '2026-12-14', 'FECHADO')");
    const struct
    {
        const char* terminal;
        int caixa; // 0: none here
    } casos[] = {{"CAIXA01", 11}, {"CAIXA02", 10}, {"CAIXA03", 9}, {"CAIXA04", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.terminal);
        TFechamentoCaixa servico(banco(), contexto(QLatin1String(c.terminal)));
        const auto caixa = servico.CaixaAberto();
        EXPECT_EQ(caixa ? caixa->ID : 0, c.caixa);
        if (caixa)
            EXPECT_EQ(caixa->NomeTerminal, QLatin1String(c.terminal));
    }

    // Opened with no 'ABERTURA' line: the initial balance counts once, from the shift.
    TFechamentoCaixa servico(banco(), contexto());
    EXPECT_EQ(Texto(servico.CarregarDados(10)), "10,00|0,00|0,00|10,00|10,00|0,00|0,00|0,00|0,00|0,00");
}

} // namespace
} // namespace tolv::test
