// The label-printer component: the bytes of one label in each language, the settings' bytes, the
// names the settings store, texts that must not act as commands, and a job through a file port.
#include "platform/devices/DeviceError.h"
#include "platform/devices/FiscalETQ.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tolv::devices;

namespace {

// Labels are built through TFiscalETQ and compared byte by byte with what each printer language
// expects. Commands for texts and barcodes queue up in the object; MontarJob turns the queue and
// the settings into one job without sending it, and Imprimir writes that job to the port and
// empties the queue. Most tests therefore look only at MontarJob and start from semAjustes, which
// silences the optional settings. The tests at the end print to a file in a temporary folder to
// check activation, file contents and failures.
QByteArray B(const char* s) { return QByteArray(s); }

// Everything optional off, so that only the label's own commands remain.
TFiscalETQ semAjustes(TEtqModelo modelo, TEtqDPI dpi)
{
    // Each option is set explicitly, so the expected bytes do not depend on the component's
    // defaults. The unit is left alone, and the expected positions rely on it being millimetres.
    TFiscalETQ e;
    e.SetModelo(modelo);
    e.SetDPI(dpi);
    e.SetBackFeed(TEtqBackFeed::bfNone);
    e.SetOrigem(TEtqOrigem::ogNone);
    e.SetPaginaDeCodigo(TEtqPaginaCodigo::pceNone);
    e.SetTemperatura(0);
    e.SetVelocidade(0);
    e.SetLimparMemoria(false);
    e.SetMargemEsquerda(0);
    return e;
}

void umaEtiqueta(TFiscalETQ& e, const QString& texto = QStringLiteral("BATATA"))
{
    // The vertical position comes before the horizontal one: 5 down and 10 across. At 203 dpi a
    // millimetre is 8 dots, giving 80,40; at 300 dpi it is 12 dots, giving 120,60.
    e.ImprimirTexto(TEtqOrientacao::orNormal, QStringLiteral("2"), 1, 1, 5, 10, texto);
    // The 2 and 1 are the wide and narrow bars, 12 and 10 the position, and the 8 after the data
    // is the height. At 203 dpi that makes 80,96 and a height of 64 dots.
    e.ImprimirBarras(TEtqOrientacao::orNormal, TEtqBarras::barEAN13, 2, 1, 12, 10, QStringLiteral("7891234567895"), 8,
                     TEtqExibeCodigo::becSIM);
}

// One row of the language table, holding the complete job and not just a fragment. The name
// becomes part of the test's name, so it may contain only letters, digits and underscores.
struct CasoEtiqueta
{
    const char* nome;
    TEtqModelo modelo;
    TEtqDPI dpi;
    QByteArray bytes;
};

class EtiquetaPorLinguagem : public ::testing::TestWithParam<CasoEtiqueta> {};

TEST_P(EtiquetaPorLinguagem, OneLabelWithATextAndAnEan13)
{
    const CasoEtiqueta& c = GetParam();
    TFiscalETQ e = semAjustes(c.modelo, c.dpi);
    umaEtiqueta(e);
    // Whole jobs are compared, so a change in the opening, the line endings, the order of commands
    // or the closing shows up here.
    EXPECT_EQ(e.MontarJob(1, 0), c.bytes);
}

// PPLA counts tenths of a millimetre instead of dots: 5 mm is 0050, 10 mm is 0100 and the 8 mm bar
// height is 080. Some literals are split because a hex escape takes in every hex digit after it:
// "\x1B" "A" must stay in two pieces, or the A would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Linguagens, EtiquetaPorLinguagem,
    ::testing::Values(
        CasoEtiqueta{"ZPL203", TEtqModelo::etqZPLII, TEtqDPI::dpi203,
                     B("^XA\n^LH0,0\n^FO80,40^A2N^FH^FDBATATA^FS\n"
                       "^FO80,96^BY1,2.0,64^BEN,64,Y,N^FH^FD7891234567895^FS\n^PQ1\n^XZ\n")},
        CasoEtiqueta{"ZPL300", TEtqModelo::etqZPLII, TEtqDPI::dpi300,
                     B("^XA\n^LH0,0\n^FO120,60^A2N^FH^FDBATATA^FS\n"
                       "^FO120,144^BY1,2.0,96^BEN,96,Y,N^FH^FD7891234567895^FS\n^PQ1\n^XZ\n")},
        CasoEtiqueta{"EPL2", TEtqModelo::etqEpl2, TEtqDPI::dpi203,
                     B("\nR0,0\nA80,40,0,2,1,1,N,\"BATATA\"\nB80,96,0,E30,1,2,64,B,\"7891234567895\"\nP1\n")},
        CasoEtiqueta{"PPLB", TEtqModelo::etqPplb, TEtqDPI::dpi203,
                     B("\nR0,0\nA80,40,0,2,1,1,N,\"BATATA\"\nB80,96,0,E30,1,2,64,B,\"7891234567895\"\nP1\n")},
        CasoEtiqueta{"TSPL203", TEtqModelo::etqTSPL, TEtqDPI::dpi203,
                     B("REFERENCE 0,0\r\nTEXT 80,40,\"2\",0,1,1,\"BATATA\"\r\n"
                       "BARCODE 80,96,\"EAN13\",64,1,0,1,2,\"7891234567895\"\r\nPRINT 1,1\r\n")},
        CasoEtiqueta{"TSPL300", TEtqModelo::etqTSPL, TEtqDPI::dpi300,
                     B("REFERENCE 0,0\r\nTEXT 120,60,\"2\",0,1,1,\"BATATA\"\r\n"
                       "BARCODE 120,144,\"EAN13\",96,1,0,1,2,\"7891234567895\"\r\nPRINT 1,1\r\n")},
        CasoEtiqueta{"PPLA", TEtqModelo::etqPpla, TEtqDPI::dpi203,
                     B("\x02L\r\nm\r\nD11\r\n121100000500100BATATA\r\n1F210800120010" "07891234567895\r\nQ0001\r\nE\r\n")},
        CasoEtiqueta{"EscLabel", TEtqModelo::etqEscLabel, TEtqDPI::dpi203,
                     B("\x1B" "A\x1B%0\x1BV0040\x1BH0080\x1BL0101\x1BXSBATATA"
                       "\x1B%0\x1BV0096\x1BH0080\x1B" "D301064" "7891234567895\x1BQ1\x1BZ")}),
    [](const auto& info) { return std::string(info.param.nome); });

