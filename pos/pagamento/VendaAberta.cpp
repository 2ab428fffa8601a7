/*
 * Keeps the dialogs on the data module's single QryVenda: the other three functions go through
 * VendaAberta, which may move that shared query to the sale asked for.
 */
#include "pos/pagamento/VendaAberta.h"

#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"

namespace tolv::pos {

ui::DataSet* VendaAberta(int aIDVenda)
{
    TModuloPDV* modulo = TModuloPDV::Atual();
    if (!modulo || aIDVenda <= 0)
        return nullptr;
    ui::DataSet& venda = modulo->QryVenda();
    if (venda.isOpen() && !venda.isEmpty() && venda.value(QStringLiteral("CODIGO")).toInt() == aIDVenda)
        return &venda;
    // The row being edited here is not the requested sale's; its changes are posted before locate
    // or AbrirVenda moves the query away.
    if (venda.isEditing())
        venda.post();
    // The rows already loaded are searched first; the query is opened again just once before
    // giving up.
    if (!venda.isOpen() || !venda.locate(QStringLiteral("CODIGO"), aIDVenda)) {
        modulo->AbrirVenda();
        if (!venda.locate(QStringLiteral("CODIGO"), aIDVenda))
            return nullptr;
    }
    return &venda;
}

void PostarVenda(int aIDVenda)
{
    if (ui::DataSet* venda = VendaAberta(aIDVenda); venda && venda->isEditing())
        venda->post();
}

int CampoVenda(int aIDVenda, const QString& aCampo)
{
    ui::DataSet* venda = VendaAberta(aIDVenda);
    return venda ? venda->value(aCampo).toInt() : 0;
}

void GravarCampoVenda(int aIDVenda, const QString& aCampo, const QVariant& aValor)
{
    ui::DataSet* venda = VendaAberta(aIDVenda);
    if (!venda)
        return;
    if (!venda->isEditing())
        venda->edit();
    venda->setValue(aCampo, aValor);
    venda->post();
}

} // namespace tolv::pos
