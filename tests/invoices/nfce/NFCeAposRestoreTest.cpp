// A contingency NFC-e issued after the backup that was restored over the books: found in the
// NFC-e folder, brought back as a sale, transmitted byte for byte against the SEFAZ double that
// remembers what it authorised, and its number never drawn again.
#include "NFCeNotasFixture.h"

#include "app/backup/DocumentosAposBackup.h"
#include "app/configuracao/InfFile.h"
#include "app/utilitarios/Utilitarios.h"
#include "invoices/nfce/ComponenteNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "support/ConferenciaLivros.h"
#include "support/SefazQueLembra.h"

#include <QRegularExpression>

using namespace tolv;

namespace {

class NFCeAposRestoreTest : public test::NFCeNotasFixture
{
protected:
    void SetUp() override
    {
        NFCeNotasFixture::SetUp();
        if (HasFatalFailure())
            return;
        invoices::ConfigurarComponenteNFCe(nfe());
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '2', NFCE_SEQUENCIA = 455 WHERE EMPRESA = 1"));
    }

    // The fixture's NFC-e as the checkout issues one offline: emission type 9 with its moment and
    // reason, the key of that type, signed, in the NFC-e folder under its key's name.
    QString contingencia(QString& aChave)
    {
        aChave = toolkit::MontarChaveAcesso(35, QDateTime(QDate(2025, 3, 10), QTime(14, 30)), u"11222333000181", 65, 2,
                                            456, 9, 50607080);
        aChave.remove(QRegularExpression(QStringLiteral("\\D")));
        QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfce65-minima.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        xml.replace(test::kChaveNFCe.toLatin1(), aChave.toLatin1());
        xml.replace("<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>");
        xml.replace("<cDV>5</cDV>", "<cDV>" + aChave.right(1).toLatin1() + "</cDV>");
        xml.replace("</verProc>", "</verProc><dhCont>2025-03-10T14:29:00-03:00</dhCont>"
                                  "<xJust>SEM CONEXAO COM A INTERNET NO MOMENTO DA VENDA</xJust>");
        const QString caminho = app::CaminhosNFCe().value(2) + QStringLiteral("/") + aChave + QStringLiteral("-nfe.xml");
        gravarArquivo(caminho, xml);
        fiscal::TNotasFiscais& notas = nfe().NotasFiscais();
        notas.Clear();
        notas.LoadFromFile(caminho);
        notas.Items(0).Assinar();
        gravarArquivo(caminho, notas.Items(0).XMLAssinado().toUtf8());
        notas.Clear();
        return caminho;
    }

    QByteArray ler(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(NFCeAposRestoreTest, AContingencyNFCeAfterTheBackupIsSentOnceAndItsNumberIsNeverDrawnAgain)
{
    test::SefazQueLembra lembra(sefaz, "");
    QString chave;
    const QString arquivo = contingencia(chave);
    const QByteArray impresso = ler(arquivo);

    // The restored books hold no sale of it: it is found and brought back.
    QList<app::TDocumentoSemVenda> documentos =
        app::TDocumentosAposBackup::SemVenda(banco(), QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
    ASSERT_EQ(documentos.size(), 1);
    EXPECT_TRUE(documentos[0].Contingencia);
    app::TDocumentosAposBackup::Manter(banco(), documentos);
    const int venda = documentos[0].Venda;
    ASSERT_GT(venda, 0);
    EXPECT_EQ(coluna(venda, QStringLiteral("STATUS || '|' || NFE_TRANSMITIDO || '|' || NUMERO_NOTAFISCAL || '|' || "
                                           "NFE_CHAVEACESSO")),
              QStringLiteral("CONTIGENCIA|OFFLINE|456|") + chave);
    EXPECT_TRUE(app::TDocumentosAposBackup::SemVenda(banco(), QDateTime(QDate(2025, 3, 10), QTime(8, 0))).isEmpty());

    // Transmitted as it was printed, authorised once.
    invoices::TTransmissaoNFCe transmissao(banco(), nfe());
    EXPECT_TRUE(transmissao.Transmitir(venda, true));
    ASSERT_EQ(lembra.documentos().size(), 1);
    const test::SefazQueLembra::Documento autorizado = lembra.documentos().first();
    EXPECT_EQ(autorizado.chave, chave);
    EXPECT_TRUE(impresso.contains(autorizado.nfe)) << "the document sent is the one printed";
    EXPECT_EQ(coluna(venda, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || NFE_PROTOCOLOUSO")),
              QStringLiteral("100|SIM|") + autorizado.nProt);
    EXPECT_FALSE(transmissao.Transmitir(venda, true));
    EXPECT_EQ(lembra.envios(), 1);

    // The next NFC-e takes the number after it.
    db::Transaction t(banco());
    t.start();
    EXPECT_EQ(app::TUtilitarios::GetNumeroNFCe(t, 1), 457);
    t.rollback();
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

} // namespace
