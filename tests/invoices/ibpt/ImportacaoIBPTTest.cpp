// The IBPT table import on the program's database: which rows are stored, the whole table replaced
// in one transaction, and the file check.
#include "invoices/IBPTTestSupport.h"

#include "app/impostos/IBPT.h"
#include "invoices/ibpt/ImportacaoIBPT.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/FiscalIBPTax.h"
#include "support/AppDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

using tolv::invoices::TImportacaoIBPT;
using tolv::toolkit::TFiscalIBPTax;
using namespace tolv::test;

namespace {

// Imports go through the same two steps as in the program: TFiscalIBPTax parses the text, then
// TImportacaoIBPT::Gravar applies the storage rules and writes CAD_IBPT. importar() runs both on
// in-memory lines and gathers what they reject, and tabela() reads the result back as text, so a
// test can compare the whole table before and after. The last tests go on to the lookup a sale
// makes through TIBPT and to the check of the file's path.
class ImportacaoIBPTTest : public AppDatabaseTest
{
protected:
    // Reads the lines as a file and writes them; the rejected lines' errors go to `erros`.
    int importar(const QByteArray& linhas)
    {
        // A new reader for each call, so nothing of an earlier file is carried into the next
        // import of the same test.
        TFiscalIBPTax tabela;
        // Set before AbrirConteudo, since the reader reports malformed lines while it parses.
        // Those add to erros but not to linhasRecusadas, which takes the lines refused by Gravar.
        tabela.OnErroImportacao = [this](const QString&, const QString& erro) { erros << erro; };
        tabela.AbrirConteudo(kCabecalhoIBPT + linhas);
        return TImportacaoIBPT::Gravar(db(), tabela, {}, [this](const QString& linha, const QString& erro) {
            erros << erro;
            linhasRecusadas << linha;
        });
    }

    // Every row as "ID|EXTIPI|DESCRICAO|TIPO|NACIONAL|IMPORTADO|ESTADUAL|MUNICIPAL", by code and EX.
    QStringList tabela()
    {
        // Each call starts its own transaction, so it sees what the import before it committed and
        // not an older snapshot.
        tolv::db::Transaction t(db());
        t.start();
        tolv::db::Query q(db(), t,
                          "SELECT ID, EXTIPI, DESCRICAO, TIPO, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, "
                          "ALIQ_MUNICIPAL FROM CAD_IBPT ORDER BY ID, EXTIPI");
        QStringList linhas;
        for (q.open(); !q.eof(); q.next()) {
            QStringList campos;
            // The rates come out with a decimal comma and no trailing zeros: 20.10 in the file
            // reads as 20,1 here, and 18.00 as 18.
            for (int c = 0; c < q.fieldCount(); ++c)
                campos << q.field(c).asString();
            linhas << campos.join('|');
        }
        return linhas;
    }

