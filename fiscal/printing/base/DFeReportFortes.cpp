/*
 * Carries the settings of a TFiscalDFeReport over to the report engine: print job, margins, PDF
 * output, logo and scale. Most methods run before the layout and only fill in the object they are
 * given. AplicarEscala instead works on finished pages, multiplying the coordinates of what is
 * already drawn. Two helpers fit text by measuring it with report::textWidth, one shrinking the
 * font and the other adding blanks.
 */
#include "fiscal/printing/base/DFeReportFortes.h"

#include "fiscal/printing/base/ExpandeLogoMarcaConfig.h"
#include "fiscal/printing/base/FiscalDFeReport.h"
#include "fiscal/printing/base/JustificarTexto.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/report/Band.h"
#include "platform/report/Document.h"
#include "platform/report/Fonts.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace tolv::fiscal {

void TDFeReportFortes::AjustarReport(TTrabalhoRelatorio& FReport, const TFiscalDFeReport& AConfig)
{
    FReport.MostrarProgresso = AConfig.MostraStatus;
    // The setup dialog is held back when a preview is to be shown.
    FReport.MostrarDialogoImpressao = AConfig.MostraSetup && !AConfig.MostraPreview;
    // A count of zero or less leaves both the copies and the printer of the job untouched.
    if (AConfig.NumCopias() > 0) {
        const QString impressora = AConfig.Impressora.trimmed();
        if (!impressora.isEmpty() && impressora != FReport.Opcoes.printer)
            FReport.Opcoes.printer = impressora; // the engine prints on the default one when it does not know it
        FReport.Opcoes.copies = AConfig.NumCopias();
    }
}

void TDFeReportFortes::AjustarMargem(report::Report& FReport, const TFiscalDFeReport& AConfig)
{
    FReport.margins.top = AConfig.MargemSuperior;
    FReport.margins.bottom = AConfig.MargemInferior;
    FReport.margins.left = AConfig.MargemEsquerda;
    FReport.margins.right = AConfig.MargemDireita;
}

void TDFeReportFortes::AjustarFiltroPDF(TFiltroPDF& PDFFilter, const TFiscalDFeReport& AConfig, const QString& AFile)
{
    QString arquivo = AFile.trimmed();
    if (arquivo.isEmpty())
        throw core::Error(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    // A bare name such as "nota.pdf" goes to the base folder; a name containing a slash is used as
    // given.
    if (!arquivo.contains(QLatin1Char('/')))
        arquivo = core::basePath() + QLatin1Char('/') + arquivo;
    // Taken after the path is completed, so a bare name also has a folder to create.
    const QString pasta = QFileInfo(arquivo).path();
    try {
        core::ensureDataFolder(pasta);
    } catch (const core::FileError&) {
        throw core::Error(QStringLiteral("Erro ao gerar PDF. Diretório: %1 não pode ser criado").arg(pasta));
    }
    PDFFilter.MostrarProgresso = AConfig.MostraStatus;
    PDFFilter.NomeArquivo = arquivo;
}

void TDFeReportFortes::AjustarFiltroStream(TFiltroPDF& PDFFilter, const TFiscalDFeReport& AConfig)
{
    // No file name is set, since the output goes to a stream.
    PDFFilter.MostrarProgresso = AConfig.MostraStatus;
}

void TDFeReportFortes::EsvaziarStream(QIODevice& AStream)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        // Clearing the bytes does not move the device's position, hence the seek; without it the
        // next write would not start at 0. Devices other than buffers and files are left as they
        // are.
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream)) {
        arquivo->resize(0);
        arquivo->seek(0);
    }
}

bool TDFeReportFortes::CarregarLogo(report::ImageItem& ALogoImage, const QString& ALogo)
{
    // Cleared first so that an empty path or a failed load does not leave the previous logo in
    // place.
    ALogoImage.image = QImage();
    const QString arquivo = ALogo.trimmed();
    if (arquivo.isEmpty())
        return false;
    return ALogoImage.loadFile(arquivo);
}

bool TDFeReportFortes::CarregarLogo(report::ImageItem& ALogoImage, const TFiscalDFeReport& AConfig)
{
    // A configured path takes precedence over the image bytes; if that file fails to load, the
    // bytes are not tried.
    if (!AConfig.Logo().trimmed().isEmpty())
        return CarregarLogo(ALogoImage, AConfig.Logo());
    ALogoImage.image = QImage();
    if (AConfig.LogoImagem().isEmpty())
        return false;
    return ALogoImage.loadData(AConfig.LogoImagem());
}

