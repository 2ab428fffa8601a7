// The SEFAZ operations of the NF-e list against the fake SEFAZ over TLS and a real database: the
// cancellation (justification minimum, the row written, the sale undone in one transaction, a
// refusal leaving the row as it was), the correction letter (the text as measured, its checks, the
// sequence after the letters SEFAZ already has) and the disabling (field checks, the numbers in
// use, the answers).
#include "EventosNFeFixture.h"
#include "app/documentos/TextoGuardado.h"
#include "support/FechamentoComoContado.h"

#include "app/utilitarios/Utilitarios.h"
#include "app/banco/TransacaoPropria.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "app/log/FrmStatus.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "invoices/eventos/CartaCorrecaoNFe.h"
#include "invoices/eventos/EventoSefazNFe.h"
#include "invoices/eventos/FrmNFeCC.h"
#include "invoices/eventos/InutilizacaoNFe.h"
#include "invoices/eventos/NotaFiscalVenda.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/core/Errors.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/BancoNoServidorDeTeste.h"
#include "support/ConferenciaLivros.h"
#include "support/OutroTerminalSegurando.h"
#include "support/EventosSefaz.h"
#include "support/TextoDeFalhaFiscal.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace tolv;
using invoices::TCancelamentoNFe;
using invoices::TCartaCorrecaoNFe;
using invoices::TDadosInutilizacao;
using invoices::TInutilizacaoNFe;
using invoices::TRespostaEvento;
using test::dinheiroNoCaixa;

namespace {

// Typed characters as the keyboard sends them (also those beyond ASCII, which QTest cannot type).
void digitar(QWidget* alvo, const QString& texto)
{
    for (const QChar c : texto) {
        QKeyEvent pressiona(QEvent::KeyPress, c == u'\t' ? Qt::Key_Tab : 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &pressiona);
        QKeyEvent solta(QEvent::KeyRelease, c == u'\t' ? Qt::Key_Tab : 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &solta);
    }
}

QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return core::messageOf(e);
    }
    return QStringLiteral("<sem erro>");
}

class EventosNFeTest : public test::EventosNFeFixture
{
protected:
    // SEFAZ's events served by aEventos for an authorised NF-e, the first answer lost on the way.
    void primeiraRespostaPerdida(test::EventosSefaz& aEventos)
    {
        aEventos.protocoloDoDocumento(test::protNFeAutorizada());
        aEventos.perderRespostas(1);
        sefaz.responder(caminho("RecepcaoEvento_1.00"), aEventos.recepcao());
        sefaz.responder(caminho("NfeConsultaProtocolo_4.00"), aEventos.consulta());
        nfe().Configuracoes().WebServices().setTimeOut(3000);
    }

    // The correction letter's event kept beside the sale, as bytes; empty when none is kept.
    QByteArray cartaGuardada()
    {
        return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
            db::Query q(banco(), t, QStringLiteral("SELECT CARTA_CORRECAO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = 1"));
            q.open();
            return q.eof() || q.field(0).isNull() ? QByteArray() : app::TTextoGuardado::Expandir(q.field(0).asBytes());
        });
    }

    // The file of the key's correction letter of that sequence in the events folder, as bytes.
    static QByteArray arquivoDaCarta(int aSequencia)
    {
        QFile f(invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, aSequencia));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// ---- cancellation -------------------------------------------------------------------------

// SEFAZ's minimum of 15 characters, as the NFC-e cancellation asks.
TEST(CancelamentoNFeRegrasTest, TheJustificationNeedsFifteenCharactersAndTheRowMustBeAuthorised)
{
    EXPECT_FALSE(TCancelamentoNFe::JustificativaValida(QStringLiteral("  12345678901234  ")));
    EXPECT_TRUE(TCancelamentoNFe::JustificativaValida(QStringLiteral("  123456789012345  ")));
    EXPECT_EQ(TCancelamentoNFe::Contador(QStringLiteral(" abc ")), QStringLiteral(" caracteres: 3"));

    invoices::TNotaFiscalVenda n;
    n.Transmitido = QStringLiteral("NAO");
    EXPECT_EQ(TCancelamentoNFe::Conferir(n), invoices::TRecusaCancelamento::NaoTransmitida);
    n.Transmitido = QStringLiteral("SIM");
    n.Operacao = QStringLiteral("CANCELADO");
    EXPECT_EQ(TCancelamentoNFe::Conferir(n), invoices::TRecusaCancelamento::JaCancelada);
    n.Operacao = QStringLiteral("SAIDA");
    EXPECT_EQ(TCancelamentoNFe::Conferir(n), invoices::TRecusaCancelamento::Nenhuma);
}

TEST_F(EventosNFeTest, ARegisteredCancellationWritesTheRowAndUndoesTheSaleOnce)
{
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(101, "Cancelamento de NF-e homologado"));
    const QString saldoAntes = valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10"));

    TCancelamentoNFe servico(banco(), nfe());
    servico.GravarMotivo(kVenda, QStringLiteral("cliente desistiu da compra"));
    const auto r = servico.Cancelar(kVenda, QStringLiteral("  cliente desistiu da compra "));
    EXPECT_EQ(r.cStat, 135);

    const QStringList pedidos = pedidosEm("RecepcaoEvento_1.00");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<xJust>CLIENTE DESISTIU DA COMPRA</xJust>"))) << pedidos[0].toStdString();
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<nProt>135250000000017</nProt>")));
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<chNFe>") + test::kChaveNFe));
    // The batch is numbered by its date and time, so its message files are its own.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<idLote>20\\d{12}</idLote>")).match(pedidos[0]).hasMatch())
        << pedidos[0].toStdString();
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<CNPJ>11222333000181</CNPJ>"))); // the register keeps it punctuated

    EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, STATUS, CANCELAMENTO_USUARIO, CANCELAMENTO_CODIGORETORNO, "
                                    "CANCELAMENTO_PROTOCOLO, CANCELAMENTO_SITUACAO, NFE_SITUACAOSEFAZ, NFE_SITUACAOCODIGO, "
                                    "NFE_NFECANCELADA, CANCELAMENTO_MOTIVO, NFE_APROVADA, VLR_RECEBIDO FROM VENDAS WHERE CODIGO = 1")),
              QStringList{QStringLiteral("CANCELADO|CANCELADO|%1|135|135250000000123|Evento registrado e vinculado a NF-e|"
                                         "Cancelada na SEFAZ|3|SIM|cliente desistiu da compra|NAO|0")
                              .arg(app::SessaoUsuario().NomeUsuario())});
    EXPECT_NE(valor(QStringLiteral("SELECT CANCELAMENTO_DATA FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("<null>"));
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE IDVENDA = 1")), QStringLiteral("CENCELADO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = 1")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 50")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 "
                                    "AND TIPO_MOVIMENTO = 'E'")),
              QStringList{QStringLiteral("1|2")});
    EXPECT_EQ(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10")).toDouble(), saldoAntes.toDouble() + 2);

    // The status window's lines come from the protocol query of the stored XML.
    EXPECT_EQ(servico.Situacao(kVenda),
              (QStringList{QString(), QStringLiteral("SITUAÇÃO DA NOTA FISCAL NA SEFAZ:"),
                           QStringLiteral("Chave............: ") + test::ChaveEmGrupos(test::kChaveNFe),
                           QStringLiteral("Protocolo........: "),
                           QStringLiteral("Código Retorno...: 101"),
                           QStringLiteral("Situação.........: Cancelamento de NF-e homologado")}));
}

