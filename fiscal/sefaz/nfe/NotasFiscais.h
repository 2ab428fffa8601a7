#pragma once
// The document list of the NF-e component: add, load and save documents, and run signing,
// schema validation, the signature check and the local rules over all of them, first to last.
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace tolv::fiscal {

class NotaFiscal;
class TFiscalNFe;

class TNotasFiscais
{
public:
    explicit TNotasFiscais(TFiscalNFe& AOwner);
    ~TNotasFiscais();
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    TFiscalNFe& FiscalNFe() const { return FFiscalNFe; }
    QString GetNamePath() const { return QStringLiteral("NotaFiscal"); }

    int Count() const { return static_cast<int>(FItens.size()); }
    NotaFiscal& Items(int Index) const;
    NotaFiscal& operator[](int Index) const { return Items(Index); }
    // Copies the document into position Index.
    void setItems(int Index, const NotaFiscal& Value);
    NotaFiscal& Add();
    NotaFiscal& Insert(int Index);
    void Delete(int Index);
    void Clear();
    // The position of the document in the list, -1 when it is not there.
    int IndexOf(const NotaFiscal* ANota) const;

    // The item operation on every document; the first exception stops the loop.
    void GerarNFe();
    void Assinar();
    void Validar();
    // Erros: each failing document's ErroValidacao + CR LF; an empty list fails with
    // "Nenhuma NFe carregada" (NFCe by the model).
    bool VerificarAssinatura(QString& Erros);
    // Erros: each failing document's rules text + CR LF, each distinct text once.
    bool ValidarRegrasdeNegocios(QString& Erros);

    // The whole list on the linked printout; "Componente DANFE não associado." without one.
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirPDF(QIODevice& AStream);
    void ImprimirResumidoPDF();
    void ImprimirResumidoPDF(QIODevice& AStream);

    // A file of one or more NFe, nfeProc or procNFe documents (UTF-8 byte-order mark dropped).
    // Each document added gets the file as NomeArq; AGerarNFe regenerates each XML from the model.
    // False when nothing was added; a document that does not read raises.
    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe = false);
    bool LoadFromStream(QIODevice& AStream, bool AGerarNFe = false);
    bool LoadFromString(const QString& AXMLString, bool AGerarNFe = false);

    // Every document while the previous one was saved. With a file name the first document takes
    // it and each other its own key name in that folder; without one each takes its key name.
    bool GravarXML(const QString& APathNomeArquivo = {});

    // Add one document read from INI or JSON text (NotaFiscal::LerArqIni, LerJSON); true when the
    // list is not empty. A text that does not read raises and adds nothing.
    bool LoadFromIni(const QString& AIniString);
    bool LoadFromJSON(const QString& AJSONString);
    // The first document as INI or JSON text; empty for an empty list.
    QString GerarIni() const;
    QString GerarJSON() const;
    // "NOTA FISCAL|" + the count, then every document's TXT lines, empty lines dropped, saved to
    // the name, or to PathSalvar + "NFe.TXT" without one. False, and nothing written, for an empty
    // list.
    bool GravarTXT(const QString& APathNomeArquivo = {});

private:
    // Adds a document and fills it by ALer; a failure takes it out again and raises.
    template <class Leitura>
    bool CarregarUm(Leitura ALer);
    int Adicionados(int Antes) const { return Count() - Antes; }

    TFiscalNFe& FFiscalNFe;
    std::vector<std::unique_ptr<NotaFiscal>> FItens;
};

} // namespace tolv::fiscal
