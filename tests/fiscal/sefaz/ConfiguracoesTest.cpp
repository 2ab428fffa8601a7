/*
 * Exercises the settings tree in three situations: alone, where setters normalise or refuse
 * values; owned by a component, where they also reach its SSL object; and written to an ini file
 * and read back. For the round trip preencher() fills a tree, GravarIni and LerIni carry it over,
 * and conferir() checks the copy, so a new stored setting belongs in both helpers. The scrambling
 * key is process-wide state: it has to be the same for writing and reading, and it is put back at
 * the end.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/ssl/SenhaMemoria.h"
#include "platform/core/IniFile.h"
#include "platform/crypto/Scrambling.h"

namespace tolv::fiscal::test {
namespace {

// Uses a tree without a component or the SefazTest fixture, so the results come from the setters
// alone.
TEST(Configuracoes, RegrasDosSetters)
{
    TConfiguracoesNFe c;
    // Lower case is accepted and stored as "SP". The unknown "XX" is then ignored without an
    // error, leaving both the state and its numeric code 35 as they were.
    c.WebServices().setUF(QStringLiteral("sp"));
    c.WebServices().setUF(QStringLiteral("XX"));
    EXPECT_EQ(c.WebServices().UF(), QStringLiteral("SP"));
    EXPECT_EQ(c.WebServices().UFCodigo(), 35);
    c.WebServices().setUF(QStringLiteral("RS"));
    EXPECT_EQ(c.WebServices().UFCodigo(), 43);

    // Values out of range are replaced rather than refused: 0 attempts reads back as 5, and an
    // interval of 500 as 1000.
    c.WebServices().setTentativas(0);
    EXPECT_EQ(c.WebServices().Tentativas(), 5);
    c.WebServices().setIntervaloTentativas(500);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);

    // Day folders exist only inside month folders. Turning the day on therefore turns the month
    // on, and turning the month off takes the day with it, so the pair day without month cannot
    // arise through the setters.
    c.Arquivos().setSepararPorDia(true);
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    c.Arquivos().setSepararPorMes(false);
    EXPECT_FALSE(c.Arquivos().SepararPorDia());

    // A format without a marker would hide every detail of an alert, so the default text is kept
    // instead. One marker is enough to be accepted, as "%MSG%" shows.
    c.Geral().setFormatoAlerta(QStringLiteral("sem marcadores"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    c.Geral().setFormatoAlerta(QStringLiteral("%MSG%"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), QStringLiteral("%MSG%"));

    // The identifier is stored as six digits: "1" is padded to "000001", and text that is no
    // number becomes "000000".
    c.Geral().setIdCSC(QStringLiteral("1"));
    EXPECT_EQ(c.Geral().IdCSC(), QStringLiteral("000001"));
    c.Geral().setIdCSC(QStringLiteral("abc"));
    EXPECT_EQ(c.Geral().IdCSC(), QStringLiteral("000000"));
    c.Geral().setModeloDF(TnfModeloDF::moNFCe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
    // Checked after the model was changed to NFC-e on purpose: both models share one catalogue
    // name and one ini section.
    EXPECT_EQ(c.WebServices().ResourceName, QStringLiteral("FiscalNFeServicos"));
    EXPECT_EQ(c.SessaoIni, QStringLiteral("NFe"));
}

// SSLLib is a preset over three separate choices. Setting it sets the three, and changing one of
// them makes SSLLib follow.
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
    // OpenSSL cryptography with WinHttp matches no row of the table, so the preset reads
    // libCustom.
    c.Geral().setSSLLib(TSSLLib::libOpenSSL);
    c.Geral().setSSLHttpLib(TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libCustom);
    // Selecting libCustom leaves the three choices alone; WinHttp is still there afterwards.
    c.Geral().setSSLLib(TSSLLib::libCustom);
    EXPECT_EQ(c.Geral().SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    // With the HTTP library back to OpenSSL the three choices equal the first row again, and the
    // preset is recognised without being set.
    c.Geral().setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libOpenSSL);
}

TEST_F(SefazTest, ConfiguracoesChegamAoSSL)
{
    TFiscalDFe dfe([](TFiscalDFe& d) { return std::make_unique<TConfiguracoesNFe>(&d); });
    // The downcast holds because the factory above builds exactly a TConfiguracoesNFe;
    // Configuracoes() itself is declared for the base type.
    auto& c = static_cast<TConfiguracoesNFe&>(dfe.Configuracoes());
    // No separate call applies the settings: each setter below is expected to have reached
    // dfe.SSL() by the time it returns.
    c.Geral().setSSLLib(TSSLLib::libWinCrypt);
    EXPECT_EQ(dfe.SSL().SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(dfe.SSL().SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    c.Certificados().setArquivoPFX(QStringLiteral("/tmp/loja.pfx"));
    c.Certificados().setSenha("s3nha");
    // Blanks go and letters become upper case, and both the tree and the SSL object must show the
    // same "ABCD".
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
    // Base folder, then the CNPJ reduced to its digits, then year and month: 15 March 2025 gives
    // 202503.
    const QString esperada = home.file(QStringLiteral("NFe/11222333000181/202503"));
    EXPECT_EQ(c.Arquivos().GetPathNFe(marco, QStringLiteral("11.222.333/0001-81"), {}, 55), esperada);
    // Asking for the path also creates the folders, so a caller can write into it at once.
    EXPECT_TRUE(QFileInfo(esperada).isDir());
    c.Arquivos().SepararPorCNPJ = false; // the order was fixed on the first call
    // Consequence for callers: the separation flags must be set before a path is first requested,
    // since a later change has no effect on this tree.
    EXPECT_EQ(c.Arquivos().GetPathNFe(marco, QStringLiteral("11222333000181"), {}, 55), esperada);
    // PathInu was not set, so the folder falls under the general Docs one. The CNPJ level appears
    // although its flag is now off, which shows that the fixed order is shared by the path methods
    // and not kept for each of them. Without a date argument the month is the current one.
    EXPECT_EQ(c.Arquivos().GetPathInu(QStringLiteral("11222333000181")),
              home.file(QStringLiteral("Docs/11222333000181/") + QDate::currentDate().toString(QStringLiteral("yyyyMM"))));
}

TEST_F(SefazTest, PastasPadraoDaBase)
{
    // Nothing is set here, so all three values derive from the base folder; the catalogue's file
    // name is the resource name plus ".ini".
    TConfiguracoesNFe c;
    EXPECT_EQ(c.Arquivos().PathSalvar(), home.file(QStringLiteral("Docs/")));
    EXPECT_EQ(c.Arquivos().PathSchemas(), home.file(QStringLiteral("Schemas/")));
    EXPECT_EQ(c.Arquivos().IniServicos(), home.file(QStringLiteral("FiscalNFeServicos.ini")));
}

TEST_F(SefazTest, AssignCopiaTudo)
{
    TConfiguracoesNFe de;
    // Each branch of the tree gets at least one value, so a branch left out of Assign fails an
    // expectation below. The setters already normalise here: "7" becomes "000007" and " CSC "
    // loses its blanks.
    de.Geral().setIdCSC(QStringLiteral("7"));
    de.Geral().setCSC(QStringLiteral(" CSC "));
    de.WebServices().setUF(QStringLiteral("MG"));
    de.Certificados().setSenha("senha");
    de.Arquivos().PathNFe = QStringLiteral("/notas");
    // Only the day is switched on; the month it implies is what gets checked in the copy.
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
    // A missing file raises an error that ends with the path asked for.
    EXPECT_EQ(erroDe([&] { c.LerParams(arquivo); }), QStringLiteral("Arquivo de Parâmetro não encontrado: ") + arquivo);
    gravar(arquivo, "[NFe_SP_P]\nUsar=NFe_SVRS_P\n");
    // The text is kept as it stands in the file: the redirection line is stored, not resolved.
    c.LerParams(arquivo);
    EXPECT_EQ(c.WebServices().Params, QStringLiteral("[NFe_SP_P]\nUsar=NFe_SVRS_P\n"));
}

// A tree with every stored setting away from its default.
void preencher(TConfiguracoesNFe& c, const QByteArray& pfx)
{
    // The libraries are chosen one by one in a combination that no preset covers, which is why
    // conferir() expects libCustom.
    c.Geral().setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    c.Geral().setSSLHttpLib(TSSLHttpLib::httpWinHttp);
    c.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    c.Geral().setFormaEmissao(TFiscalTipoEmissao::teOffLine);
    c.Geral().Salvar = false;
    c.Geral().ExibirErroSchema = false;
    c.Geral().setFormatoAlerta(QStringLiteral("%TAG% - %MSG%"));
    c.Geral().RetirarAcentos = false;
    c.Geral().RetirarEspacos = false;
    c.Geral().IdentarXML = true;
    c.Geral().ValidarDigest = false;
    // Given in short form; the file and the tree read back from it must hold "000002".
    c.Geral().setIdCSC(QStringLiteral("2"));
    c.Geral().setCSC(QStringLiteral("CSC-SEGREDO-0123456789"));
    c.Geral().setModeloDF(TnfModeloDF::moNFCe);
    c.Geral().VersaoDF = TnfVersaoDF::ve310;
    c.Geral().AtualizarXMLCancelado = true;
    c.Geral().VersaoQRCode = TnfVersaoQrCode::veqr300;
    c.Geral().CamposFatObrigatorios = false;
    c.Geral().ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;
    c.Geral().ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSomenteHomologacao;
    auto& ws = c.WebServices();
    ws.setUF(QStringLiteral("BA"));
    // The mode and the offset are separate parts of one value, and both have to survive the round
    // trip.
    ws.TimeZoneConf = {tolv::toolkit::ModoFusoHorario::tzManual, QStringLiteral("-04:00")};
    ws.setProxyHost(QStringLiteral("proxy.loja"));
    ws.setProxyPort(QStringLiteral("3128"));
    ws.setProxyUser(QStringLiteral("caixa"));
    ws.setProxyPass(QStringLiteral("SenhaDoProxy#1"));
    ws.Ambiente = TFiscalTipoAmbiente::taProducao;
    ws.Salvar = true;
    ws.setTimeOut(18000);
    ws.setTimeOutPorThread(true);
    ws.Visualizar = true;
    ws.AjustaAguardaConsultaRet = true;
    ws.AguardarConsultaRet = 5000;
    ws.setIntervaloTentativas(3000);
    ws.setTentativas(10);
    ws.setSSLType(TSSLType::LT_TLSv1_3);
    ws.QuebradeLinha = QStringLiteral(";");
    auto& cert = c.Certificados();
    // All four certificate sources are set at once, so each stored key is covered. This works on a
    // tree without a component; on a TDFeSSL, setting the serial number clears the PFX file path.
    cert.setURLPFX(QStringLiteral("https://certificados.loja/a1.pfx"));
    cert.setArquivoPFX(QStringLiteral("/certificados/a1.pfx"));
    cert.setDadosPFX(pfx);
    cert.setSenha("SenhaDoCertificado!9");
    // Lower case on purpose: it comes back as "0A1B2C".
    cert.setNumeroSerie(QStringLiteral("0a1b2c"));
    cert.VerificarValidade = false;
    auto& arq = c.Arquivos();
    arq.setPathSalvar(QStringLiteral("/dados/salvar/"));
    arq.setPathSchemas(QStringLiteral("/dados/schemas/"));
    arq.setIniServicos(QStringLiteral("/dados/servicos.ini"));
    arq.Salvar = false;
    arq.AdicionarLiteral = true;
    arq.SepararPorCNPJ = true;
    arq.SepararPorIE = true;
    arq.SepararPorModelo = true;
    arq.SepararPorAno = true;
    // Also switches on the separation by month, which has no line of its own here.
    arq.setSepararPorDia(true);
    arq.DownloadDFe = {QStringLiteral("/dados/down"), true};
    arq.SalvarEvento = true;
    arq.SalvarApenasNFeProcessadas = true;
    arq.EmissaoPathNFe = true;
    arq.NormatizarMunicipios = true;
    arq.PathNFe = QStringLiteral("/dados/nfe");
    arq.PathInu = QStringLiteral("/dados/inu");
    arq.PathEvento = QStringLiteral("/dados/evento");
    arq.PathArquivoMunicipios = QStringLiteral("/dados/municipios");
    c.RespTec().IdCSRT = 4;
    c.RespTec().CSRT = QStringLiteral("CSRT-SEGREDO-ABCDEFGHIJ");
}

void conferir(TConfiguracoesNFe& c, const QByteArray& pfx)
{
    // Derived from the three library choices, so it fails if any of them is lost or if reading
    // ends with a preset.
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libCustom);
    EXPECT_EQ(c.Geral().SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(c.Geral().FormaEmissao(), TFiscalTipoEmissao::teOffLine);
    EXPECT_FALSE(c.Geral().Salvar);
    EXPECT_FALSE(c.Geral().ExibirErroSchema);
    EXPECT_EQ(c.Geral().FormatoAlerta(), QStringLiteral("%TAG% - %MSG%"));
    EXPECT_FALSE(c.Geral().RetirarAcentos);
    EXPECT_FALSE(c.Geral().RetirarEspacos);
    EXPECT_TRUE(c.Geral().IdentarXML);
    EXPECT_FALSE(c.Geral().ValidarDigest);
    EXPECT_EQ(c.Geral().IdCSC(), QStringLiteral("000002"));
    EXPECT_EQ(c.Geral().CSC(), QStringLiteral("CSC-SEGREDO-0123456789"));
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(c.Geral().VersaoDF, TnfVersaoDF::ve310);
    EXPECT_TRUE(c.Geral().AtualizarXMLCancelado);
    EXPECT_EQ(c.Geral().VersaoQRCode, TnfVersaoQrCode::veqr300);
    EXPECT_FALSE(c.Geral().CamposFatObrigatorios);
    EXPECT_EQ(c.Geral().ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtSempre);
    EXPECT_EQ(c.Geral().ForcarGerarTagRejeicao906, TForcarGeracaoTag::fgtSomenteHomologacao);
    auto& ws = c.WebServices();
    // Read through the code rather than the letters: "BA" has to be restored in a way that also
    // updates the number, 29.
    EXPECT_EQ(ws.UFCodigo(), 29);
    EXPECT_EQ(ws.TimeZoneConf.Modo, tolv::toolkit::ModoFusoHorario::tzManual);
    EXPECT_EQ(ws.TimeZoneConf.TimeZoneStr, QStringLiteral("-04:00"));
    EXPECT_EQ(ws.ProxyHost(), QStringLiteral("proxy.loja"));
    EXPECT_EQ(ws.ProxyPort(), QStringLiteral("3128"));
    EXPECT_EQ(ws.ProxyUser(), QStringLiteral("caixa"));
    EXPECT_EQ(ws.ProxyPass(), QStringLiteral("SenhaDoProxy#1"));
    EXPECT_EQ(ws.Ambiente, TFiscalTipoAmbiente::taProducao);
    EXPECT_TRUE(ws.Salvar);
    EXPECT_EQ(ws.TimeOut(), 18000);
    EXPECT_TRUE(ws.TimeOutPorThread());
    EXPECT_TRUE(ws.Visualizar);
    EXPECT_TRUE(ws.AjustaAguardaConsultaRet);
    EXPECT_EQ(ws.AguardarConsultaRet, 5000u);
    EXPECT_EQ(ws.IntervaloTentativas(), 3000u);
    EXPECT_EQ(ws.Tentativas(), 10);
    EXPECT_EQ(ws.SSLType(), TSSLType::LT_TLSv1_3);
    EXPECT_EQ(ws.QuebradeLinha, QStringLiteral(";"));
    auto& cert = c.Certificados();
    EXPECT_EQ(cert.URLPFX(), QStringLiteral("https://certificados.loja/a1.pfx"));
    EXPECT_EQ(cert.ArquivoPFX(), QStringLiteral("/certificados/a1.pfx"));
    // Compares binary content, zero bytes included, so a conversion through text that drops or
    // changes a byte is noticed.
    EXPECT_EQ(cert.DadosPFX(), pfx);
    EXPECT_EQ(cert.Senha(), QByteArray("SenhaDoCertificado!9"));
    EXPECT_EQ(cert.NumeroSerie(), QStringLiteral("0A1B2C"));
    EXPECT_FALSE(cert.VerificarValidade);
    auto& arq = c.Arquivos();
    EXPECT_EQ(arq.PathSalvar(), QStringLiteral("/dados/salvar/"));
    EXPECT_EQ(arq.PathSchemas(), QStringLiteral("/dados/schemas/"));
    EXPECT_EQ(arq.IniServicos(), QStringLiteral("/dados/servicos.ini"));
    EXPECT_FALSE(arq.Salvar);
    EXPECT_TRUE(arq.AdicionarLiteral && arq.SepararPorCNPJ && arq.SepararPorIE && arq.SepararPorModelo && arq.SepararPorAno);
    // The month was set only through the day, so this also covers their dependency after reading.
    EXPECT_TRUE(arq.SepararPorMes() && arq.SepararPorDia());
    EXPECT_EQ(arq.DownloadDFe.PathDownload, QStringLiteral("/dados/down"));
    EXPECT_TRUE(arq.DownloadDFe.SepararPorNome);
    EXPECT_TRUE(arq.SalvarEvento && arq.SalvarApenasNFeProcessadas && arq.EmissaoPathNFe && arq.NormatizarMunicipios);
    EXPECT_EQ(arq.PathNFe, QStringLiteral("/dados/nfe"));
    EXPECT_EQ(arq.PathInu, QStringLiteral("/dados/inu"));
    EXPECT_EQ(arq.PathEvento, QStringLiteral("/dados/evento"));
    EXPECT_EQ(arq.PathArquivoMunicipios, QStringLiteral("/dados/municipios"));
    EXPECT_EQ(c.RespTec().IdCSRT, 4);
    EXPECT_EQ(c.RespTec().CSRT, QStringLiteral("CSRT-SEGREDO-ABCDEFGHIJ"));
}

TEST_F(SefazTest, GravarIniELerIniSemSegredoAClaro)
{
    QByteArray pfx;
    // 37 is odd, so the first 256 steps produce each byte value exactly once (0, 37, 74, ... with
    // i = 7 wrapping from 259 to 3). The remaining 44 repeat the start, and the buffer exercises
    // zero bytes and bytes above 127.
    for (int i = 0; i < 300; ++i)
        pfx += char((i * 37) % 256);
    // The texts that must not be found in the written file, with the start of the PFX standing for
    // the whole of it. They have to match the values in preencher(), otherwise the search proves
    // nothing.
    const QByteArray segredos[] = {"SenhaDoCertificado!9", "SenhaDoProxy#1", "CSC-SEGREDO-0123456789",
                                   "CSRT-SEGREDO-ABCDEFGHIJ", pfx.left(24)};
    // Without ChaveCryptINI, with it, and with the program's key taken from config.ini.
    const struct
    {
        const char* nome;
        QByteArray chaveCryptIni;
        QString chavePrograma;
    } casos[] = {{"chave do programa", {}, {}}, {"ChaveCryptINI", "Chave-Do-INI", {}},
                 {"chave do config.ini", {}, QStringLiteral("outra-chave-do-config-ini")}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Set at the start of each case, including the empty value, so that no case inherits the
        // key of the one before it. It must stay unchanged until LerIni has run.
        tolv::crypto::setDefaultScramblingKey(caso.chavePrograma);
        // Each case has a file of its own, so a key left over from an earlier case cannot satisfy
        // the checks.
        const QString arquivo = home.file(QStringLiteral("%1.ini").arg(QLatin1String(caso.nome)));
        {
            TConfiguracoesNFe origem;
            origem.ChaveCryptINI = caso.chaveCryptIni;
            preencher(origem, pfx);
            tolv::core::IniFile ini(arquivo);
            origem.GravarIni(ini);
            // GravarIni only fills the IniFile object; this call puts it on disk, where ler()
            // below reads it.
            ini.save();
        }
        const QByteArray texto = ler(arquivo);
        for (const QByteArray& segredo : segredos) {
            EXPECT_FALSE(texto.contains(segredo)) << segredo.toStdString();
            // Plain Base64 would hide a secret from the first search only. The first 16 characters
            // encode the first 12 bytes, so the match does not depend on the padding or on how the
            // text ends.
            EXPECT_FALSE(texto.contains(segredo.toBase64().left(16))) << segredo.toStdString();
        }
        EXPECT_TRUE(texto.contains("[DFe]") && texto.contains("[Proxy]") && texto.contains("[NFe]"));
        // Pins the key name and the stored number, which existing ini files depend on.
        EXPECT_TRUE(texto.contains("TagNT2018005=3"));

        // A fresh tree: whatever conferir() finds away from its default can only have come from
        // the file.
        TConfiguracoesNFe destino;
        // Has to be set before LerIni, because the secrets are restored while reading and need the
        // key they were written with.
        destino.ChaveCryptINI = caso.chaveCryptIni;
        destino.LerIni(tolv::core::IniFile(arquivo));
        conferir(destino, pfx);
    }
    // Back to the default, since later tests in the same process use the same global key.
    tolv::crypto::setDefaultScramblingKey({});
}

TEST_F(SefazTest, SenhasComChaveCryptIniNaFormaDoIni)
{
    TConfiguracoesNFe c;
    c.ChaveCryptINI = "k1";
    c.Certificados().setSenha("abc");
    c.WebServices().setProxyPass(QStringLiteral("xyz"));
    tolv::core::IniFile ini(home.file(QStringLiteral("c.ini")));
    c.GravarIni(ini);
    // Fixes the exact stored form, Base64 of the password scrambled with ChaveCryptINI; a
    // different form would make files already written unreadable. Certificate and proxy passwords
    // share the key name "Senha" and differ by section. The values are read from the IniFile
    // object without saving it.
    EXPECT_EQ(ini.readString(QStringLiteral("DFe"), QStringLiteral("Senha")),
              QString::fromLatin1(EmbaralharSenhaMemoria("abc", "k1").toBase64()));
    EXPECT_EQ(ini.readString(QStringLiteral("Proxy"), QStringLiteral("Senha")),
              QString::fromLatin1(EmbaralharSenhaMemoria("xyz", "k1").toBase64()));
    // A tree without a section of its own writes only the shared sections.
    TConfiguracoes base;
    tolv::core::IniFile so(home.file(QStringLiteral("base.ini")));
    base.GravarIni(so);
    // Compares the complete list, so an additional section such as NFe would fail here.
    EXPECT_EQ(so.sections(), (QStringList{QStringLiteral("DFe"), QStringLiteral("Proxy")}));
}

} // namespace
} // namespace tolv::fiscal::test
