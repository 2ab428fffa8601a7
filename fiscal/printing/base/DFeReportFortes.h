#pragma once
// Carrying the settings of a printout into the report engine's objects: the print job, the page
// margins, the PDF output, the logo picture and its box, and the shrinking and spacing of texts.
// Stateless; every operation is a static function.
#include "platform/report/Printing.h"

#include <QString>

class QIODevice;

namespace tolv::report {
class Report;
class ImageItem;
class TextItem;
struct Document;
struct FontSpec;
} // namespace tolv::report

namespace tolv::fiscal {

class TFiscalDFeReport;
struct TExpandeLogoMarcaConfig;

// A print job of a report: printer and copies, and the dialogs shown while it runs.
struct TTrabalhoRelatorio
{
    report::PrintOptions Opcoes;
    bool MostrarProgresso = true;
    bool MostrarDialogoImpressao = false;
};

// A PDF output of a report: the file (empty when it goes to a stream) and the progress window.
struct TFiltroPDF
{
    QString NomeArquivo;
    bool MostrarProgresso = true;
};

class TDFeReportFortes
{
public:
    // Progress window by MostraStatus; print dialog only with MostraSetup and no preview; with
    // NumCopias > 0 the named printer (an unknown name leaves the default) and the copies.
    static void AjustarReport(TTrabalhoRelatorio& FReport, const TFiscalDFeReport& AConfig);
    // The report's margins from the printout's.
    static void AjustarMargem(report::Report& FReport, const TFiscalDFeReport& AConfig);
    // The PDF file: trimmed; a name without a folder goes into the base folder; the folder is
    // created. Raises "Erro ao gerar PDF. Arquivo não informado" or "Erro ao gerar PDF.
    // Diretório: <folder> não pode ser criado".
    static void AjustarFiltroPDF(TFiltroPDF& PDFFilter, const TFiscalDFeReport& AConfig, const QString& AFile);
    static void AjustarFiltroStream(TFiltroPDF& PDFFilter, const TFiscalDFeReport& AConfig);
    // Empties a buffer or a file before a PDF is written into it, so it holds that PDF alone.
    static void EsvaziarStream(QIODevice& AStream);
    // Loads the picture file ALogo into the image; false, image cleared, when the name is empty
    // or the file is missing or unreadable. Never raises.
    static bool CarregarLogo(report::ImageItem& ALogoImage, const QString& ALogo);
    // The printout's logo: its file, else its picture bytes.
    static bool CarregarLogo(report::ImageItem& ALogoImage, const TFiscalDFeReport& AConfig);
    // Fit by Dimensionar and Esticar; the box moves to Topo, Esquerda, Altura, Largura only when
    // one of them is above 0.
    static void AjustarLogo(report::ImageItem& ALogoImage, const TExpandeLogoMarcaConfig& APropExpandeLogoMarca);
    // Lowers the text's font by whole points, not below max(TamanhoMinimo, 1), until its whole
    // text fits the frame's width on one line. AUnidade: millimetres per unit of the frame.
    static void DiminuirFonteSeNecessario(report::TextItem& ARLMemo, int TamanhoMinimo, double AUnidade);
    // The scale of the report forms: with AlterarEscalaPadrao, NovaEscala against the screen's
    // pixels per inch (96 without a screen); otherwise 1.
    static double Escala(const TFiscalDFeReport& AConfig);
    // The laid-out pages at that scale: every position, size and font grows or shrinks from the
    // page's top-left corner, as a form scaled as a whole.
    static void AplicarEscala(report::Document& APaginas, const TFiscalDFeReport& AConfig);
    // The "|"-separated text justified to the most characters whose text in AFonte stays
    // narrower than AWidth design pixels.
    static QString EspacejarTextoGrafico(const QString& AText, int AWidth, const report::FontSpec& AFonte);
};

} // namespace tolv::fiscal
