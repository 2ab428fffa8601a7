/*
 * Checks the static helpers of TDFeReportFortes, which carry the settings of a TFiscalDFeReport
 * into a print job, margins, a PDF filter, a logo and the scale of a finished document, along with
 * the text fitting they share with JustificarTexto. Each helper changes the object passed to it.
 * Several tests call one repeatedly on the same object, so what an earlier call left there is part
 * of the next check and the order of the steps matters. Files are written under the temporary home
 * of the fixture.
 */
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/base/ExpandeLogoMarcaConfig.h"
#include "fiscal/printing/base/FiscalDFeReport.h"
#include "fiscal/printing/base/JustificarTexto.h"
#include "platform/core/Errors.h"
#include "platform/report/Band.h"
#include "platform/report/Document.h"
#include "platform/report/Fonts.h"
#include "platform/report/Report.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace tolv::fiscal {
namespace {

using Fortes = TDFeReportFortes;

class DFeReportFortesTest : public tolv::test::TempHomeTest
{
};

// Runs f at once and returns the message of the core::Error it throws. The marker returned
// otherwise matches no expected message, so a call that fails to throw shows up in the comparison.
// Other exception types pass through.
QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const core::Error& e) {
        return e.message();
    }
    return QStringLiteral("<nenhum erro>");
}

TEST_F(DFeReportFortesTest, JobAndMargins)
{
    TFiscalDFeReport config;
    TTrabalhoRelatorio job;
    job.Opcoes.printer = QStringLiteral("Caixa");
    config.MostraSetup = true; // with the preview on, no print dialog
    config.MostraStatus = false;
    Fortes::AjustarReport(job, config);
    EXPECT_FALSE(job.MostrarDialogoImpressao);
    EXPECT_FALSE(job.MostrarProgresso);
    EXPECT_EQ(job.Opcoes.printer, QStringLiteral("Caixa")) << "no printer named: the job's stays";
    EXPECT_EQ(job.Opcoes.copies, 1);

    // MostraSetup is still true from above, so turning the preview off is what brings the print
    // dialog back.
    config.MostraPreview = false;
    config.Impressora = QStringLiteral("Laser");
    config.setNumCopias(3);
    Fortes::AjustarReport(job, config);
    EXPECT_TRUE(job.MostrarDialogoImpressao);
    EXPECT_EQ(job.Opcoes.printer, QStringLiteral("Laser"));
    EXPECT_EQ(job.Opcoes.copies, 3);

    // Zero copies also blocks the printer name: Laser and 3 remain from the previous call.
    config.setNumCopias(0);
    config.Impressora = QStringLiteral("Outra");
    Fortes::AjustarReport(job, config);
    EXPECT_EQ(job.Opcoes.printer, QStringLiteral("Laser")) << "no copies: printer and copies untouched";
    EXPECT_EQ(job.Opcoes.copies, 3);

    report::Report relatorio;
    Fortes::AjustarMargem(relatorio, config);
    // No margin was set on config, so these four numbers are its defaults.
    EXPECT_DOUBLE_EQ(relatorio.margins.top, 8.0);
    EXPECT_DOUBLE_EQ(relatorio.margins.bottom, 8.0);
    EXPECT_DOUBLE_EQ(relatorio.margins.left, 6.0);
    EXPECT_DOUBLE_EQ(relatorio.margins.right, 5.1);
}

