/*
 * Turns relative names and C:\Tolv paths into paths under one base folder, and creates folders
 * with the mode they need. Both path builders cut the text into names and join them one at a time,
 * looking on the disk for the spelling each name already has. The result therefore depends on what
 * exists at the time of the call, and building a path creates nothing. Creation is left to the
 * ensure functions; the one for data folders picks between the other two by comparing its path
 * with the base.
 */
#include "platform/core/BasePath.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace tolv::core {

namespace {

// Folder names the program writes in more than one spelling; the canonical one is used when no
// folder exists yet.
QString canonicalSpelling(const QString& name)
{
    static const QStringList canonical = {QStringLiteral("NFCe"), QStringLiteral("NFe")};
    for (const QString& c : canonical)
        if (name.compare(c, Qt::CaseInsensitive) == 0)
            return c;
    return name;
}

// The name under which `name` exists in folder `dir` (any case; the canonical spelling first, then
// the spelling asked for, then the first in name order), else its canonical spelling.
QString resolveName(const QString& dir, const QString& name)
{
    // For a name outside the fixed list the canonical spelling is the name itself, so an exact
    // match on the disk returns below without listing the folder.
    const QString canonical = canonicalSpelling(name);
    const QDir d(dir);
    if (name == canonical && QFileInfo::exists(d.filePath(name)))
        return name;
    if (!d.exists())
        return canonical;
    const QStringList entries =
        d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QString exact;
    QString first;
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A canonical match wins at once; the others are only remembered, since a better one may
        // come later in the list. With "NFCE" and "NFCe" both present, asking for "nfce" gives
        // "NFCe".
        if (e == canonical)
            return e;
        if (e == name)
            exact = e;
        if (first.isEmpty())
            first = e;
    }
    if (!exact.isEmpty())
        return exact;
    if (!first.isEmpty())
        return first;
    return canonical;
}

QStringList splitNames(const QString& relative)
{
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList names;
    for (const QString& n : r.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (t.isEmpty() || t == QLatin1String("."))
            continue;
        // The test uses the trimmed name, so " .. " is refused too, while the name kept below is
        // the untrimmed one.
        if (t == QLatin1String(".."))
            throw ArgumentError(QStringLiteral("Caminho inválido (sai da pasta do programa): \"%1\".").arg(relative));
        names << n;
    }
    return names;
}

QString joinUnderBase(const QStringList& names)
{
    QString path = basePath();
    // Each name is looked up in the path built so far: with NFCE/Geradas on the disk,
    // "nfce/geradas" becomes "<base>/NFCE/Geradas".
    for (const QString& name : names)
        path += QLatin1Char('/') + resolveName(path, name);
    return path;
}

} // namespace

QString basePath()
{
    const QString env = qEnvironmentVariable("TOLV_HOME").trimmed();
    const QString base = env.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/Tolv") : env;
    QString clean = QDir::cleanPath(QDir(base).absolutePath());
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

QString pathUnderBase(const QString& relative)
{
    const QString trimmed = relative.trimmed();
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('\\'))
        || (trimmed.size() >= 2 && trimmed[1] == QLatin1Char(':')))
        throw ArgumentError(QStringLiteral("Caminho inválido (esperado um caminho relativo): \"%1\".").arg(relative));
    return joinUnderBase(splitNames(trimmed));
}

QString mapProgramPath(const QString& windowsPath)
{
    QString p = windowsPath.trimmed();
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    static const QString prefix = QStringLiteral("C:\\Tolv");
    // The prefix must end the path or be followed by a separator, or "C:\TolvOutro" would pass as
    // a path inside the folder.
    if (!p.startsWith(prefix, Qt::CaseInsensitive)
        || (p.size() > prefix.size() && p[prefix.size()] != QLatin1Char('\\')))
        throw ArgumentError(QStringLiteral("Caminho fora da pasta do programa: \"%1\".").arg(windowsPath));
    return joinUnderBase(splitNames(p.mid(prefix.size())));
}

void ensureFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return;
    if (info.exists() || !QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw FileError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(path));
}

void ensurePrivateFolder(const QString& path)
{
    const QFileDevice::Permissions privada =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString alvo = QDir::cleanPath(QDir(path).absolutePath());
    // The missing folders, outermost first: the walk goes up from the target until something
    // exists, putting each parent in front.
    QStringList faltando;
    QString atual = alvo;
    while (!QFileInfo::exists(atual)) {
        faltando.prepend(atual);
        const QString pai = QFileInfo(atual).absolutePath();
        if (pai == atual)
            break;
        atual = pai;
    }
    // Created one by one so that each gets the private mode. A failed mkdir is accepted when the
    // folder is there by then, as when another process has just made it.
    for (const QString& pasta : faltando)
        if (!QDir().mkdir(pasta, privada) && !QFileInfo(pasta).isDir())
            throw FileError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
    if (!QFileInfo(alvo).isDir())
        throw FileError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(path));
    // mkdir gave no mode to a target that already existed, so it is set here; parents that existed
    // keep theirs.
    QFile::setPermissions(alvo, privada);
}

void ensureDataFolder(const QString& path)
{
    const QString base = QDir::cleanPath(basePath());
    const QString alvo = QDir::cleanPath(QDir(path).absolutePath());
    // The '/' after the base keeps a sibling such as "<base>2" from counting as inside it.
    if (alvo == base || alvo.startsWith(base + QLatin1Char('/')))
        ensurePrivateFolder(alvo);
    else
        ensureFolder(alvo);
}

} // namespace tolv::core
