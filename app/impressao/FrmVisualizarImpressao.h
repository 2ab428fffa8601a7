#pragma once
// The voucher preview ("Visualizar Impressão"): a titled text shown read-only, printed on the
// receipt printer (F2) or a printer of the system, or saved to a text file (F3).
#include "app/utilitarios/ModeloPosPrinter.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateTime;
class QLabel;
class QPlainTextEdit;

namespace tolv::app {

class TFrmVisualizarImpressao : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmVisualizarImpressao(QWidget* AProprietario = nullptr);

    // Creates the window with that title, text and receipt printer, shows it modally (through the
    // presenter) and frees it.
    static void Visualizar(const QString& ATitulo, const QString& ATexto, TPosPrinterModelo AModeloPos,
                           const QString& APortaPos);

    void AdicionarTexto(const QString& ATexto); // appends one line (or several, by line breaks)
    void LimparTexto();
    QString Texto() const;

    QString FTitulo = QStringLiteral("Visualizar Impressão");
    TPosPrinterModelo FModeloPosPrinter = TPosPrinterModelo::ppEscPosEpson;
    QString FPortaPosPrinter = QStringLiteral("RAW:EPSON TM-T20 Receipt");

    // F2: the text on the chosen printer; messages for an empty text, success and errors.
    void Imprimir();
    // F3: the text saved to a file the user picks (default extension txt).
    void Salvar();
    // FTitulo + "_" + the time as "yyyyMMdd_hhmmss" + ".txt".
    QString NomeArquivoProposto(const QDateTime& AAgora) const;

    QComboBox* CbTipoImpressao = nullptr; // 0 "Impressora Não Fiscal (Cupom)", 1 "Impressora Windows (A4)"
    QPlainTextEdit* MemoTexto = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    bool tratarTecla(QKeyEvent* AEvento);
    void imprimirWindows();

    QLabel* FLblTitulo = nullptr;
};

} // namespace tolv::app
