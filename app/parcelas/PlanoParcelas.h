#pragma once
// The instalment plan of a payment form: an amount split into one instalment per day row of the
// form, the form's surcharge and discount applied once to the total. Each instalment is the total
// divided by their number, cut to the cent; the first or the last one, as the form's "Centavos"
// says, takes the cents that leaves besides (21,15 in two: 10,58 and 10,57 for "Primeira Parcela"),
// so the instalments always add up to the total (rounded to the cent by ABNT NBR 5891). The
// point-of-sale card and store-credit payments and the NF-e billing build their rows from it.
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tolv::app {

// Which instalment takes the cents the division leaves (CAD_FORMAPAGTO.ARREDONDAR).
enum class TCentavosParcela {
    cpPrimeira, // 'P', "Primeira Parcela", the register's default
    cpUltima    // 'U', "Última Parcela"
};

// ARREDONDAR as stored: 'U' is the last instalment, anything else the first.
TCentavosParcela CentavosDaForma(const QString& aArredondar);

// The figures of a payment form (CAD_FORMAPAGTO with its CAD_FORMAPAGTODIAS rows).
struct TFormaParcelamento
{
    core::Currency Acrescimo;     // ACRESCIMO, in percent
    core::Currency Desconto;      // DESCONTO, in percent
    core::Currency ParcelaMinima; // PARCELAMINIMA; 0 for none
    int VencimentoDia = 0;        // VENCIMENTO_DIA; 0 keeps the computed day
    QList<int> Dias;              // DIAS of each instalment, in their order
    TCentavosParcela Centavos = TCentavosParcela::cpPrimeira;
};

struct TParcelaPlano
{
    int Numero = 0; // 1, 2, ...
    QDate Vencimento;
    core::Currency Valor;
};

enum class TSituacaoPlano {
    spGerado,        // Parcelas holds the plan
    spSemParcelas,   // the form has no day rows
    spAbaixoMinima   // the instalment is below the form's minimum; nothing to write
};

struct TPlanoParcelas
{
    TSituacaoPlano Situacao = TSituacaoPlano::spSemParcelas;
    core::Currency Total;   // the amount with the surcharge and the discount
    core::Currency Parcela; // one instalment, the smallest (the one taking the cents has Resto more)
    core::Currency Resto;   // the cents the first or last instalment takes besides Parcela
    QList<TParcelaPlano> Parcelas;
};

// The plan of aValor by the form, instalments due aEmissao + DIAS. A VENCIMENTO_DIA above 0 moves
// each due date to that day of its own month, or to the month's last day when the month is
// shorter.
TPlanoParcelas GerarPlanoParcelas(core::Currency aValor, const TFormaParcelamento& aForma, const QDate& aEmissao);

// The due date aData with its day set to aDia (the month's last day when the month has fewer).
QDate AjustarDiaVencimento(const QDate& aData, int aDia);

// "<sale>/001": the document of instalment aNumero.
QString DocumentoParcela(int aIDVenda, int aNumero);

// The refusal of a plan below the minimum, with both amounts.
QString MensagemParcelaMinima(core::Currency aMinima, core::Currency aParcela);
// The refusal of a form without day rows.
QString MensagemSemParcelas();

} // namespace tolv::app
