// Cancelling the sales of the NFC-e lists: a non-fiscal sale in the database alone, an NFC-e by its
// cancellation event at the fake SEFAZ, the refusals before anything is sent, and the
// justification dialog and situation window they open.
#include "NFCeNotasFixture.h"
#include "support/FechamentoComoContado.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/FrmStatus.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/ResumoFinanceiroCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "finance/titulos/BaixaTitulo.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "invoices/eventos/EventoSefazNFe.h"
#include "support/OutroTerminalSegurando.h"
#include "support/BancoNoServidorDeTeste.h"
#include "support/ConferenciaLivros.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "invoices/nfce/FrmInformacaoNFCe.h"
#include "invoices/nfce/FrmNFCeCancelar.h"
#include "support/EventosSefaz.h"
#include "support/TextoDeFalhaFiscal.h"

#include <QLabel>
#include <QWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using namespace tolv;
using invoices::TCancelamentoNFCe;
using invoices::TFrmInformacaoNFCe;
using invoices::TFrmNFCeCancelar;
using test::ColunasVenda;
using test::kChaveNFCe;

namespace {

const QString kJustificativa = QStringLiteral("Cliente desistiu da compra no caixa");

class CancelamentoNFCeTest : public test::NFCeNotasFixture
{
protected:
    void SetUp() override
    {
        NFCeNotasFixture::SetUp();
        if (HasFatalFailure())
            return;
        cancelamento = std::make_unique<TCancelamentoNFCe>(banco(), nfe());
        cancelamento->PedirJustificativa = [this](const QString& venda, const QString& numero, const QString& tipo) {
            pedidos << venda + '|' + numero + '|' + tipo;
            return justificativa;
        };
        cancelamento->MostrarSituacao = [this](const QString& arquivo) {
            situacao = TFrmInformacaoNFCe::Linhas(nfe(), QStringLiteral("STATUSNF"), arquivo);
        };
        cancelamento->Atualizar = [this] { ++atualizacoes; };
    }

    // A concluded sale of two pens with a store-credit title and a card instalment.
    void vendaComFinanceiro(int codigo, ColunasVenda colunas)
    {
        venda(codigo, colunas);
        item(codigo, 1, 2, 1.5);
        receber(codigo, QStringLiteral("CREDITOLOJA"), QStringLiteral("1/1"), QDate::currentDate().addDays(30), 3);
        cartao(codigo, 3);
    }

    // NFC-e 456 transmitted and authorised, its XML at aXml, sold as vendaComFinanceiro sells.
    void nfceAutorizada(int codigo, const QString& aXml)
    {
        vendaComFinanceiro(codigo, {{"NUMERO_NOTAFISCAL", 456},
                                    {"NFE_TRANSMITIDO", QStringLiteral("SIM")},
                                    {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
                                    {"STATUS", QStringLiteral("TRANSMITIDO")},
                                    {"NFE_CHAVEACESSO", kChaveNFCe},
                                    {"NFE_ARQUIVO", aXml}});
    }

    QString devolucoes(int codigo)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :P0 AND "
                                    "DOCUMENTO = 'CANCEL-NFCE-' || :P0"),
                     {codigo});
    }
    QString titulos(int codigo)
    {
        return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0) || '/' || "
                                    "(SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0) FROM RDB$DATABASE"),
                     {codigo});
    }

    std::unique_ptr<TCancelamentoNFCe> cancelamento;
    std::optional<QString> justificativa = kJustificativa;
    QStringList pedidos;
    QStringList situacao;
    int atualizacoes = 0;
};

TEST_F(CancelamentoNFCeTest, NonFiscalSaleOnlyAsksAndCancelsInTheDatabase)
{
    vendaComFinanceiro(41, {{"TIPO_NF", QStringLiteral("PDV")}, {"MODELO", QVariant()}});

    presenter.answer(false);
    EXPECT_FALSE(cancelamento->Cancelar(41));
    EXPECT_EQ(coluna(41, QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));
    EXPECT_EQ(titulos(41), QStringLiteral("1/1"));

    presenter.clear();
    presenter.answer(true);
    EXPECT_TRUE(cancelamento->Cancelar(41));

    EXPECT_EQ(caixasNFCe(), (QStringList{QStringLiteral("Confirmação|Cancelar Venda\nDeseja cancelar a venda 000041 ?"),
                                     QStringLiteral("Cancelamento|Venda cancelada com sucesso.")}));
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_TRUE(destinatarios().isEmpty());
    EXPECT_EQ(coluna(41, QStringLiteral("OPERACAO || '|' || NFE_SITUACAOSEFAZ || '|' || ID_PLANO_CONTAS || '|' || STATUS")),
              QStringLiteral("CANCELADO|CANCELADO|212|CANCELADO"));
    EXPECT_NE(coluna(41, QStringLiteral("CANCELAMENTO_DATA")), QStringLiteral("<null>"));
    EXPECT_EQ(devolucoes(41), QStringLiteral("1"));
    EXPECT_EQ(titulos(41), QStringLiteral("0/0"));
    EXPECT_EQ(atualizacoes, 1);

    // A second cancellation is refused by its operation.
    presenter.clear();
    EXPECT_FALSE(cancelamento->Cancelar(41));
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Venda já foi cancelada.")});
}

TEST_F(CancelamentoNFCeTest, NFCeAnswered135IsCancelledWithTheEventData)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfceAutorizada(50, xml);
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));

    EXPECT_TRUE(cancelamento->Cancelar(50));

    EXPECT_EQ(pedidos, QStringList{QStringLiteral("50|456|NFCE")});
    ASSERT_EQ(pedidosEm("RecepcaoEvento"), 1);
    const QByteArray pedido = sefaz.pedidos().first().body;
    EXPECT_TRUE(pedido.contains("<xJust>" + kJustificativa.toUtf8() + "</xJust>")) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains("<nProt>135250000000017</nProt>"));
    EXPECT_TRUE(pedido.contains("<chNFe>" + kChaveNFCe.toLatin1() + "</chNFe>"));
    EXPECT_TRUE(pedido.contains("<CNPJ>11222333000181</CNPJ>"));

    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO || '|' || STATUS || '|' || NFE_SITUACAOSEFAZ || '|' || "
                                        "CANCELAMENTO_MOTIVO || '|' || CANCELAMENTO_CODIGORETORNO || '|' || "
                                        "CANCELAMENTO_PROTOCOLO || '|' || NFE_SITUACAOCODIGO || '|' || ID_PLANO_CONTAS")),
              QStringLiteral("CANCELADO|CANCELADO|CANCELADO|Evento registrado e vinculado a NFC-e|135|135250000000999|3|212"));
    EXPECT_EQ(coluna(50, QStringLiteral("CAST(CANCELAMENTO_DATA AS VARCHAR(30))")),
              valor(QStringLiteral("SELECT CAST(CAST(:P0 AS TIMESTAMP) AS VARCHAR(30)) FROM RDB$DATABASE"),
                    {cancelamento->DataEvento()}));
    EXPECT_EQ(situacao, (QStringList{QString(), QStringLiteral("SITUAÇÃO DA NFCE:"),
                                     QStringLiteral("Chave............: ") + test::ChaveEmGrupos(kChaveNFCe),
                                     QStringLiteral("Protocolo........: "), QStringLiteral("Código Retorno...: 101"),
                                     QStringLiteral("Situação.........: Cancelamento de NF-e homologado")}));
    EXPECT_EQ(destinatarios(), QStringList{QStringLiteral("contador@exemplo.com.br")});
    EXPECT_EQ(devolucoes(50), QStringLiteral("1"));
    EXPECT_EQ(titulos(50), QStringLiteral("0/0"));
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Venda cancelada com sucesso.")});

    // Cancelled once: a second try is refused before anything is sent.
    presenter.clear();
    EXPECT_FALSE(cancelamento->Cancelar(50));
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Documento fiscal já foi cancelado.")});
    EXPECT_EQ(pedidosEm("RecepcaoEvento"), 1);
}

// A sale on store credit whose instalment the customer already paid into the bank is not cancelled
// into nothing, on either road (an NFC-e at SEFAZ, a non-fiscal sale): the 3,00 goes back out of the
// account it came into, by a line of its own, the cashier is told, and the bank equals its lines.
TEST_F(CancelamentoNFCeTest, AnInstalmentPaidIntoTheBankGoesBackOutOfTheAccountOnEveryRoad)
{
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDOINICIAL, SALDO) VALUES (4, 1, 500, 500)"));
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfceAutorizada(50, xml);
    vendaComFinanceiro(41, {{"TIPO_NF", QStringLiteral("PDV")}, {"MODELO", QVariant()}});
    const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
    for (const int venda : {50, 41}) {
        finance::TTituloBaixa titulo =
            baixa.Ler(valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {venda}).toInt());
        titulo.DataPagto = QDate::currentDate();
        titulo.Valores.ValorPago = core::Currency(3);
        titulo.ContaCredito = 4;
        ASSERT_TRUE(baixa.Baixar(titulo, finance::TDestinoBaixa::Banco, 0, {}, [](const QString&) { return false; }).Concluida);
    }
    ASSERT_EQ(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4")), QStringLiteral("506"));
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));

    const struct
    {
        int venda;
        const char* saldo;
    } casos[] = {{50, "503"}, {41, "500"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.venda);
        presenter.clear();
        presenter.answer(true);
        ASSERT_TRUE(cancelamento->Cancelar(caso.venda)) << caixasNFCe().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4")), QString::fromLatin1(caso.saldo));
        // the paid title kept, cancelled, its payment on record; nothing else of the sale stays
        EXPECT_EQ(titulos(caso.venda), QStringLiteral("1/0"));
        EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, VALOR_SALDO, MOTIVO_BAIXA, BANCO_CAIXA FROM "
                                        "FIN_CTARECEBER WHERE IDVENDA = :P0"),
                         {caso.venda}),
                  QStringList({"CENCELADO|3|0|999|BANCO"}));
        EXPECT_TRUE(caixasNFCe().join(QLatin1Char('\n')).contains(QStringLiteral("já recebidas no banco (R$ 3,00) foram "
                                                                                  "estornadas")))
            << caixasNFCe().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VLR_CREDITO, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = 4 "
                                    "ORDER BY CODIGO")),
              (QStringList{"CREDITO|3|0", "CREDITO|3|0", "DEBITO|0|3", "DEBITO|0|3"}));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// An NFC-e paid by card, cancelled: the notice names the card payment to reverse on the card