void TDFeReportFortes::AjustarLogo(report::ImageItem& ALogoImage, const TExpandeLogoMarcaConfig& APropExpandeLogoMarca)
{
    const TExpandeLogoMarcaConfig& c = APropExpandeLogoMarca;
    // Stretched with proportions kept is the proportional fit; stretched without them fills the box.
    ALogoImage.fit.proportional = c.Dimensionar;
    ALogoImage.fit.stretch = c.Esticar && !c.Dimensionar;
    // One positive value is enough to replace the whole rectangle, so the other three are then
    // taken as well, zeros included.
    if (c.Altura > 0 || c.Esquerda > 0 || c.Topo > 0 || c.Largura > 0)
        ALogoImage.rect = QRectF(c.Esquerda, c.Topo, c.Largura, c.Altura);
}

void TDFeReportFortes::DiminuirFonteSeNecessario(report::TextItem& ARLMemo, int TamanhoMinimo, double AUnidade)
{
    QString texto = ARLMemo.text;
    // Line breaks are dropped from a copy, so the text is measured as a single line while the item
    // keeps its own.
    texto.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const double largura = ARLMemo.rect.width() * AUnidade;
    const double minimo = std::max(TamanhoMinimo, 1);
    report::FontSpec fonte = ARLMemo.style.font;
    // Shrinks by one and stops at the minimum: with a minimum of 7, 8.5 goes to 7.5 and then 7.
    // The text may still be too wide there, and a font already smaller is not enlarged.
    while (fonte.size > minimo && report::textWidth(texto, fonte) > largura)
        fonte.size = std::max(fonte.size - 1, minimo);
    ARLMemo.style.font = fonte;
}

double TDFeReportFortes::Escala(const TFiscalDFeReport& AConfig)
{
    if (!AConfig.AlterarEscalaPadrao || AConfig.NovaEscala <= 0)
        return 1.0;
    const QScreen* tela = QGuiApplication::primaryScreen();
    const double ppi = tela && tela->logicalDotsPerInch() > 0 ? tela->logicalDotsPerInch() : 96.0;
    // A NovaEscala of 72 on a 96 dpi screen gives 0.75; 96 is also assumed when no screen is
    // available.
    return AConfig.NovaEscala / ppi;
}

void TDFeReportFortes::AplicarEscala(report::Document& APaginas, const TFiscalDFeReport& AConfig)
{
    const double f = Escala(AConfig);
    if (qFuzzyCompare(f, 1.0))
        return;
    const auto ponto = [f](QPointF p) { return p * f; };
    // Position and size are both multiplied, so everything scales from the page's origin.
    const auto retangulo = [f](const QRectF& r) { return QRectF(r.topLeft() * f, r.size() * f); };
    for (report::Page& pagina : APaginas.pages) {
        for (report::Primitive& item : pagina.items) {
            std::visit(
                [&](auto& p) {
                    using T = std::decay_t<decltype(p)>;
                    // Baseline and line height are scaled with the font; otherwise the lines would
                    // drift apart or overlap.
                    if constexpr (std::is_same_v<T, report::draw::Text>) {
                        p.origin = ponto(p.origin);
                        p.width *= f;
                        p.font.size *= f;
                        p.firstBaseline *= f;
                        p.lineHeight *= f;
                    } else if constexpr (std::is_same_v<T, report::draw::Line>) {
                        p.line = QLineF(ponto(p.line.p1()), ponto(p.line.p2()));
                    } else if constexpr (std::is_same_v<T, report::draw::Bars>) {
                        p.background = retangulo(p.background);
                        for (QRectF& barra : p.bars)
                            barra = retangulo(barra);
                    } else {
                        // Every other primitive must have a rect; a new kind without one fails to
                        // compile until it gets its own branch.
                        p.rect = retangulo(p.rect);
                    }
                },
                item);
        }
    }
}

QString TDFeReportFortes::EspacejarTextoGrafico(const QString& AText, int AWidth, const report::FontSpec& AFonte)
{
    const int inicio = int(AText.size());
    // Widths grow with every blank, so the loop ends; the bound only guards an absurd AWidth.
    for (int colunas = inicio + 1; colunas < inicio + 4096; ++colunas) {
        // Finds the first column count whose width reaches AWidth and returns the one before: if
        // 14 columns reach it, the text is set to 13.
        const double pixels = report::textWidth(JustificarTexto(AText, colunas), AFonte) / report::kMmPerDesignPixel;
        if (pixels >= AWidth)
            return JustificarTexto(AText, colunas - 1);
    }
    // Reached when no count within the bound is wide enough; the text is then justified to its own
    // length.
    return JustificarTexto(AText, inicio);
}

} // namespace tolv::fiscal
