#pragma once
// One send of the SSL facade on a worker thread (TimeOutPorThread): the worker takes the facade's
// send lock, posts with an HTTP object of its own, keeps the answer or the failure's text and
// ends. The caller only polls it; when the caller gives up, Abortar tells the worker's HTTP object
// to stop, and the worker still ends on its own.
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace tolv::fiscal {

class TDFeSSLHttpClass;

class TDFeSendThread
{
public:
    // Starts the worker. An empty XML or URL raises EFiscalDFeException "TDFeSendThread,
    // parâmetros inválidos" and starts nothing.
    TDFeSendThread(std::mutex& TravaEnvio, std::unique_ptr<TDFeSSLHttpClass> HTTP, const QString& MimeType,
                   const QString& SoapAction, const QString& URL, const QString& XML);
    // Waits for the worker to end (abort it first not to wait for its request).
    ~TDFeSendThread();
    TDFeSendThread(const TDFeSendThread&) = delete;
    TDFeSendThread& operator=(const TDFeSendThread&) = delete;

    // The worker has an answer or a failure.
    bool Terminado() const { return FTerminado.load(); }
    // Read once Terminado holds (empty before).
    QString Resposta() const;
    QString MensagemErro() const;
    // The HTTP status and the transport's code of the failure, read once Terminado holds.
    int CodigoHTTP() const;
    int CodigoInterno() const;
    // Tells the HTTP object to stop; a worker still waiting for the send lock will send nothing.
    void Abortar();

private:
    void Executar(QString MimeType, QString SoapAction, QString URL, QString XML);

    std::mutex& FTravaEnvio;
    std::unique_ptr<TDFeSSLHttpClass> FHTTP;
    mutable std::mutex FTravaResultado;
    QString FResposta;
    QString FMensagemErro;
    int FCodigoHTTP = 0;
    int FCodigoInterno = 0;
    std::atomic_bool FTerminado{false};
    std::atomic_bool FAbortado{false};
    std::thread FThread;
};

} // namespace tolv::fiscal
