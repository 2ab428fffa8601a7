#pragma once
// The result request of an asynchronous batch: consReci + the group tag ("consReciNFe"), with the
// environment and the receipt number.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/Gerador.h"

#include <QString>

namespace tolv::fiscal {

class TConsReciDFe
{
public:
    // ANameSpace is the attribute text put into the start tag (xmlns="...").
    TConsReciDFe(const QString& AVersao, const QString& AtagGrupoMsg, const QString& ANameSpace);

    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString nRec;
    TGerador& Gerador() { return FGerador; }

    // The text goes to Gerador().ArquivoFormatoXML; true when the generator recorded no alert
    // (a receipt that is not 15 characters is written and alerted).
    bool GerarXML();

private:
    QString FVersao;
    QString FtagGrupoMsg;
    QString FNameSpace;
    TGerador FGerador;
};

} // namespace tolv::fiscal
