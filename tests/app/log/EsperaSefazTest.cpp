// The wait for SEFAZ without SEFAZ: the wait window belongs to the screen that waits (a tool window
// of that screen, shown above it and centred on it), and what would cut an operation short or open
// a box under its wait (a stop request, a timer's box, a window closed meanwhile) is
// held until the operation ends, then runs from the event loop in the order it came.
#include "app/LogTestSupport.h"

#include "app/log/EsperaSefaz.h"
#include "app/log/FrmStatus.h"
#include "app/log/Retencao.h"
#include "app/log/SistemaMensagens.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/ui/AutoPresenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using tolv::app::TEsperaSefaz;
using tolv::app::TFrmStatus;
using tolv::app::TRetencao;
using tolv::app::TSistemaMensagens;

class EsperaSefazTest : public tolv::test::LogFixture
{
protected:
    void SetUp() override
    {
        tolv::test::LogFixture::SetUp();
        respostas.setShowWindows(true);
        delete TFrmStatus::InstanciaExistente();
    }
    void TearDown() override
    {
        delete TFrmStatus::InstanciaExistente();
        tolv::test::LogFixture::TearDown();
    }
    tolv::ui::AutoPresenter respostas;
    tolv::ui::ScopedPresenter escopo{respostas};
};

TEST_F(EsperaSefazTest, TheWaitWindowIsAToolWindowOfTheScreenThatWaitsShownAboveIt)
{
    QWidget venda;
    venda.setGeometry(100, 100, 1000, 700);
    venda.show();
    QWidget outra;
    outra.show();
    tolv::fiscal::TFiscalNFe nfe;
    {
        const TEsperaSefaz aguardar(nfe, &venda, QStringLiteral("Enviando NFC-e"));
        // Every wait of the operation shows over the screen, whichever window is active.
        QApplication::setActiveWindow(&outra);
        TSistemaMensagens::MsgEsperar(QStringLiteral("Processando NFC-e"), QStringLiteral("Gerando documento fiscal nº 7..."),
                                      true);
        TFrmStatus* espera = TFrmStatus::InstanciaExistente();
        ASSERT_NE(espera, nullptr);
        EXPECT_TRUE(espera->isVisible());
        EXPECT_TRUE(espera->isWindow());
        EXPECT_EQ(espera->parentWidget(), &venda) << "owned by the screen that waits";
        EXPECT_TRUE(espera->windowFlags().testFlag(Qt::Tool)) << "kept above its owner by the window manager";
        EXPECT_LE((espera->geometry().center() - venda.frameGeometry().center()).manhattanLength(), 2) << "centred on it";
        EXPECT_EQ(espera->lblStatus->text(), QStringLiteral("Gerando documento fiscal nº 7..."));
    }
    // Without an operation, the wait belongs to the active window.
    QApplication::setActiveWindow(&outra);
    TSistemaMensagens::MsgEsperar(QStringLiteral("ATUALIZAÇÃO..."), QStringLiteral("Verificando..."), true);
    ASSERT_NE(TFrmStatus::InstanciaExistente(), nullptr);
    EXPECT_EQ(TFrmStatus::InstanciaExistente()->parentWidget(), &outra);
    TSistemaMensagens::MsgEsperar({}, {}, false);
    EXPECT_FALSE(TFrmStatus::InstanciaExistente()->isVisible());
}

