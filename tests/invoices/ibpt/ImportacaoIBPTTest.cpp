// The IBPT table import on the program's database: which rows are stored, the whole table replaced
// in one transaction, and the file check.
#include "invoices/IBPTTestSupport.h"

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

class ImportacaoIBPTTest : public AppDatabaseTest
{
protected:
    // Reads the lines as a file and writes them; the rejected lines' errors go to `erros`.
    int importar(const QByteArray& linhas)
    {
        TFiscalIBPTax tabela;
        tabela.OnErroImportacao = [this](const QString&, const QString& erro) { erros << erro; };
        tabela.AbrirConteudo(kCabecalhoIBPT + linhas);
        return TImportacaoIBPT::Gravar(db(), tabela);
    }

    // Every row as "ID|EXTIPI|DESCRICAO|TIPO|NACIONAL|IMPORTADO|ESTADUAL|MUNICIPAL", by code and EX.
    QStringList tabela()
    {
        tolv::db::Transaction t(db());
        t.start();
        tolv::db::Query q(db(), t,
                          "SELECT ID, EXTIPI, DESCRICAO, TIPO, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, "
                          "ALIQ_MUNICIPAL FROM CAD_IBPT ORDER BY ID, EXTIPI");
        QStringList linhas;
        for (q.open(); !q.eof(); q.next()) {
            QStringList campos;
            for (int c = 0; c < q.fieldCount(); ++c)
                campos << q.field(c).asString();
            linhas << campos.join('|');
        }
        return linhas;
    }

    QStringList erros;
};

TEST_F(ImportacaoIBPTTest, StoresEveryCodeAndExOfEightCharactersAfterThePlaceholder)
{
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
    EXPECT_EQ(tabela(), QStringList({"00000000||DIVERSOS|0|0|0|0|0",
                                     "22021000||Refrigerantes|0|13,45|20,1|18|0,5"}));
}

TEST_F(ImportacaoIBPTTest, AFileWithEveryLineRejectedLeavesTheTableUntouched)
{
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    const QStringList antes = tabela();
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
    EXPECT_EQ(tabela(), antes);
}

TEST_F(ImportacaoIBPTTest, TheFileMustExistAndBeACsv)
{
    const QString maiusculas = gravarArquivo(home.file("TABELA.CSV"), kCabecalhoIBPT);
    const QString minusculas = gravarArquivo(home.file("tabela.csv"), kCabecalhoIBPT);
    const QString texto = gravarArquivo(home.file("tabela.txt"), kCabecalhoIBPT);
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(maiusculas), "");
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(" " + minusculas + " "), "");
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(texto), "Arquivo deve ser .CSV!");
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT("  "), "Selecione um arquivo!");
    EXPECT_EQ(TImportacaoIBPT::ValidarArquivoIBPT(home.file("nenhum.csv")), QString::fromUtf8("Arquivo não encontrado!"));
}

} // namespace
