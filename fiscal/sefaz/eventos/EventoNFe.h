#pragma once
// The event batch of the NF-e component (envEvento): one to twenty events, each with its data, its
// signature values, SEFAZ's answer to it and its XML.
#include "fiscal/model/Evento.h"
#include "fiscal/model/FiscalObjectList.h"
#include "fiscal/model/Signature.h"

#include <QString>

namespace tolv::fiscal {

struct TInfEventoCollectionItem
{
    evento::TInfEvento InfEvento;
    TSignature signature;
    evento::TRetInfEvento RetInfEvento;
    QString XML;
};
using TInfEventoCollection = TFiscalObjectList<TInfEventoCollectionItem>;

class TEventoNFe
{
public:
    TEventoNFe();
    ~TEventoNFe();
    TEventoNFe(const TEventoNFe&) = delete;
    TEventoNFe& operator=(const TEventoNFe&) = delete;

    qint64 idLote = 0;
    TInfEventoCollection Evento;
    // The layout version of the service, written as versao and verEvento.
    QString Versao;
    // The generated envEvento text.
    QString XmlEnvio;

    // Builds XmlEnvio from the events; true when nothing was missing.
    bool GerarXML();
};

} // namespace tolv::fiscal
