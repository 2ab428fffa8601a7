/*
 * Lays out a dashboard card inside the box drawn by the base class: an icon and title, a value, an
 * arrow and footnote. The constructor builds the labels and takes text colour and alignment from
 * the box's classes. The value's font depends on its text, the card's width and the narrow flag,
 * so setValor(), resizeEvent() and setEstreito() each end by calling AjustarFonteValor().
 */
#include "platform/ui/CartaoPainel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tolv::ui {

namespace {

// The arrow of the bottom line.
const QColor Verde(0x48, 0xf0, 0x32);

// Opacity is applied as the alpha of the text colour, so it fades the text alone. The plain text
// format shows markup in a value as ordinary characters.
QLabel* Rotulo(const QString& ATexto, int APixels, bool ANegrito, double AOpacidade, const QColor& ACor, QWidget* APai)
{
    auto* rotulo = new QLabel(APai);
    rotulo->setTextFormat(Qt::PlainText);
    rotulo->setText(ATexto);
    QFont fonte = rotulo->font();
    fonte.setPixelSize(APixels);
    fonte.setBold(ANegrito);
    rotulo->setFont(fonte);
    QColor cor = ACor;
    cor.setAlphaF(AOpacidade);
    QPalette cores = rotulo->palette();
    cores.setColor(QPalette::WindowText, cor);
    rotulo->setPalette(cores);
    return rotulo;
}

} // namespace

TCartaoPainel::TCartaoPainel(const QStringList& AClasses, TIconePainel::TIcone AIcone, const QString& ATitulo,
                             TIconePainel::TIcone ASeta, const QString& ARodape, QWidget* parent)
    : TCaixaPainel(AClasses, parent)
{
    const Qt::Alignment alinhamento = Centralizado() ? Qt::AlignHCenter : Qt::AlignLeft;
    QColor topo = CorTexto();
    topo.setAlphaF(0.8);
    FIcone = new TIconePainel(AIcone, this, 14);
    FIcone->setCor(topo);
    FTitulo = Rotulo(ATitulo, 14, false, 0.8, CorTexto(), this);
    FValor = Rotulo(QString(), FonteContagem, true, 1.0, CorTexto(), this);
    FValor->setAlignment(alinhamento | Qt::AlignVCenter);
    FValor->setContentsMargins(0, 8, 0, 8);
    FSeta = new TIconePainel(ASeta, this, 12);
    FSeta->setCor(Verde);
    FRodape = Rotulo(ARodape, 12, false, 0.7, CorTexto(), this);

    auto* linhaTopo = new QHBoxLayout;
    linhaTopo->setSpacing(2);
    auto* linhaBase = new QHBoxLayout;
    linhaBase->setSpacing(2);
    // A stretch on both sides centres the line; with only the trailing one, added below, it stays
    // on the left.
    if (Centralizado()) {
        linhaTopo->addStretch();
        linhaBase->addStretch();
    }
    linhaTopo->addWidget(FIcone, 0, Qt::AlignVCenter);
    linhaTopo->addWidget(FTitulo);
    linhaBase->addWidget(FSeta, 0, Qt::AlignVCenter);
    linhaBase->addWidget(FRodape);
    linhaTopo->addStretch();
    linhaBase->addStretch();
    auto* coluna = new QVBoxLayout(this);
    // The padding comes from the contents margins the base class sets; layout margins would add to
    // it.
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addLayout(linhaTopo);
    coluna->addWidget(FValor);
    coluna->addLayout(linhaBase);
}

void TCartaoPainel::setValor(const QString& AValor)
{
    FValor->setText(AValor);
    AjustarFonteValor();
}

void TCartaoPainel::resizeEvent(QResizeEvent* AEvento)
{
    TCaixaPainel::resizeEvent(AEvento);
    AjustarFonteValor();
}

void TCartaoPainel::AjustarFonteValor()
{
    const int largura = contentsRect().width();
    QFont fonte = FValor->font();
    // Starts from the full size each time, so the font grows back when there is room, and stops at
    // 10px even if the text is still too wide.
    int pixels = Estreito() ? FonteContagemEstreita : FonteContagem;
    fonte.setPixelSize(pixels);
    while (pixels > 10 && largura > 0 && QFontMetrics(fonte).horizontalAdvance(FValor->text()) > largura) {
        fonte.setPixelSize(--pixels);
    }
    FValor->setFont(fonte);
}

QString TCartaoPainel::Valor() const
{
    return FValor->text();
}

QString TCartaoPainel::Titulo() const
{
    return FTitulo->text();
}

QString TCartaoPainel::Rodape() const
{
    return FRodape->text();
}

void TCartaoPainel::setEstreito(bool AEstreito)
{
    // The base class goes first, because AjustarFonteValor() reads the flag it sets.
    TCaixaPainel::setEstreito(AEstreito);
    AjustarFonteValor();
}

} // namespace tolv::ui
