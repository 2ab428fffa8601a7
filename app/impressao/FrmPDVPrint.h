#pragma once
// The receipt preview of the point of sale ("Imprimir"): any receipt text built elsewhere, printed
// on the terminal's receipt printer or on a printer of the system, or saved to a text file.
#include "app/utilitarios/ModeloPosPrinter.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QTextEdit;

namespace tolv::app {

class TFrmPDVPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPDVPrint(QWidget* AProprietario = nullptr);

    // The toolbox's receipt window (app::DefinirVisualizadorPDV): the lines shown modally, through
    // the presenter, prepared for that printer.
    static void Visualizar(TPosPrinterModelo AModelo, const QString& APorta, const QStringList& ATexto);

    // Appends one whole receipt to the preview and applies Alinhamento.
    void Adicionar(const QString& aTexto);
    QString Texto() const;

    // The preview on the receipt printer: one copy, the printer deactivated in every case.
    void ImprimirPos(const QString& aPorta, TPosPrinterModelo aModelo);
    // The preview on a printer of the system, after its print dialog unless ImpressaoDireta.
    void ImprimirWindows(const QString& aTitulo);
    // Nothing for an empty preview; else by "Local de impressão". Errors pass to the caller.
    void Imprimir();
    // The preview saved to the file the user picks (default extension txt).
    void Salvar();

    QString TituloDocumento = QStringLiteral("Titulo do Documento");
    int Copias = 1;
    bool ImpressaoDireta = false;
    Qt::Alignment Alinhamento = Qt::AlignLeft;
    TPosPrinterModelo FModelo = TPosPrinterModelo::ppEscPosEpson;
    QString FPorta = QStringLiteral("RAW:EPSON TM-T20 Receipt");
    QString FTexto;

    QTextEdit* MemoPreview = nullptr;
    QComboBox* CbLocalImpressao = nullptr; // 0 "PDV (Impressora Não Fiscal)", 1 "Windows (você escolhe a impressora)"

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    bool tratarTecla(QKeyEvent* AEvento);
    void aplicarAlinhamento();
    void comando(void (TFrmPDVPrint::*AAcao)());
};

} // namespace tolv::app