// machine (kind, brand, NSU, instalments, amount), as the NF-e's cancellation does.
TEST_F(CancelamentoNFCeTest, ACardSalesCancellationNamesThePaymentToReverseOnTheCardMachine)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfceAutorizada(50, xml);
    executar(QStringLiteral("DELETE FROM FIN_CARTAO WHERE IDVENDA = 50"));
    for (int parcela = 0; parcela < 2; ++parcela)
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, ESPECIE, CARTAO_NSU, CARTAO_BANDEIRA) "
                                "VALUES (1, 50, 1.5, 'CARTAO CREDITO', '004411', 1)"));
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));

    EXPECT_TRUE(cancelamento->Cancelar(50));
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Venda cancelada com sucesso.\n\nEstorne na máquina de "
                                                       "cartão o pagamento desta venda: cartão de crédito MASTERCARD, NSU "
                                                       "004411, 2 parcelas, R$ 3,00.")});
}

// The order a sale billed follows the sale's cancellation on the checkout's roads (an NFC-e at
// SEFAZ, a non-fiscal sale) as it follows an NF-e's: cancelled that day, no longer approved.
TEST_F(CancelamentoNFCeTest, TheBilledOrderFollowsTheCancellationOnEveryRoad)
{
    auto pedidoFaturado = [this](int codigo) {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA, STATUS, APROVADO, DATA_FATURAMENTO) "
                                "VALUES (:P0, 1, NULL, CURRENT_DATE, 'FATURADO', 'SIM', CURRENT_DATE)"),
                 {codigo});
    };
    auto estado = [this](int codigo) {
        return linhas(QStringLiteral("SELECT STATUS, APROVADO, IIF(DATA_CANCELAMENTO = CURRENT_DATE, 'HOJE', 'OUTRO') "
                                     "FROM PEDIDOS WHERE CODIGO = :P0"),
                      {codigo})
            .value(0);
    };
    const QString cancelado = QStringLiteral("CANCELADO|NAO|HOJE");

    pedidoFaturado(81);
    vendaComFinanceiro(41, {{"TIPO_NF", QStringLiteral("PDV")}, {"MODELO", QVariant()}, {"ID_PEDIDO", 81}});
    presenter.answer(true);
    ASSERT_TRUE(cancelamento->Cancelar(41));
    EXPECT_EQ(estado(81), cancelado) << "non-fiscal sale";

    pedidoFaturado(82);
    nfceAutorizada(50, gravarXMLNFCe(QStringLiteral("nfce-456.xml")));
    executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = 82 WHERE CODIGO = 50"));
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
    ASSERT_TRUE(cancelamento->Cancelar(50));
    EXPECT_EQ(estado(82), cancelado) << "NFC-e";

    // The NF-e's road, for the same state.
    pedidoFaturado(83);
    venda(60, {{"TIPO_NF", QStringLiteral("NFE")}, {"ID_PEDIDO", 83}});
    executar(QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(1, 60, 'CANCELAR')"));
    EXPECT_EQ(estado(83), cancelado) << "NF-e";

    // An order still open that a sale holds is left alone: only a billed order follows.
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS) VALUES (84, 1, 'ABERTO')"));
    vendaComFinanceiro(42, {{"TIPO_NF", QStringLiteral("PDV")}, {"MODELO", QVariant()}, {"ID_PEDIDO", 84}});
    presenter.answer(true);
    ASSERT_TRUE(cancelamento->Cancelar(42));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 84")), QStringLiteral("ABERTO"));
}

// A cancelled sale's payments count nowhere: after an NFC-e of 46,92 (cash 26,92 and debit card
// 20,00) is cancelled at SEFAZ, the shift's closing, its cash screen and its summary see only the
// later cash sale of 8,50.
TEST_F(CancelamentoNFCeTest, CancelledSalePaymentsLeaveTheShiftTotals)
{
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA) "
                            "VALUES (9, 1, 1, 'ABERTO', 'CAIXA01', 0)"));
    const auto pagar = [&](int venda, const QString& especie, double valor) {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, VLR_CREDITO, "
                                "ESPECIE, ID_VENDA, DOCUMENTO) VALUES (9, 1, "
                                "'A VISTA', 'CREDITO', :P0, :P1, :P2, :P2)"),
                 {valor, especie, venda});
    };
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfceAutorizada(50, xml);
    pagar(50, QStringLiteral("DINHEIRO"), 26.92);
    pagar(50, QStringLiteral("C-DEBITO"), 20);
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
    ASSERT_TRUE(cancelamento->Cancelar(50));
    venda(51, {{"TIPO_NF", QStringLiteral("PDV")}, {"MODELO", QVariant()}});
    pagar(51, QStringLiteral("DINHEIRO"), 8.5);

    finance::TContextoCaixa contexto;
    contexto.Empresa = 1;
    const finance::TResumoCaixa fechamento = finance::TFechamentoCaixa(banco(), contexto).CarregarDados(9);
    EXPECT_EQ(fechamento.TotalEntradas.formatBR(2), "8,50");
    EXPECT_EQ(fechamento.Especies.Dinheiro.formatBR(2), "8,50");
    EXPECT_EQ(fechamento.Especies.Debito.formatBR(2), "0,00");
    const finance::TTotaisTelaCaixa tela = finance::TResumoFinanceiroCaixa::LerTotaisTela(banco(), 1, 9);
    EXPECT_EQ(tela.Dinheiro.formatBR(2), "8,50");
    EXPECT_EQ(tela.Cartao.formatBR(2), "0,00");
    EXPECT_EQ(tela.SaldoTotal.formatBR(2), "8,50");
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 50 AND ESTORNADO = 'NAO'")), "0");
}

// An NFC-e and a non-fiscal sale of a shift closed since: the closed shift keeps its lines and totals
// as its closing counted them, and each sale's cash leaves the drawer of the shift open on this
// terminal (a give-back line, under its check). Without such a shift each cancellation is refused
// in words, nothing sent.
TEST_F(CancelamentoNFCeTest, ASaleOfAClosedShiftIsRefundedFromTheOpenDrawer)
{
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                            "DATA_ABRE_CAIXA) VALUES (3, 1, 1, 'ABERTO', 'CAIXA01', 0, CURRENT_DATE)"));
    const auto pagar = [&](int venda, double valor) {
        executar(QStringLiteral("UPDATE VENDAS SET CUPOM = 'SIM', VALORDINHEIRO = :P0 WHERE CODIGO = :P1"), {valor, venda});
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, DC, "
                                "VLR_CREDITO, ESPECIE, ID_VENDA, DOCUMENTO) VALUES (3, 1, CURRENT_DATE, CURRENT_TIME, "
                                "'A VISTA', 'CREDITO', :P0, 'DINHEIRO', :P1, :P1)"),
                 {valor, venda});
    };
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfceAutorizada(50, xml);
    pagar(50, 3);
    vendaComFinanceiro(41, {{"TIPO_NF", QStringLiteral("PDV")}, {"MODELO", QVariant()}});
    pagar(41, 2);
    test::FecharComoContado(banco(), 3);
    const auto caixa3 = [&] {
        return linhas(QStringLiteral("SELECT CODIGO, VLR_CREDITO, ESTORNADO FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 3 "
                                     "ORDER BY CODIGO"))
               + linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_TOTAL_RECEBIDO FROM CAIXA WHERE ID = 3"));
    };
    const QStringList fechado = caixa3();
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(100, "Autorizado o uso da NF-e"));

    // No shift open on this terminal.
    EXPECT_FALSE(cancelamento->Cancelar(50));
    presenter.answer(true);
    EXPECT_FALSE(cancelamento->Cancelar(41));
    const QStringList caixas = caixasNFCe();
    ASSERT_EQ(caixas.size(), 3) << caixas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(caixas[0].contains(QStringLiteral("foi recebido no caixa 3, que já foi fechado"))) << caixas[0].toStdString();
    EXPECT_TRUE(caixas[2].contains(QStringLiteral("abra o caixa neste terminal"))) << caixas[2].toStdString();
    EXPECT_EQ(pedidosEm("RecepcaoEvento"), 0);
    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));
    EXPECT_EQ(coluna(41, QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));

    // A shift open on this terminal with 10,00 in its drawer gives both back.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                            "DATA_ABRE_CAIXA) VALUES (4, 1, 1, 'ABERTO', :P0, 10, CURRENT_DATE)"),
             {finance::TContextoCaixa::DaSessao().Terminal});
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, "
                            "VLR_DEBITO) VALUES (4, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', 10, 0)"));
    presenter.clear();
    EXPECT_TRUE(cancelamento->Cancelar(50));
    presenter.answer(true);
    EXPECT_TRUE(cancelamento->Cancelar(41));
    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(coluna(41, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(caixa3(), fechado);
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, VLR_DEBITO, ID_VENDA FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 4 "
                                    "AND DC = 'DEBITO' ORDER BY CODIGO")),
              (QStringList{QStringLiteral("ESTORNO-VD|3|50"), QStringLiteral("ESTORNO-VD|2|41")}));
    EXPECT_EQ(app::EmLeituraPropria(banco(), [](db::Transaction& t) { return finance::TGavetaCaixa::SaldoDinheiro(t, 4); }),
              core::Currency(5));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// A cancellation SEFAZ already registered (its first answer lost: the query says 101) is recorded
