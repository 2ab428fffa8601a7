#pragma once
// Settings records whose fields mirror table columns (the company and terminal records of the
// company session) are described once, by a table of fields: the field's name, the column it is
// read from, its member in the record and its value after clearing. Clearing and loading walk that
// table, so a field is never forgotten in one of them.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <type_traits>
#include <variant>

namespace tolv::app {

// The kinds of field, in the order of TCampoRegistro::Membro's alternatives.
enum class TTipoCampo { Texto, Inteiro, DataHora, Logico, Real, Bytes };

// Values after clearing that are not constants.
enum class TPadraoCampo {
    Valor, // TCampoRegistro::Padrao (a null QVariant: empty text, 0, no date)
    Agora, // the current date and time
    Hoje   // today at 00:00
};

template <typename R>
struct TCampoRegistro
{
    using TMembro = std::variant<QString R::*, int R::*, QDateTime R::*, bool R::*, double R::*, QByteArray R::*>;

    QString Nome;   // the record's field name
    QString Coluna; // the column it is read from; empty when it has none
    TMembro Membro;
    QVariant Padrao = {};
    TPadraoCampo Especial = TPadraoCampo::Valor;

    TTipoCampo Tipo() const { return static_cast<TTipoCampo>(Membro.index()); }

    // The field's value after clearing.
    QVariant ValorPadrao() const
    {
        switch (Especial) {
        case TPadraoCampo::Agora: return QDateTime::currentDateTime();
        case TPadraoCampo::Hoje: return QDateTime(QDate::currentDate(), QTime(0, 0));
        case TPadraoCampo::Valor: break;
        }
        return Padrao;
    }

    QVariant Ler(const R& registro) const
    {
        return std::visit([&](auto membro) { return QVariant::fromValue(registro.*membro); }, Membro);
    }

    // Stores a value converted to the field's type; a null value gives the type's empty value.
    void Gravar(R& registro, const QVariant& valor) const
    {
        std::visit(
            [&](auto membro) {
                using T = std::remove_cvref_t<decltype(registro.*membro)>;
                registro.*membro = valor.isNull() ? T{} : valor.value<T>();
            },
            Membro);
    }
};

// A field read from the column of its own name.
template <typename R, typename T>
TCampoRegistro<R> CampoColuna(const char* ANome, T R::*AMembro, QVariant APadrao = {},
                              TPadraoCampo AEspecial = TPadraoCampo::Valor)
{
    return {QString::fromLatin1(ANome), QString::fromLatin1(ANome), AMembro, std::move(APadrao), AEspecial};
}

// A field that no column fills.
template <typename R, typename T>
TCampoRegistro<R> CampoSemColuna(const char* ANome, T R::*AMembro, QVariant APadrao = {})
{
    return {QString::fromLatin1(ANome), QString(), AMembro, std::move(APadrao), TPadraoCampo::Valor};
}

// Every field back to its value after clearing.
template <typename R>
void LimparRegistro(R& registro, const QList<TCampoRegistro<R>>& campos)
{
    for (const auto& campo : campos)
        campo.Gravar(registro, campo.ValorPadrao());
}

// Fills the fields that have a column from `leitor` (column, kind) -> value. A field whose column
// the reader does not know (leitor returns an invalid QVariant) keeps its value.
template <typename R>
void CarregarRegistro(R& registro, const QList<TCampoRegistro<R>>& campos,
                      const std::function<QVariant(const QString& coluna, TTipoCampo tipo)>& leitor)
{
    for (const auto& campo : campos) {
        if (campo.Coluna.isEmpty())
            continue;
        const QVariant valor = leitor(campo.Coluna, campo.Tipo());
        if (valor.isValid())
            campo.Gravar(registro, valor);
    }
}

} // namespace tolv::app
