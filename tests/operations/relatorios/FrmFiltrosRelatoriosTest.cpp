// The stock reports' window: registration, lists and initial values, the checks before any query,
// the values each page hands to its report, the exports through the save dialog, and "Buscar".
#include "RelatoriosFixture.h"

#include "app/principal/RegistroTelas.h"
#include "operations/RegistroTelasOperacoes.h"
#include "operations/relatorios/FrmFiltrosRelatorios.h"
#include "support/ExportedFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace tolv;
using operations::TfrmFiltrosRelatorios;

namespace {

QStringList Itens(const QComboBox* ALista)
{
    QStringList r;
    for (int i = 0; i < ALista->count(); ++i)
        r << ALista->itemText(i);
    return r;
}

class FrmFiltrosRelatoriosTest : public test::RelatoriosFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the seeding calls below already need the database it
        // prepares.
        RelatoriosFixture::SetUp();
        // AGUA is the one product under its minimum (5 of 10), SABAO is well over its own (8 of
        // 2), and CAFE DA FILIAL belongs to company 2 and group 3, so it must stay out of what
        // company 1 sees. The page tests rely on these figures.
        produto({1, QStringLiteral("AGUA"), 5, 10, 1, 1, {}, QStringLiteral("SIM"), 1, 7});
        produto({2, QStringLiteral("SABAO"), 8, 2, 1, 2});
        produto({3, QStringLiteral("CAFE DA FILIAL"), 1, 5, 2, 3});
        movimento(1, hoje().addDays(-3), QStringLiteral("E"), 10, 1, QStringLiteral("NAO"), QStringLiteral("COMPRA"));
        // Of the three exits seeded here, two are company 1's, and page 2 is later expected to
        // show exactly those two.
        movimento(1, hoje().addDays(-1), QStringLiteral("S"), 5, 2);
        movimento(2, hoje(), QStringLiteral("S"), 1, 3);
        movimento(3, hoje(), QStringLiteral("S"), 1, 3);
        // The sales those exits are (the ABC curve counts sales).
        vendido(1, hoje().addDays(-1), 5, 10);
        vendido(2, hoje(), 1, 3);
        vendido(3, hoje(), 1, 3);
        saldo(1, 5);
        saldo(2, 8);

        test::EntrarComoAdministrador(banco()); // the menu's screens open after a login
        app::TRegistroTelas registro;
        operations::RegistrarTelasOperacoes(registro);
        // The window is created by its class name through the registry, with no parent, so the
        // unique_ptr is its sole owner. The cast gives null if another class is registered under
        // that name, which the assertion then stops on.
        frm.reset(qobject_cast<TfrmFiltrosRelatorios*>(registro.Criar(QStringLiteral("TfrmFiltrosRelatorios"), nullptr)));
        ASSERT_TRUE(frm);
    }

    void TearDown() override
    {
        // The window is destroyed before the base fixture is torn down, since it works on that
        // fixture's database.
        frm.reset();
        RelatoriosFixture::TearDown();
    }

    template <typename T>
    T* w(const char* nome) const
    {
        // Looks the widget up by object name and type together. A miss is reported with the name
        // asked for; a fatal assertion cannot be used in a function that returns a value.
        T* achado = frm->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    void clicar(const char* botao) { w<QPushButton>(botao)->click(); }
    void escolher(const char* lista, const QString& texto)
    {
        auto* c = w<QComboBox>(lista);
        // findText gives -1 for a text the list lacks. The assertion then leaves this helper only,
        // not the calling test, and the list keeps its former choice.
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
    }
    // The texts of the only preview shown since the last clear.
    QStringList previa()
    {
        // Tests that preview more than once must empty previas between reports, or the count here
        // is no longer one.
        EXPECT_EQ(previas.size(), 1u);
        return previas.empty() ? QStringList() : textos(previas.back());
    }

    std::unique_ptr<TfrmFiltrosRelatorios> frm;
};

