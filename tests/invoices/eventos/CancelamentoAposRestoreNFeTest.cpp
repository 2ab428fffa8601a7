// An NF-e of the backup cancelled after it: the restored books hold it authorised, its money and
// goods gone out, while its registered cancellation lies in the NF-e events folder. The restore
// records it once by the NF-e's cancellation road, SEFAZ not asked, and tells that the customer
// was paid back when it was cancelled. When the restore could not see the event, cancelling it
// again meets SEFAZ's duplicate (573): booked once, and the customer paid back before the restore
// is not paid back again.
#include "EventosNFeFixture.h"

#include "app/backup/SituacoesAposBackup.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "invoices/eventos/NotaFiscalVenda.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfce/CancelamentoAposRestore.h"
#include "support/RestauracoesDoCancelamento.h"
#include "support/ConferenciaLivros.h"
#include "support/EventosSefaz.h"
#include "support/FusoDaMaquina.h"
#include "support/NFeAutorizada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tolv;

namespace {

using CancelamentoAposRestoreNFeTest = test::EventosNFeFixture;
using invoices::TCancelamentoNFe;
using invoices::TRespostaEvento;

// The NF-e's cancellation SEFAZ registered after the backup, as the cancellation road keeps it in
// the NF-e events folder under the name of key `chave`: the event of key `chaveEvento` in
// environment `tpAmbEvento`, SEFAZ's registration in `tpAmbRegistro`, signed by SEFAZ or not.
struct TArquivoCancelamento
{
    QByteArray chaveEvento = test::kChaveNFe.toLatin1();
    QByteArray tpAmbEvento = "2";
    QByteArray tpAmbRegistro = "2";
    bool assinado = true;
};

QString gravarCancelamento(const TArquivoCancelamento& a)
{
    const QByteArray proc =
        "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\"><infEvento "
        "Id=\"ID110111" + a.chaveEvento + "01\"><cOrgao>35</cOrgao><tpAmb>" + a.tpAmbEvento
        + "</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + a.chaveEvento
        + "</chNFe><dhEvento>2025-03-12T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
          "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento"
          "</descEvento><nProt>135250000000017</nProt><xJust>CLIENTE DESISTIU DA COMPRA</xJust></detEvento>"
          "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>" + a.tpAmbRegistro
        + "</tpAmb><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>"
        + a.chaveEvento + "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
          "2025-03-12T10:00:05-03:00</dhRegEvento><nProt>135250000000123</nProt></infEvento></retEvento></procEventoNFe>";
    const QString arquivo =
        invoices::TdmNFe::PastaEventos() + QStringLiteral("/110111") + test::kChaveNFe + QStringLiteral("01-procEventoNFe.xml");
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(a.assinado ? test::ComRegistroAssinado(proc) : proc);
    return arquivo;
}

// Restored from the menu by a user logged in, or at the first start with nobody logged in: the
// NF-e's cancellation is recorded whole, in one transaction (the row, its titles and card
// instalments, its order, its stock back: 8 + 2), in the user's name or the restore's, SEFAZ not
// asked, and the restore tells that the customer was paid back when it was cancelled.
TEST_F(CancelamentoAposRestoreNFeTest, ACancellationAfterTheBackupIsRecordedWholeWithOrWithoutALogin)
{
    invoices::DefinirCancelamentoAposRestore();
    for (const bool logado : {true, false}) {
        SCOPED_TRACE(logado ? "logged in" : "first start");
        nfeAutorizadaDeNovo();
        executar(QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO', APROVADO = 'SIM' WHERE CODIGO = 50"));
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'NAO', VALOR_SALDO = 3, DATA_PAGTO = NULL, "
                                "MOTIVO_BAIXA = NULL, OBSERVACAO = NULL WHERE IDVENDA = 1"));
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, VALOR) SELECT 1, 1, 1, 1.5 FROM RDB$DATABASE "
                                "WHERE NOT EXISTS (SELECT 1 FROM FIN_CARTAO WHERE CODIGO = 1)"));
        if (!logado) {
            // Nobody logged in, no company chosen yet.
            app::SessaoUsuario().EncerrarSessao();
            app::SessaoEmpresa().LimparSessao();
        }
        gravarCancelamento({});

        QList<app::TSituacaoAposBackup> canceladas = app::TSituacoesAposBackup::Canceladas(banco());
        ASSERT_EQ(canceladas.size(), 1);
        EXPECT_EQ(canceladas[0].Venda, kVenda);
        EXPECT_EQ(canceladas[0].Modelo, 55);
        EXPECT_FALSE(canceladas[0].Recusada) << canceladas[0].Falha.toStdString();
        app::TSituacoesAposBackup::RegistrarCanceladas(banco(), canceladas);
        ASSERT_TRUE(canceladas[0].Registrada) << canceladas[0].Falha.toStdString();
        EXPECT_TRUE(pedidosEm("RecepcaoEvento_1.00").isEmpty());

        EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, STATUS, CANCELAMENTO_CODIGORETORNO, CANCELAMENTO_PROTOCOLO, "
                                        "NFE_SITUACAOCODIGO, NFE_NFECANCELADA, CANCELAMENTO_USUARIO FROM VENDAS WHERE CODIGO = 1")),
                  QStringList{QStringLiteral("CANCELADO|CANCELADO|135|135250000000123|3|SIM|")
                              + (logado ? QStringLiteral("Usuário") : QStringLiteral("RESTAURAÇÃO DO BACKUP"))});
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE IDVENDA = 1")), QStringLiteral("CENCELADO"));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = 1")), QStringLiteral("0"));
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 50")), QStringLiteral("CANCELADO"));
        // The stock back, booked to a user: the one logged in, else the books' administrator.
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE), MIN(USUARIO_ID) FROM MOV_ESTOQUE "
                                        "WHERE REFERENCIA_ID = 1 AND TIPO_MOVIMENTO = 'E'")),
                  QStringList{QStringLiteral("1|2|1")});
        EXPECT_EQ(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10")), QStringLiteral("10"));
        const QString texto = app::TSituacoesAposBackup::Mensagem({}, canceladas);
        EXPECT_TRUE(texto.contains(QStringLiteral("NF-e nº 123"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("NÃO devolva de novo"))) << texto.toStdString();

        EXPECT_EQ(app::SessaoEmpresa().EmpresaSelecionada(), logado) << "the login that follows chooses the company";

        // Once.
        EXPECT_TRUE(app::TSituacoesAposBackup::Canceladas(banco()).isEmpty());
        EXPECT_TRUE(test::LivrosEmOrdem(banco()));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        entrar(1);
    }
}

