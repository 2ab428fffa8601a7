#pragma once
// Fixture of the invoice screens' tests: the program's database held by the connection module,
// company 1 selected, the administrator logged in, the operation log on the database; the message
// boxes shown as "title|text".
#include "app/FormTestSupport.h"

#include "app/log/GerenciadorLog.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tolv::test {

class NotasFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        entrar(1);
        app::TGerenciadorLog::DefinirBanco(&banco());
    }

    void TearDown() override
    {
        app::TGerenciadorLog::DefinirBanco(nullptr);
        FormFixture::TearDown();
    }

    // Every standard message box shown, as "title|text".
    QStringList caixas() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
            textos << m.title + QLatin1Char('|') + m.text;
        return textos;
    }
};

} // namespace tolv::test
