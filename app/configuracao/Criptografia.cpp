#include "app/configuracao/Criptografia.h"

#include "platform/core/Errors.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QReadWriteLock>
#include <QRandomGenerator>

namespace tolv::app {

namespace {

// Every installation that must read values scrambled by another one needs this same value.
const char kChaveInterna[] = "Tv9#kR2m!Qp7@Lx4$Zw8^Nc3&Hb6*Jf5";
static_assert(sizeof(kChaveInterna) - 1 == 32, "a chave interna tem 32 caracteres");

QReadWriteLock& chaveLock()
{
    static QReadWriteLock lock;
    return lock;
}

QString& chaveAtual()
{
    static QString chave = QString::fromLatin1(kChaveInterna);
    return chave;
}

QByteArray bytesDaChave(const QString& chave)
{
    const QString texto = chave.isEmpty() ? TCriptografia::ChavePadrao() : chave;
    return QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256);
}

void aplicarXor(QByteArray& dados, const QByteArray& chave)
{
    const qsizetype n = chave.size();
    for (qsizetype i = 0; i < dados.size(); ++i)
        dados[i] = char(dados[i] ^ chave[i % n]);
}

} // namespace

QString TCriptografia::Criptografar(const QString& Texto, const QString& Chave)
{
    if (Texto.isEmpty())
        return QString();
    QByteArray dados = Texto.toUtf8();
    aplicarXor(dados, bytesDaChave(Chave));
    const QByteArray base64 = dados.toBase64();
    QByteArray saida;
    saida.reserve(base64.size() + base64.size() / 76 * 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            saida += "\r\n";
        saida += base64.mid(i, 76);
    }
    return QString::fromLatin1(saida);
}

QString TCriptografia::Descriptografar(const QString& TextoCriptografado, const QString& Chave)
{
    if (TextoCriptografado.isEmpty())
        return QString();
    QString limpo = TextoCriptografado;
    limpo.remove(QLatin1Char('\r'));
    limpo.remove(QLatin1Char('\n'));
    const QByteArray latin = limpo.toLatin1();
    const auto decodificado = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (limpo.size() != latin.size() || !decodificado || (latin.size() % 4) == 1)
        throw core::ConversionError(QStringLiteral("Erro ao descriptografar: texto Base64 inválido."));
    QByteArray dados = decodificado.decoded;
    aplicarXor(dados, bytesDaChave(Chave));
    return QString::fromUtf8(dados);
}

QString TCriptografia::GerarHash(const QString& Texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(Texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TCriptografia::GerarChaveAleatoria()
{
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()";
    constexpr quint32 tamanho = sizeof(alfabeto) - 1; // 72
    QString chave;
    chave.reserve(32);
    for (int i = 0; i < 32; ++i)
        chave += QLatin1Char(alfabeto[QRandomGenerator::system()->bounded(tamanho)]);
    return chave;
}

void TCriptografia::DefinirChavePadrao(const QString& Chave)
{
    QWriteLocker locker(&chaveLock());
    chaveAtual() = Chave.trimmed().isEmpty() ? QString::fromLatin1(kChaveInterna) : Chave;
}

QString TCriptografia::ChavePadrao()
{
    QReadLocker locker(&chaveLock());
    return chaveAtual();
}

QString TCriptografia::ChaveInterna()
{
    return QString::fromLatin1(kChaveInterna);
}

} // namespace tolv::app