// whatever the drawers: its payment leaves the drawer where it is, named with its amount and
// drawer, whatever its species. Its own shift open: its lines reversed there. Its shift closed,
// another open on this terminal: given back out of that one ('ESTORNO-VD' of its species), the
// closed shift left as its closing counted it. No shift open here: owed by this terminal, told
// with its amount, and booked at the terminal's next opening (once), which says so. The card
// instalments go with the sale.
TEST_F(CancelamentoNFCeTest, ARegisteredCancellationsRefundIsBookedWhereTheMoneyLeavesOrOwedAndTold)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    const QString terminal = finance::TContextoCaixa::DaSessao().Terminal;
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
    const auto gaveta = [this](int caixa) {
        return app::EmLeituraPropria(banco(), [caixa](db::Transaction& t) { return finance::TGavetaCaixa::SaldoDinheiro(t, caixa); });
    };
    const struct
    {
        const char* caso;
        bool fechado;    // the sale's shift closed before the cancellation
        bool outroAberto; // another shift open on this terminal
    } estados[] = {
        {"caixa da venda aberto", false, false},
        {"caixa da venda fechado, outro aberto", true, true},
        {"nenhum caixa aberto", true, false},
    };
    const struct
    {
        const char* especie;
        const char* tipo;   // the sale line's TIPO_MOVIMENTO
        const char* coluna; // the sale's payment column
        const char* palavras; // how the cashier is told of it
    } pagamentos[] = {
        {"DINHEIRO", "A VISTA", "VALORDINHEIRO", "dinheiro"},
        {"C-CREDITO", "CARTÃO CRÉDITO", "VALORCARTAOCREDITO", "cartão de crédito"},
        {"PIX", "PIX", "VLR_PIX", "PIX"},
    };
    int codigo = 80;
    // A new shift's number after every shift so far, the ones the openings below drew included.
    const auto novoCaixa = [this] { return valor(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM CAIXA")).toInt(); };
    for (const auto& pagamento : pagamentos)
        for (const auto& c : estados) {
            SCOPED_TRACE(std::string(c.caso) + " / " + pagamento.especie);
            const bool dinheiro = QByteArray(pagamento.especie) == "DINHEIRO";
            ++codigo;
            const int daVenda = novoCaixa();
            executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                                    "DATA_ABRE_CAIXA) VALUES (:P0, 1, 1, 'ABERTO', :P1, 0, CURRENT_DATE)"),
                     {daVenda, terminal});
            nfceAutorizada(codigo, xml);
            executar(QStringLiteral("UPDATE VENDAS SET CUPOM = 'SIM', %1 = 3, ID_CAIXA = :P1 WHERE CODIGO = :P0")
                         .arg(QLatin1String(pagamento.coluna)),
                     {codigo, daVenda});
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, DC, "
                                    "VLR_CREDITO, ESPECIE, ID_VENDA, DOCUMENTO) VALUES (:P1, 1, CURRENT_DATE, CURRENT_TIME, "
                                    ":P2, 'CREDITO', 3, :P3, :P0, :P0)"),
                     {codigo, daVenda, QString::fromUtf8(pagamento.tipo), QLatin1String(pagamento.especie)});
            // A PIX is credited to the bank account, as the checkout books it.
            const bool pix = QByteArray(pagamento.especie) == "PIX";
            const QString noBanco = QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM "
                                                   "CONTA_CORRENTE_MOVIMENTO WHERE ID_VENDA = %1").arg(codigo);
            if (pix) {
                executar(QStringLiteral("UPDATE OR INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (6, 1, 0) "
                                        "MATCHING (CODIGO)"));
                app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
                    app::TUtilitarios::SQLInserirValorBanco(t, QDate::currentDate(), 0, 3, QStringLiteral("SIM"), 0,
                                                            QStringLiteral("CREDITO"), QStringLiteral("RECEBIMENTO PIX"),
                                                            QStringLiteral("NFCE: %1").arg(codigo), terminal, 6, 1, codigo);
                });
                EXPECT_EQ(valor(noBanco), QStringLiteral("3"));
            }
            int devolve = daVenda;
            if (c.fechado)
                test::FecharComoContado(banco(), daVenda);
            if (c.outroAberto) {
                devolve = novoCaixa();
                executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                                        "DATA_ABRE_CAIXA) VALUES (:P0, 1, 1, 'ABERTO', :P1, 5, CURRENT_DATE)"),
                         {devolve, terminal});
                executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                        "VLR_CREDITO, VLR_DEBITO) VALUES (:P0, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', "
                                        "'DINHEIRO', 5, 0)"),
                         {devolve});
            }
            const QStringList antes = linhas(QStringLiteral("SELECT CODIGO, VLR_CREDITO, ESTORNADO FROM CAIXA_MOVIMENTO "
                                                            "WHERE ID_CAIXA = :P0 ORDER BY CODIGO"),
                                             {daVenda});
            const QString devolucoes = QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_DEBITO FROM CAIXA_MOVIMENTO "
                                                      "WHERE TIPO_MOVIMENTO = 'ESTORNO-VD' AND ID_VENDA = %1")
                                           .arg(codigo);

            presenter.clear();
            pedidos.clear();
            EXPECT_TRUE(cancelamento->Cancelar(codigo));
            EXPECT_EQ(coluna(codigo, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}),
                      QStringLiteral("0"));
            // The PIX leaves the bank account whatever the drawers: no shift is needed for it.
            if (pix)
                EXPECT_EQ(valor(noBanco), QStringLiteral("0"));
            const QStringList caixas = caixasNFCe();
            ASSERT_EQ(caixas.size(), 1);
            const QString pendente = QStringLiteral("CAIXA_DEVOLUCAO_PENDENTE WHERE ID_VENDA = %1").arg(codigo);
            if (c.fechado && !c.outroAberto) {
                const QString dito = dinheiro
                                         ? finance::TGavetaCaixa::TextoPendente(daVenda, core::Currency(3))
                                         : QStringLiteral("O estorno de R$ 3,00 em %1, recebidos no caixa %2, que já foi "
                                                          "fechado, fica devido por este terminal e será lançado no "
                                                          "próximo caixa aberto aqui.")
                                               .arg(QString::fromUtf8(pagamento.palavras))
                                               .arg(daVenda);
                EXPECT_TRUE(caixas[0].contains(ui::displayText(dito))) << caixas[0].toStdString();
                EXPECT_EQ(valor(QStringLiteral("SELECT NOME_TERMINAL FROM ") + pendente), terminal);
                EXPECT_EQ(cancelamento->Devolucao().Pendente, dinheiro ? core::Currency(3) : core::Currency());
                EXPECT_EQ(linhas(devolucoes), QStringList());
                EXPECT_TRUE(test::LivrosEmOrdem(banco()));

                // The next opening on this terminal books it, and says so.
                finance::TAberturaCaixa abertura(banco(), finance::TContextoCaixa::DaSessao());
                finance::TDadosAbertura dados;
                dados.Data = QDate::currentDate();
                dados.TipoOrigem = finance::TTipoOrigem::Banco;
                devolve = abertura.Abrir(dados);
                ASSERT_EQ(abertura.DevolucoesPendentes().size(), 1);
                EXPECT_EQ(abertura.DevolucoesPendentes().first().Venda, codigo);
                EXPECT_EQ(abertura.DevolucoesPendentes().first().Valor, dinheiro ? core::Currency(3) : core::Currency());
                EXPECT_TRUE(finance::TGavetaCaixa::TextoPendentes(abertura.DevolucoesPendentes()).contains(QStringLiteral("R$ 3,00")));
                // An empty drawer owes the cash: the supply it needs is booked beside the refund.
                const QStringList lancadas =
                    dinheiro ? QStringList{QStringLiteral("SUPRIMENTO|CREDITO|DINHEIRO|3"),
                                           QStringLiteral("ESTORNO-VD|DEBITO|DINHEIRO|3")}
                             : QStringList{QStringLiteral("ESTORNO-VD|DEBITO|%1|3").arg(QLatin1String(pagamento.especie))};
                EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO + VLR_DEBITO FROM "
                                                "CAIXA_MOVIMENTO WHERE ID_CAIXA = :P0 ORDER BY CODIGO"),
                                 {devolve}),
                          lancadas);
                EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ") + pendente), QStringLiteral("0"));
                // Once: the shift closed and another opened books nothing again.
                test::FecharComoContado(banco(), devolve);
                finance::TAberturaCaixa outra(banco(), finance::TContextoCaixa::DaSessao());
                const int seguinte = outra.Abrir(dados);
                EXPECT_TRUE(outra.DevolucoesPendentes().isEmpty());
                EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :P0"), {seguinte}),
                          QStringLiteral("0"));
                test::FecharComoContado(banco(), seguinte);
            } else {
                QString dito = QStringLiteral("Cancelamento|Venda cancelada com sucesso.");
                if (dinheiro)
                    dito += QStringLiteral("\n\nDevolva ao cliente R$ 3,00 em dinheiro, tirados da gaveta do caixa %1.")
                                .arg(devolve);
                else if (c.fechado)
                    dito += QStringLiteral("\n\nEstorne ao cliente R$ 3,00 em %1, recebidos no caixa %2, já fechado: o "
                                           "estorno foi lançado no caixa %3.")
                                .arg(QString::fromUtf8(pagamento.palavras))
                                .arg(daVenda)
                                .arg(devolve);
                if (pix)
                    dito += QStringLiteral("\n\nO estorno do PIX de R$ 3,00 foi lançado na conta bancária que o recebeu.");
                EXPECT_EQ(caixas[0], dito);
                EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ") + pendente), QStringLiteral("0"));
                if (c.fechado) {
                    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, VLR_CREDITO, ESTORNADO FROM CAIXA_MOVIMENTO "
                                                    "WHERE ID_CAIXA = :P0 ORDER BY CODIGO"),
                                     {daVenda}),
                              antes);
                    EXPECT_EQ(linhas(devolucoes),
                              QStringList{QStringLiteral("%1|%2|3").arg(devolve).arg(QLatin1String(pagamento.especie))});
                    EXPECT_EQ(gaveta(devolve), dinheiro ? core::Currency(2) : core::Currency(5));
                    test::FecharComoContado(banco(), devolve);
                } else {
                    EXPECT_EQ(linhas(devolucoes), QStringList());
                    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0 "
                                                   "AND ESTORNADO = 'NAO'"),
                                    {codigo}),
                              QStringLiteral("0"));
                    EXPECT_EQ(gaveta(devolve), core::Currency());
                    test::FecharComoContado(banco(), daVenda);
                }
            }
            EXPECT_TRUE(test::LivrosEmOrdem(banco()));
            // The next case's sale takes the number again.
            executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = NULL, NFE_CHAVEACESSO = NULL WHERE CODIGO = :P0"),
                     {codigo});
        }
}

