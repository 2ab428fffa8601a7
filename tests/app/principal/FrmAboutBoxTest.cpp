// "Sobre o Sistema" keeps its own name as its caption, whatever the program's title: a refusal to
// open it (headed and worded by the caption) names the screen the user chose.
#include "app/FormTestSupport.h"

#include "app/principal/Aplicacao.h"
#include "app/principal/FrmAboutBox.h"

using namespace tolv;

namespace {

class FrmAboutBoxTest : public test::FormFixture
{
};

TEST_F(FrmAboutBoxTest, TheCaptionIsTheScreensNameNotTheProgramsTitle)
{
    const QString anterior = app::TituloAplicacao();
    app::DefinirTituloAplicacao(QStringLiteral("NFC-e"));
    entrar(1);
    app::TFrmAboutBox sobre;
    EXPECT_EQ(sobre.windowTitle(), QStringLiteral("Sobre o Sistema"));
    app::DefinirTituloAplicacao(anterior);
}

} // namespace
