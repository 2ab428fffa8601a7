/*
 * Turns the text of an SQL script into a list of statements that ExecutarSql in CriadorBanco.cpp
 * sends one by one. Dividir picks the mode; teLinhaALinha and teFDScript share one gathering loop
 * and differ only in the lines that open a block, while teScriptMemo3 has a loop of its own that
 * knows no blocks. In the shared loop a depth counter fed with each kept line of a block tells its
 * last END from the inner ones. No state outlives a call.
 */
#include "app/banco/DivisorScript.h"

#include "platform/core/Errors.h"

#include <QStringList>

namespace tolv::app {

namespace {

// Follows the BEGIN/CASE ... END nesting of a PSQL body line by line, skipping string literals,
// quoted names and comments, so that only the END that closes the outermost BEGIN ends a block.
class ContadorBlocos
{
public:
    // Assigning a fresh object clears the open-comment and open-quote state along with the depth,
    // so nothing left over from one block affects the next.
    void Reiniciar() { *this = ContadorBlocos(); }
    int Profundidade() const { return profundidade_; }

    // Lines must come in script order, one call each: a comment or literal left open at the end of
    // one line is still skipped at the start of the next.
    void Ler(const QString& linha)
    {
        const int n = linha.size();
        int i = 0;
        while (i < n) {
            const QChar c = linha.at(i);
            if (emComentario_) {
                if (c == u'*' && i + 1 < n && linha.at(i + 1) == u'/') {
                    emComentario_ = false;
                    i += 2;
                } else {
                    ++i;
                }
                continue;
            }
            if (aspas_ != QChar()) {
                if (c == aspas_)
                    aspas_ = QChar(); // a doubled quote closes and reopens: same result
                ++i;
                continue;
            }
            if (c == u'-' && i + 1 < n && linha.at(i + 1) == u'-')
                return; // rest of the line is a comment
            if (c == u'/' && i + 1 < n && linha.at(i + 1) == u'*') {
                emComentario_ = true;
                i += 2;
                continue;
            }
            if (c == u'\'' || c == u'"') {
                aspas_ = c;
                ++i;
                continue;
            }
            if (ehLetraDePalavra(c)) {
                const int inicio = i;
                // The whole word is taken before comparing, so names such as END_DATE or BEGIN$1
                // don't change the depth.
                while (i < n && ehLetraDePalavra(linha.at(i)))
                    ++i;
                const QString palavra = linha.mid(inicio, i - inicio).toUpper();
                // CASE has to count because it is closed by the same END as BEGIN: BEGIN, CASE,
                // END, END gives depths 1, 2, 1, 0.
                if (palavra == u"BEGIN" || palavra == u"CASE")
                    ++profundidade_;
                else if (palavra == u"END")
                    --profundidade_;
                continue;
            }
            ++i;
        }
    }

private:
    static bool ehLetraDePalavra(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'$';
    }

