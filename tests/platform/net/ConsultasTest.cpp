/*
 * Checks postcode and company lookups from the service call down to the filled record, with
 * requests going to a loopback server. A test registers canned answers by path prefix, sets a
 * municipality locator if it needs one, calls the service, then compares the record and the paths
 * the server saw. The services and the locator are shared by the whole process, so the fixture
 * redirects the services before each test and resets everything afterwards. Tests outside the
 * fixture cover text functions and instance handling, need no server and release the services
 * themselves.
 */
#include "support/LoopbackServer.h"
#include "NetTestSupport.h"

#include "platform/net/CEPService.h"
#include "platform/net/CNPJService.h"
#include "platform/net/LocalizadorMunicipio.h"

#include <QMap>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tolv::net::test {
namespace {

const QByteArray kViaCep = R"({"cep":"01310-100","logradouro":"Avenida Paulista","complemento":"de 612 a 1510 - lado par",
 "unidade":"","bairro":"Bela Vista","localidade":"São Paulo","uf":"SP","estado":"São Paulo","regiao":"Sudeste",
 "ibge":"3550308","gia":"1004","ddd":"11","siafi":"7107"})";

// Values here need tidying before they reach the record: a blank after the street, a dotted
// postcode, day-first dates and a filler secondary activity. There is no IBGE code, so the
// municipality can only be found by name and state.
const QByteArray kReceitaWS = R"({"abertura":"15/03/2010","situacao":"ATIVA","tipo":"MATRIZ","nome":"EMPRESA MODELO LTDA",
 "fantasia":"MODELO","natureza_juridica":"206-2 - Sociedade Empresária Limitada",
 "atividade_principal":[{"code":"47.51-2-01","text":"Comércio varejista de informática"}],
 "atividades_secundarias":[{"code":"00.00-0-00","text":"Não informada"}],
 "logradouro":"R DAS FLORES ","numero":"100","complemento":"SALA 2","municipio":"RIO DE JANEIRO","bairro":"CENTRO",
 "uf":"RJ","cep":"20.010-000","email":"contato@modelo.com.br","telefone":"(21) 2222-3333","data_situacao":"20/05/2015",
 "cnpj":"11.222.333/0001-81","status":"OK"})";

// The same company in another shape: ISO dates, bare digits for postcode and telephone, numeric
// activity codes, the street type in its own field and a null e-mail. It carries two municipality
// codes, 7107 and 3550308; the record must take the second.
const QByteArray kBrasilAPI = R"({"cnpj":"11222333000181","razao_social":"EMPRESA MODELO LTDA","nome_fantasia":"",
 "data_inicio_atividade":"2010-03-15","descricao_situacao_cadastral":"ATIVA","data_situacao_cadastral":"2015-05-20",
 "descricao_tipo_de_logradouro":"AVENIDA","logradouro":"PAULISTA","numero":"1000","complemento":"ANDAR 4",
 "bairro":"BELA VISTA","municipio":"SAO PAULO","uf":"SP","cep":"01311902","codigo_municipio":7107,
 "codigo_municipio_ibge":3550308,"ddd_telefone_1":"1123851939","email":null,"cnae_fiscal":4751201,
 "cnae_fiscal_descricao":"Comércio varejista de informática",
 "cnaes_secundarios":[{"codigo":6201501,"descricao":"Desenvolvimento de programas"},{"codigo":9511800,"descricao":"Reparação de computadores"}],
 "natureza_juridica":"Sociedade Empresária Limitada","codigo_natureza_juridica":2062})";

// Has no trade name, address, telephone or e-mail fields, and the lookup must still succeed with
// it. Its IBGE code differs from the one in kBrasilAPI, which lets a locator fail for one provider
// and work for the other.
const QByteArray kMinhaReceita = R"({"cnpj":"11222333000181","razao_social":"EMPRESA MODELO LTDA",
 "data_inicio_atividade":"2010-03-15","descricao_situacao_cadastral":"ATIVA","municipio":"CURITIBA","uf":"PR",
 "codigo_municipio_ibge":4106902,"cnae_fiscal":4751201,"cnae_fiscal_descricao":"Comércio varejista de informática",
 "cnaes_secundarios":[]})";