// A card, PIX or cheque a closed shift took, given back in the next shift when its sale is cancelled
// there, belongs to its species: the next shift's closing shows it in that species (below 0), its
// cash is the drawer's, its species add up to what it calculates (the cashier who counts the drawer
// species by species closes with no difference), its stored totals carry the reversal, and the
// safe's conference of both shifts takes nothing given back into the safe's records.
TEST_F(CancelamentoNFCeTest, AClosedShiftsPaymentGivenBackLaterBelongsToItsSpeciesInTheClosingAndTheSafe)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    const QString terminal = finance::TContextoCaixa::DaSessao().Terminal;
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
    executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE) VALUES (1, 1, 'ABERTO', CURRENT_DATE)"));
    executar(QStringLiteral("UPDATE OR INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (6, 1, 0) MATCHING (CODIGO)"));
    finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    contexto.Empresa = 1;
    const auto novoCaixa = [&](int saldo) {
        const int id = valor(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM CAIXA")).toInt();
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                                "DATA_ABRE_CAIXA) VALUES (:P0, 1, 1, 'ABERTO', :P1, :P2, CURRENT_DATE)"),
                 {id, terminal, saldo});
        if (saldo > 0)
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                                    "DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) VALUES (:P0, 1, CURRENT_DATE, CURRENT_TIME, "
                                    "'ABERTURA', 'CREDITO', 'DINHEIRO', :P1, 0)"),
                     {id, saldo});
        return id;
    };
    const struct
    {
        const char* especie;
        const char* tipo;      // the sale line's TIPO_MOVIMENTO
        const char* coluna;    // the sale's payment column
        int parcelas;          // its card instalments (0: no card)
        int valor;
        const char* gravada;   // the closing's stored column of the species
        const char* conferida; // the safe conference's species (none for PIX: it is the bank's)
    } casos[] = {
        {"C-DEBITO", "CARTÃO DÉBITO", "VALORCARTAODEBITO", 1, 200, "VLR_CAIXA_DEBITO", "CARTAO"},
        {"C-CREDITO", "CARTÃO CRÉDITO", "VALORCARTAOCREDITO", 3, 300, "VLR_CAIXA_CREDITO", "CARTAO"},
        {"PIX", "PIX", "VLR_PIX", 0, 50, "VLR_CAIXA_PIX", ""},
        {"CHEQUE", "CHEQUE", "VALORCHEQUE", 0, 100, "VLR_CAIXA_CHEQUE", "CHEQUE"},
    };
    int codigo = 90;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.especie);
        ++codigo;
        const int primeiro = novoCaixa(0);
        nfceAutorizada(codigo, xml);
        executar(QStringLiteral("UPDATE VENDAS SET CUPOM = 'SIM', %1 = :P2, ID_CAIXA = :P1 WHERE CODIGO = :P0")
                     .arg(QLatin1String(c.coluna)),
                 {codigo, primeiro, c.valor});
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, DC, "
                                "VLR_CREDITO, ESPECIE, ID_VENDA, DOCUMENTO) VALUES (:P1, 1, CURRENT_DATE, CURRENT_TIME, "
                                ":P2, 'CREDITO', :P4, :P3, :P0, :P0)"),
                 {codigo, primeiro, QString::fromUtf8(c.tipo), QLatin1String(c.especie), c.valor});
        // The card's instalments, of brand MasterCard (its fiscal code 1), under one authorisation.
        for (int p = 1; p <= c.parcelas; ++p)
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, PARCELA, ESPECIE, TIPO, QUITADO, "
                                    "CARTAO_NSU, CARTAO_BANDEIRA) VALUES (1, :P0, :P1, :P2, :P3, 'RECEBER', 'NAO', "
                                    "'NSU77', 1)"),
                     {codigo, c.valor / c.parcelas, p,
                      c.parcelas > 1 ? QStringLiteral("CARTAO CREDITO") : QStringLiteral("CARTAO DEBITO")});
        if (QByteArray(c.especie) == "PIX")
            app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
                app::TUtilitarios::SQLInserirValorBanco(t, QDate::currentDate(), 0, c.valor, QStringLiteral("SIM"), 0,
                                                        QStringLiteral("CREDITO"), QStringLiteral("RECEBIMENTO PIX"),
                                                        QStringLiteral("NFCE: %1").arg(codigo), terminal, 6, 1, codigo);
            });
        test::FecharComoContado(banco(), primeiro);
        const int segundo = novoCaixa(20);

        presenter.clear();
        EXPECT_TRUE(cancelamento->Cancelar(codigo));

        // The closing of the shift that gave it back: the reversal in its species, the drawer's 20,00
        // in cash; counted species by species, no difference and no justification asked.
        finance::TFechamentoCaixa fechamento(banco(), contexto);
        finance::TDadosFechamento f;
        f.IdCaixa = segundo;
        f.DataFechamento = QDate::currentDate();
        f.Resumo = fechamento.CarregarDados(segundo);
        const finance::TTotaisEspecie& e = f.Resumo.Especies;
        const core::Currency devolvido(c.valor);
        EXPECT_EQ(e.Dinheiro, core::Currency(20));
        EXPECT_EQ(QStringList({e.Debito.formatBR(2), e.Credito.formatBR(2), e.Pix.formatBR(2), e.Cheques.formatBR(2)}),
                  QStringList({c.gravada == QLatin1String("VLR_CAIXA_DEBITO") ? (-devolvido).formatBR(2) : "0,00",
                               c.gravada == QLatin1String("VLR_CAIXA_CREDITO") ? (-devolvido).formatBR(2) : "0,00",
                               c.gravada == QLatin1String("VLR_CAIXA_PIX") ? (-devolvido).formatBR(2) : "0,00",
                               c.gravada == QLatin1String("VLR_CAIXA_CHEQUE") ? (-devolvido).formatBR(2) : "0,00"}));
        EXPECT_EQ(f.Resumo.SaldoCalculado, core::Currency(20) - devolvido);
        f.SaldoInformado = e.Dinheiro + e.Cheques + e.Debito + e.Credito + e.Pix + e.Outros;
        EXPECT_TRUE(f.Diferenca().isZero());
        EXPECT_EQ(finance::TFechamentoCaixa::Validar(segundo, f.Diferenca(), QString()), QString());
        fechamento.Fechar(f);
        EXPECT_EQ(linhas(QStringLiteral("SELECT %1, VLR_CAIXA_DINHEIRO, VLR_TOTAL_RECEBIDO, VLR_DIFERENCA FROM CAIXA "
                                        "WHERE ID = :P0")
                             .arg(QLatin1String(c.gravada)),
                         {segundo}),
                  QStringList{QStringLiteral("%1|20|%2|0").arg(-c.valor).arg(20 - c.valor)});

        // The safe confers both shifts as counted: what the first handed over and the second gave
        // back nets to nothing in its records, and the line of what was given back is not counted.
        finance::TConferenciaCaixa conferencia(banco(), contexto);
        for (const int caixa : {primeiro, segundo}) {
            ASSERT_TRUE(conferencia.Iniciar(caixa));
            QList<finance::TValorConferido> contados;
            for (const QString& l : linhas(QStringLiteral("SELECT CODIGO, VALOR_CAIXA, ESPECIE FROM COFRE_MOVIMENTO "
                                                          "WHERE ID_CAIXA = :P0 AND TIPO_MOVIMENTO IS NULL"),
                                           {caixa})) {
                const QStringList campos = l.split(QLatin1Char('|'));
                EXPECT_EQ(finance::TConferenciaCaixa::LinhaEditavel(QVariant(), campos[2], campos[1].toDouble()),
                          campos[1].toDouble() >= 0);
                contados.append({campos[0].toInt(), core::Currency::parse(campos[1]) + core::Currency(1)});
            }
            conferencia.Confirmar(caixa, contados);
        }
        if (*c.conferida) {
            EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, VALOR_CAIXA, VL_CREDITO, DIFERENCA FROM COFRE_MOVIMENTO "
                                            "WHERE ID_CAIXA IN (:P0, :P1) AND ESPECIE = :P2 AND CONFERIDO = 'SIM' ORDER BY ID_CAIXA"),
                             {primeiro, segundo, QLatin1String(c.conferida)}),
                      (QStringList{QStringLiteral("%1|%2|%3|-1").arg(primeiro).arg(c.valor).arg(c.valor + 1),
                                   QStringLiteral("%1|%2|%2|0").arg(segundo).arg(-c.valor)}));
        } else {
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_CAIXA IN (:P0, :P1) "
                                           "AND ESPECIE <> 'DINHEIRO'"),
                            {primeiro, segundo}),
                      QStringLiteral("0"));
        }
        EXPECT_TRUE(test::LivrosEmOrdem(banco()));
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = NULL, NFE_CHAVEACESSO = NULL WHERE CODIGO = :P0"),
                 {codigo});
    }
}

