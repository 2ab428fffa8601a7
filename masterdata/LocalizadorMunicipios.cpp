/*
 * Looks up municipality codes in the MUNICIPIOS table and registers the two lookups with the net
 * layer, which can then call them without knowing the database. Each lookup runs in a read
 * transaction of its own and answers 0 when there is no match.
 */
#include "masterdata/LocalizadorMunicipios.h"

#include "app/sessao/DmConexao.h"
#include "app/banco/TransacaoPropria.h"
#include "platform/db/Query.h"
#include "platform/net/LocalizadorMunicipio.h"

namespace tolv::masterdata {

namespace {

// In effect an existence check: a code found in the table comes back unchanged.
int PorIBGE(int ACodigoIbge)
{
    return app::EmLeituraPropria(app::dmConexao().DBConexao(), [ACodigoIbge](db::Transaction& t) {
        db::Query q(t.database(), t, QStringLiteral("SELECT COD_MUNIC FROM MUNICIPIOS WHERE COD_MUNIC = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), ACodigoIbge);
        q.open();
        return q.eof() ? 0 : q.field(0).asInt();
    });
}

// Upper case is applied to the columns alone, so the name and state must arrive in upper case. If
// several rows match, the ordering makes the lowest code win each time.
int PorNome(const QString& ANome, const QString& AUF)
{
    return app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT FIRST 1 COD_MUNIC FROM MUNICIPIOS "
                                   "WHERE UPPER(NOME_MUNIC) = :NOME AND UPPER(UF) = :UF ORDER BY COD_MUNIC"));
        q.setString(QStringLiteral("NOME"), ANome);
        q.setString(QStringLiteral("UF"), AUF);
        q.open();
        return q.eof() ? 0 : q.field(0).asInt();
    });
}

} // namespace

void RegistrarLocalizadorMunicipios()
{
    // The order matters: the lookup by code comes first, the one by name second.
    net::DefinirLocalizadorMunicipio({&PorIBGE, &PorNome});
}

} // namespace tolv::masterdata
