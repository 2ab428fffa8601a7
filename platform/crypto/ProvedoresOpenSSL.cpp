#include "platform/crypto/ProvedoresOpenSSL.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace tolv::crypto {

bool carregarProvedoresOpenSSL()
{
    // Loaded once and kept for the life of the process: the providers are shared by every thread.
    static const bool legado = [] {
        // Loading any provider explicitly stops the automatic loading of "default", so it is
        // loaded here too.
        OSSL_PROVIDER* padrao = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* antigo = OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
        return padrao != nullptr && antigo != nullptr;
    }();
    return legado;
}

} // namespace tolv::crypto
