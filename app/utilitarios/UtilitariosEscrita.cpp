/*
 * Gives the toolbox's writers the selected company's id from the session.
 */
#include "app/utilitarios/UtilitariosEscrita.h"

#include "app/sessao/SessaoEmpresa.h"

namespace tolv::app::escrita {

int empresaAtual()
{
    return SessaoEmpresa().DadosEmpresa().EMPRESA;
}

} // namespace tolv::app::escrita
