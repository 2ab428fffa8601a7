// The purchase entry tab: the administrator-only answer pages, the import from a picked file into
// the purchase page, and the list of the period.
#include "EntradaTestSupport.h"

#include "invoices/entrada/FrmNfeEntrada.h"
#include "invoices/entrada/ImportacaoCompraXML.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace tolv::test {
namespace {

using invoices::TFrmNfeEntrada;

class FrmNfeEntradaTest : public EntradaFixture
{
};

TEST_F(FrmNfeEntradaTest, SoOAdministradorVeAsRespostasEOCaminhoDoNSU)
{
    for (const int usuario : {1, 5}) {
        app::SessaoUsuario().EncerrarSessao();
        entrar(usuario);
        TFrmNfeEntrada frm;
        frm.show();
        const bool administrador = usuario == 1;
        EXPECT_EQ(!frm.findChild<QTabWidget*>(QStringLiteral("pgRespostas"))->isHidden(), administrador) << usuario;
        EXPECT_EQ(!frm.findChild<QPushButton*>(QStringLiteral("btnAtualizarNSU"))->isHidden(), administrador) << usuario;
        EXPECT_EQ(!frm.findChild<QPushButton*>(QStringLiteral("btnConsultaNSU"))->isHidden(), administrador) << usuario;
        EXPECT_FALSE(frm.findChild<QPushButton*>(QStringLiteral("btnBaixarChave"))->isHidden());
        frm.close();
    }
}

TEST_F(FrmNfeEntradaTest, ImportaXMLMostraACompraComItensEFaturas)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-72"), QStringLiteral("AGROPECUARIA"));
    transportadora(8, QStringLiteral("33.120.000/0001-84"));
    TFrmNfeEntrada frm;
    frm.show();
    presenter.answerPath(nota(kNotaFrete));
    frm.findChild<QPushButton*>(QStringLiteral("btnImportaXML"))->click();
    ASSERT_TRUE(caixas().isEmpty()) << caixas().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(frm.findChild<QLineEdit*>(QStringLiteral("edtNotaFiscal"))->text(), QStringLiteral("1234"));
    EXPECT_EQ(frm.findChild<QLineEdit*>(QStringLiteral("edtFornecedorNome"))->text(), QStringLiteral("AGROPECUARIA"));
    EXPECT_EQ(frm.findChild<QLineEdit*>(QStringLiteral("edtTransportadora"))->text(), QStringLiteral("8"));
    EXPECT_EQ(frm.QryEntradaItem.rowCount(), 2);
    frm.QryCtaPagar.fetchAll();
    EXPECT_EQ(frm.QryCtaPagar.rowCount(), 2);
    EXPECT_EQ(frm.QryFretePagar.rowCount(), 1);

    // The list of the period shows it; "Visualizar" opens it again.
    frm.findChild<QPushButton*>(QStringLiteral("btnConsulta"))->click();
    ASSERT_EQ(frm.QryConsultaEntrada.rowCount(), 1);
    EXPECT_EQ(frm.QryConsultaEntrada.value(QStringLiteral("NOTAFISCAL")).toString(), QStringLiteral("1234"));
    frm.AbrirConsultas(false);
    frm.findChild<QPushButton*>(QStringLiteral("btnVisualizar"))->click();
    EXPECT_EQ(frm.findChild<QStackedWidget*>(QStringLiteral("pgPrincipal"))->currentWidget()->objectName(),
              QStringLiteral("tabLancamento"));
    EXPECT_EQ(frm.QryEntradaItem.rowCount(), 2);
    frm.close();
}

} // namespace
} // namespace tolv::test
