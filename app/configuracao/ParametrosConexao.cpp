#include "app/configuracao/ParametrosConexao.h"

namespace tolv::app {

tolv::db::ConnectionParams ParametrosConexao(const TDadosBancoDados& ADados)
{
    tolv::db::ConnectionParams p;
    const bool local = ADados.TipoConexao.trimmed().isEmpty()
                       || ADados.TipoConexao.trimmed().compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0;
    if (!local)
        p.server = ADados.Endereco.trimmed();
    p.port = ADados.Porta > 0 ? ADados.Porta : 3050;
    p.database = ADados.BancoDados;
    if (!ADados.Usuario.isEmpty())
        p.user = ADados.Usuario;
    p.password = ADados.Senha;
    return p;
}

} // namespace tolv::app
