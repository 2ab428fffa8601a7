// The purchase screen's items and commands over an imported purchase: linking by hand, unlinking,
// the existing-product offer, a new product from an item, the pricing columns of the grid, and
// recording, posting, reversal and deletion with their messages.
#include "EntradaTestSupport.h"

#include "invoices/entrada/FrmNfeEntrada.h"
#include "invoices/entrada/FrmPesquisaProduto.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "invoices/entrada/VinculoItemCompra.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QStackedWidget>

#include <memory>

namespace tolv::test {
namespace {

using invoices::TFrmNfeEntrada;
using invoices::TFrmPesquisaProduto;

// The screen asks SEFAZ about a purchase's NF-e before posting it: the fake answers for what the
// tests authorised.
class ItensCompraTelaTest : public EntradaSefazFixture
{
protected:
    void SetUp() override
    {
        EntradaSefazFixture::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO' WHERE EMPRESA = 1"));
    }

    // The freight fixture's purchase (BZ-01 "SEM GTIN", NCM 01012100; RC-20 GTIN 7890000000017)
    // shown on a new screen.
    void abrirFrete()
    {
        fornecedor(4, QStringLiteral("22.333.444/0001-81"));
        abrir(kNotaFrete);
    }
    void abrir(const QString& fixture)
    {
        invoices::TImportacaoCompraXML importacao(banco());
        compra = importacao.ImportarXMLArquivo(nota(fixture));
        ASSERT_GT(compra, 0) << caixas().join(QLatin1Char('\n')).toStdString();
        frm = std::make_unique<TFrmNfeEntrada>();
        frm->show();
        frm->AbrirCompra(compra);
        ASSERT_GT(frm->QryEntradaItem.rowCount(), 0);
    }

    void produto(int codigo, const QString& referencia, const QString& barras, double fracao, int fornecedor = 0,
                 const QString& codigoFornecedor = {})
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, CODIGO_BARRA, QTD_FRACAO, "
                                "MG_LUCRO, PRC_VENDA, FORNECEDOR, CODIGO_FABRICANTE) VALUES (:P0, 1, :P1, :P2, :P3, :P4, 30, 5, "
                                ":P5, :P6)"),
                 {codigo, QStringLiteral("PRODUTO ") + referencia, referencia, barras, fracao,
                  fornecedor ? QVariant(fornecedor) : QVariant(), codigoFornecedor.isEmpty() ? QVariant() : QVariant(codigoFornecedor)});
        if (!barras.isEmpty())
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P0, :P1)"),
                     {codigo, barras});
    }

    // "Pesquisar" with the dialog answered by a code search for `referencia` (linked with OK).
    void pesquisarPorCodigo(const QString& referencia)
    {
        presenter.answerDialog([referencia](QDialog& d) {
            auto& dialogo = static_cast<TFrmPesquisaProduto&>(d);
            EXPECT_EQ(dialogo.idx, 1);
            dialogo.TituloClick(0);
            dialogo.edtPesquisa->setText(referencia);
            dialogo.btnVincularClick();
            return dialogo.result();
        });
        botao("btnPesquisar")->click();
    }

    QPushButton* botao(const char* nome) { return frm->findChild<QPushButton*>(QLatin1String(nome)); }

    // Types `texto` into the cell's editor of the first item, then leaves the column for `proxima`
    // (or ends the typing with Enter when it is negative).
    void digitar(int coluna, const QString& texto, int proxima)
    {
        auto* grade = frm->findChild<ui::DataGrid*>(QStringLiteral("grdItens"));
        ui::DataSetModel* modelo = grade->dataModel();
        grade->setFocus();
        grade->setCurrentIndex(modelo->index(0, coluna));
        QTest::keyClick(grade, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grade->indexWidget(modelo->index(0, coluna)));
        ASSERT_NE(editor, nullptr);
        editor->setText(texto);
        if (proxima < 0)
            QTest::keyClick(editor, Qt::Key_Return);
        else
            grade->setCurrentIndex(modelo->index(0, proxima));
        QCoreApplication::processEvents();
    }
    // The grid's pricing columns.
    static constexpr int kFracao = 5, kLucro = 16, kPreco = 17;

    QStringList itens(const QString& colunas)
    {
        return linhas(QStringLiteral("SELECT %1 FROM COMPRAS_ITENS WHERE CODIGO = :P0 ORDER BY ID").arg(colunas), {compra});
    }

    int compra = 0;
    std::unique_ptr<TFrmNfeEntrada> frm;
};

