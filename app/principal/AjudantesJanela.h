#pragma once
// What the main window and the start-up share: a log line that never stops its caller, the user
// logged in (0 before the login), an error's text, and the hourglass while something opens.
#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/core/Errors.h"

#include <QApplication>

namespace tolv::app::janela {

inline void Logar(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes, TNivelLog ANivel,
                  int AUsuario = 0, const QString& AModulo = QStringLiteral("SISTEMA"))
{
    try {
        TGerenciadorLog::LogarSistema(AUsuario, AModulo, AFormulario, AAcao, ADetalhes, ANivel);
    } catch (...) {
    }
}

inline int UsuarioLogado()
{
    try {
        return SessaoUsuario().UsuarioID();
    } catch (...) {
        return 0;
    }
}

inline QString Mensagem(const std::exception& AErro)
{
    return core::messageOf(AErro);
}

// The hourglass, restored in every case.
class TCursorEspera
{
public:
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;
};

} // namespace tolv::app::janela
