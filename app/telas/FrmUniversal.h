#pragma once
// The base of almost every screen: window set-up by the kind of screen, the logged user, the rights
// question by the screen's permission code, one way to show messages and to log errors and data
// operations, and Esc to leave.
//
// A screen either lives in a tab of the main window's workspace or is shown on its own (usually
// modally). Leaving a hosted screen posts TEventoFecharAba to the main window, which asks the
// screen's close question (closeEvent) and frees the tab with the screen; a screen on its own
// closes its window, and whoever opened it frees it.
//
// Creation runs in two steps: the constructors build the widgets, and FormCreate (virtual, so
// derived screens take part) runs once, at the first show or when GarantirCriado is called.
//
// Keys are seen before the focused control (the platform's key preview): a derived screen says in
// AcaoDaTecla which command a key runs in its current state; such a key also wins over the main
// window's shortcut of the same key. The function keys of the screen in the main window's current
// tab win even while the focus is outside it (on the tab bar), and Tab goes round the controls of
// a hosted screen without leaving it.
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

namespace tolv::app {

enum class TTipoFormulario { tfCadastro, tfConsulta, tfProcesso, tfDashboard };

// Posted by a screen hosted in a workspace tab to the main window, asking it to close that tab (in
// place of the window message WM_FECHAR_ABA). Being posted, the tab closes after the screen's own
// handler has returned.
class TEventoFecharAba : public QEvent
{
public:
    static constexpr QEvent::Type Tipo = QEvent::Type(QEvent::User + 100);

    explicit TEventoFecharAba(QWidget* AAba) : QEvent(Tipo), FAba(AAba) {}
    QWidget* Aba() const { return FAba; } // nullptr when the tab is gone already

private:
    QPointer<QWidget> FAba;
};

// The main window's workspace as the hosted screens need it. The main window implements it and
// passes its events to TratarEventoFecharAba:
//
//   bool TfrmPrincipal::event(QEvent* e) { return TratarEventoFecharAba(e) || QMainWindow::event(e); }
class IHospedeiroAbas
{
public:
    virtual ~IHospedeiroAbas() = default;
    // Closes a tab as the tab menu's "Fechar" does: asks its screen's close question first and
    // keeps the tab when the screen refuses; never closes the dashboard tab.
    virtual void FecharAba(QWidget* AAba) = 0;
    // True when the event was a TEventoFecharAba (then handled).
    bool TratarEventoFecharAba(QEvent* AEvento);
};

class TfrmUniversal : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUniversal(QWidget* parent = nullptr);
    ~TfrmUniversal() override;

    // Sets the screen's kind and permission code, takes the logged user again and re-runs the
    // set-up (ConfigurarFormulario, ConfigurarComponentes).
    virtual void Inicializar(TTipoFormulario ATipoFormulario, const QString& ACodigoFuncionalidade);
    // Runs FormCreate when it has not run yet.
    void GarantirCriado();

    TTipoFormulario TipoFormulario() const { return FTipoFormulario; }
    const QString& CodigoFuncionalidade() const { return FCodigoFuncionalidade; }
    int UsuarioLogado() const { return FUsuarioLogado; } // id of the user at set-up; 0 = nobody

    // Places the screen in a tab of the main window: a plain widget filling `AAba`. Leaving then
    // posts TEventoFecharAba to `AJanelaPrincipal`.
    void HospedarEmAba(QObject* AJanelaPrincipal, QWidget* AAba);
    // Hosted in a tab (and not undocked into a window of its own).
    bool EstaEmAba() const;
    QWidget* Aba() const { return FAba; }