TEST_F(ItensCompraTelaTest, PesquisarVinculaEAFracaoDeUmProdutoNaoPassaAoSeguinte)
{
    abrirFrete();
    produto(50, QStringLiteral("CX-1"), QStringLiteral("7891111111111"), 12);
    produto(51, QStringLiteral("UN-2"), QString(), 0);
    pesquisarPorCodigo(QStringLiteral("CX-1"));
    EXPECT_EQ(frm->QryEntradaItem.currentRow(), 1); // on to the next item
    pesquisarPorCodigo(QStringLiteral("UN-2"));
    EXPECT_EQ(itens(QStringLiteral("IDPRODUTO, ASSOCIAR_AUTO, PRODUTO, CAST(CAST(QTDE_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                   "CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30))")),
              // The product's price, and the margin it makes on this purchase's cost (1,10 a unit of
              // the box with its share of the freight, 13,20 the sack: a price below the cost shows the loss).
              (QStringList{QStringLiteral("50|SIM|CX-1|12.0000|354.5455|5.0000"),
                           QStringLiteral("51|SIM|UN-2|<null>|-62.1212|5.0000")}));

    // A linked item is not searched again.
    frm->QryEntradaItem.setCurrentRow(0);
    botao("btnPesquisar")->click();
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("Pesquisa de Produto|Produto já vinculado!")});
    EXPECT_TRUE(botao("btnPesquisar")->isEnabled());

    // "Desvincular" keeps the code; "Desv.Todos" unlinks the rest.
    presenter.answer(true);
    botao("btnDesvincular")->click();
    EXPECT_EQ(itens(QStringLiteral("IDPRODUTO, ASSOCIAR_AUTO, PRODUTO")).first(), QStringLiteral("<null>|NAO|CX-1"));
    presenter.answer(true);
    botao("btnDesvTodos")->click();
    EXPECT_EQ(itens(QStringLiteral("IDPRODUTO, ASSOCIAR_AUTO, PRODUTO")),
              (QStringList{QStringLiteral("<null>|NAO|CX-1"), QStringLiteral("<null>|NAO|UN-2")}));
}

TEST_F(ItensCompraTelaTest, CadastrarOfereceOProdutoDoFornecedorComOCodigoDoItem)
{
    abrirFrete();
    produto(60, QStringLiteral("RAC-9"), QString(), 0, 4, QStringLiteral("RC-20"));
    frm->QryEntradaItem.setCurrentRow(1);
    presenter.answer(true);
    botao("btnCadastrar")->click();
    EXPECT_EQ(itens(QStringLiteral("IDPRODUTO, ASSOCIAR_AUTO, PRODUTO")).last(), QStringLiteral("60|SIM|RAC-9"));
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty());

    frm->QryEntradaItem.setCurrentRow(1);
    botao("btnCadastrar")->click();
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Este produto já está cadastrado e vinculado.")});
}

// Linked through "Cadastrar", an item takes its product's fraction count as a link at the import
// does, and shows what one unit of the fraction costs: the new product with the count typed in the
// register (12 calves a box of 13,20 with its freight: 1,10), and the supplier's product the item's
// code finds (4 a sack of 13,20: 3,30).
TEST_F(ItensCompraTelaTest, CadastrarTrazAFracaoDoProdutoEOValorFracionado)
{
    abrirFrete();
    executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, DESCRICAO) VALUES ('01012100', 'Reprodutores de raça pura')"));
    frm->QryEntradaItem.setCurrentRow(0);
    presenter.answerDialog([](QDialog& d) {
        auto& cadastro = static_cast<masterdata::TFrmCadProdutos&>(d);
        cadastro.QryCadastro.setValue(QStringLiteral("QTD_FRACAO"), 12);
        cadastro.btnImpConfirmarClick();
        return d.result();
    });
    presenter.answer(true); // the NCM, not in the NCM table, is added to it
    botao("btnCadastrar")->click();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringLiteral("1"))
        << caixas().join(QLatin1Char('\n')).toStdString();

    produto(60, QStringLiteral("RAC-9"), QString(), 4, 4, QStringLiteral("RC-20"));
    frm->QryEntradaItem.setCurrentRow(1);
    presenter.answer(true);
    botao("btnCadastrar")->click();
    EXPECT_EQ(itens(QStringLiteral("PRODUTO, CAST(CAST(QTDE_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                   "CAST(CAST(VLR_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30))")),
              (QStringList{QStringLiteral("BZ-01|12.0000|1.1000"), QStringLiteral("RAC-9|4.0000|3.3000")}));
}

TEST_F(ItensCompraTelaTest, CadastrarCriaProdutoDoItemComNCMComZeroESemCodigoDeBarras)
{
    abrirFrete();
    executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, DESCRICAO) VALUES ('01012100', 'Reprodutores de raça pura')"));
    frm->QryEntradaItem.setCurrentRow(0);
    const QVariantMap novo = invoices::TVinculoItemCompra(frm->QryEntradaItem).PreencherNovoProduto(1, 4);
    EXPECT_EQ(novo.value(QStringLiteral("ID_NCM")).toString(), QStringLiteral("01012100"));
    EXPECT_TRUE(novo.value(QStringLiteral("CODIGO_BARRA")).isNull());
    EXPECT_EQ(novo.value(QStringLiteral("CFOP_FORA_ESTADO")).toInt(), 6102);
    EXPECT_EQ(novo.value(QStringLiteral("REFERENCIA")).toString(), QStringLiteral("BZ-01"));

    presenter.answerDialog([](QDialog& d) {
        static_cast<masterdata::TFrmCadProdutos&>(d).btnImpConfirmarClick();
        return d.result();
    });
    presenter.answer(true); // the NCM, not in the NCM table, is added to it
    botao("btnCadastrar")->click(); // no product of that code: straight to the register
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringLiteral("1"))
        << caixas().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT REFERENCIA, CODIGO_FABRICANTE, ID_NCM, CODIGO_BARRA, FORNECEDOR, "
                                    "CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO, CAST(CAST(PRC_CUSTO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM CAD_PRODUTOS")),
              QStringList{QStringLiteral("BZ-01|BZ-01|01012100|<null>|4|5102|6102|12.0000")});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS_CODBARRAS")), QStringLiteral("0"));
    EXPECT_EQ(itens(QStringLiteral("IIF(IDPRODUTO = (SELECT MAX(CODIGO) FROM CAD_PRODUTOS), 'novo', 'outro'), ASSOCIAR_AUTO")).first(),
              QStringLiteral("novo|SIM"));
}

