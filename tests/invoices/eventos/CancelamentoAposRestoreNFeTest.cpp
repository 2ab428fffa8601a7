// An NF-e of the backup cancelled after it: the restored books hold it authorised, its money and
// goods gone out, while its registered cancellation lies in the NF-e events folder. The restore
// records it once by the NF-e's cancellation road, SEFAZ not asked, and tells that the customer
// was paid back when it was cancelled.
#include "EventosNFeFixture.h"

#include "app/backup/SituacoesAposBackup.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfce/CancelamentoAposRestore.h"
#include "support/ConferenciaLivros.h"

using namespace tolv;

namespace {

using CancelamentoAposRestoreNFeTest = test::EventosNFeFixture;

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

} // namespace
