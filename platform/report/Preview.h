#pragma once
// The modal preview of a document: page navigation, zoom, print and save as PDF. It runs through
// the presenter (ui::presenter().execDialog), so tests receive the dialog instead of a window.
#include "platform/report/Document.h"
#include "platform/report/Printing.h"

#include <QDialog>

class QLabel;
class QScrollArea;

namespace tolv::report {

class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    PreviewDialog(const Document& document, const PrintOptions& options, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    int pageCount() const { return document_.pageCount(); }
    int currentPage() const { return current_; } // from 0
    double zoom() const { return zoom_; }
    const Document& document() const { return document_; }

public slots:
    void showPage(int index);
    void setZoom(double zoom); // 1.0 = actual size at 96 dpi
    void firstPage() { showPage(0); }
    void previousPage() { showPage(current_ - 1); }
    void nextPage() { showPage(current_ + 1); }
    void lastPage() { showPage(pageCount() - 1); }
    void printDocument();
    // Asks for a file name (presenter) and writes the PDF; false when cancelled.
    bool saveAsPdf();

private:
    void refresh();

    Document document_;
    PrintOptions options_;
    int current_ = 0;
    double zoom_ = 1.0;
    QLabel* page_ = nullptr;
    QLabel* position_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// Shows the preview modally; returns when the user closes it.
void preview(const Document& document, const PrintOptions& options = {});

} // namespace tolv::report
