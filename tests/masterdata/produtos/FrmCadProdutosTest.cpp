// The product register on the program's database under offscreen Qt: the list of the selected
// company, the field checks, references and barcodes, the barcode row written with the product in
// one transaction, import mode, the tax-reform settings, the price chain on leaving an edit, and a
// balance moved by a sale while the product is open.
#include "ProdutosFixture.h"

#include "app/principal/FrmPrincipal.h"
#include "app/principal/RegistroTelas.h"
#include "masterdata/EstoqueController.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

using namespace tolv;
using masterdata::TFrmCadProdutos;

namespace {

// Fixture around one product register form. A test seeds its rows first, then calls abrir(), which
// builds the form that lists them. It then edits through QryCadastro or the widgets and checks the
// outcome in the warnings the presenter recorded and in the tables.
class FrmCadProdutosTest : public test::ProdutosFixture
{
protected:
    // Replaces the form held in frm. The new form is built before the assignment destroys the old
    // one, so on a second call both exist for a moment; a test that needs the old one gone first
    // calls frm.reset(). Pointers into the old form's widgets dangle afterwards.
    void abrir()
    {
        frm = std::make_unique<TFrmCadProdutos>();
        frm->show();
    }

    // A new product that passes every check.
    void novoValido(const QString& descricao = QStringLiteral("Parafuso sextavado"))
    {
        frm->ExecutarNovo();
        // An ASSERT in a helper returns from the helper alone, so a failure here is recorded while
        // the calling test runs on.
        ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efInclusao);
        frm->QryCadastro.setValue("DESCRICAO", descricao);
        // The NCM must be one that the NCM table holds: a save with an unknown one is refused, as
        // the 99999999 case below shows.
        frm->QryCadastro.setValue("ID_NCM", "73181500");
    }

    // Gives one "description/barcode" text per row in list order. A row without a barcode ends in
    // the slash, as "Prego/" does, so a product with two barcodes can be told from two products.
    QStringList listadas() const
    {
        QStringList textos;
        for (int r = 0; r < frm->QryCadastro.rowCount(); ++r)
            textos << frm->QryCadastro.value(r, frm->QryCadastro.fieldIndex("DESCRICAO")).toString() + "/"
                          + frm->QryCadastro.value(r, frm->QryCadastro.fieldIndex("COD_BARRAS")).toString();
        return textos;
    }

    // Null until abrir() has run; novoValido() and listadas() dereference it without a check.
    std::unique_ptr<TFrmCadProdutos> frm;
};

TEST_F(FrmCadProdutosTest, ListaOsProdutosDaEmpresaUmaVezPorCodigoDeBarrasEAchaPeloCodigo)
{
    // The arguments are code, company, reference and description, with an optional balance last.
    // Product 2 belongs to company 2 and so must stay out of the list, although its description
    // also matches the "paraf" search below.
    criarProduto(1, 1, "R1", "Parafuso fenda");
    criarProduto(2, 2, "R2", "Parafuso da outra loja");
    criarProduto(3, 1, "R3", "Prego");
    // Two barcodes for product 1 and none for product 3 cover both ends of the join: the first
    // product is listed twice, the other still once.
    executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '7891000000011')");
    executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '7891000000028')");
    abrir();
    EXPECT_EQ(frm->windowTitle(), "Cadastro de Produtos");
    EXPECT_EQ(listadas(), QStringList({"Parafuso fenda/7891000000011", "Parafuso fenda/7891000000028", "Prego/"}));
    // Only the end of the second barcode is given, so the search has to match inside the code and
    // keep that one row, not both rows of the product.
    frm->EditPesq->setText("0000028");
    EXPECT_EQ(listadas(), QStringList{"Parafuso fenda/7891000000028"});
    // The search ignores case. The 2 counts rows, not products: it is the same product under its
    // two barcodes.
    frm->EditPesq->setText("paraf");
    EXPECT_EQ(listadas().size(), 2);
    // Matches on the reference, which the texts from listadas() do not contain.
    frm->EditPesq->setText("R3");
    EXPECT_EQ(listadas(), QStringList{"Prego/"});
}

TEST_F(FrmCadProdutosTest, NovoProdutoTemOsPadroesEUmaReferenciaLivreDaEmpresa)
{
    // Occupies the lowest reference of the range that new products draw from, so that number is no
    // longer free.
    criarProduto(1, 1, "REF100000", "Existente");
    abrir();
    novoValido();
    // The reference is already in the record before the save; ExecutarNovo puts it there.
    const QString referencia = frm->QryCadastro.value("REFERENCIA").toString();
    // The pattern takes six digits without a leading zero, or seven digits starting with 1. That
    // alone would let 1999999 through, so the two bounds below narrow it to 100000 to 1099998.
    EXPECT_TRUE(QRegularExpression("^REF(1[0-9]{6}|[1-9][0-9]{5})$").match(referencia).hasMatch()) << referencia.toStdString();
    const int numero = referencia.mid(3).toInt();
    EXPECT_GE(numero, 100000);
    EXPECT_LE(numero, 1099998);
    EXPECT_NE(referencia, "REF100000");
    EXPECT_EQ(frm->focusWidget(), frm->EditDescricao);
    frm->ExecutarSalvar();
    EXPECT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
    // Filtered by description because the seeded product is in the table too. The last four values
    // are origin 0, fraction quantity 1, balance 0 and sale price 0.
    EXPECT_EQ(linhas("SELECT EMPRESA, UNIDADE, BALANCA, ATIVO, TIPO, CONTROLA_ESTOQUE, PERMITE_ESTOQUE_NEGATIVO, "
                     "REFORMA_PERSONALIZADA, ID_CST_ORIGEM, QTD_FRACAO, ESTOQUESALDO, PRC_VENDA FROM CAD_PRODUTOS "
                     "WHERE DESCRICAO = 'Parafuso sextavado'"),
              QStringList{"1|UN|NAO|SIM|PRODUTO|SIM|SIM|NAO|0|1|0|0"});
}

