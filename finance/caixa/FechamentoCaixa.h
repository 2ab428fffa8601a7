#pragma once
// The closing of a cash shift, without a window: the user's newest open shift of the company (on
// any terminal), its figures by the balance rules, the closing checks and the write that marks it
// 'FECHADO' with its totals. Closing moves no money: the cash stays with the shift until the safe
// confers it.
#include "finance/caixa/ContextoCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::finance {

// The shift being closed.
struct TCaixaFechamento
{
    int ID = 0;
    QString NomeTerminal;
    QDate DataAbertura;
    QString Dados; // "CAIXA <id> - <terminal> (ABERTO EM <date> <time>)"
};

// A shift's initial balance and all its lines, as the closing reads them (the balance rules pick
// the lines that count).
struct TLinhasCaixa
{
    core::Currency SaldoInicial;
    QList<TLinhaCaixa> Linhas;
};

struct TDadosFechamento
{
    int IdCaixa = 0;
    QDate DataFechamento; // the shift's business day (its opening date)
    TResumoCaixa Resumo;
    core::Currency SaldoInformado;
    QString Observacoes;
    QString Justificativa;

    core::Currency Diferenca() const;
};

// The closing refused because the shift's lines no longer give the figures the cashier saw: a line
// was booked into it (by another terminal, say) after they were loaded. Nothing was written; the
// figures as the lines give them now are shown and the cashier confirms again.
class TCaixaAlterado : public core::Error
{
public:
    TCaixaAlterado(const TResumoCaixa& AAntes, const TResumoCaixa& AAgora);
    TResumoCaixa Resumo; // the figures the lines give now
    static QString Texto(const TResumoCaixa& AAntes, const TResumoCaixa& AAgora);
};

// A sale set aside in a shift whose payments no shift holds yet: what the shift's closing leaves
// out of its figures (it is booked when concluded, or by the next shift opened on its terminal).
struct TVendaSeparadaDevida
{
    int Venda = 0;
    int Numero = 0; // its NFC-e number, 0 when none
    core::Currency Recebido;
    bool Concluida = false; // its document concluded, its payments not booked yet
};

class TFechamentoCaixa
{
public:
    TFechamentoCaixa(db::Database& ABanco, TContextoCaixa AContexto);

    // The shift this terminal closes: the user's open shift of the company on this terminal
    // (TContextoCaixa::CaixaDoTerminal); the user's shift on another terminal is closed there.
    std::optional<TCaixaFechamento> CaixaAberto() const;

    // The shift's initial balance, entries, exits, calculated balance and credits by species.
    TResumoCaixa CarregarDados(int AIdCaixa) const;
    // Shift AIdCaixa of company AEmpresa as the closing reads it, in ATransacao: the reading shared
    // by the closing and the cash summary (F7), so that both count the same drawer.
    static TLinhasCaixa LerLinhas(db::Transaction& ATransacao, int AIdCaixa, int AEmpresa);

    // Counted minus calculated, to the cent.
    static core::Currency Diferenca(core::Currency ASaldoInformado, core::Currency ASaldoCalculado);
    // The closing checks: empty when they pass, else the message ("Nenhum caixa carregado!", or
    // "Há diferença no caixa! Informe a justificativa." for a difference with a blank justification).
    static QString Validar(int AIdCaixa, core::Currency ADiferenca, const QString& AJustificativa);
    // The sales set aside in shift AIdCaixa that took money and whose payments no shift holds.
    static QList<TVendaSeparadaDevida> VendasSeparadasDevidas(db::Transaction& ATransacao, int AIdCaixa);
    QList<TVendaSeparadaDevida> VendasSeparadasDevidas(int AIdCaixa) const;
    // What the cashier is told of them, and what the closing records; empty for none.
    static QString TextoSeparadas(const QList<TVendaSeparadaDevida>& AVendas);
    // The set-aside sales the last Fechar named (TextoSeparadas, added to OBS_FECHAMENTO).
    const QList<TVendaSeparadaDevida>& Separadas() const { return FSeparadas; }

    // "Confirma o fechamento do caixa com saldo de R$ <counted>?"
    static QString TextoConfirmacao(core::Currency ASaldoInformado);

    // Marks the shift 'FECHADO' with the closing date and the clock time, what it holds by species
    // as the closing shows it (TTotaisEspecie: the drawer's cash, each reversal in the species it
    // reverses; card and store credit too, which the safe's conference takes), their sum as the
    // total received, the gross sales as F7 counts them (TVendasCaixa: VLR_VENDA_BRUTA, no denied
    // sale in it), the difference and the texts, in a
    // transaction of its own, and logs "CAIXA_FECHADO". The figures stored are those of the lines
    // read under the shift's lock, so no line booked meanwhile is left out of them: when they are
    // not ADados.Resumo (what the cashier saw and counted against), TCaixaAlterado and nothing
    // changes. Only a shift still open is closed: otherwise core::Error "O caixa <id> já foi
    // fechado." and nothing changes. The logged user, as the closing's transaction reads it, without
    // the right ("Alterar" of "Operações de Caixa") or no longer in force: app::EUsuarioRecusado and
    // nothing changes. The set-aside sales still owed to the shift (VendasSeparadasDevidas, read
    // under its lock) are named in OBS_FECHAMENTO after the observations (TextoSeparadas), and in
    // Separadas. Failures are logged ("ERRO_FECHAR") and raised.
    void Fechar(const TDadosFechamento& ADados);

private:
    db::Database& FBanco;
    TContextoCaixa FContexto;
    QList<TVendaSeparadaDevida> FSeparadas;
};

} // namespace tolv::finance
