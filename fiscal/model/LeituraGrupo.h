#pragma once
// One group element of a parsed fiscal document seen by the readers: its direct child elements by
// local name, and their typed values as ObterConteudoTag gives them. The group walks libxml2's
// nodes directly: its children are gathered once, each value's text is converted once. A null group
// (an absent element) has no children, so every value read from it is the empty value of its type.
#include "fiscal/model/FiscalXmlReader.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <QTime>
#include <optional>
#include <utility>
#include <vector>

struct _xmlNode;

namespace tolv::fiscal {
class TSignature;
}

namespace tolv::fiscal::leitura {

class Grupo
{
public:
    Grupo() = default;
    explicit Grupo(const _xmlNode* ANode);
    // The group of a wrapped element (null: a null group).
    explicit Grupo(const TFiscalXmlNode* ANode);

    const _xmlNode* No() const { return FNo; }
    explicit operator bool() const { return FNo != nullptr; }
    QLatin1StringView NomeLocal() const;

    // The first direct child element of that local name, or null.
    const _xmlNode* Filho(QLatin1StringView ANome) const;
    bool Tem(QLatin1StringView ANome) const { return Filho(ANome) != nullptr; }
    Grupo Sub(QLatin1StringView ANome) const { return Grupo(Filho(ANome)); }
    // Every direct child element of that local name, in document order.
    std::vector<Grupo> Subs(QLatin1StringView ANome) const;

    QString Texto(QLatin1StringView ANome) const;
    // The trimmed text of the group element itself.
    QString TextoProprio() const;
    int Inteiro(QLatin1StringView ANome) const;
    double Decimal(QLatin1StringView ANome, TFiscalTipoCampo ATipo = TFiscalTipoCampo::tcDe2) const;
    // The decimal kept with four places; a number too large for money raises
    // tolv::core::ConversionError naming the element.
    tolv::core::Currency Moeda(QLatin1StringView ANome, TFiscalTipoCampo ATipo = TFiscalTipoCampo::tcDe2) const;
    // Dates and date-times (tcDat, tcDatHor): a null value for an empty text. A date-time written
    // with its UTC offset keeps its clock time and carries that offset; one without stays local.
    QDateTime Data(QLatin1StringView ANome, TFiscalTipoCampo ATipo = TFiscalTipoCampo::tcDat) const;
    QTime Hora(QLatin1StringView ANome) const;
    // The trimmed value of an attribute of the group element itself.
    QString Atributo(QLatin1StringView ANome) const;
    bool TemAtributo(QLatin1StringView ANome) const;
    bool TemAtributos() const;
    // The text of the child CNPJ, or of CPF when that is blank.
    QString CNPJCPF() const;

private:
    const _xmlNode* FNo = nullptr;
    std::vector<std::pair<QLatin1StringView, const _xmlNode*>> FFilhos;
};

// Fills the four values from an XMLDSig Signature element, children found by local name; a part
// that is missing leaves its value empty. Nothing happens for a null group.
void LerSignature(const Grupo& ASignature, TSignature& Signature);

// A code read through a pair-list converter (a code the table does not hold gives its first member).
template <class E>
E Codigo(E (*AConversor)(bool&, const QString&), const QString& ATexto)
{
    bool ok = false;
    return AConversor(ok, ATexto);
}

// The UTC offset in seconds at the end of a date-time text ("...T10:20:30-03:00", "...Z"), if any.
std::optional<int> OffsetUTC(const QString& ATexto);
// The date and clock time read from ATexto at the UTC offset written with them, so the value is
// the instant the text means (even where the computer's zone skips that hour); local time when the
// text has no offset. Null for an invalid date.
QDateTime DataHoraDoTexto(const QDate& AData, const QTime& AHora, const QString& ATexto);

// Text with every "<![CDATA[" and "]]>" removed.
QString SemCDATA(QString ATexto);

// A "YYYY-MM" period read as the first day of that month; a null value for an empty text.
QDateTime Competencia(const QString& ATexto);

} // namespace tolv::fiscal::leitura
