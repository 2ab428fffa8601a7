// The program's numbered schema update steps.
//
// A new database is created with the base schema (app/schema, see CriadorBanco.cpp) at version
// "001"; every later change of the data model is a step of this list, applied at start-up by
// TAtualizacaoBanco. Rules for a step:
//  - versions ascend from 2; a number may be skipped (it is then never applied); at most 99 steps;
//  - a step and its version row commit in one transaction, so a step runs exactly once; a step
//    must not read or write, in the same step, a table it creates or a column it adds (Firebird
//    makes new metadata usable for data only after the commit): split such work into two steps;
//  - the script's mode (TTipoExecucao) decides how it is cut into statements (DivisorScript.h);
//  - Firebird 3 syntax only, and object names of at most 31 characters.
#include "app/AtualizacaoBanco.h"

namespace tolv::app {

QList<TAtualizacaoInfo> AtualizacoesSistema()
{
    return {};
}

} // namespace tolv::app
