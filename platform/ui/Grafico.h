#pragma once
// A small static chart over QPainter: line (several series, labels on the x axis), vertical and
// horizontal bars (several series), pie, and pie drawn as a semicircle. A title and a legend with
// their positions, a background colour, series colours, and value labels as money or number.
//
// The chart is first composed into a list of drawing steps (bars, slices, points, texts) for a
// given size, then painted; tests read the steps or render the chart into an image. Every text
// is drawn as plain text, whatever it holds.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace tolv::ui {

enum class TTipoGrafico { Linha, BarraVertical, BarraHorizontal, Pizza, SemiCirculo };
enum class TPosicaoGrafico { Topo, Base, Esquerda, Direita };
enum class TFormatoValor { Numero, Moeda };

// A colour written "r,g,b" (each 0..255) or "#rrggbb"; an invalid colour for anything else.
QColor CorDeTexto(const QString& ATexto);

struct TTituloGrafico
{
    QString Texto;
    bool Exibir = false;
    TPosicaoGrafico Posicao = TPosicaoGrafico::Topo;
    int Espaco = 10;        // padding around the title, px
    int TamanhoFonte = 12;  // px
    QColor Cor{0x58, 0x58, 0x58};
};

struct TLegendaGrafico
{
    bool Exibir = true;
    TPosicaoGrafico Posicao = TPosicaoGrafico::Topo;
};

struct TSerieGrafico
{
    QString Nome;
    QStringList Rotulos;
    QList<double> Valores;
    QColor Cor;       // invalid: the chart's own palette
    QColor CorBorda;  // invalid: as Cor
};

// One step of the drawing.
struct TElementoGrafico
{
    enum class TTipo { Barra, Fatia, Ponto, Linha, Texto, Legenda };
    TTipo Tipo = TTipo::Texto;
    int Serie = -1;
    int Indice = -1;
    QRectF Area;               // bar, point, legend box, text box; a slice's circle
    double AnguloInicio = 0;   // slices, degrees counter-clockwise from 3 o'clock
    double AnguloVarredura = 0;
    QList<QPointF> Pontos;     // a line's points
    QString Texto;             // texts: drawn as plain text
    QColor Cor;
    QColor CorBorda;
    int TamanhoFonte = 11;
};

// A text element as it is drawn: elided in the middle to its box, so that two long labels that
// differ only near their end (two products' names) still read apart.
QString TextoVisivel(const TElementoGrafico& AElemento);

class TGrafico : public QWidget
{
    Q_OBJECT

public:
    explicit TGrafico(QWidget* parent = nullptr);
    ~TGrafico() override;

    void setTipo(TTipoGrafico ATipo);
    TTipoGrafico Tipo() const { return FTipo; }
    TTituloGrafico& Titulo() { return FTitulo; }
    TLegendaGrafico& Legenda() { return FLegenda; }
    void setCorFundo(const QColor& ACor);
    QColor CorFundo() const { return FCorFundo; }
    void setFormatoValor(TFormatoValor AFormato) { FFormato = AFormato; update(); }
    // The canvas height against a width of 300 (0: the kind's own proportion).
    void setAltura(int AAltura);

    void AdicionarSerie(const TSerieGrafico& ASerie);
    void LimparSeries();
    const QList<TSerieGrafico>& Series() const { return FSeries; }

    // The value as shown on the chart ("R$ 1.234,56" or "1.234,56").
    QString TextoValor(double AValor) const;

    QList<TElementoGrafico> Compor(const QSize& ATamanho) const;
    void Desenhar(QPainter& APintor, const QSize& ATamanho) const;
    QImage Renderizar(const QSize& ATamanho) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height the chart asks for at a width (by its proportion).
    int heightForWidth(int ALargura) const override;

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    QColor CorSerie(int ASerie, int AIndice) const;

    TTipoGrafico FTipo = TTipoGrafico::BarraVertical;
    TTituloGrafico FTitulo;
    TLegendaGrafico FLegenda;
    QColor FCorFundo;
    TFormatoValor FFormato = TFormatoValor::Numero;
    int FAltura = 0;
    QList<TSerieGrafico> FSeries;
};

} // namespace tolv::ui
