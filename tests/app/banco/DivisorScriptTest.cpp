// The three ways of cutting an update script into statements.
#include "app/banco/DivisorScript.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using tolv::app::TComandoScript;
using tolv::app::TDivisorScript;
using tolv::app::TTipoExecucao;

namespace {

// One case of the parameterized suite: the script, cut in the mode given by tipo, must yield
// exactly the statements in esperado, in that order.
struct Caso
{
    const char* nome;
    TTipoExecucao tipo;
    const char* script;
    // Each expected statement carries its text without the closing semicolon, and Bloco, which is
    // true for those with a BEGIN ... END body (trigger, procedure, EXECUTE BLOCK).
    QList<TComandoScript> esperado;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Caso. Without it
// a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.nome; }

class DivisorScriptTest : public ::testing::TestWithParam<Caso> {};

TEST_P(DivisorScriptTest, CortaOsComandos)
{
    const Caso& caso = GetParam();
    const QList<TComandoScript> comandos = TDivisorScript::Dividir(QString::fromUtf8(caso.script), caso.tipo);
    // Must be an ASSERT: the loop indexes both lists by the size of the first, so a shorter
    // esperado would be read past its end.
    ASSERT_EQ(comandos.size(), caso.esperado.size());
    for (int i = 0; i < comandos.size(); ++i) {
        EXPECT_EQ(comandos[i].Sql.toStdString(), caso.esperado[i].Sql.toStdString()) << "comando " << i;
        EXPECT_EQ(comandos[i].Bloco, caso.esperado[i].Bloco) << "comando " << i;
    }
}

// Every semicolon here but two is a trap: inside the body, in a comment, in the literal 'END;' and
// after the END of a CASE on a line of its own. Only the last END; closes the trigger, and the
// index after it must come out as a second statement.
const char* const Gatilho =
    "CREATE TRIGGER TRG_X FOR T\n"
    "ACTIVE AFTER INSERT POSITION 0\n"
    "AS\n"
    "BEGIN\n"
    "  UPDATE P SET SALDO = NEW.SALDO;\n"
    "  IF (NEW.TIPO = 'E') THEN\n"
    "  BEGIN\n"
    "    UPDATE P SET DT = NEW.DT; -- ';' dentro do bloco\n"
    "  END\n"
    "  NEW.X = CASE NEW.TIPO\n"
    "    WHEN 'A' THEN 'END;'\n"
    "    ELSE 'B'\n"
    "  END;\n"
    "END;\n"
    "CREATE INDEX IX ON T (A);\n";

// Lines come out without indentation or \r, joined by a line break, or by a single space in
// teScriptMemo3. Comments and blank lines ahead of a statement go, as does COMMIT in either case.
// In the line by line mode a tail without its semicolon is left out: VALUES (3) does not appear in
// the result.
INSTANTIATE_TEST_SUITE_P(
    Modos, DivisorScriptTest,
    ::testing::Values(
        Caso{"linha_a_linha_multilinha", TTipoExecucao::teLinhaALinha,
             "-- comentario\n\nALTER TABLE T\n   ADD C INTEGER,\n   ADD D INTEGER;\r\nCREATE INDEX I ON T (C);\n",
             {{"ALTER TABLE T\nADD C INTEGER,\nADD D INTEGER", false}, {"CREATE INDEX I ON T (C)", false}}},
        Caso{"linha_a_linha_gatilho_com_end_interno", TTipoExecucao::teLinhaALinha, Gatilho,
             {{"CREATE TRIGGER TRG_X FOR T\nACTIVE AFTER INSERT POSITION 0\nAS\nBEGIN\n"
               "UPDATE P SET SALDO = NEW.SALDO;\nIF (NEW.TIPO = 'E') THEN\nBEGIN\n"
               "UPDATE P SET DT = NEW.DT; -- ';' dentro do bloco\nEND\nNEW.X = CASE NEW.TIPO\n"
               "WHEN 'A' THEN 'END;'\nELSE 'B'\nEND;\nEND",
               true},
              {"CREATE INDEX IX ON T (A)", false}}},
        Caso{"linha_a_linha_commit_e_resto_sem_ponto_e_virgula", TTipoExecucao::teLinhaALinha,
             "INSERT INTO T VALUES (1);\ncommit;\nINSERT INTO T VALUES (2);\nINSERT INTO T\nVALUES (3)\n",
             {{"INSERT INTO T VALUES (1)", false}, {"INSERT INTO T VALUES (2)", false}}},
        Caso{"linha_a_linha_execute_block_e_excecao", TTipoExecucao::teLinhaALinha,
             "CREATE EXCEPTION E_X 'Falhou';\nEXECUTE BLOCK AS\nBEGIN\n  IF (1 = 1) THEN\n  BEGIN\n"
             "    EXECUTE STATEMENT 'ALTER TABLE T DROP C';\n  END\nEND;\nUPDATE T SET A = 1;\n",
             {{"CREATE EXCEPTION E_X 'Falhou'", false},
              {"EXECUTE BLOCK AS\nBEGIN\nIF (1 = 1) THEN\nBEGIN\nEXECUTE STATEMENT 'ALTER TABLE T DROP C';\nEND\nEND",
               true},
              {"UPDATE T SET A = 1", false}}},
        Caso{"fdscript_procedimento", TTipoExecucao::teFDScript,
             "CREATE OR ALTER PROCEDURE P (A INTEGER)\nRETURNS (R INTEGER)\nAS\nBEGIN\n"
             "  R = CASE WHEN A > 0 THEN 1 ELSE 0\n  END;\n  SUSPEND;\nEND;\n"
             "GRANT EXECUTE ON PROCEDURE P\n  TO SYSDBA;\nCOMMIT;\n",
             {{"CREATE OR ALTER PROCEDURE P (A INTEGER)\nRETURNS (R INTEGER)\nAS\nBEGIN\n"
               "R = CASE WHEN A > 0 THEN 1 ELSE 0\nEND;\nSUSPEND;\nEND",
               true},
              {"GRANT EXECUTE ON PROCEDURE P\nTO SYSDBA", false}}},
        Caso{"fdscript_procedimento_e_execute_block", TTipoExecucao::teFDScript,
             "CREATE OR ALTER PROCEDURE P AS\nBEGIN\n  EXIT;\nEND;\nEXECUTE BLOCK AS\nDECLARE VARIABLE N INTEGER = 1;\n"
             "BEGIN\n  WHILE (N > 0) DO\n  BEGIN\n    UPDATE T SET A = 1 WHERE A IS NULL ROWS 1;\n    N = ROW_COUNT;\n  END\n"
             "END;\nUPDATE T SET B = 2;\n",
             {{"CREATE OR ALTER PROCEDURE P AS\nBEGIN\nEXIT;\nEND", true},
              {"EXECUTE BLOCK AS\nDECLARE VARIABLE N INTEGER = 1;\nBEGIN\nWHILE (N > 0) DO\nBEGIN\n"
               "UPDATE T SET A = 1 WHERE A IS NULL ROWS 1;\nN = ROW_COUNT;\nEND\nEND",
               true},
              {"UPDATE T SET B = 2", false}}},
        Caso{"memo_linhas_unidas_com_espaco", TTipoExecucao::teScriptMemo3,
             "-- dados\nINSERT INTO T (A,\n   B) VALUES (1,\n 'x');\nCOMMIT;\nINSERT INTO T (A, B) VALUES (2, 'y');\n",
             {{"INSERT INTO T (A, B) VALUES (1, 'x')", false}, {"INSERT INTO T (A, B) VALUES (2, 'y')", false}}}));

TEST(DivisorScriptMemo, UltimoComandoSemPontoEVirgulaRecusaOScript)
{
    // 155 characters long: 33 before the run of z, 120 of z and 2 to close. That is more than the
    // message quotes, so the cut is tested as well.
    const QString segundo = QStringLiteral("INSERT INTO T (A, B) VALUES (2, '") + QString(120, u'z') + u'\'' + u')';
    try {
        TDivisorScript::DividirScriptMemo(QStringLiteral("INSERT INTO T (A) VALUES (1);\n") + segundo + u'\n');
        // Reached only when nothing was thrown. FAIL records the failure and returns, so the
        // handler below does not catch it.
        FAIL() << "esperava a recusa";
    } catch (const tolv::core::Error& e) {
        // The quote stops at 100 characters, here the 33 of the opening and 67 of z. The complete
        // first INSERT does not save the script; the refusal covers the whole of it.
        EXPECT_EQ(e.message(),
                  QStringLiteral("Comando SQL incompleto (falta ponto-e-vírgula no final): ") + segundo.left(100));
    }
}

} // namespace
