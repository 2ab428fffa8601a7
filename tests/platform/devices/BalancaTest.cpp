// The serial scale against a scale played on a pseudo-terminal: the answers and their codes, the
// time-out, the port opened and closed, and the model names of the settings.
#include "platform/devices/Balanca.h"
#include "platform/devices/DeviceError.h"
#include "support/BalancaFalsa.h"

#include <gtest/gtest.h>

using namespace tolv::devices;
using tolv::test::BalancaFalsa;

namespace {

// A fake scale on a pseudo-terminal plays one prepared answer, and the component under test must
// turn it into a weight or into the code that stands in its place. Each row gives the answer,
// whether it is framed, and the expected result. The fake is prepared before the component is
// given its port and activated, so the answer is ready when the request arrives. The tests after
// the table need no fake scale, as they cover model names and refusals.
struct CasoPeso
{
    const char* nome;
    const char* resposta; // what the scale sends back (empty: nothing)
    bool quadro;          // sent between STX and ETX
    double esperado;
};

class BalancaTest : public ::testing::TestWithParam<CasoPeso>
{
};

TEST_P(BalancaTest, AnswersTheWeightOrItsCode)
{
    const CasoPeso c = GetParam();
    BalancaFalsa falsa;
    // Without a pseudo-terminal there is no port to open, so the test stops here.
    ASSERT_FALSE(falsa.Porta().isEmpty());
    const QByteArray texto(c.resposta);
    falsa.Responder(c.quadro ? BalancaFalsa::Quadro(texto) : texto);

    TBalanca balanca;
    // Model and port must be set before Ativar, which throws when either is unusable.
    balanca.SetModelo(TModeloBalanca::balGenerica);
    balanca.SetPorta(falsa.Porta());
    balanca.SetVelocidade(9600);
    balanca.Ativar();
    // Codes come back through the same double as a weight, so a caller must compare with them
    // before using the result. The silent case has to wait out the limit passed here.
    EXPECT_DOUBLE_EQ(balanca.LePeso(200), c.esperado);
    // One reading sends one request, even when the answer is a code or never comes.
    EXPECT_EQ(falsa.Pedidos(), 1);
    balanca.Desativar();
    EXPECT_FALSE(balanca.Ativo());
    EXPECT_TRUE(falsa.PortaFechada());
}

// The last three digits are thousandths, so 01250 reads as 1.25. A letter among the digits and an
// answer without its frame both give PesoInvalido.
INSTANTIATE_TEST_SUITE_P(Respostas, BalancaTest,
                         ::testing::Values(CasoPeso{"Gramas", "01250", true, 1.25}, CasoPeso{"Zero", "00000", true, 0},
                                           CasoPeso{"Silencio", "", false, TBalanca::PesoTempoEsgotado},
                                           CasoPeso{"Instavel", "IIIII", true, TBalanca::PesoInstavel},
                                           CasoPeso{"Negativo", "NNNNN", true, TBalanca::PesoNegativo},
                                           CasoPeso{"Sobrecarga", "SSSSS", true, TBalanca::PesoSobrecarga},
                                           CasoPeso{"NaoNumerico", "0a25", true, TBalanca::PesoInvalido},
                                           CasoPeso{"SemQuadro", "012", false, TBalanca::PesoInvalido}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Balanca, ModelNamesOfTheSettings)
{
    // Surrounding blanks and letter case are ignored. An unknown name gives no value at all, which
    // keeps it apart from balNenhum, a valid choice.
    EXPECT_EQ(TBalanca::ModeloPorNome(QStringLiteral(" balnenhum ")), TModeloBalanca::balNenhum);
    EXPECT_EQ(TBalanca::ModeloPorNome(QStringLiteral("balToledo")), TModeloBalanca::balToledo);
    EXPECT_EQ(TBalanca::ModeloPorNome(QStringLiteral("balFilizola")), TModeloBalanca::balFilizola);
    EXPECT_EQ(TBalanca::ModeloPorNome(QStringLiteral("balGenerica")), TModeloBalanca::balGenerica);
    EXPECT_FALSE(TBalanca::ModeloPorNome(QStringLiteral("balXYZ")).has_value());
    EXPECT_EQ(TBalanca::NomeModelo(TModeloBalanca::balToledo), QStringLiteral("balToledo"));
}

TEST(Balanca, RefusesToReadWhenNotActiveOrWithoutModel)
{
    TBalanca balanca;
    EXPECT_THROW(balanca.LePeso(10), DeviceError);
    // Each step from here removes one cause of refusal, so the next throw has a different one:
    // first no model, then a missing device, then a name that is no serial port.
    balanca.SetPorta(QStringLiteral("/dev/pts/999999"));
    EXPECT_THROW(balanca.Ativar(), DeviceError) << "no model";
    balanca.SetModelo(TModeloBalanca::balToledo);
    EXPECT_THROW(balanca.Ativar(), DeviceError) << "no such device";
    balanca.SetPorta(QStringLiteral("saida.txt"));
    EXPECT_THROW(balanca.Ativar(), DeviceError) << "not a serial port";
}

} // namespace
