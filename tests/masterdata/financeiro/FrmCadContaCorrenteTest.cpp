// The bank-account register: the boleto settings filled from the account on the first entry and
// edited afterwards, the account and its settings saved together or not at all (the typing kept),
// the balance following the initial balance, and the list of the selected company only.
#include "FinanceiroFixture.h"

#include "app/utilitarios/Utilitarios.h"
#include "masterdata/financeiro/FrmCadContaCorrente.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace tolv;
using masterdata::TFrmCadContaCorrente;

namespace {

// Exercises the bank-account form against a real database: a helper types a new account, the
// settings are opened over it, and one save must write both rows. The checks then read the tables,
// the operation log, the form state and the two datasets, so a save is judged by what was stored
// and by what stays on screen. A check constraint added on the settings table makes the second
// write fail on demand. The remaining tests cover the balance arithmetic, the company filter and
// the static function that supplies the settings row's code.
class FrmCadContaCorrenteTest : public test::FinanceiroFixture
{
protected:
    // Looks the widget up by its Qt object name; the name must match exactly, since findChild
    // returns null otherwise and the tests use the result directly.
    QLineEdit* campo(TFrmCadContaCorrente& frm, const char* nome) { return frm.findChild<QLineEdit*>(nome); }

    // A new account typed as a user does: bank 341, branch 1234-5, account 98765-0, the holder.
    void novaConta(TFrmCadContaCorrente& frm, const char* correntista = "MERCADO BOM PRECO")
    {
        frm.show();
        frm.ExecutarNovo();
        // A failed ASSERT leaves just this helper: the calling test is marked as failed but goes
        // on running.
        ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
        EXPECT_EQ(frm.focusWidget(), frm.IDBEditBanco->Edit());
        QTest::keyClicks(frm.IDBEditBanco->Edit(), "341");
        QTest::keyClicks(campo(frm, "EditAgencia"), "1234");
        QTest::keyClicks(campo(frm, "EditAgenciaDig"), "5");
        QTest::keyClicks(campo(frm, "EditConta"), "98765");
        QTest::keyClicks(campo(frm, "EditContaDig"), "0");
        QTest::keyClicks(frm.EditCorrentista, correntista);
    }

    QString saldos(int conta)
    {
        // Gives "initial|balance" as one text. value(0) yields an empty string when no row
        // matches, so a missing account shows up as a failed comparison, not an out-of-range
        // access.
        return linhas("SELECT SALDOINICIAL, SALDO FROM CONTA_CORRENTE WHERE CODIGO = :P0", {conta}).value(0);
    }
};

TEST_F(FrmCadContaCorrenteTest, ConfiguracaoDeBoletoCriadaNaPrimeiraEntradaEEditadaDepois)
{
    TFrmCadContaCorrente frm;
    novaConta(frm);
    EXPECT_EQ(frm.EditBancoNome->text(), "ITAU");
    frm.AbrirConfiguracaoBoleto();
    // No settings row exists yet for this account, so opening the settings must start an insert;
    // the second half of the test expects Edit at the same point.
    ASSERT_EQ(frm.QryBoleto.state(), ui::DataSetState::Insert);
    frm.ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"Registro incluído com sucesso!"});
    const int conta = frm.CodigoAtual();
    // One line is expected for the whole save: the account is logged, while its settings row adds
    // no entry of its own.
    EXPECT_EQ(operacoes(), QStringList{QString("Tabela:CONTA_CORRENTE Op:INSERT ID:%1").arg(conta)});
    EXPECT_EQ(linhas("SELECT EMPRESA, BANCO, AGENCIA, AGENCIA_DIG, CTA_CORRENTE, CTA_CORRENTE_DIG, NOME_CORRENTISTA, "
                     "ATIVO FROM CONTA_CORRENTE"),
              QStringList{"1|341|1234|5|98765|0|MERCADO BOM PRECO|SIM"});
    // The settings share the account's code. Bank, branch, account and holder repeat what was
    // typed, with 98765 landing in CEDENTECODIGO and 0 in DIGITO, while the CNPJ is that of
    // company 1 set by the fixture.
    EXPECT_EQ(linhas("SELECT CODIGO, EMPRESA, BANCO, BANCONOME, AGENCIA, AGENCIADIGITO, CEDENTECODIGO, DIGITO, "
                     "NOME_CEDENTE, TIPOINSCRICAO, EXPORTAR, CARTEIRA, ATIVO, CNPJ_CEDENTE FROM CONTA_CORRENTE_BOLETO"),
              QStringList{QString("%1|1|341|ITAU|1234|5|98765|0|MERCADO BOM PRECO|CNPJ|pdf|0|SIM|11222333000181").arg(conta)});

    // Entering again edits that row.
    ASSERT_TRUE(frm.QryCadastro.locate("CODIGO", conta));
    frm.ExecutarEditar();
    frm.AbrirConfiguracaoBoleto();
    ASSERT_EQ(frm.QryBoleto.state(), ui::DataSetState::Edit);
    QTest::keyClicks(campo(frm, "EditConvenio"), "4455");
    frm.ExecutarSalvar();
    // The single row expected here also proves that the second entry did not insert another
    // settings row.
    EXPECT_EQ(linhas("SELECT CODIGO, CONVENIO, CARTEIRA FROM CONTA_CORRENTE_BOLETO"),
              QStringList{QString("%1|4455|0").arg(conta)});
}

