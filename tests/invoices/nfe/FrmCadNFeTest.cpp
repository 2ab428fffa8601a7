#include "invoices/nfe/NFeTestSupport.h"

#include "invoices/nfe/FrmCadNFe.h"
#include "masterdata/pesquisa/IDBEditDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolv;

namespace {

class FrmCadNFeTest : public test::NFeFixture
{
protected:
    template <class T>
    T* filho(invoices::TFrmCadNFe& frm, const char* nome)
    {
        T* w = frm.findChild<T*>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void digitarCodigo(masterdata::TIDBEditDialog* edit, const QString& codigo)
    {
        edit->Edit()->setFocus();
        edit->Edit()->setText(codigo);
        edit->RunQuickLookup();
    }
    // The screen opened on a new NF-e of customer 10 paid by form aForma, moved on to the items,
    // with the products of these references entered; false when it did not get there.
    bool nosItens(invoices::TFrmCadNFe& frm, const char* aForma, const QStringList& referencias)
    {
        if (!frm.Abrir())
            return false;
        frm.show();
        digitarCodigo(frm.edtCliente, "10");
        emit frm.edtCliente->Edit()->editingFinished();
        digitarCodigo(frm.edtForma, QLatin1String(aForma));
        if (!frm.Proximo1())
            return false;
        auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
        for (const QString& referencia : referencias) {
            pesquisa->setFocus();
            QTest::keyClicks(pesquisa, referencia);
            QTest::keyClick(pesquisa, Qt::Key_Return);
        }
        return true;
    }
    bool avisou(const QString& texto)
    {
        for (const QString& a : avisos())
            if (a.endsWith(QLatin1Char('|') + texto))
                return true;
        return false;
    }
};

// F2 saves, and so does F5, the key the button shows.
TEST_F(FrmCadNFeTest, F2SemItensPedeOsItens)
{
    for (const Qt::Key tecla : {Qt::Key_F2, Qt::Key_F5}) {
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir());
        frm.show();
        EXPECT_EQ(frm.height(), 410);
        EXPECT_EQ(frm.windowTitle(), "Emissao de NFe");
        EXPECT_EQ(filho<QPushButton>(frm, "btnGravar")->text(), "F5 | Gravar");
        const qsizetype antes = avisos().size();
        QTest::keyClick(&frm, tecla);
        EXPECT_EQ(avisos().size(), antes + 1) << tecla;
        EXPECT_TRUE(avisou("Informe os itens da NF-e")) << avisos().join('\n').toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS"), "0");
    }
}

TEST_F(FrmCadNFeTest, ProximoComClienteNaoLocalizadoPara)
{
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir());
    frm.show();
    digitarCodigo(frm.edtCliente, "999");
    EXPECT_EQ(filho<QLineEdit>(frm, "edtNomeCliente")->text(), "***");
    filho<QPushButton>(frm, "btnProximo1")->click();
    EXPECT_TRUE(avisou("Cliente não localizado!")) << avisos().join('\n').toStdString();
    EXPECT_EQ(filho<QStackedWidget>(frm, "pgcPaginas")->currentIndex(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS"), "0");
}

// From a new row to a saved NF-e with three items billed in boleto instalments.
TEST_F(FrmCadNFeTest, NovaNFeComTresItensEBoleto)
{
    produto(1, "1001", "AGUA MINERAL", 10);
    produto(2, "1002", "COPO", 20);
    produto(3, "1003", "GARRAFA", 30);
    forma(2, "FBOLETO", {30, 60});
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir());
    frm.show();
    digitarCodigo(frm.edtCliente, "10");
    emit frm.edtCliente->Edit()->editingFinished();
    digitarCodigo(frm.edtForma, "2");
    EXPECT_EQ(frm.edtCFOP->text(), "5102"); // the customer's CFOP
    // Placed low on the screen, the taller items page still fits whole on it.
    const QRect area = frm.screen()->availableGeometry();
    frm.move(area.left(), area.bottom() - frm.frameGeometry().height());
    ASSERT_TRUE(frm.Proximo1()) << avisos().join('\n').toStdString();
    EXPECT_EQ(frm.height(), 600);
    if (area.height() >= frm.frameGeometry().height())
        EXPECT_LE(frm.frameGeometry().bottom(), area.bottom());
    EXPECT_GE(frm.frameGeometry().top(), area.top());

    auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
    for (const char* referencia : {"1001", "1002", "1003"}) {
        pesquisa->setFocus();
        QTest::keyClicks(pesquisa, QLatin1String(referencia));
        EXPECT_TRUE(filho<QTableWidget>(frm, "grdPesquisa")->isVisible());
        QTest::keyClick(pesquisa, Qt::Key_Return);
    }
    auto* itens = filho<QTableWidget>(frm, "grdItens");
    ASSERT_EQ(itens->rowCount(), 3);
    EXPECT_EQ(filho<QLineEdit>(frm, "edtTotalNota")->text(), "60,00");

    // The same product again is refused.
    QTest::keyClicks(pesquisa, "1001");
    QTest::keyClick(pesquisa, Qt::Key_Return);
    EXPECT_TRUE(avisou("Produto já lançado nesta NF-e."));
    // Esc then gives up the search typed, not the NF-e being edited.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frm, Qt::Key_Escape);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_TRUE(pesquisa->text().isEmpty());
    EXPECT_FALSE(filho<QTableWidget>(frm, "grdPesquisa")->isVisible());

    // Delete removes the current item at once; the rest is renumbered.
    itens->setCurrentCell(1, 0);
    itens->setFocus();
    QTest::keyClick(itens, Qt::Key_Delete);
    ASSERT_EQ(itens->rowCount(), 2);
    EXPECT_EQ(itens->item(1, 0)->text(), "2");
    // A quantity typed before "*" is not taken: the caption sends the quantity to the item grid.
    QTest::keyClicks(pesquisa, "3*1002");
    QTest::keyClick(pesquisa, Qt::Key_Return);
    ASSERT_EQ(itens->rowCount(), 3);
    EXPECT_EQ(itens->item(2, 5)->text(), "1,000");
    const QString legenda = filho<QLabel>(frm, "lblPesquisa")->text();
    EXPECT_FALSE(legenda.contains("multiplica")) << legenda.toStdString();
    EXPECT_TRUE(legenda.contains("a quantidade se altera na grade de itens")) << legenda.toStdString();

    // Moving on without instalments stops at the payment tab.
    EXPECT_FALSE(frm.Proximo2());
    EXPECT_EQ(filho<QTabWidget>(frm, "pgcItens")->currentWidget()->objectName(), "tsPagamento");
    filho<QPushButton>(frm, "btnGerar")->click();
    EXPECT_EQ(filho<QTableWidget>(frm, "grdReceber")->rowCount(), 2);
    // A due date is typed in its cell.
    auto* receber = filho<QTableWidget>(frm, "grdReceber");
    for (const char* digitada : {"15/05/2026"}) {
        receber->setFocus();
        receber->setCurrentCell(0, 1);
        // F2 saves in this screen: the cell is opened as a double click opens it.
        receber->editItem(receber->item(0, 1));
        QWidget* editor = receber->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QLatin1String(digitada));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(receber->item(0, 1)->text(), "15/05/2026") << digitada;
    }
    EXPECT_EQ(valor("SELECT VENCIMENTO FROM FIN_CTARECEBER WHERE PARCELA = 1"), "15/05/2026");
    ASSERT_TRUE(frm.Proximo2()) << avisos().join('\n').toStdString();
    EXPECT_EQ(frm.height(), 510);

