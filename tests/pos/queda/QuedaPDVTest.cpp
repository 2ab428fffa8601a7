// A checkout that dies in the middle of a sale. A child process (tolv_pdv_queda) runs the point of
// sale's services against a database on the test Firebird server (scripts/firebird-server, which
// ./test.sh starts; the tests are skipped without it) and against a SEFAZ on 127.0.0.1 that
// remembers what it authorised; it kills itself with SIGKILL at a moment drawn inside a window of
// the sale. A second process then starts as the next start of the point of sale would, and the
// database, the files and the SEFAZ are checked:
//
//   - every item written before the kill is in the restored sale, each with exactly one stock
//     exit, and every balance is the initial one less what the sales hold;
//   - the shift's lines of a sale are its payments, once each, or nothing while it is open;
//   - the sale ends with one NFC-e authorised by SEFAZ, whose key, protocol and XML (with that
//     protocol and the digest SEFAZ saw) are in the sale row: never a second document;
//   - the shift's credits equal the payments of the concluded sales.
//
// Each window runs a few times with the kill drawn from a seed (printed with any failure; the
// variable TOLV_QUEDA_SEMENTE gives another base seed).
#include "pos/nfce/NFCeFixture.h"
#include "support/TextoCampo.h"

#include "finance/caixa/FechamentoCaixa.h"
#include "support/AppDatabase.h"
#include "support/ConferenciaLivros.h"
#include "support/FakeSefaz.h"
#include "support/SefazQueLembra.h"
#include "support/LoopbackServer.h"
#include "support/TestPki.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace tolv::test {
namespace {

constexpr int kEstoqueInicial = 100;

// The SEFAZ the checkout talks to: the tests' SEFAZ that remembers what it authorised (204 for a
// key it holds, 539 for another key of a number it holds, its query giving the digest it
// received), seen here as the keys it authorised and every key it was sent.
class SefazComMemoria
{
public:
    struct Autorizacao
    {
        QString protocolo;
        QString digest;
    };

    SefazComMemoria()
        : lembra_(sefaz_, "/NFCe_SP_H")
    {
    }

    QString endereco() const { return sefaz_.url({}); }
    int porta() const { return QUrl(endereco()).port(); }

    std::map<QString, Autorizacao> autorizadas() const
    {
        std::map<QString, Autorizacao> mapa;
        for (const SefazQueLembra::Documento& d : lembra_.documentos())
            if (d.cStat == 100)
                mapa[d.chave] = Autorizacao{d.nProt, d.digest};
        return mapa;
    }
    QStringList enviadas() const
    {
        QStringList chaves;
        for (const auto& p : sefaz_.pedidos())
            if (p.target.contains("NFeAutorizacao"))
                chaves << QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(QString::fromUtf8(p.body)).captured(1);
        return chaves;
    }

private:
    FakeSefaz sefaz_;
    SefazQueLembra lembra_;
};

// A window of the sale: the kill falls after one of the starting points (the n-th passage, n drawn
// up to `vezes`) and before the end point, `atrasoMaximoUs` at most after the start.
struct Janela
{
    const char* nome;
    std::vector<const char*> inicios;
    int vezes;
    const char* fim;
    int atrasoMaximoUs;
    bool semInternet = false; // the sale is closed offline (contingency); the next start may be online
};

struct Saida
{
    QStringList linhas;
    bool morto = false; // ended by SIGKILL
    int codigo = 0;
    QString erros;
};

class QuedaPDVTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        servidor = qEnvironmentVariable("TOLV_TESTE_SERVIDOR");
        pastaServidor = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA");
        pastaLocal = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL");
        if (servidor.isEmpty() || pastaServidor.isEmpty() || pastaLocal.isEmpty())
            GTEST_SKIP() << "no Firebird server for the crash tests (./test.sh starts one)";
        ASSERT_TRUE(casa.isValid());
        // One server test at a time: another one stops and restarts the server.
        exclusivo = usoExclusivoDoServidorDeTeste();
        nome = QStringLiteral("QUEDA_%1.FDB").arg(QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(QFile::copy(appDatabaseTemplate(), pastaLocal + QLatin1Char('/') + nome));
        prepararBanco();

        QDir().mkpath(casa.filePath(QStringLiteral("Certificados/CA")));
        gravar(casa.filePath(QStringLiteral("Certificados/CA/ac-testes.pem")), TestPki::get().caPem());
        gravar(casa.filePath(QStringLiteral("empresa.pfx")), TestPki::get().pfx(TestPki::Titular::Empresa));

        const QString semente = qEnvironmentVariable("TOLV_QUEDA_SEMENTE");
        sementeBase = semente.isEmpty() ? 20261215u : semente.toUInt();
    }

