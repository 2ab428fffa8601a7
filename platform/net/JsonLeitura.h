#pragma once
// Asking the lookup services and reading their JSON answers. Internal to platform/net.
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolv::net::detail {

// A GET that asks for JSON: `timeoutMs` both for connecting and for the whole request, at most
// `limiteBytes` of answer. Raises as HttpClient::get does; the status is left to the caller.
HttpResponse pedirJson(const QString& url, int timeoutMs, const ProxySettings& proxy, qint64 limiteBytes);

// The answer's top-level object; raises core::Error "<servico>: resposta inválida ..." otherwise.
QJsonObject lerObjetoJson(const QByteArray& resposta, const QString& servico);

// A member as text: strings trimmed, numbers without decimals when whole, null/missing empty.
QString texto(const QJsonObject& objeto, const QString& nome);

// The service's base URL joined with a path ("https://host/prefix" + "/ws/..."), one '/' between.
QString juntarUrl(const QString& base, const QString& caminho);

} // namespace tolv::net::detail
