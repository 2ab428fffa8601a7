// The company's certificate password and CSC read in clear from their scrambled columns.
#include "app/configuracao/Criptografia.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SegredosEmpresa.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace tolv;
using app::TCriptografia;
using app::TSegredosEmpresa;

namespace {

class SegredosEmpresaTest : public ::testing::Test
{
protected:
    void SetUp() override { TCriptografia::DefinirChavePadrao(QStringLiteral("chave-da-loja-0123456789abcdefgh")); }
    void TearDown() override { TCriptografia::DefinirChavePadrao(QString()); }
};

TEST_F(SegredosEmpresaTest, ScrambledColumnsReadInClear)
{
    app::TDadosEmpresa empresa;
    empresa.NFE_CERTIFICADO_SENHA = TCriptografia::Criptografar(QStringLiteral("s3nh@ do A1"));
    empresa.NFCE_CSC = TCriptografia::Criptografar(QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123"));
    const TSegredosEmpresa segredos = TSegredosEmpresa::Ler(empresa);
    EXPECT_EQ(segredos.SenhaCertificado, QStringLiteral("s3nh@ do A1"));
    EXPECT_EQ(segredos.CSC, QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123"));

    empresa.NFE_CERTIFICADO_SENHA.clear();
    empresa.NFCE_CSC = QStringLiteral("  ");
    const TSegredosEmpresa vazios = TSegredosEmpresa::Ler(empresa);
    EXPECT_TRUE(vazios.SenhaCertificado.isEmpty());
    EXPECT_TRUE(vazios.CSC.isEmpty());
}

TEST_F(SegredosEmpresaTest, ColumnThatIsNotScrambledTextNamesTheSetting)
{
    app::TDadosEmpresa empresa;
    empresa.NFCE_CSC = QStringLiteral("CSC-EM-CLARO!");
    try {
        TSegredosEmpresa::Ler(empresa);
        FAIL() << "sem exceção";
    } catch (const core::ConversionError& erro) {
        EXPECT_TRUE(QString::fromUtf8(erro.what()).startsWith(QStringLiteral("O Token CSC da NFC-e"))) << erro.what();
    }
}

} // namespace
