// What a product's label carries in each printer language: the barcode its GTIN has (or none), the
// unit of a price by measure, and a long description kept on the label.
#include "operations/etiquetas/ImpressaoEtiquetas.h"
#include "platform/devices/FiscalETQ.h"
#include "support/TempHome.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>

using namespace tolv;
using devices::TEtqBarras;
using devices::TEtqModelo;

namespace {

const QString kDescricao120 = QStringLiteral(
    "ARROZ PARBOILIZADO TIPO 1 PACOTE COM CINCO QUILOS MARCA DA FAZENDA BOA ESPERANCA SAFRA NOVA GRAOS LONGOS E FINOS SELECIO");

// The layout the "PRODUTO" preset makes: 50 × 30 mm, code, description, price and barcode.
operations::TModeloEtiqueta produto(const QString& modelo, const QString& porta)
{
    operations::TModeloEtiqueta m;
    m.LARGURA = 50;
    m.ALTURA = 30;
    m.COLUNAS = 1;
    m.BARRA_ALTURA = 8;
    m.BARRA_LARGURA = 2;
    m.BARRA_FINA = 1;
    m.PORTA = porta;
    m.MODELO = modelo;
    m.DPI = QStringLiteral("dpi203");
    m.BACKFEED = QStringLiteral("bfNone");
    m.ORIGEM = QStringLiteral("ogNone");
    m.PAG_CODIGO = QStringLiteral("pce850");
    m.Campos = {{QStringLiteral("CÓDIGO"), QStringLiteral("FK_PRODUTO"), 2, 2, QStringLiteral("2")},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("DESCRICAO"), 5, 2, QStringLiteral("3")},
                {QStringLiteral("PREÇO"), QStringLiteral("PRC_VENDA"), 8, 2, QStringLiteral("4")},
                {QStringLiteral("CÓDIGO DE BARRA"), QStringLiteral("CODIGO_BARRA"), 12, 2, QStringLiteral("2")}};
    return m;
}

operations::TLinhaFila linha(const QString& codigo, const QString& descricao = QStringLiteral("ARROZ"),
                             double preco = 10, const QString& unidade = QStringLiteral("UN"),
                             const QString& balanca = QStringLiteral("NAO"))
{
    return {{QStringLiteral("FK_PRODUTO"), 7},           {QStringLiteral("DESCRICAO"), descricao},
            {QStringLiteral("PRC_VENDA"), preco},        {QStringLiteral("UNIDADE"), unidade},
            {QStringLiteral("CODIGO_BARRA"), codigo},    {QStringLiteral("BALANCA"), balanca}};
}

// How each language writes a barcode: the pattern of its command (symbology, data) and which
// symbology each name is.
struct Linguagem
{
    const char* modelo;
    const char* padrao;
    QMap<QString, TEtqBarras> simbolos;
};

const Linguagem kLinguagens[] = {
    {"etqZPLII", R"re(\^B([E82])N[^\^]*\^FH\^FD([^\^]*)\^FS)re",
     {{"E", TEtqBarras::barEAN13}, {"8", TEtqBarras::barEAN8}, {"2", TEtqBarras::barITF14}}},
    {"etqEpl2", R"re(\nB\d+,\d+,\d,(E30|E80|2),[^"]*"([^"]*)")re",
     {{"E30", TEtqBarras::barEAN13}, {"E80", TEtqBarras::barEAN8}, {"2", TEtqBarras::barITF14}}},
    {"etqPplb", R"re(\nB\d+,\d+,\d,(E30|E80|2),[^"]*"([^"]*)")re",
     {{"E30", TEtqBarras::barEAN13}, {"E80", TEtqBarras::barEAN8}, {"2", TEtqBarras::barITF14}}},
    {"etqTSPL", R"re(BARCODE \d+,\d+,"(EAN13|EAN8|25)",[^"]*"([^"]*)")re",
     {{"EAN13", TEtqBarras::barEAN13}, {"EAN8", TEtqBarras::barEAN8}, {"25", TEtqBarras::barITF14}}},
    {"etqPpla", R"re(\r\n\d([A-Za-z])\w\w\d{11}(\d+)\r\n)re",
     {{"F", TEtqBarras::barEAN13}, {"G", TEtqBarras::barEAN8}, {"D", TEtqBarras::barITF14}}},
    {"etqEscLabel", "\x1B[DB]([0-9])\\d{5}(\\d+)",
     {{"3", TEtqBarras::barEAN13}, {"4", TEtqBarras::barEAN8}, {"2", TEtqBarras::barITF14}}},
};

