/*
 * Copies the schema files built into the program as Qt resources to a folder on disk and keeps the
 * name of the installed set in a marker file there. The marker, compared with the name of the set
 * carried, decides between replacing every file and writing just the absent ones. The marker is
 * written last, so a replacement that fails midway is done again on the next call.
 */
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"

#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// The resource list is compiled into this static library; its registration must be pulled in
// by code the program calls, or the linker leaves it out.
static void registrarSchemasNFe()
{
    // The macro declares an external function, so it cannot be used inside a namespace; that is
    // why this helper stands outside.
    Q_INIT_RESOURCE(schemas_nfe);
}

namespace tolv::fiscal {

namespace {

const QString kMarcador = QStringLiteral("conjunto-schemas.txt");

QString Recursos()
{
    return QStringLiteral(":/fiscal/sefaz/schemas/") + ConjuntoSchemasNFe();
}

bool MaisAntigo(const QString& instalado, const QString& atual)
{
    // A missing or empty marker counts as older, so the whole set is written.
    if (instalado.isEmpty())
        return true;
    QCollator collator;
    // Digit runs compare as numbers: "V1.4" comes before "V1.30", which a plain text comparison
    // would order the other way.
    collator.setNumericMode(true);
    return collator.compare(instalado, atual) < 0;
}

void Gravar(const QString& caminho, const QByteArray& bytes)
{
    QFile arquivo(caminho);
    // A short write is a failure too, as on a full disk.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(bytes) != bytes.size())
        throw tolv::core::FileError(QStringLiteral("Não foi possível gravar o arquivo: ") + caminho);
}

} // namespace

QString ConjuntoSchemasNFe()
{
    return QStringLiteral("PL_010_V1.30");
}

QStringList InstalarSchemasNFe(const QString& Pasta)
{
    registrarSchemasNFe();
    const QString destino = Pasta.isEmpty() ? tolv::core::pathUnderBase(QStringLiteral("Schemas/NFe")) : Pasta;
    tolv::core::ensureFolder(destino);
    const QDir pasta(destino);

    QString instalado;
    QFile marcador(pasta.filePath(kMarcador));
    if (marcador.open(QIODevice::ReadOnly))
        instalado = QString::fromUtf8(marcador.readAll()).trimmed();
    marcador.close();
    const bool substituir = MaisAntigo(instalado, ConjuntoSchemasNFe());

    QStringList gravados;
    QDirIterator it(Recursos(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString nome = it.fileName();
        const QString alvo = pasta.filePath(nome);
        // With an equal or newer marker, a file already there keeps its content.
        if (!substituir && QFileInfo::exists(alvo))
            continue;
        QFile origem(it.filePath());
        if (!origem.open(QIODevice::ReadOnly))
            throw tolv::core::FileError(QStringLiteral("Schema embutido ilegível: ") + nome);
        Gravar(alvo, origem.readAll());
        gravados << nome;
    }
    if (substituir)
        Gravar(pasta.filePath(kMarcador), ConjuntoSchemasNFe().toUtf8() + '\n');
    gravados.sort();
    return gravados;
}

} // namespace tolv::fiscal
