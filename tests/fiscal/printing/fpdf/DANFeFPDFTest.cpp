/*
 * Prints NF-e documents as DANFE PDFs into a temporary home and reads them back as positioned
 * words, page sizes, barcodes and properties. Tests take an authorised note from autorizada(),
 * change the note or the shared danfe component, print through pdfDe() and compare texts or
 * distances. For fonts and picture frames the drawing primitives from Paginas() are examined
 * instead. The list tests print several notes held by a TFiscalNFe, as separate files or in one
 * stream. Settings on danfe last from one print to the next within a test, so the order of changes
 * matters.
 */
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/printing/NFeTestSupport.h"
#include "fiscal/printing/fpdf/FiscalNFeDANFeFPDF.h"
#include "fiscal/printing/fpdf/NFeDANFeFPDF.h"
#include "fiscal/printing/fpdf/NFeUtilsFPDF.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Errors.h"
#include "platform/report/Document.h"
#include "support/PdfTools.h"
#include "support/TempHome.h"
#include "support/FusoDaMaquina.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tolv::fiscal {
namespace {

using core::Currency;
namespace pdf = tolv::report::test;

// Access key expected in the fixture note's barcode. The list tests replace its 44th digit to get
// distinct keys.
const QString kChave = QStringLiteral("35250311222333000181550010000001231102030406");
// Word positions and page sizes come back in points, so a distance in millimetres is multiplied by
// this, or a position divided by it, before the two are compared.
constexpr double kPt = pdf::kPointsPerMm;

// Returns a fresh note by value, carrying a protocol number and a receipt time, so a test can
// change it without touching another test's note. Without the protocol the print would carry a
// watermark, as StatusWatermarks shows.
TNFe autorizada()
{
    return test::NFeAutorizada("escritor-nfe55-minima.xml", QStringLiteral("135250000012345"),
                               test::emBrasilia(QDate(2025, 3, 10), QTime(14, 31, 2)));
}

void comItens(TNFe& nfe, int n) { test::ComItens(nfe, n); }

// Appends n instalments whose values make them distinguishable: 10, 11, 12 and so on. Due dates
// start at 10/04/2025 and step by a month, returning to the start after twelve, so instalment 12
// is due on the same day as instalment 0. The callback gets the index from zero and supplies the
// printed number.
void comDuplicatas(TNFe& nfe, int n, const std::function<QString(int)>& numero)
{
    for (int i = 0; i < n; ++i) {
        TDupCollectionItem& d = nfe.Cobr.Dup.New();
        d.nDup = numero(i);
        d.dVenc = QDateTime(QDate(2025, 4, 10).addMonths(i % 12), QTime(0, 0));
        d.vDup = Currency::fromDouble(10 + i);
    }
}

// Counts over the whole document, not one page, and compares complete words, so "Forma" does not
// match a longer word that contains it.
int ocorrencias(const QList<pdf::Word>& palavras, const QString& texto)
{
    int n = 0;
    for (const pdf::Word& w : palavras)
        n += w.text == texto ? 1 : 0;
    return n;
}

// A word of a watermark: the marks are printed at 30 points and more.
bool marcaDagua(const QList<pdf::Word>& palavras, const QString& texto, int pagina)
{
    // The box height separates a mark from the same word in ordinary text: "SEM" in a small font
    // stays below 20 points and is not counted.
    for (const pdf::Word& w : palavras)
        if (w.page == pagina && w.text == texto && w.yMax - w.yMin > 20)
            return true;
    return false;
}

// The base class builds home before this constructor body runs, so the PDF path can be derived
// from it. Each test gets its own fixture object and therefore its own danfe with these starting
// settings.
class DANFeFPDFTest : public tolv::test::TempHomeTest
{
protected:
    DANFeFPDFTest()
    {
        // As the NF-e data module sets it up.
        danfe.MostraStatus = false;
        danfe.Sistema = QStringLiteral("Tolv");
        // These four margins are the values that MarginsAtTheDefaultsPrintAtTwoMillimetres expects
        // to be printed as 2 mm. Positions checked in the other tests therefore count from 2 mm,
        // not from 6 or 8; changing a margin here moves them.
        danfe.MargemInferior = 8;
        danfe.MargemSuperior = 8;
        danfe.MargemEsquerda = 6;
        danfe.MargemDireita = 5.1;
        danfe.setPathPDF(home.path() + QStringLiteral("/pdf"));
    }

