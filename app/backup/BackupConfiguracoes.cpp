/*
 * Keeps the backup screen's options between runs in an INI file, as one plain struct. A load
 * builds a new object and a save writes out the current one. Both turn standard exceptions into an
 * ordinary result, so callers need no try block for a bad file.
 */
#include "app/backup/BackupConfiguracoes.h"

#include "platform/core/BasePath.h"
#include "platform/core/IniFile.h"

#include <exception>

namespace tolv::app {

namespace {
const QString Secao = QStringLiteral("Backup");
}

QString TConfiguracoesBackup::CaminhoArquivo()
{
    return core::pathUnderBase(QStringLiteral("backup.ini"));
}

TConfiguracoesBackup TConfiguracoesBackup::Carregar(const QString& AArquivo)
{
    TConfiguracoesBackup c;
    try {
        const core::IniFile ini(AArquivo);
        // The fallback for each missing key matches the struct's own initialiser; change both
        // together, or a missing key and an unreadable file would give different settings.
        c.Compactar = ini.readBool(Secao, QStringLiteral("Compactar"), true);
        c.Verificar = ini.readBool(Secao, QStringLiteral("Verificar"), false);
        c.Metadata = ini.readBool(Secao, QStringLiteral("Metadata"), false);
        c.IgnoreLimbo = ini.readBool(Secao, QStringLiteral("IgnoreLimbo"), false);
        c.IgnoreChecksums = ini.readBool(Secao, QStringLiteral("IgnoreChecksums"), false);
    } catch (const std::exception&) {
        // A new object, so values read before the failure are dropped with c.
        return TConfiguracoesBackup{};
    }
    return c;
}

bool TConfiguracoesBackup::Salvar(const QString& AArquivo) const
{
    try {
        core::IniFile ini(AArquivo);
        ini.writeString(Secao, QStringLiteral("UltimoCaminho"), UltimoCaminho);
        ini.writeBool(Secao, QStringLiteral("Compactar"), Compactar);
        ini.writeBool(Secao, QStringLiteral("Verificar"), Verificar);
        ini.writeBool(Secao, QStringLiteral("Metadata"), Metadata);
        ini.writeBool(Secao, QStringLiteral("IgnoreLimbo"), IgnoreLimbo);
        ini.writeBool(Secao, QStringLiteral("IgnoreChecksums"), IgnoreChecksums);
        ini.save();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tolv::app
