/*
 * Turns the server settings typed in the dialog into the values that are stored and connected
 * with. Gravar and ParametrosTeste both start from dadosDaTela, so the file and the test get the
 * same port and connection kind from the same text. They part at the user and password, where the
 * test falls back on the stored values.
 */
#include "masterdata/ConfiguracaoServidor.h"

#include "app/configuracao/InfFile.h"
#include "app/configuracao/ParametrosConexao.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QFileInfo>

namespace tolv::masterdata {

namespace {

const QString Parametros = QStringLiteral("PARAMETROS");
const QString Usuario = QStringLiteral("Usuario");
constexpr int PortaPadrao = 3050;

app::TDadosBancoDados dadosDaTela(const TDadosTelaServidor& ADados)
{
    app::TDadosBancoDados dados;
    dados.Endereco = ADados.Servidor;
    dados.BancoDados = ADados.BancoDados;
    dados.Porta = TConfiguracaoServidor::PortaDoTexto(ADados.Porta);
    dados.TipoConexao = TConfiguracaoServidor::TipoConexaoDoServidor(ADados.Servidor);
    return dados;
}

} // namespace

QString TConfiguracaoServidor::TipoConexaoDoServidor(const QString& AServidor)
{
    const QString servidor = AServidor.trimmed();
    if (servidor.isEmpty() || servidor.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || servidor == QLatin1String("127.0.0.1"))
        return QStringLiteral("LOCAL");
    return QStringLiteral("REDE");
}

int TConfiguracaoServidor::PortaDoTexto(const QString& APorta)
{
    bool numero = false;
    // Empty text, letters and numbers too large for an int all fail toInt and give 3050; " 3051 "
    // gives 3051.
    const int porta = APorta.trimmed().toInt(&numero);
    return numero ? porta : PortaPadrao;
}

void TConfiguracaoServidor::Gravar(app::TInfFile& AInfFile, const TDadosTelaServidor& ADados)
{
    AInfFile.GravarConfigBancoDados(dadosDaTela(ADados));
    const QString usuario = ADados.Usuario.trimmed();
    if (!usuario.isEmpty())
        AInfFile.GravarItemINI(Parametros, Usuario, usuario);
}

db::ConnectionParams TConfiguracaoServidor::ParametrosTeste(const TDadosTelaServidor& ADados,
                                                            const app::TDadosBancoDados& AGravados)
{
    app::TDadosBancoDados dados = dadosDaTela(ADados);
    dados.Usuario = ADados.Usuario.trimmed().isEmpty() ? AGravados.Usuario : ADados.Usuario.trimmed();
    // Unlike the user, the password is not trimmed, since blanks may belong to it.
    dados.Senha = ADados.Senha.isEmpty() ? AGravados.Senha : ADados.Senha;
    return app::ParametrosConexao(dados);
}

void TConfiguracaoServidor::TestarConexao(const db::ConnectionParams& AParametros)
{
    // Checked before attaching so that a missing file gets its own message. Only an embedded
    // database is a file this machine must be able to see.
    if (AParametros.isEmbedded() && !QFileInfo(AParametros.database).isFile())
        throw core::FileError(QStringLiteral("Banco de dados não encontrado: \"%1\".").arg(AParametros.database));
    auto conexao = db::Database::attach(AParametros);
    conexao->disconnect();
}

} // namespace tolv::masterdata