// A cancellation file SEFAZ did not sign, one of another key under this key's name, one whose
// registration is of another environment than its event, and one registered in production for a
// document issued in homologation: none is recorded, the sale stays as the backup held it, and
// the restore says which file, why, and what records a real cancellation once.
TEST_F(CancelamentoAposRestoreNFeTest, AnEventSefazDidNotSignForThisDocumentIsNotRecordedAndSaid)
{
    invoices::DefinirCancelamentoAposRestore();
    const QByteArray outraChave = "35250311222333000181550010000009991102030406";
    const struct
    {
        const char* caso;
        TArquivoCancelamento arquivo;
        const char* dito;
    } casos[] = {
        {"sem assinatura", {test::kChaveNFe.toLatin1(), "2", "2", false}, "não tem a assinatura da SEFAZ"},
        {"outra chave", {outraChave, "2", "2", true}, "é do cancelamento de outra chave (3525 0311"},
        {"registro de outro ambiente", {test::kChaveNFe.toLatin1(), "2", "1", true}, "de ambientes diferentes"},
        {"outro ambiente", {test::kChaveNFe.toLatin1(), "1", "1", true},
         "registrado em produção, e o documento foi emitido em homologação"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString arquivo = gravarCancelamento(c.arquivo);
        QList<app::TSituacaoAposBackup> canceladas = app::TSituacoesAposBackup::Canceladas(banco());
        ASSERT_EQ(canceladas.size(), 1);
        EXPECT_TRUE(canceladas[0].Recusada);
        app::TSituacoesAposBackup::RegistrarCanceladas(banco(), canceladas);
        EXPECT_FALSE(canceladas[0].Registrada);
        EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = 1")),
                  QStringList{QStringLiteral("SAIDA|100")});
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 AND TIPO_MOVIMENTO = 'E'")),
                  QStringLiteral("0"));
        const QString texto = app::TSituacoesAposBackup::Mensagem({}, canceladas);
        EXPECT_TRUE(texto.contains(QStringLiteral("NF-e nº 123"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(arquivo)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("NÃO foi registrado"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.dito))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("cancele-a de novo (Nota Fiscal Eletrônica, F4 | Cancelar)")))
            << texto.toStdString();
        EXPECT_TRUE(test::LivrosEmOrdem(banco()));
    }
}

