// An NFC-e whose answer was lost on its way back (the terminal saw an error, or died, while SEFAZ
// authorised it): the signed document is saved before it leaves, and the next start
// (RecuperarNFCe) or the next closing (NFCeEnviar) asks SEFAZ about that key before anything is
// sent. An authorised key becomes the sale's document with the protocol SEFAZ gave, never a new
// number nor a second document; a key SEFAZ does not know is sent again, the same key.
#include "NFCeFixture.h"

#include "fiscal/model/CodigosGerais.h"
#include "platform/core/PontoDeControle.h"
#include "support/SefazQueLembra.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <stdexcept>

namespace tolv::test {
namespace {

struct CasoPerdida
{
    const char* nome;
    bool autorizadaNaSefaz;  // the query finds the key authorised
    bool naAbertura;         // the next start's look (RecuperarNFCe) instead of the closing
    bool resultado;
    int envios;              // authorisation requests in all
};

void PrintTo(const CasoPerdida& caso, std::ostream* os) { *os << caso.nome; }

class RespostaPerdida : public NFCeFixture
{
protected:
    void SetUp() override
    {
        NFCeFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFCe_SP_H");
    }

    // The first send: SEFAZ decides on the document (authorises it, or never gets it), the
    // terminal gets no answer it can read. Gives the digest of the document sent.
    QString perderResposta(bool chegouASefaz)
    {
        if (chegouASefaz)
            lembra->perderRespostas(1);
        else
            lembra->recusarEnvios(1);
        EXPECT_FALSE(criarServico().NFCeEnviar(info()));
        EXPECT_EQ(pedidosEm("/NFCe_SP_H/NFeAutorizacao"), 1);
        const QString digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"))
                                   .match(QString::fromUtf8(sefaz.pedidos().value(0).body))
                                   .captured(1);
        EXPECT_FALSE(digest.isEmpty());
        erros.clear();
        presenter.clear();
        return digest;
    }

    QStringList chavesEnviadas() const
    {
        QStringList chaves;
        for (const auto& p : sefaz.pedidos())
            if (p.target.contains("NFeAutorizacao"))
                chaves << QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(QString::fromUtf8(p.body)).captured(1);
        return chaves;
    }

    std::unique_ptr<SefazQueLembra> lembra;
};

class NFCeRespostaPerdidaTest : public RespostaPerdida, public ::testing::WithParamInterface<CasoPerdida>
{
};

TEST_P(NFCeRespostaPerdidaTest, AChaveEnviadaEConsultadaAntesDeTudo)
{
    const CasoPerdida& caso = GetParam();
    const QString digest = perderResposta(caso.autorizadaNaSefaz);
    ASSERT_FALSE(HasFailure());

    // A process of its own, as the next start: a new service.
    pos::TNFCeService& s = criarServico();
    const bool resultado = caso.naAbertura ? s.RecuperarNFCe(kVenda) : s.NFCeEnviar(info());
    EXPECT_EQ(resultado, caso.resultado) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NFeAutorizacao"), caso.envios);
    EXPECT_EQ(chavesEnviadas(), QStringList(caso.envios, chave())) << "a new number or key was sent";
    EXPECT_EQ(s.NumerosGerados(), 0);
    if (!caso.resultado) {
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_CNF")),
                  QStringLiteral("ABERTO|%1|%2").arg(kNumero).arg(kCNF));
        return;
    }
    ASSERT_EQ(lembra->documentos().size(), 1);
    const QString nProt = lembra->documentos().first().nProt;
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, "
                                   "NUMERO_NOTAFISCAL")),
              QStringLiteral("TRANSMITIDO|SIM|100|%1|%2|%3").arg(chave(), nProt).arg(kNumero));
    EXPECT_EQ(impressora.impressos, 1);
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(xml.readAll());
    EXPECT_TRUE(texto.contains(QLatin1String("<nfeProc")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<nProt>%1</nProt>").arg(nProt)));
    if (caso.autorizadaNaSefaz) {
        EXPECT_TRUE(texto.contains(QStringLiteral("<DigestValue>%1</DigestValue>").arg(digest)))
            << "the stored document is not the one SEFAZ authorised";
    }
}

// Without a connection at the next start nothing waits for SEFAZ: the sale is left as it was.
TEST_F(RespostaPerdida, SemConexaoNaAberturaNadaEConsultado)
{
    perderResposta(true);
    conectado(false);
    EXPECT_FALSE(criarServico().RecuperarNFCe(kVenda));
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NfeConsultaProtocolo"), 0);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_CNF")), QStringLiteral("ABERTO|%1|%2").arg(kNumero).arg(kCNF));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, NFCeRespostaPerdidaTest,
    ::testing::Values(CasoPerdida{"AutorizadaAchadaNaAbertura", true, true, true, 1},
                      CasoPerdida{"AutorizadaAchadaNoFechamento", true, false, true, 1},
                      CasoPerdida{"DesconhecidaNaAberturaFicaAberta", false, true, false, 1},
                      CasoPerdida{"DesconhecidaReenviadaComAMesmaChave", false, false, true, 2}),
    [](const ::testing::TestParamInfo<CasoPerdida>& i) { return std::string(i.param.nome); });

