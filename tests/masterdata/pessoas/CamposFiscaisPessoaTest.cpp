// What a person's register hands to an NF-e, checked where it is typed: postcodes, municipalities
// of the UF, e-mail addresses and a customer's contributor field with its state registration, and
// the customer register refusing such a record in words with nothing written.
#include "masterdata/pessoas/PessoasFixture.h"

#include "app/banco/TransacaoPropria.h"
#include "masterdata/pessoas/CamposFiscaisPessoa.h"
#include "masterdata/pessoas/FrmCadClientes.h"
#include "masterdata/pesquisa/IDBEditDialog.h"

#include <gtest/gtest.h>

using namespace tolv;
using masterdata::TCamposFiscaisPessoa;

namespace {

// The fixture supplies the database, opens the forms and collects the messages they show, which
// textos returns.
class CamposFiscaisPessoaTest : public test::PessoasFixture
{};

TEST_F(CamposFiscaisPessoaTest, TypedValuesADocumentCarriesAreCheckedInWords)
{
    // An empty postcode passes, so this check does not make the field mandatory. Points and a dash
    // are allowed between the digits, but a space is not: 01001 000 is refused although it has
    // eight digits.
    const struct
    {
        const char* cep;
        bool aceito;
    } ceps[] = {{"", true}, {"01001-000", true}, {"01001000", true}, {"80.010-000", true}, {"0100100", false},
                {"010010000", false}, {"ABCDE-FGH", false}, {"01001 000", false}};
    for (const auto& c : ceps) {
        SCOPED_TRACE(c.cep);
        const QString recusa = TCamposFiscaisPessoa::RecusaCEP(QString::fromLatin1(c.cep));
        EXPECT_EQ(recusa.isEmpty(), c.aceito) << recusa.toStdString();
        // The refusal must name the rule, so that the user can read what is expected.
        if (!c.aceito) {
            EXPECT_TRUE(recusa.contains(QStringLiteral("8 dígitos")));
        }
    }

    const struct
    {
        const char* email;
        bool aceito;
    } emails[] = {{"", true},
                  {"loja@exemplo.com.br", true},
                  {"a@b.co; fiscal@loja.com.br", true},
                  {"lojaexemplo.com.br", false},
                  {"loja@exemplo", false},
                  {"loja @exemplo.com", false},
                  {"a@b.com;;", false},
                  {"a@@b.com", false}};
    for (const auto& c : emails) {
        SCOPED_TRACE(c.email);
        const QString recusa = TCamposFiscaisPessoa::RecusaEmail(QString::fromLatin1(c.email));
        EXPECT_EQ(recusa.isEmpty(), c.aceito) << recusa.toStdString();
    }

    // Code 0 with no UF means that nothing was filled in and passes. 9999999 is accepted with EX
    // but counts as unknown without it. A known code needs its own UF, in either letter case:
    // 4106902 belongs to PR, so both SP and a blank UF are refused.
    const struct
    {
        int codigo;
        const char* uf;
        const char* palavras; // nullptr: accepted
    } municipios[] = {{0, "", nullptr},          {4106902, "PR", nullptr}, {3550308, "sp", nullptr},
                      {9999999, "EX", nullptr},  {9999999, "", "não existe"}, {4106902, "", "não de"},
                      {4106902, "SP", "é de PR"}, {1234567, "PR", "não existe"}};
    for (const auto& c : municipios) {
        SCOPED_TRACE(c.codigo);
        // The municipality is looked up in the database, so the check runs inside a transaction
        // that EmLeituraPropria hands to the lambda.
        const QString recusa = app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
            return TCamposFiscaisPessoa::RecusaMunicipio(t, c.codigo, QString::fromLatin1(c.uf));
        });
        if (!c.palavras) {
            EXPECT_TRUE(recusa.isEmpty()) << recusa.toStdString();
        } else {
            EXPECT_TRUE(recusa.contains(QString::fromUtf8(c.palavras))) << recusa.toStdString();
        }
    }

    // The two fields are judged together. With 1 a registration is required, so blank and ISENTO
    // in either letter case are refused; with 2 and 9 the listed values without a number pass.
    const struct
    {
        const char* ie;
        const char* contribuinte;
        bool aceito;
    } contribuintes[] = {{"ISENTO", "1", false}, {"isento", "1", false}, {"", "1", false},
                         {"110.042.490.114", "1", true}, {"ISENTO", "2", true}, {"", "9", true}, {"ISENTO", "9", true}};
    for (const auto& c : contribuintes) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(QLatin1String(c.ie), QLatin1String(c.contribuinte)).toStdString());
        const QString recusa =
            TCamposFiscaisPessoa::RecusaContribuinte(QString::fromLatin1(c.ie), QString::fromLatin1(c.contribuinte));
        EXPECT_EQ(recusa.isEmpty(), c.aceito) << recusa.toStdString();
    }
}