// A failure between the steps of the recording (the stock's return refused by the database, after
// the row, its cash and its titles were written in the same transaction) keeps nothing of it: the
// NF-e stays authorised with its money, titles, order and goods as they were, and the words say
// SEFAZ holds the cancellation and what records it. Asked again, SEFAZ answers 573, its query
// lists the registration, and the cancellation is recorded once, whole.
TEST_F(EventosNFeTest, ARecordingThatFailsKeepsNothingAndTheCancellationAskedAgainRecordsItOnce)
{
    test::EventosSefaz eventos;
    eventos.protocoloDoDocumento(test::protNFeAutorizada());
    sefaz.responder(caminho("RecepcaoEvento_1.00"), eventos.recepcao());
    sefaz.responder(caminho("NfeConsultaProtocolo_4.00"), eventos.consulta());
    dinheiroNoCaixa(banco(), terminal(), kVenda, 3);
    executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_DEVOLUCAO FOR MOV_ESTOQUE ACTIVE BEFORE INSERT AS BEGIN "
                            "IF (NEW.TIPO_MOVIMENTO = 'E') THEN NEW.QUANTIDADE = 1 / 0; END"));
    const QString comoEstava = QStringLiteral(
        "SELECT V.OPERACAO || '|' || V.NFE_SITUACAOCODIGO || '|' || (SELECT QUITADO FROM FIN_CTARECEBER WHERE IDVENDA = 1) "
        "|| '|' || (SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = 1) || '|' || (SELECT STATUS FROM PEDIDOS WHERE CODIGO = 50) "
        "|| '|' || (SELECT COALESCE(ESTORNADO, 'NAO') FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1) || '|' || "
        "(SELECT CAST(ESTOQUESALDO AS INTEGER) FROM CAD_PRODUTOS WHERE CODIGO = 10) FROM VENDAS V WHERE V.CODIGO = 1");
    ASSERT_EQ(linhas(comoEstava).value(0), QStringLiteral("SAIDA|100|NAO|2|FATURADO|NAO|8"));

    TCancelamentoNFe servico(banco(), nfe());
    const QString erro = erroDe([&] { servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")); });
    ASSERT_EQ(eventos.registrados().size(), 1);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("A SEFAZ registrou o cancelamento da NF-e nº 123, mas ele não pôde ser "
                                               "gravado no sistema: ")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("Nada do cancelamento foi gravado: a venda, o caixa, os títulos e o estoque "
                                             "estão como antes.")))
        << erro.toStdString();
    EXPECT_TRUE(erro.endsWith(QStringLiteral("Para gravá-lo, cancele de novo (F4): a justificativa digitada fica guardada: "
                                             "a SEFAZ responde que já o registrou e ele é gravado uma vez.")))
        << erro.toStdString();
    EXPECT_EQ(linhas(comoEstava).value(0), QStringLiteral("SAIDA|100|NAO|2|FATURADO|NAO|8")) << "nothing half-recorded";
    EXPECT_EQ(TCancelamentoNFe::Conferir(invoices::TNotaFiscalVenda::Ler(banco(), kVenda)),
              invoices::TRecusaCancelamento::Nenhuma)
        << "the road that records it stays open";

    executar(QStringLiteral("DROP TRIGGER TRG_TESTE_DEVOLUCAO"));
    TRespostaEvento r;
    ASSERT_NO_THROW(r = servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")));
    EXPECT_EQ(eventos.recebidos(), 2);
    EXPECT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(r.Protocolo, QString::fromLatin1(eventos.registrados().first().nProt));
    EXPECT_EQ(linhas(comoEstava).value(0), QStringLiteral("CANCELADO|3|CENCELADO|0|CANCELADO|SIM|10"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 "
                                    "AND TIPO_MOVIMENTO = 'E'")),
              QStringList{QStringLiteral("1|2")});
    EXPECT_EQ(r.Devolucao.Total().formatBR(2), QStringLiteral("3,00")) << "its cash out of the drawer once";
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// A cancelled NF-e undoes exactly the stock movements its own issue made, whatever its purpose: an
// inventory count and a purchase whose movements carry the sale's code as their reference (they
// number it from their own sequences) are left alone. A complement or an adjustment moved nothing
// and gives nothing back; a customer's return takes its goods back out; a sale brings them back.
TEST_F(EventosNFeTest, ACancelledNFeUndoesExactlyTheMovementsOfItsOwnIssue)
{
    const auto movimento = [&](const char* tipo, const char* subtipo, const char* documento, double quantidade) {
        const double anterior = valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10")).toDouble();
        const double atual = QLatin1String(tipo) == QLatin1String("S") ? anterior - quantidade : anterior + quantidade;
        executar(QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, "
                                "QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, USUARIO_ID, REFERENCIA_ID, DOCUMENTO) "
                                "VALUES (1, 10, :P0, :P1, :P2, :P3, :P4, 1, 1, :P5)"),
                 {QString::fromLatin1(tipo), QString::fromLatin1(subtipo), quantidade, anterior, atual,
                  QString::fromLatin1(documento)});
    };
    const struct
    {
        const char* caso;
        const char* tipo;      // the issue's own movement: none, an exit, or a return's entry
        const char* subtipo;
        const char* documento;
    } casos[] = {
        {"complementar", nullptr, nullptr, nullptr},
        {"ajuste", nullptr, nullptr, nullptr},
        {"devolução do cliente", "E", "DEVOLUCAO", "DEVOLUCAO-NFE"},
        {"venda", "S", "VENDA", "VENDA-NFE"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("UPDATE VENDAS SET OPERACAO = 'SAIDA', STATUS = 'FATURADO', NFE_SITUACAOCODIGO = '100', "
                                "NFE_NFECANCELADA = 'NAO', CANCELAMENTO_PROTOCOLO = NULL, CANCELAMENTO_CODIGORETORNO = NULL "
                                "WHERE CODIGO = 1"));
        executar(QStringLiteral("DELETE FROM MOV_ESTOQUE"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 10 WHERE CODIGO = 10"));
        QDir(invoices::TdmNFe::PastaEventos()).removeRecursively();
        // A count that took 2 out and a purchase that brought 3 in, both referencing code 1.
        movimento("S", "AJUSTE", "BALANCO-7", 2);
        movimento("E", "COMPRA", "COMPRA-1", 3);
        const QString antesDaNota = valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10"));
        if (c.tipo)
            movimento(c.tipo, c.subtipo, c.documento, 2);
        responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
        responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(101, "Cancelamento de NF-e homologado"));

        TCancelamentoNFe servico(banco(), nfe());
        EXPECT_EQ(servico.Cancelar(kVenda, QStringLiteral("nota emitida por engano")).cStat, 135);
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("CANCELADO"));
        EXPECT_EQ(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10")).toDouble(),
                  antesDaNota.toDouble());
        EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, CANCELADO FROM MOV_ESTOQUE WHERE DOCUMENTO IN "
                                        "('BALANCO-7', 'COMPRA-1') ORDER BY DOCUMENTO")),
                  (QStringList{QStringLiteral("BALANCO-7|NAO"), QStringLiteral("COMPRA-1|NAO")}));
        EXPECT_EQ(test::ConferirLivros(banco()).filter(QStringLiteral("estoque")), QStringList());
    }
}

