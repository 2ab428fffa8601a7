/*
 * Turns a cash shift's lines into balances from the arguments alone, with no database access and
 * no state kept between calls. Every sum first drops the lines LinhaConta refuses. Calcular,
 * SaldoDinheiro and TotaisPorEspecie start from the initial balance and so skip the opening
 * credit, while TotaisTela takes no initial balance and counts that line instead. Amounts are
 * added as they come and rounded once the loop ends. A change to which lines count must be made in
 * both LinhaConta and CondicaoLinhaConta.
 */
#include "finance/caixa/SaldoCaixa.h"

#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"

namespace tolv::finance {

using core::Currency;

Currency TTotaisEspecie::Cartao() const
{
    return (Debito + Credito).rounded(2);
}

Currency TTotaisEspecie::TotalRecebido() const
{
    // Prazo is left out because TotaisPorEspecie already puts store credit in Outros; adding it
    // here would count it twice.
    return (Dinheiro + Cheques + Debito + Credito + Pix + Outros).rounded(2);
}

namespace {

bool EntradaDeMovimento(const TLinhaCaixa& ALinha)
{
    // The opening line repeats the initial balance: a shift opened with 100 that takes 50 in cash
    // must hold 150, not 250.
    return ALinha.DC == DC::Credito && ALinha.TipoMovimento != TipoMovimento::Abertura;
}

} // namespace

bool TSaldoCaixa::LinhaConta(const TLinhaCaixa& ALinha)
{
    return ALinha.Estornado == QLatin1String("NAO") && ALinha.StatusMovimento == QLatin1String("ATIVO");
}

QString TSaldoCaixa::CondicaoLinhaConta(const QString& AAlias)
{
    const QString a = AAlias.isEmpty() ? QString() : AAlias + QLatin1Char('.');
    // One arg fills both %1 marks: alias M gives M.ESTORNADO and M.STATUS_MOVIMENTO, an empty
    // alias the bare columns.
    return QStringLiteral("%1ESTORNADO = 'NAO' AND %1STATUS_MOVIMENTO = 'ATIVO'").arg(a);
}

TResumoCaixa TSaldoCaixa::Calcular(Currency ASaldoInicial, const QList<TLinhaCaixa>& ALinhas)
{
    TResumoCaixa resumo;
    resumo.SaldoInicial = ASaldoInicial.rounded(2);
    for (const TLinhaCaixa& linha : ALinhas) {
        if (!LinhaConta(linha))
            continue;
        if (EntradaDeMovimento(linha))
            resumo.TotalEntradas += linha.VlrCredito;
        if (linha.DC == DC::Debito)
            resumo.TotalSaidas += linha.VlrDebito;
    }
    resumo.TotalEntradas = resumo.TotalEntradas.rounded(2);
    resumo.TotalSaidas = resumo.TotalSaidas.rounded(2);
    // An initial 100 with 50 in and 30 out gives 120.
    resumo.SaldoCalculado = (resumo.SaldoInicial + resumo.TotalEntradas - resumo.TotalSaidas).rounded(2);
    resumo.Especies = TotaisPorEspecie(ASaldoInicial, ALinhas);
    return resumo;
}

Currency TSaldoCaixa::SaldoDinheiro(Currency ASaldoInicial, const QList<TLinhaCaixa>& ALinhas)
{
    Currency entradas;
    Currency saidas;
    for (const TLinhaCaixa& linha : ALinhas) {
        if (!LinhaConta(linha) || linha.Especie != Especie::Dinheiro)
            continue;
        if (EntradaDeMovimento(linha))
            entradas += linha.VlrCredito;
        if (linha.DC == DC::Debito)
            saidas += linha.VlrDebito;
    }
    return (ASaldoInicial.rounded(2) + entradas.rounded(2) - saidas.rounded(2)).rounded(2);
}

TTotaisTelaCaixa TSaldoCaixa::TotaisTela(const QList<TLinhaCaixa>& ALinhas)
{
    TTotaisTelaCaixa t;
    Currency creditos;
    for (const TLinhaCaixa& linha : ALinhas) {
        if (!LinhaConta(linha))
            continue;
        const Currency c = linha.VlrCredito;
        const Currency d = linha.VlrDebito;
        ++t.QtdMovimentos;
        t.Debito += d;
        creditos += c;
        // PIX enters none of these branches, so it shows only in Debito, SaldoTotal and
        // QtdMovimentos.
        const QString& e = linha.Especie;
        if (e == Especie::Dinheiro) {
            t.Credito += c;
            t.Dinheiro += c - d;
        } else if (e == Especie::Cheque) {
            // A cheque or a card given back in this shift (a reversal of an earlier shift's sale)
            // lowers its own species, as the closing and F7 count it.
            t.Credito += c;
            t.Cheque += c - d;
        } else if (e == Especie::CartaoDebito || e == Especie::CartaoCredito) {
            t.Credito += c;
            t.Cartao += c - d;
        } else if (e == Especie::Prazo) {
            t.Prazo += c;
        }
    }
    // With 100 of cash in, 40 of store credit and 30 of cash out this is 110, while Saldo() gives
    // 70.
    t.SaldoTotal = creditos - t.Debito;
    for (Currency* v : {&t.Debito, &t.Credito, &t.Dinheiro, &t.Cheque, &t.Cartao, &t.Prazo, &t.SaldoTotal})
        *v = v->rounded(2);
    return t;
}

TTotaisEspecie TSaldoCaixa::TotaisPorEspecie(Currency ASaldoInicial, const QList<TLinhaCaixa>& ALinhas)
{
    TTotaisEspecie t;
    for (const TLinhaCaixa& linha : ALinhas) {
        if (!LinhaConta(linha))
            continue;
        // Signed by the line's side: a card credit of 80 gives 80, a card debit of 80 gives -80.
        Currency v;
        if (EntradaDeMovimento(linha))
            v += linha.VlrCredito;
        if (linha.DC == DC::Debito)
            v -= linha.VlrDebito;
        if (linha.Especie == Especie::Dinheiro)
            continue; // the drawer's cash, below
        if (linha.Especie == Especie::Cheque)
            t.Cheques += v;
        else if (linha.Especie == Especie::CartaoDebito)
            t.Debito += v;
        else if (linha.Especie == Especie::CartaoCredito)
            t.Credito += v;
        else if (linha.Especie == Especie::Pix)
            t.Pix += v;
        else
            t.Outros += v;
        // Not part of the chain above: store credit is already in Outros and is also reported
        // alone.
        if (linha.Especie == Especie::Prazo)
            t.Prazo += v;
    }
    t.Dinheiro = SaldoDinheiro(ASaldoInicial, ALinhas);
    for (Currency* total : {&t.Cheques, &t.Debito, &t.Credito, &t.Pix, &t.Outros, &t.Prazo})
        *total = total->rounded(2);
    return t;
}

Currency TSaldoCaixa::LerValor(const QString& ATexto)
{
    try {
        return Currency::fromDouble(app::TUtilitarios::StringParaFloat(ATexto)).rounded(2);
    } catch (const core::Error&) {
        return {};
    }
}

bool TSaldoCaixa::CaracterDoValor(QChar ACaracter)
{
    // Each character is judged by itself, so ",," passes here and the whole text is left to
    // LerValor.
    return ACaracter.isDigit() || ACaracter == QLatin1Char(',') || ACaracter == QLatin1Char('.');
}

} // namespace tolv::finance
