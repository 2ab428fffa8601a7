// The document as INI, JSON and TXT text: every fixture goes through INI and through JSON and comes
// back as the XML it gives, the layout of both forms, the INI's settings defaults, the texts that do
// not read, and the TXT files.
#include "NFeComponenteSupport.h"

#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/componente/CatalogoServicos.h"
#include "fiscal/sefaz/nfe/NFeIniJson.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolv::fiscal::test {
namespace {

enum class Forma { Ini, Json };

struct CasoIda
{
    const char* fixture;
    Forma forma;
};
void PrintTo(const CasoIda& c, std::ostream* os) { *os << c.fixture << (c.forma == Forma::Ini ? " INI" : " JSON"); }

class NFeIniJsonTest : public NFeComponenteTest
{
protected:
    NotaFiscal& fixture(TFiscalNFe& nfe, const char* nome)
    {
        preparar(nfe);
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        nota.LerXML(documentoEscritor(nome));
        return nota;
    }
};

class IdaEVolta : public NFeIniJsonTest, public ::testing::WithParamInterface<CasoIda> {};

TEST_P(IdaEVolta, VoltaComOXmlQueODocumentoDa)
{
    const CasoIda& c = GetParam();
    TFiscalNFe origem;
    NotaFiscal& nota = fixture(origem, c.fixture);
    const QString esperado = nota.GerarXML();
    const QString texto = c.forma == Forma::Ini ? nota.GerarNFeIni() : nota.GerarJSON();
    EXPECT_EQ(c.forma == Forma::Ini ? origem.NotasFiscais().GerarIni() : origem.NotasFiscais().GerarJSON(), texto);
    EXPECT_EQ(nota.XMLOriginal(), esperado); // generating the text leaves the XML alone

    TFiscalNFe destino;
    preparar(destino);
    TNotasFiscais& lista = destino.NotasFiscais();
    EXPECT_TRUE(c.forma == Forma::Ini ? lista.LoadFromIni(texto) : lista.LoadFromJSON(texto));
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista[0].XMLOriginal(), esperado) << texto.left(4000).toStdString();
    EXPECT_EQ(lista[0].NumID(), nota.NumID());
}

std::vector<CasoIda> Casos()
{
    std::vector<CasoIda> casos;
    for (const char* nome : {"escritor-nfe55-minima.xml", "escritor-nfce65-minima.xml", "nfce-qrcode.xml",
                             "nfe-fornecedor-icms-st.xml", "nfe-varias-formas-pagamento.xml"})
        for (Forma forma : {Forma::Ini, Forma::Json})
            casos.push_back({nome, forma});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IdaEVolta, ::testing::ValuesIn(Casos()));

TEST_F(NFeIniJsonTest, FormaDoIniEDoJson)
{
    TFiscalNFe nfe;
    NotaFiscal& nota = fixture(nfe, "nfe-varias-formas-pagamento.xml");
    const QString ini = nota.GerarNFeIni();
    EXPECT_TRUE(ini.startsWith(QStringLiteral("[NFe]\n@xmlns=http://www.portalfiscal.inf.br/nfe\n\n[NFe/infNFe]\n")))
        << ini.left(300).toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("\n@Id=NFe") + nota.NumID() + QLatin1Char('\n')));
    EXPECT_TRUE(ini.contains(QStringLiteral("[NFe/infNFe/ide]\ncUF=")));
    EXPECT_TRUE(ini.contains(QStringLiteral("[NFe/infNFe/det#2/prod]\n"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("[NFe/infNFe/det#1]\n@nItem=1\n")));

    // A document with its protocol is written as nfeProc, and so are its forms.
    TFiscalNFe autorizada;
    NotaFiscal& proc = fixture(autorizada, "nfe-fornecedor-icms-st.xml");
    EXPECT_TRUE(proc.GerarNFeIni().contains(QStringLiteral("\n[nfeProc/protNFe/infProt]\n")));

    const QJsonObject json = QJsonDocument::fromJson(nota.GerarJSON().toUtf8()).object();
    const QJsonObject infNFe = json.value(QStringLiteral("NFe")).toObject().value(QStringLiteral("infNFe")).toObject();
    EXPECT_EQ(infNFe.value(QStringLiteral("@versao")).toString(), QStringLiteral("4.00"));
    EXPECT_EQ(infNFe.value(QStringLiteral("ide")).toObject().value(QStringLiteral("cUF")).toString(),
              QString::number(nota.NFe().Ide.cUF));
    EXPECT_GE(infNFe.value(QStringLiteral("det")).toArray().size(), 2);
}

