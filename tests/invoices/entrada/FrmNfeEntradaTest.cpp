// The purchase entry tab: the administrator-only answer pages, the import from a picked file into
// the purchase page (read off the screen's thread, refusals shown), and the list of the period.
#include "EntradaTestSupport.h"

#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "invoices/entrada/FrmNfeEntrada.h"
#include "invoices/entrada/ImportacaoCompraXML.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace tolv::test {
namespace {

using invoices::TFrmNfeEntrada;

// The screen asks SEFAZ about a picked file: the fake answers for what the tests authorised.
class FrmNfeEntradaTest : public EntradaSefazFixture
{
};

TEST_F(FrmNfeEntradaTest, SoOAdministradorVeAsRespostasEOCaminhoDoNSU)
{
    // User 5 may open the screen and bring documents in, but is no administrator.
    permitir(QStringLiteral("FrmNfeEntrada"), {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR")});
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
        // The purchases list writes the document's name as everywhere else.
        frm.findChild<QPushButton*>(QStringLiteral("btnFiltrar"))->click();
        auto* consulta = frm.findChild<QTableView*>(QStringLiteral("grdConsulta"));
        ASSERT_NE(consulta, nullptr);
        EXPECT_EQ(consulta->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Nº NF-e"));
        frm.close();
    }
}

TEST_F(FrmNfeEntradaTest, ImportaXMLMostraACompraComItensEFaturas)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"), QStringLiteral("AGROPECUARIA"));
    transportadora(8, QStringLiteral("33.120.000/0001-84"));
    TFrmNfeEntrada frm;
    frm.show();
    presenter.answerPath(nota(kNotaFrete));
    frm.findChild<QPushButton*>(QStringLiteral("btnImportaXML"))->click();
    ASSERT_TRUE(caixas().isEmpty()) << caixas().join(QLatin1Char('\n')).toStdString();
    // The key was confirmed with SEFAZ's protocol query first.
    const auto pedidos = sefaz.pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos.first().target, kCaminhoConsulta);
    EXPECT_TRUE(pedidos.first().body.contains("<chNFe>41250622333444000181550020000012341000012342</chNFe>"));

    EXPECT_EQ(frm.findChild<QLineEdit*>(QStringLiteral("edtNotaFiscal"))->text(), QStringLiteral("1234"));
    EXPECT_EQ(frm.findChild<QLineEdit*>(QStringLiteral("edtFornecedorNome"))->text(), QStringLiteral("AGROPECUARIA"));
    EXPECT_EQ(frm.findChild<QLineEdit*>(QStringLiteral("edtTransportadora"))->text(), QStringLiteral("8"));
    EXPECT_EQ(frm.QryEntradaItem.rowCount(), 2);
    frm.QryCtaPagar.fetchAll();
    EXPECT_EQ(frm.QryCtaPagar.rowCount(), 2);
    EXPECT_EQ(frm.QryFretePagar.rowCount(), 0); // the freight is in the duplicates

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

TEST_F(FrmNfeEntradaTest, ImportaXMLRecusaArquivoGrandeOuMalFormadoSemGravar)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"), QStringLiteral("AGROPECUARIA"));
    struct Caso
    {
        const char* nome;
        QByteArray texto;
        QString mensagem;
    };
    const Caso casos[] = {
        {"past the parser's bound", documento(kNotaFrete) + "<!--" + QByteArray(11 * 1024 * 1024, ' ') + "-->",
         kCaixa + QStringLiteral("O arquivo XML tem 11,0 MB, acima do limite de 10 MB.\r\nProcesso cancelado.")},
        {"cut short", documento(kNotaFrete).left(900), kCaixa + QStringLiteral("Arquivo XML Inválido")},
        {"not XML", "isto não é um XML", kCaixa + QStringLiteral("Arquivo XML Inválido")},
    };
    TFrmNfeEntrada frm;
    frm.show();
    for (const Caso& c : casos) {
        presenter.clear();
        presenter.answerPath(gravarNota(c.texto));
        frm.findChild<QPushButton*>(QStringLiteral("btnImportaXML"))->click();
        EXPECT_EQ(caixas(), QStringList{c.mensagem}) << c.nome;
        EXPECT_EQ(contagem(), QStringLiteral("0/0/0")) << c.nome;
        EXPECT_TRUE(frm.isEnabled()) << c.nome;
        EXPECT_TRUE(frm.findChild<QLineEdit*>(QStringLiteral("edtNotaFiscal"))->text().isEmpty()) << c.nome;
    }
    frm.close();
}

TEST_F(FrmNfeEntradaTest, ImportaXMLLeOArquivoForaDaLinhaDaTelaQueSegueAtendendo)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"), QStringLiteral("AGROPECUARIA"));
    TFrmNfeEntrada frm;
    frm.show();
    const std::thread::id linhaDaTela = std::this_thread::get_id();
    struct Visto
    {
        bool foraDaTela = false;
        bool atendido = false;      // the screen's thread ran an event posted while the file was read
        bool telaDesabilitada = false;
        bool fechou = true;
    } visto;
    // A reader that does not finish before the screen's thread has run an event it posts.
    frm.Importacao().LerArquivo = [&](const QString& caminho, QByteArray& bytes) {
        visto.foraDaTela = std::this_thread::get_id() != linhaDaTela;
        if (visto.foraDaTela) {
            auto atendido = std::make_shared<std::promise<void>>();
            QMetaObject::invokeMethod(
                &frm,
                [&frm, &visto, atendido] {
                    visto.telaDesabilitada = !frm.isEnabled();
                    visto.fechou = frm.close();
                    atendido->set_value();
                },
                Qt::QueuedConnection);
            // The bound only keeps a broken build from hanging the run.
            visto.atendido = atendido->get_future().wait_for(std::chrono::minutes(2)) == std::future_status::ready;
        }
        return invoices::TConferenciaNFeFornecedor::LerArquivo(caminho, bytes);
    };
    presenter.answerPath(nota(kNotaFrete));
    frm.findChild<QPushButton*>(QStringLiteral("btnImportaXML"))->click();

    EXPECT_TRUE(visto.foraDaTela);
    EXPECT_TRUE(visto.atendido);
    EXPECT_TRUE(visto.telaDesabilitada);
    EXPECT_FALSE(visto.fechou);
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Aguarde o término da leitura do XML antes de fechar a tela.")});
    const auto janelas = presenter.shown(ui::AutoPresenter::Kind::ShowWindow);
    ASSERT_EQ(janelas.size(), 1);
    EXPECT_TRUE(janelas[0].labels.contains(QStringLiteral("Aguarde... lendo o XML da NF-e."))) << janelas[0].text.toStdString();
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::HideWindow).size(), 1);

    // Then the purchase is written and shown as always, and the screen works again.
    EXPECT_TRUE(frm.isEnabled());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.findChild<QLineEdit*>(QStringLiteral("edtNotaFiscal"))->text(), QStringLiteral("1234"));
    EXPECT_EQ(frm.QryEntradaItem.rowCount(), 2);
    EXPECT_EQ(contagem(), QStringLiteral("1/2/2"));
    frm.close();
}

} // namespace
} // namespace tolv::test