TEST_F(CamposFiscaisPessoaTest, TheCustomerRegisterRefusesWhatTheNFeWouldCarryWrong)
{
    auto* frm = abrir<masterdata::TFrmCadClientes>();
    // The row count before any attempt. Every refused save must leave it unchanged.
    const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES"));
    // Each case spoils one column of a record that is otherwise complete. The third is a conflict
    // between two columns: 1 is set while INSC_ESTADUAL still says ISENTO.
    const struct
    {
        const char* coluna;
        QVariant valor;
        const char* palavras;
    } casos[] = {{"END_CEP", QStringLiteral("0100100"), "8 dígitos"},
                 {"EMAIL", QStringLiteral("cliente.sem.arroba"), "não é um endereço válido"},
                 {"CONTRIBUINTE_ICMS", QStringLiteral("1"), "ISENTO"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        frm->ExecutarNovo();
        frm->QryCadastro.setValue(QStringLiteral("NOME"), QStringLiteral("MERCADO SILVA"));
        frm->QryCadastro.setValue(QStringLiteral("TIPO"), QStringLiteral("FISICA"));
        frm->QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), QStringLiteral("529.982.247-25"));
        frm->QryCadastro.setValue(QStringLiteral("INSC_ESTADUAL"), QStringLiteral("ISENTO"));
        frm->QryCadastro.setValue(QStringLiteral("END_CEP"), QStringLiteral("80010-000"));
        frm->QryCadastro.setValue(QStringLiteral("EMAIL"), QStringLiteral("silva@exemplo.com.br"));
        frm->QryCadastro.setValue(QStringLiteral("CONTRIBUINTE_ICMS"), QStringLiteral("9"));
        // This comes after the good values and overwrites one of them. If it came earlier, the
        // good value would replace it and the save would not be refused for the column under test.
        frm->QryCadastro.setValue(QString::fromLatin1(c.coluna), c.valor);
        frm->ExecutarSalvar();
        // Calling last on an empty list is not allowed, so the test stops here if no message was
        // shown.
        ASSERT_FALSE(textos().isEmpty());
        // The messages are not cleared between these cases, so just the last one belongs to this
        // save.
        EXPECT_TRUE(textos().last().contains(QString::fromUtf8(c.palavras))) << textos().last().toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES")), antes);
        // Drops the refused record, so the next round starts a new one on the same form.
        frm->ExecutarCancelar();
    }
}

