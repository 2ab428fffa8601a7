// A simulated trading day on the test Firebird server (scripts/firebird-server, which ./test.sh
// starts; skipped without it): several terminals, each a process of its own (tolv_terminal_dia),
// do random operations drawn from one seed at the same time — shift openings and closings, sales
// paid in cash, by card or PIX, item removals, abandoned and cancelled sales, withdrawals and
// supplies with the safe, title settlements and their reversal, purchases and their reversal, bills
// paid from the drawer, store credit starting today, the safe's conference of closed shifts — and
// the books are checked at the end (support/ConferenciaLivros.h). A failure names the seed and the
// first broken rule; TOLV_DIA_SEMENTE, TOLV_DIA_TERMINAIS and TOLV_DIA_OPERACOES give another day
// (the benchmark runs a long one).
#include "support/AppDatabase.h"
#include "support/ConferenciaLivros.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tolv::test {
namespace {

int variavel(const char* nome, int padrao)
{
    const QString v = qEnvironmentVariable(nome);
    return v.isEmpty() ? padrao : v.toInt();
}

class DiaDeComercioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pastaServidor = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA");
        pastaLocal = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL");
        if (qEnvironmentVariable("TOLV_TESTE_SERVIDOR").isEmpty() || pastaServidor.isEmpty() || pastaLocal.isEmpty())
            GTEST_SKIP() << "no Firebird server for the trading day (./test.sh starts one)";
        ASSERT_TRUE(casa.isValid());
        exclusivo = usoExclusivoDoServidorDeTeste();
        nome = QStringLiteral("DIA_%1.FDB").arg(QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(QFile::copy(appDatabaseTemplate(), pastaLocal + QLatin1Char('/') + nome));
        banco = db::Database::attach(parametrosNoServidorDeTeste(pastaServidor + QLatin1Char('/') + nome));
    }

    void TearDown() override
    {
        if (banco)
            banco->disconnect();
        banco.reset();
        if (!nome.isEmpty())
            QFile::remove(pastaLocal + QLatin1Char('/') + nome);
    }

    void executar(const QString& sql, const QVariantList& valores = {})
    {
        db::Transaction t(*banco);
        t.start();
        db::Query q(*banco, t, sql);
        for (int i = 0; i < valores.size(); ++i)
            q.setParam(QStringLiteral("P%1").arg(i), valores[i]);
        q.execute();
        t.commit();
    }

