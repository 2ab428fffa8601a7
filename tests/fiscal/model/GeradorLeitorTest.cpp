// The text generator (TGerador) and the tag reader (TLeitor).
#include "fiscal/model/Gerador.h"
#include "fiscal/model/Leitor.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tolv::fiscal;
using T = TFiscalTipoCampo;

TEST(Gerador, FieldsAsText)
{
    // parse true escapes markup and drops line breaks; false writes the content as it stands.
    // atributo is inserted into the opening tag verbatim, so its quotes must already be there.
    struct Caso { T tipo; int min, max, ocorrencias; QVariant valor; bool parse; QString atributo; QString xml; };
    // The break in the "<a ..." row vanishes without leaving a blank, so "d" follows the entity
    // directly. Of the two boolean types, tcBoolStr carries the text here and tcBool gives an
    // empty pair of tags; the tree writer does it the other way round.
    const Caso casos[] = {
        {T::tcStr, 1, 5, 1, QString(), true, {}, QStringLiteral("<t/>")},
        {T::tcStr, 1, 5, 1, QString(), true, QStringLiteral("a=\"1\""), QStringLiteral("<t a=\"1\"/>")},
        {T::tcStr, 1, 5, 0, QString(), true, {}, QString()},
        {T::tcStr, 1, 5, -1, QStringLiteral("x"), true, {}, QString()},
        {T::tcStr, 1, 9, 1, QStringLiteral("A&B"), true, {}, QStringLiteral("<t>A&amp;B</t>")},
        {T::tcStr, 1, 99, 1, QStringLiteral("<a \"b\" 'c'>\r\nd"), true, {}, QStringLiteral("<t>&lt;a &quot;b&quot; &#39;c&#39;&gt;d</t>")},
        {T::tcStr, 1, 9, 1, QStringLiteral("<x/>"), false, {}, QStringLiteral("<t><x/></t>")},
        {T::tcStr, 1, 9, 1, QStringLiteral("a"), true, QStringLiteral("versao=\"4.00\""), QStringLiteral("<t versao=\"4.00\">a</t>")},
        {T::tcDe1, 1, 9, 1, 2.25, true, {}, QStringLiteral("<t>2.3</t>")},
        {T::tcDatHorCFe, 14, 14, 1, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30)), true, {}, QStringLiteral("<t>20240501102030</t>")},
        {T::tcBoolStr, 4, 5, 1, false, true, {}, QStringLiteral("<t>false</t>")},
        {T::tcBool, 4, 5, 1, true, true, {}, QStringLiteral("<t></t>")},
    };
    for (const Caso& c : casos) {
        // wCampo appends to ArquivoFormatoXML, so each case needs its own generator.
        TGerador gerador;
        gerador.wCampo(c.tipo, QStringLiteral("X1"), QStringLiteral(" t "), c.min, c.max, c.ocorrencias, c.valor,
                       QStringLiteral("Campo"), c.parse, c.atributo);
        EXPECT_EQ(gerador.ArquivoFormatoXML, c.xml) << c.xml.toStdString();
    }

    TGerador longo;
    // With the short form off, an empty field becomes an opening and closing pair. The prefix is
    // used literally and must include its colon, unlike the one given to SetPrefixoPadrao.
    longo.Opcoes.TagVaziaNoFormatoResumido = false;
    longo.Prefixo = QStringLiteral("ns:");
    longo.wCampo(T::tcStr, QStringLiteral("X1"), QStringLiteral("t"), 0, 5, 1, QString());
    EXPECT_EQ(longo.ArquivoFormatoXML, QStringLiteral("<ns:t></ns:t>"));
}

