// The customer register: the customer "CONSUMIDOR FINAL", the documents and their duplicates, the
// fills by CNPJ and postcode, the history totals, type and document fixed when editing, and the
// register working as a modal window of its own.
#include "masterdata/pessoas/PessoasFixture.h"

#include "masterdata/pessoas/FrmCadClientes.h"
#include "masterdata/pessoas/HistoricoCliente.h"
#include "masterdata/pessoas/PainelHistoricoCliente.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolv;
using masterdata::TFrmCadClientes;

namespace {

// Each test opens the register over the test database, drives its edits and slots directly, and
// then compares three layers: the messages returned by textos(), the current row of QryCadastro,
// and the rows stored in CAD_CLIENTES. Where messages are counted, presenter.clear() comes just
// before the step under test, so that texts from earlier steps do not mix in. The lookups answer
// from respostaCNPJ and respostaCEP, so a test that needs another answer changes that text before
// the click that asks for it.
class FrmCadClientesTest : public test::PessoasFixture
{
protected:
    // Reads the current row of the dataset, so it also shows values not saved yet. A null comes
    // back as empty text here; tests that must tell null from empty or zero ask isNull instead.
    QString coluna(TFrmCadClientes* frm, const char* nome) const
    {
        return frm->QryCadastro.value(QString::fromLatin1(nome)).toString();
    }

    // Inserts by plain SQL, past the register's own checks, so the document must be passed already
    // formatted, as 529.982.247-25. Called before the register opens, it also keeps the table from
    // being empty, and so no CONSUMIDOR FINAL is added. A row inserted while the register is open
    // needs a refresh to be seen.
    void cliente(int codigo, const QString& nome, const QString& tipo, const QString& documento)
    {
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ, ATIVO) VALUES (:P0, :P1, :P2, :P3, 'SIM')"),
                 {codigo, nome, tipo, documento});
    }
};

TEST_F(FrmCadClientesTest, ConsumidorFinalCriadoUmaVezNaTabelaVazia)
{
    // The first customer is created for an empty table, so a row left here would make the checks
    // below meaningless.
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES")), QStringLiteral("0"));
    auto* frm = abrir<TFrmCadClientes>();
    // Each row comes back as one string with its columns joined by a bar. The registration date is
    // compared inside the query and returned as S or N, so the expected text does not depend on
    // the day of the run.
    EXPECT_EQ(linhas(QStringLiteral("SELECT NOME, NOME_FANTASIA, TIPO, ATIVO, END_IDCIDADE, END_CIDADE, END_IDUF, END_UF, "
                                    "BLOQUEADO, CONTRIBUINTE_ICMS, PROTESTO, CREDITO_LIMITE, IIF(DATACADASTRO = CURRENT_DATE, 'S', 'N') "
                                    "FROM CAD_CLIENTES")),
              QStringList{QStringLiteral("CONSUMIDOR FINAL|CONSUMIDOR FINAL|FISICA|SIM|4106902|Curitiba|41|PR|NAO|9|NAO|0|S")});
    EXPECT_EQ(frm->QryCadastro.rowCount(), 1) << "listed at once";
    EXPECT_TRUE(textos().isEmpty()) << textos().join('\n').toStdString();

    frm->hide();
    frm->show(); // a second show adds none
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES")), QStringLiteral("1"));

    // Removing the first customer leaves MARIA as the sole row, so a customer added by the next
    // opening would show as a second name in the list.
    executar(QStringLiteral("DELETE FROM CAD_CLIENTES"));
    cliente(7, QStringLiteral("MARIA"), QStringLiteral("FISICA"), QStringLiteral("529.982.247-25"));
    abrir<TFrmCadClientes>(); // a table with rows gets none
    EXPECT_EQ(linhas(QStringLiteral("SELECT NOME FROM CAD_CLIENTES")), QStringList{QStringLiteral("MARIA")});
}

