#pragma once
// What the operator's screen does while an operation waits (for SEFAZ, for another terminal's lock):
// it stays painted, with the operator's keys and clicks ignored, so nothing else starts; a window
// closed meanwhile (quitting, from the window manager or a timer) closes once the operation ends;
// a stop request and the boxes timers open wait for the operation's end (TRetencao, held while
// this lives). One piece for every wait: the SEFAZ wait (TEsperaSefaz) and the money operations'
// wait for another terminal (finance/caixa/TransacaoDinheiro.h).
#include "app/log/Retencao.h"

#include <QObject>

#include <functional>

namespace tolv::app {

class TFiltroEspera : public QObject
{
public:
    TFiltroEspera() = default;
    TFiltroEspera(const TFiltroEspera&) = delete;
    TFiltroEspera& operator=(const TFiltroEspera&) = delete;

    // AMostrar (the wait window saying what is awaited now), then the pending events, with the
    // operator's input ignored. Only the events processed here are filtered: a message the
    // operation shows afterwards takes the operator's keys as always.
    void Processar(const std::function<void()>& AMostrar);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    TRetencao FRetencao;
};

} // namespace tolv::app
