// The point of sale's start-up registration: the toolbox's receipts show in its receipt window.
#include "app/UtilitariosTestSupport.h"
#include "app/impressao/FrmPDVPrint.h"
#include "app/principal/RegistroTelas.h"
#include "app/utilitarios/Utilitarios.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "pos/RegistroTelasPDV.h"

#include <gtest/gtest.h>

namespace {

class RegistroTelasPDVPrint : public tolv::test::UtilitariosFixture
{
protected:
    void TearDown() override
    {
        // The viewer is set through a free function and not held by the fixture, so it is emptied
        // here, or later tests in the same process could inherit it.
        tolv::app::DefinirVisualizadorPDV({});
        UtilitariosFixture::TearDown();
    }
};

TEST_F(RegistroTelasPDVPrint, ToolboxReceiptsOpenThePDVPrintWindow)
{
    tolv::app::TRegistroTelas registro;
    tolv::pos::RegistrarTelasPDV(registro);
    QString texto;
    // The text is copied while the dialog is open. If another window or none appears, texto stays
    // empty and both checks fail.
    presenter.answerDialog([&](QDialog& d) {
        if (auto* janela = dynamic_cast<tolv::app::TFrmPDVPrint*>(&d))
            texto = janela->Texto();
        return int(QDialog::Rejected);
    });
    tolv::app::TUtilitarios::ImprimirDiversos("SANGRIA", "Valor: 5,00");
    EXPECT_TRUE(texto.contains("Mercado Bom Preço Ltda\n")) << texto.toStdString();
    // The title must stand on its own line, two blank lines above the body.
    EXPECT_TRUE(texto.contains("\nSANGRIA\n\n\nValor: 5,00\n"));
}

} // namespace