// One new record goes through the refusals in turn: a duplicate, an empty document, a wrong check
// digit, and then a free CPF that is saved. The third argument of digitar is the field that takes
// the focus next, because the CPF is checked when its edit is left.
TEST_F(FrmCadClientesTest, CPFDeOutroClienteRecusado)
{
    cliente(7, QStringLiteral("MARIA"), QStringLiteral("FISICA"), QStringLiteral("529.982.247-25"));
    auto* frm = abrir<TFrmCadClientes>();
    frm->ExecutarNovo();
    // The steps below use EditCPF, so the new record must start as FISICA; page 0 of pgcTipo
    // belongs to that type and page 1 to JURIDICA.
    ASSERT_EQ(coluna(frm, "TIPO"), QStringLiteral("FISICA"));
    EXPECT_EQ(frm->pgcTipo->currentIndex(), 0);
    // The name is typed in small letters, yet the saved row is looked up further down as JOANA:
    // the text is put in capitals on the way to the table.
    digitar(frm->EditNome, QStringLiteral("joana"), frm->EditCPF);
    presenter.clear();
    // Typed as bare digits while MARIA's CPF is stored with its punctuation; the duplicate is
    // found all the same, so the two forms must be brought together before the comparison.
    digitar(frm->EditCPF, QStringLiteral("52998224725"), frm->EditRG);
    // Stops the test on a wrong count, because first() on an empty list would be invalid.
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().first().startsWith(QStringLiteral("CPF informado já está cadastrado.")));
    EXPECT_TRUE(textos().first().contains(QStringLiteral("Código: 7")));
    EXPECT_TRUE(textos().first().contains(QStringLiteral("Nome: MARIA")));
    EXPECT_TRUE(frm->EditCPF->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), frm->EditCPF);

    presenter.clear();
    // The refused CPF was wiped from the edit, so saving now stops at the required document. The
    // count stays at 1, which is MARIA's row.
    frm->ExecutarSalvar();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("O CPF é obrigatório para Pessoa Física!")});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES")), QStringLiteral("1"));

    // An invalid CPF: the warning, the focus back, no search.
    presenter.clear();
    // MARIA's nine leading digits with the check digits 00 in place of 25. The single message
    // expected is the one about validity, so a duplicate message beside it would fail the test.
    digitar(frm->EditCPF, QStringLiteral("52998224700"), frm->EditRG);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("CPF inválido ou não informado!")});
    EXPECT_EQ(QApplication::focusWidget(), frm->EditCPF);

    // A free one is kept formatted and the customer saved.
    presenter.clear();
    digitar(frm->EditCPF, QStringLiteral("11144477735"), frm->EditRG);
    EXPECT_TRUE(textos().isEmpty()) << textos().join('\n').toStdString();
    frm->ExecutarSalvar();
    EXPECT_EQ(valor(QStringLiteral("SELECT CPF_CNPJ FROM CAD_CLIENTES WHERE NOME = 'JOANA'")), QStringLiteral("111.444.777-35"));

    // The same customer re-entering its own CPF is no duplicate.
    ASSERT_TRUE(frm->QryCadastro.locate(QStringLiteral("CODIGO"), 7));
    // The row located above is the one edited, so the document is compared while the record
    // carries code 7. The check is then called directly, without moving the focus, and true means
    // that the document may stay.
    frm->ExecutarEditar();
    presenter.clear();
    EXPECT_TRUE(frm->VerificarDocumentoDuplicado());
    EXPECT_TRUE(textos().isEmpty());
}