TEST_F(FrmCadProdutosTest, CadaVerificacaoRecusaComOSeuTextoENadaGrava)
{
    // The product with the barcode belongs to company 2 while the form works for company 1, so the
    // barcode case also shows that the check looks across companies.
    criarProduto(50, 2, "OUTRA", "Produto com barras");
    executar("UPDATE CAD_PRODUTOS SET CODIGO_BARRA = '7890000000017' WHERE CODIGO = 50");
    using Ajuste = std::function<void(ui::DataSet&)>;
    // Each entry spoils one thing in a record that would otherwise be saved and names the full
    // text expected. In the length case, 112 letters plus the 9 characters of " 500 G CX" make
    // 121, one over the limit. In the stock case, a minimum of 5 stands against a maximum of 2.
    const std::vector<std::pair<Ajuste, QString>> casos = {
        {[](ui::DataSet& q) { q.setValue("REFERENCIA", " "); }, "O campo REFERÊNCIA é obrigatório!"},
        {[](ui::DataSet& q) { q.setValue("DESCRICAO", ""); }, "O campo DESCRIÇÃO é obrigatório!"},
        {[](ui::DataSet& q) { q.setValue("UNIDADE", " "); }, "O campo UNIDADE é obrigatório!"},
        {[](ui::DataSet& q) { q.setValue("PRC_CUSTO", -1); }, "O PREÇO DE CUSTO não pode ser negativo!"},
        {[](ui::DataSet& q) { q.setValue("PRC_VENDA", -0.01); }, "O PREÇO DE VENDA não pode ser negativo!"},
        {[](ui::DataSet& q) { q.setValue("ESTOQUEMINIMO", 5); q.setValue("ESTOQUEMAXIMO", 2); },
         "O ESTOQUE MÍNIMO não pode ser maior que o ESTOQUE MÁXIMO!"},
        {[](ui::DataSet& q) { q.setValue("PERMITE_ESTOQUE_NEGATIVO", "NAO"); q.setValue("ESTOQUESALDO", -1); },
         "O ESTOQUE SALDO não pode ser negativo!"},
        {[](ui::DataSet& q) { q.setValue("CODIGO_BARRA", "7890000000017"); },
         "CÓDIGO DE BARRAS já cadastrado!\n\nCódigo: 50\nDescrição: Produto com barras"},
        // A description longer than the documents carry: the checkout would draw an NFC-e number
        // for it and stop before sending.
        {[](ui::DataSet& q) { q.setValue("DESCRICAO", QString(112, QLatin1Char('X')) + " 500 G CX"); },
         "O campo DESCRIÇÃO tem 121 caracteres, e a NF-e e a NFC-e aceitam no máximo 120: abrevie a descrição."},
        {[](ui::DataSet& q) { q.setValue("UNIDADE", "UNIDADE"); },
         "O campo UNIDADE tem no máximo 6 caracteres (por exemplo UN, KG, CX, PCT): \"UNIDADE\"."},
        {[](ui::DataSet& q) { q.setValue("ID_NCM", " "); }, "O campo NCM é obrigatório para produtos!"},
        // Codes the NF-e's schema refuses, refused where they are typed.
        {[](ui::DataSet& q) { q.setValue("ID_NCM", "0406900"); },
         "O NCM \"0406900\" não é um código válido: o NCM tem 8 dígitos (por exemplo 04069000 ou 0406.90.00)."},
        {[](ui::DataSet& q) { q.setValue("ID_NCM", "ABC-12.3"); },
         "O NCM \"ABC-12.3\" não é um código válido: o NCM tem 8 dígitos (por exemplo 04069000 ou 0406.90.00)."},
        // An NCM the table lacks (shown " *** "), which the checkout would refuse, whatever the kind.
        {[](ui::DataSet& q) { q.setValue("ID_NCM", "99999999"); },
         "O NCM \"99999999\" não está cadastrado na Tabela NCM!\nCadastre-o em Estoque > NCM | CST ou escolha um NCM "
         "da pesquisa."},
        {[](ui::DataSet& q) { q.setValue("TIPO", "SERVICO"); q.setValue("ID_NCM", "7318.15.00"); },
         "O NCM \"7318.15.00\" não está cadastrado na Tabela NCM!\nCadastre-o em Estoque > NCM | CST ou escolha um NCM "
         "da pesquisa."},
    };
    abrir();
    for (const auto& [ajuste, mensagem] : casos) {
        SCOPED_TRACE(mensagem.toStdString());
        // Drops the messages of the previous pass, since the comparison below is with the whole
        // list.
        presenter.clear();
        novoValido();
        ajuste(frm->QryCadastro);
        frm->ExecutarSalvar();
        // Comparing the whole list also proves that a refused save gives a single message and does
        // not go on to report further checks.
        EXPECT_EQ(textosAvisos(), QStringList{mensagem});
        EXPECT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efInclusao);
        // The one row is the seeded product 50, so nothing of the refused record was written.
        EXPECT_EQ(contar("CAD_PRODUTOS"), 1);
        // The refused record is still open for insertion. The dataset drops it and then the form
        // cancels, so that the next pass can begin a new one with novoValido().
        frm->QryCadastro.cancel();
        frm->ExecutarCancelar();
    }
}

// A description of 120 characters is what the documents carry: saved as typed, the blanks around
// it not counted.
TEST_F(FrmCadProdutosTest, DescricaoDeCentoEVinteCaracteresEGravada)
{
    // 113 letters plus the 7 characters of " 2,5 KG" make exactly 120; the next line guards that
    // count against a later change of the text.
    const QString descricao = QString(113, QLatin1Char('Y')) + QStringLiteral(" 2,5 KG");
    ASSERT_EQ(descricao.size(), 120);
    abrir();
    // With two blanks before and one after, the field holds 123 characters. It passes only because
    // the length is measured without the outer blanks.
    novoValido(QStringLiteral("  ") + descricao + QStringLiteral(" "));
    frm->ExecutarSalvar();
    // textosAvisos() also returns the success message, so after a normal save the list is not
    // empty.
    EXPECT_EQ(textosAvisos(), QStringList{"Registro incluído com sucesso!"});
    EXPECT_EQ(contar("CAD_PRODUTOS"), 1);
}

