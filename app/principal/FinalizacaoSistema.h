#pragma once
// The program's shutdown clean-up. Each step runs on its own: a step that fails is logged and the
// next one still runs, so a broken session never keeps the connection open or the log buffer
// unwritten. Running it twice is harmless (the second run finds no user and a closed connection).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tolv::app {

struct TPassoFinalizacao
{
    QString Acao;                   // the log action of its failure ("ERRO_ENCERRAR_SESSAO", ...)
    std::function<void()> Executar;
};

// Runs the steps in order. A failing step is logged (module "SISTEMA", form "FECHAMENTO", its
// action, level error, the message) and the next one runs. The actions of the failed steps.
QStringList ExecutarPassosFinalizacao(const QList<TPassoFinalizacao>& APassos);

// The program's steps: end the user session (when someone is logged in), clear the company
// session, take the database back from the log manager and disconnect (when the connection module
// exists), and write the buffered log lines.
QList<TPassoFinalizacao> PassosFinalizacaoSistema();

// Runs PassosFinalizacaoSistema; anything escaping is logged as critical ("SISTEMA", "LIMPEZA",
// "ERRO_CRITICO").
void FinalizarSistema();

} // namespace tolv::app
