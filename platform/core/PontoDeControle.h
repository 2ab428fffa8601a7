#pragma once
// Named points of the program's longer operations (a sale's item written, a payment booked, an
// NFC-e answered), where a process may be stopped from outside without warning. Nothing happens at
// them unless an observer was installed: the crash tests install one in a child process that kills
// itself at a chosen point, and check what the next start finds.
//
//   core::PontoDeControle("nfce.enviada");
namespace tolv::core {

using ObservadorPontos = void (*)(const char* aNome);

// Calls the observer, when there is one, with the point's name.
void PontoDeControle(const char* aNome);

// Installs (or, with null, removes) the process's observer; answers the one it replaces.
ObservadorPontos DefinirObservadorPontos(ObservadorPontos aObservador);

} // namespace tolv::core
