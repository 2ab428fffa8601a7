#pragma once
// Reading helpers shared by the answer readers of the NF-e services.
#include "fiscal/model/CodigosDFe.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace tolv::xml {
class TFiscalXmlNode;
}

namespace tolv::fiscal::resposta {

using tolv::xml::TFiscalXmlNode;

// "2" is homologation; any other text production.
TFiscalTipoAmbiente AmbienteLeniente(const QString& Texto);
// The element's text (first child of that local name), entities already resolved by the parser.
QString Texto(const TFiscalXmlNode* Pai, const QString& Nome);
int Inteiro(const TFiscalXmlNode* Pai, const QString& Nome);
QDateTime DataHora(const TFiscalXmlNode* Pai, const QString& Nome);
QString Atributo(const TFiscalXmlNode* No, const QString& Nome);

// Loads an answer through the safe parser and hands its root to ALer. False for an empty text, a
// text that does not parse, a document without a root or anything ALer raises; else what ALer
// answers.
bool LerRaiz(const QString& AXml, const std::function<bool(const TFiscalXmlNode& ARaiz)>& ALer);

} // namespace tolv::fiscal::resposta
