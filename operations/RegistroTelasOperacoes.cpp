#include "operations/RegistroTelasOperacoes.h"

#include "app/principal/RegistroTelas.h"
#include "operations/pedidos/FrmCadPedidoVenda.h"

namespace tolv::operations {

void RegistrarTelasOperacoes(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar(QStringLiteral("TFrmCadPedidoVenda"), [](QWidget* AProprietario) -> QWidget* {
        auto* tela = new TFrmCadPedidoVenda(AProprietario);
        tela->Abrir(TModoPedido::Novo);
        return tela;
    });
}

} // namespace tolv::operations
