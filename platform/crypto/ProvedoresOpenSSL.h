#pragma once
// OpenSSL 3 keeps the older ciphers (RC2, 3DES key derivations, ...) in its "legacy" provider.
// Many PKCS#12 files of A1 certificates are still written with them, so the program loads the
// "legacy" provider together with the "default" one into the process's library context before it
// reads any such file.

namespace tolv::crypto {

// Loads both providers once per process (later calls return at once). True when the "legacy"
// provider is available; without it files with modern encryption still load.
bool carregarProvedoresOpenSSL();

} // namespace tolv::crypto
