#include "finance/caixa/TransacaoDinheiro.h"

#include "app/log/SistemaMensagens.h"

#include <QCoreApplication>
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

void MostrarEspera(bool AMostrar)
{
    const QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() != aplicacao->thread())
        return;
    app::TSistemaMensagens::MsgEsperar(QStringLiteral("Aguarde"), AMostrar ? TextoEspera() : QString(), AMostrar);
}

} // namespace TransacaoDinheiro

} // namespace tolv::finance
