// The NF-e issued from its sale against a fake SEFAZ on 127.0.0.1 over TLS: each answer's outcome
// on the sale row, the stored XML, the cash shift, the bank and the stock; the contingency issue
// and its later sending; the checks before the number; the numbering.
#include "EmissaoFixture.h"
#include "fiscal/model/BandeiraCartao.h"
#include "masterdata/EstoqueController.h"
#include "support/TextoDeFalhaFiscal.h"
#include "support/ConferenciaLivros.h"
#include "support/FechamentoComoContado.h"

#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/VendasCaixa.h"
#include "finance/demonstrativos/Demonstrativos.h"

#include "app/utilitarios/Utilitarios.h"
#include "app/configuracao/Criptografia.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/Printing.h"
#include "support/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>

namespace tolv::test {
namespace {

using invoices::TEmissaoNFe;
using R = TEmissaoNFe::TResultado;
using net::test::SmtpSink;
using net::test::SmtpSinkOptions;

const QString kHistoricoDinheiro = QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: 1 | TIPO DE MOVIMENTAÇÃO: A VISTA");

struct CasoSefaz
{
    const char* nome;
    std::function<void(EmissaoFixture&)> preparar;
    R resultado;
    QString linha;   // STATUS, NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, NFE_CNF, NFE_PROTOCOLOUSO
    bool xml;        // the stored XML file
    bool fechada;    // one cash line and one exit per item, the order billed
    const char* mensagem;
};

void PrintTo(const CasoSefaz& caso, std::ostream* os) { *os << caso.nome; }

class EmissaoNFeTest : public EmissaoFixture, public ::testing::WithParamInterface<CasoSefaz>
{
};

const char* kColunas = "STATUS, NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, NFE_CNF, COALESCE(NFE_PROTOCOLOUSO, '')";

TEST_P(EmissaoNFeTest, OutcomeOfTheAnswer)
{
    const CasoSefaz& caso = GetParam();
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA, STATUS, VLR_TOTAL) "
                            "VALUES (9, 1, 20, CURRENT_DATE, 'ABERTO', 150)"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = 9 WHERE CODIGO = 1"));
    caso.preparar(*this);
    presenter.answer(true);

    EXPECT_EQ(transmitir(), caso.resultado) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(esperaFechada());
    EXPECT_EQ(venda(QString::fromLatin1(kColunas)), caso.linha);
    const QString arquivo = venda(QStringLiteral("COALESCE(NFE_ARQUIVO, '')"));
    EXPECT_EQ(QFileInfo::exists(arquivo), caso.xml) << arquivo.toStdString();
    if (caso.xml) {
        // The processed document: the signed NF-e with SEFAZ's protocol.
        QFile xml(arquivo);
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        const QByteArray texto = xml.readAll();
        EXPECT_TRUE(texto.contains("<nfeProc") && texto.contains("<protNFe") && texto.contains("<Signature"));
        EXPECT_TRUE(texto.contains("<nProt>141250000000017</nProt>"));
    }
    if (caso.fechada) {
        EXPECT_EQ(linhasCaixa(), QStringList{QStringLiteral("DINHEIRO|150|") + kHistoricoDinheiro + QStringLiteral("|CREDITO|SIM")});
        EXPECT_EQ(saidasEstoque(), QStringList({"1|1|VENDA-NFE", "2|2|VENDA-NFE"}));
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 9")), QStringLiteral("FATURADO"));
        EXPECT_EQ(venda(QStringLiteral("NFE_CHAVEACESSO")), chave());
    } else {
        EXPECT_EQ(linhasCaixa(), QStringList());
        EXPECT_EQ(saidasEstoque(), QStringList());
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 9")), QStringLiteral("ABERTO"));
    }
    // The sale was numbered before: the sequence does not move.
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("200"));
    if (*caso.mensagem) {
        EXPECT_TRUE(mostrou(QString::fromUtf8(caso.mensagem))) << textos().join(QLatin1Char('\n')).toStdString();
    }
}

const QString kFechada = QStringLiteral("FECHADO|100|SIM|57|48213957|141250000000017");

INSTANTIATE_TEST_SUITE_P(
    Tabela, EmissaoNFeTest,
    ::testing::Values(
        CasoSefaz{"Autorizada", [](EmissaoFixture& f) { f.autorizar(); }, R::Autorizada,
                  kFechada, true, true, ""},
        CasoSefaz{"Denegada302",
                  [](EmissaoFixture& f) {
                      f.autorizar(EmissaoFixture::chave(), 302,
                                                                "Uso Denegado: Irregularidade fiscal do destinatario");
                  },
                  R::Negada, QStringLiteral("DENEGADO|302|NAO|57|48213957|141250000000017"), true, false,
                  "302 - Uso Denegado: Irregularidade fiscal do destinatario"},
        CasoSefaz{"Rejeitada225",
                  [](EmissaoFixture& f) {
                      f.responderAutorizacao(
                          respostaAutorizacao(225, "Rejeicao: Falha no Schema XML da NFe"));
                  },
                  R::Rejeitada, QStringLiteral("ABERTO|1|NAO|57|48213957|"), false, false,
                  "225 - Rejeicao: Falha no Schema XML da NFe"},
        CasoSefaz{"DuplicidadeConsultadaAutorizada",
                  [](EmissaoFixture& f) {
                      f.responderAutorizacao(respostaAutorizacao(204, "Rejeicao: Duplicidade de NF-e"));
                      f.responderConsulta(respostaConsulta(100, "Autorizado o uso da NF-e", EmissaoFixture::chave(),
                                                           protNFe(EmissaoFixture::chave(), 100, "Autorizado o uso da NF-e",
                                                                   "141250000000017")));
                  },
                  R::Autorizada, kFechada, true, true, ""}),
    [](const ::testing::TestParamInfo<CasoSefaz>& i) { return std::string(i.param.nome); });

