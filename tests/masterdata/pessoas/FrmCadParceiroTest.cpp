// The supplier, carrier and employee registers, and what they share with the customer register:
// the state registration checked on saving by register and type, the document refused empty and
// its duplicates per table, the registry lookup refused for persons, the case-blind search, and
// the four registers opened by class name.
#include "masterdata/pessoas/PessoasFixture.h"

#include "app/principal/RegistroTelas.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/pessoas/EnderecoPessoa.h"
#include "masterdata/pessoas/FrmCadClientes.h"
#include "masterdata/pessoas/FrmCadColaborador.h"
#include "masterdata/pessoas/FrmCadFornecedor.h"
#include "masterdata/pessoas/FrmCadTransportadora.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolv;
using namespace tolv::masterdata;

namespace {

// The tests here treat the four registers as one family: they open a register by a short name,
// work through the TfrmCadPessoa members they share, and check messages, dataset and table. What
// differs between registers, such as the table, the type codes, the registration column or the
// first document field, is kept in small case tables or handled by a branch in the loop. A new
// register would need an entry in abrirCadastro and its own rows in those tables.
class FrmCadParceiroTest : public test::PessoasFixture
{
protected:
    // Returns the common base so that one loop can drive every register. The three names tested
    // are compared exactly, and whatever else is passed opens the employee register.
    TfrmCadPessoa* abrirCadastro(const QString& classe)
    {
        if (classe == QLatin1String("clientes"))
            return abrir<TFrmCadClientes>();
        if (classe == QLatin1String("fornecedor"))
            return abrir<TFrmCadFornecedor>();
        if (classe == QLatin1String("transportadora"))
            return abrir<TFrmCadTransportadora>();
        return abrir<TFrmCadColaborador>();
    }
};

TEST_F(FrmCadParceiroTest, InscricaoEstadualConferidaAoGravarPorCadastroETipo)
{
    // One attempt at saving: which register and table, the type in that register's own coding, the
    // registration typed, and the outcome expected.
    struct Caso
    {
        const char* cadastro;
        const char* tabela;
        const char* tipo;
        const char* ie; // for the state PR
        bool gravado;
        const char* mensagem; // nullptr: saved
    };
    // The two registrations differ in the last digit: 1234567850 is accepted for PR and 1234567851
    // is not. Customers and suppliers save the wrong one for a person, while carriers refuse it
    // for both types and employees refuse it for a person. The messages are compared letter for
    // letter. The last case must stay an employee that is saved, since the check after the loop
    // reads the one row it leaves.
    const Caso casos[] = {
        {"clientes", "CAD_CLIENTES", "JURIDICA", "1234567850", true, nullptr},
        {"clientes", "CAD_CLIENTES", "JURIDICA", "1234567851", false, "Inscrição Estadual Inválida!"},
        {"clientes", "CAD_CLIENTES", "FISICA", "1234567851", true, nullptr},
        {"fornecedor", "CAD_FORNECEDOR", "J", "1234567850", true, nullptr},
        {"fornecedor", "CAD_FORNECEDOR", "J", "1234567851", false, "Isncrição Estadua Invalida!"},
        {"fornecedor", "CAD_FORNECEDOR", "F", "1234567851", true, nullptr},
        {"transportadora", "CAD_TRANSPORTADORA", "J", "1234567851", false, "Isncrição Estadua Invalida!"},
        {"transportadora", "CAD_TRANSPORTADORA", "F", "1234567851", false, "Isncrição Estadua Invalida!"},
        {"transportadora", "CAD_TRANSPORTADORA", "F", "1234567850", true, nullptr},
        {"colaborador", "CAD_COLABORADOR", "F", "1234567851", false, "Isncrição Estadua Invalida!"},
        {"colaborador", "CAD_COLABORADOR", "J", "1234567850", true, nullptr},
    };
    for (const Caso& c : casos) {
        const QString tabela = QString::fromLatin1(c.tabela);
        // Each round starts from an empty table. The count of PESSOA then speaks for this case
        // alone, and the document used again in later rounds is no duplicate.
        executar(QStringLiteral("DELETE FROM %1").arg(tabela));
        TfrmCadPessoa* frm = abrirCadastro(QString::fromLatin1(c.cadastro));
        const bool cliente = tabela == QLatin1String("CAD_CLIENTES");
        frm->ExecutarNovo();
        frm->QryCadastro.setValue(QStringLiteral("TIPO"), QString::fromLatin1(c.tipo));
        frm->QryCadastro.setValue(QStringLiteral("NOME"), QStringLiteral("PESSOA"));
        // The first letter is enough to cover both codings, FISICA in the customer table and F in
        // the others.
        const bool fisica = QString::fromLatin1(c.tipo).startsWith(QLatin1Char('F'));
        // A valid document of the right kind, so that when saving stops, the registration is the
        // reason.
        frm->QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), fisica ? QStringLiteral("529.982.247-25")
                                                                     : QStringLiteral("11.222.333/0001-81"));
        // The state has to be set, because the rule for a registration depends on it.
        frm->QryCadastro.setValue(QStringLiteral("END_UF"), QStringLiteral("PR"));
        // Customers keep the registration in a column of its own; the other three registers share
        // RG_IE between identity card and registration.
        frm->QryCadastro.setValue(cliente ? QStringLiteral("INSC_ESTADUAL") : QStringLiteral("RG_IE"), QString::fromLatin1(c.ie));
        presenter.clear();
        frm->ExecutarSalvar();
        // Names the case in a failure, as all of them run through the same checks.
        const QString nome = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c.cadastro), QString::fromLatin1(c.tipo),
                                                            QString::fromLatin1(c.ie));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOME = 'PESSOA'").arg(tabela)),
                  c.gravado ? QStringLiteral("1") : QStringLiteral("0"))
            << nome.toStdString();
        // Messages are compared for refused cases. A refusal must also leave the record in
        // editing, so the user can correct the number without typing the rest again.
        if (c.mensagem) {
            EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.mensagem)}) << nome.toStdString();
            EXPECT_TRUE(frm->QryCadastro.isEditing()) << nome.toStdString();
        }
    }
    // A registration checked is kept formatted.
    EXPECT_EQ(valor(QStringLiteral("SELECT RG_IE FROM CAD_COLABORADOR")), QStringLiteral("12345678-50"));
}

