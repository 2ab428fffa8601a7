/*
 * Fills the registry that maps a screen's class name to the code that builds it, so a caller can
 * open a master-data screen knowing just the name. It also installs two certificate windows, which
 * go through their own static calls and get no name in the registry. No window is built while this
 * runs.
 */
#include "masterdata/RegistroTelasCadastros.h"

#include "app/principal/RegistroTelas.h"
#include "masterdata/FrmCadEmpresa.h"
#include "masterdata/FrmServidorSistema.h"
#include "masterdata/balanco/FrmBalancoEstoque.h"
#include "masterdata/empresa/FrmConfigEmpresa.h"
#include "masterdata/empresa/FrmPINCertificado.h"
#include "masterdata/empresa/FrmSelecionarCertificado.h"
#include "masterdata/financeiro/FrmCadBancos.h"
#include "masterdata/financeiro/FrmCadContaCorrente.h"
#include "masterdata/financeiro/FrmCadFormaPagto.h"
#include "masterdata/financeiro/FrmCadPlanoContas.h"
#include "masterdata/pessoas/FrmCadClientes.h"
#include "masterdata/pessoas/FrmCadColaborador.h"
#include "masterdata/pessoas/FrmCadFornecedor.h"
#include "masterdata/pessoas/FrmCadTransportadora.h"
#include "masterdata/precos/FrmCadTabelaPreco.h"
#include "masterdata/usuarios/FrmCadUsuario.h"
#include "masterdata/produtos/FrmCadGrupos.h"
#include "masterdata/produtos/FrmCadProdutos.h"

namespace tolv::masterdata {

void RegistrarTelasCadastros(app::TRegistroTelas& ARegistro)
{
    // This entry passes its own factory because the window comes from CriarParaInclusao instead of
    // a plain construction. The lambda states QWidget* as its return type so that its signature
    // does not depend on what that function returns.
    ARegistro.Registrar(QStringLiteral("TFrmCadEmpresa"),
                        [](QWidget* AProprietario) -> QWidget* { return TFrmCadEmpresa::CriarParaInclusao(AProprietario); });
    // The key is typed by hand beside the class and nothing ties the two together: a misspelt key
    // compiles and is noticed when the screen is asked for.
    ARegistro.Registrar<TFrmServidorSistema>(QStringLiteral("TFrmServidorSistema"));
    ARegistro.Registrar<TFrmConfigEmpresa>(QStringLiteral("TFrmConfigEmpresa"));
    // The certificate store asks the user through these windows: which certificate, and the PIN
    // of a card or token.
    TFrmSelecionarCertificado::Instalar();
    TFrmPINCertificado::Instalar();
    ARegistro.Registrar<TFrmCadClientes>(QStringLiteral("TFrmCadClientes"));
    ARegistro.Registrar<TFrmCadFornecedor>(QStringLiteral("TFrmCadFornecedor"));
    ARegistro.Registrar<TFrmCadTransportadora>(QStringLiteral("TFrmCadTransportadora"));
    ARegistro.Registrar<TFrmCadColaborador>(QStringLiteral("TFrmCadColaborador"));
    ARegistro.Registrar<TFrmCadUsuario>(QStringLiteral("TFrmCadUsuario"));
    ARegistro.Registrar<TFrmCadProdutos>(QStringLiteral("TFrmCadProdutos"));
    ARegistro.Registrar<TFrmCadGrupos>(QStringLiteral("TFrmCadGrupos"));
    ARegistro.Registrar<TFrmCadSubGrupo>(QStringLiteral("TFrmCadSubGrupo"));
    ARegistro.Registrar<TFrmBalancoEstoque>(QStringLiteral("TFrmBalancoEstoque"));
    ARegistro.Registrar<TFrmCadTabelaPreco>(QStringLiteral("TFrmCadTabelaPreco"));
    // The lower-case f is the class's own spelling, repeated in the key; keep both alike.
    ARegistro.Registrar<TfrmCadBancos>(QStringLiteral("TfrmCadBancos"));
    ARegistro.Registrar<TFrmCadPlanoContas>(QStringLiteral("TFrmCadPlanoContas"));
    ARegistro.Registrar<TFrmCadFormaPagto>(QStringLiteral("TFrmCadFormaPagto"));
    ARegistro.Registrar<TFrmCadContaCorrente>(QStringLiteral("TFrmCadContaCorrente"));
}

} // namespace tolv::masterdata
