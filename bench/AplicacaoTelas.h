#pragma once
// The offscreen application the screen benchmarks open their registers in, made once per process.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

namespace tolv::bench {

inline void garantirAplicacao()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "tolv_bench";
    static char* argv[] = {nome, nullptr};
    // Left standing at exit: destroyed among the other statics, it went after the windows' own
    // singletons and the process crashed on its way out.
    new QApplication(argc, argv);
    // What the main window has already paid when a register opens: the style, the fonts, the first
    // widgets shown.
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QTableView);
    layout->addWidget(new QTabWidget);
    janela.show();
    QApplication::processEvents();
}

} // namespace tolv::bench
