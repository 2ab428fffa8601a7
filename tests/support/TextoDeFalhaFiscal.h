#pragma once
// What every message of a failed exchange with SEFAZ must read like, whatever the road (the sale
// closing, the NFC-e management, the NF-e editor and list, the events): the connection in words,
// never the transport's codes, its address or the library's own text, and every access key in
// groups of four digits, so a dialog can break it.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tolv::test {

// "3525 0311 ..." of a 44-digit key.
inline QString ChaveEmGrupos(const QString& chave)
{
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

inline ::testing::AssertionResult TextoDeFalhaFiscal(const QString& texto)
{
    for (const char* proibido : {"Erro Interno", "Erro HTTP", "URL:", "https://", "Failure when", "Recv failure",
                                 "Connection reset", "Couldn't connect", "Timeout - "})
        if (texto.contains(QLatin1String(proibido)))
            return ::testing::AssertionFailure() << "\"" << proibido << "\" in: " << texto.toStdString();
    if (QRegularExpression(QStringLiteral("\\d{44}")).match(texto).hasMatch())
        return ::testing::AssertionFailure() << "a key not in groups in: " << texto.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace tolv::test
