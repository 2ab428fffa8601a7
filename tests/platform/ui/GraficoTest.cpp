// The chart widget composed and rendered offscreen: the points, bars and slices it draws for its
// data, its texts (plain), its title, legend and background, and empty data.
#include "platform/ui/Grafico.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace tolv::ui;
using TTipo = TElementoGrafico::TTipo;

namespace {

// The tests that compare pixels pass the same size to Compor and Renderizar, so an element's Area
// can be used directly as image coordinates.
const QSize Tamanho(480, 320);

// Keeps the order in which Compor listed the elements, so index 0, 1, 2 in the result can be
// matched to the first, second and third value. The default -2 switches the series test off; with
// another number only elements whose Serie equals it pass.
QList<TElementoGrafico> DoTipo(const QList<TElementoGrafico>& AElementos, TTipo ATipo, int ASerie = -2)
{
    QList<TElementoGrafico> r;
    for (const auto& e : AElementos)
        if (e.Tipo == ATipo && (ASerie == -2 || e.Serie == ASerie))
            r << e;
    return r;
}

// Only elements of type Texto count. A Legenda element carries a Texto too, but is left out here
// and has to be read through DoTipo.
QStringList Textos(const QList<TElementoGrafico>& AElementos)
{
    QStringList r;
    for (const auto& e : DoTipo(AElementos, TTipo::Texto))
        r << e.Texto;
    return r;
}

// The colour goes through CorDeTexto, so an omitted ACor becomes an invalid QColor, which means
// that the series names no colour of its own.
TSerieGrafico Serie(const QString& ANome, const QStringList& ARotulos, const QList<double>& AValores,
                    const QString& ACor = {})
{
    return TSerieGrafico{ANome, ARotulos, AValores, CorDeTexto(ACor), {}};
}

// Compares each channel on its own with a strict limit and ignores alpha. Against (82, 115, 233)
// the pixel (90, 120, 225) passes with differences 8, 5 and 8; a difference of 12 in a single
// channel fails.
bool Parecida(const QColor& A, const QColor& B)
{
    return std::abs(A.red() - B.red()) < 12 && std::abs(A.green() - B.green()) < 12 && std::abs(A.blue() - B.blue()) < 12;
}

} // namespace

