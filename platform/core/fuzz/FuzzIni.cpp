// libFuzzer entry for the INI reader: the input is a settings file; every value is read with every
// typed reader, then the file is saved and read again, and what was read must read back the same.
// Crashes, hangs, leaks and memory errors are faults, and so is a value that changes on the way.
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using tolv::core::IniFile;

namespace {

QString arquivoTrabalho()
{
    static const QString caminho =
        QDir::temp().filePath(QStringLiteral("fuzz_ini_%1.ini").arg(QString::number(::getpid())));
    return caminho;
}

struct Leitura
{
    QStringList secoes;
    QList<QStringList> chaves;
    QStringList valores;
};

Leitura ler(const IniFile& ini)
{
    Leitura l;
    l.secoes = ini.sections();
    for (const QString& secao : l.secoes) {
        const QStringList chaves = ini.keys(secao);
        l.chaves << chaves;
        for (const QString& chave : chaves) {
            l.valores << ini.readString(secao, chave);
            (void)ini.readInteger(secao, chave, 0);
            (void)ini.readInt64(secao, chave, 0);
            (void)ini.readDouble(secao, chave, 0.0);
            (void)ini.readBool(secao, chave, false);
            (void)ini.readDateTime(secao, chave, QDateTime());
            (void)ini.valueExists(secao, chave);
        }
    }
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QString caminho = arquivoTrabalho();
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        IniFile ini(caminho);
        const Leitura antes = ler(ini);
        // A write of a value read back through the writer's quoting.
        if (!antes.secoes.isEmpty() && !antes.chaves.first().isEmpty()) {
            const QString secao = antes.secoes.first();
            const QString chave = antes.chaves.first().first();
            const QString valor = ini.readString(secao, chave);
            ini.writeString(secao, chave, valor);
            if (ini.readString(secao, chave) != valor)
                std::abort();
        }
        ini.save();
        IniFile relido(caminho);
        const Leitura depois = ler(relido);
        if (depois.secoes != antes.secoes || depois.chaves != antes.chaves || depois.valores != antes.valores)
            std::abort();
    } catch (const tolv::core::Error&) {
    }
    QFile::remove(caminho);
    return 0;
}