TEST_F(FrmCadClientesTest, EditandoTipoEDocumentoFixos)
{
    // A JURIDICA row makes the register show page 1 of pgcTipo, so the page is seen to follow the
    // record and not just the default of a new one.
    cliente(7, QStringLiteral("EMPRESA X"), QStringLiteral("JURIDICA"), QStringLiteral("11.222.333/0001-81"));
    auto* frm = abrir<TFrmCadClientes>();
    frm->ExecutarEditar();
    EXPECT_EQ(frm->pgcTipo->currentIndex(), 1);
    // Tab visibility is asked by index, so the index is found from the page itself and the check
    // survives a reordering of the tabs. The notes page shows while editing and is hidden for a
    // new record, as the end of the test confirms.
    EXPECT_TRUE(frm->pgcDados->isTabVisible(frm->pgcDados->indexOf(frm->TabObservacoes)));
    for (QAbstractButton* tipo : frm->rgTipo->buttons())
        EXPECT_FALSE(tipo->isEnabled());
    // Both document edits are locked, including the one for the type this customer does not have,
    // while the name stays open.
    EXPECT_TRUE(frm->EditCPF->isReadOnly());
    EXPECT_TRUE(frm->EditCNPJ->isReadOnly());
    EXPECT_FALSE(frm->EditNome->isReadOnly());
    // Leaves the edit before starting a new record on the same form. The second half then proves
    // that the locks are lifted again and do not carry over from the edited row.
    frm->QryCadastro.cancel();
    frm->ExecutarNovo();
    for (QAbstractButton* tipo : frm->rgTipo->buttons())
        EXPECT_TRUE(tipo->isEnabled());
    EXPECT_FALSE(frm->EditCPF->isReadOnly());
    EXPECT_FALSE(frm->EditCNPJ->isReadOnly());
    EXPECT_FALSE(frm->pgcDados->isTabVisible(frm->pgcDados->indexOf(frm->TabObservacoes)));
}

TEST_F(FrmCadClientesTest, PreencherPorCNPJComCidadeDesconhecida)
{
    // The answer names a city that is not in the municipality table, while the state stays PR.
    respostaCNPJ.replace("CURITIBA", "CIDADE FANTASMA");
    auto* frm = abrir<TFrmCadClientes>();
    frm->ExecutarNovo();
    frm->QryCadastro.setValue(QStringLiteral("TIPO"), QStringLiteral("JURIDICA"));
    // Curitiba's codes are put in first on purpose: if the lookup left them alone when the city is
    // unknown, the record would pair one city's name with another's code. The last two checks look
    // for that leftover.
    frm->QryCadastro.setValue(QStringLiteral("END_IDCIDADE"), 4106902);
    frm->QryCadastro.setValue(QStringLiteral("END_IDUF"), 41);
    frm->EditCNPJ->setText(QStringLiteral("11222333000181"));
    presenter.clear();
    // The slot is called directly, with the digits still in the edit and the focus unmoved, so the
    // number searched comes from the edit's text.
    frm->btnCNPJClick();
    // The order counts: the warning about the city comes first, and the lookup still ends with its
    // success message because the other fields were filled.
    EXPECT_EQ(textos(), (QStringList{"Cidade não encontrada: CIDADE FANTASMA/PR", "CNPJ consultado com sucesso!"}));
    EXPECT_EQ(coluna(frm, "NOME"), QStringLiteral("EMPRESA MODELO LTDA"));
    EXPECT_EQ(coluna(frm, "NOME_FANTASIA"), QStringLiteral("MODELO"));
    EXPECT_EQ(coluna(frm, "CPF_CNPJ"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(coluna(frm, "END_ENDERECO"), QStringLiteral("R DAS FLORES"));
    EXPECT_EQ(coluna(frm, "FONE"), QStringLiteral("(41) 3222-3333"));
    // The two codes are cleared differently: the municipality becomes 0 and the state becomes
    // null.
    EXPECT_EQ(coluna(frm, "END_IDCIDADE"), QStringLiteral("0"));
    EXPECT_TRUE(frm->QryCadastro.isNull(QStringLiteral("END_IDUF")));
}

TEST_F(FrmCadClientesTest, CNPJDaConsultaPassaPelaVerificacaoDeDuplicado)
{
    cliente(7, QStringLiteral("JA CADASTRADA"), QStringLiteral("JURIDICA"), QStringLiteral("11.222.333/0001-81"));
    auto* frm = abrir<TFrmCadClientes>();
    frm->ExecutarNovo();
    frm->QryCadastro.setValue(QStringLiteral("TIPO"), QStringLiteral("JURIDICA"));
    frm->EditCNPJ->setText(QStringLiteral("11222333000181"));
    presenter.clear();
    frm->btnCNPJClick();
    // The lookup gives two messages. The last is pinned as the duplicate refusal, which therefore
    // comes after the other one.
    ASSERT_EQ(textos().size(), 2);
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("CNPJ informado já está cadastrado.")));
    // The refusal empties the document alone, so the record cannot keep a number that belongs to
    // customer 7.
    EXPECT_TRUE(frm->QryCadastro.isNull(QStringLiteral("CPF_CNPJ")));
    EXPECT_EQ(coluna(frm, "END_IDCIDADE"), QStringLiteral("4106902")) << "the rest of the answer stays";
}

