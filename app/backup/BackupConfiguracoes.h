#pragma once
// The backup screen's settings file, backup.ini in the base folder, section [Backup]:
//   UltimoCaminho   (written only) the backup path field at closing
//   Compactar       Boolean, default true
//   Verificar       Boolean, default false
//   Metadata        Boolean, default false
//   IgnoreLimbo     Boolean, default false
//   IgnoreChecksums Boolean, default false
// Reading and writing never raise: a file that cannot be read gives the defaults, a failed write
// is dropped.
#include <QString>

namespace tolv::app {

struct TConfiguracoesBackup
{
    QString UltimoCaminho;
    bool Compactar = true;
    bool Verificar = false;
    bool Metadata = false;
    bool IgnoreLimbo = false;
    bool IgnoreChecksums = false;

    // <base>/backup.ini
    static QString CaminhoArquivo();

    static TConfiguracoesBackup Carregar(const QString& AArquivo = CaminhoArquivo());
    // True when the file was written.
    bool Salvar(const QString& AArquivo = CaminhoArquivo()) const;
};

} // namespace tolv::app
