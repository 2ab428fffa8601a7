// The volume-label screen over a real database: the NF-e search of the selected company, the
// shipping rows with the phone and total formatted, "Cópias:" following the volume count, and the
// A4 label read back from its PDF, one page per distinct shipping row.
#include "operations/OperacoesFixture.h"

#include "app/documentos/NumerosGuardados.h"
#include "app/principal/RegistroTelas.h"
#include "masterdata/pesquisa/FrmEstSearchDialog.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "operations/RegistroTelasOperacoes.h"
#include "operations/etiquetas/FrmEtiquetaCaixa.h"
#include "operations/etiquetas/ImpressaoEtiquetaCaixa.h"
#include "platform/db/Transaction.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/ui/DataGrid.h"
#include "support/ExportedFiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tolv;
using operations::TFrmEtiquetaCaixa;
using operations::TFrmImpressaoEtiquetaCaixa;

namespace {

// Prepares two companies, a carrier and a customer with a phone, so that a test needs little more
// than nota and abrirTela. A sale is inserted first, then the screen is opened and told through
// Abrir which sale to list; tests read the result from its dataset, its grid or the printed
// document.
class FrmEtiquetaCaixaTest : public test::OperacoesFixture
{
protected:
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        // The search dialog keeps its last search in the user's settings: here, the test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
        // A second company, so the tests can show that its sales stay out of the first one's list
        // and search.
        criarEmpresa(2, QStringLiteral("Loja Filial"));
        // These columns become the sender's block of the label, and the PDF test looks for the
        // same values.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_ENDERECO = 'Av. Sete de Setembro', END_NUMERO = '2500', "
                                "END_BAIRRO = 'REBOUCAS', END_CEP = '80230010', TELEFONE = '4133330000' WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME) VALUES (1, 'RAPIDO SUL')"));
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET DDD_FONE = '41', FONE = '3222-1100' WHERE CODIGO = 10"));
        test::EntrarComoAdministrador(banco()); // the menu's screens open after a login
    }

    void TearDown() override
    {
        // The screen is destroyed before the settings paths go back and the database closes, as it
        // may use both until then.
        frm.reset();
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // QSettings::setPath acts on the whole process. Left as it was, later tests would keep
        // their settings in a folder that belonged to this one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        OperacoesFixture::TearDown();
    }

    // The phone parts are QVariant so that a NULL column can be told from an empty text; the
    // formatting is tested with both.
    void cliente(int codigo, const QString& nome, const QVariant& ddd, const QVariant& fone)
    {
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, DDD_FONE, FONE) VALUES (:P0, :P1, :P2, :P3)"),
                 {codigo, nome, ddd, fone});
    }

    void nota(int codigo, int numero, int cliente, double volumes, double total, int empresa = 1,
              const QString& tipo = QStringLiteral("NFE"), const QString& serie = QStringLiteral("1"))
    {
        // FRETE_QUANTIDADE receives the volume count, the source of both the copies and the
        // label's "QTDE VOLUMES". P7 is used twice, so the total equals the products. Sales
        // default to company 1, an NF-e of series 1, and all use carrier 1 from SetUp.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, SERIE, ID_CLIENTE, "
                                "ID_TRANSPORTADORA, FRETE, FRETE_QUANTIDADE, TOTAL_NF, VALOR_PRODUTOS, QTDE_PRODUTOS) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, 1, '0', :P6, :P7, :P7, 1)"),
                 {codigo, empresa, tipo, numero, serie, cliente, volumes, total});
    }

    // The screen as the menu's "Volume de Etiquetas" creates it.
    void abrirTela()
    {
        app::TRegistroTelas registro;
        operations::RegistrarTelasOperacoes(registro);
        // Created by class name through the registry, so a wrong registration fails here too: the
        // cast gives null for another type. With no parent widget, the unique_ptr is the sole
        // owner.
        frm.reset(qobject_cast<TFrmEtiquetaCaixa*>(registro.Criar(QStringLiteral("TFrmEtiquetaCaixa"), nullptr)));
        ASSERT_TRUE(frm);
        frm->show();
        QApplication::processEvents();
    }

    // The shown texts of the list's current row, by column.
    QStringList linhaNaGrade(int linha)
    {
        QStringList r;
        auto* modelo = frm->grdVolumes->model();
        // Reads the display role, which is the formatted text the user sees and not the stored
        // value.
        for (int c = 0; c < modelo->columnCount(); ++c)
            r << modelo->index(linha, c).data().toString();
        return r;
    }

    std::unique_ptr<TFrmEtiquetaCaixa> frm;
};

