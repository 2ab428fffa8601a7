// The tree writer base: AddNode's formats, size and occurrence alerts, text cleaning, the CNPJ/CPF
// elements and the Signature skeleton; and the round trip of every decimal type through the reader.
#include "fiscal/model/FiscalXmlReader.h"
#include "fiscal/model/FiscalXmlWriter.h"
#include "fiscal/model/Signature.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace tolv::fiscal;
using T = TFiscalTipoCampo;

namespace {

// The smallest concrete writer: it supplies the two overrides so that the tests can call AddNode,
// AddNodeCNPJCPF, GerarSignature and wAlerta directly.
class EscritorTeste : public TFiscalXmlWriter
{
public:
    // The tests build single nodes through the helpers and do not go through this method, so it
    // has nothing to generate.
    bool GerarXml() override { return true; }

protected:
    // The plain base options are enough; a test that needs other settings changes them through
    // Opcoes() before it adds a node.
    std::unique_ptr<TFiscalXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TFiscalXmlWriterOptions>();
    }
};

// A null pointer becomes the text "null", so that one string column in the tables can tell "no
// element at all" from an empty element such as <t/>.
QString Texto(const std::unique_ptr<TFiscalXmlNode>& no)
{
    return no ? no->OuterXml() : QStringLiteral("null");
}

// Builds the alert text that the default template should give. Alerta("B01", "t", "Campo", "M")
// yields "TAG:%TAGNIVEL% ID:B01/t(Campo) - M."; the closing full stop comes from the template, so
// messages are passed without one.
QString Alerta(const char* id, const char* tag, const char* descricao, const QString& mensagem)
{
    // The four values go in with one arg call, which replaces them in a single pass, so a value
    // that itself holds "%2" is not expanded again. "%TAGNIVEL%" survives because no digit follows
    // its percent sign.
    return QStringLiteral("TAG:%TAGNIVEL% ID:%1/%2(%3) - %4.")
        .arg(QString::fromUtf8(id), QString::fromUtf8(tag), QString::fromUtf8(descricao), mensagem);
}

// These texts are compared character by character. For the two size messages the cases append the
// offending value, as in " [ab]"; the other two stand alone.
const QString kNenhum = QStringLiteral("Nenhum valor informado");
const QString kMenor = QStringLiteral("Tamanho menor que o mínimo permitido");
const QString kMaior = QStringLiteral("Tamanho maior que o máximo permitido");
const QString kInvalido = QStringLiteral("Conteúdo inválido");

} // namespace

