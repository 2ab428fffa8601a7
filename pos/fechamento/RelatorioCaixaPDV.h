#pragma once
// The sale screen's cash summary (F7, "RESUMO") and its shift-closing and operator-leaving forms
// ("CAIXA", "OPERADOR"): the operator's sales of the shift and what its drawer holds, 64 columns.
// The figures are read by Ler and laid out by Montar, so the layout is tested without a database.
//
// Sales: every kind of sale the shift holds, whatever kind the terminal is now, of the user and of
// the shift when those are above 0, counted as the closing stores them (finance::TVendasCaixa:
// only a concluded sale is sold, a denied one never). The ICMS block: the items of the report
// date's sold sales.
// A cancelled sale counts in "-Cancelamentos" only.
// "REFORCO": the shift's supply ('SUPRIMENTO') and opening ('ABERTURA') lines; "SANGRIA" its
// withdrawals; "TITULOS" the cash of the titles settled (and reversed) in the shift, receivables
// in, payables out; "DEVOLUCOES" (when there is one) the cash handed back in this shift for sales
// cancelled after their own shift closed ('ESTORNO-VD'), out.
// The payment registers are the drawer's, read from the shift's lines by the closing's own reading
// and balance rules (TFechamentoCaixa::LerLinhas, TSaldoCaixa::TotaisPorEspecie), whoever wrote
// them: "Dinheiro" the cash (the initial balance, plus the cash in, less the cash out), then the
// credit card, debit card, store credit, cheque and PIX the shift holds, each less what it gave
// back in that species (the card, PIX and cheque reversals of sales of closed shifts); "TOTAL DA
// GAVETA" all of them, the closing's calculated balance. So F7 and the closing
// agree on every species, whatever kinds of sale the shift holds; a cancelled sale's reversed lines
// are in neither, a denied sale's money in both. Without a shift the registers are 0.
#include "platform/core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::db { class Transaction; }

namespace tolv::pos {

struct TIcmsRelatorioCaixa
{
    core::Currency Aliquota;
    core::Currency Imposto;
    core::Currency Base; // the items' total
};

struct TDadosRelatorioCaixa
{
    int QtdVendas = 0;
    core::Currency Vendido;  // TOTAL_NF of the sales
    core::Currency Desconto; // their VLR_DESCONTO
    core::Currency Cancelado; // TOTAL_NF of the cancelled ones
    QList<TIcmsRelatorioCaixa> Icms; // by rate
    int QtdReforco = 0;
    core::Currency VlrReforco;
    int QtdSangria = 0;
    core::Currency VlrSangria; // the withdrawn amount (positive)
    int QtdTitulos = 0;
    core::Currency VlrTitulos; // the titles' cash: received less paid (reversals the other way)
    int QtdDevolucoes = 0;
    core::Currency VlrDevolucoes; // cash handed back for sales of closed shifts (positive)
    // The drawer, as the closing counts it.
    core::Currency Dinheiro; // the cash it holds
    core::Currency CartaoCredito;
    core::Currency CartaoDebito;
    core::Currency Prazo;  // store credit
    core::Currency Cheque;
    core::Currency PIX;
};

// Whose and which figures are read.
struct TFiltroRelatorioCaixa
{
    int Empresa = 0;
    int UsuarioID = 0; // 0: every user
    int CaixaID = 0;   // 0: no shift (the sales of every shift, the cash lines of none)
    QDate Data;       // the ICMS block's issue date
};

class TRelatorioCaixaPDV
{
public:
    TRelatorioCaixaPDV() = delete;

    static constexpr int Colunas = 64;

    static TDadosRelatorioCaixa Ler(db::Transaction& ATransacao, const TFiltroRelatorioCaixa& AFiltro);
    // The lines of kind ATipo ("RESUMO", "CAIXA" or "OPERADOR"); AAgora is the "MOVIMENTO DO DIA"
    // printed, the user's id and name go in the "OPERADOR" heading.
    static QStringList Montar(const QString& ATipo, const TDadosRelatorioCaixa& ADados, const QDateTime& AAgora,
                              int AUsuarioID, const QString& AUsuarioNome);

    // The report of the session's user, terminal and company: the shift is AIDCaixa (0 when the
    // user has none open here), the date ADataRelatorio (today when invalid). Reads in a
    // transaction of its own.
    static QStringList GerarRelatorioCaixa(const QString& ATipo, const QDate& ADataRelatorio, int AIDCaixa);
};

} // namespace tolv::pos
