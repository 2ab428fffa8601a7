#include "finance/FinanceiroFixture.h"

#include "app/principal/RegistroTelas.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/cartao/FrmBaixarCartao.h"
#include "finance/cartao/FrmBaixarCartaoLote.h"
#include "finance/cartao/FrmControleCartao.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tolv::test {
namespace {

using finance::TFrmBaixarCartao;
using finance::TFrmBaixarCartaoLote;
using finance::TFrmControleCartao;

// Three instalments to credit (100,00 with a fee of 2,00; 50,00 with 1,00; 30,00 with none) and
// bank account 3 of company 1.
class FrmControleCartaoTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        criarBanco(3, QStringLiteral("500"));
        int codigo = 0;
        for (auto [valor, tarifa, vencimento] : {std::tuple{100.0, 2.0, "2027-01-03"}, std::tuple{50.0, 1.0, "2027-01-02"},
                                                 std::tuple{30.0, 0.0, "2027-01-01"}}) {
            ++codigo;
            executar("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, DOCUMENTO, DATA, VENCIMENTO, VALOR, DESPESAS_CARTAO_VALOR, "
                     "ESPECIE, QUITADO) VALUES (:P0, 1, :P1, '2026-12-01', :P2, :P3, :P4, 'CARTAO CREDITO', 'NAO')",
                     {codigo, QStringLiteral("9/00%1").arg(codigo), vencimento, valor, tarifa});
        }
        presenter.clear();
    }

    QStringList dialogos() const
    {
        QStringList classes;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            if (d.className.startsWith(QLatin1String("tolv::finance::")))
                classes << d.className.mid(15);
        return classes;
    }
};

TEST_F(FrmControleCartaoTest, CtrlASelecionaTudoEBaixaEmLoteComAsSomas)
{
    TFrmControleCartao frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Controle de Cartão de Credito e Debito");
    ASSERT_EQ(frm.QryCartao.rowCount(), 3);
    EXPECT_EQ(frm.grdCartao->model()->headerData(0, Qt::Horizontal).toString(), "☑");

    QTest::keyClick(frm.grdCartao, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(frm.grdCartao->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(frm.CodigosSelecionados(), QList<int>({1, 2, 3}));

    QStringList somas;
    presenter.answerDialog([&](QDialog& d) {
        auto& lote = dynamic_cast<TFrmBaixarCartaoLote&>(d);
        somas << lote.edtQuantidade->text() << lote.edtValorBruto->text() << lote.edtTotalTaxas->text()
              << lote.edtValorLiquido->text() << lote.edtValorBanco->text() << lote.lblDiferenca->text();
        lote.cbConta->setCurrentIndex(0);
        lote.edtValorBanco->setText("170,00");
        presenter.answer(true); // the difference of -7,00
        lote.btnConfirmar->click();
        return d.result();
    });
    frm.btnBaixar->click();
    EXPECT_EQ(somas, QStringList({"3", "180,00", "3,00", "177,00", "177,00", "0,00"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM' AND LOTE_DOCUMENTO STARTING 'LOTE-'"), "3");
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "670");
    EXPECT_EQ(frm.QryCartao.rowCount(), 0);
    EXPECT_EQ(frm.QryHistorico.rowCount(), 3);

    // Reversing any row of the batch reverses the batch.
    frm.btnHistoricoClick();
    presenter.answer(true);
    frm.btnEstornar->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'NAO' AND LOTE_DOCUMENTO IS NULL"), "3");
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "500");
    EXPECT_EQ(frm.QryCartao.rowCount(), 3);
}

TEST_F(FrmControleCartaoTest, UmaLinhaAbreABaixaUnica)
{
    TFrmControleCartao frm;
    frm.show();
    frm.grdCartao->selectRow(0);
    QString liquido;
    presenter.answerDialog([&](QDialog& d) {
        auto& baixa = dynamic_cast<TFrmBaixarCartao&>(d);
        EXPECT_EQ(baixa.edtDocumento->text(), "9/001");
        baixa.CalcularLiquido();
        liquido = baixa.edtValorPago->text();
        baixa.cbConta->setCurrentIndex(0);
        QTest::keyClick(&d, Qt::Key_F4);
        return d.result();
    });
    frm.btnBaixar->click();
    EXPECT_EQ(dialogos().value(0), "TFrmBaixarCartao");
    EXPECT_EQ(liquido, "98,00");
    EXPECT_EQ(linhas("SELECT CODIGO, VALOR_PAGO FROM FIN_CARTAO WHERE QUITADO = 'SIM'"), QStringList({"1|98"}));
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "598");

    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    EXPECT_TRUE(registro.Registrada("TFrmControleCartao"));
}

} // namespace
} // namespace tolv::test
