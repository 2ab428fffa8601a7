// The dashboard page and its cards offscreen: the 12-unit rows, the narrow page's smaller counts
// and box margin, the hover lift of a "box", the card colours, and plain-text values.
#include "platform/ui/CartaoPainel.h"
#include "platform/ui/PaginaGrade.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace tolv::ui;
using TIcone = TIconePainel::TIcone;

namespace {

// Without APai nobody owns the card yet: the caller has to hold it in a smart pointer or put it
// into a page. The texts start with a blank, which the card must keep.
TCartaoPainel* Cartao(const QStringList& AClasses, QWidget* APai = nullptr)
{
    return new TCartaoPainel(AClasses, TIcone::Carrinho, QStringLiteral(" Total de Compras"), TIcone::SetaCima,
                             QStringLiteral(" Mês Atual"), APai);
}

// The layout is only settled once the widget is shown and its events have run, so positions and
// sizes must be read after this call.
void Mostrar(QWidget& AWidget, int ALargura)
{
    AWidget.resize(ALargura, 400);
    AWidget.show();
    QApplication::processEvents();
}

} // namespace

TEST(PaginaGrade, CellsSpanTheirShareOfTwelveUnits)
{
    TPaginaGrade pagina;
    auto* seis = new QWidget;
    auto* quatro = new QWidget;
    auto* dois = new QWidget;
    pagina.PularLinhas(1);
    pagina.NovaLinha();
    pagina.AdicionarCelula(seis, 6);
    pagina.AdicionarCelula(quatro, 4);
    pagina.AdicionarCelula(dois, 2);
    pagina.PularLinhas(2);
    pagina.NovaLinha();
    auto* inteira = new QWidget;
    pagina.AdicionarCelula(inteira, 12);
    Mostrar(pagina, 1230);
    // PularLinhas adds space but no row: after skipping 1 and 2 lines the page still counts only
    // the two made with NovaLinha.
    EXPECT_EQ(pagina.Linhas(), 2);
    // Each width is compared with the 12-unit cell instead of a pixel count: 6/12, 4/12 and 2/12.
    // The tolerance of 0.02 leaves room for spacing between cells and rounding.
    EXPECT_NEAR(double(seis->width()) / inteira->width(), 0.5, 0.02);
    EXPECT_NEAR(double(quatro->width()) / inteira->width(), 1.0 / 3, 0.02);
    EXPECT_NEAR(double(dois->width()) / inteira->width(), 1.0 / 6, 0.02);
    EXPECT_LT(seis->x(), quatro->x());
    EXPECT_LT(seis->y() + seis->height(), inteira->y());
    EXPECT_EQ(pagina.Renderizar().pixelColor(1, 1), QColor(QStringLiteral("#F8F8FA")));
}

// The page decides by its own width and passes the result on to its cards: wide at 1000, narrow at
// 600 and wide again at 800, so the switch must work in both directions.
TEST(PaginaGrade, NarrowWidthSwitchesCountsToTwentyPixelsAndAddsTheBoxMargin)
{
    TPaginaGrade pagina;
    TCartaoPainel* cartao = Cartao({QStringLiteral("box"), QStringLiteral("primary")});
    pagina.AdicionarCelula(cartao, 12);
    Mostrar(pagina, 1000);
    EXPECT_FALSE(cartao->Estreito());
    EXPECT_EQ(cartao->RotuloValor()->font().pixelSize(), 24);
    // The space kept free below the box inside the card. QRect::bottom() is one less than the real
    // edge, but both measurements share that offset, so it cancels out in the comparison below.
    const int baseLarga = cartao->height() - cartao->AreaCaixa().bottom();

    pagina.resize(600, 400);
    QApplication::processEvents();
    EXPECT_TRUE(cartao->Estreito());
    EXPECT_EQ(cartao->RotuloValor()->font().pixelSize(), 20);
    // The narrow card gets 16 more pixels below its box.
    EXPECT_EQ(cartao->height() - cartao->AreaCaixa().bottom(), baseLarga + 16);

    pagina.resize(800, 400);
    QApplication::processEvents();
    EXPECT_EQ(cartao->RotuloValor()->font().pixelSize(), 24);
}

TEST(CartaoPainel, BoxLiftsOnHoverAndOthersDoNot)
{
    for (const QString& classe : {QStringLiteral("box"), QStringLiteral("box2"), QStringLiteral("box3")}) {
        // The card has no parent, so the smart pointer deletes it at the end of each pass.
        std::unique_ptr<TCartaoPainel> cartao(Cartao({classe, QStringLiteral("primary")}));
        Mostrar(*cartao, 300);
        QEvent saida(QEvent::Leave);
        QApplication::sendEvent(cartao.get(), &saida); // the offscreen pointer may rest on it
        const QRect antes = cartao->AreaCaixa();
        // sendEvent delivers the event before it returns, so the state can be checked at once
        // without running the event loop.
        QEnterEvent entrada(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(cartao.get(), &entrada);
        const bool sobe = classe == QStringLiteral("box");
        EXPECT_EQ(cartao->Elevado(), sobe) << classe.toStdString();
        // Only "box" rises, by 2 pixels, which is a smaller y. "box2" and "box3" must stay put
        // although they get the same event.
        EXPECT_EQ(cartao->AreaCaixa().top(), antes.top() - (sobe ? 2 : 0)) << classe.toStdString();
        QApplication::sendEvent(cartao.get(), &saida);
        // Leaving must restore the exact rectangle; otherwise the card would creep upwards with
        // each hover.
        EXPECT_EQ(cartao->AreaCaixa(), antes);
    }
}

TEST(CartaoPainel, ColoursAlignmentAndPlainTextValue)
{
    // Pairs the classes given to a card with the background and alignment they must lead to;
    // "box2" is tested without a colour class and has to be white.
    struct Caso { QStringList classes; QColor fundo; bool centrado; };
    const Caso casos[] = {
        {{QStringLiteral("box"), QStringLiteral("primary")}, QColor(QStringLiteral("#005a92")), true},
        {{QStringLiteral("box"), QStringLiteral("secundary")}, QColor(QStringLiteral("#09b7d3")), true},
        {{QStringLiteral("box3"), QStringLiteral("primary")}, QColor(QStringLiteral("#005a92")), false},
        {{QStringLiteral("box2")}, QColor(Qt::white), true},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<TCartaoPainel> cartao(Cartao(c.classes));
        cartao->setValor(QStringLiteral("<b>7</b> Produto(s)"));
        Mostrar(*cartao, 300);
        EXPECT_EQ(cartao->Centralizado(), c.centrado);
        const QImage imagem = cartao->grab().toImage();
        const QRect caixa = cartao->AreaCaixa();
        // Sampled close to the left edge at mid height, away from the corners and in front of
        // centred text.
        EXPECT_EQ(imagem.pixelColor(caixa.left() + 4, caixa.center().y()), c.fundo) << c.classes.join(' ').toStdString();
        EXPECT_EQ(cartao->RotuloValor()->textFormat(), Qt::PlainText);
        // The tags come back as given, and together with the PlainText format this means that a
        // value from data is shown literally.
        EXPECT_EQ(cartao->Valor(), QStringLiteral("<b>7</b> Produto(s)"));
        EXPECT_EQ(cartao->Titulo(), QStringLiteral(" Total de Compras"));
        EXPECT_EQ(cartao->Rodape(), QStringLiteral(" Mês Atual"));
    }
}
