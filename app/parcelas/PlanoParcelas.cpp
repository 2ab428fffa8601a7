/*
 * Builds a form's instalment plan and the texts that go with it. GerarPlanoParcelas computes the
 * total, cuts it into equal parts, checks the minimum and only then creates the rows, so a refused
 * plan has no rows and its Situacao tells why.
 */
#include "app/parcelas/PlanoParcelas.h"

namespace tolv::app {

namespace {

// aValor x aPercentual / 100, kept to four decimals.
core::Currency percentual(core::Currency aValor, core::Currency aPercentual)
{
    return aValor * aPercentual / core::Currency(100);
}

} // namespace

TCentavosParcela CentavosDaForma(const QString& aArredondar)
{
    return aArredondar.trimmed().compare(QLatin1String("U"), Qt::CaseInsensitive) == 0 ? TCentavosParcela::cpUltima
                                                                                        : TCentavosParcela::cpPrimeira;
}

QDate AjustarDiaVencimento(const QDate& aData, int aDia)
{
    // A day of 0 or less, or an invalid date, returns aData unchanged. Day 31 in April gives the
    // 30th.
    if (aDia <= 0 || !aData.isValid())
        return aData;
    return QDate(aData.year(), aData.month(), qMin(aDia, aData.daysInMonth()));
}

TPlanoParcelas GerarPlanoParcelas(core::Currency aValor, const TFormaParcelamento& aForma, const QDate& aEmissao)
{
    TPlanoParcelas plano;
    const int n = int(aForma.Dias.size());
    // Situacao keeps its default, spSemParcelas.
    if (n < 1)
        return plano;

    core::Currency total = aValor + percentual(aValor, aForma.Acrescimo);
    // The discount applies to the amount already surcharged: 100,00 at 10 % and 10 % gives 110,00
    // and then 99,00.
    total = total - percentual(total, aForma.Desconto);
    plano.Total = total;
    // The quotient cut to the cent, so the cents it leaves are added to the instalment the form
    // names, never taken from it.
    const core::Currency quociente = total / core::Currency(n);
    // Integer division drops the third and fourth decimals: 21,15 in two is 10,5750, cut to 10,57,
    // which leaves a Resto of 0,01.
    plano.Parcela = core::Currency::fromRaw(quociente.raw() / 100 * 100);
    plano.Resto = core::arredondarABNT(total - plano.Parcela * core::Currency(n), 2);

    // Tests the instalment without Resto. Total, Parcela and Resto stay filled on refusal.
    if (aForma.ParcelaMinima > 0 && plano.Parcela < aForma.ParcelaMinima) {
        plano.Situacao = TSituacaoPlano::spAbaixoMinima;
        return plano;
    }

    const int comCentavos = aForma.Centavos == TCentavosParcela::cpUltima ? n - 1 : 0;
    for (int i = 0; i < n; ++i) {
        TParcelaPlano parcela;
        parcela.Numero = i + 1;
        // The days are added first and the day is set afterwards, so the month comes from DIAS.
        parcela.Vencimento = AjustarDiaVencimento(aEmissao.addDays(aForma.Dias.at(i)), aForma.VencimentoDia);
        parcela.Valor = i == comCentavos ? plano.Parcela + plano.Resto : plano.Parcela;
        plano.Parcelas << parcela;
    }
    plano.Situacao = TSituacaoPlano::spGerado;
    return plano;
}

QString DocumentoParcela(int aIDVenda, int aNumero)
{
    // Pads to at least three digits: sale 52, instalment 2 gives "52/002"; 1000 is not cut.
    return QString::number(aIDVenda) + QLatin1Char('/') + QStringLiteral("%1").arg(aNumero, 3, 10, QLatin1Char('0'));
}

QString MensagemParcelaMinima(core::Currency aMinima, core::Currency aParcela)
{
    return QStringLiteral("Não atingiu parcela minima exigida pelo sistema. \r\n\r\nParcela minima exigida...: R$ ") +
           aMinima.formatBR(2) + QStringLiteral("\r\n") + QStringLiteral("Parcela do cliente.......: R$ ") +
           aParcela.formatBR(2);
}

QString MensagemSemParcelas()
{
    return QStringLiteral(" Quantidades de parcelas abaixo de 1. Não é possível prosseguir.\r\n\r\nVerifique o cadastro "
                          "da forma de pagamento, no campo \"PRAZOS\" ");
}

} // namespace tolv::app
