/*
 * Decides whether a state registration fits its UF, and writes it in that UF's mask. Both paths
 * find the UF in kRegras, let ISENTO through and have ler reduce the text to a Numero. Validation
 * then calls the rule the table row points to and turns the Falha it returns into a message with
 * the texts of that row; formatting picks a pattern from kMascaras by UF and digit count. Rules
 * test the digit count before relying on positions, because unused places in Numero read as zero.
 */
#include "platform/toolkit/InscricaoEstadual.h"

#include <array>
#include <initializer_list>

namespace tolv::toolkit {

namespace {

// Prefixo may be returned only by a rule whose kRegras row has a prefix text, since the message
// quotes it.
enum class Falha { Nenhuma, Tamanho, Prefixo, Digito };

// The registration reduced to its digits (at most 14 kept; `n` counts them all).
struct Numero
{
    std::array<int, 15> d{};
    int n = 0;
    bool rural = false; // SP rural producer: a "P" before the digits

    int operator[](int i) const { return d[static_cast<std::size_t>(i)]; }
    // The digits [inicio, inicio + quantidade) as a number.
    long long valor(int inicio, int quantidade) const
    {
        long long v = 0;
        for (int i = inicio; i < inicio + quantidade; ++i)
            v = v * 10 + (*this)[i];
        return v;
    }
    bool comeca(std::initializer_list<int> prefixo) const
    {
        int i = 0;
        for (int p : prefixo)
            if ((*this)[i++] != p)
                return false;
        return true;
    }
};

// Takes one digit per weight, starting at `inicio`, so the length of the weight list decides which
// digits count; the digit being checked must lie beyond them.
int soma(const Numero& x, int inicio, std::initializer_list<int> pesos)
{
    int s = 0;
    int i = inicio;
    for (int p : pesos)
        s += x[i++] * p;
    return s;
}

// 11 - remainder, 0 when the remainder is 0 or 1.
int mod11(int soma)
{
    // A sum of 24 leaves 2 and gives 9; a sum of 23 leaves 1, where 11 - 1 would be the two-figure
    // 10, so it gives 0.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Weights 9..2 (or fewer, ending at 2) over the first `quantidade` digits.
int somaDecrescente(const Numero& x, int quantidade, int inicio = 0)
{
    int s = 0;
    // The last digit taken weighs 2: eight digits get weights 9 to 2, while the nine of a long RN
    // number get 10 to 2.
    for (int i = 0; i < quantidade; ++i)
        s += x[inicio + i] * (quantidade + 1 - i);
    return s;
}

// The common form: 9 digits, weights 9..2, standard modulo 11.
Falha padrao9(const Numero& x)
{
    if (x.n != 9)
        return Falha::Tamanho;
    return mod11(somaDecrescente(x, 8)) == x[8] ? Falha::Nenhuma : Falha::Digito;
}

// AC and DF: 13 digits, two check digits.
Falha acDf(const Numero& x)
{
    if (x.n != 13)
        return Falha::Tamanho;
    const int dv1 = mod11(soma(x, 0, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (dv1 != x[11])
        return Falha::Digito;
    const int dv2 = mod11(soma(x, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return dv2 == x[12] ? Falha::Nenhuma : Falha::Digito;
}

Falha ac(const Numero& x)
{
    // The prefix is judged only at the right length; another length goes on to acDf and is
    // reported as a length error. df, al, comPrefixo9 and pa work the same way.
    if (x.n == 13 && !x.comeca({0, 1}))
        return Falha::Prefixo;
    return acDf(x);
}

Falha df(const Numero& x)
{
    if (x.n == 13 && x[0] != 0)
        return Falha::Prefixo;
    return acDf(x);
}

// (sum x 10) % 11 with 10 becoming 0: the same as the standard modulo 11.
Falha al(const Numero& x)
{
    if (x.n == 9 && !x.comeca({2, 4}))
        return Falha::Prefixo;
    return padrao9(x);
}

Falha ap(const Numero& x)
{
    if (x.n != 9)
        return Falha::Tamanho;
    if (!x.comeca({0, 3}))
        return Falha::Prefixo;
    const long long base = x.valor(0, 8);
    // p is added to the sum and d replaces a result of 11; outside the two ranges below both stay
    // 0.
    int p = 0, d = 0;
    if (base >= 3000001 && base <= 3017000) {
        p = 5;
        d = 0;
    } else if (base >= 3017001 && base <= 3019022) {
        p = 9;
        d = 1;
    }
    // t runs from 1 to 11. 10 has no single digit and becomes 0; 11, from a remainder of 0,
    // becomes d, so in the second range that remainder calls for check digit 1.
    const int t = 11 - ((p + somaDecrescente(x, 8)) % 11);
    const int dv = t == 10 ? 0 : (t == 11 ? d : t);
    return dv == x[8] ? Falha::Nenhuma : Falha::Digito;
}

// Both check digits use the same modulus and are checked back to front. For 12345663 the selector
// 1 means modulo 10: the first sum is 77, giving 3 for the last digit; the second is 98 + 3 x 2 =
// 104, giving 6 for the one before it.
Falha ba(const Numero& x)
{
    if (x.n != 8 && x.n != 9)
        return Falha::Tamanho;
    const int base = x.n - 2;                  // 6 or 7 digits before the check digits
    // The digit that selects modulo 10 or 11 is the first of eight but the second of nine.
    const int seletor = x.n == 8 ? x[0] : x[1];
    const bool modulo11 = seletor == 6 || seletor == 7 || seletor == 9;
    auto digito = [modulo11](int s) {
        if (modulo11)
            return mod11(s);
        const int r = s % 10;
        return r == 0 ? 0 : 10 - r;
    };
    // The last digit first, over the base digits.
    const int dv2 = digito(somaDecrescente(x, base));
    if (dv2 != x[x.n - 1])
        return Falha::Digito;
    // Then the one before it, over the base digits followed by the last digit.
    int s = 0;
    for (int i = 0; i < base; ++i)
        s += x[i] * (base + 2 - i);
    s += dv2 * 2;
    const int dv1 = digito(s);
    return dv1 == x[x.n - 2] ? Falha::Nenhuma : Falha::Digito;
}

Falha go(const Numero& x)
{
    if (x.n != 9)
        return Falha::Tamanho;
    const int prefixo = x[0] * 10 + x[1];
    if (!(prefixo == 10 || prefixo == 11 || prefixo == 15 || (prefixo >= 20 && prefixo <= 29)))
        return Falha::Prefixo;
    const long long base = x.valor(0, 8);
    // This one base number is accepted with either check digit, so it is tested before the
    // calculation, which yields a single digit.
    if (base == 11094402 && (x[8] == 0 || x[8] == 1))
        return Falha::Nenhuma;
    const int r = somaDecrescente(x, 8) % 11;
    // Remainder 1 would give 10; it becomes 1 for base numbers from 10103105 to 10119997 and 0
    // elsewhere.
    int dv;
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = (base >= 10103105 && base <= 10119997) ? 1 : 0;
    else
        dv = 11 - r;
    return dv == x[8] ? Falha::Nenhuma : Falha::Digito;
}

Falha comPrefixo9(const Numero& x, std::initializer_list<int> prefixo)
{
    if (x.n == 9 && !x.comeca(prefixo))
        return Falha::Prefixo;
    return padrao9(x);
}

Falha mt(const Numero& x)
{
    // Shorter numbers are the same registration without its leading zeros.
    if (x.n < 1 || x.n > 11)
        return Falha::Tamanho;
    Numero y;
    // Right-aligns the digits: a 9-digit number gets two zeros in front, so the weights and the
    // check digit y[10] keep their places.
    const int falta = 11 - x.n;
    for (int i = 0; i < x.n; ++i)
        y.d[static_cast<std::size_t>(falta + i)] = x[i];
    y.n = 11;
    const int dv = mod11(soma(y, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return dv == y[10] ? Falha::Nenhuma : Falha::Digito;
}

Falha mg(const Numero& x)
{
    if (x.n != 13)
        return Falha::Tamanho;
    // Digits 1-11 with a 0 after the third, weighted 1, 2, 1, 2 ...; the digits of each product add up.
    int total = 0;
    // pos also counts the inserted 0, which takes a weight of 2, so the fourth real digit gets
    // weight 1. In 0623079040081 the products 12 and 18 add 3 and 9, the total is 32 and the first
    // check digit is 8.
    int pos = 0;
    auto somar = [&](int digito) {
        const int produto = digito * (pos % 2 == 0 ? 1 : 2);
        total += produto / 10 + produto % 10;
        ++pos;
    };
    for (int i = 0; i < 11; ++i) {
        somar(x[i]);
        if (i == 2)
            somar(0);
    }
    const int dv1 = (10 - total % 10) % 10;
    if (dv1 != x[11])
        return Falha::Digito;
    const int dv2 = mod11(soma(x, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return dv2 == x[12] ? Falha::Nenhuma : Falha::Digito;
}

Falha pa(const Numero& x)
{
    if (x.n == 9) {
        const int prefixo = x[0] * 10 + x[1];
        if (prefixo != 15 && !(prefixo >= 75 && prefixo <= 79))
            return Falha::Prefixo;
    }
    return padrao9(x);
}

Falha pr(const Numero& x)
{
    if (x.n != 10)
        return Falha::Tamanho;
    if (mod11(soma(x, 0, {3, 2, 7, 6, 5, 4, 3, 2})) != x[8])
        return Falha::Digito;
    return mod11(soma(x, 0, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == x[9] ? Falha::Nenhuma : Falha::Digito;
}

Falha pe(const Numero& x)
{
    if (x.n == 9) {
        if (mod11(soma(x, 0, {8, 7, 6, 5, 4, 3, 2})) != x[7])
            return Falha::Digito;
        return mod11(somaDecrescente(x, 8)) == x[8] ? Falha::Nenhuma : Falha::Digito;
    }
    if (x.n == 14) {
        // t runs from 1 to 11; 10 becomes 0 and 11 becomes 1. mod11 would return 0 for both, so it
        // cannot stand in here.
        int t = 11 - soma(x, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (t > 9)
            t -= 10;
        return t == x[13] ? Falha::Nenhuma : Falha::Digito;
    }
    return Falha::Tamanho;
}

Falha rj(const Numero& x)
{
    if (x.n != 8)
        return Falha::Tamanho;
    return mod11(soma(x, 0, {2, 7, 6, 5, 4, 3, 2})) == x[7] ? Falha::Nenhuma : Falha::Digito;
}

Falha rn(const Numero& x)
{
    if (x.n != 9 && x.n != 10)
        return Falha::Tamanho;
    if (!x.comeca({2, 0}))
        return Falha::Prefixo;
    // Gives the same digit as mod11: a remainder of 2 leads to 20 % 11 = 9, a remainder of 1 to 10
    // and then 0.
    const int dv = (somaDecrescente(x, x.n - 1) * 10) % 11 % 10;
    return dv == x[x.n - 1] ? Falha::Nenhuma : Falha::Digito;
}

Falha rs(const Numero& x)
{
    if (x.n != 10)
        return Falha::Tamanho;
    return mod11(soma(x, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == x[9] ? Falha::Nenhuma : Falha::Digito;
}

Falha ro(const Numero& x)
{
    // As in the 14-digit rule of pe, a sum divisible by 11 gives 1 here, not the 0 that mod11
    // returns.
    auto digito = [](int s) {
        int t = 11 - s % 11;
        if (t >= 10)
            t -= 10;
        return t;
    };
    if (x.n == 14)
        return digito(soma(x, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == x[13] ? Falha::Nenhuma
                                                                                  : Falha::Digito;
    // The first three digits of the short form are left out: the sum starts at index 3 and covers
    // five digits.
    if (x.n == 9)
        return digito(soma(x, 3, {6, 5, 4, 3, 2})) == x[8] ? Falha::Nenhuma : Falha::Digito;
    return Falha::Tamanho;
}

Falha rr(const Numero& x)
{
    if (x.n != 9)
        return Falha::Tamanho;
    if (!x.comeca({2, 4}))
        return Falha::Prefixo;
    // The remainder itself is the check digit, so it lies between 0 and 8 and a number ending in 9
    // is refused.
    return soma(x, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == x[8] ? Falha::Nenhuma : Falha::Digito;
}

Falha sp(const Numero& x)
{
    if (x.n != 12)
        return Falha::Tamanho;
    // The first check digit is the ninth, and the remainder is used as it is, with 10 becoming 0.
    // For 110042490114 the sum is 164, which leaves 10, so the ninth digit must be 0.
    const int dv1 = soma(x, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    if (dv1 != x[8])
        return Falha::Digito;
    if (x.rural) // P + 12 digits: the first is 0, the last three have no check
        return x[0] == 0 ? Falha::Nenhuma : Falha::Prefixo;
    const int dv2 = soma(x, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return dv2 == x[11] ? Falha::Nenhuma : Falha::Digito;
}

Falha to(const Numero& x)
{
    if (x.n == 9)
        return padrao9(x);
    if (x.n == 11) {
        // Digits 3 and 4 (the registration type) stay out of the calculation.
        const int s = x[0] * 9 + x[1] * 8 + soma(x, 4, {7, 6, 5, 4, 3, 2});
        return mod11(s) == x[10] ? Falha::Nenhuma : Falha::Digito;
    }
    return Falha::Tamanho;
}

struct RegraUF
{
    const char* uf;
    Falha (*verificar)(const Numero&);
    const char* tamanhos;  // for the message
    const char* prefixo;   // for the message
};

Falha padrao(const Numero& x) { return padrao9(x); }
Falha ma(const Numero& x) { return comPrefixo9(x, {1, 2}); }
Falha ms(const Numero& x) { return comPrefixo9(x, {2, 8}); }

constexpr RegraUF kRegras[] = {
    {"AC", ac, "13", "01"},      {"AL", al, "9", "24"},     {"AP", ap, "9", "03"},
    {"AM", padrao, "9", ""},     {"BA", ba, "8 ou 9", ""},  {"CE", padrao, "9", ""},
    {"DF", df, "13", "0"},       {"ES", padrao, "9", ""},   {"GO", go, "9", "10, 11, 15 ou 20 a 29"},
    {"MA", ma, "9", "12"},       {"MT", mt, "11", ""},      {"MS", ms, "9", "28"},
    {"MG", mg, "13", ""},        {"PA", pa, "9", "15 ou 75 a 79"}, {"PB", padrao, "9", ""},
    {"PR", pr, "10", ""},        {"PE", pe, "9 ou 14", ""}, {"PI", padrao, "9", ""},
    {"RJ", rj, "8", ""},         {"RN", rn, "9 ou 10", "20"}, {"RS", rs, "10", ""},
    {"RO", ro, "9 ou 14", ""},   {"RR", rr, "9", "24"},     {"SC", padrao, "9", ""},
    {"SP", sp, "12", "P0 (produtor rural)"}, {"SE", padrao, "9", ""},
    {"TO", to, "9 ou 11", ""},
};

// Ignores letter case and outer blanks. The pointer is into a constant table and stays valid; null
// means an unknown UF.
const RegraUF* regraDa(QStringView uf)
{
    const QStringView sigla = uf.trimmed();
    if (sigla.size() != 2)
        return nullptr;
    const char a = static_cast<char>(sigla[0].toUpper().unicode());
    const char b = static_cast<char>(sigla[1].toUpper().unicode());
    for (const RegraUF& r : kRegras)
        if (r.uf[0] == a && r.uf[1] == b)
            return &r;
    return nullptr;
}

bool ehMascara(char16_t u) { return u == u'.' || u == u'-' || u == u'/' || u == u' ' || u == u'\t'; }

bool ehIsento(QStringView ie) { return ie.trimmed() == u"ISENTO"; }

enum class Leitura { Ok, Vazio, Caractere };

// Reads the digits; a "P" is allowed only before the digits, for SP.
Leitura ler(QStringView ie, bool aceitaRural, Numero& x)
{
    bool algum = false;
    for (QChar c : ie) {
        const char16_t u = c.unicode();
        if (ehMascara(u))
            continue;
        // Once a digit or a P has been read, another P falls to the digit test and is refused. A
        // lone P gives Ok with n at 0, and the length test in sp turns it down.
        if ((u == u'P' || u == u'p') && aceitaRural && !algum) {
            x.rural = true;
            algum = true;
            continue;
        }
        if (u < u'0' || u > u'9')
            return Leitura::Caractere;
        // Digits beyond the array are dropped but still counted, so a number that is too long is
        // seen as such instead of passing as its first 15 digits.
        if (x.n < 15)
            x.d[static_cast<std::size_t>(x.n)] = u - u'0';
        ++x.n;
        algum = true;
    }
    if (!algum)
        return Leitura::Vazio;
    return Leitura::Ok;
}

// One pattern per UF and length; the number of '#' must equal tamanho, because FormatarIE takes a
// digit for each without checking.
struct Mascara
{
    const char* uf;
    int tamanho;
    const char* formato; // '#' takes the next digit
};

constexpr Mascara kMascaras[] = {
    {"AC", 13, "##.###.###/###-##"}, {"AL", 9, "#########"},        {"AP", 9, "#########"},
    {"AM", 9, "##.###.###-#"},       {"BA", 8, "######-##"},        {"BA", 9, "#######-##"},
    {"CE", 9, "########-#"},         {"DF", 13, "###########-##"},  {"ES", 9, "#########"},
    {"GO", 9, "##.###.###-#"},       {"MA", 9, "#########"},        {"MT", 11, "##########-#"},
    {"MS", 9, "#########"},          {"MG", 13, "###.###.###/####"}, {"PA", 9, "##-######-#"},
    {"PB", 9, "########-#"},         {"PR", 10, "########-##"},     {"PE", 9, "#######-##"},
    {"PE", 14, "##.#.###.#######-#"}, {"PI", 9, "#########"},       {"RJ", 8, "##.###.##-#"},
    {"RN", 9, "##.###.###-#"},       {"RN", 10, "##.#.###.###-#"},  {"RS", 10, "###/#######"},
    {"RO", 9, "###.#####-#"},        {"RO", 14, "#############-#"}, {"RR", 9, "########-#"},
    {"SC", 9, "###.###.###"},        {"SP", 12, "###.###.###.###"}, {"SE", 9, "########-#"},
    {"TO", 9, "#########"},          {"TO", 11, "###########"},
};

} // namespace

QString ValidarInscricaoEstadual(QStringView ie, QStringView uf)
{
    if (ie.trimmed().isEmpty())
        return QStringLiteral("Inscrição Estadual não informada.");
    // The UF is looked up before the ISENTO test, so ISENTO with an unknown UF is still refused.
    const RegraUF* regra = regraDa(uf);
    if (!regra)
        return QStringLiteral("UF inválida para a Inscrição Estadual: \"%1\".").arg(uf.trimmed());
    if (ehIsento(ie))
        return {};

    const QString sigla = QString::fromLatin1(regra->uf);
    Numero x;
    const bool sp = sigla == QLatin1String("SP");
    switch (ler(ie, sp, x)) {
    case Leitura::Vazio: return QStringLiteral("Inscrição Estadual não informada.");
    case Leitura::Caractere: return QStringLiteral("Inscrição Estadual deve conter apenas números.");
    case Leitura::Ok: break;
    }
    if (x.n > 14)
        return QStringLiteral("Inscrição Estadual de %1 deve ter %2 dígitos.")
            .arg(sigla, QString::fromLatin1(regra->tamanhos));

    switch (regra->verificar(x)) {
    case Falha::Nenhuma: return {};
    case Falha::Tamanho:
        return QStringLiteral("Inscrição Estadual de %1 deve ter %2 dígitos.")
            .arg(sigla, QString::fromLatin1(regra->tamanhos));
    case Falha::Prefixo:
        return QStringLiteral("Inscrição Estadual de %1 deve começar com %2.")
            .arg(sigla, QString::fromUtf8(regra->prefixo));
    case Falha::Digito: break;
    }
    return QStringLiteral("Inscrição Estadual inválida para %1.").arg(sigla);
}

bool ValidarIE(QStringView ie, QStringView uf) { return ValidarInscricaoEstadual(ie, uf).isEmpty(); }

// Applies the mask without testing prefix or check digits, so a wrong registration is formatted
// too. An MT number typed without its leading zeros comes back unmasked, since no padding is done
// here and its length has no pattern.
QString FormatarIE(QStringView ie, QStringView uf)
{
    const QString original = ie.trimmed().toString();
    const RegraUF* regra = regraDa(uf);
    if (!regra || ehIsento(ie))
        return original;
    Numero x;
    const bool sp = regra->uf[0] == 'S' && regra->uf[1] == 'P';
    if (ler(ie, sp, x) != Leitura::Ok || x.n > 14)
        return original;

    const char* formato = nullptr;
    if (x.rural) {
        if (x.n != 12)
            return original;
        formato = "P-########.#/###";
    } else {
        for (const Mascara& m : kMascaras)
            if (m.uf[0] == regra->uf[0] && m.uf[1] == regra->uf[1] && m.tamanho == x.n)
                formato = m.formato;
    }
    if (!formato)
        return original;
    // Copies the pattern, swapping each '#' for the next digit: BA 12345663 comes out as
    // 123456-63.
    QString saida;
    int i = 0;
    for (const char* f = formato; *f; ++f) {
        if (*f == '#')
            saida += QLatin1Char(static_cast<char>('0' + x[i++]));
        else
            saida += QLatin1Char(*f);
    }
    return saida;
}

} // namespace tolv::toolkit