// A cancelled NF-e's money leaves the drawer as a cancelled NFC-e's does: its cash line, written
// into the shift as the issue writes it, is reversed with the cancellation, so the closing of the
// shift counts only the rest of the drawer. A recording whose undoing fails (the stock return
// refused) keeps nothing: the NF-e's cash stays in the closing with its sale, until the
// cancellation is recorded whole.
TEST_F(EventosNFeTest, ACancelledNFesCashLeavesTheClosingWithItsCancellation)
{
    const auto pagar = [&](int venda, double valor) { dinheiroNoCaixa(banco(), terminal(), venda, valor); };
    pagar(kVenda, 3);
    pagar(2, 8.5); // another sale of the shift
    executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_DEVOLUCAO FOR MOV_ESTOQUE ACTIVE BEFORE INSERT AS BEGIN "
                            "IF (NEW.TIPO_MOVIMENTO = 'E') THEN NEW.QUANTIDADE = 1 / 0; END"));
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    const auto fechamento = [&] {
        finance::TContextoCaixa contexto;
        contexto.Empresa = 1;
        const finance::TResumoCaixa r = finance::TFechamentoCaixa(banco(), contexto).CarregarDados(7);
        return r.Especies.Dinheiro.formatBR(2) + QLatin1Char('|') + r.SaldoCalculado.formatBR(2);
    };

    TCancelamentoNFe servico(banco(), nfe());
    EXPECT_NE(erroDe([&] { servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")); }),
              QStringLiteral("<sem erro>"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("FATURADO"));
    EXPECT_EQ(fechamento(), QStringLiteral("11,50|11,50"));

    executar(QStringLiteral("DROP TRIGGER TRG_TESTE_DEVOLUCAO"));
    EXPECT_EQ(erroDe([&] { servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")); }),
              QStringLiteral("<sem erro>"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(fechamento(), QStringLiteral("8,50|8,50"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1 AND ESTORNADO = 'NAO'")), "0");
}

// The shop's terminals on one server: another terminal writes the shift's row while an NF-e is
// cancelled. The cancellation waits for it in words above the screen ("Aguardando outro
// terminal..."), with the money roads' limit; once the other terminal lets go, SEFAZ is asked, the
// row is cancelled and the refund booked with it, whole.
class EventosNFeTravadoTest : public test::BancoNoServidorDeTeste<EventosNFeTest>
{
};

TEST_F(EventosNFeTravadoTest, TheShiftHeldByAnotherTerminalIsAwaitedInWordsThenTheNFeIsCancelled)
{
    dinheiroNoCaixa(banco(), terminal(), kVenda, 3);
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(101, "Cancelamento de NF-e homologado"));
    presenter.setShowWindows(true);
    auto outroTerminal = db::Database::attach(banco().params());
    {
        test::OutroTerminalSegurando segura(*outroTerminal, QStringLiteral("UPDATE CAIXA SET DATA_ALTERACAO = CURRENT_DATE WHERE ID = 7"),
                                            finance::TransacaoDinheiro::TextoEspera());
        TCancelamentoNFe servico(banco(), nfe());
        EXPECT_EQ(erroDe([&] { servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")); }),
                  QStringLiteral("<sem erro>"));
        EXPECT_TRUE(segura.Liberou);
        EXPECT_TRUE(segura.Vistos.contains(finance::TransacaoDinheiro::TituloEspera() + QLatin1Char('|')
                                           + finance::TransacaoDinheiro::TextoEspera()))
            << segura.Vistos.join(QLatin1Char('\n')).toStdString();
    }
    const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
    EXPECT_TRUE(janela && !janela->isVisible()) << "the wait window closes with the wait";
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1 AND ESTORNADO = 'NAO'")), "0");
    outroTerminal->disconnect();
    presenter.setShowWindows(false);
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// Its cash goes back out of the drawer it came into: when a withdrawal left the drawer holding less
// than the NF-e's 3,00, the cancellation is refused with the withdrawal's warning before SEFAZ
// hears of it, and the row and the shift stay as they were; at exactly 3,00 it goes through.
TEST_F(EventosNFeTest, ACancellationIsRefusedWhenTheDrawerNoLongerHoldsItsCash)
{
    dinheiroNoCaixa(banco(), terminal(), kVenda, 3);
    const auto sangria = [&](const char* valor) {
        executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'"));
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                "VLR_CREDITO, VLR_DEBITO, EFETIVADO, ESTORNADO, STATUS_MOVIMENTO) VALUES (7, 1, "
                                "CURRENT_DATE, 'SANGRIA', 'DEBITO', 'DINHEIRO', 0, :P0, 'SIM', 'NAO', 'ATIVO')"),
                 {QString::fromLatin1(valor).toDouble()});
    };
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    // SEFAZ holds the NF-e authorised: nothing to complete, the drawer decides.
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
    TCancelamentoNFe servico(banco(), nfe());

    sangria("0.01");
    const QStringList antes = linhas(QStringLiteral("SELECT STATUS, OPERACAO FROM VENDAS WHERE CODIGO = 1"))
                              + linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, ESTORNADO FROM CAIXA_MOVIMENTO ORDER BY CODIGO"));
    const QString erro = erroDe([&] { servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")); });
    EXPECT_TRUE(erro.contains(QStringLiteral("💰 Saldo Atual: R$ 2,99\r\n💸 Valor da Sangria: R$ 3,00"))) << erro.toStdString();
    EXPECT_TRUE(pedidosEm("RecepcaoEvento_1.00").isEmpty());
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, OPERACAO FROM VENDAS WHERE CODIGO = 1"))
                  + linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, ESTORNADO FROM CAIXA_MOVIMENTO ORDER BY CODIGO")),
              antes);

    sangria("0");
    servico.Cancelar(kVenda, QStringLiteral("cliente desistiu da compra"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("CANCELADO"));
}

// An NF-e of a shift closed since (its 24 hours make that the usual case): the closed shift keeps
// its lines and totals as its closing counted them; the customer's 3,00 leave the drawer of the
// shift open on this terminal, under its check. Without such a shift the cancellation is refused
// in words before SEFAZ hears of it; with a drawer short of the money, with the withdrawal's
// warning; with the money there, it goes through and the books hold.
TEST_F(EventosNFeTest, ASaleOfAClosedShiftIsRefundedFromTheOpenDrawer)
{
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'DINHEIRO', 'FPDINHEIRO')"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = 7, ID_FORMAPAGTO = 1, STATUS = 'FECHADO', OPERACAO = 'SAIDA' "
                            "WHERE CODIGO = 1"));
    dinheiroNoCaixa(banco(), terminal(), kVenda, 3);
    test::FecharComoContado(banco(), 7);
    const auto caixa7 = [&] {
        return linhas(QStringLiteral("SELECT CODIGO, TIPO_MOVIMENTO, VLR_CREDITO, VLR_DEBITO, ESTORNADO FROM CAIXA_MOVIMENTO "
                                     "WHERE ID_CAIXA = 7 ORDER BY CODIGO"))
               + linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_TOTAL_RECEBIDO FROM CAIXA WHERE ID = 7"));
    };
    const QStringList fechado = caixa7();
    ASSERT_EQ(fechado.size(), 2);
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    // SEFAZ holds the NF-e authorised: nothing to complete, the drawers decide.
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
    TCancelamentoNFe servico(banco(), nfe());
    const QString justificativa = QStringLiteral("cliente desistiu da compra");

    // No shift open on this terminal: told where the money must come from.
    QString erro = erroDe([&] { servico.Cancelar(kVenda, justificativa); });
    EXPECT_TRUE(erro.contains(finance::TDevolucaoSemCaixa::Texto(7, core::Currency(3)))) << erro.toStdString();
    EXPECT_TRUE(pedidosEm("RecepcaoEvento_1.00").isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("SAIDA"));

    // A shift open on this terminal whose drawer holds 2,00: short of the 3,00.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS, "
                            "VLR_ABRE_CAIXA) VALUES (8, 1, 1, :P0, CURRENT_DATE, 'ABERTO', 2)"),
             {terminal()});
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, "
                            "VLR_DEBITO) VALUES (8, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', 2, 0)"));
    erro = erroDe([&] { servico.Cancelar(kVenda, justificativa); });
    EXPECT_TRUE(erro.contains(QStringLiteral("💰 Saldo Atual: R$ 2,00\r\n💸 Valor da Sangria: R$ 3,00"))) << erro.toStdString();
    EXPECT_TRUE(pedidosEm("RecepcaoEvento_1.00").isEmpty());

    // With 5,00 supplied, the customer's 3,00 leave that drawer; the closed shift is as it was.
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, "
                            "VLR_DEBITO) VALUES (8, 1, CURRENT_DATE, 'SUPRIMENTO', 'CREDITO', 'DINHEIRO', 5, 0)"));
    executar(QStringLiteral("UPDATE CAIXA SET VLR_SUPRIMENTO = 5, QTD_SUPRIMENTOS = 1 WHERE ID = 8"));
    EXPECT_EQ(erroDe([&] { servico.Cancelar(kVenda, justificativa); }), QStringLiteral("<sem erro>"));
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(caixa7(), fechado);
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, ESPECIE, VLR_DEBITO, ID_VENDA FROM CAIXA_MOVIMENTO "
                                    "WHERE ID_CAIXA = 8 AND DC = 'DEBITO'")),
              QStringList{QStringLiteral("ESTORNO-VD|DINHEIRO|3|1")});
    EXPECT_EQ(app::EmLeituraPropria(banco(), [](db::Transaction& t) { return finance::TGavetaCaixa::SaldoDinheiro(t, 8); }),
              core::Currency(4));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

