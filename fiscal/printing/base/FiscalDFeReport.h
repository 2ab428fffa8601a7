#pragma once
// The settings every fiscal printout shares: printer, copies, preview and dialogs, the PDF folder
// and file name, the logo, the footer texts, margins, number formats and the logo box. The
// printouts derive from it (through TFiscalDFeDANFeReport) and read these settings when they print.
#include "fiscal/printing/base/CasasDecimais.h"
#include "fiscal/printing/base/ExpandeLogoMarcaConfig.h"

#include <QByteArray>
#include <QString>

namespace tolv::fiscal {

class TFiscalDFeReport
{
public:
    TFiscalDFeReport();
    virtual ~TFiscalDFeReport();
    TFiscalDFeReport(const TFiscalDFeReport&) = delete;
    TFiscalDFeReport& operator=(const TFiscalDFeReport&) = delete;

    QString Impressora;          // empty: the default printer
    bool MostraPreview = true;   // the preview window instead of printing directly
    bool MostraSetup = false;    // the print dialog (only without preview)
    bool MostraStatus = true;    // the engine's progress window
    bool UsaSeparadorPathPDF = false; // PathPDF completed per document (ComplementarPathPDF)
    QString Sistema = QStringLiteral("Tolv ERP Fiscal"); // footer: the issuing system
    QString Usuario;             // footer: operator
    QString Site;                // footer: web address
    QString Email;               // footer: e-mail address
    double MargemInferior = 8.0; // millimetres
    double MargemSuperior = 8.0;
    double MargemEsquerda = 6.0;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false; // the logo takes the whole issuer box
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;         // pixels per inch of the forms when AlterarEscalaPadrao is set
    bool FormularioContinuo = false;
    // Position in the component's event list of the event a one-event PDF is written for.
    int IndexImpressaoEventosIndividual = 0;

    TCasasDecimais& CasasDecimais() { return FCasasDecimais; }
    const TCasasDecimais& CasasDecimais() const { return FCasasDecimais; }
    TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() { return FExpandeLogoMarcaConfig; }
    const TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() const { return FExpandeLogoMarcaConfig; }

    // Copies; a negative value is ignored.
    int NumCopias() const { return FNumCopias; }
    void setNumCopias(int Value);

    // The PDF folder, always ending in '/': the stored folder, else <base>/pdf/; completed per
    // document by ComplementarPathPDF when UsaSeparadorPathPDF is set. Reading never changes it.
    QString PathPDF() const;
    // A value with a file name gives that name to NomeDocumento and keeps its folder; an empty
    // folder leaves the stored one.
    void setPathPDF(const QString& Value);
    // The PDF file name. A value with a folder gives that folder to PathPDF; a name without an
    // extension gets ".pdf"; an empty value leaves the stored name.
    QString NomeDocumento() const { return FNomeDocumento; }
    void setNomeDocumento(const QString& Value);

    // Full name of the last PDF written (several names on separate lines).
    QString ArquivoPDF() const { return FArquivoPDF; }

    // The logo: a picture file, or the picture's own bytes (the company's stored logo). Setting
    // one clears the other.
    QString Logo() const { return FLogo; }
    void setLogo(const QString& Value);
    QByteArray LogoImagem() const { return FLogoImagem; }
    void setLogoImagem(const QByteArray& Value);

    // The folder of the document now being written; the base returns it unchanged.
    virtual QString ComplementarPathPDF(const QString& ADiretorio) const;
    // A quantity: with decimals when it has a fraction or dForcarDecimais is set (MaskqCom, or
    // qCom decimals), else its integer digits alone ("3", "1500").
    virtual QString FormatarQuantidade(double dValor, bool dForcarDecimais) const;
    // A unit value, always with decimals (MaskvUnCom, or vUnCom decimals).
    virtual QString FormatarValorUnitario(double dValor) const;
    // A rate (MaskAliquota, or Aliquota decimals).
    virtual QString FormatarAliquota(double dValor) const;

protected:
    void setArquivoPDF(const QString& Value) { FArquivoPDF = Value; }

private:
    TCasasDecimais FCasasDecimais;
    TExpandeLogoMarcaConfig FExpandeLogoMarcaConfig;
    int FNumCopias = 1;
    QString FPathPDF;
    QString FNomeDocumento;
    QString FArquivoPDF;
    QString FLogo;
    QByteArray FLogoImagem;
};

} // namespace tolv::fiscal
