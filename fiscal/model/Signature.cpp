#include "fiscal/model/Signature.h"

namespace tolv::fiscal {

void TSignature::Clear()
{
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

void TSignature::Assign(const TSignature& Source)
{
    if (&Source == this)
        return;
    URI = Source.URI;
    DigestValue = Source.DigestValue;
    SignatureValue = Source.SignatureValue;
    X509Certificate = Source.X509Certificate;
}

} // namespace tolv::fiscal
