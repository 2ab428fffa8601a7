#pragma once
// The request of the national DF-e distribution (distDFeInt): the documents of an interested party
// from the last NSU received, one given NSU, or one access key.
#include "fiscal/model/CodigosDFe.h"

#include <QString>

namespace tolv::fiscal {

class TDistDFeInt
{
public:
    // AVersao: the service version ("1.01"); AGerarcUFAutor: write cUFAutor when above 0; the key
    // element and its group ("chNFe", "consChNFe"); the wrapper around the request ("nfeDadosMsg",
    // empty for none); the namespace attribute text of the root ("xmlns=\"...\"").
    TDistDFeInt(const QString& AVersao, bool AGerarcUFAutor, const QString& ATagChave, const QString& AGrupoChave,
                const QString& ATagGrupoMsg, const QString& AAtributoNs);

    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taHomologacao;
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString Chave;

    // The request in one line: NSU selects the one-NSU query, else Chave the key query, else the
    // query from ultNSU. NSUs are written with 15 digits.
    QString GerarXML() const;
    // "yyyyMMddhhmmss-con-dist-dfe.xml" of the current time.
    static QString ObterNomeArquivo();

private:
    QString FVersao;
    bool FGerarcUFAutor;
    QString FTagChave;
    QString FGrupoChave;
    QString FTagGrupoMsg;
    QString FAtributoNs;
};

// A whole number of up to 15 digits (text that is not one counts as 0) with zeros to 15 digits.
QString FormatarNSU(const QString& Texto);

} // namespace tolv::fiscal