TEST_F(FrmCadProdutosTest, MaximoZeroDispensaALimiteEOutroTipoDispensaONcm)
{
    abrir();
    novoValido("Com maximo zero");
    // A maximum of 0 means no maximum. Compared as a plain number, 5 against 0 would be refused
    // just as 5 against 2 is in the table of refusals.
    frm->QryCadastro.setValue("ESTOQUEMINIMO", 5);
    frm->QryCadastro.setValue("ESTOQUEMAXIMO", 0);
    frm->ExecutarSalvar();
    novoValido("Servico de montagem");
    // The NCM is required for the kind PRODUTO, which a new record starts with. A service may
    // leave it null, though an NCM that is given must still be in the table.
    frm->QryCadastro.setValue("TIPO", "SERVICO");
    frm->QryCadastro.setValue("ID_NCM", QVariant());
    frm->ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT DESCRICAO FROM CAD_PRODUTOS ORDER BY CODIGO"),
              QStringList({"Com maximo zero", "Servico de montagem"}))
        << textosAvisos().join("\n").toStdString();
}

TEST_F(FrmCadProdutosTest, ReferenciaDeOutraEmpresaERecusadaAoSalvarEApagada)
{
    // The holder of the reference belongs to company 2, so the refusal shows that a reference must
    // be unique across companies and not just within the selected one.
    criarProduto(70, 2, "ABC-1", "Martelo da filial");
    abrir();
    novoValido();
    frm->QryCadastro.setValue("REFERENCIA", "ABC-1");
    frm->ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"REFERÊNCIA já cadastrada!\n\nCódigo: 70\nDescrição: Martelo da filial"});
    // The refused reference is taken out of the record while the insertion stays open, so saving
    // again needs another reference to be entered.
    EXPECT_TRUE(frm->QryCadastro.isNull("REFERENCIA"));
    EXPECT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efInclusao);
    EXPECT_EQ(contar("CAD_PRODUTOS"), 1);
}

TEST_F(FrmCadProdutosTest, GtinNovoGravaAsDuasLinhasEGtinDeOutroNaoGravaNada)
{
    abrir();
    novoValido("Parafuso com GTIN");
    frm->EditGTIN->setText("7891234567895");
    frm->ExecutarSalvar();
    // Fatal on purpose: the rest of the test needs this product and its barcode in the tables.
    ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
    // The inner join returns a row only if both the product and its barcode were written and
    // ID_PRODUTO carries the code the product received.
    EXPECT_EQ(linhas("SELECT P.DESCRICAO, B.COD_BARRAS FROM CAD_PRODUTOS P JOIN CAD_PRODUTOS_CODBARRAS B ON B.ID_PRODUTO = P.CODIGO"),
              QStringList{"Parafuso com GTIN|7891234567895"});

    presenter.clear();
    // The register assigns the code, so it is read back to build the warning expected further
    // down, which names this product.
    const QString primeiro = valor("SELECT CODIGO FROM CAD_PRODUTOS WHERE DESCRICAO = 'Parafuso com GTIN'");
    novoValido("Outro com o mesmo GTIN");
    frm->EditGTIN->setText("7891234567895");
    frm->ExecutarSalvar();
    EXPECT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efInclusao);
    EXPECT_EQ(textosAvisos(),
              QStringList{"CÓDIGO DE BARRAS já cadastrado!\n\nCódigo: " + primeiro + "\nDescrição: Parafuso com GTIN"});
    // The refused code is cleared from the box, while the rest of the record stays as typed, as
    // the checks on the dataset and on EditDescricao confirm.
    EXPECT_TRUE(frm->EditGTIN->text().isEmpty());
    // Both counts matter: a product row without its barcode row would mean that the save had been
    // left half done.
    EXPECT_EQ(contar("CAD_PRODUTOS"), 1);
    EXPECT_EQ(contar("CAD_PRODUTOS_CODBARRAS"), 1);
    EXPECT_TRUE(frm->QryCadastro.isEditing());
    EXPECT_EQ(frm->QryCadastro.value("DESCRICAO").toString(), "Outro com o mesmo GTIN");
    EXPECT_EQ(frm->EditDescricao->text(), "Outro com o mesmo GTIN");

    // A free GTIN then saves the same record.
    frm->EditGTIN->setText("7891234567901");
    // Saves the same open record again, without a new ExecutarNovo. This works only if the refusal
    // left the dataset in insertion with its values.
    frm->ExecutarSalvar();
    EXPECT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao);
    EXPECT_EQ(linhas("SELECT P.DESCRICAO, B.COD_BARRAS FROM CAD_PRODUTOS P JOIN CAD_PRODUTOS_CODBARRAS B ON "
                     "B.ID_PRODUTO = P.CODIGO ORDER BY P.CODIGO"),
              QStringList({"Parafuso com GTIN|7891234567895", "Outro com o mesmo GTIN|7891234567901"}));
}

