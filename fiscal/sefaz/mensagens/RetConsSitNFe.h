#pragma once
// The reader of retConsSitNFe, the situation of one document: the answer's status, the
// authorisation protocol (protNFe), an old-style cancellation answer (retCancNFe) and the events
// registered for the document (procEventoNFe). The
// synchronous authorisation answer is read with it too.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

// The protocol values read from an answer (the nfeProc text itself is TProcNFe's).
class TProcDFe
{
public:
    TProcDFe(const QString& AVersao, const QString& AtagDFe, const QString& AtagGrupo, const QString& ANameSpace)
        : Versao(AVersao), NameSpace(ANameSpace), tagGrupo(AtagGrupo), tagDFe(AtagDFe)
    {
    }

    QString Versao, NameSpace, tagGrupo, tagDFe;
    QString PathDFe, PathRetConsReciDFe, PathRetConsSitDFe;
    QString Id;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    QString XML_DFe;
    QString XML_prot;
};

struct TRetCancNFe
{
    QString versao;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chNFE;
    QDateTime dhRecbto;
    QString nProt;
};

class TRetConsSitNFe
{
public:
    explicit TRetConsSitNFe(const QString& AVersao);

    QString versao;
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chNfe;
    TProcDFe protNFe;
    TRetCancNFe retCancNFe;
    QString nRec;
    // The protNFe element serialised with its children.
    QString XMLprotNFe;
    // The answer's procEventoNFe elements, each read by its own TRetEventoNFe; new at each reading.
    TRetEventoNFeCollection procEventoNFe;
    QString XmlRetorno;

    // False for an empty or malformed text. Elements are found by local name in any namespace.
    bool LerXml();
};

} // namespace tolv::fiscal
