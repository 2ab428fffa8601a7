#pragma once
// The wait for SEFAZ as the operator sees it, one piece for every road that waits for an answer
// (the sale closing and the opening's recovery, the checkout's list of issued NFC-e, the NFC-e
// management, the NF-e editor and list, the events, the purchase queries). While it lives:
// - the component's exchanges run on a worker and its result polls wait in slices, the screen that
//   waits stays painted, and the wait window shows above it (owned by it), saying what is awaited
//   (TMensagemSefaz::Aguardando: the document and its number, the lot's receipt);
// - the operator's keys and clicks are ignored meanwhile, so nothing else starts; a window closed
//   meanwhile (quitting) is closed once the operation ends; a stop request and the boxes timers
//   open wait for the operation's end (TFiltroEspera).
// Set for one operation; the component and the wait window are as before once it ends: the wait
// window shown for it is gone (or, when the caller's own wait was shown before, says the caller's
// words again), however the operation ends.
#include "app/log/FiltroEspera.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::app {

class TEsperaSefaz
{
public:
    // aTela: the screen that waits (its window owns the wait window); null: the active window.
    explicit TEsperaSefaz(fiscal::TFiscalNFe& aFiscalNFe, QWidget* aTela = nullptr,
                          const QString& aTitulo = QStringLiteral("Aguardando a SEFAZ"));
    ~TEsperaSefaz();
    TEsperaSefaz(const TEsperaSefaz&) = delete;
    TEsperaSefaz& operator=(const TEsperaSefaz&) = delete;

private:
    // The wait window with what is awaited now, then the pending events with the operator's input
    // ignored.
    void Manter();

    TFiltroEspera FFiltro;
    fiscal::TFiscalNFe& FFiscalNFe;
    QString FTitulo;
    QWidget* FTelaAnterior = nullptr;
    std::function<void()> FAoAguardarAnterior;
    std::function<void(unsigned)> FAguardarAnterior;
    // The caller's wait shown when this one began (title, text); nothing when none was shown.
    std::optional<std::pair<QString, QString>> FEsperaAnterior;
};

} // namespace tolv::app
