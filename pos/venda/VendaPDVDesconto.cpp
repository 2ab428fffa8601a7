// The discount of the checkout's current item (Shift+D): what it works on, and the discount with
// the item's taxes and the sale's totals.
#include "pos/venda/VendaPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/venda/DireitoPDV.h"
#include "pos/venda/VendaPDVComum.h"

namespace tolv::pos {

using namespace vendapdv;

// Answers true when payment has begun, and has then already shown the warning, so DescontoItem
// just returns false without a message of its own.
bool TVendaPDV::PagamentoBloqueiaDesconto()
{
    if (!FPagamentoIniciado)
        return false;
    TSistemaMensagens::Avisar(QStringLiteral("Pagamento já foi iniciado. Desconto não é mais pertido."));
    return true;
}

TVendaPDV::TBaseDesconto TVendaPDV::BaseDescontoItem() const
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    // With no row selected there is no item to work on, so the caller gets a default-built base.
    if (!itens.isOpen() || itens.currentRow() < 0)
        return {};
    const int item = itens.value(QStringLiteral("ITEM")).toInt();
    const QString referencia = itens.value(QStringLiteral("REFERENCIA")).toString();
    const TUtilitarios::TBaseDescontoItem base = app::EmLeituraPropria(
        app::dmConexao().DBConexao(),
        [&](db::Transaction& t) { return TUtilitarios::BaseDescontoItem(t, FCodigoVenda, item, referencia); });
    // The second value is the gross less the promotion: a Bruto of 100 with a Promocao of 10 gives
    // {100, 90}.
    return {base.Bruto, base.Bruto - base.Promocao};
}

bool TVendaPDV::DescontoItem(core::Currency aPercentual, std::optional<core::Currency> aValor)
{
    if (!TemItens() || DocumentoBloqueiaVenda() || PagamentoBloqueiaDesconto())
        return false;
    // Item number and reference are copied before the work, because ReabrirTabela reloads the rows
    // they come from.
    const ui::DataSet& itens = FModulo.QryVendaItem();
    const int item = itens.value(QStringLiteral("ITEM")).toInt();
    const QString referencia = itens.value(QStringLiteral("REFERENCIA")).toString();
    bool aplicado = false;
    QString erroImpostos;
    emTransacao([&](db::Transaction& t) {
        ExigirDireitoPDV(t, DireitoDesconto);
        aplicado = TUtilitarios::SQLUpdateDescontoItem(t, FCodigoVenda, item, referencia, aPercentual.rounded(2),
                                                      aValor ? std::optional(aValor->rounded(2)) : std::nullopt);
        // The rollback ends the transaction here, so executarEm finds it inactive and skips its
        // commit; aplicado stays false for the caller.
        if (!aplicado) {
            t.rollback();
            return;
        }
        // Taxes come after the new discount and before the totals. A tax error comes back as text,
        // so the discount still commits and the message waits until the transaction is over.
        erroImpostos = ImpostosDoItem(FModulo, t, FCodigoVenda, item);
        TModuloPDV::GravarTotaisVenda(t, FCodigoVenda);
    });
    if (!erroImpostos.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular impostos: ") + erroImpostos);
    ReabrirTabela();
    FModulo.QryVendaItem().locate(QStringLiteral("ITEM"), item);
    return aplicado;
}

} // namespace tolv::pos
