/*
 * Checks the receivables reports, the instalment booklet and the two screens that print them,
 * against titles seeded in a test database. A TFiltroRelReceber becomes SQL with bound parameters,
 * whose rows feed the extract or the open list; a finished document is written to PDF and read
 * back as text, so the checks see what a reader sees. The screen tests click or press keys while
 * the presenter answers each dialog, which must be arranged before the action that opens it. The
 * last test settles titles first and checks that extract, open list and customer history agree on
 * the balance.
 */
#include "finance/FinanceiroFixture.h"

#include "finance/relatorios/FrmCarneImprimir.h"
#include "finance/relatorios/FrmRelCtaReceber.h"
#include "finance/relatorios/RelatorioCarne.h"
#include "finance/relatorios/RelatoriosReceber.h"
#include "finance/titulos/BaixaTitulo.h"
#include "masterdata/pessoas/HistoricoCliente.h"
#include "app/banco/TransacaoPropria.h"
#include "masterdata/pesquisa/FrmEstSearchDialog.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Formats.h"
#include "platform/db/Rows.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataSet.h"
#include "support/ExportedFiles.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolv::finance {
namespace {

// Seeds customers and titles chosen so that one field decides whether a title is listed, and holds
// the helpers that turn a query or document into something comparable. GoogleTest builds a new
// fixture for each test, so the folder and the preview count are not shared between tests.
class RelatoriosReceberTest : public test::FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // Customer 11 is free and 12 is blocked, which is what the credit restriction selects on.
        // The name of 12 also carries a quote and an accent. Only 13 has a tax number and an
        // address, which the booklet test looks for.
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (11, 'ANA', 'NAO')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (12, 'D''ÁVILA', 'SIM')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO, CPF_CNPJ, END_ENDERECO, END_NUMERO, END_CIDADE, END_UF) "
                 "VALUES (13, 'CAIO', 'NAO', '123.456.789-09', 'RUA DAS FLORES', '10', 'CAMPINAS', 'SP')");
        // code, company, customer, issue, due, paid date, document, value, paid, state
        titulo(1, 1, 11, "2026-11-01", "2026-12-20", {}, "DUP-1", 100, 0, "NAO");
        // DUP-2 and DUP-3 fall due on the same day, so the customer name has to break the tie.
        // Their issue dates run the other way, DUP-2 first, so sorting by issue date gives a
        // visibly different order.
        titulo(2, 1, 12, "2026-11-02", "2026-12-10", {}, "DUP-2", 50, 0, "NAO");
        titulo(3, 1, 11, "2026-11-03", "2026-12-10", "2026-12-05", "DUP-3", 80, 80, "SIM");
        // The state is neither SIM nor NAO, and both the extract and the open list are expected to
        // leave this title out although it falls due inside December.
        titulo(4, 1, 13, "2026-11-04", "2026-12-15", {}, "DUP-4", 30, 0, "CENCELADO");
        // Matches the period and customer 11 and differs in the company, so only the company
        // condition keeps it out. Its value of 999 would show in any total that let it in.
        titulo(5, 2, 11, "2026-11-05", "2026-12-12", {}, "OUTRA", 999, 0, "NAO");
        titulo(6, 1, 13, "2026-06-01", "2026-07-01", {}, "FORA", 70, 0, "NAO"); // outside the period
    }

    void titulo(int codigo, int empresa, int cliente, const char* emissao, const char* vencimento, const QVariant& pagamento,
                const char* documento, double valor, double pago, const char* quitado)
    {
        // An empty QVariant as payment date marks a title not yet paid. The texts are read as
        // Latin-1, so accented letters passed in from UTF-8 source would be garbled; keep these
        // arguments plain ASCII.
        executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DATA_PAGTO, DOCUMENTO, VALOR, "
                 "VALOR_PAGO, QUITADO, HISTORICO) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, 'VENDA')",
                 {codigo, empresa, cliente, QString::fromLatin1(emissao), QString::fromLatin1(vencimento), pagamento,
                  QString::fromLatin1(documento), valor, pago, QString::fromLatin1(quitado)});
    }

    static TFiltroRelReceber periodo()
    {
        // Sets only the two dates. The tests rely on the remaining defaults meaning all customers,
        // no credit restriction and the due date as the period's column.
        TFiltroRelReceber f;
        f.FDataIni = QDate(2026, 12, 1);
        f.FDataFim = QDate(2026, 12, 31);
        return f;
    }

    // The report as a PDF read back, its words separated by single blanks.
    QString texto(const report::Document& documento)
    {
        // The same file name serves every call within a test, so take the text of one document
        // before rendering the next. Collapsing the blanks lets a check span neighbouring cells,
        // as in "100,00 60,00 0,00".
        const QString pdf = pasta.filePath(QStringLiteral("rel.pdf"));
        report::writePdf(documento, pdf);
        return test::pdfText(pdf).simplified();
    }

    QStringList documentos(const TConsultaRelReceber& consulta)
    {
        // Keeps the order in which the query returns the rows, so comparing this list checks the
        // sorting as well as the selection.
        QStringList lista;
        for (const db::Row& r : db::readRows(banco(), consulta.Sql, consulta.Parametros))
            lista << r.value(QStringLiteral("DOCUMENTO")).toString().trimmed();
        return lista;
    }

    // Answers the next preview by keeping its document; the count of previews shown.
    int guardarPrevia(report::Document& destino)
    {
        previas = 0;
        // The lambda runs later, when a dialog opens, so previas is meaningful only after the
        // click or key press. It holds destino by reference, so the document must outlive that
        // dialog.
        presenter.answerDialog([&destino, this](QDialog& d) {
            if (auto* previa = qobject_cast<report::PreviewDialog*>(&d)) {
                destino = previa->document();
                ++previas;
            }
            // Closes a dialog of any kind. A plain message is therefore dismissed without being
            // counted, which is how a test can find one dialog shown and still no preview.
            return int(QDialog::Rejected);
        });
        return previas;
    }

    void parcelasDaNota555()
    {
        // Instalment i gets code 100 + i and falls due i months after 1 December 2026: the fifth
        // is title 105, document 555-5, due 01/05/2027.
        for (int i = 1; i <= 5; ++i)
            executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, NOTAFISCAL, PARCELA, "
                     "VALOR, ESPECIE, QUITADO) VALUES (:P0, 1, 13, '2026-12-01', :P1, :P2, '555', :P3, 40, 'CREDITOLOJA', 'NAO')",
                     {100 + i, QDate(2026, 12, 1).addMonths(i), QStringLiteral("555-%1").arg(i), i});
        // Another company's title under the same invoice number 555. Only the company condition
        // can keep X-1 and its 77,00 out of the booklet and the search.
        executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, NOTAFISCAL, PARCELA, VALOR, "
                 "ESPECIE, QUITADO) VALUES (200, 2, 11, '2026-12-01', '2027-01-01', 'X-1', '555', 1, 77, 'CREDITOLOJA', 'NAO')");
    }

    // Looks the field up by its object name, so these names are part of what the screens must
    // keep. An unknown name gives null.
    static QLineEdit* campo(QWidget& frm, const char* nome) { return frm.findChild<QLineEdit*>(nome); }

    QTemporaryDir pasta;
    int previas = 0;
};