TEST_F(FrmCadClientesTest, CEPDeCidadeDesconhecidaLimpaOMunicipioAnterior)
{
    // Both the municipality code and the city name are changed, so neither can lead back to
    // Curitiba.
    respostaCEP.replace("4106902", "9999999").replace("Curitiba", "Vila Nova");
    // Written out in full because cliente() sets no address columns, and the test needs a previous
    // municipality that has to be cleared.
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ, END_IDCIDADE, END_CIDADE, END_IDUF, "
                            "END_UF) VALUES (7, 'MARIA', 'FISICA', '529.982.247-25', 4106902, 'Curitiba', 41, 'PR')"));
    auto* frm = abrir<TFrmCadClientes>();
    frm->ExecutarEditar();
    frm->QryCadastro.setValue(QStringLiteral("END_CEP"), QStringLiteral("80010000"));
    presenter.clear();
    frm->btnBuscaCepClick();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Cidade não encontrada no cadastro: Vila Nova/PR")});
    EXPECT_EQ(coluna(frm, "END_CIDADE"), QStringLiteral("Vila Nova"));
    EXPECT_EQ(coluna(frm, "END_IDCIDADE"), QStringLiteral("0"));
    EXPECT_TRUE(frm->QryCadastro.isNull(QStringLiteral("END_IDUF")));
    // Saving shows that the cleared pair reaches the table as 0 and null, replacing 4106902 and
    // 41. The postcode set as 80010000 is stored as 80010-000.
    frm->ExecutarSalvar();
    EXPECT_EQ(linhas(QStringLiteral("SELECT END_IDCIDADE, END_IDUF, END_CEP FROM CAD_CLIENTES")),
              QStringList{QStringLiteral("0|<null>|80010-000")});

    // A known city brings its municipality and state.
    respostaCEP.replace("9999999", "4106902").replace("Vila Nova", "Curitiba");
    // Edits the same row again, now holding 0 and null, so the codes found below must come from
    // the new answer.
    frm->ExecutarEditar();
    frm->btnBuscaCepClick();
    EXPECT_EQ(coluna(frm, "END_IDCIDADE"), QStringLiteral("4106902"));
    EXPECT_EQ(coluna(frm, "END_IDUF"), QStringLiteral("41"));
    EXPECT_EQ(frm->edtNomeCidade->text(), QStringLiteral("Curitiba"));
}