TEST(FiscalXmlWriter, AddNodeFormatsChecksAndAlerts)
{
    // One call of AddNode and its whole outcome: the node as text and the single alert, if one is
    // due.
    struct Caso
    {
        T tipo;
        // Occurrences decide what happens without a value: -1 gives no element even for "x", 0
        // leaves out an empty or zero value, and 1 writes the element regardless, with an alert if
        // it is empty and min is above 0.
        qint16 min, max, ocorrencias;
        // With occurrences 0 the raw value is tested for zero, not the rounded text: 0 is left
        // out, but 0.001 is written as 0.00. A false boolean does not count as empty and is
        // written too.
        QVariant valor;
        QString xml;
        QString mensagem; // the alert's message, empty for none
    };
    // Day and month differ, so a format that swapped them would show: 2024-05-01, 20240501 and
    // 01/05/2024.
    const QDate maio(2024, 5, 1);
    // Several decimals are chosen because their binary form lies just below the tie: 1.005 is
    // stored as 1.00499..., so plain printf-style formatting would give 1.00 instead of 1.01;
    // -2.675 and 0.995 are alike. A negative that rounds to zero loses its sign. Min also fills
    // decimals: with 6, raised to 7, 1.5 becomes 0001.50. Size alerts quote the value as passed,
    // [12345.6], not the written 12345.60. 9999999999 exceeds 32 bits, so tcInt gives 0 where
    // tcInt64 keeps it.
    const Caso casos[] = {
        // occurrences against empty and zero values
        {T::tcStr, 1, 5, -1, QStringLiteral("x"), QStringLiteral("null"), {}},
        {T::tcStr, 1, 5, -1, QString(), QStringLiteral("null"), {}},
        {T::tcStr, 1, 5, 1, QStringLiteral("  "), QStringLiteral("<t/>"), kNenhum},
        {T::tcStr, 0, 5, 1, QString(), QStringLiteral("<t/>"), {}},
        {T::tcStr, 1, 5, 0, QString(), QStringLiteral("null"), {}},
        {T::tcDe2, 1, 15, 1, 0, QStringLiteral("<t>0.00</t>"), {}},
        {T::tcDe2, 1, 15, 0, 0, QStringLiteral("null"), {}},
        {T::tcDe2, 1, 15, 0, 0.001, QStringLiteral("<t>0.00</t>"), {}},
        {T::tcInt, 1, 9, 1, 0, QStringLiteral("<t>0</t>"), {}},
        {T::tcInt, 1, 9, 0, 0, QStringLiteral("null"), {}},
        {T::tcInt, 3, 9, 0, 0, QStringLiteral("null"), {}},
        {T::tcDat, 10, 10, 1, QDate(1899, 12, 30), QStringLiteral("<t/>"), kNenhum},
        {T::tcDat, 10, 10, 1, QDate(), QStringLiteral("<t/>"), kNenhum},
        {T::tcDat, 10, 10, 0, QDate(), QStringLiteral("null"), {}},
        {T::tcHor, 8, 8, 0, QTime(0, 0), QStringLiteral("null"), {}},
        // sizes: one character is never reported short, two are
        {T::tcStr, 2, 5, 1, QStringLiteral("a"), QStringLiteral("<t>a</t>"), {}},
        {T::tcStr, 3, 5, 1, QStringLiteral("ab"), QStringLiteral("<t>ab</t>"), kMenor + QStringLiteral(" [ab]")},
        {T::tcStr, 1, 5, 1, QStringLiteral("abcdef"), QStringLiteral("<t>abcdef</t>"), kMaior + QStringLiteral(" [abcdef]")},
        {T::tcStr, 1, 5, 1, QStringLiteral(" \tab\x01 "), QStringLiteral("<t>ab</t>"), {}},
        // decimals: rounding half away from zero, bounds raised by one for the separator
        {T::tcDe2, 1, 15, 1, 1234.5, QStringLiteral("<t>1234.50</t>"), {}},
        {T::tcDe2, 1, 15, 1, 1.005, QStringLiteral("<t>1.01</t>"), {}},
        {T::tcDe2, 1, 15, 1, -2.675, QStringLiteral("<t>-2.68</t>"), {}},
        {T::tcDe2, 1, 15, 1, -0.001, QStringLiteral("<t>0.00</t>"), {}},
        {T::tcDe2, 1, 15, 1, 0.995, QStringLiteral("<t>1.00</t>"), {}},
        {T::tcDe4, 1, 15, 1, 0.00005, QStringLiteral("<t>0.0001</t>"), {}},
        {T::tcDe10, 1, 15, 1, 1.0 / 3.0, QStringLiteral("<t>0.3333333333</t>"), {}},
        {T::tcDe3, 1, 15, 1, 1e20, QStringLiteral("<t>100000000000000000000.000</t>"), kMaior + QStringLiteral(" [1e+20]")},
        {T::tcDe2, 1, 15, 1, QStringLiteral("12,5"), QStringLiteral("<t>12.50</t>"), {}},
        {T::tcDe2, 1, 15, 1, QStringLiteral("abc"), QStringLiteral("<t>0.00</t>"), {}},
        {T::tcDe2, 1, 4, 1, 12345.6, QStringLiteral("<t>12345.60</t>"), kMaior + QStringLiteral(" [12345.6]")},
        {T::tcDe2, 6, 15, 1, 1.5, QStringLiteral("<t>0001.50</t>"), {}},
        {T::tcDe1, 1, 15, 1, 2.25, QStringLiteral("<t>2.3</t>"), {}},
        // integers: zero-filled to Min, non-integers give 0, the sign is kept
        {T::tcInt, 1, 9, 1, QStringLiteral("007"), QStringLiteral("<t>7</t>"), {}},
        {T::tcInt, 3, 9, 1, QStringLiteral("7"), QStringLiteral("<t>007</t>"), {}},
        {T::tcInt, 1, 9, 1, QStringLiteral("abc"), QStringLiteral("<t>0</t>"), {}},
        {T::tcInt, 1, 9, 1, QStringLiteral("1.5"), QStringLiteral("<t>0</t>"), {}},
        {T::tcInt, 1, 9, 1, -5, QStringLiteral("<t>-5</t>"), {}},
        {T::tcInt, 1, 12, 1, QStringLiteral("9999999999"), QStringLiteral("<t>0</t>"), {}},
        {T::tcInt64, 1, 12, 1, QStringLiteral("9999999999"), QStringLiteral("<t>9999999999</t>"), {}},
        {T::tcInt, 8, 8, 1, 1001000, QStringLiteral("<t>01001000</t>"), {}}, // CEP
        {T::tcInt, 8, 8, 1, 123, QStringLiteral("<t>00000123</t>"), {}},     // cNF
        {T::tcNumStr, 4, 9, 1, QStringLiteral("12"), QStringLiteral("<t>0012</t>"), {}},
        // dates and times
        {T::tcDat, 10, 10, 1, maio, QStringLiteral("<t>2024-05-01</t>"), {}},
        {T::tcDatHor, 19, 19, 1, QDateTime(maio, QTime(10, 20, 30)), QStringLiteral("<t>2024-05-01T10:20:30</t>"), {}},
        {T::tcHor, 8, 8, 1, QTime(1, 2, 3), QStringLiteral("<t>01:02:03</t>"), {}},
        {T::tcDatCFe, 8, 8, 1, maio, QStringLiteral("<t>20240501</t>"), {}},
        {T::tcHorCFe, 6, 6, 1, QTime(1, 2, 3), QStringLiteral("<t>010203</t>"), {}},
        {T::tcDatVcto, 10, 10, 1, maio, QStringLiteral("<t>01/05/2024</t>"), {}},
        // the rest
        {T::tcEsp, 1, 5, 1, QStringLiteral("12A"), QStringLiteral("<t>12A</t>"), kInvalido},
        {T::tcBool, 4, 5, 1, true, QStringLiteral("<t>true</t>"), {}},
        {T::tcBool, 4, 5, 0, false, QStringLiteral("<t>false</t>"), {}},
        {T::tcDatUSA, 10, 10, 1, maio, QStringLiteral("<t/>"), {}},
        {T::tcBoolStr, 4, 5, 1, true, QStringLiteral("<t/>"), {}},
    };
    for (const Caso& caso : casos) {
        // A fresh writer for each case, so that the list compared below holds this case's alerts
        // and no earlier ones.
        EscritorTeste escritor;
        // Id, tag and description are passed with blanks around them, while the expected element
        // and alert have none: AddNode must trim all three.
        const auto no = escritor.AddNode(caso.tipo, QStringLiteral(" B01 "), QStringLiteral(" t "), caso.min, caso.max,
                                         caso.ocorrencias, caso.valor, QStringLiteral(" Campo "));
        // Several rows expect the same XML, so the input value is added to the failure text to
        // tell them apart.
        const QString contexto = caso.xml + QStringLiteral(" / ") + caso.valor.toString();
        EXPECT_EQ(Texto(no), caso.xml) << contexto.toStdString();
        // The full list is compared, so a second, unexpected alert fails the case just as a
        // missing one does.
        const QStringList esperado = caso.mensagem.isEmpty() ? QStringList()
                                                              : QStringList{Alerta("B01", "t", "Campo", caso.mensagem)};
        EXPECT_EQ(escritor.ListaDeAlertas(), esperado) << contexto.toStdString();
    }
}

