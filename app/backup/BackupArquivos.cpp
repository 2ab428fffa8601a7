#include "app/backup/BackupArquivos.h"

#include "platform/core/BasePath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tolv::app {

namespace {

constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * KB;
constexpr qint64 GB = 1024 * MB;

QString comDuasCasas(double valor)
{
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QFileInfoList arquivosBackup(const QString& APasta)
{
    QDir pasta(APasta);
    if (APasta.isEmpty() || !pasta.exists())
        return {};
    return pasta.entryInfoList({QStringLiteral("*.fbk")}, QDir::Files | QDir::Readable, QDir::Name);
}

} // namespace

QString PastaBackup()
{
    return core::pathUnderBase(QStringLiteral("DB/Backups"));
}

QString NomeArquivoBackup(const QDateTime& AMomento)
{
    return QStringLiteral("Backup_") + AMomento.toString(QStringLiteral("yyyyMMdd_HHmmss"))
           + QStringLiteral(".fbk");
}

QString CaminhoBancoRestore(const QString& ACaminhoBanco)
{
    const qsizetype barra = std::max(ACaminhoBanco.lastIndexOf(QLatin1Char('/')),
                                     ACaminhoBanco.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = ACaminhoBanco.lastIndexOf(QLatin1Char('.'));
    if (ponto <= barra + 1) // no extension (a leading dot names the file, as ".FDB")
        return ACaminhoBanco + QStringLiteral("_restore");
    return ACaminhoBanco.left(ponto) + QStringLiteral("_restore") + ACaminhoBanco.mid(ponto);
}

QString FormatarTamanho(qint64 ABytes)
{
    if (ABytes >= GB)
        return comDuasCasas(double(ABytes) / double(GB)) + QStringLiteral(" GB");
    if (ABytes >= MB)
        return comDuasCasas(double(ABytes) / double(MB)) + QStringLiteral(" MB");
    if (ABytes >= KB)
        return comDuasCasas(double(ABytes) / double(KB)) + QStringLiteral(" KB");
    return QString::number(ABytes) + QStringLiteral(" bytes");
}

QList<TEntradaHistorico> CarregarHistorico(const QString& APasta)
{
    QList<TEntradaHistorico> entradas;
    for (const QFileInfo& arquivo : arquivosBackup(APasta)) {
        TEntradaHistorico e;
        e.Arquivo = arquivo.fileName();
        e.Modificado = arquivo.lastModified();
        e.Tamanho = arquivo.size();
        e.Texto = e.Modificado.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" - ") + e.Arquivo
                  + QStringLiteral(" (") + FormatarTamanho(e.Tamanho) + QStringLiteral(")");
        entradas.append(e);
    }
    // The listing comes in name order; a stable sort keeps it among files of the same time.
    std::stable_sort(entradas.begin(), entradas.end(), [](const TEntradaHistorico& a, const TEntradaHistorico& b) {
        return a.Modificado > b.Modificado;
    });
    return entradas;
}

QString ArquivoDaEntradaHistorico(const QString& AEntrada)
{
    // The date and time hold no '-', so the first one is the separator; the size is always the
    // last parenthesis, so a file name may itself hold " (" (as "Backup (2).fbk").
    const qsizetype traco = AEntrada.indexOf(QLatin1Char('-'));
    const qsizetype parentese = AEntrada.lastIndexOf(QStringLiteral(" ("));
    if (traco < 0 || parentese < traco + 2)
        return {};
    return AEntrada.mid(traco + 2, parentese - (traco + 2));
}

QDateTime ObterDataUltimoBackup(const QString& APasta)
{
    QDateTime ultimo;
    for (const QFileInfo& arquivo : arquivosBackup(APasta)) {
        const QDateTime m = arquivo.lastModified();
        if (!ultimo.isValid() || m > ultimo)
            ultimo = m;
    }
    return ultimo;
}

TInformacoesBanco ObterInformacoesBanco(const QString& ACaminhoBanco, const QString& APastaBackup)
{
    TInformacoesBanco info;
    info.Banco = ACaminhoBanco;
    const QFileInfo banco(ACaminhoBanco);
    info.Tamanho = FormatarTamanho(banco.isFile() ? banco.size() : 0);
    const QDateTime ultimo = ObterDataUltimoBackup(APastaBackup);
    info.UltimoBackup = ultimo.isValid() ? ultimo.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                         : QStringLiteral("Nenhum backup encontrado");
    return info;
}

} // namespace tolv::app
