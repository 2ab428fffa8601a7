#pragma once
// Helpers of the base form tests: a logged-in session on the program's database (SessaoFixture),
// the messages shown as "title|text", rights of a user on a screen, and a stand-in for the main
// window that records the tabs its screens ask it to close.
#include "SessaoTestSupport.h"

#include "app/telas/FrmUniversal.h"
#include "app/log/SistemaMensagens.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

namespace tolv::test {

// The main window as a hosted screen sees it: records the tabs it is asked to close.
class HospedeiroDeTeste : public QWidget, public app::IHospedeiroAbas
{
public:
    void FecharAba(QWidget* AAba) override { fechadas.append(AAba); }
    QList<QWidget*> fechadas;

protected:
    bool event(QEvent* evento) override { return TratarEventoFecharAba(evento) || QWidget::event(evento); }
};

class FormFixture : public SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        app::TConfigMensagem config;
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarUsuario(1, QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("ADMIN"));
        criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
    }

    void entrar(int usuario)
    {
        app::SessaoUsuario().IniciarSessao(usuario, QStringLiteral("Usuário"), QStringLiteral("u"), 1);
        ASSERT_TRUE(app::SessaoUsuario().EstaLogado());
    }

    // Every message dialog shown, as "window title|message" (line breaks as "\n").
    QStringList avisos() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            textos << d.title + QLatin1Char('|') + (d.labels.isEmpty() ? QString() : d.labels.last());
        return textos;
    }

    // The screen name heading each message dialog.
    QStringList titulosDasMensagens() const
    {
        QStringList titulos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            titulos << (d.labels.size() > 1 ? d.labels[1] : QString());
        return titulos;
    }
};

} // namespace tolv::test