TEST_F(EmissaoFixture, RejectionKeepsTheReasonAndTheResendSendsTheSameKey)
{
    responderAutorizacao(respostaAutorizacao(225, "Rejeicao: Falha no Schema XML da NFe"));
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Rejeitada);
    EXPECT_EQ(venda(QStringLiteral("NFE_SITUACAOSEFAZ")), QStringLiteral("225 - Rejeicao: Falha no Schema XML da NFe"));

    autorizar();
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QString::fromLatin1(kColunas)), kFechada);
    EXPECT_EQ(venda(QStringLiteral("NFE_CHAVEACESSO")), chave());
    EXPECT_EQ(venda(QStringLiteral("NFE_CERTIFICADO, NFE_ASSINADO, NFE_VALIDADO")),
              TestPki::get().serie(TestPki::Titular::Empresa) + QStringLiteral("|SIM|SIM"));
    EXPECT_EQ(linhasCaixa().size(), 1);
    EXPECT_EQ(saidasEstoque().size(), 2);
}

// An authorised sale whose closing failed is closed by the next "Transmitir" without sending it; a
// closed one is refused and nothing is booked twice.
TEST_F(EmissaoFixture, AuthorisedSaleIsClosedOnceAndNeverSentAgain)
{
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '100', STATUS = 'TRANSMITIDO', NFE_TRANSMITIDO = 'SIM' "
                            "WHERE CODIGO = 1"));
    EXPECT_EQ(transmitir(), R::Autorizada);
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
    EXPECT_EQ(transmitir(), R::JaTransmitida);
    EXPECT_TRUE(mostrou(QStringLiteral("Não é possível alterar NFe Transmitida!")));
    EXPECT_EQ(linhasCaixa().size(), 1);
    EXPECT_EQ(saidasEstoque().size(), 2);
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

TEST_F(EmissaoFixture, CommunicationErrorRaisesAndWritesNothing)
{
    sefazForaDoAr();
    presenter.answer(true);
    EXPECT_ANY_THROW(transmitir());
    EXPECT_TRUE(esperaFechada());
    EXPECT_EQ(venda(QString::fromLatin1(kColunas)), QStringLiteral("ABERTO|1|NAO|57|48213957|"));
    EXPECT_EQ(venda(QStringLiteral("COALESCE(NFE_ARQUIVO, '')")), QString());
    EXPECT_EQ(linhasCaixa(), QStringList());
}

// Without internet: contingency, the sale closed and booked; with internet back, "Transmitir" on
// the row sends the stored document with its key and books nothing again.
TEST_F(EmissaoFixture, ContingencyIsClosedAndSentLaterWithItsKey)
{
    const QString chaveContingencia = chave(kNumero, kCNF, 2);
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, NFE_CHAVEACESSO, NFE_SITUACAOSEFAZ")),
              QStringLiteral("FECHADO|7|NAO|") + chaveContingencia + QStringLiteral("|SEM CONEXAO COM A INTERNET"));
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(xml.readAll());
    EXPECT_TRUE(texto.contains(QLatin1String("<tpEmis>2</tpEmis>")));
    EXPECT_TRUE(texto.contains(QLatin1String("<xJust>SEM CONEXAO COM A INTERNET</xJust>")));
    EXPECT_TRUE(texto.contains(QLatin1String("<dhCont>")));
    EXPECT_TRUE(texto.contains(QLatin1String("<Signature")));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(linhasCaixa().size(), 1);
    EXPECT_EQ(saidasEstoque().size(), 2);

    conectado(true);
    autorizar(chaveContingencia);
    presenter.clear();
    ASSERT_EQ(transmitir(), R::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
              QStringLiteral("FECHADO|100|SIM|") + chaveContingencia + QStringLiteral("|141250000000017"));
    // Sent later, the document says it was authorised.
    const QString autorizada = textos().join(QLatin1Char('\n'));
    EXPECT_TRUE(autorizada.contains(QStringLiteral("A NF-e nº 57, emitida em contingência, foi autorizada pela SEFAZ.")))
        << autorizada.toStdString();
    EXPECT_TRUE(autorizada.contains(QStringLiteral("Chave: %1").arg(ChaveEmGrupos(chaveContingencia)))) << autorizada.toStdString();
    EXPECT_EQ(linhasCaixa().size(), 1);
    EXPECT_EQ(saidasEstoque().size(), 2);
}

