#pragma once
// Base of every writer that builds a fiscal XML message as a document tree. AddNode formats one
// leaf value by its field type, checks it against the layout's size and occurrence rules and
// records an alert line for each violation; generation never stops on bad data.
#include "platform/xml/FiscalXmlDocument.h"

#include <QAnyStringView>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace tolv::fiscal {

using tolv::xml::TFiscalXmlDocument;
using tolv::xml::TFiscalXmlNode;

class TSignature;
namespace campo {
struct CampoFormatado;
}

// Field formats of the XML layouts, in this order.
enum class TFiscalTipoCampo {
    tcStr,
    tcInt,
    tcInt64,
    tcDat,
    tcDatHor,
    tcEsp,
    tcDe1,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe5,
    tcDe6,
    tcDe7,
    tcDe8,
    tcDe10,
    tcHor,
    tcDatCFe,
    tcHorCFe,
    tcDatVcto,
    tcDatHorCFe,
    tcBool,
    tcStrOrig,
    tcNumStr,
    tcDatUSA,
    tcBoolStr,
    tcDatBol
};

// The default template of an alert line.
inline const QString kFormatoAlertaPadrao = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

class TFiscalXmlWriterOptions
{
public:
    virtual ~TFiscalXmlWriterOptions() = default;

    QChar DecimalChar = QLatin1Char('.');
    bool SomenteValidar = false;  // check and alert only; AddNode builds nothing
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;      // carried for the configuration; the tree writers do not read it
    bool SuprimirDecimais = false; // a whole decimal value is written without decimals
    QString FormatoAlerta = kFormatoAlertaPadrao;
    QString QuebraLinha = QStringLiteral(";");
};

// Text cleaning of the writers: with ARetirarAcentos, accented letters become plain ones and any
// other character outside 8, 10, 13 and 32-126 becomes a blank; with ARetirarEspacos runs of
// blanks become one; with AQuebrasLinha every line break becomes AQuebraLinha; then trimmed.
QString TratarTextoXml(bool ARetirarEspacos, const QString& ATexto, bool ARetirarAcentos = true,
                       bool AQuebrasLinha = true, const QString& AQuebraLinha = QStringLiteral(";"));

class TFiscalXmlWriter
{
public:
    TFiscalXmlWriter();
    virtual ~TFiscalXmlWriter();
    TFiscalXmlWriter(const TFiscalXmlWriter&) = delete;
    TFiscalXmlWriter& operator=(const TFiscalXmlWriter&) = delete;

    QStringList& ListaDeAlertas() { return FListaDeAlertas; }
    const QStringList& ListaDeAlertas() const { return FListaDeAlertas; }
    // The item (its nItem) the alert line of that index was raised in; 0 outside the items.
    int ItemDoAlerta(qsizetype Linha) const { return Linha < FItensDosAlertas.size() ? FItensDosAlertas[Linha] : 0; }
    TFiscalXmlDocument* Document() const { return FDocument.get(); }
    // Made by the subclass's CreateOptions on first use.
    TFiscalXmlWriterOptions& Opcoes();
    QString PrefixoPadrao() const { return FPrefixoPadrao; }
    void SetPrefixoPadrao(const QString& APrefixo) { FPrefixoPadrao = APrefixo; }

    // A new element of the document, "PrefixoPadrao:AName" when a default prefix is set; not attached.
    virtual std::unique_ptr<TFiscalXmlNode> CreateElement(const QString& AName, const QString& ANamespace = QString(),
                                                          const QString& APrefix = QString());
    // The element TAG holding the value formatted by Tipo, not attached, or null (an optional empty
    // value, Ocorrencias < 0, or SomenteValidar). Never raises for bad data: alerts instead.
    virtual std::unique_ptr<TFiscalXmlNode> AddNode(TFiscalTipoCampo Tipo, const QString& ID, const QString& TAG,
                                                    qint16 Min, qint16 Max, qint16 Ocorrencias, const QVariant& Valor,
                                                    const QString& Descricao = QString(), bool ParseTextoXML = true,
                                                    const QString& Atributo = QString());
    // The same element appended to APai at once (no node wrapper of its own is made for it). The
    // id, tag and description may come as texts of any kind (UTF-8 literals included): the id and
    // the description are turned into text only for an alert.
    void AddNode(TFiscalXmlNode& APai, TFiscalTipoCampo Tipo, QAnyStringView ID, QAnyStringView TAG, qint16 Min,
                 qint16 Max, qint16 Ocorrencias, const QVariant& Valor, QAnyStringView Descricao = {},
                 bool ParseTextoXML = true);
    virtual bool GerarXml() = 0;
    virtual QString ObterNomeArquivo() const { return QString(); }

    // A CPF element for up to 11 letters and digits, otherwise a CNPJ element.
    std::unique_ptr<TFiscalXmlNode> AddNodeCNPJCPF(const QString& ID1, const QString& ID2, const QString& CNPJCPF,
                                                   bool obrigatorio, bool PreencheZeros);
    // The CNPJ element; empty for a country other than Brazil (1058).
    std::unique_ptr<TFiscalXmlNode> AddNodeCNPJ(const QString& ID, const QString& CNPJ, int cPais, bool obrigatorio);
    void wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta);
    // The XMLDSig Signature element of the layouts (RSA-SHA1, SHA-1 digest, C14N 1.0), not attached.
    std::unique_ptr<TFiscalXmlNode> GerarSignature(const TSignature& Signature);

protected:
    virtual std::unique_ptr<TFiscalXmlWriterOptions> CreateOptions() = 0;
    // The item whose groups are being written (0: none), for ItemDoAlerta.
    void DefinirItemAtual(int nItem) { FItemAtual = nItem; }

private:
    // Formats and checks one value as AddNode does (alerts included); says whether an element is
    // to be written, and with what text (in ACampo).
    enum class TEscrita { Nada, Vazio, ComTexto };
    TEscrita PrepararCampo(TFiscalTipoCampo Tipo, QAnyStringView ID, QAnyStringView TAG, qint16 Min, qint16 Max,
                           qint16 Ocorrencias, const QVariant& Valor, QAnyStringView Descricao, bool ParseTextoXML,
                           campo::CampoFormatado& ACampo);
    QString NomeDoElemento(const QString& AName) const;

    QStringList FListaDeAlertas;
    QList<int> FItensDosAlertas;
    int FItemAtual = 0;
    std::unique_ptr<TFiscalXmlDocument> FDocument;
    std::unique_ptr<TFiscalXmlWriterOptions> FOpcoes;
    QString FPrefixoPadrao;
};

} // namespace tolv::fiscal
