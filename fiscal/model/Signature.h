#pragma once
// The XMLDSig values of one signed document: the reference URI (with its leading "#"), the Base64
// digest, the Base64 signature value and the Base64 DER certificate.
#include "fiscal/model/Gerador.h"

#include <QString>

namespace tolv::fiscal {

class TSignature
{
public:
    TSignature() = default;
    // Copies the four values; the copy has a generator of its own.
    TSignature(const TSignature& Source) { Assign(Source); }
    TSignature& operator=(const TSignature& Source)
    {
        Assign(Source);
        return *this;
    }

    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    TGerador& Gerador() { return FGerador; }
    const TGerador& Gerador() const { return FGerador; }

    void Clear();
    void Assign(const TSignature& Source);

private:
    TGerador FGerador;
};

} // namespace tolv::fiscal
