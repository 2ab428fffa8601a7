// An NF-e whose answer was lost, against a SEFAZ that remembers what it authorised: every retry
// falls in another minute (the clock is moved), so a document composed again would carry another
// exit time and digest. The kept signed document is the sale's: its query completes the issue, a
// failed query stops it with nothing written, and the sale ends with one authorised NF-e, stored
// as SEFAZ authorised it, closed once.
#include "EmissaoFixture.h"

#include "platform/core/Errors.h"
#include "platform/core/Relogio.h"
#include "support/DestinosDoLote.h"
#include "support/SefazQueLembra.h"
#include "support/TextoDeFalhaFiscal.h"

#include <atomic>
#include <functional>

namespace tolv::test {
namespace {

using R = invoices::TEmissaoNFe::TResultado;

std::atomic<int> minutos{0};
QDateTime relogioQueAnda() { return QDateTime::currentDateTime().addSecs(60 * minutos.fetch_add(1)); }

struct CasoReenvio
{
    const char* nome;
    int consultasRecusadas; // the queries of the retries that never reach SEFAZ
};

void PrintTo(const CasoReenvio& caso, std::ostream* os) { *os << caso.nome; }

class ReenvioNFeTest : public EmissaoFixture, public ::testing::WithParamInterface<CasoReenvio>
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFe_PR_H");
        relogioAnterior = core::DefinirRelogio(&relogioQueAnda);
    }
    void TearDown() override
    {
        core::DefinirRelogio(relogioAnterior);
        EmissaoFixture::TearDown();
    }
    std::unique_ptr<SefazQueLembra> lembra;
    core::RelogioFn relogioAnterior = nullptr;
};

TEST_P(ReenvioNFeTest, ARespostaPerdidaECompletadaPeloDocumentoGuardado)
{
    // What F3 tells when it stops: SEFAZ may hold the NF-e, its key in groups, F3 completes it.
    const auto falhaDoF3 = [this]() -> QString {
        try {
            transmitir();
        } catch (const std::exception& e) {
            return core::messageOf(e);
        }
        ADD_FAILURE() << "the issue went on without SEFAZ's answer";
        return {};
    };
    lembra->perderRespostas(1);
    presenter.answer(true);
    const QString perdida = falhaDoF3();
    ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
    const QString chave = ChaveEmGrupos(lembra->documentos().first().chave);
    EXPECT_TRUE(TextoDeFalhaFiscal(perdida));
    EXPECT_TRUE(perdida.startsWith(QStringLiteral("A NF-e nº 57 (chave %1) foi enviada, mas a resposta da SEFAZ não chegou: ")
                                       .arg(chave)))
        << perdida.toStdString();
    EXPECT_TRUE(perdida.contains(QStringLiteral("A NF-e pode ter sido autorizada pela SEFAZ. Transmita a NF-e de novo (F3)")))
        << perdida.toStdString();
    EXPECT_EQ(venda(QString::fromLatin1("STATUS, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|1|57"));

    lembra->recusarConsultas(GetParam().consultasRecusadas);
    for (int i = 0; i < GetParam().consultasRecusadas; ++i) {
        SCOPED_TRACE(i);
        presenter.answer(true);
        const QString parada = falhaDoF3();
        EXPECT_TRUE(TextoDeFalhaFiscal(parada));
        for (const QString& trecho : {QStringLiteral("(chave %1) já foi enviada à SEFAZ e não foi possível confirmar").arg(chave),
                                      QStringLiteral("A NF-e pode ter sido autorizada pela SEFAZ."),
                                      QStringLiteral("transmita a NF-e de novo (F3) quando a SEFAZ responder.")})
            EXPECT_TRUE(parada.contains(trecho)) << trecho.toStdString() << " in " << parada.toStdString();
        EXPECT_EQ(lembra->envios(), 1) << "the document was sent again while SEFAZ may hold it";
        EXPECT_EQ(venda(QString::fromLatin1("STATUS, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL")),
                  QStringLiteral("ABERTO|1|57"));
        EXPECT_EQ(linhasCaixa(), QStringList());
    }

    presenter.answer(true);
    EXPECT_EQ(transmitir(), R::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    const QList<SefazQueLembra::Documento> naSefaz = lembra->documentos();
    ASSERT_EQ(naSefaz.size(), 1);
    EXPECT_EQ(lembra->envios(), 1);
    const SefazQueLembra::Documento& autorizado = naSefaz.first();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
              QStringLiteral("FECHADO|100|SIM|%1|%2").arg(autorizado.chave, autorizado.nProt));
    EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), autorizado));
    EXPECT_EQ(linhasCaixa().size(), 1);
    EXPECT_EQ(saidasEstoque().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Consultas, ReenvioNFeTest,
                         ::testing::Values(CasoReenvio{"ConsultaResponde", 0}, CasoReenvio{"ConsultaFalhaUmaVez", 1},
                                           CasoReenvio{"ConsultaFalhaDuasVezes", 2}),
                         [](const ::testing::TestParamInfo<CasoReenvio>& i) { return std::string(i.param.nome); });