TEST(FiscalXmlWriter, AddNodeOptionsAndAttribute)
{
    EscritorTeste escritor;
    // Decimals are dropped only when they are all zero: 12 gives "12", while 12.5 still gets its
    // two places as "12.50".
    escritor.Opcoes().SuprimirDecimais = true;
    EXPECT_EQ(Texto(escritor.AddNode(T::tcDe2, QStringLiteral("W"), QStringLiteral("v"), 1, 15, 1, 12)),
              QStringLiteral("<v>12</v>"));
    EXPECT_EQ(Texto(escritor.AddNode(T::tcDe2, QStringLiteral("W"), QStringLiteral("v"), 1, 15, 1, 12.5)),
              QStringLiteral("<v>12.50</v>"));
    EXPECT_TRUE(escritor.ListaDeAlertas().isEmpty());
    // "12.50" has five characters. With the usual extra place for the separator a maximum of 4
    // would let it pass; with SuprimirDecimais on, the limit stays 4 and one alert is due.
    escritor.AddNode(T::tcDe2, QStringLiteral("W"), QStringLiteral("v"), 1, 4, 1, 12.5); // bounds not raised
    EXPECT_EQ(escritor.ListaDeAlertas().size(), 1);

    EscritorTeste virgula;
    // The option changes the separator of the written text only; the value passed in remains the
    // double 1.5.
    virgula.Opcoes().DecimalChar = QLatin1Char(',');
    EXPECT_EQ(Texto(virgula.AddNode(T::tcDe3, QStringLiteral("W"), QStringLiteral("v"), 1, 15, 1, 1.5)),
              QStringLiteral("<v>1,500</v>"));

    EscritorTeste validar;
    // In this mode the checks run but no node is returned, so callers must be ready for a null
    // pointer even for a required element.
    validar.Opcoes().SomenteValidar = true;
    EXPECT_EQ(validar.AddNode(T::tcStr, QStringLiteral("A"), QStringLiteral("t"), 1, 2, 1, QString()), nullptr);
    // No description was given, which leaves empty parentheses in the alert.
    EXPECT_EQ(validar.ListaDeAlertas(), QStringList{Alerta("A", "t", "", kNenhum)});

    EscritorTeste atributo;
    atributo.SetPrefixoPadrao(QStringLiteral("nfe"));
    // The attribute comes as one text, " versao = 4.00 ": it is split at the equals sign, both
    // halves are trimmed and the value is put in quotes. The default prefix goes on the opening
    // and the closing tag, not on the attribute.
    EXPECT_EQ(Texto(atributo.AddNode(T::tcStr, QStringLiteral("A"), QStringLiteral("infNFe"), 0, 9, 1,
                                     QStringLiteral("x"), QString(), true, QStringLiteral(" versao = 4.00 "))),
              QStringLiteral("<nfe:infNFe versao=\"4.00\">x</nfe:infNFe>"));

    // Content is written through the node layer: markup is escaped, a CDATA marker is kept.
    EscritorTeste texto;
    // Text cleaning and escaping both apply: "Ação" loses its accents, and then "&" and "<" become
    // entities. An ampersand that arrives as plain text must therefore not be escaped by the
    // caller.
    EXPECT_EQ(Texto(texto.AddNode(T::tcStr, QStringLiteral("A"), QStringLiteral("x"), 0, 99, 1,
                                  QStringLiteral("Ação & <cia>"))),
              QStringLiteral("<x>Acao &amp; &lt;cia&gt;</x>"));
    EXPECT_EQ(Texto(texto.AddNode(T::tcStr, QStringLiteral("A"), QStringLiteral("qr"), 0, 99, 1,
                                  QStringLiteral("<![CDATA[a?b=1&c=2]]>"), QString(), false)),
              QStringLiteral("<qr><![CDATA[a?b=1&c=2]]></qr>"));
    // The template is read when an alert is added, so changing it on a writer already in use is
    // enough. The description arrives as "  D  " and is trimmed. %TAGNIVEL% has no value here and
    // stays in the text.
    texto.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%DESCRICAO%|%MSG%|%TAGNIVEL%");
    texto.wAlerta(QStringLiteral("I"), QStringLiteral("G"), QStringLiteral("  D  "), QStringLiteral("M"));
    // A message of blanks alone adds no entry, which is why the list below has one element for two
    // calls.
    texto.wAlerta(QStringLiteral("I"), QStringLiteral("G"), QStringLiteral("D"), QStringLiteral("  "));
    EXPECT_EQ(texto.ListaDeAlertas(), QStringList{QStringLiteral("I|G|D|M|%TAGNIVEL%")});

    // The default template, with and without marks inside the values: the marks are replaced in
    // the order TAG, ID, MSG, DESCRICAO, also where an earlier value brought them in.
    EscritorTeste padrao;
    // The lone percent sign in "50% off" is not part of a mark and must come through unchanged.
    padrao.wAlerta(QStringLiteral("I1"), QStringLiteral("t"), QStringLiteral(" Desc "), QStringLiteral("50% off"));
    // The tag goes in first and brings an %ID% with it, which the ID step then fills: "t%ID%" ends
    // as "tI2". The description goes in after the message step, so its %MSG% is left standing.
    padrao.wAlerta(QStringLiteral("I2"), QStringLiteral("t%ID%"), QStringLiteral("%MSG%"), QStringLiteral("m"));
    EXPECT_EQ(padrao.ListaDeAlertas(),
              (QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:I1/t(Desc) - 50% off."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:I2/tI2(%MSG%) - m.")}));
}

