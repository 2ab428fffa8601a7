// The company settings' rules without a window: the copy of a company, the search for another
// company with the same CNPJ, a terminal written by its name and company, the printer lists, and
// the certificate check on an NF-e component with test certificates.
#include "app/SessaoTestSupport.h"
#include "support/TestPki.h"

#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "app/telas/GuardaUsuario.h"
#include "masterdata/empresa/ConfiguracaoEmpresa.h"
#include "masterdata/empresa/ListasImpressora.h"
#include "masterdata/empresa/VerificacaoCertificado.h"
#include "platform/core/Errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tolv;
using masterdata::TConfiguracaoEmpresa;
using test::TestPki;

namespace {

// Checks the company settings against two companies and a terminal name they share, then the
// printer lists and the certificate messages. The database tests call the static functions of
// TConfiguracaoEmpresa inside emTransacao and mostly read the rows back with valor or linhas after
// the commit, so they judge what was stored and not only what was returned. The printer test swaps
// the sources of ports for fixed lists and must put them back, since they outlive the call that
// sets them. The certificate tests use no company rows, only files written to a temporary home and
// one NF-e component that keeps the certificate last loaded.
class ConfiguracaoEmpresaTest : public test::SessaoFixture
{
protected:
    // The base SetUp comes first because the helpers below write through the fixture it prepares.
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarEmpresa(2, QStringLiteral("Loja Dois"));
        // Only company 2 gets this CNPJ, so the duplicate search has exactly one company to find,
        // and finds none when company 2 itself is the one asking.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '11.222.333/0001-81' WHERE EMPRESA = 2"));
        // Both companies own a terminal called CAIXA01. A write that filtered by name alone would
        // change both rows, and the ports COM1 and COM2 show which row was touched.
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PORTAESCPOS) VALUES ('CAIXA01', 1, 'COM1')"));
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PORTAESCPOS) VALUES ('CAIXA01', 2, 'COM2')"));
    }

    // Runs f in a started transaction and commits when it returns. An ASSERT or a return inside f
    // leaves only the lambda, so the commit still happens and the test goes on; an exception that
    // escapes f skips the commit.
    template <typename F>
    void emTransacao(F&& f)
    {
        db::Transaction t(banco());
        t.start();
        f(t);
        t.commit();
    }
};