// An NF-e issued in contingency and denied when sent later owes nothing, so the goods its closing
// took out come back: one return per exit, and the figure stays the sum of its movements.
TEST_F(EmissaoFixture, ContingencyDeniedLaterPutsItsGoodsBack)
{
    const QString chaveContingencia = chave(kNumero, kCNF, 2);
    const auto saldos = [&] {
        return linhas(QStringLiteral("SELECT CODIGO, CAST(ESTOQUESALDO AS VARCHAR(30)) FROM CAD_PRODUTOS "
                                     "WHERE CODIGO IN (1, 2) ORDER BY CODIGO"));
    };
    // The figures the products start with, as a count would have left them.
    executar(QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
                            "SALDO_ANTERIOR, SALDO_ATUAL, USUARIO_ID, DOCUMENTO) SELECT 1, CODIGO, 'A', 'INVENTARIO', "
                            "ESTOQUESALDO, 0, ESTOQUESALDO, 1, 'ABERTURA' FROM CAD_PRODUTOS"));
    const QStringList antes = saldos();
    ASSERT_TRUE(masterdata::TEstoqueController(banco(), true, true).ValidarIntegridadeEstoque());
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(saidasEstoque().size(), 2);
    // Issued in contingency and closed, it is a sale in the owner's figures and the shift's.
    const auto vendido = [&] {
        const QDate dia = QDate::currentDate();
        db::Transaction t(banco());
        t.start();
        const core::Currency turno = finance::TVendasCaixa::Ler(t, valor(QStringLiteral("SELECT ID_CAIXA FROM VENDAS WHERE CODIGO = 1")).toInt()).Vendido;
        t.commit();
        return QStringList{finance::TDemonstrativos(banco()).Cartoes(1, dia, dia).TotalNF.formatBR(), turno.formatBR()};
    };
    const QString total = core::Currency::fromDouble(venda(QStringLiteral("TOTAL_NF")).toDouble()).formatBR();
    ASSERT_EQ(vendido(), (QStringList{total, total}));

    conectado(true);
    autorizar(chaveContingencia, 302, "Uso Denegado: Irregularidade fiscal do destinatario");
    presenter.clear();
    ASSERT_EQ(transmitir(), R::Negada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302"));
    // Recorded as denied, not left closed ('FECHADO') as its contingency closing had it: no sale.
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("DENEGADO"));
    EXPECT_EQ(vendido(), (QStringList{QStringLiteral("0,00"), QStringLiteral("0,00")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, QUANTIDADE, DOCUMENTO FROM MOV_ESTOQUE "
                                    "WHERE TIPO_MOVIMENTO = 'E' ORDER BY PRODUTO_CODIGO")),
              QStringList({"1|1|CANCEL-NFE-1", "2|2|CANCEL-NFE-1"}));
    EXPECT_EQ(saldos(), antes);
    EXPECT_TRUE(masterdata::TEstoqueController(banco(), true, true).ValidarIntegridadeEstoque());

    // Sent again: the goods come back once.
    presenter.clear();
    transmitir();
    EXPECT_EQ(saldos(), antes);
}

