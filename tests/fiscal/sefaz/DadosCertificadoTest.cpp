/*
 * Checks how TDadosCertificado derives CNPJ, company name and issuing authority from the subject
 * and issuer strings of a certificate, and how TListaCertificados stores such records. The derived
 * values follow from setSubjectName and setIssuerName, so the tests set one string and read
 * several results.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/ssl/DadosCertificado.h"
#include "platform/core/Errors.h"

namespace tolv::fiscal::test {
namespace {

struct CasoNome
{
    const char* nome;
    QString subject;
    QString cnpj;
    QString razaoSocial;
};
void PrintTo(const CasoNome& c, std::ostream* os) { *os << c.nome; }

class NomesDoSubject : public ::testing::TestWithParam<CasoNome> {};

TEST_P(NomesDoSubject, CnpjERazaoSocial)
{
    const CasoNome& c = GetParam();
    TDadosCertificado dados;
    dados.setSubjectName(c.subject);
    EXPECT_EQ(dados.CNPJ(), c.cnpj);
    EXPECT_EQ(dados.RazaoSocial(), c.razaoSocial);
}

// The CN is split at its colon, name before and number after. An 11-digit CPF is also returned by
// CNPJ(), and the value stops at the comma before the next attribute. In "digitosErrados" the
// number ends in 99 instead of 81, so it is dropped while the name "LOJA" stays.
INSTANTIATE_TEST_SUITE_P(
    Casos, NomesDoSubject,
    ::testing::Values(
        CasoNome{"cnpj", "C=BR, O=ICP-Brasil, CN=LOJA TESTE LTDA:11222333000181", "11222333000181", "LOJA TESTE LTDA"},
        CasoNome{"cpfSeguidoDeAtributo", "CN=FULANO DE TAL:12345678909, OU=AR", "12345678909", "FULANO DE TAL"},
        CasoNome{"digitosErrados", "CN=LOJA:11222333000199", "", "LOJA"},
        CasoNome{"semDoisPontos", "CN=FULANO DE TAL, OU=AR, O=X", "", "FULANO DE TAL"},
        CasoNome{"semCN", "O=ICP-Brasil, OU=AR", "", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(DadosCertificado, CertificadoraAteRFB)
{
    TDadosCertificado dados;
    // The name is cut at the "RFB" inside the CN, giving "AC TESTE". The OU holds an earlier
    // "RFB", which must not be taken for the cut.
    dados.setIssuerName(QStringLiteral("C=BR, O=ICP-Brasil, OU=Secretaria da Receita Federal do Brasil - RFB, CN=AC TESTE RFB v5"));
    EXPECT_EQ(dados.Certificadora(), QStringLiteral("AC TESTE"));
    dados.setIssuerName(QStringLiteral("CN=AC Outra, O=ICP-Brasil"));
    EXPECT_EQ(dados.Certificadora(), QStringLiteral("AC Outra"));
}

TEST(DadosCertificado, ClearEsvaziaTudoMenosImpressaoDigital)
{
    TDadosCertificado dados;
    dados.setSubjectName(QStringLiteral("CN=LOJA TESTE LTDA:11222333000181"));
    dados.setNumeroSerie(QStringLiteral("0A"));
    dados.setThumbPrint(QStringLiteral("AB"));
    dados.setTipo(TSSLTipoCertificado::tpcA1);
    dados.Clear();
    EXPECT_TRUE(dados.SubjectName().isEmpty());
    EXPECT_TRUE(dados.CNPJ().isEmpty());
    EXPECT_TRUE(dados.RazaoSocial().isEmpty());
    EXPECT_TRUE(dados.NumeroSerie().isEmpty());
    EXPECT_EQ(dados.Tipo(), TSSLTipoCertificado::tpcDesconhecido);
    // The thumbprint survives Clear, so code that reuses a record must set it again itself.
    EXPECT_EQ(dados.ThumbPrint(), QStringLiteral("AB"));
}

TEST(ListaCertificados, IndiceForaDosLimites)
{
    TListaCertificados lista;
    lista.New().setNumeroSerie(QStringLiteral("01"));
    auto outro = std::make_unique<TDadosCertificado>();
    outro->setNumeroSerie(QStringLiteral("02"));
    // Add takes ownership through the unique_ptr and returns the new item's index, 1 after the one
    // made by New.
    EXPECT_EQ(lista.Add(std::move(outro)), 1);
    EXPECT_EQ(lista.Objects(1).NumeroSerie(), QStringLiteral("02"));
    EXPECT_THROW(lista.Objects(2), tolv::core::ArgumentError);
    EXPECT_THROW(lista.Objects(-1), tolv::core::ArgumentError);
    // Deleting moves later items down, so "02" goes from index 1 to 0 and indexes kept from before
    // are stale.
    lista.Delete(0);
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Objects(0).NumeroSerie(), QStringLiteral("02"));
}

} // namespace
} // namespace tolv::fiscal::test
