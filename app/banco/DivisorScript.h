#pragma once
// Cutting SQL scripts into the statements the server runs one at a time.
//
// The schema updates (and the base schema of a new database) are multi-line texts. Each is cut
// by one of three modes, TTipoExecucao:
//  - teLinhaALinha: statements gathered line by line; a statement runs when its last line ends
//    with ";". "CREATE TRIGGER" and "EXECUTE BLOCK" open a block that runs whole when its closing
//    "END;" line is reached, whatever ";" lines it holds. "COMMIT;" is never run.
//  - teFDScript: the same gathering, with "CREATE PROCEDURE" / "CREATE OR ALTER PROCEDURE" and
//    "EXECUTE BLOCK" opening the block; for procedure scripts.
//  - teScriptMemo3: long data scripts; the lines of a statement are joined with one blank and a
//    statement ends at a line ending with ";". A last statement without its ";" is refused.
// In every mode empty lines and lines beginning with "--" are skipped, and the closing "END;" of
// a block is the one that closes its outermost BEGIN: an inner "END;" line (the end of a CASE
// expression) does not cut the block. The statements come back without their final ";".
#include <QList>
#include <QString>

namespace tolv::app {

enum class TTipoExecucao { teLinhaALinha, teFDScript, teScriptMemo3 };

struct TComandoScript
{
    QString Sql;        // the statement as sent to the server, without the final ";"
    bool Bloco = false; // a trigger, block or procedure gathered as one unit
};

class TDivisorScript
{
public:
    static QList<TComandoScript> Dividir(const QString& script, TTipoExecucao tipo);

    static QList<TComandoScript> DividirLinhaALinha(const QString& script);
    static QList<TComandoScript> DividirFDScript(const QString& script);
    // Raises core::Error "Comando SQL incompleto (falta ponto-e-vírgula no final): " followed by
    // the first 100 characters when the last statement has no ";".
    static QList<TComandoScript> DividirScriptMemo(const QString& script);
};

} // namespace tolv::app