class ImpressaoEtiquetasTest : public test::TempHomeTest
{
protected:
    // The bytes the label of that row sends in that language (a file port under the base folder).
    QByteArray job(const Linguagem& l, const operations::TLinhaFila& row)
    {
        const QString arquivo = QStringLiteral("etiqueta.prn");
        const operations::TModeloEtiqueta m = produto(QString::fromLatin1(l.modelo), arquivo);
        operations::ConfigurarImpressoraEtiqueta(etq, m);
        operations::ImprimirFilaEtiquetas(etq, m, {row});
        QFile f(home.file(arquivo));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The barcodes of a job: (symbology, data).
    static QList<std::pair<TEtqBarras, QString>> barras(const Linguagem& l, const QByteArray& job)
    {
        QList<std::pair<TEtqBarras, QString>> out;
        const QRegularExpression re(QString::fromLatin1(l.padrao));
        for (const QRegularExpressionMatch& m : re.globalMatch(QString::fromLatin1(job))) {
            EXPECT_TRUE(l.simbolos.contains(m.captured(1))) << l.modelo << ": " << m.captured(0).toStdString();
            out.append({l.simbolos.value(m.captured(1)), m.captured(2)});
        }
        return out;
    }

    // The text fits the preset's 48 mm from its column in that font of the last job's language.
    bool cabe(const QString& ATexto, const QString& AFonte) const
    {
        return ATexto.size() * etq.LarguraCaractere(AFonte) <= 48 + 1e-9;
    }

    devices::TFiscalETQ etq;
};

TEST_F(ImpressaoEtiquetasTest, EveryLanguageCarriesTheBarcodeTheProductHas)
{
    struct Caso
    {
        const char* caso;
        QString codigo;
        std::optional<std::pair<TEtqBarras, QString>> barra;
        QString textoNoLugar; // printed as text where the bars would be
    };
    const Caso casos[] = {
        {"GTIN-8", QStringLiteral("96385074"), std::pair{TEtqBarras::barEAN8, QStringLiteral("96385074")}, {}},
        {"GTIN-13", QStringLiteral("7891234567895"), std::pair{TEtqBarras::barEAN13, QStringLiteral("7891234567895")}, {}},
        {"GTIN-12 reads as EAN-13", QStringLiteral("036000291452"),
         std::pair{TEtqBarras::barEAN13, QStringLiteral("0036000291452")}, {}},
        {"GTIN-14", QStringLiteral("17891234567892"), std::pair{TEtqBarras::barITF14, QStringLiteral("17891234567892")}, {}},
        {"SEM GTIN", QStringLiteral("SEM GTIN"), std::nullopt, {}},
        {"no code", QString(), std::nullopt, {}},
        {"wrong check digit", QStringLiteral("7891234567890"), std::nullopt, QStringLiteral("7891234567890")},
        {"the shop's own short code", QStringLiteral("12345"), std::nullopt, QStringLiteral("12345")},
    };
    for (const Linguagem& l : kLinguagens)
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(l.modelo) + " " + c.caso);
            const QByteArray bytes = job(l, linha(c.codigo));
            ASSERT_FALSE(bytes.isEmpty());
            const auto achadas = barras(l, bytes);
            if (c.barra) {
                ASSERT_EQ(achadas.size(), 1) << bytes.toStdString();
                EXPECT_EQ(achadas[0].first, c.barra->first);
                EXPECT_EQ(achadas[0].second, c.barra->second);
            } else {
                EXPECT_TRUE(achadas.isEmpty()) << bytes.toStdString();
            }
            EXPECT_FALSE(bytes.contains("SEM GTIN"));
            if (!c.textoNoLugar.isEmpty())
                EXPECT_TRUE(bytes.contains(c.textoNoLugar.toLatin1()));
            if (cabe(QStringLiteral("R$ 10,00"), QStringLiteral("4"))) {
                EXPECT_TRUE(bytes.contains("R$ 10,00")) << "a product by the piece has no unit after its price";
                EXPECT_FALSE(bytes.contains("R$ 10,00/"));
            }
        }
}