// An NF-e issued in contingency and denied when sent later owes nothing: what its closing booked
// goes back in the transaction that records the denial, as a registered cancellation's money does,
// and the user is told the amount and the drawer. Its shift open: its lines reversed there (the
// cash handed back out of that drawer). Its shift closed, another open on this terminal: the closed
// shift left as it was counted, the payment given back out of the open one. No shift open here:
// owed by this terminal, booked once at its next opening.
TEST_F(EmissaoFixture, ContingencyDeniedLaterGivesBackWhatItsClosingBooked)
{
    const QString terminal = finance::TContextoCaixa::DaSessao().Terminal;
    test::FecharComoContado(banco(), 7);
    const struct
    {
        const char* caso;
        bool fechado;     // the sale's shift closed before the denial
        bool outroAberto; // another shift open on this terminal
    } estados[] = {
        {"caixa da venda aberto", false, false},
        {"caixa da venda fechado, outro aberto", true, true},
        {"nenhum caixa aberto", true, false},
    };
    const struct
    {
        int forma;
        const char* especie;
        const char* palavras;
    } pagamentos[] = {{1, "DINHEIRO", "dinheiro"}, {3, "C-CREDITO", "cartão de crédito"}};
    const auto abrir = [&](int caixa, int saldo) {
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                                "DATA_ABRE_CAIXA) VALUES (:P0, 1, 1, 'ABERTO', :P1, :P2, CURRENT_DATE)"),
                 {caixa, terminal, saldo});
        if (saldo > 0)
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                    "VLR_CREDITO, VLR_DEBITO) VALUES (:P0, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', "
                                    "'DINHEIRO', :P1, 0)"),
                     {caixa, saldo});
    };
    int codigo = 40;
    // A new shift's number after every shift so far, the ones the openings below drew included.
    const auto novoCaixa = [this] { return valor(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM CAIXA")).toInt(); };
    for (const auto& pagamento : pagamentos)
        for (const auto& c : estados) {
            SCOPED_TRACE(std::string(c.caso) + " / " + pagamento.especie);
            const bool dinheiro = pagamento.forma == 1;
            ++codigo;
            const int daVenda = novoCaixa();
            abrir(daVenda, 0);
            criarVenda({{"ID_FORMAPAGTO", pagamento.forma}, {"NUMERO_NOTAFISCAL", codigo}, {"ID_CAIXA", daVenda},
                        {"CARTAO_TPBANDEIRA", 1}, {"CARTAO_NUMERO_AUTORIZACAO", "AUT1"}},
                       codigo);
            item(1, 1, 1, 100, codigo);
            item(2, 2, 2, 25, codigo);
            // The card charged, its instalment under its authorisation and the fiscal code of the brand picked.
            if (!dinheiro)
                executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, PARCELA, ESPECIE, TIPO, QUITADO, "
                                        "CARTAO_NSU, CARTAO_BANDEIRA) SELECT 1, :P0, 150, 1, 'CARTAO CREDITO', "
                                        "'RECEBER', 'NAO', 'AUT1', IDFISCAL FROM CAD_BANDEIRACARTAO WHERE ID = 1"),
                         {codigo});
            conectado(false);
            presenter.clear();
            presenter.answer(true);
            ASSERT_EQ(transmitir(codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
            const QString doFechamento = QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO, ESTORNADO FROM "
                                                        "CAIXA_MOVIMENTO WHERE ID_VENDA = %1 AND TIPO_MOVIMENTO <> "
                                                        "'ESTORNO-VD'")
                                          .arg(codigo);
            ASSERT_EQ(linhas(doFechamento),
                      QStringList{QStringLiteral("%1|%2|150|NAO").arg(daVenda).arg(QLatin1String(pagamento.especie))});
            int devolve = daVenda;
            if (c.fechado)
                test::FecharComoContado(banco(), daVenda);
            if (c.outroAberto)
                abrir(devolve = novoCaixa(), 200);

            conectado(true);
            autorizar(chave(codigo, kCNF, 2), 302, "Uso Denegado: Irregularidade fiscal do destinatario");
            presenter.clear();
            ASSERT_EQ(transmitir(codigo), R::Negada) << textos().join(QLatin1Char('\n')).toStdString();
            const QString dito = textos().join(QLatin1Char('\n'));
            // Told which card payment to reverse on the card machine, whatever the drawers.
            const QString bandeira = valor(QStringLiteral("SELECT BANDEIRA FROM CAD_BANDEIRACARTAO WHERE ID = 1"));
            EXPECT_EQ(dito.contains(QStringLiteral("Estorne na máquina de cartão o pagamento desta venda: cartão de "
                                                   "crédito %1, NSU AUT1, R$ 150,00.")
                                        .arg(bandeira)),
                      !dinheiro)
                << dito.toStdString();
            const QString devolucoes = QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_DEBITO FROM CAIXA_MOVIMENTO "
                                                      "WHERE TIPO_MOVIMENTO = 'ESTORNO-VD' AND ID_VENDA = %1")
                                           .arg(codigo);
            const QString pendente = QStringLiteral("SELECT COUNT(*) FROM CAIXA_DEVOLUCAO_PENDENTE WHERE ID_VENDA = %1")
                                         .arg(codigo);
            // The give-back's line reads as a denial, not a cancellation.
            const QString historico = QStringLiteral("SELECT HISTORICO FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = "
                                                     "'ESTORNO-VD' AND ID_VENDA = %1")
                                          .arg(codigo);
            const QString denegada = QStringLiteral("%1 DA VENDA %2 DENEGADA, RECEBIDA NO CAIXA %3 JÁ FECHADO")
                                         .arg(dinheiro ? QStringLiteral("DEVOLUÇÃO") : QStringLiteral("ESTORNO EM CARTÃO DE CRÉDITO"))
                                         .arg(codigo)
                                         .arg(daVenda);
            if (!c.fechado) {
                // The closing's line reversed in its open shift, the cash out of that drawer.
                EXPECT_EQ(linhas(doFechamento),
                          QStringList{QStringLiteral("%1|%2|150|SIM").arg(daVenda).arg(QLatin1String(pagamento.especie))});
                EXPECT_EQ(linhas(devolucoes), QStringList());
                if (dinheiro)
                    EXPECT_TRUE(dito.contains(QStringLiteral("Devolva ao cliente R$ 150,00 em dinheiro, tirados da "
                                                             "gaveta do caixa %1.")
                                                  .arg(daVenda)))
                        << dito.toStdString();
            } else if (c.outroAberto) {
                // The closed shift keeps what it counted; the open one gives it back.
                EXPECT_EQ(linhas(doFechamento),
                          QStringList{QStringLiteral("%1|%2|150|NAO").arg(daVenda).arg(QLatin1String(pagamento.especie))});
                EXPECT_EQ(linhas(devolucoes),
                          QStringList{QStringLiteral("%1|%2|150").arg(devolve).arg(QLatin1String(pagamento.especie))});
                EXPECT_EQ(valor(historico), denegada);
                const QString texto =
                    dinheiro ? QStringLiteral("Devolva ao cliente R$ 150,00 em dinheiro, tirados da gaveta do caixa %1.")
                                   .arg(devolve)
                             : QStringLiteral("Estorne ao cliente R$ 150,00 em cartão de crédito, recebidos no caixa %1, "
                                              "já fechado: o estorno foi lançado no caixa %2.")
                                   .arg(daVenda)
                                   .arg(devolve);
                EXPECT_TRUE(dito.contains(texto)) << dito.toStdString();
                EXPECT_EQ(valor(pendente), QStringLiteral("0"));
            } else {
                // Owed by this terminal, said with its amount, booked at the next opening.
                EXPECT_EQ(linhas(devolucoes), QStringList());
                EXPECT_EQ(valor(pendente), QStringLiteral("1"));
                EXPECT_TRUE(dito.contains(QStringLiteral("R$ 150,00"))) << dito.toStdString();
                EXPECT_TRUE(dito.contains(QStringLiteral("próximo caixa aberto aqui"))) << dito.toStdString();
                EXPECT_TRUE(LivrosEmOrdem(banco()));
                finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
                contexto.Empresa = 1;
                finance::TAberturaCaixa abertura(banco(), contexto);
                finance::TDadosAbertura dados;
                dados.Data = QDate::currentDate();
                dados.TipoOrigem = finance::TTipoOrigem::Banco;
                devolve = abertura.Abrir(dados);
                ASSERT_EQ(abertura.DevolucoesPendentes().size(), 1);
                EXPECT_EQ(linhas(devolucoes),
                          QStringList{QStringLiteral("%1|%2|150").arg(devolve).arg(QLatin1String(pagamento.especie))});
                EXPECT_EQ(valor(historico), denegada);
                EXPECT_EQ(valor(pendente), QStringLiteral("0"));
                // The new drawer held none of the cash: the cashier is told to put it in for the refund.
                const QString aberturaDito = finance::TGavetaCaixa::TextoPendentes(abertura.DevolucoesPendentes());
                EXPECT_EQ(aberturaDito.contains(finance::TGavetaCaixa::TextoDevido(core::Currency(150))), dinheiro)
                    << aberturaDito.toStdString();
                // ...as the refund of a denied sale, not of a cancelled one
                EXPECT_TRUE(aberturaDito.contains(QStringLiteral("devolução de vendas denegadas")))
                    << aberturaDito.toStdString();
                EXPECT_TRUE(aberturaDito.contains(QStringLiteral("Venda %1 (denegada)").arg(codigo))) << aberturaDito.toStdString();
            }
            // Nothing of it is owed: no live title, no card instalment.
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0 AND QUITADO IN "
                                           "('SIM', 'NAO')"),
                            {codigo}),
                      QStringLiteral("0"));
            EXPECT_TRUE(LivrosEmOrdem(banco()));
            test::FecharComoContado(banco(), devolve);
            EXPECT_TRUE(LivrosEmOrdem(banco()));
        }
}

