#pragma once
// The national distribution of the documents and events that name the interested party
// ("NFeDistribuicaoDFe", always at "AN"): by the last NSU received, by one NSU or by one access
// key. Every received NF-e document or event with a name is listed and, as configured, saved under
// the download folders. An answer that does not read, or that the reader refuses whole, raises;
// one read up to a document that does not read gives the documents before it, and its reader
// names that document (TRetDistDFeInt::NSUIlegivel, UltNSULido).
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QStringList>

#include <memory>

namespace tolv::fiscal {

class TRetDistDFeInt;
struct TdocZipCollectionItem;

class TDistribuicaoDFe : public TNFeWebService
{
public:
    explicit TDistribuicaoDFe(TFiscalNFe& AOwner);
    ~TDistribuicaoDFe() override;

    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }
    void Clear() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    // The first non-empty of NSU, chNFe and ultNSU selects the query.
    QString ultNSU;
    QString NSU;
    QString chNFe;

    // The file name of the last document handled.
    QString NomeArq() const { return FNomeArq; }
    // The full path of every named document of the last answer.
    const QStringList& ListaArqs() const { return FListaArqs; }
    TRetDistDFeInt& retDistDFeInt() const { return *FretDistDFeInt; }

    // The folder of a received NF-e document or event (empty for other schemas): by the document's
    // date when Arquivos.EmissaoPathNFe is on, else by today.
    QString GerarPathDistribuicao(const TdocZipCollectionItem& AItem);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMsgLog() override;
    QString MontarMsgErro(const std::exception* E) override;

private:
    QString FNomeArq;
    QStringList FListaArqs;
    std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

} // namespace tolv::fiscal
