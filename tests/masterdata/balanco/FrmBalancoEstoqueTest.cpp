/*
 * Drives the inventory count screen through its keys, search box and dialogs, then checks the
 * tables, the page shown and the messages. Dialogs open inside the key press that causes them, so
 * a test queues its answers on the presenter first and presses the key afterwards. The presenter
 * also records what was shown, and avisos() reads the messages from that record until
 * presenter.clear() empties it. Counts opened or altered outside the screen reach it through
 * frm->CarregarBalanco().
 */
#include "masterdata/balanco/BalancoFixture.h"

#include "app/log/SistemaMensagens.h"
#include "app/principal/RegistroTelas.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "masterdata/balanco/FrmBalancoEstoque.h"
#include "masterdata/balanco/FrmNovoBalanco.h"
#include "masterdata/balanco/FrmQtdBalancoEstoque.h"
#include "masterdata/pesquisa/FrmEstSearchDialog.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

namespace tolv::test {
namespace {

using masterdata::TFrmBalancoEstoque;
using masterdata::TFrmEstSearchDialog;
using masterdata::TFrmNovoBalanco;
using masterdata::TFrmQtdBalancoEstoque;

// Holds the screen under test and the helpers that type into it. Three products are enough for the
// searches: Arroz and Feijão share the reference prefix 100, Farinha and Feijão the letter F, and
// Farinha has a barcode.
class FrmBalancoEstoqueTest : public BalancoFixture
{
protected:
    // The user, the settings folder and the products are in place before the form is built, so
    // nothing it reads while being created or shown is missing.
    void SetUp() override
    {
        BalancoFixture::SetUp();
        // The search dialog keeps its last search in the user's settings: here, the test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
        app::TConfigMensagem config;
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
        produto(1, QStringLiteral("Arroz"), QStringLiteral("1001"), 10);
        produto(2, QStringLiteral("Feijão"), QStringLiteral("1002"), 4);
        produto(3, QStringLiteral("Farinha"), QStringLiteral("F3"), 6);
        codigoBarras(3, QStringLiteral("7890003"));
        frm = std::make_unique<TFrmBalancoEstoque>();
        frm->resize(1366, 700);
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        // Being exposed is required, but becoming active is only waited for and its result
        // dropped; tecla() sends the key to the form when no widget has the focus.
        frm->activateWindow();
        (void)QTest::qWaitForWindowActive(frm.get());
    }

    void TearDown() override
    {
        // The form goes first, while the database and session it works with still exist; the base
        // class takes those down last.
        frm.reset();
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // QSettings paths are static and hold for the whole process, so they are pointed back at
        // the user's configuration folder; otherwise later tests would go on using this test's
        // folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        BalancoFixture::TearDown();
    }

    // Finds a widget of the form by object name and type. A wrong name is reported as a failure
    // naming it, and null is still returned.
    template <typename T>
    T* w(const char* nome)
    {
        T* achado = frm->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    QLineEdit* pesquisa() { return w<QLineEdit>("EditPesqProduto"); }
    QWidget* pagina() { return w<QStackedWidget>("pgBalanco")->currentWidget(); }
    QString texto(const char* edit) { return w<QLineEdit>(edit)->text(); }

    // Sends the key where a real keyboard would, to the focused widget, so shortcuts are tried
    // with the focus wherever the previous step left it.
    void tecla(int key) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frm.get(), Qt::Key(key)); }

