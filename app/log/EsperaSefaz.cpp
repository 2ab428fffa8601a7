#include "app/log/EsperaSefaz.h"

#include "app/log/FrmStatus.h"
#include "app/log/SistemaMensagens.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/ui/Presenter.h"

#include <QLabel>

namespace tolv::app {

namespace {
constexpr unsigned kFatia = 20; // ms between two paintings while a lot's result is awaited
}

TEsperaSefaz::TEsperaSefaz(fiscal::TFiscalNFe& aFiscalNFe, QWidget* aTela, const QString& aTitulo)
    : FFiscalNFe(aFiscalNFe)
    , FTitulo(aTitulo)
    , FTelaAnterior(TFrmStatus::DefinirTela(aTela ? aTela : TFrmStatus::TelaDaEspera()))
    , FAoAguardarAnterior(aFiscalNFe.SSL().AoAguardar)
    , FAguardarAnterior(aFiscalNFe.WebServices().Aguardar)
{
    if (const TFrmStatus* espera = TFrmStatus::InstanciaExistente(); espera && espera->isVisible())
        FEsperaAnterior.emplace(espera->lblTitulo->text(), espera->lblStatus->text());
    FFiscalNFe.SSL().AoAguardar = [this] { Manter(); };
    FFiscalNFe.WebServices().Aguardar = [this](unsigned aMilissegundos) {
        Manter();
        // The wait itself is the component's (the tests' may be none), cut in slices.
        for (unsigned feito = 0; feito < aMilissegundos; feito += kFatia) {
            if (FAguardarAnterior)
                FAguardarAnterior(qMin(kFatia, aMilissegundos - feito));
            Manter();
        }
    };
}

TEsperaSefaz::~TEsperaSefaz()
{
    FFiscalNFe.SSL().AoAguardar = FAoAguardarAnterior;
    FFiscalNFe.WebServices().Aguardar = FAguardarAnterior;
    TFrmStatus::DefinirTela(FTelaAnterior);
    // The wait ends with its window, on the screen too: what the caller does next (a write that
    // waits for another terminal, a box) never shows under SEFAZ's words. The operator's input of
    // that last moment is ignored as during the wait.
    if (TFrmStatus* espera = TFrmStatus::InstanciaExistente(); espera && espera->isVisible()) {
        if (FEsperaAnterior) {
            espera->lblTitulo->setText(FEsperaAnterior->first);
            espera->lblStatus->setText(FEsperaAnterior->second);
        } else {
            ui::presenter().hideWindow(*espera);
        }
        try {
            FFiltro.Processar({});
        } catch (...) {
            // the window's painting never replaces the operation's own end
        }
    }
}

void TEsperaSefaz::Manter()
{
    FFiltro.Processar([this] {
        const QString texto = fiscal::TMensagemSefaz::Aguardando(FFiscalNFe);
        const TFrmStatus* espera = TFrmStatus::InstanciaExistente();
        if (!espera || !espera->isVisible() || espera->lblStatus->text() != texto
            || espera->lblTitulo->text() != FTitulo)
            TSistemaMensagens::MsgEsperar(FTitulo, texto, true);
    });
}

} // namespace tolv::app
