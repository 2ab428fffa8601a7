#include "finance/caixa/ContextoCaixa.h"

#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"

namespace tolv::finance {

TContextoCaixa TContextoCaixa::DaSessao()
{
    TContextoCaixa contexto;
    contexto.Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    contexto.UsuarioID = app::SessaoUsuario().UsuarioID();
    contexto.NomeUsuario = app::SessaoUsuario().NomeUsuario();
    contexto.Terminal = app::SessaoEmpresa().TerminalAtual().NOME;
    return contexto;
}

} // namespace tolv::finance
