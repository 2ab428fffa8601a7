#pragma once
// The reader of event answers and stored events: retEnvEvento (SEFAZ's answer to a batch),
// procEventoNFe (an event with its answer, as stored and as the protocol query returns it),
// envEvento, evento, and NFeDFe (a document with its events, as the protocol query builds it).
#include "fiscal/model/Evento.h"
#include "fiscal/model/FiscalObjectList.h"
#include "fiscal/model/Signature.h"

#include <QByteArray>
#include <QString>

namespace tolv::fiscal {

struct TRetInfEventoCollectionItem
{
    evento::TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TFiscalObjectList<TRetInfEventoCollectionItem>;

class TRetEventoNFe
{
public:
    qint64 idLote = 0;
    QString versao;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento;
    evento::TInfEvento InfEvento;
    TSignature signature;
    // Not set by LerXml: the protocol query's reader keeps here the procEventoNFe text it handed over.
    QByteArray XML;
    QString XmlRetorno;

    // Reads XmlRetorno (root procEventoNFe, envEvento, NFeDFe, retEnvEvento or evento; elements by
    // local name in any namespace). False for an empty text or one that cannot be read.
    bool LerXml();
};

struct TRetEventoNFeCollectionItem
{
    TRetEventoNFe RetEventoNFe;
};
using TRetEventoNFeCollection = TFiscalObjectList<TRetEventoNFeCollectionItem>;

} // namespace tolv::fiscal
