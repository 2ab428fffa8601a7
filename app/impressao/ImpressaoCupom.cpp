#include "app/impressao/ImpressaoCupom.h"

#include "platform/devices/FiscalPosPrinter.h"

#include <QStringList>

namespace tolv::app {

QStringList TImpressaoCupom::Buffer(const QString& ATexto)
{
    return {QStringLiteral("</zera><c>") + ATexto + QStringLiteral("</c>"), QStringLiteral("</corte_total></zera>")};
}

void TImpressaoCupom::Imprimir(TPosPrinterModelo AModelo, const QString& APorta, const QString& ATexto)
{
    devices::TFiscalPosPrinter impressora;
    impressora.SetModelo(AModelo);
    impressora.SetPorta(APorta);
    // The receipts are written in the Windows code page the point of sale sets on its printer.
    impressora.SetPaginaDeCodigo(devices::TPosPaginaCodigo::pc1252);
    try {
        impressora.Ativar();
        impressora.Buffer().clear();
        impressora.Buffer() << Buffer(ATexto);
        impressora.Imprimir(QString(), false, true, true, 1);
    } catch (...) {
        impressora.Desativar();
        throw;
    }
    impressora.Desativar();
}

} // namespace tolv::app