// An NF-e whose lot SEFAZ only received (103): the result its receipt brings is the document's
// answer, never a refusal; the signed document and the receipt are kept with the sale, the next
// "Transmitir" asks the receipt before the key, and while SEFAZ is still processing the lot nothing
// is composed, written or numbered. Each row ends with one authorised NF-e of the sale's number,
// stored as SEFAZ received it, closed once.
class LoteRecebidoNFeTest : public EmissaoFixture, public ::testing::WithParamInterface<DestinoDoLote>
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFe_PR_H");
    }
    QString sequencia() { return linhas(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")).value(0); }
    // The result, or the message it stopped with.
    QString transmitirTexto()
    {
        presenter.answer(true);
        try {
            return transmitir() == R::Autorizada ? QStringLiteral("autorizada") : textos().join(QLatin1Char('\n'));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    std::unique_ptr<SefazQueLembra> lembra;
};

TEST_P(LoteRecebidoNFeTest, OReciboEARespostaDoDocumento)
{
    const DestinoDoLote& caso = GetParam();
    const QString antes = sequencia();
    caso.preparar(*lembra);

    const QString primeira = transmitirTexto();
    EXPECT_EQ(primeira == QLatin1String("autorizada"), caso.primeiraAutoriza()) << primeira.toStdString();
    if (!caso.primeiraAutoriza()) {
        // Received is never refused: nothing written, the document and its receipt kept.
        EXPECT_FALSE(primeira.contains(QStringLiteral("não autorizada"))) << primeira.toStdString();
        EXPECT_EQ(primeira.contains(QStringLiteral("ainda está processando o lote")), caso.emProcessamento())
            << primeira.toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|1|57"));
        EXPECT_FALSE(venda(QStringLiteral("COALESCE(NFE_RECIBO_LOTE, '')")).isEmpty());
        EXPECT_EQ(linhasCaixa(), QStringList());
    }
    if (caso.emProcessamento()) {
        // Asked again while SEFAZ processes the lot: the receipt, nothing composed nor sent.
        const int recibos = lembra->recibos();
        EXPECT_TRUE(transmitirTexto().contains(QStringLiteral("ainda está processando o lote")));
        EXPECT_EQ(lembra->recibos(), recibos + 1);
        EXPECT_EQ(lembra->envios(), 1);
        // Beside each receipt at 105 the key is asked as well (it is unknown while processing).
        EXPECT_EQ(lembra->consultas(), 2);
    }
    caso.aposPrimeira(*lembra);
    if (!caso.primeiraAutoriza())
        EXPECT_EQ(transmitirTexto(), QStringLiteral("autorizada"));

    EXPECT_EQ(lembra->envios(), caso.envios());
    EXPECT_EQ(sequencia(), antes) << "a number was drawn";
    ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
    const QList<SefazQueLembra::Documento> naSefaz = lembra->documentos();
    ASSERT_EQ(naSefaz.size(), 1);
    const SefazQueLembra::Documento& autorizado = naSefaz.first();
    EXPECT_EQ(autorizado.chave, chave());
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
              QStringLiteral("FECHADO|100|SIM|%1|%2").arg(autorizado.chave, autorizado.nProt));
    EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), autorizado));
    EXPECT_EQ(linhasCaixa().size(), 1);
    EXPECT_EQ(saidasEstoque().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Tabela, LoteRecebidoNFeTest, ::testing::ValuesIn(kDestinosDoLote),
                         [](const ::testing::TestParamInfo<DestinoDoLote>& i) { return std::string(i.param.caso); });

// A document SEFAZ refused is no document of record: it is composed again, same key, and sent.
TEST_F(EmissaoFixture, RecusadaECompostaDeNovoSemConsultar)
{
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chave(), 225, "Rejeicao: Falha no Schema XML da NFe", "")));
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Rejeitada);
    SefazQueLembra lembra(sefaz, "/NFe_PR_H");
    presenter.answer(true);
    EXPECT_EQ(transmitir(), R::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lembra.consultas(), 0);
    EXPECT_EQ(lembra.documentos().value(0).chave, chave());
}

// The NF-e's number was voided at SEFAZ: refused 206, the sale leaves it (booked as a voided NF-e)
// and takes the next free number, on which the next transmission is authorised.
TEST_F(EmissaoFixture, NumeroInutilizadoEDeixadoEAProximaTransmissaoUsaOutro)
{
    SefazQueLembra lembra(sefaz, "/NFe_PR_H");
    lembra.inutilizar(55, 1, kNumero, kNumero);
    presenter.answer(true);
    ASSERT_EQ(transmitir(), R::Rejeitada);
    const int novo = venda(QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    EXPECT_GT(novo, kNumero);
    EXPECT_TRUE(venda(QStringLiteral("NFE_SITUACAOSEFAZ")).contains(QStringLiteral("passa a usar o número %1").arg(novo)))
        << venda(QStringLiteral("NFE_SITUACAOSEFAZ")).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_NF, MODELO, NFE_SITUACAOCODIGO FROM VENDAS WHERE NUMERO_NOTAFISCAL = %1")
                         .arg(kNumero)),
              QStringList{QStringLiteral("NFE|55|I")});
    presenter.answer(true);
    EXPECT_EQ(transmitir(), R::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lembra.autorizadosDoNumero(novo), 1);
    EXPECT_EQ(lembra.autorizadosDoNumero(kNumero), 0);
}

} // namespace
} // namespace tolv::test