TEST_F(ImpressaoEtiquetasTest, APriceByMeasureNamesItsUnit)
{
    struct Caso
    {
        const char* unidade;
        const char* balanca;
        const char* etiqueta;
        const char* impressora;
    };
    const Caso casos[] = {
        {"KG", "SIM", "R$ 39,90/kg", "39,9/kg"}, {"KG", "NAO", "R$ 39,90/kg", "39,9/kg"},
        {"UN", "SIM", "R$ 39,90/kg", "39,9/kg"}, {"L", "NAO", "R$ 39,90/l", "39,9/l"},
        {"MT", "NAO", "R$ 39,90/mt", "39,9/mt"}, {"UN", "NAO", "R$ 39,90", "39,9"},
        {"CX", "NAO", "R$ 39,90", "39,9"},
    };
    const operations::TCampoEtiqueta preco{QStringLiteral("PREÇO"), QStringLiteral("PRC_VENDA")};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.unidade) + " " + c.balanca);
        const auto row = linha(QStringLiteral("7891234567895"), QStringLiteral("QUEIJO"), 39.9, QString::fromLatin1(c.unidade),
                               QString::fromLatin1(c.balanca));
        EXPECT_EQ(operations::TextoCampoEtiqueta(row, preco), QString::fromLatin1(c.etiqueta));
        EXPECT_EQ(operations::TextoCampoImpressora(row, preco), QString::fromLatin1(c.impressora));
    }
    for (const Linguagem& l : kLinguagens) {
        const QByteArray bytes = job(l, linha(QStringLiteral("2000000000015"), QStringLiteral("QUEIJO"), 39.9,
                                              QStringLiteral("KG"), QStringLiteral("SIM")));
        if (cabe(QStringLiteral("R$ 39,90/kg"), QStringLiteral("4")))
            EXPECT_TRUE(bytes.contains("R$ 39,90/kg")) << l.modelo << "\n" << bytes.toStdString();
        else // a font too big for the label: the price is cut at its edge, never past it
            EXPECT_FALSE(bytes.contains("R$ 39,90/kg")) << l.modelo;
    }
}