TEST_F(EventosNFeTest, ARefusedCancellationLeavesTheRowAuthorisedWithTheTypedReason)
{
    responder("RecepcaoEvento_1.00",
              test::respostaEvento(501, "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao", "110111", 1, ""));
    TCancelamentoNFe servico(banco(), nfe());
    servico.GravarMotivo(kVenda, QStringLiteral("motivo digitado pelo operador"));

    EXPECT_EQ(erroDe([&] { servico.Cancelar(kVenda, QStringLiteral("motivo digitado pelo operador")); }),
              QStringLiteral("O cancelamento da NF-e nº 123 (chave %1) foi recusado pela SEFAZ: 501 - Rejeicao: Prazo "
                             "de Cancelamento superior ao previsto na Legislacao\rNada foi registrado.")
                  .arg(test::ChaveEmGrupos(test::kChaveNFe)));
    // told as a warning by the screens, as the NFC-e's
    try {
        servico.Cancelar(kVenda, QStringLiteral("motivo digitado pelo operador"));
        ADD_FAILURE() << "refused";
    } catch (const fiscal::ERecusaSefaz&) {
        SUCCEED();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "a refusal is told as SEFAZ's outcome: " << e.what();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, STATUS, NFE_SITUACAOCODIGO, NFE_NFECANCELADA, CANCELAMENTO_MOTIVO "
                                    "FROM VENDAS WHERE CODIGO = 1")),
              QStringList{QStringLiteral("SAIDA|FATURADO|100|NAO|motivo digitado pelo operador")});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = 1")), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 50")), QStringLiteral("FATURADO"));
}

TEST_F(EventosNFeTest, AnNFeWhoseIssueTookNoStockGetsNoStockBack)
{
    executar(QStringLiteral("DELETE FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1"));
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    TCancelamentoNFe(banco(), nfe()).Cancelar(kVenda, QStringLiteral("cliente desistiu da compra"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("3"));
}

// A cancellation SEFAZ registered is recorded whatever became of its first answer, against a
// SEFAZ that remembers its events (a second send of the same event is a duplicate, 573, and the
// protocol query lists what it registered): answered 135; answered 155 (out of time); answer lost,
// then the retry's 573 confirmed by the query; answer lost, a query that does not list the event
// yet (nothing recorded, the reason said), then a later retry confirmed. Each ends with the sale
// cancelled once with SEFAZ's registration, the stock back once and the event's file kept.
TEST_F(EventosNFeTest, ACancellationSefazRegisteredIsRecordedOnceWhateverBecameOfItsAnswer)
{
    const QString justificativa = QStringLiteral("cliente desistiu da compra");
    for (const test::DestinoDoCancelamento& c : test::kDestinosDoCancelamento) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("UPDATE VENDAS SET OPERACAO = 'SAIDA', STATUS = 'FATURADO', NFE_SITUACAOCODIGO = '100', "
                                "NFE_NFECANCELADA = 'NAO', CANCELAMENTO_PROTOCOLO = NULL, CANCELAMENTO_CODIGORETORNO = NULL "
                                "WHERE CODIGO = 1"));
        executar(QStringLiteral("DELETE FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 AND TIPO_MOVIMENTO = 'E'"));
        executar(QStringLiteral("UPDATE MOV_ESTOQUE SET CANCELADO = 'NAO' WHERE REFERENCIA_ID = 1 AND TIPO_MOVIMENTO = 'S'"));
        QDir(invoices::TdmNFe::PastaEventos()).removeRecursively();
        test::EventosSefaz eventos;
        c.preparar(eventos);
        eventos.protocoloDoDocumento(test::protNFeAutorizada());
        sefaz.responder(caminho("RecepcaoEvento_1.00"), eventos.recepcao());
        sefaz.responder(caminho("NfeConsultaProtocolo_4.00"), eventos.consulta());
        // A lost answer is waited for this long.
        nfe().Configuracoes().WebServices().setTimeOut(3000);

        TCancelamentoNFe servico(banco(), nfe());
        if (c.respostaPerdida) {
            // SEFAZ may have registered it: told so, with its key in groups and the key that completes it.
            const QString erro = erroDe([&] { servico.Cancelar(kVenda, justificativa); });
            EXPECT_TRUE(test::TextoDeFalhaFiscal(erro));
            for (const QString& trecho :
                 {QStringLiteral("(chave %1) foi enviado, mas a resposta da SEFAZ não chegou: A SEFAZ não respondeu em 3 s.")
                      .arg(test::ChaveEmGrupos(test::kChaveNFe)),
                  QStringLiteral("O cancelamento pode ter sido registrado pela SEFAZ. Cancele de novo (F4): a justificativa "
                                 "digitada fica guardada.")})
                EXPECT_TRUE(erro.contains(trecho)) << erro.toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("SAIDA"));
        }
        if (c.consultaAtrasada) {
            const QString erro = erroDe([&] { servico.Cancelar(kVenda, justificativa); });
            EXPECT_TRUE(test::TextoDeFalhaFiscal(erro));
            EXPECT_TRUE(erro.startsWith(QStringLiteral("A SEFAZ respondeu que já tem o cancelamento da NF-e nº 123 (chave "
                                                       "%1), enviado antes, mas não foi possível confirmar o seu registro: "
                                                       "a consulta da SEFAZ ainda não mostra o evento registrado.\rO "
                                                       "cancelamento pode ter sido registrado pela SEFAZ, mas ainda não "
                                                       "consta como registrado neste sistema.")
                                            .arg(test::ChaveEmGrupos(test::kChaveNFe))))
                << erro.toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("SAIDA"));
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 AND TIPO_MOVIMENTO = 'E'")),
                      QStringLiteral("0"));
            eventos.consultaDesatualizada(false);
        }
        const auto r = servico.Cancelar(kVenda, justificativa);

        const QList<test::EventosSefaz::Registro> registrados = eventos.registrados();
        ASSERT_EQ(registrados.size(), 1);
        EXPECT_EQ(eventos.recebidos(), c.envios());
        EXPECT_EQ(r.cStat, c.codigoGravado());
        EXPECT_EQ(r.Protocolo, QString::fromLatin1(c.protocoloGravado(registrados[0])));
        EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, STATUS, NFE_SITUACAOCODIGO, NFE_NFECANCELADA, "
                                        "CANCELAMENTO_CODIGORETORNO, CANCELAMENTO_PROTOCOLO FROM VENDAS WHERE CODIGO = 1")),
                  QStringList{QStringLiteral("CANCELADO|CANCELADO|3|SIM|%1|%2")
                                  .arg(c.codigoGravado())
                                  .arg(QString::fromLatin1(c.protocoloGravado(registrados[0])))});
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 "
                                        "AND TIPO_MOVIMENTO = 'E'")),
                  QStringList{QStringLiteral("1|2")});
        const QString arquivoEvento = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110111, 1);
        if (c.arquivoDoEvento())
            EXPECT_TRUE(test::GuardaORegistro(arquivoEvento, registrados[0]));
        else
            EXPECT_TRUE(arquivoEvento.isEmpty() || !QFileInfo::exists(arquivoEvento)) << arquivoEvento.toStdString();

        // Cancelled once: a further try is refused before anything is sent.
        EXPECT_EQ(TCancelamentoNFe::Conferir(invoices::TNotaFiscalVenda::Ler(banco(), kVenda)),
                  invoices::TRecusaCancelamento::JaCancelada);
    }
}

