#pragma once
// The event batch of the NF-e component (envEvento) and its writer: one to twenty events, each
// with its data, its signature values, SEFAZ's answer to it and its XML. GerarXml builds the
// request on the document-tree writer; bad data never stops it, the alerts tell (ListaDeAlertas).
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/model/Evento.h"
#include "fiscal/model/FiscalObjectList.h"
#include "fiscal/model/FiscalXmlWriter.h"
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

// Where an event type is sent.
enum class TRotaEvento {
    reUF,              // the key's state (SVC-AN / SVC-RS in those emission forms)
    reAN,              // the national environment
    reSVRS,            // the virtual SEFAZ of Rio Grande do Sul
    reConcFinanceira   // SVRS for a configured NF-e, the key's state for a configured NFC-e
};

// What the writer and the client know of one NF-e event type.
struct TTipoEventoNFe
{
    TFiscalTipoEvento tipo;
    TSchemaNFe schema;      // the detEvento schema
    TRotaEvento rota;
    bool comAcentos;        // its texts keep accented letters (RetirarAcentos switched off)
};

// The row of an event type the writer can write; null for any other type.
const TTipoEventoNFe* TipoEventoNFe(TFiscalTipoEvento tipo);

class TEventoNFe : public TFiscalXmlWriter
{
public:
    TEventoNFe();
    ~TEventoNFe() override;

    qint64 idLote = 0;
    TInfEventoCollection Evento;
    // The layout version of the service, written as versao and verEvento.
    QString Versao;
    // The generated envEvento text, without line breaks.
    QString XmlEnvio;

    // Builds XmlEnvio from the events and stores each event's Id; always true.
    bool GerarXml() override;

    using TFiscalXmlWriter::ObterNomeArquivo;
    // The file name of a stored request of that type; EventoException for a type without one.
    QString ObterNomeArquivo(TFiscalTipoEvento tpEvento) const;

    // "ID" + event code + key characters + sequence as two digits.
    static QString GerarId(const evento::TInfEvento& InfEvento);

protected:
    std::unique_ptr<TFiscalXmlWriterOptions> CreateOptions() override;

private:
    std::unique_ptr<TFiscalXmlNode> GerarInfEvento(evento::TInfEvento& InfEvento);
    std::unique_ptr<TFiscalXmlNode> GerarDetEvento(const evento::TInfEvento& InfEvento);
    void wAlertaOcorrencias(const QString& ID, const QString& TAG, int Maximo);
};

} // namespace tolv::fiscal