// The cancellation at SEFAZ is recorded whole or not at all: with the stock return refused by the
// database, nothing of it is written (the closing still counts the NFC-e's cash) and the words say
// SEFAZ holds it and what records it; asked again once the stock takes it, it is recorded once and
// the closing counts only the rest of the shift, as for a cancelled NF-e.
TEST_F(CancelamentoNFCeTest, ACancelledNFCeIsRecordedWholeOrNotAtAllAndAskedAgainOnce)
{
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA) "
                            "VALUES (9, 1, 1, 'ABERTO', 'CAIXA01', 0)"));
    const auto pagar = [&](int venda, double valor) {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, VLR_CREDITO, "
                                "ESPECIE, ID_VENDA, DOCUMENTO) VALUES (9, 1, 'A VISTA', 'CREDITO', :P0, 'DINHEIRO', :P1, :P1)"),
                 {valor, venda});
    };
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfceAutorizada(50, xml);
    pagar(50, 10);
    pagar(51, 27);
    const auto dinheiroNoFechamento = [&] {
        finance::TContextoCaixa contexto;
        contexto.Empresa = 1;
        return finance::TFechamentoCaixa(banco(), contexto).CarregarDados(9).Especies.Dinheiro.formatBR(2);
    };
    executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_DEVOLUCAO FOR MOV_ESTOQUE ACTIVE BEFORE INSERT AS BEGIN "
                            "IF (NEW.TIPO_MOVIMENTO = 'E') THEN NEW.QUANTIDADE = 1 / 0; END"));
    test::EventosSefaz eventos;
    sefaz.responder("/RecepcaoEvento", eventos.recepcao());
    sefaz.responder("/NfeConsultaProtocolo", eventos.consulta());
    EXPECT_FALSE(cancelamento->Cancelar(50));
    ASSERT_EQ(eventos.registrados().size(), 1);
    const QStringList vistas = caixasNFCe();
    ASSERT_FALSE(vistas.isEmpty());
    EXPECT_TRUE(vistas.last().startsWith(QStringLiteral("Cancelamento|A SEFAZ registrou o cancelamento da NFC-e nº 456, "
                                                        "mas ele não pôde ser gravado no sistema: O estoque da venda 50 "
                                                        "não foi devolvido.")))
        << vistas.join('\n').toStdString();
    EXPECT_TRUE(vistas.last().contains(QStringLiteral("Nada do cancelamento foi gravado"))) << vistas.last().toStdString();
    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO || '|' || NFE_SITUACAOCODIGO")), QStringLiteral("SAIDA|100"));
    EXPECT_EQ(devolucoes(50), QStringLiteral("0"));
    EXPECT_EQ(titulos(50), QStringLiteral("1/1"));
    EXPECT_EQ(dinheiroNoFechamento(), "37,00");

    executar(QStringLiteral("DROP TRIGGER TRG_TESTE_DEVOLUCAO"));
    presenter.clear();
    ASSERT_TRUE(cancelamento->Cancelar(50)) << caixasNFCe().join('\n').toStdString();
    EXPECT_EQ(eventos.recebidos(), 2);
    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO || '|' || NFE_SITUACAOCODIGO || '|' || CANCELAMENTO_PROTOCOLO")),
              QStringLiteral("CANCELADO|3|") + QString::fromLatin1(eventos.registrados().first().nProt));
    EXPECT_EQ(devolucoes(50), QStringLiteral("1"));
    EXPECT_EQ(titulos(50), QStringLiteral("0/0"));
    EXPECT_EQ(dinheiroNoFechamento(), "27,00");
}

TEST_F(CancelamentoNFCeTest, AnotherAnswerShowsItsCodeAndChangesNothing)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    vendaComFinanceiro(51, {{"NUMERO_NOTAFISCAL", 456},
                            {"NFE_TRANSMITIDO", QStringLiteral("SIM")},
                            {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
                            {"STATUS", QStringLiteral("TRANSMITIDO")},
                            {"NFE_ARQUIVO", xml}});
    responder("RecepcaoEvento",
              test::respostaEventoNFCe(501, "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao"));

    EXPECT_FALSE(cancelamento->Cancelar(51));

    const QStringList caixas = caixasNFCe();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("Cancelamento|O cancelamento da NFC-e nº 456 (chave ")))
        << caixas[0].toStdString();
    EXPECT_TRUE(caixas[0].endsWith(QStringLiteral(") foi recusado pela SEFAZ: 501 - Rejeicao: Prazo de Cancelamento "
                                                  "superior ao previsto na Legislacao\nNada foi registrado.")))
        << caixas[0].toStdString();
    // a refusal is a warning, as the NF-e's
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).last().labels.value(0), QStringLiteral("Aviso"));
    EXPECT_TRUE(test::TextoDeFalhaFiscal(caixas[0]));
    EXPECT_EQ(coluna(51, QStringLiteral("OPERACAO || '|' || STATUS || '|' || NFE_SITUACAOCODIGO")),
              QStringLiteral("SAIDA|TRANSMITIDO|100"));
    EXPECT_EQ(devolucoes(51), QStringLiteral("0"));
    EXPECT_EQ(titulos(51), QStringLiteral("1/1"));
    EXPECT_TRUE(situacao.isEmpty());
    EXPECT_EQ(atualizacoes, 0);
}