    // The quantity box answered with a typed text.
    void quantidade(const QString& texto)
    {
        // Only queues the answer, so it has to be called before the key that opens the box. The
        // text is captured by value because the handler runs after this method has returned.
        presenter.answerDialog([texto](QDialog& d) {
            auto* caixa = qobject_cast<TFrmQtdBalancoEstoque*>(&d);
            if (!caixa) {
                // A different dialog in this place is rejected and named in the failure, so the
                // test goes on instead of waiting in an open box.
                ADD_FAILURE() << "not the quantity box: " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            QTest::keyClicks(caixa->ValorQtd, texto);
            QTest::keyClick(caixa->ValorQtd, Qt::Key_Return);
            return caixa->result();
        });
    }

    // Types the search, moves down the list and presses Enter, by keyboard only.
    void contar(const QString& busca, int descer, const QString& qtd)
    {
        pesquisa()->setFocus();
        QTest::keyClicks(pesquisa(), busca);
        // The arrow keys go to the search box, which keeps the focus; the screen passes the
        // movement on to the list.
        for (int i = 0; i < descer; ++i)
            QTest::keyClick(pesquisa(), Qt::Key_Down);
        // Queued before Enter, since that key press does not return until the quantity box has
        // closed.
        quantidade(qtd);
        QTest::keyClick(pesquisa(), Qt::Key_Return);
    }

    // Message dialogs other than the questions, as "title|text as shown".
    QStringList avisos() const
    {
        // Of the recorded labels, the second is the title and the last is the text. Questions
        // carry the title Confirmação and are left out, so an empty list means that no warning or
        // error came up.
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog)) {
            const QString titulo = d.labels.size() > 1 ? d.labels[1] : QString();
            if (d.className == QLatin1String("tolv::app::TFrmAvisoSistema") && titulo != QStringLiteral("Confirmação"))
                textos << titulo + QLatin1Char('|') + d.labels.value(d.labels.size() - 1);
        }
        return textos;
    }

    std::unique_ptr<TFrmBalancoEstoque> frm;
};