// A product registered from a purchase item whose NCM the NCM table lacks (the checkout would refuse
// its sale) is pointed out there: No writes nothing and goes back to the form; Yes adds the NCM,
// described as the IBPT table describes it. An NCM the IBPT table lacks too is not added (it would
// have no description of its own): the form says so and stays open, nothing written.
TEST_F(ItensCompraTelaTest, CadastrarApontaNCMForaDaTabelaEOfereceCadastraLo)
{
    abrirFrete();
    executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, DESCRICAO) VALUES ('01012100', 'Reprodutores de raça pura')"));
    struct Caso
    {
        const char* nome;
        int item;
        bool sim;
        QString ncm;     // the item's NCM
        bool pergunta;   // the question is put (the IBPT table describes the NCM)
        QString tabela;  // its row of the NCM table afterwards
        QString produto; // the product's reference, NCM and barcode afterwards
    };
    const Caso casos[] = {
        {"No", 0, false, QStringLiteral("01012100"), true, {}, {}},
        {"Yes, described by the IBPT table", 0, true, QStringLiteral("01012100"), true,
         QStringLiteral("01012100|Reprodutores de raça pura|SIM"), QStringLiteral("BZ-01|01012100|<null>")},
        {"not in the IBPT table", 1, true, QStringLiteral("23099090"), false, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter.clear();
        frm->QryEntradaItem.setCurrentRow(c.item);
        bool aberto = false;
        presenter.answerDialog([&aberto](QDialog& d) {
            const auto* rotulo = d.findChild<QLabel*>(QStringLiteral("lblNcm"));
            EXPECT_EQ(rotulo ? rotulo->text() : QString(), QStringLiteral("Tabela NCM"));
            static_cast<masterdata::TFrmCadProdutos&>(d).btnImpConfirmarClick();
            aberto = d.isVisible(); // No keeps the form
            return d.result();
        });
        presenter.answer(c.sim);
        botao("btnCadastrar")->click();
        const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Question);
        if (c.pergunta) {
            ASSERT_EQ(perguntas.size(), 1);
            EXPECT_EQ(perguntas.first().title, QStringLiteral("AVISO"));
            EXPECT_EQ(perguntas.first().text,
                      QStringLiteral("O NCM \"%1\" não está cadastrado na Tabela NCM!\nA venda de um produto com NCM fora da "
                                     "tabela é recusada (\"Código NCM do produto Inválido!\").\n\nDeseja cadastrar o NCM %1 "
                                     "na Tabela NCM e gravar o produto?\n(Não: volte e escolha um NCM da pesquisa.)")
                          .arg(c.ncm));
        } else {
            EXPECT_TRUE(perguntas.isEmpty());
            EXPECT_EQ(caixas().filter(QStringLiteral("O NCM")),
                      QStringList{QStringLiteral("AVISO|O NCM \"%1\" não está cadastrado na Tabela NCM nem na "
                                                 "tabela IBPT, que dá a sua descrição!\nCadastre-o em Estoque > NCM | CST com a "
                                                 "sua descrição ou escolha um NCM da pesquisa.")
                                      .arg(c.ncm)});
        }
        const bool gravado = c.sim && c.pergunta;
        EXPECT_EQ(aberto, !gravado);
        EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, DESCRICAO, ATIVO FROM CAD_NCM WHERE CODIGO = :P0"), {c.ncm}),
                  c.tabela.isEmpty() ? QStringList{} : QStringList{c.tabela});
        EXPECT_EQ(linhas(QStringLiteral("SELECT REFERENCIA, ID_NCM, CODIGO_BARRA FROM CAD_PRODUTOS WHERE ID_NCM = :P0"), {c.ncm}),
                  c.produto.isEmpty() ? QStringList{} : QStringList{c.produto});
        EXPECT_EQ(itens(QStringLiteral("ASSOCIAR_AUTO")).value(c.item), gravado ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    }
}

TEST_F(ItensCompraTelaTest, ProdutoNovoDeItemComCFOP5405VendeForaDoEstadoCom6403)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    abrir(kNotaST);
    const QVariantMap novo = invoices::TVinculoItemCompra(frm->QryEntradaItem).PreencherNovoProduto(1, 3);
    EXPECT_EQ(novo.value(QStringLiteral("CFOP_DENTRO_ESTADO")).toInt(), 5405);
    EXPECT_EQ(novo.value(QStringLiteral("CFOP_FORA_ESTADO")).toInt(), 6403);
}

TEST_F(ItensCompraTelaTest, CompraManualNaoAceitaOsBotoesDeItem)
{
    abrirFrete();
    executar(QStringLiteral("UPDATE COMPRAS SET ORIGEM = 'MANUAL' WHERE CODIGO = :P0"), {compra});
    frm->AbrirCompra(compra);
    for (const char* nome : {"btnPesquisar", "btnCadastrar", "btnDesvincular", "btnDesvTodos"})
        botao(nome)->click();
    EXPECT_TRUE(caixas().isEmpty());
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty());
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), 0);
}

