#pragma once
// Files of record (signed and processed fiscal XML, event files, the kept batch requests) are
// written whole or not at all, and readable by their owner only: they hold consumers' CPF and
// addresses.
#include <QByteArray>
#include <QString>

namespace tolv::core {

// Writes `bytes` as the whole content of the file `caminho`: into a temporary file of the same
// folder, flushed to the disk and then renamed over the old file. A process killed or a write that
// fails on the way leaves the old file as it was (or no file, when there was none), never an empty
// or cut one, and no temporary file behind. The file is the owner's alone (0600) from its first
// byte, whatever mode an old file had (GravarArquivoPrivado). The folder must exist. Raises
// FileError "Não foi possível gravar o arquivo "<caminho>": <reason>" when the file cannot be
// written.
void GravarArquivoInteiro(const QString& caminho, const QByteArray& bytes);

// The same for a file that holds the shop's data or secrets: the temporary file is created
// readable and writable by its owner only (0600) from its first byte, and the file keeps that mode
// after the rename whatever the old one had. Raises FileError as GravarArquivoInteiro does.
void GravarArquivoPrivado(const QString& caminho, const QByteArray& bytes);

} // namespace tolv::core
