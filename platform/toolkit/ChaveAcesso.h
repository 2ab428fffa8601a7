#pragma once
// The 44-character access key (chave de acesso) of the fiscal documents and its numeric code cNF.
//
// Layout (1-based positions): 1-2 cUF; 3-6 YYMM of the emission; 7-20 issuer CNPJ, or CPF padded
// with zeros on the left; 21-22 model; 23-25 series; 26-34 number; 35 tpEmis; 36-43 cNF (or 36 the
// site digit and 37-43 a 7-digit cNF); 44 check digit.
//
// Positions 7-18 may hold upper-case letters: an alphanumeric CNPJ enters the key as it is, and
// every character counts as its ASCII code minus 48 in the check digit, as for the CNPJ itself.
// The functions that read a key accept it with punctuation between its characters and with a
// leading "NFe" (or any letters before its first digit).
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// Builds the key. cNF: `Codigo`, where -1 and 0 draw a new code (GerarCodigoNumerico(Numero, 8))
// and values below -1 give 0 (a document read back with cNF 0 keeps 00000000). `cSite` -1: cNF
// in 8 digits; otherwise `cSite` as one digit and cNF in 7 (a drawn code keeps its leftmost
// seven). YYMM is the emission in the zone the time-zone setting gives for `cUF`. Numbers are
// padded with zeros on the left; a longer number keeps its leftmost digits.
QString MontarChaveAcesso(int cUF, const QDateTime& Emissao, QStringView CNPJCPF, int Modelo, int Serie,
                          int Numero, int TipoEmissao, int Codigo, int cSite = -1);

// Check digit of the first 43 characters of a key: weights 4,3,2,9,8,...,2 from the left,
// 11 - (sum mod 11), 0 when the remainder is below 2. False (and `Digito` 0) unless the text
// holds exactly 43 key characters.
bool CalcularDigitoChaveAcesso(QStringView Chave43, int& Digito);

// 44 key characters with the right check digit, a valid UF code, a valid YYMM and a valid CNPJ
// (or CPF for the CPF issuers, see ExtrairCNPJCPFChave).
bool ValidarChaveAcesso(QStringView Chave);

// Extractors. The numeric ones give 0 when the part is not a number.
int ExtrairUFChave(QStringView Chave);
QString ExtrairModeloChave(QStringView Chave);      // the two characters at 21, digits or not
int ExtrairSerieChave(QStringView Chave);           // 3 digits at 23 (9 for model 59)
int ExtrairCodigoNumericoChave(QStringView Chave);  // 8 at 36 (7 at 37 for 62, 66, 99; 6 at 38 for 59)
int ExtrairTipoEmissaoChave(QStringView Chave);     // the digit at 35 (0 for model 59)
int ExtrairDigitoChave(QStringView Chave);          // the last digit
// The issuer's document. Models 55 and 65: the CPF (11 characters at 10) when tpEmis is 3 and
// the character at 30 is "2", or when tpEmis is not 3 and the series is 910 to 969; otherwise the
// CNPJ (14 at 7). Model 57: the CPF when tpEmis is 3. Model 58: the CNPJ for series below 920 or
// from 970, else the CPF. Other models: the 14 characters at 7.
QString ExtrairCNPJCPFChave(QStringView Chave);

// The key characters of the text as the functions above read them (no prefix, no punctuation).
// A file name made from a key must be made from this, never from the text as received.
QString LimparChaveAcesso(QStringView Chave);

// The key characters in groups of four separated by one blank.
QString FormatarChaveAcesso(QStringView Chave);

// Draws cNF uniformly from 0 to 10^Digitos - 2 (a cryptographically secure source) until
// CodigoNumericoValido accepts it. Digitos must be 7 or 8 (ArgumentError otherwise).
int GerarCodigoNumerico(int Numero, int Digitos = 8);
// False when `Codigo` equals `Numero` or one of the forbidden values of that length (0, the nine
// repeated digits, the ascending sequences); for lengths other than 7 and 8 always false.
bool CodigoNumericoValido(int Codigo, int Numero, int Digitos = 8);

} // namespace tolv::toolkit
