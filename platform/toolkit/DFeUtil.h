#pragma once
// Utilities of the fiscal documents: the field validators the XML writer and the local rules
// apply, the XMLDSig template the signer fills, cutting one element out of an XML text, the
// technical-responsible hash and a few formatting helpers.
//
// The CPF/CNPJ, state registration, GTIN and postcode validators live in their own headers
// (Documentos.h, InscricaoEstadual.h, Gtin.h, Cep.h); the access key in ChaveAcesso.h; the
// current time of the web services (DataHoraAtualDFe) in FusoHorario.h.
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// Digest algorithm of the signatures (the SSL layer's setting).
enum class TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };

// ---- Validators -------------------------------------------------------------------------------

// One of the 27 IBGE UF codes, or 90 / 91 (national bodies).
bool ValidarCodigoUF(int Codigo);
// One of the 27 UF abbreviations or "EX", exactly (upper case).
bool ValidarSiglaUF(QStringView Sigla);
// Four digits whose last two are a month 01..12.
bool ValidarAAMM(QStringView AAMM);
// IBGE municipality code: 9999999 (abroad); the nine official codes whose check digit breaks the
// rule, and no other code sharing their first six digits; otherwise 7 digits, a UF code in the
// first two, not "0000" in digits 3-6, and the IBGE check digit.
bool ValidarCodigoMunicipio(int Codigo);
// 1: the code is in the BACEN country table; 0: not in the table but its check digit is right;
// -1: its check digit is wrong.
int ValidarCodigoPais(int Codigo);
// An item of the LC 116/2003 service list written without the dot (101 for 01.01, 1401 ...).
bool ValidarCodigoListaServico(int Codigo);
// Referenced model-1/1A note: only model 1 below layout 4.00; 1 or 2 from 4.00.
bool ValidarModeloNFReferenciada(int Modelo, double Versao);
// Export registration: empty or twelve zeros; otherwise 12 digits, the first two within one year
// of the current two-digit year, digits 10-12 from 001 to 999.
bool ValidarNumeroRE(QStringView nRE);
// Drawback act: 11 digits lose their first two; then 9 digits, the first two within two years of
// the current two-digit year, the ninth the modulo-11 digit of the first eight.
bool ValidarNumeroDrawback(QStringView nDraw);
// RECOPI number: 20 digits with two modulo-11 check digits.
bool ValidarNumeroRECOPI(QStringView nRECOPI);
// NVE: two upper-case letters and four digits.
bool ValidarCodigoNVE(QStringView NVE);
// SUFRAMA registration: at least 9 digits, the ninth the check digit of the first eight.
bool ValidarInscricaoSuframa(QStringView ISUF);

// ---- XML and signature helpers ----------------------------------------------------------------

// The text holds a signature ("<signature", letter case ignored).
bool XmlContemAssinatura(QStringView XML);
// The value of the identifier attribute of the element to sign. `IdAttr` empty means "Id". The
// search starts at the first "<" + `docElement` (when given) and looks for `IdAttr` + "="; the
// value is the text between the next two double quotes. Empty when the element or the attribute
// is not there; ErroDFe when a quote is missing.
QString ExtrairURI(QStringView XML, QStringView docElement = {}, QStringView IdAttr = {});
// The empty XMLDSig Signature element the signer fills (no blanks between elements). `URI` goes
// into the Reference as "#" + URI; the attribute texts go inside the start tags of Signature and
// SignatureValue. SHA-256 and SHA-512 pick their RSA methods; any other digest RSA-SHA1 / SHA-1.
QString MontarModeloAssinatura(QStringView URI, bool ComX509Data, QStringView AtributosSignature = {},
                               TSSLDgst Digest = TSSLDgst::dgstSHA1, QStringView AtributosSignatureValue = {});
// The element cut out of the text as a document of its own, preceded by the input's XML
// declaration. When the element carries a namespace declaration it is taken as written;
// otherwise (name compared without letter case) its content is wrapped in a start tag that
// declares `NameSpace`. Empty when the element is absent.
QString ExtrairElementoComNamespace(QStringView XML, QStringView Elemento, QStringView NameSpace);
// Base64 of SHA-1 over the bytes of CSRT followed by the access key (hashCSRT of infRespTec).
QString CalcularHashCSRT(QStringView CSRT, QStringView Chave);

// ---- Formatting and municipalities --------------------------------------------------------------

// The document number padded with zeros to 9 and shown as "000.000.000".
QString FormatarNumeroNotaFiscal(QStringView Numero);
// The trimmed street number; with `AjustarTagNro`, a number of one or two digits gets zeros in
// front up to three ("7" -> "007"); anything else ("S/N") stays.
QString AjustarNumeroLogradouro(bool AjustarTagNro, QStringView Numero);
// Municipality name and UF of an IBGE code from the embedded table. Both outputs are cleared
// first; false when the code's UF is not valid or the code is not in the table (ErroDFe then,
// when `ComErro` is set).
bool BuscarMunicipioPorCodigo(int Codigo, QString& UF, QString& Municipio, bool ComErro = false);
// The IBGE code of the municipality of that name in that UF (accents and case ignored), 0 when none.
int BuscarCodigoMunicipio(QStringView Municipio, QStringView UF);

} // namespace tolv::toolkit