TEST_F(FrmBalancoEstoqueTest, ACountByKeyboardIsOpenedCountedClosedAndReversed)
{
    EXPECT_EQ(pagina(), w<QWidget>("tsConsulta")); // no count yet

    // The answers are used in the order the dialogs appear: first the question whether to start,
    // then the box for the new count, which is confirmed with F5.
    presenter.answer(true); // start a new count?
    presenter.answerDialog([](QDialog& d) {
        auto* novo = qobject_cast<TFrmNovoBalanco*>(&d);
        if (!novo)
            return int(QDialog::Rejected);
        EXPECT_EQ(novo->edtEmpresa->text(), QStringLiteral("Loja Filial"));
        // This choice gives a count that leaves uncounted products alone: Arroz is not counted
        // here and still has 10 after the closing.
        novo->rbContagem->setChecked(true);
        QTest::keyClick(novo, Qt::Key_F5);
        return novo->result();
    });
    tecla(Qt::Key_F2);
    ASSERT_TRUE(frm->Balanco().BalancoAberto());
    const int id = frm->Balanco().IDBalanco();
    EXPECT_EQ(pagina(), w<QWidget>("tsLancamento"));
    EXPECT_EQ(texto("edtStatus"), QStringLiteral("ABERTO"));
    EXPECT_EQ(texto("edtUsuario"), QStringLiteral("Nome de maria"));
    EXPECT_TRUE(pesquisa()->hasFocus());

    contar(QStringLiteral("Fa"), 0, QStringLiteral("2"));  // Farinha, the only "Fa..."
    EXPECT_TRUE(pesquisa()->text().isEmpty());
    EXPECT_TRUE(w<ui::DataGrid>("GridPesqProduto")->isHidden());
    contar(QStringLiteral("100"), 1, QStringLiteral("7")); // Arroz, Feijão: the second
    // Found by barcode, with a quantity typed ahead of the asterisk. The 12,5 entered in the box
    // is what counts, not the 3: with the 2 entered before, the item becomes 14.5.
    contar(QStringLiteral("3*7890003"), 0, QStringLiteral("12,5"));
    EXPECT_EQ(itens(id), (QStringList{QStringLiteral("2|4|7"), QStringLiteral("3|6|14.5")}));
    // Three entries but two products, so the grid shows two lines, as the table does.
    EXPECT_EQ(frm->QryGridItens().rowCount(), 2);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();

    presenter.answer(true); // finalize?
    tecla(Qt::Key_F5);
    EXPECT_EQ(saldo(1), 10);
    EXPECT_EQ(saldo(2), 7);
    EXPECT_EQ(saldo(3), 14.5);
    EXPECT_EQ(status(id), QStringLiteral("FECHADO|com data|com hora"));
    // Closing takes the screen from the entry page to the consultation page, with the closed count
    // still shown.
    EXPECT_EQ(pagina(), w<QWidget>("tsConsulta"));
    EXPECT_EQ(texto("edtCodigo"), QString::number(id));
    // The wait box showed its progress and is gone.
    EXPECT_FALSE(presenter.shown(ui::AutoPresenter::Kind::ShowWindow).isEmpty());
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::HideWindow).size(),
              presenter.shown(ui::AutoPresenter::Kind::ShowWindow).size());

    presenter.answer(true); // reverse?
    tecla(Qt::Key_F6);
    // Back to the balances at counting, 7 to 4 and 14.5 to 6. The count is open again, so the
    // entry page returns.
    EXPECT_EQ(saldo(2), 4);
    EXPECT_EQ(saldo(3), 6);
    EXPECT_EQ(status(id), QStringLiteral("ABERTO|sem data|sem hora"));
    EXPECT_EQ(pagina(), w<QWidget>("tsLancamento"));

    presenter.answer(true);
    tecla(Qt::Key_F5);
    EXPECT_EQ(saldo(2), 7);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();

    // Each question in the screen's words: start, finalize, reverse, finalize again.
    const QString finalizar = QStringLiteral("Balanço e Ajuste de Estoque\nEste balanço será finalizado.\nEssa ação vai "
                                             "atualizar todo o estoque dos produtos.");
    const QStringList esperadas = {
        QStringLiteral("Balanço e Ajuste de Estoque\nDeseja iniciar um novo balanço para esta empresa?\nEssa ação vai "
                       "atualizar todo o estoque dos produtos."),
        finalizar,
        QStringLiteral("Balanço e Ajuste de Estoque\nEste balanço será ABERTO.\nEssa ação vai atualizar todo o estoque "
                       "dos produtos.\nAtenção: os ajustes deste balanço serão desfeitos; as vendas, compras e devoluções "
                       "feitas depois dele permanecem no estoque.\nTem absoluta certeza de que vai fazer isso?"),
        finalizar,
    };
    // The record was not cleared during this test, so it holds the four questions in the order
    // they were asked.
    QStringList perguntas;
    for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
        if (d.labels.value(1) == QStringLiteral("Confirmação"))
            perguntas << d.labels.last();
    ASSERT_EQ(perguntas.size(), esperadas.size()) << perguntas.join(QLatin1Char('\n')).toStdString();
    // Only the end of each text is compared, so whatever the dialog puts ahead of the question
    // does not matter.
    for (int i = 0; i < esperadas.size(); ++i)
        EXPECT_TRUE(perguntas[i].endsWith(esperadas[i])) << perguntas[i].toStdString();
}

