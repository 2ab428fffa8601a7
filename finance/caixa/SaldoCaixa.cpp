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
    return (Dinheiro + Cheques + Debito + Credito + Pix + Outros).rounded(2);
}

namespace {

bool EntradaDeMovimento(const TLinhaCaixa& ALinha)
{
    return ALinha.DC == DC::Credito && ALinha.TipoMovimento != TipoMovimento::Abertura;
}

} // namespace

bool TSaldoCaixa::LinhaConta(const TLinhaCaixa& ALinha)
{
    return ALinha.Estornado == QLatin1String("NAO") && ALinha.StatusMovimento == QLatin1String("ATIVO");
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
    resumo.SaldoCalculado = (resumo.SaldoInicial + resumo.TotalEntradas - resumo.TotalSaidas).rounded(2);
    resumo.Especies = TotaisPorEspecie(ALinhas);
    return resumo;
}

TTotaisEspecie TSaldoCaixa::TotaisPorEspecie(const QList<TLinhaCaixa>& ALinhas)
{
    TTotaisEspecie t;
    for (const TLinhaCaixa& linha : ALinhas) {
        if (!LinhaConta(linha) || !EntradaDeMovimento(linha))
            continue;
        const Currency v = linha.VlrCredito;
        if (linha.Especie == Especie::Dinheiro)
            t.Dinheiro += v;
        else if (linha.Especie == Especie::Cheque)
            t.Cheques += v;
        else if (linha.Especie == Especie::CartaoDebito)
            t.Debito += v;
        else if (linha.Especie == Especie::CartaoCredito)
            t.Credito += v;
        else if (linha.Especie == Especie::Pix)
            t.Pix += v;
        else
            t.Outros += v;
        if (linha.Especie == Especie::Prazo)
            t.Prazo += v;
    }
    for (Currency* total : {&t.Dinheiro, &t.Cheques, &t.Debito, &t.Credito, &t.Pix, &t.Outros, &t.Prazo})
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
    return ACaracter.isDigit() || ACaracter == QLatin1Char(',') || ACaracter == QLatin1Char('.');
}

} // namespace tolv::finance