// The wait for SEFAZ belongs to the screen that cancels and lasts as long as the exchange: the
// justification is asked before it, and once SEFAZ answered (refused or registered) the wait window
// is gone before anything is told or the situation window opens.
TEST_F(CancelamentoNFCeTest, TheWaitWindowIsTheScreensAndEndsWithTheAnswer)
{
    presenter.setShowWindows(true);
    QWidget tela;
    tela.setGeometry(100, 100, 900, 600);
    tela.show();
    nfceAutorizada(70, gravarXMLNFCe(QStringLiteral("nfce-456.xml")));
    const auto esperaVisivel = [] {
        const app::TFrmStatus* espera = app::TFrmStatus::InstanciaExistente();
        return espera && espera->isVisible();
    };
    const struct
    {
        const char* nome;
        QByteArray evento;
        bool cancelada;
    } casos[] = {
        {"refused", test::respostaEventoNFCe(501, "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao"),
         false},
        {"registered", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter.clear();
        responder("RecepcaoEvento", c.evento);
        responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
        TCancelamentoNFCe naTela(banco(), nfe(), &tela);
        QStringList momentos;
        naTela.PedirJustificativa = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
            momentos << QStringLiteral("justificativa %1 %2")
                            .arg(presenter.shown(ui::AutoPresenter::Kind::ShowWindow).size())
                            .arg(esperaVisivel());
            return kJustificativa;
        };
        // Whose the wait window was and what it said, once SEFAZ answered (the e-mail to the
        // accountant may show a wait of its own afterwards).
        const auto espera = [&tela] {
            const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
            return janela ? QStringLiteral("%1 %2").arg(janela->parentWidget() == &tela).arg(janela->lblTitulo->text())
                          : QString();
        };
        QString esperaAoResponder;
        QString esperaDaSituacao;
        // The situation window as the screens open it: its query waits over the screen too.
        const TCancelamentoNFCe::TMostrarSituacao situacaoDaTela = naTela.MostrarSituacao;
        naTela.MostrarSituacao = [&](const QString& arquivo) {
            momentos << QStringLiteral("situacao %1").arg(esperaVisivel());
            esperaAoResponder = espera();
            situacaoDaTela(arquivo);
            momentos << QStringLiteral("situacao consultada %1").arg(esperaVisivel());
            esperaDaSituacao = espera();
        };
        EXPECT_EQ(naTela.Cancelar(70), c.cancelada);
        if (!c.cancelada)
            esperaAoResponder = espera();
        // Asked with nothing shown yet; the situation (once registered) with the wait gone.
        QStringList esperados{QStringLiteral("justificativa 0 0")};
        if (c.cancelada) {
            esperados << QStringLiteral("situacao 0") << QStringLiteral("situacao consultada 0");
            EXPECT_EQ(esperaDaSituacao, QStringLiteral("1 Situação da NFC-e"));
        }
        EXPECT_EQ(momentos, esperados);
        ASSERT_FALSE(presenter.shown(ui::AutoPresenter::Kind::ShowWindow).isEmpty()) << "shown while SEFAZ is awaited";
        EXPECT_EQ(esperaAoResponder, QStringLiteral("1 Cancelar Venda: 000456")) << "owned by the screen that cancels";
        EXPECT_FALSE(esperaVisivel()) << "gone once SEFAZ answered";
        EXPECT_EQ(caixasNFCe().size(), 1) << caixasNFCe().join('\n').toStdString();
    }
    EXPECT_EQ(coluna(70, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
}

// A cancellation SEFAZ registered is recorded whatever became of its first answer, against a
// SEFAZ that remembers its events (the same event sent again is a duplicate, 573; its protocol
// query lists what it registered): answered 135; answered 155 (out of time); answer lost, then the
// retry's 573 confirmed by the query; answer lost, a query that does not list the event yet
// (nothing recorded, the reason shown), then a later retry confirmed. Each ends with the sale
// cancelled once with SEFAZ's registration, its stock back once, its titles gone and the event's
// file kept.
TEST_F(CancelamentoNFCeTest, ACancellationSefazRegisteredIsRecordedOnceWhateverBecameOfItsAnswer)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    // A lost answer is waited for this long.
    nfe().Configuracoes().WebServices().setTimeOut(3000);
    int codigo = 60;
    for (const test::DestinoDoCancelamento& c : test::kDestinosDoCancelamento) {
        SCOPED_TRACE(c.caso);
        ++codigo;
        vendaComFinanceiro(codigo, {{"NUMERO_NOTAFISCAL", 456},
                                    {"NFE_TRANSMITIDO", QStringLiteral("SIM")},
                                    {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
                                    {"STATUS", QStringLiteral("TRANSMITIDO")},
                                    {"NFE_CHAVEACESSO", kChaveNFCe},
                                    {"NFE_ARQUIVO", xml}});
        QDir(invoices::TdmNFe::PastaEventos()).removeRecursively();
        test::EventosSefaz eventos;
        c.preparar(eventos);
        sefaz.responder("/RecepcaoEvento", eventos.recepcao());
        sefaz.responder("/NfeConsultaProtocolo", eventos.consulta());

        if (c.respostaPerdida) {
            // SEFAZ may have registered it: told so, with the key that completes it, nothing written.
            presenter.clear();
            EXPECT_FALSE(cancelamento->Cancelar(codigo));
            const QStringList caixas = caixasNFCe();
            ASSERT_EQ(caixas.size(), 1);
            EXPECT_TRUE(test::TextoDeFalhaFiscal(caixas[0]));
            EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("Cancelamento|O cancelamento da NFC-e nº 456 (chave %1) foi "
                                                            "enviado, mas a resposta da SEFAZ não chegou: A SEFAZ não "
                                                            "respondeu em 3 s.\nO cancelamento pode ter sido registrado "
                                                            "pela SEFAZ. Cancele de novo (F2): a justificativa digitada "
                                                            "fica guardada.")
                                                 .arg(test::ChaveEmGrupos(kChaveNFCe))))
                << caixas[0].toStdString();
            EXPECT_EQ(coluna(codigo, QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));
            // The next try offers the justification typed, in the dialog itself.
            TCancelamentoNFCe outro(banco(), nfe());
            QString oferecida;
            presenter.answerDialog([&](QDialog& d) {
                if (auto* memo = d.findChild<QPlainTextEdit*>(QStringLiteral("dbMemoJustificar")))
                    oferecida = memo->toPlainText();
                return int(QDialog::Rejected);
            });
            EXPECT_FALSE(outro.Cancelar(codigo));
            EXPECT_EQ(oferecida, kJustificativa);
            EXPECT_EQ(eventos.recebidos(), 1);
        }
        if (c.consultaAtrasada) {
            presenter.clear();
            EXPECT_FALSE(cancelamento->Cancelar(codigo));
            const QStringList caixas = caixasNFCe();
            ASSERT_EQ(caixas.size(), 1);
            EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("Cancelamento|A SEFAZ respondeu que já tem o cancelamento da "
                                                            "NFC-e nº 456 (chave %1), enviado antes, mas não foi possível "
                                                            "confirmar o seu registro: a consulta da SEFAZ ainda não mostra "
                                                            "o evento registrado.\nO cancelamento pode ter sido registrado "
                                                            "pela SEFAZ, mas ainda não consta como registrado neste "
                                                            "sistema.")
                                                 .arg(test::ChaveEmGrupos(kChaveNFCe))))
                << caixas[0].toStdString();
            EXPECT_EQ(coluna(codigo, QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));
            EXPECT_EQ(devolucoes(codigo), QStringLiteral("0"));
            eventos.consultaDesatualizada(false);
        }
        presenter.clear();
        EXPECT_TRUE(cancelamento->Cancelar(codigo));
        EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Venda cancelada com sucesso.")});

        const QList<test::EventosSefaz::Registro> registrados = eventos.registrados();
        ASSERT_EQ(registrados.size(), 1);
        EXPECT_EQ(eventos.recebidos(), c.envios());
        EXPECT_EQ(coluna(codigo, QStringLiteral("OPERACAO || '|' || STATUS || '|' || NFE_SITUACAOCODIGO || '|' || "
                                                "CANCELAMENTO_CODIGORETORNO || '|' || COALESCE(CANCELAMENTO_PROTOCOLO, '')")),
                  QStringLiteral("CANCELADO|CANCELADO|3|%1|%2")
                      .arg(c.codigoGravado())
                      .arg(QString::fromLatin1(c.protocoloGravado(registrados[0]))));
        EXPECT_EQ(devolucoes(codigo), QStringLiteral("1"));
        EXPECT_EQ(titulos(codigo), QStringLiteral("0/0"));
        EXPECT_TRUE(TCancelamentoNFCe::JustificativaGuardada(codigo).isEmpty());
        const QString arquivoEvento = invoices::TdmNFe::ArquivoEvento(kChaveNFCe, 110111, 1);
        if (c.arquivoDoEvento())
            EXPECT_TRUE(test::GuardaORegistro(arquivoEvento, registrados[0]));
        else
            EXPECT_TRUE(arquivoEvento.isEmpty() || !QFileInfo::exists(arquivoEvento)) << arquivoEvento.toStdString();

        // Cancelled once: a further try is refused before anything is sent.
        presenter.clear();
        EXPECT_FALSE(cancelamento->Cancelar(codigo));
        EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Documento fiscal já foi cancelado.")});
        EXPECT_EQ(eventos.recebidos(), c.envios());
    }
}

// One road of the cancellation roads' table (the NFC-e management's F2; the NF-e list and the
// checkout's list have theirs): a cancellation SEFAZ registered while its answer was lost is
// completed before anything else is judged. Its answer lost, then either the drawer emptied of the
// sale's 3,00 (the retry asks SEFAZ, records what it registered without asking a justification,
// and tells what the drawer owes, booked as a supply), or the retry's 573 met by a failing query
// (told in words, nothing written), or a query that says 101 without listing the event. Each
// ends recorded once, the stock back once, the books in order, and every failed attempt told by
// one message in words.
TEST_F(CancelamentoNFCeTest, ACancellationSefazMayHoldIsCompletedWhateverTheDrawerHolds)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfe().Configuracoes().WebServices().setTimeOut(3000);
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA) "
                            "VALUES (3, 1, 1, 'ABERTO', 'CAIXA01', 0)"));
    const QString chave = test::ChaveEmGrupos(kChaveNFCe);
    // What the cashier hands back, and from which drawer.
    const QString kDevolva = QStringLiteral("Devolva ao cliente R$ 3,00 em dinheiro, tirados da gaveta do caixa 3.");
    int codigo = 70;
    for (const test::CancelamentoIncompleto& c : test::kCancelamentosIncompletos) {
        SCOPED_TRACE(c.caso);
        ++codigo;
        nfceAutorizada(codigo, xml);
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, VLR_CREDITO, ESPECIE, "
                                "ID_VENDA, DOCUMENTO) VALUES (3, 1, 'A VISTA', 'CREDITO', 3, 'DINHEIRO', :P0, :P0)"),
                 {codigo});
        test::EventosSefaz eventos;
        c.preparar(eventos);
        sefaz.responder("/RecepcaoEvento", eventos.recepcao());
        sefaz.responder("/NfeConsultaProtocolo", eventos.consulta());

        presenter.clear();
        pedidos.clear();
        EXPECT_FALSE(cancelamento->Cancelar(codigo));
        QStringList caixas = caixasNFCe();
        ASSERT_EQ(caixas.size(), 1);
        EXPECT_TRUE(test::TextoDeFalhaFiscal(caixas[0]));
        EXPECT_TRUE(caixas[0].contains(QStringLiteral("(chave %1) foi enviado, mas a resposta da SEFAZ não chegou").arg(chave)))
            << caixas[0].toStdString();
        EXPECT_TRUE(caixas[0].contains(QStringLiteral("O cancelamento pode ter sido registrado pela SEFAZ.")));

        if (c.gavetaEsvaziada) {
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                    "VLR_CREDITO, VLR_DEBITO) VALUES (3, 1, CURRENT_DATE, 'SANGRIA', 'DEBITO', 'DINHEIRO', "
                                    "0, 3)"));
            executar(QStringLiteral("UPDATE CAIXA SET VLR_SANGRIA = COALESCE(VLR_SANGRIA, 0) + 3, "
                                    "QTD_SANGRIAS = COALESCE(QTD_SANGRIAS, 0) + 1 WHERE ID = 3"));
        }
        c.antesDoRetorno(eventos);
        if (c.consultaFalha) {
            presenter.clear();
            EXPECT_FALSE(cancelamento->Cancelar(codigo));
            caixas = caixasNFCe();
            ASSERT_EQ(caixas.size(), 1);
            EXPECT_TRUE(test::TextoDeFalhaFiscal(caixas[0]));
            // What is true: SEFAZ may hold it, this system does not record it yet, the typed
            // justification is kept for the try once SEFAZ answers again.
            EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("Cancelamento|A SEFAZ respondeu que já tem o cancelamento da "
                                                            "NFC-e nº 456 (chave %1), enviado antes, mas não foi possível "
                                                            "confirmar o seu registro: %2\nO cancelamento pode ter sido "
                                                            "registrado pela SEFAZ, mas ainda não consta como registrado "
                                                            "neste sistema. Quando a SEFAZ voltar a responder, cancele de "
                                                            "novo (F2): a justificativa digitada fica guardada.")
                                                 .arg(chave, QLatin1String(c.falhaDoRetorno()))))
                << caixas[0].toStdString();
            EXPECT_EQ(coluna(codigo, QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));
        }
        presenter.clear();
        pedidos.clear();
        EXPECT_TRUE(cancelamento->Cancelar(codigo));
        caixas = caixasNFCe();
        ASSERT_EQ(caixas.size(), 1);
        if (c.gavetaEsvaziada) {
            // Completed without a justification asked: SEFAZ already holds it.
            EXPECT_TRUE(pedidos.isEmpty());
            EXPECT_EQ(caixas[0], QStringLiteral("Cancelamento|Venda cancelada com sucesso.\n\n") + kDevolva + QStringLiteral("\n\n")
                                     + ui::displayText(finance::TGavetaCaixa::TextoDevido(core::Currency::fromDouble(3.0))));
            EXPECT_EQ(cancelamento->DevidoPelaGaveta().formatBR(2), QStringLiteral("3,00"));
        } else {
            EXPECT_EQ(caixas[0], QStringLiteral("Cancelamento|Venda cancelada com sucesso.\n\n") + kDevolva);
        }

        ASSERT_EQ(eventos.registrados().size(), 1);
        EXPECT_EQ(eventos.recebidos(), c.gavetaEsvaziada ? 1 : c.tentativas());
        EXPECT_EQ(coluna(codigo, QStringLiteral("OPERACAO || '|' || CANCELAMENTO_CODIGORETORNO")),
                  QStringLiteral("CANCELADO|%1").arg(c.codigoGravado()));
        EXPECT_EQ(devolucoes(codigo), QStringLiteral("1"));
        EXPECT_EQ(titulos(codigo), QStringLiteral("0/0"));
        // Only the emptied drawer (the first case) owes a supply.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SUPRIMENTO' "
                                       "AND ID_CAIXA = 3")),
                  QStringLiteral("1"));
        EXPECT_TRUE(test::LivrosEmOrdem(banco()));
        // The next case's sale takes the number again.
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = NULL, NFE_CHAVEACESSO = NULL WHERE CODIGO = :P0"),
                 {codigo});
    }
}

