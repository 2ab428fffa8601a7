#include "app/configuracao/ParametrosConexao.h"

#include "platform/core/BasePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tolv::app {

namespace {

bool CaminhoWindows(const QString& aCaminho)
{
    return aCaminho.size() >= 2 && aCaminho[0].isLetter() && aCaminho[1] == QLatin1Char(':');
}

} // namespace

QString CaminhoBancoLocal(const QString& aConfigurado)
{
    const QString configurado = aConfigurado.trimmed();
    if (configurado.isEmpty())
        return configurado;
    const QString base = core::basePath();
    QString caminho = QString(configurado).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool windows = CaminhoWindows(caminho);
    if (!windows && QDir::isRelativePath(caminho))
        return QDir::cleanPath(QDir(base).filePath(caminho));
    if (windows) {
        // The program folder of a Windows computer is this base folder.
        try {
            caminho = core::mapProgramPath(configurado);
            if (QFileInfo(caminho).isFile())
                return caminho;
        } catch (const std::exception&) {
            // another folder of that computer: its last folders are looked for below
        }
    } else if (QFileInfo::exists(caminho)) {
        return caminho;
    }
    // Not there: under this base folder with its last one, two, ... names, as long as the folder
    // those names hung from is gone (a folder still there is another place, not a moved base).
    const QStringList nomes = QString(configurado).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype k = 1; k < nomes.size(); ++k) {
        const QString pasta = QStringLiteral("/") + nomes.mid(0, nomes.size() - k).join(QLatin1Char('/'));
        if (!windows && QFileInfo::exists(pasta))
            break;
        const QString sufixo = nomes.mid(nomes.size() - k).join(QLatin1Char('/'));
        const QString candidato = QDir::cleanPath(QDir(base).filePath(sufixo));
        if (QFileInfo(candidato).isFile())
            return candidato;
    }
    return caminho;
}

tolv::db::ConnectionParams ParametrosConexao(const TDadosBancoDados& ADados)
{
    tolv::db::ConnectionParams p;
    const bool local = ADados.TipoConexao.trimmed().isEmpty()
                       || ADados.TipoConexao.trimmed().compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0;
    if (!local)
        p.server = ADados.Endereco.trimmed();
    p.port = ADados.Porta > 0 ? ADados.Porta : 3050;
    p.database = local ? CaminhoBancoLocal(ADados.BancoDados) : ADados.BancoDados;
    if (!ADados.Usuario.isEmpty())
        p.user = ADados.Usuario;
    p.password = ADados.Senha;
    return p;
}

} // namespace tolv::app
