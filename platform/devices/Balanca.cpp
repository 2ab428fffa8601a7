/*
 * Asks a serial scale for one weight at a time. Ativar checks the model and port text and opens
 * the port; LePeso then sends the request, gathers bytes until a framed answer or the deadline,
 * and hands the five characters to InterpretarResposta. FSerial holds the open port between those
 * calls, so LePeso throws unless Ativar has succeeded first. A scale's own conditions come back as
 * zero or negative codes, while port failures are thrown as DeviceError.
 */
#include "platform/devices/Balanca.h"

#include "platform/devices/DeviceError.h"
#include "platform/devices/DevicePort.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace tolv::devices {

namespace {

constexpr char ENQ = 0x05;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;

struct ModeloNomeado
{
    TModeloBalanca modelo;
    const char* nome;
};

// ModeloPorNome and NomeModelo both search this table, so a new model needs a row here to be found
// by name or to have one.
constexpr ModeloNomeado Modelos[] = {{TModeloBalanca::balNenhum, "balNenhum"},
                                  {TModeloBalanca::balGenerica, "balGenerica"},
                                  {TModeloBalanca::balToledo, "balToledo"},
                                  {TModeloBalanca::balFilizola, "balFilizola"}};

// An empty field would pass, since 0 equals 0; the caller checks the length first.
bool todos(const QByteArray& campo, char c)
{
    return campo.count(c) == campo.size();
}

} // namespace

TBalanca::TBalanca() = default;

// Defined here because the header only declares QSerialPort, and unique_ptr needs the whole type
// to delete it.
TBalanca::~TBalanca()
{
    Desativar();
}

std::optional<TModeloBalanca> TBalanca::ModeloPorNome(const QString& aNome)
{
    for (const ModeloNomeado& m : Modelos)
        if (aNome.trimmed().compare(QLatin1String(m.nome), Qt::CaseInsensitive) == 0)
            return m.modelo;
    return std::nullopt;
}

QString TBalanca::NomeModelo(TModeloBalanca aModelo)
{
    for (const auto& m : Modelos)
        if (m.modelo == aModelo)
            return QLatin1String(m.nome);
    return {};
}

void TBalanca::Ativar()
{
    if (FModelo == TModeloBalanca::balNenhum)
        throw DeviceError(QStringLiteral("Modelo de balança não definido."));
    if (Ativo())
        return;
    const PortAddress endereco = parsePort(FPorta);
    if (endereco.kind != PortKind::Serial)
        throw DeviceError(QStringLiteral("Porta \"%1\": a balança fica numa porta serial.").arg(FPorta));
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(endereco.target);
    serial->setBaudRate(FVelocidade);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial->open(QIODevice::ReadWrite))
        throw DeviceError(QStringLiteral("Porta \"%1\": não foi possível abrir %2 (%3).")
                              .arg(FPorta, endereco.target, serial->errorString()));
    // Kept only after a successful open, so a failed Ativar leaves the scale inactive. Port and
    // speed changes made later wait for the next Desativar and Ativar.
    FSerial = std::move(serial);
}

void TBalanca::Desativar()
{
    if (!FSerial)
        return;
    FSerial->close();
    FSerial.reset();
}

bool TBalanca::Ativo() const
{
    return FSerial && FSerial->isOpen();
}

double TBalanca::InterpretarResposta(const QByteArray& aCampo)
{
    if (aCampo.size() != 5)
        return PesoInvalido;
    if (todos(aCampo, 'I'))
        return PesoInstavel;
    if (todos(aCampo, 'N'))
        return PesoNegativo;
    if (todos(aCampo, 'S'))
        return PesoSobrecarga;
    // toInt alone would accept a sign or spaces, such as "+1250". "01250" passes and gives 1250 /
    // 1000.0 = 1.25.
    for (char c : aCampo)
        if (c < '0' || c > '9')
            return PesoInvalido;
    return aCampo.toInt() / 1000.0;
}

double TBalanca::LePeso(int aTimeOutMs)
{
    if (!Ativo())
        throw DeviceError(QStringLiteral("Balança não está ativa."));
    const int espera = aTimeOutMs > 0 ? aTimeOutMs : FTimeOut;
    QDeadlineTimer prazo(qMax(1, espera));
    // Bytes left from an earlier request are dropped before ENQ goes out, or a late answer would
    // be read as this weight.
    FSerial->clear(QSerialPort::Input);
    FSerial->readAll();
    if (FSerial->write(&ENQ, 1) != 1)
        throw DeviceError(QStringLiteral("Porta \"%1\": falha ao pedir o peso (%2).").arg(FPorta, FSerial->errorString()));
    FSerial->waitForBytesWritten(int(qMax<qint64>(1, prazo.remainingTime())));

    QByteArray recebido;
    while (true) {
        // An answer may arrive in pieces, so the search restarts over everything received. With
        // STX at 0 and ETX at 6, mid(1, 5) takes the five characters between them.
        recebido += FSerial->readAll();
        const qsizetype inicio = recebido.indexOf(STX);
        if (inicio >= 0) {
            const qsizetype fim = recebido.indexOf(ETX, inicio + 1);
            if (fim > inicio)
                return InterpretarResposta(recebido.mid(inicio + 1, fim - inicio - 1));
        }
        if (prazo.hasExpired() || !FSerial->waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime())))) {
            recebido += FSerial->readAll();
            // Bytes that never made a whole answer are an answer that does not parse.
            return recebido.isEmpty() ? PesoTempoEsgotado : PesoInvalido;
        }
    }
}

} // namespace tolv::devices
