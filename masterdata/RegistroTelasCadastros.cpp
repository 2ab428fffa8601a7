#include "masterdata/RegistroTelasCadastros.h"

#include "app/principal/RegistroTelas.h"
#include "masterdata/FrmCadEmpresa.h"
#include "masterdata/FrmServidorSistema.h"
#include "masterdata/produtos/FrmCadGrupos.h"
#include "masterdata/produtos/FrmCadProdutos.h"

namespace tolv::masterdata {

void RegistrarTelasCadastros(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar(QStringLiteral("TFrmCadEmpresa"),
                        [](QWidget* AProprietario) -> QWidget* { return TFrmCadEmpresa::CriarParaInclusao(AProprietario); });
    ARegistro.Registrar<TFrmServidorSistema>(QStringLiteral("TFrmServidorSistema"));
    ARegistro.Registrar<TFrmCadProdutos>(QStringLiteral("TFrmCadProdutos"));
    ARegistro.Registrar<TFrmCadGrupos>(QStringLiteral("TFrmCadGrupos"));
    ARegistro.Registrar<TFrmCadSubGrupo>(QStringLiteral("TFrmCadSubGrupo"));
}

} // namespace tolv::masterdata