    // Company 1 (with its PIX bank account) with non-fiscal terminals CAIXA01.., their operators 11.., five products with
    // stock, the open safe with 500,00 and twenty store-credit titles of 10,00 to be settled.
    void prepararBanco(int terminais)
    {
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ, END_UF, REGIME_TRIB, "
                                "GERA_REFORMA_TRIBUTARIA, CONF_ESTOQUENEGATIVO, PLA_CONTAS_VENDASPADRAO, PIX_IDBANCO) VALUES (1, "
                                "'LOJA TESTE LTDA', '11222333000181', 'SP', 3, 'NAO', 'NAO', 12, 1)"));
        // The PIX account a PIX sale needs (the payment screen takes no PIX without one).
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (1, 1, 0)"));
        for (int i = 1; i <= terminais; ++i) {
            executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PDVTIPOFISCAL, ABRIRGAVETA) "
                                    "VALUES (:P0, 1, 'NAOFISCAL', 'NAO')"),
                     {QStringLiteral("CAIXA%1").arg(i, 2, 10, QLatin1Char('0'))});
            executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO) "
                                    "VALUES (:P0, :P1, :P2, 'x', 'USUARIO', 1, 'SIM')"),
                     {10 + i, QStringLiteral("Operador %1").arg(i), QStringLiteral("op%1").arg(i)});
            // A cashier works the checkout by its rights, asked at every key that changes a sale: to
            // view it, and to add, change and remove what a sale holds.
            executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, "
                                    "PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) "
                                    "SELECT CAST(:P0 AS INTEGER), 1, IDFORMULARIO, 'SIM', 'SIM', 'SIM', 'SIM' "
                                    "FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPDV'"),
                     {10 + i});
            // And the money it moves by the rights of those screens, asked by each write: the shift's
            // operations, the titles it settles and reverses, the safe's conference.
            executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, "
                                    "PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) "
                                    "SELECT CAST(:P0 AS INTEGER), 1, IDFORMULARIO, 'SIM', 'SIM', 'SIM', 'SIM' FROM "
                                    "FORMULARIO WHERE "
                                    "NOME_FORMULARIO IN ('fcFinCaixa', 'FrmContaPagar', 'FrmContaReceber', 'FrmCofre')"),
                     {10 + i});
        }
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (1, 'CONSUMIDOR FINAL')"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (1, '10063021', 'Arroz')"));
        for (int p = 1; p <= 5; ++p)
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                    "ESTOQUESALDO, UNIDADE, ATIVO, ID_NCM, ALIQ_ICMS, ID_CST_ICMS, ID_CSOSN_ICMS, "
                                    "ID_CST_PIS, ID_CST_COFINS, ID_CST_ORIGEM, CFOP_DENTRO_ESTADO) VALUES (:P0, 1, :P1, "
                                    ":P2, :P3, 10000, 'UN', 'SIM', '10063021', 18, 0, 102, 7, 7, 0, 5102)"),
                     {p, QStringLiteral("P%1").arg(p), QStringLiteral("PRODUTO %1").arg(p), 1.25 * p});
        executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL, "
                                "VALOR_DINHEIRO) VALUES (1, 1, 'ABERTO', CURRENT_DATE, 500, 500, 500)"));
        for (int t = 1; t <= 20; ++t)
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, PARCELA, "
                                    "VALOR, VALOR_SALDO, QUITADO, ESPECIE) VALUES (1, 1, CURRENT_DATE, CURRENT_DATE + 30, "
                                    ":P0, 1, 10, 10, 'NAO', 'CREDITOLOJA')"),
                     {QStringLiteral("T%1").arg(t)});
    }

    // What the drawer's operations of the day need: supplier 1 with ten bills of 5,00 to 50,00, and
    // store-credit form 50 over days 0 and 30.
    void prepararGaveta()
    {
        executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (1, 'FORNECEDOR TESTE')"));
        for (int t = 1; t <= 10; ++t)
            executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, "
                                    "VALOR, VALOR_SALDO, QUITADO) VALUES (:P0, 1, 1, CURRENT_DATE, CURRENT_DATE + 30, :P1, "
                                    ":P2, :P2, 'NAO')"),
                     {t, QStringLiteral("CONTA%1").arg(t), 5.0 * t});
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ARREDONDAR) VALUES "
                                "(50, 'CREDIARIO 0/30', 'FPCREDITOLOJA', 'P')"));
        for (const int dias : {0, 30})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (50, :P0)"), {dias});
    }

    // Terminal `numero` of the day started with these arguments after its database and number.
    std::unique_ptr<QProcess> terminal(int numero, const QStringList& argumentos)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        const QString pasta = casa.filePath(QString::number(numero));
        QDir().mkpath(pasta);
        ambiente.insert(QStringLiteral("TOLV_HOME"), pasta);
        p->setProcessEnvironment(ambiente);
        p->start(QStringLiteral(TOLV_TERMINAL_DIA),
                 QStringList{pastaServidor + QLatin1Char('/') + nome, QString::number(numero)} + argumentos);
        return p;
    }

    QTemporaryDir casa;
    std::unique_ptr<QLockFile> exclusivo;
    std::unique_ptr<db::Database> banco;
    QString pastaServidor, pastaLocal, nome;
};