// The wait window lives exactly as long as its wait: gone once the operation ends, however it ends
// (an answer, a failure), or back to the caller's own words when the caller showed its wait first.
TEST_F(EsperaSefazTest, TheWaitWindowEndsWithItsWait)
{
    QWidget compra;
    compra.setGeometry(100, 100, 1000, 700);
    compra.show();
    tolv::fiscal::TFiscalNFe nfe;
    const struct
    {
        const char* nome;
        bool esperaDoChamador; // the caller's own wait shown before
        bool falha;            // the operation ends by an exception
    } casos[] = {
        {"answer", false, false},
        {"failure", false, true},
        {"inside the caller's wait", true, false},
        {"failure inside the caller's wait", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TSistemaMensagens::MsgEsperar({}, {}, false);
        if (c.esperaDoChamador)
            TSistemaMensagens::MsgEsperar(QStringLiteral("Cancelar NF-e: 12"), QStringLiteral("Aguarde..."), true);
        try {
            const TEsperaSefaz aguardar(nfe, &compra, QStringLiteral("Consulta de NF-e de fornecedores"));
            nfe.SSL().AoAguardar(); // what the component calls while an exchange waits
            TFrmStatus* espera = TFrmStatus::InstanciaExistente();
            ASSERT_NE(espera, nullptr);
            EXPECT_TRUE(espera->isVisible());
            EXPECT_EQ(espera->lblTitulo->text(), QStringLiteral("Consulta de NF-e de fornecedores"));
            if (c.falha)
                throw std::runtime_error("sem resposta");
        } catch (const std::runtime_error&) {
        }
        TFrmStatus* espera = TFrmStatus::InstanciaExistente();
        ASSERT_NE(espera, nullptr);
        EXPECT_EQ(espera->isVisible(), c.esperaDoChamador);
        if (c.esperaDoChamador) {
            EXPECT_EQ(espera->lblTitulo->text(), QStringLiteral("Cancelar NF-e: 12"));
            EXPECT_EQ(espera->lblStatus->text(), QStringLiteral("Aguarde..."));
        }
    }
    // A wait that never waited leaves no window behind either.
    TSistemaMensagens::MsgEsperar({}, {}, false);
    {
        const TEsperaSefaz aguardar(nfe, &compra);
    }
    EXPECT_FALSE(TFrmStatus::InstanciaExistente()->isVisible());
}

// A box raised while the wait lives (a question or a failure between two queries) shows with the
// wait window gone, never over or under it; the wait shows it again when it goes on.
TEST_F(EsperaSefazTest, ABoxShowsWithTheWaitWindowGoneAndTheWaitShowsItAgain)
{
    using Kind = tolv::ui::AutoPresenter::Kind;
    QWidget compra;
    compra.setGeometry(100, 100, 1000, 700);
    compra.show();
    tolv::fiscal::TFiscalNFe nfe;
    const struct
    {
        const char* nome;
        std::function<void()> caixa;
    } casos[] = {
        {"message", [] { tolv::ui::presenter().message(tolv::ui::MessageIcon::Error, QStringLiteral("NF-e"), QStringLiteral("Falha")); }},
        {"question", [] { tolv::ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Importar?")); }},
        {"the program's notice", [] { TSistemaMensagens::Informar(QStringLiteral("Documento não pôde ser lido.")); }},
        {"file picker",
         [] { tolv::ui::presenter().openFileName(QStringLiteral("Abrir XML"), QString(), QStringLiteral("XML (*.xml)")); }},
    };
    const TEsperaSefaz aguardar(nfe, &compra, QStringLiteral("Consulta de NF-e de fornecedores"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe.SSL().AoAguardar(); // a query waits
        TFrmStatus* espera = TFrmStatus::InstanciaExistente();
        ASSERT_NE(espera, nullptr);
        ASSERT_TRUE(espera->isVisible());
        respostas.clear();
        c.caixa();
        const auto vistos = respostas.shown();
        ASSERT_EQ(vistos.size(), 2);
        EXPECT_EQ(vistos[0].kind, Kind::HideWindow) << "the wait window leaves first";
        EXPECT_NE(vistos[1].kind, Kind::ShowWindow);
        EXPECT_NE(vistos[1].kind, Kind::HideWindow);
        EXPECT_FALSE(espera->isVisible());
        // The next query shows the wait again.
        nfe.SSL().AoAguardar();
        EXPECT_TRUE(espera->isVisible());
        EXPECT_EQ(espera->lblTitulo->text(), QStringLiteral("Consulta de NF-e de fornecedores"));
    }
}

TEST_F(EsperaSefazTest, WhatComesDuringAnOperationRunsAfterItFromTheEventLoopInOrder)
{
    QStringList feito;
    TRetencao::QuandoLivre([&] { feito << "livre"; });
    EXPECT_EQ(feito, QStringList{"livre"}) << "nothing held: at once";
    {
        auto contexto = std::make_unique<QObject>();
        const TRetencao fechamento;
        {
            const TRetencao espera; // a wait inside the closing
            TRetencao::QuandoLivre([&] { feito << "sinal"; });
            TRetencao::QuandoLivre([&] { feito << "aviso"; });
            TRetencao::QuandoLivre([&] { feito << "de uma tela fechada"; }, contexto.get());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(feito.size(), 1) << "the closing still runs";
        contexto.reset();
    }
    EXPECT_EQ(feito.size(), 1) << "never inside the call that ends the retention";
    QCoreApplication::processEvents();
    EXPECT_EQ(feito, (QStringList{"livre", "sinal", "aviso"}));
}

TEST_F(EsperaSefazTest, AWindowClosedDuringTheWaitClosesOnceItEnds)
{
    QWidget principal;
    principal.show();
    bool fechou = false;
    struct TJanela : QWidget
    {
        bool* fechou;
        void closeEvent(QCloseEvent* e) override
        {
            *fechou = true;
            e->accept();
        }
    } janela;
    janela.fechou = &fechou;
    janela.show();
    tolv::fiscal::TFiscalNFe nfe;
    {
        const TEsperaSefaz aguardar(nfe, &principal);
        // What the component calls while an exchange waits: the quit arrives meanwhile.
        QCoreApplication::postEvent(&janela, new QCloseEvent);
        QApplication::setActiveWindow(&janela);
        nfe.SSL().AoAguardar();
        EXPECT_FALSE(fechou);
        EXPECT_TRUE(janela.isVisible());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(fechou);
}

} // namespace