    void TearDown() override
    {
        if (!nome.isEmpty())
            QFile::remove(pastaLocal + QLatin1Char('/') + nome);
    }

    static void gravar(const QString& caminho, const QByteArray& bytes)
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    db::ConnectionParams parametros() const { return parametrosNoServidorDeTeste(caminhoNoServidor()); }
    QString caminhoNoServidor() const { return pastaServidor + QLatin1Char('/') + nome; }

    // Rows of a statement (:P0, :P1... take the values), columns joined with "|".
    QStringList ler(const QString& sql, const QVariantList& valores = {})
    {
        auto banco = db::Database::attach(parametros());
        QStringList resultado;
        {
            db::Transaction t(*banco);
            t.start();
            db::Query q(*banco, t, sql);
            for (int i = 0; i < valores.size(); ++i)
                q.setParam(QStringLiteral("P%1").arg(i), valores[i]);
            if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
                for (q.open(); !q.eof(); q.next()) {
                    QStringList colunas;
                    for (int c = 0; c < q.fieldCount(); ++c)
                        colunas << (q.field(c).isNull() ? QStringLiteral("<null>") : tolv::test::TextoDoCampo(q.field(c)));
                    resultado << colunas.join(QLatin1Char('|'));
                }
                q.close();
            } else {
                q.execute();
            }
            t.commit();
        }
        banco->disconnect();
        return resultado;
    }
    QString um(const QString& sql, const QVariantList& valores = {}) { return ler(sql, valores).value(0); }
    void executar(const QString& sql, const QVariantList& valores = {}) { ler(sql, valores); }

    // Company 1 issuing NFC-e in São Paulo with the test certificate's CNPJ, terminal CAIXA01
    // (fiscal, its receipt printer on a file), user 5 with the open shift 7, a PIX bank account and
    // two products with 100 units each.
    void prepararBanco()
    {
        executar(QStringLiteral(
            "INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ, INSC_ESTADUAL, NOME_FANTASIA, END_UF, END_IDUF, "
            "END_IDCIDADE, END_CIDADE, END_ENDERECO, END_NUMERO, END_BAIRRO, END_CEP, TELEFONE, NFCE_SERIE, "
            "NFCE_SEQUENCIA, NFE_AMBIENTE, NFCE_IDCSC, NFE_SSL_TIPO, REGIME_TRIB, GERA_REFORMA_TRIBUTARIA, "
            "CONF_ESTOQUENEGATIVO, PLA_CONTAS_VENDASPADRAO, PIX_IDBANCO, NFCE_CFOP_DENTRO_ET) VALUES (1, "
            "'LOJA TESTE LTDA', '11222333000181', '110042490114', 'LOJA TESTE', 'SP', 35, 3550308, 'SAO PAULO', "
            "'RUA DAS FLORES', '100', 'CENTRO', '01001-000', '1133334444', '1', 700, '1', '000001', 'OPENSSL', 3, "
            "'NAO', 'NAO', 12, 4, 5102)"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_CHAVE = 'pix@lojateste.com.br' WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PDVTIPOFISCAL, NFCE_DANFE, NFCE_QRCODE, "
                                "MODELOESCPOS, PORTAESCPOS, ABRIRGAVETA) VALUES ('CAIXA01', 1, 'FISCAL', 'PDV', 2, "
                                "'ppEscPosEpson', :P0, 'NAO')"),
                 {casa.filePath(QStringLiteral("impressora.prn"))});
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO) "
                                "VALUES (5, 'Maria Caixa', 'maria', 'x', 'USUARIO', 1, 'SIM')"));
        // A cashier works the checkout by its rights, asked at every key that changes a sale: to
        // view it, and to add, change and remove what a sale holds.
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR, "
                                "PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) SELECT 5, 1, IDFORMULARIO, 'SIM', "
                                "'SIM', 'SIM', 'SIM' FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPDV'"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (1, 'CONSUMIDOR FINAL')"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (1, '10063021', 'Arroz')"));
        for (const auto& [codigo, ref, descricao, preco, barras] :
             {std::tuple{10, "ARROZ", "ARROZ TIPO 1 5KG", 21.15, "7891000100103"},
              std::tuple{11, "FEIJAO", "FEIJAO CARIOCA 1KG", 8.40, "7891000100110"}})
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                    "ESTOQUESALDO, ID_NCM, CODIGO_BARRA, ALIQ_ICMS, ID_CST_ICMS, ID_CSOSN_ICMS, "
                                    "ID_CST_PIS, ID_CST_COFINS, ID_CST_ORIGEM, CFOP_DENTRO_ESTADO, UNIDADE) VALUES "
                                    "(:P0, 1, :P1, :P2, :P3, :P4, '10063021', :P5, 18, 0, 102, 7, 7, 0, 5102, 'UN')"),
                     {codigo, QLatin1String(ref), QLatin1String(descricao), preco, kEstoqueInicial, QLatin1String(barras)});
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (4, 1, 0)"));
    }

    // One run of the child; `queda` empty: no kill.
    Saida rodar(const QString& modo, const SefazComMemoria& sefaz, const QString& queda = {})
    {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TOLV_HOME"), casa.path());
        ambiente.insert(QStringLiteral("TOLV_QUEDA_SEFAZ"), sefaz.endereco());
        ambiente.insert(QStringLiteral("TOLV_QUEDA_PFX"), casa.filePath(QStringLiteral("empresa.pfx")));
        ambiente.insert(QStringLiteral("TOLV_QUEDA_PFX_SENHA"), QString::fromLatin1(TestPki::senhaA1()));
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.remove(QStringLiteral("TOLV_QUEDA"));
        ambiente.remove(QStringLiteral("TOLV_QUEDA_PIX"));
        if (pixNaTela)
            ambiente.insert(QStringLiteral("TOLV_QUEDA_PIX"), QStringLiteral("1"));
        if (!queda.isEmpty())
            ambiente.insert(QStringLiteral("TOLV_QUEDA"), queda);
        p.setProcessEnvironment(ambiente);
        p.start(QStringLiteral(TOLV_PDV_QUEDA), {modo, caminhoNoServidor()});
        Saida s;
        if (!p.waitForStarted(20000) || !p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            s.erros = QStringLiteral("o processo não terminou");
        }
        for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
            if (!l.trimmed().isEmpty())
                s.linhas << QString::fromUtf8(l.trimmed());
        s.erros += QString::fromUtf8(p.readAllStandardError());
        s.morto = p.exitStatus() == QProcess::CrashExit;
        s.codigo = p.exitCode();
        return s;
    }

    // The "internet" of the terminal: the SEFAZ's own port answers the connection check, or a
    // port where nobody listens.
    void internet(const SefazComMemoria& sefaz, bool conectado = true)
    {
        QDir().mkpath(casa.path());
        QFile ini(casa.filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const int porta = conectado ? sefaz.porta() : net::test::LoopbackServer::closedPort();
        ini.write("[INTERNET]\nHost=127.0.0.1\nPorta=" + QByteArray::number(porta) + "\n");
    }

    // The NFC-e documents in the terminal's folders: file name and digest.
    QMap<QString, QString> documentosNoDisco() const
    {
        QMap<QString, QString> documentos;
        QDirIterator it(casa.path(), {QStringLiteral("*-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                documentos[QFileInfo(f).fileName()] = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"))
                                                          .match(QString::fromUtf8(f.readAll()))
                                                          .captured(1);
        }
        return documentos;
    }

    // Runs the window `vezes` times, each with its seed: the killed sale, the next start, the checks.
    void executarJanela(const Janela& j, int rodadas = 3)
    {
        for (int r = 0; r < rodadas; ++r) {
            const unsigned semente = sementeBase + unsigned(r) * 7919u + unsigned(qHash(QLatin1String(j.nome)));
            std::mt19937 gerador(semente);
            const char* inicio = j.inicios[std::uniform_int_distribution<size_t>(0, j.inicios.size() - 1)(gerador)];
            const int vez = std::uniform_int_distribution<int>(1, j.vezes)(gerador);
            const int atraso = std::uniform_int_distribution<int>(0, j.atrasoMaximoUs)(gerador);
            const QString queda = QStringLiteral("%1:%2:%3:%4").arg(QLatin1String(inicio)).arg(vez).arg(QLatin1String(j.fim)).arg(atraso);
            SCOPED_TRACE(QStringLiteral("janela \"%1\", semente %2 (TOLV_QUEDA=%3)")
                             .arg(QLatin1String(j.nome))
                             .arg(semente)
                             .arg(queda)
                             .toStdString());
            rodada(queda, j.semInternet, semente % 2 == 1);
            if (HasFatalFailure())
                return;
        }
    }

    void rodada(const QString& queda, bool semInternet, bool voltaConectado)
    {
        SefazComMemoria sefaz;
        internet(sefaz, !semInternet);
        const Saida vendida = rodar(QStringLiteral("vender"), sefaz, queda);
        ASSERT_TRUE(vendida.morto) << "the sale was not killed: " << vendida.linhas.join(" / ").toStdString() << " "
                                   << vendida.erros.toStdString();
        ASSERT_FALSE(vendida.linhas.isEmpty()) << vendida.erros.toStdString();
        ASSERT_TRUE(vendida.linhas.first().startsWith(QLatin1String("VENDA "))) << vendida.linhas.join(" / ").toStdString();
        const int codigo = vendida.linhas.first().mid(6).toInt();
        const int itensAntes = int(vendida.linhas.filter(QRegularExpression(QStringLiteral("^ITEM "))).size());
        const std::map<QString, SefazComMemoria::Autorizacao> antes = sefaz.autorizadas();
        const QMap<QString, QString> documentosAntes = documentosNoDisco();

        if (semInternet)
            internet(sefaz, voltaConectado);
        const Saida retomada = rodar(QStringLiteral("retomar"), sefaz);
        ASSERT_FALSE(retomada.morto) << retomada.erros.toStdString();
        ASSERT_EQ(retomada.codigo, 0) << retomada.linhas.join(" / ").toStdString() << " " << retomada.erros.toStdString();
        SCOPED_TRACE(QStringLiteral("killed: %1 | next start: %2 %3")
                         .arg(vendida.linhas.join(QStringLiteral(" / ")), retomada.linhas.join(QStringLiteral(" / ")), retomada.erros)
                         .toStdString());
        const QString primeira = retomada.linhas.value(0);
        if (primeira.startsWith(QLatin1String("RESTAURADA "))) {
            EXPECT_EQ(primeira.section(QLatin1Char(' '), 1, 1).toInt(), codigo) << primeira.toStdString();
            const int restaurados = primeira.section(QLatin1Char(' '), 2, 2).toInt();
            // An item committed just before the kill may not have been reported yet.
            EXPECT_GE(restaurados, itensAntes) << "items lost by the restore";
            EXPECT_LE(restaurados, itensAntes + 1);
            EXPECT_EQ(retomada.linhas.last(), QStringLiteral("CONCLUIDA %1").arg(codigo))
                << retomada.linhas.join(" / ").toStdString();
        } else {
            EXPECT_EQ(primeira, QStringLiteral("NENHUMA")) << retomada.linhas.join(" / ").toStdString();
        }
        verificarVenda(codigo);
        if (pixNaTela) {
            // the PIX confirmed before the stop is offered again beside the card, and the document
            // states the payments the sale and the shift hold
            EXPECT_TRUE(retomada.linhas.contains(QStringLiteral("PAGAMENTOS 20.00 21.85")))
                << retomada.linhas.join(" / ").toStdString();
            EXPECT_EQ(pagamentosDoDocumento(codigo), QStringList({"01|40.00", "20|21.85", "04|20.00"}));
        }
        if (semInternet)
            verificarContingencia(codigo, sefaz, documentosAntes);
        else
            verificarAutorizada(codigo, sefaz, antes);
        verificarEstoque();
        verificarCaixa();
    }

    // The sale concluded once: its items, their stock exits and its shift lines.
    void verificarVenda(int codigo)
    {
        EXPECT_EQ(ler(QStringLiteral("SELECT P.REFERENCIA, SUM(I.QUANTIDADE), COUNT(*) FROM VENDAS_ITENS I JOIN "
                                     "CAD_PRODUTOS P ON P.CODIGO = I.ID_PRODUTO WHERE I.CODIGO = :P0 GROUP BY 1 ORDER BY 1"),
                      {codigo}),
                  QStringList({"ARROZ|3|2", "FEIJAO|1|1"}));
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE NUMERO_DOCUMENTO = :P0 AND TIPO_MOVIMENTO = 'S' "
                                    "AND CANCELADO = 'NAO'"),
                     {QString::number(codigo)}),
                  QStringLiteral("3"))
            << "one stock exit per item";
        EXPECT_EQ(ler(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0 ORDER BY 1"),
                      {codigo}),
                  QStringList({"C-DEBITO|20", "DINHEIRO|30", "PIX|21.85"}));
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) || '|' || CAST(SUM(VLR_CREDITO) AS NUMERIC(15, 2)) FROM CONTA_CORRENTE_MOVIMENTO "
                                    "WHERE DOCUMENTO = :P0"),
                     {QStringLiteral("NFCE: %1").arg(codigo)}),
                  QStringLiteral("1|21.85"));
    }

    // One document authorised for the sale, the one the row holds with its protocol and XML.
    void verificarAutorizada(int codigo, const SefazComMemoria& sefaz,
                             const std::map<QString, SefazComMemoria::Autorizacao>& autorizadasAntes)
    {
        const auto autorizadas = sefaz.autorizadas();
        ASSERT_EQ(autorizadas.size(), 1u) << "documents authorised: " << sefaz.enviadas().join(' ').toStdString();
        const auto& [chave, autorizacao] = *autorizadas.begin();
        for (const QString& enviada : sefaz.enviadas())
            EXPECT_EQ(enviada, chave) << "another key sent for the sale";
        if (!autorizadasAntes.empty()) {
            EXPECT_EQ(autorizadasAntes.begin()->first, chave) << "the document authorised before the kill was replaced";
        }
        const QStringList venda = ler(QStringLiteral("SELECT STATUS, NFE_TRANSMITIDO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, "
                                                     "NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL, NFE_ARQUIVO FROM VENDAS "
                                                     "WHERE CODIGO = :P0"),
                                      {codigo});
        ASSERT_EQ(venda.size(), 1);
        const QStringList colunas = venda.first().split(QLatin1Char('|'));
        EXPECT_EQ(colunas.mid(0, 6),
                  QStringList({"TRANSMITIDO", "SIM", chave, autorizacao.protocolo, "100", QString::number(chave.mid(25, 9).toInt())}));
        QFile xml(colunas.value(6));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << colunas.value(6).toStdString();
        const QString texto = QString::fromUtf8(xml.readAll());
        EXPECT_TRUE(texto.contains(QLatin1String("<nfeProc"))) << colunas.value(6).toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("<nProt>%1</nProt>").arg(autorizacao.protocolo)));
        EXPECT_TRUE(texto.contains(QStringLiteral("<DigestValue>%1</DigestValue>").arg(autorizacao.digest)))
            << "the stored XML is not the document SEFAZ authorised";
    }

    // The <detPag> of the sale's stored document: tPag|vPag, in the document's order.
    QStringList pagamentosDoDocumento(int codigo)
    {
        QFile xml(um(QStringLiteral("SELECT NFE_ARQUIVO FROM VENDAS WHERE CODIGO = :P0"), {codigo}));
        if (!xml.open(QIODevice::ReadOnly))
            return {QStringLiteral("sem XML")};
        QStringList pagamentos;
        const QString texto = QString::fromUtf8(xml.readAll());
        auto it = QRegularExpression(QStringLiteral("<detPag>.*?<tPag>(\\d+)</tPag><vPag>([\\d.]+)</vPag>")).globalMatch(texto);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            pagamentos << m.captured(1) + QLatin1Char('|') + m.captured(2);
        }
        return pagamentos;
    }

    // The document issued in contingency before the kill is the sale's, kept as it was signed:
    // nothing went to SEFAZ, no other document was made for the sale.
    void verificarContingencia(int codigo, const SefazComMemoria& sefaz, const QMap<QString, QString>& documentosAntes)
    {
        EXPECT_TRUE(sefaz.enviadas().isEmpty()) << sefaz.enviadas().join(' ').toStdString();
        const QStringList colunas = ler(QStringLiteral("SELECT STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                                                       "COALESCE(NFE_CHAVEACESSO, ''), NFE_ARQUIVO FROM VENDAS "
                                                       "WHERE CODIGO = :P0"),
                                        {codigo})
                                        .value(0)
                                        .split(QLatin1Char('|'));
        EXPECT_EQ(colunas.mid(0, 3), QStringList({"CONTIGENCIA", "OFFLINE", "0"}));
        const QString arquivo = QFileInfo(colunas.value(4)).fileName();
        // The row names the contingency document's key, the key its file bears.
        EXPECT_EQ(colunas.value(3).size(), 44);
        EXPECT_TRUE(arquivo.startsWith(colunas.value(3))) << arquivo.toStdString();
        const QMap<QString, QString> documentos = documentosNoDisco();
        QStringList daVenda; // the documents of the sale's number
        for (const QString& nome : documentos.keys())
            if (nome.mid(25, 9) == arquivo.mid(25, 9))
                daVenda << nome;
        EXPECT_EQ(daVenda, QStringList{arquivo}) << "another document made for the sale";
        EXPECT_EQ(arquivo.mid(34, 1), QStringLiteral("9")) << arquivo.toStdString();
        EXPECT_EQ(documentos.value(arquivo), documentosAntes.value(arquivo))
            << "the contingency document was made again after the kill";
    }

    // Every balance is the initial stock less the quantities the sales hold.
    void verificarEstoque()
    {
        EXPECT_EQ(ler(QStringLiteral("SELECT P.REFERENCIA, P.ESTOQUESALDO + COALESCE((SELECT SUM(I.QUANTIDADE) FROM "
                                     "VENDAS_ITENS I WHERE I.ID_PRODUTO = P.CODIGO), 0) FROM CAD_PRODUTOS P ORDER BY 1")),
                  QStringList({QStringLiteral("ARROZ|%1").arg(kEstoqueInicial), QStringLiteral("FEIJAO|%1").arg(kEstoqueInicial)}));
    }

    // The shift's totals, as its closing reads them, are the payments of the concluded sales; open
    // sales have no line.
    void verificarCaixa()
    {
        const QStringList pagos = ler(QStringLiteral(
            "SELECT CAST(COALESCE(SUM(VALORDINHEIRO), 0) AS NUMERIC(15, 2)), CAST(COALESCE(SUM(VALORCARTAODEBITO), 0) AS "
            "NUMERIC(15, 2)), CAST(COALESCE(SUM(VLR_PIX), 0) AS NUMERIC(15, 2)) FROM VENDAS WHERE ID_CAIXA = 7 AND "
            "STATUS <> 'ABERTO'")).value(0).split(QLatin1Char('|'));
        {
            auto banco = db::Database::attach(parametros());
            finance::TContextoCaixa contexto;
            contexto.Empresa = 1;
            contexto.UsuarioID = 5;
            contexto.Terminal = QStringLiteral("CAIXA01");
            const finance::TResumoCaixa resumo = finance::TFechamentoCaixa(*banco, contexto).CarregarDados(7);
            banco->disconnect();
            const finance::TTotaisEspecie& e = resumo.Especies;
            EXPECT_EQ(QStringList({e.Dinheiro.formatXml(2), e.Debito.formatXml(2), e.Pix.formatXml(2)}),
                      pagos)
                << "the shift's totals by species against the concluded sales";
        }
        EXPECT_EQ(um(QStringLiteral("SELECT CAST(COALESCE(SUM(VLR_CREDITO), 0) AS NUMERIC(15, 2)) FROM CAIXA_MOVIMENTO "
                                    "WHERE ID_CAIXA = 7")),
                  um(QStringLiteral("SELECT CAST(COALESCE(SUM(VALORDINHEIRO + VALORCARTAODEBITO + VALORCARTAOCREDITO + "
                                    "VALORPRAZO + VALORCHEQUE + VLR_PIX), 0) AS NUMERIC(15, 2)) FROM VENDAS "
                                    "WHERE ID_CAIXA = 7 AND STATUS <> 'ABERTO'")));
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO M JOIN VENDAS V ON V.CODIGO = M.ID_VENDA "
                                    "WHERE V.STATUS = 'ABERTO'")),
                  QStringLiteral("0"));
        auto banco = db::Database::attach(parametros());
        LivrosEmOrdem(*banco);
        banco->disconnect();
    }

    QTemporaryDir casa;
    std::unique_ptr<QLockFile> exclusivo;
    QString servidor, pastaServidor, pastaLocal, nome;
    unsigned sementeBase = 0;
    bool pixNaTela = false; // the child pays the PIX on the payment screen itself (TOLV_QUEDA_PIX)
};