    // Adds up over all the imports of one test; nothing clears it between calls.
    QStringList erros;
    QStringList linhasRecusadas;
};

TEST_F(ImportacaoIBPTTest, StoresEveryCodeAndExOfEightCharactersAfterThePlaceholder)
{
    // Of five lines two are stored, and the placeholder makes the count 3. The seven-digit code
    // and the type 1 line are skipped, and the last line repeats code 22030000 with an empty EX,
    // so the first description stays. The second line also mixes 1.5 and 3,25: both decimal signs
    // are accepted.
    const int gravados = importar(linhaIBPT("22030000", "", "0", "Cervejas de malte") +
                                  linhaIBPT("22030000", "01", "0", "Cervejas em lata", "1.5;2;3,25;0") +
                                  linhaIBPT("2203000", "", "0", "Sete") + linhaIBPT("0101", "", "1", "Serviço NBS") +
                                  linhaIBPT("22030000", "", "0", "Repetida"));
    EXPECT_EQ(gravados, 3);
    EXPECT_EQ(tabela(), QStringList({"00000000||DIVERSOS|0|0|0|0|0",
                                     QString::fromUtf8("22030000||Cervejas de malte|0|13,45|20,1|18|0,5"),
                                     "22030000|01|Cervejas em lata|0|1,5|2|3,25|0"}));
    tolv::db::Transaction t(db());
    t.start();
    // DISTINCT must give a single row, which proves that the placeholder carries the same
    // validity, key, version and source as the file's own rows.
    tolv::db::Query q(db(), t, "SELECT DISTINCT VIGENCIAINICIO, VIGENCIAFIM, CHAVE, VERSAO, FONTE FROM CAD_IBPT");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "01/01/2026");
    EXPECT_EQ(q.field(1).asString(), "31/03/2026");
    EXPECT_EQ(q.field(2).asString(), "A1B2C3");
    EXPECT_EQ(q.field(3).asString(), "26.1.A");
    EXPECT_EQ(q.field(4).asString(), "IBPT");
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(ImportacaoIBPTTest, ANewImportReplacesTheTable)
{
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    importar(linhaIBPT("22021000", "", "0", "Refrigerantes"));
    // The placeholder appears once, so it is replaced along with the rest and does not pile up
    // with each import.
    EXPECT_EQ(tabela(), QStringList({"00000000||DIVERSOS|0|0|0|0|0",
                                     "22021000||Refrigerantes|0|13,45|20,1|18|0,5"}));
}

TEST_F(ImportacaoIBPTTest, AFileWithEveryLineRejectedLeavesTheTableUntouched)
{
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    const QStringList antes = tabela();
    // One line has 4 columns and the other an empty type. With no good line left the result is 0,
    // not 1: the placeholder is not written on its own.
    EXPECT_EQ(importar("22021000;;0;curta\n" + linhaIBPT("22021000", "", "", "Sem tipo")), 0);
    EXPECT_EQ(tabela(), antes);
    EXPECT_EQ(erros.size(), 2);
}

TEST_F(ImportacaoIBPTTest, ADatabaseErrorInTheMiddleRollsBackToThePreviousTable)
{
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    const QStringList antes = tabela();
    // An EX code longer than its column fails on the second row.
    EXPECT_ANY_THROW(importar(linhaIBPT("22021000", "", "0", "Refrigerantes") +
                              linhaIBPT("22029000", QByteArray(61, '9'), "0", "EX comprido demais") +
                              linhaIBPT("22023000", "", "0", "Outras")));
    // By the time the second row fails the first has been accepted. Equality with the earlier copy
    // shows that both that insert and the removal of the old rows were undone.
    EXPECT_EQ(tabela(), antes);
}

// Lines no document can carry are named and skipped, the good lines of the same file stored, and a
// sale of a refused NCM finds no rate for it.
TEST_F(ImportacaoIBPTTest, LinesNoDocumentCanCarryAreNamedAndSkipped)
{
    const struct
    {
        QByteArray linha;
        const char* erro; // nullptr: stored
    } casos[] = {
        {linhaIBPT("22030000", "", "0", "Cervejas"), nullptr},
        {linhaIBPT("22021000", "", "0", "Negativa", "-13.45;20.10;18.00;0.50"),
         "Linha 3: Registro inválido, alíquota federal nacional \"-13.45\" não é um percentual de 0 a 100!"},
        {linhaIBPT("22021010", "", "0", "Estadual negativa", "13.45;20.10;-18;0.50"),
         "Linha 4: Registro inválido, alíquota estadual \"-18\" não é um percentual de 0 a 100!"},
        {linhaIBPT("22021020", "", "0", "Mil por cento", "1345;20.10;18.00;0.50"),
         "Linha 5: Registro inválido, alíquota federal nacional \"1345\" não é um percentual de 0 a 100!"},
        {linhaIBPT("22021030", "", "0", "Expoente", "13.45;1e3;18.00;0.50"),
         "Linha 6: Registro inválido, alíquota federal importado \"1e3\" não é um percentual de 0 a 100!"},
        {linhaIBPT("22029000", "", "0", "Cem", "100;0;0;0"), nullptr},
        {linhaIBPT("2203.000", "", "0", "Ponto"), "Linha 8: Registro inválido, código NCM \"2203.000\" não tem 8 dígitos!"},
        {linhaIBPT("22O30000", "", "0", "Letra O"), "Linha 9: Registro inválido, código NCM \"22O30000\" não tem 8 dígitos!"},
        {linhaIBPT("2203 000", "", "0", "Espaço"), "Linha 10: Registro inválido, código NCM \"2203 000\" não tem 8 dígitos!"},
        {linhaIBPT("220300", "", "0", "Curto"), "Linha 11: Registro inválido, código NCM \"220300\" não tem 8 dígitos!"},
        {linhaIBPT("0101", "", "1", "Serviço NBS"), nullptr}, // another table: not stored, not an error
    };
    QByteArray arquivo;
    QStringList esperados;
    for (const auto& c : casos) {
        arquivo += c.linha;
        if (c.erro)
            esperados << QString::fromUtf8(c.erro);
    }
    // "nan" is refused too, by the reader or by the rule.
    arquivo += linhaIBPT("22021040", "", "0", "Nan", "nan;20.10;18.00;0.50");

    EXPECT_EQ(importar(arquivo), 3); // the placeholder and the two good NCM lines
    // Eight messages from the cases plus the one for nan, whose wording is left open; just its
    // line number is checked.
    ASSERT_EQ(erros.size(), esperados.size() + 1);
    EXPECT_EQ(erros.mid(0, esperados.size()), esperados);
    EXPECT_TRUE(erros.last().startsWith(QStringLiteral("Linha 13: "))) << erros.last().toStdString();
    // The refused line is handed over with its original text, so the user can find it in the file.
    EXPECT_TRUE(linhasRecusadas.first().startsWith(QStringLiteral("22021000;;0;Negativa;-13.45")));
    // Ordered by code, not by position in the file. The row of 100 and zeros shows that both ends
    // of the range are accepted.
    EXPECT_EQ(tabela(), QStringList({"00000000||DIVERSOS|0|0|0|0|0", "22029000||Cem|0|100|0|0|0",
                                     "22030000||Cervejas|0|13,45|20,1|18|0,5"}));

    tolv::db::Transaction t(db());
    t.start();
    // A negative rate, one above 100, a malformed code and nan. An empty NCM means no row was
    // found, so the placeholder does not stand in for a missing code.
    for (const char* ncm : {"22021000", "22021020", "2203.000", "22021040"}) {
        tolv::app::TIBPT ibpt;
        ibpt.GetIBPT(t, QString::fromLatin1(ncm), QString(), 0);
        EXPECT_TRUE(ibpt.NCM.isEmpty()) << ncm;
        EXPECT_EQ(ibpt.ALiquotaFederal, tolv::core::Currency()) << ncm;
    }
    t.commit();
}

// A rate an older import kept outside 0 to 100 is taken by no sale.
TEST_F(ImportacaoIBPTTest, AStoredRateOutsideZeroToHundredIsNotTaken)
{
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    {
        // The inner block commits and closes the update before the lookup's transaction starts, so
        // the lookup sees the altered rates.
        tolv::db::Transaction t(db());
        t.start();
        tolv::db::Query q(db(), t,
                          "UPDATE CAD_IBPT SET ALIQ_NACIONAL = '-13,45', ALIQ_ESTADUAL = '1345', ALIQ_MUNICIPAL = '0,5' "
                          "WHERE ID = '22030000'");
        q.execute();
        t.commit();
    }
    tolv::db::Transaction t(db());
    t.start();
    tolv::app::TIBPT ibpt;
    ibpt.GetIBPT(t, QStringLiteral("22030000"), QString(), 0);
    // The stored imported rate, 20,1, is still valid, but it does not replace the refused national
    // one: the federal rate is zero.
    EXPECT_EQ(ibpt.ALiquotaFederal, tolv::core::Currency());
    EXPECT_EQ(ibpt.AliquotaEstadual, tolv::core::Currency());
    // Each rate is judged by itself, so 0,5 is still taken beside two refused ones.
    EXPECT_EQ(ibpt.AliquotaMunicipal, tolv::core::Currency::parse("0,5"));
    t.commit();
}

TEST_F(ImportacaoIBPTTest, TheFileMustExistAndBeACsv)
{
    // The files hold the header alone: the check looks at the path and not at the rows. An empty
    // result means accepted.
    const QString maiusculas = gravarArquivo(home.file("TABELA.CSV"), kCabecalhoIBPT);
    const QString minusculas = gravarArquivo(home.file("tabela.csv"), kCabecalhoIBPT);
    const QString texto = gravarArquivo(home.file("tabela.txt"), kCabecalhoIBPT);
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(maiusculas), "");
    // Blanks around the path are ignored, which is also why a path of blanks alone counts below as
    // no file selected.
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(" " + minusculas + " "), "");
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(texto), "Arquivo deve ser .CSV!");
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT("  "), "Selecione um arquivo!");
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(home.file("nenhum.csv")), QString::fromUtf8("Arquivo não encontrado!"));
}

} // namespace