// Texts outside the layout's characters: line breaks and backslashes are escaped in the INI,
// markup characters reach the XML escaped; numbers and booleans of a JSON read as text.
TEST_F(NFeIniJsonTest, TextosEspeciais)
{
    const QString xml = QStringLiteral("<NFe><infNFe versao=\"4.00\"><infAdic><infCpl>a\nb\\c &amp; &lt;d&gt;</infCpl>"
                                       "<obsCont xCampo=\"x&quot;y\"><xTexto>1</xTexto></obsCont></infAdic></infNFe></NFe>");
    const QString ini = NFeXmlParaIni(xml);
    EXPECT_TRUE(ini.contains(QStringLiteral("infCpl=a\\nb\\\\c & <d>\n"))) << ini.toStdString();
    const QString volta = NFeIniParaXml(ini, {QStringLiteral("4.00"), QStringLiteral("2"), QStringLiteral("1")});
    EXPECT_TRUE(volta.contains(QStringLiteral("<infCpl>a\nb\\c &amp; &lt;d&gt;</infCpl>"))) << volta.toStdString();
    EXPECT_TRUE(volta.contains(QStringLiteral("<obsCont xCampo=\"x&quot;y\"><xTexto>1</xTexto></obsCont>")));

    const QString doJson = NFeJsonParaXml(QStringLiteral(
        R"({"NFe": {"infNFe": {"@versao": 4, "ide": {"cUF": 35, "indPag": true, "xVazio": null}}}})"));
    EXPECT_TRUE(doJson.contains(QStringLiteral("<infNFe versao=\"4\">"))) << doJson.toStdString();
    EXPECT_TRUE(doJson.contains(QStringLiteral("<cUF>35</cUF>")));
    EXPECT_TRUE(doJson.contains(QStringLiteral("<indPag>true</indPag>")));
    EXPECT_TRUE(doJson.contains(QStringLiteral("<xVazio></xVazio>")));
}

// The INI reader takes the layout version, environment and emission form the text leaves out from
// the settings; the text's own values win.
TEST_F(NFeIniJsonTest, IniSemVersaoAmbienteEEmissaoUsaOsAjustes)
{
    TFiscalNFe nfe;
    NotaFiscal& nota = fixture(nfe, "escritor-nfe55-minima.xml");
    ASSERT_EQ(nota.NFe().Ide.tpAmb, TFiscalTipoAmbiente::taProducao);
    QStringList linhas = nota.GerarNFeIni().split(QLatin1Char('\n'));
    const QString completo = linhas.join(QLatin1Char('\n'));
    linhas.removeIf([](const QString& l) {
        return l.startsWith(QLatin1String("@versao=")) || l.startsWith(QLatin1String("tpAmb=")) ||
               l.startsWith(QLatin1String("tpEmis="));
    });

    nfe.Configuracoes().WebServices().Ambiente = TFiscalTipoAmbiente::taHomologacao;
    nfe.Configuracoes().Geral().setFormaEmissao(TFiscalTipoEmissao::teOffLine);
    NotaFiscal& lida = nfe.NotasFiscais().Add();
    ASSERT_TRUE(lida.LerArqIni(linhas.join(QLatin1Char('\n'))));
    EXPECT_DOUBLE_EQ(lida.NFe().infNFe.Versao, 4.00);
    EXPECT_EQ(lida.NFe().Ide.tpAmb, TFiscalTipoAmbiente::taHomologacao);
    EXPECT_EQ(lida.NFe().Ide.tpEmis, TFiscalTipoEmissao::teOffLine);

    ASSERT_TRUE(lida.LerArqIni(completo));
    EXPECT_EQ(lida.NFe().Ide.tpAmb, TFiscalTipoAmbiente::taProducao);
    EXPECT_EQ(lida.NFe().Ide.tpEmis, TFiscalTipoEmissao::teNormal);
}

