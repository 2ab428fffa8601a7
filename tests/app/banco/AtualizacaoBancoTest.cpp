// The schema updater on a real database: versions, one transaction per step, failures, the modes.
#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/CriadorBanco.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

using namespace tolv;
using app::TAtualizacaoBanco;
using app::TAtualizacaoInfo;
using app::TTipoExecucao;

namespace {

// The helpers read and write through short transactions of their own, so a test sees what the
// updater committed and not its pending work. The messages the updater sends are collected in
// mensagens, in the order they came.
class AtualizacaoBancoTest : public test::AppDatabaseTest
{
protected:
    struct Mensagem
    {
        QString texto, titulo;
    };

    // The callback captures this, so an updater built with it must not outlive the fixture.
    TAtualizacaoBanco::Informar anotar()
    {
        return [this](const QString& texto, const QString& titulo) { mensagens.append({texto, titulo}); };
    }

    // A new updater is built for each call, so calling this twice with one list stands for two
    // program starts: the second has to find its place from the version stored in the database.
    void executar(const QList<TAtualizacaoInfo>& passos)
    {
        TAtualizacaoBanco(db(), passos, anotar()).ExecutarAtualizacoes();
    }

    // Returns the first column of the first row. No row gives a null QVariant, which the wrappers
    // below turn into an empty string or 0, so a missing row and a zero count look alike to
    // contar.
    QVariant valor(const QString& sql)
    {
        db::Transaction t(db());
        t.start();
        db::Query q(db(), t, sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }

    QString versao() { return valor("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'").toString(); }
    QString observacoes() { return valor("SELECT OBSERVACOES FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'").toString(); }
    bool tabelaExiste(const QString& nome)
    {
        // Firebird stores unquoted names in upper case, so nome must be given in upper case to
        // match. It is spliced into the SQL as text.
        return valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(nome))
                   .toInt() > 0;
    }
    int contar(const QString& sql) { return valor(sql).toInt(); }

    // Takes text and not a number so that a test can also store something that is no version, such
    // as "abc". Without the commit the updater's transactions would not see the change.
    void definirVersao(const QString& texto)
    {
        db::Transaction t(db());
        t.start();
        db::Query q(db(), t, "UPDATE CONFIG_VERSAO SET VERSAO_BANCO = :V WHERE ATIVO = 'SIM'");
        q.setString("V", texto);
        q.execute();
        t.commit();
    }

    // The copied database has every program step applied; the tests that run step lists of
    // their own start it again from the base version.
    void comoVersaoInicial() { definirVersao(QStringLiteral("001")); }

