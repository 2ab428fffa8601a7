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
    // Writes the XMLDSig block of the four values (RSA-SHA1, SHA-1, Canonical XML 1.0) into the
    // generator's ArquivoFormatoXML, URI exactly as held. True when the generator raised no alert.
    bool GerarXML();

private:
    TGerador FGerador;
};

} // namespace tolv::fiscal