TEST_F(FrmCadParceiroTest, DocumentoVazioRecusadoComORotuloDoTipo)
{
    auto* frm = abrir<TFrmCadFornecedor>();
    frm->ExecutarNovo();
    // A new supplier starts as a company, which is why the first label and message speak of CNPJ.
    EXPECT_EQ(frm->QryCadastro.value(QStringLiteral("TIPO")).toString(), QStringLiteral("J"));
    EXPECT_EQ(frm->lblDocumento->text(), QStringLiteral("CNPJ"));
    presenter.clear();
    // The check runs when the edit is left, so it first has to receive the focus. The refusal then
    // brings the focus back to it.
    frm->EditCNPJ->setFocus();
    frm->EditNome->setFocus();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("CNPJ não informado!")});
    EXPECT_EQ(QApplication::focusWidget(), frm->EditCNPJ);

    // EditCNPJ serves both types in this register, and changing the type switches the label and
    // the wording of the messages. The focus is still in it after the refusal, so moving to the
    // name is enough to trigger the check again.
    frm->QryCadastro.setValue(QStringLiteral("TIPO"), QStringLiteral("F"));
    EXPECT_EQ(frm->lblDocumento->text(), QStringLiteral("CPF"));
    presenter.clear();
    frm->EditNome->setFocus();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("CPF não informado!")});

    presenter.clear();
    // Eleven digits with wrong check digits: for type F the number is judged as a CPF even though
    // the edit is named for the CNPJ. The valid one is then shown as 529.982.247-25.
    digitar(frm->EditCNPJ, QStringLiteral("52998224700"), frm->EditNome);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("CPF inválido!")});
    presenter.clear();
    digitar(frm->EditCNPJ, QStringLiteral("52998224725"), frm->EditNome);
    EXPECT_TRUE(textos().isEmpty()) << textos().join('\n').toStdString();
    EXPECT_EQ(frm->EditCNPJ->text(), QStringLiteral("529.982.247-25"));
}

