#pragma once
// A document refused by the layout's check, told in the words of the register where the value is
// typed: which register and which of its fields holds the value, and what the layout wants of it,
// in Portuguese ("item 1, campo NCM - o NCM do produto (Cadastro de Produtos, campo NCM) \"0406900\"
// não tem a forma que a NF-e aceita: 8 dígitos"). An element no register fills keeps the check's
// own text.
#include "fiscal/sefaz/nfe/ErroSchemaNFe.h"

#include <QString>

namespace tolv::invoices {

QString TextoErroCadastro(const fiscal::TErroSchemaNFe& AErro);

} // namespace tolv::invoices
