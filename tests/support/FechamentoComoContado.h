#pragma once
// A shift closed by its closing with the drawer counted as it stands (what the closing calculates
// is what the cashier counts), on day aDia, for company 1 of the session: the day's end of the
// money tests, before what they do with a closed shift.
#include "finance/caixa/ContextoCaixa.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "platform/db/Database.h"

#include <QDate>

namespace tolv::test {

inline void FecharComoContado(db::Database& aBanco, int aCaixa, const QDate& aDia = QDate::currentDate())
{
    finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    contexto.Empresa = 1;
    finance::TFechamentoCaixa fechamento(aBanco, contexto);
    finance::TDadosFechamento f;
    f.IdCaixa = aCaixa;
    f.DataFechamento = aDia;
    f.Resumo = fechamento.CarregarDados(aCaixa);
    f.SaldoInformado = f.Resumo.SaldoCalculado;
    fechamento.Fechar(f);
}

} // namespace tolv::test
