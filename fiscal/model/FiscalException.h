#pragma once
// Exceptions of the fiscal model and of the whole fiscal chain built on it.
#include "platform/core/Errors.h"

namespace tolv::fiscal {

// Base exception of the fiscal utilities; the code converters raise it directly.
class EFiscalException : public tolv::core::Error
{
public:
    explicit EFiscalException(const QString& message);
    ~EFiscalException() override;
};

// Exception of the fiscal document chain (documents, services, events).
class EFiscalDFeException : public EFiscalException
{
public:
    explicit EFiscalDFeException(const QString& message);
    // Same as the one-argument form; the number is accepted and ignored.
    EFiscalDFeException(const QString& message, int ignored);
    ~EFiscalDFeException() override;
};

// Raised by the NF-e component and its document list.
class EFiscalNFeException : public EFiscalDFeException
{
public:
    using EFiscalDFeException::EFiscalDFeException;
    ~EFiscalNFeException() override;
};

// A web-service call that ran out of time.
class EFiscalDFeExceptionTimeOut : public EFiscalDFeException
{
public:
    using EFiscalDFeException::EFiscalDFeException;
    ~EFiscalDFeExceptionTimeOut() override;
};

// A certificate whose private key cannot be used or exported.
class EFiscalDFeExceptionNoPrivateKey : public EFiscalDFeException
{
public:
    using EFiscalDFeException::EFiscalDFeException;
    ~EFiscalDFeExceptionNoPrivateKey() override;
};

} // namespace tolv::fiscal