    QTest::keyClick(&frm, Qt::Key_F2);
    EXPECT_TRUE(avisou("Nota fiscal salva com sucesso!")) << avisos().join('\n').toStdString();
    EXPECT_FALSE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
    EXPECT_TRUE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled());
    EXPECT_EQ(linhas("SELECT ID_CLIENTE, ID_FORMAPAGTO, CFOP, TOTAL_NF, ID_CAIXA, STATUS FROM VENDAS"),
              QStringList{"10|2|5102|60|7|ABERTO"});
    EXPECT_EQ(linhas("SELECT ITEM, REFERENCIA_PRODUTO FROM VENDAS_ITENS ORDER BY ITEM"), (QStringList{"1|1001", "2|1003", "3|1002"}));
    EXPECT_EQ(linhas("SELECT PARCELA, VALOR FROM FIN_CTARECEBER ORDER BY PARCELA"), (QStringList{"1|30", "2|30"}));
}

// A store-credit form with a 10 % surcharge: "Gerar" puts the 10,00 into the NF-e (its other
// charges, the total shown 110,00) and splits that, so moving on and the save take the instalments;
// deleted, the total is the goods' 100,00 again and the next "Gerar" adds the surcharge once.
TEST_F(FrmCadNFeTest, AcrescimoDaFormaEntraNoTotalComAsParcelasESaiComElas)
{
    produto(1, "1001", "AGUA MINERAL", 100);
    forma(21, "FPCREDITOLOJA", {30, 60}, 10);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(nosItens(frm, "21", {"1001"})) << avisos().join('\n').toStdString();
    EXPECT_EQ(filho<QLineEdit>(frm, "edtTotalNota")->text(), "100,00");

    EXPECT_FALSE(frm.Proximo2());
    filho<QPushButton>(frm, "btnGerar")->click();
    EXPECT_EQ(linhas("SELECT PARCELA, VALOR FROM FIN_CTARECEBER ORDER BY PARCELA"), (QStringList{"1|55", "2|55"}));
    EXPECT_EQ(filho<QLineEdit>(frm, "edtTotalNota")->text(), "110,00");
    ASSERT_TRUE(frm.Proximo2()) << avisos().join('\n').toStdString();
    QTest::keyClick(&frm, Qt::Key_F2);
    EXPECT_TRUE(avisou("Nota fiscal salva com sucesso!")) << avisos().join('\n').toStdString();
    EXPECT_EQ(linhas("SELECT TOTAL_NF, VLR_DESPESAS_ASSESSORIAS FROM VENDAS"), QStringList{"110|10"});
    EXPECT_EQ(linhas("SELECT VLR_OUTROS, VLR_OUTROS_FORMA, BASE_ICMS, VLR_ICMS FROM VENDAS_ITENS"), QStringList{"0|10|110|19.8"});

    frm.Voltar3();
    presenter.answer(true); // "Deseja Excluir as faturas?"
    filho<QPushButton>(frm, "btnExcluirReceber")->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CTARECEBER"), "0");
    EXPECT_EQ(filho<QLineEdit>(frm, "edtTotalNota")->text(), "100,00");
    EXPECT_EQ(linhas("SELECT TOTAL_NF, VLR_DESPESAS_ASSESSORIAS FROM VENDAS"), QStringList{"100|0"});
    filho<QPushButton>(frm, "btnGerar")->click();
    EXPECT_EQ(linhas("SELECT PARCELA, VALOR FROM FIN_CTARECEBER ORDER BY PARCELA"), (QStringList{"1|55", "2|55"}));
    EXPECT_EQ(linhas("SELECT TOTAL_NF FROM VENDAS"), QStringList{"110"});
}

} // namespace

