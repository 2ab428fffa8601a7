/*
 * Stacks rows in a vertical layout whose last item is a stretch, which keeps the content at the
 * top. Each row is its own grid of equal columns, filled from the left by a column cursor. Adding
 * a cell or resizing the page also passes the narrow or wide state to the boxes inside it.
 */
#include "platform/ui/PaginaGrade.h"

#include "platform/ui/CaixaPainel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tolv::ui {

TPaginaGrade::TPaginaGrade(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette cores = palette();
    cores.setColor(QPalette::Window, QColor(QStringLiteral("#F8F8FA")));
    cores.setColor(QPalette::WindowText, QColor(QStringLiteral("#585858")));
    cores.setColor(QPalette::Text, QColor(QStringLiteral("#585858")));
    setPalette(cores);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(15, 0, 15, 0);
    FLayout->setSpacing(0);
    FLayout->addStretch();
}

void TPaginaGrade::PularLinhas(int AQuantidade)
{
    const int altura = QFontMetrics(font()).lineSpacing();
    // Inserting at count() - 1 keeps the stretch last.
    for (int i = 0; i < AQuantidade; ++i)
        FLayout->insertSpacing(FLayout->count() - 1, altura);
    // With no current row, the next cell opens a new one below the gap.
    FLinha = nullptr;
}

void TPaginaGrade::NovaLinha()
{
    FLinha = new QGridLayout;
    FLinha->setContentsMargins(0, 0, 0, 0);
    FLinha->setHorizontalSpacing(12);
    FLinha->setVerticalSpacing(0);
    for (int c = 0; c < Colunas; ++c)
        FLinha->setColumnStretch(c, 1);
    FLayout->insertLayout(FLayout->count() - 1, FLinha);
    FColuna = 0;
    ++FLinhas;
}

void TPaginaGrade::AdicionarCelula(QWidget* AWidget, int AColunas)
{
    if (!FLinha || FColuna >= Colunas)
        NovaLinha();
    // A cell that does not fit is cut to the units left, not wrapped: asking for 6 at column 8
    // gives 4. Only a full row starts another.
    const int span = std::clamp(AColunas, 1, Colunas - FColuna);
    // Cells share the row by their units, whatever their contents ask for.
    AWidget->setSizePolicy(QSizePolicy::Ignored, AWidget->sizePolicy().verticalPolicy());
    FLinha->addWidget(AWidget, 0, FColuna, 1, span);
    FColuna += span;
    // A box added after the last resize would otherwise miss the current state.
    AplicarLargura();
}

void TPaginaGrade::Limpar()
{
    // Stops at the one remaining item, the stretch, which later insertions rely on. Deleting a
    // layout item does not delete its widget, so cells are destroyed explicitly; pointers to them
    // dangle afterwards.
    while (FLayout->count() > 1) {
        QLayoutItem* item = FLayout->takeAt(0);
        if (QLayout* linha = item->layout()) {
            while (QLayoutItem* celula = linha->takeAt(0)) {
                delete celula->widget();
                delete celula;
            }
        }
        delete item;
    }
    FLinha = nullptr;
    FColuna = 0;
    FLinhas = 0;
}

QImage TPaginaGrade::Renderizar()
{
    return grab().toImage();
}

void TPaginaGrade::resizeEvent(QResizeEvent* AEvento)
{
    QWidget::resizeEvent(AEvento);
    AplicarLargura();
}

void TPaginaGrade::AplicarLargura()
{
    const bool estreito = width() < LarguraEstreita;
    for (TCaixaPainel* caixa : findChildren<TCaixaPainel*>())
        caixa->setEstreito(estreito);
}

} // namespace tolv::ui
