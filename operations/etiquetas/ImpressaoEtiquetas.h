#pragma once
// Printing the label queue with a label layout, without a window: the printer set-up from the
// layout's stored names, the label-printer road (strips of COLUNAS queue rows, each strip one job
// with one copy, so every queue row is exactly one label), the printer road for a layout whose port
// names a print queue ("PDF": the queue of exactly that name, found through a lookup that tests
// replace) and the layout editor's test print of its sample labels.
#include "operations/etiquetas/PreviaEtiqueta.h"
#include "platform/devices/FiscalETQ.h"

#include <QList>
#include <QString>
#include <QVariantHash>
#include <functional>
#include <optional>

class QPrinter;


namespace tolv::operations {

struct TCampoEtiqueta
{
    QString DESCRICAO;
    QString CAMPO;      // the queue column printed
    int LINHA = 0;
    int COLUNA = 0;
    QString FONTES;
    int CARACTERES = 0; // 0: the whole value
    bool NEGRITO = false;
    bool ITALICO = false;
    bool SUBLINHADO = false;
};

struct TModeloEtiqueta
{
    int CODIGO = 0;
    QString DESCRICAO;
    double LARGURA = 0;
    double ALTURA = 0;
    double ESQUERDA = 0;
    int COLUNAS = 1;
    double BARRA_ALTURA = 0;
    double BARRA_LARGURA = 0;
    double BARRA_FINA = 0;
    QString PORTA;
    QString MODELO;
    QString DPI;
    QString BACKFEED;
    QString ORIGEM;
    QString PAG_CODIGO;
    QList<TCampoEtiqueta> Campos; // in field order
};

// A queue row: column name → value (decimal columns hold doubles).
using TLinhaFila = QVariantHash;

// True when the port names a print queue of this computer instead of a label printer.
bool PortaImpressoraPDF(const QString& APorta);

// Desativar, then the stored names mapped back (an unknown name keeps the component's value), the
// port, memory clearing, temperature 10 and speed −1 (a "PDF" port: ESC label, 203 dpi, no back
// feed, no origin, no code page, 0 and 0), millimetres, the left margin, the strip's size (the
// margin and COLUNAS labels across, ALTURA high), and Ativar.
void ConfigurarImpressoraEtiqueta(devices::TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo);

// The text a field prints on a label printer: decimals as money ("R$ 1.234,50"), the rest as plain
// text, cut to CARACTERES when that is above 0. Empty when the row has no such column. The price of
// a product sold by measure names the unit it is for ("R$ 39,90/kg").
QString TextoCampoEtiqueta(const TLinhaFila& ALinha, const TCampoEtiqueta& ACampo);
// The same on a printer: decimals as plain numbers ("10", "10,5", "39,9/kg").
QString TextoCampoImpressora(const TLinhaFila& ALinha, const TCampoEtiqueta& ACampo);

// The unit a product's price is for when it is sold by measure: its own unit in lower case when
// that is one of weight, volume or length ("kg", "l", "m"), "kg" for a product weighed at the
// scale (BALANCA 'SIM') whose unit names none; empty for a product sold by the piece.
QString UnidadeDoPreco(const TLinhaFila& ALinha);

// The barcode a label prints for a product's code: EAN-8 for a GTIN-8, EAN-13 for a GTIN-13 (and a
// GTIN-12 as the EAN-13 it reads as, with its leading zero), ITF-14 for a GTIN-14; none for a code
// that is no GTIN ("SEM GTIN", empty, a wrong check digit, another length).
struct TBarraEtiqueta
{
    devices::TEtqBarras Tipo{};
    QString Dados;
};
std::optional<TBarraEtiqueta> BarraEtiqueta(const QString& ACodigo);

// The lines a text field prints so that it stays on its label: whole when it fits from COLUNA to
// the label's right edge in the field's font, else wrapped at blanks into the lines there is room
// for down to the next field below it (or the label's bottom). A text that does not fit even so
// keeps its end - the size or measure that tells two products apart ("200G", "2 KG") - and its
// first words: the words between are shortened, each cut marked with a ".", and those that still
// find no room are left out - those right after the first word, so the words nearest the end (the
// colour, flavour or model) stay - the cut marked ("CAMISETA. AZUL MARINHO GG").
// AFolga (millimetres) is room beyond the next field that the text may take (the band free at the
// label's bottom, the fields below moved down by what it takes).
QStringList LinhasNaEtiqueta(const devices::TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo,
                             const TCampoEtiqueta& ACampo, const QString& ATexto, double AFolga = 0);
// The band free at the label's bottom, under its lowest field (a text's line, a barcode with its
// digits).
double FolgaEtiqueta(const devices::TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo);
// The same on a room of ALinhas lines of ACaracteres characters.
QStringList EncaixarTexto(const QString& ATexto, int ACaracteres, int ALinhas);

// The label-printer road: strips of COLUNAS rows at the offsets 0, LARGURA and 2 × LARGURA, each sent
// with one copy and followed by Desativar, all of them one print of the component (a file port
// holds every strip). Texts go as LinhasNaEtiqueta lays them, the barcode as BarraEtiqueta reads it
// (a code that is no GTIN printed as text where its bars would be, "SEM GTIN" not at all). The component must be set up. Errors of the component raise; strips already
// sent stay printed.
void ImprimirFilaEtiquetas(devices::TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo, const QList<TLinhaFila>& AFila);

// The print queue of exactly that name made the printer's target; false when there is none.
using TLocalizadorImpressora = std::function<bool(const QString& ANome, QPrinter& AImpressora)>;
// Replaces the lookup (an empty one restores the one over this computer's print queues) and
// returns the one it replaces.
TLocalizadorImpressora DefinirLocalizadorImpressora(TLocalizadorImpressora ALocalizador);
bool LocalizarImpressora(const QString& ANome, QPrinter& AImpressora);

// The printer road: one document, one page per strip of COLUNAS rows, each row one label; texts of
// FONTES points at ((offset + COLUNA) × 10, LINHA × 10) device pixels. False, printing nothing, when
// the lookup finds no printer of the layout's port name.
bool ImprimirFilaImpressora(const TModeloEtiqueta& AModelo, const QList<TLinhaFila>& AFila);

// The layout editor's printer settings for the test print: the names chosen in its lists.
struct TAjustesTesteEtiqueta
{
    QString MODELO;
    QString DPI;
    QString BACKFEED;
    QString ORIGEM;
    QString PAG_CODIGO;
    QString PORTA;
    double LARGURA = 0;
    double ALTURA = 0;
    double BARRA_ALTURA = 0;
    double BARRA_LARGURA = 0;
    double BARRA_FINA = 0;
};

// Where a test print stopped: Ativacao when setting up the printer failed, Impressao when sending
// the labels failed; Erro holds the failure's text.
struct TResultadoTesteEtiqueta
{
    enum class TEtapa { Ok, Ativacao, Impressao } Etapa = TEtapa::Ok;
    QString Erro;
};

// The test print: the component set up from the editor's settings (margin 0), the sample labels of
// the preview sent label by label (texts first, then the barcode: "9788543105932" on the first label,
// "9788543105933" on the others), Imprimir(ACopias, 0); the component deactivated at the end whatever
// happened.
TResultadoTesteEtiqueta ImprimirTesteEtiqueta(devices::TFiscalETQ& AEtq, const TAjustesTesteEtiqueta& AAjustes,
                                              const TPreviaEtiqueta& APrevia, int ACopias);

// The copies typed for the test print: a positive whole number, else 0.
int LerCopiasTeste(const QString& ATexto);

} // namespace tolv::operations