TEST_F(CancelamentoNFCeTest, RefusalsBeforeAnythingIsSent)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    const QString ausente = home.file(QStringLiteral("NFCe/nenhum.xml"));
    const struct
    {
        int codigo;
        const char* tipo;
        QString arquivo;
        const char* transmitido;
        const char* operacao;
        const char* status;
        bool desistiu;
        QString aviso;
    } casos[] = {
        {60, "NFCE", ausente, "SIM", "", "TRANSMITIDO", false,
         QStringLiteral("Erro|Arquivo XML não foi encontrado.\nArquivo: \n") + ausente},
        {61, "NFCE", QString(), "SIM", "", "TRANSMITIDO", false,
         QStringLiteral("Erro|Arquivo XML não foi encontrado.\nArquivo: \n<não encontrado>")},
        {62, "NFCE", xml, "OFFLINE", "", "CONTIGENCIA", false,
         QStringLiteral("Documento Fiscal|Documento fiscal ainda não foi transmitido .")},
        {63, "NFCE", xml, "SIM", "CANCELADO", "CANCELADO", false,
         QStringLiteral("Cancelamento|Documento fiscal já foi cancelado.")},
        {64, "NFCE", xml, "SIM", "", "ABERTO", false, QStringLiteral("Cancelamento|Venda ainda não foi concluída.")},
        {65, "PDV", QString(), "NAO", "", "ABERTO", false, QStringLiteral("Cancelamento|Venda ainda não foi concluída.")},
        {66, "NFE", xml, "SIM", "", "TRANSMITIDO", false,
         QStringLiteral("Cancelamento|Tipo de documento não suportado para cancelamento")},
        {67, "NFCE", xml, "SIM", "", "TRANSMITIDO", true, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        venda(c.codigo, {{"TIPO_NF", QString::fromLatin1(c.tipo)},
                         {"NFE_ARQUIVO", c.arquivo},
                         {"NFE_TRANSMITIDO", QString::fromLatin1(c.transmitido)},
                         {"OPERACAO", *c.operacao ? QString::fromLatin1(c.operacao) : QStringLiteral("SAIDA")},
                         {"STATUS", QString::fromLatin1(c.status)}});
        item(c.codigo, 1, 1, 1.5);
        justificativa = c.desistiu ? std::nullopt : std::optional<QString>(kJustificativa);
        presenter.clear();
        EXPECT_FALSE(cancelamento->Cancelar(c.codigo));
        EXPECT_EQ(caixasNFCe(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso});
        EXPECT_EQ(devolucoes(c.codigo), QStringLiteral("0"));
    }
    presenter.clear();
    EXPECT_FALSE(cancelamento->Cancelar(0));
    EXPECT_FALSE(cancelamento->Cancelar(999));
    EXPECT_EQ(caixasNFCe(), (QStringList{QStringLiteral("Cancelamento|Selecione uma venda válida"),
                                     QStringLiteral("Cancelamento|Selecione uma venda válida")}));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// ---- A product row another terminal holds ------------------------------------------------------

// The database on the tests' Firebird server when there is one, else the embedded copy; either way
// a second attachment stands for the other terminal.
class CancelamentoTravadoTest : public test::BancoNoServidorDeTeste<CancelamentoNFCeTest>
{
protected:
    // A notebook (product 11) as the sale's second item.
    void caderno(int codigo)
    {
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, UND, QUANTIDADE, "
                                "VLR_UNIT, VLR_TOTAL) VALUES (:P0, 2, 1, 11, 'CADERNO', 'UN', 1, 12, 12)"),
                 {codigo});
    }
    QString saldos()
    {
        return linhas(QStringLiteral("SELECT CODIGO, ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO IN (10, 11) "
                                     "ORDER BY CODIGO"))
            .join(QLatin1Char(' '));
    }
};

// The other terminal holds the notebook's row (its update not committed). The cancellation waits
// out the lock's retries, then keeps nothing of it (the pen's return included) and says so, without
// "Venda cancelada com sucesso.": a non-fiscal sale stays as it was, and an NFC-e already cancelled
// at SEFAZ stays as the books held it (its row, titles, card instalments and stock), the words
// saying SEFAZ holds it and what records it. Once the terminal lets go, each is undone whole, the
// NFC-e asked again of SEFAZ recorded once.
TEST_F(CancelamentoTravadoTest, ProductHeldByAnotherTerminalUndoesAllOrNothing)
{
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO) "
                            "VALUES (11, 1, 'CADERNO', 'CADERNO', 12, 5)"));
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    vendaComFinanceiro(41, {{"TIPO_NF", QStringLiteral("PDV")}, {"MODELO", QVariant()}});
    caderno(41);
    nfceAutorizada(50, xml);
    caderno(50);
    test::EventosSefaz eventos;
    sefaz.responder("/RecepcaoEvento", eventos.recepcao());
    sefaz.responder("/NfeConsultaProtocolo", eventos.consulta());

    auto outroTerminal = db::Database::attach(banco().params());
    auto segura = std::make_unique<db::Transaction>(*outroTerminal);
    segura->start();
    db::Query(*outroTerminal, *segura, QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 13 WHERE CODIGO = 11")).execute();

    // The NFC-e: cancelled at SEFAZ, nothing of it recorded here.
    EXPECT_FALSE(cancelamento->Cancelar(50));
    ASSERT_EQ(eventos.registrados().size(), 1);
    QStringList vistas = caixasNFCe();
    ASSERT_EQ(vistas.size(), 2) << vistas.join('\n').toStdString();
    EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("Erro|Erro ao cancelar estoque: "))) << vistas[0].toStdString();
    EXPECT_TRUE(vistas[1].startsWith(QStringLiteral("Cancelamento|A SEFAZ registrou o cancelamento da NFC-e nº 456, mas "
                                                    "ele não pôde ser gravado no sistema: O estoque da venda 50 não foi "
                                                    "devolvido.")))
        << vistas[1].toStdString();
    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO || '|' || NFE_SITUACAOCODIGO")), QStringLiteral("SAIDA|100"));
    EXPECT_EQ(devolucoes(50), QStringLiteral("0"));
    EXPECT_EQ(titulos(50), QStringLiteral("1/1"));
    EXPECT_EQ(saldos(), QStringLiteral("10|20 11|5"));

    // The non-fiscal sale: its row is written with its undoing, so nothing changes.
    presenter.clear();
    presenter.answer(true);
    EXPECT_FALSE(cancelamento->Cancelar(41));
    vistas = caixasNFCe();
    ASSERT_EQ(vistas.size(), 3) << vistas.join('\n').toStdString();
    EXPECT_TRUE(vistas[1].startsWith(QStringLiteral("Erro|Erro ao cancelar estoque: "))) << vistas[1].toStdString();
    EXPECT_EQ(vistas[2].toStdString(),
              QStringLiteral("Cancelamento|Erro ao cancelar venda: Ocorreu um erro:\nO estoque da venda 41 não foi devolvido.").toStdString());
    EXPECT_EQ(coluna(41, QStringLiteral("OPERACAO || '|' || COALESCE(NFE_SITUACAOSEFAZ, '')")), QStringLiteral("SAIDA|"));
    EXPECT_EQ(devolucoes(41), QStringLiteral("0"));
    EXPECT_EQ(titulos(41), QStringLiteral("1/1"));
    EXPECT_EQ(saldos(), QStringLiteral("10|20 11|5"));

    // The other terminal lets go: the non-fiscal sale is cancelled whole, and the NFC-e asked again
    // (SEFAZ's 573, its query listing the registration) recorded once, whole.
    segura->rollback();
    presenter.clear();
    presenter.answer(true);
    EXPECT_TRUE(cancelamento->Cancelar(41));
    EXPECT_EQ(caixasNFCe().last(), QStringLiteral("Cancelamento|Venda cancelada com sucesso."));
    EXPECT_EQ(coluna(41, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 41 AND DOCUMENTO = 'CANCEL-NFCE-41'")),
              QStringLiteral("2"));
    EXPECT_EQ(titulos(41), QStringLiteral("0/0"));
    EXPECT_EQ(saldos(), QStringLiteral("10|22 11|6"));

    presenter.clear();
    EXPECT_TRUE(cancelamento->Cancelar(50)) << caixasNFCe().join('\n').toStdString();
    EXPECT_EQ(eventos.recebidos(), 2);
    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO || '|' || NFE_SITUACAOCODIGO")), QStringLiteral("CANCELADO|3"));
    EXPECT_EQ(devolucoes(50), QStringLiteral("2"));
    EXPECT_EQ(titulos(50), QStringLiteral("0/0"));
    EXPECT_EQ(saldos(), QStringLiteral("10|24 11|7"));
    outroTerminal->disconnect();
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// The shop's terminals on one server: another terminal writes the shift's row (a withdrawal) while
// the cancellation SEFAZ has just registered books the refund. The wait says so in words above the
// screen, never SEFAZ's words once SEFAZ answered; once the other terminal lets go the refund is
// booked with the cancelled row, whole.
TEST_F(CancelamentoTravadoTest, TheRefundWaitsForAnotherTerminalInWordsAfterSefazAnswered)
{
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA) "
                            "VALUES (9, 1, 1, 'ABERTO', 'CAIXA01', 0)"));
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, VLR_CREDITO, ESPECIE, "
                            "ID_VENDA, DOCUMENTO) VALUES (9, 1, 'A VISTA', 'CREDITO', 10, 'DINHEIRO', 50, 50)"));
    nfceAutorizada(50, gravarXMLNFCe(QStringLiteral("nfce-456.xml")));
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
    presenter.setShowWindows(true);
    QWidget tela;
    tela.setGeometry(100, 100, 900, 600);
    tela.show();
    TCancelamentoNFCe naTela(banco(), nfe(), &tela);
    naTela.MostrarSituacao = [](const QString&) {};
    // The other terminal takes the shift once the justification is typed, before the event leaves.
    auto outroTerminal = db::Database::attach(banco().params());
    std::unique_ptr<test::OutroTerminalSegurando> segura;
    naTela.PedirJustificativa = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        segura = std::make_unique<test::OutroTerminalSegurando>(
            *outroTerminal, QStringLiteral("UPDATE CAIXA SET DATA_ALTERACAO = CURRENT_DATE WHERE ID = 9"),
            finance::TransacaoDinheiro::TextoEspera());
        return kJustificativa;
    };

    ASSERT_TRUE(naTela.Cancelar(50)) << caixasNFCe().join('\n').toStdString();
    ASSERT_TRUE(segura);
    EXPECT_TRUE(segura->Liberou);
    const QString espera = finance::TransacaoDinheiro::TituloEspera() + QLatin1Char('|')
                           + finance::TransacaoDinheiro::TextoEspera();
    // While the row was held the wait said so, and SEFAZ's words never came back once it did.
    const qsizetype primeira = segura->Vistos.indexOf(espera);
    ASSERT_GE(primeira, 0) << segura->Vistos.join('\n').toStdString();
    for (const QString& visto : segura->Vistos.mid(primeira))
        EXPECT_FALSE(visto.contains(QStringLiteral("SEFAZ"))) << visto.toStdString();
    const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
    EXPECT_TRUE(janela && !janela->isVisible()) << "the wait window closes with the wait";
    EXPECT_EQ(pedidosEm("RecepcaoEvento"), 1);
    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 50 AND ESTORNADO = 'NAO'")), "0");
    segura.reset();
    outroTerminal->disconnect();
    presenter.setShowWindows(false);
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// The refusal a cancellation SEFAZ registered gets when another terminal keeps the sale's shift past
// every attempt: what happened, that nothing was written, and what completes it.
TEST(CancelamentoRegistradoSemGravarTest, SaysWhatSefazHoldsAndWhatCompletesIt)
{
    EXPECT_EQ(invoices::eventonfe::RegistradoSemGravar(QStringLiteral("NFC-e"), 456,
                                                       QStringLiteral("cancele de novo (F2): a justificativa digitada "
                                                                      "fica guardada")),
              QStringLiteral("A SEFAZ registrou o cancelamento da NFC-e nº 456, mas outro terminal está movimentando o "
                             "caixa ou o estoque desta venda neste momento: nada do cancelamento foi gravado no sistema.\r\nAguarde "
                             "alguns segundos e cancele de novo (F2): a justificativa digitada fica guardada."));
}