    // The name has to be set before printing, and ArquivoPDF is read afterwards because it tells
    // where the latest print went. Tests reuse a name when they no longer need the earlier file.
    QString pdfDe(const TNFe& nfe, const QString& nome)
    {
        danfe.setNomeDocumento(nome);
        danfe.ImprimirDANFEPDF(&nfe);
        return danfe.ArquivoPDF();
    }

    TFiscalNFeDANFeFPDF danfe;
};

// The protocol's time given in another offset and the exit time are printed on the issuing UF's
// clock (SP), whatever the machine's zone.
TEST_F(DANFeFPDFTest, FiscalTimesOnTheIssuingUFsClock)
{
    tolv::test::NosFusosDaMaquina([&] {
        TNFe nfe = autorizada();
        // 18:40:02 at -04:00 is 22:40:02 UTC, which is 19:40:02 on the -03:00 clock of SP.
        nfe.procNFe.dhRecbto = test::lidoDaResposta("2025-03-10T18:40:02-04:00");
        // Given in UTC, so 22:37:31 has to come out three hours earlier, as 19:37:31.
        nfe.Ide.dSaiEnt = QDateTime(QDate(2025, 3, 10), QTime(22, 37, 31), QTimeZone::utc());
        const QString texto = pdf::pageText(pdf::pdfWords(pdfDe(nfe, QStringLiteral("fuso.pdf"))), 1);
        for (const char* esperado : {"135250000012345 10/03/2025 19:40:02", "19:37:31"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
        // The unconverted time must be absent too, or a print showing both would pass.
        EXPECT_FALSE(texto.contains(QStringLiteral("22:37:31")));
    });
}

TEST_F(DANFeFPDFTest, PortraitAndLandscapeDANFE)
{
    TNFe nfe = autorizada();
    QString arquivo = pdfDe(nfe, QStringLiteral("retrato.pdf"));
    EXPECT_EQ(arquivo, home.path() + QStringLiteral("/pdf/retrato.pdf"));
    QList<pdf::PdfPage> folhas;
    QList<pdf::Word> palavras = pdf::pdfWords(arquivo, &folhas);
    // Stops here on a wrong page count, since folhas[0] is read next.
    ASSERT_EQ(folhas.size(), 1);
    EXPECT_NEAR(folhas[0].width, 210 * kPt, 1);
    EXPECT_NEAR(folhas[0].height, 297 * kPt, 1);
    const QString texto = pdf::pageText(palavras, 1);
    for (const char* esperado :
         {"DANFE", "Folha 1/1", "ABAIXO", "Nº. 000.000.123", "Série 001", "CHAVE DE ACESSO",
          "3525 0311 2223 3300 0181 5500 1000 0001 2311 0203 0406", "PROTOCOLO DE AUTORIZAÇÃO DE USO",
          "135250000012345 10/03/2025 14:31:02", "LOJA EXEMPLO LTDA", "CONSUMIDOR DE TESTE", "123.456.789-09",
          "CANETA AZUL", "VENDA DE MERCADORIA", "DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO",
          "TRANSPORTADOR / VOLUMES TRANSPORTADOS", "DADOS DOS PRODUTOS / SERVIÇOS", "DADOS ADICIONAIS",
          "RESERVADO AO FISCO", "Tolv"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // Comparing the complete list also proves that a normal emission carries a single barcode;
    // contingency adds a second one.
    EXPECT_EQ(pdf::decodeBarcodes(arquivo), QStringList{kChave});
    EXPECT_EQ(pdf::pdfInfo(arquivo).value(QStringLiteral("Title")), QStringLiteral("DANFE - Nota fiscal nº 000.000.123"));
    // The stub above the header.
    const pdf::Word* recebemos = pdf::findWord(palavras, QStringLiteral("RECEBEMOS"));
    const pdf::Word* titulo = pdf::findWord(palavras, QStringLiteral("DANFE"));
    ASSERT_TRUE(recebemos && titulo);
    // Positions grow down the page, so the smaller yMin is the higher word.
    EXPECT_LT(recebemos->yMin, titulo->yMin);

    // Landscape: the stub sentence, the issuer caption, 20 instalments per row, 28 mm payment cells.
    nfe.Ide.tpImp = TFiscalTipoImpressao::tiPaisagem;
    // Numbers run from 101 to 125. With 20 on a row, 120 closes the first row and 121 opens the
    // second.
    comDuplicatas(nfe, 25, [](int i) { return QString::number(101 + i); });
    arquivo = pdfDe(nfe, QStringLiteral("paisagem.pdf"));
    folhas.clear();
    palavras = pdf::pdfWords(arquivo, &folhas);
    ASSERT_EQ(folhas.size(), 1);
    EXPECT_NEAR(folhas[0].width, 297 * kPt, 1);
    EXPECT_NEAR(folhas[0].height, 210 * kPt, 1);
    EXPECT_TRUE(pdf::pageText(palavras, 1).contains(QStringLiteral("AO LADO")));
    const pdf::Word* d1 = pdf::findWord(palavras, QStringLiteral("101"));
    const pdf::Word* d20 = pdf::findWord(palavras, QStringLiteral("120"));
    const pdf::Word* d21 = pdf::findWord(palavras, QStringLiteral("121"));
    ASSERT_TRUE(d1 && d20 && d21);
    EXPECT_NEAR(d1->yMin, d20->yMin, 0.5);
    // One row of instalments is 8 mm high.
    EXPECT_NEAR(d21->yMin - d1->yMin, 8 * kPt, 0.5);

    // Paginas() yields the page as drawing primitives, from which the caption's weight and size
    // can be read directly.
    const report::Document doc = danfe.Paginas(nfe);
    bool legenda = false;
    // get_if gives null for primitives of another kind, which are skipped. The lines are joined
    // with a blank so that the caption is recognised even when it is drawn on two lines.
    for (const report::Primitive& p : doc.pages[0].items)
        if (const auto* t = std::get_if<report::draw::Text>(&p); t && t->lines.join(' ') == QStringLiteral("IDENTIFICAÇÃO DO EMITENTE")) {
            legenda = true;
            EXPECT_TRUE(t->font.bold);
            EXPECT_DOUBLE_EQ(t->font.size, 8);
        }
    // Without this flag the font checks above would pass silently if the caption were never drawn.
    EXPECT_TRUE(legenda);

    // Instalments suppress the payment cells, so the 25 added above must go before the cells can
    // be measured.
    nfe.Cobr.Dup.Clear();
    danfe.ExibeCampoDePagamento = TnfInformacoesDePagamento::eipQuadro;
    // A second, equal payment puts two cells side by side, giving a distance to measure.
    nfe.pag.New() = nfe.pag[0];
    palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("pagamentos.pdf")));
    QList<double> formas;
    for (const pdf::Word& w : palavras)
        if (w.text == QStringLiteral("Forma"))
            formas << w.xMin;
    ASSERT_EQ(formas.size(), 2);
    // Sorted so that the difference is positive whatever order the words were read in.
    std::sort(formas.begin(), formas.end());
    // From the start of one cell to the start of the next: 28 mm of cell plus 0.7 mm between them.
    EXPECT_NEAR(formas[1] - formas[0], 28.7 * kPt, 0.3);
}

TEST_F(DANFeFPDFTest, MarginsAtTheDefaultsPrintAtTwoMillimetres)
{
    const TNFe nfe = autorizada();
    // Left margin 6 is the default and becomes 2 mm; 7 differs from it and is used as given.
    const struct {
        double esquerda;
        double esperado;
    } casos[] = {{6, 2}, {7, 7}};
    for (const auto& c : casos) {
        danfe.MargemEsquerda = c.esquerda;
        const auto palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("margem.pdf")));
        const pdf::Word* recebemos = pdf::findWord(palavras, QStringLiteral("RECEBEMOS"));
        ASSERT_TRUE(recebemos);
        // The sentence starts just inside the stub's frame.
        EXPECT_NEAR(recebemos->xMin / kPt, c.esperado + 0.3, 0.3) << c.esquerda;
        // Top margin: 8 mm is the default, so the stub frame starts 2 mm down.
        TNFeDANFeFPDF relatorio(&nfe, danfe);
        // Margem() is read after Gerar(), on a report built directly from the same note and
        // settings as the PDF.
        relatorio.Gerar();
        EXPECT_DOUBLE_EQ(relatorio.Margem(0), c.esperado);
        // The other three stay at 2 mm even when the left margin is 7, so each margin is resolved
        // on its own.
        EXPECT_DOUBLE_EQ(relatorio.Margem(1), 2);
        EXPECT_DOUBLE_EQ(relatorio.Margem(2), 2);
        EXPECT_DOUBLE_EQ(relatorio.Margem(3), 2);
    }
}

TEST_F(DANFeFPDFTest, VolumesAndInstalments)
{
    TNFe nfe = autorizada();
    // The volumes are printed as one summary. Quantities add up to 2 + 3 + 5 = 10, gross weight to
    // 10.5 + 1.25 + 100 = 111.750 and net weight to 10 + 1 + 90 = 101.000. The kinds differ,
    // giving VARIAS, while the brand is the same on all three and is kept as ACME.
    const struct {
        int q;
        const char* esp;
        double pesoB, pesoL;
    } volumes[] = {{2, "CAIXA", 10.5, 10}, {3, "CAIXA", 1.25, 1}, {5, "PALETE", 100, 90}};
    for (const auto& v : volumes) {
        TVolCollectionItem& vol = nfe.Transp.Vol.New();
        vol.qVol = v.q;
        vol.esp = QString::fromUtf8(v.esp);
        vol.marca = QStringLiteral("ACME");
        vol.pesoB = Currency::fromDouble(v.pesoB);
        vol.pesoL = Currency::fromDouble(v.pesoL);
    }
    // The number A1 is not printed; its place in the list, 001, stands there instead. The values
    // are 10,00 and 11,00.
    comDuplicatas(nfe, 2, [](int i) { return i == 0 ? QStringLiteral("A1") : QStringLiteral("002"); });
    auto palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("volumes.pdf")));
    const QString texto = pdf::pageText(palavras, 1);
    for (const char* esperado : {"VARIAS", "ACME", "10", "111,750", "101,000", "001", "002", "10/04/2025", "10,00", "11,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains(QStringLiteral("A1")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Fatura:")));
    // Without an invoice number the rows start 4 mm into the block, 3 mm under its title.
    const pdf::Word* titulo = pdf::findWord(palavras, QStringLiteral("FATURA"));
    const pdf::Word* num = pdf::findWord(palavras, QStringLiteral("Num."));
    ASSERT_TRUE(titulo && num);
    EXPECT_NEAR((num->yMin - titulo->yMin) / kPt, 3, 0.5);

    nfe.Cobr.Fat.nFat = QStringLiteral("FAT-9");
    // The total of 21 matches the two instalments, 10 + 11. No discount is set, and the sentence
    // still shows it as R$ 0,00.
    nfe.Cobr.Fat.vOrig = nfe.Cobr.Fat.vLiq = Currency::fromDouble(21);
    nfe.Ide.indPag = TnfIndicadorPagamento::ipPrazo;
    palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("fatura.pdf")));
    EXPECT_TRUE(pdf::pageText(palavras, 1).contains(
        QStringLiteral("Pagamento à Prazo - Fatura: FAT-9 - Valor Original: R$ 21,00 - Desconto: R$ 0,00 - Valor Líquido: R$ 21,00")));
    // The pointers refer to words of the list that was just replaced, so both have to be looked up
    // again before they are used.
    titulo = pdf::findWord(palavras, QStringLiteral("FATURA"));
    num = pdf::findWord(palavras, QStringLiteral("Num."));
    ASSERT_TRUE(titulo && num);
    // The invoice sentence pushes the rows down by 5 mm, from 3 to 8 mm under the title.
    EXPECT_NEAR((num->yMin - titulo->yMin) / kPt, 8, 0.5);
}

