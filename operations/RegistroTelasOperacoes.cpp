/*
 * Fills the main window's registry with the functions that build the sales-operation screens and
 * the dashboard's data module, each under its class name. Nothing is built during registration: a
 * screen comes into being when the registry runs its function. It also sets the hook through which
 * the product register shows a product's history, so that register need not know the stock
 * reports.
 */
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
#include "masterdata/produtos/FrmCadProdutos.h"
#include "operations/relatorios/FrmFiltrosRelatorios.h"
#include "operations/relatorios/RelatoriosEstoque.h"

#include <QDate>

#include <memory>

namespace tolv::operations {

void RegistrarTelasOperacoes(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar(QStringLiteral("TFrmCadPedidoVenda"), [](QWidget* AProprietario) -> QWidget* {
        auto* tela = new TFrmCadPedidoVenda(AProprietario);
        // Opened here, before the registry gets the screen, so that it arrives already on a new
        // order.
        tela->Abrir(TModoPedido::Novo);
        return tela;
    });
    ARegistro.Registrar<TFrmPedidoVendas>(QStringLiteral("TFrmPedidoVendas"));
    ARegistro.Registrar<TFrmEtiquetaCaixa>(QStringLiteral("TFrmEtiquetaCaixa"));
    ARegistro.Registrar<TFrmEtiquetas>(QStringLiteral("TFrmEtiquetas"));
    // A module has no owner widget: the unique_ptr passes its ownership to whoever asks for it.
    ARegistro.RegistrarModulo(QStringLiteral("TdmDashboard"), [] { return std::make_unique<TdmDashboard>(); });
    ARegistro.Registrar(QStringLiteral("TFrmDashboard"),
                        [](QWidget* AProprietario) -> QWidget* { return new TFrmDashboard(AProprietario); });
    ARegistro.Registrar(QStringLiteral("TfrmFiltrosRelatorios"), [](QWidget* AProprietario) -> QWidget* {
        auto* tela = new TfrmFiltrosRelatorios(AProprietario);
        // The connection and the company are read each time the screen is built, not at
        // registration.
        tela->DefinirConexao(&app::dmConexao().DBConexao(), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        return tela;
    });
    // The product register's history: every movement of the product, as the stock reports list it.
    masterdata::TFrmCadProdutos::HistoricoProduto = [](int AProduto) {
        // Built anew on each call, so it takes the company of the session at that moment, and it
        // is gone when the call ends.
        TRelatoriosEstoque relatorios(app::dmConexao().DBConexao(), nullptr, app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        relatorios.RelatorioHistoricoProduto(AProduto, QDate(1900, 1, 1), QDate::currentDate(), QString());
    };
}

} // namespace tolv::operations
