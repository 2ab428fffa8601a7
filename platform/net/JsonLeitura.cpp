/*
 * Holds the steps the lookup clients share: join the URL, fetch the JSON with one time limit and a
 * size cap, check that the answer is an object, and read its members as text.
 */
#include "platform/net/JsonLeitura.h"

#include "platform/core/Errors.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace tolv::net::detail {

HttpResponse pedirJson(const QString& url, int timeoutMs, const ProxySettings& proxy, qint64 limiteBytes)
{
    HttpSettings config;
    config.connectTimeoutMs = timeoutMs;
    config.totalTimeoutMs = timeoutMs;
    config.maxResponseBytes = limiteBytes;
    config.proxy = proxy;
    return HttpClient(config).get(url, {{"Accept", "application/json"}});
}

QJsonObject lerObjetoJson(const QByteArray& resposta, const QString& servico)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(resposta, &erro);
    // A valid document whose top level is an array is refused too.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw core::Error(QStringLiteral("%1: resposta inválida do serviço.").arg(servico));
    return doc.object();
}

QString texto(const QJsonObject& objeto, const QString& nome)
{
    const QJsonValue v = objeto.value(nome);
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below 1e15 a double holds whole numbers exactly, so 3550308 becomes "3550308" with no
        // exponent or decimals.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QString juntarUrl(const QString& base, const QString& caminho)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return caminho.startsWith(QLatin1Char('/')) ? b + caminho : b + QLatin1Char('/') + caminho;
}

} // namespace tolv::net::detail
