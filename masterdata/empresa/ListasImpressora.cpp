#include "masterdata/empresa/ListasImpressora.h"

#include "platform/devices/PosPrinterModelo.h"

#include <QPrinterInfo>
#include <QSerialPortInfo>
#include <iterator>

namespace tolv::masterdata {

namespace {

constexpr const char* kModelos[] = {"ppTexto",      "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
                                    "ppEscDiebold", "ppEscEpsonP2",  "ppCustomPos",   "ppEscPosStar", "ppEscZJiang",
                                    "ppEscGPrinter", "ppEscDatecs",  "ppEscSunmi",    "ppExterno"};
static_assert(std::size(kModelos) == static_cast<size_t>(devices::TPosPrinterModelo::ppExterno) + 1,
              "one name per printer model");

constexpr int kMaximoSeriais = 64;

QStringList SeriaisDoSistema()
{
    QStringList portas;
    for (const QSerialPortInfo& porta : QSerialPortInfo::availablePorts())
        portas << porta.systemLocation();
    return portas;
}

QStringList FilasDoSistema()
{
    return QPrinterInfo::availablePrinterNames();
}

TFontesImpressora& fontes()
{
    static TFontesImpressora f;
    return f;
}

} // namespace

QStringList TListasImpressora::Modelos()
{
    QStringList modelos;
    for (const char* nome : kModelos)
        modelos << QString::fromLatin1(nome);
    return modelos;
}

QStringList TListasImpressora::Portas(const QString& APortaAtual)
{
    const QStringList seriais = fontes().PortasSeriais ? fontes().PortasSeriais() : SeriaisDoSistema();
    const QStringList filas = fontes().FilasImpressao ? fontes().FilasImpressao() : FilasDoSistema();
    QStringList portas;
    auto adicionar = [&portas](const QString& APorta) {
        if (!APorta.trimmed().isEmpty() && !portas.contains(APorta))
            portas << APorta;
    };
    for (const QString& serial : seriais.mid(0, kMaximoSeriais))
        adicionar(serial);
    adicionar(APortaAtual);
    for (const QString& fila : filas)
        adicionar(QStringLiteral("RAW:") + fila);
    for (const char* fixa : {"TCP:192.168.0.100:9100", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1",
                             "/tmp/ecf.txt"})
        adicionar(QString::fromLatin1(fixa));
    return portas;
}

void TListasImpressora::DefinirFontes(TFontesImpressora AFontes)
{
    fontes() = std::move(AFontes);
}

} // namespace tolv::masterdata