    // The rights question. The kinds "VISUALIZAR"/"VER", "INCLUIR"/"NOVO", "ALTERAR"/"EDITAR",
    // "EXCLUIR"/"DELETAR" and "IMPRIMIR" (any case, blanks around ignored) map to the rights
    // PODE_...; any other kind is refused. Nobody logged in: no; an administrator: yes; a screen
    // without a permission code (or whose code was never set): no; otherwise the user session's
    // rights on the code. Never raises (a failure is logged and answers no).
    bool TemPermissao(const QString& ATipoPermissao);
    // The check of one of the screen's actions (the kinds of DireitosTela.h): true when the user
    // may; otherwise the registers' refusal of that kind is shown as an error and false (the view
    // right's refusal names the screen and the right, MensagemSemAcessoTela).
    bool ExigirPermissao(const QString& ATipoPermissao);
    // The same for a named action ("cancelar a NF-e"): the refusal names the action, the screen and
    // the right it asks for (MensagemSemPermissaoAcao).
    bool ExigirPermissao(const QString& ATipoPermissao, const QString& AAcao);
    // The control (button) of an action that asks for that kind: hidden when the screen opens for
    // a user without it. The action itself still checks (ExigirPermissao), keys included.
    void PermissaoDoControle(QWidget* AControle, const QString& ATipoPermissao);
    // Whether the screen may open for the logged user (DireitosTela.h: PodeAbrirTela with the
    // screen's permission code). Asked once, when the screen is first shown: a refusal names the
    // screen and the right it asks for (MensagemSemAcessoTela), and the screen never shows (a
    // modal one ends rejected, a hosted one has its tab closed).
    bool ConferirAcesso();
    bool PodeVisualizar() { return TemPermissao(QStringLiteral("VISUALIZAR")); }
    bool PodeIncluir() { return TemPermissao(QStringLiteral("INCLUIR")); }
    bool PodeAlterar() { return TemPermissao(QStringLiteral("ALTERAR")); }
    bool PodeExcluir() { return TemPermissao(QStringLiteral("EXCLUIR")); }
    bool PodeImprimir() { return TemPermissao(QStringLiteral("IMPRIMIR")); }
    // The right a kind maps to ("PODE_VISUALIZAR", ...); empty for an unknown kind.
    static QString DireitoDoTipo(const QString& ATipoPermissao);

    // The opening check (ConferirAcesso) before the screen shows or runs modally.
    void setVisible(bool AVisivel) override;
    int exec() override;

    // A message headed by the screen's caption (TituloMensagem), by kind: "ERRO", "AVISO",
    // "SUCESSO", "ATENCAO" (any case); any other kind informs. Never raises.
    void ExibirMensagem(const QString& AMensagem, const QString& ATipo);
    // The screen's caption as the heading of its messages; empty (the kind's own heading) while
    // the caption is the base's default or a class name, which say nothing to the user.
    QString TituloMensagem() const;
    // The component name, else the class name, else "FormularioDesconhecido".
    QString ObterNomeFormulario() const;
    // The executable's file name without ".exe" (any case), else "SistemaDesconhecido".
    static QString ObterModuloSistema();
    static QString NomeDoModulo(const QString& AArquivo);

    // The screen's C++ class name, without namespaces.
    QString NomeDaClasse() const;

    // Leaves the screen: a hosted one has the main window close its tab, any other closes.
    void Sair();
    // Closes the screen's window.
    void actSairExecute() { close(); }
    // The main window asked for the screen again while its tab was open (a menu or key opening
    // it); nothing by default, a list screen reads its rows again.
    virtual void Reaberta() {}

protected:
    // Once per screen: the logged user, the window set-up and the components' set-up. Derived
    // screens that override it call the base first.
    virtual void FormCreate();
    // Every time the screen is shown.
    virtual void FormShow() {}
    // Window set-up by kind: tfCadastro centred; tfProcesso centred with a fixed-size dialog
    // border; tfDashboard maximized; tfConsulta nothing.
    virtual void ConfigurarFormulario();
    virtual void ConfigurarComponentes() {}
    // Passes a data operation to the log with the logged user; failures are swallowed.
    virtual void RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                                   const QString& AValoresAntigos, const QString& AValoresNovos);
    // Logs an error of this screen (level critical); failures are swallowed.
    virtual void RegistrarErro(const QString& AAcao, const QString& ADetalhes);

    // The command a key runs in the screen's current state; none (empty) for a key the screen
    // leaves to its controls. The base takes Esc to leave.
    using TAcaoTecla = std::function<void()>;
    virtual TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    QString FCodigoFuncionalidade;
    TTipoFormulario FTipoFormulario = TTipoFormulario::tfCadastro;
    int FUsuarioLogado = 0;

private:
    // The refusal of the view right, headed by the screen's caption (its code without one).
    void RecusarAcesso();
    // The key preview: runs the screen's command for a key; failures are ignored.
    bool FormKeyDown(QKeyEvent* AEvento, bool AExecutar);
    // A function key on a control of this window outside any screen while this screen is the
    // one shown in its tab.
    bool TeclaDaAbaAtual(QWidget* AAlvo, const QKeyEvent* AEvento) const;
    void Centralizar();

    static int ObterUsuarioID();

    enum class TAcesso { NaoConferido, Permitido, Negado };

    bool FCriado = false;
    TAcesso FAcesso = TAcesso::NaoConferido;
    QList<std::pair<QPointer<QWidget>, QString>> FControlesComPermissao;
    bool FCentralizar = true; // the design default: centred on the screen
    bool FJaExibido = false;
    QPointer<QObject> FJanelaPrincipal;
    QPointer<QWidget> FAba;
};

} // namespace tolv::app
