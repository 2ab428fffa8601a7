/*
 * Checks codes and registration numbers of fiscal documents, cuts and reads XML by plain text
 * search, builds the unsigned signature template and formats a few values. The functions share
 * constant tables and small helpers but no changing state, so they need no order of calls. Most
 * validators test length and digits first, because the helper that turns a character into a number
 * does not check it, and then go on to ranges, years or check digits. Country, service and
 * municipality lookups go to the reference tables. Bad input normally gives false, zero or an
 * empty text; a missing quote, and on request an unknown municipality, raise ErroDFe.
 */
#include "platform/toolkit/DFeUtil.h"

#include "platform/toolkit/ErroDFe.h"
#include "platform/toolkit/TabelasReferencia.h"

#include <QCryptographicHash>
#include <QDate>

namespace tolv::toolkit {

namespace {

// Holds just the codes of real states, so that the prefix of a municipality code can be tested
// against it; 90 and 91 are added in ValidarCodigoUF alone.
constexpr int kCodigosUF[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                              28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};

bool codigoUFReal(int codigo)
{
    for (int c : kCodigosUF)
        if (c == codigo)
            return true;
    return false;
}

bool ehDigito(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// An empty text passes, so callers that need digits must also check the size.
bool soDigitos(QStringView t)
{
    for (QChar c : t)
        if (!ehDigito(c))
            return false;
    return true;
}

QString somenteDigitos(QStringView t)
{
    QString s;
    for (QChar c : t)
        if (ehDigito(c))
            s += c;
    return s;
}

// Precondition: `c` is a digit. Nothing is checked here, and a letter would give a number above 9
// ('A' gives 17) and spoil the sums.
int valor(QChar c) { return c.unicode() - u'0'; }

// 11 - (sum mod 11), 0 when the remainder is below 2; pesos[i] applies to digitos[i].
int digitoModulo11(QStringView digitos, const int* pesos)
{
    int soma = 0;
    // `pesos` must hold at least as many entries as `digitos` has characters; the loop has no
    // other bound.
    for (qsizetype i = 0; i < digitos.size(); ++i)
        soma += valor(digitos[i]) * pesos[i];
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// The two-digit year `aa` is at most `margem` years away from the current one (across a century).
bool anoProximo(int aa, int margem)
{
    const int atual = QDate::currentDate().year() % 100;
    // The double remainder brings the difference into 0..99 even when it is negative. With the
    // current year 99 and `aa` 01, -98 becomes 2, which a margin of 2 accepts; with the years
    // swapped the result is 98, accepted by the second test.
    const int diferenca = ((aa - atual) % 100 + 100) % 100;
    return diferenca <= margem || diferenca >= 100 - margem;
}

// The nine official municipality codes whose check digit does not follow the rule.
constexpr int kMunicipiosExcecao[] = {2201919, 2202251, 2201988, 2611533, 3117836,
                                      3152131, 4305871, 5203939, 5203962};

// Compares the tag name at `pos` without letter case and asks for a delimiter after it, so that a
// search for "inf" does not stop at "infNFe". A name that runs into the end of the text has no
// delimiter and does not match.
bool nomeConfere(QStringView xml, qsizetype pos, QStringView nome)
{
    if (pos + nome.size() > xml.size())
        return false;
    if (xml.mid(pos, nome.size()).compare(nome, Qt::CaseInsensitive) != 0)
        return false;
    if (pos + nome.size() == xml.size())
        return false;
    const QChar depois = xml[pos + nome.size()];
    return depois == QLatin1Char('>') || depois == QLatin1Char('/') || depois.isSpace();
}

// End of the tag that starts at `inicio` (the index just after its ">"), skipping quoted values.
qsizetype fimDaTag(QStringView xml, qsizetype inicio)
{
    // A null `aspas` means the scan is outside a quoted value; otherwise it holds the quote that
    // opened it. Just that same character closes the value, so a ">" or the other kind of quote
    // inside it is passed over.
    QChar aspas;
    for (qsizetype i = inicio; i < xml.size(); ++i) {
        const QChar c = xml[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    // No closing ">" was found; callers treat the XML as cut short and give an empty result.
    return -1;
}

// Gives an empty text when there is no declaration or it is not closed, so the caller can put the
// result in front of its own without a test. Blanks before the declaration are dropped.
QString declaracaoXml(QStringView xml)
{
    const QStringView t = xml.trimmed();
    if (!t.startsWith(u"<?xml"))
        return {};
    const qsizetype fim = t.indexOf(u"?>");
    return fim < 0 ? QString() : t.first(fim + 2).toString();
}

} // namespace

bool ValidarCodigoUF(int Codigo) { return Codigo == 90 || Codigo == 91 || codigoUFReal(Codigo); }

bool ValidarSiglaUF(QStringView Sigla)
{
    static constexpr const char16_t* kSiglas[] = {u"AC", u"AL", u"AP", u"AM", u"BA", u"CE", u"DF", u"ES",
                                                   u"GO", u"MA", u"MT", u"MS", u"MG", u"PA", u"PB", u"PR",
                                                   u"PE", u"PI", u"RJ", u"RN", u"RS", u"RO", u"RR", u"SC",
                                                   u"SP", u"SE", u"TO", u"EX"};
    // The size is settled first; the loop then compares exactly, so "sp" is refused. "EX" passes
    // here although it has no counterpart in the numeric codes above.
    if (Sigla.size() != 2)
        return false;
    for (const char16_t* s : kSiglas)
        if (Sigla == QStringView(s))
            return true;
    return false;
}

bool ValidarAAMM(QStringView AAMM)
{
    // The size test must come before the indexing below. The year part may be any two digits.
    if (AAMM.size() != 4 || !soDigitos(AAMM))
        return false;
    const int mes = valor(AAMM[2]) * 10 + valor(AAMM[3]);
    return mes >= 1 && mes <= 12;
}

bool ValidarCodigoMunicipio(int Codigo)
{
    if (Codigo == 9999999)
        return true;
    // This comes before the general rule because both outcomes are final. For 430587 the rule
    // would give 6 (4+6+0+1+8+5 = 24), yet 4305871 is the accepted code and 4305876 is refused.
    for (int excecao : kMunicipiosExcecao)
        if (Codigo / 10 == excecao / 10)
            return Codigo == excecao;
    if (Codigo < 1000000 || Codigo > 9999999)
        return false;
    // Uses the real states, so prefixes 90 and 91 fail here even though ValidarCodigoUF takes
    // them.
    if (!codigoUFReal(Codigo / 100000))
        return false;
    if ((Codigo / 10) % 10000 == 0)
        return false;
    // Weights 1,2,1,2,1,2 on the first six digits; a two-digit product counts as the sum of its digits.
    int soma = 0;
    int resto = Codigo / 10;
    // Digits come off from the right while `i` counts positions from the left, so even `i` has
    // weight 1 and odd `i` weight 2. For 3550308 the terms are 3, 1 (from 10), 5, 0, 3 and 0, sum
    // 12.
    for (int i = 5; i >= 0; --i) {
        const int digito = resto % 10;
        resto /= 10;
        const int produto = digito * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. A sum of 12 gives 8,
    // the last digit of 3550308.
    const int dv = (10 - soma % 10) % 10;
    return dv == Codigo % 10;
}

int ValidarCodigoPais(int Codigo)
{
    // The table wins over the arithmetic: a listed code gives 1 whatever its last digit is.
    if (BuscarPaisPorCodigo(Codigo))
        return 1;
    if (Codigo < 0 || Codigo > 9999)
        return -1;
    // Codes below 1000 count as if padded with zeros on the left. For 1058 the sum is 4 + 0 + 10 =
    // 14, the remainder 3 and the digit 8, which matches.
    const int d1 = Codigo / 1000, d2 = (Codigo / 100) % 10, d3 = (Codigo / 10) % 10, d4 = Codigo % 10;
    const int resto = (d1 * 4 + d2 * 3 + d3 * 2) % 11;
    const int dv = resto < 2 ? 0 : 11 - resto;
    return dv == d4 ? 0 : -1;
}

bool ValidarCodigoListaServico(int Codigo) { return BuscarItemListaServico(Codigo) != nullptr; }

bool ValidarModeloNFReferenciada(int Modelo, double Versao)
{
    if (Versao < 4.0)
        return Modelo == 1;
    return Modelo == 1 || Modelo == 2;
}

bool ValidarNumeroRE(QStringView nRE)
{
    // Empty and all zeros are accepted before the size and year tests, which they would fail.
    if (nRE.isEmpty() || nRE == u"000000000000")
        return true;
    if (nRE.size() != 12 || !soDigitos(nRE))
        return false;
    const int ano = valor(nRE[0]) * 10 + valor(nRE[1]);
    const int sequencia = valor(nRE[9]) * 100 + valor(nRE[10]) * 10 + valor(nRE[11]);
    // Three digits cannot exceed 999, so in practice the sequence test refuses 000. The result
    // depends on the computer's date: a number accepted today can fail in a later year.
    return anoProximo(ano, 1) && sequencia >= 1 && sequencia <= 999;
}

bool ValidarNumeroDrawback(QStringView nDraw)
{
    // Punctuation is dropped before counting, so a masked number is accepted like a bare one.
    QString d = somenteDigitos(nDraw);
    // Shortens a four-digit year to two: 20240001230 becomes 240001230, and the checks below then
    // see one layout.
    if (d.size() == 11)
        d.remove(0, 2);
    if (d.size() != 9)
        return false;
    const int ano = valor(d[0]) * 10 + valor(d[1]);
    if (!anoProximo(ano, 2))
        return false;
    static constexpr int kPesos[] = {9, 8, 7, 6, 5, 4, 3, 2};
    // For 240001230 the weighted sum is 18+32+4+6+6 = 66, remainder 0, so the ninth digit must be
    // 0, as it is.
    return digitoModulo11(QStringView(d).first(8), kPesos) == valor(d[8]);
}

bool ValidarNumeroRECOPI(QStringView nRECOPI)
{
    if (nRECOPI.size() != 20 || !soDigitos(nRECOPI))
        return false;
    // Sized for the second pass; the first pass fills and uses 18 entries.
    int pesos[19];
    // Weights 1 to 18 from the right over the first 18 digits, then 1 to 19 over the first 19.
    for (int i = 0; i < 18; ++i)
        pesos[i] = 18 - i;
    if (digitoModulo11(nRECOPI.first(18), pesos) != valor(nRECOPI[18]))
        return false;
    // The weights are rebuilt because the second check digit also covers the first one, which
    // shifts each weight up by one position.
    for (int i = 0; i < 19; ++i)
        pesos[i] = 19 - i;
    return digitoModulo11(nRECOPI.first(19), pesos) == valor(nRECOPI[19]);
}

bool ValidarCodigoNVE(QStringView NVE)
{
    if (NVE.size() != 6)
        return false;
    // Letters are compared by code, so lower-case and accented ones are refused.
    for (int i = 0; i < 2; ++i)
        if (NVE[i].unicode() < u'A' || NVE[i].unicode() > u'Z')
            return false;
    return soDigitos(NVE.mid(2));
}

bool ValidarInscricaoSuframa(QStringView ISUF)
{
    const QString d = somenteDigitos(ISUF);
    // Further digits after the ninth are accepted and ignored.
    if (d.size() < 9)
        return false;
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += valor(d[i]) * (9 - i);
    // The subtraction gives 1 to 11, and 10 and 11 become 0. For 12345678 the sum is 156, the
    // remainder 2 and the digit 9, so 123456789 passes.
    int dv = 11 - soma % 11;
    if (dv > 9)
        dv = 0;
    return dv == valor(d[8]);
}

bool XmlContemAssinatura(QStringView XML) { return XML.contains(u"<signature", Qt::CaseInsensitive); }

QString ExtrairURI(QStringView XML, QStringView docElement, QStringView IdAttr)
{
    // The "=" is part of the search text, so the name must be followed by it directly, without a
    // blank. Letter case counts.
    const QString atributo = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr.toString()) + QLatin1Char('=');
    qsizetype inicio = 0;
    if (!docElement.isEmpty()) {
        inicio = XML.indexOf(QString(QLatin1Char('<') + docElement.toString()));
        if (inicio < 0)
            return {};
    }
    const qsizetype pos = XML.indexOf(atributo, inicio);
    if (pos < 0)
        return {};
    const qsizetype aspas1 = XML.indexOf(QLatin1Char('"'), pos + atributo.size());
    // Absence of the attribute is an ordinary empty result, but an attribute without its quotes is
    // broken XML, hence the exception. Single quotes are not recognised as delimiters.
    if (aspas1 < 0)
        throw ErroDFe(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype aspas2 = XML.indexOf(QLatin1Char('"'), aspas1 + 1);
    if (aspas2 < 0)
        throw ErroDFe(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    // The length leaves out both quotes; two adjacent quotes give an empty text.
    return XML.mid(aspas1 + 1, aspas2 - aspas1 - 1).toString();
}

QString MontarModeloAssinatura(QStringView URI, bool ComX509Data, QStringView AtributosSignature,
                               TSSLDgst Digest, QStringView AtributosSignatureValue)
{
    QString metodoAssinatura, metodoDigest;
    switch (Digest) {
    case TSSLDgst::dgstSHA256:
        metodoAssinatura = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
        metodoDigest = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
        break;
    case TSSLDgst::dgstSHA512:
        metodoAssinatura = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512");
        metodoDigest = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha512");
        break;
    // Keeps a usable pair of methods for each remaining value of the enumeration, MD and RIPEMD
    // ones included, so neither text can stay empty.
    default:
        metodoAssinatura = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
        metodoDigest = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
        break;
    }
    // Attribute texts are placed after a blank, so that callers may pass them with or without one.
    auto atributos = [](QStringView texto) {
        if (texto.isEmpty())
            return QString();
        return texto.front().isSpace() ? texto.toString() : QLatin1Char(' ') + texto.toString();
    };
    const QString c14n = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    // An empty URI yields an empty reference, without "#", which in XMLDSig stands for the whole
    // document containing the signature.
    const QString referencia = URI.isEmpty() ? QString() : QLatin1Char('#') + URI.toString();

    QString s;
    s.reserve(1024);
    s += QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"") + atributos(AtributosSignature)
        + QLatin1Char('>');
    // Blanks or line breaks between these elements would survive canonicalization and change the
    // bytes that are signed, so the pieces are joined without any.
    s += QStringLiteral("<SignedInfo>");
    s += QStringLiteral("<CanonicalizationMethod Algorithm=\"") + c14n + QStringLiteral("\" />");
    s += QStringLiteral("<SignatureMethod Algorithm=\"") + metodoAssinatura + QStringLiteral("\" />");
    s += QStringLiteral("<Reference URI=\"") + referencia + QStringLiteral("\">");
    s += QStringLiteral("<Transforms>");
    s += QStringLiteral("<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />");
    s += QStringLiteral("<Transform Algorithm=\"") + c14n + QStringLiteral("\" />");
    s += QStringLiteral("</Transforms>");
    s += QStringLiteral("<DigestMethod Algorithm=\"") + metodoDigest + QStringLiteral("\" />");
    // DigestValue, SignatureValue and X509Certificate stay empty as slots for the signer.
    s += QStringLiteral("<DigestValue></DigestValue>");
    s += QStringLiteral("</Reference>");
    s += QStringLiteral("</SignedInfo>");
    s += QStringLiteral("<SignatureValue") + atributos(AtributosSignatureValue) + QStringLiteral("></SignatureValue>");
    s += QStringLiteral("<KeyInfo>");
    if (ComX509Data)
        s += QStringLiteral("<X509Data><X509Certificate></X509Certificate></X509Data>");
    s += QStringLiteral("</KeyInfo>");
    s += QStringLiteral("</Signature>");
    return s;
}

QString ExtrairElementoComNamespace(QStringView XML, QStringView Elemento, QStringView NameSpace)
{
    if (Elemento.isEmpty())
        return {};
    QString resultado;
    // This first search is exact: letter case counts and the namespace must be the first attribute
    // after one blank. Anything else goes to the search by name.
    const QString comNamespace = QLatin1Char('<') + Elemento.toString() + QStringLiteral(" xmlns");
    const qsizetype inicioNs = XML.indexOf(comNamespace);
    if (inicioNs >= 0) {
        const QString fechamento = QStringLiteral("</") + Elemento.toString() + QLatin1Char('>');
        const qsizetype fim = XML.indexOf(fechamento, inicioNs);
        if (fim < 0)
            return {};
        resultado = XML.mid(inicioNs, fim + fechamento.size() - inicioNs).toString();
    } else {
        // The element found by name, letter case ignored.
        qsizetype abre = -1;
        for (qsizetype i = XML.indexOf(QLatin1Char('<')); i >= 0; i = XML.indexOf(QLatin1Char('<'), i + 1))
            if (nomeConfere(XML, i + 1, Elemento)) {
                abre = i;
                break;
            }
        if (abre < 0)
            return {};
        // Takes the spelling found in the text, so that the rebuilt start and end tags keep the
        // document's letter case and not that of `Elemento`.
        const QString nome = XML.mid(abre + 1, Elemento.size()).toString();
        const qsizetype inicioConteudo = fimDaTag(XML, abre);
        if (inicioConteudo < 0)
            return {};
        QString conteudo;
        // `inicioConteudo` is just after ">", so two places back is the character before it. A "/"
        // there marks a self-closed element, which has no content and no end tag to look for.
        if (XML[inicioConteudo - 2] != QLatin1Char('/')) {
            // The matching end tag: nested elements of the same name are counted.
            int nivel = 1;
            qsizetype i = inicioConteudo;
            qsizetype fimConteudo = -1;
            // With an element of the same name inside, the level goes 1, 2, 1, 0, and the content
            // ends at the last end tag, not the first. Running out of "<" before level 0 gives an
            // empty result.
            while (nivel > 0) {
                i = XML.indexOf(QLatin1Char('<'), i);
                if (i < 0)
                    return {};
                if (i + 1 < XML.size() && XML[i + 1] == QLatin1Char('/') && nomeConfere(XML, i + 2, Elemento)) {
                    if (--nivel == 0)
                        fimConteudo = i;
                } else if (nomeConfere(XML, i + 1, Elemento)) {
                    const qsizetype fimTag = fimDaTag(XML, i);
                    if (fimTag < 0)
                        return {};
                    // A self-closed inner element has no end tag, so counting it would leave the
                    // level above 0 for good.
                    if (XML[fimTag - 2] != QLatin1Char('/'))
                        ++nivel;
                }
                // Steps past the current "<"; without it the next search would find the same one
                // again.
                ++i;
            }
            conteudo = XML.mid(inicioConteudo, fimConteudo - inicioConteudo).toString();
        }
        // The start tag is written anew with the namespace alone; attributes of the original tag
        // are not carried over.
        resultado = QLatin1Char('<') + nome + QStringLiteral(" xmlns=\"") + NameSpace.toString()
            + QStringLiteral("\">") + conteudo + QStringLiteral("</") + nome + QLatin1Char('>');
    }
    return declaracaoXml(XML) + resultado;
}

QString CalcularHashCSRT(QStringView CSRT, QStringView Chave)
{
    // The order is part of the result: the key before the CSRT would give another hash.
    const QByteArray dados = CSRT.toUtf8() + Chave.toUtf8();
    // The Base64 is taken over the 20 raw hash bytes, not their hexadecimal text, which gives 28
    // characters.
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha1).toBase64());
}

QString FormatarNumeroNotaFiscal(QStringView Numero)
{
    // Padding to nine makes groups counted from the left come out right: "1234" becomes
    // "000001234" and then "000.001.234".
    const QString texto = Numero.trimmed().toString().rightJustified(9, QLatin1Char('0'));
    QString saida;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (i > 0 && i % 3 == 0)
            saida += QLatin1Char('.');
        saida += texto.at(i);
    }
    return saida;
}

QString AjustarNumeroLogradouro(bool AjustarTagNro, QStringView Numero)
{
    const QString numero = Numero.trimmed().toString();
    // A text with any other character, such as "12A", leaves here trimmed but not padded.
    if (!AjustarTagNro || numero.isEmpty() || !soDigitos(numero))
        return numero;
    if (numero.size() == 1)
        return QStringLiteral("00") + numero;
    if (numero.size() == 2)
        return QLatin1Char('0') + numero;
    return numero;
}

bool BuscarMunicipioPorCodigo(int Codigo, QString& UF, QString& Municipio, bool ComErro)
{
    UF.clear();
    Municipio.clear();
    // Returns without an exception even when `ComErro` is set; 9999999 ends here too, since 99 is
    // not a state.
    if (!codigoUFReal(Codigo / 100000) || Codigo > 9999999)
        return false;
    // The type is written in full because the parameter `Municipio` hides its name in this
    // function; the same holds in BuscarCodigoMunicipio.
    const tolv::toolkit::Municipio* m = BuscarMunicipioPorCodigoIBGE(Codigo);
    if (!m) {
        if (ComErro)
            throw ErroDFe(QStringLiteral("Município de código %1 não encontrado na tabela do IBGE").arg(Codigo));
        return false;
    }
    UF = m->UF;
    Municipio = m->Nome;
    return true;
}

int BuscarCodigoMunicipio(QStringView Municipio, QStringView UF)
{
    const tolv::toolkit::Municipio* m = BuscarMunicipioPorNome(Municipio, UF);
    return m ? m->Codigo : 0;
}

} // namespace tolv::toolkit
