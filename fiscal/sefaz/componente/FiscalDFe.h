#pragma once
// Base of the fiscal-document component: owns the settings tree and the SSL facade (the settings
// are copied into the facade at creation and pushed by the setters afterwards), the services
// catalogue that maps model, UF, environment, service and layout version to an address, the log
// hook and the common error exit, the XML file writer and the lookup of XSD files by name and
// version. Everything runs on the caller's thread.
#include "fiscal/model/CodigosDFe.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace tolv::net {
class TDIVuZize;
} // namespace tolv::net

namespace tolv::fiscal {

class TConfiguracoes;
class TDFeSSL;
class CatalogoServicos;

class TFiscalDFe
{
public:
    using TFiscalGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;
    using TFiscalDFeOnTransmit =
        std::function<void(const QString& Dados, const QString& URL, const QString& SoapAction, const QString& MimeType,
                           QString& Resposta, int& HTTPResultCode, int& InternalErrorCode)>;
    using TFiscalDFeOnTransmitError =
        std::function<void(int HttpError, int InternalError, const QString& URL, const QString& DadosEnviados,
                           const QString& SoapAction, bool& Retentar, bool& Tratado)>;
    using TFiscalDFeOnTransmitted = std::function<void(const QByteArray& XML, int HTTPResultCode)>;
    using TNotifyEvent = std::function<void(TFiscalDFe& Sender)>;
    // Builds the settings tree of a component (the NF-e component builds TConfiguracoesNFe).
    using TCriarConfiguracoes = std::function<std::unique_ptr<TConfiguracoes>(TFiscalDFe&)>;

    explicit TFiscalDFe(const TCriarConfiguracoes& CriarConfiguracoes = {});
    virtual ~TFiscalDFe();
    TFiscalDFe(const TFiscalDFe&) = delete;
    TFiscalDFe& operator=(const TFiscalDFe&) = delete;

    TConfiguracoes& Configuracoes() { return *FPConfiguracoes; }
    TDFeSSL& SSL() { return *FSSL; }

    TFiscalDFeOnTransmit OnTransmit;
    TFiscalDFeOnTransmitError OnTransmitError;
    TFiscalDFeOnTransmitted OnTransmitted;
    TNotifyEvent OnStatusChange;
    TFiscalGravarLog OnGerarLog;
    // Kept by the SSL facade.
    void setOnAntesDeAssinar(std::function<void(QString&, const QString&, const QString&, const QString&,
                                                const QString&, const QString&)> Value);

    // Tratado := false; the handler gets a non-empty line.
    void FazerLog(const QString& Msg, bool& Tratado);
    // Logs "ERRO: " + the text (Msg, the error's message, or both on two lines) and raises
    // EFiscalDFeException with the text unless the log handler set Tratado.
    void GerarException(const QString& Msg, const std::exception* E = nullptr);
    // Writes the XML text as UTF-8 into the file's folder, else aPath, else Arquivos.PathSalvar.
    bool Gravar(const QString& NomeArquivo, const QString& ConteudoXML, const QString& aPath = {},
                bool ConteudoEhUTF8 = true);

    // The mail component EnviarEmail sends with; the link clears itself when the component goes.
    tolv::net::TDIVuZize* MAIL() const;
    void setMAIL(tolv::net::TDIVuZize* Value);
    // One message through MAIL: "Componente DIVuZize não associado" without one. The document goes
    // as an attachment named NomeArq, the files of Anexos after it; blind copies reach only the
    // envelope.
    virtual void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                             const QStringList& sCC = {}, const QStringList& Anexos = {},
                             const QByteArray* StreamNFe = nullptr, const QString& NomeArq = {},
                             const QStringList& sReplyTo = {}, const QStringList& sBCC = {});

    // ---- Services catalogue -------------------------------------------------------------------
    virtual void LerParamsIni(bool ApenasSeNaoLido);
    // The address of the service in the section for the version (or the highest below it);
    // Versao becomes the version found (0: the key without version was read).
    void LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao, QString& URL);
    void LerDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao, QString& Servico);
    void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                            const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                            QString& SoapAction);
    void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                            const QString& NomeServico, double& Versao, QString& URL);
    virtual double LerVersaoDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                                     const QString& NomeServico, double VersaoBase);
    virtual QString LerURLDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                                   const QString& NomeServico, double VersaoBase);

    // ---- Versions and schema files ------------------------------------------------------------
    virtual QString NomeServicoToNomeSchema(const QString& NomeServico) const { return {}; }
    // "_v" + version up to ".xsd"; empty without "_v".
    virtual QString ExtrairVersaoArqSchema(const QString& NomeArquivo) const;
    // Two decimals with "." ("4.00"); empty for 0 or less.
    virtual QString FormatarVersao(double V) const;
    // Either separator; empty or not a number gives 0.
    virtual double StrToVersao(const QString& S) const;
    // The XSD of that name at the version or the highest below it, in Arquivos.PathSchemas.
    virtual void LocalizarArqSchema(const QString& NomeSchema, double& Versao, QString& ArqSchema);
    virtual QString GetNomeModeloDFe() const { return {}; }
    virtual QString GetNameSpaceURI() const { return {}; }

protected:
    QString FPSeparadorVersaoSchema = QStringLiteral("_v");

private:
    QPointer<QObject> FMAIL;
    std::unique_ptr<TConfiguracoes> FPConfiguracoes;
    std::unique_ptr<TDFeSSL> FSSL;
    QStringList FListaDeSchemas;
    QString FPathSchemas;
    std::unique_ptr<CatalogoServicos> FPIniParams;
    bool FPIniParamsCarregado = false;
};

} // namespace tolv::fiscal
