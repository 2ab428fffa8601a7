// An NFC-e whose lot SEFAZ only received (103): the result its receipt brings is the document's
// answer, never a refusal; the signed document and the receipt are kept with the sale, every later
// closing (and the next start) asks the receipt before the key, and while SEFAZ is still processing
// the lot nothing is composed and no number is drawn. Each row ends with one authorised document
// of the sale's first number, the one SEFAZ received, byte for byte.
#include "NFCeFixture.h"

#include "pos/pagamento/RecuperacaoPDV.h"
#include "pos/venda/VendaPDV.h"
#include "support/DestinosDoLote.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace tolv::test {
namespace {

const QString kProcessando = QStringLiteral("ainda está processando o lote");

class LoteRecebido : public NFCeFixture
{
protected:
    void SetUp() override
    {
        NFCeFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFCe_SP_H");
    }

    QStringList chavesEnviadas() const
    {
        QStringList chaves;
        for (const auto& p : sefaz.pedidos())
            if (p.target.endsWith("/NFeAutorizacao"))
                chaves << QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(QString::fromUtf8(p.body)).captured(1);
        return chaves;
    }
    QString sequencia() { return lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")); }
    bool esperouOLote() const
    {
        for (const auto& janela : presenter.shown(ui::AutoPresenter::Kind::ShowWindow))
            if (janela.labels.contains(QStringLiteral("Aguardando a SEFAZ processar o lote...")))
                return true;
        return false;
    }
    // The sale ends with SEFAZ's one authorised document of its number, kept as SEFAZ received it.
    void conferirAutorizada()
    {
        ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
        const QList<SefazQueLembra::Documento> naSefaz = lembra->documentos();
        ASSERT_EQ(naSefaz.size(), 1);
        const SefazQueLembra::Documento& autorizado = naSefaz.first();
        EXPECT_EQ(autorizado.chave, chave());
        EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, "
                                       "NUMERO_NOTAFISCAL")),
                  QStringLiteral("TRANSMITIDO|SIM|100|%1|%2|%3").arg(autorizado.chave, autorizado.nProt).arg(kNumero));
        EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), autorizado));
    }

    std::unique_ptr<SefazQueLembra> lembra;
};

class NFCeLoteRecebidoTest : public LoteRecebido, public ::testing::WithParamInterface<DestinoDoLote>
{
};

TEST_P(NFCeLoteRecebidoTest, OReciboEARespostaDoDocumento)
{
    const DestinoDoLote& caso = GetParam();
    const QString antes = sequencia();
    caso.preparar(*lembra);

    pos::TNFCeService& primeiro = criarServico();
    const bool autorizada = primeiro.NFCeEnviar(info());
    EXPECT_EQ(autorizada, caso.primeiraAutoriza()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(esperouOLote()) << "the cashier was not told the program waits for SEFAZ";
    EXPECT_EQ(primeiro.NumerosGerados(), 0);
    if (!autorizada) {
        // Received is never refused: the document and its receipt stay with the sale.
        ASSERT_EQ(erros.size(), 1);
        EXPECT_FALSE(erros.first().contains(QStringLiteral("recusou"))) << erros.first().toStdString();
        EXPECT_EQ(erros.first().contains(kProcessando), caso.emProcessamento()) << erros.first().toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_CNF")), QStringLiteral("ABERTO|%1|%2").arg(kNumero).arg(kCNF));
        EXPECT_FALSE(venda(QStringLiteral("COALESCE(NFE_RECIBO_LOTE, '')")).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"))));
    }
    if (caso.emProcessamento()) {
        // Asked again while SEFAZ processes the lot: the receipt, nothing composed, no number drawn.
        erros.clear();
        const int recibos = lembra->recibos();
        pos::TNFCeService& segundo = criarServico();
        EXPECT_FALSE(segundo.NFCeEnviar(info()));
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.first().contains(kProcessando)) << erros.first().toStdString();
        EXPECT_EQ(lembra->recibos(), recibos + 1);
        EXPECT_EQ(lembra->envios(), 1);
        EXPECT_EQ(segundo.NumerosGerados(), 0);
    }
    caso.aposPrimeira(*lembra);
    if (!autorizada) {
        erros.clear();
        pos::TNFCeService& ultimo = criarServico();
        EXPECT_TRUE(ultimo.NFCeEnviar(info())) << erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ultimo.NumerosGerados(), 0);
    }

    EXPECT_EQ(lembra->envios(), caso.envios());
    EXPECT_EQ(chavesEnviadas(), QStringList(caso.envios(), chave())) << "a new number or key was sent";
    EXPECT_EQ(sequencia(), antes) << "a number was drawn";
    EXPECT_EQ(impressora.impressos, 1);
    conferirAutorizada();
}

