/*
 * Names, recognises, describes and lists the backup files of a folder. A backup may have an .ini
 * description beside it, written by Gravar and read by Ler, whose recorded size lets PareceBackup
 * turn down a file that has changed length. The history list and the date of the last backup both
 * start from arquivosBackup, so they agree on which files count. CarregarHistorico builds the text
 * that ArquivoDaEntradaHistorico later takes apart, so the two must change together.
 */
#include "app/backup/BackupArquivos.h"

#include "platform/core/BasePath.h"
#include "platform/core/IniFile.h"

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
    // QString::number writes a point whatever the locale, so replacing it is enough: 1.5 gives
    // "1,50".
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

const QString Secao = QStringLiteral("Backup");

QFileInfoList arquivosBackup(const QString& APasta)
{
    QDir pasta(APasta);
    // An empty path must be caught here because QDir reads it as the current directory.
    if (APasta.isEmpty() || !pasta.exists())
        return {};
    QFileInfoList arquivos = pasta.entryInfoList({QStringLiteral("*.fbk")}, QDir::Files | QDir::Readable, QDir::Name);
    // Opens each candidate and looks for its description, so the cost of a listing grows with the
    // number of files.
    arquivos.removeIf([](const QFileInfo& f) { return !PareceBackup(f.filePath()); });
    return arquivos;
}

} // namespace

QString TDescricaoBackup::Arquivo(const QString& ABackup)
{
    // Added after the full name, as in "x.fbk.ini", so the "*.fbk" filter does not pick up
    // descriptions.
    return ABackup + QStringLiteral(".ini");
}

std::optional<TDescricaoBackup> TDescricaoBackup::Ler(const QString& ABackup)
{
    const QString caminho = Arquivo(ABackup);
    if (!QFileInfo(caminho).isFile())
        return std::nullopt;
    try {
        const core::IniFile ini(caminho);
        TDescricaoBackup d;
        // Read as text to keep the full 64 bits. A missing key gives -1, which PareceBackup takes
        // as size unknown.
        d.Tamanho = ini.readString(Secao, QStringLiteral("Tamanho"), QStringLiteral("-1")).toLongLong();
        d.ApenasMetadados = ini.readBool(Secao, QStringLiteral("ApenasMetadados"), false);
        d.Empresa = ini.readString(Secao, QStringLiteral("Empresa"));
        d.UltimoMovimento = ini.readString(Secao, QStringLiteral("UltimoMovimento"));
        return d;
    } catch (const std::exception&) {
        // A description that cannot be read counts as none, so it does not hide the backup itself.
        return std::nullopt;
    }
}