namespace {

// The product search shows its first page at once and reads the next rows when the grid reaches
// its last one; the arrows and Enter work on every row read.
// An item's unit is typed in its cell: one the document takes is kept (in capitals), one it does
// not ("UNIDADE", seven characters) is refused in words and the item keeps the unit it had, so the
// item need not be removed; a product whose register holds such a unit is refused when added.
TEST_F(FrmCadNFeTest, AUnidadeDoItemSeAlteraNaGradeENoLimiteDoDocumento)
{
    produto(1, "1001", "AGUA MINERAL", 10);
    produto(2, "1002", "COPO", 20);
    executar("UPDATE CAD_PRODUTOS SET UNIDADE = 'UNIDADE' WHERE CODIGO = 2");
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(nosItens(frm, "1", {"1001"})) << avisos().join('\n').toStdString();
    auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
    auto* itens = filho<QTableWidget>(frm, "grdItens");
    ASSERT_EQ(itens->rowCount(), 1);
    const struct
    {
        const char* digitada;
        const char* guardada;
        bool recusada;
    } casos[] = {{"cx", "CX", false}, {"UNIDADE", "CX", true}, {"PCT", "PCT", false}, {"KG ", "KG", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitada);
        presenter.clear();
        itens->item(0, 4)->setText(QString::fromLatin1(c.digitada));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(valor("SELECT UND FROM VENDAS_ITENS"), c.guardada);
        EXPECT_EQ(itens->item(0, 4)->text(), c.guardada);
        EXPECT_EQ((avisos() + caixas()).join('\n').contains("O campo UNIDADE tem no máximo 6 caracteres"), c.recusada)
            << (avisos() + caixas()).join('\n').toStdString();
    }
    presenter.clear();
    pesquisa->setFocus();
    QTest::keyClicks(pesquisa, "1002");
    QTest::keyClick(pesquisa, Qt::Key_Return);
    EXPECT_EQ(itens->rowCount(), 1);
    EXPECT_TRUE((avisos() + caixas()).join('\n').contains("\"UNIDADE\"")) << (avisos() + caixas()).join('\n').toStdString();
}

// An order's line of 3 x 80,00 less 5,00 (in money) imported into the NF-e: each cell of the
// item typed in the grid (the CFOP, the unit, the same quantity, the same percentage) keeps the
// 5,00 and the order's total; only a new percentage typed computes the discount from it.
TEST_F(FrmCadNFeTest, ODescontoEmDinheiroDoPedidoFicaAoEditarCadaCelulaDoItem)
{
    produto(1, "1001", "CADEIRA", 80, 10);
    pedido(63, 10, 1, {{"1001", 3, 80}}, 235);
    executar("UPDATE PEDIDOS_ITENS SET DESCONTO = 2.08, VLR_DESCONTO = 5, VLR_TOTAL = 235 WHERE CODIGO = 63");
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir());
    frm.show();
    presenter.answer(true); // the order's confirmation
    ASSERT_TRUE(frm.ImportarPedido(63)) << avisos().join('\n').toStdString();
    auto* itens = filho<QTableWidget>(frm, "grdItens");
    ASSERT_EQ(itens->rowCount(), 1);
    const auto item = [&] { return linhas("SELECT CFOP, UND, QUANTIDADE, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS"); };
    const auto total = [&] { return valor("SELECT TOTAL_NF FROM VENDAS"); };
    ASSERT_EQ(item(), QStringList{"5102|UN|3|5|235"});
    ASSERT_EQ(total(), "235");
    const struct
    {
        int coluna;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {3, "5405", "5405|UN|3|5|235"}, // the CFOP
        {4, "CX", "5405|CX|3|5|235"},   // the unit
        {5, "3", "5405|CX|3|5|235"},    // the same quantity
        {7, "2,08", "5405|CX|3|5|235"}, // the same percentage
        {5, "2", "5405|CX|2|5|155"},    // another quantity: the money agreed stays
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        itens->item(0, c.coluna)->setText(QString::fromLatin1(c.texto));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(item(), QStringList{QString::fromLatin1(c.esperado)}) << (avisos() + caixas()).join('\n').toStdString();
    }
    EXPECT_EQ(total(), "155");
    // A new percentage is the user's change of the discount.
    itens->item(0, 7)->setText(QStringLiteral("10"));
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(item(), QStringList{"5405|CX|2|16|144"});
}

