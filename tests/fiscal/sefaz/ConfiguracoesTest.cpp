#include "SefazTestSupport.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"

namespace tolv::fiscal::test {
namespace {

TEST(Configuracoes, RegrasDosSetters)
{
    TConfiguracoesNFe c;
    c.WebServices().setUF(QStringLiteral("sp"));
    c.WebServices().setUF(QStringLiteral("XX"));
    EXPECT_EQ(c.WebServices().UF(), QStringLiteral("SP"));
    EXPECT_EQ(c.WebServices().UFCodigo(), 35);
    c.WebServices().setUF(QStringLiteral("RS"));
    EXPECT_EQ(c.WebServices().UFCodigo(), 43);

    c.WebServices().setTentativas(0);
    EXPECT_EQ(c.WebServices().Tentativas(), 5);
    c.WebServices().setIntervaloTentativas(500);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);

    c.Arquivos().setSepararPorDia(true);
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    c.Arquivos().setSepararPorMes(false);
    EXPECT_FALSE(c.Arquivos().SepararPorDia());

    c.Geral().setFormatoAlerta(QStringLiteral("sem marcadores"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    c.Geral().setFormatoAlerta(QStringLiteral("%MSG%"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), QStringLiteral("%MSG%"));

    c.Geral().setIdCSC(QStringLiteral("1"));
    EXPECT_EQ(c.Geral().IdCSC(), QStringLiteral("000001"));
    c.Geral().setIdCSC(QStringLiteral("abc"));
    EXPECT_EQ(c.Geral().IdCSC(), QStringLiteral("000000"));
    c.Geral().setModeloDF(TnfModeloDF::moNFCe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(c.WebServices().ResourceName, QStringLiteral("FiscalNFeServicos"));
    EXPECT_EQ(c.SessaoIni, QStringLiteral("NFe"));
}

TEST(Configuracoes, LinhasDoSSLLib)
{
    struct Caso
    {
        TSSLLib lib;
        TSSLCryptLib crypt;
        TSSLHttpLib http;
        TSSLXmlSignLib xml;
    };
    const Caso casos[] = {
        {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
        {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
        {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
        {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    };
    TConfiguracoes c; // no component: nothing reaches a facade
    for (const Caso& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.lib));
        c.Geral().setSSLLib(caso.lib);
        EXPECT_EQ(c.Geral().SSLLib(), caso.lib);
        EXPECT_EQ(c.Geral().SSLCryptLib(), caso.crypt);
        EXPECT_EQ(c.Geral().SSLHttpLib(), caso.http);
        EXPECT_EQ(c.Geral().SSLXmlSignLib(), caso.xml);
    }
    c.Geral().setSSLLib(TSSLLib::libOpenSSL);
    c.Geral().setSSLHttpLib(TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libCustom);
    c.Geral().setSSLLib(TSSLLib::libCustom);
    EXPECT_EQ(c.Geral().SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    c.Geral().setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libOpenSSL);
}

TEST_F(SefazTest, ConfiguracoesChegamAoSSL)
{
    TFiscalDFe dfe([](TFiscalDFe& d) { return std::make_unique<TConfiguracoesNFe>(&d); });
    auto& c = static_cast<TConfiguracoesNFe&>(dfe.Configuracoes());
    c.Geral().setSSLLib(TSSLLib::libWinCrypt);
    EXPECT_EQ(dfe.SSL().SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(dfe.SSL().SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    c.Certificados().setArquivoPFX(QStringLiteral("/tmp/loja.pfx"));
    c.Certificados().setSenha("s3nha");
    c.Certificados().setNumeroSerie(QStringLiteral(" ab cd "));
    EXPECT_EQ(c.Certificados().NumeroSerie(), QStringLiteral("ABCD"));
    EXPECT_EQ(dfe.SSL().NumeroSerie(), QStringLiteral("ABCD"));
    EXPECT_EQ(dfe.SSL().Senha(), QByteArray("s3nha"));
    EXPECT_EQ(c.Certificados().Senha(), QByteArray("s3nha"));
    c.WebServices().setProxyHost(QStringLiteral("proxy.loja"));
    c.WebServices().setProxyPass(QStringLiteral("segredo"));
    c.WebServices().setTimeOut(18000);
    c.WebServices().setSSLType(TSSLType::LT_TLSv1_3);
    EXPECT_EQ(dfe.SSL().ProxyHost(), QStringLiteral("proxy.loja"));
    EXPECT_EQ(dfe.SSL().ProxyPass(), QStringLiteral("segredo"));
    EXPECT_EQ(dfe.SSL().TimeOut(), 18000);
    EXPECT_EQ(dfe.SSL().SSLType(), TSSLType::LT_TLSv1_3);
}

TEST_F(SefazTest, PastasPorCnpjEMes)
{
    TConfiguracoesNFe c;
    c.Arquivos().PathNFe = home.file(QStringLiteral("NFe"));
    c.Arquivos().SepararPorCNPJ = true;
    c.Arquivos().setSepararPorMes(true);
    const QDateTime marco(QDate(2025, 3, 15), QTime(10, 0));
    const QString esperada = home.file(QStringLiteral("NFe/11222333000181/202503"));
    EXPECT_EQ(c.Arquivos().GetPathNFe(marco, QStringLiteral("11.222.333/0001-81"), {}, 55), esperada);
    EXPECT_TRUE(QFileInfo(esperada).isDir());
    c.Arquivos().SepararPorCNPJ = false; // the order was fixed on the first call
    EXPECT_EQ(c.Arquivos().GetPathNFe(marco, QStringLiteral("11222333000181"), {}, 55), esperada);
    EXPECT_EQ(c.Arquivos().GetPathInu(QStringLiteral("11222333000181")),
              home.file(QStringLiteral("Docs/11222333000181/") + QDate::currentDate().toString(QStringLiteral("yyyyMM"))));
}

TEST_F(SefazTest, PastasPadraoDaBase)
{
    TConfiguracoesNFe c;
    EXPECT_EQ(c.Arquivos().PathSalvar(), home.file(QStringLiteral("Docs/")));
    EXPECT_EQ(c.Arquivos().PathSchemas(), home.file(QStringLiteral("Schemas/")));
    EXPECT_EQ(c.Arquivos().IniServicos(), home.file(QStringLiteral("FiscalNFeServicos.ini")));
}

TEST_F(SefazTest, AssignCopiaTudo)
{
    TConfiguracoesNFe de;
    de.Geral().setIdCSC(QStringLiteral("7"));
    de.Geral().setCSC(QStringLiteral(" CSC "));
    de.WebServices().setUF(QStringLiteral("MG"));
    de.Certificados().setSenha("senha");
    de.Arquivos().PathNFe = QStringLiteral("/notas");
    de.Arquivos().setSepararPorDia(true);
    de.RespTec().IdCSRT = 3;
    TConfiguracoesNFe para;
    para.Assign(de);
    EXPECT_EQ(para.Geral().IdCSC(), QStringLiteral("000007"));
    EXPECT_EQ(para.Geral().CSC(), QStringLiteral("CSC"));
    EXPECT_EQ(para.WebServices().UFCodigo(), 31);
    EXPECT_EQ(para.Certificados().Senha(), QByteArray("senha"));
    EXPECT_EQ(para.Arquivos().PathNFe, QStringLiteral("/notas"));
    EXPECT_TRUE(para.Arquivos().SepararPorMes());
    EXPECT_EQ(para.RespTec().IdCSRT, 3);
}

TEST_F(SefazTest, LerParamsDeArquivo)
{
    TConfiguracoes c;
    const QString arquivo = home.file(QStringLiteral("nao-existe.ini"));
    EXPECT_EQ(erroDe([&] { c.LerParams(arquivo); }), QStringLiteral("Arquivo de Parâmetro não encontrado: ") + arquivo);
    gravar(arquivo, "[NFe_SP_P]\nUsar=NFe_SVRS_P\n");
    c.LerParams(arquivo);
    EXPECT_EQ(c.WebServices().Params, QStringLiteral("[NFe_SP_P]\nUsar=NFe_SVRS_P\n"));
}

} // namespace
} // namespace tolv::fiscal::test
