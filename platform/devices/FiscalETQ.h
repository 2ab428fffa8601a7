#pragma once
// The label-printer component: collects the text and barcode commands of one strip of labels in
// the printer's language (PPLA, PPLB, ZPL II, EPL2, ESC label or TSPL) and sends them with its
// settings as one job per Imprimir to its port. Positions and sizes are in the component's unit
// (millimetres by default) and become printer dots by the DPI (8, 12 or 24 dots per millimetre);
// PPLA, which measures in tenths of a millimetre, gets those. Texts are coded in the chosen code
// page; control characters and the languages' own command characters in a text are made harmless
// so that no product text can act as a command.
//
// A print runs from one Ativar to the next: the strips of a print may each be followed by
// Desativar, and Imprimir's own activation carries the print on. On a file port the first job of a
// print rewrites the file and its later jobs are added at the end, so the file holds every label of
// the last print, in order.
#include "platform/devices/DevicePort.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tolv::devices {

enum class TEtqModelo { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2, etqEscLabel, etqTSPL };
enum class TEtqDPI { dpi203, dpi300, dpi600 };
enum class TEtqBackFeed { bfNone, bfOn, bfOff };
enum class TEtqOrigem { ogNone, ogTop, ogBottom };
enum class TEtqPaginaCodigo { pceNone, pce437, pce850, pce852, pce860, pce1250, pce1252 };
enum class TEtqUnidade { etqMilimetros, etqDots };
enum class TEtqOrientacao { orNormal, or270, or180, or90 };
// The symbologies of a product's GTIN: EAN-13, EAN-8 and ITF-14 (the 14 digits of a GTIN-14 as
// interleaved 2 of 5). Each gets its data as it is, check digit included.
enum class TEtqBarras { barEAN13, barEAN8, barITF14 };
enum class TEtqExibeCodigo { becPadrao, becSIM, becNAO };

// The enumeration names, in the enumerations' order (the settings store these names).
QStringList NomesEtqModelo();
QStringList NomesEtqDPI();
QStringList NomesEtqBackFeed();
QStringList NomesEtqOrigem();
QStringList NomesEtqPaginaCodigo();

// The value named `nome` (exact name); false, with `valor` untouched, for any other text.
bool LerNomeEtq(const QString& nome, TEtqModelo& valor);
bool LerNomeEtq(const QString& nome, TEtqDPI& valor);
bool LerNomeEtq(const QString& nome, TEtqBackFeed& valor);
bool LerNomeEtq(const QString& nome, TEtqOrigem& valor);
bool LerNomeEtq(const QString& nome, TEtqPaginaCodigo& valor);

class TFiscalETQ
{
public:
    TFiscalETQ();

    TEtqModelo Modelo() const { return modelo_; }
    void SetModelo(TEtqModelo v) { modelo_ = v; }
    TEtqDPI DPI() const { return dpi_; }
    void SetDPI(TEtqDPI v) { dpi_ = v; }
    TEtqBackFeed BackFeed() const { return backFeed_; }
    void SetBackFeed(TEtqBackFeed v) { backFeed_ = v; }
    TEtqOrigem Origem() const { return origem_; }
    void SetOrigem(TEtqOrigem v) { origem_ = v; }
    TEtqPaginaCodigo PaginaDeCodigo() const { return pagina_; }
    void SetPaginaDeCodigo(TEtqPaginaCodigo v) { pagina_ = v; }
    // Print darkness in the language's scale; 0 leaves the printer's own.
    int Temperatura() const { return temperatura_; }
    void SetTemperatura(int v) { temperatura_ = v; }
    // Print speed in the language's scale; 0 or less leaves the printer's own.
    int Velocidade() const { return velocidade_; }
    void SetVelocidade(int v) { velocidade_ = v; }
    TEtqUnidade Unidade() const { return unidade_; }
    void SetUnidade(TEtqUnidade v) { unidade_ = v; }
    // In the unit; every position is shifted right by it.
    double MargemEsquerda() const { return margemEsquerda_; }
    void SetMargemEsquerda(double v) { margemEsquerda_ = v; }
    // The size of one strip of labels, in the unit (0: not sent, the printer keeps its own), and the
    // gap between two strips (die-cut labels, 2 mm by default). The languages that need them in the
    // job get them: TSPL its SIZE and GAP, ZPL II the print width and label length, EPL2 and PPLB
    // the width and the length with the gap.
    double LarguraEtiqueta() const { return largura_; }
    double AlturaEtiqueta() const { return altura_; }
    void SetTamanhoEtiqueta(double ALargura, double AAltura)
    {
        largura_ = ALargura;
        altura_ = AAltura;
    }
    double EspacoEntreEtiquetas() const { return espaco_; }
    void SetEspacoEntreEtiquetas(double v) { espaco_ = v; }
    // Clears the printer's label image before each label.
    bool LimparMemoria() const { return limparMemoria_; }
    void SetLimparMemoria(bool v) { limparMemoria_ = v; }
    QString Porta() const { return porta_; }
    void SetPorta(const QString& v) { porta_ = v; }
    PortSettings& ConfigPorta() { return settings_; }