TEST_F(DANFeFPDFTest, PaymentRowsStayInsideTheirBlock)
{
    TNFe nfe = autorizada();
    danfe.ExibeCampoDePagamento = TnfInformacoesDePagamento::eipQuadro;
    // Six copies and the original make seven payments, enough for a row of four and a second row
    // of three.
    for (int i = 0; i < 6; ++i)
        nfe.pag.New() = nfe.pag[0];
    TpagCollectionItem& sem = nfe.pag.New();
    // An eighth entry of the kind "no payment" must not get a cell, so the count below stays at 7.
    sem.tPag = TnfFormaPagamento::fpSemPagamento;
    const auto palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("pagamentos.pdf")));
    EXPECT_EQ(ocorrencias(palavras, QStringLiteral("Forma")), 7) << "four on a row, none for no payment";
    // Ends up as the bottom edge of the lowest "Valor" caption, which has to lie above the heading
    // of the tax block that follows.
    double ultima = 0;
    for (const pdf::Word& w : palavras)
        if (w.text == QStringLiteral("Valor"))
            ultima = std::max(ultima, w.yMax);
    const pdf::Word* imposto = pdf::findWord(palavras, QStringLiteral("CÁLCULO"));
    ASSERT_TRUE(imposto);
    EXPECT_LT(ultima, imposto->yMin);

    // Instalments take the place of the payments.
    comDuplicatas(nfe, 1, [](int) { return QStringLiteral("001"); });
    // The payments are still in the note and the option is still on; a single instalment is enough
    // to remove every payment cell.
    EXPECT_EQ(ocorrencias(pdf::pdfWords(pdfDe(nfe, QStringLiteral("pagamentos.pdf"))), QStringLiteral("Forma")), 0);
}

