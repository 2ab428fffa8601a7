// The toolbox's system helpers: the computer's identifier and the program's version.
#include "app/utilitarios/Utilitarios.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QStringList>

#ifndef TOLV_VERSAO
#error "TOLV_VERSAO (the project version) must be defined by the build"
#endif

namespace tolv::app {

namespace {

// The machine id of systemd / D-Bus: 32 hexadecimal digits on one line. Empty when unreadable.
QByteArray lerIdMaquina()
{
    // The D-Bus copy is tried when the first file is missing or does not hold a well-formed id.
    for (const char* caminho : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile arquivo(QString::fromLatin1(caminho));
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        // Trimming drops the line's newline before the length test, and lowering the case gives
        // one id, and so one digest, for either spelling.
        const QByteArray id = arquivo.read(64).trimmed().toLower();
        if (id.size() != 32)
            continue;
        bool hexadecimal = true;
        for (char c : id)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                hexadecimal = false;
        if (hexadecimal)
            return id;
    }
    return {};
}

// The slash goes before the colon because it comes last: "c:\" becomes "C:" and then "C". A bare
// "C" passes as well.
bool ehDriveDoSistema(const QString& drive)
{
    QString d = drive.trimmed().toUpper();
    if (d.endsWith(QLatin1Char('\\')) || d.endsWith(QLatin1Char('/')))
        d.chop(1);
    if (d.endsWith(QLatin1Char(':')))
        d.chop(1);
    return d == QLatin1String("C");
}

} // namespace

// The result has eight characters in each case: eight zeros for another drive or an unreadable
// machine id, otherwise the first four digest bytes as uppercase hexadecimal. It stays the same
// for as long as the machine id does.
QString TUtilitarios::HDDSerie(const QString& FDrive)
{
    static const QString Nenhum = QStringLiteral("00000000");
    if (!ehDriveDoSistema(FDrive))
        return Nenhum;
    const QByteArray id = lerIdMaquina();
    if (id.isEmpty())
        return Nenhum;
    // The machine id is kept private: only a digest keyed for this program leaves the computer.
    const QByteArray digest = QMessageAuthenticationCode::hash(
        QByteArrayLiteral("Tolv ERP Fiscal - HDDSerie"), id, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(4).toHex()).toUpper();
}

// Answers only for the running executable, whose version is compiled in; another path gives an
// empty text. Canonical paths let a symbolic link to the program match too.
QString TUtilitarios::GetVersao(const QString& Arquivo)
{
    if (Arquivo.isEmpty())
        return {};
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString arquivo = QFileInfo(Arquivo).canonicalFilePath();
    // A path that does not exist has an empty canonical form, so without the first test two
    // unresolved paths would count as equal.
    if (programa.isEmpty() || arquivo != programa)
        return {};
    QStringList partes = QStringLiteral(TOLV_VERSAO).split(QLatin1Char('.'));
    while (partes.size() < 4)
        partes << QStringLiteral("0");
    QStringList numeros;
    for (int i = 0; i < 4; ++i)
        numeros << QString::number(partes.at(i).toInt());
    return numeros.join(QLatin1Char('.'));
}

} // namespace tolv::app