// One row of the settings table. It carries no resolution because these jobs are all built at 203
// dpi.
struct CasoAjustes
{
    const char* nome;
    TEtqModelo modelo;
    QByteArray bytes;
};

class AjustesPorLinguagem : public ::testing::TestWithParam<CasoAjustes> {};

// Back feed off, origin at the bottom, page 1252, darkness 10, speed 3, memory cleared, 2 mm margin.
TEST_P(AjustesPorLinguagem, SettingsGoWithTheJob)
{
    const CasoAjustes& c = GetParam();
    // No text or barcode is queued, so the job holds only the settings and the language's own
    // opening and closing. The setters below override what semAjustes switched off.
    TFiscalETQ e = semAjustes(c.modelo, TEtqDPI::dpi203);
    e.SetBackFeed(TEtqBackFeed::bfOff);
    e.SetOrigem(TEtqOrigem::ogBottom);
    e.SetPaginaDeCodigo(TEtqPaginaCodigo::pce1252);
    e.SetTemperatura(10);
    e.SetVelocidade(3);
    e.SetLimparMemoria(true);
    e.SetMargemEsquerda(2);
    EXPECT_EQ(e.MontarJob(1, 0), c.bytes);
}

// The order is part of the check: TSPL puts CLS last before printing, and PPLA sends the back feed
// before the label is opened. The 2 mm margin is 16 dots in ZPL, EPL2, PPLB, TSPL and EscLabel,
// but 0020 in PPLA, which counts tenths of a millimetre.
INSTANTIATE_TEST_SUITE_P(
    Linguagens, AjustesPorLinguagem,
    ::testing::Values(
        CasoAjustes{"ZPL", TEtqModelo::etqZPLII, B("^XA\n^MCY\n^MD10\n^PR3\n~JSO\n^POI\n^CI27\n^LH16,0\n^PQ1\n^XZ\n")},
        CasoAjustes{"EPL2", TEtqModelo::etqEpl2, B("\nN\nD10\nS3\nJB\nZB\nI8,A,001\nR16,0\nP1\n")},
        CasoAjustes{"PPLB", TEtqModelo::etqPplb, B("\nN\nD10\nS3\nJB\nZB\nI8,A,001\nR16,0\nP1\n")},
        CasoAjustes{"TSPL", TEtqModelo::etqTSPL,
                    B("SPEED 3\r\nDENSITY 10\r\nSET TEAR OFF\r\nDIRECTION 1\r\nCODEPAGE 1252\r\nREFERENCE 16,0\r\nCLS\r\n"
                      "PRINT 1,1\r\n")},
        CasoAjustes{"PPLA", TEtqModelo::etqPpla,
                    B("\x02" "f000\r\n\x02L\r\nm\r\nD11\r\nySW1\r\nH10\r\nPC\r\nC0020\r\nQ0001\r\nE\r\n")},
        CasoAjustes{"EscLabel", TEtqModelo::etqEscLabel, B("\x1B" "A\x1B#E5\x1B" "CS03\x1B" "A3H0016V0000\x1BQ1\x1BZ")}),
    [](const auto& info) { return std::string(info.param.nome); });