TEST_F(FrmCadNFeTest, PesquisaMostraAPrimeiraPaginaELeORestoNoFimDaGrade)
{
    const int total = invoices::TFrmCadNFe::PaginaPesquisa + 30;
    for (int i = 1; i <= total; ++i)
        produto(i, QString::number(5000 + i), QStringLiteral("VELA %1").arg(i, 3, 10, QLatin1Char('0')), 2);
    forma(2, "FBOLETO", {30});
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir());
    frm.show();
    digitarCodigo(frm.edtCliente, "10");
    emit frm.edtCliente->Edit()->editingFinished();
    digitarCodigo(frm.edtForma, "2");
    ASSERT_TRUE(frm.Proximo1()) << avisos().join('\n').toStdString();

    auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
    auto* grade = filho<QTableWidget>(frm, "grdPesquisa");
    pesquisa->setFocus();
    QTest::keyClicks(pesquisa, "VELA");
    ASSERT_EQ(grade->rowCount(), invoices::TFrmCadNFe::PaginaPesquisa);
    EXPECT_EQ(grade->currentRow(), 0);
    EXPECT_EQ(grade->item(0, 1)->text(), "VELA 001");

    // The arrow keys from the search box down to the last row read the rest.
    for (int i = 1; i < invoices::TFrmCadNFe::PaginaPesquisa; ++i)
        QTest::keyClick(pesquisa, Qt::Key_Down);
    EXPECT_EQ(grade->currentRow(), invoices::TFrmCadNFe::PaginaPesquisa - 1);
    ASSERT_EQ(grade->rowCount(), total);
    QTest::keyClick(pesquisa, Qt::Key_Down);
    EXPECT_EQ(grade->item(grade->currentRow(), 1)->text(), "VELA 101");
    QTest::keyClick(pesquisa, Qt::Key_Return);
    EXPECT_EQ(linhas("SELECT ITEM, REFERENCIA_PRODUTO FROM VENDAS_ITENS"), QStringList{"1|5101"});

    // A new text starts over at its first page.
    QTest::keyClicks(pesquisa, "VELA 1");
    EXPECT_EQ(grade->rowCount(), 31);
    EXPECT_EQ(grade->item(0, 1)->text(), "VELA 100");
}

} // namespace

