#include "app/principal/PedidoFecharJanela.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace tolv::app {

namespace {

// The X11 protocol's own layouts (fixed by the protocol), read from the events the xcb platform
// passes to native filters. The connection library is the one the platform already loaded: it is
// looked up at run time, so the program needs it only where it runs on X11.
constexpr std::uint8_t kMensagemCliente = 33; // ClientMessage

struct TMensagemCliente
{
    std::uint8_t Tipo;
    std::uint8_t Formato;
    std::uint16_t Sequencia;
    std::uint32_t Janela;
    std::uint32_t Assunto;
    std::uint32_t Dados[5];
};

struct TPedidoAtomo
{
    unsigned int Sequencia;
};

struct TRespostaAtomo
{
    std::uint8_t Tipo;
    std::uint8_t Vazio;
    std::uint16_t Sequencia;
    std::uint32_t Tamanho;
    std::uint32_t Atomo;
};

using TPedirAtomo = TPedidoAtomo (*)(void*, std::uint8_t, std::uint16_t, const char*);
using TLerAtomo = TRespostaAtomo* (*)(void*, TPedidoAtomo, void**);

std::uint32_t atomo(void* AConexao, TPedirAtomo APedir, TLerAtomo ALer, const char* ANome)
{
    TRespostaAtomo* resposta = ALer(AConexao, APedir(AConexao, 0, std::uint16_t(std::strlen(ANome)), ANome), nullptr);
    if (!resposta)
        return 0;
    const std::uint32_t valor = resposta->Atomo;
    std::free(resposta);
    return valor;
}

} // namespace

TPedidoFecharJanela::TPedidoFecharJanela(QWidget& AJanela, std::function<void()> APedido)
    : FJanela(&AJanela)
    , FPedido(std::move(APedido))
{
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        aplicacao->installNativeEventFilter(this);
}

TPedidoFecharJanela::~TPedidoFecharJanela()
{
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        aplicacao->removeNativeEventFilter(this);
}

bool TPedidoFecharJanela::ConhecerAtomos()
{
    if (FAtomosPedidos)
        return FProtocolos != 0 && FFechar != 0;
    FAtomosPedidos = true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    void* conexao = x11 ? static_cast<void*>(x11->connection()) : nullptr;
    void* biblioteca = conexao ? dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    if (!biblioteca)
        return false;
    const auto pedir = reinterpret_cast<TPedirAtomo>(dlsym(biblioteca, "xcb_intern_atom"));
    const auto ler = reinterpret_cast<TLerAtomo>(dlsym(biblioteca, "xcb_intern_atom_reply"));
    if (pedir && ler) {
        FProtocolos = atomo(conexao, pedir, ler, "WM_PROTOCOLS");
        FFechar = atomo(conexao, pedir, ler, "WM_DELETE_WINDOW");
    }
    dlclose(biblioteca); // only the reference taken here: the platform keeps the library loaded
    return FProtocolos != 0 && FFechar != 0;
}

bool TPedidoFecharJanela::nativeEventFilter(const QByteArray& ATipo, void* AMensagem, qintptr*)
{
    if (ATipo != "xcb_generic_event_t" || !AMensagem || !FJanela)
        return false;
    const auto* evento = static_cast<const TMensagemCliente*>(AMensagem);
    if ((evento->Tipo & 0x7f) != kMensagemCliente || evento->Formato != 32)
        return false;
    // Only while a modal window covers this one: otherwise the close reaches it as always.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->window() == FJanela->window() || evento->Janela != FJanela->internalWinId())
        return false;
    if (!ConhecerAtomos() || evento->Assunto != FProtocolos || evento->Dados[0] != FFechar)
        return false;
    QTimer::singleShot(0, FJanela.data(), FPedido);
    return true;
}

} // namespace tolv::app
