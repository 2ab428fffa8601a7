// What a start on books without any company decides, without a window: the question, the company
// register, a restore (given up, failed, of books without a company, of a shop) and leaving.
#include "app/inicio/PrimeiroInicio.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace tolv::app;

namespace {

using E = TEscolhaPrimeiroInicio;

// What one restore does: not done (given up, failed or refused), or the books replaced by a backup
// holding a company or not.
enum class Restore { NaoFeito, SemEmpresa, ComEmpresa };

struct Caso
{
    const char* nome;
    bool empresaNoInicio;
    std::vector<E> escolhas;
    bool cadastroGravado;
    std::vector<Restore> restores;
    bool segue;        // the start goes on
    int perguntas;     // times the question was asked
    int avisos;        // notices of a backup without a company
};

class PrimeiroInicioTest : public ::testing::TestWithParam<Caso>
{
};

TEST_P(PrimeiroInicioTest, DecidesWhatTheStartDoesWithBooksWithoutACompany)
{
    const Caso& caso = GetParam();
    bool empresa = caso.empresaNoInicio;
    std::deque<E> escolhas(caso.escolhas.begin(), caso.escolhas.end());
    std::deque<Restore> restores(caso.restores.begin(), caso.restores.end());
    int perguntas = 0;
    int avisos = 0;

    TPrimeiroInicio::TPassos passos;
    passos.HaEmpresa = [&] { return empresa; };
    passos.Perguntar = [&] {
        ++perguntas;
        if (escolhas.empty()) {
            ADD_FAILURE() << "asked once more than the script";
            return E::Sair;
        }
        const E e = escolhas.front();
        escolhas.pop_front();
        return e;
    };
    passos.Cadastrar = [&] {
        empresa = caso.cadastroGravado;
        return caso.cadastroGravado;
    };
    passos.Restaurar = [&] {
        const Restore r = restores.empty() ? Restore::NaoFeito : restores.front();
        if (!restores.empty())
            restores.pop_front();
        if (r == Restore::ComEmpresa)
            empresa = true;
        return r != Restore::NaoFeito;
    };
    passos.Avisar = [&](const QString& texto) {
        EXPECT_EQ(texto, TPrimeiroInicio::AvisoBackupSemEmpresa());
        ++avisos;
    };

    EXPECT_EQ(TPrimeiroInicio::Resolver(passos), caso.segue);
    EXPECT_EQ(perguntas, caso.perguntas);
    EXPECT_EQ(avisos, caso.avisos);
    EXPECT_TRUE(escolhas.empty()) << "every scripted answer was asked for";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PrimeiroInicioTest,
    ::testing::Values(
        Caso{"BooksWithACompanyAskNothing", true, {}, false, {}, true, 0, 0},
        Caso{"LeavingEnds", false, {E::Sair}, false, {}, false, 1, 0},
        Caso{"ACompanySavedGoesOn", false, {E::Cadastrar}, true, {}, true, 1, 0},
        Caso{"ARegisterClosedUnsavedEnds", false, {E::Cadastrar}, false, {}, false, 1, 0},
        Caso{"ARestoredShopGoesOn", false, {E::Restaurar}, false, {Restore::ComEmpresa}, true, 1, 0},
        Caso{"ARestoreGivenUpAsksAgain", false, {E::Restaurar, E::Cadastrar}, true, {Restore::NaoFeito}, true, 2, 0},
        Caso{"BooksRestoredWithoutACompanyAreToldAndAskAgain", false, {E::Restaurar, E::Restaurar}, false,
             {Restore::SemEmpresa, Restore::ComEmpresa}, true, 2, 1},
        Caso{"AFailedRestoreThenLeavingEnds", false, {E::Restaurar, E::Sair}, false, {Restore::NaoFeito}, false, 2, 0}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

} // namespace
