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

using namespace tolv;

namespace {

using CancelamentoAposRestoreNFeTest = test::EventosNFeFixture;
using invoices::TCancelamentoNFe;
using invoices::TRespostaEvento;

TEST_F(CancelamentoAposRestoreNFeTest, ACancellationAfterTheBackupIsRecordedOnceWithoutAskingSefaz)
{
    invoices::DefinirCancelamentoAposRestore();
    const QByteArray chave = test::kChaveNFe.toLatin1();
    gravar(invoices::TdmNFe::PastaEventos() + QStringLiteral("/110111") + test::kChaveNFe + QStringLiteral("01-procEventoNFe.xml"),
           "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + chave
               + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + chave
               + "</chNFe><dhEvento>2025-03-12T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
                 "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento"
                 "</descEvento><nProt>135250000000017</nProt><xJust>CLIENTE DESISTIU DA COMPRA</xJust></detEvento>"
                 "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>135"
                 "</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + chave
               + "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2025-03-12T10:00:05-03:00"
                 "</dhRegEvento><nProt>135250000000123</nProt></infEvento></retEvento></procEventoNFe>");

    QList<app::TSituacaoAposBackup> canceladas = app::TSituacoesAposBackup::Canceladas(banco());
    ASSERT_EQ(canceladas.size(), 1);
    EXPECT_EQ(canceladas[0].Venda, kVenda);
    EXPECT_EQ(canceladas[0].Modelo, 55);
    app::TSituacoesAposBackup::RegistrarCanceladas(banco(), canceladas);
    ASSERT_TRUE(canceladas[0].Registrada) << canceladas[0].Falha.toStdString();
    EXPECT_TRUE(pedidosEm("RecepcaoEvento_1.00").isEmpty());

    EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, STATUS, CANCELAMENTO_CODIGORETORNO, CANCELAMENTO_PROTOCOLO, "
                                    "NFE_SITUACAOCODIGO, NFE_NFECANCELADA FROM VENDAS WHERE CODIGO = 1")),
              QStringList{QStringLiteral("CANCELADO|CANCELADO|135|135250000000123|3|SIM")});
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE IDVENDA = 1")), QStringLiteral("CENCELADO"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 "
                                    "AND TIPO_MOVIMENTO = 'E'")),
              QStringList{QStringLiteral("1|2")});
    const QString texto = app::TSituacoesAposBackup::Mensagem({}, canceladas);
    EXPECT_TRUE(texto.contains(QStringLiteral("NF-e nº 123"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("NÃO devolva de novo"))) << texto.toStdString();

    // Once.
    EXPECT_TRUE(app::TSituacoesAposBackup::Canceladas(banco()).isEmpty());
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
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
