#pragma once
// "Cadastro de Fornecedor" (CAD_FORNECEDOR): the partner register told by TConfigParceiro::Fornecedor().
#include "masterdata/pessoas/FrmCadParceiro.h"

namespace tolv::masterdata {

class TFrmCadFornecedor : public TFrmCadParceiro
{
    Q_OBJECT

public:
    explicit TFrmCadFornecedor(QWidget* parent = nullptr) : TFrmCadParceiro(TConfigParceiro::Fornecedor(), parent) {}
};

} // namespace tolv::masterdata