TEST_F(FrmCadProdutosTest, EdicaoComGtinRecusadoVoltaAoQueFoiDigitadoSemGravar)
{
    criarProduto(1, 1, "R1", "Primeiro");
    criarProduto(2, 1, "R2", "Segundo");
    // Codes such as 111 and 222 are too short to be taken for a GTIN, so no check digit applies
    // and the refusal can only come from the duplicate.
    executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '111')");
    abrir();
    // The edit applies to the current row, so the list is first placed on product 2; product 1 is
    // the one holding the barcode.
    ASSERT_TRUE(frm->QryCadastro.locate("CODIGO", 2));
    frm->ExecutarEditar();
    frm->QryCadastro.setValue("DESCRICAO", "Segundo mudado");
    frm->EditGTIN->setText("111");
    frm->ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"CÓDIGO DE BARRAS já cadastrado!\n\nCódigo: 1\nDescrição: Primeiro"});
    EXPECT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efEdicao);
    EXPECT_EQ(frm->QryCadastro.value("DESCRICAO").toString(), "Segundo mudado");
    // Read from the database, not from the form: the new description must not have been stored
    // when the barcode was refused.
    EXPECT_EQ(valor("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = 2"), "Segundo");
    frm->EditGTIN->setText("222");
    frm->ExecutarSalvar();
    EXPECT_EQ(valor("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = 2"), "Segundo mudado");
    // The box is stored for the edited product as a row of its own, in the same save that stores
    // the new description.
    EXPECT_EQ(valor("SELECT COD_BARRAS FROM CAD_PRODUTOS_CODBARRAS WHERE ID_PRODUTO = 2"), "222");
}

// A barcode another product holds is refused with the register's own warning naming that
// product, before anything is written, whichever table holds it (the product's main code or the
// barcode table the "GTIN" box writes) and whichever the new code was typed into.
TEST_F(FrmCadProdutosTest, CodigoDeBarrasDeOutroProdutoEmQualquerTabelaRecusadoAntesDeGravar)
{
    criarProduto(50, 2, "OUTRA", "Chave de fenda");
    criarProduto(60, 1, "R60", "Alicate");
    // One code sits in the product's main field and the other, below, in the barcode table. Both
    // belong to product 50, so the expected warning is the same in every case.
    executar("UPDATE CAD_PRODUTOS SET CODIGO_BARRA = '7890000000017' WHERE CODIGO = 50");
    executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (50, '7891234567895')");
    // The eight cases are two codes, by two places to type them, by new or edited product. A code
    // typed in one place must also be found when the other table holds it.
    const struct
    {
        const char* codigo;
        bool noGTIN;  // typed in the "GTIN" box, else the product's main code
        bool edicao;  // product 60 edited, else a new one
    } casos[] = {
        {"7891234567895", true, false}, {"7891234567895", true, true},   {"7891234567895", false, false},
        {"7891234567895", false, true}, {"7890000000017", true, false},  {"7890000000017", true, true},
        {"7890000000017", false, false}, {"7890000000017", false, true},
    };
    abrir();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + (c.noGTIN ? " GTIN" : " principal") + (c.edicao ? " edição" : " novo"));
        presenter.clear();
        if (c.edicao) {
            ASSERT_TRUE(frm->QryCadastro.locate("CODIGO", 60));
            frm->ExecutarEditar();
        } else {
            novoValido("Novo produto");
        }
        if (c.noGTIN)
            frm->EditGTIN->setText(c.codigo);
        else
            frm->QryCadastro.setValue("CODIGO_BARRA", c.codigo);
        frm->ExecutarSalvar();
        EXPECT_EQ(textosAvisos(), QStringList{"CÓDIGO DE BARRAS já cadastrado!\n\nCódigo: 50\nDescrição: Chave de fenda"});
        EXPECT_EQ(titulosDasMensagens(), QStringList{"Cadastro de Produtos"});
        // Whichever place the code was typed into is emptied. toString() turns a null field into
        // an empty text, so null and empty both pass for the main code.
        EXPECT_EQ(c.noGTIN ? frm->EditGTIN->text() : frm->QryCadastro.value("CODIGO_BARRA").toString(), QString());
        // Covers both modes at once: the form must still be in insertion or in edition, whichever
        // the case started.
        EXPECT_NE(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao);
        // COALESCE makes the null main code of product 60 read as "60|". The list also proves that
        // no new product was added and that product 50 kept its code.
        EXPECT_EQ(linhas("SELECT CODIGO, COALESCE(CODIGO_BARRA, '') FROM CAD_PRODUTOS ORDER BY CODIGO"),
                  QStringList({"50|7890000000017", "60|"}));
        EXPECT_EQ(linhas("SELECT ID_PRODUTO, COD_BARRAS FROM CAD_PRODUTOS_CODBARRAS"), QStringList{"50|7891234567895"});
        // Ends the refused record so that the next case can locate product 60 or start a new
        // product.
        frm->QryCadastro.cancel();
        frm->ExecutarCancelar();
    }
}

