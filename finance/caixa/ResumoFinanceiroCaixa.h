#pragma once
// The cash screen's financial summary of a shift ("Imprimir"): its figures read from the database
// and the 64-column lines built from them. "Devolução" (when there is one) is the cash the shift
// handed back for sales cancelled after their own shift closed, as F7 shows it. The payment
// registers are F7's lines and its drawer total (cash, each card, store credit, cheques, PIX). Amounts are summed as Currency, so the totals are exact
// at any size.
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QStringList>
#include <utility>

namespace tolv::db { class Database; class Transaction; }

namespace tolv::finance {

struct TTotaisTelaCaixa;

struct TDadosResumoFinanceiro
{
    core::Currency VendaLiquida;  // the shift's concluded sales (TOTAL_NF), as TVendasCaixa counts them
    core::Currency Descontos;     // their discounts
    core::Currency Cancelamentos; // the shift's cancelled sales (TOTAL_NF)
    int QtdReforco = 0;           // 'SUPRIMENTO' and 'ABERTURA' lines
    core::Currency VlrReforco;
    int QtdSangria = 0;
    core::Currency VlrSangria;    // credit minus debit: negative
    int QtdRecebimento = 0;       // the titles' lines (Titulos), as F7 counts them
    core::Currency VlrRecebimento;
    int QtdDevolucao = 0;         // cash handed back for sales cancelled after their shift closed
    core::Currency VlrDevolucao;  // ('ESTORNO-VD'), credit minus debit: negative
    // The drawer by species, as the closing and the cash summary (F7) count it.
    core::Currency Dinheiro;
    core::Currency CartaoCredito;
    core::Currency CartaoDebito;
    core::Currency Prazo;
    core::Currency Cheque;
    core::Currency PIX;
};

class TResumoFinanceiroCaixa
{
public:
    TResumoFinanceiroCaixa() = delete;

    static constexpr int Colunas = 64;

    // The cash screen's totals of the shift in company AEmpresa (every line).
    static TTotaisTelaCaixa LerTotaisTela(db::Database& ABanco, int AEmpresa, int AIdCaixa);
    // The shift's figures in company AEmpresa.
    static TDadosResumoFinanceiro Ler(db::Database& ABanco, int AEmpresa, int AIdCaixa);
    // The shift's lines of titles, as the cash summary (F7) and the printed summary count them: the
    // receipts and payments of titles and their reversals, each line counted, credit minus debit.
    static std::pair<int, core::Currency> Titulos(db::Transaction& t, int AIdCaixa);
    // The summary's lines; AAgora is the "MOVIMENTO DO DIA" printed.
    static QStringList Montar(const TDadosResumoFinanceiro& ADados, const QDateTime& AAgora);
    // A section title centred in 64 columns and padded with "-", the odd fill going right.
    static QString Titulo(const QString& ATexto);
};

} // namespace tolv::finance