namespace {

// "F6 | Importar" takes an order only while it is open and no other sale holds it: an order an open
// checkout sale imported, or one already billed ('FATURADO'), is refused with the point of sale's
// own texts and nothing is written; an order this editor took is then refused to another editor.
TEST_F(FrmCadNFeTest, ImportarRecusaPedidoPresoOuFaturado)
{
    produto(1, "1", "A", 10);
    forma(2, "FBOLETO", {30});
    pedido(60, 10, 2, {{"1", 2, 10}}, 20);
    pedido(61, 10, 2, {{"1", 1, 10}}, 10);
    pedido(62, 10, 2, {{"1", 1, 10}}, 10);
    executar("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = 61");
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS, ID_PEDIDO) VALUES (900, 1, 'NFCE', 'ABERTO', 60)");

    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir());
    frm.show();
    for (const auto& [codigo, recusa] : {std::pair{60, "O pedido 60 já foi importado na venda 900."},
                                         std::pair{61, "O pedido 61 não está aberto."}}) {
        SCOPED_TRACE(codigo);
        presenter.clear();
        presenter.answer(true);
        EXPECT_FALSE(frm.ImportarPedido(codigo));
        EXPECT_TRUE(avisou(QString::fromUtf8(recusa))) << avisos().join('\n').toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS"), "1");
        EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_ITENS"), "0");
    }

    presenter.clear();
    presenter.answer(true);
    EXPECT_TRUE(frm.ImportarPedido(62));
    const QString nota = valor("SELECT CODIGO FROM VENDAS WHERE ID_PEDIDO = 62");
    invoices::TFrmCadNFe outro;
    ASSERT_TRUE(outro.Abrir());
    presenter.clear();
    presenter.answer(true);
    EXPECT_FALSE(outro.ImportarPedido(62));
    EXPECT_TRUE(avisou("O pedido 62 já foi importado na venda " + nota + ".")) << avisos().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = 62"), "1");
}