TEST_F(RelatoriosReceberTest, ExtratoListaOPeriodoDaEmpresaPorDataECliente)
{
    TFrmRelReceb_Extrato extrato(banco(), 1, QStringLiteral("MERCADO BOM PRECO LTDA"), periodo());
    const QString t = texto(extrato.Preparar());
    EXPECT_TRUE(t.contains("Extrato de Contas a Receber")) << t.toStdString();
    // By due date, then customer name: ANA's paid DUP-3 and D'ÁVILA's DUP-2 on the 10th, then DUP-1.
    const qsizetype p3 = t.indexOf("DUP-3"), p2 = t.indexOf("DUP-2"), p1 = t.indexOf("DUP-1");
    ASSERT_TRUE(p3 >= 0 && p2 >= 0 && p1 >= 0) << t.toStdString();
    EXPECT_LT(p3, p2);
    EXPECT_LT(p2, p1);
    EXPECT_FALSE(t.contains("DUP-4")); // cancelled
    EXPECT_FALSE(t.contains("OUTRA")); // another company's
    EXPECT_FALSE(t.contains("FORA"));
    // The search is case sensitive: the capitals match the state printed on a row, not the "Valor
    // Pago" label in the totals. One row is settled and two are open.
    EXPECT_EQ(t.count("PAGO"), 1);
    EXPECT_EQ(t.count("RECEBER"), 2);
    // 100 + 50 + 80 = 230 counts the settled DUP-3 too; less the 80 paid, 150 remains.
    EXPECT_TRUE(t.contains("A Receber 230,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("Valor Pago: 80,00"));
    EXPECT_TRUE(t.contains("Saldo a Receber: 150,00"));
    EXPECT_TRUE(t.contains("MERCADO BOM PRECO LTDA"));
}

TEST_F(RelatoriosReceberTest, ListaDeAbertosComRestricaoDeCreditoECodigos)
{
    TFrmRelReceb_Receber aberto(banco(), 1, QStringLiteral("MERCADO BOM PRECO LTDA"), periodo());
    const QString t = texto(aberto.Preparar());
    EXPECT_TRUE(t.contains("DUP-1") && t.contains("DUP-2")) << t.toStdString();
    EXPECT_FALSE(t.contains("DUP-3")); // settled
    EXPECT_FALSE(t.contains("DUP-4"));
    EXPECT_TRUE(t.contains("Totais => 150,00")) << t.toStdString();

    // The restriction and the codes are bound: a quote in a name changes nothing.
    TFiltroRelReceber f = periodo();
    // The third argument limits the query to open titles. That is why NAO below yields DUP-1 alone
    // although ANA's settled DUP-3 is in the same period.
    f.FRestricaoCredito = QStringLiteral("SIM");
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, true)), QStringList{"DUP-2"});
    f.FRestricaoCredito = QStringLiteral("NAO");
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, true)), QStringList{"DUP-1"});

    // Starts from a new filter so that the credit restriction does not carry over. The blanks
    // around the code must be ignored, and the settled DUP-3 returns because the query is no
    // longer limited to open titles.
    f = periodo();
    f.FChkClientes = false;
    f.FCliente = QStringLiteral(" 11 ");
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, false)), (QStringList{"DUP-3", "DUP-1"}));
    f.FCliente = QStringLiteral("1a"); // not a number: code 0
    EXPECT_TRUE(documentos(MontarConsultaRelReceber(f, 1, false)).isEmpty());
    f.FChkClientes = true; // the box wins over the code
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, false)).size(), 3);
    const TConsultaRelReceber c = MontarConsultaRelReceber(f, 1, true);
    // Without a single quote in the SQL there can be no text literal in it, so even the fixed
    // state words have to travel as parameters.
    EXPECT_FALSE(c.Sql.contains('\'')) << c.Sql.toStdString();
}

