#pragma once
// The log lines of the money dialogs: module "FINANCEIRO", the dialog's form code and an upper-case
// action code (failures begin with "ERRO_"), for the logged-in user. Never raises.
#include <QString>

namespace tolv::app { enum class TNivelLog; }

namespace tolv::finance {

// Form codes of the money dialogs.
namespace FormularioLog {
inline const QString Caixa = QStringLiteral("CAIXA");
inline const QString FechamentoCaixa = QStringLiteral("FECHAMENTO_CAIXA");
inline const QString Sangria = QStringLiteral("SANGRIA");
inline const QString Suprimento = QStringLiteral("SUPRIMENTO");
} // namespace FormularioLog

class TLogFinanceiro
{
public:
    TLogFinanceiro() = delete;

    static const QString Modulo; // "FINANCEIRO"

    static void Sucesso(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes);
    // Level error.
    static void Erro(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes);
    static void Registrar(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes,
                          app::TNivelLog ANivel);
};

} // namespace tolv::finance