// Another company's registration asks the user in force itself: one blocked on another terminal
// while "cadastrar outra empresa?" stood open, or without the right to include, copies nothing.
TEST_F(ConfiguracaoEmpresaTest, AUserStoppedBeforeTheCopyRegistersNoCompany)
{
    criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
    permitir(QStringLiteral("FrmConfigEmpresa"), {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR")});
    app::SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    ASSERT_TRUE(app::SessaoUsuario().EstaLogado());
    // Each change goes straight to the tables while user 5 stays logged in, so CadastrarCopia
    // passes only if it reads the user's state at the moment of the write instead of relying on
    // what the login saw.
    const char* mudancas[] = {"UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5",
                              "UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'NAO' WHERE IDUSUARIO = 5"};
    for (const char* mudanca : mudancas) {
        SCOPED_TRACE(mudanca);
        executar(QString::fromUtf8(mudanca));
        // EXPECT_THROW swallows the exception inside the lambda, so the transaction is committed.
        // The count of 2 that follows therefore proves the refusal came before any row was
        // written, and not that a rollback removed one.
        emTransacao([](db::Transaction& t) { EXPECT_THROW(TConfiguracaoEmpresa::CadastrarCopia(t, 1), app::EUsuarioRecusado); });
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS")), QStringLiteral("2"));
        // Both changes are undone on each round, so the second one is tested alone and the user is
        // whole again for the copy after the loop.
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
    }
    // The same call by the same user now succeeds, which ties the two refusals to the block and to
    // the missing right. The new code lies above the existing companies 1 and 2.
    emTransacao([](db::Transaction& t) { EXPECT_GT(TConfiguracaoEmpresa::CadastrarCopia(t, 1), 2); });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS")), QStringLiteral("3"));
}

TEST_F(ConfiguracaoEmpresaTest, CopyTakesEveryColumnButTheCodeAndTheNewCompanyDefaults)
{
    // The length 14 takes the 13 written bytes plus the literal's closing zero, so the image holds
    // a zero byte and would come out shorter if it were handled as text.
    const QByteArray logo("\x89PNG\r\n\x1a\n logo", 14);
    // Some values are set away from what a new company starts with: CONF_ESTOQUENEGATIVO is NAO,
    // NFCE_QRCODE is 1 and PLA_CONTAS_COMISSAO is 9. The copy must show SIM, 2 and 283 instead,
    // while the CNPJ, the certificate, the sequences 120 and 77 and the PIX key must come over
    // unchanged.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '12.345.678/0001-95', NFE_CERTIFICADO_LOCAL = '/c/a1.pfx', "
                            "NFE_CERTIFICADO_SENHA = 'c2VuaGE=', EMAIL_SMTPHOST = 'smtp.loja.com', NFE_SEQUENCIA = 120, "
                            "NFCE_SEQUENCIA = 77, PIX_CHAVE = 'chave', CONF_ESTOQUENEGATIVO = 'NAO', NFCE_QRCODE = 1, "
                            "PLA_CONTAS_COMISSAO = 9, IMG_LOGO = :P0 WHERE EMPRESA = 1"),
             {logo});
    int primeira = 0, segunda = 0;
    // Two copies share one transaction, so the second code must already take the uncommitted first
    // one into account.
    emTransacao([&](db::Transaction& t) {
        primeira = TConfiguracaoEmpresa::CadastrarCopia(t, 1);
        segunda = TConfiguracaoEmpresa::CadastrarCopia(t, 1);
    });
    EXPECT_GT(primeira, 2);
    EXPECT_GT(segunda, primeira);

    // The order of these columns is the order of the fields in copia, which linhas joins with a
    // bar. A column added here needs its value at the same place there; the tenth,
    // CONF_ESTOQUENEGATIVO, matches SIM.
    const QString colunas = QStringLiteral(
        "RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, NFE_CERTIFICADO_LOCAL, NFE_CERTIFICADO_SENHA, EMAIL_SMTPHOST, NFE_SEQUENCIA, "
        "NFCE_SEQUENCIA, PIX_CHAVE, CONF_ESTOQUENEGATIVO, NFCE_QRCODE, END_IDPAIS, END_NOMEPAIS, PLA_CONTAS_COMISSAO, "
        "PLA_CONTAS_VENDASPADRAO, PLA_CONTAS_FORNECEDOR, PLA_CONTAS_VENDACANCELADA, PLA_CONTAS_RECEBJUROS, "
        "PLA_CONTAS_RECEBEMULTA, PLA_CONTAS_PGTOJUROS, PLA_CONTAS_PGTOMULTA, PLA_CONTAS_DESC_RECEBIDO, "
        "PLA_CONTAS_DESC_CONCEDIDO");
    const QString copia = QStringLiteral("<Nova Empresa>|<Nova Empresa>|12.345.678/0001-95|/c/a1.pfx|c2VuaGE=|"
                                         "smtp.loja.com|120|77|chave|SIM|2|1058|BRASIL|283|205|229|212|335|333|330|377|334|331");
    // Codes above 2 belong only to the two copies, and both must give the same text, so the second
    // copy is no different for having been made after the first.
    EXPECT_EQ(linhas(QStringLiteral("SELECT %1 FROM CONFIG_EMPRESAS WHERE EMPRESA > 2 ORDER BY EMPRESA").arg(colunas)),
              (QStringList{copia, copia}));
    // The image is compared by the database against the bound bytes, apart from the text columns,
    // and both copies must match it.
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS WHERE EMPRESA > 2 AND IMG_LOGO = :P0"), {logo}),
              QStringList{QStringLiteral("2")});
    // The source is untouched.
    EXPECT_EQ(valor(QStringLiteral("SELECT RAZAO_SOCIAL || ' / ' || CONF_ESTOQUENEGATIVO FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QStringLiteral("Loja Um / NAO"));

    // A source company that does not exist is an argument error, so the caller never gets a code
    // for a copy made from nothing.
    emTransacao([](db::Transaction& t) { EXPECT_THROW(TConfiguracaoEmpresa::CadastrarCopia(t, 99), core::ArgumentError); });
}

// The search trims the text, leaves out the company being edited and treats the rest as a plain
// value. The entry with quotes must find nothing; pasted into the SQL, its condition would be true
// for every row. An empty CNPJ matches no one, so companies without one are not reported as
// duplicates.
TEST_F(ConfiguracaoEmpresaTest, DuplicateCnpjIsAnotherCompanyWithTheSameText)
{
    const struct
    {
        const char* cnpj;
        int atual;
        int achada; // 0: none
    } casos[] = {
        {"11.222.333/0001-81", 1, 2},
        {" 11.222.333/0001-81 ", 1, 2},
        {"11.222.333/0001-81", 2, 0}, // its own CNPJ
        {"11.222.333/0001-81' OR '1'='1", 1, 0},
        {"", 1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        emTransacao([&](db::Transaction& t) {
            const auto achada = TConfiguracaoEmpresa::CNPJDuplicado(t, QString::fromLatin1(c.cnpj), c.atual);
            // An empty result is turned into 0 so that one comparison serves both outcomes; the
            // companies here are 1 and 2, so 0 cannot be mistaken for a match.
            EXPECT_EQ(achada ? achada->Codigo : 0, c.achada);
            if (achada) {
                EXPECT_EQ(achada->Nome, QStringLiteral("Loja Dois"));
            }
        });
    }
}

// The PIX of a company is credited to one of its own bank accounts: another company's account, or
// a code no account has, is refused in words; none chosen is no refusal.
TEST_F(ConfiguracaoEmpresaTest, ThePixBankAccountIsOneOfTheCompanys)
{
    // Account 3 belongs to company 1 and account 4 to company 2. All questions below are asked for
    // company 1, and account 9 is left out on purpose to get the other message.
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA) VALUES (3, 1)"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA) VALUES (4, 2)"));
    // An empty text means the account is accepted. Account 0 stands for none chosen and must be
    // let through before any lookup could call it unregistered.
    const struct
    {
        int conta;
        const char* recusa;
    } casos[] = {
        {3, ""},
        {0, ""},
        {4, "A conta bancária 4 do PIX é de outra empresa: escolha uma conta desta empresa."},
        {9, "A conta bancária 9 do PIX não está cadastrada."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conta);
        emTransacao([&](db::Transaction& t) {
            EXPECT_EQ(TConfiguracaoEmpresa::RecusaBancoPix(t, c.conta, 1), QString::fromUtf8(c.recusa));
        });
    }
}

