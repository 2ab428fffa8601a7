/*
 * Gives screens a common life: they are created on first show, checked for access before becoming
 * visible, run as a window or as a page in the main window's tab, and turn keys into commands.
 * Showing goes from setVisible or exec through ConferirAcesso to showEvent, which runs FormCreate
 * once and then FormShow. Keys arrive through a filter on the whole application and pass
 * FormKeyDown to AcaoDaTecla. FCodigoFuncionalidade must be set before the first show, because the
 * access answer is kept from then on. FJanelaPrincipal and FAba decide whether Sair closes a
 * window or asks the host to close the tab.
 */
#include "app/telas/FrmUniversal.h"

#include "app/log/GerenciadorLog.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/DireitosTela.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace tolv::app {

namespace {

QString mensagemDe(const std::exception& erro)
{
    // The bytes of what() are taken as UTF-8, so accents come out right only if the exception's
    // text was written in that encoding.
    return QString::fromUtf8(erro.what());
}

// The caption a screen has until it names itself.
const QString kTituloPadrao = QStringLiteral("Formulário Universal");

} // namespace

// The receiving end of the event that Sair posts. True means the event was a tab-closing one and
// is consumed, even when it carries no tab.
bool IHospedeiroAbas::TratarEventoFecharAba(QEvent* AEvento)
{
    // The type test must come before the static_cast below, which checks nothing itself.
    if (!AEvento || AEvento->type() != TEventoFecharAba::Tipo)
        return false;
    if (QWidget* aba = static_cast<TEventoFecharAba*>(AEvento)->Aba())
        FecharAba(aba);
    return true;
}

TfrmUniversal::TfrmUniversal(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(kTituloPadrao);
    QPalette cores = palette();
    cores.setColor(QPalette::Window, Qt::white);
    setPalette(cores);
    // Once it is a child inside a tab, a widget paints its own background only with this set; the
    // white would otherwise be lost there.
    setAutoFillBackground(true);
    QFont fonte = font();
    fonte.setFamilies({QStringLiteral("Segoe UI")});
    setFont(fonte);
    FUsuarioLogado = ObterUsuarioID();
    // Being on the application, the filter sees keys sent to any widget, also those of other
    // screens; eventFilter sorts out which ones belong here. Qt drops the filter when the screen
    // is destroyed.
    qApp->installEventFilter(this);
}

TfrmUniversal::~TfrmUniversal() = default;

void TfrmUniversal::GarantirCriado()
{
    if (FCriado)
        return;
    // Set before FormCreate, so a show event arriving while it runs does not start it again. A
    // creation that failed is not repeated either.
    FCriado = true;
    FormCreate();
}

// Runs from the first show and not from the constructor, so the overrides of the derived screen
// are reached and NomeDaClasse sees the final type. A std::exception is logged first and then
// shown, with a plainer message if the first one fails, and does not go on into the show event.
void TfrmUniversal::FormCreate()
{
    try {
        if (objectName().isEmpty()) { // the component name a designed form gets: its class without the T
            QString nome = NomeDaClasse();
            // For example, TFrmCadMarcas becomes FrmCadMarcas.
            if (nome.startsWith(QLatin1Char('T')))
                nome.remove(0, 1);
            setObjectName(nome);
        }
        FUsuarioLogado = ObterUsuarioID();
        ConfigurarFormulario();
        ConfigurarComponentes();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_ABRIR_FORMULARIO"), mensagemDe(erro));
        try {
            TSistemaMensagens::TratarErro(erro, QStringLiteral("FormCreate - ") + ObterNomeFormulario(), true);
        } catch (...) {
            try {
                TSistemaMensagens::Erro(QStringLiteral("Erro ao abrir formulário: ") + mensagemDe(erro));
            } catch (...) {
            }
        }
    }
}