TEST_F(RelatoriosReceberTest, OrdemEscolheAColunaDoPeriodoEDaOrdenacao)
{
    struct Caso
    {
        int indice;
        QDate de, ate;
        QStringList esperados;
    };
    // Index 0 works on the due date, 1 on the issue date and 2 on the payment date. In case 1 the
    // titles lie exactly on the first and last day, so both ends of the period must be included.
    // Case 2 finds only DUP-3, the one title with a payment date.
    const Caso casos[] = {
        {0, QDate(2026, 12, 1), QDate(2026, 12, 31), {"DUP-3", "DUP-2", "DUP-1"}},
        {1, QDate(2026, 11, 2), QDate(2026, 11, 3), {"DUP-2", "DUP-3"}},
        {2, QDate(2026, 12, 1), QDate(2026, 12, 31), {"DUP-3"}},
        {7, QDate(2026, 12, 1), QDate(2026, 12, 31), {"DUP-3"}}, // out of range: the last
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.indice);
        TFiltroRelReceber f;
        f.FAgruparIndex = c.indice;
        f.FDataIni = c.de;
        f.FDataFim = c.ate;
        EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, false)), c.esperados);
    }
}

TEST_F(RelatoriosReceberTest, CarneDeCincoParcelasEmDuasPaginasSoDaEmpresa)
{
    parcelasDaNota555();
    // Both parameters are needed: six titles carry invoice 555, and five of them belong to company
    // 1.
    const QList<db::Row> parcelas =
        db::readRows(banco(), SqlListaCarne(), {{QStringLiteral("NOTAFISCAL"), QStringLiteral("555")}, {QStringLiteral("EMPRESA"), 1}});
    ASSERT_EQ(parcelas.size(), 5);

    const report::Document doc = TFrmRelatorioCarne(QStringLiteral("MERCADO BOM PRECO LTDA")).Preparar(parcelas);
    EXPECT_EQ(doc.pageCount(), 2);
    const QString t = texto(doc);
    EXPECT_EQ(t.count("Número do Documento"), 5);
    EXPECT_EQ(t.count("MERCADO BOM PRECO LTDA"), 5);
    // Each slip shows its instalment number over the total, from 1/5 to 5/5.
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(t.contains(QStringLiteral("%1/5").arg(i))) << i;
    EXPECT_TRUE(t.contains("40,00"));
    EXPECT_TRUE(t.contains("01/05/2027")); // the last due date
    EXPECT_TRUE(t.contains("CPF | CNPJ: 123.456.789-09"));
    EXPECT_TRUE(t.contains("RUA DAS FLORES, 10 - CAMPINAS/SP"));
    EXPECT_FALSE(t.contains("X-1"));
    EXPECT_FALSE(t.contains("77,00"));
}

