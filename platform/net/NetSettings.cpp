#include "platform/net/NetSettings.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace tolv::net {

ClientKeyPair::ClientKeyPair(X509* certificate, EVP_PKEY* key, std::shared_ptr<void> owner)
    : certificate_(certificate), key_(key), owner_(std::move(owner))
{
    if (certificate_)
        X509_up_ref(certificate_);
    if (key_)
        EVP_PKEY_up_ref(key_);
}

ClientKeyPair::~ClientKeyPair()
{
    // The key first: it may need the device's session, which owner_ keeps open.
    EVP_PKEY_free(key_);
    X509_free(certificate_);
}

} // namespace tolv::net
