#pragma once
// The voiding request inutNFe: a range of never-used numbers of a series of an issuer.
#include "fiscal/model/CodigosDFe.h"

#include <QString>

namespace tolv::fiscal {

class TinutNFe
{
public:
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taHomologacao;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString Versao;
    // The request Id the writer builds.
    QString ID;
};

} // namespace tolv::fiscal
