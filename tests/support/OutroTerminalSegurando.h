#pragma once
// Another terminal holding a row of the books (a transaction of its own that changed it and has not
// committed) while a money road of this screen wants it: it lets go (commits) once the wait window
// shows the given words, from the screen's event loop, and records what that window showed
// ("<title>|<text>") each time the event loop ran meanwhile. So a test sees the wait said in words
// while it lasts, and the screen's events running during it, with no clock involved. The test's
// presenter shows windows meanwhile (AutoPresenter::setShowWindows).
#include "app/log/FrmStatus.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

namespace tolv::test {

class OutroTerminalSegurando
{
public:
    // Runs ASql (an UPDATE of the row) in a transaction of its own on ABanco, and lets go once the
    // wait window's text is ATexto.
    OutroTerminalSegurando(db::Database& ABanco, const QString& ASql, const QString& ATexto)
        : FTransacao(ABanco), FTexto(ATexto)
    {
        FTransacao.start();
        db::Query q(ABanco, FTransacao, ASql);
        q.execute();
        FRelogio.setInterval(0);
        QObject::connect(&FRelogio, &QTimer::timeout, [this] { Olhar(); });
        FRelogio.start();
    }

    ~OutroTerminalSegurando()
    {
        FRelogio.stop();
        if (!Liberou)
            FTransacao.rollback();
    }

    // What the wait window showed while the event loop ran, in order, repeats dropped.
    QStringList Vistos;
    bool Liberou = false;

private:
    void Olhar()
    {
        const app::TFrmStatus* janela = app::TFrmStatus::InstanciaExistente();
        if (!janela || !janela->isVisible())
            return;
        const QString visto = janela->lblTitulo->text() + QLatin1Char('|') + janela->lblStatus->text();
        if (Vistos.isEmpty() || Vistos.last() != visto)
            Vistos << visto;
        if (!Liberou && janela->lblStatus->text() == FTexto) {
            FTransacao.commit();
            Liberou = true;
        }
    }

    db::Transaction FTransacao;
    QString FTexto;
    QTimer FRelogio;
};

} // namespace tolv::test