// Without internet the user is told, before the DANFE prints, that the NF-e went out in contingency
// and needs security paper; the folder of generated documents keeps the contingency XML alone,
// not the normal one of the same number that was signed but never sent.
TEST_F(EmissaoFixture, ContingencyIsAnnouncedBeforeItsDanfeAndLeavesNoUnsentXml)
{
    conectado(false);
    presenter.answer(true);
    qsizetype mostradosAoImprimir = -1;
    report::ScopedPrinterHook gancho([&](const report::Document&, const report::PrintOptions&) {
        if (mostradosAoImprimir < 0)
            mostradosAoImprimir = presenter.shown().size();
    });
    invoices::TEmissaoNFe emissao(banco(), *dm);
    ASSERT_EQ(emissao.Transmitir(kVenda), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();

    const auto mostrados = presenter.shown();
    qsizetype aviso = -1, impressao = mostradosAoImprimir;
    for (qsizetype i = 0; i < mostrados.size(); ++i) {
        if (aviso < 0 && mostrados[i].text.contains(QStringLiteral("foi emitida em contingência")))
            aviso = i;
        if (impressao < 0 && mostrados[i].className == QLatin1String("tolv::report::PreviewDialog"))
            impressao = i;
    }
    ASSERT_GE(aviso, 0) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(impressao, 0) << "the DANFE was neither printed nor previewed";
    EXPECT_LT(aviso, impressao);
    EXPECT_TRUE(mostrados[aviso].text.contains(QStringLiteral("formulário de segurança")));

    QStringList geradas;
    for (QDirIterator it(invoices::TdmNFe::PastaGeradas(), {QStringLiteral("*.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        geradas << QFileInfo(it.next()).fileName();
    EXPECT_EQ(geradas, QStringList{chave(kNumero, kCNF, 2) + QStringLiteral("-nfe.xml")});
}

TEST_F(EmissaoFixture, ContingencyResendRefusedKeepsTheCode)
{
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Contingencia);
    conectado(true);
    responderAutorizacao(respostaAutorizacao(225, "Rejeicao: Falha no Schema XML da NFe"));
    EXPECT_EQ(transmitir(), R::Rejeitada);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("FECHADO|7"));
    EXPECT_TRUE(mostrou(QStringLiteral("225 - Rejeicao: Falha no Schema XML da NFe")));
    EXPECT_EQ(linhasCaixa().size(), 1);
}

struct CasoVerificacao
{
    const char* nome;
    const char* sql; // applied to the unnumbered sale 1 (or the company)
    bool responder;  // Yes to the confirmation
    R resultado;
    const char* mensagem;
};

// The checks before the number: each stops the issue with its message, the sale unnumbered and
// nothing sent.
TEST_F(EmissaoFixture, ChecksBeforeTheNumber)
{
    const CasoVerificacao casos[] = {
        {"return without key", "UPDATE VENDAS SET FINALIDADE = '3' WHERE CODIGO = 1", true, R::SemReferencia,
         "Informe a chave referenciada"},
        {"store credit without instalments", "UPDATE VENDAS SET ID_FORMAPAGTO = 2 WHERE CODIGO = 1", true,
         R::SemParcelas, "Por favor, gere as parcelas do faturamento."},
        {"card without authorisation", "UPDATE VENDAS SET ID_FORMAPAGTO = 3, CARTAO_TPBANDEIRA = 1 WHERE CODIGO = 1",
         true, R::SemDadosCartao, "Lançar dados do cartão"},
        {"no to the question", "UPDATE VENDAS SET ID_FORMAPAGTO = 1 WHERE CODIGO = 1", false, R::NaoConfirmada, ""},
        {"stock short with negative stock refused",
         "UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 1 WHERE CODIGO = 2", true, R::EstoqueInsuficiente,
         "Estoque insuficiente. Produto \"P2\": disponível 1,000, solicitado 2,000."},
    };
    for (const CasoVerificacao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = NULL, FINALIDADE = '0', "
                                "ID_FORMAPAGTO = 1 WHERE CODIGO = 1"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 5"));
        empresa(3, QStringLiteral("NAO"), QStringLiteral("NAO"));
        executar(QString::fromLatin1(caso.sql));
        presenter.answer(caso.responder);
        EXPECT_EQ(transmitir(), caso.resultado);
        if (*caso.mensagem) {
            EXPECT_TRUE(mostrou(QString::fromUtf8(caso.mensagem))) << textos().join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(venda(QStringLiteral("NUMERO_NOTAFISCAL, COALESCE(NFE_CNF, 0)")), QStringLiteral("0|0"));
        EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("200"));
        if (caso.resultado == R::SemDadosCartao) {
            EXPECT_EQ(venda(QStringLiteral("CARTAO_TPINTEGRA")), QStringLiteral("1"));
        }
        presenter.clear();
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// A company without a certificate is told where to set it before the question, the number or any
// request: the sale stays as it was.
TEST_F(EmissaoFixture, WithoutCertificateNothingIsAskedNorNumbered)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = '', NFE_CERTIFICADO_NUMSERIE = NULL "
                            "WHERE EMPRESA = 1"));
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = NULL WHERE CODIGO = 1"));
    empresa();
    presenter.answer(true);
    try {
        transmitir();
        FAIL() << "sem erro";
    } catch (const core::Error& erro) {
        EXPECT_EQ(core::messageOf(erro),
                  QStringLiteral("Nenhum certificado digital configurado para a empresa.\rInforme o certificado em "
                                 "\"Configurações da Empresa\", página \"Certificado | Email\", e transmita a NF-e novamente."));
    }
    EXPECT_FALSE(mostrou(QStringLiteral("TEM CERTEZA"))) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, COALESCE(NFE_CNF, 0)")), QStringLiteral("ABERTO|0|0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("200"));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// A company left on model or series 0 (as a new database used to leave them) is told in words what
// to mend, before the question, the number or any request, rather than by the schema check.
TEST_F(EmissaoFixture, AModelOrSeries0IsSaidInWordsBeforeTheNumber)
{
    const struct
    {
        const char *coluna, *recusa;
    } casos[] = {
        {"NFE_MODELO", "O modelo da NF-e informado (0) não existe: a NF-e é o modelo 55."},
        {"NFE_SERIE", "A série da NF-e informada (0) não serve: informe uma série de 1 a 999."},
    };
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = NULL WHERE CODIGO = 1"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_MODELO = 55, NFE_SERIE = 1 WHERE EMPRESA = 1"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = 0 WHERE EMPRESA = 1").arg(QLatin1String(c.coluna)));
        empresa();
        presenter.answer(true);
        try {
            transmitir();
            ADD_FAILURE() << "sem erro";
        } catch (const core::Error& erro) {
            EXPECT_EQ(core::messageOf(erro), QString::fromUtf8(c.recusa) + QStringLiteral(
                                                 "\rCorrija em \"Configurações da Empresa\", página \"Configurações NFe\", e "
                                                 "transmita a NF-e novamente."));
        }
        EXPECT_FALSE(mostrou(QStringLiteral("TEM CERTEZA"))) << textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, COALESCE(NFE_CNF, 0)")), QStringLiteral("ABERTO|0|0"));
        EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("200"));
        presenter.clear();
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// An unnumbered sale takes the next number with its dates and its key's random code; a cash sale
// that was store credit loses its receivables.
TEST_F(EmissaoFixture, NumberDrawnOnceAndReceivablesOfAnotherFormDeleted)
{
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = NULL, EMISSAO = NULL WHERE CODIGO = 1"));
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, CLIENTE, DATA, VENCIMENTO, PARCELA, "
                            "DOCUMENTO, VALOR, ESPECIE, QUITADO) VALUES (101, 1, 1, 20, CURRENT_DATE, CURRENT_DATE + 30, 1, "
                            "'1/001', 150, 'CREDITOLOJA', 'NAO')"));
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = 1")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("201"));
    const QStringList linha = venda(QStringLiteral("NUMERO_NOTAFISCAL, NFE_CNF, NFE_CHAVEACESSO, EMISSAO, DATA_ENTRADASAIDA"))
                                  .split(QLatin1Char('|'));
    ASSERT_EQ(linha.size(), 5);
    EXPECT_EQ(linha[0], QStringLiteral("201"));
    EXPECT_TRUE(toolkit::CodigoNumericoValido(linha[1].toInt(), 201, 8)) << linha[1].toStdString();
    EXPECT_EQ(linha[2], chave(201, linha[1].toInt(), 2));
    EXPECT_EQ(linha[3], linha[4]);
    EXPECT_FALSE(linha[3].isEmpty());
}

