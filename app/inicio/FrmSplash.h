#pragma once
// The start-up window: borderless and centred, the program's name, who makes it, and a progress bar
// that the main window advances through the steps of its creation. Every step waits a moment so the
// user can read it (EsperaEtapaMs; tests set it to 0). It stays above every window while it shows,
// so it leaves the screen by itself when a dialog or box of the start-up shows. The window system
// maps and unmaps it without the window manager, so it is gone on any manager.
#include <QWidget>

class QFrame;
class QLabel;

namespace tolv::app {

class TFrmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmSplash(QWidget* parent = nullptr);
    ~TFrmSplash() override;

    // The splash being shown, if any (cleared when it is destroyed).
    static TFrmSplash* Instancia();

    // The pause after each step, in milliseconds (300 by default).
    static int EsperaEtapaMs();
    static void DefinirEsperaEtapaMs(int AMs);
    // Lets the window paint, then waits EsperaEtapaMs.
    void Esperar();
    // Hidden, and gone from the screen before this returns (the window system told at once).
    void Sair();

    void IniciarCarregamento(int ATotalEtapas);
    void ProximaEtapa(const QString& aMensagem);
    void FinalizarCarregamento(const QString& aMensagem);
    void AtualizarMensagem(const QString& aMensagem);

    int TotalEtapas() const { return FTotalEtapas; }
    int EtapaAtual() const { return FEtapaAtual; }
    int ProgressoAtual() const { return FProgressoAtual; }

    QFrame* pnlTitulo;
    QLabel* LblBarraTitulo;
    QLabel* lblCarregando;
    QLabel* lblVersao;
    QFrame* pnlBarraProgresso;
    QFrame* pnlProgresso;

protected:
    // A dialog or modal window shown while the splash shows: the splash leaves first.
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Mensagem(const QString& aMensagem);
    void DesenharBarra();
    void Repintar();

    int FTotalEtapas = 0;
    int FEtapaAtual = 0;
    int FProgressoAtual = 0;
};

} // namespace tolv::app
