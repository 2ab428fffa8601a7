#include "masterdata/RegistroTelasCadastros.h"

#include "app/principal/RegistroTelas.h"
#include "masterdata/FrmCadEmpresa.h"
#include "masterdata/FrmServidorSistema.h"

namespace tolv::masterdata {

void RegistrarTelasCadastros(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar(QStringLiteral("TFrmCadEmpresa"),
                        [](QWidget* AProprietario) -> QWidget* { return TFrmCadEmpresa::CriarParaInclusao(AProprietario); });
    ARegistro.Registrar<TFrmServidorSistema>(QStringLiteral("TFrmServidorSistema"));
}

} // namespace tolv::masterdata
