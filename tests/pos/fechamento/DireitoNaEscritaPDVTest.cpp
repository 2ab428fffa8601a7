// The checkout's writes ask the cashier's state and right themselves, in their transaction, after
// every dialog and question: a cashier blocked, deactivated or stripped of the key's right on
// another terminal while the dialog or the question is open writes nothing, the refusal is told in
// its words headed "PDV", and the sale stays open on the screen as it was. And the checkout asks the
// right of what each key does ("Incluir", "Alterar", "Excluir"), not its view right alone.
#include "pos/fechamento/FechamentoFixture.h"

#include "app/telas/GuardaUsuario.h"
#include "pos/dialogos/DialogosItem.h"
#include "pos/dialogos/FrmCPFCNPJ.h"
#include "pos/dialogos/FrmConsVendedor.h"
#include "pos/venda/VendaPDV.h"

#include <QTest>

namespace tolv::test {
namespace {

enum class Mudanca { Bloqueio, Desativacao, SemDireito };
enum class Acao { F4, Desconto, F11, F6, Esc, F2, F9, Item };

struct CasoEscrita
{
    const char* nome;
    Acao acao;
    const char* direito; // the column of PERMISSAO_USUARIO the key's write asks
    const char* palavras; // what the refusal of the right names
    Mudanca mudanca;
};

void PrintTo(const CasoEscrita& caso, std::ostream* os) { *os << caso.nome; }

class DireitoNaEscritaPDVTest : public FechamentoFixture
{
protected:
    void SetUp() override
    {
        FechamentoFixture::SetUp();
        inserir(QStringLiteral("CAD_COLABORADOR"), {{"CODIGO", 3}, {"NOME", "PEDRO"}, {"CLASSIFICACAO", "VENDEDOR"}});
    }

    // What another terminal does to the cashier while the dialog or question is open here.
    void mudar(Mudanca mudanca, const char* direito)
    {
        switch (mudanca) {
        case Mudanca::Bloqueio: executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5")); break;
        case Mudanca::Desativacao: executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5")); break;
        case Mudanca::SemDireito:
            executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 = 'NAO' WHERE IDUSUARIO = 5 AND IDFORMULARIO = "
                                    "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPDV')")
                         .arg(QLatin1String(direito)));
            break;
        }
    }

    static QString palavras(const CasoEscrita& caso)
    {
        switch (caso.mudanca) {
        case Mudanca::Bloqueio: return QStringLiteral("O usuário Maria Caixa está bloqueado.");
        case Mudanca::Desativacao: return QStringLiteral("O usuário Maria Caixa foi desativado");
        case Mudanca::SemDireito: break;
        }
        return QStringLiteral("Você não tem permissão para %1 na tela \"PDV\"").arg(QString::fromUtf8(caso.palavras));
    }

    // What the sale, its items, the stock and the books hold.
    QStringList estado()
    {
        QStringList e;
        e << linhas(QStringLiteral("SELECT CODIGO, STATUS, ID_VENDEDOR, ID_CLIENTE, CLIENTE_CPFCNPJ, TOTAL_NF, "
                                   "VLR_DESCONTO FROM VENDAS ORDER BY CODIGO"));
        e << linhas(QStringLiteral("SELECT CODIGO, ITEM, QUANTIDADE, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS "
                                   "ORDER BY CODIGO, ITEM"));
        e << linhas(QStringLiteral("SELECT (SELECT COUNT(*) FROM MOV_ESTOQUE), (SELECT COUNT(*) FROM FIN_CTARECEBER), "
                                   "(SELECT SUM(ESTOQUESALDO) FROM CAD_PRODUTOS) FROM RDB$DATABASE"));
        return e;
    }

    // The key's dialog worked, the change made while it is open, then confirmed.
    template <typename D>
    void noDialogo(QLineEdit* D::*campo, const QString& digitado, int confirmar, const std::function<void()>& mudanca)
    {
        presenter.answerDialog([=](QDialog& d) {
            auto& dialogo = dynamic_cast<D&>(d);
            QTest::keyClicks(dialogo.*campo, digitado);
            mudanca();
            QTest::keyClick(dialogo.*campo, Qt::Key(confirmar));
            return dialogo.isVisible() ? int(QDialog::Accepted) : dialogo.result();
        });
    }

