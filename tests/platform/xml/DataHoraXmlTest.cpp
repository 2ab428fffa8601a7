// Reading the date and time texts found in XML messages and stored files.
#include "platform/xml/DataHoraXml.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using tolv::xml::DecodificarDataHora;

// Checks DecodificarDataHora with two tables: texts paired with the QDateTime they must give, and
// texts that must raise ConversionError. The first table also fixes the defaults: a missing time
// reads as midnight, a missing day as the 1st, and an empty or zero text as a null QDateTime and
// not as an error.
TEST(DataHoraXml, ReadsTheFormsOfTheLayoutsAndStoredFiles)
{
    struct Caso { const char* texto; const char* formato; QDateTime esperado; };
    const QDate maio(2024, 5, 1);
    // The format settles the order of day and month: 01/05/2024 with DD/MM/YYYY and 05/01/2024
    // with MM/DD/YYYY both give 1 May.
    const Caso casos[] = {
        {"2024-05-01", "", QDateTime(maio, QTime(0, 0))},
        {"2024-05-01T10:20:30-03:00", "", QDateTime(maio, QTime(10, 20, 30))}, // the offset is ignored
        {"2024-05-01T10:20:30+05:30", "", QDateTime(maio, QTime(10, 20, 30))},
        {" 2024-05-01t10:20:30.123z ", "", QDateTime(maio, QTime(10, 20, 30))},
        {"2024-05-01 10:20", "", QDateTime(maio, QTime(10, 20))},
        {"20240501", "", QDateTime(maio, QTime(0, 0))},
        {"202405", "", QDateTime(maio, QTime(0, 0))},
        {"2024-05", "", QDateTime(maio, QTime(0, 0))},
        {"05/2024", "", QDateTime(maio, QTime(0, 0))},
        {"01/05/2024 08:00:01", "DD/MM/YYYY", QDateTime(maio, QTime(8, 0, 1))},
        {"05/01/2024", "MM/DD/YYYY", QDateTime(maio, QTime(0, 0))},
        {"2024/05/01", "YYYY/MM/DD", QDateTime(maio, QTime(0, 0))},
        {"2024-5-1T7:5", "", QDateTime(maio, QTime(7, 5))},
        {"2024-05-01T10:20:30 -0300", "", QDateTime(maio, QTime(10, 20, 30))},
        {"", "", QDateTime()},
        {"0", "", QDateTime()},
        {"0000-00-00T00:00:00", "", QDateTime()},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(DecodificarDataHora(QString::fromUtf8(caso.texto), QString::fromUtf8(caso.formato)), caso.esperado)
            << caso.texto;
}

TEST(DataHoraXml, MalformedTextsRaise)
{
    // 01/05/2024 loads above with DD/MM/YYYY but is refused here without a format. A time needs
    // its minutes, so T10 fails where 10:20 passes.
    for (const char* texto : {"2024-13-01", "2024-02-30", "ontem", "2024-05-01T25:00:00", "2024-05-01Txx:10",
                              "01/05/2024", "1/2", "24-05-01-02", "2024--05", "2024-05-01T10",
                              "2024-05-01T10:20:30:40", "2024-05-01T:20", "20240-05-01"})
        EXPECT_THROW(DecodificarDataHora(QString::fromUtf8(texto)), tolv::core::ConversionError) << texto;
}
