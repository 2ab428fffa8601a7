#pragma once
// The reader of retEnviNFe, the answer to a batch sent for asynchronous processing: the batch
// status and, when SEFAZ received it, the receipt (infRec).
#include "fiscal/model/CodigosDFe.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

struct TInfRec
{
    QString nRec;
    QDateTime dhRecbto;
    int tMed = 0; // seconds
};

class TretEnvDFe
{
public:
    QString versao;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    int cUF = 0;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    TInfRec infRec;
    QString XmlRetorno;

    // False for an empty or malformed text, and when tpAmb is neither "1" nor "2" (the reading
    // stops there).
    bool LerXml();
};

} // namespace tolv::fiscal