TEST_F(FrmBalancoEstoqueTest, QuantityBoxCancelledOrWrongWritesNothing)
{
    // Opened through a separate object, as if from elsewhere; the form has to reload to find it,
    // and from then on the entry page can be used.
    TBalancoEstoque(banco()).NovoBalanco(QStringLiteral("BASICO"));
    frm->CarregarBalanco();
    const int id = frm->Balanco().IDBalanco();

    pesquisa()->setFocus();
    QTest::keyClicks(pesquisa(), QStringLiteral("Arr"));
    presenter.answerDialog([](QDialog& d) {
        auto* caixa = static_cast<TFrmQtdBalancoEstoque*>(&d);
        QTest::keyClicks(caixa->ValorQtd, QStringLiteral("5"));
        // Escape after typing 5: the box must give up the quantity, not merely close, so no item
        // may appear.
        QTest::keyClick(caixa->ValorQtd, Qt::Key_Escape);
        return caixa->result();
    });
    QTest::keyClick(pesquisa(), Qt::Key_Return);
    EXPECT_TRUE(itens(id).isEmpty());
    EXPECT_EQ(pesquisa()->text(), QStringLiteral("Arr")); // the search stays

    // A text that is no number keeps the box open, with the error said.
    presenter.answerDialog([this](QDialog& d) {
        auto* caixa = static_cast<TFrmQtdBalancoEstoque*>(&d);
        // A lone comma looks like the start of a decimal but holds no digit, so it cannot be
        // converted.
        caixa->ValorQtd->setText(QStringLiteral(","));
        caixa->btnOk->click();
        // Checked inside the handler, while the box is still up: the failed confirmation must
        // leave it open so that the quantity can be corrected and confirmed in the same box.
        EXPECT_TRUE(caixa->isVisible());
        EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Message).value(0).text.startsWith(QStringLiteral("Erro: ")));
        caixa->ValorQtd->setText(QStringLiteral("0,5"));
        caixa->btnOk->click();
        return caixa->result();
    });
    QTest::keyClick(pesquisa(), Qt::Key_Return);
    EXPECT_EQ(itens(id), QStringList{QStringLiteral("1|10|0.5")}); // a fraction counts as typed

    // Enter with nothing found.
    QTest::keyClicks(pesquisa(), QStringLiteral("zzz"));
    // The successful entry emptied the search, so it now holds just zzz. No answer is queued,
    // because with no product selected the quantity box must not open.
    QTest::keyClick(pesquisa(), Qt::Key_Return);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("ATENÇÃO|Nenhum produto selecionado!")});
}

// A count closed by another terminal while open on this screen: an entry typed is refused naming
// that, not the count's header, and the screen shows the count as it now is.
TEST_F(FrmBalancoEstoqueTest, AnEntryOnACountClosedElsewhereSaysSo)
{
    TBalancoEstoque(banco()).NovoBalanco(QStringLiteral("BASICO"));
    frm->CarregarBalanco();
    const int id = frm->Balanco().IDBalanco();
    // Changed behind the form, which still believes the count is open. The search and the quantity
    // box therefore work as usual, and the refusal comes when the entry is written.
    executar(QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'FECHADO' WHERE CODIGO = :P0"), {id});

    contar(QStringLiteral("Arr"), 0, QStringLiteral("5"));
    EXPECT_TRUE(itens(id).isEmpty());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("ATENÇÃO|O balanço nº %1 não está mais aberto: foi fechado ou excluído "
                                                   "em outro terminal. A contagem não foi lançada.")
                                        .arg(id)});
    // After the refusal the form has read the count again, so it leaves the entry page and no
    // further quantity can be typed there.
    EXPECT_FALSE(frm->Balanco().BalancoAberto());
    EXPECT_EQ(pagina(), w<QWidget>("tsConsulta"));
}

TEST_F(FrmBalancoEstoqueTest, SearchListKeysMoveWithinTheList)
{
    TBalancoEstoque(banco()).NovoBalanco(QStringLiteral("BASICO"));
    frm->CarregarBalanco();
    pesquisa()->setFocus();
    QTest::keyClicks(pesquisa(), QStringLiteral("F"));
    ui::DataSet& lista = frm->QryPesqProd();
    ASSERT_EQ(lista.rowCount(), 2); // Farinha, Feijão
    EXPECT_FALSE(w<ui::DataGrid>("GridPesqProduto")->isHidden());
    // Each key with the row expected after it. With two rows, a second Down stays on row 1 and a
    // second Up on row 0, with no wrapping round; Page Down and Page Up land on the last and first
    // row.
    const std::pair<Qt::Key, int> passos[] = {
        {Qt::Key_Down, 1}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 0}, {Qt::Key_PageDown, 1}, {Qt::Key_PageUp, 0}};
    for (const auto& [k, linha] : passos) {
        QTest::keyClick(pesquisa(), k);
        EXPECT_EQ(lista.currentRow(), linha);
    }
    // The focus has stayed in the search box throughout, so the user can go on typing after moving
    // in the list.
    EXPECT_TRUE(pesquisa()->hasFocus());
}