TEST_F(FrmCadContaCorrenteTest, FalhaNaoGravaNadaEMantemODigitado)
{
    // The settings row refused by the database after the account was written.
    executar("ALTER TABLE CONTA_CORRENTE_BOLETO ADD CONSTRAINT CK_TESTE_CONVENIO CHECK (CONVENIO <> 'RECUSADO')");
    struct Caso { const char* correntista; const char* convenio; QString aviso; };
    // The two cases fail at different points: a holder made of blanks is refused with the form's
    // own message, while RECUSADO passes the form and is stopped by the constraint.
    const QList<Caso> casos{
        {"   ", "", "Erro ao salvar: O nome do correntista não pode estar vazio."},
        {"MERCADO BOM PRECO", "RECUSADO", "Erro ao salvar: "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.convenio);
        presenter.clear();
        TFrmCadContaCorrente frm;
        novaConta(frm, caso.correntista);
        frm.AbrirConfiguracaoBoleto();
        QTest::keyClicks(campo(frm, "EditConvenio"), caso.convenio);
        frm.ExecutarSalvar();
        ASSERT_EQ(textosAvisos().size(), 1);
        EXPECT_TRUE(textosAvisos().first().startsWith(caso.aviso)) << textosAvisos().first().toStdString();
        // Counts cannot be negative, so a sum of 0 means both tables are empty: in the second case
        // the account already written must have been rolled back.
        EXPECT_EQ(contar("CONTA_CORRENTE") + contar("CONTA_CORRENTE_BOLETO"), 0);
        EXPECT_TRUE(operacoes().isEmpty());
        EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
        EXPECT_EQ(frm.QryCadastro.state(), ui::DataSetState::Insert);
        // Both datasets have to remain in Insert, or the corrected save further down would have
        // nothing pending to write.
        EXPECT_EQ(frm.QryBoleto.state(), ui::DataSetState::Insert);
        EXPECT_EQ(campo(frm, "EditAgencia")->text(), "1234");
        EXPECT_EQ(campo(frm, "EditConvenio")->text(), caso.convenio);
        EXPECT_EQ(frm.QryCadastro.value("BANCO").toInt(), 341);

        // Corrected, the same form saves both once.
        campo(frm, "EditConvenio")->clear();
        QTest::keyClicks(campo(frm, "EditConvenio"), "123");
        frm.EditCorrentista->clear();
        QTest::keyClicks(frm.EditCorrentista, "MERCADO");
        frm.ExecutarSalvar();
        EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
        EXPECT_EQ(linhas("SELECT C.NOME_CORRENTISTA, B.CONVENIO FROM CONTA_CORRENTE C "
                         "JOIN CONTA_CORRENTE_BOLETO B ON B.CODIGO = C.CODIGO"),
                  QStringList{"MERCADO|123"});
        EXPECT_EQ(operacoes().size(), 1);
        // Readies the tables for the next pass, which expects both to be empty after its failure;
        // deleting the account therefore has to remove its settings row too.
        executar("DELETE FROM CONTA_CORRENTE");
        // The log is a file that outlives the form, so the entry of the corrected save would break
        // the next pass's check for an empty log.
        QFile::remove(app::TGerenciadorLog::ArquivoOperacoes(*ambiente.agora));
    }
}