    QList<Mensagem> mensagens;
};

TEST_F(AtualizacaoBancoTest, BancoNovoChegaAVersaoMaisRecente)
{
    const QList<TAtualizacaoInfo> passos = app::AtualizacoesSistema();
    EXPECT_EQ(versao(), TAtualizacaoBanco::FormatarVersao(TAtualizacaoBanco::VersaoMaisRecente()));
    // With an empty step list the version row keeps the text of the initial setup. Otherwise it
    // carries the description of the step applied last, which is why the list has to end with its
    // highest version.
    EXPECT_EQ(observacoes(), passos.isEmpty() ? QStringLiteral("Configuração inicial do sistema")
                                              : passos.last().Descricao);
    EXPECT_EQ(valor("SELECT VERSAO_SISTEMA FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'").toString(), "6.0.1.0");

    // A second start applies nothing.
    TAtualizacaoBanco(db(), anotar()).ExecutarAtualizacoes();
    EXPECT_EQ(versao(), TAtualizacaoBanco::FormatarVersao(TAtualizacaoBanco::VersaoMaisRecente()));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONFIG_VERSAO"), 1);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(AtualizacaoBancoTest, AplicaOsPassosPendentesEmOrdemUmaVezSo)
{
    comoVersaoInicial();
    // Counts the runs of the action attached to step 3. That step's INSERT spans two lines, so it
    // also shows that the script mode collects lines up to the semicolon.
    int acoes = 0;
    const QList<TAtualizacaoInfo> passos{
        {2, "CREATE TABLE T_PASSO2 (ID INTEGER);", "Passo dois", TTipoExecucao::teLinhaALinha},
        {3, "INSERT INTO CAD_GRUPO (DESCRICAO)\n  VALUES ('PASSO 3');", "Passo três", TTipoExecucao::teScriptMemo3,
         [&] { ++acoes; }},
    };
    executar(passos);
    EXPECT_EQ(versao(), "003");
    EXPECT_EQ(observacoes(), "Passo três");
    EXPECT_TRUE(tabelaExiste("T_PASSO2"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAD_GRUPO WHERE DESCRICAO = 'PASSO 3'"), 1);
    EXPECT_EQ(acoes, 1);

    // The stored version is now 3, so both steps are skipped. If step 3 ran again, there would be
    // a second 'PASSO 3' row and acoes would be 2.
    executar(passos);
    EXPECT_EQ(versao(), "003");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAD_GRUPO WHERE DESCRICAO = 'PASSO 3'"), 1);
    EXPECT_EQ(acoes, 1);
}

TEST_F(AtualizacaoBancoTest, PulaNumeroAusenteEComecaDepoisDaVersaoGravada)
{
    QList<TAtualizacaoInfo> passos;
    for (int v : {2, 3, 4, 6})
        passos.append({v, QStringLiteral("CREATE TABLE T_V%1 (ID INTEGER);").arg(v), QStringLiteral("v%1").arg(v),
                       TTipoExecucao::teLinhaALinha});
    // With 4 stored, steps 2, 3 and 4 are passed over and the run goes from 4 straight to 6, since
    // the list has no 5. The missing T_V4 shows that the stored version itself is not repeated.
    definirVersao("004");
    executar(passos);
    EXPECT_EQ(versao(), "006");
    EXPECT_FALSE(tabelaExiste("T_V4"));
    EXPECT_TRUE(tabelaExiste("T_V6"));

    // A database already past every step runs none.
    definirVersao("040");
    passos.append({8, "CREATE TABLE T_V8 (ID INTEGER);", "v8", TTipoExecucao::teLinhaALinha});
    executar(passos);
    EXPECT_EQ(versao(), "040");
    EXPECT_FALSE(tabelaExiste("T_V8"));
}

TEST_F(AtualizacaoBancoTest, PassoComFalhaNaoDeixaNadaEOProximoInicioRecomecaNele)
{
    comoVersaoInicial();
    const TAtualizacaoInfo dois{2, "CREATE TABLE T_DOIS (ID INTEGER);", "Passo dois", TTipoExecucao::teLinhaALinha};
    // The first two statements are valid and the third fails, so the checks below can tell a
    // rollback of the whole step from a stop at the failing statement.
    const TAtualizacaoInfo tresComFalha{
        3, "CREATE TABLE T_TRES (ID INTEGER);\nALTER TABLE CAD_GRUPO ADD COLUNA_TRES INTEGER;\nDROP TABLE NAO_EXISTE;",
        "Passo três", TTipoExecucao::teLinhaALinha};
    try {
        executar({dois, tresComFalha});
        FAIL() << "esperava a falha do passo 3";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Erro na atualização para versão 3: ")) << e.message().toStdString();
    }
    // Step 2 was committed in its own transaction before step 3 began, so its table and version
    // survive the failure that undoes step 3.
    EXPECT_EQ(versao(), "002");
    EXPECT_EQ(observacoes(), "Passo dois");
    EXPECT_TRUE(tabelaExiste("T_DOIS"));
    EXPECT_FALSE(tabelaExiste("T_TRES"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'COLUNA_TRES'"), 0);
    // A failing step is reported twice: first by the step, then by the run as a whole, which puts
    // "ERRO: " before the same text.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0].titulo, "Erro na atualização");
    EXPECT_TRUE(mensagens[0].texto.startsWith("Erro na atualização para versão 3: "));
    EXPECT_EQ(mensagens[1].titulo, "ERRO");
    EXPECT_EQ(mensagens[1].texto, "ERRO: " + mensagens[0].texto);

    // Step 2 is in the list again but is skipped because 2 is the stored version. The corrected
    // step 3 is the one that runs.
    const TAtualizacaoInfo tres{3, "CREATE TABLE T_TRES (ID INTEGER);", "Passo três", TTipoExecucao::teLinhaALinha};
    executar({dois, tres});
    EXPECT_EQ(versao(), "003");
    EXPECT_TRUE(tabelaExiste("T_TRES"));
}

TEST_F(AtualizacaoBancoTest, ScriptDeDadosIncompletoNaoGravaNada)
{
    comoVersaoInicial();
    // The first INSERT is complete and the second lacks its semicolon. The count of 0 below shows
    // that the good statement is not kept either.
    const TAtualizacaoInfo passo{2,
                                 "INSERT INTO CAD_GRUPO (DESCRICAO) VALUES ('A');\n"
                                 "INSERT INTO CAD_GRUPO (DESCRICAO) VALUES ('B')",
                                 "Dados", TTipoExecucao::teScriptMemo3};
    EXPECT_THROW(executar({passo}), core::Error);
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens[0].texto, "Erro na atualização para versão 2: Comando SQL incompleto (falta ponto-e-vírgula "
                                  "no final): INSERT INTO CAD_GRUPO (DESCRICAO) VALUES ('B')");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAD_GRUPO"), 0);
    EXPECT_EQ(versao(), "001");
}

TEST_F(AtualizacaoBancoTest, ErroDoServidorNoScriptDeDadosTrazOComando)
{
    comoVersaoInicial();
    const TAtualizacaoInfo passo{2, "INSERT INTO CAD_GRUPO (NAO_EXISTE) VALUES (1);", "Dados",
                                 TTipoExecucao::teScriptMemo3};
    try {
        executar({passo});
        FAIL();
    } catch (const core::Error& e) {
        // The message is built in layers: the version, the execution error, the server's own text,
        // then the SQL without its semicolon and followed by "...". The server's text in the
        // middle is left unchecked.
        EXPECT_TRUE(e.message().startsWith("Erro na atualização para versão 2: Erro ao executar comando SQL:\r\n"));
        EXPECT_TRUE(e.message().endsWith(
            "\r\n\r\nSQL (primeiros 500 caracteres):\r\nINSERT INTO CAD_GRUPO (NAO_EXISTE) VALUES (1)..."))
            << e.message().toStdString();
    }
}

TEST_F(AtualizacaoBancoTest, VersaoQueNaoEhNumeroParaSemAplicarNada)
{
    definirVersao("abc");
    const QList<TAtualizacaoInfo> passos{{2, "CREATE TABLE T_NUNCA (ID INTEGER);", "x", TTipoExecucao::teLinhaALinha}};
    try {
        executar(passos);
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.message().contains("VERSAO_BANCO = \"abc\"")) << e.message().toStdString();
    }
    EXPECT_FALSE(tabelaExiste("T_NUNCA"));
    EXPECT_EQ(versao(), "abc");
    // The run stops before it reaches a step, so there is one message here and not the two that a
    // failing step produces.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, "ERRO");
}

TEST_F(AtualizacaoBancoTest, SemLinhaAtivaGravaAVersaoInicialEAplicaTudo)
{
    {
        db::Transaction t(db());
        t.start();
        db::Query(db(), t, "DELETE FROM CONFIG_VERSAO").execute();
        t.commit();
    }
    TAtualizacaoBanco atualizacao(db(), QList<TAtualizacaoInfo>{}, anotar());
    // Without an active row the version reads 0. The run then writes the base row, and the same
    // updater object reads 1 afterwards, so the value is not kept from the first call.
    EXPECT_EQ(atualizacao.ObterVersaoBanco(), 0);
    atualizacao.ExecutarAtualizacoes();
    EXPECT_EQ(versao(), "001");
    EXPECT_EQ(observacoes(), "Configuração inicial do sistema");
    EXPECT_EQ(atualizacao.ObterVersaoBanco(), 1);

    executar({{2, "CREATE TABLE T_DOIS (ID INTEGER);", "Passo dois", TTipoExecucao::teLinhaALinha}});
    EXPECT_EQ(versao(), "002");
}

TEST_F(AtualizacaoBancoTest, ModosToleramOsErrosPrevistos)
{
    comoVersaoInicial();
    // teLinhaALinha: an object that already exists, an exception created again and a trigger
    // block that drops a missing trigger do not stop the step; a trigger whose body holds inner
    // "END;" lines is created whole.
    const QString linhaALinha = QStringLiteral(
        "CREATE TABLE CAD_GRUPO (ID INTEGER);\n"
        "CREATE EXCEPTION E_PASSO 'falhou';\n"
        "CREATE EXCEPTION E_PASSO 'falhou';\n"
        "EXECUTE BLOCK AS\nBEGIN\n  EXECUTE STATEMENT 'DROP TRIGGER NAO_EXISTE';\nEND;\n"
        "CREATE TRIGGER TRG_GRUPO_PASSO FOR CAD_GRUPO\nACTIVE BEFORE INSERT POSITION 5\nAS\nBEGIN\n"
        "  NEW.UNIDADE_PADRAO = CASE WHEN NEW.DESCRICAO = 'KG' THEN 'KG'\n    ELSE 'CX'\n  END;\n"
        "  IF (NEW.ORDEM_EXIBICAO IS NULL) THEN\n  BEGIN\n    NEW.ORDEM_EXIBICAO = 7;\n  END\nEND;\n");
    // teFDScript: a missing procedure dropped; a procedure with inner "END;" created whole.
    const QString procedimentos = QStringLiteral(
        "DROP PROCEDURE NAO_EXISTE;\n"
        "CREATE OR ALTER PROCEDURE SP_PASSO (A INTEGER)\nRETURNS (R VARCHAR(10))\nAS\nBEGIN\n"
        "  R = CASE WHEN A > 0 THEN 'POSITIVO'\n    ELSE 'OUTRO'\n  END;\n  SUSPEND;\nEND;\n"
        "GRANT EXECUTE ON PROCEDURE SP_PASSO TO SYSDBA;\n");
    executar({{2, linhaALinha, "Gatilho", TTipoExecucao::teLinhaALinha},
              {3, procedimentos, "Procedimento", TTipoExecucao::teFDScript}});
    EXPECT_EQ(versao(), "003");
    EXPECT_TRUE(mensagens.isEmpty());

    // The insert and both reads share this transaction, so the trigger's work is visible without a
    // commit. The NULL order takes the trigger's IF branch and becomes 7, 'KG' takes the first
    // CASE branch, and 5 > 0 gives 'POSITIVO'.
    db::Transaction t(db());
    t.start();
    db::Query(db(), t, "INSERT INTO CAD_GRUPO (DESCRICAO, ORDEM_EXIBICAO) VALUES ('KG', NULL)").execute();
    db::Query g(db(), t, "SELECT UNIDADE_PADRAO, ORDEM_EXIBICAO FROM CAD_GRUPO");
    g.open();
    EXPECT_EQ(g.field(0).asString(), "KG");
    EXPECT_EQ(g.field(1).asInt(), 7);
    db::Query p(db(), t, "SELECT R FROM SP_PASSO(5)");
    p.open();
    EXPECT_EQ(p.field(0).asString(), "POSITIVO");
}

TEST_F(AtualizacaoBancoTest, ErroForaDasToleranciasParaOPasso)
{
    comoVersaoInicial();
    // A block that fails for another reason than a dropped trigger stops the step.
    const TAtualizacaoInfo passo{2, "EXECUTE BLOCK AS\nBEGIN\n  EXECUTE STATEMENT 'DROP TABLE NAO_EXISTE';\nEND;\n",
                                 "Bloco", TTipoExecucao::teLinhaALinha};
    // The block has the same shape as the tolerated one in the test above, but it drops a table
    // and not a trigger.
    EXPECT_THROW(executar({passo}), core::Error);
    EXPECT_EQ(versao(), "001");
}

TEST_F(AtualizacaoBancoTest, ExecutoresAvulsosUsamTransacaoPropria)
{
    TAtualizacaoBanco atualizacao(db(), QList<TAtualizacaoInfo>{});
    atualizacao.ExecutarScriptMemo("INSERT INTO CAD_GRUPO (DESCRICAO) VALUES ('UM');\n"
                                   "INSERT INTO CAD_GRUPO (DESCRICAO) VALUES ('DOIS');");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAD_GRUPO"), 2);
    // The first INSERT is valid and the second names a missing table. The count staying at 2 shows
    // that the script is undone as a unit, and the error arrives as the database's own type.
    EXPECT_THROW(atualizacao.ExecutarScriptTriggers("INSERT INTO CAD_GRUPO (DESCRICAO) VALUES ('TRES');\n"
                                                    "INSERT INTO NAO_EXISTE VALUES (1);"),
                 db::DatabaseError);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAD_GRUPO"), 2);
}

TEST_F(AtualizacaoBancoTest, ConexaoFechada)
{
    db().disconnect();
    TAtualizacaoBanco atualizacao(db(), QList<TAtualizacaoInfo>{}, anotar());
    try {
        atualizacao.ExecutarAtualizacoes();
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), "Conexão com banco de dados não está ativa");
    }
    // The thrown text is the bare message, while the one passed to the callback has the "ERRO: "
    // prefix.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].texto, "ERRO: Conexão com banco de dados não está ativa");
}

TEST(AtualizacaoBancoLista, VersaoMaisRecenteEFormato)
{
    // An empty list answers 1, the version of the base schema, so a new database without steps
    // already counts as up to date.
    EXPECT_EQ(TAtualizacaoBanco::VersaoMaisRecente(QList<TAtualizacaoInfo>{}), 1);
    EXPECT_EQ(TAtualizacaoBanco::VersaoMaisRecente({{2, "", "", TTipoExecucao::teLinhaALinha},
                                                    {40, "", "", TTipoExecucao::teFDScript}}),
              40);
    // The number is padded with zeros to three digits, so 1 becomes "001", while 123 already fills
    // the width.
    EXPECT_EQ(TAtualizacaoBanco::FormatarVersao(1), "001");
    EXPECT_EQ(TAtualizacaoBanco::FormatarVersao(40), "040");
    EXPECT_EQ(TAtualizacaoBanco::FormatarVersao(123), "123");
}

} // namespace