// Texts read back from a job's bytes, in the order they go: each language's text command.
QStringList textos(const char* modelo, const QByteArray& job)
{
    static const QMap<QString, QString> padroes{
        {"etqZPLII", R"re(\^A\w[NRIB](?:\^FR)?\^FH\^FD([^\^]*)\^FS)re"},
        {"etqEpl2", R"re(\nA\d+,\d+,\d,\w,\d+,\d+,[NR],"([^"]*)")re"},
        {"etqPplb", R"re(\nA\d+,\d+,\d,\w,\d+,\d+,[NR],"([^"]*)")re"},
        {"etqTSPL", R"re(TEXT \d+,\d+,"[^"]*",\d+,\d+,\d+,"([^"]*)")re"},
        {"etqPpla", R"re(\r\n[1-4]\w[1-9A-O][1-9A-O]000\d{8}([^\r]*))re"},
        {"etqEscLabel", "\x1BL\\d{4}\x1BX\\w([^\x1B]*)"},
    };
    QStringList out;
    const QRegularExpression re(padroes.value(QString::fromLatin1(modelo)));
    EXPECT_TRUE(re.isValid()) << modelo;
    for (const QRegularExpressionMatch& m : re.globalMatch(QString::fromLatin1(job)))
        out << m.captured(1);
    return out;
}

// A description that does not fit its room keeps its end - the size that tells two products apart
// - and marks where it was cut, in every language, on the label where the cut used to drop the
// size ("REQUEIJAO CREMOSO 200G" printed "REQUEIJAO CREMOSO") and on a narrow one; read back from
// the bytes each language sends.
TEST_F(ImpressaoEtiquetasTest, ADescriptionKeepsItsSizeAndMarksItsCut)
{
    const struct
    {
        const char* caso;
        QString descricao;
        QString tamanho; // what tells it apart, at its end
    } descricoes[] = {
        {"22 characters ending in a size", QStringLiteral("REQUEIJAO CREMOSO 200G"), QStringLiteral("200G")},
        {"120 characters ending in a size",
         QStringLiteral("ARROZ PARBOILIZADO TIPO 1 PACOTE COM CINCO QUILOS MARCA DA FAZENDA BOA ESPERANCA MG SAFRA "
                        "NOVA GRAOS LONGOS E FINOS 5 KG"),
         QStringLiteral("5 KG")},
    };
    // The "PRODUTO" preset (50 × 30 mm) and a 30 × 20 mm label with the description and the price.
    operations::TModeloEtiqueta estreita = produto(QString(), QString());
    estreita.LARGURA = 30;
    estreita.ALTURA = 20;
    estreita.Campos = {{QStringLiteral("DESCRIÇÃO"), QStringLiteral("DESCRICAO"), 2, 2, QStringLiteral("2")},
                       {QStringLiteral("PREÇO"), QStringLiteral("PRC_VENDA"), 6, 2, QStringLiteral("3")}};
    const struct
    {
        const char* nome;
        operations::TModeloEtiqueta modelo;
        int descricao; // the description's field
    } leiautes[] = {{"50 x 30", produto(QString(), QString()), 1}, {"30 x 20", estreita, 0}};
    ASSERT_EQ(descricoes[0].descricao.size(), 22);
    ASSERT_EQ(descricoes[1].descricao.size(), 120);

    for (const Linguagem& l : kLinguagens) {
        for (const auto& leiaute : leiautes) {
            for (const auto& d : descricoes) {
                SCOPED_TRACE(std::string(l.modelo) + " / " + leiaute.nome + " / " + d.caso);
                operations::TModeloEtiqueta m = leiaute.modelo;
                m.MODELO = QString::fromLatin1(l.modelo);
                m.PORTA = QStringLiteral("etiqueta.prn");
                operations::ConfigurarImpressoraEtiqueta(etq, m);
                operations::ImprimirFilaEtiquetas(etq, m, {linha(QStringLiteral("7891234567895"), d.descricao)});
                QFile f(home.file(m.PORTA));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                const QByteArray bytes = f.readAll();

                // The description's lines: the texts that are neither the code nor the price (which
                // may wrap on the narrow label).
                QStringList linhas;
                for (const QString& t : textos(l.modelo, bytes))
                    if (t != QLatin1String("7") && !QStringLiteral("R$ 10,00").contains(t))
                        linhas << t;
                ASSERT_FALSE(linhas.isEmpty()) << bytes.toStdString();
                const operations::TCampoEtiqueta& campo = m.Campos[leiaute.descricao];
                const int porLinha = int(std::floor((m.LARGURA - campo.COLUNA) / etq.LarguraCaractere(campo.FONTES) + 1e-9));
                for (const QString& t : linhas)
                    EXPECT_LE(t.size(), porLinha) << t.toStdString();
                const QString impresso = linhas.join(QLatin1Char(' '));
                EXPECT_TRUE(impresso.endsWith(d.tamanho)) << impresso.toStdString();
                if (impresso != d.descricao) {
                    // A cut is marked: a word that is not the description's own ends in ".".
                    const QStringList proprias = d.descricao.split(QLatin1Char(' '));
                    bool marcado = false;
                    for (const QString& p : impresso.split(QLatin1Char(' ')))
                        marcado = marcado || (p.endsWith(QLatin1Char('.')) && !proprias.contains(p));
                    EXPECT_TRUE(marcado) << impresso.toStdString();
                }
                // The same lines the layout rule gives.
                EXPECT_EQ(linhas, operations::LinhasNaEtiqueta(etq, m, campo, d.descricao,
                                                               operations::FolgaEtiqueta(etq, m)));
            }
        }
    }
}

// On a label with room below the description a long one wraps, whole words first, down to the
// label's bottom; a short text is left as it is.
TEST_F(ImpressaoEtiquetasTest, ALongDescriptionWrapsWhereThereIsRoom)
{
    for (const Linguagem& l : kLinguagens) {
        SCOPED_TRACE(l.modelo);
        const operations::TModeloEtiqueta m = produto(QString::fromLatin1(l.modelo), QStringLiteral("x.prn"));
        operations::ConfigurarImpressoraEtiqueta(etq, m);
        const operations::TCampoEtiqueta& descricao = m.Campos[1];
        const int porLinha = int(std::floor((m.LARGURA - descricao.COLUNA) / etq.LarguraCaractere(descricao.FONTES)));
        // The description alone under the code: room for every line down to the label's bottom.
        operations::TModeloEtiqueta livre = m;
        livre.Campos = {m.Campos[0], descricao};
        const QStringList todas = operations::LinhasNaEtiqueta(etq, livre, descricao, kDescricao120);
        EXPECT_GT(todas.size(), 1);
        for (const QString& t : todas)
            EXPECT_LE(t.size(), porLinha);
        EXPECT_LE((todas.size() - 1) * etq.AlturaLinha(descricao.FONTES) + descricao.LINHA, livre.ALTURA);
        EXPECT_EQ(operations::LinhasNaEtiqueta(etq, m, descricao, QStringLiteral("ARROZ")), QStringList{"ARROZ"});
    }
}

// Two products that differ only in their colour get labels that tell them apart: on the
// "PADRAO" template's 50 × 30 mm label the description takes the band free under the price (the
// price moved down, still on the label) and keeps the words nearest its end, in every language.
TEST_F(ImpressaoEtiquetasTest, TwoProductsDifferingInColourGetDifferentLabels)
{
    const QString azul = QStringLiteral("CAMISETA BASICA ALGODAO MANGA CURTA GOLA CARECA AZUL MARINHO TAM GG");
    const QString branca = QStringLiteral("CAMISETA BASICA ALGODAO MANGA CURTA GOLA CARECA BRANCA TAM GG");
    for (const Linguagem& l : kLinguagens) {
        SCOPED_TRACE(l.modelo);
        operations::TModeloEtiqueta m = produto(QString::fromLatin1(l.modelo), QStringLiteral("etiqueta.prn"));
        m.Campos.removeLast(); // the template: code, description and price
        const auto impresso = [&](const QString& descricao) {
            operations::ConfigurarImpressoraEtiqueta(etq, m);
            operations::ImprimirFilaEtiquetas(etq, m, {linha(QString(), descricao)});
            QFile f(home.file(m.PORTA));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            QStringList linhas;
            for (const QString& t : textos(l.modelo, f.readAll()))
                if (t != QLatin1String("7") && !QStringLiteral("R$ 10,00").contains(t))
                    linhas << t;
            return linhas.join(QLatin1Char(' '));
        };
        const QString a = impresso(azul);
        const QString b = impresso(branca);
        EXPECT_NE(a, b);
        EXPECT_TRUE(a.endsWith(QStringLiteral("GG"))) << a.toStdString();
        EXPECT_TRUE(a.contains(QStringLiteral("AZUL")) || a.contains(QStringLiteral("MARINHO"))) << a.toStdString();
        EXPECT_TRUE(b.contains(QStringLiteral("BRANCA"))) << b.toStdString();
        // the description has more lines than the room above the price, and the label still holds all
        const QStringList linhasAzul =
            operations::LinhasNaEtiqueta(etq, m, m.Campos[1], azul, operations::FolgaEtiqueta(etq, m));
        EXPECT_GT(linhasAzul.size(), operations::LinhasNaEtiqueta(etq, m, m.Campos[1], azul).size());
        const double descida = linhasAzul.size() * etq.AlturaLinha(m.Campos[1].FONTES) - (m.Campos[2].LINHA - m.Campos[1].LINHA);
        EXPECT_LE(m.Campos[2].LINHA + std::max(0.0, descida) + etq.AlturaLinha(m.Campos[2].FONTES), m.ALTURA + 1);
    }
}

// Words are left out right after the first one: the end, where a colour or model stands, stays.
TEST(EncaixarTexto, LeavesOutTheWordsAfterTheFirstAndKeepsTheEnd)
{
    EXPECT_EQ(operations::EncaixarTexto(QStringLiteral("CAMISETA BASICA ALGODAO MANGA CURTA AZUL MARINHO GG"), 26, 1),
              QStringList{"CAMISETA. AZUL MARINHO GG"});
    EXPECT_EQ(operations::EncaixarTexto(QStringLiteral("CAMISETA BASICA ALGODAO MANGA CURTA BRANCA GG"), 26, 1),
              QStringList{"CAMISETA. CURTA BRANCA GG"});
}

// How a text is fitted into a room of lines × characters: wrapped when that is enough, else the
// end kept, the words between shortened before the first, left out (those right after the first)
// when shortening is not enough, each cut marked; only a room too small for a word and the end goes
// without the mark.
TEST(EncaixarTexto, KeepsTheEndAndMarksTheCuts)
{
    const struct
    {
        const char* texto;
        int caracteres, linhas;
        QStringList esperado;
    } casos[] = {
        {"REQUEIJAO CREMOSO 200G", 22, 1, {"REQUEIJAO CREMOSO 200G"}},
        {"REQUEIJAO CREMOSO 200G", 18, 2, {"REQUEIJAO CREMOSO", "200G"}},
        {"REQUEIJAO CREMOSO 200G", 19, 1, {"REQUEIJAO CRE. 200G"}},
        {"REQUEIJAO CREMOSO 200G", 11, 1, {"REQUE. 200G"}},
        {"REQUEIJAO CREMOSO 200G", 7, 1, {"R. 200G"}},
        {"REQUEIJAO CREMOSO 200G", 4, 1, {"200G"}},
        {"REQUEIJAO CREMOSO 200G", 3, 1, {"RE."}},
        {"LEITE INTEGRAL 1 L", 12, 1, {"LEITE. 1 L"}},
        {"LEITE INTEGRAL UHT 1 L", 14, 1, {"LEITE. UHT 1 L"}},
        {"AGUA MINERAL SEM GAS 500ML", 12, 2, {"AGUA. SEM", "GAS 500ML"}},
        {"ARROZ PARBOILIZADO TIPO 1 PACOTE COM CINCO QUILOS 5 KG", 19, 1, {"ARROZ. QUILOS 5 KG"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " in " + std::to_string(c.linhas) + " x " + std::to_string(c.caracteres));
        EXPECT_EQ(operations::EncaixarTexto(QString::fromUtf8(c.texto), c.caracteres, c.linhas), c.esperado);
    }
}

} // namespace
