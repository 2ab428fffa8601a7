#pragma once
// What the start-up sets once for the whole process and the screens read: the application title
// and the way to end the program from anywhere (the main window's forced end, which cleans up
// before the process leaves its event loop).
#include <QString>
#include <functional>

namespace tolv::app {

// "Tolv - Sistema para controle financeiro e emissao de notas fiscais" until the entry sets it;
// the main window sets it to its own title whenever the active tab changes.
QString TituloAplicacao();
void DefinirTituloAplicacao(const QString& ATitulo);

// Minimises every window of the program that is shown (the main window and the screens open over
// it), as the program's own minimise does.
void MinimizarAplicacao();

// Ends the program: the function the main window registered, else the event loop is left with 0.
void EncerrarPrograma();
// The main window registers its forced end here (an empty function removes it).
void DefinirEncerramentoPrograma(std::function<void()> AEncerrar);

} // namespace tolv::app
