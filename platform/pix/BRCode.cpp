/*
 * Builds length-prefixed text fields, reduces their values to the characters allowed and computes
 * the checksum, all without shared state.
 */
#include "platform/pix/BRCode.h"

#include "platform/core/Errors.h"
#include "platform/toolkit/Texto.h"

namespace tolv::pix {

namespace {

// Accents removed, then only the printable ASCII characters kept.
QString ascii(const QString& ATexto)
{
    const QString semAcento = toolkit::RemoverAcentos(ATexto);
    QString saida;
    saida.reserve(semAcento.size());
    for (QChar c : semAcento)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            saida += c;
    return saida;
}

} // namespace

quint16 CRC16CCITTFalse(const QByteArray& ADados)
{
    quint16 crc = 0xFFFF;
    for (char byte : ADados) {
        // Each byte enters at the high end and is shifted out bit by bit; the text "123456789"
        // gives 0x29B1.
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString CRC16Hex(const QString& ATexto)
{
    return QStringLiteral("%1").arg(CRC16CCITTFalse(ATexto.toUtf8()), 4, 16, QLatin1Char('0')).toUpper();
}

QString CampoEMV(const QString& AId, const QString& AValor)
{
    if (AValor.size() > 99)
        throw core::ArgumentError(QStringLiteral("Campo %1 do BR Code com mais de 99 caracteres").arg(AId));
    // CampoEMV("59", "LOJA") gives "5904LOJA"; the length is padded because it always takes two
    // digits.
    return AId + QStringLiteral("%1").arg(AValor.size(), 2, 10, QLatin1Char('0')) + AValor;
}

QString TextoRecebedor(const QString& ATexto, int ATamanho)
{
    // The second trim drops a blank left by the cut: "SAO PAULO" cut to 4 is "SAO ", then "SAO".
    return ascii(ATexto).trimmed().toUpper().left(ATamanho).trimmed();
}

QString TextoLivre(const QString& ATexto)
{
    return ascii(ATexto).trimmed();
}

QString IdentificadorTransacao(const QString& ATexto)
{
    QString saida;
    // Accented letters are dropped, not replaced: "Pé 12" becomes "P12".
    for (QChar c : ATexto)
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            saida += c;
    saida.truncate(25);
    return saida.isEmpty() ? QStringLiteral("***") : saida;
}

} // namespace tolv::pix