TEST_F(DANFeFPDFTest, IssuerLogo)
{
    const TNFe nfe = autorizada();
    // Three times as wide as high, so the ratio of 3.0 checked below shows that the picture is
    // scaled without distortion.
    QImage imagem(300, 100, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    const QString arquivo = home.file(QStringLiteral("logo.png"));
    ASSERT_TRUE(imagem.save(arquivo));
    // The lambda returns a copy of the page, which therefore outlives the temporary document it is
    // taken from.
    auto pagina1 = [&] { return danfe.Paginas(nfe).pages.at(0); };
    auto imagens = [](const report::Page& p) {
        QList<QRectF> out;
        for (const report::Primitive& x : p.items)
            if (const auto* i = std::get_if<report::draw::Image>(&x))
                out << i->rect;
        return out;
    };
    auto comNome = [](const report::Page& p) {
        return pdf::texts(p).contains(QStringLiteral("LOJA EXEMPLO LTDA"));
    };
    // The logo text may name a file. A text that yields no picture must not stop the print: the
    // issuer's name appears as if no logo were set. An expanded logo takes the place of the name.
    const struct {
        const char* caso;
        QString logo;
        bool expande;
        int imagens;
        bool nome;
    } casos[] = {{"no logo", QString(), false, 0, true},
                 {"logo file at the right", arquivo, false, 1, true},
                 {"not a picture", QStringLiteral("isto nao e uma imagem"), false, 0, true},
                 {"expanded logo", arquivo, true, 1, false}};
    for (const auto& c : casos) {
        // Both settings are assigned on every turn because danfe is shared and would otherwise
        // keep the previous row's logo or mode.
        danfe.setLogo(c.logo);
        danfe.ExpandeLogoMarca = c.expande;
        const report::Page p = pagina1();
        const QList<QRectF> r = imagens(p);
        ASSERT_EQ(r.size(), c.imagens) << c.caso;
        EXPECT_EQ(comNome(p), c.nome) << c.caso;
        // Rows without a picture have no frame to measure, and r[0] would be out of range.
        if (r.isEmpty())
            continue;
        // 84 mm issuer box on a 206 mm band, 2 mm from the page edge and 20 mm down (the stub).
        EXPECT_NEAR(r[0].width() / r[0].height(), 3.0, 0.01) << c.caso;
        if (!c.expande) {
            // A third of the 84 mm issuer box. The box runs from 2 to 86 mm, and the logo ends 1
            // mm inside it, at 85 mm.
            EXPECT_NEAR(r[0].width(), 28, 0.01);
            EXPECT_NEAR(r[0].right(), 2 + 84 - 1, 0.01);
        }
    }
}

TEST_F(DANFeFPDFTest, InstalmentsBeyondTheGridGoToTheAdditionalData)
{
    TNFe nfe = autorizada();
    // Numbers 1001 to 1130 are distinct words, so each instalment can be located on the page.
    comDuplicatas(nfe, 130, [](int i) { return QString::number(1001 + i); });
    const auto palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("duplicatas.pdf")));
    const pdf::Word* adicionais = pdf::findWord(palavras, QStringLiteral("ADICIONAIS"));
    ASSERT_TRUE(adicionais);
    int naGrade = 0, nosAdicionais = 0;
    for (int i = 0; i < 130; ++i) {
        const pdf::Word* w = pdf::findWord(palavras, QString::number(1001 + i));
        ASSERT_TRUE(w) << i;
        (w->yMin < adicionais->yMin ? naGrade : nosAdicionais)++;
        // Checks which instalments move, not just how many: indexes 0 to 119, numbers 1001 to
        // 1120, stay above the heading, and 1121 to 1130 go below it.
        EXPECT_EQ(w->yMin > adicionais->yMin, i >= 120) << i;
    }
    EXPECT_EQ(naGrade, 120);
    EXPECT_EQ(nosAdicionais, 10);
    // Just the ten moved instalments are written with "venc."; those in the grid are not.
    EXPECT_EQ(ocorrencias(palavras, QStringLiteral("venc.")), 10);
    EXPECT_TRUE(pdf::pageText(palavras, 1).contains(QStringLiteral("DUPLICATAS (CONTINUAÇÃO): 1121 venc.")));
}