// FormCreate runs both configuration steps again at the first show, so overrides of them must bear
// being run more than once.
void TfrmUniversal::Inicializar(TTipoFormulario ATipoFormulario, const QString& ACodigoFuncionalidade)
{
    FTipoFormulario = ATipoFormulario;
    FCodigoFuncionalidade = ACodigoFuncionalidade;
    FUsuarioLogado = ObterUsuarioID();
    ConfigurarFormulario();
    ConfigurarComponentes();
}

void TfrmUniversal::ConfigurarFormulario()
{
    try {
        switch (FTipoFormulario) {
        case TTipoFormulario::tfCadastro:
            FCentralizar = true;
            break;
        case TTipoFormulario::tfProcesso:
            FCentralizar = true;
            setSizeGripEnabled(false);
            // Flags and window states concern top-level windows only; a screen in a tab takes its
            // size from the tab's layout.
            if (isWindow())
                setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
            break;
        case TTipoFormulario::tfDashboard:
            if (isWindow())
                setWindowState(windowState() | Qt::WindowMaximized);
            break;
        case TTipoFormulario::tfConsulta:
            break;
        }
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CONFIGURAR_FORMULARIO"), mensagemDe(erro));
    }
}

void TfrmUniversal::HospedarEmAba(QObject* AJanelaPrincipal, QWidget* AAba)
{
    FJanelaPrincipal = AJanelaPrincipal;
    FAba = AAba;
    // Host and tab are already stored at this point, so a screen that is itself the tab page still
    // counts as hosted, without being put inside itself.
    if (!AAba || AAba == this)
        return;
    // The Qt::Widget flag takes away the dialog's window nature. Without it the screen would stay
    // a separate window even with a parent, and EstaEmAba would answer false.
    setParent(AAba, Qt::Widget);
    if (!AAba->layout()) {
        auto* encaixe = new QVBoxLayout(AAba);
        encaixe->setContentsMargins(0, 0, 0, 0);
    }
    AAba->layout()->addWidget(this);
}

bool TfrmUniversal::EstaEmAba() const
{
    return FJanelaPrincipal && FAba && !isWindow();
}

void TfrmUniversal::Sair()
{
    // Posted, not sent: the tab is closed when control is back in the event loop, so the command
    // that called Sair finishes first. The event queue owns the event and deletes it.
    if (EstaEmAba())
        QCoreApplication::postEvent(FJanelaPrincipal, new TEventoFecharAba(FAba));
    else
        close();
}

// ---- rights ----

int TfrmUniversal::ObterUsuarioID()
{
    try {
        return SessaoUsuario().UsuarioID();
    } catch (...) {
        // With no session to read, the user is 0, and log entries made then carry that number.
        return 0;
    }
}

QString TfrmUniversal::DireitoDoTipo(const QString& ATipoPermissao)
{
    // The qualifier picks the free function; without it the method would call itself.
    return app::DireitoDoTipo(ATipoPermissao);
}

bool TfrmUniversal::TemPermissao(const QString& ATipoPermissao)
{
    return TemPermissaoTela(FCodigoFuncionalidade, ATipoPermissao);
}

namespace {

// The user as the database holds it now: blocked, deactivated or deleted on another terminal since
// the login stops here, in words, under the screen's name. Read once per check.
bool UsuarioEmVigor(const QString& ATela)
{
    // An empty answer means the user is still in force; otherwise it holds the refusal text.
    // Failing to show that text does not change the result, which stays false.
    const auto recusa = RecusaUsuario();
    if (!recusa)
        return true;
    try {
        TSistemaMensagens::Erro(*recusa, ATela);
    } catch (...) {
    }
    return false;
}

} // namespace

// The right to view is refused in terms of the screen, so it goes to the other overload; any other
// right is refused with the action named in AAcao.
bool TfrmUniversal::ExigirPermissao(const QString& ATipoPermissao, const QString& AAcao)
{
    if (DireitoDoTipo(ATipoPermissao) == QLatin1String("PODE_VISUALIZAR"))
        return ExigirPermissao(ATipoPermissao);
    return ExigirPermissaoAcao(FCodigoFuncionalidade, ATipoPermissao, AAcao,
                               TituloMensagem().isEmpty() ? FCodigoFuncionalidade.trimmed() : TituloMensagem());
}

