#include "app/log/Retencao.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

namespace tolv::app {

namespace {

struct TAcaoRetida
{
    std::function<void()> Acao;
    QPointer<QObject> Contexto;
    bool ComContexto = false;
};

// GUI thread only, as the screens and signals that use it.
int& nivel()
{
    static int n = 0;
    return n;
}

std::vector<TAcaoRetida>& retidas()
{
    static std::vector<TAcaoRetida> lista;
    return lista;
}

void executarRetidas()
{
    std::vector<TAcaoRetida> acoes = std::exchange(retidas(), {});
    for (TAcaoRetida& a : acoes) {
        if (a.ComContexto && !a.Contexto)
            continue;
        if (nivel() > 0) { // a retention began in an earlier action: the rest waits for it
            retidas().push_back(std::move(a));
            continue;
        }
        a.Acao();
    }
}

} // namespace

TRetencao::TRetencao()
{
    ++nivel();
}

TRetencao::~TRetencao()
{
    if (--nivel() > 0 || retidas().empty())
        return;
    // From the event loop, never inside the call that ends the retention (its caller still runs).
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        QTimer::singleShot(0, aplicacao, [] {
            if (nivel() == 0)
                executarRetidas();
        });
}

bool TRetencao::Ativa()
{
    return nivel() > 0;
}

void TRetencao::QuandoLivre(std::function<void()> AAcao, QObject* AContexto)
{
    if (nivel() == 0) {
        AAcao();
        return;
    }
    retidas().push_back({std::move(AAcao), AContexto, AContexto != nullptr});
}

} // namespace tolv::app
