// The NFC-e QR code (versions 1, 2 and 3) and the address of the state's consultation page.
#include "fiscal/sefaz/nfe/FiscalNFe.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/FusoHorario.h"

#include <QCryptographicHash>

namespace tolv::fiscal {

namespace {

// Thrown by the builders of versions 1 and 2 when the CSC is empty, because their hash depends on
// it. The version 3 builder does not read the CSC.
const QString kSemCSC = QStringLiteral(
    "CSC da NFC-e não informado: informe o CSC e o seu identificador nas configurações da empresa.");

// The bytes of the text, two hexadecimal digits each.
QString Hex(const QString& Texto, bool Minusculas)
{
    // The text becomes UTF-8 first, so an accented letter gives four hexadecimal digits and a
    // plain one two: "A1" becomes "4131".
    const QString hex = QString::fromLatin1(Texto.toUtf8().toHex());
    return Minusculas ? hex : hex.toUpper();
}

// The states whose pages take the date and the digest in lower-case hexadecimal.
bool HexMinusculo(int cUF)
{
    // These are the IBGE codes of São Paulo, Paraná and Mato Grosso do Sul. The case matters
    // because the hexadecimal text itself enters the SHA-1 of versions 1 and 2, where "3a" and
    // "3A" give different hashes.
    return cUF == 35 || cUF == 41 || cUF == 50;
}

// The result is 40 upper-case digits for every state; HexMinusculo has no say in the hash itself.
QString Sha1Hex(const QString& Texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(Texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// Identifies the buyer for the QR code. A foreign identifier wins over CNPJCPF, which is reduced
// to its digits ("123.456.789-09" gives "12345678909"). The result is empty when neither is
// filled, and the builders rely on that for a sale without an identified buyer.
QString Destinatario(const TNFe& NFe)
{
    if (!NFe.Dest.idEstrangeiro.trimmed().isEmpty())
        return NFe.Dest.idEstrangeiro.trimmed();
    QString digitos;
    for (const QChar c : NFe.Dest.CNPJCPF)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

// Tells from the access key whether the NFC-e was issued in offline contingency: the 35th digit
// (index 34) is the form of issue, and 9 is the offline one. The size test comes first so that a
// short or empty key counts as online instead of being read past its end.
bool Offline(const QString& Chave)
{
    return Chave.size() >= 35 && Chave.at(34) == QLatin1Char('9');
}

// Some configured addresses already carry "?p=" and others stop before it; both end up with it
// once.
QString ComParametroP(const QString& URL)
{
    return URL.contains(QLatin1String("?p=")) ? URL : URL + QStringLiteral("?p=");
}

// Day of the month in two digits, so 5 March gives "05". An invalid date has day 0 and gives "00".
QString Dia(const QDateTime& Emissao)
{
    return QString::number(Emissao.date().day()).rightJustified(2, QLatin1Char('0'));
}

} // namespace

TnfVersaoQrCode TFiscalNFe::AjustarVersaoQRCode(TnfVersaoQrCode AVersaoQRCode, TnfVersaoDF AVersaoXML)
{
    if (AVersaoXML <= TnfVersaoDF::ve310)
        return TnfVersaoQrCode::veqr000;
    if (AVersaoQRCode == TnfVersaoQrCode::veqr200 || AVersaoQRCode == TnfVersaoQrCode::veqr300)
        return AVersaoQRCode;
    return TnfVersaoQrCode::veqr100;
}

// The consultation page is looked up by state, environment and adjusted QR code version, so
// changing the QR code setting can change this address too. The ok flag of the layout conversion
// is not looked at.
QString TFiscalNFe::GetURLConsultaNFCe(int CUF, TFiscalTipoAmbiente TipoAmbiente, double Versao)
{
    bool ok = false;
    const TnfVersaoQrCode versao = AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, DblToVersaoDF(ok, Versao));
    return LerURLDeParams(QStringLiteral("NFCe"), CUFToUF(CUF), TipoAmbiente, QStringLiteral("URL-ConsultaNFCe"),
                          VersaoQrCodeToDbl(versao));
}

// Version veqr000 has no addresses of its own here: it is looked up as 1.0, which matches
// GetURLQRCode sending it to QRCodeVersao1.
QString TFiscalNFe::URLQRCode(int CUF, TFiscalTipoAmbiente TipoAmbiente, TnfVersaoQrCode Versao)
{
    const double versaoURL = Versao == TnfVersaoQrCode::veqr000 ? 1.0 : VersaoQrCodeToDbl(Versao);
    return LerURLDeParams(QStringLiteral("NFCe"), CUFToUF(CUF), TipoAmbiente, QStringLiteral("URL-QRCode"), versaoURL);
}

// Builds the address from a loaded document. The DigestValue comes from its signature, so the
// document has to be signed before the call for versions 1 and 2 to carry the right digest.
QString TFiscalNFe::GetURLQRCode(const TNFe& FNFe)
{
    bool ok = false;
    const TnfVersaoQrCode versao =
        AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, DblToVersaoDF(ok, FNFe.infNFe.Versao));
    const QString url = URLQRCode(FNFe.Ide.cUF, FNFe.Ide.tpAmb, versao);
    // The values are given by position and must follow the field order of TValoresQRCode. vNF and
    // vICMS are both texts, so swapping them would compile and put the wrong amounts in the code.
    const TValoresQRCode valores{FNFe.Ide.cUF,
                                 FNFe.Ide.tpAmb,
                                 tolv::toolkit::LimparChaveAcesso(FNFe.infNFe.ID),
                                 Destinatario(FNFe),
                                 FNFe.Ide.dEmi,
                                 FNFe.Total.ICMSTot.vNF.formatXml(2),
                                 FNFe.Total.ICMSTot.vICMS.formatXml(2),
                                 FNFe.signature.DigestValue};
    switch (versao) {
    case TnfVersaoQrCode::veqr200: return QRCodeVersao2(valores, QStringLiteral("2"), url);
    // Version 3 takes the whole document because it also needs the kind of buyer identification,
    // which TValoresQRCode as filled here does not carry.
    case TnfVersaoQrCode::veqr300: return QRCodeVersao3(FNFe, url);
    default: return QRCodeVersao1(valores, url);
    }
}

QString TFiscalNFe::GetURLQRCode(int CUF, TFiscalTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                                 const QString& Destinatario, const QDateTime& DataHoraEmissao, double ValorTotalNF,
                                 double ValorTotalICMS, const QString& DigestValue, double Versao)
{
    bool ok = false;
    const TnfVersaoQrCode versao = AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, DblToVersaoDF(ok, Versao));
    const QString url = URLQRCode(CUF, TipoAmbiente, versao);
    // Destinatario is the parameter here and hides the function of that name above, so the value
    // is trimmed but not reduced to digits. The amounts go through Currency to be written by the
    // same formatXml(2) as in the other overload.
    const TValoresQRCode valores{CUF,
                                 TipoAmbiente,
                                 tolv::toolkit::LimparChaveAcesso(AChaveNFe),
                                 Destinatario.trimmed(),
                                 DataHoraEmissao,
                                 tolv::core::Currency::fromDouble(ValorTotalNF).formatXml(2),
                                 tolv::core::Currency::fromDouble(ValorTotalICMS).formatXml(2),
                                 DigestValue};
    switch (versao) {
    case TnfVersaoQrCode::veqr200: return QRCodeVersao2(valores, QStringLiteral("2"), url);
    case TnfVersaoQrCode::veqr300: return QRCodeVersao2(valores, QStringLiteral("3"), url);
    default: return QRCodeVersao1(valores, url);
    }
}

// Version 1 is a list of named parameters closed by a SHA-1 hash. The date and the digest travel
// as hexadecimal text, the token identifier in six digits, and the CSC enters the hash but not the
// address.
QString TFiscalNFe::QRCodeVersao1(const TValoresQRCode& Valores, const QString& URL)
{
    const QString csc = Configuracoes().Geral().CSC();
    if (csc.isEmpty())
        throw EFiscalNFeException(kSemCSC);
    const bool minusculas = HexMinusculo(Valores.cUF);
    // Set before DataHoraDFe writes the date below, since that text goes into dhEmi and from there
    // into the hash.
    tolv::toolkit::DefinirFusoHorarioGlobal(Configuracoes().WebServices().TimeZoneConf);
    const QString dhEmi = Hex(tolv::toolkit::DataHoraDFe(Valores.dhEmi, Valores.cUF), minusculas);
    const QString digVal = Hex(Valores.DigestValue, minusculas);
    bool ok = false;
    const int id = Configuracoes().Geral().IdCSC().toInt(&ok);
    // An identifier of "1" becomes "000001". One that is empty or not a number becomes "000000"
    // without an error.
    const QString token = QString::number(ok ? id : 0).rightJustified(6, QLatin1Char('0'));

    QString params = QStringLiteral("chNFe=") + Valores.Chave + QStringLiteral("&nVersao=100&tpAmb=") +
                     TpAmbToStr(Valores.tpAmb);
    // With no buyer the whole cDest parameter is left out rather than sent empty; the hash is
    // taken over params afterwards, so it agrees either way.
    if (!Valores.Destinatario.isEmpty())
        params += QStringLiteral("&cDest=") + Valores.Destinatario;
    params += QStringLiteral("&dhEmi=") + dhEmi + QStringLiteral("&vNF=") + Valores.vNF + QStringLiteral("&vICMS=") +
              Valores.vICMS + QStringLiteral("&digVal=") + digVal + QStringLiteral("&cIdToken=");
    // The hash covers exactly the text from "chNFe=" to the token, followed by the CSC. Changing
    // the order or the format of any parameter changes the hash, so the address and the hashed
    // text must come from the same params.
    const QString hash = Sha1Hex(params + token + csc);
    const QChar separador = URL.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return URL + separador + params + token + QStringLiteral("&cHashQRCode=") + hash;
}

// Version 2 is a list of fields separated by bars. Online it is key|version|environment|id|hash; a
// key issued offline also carries the day, the total and the digest between the environment and
// the id.
QString TFiscalNFe::QRCodeVersao2(const TValoresQRCode& Valores, const QString& CampoVersao, const QString& URL)
{
    const QString csc = Configuracoes().Geral().CSC();
    if (csc.isEmpty())
        throw EFiscalNFeException(kSemCSC);
    QString texto = Valores.Chave + QLatin1Char('|') + CampoVersao + QLatin1Char('|') + TpAmbToStr(Valores.tpAmb) +
                    QLatin1Char('|');
    if (Offline(Valores.Chave))
        texto += Dia(Valores.dhEmi) + QLatin1Char('|') + Valores.vNF + QLatin1Char('|') +
                 Hex(Valores.DigestValue, HexMinusculo(Valores.cUF)) + QLatin1Char('|');
    bool ok = false;
    // Converting to a number and back drops leading zeros: "000001" becomes "1", unlike the six
    // digits of version 1. Text that is not a number gives "0".
    const QString id = QString::number(Configuracoes().Geral().IdCSC().toInt(&ok));
    // The CSC is joined to the id with no bar between them, while the address has a bar after the
    // id and then the hash in place of the CSC.
    const QString hash = Sha1Hex(texto + id + csc);
    return ComParametroP(URL) + texto + id + QLatin1Char('|') + hash;
}

// Version 3 does without the CSC. Online it is just key|3|environment; offline it adds the day,
// the total, the kind of buyer, the buyer and a value computed through the SSL component, so that
// case needs the certificate configured.
QString TFiscalNFe::QRCodeVersao3(const TNFe& FNFe, const QString& URL)
{
    const QString chave = tolv::toolkit::LimparChaveAcesso(FNFe.infNFe.ID);
    QString texto = chave + QStringLiteral("|3|") + TpAmbToStr(FNFe.Ide.tpAmb);
    if (Offline(chave)) {
        // Kind of buyer identification: "1" for a CNPJ (14 digits), "2" for a CPF (11 digits), "3"
        // for a foreign identifier. Without a buyer both this field and the next stay empty but
        // keep their bars, so the positions of the fields do not move.
        QString tipo;
        if (!FNFe.Dest.idEstrangeiro.trimmed().isEmpty())
            tipo = QStringLiteral("3");
        const QString destinatario = Destinatario(FNFe);
        int digitos = 0;
        for (const QChar c : FNFe.Dest.CNPJCPF)
            digitos += c.isDigit() ? 1 : 0;
        if (digitos == 11)
            tipo = QStringLiteral("2");
        else if (digitos == 14)
            tipo = QStringLiteral("1");
        texto += QLatin1Char('|') + Dia(FNFe.Ide.dEmi) + QLatin1Char('|') + FNFe.Total.ICMSTot.vNF.formatXml(2) +
                 QLatin1Char('|') + tipo + QLatin1Char('|') + destinatario;
        // Calculated over everything from the key to the buyer, without the address. The text has
        // to be complete at this point, since a field added later would not be covered.
        const QByteArray assinatura =
            SSL().CalcHash(texto.toUtf8(), TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64, true);
        texto += QLatin1Char('|') + QString::fromLatin1(assinatura);
    }
    return ComParametroP(URL) + texto;
}

} // namespace tolv::fiscal
