#pragma once
// The authorisation protocol of one NF-e (the protNFe data SEFAZ returns) and the processed
// document: the nfeProc text that wraps the signed NF-e together with its protNFe.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/Gerador.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

class TProcNFe
{
public:
    TProcNFe() = default;
    // Copies every field; the copy has a generator of its own.
    TProcNFe(const TProcNFe& Source) { Assign(Source); }
    TProcNFe& operator=(const TProcNFe& Source)
    {
        Assign(Source);
        return *this;
    }
    void Assign(const TProcNFe& Source);

    // Receives the nfeProc text (ArquivoFormatoXML) and the alerts.
    TGerador& Gerador() { return FGerador; }
    const TGerador& Gerador() const { return FGerador; }

    // Files read only when XML_NFe and XML_prot are both empty.
    QString PathNFe;
    QString PathRetConsReciNFe;
    QString PathRetConsSitNFe;

    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto; // the time as SEFAZ wrote it (its offset is not kept)
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Versao; // layout version written in the versao attributes, e.g. "4.00"
    int cMsg = 0;
    QString xMsg;

    QString XML_NFe;  // the signed NF-e
    QString XML_prot; // its protNFe element

    // Builds the nfeProc into Gerador().ArquivoFormatoXML; true when no alert was recorded.
    bool GerarXML();

private:
    QString ProtocoloDosValores() const;
    QString OffsetRecebimento() const;

    TGerador FGerador;
};

} // namespace tolv::fiscal
