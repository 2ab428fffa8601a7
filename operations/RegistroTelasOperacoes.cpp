#include "operations/RegistroTelasOperacoes.h"

#include "app/principal/RegistroTelas.h"
#include "operations/painel/DmDashboard.h"
#include "operations/painel/FrmDashboard.h"
#include "operations/pedidos/FrmCadPedidoVenda.h"

#include <memory>

namespace tolv::operations {

void RegistrarTelasOperacoes(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar(QStringLiteral("TFrmCadPedidoVenda"), [](QWidget* AProprietario) -> QWidget* {
        auto* tela = new TFrmCadPedidoVenda(AProprietario);
        tela->Abrir(TModoPedido::Novo);
        return tela;
    });
    ARegistro.RegistrarModulo(QStringLiteral("TdmDashboard"), [] { return std::make_unique<TdmDashboard>(); });
    ARegistro.Registrar(QStringLiteral("TFrmDashboard"),
                        [](QWidget* AProprietario) -> QWidget* { return new TFrmDashboard(AProprietario); });
}

} // namespace tolv::operations
