#pragma once
// How the postcode and company lookups turn the municipality of an answer into the program's own
// municipality id (MUNICIPIOS.COD_MUNIC). The table lives in the database, which this layer does
// not reach: the master-data layer registers the two queries at start-up. Without them both
// lookups still work and leave IDCidade at 0.
#include <QString>

#include <functional>

namespace tolv::net {

struct TLocalizadorMunicipio
{
    // COD_MUNIC of the row with that code, 0 when there is none. May raise on a database failure.
    std::function<int(int codigoIbge)> PorIBGE;
    // COD_MUNIC of the first row whose upper-case name and state are these (both given trimmed
    // and in upper case), 0 when there is none. May raise on a database failure.
    std::function<int(const QString& nomeMaiusculo, const QString& ufMaiuscula)> PorNome;
};

// The queries used by TCEPService and TCNPJService from now on (an empty value removes them).
void DefinirLocalizadorMunicipio(TLocalizadorMunicipio localizador);
TLocalizadorMunicipio LocalizadorMunicipio();

namespace detail {
// The two private municipality steps both services share, with their error texts.
int BuscarIDCidadePorIBGE(const QString& codigoIbge);
int BuscarIDCidadePorNome(const QString& nome, const QString& uf);
} // namespace detail

} // namespace tolv::net