// One road of the cancellation roads' table (the NF-e list's F4; the NFC-e management and the
// checkout's list have theirs): a cancellation SEFAZ registered while its answer was lost is
// completed before anything else is judged. Its answer lost, then either the drawer emptied of the
// NF-e's 3,00 (the retry asks SEFAZ and records what it registered, the 3,00 the drawer no longer
// holds booked as a supply it owes), or the retry's 573 met by a failing query (told in words,
// nothing written, a later retry completes it), or a query that says 101 without listing the
// event. Each ends recorded once, the stock back once, the books in order, and every failed
// attempt told once in words.
TEST_F(EventosNFeTest, ACancellationSefazMayHoldIsCompletedWhateverTheDrawerHolds)
{
    const QString justificativa = QStringLiteral("cliente desistiu da compra");
    const QString chave = test::ChaveEmGrupos(test::kChaveNFe);
    nfe().Configuracoes().WebServices().setTimeOut(3000);
    for (const test::CancelamentoIncompleto& c : test::kCancelamentosIncompletos) {
        SCOPED_TRACE(c.caso);
        nfeAutorizadaDeNovo();
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE IDVENDA = 1"));
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, IDVENDA, DOCUMENTO, VALOR, VALOR_SALDO, "
                                "QUITADO) VALUES (1, 10, 1, '123-1', 3, 3, 'NAO')"));
        executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO"));
        executar(QStringLiteral("UPDATE CAIXA SET VLR_SANGRIA = 0, QTD_SANGRIAS = 0, VLR_SUPRIMENTO = 0, "
                                "QTD_SUPRIMENTOS = 0 WHERE ID = 7"));
        dinheiroNoCaixa(banco(), terminal(), kVenda, 3);
        test::EventosSefaz eventos;
        c.preparar(eventos);
        eventos.protocoloDoDocumento(test::protNFeAutorizada());
        sefaz.responder(caminho("RecepcaoEvento_1.00"), eventos.recepcao());
        sefaz.responder(caminho("NfeConsultaProtocolo_4.00"), eventos.consulta());
        TCancelamentoNFe servico(banco(), nfe());

        const QString perdida = erroDe([&] { servico.Cancelar(kVenda, justificativa); });
        EXPECT_TRUE(test::TextoDeFalhaFiscal(perdida));
        EXPECT_TRUE(perdida.contains(QStringLiteral("(chave %1) foi enviado, mas a resposta da SEFAZ não chegou").arg(chave)))
            << perdida.toStdString();
        EXPECT_TRUE(perdida.contains(QStringLiteral("O cancelamento pode ter sido registrado pela SEFAZ.")));
        EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("SAIDA"));

        if (c.gavetaEsvaziada) {
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                    "VLR_CREDITO, VLR_DEBITO, EFETIVADO, ESTORNADO, STATUS_MOVIMENTO) VALUES (7, 1, "
                                    "CURRENT_DATE, 'SANGRIA', 'DEBITO', 'DINHEIRO', 0, 3, 'SIM', 'NAO', 'ATIVO')"));
            executar(QStringLiteral("UPDATE CAIXA SET VLR_SANGRIA = 3, QTD_SANGRIAS = 1 WHERE ID = 7"));
        }
        c.antesDoRetorno(eventos);
        if (c.consultaFalha) {
            const QString erro = erroDe([&] { servico.Cancelar(kVenda, justificativa); });
            EXPECT_TRUE(test::TextoDeFalhaFiscal(erro));
            EXPECT_TRUE(erro.startsWith(QStringLiteral("A SEFAZ respondeu que já tem o cancelamento da NF-e nº 123 (chave "
                                                       "%1), enviado antes, mas não foi possível confirmar o seu registro: "
                                                       "%2\rO cancelamento pode ter sido registrado pela SEFAZ, mas ainda "
                                                       "não consta como registrado neste sistema. Quando a SEFAZ voltar a "
                                                       "responder, cancele de novo (F4): a justificativa digitada fica "
                                                       "guardada.")
                                            .arg(chave, QLatin1String(c.falhaDoRetorno()))))
                << erro.toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("SAIDA"));
        }
        TRespostaEvento r;
        EXPECT_EQ(erroDe([&] { r = servico.Cancelar(kVenda, justificativa); }), QStringLiteral("<sem erro>"));

        ASSERT_EQ(eventos.registrados().size(), 1);
        EXPECT_EQ(eventos.recebidos(), c.gavetaEsvaziada ? 1 : c.tentativas());
        EXPECT_EQ(r.cStat, c.codigoGravado());
        EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, NFE_SITUACAOCODIGO, CANCELAMENTO_CODIGORETORNO FROM VENDAS "
                                        "WHERE CODIGO = 1")),
                  QStringList{QStringLiteral("CANCELADO|3|%1").arg(c.codigoGravado())});
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 "
                                        "AND TIPO_MOVIMENTO = 'E'")),
                  QStringList{QStringLiteral("1|2")});
        // The drawer gave back what it could; the rest is the supply it owes.
        EXPECT_EQ(r.Devolucao.Devido.formatBR(2), c.gavetaEsvaziada ? QStringLiteral("3,00") : QStringLiteral("0,00"));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SUPRIMENTO' "
                                       "AND VLR_CREDITO = 3")),
                  c.gavetaEsvaziada ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_TRUE(test::LivrosEmOrdem(banco()));
    }
}

// ---- correction letter --------------------------------------------------------------------

TEST(CartaCorrecaoRegrasTest, TheTextIsMeasuredAsSefazReadsIt)
{
    struct Caso
    {
        QString texto;
        QString medido;
        QString validacao;
        QString contador;
    } casos[] = {
        {QStringLiteral("linha um\nlinha dois"), QStringLiteral("linha um linha dois"), {},
         QStringLiteral("Caracteres: 19/1000 (OK)")},
        {QStringLiteral("  linha um\r\n\r\nlinha dois  "), QStringLiteral("linha um linha dois"), {},
         QStringLiteral("Caracteres: 19/1000 (OK)")},
        {QStringLiteral("12345678901234"), QStringLiteral("12345678901234"),
         QStringLiteral("O motivo deve ter no mínimo 15 caracteres!\r\nAtualmente: 14 caracteres (faltam 1)"),
         QStringLiteral("Caracteres: 14/1000 (mínimo 15 - faltam 1)")},
        {QStringLiteral("123456789012345"), QStringLiteral("123456789012345"), {}, QStringLiteral("Caracteres: 15/1000 (OK)")},
        // Fifteen only with its line breaks: refused.
        {QStringLiteral("1234567\n\n123456"), QStringLiteral("1234567 123456"),
         QStringLiteral("O motivo deve ter no mínimo 15 caracteres!\r\nAtualmente: 14 caracteres (faltam 1)"),
         QStringLiteral("Caracteres: 14/1000 (mínimo 15 - faltam 1)")},
        {QStringLiteral(" \n "), QString(), QStringLiteral("É obrigatório informar o motivo da Carta de Correção!"),
         QStringLiteral("Caracteres: 0/1000 (mínimo 15 - faltam 15)")},
        {QString(1000, QLatin1Char('a')), QString(1000, QLatin1Char('a')), {},
         QStringLiteral("Caracteres: 1000/1000 (LIMITE ATINGIDO)")},
        {QString(1001, QLatin1Char('a')), QString(1001, QLatin1Char('a')),
         QStringLiteral("O motivo não pode ter mais de 1000 caracteres!\r\nAtualmente: 1001 caracteres"),
         QStringLiteral("Caracteres: 1001/1000 (LIMITE ATINGIDO)")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.left(40).toStdString());
        EXPECT_EQ(TCartaCorrecaoNFe::TextoMedido(c.texto), c.medido);
        EXPECT_EQ(TCartaCorrecaoNFe::Validar(c.texto), c.validacao);
        EXPECT_EQ(TCartaCorrecaoNFe::Contador(c.texto), c.contador);
    }
    for (const QChar aceito : {QChar(8), QChar(u'\r'), QChar(u' '), QChar(u'~'), QChar(0xC0), QChar(0xE9), QChar(0xFF)})
        EXPECT_TRUE(TCartaCorrecaoNFe::CaractereAceito(aceito)) << int(aceito.unicode());
    for (const QChar recusado : {QChar(u'\t'), QChar(0x20AC), QChar(0x7F), QChar(0xA9), QChar(0x100)})
        EXPECT_FALSE(TCartaCorrecaoNFe::CaractereAceito(recusado)) << int(recusado.unicode());
}