    void executarAcao(Acao acao, const std::function<void()>& mudanca)
    {
        const auto naPergunta = [&] { presenter.answerQuestion([mudanca] { mudanca(); return true; }); };
        switch (acao) {
        case Acao::F4:
            noDialogo(&pos::TFrmExcluirItem::EditNumItem, QStringLiteral("1"), Qt::Key_Return, mudanca);
            tecla(Qt::Key_F4);
            break;
        case Acao::Desconto:
            noDialogo(&pos::TFrmDescontoVenda::EditDesconto, QStringLiteral("10"), Qt::Key_F5, mudanca);
            tecla(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Acao::F11:
            noDialogo(&pos::TFrmRemoveProduto::EdtProduto, QStringLiteral("7891000100400"), Qt::Key_Return, mudanca);
            tecla(Qt::Key_F11);
            break;
        case Acao::F6:
            naPergunta();
            tecla(Qt::Key_F6);
            break;
        case Acao::Esc:
            naPergunta();
            tecla(Qt::Key_Escape);
            break;
        case Acao::F2:
            presenter.answerDialog([mudanca](QDialog& d) {
                auto& dialogo = dynamic_cast<pos::TFrmConsVendedor&>(d);
                mudanca();
                QTest::keyClick(dialogo.edtLoc, Qt::Key_Return); // PEDRO, the only seller
                return dialogo.result();
            });
            tecla(Qt::Key_F2);
            break;
        case Acao::F9:
            noDialogo(&pos::TFrmCPFCNPJ::EditDocumento, QStringLiteral("52998224725"), Qt::Key_Return, mudanca);
            tecla(Qt::Key_F9);
            break;
        case Acao::Item:
            // A price of nothing is asked about: the change lands while the question is open.
            executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 0 WHERE CODIGO = 400"));
            naPergunta();
            vender(QStringLiteral("ARROZ"));
            break;
        }
    }

    // The messages shown, as "class|heading|text".
    QStringList dialogos() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            textos << d.className + QLatin1Char('|') + d.labels.join(QLatin1Char('|'));
        return textos;
    }
};

class DireitoNaEscritaPDVTabela : public DireitoNaEscritaPDVTest, public ::testing::WithParamInterface<CasoEscrita>
{
};

// A sale of one rice open; the key's early check passes; the change lands in its dialog or question;
// the write refuses: nothing of the sale, the stock or the books changed, the refusal is the only
// message, the sale is still on the screen, and the screen still sells once the cashier may again.
TEST_P(DireitoNaEscritaPDVTabela, TheChangeWhileTheDialogIsOpenStopsTheWrite)
{
    const CasoEscrita caso = GetParam();
    abrir();
    vender(QStringLiteral("ARROZ"));
    ASSERT_EQ(itens(codigo).size(), 1);
    const QStringList antes = estado();
    presenter.clear();

    executarAcao(caso.acao, [this, caso] { mudar(caso.mudanca, caso.direito); });

    EXPECT_EQ(presenter.pendingAnswers(), 0) << "the dialog or question was shown";
    EXPECT_EQ(estado(), antes);
    const QStringList vistos = dialogos();
    QStringList mensagens;
    for (const QString& visto : vistos)
        if (visto.contains(QStringLiteral("|PDV|")))
            mensagens << visto;
    ASSERT_EQ(mensagens.size(), 1) << vistos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mensagens.first().contains(palavras(caso))) << mensagens.first().toStdString();
    EXPECT_TRUE(tela->isVisible()) << "the checkout stays";
    EXPECT_TRUE(tela->Venda().VendaIniciada()) << "the sale stays on the screen";
    EXPECT_EQ(tela->Venda().CodigoVenda(), codigo);
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));

    // In force again, the same sale takes the next item.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', ATIVO = 'SIM' WHERE CODIGO = 5"));
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'SIM', PERMISSAO_EDITAR = 'SIM', "
                            "PERMISSAO_EXCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 21.15 WHERE CODIGO = 400"));
    vender(QStringLiteral("ARROZ"));
    EXPECT_EQ(itens(codigo).size(), 2);
}

