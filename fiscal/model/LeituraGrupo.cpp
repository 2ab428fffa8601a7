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
    return ConteudoTipado(Texto(ANome), T::tcInt).toInt();
}

double Grupo::Decimal(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    return ConteudoTipado(Texto(ANome), ATipo).toDouble();
}

namespace {

// The plain layout form "[-]digits[.digits]" with at most four decimals, straight into money;
// false for anything else (read then by the general decimal rules).
bool MoedaSimples(const QString& texto, tolv::core::Currency& valor)
{
    qsizetype i = 0;
    const qsizetype n = texto.size();
    const bool negativo = n > 0 && texto[0] == QLatin1Char('-');
    if (negativo)
        ++i;
    qint64 inteiro = 0;
    int digitos = 0;
    for (; i < n && texto[i].isDigit(); ++i) {
        if (++digitos > 14)
            return false;
        inteiro = inteiro * 10 + texto[i].digitValue();
    }
    if (digitos == 0)
        return false;
    qint64 fracao = 0;
    int casas = 0;
    if (i < n && texto[i] == QLatin1Char('.')) {
        for (++i; i < n && texto[i].isDigit(); ++i) {
            if (++casas > 4)
                return false;
            fracao = fracao * 10 + texto[i].digitValue();
        }
    }
    if (i != n)
        return false;
    for (; casas < 4; ++casas)
        fracao *= 10;
    const qint64 bruto = inteiro * tolv::core::Currency::Scale + fracao;
    valor = tolv::core::Currency::fromRaw(negativo ? -bruto : bruto);
    return true;
}

} // namespace

tolv::core::Currency Grupo::Moeda(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    const _xmlNode* no = Filho(ANome);
    if (!no)
        return tolv::core::Currency();
    const QString texto = TextoAparado(no);
    tolv::core::Currency simples;
    if (MoedaSimples(texto, simples))
        return simples;
    const double valor = ConteudoTipado(texto, ATipo).toDouble();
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
    if (texto.isEmpty() || !tolv::xml::DecodificarPartesDataHora(texto, QStringLiteral("YYYY/MM/DD"), data, hora))
        return QDateTime();
    // The clock time stays as written; the offset written with it makes it the instant the
    // document means, so that writing it again in the same zone gives the same text. Only a text
    // without an offset is taken in the computer's own zone.
    const std::optional<int> offset = OffsetUTC(texto);
    return offset ? QDateTime(data, hora, QTimeZone(*offset)) : QDateTime(data, hora);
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
    const qsizetype t = ATexto.indexOf(QLatin1Char('T'), 0, Qt::CaseInsensitive);
    if (t < 0)
        return std::nullopt;
    const QString hora = ATexto.mid(t + 1).trimmed();
    if (hora.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive))
        return 0;
    const qsizetype sinal = std::max(hora.lastIndexOf(QLatin1Char('+')), hora.lastIndexOf(QLatin1Char('-')));
    if (sinal < 0)
        return std::nullopt;
    QString digitos = hora.mid(sinal + 1);
    digitos.remove(QLatin1Char(':'));
    if (digitos.size() != 4)
        return std::nullopt;
    for (QChar c : digitos)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    const int horas = digitos.left(2).toInt();
    const int minutos = digitos.mid(2).toInt();
    if (horas > 14 || minutos > 59)
        return std::nullopt;
    const int segundos = horas * 3600 + minutos * 60;
    return hora[sinal] == QLatin1Char('-') ? -segundos : segundos;
}

QString SemCDATA(QString ATexto)
{
    ATexto.remove(QStringLiteral("<![CDATA["));
    ATexto.remove(QStringLiteral("]]>"));
    return ATexto;
}

QDateTime Competencia(const QString& ATexto)
{
    if (ATexto.isEmpty())
        return QDateTime();
    return tolv::xml::DecodificarDataHora(ATexto + QStringLiteral("-01"), QStringLiteral("YYYY/MM/DD"));
}

} // namespace tolv::fiscal::leitura