TEST_F(FrmBalancoEstoqueTest, SearchListsOnlyThisCompanysClosedCounts)
{
    // Codes are given outright so that the test knows which is highest: 11 and 13 belong to
    // company 2, and 12 to company 1 must not be listed.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (11, 2, 'FECHADO', 'BASICO')"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (12, 1, 'FECHADO', 'BASICO')"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (13, 2, 'FECHADO', 'BASICO')"));
    // Count 11 alone has an item, so the single grid line at the end proves that the items shown
    // changed along with the header.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (11, 2, 1, 2)"));
    frm->CarregarBalanco();
    EXPECT_EQ(texto("edtCodigo"), QStringLiteral("13")); // the highest code

    QList<int> listados;
    presenter.answerDialog([&](QDialog& d) {
        auto* dialogo = qobject_cast<TFrmEstSearchDialog*>(&d);
        if (!dialogo)
            return int(QDialog::Rejected);
        dialogo->btnSearch->click();
        ui::DataSet& resultado = *dialogo->SearchDataSet;
        for (int r = 0; r < resultado.rowCount(); ++r) {
            // Reading moves the current row, and the dialog returns the row it stands on; that is
            // why locate() selects 11 again before OK is pressed.
            resultado.setCurrentRow(r);
            listados << resultado.value(QStringLiteral("CODIGO")).toInt();
        }
        resultado.locate(QStringLiteral("CODIGO"), 11);
        dialogo->btnOK->click();
        return dialogo->result();
    });
    tecla(Qt::Key_F8);
    // Sorted because the test is about which counts are listed, not about the order the dialog
    // gives them.
    std::sort(listados.begin(), listados.end());
    EXPECT_EQ(listados, (QList<int>{11, 13}));
    EXPECT_EQ(texto("edtCodigo"), QStringLiteral("11"));
    EXPECT_EQ(frm->QryGridItens().rowCount(), 1);
}

TEST_F(FrmBalancoEstoqueTest, CommandsWithoutACountOrInTheWrongStateSayWhy)
{
    // Nothing on screen: deleting and reversing do nothing.
    tecla(Qt::Key_Delete);
    tecla(Qt::Key_F6);
    // Called without a kind, so it covers everything recorded: not even a confirmation may be
    // asked when there is no count.
    EXPECT_TRUE(presenter.shown().isEmpty());
    tecla(Qt::Key_F5);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Atenção Usuário: Maria|\nNão existe balanço em aberto para finalizar! ")});

    presenter.clear();
    TBalancoEstoque(banco()).NovoBalanco(QStringLiteral("BASICO"));
    frm->CarregarBalanco();
    // With an open count, F2 (new) and F8 (search) are refused with the same message, while F6 is
    // refused because reversing needs a closed one.
    for (int k : {Qt::Key_F2, Qt::Key_F8, Qt::Key_F6})
        tecla(k);
    EXPECT_EQ(avisos(), (QStringList{QStringLiteral("ATENÇÃO - Maria|\nJá tem um balanço em andamento Maria"),
                                     QStringLiteral("ATENÇÃO - Maria|\nJá tem um balanço em andamento Maria"),
                                     QStringLiteral("Atenção Usuário: Maria|\nSó é possível estornar um balanço FECHADO! ")}));

    // Finalizing with nothing counted keeps it open.
    presenter.clear();
    // The question is asked and accepted before the missing items are noticed, so two messages
    // follow: the cause, then the cancelled operation.
    presenter.answer(true);
    tecla(Qt::Key_F5);
    EXPECT_EQ(avisos(), (QStringList{QStringLiteral("ATENÇÃO|Nenhum item encontrado no balanço!"),
                                            QStringLiteral("ERRO|Erro ao atualizar estoque. Operação cancelada.")}));
    EXPECT_TRUE(frm->Balanco().BalancoAberto());

    // Deleting the open count, confirmed.
    const int id = frm->Balanco().IDBalanco();
    presenter.answer(true);
    tecla(Qt::Key_Delete);
    EXPECT_EQ(status(id), QStringLiteral("<nenhum>"));
    // With the count deleted and no closed one to fall back on, the code box is empty.
    EXPECT_EQ(texto("edtCodigo"), QString());
}