TEST_F(FrmCadProdutosTest, ImportacaoDevolveOProdutoGravadoESemGtinNaoCriaCodigoDeBarras)
{
    // The keys are field names of the product record. The prices agree with each other: a cost of
    // 2 plus a margin of 50 % gives the sale price of 3.
    const QVariantMap item = {{"DESCRICAO", "Cabo flexivel 2,5mm"}, {"UNIDADE", "M"}, {"ID_NCM", "73181500"},
                              {"CODIGO_BARRA", "7899999999994"}, {"PRC_COMPRAS", 2.0}, {"MG_LUCRO", 50.0},
                              {"PRC_CUSTO", 2.0}, {"PRC_VENDA", 3.0}};
    {
        TFrmCadProdutos dialogo;
        dialogo.PrepararImportacao(item);
        // The dialog is never shown, so isVisible() would be false for any of its buttons.
        // isVisibleTo() tells whether this one would appear if the dialog were shown.
        EXPECT_FALSE(dialogo.btnSalvar->isVisibleTo(&dialogo));
        dialogo.btnImpConfirmarClick();
        ASSERT_EQ(dialogo.result(), QDialog::Accepted) << textosAvisos().join("\n").toStdString();
        ASSERT_TRUE(dialogo.ProdutoImportado().has_value());
        const auto& produto = *dialogo.ProdutoImportado();
        // The expected text is built from the returned product, so the code and reference handed
        // to the caller must be those of the stored row.
        EXPECT_EQ(linhas("SELECT CODIGO, REFERENCIA, PRC_VENDA, MG_LUCRO FROM CAD_PRODUTOS"),
                  QStringList{QStringLiteral("%1|%2|3|50").arg(produto.Codigo).arg(produto.Referencia)});
        EXPECT_DOUBLE_EQ(produto.PrcVenda, 3.0);
        EXPECT_DOUBLE_EQ(produto.MgLucro, 50.0);
        // On import, the item's main barcode also gets a row in the barcode table, tied to the new
        // product.
        EXPECT_EQ(linhas("SELECT ID_PRODUTO, COD_BARRAS FROM CAD_PRODUTOS_CODBARRAS"),
                  QStringList{QStringLiteral("%1|7899999999994").arg(produto.Codigo)});
    }
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty()); // no success message
    // An imported product leaves no entry in the operations log either.
    EXPECT_EQ(contar("LOG_OPERACOES"), 0);

    // The marker for "no barcode" is recognised in capitals and in small letters.
    for (const char* semGtin : {"SEM GTIN", "sem gtin"}) {
        TFrmCadProdutos dialogo;
        QVariantMap outro = item;
        outro["DESCRICAO"] = QStringLiteral("Item sem GTIN ") + semGtin;
        outro["CODIGO_BARRA"] = QString::fromLatin1(semGtin);
        dialogo.PrepararImportacao(outro);
        dialogo.btnImpConfirmarClick();
        ASSERT_EQ(dialogo.result(), QDialog::Accepted) << textosAvisos().join("\n").toStdString();
    }
    // One product with a barcode and two without: three products, but still the single barcode row
    // of the first.
    EXPECT_EQ(contar("CAD_PRODUTOS"), 3);
    EXPECT_EQ(contar("CAD_PRODUTOS_CODBARRAS"), 1);

    // Cancelled: nothing written, nothing returned.
    presenter.answerDialog([](QDialog& d) {
        static_cast<TFrmCadProdutos&>(d).btnImpCancelarClick();
        return QDialog::Rejected;
    });
    EXPECT_FALSE(TFrmCadProdutos::CadastrarParaImportacao(item).has_value());
    EXPECT_EQ(contar("CAD_PRODUTOS"), 3);

    // Through the entry point.
    QVariantMap ultimo = item;
    // Description and barcode are changed because the first import already stored the original
    // barcode, which a second product may not take.
    ultimo["DESCRICAO"] = QStringLiteral("Pelo ponto de entrada");
    ultimo["CODIGO_BARRA"] = QStringLiteral("7899999999987");
    presenter.answerDialog([](QDialog& d) {
        static_cast<TFrmCadProdutos&>(d).btnImpConfirmarClick();
        // The answer returned here is Rejected, yet the product comes back below: what counts is
        // what the confirm button did, not this value.
        return QDialog::Rejected;
    });
    const auto importado = TFrmCadProdutos::CadastrarParaImportacao(ultimo);
    ASSERT_TRUE(importado.has_value());
    EXPECT_EQ(valor("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = :P0", {importado->Codigo}), "Pelo ponto de entrada");
}

TEST_F(FrmCadProdutosTest, ReformaOficialPadraoEMarcacao)
{
    abrir();
    novoValido();
    // The reference stays valid because this test does not call abrir() again.
    auto& q = frm->QryCadastro;
    q.setValue("ID_NCM", "7318.15.00");
    // Setting the field from code does not leave the edit, so the exit handler is called directly.
    // It looks up the NCM, here written with dots, and fills both the label and the CUSTOM_
    // fields.
    frm->IDBEditDialog3Exit();
    EXPECT_EQ(frm->lblConfigReforma->text(), "Configuração oficial: 000 - Tributação integral");
    EXPECT_EQ(q.value("CUSTOM_ID_CST_IBS_CBS").toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_IBS_UF").toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_IBS_MUN").toDouble(), 0.05);
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_CBS").toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_IS").toDouble(), 0.5);
    EXPECT_FALSE(q.value("CUSTOM_CCLASS_TRIB").toString().isEmpty());

    // This NCM has no official configuration, so all the values set for the previous one must be
    // replaced by the defaults: 0.1, 0, 0.9 and 0.
    q.setValue("ID_NCM", "84715010");
    frm->IDBEditDialog3Exit();
    EXPECT_EQ(frm->lblConfigReforma->text(), "Este NCM usará configuração padrão: CST 000 - Tributação integral");
    EXPECT_TRUE(frm->lblConfigReforma->styleSheet().contains("blue"));
    EXPECT_EQ(q.value("CUSTOM_ID_CST_IBS_CBS").toInt(), 1);
    // Ties the id 1 checked above to the code 000 that the label shows.
    EXPECT_EQ(valor("SELECT CST_CODIGO FROM CAD_CST_IBS_CBS WHERE ID = 1"), "000");
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_IBS_UF").toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_IBS_MUN").toDouble(), 0);
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_CBS").toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_IS").toDouble(), 0);

    // Ticking keeps values already set; unticking applies at once.
    q.setValue("CUSTOM_ALIQ_CBS", 0.3);
    // The record already has a CST, so ticking only opens the rate edits and the 0.3 set by hand
    // survives.
    frm->chkPersonalizarReforma->click();
    EXPECT_TRUE(frm->chkPersonalizarReforma->isChecked());
    EXPECT_FALSE(frm->EditsAliquotaReforma.first()->isReadOnly());
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_CBS").toDouble(), 0.3);
    frm->chkPersonalizarReforma->click();
    EXPECT_TRUE(frm->EditsAliquotaReforma.first()->isReadOnly());
    // Unticking puts back the rate of the NCM's configuration, 0.9, over the 0.3, without waiting
    // for a save.
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_CBS").toDouble(), 0.9);

    // Ticking applies while the product has no CST of its own.
    q.setValue("CUSTOM_ID_CST_IBS_CBS", QVariant());
    q.setValue("CUSTOM_ALIQ_CBS", 0.3);
    // With the CST null there is nothing of the product's own to keep, so this time ticking does
    // replace 0.3 with 0.9.
    frm->chkPersonalizarReforma->click();
    EXPECT_DOUBLE_EQ(q.value("CUSTOM_ALIQ_CBS").toDouble(), 0.9);
    frm->ExecutarSalvar();
    ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
    EXPECT_EQ(linhas("SELECT REFORMA_PERSONALIZADA, CUSTOM_ID_CST_IBS_CBS, CUSTOM_ALIQ_CBS FROM CAD_PRODUTOS"),
              QStringList{"SIM|1|0.9"});

    // Browsing the list changes no value.
    executar("UPDATE CAD_PRODUTOS SET CUSTOM_ALIQ_CBS = 0.4, ID_NCM = '73181500'");
    // Changing the search text and clearing it makes the form read the list again and pass over
    // the row. The label must follow the new NCM while the stored rate stays.
    frm->EditPesq->setText("x");
    frm->EditPesq->clear();
    EXPECT_EQ(frm->lblConfigReforma->text(), "Configuração oficial: 000 - Tributação integral");
    EXPECT_DOUBLE_EQ(frm->QryCadastro.value("CUSTOM_ALIQ_CBS").toDouble(), 0.4);
    EXPECT_EQ(valor("SELECT CUSTOM_ALIQ_CBS FROM CAD_PRODUTOS"), "0.4");
}