TEST_F(FrmFiltrosRelatoriosTest, OpensWithTheCompanysListsAndTheInitialValues)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Relatórios de Estoque"));
    // The digit at the end of a widget's name is the number of its page, which is why the order of
    // the tabs is compared as well.
    auto* paginas = w<QTabWidget>("PageControl");
    EXPECT_EQ(paginas->currentIndex(), 0);
    QStringList abas;
    for (int i = 0; i < paginas->count(); ++i)
        abas << paginas->tabText(i);
    EXPECT_EQ(abas, (QStringList{"1. Posição de Estoque", "2. Movimentação", "3. Estoque Mínimo", "4. Inventário",
                                 "5. Curva ABC", "6. Produtos Zerados", "7. Histórico de Produto"}));

    // Company 2's group 3 is not offered.
    for (const char* grupo : {"cbxGrupo1", "cbxGrupo3", "cbxGrupo4", "cbxGrupo5", "cbxGrupo6"}) {
        EXPECT_EQ(Itens(w<QComboBox>(grupo)), (QStringList{"TODOS", "1 - BEBIDAS", "2 - LIMPEZA"})) << grupo;
        EXPECT_EQ(w<QComboBox>(grupo)->currentIndex(), 0);
    }
    for (const char* subgrupo : {"cbxSubGrupo1", "cbxSubGrupo3", "cbxSubGrupo4", "cbxSubGrupo6"})
        EXPECT_EQ(Itens(w<QComboBox>(subgrupo)), (QStringList{"TODOS", "1 - REFRIGERANTES"})) << subgrupo;
    EXPECT_EQ(Itens(w<QComboBox>("cbxFornecedor1")), (QStringList{"TODOS", "7 - DISTRIBUIDORA SUL"}));

    EXPECT_EQ(w<QDateEdit>("dtpDataRef1")->date(), hoje());
    for (const char* ini : {"dtpDataIni2", "dtpDataIni5", "dtpDataIni7"})
        EXPECT_EQ(w<QDateEdit>(ini)->date(), hoje().addDays(-30)) << ini;
    for (const char* fim : {"dtpDataFim2", "dtpDataFim5", "dtpDataFim7"})
        EXPECT_EQ(w<QDateEdit>(fim)->date(), hoje()) << fim;
    EXPECT_EQ(w<QComboBox>("cbxAtivo1")->currentText(), QStringLiteral("SIM"));
    EXPECT_EQ(w<QComboBox>("cbxOrdenacao1")->currentText(), QStringLiteral("DESCRICAO"));
    EXPECT_EQ(w<QComboBox>("cbxOrdenacao3")->currentText(), QStringLiteral("ESTOQUE"));
    EXPECT_EQ(w<QComboBox>("cbxTipoAnalise5")->currentText(), QStringLiteral("VALOR"));
    EXPECT_EQ(w<QComboBox>("cbxTipo2")->currentText(), QStringLiteral("TODOS"));
    EXPECT_EQ(w<QComboBox>("cbxSubTipo2")->currentText(), QStringLiteral("TODOS"));
    EXPECT_TRUE(w<QCheckBox>("chkZerados3")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("chkComEstoque4")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("chkInativos6")->isChecked());
    EXPECT_EQ(w<QLineEdit>("edtDias6")->text(), QStringLiteral("0"));
    EXPECT_EQ(w<QLabel>("lblNomeProduto7")->text(), QStringLiteral("Produto: -"));
}

