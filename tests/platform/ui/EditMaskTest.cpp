// Values shown through an edit mask: literals put in only where the stored text fits the mask.
#include "QtPrint.h"

#include "platform/ui/EditMask.h"

#include <gtest/gtest.h>

using tolv::ui::maskedText;

namespace {

struct CasoMascara
{
    const char* mascara;
    const char* valor;
    const char* mostrado;
};

TEST(EditMaskTest, MostraOValorPelaMascaraSoQuandoEleCabeNela)
{
    const CasoMascara casos[] = {
        // digits stored without the literals get them back
        {"000\\.000\\.000\\-00;0;_", "12345678901", "123.456.789-01"},
        {"00\\.000\\.000\\/0000\\-00;0;_", "12345678000190", "12.345.678/0001-90"},
        {"00000\\-000;0;_", "01310100", "01310-100"},
        {"\\(00\\)00000\\-0000;0;_", "11987654321", "(11)98765-4321"},
        {"000\\.000\\.000\\-00;0;_", " 12345678901 ", "123.456.789-01"},
        // a CNPJ in a column that takes the CPF mask, a landline, an already formatted text,
        // letters in a digit position: shown as stored, never cut or scrambled
        {"000\\.000\\.000\\-00;0;_", "12345678000190", "12345678000190"},
        {"000\\.000\\.000\\-00;0;_", "12.345.678/0001-90", "12.345.678/0001-90"},
        {"000\\.000\\.000\\-00;0;_", "123.456.789-01", "123.456.789-01"},
        {"\\(00\\)00000\\-0000;0;_", "1133334444", "1133334444"},
        {"00000\\-000;0;_", "0131A100", "0131A100"},
        {"000\\.000\\.000\\-00;0;_", "", ""},
        // a mask that stores its literals: the value already holds them
        {"!99/99/0000;1;_", "31/12/2024", "31/12/2024"},
        {"00\\-00", "1234", "1234"},
        // directives take no position; letters and any-character positions
        {"!>LL\\-000;0;_", "AB123", "AB-123"},
        {"CC/0;0; ", "x.7", "x./7"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(maskedText(QString::fromUtf8(caso.mascara), QString::fromUtf8(caso.valor)),
                  QString::fromUtf8(caso.mostrado))
            << caso.mascara << " / " << caso.valor;
}

} // namespace