// A contingency NFC-e printed offline, its outcome never written (the terminal died): the next
// start, and the next closing, keep that document as the sale's, online or not, without sending
// anything nor making another document for the number.
void cairAposImprimirContingencia(const char* ponto)
{
    if (qstrcmp(ponto, "nfce.contingencia") == 0)
        throw std::runtime_error("o terminal caiu");
}

struct CasoContingencia
{
    const char* nome;
    bool naAbertura;
    bool conectado;
};

void PrintTo(const CasoContingencia& caso, std::ostream* os) { *os << caso.nome; }

class ContingenciaPerdida : public NFCeFixture, public ::testing::WithParamInterface<CasoContingencia>
{
};

TEST_P(ContingenciaPerdida, ODocumentoImpressoEODaVenda)
{
    conectado(false);
    const auto anterior = core::DefinirObservadorPontos(&cairAposImprimirContingencia);
    EXPECT_THROW(criarServico().NFCeEnviar(info()), std::runtime_error);
    core::DefinirObservadorPontos(anterior);
    ASSERT_EQ(impressora.impressos, 1);
    ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
    const QString chaveContingencia = chave(kNumero, kCNF, 9);
    const auto digest = [&] {
        QDirIterator it(pdv->FiscalNFe1().Configuracoes().Arquivos().PathNFe, {chaveContingencia + QStringLiteral("-nfe.xml")},
                        QDir::Files, QDirIterator::Subdirectories);
        QFile f(it.hasNext() ? it.next() : QString());
        return f.open(QIODevice::ReadOnly) ? QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"))
                                                 .match(QString::fromUtf8(f.readAll()))
                                                 .captured(1)
                                           : QString();
    };
    const QString impresso = digest();
    ASSERT_FALSE(impresso.isEmpty());

    conectado(GetParam().conectado);
    pos::TNFCeService& s = criarServico();
    EXPECT_TRUE(GetParam().naAbertura ? s.RecuperarNFCe(kVenda) : s.NFCeEnviar(info()))
        << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL")),
              QStringLiteral("CONTIGENCIA|OFFLINE|0|%1").arg(kNumero));
    EXPECT_TRUE(venda(QStringLiteral("NFE_ARQUIVO")).endsWith(chaveContingencia + QStringLiteral("-nfe.xml")));
    EXPECT_EQ(digest(), impresso) << "the printed document was made again";
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(impressora.impressos, 2);
    EXPECT_EQ(impressora.tpEmis.last(), int(fiscal::TFiscalTipoEmissao::teOffLine));
}

INSTANTIATE_TEST_SUITE_P(Tabela, ContingenciaPerdida,
                         ::testing::Values(CasoContingencia{"NaAberturaConectado", true, true},
                                           CasoContingencia{"NaAberturaSemConexao", true, false},
                                           CasoContingencia{"NoFechamentoConectado", false, true},
                                           CasoContingencia{"NoFechamentoSemConexao", false, false}),
                         [](const ::testing::TestParamInfo<CasoContingencia>& i) { return std::string(i.param.nome); });

// When SEFAZ's answer arrives, the signed document is already on disk, whether or not the
// component saves what it signs: a terminal dying at that moment leaves it for the next start.
QString pastaDocumentos;
QStringList arquivosNaResposta;

void verArquivosNaResposta(const char* ponto)
{
    if (qstrcmp(ponto, "nfce.enviada") != 0)
        return;
    QDirIterator it(pastaDocumentos, {QStringLiteral("*-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        arquivosNaResposta << QFileInfo(it.next()).fileName();
}

TEST_F(NFCeFixture, DocumentoAssinadoNoDiscoAntesDaResposta)
{
    for (const bool salvarAoAssinar : {true, false}) {
        SCOPED_TRACE(salvarAoAssinar ? "component saving" : "component not saving");
        // The sale as new: nothing of the earlier round kept as its document.
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO', NFE_CHAVEACESSO = NULL, NFE_ARQUIVO_REGISTRO = NULL, "
                                "NFE_TRANSMITIDO = 'NAO', NFE_SITUACAOCODIGO = 'A' "
                                "WHERE CODIGO = 1"));
        executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
        fiscal::TArquivosConfNFe& arquivos = pdv->FiscalNFe1().Configuracoes().Arquivos();
        arquivos.Salvar = salvarAoAssinar;
        QDir(arquivos.PathNFe).removeRecursively();
        QDir().mkpath(arquivos.PathNFe);
        pastaDocumentos = arquivos.PathNFe;
        arquivosNaResposta.clear();
        responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                                 protNFe(chave(), 100, "Autorizado o uso da NF-e", "135250000000017")));
        const auto anterior = core::DefinirObservadorPontos(&verArquivosNaResposta);
        const bool autorizada = criarServico().NFCeEnviar(info());
        core::DefinirObservadorPontos(anterior);
        EXPECT_TRUE(autorizada) << erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(arquivosNaResposta, QStringList{chave() + QStringLiteral("-nfe.xml")});
    }
}

} // namespace
} // namespace tolv::test
