#pragma once
// The company's bank movements, without a window: the active accounts, the proposed document of a
// manual entry, the checks and the writes of the manual entry and of the transfer between two
// accounts, one movement's detail texts, and the movements screen's list with its totals.
//
// Every write is one money operation in a transaction of its own: the movement rows and the
// balance changes (TUtilitarios::AtualizarSaldoBanco, a relative update of the company's account)
// commit together, and any failure rolls all of it back.
#include "finance/caixa/ContextoCaixa.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tolv::db { class Database; }

namespace tolv::finance {

// A row of the account lists.
struct TContaBancaria
{
    int ID = 0;
    QString Descricao; // the holder's name; in the screen's filter, name + " - Ag: " + agency + " Cc: " + number
    int Banco = 0;
    QString Agencia;
    QString CtaCorrente;
    core::Currency Saldo;
};

// The field a failed check sends the focus to.
enum class TCampoBancario { Nenhum, Data, Conta, Origem, Destino, Valor, Historico };

struct TConferenciaBancaria
{
    TCampoBancario Campo = TCampoBancario::Nenhum;
    QString Mensagem;
    core::Currency Valor; // the amount read, when the checks pass
    bool Ok() const { return Campo == TCampoBancario::Nenhum; }
};

// The manual entry as typed.
struct TDadosLancamento
{
    QDate Data;
    int Conta = 0; // 0 when none is chosen
    bool Credito = true; // "Entrada (Crédito)"; false for "Saída (Débito)"
    QString Valor;       // the text typed ("1.234,56")
    QString Documento;
    QString Historico;
    QString Observacoes;
    bool Efetivar = true; // "Efetivar (Atualizar Saldo)"
};

// The transfer as typed; SaldoOrigem is the origin's balance as loaded when the dialog opened.
struct TDadosTransferencia
{
    QDate Data;
    int Origem = 0;
    int Destino = 0;
    QString Valor;
    core::Currency SaldoOrigem;
    QString Historico;
    QString Observacoes;
};

enum class TCorTexto { Normal, Verde, Vermelho, Azul };

// One movement as the detail dialog shows it.
struct TDetalheMovimento
{
    QString ID;
    QString Data;
    QString Tipo;
    TCorTexto CorTipo = TCorTexto::Normal; // also the value's colour
    QString Valor;
    QString Conta;
    QString Documento;
    QString Historico;
    QString Observacoes;
    QString Efetivado;
    TCorTexto CorEfetivado = TCorTexto::Normal;
    QString Usuario;
    QString Terminal;
    QString DataCriacao;
    QString DataAtualizacao;
};

// The screen's filters. "TODOS" leaves a list out.
struct TFiltroMovimentos
{
    QDate DataInicial;
    QDate DataFinal;
    int Conta = 0; // 0: every account
    QString TipoMovimentacao = QStringLiteral("TODOS"); // "CREDITO", "DEBITO"
    QString TipoOperacao = QStringLiteral("TODOS");     // "ENTRADA", "SAÍDA", "TRANSFERÊNCIA"
    bool ApenasConciliados = false;
    bool ApenasEstornados = false;

    // The defaults: the 30 days up to today, everything else open.
    static TFiltroMovimentos Padrao(const QDate& AHoje);
};

// A row of the screen's grid.
struct TLinhaMovimento
{
    int ID = 0;
    QDate Data;
    QString TipoMovimentacao; // DC
    QString TipoOperacao;     // "ENTRADA", "SAÍDA", "TRANSFERÊNCIA"
    QString Conta;
    QString ContaDestino;
    core::Currency Valor;
    QString NomePessoa;
    QString Documento;
    QString MeioPagamento;
    QString Conciliado;
    QString Estornado;
    QString Historico;
};

struct TTotaisMovimentos
{
    core::Currency Entradas; // VALOR of the 'CREDITO' rows
    core::Currency Saidas;   // VALOR of the 'DEBITO' rows
    core::Currency Saldo() const { return Entradas - Saidas; }
    // "R$ " + "#,##0.00".
    static QString Formatar(core::Currency AValor);
    // Blue from 0 up, red below.
    TCorTexto CorSaldo() const { return Saldo() < core::Currency() ? TCorTexto::Vermelho : TCorTexto::Azul; }
};

class TMovimentoBancario
{
public:
    TMovimentoBancario(db::Database& ABanco, TContextoCaixa AContexto);

    // The company's active accounts by holder name; ADescricaoCompleta adds agency and number.
    QList<TContaBancaria> ContasAtivas(bool ADescricaoCompleta = false) const;

    // "DOC1" on an empty table, else "DOC" + (highest CODIGO + 1); "DOC" + AAgora as
    // "yyyyMMddHHmmss" when the query fails.
    QString DocumentoProposto(const QDateTime& AAgora) const;

    // The amount typed: every "." removed, "," as the decimal separator; nothing when unreadable.
    static std::optional<core::Currency> LerValor(const QString& ATexto);

    // The checks in order; the first that fails names its field and message.
    static TConferenciaBancaria ConferirLancamento(const TDadosLancamento& ADados, const QDate& AHoje);
    static TConferenciaBancaria ConferirTransferencia(const TDadosTransferencia& ADados, const QDate& AHoje);

    // Writes the entry, and with "Efetivar" moves the account's balance, in one transaction;
    // returns the movement's code. Raises core::Error with the failed check's message, or with the
    // database's error after rolling everything back. The logged user, as that transaction reads
    // it, without the right ("Incluir" of "Movimento Bancário") or no longer in force raises
    // app::EUsuarioRecusado in its words, nothing written (the transfer alike).
    int Lancar(const TDadosLancamento& ADados, const QDate& AHoje);

    // Writes the debit on the origin and the credit on the destination, sharing the document
    // "TRANSF" + AAgora as "yyyyMMddHHmmss", and moves both balances, in one transaction; returns
    // the document. Raises core::Error as Lancar does. Both accounts' rows are taken by code first
    // (finance/caixa/TransacaoDinheiro.h), so opposite transfers take turns.
    QString Transferir(const TDadosTransferencia& ADados, const QDateTime& AAgora);

    // One movement of the company as the detail dialog shows it; nothing when it does not exist.
    std::optional<TDetalheMovimento> Detalhe(int AIdMovimento) const;

    // The company's movements of the period, filtered, newest first. Filters are fixed texts with
    // bound values.
    QList<TLinhaMovimento> Movimentos(const TFiltroMovimentos& AFiltro) const;
    static TTotaisMovimentos Totalizar(const QList<TLinhaMovimento>& ALinhas);

private:
    db::Database& FBanco;
    TContextoCaixa FContexto;
};

} // namespace tolv::finance
