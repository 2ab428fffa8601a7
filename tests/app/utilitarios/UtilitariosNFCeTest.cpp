// The toolbox's NFC-e numbers, last NSU, batch numbers, internet check, TLS choice, printer models
// and receipt preview.
#include "app/UtilitariosTestSupport.h"

#include "app/configuracao/InfFile.h"
#include "app/documentos/NumerosGuardados.h"
#include "app/utilitarios/Utilitarios.h"
#include "support/BancoNoServidorDeTeste.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "platform/core/Errors.h"
#include "platform/core/Relogio.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <thread>
#include <vector>

using tolv::app::TPosPrinterModelo;
using tolv::app::TUtilitarios;

namespace {

class UtilitariosNFCeTest : public tolv::test::UtilitariosFixture
{
protected:
    void configurarEmpresa() override
    {
        executar("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 1000, NFE_SEQUENCIA = 1000, CNPJ = '12.345.678/0001-95', "
                 "INSC_ESTADUAL = '123456', END_ENDERECO = 'Rua A, 10', END_BAIRRO = 'Centro', "
                 "END_CIDADE = 'Curitiba', END_UF = 'PR' WHERE EMPRESA = 1");
        executar("UPDATE CONFIG_TERMINAIS SET MODELOESCPOS = 'ppEscPosEpson', PORTAESCPOS = '/dev/usb/lp0' "
                 "WHERE NOME = 'CAIXA01'");
    }

    QString erroDe(const std::function<void()>& chamada)
    {
        try {
            chamada();
        } catch (const tolv::core::Error& e) {
            return e.message();
        }
        return QStringLiteral("<nenhum>");
    }
};

// Two terminals drawing at the same time, each on its own attachment, one transaction per number:
// the NFC-e and the NF-e sequences alike.
TEST_F(UtilitariosNFCeTest, NumbersFromTwoAttachmentsAreDistinctAndConsecutive)
{
    const struct
    {
        const char* coluna;
        int (*sortear)(tolv::db::Transaction&, int);
    } sequencias[] = {{"NFCE_SEQUENCIA", &TUtilitarios::GetNumeroNFCe}, {"NFE_SEQUENCIA", &TUtilitarios::GetNumeroNFe}};
    for (const auto& sequencia : sequencias) {
        SCOPED_TRACE(sequencia.coluna);
        constexpr int porTerminal = 200;
        tr().commit();
        auto segunda = tolv::db::Database::attach(banco().params());
        auto primeira = tolv::db::Database::attach(banco().params());
        std::vector<int> numeros[2];
        QString falhas[2];
        auto terminal = [&](tolv::db::Database& banco, int indice) {
            try {
                for (int i = 0; i < porTerminal; ++i) {
                    tolv::db::Transaction t(banco);
                    t.start();
                    numeros[indice].push_back(sequencia.sortear(t, 1));
                    t.commit();
                }
            } catch (const std::exception& e) {
                falhas[indice] = QString::fromUtf8(e.what());
            }
        };
        std::thread a(terminal, std::ref(*primeira), 0);
        std::thread b(terminal, std::ref(*segunda), 1);
        a.join();
        b.join();
        EXPECT_EQ(falhas[0], QString());
        EXPECT_EQ(falhas[1], QString());

        std::set<int> todos(numeros[0].begin(), numeros[0].end());
        todos.insert(numeros[1].begin(), numeros[1].end());
        ASSERT_EQ(todos.size(), size_t(2 * porTerminal));
        EXPECT_EQ(*todos.begin(), 1001);
        EXPECT_EQ(*todos.rbegin(), 1000 + 2 * porTerminal);
        for (const auto& lista : numeros) // each terminal's own numbers grow
            EXPECT_TRUE(std::is_sorted(lista.begin(), lista.end()));
        tr().start();
        EXPECT_EQ(lerUm(QStringLiteral("SELECT %1 FROM CONFIG_EMPRESAS WHERE EMPRESA = 1").arg(QLatin1String(sequencia.coluna))),
                  "1400");
    }
}

TEST_F(UtilitariosNFCeTest, NumberFailures)
{
    // No company row: five attempts, then the last message.
    EXPECT_EQ(erroDe([&] { TUtilitarios::GetNumeroNFCe(tr(), 77); }),
              "Erro ao obter número NFCe após 5 tentativas: Empresa ID 77 não encontrada na tabela CONFIG_EMPRESAS");
    // A counter that gives no positive number.
    gravar("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = -5 WHERE EMPRESA = 2");
    EXPECT_EQ(erroDe([&] { TUtilitarios::GetNumeroNFCe(tr(), 2); }), "Número NFCe inválido gerado");
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(tr(), 1), 1001);
}

