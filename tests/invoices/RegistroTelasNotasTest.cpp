// The invoice screens the main menu opens by class name.
#include "app/principal/RegistroTelas.h"
#include "invoices/RegistroTelasNotas.h"

#include <gtest/gtest.h>

// Starts from an empty registry, so whatever it holds afterwards came from RegistrarTelasNotas.
TEST(RegistroTelasNotasTest, TheMenusScreensAreRegistered)
{
    tolv::app::TRegistroTelas registro;
    tolv::invoices::RegistrarTelasNotas(registro);
    for (const char* classe : {"TFrmAtualizarIBPT", "TFrmCadTabelaNCM", "TFrmcClassTrib", "TFrmICMSUF", "TFrmReformaTributariaNCM", "TFrmNfeEntrada",
                               "TFrmCadNFe", "TFrmManutencaoNFCe", "TFrmNotaFiscal"})
        EXPECT_TRUE(registro.Registrada(QString::fromLatin1(classe))) << classe;
    // Compared as a whole list, so an additional module fails here, while an additional screen
    // would pass the loop above unnoticed.
    EXPECT_EQ(registro.Modulos(), QStringList{QStringLiteral("TdmNFe")});
}