TEST_F(DANFeFPDFTest, StatusWatermarks)
{
    const TNFe base = autorizada();
    // One word of each mark: the marks lie over the page, so their words mix with the page's own.
    const QStringList todas{QStringLiteral("CANCELADA"), QStringLiteral("SEM"), QStringLiteral("HOMOLOGAÇÃO"),
                            QStringLiteral("FALTA"), QStringLiteral("DENEGADO"), QStringLiteral("Contingência")};
    // Each row changes the note or the component and lists the words expected from the marks.
    // "SEM" is shared by three rows, so it is paired with a second word that tells them apart.
    // Homologation without a protocol shows its own mark and not "FALTA", so the environment takes
    // precedence there.
    const struct {
        const char* caso;
        std::function<void(TNFe&, TFiscalNFeDANFeFPDF&)> ajustar;
        QStringList esperadas;
    } casos[] = {
        {"authorised", [](TNFe&, TFiscalNFeDANFeFPDF&) {}, {}},
        {"homologation, several pages", [](TNFe& n, TFiscalNFeDANFeFPDF&) {
             n.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
             n.procNFe.nProt.clear();
             comItens(n, 60);
         }, {"SEM", "HOMOLOGAÇÃO"}},
        {"cancelled flag", [](TNFe&, TFiscalNFeDANFeFPDF& d) { d.Cancelada = true; }, {"CANCELADA"}},
        {"cancelled status", [](TNFe& n, TFiscalNFeDANFeFPDF&) { n.procNFe.cStat = 101; }, {"CANCELADA"}},
        {"denied", [](TNFe& n, TFiscalNFeDANFeFPDF&) { n.procNFe.cStat = 303; }, {"DENEGADO", "SEM"}},
        {"no protocol", [](TNFe& n, TFiscalNFeDANFeFPDF&) { n.procNFe.nProt.clear(); }, {"SEM", "FALTA"}},
        {"contingency", [](TNFe& n, TFiscalNFeDANFeFPDF&) { n.Ide.tpEmis = TFiscalTipoEmissao::teContingencia; },
         {"Contingência"}},
    };
    for (const auto& c : casos) {
        // A copy per row, so changes to the note do not add up.
        TNFe nfe = base;
        // This flag lives on the shared component. Left set by the "cancelled flag" row, it would
        // put CANCELADA on the rows after it.
        danfe.Cancelada = false;
        c.ajustar(nfe, danfe);
        QList<pdf::PdfPage> folhas;
        const auto palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("estado.pdf")), &folhas);
        // Tests each known mark on each page, so a mark that is absent from a later page, or one
        // that should not be there, is reported as well.
        for (int p = 1; p <= folhas.size(); ++p)
            for (const QString& marca : todas)
                EXPECT_EQ(marcaDagua(palavras, marca, p), c.esperadas.contains(marca))
                    << c.caso << " page " << p << ": " << marca.toStdString();
        // Only this row has 60 items. With a single page the loop above could not show that the
        // mark is repeated.
        if (QString::fromUtf8(c.caso).startsWith(QStringLiteral("homologation"))) {
            EXPECT_GE(folhas.size(), 2);
        }
    }
}