TEST_F(RelatoriosReceberTest, TelaDoRelatorioMontaOFiltroEMostraOEscolhido)
{
    TFrmRelCtaReceber frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Relatório de Contas a Receber");
    EXPECT_EQ(campo(frm, "EditDataIni")->text(), core::formatDate(QDate::currentDate().addDays(-90)));
    EXPECT_EQ(campo(frm, "EditDataFim")->text(), core::formatDate(QDate::currentDate().addDays(90)));
    // Every selection starts on "all" with its code field disabled; unticking the box is what
    // opens the field, as the first one shows below.
    ASSERT_EQ(frm.Selecoes.size(), 6);
    for (const auto& s : frm.Selecoes) {
        EXPECT_TRUE(s.Todos->isChecked());
        EXPECT_FALSE(s.Codigo->isEnabled());
    }

    campo(frm, "EditDataIni")->setText("01/12/2026");
    campo(frm, "EditDataFim")->setText("31/12/2026");
    frm.Selecoes[0].Todos->click();
    EXPECT_TRUE(frm.Selecoes[0].Codigo->isEnabled());
    frm.Selecoes[0].Codigo->setText("11");
    frm.findChild<QRadioButton*>("rbBloqueados")->click();
    frm.findChild<QRadioButton*>("rbEmissao")->click();
    const TFiltroRelReceber f = frm.Filtro();
    EXPECT_EQ(f.FDataIni, QDate(2026, 12, 1));
    EXPECT_FALSE(f.FChkClientes);
    EXPECT_EQ(f.FCliente, "11");
    // Unticking the customer's box must leave the other selections on "all".
    EXPECT_TRUE(f.FChkRepres);
    EXPECT_EQ(f.FRestricaoCredito, "SIM");
    EXPECT_EQ(f.FAgruparIndex, 1);

    // The open list of the due dates in December, customer 11 (ANA): DUP-1 only.
    frm.findChild<QRadioButton*>("rbRestricaoTodos")->click();
    // DUP-1 was issued on 1 November and falls due on 20 December, so the period has to be back on
    // the due date for it to be found. The blocked-only restriction was lifted for the same
    // reason, since ANA is not blocked.
    frm.findChild<QRadioButton*>("rbVencimento")->click();
    frm.rbReceber->click();
    report::Document previa;
    // Must come before the click, because the preview opens and is answered while the click is
    // being handled.
    guardarPrevia(previa);
    frm.findChild<QPushButton*>("btnImprimir")->click();
    ASSERT_EQ(previas, 1) << presenter.shown().size();
    const QString t = texto(previa);
    EXPECT_TRUE(t.contains("Contas a Receber")) << t.toStdString();
    EXPECT_TRUE(t.contains("DUP-1"));
    EXPECT_FALSE(t.contains("DUP-2"));

    // A date that does not read is said, and nothing is printed.
    presenter.clear();
    // Sets the count back to zero, so the preview of the first print cannot be mistaken for a new
    // one.
    guardarPrevia(previa);
    campo(frm, "EditDataIni")->setText("31/02/2026");
    frm.findChild<QPushButton*>("btnImprimir")->click();
    EXPECT_EQ(previas, 0);
    EXPECT_EQ(presenter.shown().size(), 1);
}