// Another terminal numbers the same sale while this one is asking its questions: the number it
// gave is kept (with a key code made for it), the company's sequence is not moved again.
TEST_F(EmissaoFixture, NumberGivenMeanwhileByAnotherTerminalIsKept)
{
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = NULL, EMISSAO = NULL WHERE CODIGO = 1"));
    // The checks write the sale's row after it was read: the other terminal's number lands there.
    executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_OUTRO_TERMINAL FOR VENDAS ACTIVE BEFORE UPDATE AS BEGIN "
                            "IF (OLD.NUMERO_NOTAFISCAL = 0 AND NEW.NUMERO_NOTAFISCAL = 0) THEN "
                            "NEW.NUMERO_NOTAFISCAL = 777; NEW.EMISSAO = CURRENT_DATE; END"));
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("200"));
    const QStringList linha = venda(QStringLiteral("NUMERO_NOTAFISCAL, NFE_CNF, NFE_CHAVEACESSO")).split(QLatin1Char('|'));
    ASSERT_EQ(linha.size(), 3);
    EXPECT_EQ(linha[0], QStringLiteral("777"));
    EXPECT_TRUE(toolkit::CodigoNumericoValido(linha[1].toInt(), 777, 8)) << linha[1].toStdString();
    EXPECT_EQ(linha[2], chave(777, linha[1].toInt(), 2));
}