TEST_F(FrmEtiquetaCaixaTest, ListsTheShippingRowsWithThePhoneAndTheTotalFormatted)
{
    struct Caso
    {
        const char* ddd;
        const char* fone;
        const char* esperado;
    };
    // An area code shows in parentheses padded to two digits, so "5" becomes "(05)". With "0" or
    // an empty code the number stands alone, and without a number the result is "NÃO INFORMADO"
    // even when the code is known.
    const Caso casos[] = {{"11", "99999-0000", "(11) 99999-0000"},
                          {"0", "99999-0000", "99999-0000"},
                          {nullptr, nullptr, "NÃO INFORMADO"},
                          {"11", "", "NÃO INFORMADO"},
                          {"5", "3333-4444", "(05) 3333-4444"},
                          {"", "3333-4444", "3333-4444"}};
    int codigo = 100;
    for (const Caso& c : casos) {
        // One number serves as customer, sale and invoice, from 101 to 106, so each case can be
        // opened by its code alone.
        ++codigo;
        cliente(codigo, QStringLiteral("CLIENTE %1").arg(codigo), c.ddd ? QVariant(QString::fromLatin1(c.ddd)) : QVariant(),
                c.fone ? QVariant(QString::fromLatin1(c.fone)) : QVariant());
        nota(codigo, codigo, codigo, 2, 10);
    }
    abrirTela();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Etiqueta de Volumes"));
    EXPECT_EQ(frm->QryRomaneio().rowCount(), 0); // opened for no invoice
    // Set back so the second loop walks the same codes in the same order as the cases.
    codigo = 100;
    for (const Caso& c : casos) {
        frm->Abrir(++codigo);
        ASSERT_EQ(frm->QryRomaneio().rowCount(), 1) << codigo;
        EXPECT_EQ(frm->QryRomaneio().value(QStringLiteral("CLIENTE_FONE_FORMATADO")).toString(), QString::fromUtf8(c.esperado))
            << c.ddd << " " << c.fone;
    }
}