bool TDescricaoBackup::Gravar(const QString& ABackup) const
{
    const QString caminho = Arquivo(ABackup);
    try {
        // Starting from no file keeps keys of an earlier description out of the new one.
        QFile::remove(caminho);
        core::IniFile ini(caminho);
        // Tamanho has to be the size of the finished backup, or PareceBackup will reject the file;
        // left at -1, it turns the size check off.
        ini.writeString(Secao, QStringLiteral("Tamanho"), QString::number(Tamanho));
        ini.writeBool(Secao, QStringLiteral("ApenasMetadados"), ApenasMetadados);
        ini.writeString(Secao, QStringLiteral("Empresa"), Empresa);
        ini.writeString(Secao, QStringLiteral("UltimoMovimento"), UltimoMovimento);
        ini.save();
        // Has to follow save(), since the file was removed above and does not exist before it.
        QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PareceBackup(const QString& AArquivo)
{
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    // The engine's backups begin with the record of the backup itself and, first in it, the
    // attribute of its format version, four bytes long.
    const QByteArray inicio = arquivo.read(3);
    // The length is given explicitly because the text starts with a zero byte, which would
    // otherwise end it at once. A file of fewer than three bytes fails here too.
    if (inicio != QByteArray("\x00\x02\x04", 3))
        return false;
    const std::optional<TDescricaoBackup> d = TDescricaoBackup::Ler(AArquivo);
    // A backup without a description, or with a negative size in it, passes on its first bytes
    // alone. With 1000 recorded, a copy of 600 bytes is refused.
    return !d || d->Tamanho < 0 || d->Tamanho == arquivo.size();
}

QString PastaBackup()
{
    return core::pathUnderBase(QStringLiteral("DB/Backups"));
}

QString NomeArquivoBackup(const QDateTime& AMomento)
{
    // Year first and fixed widths make name order the same as time order; two moments within one
    // second give the same name.
    return QStringLiteral("Backup_") + AMomento.toString(QStringLiteral("yyyyMMdd_HHmmss"))
           + QStringLiteral(".fbk");
}

QString CaminhoBancoRestore(const QString& ACaminhoBanco)
{
    const qsizetype barra = std::max(ACaminhoBanco.lastIndexOf(QLatin1Char('/')),
                                     ACaminhoBanco.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = ACaminhoBanco.lastIndexOf(QLatin1Char('.'));
    // In "/db/TOLV.FDB" barra is 3 and ponto 8, so the suffix goes in at 8. In "/db.v1/TOLV" barra
    // is 6 and ponto 3: that point belongs to the folder, and the suffix goes at the end. For
    // ".FDB" barra is -1 and ponto 0, which also counts as no extension.
    if (ponto <= barra + 1) // no extension (a leading dot names the file, as ".FDB")
        return ACaminhoBanco + QStringLiteral("_restore");
    return ACaminhoBanco.left(ponto) + QStringLiteral("_restore") + ACaminhoBanco.mid(ponto);
}

QString FormatarTamanho(qint64 ABytes)
{
    // Tried from the largest unit down: 1536 bytes give "1,50 KB". Rounding comes after the choice
    // of unit, so one byte less than a megabyte shows as "1024,00 KB".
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
        const std::optional<TDescricaoBackup> d = TDescricaoBackup::Ler(arquivo.filePath());
        e.ApenasMetadados = d && d->ApenasMetadados;
        e.Texto = e.Modificado.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" - ") + e.Arquivo
                  + QStringLiteral(" (") + FormatarTamanho(e.Tamanho) + QStringLiteral(")")
                  + (e.ApenasMetadados ? QStringLiteral(" - APENAS METADADOS, SEM DADOS") : QString());
        entradas.append(e);
    }
    // The listing comes in name order; a stable sort keeps it among files of the same time.
    std::stable_sort(entradas.begin(), entradas.end(), [](const TEntradaHistorico& a, const TEntradaHistorico& b) {
        // A strict comparison, as the sort requires; with >= two files of the same time would each
        // come before the other.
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
    // What follows the size (the mark of a backup of the structure alone) holds no parenthesis.
    if (traco < 0 || parentese < traco + 2)
        return {};
    // In "dd/MM/yyyy HH:mm - Backup (2).fbk (1,50 KB)" traco is 17, so the name starts at 19; the
    // last " (" is at 33, which leaves the 14 characters of "Backup (2).fbk".
    return AEntrada.mid(traco + 2, parentese - (traco + 2));
}

QDateTime ObterDataUltimoBackup(const QString& APasta)
{
    QDateTime ultimo;
    for (const QFileInfo& arquivo : arquivosBackup(APasta)) {
        const QDateTime m = arquivo.lastModified();
        // The first file is taken whatever its time, because ultimo starts out invalid.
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
    // A path that is not a file on this machine, such as that of a database on a server, shows as
    // "0 bytes" instead of failing.
    info.Tamanho = FormatarTamanho(banco.isFile() ? banco.size() : 0);
    const QDateTime ultimo = ObterDataUltimoBackup(APastaBackup);
    info.UltimoBackup = ultimo.isValid() ? ultimo.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                         : QStringLiteral("Nenhum backup encontrado");
    return info;
}

} // namespace tolv::app
