/*
 * Runs the cash screen TFrmCaixa over shifts, movement lines, sales and rights written straight
 * into the test database, then reads back its fields, grids and notices. The rows go in before the
 * form is built, because the screen is expected to know the user's shift and list the open ones as
 * soon as it is shown. Notices collect in the fixture's shared presenter, so a test that compares
 * them clears it just before the clicks it wants to judge.
 */
#include "finance/FinanceiroFixture.h"

#include "app/principal/RegistroTelas.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/caixa/FrmCaixa.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tolv::test {
namespace {

using finance::TFrmCaixa;

class FrmCaixaTest : public FinanceiroFixture
{
protected:
    // Inserts one line into the given shift. The parameters are bound by name and :P1 appears
    // twice, so HISTORICO gets the same text as TIPO_MOVIMENTO; the reversal test depends on this
    // when it expects "ABERTURA" and "VENDA (ESTORNADO)" in the grid.
    void linha(int caixa, const char* tipo, const char* dc, const char* especie, double credito, double debito)
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                "VLR_CREDITO, VLR_DEBITO, EFETIVADO, HISTORICO) VALUES (:P0, 1, '2026-12-14', :P1, :P2, "
                                ":P3, :P4, :P5, 'SIM', :P1)"),
                 {caixa, tipo, dc, especie, credito, debito});
    }
};

TEST_F(FrmCaixaTest, SemCaixaProprioVeOutroTurnoEAbreCaixa)
{
    criarUsuario(6, QStringLiteral("joao"), QStringLiteral("outra"));
    // The shift belongs to user 6 while the session runs as user 5, so the screen can list it
    // without it being the user's own.
    executar("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, "
             "VLR_ABRE_CAIXA, STATUS) VALUES (31, 1, 6, 6, 'CAIXA02', '2026-12-14', '08:00:00', 50, 'ABERTO')");
    linha(31, "ABERTURA", "CREDITO", "DINHEIRO", 50, 0);
    linha(31, "A VISTA", "CREDITO", "DINHEIRO", 1200, 0);
    linha(31, "CARTÃO DÉBITO", "CREDITO", "C-DEBITO", 80, 0);
    linha(31, "PIX", "CREDITO", "PIX", 30, 0);
    linha(31, "SANGRIA", "DEBITO", "DINHEIRO", 0, 100);

    TFrmCaixa frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Caixa");
    // Zero stands for "no shift of one's own", and it decides the two buttons below: opening is
    // offered, closing is hidden.
    EXPECT_EQ(frm.IdCaixaUsuario(), 0);
    EXPECT_TRUE(frm.btnAbreCaixa->isVisibleTo(&frm));
    EXPECT_FALSE(frm.btnFecharCaixa->isVisibleTo(&frm));
    EXPECT_EQ(frm.cbxEmpresa->currentData().toInt(), 1);
    ASSERT_EQ(frm.LbCaixa->count(), 1);
    EXPECT_TRUE(frm.LbCaixa->itemText(0).startsWith("Nº 31 | 14/12/2026 | ")) << frm.LbCaixa->itemText(0).toStdString();
    EXPECT_TRUE(frm.LbCaixa->itemText(0).endsWith(" | CAIXA: ABERTO")) << frm.LbCaixa->itemText(0).toStdString();

    frm.LbCaixa->setCurrentIndex(0);
    // A combo box signals a change only when its index really changes, and the single item may
    // already be current, so the handler is called directly to fill the figures.
    frm.LbCaixaClick();
    // Cash is 50 + 1.200 - 100 = 1.150. Credits are 50 + 1.200 + 80 = 1.330, without the 30 of
    // PIX, and the balance is 1.330 - 100 = 1.230.
    EXPECT_EQ(frm.edtDinheiro->text(), "1.150,00");
    EXPECT_EQ(frm.edtCartao->text(), "80,00");
    EXPECT_EQ(frm.edtCredito->text(), "1.330,00");
    EXPECT_EQ(frm.edtDebito->text(), "100,00");
    EXPECT_EQ(frm.edtSaldo->text(), "1.230,00");
    EXPECT_EQ(frm.QryValoresCaixa.rowCount(), 4); // the PIX line is left out

    // Shift 31 is still selected here, yet the three operations look for the user's own shift and
    // refuse.
    presenter.clear();
    frm.btnSangria->click();
    frm.btnSuprimento->click();
    frm.btnFecharCaixa->click();
    const QStringList a = avisos();
    ASSERT_EQ(a.size(), 3);
    for (const QString& aviso : a)
        EXPECT_TRUE(aviso.endsWith("|Nenhum caixa aberto encontrado.")) << aviso.toStdString();

    // The caption names what the next click will show, not what is listed now. After the first
    // click the closed shifts are listed, and there are none.
    frm.btnCaixaAbreFecha->click();
    EXPECT_EQ(frm.btnCaixaAbreFecha->text(), "Mostrar Caixa Aberto");
    EXPECT_EQ(frm.LbCaixa->count(), 0);
    frm.btnCaixaAbreFecha->click();
    EXPECT_EQ(frm.btnCaixaAbreFecha->text(), "Mostrar Caixa Fechados");

    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    EXPECT_TRUE(registro.Registrada("TFrmCaixa"));
}

