// The payment-term register: the defaults of a new term, its instalment days stored under the
// generated code and listed by days, and a day row being typed on save and on cancel.
#include "FinanceiroFixture.h"

#include "masterdata/financeiro/FrmCadFormaPagto.h"
#include "platform/ui/DataControls.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace tolv;
using masterdata::TFrmCadFormaPagto;

namespace {

class FrmCadFormaPagtoTest : public test::FinanceiroFixture
{
protected:
    // A day typed in a new row: the first one of a term by entering "Dias", the next after
    // "Incluir".
    void dia(TFrmCadFormaPagto& frm, const char* dias)
    {
        if (frm.QryDias.isEmpty()) {
            QApplication::setActiveWindow(&frm);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
            frm.EditDias->setFocus();
        } else {
            frm.btnIncluirDiaClick();
        }
        ASSERT_TRUE(frm.QryDias.isEditing());
        QTest::keyClicks(frm.EditDias, dias);
    }

    // The screen shown in the active window, a new term with its name typed.
    void novoPrazo(TFrmCadFormaPagto& frm, const char* nome)
    {
        frm.show();
        QApplication::setActiveWindow(&frm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        frm.ExecutarNovo();
        QTest::keyClicks(frm.EditNome, nome);
        frm.QryCadastro.setValue("TIPO_PAGAMENTO", QStringLiteral("FPCREDITOLOJA"));
    }

    QStringList diasListados(TFrmCadFormaPagto& frm)
    {
        QStringList dias;
        for (int r = 0; r < frm.QryDias.rowCount(); ++r)
            dias << frm.QryDias.value(r, frm.QryDias.fieldIndex("DIAS")).toString();
        return dias;
    }
};

TEST_F(FrmCadFormaPagtoTest, DiasDeUmNovoPrazoGravadosSobOCodigoGerado)
{
    executar("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (7, 'A VISTA')");
    TFrmCadFormaPagto frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Cadastro Forma de Pagamento");
    frm.ExecutarNovo();
    QTest::keyClicks(frm.EditNome, "30/60/90");
    frm.QryCadastro.setValue("TIPO_PAGAMENTO", QStringLiteral("FBOLETO"));
    ASSERT_TRUE(frm.EntrarPrazos());
    const int codigo = frm.QryCadastro.value("CODIGO").toInt();
    EXPECT_GT(codigo, 7);
    // Written once to give its days a key, the term is still being included.
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);

    dia(frm, "90");
    frm.PostarDia();
    dia(frm, "30");
    frm.PostarDia();
    dia(frm, "60"); // still being typed: written by the save
    presenter.clear();
    frm.ExecutarSalvar();
    ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
    // The new term is told as included, under the register's name.
    EXPECT_EQ(textosAvisos(), QStringList{"Registro incluído com sucesso!"});
    EXPECT_EQ(titulosDasMensagens(), QStringList{"Cadastro Forma de Pagamento"});
    EXPECT_EQ(linhas("SELECT CODIGO, DIAS FROM CAD_FORMAPAGTODIAS ORDER BY ID"),
              (QStringList{QString("%1|90").arg(codigo), QString("%1|30").arg(codigo), QString("%1|60").arg(codigo)}));
    EXPECT_EQ(linhas("SELECT NOME, ACRESCIMO, ARREDONDAR, ARRED_SN, ATIVO, IIF(DATA_CADASTRO = CURRENT_DATE, 'hoje', 'x') "
                     "FROM CAD_FORMAPAGTO WHERE CODIGO = :P0",
                     {codigo}),
              QStringList{"30/60/90|0|P|NAO|SIM|hoje"});
    // Written on entering the days, then changed by the save.
    EXPECT_EQ(operacoes(), (QStringList{QString("Tabela:CAD_FORMAPAGTO Op:INSERT ID:%1").arg(codigo),
                                        QString("Tabela:CAD_FORMAPAGTO Op:UPDATE ID:%1").arg(codigo)}));

