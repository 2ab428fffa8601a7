#pragma once
// The services catalogue held in memory: an INI text whose section and key names compare without
// regard to letter case; keys keep their file order (the version fallback walks them in order).
// Also the reader of the documents exchanged as INI text, which may come from outside: loading and
// each look-up take time in proportion to the text, never to its square.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tolv::fiscal {

class CatalogoServicos
{
public:
    // Replaces the contents with the text's sections; the first occurrence of a name counts.
    void Carregar(const QString& Texto);
    bool SecaoExiste(const QString& Secao) const;
    // The section names in file order.
    QStringList Secoes() const;
    // The keys of the section in file order.
    QList<QPair<QString, QString>> Chaves(const QString& Secao) const;
    QString Valor(const QString& Secao, const QString& Chave) const;
    // The steps taken since the last Carregar began (lines read, keys compared, sections looked
    // up): the measure of the work that the tests bound.
    qint64 Passos() const { return FPassos; }

private:
    struct Secao
    {
        QString Nome;
        QList<QPair<QString, QString>> Chaves;
    };
    const Secao* Buscar(const QString& Nome) const;

    QList<Secao> FSecoes;
    QHash<QString, qsizetype> FIndice; // the section's name in lower case -> its place in FSecoes
    mutable qint64 FPassos = 0;
};

// The built-in catalogue text of that name (":/fiscal/sefaz/<Nome>.ini"); empty when there is none.
QString CatalogoEmbutido(const QString& Nome);

} // namespace tolv::fiscal
