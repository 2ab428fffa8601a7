#pragma once
// Helpers shared by the source files of the NF-e writer's group builders; not part of the
// writer's interface.
#include "fiscal/model/CampoXml.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "platform/core/Currency.h"

#include <QString>
#include <QVariant>

namespace tolv::fiscal::construcao {

using campo::kConteudoInvalido;

// A money value as AddNode takes it.
inline QVariant Valor(tolv::core::Currency valor)
{
    return QVariant::fromValue(valor);
}

// The element AddNode gives, appended to the parent (ids, tags and descriptions as UTF-8 literals).
inline void Campo(TNFeXmlWriter& w, TFiscalXmlNode& pai, TFiscalTipoCampo tipo, const char* id, const char* tag,
                  qint16 min, qint16 max, qint16 ocorrencias, const QVariant& valor, const char* descricao = "")
{
    w.AddNode(pai, tipo, QUtf8StringView(id), QUtf8StringView(tag), min, max, ocorrencias, valor,
              QUtf8StringView(descricao));
}

} // namespace tolv::fiscal::construcao
