#pragma once
// The program-wide facade for talking to the user: notices, questions, the delete confirmation, the
// translation of an exception into a Portuguese text and the wait window. Every message goes
// through TFrmAvisoSistema (with the user's name in front of the text) by way of the presenter, and
// notices and confirmations are written to the daily message log (without the name).
#include "platform/ui/Presenter.h"

#include <QString>
#include <exception>
#include <functional>

namespace tolv::app {

enum class TTipoMensagem { tmInfo, tmAviso, tmErro, tmCritico, tmSucesso, tmPergunta, tmAtencao };

// INFO, AVISO, ERRO, CRÍTICO, SUCESSO, PERGUNTA, ATENÇÃO
QString TipoMensagemTexto(TTipoMensagem tipo);
// The icon kind of the dialog: "AVISO", "ERRO", "PERGUNTA" or "INFO".
QString IconeDoTipo(TTipoMensagem tipo);

struct TConfigMensagem
{
    bool UsarFormPersonalizado = true; // TFrmAvisoSistema; else the standard message boxes
    bool ExibirNomeUsuario = true;     // the user's name in front of the text
    bool LogarMensagens = true;        // notices written to the daily message log
    QString NomeUsuario;               // empty: the logged-in user's name
};

class TSistemaMensagens
{
public:
    TSistemaMensagens() = delete;

    static void Informar(const QString& AMensagem, const QString& ATitulo = {});
    static void Avisar(const QString& AMensagem, const QString& ATitulo = {});
    static void Erro(const QString& AMensagem, const QString& ATitulo = {});
    static void Atencao(const QString& AMensagem, const QString& ATitulo = {});
    static void Sucesso(const QString& AMensagem, const QString& ATitulo = {});
    // Yes/No questions; true for Sim. With APadrao No, Enter answers Não (a question whose Sim
    // destroys or lets in what cannot be taken back).
    static bool Confirmar(const QString& AMensagem, const QString& ATitulo = {},
                          ui::DefaultAnswer APadrao = ui::DefaultAnswer::Yes);
    static bool Perguntar(const QString& AMensagem, const QString& ATitulo = {},
                          TTipoMensagem ATipo = TTipoMensagem::tmPergunta);
    static bool ConfirmarExclusao(const QString& ARegistro = {});
    static bool MensagemComResposta(const QString& ATituloJanela, const QString& ATituloMensagem,
                                    const QString& AMensagem, TTipoMensagem ATipo = TTipoMensagem::tmPergunta,
                                    ui::DefaultAnswer APadrao = ui::DefaultAnswer::Yes);
    // AIcone is not used: the dialog shows the information kind.
    static void MensagemPersonalizada(const QString& ATituloJanela, const QString& ATituloMensagem,
                                      const QString& AMensagem, const QString& AIcone = {},
                                      const QString& ABotoes = QStringLiteral("OK"));

    // Logs the exception (always) and, when asked, shows the user text of its kind under
    // "Erro na Operação". The exception is not raised again.
    static void TratarErro(const std::exception& AErro, const QString& AContexto = {}, bool AExibirMensagem = true);
    static void TratarErroPersonalizado(const QString& AMensagem, const QString& AContexto = {},
                                        TTipoMensagem ATipo = TTipoMensagem::tmErro);
    // The user text of an exception, as TratarErro shows it (a core::UserMessageError as it stands).
    static QString TextoDoErro(const std::exception& AErro);

    // One line in the daily message log when message logging is on or AForcarLog; never raises.
    static void Logar(const QString& AMensagem, TTipoMensagem ATipo = TTipoMensagem::tmInfo, bool AForcarLog = false);
    static void LogarExcecao(const std::exception& AErro, const QString& AContexto = {});

    // Shows (lbAbrir true) or hides the wait window, then lets it paint.
    static void MsgEsperar(const QString& sTitulo, const QString& sMessage, bool lbAbrir);

    static TConfigMensagem ObterConfig();
    static void DefinirConfig(const TConfigMensagem& AConfig);
    // Where the logged-in user's name comes from (the user session sets it).
    static void DefinirProvedorNomeUsuario(std::function<QString()> AProvedor);
    // The text as the dialog shows it: the user's name, ", ", CR LF and the message, when a name is known.
    static QString TextoComNomeUsuario(const QString& AMensagem);

private:
    static void MostrarAviso(TTipoMensagem ATipo, const QString& ATituloJanela, const QString& ATituloMensagem,
                             const QString& AMensagem, const QString& ABotoes = QStringLiteral("OK"),
                             const QString& AIcone = {});
};

} // namespace tolv::app
