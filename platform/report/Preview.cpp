/*
 * Shows one page at a time as an image in a scroll area, with buttons to move, zoom, print and
 * save. The navigation slots end in showPage and the zoom buttons in setZoom; both clamp their
 * value and call refresh, which redraws the label and the page image. Printing and saving work
 * from the dialog's own copy of the document, so the caller's may change or go away meanwhile.
 */
#include "platform/report/Preview.h"

#include "platform/core/Errors.h"
#include "platform/report/Output.h"
#include "platform/ui/Presenter.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace tolv::report {

namespace {

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& text, const QKeySequence& key = {})
{
    auto* b = new QPushButton(text, parent);
    // Otherwise the dialog would make one of the buttons its default, and Enter would press it.
    b->setAutoDefault(false);
    if (!key.isEmpty())
        b->setShortcut(key);
    bar->addWidget(b);
    return b;
}

} // namespace

PreviewDialog::PreviewDialog(const Document& document, const PrintOptions& options, QWidget* parent)
    : QDialog(parent), document_(document), options_(options)
{
    setWindowTitle(document.title.isEmpty() ? QStringLiteral("Visualização de impressão") : document.title);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    connect(button(this, bar, QStringLiteral("Primeira"), QKeySequence(Qt::Key_Home)), &QPushButton::clicked, this,
            &PreviewDialog::firstPage);
    connect(button(this, bar, QStringLiteral("Anterior"), QKeySequence(Qt::Key_PageUp)), &QPushButton::clicked, this,
            &PreviewDialog::previousPage);
    // Created between two buttons because the bar shows its widgets in the order they are added.
    position_ = new QLabel(this);
    bar->addWidget(position_);
    connect(button(this, bar, QStringLiteral("Próxima"), QKeySequence(Qt::Key_PageDown)), &QPushButton::clicked,
            this, &PreviewDialog::nextPage);
    connect(button(this, bar, QStringLiteral("Última"), QKeySequence(Qt::Key_End)), &QPushButton::clicked, this,
            &PreviewDialog::lastPage);
    connect(button(this, bar, QStringLiteral("Reduzir"), QKeySequence(Qt::Key_Minus)), &QPushButton::clicked, this,
            [this] { setZoom(zoom_ / 1.25); });
    connect(button(this, bar, QStringLiteral("Ampliar"), QKeySequence(Qt::Key_Plus)), &QPushButton::clicked, this,
            [this] { setZoom(zoom_ * 1.25); });
    connect(button(this, bar, QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P)), &QPushButton::clicked,
            this, &PreviewDialog::printDocument);
    connect(button(this, bar, QStringLiteral("Salvar PDF"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QPushButton::clicked, this, &PreviewDialog::saveAsPdf);
    connect(button(this, bar, QStringLiteral("Fechar"), QKeySequence(Qt::Key_Escape)), &QPushButton::clicked, this,
            &QDialog::reject);
    bar->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Has no parent here; setWidget passes its ownership to the scroll area.
    page_ = new QLabel;
    scroll_->setWidget(page_);
    layout->addWidget(scroll_, 1);
    resize(900, 700);
    // Comes last, as it needs both labels to exist.
    refresh();
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::showPage(int index)
{
    // With no pages the upper bound below would be -1, and std::clamp is undefined when it lies
    // under the lower one. Otherwise an index outside the range stops at the first or last page.
    if (pageCount() == 0)
        return;
    current_ = std::clamp(index, 0, pageCount() - 1);
    refresh();
}

void PreviewDialog::setZoom(double zoom)
{
    // The limits bound the size of the image: at 6.0 the page is drawn at 576 dpi, which makes A4
    // 4763 x 6736 pixels.
    zoom_ = std::clamp(zoom, 0.25, 6.0);
    refresh();
}

void PreviewDialog::refresh()
{
    if (pageCount() == 0) {
        position_->setText(QStringLiteral("Nenhuma página"));
        page_->clear();
        return;
    }
    position_->setText(QStringLiteral("Página %1 de %2").arg(current_ + 1).arg(pageCount()));
    // The page is drawn anew at the zoomed resolution instead of stretching a picture, so text
    // stays sharp; a zoom of 1.25 gives 120 dpi.
    const QImage image = pageImage(document_.pages[size_t(current_)], int(96 * zoom_));
    page_->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label must take the image's
    // size for the scroll bars to fit.
    page_->resize(image.size());
}

void PreviewDialog::printDocument()
{
    // An exception must not leave a slot and run through Qt's event loop, so it ends here as a
    // message.
    try {
        print(document_, options_);
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), core::messageOf(e));
    }
}

bool PreviewDialog::saveAsPdf()
{
    const QString name =
        ui::presenter().saveFileName(QStringLiteral("Salvar como PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (name.isEmpty())
        return false;
    try {
        // The ending is added only when missing, in any case: "nota" becomes "nota.pdf",
        // "NOTA.PDF" stays.
        writePdf(document_, name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".pdf"));
        return true;
    } catch (const std::exception& e) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), core::messageOf(e));
        // A failed write also gives false, after its message was shown.
        return false;
    }
}

void preview(const Document& document, const PrintOptions& options)
{
    PreviewDialog dialog(document, options);
    ui::presenter().execDialog(dialog);
}

} // namespace tolv::report