TEST_F(FrmCadClientesTest, HistoricoSemTitulosCanceladosNosTotais)
{
    cliente(7, QStringLiteral("MARIA"), QStringLiteral("FISICA"), QStringLiteral("529.982.247-25"));
    // For company 1 the titles are 100 open, 50 paid and 70 marked CENCELADO; company 2 has one of
    // 900. Receivable is 100 + 50 = 150, received is 50 and the balance is 100. The 900 enters
    // neither the totals nor the grid, which lists three titles. Of the two orders, the invoiced
    // one gives quantity 3 and 1,234.50, and the cancelled one is listed without being added.
    const char* titulos[] = {
        "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VALOR, VALOR_PAGO, QUITADO) VALUES (1, 1, 7, 100, 0, 'NAO')",
        "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VALOR, VALOR_PAGO, QUITADO) VALUES (2, 1, 7, 50, 50, 'SIM')",
        "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VALOR, VALOR_PAGO, QUITADO) VALUES (3, 1, 7, 70, 0, 'CENCELADO')",
        "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VALOR, VALOR_PAGO, QUITADO) VALUES (4, 2, 7, 900, 0, 'NAO')",
        "INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, STATUS, QTDE_TOTAL, VLR_TOTAL) VALUES (1, 1, 7, 'FATURADO', 3, 1234.5)",
        "INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, STATUS, QTDE_TOTAL, VLR_TOTAL) VALUES (2, 1, 7, 'CANCELADO', 5, 99)",
    };
    for (const char* sql : titulos)
        executar(QString::fromLatin1(sql));
    auto* frm = abrir<TFrmCadClientes>();
    frm->ExecutarEditar();
    frm->pgcDados->setCurrentWidget(frm->TabHistoricos);
    EXPECT_EQ(frm->TabHistoricos->lblAReceber->text(), QStringLiteral("A Receber: R$ 150,00"));
    EXPECT_EQ(frm->TabHistoricos->lblRecebidos->text(), QStringLiteral("Recebidos: R$ 50,00"));
    EXPECT_EQ(frm->TabHistoricos->lblSaldo->text(), QStringLiteral("Saldo a Receber: R$ 100,00"));
    EXPECT_EQ(frm->TabHistoricos->lblQtdeVendida->text(), QStringLiteral("Quantidade Vendida: 3"));
    EXPECT_EQ(frm->TabHistoricos->lblTotalVendas->text(), QStringLiteral("Total Vendas: R$ 1.234,50"));
    EXPECT_EQ(frm->TabHistoricos->QryHistFinanceiro.rowCount(), 3) << "the grid still lists the cancelled title";
    EXPECT_EQ(frm->TabHistoricos->QryHistPedidos.rowCount(), 2);

    // A customer without any: the zero texts.
    EXPECT_EQ(masterdata::THistoricoCliente::Rotulos({}),
              (QStringList{"Quantidade Vendida: 0", "Total Vendas: R$ 0,00", "A Receber: R$ 0,00", "Recebidos: R$ 0,00",
                           "Saldo a Receber: R$ 0,00"}));
}