TEST_F(NFeIniJsonTest, TextoQueNaoLeNaoMudaNada)
{
    TFiscalNFe nfe;
    NotaFiscal& nota = fixture(nfe, "escritor-nfe55-minima.xml");
    const QString xml = nota.GerarXML();
    const int numero = nota.NFe().Ide.nNF;
    TNotasFiscais& lista = nfe.NotasFiscais();

    struct Caso
    {
        bool ini;
        const char* texto;
        const char* erro;
    };
    const Caso casos[] = {
        {true, "[Outra]\nx=1\n", "Nenhuma NFe encontrada no INI"},
        {true, "", "Nenhuma NFe encontrada no INI"},
        {false, "{\"NFe\": ", "JSON inválido: "},
        {false, "{\"CTe\": {}}", "Nenhuma NFe encontrada no JSON"},
        {false, "[1, 2]", "Nenhuma NFe encontrada no JSON"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_TRUE(erroDe([&] { c.ini ? lista.LoadFromIni(texto) : lista.LoadFromJSON(texto); })
                        .startsWith(QString::fromUtf8(c.erro)));
        EXPECT_EQ(lista.Count(), 1); // nothing added
        EXPECT_TRUE(erroDe([&] { c.ini ? nota.LerArqIni(texto) : nota.LerJSON(texto); })
                        .startsWith(QString::fromUtf8(c.erro)));
        EXPECT_EQ(nota.NFe().Ide.nNF, numero);
        EXPECT_EQ(nota.XMLOriginal(), xml);
    }
    EXPECT_EQ(erroDe([] { NFeXmlParaIni(QStringLiteral("<!DOCTYPE NFe [<!ENTITY e \"x\">]><NFe>&e;</NFe>")); }),
              QStringLiteral("XML inválido: DOCTYPE não é aceito"));

    TFiscalNFe vazia;
    EXPECT_TRUE(vazia.NotasFiscais().GerarIni().isEmpty());
    EXPECT_TRUE(vazia.NotasFiscais().GerarJSON().isEmpty());
}

// An INI text from outside with tens of thousands of sections, or of keys in one section, is read
// with work in proportion to its lines (counted in steps, not timed), and refused when it holds
// no document.
TEST_F(NFeIniJsonTest, IniHostilLidoComTrabalhoProporcionalAoTexto)
{
    constexpr int n = 20000;
    QString secoes, chaves = QStringLiteral("[Outra]\n");
    for (int i = 0; i < n; ++i) {
        secoes += QStringLiteral("[Outra/x#%1]\nA=1\na=2\n").arg(i);
        chaves += QStringLiteral("k%1=%1\n").arg(i);
    }
    for (const QString& texto : {secoes, chaves}) {
        const qint64 linhas = texto.count(QLatin1Char('\n')) + 1;
        CatalogoServicos ini;
        ini.Carregar(texto);
        const QStringList nomes = ini.Secoes();
        qsizetype lidas = 0;
        for (const QString& nome : nomes)
            lidas += ini.Chaves(nome).size();
        EXPECT_EQ(lidas, n); // the first of "A" and "a" counts; every key of the long section
        EXPECT_LE(ini.Passos(), 3 * linhas) << "steps for " << linhas << " lines";
    }
    TFiscalNFe nfe;
    EXPECT_EQ(erroDe([&] { nfe.NotasFiscais().LoadFromIni(secoes); }), QStringLiteral("Nenhuma NFe encontrada no INI"));
    // One section a hundred thousand levels deep: refused before anything is built from it.
    const QString funda = QStringLiteral("[NFe") + QStringLiteral("/a").repeated(100000) + QStringLiteral("]\nx=1\n");
    EXPECT_TRUE(erroDe([&] { nfe.NotasFiscais().LoadFromIni(funda); })
                    .startsWith(QStringLiteral("INI inválido: a seção \"NFe/a/a")));
    EXPECT_EQ(nfe.NotasFiscais().Count(), 0);
}

// No TXT layout: a document's file holds only the UTF-8 declaration, under its key name with
// ".txt"; the list's file only its count line.
TEST_F(NFeIniJsonTest, ArquivosTxt)
{
    TFiscalNFe nfe;
    NotaFiscal& nota = fixture(nfe, "escritor-nfe55-minima.xml");
    EXPECT_TRUE(nota.GerarTXT().isEmpty());
    const QString pasta = home.file(QStringLiteral("txt"));
    EXPECT_TRUE(nota.GravarTXT({}, pasta));
    EXPECT_EQ(nota.NomeArq(), pasta + QLatin1Char('/') + nota.NumID() + QStringLiteral("-nfe.xml"));
    EXPECT_EQ(ler(pasta + QLatin1Char('/') + nota.NumID() + QStringLiteral("-nfe.txt")),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    nfe.NotasFiscais().Add().LerXML(documentoEscritor("escritor-nfce65-minima.xml"));
    const QString lista = home.file(QStringLiteral("txt/lista.txt"));
    EXPECT_TRUE(nfe.NotasFiscais().GravarTXT(lista));
    EXPECT_EQ(ler(lista), QByteArray("NOTA FISCAL|2\r\n"));

    nfe.Configuracoes().Arquivos().setPathSalvar(home.file(QStringLiteral("salvar")));
    EXPECT_TRUE(nfe.NotasFiscais().GravarTXT());
    EXPECT_EQ(ler(home.file(QStringLiteral("salvar/NFe.TXT"))), QByteArray("NOTA FISCAL|2\r\n"));

    TFiscalNFe vazia;
    const QString nenhum = home.file(QStringLiteral("txt/nenhum.txt"));
    EXPECT_FALSE(vazia.NotasFiscais().GravarTXT(nenhum));
    EXPECT_FALSE(QFile::exists(nenhum));
}

} // namespace
} // namespace tolv::fiscal::test