bool TfrmUniversal::ExigirPermissao(const QString& ATipoPermissao)
{
    // The user's state comes before the right, so a refused user gets that one message and the
    // right is not looked at.
    if (!UsuarioEmVigor(TituloMensagem().isEmpty() ? FCodigoFuncionalidade.trimmed() : TituloMensagem()))
        return false;
    if (TemDireitoTela(FCodigoFuncionalidade, ATipoPermissao))
        return true;
    if (DireitoDoTipo(ATipoPermissao) == QLatin1String("PODE_VISUALIZAR"))
        RecusarAcesso();
    else
        ExibirMensagem(MensagemSemPermissao(ATipoPermissao), QStringLiteral("ERRO"));
    return false;
}

void TfrmUniversal::RecusarAcesso()
{
    // Named, with the right it asks for, also where the screen is opened from another one (the
    // checkout's keys).
    const QString tela = TituloMensagem().isEmpty() ? FCodigoFuncionalidade.trimmed() : TituloMensagem();
    try {
        TSistemaMensagens::Erro(MensagemSemAcessoTela(tela), tela);
    } catch (...) {
    }
}

// Only notes the control; ConferirAcesso does the hiding, once. Controls must therefore be
// registered before the first show.
void TfrmUniversal::PermissaoDoControle(QWidget* AControle, const QString& ATipoPermissao)
{
    FControlesComPermissao.append({AControle, ATipoPermissao});
}

// Decides once and keeps the answer: later shows neither read the rights again nor repeat the
// refusal, and a denied screen stays denied for its lifetime.
bool TfrmUniversal::ConferirAcesso()
{
    if (FAcesso != TAcesso::NaoConferido)
        return FAcesso == TAcesso::Permitido;
    const std::optional<QString> recusaUsuario = RecusaUsuario();
    // The short circuit skips PodeAbrirTela for a refused user. The answer is stored before any
    // message appears, so a show attempted meanwhile finds it decided.
    FAcesso = !recusaUsuario && PodeAbrirTela(FCodigoFuncionalidade) ? TAcesso::Permitido : TAcesso::Negado;
    if (FAcesso == TAcesso::Negado) {
        if (recusaUsuario) {
            const QString tela = TituloMensagem().isEmpty() ? FCodigoFuncionalidade.trimmed() : TituloMensagem();
            try {
                TSistemaMensagens::Erro(*recusaUsuario, tela);
            } catch (...) {
            }
        } else {
            RecusarAcesso();
        }
        if (EstaEmAba())
            Sair(); // its tab goes too
        return false;
    }
    // The rights were just read with the opening's check.
    for (const auto& [controle, tipo] : FControlesComPermissao)
        if (controle && !TemDireitoTela(FCodigoFuncionalidade, tipo))
            controle->setVisible(false);
    return true;
}

// show() and open() also come through here, so a denied screen stays hidden whichever is used.
// Hiding needs no check.
void TfrmUniversal::setVisible(bool AVisivel)
{
    if (AVisivel && !ConferirAcesso())
        return;
    QDialog::setVisible(AVisivel);
}

