#pragma once
// The user in force, asked right before something goes to SEFAZ that the program then records (an
// NF-e issued, an event, a voiding, a recovery): between the screen's check and the send stand the
// dialogs and "Sim/Não" questions, during which another terminal may block, deactivate or delete
// the user, or take the right away. Read in a transaction of its own opened for the step
// (app::ExigirUsuarioNaEscrita); a refusal raises app::EUsuarioRecusado in the user's words and
// nothing is sent or written. What SEFAZ answers once something was sent is recorded whoever is
// logged in: the check comes before the send, never before the recording.
#include "app/banco/TransacaoPropria.h"
#include "app/telas/GuardaUsuario.h"

#include <QString>

namespace tolv::invoices {

inline void ExigirUsuarioAntesDoEnvio(db::Database& ABanco, const QString& ACodigo, const QString& ATipoPermissao,
                                      const QString& AAcao, const QString& ATela)
{
    app::EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        app::ExigirUsuarioNaEscrita(t, ACodigo, ATipoPermissao, AAcao, ATela);
    });
}

} // namespace tolv::invoices
