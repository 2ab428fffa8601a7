// The sale screen's dialogs: the CPF/CNPJ check, the seller list and the price look-up.
#include "pos/PDVFixture.h"

#include "platform/ui/DataSet.h"
#include "pos/dialogos/FrmBuscaPreco.h"
#include "pos/dialogos/FrmCPFCNPJ.h"
#include "pos/dialogos/FrmConsVendedor.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tolv::test {
namespace {

using DialogosPDVTest = PDVFixture;

// Return starts the check, and the number of digits picks the rule: 11 are checked as a CPF, 14 as
// a CNPJ, and 12345 is refused as neither. Nothing typed, or 0000, is accepted as no document. The
// refused CPF and CNPJ differ from the accepted ones only in the last check digit: for 529982247-2
// the weighted sum is 347, which leaves 6 over 11, so the digit must be 11 - 6 = 5 and a 6 fails.
TEST_F(DialogosPDVTest, DocumentIsCheckedBeforeItIsAccepted)
{
    const struct
    {
        const char* texto;
        bool aceito;
        const char* documento;
        const char* aviso; // "title|message"
    } casos[] = {
        {"", true, "", nullptr},
        {"0000", true, "", nullptr},
        {"12345", false, "", "Informar Documento.|Documento informado não é CPF ou CNPJ."},
        {"52998224725", true, "52998224725", nullptr},
        {"52998224726", false, "", "Informar CPF.|CPF inválido."},
        {"11222333000181", true, "11222333000181", nullptr},
        {"11222333000180", false, "", "Informar CNPJ.|CNPJ inválido."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        presenter.clear();
        pos::TFrmCPFCNPJ dialogo;
        dialogo.show();
        QTest::keyClicks(dialogo.EditDocumento, QLatin1String(c.texto));
        QTest::keyClick(dialogo.EditDocumento, Qt::Key_Return);
        EXPECT_EQ(dialogo.result() == QDialog::Accepted, c.aceito);
        // A refused document leaves the dialog open, so that it can be corrected there.
        EXPECT_EQ(dialogo.isVisible(), !c.aceito);
        // After a refusal the document is not looked at; the table's text for those cases is only
        // a filler.
        if (c.aceito)
            EXPECT_EQ(dialogo.Documento(), QLatin1String(c.documento));
        EXPECT_EQ(avisos(), c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList());
    }
    // only digits, at most 14
    pos::TFrmCPFCNPJ dialogo;
    // The dot and the letter are dropped, which leaves 17 digits; the field stops at the
    // fourteenth.
    QTest::keyClicks(dialogo.EditDocumento, QStringLiteral("12.a345678901234567"));
    EXPECT_EQ(dialogo.EditDocumento->text(), QStringLiteral("12345678901234"));
}

TEST_F(DialogosPDVTest, SellerListTakesTheRowUnderTheCursorHoweverItCloses)
{
    // PEDREIRO also begins with PE but is no VENDEDOR, so the count of two rows below fails if the
    // list stops filtering by classification.
    for (const auto& [codigo, nome, classe] : {std::tuple{3, "PEDRO", "VENDEDOR"}, std::tuple{4, "PAULA", "VENDEDOR"},
                                               std::tuple{5, "PEDRITA", "VENDEDOR"}, std::tuple{6, "PEDREIRO", "ENTREGADOR"}})
        inserir(QStringLiteral("CAD_COLABORADOR"), {{"CODIGO", codigo}, {"NOME", nome}, {"CLASSIFICACAO", classe}});

    pos::TFrmConsVendedor dialogo;
    // The code is set before the search, which places the cursor on that seller's row.
    dialogo.idVendedor = 3;
    dialogo.Pesquisar();
    dialogo.show();
    EXPECT_EQ(dialogo.QryVendedor().value(QStringLiteral("NOME")).toString(), QStringLiteral("PEDRO"));
    QTest::keyClicks(dialogo.edtLoc, QStringLiteral("pe"));
    EXPECT_EQ(dialogo.edtLoc->text(), QStringLiteral("PE"));
    ASSERT_EQ(dialogo.QryVendedor().rowCount(), 2); // PEDRITA, PEDRO
    // PEDRITA comes first in the narrowed list, yet the cursor is still on PEDRO, the seller
    // chosen before.
    EXPECT_EQ(dialogo.QryVendedor().value(QStringLiteral("NOME")).toString(), QStringLiteral("PEDRO"));
    // The arrow is pressed in the search field and moves the list's cursor from PEDRO up to
    // PEDRITA. Escape then takes that row, as a confirmation would.
    QTest::keyClick(dialogo.edtLoc, Qt::Key_Up);
    QTest::keyClick(dialogo.edtLoc, Qt::Key_Escape);
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.idVendedor, 5);
    EXPECT_EQ(dialogo.vNome, QStringLiteral("PEDRITA"));

    // With no row to take, closing must replace the earlier seller 3 by code 0 and no name, not
    // leave it in place.
    pos::TFrmConsVendedor vazio;
    vazio.idVendedor = 3;
    vazio.Pesquisar();
    vazio.show();
    QTest::keyClicks(vazio.edtLoc, QStringLiteral("X"));
    QTest::keyClick(vazio.edtLoc, Qt::Key_Return);
    EXPECT_EQ(vazio.idVendedor, 0);
    EXPECT_EQ(vazio.vNome, QString());
}

// The search follows each change of the text, and the labels show the product found or go blank.
TEST_F(DialogosPDVTest, PriceLookUpShowsTheFirstActiveProduct)
{
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 100}, {"EMPRESA", 1}, {"REFERENCIA", "ARROZ5"},
                                             {"DESCRICAO", "ARROZ TIPO 1 5KG"}, {"PRC_VENDA", 1234.5}, {"ATIVO", "SIM"}});
    inserir(QStringLiteral("CAD_PRODUTOS"), {{"CODIGO", 101}, {"EMPRESA", 1}, {"REFERENCIA", "ACUCAR"},
                                             {"DESCRICAO", "ACUCAR 1KG"}, {"PRC_VENDA", 4.0}, {"ATIVO", "NAO"}});
    // Bar codes live in a table of their own, tied to the product by ID_PRODUTO, so finding one
    // goes through that link.
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID_PRODUTO", 100}, {"COD_BARRAS", "7891234567895"}});
    pos::TFrmBuscaPreco dialogo;
    dialogo.show();
    QTest::keyClicks(dialogo.EdtProduto, QStringLiteral("arr"));
    EXPECT_EQ(dialogo.EdtProduto->text(), QStringLiteral("ARR"));
    EXPECT_EQ(dialogo.lblCodigo->text(), QStringLiteral("100 - ARROZ TIPO 1 5KG"));
    EXPECT_EQ(dialogo.LblPreco->text(), QStringLiteral("R$ 1.234,50"));
    // Delete empties the whole field and the labels with it; with the cursor at the end, a plain
    // line edit would have removed nothing.
    QTest::keyClick(dialogo.EdtProduto, Qt::Key_Delete);
    EXPECT_EQ(dialogo.EdtProduto->text(), QString());
    EXPECT_EQ(dialogo.lblCodigo->text(), QString());
    // The first five digits of the bar code are enough to find the product.
    QTest::keyClicks(dialogo.EdtProduto, QStringLiteral("78912"));
    EXPECT_EQ(dialogo.lblCodigo->text(), QStringLiteral("100 - ARROZ TIPO 1 5KG"));
    // ACU matches product 101 by reference and description, but its ATIVO is NAO. The labels must
    // go blank and not keep the product of the search before.
    dialogo.EdtProduto->setText(QStringLiteral("ACU")); // inactive
    EXPECT_EQ(dialogo.lblCodigo->text(), QString());
    EXPECT_EQ(dialogo.LblPreco->text(), QString());
}

} // namespace
} // namespace tolv::test
