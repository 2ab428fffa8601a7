/*
 * Loads XML text into the reader and converts the content of nodes into typed values. The
 * CarregarArquivo overloads only replace FArquivo; they parse nothing. Reading a node goes through
 * ObterConteudoTag, which takes its trimmed text, and then ConteudoTipado, which picks the
 * conversion by field type. The reader's own methods forward to the free functions, so both routes
 * give the same result.
 */
#include "fiscal/model/FiscalXmlReader.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/LeituraGrupo.h"
#include "fiscal/model/Leitor.h"
#include "fiscal/model/Signature.h"
#include "platform/core/Errors.h"
#include "platform/xml/ArvoreXml.h"
#include "platform/xml/DataHoraXml.h"

#include <QIODevice>

namespace tolv::fiscal {

using namespace campo;
using tolv::xml::DecodificarDataHora;

namespace {

// mid returns fewer characters at the end of the text, so the length test rejects a cut-off part:
// with two digits wanted, "7" gives 0, as does a part that is missing or not a number.
int Parte(const QString& texto, int inicio, int tamanho)
{
    bool ok = false;
    const int v = texto.mid(inicio, tamanho).toInt(&ok);
    return ok && texto.mid(inicio, tamanho).size() == tamanho ? v : 0;
}

[[noreturn]] void Invalido(const QString& texto)
{
    throw tolv::core::ConversionError(QStringLiteral("'%1' não é uma data/hora válida").arg(texto));
}

// passo is the distance between the starts of two parts: 3 reads "14:30:05" at 0, 3 and 6, and 2
// reads "143005" at 0, 2 and 4. A missing part counts as 0, so "14:30" gives 14:30:00, while an
// hour of 25 raises ConversionError.
QTime Hora(const QString& texto, int passo)
{
    const QTime hora(Parte(texto, 0, 2), Parte(texto, passo, 2), Parte(texto, 2 * passo, 2));
    if (!hora.isValid())
        Invalido(texto);
    return hora;
}

QString Texto(const TFiscalXmlNode* no)
{
    return ObterConteudoTag(no, TFiscalTipoCampo::tcStr).toString();
}

} // namespace

TFiscalXmlReader::TFiscalXmlReader() : FDocument(std::make_unique<TFiscalXmlDocument>()) {}

TFiscalXmlReader::~TFiscalXmlReader() = default;

bool TFiscalXmlReader::CarregarArquivo(const QString& CaminhoArquivo)
{
    FArquivo = LerArquivoEmLinhas(CaminhoArquivo);
    return true;
}

bool TFiscalXmlReader::CarregarArquivo(QIODevice& Stream)
{
    // readAll starts at the device's current position, so the stream must already be open for
    // reading and placed where the XML begins.
    FArquivo = DecodificarTexto(Stream.readAll());
    return true;
}

QVariant TFiscalXmlReader::ObterConteudo(const TFiscalXmlNode* ANode, TFiscalTipoCampo Tipo) const
{
    return ObterConteudoTag(ANode, Tipo);
}

QString TFiscalXmlReader::ObterCNPJCPF(const TFiscalXmlNode* ANode) const
{
    // The qualification is needed: the bare name would find this member again and recurse without
    // end.
    return tolv::fiscal::ObterCNPJCPF(ANode);
}

QVariant ObterConteudoTag(const TFiscalXmlNode* ANode, TFiscalTipoCampo Tipo)
{
    // A null node is read as empty text, so callers may pass an absent tag and get what the type
    // gives for empty content.
    return ConteudoTipado(ANode ? tolv::xml::TextoAparado(ANode->Handle()) : QString(), Tipo,
                          ANode && ANode->FloatIsIntString());
}

QVariant ConteudoTipado(const QString& texto, TFiscalTipoCampo Tipo, bool floatIsIntString)
{
    using T = TFiscalTipoCampo;

    switch (Tipo) {
    case T::tcStr:
    case T::tcEsp:
    case T::tcStrOrig:
    case T::tcNumStr: return texto;
    case T::tcInt:
    case T::tcInt64: return InteiroLido(texto, Tipo);
    case T::tcDe1:
    case T::tcDe2:
    case T::tcDe3:
    case T::tcDe4:
    case T::tcDe5:
    case T::tcDe6:
    case T::tcDe7:
    case T::tcDe8:
    // The only conversion that receives floatIsIntString; for other types the flag has no effect.
    case T::tcDe10: return LerDecimal(texto, CasasDecimais(Tipo), floatIsIntString);
    case T::tcDatHor: {
        // The clock time as written, at the offset written with it (as Grupo::Data reads it).
        QDate data;
        QTime hora;
        // When the decoder reports false the result is a null QDateTime, the same as for empty
        // text.
        if (texto.isEmpty() || !tolv::xml::DecodificarPartesDataHora(texto, QStringLiteral("YYYY/MM/DD"), data, hora))
            return QDateTime();
        return leitura::DataHoraDoTexto(data, hora, texto);
    }
    case T::tcDat:
    case T::tcDatCFe:
    case T::tcDatHorCFe: return texto.isEmpty() ? QDateTime() : DecodificarDataHora(texto, QStringLiteral("YYYY/MM/DD"));
    case T::tcDatVcto: return texto.isEmpty() ? QDateTime() : DecodificarDataHora(texto, QStringLiteral("DD/MM/YYYY"));
    case T::tcDatUSA: return texto.isEmpty() ? QDateTime() : DecodificarDataHora(texto, QStringLiteral("MM/DD/YYYY"));
    case T::tcDatBol: {
        if (texto.isEmpty())
            return QDateTime();
        // The text is day, month and year without separators: "25122024" gives 25 December 2024.
        // An unreadable part arrives as 0, which QDate rejects, so it ends in ConversionError.
        const QDate data(Parte(texto, 4, 4), Parte(texto, 2, 2), Parte(texto, 0, 2));
        if (!data.isValid())
            Invalido(texto);
        return QDateTime(data, QTime(0, 0));
    }
    case T::tcHor: return texto.isEmpty() ? QTime() : Hora(texto, 3);
    case T::tcHorCFe: return texto.isEmpty() ? QTime() : Hora(texto, 2);
    case T::tcBool:
    // Letter case is ignored, so "TRUE" is true; any other text, "1" included, is false.
    case T::tcBoolStr: return !texto.isEmpty() && texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    // Reached only by a field type that has no case above, since each case returns.
    throw tolv::core::Error(QStringLiteral("Node com conteúdo inválido. %1").arg(texto));
}

QString ObterConteudoAtributo(const TFiscalXmlAttribute* AAttribute)
{
    return AAttribute ? Aparar(AAttribute->Content()) : QString();
}

QString ObterCNPJCPF(const TFiscalXmlNode* ANode)
{
    if (!ANode)
        return QString();
    // CNPJ takes precedence; a CNPJ tag that is present but empty still falls through to CPF.
    const QString cnpj = Texto(ANode->Childrens().Find(QStringLiteral("CNPJ")));
    if (!cnpj.isEmpty())
        return cnpj;
    return Texto(ANode->Childrens().Find(QStringLiteral("CPF")));
}

void LerSignature(const TFiscalXmlNode* ANode, TSignature& Signature)
{
    leitura::LerSignature(leitura::Grupo(ANode), Signature);
}

} // namespace tolv::fiscal
