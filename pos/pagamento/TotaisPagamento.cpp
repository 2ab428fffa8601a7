/*
 * Derives the payment screen's results from the amounts by species. Callers change the species
 * fields and then run AtualizarTotais, which refreshes FRecebido, mReceber and FTroco; Pagamentos
 * and Memo copy those results as they stand, so they must come after it. ReceberCrediario and
 * ZerarPagamentos run it themselves.
 */
#include "pos/pagamento/TotaisPagamento.h"

namespace tolv::pos {

void TTotaisPagamento::AtualizarTotais()
{
    // FEntrada is left out of the sum because it is already inside FDinheiro; adding it would
    // count that money twice.
    FRecebido = core::arredondarABNT(FDinheiro + FDebito + FCredito + FParcelas + FCheque + FPIX, 2);
    mReceber = FValorVenda - FRecebido;
    FTroco = 0;
    // For a sale of 100 with 130 on debit and 10 in cash, 140 is received and 40 is over, but the
    // change stops at the 10 in cash. The inner qMax keeps a negative cash amount from giving
    // negative change.
    if (FRecebido > FValorVenda) {
        // Only cash gives change: what cards, instalments, cheques and PIX pay beyond the sale is
        // never handed back.
        FTroco = qMin(FRecebido - FValorVenda, qMax(FDinheiro.rounded(2), core::Currency()));
        mReceber = 0;
    }
}

core::Currency TTotaisPagamento::Excedente() const
{
    const core::Currency outros = core::arredondarABNT(FDebito + FCredito + FParcelas + FCheque + FPIX, 2);
    return outros > FValorVenda ? outros - FValorVenda : core::Currency();
}

void TTotaisPagamento::ReceberCrediario(core::Currency aTotal, core::Currency aEntrada)
{
    // Taking out the previous FEntrada first lets this run again without piling up cash. With 50
    // in cash, 20 of it from an earlier call, a new credit of 300 with 30 due today leaves 60 in
    // cash and 270 in FParcelas.
    FDinheiro = FDinheiro - FEntrada + aEntrada;
    FEntrada = aEntrada;
    FParcelas = aTotal - aEntrada;
    AtualizarTotais();
}

TPagamentosVenda TTotaisPagamento::Pagamentos() const
{
    TPagamentosVenda p;
    p.Recebido = FRecebido.rounded(2);
    p.Dinheiro = FDinheiro.rounded(2);
    p.Troco = FTroco.rounded(2);
    p.Debito = FDebito.rounded(2);
    p.Credito = FCredito.rounded(2);
    p.Parcelas = FParcelas.rounded(2);
    p.Cheques = FCheque.rounded(2);
    p.PIX = FPIX.rounded(2);
    return p;
}

void TTotaisPagamento::ZerarPagamentos()
{
    FDinheiro = FDebito = FCredito = FParcelas = FEntrada = FCheque = FPIX = FValDesconto = 0;
    mReceber = FRecebido = FTroco = 0;
    // The sale's own values are not cleared, so this puts mReceber back to FValorVenda.
    AtualizarTotais();
}

QString TTotaisPagamento::Caixa(core::Currency aValor)
{
    return QStringLiteral("R$ ") + aValor.formatBR(2);
}

QStringList TTotaisPagamento::Memo() const
{
    auto linha = [](const char* rotulo, core::Currency valor) {
        // Padding never cuts: an amount longer than 8 characters, such as 12.345,67, widens its
        // line.
        return QString::fromUtf8(rotulo) + valor.formatBR(2).rightJustified(8, QLatin1Char(' '));
    };
    QStringList memo{QString(), QString()};
    if (FValorProdutos > 0)
        memo << linha("          Valor Total: ", FValorProdutos);
    if (FAcrescimo > 0)
        memo << linha("   Acréscimo da forma: ", FAcrescimo);
    memo << QString();
    const struct
    {
        const char* rotulo;
        core::Currency valor;
    } especies[] = {
        {"             Desconto: ", FValDesconto}, {"             Dinheiro: ", FDinheiro},
        {"     Cartão de Débito: ", FDebito},      {"    Cartão de Crédito: ", FCredito},
        {"Parcelado (Crediário): ", FParcelas},    {"               Cheque: ", FCheque},
        {"                  PIX: ", FPIX},
    };
    for (const auto& e : especies)
        if (e.valor > 0)
            memo << linha(e.rotulo, e.valor);
    if (FRecebido > 0)
        memo << QString(31, QLatin1Char('-'));
    return memo;
}

} // namespace tolv::pos
