/*
 * Lays out and paints pie, half-pie, bar, column and line charts. Compor() turns the series, title
 * and legend into a list of drawing elements with final coordinates, and Desenhar() paints that
 * list in order, so later elements cover earlier ones. The widget's paintEvent() and the
 * off-screen Renderizar() both go through Desenhar(), which gives the same picture for the same
 * size. The layout works by shrinking one free area: the title takes its strip, then the legend,
 * and the plot gets what is left.
 */
#include "platform/ui/Grafico.h"

#include "platform/core/Currency.h"
#include "platform/core/Formats.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tolv::ui {

namespace {

using TTipo = TElementoGrafico::TTipo;

const QColor CorEixo(0xD8, 0xD8, 0xDC);
const QColor CorTextoEixo(0x58, 0x58, 0x58);
// Pixel size of axis, legend and value texts, and also the limit for bold: TextoVisivel() and
// Desenhar() use a bold font for any text larger than this.
constexpr int FonteEixo = 11;
constexpr double Margem = 8;

// Colours for series or slices without one of their own; CorSerie() starts again from the first
// when the list runs out.
const QList<QColor>& Paleta()
{
    static const QList<QColor> cores{QColor(82, 115, 233), QColor(54, 194, 207), QColor(240, 92, 81),
                                     QColor(72, 240, 50),  QColor(255, 176, 59), QColor(153, 102, 255),
                                     QColor(0, 90, 146),   QColor(9, 183, 211),  QColor(201, 203, 207),
                                     QColor(255, 99, 132)};
    return cores;
}

QFont Fonte(int APixels, bool ANegrito = false)
{
    QFont fonte;
    // Qt rejects a pixel size of zero or less, so the size is held at 1 or more.
    fonte.setPixelSize(std::max(APixels, 1));
    fonte.setBold(ANegrito);
    return fonte;
}

// Measures in the regular weight, which matches what is drawn only for sizes up to FonteEixo;
// larger texts are painted bold and come out wider.
double LarguraTexto(const QString& ATexto, int APixels)
{
    return QFontMetricsF(Fonte(APixels)).horizontalAdvance(ATexto);
}

double AlturaTexto(int APixels)
{
    return QFontMetricsF(Fonte(APixels)).height();
}

TElementoGrafico Texto(const QString& ATexto, const QRectF& AArea, const QColor& ACor, int APixels)
{
    TElementoGrafico e;
    e.Tipo = TTipo::Texto;
    e.Texto = ATexto;
    e.Area = AArea;
    e.Cor = ACor;
    e.TamanhoFonte = APixels;
    return e;
}

// Serie is left at its default here, and Desenhar() picks the pen width by it: 2 for a line with a
// series number of 0 or more, otherwise 1.
TElementoGrafico Traco(QPointF A, QPointF B, const QColor& ACor)
{
    TElementoGrafico e;
    e.Tipo = TTipo::Linha;
    e.Pontos = {A, B};
    e.Cor = ACor;
    return e;
}

// A round upper bound for an axis and its step, for five divisions.
std::pair<double, double> Escala(double AMaximo)
{
    // Without a positive maximum the logarithm below has no usable value, so an axis from 0 to 1
    // is returned.
    if (AMaximo <= 0)
        return {1, 0.2};
    const double bruto = AMaximo / 5;
    // The power of ten at or below the raw step. For a maximum of 87 the raw step is 17.4 and the
    // power 10; the factor 1 gives 10, which is too small, and 2 gives 20, so the step is 20.
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    double passo = potencia;
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        passo = f * potencia;
        if (passo >= bruto)
            break;
    }
    // Rounds the maximum up to a whole number of steps: 87 / 20 is 4.35, so the axis ends at 100.
    // The small subtraction keeps an exact multiple from gaining an extra step through rounding
    // error. As the step is never below a fifth of the maximum, there are at most five divisions.
    return {passo * std::ceil(AMaximo / passo - 1e-9), passo};
}

