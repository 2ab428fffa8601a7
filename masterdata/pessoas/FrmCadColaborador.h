#pragma once
// "Cadastro de Colaborador" (CAD_COLABORADOR): the partner register told by TConfigParceiro::Colaborador().
#include "masterdata/pessoas/FrmCadParceiro.h"

namespace tolv::masterdata {

class TFrmCadColaborador : public TFrmCadParceiro
{
    Q_OBJECT

public:
    explicit TFrmCadColaborador(QWidget* parent = nullptr) : TFrmCadParceiro(TConfigParceiro::Colaborador(), parent) {}
};

} // namespace tolv::masterdata