TEST(FiscalXmlWriter, TratarTextoXml)
{
    // espacos collapses runs of blanks, acentos true turns accented letters into plain ones, and
    // quebras replaces line breaks with quebra. With quebras false, quebra is ignored and the
    // break stays.
    struct Caso { bool espacos; QString texto; bool acentos; bool quebras; QString quebra; QString esperado; };
    // "\r\n" counts as one break and a lone "\r" as another, hence two semicolons in the first
    // row. An "e" followed by a combining accent counts as one letter: it gives "e" with accents
    // removed and "é" with accents kept. The no-break space is within Latin-1 and survives,
    // whereas U+0085 is a control and becomes a blank. Blanks around a single break give an empty
    // string, not ";".
    const Caso casos[] = {
        {true, QStringLiteral("  Ação   Çaixa\r\nlinha2\rfim  "), true, true, QStringLiteral(";"),
         QStringLiteral("Acao Caixa;linha2;fim")},
        {true, QStringLiteral("ÀÉÎÕÜ àéîõü Ññ Ýý ÿ ß Ð ð × ÷ Ø ø Þ þ"), true, false, {},
         QStringLiteral("AEIOU aeiou Nn Yy y B D o x / 0 0 b b")},
        {true, QStringLiteral("tab\there €uro ºN e\u0301"), true, false, {}, QStringLiteral("tab here uro N e")},
        {false, QStringLiteral("a  b"), true, false, {}, QStringLiteral("a  b")},
        {true, QStringLiteral("Ação  x"), false, false, {}, QStringLiteral("Ação x")},
        // Accents kept; what the layouts cannot hold (beyond Latin-1, controls) becomes a blank.
        {true, QStringLiteral("São Paulo \u2013 50\u20AC ºN e\u0301\u0007x"), false, false, {},
         QStringLiteral("São Paulo 50 ºN é x")},
        {false, QStringLiteral("Joinville\u00A0\u0085SC"), false, false, {}, QStringLiteral("Joinville\u00A0 SC")},
        {true, QStringLiteral("a\nb"), true, true, QStringLiteral("\n"), QStringLiteral("a\nb")},
        {true, QStringLiteral("a\nb"), true, false, QStringLiteral(";"), QStringLiteral("a\nb")},
        {true, QStringLiteral(" \r\n "), true, true, QStringLiteral(";"), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TratarTextoXml(c.espacos, c.texto, c.acentos, c.quebras, c.quebra), c.esperado) << c.texto.toStdString();
}

TEST(FiscalXmlWriter, CnpjAndCpfElements)
{
    // zeros asks for filling up to the full length, and obrigatorio for an element even when there
    // is no number. The alerts are listed in the order they must appear.
    struct Caso { QString numero; bool obrigatorio, zeros; QString xml; QStringList alertas; };
    const QString cnpjCpfInvalido = Alerta("C02-C02a", "CNPJ-CPF", "CNPJ/CPF", kInvalido);
    // Punctuation is removed first and the digits left choose the element: 7 or 11 give CPF, 12 or
    // 14 give CNPJ, and so does an empty required number. Worked check for 11222333000181: the
    // weighted sum for the last digit is 120, 120 mod 11 is 10, and 11 - 10 = 1, so the row ending
    // in 80 is invalid. An invalid number is still written; the alert does not hold it back.
    // Twelve digits fit neither length and raise two alerts.
    const Caso casos[] = {
        {QStringLiteral("529.982.247-25"), true, true, QStringLiteral("<CPF>52998224725</CPF>"), {}},
        {QStringLiteral("11.222.333/0001-81"), true, true, QStringLiteral("<CNPJ>11222333000181</CNPJ>"), {}},
        {QStringLiteral("11.222.333/0001-80"), true, true, QStringLiteral("<CNPJ>11222333000180</CNPJ>"),
         {Alerta("C02", "CNPJ", "CNPJ", kInvalido)}},
        {QStringLiteral("4724725"), true, true, QStringLiteral("<CPF>00004724725</CPF>"),
         {Alerta("C02a", "CPF", "CPF", kInvalido)}},
        {QString(), true, true, QStringLiteral("<CNPJ>00000000000000</CNPJ>"), {Alerta("C02", "CNPJ", "CNPJ", kInvalido)}},
        {QString(), true, false, QStringLiteral("<CNPJ/>"), {}},
        {QString(), false, true, QStringLiteral("null"), {}},
        {QStringLiteral("123456789012"), true, false, QStringLiteral("<CNPJ>123456789012</CNPJ>"),
         {Alerta("C02", "CNPJ", "CNPJ", kInvalido), cnpjCpfInvalido}},
    };
    for (const Caso& c : casos) {
        EscritorTeste escritor;
        EXPECT_EQ(Texto(escritor.AddNodeCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), c.numero, c.obrigatorio,
                                                c.zeros)),
                  c.xml)
            << c.numero.toStdString();
        EXPECT_EQ(escritor.ListaDeAlertas(), c.alertas) << c.numero.toStdString();
    }

    EscritorTeste brasil;
    // 1058 is the country code that the document model pairs with BRASIL; with it the number is
    // cleaned, checked and written.
    EXPECT_EQ(Texto(brasil.AddNodeCNPJ(QStringLiteral("#82"), QStringLiteral("11.222.333/0001-81"), 1058, true)),
              QStringLiteral("<CNPJ>11222333000181</CNPJ>"));
    EXPECT_TRUE(brasil.ListaDeAlertas().isEmpty());
    EXPECT_EQ(Texto(brasil.AddNodeCNPJ(QStringLiteral("#82"), QString(), 1058, true)), QStringLiteral("<CNPJ/>"));
    // This method describes the field as "CNPJ(MF)", unlike the "CNPJ" in the table above. Only
    // the presence of this alert is required, not that it is the sole one.
    EXPECT_TRUE(brasil.ListaDeAlertas().contains(Alerta("#82", "CNPJ", "CNPJ(MF)", kNenhum)));

    EscritorTeste exterior;
    // For another country code the number is discarded unchecked: "123" gives an empty element and
    // no alert.
    EXPECT_EQ(Texto(exterior.AddNodeCNPJ(QStringLiteral("#82"), QStringLiteral("123"), 249, true)),
              QStringLiteral("<CNPJ/>"));
    EXPECT_TRUE(exterior.ListaDeAlertas().isEmpty());
}

