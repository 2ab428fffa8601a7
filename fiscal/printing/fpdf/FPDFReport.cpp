/*
 * Turns a list of bands into pages and passes their drawing calls on to the report engine's
 * canvas. Gerar runs Passagem twice; each run has CriarBandas build fresh bands, lets Inicializar
 * settle their heights and visibility, then places them page by page. For each drawing Passagem
 * makes a new IFPDF at the band's corner, so font and colour start from the defaults each time.
 * The bands steer the layout through Visivel, Altura and NovaPagina, which Passagem reads again as
 * it goes.
 */
#include "fiscal/printing/fpdf/FPDFReport.h"

#include "platform/report/Canvas.h"
#include "platform/report/Document.h"

#include <algorithm>

namespace tolv::fiscal {

using report::TextStyle;

namespace {

// Slack in millimetres for the page-end test, so that rounding in the summed heights does not push
// a band that exactly fits onto another page.
constexpr double kFolga = 1e-6;
constexpr double kPadding = 0.3; // millimetres between a box and its text

report::Pen caneta(report::LineStyle estilo = report::LineStyle::Solid)
{
    return report::Pen{0.2, Qt::black, estilo};
}

} // namespace

IFPDF::IFPDF(report::Canvas& ACanvas, bool APassagemFinal) : FCanvas(ACanvas), FPassagemFinal(APassagemFinal) {}

void IFPDF::SetFont(const QString& AFamilia, const QString& AEstilo, double ATamanho)
{
    FFamilia = AFamilia;
    FEstilo = AEstilo.toUpper();
    FTamanho = ATamanho;
}

namespace {

report::FontSpec fonte(const QString& familia, const QString& estilo, double tamanho)
{
    return report::font(familia, tamanho, estilo.contains(QLatin1Char('B')), estilo.contains(QLatin1Char('I')));
}

} // namespace

void IFPDF::TextBox(double x, double y, double w, double h, const QString& AText, QChar AVAlign, QChar AHAlign,
                    bool ABorda, bool AQuebrar, int ARotacao)
{
    TextStyle s;
    s.font = fonte(FFamilia, FEstilo, FTamanho);
    s.color = FCor;
    // A letter other than 'C' or 'B' means top; for the horizontal one below, a letter other than
    // 'C' or 'R' means left.
    Qt::Alignment v = Qt::AlignTop;
    if (AVAlign == QLatin1Char('C'))
        v = Qt::AlignVCenter;
    else if (AVAlign == QLatin1Char('B'))
        v = Qt::AlignBottom;
    Qt::Alignment a = Qt::AlignLeft;
    if (AHAlign == QLatin1Char('C'))
        a = Qt::AlignHCenter;
    else if (AHAlign == QLatin1Char('R'))
        a = Qt::AlignRight;
    s.align = v | a;
    s.wordWrap = AQuebrar;
    // One line that does not fit its box shrinks rather than run over its neighbours.
    s.shrinkToFit = !AQuebrar;
    s.minFontSize = 4;
    s.rotation = ARotacao;
    s.padding = kPadding;
    if (ABorda) {
        s.borders = report::BorderAll;
        s.border = caneta();
    }
    FCanvas.text(QRectF(x, y, w, h), AText, s);
}

void IFPDF::Rect(double x, double y, double w, double h)
{
    FCanvas.rect(QRectF(x, y, w, h), Qt::transparent, caneta());
}

void IFPDF::Line(double x1, double y1, double x2, double y2)
{
    FCanvas.line(QPointF(x1, y1), QPointF(x2, y2), caneta());
}

void IFPDF::DashedLine(double x1, double y1, double x2, double y2)
{
    FCanvas.line(QPointF(x1, y1), QPointF(x2, y2), caneta(report::LineStyle::Dashed));
}

void IFPDF::Code128(double x, double y, double w, double h, const QString& ACodigo)
{
    FCanvas.barcode(QRectF(x, y, w, h), report::BarcodeKind::Code128C, ACodigo);
}

void IFPDF::Image(double x, double y, double w, double h, const QImage& AImagem)
{
    report::ImageFit ajuste;
    ajuste.stretch = true;
    FCanvas.image(QRectF(x, y, w, h), AImagem, ajuste);
}

int IFPDF::Linhas(const QString& AText, double w) const
{
    // The width loses the padding on both sides, as in TextBox, so the count agrees with what is
    // drawn there: a box of 80 mm wraps its text at 79.4.
    return report::lineCount(AText, fonte(FFamilia, FEstilo, FTamanho), std::max(0.0, w - 2 * kPadding));
}

double IFPDF::AlturaFonte() const
{
    return report::lineHeight(fonte(FFamilia, FEstilo, FTamanho));
}

double IFPDF::LarguraTexto(const QString& AText) const
{
    return report::textWidth(AText, fonte(FFamilia, FEstilo, FTamanho));
}

TFPDFBand::~TFPDFBand() = default;

TFPDFReport::TFPDFReport() = default;
TFPDFReport::~TFPDFReport() = default;

double TFPDFReport::LarguraUtil() const
{
    return LarguraPagina() - MargemEsquerda - MargemDireita;
}

report::Document TFPDFReport::Gerar()
{
    if (!FInicializado) {
        OnInit();
        FInicializado = true;
    }
    // Total 0 marks the counting pass. The page loop runs at least once, so the second call gets 1
    // or more and counts as final.
    const report::Document contagem = Passagem(0);
    return Passagem(contagem.pageCount());
}

report::Document TFPDFReport::Passagem(int ATotalPaginas)
{
    // The old bands go before the new ones are made, since they may refer to set-up that
    // CriarBandas replaces.
    FBandas.clear();
    CriarBandas();

    const bool esquerda = std::any_of(FBandas.begin(), FBandas.end(),
                                      [](const auto& b) { return b->Tipo == TFPDFBandType::btLeftMargin; });
    // A left band narrows the content by 20 mm on all pages, even after it has hidden itself,
    // because the test above looks at its type and not at Visivel.
    const double recuo = esquerda ? 20.0 : 0.0;
    TFPDFContexto ctx;
    ctx.Largura = LarguraUtil() - recuo;
    ctx.AlturaPagina = AlturaPagina();
    ctx.TotalPaginas = ATotalPaginas;
    for (const auto& b : FBandas)
        b->Inicializar(ctx);

    std::vector<TFPDFBand*> dados;
    for (const auto& b : FBandas)
        if (b->Tipo == TFPDFBandType::btData)
            dados.push_back(b.get());
    auto de = [this](TFPDFBandType tipo) {
        std::vector<TFPDFBand*> out;
        for (const auto& b : FBandas)
            if (b->Tipo == tipo)
                out.push_back(b.get());
        return out;
    };

    report::Document doc;
    const bool final = ATotalPaginas > 0;
    size_t proxima = 0;
    do {
        report::Page pagina;
        pagina.size = QSizeF(LarguraPagina(), AlturaPagina());
        pagina.landscape = Paisagem;
        doc.pages.push_back(std::move(pagina));
        // Taken after push_back, which may move the pages already stored; a reference kept from an
        // earlier turn would dangle.
        report::Page& page = doc.pages.back();
        ctx.Pagina = doc.pageCount();

        auto desenhar = [&](TFPDFBand& b, double x, double y) {
            report::Canvas canvas(page, QPointF(x, y));
            IFPDF pdf(canvas, final);
            b.Desenhar(pdf, ctx);
        };

        const double x = MargemEsquerda + recuo;
        double y = MargemSuperior;
        double fundo = AlturaPagina() - MargemInferior;
        for (TFPDFBand* b : de(TFPDFBandType::btLeftMargin))
            if (b->Visivel)
                desenhar(*b, MargemEsquerda, MargemSuperior);
        for (TFPDFBand* b : de(TFPDFBandType::btTopMargin))
            if (b->Visivel) {
                desenhar(*b, x, y);
                // The height still counts when the band hid itself while drawing; the room is
                // gained from the next page on.
                y += b->Altura;
            }
        for (TFPDFBand* b : de(TFPDFBandType::btBottomMargin))
            if (b->Visivel) {
                fundo -= b->Altura;
                desenhar(*b, x, fundo);
            }
        for (TFPDFBand* b : de(TFPDFBandType::btPageHeader))
            if (b->Visivel) {
                desenhar(*b, x, y);
                y += b->Altura;
            }
        const std::vector<TFPDFBand*> rodapes = de(TFPDFBandType::btPageFooter);
        double alturaRodapes = 0;
        for (TFPDFBand* b : rodapes)
            if (b->Visivel)
                alturaRodapes += b->Altura;
        const double limite = fundo - alturaRodapes;

        bool algum = false;
        while (proxima < dados.size()) {
            TFPDFBand& b = *dados[proxima];
            if (!b.Visivel) {
                ++proxima;
                continue;
            }
            // An automatic band gets the space down to limite less the visible data bands after
            // it. With y at 100, limite at 270 and one later band of 11, it becomes 159 mm high.
            // This is worked out again on each page the band continues on.
            if (b.AlturaAutomatica) {
                double depois = 0;
                for (size_t i = proxima + 1; i < dados.size(); ++i)
                    if (dados[i]->Visivel)
                        depois += dados[i]->Altura;
                b.Altura = limite - y - depois;
            } else if (algum && y + b.Altura > limite + kFolga) {
                // Only a page that already holds a data band is closed here; a band taller than
                // the page is drawn anyway, otherwise the loop would add pages without end.
                break;
            }
            b.NovaPagina = false;
            desenhar(b, x, y);
            y += b.Altura;
            algum = true;
            // Leaves proxima on the same band, which goes on from its own saved position on the
            // next page. Such a band must use up some of its content each time, or the loop does
            // not end.
            if (b.NovaPagina)
                break;
            ++proxima;
        }

        double yRodape = limite;
        for (TFPDFBand* b : rodapes)
            if (b->Visivel) {
                desenhar(*b, x, yRodape);
                yRodape += b->Altura;
            }
        // Drawn last, over the other bands, and from the top edge of the paper instead of the
        // margin.
        for (TFPDFBand* b : de(TFPDFBandType::btOverlay))
            if (b->Visivel)
                desenhar(*b, x, 0);
    } while (proxima < dados.size());

    const int total = doc.pageCount();
    for (int i = 0; i < total; ++i) {
        doc.pages[size_t(i)].number = i + 1;
        doc.pages[size_t(i)].pageCount = total;
    }
    return doc;
}

} // namespace tolv::fiscal
