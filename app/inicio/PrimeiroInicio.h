#pragma once
// What a start on books without any company does: it asks whether to register the company or to
// restore a backup of it (a shop that already uses the program elsewhere, a new computer, a disk
// replaced). Registering goes on with the company it saved; a register closed without saving ends
// the program. A restore that left a company goes on with the restored books; one given up, failed
// or refused asks again, and one that restored books without a company says so and asks again.
// Leaving ends the program.
//
// The question and the screens are given as functions, so these decisions run without a window.
#include <QString>
#include <functional>

namespace tolv::app {

enum class TEscolhaPrimeiroInicio { Cadastrar, Restaurar, Sair };

class TPrimeiroInicio
{
public:
    struct TPassos
    {
        std::function<bool()> HaEmpresa;                      // the books hold a company
        std::function<TEscolhaPrimeiroInicio()> Perguntar;    // the first start's question
        std::function<bool()> Cadastrar;                      // the company register; true when saved
        std::function<bool()> Restaurar;                      // the restore; true when the books were replaced
        std::function<void(const QString&)> Avisar;           // a notice to the user
    };

    // True when the books hold a company at the end (the start goes on), false to end the program.
    static bool Resolver(const TPassos& APassos);

    // The question of a first start.
    static QString Pergunta();
    // Told when a restore put in place books without any company.
    static QString AvisoBackupSemEmpresa();
};

} // namespace tolv::app
