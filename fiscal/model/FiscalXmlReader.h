#pragma once
// Base of every reader that turns a fiscal XML message into its model through the document tree,
// and the typed readings every reader uses.
#include "fiscal/model/FiscalXmlWriter.h"

#include <QString>
#include <QVariant>
#include <memory>

class QIODevice;

namespace tolv::fiscal {

using tolv::xml::TFiscalXmlAttribute;

class TSignature;

class TFiscalXmlReader
{
public:
    TFiscalXmlReader();
    virtual ~TFiscalXmlReader();
    TFiscalXmlReader(const TFiscalXmlReader&) = delete;
    TFiscalXmlReader& operator=(const TFiscalXmlReader&) = delete;

    QString Arquivo() const { return FArquivo; }
    void SetArquivo(const QString& AArquivo) { FArquivo = AArquivo; }
    // A document without root, owned by the reader.
    TFiscalXmlDocument* Document() const { return FDocument.get(); }

    // Parses Arquivo into Document and fills the model; true on success.
    virtual bool LerXml() = 0;

    // The file's lines, each ended by CR LF (a byte-order mark is honoured, otherwise UTF-8);
    // a missing or unreadable file raises tolv::core::FileError.
    bool CarregarArquivo(const QString& CaminhoArquivo);
    bool CarregarArquivo(QIODevice& Stream);

    QVariant ObterConteudo(const TFiscalXmlNode* ANode, TFiscalTipoCampo Tipo) const;
    QString ObterCNPJCPF(const TFiscalXmlNode* ANode) const;

private:
    QString FArquivo;
    std::unique_ptr<TFiscalXmlDocument> FDocument;
};

// The typed value of an element (ANode may be null: a missing element):
//  - texts (tcStr, tcEsp, tcStrOrig, tcNumStr): the trimmed text;
//  - tcInt (int) and tcInt64 (qint64): an optional sign and digits; anything else gives 0;
//  - tcDe1 .. tcDe10 (double): "." or "," as decimal separator (with several, only the last
//    counts), or digits with implied decimals when the node's FloatIsIntString is set; 0 when
//    not a number;
//  - dates (QDateTime): year/month/day forms with an optional time and UTC offset (tcDat, tcDatHor,
//    tcDatCFe, tcDatHorCFe), day/month/year (tcDatVcto), month/day/year (tcDatUSA), ddmmyyyy
//    (tcDatBol); a null QDateTime for an empty text;
//  - times (QTime): hh:mm:ss (tcHor), hhmmss (tcHorCFe); a null QTime for an empty text;
//  - tcBool, tcBoolStr (bool): true for "true" in any case.
// Malformed dates and times raise tolv::core::ConversionError.
QVariant ObterConteudoTag(const TFiscalXmlNode* ANode, TFiscalTipoCampo Tipo);
// The same reading of an element's trimmed text (AFloatIsIntString: the node's FloatIsIntString).
QVariant ConteudoTipado(const QString& ATexto, TFiscalTipoCampo Tipo, bool AFloatIsIntString = false);
// The trimmed value of an attribute; empty for a null attribute.
QString ObterConteudoAtributo(const TFiscalXmlAttribute* AAttribute);
// The text of the child CNPJ when not blank, else of the child CPF.
QString ObterCNPJCPF(const TFiscalXmlNode* ANode);
// Fills the four values from an XMLDSig Signature element, children found by local name; a part
// that is missing leaves its value empty. Nothing happens for a null node.
void LerSignature(const TFiscalXmlNode* ANode, TSignature& Signature);

} // namespace tolv::fiscal