TEST_F(DANFeFPDFTest, ContingencyKeyInTheSecondBarcode)
{
    TNFe nfe = autorizada();
    nfe.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
    // Computed from the same note and settings that are printed below, after tpEmis is set, so the
    // expected key follows the fixture's data. It has 36 digits, against 44 in the access key.
    const QString contingencia = TNFeUtilsFPDF(nfe, danfe).GetChaveContingencia();
    ASSERT_EQ(contingencia.size(), 36);
    const QString arquivo = pdfDe(nfe, QStringLiteral("contingencia.pdf"));
    const QStringList codigos = pdf::decodeBarcodes(arquivo);
    // The order in which the two codes are decoded does not matter here, so membership is tested
    // instead of comparing lists.
    EXPECT_TRUE(codigos.contains(kChave));
    EXPECT_TRUE(codigos.contains(contingencia));
    // The protocol cell holds the key ungrouped, under its caption.
    const auto palavras = pdf::pdfWords(arquivo);
    const pdf::Word* legenda = pdf::findWord(palavras, QStringLiteral("NF-E"));
    // Lookup matches a complete word; digits printed in groups of four would not be found.
    const pdf::Word* valor = pdf::findWord(palavras, contingencia);
    ASSERT_TRUE(legenda && valor);
    EXPECT_NEAR((valor->yMin - legenda->yMin) / kPt, 3, 1.5);
    EXPECT_FALSE(pdf::pageText(palavras, 1).contains(QStringLiteral("Consulta de autenticidade")));
}