TEST_F(FrmEtiquetaCaixaTest, TheListShowsTheInvoiceOfThisCompanyAndCopiesFollowTheVolumes)
{
    nota(1, 501, 10, 3, 1500.5);
    nota(2, 501, 10, 9, 99, 2); // the same number at the other company
    abrirTela();
    EXPECT_EQ(frm->edtCopias->text(), QStringLiteral("1"));
    // Asking for the sale by its exact code is not enough: the list is also limited to the current
    // company, so sale 2 gives no row.
    frm->Abrir(2); // the other company's sale
    EXPECT_EQ(frm->QryRomaneio().rowCount(), 0);
    frm->Abrir(1);
    ASSERT_EQ(frm->QryRomaneio().rowCount(), 1);
    // The formatted field has the currency sign and no thousands separator, "R$ 1500,50", while
    // the grid shows the same total as "1.500,50". They are two separate formats, and a change to
    // one must not be expected in the other.
    EXPECT_EQ(frm->QryRomaneio().value(QStringLiteral("VLR_TOTAL_FORMATADO")).toString(), QStringLiteral("R$ 1500,50"));
    EXPECT_EQ(linhaNaGrade(0), (QStringList{QStringLiteral("501"), QStringLiteral("1"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), "(41) 3222-1100", "1.500,50", "3", "RAPIDO SUL"}));
    // The copies follow the volume count of the listed sale, from the initial 1 to 3, one label
    // for each volume.
    EXPECT_EQ(frm->edtCopias->text(), QStringLiteral("3"));

    // Copies take digits only.
    frm->edtCopias->clear();
    // Sent as key presses so that the field's input check applies; "a" and "-" are dropped and "2"
    // remains.
    QTest::keyClicks(frm->edtCopias, QStringLiteral("2a-"));
    EXPECT_EQ(frm->edtCopias->text(), QStringLiteral("2"));

    // Esc leaves the screen.
    QTest::keyClick(frm->grdVolumes, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(FrmEtiquetaCaixaTest, F8SearchesThisCompanysNFeAndListsTheChosenOne)
{
    cliente(20, QStringLiteral("JOAO PEREIRA"), QStringLiteral("11"), QStringLiteral("4444-5555"));
    nota(1, 701, 10, 4, 100);
    nota(2, 702, 20, 6, 200);
    nota(3, 703, 20, 1, 300, 2);                      // another company
    nota(4, 704, 20, 1, 400, 1, QStringLiteral("NFCE")); // not an NF-e
    abrirTela();

    QList<int> listados;
    // Runs while the key press below is still being handled, because the search dialog is modal;
    // it is handed over beforehand and collects what the dialog found.
    presenter.answerDialog([&](QDialog& d) {
        auto* dialogo = qobject_cast<masterdata::TFrmEstSearchDialog*>(&d);
        // Any other dialog is turned away, which leaves the list of results empty and fails the
        // check below.
        if (!dialogo)
            return int(QDialog::Rejected);
        dialogo->btnSearch->click();
        ui::DataSet& resultado = *dialogo->SearchDataSet;
        // Reading the results moves the cursor to the last row, so the wanted invoice is located
        // again before OK, which takes the current row.
        for (int r = 0; r < resultado.rowCount(); ++r) {
            resultado.setCurrentRow(r);
            listados << resultado.value(QStringLiteral("NOTAFISCAL")).toInt();
        }
        resultado.locate(QStringLiteral("NOTAFISCAL"), 702);
        dialogo->btnOK->click();
        return dialogo->result();
    });
    QTest::keyClick(frm->grdVolumes, Qt::Key_F8);
    QApplication::processEvents();
    // The order of the search results is not what is tested; sorting leaves just the question of
    // which invoices were found. Of the four, 703 belongs to the other company and 704 is an NFCE.
    std::sort(listados.begin(), listados.end());
    EXPECT_EQ(listados, (QList<int>{701, 702}));
    ASSERT_EQ(frm->QryRomaneio().rowCount(), 1);
    EXPECT_EQ(frm->QryRomaneio().value(QStringLiteral("CLIENTE_NOME")).toString(), QStringLiteral("JOAO PEREIRA"));
    EXPECT_EQ(frm->edtCopias->text(), QStringLiteral("6"));
}

TEST_F(FrmEtiquetaCaixaTest, TheLabelHoldsRecipientAndSenderAndPrintsTheCopiesAsked)
{
    nota(1, 501, 10, 3, 1500.5);
    abrirTela();
    frm->Abrir(1);
    // Differs from the three volumes of the sale, so the print shows whether the number typed wins
    // over the one proposed.
    frm->edtCopias->setText(QStringLiteral("5"));

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("etiqueta.pdf"));
    int paginas = 0, copias = 0;
    // Takes the place of the printer while it is in scope and records the copies asked for; it has
    // to be alive when the print button is clicked.
    report::ScopedPrinterHook impressora([&](const report::Document&, const report::PrintOptions& o) { copias = o.copies; });
    presenter.answerDialog([&](QDialog& d) {
        if (auto* previa = qobject_cast<report::PreviewDialog*>(&d)) {
            paginas = previa->pageCount();
            // Written while the preview is open, since the document is taken from the dialog.
            // Returning Rejected afterwards closes the preview without choosing anything else.
            report::writePdf(previa->document(), pdf);
            previa->printDocument();
        }
        return int(QDialog::Rejected);
    });
    frm->btnImprimir->click();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    // Five copies of a single page: the number of copies is passed to the printer and does not
    // multiply the pages.
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(copias, 5);
    // Runs of spaces and line breaks become one space, so the texts below are found wherever the
    // layout breaks a line.
    const QString texto = test::pdfText(pdf).simplified();
    // Recipient and sender both appear in full. The volume count stays at 3 although five copies
    // were asked, because it comes from the sale.
    for (const char* esperado :
         {"DESTINATÁRIO:", "Nota Fiscal: 501 - Série 1", "MARIA DA SILVA", "3222-1100", "Rua das Flores, 100", "CENTRO",
          "CURITIBA/PR", "80010000", "QTDE VOLUMES: 3", "REMETENTE:", "Loja Matriz", "4133330000",
          "Av. Sete de Setembro, 2500", "REBOUCAS", "Curitiba/PR", "80230010"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    // An empty list has nothing to print.
    frm->Abrir(-1);
    // Clears what was recorded so far, so the message checked is the one from printing with no row
    // listed.
    presenter.clear();
    frm->btnImprimir->click();
    EXPECT_EQ(mensagens(), QStringList{"Sem dados para imprimir."});
}

// A cancelled, denied or voided NF-e ships nothing: its labels are refused in words, with the
// document's series, and no preview opens; a number voided at SEFAZ is booked as the voiding books it.
TEST_F(FrmEtiquetaCaixaTest, NoLabelsForACancelledDeniedOrVoidedNFe)
{
    nota(1, 601, 10, 2, 100);
    nota(2, 602, 10, 2, 100);
    // Series 2, to show that the message names the document's own series.
    nota(3, 603, 10, 2, 100, 1, QStringLiteral("NFE"), QStringLiteral("2"));
    nota(4, 604, 10, 2, 100);
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'CANCELADO', OPERACAO = 'CANCELADO' WHERE CODIGO = 1"));
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'DENEGADO' WHERE CODIGO = 2"));
    // No STATUS is set to DENEGADO for this sale: the situation code 302 alone must make it count
    // as denied.
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '302' WHERE CODIGO = 3"));
    {
        // Sale 4 has no mark in its own row; it is recognised through the registered number. The
        // registration is committed so that it is complete before the screen opens.
        db::Transaction t(banco());
        t.start();
        app::TNumerosGuardados::RegistrarInutilizados(t, 1, 55, QStringLiteral("1"), 604, 604);
        t.commit();
    }
    abrirTela();
    int previas = 0;
    presenter.answerDialog([&](QDialog&) {
        ++previas;
        return int(QDialog::Rejected);
    });
    for (const auto& [venda, texto] :
         {std::pair{1, "A NF-e nº 601 da série 1 está cancelada: não há volumes a etiquetar."},
          std::pair{2, "A NF-e nº 602 da série 1 está denegada: não há volumes a etiquetar."},
          std::pair{3, "A NF-e nº 603 da série 2 está denegada: não há volumes a etiquetar."},
          std::pair{4, "A NF-e nº 604 da série 1 está inutilizada: não há volumes a etiquetar."}}) {
        frm->Abrir(venda);
        // The sale is still listed; the refusal comes when printing is asked for, so the user
        // reads the reason instead of facing an empty list.
        ASSERT_EQ(frm->QryRomaneio().rowCount(), 1) << venda;
        presenter.clear();
        frm->btnImprimir->click();
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(texto)});
    }
    // Counts the dialogs of all four rounds together: the refusal must come before any preview is
    // built.
    EXPECT_EQ(previas, 0);
}

// Two series holding one number are two documents: the label chosen is of the one chosen, with its
// series, at its own copies; the other's cancellation does not reach it.
TEST_F(FrmEtiquetaCaixaTest, TheLabelIsOfTheDocumentChosenAmongSeriesOfOneNumber)
{
    nota(1, 801, 10, 3, 100);
    nota(2, 801, 10, 7, 100, 1, QStringLiteral("NFE"), QStringLiteral("2"));
    // Same company, number and customer: the two sales differ in series, volumes (3 and 7) and
    // situation. A lookup by number alone would mix them up.
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '100', NFE_TRANSMITIDO = 'SIM' WHERE CODIGO = 1"));
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'CANCELADO', NFE_SITUACAOCODIGO = '3', NFE_NFECANCELADA = 'SIM' "
                            "WHERE CODIGO = 2"));
    abrirTela();
    frm->Abrir(1);
    ASSERT_EQ(frm->QryRomaneio().rowCount(), 1);
    // Three, the volumes of the chosen series; neither the other's 7 nor the sum of 10.
    EXPECT_EQ(frm->edtCopias->text(), QStringLiteral("3"));

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("etiqueta.pdf"));
    int paginas = 0, copias = 0;
    report::ScopedPrinterHook impressora([&](const report::Document&, const report::PrintOptions& o) { copias = o.copies; });
    presenter.answerDialog([&](QDialog& d) {
        if (auto* previa = qobject_cast<report::PreviewDialog*>(&d)) {
            paginas = previa->pageCount();
            report::writePdf(previa->document(), pdf);
            previa->printDocument();
        }
        return int(QDialog::Rejected);
    });
    frm->btnImprimir->click();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(copias, 3);
    const QString texto = test::pdfText(pdf).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("Nota Fiscal: 801 - Série 1"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("QTDE VOLUMES: 3"))) << texto.toStdString();
    // One page that never mentions series 2 shows that the label was built from the chosen sale
    // and not from rows sharing its number.
    EXPECT_FALSE(texto.contains(QStringLiteral("Série 2"))) << texto.toStdString();

    // The other series' document, chosen, is the cancelled one.
    frm->Abrir(2);
    presenter.clear();
    frm->btnImprimir->click();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("A NF-e nº 801 da série 2 está cancelada: não há volumes a etiquetar.")});
}

