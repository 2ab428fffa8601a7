#pragma once
// The preview of a label layout as data: one sample label per column across the roll, each with
// five text elements and one barcode element filled from the layout's fields. The editor only paints
// it, and the test print sends the same elements to the printer. Positions and sizes are pixels of
// the preview area.
#include <QList>
#include <QRect>
#include <QString>

namespace tolv::operations {

// What the preview needs of a layout.
struct TDadosPrevia
{
    double LARGURA = 0;
    double ALTURA = 0;
    double ESQUERDA = 0;
    double TOPO = 0;
    int COLUNAS = 1;
    double BARRA_ALTURA = 0;
    double BARRA_LARGURA = 0;
};

// What the preview needs of a field, in the field query's order.
struct TCampoPrevia
{
    QString DESCRICAO;
    int LINHA = 0;
    int COLUNA = 0;
    QString FONTES;
};

// A text or barcode element of a sample label, relative to its label. A hidden element shows
// nothing; a shown one carries the field it stands for.
struct TElementoPrevia
{
    bool Visivel = false;
    QRect Area;          // the barcode's rectangle; for a text, its top-left corner (size empty)
    int TamanhoFonte = 0; // text: pixels (FONTES × 5)
    QString Texto;        // text: the field's name
    int Campo = -1;       // index of the field shown
    int LINHA = 0;        // the field's position and font, as the printer gets them
    int COLUNA = 0;
    QString FONTES;
};

struct TAmostraEtiqueta
{
    QRect Painel;                  // in the preview area
    QList<TElementoPrevia> Textos; // always five
    TElementoPrevia Barra;
};

struct TPreviaEtiqueta
{
    QList<TAmostraEtiqueta> Amostras; // zero to three
};

// The barcode field's name.
QString NomeCampoCodigoBarra();

// COLUNAS 0 or 1 gives one sample label, 2 two, 3 three, any other value none. A sample label is
// drawn at the elements' scale, LARGURA × 5 pixels wide and ALTURA × 5 pixels high (a label drawn
// 3 and 1 pixels per unit would hide every field below its sixth line), the first at (ESQUERDA,
// TOPO), each further one ESQUERDA pixels after the right edge of the previous. Fields 1 to 5 fill the text element of the
// same number at (COLUNA × 5, LINHA × 5) with the font size FONTES × 5 (2 when FONTES is not a
// number); a "CÓDIGO DE BARRA" field, in any of the six places, places the barcode element
// (BARRA_LARGURA × 40 by BARRA_ALTURA × 5 pixels) instead; a sixth field that is not the barcode
// is not shown.
TPreviaEtiqueta CalcularPrevia(const TDadosPrevia& AEtiqueta, const QList<TCampoPrevia>& ACampos);

} // namespace tolv::operations