// An NF-e is model 55 of a series from 1 to 999: any other model, and a series 0 (what a new
// database used to leave) or above 999, is refused in words; a new company starts on 55 and 1.
TEST_F(ConfiguracaoEmpresaTest, NFeModel55OfASeriesFrom1To999)
{
    // The series is tried at both edges, 1 and 999 accepted, 0 and 1000 refused. Each refused row
    // has only one wrong value, so the message shows which of the two checks answered.
    const struct
    {
        int modelo, serie;
        const char* recusa;
    } casos[] = {
        {55, 1, ""},
        {55, 999, ""},
        {0, 1, "O modelo da NF-e informado (0) não existe: a NF-e é o modelo 55."},
        {65, 1, "O modelo da NF-e informado (65) não existe: a NF-e é o modelo 55."},
        {55, 0, "A série da NF-e informada (0) não serve: informe uma série de 1 a 999."},
        {55, 1000, "A série da NF-e informada (1000) não serve: informe uma série de 1 a 999."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TConfiguracaoEmpresa::RecusaModeloSerieNFe(c.modelo, c.serie), QString::fromUtf8(c.recusa))
            << c.modelo << " " << c.serie;
    // This row is inserted without the copy function and without naming model or series, so the 55
    // and 1 read back come from the database itself.
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (7, 'NOVA')"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT NFE_MODELO, NFE_SERIE FROM CONFIG_EMPRESAS WHERE EMPRESA = 7")),
              QStringList{QStringLiteral("55|1")});
    int copia = 0;
    // The source is given 0 and 0 first, so a copy that carried these columns over would show 0|0.
    // The copy must start on 55|1 whatever the source holds.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_MODELO = 0, NFE_SERIE = 0 WHERE EMPRESA = 1"));
    emTransacao([&](db::Transaction& t) { copia = TConfiguracaoEmpresa::CadastrarCopia(t, 1); });
    EXPECT_EQ(linhas(QStringLiteral("SELECT NFE_MODELO, NFE_SERIE FROM CONFIG_EMPRESAS WHERE EMPRESA = :P0"), {copia}),
              QStringList{QStringLiteral("55|1")});
}