TEST_F(FrmCadParceiroTest, DuplicadoProcuradoSoNaPropriaTabela)
{
    // The same CNPJ is tried in two registers: the supplier register finds this row and refuses
    // it, the carrier register looks in its own table and accepts it.
    executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (3, 'FORNECEDOR A', 'J', "
                            "'11.222.333/0001-81')"));
    auto* fornecedor = abrir<TFrmCadFornecedor>();
    fornecedor->ExecutarNovo();
    presenter.clear();
    digitar(fornecedor->EditCNPJ, QStringLiteral("11222333000181"), fornecedor->EditNome);
    // Must hold before first() is used below, which needs at least one message.
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().first().startsWith(QStringLiteral("CNPJ informado já está cadastrado.")));
    EXPECT_TRUE(textos().first().contains(QStringLiteral("Nome: FORNECEDOR A")));
    EXPECT_TRUE(fornecedor->EditCNPJ->text().isEmpty());

    auto* transportadora = abrir<TFrmCadTransportadora>();
    transportadora->ExecutarNovo();
    presenter.clear();
    // No message and a formatted number mean that the document passed the check and stayed in the
    // edit, where the supplier's edit was emptied.
    digitar(transportadora->EditCNPJ, QStringLiteral("11222333000181"), transportadora->EditNome);
    EXPECT_TRUE(textos().isEmpty()) << textos().join('\n').toStdString();
    EXPECT_EQ(transportadora->EditCNPJ->text(), QStringLiteral("11.222.333/0001-81"));

    // The document is a bound value: an apostrophe is plain text.
    executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (4, 'O''BRIEN', 'J', 'X''1')"));
    // Declared outside the macro because the assignment happens inside it and the result is still
    // needed afterwards. The doubled apostrophe in the SQL text above stores X'1, the same text
    // that is searched here.
    std::optional<TDocumentoExistente> achado;
    EXPECT_NO_THROW(achado = TEnderecoPessoa::DocumentoDuplicado(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("X'1"), 0));
    ASSERT_TRUE(achado.has_value());
    EXPECT_EQ(achado->Codigo, 4);
    // The last argument is the code of the record being edited, which is left out of the search.
    // With 0 the row of code 4 is found; with 4 it is the record itself and nothing is returned.
    EXPECT_FALSE(TEnderecoPessoa::DocumentoDuplicado(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("X'1"), 4));
    // Compared as a whole, this text equals no stored document, so the result is empty.
    EXPECT_FALSE(TEnderecoPessoa::DocumentoDuplicado(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("' OR ''='"), 0));
    // A table name cannot be bound like a value, so the function accepts certain tables and throws
    // for this one instead of returning an empty result.
    EXPECT_THROW(TEnderecoPessoa::DocumentoDuplicado(QStringLiteral("CAD_USUARIO"), QStringLiteral("1"), 0),
                 core::ArgumentError);
}

TEST_F(FrmCadParceiroTest, ConsultaCNPJNaoPerguntaParaPessoaFisica)
{
    auto* frm = abrir<TFrmCadFornecedor>();
    frm->ExecutarNovo();
    frm->QryCadastro.setValue(QStringLiteral("TIPO"), QStringLiteral("F"));
    // A complete CNPJ is put in on purpose: with a usable number present, the type F is what keeps
    // the lookup from asking.
    frm->QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), QStringLiteral("11222333000181"));
    presenter.clear();
    // The button is found by its object name and really clicked, so its connection to the lookup
    // is tested as well.
    frm->findChild<QToolButton*>(QStringLiteral("btnCNPJ"))->click();
    // No path on the test server means that no request was sent, and the refusal gives no message
    // either.
    EXPECT_TRUE(servidor.caminhos().isEmpty());
    EXPECT_TRUE(textos().isEmpty());

    // A company: asked, and the supplier filled and saved.
    frm->QryCadastro.setValue(QStringLiteral("TIPO"), QStringLiteral("J"));
    frm->findChild<QToolButton*>(QStringLiteral("btnCNPJ"))->click();
    // The count covers both clicks, so it also confirms that the first one sent nothing.
    EXPECT_EQ(servidor.caminhos().size(), 1);
    EXPECT_EQ(frm->QryCadastro.value(QStringLiteral("NOME")).toString(), QStringLiteral("EMPRESA MODELO LTDA"));
    EXPECT_EQ(frm->QryCadastro.value(QStringLiteral("END_IDUF")).toInt(), 41);
    frm->ExecutarSalvar();
    // Reads the saved row to see that the answer went all the way to the table: document and
    // telephone formatted, municipality and state with their codes.
    EXPECT_EQ(linhas(QStringLiteral("SELECT NOME, CPF_CNPJ, END_IDCIDADE, END_IDUF, END_UF, FONE FROM CAD_FORNECEDOR")),
              QStringList{QStringLiteral("EMPRESA MODELO LTDA|11.222.333/0001-81|4106902|41|PR|(41) 3222-3333")});
}

