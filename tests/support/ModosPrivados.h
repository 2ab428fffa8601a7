#pragma once
// The files and folders under a folder (and the folder itself) that another account of the
// computer could read: "<path> <octal mode>" for each whose mode gives anything to the group or to
// others. Empty when the whole tree is its owner's alone.
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace tolv::test {

inline int ModoDe(const QString& caminho)
{
    struct stat s {};
    if (::stat(QFile::encodeName(caminho).constData(), &s) != 0)
        return -1;
    return int(s.st_mode & 07777);
}

inline QStringList AbertosAOutros(const QString& pasta)
{
    QStringList abertos;
    const auto conferir = [&](const QString& caminho) {
        const int modo = ModoDe(caminho);
        if (modo < 0 || (modo & 077) != 0)
            abertos << QStringLiteral("%1 %2").arg(caminho).arg(modo, 4, 8, QLatin1Char('0'));
    };
    conferir(pasta);
    for (QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();)
        conferir(it.next());
    return abertos;
}

} // namespace tolv::test