TEST_F(ConfiguracaoEmpresaTest, TerminalIsWrittenByNameAndCompanyTogether)
{
    emTransacao([](db::Transaction& t) {
        // The column name is accepted in either case: portaescpos in small letters still lands in
        // PORTAESCPOS.
        TConfiguracaoEmpresa::GravarTerminal(t, QStringLiteral("CAIXA01"), 1,
                                             {{QStringLiteral("NFCE_DANFE"), QStringLiteral("PDV")},
                                              {QStringLiteral("portaescpos"), QStringLiteral("TCP:10.0.0.9:9100")}});
        // An empty set of values must neither throw nor disturb the row just written.
        TConfiguracaoEmpresa::GravarTerminal(t, QStringLiteral("CAIXA01"), 1, {}); // nothing to write
    });
    // Company 2 still shows COM2, and an NFCE_DANFE of ESCPOS that no line here wrote, so the
    // update reached company 1's CAIXA01 alone.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, NFCE_DANFE, PORTAESCPOS FROM CONFIG_TERMINAIS ORDER BY EMPRESA")),
              (QStringList{QStringLiteral("1|PDV|TCP:10.0.0.9:9100"), QStringLiteral("2|ESCPOS|COM2")}));

    // NOME and EMPRESA identify the row and may not be changed through it. The other two are not
    // columns of the table; since a column name cannot be bound as a parameter, it has to be
    // checked before it becomes part of the SQL.
    const struct
    {
        const char* coluna;
        const char* nome;
        int empresa;
    } recusas[] = {{"NOME", "CAIXA01", 1}, {"EMPRESA", "CAIXA01", 1}, {"NAO_EXISTE", "CAIXA01", 1}, {"X = 1; --", "CAIXA01", 1}};
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.coluna);
        emTransacao([&](db::Transaction& t) {
            EXPECT_THROW(TConfiguracaoEmpresa::GravarTerminal(t, QString::fromLatin1(r.nome), r.empresa,
                                                              {{QString::fromLatin1(r.coluna), 1}}),
                         core::ArgumentError);
        });
    }
    // The column is valid here, but company 3 has no CAIXA01. The call must fail with a different
    // error instead of updating zero rows in silence.
    emTransacao([](db::Transaction& t) {
        EXPECT_THROW(TConfiguracaoEmpresa::GravarTerminal(t, QStringLiteral("CAIXA01"), 3,
                                                          {{QStringLiteral("NFCE_DANFE"), QStringLiteral("TELA")}}),
                     core::InvalidOperation);
    });
}

