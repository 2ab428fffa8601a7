/*
 * Checks, cleans, formats and completes CNPJ and CPF numbers. The public validators wrap two
 * internal checks that return a failure kind, turned into a message or a plain true or false, so
 * both forms agree. The checks collect the characters without mask, test them and then the length,
 * and at the end compare the two check digits through one modulo-11 routine, which the functions
 * that calculate digits use as well. The functions hold no changing state.
 */
#include "platform/toolkit/Documentos.h"

#include <array>

namespace tolv::toolkit {

namespace {

// The failure reported is the first one met: empty, then a wrong character, then the length, then
// the digits.
enum class Falha { Nenhuma, Vazio, Caractere, Tamanho, Digito };

// Just these characters are skipped. Anything else, a line break included, stays and makes the
// check fail.
bool ehMascara(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'.' || u == u'/' || u == u'-' || u == u' ' || u == u'\t';
}

bool ehDigito(char16_t u) { return u >= u'0' && u <= u'9'; }
bool ehMaiuscula(char16_t u) { return u >= u'A' && u <= u'Z'; }

// Check digit by modulo 11 over `n` values with the CNPJ/CPF rule: remainder below 2 gives 0.
int digitoModulo11(const int* valores, const int* pesos, int n)
{
    int soma = 0;
    for (int i = 0; i < n; ++i)
        soma += valores[i] * pesos[i];
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// The last two of `n` values checked as the two check digits of the values before each, with the
// weights of the first and of the second digit; a run of one repeated character never passes.
Falha conferirDigitos(const int* valores, int n, const int* pesos1, const int* pesos2)
{
    // Repeated digits need their own test because they can satisfy the arithmetic: 111.111.111-11
    // gives 1 for both digits (sums 54 and 65, remainder 10).
    bool iguais = true;
    for (int i = 1; i < n; ++i)
        iguais = iguais && valores[i] == valores[0];
    if (iguais)
        return Falha::Digito;
    if (digitoModulo11(valores, pesos1, n - 2) != valores[n - 2])
        return Falha::Digito;
    // The second digit is computed over the first one too, so this relies on the test above having
    // passed.
    if (digitoModulo11(valores, pesos2, n - 1) != valores[n - 1])
        return Falha::Digito;
    return Falha::Nenhuma;
}

constexpr int kPesosCNPJ1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCNPJ2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCPF1[9] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCPF2[10] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};

// Collects up to `max` significant characters (mask characters skipped). Returns the number of
// significant characters seen, which may exceed `max`.
template <std::size_t N>
int coletar(QStringView texto, std::array<char16_t, N>& destino)
{
    int n = 0;
    for (QChar c : texto) {
        if (ehMascara(c))
            continue;
        // Counting goes on after the array is full, so a text of 15 characters returns 15 and is
        // refused for its length, not taken as its first 14.
        if (n < static_cast<int>(N))
            destino[static_cast<std::size_t>(n)] = c.unicode();
        ++n;
    }
    return n;
}

Falha verificarCNPJ(QStringView cnpj)
{
    std::array<char16_t, 14> c{};
    const int n = coletar(cnpj, c);
    if (n == 0)
        return Falha::Vazio;
    // Limits the loop to what was stored. Characters past the fourteenth are not inspected; they
    // show up as a wrong length.
    const int usados = n < 14 ? n : 14;
    for (int i = 0; i < usados; ++i) {
        const char16_t u = c[static_cast<std::size_t>(i)];
        // Letters are allowed in the first 12 places; the two check digits must be numeric.
        const bool permitido = i < 12 ? (ehDigito(u) || ehMaiuscula(u)) : ehDigito(u);
        if (!permitido)
            return Falha::Caractere;
    }
    if (n != 14)
        return Falha::Tamanho;

    int valores[14];
    // ASCII code minus 48 leaves digits as they are and makes 'A' 17 and 'Z' 42.
    for (int i = 0; i < 14; ++i)
        valores[i] = static_cast<int>(c[static_cast<std::size_t>(i)]) - 48;
    return conferirDigitos(valores, 14, kPesosCNPJ1, kPesosCNPJ2);
}

Falha verificarCPF(QStringView cpf)
{
    std::array<char16_t, 11> c{};
    const int n = coletar(cpf, c);
    if (n == 0)
        return Falha::Vazio;
    const int usados = n < 11 ? n : 11;
    for (int i = 0; i < usados; ++i)
        if (!ehDigito(c[static_cast<std::size_t>(i)]))
            return Falha::Caractere;
    if (n != 11)
        return Falha::Tamanho;

    int valores[11];
    for (int i = 0; i < 11; ++i)
        valores[i] = c[static_cast<std::size_t>(i)] - u'0';
    // The CPF keeps 10 and 11 as 0 (remainder below 2), the same rule as the CNPJ.
    return conferirDigitos(valores, 11, kPesosCPF1, kPesosCPF2);
}

int tamanhoLimpo(QStringView texto)
{
    int n = 0;
    for (QChar c : texto)
        if (!ehMascara(c))
            ++n;
    return n;
}

// `limpo` must have as many characters as the mask has "#", since there is no bound check. Both
// callers test the size first.
QString mascarar(const QString& limpo, const char* mascara)
{
    QString saida;
    int i = 0;
    for (const char* m = mascara; *m; ++m) {
        if (*m == '#')
            saida += limpo.at(i++);
        else
            saida += QLatin1Char(*m);
    }
    return saida;
}

} // namespace

// Takes ASCII digits alone; digits of other scripts are dropped.
QString SomenteNumeros(QStringView texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto)
        if (ehDigito(c.unicode()))
            saida += c;
    return saida;
}