// A customer's state registration is checked for the UF of its municipality: with no UF to be had
// - a code the IBGE table lacks, or no municipality - the refusal names the municipality, never the
// registration.
TEST_F(CamposFiscaisPessoaTest, AStateRegistrationWithoutItsUFNamesTheMunicipality)
{
    const QString ieMG = QStringLiteral("0623079040081"); // valid in Minas Gerais
    // The UF comes from the municipality when it is blank: 3106200 leads to MG and the number
    // passes. The same number fails for an address in PR, since each UF has its own rule. An empty
    // registration or ISENTO is not checked, so the case without either registration or
    // municipality passes.
    const struct
    {
        const char* caso;
        QString ie;
        int municipio;
        const char* uf;
        const char* palavras; // nullptr: accepted
    } casos[] = {
        {"valid, Belo Horizonte", ieMG, 3106200, "MG", nullptr},
        {"valid, the UF not yet filled", ieMG, 3106200, "", nullptr},
        {"valid, unknown municipality", ieMG, 1234567, "", "O código de município 1234567 não existe na tabela do IBGE"},
        {"valid, no municipality", ieMG, 0, "", "Informe o município do endereço"},
        {"valid in MG, the address in PR", ieMG, 4106902, "PR", "Inscrição Estadual Inválida!"},
        {"invalid", QStringLiteral("0623079040082"), 3106200, "MG", "Inscrição Estadual Inválida!"},
        {"none", QString(), 0, "", nullptr},
        {"ISENTO", QStringLiteral("ISENTO"), 3106200, "MG", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString recusa = app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
            return TCamposFiscaisPessoa::RecusaInscricao(t, c.ie, c.municipio, QString::fromLatin1(c.uf));
        });
        if (!c.palavras) {
            EXPECT_TRUE(recusa.isEmpty()) << recusa.toStdString();
        } else {
            // The text has to begin with the expected words, so a refusal that leads with the
            // registration cannot pass for one about the municipality.
            EXPECT_TRUE(recusa.startsWith(QString::fromUtf8(c.palavras))) << recusa.toStdString();
        }
    }

    // The register: the municipality typed that the table lacks clears the UF; the save names the
    // municipality and writes nothing.
    auto* frm = abrir<masterdata::TFrmCadClientes>();
    const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES"));
    const struct
    {
        const char* caso;
        const char* municipio;
        const char* palavras; // nullptr: saved
    } telas[] = {
        {"Belo Horizonte", "3106200", nullptr},
        {"unknown municipality", "1234567", "O código de município 1234567 não existe na tabela do IBGE: sem o município a "
                                            "UF não é conhecida e a Inscrição Estadual não pode ser conferida."},
    };
    // The number of rows expected so far. It goes up after a successful save, so the refused case
    // that follows is compared with the count including that record.
    int gravados = antes.toInt();
    for (const auto& c : telas) {
        SCOPED_TRACE(c.caso);
        // Clears the messages of the case before, because the successful save is compared with the
        // whole list and not just its last entry.
        presenter.clear();
        frm->ExecutarNovo();
        frm->QryCadastro.setValue(QStringLiteral("NOME"), QStringLiteral("MERCADO MINEIRO"));
        frm->QryCadastro.setValue(QStringLiteral("TIPO"), QStringLiteral("JURIDICA"));
        frm->QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), QStringLiteral("11.222.333/0001-81"));
        frm->QryCadastro.setValue(QStringLiteral("INSC_ESTADUAL"), ieMG);
        frm->QryCadastro.setValue(QStringLiteral("CONTRIBUINTE_ICMS"), QStringLiteral("1"));
        frm->QryCadastro.setValue(QStringLiteral("END_CEP"), QStringLiteral("30130-010"));
        // Setting the text by code does not leave the field as a user would, so the exit handler
        // is called by hand. It looks up the municipality and sets the UF, and it has to run
        // before the save.
        frm->IDBEditDialog1->Edit()->setText(QString::fromLatin1(c.municipio));
        frm->IDBEditDialog1Exit();
        frm->ExecutarSalvar();
        if (c.palavras) {
            ASSERT_FALSE(textos().isEmpty());
            EXPECT_TRUE(textos().last().startsWith(QString::fromUtf8(c.palavras))) << textos().last().toStdString();
            // The number is valid in MG, so blaming it would send the user to the wrong field.
            EXPECT_FALSE(textos().last().contains(QStringLiteral("Inscrição Estadual Inválida")));
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES")), QString::number(gravados));
        } else {
            EXPECT_EQ(textos(), QStringList{QStringLiteral("Registro incluído com sucesso!")});
            // END_UF was never set by the test. Finding MG in the table shows that the exit
            // handler took it from 3106200 and that the save wrote it.
            EXPECT_EQ(valor(QStringLiteral("SELECT END_UF FROM CAD_CLIENTES WHERE NOME = 'MERCADO MINEIRO'")),
                      QStringLiteral("MG"));
            ++gravados;
        }
    }
}

} // namespace
