#include "pos/fechamento/EsperaSefaz.h"

#include "app/log/FrmStatus.h"
#include "app/log/SistemaMensagens.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/WebServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace tolv::pos {

namespace {
constexpr unsigned kFatia = 20; // ms between two paintings while the receipt is awaited
}

TEsperaSefaz::TEsperaSefaz(fiscal::TFiscalNFe& aFiscalNFe)
    : FFiscalNFe(aFiscalNFe)
    , FAoAguardarAnterior(aFiscalNFe.SSL().AoAguardar)
    , FAguardarAnterior(aFiscalNFe.WebServices().Aguardar)
{
    FFiscalNFe.SSL().AoAguardar = [this] {
        // The polls of a received lot keep their own words.
        Manter(FFiscalNFe.Status() == fiscal::TStatusFiscalNFe::stNFeRetRecepcao ? fiscal::TMensagemSefaz::AguardandoLote()
                                                                                  : fiscal::TMensagemSefaz::AguardandoResposta());
    };
    FFiscalNFe.WebServices().Aguardar = [this](unsigned aMilissegundos) {
        Manter(fiscal::TMensagemSefaz::AguardandoLote());
        // The wait itself is the component's (the tests' may be none), cut in slices.
        for (unsigned feito = 0; feito < aMilissegundos; feito += kFatia) {
            if (FAguardarAnterior)
                FAguardarAnterior(qMin(kFatia, aMilissegundos - feito));
            Manter(fiscal::TMensagemSefaz::AguardandoLote());
        }
    };
}

TEsperaSefaz::~TEsperaSefaz()
{
    FFiscalNFe.SSL().AoAguardar = FAoAguardarAnterior;
    FFiscalNFe.WebServices().Aguardar = FAguardarAnterior;
}

void TEsperaSefaz::Manter(const QString& aTexto)
{
    // Only the events processed here are filtered: a message the closing shows afterwards takes
    // the cashier's keys as always.
    QCoreApplication::instance()->installEventFilter(this);
    const app::TFrmStatus* espera = app::TFrmStatus::InstanciaExistente();
    if (!espera || espera->lblStatus->text() != aTexto)
        app::TSistemaMensagens::MsgEsperar(QStringLiteral("Enviando NFC-e"), aTexto, true);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TEsperaSefaz::eventFilter(QObject* aObjeto, QEvent* aEvento)
{
    switch (aEvento->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close:
        return true; // ignored: nothing else starts while SEFAZ is awaited
    default:
        return QObject::eventFilter(aObjeto, aEvento);
    }
}

} // namespace tolv::pos
