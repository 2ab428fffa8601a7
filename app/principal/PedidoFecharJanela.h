#pragma once
// The window manager's close of a window that a modal screen covers (the main window under the
// checkout). The system drops it before the window sees it: a window under a modal one takes no
// close from outside. This filter catches it where it arrives and hands it to the window's own
// handling, from the event loop. Only X11 (the xcb platform) says which window the close is for
// in a message the program can read (WM_DELETE_WINDOW of the window's protocols); on other
// platforms and offscreen nothing is caught and the system's handling stands.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace tolv::app {

class TPedidoFecharJanela : public QAbstractNativeEventFilter
{
public:
    // Installed on the application for AJanela (a top-level window) until destroyed; APedido runs
    // for each close the system would drop.
    TPedidoFecharJanela(QWidget& AJanela, std::function<void()> APedido);
    ~TPedidoFecharJanela() override;
    TPedidoFecharJanela(const TPedidoFecharJanela&) = delete;
    TPedidoFecharJanela& operator=(const TPedidoFecharJanela&) = delete;

    bool nativeEventFilter(const QByteArray& ATipo, void* AMensagem, qintptr* AResultado) override;

private:
    // The X11 atoms of the close message, asked of the display's connection once.
    bool ConhecerAtomos();

    QPointer<QWidget> FJanela;
    std::function<void()> FPedido;
    bool FAtomosPedidos = false;
    std::uint32_t FProtocolos = 0; // WM_PROTOCOLS
    std::uint32_t FFechar = 0;     // WM_DELETE_WINDOW
};

} // namespace tolv::app