// A return refused by the editor's rules (a product the referenced NF-e did not sell) keeps on the
// screen the referenced key the user typed: mending the item and saving again issues it with that
// key, where the screen used to read the stored NF-e back and blank the key.
TEST_F(FrmCadNFeTest, ADevolucaoRecusadaMantemAChaveDigitada)
{
    const QString chave = QStringLiteral("41261211222333000181550010000000571482139570");
    produto(2, "P2", "PRODUTO 2", 50);
    produto(4, "P4", "PRODUTO 4", 50);
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, STATUS, FINALIDADE, NFE_SITUACAOCODIGO, "
             "NFE_CHAVEACESSO) VALUES (500, 1, 'NFE', 57, 'FECHADO', '0', '100', :P0)",
             {chave});
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA_PRODUTO, DESCRICAO, QUANTIDADE, "
             "VLR_UNIT, VLR_TOTAL, ICMS, BASE_ICMS, VLR_ICMS) VALUES (500, 1, 1, 2, 'P2', 'VENDIDO', 1, 50, 50, 18, 50, 9)");

    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir());
    frm.show();
    digitarCodigo(frm.edtCliente, "10");
    emit frm.edtCliente->Edit()->editingFinished();
    digitarCodigo(frm.edtForma, "1");
    filho<QComboBox>(frm, "cbxFinalidade")->setCurrentIndex(3);
    filho<QComboBox>(frm, "cbxOperacao")->setCurrentIndex(0);
    digitarCodigo(frm.edtCFOP, "1202");
    ASSERT_TRUE(frm.Proximo1()) << avisos().join('\n').toStdString();
    auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
    pesquisa->setFocus();
    QTest::keyClicks(pesquisa, "P4");
    QTest::keyClick(pesquisa, Qt::Key_Return);
    ASSERT_EQ(filho<QTableWidget>(frm, "grdItens")->rowCount(), 1);
    ASSERT_TRUE(frm.Proximo2()) << avisos().join('\n').toStdString();

    QLineEdit* campoChave = nullptr;
    for (QLineEdit* e : frm.findChildren<QLineEdit*>())
        if (e->property("coluna").toString() == QLatin1String("CHAVE_NFE_REFERENCIADA"))
            campoChave = e;
    ASSERT_NE(campoChave, nullptr);
    campoChave->setText(chave);
    presenter.clear();
    EXPECT_FALSE(frm.Gravar());
    EXPECT_TRUE(avisou("A nota fiscal não foi salva:\nItem 1: o produto \"PRODUTO 4\" não está na NF-e referenciada: só "
                       "se devolve o que ela vendeu."))
        << avisos().join('\n').toStdString();
    EXPECT_EQ(QString(campoChave->text()).remove(QRegularExpression(QStringLiteral("\\D"))), chave);
    EXPECT_EQ(filho<QComboBox>(frm, "cbxFinalidade")->currentIndex(), 3);
    EXPECT_EQ(frm.edtCFOP->text(), "1202");

    // Back to the items to mend it: the refusal is not said again as a failure of the payment, and
    // the key stays typed.
    presenter.clear();
    frm.Voltar3();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();
    EXPECT_EQ(QString(campoChave->text()).remove(QRegularExpression(QStringLiteral("\\D"))), chave);
    filho<QTableWidget>(frm, "grdItens")->setCurrentCell(0, 0);
    frm.ExcluirItemAtual();
    ASSERT_EQ(filho<QTableWidget>(frm, "grdItens")->rowCount(), 0) << avisos().join('\n').toStdString();
    pesquisa->setFocus();
    QTest::keyClicks(pesquisa, "P2");
    QTest::keyClick(pesquisa, Qt::Key_Return);
    EXPECT_TRUE(frm.Gravar()) << avisos().join('\n').toStdString();
    EXPECT_EQ(linhas("SELECT REFERENCIA_PRODUTO, QUANTIDADE, VLR_TOTAL FROM VENDAS_ITENS WHERE CODIGO <> 500"),
              QStringList{"P2|1|50"});
}


