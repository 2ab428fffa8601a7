#pragma once
// The choices of the terminal's receipt printer: the printer component's models in its order, and
// the ports the receipt-printer layer opens (serial devices, print queues as "RAW:<queue>", a
// network printer "TCP:host:9100", the usual Linux serial devices and a test file). The serial
// ports and print queues found on the machine come from sources that tests replace.
#include <QString>
#include <QStringList>
#include <functional>

namespace tolv::masterdata {

struct TFontesImpressora
{
    std::function<QStringList()> PortasSeriais;  // device paths ("/dev/ttyS0", ...)
    std::function<QStringList()> FilasImpressao; // print queue names
};

class TListasImpressora
{
public:
    TListasImpressora() = delete;

    // The 14 model names, ppTexto ... ppExterno, as MODELOESCPOS stores them.
    static QStringList Modelos();
    // The serial ports (at most 64), APortaAtual when it is not blank and not a file in a shared
    // folder, "RAW:" + each print queue, then the fixed entries and the file port ArquivoPadrao;
    // each port once, where it first comes. No path offered lies in a folder other users can write.
    static QStringList Portas(const QString& APortaAtual);
    // The file port offered: "ecf.txt" in the base folder.
    static QString ArquivoPadrao();
    // Whether the port is a file whose folder (the nearest that exists) other users can write.
    static bool EmPastaCompartilhada(const QString& APorta);

    // Replaces the machine's sources (tests); an empty function puts the system's back.
    static void DefinirFontes(TFontesImpressora AFontes);
};

} // namespace tolv::masterdata