TEST_F(ItensCompraTelaTest, ColunaDePrecoDeixadaRecalculaEGrava)
{
    abrirFrete();
    ui::DataSetModel* modelo = frm->findChild<ui::DataGrid*>(QStringLiteral("grdItens"))->dataModel();
    const int fracao = kFracao, lucro = kLucro, preco = kPreco;
    digitar(lucro, QStringLiteral("50"), preco);
    EXPECT_EQ(itens(QStringLiteral("CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)), VLR_FRACIONADO")).first(),
              QStringLiteral("50.0000|19.8000|<null>"));
    digitar(preco, QStringLiteral("15"), lucro);
    EXPECT_EQ(itens(QStringLiteral("CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30))")).first(),
              QStringLiteral("13.6364|15.0000"));
    digitar(fracao, QStringLiteral("12"), -1);
    EXPECT_EQ(itens(QStringLiteral("CAST(CAST(VLR_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30))")).first(),
              QStringLiteral("1.1000|1.2500"));

    // A posted purchase's items are read-only.
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = :P0"), {compra});
    frm->AbrirCompra(compra);
    EXPECT_FALSE(modelo->flags(modelo->index(0, lucro)) & Qt::ItemIsEditable);
}

// Before posting, the invoice page's duplicates and freight title are typed in: a duplicate is
// written when its row is left (its balance follows its value), the freight cell still open when
// "Confirmar Compra" is pressed is written first; once posted, neither grid takes typing.
TEST_F(ItensCompraTelaTest, DuplicatasEFreteEditaveisAteABaixa)
{
    transportadora(8, QStringLiteral("33.120.000/0001-84"));
    abrirFrete();
    // A freight payable of the carrier, as a purchase of an earlier version kept it.
    executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, FORNECEDOR, NOTAFISCAL, DOCUMENTO, TIPO, VALOR, "
                            "VALOR_SALDO, QUITADO, ORIGEM) VALUES (1, :P0, 8, '1234', 'FRETE-1234', 'PAGAR', 30, 30, 'NAO', "
                            "'FRETE')"),
             {compra});
    frm->AbrirCompra(compra);
    produto(50, QStringLiteral("CX-1"), QString(), 0);
    produto(51, QStringLiteral("UN-2"), QString(), 0);
    pesquisarPorCodigo(QStringLiteral("CX-1"));
    frm->QryEntradaItem.setCurrentRow(1);
    pesquisarPorCodigo(QStringLiteral("UN-2"));
    botao("btnGravar")->click();
    ASSERT_TRUE(caixas().isEmpty()) << caixas().join(QLatin1Char('\n')).toStdString();
    auto* faturas = frm->findChild<ui::DataGrid*>(QStringLiteral("grdFaturas"));
    auto* frete = frm->findChild<ui::DataGrid*>(QStringLiteral("grdFrete"));
    frm->QryCtaPagar.fetchAll();
    ASSERT_EQ(frm->QryCtaPagar.rowCount(), 2);
    ASSERT_EQ(frm->QryFretePagar.rowCount(), 1);
    const int documento = 0, valor = 2;
    auto digitar = [](ui::DataGrid* grade, int linha, int coluna, const QString& texto) {
        grade->setFocus();
        grade->setCurrentIndex(grade->dataModel()->index(linha, coluna));
        QTest::keyClick(grade, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grade->indexWidget(grade->dataModel()->index(linha, coluna)));
        ASSERT_NE(editor, nullptr) << coluna;
        editor->setText(texto);
    };
    digitar(faturas, 0, valor, QStringLiteral("170"));
    faturas->setCurrentIndex(faturas->dataModel()->index(0, documento));
    digitar(faturas, 0, documento, QStringLiteral("1234/9"));
    faturas->setCurrentIndex(faturas->dataModel()->index(1, documento));
    QCoreApplication::processEvents();
    const QString titulos = QStringLiteral("SELECT DOCUMENTO, CAST(VALOR AS NUMERIC(18,2)), CAST(VALOR_SALDO AS NUMERIC(18,2)) "
                                           "FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0 AND ORIGEM = :P1 ORDER BY CODIGO");
    EXPECT_EQ(linhas(titulos, {compra, QStringLiteral("COMPRA")}).value(0), QStringLiteral("1234/9|170.00|170.00"));

    // A title already paid is not typed in.
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'SIM' WHERE IDCOMPRA = :P0 AND DOCUMENTO <> '1234/9' "
                            "AND ORIGEM = 'COMPRA'"),
             {compra});
    frm->QryCtaPagar.refresh();
    EXPECT_TRUE(faturas->dataModel()->flags(faturas->dataModel()->index(0, valor)) & Qt::ItemIsEditable);
    EXPECT_FALSE(faturas->dataModel()->flags(faturas->dataModel()->index(1, valor)) & Qt::ItemIsEditable);
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'NAO' WHERE IDCOMPRA = :P0"), {compra});

    digitar(frete, 0, valor, QStringLiteral("45"));
    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    EXPECT_EQ(caixas().last(), kCaixa + QStringLiteral("Compra foi baixada."));
    EXPECT_EQ(linhas(titulos, {compra, QStringLiteral("FRETE")}).value(0).section(QLatin1Char('|'), 1),
              QStringLiteral("45.00|45.00"));

    frm->AbrirCompra(compra);
    for (ui::DataGrid* grade : {faturas, frete})
        EXPECT_FALSE(grade->dataModel()->flags(grade->dataModel()->index(0, valor)) & Qt::ItemIsEditable)
            << grade->objectName().toStdString();
}