    ASSERT_TRUE(frm.QryCadastro.locate("CODIGO", codigo));
    EXPECT_EQ(diasListados(frm), (QStringList{"30", "60", "90"}));
    ASSERT_TRUE(frm.QryCadastro.locate("CODIGO", 7));
    EXPECT_TRUE(diasListados(frm).isEmpty());
}

// As the user does it with the mouse: "Incluir", the days typed, "Incluir" again for the next row
// (one day of 1), then "Salvar"; then a row chosen in the grid, its days typed over and saved.
TEST_F(FrmCadFormaPagtoTest, DiasDigitadosComIncluirEEdicaoSaoGravados)
{
    TFrmCadFormaPagto frm;
    ASSERT_NO_FATAL_FAILURE(novoPrazo(frm, "30 E 1"));
    for (const char* dias : {"30", "1"}) {
        QTest::mouseClick(frm.btnIncluirDia, Qt::LeftButton);
        ASSERT_TRUE(frm.QryDias.isEditing());
        frm.EditDias->selectAll();
        QTest::keyClicks(frm.EditDias, dias);
    }
    QTest::mouseClick(frm.btnIncluirDia, Qt::LeftButton);
    frm.btnExcluirDia->click(); // the third row, left empty, is dropped
    frm.ExecutarSalvar();
    ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
    EXPECT_EQ(linhas("SELECT DIAS FROM CAD_FORMAPAGTODIAS ORDER BY ID"), (QStringList{"30", "1"}));

    frm.ExecutarEditar();
    ASSERT_TRUE(frm.QryDias.locate("DIAS", 30));
    frm.EditDias->setFocus();
    frm.EditDias->selectAll();
    QTest::keyClicks(frm.EditDias, "45");
    frm.ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT DIAS FROM CAD_FORMAPAGTODIAS ORDER BY ID"), (QStringList{"45", "1"}));
}

// A new term typed the natural way, by mouse and by keys: each day typed in "Dias" and added with
// "Incluir" (a click) or Enter, then F5. Every day typed is stored, the row "Incluir" started last
// and left empty is not stored as a 0-day instalment, and "Incluir" with nothing typed says so and
// adds nothing.
TEST_F(FrmCadFormaPagtoTest, DiasDigitadosEIncluidosComMouseOuTeclado)
{
    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "teclado");
        executar("DELETE FROM CAD_FORMAPAGTODIAS");
        executar("DELETE FROM CAD_FORMAPAGTO");
        presenter.clear();
        TFrmCadFormaPagto frm;
        ASSERT_NO_FATAL_FAILURE(novoPrazo(frm, "30/60/90"));
        const auto incluir = [&] {
            if (mouse)
                QTest::mouseClick(frm.btnIncluirDia, Qt::LeftButton);
            else
                QTest::keyClick(frm.EditDias, Qt::Key_Return);
        };
        if (mouse)
            QTest::mouseClick(frm.EditDias, Qt::LeftButton);
        else
            frm.EditDias->setFocus(); // as Tab brings it
        incluir(); // nothing typed yet
        EXPECT_EQ(textosAvisos(), QStringList{TFrmCadFormaPagto::MensagemDiaVazio()});
        for (const char* dias : {"30", "60", "90"}) {
            QTest::keyClicks(frm.EditDias, dias);
            incluir();
        }
        incluir(); // the row started last is still empty
        EXPECT_EQ(textosAvisos(), (QStringList{TFrmCadFormaPagto::MensagemDiaVazio(), TFrmCadFormaPagto::MensagemDiaVazio()}));
        QTest::keyClick(frm.EditDias, Qt::Key_F5);
        ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao) << textosAvisos().join(" / ").toStdString();
        EXPECT_EQ(linhas("SELECT F.NOME, D.DIAS FROM CAD_FORMAPAGTODIAS D JOIN CAD_FORMAPAGTO F ON F.CODIGO = D.CODIGO "
                         "ORDER BY D.ID"),
                  (QStringList{"30/60/90|30", "30/60/90|60", "30/60/90|90"}));
        EXPECT_EQ(diasListados(frm), (QStringList{"30", "60", "90"}));
    }
}

