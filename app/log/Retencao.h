#pragma once
// While an operation that waits for SEFAZ and writes its answer runs (a sale's closing, an NF-e's
// issue, any exchange the wait window covers), what would cut it short or open a box under its wait
// is held: a stop request (a system signal, quitting, the program's forced end) and the boxes that
// timers open. Retentions nest; once the last one ends, what was held runs from the event loop, in
// the order it came (held again if a new retention began meanwhile).
#include <QObject>
#include <QPointer>

#include <functional>

namespace tolv::app {

class TRetencao
{
public:
    TRetencao();
    ~TRetencao();
    TRetencao(const TRetencao&) = delete;
    TRetencao& operator=(const TRetencao&) = delete;

    // Whether a retention is in place.
    static bool Ativa();
    // Runs AAcao now when nothing is held; else once the last retention ends. With a context, an
    // action whose context is gone by then is dropped.
    static void QuandoLivre(std::function<void()> AAcao, QObject* AContexto = nullptr);
};

} // namespace tolv::app