// Two terminals opening shifts at once with the safe's whole 100,00 (two operators), and one
// operator opening twice at once on one terminal: one opening goes through, the other is refused
// with the warning and moves nothing.
TEST_F(DiaDeComercioTest, DuasAberturasAoMesmoTempo)
{
    prepararBanco(2);
    executar(QStringLiteral("UPDATE COFRE SET SALDO_INICIAL = 100, SALDO_FINAL = 100, VALOR_DINHEIRO = 100"));
    const struct
    {
        const char* caso;
        int terminais[2];
        const char* aviso;
    } casos[] = {
        {"dois operadores, um cofre", {1, 2}, "RECUSA SALDO INSUFICIENTE no COFRE selecionado!"},
        {"um operador, um terminal", {1, 1}, "RECUSA Você já possui um caixa aberto:"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO"));
        executar(QStringLiteral("DELETE FROM CAIXA"));
        executar(QStringLiteral("DELETE FROM COFRE_MOVIMENTO"));
        // The safe as before the first case: its lines gone, so its totals too.
        executar(QStringLiteral("UPDATE COFRE SET SALDO_FINAL = 100, TOTAL_ENTRADAS = 0, TOTAL_SAIDAS = 0, "
                                "TOTAL_SANGRIAS = 0, QTD_SANGRIAS = 0, TOTAL_SUPRIMENTOS = 0, QTD_SUPRIMENTOS = 0"));
        std::vector<std::unique_ptr<QProcess>> processos;
        for (const int t : c.terminais)
            processos.push_back(terminal(t, {QStringLiteral("abrir"), QStringLiteral("100")}));
        QStringList saidas;
        for (auto& p : processos) {
            ASSERT_TRUE(p->waitForFinished(120000));
            saidas << QString::fromUtf8(p->readAllStandardOutput()).trimmed() + QString::fromUtf8(p->readAllStandardError());
        }
        std::sort(saidas.begin(), saidas.end());
        ASSERT_EQ(saidas.size(), 2);
        EXPECT_TRUE(saidas[0].startsWith(QLatin1String("OK "))) << saidas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(saidas[1].startsWith(QString::fromUtf8(c.aviso))) << saidas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(LivrosEmOrdem(*banco));
    }
}

TEST_F(DiaDeComercioTest, OsLivrosFechamNoFimDoDia)
{
    const int semente = variavel("TOLV_DIA_SEMENTE", 20261215);
    const int terminais = variavel("TOLV_DIA_TERMINAIS", 3);
    const int operacoes = variavel("TOLV_DIA_OPERACOES", 40);
    SCOPED_TRACE(QStringLiteral("dia de %1 terminais x %2 operações, semente %3 (TOLV_DIA_SEMENTE)")
                     .arg(terminais)
                     .arg(operacoes)
                     .arg(semente)
                     .toStdString());
    prepararBanco(terminais);
    prepararGaveta();

    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 1; i <= terminais; ++i)
        processos.push_back(terminal(i, {QString::number(semente), QString::number(operacoes)}));
    QMap<QString, int> contagem; // "<operation> <outcome>" -> times
    QStringList falhas;
    for (size_t i = 0; i < processos.size(); ++i) {
        QProcess& p = *processos[i];
        ASSERT_TRUE(p.waitForFinished(600000)) << "terminal " << i + 1 << " did not end";
        const QStringList saida = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(saida.value(saida.size() - 1), QStringLiteral("FIM"))
            << "terminal " << i + 1 << ": " << saida.join(QLatin1Char('\n')).toStdString() << p.readAllStandardError().constData();
        for (const QString& l : saida) {
            const QStringList partes = l.split(QLatin1Char(' '));
            if (partes.size() < 3)
                continue;
            ++contagem[partes[1] + QLatin1Char(' ') + partes[2]];
            if (partes[2] == QLatin1String("FALHA"))
                falhas << QStringLiteral("terminal %1, operação %2").arg(i + 1).arg(l);
        }
    }
    QStringList resumo;
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it)
        resumo << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    std::printf("dia (semente %d, %d terminais x %d operações): %s\n", semente, terminais, operacoes,
                resumo.join(QStringLiteral(", ")).toUtf8().constData());
    EXPECT_TRUE(falhas.isEmpty()) << "first failure: " << falhas.value(0).toStdString() << "\n"
                                  << falhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(contagem.value(QStringLiteral("venda OK")), 0);

    const QStringList quebras = ConferirLivros(*banco);
    EXPECT_TRUE(quebras.isEmpty()) << "semente " << semente << ", first broken rule: " << quebras.value(0).toStdString()
                                   << "\n" << quebras.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace tolv::test
