#pragma once
// Who works the cash shift: the selected company, the logged-in user and this workstation's terminal.
#include <QString>

namespace tolv::finance {

struct TContextoCaixa
{
    int Empresa = 0;
    int UsuarioID = 0;
    QString NomeUsuario;
    QString Terminal; // the current terminal's NOME

    // From the company, terminal and user sessions.
    static TContextoCaixa DaSessao();
};

} // namespace tolv::finance