TEST_F(RelatoriosReceberTest, TelaDoCarneProcuraANotaEGeraOCarne)
{
    parcelasDaNota555();
    TFrmCarneImprimir frm;
    frm.show();
    EXPECT_EQ(frm.QryCarne().rowCount(), 0); // opened empty
    // Nothing listed: said, no preview.
    report::Document vazia;
    guardarPrevia(vazia);
    // F9 prints and F8, further down, searches. With an empty list the key must lead to one
    // message only.
    QTest::keyClick(&frm, Qt::Key_F9);
    EXPECT_EQ(previas, 0);
    EXPECT_EQ(presenter.shown().size(), 1);
    presenter.clear();

    QList<QString> achadas;
    // Plays the user in the search dialog: search, note every document found, choose one and
    // confirm. Any other dialog is turned down, which would leave achadas empty and fail the
    // checks below.
    presenter.answerDialog([&](QDialog& d) {
        auto* dialogo = qobject_cast<masterdata::TFrmEstSearchDialog*>(&d);
        if (!dialogo)
            return int(QDialog::Rejected);
        dialogo->btnSearch->click();
        ui::DataSet& resultado = *dialogo->SearchDataSet;
        for (int r = 0; r < resultado.rowCount(); ++r) {
            resultado.setCurrentRow(r);
            achadas << resultado.value(QStringLiteral("DOCUMENTO")).toString().trimmed();
        }
        // The loop above leaves the last row current, so the wanted row has to be chosen again
        // before OK.
        resultado.locate(QStringLiteral("DOCUMENTO"), QStringLiteral("555-2"));
        dialogo->btnOK->click();
        return dialogo->result();
    });
    QTest::keyClick(&frm, Qt::Key_F8);
    EXPECT_FALSE(achadas.contains("X-1")); // another company's
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(achadas.contains(QStringLiteral("555-%1").arg(i))) << QStringList(achadas).join(",").toStdString();
    // One instalment was picked, 555-2, yet the whole invoice is loaded.
    EXPECT_EQ(frm.QryCarne().rowCount(), 5);

    report::Document previa;
    // Replaces the search dialog's answer, which would reject a preview without keeping it.
    guardarPrevia(previa);
    QTest::keyClick(&frm, Qt::Key_F9);
    ASSERT_EQ(previas, 1);
    EXPECT_EQ(previa.pageCount(), 2);
}