    // Checks the model and the port and starts a new print; the port itself opens per job.
    // DeviceError for no model or an unusable port.
    void Ativar();
    void Desativar() { ativo_ = false; }
    bool Ativo() const { return ativo_; }

    // Adds a text at (AVertical, AHorizontal) from the label's top-left corner, in the unit. The
    // font is the language's font name ("2", "A", ...).
    void ImprimirTexto(TEtqOrientacao AOrientacao, const QString& AFonte, int AMultiplicadorH, int AMultiplicadorV,
                       double AVertical, double AHorizontal, const QString& ATexto, int ASubFonte = 0,
                       bool AImprimirReverso = false);
    // Adds a barcode: bar widths in dots, the height in the unit.
    void ImprimirBarras(TEtqOrientacao AOrientacao, TEtqBarras ATipoBarras, int ALarguraBarraLarga,
                        int ALarguraBarraFina, double AVertical, double AHorizontal, const QString& ATexto,
                        double AAlturaCodBarras, TEtqExibeCodigo AExibeCodigo = TEtqExibeCodigo::becPadrao);
    // The room one character of the language's font takes on a label, in the unit: its width with
    // the space to the next character and its height with the space to the next line, at the
    // multipliers given (the printers' built-in cells; a font the language does not name is taken
    // as the widest of the common ones).
    double LarguraCaractere(const QString& AFonte, int AMultiplicadorH = 1) const;
    double AlturaLinha(const QString& AFonte, int AMultiplicadorV = 1) const;

    // Sends the commands collected with the settings as one job printing ACopias labels (the
    // component activates itself when inactive, within the current print); the commands are dropped
    // afterwards, also when the job fails. AAvancoEtq feeds that many more units after the labels
    // where the language can.
    void Imprimir(int ACopias = 1, double AAvancoEtq = 0);

    // The job Imprimir would send.
    QByteArray MontarJob(int ACopias = 1, double AAvancoEtq = 0) const;
    // The commands collected so far.
    int QuantidadeComandos() const { return static_cast<int>(comandos_.size()); }

private:
    struct TComando
    {
        bool barras = false;
        TEtqOrientacao orientacao = TEtqOrientacao::orNormal;
        QString fonte;
        int multH = 1;
        int multV = 1;
        double vertical = 0;
        double horizontal = 0;
        QString texto;
        int larga = 2;
        int fina = 1;
        double altura = 0;
        bool exibe = true;
        bool reverso = false;
        TEtqBarras tipo = TEtqBarras::barEAN13;
    };

    int pontos(double valor) const;        // unit → dots
    double daUnidade(double pontos203) const; // dots of a 203-dpi cell → unit, at the DPI
    QSize celula(const QString& fonte) const; // the font's cell in dots at 203 dpi
    int decimosMm(double valor) const;     // unit → tenths of a millimetre
    QByteArray mm(double valor) const;     // unit → millimetres as a number text
    QByteArray codificar(const QString& texto) const;
    void verificar() const; // the model and the port can print

    QByteArray jobZpl(int copias, double avanco) const;
    QByteArray jobEpl(int copias, double avanco) const;
    QByteArray jobTspl(int copias, double avanco) const;
    QByteArray jobPpla(int copias, double avanco) const;
    QByteArray jobEscLabel(int copias, double avanco) const;

    TEtqModelo modelo_ = TEtqModelo::etqPpla;
    TEtqDPI dpi_ = TEtqDPI::dpi203;
    TEtqBackFeed backFeed_ = TEtqBackFeed::bfNone;
    TEtqOrigem origem_ = TEtqOrigem::ogNone;
    TEtqPaginaCodigo pagina_ = TEtqPaginaCodigo::pce850;
    int temperatura_ = 10;
    int velocidade_ = -1;
    TEtqUnidade unidade_ = TEtqUnidade::etqMilimetros;
    double margemEsquerda_ = 0;
    double largura_ = 0;
    double altura_ = 0;
    double espaco_ = 2;
    bool limparMemoria_ = true;
    QString porta_;
    bool ativo_ = false;
    bool jobNaImpressao_ = false; // a job of the current print reached the port
    PortSettings settings_;
    QList<TComando> comandos_;
};

} // namespace tolv::devices
