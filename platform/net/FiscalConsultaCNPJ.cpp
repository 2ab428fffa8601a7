/*
 * Queries one of three company-registry services for a CNPJ and maps the answer onto a single set
 * of public fields. Consulta clears the fields, checks the digits, builds the provider's path and
 * hands the body to LerReceitaWS or LerDadosAbertos, which differ in member names, date format and
 * how codes arrive. The small helpers above the class bring dates, postcodes and activity codes to
 * one form. An unknown company or an HTTP error status gives false with empty fields, while bad
 * input, a failed transfer or unreadable JSON raises.
 */
#include "platform/net/FiscalConsultaCNPJ.h"

#include "platform/core/Errors.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonLeitura.h"
#include "platform/toolkit/Cep.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/Telefone.h"

#include <QJsonArray>

namespace tolv::net {

namespace {

// The enumerator's value is the index into urls_, which has three slots. A further provider needs
// a larger array, an entry in the constructor's loop and a case in both switches.
int indice(TProvedorConsultaCNPJ provedor) { return static_cast<int>(provedor); }

QDateTime dataDe(const QString& textoData, const QString& formato)
{
    // Only the first 10 characters are parsed, so a time after the date is ignored:
    // "2020-05-31T10:00:00" reads as 2020-05-31 at midnight. Empty or unreadable text gives a null
    // QDateTime.
    const QDate d = QDate::fromString(textoData.left(10), formato);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString cepFormatado(const QString& cep)
{
    const QString digitos = toolkit::LimparCEP(cep);
    // Text with no postcode in it stays empty and never reaches the formatter.
    return digitos.isEmpty() ? QString() : toolkit::FormatarCEP(digitos);
}

// 6021700 -> "60.21-7-00".
QString codigoCnae(const QString& numero)
{
    QString d = toolkit::SomenteNumeros(numero);
    // Anything that cannot be a 7-digit code is passed through as received.
    if (d.isEmpty() || d.size() > 7)
        return numero;
    // A code sent as a JSON number has lost its leading zeros: 111301 becomes "0111301" and then
    // "01.11-3-01".
    d = d.rightJustified(7, QLatin1Char('0'));
    return d.left(2) + QLatin1Char('.') + d.mid(2, 2) + QLatin1Char('-') + d.mid(4, 1) + QLatin1Char('-') + d.mid(5, 2);
}

QString atividade(const QString& codigo, const QString& descricao)
{
    // Trimming removes the joining space when the code or the description is empty.
    return (codigo + QLatin1Char(' ') + descricao).trimmed();
}

// A code of only zeros stands for "no activity".
bool semCodigo(const QString& codigo)
{
    // Punctuation is dropped first, so "00.00-0-00" counts as no activity just as "0" does, and so
    // does a text without digits.
    const QString d = toolkit::SomenteNumeros(codigo);
    return d.isEmpty() || d.count(QLatin1Char('0')) == d.size();
}

} // namespace

QString TFiscalConsultaCNPJ::UrlPadrao(TProvedorConsultaCNPJ provedor)
{
    switch (provedor) {
    case TProvedorConsultaCNPJ::cwsReceitaWS: return QStringLiteral("https://receitaws.com.br");
    case TProvedorConsultaCNPJ::cwsBrasilAPI: return QStringLiteral("https://brasilapi.com.br");
    case TProvedorConsultaCNPJ::cwsMinhaReceita: return QStringLiteral("https://minhareceita.org");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

TFiscalConsultaCNPJ::TFiscalConsultaCNPJ()
{
    for (auto p : {TProvedorConsultaCNPJ::cwsReceitaWS, TProvedorConsultaCNPJ::cwsBrasilAPI, TProvedorConsultaCNPJ::cwsMinhaReceita})
        urls_[indice(p)] = UrlPadrao(p);
}

QString TFiscalConsultaCNPJ::UrlBase(TProvedorConsultaCNPJ provedor) const { return urls_[indice(provedor)]; }

void TFiscalConsultaCNPJ::SetUrlBase(TProvedorConsultaCNPJ provedor, const QString& url) { urls_[indice(provedor)] = url; }

void TFiscalConsultaCNPJ::SetProxyLogin(const QString& user, const QString& password)
{
    proxy_.user = user;
    proxy_.password = password;
}

// Every result field must be listed here; one left out would carry the previous company's value
// into the next answer.
void TFiscalConsultaCNPJ::Limpar()
{
    RazaoSocial.clear();
    Fantasia.clear();
    Abertura = {};
    Situacao.clear();
    DataSituacao = {};
    Endereco.clear();
    Numero.clear();
    Complemento.clear();
    Bairro.clear();
    Cidade.clear();
    UF.clear();
    CEP.clear();
    IBGE_Municipio.clear();
    Telefone.clear();
    EndEletronico.clear();
    CNAE1.clear();
    CNAE2.clear();
    NaturezaJuridica.clear();
}

bool TFiscalConsultaCNPJ::Consulta(const QString& cnpj)
{
    // Done before the check, so the fields are also empty when this call raises.
    Limpar();
    const QString digitos = toolkit::SomenteNumeros(cnpj);
    // The text must come to 14 characters under both cleaners, but only the digits-only form goes
    // into the URL.
    if (digitos.size() != 14 || toolkit::LimparCNPJCPF(cnpj).size() != 14)
        throw core::ArgumentError(QStringLiteral("CNPJ inválido para consulta: \"%1\".").arg(cnpj.trimmed()));

    QString caminho;
    switch (provedor_) {
    case TProvedorConsultaCNPJ::cwsReceitaWS: caminho = QStringLiteral("/v1/cnpj/") + digitos; break;
    case TProvedorConsultaCNPJ::cwsBrasilAPI: caminho = QStringLiteral("/api/cnpj/v1/") + digitos; break;
    case TProvedorConsultaCNPJ::cwsMinhaReceita: caminho = QStringLiteral("/") + digitos; break;
    }

    const HttpResponse resposta =
        detail::pedirJson(detail::juntarUrl(urls_[indice(provedor_)], caminho), timeoutMs_, proxy_, 1024 * 1024);
    // An error status is an ordinary false here, unlike the postcode lookup, which raises for it.
    if (!resposta.isSuccess())
        return false;

    // The service name passed to LerDadosAbertos serves only the error message; both providers
    // share that layout.
    const bool achou = provedor_ == TProvedorConsultaCNPJ::cwsReceitaWS
                           ? LerReceitaWS(resposta.body)
                           : LerDadosAbertos(resposta.body, provedor_ == TProvedorConsultaCNPJ::cwsBrasilAPI
                                                                ? QStringLiteral("BrasilAPI")
                                                                : QStringLiteral("MinhaReceita"));
    // Holds the rule that false goes with empty fields, whatever a reader wrote before giving up.
    if (!achou)
        Limpar();
    return achou;
}

// {"status":"OK","nome":...,"abertura":"dd/mm/aaaa","atividade_principal":[{"code","text"}],...};
// a CNPJ the service does not know: {"status":"ERROR","message":...}.
bool TFiscalConsultaCNPJ::LerReceitaWS(const QByteArray& resposta)
{
    const QJsonObject json = detail::lerObjetoJson(resposta, QStringLiteral("ReceitaWS"));
    if (detail::texto(json, QStringLiteral("status")).compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0)
        return false;
    RazaoSocial = detail::texto(json, QStringLiteral("nome"));
    // An answer without a company name counts as not found, even if its status is not ERROR.
    if (RazaoSocial.isEmpty())
        return false;
    const QString formato = QStringLiteral("dd/MM/yyyy");
    Fantasia = detail::texto(json, QStringLiteral("fantasia"));
    Abertura = dataDe(detail::texto(json, QStringLiteral("abertura")), formato);
    Situacao = detail::texto(json, QStringLiteral("situacao"));
    DataSituacao = dataDe(detail::texto(json, QStringLiteral("data_situacao")), formato);
    Endereco = detail::texto(json, QStringLiteral("logradouro"));
    Numero = detail::texto(json, QStringLiteral("numero"));
    Complemento = detail::texto(json, QStringLiteral("complemento"));
    Bairro = detail::texto(json, QStringLiteral("bairro"));
    Cidade = detail::texto(json, QStringLiteral("municipio"));
    UF = detail::texto(json, QStringLiteral("uf"));
    CEP = cepFormatado(detail::texto(json, QStringLiteral("cep")));
    // Kept as the service wrote it, whereas LerDadosAbertos formats its number. IBGE_Municipio is
    // not set in this reader and stays empty from Limpar.
    Telefone = detail::texto(json, QStringLiteral("telefone"));
    EndEletronico = detail::texto(json, QStringLiteral("email"));
    NaturezaJuridica = detail::texto(json, QStringLiteral("natureza_juridica"));
    // A missing member reads as an empty array, which leaves CNAE1 empty. Only the first entry is
    // used.
    const QJsonArray principal = json.value(QStringLiteral("atividade_principal")).toArray();
    if (!principal.isEmpty()) {
        const QJsonObject a = principal.first().toObject();
        CNAE1 = atividade(detail::texto(a, QStringLiteral("code")), detail::texto(a, QStringLiteral("text")));
    }
    for (const QJsonValue& v : json.value(QStringLiteral("atividades_secundarias")).toArray()) {
        const QJsonObject a = v.toObject();
        const QString codigo = detail::texto(a, QStringLiteral("code"));
        // Placeholder entries are skipped, so CNAE2 can be shorter than the array received.
        if (!semCodigo(codigo))
            CNAE2.append(atividade(codigo, detail::texto(a, QStringLiteral("text"))));
    }
    return true;
}

// The open-data layout both BrasilAPI and Minha Receita give: {"razao_social",...,
// "data_inicio_atividade":"aaaa-mm-dd","codigo_municipio_ibge":3550308,"cnae_fiscal":6021700,
// "cnaes_secundarios":[{"codigo","descricao"}],...}.
bool TFiscalConsultaCNPJ::LerDadosAbertos(const QByteArray& resposta, const QString& servico)
{
    const QJsonObject json = detail::lerObjetoJson(resposta, servico);
    RazaoSocial = detail::texto(json, QStringLiteral("razao_social"));
    if (RazaoSocial.isEmpty())
        return false;
    const QString formato = QStringLiteral("yyyy-MM-dd");
    Fantasia = detail::texto(json, QStringLiteral("nome_fantasia"));
    Abertura = dataDe(detail::texto(json, QStringLiteral("data_inicio_atividade")), formato);
    Situacao = detail::texto(json, QStringLiteral("descricao_situacao_cadastral"));
    DataSituacao = dataDe(detail::texto(json, QStringLiteral("data_situacao_cadastral")), formato);
    const QString tipo = detail::texto(json, QStringLiteral("descricao_tipo_de_logradouro"));
    const QString logradouro = detail::texto(json, QStringLiteral("logradouro"));
    // The street kind is added only when the name does not already begin with it: "RUA" and "DAS
    // FLORES" give "RUA DAS FLORES", while "Rua das Flores" stays as it is. The space in the test
    // keeps "RUA" from matching the start of "RUANDA".
    Endereco = (tipo.isEmpty() || logradouro.startsWith(tipo + QLatin1Char(' '), Qt::CaseInsensitive))
                   ? logradouro
                   : (tipo + QLatin1Char(' ') + logradouro).trimmed();
    Numero = detail::texto(json, QStringLiteral("numero"));
    Complemento = detail::texto(json, QStringLiteral("complemento"));
    Bairro = detail::texto(json, QStringLiteral("bairro"));
    Cidade = detail::texto(json, QStringLiteral("municipio"));
    UF = detail::texto(json, QStringLiteral("uf"));
    CEP = cepFormatado(detail::texto(json, QStringLiteral("cep")));
    IBGE_Municipio = detail::texto(json, QStringLiteral("codigo_municipio_ibge"));
    Telefone = toolkit::FormatarFone(detail::texto(json, QStringLiteral("ddd_telefone_1")));
    EndEletronico = detail::texto(json, QStringLiteral("email"));
    const QString codigoNatureza = toolkit::SomenteNumeros(detail::texto(json, QStringLiteral("codigo_natureza_juridica")));
    const QString natureza = detail::texto(json, QStringLiteral("natureza_juridica"));
    // A 4-digit code is split before its last digit and put before the description: 2062 gives
    // "206-2 - " and the text. With any other length, or "0000", the description stands alone.
    NaturezaJuridica = codigoNatureza.size() == 4 && codigoNatureza != QLatin1String("0000")
                           ? codigoNatureza.left(3) + QLatin1Char('-') + codigoNatureza.right(1) + QStringLiteral(" - ") + natureza
                           : natureza;
    // The code arrives as a number and detail::texto turns it into plain digits, so codigoCnae
    // must add the punctuation that ReceitaWS codes are stored without changing.
    const QString cnae = detail::texto(json, QStringLiteral("cnae_fiscal"));
    if (!semCodigo(cnae))
        CNAE1 = atividade(codigoCnae(cnae), detail::texto(json, QStringLiteral("cnae_fiscal_descricao")));
    for (const QJsonValue& v : json.value(QStringLiteral("cnaes_secundarios")).toArray()) {
        const QJsonObject a = v.toObject();
        const QString codigo = detail::texto(a, QStringLiteral("codigo"));
        if (!semCodigo(codigo))
            CNAE2.append(atividade(codigoCnae(codigo), detail::texto(a, QStringLiteral("descricao"))));
    }
    return true;
}

} // namespace tolv::net
