#include "fiscal/model/LeituraGrupo.h"

#include "platform/core/Errors.h"
#include "platform/xml/DataHoraXml.h"
#include "platform/xml/FiscalXmlNode.h"

namespace tolv::fiscal::leitura {

using tolv::xml::TFiscalXmlNodeType;
using T = TFiscalTipoCampo;

Grupo::Grupo(const TFiscalXmlNode* ANode) : FNo(ANode)
{
    if (!FNo)
        return;
    const auto& filhos = FNo->Childrens();
    FFilhos.reserve(static_cast<size_t>(filhos.Count()));
    for (const TFiscalXmlNode* filho : filhos)
        if (filho->NodeType() == TFiscalXmlNodeType::ntElement)
            FFilhos.emplace_back(filho->LocalName(), filho);
}

const TFiscalXmlNode* Grupo::Filho(QLatin1StringView ANome) const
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
    return ObterConteudoTag(Filho(ANome), T::tcStr).toString();
}

int Grupo::Inteiro(QLatin1StringView ANome) const
{
    return ObterConteudoTag(Filho(ANome), T::tcInt).toInt();
}

double Grupo::Decimal(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    return ObterConteudoTag(Filho(ANome), ATipo).toDouble();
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
    const TFiscalXmlNode* no = Filho(ANome);
    if (!no)
        return tolv::core::Currency();
    tolv::core::Currency simples;
    if (!no->FloatIsIntString() && MoedaSimples(ObterConteudoTag(no, T::tcStr).toString(), simples))
        return simples;
    const double valor = ObterConteudoTag(no, ATipo).toDouble();
    try {
        return tolv::core::Currency::fromDouble(valor);
    } catch (const tolv::core::ArgumentError&) {
        throw tolv::core::ConversionError(QStringLiteral("Valor fora dos limites em <%1>: %2")
                                              .arg(ANome, ObterConteudoTag(no, T::tcStr).toString()));
    }
}

QDateTime Grupo::Data(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    return ObterConteudoTag(Filho(ANome), ATipo).toDateTime();
}

QTime Grupo::Hora(QLatin1StringView ANome) const
{
    return ObterConteudoTag(Filho(ANome), T::tcHor).toTime();
}

QString Grupo::Atributo(QLatin1StringView ANome) const
{
    return FNo ? ObterConteudoAtributo(FNo->Attributes().Items(QString(ANome))) : QString();
}

bool Grupo::TemAtributos() const
{
    return FNo && FNo->Attributes().Count() > 0;
}

QString Grupo::CNPJCPF() const
{
    const QString cnpj = Texto(QLatin1StringView("CNPJ"));
    return cnpj.isEmpty() ? Texto(QLatin1StringView("CPF")) : cnpj;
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
