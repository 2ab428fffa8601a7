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

tolv::core::Currency Grupo::Moeda(QLatin1StringView ANome, TFiscalTipoCampo ATipo) const
{
    const TFiscalXmlNode* no = Filho(ANome);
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