TEST_F(FrmCadProdutosTest, SairDosPrecosCalculaACadeia)
{
    abrir();
    // Qt gives keyboard focus to widgets of the active window only. Without this, leaving an edit
    // would raise no focus event and the chain would not run.
    QApplication::setActiveWindow(frm.get());
    novoValido();
    // Types as a user would: the selection makes the text replace the old value, and moving the
    // focus to the description is what leaves the edit and starts the calculation.
    auto digitar = [&](QLineEdit* edit, const QString& texto) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
        frm->EditDescricao->setFocus();
    };
    digitar(frm->EditPrcCompra, "10,00");
    digitar(frm->EditMgCusto, "10");
    // Purchase price 10 plus 10 % gives a cost of 11; the 50 % margin below then gives 11 x 1.5 =
    // 16.5.
    EXPECT_DOUBLE_EQ(frm->QryCadastro.value("PRC_CUSTO").toDouble(), 11.0);
    digitar(frm->EditMgLucro, "50");
    EXPECT_DOUBLE_EQ(frm->QryCadastro.value("PRC_VENDA").toDouble(), 16.5);
    digitar(frm->EditPrecVenda, "15,00");
    // Typing the sale price runs the chain backwards: 15 / 11 - 1 is 36.3636 %, kept with four
    // decimals.
    EXPECT_DOUBLE_EQ(frm->QryCadastro.value("MG_LUCRO").toDouble(), 36.3636);
}

// The sale price is kept as the screens show it, two decimals rounded once by ABNT NBR 5891, whether
// typed with more or worked out by the chain; its margin follows the kept price. A weighed product's
// list shows its balance with three decimals, the others with two.
TEST_F(FrmCadProdutosTest, PrecoDeVendaGuardadoComoMostradoESaldoComAsCasasDaUnidade)
{
    // One way of reaching a sale price, with the price and margin expected in the table, written
    // as "price|margin".
    struct Caso
    {
        const char* nome;
        const char* custo;
        const char* margem; // typed after the cost; empty: the sale price is typed instead
        const char* venda;
        const char* guardado;
    };
    // 12,345 goes down to 12.34 and 12,375 up to 12.38, while 12,3551 lies past the half and goes
    // up to 12.36. Against a cost of 10 the margins are 23.4, 23.8 and 23.6. In the chain case,
    // 1.3542 x 2 = 2.7084 is kept as 2.71 and the typed margin stays at 100.
    const Caso casos[] = {
        {"typed 12,345 (a tie goes to the even cent)", "10,00", "", "12,345", "12.3400|23.4000"},
        {"typed 12,375 (a tie goes to the even cent)", "10,00", "", "12,375", "12.3800|23.8000"},
        {"typed 12,3551", "10,00", "", "12,3551", "12.3600|23.6000"},
        {"chain 1,3542 + 100 %", "1,3542", "100", "", "2.7100|100.0000"},
    };
    abrir();
    QApplication::setActiveWindow(frm.get());
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The numbered descriptions, Produto 1 to Produto 4, are how the queries and the balance
        // check further down find these rows.
        novoValido(QStringLiteral("Produto %1").arg(++n));
        auto digitar = [&](QLineEdit* edit, const QString& texto) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, texto);
            frm->EditDescricao->setFocus();
        };
        digitar(frm->EditPrecCusto, QString::fromUtf8(c.custo));
        // Tests the first character of the C string, so an empty margin selects the case where the
        // sale price is typed.
        if (*c.margem)
            digitar(frm->EditMgLucro, QString::fromUtf8(c.margem));
        else
            digitar(frm->EditPrecVenda, QString::fromUtf8(c.venda));
        frm->ExecutarSalvar();
        ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
        // The casts give texts with exactly four decimals, so the comparison would show any digits
        // left beyond the cents.
        EXPECT_EQ(linhas(QStringLiteral("SELECT CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                        "CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)) FROM CAD_PRODUTOS WHERE DESCRICAO = '%1'")
                             .arg(QStringLiteral("Produto %1").arg(n))),
                  QStringList{QString::fromUtf8(c.guardado)});
    }

    // Products 1 and 3 count as weighed for different reasons, the unit KG and the BALANCA flag,
    // and both show three decimals. Product 2 has neither and shows two.
    executar("UPDATE CAD_PRODUTOS SET UNIDADE = 'KG', ESTOQUESALDO = 8.745 WHERE DESCRICAO = 'Produto 1'");
    executar("UPDATE CAD_PRODUTOS SET UNIDADE = 'UN', ESTOQUESALDO = 10 WHERE DESCRICAO = 'Produto 2'");
    executar("UPDATE CAD_PRODUTOS SET UNIDADE = 'UN', BALANCA = 'SIM', ESTOQUESALDO = 9.8 WHERE DESCRICAO = 'Produto 3'");
    // The form is closed before another is opened, so that the list is read anew with the units
    // and balances just written.
    frm.reset();
    abrir();
    auto* modelo = frm->JvDBGrid1->dataModel();
    // The column positions are fixed here and in the loop, where 3 is the description. They must
    // follow any change in the order of the grid's columns.
    const int coluna = 5; // "Estoque"
    QStringList saldos;
    for (int r = 0; r < modelo->rowCount(); ++r)
        if (const QString descricao = modelo->data(modelo->index(r, 3), Qt::DisplayRole).toString(); descricao.startsWith("Produto "))
            saldos << descricao + "=" + modelo->data(modelo->index(r, coluna), Qt::DisplayRole).toString();
    // Sorting makes the comparison independent of the order in which the form lists the products.
    saldos.sort();
    EXPECT_EQ(saldos, (QStringList{"Produto 1=8,745", "Produto 2=10,00", "Produto 3=9,800", "Produto 4=0,00"}));
}

