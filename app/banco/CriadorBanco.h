#pragma once
// Creation of a new database: the file, the base schema with its seed data (version "001"), then
// every numbered update step (TAtualizacaoBanco). See CriadorBanco.cpp for where the base schema
// lives and how its files are named and run.
#include "app/banco/AtualizacaoBanco.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace tolv::db {
class Database;
struct ConnectionParams;
} // namespace tolv::db

namespace tolv::app {

class TCriadorBanco
{
public:
    // Creates the database of `params` (for a local file, its folder too), runs the base schema
    // and the update steps, and returns it attached. A failure drops the half-made database and
    // raises the error.
    static std::unique_ptr<db::Database> CriarBanco(const db::ConnectionParams& params,
                                                    const TAtualizacaoBanco::Informar& informar = {});
    // The same with another list of update steps in place of the program's.
    static std::unique_ptr<db::Database> CriarBanco(const db::ConnectionParams& params,
                                                    const QList<TAtualizacaoInfo>& atualizacoes,
                                                    const TAtualizacaoBanco::Informar& informar = {});

    // Runs the base schema on an empty database, each file in a transaction of its own.
    static void ExecutarEsquemaBase(db::Database& db);

    // The base schema's files (resource paths), in the order they run.
    static QStringList ArquivosEsquemaBase();

    // A digest of everything that shapes a new database (base schema files and update steps):
    // two programs with the same digest create the same database.
    static QByteArray AssinaturaEsquema();
};

} // namespace tolv::app