TEST_F(ItensCompraTelaTest, GravarBaixarEstornarEBaixarDeNovo)
{
    abrirFrete();
    produto(50, QStringLiteral("CX-1"), QString(), 12);
    produto(51, QStringLiteral("UN-2"), QString(), 0);
    auto saldos = [&] { return linhas(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO")).join(QLatin1Char(' ')); };
    pesquisarPorCodigo(QStringLiteral("CX-1"));

    // The second item is not linked: "Gravar" stops on it.
    botao("btnGravar")->click();
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("Cadastro de Produto|Este Produto não está Vinculado ao seu cadastro!\r"
                                                   "Código: RC-20\rProduto: RACAO BOVINA 20KG")});
    EXPECT_EQ(frm->QryEntradaItem.currentRow(), 1);
    pesquisarPorCodigo(QStringLiteral("UN-2"));
    botao("btnGravar")->click();
    auto* paginas = frm->findChild<QStackedWidget*>(QStringLiteral("pgLancamento"));
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tabFaturas"));

    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    EXPECT_EQ(caixas().mid(1), QStringList{kCaixa + QStringLiteral("Compra foi baixada.")});
    EXPECT_EQ(saldos(), QStringLiteral("120 15"));
    // The posted purchase stays in view on the page it was posted from ("Voltar" where it was), and
    // "Voltar" shows its items, read-only.
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tabFaturas"));
    botao("btnVoltar")->click();
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tabCompra"));
    EXPECT_EQ(frm->QryEntradaItem.rowCount(), 2);
    EXPECT_EQ(frm->QryEntrada.value(QStringLiteral("ATUALIZADO")).toString().trimmed(), QStringLiteral("SIM"));
    auto* grade = frm->findChild<ui::DataGrid*>(QStringLiteral("grdItens"));
    EXPECT_FALSE(grade->dataModel()->flags(grade->dataModel()->index(0, kPreco)) & Qt::ItemIsEditable);

    frm->AbrirCompra(compra);
    botao("btnGravar")->click();
    EXPECT_EQ(caixas().last(), QStringLiteral("Nota Fiscal|Nota Fiscal de Nº: 1234 já foi importada e baixada."));
    botao("btnExcluir")->click();
    EXPECT_EQ(caixas().last(), QStringLiteral("Excluir Registro|Nota Fiscal de Nº: 1234 já foi importada e baixada.\r"
                                              "Não e possível Excluir este Registro."));

    presenter.answer(true);
    botao("btnEstornar")->click();
    EXPECT_EQ(caixas().last(), kCaixa + QStringLiteral("Compra foi estornada."));
    EXPECT_EQ(saldos(), QStringLiteral("0 0"));
    botao("btnEstornar")->click();
    EXPECT_EQ(caixas().last(), kCaixa + QStringLiteral("Nota Fiscal 1234 não foi baixada.\r\nNão é possível fazer estorno."));

    botao("btnGravar")->click();
    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    EXPECT_EQ(caixas().last(), kCaixa + QStringLiteral("Compra foi baixada."));
    EXPECT_EQ(saldos(), QStringLiteral("120 15"));
}

