// A product registered from a supplier's NF-e on the purchase screen ("Cadastrar") is sold at the
// checkout by the GTIN the user typed in the register: the point of sale's search finds it by that
// barcode once the purchase put it in stock.
#include "invoices/entrada/EntradaTestSupport.h"

#include "invoices/entrada/FrmNfeEntrada.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "pos/modulo/ModuloPDV.h"
#include "platform/ui/DataSet.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace tolv::test {
namespace {

// Posting asks SEFAZ whether the supplier cancelled the note, so the shop has its certificate and SEFAZ.
using ProdutoDaCompraNoPDVTest = EntradaSefazFixture;

TEST_F(ProdutoDaCompraNoPDVTest, GTINDigitadoNoCadastrarEAchadoNoPDV)
{
    // Only products with stock are listed at the checkout.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO' WHERE EMPRESA = 1"));
    for (const char* ncm : {"01012100", "23099090"})
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES (:P0, 'NCM')"), {QString::fromLatin1(ncm)});
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    invoices::TImportacaoCompraXML importacao(banco());
    const int compra = importacao.ImportarXMLArquivo(nota(kNotaFrete));
    ASSERT_GT(compra, 0) << caixas().join(QLatin1Char('\n')).toStdString();
    invoices::TFrmNfeEntrada frm;
    frm.show();
    frm.AbrirCompra(compra);

    // Each item's register: the GTIN box shows the item's barcode (none for "SEM GTIN"); the user
    // types the one on the package.
    struct Item
    {
        QString mostrado, digitado;
    };
    for (const Item& item : {Item{QString(), QStringLiteral("7891234567895")},
                             Item{QStringLiteral("7890000000017"), QStringLiteral("7896543210982")}}) {
        presenter.answerDialog([item](QDialog& d) {
            auto& cadastro = static_cast<masterdata::TFrmCadProdutos&>(d);
            EXPECT_EQ(cadastro.EditGTIN->text(), item.mostrado);
            cadastro.EditGTIN->setText(item.digitado);
            cadastro.btnImpConfirmarClick();
            return d.result();
        });
        frm.findChild<QPushButton*>(QStringLiteral("btnCadastrar"))->click();
    }
    ASSERT_TRUE(caixas().isEmpty()) << caixas().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT P.REFERENCIA, P.CODIGO_BARRA, B.COD_BARRAS FROM CAD_PRODUTOS P "
                                    "JOIN CAD_PRODUTOS_CODBARRAS B ON B.ID_PRODUTO = P.CODIGO ORDER BY P.CODIGO")),
              (QStringList{QStringLiteral("BZ-01|7891234567895|7891234567895"),
                           QStringLiteral("RC-20|7896543210982|7896543210982")}));

    // Recorded and posted: the stock enters.
    frm.findChild<QPushButton*>(QStringLiteral("btnGravar"))->click();
    presenter.answer(true);
    frm.findChild<QPushButton*>(QStringLiteral("btnConfirmarCompra"))->click();
    ASSERT_EQ(caixas(), QStringList{QStringLiteral("Compra - Nota de Entrada [XML]|Compra foi baixada.")});

    // Scanned at the checkout.
    pos::TModuloPDV pdv;
    const std::pair<QString, QString> leituras[] = {{QStringLiteral("7891234567895"), QStringLiteral("BZ-01|10")},
                                                    {QStringLiteral("7896543210982"), QStringLiteral("RC-20|15")},
                                                    {QStringLiteral("7890000000017"), QString()}};
    for (const auto& [codigo, achado] : leituras) {
        pdv.PesquisarProdutos(codigo);
        ui::DataSet& q = pdv.QryPesqProd();
        QStringList linhasAchadas;
        for (int linha = 0; linha < q.rowCount(); ++linha)
            linhasAchadas << q.value(linha, q.fieldIndex(QStringLiteral("REFERENCIA"))).toString() + QLatin1Char('|')
                                 + QString::number(q.value(linha, q.fieldIndex(QStringLiteral("ESTOQUESALDO"))).toDouble());
        EXPECT_EQ(linhasAchadas, achado.isEmpty() ? QStringList{} : QStringList{achado}) << codigo.toStdString();
    }
    frm.close();
}

} // namespace
} // namespace tolv::test