FakeResponse resposta(int status, const QByteArray& body)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    return r;
}

// One loopback HTTPS server standing in for every lookup service, each under its own path prefix.
class ConsultasTest : public TrustingHomeTest
{
protected:
    void SetUp() override
    {
        TrustingHomeTest::SetUp();
        TCEPService::GetInstance().FiscalCEP().SetUrlBase(server.baseUrl() + QStringLiteral("/viacep"));
        TFiscalConsultaCNPJ& c = TCNPJService::GetInstance().ConsultaCNPJ();
        // This base ends in a slash and the two below do not. The paths expected in
        // ProvidersAreAskedInOrderUntilOneAnswers have single slashes for all three, so joining
        // must cope with either form.
        c.SetUrlBase(TProvedorConsultaCNPJ::cwsReceitaWS, server.baseUrl() + QStringLiteral("/receitaws/"));
        c.SetUrlBase(TProvedorConsultaCNPJ::cwsBrasilAPI, server.baseUrl() + QStringLiteral("/brasilapi"));
        c.SetUrlBase(TProvedorConsultaCNPJ::cwsMinhaReceita, server.baseUrl() + QStringLiteral("/minhareceita"));
    }
    void TearDown() override
    {
        // Releasing drops the redirected base URLs, so the next test starts from the default
        // addresses. It happens while the server still exists, because the fixture's members are
        // destroyed after TearDown.
        TCEPService::ReleaseInstance();
        TCNPJService::ReleaseInstance();
        // Some locators capture locals of the test body by reference; one left installed could be
        // called by a later test's lookup when those locals are gone.
        DefinirLocalizadorMunicipio({});
    }

    // Answers by path prefix; anything not set answers 404.
    void answer(const QString& prefix, int status, const QByteArray& body)
    {
        // The handler reads the same map while the server runs, hence the lock. Setting a prefix
        // again overwrites its answer, which is how the tables change the reply from case to case.
        const QMutexLocker lock(&mutex);
        answers[prefix] = resposta(status, body);
    }
    // Paths in order of arrival since the server was built, not since the last case, so a loop
    // must note the count beforehand and skip that many.
    QStringList pathsAsked() const
    {
        QStringList paths;
        for (const SeenRequest& r : server.requests())
            paths << QString::fromUtf8(r.target);
        return paths;
    }

    QMutex mutex;
    QMap<QString, FakeResponse> answers;
    // Must stay the last member: its handler uses mutex and answers through this, so they have to
    // be constructed before it and destroyed after it.
    FakeHttpServer server{[this](const SeenRequest& request) {
                              const QMutexLocker lock(&mutex);
                              // QMap iterates in key order and the first matching prefix wins, so
                              // of two overlapping prefixes the shorter hides the longer:
                              // "/viacep/" sorts before "/viacep/ws/".
                              for (auto it = answers.cbegin(); it != answers.cend(); ++it)
                                  if (QString::fromUtf8(request.target).startsWith(it.key()))
                                      return it.value();
                              return resposta(404, R"({"message":"não encontrado"})");
                          },
                          TestPki::get().novoContextoServidor(TestPki::Servidor::Confiavel)};
};

// ---- postcodes ----

