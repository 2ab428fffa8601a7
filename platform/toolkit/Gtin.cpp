/*
 * Checks a GTIN in two independent ways: its check digit and its GS1 prefix. Both start with
 * lerDigitos, which trims the text and rejects wrong characters and lengths, and both end in a
 * Falha. The public functions turn that result into a message or a Boolean, so the two forms
 * cannot disagree.
 */
#include "platform/toolkit/Gtin.h"

namespace tolv::toolkit {

namespace {

// Nenhuma is the only value that mensagem turns into an empty text; a new value needs its own
// message there.
enum class Falha { Nenhuma, Vazio, Caractere, Tamanho, Digito, Prefixo };

bool tamanhoGTIN(qsizetype n) { return n == 8 || n == 12 || n == 13 || n == 14; }

// The tests run in a fixed order, so "12a" is reported as Caractere, not Tamanho. limpo is a view
// into the caller's text and lives no longer than it.
Falha lerDigitos(QStringView gtin, QStringView& limpo)
{
    limpo = gtin.trimmed();
    if (limpo.isEmpty())
        return Falha::Vazio;
    for (QChar c : limpo)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return Falha::Caractere;
    return tamanhoGTIN(limpo.size()) ? Falha::Nenhuma : Falha::Tamanho;
}

int digitoGTIN(QStringView semDigito)
{
    // Weights 3 and 1 alternating from the rightmost digit.
    int soma = 0;
    int peso = 3;
    for (qsizetype i = semDigito.size() - 1; i >= 0; --i) {
        const char16_t u = semDigito[i].unicode();
        if (u < u'0' || u > u'9')
            return -1;
        soma += (u - u'0') * peso;
        peso = peso == 3 ? 1 : 3;
    }
    // The outer remainder turns 10 into 0. For "1234567" the sum is 21 + 6 + 15 + 4 + 9 + 2 + 3 =
    // 60, so the digit is 0.
    return (10 - soma % 10) % 10;
}

Falha verificarGTIN(QStringView gtin)
{
    QStringView limpo;
    const Falha f = lerDigitos(gtin, limpo);
    if (f != Falha::Nenhuma)
        return f;
    // lerDigitos has left only digits and at least 8 of them, so the result here is not -1.
    const int dv = digitoGTIN(limpo.first(limpo.size() - 1));
    return dv == limpo.back().unicode() - u'0' ? Falha::Nenhuma : Falha::Digito;
}

// GS1 prefixes (three digits) in use for trade items: member organisations, GS1 Global Office,
// ISSN (977) and ISBN/ISMN (978-979). Inclusive ranges.
struct Faixa
{
    short de;
    short ate;
};

constexpr Faixa kPrefixosGS1[] = {
    {0, 19},    {30, 39},   {60, 139},  {300, 379}, {380, 380}, {383, 383}, {385, 385},
    {387, 387}, {389, 390}, {400, 440}, {450, 459}, {460, 469}, {470, 471}, {474, 489},
    {490, 499}, {500, 509}, {520, 521}, {528, 531}, {535, 535}, {539, 539}, {540, 549},
    {560, 560}, {569, 569}, {570, 579}, {590, 590}, {594, 594}, {599, 601}, {603, 609},
    {611, 611}, {613, 613}, {615, 622}, {624, 631}, {640, 649}, {680, 681}, {690, 699},
    {700, 709}, {729, 729}, {730, 746}, {750, 750}, {754, 755}, {759, 759}, {760, 771},
    {773, 773}, {775, 775}, {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 839},
    {840, 850}, {858, 860}, {865, 865}, {867, 869}, {870, 881}, {883, 885}, {888, 888},
    {890, 890}, {893, 893}, {896, 896}, {899, 919}, {930, 949}, {950, 950}, {955, 955},
    {958, 958}, {960, 969}, {977, 979},
};

bool prefixoAtribuido(int prefixo)
{
    for (const Faixa& f : kPrefixosGS1)
        if (prefixo >= f.de && prefixo <= f.ate)
            return true;
    return false;
}

// Does not look at the check digit; a caller that wants both verdicts must ask for both.
Falha verificarPrefixo(QStringView gtin)
{
    QStringView limpo;
    const Falha f = lerDigitos(gtin, limpo);
    if (f != Falha::Nenhuma)
        return f;
    auto numero = [&](qsizetype inicio) {
        return (limpo[inicio].unicode() - u'0') * 100 + (limpo[inicio + 1].unicode() - u'0') * 10
            + (limpo[inicio + 2].unicode() - u'0');
    };
    int prefixo = 0;
    switch (limpo.size()) {
    case 8:
        // Without the test below, a first digit of 0 could match the low ranges of the table, such
        // as 0 to 19. A first digit of 2 fails in the table, which has nothing from 140 to 299.
        prefixo = numero(0);
        // GTIN-8 numbers starting with 0 are velocity codes, with 2 in-store numbers.
        if (prefixo < 100)
            return Falha::Prefixo;
        break;
    case 12: // UPC-A: its GTIN-13 form has a leading 0
        // Two digits are enough because the implied 0 comes first: "25..." stands for 025, and 25
        // lies in no range.
        prefixo = (limpo[0].unicode() - u'0') * 10 + (limpo[1].unicode() - u'0');
        break;
    case 13: prefixo = numero(0); break;
    // Starting at index 1, "1789..." gives 789.
    default: prefixo = numero(1); break; // GTIN-14: after the packaging indicator
    }
    return prefixoAtribuido(prefixo) ? Falha::Nenhuma : Falha::Prefixo;
}

QString mensagem(Falha f)
{
    switch (f) {
    case Falha::Nenhuma: return {};
    case Falha::Vazio: return QStringLiteral("GTIN não informado.");
    case Falha::Caractere: return QStringLiteral("GTIN deve conter apenas números.");
    case Falha::Tamanho: return QStringLiteral("GTIN deve ter 8, 12, 13 ou 14 dígitos.");
    case Falha::Digito: return QStringLiteral("GTIN inválido: dígito verificador não confere.");
    case Falha::Prefixo: return QStringLiteral("GTIN com prefixo inválido.");
    }
    return {};
}

} // namespace

QString ValidarGTIN(QStringView gtin) { return mensagem(verificarGTIN(gtin)); }
bool GTINValido(QStringView gtin) { return verificarGTIN(gtin) == Falha::Nenhuma; }
QString ValidarPrefixoGTIN(QStringView gtin) { return mensagem(verificarPrefixo(gtin)); }
bool PrefixoGTINValido(QStringView gtin) { return verificarPrefixo(gtin) == Falha::Nenhuma; }
// Neither trims nor checks the length: a blank or other non-digit gives -1. The empty text is
// caught here because its sum of 0 would otherwise yield the digit 0.
int CalcularDigitoGTIN(QStringView semDigito)
{
    return semDigito.isEmpty() ? -1 : digitoGTIN(semDigito);
}

} // namespace tolv::toolkit
