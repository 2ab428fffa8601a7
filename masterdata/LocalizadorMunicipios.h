#pragma once
// The municipality lookups of the postcode and company-registry services (platform/net): the
// program's municipality id (MUNICIPIOS.COD_MUNIC) by IBGE code and by name and state, read on the
// program's connection. The start-up registers them once the connection exists.
namespace tolv::masterdata {

// Hands both queries to net::DefinirLocalizadorMunicipio. Each runs in a read transaction of its
// own on dmConexao().
void RegistrarLocalizadorMunicipios();

} // namespace tolv::masterdata
