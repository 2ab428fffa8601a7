/*
 * Shows the program's messages, questions and errors and records them in the daily log. The
 * message methods log first, then go through one display step that picks the custom dialog or the
 * presenter's plain box by configuration, with the plain box also standing in when the dialog
 * raises. Questions follow a similar path and bring back a yes or no. Errors are logged with their
 * technical text, then translated into words for the user. Configuration and the user name
 * provider sit in one state behind a mutex, and are copied out before use.
 */
#include "app/log/SistemaMensagens.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/FrmAvisoSistema.h"
#include "app/log/FrmStatus.h"
#include "app/log/LogComum.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "platform/core/UserMessageError.h"
#include "platform/net/NetError.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <mutex>

namespace tolv::app {

namespace {

// The mutex guards both fields. Code that needs them copies them under the lock and works on the
// copies, so no box is opened and no provider runs while it is held.
struct Estado
{
    std::mutex mutex;
    TConfigMensagem config;
    std::function<QString()> provedorNome;
};

Estado& estado()
{
    static Estado instancia;
    return instancia;
}

QString tituloOu(const QString& titulo, const QString& padrao)
{
    return titulo.isEmpty() ? padrao : titulo;
}

QString verdadeiroFalso(bool valor)
{
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

// The icon for the plain box, where seven kinds share four icons. The switch has no default, so a
// compiler that warns about unhandled enumerators points here when a kind is added.
ui::MessageIcon iconePadrao(TTipoMensagem tipo)
{
    switch (tipo) {
    case TTipoMensagem::tmAviso:
    case TTipoMensagem::tmAtencao: return ui::MessageIcon::Warning;
    case TTipoMensagem::tmErro:
    case TTipoMensagem::tmCritico: return ui::MessageIcon::Error;
    case TTipoMensagem::tmPergunta: return ui::MessageIcon::Question;
    case TTipoMensagem::tmInfo:
    case TTipoMensagem::tmSucesso: break;
    }
    return ui::MessageIcon::Information;
}

// Shows the dialog with the given fields; returns its answer.
bool exibirDialogo(const QString& tituloJanela, const QString& tituloMensagem, const QString& mensagem,
                   const QString& icone, const QString& botoes, ui::DefaultAnswer padrao = ui::DefaultAnswer::Yes)
{
    // The dialog reads its texts from these fields, so they are filled before execDialog, and the
    // answer is read after it returns, while the dialog still exists.
    TFrmAvisoSistema frm;
    frm.bPadraoNao = padrao == ui::DefaultAnswer::No;
    frm.sTituloJanela = tituloJanela;
    frm.sTituloMensagem = tituloMensagem;
    // The user's name is added here; callers hand over the bare message, or the name would appear
    // twice.
    frm.sMSG = TSistemaMensagens::TextoComNomeUsuario(mensagem);
    frm.sCaminhoIcone = icone;
    frm.sTipo = botoes;
    ui::presenter().execDialog(frm);
    return frm.bRespostaMSG;
}

} // namespace

QString TipoMensagemTexto(TTipoMensagem tipo)
{
    switch (tipo) {
    case TTipoMensagem::tmInfo: return QStringLiteral("INFO");
    case TTipoMensagem::tmAviso: return QStringLiteral("AVISO");
    case TTipoMensagem::tmErro: return QStringLiteral("ERRO");
    case TTipoMensagem::tmCritico: return QStringLiteral("CRÍTICO");
    case TTipoMensagem::tmSucesso: return QStringLiteral("SUCESSO");
    case TTipoMensagem::tmPergunta: return QStringLiteral("PERGUNTA");
    case TTipoMensagem::tmAtencao: return QStringLiteral("ATENÇÃO");
    }
    // Reached by a value outside the enumeration, which is then logged as INFO.
    return QStringLiteral("INFO");
}

// The icon key handed to the custom dialog. It is coarser than TipoMensagemTexto: tmCritico gives
// "ERRO" here but "CRÍTICO" there, and tmAtencao shares "AVISO" with tmAviso.
QString IconeDoTipo(TTipoMensagem tipo)
{
    switch (tipo) {
    case TTipoMensagem::tmAviso:
    case TTipoMensagem::tmAtencao: return QStringLiteral("AVISO");
    case TTipoMensagem::tmErro:
    case TTipoMensagem::tmCritico: return QStringLiteral("ERRO");
    case TTipoMensagem::tmPergunta: return QStringLiteral("PERGUNTA");
    case TTipoMensagem::tmInfo:
    case TTipoMensagem::tmSucesso: break;
    }
    return QStringLiteral("INFO");
}

// Returns a copy made under the lock, so a later DefinirConfig does not change what the caller
// holds.
TConfigMensagem TSistemaMensagens::ObterConfig()
{
    Estado& e = estado();
    std::lock_guard<std::mutex> trava(e.mutex);
    return e.config;
}

void TSistemaMensagens::DefinirConfig(const TConfigMensagem& AConfig)
{
    Estado& e = estado();
    std::lock_guard<std::mutex> trava(e.mutex);
    e.config = AConfig;
}

void TSistemaMensagens::DefinirProvedorNomeUsuario(std::function<QString()> AProvedor)
{
    Estado& e = estado();
    std::lock_guard<std::mutex> trava(e.mutex);
    e.provedorNome = std::move(AProvedor);
}

// Puts the user's name on a line of its own before the message: with the name "Ana", "Salvo"
// becomes "Ana, " and, on the next line, "Salvo". The text comes back unchanged when the option is
// off or no name is found.
QString TSistemaMensagens::TextoComNomeUsuario(const QString& AMensagem)
{
    TConfigMensagem config;
    std::function<QString()> provedor;
    {
        // Both are copied so the provider runs without the lock. The mutex is not recursive: a
        // provider that called ObterConfig while it was held would block.
        Estado& e = estado();
        std::lock_guard<std::mutex> trava(e.mutex);
        config = e.config;
        provedor = e.provedorNome;
    }
    if (!config.ExibirNomeUsuario)
        return AMensagem;
    // A configured name wins; the provider is asked just when that name is empty, and may itself
    // be unset.
    QString nome = config.NomeUsuario;
    if (nome.isEmpty() && provedor)
        nome = provedor();
    if (nome.isEmpty())
        return AMensagem;
    return nome + QStringLiteral(", \r\n") + AMensagem;
}

// Writes to the daily log when LogarMensagens is on or AForcarLog asks for it. Whatever is raised
// on the way, such as a FileError from a full disk, is swallowed, so logging cannot keep a message
// from being shown.
void TSistemaMensagens::Logar(const QString& AMensagem, TTipoMensagem ATipo, bool AForcarLog)
{
    try {
        if (!ObterConfig().LogarMensagens && !AForcarLog)
            return;
        TLogComum::AnexarLogDiario(TipoMensagemTexto(ATipo), AMensagem);
    } catch (...) {
    }
}

void TSistemaMensagens::LogarExcecao(const std::exception& AErro, const QString& AContexto)
{
    // Both texts are filled in by a single arg call, so a "%2" inside the class name is not taken
    // for a placeholder. With the context "Salvar" the line reads "Salvar >> [class] message".
    QString texto = QStringLiteral("[%1] %2").arg(NomeClasseErro(AErro), MensagemDoErro(AErro));
    if (!AContexto.isEmpty())
        texto = AContexto + QStringLiteral(" >> ") + texto;
    // Forced, so exceptions are recorded even with LogarMensagens off.
    Logar(texto, TTipoMensagem::tmErro, true);
}

// The common display step of the notices. The plain box takes the window title and the message;
// the message title, buttons and icon matter to the custom dialog alone.
void TSistemaMensagens::MostrarAviso(TTipoMensagem ATipo, const QString& ATituloJanela,
                                     const QString& ATituloMensagem, const QString& AMensagem,
                                     const QString& ABotoes, const QString& AIcone)
{
    if (!ObterConfig().UsarFormPersonalizado) {
        ui::presenter().message(iconePadrao(ATipo), ATituloJanela, TextoComNomeUsuario(AMensagem));
        return;
    }
    try {
        // An empty AIcone means the icon that goes with the kind.
        exibirDialogo(ATituloJanela, ATituloMensagem, AMensagem, AIcone.isEmpty() ? IconeDoTipo(ATipo) : AIcone,
                      ABotoes);
    } catch (const std::exception& erro) {
        // The message still reaches the user in a plain box when the dialog raises, and the
        // dialog's own failure is logged afterwards. This call stands outside the try, so an
        // exception from it goes on to the caller.
        ui::presenter().message(ui::MessageIcon::Information, QString(), AMensagem);
        LogarExcecao(erro, QStringLiteral("Erro ao exibir mensagem personalizada"));
    }
}

// Logged before the box opens, so the record exists while the user is still reading. The log gets
// the message without the user's name. ATitulo replaces the title inside the dialog, while the
// window title stays fixed; the other notices below work alike.
void TSistemaMensagens::Informar(const QString& AMensagem, const QString& ATitulo)
{
    Logar(QStringLiteral("INFO: ") + AMensagem, TTipoMensagem::tmInfo);
    MostrarAviso(TTipoMensagem::tmInfo, QStringLiteral("Informação"), tituloOu(ATitulo, QStringLiteral("Informação")),
                 AMensagem);
}

void TSistemaMensagens::Avisar(const QString& AMensagem, const QString& ATitulo)
{
    Logar(QStringLiteral("AVISO: ") + AMensagem, TTipoMensagem::tmAviso);
    MostrarAviso(TTipoMensagem::tmAviso, QStringLiteral("Aviso"), tituloOu(ATitulo, QStringLiteral("Aviso")), AMensagem);
}

void TSistemaMensagens::Erro(const QString& AMensagem, const QString& ATitulo)
{
    Logar(QStringLiteral("ERRO: ") + AMensagem, TTipoMensagem::tmErro);
    MostrarAviso(TTipoMensagem::tmErro, QStringLiteral("Erro"), tituloOu(ATitulo, QStringLiteral("Erro")), AMensagem);
}

void TSistemaMensagens::Atencao(const QString& AMensagem, const QString& ATitulo)
{
    Logar(QStringLiteral("ATENÇÃO: ") + AMensagem, TTipoMensagem::tmAtencao);
    MostrarAviso(TTipoMensagem::tmAtencao, QStringLiteral("Atenção"), tituloOu(ATitulo, QStringLiteral("Atenção")),
                 AMensagem);
}

void TSistemaMensagens::Sucesso(const QString& AMensagem, const QString& ATitulo)
{
    Logar(QStringLiteral("SUCESSO: ") + AMensagem, TTipoMensagem::tmSucesso);
    MostrarAviso(TTipoMensagem::tmSucesso, QStringLiteral("Sucesso"), tituloOu(ATitulo, QStringLiteral("Sucesso")),
                 AMensagem);
}

// Asks through the custom dialog without looking at UsarFormPersonalizado; a caller that follows
// that setting checks it first, as Confirmar does. APadrao is passed on to the fallback question
// too, so the preselected answer is the same on both routes.
bool TSistemaMensagens::MensagemComResposta(const QString& ATituloJanela, const QString& ATituloMensagem,
                                            const QString& AMensagem, TTipoMensagem ATipo, ui::DefaultAnswer APadrao)
{
    try {
        return exibirDialogo(ATituloJanela, ATituloMensagem, AMensagem, IconeDoTipo(ATipo), QStringLiteral("PERGUNTA"),
                             APadrao);
    } catch (const std::exception& erro) {
        // The answer is kept before the failure is logged, then returned as if the dialog had
        // given it.
        const bool sim = ui::presenter().question(QStringLiteral("Confirmação"), AMensagem, APadrao);
        LogarExcecao(erro, QStringLiteral("Erro ao exibir confirmação"));
        return sim;
    }
}

// Leaves two log entries when messages are logged: the question before it is shown and the answer
// after. A question with no answer entry therefore means that the box did not return normally, or
// that the second write failed.
bool TSistemaMensagens::Confirmar(const QString& AMensagem, const QString& ATitulo, ui::DefaultAnswer APadrao)
{
    Logar(QStringLiteral("CONFIRMAÇÃO: ") + AMensagem, TTipoMensagem::tmPergunta);
    bool resposta;
    if (ObterConfig().UsarFormPersonalizado)
        resposta = MensagemComResposta(QStringLiteral("Confirmação"), tituloOu(ATitulo, QStringLiteral("Confirmação")),
                                       AMensagem, TTipoMensagem::tmPergunta, APadrao);
    else
        resposta = ui::presenter().question(QStringLiteral("Confirmação"), TextoComNomeUsuario(AMensagem), APadrao);
    // Message and answer go into one arg call, so a "%2" typed in the message stays literal. For
    // "Sair?" answered yes the line ends in "Sair?": True.
    Logar(QStringLiteral("Resposta da confirmação \"%1\": %2").arg(AMensagem, verdadeiroFalso(resposta)),
          TTipoMensagem::tmInfo);
    return resposta;
}

// Unlike Confirmar, this logs neither the question nor the answer; a caller that needs a trace
// writes its own.
bool TSistemaMensagens::Perguntar(const QString& AMensagem, const QString& ATitulo, TTipoMensagem ATipo)
{
    return MensagemComResposta(QStringLiteral("Pergunta"), tituloOu(ATitulo, QStringLiteral("Pergunta")), AMensagem,
                               ATipo);
}

bool TSistemaMensagens::ConfirmarExclusao(const QString& ARegistro)
{
    const QString mensagem =
        ARegistro.isEmpty()
            ? QStringLiteral("Deseja realmente excluir este registro?\r\nEsta ação não poderá ser desfeita!")
            : QStringLiteral("Deseja realmente excluir o registro \"%1\"?\r\nEsta ação não poderá ser desfeita!")
                  .arg(ARegistro);
    // tmErro is passed for the dialog's error icon; nothing is logged as an error by it.
    const bool sim = MensagemComResposta(QStringLiteral("Confirmar Exclusão"), QStringLiteral("Excluir Registro"),
                                         mensagem, TTipoMensagem::tmErro);
    // A refusal leaves no entry, and the entry means that the user agreed, not that the record has
    // been deleted: that is up to the caller.
    if (sim)
        Logar(QStringLiteral("EXCLUSÃO CONFIRMADA: ") + ARegistro, TTipoMensagem::tmAviso);
    return sim;
}

void TSistemaMensagens::MensagemPersonalizada(const QString& ATituloJanela, const QString& ATituloMensagem,
                                              const QString& AMensagem, const QString& /*AIcone*/,
                                              const QString& ABotoes)
{
    MostrarAviso(TTipoMensagem::tmInfo, ATituloJanela, ATituloMensagem, AMensagem, ABotoes,
                 QStringLiteral("INFO"));
}

// Turns an exception into the user's words, going from the specific to the general: messages
// already written for the user, then refusals by a server, then the broad class of the error. The
// order matters, because a later step would replace a precise text with a generic one.
QString TSistemaMensagens::TextoDoErro(const std::exception& AErro)
{
    // Already in the user's words: what happened and what to do.
    if (dynamic_cast<const core::UserMessageError*>(&AErro))
        return core::messageOf(AErro);
    // A server that answered and refused (no secure connection offered, the login refused, a
    // certificate not trusted) is told as it is: the network is fine, the settings are not.
    if (const auto* rede = dynamic_cast<const net::NetError*>(&AErro)) {
        switch (rede->kind()) {
        case net::NetErrorKind::TlsUnavailable:
        case net::NetErrorKind::LoginDenied:
        case net::NetErrorKind::ServerCertificate:
        case net::NetErrorKind::ClientCertificate:
            return rede->message() + QStringLiteral("\r\nConfira o servidor, a porta, a segurança e o usuário nas "
                                                    "configurações.");
        // The remaining network kinds, Tls among them, go on to the classification below.
        default:
            break;
        }
    }
    switch (ClassificarErro(AErro)) {
    case TClasseErro::BancoDados:
        return QStringLiteral("Erro de comunicação com o banco de dados.\r\nVerifique sua conexão e tente novamente.");
    case TClasseErro::Conversao:
        return QStringLiteral("Erro de conversão de dados.\r\nVerifique se os valores informados estão corretos.");
    case TClasseErro::EntradaSaida:
        return QStringLiteral("Erro de leitura/gravação de arquivo.\r\nVerifique as permissões e espaço em disco.");
    case TClasseErro::Memoria:
        return QStringLiteral("Memória insuficiente para concluir a operação.\r\nFeche outros programas e tente novamente.");
    case TClasseErro::OperacaoInvalida:
        return QStringLiteral("Operação inválida.\r\nVerifique se todos os dados necessários foram preenchidos.");
    case TClasseErro::Argumento:
        return QStringLiteral("Parâmetros inválidos.\r\nVerifique os dados informados e tente novamente.");
    case TClasseErro::Conexao:
        return QStringLiteral("Falha na conexão com o servidor.\r\nVerifique sua conexão de rede.");
    case TClasseErro::TempoLimite:
        return QStringLiteral("Tempo limite de operação excedido.\r\nO servidor pode estar sobrecarregado. Tente novamente.");
    case TClasseErro::Permissao:
        return QStringLiteral("Você não tem permissão para executar esta operação.\r\nContate o administrador do sistema.");
    // No ready text fits this class, so the error's own message is shown after a short
    // introduction.
    case TClasseErro::Outro:
        break;
    }
    return QStringLiteral("Ocorreu um erro:\r\n") + MensagemDoErro(AErro);
}

// The exception is logged with its class and context before anything is shown, and also when
// AExibirMensagem is false. The box then logs its own, user-facing text under the LogarMensagens
// setting, so one error can leave two entries.
void TSistemaMensagens::TratarErro(const std::exception& AErro, const QString& AContexto, bool AExibirMensagem)
{
    LogarExcecao(AErro, AContexto);
    if (!AExibirMensagem)
        return;
    // A refusal by SEFAZ is shown as a warning in its own words, not through TextoDoErro. The
    // trimmed context becomes the title: " Emitir " gives "Emitir", and blanks alone give
    // "Atenção".
    if (dynamic_cast<const fiscal::ERecusaSefaz*>(&AErro)) {
        Avisar(core::messageOf(AErro), AContexto.trimmed().isEmpty() ? QStringLiteral("Atenção") : AContexto.trimmed());
        return;
    }
    Erro(TextoDoErro(AErro), QStringLiteral("Erro na Operação"));
}

void TSistemaMensagens::TratarErroPersonalizado(const QString& AMensagem, const QString& AContexto,
                                                TTipoMensagem ATipo)
{
    // Logged here under the caller's kind, so a tmCritico message is recorded as CRÍTICO although
    // it shares the box of tmErro below.
    Logar(AContexto.isEmpty() ? AMensagem : AContexto + QStringLiteral(": ") + AMensagem, ATipo);
    switch (ATipo) {
    case TTipoMensagem::tmInfo: Informar(AMensagem); break;
    case TTipoMensagem::tmAviso: Avisar(AMensagem); break;
    case TTipoMensagem::tmErro:
    case TTipoMensagem::tmCritico: Erro(AMensagem); break;
    case TTipoMensagem::tmSucesso: Sucesso(AMensagem); break;
    case TTipoMensagem::tmAtencao: Atencao(AMensagem); break;
    // A question is logged without a box, since this method has no way to return an answer.
    case TTipoMensagem::tmPergunta: break;
    }
}

// The wait window shows over the screen that waits (TFrmStatus::TelaDaEspera), owned by it, so the
// window manager keeps it on top.
void TSistemaMensagens::MsgEsperar(const QString& sTitulo, const QString& sMessage, bool lbAbrir)
{
    if (lbAbrir) {
        // Opening may create the window, while closing asks for an existing one, so a close
        // without an earlier open does not build a window just to hide it.
        TFrmStatus* frm = TFrmStatus::Instancia();
        frm->Sobre(TFrmStatus::TelaDaEspera());
        frm->lblTitulo->setText(sTitulo);
        frm->lblStatus->setText(sMessage);
        // The bar is hidden at every opening, so one left visible by an earlier use does not
        // reappear in a plain wait.
        frm->pgbStatus->hide();
        ui::presenter().showWindow(*frm);
    } else if (TFrmStatus* frm = TFrmStatus::InstanciaExistente()) {
        ui::presenter().hideWindow(*frm);
    }
    // Lets the window be painted or removed now, since the caller may go on to work that keeps the
    // event loop from running. Pending clicks and timers are handled here as well, so the caller's
    // state must be ready for code that runs inside this call.
    QCoreApplication::processEvents();
}

} // namespace tolv::app
