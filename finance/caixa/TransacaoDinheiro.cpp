#include "finance/caixa/TransacaoDinheiro.h"

#include "app/log/FiltroEspera.h"
#include "app/log/FrmStatus.h"
#include "app/log/SistemaMensagens.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>

namespace tolv::finance {

TMovimentoConcorrente::TMovimentoConcorrente() : core::Error(Texto()) {}

QString TMovimentoConcorrente::Texto()
{
    return QStringLiteral("Outro terminal está movimentando este caixa, o cofre ou a conta bancária neste momento.\r"
                          "Nada foi gravado: aguarde alguns segundos e confirme novamente.");
}

namespace TransacaoDinheiro {

QString TextoEspera()
{
    return QStringLiteral("Aguardando outro terminal terminar a movimentação do caixa, do cofre ou da conta "
                          "bancária...");
}

QString TituloEspera()
{
    return QStringLiteral("Aguardando outro terminal");
}

// The shown wait: the status window above the screen that waits, the input filter and the held
// stop requests, for the operation's life.
class TEspera::TJanela
{
public:
    // Shown by the first painting, under the filter.
    TJanela() = default;
    ~TJanela()
    {
        try {
            app::TSistemaMensagens::MsgEsperar({}, {}, false);
        } catch (...) {
            // closing the window never replaces the operation's own end
        }
    }

    void Pintar()
    {
        FFiltro.Processar([] {
            const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
            if (!janela || !janela->isVisible() || janela->lblStatus->text() != TextoEspera())
                app::TSistemaMensagens::MsgEsperar(TituloEspera(), TextoEspera(), true);
        });
    }

private:
    app::TFiltroEspera FFiltro;
};

TEspera::TEspera() = default;

TEspera::~TEspera() = default;

void TEspera::Manter()
{
    const QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() != aplicacao->thread())
        return;
    if (!FJanela)
        FJanela = std::make_unique<TJanela>();
    FJanela->Pintar();
}

} // namespace TransacaoDinheiro

} // namespace tolv::finance
