#pragma once
// One document of the NF-e component's list: the model, its writer and reader, and the XML texts
// it moves through: filled -> generated (XMLOriginal) -> signed (XMLAssinado, for NFC-e with the QR
// code and the consultation address) -> validated against the layout's schema -> saved, printed,
// mailed. Loading a document puts it straight into the loaded state (XMLOriginal the text read,
// XMLAssinado too when the text carries a signature).
//
// All XML texts are Unicode in memory and go to files and streams as UTF-8.
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace tolv::fiscal {

class TFiscalNFe;
class TNFe;
class TNFeXmlReader;
class TNFeXmlWriter;
class TNotasFiscais;

class NotaFiscal
{
public:
    // A new document with the defaults of the component's settings (model, layout version,
    // environment, emission form; tpImp from the linked printout).
    explicit NotaFiscal(TNotasFiscais& ALista);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;
    // The model, the texts, the errors and the file name of the other document.
    void Assign(const NotaFiscal& De);

    TNFe& NFe() { return *FNFe; }
    const TNFe& NFe() const { return *FNFe; }

    // The signed XML. Reading it while it is empty signs the document first (and so may raise
    // what Assinar raises).
    QString XMLAssinado();
    QString XMLOriginal() const { return FXMLOriginal; }
    // Stores the text with a UTF-8 declaration (its own unless that names UTF-8); a text holding
    // a signature becomes XMLAssinado too, any other clears XMLAssinado.
    void setXMLOriginal(const QString& AValue);
    QString XML() const { return FXMLOriginal; }
    void setXML(const QString& AValue) { LerXML(AValue); }
    QString Alertas() const { return FAlertas; }
    QString ErroValidacao() const { return FErroValidacao; }
    QString ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
    QString ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }
    QString NomeArq() const { return FNomeArq; }
    void setNomeArq(const QString& AValue) { FNomeArq = AValue; }

    bool Confirmada() const;
    bool Processada() const;
    bool Cancelada() const;
    int cStat() const;
    QString Msg() const;
    // The access key as the key functions read it (letters of an alphanumeric CNPJ kept).
    QString NumID() const;

    // Builds the XML from the model with the component's writer settings and gives XMLOriginal.
    QString GerarXML();
    // Checks the certificate against the emitter (unless a before-signing handler is set),
    // generates, signs infNFe, reads the signature values back into the model; an NFC-e gets its
    // QR code and consultation address and is generated again. Saves the signed text when the
    // settings ask for it.
    void Assinar();
    // Validates the held XML against the layout's schema; raises EFiscalNFeException with the
    // short or (Geral.ExibirErroSchema) the full text, both kept.
    void Validar();
    bool VerificarAssinatura();
    bool ValidarRegrasdeNegocios();
    // The same rules over the document as already written (GerarXML's text), when it is in hand.
    bool ValidarRegrasdeNegocios(const QString& AXMLEscrito);
    // Reads the text into the model (raises when it cannot); true.
    bool LerXML(const QString& AXML);

    // The model as INI or JSON text (laid out as NFeIniJson.h says); the XML texts stay as they
    // are.
    QString GerarNFeIni();
    QString GerarJSON();
    // Fill the model from INI or JSON text (the INI's missing version, environment and emission
    // form come from the settings) and generate its XML; true. A text that does not read raises
    // and leaves the document as it was.
    bool LerArqIni(const QString& AIniString);
    bool LerJSON(const QString& AJSONString);
    // There is no TXT layout: empty.
    QString GerarTXT() const { return {}; }
    // Names the document's file as GravarXML does and writes GerarTXT (so only the UTF-8
    // declaration) to that name with the extension ".txt".
    bool GravarTXT(const QString& NomeArquivo = {}, const QString& PathArquivo = {});

    // Generates when there is no XML yet, names the file (CalcularNomeArquivoCompleto) and writes
    // XMLOriginal there.
    bool GravarXML(const QString& NomeArquivo = {}, const QString& PathArquivo = {});
    // XMLOriginal as UTF-8 into the emptied stream.
    bool GravarStream(QIODevice& AStream);
    // Empty name: the access key + "-nfe.xml" (an Id that is no 44-character key raises "ID
    // Inválido. Impossível Salvar XML"). A name with a folder stays as it is; otherwise the folder
    // is PathArquivo, or the NF-e folder of the settings when that is empty.
    QString CalcularNomeArquivoCompleto(QString NomeArquivo = {}, QString PathArquivo = {});

    void Imprimir();
    void ImprimirPDF();
    bool ImprimirPDF(QIODevice& AStream);
    // Mails the XML (named key + "-nfe.xml") and, with EnviaPDF and a linked printout, its PDF,
    // which is deleted afterwards unless ManterPDFSalvo.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                     bool EnviaPDF = true, const QStringList& sCC = {}, const QStringList& Anexos = {},
                     const QStringList& sReplyTo = {}, bool ManterPDFSalvo = true, const QStringList& sBCC = {});

private:
    TFiscalNFe& Componente() const;
    // The writer's text of the model with the component's writer settings.
    QString EscreverModelo();
    void LerModelo(const QString& AXML);
    void ExigirDANFE() const;

    TNotasFiscais& FLista;
    std::unique_ptr<TNFe> FNFe;
    std::unique_ptr<TNFeXmlWriter> FNFeW;
    std::unique_ptr<TNFeXmlReader> FNFeR;
    QString FXMLAssinado;
    QString FXMLOriginal;
    QString FAlertas;
    QString FErroValidacao;
    QString FErroValidacaoCompleto;
    QString FErroRegrasdeNegocios;
    QString FNomeArq;
};

} // namespace tolv::fiscal