TEST(FiscalXmlWriter, SignatureSkeletonAndItsReading)
{
    EscritorTeste escritor;
    TSignature assinatura;
    // The reference, digest, signature and certificate are copied into the tree as given. Nothing
    // is computed here, so any text serves.
    assinatura.URI = QStringLiteral("#NFe35240511222333000181550010000000011000000019");
    assinatura.DigestValue = QStringLiteral("ZGlnZXN0");
    assinatura.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
    assinatura.X509Certificate = QStringLiteral("Y2VydA==");

    auto raiz = escritor.Document()->CreateElement(QStringLiteral("NFe"));
    // The signature must be attached before SetRoot, because the root is moved into the document
    // there and raiz is empty afterwards.
    raiz->AppendChild(escritor.GerarSignature(assinatura));
    escritor.Document()->SetRoot(std::move(raiz));
    const QString ds = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
    const QString c14n = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    // "%1" is also used as a stem: "%1rsa-sha1" expands to the namespace followed by the algorithm
    // name. The namespace is declared on Signature, not on NFe. Elements without content are
    // written here as an opening and closing pair, and the document ends with a line feed.
    EXPECT_EQ(escritor.Document()->Xml(),
              QStringLiteral("<NFe><Signature xmlns=\"%1\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"%2\"></CanonicalizationMethod>"
                             "<SignatureMethod Algorithm=\"%1rsa-sha1\"></SignatureMethod>"
                             "<Reference URI=\"%3\"><Transforms>"
                             "<Transform Algorithm=\"%1enveloped-signature\"></Transform>"
                             "<Transform Algorithm=\"%2\"></Transform></Transforms>"
                             "<DigestMethod Algorithm=\"%1sha1\"></DigestMethod>"
                             "<DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
                             "<SignatureValue>c2lnbmF0dXJl</SignatureValue>"
                             "<KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo>"
                             "</Signature></NFe>\n")
                  .arg(ds, c14n, assinatura.URI));

    // Read back from a document where the XMLDSig elements carry a prefix.
    TFiscalXmlDocument lido;
    lido.LoadFromXml(QStringLiteral("<ds:Signature xmlns:ds=\"%1\"><ds:SignedInfo><ds:Reference URI=\" #x \">"
                                    "<ds:DigestValue> d </ds:DigestValue></ds:Reference></ds:SignedInfo>"
                                    "<ds:SignatureValue>s</ds:SignatureValue><ds:KeyInfo><ds:X509Data>"
                                    "<ds:X509Certificate>c</ds:X509Certificate></ds:X509Data></ds:KeyInfo>"
                                    "</ds:Signature>")
                         .arg(ds));
    TSignature relida;
    // An old value is planted so that the read has to overwrite it rather than fill only empty
    // fields.
    relida.X509Certificate = QStringLiteral("antigo");
    // Elements are found although they carry the "ds:" prefix, and both the attribute " #x " and
    // the text " d " lose their surrounding blanks.
    LerSignature(lido.Root(), relida);
    EXPECT_EQ(relida.URI, QStringLiteral("#x"));
    EXPECT_EQ(relida.DigestValue, QStringLiteral("d"));
    EXPECT_EQ(relida.SignatureValue, QStringLiteral("s"));
    EXPECT_EQ(relida.X509Certificate, QStringLiteral("c"));

    lido.LoadFromXml(QStringLiteral("<Signature><SignatureValue>s</SignatureValue></Signature>"));
    // The same object is read into again: parts that this document lacks must be cleared, or a
    // certificate from the previous read would remain.
    LerSignature(lido.Root(), relida);
    EXPECT_EQ(relida.URI, QString());
    EXPECT_EQ(relida.X509Certificate, QString());
    // A null node leaves the object untouched, so SignatureValue still holds the "s" of the read
    // before.
    LerSignature(nullptr, relida);
    EXPECT_EQ(relida.SignatureValue, QStringLiteral("s"));
}

