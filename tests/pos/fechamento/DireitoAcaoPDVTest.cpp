// The checkout asks the cashier's state and right at every key that changes, concludes or shows the
// sale, not only when the screen opened: a cashier blocked, or stripped of the checkout, on another
// terminal while the sale is open is refused in the words of the checkout's F3 and F5, nothing of
// the sale is written, and the sale stays open.
#include "pos/fechamento/FechamentoFixture.h"

#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/pagamento/FrmPgtoPDV.h"

#include <QTest>

namespace tolv::test {
namespace {

enum class Recusa { Bloqueado, SemDireito };

enum class Acao { Item, F4, Desconto, F6, Sair, F7, Gaveta, F2, F9, F11, F12 };

struct CasoAcao
{
    const char* nome;
    Acao acao;
    Recusa recusa;
};

void PrintTo(const CasoAcao& caso, std::ostream* os) { *os << caso.nome; }

class DireitoAcaoPDVTest : public FechamentoFixture
{
protected:
    void recusar(Recusa recusa)
    {
        if (recusa == Recusa::Bloqueado)
            executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
        else
            executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = 'NAO' WHERE IDUSUARIO = 5 "
                                    "AND IDFORMULARIO = (SELECT IDFORMULARIO FROM FORMULARIO WHERE "
                                    "NOME_FORMULARIO = 'FrmPDV')"));
    }

    static QString textoRecusa(Recusa recusa)
    {
        return recusa == Recusa::Bloqueado ? QStringLiteral("O usuário Maria Caixa está bloqueado.")
                                           : QStringLiteral("Você não tem permissão para acessar a tela \"PDV\".");
    }

    // What the sale, its items, the stock and the books hold.
    QStringList estado()
    {
        QStringList e;
        e << linhas(QStringLiteral("SELECT CODIGO, STATUS, ID_VENDEDOR, ID_CLIENTE, CLIENTE_CPFCNPJ, TOTAL_NF, "
                                   "VLR_DESCONTO, VALORRECEBIDO FROM VENDAS ORDER BY CODIGO"));
        e << linhas(QStringLiteral("SELECT CODIGO, ITEM, QUANTIDADE, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS "
                                   "ORDER BY CODIGO, ITEM"));
        e << linhas(QStringLiteral("SELECT (SELECT COUNT(*) FROM MOV_ESTOQUE), (SELECT COUNT(*) FROM CAIXA_MOVIMENTO), "
                                   "(SELECT COUNT(*) FROM FIN_CTARECEBER), (SELECT COUNT(*) FROM FIN_CARTAO), "
                                   "(SELECT SUM(ESTOQUESALDO) FROM CAD_PRODUTOS) FROM RDB$DATABASE"));
        return e;
    }

    void executarAcao(Acao acao)
    {
        switch (acao) {
        case Acao::Item: vender(QStringLiteral("ARROZ")); break;
        case Acao::F4: tecla(Qt::Key_F4); break;
        case Acao::Desconto: tecla(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier); break;
        case Acao::F6:
            presenter.answer(true); // taken by the refusal's box
            presenter.answer(true); // "Sim" to the question, were it asked
            tecla(Qt::Key_F6);
            break;
        case Acao::Sair:
            presenter.answer(true); // taken by the refusal's box
            presenter.answer(true); // "Sim" to the question, were it asked
            tecla(Qt::Key_Escape);
            break;
        case Acao::F7: tecla(Qt::Key_F7); break;
        case Acao::Gaveta: tecla(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier); break;
        case Acao::F2: tecla(Qt::Key_F2); break;
        case Acao::F9: tecla(Qt::Key_F9); break;
        case Acao::F11: tecla(Qt::Key_F11); break;
        case Acao::F12: tecla(Qt::Key_F12); break;
        }
    }

    // The dialogs shown, as "class|heading|text".
    QStringList dialogos() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            textos << d.className + QLatin1Char('|') + d.labels.join(QLatin1Char('|'));
        return textos;
    }
};

class DireitoAcaoPDVTabela : public DireitoAcaoPDVTest, public ::testing::WithParamInterface<CasoAcao>
{
};

// Each key with a sale of one rice open: only the refusal is shown (no dialog of the key, no
// question), nothing is written, the sale stays open; leaving closes the screen and keeps the sale.
TEST_P(DireitoAcaoPDVTabela, TheKeyIsRefusedAndTheSaleKeptWhole)
{
    const CasoAcao caso = GetParam();
    abrir();
    vender(QStringLiteral("ARROZ"));
    ASSERT_EQ(itens(codigo).size(), 1);
    recusar(caso.recusa);
    const QStringList antes = estado();
    presenter.clear();
    const qsizetype recibosAntes = recibos.size();

    executarAcao(caso.acao);

    const QStringList vistos = dialogos();
    ASSERT_EQ(vistos.size(), 1) << vistos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(vistos.first().contains(textoRecusa(caso.recusa))) << vistos.first().toStdString();
    EXPECT_TRUE(vistos.first().contains(QStringLiteral("|PDV|"))) << vistos.first().toStdString();
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(presenter.pendingAnswers(), caso.acao == Acao::F6 || caso.acao == Acao::Sair ? 1 : 0)
        << "no question asked";
    presenter.clear();
    EXPECT_EQ(recibos.size(), recibosAntes) << "no summary printed";
    EXPECT_TRUE(bytesDaPorta().isEmpty()) << "the drawer not opened";
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
    if (caso.acao == Acao::Sair)
        EXPECT_FALSE(tela->isVisible()) << "the checkout closes, the sale kept for a user in force";
    else
        EXPECT_TRUE(tela->Venda().VendaIniciada());
}

