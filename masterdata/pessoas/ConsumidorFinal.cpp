/*
 * Asks whether CAD_CLIENTES holds a row and inserts the counter-sale customer, each in a
 * transaction of its own; Inserir does not look for an existing row, so the caller asks
 * ExisteCliente first, or a second call may add a second customer.
 */
#include "masterdata/pessoas/ConsumidorFinal.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DadosEmpresa.h"
#include "platform/db/Query.h"

#include <QDate>

namespace tolv::masterdata {

bool TConsumidorFinal::ExisteCliente(db::Database& ABanco)
{
    return app::EmLeituraPropria(ABanco, [](db::Transaction& t) {
        db::Query q(t.database(), t, QStringLiteral("SELECT FIRST 1 1 FROM CAD_CLIENTES"));
        q.open();
        return !q.eof();
    });
}

void TConsumidorFinal::Inserir(db::Database& ABanco, const app::TDadosEmpresa& AEmpresa)
{
    app::EmTransacaoPropria(ABanco, [&](db::Transaction& t) {
        // CODIGO is not in the list, so the database has to supply it. CPF_CNPJ is left out too:
        // this row goes in by SQL, past the form's checks that demand a CPF of a 'FISICA'
        // customer.
        db::Query q(t.database(), t,
                    QStringLiteral(
                        "INSERT INTO CAD_CLIENTES (TIPO, NOME, NOME_FANTASIA, ATIVO, DATACADASTRO, END_IDCIDADE, "
                        "END_CIDADE, END_IDUF, END_UF, BLOQUEADO, CONTRIBUINTE_ICMS, PROTESTO, CREDITO_LIMITE, "
                        "CREDITO_DISPONIVEL, CREDITO_UTILIZADO) VALUES ('FISICA', :NOME, :NOME, 'SIM', :HOJE, "
                        ":IDCIDADE, :CIDADE, :IDUF, :UF, 'NAO', '9', 'NAO', 0, 0, 0)"));
        q.setString(QStringLiteral("NOME"), QStringLiteral("CONSUMIDOR FINAL"));
        q.setDate(QStringLiteral("HOJE"), QDate::currentDate());
        q.setInt(QStringLiteral("IDCIDADE"), AEmpresa.END_IDCIDADE);
        q.setString(QStringLiteral("CIDADE"), AEmpresa.END_CIDADE);
        q.setInt(QStringLiteral("IDUF"), AEmpresa.END_IDUF);
        q.setString(QStringLiteral("UF"), AEmpresa.END_UF);
        q.execute();
    });
}

} // namespace tolv::masterdata
