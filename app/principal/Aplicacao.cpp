/*
 * Keeps one title and one ending function for the whole process, and ends the program through that
 * function or, when none is registered, by leaving the event loop with 0.
 */
#include "app/principal/Aplicacao.h"

#include "app/log/Retencao.h"

#include <QApplication>
#include <QWidget>

namespace tolv::app {

namespace {

QString& titulo()
{
    static QString valor = QStringLiteral("Tolv - Sistema para controle financeiro e emissao de notas fiscais");
    return valor;
}

std::function<void()>& encerramento()
{
    static std::function<void()> funcao;
    return funcao;
}

} // namespace

QString TituloAplicacao()
{
    return titulo();
}

void DefinirTituloAplicacao(const QString& ATitulo)
{
    titulo() = ATitulo;
}

void MinimizarAplicacao()
{
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (janela->isVisible() && janela->windowType() != Qt::Popup && janela->windowType() != Qt::ToolTip)
            janela->showMinimized();
    }
}

void EncerrarPrograma()
{
    // An operation writing SEFAZ's answer ends first.
    if (TRetencao::Ativa()) {
        // The retry calls the whole function again, so an operation that began meanwhile postpones
        // the end once more.
        TRetencao::QuandoLivre([] { EncerrarPrograma(); });
        return;
    }
    // A copy is called, so the registered function may replace or clear the registration while it
    // runs.
    if (const std::function<void()> funcao = encerramento())
        funcao();
    else
        QCoreApplication::exit(0);
}

void DefinirEncerramentoPrograma(std::function<void()> AEncerrar)
{
    encerramento() = std::move(AEncerrar);
}

} // namespace tolv::app