// Two screens on one purchase, as two terminals hold them: one posts; the others, opened before the
// posting, try to unlink, relink, type a price and a duplicate: every write reads the purchase again
// under its row's lock and is refused in words, the posted items and titles stay as they were, and
// the reversal takes out exactly what went in.
TEST_F(ItensCompraTelaTest, TelaAbertaAntesDaBaixaNaoMudaACompraBaixada)
{
    abrirFrete();
    produto(50, QStringLiteral("CX-1"), QString(), 12);
    produto(51, QStringLiteral("UN-2"), QString(), 0);
    produto(52, QStringLiteral("OUTRO"), QStringLiteral("7892222222222"), 0);
    pesquisarPorCodigo(QStringLiteral("CX-1"));
    frm->QryEntradaItem.setCurrentRow(1);
    pesquisarPorCodigo(QStringLiteral("UN-2"));
    auto abrirOutra = [&] {
        auto tela = std::make_unique<TFrmNfeEntrada>();
        tela->show();
        tela->AbrirCompra(compra);
        return tela;
    };
    auto precos = abrirOutra();
    auto faturas = abrirOutra();
    auto botoes = abrirOutra();

    botao("btnGravar")->click();
    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    ASSERT_EQ(caixas().last(), kCaixa + QStringLiteral("Compra foi baixada.")) << caixas().join('\n').toStdString();
    auto saldos = [&] { return linhas(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO")).join(QLatin1Char(' ')); };
    EXPECT_EQ(saldos(), QStringLiteral("120 15 0"));
    const QString colunas = QStringLiteral("IDPRODUTO, ASSOCIAR_AUTO, PRODUTO, CAST(CAST(QTDE_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                           "CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                           "CAST(CAST(QTD_SALDO AS NUMERIC(18,4)) AS VARCHAR(30))");
    const QStringList baixados = itens(colunas);
    const QString titulos = QStringLiteral("SELECT DOCUMENTO, VENCIMENTO, CAST(VALOR AS NUMERIC(18,2)) FROM FIN_CTAPAGAR "
                                           "WHERE IDCOMPRA = :P0 ORDER BY CODIGO");
    const QStringList titulosBaixados = linhas(titulos, {compra});
    const QString recusa = kCaixa + invoices::TCompraBaixada::Texto(QStringLiteral("1234"));

    // A price typed on a stale screen: refused when it is written, the screen then shows the
    // purchase as it stands (read-only).
    presenter.clear();
    {
        auto* grade = precos->findChild<ui::DataGrid*>(QStringLiteral("grdItens"));
        ui::DataSetModel* modelo = grade->dataModel();
        ASSERT_TRUE(modelo->flags(modelo->index(0, kLucro)) & Qt::ItemIsEditable);
        grade->setFocus();
        grade->setCurrentIndex(modelo->index(0, kLucro));
        QTest::keyClick(grade, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grade->indexWidget(modelo->index(0, kLucro)));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("90"));
        grade->setCurrentIndex(modelo->index(0, kPreco));
        QCoreApplication::processEvents();
        EXPECT_EQ(caixas(), QStringList{recusa});
        EXPECT_FALSE(precos->QryEntradaItem.isEditing());
        EXPECT_FALSE(modelo->flags(modelo->index(0, kLucro)) & Qt::ItemIsEditable);
    }

    // A duplicate typed on another: refused when its row is left.
    presenter.clear();
    {
        faturas->findChild<QStackedWidget*>(QStringLiteral("pgLancamento"))
            ->setCurrentWidget(faturas->findChild<QWidget*>(QStringLiteral("tabFaturas")));
        auto* grade = faturas->findChild<ui::DataGrid*>(QStringLiteral("grdFaturas"));
        ui::DataSetModel* modelo = grade->dataModel();
        const int valorColuna = 2;
        grade->setFocus();
        grade->setCurrentIndex(modelo->index(0, valorColuna));
        QTest::keyClick(grade, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grade->indexWidget(modelo->index(0, valorColuna)));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("1"));
        grade->setCurrentIndex(modelo->index(1, valorColuna));
        QCoreApplication::processEvents();
        EXPECT_EQ(caixas(), QStringList{recusa});
    }

    // An item write itself (a link or an unlink between the screen's look and its write).
    botoes->QryEntradaItem.setCurrentRow(0);
    EXPECT_THROW(invoices::TVinculoItemCompra(botoes->QryEntradaItem).Desvincular(), invoices::TCompraBaixada);
    QCoreApplication::processEvents();
    // The buttons read the purchase again before asking anything.
    for (const char* nome : {"btnDesvincular", "btnDesvTodos", "btnPesquisar", "btnCadastrar"}) {
        presenter.clear();
        botoes->findChild<QPushButton*>(QLatin1String(nome))->click();
        EXPECT_EQ(caixas(), QStringList{QStringLiteral("Nota Fiscal|Nota Fiscal de Nº: 1234 já foi importada e baixada.")}) << nome;
        EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty()) << nome;
        EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty()) << nome;
    }
    EXPECT_EQ(itens(colunas), baixados);
    EXPECT_EQ(linhas(titulos, {compra}), titulosBaixados);

    // The reversal takes out exactly what went in.
    presenter.clear();
    frm->AbrirCompra(compra);
    presenter.answer(true);
    botao("btnEstornar")->click();
    EXPECT_EQ(caixas().last(), kCaixa + QStringLiteral("Compra foi estornada."));
    EXPECT_EQ(saldos(), QStringLiteral("0 0 0"));
}