// Volumes are whole: a count of 2,6 stored by an earlier version is labelled and copied as the
// NF-e states it (qVol 2), and the NF-e editor refuses to record one.
TEST_F(FrmEtiquetaCaixaTest, VolumesAreWholeAsTheNFeStatesThem)
{
    nota(1, 901, 10, 2.6, 100);
    abrirTela();
    frm->Abrir(1);
    EXPECT_EQ(frm->edtCopias->text(), QStringLiteral("2"));
    // Built without the screen: the label can be prepared from the connection, the company and a
    // sale code.
    TFrmImpressaoEtiquetaCaixa etiqueta(banco(), 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("etiqueta.pdf"));
    report::writePdf(etiqueta.Preparar(1), pdf);
    const QString texto = test::pdfText(pdf).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("QTDE VOLUMES: 2"))) << texto.toStdString();
    // The fraction is cut off and not rounded, so 2.6 gives 2 where rounding would give 3. A NULL
    // count gives 0.
    EXPECT_EQ(TFrmImpressaoEtiquetaCaixa::Volumes(2.6), 2);
    EXPECT_EQ(TFrmImpressaoEtiquetaCaixa::Volumes(3.0), 3);
    EXPECT_EQ(TFrmImpressaoEtiquetaCaixa::Volumes(QVariant()), 0);
}

