/*
 * Compresses a whole byte array into gzip in one zlib pass, entirely in memory.
 */
#pragma once
// Bytes packed as gzip, as SEFAZ packs the documents it hands out.
#include <QByteArray>

#include <zlib.h>

namespace tolv::test {

inline QByteArray gzip(const QByteArray& dados)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write the gzip header and trailer.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst-case size, so one Z_FINISH call is enough.
    QByteArray saida(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(dados.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return saida;
}

} // namespace tolv::test