TEST_F(FrmCadParceiroTest, PesquisaDeColaboradorIgnoraCaixa)
{
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, TIPO, ATIVO) VALUES (1, 'JOÃO SILVA', 'F', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, TIPO, ATIVO) VALUES (2, 'PEDRO SOUZA', 'F', 'SIM')"));
    auto* frm = abrir<TFrmCadColaborador>();
    // The small ã has to match the capital Ã of the stored name, so ignoring case must work for
    // accented letters and not just for A to Z.
    frm->EditPesq->setText(QStringLiteral("joão")); // typed as a whole: key clicks are ASCII only
    // The name is read from the current row, so the test stops unless JOÃO alone is left by the
    // search.
    ASSERT_EQ(frm->QryCadastro.rowCount(), 1);
    EXPECT_EQ(frm->QryCadastro.value(QStringLiteral("NOME")).toString(), QStringLiteral("JOÃO SILVA"));

    // A new employee: classification, salary and commission saved with it.
    frm->ExecutarNovo();
    // New employees start as VENDEDOR. Another classification is set below, so the saved row shows
    // the choice and not the default.
    EXPECT_EQ(frm->QryCadastro.value(QStringLiteral("CLASSIFICACAO")).toString(), QStringLiteral("VENDEDOR"));
    frm->QryCadastro.setValue(QStringLiteral("NOME"), QStringLiteral("ANA"));
    frm->QryCadastro.setValue(QStringLiteral("CLASSIFICACAO"), QStringLiteral("GERENTE"));
    frm->QryCadastro.setValue(QStringLiteral("SALARIO"), 2500.5);
    frm->QryCadastro.setValue(QStringLiteral("COMISSAO"), 3);
    frm->ExecutarSalvar();
    // The amounts are multiplied by 100 and read as whole numbers, which keeps the comparison free
    // of how decimals are written: 2500.5 gives 250050 and 3 gives 300.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CLASSIFICACAO, CAST(SALARIO * 100 AS INTEGER), CAST(COMISSAO * 100 AS INTEGER) "
                                    "FROM CAD_COLABORADOR WHERE NOME = 'ANA'")),
              QStringList{QStringLiteral("GERENTE|250050|300")});
}

TEST_F(FrmCadParceiroTest, TelasRegistradasPeloNomeDaClasse)
{
    // A registry local to the test, so the names found in it come from the call below.
    app::TRegistroTelas registro;
    RegistrarTelasCadastros(registro);
    for (const char* classe : {"TFrmCadClientes", "TFrmCadFornecedor", "TFrmCadTransportadora", "TFrmCadColaborador"}) {
        ASSERT_TRUE(registro.Registrada(QString::fromLatin1(classe))) << classe;
        // Created without a parent, so the pointer must own the form and delete it at the end of
        // each round.
        std::unique_ptr<QWidget> tela(registro.Criar(QString::fromLatin1(classe), nullptr));
        // Gives null when the widget is not a register form, and the next line stops there before
        // the pointer is used.
        auto* cadastro = qobject_cast<app::TfrmBaseCadastro*>(tela.get());
        ASSERT_NE(cadastro, nullptr) << classe;
        EXPECT_EQ(cadastro->NomeDaClasse(), QString::fromLatin1(classe));
        // The object name is the class name without its leading T, as FrmCadClientes for
        // TFrmCadClientes. Renaming one of the two without the other fails here.
        EXPECT_EQ(QStringLiteral("T") + cadastro->objectName(), QString::fromLatin1(classe));
    }
}

// Tab leads from the name to the register's own identity fields (not past them to the address).
TEST_F(FrmCadParceiroTest, TabPassaPelaIdentificacaoAntesDoEndereco)
{
    // The customer register has an edit for each document, and a new customer starts with the CPF;
    // the other three use EditCNPJ for both types.
    const struct {
        const char* cadastro;
        const char* documento;
    } casos[] = {{"clientes", "EditCPF"}, {"fornecedor", "EditCNPJ"}, {"transportadora", "EditCNPJ"}, {"colaborador", "EditCNPJ"}};
    for (const auto& caso : casos) {
        TfrmCadPessoa* frm = abrirCadastro(QString::fromLatin1(caso.cadastro));
        frm->ExecutarNovo();
        frm->EditNome->setFocus();
        QStringList ordem;
        // Walks with real Tab presses until the postcode, the start of the address. The limit of
        // 15 ends the loop if the postcode is not reached, so a broken order fails the test
        // instead of hanging it.
        for (int i = 0; i < 15 && QApplication::focusWidget() != frm->edtCEP; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ordem << QApplication::focusWidget()->objectName();
        }
        // The first stop decides the result; the full path is printed on failure to show where Tab
        // went. value(0) gives empty text if no step was recorded.
        EXPECT_EQ(ordem.value(0), QString::fromLatin1(caso.documento)) << caso.cadastro << ": " << ordem.join(' ').toStdString();

        // From the district to the municipality and on to the reference point: the lookup, created
        // after the layout, is not left at the end of the Tab order (Tab from it left the register).
        auto proximo = [](QWidget* w) {
            // Moves at least one step, then passes over widgets that are disabled or do not take
            // Tab, much as the key would. The focus chain is a ring, so starting from a widget
            // that takes Tab the loop ends there at the latest.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled());
            return w;
        };
        // The lookup is a compound control, so its inner edit is the one compared. Both neighbours
        // are checked, since being reached from the district does not prove that Tab then goes on
        // to the reference point.
        EXPECT_EQ(proximo(frm->edtBairro), frm->IDBEditDialog1->Edit()) << caso.cadastro;
        EXPECT_EQ(proximo(frm->IDBEditDialog1->Edit()), frm->edtReferencia) << caso.cadastro;
    }
}

} // namespace
