#pragma once
// The reader of retInutNFe, the answer to a voiding request, also from a stored ProcInutNFe
// (request and answer together).
#include "fiscal/model/CodigosDFe.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

class TRetInutNFe
{
public:
    QString versao;
    QString Id;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ; // the CNPJ, or the CPF of a CPF issuer
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QDateTime dhRecbto;
    QString nProt;
    QString XmlRetorno;

    // False for an empty or malformed text.
    bool LerXml();
};

} // namespace tolv::fiscal
