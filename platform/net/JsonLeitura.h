#pragma once
// Reading the lookup services' JSON answers. Internal to platform/net.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolv::net::detail {

// The answer's top-level object; raises core::Error "<servico>: resposta inválida ..." otherwise.
QJsonObject lerObjetoJson(const QByteArray& resposta, const QString& servico);

// A member as text: strings trimmed, numbers without decimals when whole, null/missing empty.
QString texto(const QJsonObject& objeto, const QString& nome);

// The service's base URL joined with a path ("https://host/prefix" + "/ws/..."), one '/' between.
QString juntarUrl(const QString& base, const QString& caminho);

} // namespace tolv::net::detail