// A bank code the bank register does not hold is refused in words, the typing kept; never the
// engine's foreign-key text.
TEST_F(FrmCadContaCorrenteTest, BancoNaoCadastradoERecusadoEmPalavras)
{
    TFrmCadContaCorrente frm;
    novaConta(frm);
    // The code typed where the bank is chosen, as a cashier would.
    frm.IDBEditBanco->Edit()->clear();
    // The helper already typed 341, hence the clear before these keys; otherwise the digits would
    // be added to that code.
    QTest::keyClicks(frm.IDBEditBanco->Edit(), "999");
    frm.ExecutarSalvar();
    ASSERT_EQ(textosAvisos().size(), 1);
    EXPECT_EQ(textosAvisos().first(), "Erro ao salvar: O banco de código 999 não está cadastrado. Escolha um banco da "
                                      "pesquisa ou cadastre-o antes de gravar a conta.");
    EXPECT_FALSE(textosAvisos().first().contains("FOREIGN KEY", Qt::CaseInsensitive));
    EXPECT_EQ(contar("CONTA_CORRENTE"), 0);
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
    // The refused code stays in the dataset as well, so the user can correct it without starting
    // the account again.
    EXPECT_EQ(frm.QryCadastro.value("BANCO").toInt(), 999);
}

TEST_F(FrmCadContaCorrenteTest, FalhaAoAlterarDesfazContaSaldoEBoleto)
{
    // Refuses the one value RECUSADO. An empty CONVENIO stored as null still passes, because a
    // CHECK that evaluates to unknown is accepted in SQL.
    executar("ALTER TABLE CONTA_CORRENTE_BOLETO ADD CONSTRAINT CK_TESTE_CONVENIO CHECK (CONVENIO <> 'RECUSADO')");
    // SALDO is not given here, yet the check after the failed save expects 100, the same as the
    // initial balance.
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA, SALDOINICIAL) VALUES (3, 1, 341, 'LOJA', 100)");
    executar("INSERT INTO CONTA_CORRENTE_BOLETO (CODIGO, EMPRESA, BANCO, CONVENIO) VALUES (3, 1, 341, '1')");
    TFrmCadContaCorrente frm;
    frm.show();
    ASSERT_TRUE(frm.QryCadastro.locate("CODIGO", 3));
    frm.ExecutarEditar();
    frm.AbrirConfiguracaoBoleto();
    ASSERT_EQ(frm.QryBoleto.state(), ui::DataSetState::Edit);
    // Raises the initial balance by 200, so the failing save has a balance change to undo besides
    // the account's own columns.
    frm.QryCadastro.setValue("SALDOINICIAL", 300);
    QTest::keyClicks(campo(frm, "EditNomeAgencia"), "CENTRO");
    campo(frm, "EditConvenio")->clear();
    QTest::keyClicks(campo(frm, "EditConvenio"), "RECUSADO");
    frm.ExecutarSalvar();
    EXPECT_EQ(linhas("SELECT C.SALDOINICIAL, C.SALDO, C.NOME_AGENCIA, B.CONVENIO FROM CONTA_CORRENTE C "
                     "JOIN CONTA_CORRENTE_BOLETO B ON B.CODIGO = C.CODIGO"),
              QStringList{"100|100|<null>|1"});
    EXPECT_EQ(frm.QryCadastro.state(), ui::DataSetState::Edit);
    EXPECT_EQ(frm.QryBoleto.state(), ui::DataSetState::Edit);
    EXPECT_EQ(campo(frm, "EditNomeAgencia")->text(), "CENTRO");
    EXPECT_EQ(campo(frm, "EditConvenio")->text(), "RECUSADO");

    campo(frm, "EditConvenio")->clear();
    QTest::keyClicks(campo(frm, "EditConvenio"), "2");
    frm.ExecutarSalvar();
    // The retry must apply the difference once: 100 + (300 - 100) = 300. Had the failed attempt
    // left its change behind, the balance would come out as 500.
    EXPECT_EQ(linhas("SELECT C.SALDOINICIAL, C.SALDO, C.NOME_AGENCIA, B.CONVENIO FROM CONTA_CORRENTE C "
                     "JOIN CONTA_CORRENTE_BOLETO B ON B.CODIGO = C.CODIGO"),
              QStringList{"300|300|CENTRO|2"});
}

