/*
 * Gives the readers typed access to one parsed element. The constructor walks the children once
 * into FFilhos; the value methods then find a child through Filho and convert its text, numbers
 * straight from the bytes of a leaf where possible and through ConteudoTipado otherwise. A Grupo
 * holds node pointers it does not own, so the libxml2 document must outlive it with its nodes in
 * place. The free functions handle signatures, UTC offsets, CDATA marks and month periods.
 */
#include "fiscal/model/LeituraGrupo.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/Signature.h"
#include "platform/core/Errors.h"
#include "platform/xml/ArvoreXml.h"
#include "platform/xml/DataHoraXml.h"
#include "platform/xml/FiscalXmlNode.h"

#include <libxml/tree.h>

#include <QTimeZone>
#include <algorithm>

namespace tolv::fiscal::leitura {

using tolv::xml::TextoAparado;
using T = TFiscalTipoCampo;

Grupo::Grupo(const _xmlNode* ANode) : FNo(ANode)
{
    if (!FNo)
        return;
    // Text, comments and other nodes that are not elements are skipped. Document order is kept,
    // which Filho needs for its first match and Subs for its order.
    for (const xmlNode* filho = FNo->children; filho; filho = filho->next)
        if (filho->type == XML_ELEMENT_NODE)
            FFilhos.emplace_back(tolv::xml::NomeLocal(filho), filho);
}

Grupo::Grupo(const TFiscalXmlNode* ANode) : Grupo(ANode ? static_cast<const _xmlNode*>(ANode->Handle()) : nullptr) {}

QLatin1StringView Grupo::NomeLocal() const
{
    return tolv::xml::NomeLocal(FNo);
}

const _xmlNode* Grupo::Filho(QLatin1StringView ANome) const
{
    for (const auto& [nome, no] : FFilhos)
        if (nome == ANome)
            return no;
    return nullptr;
}

std::vector<Grupo> Grupo::Subs(QLatin1StringView ANome) const
{
    std::vector<Grupo> grupos;
    for (const auto& [nome, no] : FFilhos)
        if (nome == ANome)
            grupos.emplace_back(no);
    return grupos;
}

QString Grupo::Texto(QLatin1StringView ANome) const
{
    return TextoAparado(Filho(ANome));
}

QString Grupo::TextoProprio() const
{
    return TextoAparado(FNo);
}

int Grupo::Inteiro(QLatin1StringView ANome) const
{
    const _xmlNode* no = Filho(ANome);
    QByteArrayView folha;
    // A leaf is read straight from its bytes, and one that LerInteiro refuses counts as 0 instead
    // of raising an error.
    if (!tolv::xml::TextoDaFolha(no, folha))
        return ConteudoTipado(TextoAparado(no), T::tcInt).toInt();
    qint64 valor = 0;
    return campo::LerInteiro(folha, valor, true) ? static_cast<int>(valor) : 0;
}

double Grupo::Decimal(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    const _xmlNode* no = Filho(ANome);
    QByteArrayView folha;
    double valor = 0;
    if (campo::CasasDecimais(ATipo) >= 0 && tolv::xml::TextoDaFolha(no, folha)) {
        if (folha.isEmpty())
            return 0;
        // A form refused here is not an error yet; it falls through to the general conversion
        // below.
        if (campo::LerDecimalSimples(folha, valor))
            return valor;
    }
    return ConteudoTipado(TextoAparado(no), ATipo).toDouble();
}

namespace {

// The plain layout form "[-]digits[.digits]" with at most four decimals, straight into money;
// false for anything else (read then by the general decimal rules).
bool MoedaSimples(QByteArrayView texto, tolv::core::Currency& valor)
{
    qsizetype i = 0;
    const qsizetype n = texto.size();
    const bool negativo = n > 0 && texto[0] == '-';
    if (negativo)
        ++i;
    auto digito = [&](qsizetype k) { return texto[k] >= '0' && texto[k] <= '9'; };
    qint64 inteiro = 0;
    int digitos = 0;
    for (; i < n && digito(i); ++i) {
        // With 14 digits and four decimal places bruto stays below about 10^18, within the 9.2 *
        // 10^18 of qint64, so the multiplication further down cannot overflow.
        if (++digitos > 14)
            return false;
        inteiro = inteiro * 10 + (texto[i] - '0');
    }
    if (digitos == 0)
        return false;
    qint64 fracao = 0;
    int casas = 0;
    if (i < n && texto[i] == '.') {
        for (++i; i < n && digito(i); ++i) {
            // A fifth decimal, even a zero, sends the number to the general rules, so no digit is
            // dropped here.
            if (++casas > 4)
                return false;
            fracao = fracao * 10 + (texto[i] - '0');
        }
    }
    if (i != n)
        return false;
    // Fills up to four places: "12.5" gives fracao 5000 and, with a Scale of 10000, bruto 125000.
    for (; casas < 4; ++casas)
        fracao *= 10;
    const qint64 bruto = inteiro * tolv::core::Currency::Scale + fracao;
    // The sign goes on last because the integer part of "-0.50" is 0 and could not carry it.
    valor = tolv::core::Currency::fromRaw(negativo ? -bruto : bruto);
    return true;
}

} // namespace

tolv::core::Currency Grupo::Moeda(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    const _xmlNode* no = Filho(ANome);
    if (!no)
        return tolv::core::Currency();
    QByteArrayView folha;
    // Declared outside the if because folha may view its bytes until the end of the method.
    QByteArray conteudo; // the text of an element that is not a leaf
    if (!tolv::xml::TextoDaFolha(no, folha)) {
        conteudo = TextoAparado(no).toUtf8();
        folha = conteudo;
    }
    tolv::core::Currency simples;
    if (MoedaSimples(folha, simples))
        return simples;
    const QString texto = QString::fromUtf8(folha);
    const double valor = ConteudoTipado(texto, ATipo).toDouble();
    // fromDouble receives just a number, so its error is replaced by one that names the element
    // and its text.
    try {
        return tolv::core::Currency::fromDouble(valor);
    } catch (const tolv::core::ArgumentError&) {
        throw tolv::core::ConversionError(QStringLiteral("Valor fora dos limites em <%1>: %2").arg(ANome, texto));
    }
}

QDateTime Grupo::Data(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    const QString texto = Texto(ANome);
    if (ATipo != T::tcDatHor)
        return ConteudoTipado(texto, ATipo).toDateTime();
    QDate data;
    QTime hora;
    // Text that cannot be read as a date-time gives a null value here, not an exception.
    if (texto.isEmpty() || !tolv::xml::DecodificarPartesDataHora(texto, QStringLiteral("YYYY/MM/DD"), data, hora))
        return QDateTime();
    // The clock time stays as written; the offset written with it makes it the instant the
    // document means, so that writing it again in the same zone gives the same text. Only a text
    // without an offset is taken in the computer's own zone.
    return DataHoraDoTexto(data, hora, texto);
}

QTime Grupo::Hora(QLatin1StringView ANome) const
{
    return ConteudoTipado(Texto(ANome), T::tcHor).toTime();
}

QString Grupo::Atributo(QLatin1StringView ANome) const
{
    return tolv::xml::AtributoAparado(FNo, ANome);
}

bool Grupo::TemAtributo(QLatin1StringView ANome) const
{
    return tolv::xml::TemAtributo(FNo, ANome);
}

bool Grupo::TemAtributos() const
{
    return tolv::xml::TemAtributos(FNo);
}

QString Grupo::CNPJCPF() const
{
    const QString cnpj = Texto(QLatin1StringView("CNPJ"));
    return cnpj.isEmpty() ? Texto(QLatin1StringView("CPF")) : cnpj;
}

void LerSignature(const Grupo& ASignature, TSignature& Signature)
{
    if (!ASignature)
        return;
    // Sub on a null group gives a null group, so the chain needs no tests when SignedInfo is
    // missing. The fields are then overwritten with empty values.
    const Grupo reference = ASignature.Sub(QLatin1StringView("SignedInfo")).Sub(QLatin1StringView("Reference"));
    Signature.URI = reference.Atributo(QLatin1StringView("URI"));
    Signature.DigestValue = reference.Texto(QLatin1StringView("DigestValue"));
    Signature.SignatureValue = ASignature.Texto(QLatin1StringView("SignatureValue"));
    Signature.X509Certificate = ASignature.Sub(QLatin1StringView("KeyInfo"))
                                    .Sub(QLatin1StringView("X509Data"))
                                    .Texto(QLatin1StringView("X509Certificate"));
}

std::optional<int> OffsetUTC(const QString& ATexto)
{
    // Looking after the T keeps the hyphens of a date such as 2024-03-15 from being taken for the
    // sign.
    const qsizetype t = ATexto.indexOf(QLatin1Char('T'), 0, Qt::CaseInsensitive);
    if (t < 0)
        return std::nullopt;
    const QStringView hora = QStringView(ATexto).mid(t + 1).trimmed();
    if (hora.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive))
        return 0;
    const qsizetype sinal = std::max(hora.lastIndexOf(QLatin1Char('+')), hora.lastIndexOf(QLatin1Char('-')));
    if (sinal < 0)
        return std::nullopt;
    // Four digits after the sign, a ':' anywhere among them left out.
    int digitos[4];
    int quantos = 0;
    // "-03:00" and "-0300" both give 0, 3, 0, 0 and so -10800 seconds; "-03" has just two digits
    // and counts as no offset.
    for (QChar c : hora.mid(sinal + 1)) {
        if (c == QLatin1Char(':'))
            continue;
        if (quantos == 4 || c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digitos[quantos++] = c.unicode() - '0';
    }
    if (quantos != 4)
        return std::nullopt;
    const int horas = digitos[0] * 10 + digitos[1];
    const int minutos = digitos[2] * 10 + digitos[3];
    if (horas > 14 || minutos > 59)
        return std::nullopt;
    const int segundos = horas * 3600 + minutos * 60;
    return hora[sinal] == QLatin1Char('-') ? -segundos : segundos;
}

QDateTime DataHoraDoTexto(const QDate& AData, const QTime& AHora, const QString& ATexto)
{
    if (!AData.isValid())
        return QDateTime();
    const std::optional<int> offset = OffsetUTC(ATexto);
    // The optional is tested for presence, not for its value: "Z" gives 0 and must stay UTC
    // instead of becoming local time.
    return offset ? QDateTime(AData, AHora, QTimeZone(*offset)) : QDateTime(AData, AHora);
}

QString SemCDATA(QString ATexto)
{
    // The text between the marks stays, and entities in it are left as they are.
    ATexto.remove(QStringLiteral("<![CDATA["));
    ATexto.remove(QStringLiteral("]]>"));
    return ATexto;
}

QDateTime Competencia(const QString& ATexto)
{
    // Without this test an empty text would reach the decoder as "-01". "2024-03" goes on as
    // "2024-03-01".
    if (ATexto.isEmpty())
        return QDateTime();
    return tolv::xml::DecodificarDataHora(ATexto + QStringLiteral("-01"), QStringLiteral("YYYY/MM/DD"));
}

} // namespace tolv::fiscal::leitura
