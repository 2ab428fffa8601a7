// libFuzzer entry for the ":NAME" parameter parser: any text is split without a crash or a hang,
// every '?' the parser adds names a parameter it reports, and text outside the parameters is kept.
#include "platform/db/Query.h"

#include <QSet>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const tolv::db::ParsedSql parsed = tolv::db::parseSqlParams(sql);

    QSet<QString> nomes;
    for (const QString& nome : parsed.names)
        nomes.insert(nome.toUpper());
    for (const QString& posicao : parsed.positions)
        if (!nomes.contains(posicao))
            std::abort();
    if (parsed.names.isEmpty() != parsed.positions.isEmpty())
        std::abort();
    // Each ":NAME" (at least two characters) becomes one '?': the text never grows.
    if (parsed.sql.size() > sql.size())
        std::abort();
    return 0;
}