TEST(CartaCorrecaoRegrasTest, ATabOrTheEuroSignTypedIntoTheMemoHasNoEffect)
{
    invoices::TFrmNFeCC dialogo;
    digitar(dialogo.memMotivo, QStringLiteral("ab\t€ção"));
    EXPECT_EQ(dialogo.memMotivo->toPlainText(), QStringLiteral("abção"));
    EXPECT_EQ(dialogo.lblContador->text(), QStringLiteral("Caracteres: 5/1000 (mínimo 15 - faltam 10)"));
}

TEST_F(EventosNFeTest, TheLetterGoesOutAfterTheLettersSefazAlreadyHas)
{
    responder("NfeConsultaProtocolo_4.00",
              test::respostaConsulta(100, "Autorizado o uso da NF-e",
                                     test::protNFeAutorizada() + test::procCartaCorrecao(1) + test::procCartaCorrecao(2)));
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110110", 3));

    TCartaCorrecaoNFe servico(banco(), nfe());
    const auto r = servico.Enviar(kVenda, QStringLiteral("linha um\nlinha dois"), QDateTime::currentDateTime());
    EXPECT_EQ(r.cStat, 135);

    const QStringList pedidos = pedidosEm("RecepcaoEvento_1.00");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<nSeqEvento>3</nSeqEvento>"))) << pedidos[0].toStdString();
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<xCorrecao>linha um linha dois</xCorrecao>")));
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("ID110110") + test::kChaveNFe + QStringLiteral("03")));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1")),
              QStringLiteral("Autorizado o uso da NF-e [Carta de Correção Enviada]"));
}

// A letter SEFAZ registered without linking it to the NF-e (136) is registered all the same.
TEST_F(EventosNFeTest, ALetterRegisteredButNotLinkedIsSent)
{
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
    responder("RecepcaoEvento_1.00", test::respostaEvento(136, "Evento registrado, mas nao vinculado a NF-e", "110110", 1));
    const auto r = TCartaCorrecaoNFe(banco(), nfe()).Enviar(kVenda, QStringLiteral("texto da correcao valido"),
                                                           QDateTime::currentDateTime());
    EXPECT_EQ(r.cStat, 136);
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1")),
              QStringLiteral("Autorizado o uso da NF-e [Carta de Correção Enviada]"));
    EXPECT_FALSE(invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 1).isEmpty());
}

TEST_F(EventosNFeTest, EachEventKeepsItsProcessedXmlInAFileOfItsOwn)
{
    // A correction letter, a second one and the cancellation: three procEventoNFe files named by
    // type, key and sequence under the events folder, none written over another.
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
    const struct
    {
        const char* tpEvento;
        int sequencia;
    } eventos[] = {{"110110", 1}, {"110110", 2}, {"110111", 1}};
    for (const auto& e : eventos) {
        responder("RecepcaoEvento_1.00",
                  test::respostaEvento(135, "Evento registrado e vinculado a NF-e", e.tpEvento, e.sequencia));
        if (QByteArray(e.tpEvento) == "110110") {
            if (e.sequencia == 2)
                responder("NfeConsultaProtocolo_4.00",
                          test::respostaConsulta(100, "Autorizado o uso da NF-e",
                                                 test::protNFeAutorizada() + test::procCartaCorrecao(1)));
            ASSERT_EQ(TCartaCorrecaoNFe(banco(), nfe()).Enviar(kVenda, QStringLiteral("correcao numero %1 do endereco").arg(e.sequencia),
                                                                QDateTime::currentDateTime())
                          .cStat,
                      135);
        } else {
            ASSERT_EQ(TCancelamentoNFe(banco(), nfe()).Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")).cStat, 135);
        }
    }
    for (const auto& e : eventos) {
        SCOPED_TRACE(testing::Message() << e.tpEvento << " " << e.sequencia);
        const QString arquivo = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, QByteArray(e.tpEvento).toInt(), e.sequencia);
        ASSERT_FALSE(arquivo.isEmpty());
        EXPECT_TRUE(arquivo.startsWith(invoices::TdmNFe::PastaEventos() + QLatin1Char('/')));
        EXPECT_EQ(QFileInfo(arquivo).fileName(), QLatin1String(e.tpEvento) + test::kChaveNFe +
                                                     QStringLiteral("%1").arg(e.sequencia, 2, 10, QLatin1Char('0')) +
                                                     QStringLiteral("-procEventoNFe.xml"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        EXPECT_TRUE(conteudo.contains("<procEventoNFe"));
        EXPECT_TRUE(conteudo.contains("<tpEvento>" + QByteArray(e.tpEvento) + "</tpEvento>"));
        EXPECT_TRUE(conteudo.contains("<nSeqEvento>" + QByteArray::number(e.sequencia) + "</nSeqEvento>"));
        EXPECT_TRUE(conteudo.contains("<cStat>135</cStat>"));
    }
    EXPECT_TRUE(invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 3).isEmpty());
    EXPECT_TRUE(invoices::TdmNFe::ArquivoEvento(QStringLiteral("../../x"), 110110, 1).isEmpty());

    // Read back for the printouts from the files alone: the letters by sequence, then the
    // cancellation, each with SEFAZ's registration.
    nfe().EventoNFe().Evento.Clear();
    nfe().EventoNFe().Evento.New(); // whatever the list held goes
    ASSERT_EQ(invoices::eventonfe::CarregarEventosArmazenados(nfe(), test::kChaveNFe), 3);
    const auto& lidos = nfe().EventoNFe().Evento;
    ASSERT_EQ(lidos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lidos[i].InfEvento.TipoEvento(), QLatin1String(eventos[i].tpEvento));
        EXPECT_EQ(lidos[i].InfEvento.nSeqEvento, eventos[i].sequencia);
        EXPECT_EQ(lidos[i].InfEvento.chNFe, test::kChaveNFe);
        EXPECT_EQ(lidos[i].RetInfEvento.cStat, 135);
        EXPECT_FALSE(lidos[i].RetInfEvento.nProt.isEmpty());
    }
    EXPECT_EQ(lidos[1].InfEvento.detEvento.xCorrecao, QStringLiteral("correcao numero 2 do endereco"));
    // An NF-e without stored events reads none.
    EXPECT_EQ(invoices::eventonfe::CarregarEventosArmazenados(nfe(), QString(44, QLatin1Char('9'))), 0);
    EXPECT_EQ(nfe().EventoNFe().Evento.Count(), 0);
}

// A correction letter whose answer was lost is never sent again while SEFAZ may hold it: the
// retry asks SEFAZ first and records the letter it lists with this text; a retry whose query does
// not list it yet sends it again with its recorded sequence, so SEFAZ answers a duplicate (told
// in words, nothing recorded) instead of registering a second letter. A letter of another text
// comes after it. SEFAZ ends with one letter of the text.
// Two terminals saving the same sequence (or books restored from before a save): the letter of
// sequence 1 SEFAZ registered has text A, while this terminal sends text B as sequence 1 (its query
// did not list A yet). SEFAZ answers 573; the letter it lists has another text, so B is not
// recorded as registered, and the cashier is told which text SEFAZ holds. B sent again takes the
// next sequence.
TEST_F(EventosNFeTest, ADuplicateOfAnotherTextIsNotRecordedAsThisLetter)
{
    test::EventosSefaz eventos;
    primeiraRespostaPerdida(eventos);
    const QString textoA = QStringLiteral("o endereco do destinatario e rua a, 10");
    const QString textoB = QStringLiteral("o endereco do destinatario e rua b, 20");
    TCartaCorrecaoNFe servico(banco(), nfe());
    erroDe([&] { servico.Enviar(kVenda, textoA, QDateTime::currentDateTime()); });
    ASSERT_EQ(eventos.registrados().size(), 1);
    const QString situacao = valor(QStringLiteral("SELECT NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1"));

    // The other terminal's save of sequence 1 with its own text; its query lists nothing yet.
    executar(QStringLiteral("UPDATE VENDAS SET NFE_CCE_SEQUENCIA = 1, NFE_CCE_CORRECAO = :P0 WHERE CODIGO = 1"), {textoB});
    eventos.desatualizarConsultas(1);
    const QString duplicada = erroDe([&] { servico.Enviar(kVenda, textoB, QDateTime::currentDateTime()); });
    EXPECT_EQ(eventos.recebidos(), 2);
    EXPECT_TRUE(duplicada.contains(QStringLiteral("573"))) << duplicada.toStdString();
    EXPECT_TRUE(duplicada.contains(QStringLiteral("com outro texto: \"%1\"").arg(textoA))) << duplicada.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1")), situacao)
        << "recorded as the letter sent";

    const auto r = servico.Enviar(kVenda, textoB, QDateTime::currentDateTime());
    EXPECT_EQ(r.cStat, 135);
    const QList<test::EventosSefaz::Registro> registrados = eventos.registrados();
    ASSERT_EQ(registrados.size(), 2);
    EXPECT_EQ(registrados[1].nSeqEvento, 2);
    EXPECT_EQ(linhas(QStringLiteral("SELECT NFE_CCE_SEQUENCIA, NFE_CCE_CORRECAO FROM VENDAS WHERE CODIGO = 1")),
              QStringList{QStringLiteral("2|%1").arg(textoB)});
}