// Two terminals of one shop: the second is another attachment of the same database (on the tests'
// Firebird server when there is one).
class NumeracaoGuardadaTest : public tolv::test::BancoNoServidorDeTeste<UtilitariosNFCeTest>
{
protected:
    // A row of company 1 holding `numero` of the type and series, with the marks given.
    void documento(const char* tipo, int numero, const QString& serie, const QString& codigo,
                   const QString& colunasExtras = QString(), const QString& valoresExtras = QString())
    {
        gravar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, EMISSAO, "
                              "DATA_ENTRADASAIDA, ID_CLIENTE, ID_USUARIO, ID_CAIXA, ID_VENDEDOR, TOTAL_NF, "
                              "NFE_SITUACAOCODIGO, STATUS%1) VALUES (1, '%2', '%3', '%4', %5, CURRENT_DATE, CURRENT_DATE, "
                              "0, 0, 0, 0, 10, '%6', 'FATURADO'%7)")
                   .arg(colunasExtras, QLatin1String(tipo),
                        QLatin1String(tipo) == QLatin1String("NFE") ? QStringLiteral("55") : QStringLiteral("65"), serie)
                   .arg(numero)
                   .arg(codigo, valoresExtras));
    }
};

// Every kind of kept document, and a voided number, with the counter set below it: the next
// number, drawn on either terminal, is above every number they hold, for the NFC-e and the NF-e;
// rows of another series and rows that hold no document are no obstacle.
TEST_F(NumeracaoGuardadaTest, TheDrawSkipsEveryNumberAKeptOrVoidedDocumentHolds)
{
    const struct
    {
        const char* caso;
        QString codigo;
        QString colunas;
        QString valores;
    } marcas[] = {
        {"autorizada", QStringLiteral("100"), QStringLiteral(", NFE_TRANSMITIDO"), QStringLiteral(", 'SIM'")},
        {"cancelada", QStringLiteral("3"), QStringLiteral(", NFE_NFECANCELADA"), QStringLiteral(", 'SIM'")},
        {"denegada", QStringLiteral("110"), QString(), QString()},
        {"contingência", QStringLiteral("7"), QStringLiteral(", NFE_TRANSMITIDO"), QStringLiteral(", 'OFFLINE'")},
        {"enviada sem resposta", QStringLiteral("1"), QStringLiteral(", NFE_ARQUIVO_REGISTRO"),
         QStringLiteral(", '/nfe/35260111222333000181650010000000501000000501-nfe.xml'")},
        {"inutilizada", QStringLiteral("I"), QString(), QString()},
    };
    const struct
    {
        const char* tipo;
        const char* coluna;
        int (*sortear)(tolv::db::Transaction&, int);
    } modelos[] = {{"NFCE", "NFCE_SEQUENCIA", &TUtilitarios::GetNumeroNFCe}, {"NFE", "NFE_SEQUENCIA", &TUtilitarios::GetNumeroNFe}};
    gravar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '1', NFE_SERIE = 1 WHERE EMPRESA = 1"));
    confirmar();
    auto outroTerminal = tolv::db::Database::attach(banco().params());
    for (const auto& modelo : modelos) {
        for (const auto& marca : marcas) {
            SCOPED_TRACE(std::string(modelo.tipo) + ": " + marca.caso);
            gravar(QStringLiteral("DELETE FROM VENDAS"));
            documento(modelo.tipo, 40, QStringLiteral("001"), marca.codigo, marca.colunas, marca.valores);
            documento(modelo.tipo, 90, QStringLiteral("2"), QStringLiteral("100")); // another series
            documento(modelo.tipo, 95, QStringLiteral("1"), QStringLiteral("1"));   // an open sale: no document
            gravar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = 2 WHERE EMPRESA = 1").arg(QLatin1String(modelo.coluna)));
            confirmar();

            int segundo = 0;
            {
                tolv::db::Transaction t(*outroTerminal);
                t.start();
                segundo = modelo.sortear(t, 1);
                t.commit();
            }
            EXPECT_EQ(segundo, 41);
            EXPECT_EQ(modelo.sortear(tr(), 1), 42) << "the counter stays past them";
            confirmar();
            EXPECT_EQ(lerUm(QStringLiteral("SELECT %1 FROM CONFIG_EMPRESAS WHERE EMPRESA = 1").arg(QLatin1String(modelo.coluna))),
                      QStringLiteral("42"));
        }
    }
    // A counter already past every kept number draws as it always did.
    gravar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 500 WHERE EMPRESA = 1"));
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(tr(), 1), 501);
}

