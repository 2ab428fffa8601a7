// An NF-e whose answer was lost, against a SEFAZ that remembers what it authorised: every retry
// falls in another minute (the clock is moved), so a document composed again would carry another
// exit time and digest. The kept signed document is the sale's: its query completes the issue, a
// failed query stops it with nothing written, and the sale ends with one authorised NF-e, stored
// as SEFAZ authorised it, closed once.
#include "EmissaoFixture.h"

#include "platform/core/Relogio.h"
#include "support/SefazQueLembra.h"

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
    lembra->perderRespostas(1);
    presenter.answer(true);
    EXPECT_ANY_THROW(transmitir());
    ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
    EXPECT_EQ(venda(QString::fromLatin1("STATUS, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|1|57"));

    lembra->recusarConsultas(GetParam().consultasRecusadas);
    for (int i = 0; i < GetParam().consultasRecusadas; ++i) {
        SCOPED_TRACE(i);
        presenter.answer(true);
        try {
            transmitir();
            ADD_FAILURE() << "the issue went on without SEFAZ's answer";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("não foi possível confirmar"))) << e.what();
        }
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
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << xml.fileName().toStdString();
    const QString guardado = QString::fromUtf8(xml.readAll());
    EXPECT_EQ(QRegularExpression(QStringLiteral("(<NFe[ >].*</NFe>)"), QRegularExpression::DotMatchesEverythingOption)
                  .match(guardado)
                  .captured(1)
                  .toUtf8(),
              autorizado.nfe);
    EXPECT_TRUE(guardado.contains(QStringLiteral("<nProt>%1</nProt>").arg(autorizado.nProt)));
    EXPECT_EQ(linhasCaixa().size(), 1);
    EXPECT_EQ(saidasEstoque().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Consultas, ReenvioNFeTest,
                         ::testing::Values(CasoReenvio{"ConsultaResponde", 0}, CasoReenvio{"ConsultaFalhaUmaVez", 1},
                                           CasoReenvio{"ConsultaFalhaDuasVezes", 2}),
                         [](const ::testing::TestParamInfo<CasoReenvio>& i) { return std::string(i.param.nome); });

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

} // namespace
} // namespace tolv::test