TEST(Gerador, AlertsCarryTheGroupPath)
{
    TGerador gerador;
    // The argument is the whole inside of the opening tag. The output keeps the attributes, but
    // the path used in alerts keeps only the name, <infNFe>.
    gerador.wGrupo(QStringLiteral("infNFe versao=\"4.00\" Id=\"NFe1\""));
    gerador.wGrupo(QStringLiteral("det nItem=\"1\""));
    gerador.wGrupo(QStringLiteral("prod"));
    // One character is reported as too short for a minimum of 2 here, whereas AddNode lets that
    // same case pass.
    gerador.wCampo(T::tcStr, QStringLiteral("I02"), QStringLiteral("cProd"), 2, 60, 1, QStringLiteral("A"));
    // A leading slash closes the group and takes it off the path; the groups must be closed in
    // reverse order of opening for later alerts to name the right place.
    gerador.wGrupo(QStringLiteral("/prod"));
    gerador.wGrupo(QStringLiteral("/det"));
    gerador.wCampo(T::tcStr, QStringLiteral("W01"), QStringLiteral("total"), 1, 60, 1, QString());
    // An optional field that has a value is still checked: "1a" raises an alert and is written all
    // the same.
    gerador.wCampo(T::tcEsp, QStringLiteral("W02"), QStringLiteral("n"), 1, 60, 0, QStringLiteral("1a"));
    gerador.wGrupo(QStringLiteral("/infNFe"));
    // Alerts come in call order, each with the groups open at that moment: three for cProd, then
    // only infNFe once prod and det are closed. The outer parentheses keep the commas inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(gerador.ListaDeAlertas,
              (QStringList{QStringLiteral("TAG:<infNFe><det><prod> ID:I02/cProd() - Tamanho menor que o mínimo "
                                          "permitido [A]."),
                           QStringLiteral("TAG:<infNFe> ID:W01/total() - Nenhum valor informado."),
                           QStringLiteral("TAG:<infNFe> ID:W02/n() - Conteúdo inválido.")}));
    EXPECT_EQ(gerador.ArquivoFormatoXML,
              QStringLiteral("<infNFe versao=\"4.00\" Id=\"NFe1\"><det nItem=\"1\"><prod><cProd>A</cProd></prod></det>"
                             "<total/><n>1a</n></infNFe>"));

    TGerador identado;
    // Each level adds three blanks and each line ends in CRLF. The fields inside "a" are indented
    // once, and its closing tag returns to the margin.
    identado.Opcoes.IdentarXML = true;
    identado.wGrupo(QStringLiteral("a"));
    identado.wCampo(T::tcStr, QStringLiteral("1"), QStringLiteral("b"), 0, 5, 1, QStringLiteral("x"));
    identado.wCampo(T::tcStr, QStringLiteral("1"), QStringLiteral("c"), 0, 5, 1, QString());
    identado.wGrupo(QStringLiteral("/a"));
    EXPECT_EQ(identado.ArquivoFormatoXML, QStringLiteral("<a>\r\n   <b>x</b>\r\n   <c/>\r\n</a>\r\n"));
}

TEST(Gerador, CnpjCpfFieldsKeepDigitsOnly)
{
    TGerador gerador;
    gerador.wCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C03"), QStringLiteral("529.982.247-25"), true, true);
    gerador.wCampoCNPJ(QStringLiteral("C04"), QStringLiteral("11.222.333/0001-81"), 1058, true);
    // Country 249 is handled as foreign: "x" is dropped and an empty element is written without an
    // alert. The CPF call with "1" behaves alike.
    gerador.wCampoCNPJ(QStringLiteral("C04"), QStringLiteral("x"), 249, true);
    gerador.wCampoCPF(QStringLiteral("C05"), QStringLiteral("529.982.247-25"), 1058, true);
    gerador.wCampoCPF(QStringLiteral("C05"), QStringLiteral("1"), 249, true);
    EXPECT_EQ(gerador.ArquivoFormatoXML, QStringLiteral("<CPF>52998224725</CPF><CNPJ>11222333000181</CNPJ><CNPJ/>"
                                                        "<CPF>52998224725</CPF><CPF/>"));
    EXPECT_TRUE(gerador.ListaDeAlertas.isEmpty());

    // Only the last check digit is changed: the weighted sum is 347, 347 mod 11 is 6, and 11 - 6 =
    // 5, so 4 is wrong.
    gerador.wCampoCPF(QStringLiteral("C05"), QStringLiteral("529.982.247-24"), 1058, true);
    // No group is open, so the path after "TAG:" is empty.
    EXPECT_EQ(gerador.ListaDeAlertas, QStringList{QStringLiteral("TAG: ID:C05/CPF(CPF) - Conteúdo inválido.")});
}