INSTANTIATE_TEST_SUITE_P(Tabela, NFCeLoteRecebidoTest, ::testing::ValuesIn(kDestinosDoLote),
                         [](const ::testing::TestParamInfo<DestinoDoLote>& i) { return std::string(i.param.caso); });

// The next start asks the receipt of a lot still processing and says so, leaving the sale open;
// once SEFAZ has processed it, the next start concludes the sale with it.
TEST_F(LoteRecebido, AAberturaPerguntaOReciboEDizQueALoteAindaProcessa)
{
    // The closing waits through eleven answers 105; the next start gets the twelfth, then 104.
    lembra->receberLotes(1, 12);
    EXPECT_FALSE(criarServico().NFCeEnviar(info()));
    ASSERT_EQ(lembra->recibos(), 11);

    pos::TVendaPDV vendaPDV(*pdv);
    vendaPDV.GetInformacoes();
    const pos::TRecuperacaoPDV::TResultado pendente = pos::TRecuperacaoPDV::Executar(vendaPDV);
    EXPECT_TRUE(pendente.Concluidas.isEmpty());
    ASSERT_EQ(pendente.Pendentes.size(), 1);
    EXPECT_TRUE(pendente.Pendentes.first().contains(kProcessando)) << pendente.Pendentes.first().toStdString();
    EXPECT_EQ(lembra->recibos(), 12);
    // Beside each receipt at 105 (the closing's last one, the opening's) the key is asked as well.
    EXPECT_EQ(lembra->consultas(), 2);
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));

    const pos::TRecuperacaoPDV::TResultado concluida = pos::TRecuperacaoPDV::Executar(vendaPDV);
    EXPECT_EQ(concluida.Concluidas,
              QStringList{QStringLiteral("Venda %1: NFC-e nº %2 autorizada pela SEFAZ.").arg(kVenda).arg(kNumero)});
    EXPECT_TRUE(concluida.Pendentes.isEmpty());
    EXPECT_EQ(lembra->envios(), 1);
    conferirAutorizada();
}

// A sale numbered by an earlier version, which recorded nothing of where it kept the signed
// document: its document is found in the folders, asked about at SEFAZ and concluded, and where
// it was is recorded. A look that finds nothing (the folder out of reach at the opening) does not
// give the document up: the key it would have is asked, and SEFAZ holding it stops the look.
TEST_F(LoteRecebido, ODocumentoGuardadoPorUmaVersaoAnteriorEAchado)
{
    lembra->perderRespostas(1);
    EXPECT_FALSE(criarServico().NFCeEnviar(info()));
    const QString arquivo = venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"));
    ASSERT_TRUE(QFileInfo::exists(arquivo));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = '*', NFE_RECIBO_LOTE = NULL WHERE CODIGO = 1"));

    const QString fora = arquivo + QStringLiteral(".fora");
    ASSERT_TRUE(QFile::rename(arquivo, fora));
    pos::TVendaPDV vendaPDV(*pdv);
    vendaPDV.GetInformacoes();
    // Not found: the key it would have is asked, SEFAZ holds it, and the opening says where the
    // document goes; nothing is given up.
    const pos::TRecuperacaoPDV::TResultado semArquivo = pos::TRecuperacaoPDV::Executar(vendaPDV);
    EXPECT_TRUE(semArquivo.Concluidas.isEmpty());
    ASSERT_EQ(semArquivo.Pendentes.size(), 1);
    EXPECT_TRUE(semArquivo.Pendentes.first().contains(QFileInfo(arquivo).fileName())) << semArquivo.Pendentes.first().toStdString();
    EXPECT_EQ(venda(QStringLiteral("NFE_ARQUIVO_REGISTRO")), QStringLiteral("*"));
    ASSERT_TRUE(QFile::rename(fora, arquivo));

    erros.clear();
    EXPECT_TRUE(criarServico().NFCeEnviar(info())) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_EQ(lembra->consultas(), 2); // the key it would have, at the opening; the document's, at the closing
    conferirAutorizada();
    EXPECT_EQ(QFileInfo(venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"))).canonicalFilePath(),
              QFileInfo(arquivo).canonicalFilePath());
}

} // namespace
} // namespace tolv::test