// Every number a kept document holds counts as used, whatever its state, for the NF-e and the
// NFC-e alike: the counter lowered just below it finds that document and the question names its
// number and state; lowered to that number or above, nothing is found. A number drawn by a sale
// whose document never left, a refused NF-e draft, another series, another model and another
// company hold nothing.
TEST_F(ConfiguracaoEmpresaTest, EveryNumberAKeptDocumentHoldsCountsAsUsed)
{
    // One kept document and the state the search must give it. The two text fields are pieces of
    // SQL placed into the INSERT as they stand.
    struct Guardado
    {
        const char* caso;
        const char* colunas; // the row's columns besides EMPRESA, TIPO_NF, SERIE and the number
        // SQL literals with their quotes, in the same order and number as colunas.
        const char* valores;
        const char* situacao; // nullptr: the number is free
    };
    const Guardado guardados[] = {
        {"authorised", "NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, STATUS", "'100', 'SIM', 'TRANSMITIDO'", "autorizada pela SEFAZ"},
        {"authorised late", "NFE_SITUACAOCODIGO", "'150'", "autorizada pela SEFAZ"},
        {"cancelled, code rewritten", "NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, STATUS", "'3', 'SIM', 'CANCELADO'", "cancelada"},
        {"cancelled, event code kept", "NFE_SITUACAOCODIGO, STATUS", "'135', 'CANCELADO'", "cancelada"},
        {"cancelled, flag only", "NFE_SITUACAOCODIGO, NFE_NFECANCELADA", "'0', 'SIM'", "cancelada"},
        {"cancelled, protocol only", "NFE_SITUACAOCODIGO, CANCELAMENTO_PROTOCOLO", "'A', '135260000000001'", "cancelada"},
        {"denied 110", "NFE_SITUACAOCODIGO, STATUS", "'110', 'DENEGADO'", "denegada pela SEFAZ"},
        {"denied 302", "NFE_SITUACAOCODIGO", "'302'", "denegada pela SEFAZ"},
        {"NFC-e in contingency", "NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, STATUS", "'A', 'OFFLINE', 'CONTIGENCIA'",
         "emitida em contingência e ainda não transmitida"},
        {"NF-e in contingency", "NFE_SITUACAOCODIGO, STATUS", "'7', 'CONTIGENCIA'",
         "emitida em contingência e ainda não transmitida"},
        {"sent, unanswered", "NFE_SITUACAOCODIGO, STATUS, NFE_ARQUIVO_REGISTRO", "'A', 'ABERTO', '/x/NFCe/doc-nfe.xml'",
         "enviada à SEFAZ e ainda sem resposta (pode estar na SEFAZ)"},
        {"numbered by an earlier version", "NFE_SITUACAOCODIGO, STATUS, NFE_ARQUIVO_REGISTRO", "'0', 'ABERTO', '*'",
         "enviada à SEFAZ e ainda sem resposta (pode estar na SEFAZ)"},
        {"voided", "NFE_SITUACAOCODIGO, STATUS", "'I', 'CANCELADO'", "inutilizada na SEFAZ"},
        {"number drawn, nothing sent", "NFE_SITUACAOCODIGO, STATUS", "'A', 'ABERTO'", nullptr},
        {"NF-e draft refused", "NFE_SITUACAOCODIGO, NFE_TRANSMITIDO, STATUS", "'1', 'NAO', 'ABERTO'", nullptr},
    };
    // All 15 rows run for both models, 30 rounds in all. The model named in a row's label does not
    // limit it to that model.
    for (const char* tipo : {"NFCE", "NFE"}) {
        for (const Guardado& g : guardados) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(tipo), QLatin1String(g.caso)).toStdString());
            // The table is emptied each round because the sale reuses code 1, and a document left
            // from the previous row could hold number 30 for a row that should be free.
            executar(QStringLiteral("DELETE FROM VENDAS"));
            executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, %1) "
                                    "VALUES (1, 1, :P0, '1', 30, %2)")
                         .arg(QLatin1String(g.colunas), QLatin1String(g.valores)),
                     {QString::fromLatin1(tipo)});
            emTransacao([&](db::Transaction& t) {
                // The series is asked for as 001 while the row stores 1, so the two must compare
                // as the same series despite the leading zeros.
                const auto abaixo = TConfiguracaoEmpresa::NumeroUsadoAcima(t, 1, QLatin1String(tipo), QStringLiteral("001"), 29);
                // For a free number there is nothing more to check. The return leaves only this
                // lambda, and the loop goes on with the next row.
                if (!g.situacao) {
                    EXPECT_FALSE(abaixo.has_value());
                    return;
                }
                ASSERT_TRUE(abaixo.has_value());
                EXPECT_EQ(abaixo->Numero, 30);
                EXPECT_EQ(abaixo->Situacao, QString::fromUtf8(g.situacao));
                // The comparison is strict: with the counter at 30, the next number would be 31,
                // so document 30 is no conflict.
                EXPECT_FALSE(TConfiguracaoEmpresa::NumeroUsadoAcima(t, 1, QLatin1String(tipo), QStringLiteral("1"), 30));
                // The same document under another series, another model or another company holds
                // nothing of this counter.
                EXPECT_FALSE(TConfiguracaoEmpresa::NumeroUsadoAcima(t, 1, QLatin1String(tipo), QStringLiteral("2"), 29));
                // Asks for whichever model the row was not stored under.
                EXPECT_FALSE(TConfiguracaoEmpresa::NumeroUsadoAcima(
                    t, 1, QLatin1String(tipo) == QLatin1String("NFE") ? QStringLiteral("NFCE") : QStringLiteral("NFE"),
                    QStringLiteral("1"), 29));
                EXPECT_FALSE(TConfiguracaoEmpresa::NumeroUsadoAcima(t, 2, QLatin1String(tipo), QStringLiteral("1"), 29));

                // The labels are passed in by the caller, so the text says NFC-e even in the NF-e
                // rounds. It must hold both the number typed, (29), and the document in the way,
                // for instance "NFC-e 30, autorizada pela SEFAZ".
                const QString pergunta = TConfiguracaoEmpresa::PerguntaSequencia(
                    QStringLiteral("Nº da Última NFC-e"), QStringLiteral("NFC-e"), 29, *abaixo);
                EXPECT_TRUE(pergunta.contains(QStringLiteral("(29)"))) << pergunta.toStdString();
                EXPECT_TRUE(pergunta.contains(QStringLiteral("NFC-e 30, ") + QString::fromUtf8(g.situacao)))
                    << pergunta.toStdString();
            });
        }
    }

    // Several kept documents: the highest of the counter's series is named; a row that names no
    // series (written by an earlier version) counts for every series.
    executar(QStringLiteral("DELETE FROM VENDAS"));
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO) "
                            "VALUES (1, 1, 'NFCE', '1', 40, '100')"));
    // Code 3 alone, with no status, flag or protocol, is enough for "cancelada".
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO) "
                            "VALUES (2, 1, 'NFCE', '1', 45, '3')"));
    // Number 90 is the highest in the table but of series 2, so a search that ignored the series
    // would name it.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO) "
                            "VALUES (3, 1, 'NFCE', '2', 90, '100')"));
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO) "
                            "VALUES (4, 1, 'NFCE', NULL, 20, '110')"));
    emTransacao([&](db::Transaction& t) {
        // For series 1 above 10 the candidates are 40, 45 and the 20 without a series. The highest
        // wins, so 45 is named although it is cancelled.
        const auto serie1 = TConfiguracaoEmpresa::NumeroUsadoAcima(t, 1, QStringLiteral("NFCE"), QStringLiteral("1"), 10);
        ASSERT_TRUE(serie1.has_value());
        EXPECT_EQ(serie1->Numero, 45);
        EXPECT_EQ(serie1->Situacao, QStringLiteral("cancelada"));
        // No row names series 3, so only the one with a null series answers, with 20.
        const auto serie3 = TConfiguracaoEmpresa::NumeroUsadoAcima(t, 1, QStringLiteral("NFCE"), QStringLiteral("3"), 10);
        ASSERT_TRUE(serie3.has_value());
        EXPECT_EQ(serie3->Numero, 20);
    });
}