bool EhPizza(TTipoGrafico ATipo)
{
    return ATipo == TTipoGrafico::Pizza || ATipo == TTipoGrafico::SemiCirculo;
}

} // namespace

QString TextoVisivel(const TElementoGrafico& AElemento)
{
    // The font must be chosen exactly as in Desenhar(), or the text would be cut for a width other
    // than the one painted. The extra pixel keeps a text whose box was measured to fit from being
    // elided by rounding.
    const QFontMetricsF medidas(Fonte(AElemento.TamanhoFonte, AElemento.TamanhoFonte > FonteEixo));
    return medidas.elidedText(AElemento.Texto, Qt::ElideMiddle, AElemento.Area.width() + 1);
}

// Accepts "#RRGGBB" or three decimal numbers such as "82, 115, 233", with blanks around each part
// ignored. Anything else, including a number outside 0 to 255, gives an invalid colour, which the
// chart code treats as no colour set.
QColor CorDeTexto(const QString& ATexto)
{
    const QString texto = ATexto.trimmed();
    static const QRegularExpression hexa(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (hexa.match(texto).hasMatch())
        return QColor(texto);
    const QStringList partes = texto.split(QLatin1Char(','));
    if (partes.size() != 3)
        return {};
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = partes[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255)
            return {};
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

TGrafico::TGrafico(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

TGrafico::~TGrafico() = default;

void TGrafico::setTipo(TTipoGrafico ATipo)
{
    FTipo = ATipo;
    // The preferred height depends on the chart type (see heightForWidth()), so the layout has to
    // ask again.
    updateGeometry();
    update();
}

void TGrafico::setCorFundo(const QColor& ACor)
{
    FCorFundo = ACor;
    update();
}

void TGrafico::setAltura(int AAltura)
{
    // Zero, which negative values also become, means that the height follows from the chart type.
    FAltura = std::max(AAltura, 0);
    updateGeometry();
}

void TGrafico::AdicionarSerie(const TSerieGrafico& ASerie)
{
    FSeries << ASerie;
    update();
}

void TGrafico::LimparSeries()
{
    FSeries.clear();
    update();
}

QString TGrafico::TextoValor(double AValor) const
{
    if (FFormato == TFormatoValor::Moeda)
        return core::Currency::fromDouble(AValor).formatMoney();
    // Whole numbers are shown without decimals and others with two; the tolerance lets a sum such
    // as 2.9999999999 count as 3.
    const bool inteiro = std::abs(AValor - std::round(AValor)) < 1e-9;
    return core::formatNumber(AValor, inteiro ? 0 : 2);
}

// The colour of a series, or of one slice when AIndice is 0 or more; callers pass -1 to ask for
// the series itself. ASerie must be a valid index. In a pie with several rings, a series colour of
// its own gives all slices of its ring that same colour.
QColor TGrafico::CorSerie(int ASerie, int AIndice) const
{
    const TSerieGrafico& serie = FSeries.at(ASerie);
    // A pie of one series colours each slice; a series colour of its own wins elsewhere.
    if (EhPizza(FTipo) && AIndice >= 0 && (FSeries.size() == 1 || !serie.Cor.isValid()))
        return Paleta().at(AIndice % Paleta().size());
    if (serie.Cor.isValid())
        return serie.Cor;
    return Paleta().at(ASerie % Paleta().size());
}

QList<TElementoGrafico> TGrafico::Compor(const QSize& ATamanho) const
{
    QList<TElementoGrafico> passos;
    QRectF area(Margem, Margem, ATamanho.width() - 2 * Margem, ATamanho.height() - 2 * Margem);
    // Too little room for a chart gives an empty list, and the size checks further down return
    // what has been composed so far.
    if (area.width() < 10 || area.height() < 10)
        return passos;

    // Title.
    if (FTitulo.Exibir && !FTitulo.Texto.isEmpty()) {
        // The title takes a full-width strip made of its text height plus the spacing above and
        // below; the free area loses the same strip, so nothing else lands on it.
        const double altura = AlturaTexto(FTitulo.TamanhoFonte) + 2 * FTitulo.Espaco;
        const bool base = FTitulo.Posicao == TPosicaoGrafico::Base;
        QRectF caixa(area.left(), base ? area.bottom() - altura : area.top(), area.width(), altura);
        passos << Texto(FTitulo.Texto, caixa.adjusted(0, FTitulo.Espaco, 0, -FTitulo.Espaco), FTitulo.Cor,
                        FTitulo.TamanhoFonte);
        passos.last().TamanhoFonte = FTitulo.TamanhoFonte;
        if (base)
            area.setBottom(area.bottom() - altura);
        else
            area.setTop(area.top() + altura);
    }

    // What the legend lists: the slices of a pie of one series, the series otherwise.
    const bool pizza = EhPizza(FTipo);
    // Several series with exactly one value each form a single ring in which every series is a
    // slice; if any series has another number of values, each series gets its own ring.
    const bool fatiasPorSerie = pizza && FSeries.size() > 1
                                && std::all_of(FSeries.begin(), FSeries.end(),
                                               [](const TSerieGrafico& s) { return s.Valores.size() == 1; });
    struct TItem { QString texto; QColor cor; };
    QList<TItem> itens;
    if (pizza && !fatiasPorSerie && !FSeries.isEmpty()) {
        // With several rings the legend is taken from the first series alone, so the slices of the
        // other rings are expected to follow the same order. A missing label becomes an empty
        // text.
        const TSerieGrafico& s = FSeries.first();
        for (int i = 0; i < s.Valores.size(); ++i)
            itens << TItem{s.Rotulos.value(i), CorSerie(0, i)};
    } else {
        // A series without a name is listed by its first label.
        for (int i = 0; i < FSeries.size(); ++i)
            itens << TItem{FSeries[i].Nome.isEmpty() ? FSeries[i].Rotulos.value(0) : FSeries[i].Nome, CorSerie(i, -1)};
    }
    if (FLegenda.Exibir && !itens.isEmpty()) {
        const double alturaLinha = AlturaTexto(FonteEixo) + 4;
        const bool vertical = FLegenda.Posicao == TPosicaoGrafico::Esquerda || FLegenda.Posicao == TPosicaoGrafico::Direita;
        // The legend is laid out from the origin first, because its size must be known before it
        // can be placed; its elements are moved into position afterwards.
        QList<TElementoGrafico> legenda;
        double x = 0, y = 0, larguraMax = 0;
        // A legend at the side may take at most 40% of the width, so that the plot keeps the
        // larger part.
        const double limite = vertical ? area.width() * 0.4 : area.width();
        for (int i = 0; i < itens.size(); ++i) {
            // 16 covers the 12 pixel colour box and a gap of 4; the last 10 separate the item from
            // the next.
            const double largura = 16 + LarguraTexto(itens[i].texto, FonteEixo) + 10;
            // An item wraps only when something already stands on the line, so one wider than the
            // limit stays on its own line instead of leaving an empty line before it.
            if (!vertical && x > 0 && x + largura > limite) {
                x = 0;
                y += alturaLinha;
            }
            TElementoGrafico caixa;
            caixa.Tipo = TTipo::Legenda;
            caixa.Indice = i;
            caixa.Area = QRectF(x, y + (alturaLinha - 12) / 2, 12, 12);
            caixa.Cor = itens[i].cor;
            caixa.Texto = itens[i].texto;
            legenda << caixa;
            legenda << Texto(itens[i].texto, QRectF(x + 16, y, std::min(largura - 16, limite - 16), alturaLinha),
                             CorTextoEixo, FonteEixo);
            larguraMax = std::max(larguraMax, std::min(largura, limite));
            if (vertical)
                y += alturaLinha;
            else
                x += largura;
        }
        // In a vertical legend y has already moved below the last item; in a horizontal one it is
        // still the top of the last line, whose height must be added.
        const double altura = vertical ? y : y + alturaLinha;
        QPointF origem;
        switch (FLegenda.Posicao) {
        case TPosicaoGrafico::Topo:
            // A single line is centred by its width x. Once the items have wrapped, y is above 0
            // and the legend starts at the left edge.
            origem = QPointF(area.left() + std::max(0.0, (area.width() - (y > 0 ? area.width() : x)) / 2), area.top());
            area.setTop(area.top() + altura + 4);
            break;
        case TPosicaoGrafico::Base:
            origem = QPointF(area.left() + std::max(0.0, (area.width() - (y > 0 ? area.width() : x)) / 2),
                             area.bottom() - altura);
            area.setBottom(area.bottom() - altura - 4);
            break;
        case TPosicaoGrafico::Esquerda:
            origem = QPointF(area.left(), area.top());
            area.setLeft(area.left() + larguraMax + 4);
            break;
        case TPosicaoGrafico::Direita:
            origem = QPointF(area.right() - larguraMax, area.top());
            area.setRight(area.right() - larguraMax - 4);
            break;
        }
        for (TElementoGrafico& e : legenda)
            e.Area.translate(origem);
        passos << legenda;
    }
    // The title and legend may have used up the area; they are then returned without a plot.
    if (area.width() < 10 || area.height() < 10)
        return passos;

    const int fonteValor = FonteEixo;
    if (pizza) {
        // Rings from the outside in: one per series, or one ring whose slices are the series.
        QList<QList<std::pair<double, QColor>>> aneis;
        if (fatiasPorSerie) {
            QList<std::pair<double, QColor>> anel;
            for (int i = 0; i < FSeries.size(); ++i)
                anel << std::pair{FSeries[i].Valores.first(), CorSerie(i, -1)};
            aneis << anel;
        } else {
            for (int s = 0; s < FSeries.size(); ++s) {
                QList<std::pair<double, QColor>> anel;
                for (int i = 0; i < FSeries[s].Valores.size(); ++i)
                    anel << std::pair{FSeries[s].Valores[i], CorSerie(s, i)};
                aneis << anel;
            }
        }
        const bool semi = FTipo == TTipoGrafico::SemiCirculo;
        // A half pie needs only its radius in height, so it can be as wide as the area allows,
        // less 4 pixels of height.
        const double raio = semi ? std::min(area.width() / 2, area.height() - 4) : std::min(area.width(), area.height()) / 2;
        // The centre of a half pie lies on its flat side; this height leaves equal space above the
        // arc and below the base.
        const QPointF centro = semi ? QPointF(area.center().x(), area.top() + (area.height() + raio) / 2)
                                    : area.center();
        const double total = semi ? 180.0 : 360.0;
        for (int a = 0; a < aneis.size(); ++a) {
            // Each ring is composed as slices reaching the centre, and the next, smaller ring
            // covers its middle. With two rings the radii are 100% and 50%, so the order from the
            // outside in must be kept.
            const double r = raio * (1.0 - double(a) / aneis.size());
            double soma = 0;
            for (const auto& [v, cor] : aneis[a])
                soma += std::max(v, 0.0);
            // A ring without a positive value has no shares to divide, and skipping it avoids a
            // division by zero. Negative values count as zero.
            if (soma <= 0)
                continue;
            // Qt measures angles counter-clockwise from three o'clock, so a full pie starts at the
            // top and a half pie at the left. The negative sweeps run clockwise: the values 1 and
            // 3 in a full pie sweep -90 and -270 degrees.
            double inicio = semi ? 180.0 : 90.0;
            for (int i = 0; i < aneis[a].size(); ++i) {
                const double v = std::max(aneis[a][i].first, 0.0);
                if (v <= 0)
                    continue;
                TElementoGrafico f;
                f.Tipo = TTipo::Fatia;
                // Serie and Indice point back to the value in FSeries; when each series is a
                // slice, the slice number is the series and the value is its first.
                f.Serie = fatiasPorSerie ? i : a;
                f.Indice = fatiasPorSerie ? 0 : i;
                f.Area = QRectF(centro.x() - r, centro.y() - r, 2 * r, 2 * r);
                f.AnguloInicio = inicio;
                f.AnguloVarredura = -total * v / soma;
                f.Cor = aneis[a][i].second;
                f.CorBorda = Qt::white;
                passos << f;
                // The value inside a slice wide enough for it.
                const double meio = (inicio + f.AnguloVarredura / 2) * M_PI / 180.0;
                // Halfway through the thickness of the ring: with a radius of 100 and two rings,
                // the texts stand at 75 and 25 from the centre.
                const double rt = r - raio / aneis.size() / 2;
                const QString valor = TextoValor(aneis[a][i].first);
                const double lt = LarguraTexto(valor, fonteValor);
                if (std::abs(f.AnguloVarredura) >= 20 && lt < raio) {
                    // The sine is subtracted because y grows downwards on the canvas while the
                    // angles grow upwards.
                    const QPointF p(centro.x() + rt * std::cos(meio), centro.y() - rt * std::sin(meio));
                    passos << Texto(valor, QRectF(p.x() - lt / 2 - 2, p.y() - AlturaTexto(fonteValor) / 2, lt + 4,
                                                  AlturaTexto(fonteValor)),
                                    Qt::white, fonteValor);
                }
                inicio += f.AnguloVarredura;
            }
        }
        return passos;
    }

    // Axes charts: categories from the longest series.
    QStringList categorias;
    // Both limits start from 0, so the axis includes zero, where the bars begin.
    double maximo = 0, minimo = 0;
    for (const TSerieGrafico& s : FSeries) {
        if (s.Rotulos.size() > categorias.size())
            categorias = s.Rotulos;
        for (double v : s.Valores) {
            maximo = std::max(maximo, v);
            minimo = std::min(minimo, v);
        }
    }
    int pontos = 0;
    for (const TSerieGrafico& s : FSeries)
        pontos = std::max<int>(pontos, s.Valores.size());
    // Labels may be fewer than the values; empty ones are added so that every value has a category
    // and a place on the axis.
    while (categorias.size() < pontos)
        categorias << QString();
    // The scale follows the larger magnitude on either side. Values from -30 to 80 give a step of
    // 20 and a top of 80, and the axis then runs from -80 to 80 with zero in the middle.
    const auto [topo, passo] = Escala(std::max(maximo, -minimo));
    const double base = minimo < 0 ? -topo : 0;
    const double alturaFonte = AlturaTexto(FonteEixo);
    const bool horizontal = FTipo == TTipoGrafico::BarraHorizontal;

    if (horizontal) {
        double larguraRotulo = 0;
        for (const QString& c : categorias)
            larguraRotulo = std::max(larguraRotulo, LarguraTexto(c, FonteEixo));
        // Long category names may take at most 40% of the width; what does not fit is elided when
        // painted.
        larguraRotulo = std::min(larguraRotulo + 6, area.width() * 0.4);
        QRectF plot(area.left() + larguraRotulo, area.top(), area.width() - larguraRotulo, area.height() - alturaFonte - 4);
        // Half a step of tolerance makes sure the last grid line is drawn even when the repeated
        // additions end slightly above topo.
        for (double v = base; v <= topo + passo / 2; v += passo) {
            const double x = plot.left() + plot.width() * (v - base) / (topo - base);
            passos << Traco(QPointF(x, plot.top()), QPointF(x, plot.bottom()), CorEixo);
        }
        passos << Traco(plot.topLeft(), plot.bottomLeft(), CorTextoEixo);
        const int n = std::max<int>(categorias.size(), 1);
        const double faixa = plot.height() / n;
        const int ns = std::max<int>(FSeries.size(), 1);
        // The bars of a category share 80% of its band, leaving 10% free on each side. With a band
        // of 50 and two series each bar is 20 thick, and they start at 5 and 25.
        const double espessura = faixa * 0.8 / ns;
        // Many bars in a short chart take a smaller font for their labels.
        const int fonteRotulo = std::clamp(int(faixa * 0.9), 7, FonteEixo);
        for (int i = 0; i < categorias.size(); ++i)
            passos << Texto(categorias[i], QRectF(area.left(), plot.top() + i * faixa, larguraRotulo - 6, faixa),
                            CorTextoEixo, fonteRotulo);
        for (int s = 0; s < FSeries.size(); ++s)
            for (int i = 0; i < FSeries[s].Valores.size(); ++i) {
                const double v = FSeries[s].Valores[i];
                const double x0 = plot.left() + plot.width() * (0 - base) / (topo - base);
                const double x1 = plot.left() + plot.width() * (v - base) / (topo - base);
                TElementoGrafico b;
                b.Tipo = TTipo::Barra;
                b.Serie = s;
                b.Indice = i;
                // Bars grow from the zero position, so a negative one extends to the left; the
                // minimum and the absolute width keep its rectangle from being inverted.
                b.Area = QRectF(QPointF(std::min(x0, x1), plot.top() + i * faixa + faixa * 0.1 + s * espessura),
                                QSizeF(std::abs(x1 - x0), espessura));
                b.Cor = CorSerie(s, -1);
                b.CorBorda = FSeries[s].CorBorda.isValid() ? FSeries[s].CorBorda : b.Cor;
                passos << b;
                const QString valor = TextoValor(v);
                const double lt = LarguraTexto(valor, FonteEixo);
                // The value stands to the right of the bar if it fits inside the plot, otherwise
                // inside the bar's right end, where it is painted white.
                const double xt = b.Area.right() + lt + 4 <= plot.right() ? b.Area.right() + 3 : b.Area.right() - lt - 3;
                // The box is as high as the whole band but centred on the bar, so the text lines
                // up with a bar thinner than the font.
                passos << Texto(valor, QRectF(xt, b.Area.top() - (faixa - b.Area.height()) / 2, lt + 2, faixa),
                                xt > b.Area.right() ? CorTextoEixo : Qt::white, fonteRotulo);
            }
        return passos;
    }

    // Value axis on the left.
    double larguraEixo = 0;
    // The axis column is as wide as the widest value text, measured over the same steps that are
    // drawn below.
    for (double v = base; v <= topo + passo / 2; v += passo)
        larguraEixo = std::max(larguraEixo, LarguraTexto(TextoValor(v), FonteEixo));
    larguraEixo += 6;
    // Half a text height stays free above, because the topmost axis text is centred on its grid
    // line; the category labels go in the strip below.
    QRectF plot(area.left() + larguraEixo, area.top() + alturaFonte / 2, area.width() - larguraEixo,
                area.height() - alturaFonte * 1.5 - 4);
    if (plot.width() < 10 || plot.height() < 10)
        return passos;
    // Maps a value to the canvas with base at the bottom and topo at the top. Escala() always
    // returns a positive top, so the divisor is never zero.
    auto yDe = [&](double v) { return plot.bottom() - plot.height() * (v - base) / (topo - base); };
    for (double v = base; v <= topo + passo / 2; v += passo) {
        const double y = yDe(v);
        passos << Traco(QPointF(plot.left(), y), QPointF(plot.right(), y), CorEixo);
        passos << Texto(TextoValor(v), QRectF(area.left(), y - alturaFonte / 2, larguraEixo - 6, alturaFonte), CorTextoEixo,
                        FonteEixo);
    }
    passos << Traco(plot.bottomLeft(), plot.bottomRight(), CorTextoEixo);
    const int n = std::max<int>(categorias.size(), 1);
    const bool linha = FTipo == TTipoGrafico::Linha;
    // A line chart spreads its points from edge to edge, while columns sit in the middle of their
    // bands. For 5 categories over 400 pixels a line has its points at 0, 100 up to 400, and
    // columns are centred at 40, 120 up to 360. A single line point is centred, which also avoids
    // dividing by n - 1 = 0.
    auto xDe = [&](int i) {
        if (linha)
            return n == 1 ? plot.center().x() : plot.left() + plot.width() * i / (n - 1);
        return plot.left() + plot.width() * (i + 0.5) / n;
    };
    // Labels on the x axis, thinned out so that they do not overlap.
    double larguraRotulo = 0;
    for (const QString& c : categorias)
        larguraRotulo = std::max(larguraRotulo, LarguraTexto(c, FonteEixo) + 6);
    const double espaco = n > 1 ? plot.width() / (linha ? n - 1 : n) : plot.width();
    // Labels 90 pixels wide with 40 pixels between categories give 2.25, rounded up to 3, so every
    // third label is shown.
    const int salto = std::max(1, int(std::ceil(larguraRotulo / std::max(espaco, 1.0))));
    // A label that would stick out of the canvas (the line's first and last) is moved back in.
    for (int i = 0; i < categorias.size(); i += salto) {
        const double meia = (LarguraTexto(categorias[i], FonteEixo) + 6) / 2;
        double centro = xDe(i);
        // The left limit is applied last, so it decides when a label is wider than the area.
        centro = std::min(centro, area.right() - meia);
        centro = std::max(centro, area.left() + meia);
        passos << Texto(categorias[i], QRectF(centro - std::max(larguraRotulo, espaco) / 2, plot.bottom() + 2,
                                             std::max(larguraRotulo, espaco), alturaFonte),
                        CorTextoEixo, FonteEixo);
    }

    if (linha) {
        for (int s = 0; s < FSeries.size(); ++s) {
            TElementoGrafico l;
            l.Tipo = TTipo::Linha;
            l.Serie = s;
            // The line and the outline of its points take the border colour when one is set; the
            // inside of the points keeps the series colour.
            l.Cor = FSeries[s].CorBorda.isValid() ? FSeries[s].CorBorda : CorSerie(s, -1);
            for (int i = 0; i < FSeries[s].Valores.size(); ++i)
                l.Pontos << QPointF(xDe(i), yDe(FSeries[s].Valores[i]));
            // A series with a single value has no line to draw, but its point is still added
            // below.
            if (l.Pontos.size() > 1)
                passos << l;
            for (int i = 0; i < l.Pontos.size(); ++i) {
                TElementoGrafico p;
                p.Tipo = TTipo::Ponto;
                p.Serie = s;
                p.Indice = i;
                // A 6 pixel circle centred on the value.
                p.Area = QRectF(l.Pontos[i] - QPointF(3, 3), QSizeF(6, 6));
                p.Cor = CorSerie(s, -1);
                p.CorBorda = l.Cor;
                passos << p;
            }
        }
        return passos;
    }

    const int ns = std::max<int>(FSeries.size(), 1);
    const double faixa = plot.width() / n;
    // The same split as for horizontal bars: 80% of the band shared by the series, with 10% free
    // on each side.
    const double largura = faixa * 0.8 / ns;
    for (int s = 0; s < FSeries.size(); ++s)
        for (int i = 0; i < FSeries[s].Valores.size(); ++i) {
            const double v = FSeries[s].Valores[i];
            const double y0 = yDe(0), y1 = yDe(v);
            TElementoGrafico b;
            b.Tipo = TTipo::Barra;
            b.Serie = s;
            b.Indice = i;
            // The canvas y of a higher value is smaller, so the top of the column is the lesser of
            // the two; a negative column hangs below the zero line.
            b.Area = QRectF(QPointF(plot.left() + i * faixa + faixa * 0.1 + s * largura, std::min(y0, y1)),
                            QSizeF(largura, std::abs(y1 - y0)));
            b.Cor = CorSerie(s, -1);
            b.CorBorda = FSeries[s].CorBorda.isValid() ? FSeries[s].CorBorda : b.Cor;
            passos << b;
            const QString valor = TextoValor(v);
            const double lt = LarguraTexto(valor, FonteEixo);
            // The value is left out when it is more than 4 pixels wider than the column, since it
            // would run into its neighbours. It is placed above the column's upper edge, which for
            // a negative value is the zero line.
            if (lt <= largura + 4)
                passos << Texto(valor, QRectF(b.Area.center().x() - lt / 2 - 2, std::min(y0, y1) - alturaFonte - 1, lt + 4,
                                              alturaFonte),
                                CorTextoEixo, FonteEixo);
        }
    return passos;
}

void TGrafico::Desenhar(QPainter& APintor, const QSize& ATamanho) const
{
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    APintor.save();
    APintor.setRenderHint(QPainter::Antialiasing);
    // Without a valid background colour nothing is filled, and what is already on the canvas stays
    // visible behind the chart.
    if (FCorFundo.isValid())
        APintor.fillRect(QRect(QPoint(0, 0), ATamanho), FCorFundo);
    for (const TElementoGrafico& e : Compor(ATamanho)) {
        switch (e.Tipo) {
        case TTipo::Barra:
            APintor.setPen(QPen(e.CorBorda, 1));
            APintor.setBrush(e.Cor);
            APintor.drawRect(e.Area);
            break;
        case TTipo::Fatia: {
            QPainterPath caminho;
            caminho.moveTo(e.Area.center());
            // arcTo() takes degrees in the same sense as the angles set by Compor(); closing the
            // path draws the straight edge back to the centre.
            caminho.arcTo(e.Area, e.AnguloInicio, e.AnguloVarredura);
            caminho.closeSubpath();
            APintor.setPen(QPen(e.CorBorda, 1));
            APintor.setBrush(e.Cor);
            APintor.drawPath(caminho);
            break;
        }
        case TTipo::Ponto:
            APintor.setPen(QPen(e.CorBorda, 1));
            APintor.setBrush(e.Cor);
            APintor.drawEllipse(e.Area);
            break;
        case TTipo::Linha:
            APintor.setPen(QPen(e.Cor, e.Serie >= 0 ? 2 : 1));
            APintor.setBrush(Qt::NoBrush);
            APintor.drawPolyline(e.Pontos.constData(), int(e.Pontos.size()));
            break;
        // Paints only the colour box; the item's text was added by Compor() as a separate text
        // element.
        case TTipo::Legenda:
            APintor.setPen(Qt::NoPen);
            APintor.setBrush(e.Cor);
            APintor.drawRect(e.Area);
            break;
        case TTipo::Texto: {
            APintor.setFont(Fonte(e.TamanhoFonte, e.TamanhoFonte > FonteEixo));
            APintor.setPen(e.Cor);
            // Plain text, elided to its box.
            APintor.drawText(e.Area, Qt::AlignCenter | Qt::TextSingleLine, TextoVisivel(e));
            break;
        }
        }
    }
    APintor.restore();
}

QImage TGrafico::Renderizar(const QSize& ATamanho) const
{
    QImage imagem(ATamanho, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled first; white is also what remains when
    // no background colour is set.
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    Desenhar(pintor, ATamanho);
    return imagem;
}

QSize TGrafico::sizeHint() const
{
    // A fixed proportion decides the height for a width of 400; otherwise 180 is suggested
    // whatever the chart type.
    return {400, FAltura > 0 ? heightForWidth(400) : 180};
}

QSize TGrafico::minimumSizeHint() const
{
    return {160, 140};
}

int TGrafico::heightForWidth(int ALargura) const
{
    // FAltura is the height for a width of 300 and scales with it: 150 gives 300 at a width of
    // 600. Multiplying before dividing keeps the integer result exact to the pixel.
    if (FAltura > 0)
        return std::max(140, ALargura * FAltura / 300);
    // Pies get three quarters of the width and the other types half: at 400 wide that is 300 and
    // 200. No chart asks for less than 140, the height of minimumSizeHint().
    return std::max(140, EhPizza(FTipo) ? ALargura * 3 / 4 : ALargura / 2);
}

void TGrafico::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    Desenhar(pintor, size());
}

} // namespace tolv::ui