    int profundidade_ = 0;
    bool emComentario_ = false;
    QChar aspas_;
};

// Expects a trimmed line. Only a line that starts with "--" is dropped; one that ends in a comment
// after its ";" is kept and doesn't close the statement.
bool Ignorada(const QString& linha)
{
    return linha.isEmpty() || linha.startsWith(QLatin1String("--"));
}

QString SemPontoEVirgulaFinal(QString sql)
{
    sql = sql.trimmed();
    if (sql.endsWith(u';'))
        sql.chop(1);
    return sql.trimmed();
}

// Matches only when COMMIT; is the whole statement. ExecutarSql commits once after all of a file's
// statements, so the script's own commits are left out.
bool EhCommit(const QString& texto)
{
    return texto.trimmed().toUpper() == QLatin1String("COMMIT;");
}

// The gathering shared by teLinhaALinha and teFDScript; `abreBloco` tells which lines open a
// block (trigger/execute block, or procedure).
template <typename AbreBloco>
QList<TComandoScript> DividirPorLinhas(const QString& script, AbreBloco abreBloco)
{
    QList<TComandoScript> comandos;
    QStringList buffer;
    bool bloco = false;
    ContadorBlocos contador;

    const QStringList linhas = script.split(u'\n');
    for (const QString& bruta : linhas) {
        const QString linha = bruta.trimmed();
        if (Ignorada(linha))
            continue;
        const QString maiuscula = linha.toUpper();
        // The opening words must stand together on one line. That line starts the buffer anew and
        // is itself counted below, so a BEGIN on it is included.
        if (abreBloco(maiuscula)) {
            bloco = true;
            buffer.clear();
            contador.Reiniciar();
        }
        buffer << linha;
        if (bloco)
            contador.Ler(linha);
        if (!linha.endsWith(u';'))
            continue;

        if (bloco) {
            // The counter has already read this line: with "BEGIN", "X = CASE", "END;", "END;" the
            // first "END;" leaves depth 1 and gathering goes on, the second reaches 0 and closes
            // the block.
            const bool fim = maiuscula == QLatin1String("END;") && contador.Profundidade() <= 0;
            const bool commit = maiuscula == QLatin1String("COMMIT;");
            if (!fim && !commit)
                continue;
            bloco = false;
            if (fim)
                comandos.append({SemPontoEVirgulaFinal(buffer.join(u'\n')), true});
            buffer.clear();
            continue;
        }

        const QString texto = buffer.join(u'\n');
        buffer.clear();
        if (texto.trimmed().isEmpty() || EhCommit(texto))
            continue;
        comandos.append({SemPontoEVirgulaFinal(texto), false});
    }
    // Lines left without their closing ";" are not a statement.
    return comandos;
}

} // namespace

QList<TComandoScript> TDivisorScript::Dividir(const QString& script, TTipoExecucao tipo)
{
    switch (tipo) {
    case TTipoExecucao::teLinhaALinha:
        return DividirLinhaALinha(script);
    case TTipoExecucao::teFDScript:
        return DividirFDScript(script);
    case TTipoExecucao::teScriptMemo3:
        return DividirScriptMemo(script);
    }
    // Reached only with a value outside the three enumerators; the result is then an empty list,
    // not an error.
    return {};
}

QList<TComandoScript> TDivisorScript::DividirLinhaALinha(const QString& script)
{
    // CREATE EXCEPTION is a one-line statement: it ends at its ";" like any other.
    return DividirPorLinhas(script, [](const QString& maiuscula) {
        return maiuscula.contains(QLatin1String("CREATE TRIGGER"))
            || maiuscula.contains(QLatin1String("EXECUTE BLOCK"));
    });
}

QList<TComandoScript> TDivisorScript::DividirFDScript(const QString& script)
{
    // A procedure script may go on to an EXECUTE BLOCK that puts the books in its new shape.
    return DividirPorLinhas(script, [](const QString& maiuscula) {
        // Both procedure forms are needed, since "CREATE OR ALTER PROCEDURE" doesn't contain
        // "CREATE PROCEDURE".
        return maiuscula.contains(QLatin1String("CREATE PROCEDURE"))
            || maiuscula.contains(QLatin1String("CREATE OR ALTER PROCEDURE"))
            || maiuscula.contains(QLatin1String("EXECUTE BLOCK"));
    });
}

QList<TComandoScript> TDivisorScript::DividirScriptMemo(const QString& script)
{
    QList<TComandoScript> comandos;
    QString texto;
    const QStringList linhas = script.split(u'\n');
    for (const QString& bruta : linhas) {
        const QString linha = bruta.trimmed();
        if (Ignorada(linha))
            continue;
        // Without the blank the last word of one line would run into the first of the next:
        // "INSERT INTO T (A)" and "VALUES (1);" become "INSERT INTO T (A) VALUES (1)".
        if (!texto.isEmpty() && !texto.endsWith(u' '))
            texto += u' ';
        texto += linha;
        if (!linha.endsWith(u';'))
            continue;
        const QString comando = texto.trimmed();
        texto.clear();
        if (EhCommit(comando))
            continue;
        comandos.append({SemPontoEVirgulaFinal(comando), false});
    }
    // Each finished statement empties the text, so whatever remains has no closing ";". Throwing
    // here discards the whole list, so the caller gets none of the script's statements.
    if (!texto.trimmed().isEmpty())
        throw core::Error(QStringLiteral("Comando SQL incompleto (falta ponto-e-vírgula no final): ")
                          + texto.trimmed().left(100));
    return comandos;
}

} // namespace tolv::app