TEST_F(DANFeFPDFTest, ManyItemsContinueOnFurtherPagesWithHeaderAndFooters)
{
    TNFe nfe = autorizada();
    comItens(nfe, 60);
    // Two '|' marks part the footer into a left, a centred and a right text.
    danfe.Sistema = QStringLiteral("RODAPEA|RODAPEB|RODAPEC");
    QList<pdf::PdfPage> folhas;
    auto palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("sessenta.pdf")), &folhas);
    const int n = folhas.size();
    // With one page the comparisons with p == 1 below would say nothing about continuation pages.
    ASSERT_GE(n, 2);
    int ultimo = 0;
    for (int p = 1; p <= n; ++p) {
        const QString t = pdf::pageText(palavras, p);
        EXPECT_TRUE(t.contains(QStringLiteral("Folha %1/%2").arg(p).arg(n))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("DADOS ADICIONAIS"))) << p;
        // Comparing with p == 1 covers both sides: the block must be on the first page and must be
        // absent from the later ones.
        EXPECT_EQ(t.contains(QStringLiteral("DESTINATÁRIO / REMETENTE")), p == 1) << p;
        EXPECT_EQ(t.contains(QStringLiteral("CÁLCULO DO IMPOSTO")), p == 1) << p;
        EXPECT_EQ(t.contains(QStringLiteral("TRANSPORTADOR")), p == 1) << p;
        EXPECT_EQ(t.contains(QStringLiteral("RECEBEMOS")), p == 1) << p;
        if (t.contains(QStringLiteral("PRODUTO 60")))
            ultimo = p;
        const double largura = folhas[p - 1].width;
        QMap<QString, const pdf::Word*> rodape;
        // Keeps this page's footer words by their text. Three distinct entries mean that all three
        // parts were printed on it.
        for (const pdf::Word& w : palavras)
            if (w.page == p && w.text.startsWith(QStringLiteral("RODAPE")))
                rodape[w.text] = &w;
        ASSERT_EQ(rodape.size(), 3) << p;
        // The 2 mm page margin plus about 0.3 mm inside it; the right text mirrors this at 210 -
        // 2.3 mm.
        EXPECT_NEAR(rodape[QStringLiteral("RODAPEA")]->xMin / kPt, 2.3, 0.5);
        // The middle of the word against the middle of the page, both in points.
        EXPECT_NEAR((rodape[QStringLiteral("RODAPEB")]->xMin + rodape[QStringLiteral("RODAPEB")]->xMax) / 2, largura / 2, 1);
        EXPECT_NEAR(rodape[QStringLiteral("RODAPEC")]->xMax / kPt, 210 - 2.3, 0.5);
    }
    // Item 60 must stand on the last page, so the document does not end with a page that carries
    // no item.
    EXPECT_EQ(ultimo, n);
    // Every item once, besides the two headings of each page.
    EXPECT_EQ(ocorrencias(palavras, QStringLiteral("PRODUTO")), 59 + 2 * n);

    // A text without '|' is not split and starts at the left.
    danfe.Sistema = QStringLiteral("RODAPE UNICO");
    palavras = pdf::pdfWords(pdfDe(nfe, QStringLiteral("sessenta.pdf")));
    const pdf::Word* unico = pdf::findWord(palavras, QStringLiteral("UNICO"));
    const pdf::Word* rod = pdf::findWord(palavras, QStringLiteral("RODAPE"));
    ASSERT_TRUE(unico && rod);
    EXPECT_NEAR(rod->xMin / kPt, 2.3, 0.5);
}

// Adds a component holding three notes, of which the middle one runs over several pages. The keys
// differ in the last digit, and so do the file names derived from them.
class DANFeFPDFListaTest : public DANFeFPDFTest
{
protected:
    DANFeFPDFListaTest()
    {
        danfe.setFiscalNFe(&componente);
        for (int i = 0; i < 3; ++i) {
            TNFe& nfe = componente.NotasFiscais().Add().NFe();
            // The assignment replaces the complete note, so the items and the ID have to be set
            // after it.
            nfe = autorizada();
            comItens(nfe, i == 1 ? 60 : 1);
            // Gives endings 0, 1 and 2. The digit is not recalculated as a check digit; it only
            // has to make the keys differ.
            chaves << kChave.left(43) + QString::number(i);
            nfe.infNFe.ID = QStringLiteral("NFe") + chaves.last();
        }
    }
    // Repeats the naming rule expected when no document name is set: the key without its "NFe"
    // prefix, then "-nfe.pdf".
    QString caminho(int i) const { return home.path() + QStringLiteral("/pdf/") + chaves[i] + QStringLiteral("-nfe.pdf"); }

    TFiscalNFe componente;
    QStringList chaves;
};