// Each payment kind books its line in the sale's shift, here for NF-e issued in contingency: store
// credit its credit part ('A PRAZO', what its receivables leave owed), as the checkout books its
// store credit.
TEST_F(EmissaoFixture, PaymentKindsBookTheirCashLine)
{
    forma(5, QStringLiteral("FPCARTAODEBITO"), {0});
    forma(6, QStringLiteral("FPCHEQUE"), {0});
    const struct
    {
        int forma;
        const char* linha; // ESPECIE, VLR_CREDITO, HISTORICO, ID_BANDCARTAO, FORMA_PAGTO; empty: none
    } casos[] = {
        {3, "C-CREDITO|150|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: CARTÃO CRÉDITO|1|3"},
        {5, "C-DEBITO|150|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: CARTÃO DÉBITO|1|5"},
        {6, "CHEQUE|150|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: CHEQUE|<null>|6"},
        {2, "PRAZO|150|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: A PRAZO|<null>|2"},
    };
    conectado(false);
    int codigo = 10;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.forma);
        ++codigo;
        criarVenda({{"ID_FORMAPAGTO", caso.forma}, {"NUMERO_NOTAFISCAL", codigo}, {"CARTAO_TPBANDEIRA", caso.forma == 6 ? 0 : 1},
                    {"CARTAO_NUMERO_AUTORIZACAO", "AUT1"}},
                   codigo);
        item(1, 1, 1, 100, codigo);
        item(2, 2, 2, 25, codigo);
        // A card's instalment, as the payment tab generates it: a card NF-e is not issued without it.
        if (caso.forma == 3 || caso.forma == 5)
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, PARCELA, ESPECIE, TIPO, QUITADO, "
                                    "CARTAO_NSU, CARTAO_BANDEIRA) VALUES (1, :P0, 150, 1, :P1, 'RECEBER', 'NAO', 'AUT1', 1)"),
                     {codigo, caso.forma == 3 ? QStringLiteral("CARTAO CREDITO") : QStringLiteral("CARTAO DEBITO")});
        if (caso.forma == 2)
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, CLIENTE, DATA, VENCIMENTO, PARCELA, "
                                    "DOCUMENTO, VALOR, ESPECIE, QUITADO) VALUES (201, 1, :P0, 20, CURRENT_DATE, "
                                    "CURRENT_DATE + 30, 1, '1/001', 150, 'CREDITOLOJA', 'NAO')"),
                     {codigo});
        presenter.answer(true);
        ASSERT_EQ(transmitir(codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
        const QStringList linhasVenda =
            linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO, HISTORICO, ID_BANDCARTAO, FORMA_PAGTO FROM CAIXA_MOVIMENTO "
                                  "WHERE ID_VENDA = :P0"),
                   {codigo});
        if (*caso.linha)
            EXPECT_EQ(linhasVenda, QStringList{QString::fromUtf8(caso.linha).arg(codigo)});
        else
            EXPECT_EQ(linhasVenda, QStringList());
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :P0"), {codigo}), QStringLiteral("FECHADO"));
        // A card's document declares the brand picked (brand 1 of the register, by its fiscal code),
        // and its instalment names the note it belongs to.
        if (caso.forma == 3 || caso.forma == 5) {
            EXPECT_EQ(valor(QStringLiteral("SELECT NOTAFISCAL FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}),
                      QString::number(codigo));
            const int posicao = valor(QStringLiteral("SELECT IDFISCAL FROM CAD_BANDEIRACARTAO WHERE ID = 1")).toInt();
            QFile documento(valor(QStringLiteral("SELECT NFE_ARQUIVO FROM VENDAS WHERE CODIGO = :P0"), {codigo}));
            ASSERT_TRUE(documento.open(QIODevice::ReadOnly)) << documento.fileName().toStdString();
            const QByteArray xml = documento.readAll();
            EXPECT_TRUE(xml.contains(QStringLiteral("<tBand>%1</tBand>")
                                         .arg(fiscal::BandeiraCartaoToStr(fiscal::BandeiraCartaoDaPosicao(posicao)))
                                         .toUtf8()))
                << xml.toStdString();
        }
    }
}

// The document's purpose decides what its closing books: a return or an adjustment receives no
// money (it says "sem pagamento") whatever form its header names, and keeps no receivable its form
// had made; a return to the supplier takes its goods out, a customer's return (an entry) brings
// them back, an adjustment moves none.
TEST_F(EmissaoFixture, ReturnsAndAdjustmentsBookNoMoneyAndMoveGoodsTheWayTheyGo)
{
    const struct
    {
        const char* caso;
        const char* finalidade;
        const char* operacao;
        int cfop;
        QStringList movimentos; // PRODUTO_CODIGO, QUANTIDADE, TIPO_MOVIMENTO, DOCUMENTO
        int forma = 1;          // 2: store credit, with its instalment generated before the issue
    } casos[] = {
        {"return to the supplier", "3", "SAIDA", 6202, {"1|1|S|VENDA-NFE", "2|2|S|VENDA-NFE"}},
        {"a customer's return", "3", "ENTRADA", 2202, {"1|1|E|DEVOLUCAO-NFE", "2|2|E|DEVOLUCAO-NFE"}},
        {"adjustment", "2", "SAIDA", 6949, {}},
        {"a customer's return on store credit", "3", "ENTRADA", 2202, {"1|1|E|DEVOLUCAO-NFE", "2|2|E|DEVOLUCAO-NFE"}, 2},
        {"return to the supplier on store credit", "3", "SAIDA", 6202, {"1|1|S|VENDA-NFE", "2|2|S|VENDA-NFE"}, 2},
    };
    for (const int cfop : {6202, 2202, 6949})
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO) VALUES (:P0, 'CFOP ' || :P0) "
                                "MATCHING (CODIGO)"),
                 {cfop});
    conectado(false);
    int codigo = 30;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        ++codigo;
        criarVenda({{"FINALIDADE", k.finalidade}, {"OPERACAO", k.operacao}, {"CFOP", k.cfop},
                    {"NUMERO_NOTAFISCAL", codigo}, {"CHAVE_NFE_REFERENCIADA", chave()}, {"ID_FORMAPAGTO", k.forma}},
                   codigo);
        item(1, 1, 1, 100, codigo);
        item(2, 2, 2, 25, codigo);
        if (k.forma == 2)
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, CLIENTE, DATA, VENCIMENTO, PARCELA, "
                                    "DOCUMENTO, VALOR, ESPECIE, QUITADO) VALUES (:P0, 1, :P0, 20, CURRENT_DATE, "
                                    "CURRENT_DATE + 30, 1, '1/001', 150, 'CREDITOLOJA', 'NAO')"),
                     {codigo});
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET CFOP = :P0 WHERE CODIGO = :P1"), {k.cfop, codigo});
        presenter.answer(true);
        ASSERT_EQ(transmitir(codigo), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :P0"), {codigo}), QStringLiteral("FECHADO"));
        EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0"), {codigo}), QStringList());
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {codigo}), QStringLiteral("0"));
        EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, QUANTIDADE, TIPO_MOVIMENTO, DOCUMENTO FROM MOV_ESTOQUE "
                                        "WHERE REFERENCIA_ID = :P0 ORDER BY PRODUTO_CODIGO"),
                         {codigo}),
                  k.movimentos);
    }
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