TEST_F(FrmCaixaTest, CaixaProprioMostraFechaCaixa)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    // The opening value stands both in the shift's row and in this line, and the balance expected
    // below is 100,00, not 200,00.
    linha(20, "ABERTURA", "CREDITO", "DINHEIRO", 100, 0);
    TFrmCaixa frm;
    frm.show();
    EXPECT_EQ(frm.IdCaixaUsuario(), 20);
    EXPECT_EQ(frm.IdCaixaSelecionado(), 20);
    EXPECT_FALSE(frm.btnAbreCaixa->isVisibleTo(&frm));
    EXPECT_TRUE(frm.btnFecharCaixa->isVisibleTo(&frm));
    EXPECT_EQ(frm.edtSaldo->text(), "100,00");
}

// A sale's line reversed in its own shift stays listed, named as reversed, with no figure: the
// grid's columns add up to the balance.
TEST_F(FrmCaixaTest, AReversedLineIsListedAsReversedAndAddsNothing)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    linha(20, "ABERTURA", "CREDITO", "DINHEIRO", 100, 0);
    linha(20, "VENDA", "CREDITO", "DINHEIRO", 100, 0);
    // The reversal only sets a flag: the line keeps its credit of 100 in the table, so it is the
    // screen's query that must blank the figure and add the suffix to the history.
    executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET ESTORNADO = 'SIM' WHERE TIPO_MOVIMENTO = 'VENDA'"));
    TFrmCaixa frm;
    frm.show();
    EXPECT_EQ(frm.edtSaldo->text(), "100,00");
    ASSERT_EQ(frm.QryValoresCaixa.rowCount(), 2);
    core::Currency soma;
    QStringList historicos;
    for (int i = 0; i < frm.QryValoresCaixa.rowCount(); ++i) {
        // value() reads the current row, so the cursor has to move before the amounts and the
        // history are taken.
        frm.QryValoresCaixa.setCurrentRow(i);
        soma += core::Currency::fromDouble(frm.QryValoresCaixa.value(QStringLiteral("VLR_CREDITO")).toDouble())
                - core::Currency::fromDouble(frm.QryValoresCaixa.value(QStringLiteral("VLR_DEBITO")).toDouble());
        historicos << frm.QryValoresCaixa.value(QStringLiteral("HISTORICO")).toString();
    }
    // The opening gives 100 and the reversed sale 0, the same 100,00 that the balance field shows.
    // A sum of 200 would mean the grid still carries the reversed credit.
    EXPECT_EQ(soma, core::Currency(100));
    EXPECT_EQ(historicos, (QStringList{"ABERTURA", "VENDA (ESTORNADO)"}));
}

// A user without the cash operations' right is told so, naming the screen and the right, before
// any shift is looked for; with the right and no shift, the shift is what is missing.
TEST_F(FrmCaixaTest, SangriaESuprimentoSemODireitoDizemODireitoAntesDoCaixa)
{
    // No shift is created in this test, so both reasons to refuse are present at once and the
    // notices reveal which one is checked first.
    executar("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = 'NAO', PERMISSAO_INCLUIR = 'NAO', "
             "PERMISSAO_EDITAR = 'NAO', PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5 AND IDFORMULARIO = "
             "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'fcFinCaixa')");
    TFrmCaixa frm;
    frm.show();
    presenter.clear();
    frm.btnSangria->click();
    frm.btnSuprimento->click();
    frm.btnFecharCaixa->click();
    // The %1 takes the name of the right: the withdrawal and the supply ask for "Incluir", closing
    // the shift asks for "Alterar".
    const QString pede = QStringLiteral(" na tela \"Operações de Caixa\".\nEssa ação pede o direito \"%1\" da tela: "
                                        "peça-o a um administrador no Cadastro de Usuário.");
    const QStringList a = avisos();
    ASSERT_EQ(a.size(), 3) << a.join('\n').toStdString();
    EXPECT_TRUE(a[0].endsWith("|Você não tem permissão para fazer uma sangria" + pede.arg("Incluir"))) << a[0].toStdString();
    EXPECT_TRUE(a[1].endsWith("|Você não tem permissão para fazer um suprimento" + pede.arg("Incluir"))) << a[1].toStdString();
    EXPECT_TRUE(a[2].endsWith("|Você não tem permissão para fechar o caixa" + pede.arg("Alterar"))) << a[2].toStdString();
}

// "Vendas Realizadas" lists a customer's return as a return, its value subtracting, beside a sale.
TEST_F(FrmCaixaTest, AReturnIsListedAsAReturnWithItsValueSubtracting)
{
    criarCaixa(20, "CAIXA01", QDate(2026, 12, 14), "100");
    // Both rows store a positive TOTAL_NF of 100 and differ only in code and OPERACAO, so the
    // minus sign expected for the return has to come from the query.
    for (const auto& [codigo, operacao] : {std::pair{1, "SAIDA"}, std::pair{2, "ENTRADA"}})
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, EMISSAO, STATUS, OPERACAO, TOTAL_NF) "
                                "VALUES (:P0, 1, 20, '2026-12-14', 'FATURADO', :P1, 100)"),
                 {codigo, QString::fromLatin1(operacao)});
    TFrmCaixa frm;
    frm.show();
    frm.BtnVendasRealizaClick();
    ASSERT_EQ(frm.QryVendasRealizadas.rowCount(), 2);
    QStringList linhas;
    for (int i = 0; i < 2; ++i) {
        frm.QryVendasRealizadas.setCurrentRow(i);
        linhas << frm.QryVendasRealizadas.value(QStringLiteral("TIPO")).toString() + QLatin1Char('|')
                      + QString::number(frm.QryVendasRealizadas.value(QStringLiteral("TOTAL_NF")).toDouble());
    }
    // The comparison covers the order too: the sale with code 1 comes first, then the return with
    // code 2.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("VENDA|100"), QStringLiteral("DEVOLUÇÃO|-100")}));
}

} // namespace
} // namespace tolv::test
