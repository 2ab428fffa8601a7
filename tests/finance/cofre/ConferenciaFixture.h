#pragma once
// The conference tests' shift: the company's safe opened with 1.000,00, a shift opened on
// 13/12/2026 with 100,00 drawn from it, paid in cash 500,00, cheques 40,00, debit card 70,00 and
// store credit 25,00, a withdrawal of 300,00 into the safe, then closed. The drawer held
// 100 + 500 − 300 = 300,00 at closing.
#include "finance/FinanceiroFixture.h"

#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/SangriaSuprimento.h"
#include "finance/cofre/Cofre.h"

namespace tolv::test {

class ConferenciaFixture : public FinanceiroFixture
{
protected:
    int abrirCofre()
    {
        const auto aberto = finance::TCofre(banco(), contexto()).Abrir(5, QStringLiteral("segredo"), 1000);
        EXPECT_TRUE(aberto.Ok()) << aberto.Mensagem.toStdString();
        return aberto.Codigo;
    }

    void pagamento(int caixa, const char* especie, const char* tipo, double valor)
    {
        app::TUtilitarios::SQLInserirControleCaixa(tr(), 40, 0, 0, "CAIXA01", 5, QDate::currentDate(), 0, valor, "PDV",
                                                   QString::fromUtf8(especie), "SIM", 1, QString::fromUtf8(tipo),
                                                   "CREDITO", "VENDA 40", 0, caixa, 1);
    }

    // A shift opened on 13/12/2026 with 100,00 drawn from safe period `cofre`.
    int caixaAberto(int cofre)
    {
        finance::TDadosAbertura a;
        a.Data = QDate(2026, 12, 13);
        a.Valor = 100;
        a.TipoOrigem = finance::TTipoOrigem::Cofre;
        a.IdOrigem = cofre;
        return finance::TAberturaCaixa(banco(), contexto()).Abrir(a);
    }

    // Shift `id` closed on its opening day with the balance it calculates.
    void fechar(int id)
    {
        finance::TFechamentoCaixa fechamento(banco(), contexto());
        finance::TDadosFechamento f;
        f.IdCaixa = id;
        f.DataFechamento = QDate(2026, 12, 13);
        f.Resumo = fechamento.CarregarDados(id);
        f.SaldoInformado = f.Resumo.SaldoCalculado;
        fechamento.Fechar(f);
    }

    // The shift described above, on safe period `cofre`; `especies` false leaves out the sales.
    int caixaFechado(int cofre, bool especies = true)
    {
        const int id = caixaAberto(cofre);
        if (especies) {
            pagamento(id, "DINHEIRO", "A VISTA", 500);
            pagamento(id, "CHEQUE", "CHEQUE", 40);
            pagamento(id, "C-DEBITO", "CARTÃO DÉBITO", 70);
            pagamento(id, "PRAZO", "A PRAZO", 25);
            confirmar();
            finance::TDadosOperacaoCaixa s;
            s.IdCaixa = id;
            s.Valor = 300;
            s.TipoConta = finance::TTipoOrigem::Cofre;
            s.IdConta = cofre;
            s.Conta = QStringLiteral("COFRE %1").arg(cofre);
            finance::TSangriaSuprimento(banco(), contexto()).GravarSangria(s);
        }
        fechar(id);
        return id;
    }

    // The shift's safe lines, "ESPECIE|TIPO_MOVIMENTO|VALOR_CAIXA|VL_CREDITO|DIFERENCA|CONFERIDO", by line.
    QStringList linhasDoCaixa(int caixa)
    {
        return linhas("SELECT ESPECIE, COALESCE(TIPO_MOVIMENTO, '-'), VALOR_CAIXA, VL_CREDITO, DIFERENCA, CONFERIDO "
                      "FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :P0 ORDER BY CODIGO",
                      {caixa});
    }
};

} // namespace tolv::test
