// The IBPT table reader: fields and quoting, the file's header data, rejected lines with their
// texts, the stop at the first empty line and the two encodings.
#include "platform/toolkit/FiscalIBPTax.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

using tolv::toolkit::TFiscalIBPTax;

namespace {

// Thirteen columns, the count the reader expects of each data line. Every test puts this header in
// front of its own data, so the first tested line is the second line of the content, and that is
// why the expected messages say "Linha 2".
const QByteArray kCabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;"
    "versao;fonte\n";

// Reads the content in its constructor and keeps what the reader reports. The callback captures
// this, so a Leitura has to stay where it was built: in a copy, the reader would still write to
// the lists of the first object.
struct Leitura
{
    QStringList erros;
    QStringList linhasRejeitadas;
    TFiscalIBPTax leitor;

    explicit Leitura(const QByteArray& conteudo)
    {
        // Set before AbrirConteudo, because the rejections are reported while the content is being
        // read; a handler assigned afterwards would miss them.
        leitor.OnErroImportacao = [this](const QString& linha, const QString& erro) {
            linhasRejeitadas << linha;
            erros << erro;
        };
        leitor.AbrirConteudo(conteudo);
    }
};

TEST(FiscalIBPTaxTest, OneLineAndItsOutcome)
{
    // Each case is a single data line that gives either one item and no message, or no item and
    // one message. The first mixes "13.45" and "20,10", so both decimal marks are read. The second
    // has a ";" inside a quoted code and doubled quotes inside a quoted description, and still
    // counts as thirteen columns.
    const struct
    {
        const char* linha;
        int itens;
        const char* erro;
    } casos[] = {
        {"22030000;;0;Cerveja;13.45;20,10;18.00;0;01/01/2026;31/03/2026;ABC123;26.1.A;IBPT\n", 1, ""},
        {"\"2203;0000\";;0;\"Dito \"\"assim\"\"\";1;2;3;4;01/01/2026;31/03/2026;K;V;F\n", 1, ""},
        {"22030000;;0;Cerveja;1;2;3;4;01/01/2026;31/03/2026;ABC123;26.1.A\n", 0,
         "Linha 2: Registro inválido, quantidade de colunas \"12\" diferente do esperado \"13\"!"},
        {"22030000;; ;Cerveja;1;2;3;4;01/01/2026;31/03/2026;ABC123;26.1.A;IBPT\n", 0,
         "Linha 2: Registro inválido, registro em branco!"},
        {"22030000;;0;Cerveja;1;dois;3;4;01/01/2026;31/03/2026;ABC123;26.1.A;IBPT\n", 0,
         "Linha 2: \"dois\" não é um valor numérico válido"},
        {"22030000;;x;Cerveja;1;2;3;4;01/01/2026;31/03/2026;ABC123;26.1.A;IBPT\n", 0,
         "Linha 2: \"x\" não é um número inteiro válido"},
    };
    for (const auto& c : casos) {
        Leitura l(kCabecalho + c.linha);
        EXPECT_EQ(l.leitor.Itens().size(), c.itens) << c.linha;
        EXPECT_EQ(l.erros.join('|'), QString::fromUtf8(c.erro)) << c.linha;
        // The rejected line is handed over as it was read but without its line break, hence
        // chopped(1).
        if (c.itens == 0) {
            EXPECT_EQ(l.linhasRejeitadas, QStringList{QString::fromUtf8(c.linha).chopped(1)});
        }
    }
}

TEST(FiscalIBPTaxTest, FieldsAndTheFilesDataFromTheFirstDataLine)
{
    // The first line has fourteen columns and is rejected, so its X, Y and Z must not become the
    // file's key, version and source. Those come from the second line, the first one accepted,
    // whose "\r\n" must not leave a "\r" in Fonte. The third line carries other dates and another
    // key, and adds an item without changing the file's data.
    Leitura l(kCabecalho +
              "00000000;;9;ruim;1;2;3;4;01/01/2026;31/03/2026;X;Y;Z;13\n"
              "22030000;01;0;Cerveja de malte;13.45;20,10;18.00;0.5;01/01/2026;31/03/2026;ABC123;26.1.A;IBPT\r\n"
              "0101;;1;Serviço;1;2;3;4;02/02/2027;03/03/2027;OUTRA;9;OUTRA\n");
    ASSERT_EQ(l.leitor.Itens().size(), 2);
    const auto& item = l.leitor.Itens().first();
    EXPECT_EQ(item.NCM, "22030000");
    EXPECT_EQ(item.Excecao, "01");
    EXPECT_EQ(item.Tabela, 0);
    EXPECT_EQ(item.Descricao, "Cerveja de malte");
    EXPECT_DOUBLE_EQ(item.FederalNacional, 13.45);
    EXPECT_DOUBLE_EQ(item.FederalImportado, 20.10);
    EXPECT_DOUBLE_EQ(item.Estadual, 18);
    EXPECT_DOUBLE_EQ(item.Municipal, 0.5);
    EXPECT_EQ(l.leitor.Itens().at(1).Tabela, 1);
    EXPECT_EQ(l.leitor.VigenciaInicio(), QDate(2026, 1, 1));
    EXPECT_EQ(l.leitor.VigenciaFim(), QDate(2026, 3, 31));
    EXPECT_EQ(l.leitor.ChaveArquivo(), "ABC123");
    EXPECT_EQ(l.leitor.VersaoArquivo(), "26.1.A");
    EXPECT_EQ(l.leitor.Fonte(), "IBPT");
    EXPECT_EQ(l.erros.size(), 1);
}

TEST(FiscalIBPTaxTest, ReadingStopsAtTheFirstEmptyLine)
{
    // The second record is well formed, so only the empty line before it can keep it out of the
    // list.
    Leitura l(kCabecalho + "22030000;;0;A;1;2;3;4;01/01/2026;31/03/2026;K;V;F\n\n"
                           "22021000;;0;B;1;2;3;4;01/01/2026;31/03/2026;K;V;F\n");
    ASSERT_EQ(l.leitor.Itens().size(), 1);
    EXPECT_EQ(l.leitor.Itens().first().NCM, "22030000");
}

TEST(FiscalIBPTaxTest, DescriptionInWindows1252OrUtf8)
{
    // The literal is split after \xE7 because the "a" that follows is a hexadecimal digit and
    // would be taken into the escape. In Windows-1252 the bytes 96 and 80 are the dash and the
    // euro sign, while in Latin-1 they are control characters, so this also tells those two
    // encodings apart.
    const QByteArray linha = "22030000;;0;Ca\xE7" "a \x96 \x80;1;2;3;4;01/01/2026;31/03/2026;K;V;F\n";
    Leitura cp1252(kCabecalho + linha);
    ASSERT_EQ(cp1252.leitor.Itens().size(), 1);
    EXPECT_EQ(cp1252.leitor.Itens().first().Descricao, QString::fromUtf8("Caça – €"));

    Leitura utf8(kCabecalho + QString::fromUtf8("22030000;;0;Caça – €;1;2;3;4;01/01/2026;31/03/2026;K;V;F\n").toUtf8());
    ASSERT_EQ(utf8.leitor.Itens().size(), 1);
    EXPECT_EQ(utf8.leitor.Itens().first().Descricao, QString::fromUtf8("Caça – €"));
}

TEST(FiscalIBPTaxTest, HeaderOnlyGivesNoItem)
{
    // The header also has thirteen columns, so if it were read as data its text "tipo" would be
    // reported as an invalid integer; the empty error list shows that it is skipped.
    Leitura l(kCabecalho);
    EXPECT_TRUE(l.leitor.Itens().isEmpty());
    EXPECT_TRUE(l.erros.isEmpty());
}

} // namespace
