/*
 * Checks that the printer component builds and starts with 48 columns.
 */
#include "platform/devices/FiscalPosPrinter.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { tolv::devices::TFiscalPosPrinter p; EXPECT_EQ(p.Colunas(), 48); }