TEST_F(EventosNFeTest, ALetterWhoseAnswerWasLostIsNotSentTwice)
{
    test::EventosSefaz eventos;
    primeiraRespostaPerdida(eventos);
    const QString texto = QStringLiteral("o endereco do destinatario e rua b, 20");
    TCartaCorrecaoNFe servico(banco(), nfe());
    const QString chave = test::ChaveEmGrupos(test::kChaveNFe);

    const QString perdida = erroDe([&] { servico.Enviar(kVenda, texto, QDateTime::currentDateTime()); });
    EXPECT_TRUE(test::TextoDeFalhaFiscal(perdida));
    EXPECT_EQ(perdida, QStringLiteral("A carta de correção da NF-e nº 123 (chave %1) foi enviada, mas a resposta da SEFAZ "
                                      "não chegou: A SEFAZ não respondeu em 3 s.\rA carta de correção pode ter sido "
                                      "registrada pela SEFAZ. Envie a carta de correção de novo (F8).")
                           .arg(chave));

    // The query does not list it yet: sent again as sequence 1, a duplicate.
    eventos.consultaDesatualizada(true);
    const QString duplicada = erroDe([&] { servico.Enviar(kVenda, texto, QDateTime::currentDateTime()); });
    EXPECT_TRUE(test::TextoDeFalhaFiscal(duplicada));
    EXPECT_TRUE(duplicada.startsWith(QStringLiteral("A SEFAZ respondeu que já tem a carta de correção da NF-e nº 123 "
                                                    "(chave %1), enviada antes")
                                         .arg(chave)))
        << duplicada.toStdString();
    EXPECT_TRUE(duplicada.contains(QStringLiteral("A carta de correção pode ter sido registrada pela SEFAZ, mas ainda não "
                                                  "consta como registrada neste sistema.")));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1")),
              QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_TRUE(cartaGuardada().isEmpty()) << "kept before SEFAZ's registration was recorded";

    // The query lists it: recorded, nothing sent.
    eventos.consultaDesatualizada(false);
    const auto r = servico.Enviar(kVenda, texto, QDateTime::currentDateTime());
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(eventos.recebidos(), 2);
    ASSERT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(eventos.registrados()[0].nSeqEvento, 1);
    EXPECT_EQ(r.Protocolo, QString::fromLatin1(eventos.registrados()[0].nProt));
    EXPECT_EQ(linhas(QStringLiteral("SELECT NFE_SITUACAOSEFAZ, NFE_CCE_SEQUENCIA FROM VENDAS WHERE CODIGO = 1")),
              QStringList{QStringLiteral("Autorizado o uso da NF-e [Carta de Correção Enviada]|1")});
    // Kept beside the sale as the query wrote its file.
    EXPECT_FALSE(arquivoDaCarta(1).isEmpty());
    EXPECT_EQ(cartaGuardada(), arquivoDaCarta(1));
    EXPECT_TRUE(cartaGuardada().contains(texto.toUtf8()));

    // Another correction is the second letter, kept in the first one's place.
    EXPECT_EQ(servico.Enviar(kVenda, QStringLiteral("o endereco do destinatario e rua c, 30"), QDateTime::currentDateTime())
                  .cStat,
              135);
    const QList<test::EventosSefaz::Registro> registrados = eventos.registrados();
    ASSERT_EQ(registrados.size(), 2);
    EXPECT_EQ(registrados[1].nSeqEvento, 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_CCE_SEQUENCIA FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("2"));
    EXPECT_FALSE(arquivoDaCarta(2).isEmpty());
    EXPECT_EQ(cartaGuardada(), arquivoDaCarta(2));
    EXPECT_TRUE(cartaGuardada().contains("rua c, 30"));
}

TEST_F(EventosNFeTest, TheFirstLetterHasSequenceOneAndAFailedQueryStops)
{
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
    TCartaCorrecaoNFe servico(banco(), nfe());
    EXPECT_EQ(servico.ProximaSequencia(test::kChaveNFe), 1);

    sefaz.responder(caminho("NfeConsultaProtocolo_4.00"), {500, "falha"});
    EXPECT_EQ(erroDe([&] { servico.Enviar(kVenda, QStringLiteral("texto da correcao valido"), QDateTime::currentDateTime()); }),
              QStringLiteral("Não foi possível consultar na SEFAZ a situação da NF-e nº 123 (chave %1) antes de enviar a "
                             "carta de correção: A SEFAZ respondeu com o erro HTTP 500.\rNada foi enviado. Quando a SEFAZ "
                             "voltar a responder, envie a carta de correção de novo (F8).")
                  .arg(test::ChaveEmGrupos(test::kChaveNFe)));
    EXPECT_TRUE(erroDe([&] { servico.ProximaSequencia(test::kChaveNFe); })
                    .startsWith(QStringLiteral("Não foi possível consultar as cartas de correção já enviadas: ")));
    EXPECT_TRUE(pedidosEm("RecepcaoEvento_1.00").isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1")),
              QStringLiteral("Autorizado o uso da NF-e"));
}

TEST_F(EventosNFeTest, ARefusedLetterRaisesItsCodeAndReason)
{
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
    responder("RecepcaoEvento_1.00", test::respostaEvento(494, "Rejeicao: Chave de Acesso inexistente", "110110", 1, ""));
    EXPECT_EQ(erroDe([&] {
                  TCartaCorrecaoNFe(banco(), nfe()).Enviar(kVenda, QStringLiteral("texto da correcao valido"),
                                                           QDateTime::currentDateTime());
              }),
              QStringLiteral("A carta de correção da NF-e nº 123 (chave %1) foi recusada pela SEFAZ: 494 - Rejeicao: "
                             "Chave de Acesso inexistente\rNada foi registrado.")
                  .arg(test::ChaveEmGrupos(test::kChaveNFe)));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1")),
              QStringLiteral("Autorizado o uso da NF-e"));
}

// ---- number disabling ---------------------------------------------------------------------

