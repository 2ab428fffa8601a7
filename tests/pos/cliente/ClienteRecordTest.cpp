// The customer record of a point-of-sale document, loaded by code or by CPF/CNPJ.
#include "pos/PDVFixture.h"

#include "pos/cliente/ClienteRecord.h"

namespace tolv::test {
namespace {

// Customer 7 carries stray spaces and punctuation in its columns, to show what loading trims or
// strips; customer 8 has only a code, name and CNPJ.
class ClienteRecordTest : public PDVFixture
{
protected:
    void SetUp() override
    {
        PDVFixture::SetUp();
        inserir(QStringLiteral("CAD_CLIENTES"), {{"CODIGO", 7},
                                                 {"NOME", " JOSÉ DA SILVA "},
                                                 {"NOME_FANTASIA", " ZÉ "},
                                                 {"CPF_CNPJ", "123.456.789-09"},
                                                 {"END_ENDERECO", "RUA XV "},
                                                 {"END_NUMERO", "10"},
                                                 {"END_COMPLEMENTO", "AP 3"},
                                                 {"END_REFERENCIA", "PRAÇA"},
                                                 {"END_BAIRRO", "CENTRO"},
                                                 {"END_IDCIDADE", 4106902},
                                                 {"END_CIDADE", "CURITIBA"},
                                                 {"END_IDUF", 41},
                                                 {"END_UF", "PR"},
                                                 {"END_CEP", "80.010-000"},
                                                 {"DDD_FONE", "(41)"},
                                                 {"FONE", " 3333-4444"},
                                                 {"EMAIL", "ze@exemplo.com.br "}});
        inserir(QStringLiteral("CAD_CLIENTES"),
                {{"CODIGO", 8}, {"NOME", "COMERCIO LTDA"}, {"CPF_CNPJ", "11.222.333/0001-81"}});
    }

    // A cleared record is not all zeros: the country goes back to 1058, BRASIL. The document is a
    // parameter because a failed search by document keeps the text searched for, while a failed
    // search by code leaves it empty.
    void esperarLimpo(const pos::TClienteRecord& c, const QString& documento = {})
    {
        EXPECT_EQ(c.IDCliente, 0);
        EXPECT_EQ(c.Documento, documento);
        for (const QString& texto : {c.Nome, c.NomeFantasia, c.Endereco, c.Numero, c.Complemento, c.Referencia,
                                     c.Bairro, c.Cidade, c.Fone, c.UF, c.Email})
            EXPECT_EQ(texto, QString());
        EXPECT_EQ(c.IDCidade, 0);
        EXPECT_EQ(c.IDUF, 0);
        EXPECT_EQ(c.CEP, 0);
        EXPECT_EQ(c.IDPais, 1058);
        EXPECT_EQ(c.Pais, QStringLiteral("BRASIL"));
    }
};

TEST_F(ClienteRecordTest, ElevenDigitsFindTheFormattedCpf)
{
    pos::TClienteRecord c;
    // The table holds 123.456.789-09, so bare digits match only if the search also tries the
    // punctuated form.
    c.GetCliente(QStringLiteral("12345678909"));
    EXPECT_EQ(c.IDCliente, 7);
    EXPECT_EQ(c.Documento, QStringLiteral("12345678909"));
    EXPECT_EQ(c.Nome, QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(c.NomeFantasia, QStringLiteral("ZÉ"));
    EXPECT_EQ(c.Endereco, QStringLiteral("RUA XV"));
    EXPECT_EQ(c.Numero, QStringLiteral("10"));
    EXPECT_EQ(c.Complemento, QStringLiteral("AP 3"));
    EXPECT_EQ(c.Referencia, QStringLiteral("PRAÇA"));
    EXPECT_EQ(c.Bairro, QStringLiteral("CENTRO"));
    EXPECT_EQ(c.IDCidade, 4106902);
    EXPECT_EQ(c.Cidade, QStringLiteral("CURITIBA"));
    // Area code and number are joined and reduced to digits: "(41)" and " 3333-4444" give
    // 4133334444.
    EXPECT_EQ(c.Fone, QStringLiteral("4133334444"));
    EXPECT_EQ(c.IDUF, 41);
    EXPECT_EQ(c.UF, QStringLiteral("PR"));
    // The CEP becomes an integer once its punctuation is dropped: 80.010-000 gives 80010000.
    EXPECT_EQ(c.CEP, 80010000);
    EXPECT_EQ(c.Email, QStringLiteral("ze@exemplo.com.br"));
    // The inserted row names no country, so these two values are the record's defaults.
    EXPECT_EQ(c.IDPais, 1058);
    EXPECT_EQ(c.Pais, QStringLiteral("BRASIL"));
}

TEST_F(ClienteRecordTest, DocumentFoundAsTypedOrAsFormattedCnpj)
{
    pos::TClienteRecord c;
    c.GetCliente(QStringLiteral(" 11222333000181 "));
    EXPECT_EQ(c.IDCliente, 8);
    // The spaces do not hinder the search, yet the record keeps the document exactly as it was
    // passed.
    EXPECT_EQ(c.Documento, QStringLiteral(" 11222333000181 "));
    c.GetCliente(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(c.IDCliente, 8);
}

TEST_F(ClienteRecordTest, UnknownDocumentKeepsOnlyTheDocument)
{
    pos::TClienteRecord c;
    // Loading a real customer first makes the next checks meaningful: any field the failed search
    // forgot to clear would still hold customer 7's data.
    c.GetByID(7);
    ASSERT_EQ(c.IDCliente, 7);
    c.GetCliente(QStringLiteral("98765432100"));
    esperarLimpo(c, QStringLiteral("98765432100"));
    c.GetCliente(QString());
    esperarLimpo(c);
}

TEST_F(ClienteRecordTest, DocumentWithAQuoteFindsNothing)
{
    pos::TClienteRecord c;
    // The quotes must reach the database as part of the value. Pasted into the SQL they would
    // change the condition, and '1'='1' holds for every row.
    EXPECT_NO_THROW(c.GetCliente(QStringLiteral("1' OR '1'='1")));
    esperarLimpo(c, QStringLiteral("1' OR '1'='1"));
}

TEST_F(ClienteRecordTest, ByIdLoadsTheDocumentButNotTradeNameNorEmail)
{
    pos::TClienteRecord c;
    c.GetByID(7);
    EXPECT_EQ(c.IDCliente, 7);
    // Here the document comes from the table with its punctuation, unlike GetCliente, which keeps
    // the caller's text.
    EXPECT_EQ(c.Documento, QStringLiteral("123.456.789-09"));
    EXPECT_EQ(c.Nome, QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(c.CEP, 80010000);
    // Customer 7 has both a trade name and an email stored, so empty values here show that GetByID
    // does not load them.
    EXPECT_EQ(c.NomeFantasia, QString());
    EXPECT_EQ(c.Email, QString());
    EXPECT_EQ(c.IDPais, 1058);
    EXPECT_EQ(c.Pais, QStringLiteral("BRASIL"));
}

TEST_F(ClienteRecordTest, UnknownIdLeavesTheRecordCleared)
{
    pos::TClienteRecord c;
    c.GetCliente(QStringLiteral("12345678909"));
    ASSERT_EQ(c.IDCliente, 7);
    c.GetByID(999);
    esperarLimpo(c);
    // The record is already clear at this point, so the country is spoiled first; otherwise a
    // Limpar that did nothing would pass.
    c.IDPais = 0;
    c.Limpar();
    esperarLimpo(c);
}

} // namespace
} // namespace tolv::test