TEST(Leitor, ExtractsGroupsFieldsAndAttributes)
{
    TLeitor leitor;
    // Both protNFe groups reuse the same tag names with different contents, and cStat also stands
    // outside them, so reading from the wrong range gives a visibly different value.
    leitor.Arquivo = QStringLiteral(
        "<retConsReciNFe versao=\"4.00\"><cStat>104</cStat>"
        "<protNFe versao=\"4.00\"><infProt Id='ID1'><chNFe>1</chNFe><xMotivo>  Autorizado o uso da NF-e  </xMotivo>"
        "<dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><vNF>1.234,56</vNF></infProt></protNFe>"
        "<protNFe versao=\"4.00\"><infProt><chNFe>2</chNFe><xMotivo>A &amp; B &#233;&#xE7;</xMotivo>"
        "<cStat a=\"1\">100</cStat><dhRecbto>01/05/2024 10:20:30</dhRecbto><nNF>-12</nNF></infProt></protNFe>"
        "</retConsReciNFe>");

    // rExtrai also stores what it finds as the current group, and the rCampo and rAtributo calls
    // that follow search there. Its order relative to them therefore matters.
    EXPECT_TRUE(leitor.rExtrai(1, QStringLiteral("infProt")).contains(QStringLiteral("<chNFe>1</chNFe>")));
    EXPECT_EQ(leitor.rCampo(T::tcStr, QStringLiteral("xMotivo")), QVariant(QStringLiteral("Autorizado o uso da NF-e")));
    // The offset in the text is kept as a zone of -3 * 3600 seconds; a date without an offset is
    // read further down as local time.
    EXPECT_EQ(leitor.rCampo(T::tcDatHor, QStringLiteral("dhRecbto")),
              QVariant(QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), QTimeZone(-3 * 3600))));
    // The dot is taken as the thousands separator and the comma as the decimal one: "1.234,56"
    // reads as 1234.56.
    EXPECT_DOUBLE_EQ(leitor.rCampo(T::tcDe2, QStringLiteral("vNF")).toDouble(), 1234.56);
    EXPECT_EQ(leitor.rAtributo(QStringLiteral("Id")), QStringLiteral("ID1"));
    // A missing tag is not an error: it gives the empty value of the requested type, which is an
    // empty string, 0 or an invalid QDateTime, even for the date-only type.
    EXPECT_EQ(leitor.rCampo(T::tcStr, QStringLiteral("nada")), QVariant(QString()));
    EXPECT_EQ(leitor.rCampo(T::tcInt, QStringLiteral("nada")), QVariant(0));
    EXPECT_EQ(leitor.rCampo(T::tcDat, QStringLiteral("nada")), QVariant(QDateTime()));
    // The tag exists, so it is the type that is refused: asking for tcBool raises an error instead
    // of returning a default.
    EXPECT_THROW(leitor.rCampo(T::tcBool, QStringLiteral("xMotivo")), tolv::core::Error);

    // The last argument picks the occurrence, counted from 1. The returned text includes the
    // group's own opening and closing tags.
    const QString segundo = leitor.rExtrai(1, QStringLiteral("infProt"), QString(), 2);
    EXPECT_TRUE(segundo.startsWith(QStringLiteral("<infProt><chNFe>2")));
    EXPECT_TRUE(segundo.endsWith(QStringLiteral("</infProt>")));
    // Named, decimal and hexadecimal entities are decoded for tcStr: &#233; is é and &#xE7; is ç.
    // tcEsp returns the same content undecoded.
    EXPECT_EQ(leitor.rCampo(T::tcStr, QStringLiteral("xMotivo")), QVariant(QStringLiteral("A & B éç")));
    EXPECT_EQ(leitor.rCampo(T::tcEsp, QStringLiteral("xMotivo")), QVariant(QStringLiteral("A &amp; B &#233;&#xE7;")));
    EXPECT_EQ(leitor.rCampo(T::tcInt, QStringLiteral("cStat")), QVariant(100)); // a tag with attributes
    EXPECT_EQ(leitor.rCampo(T::tcInt, QStringLiteral("nNF")), QVariant(-12));
    EXPECT_EQ(leitor.rCampo(T::tcDatHor, QStringLiteral("dhRecbto")),
              QVariant(QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30))));
    // The third argument names a tag that bounds the search. xMotivo comes after chNFe and is not
    // found; in the next line chNFe comes before xMotivo and is.
    EXPECT_EQ(leitor.rCampo(T::tcStr, QStringLiteral("xMotivo"), QStringLiteral("chNFe")), QVariant(QString()));
    EXPECT_EQ(leitor.rCampo(T::tcStr, QStringLiteral("chNFe"), QStringLiteral("xMotivo")), QVariant(QStringLiteral("2")));
    // There is no third infProt. The result is empty and the current group is emptied too, so a
    // caller that ignores this would read only default values afterwards.
    EXPECT_EQ(leitor.rExtrai(1, QStringLiteral("infProt"), QString(), 3), QString());
    EXPECT_EQ(leitor.Grupo, QString());

    // Levels: a group inside the group of the level above.
    leitor.rExtrai(1, QStringLiteral("protNFe"), QString(), 2);
    // Level 2 searches within the group last extracted at level 1, here the second protNFe, and so
    // finds 2 and not the 1 of the first.
    EXPECT_EQ(leitor.rExtrai(2, QStringLiteral("chNFe")), QStringLiteral("<chNFe>2</chNFe>"));
    EXPECT_THROW(leitor.rExtrai(11, QStringLiteral("x")), tolv::core::ArgumentError);

    leitor.Grupo = QStringLiteral("<Reference URI=\"#NFe35&amp;\"><x a='1\"2'/></Reference>");
    // The name may include the element and the equals sign. The entity in the value is decoded.
    EXPECT_EQ(leitor.rAtributo(QStringLiteral("Reference URI=")), QStringLiteral("#NFe35&"));
    // The second argument says where to start looking. The value ends at the same kind of quote
    // that opened it, so the double quote inside the single ones is part of it.
    EXPECT_EQ(leitor.rAtributo(QStringLiteral("a"), QStringLiteral("<x")), QStringLiteral("1\"2"));
    EXPECT_EQ(leitor.rAtributo(QStringLiteral("b")), QString());
}

