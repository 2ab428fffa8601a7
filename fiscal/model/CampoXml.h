#pragma once
// Value formats shared by the tree writer (AddNode) and the text generator (wCampo), and the
// number, date and entity readings shared by the tree reader and the tag reader.
#include "fiscal/model/FiscalXmlWriter.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tolv::fiscal::campo {

// The alert of a value whose content failed its check.
inline const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");

// Characters with codes up to 32 removed at both ends.
QString Aparar(const QString& texto);
// Only the ASCII letters and digits, or only the digits.
QString SoAlfanumericos(const QString& texto);
QString SoDigitos(const QString& texto);
// The value as text ("" for a null value).
QString TextoDoValor(const QVariant& valor);
// The same, trimmed by Aparar.
QString TextoAparado(const QVariant& valor);
// An optional sign followed by digits, within 32 or 64 bits; anything else (a decimal point
// included) is refused.
bool LerInteiro(const QString& texto, qint64& valor, bool em32Bits);
// The same reading of UTF-8 text where it lies (a leaf of a parsed tree).
bool LerInteiro(QByteArrayView texto, qint64& valor, bool em32Bits);
// The value a reader gives for tcInt (an int) or tcInt64 (a 64-bit integer): 0 for an empty text or
// one LerInteiro refuses.
QVariant InteiroLido(const QString& texto, TFiscalTipoCampo tipo);
// "0" on the left up to AMinimo characters.
QString PreencherZeros(const QString& texto, int minimo);
// Number of decimals of tcDe1 .. tcDe10, -1 for any other type.
int CasasDecimais(TFiscalTipoCampo tipo);
// The number with exactly `casas` decimals, halves rounded away from zero on its shortest
// decimal text, no thousands separator, "-" when negative.
QString FormatarDecimal(double valor, int casas, QChar separador = QLatin1Char('.'));
// Reads a decimal text written with "." or ","; when several separators are present all but
// the last are dropped. With AFloatIsIntString the text holds digits whose last `casas` are the
// decimals. 0 when it is not a number.
double LerDecimal(const QString& texto, int casas, bool floatIsIntString);
// The plain layout form "[-]digits[.digits]" of UTF-8 text, straight into a double (the value
// LerDecimal gives); false for any other form, which LerDecimal reads.
bool LerDecimalSimples(QByteArrayView texto, double& valor);
// Escapes & < > " ' for text put into XML by hand.
QString EscaparXml(const QString& texto);
// Decodes the five XML entities and decimal and hexadecimal character references.
QString DecodificarEntidades(const QString& texto);

// The text of a formatted value: a short text of printable ASCII (a number, most often) kept in a
// buffer of its own, anything else as a QString.
class TextoCampo
{
public:
    TextoCampo() = default;
    TextoCampo(const QString& texto) : FTexto(texto) {}
    TextoCampo& operator=(const QString& texto)
    {
        FTexto = texto;
        FTamanhoAscii = -1;
        return *this;
    }
    TextoCampo& operator=(QString&& texto)
    {
        FTexto = std::move(texto);
        FTamanhoAscii = -1;
        return *this;
    }
    // Takes the characters (printable ASCII) as they are.
    void DefinirAscii(const char* dados, qsizetype tamanho);
    // "0" on the left up to `minimo` characters, as PreencherZeros.
    void PreencherZeros(int minimo);

    bool EhAscii() const { return FTamanhoAscii >= 0; }
    qsizetype size() const { return EhAscii() ? FTamanhoAscii : FTexto.size(); }
    bool isEmpty() const { return size() == 0; }
    // The text without a copy (valid while this object lives unchanged).
    QAnyStringView Vista() const;
    QString ToString() const;
    // The text held as a QString (empty for a text held in the buffer).
    const QString& Texto() const { return FTexto; }
    bool operator==(const QString& outro) const { return Vista() == QAnyStringView(outro); }

private:
    static constexpr qsizetype kCapacidade = 48;
    QString FTexto;
    char FAscii[kCapacidade];
    qsizetype FTamanhoAscii = -1;
};

struct CampoFormatado
{
    TextoCampo texto;
    bool vazio = false;
    bool conteudoInvalido = false; // tcEsp that is not a run of digits
    int minimo = 0;                // Min and Max as checked (raised for decimals)
    int maximo = 0;
};

enum class Formatador { Arvore, Gerador };

// Formats the value by its type for AddNode (Arvore) or wCampo (Gerador).
CampoFormatado FormatarCampo(TFiscalTipoCampo tipo, const QVariant& valor, int minimo, int maximo, int ocorrencias,
                             bool suprimirDecimais, QChar decimalChar, Formatador formatador);
// The same, into F (the writer formats every value into one record).
void FormatarCampo(CampoFormatado& f, TFiscalTipoCampo tipo, const QVariant& valor, int minimo, int maximo,
                   int ocorrencias, bool suprimirDecimais, QChar decimalChar, Formatador formatador);

// The size and occurrence message of step 4 of AddNode ("" when none). The generator reports a
// short text of any length from 1; the tree writer only from 2.
QString MensagemTamanho(const CampoFormatado& campo, int ocorrencias, const QVariant& valor, Formatador formatador);

// Text that TratarTexto leaves as it is: printable ASCII (without the characters the escaping
// changes, when escaping), no blank at either end and no two blanks side by side.
bool JaLimpo(const QString& texto, bool escapar);

// TratarTextoXml with the generator's escaping after the accent step.
QString TratarTexto(bool retirarEspacos, const QString& texto, bool retirarAcentos, bool quebrasLinha,
                    const QString& quebraLinha, bool escapar);

// Fills an alert template.
QString FormatarAlerta(const QString& formato, const QString& id, const QString& tag, const QString& descricao,
                       const QString& alerta);

} // namespace tolv::fiscal::campo