TEST_F(FrmBalancoEstoqueTest, AFailureAnywhereInTheClosingIsThePostingsAndCancelsIt)
{
    // A complete count with one product counted: closing adds the two others at 0, then posts, in
    // one transaction; a failure at either step is the posting's, told with the operation cancelled.
    struct Caso
    {
        // Created after the entry has been made, so the closing is the first operation to run into
        // it.
        const char* gatilho; // a trigger failing one step of the closing
        QStringList avisos;  // "title|text" of the messages, each text's beginning
    };
    // Dividing by zero makes the statement fail. The first trigger does so just for rows with a
    // counted quantity of 0, the ones the closing adds for uncounted products; the second lets
    // those in and fails on the first stock movement.
    const Caso casos[] = {
        {"CREATE TRIGGER FALHA FOR BALANCO_ESTOQUE_ITENS BEFORE INSERT AS BEGIN "
         "IF (NEW.QTD_NOVO = 0) THEN NEW.QTD_NOVO = 1 / 0; END",
         {QStringLiteral("ERRO|Erro ao atualizar estoque do balanço: "),
          QStringLiteral("ERRO|Erro ao atualizar estoque. Operação cancelada.")}},
        {"CREATE TRIGGER FALHA FOR MOV_ESTOQUE BEFORE INSERT AS BEGIN NEW.QUANTIDADE = 1 / 0; END",
         {QStringLiteral("ERRO|Erro ao atualizar estoque do balanço: "),
          QStringLiteral("ERRO|Erro ao atualizar estoque. Operação cancelada.")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.gatilho);
        // The failed closing leaves its count open, and a new one would be refused while it
        // exists, so each case starts by emptying both tables, items before headers.
        executar(QStringLiteral("DELETE FROM BALANCO_ESTOQUE_ITENS"));
        executar(QStringLiteral("DELETE FROM BALANCO_ESTOQUE"));
        TBalancoEstoque(banco()).NovoBalanco(QStringLiteral("COMPLETO"));
        frm->CarregarBalanco();
        const int id = frm->Balanco().IDBalanco();
        contar(QStringLiteral("Fa"), 0, QStringLiteral("2"));
        executar(QString::fromLatin1(caso.gatilho));
        // Drops what opening and counting recorded, so that avisos() gives the messages of the
        // closing alone.
        presenter.clear();
        presenter.answer(true);
        tecla(Qt::Key_F5);
        // Removed before any assertion: an ASSERT that fails leaves the test at once, and the
        // trigger would stay in the database.
        executar(QStringLiteral("DROP TRIGGER FALHA"));

        const QStringList mostrados = avisos();
        ASSERT_EQ(mostrados.size(), caso.avisos.size()) << mostrados.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < mostrados.size(); ++i)
            EXPECT_TRUE(mostrados[i].startsWith(caso.avisos[i])) << mostrados[i].toStdString();
        // The count must still be open and Farinha at its 6, not the counted 2, which shows that
        // the steps done before the failure were rolled back.
        EXPECT_EQ(status(id), QStringLiteral("ABERTO|sem data|sem hora"));
        EXPECT_EQ(saldo(3), 6);
    }
}

// The application can ask for the screen by its class name as text, so the name registered, the
// one NomeDaClasse returns and the class actually built have to agree.
TEST_F(FrmBalancoEstoqueTest, RegisteredByClassName)
{
    app::TRegistroTelas registro;
    masterdata::RegistrarTelasCadastros(registro);
    // Created without a parent, so no other widget owns it and the unique_ptr must delete it.
    std::unique_ptr<QWidget> tela(registro.Criar(QStringLiteral("TFrmBalancoEstoque"), nullptr));
    auto* balanco = qobject_cast<TFrmBalancoEstoque*>(tela.get());
    ASSERT_NE(balanco, nullptr);
    EXPECT_EQ(balanco->NomeDaClasse(), QStringLiteral("TFrmBalancoEstoque"));
    EXPECT_EQ(balanco->windowTitle(), QStringLiteral("Balanço de Estoque"));
}

} // namespace
} // namespace tolv::test
