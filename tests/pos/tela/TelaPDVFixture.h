#pragma once
// Fixture of the tests that drive the sale screen offscreen: the item fixture on a non-fiscal
// terminal with the user's name left off the status bar, the screen (which owns its module) and its
// keys.
#include "pos/venda/ItemFixture.h"

#include "app/log/SistemaMensagens.h"
#include "pos/tela/FrmPDV.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace tolv::test {

class TelaPDVFixture : public ItemFixture
{
protected:
    void SetUp() override
    {
        ItemFixture::SetUp();
        configAnterior = app::TSistemaMensagens::ObterConfig();
        app::TConfigMensagem config;
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
        definirTerminal(QStringLiteral("NAOFISCAL"));
        pdv.reset(); // the screen owns its module
    }

    void TearDown() override
    {
        tela.reset();
        app::TSistemaMensagens::DefinirConfig(configAnterior);
        ItemFixture::TearDown();
    }

    // The screen shown, its messages so far forgotten.
    void mostrar()
    {
        tela = std::make_unique<pos::TFrmPDV>();
        tela->show();
        QApplication::processEvents();
        presenter.clear();
    }

    // The screen shown and a sale started.
    void abrir()
    {
        mostrar();
        tecla(Qt::Key_F3);
        codigo = tela->Venda().CodigoVenda();
        ASSERT_GT(codigo, 0);
    }

    QLineEdit* campo() const { return tela->findChild<QLineEdit*>(QStringLiteral("EdtProdutoP")); }

    // A key on the product field, or on the screen while the field is disabled.
    void tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(campo()->isEnabled() ? static_cast<QWidget*>(campo()) : static_cast<QWidget*>(tela.get()),
                        Qt::Key(key), mods);
    }
    void digitar(const QString& t) { QTest::keyClicks(campo(), t); }
    void vender(const QString& t)
    {
        digitar(t);
        tecla(Qt::Key_Return);
    }

    std::unique_ptr<pos::TFrmPDV> tela;
    app::TConfigMensagem configAnterior;
    int codigo = 0; // the sale abrir started
};

} // namespace tolv::test