QString SomenteAlfanumericos(QStringView texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (ehDigito(u) || ehMaiuscula(u) || (u >= u'a' && u <= u'z'))
            saida += c;
    }
    return saida;
}

// Unlike SomenteAlfanumericos, this keeps unexpected symbols, so a wrong character is not silently
// lost before the size is tested.
QString LimparCNPJCPF(QStringView texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto)
        if (!ehMascara(c))
            saida += c;
    return saida;
}

QString ValidarCNPJ(QStringView cnpj)
{
    switch (verificarCNPJ(cnpj)) {
    case Falha::Nenhuma: return {};
    case Falha::Vazio: return QStringLiteral("CNPJ não informado.");
    case Falha::Caractere:
        return QStringLiteral("CNPJ deve conter apenas números e letras maiúsculas (dígitos verificadores numéricos).");
    case Falha::Tamanho: return QStringLiteral("CNPJ deve ter 14 caracteres.");
    case Falha::Digito: break;
    }
    return QStringLiteral("CNPJ inválido.");
}

QString ValidarCPF(QStringView cpf)
{
    switch (verificarCPF(cpf)) {
    case Falha::Nenhuma: return {};
    case Falha::Vazio: return QStringLiteral("CPF não informado.");
    case Falha::Caractere: return QStringLiteral("CPF deve conter apenas números.");
    case Falha::Tamanho: return QStringLiteral("CPF deve ter 11 dígitos.");
    case Falha::Digito: break;
    }
    return QStringLiteral("CPF inválido.");
}

QString ValidarCNPJouCPF(QStringView documento)
{
    // Eleven significant characters select the CPF; any other count is judged as a CNPJ, so an
    // empty text gets the message that the CNPJ is missing.
    return tamanhoLimpo(documento) == 11 ? ValidarCPF(documento) : ValidarCNPJ(documento);
}

bool CNPJValido(QStringView cnpj) { return verificarCNPJ(cnpj) == Falha::Nenhuma; }
bool CPFValido(QStringView cpf) { return verificarCPF(cpf) == Falha::Nenhuma; }

bool CNPJouCPFValido(QStringView documento)
{
    return tamanhoLimpo(documento) == 11 ? CPFValido(documento) : CNPJValido(documento);
}

QString FormatarCNPJ(QStringView cnpj)
{
    const QString limpo = LimparCNPJCPF(cnpj);
    // Formatting depends on the length alone and does not check digits. A text of another length
    // comes back trimmed, with its own punctuation.
    if (limpo.size() != 14)
        return cnpj.trimmed().toString();
    return mascarar(limpo, "##.###.###/####-##");
}

QString FormatarCPF(QStringView cpf)
{
    const QString limpo = LimparCNPJCPF(cpf);
    if (limpo.size() != 11)
        return cpf.trimmed().toString();
    return mascarar(limpo, "###.###.###-##");
}

QString FormatarCNPJouCPF(QStringView documento)
{
    switch (tamanhoLimpo(documento)) {
    case 11: return FormatarCPF(documento);
    case 14: return FormatarCNPJ(documento);
    default: return documento.trimmed().toString();
    }
}

QString CalcularDigitosCNPJ(QStringView base12)
{
    // Characters after the twelfth are ignored, so a complete bare CNPJ may be passed. A mask is
    // not skipped here: its first point makes the result empty.
    if (base12.size() < 12)
        return {};
    int valores[13];
    for (int i = 0; i < 12; ++i) {
        const char16_t u = base12[i].unicode();
        if (!ehDigito(u) && !ehMaiuscula(u))
            return {};
        valores[i] = static_cast<int>(u) - 48;
    }
    // The first digit goes into the array because the second one covers it. For 112223330001 the
    // sums are 102 and 120, the remainders 3 and 10, and the result is "81".
    valores[12] = digitoModulo11(valores, kPesosCNPJ1, 12);
    const int dv2 = digitoModulo11(valores, kPesosCNPJ2, 13);
    return QString::number(valores[12]) + QString::number(dv2);
}

QString CalcularDigitosCPF(QStringView base9)
{
    if (base9.size() < 9)
        return {};
    int valores[10];
    for (int i = 0; i < 9; ++i) {
        const char16_t u = base9[i].unicode();
        if (!ehDigito(u))
            return {};
        valores[i] = u - u'0';
    }
    // Same two steps with the CPF weights: 111444777 gives sums 162 and 204, remainders 8 and 6,
    // and the result "35".
    valores[9] = digitoModulo11(valores, kPesosCPF1, 9);
    const int dv2 = digitoModulo11(valores, kPesosCPF2, 10);
    return QString::number(valores[9]) + QString::number(dv2);
}

} // namespace tolv::toolkit
