#pragma once
// The wait window of long operations: borderless, 700 x 95, a blue title bar, the status text and a
// progress bar (hidden unless the operation advances it). One instance for the whole program,
// created on first use and kept.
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

    QWidget* pnlTitulo;
    QFrame* frmTitulo;
    QLabel* lblTitulo;
    QLabel* lblStatus;
    QProgressBar* pgbStatus;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tolv::app