// A text that is not understood gives the invalid QColor(), never a near guess or an exception.
TEST(CorDeTexto, ReadsRgbTriplesAndHexOnly)
{
    struct Caso { const char* texto; QColor esperada; };
    // Blanks around the numbers are allowed. A number above 255 refuses the whole triple instead
    // of being clamped, and a hex text with five digits or a colour name is refused as well.
    const Caso casos[] = {
        {"82,115,233", QColor(82, 115, 233)}, {" 54, 194 ,207 ", QColor(54, 194, 207)},
        {"#a6a7aa", QColor(0xa6, 0xa7, 0xaa)}, {"#111111", QColor(0x11, 0x11, 0x11)},
        {"256,0,0", QColor()}, {"1,2", QColor()}, {"#12345", QColor()}, {"azul", QColor()}, {"", QColor()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CorDeTexto(QString::fromUtf8(c.texto)), c.esperada) << c.texto;
}

// The two series have different lengths on purpose: the second has no value for "3", and the chart
// must still line up the labels they share.
TEST(Grafico, LineOfTwoSeriesKeepsItsPointsAndAxisLabels)
{
    TGrafico g;
    g.setTipo(TTipoGrafico::Linha);
    g.setFormatoValor(TFormatoValor::Moeda);
    g.AdicionarSerie(Serie(QStringLiteral("Vendas - Mês Atual"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                           {100, 300, 200}, QStringLiteral("82,115,233")));
    g.AdicionarSerie(Serie(QStringLiteral("Vendas - Mês Anterior"), {QStringLiteral("1"), QStringLiteral("2")}, {50, 400},
                           QStringLiteral("54,194,207")));
    const auto elementos = g.Compor(Tamanho);

    const auto a = DoTipo(elementos, TTipo::Ponto, 0);
    const auto b = DoTipo(elementos, TTipo::Ponto, 1);
    ASSERT_EQ(a.size(), 3);
    ASSERT_EQ(b.size(), 2);
    // Higher values stand higher; the same day stands at the same x in both series.
    EXPECT_LT(a[1].Area.center().y(), a[2].Area.center().y());
    // Image y grows downward, so the smaller y belongs to the larger value: 300 on top, then 200,
    // then 100.
    EXPECT_LT(a[2].Area.center().y(), a[0].Area.center().y());
    // Both series use one value scale: the 400 of the second series must stand above the 300 of
    // the first, which would not follow if each series were scaled to its own maximum.
    EXPECT_LT(b[1].Area.center().y(), a[1].Area.center().y());
    // The x comes from the label's place on the common axis. Spreading each series over the full
    // width by its own count would put "2" at the end for the second series and in the middle for
    // the first.
    EXPECT_DOUBLE_EQ(a[1].Area.center().x(), b[1].Area.center().x());
    // A series gives one Linha element however many points it joins, while each point is an
    // element of its own.
    EXPECT_EQ(DoTipo(elementos, TTipo::Linha, 0).size(), 1);
    EXPECT_EQ(DoTipo(elementos, TTipo::Linha, 1).size(), 1);

    // "R$ 0,00" is no value of either series: it is the zero mark of the value axis, so it proves
    // that the axis starts at zero and uses the money format.
    const QStringList textos = Textos(elementos);
    for (const char* t : {"1", "2", "3", "Vendas - Mês Atual", "Vendas - Mês Anterior", "R$ 0,00"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << " in " << textos.join(QLatin1Char('|')).toStdString();

    // The second point of each series is sampled at its centre, where the series colour must show.
    const QImage imagem = g.Renderizar(Tamanho);
    EXPECT_TRUE(Parecida(imagem.pixelColor(a[1].Area.center().toPoint()), QColor(82, 115, 233)));
    EXPECT_TRUE(Parecida(imagem.pixelColor(b[1].Area.center().toPoint()), QColor(54, 194, 207)));
}

// The first and last points can lie close to the canvas edges, where a long label centred under
// its point would be cut. Such labels have to be moved inwards.
TEST(Grafico, LineLabelsAtTheEndsStayOnTheCanvas)
{
    TGrafico g;
    g.setTipo(TTipoGrafico::Linha);
    const QStringList meses{QStringLiteral("SETEMBRO/2025"), QStringLiteral("OUTUBRO/2025"), QStringLiteral("NOVEMBRO/2025")};
    g.AdicionarSerie(Serie(QStringLiteral("Faturamento"), meses, {1, 2, 3}));
    const auto elementos = g.Compor(Tamanho);
    const auto pontos = DoTipo(elementos, TTipo::Ponto);
    ASSERT_EQ(pontos.size(), 3);
    for (const auto& e : DoTipo(elementos, TTipo::Texto)) {
        // Axis values and the series name are Texto elements too; only the month labels are
        // measured.
        if (!meses.contains(e.Texto))
            continue;
        // The width is measured with the element's own pixel size, and half of it is laid out on
        // each side of the Area's centre. A label 100 pixels wide centred at x = 40 would start at
        // -10 and fail.
        QFont fonte;
        fonte.setPixelSize(e.TamanhoFonte);
        const double meia = QFontMetricsF(fonte).horizontalAdvance(e.Texto) / 2;
        EXPECT_GE(e.Area.center().x() - meia, 0) << e.Texto.toStdString();
        EXPECT_LE(e.Area.center().x() + meia, Tamanho.width()) << e.Texto.toStdString();
    }
    // The middle label stays under its point.
    const auto textos = DoTipo(elementos, TTipo::Texto);
    const auto meio = std::find_if(textos.begin(), textos.end(), [&](const auto& e) { return e.Texto == meses[1]; });
    ASSERT_NE(meio, textos.end());
    // Moving the end labels inwards must not shift the others, so the middle one may be off by
    // half a pixel at most.
    EXPECT_NEAR(meio->Area.center().x(), pontos[1].Area.center().x(), 0.5);
}

TEST(Grafico, SemicircleOfTwoValuesDrawsTwoArcsOverHalfACircle)
{
    TGrafico g;
    g.setTipo(TTipoGrafico::SemiCirculo);
    g.setCorFundo(CorDeTexto(QStringLiteral("#111111")));
    g.Legenda().Exibir = false;
    g.Titulo() = TTituloGrafico{QStringLiteral("Caixa em Aberto - Entrada/Saída"), true, TPosicaoGrafico::Topo, 10, 16,
                                CorDeTexto(QStringLiteral("#a6a7aa"))};
    g.AdicionarSerie(Serie(QStringLiteral("Entrada"), {QStringLiteral("TOTAL")}, {300}, QStringLiteral("82,115,233")));
    g.AdicionarSerie(Serie(QStringLiteral("Saída"), {QStringLiteral("TOTAL")}, {100}, QStringLiteral("54,194,207")));
    const auto elementos = g.Compor(Tamanho);

    const auto fatias = DoTipo(elementos, TTipo::Fatia);
    ASSERT_EQ(fatias.size(), 2);
    // Angles are in degrees, counted anticlockwise from the right as in Qt, so 180 is the left end
    // and a negative sweep runs clockwise over the top. The values add up to 400: 300 / 400 * 180
    // = 135 takes the first arc from 180 to 45, and 100 / 400 * 180 = 45 takes the second from 45
    // to 0.
    EXPECT_DOUBLE_EQ(fatias[0].AnguloInicio, 180.0);
    EXPECT_NEAR(fatias[0].AnguloVarredura, -135.0, 1e-9);
    EXPECT_NEAR(fatias[1].AnguloInicio, 45.0, 1e-9);
    EXPECT_NEAR(fatias[1].AnguloVarredura, -45.0, 1e-9);
    EXPECT_TRUE(DoTipo(elementos, TTipo::Legenda).isEmpty());
    EXPECT_TRUE(Textos(elementos).contains(QStringLiteral("Caixa em Aberto - Entrada/Saída")));

    // Above the centre the arcs' colours, below it the background only.
    const QImage imagem = g.Renderizar(Tamanho);
    // A slice's Area is the square around the whole circle, even when half of it is drawn, so it
    // yields both the centre and the radius. The samples at 0.8 r sideways and 0.2 r up lie about
    // 0.82 r from the centre, at about 166 and 14 degrees, well inside the first and second arc.
    const QRectF c = fatias[0].Area;
    const double r = c.width() / 2;
    const QPointF centro = c.center();
    EXPECT_TRUE(Parecida(imagem.pixelColor(QPointF(centro.x() - r * 0.8, centro.y() - r * 0.2).toPoint()),
                         QColor(82, 115, 233)));
    EXPECT_TRUE(Parecida(imagem.pixelColor(QPointF(centro.x() + r * 0.8, centro.y() - r * 0.2).toPoint()),
                         QColor(54, 194, 207)));
    EXPECT_TRUE(Parecida(imagem.pixelColor(QPointF(centro.x(), centro.y() + 4).toPoint()), QColor(0x11, 0x11, 0x11)));
    EXPECT_TRUE(Parecida(imagem.pixelColor(2, 2), QColor(0x11, 0x11, 0x11)));
}

TEST(Grafico, PieOfOneSeriesHasASliceAndALegendEntryPerLabel)
{
    TGrafico g;
    g.setTipo(TTipoGrafico::Pizza);
    // With a single series the labels make the slices, so the legend lists the labels and the
    // empty series name does not matter.
    g.AdicionarSerie(Serie(QString(), {QStringLiteral("Dinheiro"), QStringLiteral("PIX"), QStringLiteral("Cheque")},
                           {60, 30, 10}));
    const auto elementos = g.Compor(Tamanho);
    const auto fatias = DoTipo(elementos, TTipo::Fatia);
    ASSERT_EQ(fatias.size(), 3);
    double soma = 0;
    for (const auto& f : fatias)
        soma += f.AnguloVarredura;
    // The sweeps are clockwise and therefore negative. Shares of 60, 30 and 10 in 100 make -216,
    // -108 and -36, a full turn.
    EXPECT_NEAR(soma, -360.0, 1e-9);
    // The series names no colour, so the chart has to pick them, and neighbouring slices must not
    // look the same.
    EXPECT_NE(fatias[0].Cor, fatias[1].Cor);
    QStringList legenda;
    for (const auto& e : DoTipo(elementos, TTipo::Legenda))
        legenda << e.Texto;
    EXPECT_EQ(legenda, (QStringList{QStringLiteral("Dinheiro"), QStringLiteral("PIX"), QStringLiteral("Cheque")}));
}

TEST(Grafico, BarsOfSeveralSeriesScaleToTheirValuesWithValueLabels)
{
    TGrafico g;
    g.setTipo(TTipoGrafico::BarraVertical);
    g.setFormatoValor(TFormatoValor::Moeda);
    g.AdicionarSerie(Serie(QStringLiteral("A"), {QStringLiteral("jan"), QStringLiteral("fev")}, {1234.56, 617.28}));
    g.AdicionarSerie(Serie(QStringLiteral("B"), {QStringLiteral("jan"), QStringLiteral("fev")}, {0, 100}));
    const auto elementos = g.Compor(QSize(900, 400));
    const auto a = DoTipo(elementos, TTipo::Barra, 0);
    const auto b = DoTipo(elementos, TTipo::Barra, 1);
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(b.size(), 2);
    // 1234.56 is twice 617.28, and the heights keep that ratio only when the bars grow from zero
    // rather than from the smallest value.
    EXPECT_NEAR(a[0].Area.height(), 2 * a[1].Area.height(), 0.01);
    // A value of 0 still gives a Barra element, standing on the same base line as the others, so
    // indexes keep matching the labels.
    EXPECT_DOUBLE_EQ(a[0].Area.bottom(), b[0].Area.bottom());
    // Within one label the bars stand side by side in series order. The small margin lets them
    // touch despite rounding.
    EXPECT_LT(a[0].Area.right(), b[0].Area.left() + 0.001);
    EXPECT_TRUE(Textos(elementos).contains(QStringLiteral("R$ 1.234,56")));
}

TEST(Grafico, HorizontalBarsShowTheirLabelsAsPlainText)
{
    TGrafico g;
    g.setTipo(TTipoGrafico::BarraHorizontal);
    g.Legenda().Exibir = false;
    g.AdicionarSerie(Serie(QStringLiteral("10 Produtos mais Vendidos"),
                           {QStringLiteral("<b>X</b>"), QStringLiteral("CAFÉ & LEITE")}, {12, 3}));
    const auto elementos = g.Compor(Tamanho);
    const auto barras = DoTipo(elementos, TTipo::Barra);
    ASSERT_EQ(barras.size(), 2);
    // 12 is four times 3, so here too the bars must start at zero, this time along x.
    EXPECT_NEAR(barras[0].Area.width(), 4 * barras[1].Area.width(), 0.01);
    // The first label is at the top, so a ranking reads downwards.
    EXPECT_LT(barras[0].Area.top(), barras[1].Area.top());
    const QStringList textos = Textos(elementos);
    // Tags and ampersands must arrive unchanged: neither read as markup nor escaped.
    EXPECT_TRUE(textos.contains(QStringLiteral("<b>X</b>")));
    EXPECT_TRUE(textos.contains(QStringLiteral("CAFÉ & LEITE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("12")));
}

TEST(Grafico, EmptyDataDrawsNoMarksAndStillRenders)
{
    for (TTipoGrafico tipo : {TTipoGrafico::Linha, TTipoGrafico::BarraVertical, TTipoGrafico::BarraHorizontal,
                              TTipoGrafico::Pizza, TTipoGrafico::SemiCirculo}) {
        // A new chart for each type, so the first pass of the inner loop really has no series.
        TGrafico g;
        g.setTipo(tipo);
        g.Titulo().Exibir = true;
        g.Titulo().Texto = QStringLiteral("Vazio");
        // The passes are: no series at all, a series without labels, and a series with one label
        // whose value is 0. The last one also covers a total of zero, from which no share can be
        // computed.
        for (int series : {0, 1, 2}) {
            if (series == 1)
                g.AdicionarSerie(Serie(QStringLiteral("S"), {}, {}));
            if (series == 2) {
                // Removes the empty series of the pass before, so the zero value is tested alone.
                g.LimparSeries();
                g.AdicionarSerie(Serie(QStringLiteral("S"), {QStringLiteral("a")}, {0}));
            }
            const auto elementos = g.Compor(Tamanho);
            EXPECT_TRUE(DoTipo(elementos, TTipo::Fatia).isEmpty());
            // In the last pass a line chart may still mark its single value of 0, so one point is
            // accepted.
            EXPECT_TRUE(DoTipo(elementos, TTipo::Ponto).size() <= 1);
            EXPECT_TRUE(Textos(elementos).contains(QStringLiteral("Vazio")));
            EXPECT_FALSE(g.Renderizar(Tamanho).isNull());
            // A canvas too small to hold the title must still give an image.
            EXPECT_FALSE(g.Renderizar(QSize(3, 3)).isNull());
        }
    }
}

TEST(Grafico, TitleAndLegendGoWhereTheyAreAsked)
{
    TGrafico g;
    g.setTipo(TTipoGrafico::BarraVertical);
    g.AdicionarSerie(Serie(QStringLiteral("Série"), {QStringLiteral("a")}, {1}));
    g.Titulo() = TTituloGrafico{QStringLiteral("Título"), true, TPosicaoGrafico::Base, 10, 16, Qt::red};
    g.Legenda().Posicao = TPosicaoGrafico::Base;
    auto elementos = g.Compor(Tamanho);
    // Searches the elements of every type and takes the first with this text.
    const auto titulo = std::find_if(elementos.begin(), elementos.end(), [](const auto& e) { return e.Texto == QStringLiteral("Título"); });
    ASSERT_NE(titulo, elementos.end());
    EXPECT_GT(titulo->Area.top(), Tamanho.height() / 2);
    EXPECT_EQ(titulo->TamanhoFonte, 16);
    EXPECT_EQ(titulo->Cor, QColor(Qt::red));
    const auto legenda = DoTipo(elementos, TTipo::Legenda);
    ASSERT_EQ(legenda.size(), 1);
    EXPECT_GT(legenda[0].Area.top(), Tamanho.height() / 2);

    // The composed list does not follow later settings, so Compor has to run again. Assigning the
    // new list also ends the use of the iterator titulo, which pointed into the old one.
    g.Titulo().Exibir = false;
    g.Legenda().Exibir = false;
    elementos = g.Compor(Tamanho);
    EXPECT_FALSE(Textos(elementos).contains(QStringLiteral("Título")));
    EXPECT_TRUE(DoTipo(elementos, TTipo::Legenda).isEmpty());
}

// In the default format a whole number has no decimals and other values have two; Moeda adds the
// currency sign. The dot separates thousands and the comma decimals.
TEST(Grafico, ValuesAsMoneyOrNumber)
{
    TGrafico g;
    EXPECT_EQ(g.TextoValor(1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(g.TextoValor(7), QStringLiteral("7"));
    g.setFormatoValor(TFormatoValor::Moeda);
    EXPECT_EQ(g.TextoValor(1234.5), QStringLiteral("R$ 1.234,50"));
}