// What is owed is the open titles' balance, on every screen that shows it: a title settled in part
// owes its rest once, on its complementary title, and a discount granted is owed by nobody. The
// extract's rows and its "Saldo a Receber", the open list and the customer's history all say 40,00.
TEST_F(RelatoriosReceberTest, SaldoAReceberEOQueOsTitulosAbertosDevem)
{
    // The settlements below go into the drawer, so shift 1 has to be open, and its opening cash is
    // booked as a movement as well.
    criarCaixa(1, QStringLiteral("CAIXA01"), QDate::currentDate(), QStringLiteral("100"));
    executar("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
             "VALUES (1, 1, CURRENT_DATE, 'ABERTURA', 'CREDITO', 'DINHEIRO', 100, 0)");
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (14, 'BETO', 'NAO')");
    titulo(7, 1, 14, "2026-12-01", "2026-12-31", {}, "DUP-7", 100, 0, "NAO");
    titulo(8, 1, 14, "2026-12-01", "2026-12-31", {}, "DUP-8", 50, 0, "NAO");
    const TBaixaTitulo s(banco(), TTipoTitulo::Receber, contexto());
    // CalcularValores also fills in the amount paid, so the typed amount is set after it. A failed
    // ASSERT in here leaves only the lambda, and the test goes on.
    const auto baixar = [&](int codigo, const char* pago, const char* descontoPct) {
        TTituloBaixa t = s.Ler(codigo);
        t.DataPagto = QDate::currentDate();
        t.BancoCaixa = QStringLiteral("CAIXA");
        t.Valores.Desconto = core::Currency::parse(QString::fromLatin1(descontoPct));
        CalcularValores(t.Valores);
        t.Valores.ValorPago = core::Currency::parse(QString::fromLatin1(pago));
        ASSERT_TRUE(s.Baixar(t, TDestinoBaixa::Caixa, 1, "BETO", [](const QString&) { return true; }).Concluida);
    };
    baixar(7, "60", "0");  // 40,00 left on its complementary title
    // 10 % of 50,00 is 5,00, so the 45,00 paid settles the title and no complementary one arises.
    baixar(8, "45", "10"); // 5,00 granted

    TFiltroRelReceber f = periodo();
    // Selects by issue date because the complementary title gets a due date of its own, which may
    // fall outside December. By issue date all three titles are in the period.
    f.FAgruparIndex = 1;
    f.FChkClientes = false;
    f.FCliente = QStringLiteral("14");
    TFrmRelReceb_Extrato extrato(banco(), 1, QStringLiteral("MERCADO BOM PRECO LTDA"), f);
    const QString t = texto(extrato.Preparar());
    // 100 + 50 + 40 = 190, with the complementary title counted beside its parent. Subtracting the
    // 105 paid would give 85, which counts the 40,00 rest twice and includes the 5,00 discount;
    // the balance has to come from the open titles instead.
    EXPECT_TRUE(t.contains("A Receber 190,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("Valor Pago: 105,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("Saldo a Receber: 40,00")) << t.toStdString();
    // Each row's rest: nothing on the settled ones, 40,00 on the complementary title.
    EXPECT_TRUE(t.contains("100,00 60,00 0,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("50,00 45,00 0,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("40,00 0,00 40,00")) << t.toStdString();

    TFrmRelReceb_Receber aberto(banco(), 1, QStringLiteral("MERCADO BOM PRECO LTDA"), f);
    // Both original titles are settled, so the complementary one is all that remains in the open
    // list.
    EXPECT_TRUE(texto(aberto.Preparar()).contains("Totais => 40,00"));

    const auto historico = app::EmLeituraPropria(
        banco(), [](db::Transaction& tr) { return masterdata::THistoricoCliente::Totais(tr, 1, 14); });
    // Skips the first two labels and compares the three amounts, which must match the extract's
    // figures.
    EXPECT_EQ(masterdata::THistoricoCliente::Rotulos(historico).mid(2),
              QStringList({"A Receber: R$ 190,00", "Recebidos: R$ 105,00", "Saldo a Receber: R$ 40,00"}));
}

} // namespace
} // namespace tolv::finance
