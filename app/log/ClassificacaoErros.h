#pragma once
// How the error reporters tell exceptions apart: first by class (a class or any class derived from
// it), then by words in the message. The order of TClasseErro is the order of the tests.
// A memory access fault is a signal on Linux, not an exception: it never reaches these tests.
#include <QString>
#include <exception>

namespace tolv::app {

enum class TClasseErro {
    BancoDados,       // tolv::db::DatabaseError
    Conversao,        // tolv::core::ConversionError
    EntradaSaida,     // tolv::core::FileError, std::ios_base::failure, std::filesystem::filesystem_error
    Memoria,          // std::bad_alloc
    OperacaoInvalida, // tolv::core::InvalidOperation
    Argumento,        // tolv::core::ArgumentError
    Conexao,          // message holds "connection" or "conexão"
    TempoLimite,      // message holds "timeout"
    Permissao,        // message holds "permission" or "permissão"
    Outro
};

TClasseErro ClassificarErro(const std::exception& erro);
// The exception's message (the Portuguese text of our errors, what() of the others).
QString MensagemDoErro(const std::exception& erro);
// The exception's class name, readable ("tolv::db::DatabaseError").
QString NomeClasseErro(const std::exception& erro);

} // namespace tolv::app
