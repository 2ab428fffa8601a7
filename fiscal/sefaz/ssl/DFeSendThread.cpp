/*
 * Runs one HTTP send on its own thread and hands the outcome to whoever polls for it. The
 * constructor starts Executar, which sends under the caller's mutex, then stores texts and codes
 * under a second mutex and raises the finished flag last. Abortar works from outside through an
 * atomic flag and the shared HTTP object.
 */
#include "fiscal/sefaz/ssl/DFeSendThread.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeSSLHttpClass.h"
#include "platform/core/Errors.h"

namespace tolv::fiscal {

TDFeSendThread::TDFeSendThread(std::mutex& TravaEnvio, std::unique_ptr<TDFeSSLHttpClass> HTTP,
                               const QString& MimeType, const QString& SoapAction, const QString& URL,
                               const QString& XML)
    : FTravaEnvio(TravaEnvio), FHTTP(std::move(HTTP))
{
    if (XML.isEmpty() || URL.isEmpty())
        throw EFiscalDFeException(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    FThread = std::thread(&TDFeSendThread::Executar, this, MimeType, SoapAction, URL, XML);
}

TDFeSendThread::~TDFeSendThread()
{
    // Destroying a joinable std::thread ends the process, and the worker still uses this object's
    // members.
    if (FThread.joinable())
        FThread.join();
}

QString TDFeSendThread::Resposta() const
{
    const std::lock_guard trava(FTravaResultado);
    return FResposta;
}

QString TDFeSendThread::MensagemErro() const
{
    const std::lock_guard trava(FTravaResultado);
    return FMensagemErro;
}

int TDFeSendThread::CodigoHTTP() const
{
    const std::lock_guard trava(FTravaResultado);
    return FCodigoHTTP;
}

int TDFeSendThread::CodigoInterno() const
{
    const std::lock_guard trava(FTravaResultado);
    return FCodigoInterno;
}

void TDFeSendThread::Abortar()
{
    // No lock is taken here, so giving up doesn't wait behind a send in progress.
    FAbortado.store(true);
    FHTTP->Abortar();
}

void TDFeSendThread::Executar(QString MimeType, QString SoapAction, QString URL, QString XML)
{
    QString resposta;
    QString erro;
    try {
        const std::lock_guard trava(FTravaEnvio);
        // A worker given up while it waited for the lock sends nothing.
        if (!FAbortado.load())
            resposta = FHTTP->Enviar(XML, URL, SoapAction, MimeType);
    } catch (const tolv::core::Error& e) {
        erro = e.message();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    {
        // The send lock is already released here. A worker aborted before sending leaves both
        // texts empty.
        const std::lock_guard trava(FTravaResultado);
        FResposta = resposta;
        FMensagemErro = erro;
        FCodigoHTTP = FHTTP->HTTPResultCode();
        FCodigoInterno = FHTTP->InternalErrorCode();
    }
    // Set last, so a poller that sees true finds the results stored.
    FTerminado.store(true);
}

} // namespace tolv::fiscal
