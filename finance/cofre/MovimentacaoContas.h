#pragma once
// The movement of money between the open safe and another account of the company, without a
// window: the origin's balance, the destinations (open cash shifts, active bank accounts), the
// history text, the checks of "Confirmar" and the movement itself.
//
// The movement is one money operation in a transaction of its own. "Sangria (Saída)" takes the
// money out of the safe into the destination; "Suprimento (Entrada)" brings it from the
// destination into the safe. Both sides get their line, the safe's running balance and the bank
// account's balance move with them, and the derived totals are recomputed from the lines; any
// failure rolls all of it back.
#include "finance/caixa/ContextoCaixa.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::db { class Database; }

namespace tolv::finance {

class TMovimentacaoContas
{
public:
    // The kind of an account.
    enum class TTipoOrigem { toNaoDefinido, toCaixa, toCofre, toBanco };

    // One destination: the account's kind, its key and the text shown in the list.
    struct TDestinoInfo
    {
        TTipoOrigem TipoDestino = TTipoOrigem::toNaoDefinido;
        int IdDestino = 0;
        QString NomeDestino;
    };

    // The movement as typed.
    struct TDados
    {
        bool Sangria = true; // "Sangria (Saída)"; false for "Suprimento (Entrada)"
        TDestinoInfo Destino;
        QString Valor; // the text typed ("1.234,56")
        QString Especie;
        QDate Data;
        QString Documento;
    };

    // AContexto.Empresa is the origin's company; UsuarioID the user who moves.
    TMovimentacaoContas(db::Database& ABanco, TContextoCaixa AContexto);

    // The running balance (SALDO_FINAL) of safe period ACofre of the company. Raises core::Error
    // "Cofre não encontrado ou não está aberto!" when it is not an open period of the company.
    core::Currency SaldoCofre(int ACofre) const;

    // The species offered, the first being the default.
    static QStringList Especies();

    // The company's open shifts ("Caixa: <terminal>") then its active bank accounts ("<holder> -
    // Ag: <agency> Cc: <number>"). Raises core::Error "Nenhum destino disponível para
    // movimentação!" when there is none.
    QList<TDestinoInfo> Destinos() const;

    // The way the money goes: "SANGRIA DE COFRE #<safe> PARA <destination>" out of the safe,
    // "SUPRIMENTO DE <destination> PARA COFRE #<safe>" into it.
    static QString Historico(bool ASangria, int ACofre, const TDestinoInfo& ADestino);

    // The first failed check's message, empty when every check passes; AValor gets the amount.
    static QString Conferir(const TDados& ADados, core::Currency& AValor);

    // Moves the money between safe period ACofre and the destination. Raises core::Error with the
    // failed check's message, or "Erro ao executar movimentação: <message>" after rolling
    // everything back. The rows are taken in the money roads' one order (the shift, the safe, the
    // bank account; finance/caixa/TransacaoDinheiro.h); another terminal keeping them busy past
    // every retry raises TMovimentoConcorrente, nothing written. The logged user, as the movement's
    // transaction reads it, without the right ("Incluir" of "Cofre") or no longer in force raises
    // app::EUsuarioRecusado in its words, nothing written.
    void Movimentar(int ACofre, const TDados& ADados);

private:
    db::Database& FBanco;
    TContextoCaixa FContexto;
};

} // namespace tolv::finance
