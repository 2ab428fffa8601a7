#pragma once
// The words of a cash shift's lines and the balance rules their readers apply.
//
// A shift's lines (CAIXA_MOVIMENTO) carry a species of money (ESPECIE), a kind (TIPO_MOVIMENTO)
// and a side (DC: 'CREDITO' money in, 'DEBITO' money out). Only active lines that were not
// reversed count. The 'ABERTURA' line carries the same money as the shift's initial balance
// (CAIXA.VLR_ABRE_CAIXA), so the rules that start from that balance leave the line out.
#include "platform/core/Currency.h"

#include <QList>
#include <QString>

namespace tolv::finance {

// ESPECIE of a shift line.
namespace Especie {
inline const QString Dinheiro = QStringLiteral("DINHEIRO");
inline const QString CartaoDebito = QStringLiteral("C-DEBITO");
inline const QString CartaoCredito = QStringLiteral("C-CREDITO");
inline const QString Cheque = QStringLiteral("CHEQUE");
inline const QString Prazo = QStringLiteral("PRAZO"); // store credit
inline const QString Pix = QStringLiteral("PIX");
} // namespace Especie

// TIPO_MOVIMENTO of a shift line: the cash dialogs' kinds, then the sale payments' kinds (one per
// species, in the order of the species above) and the titles' cash settlements and their reversals
// (all of them cash, 'DINHEIRO').
namespace TipoMovimento {
inline const QString Abertura = QStringLiteral("ABERTURA");
inline const QString Sangria = QStringLiteral("SANGRIA");
inline const QString Suprimento = QStringLiteral("SUPRIMENTO");
inline const QString AVista = QStringLiteral("A VISTA");
inline const QString CartaoDebito = QStringLiteral("CARTÃO DÉBITO");
inline const QString CartaoCredito = QStringLiteral("CARTÃO CRÉDITO");
inline const QString Cheque = QStringLiteral("CHEQUE");
inline const QString APrazo = QStringLiteral("A PRAZO");
inline const QString Pix = QStringLiteral("PIX");
inline const QString DuplicataRecebida = QStringLiteral("DUPLICATA-RE");
inline const QString EstornoRecebida = QStringLiteral("ESTORNO-RE");
inline const QString DuplicataPaga = QStringLiteral("DUPLICATA-PG");
inline const QString EstornoPaga = QStringLiteral("ESTORNO-PG");
// The cash of a cancelled sale received in a shift closed since, given back out of the open shift
// of the user who cancels it (the closed shift keeps its lines as its closing counted them).
inline const QString EstornoVenda = QStringLiteral("ESTORNO-VD");
} // namespace TipoMovimento

// DC of a line.
namespace DC {
inline const QString Credito = QStringLiteral("CREDITO");
inline const QString Debito = QStringLiteral("DEBITO");
} // namespace DC

// One CAIXA_MOVIMENTO line as the rules read it (a NULL amount reads as 0).
struct TLinhaCaixa
{
    QString DC;
    QString TipoMovimento;
    QString Especie;
    core::Currency VlrCredito;
    core::Currency VlrDebito;
    QString Estornado = QStringLiteral("NAO");
    QString StatusMovimento = QStringLiteral("ATIVO");
};

// What the shift holds by species: each species' credits (other than the 'ABERTURA' line) less its
// debits, so a reversal lowers the species it reverses (a card, PIX or cheque given back for a
// sale of a closed shift lowers that card, PIX or cheque, not the cash), and the cash is the
// drawer's (the initial balance, plus the cash in, less the cash out). The species summed are the
// calculated balance: a cashier who counts the drawer species by species finds no difference.
// Outros is every species but the five named, store credit among them; Prazo is the store credit
// alone.
struct TTotaisEspecie
{
    core::Currency Dinheiro;
    core::Currency Cheques;
    core::Currency Debito;
    core::Currency Credito;
    core::Currency Pix;
    core::Currency Outros;
    core::Currency Prazo;

    // Debit and credit card together.
    core::Currency Cartao() const;
    // The six species fields summed, rounded to the cent.
    core::Currency TotalRecebido() const;

    bool operator==(const TTotaisEspecie&) const = default;
};

// What the closing shows and stores.
struct TResumoCaixa
{
    core::Currency SaldoInicial;
    core::Currency TotalEntradas;
    core::Currency TotalSaidas;
    core::Currency SaldoCalculado;
    TTotaisEspecie Especies;

    bool operator==(const TResumoCaixa&) const = default;
};

// The cash screen's totals of a shift, over every line: debits of all lines; credits of the card,
// cash and cheque species; the cash ('DINHEIRO' credit minus debit), cheque and card figures (each
// its credits less what the shift gave back of it) and the store credit; all credits minus all
// debits. The 'ABERTURA' line is a cash credit here.
struct TTotaisTelaCaixa
{
    core::Currency Debito;
    core::Currency Credito;
    core::Currency Dinheiro;
    core::Currency Cheque;
    core::Currency Cartao;
    core::Currency Prazo;
    core::Currency SaldoTotal;
    int QtdMovimentos = 0;

    // "Saldo": Credito minus Debito.
    core::Currency Saldo() const { return (Credito - Debito).rounded(2); }
};

class TSaldoCaixa
{
public:
    TSaldoCaixa() = delete;

    // True for a line the balances count: ESTORNADO 'NAO' and STATUS_MOVIMENTO 'ATIVO'. The
    // cancellation of a sale (NFC-e, NF-e or non-fiscal) reverses its lines in the transaction that
    // marks it cancelled, so a cancelled sale's payments count nowhere: not in the closing, the cash
    // summary (F7), the safe conference, the cash screen, the withdrawal's balance nor the dashboard.
    static bool LinhaConta(const TLinhaCaixa& ALinha);
    // The same rule as a condition on CAIXA_MOVIMENTO for the readers that sum in SQL; AAlias is
    // the table's alias in the statement (none when empty).
    static QString CondicaoLinhaConta(const QString& AAlias = {});

    // The calculated balance at closing (and the current balance of a withdrawal): the initial
    // balance, plus the credits other than 'ABERTURA', minus every debit, over the lines that
    // count; each total rounded to the cent. Its species (TotaisPorEspecie) add up to it.
    static TResumoCaixa Calcular(core::Currency ASaldoInicial, const QList<TLinhaCaixa>& ALinhas);

    // The cash a withdrawal may take: the initial balance, plus the 'DINHEIRO' credits other than
    // 'ABERTURA', minus the 'DINHEIRO' debits, over the lines that count; to the cent. Card, PIX,
    // cheque and store-credit receipts are not in the drawer.
    static core::Currency SaldoDinheiro(core::Currency ASaldoInicial, const QList<TLinhaCaixa>& ALinhas);

    // The cash screen's totals over the lines that count.
    static TTotaisTelaCaixa TotaisTela(const QList<TLinhaCaixa>& ALinhas);

    // What the shift holds by species over the lines that count (TTotaisEspecie), its cash from the
    // initial balance ASaldoInicial, each rounded to the cent.
    static TTotaisEspecie TotaisPorEspecie(core::Currency ASaldoInicial, const QList<TLinhaCaixa>& ALinhas);

    // An amount as the money dialogs type and show it ("1.234,56"): every "." dropped, "," the
    // decimal separator, rounded to the cent; 0 when the text is no number.
    static core::Currency LerValor(const QString& ATexto);
    // The characters an amount field takes: digits, "," and ".".
    static bool CaracterDoValor(QChar ACaracter);
};

} // namespace tolv::finance
