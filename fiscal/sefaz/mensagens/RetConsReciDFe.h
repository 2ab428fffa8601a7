#pragma once
// The reader of retConsReci + the group tag ("retConsReciNFe"), the result of an asynchronous
// batch: the batch status and, once processed (104), one protocol per document.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/FiscalObjectList.h"
#include "fiscal/model/Leitor.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

struct TProtDFeCollectionItem
{
    QString Id;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    // The protNFe group exactly as received, start and end tags included.
    QString XMLprotDFe;
    int cMSg = 0;
    QString xMsg;
};
using TProtDFeCollection = TFiscalObjectList<TProtDFeCollectionItem>;

class TRetConsReciDFe
{
public:
    explicit TRetConsReciDFe(const QString& AtagGrupoMsg) : FtagGrupoMsg(AtagGrupoMsg) {}

    // The caller puts the answer text into Leitor.Arquivo.
    TLeitor Leitor;
    QString versao;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    TProtDFeCollection ProtDFe;

    // False without the answer group or when a value does not read. The values come out with
    // their entities decoded; the protocol texts stay as received.
    bool LerXML();

private:
    QString FtagGrupoMsg;
};

} // namespace tolv::fiscal