// Before a purchase enters stock SEFAZ is asked about its NF-e: one the supplier cancelled is
// marked and told, never posted; with SEFAZ out of reach the user is asked, "Não" by default.
TEST_F(ItensCompraTelaTest, ConfirmarPerguntaASituacaoDaNotaNaSefazAntesDeLancar)
{
    abrirFrete();
    produto(50, QStringLiteral("CX-1"), QString(), 0);
    produto(51, QStringLiteral("UN-2"), QString(), 0);
    pesquisarPorCodigo(QStringLiteral("CX-1"));
    frm->QryEntradaItem.setCurrentRow(1);
    pesquisarPorCodigo(QStringLiteral("UN-2"));
    botao("btnGravar")->click();
    ASSERT_TRUE(caixas().isEmpty()) << caixas().join(QLatin1Char('\n')).toStdString();
    const QString chave = QStringLiteral("41250622333444000181550020000012341000012342");
    auto saldos = [&] { return linhas(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO")).join(QLatin1Char(' ')); };
    int cStat = 108;
    sefaz.responder(kCaminhoConsulta, [&](const net::test::SeenRequest& pedido) -> FakeSefaz::Resposta {
        if (cStat == 100)
            return ConsultaDoAutorizado(pedido);
        return {200, respostaConsulta(cStat, cStat == 101 ? "Cancelamento de NF-e homologado" : "Serviço Paralisado Momentaneamente",
                                      chave)};
    });

    // Out of reach: asked, and "Não" (the default) posts nothing.
    presenter.answer(true);
    presenter.answer(false);
    botao("btnConfirmarCompra")->click();
    const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Question);
    ASSERT_EQ(perguntas.size(), 2);
    EXPECT_TRUE(perguntas.last().text.startsWith(QStringLiteral("Não foi possível perguntar à SEFAZ a situação da NF-e nº 1234")))
        << perguntas.last().text.toStdString();
    EXPECT_TRUE(perguntas.last().text.endsWith(QStringLiteral("Lançar a compra no estoque mesmo assim?")));
    EXPECT_EQ(saldos(), QStringLiteral("0 0"));

    // Cancelled: marked, told with what it holds, nothing posted, and never posted afterwards.
    cStat = 101;
    presenter.clear();
    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    ASSERT_EQ(caixas().size(), 1);
    EXPECT_TRUE(caixas().first().contains(QStringLiteral("A NF-e nº 1234 do fornecedor foi CANCELADA na SEFAZ.")))
        << caixas().first().toStdString();
    EXPECT_TRUE(caixas().first().contains(QStringLiteral("R$ 330,00 em aberto")));
    EXPECT_EQ(saldos(), QStringLiteral("0 0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA_SEFAZ FROM COMPRAS WHERE CODIGO = :P0"), {compra}), QStringLiteral("SIM"));
    cStat = 100;
    presenter.clear();
    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("A NF-e nº 1234 desta compra foi cancelada pelo fornecedor na "
                                                            "SEFAZ: a compra não entra no estoque.")});
    EXPECT_EQ(saldos(), QStringLiteral("0 0"));
}

TEST_F(ItensCompraTelaTest, ExcluirApagaACompraNaoBaixadaOuDizQualTituloFoiPago)
{
    abrirFrete();
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR_PAGO = 5 WHERE IDCOMPRA = :P0 AND DOCUMENTO = '001'"), {compra});
    presenter.answer(true);
    botao("btnExcluir")->click();
    EXPECT_EQ(caixas().last(), kCaixa + QStringLiteral("Erro ao excluir: O título 001 desta compra já foi pago, total ou parcialmente.\r"
                                              "Não é possível excluir esta compra."));
    EXPECT_NE(contagem(), QStringLiteral("0/0/0"));

    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR_PAGO = 0 WHERE IDCOMPRA = :P0"), {compra});
    presenter.answer(true);
    botao("btnExcluir")->click();
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
    EXPECT_TRUE(frm->QryEntrada.isEmpty());
}

// The product search: a code matches whole, a barcode by its beginning, a description by any
// part; the text is a parameter, so a quote is only a character.
TEST_F(ItensCompraTelaTest, PesquisaDeProdutoPorCodigoBarrasEDescricao)
{
    produto(1, QStringLiteral("AB12"), QStringLiteral("7891000100011"), 0);
    produto(2, QStringLiteral("AB123"), QStringLiteral("7892000200022"), 0);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = 'Cabo d''agua flexivel' WHERE CODIGO = 2"));
    TFrmPesquisaProduto dialogo;
    auto achados = [&](int modo, const QString& texto) {
        dialogo.idx = modo;
        dialogo.edtPesquisa->setText(texto);
        dialogo.Pesquisar();
        QStringList referencias;
        dialogo.QryProdutos.fetchAll();
        for (int r = 0; r < dialogo.QryProdutos.rowCount(); ++r)
            referencias << dialogo.QryProdutos.value(r, dialogo.QryProdutos.fieldIndex(QStringLiteral("REFERENCIA"))).toString();
        return referencias.join(QLatin1Char(','));
    };
    EXPECT_EQ(achados(0, QStringLiteral("AB12")), QStringLiteral("AB12"));
    EXPECT_EQ(achados(0, QStringLiteral("AB")), QString());
    EXPECT_EQ(achados(1, QStringLiteral("789")), QStringLiteral("AB12,AB123"));
    EXPECT_EQ(achados(1, QStringLiteral("7892")), QStringLiteral("AB123"));
    EXPECT_EQ(achados(1, QStringLiteral("0001")), QString());
    EXPECT_EQ(achados(2, QStringLiteral("FLEX")), QStringLiteral("AB123"));
    EXPECT_EQ(achados(2, QStringLiteral("D'AGUA")), QStringLiteral("AB123"));
    EXPECT_EQ(achados(0, QStringLiteral("X' OR '1'='1")), QString());

    // A title click changes the mode and its heading.
    dialogo.TituloClick(2);
    EXPECT_EQ(dialogo.idx, 2);
    EXPECT_EQ(dialogo.QryProdutos.field(QStringLiteral("DESCRICAO")).label(), QStringLiteral(">>Descrição"));
    EXPECT_EQ(dialogo.QryProdutos.field(QStringLiteral("REFERENCIA")).label(), QStringLiteral("Código"));

    // Nothing found: "F2 | Vincular" asks for a product, in a box headed by the search.
    dialogo.edtPesquisa->setText(QStringLiteral("NADA"));
    dialogo.btnVincularClick();
    EXPECT_EQ(caixas().last(), QStringLiteral("Pesquisa de Produtos|Selecione um produto!"));
}

