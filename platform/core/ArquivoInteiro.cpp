#include "platform/core/ArquivoInteiro.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolv::core {

void GravarArquivoInteiro(const QString& caminho, const QByteArray& bytes)
{
    // A fiscal document names its consumer: it is written as every private file is.
    GravarArquivoPrivado(caminho, bytes);
}

void GravarArquivoPrivado(const QString& caminho, const QByteArray& bytes)
{
    const auto falha = [&](int erro) {
        return FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                             .arg(caminho, QString::fromLocal8Bit(std::strerror(erro))));
    };
    // mkstemp creates the temporary file 0600 in the target's folder, so the rename is atomic and
    // no other user can open it at any moment.
    QByteArray modelo = QFile::encodeName(QFileInfo(caminho).absolutePath()) + "/."
                        + QFile::encodeName(QFileInfo(caminho).fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0)
        throw falha(errno);
    const auto desistir = [&](int erro) {
        ::close(fd);
        ::unlink(modelo.constData());
        return falha(erro);
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        throw desistir(errno);
    qsizetype escritos = 0;
    while (escritos < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + escritos, size_t(bytes.size() - escritos));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw desistir(errno);
        }
        escritos += n;
    }
    if (::fsync(fd) != 0)
        throw desistir(errno);
    if (::close(fd) != 0) {
        const int erro = errno;
        ::unlink(modelo.constData());
        throw falha(erro);
    }
    if (::rename(modelo.constData(), QFile::encodeName(caminho).constData()) != 0) {
        const int erro = errno;
        ::unlink(modelo.constData());
        throw falha(erro);
    }
}

} // namespace tolv::core