TEST_F(FrmEtiquetaCaixaTest, RepeatedShippingRowsPrintOneLabelAndDistinctOnesOneEach)
{
    // VIEW_ROMANEIO made to list every row twice: its own query kept under another name.
    const QStringList colunas = linhas(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                                      "RDB$RELATION_NAME = 'VIEW_ROMANEIO' ORDER BY RDB$FIELD_POSITION"));
    // Firebird keeps the text of a view's query in its system tables, which lets the test reuse
    // the current definition instead of holding a copy. The column names are trimmed because the
    // system tables pad them with spaces.
    const QString fonte =
        linhas(QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VIEW_ROMANEIO'")).value(0);
    // Guards the rewrite below: the column list must be complete, or the altered view would not
    // match what its readers expect.
    ASSERT_EQ(colunas.size(), 31);
    const QString lista = colunas.join(QStringLiteral(", "));
    // The copy has to exist before the original is altered, since the new definition selects from
    // it. The cross join with a two-row table then returns each shipping row twice.
    executar(QStringLiteral("CREATE VIEW VIEW_ROMANEIO_UNICO (%1) AS %2").arg(lista, fonte));
    executar(QStringLiteral("ALTER VIEW VIEW_ROMANEIO (%1) AS SELECT U.* FROM VIEW_ROMANEIO_UNICO U CROSS JOIN "
                            "(SELECT 1 AS N FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE) D")
                 .arg(lista));
    nota(1, 501, 10, 3, 1500.5);
    // Confirms the doubling itself; without it, the single page expected below would prove
    // nothing.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VIEW_ROMANEIO WHERE NUMERO_NOTAFISCAL = 501")), QStringLiteral("2"));

    TFrmImpressaoEtiquetaCaixa etiqueta(banco(), 1);
    EXPECT_EQ(etiqueta.Preparar(1).pageCount(), 1);

    // Another series with the same number is another shipment: a label of its own, not a page of
    // the first's.
    nota(2, 501, 10, 2, 80, 1, QStringLiteral("NFE"), QStringLiteral("2"));
    // Sale 1 still gives one page after sale 2 takes the same number in another series, and sale 2
    // has a page of its own.
    EXPECT_EQ(etiqueta.Preparar(1).pageCount(), 1);
    EXPECT_EQ(etiqueta.Preparar(2).pageCount(), 1);

    // A sale without a shipping row raises an exception instead of giving an empty document.
    EXPECT_THROW(etiqueta.Preparar(999), std::exception);
}

} // namespace