TEST_F(FrmFiltrosRelatoriosTest, RefusalsComeBeforeAnyQuery)
{
    // With the attachment gone, any query would fail with "Erro ao gerar relatório".
    banco().disconnect();
    // The product code is still empty at this point, which gives the first of the four messages
    // expected below.
    clicar("btnGerar7");
    struct Caso
    {
        const char* ini;
        const char* fim;
        const char* botao;
    };
    const Caso casos[] = {{"dtpDataIni2", "dtpDataFim2", "btnGerar2"},
                          {"dtpDataIni5", "dtpDataFim5", "btnPDF5"},
                          {"dtpDataIni7", "dtpDataFim7", "btnGerar7"}};
    // With a code filled in, page 7 passes its first check and is stopped by the dates instead.
    w<QLineEdit>("edtProduto7")->setText(QStringLiteral("1"));
    // The save dialog has an answer ready, so btnPDF5 can only be stopped by the period and not by
    // a cancelled dialog.
    presenter.answerPath(pasta.filePath(QStringLiteral("abc.pdf")));
    for (const Caso& c : casos) {
        // A start just one day after the end is the smallest reversed period. The dates can be
        // fixed ones because no query is meant to use them.
        w<QDateEdit>(c.fim)->setDate(QDate(2026, 5, 10));
        w<QDateEdit>(c.ini)->setDate(QDate(2026, 5, 11));
        clicar(c.botao);
    }
    banco().reconnect();
    // The whole list is compared in order, so an additional error from a query that did run would
    // show up here too.
    EXPECT_EQ(mensagens(), (QStringList{"Informe o código do produto!", "Data inicial não pode ser maior que data final!",
                                        "Data inicial não pode ser maior que data final!",
                                        "Data inicial não pode ser maior que data final!"}));
    EXPECT_EQ(previasMostradas(), 0);
    EXPECT_EQ(frm->RelatorioAtual(), nullptr);
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("abc.pdf"))));

    // Equal dates are accepted.
    presenter.clear();
    // Yesterday is the day of AGUA's exit of 5, and the code box still holds 1, so a period of one
    // single day has something to list.
    w<QDateEdit>("dtpDataIni7")->setDate(hoje().addDays(-1));
    w<QDateEdit>("dtpDataFim7")->setDate(hoje().addDays(-1));
    capturarPrevia();
    clicar("btnGerar7");
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(previa().contains(QStringLiteral("Histórico do Produto: AGUA")));

    // Without a connection nothing runs.
    TfrmFiltrosRelatorios semConexao;
    presenter.clear();
    // This window was constructed directly instead of through the registry and was given no
    // database. The request for page 1 ends in a message, not in an exception.
    semConexao.GerarRelatorio(1);
    EXPECT_EQ(mensagens(), QStringList{"Conexão com o banco não foi configurada!"});
}

TEST_F(FrmFiltrosRelatoriosTest, PagesHandTheirFiltersToTheReports)
{
    // Page 2: "SAIDA" lists the exits only; the empty product code lists every product.
    escolher("cbxTipo2", QStringLiteral("SAIDA"));
    capturarPrevia();
    clicar("btnGerar2");
    QStringList t = previa();
    // The untouched period covers the last 30 days, which hold AGUA's exit of yesterday and
    // SABAO's of today. filter counts each text containing the word, so a title or caption with
    // "SAIDA" in it would change the number.
    EXPECT_EQ(t.filter(QStringLiteral("SAIDA")).size(), 2);
    EXPECT_TRUE(t.filter(QStringLiteral("ENTRADA")).isEmpty());
    EXPECT_TRUE(t.contains(QStringLiteral("AGUA")));
    EXPECT_TRUE(t.contains(QStringLiteral("SABAO")));
    EXPECT_FALSE(t.contains(QStringLiteral("CAFE DA FILIAL")));

    // Page 1: the chosen group's code.
    previas.clear();
    escolher("cbxGrupo1", QStringLiteral("2 - LIMPEZA"));
    capturarPrevia();
    clicar("btnGerar1");
    t = previa();
    EXPECT_TRUE(t.contains(QStringLiteral("SABAO")));
    EXPECT_FALSE(t.contains(QStringLiteral("AGUA")));

    // Page 3 with the minimum's defaults, then page 6 with a day count in the text box.
    previas.clear();
    capturarPrevia();
    clicar("btnGerar3");
    t = previa();
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório - Produtos Abaixo do Estoque Mínimo")));
    // Only AGUA qualifies: 5 is under its minimum of 10, while SABAO's 8 is over its 2.
    EXPECT_TRUE(t.contains(QStringLiteral("AGUA")));
    EXPECT_FALSE(t.contains(QStringLiteral("SABAO")));

    presenter.clear();
    // A text that is not a number must act as 0, the day count that filters nothing. Any positive
    // count would drop SABAO, which has no old movement date.
    w<QLineEdit>("edtDias6")->setText(QStringLiteral("abc"));
    // Page 6 lists zero balances only, and SABAO was seeded with 8.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 0 WHERE CODIGO = 2"));
    previas.clear();
    capturarPrevia();
    clicar("btnGerar6");
    EXPECT_TRUE(previa().contains(QStringLiteral("SABAO")));
}

