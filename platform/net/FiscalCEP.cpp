/*
 * Looks up a postcode at ViaCEP and keeps at most one address in enderecos_. BuscarPorCEP empties
 * the list, checks the digits, fetches through detail::pedirJson and copies the JSON members with
 * detail::texto. Zero means an unknown postcode; other failures raise.
 */
#include "platform/net/FiscalCEP.h"

#include "platform/core/Errors.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonLeitura.h"
#include "platform/toolkit/Cep.h"

namespace tolv::net {

QString TFiscalCEP::UrlPadraoViaCep() { return QStringLiteral("https://viacep.com.br"); }

TFiscalCEP::TFiscalCEP() : urlBase_(UrlPadraoViaCep()) {}

int TFiscalCEP::BuscarPorCEP(const QString& cep)
{
    // Cleared before the check, so a lookup that raises cannot leave the previous address behind.
    enderecos_.clear();
    const QString digitos = toolkit::LimparCEP(cep);
    if (digitos.size() != 8)
        throw core::ArgumentError(QStringLiteral("CEP inválido: \"%1\".").arg(cep.trimmed()));

    const HttpResponse resposta = detail::pedirJson(
        detail::juntarUrl(urlBase_, QStringLiteral("/ws/%1/json/").arg(digitos)), timeoutMs_, proxy_, 256 * 1024);
    // Raises on an error status before the body is parsed.
    resposta.requireSuccess();

    const QJsonObject json = detail::lerObjetoJson(resposta.body, QStringLiteral("ViaCEP"));
    // An unknown postcode comes back as {"erro": true} (older answers: "true" as text).
    const QJsonValue erro = json.value(QStringLiteral("erro"));
    // toBool() is true only for a JSON boolean, so the text form needs its own comparison.
    if (erro.toBool() || erro.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 0;

    TFiscalCEPEndereco e;
    e.CEP = detail::texto(json, QStringLiteral("cep"));
    e.Logradouro = detail::texto(json, QStringLiteral("logradouro"));
    e.Complemento = detail::texto(json, QStringLiteral("complemento"));
    e.Bairro = detail::texto(json, QStringLiteral("bairro"));
    e.Municipio = detail::texto(json, QStringLiteral("localidade"));
    e.UF = detail::texto(json, QStringLiteral("uf"));
    e.IBGE_Municipio = detail::texto(json, QStringLiteral("ibge"));
    if (e.CEP.isEmpty() && e.Municipio.isEmpty())
        throw core::Error(QStringLiteral("ViaCEP: resposta sem endereço."));
    // The fallback is the bare 8 digits, without a mask.
    if (e.CEP.isEmpty())
        e.CEP = digitos;
    enderecos_.append(e);
    return 1;
}

} // namespace tolv::net
