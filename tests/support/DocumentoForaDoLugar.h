#pragma once
// Where a sale's document of record may no longer be where its row says it was written: the base
// folder moved (another user, another disk), the books restored on another computer with the
// document folders copied, or another terminal that never had the file. The tests of the NFC-e
// closing and of the NF-e issue put the document out of place the same way.
#include "platform/core/BasePath.h"

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

namespace tolv::test {

enum class Lugar { BaseMudada, RestauradoEmOutraMaquina, OutroTerminal };

// The documents named by a key under the base folder.
inline QStringList ArquivosDaChave(const QString& aChave)
{
    QStringList arquivos;
    QDirIterator it(core::basePath(), {aChave + QStringLiteral("-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        arquivos << it.next();
    return arquivos;
}

// What the row records for the document aRegistrado once the base folder moved, or once the books
// were restored here from a Windows computer: the same file under another base folder.
inline QString RegistroAlhures(Lugar aLugar, const QString& aRegistrado)
{
    const QString relativo = QDir(core::basePath()).relativeFilePath(aRegistrado);
    if (aLugar == Lugar::RestauradoEmOutraMaquina)
        return QStringLiteral("C:\\Tolv\\") + QString(relativo).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("/home/outro-usuario/.local/share/Tolv/") + relativo;
}

} // namespace tolv::test
