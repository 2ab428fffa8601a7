#include "operations/RegistroTelasOperacoes.h"

#include "app/principal/RegistroTelas.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "operations/etiquetas/FrmEtiquetaCaixa.h"
#include "operations/etiquetas/FrmEtiquetas.h"
#include "operations/painel/DmDashboard.h"
#include "operations/painel/FrmDashboard.h"
#include "operations/pedidos/FrmCadPedidoVenda.h"
#include "operations/pedidos/FrmPedidoVendas.h"
#include "operations/relatorios/FrmFiltrosRelatorios.h"

#include <memory>

namespace tolv::operations {

void RegistrarTelasOperacoes(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar(QStringLiteral("TFrmCadPedidoVenda"), [](QWidget* AProprietario) -> QWidget* {
        auto* tela = new TFrmCadPedidoVenda(AProprietario);
        tela->Abrir(TModoPedido::Novo);
        return tela;
    });
    ARegistro.Registrar<TFrmPedidoVendas>(QStringLiteral("TFrmPedidoVendas"));
    ARegistro.Registrar<TFrmEtiquetaCaixa>(QStringLiteral("TFrmEtiquetaCaixa"));
    ARegistro.Registrar<TFrmEtiquetas>(QStringLiteral("TFrmEtiquetas"));
    ARegistro.RegistrarModulo(QStringLiteral("TdmDashboard"), [] { return std::make_unique<TdmDashboard>(); });
    ARegistro.Registrar(QStringLiteral("TFrmDashboard"),
                        [](QWidget* AProprietario) -> QWidget* { return new TFrmDashboard(AProprietario); });
    ARegistro.Registrar(QStringLiteral("TfrmFiltrosRelatorios"), [](QWidget* AProprietario) -> QWidget* {
        auto* tela = new TfrmFiltrosRelatorios(AProprietario);
        tela->DefinirConexao(&app::dmConexao().DBConexao(), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        return tela;
    });
}

} // namespace tolv::operations