// A range voided at SEFAZ is booked under the model it voided: a row that holds no kept document
// takes code 'I', a number without a row gets one, a kept document is never rewritten, and the
// counter of that model moves past the range (never down, and not for another series).
TEST_F(NumeracaoGuardadaTest, AVoidedRangeIsBookedUnderItsModelAndMovesItsCounterPast)
{
    gravar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '1', NFE_SERIE = 1, NFCE_SEQUENCIA = 3, "
                          "NFE_SEQUENCIA = 123 WHERE EMPRESA = 1"));
    documento("NFCE", 4, QStringLiteral("1"), QStringLiteral("1"));   // a sale given up with its number
    documento("NFE", 125, QStringLiteral("1"), QStringLiteral("100")); // an NF-e of the same number: untouched
    tolv::app::TNumerosGuardados::RegistrarInutilizados(tr(), 1, 65, QStringLiteral("1"), 4, 5);
    tolv::app::TNumerosGuardados::RegistrarInutilizados(tr(), 1, 55, QStringLiteral("1"), 124, 126);
    EXPECT_EQ(ler(QStringLiteral("SELECT TIPO_NF, MODELO, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO FROM VENDAS "
                                 "ORDER BY TIPO_NF, NUMERO_NOTAFISCAL")),
              (QStringList{QStringLiteral("NFCE|65|4|I"), QStringLiteral("NFCE|65|5|I"), QStringLiteral("NFE|55|124|I"),
                           QStringLiteral("NFE|55|125|100"), QStringLiteral("NFE|55|126|I")}));
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(tr(), 1), 6);
    EXPECT_EQ(TUtilitarios::GetNumeroNFe(tr(), 1), 127);
    // Another series leaves the counter alone; a range below it never lowers it.
    tolv::app::TNumerosGuardados::RegistrarInutilizados(tr(), 1, 65, QStringLiteral("7"), 50, 60);
    tolv::app::TNumerosGuardados::RegistrarInutilizados(tr(), 1, 55, QStringLiteral("1"), 10, 10);
    EXPECT_EQ(lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA || '|' || NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QStringLiteral("6|127"));
}

TEST_F(UtilitariosNFCeTest, LastNsuIsStoredAndTheSessionKeepsItsTerminal)
{
    TUtilitarios::GetNumeroultNSU(modulo.FDTransacao(), "000000000012345");
    EXPECT_EQ(tolv::app::SessaoEmpresa().DadosEmpresa().NFE_ULTNSU, "000000000012345");
    EXPECT_EQ(tolv::app::SessaoEmpresa().TerminalAtual().NOME, "CAIXA01");
    EXPECT_EQ(valor("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"), "000000000012345");
    EXPECT_EQ(valor("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 2"), "<null>");

    // A failure is reported, not raised.
    tr().rollback();
    TUtilitarios::GetNumeroultNSU(tr(), "99");
    ASSERT_EQ(errosSql().size(), 1);
    EXPECT_TRUE(errosSql().first().startsWith("Erro em GetNumeroultNSU: "));
    EXPECT_EQ(tolv::app::SessaoEmpresa().DadosEmpresa().NFE_ULTNSU, "000000000012345");
    tr().start();
}