// The sale price typed in the grid is the one the product gets at posting, and the grid's margin is
// the register's, on the cost price (the cost of one unit plus the product's cost margin): after
// posting the register shows the very margin the grid showed. Right after a hand link the grid
// shows the product's sale price and the margin it makes on this purchase's cost.
TEST_F(ItensCompraTelaTest, PrecoDigitadoEOQueOProdutoRecebeComAMesmaMargemNasDuasTelas)
{
    abrirFrete();
    // Sells at 2,50, its stored margin stale (0); a cost margin of 10; a box of 8.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, QTD_FRACAO, MG_CUSTO, MG_LUCRO, "
                            "PRC_VENDA) VALUES (70, 1, 'BEZERRO', 'BZ-70', 8, 10, 0, 2.5)"));
    produto(51, QStringLiteral("UN-2"), QString(), 0);
    const QString precoItem = QStringLiteral("CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)) || '|' || "
                                             "CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30))");
    const QString precoProduto = QStringLiteral("SELECT CAST(CAST(PRC_CUSTO AS NUMERIC(18,4)) AS VARCHAR(30)) || '|' || %1 "
                                                "FROM CAD_PRODUTOS WHERE CODIGO = 70")
                                     .arg(precoItem);

    // Linked: 13,20 a box of 8 (12,00 and its 1,20 of freight) is 1,65 a unit, 1,815 with the
    // cost margin; 2,50 on it is 37,741 %.
    pesquisarPorCodigo(QStringLiteral("BZ-70"));
    EXPECT_EQ(itens(precoItem).first(), QStringLiteral("37.7410|2.5000"));

    // 3,00 typed: 65,2893 % on 1,815.
    frm->QryEntradaItem.setCurrentRow(0);
    digitar(kPreco, QStringLiteral("3"), kLucro);
    EXPECT_EQ(itens(precoItem).first(), QStringLiteral("65.2893|3.0000"));
    // A margin typed gives a price in cents and the margin that price makes: 1,815 x 1,2 = 2,18.
    digitar(kLucro, QStringLiteral("20"), kPreco);
    EXPECT_EQ(itens(precoItem).first(), QStringLiteral("20.1102|2.1800"));
    digitar(kPreco, QStringLiteral("3"), kLucro);

    frm->QryEntradaItem.setCurrentRow(1);
    pesquisarPorCodigo(QStringLiteral("UN-2"));
    botao("btnGravar")->click();
    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    ASSERT_EQ(caixas().last(), kCaixa + QStringLiteral("Compra foi baixada.")) << caixas().join('\n').toStdString();
    // The register: cost price 1,815, the margin the grid showed, the price typed.
    EXPECT_EQ(linhas(precoProduto), QStringList{QStringLiteral("1.8150|65.2893|3.0000")});
    EXPECT_EQ(itens(precoItem).first(), QStringLiteral("65.2893|3.0000"));
}

// The grid shows what the posting will leave. An item linked at the import by the supplier's code
// (a box of 12) shows its fraction value at once; a price changed in the register afterwards is the
// one the grid shows when the purchase is opened, with the margin it makes on this cost; a price
// below the cost shows the loss, a negative margin. The posting leaves that price.
TEST_F(ItensCompraTelaTest, GradeMostraOPrecoDoCadastroAFracaoEAMargemNegativa)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    produto(50, QStringLiteral("CX-1"), QString(), 12, 4, QStringLiteral("BZ-01"));
    abrir(kNotaFrete);
    const QString colunas = QStringLiteral("CAST(CAST(VLR_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30)) || '|' || "
                                           "CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)) || '|' || "
                                           "CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30))");
    // 13,20 the box (12,00 and its 1,20 of freight) is 1,10 a unit; 5,00 on it is 354,5455 %.
    EXPECT_EQ(itens(colunas).first(), QStringLiteral("1.1000|354.5455|5.0000"));
    const auto emTela = [&](const char* campo) { return frm->QryEntradaItem.value(0, frm->QryEntradaItem.fieldIndex(QLatin1String(campo))); };
    EXPECT_DOUBLE_EQ(emTela("VLR_FRACIONADO").toDouble(), 1.10);

    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 2 WHERE CODIGO = 50"));
    frm->AbrirCompra(compra);
    EXPECT_EQ(itens(colunas).first(), QStringLiteral("1.1000|81.8182|2.0000"));
    EXPECT_DOUBLE_EQ(emTela("PRC_VENDA").toDouble(), 2.0);

    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 1 WHERE CODIGO = 50"));
    frm->AbrirCompra(compra);
    EXPECT_EQ(itens(colunas).first(), QStringLiteral("1.1000|-9.0909|1.0000"));
    EXPECT_DOUBLE_EQ(emTela("MG_LUCRO").toDouble(), -9.0909);

    produto(51, QStringLiteral("UN-2"), QString(), 0);
    frm->QryEntradaItem.setCurrentRow(1);
    pesquisarPorCodigo(QStringLiteral("UN-2"));
    botao("btnGravar")->click();
    presenter.answer(true);
    botao("btnConfirmarCompra")->click();
    ASSERT_EQ(caixas().last(), kCaixa + QStringLiteral("Compra foi baixada.")) << caixas().join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)) FROM CAD_PRODUTOS "
                                   "WHERE CODIGO = 50")),
              QStringLiteral("1.0000"));
}

} // namespace
} // namespace tolv::test