// The used and the available credit follow the customer's open titles (in every company), and the
// limit as it is typed: a new customer's limit is all available; two store-credit instalments of
// 26,15 use it; the one settled frees its part; the figures are saved with the row.
TEST_F(FrmCadClientesTest, CreditoSegueOsTitulosEmAberto)
{
    auto* frm = abrir<TFrmCadClientes>();
    frm->ExecutarNovo();
    // The limit is set in the edit with no save and no change of focus, so the available credit
    // must follow each change of the text.
    frm->edtLimite->setText(QStringLiteral("1000"));
    EXPECT_EQ(frm->edtUtilizado->text(), QStringLiteral("0,00"));
    EXPECT_EQ(frm->edtDisponivel->text(), QStringLiteral("1.000,00"));
    frm->QryCadastro.cancel();

    // These rows are inserted while the form is already open; the refresh and locate further down
    // bring them into it.
    cliente(7, QStringLiteral("MARIA"), QStringLiteral("FISICA"), QStringLiteral("529.982.247-25"));
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET CREDITO_LIMITE = 1000 WHERE CODIGO = 7"));
    // The balance is stored as value less payment, so the CENCELADO title keeps a balance of 40.
    // It must be left out because of its status, as its balance alone would add it.
    const auto titulo = [&](int codigo, int empresa, double valor, const char* quitado, double pago) {
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, ESPECIE, VALOR, VALOR_PAGO, "
                                "VALOR_SALDO, QUITADO) VALUES (:P0, :P1, 7, 'CREDITOLOJA', :P2, :P3, :P4, :P5)"),
                 {codigo, empresa, valor, pago, valor - pago, QString::fromLatin1(quitado)});
    };
    // The two open titles belong to companies 1 and 2: 13.08 + 13.07 = 26.15 used, and 1000 -
    // 26.15 = 973.85 available. Counting a single company would give 13.08 or 13.07.
    titulo(1, 1, 13.08, "NAO", 0);
    titulo(2, 2, 13.07, "NAO", 0);
    titulo(3, 1, 5.00, "SIM", 5.00);       // the instalment taken at the counter
    titulo(4, 1, 40.00, "CENCELADO", 0);   // its sale cancelled
    // The refresh may leave another row current, so customer 7 is located again before the credit
    // edits are read.
    frm->QryCadastro.refresh();
    ASSERT_TRUE(frm->QryCadastro.locate(QStringLiteral("CODIGO"), 7));
    EXPECT_EQ(frm->edtUtilizado->text(), QStringLiteral("26,15"));
    EXPECT_EQ(frm->edtDisponivel->text(), QStringLiteral("973,85"));

    // The first instalment settled (as the settlement leaves it: paid, balance 0).
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = VALOR, VALOR_SALDO = 0 WHERE CODIGO = 1"));
    frm->QryCadastro.refresh();
    ASSERT_TRUE(frm->QryCadastro.locate(QStringLiteral("CODIGO"), 7));
    EXPECT_EQ(frm->edtUtilizado->text(), QStringLiteral("13,07"));
    EXPECT_EQ(frm->edtDisponivel->text(), QStringLiteral("986,93"));

    // Settled in the receivables tab while this one stays open: showing the tab again shows the
    // credit as the titles now have it, without reading the customer again.
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = VALOR, VALOR_SALDO = 0 WHERE CODIGO = 2"));
    // Hiding and showing stands for leaving the tab and coming back. No refresh or locate is done
    // here, so the new figures must come from the show itself.
    frm->hide();
    frm->show();
    EXPECT_EQ(frm->edtUtilizado->text(), QStringLiteral("0,00"));
    EXPECT_EQ(frm->edtDisponivel->text(), QStringLiteral("1.000,00"));
    // Opens the title again to prove that the figure goes up as well as down on the next show.
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'NAO', VALOR_PAGO = 0, VALOR_SALDO = VALOR WHERE CODIGO = 2"));
    frm->hide();
    frm->show();
    EXPECT_EQ(frm->edtUtilizado->text(), QStringLiteral("13,07"));

    frm->ExecutarEditar();
    // 10.00 - 13.07 = -3.07: the available credit is allowed below zero and is not cut off at 0.
    frm->edtLimite->setText(QStringLiteral("10,00"));
    EXPECT_EQ(frm->edtDisponivel->text(), QStringLiteral("-3,07")) << "owes more than the limit";
    // Selecting the text makes the typed keys replace the old limit instead of joining it. This
    // goes through real key presses, where the step above set the text at once; 500.00 - 13.07 =
    // 486.93.
    frm->edtLimite->selectAll();
    QTest::keyClicks(frm->edtLimite, QStringLiteral("500,00"));
    EXPECT_EQ(frm->edtDisponivel->text(), QStringLiteral("486,93"));
    frm->ExecutarSalvar();
    // The used and available figures are stored with the limit, although nobody typed them.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CREDITO_LIMITE, CREDITO_UTILIZADO, CREDITO_DISPONIVEL FROM CAD_CLIENTES "
                                    "WHERE CODIGO = 7")),
              QStringList{QStringLiteral("500|13.07|486.93")});
}

TEST_F(FrmCadClientesTest, JanelaModalPropria)
{
    cliente(7, QStringLiteral("MARIA"), QStringLiteral("FISICA"), QStringLiteral("529.982.247-25"));
    // Built by hand because the modality has to be set before the window is shown; Qt does not
    // apply a change to a window already visible. Handing the form to tela makes the fixture its
    // owner.
    auto* frm = new TFrmCadClientes;
    tela.reset(frm);
    frm->setWindowModality(Qt::ApplicationModal);
    frm->show();
    QApplication::setActiveWindow(frm);
    // Key events and focus depend on the active window, so the test waits for it and stops if it
    // does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    EXPECT_TRUE(frm->isModal());
    QTest::keyClicks(frm->EditPesq, QStringLiteral("mar"));
    EXPECT_EQ(frm->QryCadastro.rowCount(), 1);
    // Escape in the search edit must reach the form and close it, which is the way out of the
    // window when it stands alone.
    QTest::keyClick(frm->EditPesq, Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
}

} // namespace