TEST_F(ConfiguracaoEmpresaTest, PrinterModelsInOrderAndPortsEachOnce)
{
    // The comparison covers the order as well as the names, so a model added, removed or moved
    // must be changed here too.
    EXPECT_EQ(masterdata::TListasImpressora::Modelos(),
              (QStringList{"ppTexto", "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox", "ppEscDiebold",
                           "ppEscEpsonP2", "ppCustomPos", "ppEscPosStar", "ppEscZJiang", "ppEscGPrinter", "ppEscDatecs",
                           "ppEscSunmi", "ppExterno"}));

    // Fixed lists replace the machine's own devices, the first giving serial ports and the second
    // printer names, so the expected lists do not depend on where the test runs.
    masterdata::TListasImpressora::DefinirFontes(
        {[] { return QStringList{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyS0")}; },
         [] { return QStringList{QStringLiteral("EPSON_TM20")}; }});
    // The file port lies in the user's own base folder, never in a folder other users share.
    const QString arquivo = masterdata::TListasImpressora::ArquivoPadrao();
    EXPECT_EQ(arquivo, home.file(QStringLiteral("ecf.txt")));
    // The tail that ends each list. /dev/ttyS0 is missing here because the fake source already
    // gives it, and a port is listed once, at its first place.
    const QStringList fixas{"TCP:192.168.0.100:9100", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", arquivo};
    // The order is the serial ports found, then the current port if it is new, then the printers
    // with RAW: in front, then the fixed tail. A blank current port adds nothing, and
    // /dev/ttyACM0, already found, is not repeated.
    const struct
    {
        const char* atual;
        QStringList esperadas;
    } casos[] = {
        {"", QStringList{"/dev/ttyACM0", "/dev/ttyS0", "RAW:EPSON_TM20"} + fixas},
        {"  ", QStringList{"/dev/ttyACM0", "/dev/ttyS0", "RAW:EPSON_TM20"} + fixas},
        {"/dev/ttyACM0", QStringList{"/dev/ttyACM0", "/dev/ttyS0", "RAW:EPSON_TM20"} + fixas},
        {"TCP:10.0.0.9:9100", QStringList{"/dev/ttyACM0", "/dev/ttyS0", "TCP:10.0.0.9:9100", "RAW:EPSON_TM20"} + fixas},
        // A file in a shared folder kept from before is not offered again; one of the user's is.
        {"/tmp/ecf.txt", QStringList{"/dev/ttyACM0", "/dev/ttyS0", "RAW:EPSON_TM20"} + fixas},
        {"/tmp/novo/ecf.txt", QStringList{"/dev/ttyACM0", "/dev/ttyS0", "RAW:EPSON_TM20"} + fixas},
        {"recibos/ecf.txt", QStringList{"/dev/ttyACM0", "/dev/ttyS0", "recibos/ecf.txt", "RAW:EPSON_TM20"} + fixas},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.atual);
        EXPECT_EQ(masterdata::TListasImpressora::Portas(QString::fromLatin1(c.atual)), c.esperadas);
    }

    QStringList muitas;
    // Seventy ports exceed the limit of 64. With the cut the list has 64 + 5 + 1 = 70 entries;
    // without it there would be 76.
    for (int i = 0; i < 70; ++i)
        muitas << QStringLiteral("/dev/ttyX%1").arg(i);
    masterdata::TListasImpressora::DefinirFontes({[muitas] { return muitas; }, [] { return QStringList(); }});
    const QStringList portas = masterdata::TListasImpressora::Portas({});
    EXPECT_EQ(portas.size(), 64 + fixas.size() + 1); // at most 64 serial ports, then /dev/ttyS0 and the rest
    // The fake sources are dropped here, because they would otherwise stay in force for later
    // tests. The loop below then asks only that no port offered lies in a shared folder, whichever
    // ports are listed.
    masterdata::TListasImpressora::DefinirFontes({});
    for (const QString& porta : masterdata::TListasImpressora::Portas(QStringLiteral("/tmp/ecf.txt")))
        EXPECT_FALSE(masterdata::TListasImpressora::EmPastaCompartilhada(porta)) << porta.toStdString();
    // Shows that the check does recognise a shared folder, so the loop above does not pass merely
    // because it always answers no.
    EXPECT_TRUE(masterdata::TListasImpressora::EmPastaCompartilhada(QStringLiteral("/tmp/ecf.txt")));
}

// Gives each test its own temporary home for certificate files, together with the NF-e component
// the check loads them into.
class VerificacaoCertificadoTest : public test::TempHomeTest
{
protected:
    // Writes the holder's certificate to a file and returns its path. The name comes from the
    // holder's number, so a second call for the same holder overwrites the first file. The file is
    // closed when f goes out of scope, so its content is complete before the caller opens it.
    QString arquivo(TestPki::Titular titular, const QByteArray& senha = TestPki::senhaA1())
    {
        const QString caminho = home.file(QStringLiteral("a1-%1.pfx").arg(static_cast<int>(titular)));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TestPki::get().pfx(titular, senha));
        return caminho;
    }
    // Shared by all checks in a test; after a successful check it still holds the certificate,
    // which the test reads back through SSL().
    fiscal::TFiscalNFe nfe;
};

TEST_F(VerificacaoCertificadoTest, ExpiredValidAndUnreadableCertificates)
{
    const QString senha = QString::fromLatin1(TestPki::senhaA1());
    // An expired certificate is an ordinary result with its own title and message, not an
    // exception. The message gives the day it ran out, which for this holder is yesterday.
    const auto vencido = masterdata::TVerificacaoCertificado::Verificar(
        nfe, QStringLiteral("OPENSSL"), arquivo(TestPki::Titular::VencidoOntem), senha, {});
    EXPECT_TRUE(vencido.Vencido);
    EXPECT_EQ(vencido.Titulo, QStringLiteral(" Certificado vencido"));
    EXPECT_EQ(vencido.Mensagem, QStringLiteral("ATENÇÃO: Certificado vencido desde %1!")
                                    .arg(QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))));

    // The file must be loaded the same way for each library setting, the empty one included.
    for (const char* tipo : {"OPENSSL", "CAPICOM", ""}) {
        SCOPED_TRACE(tipo);
        const auto valido = masterdata::TVerificacaoCertificado::Verificar(
            nfe, QString::fromLatin1(tipo), arquivo(TestPki::Titular::Empresa), senha,
            TestPki::get().serie(TestPki::Titular::OutraEmpresa)); // the file wins over a serial
        EXPECT_FALSE(valido.Vencido);
        EXPECT_EQ(valido.Titulo, QStringLiteral("Certificado Digital Validado"));
        // The expected date is read from the component after the check, so it also proves that the
        // certificate was left loaded there. It is turned into local time first because the
        // message shows a local day.
        const QDate validade = nfe.SSL().CertDataVenc().toLocalTime().date();
        EXPECT_EQ(valido.Mensagem, QStringLiteral("Detalhes do certificado:\r\n• Titular: LOJA TESTE LTDA\r\n"
                                                  "• CNPJ/CPF: 11222333000181\r\n• Validade: %1\r\n• Tipo: A1")
                                       .arg(validade.toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_GT(validade, QDate::currentDate());
    }

    // A wrong password and a missing file both end in an exception, so neither can be taken for a
    // valid or an expired certificate. The test fixes no narrower type than std::exception.
    EXPECT_THROW(masterdata::TVerificacaoCertificado::Verificar(nfe, QStringLiteral("OPENSSL"),
                                                                arquivo(TestPki::Titular::Empresa), QStringLiteral("errada"), {}),
                 std::exception);
    EXPECT_THROW(masterdata::TVerificacaoCertificado::Verificar(nfe, QStringLiteral("OPENSSL"),
                                                                home.file(QStringLiteral("nao-existe.pfx")), senha, {}),
                 std::exception);
}

} // namespace
