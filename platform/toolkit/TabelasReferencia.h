#pragma once
// Public reference tables embedded in the program: the 27 UFs, the IBGE municipalities, the
// BACEN country table and the service list of Lei Complementar 116/2003.
//
// Each table is read from the program's resources the first time it is used (once, safe to
// call from several threads) and stays in memory until the program ends. Lookups by name
// ignore accents, letter case and repeated blanks.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

struct UnidadeFederativa
{
    int Codigo = 0;           // IBGE code (cUF), e.g. 35
    QString Sigla;            // "SP"
    QString Nome;             // "São Paulo"
    QString Regiao;           // "Sudeste"
    QString Capital;          // "São Paulo"
    int CodigoCapital = 0;    // IBGE code of the capital
    QString FusoHorario;      // IANA zone of the capital, e.g. "America/Sao_Paulo"
    int OffsetPadrao = 0;     // standard UTC offset of that zone, in seconds
    QString OutrosFusos;      // other zones inside the UF, as published (free text)
};

struct Municipio
{
    int Codigo = 0;           // 7-digit IBGE code
    QString Nome;             // official spelling, with accents
    QString UF;               // two letters
    int CodigoUF = 0;
};

struct Pais
{
    int Codigo = 0;           // BACEN code (cPais), e.g. 1058
    QString Nome;             // as published (upper case, mostly without accents)
    QDate InicioVigencia;
    QString Observacao;
};

struct ItemListaServico
{
    QString Codigo;           // "NN.NN", as written in cListServ
    QString Descricao;
    bool EnumeradoNoSchema = false; // one of the values enumerated by the NF-e schema
};

// UFs, in IBGE code order.
const QList<UnidadeFederativa>& TabelaUFs();
const UnidadeFederativa* BuscarUFPorCodigo(int codigo);
const UnidadeFederativa* BuscarUFPorSigla(QStringView sigla); // upper or lower case
const UnidadeFederativa* BuscarUFPorNome(QStringView nome);

// Municipalities, in IBGE code order.
const QList<Municipio>& TabelaMunicipios();
const Municipio* BuscarMunicipioPorCodigoIBGE(int codigo);
// Every municipality of that name (a name repeats across UFs); only those of `uf` when given.
QList<const Municipio*> BuscarMunicipiosPorNome(QStringView nome, QStringView uf = {});
// The municipality of that name in that UF, or nullptr.
const Municipio* BuscarMunicipioPorNome(QStringView nome, QStringView uf);

// Countries, in table order (by name).
const QList<Pais>& TabelaPaises();
const Pais* BuscarPaisPorCodigo(int codigo);
const Pais* BuscarPaisPorNome(QStringView nome);

// Service list items, in code order.
const QList<ItemListaServico>& TabelaListaServicos();
// Accepts "NN.NN", "NNNN" or the number without the dot and leading zero ("101" for 01.01).
const ItemListaServico* BuscarItemListaServico(QStringView codigo);
const ItemListaServico* BuscarItemListaServico(int codigoSemPonto);

} // namespace tolv::toolkit
