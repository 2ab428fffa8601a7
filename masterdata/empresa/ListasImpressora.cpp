#include "masterdata/empresa/ListasImpressora.h"

#include "platform/core/BasePath.h"
#include "platform/devices/DevicePort.h"
#include "platform/devices/PosPrinterModelo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QSerialPortInfo>
#include <iterator>

#include <sys/stat.h>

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

// A file port whose folder (the nearest one that exists) other users may write into, such as
// /tmp: a receipt written there could be read by them, or go into a pipe one of them made under
// that name first.
bool pastaCompartilhada(const QString& APorta)
{
    try {
        const devices::PortAddress endereco = devices::parsePort(APorta);
        if (endereco.kind != devices::PortKind::File)
            return false;
        QString pasta = QFileInfo(endereco.target).absolutePath();
        while (!QFileInfo::exists(pasta) && pasta != QDir::rootPath())
            pasta = QFileInfo(pasta).absolutePath();
        struct stat info{};
        if (::stat(QFile::encodeName(pasta).constData(), &info) != 0)
            return true;
        return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    } catch (const std::exception&) {
        return false; // not a port at all: the screen says so when it is used
    }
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
    if (!pastaCompartilhada(APortaAtual))
        adicionar(APortaAtual);
    for (const QString& fila : filas)
        adicionar(QStringLiteral("RAW:") + fila);
    for (const char* fixa : {"TCP:192.168.0.100:9100", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1"})
        adicionar(QString::fromLatin1(fixa));
    // The file port: receipts (the consumer's CPF/CNPJ, items, amounts) go under the user's own base
    // folder, never into a folder other users share.
    adicionar(ArquivoPadrao());
    return portas;
}

QString TListasImpressora::ArquivoPadrao()
{
    return core::pathUnderBase(QStringLiteral("ecf.txt"));
}

bool TListasImpressora::EmPastaCompartilhada(const QString& APorta)
{
    return pastaCompartilhada(APorta);
}

void TListasImpressora::DefinirFontes(TFontesImpressora AFontes)
{
    fontes() = std::move(AFontes);
}

} // namespace tolv::masterdata