TEST_F(UtilitariosNFCeTest, BatchNumbersComeFromTheClock)
{
    const QDateTime antes = QDateTime::currentDateTime();
    const QString lote = TUtilitarios::GerarLoteNFe();
    const int inteiro = TUtilitarios::GetLoteInteger();
    const QDateTime depois = QDateTime::currentDateTime();

    const QDateTime lido = QDateTime::fromString(lote, "yyyyMMddhhmmss");
    ASSERT_TRUE(lido.isValid()) << lote.toStdString();
    EXPECT_GE(lido.secsTo(antes), -1);
    EXPECT_LE(lido.secsTo(depois), 1);
    const QDateTime base(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_GT(inteiro, 0);
    EXPECT_GE(inteiro, base.secsTo(antes));
    EXPECT_LE(inteiro, base.secsTo(depois));
}

// A lot's number names its log files: lots of one second (the clock held still) get numbers of
// their own, each the next second, in the same form; once the clock passes them it is followed again.
TEST_F(UtilitariosNFCeTest, BatchNumbersOfOneSecondAreNeverTheSame)
{
    static QDateTime instante;
    instante = QDateTime::currentDateTime();
    instante = instante.addMSecs(-instante.time().msec());
    const tolv::core::RelogioFn anterior = tolv::core::DefinirRelogio([] { return instante; });
    const auto formato = QStringLiteral("yyyyMMddhhmmss");
    QStringList lotes;
    for (int i = 0; i < 3; ++i)
        lotes << TUtilitarios::GerarLoteNFe();
    const QDateTime primeiro = QDateTime::fromString(lotes[0], formato);
    ASSERT_TRUE(primeiro.isValid()) << lotes[0].toStdString();
    EXPECT_GE(primeiro, instante);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(lotes[i], primeiro.addSecs(i).toString(formato));
    instante = primeiro.addSecs(60);
    EXPECT_EQ(TUtilitarios::GerarLoteNFe(), instante.toString(formato));
    tolv::core::DefinirRelogio(anterior);
}

TEST_F(UtilitariosNFCeTest, InternetCheckOpensTheConfiguredPort)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost, 0));
    const quint16 portaFechada = fechado.serverPort();
    fechado.close();

    tolv::app::TInfFile config(tolv::app::TInfFile::CaminhoConfigIni());
    config.GarantirConfigPadrao();
    EXPECT_EQ(config.CarregarConfigInternet().Host, "www.google.com");
    EXPECT_EQ(config.CarregarConfigInternet().Porta, 80);

    config.GravarItemINI("INTERNET", "Host", QStringLiteral("127.0.0.1"));
    config.GravarItemINI("INTERNET", "Porta", int(servidor.serverPort()));
    EXPECT_TRUE(TUtilitarios::CheckInternet());
    config.GravarItemINI("INTERNET", "Porta", int(portaFechada));
    EXPECT_FALSE(TUtilitarios::CheckInternet());
    config.GravarItemINI("INTERNET", "Host", QStringLiteral("nome.invalid"));
    EXPECT_FALSE(TUtilitarios::CheckInternet());
}

TEST_F(UtilitariosNFCeTest, PrinterModelOfAName)
{
    const struct
    {
        const char* nome;
        TPosPrinterModelo modelo;
    } casos[] = {
        {"pptexto", TPosPrinterModelo::ppTexto},
        {"PPESCPOSEPSON", TPosPrinterModelo::ppEscPosEpson},
        {"ppEscBematech", TPosPrinterModelo::ppEscBematech},
        {"ppescdaruma", TPosPrinterModelo::ppEscDaruma},
        {"ppescvox", TPosPrinterModelo::ppEscVox},
        {"ppescdiebold", TPosPrinterModelo::ppEscDiebold},
        {"ppescepsonp2", TPosPrinterModelo::ppEscEpsonP2},
        {"ppCustomPos", TPosPrinterModelo::ppCustomPos},
        {"ppEscPosStar", TPosPrinterModelo::ppTexto}, // not among the toolbox's models
        {"", TPosPrinterModelo::ppTexto},
        {" ppescvox", TPosPrinterModelo::ppTexto},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TUtilitarios::StrToModeloPosPrinter(c.nome), c.modelo);
    }
}

TEST_F(UtilitariosNFCeTest, ReceiptOfMiscellaneousText)
{
    tolv::app::DefinirVisualizadorPDV({});
    EXPECT_THROW(TUtilitarios::ImprimirDiversos("Título", "Texto"), tolv::core::InvalidOperation);

    TPosPrinterModelo modelo = TPosPrinterModelo::ppExterno;
    QString porta;
    QStringList linhas;
    tolv::app::DefinirVisualizadorPDV([&](TPosPrinterModelo m, const QString& p, const QStringList& l) {
        modelo = m;
        porta = p;
        linhas = l;
    });
    TUtilitarios::ImprimirDiversos("LEITURA X", "Total: 10,00");
    tolv::app::DefinirVisualizadorPDV({});
    EXPECT_EQ(modelo, TPosPrinterModelo::ppEscPosEpson);
    EXPECT_EQ(porta, "/dev/usb/lp0");
    EXPECT_EQ(linhas, QStringList({"", "Mercado Bom Preço Ltda", "CNPJ: 12.345.678/0001-95 - IE: 123456",
                                   "Rua A, 10 - Centro - Curitiba - PR", "", "LEITURA X", "", "", "Total: 10,00", " ",
                                   " "}));
}

} // namespace