TEST(Leitor, GroupStackAndPosLast)
{
    TLeitor leitor;
    leitor.Arquivo = QStringLiteral("<a/>");
    leitor.Grupo = QStringLiteral("g");
    leitor.GroupRestore(true); // nothing stored: back to the whole text
    EXPECT_EQ(leitor.Grupo, leitor.Arquivo);

    leitor.Grupo = QStringLiteral("g1");
    leitor.GroupStore();
    leitor.Grupo = QStringLiteral("g2");
    // false puts the stored group back but keeps it stored; true also removes it. That is why the
    // next call with true still finds g1, and the one after it falls back to the whole text.
    leitor.GroupRestore(false);
    EXPECT_EQ(leitor.Grupo, QStringLiteral("g1"));
    leitor.Grupo = QStringLiteral("g3");
    leitor.GroupRestore(true);
    EXPECT_EQ(leitor.Grupo, QStringLiteral("g1"));
    leitor.GroupRestore(true);
    EXPECT_EQ(leitor.Grupo, leitor.Arquivo);

    // Positions count from 1: "ab" occurs in "abxab" at 1 and 4, and the last one counts. Not
    // found is 0, not -1.
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral("ab"), QStringLiteral("abxab")), 4);
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral("z"), QStringLiteral("abxab")), 0);
}
