#pragma once
// The customer "CONSUMIDOR FINAL" that the point of sale sells to when no customer is named: an
// empty customer table gets it, in the session company's municipality and state.
namespace tolv::db { class Database; }
namespace tolv::app { class TDadosEmpresa; }

namespace tolv::masterdata {

class TConsumidorFinal
{
public:
    // Whether the table holds any customer (reads one row at most, however large the table).
    static bool ExisteCliente(db::Database& ABanco);
    // Inserts the customer in a transaction of its own: type 'FISICA', name and trade name
    // "CONSUMIDOR FINAL", active, registered today, the company's END_IDCIDADE, END_CIDADE, END_IDUF
    // and END_UF, not blocked, not an ICMS taxpayer ('9'), no protest, no credit.
    static void Inserir(db::Database& ABanco, const app::TDadosEmpresa& AEmpresa);
};

} // namespace tolv::masterdata