TEST(InutilizacaoRegrasTest, TheFieldsAreCheckedInOrder)
{
    const QString justa = QStringLiteral("NUMERACAO PULADA NO SISTEMA");
    struct Caso
    {
        TDadosInutilizacao dados;
        QString mensagem;
        invoices::TCampoInutilizacao campo;
    } casos[] = {
        {{QStringLiteral(" 12345678901234 "), 2026, 1, 1, 1},
         QStringLiteral("JUSTIFICATIVA INVÁLIDA!\r\n\r\nA justificativa deve ter no mínimo 15 caracteres.\r\n\r\n"
                        "Caracteres informados: 14\r\nCaracteres necessários: 15"),
         invoices::TCampoInutilizacao::Justificativa},
        {{justa, 2026, 1, 0, 1}, QStringLiteral("Número inicial deve ser maior que zero!"), invoices::TCampoInutilizacao::NumeroInicial},
        {{justa, 2026, 1, 1, 0}, QStringLiteral("Número final deve ser maior que zero!"), invoices::TCampoInutilizacao::NumeroFinal},
        {{justa, 2026, 1, 10, 5},
         QStringLiteral("NUMERAÇÃO INVÁLIDA!\r\n\r\nNúmero inicial não pode ser maior que o número final!\r\n\r\n"
                        "Número inicial: 10\r\nNúmero final: 5"),
         invoices::TCampoInutilizacao::NumeroInicial},
        {{justa, 2026, 0, 1, 1}, QStringLiteral("Série deve ser maior que zero!"), invoices::TCampoInutilizacao::Serie},
        {{justa, 2009, 1, 1, 1}, QStringLiteral("Ano deve estar entre 2010 e 2050!"), invoices::TCampoInutilizacao::Ano},
        {{justa, 2051, 1, 1, 1}, QStringLiteral("Ano deve estar entre 2010 e 2050!"), invoices::TCampoInutilizacao::Ano},
        {{QStringLiteral("123456789012345"), 2010, 1, 5, 5}, QString(), invoices::TCampoInutilizacao::Nenhum},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        const auto v = TInutilizacaoNFe::ValidarCampos(c.dados);
        EXPECT_EQ(v.Mensagem, c.mensagem);
        EXPECT_EQ(v.Campo, c.campo);
    }
    EXPECT_EQ(TInutilizacaoNFe::Contador(QStringLiteral("  abc ")), QStringLiteral(" Caracteres: 3 / mínimo: 15"));
}

TEST_F(EventosNFeTest, ARangeOverAnIssuedNFeIsRefusedWithItsRows)
{
    nota(2, 124, QStringLiteral("3"), QString(), QDate(2026, 3, 10));
    nota(3, 125, QStringLiteral("204"), QString()); // rejected: free to disable
    nota(4, 126, QStringLiteral("1"), QString());   // never sent
    nota(5, 127, QStringLiteral("100"), QString(), QDate::currentDate(), QStringLiteral("2"));
    TInutilizacaoNFe servico(banco(), nfe());

    EXPECT_EQ(servico.ConferirFaixa(1, 1, 125, 127), QString());
    EXPECT_EQ(servico.ConferirFaixa(2, 1, 100, 130), QString()) << "another company";
    const QString recusa = servico.ConferirFaixa(1, 1, 120, 126);
    EXPECT_EQ(recusa, QStringLiteral("⚠️ NUMERAÇÃO JÁ UTILIZADA!\r\n\r\nNão é possível inutilizar esta faixa de numeração!\r\n\r\n"
                                     "Série: 1\r\nFaixa solicitada: 000120 a 000126\r\n\r\n"
                                     "Foram encontradas 2 nota(s) fiscal(is) emitida(s):\r\n\r\n"
                                     "  • NFe 000123 | Venda: 1 | Data: %1 | Situação: autorizada pela SEFAZ\r\n"
                                     "  • NFe 000124 | Venda: 2 | Data: 10/03/2026 | Situação: cancelada\r\n"
                                     "\r\n📌 AÇÃO NECESSÁRIA:\r\n1. Revise a numeração informada\r\n"
                                     "2. Verifique se as notas listadas foram realmente emitidas\r\n"
                                     "3. Inutilize apenas números que NÃO foram utilizados")
                           .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    const auto v = servico.Validar(1, {QStringLiteral("NUMERACAO PULADA NO SISTEMA"), 2026, 1, 120, 126});
    EXPECT_EQ(v.Mensagem, recusa);
    EXPECT_TRUE(v.Erro);
    EXPECT_EQ(v.Campo, invoices::TCampoInutilizacao::NumeroInicial);
}

// The range is asked again right before the request: a number an NF-e issued in contingency, or
// sent and not answered, holds is never voided (nothing is sent, no row changes). A voided range is
// booked as NF-e rows of the series, and the next NF-e takes the number after it.
TEST_F(EventosNFeTest, AVoidingNeverCoversAKeptNFeAndMovesTheCounterPastWhatItVoided)
{
    const TDadosInutilizacao dados{QStringLiteral("NUMERACAO PULADA NO SISTEMA"), 2026, 1, 124, 126};
    TInutilizacaoNFe servico(banco(), nfe());
    responder("NfeInutilizacao_4.00", test::respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    for (const char* caso : {"contingencia", "sem resposta"}) {
        SCOPED_TRACE(caso);
        executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = 2"));
        nota(2, 125, QLatin1String(caso) == QLatin1String("contingencia") ? QStringLiteral("7") : QStringLiteral("1"), QString());
        if (QLatin1String(caso) != QLatin1String("contingencia"))
            executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = '/tmp/registro.xml' WHERE CODIGO = 2"));
        const QString antes = linhas(QStringLiteral("SELECT * FROM VENDAS ORDER BY CODIGO")).join('\n');
        const QString recusa = erroDe([&] { servico.Inutilizar(QStringLiteral("11.222.333/0001-81"), dados); });
        EXPECT_TRUE(recusa.contains(QStringLiteral("NUMERAÇÃO JÁ UTILIZADA"))) << recusa.toStdString();
        EXPECT_TRUE(recusa.contains(QStringLiteral("NFe 000125 | Venda: 2"))) << recusa.toStdString();
        EXPECT_EQ(linhas(QStringLiteral("SELECT * FROM VENDAS ORDER BY CODIGO")).join('\n'), antes);
    }
    EXPECT_TRUE(pedidosEm("NfeInutilizacao_4.00").isEmpty());

    executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = 2"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 123 WHERE EMPRESA = 1"));
    EXPECT_TRUE(servico.Inutilizar(QStringLiteral("11.222.333/0001-81"), dados).startsWith(QStringLiteral("INUTILIZAÇÃO REALIZADA")));
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO FROM VENDAS "
                                    "WHERE NFE_SITUACAOCODIGO = 'I' ORDER BY NUMERO_NOTAFISCAL")),
              (QStringList{QStringLiteral("NFE|55|1|124|I"), QStringLiteral("NFE|55|1|125|I"), QStringLiteral("NFE|55|1|126|I")}));
    const int proximo = app::EmTransacaoPropria(banco(), [](db::Transaction& t) { return app::TUtilitarios::GetNumeroNFe(t, 1); });
    EXPECT_EQ(proximo, 127);
}

TEST_F(EventosNFeTest, TheDisablingAnswerGivesTheSuccessTextOrItsError)
{
    const TDadosInutilizacao dados{QStringLiteral("NUMERACAO PULADA NO SISTEMA"), 2026, 1, 200, 210};
    TInutilizacaoNFe servico(banco(), nfe());

    responder("NfeInutilizacao_4.00", test::respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    EXPECT_EQ(servico.Inutilizar(QStringLiteral("11.222.333/0001-81"), dados),
              QStringLiteral("INUTILIZAÇÃO REALIZADA COM SUCESSO!\r\n\r\nProtocolo: 135260000000200\r\n\r\nAno: 2026\r\n"
                             "Série: 1\r\nNumeração: 200 a 210"));
    const QStringList pedidos = pedidosEm("NfeInutilizacao_4.00");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<CNPJ>11222333000181</CNPJ>"))) << pedidos[0].toStdString();
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<mod>55</mod>")));
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<xJust>NUMERACAO PULADA NO SISTEMA</xJust>")));

    responder("NfeInutilizacao_4.00", test::respostaInutilizacao(241, "Rejeicao: Um numero da faixa ja foi utilizado"));
    EXPECT_EQ(erroDe([&] { servico.Inutilizar(QStringLiteral("11.222.333/0001-81"), dados); }),
              QStringLiteral("ERRO AO INUTILIZAR\r\n\r\nCódigo: 241\r\nMotivo: Rejeicao: Um numero da faixa ja foi utilizado"));
    EXPECT_EQ(TInutilizacaoNFe::TextoConfirmacao(dados),
              QStringLiteral("INUTILIZAR NUMERAÇÃO DE NFe\r\n\r\nTem certeza que deseja inutilizar?\r\n\r\nAno: 2026\r\n"
                             "Série: 1\r\nNumeração: 000200 a 000210\r\n\r\nJustificativa: NUMERACAO PULADA NO SISTEMA\r\n\r\n"
                             "⚠️ Esta ação NÃO pode ser desfeita!"));
}