TEST(FiscalXmlWriter, EveryDecimalTypeReadsBackWhatWasWritten)
{
    const T tipos[] = {T::tcDe1, T::tcDe2, T::tcDe3, T::tcDe4, T::tcDe5, T::tcDe6, T::tcDe7, T::tcDe8, T::tcDe10};
    // The values cover zero, a negative, more digits than most types keep, and 1e-9, which rounds
    // to 0 up to eight places but survives with ten.
    const double valores[] = {0.0, 1.5, -1234.5678, 0.1234567891, 98765.4321, 1e-9};
    for (T tipo : tipos) {
        // Relies on the order of the enumeration: tcDe1 to tcDe8 must be consecutive and tcDe10
        // must follow directly. tcDe4 is at distance 3, giving 4 places; tcDe10 is at distance 8,
        // giving 9, and needs one more for 10. A new member in between would break this.
        const int casas = static_cast<int>(tipo) - static_cast<int>(T::tcDe1) + 1 + (tipo == T::tcDe10 ? 1 : 0);
        for (double valor : valores) {
            EscritorTeste escritor;
            // Occurrences of 1 make sure that 0.0 is written too; with 0 there would be no node to
            // read back.
            auto no = escritor.AddNode(tipo, QStringLiteral("I"), QStringLiteral("v"), 1, 20, 1, valor);
            ASSERT_NE(no, nullptr);
            const double lido = ObterConteudoTag(no.get(), tipo).toDouble();
            const double escala = std::pow(10.0, casas);
            // The expected value is the input rounded to the type's places: for tcDe4,
            // 0.1234567891 becomes round(1234.567891) / 10000 = 0.1235. The comparison allows a
            // few units in the last place, because the two sides are computed in different ways.
            EXPECT_DOUBLE_EQ(lido, std::round(valor * escala) / escala) << casas << " " << valor;
        }
    }
}