int TfrmUniversal::exec()
{
    // Checked here as well as in setVisible: QDialog::exec would otherwise start its event loop
    // for a dialog that never appears, leaving the user nothing to end it with.
    if (!ConferirAcesso()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// ---- messages and logs ----

void TfrmUniversal::ExibirMensagem(const QString& AMensagem, const QString& ATipo)
{
    try {
        // Upper case makes "erro" and "ERRO" the same; an unknown kind is shown as plain
        // information.
        const QString tipo = ATipo.toUpper();
        const QString titulo = TituloMensagem();
        if (tipo == QLatin1String("ERRO"))
            TSistemaMensagens::Erro(AMensagem, titulo);
        else if (tipo == QLatin1String("AVISO"))
            TSistemaMensagens::Avisar(AMensagem, titulo);
        else if (tipo == QLatin1String("SUCESSO"))
            TSistemaMensagens::Sucesso(AMensagem, titulo);
        else if (tipo == QLatin1String("ATENCAO"))
            TSistemaMensagens::Atencao(AMensagem, titulo);
        else
            TSistemaMensagens::Informar(AMensagem, titulo);
    } catch (...) {
        try {
            TSistemaMensagens::Erro(AMensagem);
        } catch (...) {
        }
    }
}

// Empty when the caption is just the default, the class name or the object name, so that callers
// can put the functionality code in its place. "Marcas" is returned as it is, "FrmCadMarcas" on a
// form of that name is not.
QString TfrmUniversal::TituloMensagem() const
{
    const QString titulo = windowTitle().trimmed();
    if (titulo.isEmpty() || titulo == kTituloPadrao || titulo == NomeDaClasse()
        || titulo == objectName())
        return {};
    return titulo;
}

QString TfrmUniversal::ObterNomeFormulario() const
{
    try {
        if (!objectName().isEmpty())
            return objectName();
        const QString classe = NomeDaClasse();
        if (!classe.isEmpty())
            return classe;
    } catch (...) {
    }
    return QStringLiteral("FormularioDesconhecido");
}

QString TfrmUniversal::NomeDaClasse() const
{
    // The dynamic type, so a screen class without Q_OBJECT still gives its own name.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates the text with malloc, hence std::free as the deleter. If it fails,
    // the meta-object's name is used, which for a class without Q_OBJECT is that of its nearest
    // base having one.
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    const QString completo = status == 0 && nome ? QString::fromLatin1(nome.get())
                                                 : QString::fromLatin1(metaObject()->className());
    // Keeps what follows the last "::", so tolv::app::TFrmCadMarcas gives TFrmCadMarcas.
    return completo.section(QStringLiteral("::"), -1);
}

QString TfrmUniversal::NomeDoModulo(const QString& AArquivo)
{
    QString nome = QFileInfo(AArquivo).fileName();
    // Loja.EXE gives Loja; a name that is empty, or nothing but the extension, falls to the fixed
    // text below.
    if (nome.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        nome.chop(4);
    return nome.isEmpty() ? QStringLiteral("SistemaDesconhecido") : nome;
}

QString TfrmUniversal::ObterModuloSistema()
{
    try {
        return NomeDoModulo(QCoreApplication::applicationFilePath());
    } catch (...) {
        return QStringLiteral("SistemaDesconhecido");
    }
}

void TfrmUniversal::RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                                      const QString& AValoresAntigos, const QString& AValoresNovos)
{
    // A log that cannot be written is passed over in silence, so it does not make the logged
    // operation look failed to the caller.
    try {
        TGerenciadorLog::LogarOperacao(ObterUsuarioID(), ATabela, AOperacao, ARegistroID, AValoresAntigos,
                                       AValoresNovos);
    } catch (...) {
    }
}

void TfrmUniversal::RegistrarErro(const QString& AAcao, const QString& ADetalhes)
{
    try {
        TGerenciadorLog::LogarSistema(ObterUsuarioID(), ObterModuloSistema(), ObterNomeFormulario(), AAcao, ADetalhes,
                                      TNivelLog::nlCritico);
    } catch (...) {
    }
}

// ---- showing and keys ----

void TfrmUniversal::showEvent(QShowEvent* event)
{
    // Creation comes first because it sets FCentralizar, which the centring below reads.
    GarantirCriado();
    // Centred on the first show only, so a window the user has moved stays put when shown again.
    // FormShow, in contrast, runs at every show event and must bear repetition.
    if (!FJaExibido) {
        FJaExibido = true;
        if (FCentralizar && isWindow())
            Centralizar();
    }
    QDialog::showEvent(event);
    FormShow();
}

void TfrmUniversal::Centralizar()
{
    if (QScreen* tela = screen()) {
        // The frame, title bar included, is what gets centred, and move() also places the frame.
        // An 800 x 600 frame in a free area of 1920 x 1040 starting at 0,0 goes to 560,220.
        QRect area = frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        move(area.topLeft());
    }
}

// Returns the command without running it; an empty one means the key is not the screen's. It can
// be asked twice for one key press, so overrides must do their work inside the returned function.
TfrmUniversal::TAcaoTecla TfrmUniversal::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is ignored, but Shift, Ctrl or Alt with Esc leaves the key alone.
    if (ATecla == Qt::Key_Escape && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier)
        return [this] { Sair(); };
    return {};
}

// With AExecutar false it only claims the key. A command that raises still counts as having taken
// it, and the exception stops here instead of crossing Qt's event delivery.
bool TfrmUniversal::FormKeyDown(QKeyEvent* AEvento, bool AExecutar)
{
    TAcaoTecla acao;
    try {
        acao = AcaoDaTecla(AEvento->key(), AEvento->modifiers());
    } catch (...) {
        return false;
    }
    if (!acao)
        return false;
    AEvento->accept();
    if (AExecutar) {
        try {
            acao();
        } catch (...) {
        }
    }
    return true;
}

// Lets function keys reach the hosted screen while the focus is elsewhere in the main window, such
// as on its tab bar. Esc is outside the F1 to F35 range and so needs the focus inside the screen.
bool TfrmUniversal::TeclaDaAbaAtual(QWidget* AAlvo, const QKeyEvent* AEvento) const
{
    if (!EstaEmAba() || AAlvo->window() != window() || AEvento->key() < Qt::Key_F1 || AEvento->key() > Qt::Key_F35)
        return false;
    // A control of another screen leaves the key to that screen.
    for (QWidget* w = AAlvo; w; w = w->parentWidget())
        if (qobject_cast<TfrmUniversal*>(w))
            return false;
    return true;
}

bool TfrmUniversal::focusNextPrevChild(bool next)
{
    if (!EstaEmAba())
        return QDialog::focusNextPrevChild(next);
    // Tab goes round this screen's controls of the page shown and never on to the main window's
    // tabs; a tab bar is no stop (its pages change with Ctrl+Tab).
    QWidget* atual = QApplication::focusWidget();
    // With the focus outside the screen, the search starts from the screen itself.
    if (!atual || !isAncestorOf(atual))
        atual = this;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at its
    // start. Controls on hidden pages drop out by isVisible, and those with a focus proxy because
    // the proxy is a stop of its own.
    for (QWidget* w = next ? atual->nextInFocusChain() : atual->previousInFocusChain(); w && w != atual;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()
            && !w->focusProxy() && !qobject_cast<QTabBar*>(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true; // nothing else takes the focus: it stays where it is
}

bool TfrmUniversal::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto* alvo = qobject_cast<QWidget*>(watched);
    // Qt also delivers a key to the native window object, which is no widget; counting only
    // widgets avoids taking it there too. Hidden screens, such as those in other tabs, let keys
    // pass.
    if (!alvo || !isVisible())
        return QDialog::eventFilter(watched, event);
    // isAncestorOf stops at window borders, so keys typed in a dialog opened over this screen are
    // left to that dialog.
    if (alvo != this && !isAncestorOf(alvo) && !TeclaDaAbaAtual(alvo, static_cast<QKeyEvent*>(event)))
        return QDialog::eventFilter(watched, event);
    // A key this screen takes also wins over an application shortcut (ShortcutOverride accepted);
    // its command runs when the key press itself arrives.
    return FormKeyDown(static_cast<QKeyEvent*>(event), tipo == QEvent::KeyPress);
}

void TfrmUniversal::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter are the screen's own (AcaoDaTecla), not the dialog's reject and default button.
    QWidget::keyPressEvent(event);
}

} // namespace tolv::app
