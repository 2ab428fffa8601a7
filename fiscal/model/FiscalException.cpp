/*
 * Passes each message up to tolv::core::Error and defines the destructors out of line, so
 * compilers following the Itanium C++ ABI can emit each class's vtable and type information here,
 * once.
 */
#include "fiscal/model/FiscalException.h"

namespace tolv::fiscal {

EFiscalException::EFiscalException(const QString& message) : tolv::core::Error(message) {}
EFiscalException::~EFiscalException() = default;

EFiscalDFeException::EFiscalDFeException(const QString& message) : EFiscalException(message) {}
EFiscalDFeException::EFiscalDFeException(const QString& message, int) : EFiscalException(message) {}
EFiscalDFeException::~EFiscalDFeException() = default;

EFiscalNFeException::~EFiscalNFeException() = default;
EFiscalDFeExceptionTimeOut::~EFiscalDFeExceptionTimeOut() = default;
EFiscalDFeExceptionNoPrivateKey::~EFiscalDFeExceptionNoPrivateKey() = default;

} // namespace tolv::fiscal