TEST_F(EmissaoFixture, PixGoesToItsBankAccount)
{
    executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = 4 WHERE CODIGO = 1"));
    autorizar();
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT CTA_CORRENTE, DC, VLR_CREDITO, DOCUMENTO, HISTORICO, EFETIVADO "
                                    "FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringList{QStringLiteral("3|CREDITO|150|57|ORIGEM: NFE | CÓDIGO DA VENDA: 1 | RECEBIMENTO DE PIX|SIM")});
    EXPECT_EQ(linhasCaixa(), QStringList());
}

// A contingency NF-e paid by PIX and denied when sent later: the PIX its closing credited leaves the
// bank account in the denial's transaction, and the user is told.
TEST_F(EmissaoFixture, AContingencyPixNFeDeniedLaterTakesItsPixBackOutOfTheBank)
{
    executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = 4 WHERE CODIGO = 1"));
    conectado(false);
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Contingencia) << textos().join(QLatin1Char('\n')).toStdString();
    const QString noBanco = QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO "
                                           "WHERE CTA_CORRENTE = 3 AND ID_VENDA = 1");
    ASSERT_EQ(valor(noBanco), QStringLiteral("150"));

    conectado(true);
    autorizar(chave(kNumero, kCNF, 2), 302, "Uso Denegado: Irregularidade fiscal do destinatario");
    presenter.clear();
    ASSERT_EQ(transmitir(), R::Negada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valor(noBanco), QStringLiteral("0"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VLR_DEBITO, HISTORICO FROM CONTA_CORRENTE_MOVIMENTO WHERE DC = 'DEBITO'")),
              QStringList{QStringLiteral("DEBITO|150|ESTORNO DE PIX | CÓDIGO DA VENDA: 1")});
    const QString dito = textos().join(QLatin1Char('\n'));
    EXPECT_TRUE(dito.contains(QStringLiteral("O estorno do PIX de R$ 150,00 foi lançado na conta bancária que o recebeu.")))
        << dito.toStdString();
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// Items whose exits were taken at the point of sale take none again; an issued document takes its
// exits even when the stock runs negative.
TEST_F(EmissaoFixture, StockExitsTakenOncePerSale)
{
    {
        db::Transaction t(banco());
        t.start();
        ASSERT_TRUE(app::TUtilitarios::MovimentarEstoqueVenda(t, 1, 1, 100, QStringLiteral("1"), 1, QStringLiteral("PDV")));
        ASSERT_TRUE(app::TUtilitarios::MovimentarEstoqueVenda(t, 2, 2, 25, QStringLiteral("1"), 1, QStringLiteral("PDV")));
        t.commit();
    }
    autorizar();
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Autorizada);
    EXPECT_EQ(saidasEstoque(), QStringList({"1|1|VENDA-PDV", "2|2|VENDA-PDV"}));
}

// After the issue the XML goes to the accountant and then to the customer; a mail the server
// refuses is shown and the issue still ends closed.
TEST_F(EmissaoFixture, MailsAfterTheIssueNeverStopIt)
{
    SmtpSinkOptions opcoes;
    opcoes.startTls = TestPki::get().novoContextoServidor(TestPki::Servidor::Confiavel);
    opcoes.refuseRecipient = "contador@exemplo.com.br";
    SmtpSink sink(opcoes);
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P0, "
                            "EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SENHA = :P1, EMAIL_SSLTSL = 'NAO', "
                            "EMAIL_NFE_ENVIA = 'SIM', EMAIL_ENVIA_XML = 'SIM', "
                            "EMAIL_ENVIA_XML_EMAIL = 'contador@exemplo.com.br' WHERE EMPRESA = 1"),
             {sink.port(), app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail"))});
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'cliente@exemplo.com' WHERE CODIGO = 20"));
    empresa();
    autorizar();
    presenter.answer(true);

    ASSERT_EQ(transmitir(), R::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
    EXPECT_EQ(linhasCaixa().size(), 1);
    // The refusal named: what was not sent, to whom, and what the server said.
    EXPECT_TRUE(mostrou(QStringLiteral("para contador@exemplo.com.br não foi enviado.")))
        << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("recusou o destinatário \"contador@exemplo.com.br\" (550 5.1.1 caixa inexistente)")))
        << textos().join(QLatin1Char('\n')).toStdString();
    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().recipients, QList<QByteArray>{"<cliente@exemplo.com>"});
    EXPECT_TRUE(sink.commands().join('\n').contains("RCPT TO:<contador@exemplo.com.br>"));
    EXPECT_TRUE(esperaFechada());
}

} // namespace
} // namespace tolv::test
