/*
 * Passes the message to the base error and defines the destructor here.
 */
#include "platform/xml/FiscalXmlException.h"

namespace tolv::xml {

EFiscalXmlException::EFiscalXmlException(const QString& message) : tolv::core::Error(message) {}
EFiscalXmlException::~EFiscalXmlException() = default;

} // namespace tolv::xml
