#pragma once
// A retail scale on a serial port. The point of sale asks for the weight and the scale answers it
// once: ENQ (05h) asks; the scale answers STX (02h), five characters and ETX (03h). Five digits are
// the weight in grams ("01250" = 1,250 kg); five "I" mean an unstable weight, five "N" a negative
// one and five "S" an overload.
//
// Models, by the names the settings use (TBalanca::ModeloPorNome):
//   balNenhum    no scale
//   balGenerica  any scale speaking the request/answer protocol above
//   balToledo    Toledo scales in that protocol (as balGenerica)
//   balFilizola  Filizola scales in that protocol (as balGenerica)
//
// The port is a text of the device layer (DevicePort.h): "COM1" is /dev/ttyS0, "/dev/tty..." and
// pseudo-terminals as named. Ativar opens it at the set speed (8 data bits, no parity, one stop
// bit), Desativar closes it. LePeso answers the weight in kilograms or one of the codes below.
#include <QString>
#include <memory>
#include <optional>

class QSerialPort;

namespace tolv::devices {

enum class TModeloBalanca { balNenhum, balGenerica, balToledo, balFilizola };

class TBalanca
{
public:
    // LePeso's codes.
    static constexpr double PesoTempoEsgotado = 0;   // no answer within the time-out
    static constexpr double PesoInstavel = -1;
    static constexpr double PesoNegativo = -2;
    static constexpr double PesoInvalido = -9;       // an answer that does not parse
    static constexpr double PesoSobrecarga = -10;

    TBalanca();
    ~TBalanca();
    TBalanca(const TBalanca&) = delete;
    TBalanca& operator=(const TBalanca&) = delete;

    // The model of a settings name (compared without case); nothing for an unknown name.
    static std::optional<TModeloBalanca> ModeloPorNome(const QString& aNome);
    static QString NomeModelo(TModeloBalanca aModelo);

    TModeloBalanca Modelo() const { return FModelo; }
    void SetModelo(TModeloBalanca aModelo) { FModelo = aModelo; }
    const QString& Porta() const { return FPorta; }
    void SetPorta(const QString& aPorta) { FPorta = aPorta; }
    int Velocidade() const { return FVelocidade; }
    void SetVelocidade(int aBaud) { FVelocidade = aBaud; }
    // Milliseconds LePeso waits when called without its own time-out.
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int aMs) { FTimeOut = aMs; }
    // Monitoring: the caller is waiting for weights (set while a weighing runs).
    bool MonitorarBalanca() const { return FMonitorar; }
    void SetMonitorarBalanca(bool aValor) { FMonitorar = aValor; }

    // Opens the port (DeviceError naming it when it cannot be opened, or for balNenhum).
    void Ativar();
    // Closes the port; nothing when it is closed.
    void Desativar();
    bool Ativo() const;

    // Asks the weight and waits for the answer up to aTimeOutMs (TimeOut() when 0 or less):
    // the weight in kilograms, or PesoTempoEsgotado, PesoInstavel, PesoNegativo, PesoSobrecarga,
    // PesoInvalido. DeviceError when the scale is not active.
    double LePeso(int aTimeOutMs = 0);

    // The weight or code of an answer's five characters (what lies between STX and ETX).
    static double InterpretarResposta(const QByteArray& aCampo);

private:
    TModeloBalanca FModelo = TModeloBalanca::balNenhum;
    QString FPorta;
    int FVelocidade = 4800;
    int FTimeOut = 2000;
    bool FMonitorar = false;
    std::unique_ptr<QSerialPort> FSerial;
};

} // namespace tolv::devices
