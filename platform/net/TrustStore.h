#pragma once
// The trust store the HTTPS and mail clients verify servers with (the bundle libcurl would load,
// the system's certificate folder and the certificates of the CA folder), for checks made outside a
// connection, such as whether a signer's certificate leads to a trusted authority.
#include <QString>

typedef struct x509_store_st X509_STORE;

namespace tolv::net {

// A new reference to the store for that CA folder (free it with X509_STORE_free); null when it
// cannot be built. Shared with the connections and built anew when the bundle or the folder's
// files change.
X509_STORE* trustStore(const QString& caFolder);

} // namespace tolv::net
