#pragma once
// The voiding request inutNFe: a range of never-used numbers of a series of an issuer. The
// signature goes in afterwards, by the client, after infInut.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/Signature.h"
#include "fiscal/sefaz/mensagens/RetInutNFe.h"

#include <QString>

namespace tolv::fiscal {

class TinutNFe
{
public:
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taHomologacao;
    int cUF = 0;
    int ano = 0; // a year above 2000 is written as its last two digits
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString Versao;
    TRetInutNFe RetInutNFe;
    TSignature signature;
    QString XML;

    // The Id GerarXML built: "ID" + 41 digits, a CPF issuer's 11 digits taking "000" before them.
    QString ID() const { return FID; }
    // The unsigned inutNFe text; a CPF issuer is written as CPF, any other as CNPJ.
    QString GerarXML();

private:
    QString FID;
};

} // namespace tolv::fiscal