TEST_F(FrmFiltrosRelatoriosTest, ExportsProposeTheirNamesAndWriteThePreviewedReport)
{
    const QString dia = hoje().toString(QStringLiteral("yyyyMMdd"));

    // Cancelling the save dialog does nothing.
    clicar("btnPDF5");
    EXPECT_EQ(previasMostradas(), 0);
    EXPECT_TRUE(mensagens().isEmpty());

    presenter.clear();
    // The path has no extension on purpose: ".pdf" is added to it, as the success message shows.
    // The spreadsheet's path below already ends in ".xlsx" and stays as it is.
    const QString abc = pasta.filePath(QStringLiteral("curva"));
    presenter.answerPath(abc);
    capturarPrevia();
    clicar("btnPDF5");
    const auto salvar = presenter.shown(ui::AutoPresenter::Kind::SaveFile);
    ASSERT_EQ(salvar.size(), 1);
    // The first label is the proposed file name, built from the report's name and today's date;
    // the second is the dialog's file filter.
    EXPECT_EQ(salvar[0].labels, (QStringList{"CurvaABC_" + dia + ".pdf", "PDF Files (*.pdf)"}));
    EXPECT_EQ(mensagens(), QStringList{"PDF gerado com sucesso em: " + abc + ".pdf"});
    const QString texto = test::pdfText(abc + ".pdf");
    for (const QString& t : previa())
        EXPECT_TRUE(texto.contains(t)) << t.toStdString();
    // The window keeps no report object once an export is done, so the next button starts from a
    // new one.
    EXPECT_EQ(frm->RelatorioAtual(), nullptr);

    presenter.clear();
    const QString planilha = pasta.filePath(QStringLiteral("posicao.xlsx"));
    presenter.answerPath(planilha);
    // No "Gerar" click is needed first: the export button builds its own report before it writes
    // the file.
    clicar("btnExcel1");
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::SaveFile)[0].labels,
              (QStringList{"PosicaoEstoque_" + dia + ".xlsx", "Excel Files (*.xlsx)"}));
    EXPECT_EQ(mensagens(), QStringList{"Excel gerado com sucesso em: " + planilha});
    // Row 1 holds the captions and the rows follow by description, so AGUA is in row 2 and SABAO
    // in row 3, with descriptions in column C.
    EXPECT_EQ(test::readXlsx(planilha).value("C3").text, QStringLiteral("SABAO"));

    // An empty result: its message, then the export's.
    presenter.clear();
    presenter.answerPath(pasta.filePath(QStringLiteral("minimo.pdf")));
    w<QCheckBox>("chkZerados3")->setChecked(false);
    // SABAO, the company's one product in group 2, has 8 against a minimum of 2, so nothing is
    // left to list. The export still runs and answers with its own message.
    escolher("cbxGrupo3", QStringLiteral("2 - LIMPEZA"));
    clicar("btnPDF3");
    EXPECT_EQ(mensagens(), (QStringList{"Nenhum produto abaixo do estoque mínimo!", "Nenhum relatório foi gerado ainda!"}));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("minimo.pdf"))));
}

TEST_F(FrmFiltrosRelatoriosTest, AFailedReportIsShownOnceAndItsObjectFreed)
{
    banco().disconnect();
    clicar("btnGerar1");
    // Reconnecting comes before the assertions, because a fatal one would otherwise end the test
    // with the database still disconnected.
    banco().reconnect();
    // The report class shows its error and then raises it again. The window has to swallow that
    // second round, so exactly one message is left and no exception escapes the click.
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens()[0].startsWith(QStringLiteral("Erro ao gerar relatório: ")));
    EXPECT_EQ(frm->RelatorioAtual(), nullptr);
}

TEST_F(FrmFiltrosRelatoriosTest, BuscarNamesTheCompanysProduct)
{
    struct Caso
    {
        QString codigo;
        QString rotulo;
        QString mensagem;
    };
    // Codes 99 and 3 get the same answer: one does not exist, the other is company 2's. An unknown
    // product is announced in the label, whereas an unusable code brings a message and leaves the
    // label alone.
    const Caso casos[] = {
        {"", "Produto: -", "Informe um código válido!"},
        {"0", "Produto: -", "Informe um código válido!"},
        {"2", "Produto: SABAO", ""},
        {"99", "Produto não encontrado!", ""},
        {"3", "Produto não encontrado!", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        presenter.clear();
        // The label is put back before each case, so a refused code can be seen to leave it
        // untouched and no name carries over from the case before.
        w<QLabel>("lblNomeProduto7")->setText(QStringLiteral("Produto: -"));
        w<QLineEdit>("edtProduto7")->setText(c.codigo);
        clicar("btnBuscar7");
        EXPECT_EQ(w<QLabel>("lblNomeProduto7")->text(), c.rotulo);
        EXPECT_EQ(mensagens(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
    }
}

} // namespace