TEST_F(DANFeFPDFListaTest, OneDocumentOrTheWholeListAsFiles)
{
    // Passing a note that belongs to the list makes its position known, hence index 1 below, and
    // leaves the other two unprinted.
    danfe.ImprimirDANFEPDF(&componente.NotasFiscais().Items(1).NFe());
    EXPECT_EQ(danfe.ArquivoPDF(), caminho(1));
    EXPECT_EQ(danfe.IndexImpressaoIndividual, 1);
    EXPECT_TRUE(QFile::exists(caminho(1)));
    EXPECT_FALSE(QFile::exists(caminho(0)));
    EXPECT_FALSE(QFile::exists(caminho(2)));

    // Without an argument the list is printed in order, one file per note, so path and index end
    // at the third.
    danfe.ImprimirDANFEPDF();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(QFile::exists(caminho(i))) << i;
    EXPECT_EQ(danfe.ArquivoPDF(), caminho(2));
    EXPECT_EQ(danfe.IndexImpressaoIndividual, 2);

    // An empty list writes nothing and keeps the last path.
    componente.NotasFiscais().Clear();
    danfe.ImprimirDANFEPDF();
    EXPECT_EQ(danfe.ArquivoPDF(), caminho(2));
}

TEST_F(DANFeFPDFListaTest, TheStreamHoldsOneValidPdfOfEveryDocument)
{
    QBuffer fluxo;
    fluxo.open(QIODevice::ReadWrite);
    // Leaves old bytes in the buffer and the position behind them. The result must still begin
    // with the PDF header, so printing has to replace them instead of appending.
    fluxo.write("lixo anterior");
    danfe.ImprimirDANFEPDF(fluxo);
    fluxo.close();
    EXPECT_TRUE(fluxo.data().startsWith("%PDF"));
    // Printing to a stream leaves a bare file name here, without a directory.
    EXPECT_EQ(danfe.ArquivoPDF(), chaves[2] + QStringLiteral("-nfe.pdf"));
    const QString arquivo = home.file(QStringLiteral("fluxo.pdf"));
    QFile saida(arquivo);
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    saida.write(fluxo.data());
    // Closed before reading, so that the bytes are flushed to disk for the tools that open the
    // file by path.
    saida.close();
    // Adds up the pages of each note laid out alone; the joined PDF must have exactly that many.
    int soma = 0;
    for (int i = 0; i < 3; ++i)
        soma += danfe.Paginas(componente.NotasFiscais().Items(i).NFe()).pageCount();
    // One page each for the outer notes and at least two for the middle one.
    EXPECT_GE(soma, 4);
    EXPECT_EQ(pdf::pdfInfo(arquivo).value(QStringLiteral("Pages")), QString::number(soma));
    // Each document keeps its own page count.
    const auto palavras = pdf::pdfWords(arquivo);
    EXPECT_TRUE(pdf::pageText(palavras, 1).contains(QStringLiteral("Folha 1/1")));
    EXPECT_TRUE(pdf::pageText(palavras, soma).contains(QStringLiteral("Folha 1/1")));
    // The outer notes take one page each, so the middle one has soma - 2. With 4 pages in all,
    // page 2 reads "Folha 1/2".
    EXPECT_TRUE(pdf::pageText(palavras, 2).contains(QStringLiteral("Folha 1/%1").arg(soma - 2)));
}

TEST_F(DANFeFPDFTest, RefusedOperations)
{
    const TNFe nfe = autorizada();
    // Never opened, which is the condition under test.
    QBuffer fechado;
    // Caught by hand because the message is compared too; ADD_FAILURE is reached only when nothing
    // is thrown.
    try {
        danfe.ImprimirDANFEPDF(fechado, &nfe);
        ADD_FAILURE();
    } catch (const core::Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Stream not initialized"));
    }
    // A null note passes the constructor; the error is raised when the report is generated.
    TNFeDANFeFPDF semNota(nullptr, danfe);
    try {
        semNota.Gerar();
        ADD_FAILURE();
    } catch (const core::Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("NF-e não definida"));
    }
    // These four operations are refused by this component even for a valid authorised note.
    EXPECT_THROW(danfe.ImprimirDANFE(&nfe), EFiscalNFeException);
    EXPECT_THROW(danfe.ImprimirDANFEResumido(&nfe), EFiscalNFeException);
    EXPECT_THROW(danfe.ImprimirEVENTO(&nfe), EFiscalNFeException);
    EXPECT_THROW(danfe.ImprimirINUTILIZACAOPDF(&nfe), EFiscalNFeException);
}

} // namespace
} // namespace tolv::fiscal