TEST_F(FrmCadContaCorrenteTest, SaldoAcompanhaOSaldoInicial)
{
    TFrmCadContaCorrente frm;
    novaConta(frm);
    frm.QryCadastro.setValue("SALDOINICIAL", 1000);
    frm.ExecutarSalvar();
    const int conta = frm.CodigoAtual();
    EXPECT_EQ(saldos(conta), "1000|1000");

    // A credit as finance writes it, while the register still holds the row it read.
    {
        db::Transaction tr(banco());
        tr.start();
        // Takes the stored balance from 1000 to 1200 outside the form, so a save that wrote back
        // the balance the form had read would lose the 200.
        app::TUtilitarios::AtualizarSaldoBanco(tr, conta, core::Currency(0), core::Currency(200));
        tr.commit();
    }
    // Each save moves the balance by the change in the initial balance: 1200 + (1500 - 1000) =
    // 1700, then no change keeps 1700, then 1700 + (800 - 1500) = 1000. The credit of 200 survives
    // throughout.
    const QList<std::pair<QVariant, QString>> passos{{1500, "1500|1700"}, {1500, "1500|1700"}, {800, "800|1000"}};
    for (const auto& [inicial, esperado] : passos) {
        SCOPED_TRACE(esperado.toStdString());
        ASSERT_TRUE(frm.QryCadastro.locate("CODIGO", conta));
        frm.ExecutarEditar();
        frm.QryCadastro.setValue("SALDOINICIAL", inicial);
        frm.QryCadastro.setValue("CONTATO", esperado);
        frm.ExecutarSalvar();
        ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
        EXPECT_EQ(saldos(conta), esperado);
    }
}

TEST_F(FrmCadContaCorrenteTest, ListaSoAsContasDaEmpresaSelecionada)
{
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA) VALUES (1, 1, 341, 'LOJA UM')");
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA) VALUES (2, 2, 341, 'LOJA DOIS')");
    TFrmCadContaCorrente frm;
    frm.show();
    ASSERT_EQ(frm.QryCadastro.rowCount(), 1);
    EXPECT_EQ(frm.QryCadastro.value("NOME_CORRENTISTA").toString(), "LOJA UM");
    frm.EditPesq->setText("LOJA");
    // The text occurs in both holders' names, so one row here means the search is combined with
    // the company filter and does not replace it.
    EXPECT_EQ(frm.QryCadastro.rowCount(), 1);
}

TEST(CodigoConfiguracaoBoleto, SoComAContaConhecida)
{
    struct Caso { int id; QVariant codigo; QString erro; };
    // An id of 0 gives the same error with or without a code, so the id is checked before the
    // code.
    const QList<Caso> casos{
        {0, QVariant(), "Erro ao gravar configurações de boleto"},
        {0, 5, "Erro ao gravar configurações de boleto"},
        {5, QVariant(), "Código do cadastro principal não disponível."},
        {5, 5, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.id);
        try {
            EXPECT_EQ(TFrmCadContaCorrente::CodigoConfiguracaoBoleto(caso.id, caso.codigo).toInt(), 5);
            // Reached when nothing was thrown; it fails the cases that expect an error, which
            // would otherwise pass unnoticed if the call returned 5.
            EXPECT_TRUE(caso.erro.isEmpty());
        } catch (const core::Error& erro) {
            EXPECT_EQ(erro.message(), caso.erro);
        }
    }
}

} // namespace