// An NFC-e issued in homologation while the company's NF-e setting says production: its
// cancellation, the query that confirms a duplicate and the situation query all go to the
// homologation services with tpAmb 2; nothing reaches production.
TEST_F(CancelamentoNFCeTest, AnNFCeIsCancelledInTheEnvironmentItWasIssuedIn)
{
    {
        // Production answers too, at paths of its own.
        QFile servicos(nfe().Configuracoes().Arquivos().IniServicos());
        ASSERT_TRUE(servicos.open(QIODevice::Append));
        QByteArray producao = "[NFCe_SP_P]\n";
        for (const char* servico : {"NfeConsultaProtocolo_4.00", "RecepcaoEvento_1.00"})
            producao += QByteArray(servico) + '=' +
                        sefaz.url("/producao/" + QByteArray(servico).left(QByteArray(servico).indexOf('_'))).toUtf8() + '\n';
        servicos.write(producao);
    }
    nfe().LerParamsIni(false);
    nfe().Configuracoes().WebServices().Ambiente = fiscal::TFiscalTipoAmbiente::taProducao;
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    const struct
    {
        const char* caso;
        int venda;
        QByteArray evento;
    } casos[] = {
        {"registered", 50, test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e")},
        {"a duplicate the query confirms", 51,
         test::respostaEventoNFCe(573, "Rejeicao: Duplicidade de Evento")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nfceAutorizada(c.venda, xml);
        responder("RecepcaoEvento", c.evento);
        responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
        const int antes = sefaz.pedidos().size();
        EXPECT_TRUE(cancelamento->Cancelar(c.venda)) << caixasNFCe().join('\n').toStdString();
        EXPECT_EQ(coluna(c.venda, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
        const auto pedidos = sefaz.pedidos().mid(antes);
        ASSERT_FALSE(pedidos.isEmpty());
        for (const auto& p : pedidos) {
            EXPECT_FALSE(p.target.startsWith("/producao")) << p.target.toStdString();
            EXPECT_TRUE(p.body.contains("<tpAmb>2</tpAmb>")) << p.target.toStdString();
            EXPECT_FALSE(p.body.contains("<tpAmb>1</tpAmb>")) << p.target.toStdString();
        }
    }
    // The setting stays as the company has it.
    EXPECT_EQ(nfe().Configuracoes().WebServices().Ambiente, fiscal::TFiscalTipoAmbiente::taProducao);
}

// ---- The justification dialog -----------------------------------------------------------------

TEST_F(CancelamentoNFCeTest, JustificationNeedsFifteenCharactersAndAConfirmation)
{
    TFrmNFCeCancelar dialogo;
    dialogo.FIDVenda = QStringLiteral("50");
    dialogo.FIDNF = QStringLiteral("456");
    dialogo.FTipoNF = QStringLiteral("NFCE");
    dialogo.show();
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("NFC-e Número: 000456 | Cancelar "));
    EXPECT_EQ(dialogo.pnlContador->text(), QStringLiteral(" caracteres: 0"));

    // Fourteen characters with blanks around them.
    dialogo.dbMemoJustificar->setPlainText(QStringLiteral("   abcdefghijklmn   "));
    EXPECT_EQ(dialogo.pnlContador->text(), QStringLiteral(" caracteres: 14"));
    QTest::keyClick(&dialogo, Qt::Key_F5);
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral(
                            "Cancelar Documento Fiscal|Escreva uma justificativa válida para o cancelamento da NFC-e "
                            "Número: 000456.\nO mínimo é de 15 caracteres.")});
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), 0);

    // Fifteen, answered No: closed without OK.
    presenter.clear();
    dialogo.dbMemoJustificar->setPlainText(QStringLiteral(" abcdefghijklmno "));
    presenter.answer(false);
    dialogo.btnConfirmar->click();
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Confirmação|Cancelar Documento Fiscal\nTem certeza que deseja CANCELAR?")});
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);

    // Answered Yes through Executar: the trimmed text.
    presenter.answerDialog([](QDialog& d) {
        auto& f = static_cast<TFrmNFCeCancelar&>(d);
        f.show();
        f.dbMemoJustificar->setPlainText(QStringLiteral("  Cliente desistiu da compra  "));
        f.Confirmar();
        return f.result();
    });
    presenter.answer(true);
    EXPECT_EQ(TFrmNFCeCancelar::Executar(QStringLiteral("50"), QStringLiteral("456"), QStringLiteral("NFCE")),
              std::optional<QString>(QStringLiteral("Cliente desistiu da compra")));

    EXPECT_EQ(TFrmNFCeCancelar::TextoTipo(QStringLiteral("SAT"), QStringLiteral("77")), QStringLiteral("SAT Número: 77"));
    // A company whose fiscal nature is another or none still cancels an NFC-e, and the window says so.
    for (const QString& natureza : {QStringLiteral("PDV"), QStringLiteral("NFCE"), QString()}) {
        EXPECT_EQ(TFrmNFCeCancelar::TextoTipo(natureza, QStringLiteral("77")), QStringLiteral("NFC-e Número: 000077"));
        TFrmNFCeCancelar semNatureza;
        semNatureza.FIDNF = QStringLiteral("77");
        semNatureza.FTipoNF = natureza;
        semNatureza.show();
        EXPECT_EQ(semNatureza.windowTitle(), QStringLiteral("NFC-e Número: 000077 | Cancelar "));
    }
}

TEST_F(CancelamentoNFCeTest, SituationWindowEmptiesTheListAlsoAfterAnError)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    EXPECT_TRUE(TFrmInformacaoNFCe::Linhas(nfe(), QStringLiteral("OUTRO"), xml).isEmpty());
    EXPECT_TRUE(sefaz.pedidos().isEmpty());

    // No answer on the query's path: the failure is raised and the list emptied.
    EXPECT_ANY_THROW(TFrmInformacaoNFCe::Linhas(nfe(), QStringLiteral("STATUSNF"), xml));
    EXPECT_EQ(nfe().NotasFiscais().Count(), 0);
}

} // namespace