// The CFOP of a sale to a non-contributor of another state is typed in "Outros Dados" beside the
// two others, looked up among the sales CFOPs, saved with the product and shown again when it is
// edited.
TEST_F(FrmCadProdutosTest, CFOPDoNaoContribuinteDeOutroEstadoGravadoELido)
{
    abrir();
    novoValido(QStringLiteral("Parafuso para consumidor"));
    auto* edit = frm->findChild<QLineEdit*>(QStringLiteral("EditCfopForaNaoContribuinteDescricao"));
    ASSERT_NE(edit, nullptr);
    frm->IDBEditDialog7->Edit()->setFocus();
    QTest::keyClicks(frm->IDBEditDialog7->Edit(), QStringLiteral("6108"));
    // Checked while the focus is still in the code edit: the description has to appear as the code
    // is typed, not only on leaving.
    EXPECT_TRUE(edit->text().contains(QStringLiteral("não contribuinte"), Qt::CaseInsensitive)) << edit->text().toStdString();
    frm->ExecutarSalvar();
    ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
    const QString codigo = valor("SELECT CODIGO FROM CAD_PRODUTOS WHERE DESCRICAO = 'Parafuso para consumidor'");
    EXPECT_EQ(valor("SELECT CFOP_FORA_NAO_CONT FROM CAD_PRODUTOS WHERE CODIGO = :P0", {codigo}), "6108");

    // A new form proves that the value comes from the database. The edit pointer found above
    // belonged to the old form and must not be used from here on.
    abrir();
    ASSERT_TRUE(frm->QryCadastro.locate("CODIGO", codigo.toInt()));
    frm->ExecutarEditar();
    EXPECT_EQ(frm->IDBEditDialog7->text(), "6108");
    frm->IDBEditDialog7->Edit()->setFocus();
    // Empties the edit with the keyboard, selecting everything and deleting it, so the removal
    // takes the same path as a user's.
    QTest::keyClick(frm->IDBEditDialog7->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(frm->IDBEditDialog7->Edit(), Qt::Key_Backspace);
    frm->ExecutarSalvar();
    ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
    // COALESCE lets a cleared CFOP pass whether it is stored as null or as zero.
    EXPECT_EQ(valor("SELECT COALESCE(CFOP_FORA_NAO_CONT, 0) FROM CAD_PRODUTOS WHERE CODIGO = :P0", {codigo}), "0");
}

TEST_F(FrmCadProdutosTest, VendaDuranteAEdicaoSobreviveAoSalvar)
{
    // The last argument is the opening balance of 10, which the form loads before the sale takes
    // place.
    criarProduto(10, 1, "R10", "Cimento", 10);
    abrir();
    ASSERT_TRUE(frm->QryCadastro.locate("CODIGO", 10));
    frm->ExecutarEditar();
    ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efEdicao);
    // The balance cannot be typed during an edit; in this test it changes through the stock
    // controller alone.
    EXPECT_TRUE(frm->EditEstoqueAtual->isReadOnly());

    masterdata::TEstoqueController estoque(banco(), true, true);
    masterdata::TMovimentacaoEstoque saida;
    saida.ProdutoID = 10;
    saida.TipoMovimento = masterdata::TTipoMovimento::tmSaida;
    saida.SubtipoMovimento = masterdata::TSubtipoMovimento::stVenda;
    saida.Quantidade = 3;
    saida.UsuarioID = 1;
    // The sale goes to the database while the form still holds the record as it was loaded, with a
    // balance of 10.
    estoque.MovimentarEstoque(saida);
    ASSERT_EQ(valor("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10"), "7");

    frm->QryCadastro.setValue("DESCRICAO", "Cimento CP II");
    frm->ExecutarSalvar();
    ASSERT_EQ(frm->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
    // The balance must be 10 - 3 = 7. Writing back the loaded value would store 10 and undo the
    // sale. The movement date set by the sale must survive as well.
    EXPECT_EQ(linhas("SELECT DESCRICAO, ESTOQUESALDO, USUARIO_ULT_ALTERACAO, IIF(DT_ULT_MOVIMENTACAO = CURRENT_DATE, 'S', 'N') "
                     "FROM CAD_PRODUTOS WHERE CODIGO = 10"),
              QStringList{"Cimento CP II|7|1|S"});
}

// In the main window's tab, Tab goes round the register's own controls (never on to a tab bar),
// and F5 saves the product, also with the focus on the main window's tabs, instead of opening the
// point of sale.
TEST_F(FrmCadProdutosTest, NaAbaOTabFicaNoCadastroEOF5SalvaSemAbrirOPDV)
{
    // The register of screens is shared by the whole program, so entries left from elsewhere are
    // removed before this test adds its own.
    app::RegistroTelas().Limpar();
    app::RegistroTelas().Registrar<TFrmCadProdutos>(QStringLiteral("TFrmCadProdutos"));
    int pdv = 0;
    // Counts the attempts to open the point of sale. The lambda keeps a reference to the local
    // pdv, so it must not stay registered after the test ends.
    app::RegistroTelas().Registrar(QStringLiteral("TFrmPDV"), [&pdv](QWidget* dono) -> QWidget* {
        ++pdv;
        return new QDialog(dono);
    });
    // Clears the register on every way out, including an ASSERT that returns early. Declared after
    // pdv and before the window, it runs once the window is destroyed and while pdv still exists.
    struct Limpa { ~Limpa() { app::RegistroTelas().Limpar(); } } limpa;
    app::TfrmPrincipal janela;
    janela.AtualizarAcoes();
    auto* cadastro = dynamic_cast<TFrmCadProdutos*>(janela.AbrirFormularioEmAba(QStringLiteral("TFrmCadProdutos"), 0));
    ASSERT_NE(cadastro, nullptr);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // Until the window is active, QApplication::focusWidget() may be null, and the key helper
    // below sends its keys to that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    const auto tecla = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    // The first pass keeps the focus inside the register and walks round it with Tab; the second
    // puts it on the main window's tabs, outside the register.
    for (const bool focoNasAbas : {false, true}) {
        SCOPED_TRACE(focoNasAbas ? "foco nas abas da janela" : "foco no cadastro");
        cadastro->EditPesq->setFocus();
        tecla(Qt::Key_F2);
        ASSERT_EQ(cadastro->EstadoAtual(), app::TEstadoFormulario::efInclusao);
        cadastro->QryCadastro.setValue("DESCRICAO", focoNasAbas ? "Parafuso" : "Porca");
        cadastro->QryCadastro.setValue("ID_NCM", "73181500");
        auto* paginas = cadastro->findChild<QTabWidget*>(QStringLiteral("PageControl"));
        // The page must be the current one before the focus is set, because a widget on a hidden
        // page cannot take it.
        paginas->setCurrentWidget(cadastro->findChild<QWidget*>(QStringLiteral("tabOutrosDados")));
        cadastro->IDBEditDialog6->Edit()->setFocus();
        if (focoNasAbas) {
            janela.PageControl->tabBar()->setFocus();
        } else {
            // Sixty presses are meant to go round the controls more than once, and the position is
            // checked after each, so a single step out of the register or onto a tab bar fails
            // with its number.
            for (int vez = 0; vez < 60; ++vez) {
                tecla(Qt::Key_Tab);
                QWidget* foco = QApplication::focusWidget();
                ASSERT_TRUE(foco && cadastro->isAncestorOf(foco)) << vez;
                ASSERT_EQ(qobject_cast<QTabBar*>(foco), nullptr) << vez;
            }
        }
        tecla(Qt::Key_F5);
        // In both passes F5 must have saved the product, seen by the return to navigation, without
        // creating the point of sale.
        EXPECT_EQ(pdv, 0);
        EXPECT_EQ(cadastro->EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join("\n").toStdString();
    }
    EXPECT_EQ(contar("CAD_PRODUTOS"), 2);
}

} // namespace

namespace {

// A barcode with the length of a GTIN is a GTIN: its check digit is checked where it is typed. A
// shop's own code (short, or of the in-store ranges) is kept; the documents say "SEM GTIN" for it.
TEST_F(FrmCadProdutosTest, CodigoDeBarrasComTamanhoDeGTINConfereODigito)
{
    // The digit is worked out with weights 3 and 1 from the right. For 789123456789 the sum is 36
    // + 3 x 33 = 135, so the digit is 5 and the code ending in 0 is refused. 96385070 should end
    // in 4 and 17891234567893 in 2, which covers the lengths 13, 8 and 14. 12345 and SEM GTIN have
    // no such length and pass.
    const struct
    {
        const char* codigo;
        bool noGTIN;
        bool aceito;
    } casos[] = {
        {"7891234567890", false, false}, {"7891234567890", true, false}, {"96385070", true, false},
        {"17891234567893", false, false}, {"7891234567895", false, true}, {"96385074", true, true},
        {"17891234567892", false, true},  {"2000000000015", false, true}, {"12345", true, true},
        {"SEM GTIN", false, true},
    };
    abrir();
    // Running count of stored products: an accepted code raises it by one, and a refused one must
    // leave it as it is.
    int gravados = contar("CAD_PRODUTOS");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        presenter.clear();
        novoValido();
        if (c.noGTIN)
            frm->EditGTIN->setText(QString::fromLatin1(c.codigo));
        else
            frm->QryCadastro.setValue("CODIGO_BARRA", QString::fromLatin1(c.codigo));
        frm->ExecutarSalvar();
        if (c.aceito) {
            EXPECT_EQ(contar("CAD_PRODUTOS"), ++gravados) << textosAvisos().join('|').toStdString();
            // After an accepted save there is no open record to cancel, so the clean-up at the end
            // of the loop is skipped.
            continue;
        }
        // Fatal because first() on an empty list is invalid; it also requires that the refusal
        // gives exactly one message.
        ASSERT_EQ(textosAvisos().size(), 1);
        EXPECT_TRUE(textosAvisos().first().contains(QStringLiteral("não é um GTIN válido")))
            << textosAvisos().first().toStdString();
        EXPECT_TRUE(textosAvisos().first().contains(QString::fromLatin1(c.codigo)));
        EXPECT_EQ(contar("CAD_PRODUTOS"), gravados);
        frm->QryCadastro.cancel();
        frm->ExecutarCancelar();
    }
}

} // namespace
