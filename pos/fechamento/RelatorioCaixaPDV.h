#pragma once
// The sale screen's cash summary (F7, "RESUMO") and its shift-closing and operator-leaving forms
// ("CAIXA", "OPERADOR"): the operator's sales of this terminal's kind and the shift's cash lines,
// 64 columns. The figures are read by Ler and laid out by Montar, so the layout is tested without
// a database.
//
// Sales: the rows of the terminal's kind ('NFCE' on a fiscal terminal, 'PDV' on a non-fiscal one),
// of the user and of the shift when those are above 0; a sale still 'ABERTO' (being keyed, or an
// NFC-e not issued) is not counted. The ICMS block: the items of the report date's sales of that
// kind that were issued ('TRANSMITIDO', 'CONTIGENCIA') or billed ('FATURADO'). "REFORCO": the
// shift's supply ('SUPRIMENTO') and opening ('ABERTURA') lines; "SANGRIA" its withdrawals;
// "TITULOS" the cash of the titles settled (and reversed) in the shift, receivables in, payables out.
// "Dinheiro": the cash sold (net of change) plus the reinforcements, less the withdrawals, plus the
// titles' cash, so that it is the drawer's cash as the closing and the safe conference count it; then one
// line per other payment kind a sale takes (credit card, debit card, store credit, cheque, PIX),
// as the sale rows record them; "TOTAL DA GAVETA": all of them, so that it is the "=Venda Liquida"
// plus the reinforcements less the withdrawals plus the titles' cash. A cancelled sale counts in
// "-Cancelamentos" only, in the ICMS block neither.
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
    core::Currency Dinheiro; // their VALORDINHEIRO
    core::Currency CartaoCredito;
    core::Currency CartaoDebito;
    core::Currency Prazo;  // their VALORPRAZO (store credit)
    core::Currency Cheque; // their VALORCHEQUE
    core::Currency PIX;    // their VLR_PIX
    core::Currency Cancelado; // TOTAL_NF of the cancelled ones
    QList<TIcmsRelatorioCaixa> Icms; // by rate
    int QtdReforco = 0;
    core::Currency VlrReforco;
    int QtdSangria = 0;
    core::Currency VlrSangria; // the withdrawn amount (positive)
    int QtdTitulos = 0;
    core::Currency VlrTitulos; // the titles' cash: received less paid (reversals the other way)
};

// Whose and which figures are read.
struct TFiltroRelatorioCaixa
{
    QString TipoNF;   // 'NFCE' or 'PDV'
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