// SEFAZ's times in the restore's words are the shop's (São Paulo's), whatever the computer's clock.
TEST_F(CancelamentoAposRestoreNFeTest, TheRestoreTellsSefazsTimesOnTheShopsClock)
{
    test::NosFusosDaMaquina([&] {
        app::TSituacaoAposBackup c;
        c.Modelo = 55;
        c.Numero = 123;
        c.Chave = test::kChaveNFe;
        c.Registrada = true;
        c.Data = QDateTime::fromString(QStringLiteral("2026-12-18T07:19:00-03:00"), Qt::ISODate);
        const QString texto = app::TSituacoesAposBackup::Mensagem({}, {c});
        EXPECT_TRUE(texto.contains(QStringLiteral("cancelada na SEFAZ em 18/12/2026 07:19"))) << texto.toStdString();

        invoices::TRespostaEvento r;
        r.UF = 35;
        r.Registro = c.Data;
        r.Restauracao = QDateTime::fromString(QStringLiteral("2026-12-18T13:28:00Z"), Qt::ISODate).toLocalTime();
        const QString dito = TCancelamentoNFe::TextoCancelada(QStringLiteral("000123"), r);
        EXPECT_TRUE(dito.contains(QStringLiteral("em 18/12/2026 07:19, antes da restauração do backup em 18/12/2026 10:28")))
            << dito.toStdString();
    });
}

// SEFAZ registered the NF-e's cancellation (its answer lost here, its event file nowhere: as
// when it was cancelled on another computer) and the books are then restored, or not. Cancelled
// again, SEFAZ answers 573 and its query lists the registration of 12/03/2025: the NF-e is
// cancelled once, its 3,00 out of the drawer once, and the cashier is told to hand the money back
// only when no restore came after that registration.
TEST_F(CancelamentoAposRestoreNFeTest, ADuplicateRegisteredBeforeTheLastRestoreIsBookedOnceAndNotPaidBackAgain)
{
    const auto casos = test::RestauracoesDoCancelamento();
    const QString justificativa = QStringLiteral("cliente desistiu da compra");
    nfe().Configuracoes().WebServices().setTimeOut(1000);
    for (const test::RestauracaoDoCancelamento& c : casos) {
        SCOPED_TRACE(c.caso);
        nfeAutorizadaDeNovo();
        executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO"));
        executar(QStringLiteral("DELETE FROM RESTAURACOES"));
        test::dinheiroNoCaixa(banco(), terminal(), kVenda, 3);
        QDir(invoices::TdmNFe::PastaEventos()).removeRecursively();
        test::EventosSefaz eventos;
        eventos.protocoloDoDocumento(test::protNFeAutorizada());
        eventos.perderRespostas(1);
        sefaz.responder(caminho("RecepcaoEvento_1.00"), eventos.recepcao());
        sefaz.responder(caminho("NfeConsultaProtocolo_4.00"), eventos.consulta());

        TCancelamentoNFe primeiro(banco(), nfe());
        EXPECT_THROW(primeiro.Cancelar(kVenda, justificativa), std::exception);
        ASSERT_EQ(eventos.registrados().size(), 1);
        ASSERT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("SAIDA"));
        if (c.restauracao.isValid())
            app::TSituacoesAposBackup::RegistrarRestauracao(banco(), {}, QStringLiteral("backup.fbk"), c.restauracao);

        TCancelamentoNFe servico(banco(), nfe());
        TRespostaEvento r;
        ASSERT_NO_THROW(r = servico.Cancelar(kVenda, justificativa));
        EXPECT_EQ(eventos.recebidos(), 2);
        EXPECT_EQ(r.cStat, 135);
        EXPECT_EQ(r.Restauracao.isValid(), c.jaDevolvido);
        EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, NFE_NFECANCELADA, CANCELAMENTO_CODIGORETORNO FROM VENDAS "
                                        "WHERE CODIGO = 1")),
                  QStringList{QStringLiteral("CANCELADO|SIM|135")});
        // Booked once: its stock back, its 3,00 out of shift 7.
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 "
                                        "AND TIPO_MOVIMENTO = 'E'")),
                  QStringList{QStringLiteral("1|2")});
        EXPECT_EQ(r.Devolucao.Total().formatBR(2), QStringLiteral("3,00"));
        EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESTORNADO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
                  QStringList{QStringLiteral("7|SIM")});

        const QString texto = TCancelamentoNFe::TextoCancelada(QStringLiteral("000123"), r);
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Nota Fiscal 000123 cancelada com sucesso."))) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Devolva ao cliente R$ 3,00 em dinheiro")), !c.jaDevolvido)
            << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("NÃO devolva de novo")), c.jaDevolvido) << texto.toStdString();
        if (c.jaDevolvido)
            EXPECT_TRUE(texto.contains(QStringLiteral("A SEFAZ registrou o cancelamento desta venda em 12/03/2025")))
                << texto.toStdString();
        EXPECT_EQ(TCancelamentoNFe::Conferir(invoices::TNotaFiscalVenda::Ler(banco(), kVenda)),
                  invoices::TRecusaCancelamento::JaCancelada);
        EXPECT_TRUE(test::LivrosEmOrdem(banco()));
    }
}

} // namespace