TEST_F(DFeReportFortesTest, PdfFilter)
{
    TFiscalDFeReport config;
    TFiltroPDF filtro;
    // A name of blanks is trimmed to nothing and refused before any folder is touched.
    EXPECT_EQ(erroDe([&] { Fortes::AjustarFiltroPDF(filtro, config, QStringLiteral("  ")); }),
              QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));

    // The name is trimmed, and having no folder it is placed under the home directory.
    Fortes::AjustarFiltroPDF(filtro, config, QStringLiteral(" danfe.pdf "));
    EXPECT_EQ(filtro.NomeArquivo, home.path() + QStringLiteral("/danfe.pdf"));
    EXPECT_TRUE(filtro.MostrarProgresso);

    config.MostraStatus = false;
    // None of the three folders exists yet; the helper has to create the whole chain before the
    // PDF can be written.
    const QString aninhado = home.path() + QStringLiteral("/a/b/c/nota.pdf");
    Fortes::AjustarFiltroPDF(filtro, config, aninhado);
    EXPECT_EQ(filtro.NomeArquivo, aninhado);
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/a/b/c")).isDir());
    EXPECT_FALSE(filtro.MostrarProgresso);

    // A plain file stands where a folder would be needed, so creating "arquivo/sub" fails whatever
    // the user's permissions. The message names the folder, not the PDF.
    QFile bloqueio(home.path() + QStringLiteral("/arquivo"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    const QString pasta = home.path() + QStringLiteral("/arquivo/sub");
    EXPECT_EQ(erroDe([&] { Fortes::AjustarFiltroPDF(filtro, config, pasta + QStringLiteral("/x.pdf")); }),
              QStringLiteral("Erro ao gerar PDF. Diretório: %1 não pode ser criado").arg(pasta));

    TFiltroPDF stream;
    Fortes::AjustarFiltroStream(stream, config);
    EXPECT_FALSE(stream.MostrarProgresso);
}

TEST_F(DFeReportFortesTest, Logo)
{
    QImage figura(40, 20, QImage::Format_RGB32);
    figura.fill(Qt::red);
    const QString arquivo = home.file(QStringLiteral("logo.png"));
    ASSERT_TRUE(figura.save(arquivo));
    // The same picture as PNG bytes in memory, for the variant that takes the logo from the
    // configuration.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    figura.save(&buffer, "PNG");

    report::ImageItem imagem;
    EXPECT_TRUE(Fortes::CarregarLogo(imagem, QStringLiteral(" ") + arquivo + QStringLiteral(" ")));
    EXPECT_EQ(imagem.image.size(), QSize(40, 20));
    // The item still holds the picture loaded above, so the first pass shows that a failed load
    // clears it.
    for (const QString& ruim : {QString(), QStringLiteral("   "), home.file(QStringLiteral("falta.png"))}) {
        EXPECT_FALSE(Fortes::CarregarLogo(imagem, ruim)) << ruim.toStdString();
        EXPECT_TRUE(imagem.image.isNull()) << "a logo that cannot be read is left out";
    }

    TFiscalDFeReport config;
    config.setLogoImagem(bytes);
    EXPECT_TRUE(Fortes::CarregarLogo(imagem, config));
    EXPECT_EQ(imagem.image.size(), QSize(40, 20));
    config.setLogoImagem(QByteArray("não é uma figura"));
    EXPECT_FALSE(Fortes::CarregarLogo(imagem, config));
    EXPECT_TRUE(imagem.image.isNull());

    // Placement: the form's own unless a number of the box is set.
    const QRectF doFormulario(4, 5, 60, 30);
    // The box gives height, left, top and width, then two flags. {50, 10, 2, 90} becomes x 10, y
    // 2, width 90, height 50. One non-zero number is enough to drop the form's rectangle: with
    // only 120 set, the rest become 0. The second flag alone stretches; with both true the picture
    // is proportional and not stretched.
    const struct { TExpandeLogoMarcaConfig box; QRectF rect; bool stretch, proportional; } casos[] = {
        {{}, doFormulario, true, false},
        {{0, 0, 0, 120, false, true}, QRectF(0, 0, 120, 0), true, false},
        {{50, 10, 2, 90, true, true}, QRectF(10, 2, 90, 50), false, true},
        {{0, 0, 0, 0, false, false}, doFormulario, false, false},
    };
    for (const auto& k : casos) {
        // AjustarLogo changes the rectangle in place, so it is reset or a case would start from
        // the one before.
        imagem.rect = doFormulario;
        Fortes::AjustarLogo(imagem, k.box);
        EXPECT_EQ(imagem.rect, k.rect);
        EXPECT_EQ(imagem.fit.stretch, k.stretch);
        EXPECT_EQ(imagem.fit.proportional, k.proportional);
    }
}

TEST_F(DFeReportFortesTest, TextFitting)
{
    const report::FontSpec fonte = report::font(QStringLiteral("Arial"), 8);
    // textWidth measures in millimetres; dividing by px gives the design pixels in which largura
    // is expressed.
    const double px = report::kMmPerDesignPixel;
    for (int largura : {150, 280, 302}) {
        const QString texto = Fortes::EspacejarTextoGrafico(QStringLiteral("#|Cód|Descrição"), largura, fonte);
        SCOPED_TRACE(texto.toStdString());
        EXPECT_TRUE(texto.startsWith(QLatin1Char('#')));
        EXPECT_TRUE(texto.endsWith(QStringLiteral("Descrição")));
        EXPECT_LT(report::textWidth(texto, fonte) / px, largura);
        // JustificarTexto returns as many characters as it is asked for, so texto.size() is the
        // column count that was chosen. One column more must reach the width, which proves the
        // choice was the largest that fits.
        EXPECT_GE(report::textWidth(JustificarTexto(QStringLiteral("#|Cód|Descrição"), int(texto.size()) + 1), fonte) / px,
                  largura)
            << "one more column would pass the width";
    }

    report::TextItem memo;
    memo.rect = QRectF(0, 0, 100, 10); // design pixels
    memo.text = QStringLiteral("RAZÃO SOCIAL MUITO COMPRIDA DE UMA EMPRESA\r\nLTDA");
    memo.style.font = report::font(QStringLiteral("Arial"), 12);
    Fortes::DiminuirFonteSeNecessario(memo, 7, px);
    EXPECT_DOUBLE_EQ(memo.style.font.size, 7) << "stops at the smallest size";
    memo.text = QStringLiteral("CURTO LTDA");
    // Reset because the first call left 7 here. This text fits before the lower limit, and the
    // checks below show that the reduction stopped in time: one size larger would be too wide.
    memo.style.font.size = 30;
    Fortes::DiminuirFonteSeNecessario(memo, 7, px);
    EXPECT_GT(memo.style.font.size, 7);
    EXPECT_LE(report::textWidth(memo.text, memo.style.font), 100 * px);
    EXPECT_GT(report::textWidth(memo.text, memo.style.font.withSize(memo.style.font.size + 1)), 100 * px);
}

// The forms are scaled by NovaEscala against the screen's 96 pixels per inch, only with
// AlterarEscalaPadrao: positions, sizes and fonts alike, from the page's top-left corner.
TEST_F(DFeReportFortesTest, ScaleRule)
{
    struct Caso
    {
        bool alterar;
        int escala;
        double fator;
    };
    // The factor is NovaEscala / 96, so 192 gives 2 and 48 gives 0.5. The first case has 192 with
    // the switch off and must stay at 1.
    const Caso casos[] = {{false, 192, 1.0}, {true, 96, 1.0}, {true, 192, 2.0}, {true, 48, 0.5}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.alterar << " " << c.escala);
        TFiscalDFeReport config;
        config.AlterarEscalaPadrao = c.alterar;
        config.NovaEscala = c.escala;
        EXPECT_DOUBLE_EQ(Fortes::Escala(config), c.fator);

        report::Report relatorio;
        relatorio.margins = {10, 20, 10, 10};
        report::Band& b = relatorio.addBand(report::BandKind::Title, 20);
        report::TextStyle estilo;
        estilo.font = report::font(QStringLiteral("Arial"), 8);
        b.addText(QRectF(5, 2, 50, 6), QStringLiteral("TEXTO"), estilo);
        b.addRect(QRectF(5, 10, 30, 5), Qt::transparent, report::Pen{0.2});
        report::Document doc = relatorio.prepare();
        // Scaling works on the prepared pages, where margins are already part of each position.
        // The text sits at 10 + 5 = 15 and 20 + 2 = 22; with factor 2 that becomes 30 and 44, and
        // the font goes from 8 to 16.
        Fortes::AplicarEscala(doc, config);
        const auto& pagina = doc.pages.front();
        const auto& texto = std::get<report::draw::Text>(pagina.items.at(0));
        EXPECT_DOUBLE_EQ(texto.origin.x(), 15 * c.fator);
        EXPECT_DOUBLE_EQ(texto.origin.y(), 22 * c.fator);
        EXPECT_DOUBLE_EQ(texto.font.size, 8 * c.fator);
        const auto& caixa = std::get<report::draw::Rect>(pagina.items.at(1));
        EXPECT_EQ(caixa.rect, QRectF(15 * c.fator, 30 * c.fator, 30 * c.fator, 5 * c.fator));
    }
}

TEST(JustificarTexto, Table)
{
    // The bars mark gaps that share the free columns. "A|B|C|D" in 9 has 5 spaces for 3 gaps: one
    // each, and the 2 left over go to the last two gaps, giving 1, 2, 2. Outer blanks are trimmed
    // first, and text without a bar is padded on the right.
    const struct { const char* texto; int largura; const char* saida; } casos[] = {
        {"A|B", 5, "A   B"},
        {"A|B|C", 8, "A  B   C"},     // the surplus goes to the rightmost gap
        {"A|B|C|D", 9, "A B  C  D"},
        {"  TOTAL|10,00  ", 12, "TOTAL  10,00"},
        {"SEM MARCA", 12, "SEM MARCA   "},
        {"ABCDEFGH|1", 6, "ABCDEF"}, // cut first
    };
    for (const auto& k : casos)
        EXPECT_EQ(JustificarTexto(QString::fromUtf8(k.texto), k.largura), QString::fromUtf8(k.saida)) << k.texto;
}

} // namespace
} // namespace tolv::fiscal