std::vector<CasoEscrita> casos()
{
    const struct
    {
        const char* nome;
        Acao acao;
        const char* direito;
        const char* palavras;
    } acoes[] = {
        {"F4", Acao::F4, "PERMISSAO_EXCLUIR", "excluir itens da venda"},
        {"Desconto", Acao::Desconto, "PERMISSAO_EDITAR", "dar desconto no item"},
        {"F11", Acao::F11, "PERMISSAO_EXCLUIR", "excluir itens da venda"},
        {"F6", Acao::F6, "PERMISSAO_EXCLUIR", "cancelar a venda"},
        {"Esc", Acao::Esc, "PERMISSAO_EXCLUIR", "cancelar a venda"},
        {"F2", Acao::F2, "PERMISSAO_EDITAR", "informar o vendedor da venda"},
        {"F9", Acao::F9, "PERMISSAO_EDITAR", "informar o CPF/CNPJ do cliente"},
        {"Item", Acao::Item, "PERMISSAO_INCLUIR", "incluir itens na venda"},
    };
    const std::pair<Mudanca, const char*> mudancas[] = {
        {Mudanca::Bloqueio, "_Bloqueado"}, {Mudanca::Desativacao, "_Desativado"}, {Mudanca::SemDireito, "_SemDireito"}};
    static std::vector<std::string> nomes;
    nomes.reserve(std::size(acoes) * std::size(mudancas));
    std::vector<CasoEscrita> c;
    for (const auto& a : acoes)
        for (const auto& [mudanca, sufixo] : mudancas) {
            nomes.push_back(std::string(a.nome) + sufixo);
            c.push_back({nomes.back().c_str(), a.acao, a.direito, a.palavras, mudanca});
        }
    return c;
}

INSTANTIATE_TEST_SUITE_P(Teclas, DireitoNaEscritaPDVTabela, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<CasoEscrita>& info) { return std::string(info.param.nome); });

// The checkout's rights by what each key does: a cashier who may only view the checkout starts no
// sale; one who may add sells but neither discounts nor deletes; each refusal at the key names the
// action and the right, and changes nothing.
TEST_F(DireitoNaEscritaPDVTest, EachKeyAsksTheRightOfWhatItDoes)
{
    const QString pdv = QStringLiteral("IDUSUARIO = 5 AND IDFORMULARIO = (SELECT IDFORMULARIO FROM FORMULARIO WHERE "
                                       "NOME_FORMULARIO = 'FrmPDV')");
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'NAO', PERMISSAO_EDITAR = 'NAO', "
                            "PERMISSAO_EXCLUIR = 'NAO' WHERE ")
             + pdv);
    mostrar();
    tecla(Qt::Key_F3);
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));
    ASSERT_EQ(dialogos().size(), 1);
    EXPECT_TRUE(dialogos().first().contains(QStringLiteral("|PDV|Você não tem permissão para iniciar uma venda na tela "
                                                           "\"PDV\"")))
        << dialogos().first().toStdString();

    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'SIM' WHERE ") + pdv);
    abrir();
    vender(QStringLiteral("ARROZ"));
    ASSERT_EQ(itens(codigo).size(), 1);
    const QStringList antes = estado();
    const struct
    {
        int tecla;
        Qt::KeyboardModifiers modificadores;
        const char* palavras;
    } recusadas[] = {
        {Qt::Key_F4, Qt::NoModifier, "excluir itens da venda"},
        {Qt::Key_F11, Qt::NoModifier, "excluir itens da venda"},
        {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, "dar desconto no item"},
        {Qt::Key_F6, Qt::NoModifier, "cancelar a venda"},
        {Qt::Key_F2, Qt::NoModifier, "informar o vendedor da venda"},
        {Qt::Key_F9, Qt::NoModifier, "informar o CPF/CNPJ do cliente"},
    };
    for (const auto& r : recusadas) {
        SCOPED_TRACE(r.palavras);
        presenter.clear();
        tecla(r.tecla, r.modificadores);
        ASSERT_EQ(dialogos().size(), 1) << dialogos().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dialogos().first().contains(QStringLiteral("Você não tem permissão para %1 na tela \"PDV\"")
                                                    .arg(QString::fromUtf8(r.palavras))))
            << dialogos().first().toStdString();
        EXPECT_EQ(estado(), antes);
    }

    // The write asks for itself whatever road reaches it: the sale's own deletion of an item.
    presenter.clear();
    EXPECT_THROW(tela->Venda().CancelarItem(1), app::EUsuarioRecusado);
    EXPECT_EQ(estado(), antes);
}

} // namespace
} // namespace tolv::test