// The strip's size and the gap go in the job of the languages that need them to know where a label
// ends (TSPL measures in millimetres, the others in dots); the others' jobs stay as they were.
TEST(FiscalETQ, TheLabelSizeGoesWhereTheLanguageNeedsIt)
{
    // Sizes are given in the row's unit. At 8 dots per millimetre, 100 x 30 mm becomes 800 x 240
    // dots and a 2.5 mm gap 20 dots. The TSPL row in dots goes the other way: 400, 236 and 20
    // become 50, 29.5 and 2.5 mm.
    const struct
    {
        const char* nome;
        TEtqModelo modelo;
        TEtqUnidade unidade;
        double largura, altura, espaco;
        QByteArray esperado; // empty: the job is the one without a size
    } casos[] = {
        {"ZPL", TEtqModelo::etqZPLII, TEtqUnidade::etqMilimetros, 100, 30, 2, B("^LL240\n^LH0,0\n")},
        {"EPL2", TEtqModelo::etqEpl2, TEtqUnidade::etqMilimetros, 100, 30, 2, B("\nq800\nQ240,16\nR0,0\n")},
        {"PPLB", TEtqModelo::etqPplb, TEtqUnidade::etqMilimetros, 100, 30, 2.5, B("\nq800\nQ240,20\nR0,0\n")},
        {"TSPL", TEtqModelo::etqTSPL, TEtqUnidade::etqMilimetros, 100, 30, 2,
         B("SIZE 100 mm,30 mm\r\nGAP 2 mm,0 mm\r\nREFERENCE 0,0\r\n")},
        {"TSPL in dots", TEtqModelo::etqTSPL, TEtqUnidade::etqDots, 400, 236, 20,
         B("SIZE 50 mm,29.5 mm\r\nGAP 2.5 mm,0 mm\r\nREFERENCE 0,0\r\n")},
        {"PPLA", TEtqModelo::etqPpla, TEtqUnidade::etqMilimetros, 100, 30, 2, {}},
        {"ESC", TEtqModelo::etqEscLabel, TEtqUnidade::etqMilimetros, 100, 30, 2, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiscalETQ e = semAjustes(c.modelo, TEtqDPI::dpi203);
        e.SetUnidade(c.unidade);
        umaEtiqueta(e);
        // The job is built once before the size is set, to serve as the reference for the
        // languages that ignore it. Building does not empty the queue, so the second job holds the
        // same label.
        const QByteArray semTamanho = e.MontarJob();
        e.SetTamanhoEtiqueta(c.largura, c.altura);
        e.SetEspacoEntreEtiquetas(c.espaco);
        const QByteArray job = e.MontarJob();
        // An empty expectation means the size must not change a single byte; otherwise the
        // fragment only has to appear, as the rest of the job is covered by the language table.
        if (c.esperado.isEmpty())
            EXPECT_EQ(job, semTamanho);
        else
            EXPECT_TRUE(job.contains(c.esperado)) << job.toStdString();
        // The fragment in the table starts at the length, so the width, and its place right after
        // the opening, is checked here.
        if (c.modelo == TEtqModelo::etqZPLII)
            EXPECT_TRUE(job.startsWith("^XA\n^PW800\n^LL240\n")) << job.toStdString();
        if (c.modelo == TEtqModelo::etqTSPL)
            EXPECT_TRUE(job.startsWith("SIZE ")) << job.toStdString();
    }
}

// These are the opposite choices to the settings table, so that both values of each switch are
// seen: TSPL goes from DIRECTION 1 to 0 and from TEAR OFF to ON, and the PPLA back feed from f000
// to f220.
TEST(FiscalETQ, BackFeedOnOriginTopAndPage850)
{
    struct Caso
    {
        TEtqModelo modelo;
        QByteArray esperado;
    };
    for (const Caso& c : {Caso{TEtqModelo::etqZPLII, B("~JSN\n^PON\n^CI13\n")}, Caso{TEtqModelo::etqEpl2, B("JF\nZT\nI8,1,001\n")},
                          Caso{TEtqModelo::etqTSPL, B("SET TEAR ON\r\nDIRECTION 0\r\nCODEPAGE 850\r\n")},
                          Caso{TEtqModelo::etqPpla, B("\x02" "f220\r\n\x02L\r\nm\r\nD11\r\nySPM\r\n")}}) {
        TFiscalETQ e = semAjustes(c.modelo, TEtqDPI::dpi203);
        e.SetBackFeed(TEtqBackFeed::bfOn);
        e.SetOrigem(TEtqOrigem::ogTop);
        e.SetPaginaDeCodigo(TEtqPaginaCodigo::pce850);
        EXPECT_TRUE(e.MontarJob().contains(c.esperado)) << e.MontarJob().toStdString();
    }
}

// PPLA has symbol sets for 850, 852, 1250 and 1252 only: the other pages send none, and the
// printer keeps its own.
// A GTIN's barcode in each language: EAN-8, EAN-13 and the 14 digits of a GTIN-14 as interleaved 2
// of 5, each with its whole data; the digits under the bars on, then off.
TEST(FiscalETQ, EachGtinGoesInItsOwnSymbology)
{
    // The first fragment expects the digits printed under the bars, the second the same barcode
    // without them. The second can be shorter, since only the symbology and the digit switch
    // matter there.
    struct Caso
    {
        TEtqModelo modelo;
        TEtqBarras tipo;
        const char* dados;
        QByteArray comDigitos, semDigitos;
    };
    // Each language switches the digits in its own way: ZPL turns Y into N, EPL2 and PPLB turn B
    // into N, TSPL turns 1 into 0, PPLA writes the barcode letter in lower case, and EscLabel
    // changes the command from D to B.
    const Caso casos[] = {
        {TEtqModelo::etqZPLII, TEtqBarras::barEAN8, "96385074", B("^B8N,64,Y,N^FH^FD96385074^FS"), B("^B8N,64,N,N^FH^FD96385074^FS")},
        {TEtqModelo::etqZPLII, TEtqBarras::barEAN13, "7891234567895", B("^BEN,64,Y,N^FH^FD7891234567895^FS"), B("^BEN,64,N,N^FH")},
        {TEtqModelo::etqZPLII, TEtqBarras::barITF14, "17891234567892", B("^B2N,64,Y,N,N^FH^FD17891234567892^FS"), B("^B2N,64,N,N,N^FH")},
        {TEtqModelo::etqEpl2, TEtqBarras::barEAN8, "96385074", B("B80,96,0,E80,1,2,64,B,\"96385074\""), B(",E80,1,2,64,N,")},
        {TEtqModelo::etqEpl2, TEtqBarras::barEAN13, "7891234567895", B("B80,96,0,E30,1,2,64,B,\"7891234567895\""), B(",E30,1,2,64,N,")},
        {TEtqModelo::etqPplb, TEtqBarras::barITF14, "17891234567892", B("B80,96,0,2,1,2,64,B,\"17891234567892\""), B(",2,1,2,64,N,")},
        {TEtqModelo::etqTSPL, TEtqBarras::barEAN8, "96385074", B("BARCODE 80,96,\"EAN8\",64,1,0,1,2,\"96385074\""), B("\"EAN8\",64,0,")},
        {TEtqModelo::etqTSPL, TEtqBarras::barITF14, "17891234567892", B("BARCODE 80,96,\"25\",64,1,0,1,2,\"17891234567892\""), B("\"25\",64,0,")},
        {TEtqModelo::etqPpla, TEtqBarras::barEAN8, "96385074", B("\r\n1G2108001200100" "96385074\r\n"), B("\r\n1g21")},
        {TEtqModelo::etqPpla, TEtqBarras::barITF14, "17891234567892", B("\r\n1D2108001200100" "17891234567892\r\n"), B("\r\n1d21")},
        {TEtqModelo::etqEscLabel, TEtqBarras::barEAN8, "96385074", B("\x1B" "D401064" "96385074"), B("\x1B" "B401064")},
        {TEtqModelo::etqEscLabel, TEtqBarras::barITF14, "17891234567892", B("\x1B" "D201064" "17891234567892"), B("\x1B" "B201064")},
    };
    for (const Caso& c : casos) {
        for (const bool exibe : {true, false}) {
            // A new object for each turn keeps the queue at one barcode; a shared one would still
            // hold the barcode of the turn before.
            TFiscalETQ e = semAjustes(c.modelo, TEtqDPI::dpi203);
            e.ImprimirBarras(TEtqOrientacao::orNormal, c.tipo, 2, 1, 12, 10, QString::fromLatin1(c.dados), 8,
                             exibe ? TEtqExibeCodigo::becSIM : TEtqExibeCodigo::becNAO);
            const QByteArray job = e.MontarJob();
            EXPECT_TRUE(job.contains(exibe ? c.comDigitos : c.semDigitos)) << c.dados << " " << exibe << "\n" << job.toStdString();
        }
    }
}

// The room a character takes follows the language's font cells and the unit: a bigger font or a
// multiplier takes more, and the same cell measured in dots grows with the resolution.
TEST(FiscalETQ, CharacterCellsOfTheFonts)
{
    TFiscalETQ epl = semAjustes(TEtqModelo::etqEpl2, TEtqDPI::dpi203);
    // Font 2 takes 12 dots per character, and at 203 dpi that is 12 / 8 = 1.5 mm. The multiplier
    // of 2 in the next line doubles it to 3 mm.
    EXPECT_DOUBLE_EQ(epl.LarguraCaractere(QStringLiteral("2")), 12 / 8.0); // 10 dots and a gap of 2
    EXPECT_DOUBLE_EQ(epl.LarguraCaractere(QStringLiteral("2"), 2), 2 * 12 / 8.0);
    EXPECT_LT(epl.LarguraCaractere(QStringLiteral("1")), epl.LarguraCaractere(QStringLiteral("5")));
    EXPECT_LT(epl.AlturaLinha(QStringLiteral("1")), epl.AlturaLinha(QStringLiteral("4")));
    epl.SetUnidade(TEtqUnidade::etqDots);
    epl.SetDPI(TEtqDPI::dpi300);
    // The cell keeps its physical size when the resolution changes: 1.5 mm at 12 dots per
    // millimetre is 18 dots. A layout measured in dots must therefore ask again after SetDPI.
    EXPECT_DOUBLE_EQ(epl.LarguraCaractere(QStringLiteral("2")), 12 / 8.0 * 12);
    for (TEtqModelo m : {TEtqModelo::etqZPLII, TEtqModelo::etqTSPL, TEtqModelo::etqPpla, TEtqModelo::etqEscLabel}) {
        TFiscalETQ e = semAjustes(m, TEtqDPI::dpi203);
        EXPECT_GT(e.LarguraCaractere(QStringLiteral("2")), 0);
        // A font name the language lacks still gets a usable width, so a caller that divides by it
        // does not divide by zero.
        EXPECT_GT(e.LarguraCaractere(QStringLiteral("?")), 0) << "a font the language does not name";
    }
}

TEST(FiscalETQ, PplaPagesWithoutASymbolSetSendNone)
{
    // The symbol set command starts with yS, as in ySW1 for page 1252 and ySPM for page 850, so
    // its absence shows that nothing was sent for these pages.
    for (TEtqPaginaCodigo pagina : {TEtqPaginaCodigo::pceNone, TEtqPaginaCodigo::pce437, TEtqPaginaCodigo::pce860}) {
        TFiscalETQ e = semAjustes(TEtqModelo::etqPpla, TEtqDPI::dpi203);
        e.SetPaginaDeCodigo(pagina);
        EXPECT_FALSE(e.MontarJob().contains("yS")) << int(pagina);
    }
}

TEST(FiscalETQ, CopiesAndFeed)
{
    TFiscalETQ e = semAjustes(TEtqModelo::etqTSPL, TEtqDPI::dpi203);
    // Three copies go into PRINT, and the feed of 2 mm follows as 16 dots. With a feed of 0, as in
    // the language table, there is no FEED line.
    EXPECT_TRUE(e.MontarJob(3, 2).endsWith("PRINT 1,3\r\nFEED 16\r\n"));
    e.SetModelo(TEtqModelo::etqPpla);
    // PPLA pads the number of copies to four digits. Zero copies are refused with an exception
    // instead of producing an empty job.
    EXPECT_TRUE(e.MontarJob(12).endsWith("Q0012\r\nE\r\n"));
    EXPECT_THROW(e.MontarJob(0), DeviceError);
}

TEST(FiscalETQ, TextsAreCodedAndCannotActAsCommands)
{
    TFiscalETQ zpl = semAjustes(TEtqModelo::etqZPLII, TEtqDPI::dpi203);
    zpl.SetPaginaDeCodigo(TEtqPaginaCodigo::pce850);
    // The ^FH before the data makes an underscore followed by two hex digits stand for one byte,
    // so ^, ~ and the underscore itself are written as _5E, _7E and _5F. Carriage return and line
    // feed each become a blank, and the accented letters turn into single bytes of page 850.
    zpl.ImprimirTexto(TEtqOrientacao::orNormal, QStringLiteral("2"), 1, 1, 0, 0, QStringLiteral("AÇÚCAR^XZ~JR_1\r\n"));
    EXPECT_TRUE(zpl.MontarJob().contains(B("^FDA\x80\xE9" "CAR_5EXZ_7EJR_5F1  ^FS")));

    TFiscalETQ epl = semAjustes(TEtqModelo::etqEpl2, TEtqDPI::dpi203);
    // Quote and backslash each get a backslash in front. The line feed becomes a blank, because a
    // P9 on a line of its own would be read as a print command.
    epl.ImprimirTexto(TEtqOrientacao::orNormal, QStringLiteral("2"), 1, 1, 0, 0, QStringLiteral("A\"B\\\nP9"));
    EXPECT_TRUE(epl.MontarJob().contains(B(",\"A\\\"B\\\\ P9\"\n")));

    TFiscalETQ tspl = semAjustes(TEtqModelo::etqTSPL, TEtqDPI::dpi203);
    tspl.ImprimirTexto(TEtqOrientacao::orNormal, QStringLiteral("2"), 1, 1, 0, 0, QStringLiteral("12\" TV"));
    // TSPL has its own way to write a quote inside a quoted text, so the backslash form of EPL2
    // does not serve here.
    EXPECT_TRUE(tspl.MontarJob().contains(B(",\"12\\[\"] TV\"\r\n")));

    TFiscalETQ sato = semAjustes(TEtqModelo::etqEscLabel, TEtqDPI::dpi203);
    // An escape byte followed by Z would close the label early. It is replaced by a blank, so the
    // Z is printed as ordinary text.
    sato.ImprimirTexto(TEtqOrientacao::orNormal, QStringLiteral("2"), 1, 1, 0, 0, QStringLiteral("X\x1BZ"));
    EXPECT_TRUE(sato.MontarJob().contains(B("\x1BXSX Z\x1BQ1")));
}

TEST(FiscalETQ, SettingNamesMapBackAndUnknownNamesKeepTheValue)
{
    // Each variable starts with a value other than the one being read, so the comparison proves
    // that the name was really applied.
    TEtqModelo m = TEtqModelo::etqPpla;
    EXPECT_TRUE(LerNomeEtq(QStringLiteral("etqEpl2"), m));
    EXPECT_EQ(m, TEtqModelo::etqEpl2);
    TEtqDPI d = TEtqDPI::dpi203;
    EXPECT_TRUE(LerNomeEtq(QStringLiteral("dpi300"), d));
    EXPECT_EQ(d, TEtqDPI::dpi300);
    TEtqBackFeed b = TEtqBackFeed::bfOn;
    EXPECT_TRUE(LerNomeEtq(QStringLiteral("bfOff"), b));
    EXPECT_EQ(b, TEtqBackFeed::bfOff);
    TEtqOrigem o = TEtqOrigem::ogTop;
    EXPECT_TRUE(LerNomeEtq(QStringLiteral("ogBottom"), o));
    EXPECT_EQ(o, TEtqOrigem::ogBottom);
    // An unknown name returns false and leaves the variable as it was, so a caller can load its
    // default first and read the setting over it.
    EXPECT_FALSE(LerNomeEtq(QStringLiteral("TOPLEFT"), o));
    EXPECT_EQ(o, TEtqOrigem::ogBottom);
    TEtqPaginaCodigo p = TEtqPaginaCodigo::pce850;
    EXPECT_TRUE(LerNomeEtq(QStringLiteral("pce1252"), p));
    EXPECT_EQ(p, TEtqPaginaCodigo::pce1252);
    // Letter case counts: PCE850 is not pce850, so the page read just before stays in place.
    EXPECT_FALSE(LerNomeEtq(QStringLiteral("PCE850"), p));
    EXPECT_EQ(p, TEtqPaginaCodigo::pce1252);
}

// Supplies a temporary folder, so that a plain file can play the part of the printer port and be
// read back.
class FiscalETQPorta : public tolv::test::TempHomeTest {};

TEST_F(FiscalETQPorta, ImprimirSendsOneJobAndDropsTheCommands)
{
    TFiscalETQ e = semAjustes(TEtqModelo::etqEpl2, TEtqDPI::dpi203);
    const QString arquivo = home.file(QStringLiteral("etiqueta.prn"));
    e.SetPorta(arquivo);
    umaEtiqueta(e);
    // The expected bytes must be taken before printing, because Imprimir empties the queue and a
    // later MontarJob would give a job without the label.
    const QByteArray esperado = e.MontarJob(2, 0);
    EXPECT_FALSE(e.Ativo());
    e.Imprimir(2, 0); // activates itself
    EXPECT_TRUE(e.Ativo());
    EXPECT_EQ(e.QuantidadeComandos(), 0);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The component is still active here, so the bytes must reach the file when the job is sent
    // and not only when the port is closed.
    EXPECT_EQ(f.readAll(), esperado);
}

// A print runs from Ativar to the next Ativar: its strips, each followed by Desativar, all reach a
// file port, in order; the next print starts the file anew.
TEST_F(FiscalETQPorta, AFilePortHoldsEveryStripOfThePrint)
{
    TFiscalETQ e = semAjustes(TEtqModelo::etqEpl2, TEtqDPI::dpi203);
    const QString arquivo = home.file(QStringLiteral("etiquetas.prn"));
    e.SetPorta(arquivo);
    // The file is opened anew on each call, so it shows what is on disk at that moment; a file
    // that cannot be opened counts as empty.
    const auto conteudo = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Prints one strip and hands back its bytes, taken before Imprimir drops the commands. The
    // Desativar at the end forces the next strip to activate the port again by itself, which must
    // append and not start the file over.
    const auto faixa = [&e](const QString& texto) {
        umaEtiqueta(e, texto);
        const QByteArray job = e.MontarJob(1, 0);
        e.Imprimir(1, 0);
        e.Desativar();
        return job;
    };
    // This explicit call marks the start of a print. The activation that Imprimir does by itself
    // for the second and third strip does not count as a new one.
    e.Ativar();
    QByteArray esperado = faixa(QStringLiteral("BATATA"));
    esperado += faixa(QStringLiteral("CEBOLA"));
    esperado += faixa(QStringLiteral("ALHO"));
    EXPECT_EQ(conteudo(), esperado);

    // Starting a new print leaves the old contents in place until something is sent. The first
    // strip then replaces the whole file, so only NABO remains in the end.
    e.Ativar();
    EXPECT_EQ(conteudo(), esperado); // activating writes nothing
    const QByteArray nova = faixa(QStringLiteral("NABO"));
    EXPECT_EQ(conteudo(), nova);
}

TEST_F(FiscalETQPorta, ActivationNeedsAModelAndAUsablePort)
{
    TFiscalETQ e;
    e.SetPorta(QStringLiteral("c:\\temp\\teste.txt"));
    EXPECT_THROW(e.Ativar(), DeviceError);
    e.SetPorta(QString());
    EXPECT_THROW(e.Ativar(), DeviceError);
    // The path is usable this time, which leaves the missing model as the only reason to refuse.
    e.SetPorta(home.file(QStringLiteral("x.prn")));
    e.SetModelo(TEtqModelo::etqNenhum);
    EXPECT_THROW(e.Ativar(), DeviceError);
    // A failed activation must not leave the object looking active, or a later print would skip
    // activating it.
    EXPECT_FALSE(e.Ativo());
}

TEST_F(FiscalETQPorta, AFailedJobDropsItsCommandsToo)
{
    TFiscalETQ e = semAjustes(TEtqModelo::etqZPLII, TEtqDPI::dpi203);
    // The folder exists but cannot be opened as a file for writing, so printing fails with
    // commands still in the queue.
    e.SetPorta(home.path()); // a folder: the job cannot be written
    umaEtiqueta(e);
    EXPECT_THROW(e.Imprimir(), DeviceError);
    // The queue is emptied on failure as well; otherwise the next job would print this label's
    // commands along with its own.
    EXPECT_EQ(e.QuantidadeComandos(), 0);
}

} // namespace
