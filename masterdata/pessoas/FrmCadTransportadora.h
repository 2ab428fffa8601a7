#pragma once
// "Cadastro de Transportadora" (CAD_TRANSPORTADORA): the partner register told by TConfigParceiro::Transportadora().
#include "masterdata/pessoas/FrmCadParceiro.h"

namespace tolv::masterdata {

class TFrmCadTransportadora : public TFrmCadParceiro
{
    Q_OBJECT

public:
    explicit TFrmCadTransportadora(QWidget* parent = nullptr) : TFrmCadParceiro(TConfigParceiro::Transportadora(), parent) {}
};

} // namespace tolv::masterdata
