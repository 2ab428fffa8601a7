/*
 * Runs the first start as a loop over the caller's functions, which do the asking and the work,
 * and supplies the two texts.
 */
#include "app/inicio/PrimeiroInicio.h"

namespace tolv::app {

bool TPrimeiroInicio::Resolver(const TPassos& APassos)
{
    // Tested before the first question, so books that already hold a company return true without
    // asking.
    while (!APassos.HaEmpresa()) {
        switch (APassos.Perguntar()) {
        case TEscolhaPrimeiroInicio::Sair:
            return false;
        case TEscolhaPrimeiroInicio::Cadastrar:
            // A save alone is not enough: the books must show the company too, and either one
            // failing returns false instead of asking again.
            return APassos.Cadastrar() && APassos.HaEmpresa();
        case TEscolhaPrimeiroInicio::Restaurar:
            if (APassos.Restaurar() && !APassos.HaEmpresa())
                APassos.Avisar(AvisoBackupSemEmpresa());
            break; // the books are counted again
        }
    }
    return true;
}

QString TPrimeiroInicio::Pergunta()
{
    return QStringLiteral("Nenhuma empresa cadastrada.\r\nDeseja cadastrar agora?\r\n\r\n"
                          "Se a empresa já usa o sistema em outro computador, restaure um backup dela em vez de "
                          "cadastrá-la de novo.");
}

QString TPrimeiroInicio::AvisoBackupSemEmpresa()
{
    return QStringLiteral("O backup restaurado não tem nenhuma empresa cadastrada.\r\n"
                          "Restaure um backup completo da empresa (não um backup apenas dos metadados) ou cadastre a "
                          "empresa.");
}

} // namespace tolv::app
