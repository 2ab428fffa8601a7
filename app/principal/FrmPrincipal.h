#pragma once
// The main window: its workspace and its shutdown. The program's start-up, which prepares it and
// shows it, is TInicioSistema (app/inicio).
//
// Workspace: one tab per screen class (a second request activates it), numbered captions when a
// class has several, closing one tab or all but one (the dashboard tab is never closed), undocking
// a tab's screen into a window of its own, the tab pop-up menu, and the close request a hosted
// screen posts (TEventoFecharAba). Screens are found by class name in RegistroTelas(); a menu action
// whose screen is not registered is disabled.
//
// Keys: the menu shortcuts (F5 to F11, Ctrl+C/D/E, Ctrl+F4, Ctrl+Shift+F4, Alt+F4) work anywhere in
// the window, also inside a hosted screen. A key that the focused screen takes for itself in its
// current state wins (a register's F5 save, F6 search and F7 history: TfrmUniversal::AcaoDaTecla),
// and so does a function key of the current tab's screen while the focus is on the tab bar; a text
// field keeps its standard editing keys (Ctrl+C copies inside an edit instead of opening the
// customers).
//
// Closing asks "Deseja sair do sistema?..."; yes runs FinalizarSistema (FinalizacaoSistema.h). The
// window manager's close while a screen of its own is open over the window (the checkout) is
// honoured too (PedidoFecharJanela).
#include "app/log/AgendaManutencaoLog.h"
#include "app/telas/FrmUniversal.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;

namespace tolv::app {

class TdmConexao;
class TPedidoFecharJanela;

// How a menu action opens its screen.
enum class TModoAbertura { maAba, maModal, maPDV, maNenhum };

// One row of the table of menu actions.
struct TDefinicaoAcao
{
    QString Nome;      // "AcPDV"
    QString Legenda;   // "PDV"
    QKeySequence Atalho;
    QString Classe;    // the screen's class name; empty for an action that opens nothing
    TModoAbertura Modo = TModoAbertura::maNenhum;
    QString Titulo;    // the title its failures are reported with
};

// The 45 actions of the main window, in the order of the table.
const QList<TDefinicaoAcao>& DefinicoesAcoes();

class TfrmPrincipal : public QMainWindow, public IHospedeiroAbas
{
    Q_OBJECT

public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    // Frees the tabs and the data modules (FormDestroy).
    ~TfrmPrincipal() override;

    // The main window of the process, or nullptr.
    static TfrmPrincipal* Instancia();

    // True once a forced end ran.
    bool Encerrado() const { return FEncerrado; }
    // The exit code of a forced end: 0 for a quiet one (login or register cancelled), 1 after an error.
    int CodigoSaida() const { return FCodigoSaida; }
    void DefinirCodigoSaida(int ACodigo) { FCodigoSaida = ACodigo; }

    // ---- what the start-up prepares (TInicioSistema) ----
    void ConfigurarFormatos();
    void ConfigurarPageControl();
    // The connection module and the registered data modules, owned by the window.
    void CriarDataModules();
    void CriarAbaDashboard();
    void AtualizarStatusConexao();
    void AtualizarInfoSistema();
    // Gives every tool button under AParent the hover colours of the toolbars.
    static void ConfigurarSpeedButtons(QWidget* AParent);

    // ---- shutdown ----
    void Sair1Click() { close(); }
    void FinalizarSistema();
    void ForcarFechamento();
    // A system signal (SIGTERM, SIGINT, SIGHUP): the shutdown steps without the exit question, exit
    // code 0.
    void EncerrarPorSinal(int ASinal);
    // The window manager's close of the window while a screen opened over it (AbrirFormularioModal:
    // the checkout) is open, which the system itself never delivers (TPedidoFecharJanela). Held
    // while an operation waits for SEFAZ and writes its answer (TRetencao). Then that screen is
    // closed as its own close does it (the checkout asks about the open sale there), and once it
    // has gone the window closes as always ("Deseja sair do sistema?"). A screen that stays open
    // (the sale kept) ends the request; so does a box or dialog open over the screen, which the
    // close would answer for the user.
    void PedidoFecharJanela();

    // ---- timers ----
    void Timer2Timer(); // the update check, once
    void Timer3Timer(); // the log maintenance, once a day
    TAgendaManutencaoLog& AgendaManutencao() { return FAgendaManutencao; }

    // ---- workspace ----
    void AbrirFormularioAba(const QString& AClasse, const QString& ATitulo);
    // The hosting steps; returns the screen (an existing one when its tab was only activated), or
    // nullptr when the logged user may not open it (no tab is made).
    QWidget* AbrirFormularioEmAba(const QString& AClasse, int AIndiceImagem);
    void AbrirFormularioModal(const QString& AClasse, const QString& ATitulo);
    QWidget* LocalizarAba(const QString& AClasse) const;
    int ContarInstancias(const QString& AClasse) const;
    void NumerarAbas(const QString& AClasse);
    void FecharAba(QWidget* AAba) override;
    void FecharAba(QWidget* AAba, bool ATodasExcetoEssa);
    void PageControlChange();
    void mnuFecharClick();
    void mnuFecharTodasClick();
    void mnuFecharTodasExcetoEssaClick();
    void mnuDesacoplarFormularioClick();
    void DesacoplarAba(QWidget* AAba);
    void AbrirPDV();
    void mnuRelEstoqueClick();
    // The screen hosted in a tab (its first child that is a screen), or nullptr.
    static QWidget* TelaDaAba(QWidget* AAba);
    // The class name the tab was opened for; empty for the dashboard tab.
    static QString ClasseDaAba(QWidget* AAba);

    // Enables each action whose screen is registered (called at creation and at start-up).
    void AtualizarAcoes();
    // The action of that name ("AcCliente", "mnuRelEstoque", "mnuFechar", ...), or nullptr.
    QAction* Acao(const QString& ANome) const;

    const QString& CaptionAplicacao() const { return FCaptionAplicacao; }
    QWidget* Dashboard() const { return FDashboard; }

    QTabWidget* PageControl;
    QWidget* FTabDashboard = nullptr;
    QMenu* PopupMenuPrincipal;
    QToolBar* ToolBarSuperior;
    QToolBar* ToolBarInferior;
    QLabel* LblEmpresa;
    QLabel* LblUsuario;
    QLabel* lblStatus;
    QTimer* Timer2;
    QTimer* Timer3;

protected:
    bool event(QEvent* AEvento) override;
    // FormCloseQuery and FormClose.
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void CriarAcoes();
    void CriarMenu();
    void CriarBarras();
    void CriarBarraStatus();
    void ExecutarAcao(const TDefinicaoAcao& ADefinicao);
    QList<QWidget*> Abas() const;

    QString FCaptionAplicacao;
    std::unique_ptr<TdmConexao> FdmConexao;
    std::vector<std::unique_ptr<QObject>> FModulos;
    QPointer<QWidget> FDashboard;
    QPointer<QWidget> FTelaModal; // the screen AbrirFormularioModal runs, while it runs
    std::unique_ptr<TPedidoFecharJanela> FPedidoFechar;
    TAgendaManutencaoLog FAgendaManutencao;
    bool FEncerrado = false;
    bool FFinalizando = false;
    int FCodigoSaida = 0;
};

// The main window of the process (frmPrincipal), or nullptr.
TfrmPrincipal* frmPrincipal();

} // namespace tolv::app
