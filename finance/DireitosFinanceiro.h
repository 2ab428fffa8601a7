#pragma once
// The money screens as the rights editor lists them (their FORMULARIO code and title), and the guard
// at the write for one of their actions: every money write (the safe, a shift, a bank account, a
// title, a card instalment) asks, in the transaction that writes, the right its screen's early check
// asked (app/telas/DireitosTela.h: the kind each action asks), whatever dialog or "Sim" came between.
#include "app/telas/DireitosTela.h"
#include "app/telas/GuardaUsuario.h"

#include <QString>

namespace tolv::finance {

struct TTelaFinanceiro
{
    const char* Codigo; // the screen's permission code
    const char* Nome;   // its title in the rights editor
};

namespace TelaFinanceiro {
inline constexpr TTelaFinanceiro Cofre{"FrmCofre", "Cofre"};
inline constexpr TTelaFinanceiro Caixa{"fcFinCaixa", "Operações de Caixa"};
inline constexpr TTelaFinanceiro Banco{"FrmMovimentacoesBancarias", "Movimento Bancário"};
inline constexpr TTelaFinanceiro ContaPagar{"FrmContaPagar", "Contas a Pagar"};
inline constexpr TTelaFinanceiro ContaReceber{"FrmContaReceber", "Contas a Receber"};
inline constexpr TTelaFinanceiro Cartao{"FrmControleCartao", "Vendas com Cartão"};
} // namespace TelaFinanceiro

// app::ExigirUsuarioNaEscrita for action AAcao ("abrir o cofre") of screen ATela, asking the right of
// kind ATipoPermissao ("INCLUIR", "ALTERAR", "EXCLUIR"): raises app::EUsuarioRecusado, in words, when
// the logged user as ATransacao reads it now may not write.
inline void ExigirDireitoNaEscrita(db::Transaction& ATransacao, const TTelaFinanceiro& ATela, const char* ATipoPermissao,
                                   const char* AAcao)
{
    app::ExigirUsuarioNaEscrita(ATransacao, QString::fromUtf8(ATela.Codigo), QString::fromUtf8(ATipoPermissao),
                                QString::fromUtf8(AAcao), QString::fromUtf8(ATela.Nome));
}

// The early words of the same action, when its key is pressed or its dialog confirmed
// (app::ExigirPermissaoAcao): the refusal names the action, the right and the screen as the rights
// editor lists it. True when the user may.
inline bool ExigirDireitoNaTela(const TTelaFinanceiro& ATela, const char* ATipoPermissao, const char* AAcao)
{
    return app::ExigirPermissaoAcao(QString::fromUtf8(ATela.Codigo), QString::fromUtf8(ATipoPermissao),
                                    QString::fromUtf8(AAcao), QString::fromUtf8(ATela.Nome));
}

} // namespace tolv::finance
