// The NF-e editor's "F3 | Transmitir" asks the user's state and the NF-e list's right when it is
// pressed: the editor open, the user then deactivated, blocked or stripped of the right on another
// terminal issues nothing (SEFAZ hears nothing, no number drawn, the sale as it was), in words.
#include "EmissaoFixture.h"

#include "invoices/nfe/FrmCadNFe.h"
#include "invoices/nfe/TransmissaoNFe.h"

#include <QPushButton>
#include <QTest>

namespace tolv::test {
namespace {

class DireitoEmissaoTest : public EmissaoFixture
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        invoices::TEmissaoNFe::RegistrarTransmissao();
        liberarTudo(5, 1);
        entrar(5);
    }
    void TearDown() override
    {
        invoices::DefinirTransmissaoNFe({});
        EmissaoFixture::TearDown();
    }
};

struct CasoRecusa
{
    const char* nome;
    const char* outroTerminal;
    const char* recusa;
};

const CasoRecusa kCasos[] = {
    {"desativado", "UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5",
     "O usuário Usuário foi desativado no Cadastro de Usuário."},
    {"bloqueado", "UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "O usuário Usuário está bloqueado."},
    {"sem o direito", "UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'NAO' WHERE IDUSUARIO = 5",
     "Você não tem permissão para transmitir a NF-e na tela \"Emissão de NF-e\".\nEssa ação pede o direito "
     "\"Alterar\" da tela: peça-o a um administrador no Cadastro de Usuário."},
};

TEST_F(DireitoEmissaoTest, F3IsRefusedToAUserNoLongerInForceAndNothingIsSent)
{
    const auto& casos = kCasos;
    autorizar();
    const QString antes = venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO"));
    const QString sequencia = valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'SIM' WHERE IDUSUARIO = 5"));
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir(kVenda));
        frm.show();
        frm.findChild<QPushButton*>(QStringLiteral("btnTransmitir"))->setEnabled(true);
        executar(QString::fromUtf8(c.outroTerminal));
        presenter.clear();
        QTest::keyClick(&frm, Qt::Key_F3);
        const QStringList vistos = avisos(); // the refusal alone: no confirmation asked
        EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
        EXPECT_TRUE(sefaz.pedidos().isEmpty());
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO")), antes);
        EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), sequencia);
        EXPECT_TRUE(linhasCaixa().isEmpty());
        EXPECT_TRUE(frm.isVisible()) << "the editor stays open";
        ASSERT_EQ(vistos.size(), 1) << vistos.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(vistos.first().contains(QLatin1Char('|') + QString::fromUtf8(c.recusa))) << vistos.first().toStdString();
    }
}

// The change lands while "TEM CERTEZA QUE DESEJA Finalizar Nota Fiscal..." is on screen: "Sim" then
// issues nothing. The issue asks the user and the right itself after its question, before the number
// and the send: SEFAZ hears nothing, the sale is as it was, the editor stays open with the words.
TEST_F(DireitoEmissaoTest, TheUserStoppedAtTheConfirmationIssuesNothing)
{
    autorizar();
    const QString colunas = QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_CNF");
    const QString antes = venda(colunas);
    const QString sequencia = valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    for (const auto& c : kCasos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'SIM' WHERE IDUSUARIO = 5"));
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir(kVenda));
        frm.show();
        frm.findChild<QPushButton*>(QStringLiteral("btnTransmitir"))->setEnabled(true);
        presenter.clear();
        bool perguntou = false;
        presenter.answerQuestion([&] {
            perguntou = true;
            executar(QString::fromUtf8(c.outroTerminal));
            return true;
        });
        QTest::keyClick(&frm, Qt::Key_F3);
        EXPECT_TRUE(perguntou) << "the confirmation was asked";
        EXPECT_TRUE(sefaz.pedidos().isEmpty());
        EXPECT_EQ(venda(colunas), antes);
        EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), sequencia);
        EXPECT_TRUE(linhasCaixa().isEmpty());
        EXPECT_TRUE(frm.isVisible()) << "the editor stays open";
        const QStringList vistos = avisos();
        ASSERT_FALSE(vistos.isEmpty());
        EXPECT_TRUE(vistos.last().contains(QString::fromUtf8(c.recusa))) << vistos.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
} // namespace tolv::test
