#pragma once
// The wait window of long operations: borderless, 700 x 95, a blue title bar, the status text and a
// progress bar (hidden unless the operation advances it). One instance for the whole program,
// created on first use and kept. It belongs to the screen that waits: a tool window of that
// screen's window, which the window manager keeps above it, centred on it.
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

namespace tolv::app {

class TFrmStatus : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmStatus(QWidget* parent = nullptr);

    // The program's wait window, created when first asked for.
    static TFrmStatus* Instancia();
    // The wait window when it was created already, else nullptr.
    static TFrmStatus* InstanciaExistente();

    // The screen the waits of an operation belong to (TEsperaSefaz sets it for its life); returns
    // the one it replaces. Null: the active dialog or window at each wait.
    static QWidget* DefinirTela(QWidget* ATela);
    // The window the wait window shows over now: the screen set, else the active modal dialog,
    // else the active window (never the wait window itself); null when there is none.
    static QWidget* TelaDaEspera();
    // Makes the wait window a tool window of ATela's window (a top-level one when null).
    void Sobre(QWidget* ATela);

    QWidget* pnlTitulo;
    QFrame* frmTitulo;
    QLabel* lblTitulo;
    QLabel* lblStatus;
    QProgressBar* pgbStatus;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tolv::app
