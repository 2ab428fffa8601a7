/*
 * Looks up web-service addresses, SOAP actions and namespaces through TFiscalDFe and compares them
 * with literal expectations. A lookup composes a section name such as NFe_SP_P from model, state
 * and environment, and "Usar" in that section can send it on to another one. Tests that need
 * entries of their own write a catalogue file before their first lookup; the others read the
 * built-in one. Failure cases compare the complete message, so a change of wording in the
 * component shows up here.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"

#include <QRegularExpression>

namespace tolv::fiscal::test {
namespace {

// A component with the NF-e settings tree and the built-in catalogue "FiscalNFeServicos".
class Componente : public SefazTest
{
protected:
    // The factory receives the component and passes its address to the settings tree, so the tree
    // knows its owner from the start.
    Componente() : dfe([](TFiscalDFe& d) { return std::make_unique<TConfiguracoesNFe>(&d); }) {}

    QString url(const QString& modelo, const QString& uf, TFiscalTipoAmbiente ambiente, const QString& servico,
                double versao = 4.00)
    {
        return dfe.LerURLDeParams(modelo, uf, ambiente, servico, versao);
    }
    // A catalogue file in place of the built-in one.
    void catalogo(const QByteArray& texto) { gravar(dfe.Configuracoes().Arquivos().IniServicos(), texto); }

    TFiscalDFe dfe;
};

struct CasoServico
{
    const char* nome;
    const char* modelo;
    const char* uf;
    TFiscalTipoAmbiente ambiente;
    const char* servico;
    QString url;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoServico; without it a failing case would be shown as raw bytes.
void PrintTo(const CasoServico& c, std::ostream* os) { *os << c.nome; }

// SefazTest already brings in testing::Test, so only WithParamInterface is added; TestWithParam
// would add a second Test base.
class Catalogo : public Componente, public ::testing::WithParamInterface<CasoServico> {};

TEST_P(Catalogo, EnderecoDoServico)
{
    const CasoServico& c = GetParam();
    EXPECT_EQ(url(c.modelo, c.uf, c.ambiente, c.servico), c.url);
}

constexpr auto P = TFiscalTipoAmbiente::taProducao;
constexpr auto H = TFiscalTipoAmbiente::taHomologacao;

// The first row writes the service as "NfeAutorizacao", and VersaoPedidaAcimaAchaAMaiorAbaixo gets
// the same SP address with "NFeAutorizacao": the case of that letter must not matter. gtest wants
// unique case names made of letters, digits and underscores, hence the compact nome values.
INSTANTIATE_TEST_SUITE_P(
    Casos, Catalogo,
    ::testing::Values(
        CasoServico{"spProprio", "NFe", "SP", P, "NfeAutorizacao", "https://nfe.fazenda.sp.gov.br/ws/nfeautorizacao4.asmx"},
        CasoServico{"acPeloSvrs", "NFe", "AC", H, "NFeAutorizacao",
                    "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"},
        CasoServico{"nfceBaPeloSvrs", "NFCe", "BA", P, "NFeAutorizacao",
                    "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"},
        CasoServico{"svcAnPropria", "NFe", "SVC-AN", P, "NFeAutorizacao",
                    "https://www.sefazvirtual.fazenda.gov.br/NFeAutorizacao4/NFeAutorizacao4.asmx"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Componente, QrCodeSemVersao)
{
    // The 0 replaces the helper's default of 4.00, because this address is looked up without a
    // service version.
    EXPECT_EQ(url("NFCe", "SP", H, "URL-QRCode", 0), QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"));
}

TEST_F(Componente, VersaoPedidaAcimaAchaAMaiorAbaixo)
{
    // Goes in as the version wanted and comes back as the version of the entry used: 4.10 in, 4.00
    // out.
    double versao = 4.10;
    QString endereco;
    dfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), P, QStringLiteral("NFeAutorizacao"), versao, endereco);
    EXPECT_DOUBLE_EQ(versao, 4.00);
    EXPECT_EQ(endereco, QStringLiteral("https://nfe.fazenda.sp.gov.br/ws/nfeautorizacao4.asmx"));
}

// Bahia's NF-e sections name the section of their SOAP actions; no other section names one, so
// elsewhere the clients build the action from the service's namespace.
TEST_F(Componente, AcaoSoapDaBahiaVemDoCatalogo)
{
    struct Caso
    {
        const char* uf;
        TFiscalTipoAmbiente ambiente;
        const char* servico;
        const char* acao;
    };
    const Caso casos[] = {
        {"BA", P, "NFeAutorizacao", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote"},
        {"BA", H, "NfeConsultaProtocolo", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF"},
        {"BA", H, "RecepcaoEvento", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento"},
        {"SP", P, "NFeAutorizacao", ""},
        {"AC", P, "NFeAutorizacao", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.servico);
        // Set again for each row, because the call takes it by reference and can overwrite it with
        // the version found.
        double versao = 4.00;
        QString endereco, servico, acao;
        dfe.LerServicoDeParams(QStringLiteral("NFe"), QString::fromLatin1(c.uf), c.ambiente,
                               QString::fromLatin1(c.servico), versao, endereco, servico, acao);
        EXPECT_TRUE(endereco.startsWith(QStringLiteral("https://")));
        EXPECT_EQ(acao, QString::fromLatin1(c.acao));
        // Empty for Bahia as well: the catalogue gives an action there, but no service namespace.
        EXPECT_TRUE(servico.isEmpty());
    }
}

TEST_F(Componente, SecoesDeNamespaceEAcaoDaVersao4)
{
    dfe.LerParamsIni(true);
    const QString texto = dfe.Configuracoes().WebServices().Params;
    // MultilineOption lets ^ and $ match at each line, so this counts the lines that are wholly a
    // [section] header. Adding or removing a section of the built-in catalogue means changing 127.
    EXPECT_EQ(texto.count(QRegularExpression(QStringLiteral("^\\[[^]]+\\]$"),
                                             QRegularExpression::MultilineOption)),
              127);
    double versao = 0;
    QString ns;
    for (const char* secao : {"WSDL_V4", "WSDL_V4_SP"}) {
        versao = 4.00;
        dfe.LerDeParams(QString::fromLatin1(secao), QStringLiteral("NFeAutorizacao"), versao, ns);
        EXPECT_EQ(ns, QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4")) << secao;
    }
    for (const char* secao : {"SOAP_V4", "SOAP_V4_SP", "SOAP_V4_BA"}) {
        versao = 2.00;
        dfe.LerDeParams(QString::fromLatin1(secao), QStringLiteral("NfeConsultaCadastro"), versao, ns);
        EXPECT_EQ(ns, QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4/consultaCadastro"))
            << secao;
    }
    versao = 1.01;
    // ns still holds the consultaCadastro action from the loop above, so the empty result also
    // proves that a lookup without a match clears its output.
    dfe.LerDeParams(QStringLiteral("SOAP_V4_BA"), QStringLiteral("NFeDistribuicaoDFe"), versao, ns);
    EXPECT_TRUE(ns.isEmpty());
}

TEST_F(Componente, TodaUFAutorizaNosDoisModelosENosDoisAmbientes)
{
    const char* const ufs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                               "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    // 27 states, 2 models and 2 environments make 108 lookups. A gap in the catalogue would
    // surface as an exception or as an address without the https prefix.
    for (const char* modelo : {"NFe", "NFCe"})
        for (const char* uf : ufs)
            for (const auto ambiente : {P, H}) {
                SCOPED_TRACE(std::string(modelo) + " " + uf);
                EXPECT_TRUE(url(modelo, uf, ambiente, "NFeAutorizacao").startsWith(QStringLiteral("https://")));
            }
}

TEST_F(Componente, SecaoInexistente)
{
    EXPECT_EQ(erroDe([&] { url("NFe", "XX", P, "NFeAutorizacao"); }),
              QStringLiteral("Sessão \"NFe_XX_P\", não encontrada no arquivo \"FiscalNFeServicos\""));
    // An empty model or state gets a message of its own instead of one about a malformed section
    // name.
    EXPECT_EQ(erroDe([&] { url("", "SP", P, "NFeAutorizacao"); }), QStringLiteral("ModeloDFe não pode ser vazio"));
    EXPECT_EQ(erroDe([&] { url("NFe", "", P, "NFeAutorizacao"); }), QStringLiteral("UF não pode ser vazia"));
}

TEST_F(Componente, ArquivoDoCatalogoTemPrecedencia)
{
    // A key joins service and version, the latter with two decimals: NFeAutorizacao_4.00.
    catalogo("[NFe_SP_P]\nNFeAutorizacao_4.00=https://127.0.0.1:8443/autorizacao\n");
    EXPECT_EQ(url("NFe", "SP", P, "NFeAutorizacao"), QStringLiteral("https://127.0.0.1:8443/autorizacao"));
}

TEST_F(Componente, RedirecionamentoCircular)
{
    // SP sends the lookup to XX and XX sends it back; the message names the section reached for
    // the second time, not the one holding the last redirect.
    catalogo("[NFe_SP_P]\nUsar=NFe_XX_P\n[NFe_XX_P]\nUsar=NFe_SP_P\n");
    EXPECT_EQ(erroDe([&] { url("NFe", "SP", P, "NFeAutorizacao"); }),
              QStringLiteral("Redirecionamento circular detectado: Sessão \"NFe_SP_P\" no arquivo \"FiscalNFeServicos\""));
}

// "NFe_SP_P" is a part of the name "NFe_SP_P_X_P" visited before it, yet another section.
TEST_F(Componente, NomeContidoEmOutroNaoEhCiclo)
{
    // The state "SP_P_X" yields NFe_SP_P_X_P, which leads to NFe_SP_P and then to NFe_OK_P.
    // Visited sections must be compared by whole name: a substring search would take the second
    // step for a cycle.
    catalogo("[NFe_SP_P_X_P]\nUsar=NFe_SP_P\n[NFe_SP_P]\nUsar=NFe_OK_P\n[NFe_OK_P]\nNFeAutorizacao_4.00=https://ok\n");
    EXPECT_EQ(url("NFe", "SP_P_X", P, "NFeAutorizacao"), QStringLiteral("https://ok"));
}

TEST_F(Componente, ServicoSemEnderecoNemRedirecionamento)
{
    // The section exists but has neither the service nor "Usar", so the message is about the URL
    // and not about a missing section. It still calls the catalogue FiscalNFeServicos although a
    // file supplied the text.
    catalogo("[NFe_SP_P]\nNfeStatusServico_4.00=https://status\n");
    EXPECT_EQ(erroDe([&] { url("NFe", "SP", P, "NFeAutorizacao"); }),
              QStringLiteral("URL para o serviço \"NFeAutorizacao\" não encontrada na sessão \"NFe_SP_P\" no arquivo "
                             "\"FiscalNFeServicos\""));
}

} // namespace
} // namespace tolv::fiscal::test
