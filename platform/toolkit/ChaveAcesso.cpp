#include "platform/toolkit/ChaveAcesso.h"

#include "platform/core/Errors.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/FusoHorario.h"

#include <QRandomGenerator>

#include <array>

namespace tolv::toolkit {

namespace {

constexpr int kTamanhoChave = 44;

bool ehDigito(char16_t u) { return u >= u'0' && u <= u'9'; }
bool ehMaiuscula(char16_t u) { return u >= u'A' && u <= u'Z'; }

// The key characters of a text: whatever comes before its first digit is skipped (an "NFe"
// prefix); after it, digits and upper-case letters are kept and everything else is dropped.
struct TextoChave
{
    std::array<char16_t, 64> c{};
    int n = 0; // may exceed the capacity: then the text is no key

    explicit TextoChave(QStringView texto)
    {
        bool iniciou = false;
        for (QChar ch : texto) {
            const char16_t u = ch.unicode();
            if (!iniciou) {
                if (!ehDigito(u))
                    continue;
                iniciou = true;
            }
            if (!ehDigito(u) && !ehMaiuscula(u))
                continue;
            if (n < static_cast<int>(c.size()))
                c[static_cast<std::size_t>(n)] = u;
            ++n;
        }
    }

    bool cabe() const { return n <= static_cast<int>(c.size()); }
    char16_t at(int posicao1) const // 1-based; 0 past the end
    {
        return posicao1 >= 1 && posicao1 <= n && posicao1 <= static_cast<int>(c.size())
            ? c[static_cast<std::size_t>(posicao1 - 1)]
            : 0;
    }
    QStringView trecho(int posicao1, int tamanho) const
    {
        if (!cabe() || posicao1 < 1 || posicao1 > n)
            return {};
        const int disponivel = n - posicao1 + 1;
        return QStringView(c.data() + posicao1 - 1, tamanho < disponivel ? tamanho : disponivel);
    }
    // The digits at [posicao1, posicao1 + tamanho) as a number; 0 when any is not a digit or missing.
    long long numero(int posicao1, int tamanho) const
    {
        if (posicao1 < 1 || posicao1 + tamanho - 1 > n || !cabe())
            return 0;
        long long v = 0;
        for (int i = 0; i < tamanho; ++i) {
            const char16_t u = at(posicao1 + i);
            if (!ehDigito(u))
                return 0;
            v = v * 10 + (u - u'0');
        }
        return v;
    }
    bool modelo(char a, char b) const { return at(21) == a && at(22) == b; }
};

// Check digit over the first 43 characters (ASCII - 48 each), weights 2..9 from the right.
int digitoChave(const char16_t* c)
{
    int soma = 0;
    int peso = 2;
    for (int i = 42; i >= 0; --i) {
        soma += (static_cast<int>(c[i]) - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// Writes the number in exactly `largura` digits: zeros on the left, or its leftmost digits when
// longer; a negative number counts as 0.
void escrever(char16_t*& destino, long long valor, int largura)
{
    char16_t digitos[20];
    int n = 0;
    if (valor <= 0) {
        digitos[n++] = u'0';
    } else {
        for (; valor > 0; valor /= 10)
            digitos[n++] = static_cast<char16_t>(u'0' + valor % 10);
    }
    // digitos holds the number backwards
    for (int i = 0; i < largura - n; ++i)
        *destino++ = u'0';
    for (int i = 0; i < largura && i < n; ++i)
        *destino++ = digitos[n - 1 - i];
}

// The CNPJ/CPF: its digits and letters (upper-cased), zeros on the left up to 14, leftmost 14 when longer.
void escreverDocumento(char16_t*& destino, QStringView cnpjcpf)
{
    char16_t doc[14];
    int n = 0;
    for (QChar ch : cnpjcpf) {
        char16_t u = ch.unicode();
        if (u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - u'a' + u'A');
        if (!ehDigito(u) && !ehMaiuscula(u))
            continue;
        if (n < 14)
            doc[n] = u;
        ++n;
    }
    const int usados = n < 14 ? n : 14;
    for (int i = 0; i < 14 - usados; ++i)
        *destino++ = u'0';
    for (int i = 0; i < usados; ++i)
        *destino++ = doc[i];
}

QDate dataEmissao(const QDateTime& emissao, int cUF)
{
    try {
        return DataNoFusoDFe(emissao, cUF);
    } catch (const tolv::core::ArgumentError&) {
        // No zone for an unknown UF: the emission as given. The key fails validation anyway.
        return emissao.date();
    }
}

bool serieEntre(const TextoChave& k, int de, int ate)
{
    const long long serie = k.numero(23, 3);
    return serie >= de && serie <= ate;
}

QString cnpjcpfDe(const TextoChave& k)
{
    const char16_t tpEmis = k.at(35);
    bool cpf = false;
    if (k.modelo('5', '5') || k.modelo('6', '5')) {
        cpf = tpEmis == u'3' ? k.at(30) == u'2' : serieEntre(k, 910, 969);
    } else if (k.modelo('5', '7')) {
        cpf = tpEmis == u'3';
    } else if (k.modelo('5', '8')) {
        const long long serie = k.numero(23, 3);
        cpf = !(serie < 920 || serie >= 970);
    }
    return cpf ? k.trecho(10, 11).toString() : k.trecho(7, 14).toString();
}

bool codigoProibido8(int codigo)
{
    static constexpr int kProibidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                         77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                         56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
    for (int p : kProibidos)
        if (codigo == p)
            return true;
    return false;
}

bool codigoProibido7(int codigo)
{
    static constexpr int kProibidos[] = {0,       1111111, 2222222, 3333333, 4444444, 5555555, 6666666,
                                         7777777, 8888888, 9999999, 1234567, 2345678, 3456789, 4567890,
                                         5678901, 6789012, 7890123, 8901234, 9012345, 123456};
    for (int p : kProibidos)
        if (codigo == p)
            return true;
    return false;
}

} // namespace

QString MontarChaveAcesso(int cUF, const QDateTime& Emissao, QStringView CNPJCPF, int Modelo, int Serie,
                          int Numero, int TipoEmissao, int Codigo, int cSite)
{
    int codigo = Codigo;
    bool sorteado = false;
    if (Codigo == 0 || Codigo == -1) {
        // With a site digit only the leftmost seven digits enter the key: those must be a
        // valid 7-digit code as well.
        do
            codigo = GerarCodigoNumerico(Numero, 8);
        while (cSite != -1 && !CodigoNumericoValido(codigo / 10, Numero, 7));
        sorteado = true;
    } else if (codigo < -1) {
        codigo = 0;
    }

    char16_t chave[kTamanhoChave];
    char16_t* p = chave;
    escrever(p, cUF, 2);
    const QDate data = dataEmissao(Emissao, cUF);
    escrever(p, data.year() % 100, 2);
    escrever(p, data.month(), 2);
    escreverDocumento(p, CNPJCPF);
    escrever(p, Modelo, 2);
    escrever(p, Serie, 3);
    escrever(p, Numero, 9);
    escrever(p, TipoEmissao, 1);
    if (cSite == -1) {
        escrever(p, codigo, 8);
    } else {
        escrever(p, cSite, 1);
        // a drawn code keeps the leftmost seven of its eight digits
        escrever(p, sorteado ? codigo / 10 : codigo, 7);
    }
    *p = static_cast<char16_t>(u'0' + digitoChave(chave));
    return QString(reinterpret_cast<const QChar*>(chave), kTamanhoChave);
}

bool CalcularDigitoChaveAcesso(QStringView Chave43, int& Digito)
{
    Digito = 0;
    const TextoChave k(Chave43);
    if (k.n != 43)
        return false;
    Digito = digitoChave(k.c.data());
    return true;
}

bool ValidarChaveAcesso(QStringView Chave)
{
    const TextoChave k(Chave);
    if (k.n != kTamanhoChave)
        return false;
    // Letters only where an alphanumeric CNPJ may put them.
    for (int p = 1; p <= kTamanhoChave; ++p)
        if (!ehDigito(k.at(p)) && !(p >= 7 && p <= 18))
            return false;
    if (digitoChave(k.c.data()) != k.at(44) - u'0')
        return false;
    if (!ValidarCodigoUF(static_cast<int>(k.numero(1, 2))))
        return false;
    if (!ValidarAAMM(k.trecho(3, 4)))
        return false;
    const QString documento = cnpjcpfDe(k);
    return documento.size() == 11 ? CPFValido(documento) : CNPJValido(documento);
}

int ExtrairUFChave(QStringView Chave) { return static_cast<int>(TextoChave(Chave).numero(1, 2)); }

QString ExtrairModeloChave(QStringView Chave) { return TextoChave(Chave).trecho(21, 2).toString(); }

int ExtrairSerieChave(QStringView Chave)
{
    const TextoChave k(Chave);
    return static_cast<int>(k.modelo('5', '9') ? k.numero(23, 9) : k.numero(23, 3));
}

int ExtrairCodigoNumericoChave(QStringView Chave)
{
    const TextoChave k(Chave);
    if (k.modelo('5', '9'))
        return static_cast<int>(k.numero(38, 6));
    if (k.modelo('6', '2') || k.modelo('6', '6') || k.modelo('9', '9'))
        return static_cast<int>(k.numero(37, 7));
    return static_cast<int>(k.numero(36, 8));
}

int ExtrairTipoEmissaoChave(QStringView Chave)
{
    const TextoChave k(Chave);
    return k.modelo('5', '9') ? 0 : static_cast<int>(k.numero(35, 1));
}

int ExtrairDigitoChave(QStringView Chave)
{
    const TextoChave k(Chave);
    return static_cast<int>(k.numero(k.n, 1));
}

QString ExtrairCNPJCPFChave(QStringView Chave) { return cnpjcpfDe(TextoChave(Chave)); }

QString LimparChaveAcesso(QStringView Chave)
{
    const TextoChave k(Chave);
    if (!k.cabe())
        return QString();
    return QString(reinterpret_cast<const QChar*>(k.c.data()), k.n);
}

QString FormatarChaveAcesso(QStringView Chave)
{
    const TextoChave k(Chave);
    QString saida;
    for (int p = 1; p <= k.n && k.cabe(); ++p) {
        if (p > 1 && (p - 1) % 4 == 0)
            saida += QLatin1Char(' ');
        saida += QChar(k.at(p));
    }
    return saida;
}

int GerarCodigoNumerico(int Numero, int Digitos)
{
    if (Digitos != 7 && Digitos != 8)
        throw tolv::core::ArgumentError(
            QStringLiteral("Código numérico deve ter 7 ou 8 dígitos (pedido: %1)").arg(Digitos));
    // 0 .. 10^Digitos - 2: the bound written as Digitos nines is left out.
    const quint64 faixa = Digitos == 8 ? 99999999ULL : 9999999ULL;
    // Rejection sampling over 64-bit draws keeps every value equally likely.
    const quint64 limite = (~quint64(0) / faixa) * faixa;
    QRandomGenerator* fonte = QRandomGenerator::system();
    for (;;) {
        const quint64 bruto = fonte->generate64();
        if (bruto >= limite)
            continue;
        const int codigo = static_cast<int>(bruto % faixa);
        if (CodigoNumericoValido(codigo, Numero, Digitos))
            return codigo;
    }
}

bool CodigoNumericoValido(int Codigo, int Numero, int Digitos)
{
    if (Codigo == Numero)
        return false;
    switch (Digitos) {
    case 8: return !codigoProibido8(Codigo);
    case 7: return !codigoProibido7(Codigo);
    default: return false;
    }
}

} // namespace tolv::toolkit
