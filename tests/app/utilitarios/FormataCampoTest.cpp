// The standard field formats on a data set of a test table: edit masks by the text field's name,
// display formats by type, the screen's own choices kept, missing or closed data sets left alone.
#include "platform/ui/QtPrint.h"
#include "platform/db/TempDatabase.h"

#include "app/utilitarios/Utilitarios.h"
#include "platform/ui/DataSet.h"

#include <QDate>
#include <gtest/gtest.h>

using tolv::app::TUtilitarios;
using tolv::db::Query;
using tolv::db::Transaction;
using tolv::ui::DataSet;
using tolv::ui::DisplayFormat;

namespace {

class FormataCampoTest : public tolv::test::TempDatabaseTest
{
protected:
    void SetUp() override
    {
        TempDatabaseTest::SetUp();
        ddl("CREATE TABLE PESSOA ("
            " CODIGO INTEGER NOT NULL PRIMARY KEY, IDADE SMALLINT, GRANDE BIGINT,"
            " CPF VARCHAR(14), CPF_CNPJ VARCHAR(18), CNPJ_EMITENTE CHAR(14), END_CEP VARCHAR(9),"
            " TELEFONE VARCHAR(15), \"celular\" VARCHAR(15), NOME VARCHAR(40), ATIVO VARCHAR(3),"
            " SALDO NUMERIC(18,4), PRECO NUMERIC(18,2), PESO DOUBLE PRECISION,"
            " NASCIMENTO DATE, HORA TIME, CADASTRO TIMESTAMP)");
        executar("INSERT INTO PESSOA VALUES (1234, 42, 9876543210, '12345678901', '12345678000190', '12345678000190',"
                 " '01310100', '11987654321', '1133334444', 'Ana', 'SIM', 1234.5678, 99.9, 1.5,"
                 " '1980-05-31', '08:30:15', '2024-12-31 23:59:58')");
        executar("INSERT INTO PESSOA (CODIGO, CPF, CPF_CNPJ, END_CEP, TELEFONE) VALUES (5678, '123.456.789-01',"
                 " '12345678901', '01310-100', '(11)98765-4321')");

        tolv::db::TransactionOptions options;
        options.autoCommit = true;
        telas = std::make_unique<Transaction>(db(), options);
        pessoas.setTransaction(*telas);
        pessoas.setSql("SELECT * FROM PESSOA ORDER BY CODIGO");
    }

    void TearDown() override
    {
        pessoas.close();
        telas.reset();
        TempDatabaseTest::TearDown();
    }

    void executar(const QString& sql)
    {
        Transaction t(db());
        t.start();
        Query q(db(), t, sql);
        q.execute();
        t.commit();
    }

    std::unique_ptr<Transaction> telas;
    DataSet pessoas;
};

TEST_F(FormataCampoTest, MascarasPeloNomeEFormatosPeloTipo)
{
    pessoas.open();
    TUtilitarios::FormataCampo(&pessoas);

    struct Caso
    {
        const char* campo;
        const char* mascara;
        const char* mostrado; // the first row as a grid shows it
    };
    const Caso casos[] = {
        {"CPF", "000\\.000\\.000\\-00;0;_", "123.456.789-01"},
        // "CPF" comes first: the CNPJ held in CPF_CNPJ does not fit that mask and shows as stored
        {"CPF_CNPJ", "000\\.000\\.000\\-00;0;_", "12345678000190"},
        {"CNPJ_EMITENTE", "00\\.000\\.000\\/0000\\-00;0;_", "12.345.678/0001-90"},
        {"END_CEP", "00000\\-000;0;_", "01310-100"},
        {"TELEFONE", "\\(00\\)00000\\-0000;0;_", "(11)98765-4321"},
        // the name is compared upper-cased; a ten-digit landline does not fit the mobile mask
        {"CELULAR", "\\(00\\)00000\\-0000;0;_", "1133334444"},
        {"NOME", "", "Ana"},
        {"CODIGO", "", "1.234"},
        {"IDADE", "", "42"},
        {"GRANDE", "", "9876543210"},
        {"SALDO", "", "1.234,57"},
        {"PESO", "", "1,50"},
        {"NASCIMENTO", "!99/99/0000;1;_", "31/05/1980"},
        {"HORA", "", "08:30:15"},
        {"CADASTRO", "", "31/12/2024 23:59:58"},
    };
    for (const auto& caso : casos) {
        const QString campo = QString::fromLatin1(caso.campo);
        EXPECT_EQ(pessoas.field(campo).editMask(), QString::fromLatin1(caso.mascara)) << caso.campo;
        EXPECT_EQ(pessoas.displayText(campo), QString::fromUtf8(caso.mostrado)) << caso.campo;
    }

    // editing shows the stored text and every decimal of the column
    EXPECT_EQ(pessoas.field("CPF").editText(pessoas.value("CPF")), QString("12345678901"));
    EXPECT_EQ(pessoas.field("SALDO").editText(pessoas.value("SALDO")), QString("1234,5678"));

    // texts stored already formatted show as they are
    ASSERT_TRUE(pessoas.setCurrentRow(1));
    EXPECT_EQ(pessoas.displayText("CPF"), QString("123.456.789-01"));
    EXPECT_EQ(pessoas.displayText("CPF_CNPJ"), QString("123.456.789-01"));
    EXPECT_EQ(pessoas.displayText("END_CEP"), QString("01310-100"));
    EXPECT_EQ(pessoas.displayText("TELEFONE"), QString("(11)98765-4321"));
}

TEST_F(FormataCampoTest, MantemOQueATelaEscolheuEIgnoraConjuntoAusenteOuFechado)
{
    TUtilitarios::FormataCampo(nullptr);
    TUtilitarios::FormataCampo(&pessoas); // closed
    EXPECT_TRUE(pessoas.field("CPF").editMask().isEmpty());

    pessoas.field("PRECO").setFormat(DisplayFormat::Money);
    pessoas.field("ATIVO").setFormat(DisplayFormat::YesNo);
    pessoas.field("CPF_CNPJ").setEditMask("00\\.000\\.000\\/0000\\-00;0;_");
    pessoas.open();
    TUtilitarios::FormataCampo(&pessoas);
    TUtilitarios::FormataCampo(&pessoas); // again after the next open: the same

    EXPECT_EQ(pessoas.displayText("PRECO"), QString("R$ 99,90"));
    EXPECT_EQ(pessoas.displayText("ATIVO"), QString("Sim"));
    EXPECT_EQ(pessoas.displayText("CPF_CNPJ"), QString("12.345.678/0001-90"));
    EXPECT_EQ(pessoas.field("CPF").editMask(), QString("000\\.000\\.000\\-00;0;_"));
}

} // namespace