TEST(CEPServiceTexto, CleansChecksAndFormats)
{
    TCEPService& s = TCEPService::GetInstance();
    // Validity depends on the digits left after cleaning: "01.310-100" leaves eight and passes,
    // "1310-100" leaves seven and "013101000" nine. Formatting puts the hyphen after the fifth
    // digit, but gives the invalid inputs back unchanged.
    struct Case
    {
        const char* entrada;
        bool valido;
        const char* formatado;
    } cases[] = {
        {"01310-100", true, "01310-100"},
        {"01310100", true, "01310-100"},
        {"01.310-100", true, "01310-100"},
        {"1310-100", false, "1310-100"},
        {"013101000", false, "013101000"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(s.ValidarCEP(QString::fromUtf8(c.entrada)), c.valido);
        EXPECT_EQ(s.FormatarCEP(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.formatado));
    }
    EXPECT_EQ(s.LimparCEP(QStringLiteral(" 01.310-100x")), QStringLiteral("01310100"));
    TCEPService::ReleaseInstance();
}

TEST_F(ConsultasTest, PostcodeFoundWithItsMunicipality)
{
    answer(QStringLiteral("/viacep/ws/01310100/json/"), 200, kViaCep);
    QList<int> ibgeAsked;
    // The lookup by code knows one municipality and records what it was asked. The lookup by name
    // throws, so falling through to it after the code was found cannot pass unnoticed.
    DefinirLocalizadorMunicipio({[&](int codigo) { ibgeAsked << codigo; return codigo == 3550308 ? 3550308 : 0; },
                                 [](const QString&, const QString&) -> int { throw std::logic_error("não devia ser chamado"); }});

    TCEPDados dados;
    dados.IDCidade = 77; // whatever was there before is cleared
    TCEPService::GetInstance().BuscarCEP(QStringLiteral("01.310-100"), dados);

    EXPECT_TRUE(dados.Sucesso) << dados.MensagemErro.toStdString();
    EXPECT_EQ(dados.CEP, QStringLiteral("01310-100"));
    EXPECT_EQ(dados.Logradouro, QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(dados.Complemento, QStringLiteral("de 612 a 1510 - lado par"));
    EXPECT_EQ(dados.Bairro, QStringLiteral("Bela Vista"));
    EXPECT_EQ(dados.Cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(dados.UF, QStringLiteral("SP"));
    EXPECT_EQ(dados.IBGE, QStringLiteral("3550308"));
    EXPECT_EQ(dados.IDCidade, 3550308);
    EXPECT_EQ(ibgeAsked, QList<int>{3550308});
    EXPECT_EQ(pathsAsked(), QStringList{QStringLiteral("/viacep/ws/01310100/json/")});
}

TEST_F(ConsultasTest, PostcodeMunicipalityMissingByCodeIsFoundByName)
{
    answer(QStringLiteral("/viacep/"), 200, kViaCep);
    struct Case
    {
        const char* nome;
        int idPorNome;
    } cases[] = {{"found by name", 9001}, {"found nowhere", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        QStringList nomes;
        DefinirLocalizadorMunicipio({[](int) { return 0; },
                                     [&](const QString& nome, const QString& uf) {
                                         nomes << nome + QLatin1Char('/') + uf;
                                         return c.idPorNome;
                                     }});
        TCEPDados dados;
        TCEPService::GetInstance().BuscarCEP(QStringLiteral("01310100"), dados);
        EXPECT_TRUE(dados.Sucesso);
        // An address without a known municipality is still a success: in the second case both
        // lookups give 0, the id stays 0 and Sucesso is true.
        EXPECT_EQ(dados.IDCidade, c.idPorNome);
        // The name is put in upper case, accents included, before the locator sees it: "São Paulo"
        // with "SP" arrives as "SÃO PAULO/SP". The single entry also shows that it is tried once
        // per lookup.
        EXPECT_EQ(nomes, QStringList{QStringLiteral("SÃO PAULO/SP")});
    }
}

TEST_F(ConsultasTest, PostcodeFailuresComeBackAsMessages)
{
    // Rows differ in where the lookup stops: before the request, at the service's own not-found
    // flag (a JSON true or the string "true"), at the HTTP status, at parsing, or at the
    // municipality query. The first row has a good answer ready, so only validation can make it
    // fail.
    struct Case
    {
        const char* nome;
        const char* cep;
        int status;
        QByteArray body;
        bool bancoFalha;
        const char* mensagem;   // the whole message, or its start when it ends in "..."
        bool perguntou;
    } cases[] = {
        {"invalid postcode", "1310-100", 200, kViaCep, false, "CEP inválido. Formato esperado: 00000-000 ou 00000000", false},
        {"unknown postcode", "99999999", 200, R"({"erro": true})", false, "CEP não encontrado", true},
        {"unknown postcode, older answer", "99999999", 200, R"({"erro": "true"})", false, "CEP não encontrado", true},
        {"service failing", "01310100", 500, "falhou", false, "Erro ao buscar CEP: ...", true},
        {"answer that is not JSON", "01310100", 200, "<html>", false, "Erro ao buscar CEP: ...", true},
        {"database failing", "01310100", 200, kViaCep, true,
         "Erro ao buscar CEP: Erro ao buscar ID da cidade por IBGE: banco fora do ar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        answer(QStringLiteral("/viacep/"), c.status, c.body);
        // The thrown text comes back behind two prefixes, the outer one for the postcode search
        // and the inner one for the IBGE query. The empty name function is not reached, since the
        // query by code throws first.
        if (c.bancoFalha)
            DefinirLocalizadorMunicipio({[](int) -> int { throw core::Error(QStringLiteral("banco fora do ar")); }, {}});
        else
            DefinirLocalizadorMunicipio({});
        const qsizetype antes = server.requests().size();

        TCEPDados dados;
        TCEPService::GetInstance().BuscarCEP(QString::fromUtf8(c.cep), dados);

        EXPECT_FALSE(dados.Sucesso);
        const QString esperado = QString::fromUtf8(c.mensagem);
        // chopped(3) takes off the dots, so "Erro ao buscar CEP: ..." is compared as "Erro ao
        // buscar CEP: " and whatever cause follows is left unchecked.
        if (esperado.endsWith(QStringLiteral("...")))
            EXPECT_TRUE(dados.MensagemErro.startsWith(esperado.chopped(3))) << dados.MensagemErro.toStdString();
        else
            EXPECT_EQ(dados.MensagemErro, esperado);
        // In the database case the service had already sent a full address; none of it may remain
        // in a failed record.
        EXPECT_TRUE(dados.Logradouro.isEmpty());
        EXPECT_EQ(dados.IDCidade, 0);
        EXPECT_EQ(server.requests().size() > antes, c.perguntou);
    }
}

// ---- companies ----

TEST(CNPJServiceTexto, CheckDigitsAndFormat)
{
    TCNPJService& s = TCNPJService::GetInstance();
    // Worked for 112223330001: the weights 5,4,3,2,9,8,7,6,5,4,3,2 give the sum 102, remainder 3
    // by 11, so the first digit is 11 - 3 = 8. With that 8 appended and the weights starting at 6,
    // the sum is 120, remainder 10, so the second is 1. Fourteen zeros give 0 and 0, hence the
    // separate rule for equal digits; fourteen ones fail the sums anyway, as they would need an 8.
    struct Case
    {
        const char* entrada;
        bool valido;
    } cases[] = {
        {"11222333000181", true},
        {"11.222.333/0001-81", true},
        {"11.222.333/0001-80", false}, // wrong second check digit
        {"11.222.333/0001-71", false}, // wrong first check digit
        {"00000000000000", false},     // fourteen equal digits, although their check digits compute
        {"11111111111111", false},
        {"99999999999999", false},
        {"1122233300018", false},
        {"112223330001811", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(s.ValidarCNPJ(QString::fromUtf8(c.entrada)), c.valido);
    }
    EXPECT_EQ(s.LimparCNPJ(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
    EXPECT_EQ(s.FormatarCNPJ(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(s.FormatarCNPJ(QStringLiteral("1122233300018")), QStringLiteral("1122233300018"));
    TCNPJService::ReleaseInstance();
}

TEST_F(ConsultasTest, ProvidersAreAskedInOrderUntilOneAnswers)
{
    // This refusal arrives with HTTP 200, so the status inside the JSON has to be read to know
    // that the provider has no record.
    const QByteArray naoEncontrado = R"({"status":"ERROR","message":"CNPJ rejeitado pela Receita Federal"})";
    // A row gives the three replies in the order the providers are asked, then the expected
    // source. In the first row the later providers have good answers ready too, so a count of 1
    // proves that the search stops at the first success.
    struct Case
    {
        const char* nome;
        int rwsStatus;
        QByteArray rws;
        int bapiStatus;
        QByteArray bapi;
        int mrStatus;
        QByteArray mr;
        const char* provedor;  // empty: none answered
        int perguntas;
    } cases[] = {
        {"first answers", 200, kReceitaWS, 200, kBrasilAPI, 200, kMinhaReceita, "ReceitaWS", 1},
        {"first fails with 500", 500, "erro", 200, kBrasilAPI, 200, kMinhaReceita, "BrasilAPI", 2},
        {"first rate-limited", 429, "", 200, kBrasilAPI, 200, kMinhaReceita, "BrasilAPI", 2},
        {"first answers garbage", 200, "<html>manutenção</html>", 200, kBrasilAPI, 200, kMinhaReceita, "BrasilAPI", 2},
        {"first does not know it, second fails", 200, naoEncontrado, 404, R"({"message":"não encontrado"})", 200, kMinhaReceita,
         "MinhaReceita", 3},
        {"none answers", 500, "", 503, "", 500, "", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        answer(QStringLiteral("/receitaws/"), c.rwsStatus, c.rws);
        answer(QStringLiteral("/brasilapi/"), c.bapiStatus, c.bapi);
        answer(QStringLiteral("/minhareceita/"), c.mrStatus, c.mr);
        const qsizetype antes = server.requests().size();

        TCNPJDados dados;
        TCNPJService::GetInstance().ConsultarCNPJ(QStringLiteral("11.222.333/0001-81"), dados);

        const QString provedor = QString::fromUtf8(c.provedor);
        EXPECT_EQ(dados.ProvedorUtilizado, provedor);
        EXPECT_EQ(dados.Sucesso, !provedor.isEmpty());
        if (provedor.isEmpty()) {
            // This general text is for the case where no provider gave a usable answer. When
            // answers came but could not be turned into a record, the last error is quoted
            // instead, as RecordThatCannotBeFilledMovesOnToTheNextProvider shows.
            EXPECT_EQ(dados.MensagemErro, QStringLiteral("Não foi possível consultar o CNPJ. Todos os serviços estão "
                                                         "indisponíveis no momento. Tente novamente em alguns instantes."));
            EXPECT_TRUE(dados.RazaoSocial.isEmpty());
        } else {
            EXPECT_TRUE(dados.MensagemErro.isEmpty());
            EXPECT_EQ(dados.RazaoSocial, QStringLiteral("EMPRESA MODELO LTDA"));
            EXPECT_EQ(dados.CNPJ, QStringLiteral("11.222.333/0001-81"));
        }
        // After skipping earlier cases, the rest must equal the first entries of emOrdem: for
        // perguntas 2, exactly the ReceitaWS and BrasilAPI paths, in that order and without
        // repeats.
        const QStringList paths = pathsAsked().mid(antes);
        const QStringList emOrdem = {QStringLiteral("/receitaws/v1/cnpj/11222333000181"),
                                     QStringLiteral("/brasilapi/api/cnpj/v1/11222333000181"),
                                     QStringLiteral("/minhareceita/11222333000181")};
        EXPECT_EQ(paths, emOrdem.mid(0, c.perguntas));
    }
}

TEST_F(ConsultasTest, OpenDataAnswerFillsTheRecord)
{
    answer(QStringLiteral("/receitaws/"), 500, "");
    answer(QStringLiteral("/brasilapi/"), 200, kBrasilAPI);
    // Passing 7107 would get 0 here, so IDCidade below also proves which of the two codes was
    // used.
    DefinirLocalizadorMunicipio({[](int codigo) { return codigo == 3550308 ? 3550308 : 0; }, {}});

    TCNPJDados dados;
    TCNPJService::GetInstance().ConsultarCNPJ(QStringLiteral("11222333000181"), dados);

    ASSERT_TRUE(dados.Sucesso) << dados.MensagemErro.toStdString();
    EXPECT_EQ(dados.ProvedorUtilizado, QStringLiteral("BrasilAPI"));
    EXPECT_EQ(dados.CNPJ, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(dados.NomeFantasia, QString());
    EXPECT_EQ(dados.DataAbertura.date(), QDate(2010, 3, 15));
    EXPECT_EQ(dados.Situacao, QStringLiteral("ATIVA"));
    EXPECT_EQ(dados.DataSituacao.date(), QDate(2015, 5, 20));
    EXPECT_EQ(dados.Logradouro, QStringLiteral("AVENIDA PAULISTA"));
    EXPECT_EQ(dados.Numero, QStringLiteral("1000"));
    EXPECT_EQ(dados.Complemento, QStringLiteral("ANDAR 4"));
    EXPECT_EQ(dados.Bairro, QStringLiteral("BELA VISTA"));
    EXPECT_EQ(dados.Cidade, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(dados.UF, QStringLiteral("SP"));
    EXPECT_EQ(dados.CEP, QStringLiteral("01311-902"));
    EXPECT_EQ(dados.IBGE_Municipio, QStringLiteral("3550308")); // the IBGE code, not the tax office's
    EXPECT_EQ(dados.IDCidade, 3550308);
    // The ten digits 1123851939 split into area code 11 and the halves 2385 and 1939.
    EXPECT_EQ(dados.Telefone, QStringLiteral("(11) 2385-1939"));
    EXPECT_EQ(dados.Email, QString());
    EXPECT_EQ(dados.CodigoAtividadePrincipal, QStringLiteral("47.51-2-01 Comércio varejista de informática"));
    // The principal activity comes first and the secondary ones follow after a bar, separated by
    // commas. Without secondary activities the "Secundários" part is absent, as the ReceitaWS test
    // shows.
    EXPECT_EQ(dados.AtividadePrincipal,
              QStringLiteral("47.51-2-01 Comércio varejista de informática | Secundários: "
                             "62.01-5-01 Desenvolvimento de programas, 95.11-8-00 Reparação de computadores"));
    // Code 2062 becomes 206-2 and goes before the description, giving the same text that ReceitaWS
    // sends ready-made.
    EXPECT_EQ(dados.NaturezaJuridica, QStringLiteral("206-2 - Sociedade Empresária Limitada"));
}

TEST_F(ConsultasTest, ReceitaWSAnswerFillsTheRecordAndFindsTheCityByName)
{
    answer(QStringLiteral("/receitaws/"), 200, kReceitaWS);
    QStringList nomes;
    DefinirLocalizadorMunicipio({[](int) { return 0; },
                                 [&](const QString& nome, const QString& uf) {
                                     nomes << nome + QLatin1Char('/') + uf;
                                     return 3304557;
                                 }});

    TCNPJDados dados;
    TCNPJService::GetInstance().ConsultarCNPJ(QStringLiteral("11222333000181"), dados);

    ASSERT_TRUE(dados.Sucesso) << dados.MensagemErro.toStdString();
    EXPECT_EQ(dados.ProvedorUtilizado, QStringLiteral("ReceitaWS"));
    EXPECT_EQ(dados.NomeFantasia, QStringLiteral("MODELO"));
    EXPECT_EQ(dados.DataAbertura.date(), QDate(2010, 3, 15));
    EXPECT_EQ(dados.DataSituacao.date(), QDate(2015, 5, 20));
    EXPECT_EQ(dados.Logradouro, QStringLiteral("R DAS FLORES"));
    EXPECT_EQ(dados.CEP, QStringLiteral("20010-000"));
    // The id found by name goes to IDCidade only; this field stays empty because the answer
    // brought no code.
    EXPECT_EQ(dados.IBGE_Municipio, QString());
    EXPECT_EQ(dados.IDCidade, 3304557);
    EXPECT_EQ(nomes, QStringList{QStringLiteral("RIO DE JANEIRO/RJ")});
    EXPECT_EQ(dados.Email, QStringLiteral("contato@modelo.com.br"));
    EXPECT_EQ(dados.Telefone, QStringLiteral("(21) 2222-3333"));
    // "00.00-0-00 Não informada" is no secondary activity.
    EXPECT_EQ(dados.AtividadePrincipal, QStringLiteral("47.51-2-01 Comércio varejista de informática"));
    EXPECT_EQ(dados.NaturezaJuridica, QStringLiteral("206-2 - Sociedade Empresária Limitada"));
}

TEST_F(ConsultasTest, RecordThatCannotBeFilledMovesOnToTheNextProvider)
{
    answer(QStringLiteral("/receitaws/"), 200, kReceitaWS);
    answer(QStringLiteral("/brasilapi/"), 200, kBrasilAPI);
    answer(QStringLiteral("/minhareceita/"), 200, kMinhaReceita);

    // The municipality query fails only for the first two answers' cities.
    DefinirLocalizadorMunicipio({[](int codigo) -> int {
                                     // ReceitaWS sends no code, so it fails in the name function;
                                     // BrasilAPI's 3550308 fails here; MinhaReceita's 4106902 is
                                     // the one let through.
                                     if (codigo == 4106902)
                                         return 4106902;
                                     throw core::Error(QStringLiteral("banco fora do ar"));
                                 },
                                 [](const QString&, const QString&) -> int {
                                     throw core::Error(QStringLiteral("banco fora do ar"));
                                 }});
    TCNPJDados dados;
    TCNPJService::GetInstance().ConsultarCNPJ(QStringLiteral("11222333000181"), dados);
    EXPECT_TRUE(dados.Sucesso);
    EXPECT_EQ(dados.ProvedorUtilizado, QStringLiteral("MinhaReceita"));
    EXPECT_EQ(dados.Cidade, QStringLiteral("CURITIBA"));
    EXPECT_EQ(dados.IDCidade, 4106902);
    EXPECT_TRUE(dados.MensagemErro.isEmpty());

    // Failing for every answer: the last error is shown.
    DefinirLocalizadorMunicipio({[](int) -> int { throw core::Error(QStringLiteral("banco fora do ar")); },
                                 [](const QString&, const QString&) -> int {
                                     throw core::Error(QStringLiteral("banco fora do ar"));
                                 }});
    // The same record is used again, so the checks that follow also show that the company name and
    // provider of the earlier success are cleared.
    TCNPJService::GetInstance().ConsultarCNPJ(QStringLiteral("11222333000181"), dados);
    EXPECT_FALSE(dados.Sucesso);
    EXPECT_TRUE(dados.ProvedorUtilizado.isEmpty());
    EXPECT_TRUE(dados.RazaoSocial.isEmpty());
    EXPECT_EQ(dados.MensagemErro,
              QStringLiteral("Falha em todos os provedores. Último erro: Erro ao buscar ID da cidade por IBGE: banco fora do ar"));
}

TEST_F(ConsultasTest, InvalidCnpjAsksNobody)
{
    for (const char* cnpj : {"11.222.333/0001-80", "00000000000000", "abc"}) {
        SCOPED_TRACE(cnpj);
        TCNPJDados dados;
        TCNPJService::GetInstance().ConsultarCNPJ(QString::fromUtf8(cnpj), dados);
        EXPECT_FALSE(dados.Sucesso);
        EXPECT_EQ(dados.MensagemErro, QStringLiteral("CNPJ inválido. Formato esperado: 00.000.000/0000-00"));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(ServicosUnicos, ReleaseGivesAFreshInstanceNextTime)
{
    TCNPJService& primeira = TCNPJService::GetInstance();
    EXPECT_EQ(&primeira, &TCNPJService::GetInstance());
    // Marks the instance by a changed setting, because a new object may get the old one's address
    // and comparing pointers after the release would prove nothing. No lookup is made, so this
    // address is never contacted.
    primeira.ConsultaCNPJ().SetUrlBase(TProvedorConsultaCNPJ::cwsBrasilAPI, QStringLiteral("https://127.0.0.1:1"));
    TCNPJService::ReleaseInstance();
    EXPECT_EQ(TCNPJService::GetInstance().ConsultaCNPJ().UrlBase(TProvedorConsultaCNPJ::cwsBrasilAPI),
              QStringLiteral("https://brasilapi.com.br"));
    TCNPJService::ReleaseInstance();

    TCEPService& cep = TCEPService::GetInstance();
    EXPECT_EQ(&cep, &TCEPService::GetInstance());
    EXPECT_EQ(cep.FiscalCEP().UrlBase(), QStringLiteral("https://viacep.com.br"));
    TCEPService::ReleaseInstance();
}

} // namespace
} // namespace tolv::net::test
