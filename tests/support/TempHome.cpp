/*
 * Points TOLV_HOME at a temporary folder while the object lives and puts the earlier value back
 * afterwards.
 */
#include "support/TempHome.h"

#include <QDir>

namespace tolv::test {

TempHome::TempHome() : dir_(std::make_unique<QTemporaryDir>())
{
    // Asked separately because qgetenv() returns an empty array both for an unset and for an empty
    // variable.
    hadPrevious_ = qEnvironmentVariableIsSet("TOLV_HOME");
    previous_ = qgetenv("TOLV_HOME");
    qputenv("TOLV_HOME", dir_->path().toUtf8());
}

TempHome::~TempHome()
{
    if (hadPrevious_)
        qputenv("TOLV_HOME", previous_);
    else
        qunsetenv("TOLV_HOME");
}

QString TempHome::path() const { return dir_->path(); }

QString TempHome::file(const QString& relative) const { return QDir(dir_->path()).filePath(relative); }

QString referenciaDir()
{
    return QStringLiteral(TOLV_REFERENCIA_DIR);
}

} // namespace tolv::test
