// An NF-e issued while the place its sale recorded no longer holds its signed document: the base
// folder moved with the documents, the books restored on another computer with the folders (its
// record a Windows path), or another terminal without the file. The document is found (the same
// file under this computer's folders, else the text kept beside the sale) and asked about at SEFAZ
// before anything is composed: each row ends with one authorised NF-e of the number, byte-equal to
// what SEFAZ received, closed once, no file of its key overwritten with another document or
// deleted; offline at the retry it stops naming the key, issuing no contingency NF-e of the number.
// A paused SEFAZ (108, 109) took nothing: the NF-e is issued in contingency. A receipt that lags at
// 105 while SEFAZ's base holds the key is completed by the key.
#include "EmissaoFixture.h"
#include "app/documentos/TextoGuardado.h"

#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "platform/core/BasePath.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/DocumentoForaDoLugar.h"
#include "support/SefazQueLembra.h"

#include <QDirIterator>

namespace tolv::test {
namespace {

using R = invoices::TEmissaoNFe::TResultado;

enum class Falha { RespostaPerdida, LoteProcessando, SemConexaoNaRetentativa };

struct CasoForaDoLugar
{
    Lugar lugar;
    Falha falha;
};

std::string NomeDoCaso(const CasoForaDoLugar& c)
{
    static const char* lugares[] = {"BaseMudada", "RestauradoEmOutraMaquina", "OutroTerminal"};
    static const char* falhas[] = {"RespostaPerdida", "LoteProcessando", "SemConexaoNaRetentativa"};
    return std::string(lugares[int(c.lugar)]) + falhas[int(c.falha)];
}

void PrintTo(const CasoForaDoLugar& caso, std::ostream* os) { *os << NomeDoCaso(caso); }

class ForaDoLugarNFe : public EmissaoFixture
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFe_PR_H");
    }

    // The result, or the message it stopped with.
    QString transmitirTexto()
    {
        presenter.answer(true);
        try {
            const R r = transmitir();
            return r == R::Autorizada ? QStringLiteral("autorizada")
                   : r == R::Contingencia ? QStringLiteral("contingencia")
                                          : textos().join(QLatin1Char('\n'));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    void tirarDoLugar(Lugar aLugar)
    {
        const QString registrado = venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"));
        ASSERT_TRUE(QFileInfo(registrado).isFile()) << registrado.toStdString();
        switch (aLugar) {
        case Lugar::BaseMudada:
        case Lugar::RestauradoEmOutraMaquina:
            executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = 1"),
                     {RegistroAlhures(aLugar, registrado)});
            break;
        case Lugar::OutroTerminal:
            ASSERT_TRUE(QFile::rename(registrado, home.file(QStringLiteral("outro-terminal.xml"))));
            ASSERT_TRUE(ArquivosDaChave(chave()).isEmpty());
            break;
        }
    }

    void conferirAutorizada()
    {
        ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
        const QList<SefazQueLembra::Documento> naSefaz = lembra->documentos();
        ASSERT_EQ(naSefaz.size(), 1);
        const SefazQueLembra::Documento& autorizado = naSefaz.first();
        EXPECT_EQ(autorizado.chave, chave());
        EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
                  QStringLiteral("FECHADO|100|SIM|%1|%2").arg(autorizado.chave, autorizado.nProt));
        EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), autorizado));
        // The authorised document is kept beside the sale as its file holds it.
        {
            QFile f(venda(QStringLiteral("NFE_ARQUIVO")));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            db::Transaction t(banco());
            t.start();
            db::Query q(banco(), t, QStringLiteral("SELECT PROCESSADO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = :V"));
            q.setInt(QStringLiteral("V"), kVenda);
            q.open();
            EXPECT_FALSE(q.eof());
            if (!q.eof())
                EXPECT_EQ(app::TTextoGuardado::Expandir(q.field(0).asBytes()), f.readAll());
        }
        const QStringList arquivos = ArquivosDaChave(autorizado.chave);
        EXPECT_FALSE(arquivos.isEmpty());
        for (const QString& arquivo : arquivos)
            EXPECT_TRUE(GuardaODocumento(arquivo, autorizado)) << arquivo.toStdString();
        EXPECT_TRUE(ArquivosDaChave(chave(kNumero, kCNF, 2)).isEmpty()) << "a contingency NF-e of the number was made";
        EXPECT_EQ(linhasCaixa().size(), 1);
        EXPECT_EQ(saidasEstoque().size(), 2);
    }

    std::unique_ptr<SefazQueLembra> lembra;
};