TEST_F(FrmCadFormaPagtoTest, DiaPendenteDescartadoAoCancelar)
{
    executar("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (7, 'A PRAZO')");
    executar("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (7, 30)");
    TFrmCadFormaPagto frm;
    frm.show();
    ASSERT_TRUE(frm.QryCadastro.locate("CODIGO", 7));
    frm.ExecutarEditar();
    ASSERT_TRUE(frm.EntrarPrazos());
    dia(frm, "45");
    presenter.answer(true);
    frm.ExecutarCancelar();
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
    EXPECT_FALSE(frm.QryDias.isEditing());
    EXPECT_EQ(linhas("SELECT DIAS FROM CAD_FORMAPAGTODIAS"), QStringList{"30"});
    EXPECT_EQ(diasListados(frm), QStringList{"30"});
}

TEST_F(FrmCadFormaPagtoTest, NomeVazioRecusadoAoEntrarNosPrazosEAoSalvar)
{
    TFrmCadFormaPagto frm;
    frm.show();
    frm.ExecutarNovo();
    EXPECT_FALSE(frm.EntrarPrazos());
    frm.ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), (QStringList{"Erro ao salvar registro: Descrição obrigatória!",
                                           "Erro ao salvar registro: Descrição obrigatória!"}));
    EXPECT_EQ(contar("CAD_FORMAPAGTO"), 0);
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
}

// A term without its kind of payment is refused in words naming the field, on entering its days
// and on saving, and nothing is written; with one it is saved.
TEST_F(FrmCadFormaPagtoTest, TipoDePagamentoVazioRecusado)
{
    TFrmCadFormaPagto frm;
    frm.show();
    frm.ExecutarNovo();
    frm.QryCadastro.setValue("NOME", QStringLiteral("A PRAZO"));
    EXPECT_FALSE(frm.EntrarPrazos());
    frm.ExecutarSalvar();
    const QString recusa = QStringLiteral("Erro ao salvar registro: ") + TFrmCadFormaPagto::MensagemTipoVazio();
    EXPECT_EQ(textosAvisos(), (QStringList{recusa, recusa}));
    EXPECT_EQ(contar("CAD_FORMAPAGTO"), 0);
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);

    presenter.clear();
    frm.QryCadastro.setValue("TIPO_PAGAMENTO", QStringLiteral("FPCREDITOLOJA"));
    frm.ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"Registro incluído com sucesso!"});
    EXPECT_EQ(linhas("SELECT NOME, TIPO_PAGAMENTO FROM CAD_FORMAPAGTO"), QStringList{"A PRAZO|FPCREDITOLOJA"});
}

// A percentage out of its range is refused in words and nothing is written.
TEST_F(FrmCadFormaPagtoTest, PercentuaisForaDaFaixaRecusados)
{
    const struct
    {
        const char* coluna;
        double valor;
        const char* mensagem; // nullptr: saved
    } casos[] = {{"DESCONTO", 150, "Erro ao salvar registro: O Desconto % deve estar entre 0 e 100."},
                 {"DESCONTO", -1, "Erro ao salvar registro: O Desconto % deve estar entre 0 e 100."},
                 {"ACRESCIMO", -5, "Erro ao salvar registro: O Acréscimo % não pode ser negativo."},
                 {"DESCONTO", 100, nullptr}};
    int gravadas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        TFrmCadFormaPagto frm;
        frm.show();
        presenter.clear();
        frm.ExecutarNovo();
        frm.QryCadastro.setValue("NOME", QStringLiteral("PRAZO %1").arg(gravadas));
        frm.QryCadastro.setValue("TIPO_PAGAMENTO", QStringLiteral("FPDINHEIRO"));
        frm.QryCadastro.setValue(QString::fromLatin1(c.coluna), c.valor);
        frm.ExecutarSalvar();
        if (c.mensagem) {
            EXPECT_EQ(textosAvisos(), QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_EQ(contar("CAD_FORMAPAGTO"), gravadas);
        } else {
            EXPECT_EQ(contar("CAD_FORMAPAGTO"), ++gravadas);
        }
    }
}

} // namespace
