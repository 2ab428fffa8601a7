#include "platform/core/ArquivoInteiro.h"

#include "platform/core/Errors.h"

#include <QSaveFile>

namespace tolv::core {

void GravarArquivoInteiro(const QString& caminho, const QByteArray& bytes)
{
    // QSaveFile writes into a temporary file beside the target, syncs it and renames it over the
    // target at commit; without a commit (a failed write) it removes the temporary file.
    QSaveFile arquivo(caminho);
    arquivo.setDirectWriteFallback(false);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
}

} // namespace tolv::core