class DocumentoForaDoLugarNFeTest : public ForaDoLugarNFe, public ::testing::WithParamInterface<CasoForaDoLugar>
{
};

TEST_P(DocumentoForaDoLugarNFeTest, AchadoEConsultadoAntesDeTudo)
{
    const CasoForaDoLugar& caso = GetParam();
    if (caso.falha == Falha::LoteProcessando)
        lembra->receberLotes(1, 1000);
    else
        lembra->perderRespostas(1);
    ASSERT_NE(transmitirTexto(), QStringLiteral("autorizada"));
    ASSERT_EQ(lembra->envios(), 1);
    tirarDoLugar(caso.lugar);
    ASSERT_FALSE(HasFatalFailure());
    const QString chaveAgrupada = fiscal::TMensagemSefaz::ChaveAgrupada(chave());

    if (caso.falha == Falha::LoteProcessando) {
        const QString texto = transmitirTexto();
        EXPECT_TRUE(texto.contains(QStringLiteral("ainda está processando o lote"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(chaveAgrupada)) << texto.toStdString();
        lembra->esquecerRecibos(true);
    }
    if (caso.falha == Falha::SemConexaoNaRetentativa) {
        conectado(false);
        const QString texto = transmitirTexto();
        EXPECT_TRUE(texto.contains(chaveAgrupada)) << texto.toStdString();
        EXPECT_TRUE(ArquivosDaChave(chave(kNumero, kCNF, 2)).isEmpty()) << "a contingency NF-e of the number was made";
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|57"));
        EXPECT_EQ(linhasCaixa(), QStringList());
        conectado(true);
    }
    EXPECT_EQ(transmitirTexto(), QStringLiteral("autorizada"));
    EXPECT_EQ(lembra->envios(), 1) << "the document was sent again";
    conferirAutorizada();
}

std::vector<CasoForaDoLugar> TodosOsCasos()
{
    std::vector<CasoForaDoLugar> casos;
    for (Lugar l : {Lugar::BaseMudada, Lugar::RestauradoEmOutraMaquina, Lugar::OutroTerminal})
        for (Falha f : {Falha::RespostaPerdida, Falha::LoteProcessando, Falha::SemConexaoNaRetentativa})
            casos.push_back({l, f});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Tabela, DocumentoForaDoLugarNFeTest, ::testing::ValuesIn(TodosOsCasos()),
                         [](const ::testing::TestParamInfo<CasoForaDoLugar>& i) { return NomeDoCaso(i.param); });

// SEFAZ's service paused took nothing: the NF-e is issued in contingency, as without a connection,
// and the document sent is given up.
class ServicoParalisadoNFeTest : public ForaDoLugarNFe, public ::testing::WithParamInterface<int>
{
};

TEST_P(ServicoParalisadoNFeTest, ContingenciaComoNaQuedaDaConexao)
{
    lembra->paralisar(1, GetParam());
    EXPECT_EQ(transmitirTexto(), QStringLiteral("contingencia"));
    EXPECT_FALSE(mostrou(QStringLiteral("pode ter sido autorizada")));
    EXPECT_TRUE(mostrou(QStringLiteral("O serviço da SEFAZ está em paralisação")));
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_TRUE(lembra->documentos().isEmpty());
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("FECHADO|7"));
    EXPECT_TRUE(ArquivosDaChave(chave()).isEmpty()) << "the document SEFAZ did not take stayed as a document";
    EXPECT_EQ(ArquivosDaChave(chave(kNumero, kCNF, 2)).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Codigos, ServicoParalisadoNFeTest, ::testing::Values(108, 109));

// A receipt that still answers 105 while SEFAZ's base already holds the key: the key is asked as
// well, and the NF-e is completed at the next "Transmitir".
TEST_F(ForaDoLugarNFe, ReciboEm105EAChaveAutorizadaCompletaNaRetentativa)
{
    lembra->receberLotes(1, 1000);
    EXPECT_TRUE(transmitirTexto().contains(QStringLiteral("ainda está processando o lote")));
    lembra->adiantarBase();
    EXPECT_EQ(transmitirTexto(), QStringLiteral("autorizada"));
    EXPECT_EQ(lembra->envios(), 1);
    conferirAutorizada();
}

} // namespace
} // namespace tolv::test
