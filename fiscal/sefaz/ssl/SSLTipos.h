#pragma once
// Settings of the SSL facade (TDFeSSL) and of its back ends. Ordinal values follow the order given.
#include "platform/toolkit/DFeUtil.h"

namespace tolv::fiscal {

// Crypto back end: certificates, digests and RSA signatures.
enum class TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
// HTTPS transport.
enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
// XML signer and schema validator.
enum class TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
// A1: private key in software (a PFX); A3: private key on a smart card or token.
enum class TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };
// Output form of CalcHash.
enum class TSSLHashOutput { outHexa, outBase64, outBinary };
// Location of the system certificate store.
enum class TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
// TLS protocol of the transports.
enum class TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };

using TSSLDgst = tolv::toolkit::TSSLDgst;

inline constexpr int kQuantidadeTSSLHttpLib = 5;
inline constexpr int kQuantidadeTSSLXmlSignLib = 5;

// The value's own name ("dgstSHA256"), as the messages show it.
const char* NomeDgst(TSSLDgst Digest);

} // namespace tolv::fiscal