std::vector<CasoAcao> casos()
{
    const std::pair<const char*, Acao> acoes[] = {
        {"Item", Acao::Item}, {"F4", Acao::F4}, {"Desconto", Acao::Desconto}, {"F6", Acao::F6},
        {"Sair", Acao::Sair}, {"F7", Acao::F7}, {"Gaveta", Acao::Gaveta}, {"F2", Acao::F2},
        {"F9", Acao::F9},     {"F11", Acao::F11}, {"F12", Acao::F12},
    };
    static std::vector<std::string> nomes;
    std::vector<CasoAcao> c;
    nomes.reserve(std::size(acoes) * 2);
    for (const auto& [nome, acao] : acoes)
        for (const Recusa r : {Recusa::Bloqueado, Recusa::SemDireito}) {
            nomes.push_back(std::string(nome) + (r == Recusa::Bloqueado ? "_Bloqueado" : "_SemDireito"));
            c.push_back({nomes.back().c_str(), acao, r});
        }
    return c;
}

INSTANTIATE_TEST_SUITE_P(Teclas, DireitoAcaoPDVTabela, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<CasoAcao>& info) { return std::string(info.param.nome); });

// The payment screen open when the cashier is blocked or stripped of the checkout: its F5 is
// refused in the same words and the screen stays open; nothing is booked, no receipt, the sale open.
TEST_F(DireitoAcaoPDVTest, ThePaymentScreensF5AsksTheUserWhenItIsPressed)
{
    for (const Recusa recusa : {Recusa::Bloqueado, Recusa::SemDireito}) {
        SCOPED_TRACE(recusa == Recusa::Bloqueado ? "bloqueado" : "sem direito");
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = 'SIM' WHERE IDUSUARIO = 5"));
        tela.reset();
        abrir();
        vender(QStringLiteral("ARROZ"));
        bool aberta = false;
        QStringList vistos;
        naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
            receber(t, presenter, Qt::Key_F1, QStringLiteral("20,00"));
            recusar(recusa);
            presenter.clear();
            QTest::keyClick(&t, Qt::Key_F1); // a further amount: refused before its dialog
            QTest::keyClick(&t, Qt::Key_F5);
            aberta = t.isVisible();
            vistos = dialogos();
        });
        tecla(Qt::Key_F5);
        EXPECT_TRUE(aberta) << "the payment screen stays open";
        ASSERT_EQ(vistos.size(), 2) << vistos.join(QLatin1Char('\n')).toStdString();
        for (const QString& visto : vistos)
            EXPECT_TRUE(visto.contains(textoRecusa(recusa))) << visto.toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
        EXPECT_EQ(itens(codigo).size(), 1);
        EXPECT_TRUE(linhasCaixa().isEmpty());
        EXPECT_TRUE(recibos.isEmpty());
        EXPECT_TRUE(tela->Venda().VendaIniciada());
    }
}

// The closing asks again when the payment screen has concluded: a cashier blocked between the
// screen's F5 and the closing's writes numbers, writes, prints and books nothing; the payments the
// screen kept stay with the open sale.
TEST_F(DireitoAcaoPDVTest, TheClosingAsksAgainAfterThePaymentScreen)
{
    abrir();
    vender(QStringLiteral("ARROZ"));
    pos::TConclusaoVenda conclusao(tela->Venda(), tela.get());
    conclusao.ExibirPagamento = [this](pos::TFrmPgtoPDV& t) {
        t.Totais().FDinheiro = core::Currency(30);
        t.Totais().AtualizarTotais();
        recusar(Recusa::Bloqueado);
        return int(QDialog::Accepted);
    };
    presenter.clear();
    EXPECT_FALSE(conclusao.ConcluirVenda());
    EXPECT_EQ(dialogos().size(), 1);
    EXPECT_TRUE(dialogos().value(0).contains(textoRecusa(Recusa::Bloqueado))) << dialogos().join('\n').toStdString();
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORRECEBIDO")), QStringLiteral("ABERTO|0"));
    EXPECT_TRUE(linhasCaixa().isEmpty());
    EXPECT_TRUE(recibos.isEmpty());
    EXPECT_TRUE(tela->Venda().VendaIniciada());

    // Refused from the start: not even the payment screen.
    bool mostrada = false;
    conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV&) {
        mostrada = true;
        return int(QDialog::Rejected);
    };
    presenter.clear();
    EXPECT_FALSE(conclusao.ConcluirVenda());
    EXPECT_FALSE(mostrada);
    EXPECT_EQ(dialogos().size(), 1);
}

// A product marked inactive (what the delete's refusal advises) is refused at the checkout in words
// naming it: no item, no stock movement.
TEST_F(DireitoAcaoPDVTest, AnInactiveProductIsNotSold)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'NAO' WHERE CODIGO = 400"));
    abrir();
    const QStringList antes = estado();
    presenter.clear();
    vender(QStringLiteral("ARROZ"));
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().startsWith(QStringLiteral("Produto inativo|O produto \"Arroz tipo 1 5kg\" "
                                                           "(referência ARROZ) está marcado como inativo no cadastro "
                                                           "de produtos e não pode ser vendido.")))
        << avisos().first().toStdString();
    EXPECT_EQ(estado(), antes);
    EXPECT_TRUE(itens(codigo).isEmpty());

    // Active again, it sells.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'SIM' WHERE CODIGO = 400"));
    vender(QStringLiteral("ARROZ"));
    EXPECT_EQ(itens(codigo).size(), 1);
}

} // namespace
} // namespace tolv::test