TEST_F(QuedaPDVTest, DepoisDoPrimeiroItem)
{
    executarJanela({"depois do item 1", {"venda.item.gravado"}, 1, "venda.item.gravado", 40000});
}

TEST_F(QuedaPDVTest, EntreABaixaDeEstoqueEAInsercaoDoItem)
{
    executarJanela({"entre a baixa de estoque e o item", {"venda.item.estoque"}, 3, "venda.item.inserido", 2000});
}

TEST_F(QuedaPDVTest, DuranteORegistroDosPagamentos)
{
    executarJanela({"durante o registro dos pagamentos",
                    {"pagamento.registro.inicio", "pagamento.caixa.linha", "pagamento.pix.banco"},
                    1,
                    "pagamento.registro.fim",
                    20000});
}

TEST_F(QuedaPDVTest, DuranteOEnvioDaNFCe)
{
    executarJanela({"durante o envio da NFC-e", {"fechamento.inicio"}, 1, "nfce.enviada", 400000});
}

TEST_F(QuedaPDVTest, NFCeEnviadaSemRespostaGravada)
{
    executarJanela({"NFC-e enviada, resposta não gravada", {"nfce.enviada"}, 1, "nfce.retorno", 20000});
}

TEST_F(QuedaPDVTest, ContingenciaImpressaSemResultadoGravado)
{
    executarJanela({"contingência impressa, resultado não gravado", {"nfce.contingencia"}, 1, "nfce.retorno", 20000, true});
}

TEST_F(QuedaPDVTest, RespostaGravadaSemVendaFechada)
{
    executarJanela({"resposta gravada, venda não fechada", {"nfce.gravada"}, 1, "fechamento.fim", 30000});
}

// A PIX confirmed on the payment screen (the card already typed) and the checkout stopped before
// the sale is concluded: the next start offers the card and the PIX again and the sale ends with
// them, in its row, its document and its shift.
TEST_F(QuedaPDVTest, PIXConfirmadoAntesDaQueda)
{
    pixNaTela = true;
    executarJanela({"PIX confirmado, venda não concluída", {"pagamento.pix.guardado"}, 1, "fechamento.fim", 0}, 1);
}

TEST_F(QuedaPDVTest, DuranteOFechamento)
{
    executarJanela({"durante o fechamento", {"fechamento.inicio"}, 1, "fechamento.fim", 200000}, 4);
}

} // namespace
} // namespace tolv::test