// Back on the header, a new customer of another state: moving on computes the items again, and the
// grid shows the CFOP the item now holds (and the document will carry).
TEST_F(FrmCadNFeTest, AGradeMostraOCFOPDoItemDepoisDeTrocarOCliente)
{
    produto(5, "ST5", "PRODUTO COM ST", 100);
    executar("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = 5403, CFOP_FORA_ESTADO = 6403 WHERE CODIGO = 5");
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO, CONTRIBUINTE_ICMS, INSC_ESTADUAL) "
             "VALUES (20, 'LOJA DA BAHIA', '11.222.333/0001-81', 'BA', 'NAO', '1', '123456789')");
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(nosItens(frm, "1", {"ST5"})) << avisos().join('\n').toStdString();
    auto* itens = filho<QTableWidget>(frm, "grdItens");
    ASSERT_EQ(itens->rowCount(), 1);
    EXPECT_EQ(itens->item(0, 3)->text(), "5403");

    frm.Voltar2();
    digitarCodigo(frm.edtCliente, "20");
    emit frm.edtCliente->Edit()->editingFinished();
    ASSERT_TRUE(frm.Proximo1()) << avisos().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT CFOP FROM VENDAS_ITENS"), "6403");
    EXPECT_EQ(itens->item(0, 3)->text(), "6403");
}

} // namespace

namespace {

// A product marked inactive after the search listed it is refused in words naming it: no item is
// written and the search keeps what was typed.
TEST_F(FrmCadNFeTest, UmProdutoInativoNaoEntraNaNFe)
{
    produto(1, "1001", "AGUA MINERAL", 10);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(nosItens(frm, "1", {})) << avisos().join('\n').toStdString();
    auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
    pesquisa->setFocus();
    QTest::keyClicks(pesquisa, "1001");
    executar("UPDATE CAD_PRODUTOS SET ATIVO = 'NAO' WHERE CODIGO = 1");
    presenter.clear();
    QTest::keyClick(pesquisa, Qt::Key_Return);
    EXPECT_TRUE(avisou("O produto \"AGUA MINERAL\" (referência 1001) está marcado como inativo no cadastro de produtos "
                       "e não pode ser vendido.\nPara vendê-lo, marque-o como ativo no cadastro."))
        << avisos().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_ITENS"), "0");
    EXPECT_EQ(filho<QTableWidget>(frm, "grdItens")->rowCount(), 0);
    EXPECT_EQ(pesquisa->text(), "1001");
}

} // namespace

namespace {

// A card form with a discount on the header: the card box lists the card forms by name and starts
// on the header's (not on the first by name, which adds a surcharge), so "Parcelar" bills the
// header's form: 90,00 for goods of 100,00.
TEST_F(FrmCadNFeTest, CartaoComecaNaFormaDoCabecalho)
{
    produto(1, "1001", "AGUA MINERAL", 100);
    forma(30, "FPCARTAOCREDITO", {30}, 1.5);
    forma(31, "FPCARTAOCREDITO", {30}, 0, 0, 0, 10);
    executar("UPDATE CAD_FORMAPAGTO SET NOME = 'A CARTAO CREDITO +1,5%' WHERE CODIGO = 30");
    executar("UPDATE CAD_FORMAPAGTO SET NOME = 'CARTAO CREDITO -10%' WHERE CODIGO = 31");
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(nosItens(frm, "31", {"1001"})) << avisos().join('\n').toStdString();
    auto* formas = filho<QComboBox>(frm, "cbxFormaCartao");
    ASSERT_EQ(formas->count(), 2);
    EXPECT_EQ(formas->itemText(0), "A CARTAO CREDITO +1,5%");
    EXPECT_EQ(formas->currentData().toInt(), 31);
    filho<QLineEdit>(frm, "edtNSU")->setText("AUT123456");
    filho<QPushButton>(frm, "btnParcelar")->click();
    EXPECT_EQ(linhas("SELECT FORMA_PAGTO, VALOR FROM FIN_CARTAO"), QStringList{"31|90"}) << avisos().join('\n').toStdString();
    EXPECT_EQ(filho<QLineEdit>(frm, "edtTotalNota")->text(), "90,00");
}

} // namespace
