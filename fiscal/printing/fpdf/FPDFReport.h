#pragma once
// A small banded PDF report in millimetres over the report engine's page painter: margin bands
// (top, bottom or left), a page header on every page, data bands printed once each in order (one
// of them may take the rest of the page and continue on further pages), page footers held to the
// bottom of every page and an overlay over every page. The layout runs twice: the first pass
// counts the pages so that the header of the second can print "page n of m".
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

namespace tolv::report {
class Canvas;
struct Document;
struct Page;
} // namespace tolv::report

namespace tolv::fiscal {

enum class TFPDFBandType { btTopMargin, btBottomMargin, btLeftMargin, btPageHeader, btData, btPageFooter, btOverlay };

// Drawing interface handed to the bands: millimetres from the band's top-left corner, a current
// font ("Times", "Arial", ...; style "B", "I", "BI" or "") and text colour.
class IFPDF
{
public:
    IFPDF(report::Canvas& ACanvas, bool APassagemFinal);

    void SetFont(const QString& AFamilia, const QString& AEstilo, double ATamanho);
    void SetFont(const QString& AEstilo, double ATamanho) { SetFont(FFamilia, AEstilo, ATamanho); }
    void SetTextColor(int R, int G, int B) { FCor = QColor(R, G, B); }
    double FontSize() const { return FTamanho; }

    // A text in its box: vertical 'T', 'C' or 'B', horizontal 'L', 'C' or 'R'; word-wrapped at the
    // box width; `ABorda` frames the box; `ARotacao` 0 or 90 (reads upwards).
    void TextBox(double x, double y, double w, double h, const QString& AText, QChar AVAlign = 'T',
                 QChar AHAlign = 'L', bool ABorda = true, bool AQuebrar = true, int ARotacao = 0);
    void Rect(double x, double y, double w, double h);
    void Line(double x1, double y1, double x2, double y2);
    void DashedLine(double x1, double y1, double x2, double y2);
    void Code128(double x, double y, double w, double h, const QString& ACodigo);
    void Image(double x, double y, double w, double h, const QImage& AImagem);

    // Lines of the text at the width in the current font, and the font's line height (mm).
    int Linhas(const QString& AText, double w) const;
    double AlturaFonte() const;
    double LarguraTexto(const QString& AText) const;

    // False in the counting pass: pictures are drawn only in the final one.
    bool PassagemFinal() const { return FPassagemFinal; }

private:
    report::Canvas& FCanvas;
    bool FPassagemFinal;
    QString FFamilia = QStringLiteral("Times");
    QString FEstilo;
    double FTamanho = 10;
    QColor FCor = Qt::black;
};

// What a band knows when it draws.
struct TFPDFContexto
{
    int Pagina = 1;
    int TotalPaginas = 0; // 0 in the counting pass
    double Largura = 0;   // W: the page width less the margins (and a left band)
    double AlturaPagina = 0;
};

class TFPDFBand
{
public:
    TFPDFBand(TFPDFBandType ATipo, double AAltura) : Tipo(ATipo), Altura(AAltura) {}
    virtual ~TFPDFBand();

    const TFPDFBandType Tipo;
    double Altura;
    bool Visivel = true;
    // A data band that takes what is left of the page (less the data bands after it).
    bool AlturaAutomatica = false;
    // Set by the draw step of a data band that must continue on a new page.
    bool NovaPagina = false;

    // Height and visibility, once before the pages are laid out.
    virtual void Inicializar(const TFPDFContexto& AContexto) { (void)AContexto; }
    virtual void Desenhar(IFPDF& APdf, const TFPDFContexto& AContexto) = 0;
};

class TFPDFReport
{
public:
    TFPDFReport();
    virtual ~TFPDFReport();
    TFPDFReport(const TFPDFReport&) = delete;
    TFPDFReport& operator=(const TFPDFReport&) = delete;

    // The pages of the report, laid out in two passes.
    report::Document Gerar();

protected:
    // Once before the first pass: page, margins, settings.
    virtual void OnInit() = 0;
    // Builds the bands of one pass (called once per pass, so no band state leaks between them).
    virtual void CriarBandas() = 0;
    void AddBand(std::unique_ptr<TFPDFBand> ABanda) { FBandas.push_back(std::move(ABanda)); }

    bool Paisagem = false;
    double MargemEsquerda = 10, MargemSuperior = 10, MargemDireita = 10, MargemInferior = 10;
    double LarguraPagina() const { return Paisagem ? 297.0 : 210.0; }
    double AlturaPagina() const { return Paisagem ? 210.0 : 297.0; }
    double LarguraUtil() const;

private:
    report::Document Passagem(int ATotalPaginas);

    std::vector<std::unique_ptr<TFPDFBand>> FBandas;
    bool FInicializado = false;
};

} // namespace tolv::fiscal
