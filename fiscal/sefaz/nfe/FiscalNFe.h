#pragma once
// The NF-e / NFC-e component: the component base with the NF-e settings, the document list, the
// link to a DANFE printout, the status the SEFAZ clients move, and what those clients and the
// printouts ask of it: the service address and schema file of a layout, the event schema files,
// the status-code classes, the contingency key and the NFC-e QR code with its consultation
// address (FiscalNFeQRCode.cpp), and the SEFAZ operations over its clients (FiscalNFeSefaz.cpp):
// sending the documents, the protocol query, events (cancellation, correction letter), voiding and
// the distribution queries. Everything runs on the caller's thread.
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/sefaz/componente/FiscalDFe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace tolv::fiscal {

class IDANFeNFe;
class TCartaCorrecao;
class TConfiguracoesNFe;
class TEventoNFe;
class TinutNFe;
class TNFe;
class TNotasFiscais;
class TWebServices;

class TFiscalNFe : public TFiscalDFe
{
public:
    TFiscalNFe();
    ~TFiscalNFe() override;

    TConfiguracoesNFe& Configuracoes();
    TNotasFiscais& NotasFiscais() { return *FNotasFiscais; }
    TCartaCorrecao& CartaCorrecao() { return *FCartaCorrecao; }
    TEventoNFe& EventoNFe() { return *FEventoNFe; }
    TinutNFe& InutNFe() { return *FInutNFe; }
    TWebServices& WebServices() { return *FWebServices; }

    // ---- DANFE link and status ----------------------------------------------------------------
    IDANFeNFe* DANFE() const { return FDANFE; }
    // Unlinks the former printout (when it pointed back here) and links the new one both ways.
    void setDANFE(IDANFeNFe* Value);
    TStatusFiscalNFe Status() const { return FStatus; }
    // A change calls OnStatusChange with the component.
    void SetStatus(TStatusFiscalNFe stNewStatus);

    // ---- Status codes -------------------------------------------------------------------------
    static bool CstatConfirmada(int AValue);  // 100, 150
    static bool CstatProcessado(int AValue);  // 100, 150
    static bool CstatCancelada(int AValue);   // 101, 135, 151, 155
    // The authorisation services serve layouts from 3.10 on, except NFC-e 3.10 in UF 13.
    static bool EhAutorizacao(TnfVersaoDF AVersao, TnfModeloDF AModelo, int AUFCodigo);

    // ---- Schemas and services -----------------------------------------------------------------
    static TSchemaNFe IdentificaSchema(const QString& AXML);
    // The schema base name of a service name of the catalogue ("NfeAutorizacao" -> "Nfe").
    QString NomeServicoToNomeSchema(const QString& NomeServico) const override;
    // "NFe" or "NFCe" by Geral.ModeloDF.
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // The XSD of the layout's schema at the version or the best lower one; empty without one.
    QString GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
    // PathSchemas + "e" + event code (+ the model name for EPEC) + "_v" + version + ".xsd";
    // empty for version 0. The file is not looked for.
    QString GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);

    using TFiscalDFe::LerServicoDeParams;
    using TFiscalDFe::LerVersaoDeParams;
    // The address, service, SOAP action and version of a layout for the configured model, UF
    // (SVC-AN / SVC-RS in those emission forms), environment and layout version.
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                            QString& SoapAction);
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL);
    // The version text ("4.00") the catalogue settles on for the layout.
    QString LerVersaoDeParams(TLayOut LayOutServico);

    // ---- Contingency key and NFC-e QR code ----------------------------------------------------
    // The 36 digits printed on a DANFE issued in contingency.
    QString GerarChaveContingencia(const TNFe& FNFe) const;
    static TnfVersaoQrCode AjustarVersaoQRCode(TnfVersaoQrCode AVersaoQRCode, TnfVersaoDF AVersaoXML);
    // The QR-code text of the NFC-e in the version the settings and its layout give. Versions 1
    // and 2 need Geral.CSC; version 3 offline signs with the loaded certificate.
    QString GetURLQRCode(const TNFe& FNFe);
    // The same text from explicit values: version 1 below veqr200, otherwise the pipe text hashed
    // with the CSC, its version field "2" or (veqr300) "3". Versao is the layout version.
    QString GetURLQRCode(int CUF, TFiscalTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                         const QString& Destinatario, const QDateTime& DataHoraEmissao, double ValorTotalNF,
                         double ValorTotalICMS, const QString& DigestValue, double Versao);
    // The consultation page of the UF for the environment and the layout version.
    QString GetURLConsultaNFCe(int CUF, TFiscalTipoAmbiente TipoAmbiente, double Versao);

    // ---- SEFAZ operations ---------------------------------------------------------------------
    // Every refusal goes through GerarException: it raises EFiscalDFeException unless the log
    // handler marks it handled, and then the operation stops and answers false.

    // Signs and validates every document again and sends them as one batch (1 to 50); with
    // Imprimir and a linked printout, prints the confirmed ones.
    bool Enviar(const QString& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Enviar(qint64 ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    // With a key: empties the document list and queries that key. Without: queries each loaded
    // document. False when a query answered false.
    bool Consultar(const QString& AChave = {}, bool AExtrairEventos = false);
    // Sends the events of EventoNFe (1 to 20), each completed from the loaded documents: the key,
    // the emitter's CNPJ, the cancelled document's protocol; sequence 0 becomes 1 and the
    // environment is the configured one.
    bool EnviarEvento(qint64 idLote);
    // Queries each loaded document and sends its cancellation.
    bool Cancelamento(const QString& AJustificativa, qint64 ALote = 0);
    // Sends the events of CartaCorrecao.CCe as correction letters.
    bool EnviarCartaCorrecao(qint64 idLote);
    // Voids the numbers of the series for the configured model.
    bool Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                    int ANumFinal);
    bool DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                         const QString& AchNFe = {});
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe);
    // Lists the company's NFC-e security codes, asks for a new one or revokes AIdCSC/ACodigoCSC;
    // the answer stays in WebServices().AdministrarCSCNFCe().
    bool AdministrarCSC(const QString& ARaizCNPJ, TnfIndOperacao AIndOP, int AIdCSC = 0,
                        const QString& ACodigoCSC = {});

    // ---- Mail and event printouts -------------------------------------------------------------
    // Sends as the base does with the status stNFeEmail, back to stIdle also on failure.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                     const QStringList& sCC = {}, const QStringList& Anexos = {},
                     const QByteArray* StreamNFe = nullptr, const QString& NomeArq = {},
                     const QStringList& sReplyTo = {}, const QStringList& sBCC = {}) override;
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();
    // The event batch text (generated first when empty) as UTF-8 into the emptied stream.
    bool GravarStream(QIODevice& AStream);
    // Mails the event batch text, named by the digits of the first event's Id +
    // "-procEventoNFe.xml", with the event PDF of the linked printout and the given files.
    void EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                           const QStringList& sCC = {}, const QStringList& Anexos = {},
                           const QStringList& sReplyTo = {});

private:
    friend class IDANFeNFe;
    IDANFeNFe& DANFEAssociado();
    QString UFServico() const;
    // What the QR texts of versions 1 and 2 are built from, the totals already written "0.00".
    struct TValoresQRCode
    {
        int cUF;
        TFiscalTipoAmbiente tpAmb;
        QString Chave;
        QString Destinatario;
        QDateTime dhEmi;
        QString vNF;
        QString vICMS;
        QString DigestValue;
    };
    QString URLQRCode(int CUF, TFiscalTipoAmbiente TipoAmbiente, TnfVersaoQrCode Versao);
    QString QRCodeVersao1(const TValoresQRCode& Valores, const QString& URL);
    QString QRCodeVersao2(const TValoresQRCode& Valores, const QString& CampoVersao, const QString& URL);
    QString QRCodeVersao3(const TNFe& FNFe, const QString& URL);

    IDANFeNFe* FDANFE = nullptr;
    std::unique_ptr<TNotasFiscais> FNotasFiscais;
    std::unique_ptr<TCartaCorrecao> FCartaCorrecao;
    std::unique_ptr<TEventoNFe> FEventoNFe;
    std::unique_ptr<TinutNFe> FInutNFe;
    std::unique_ptr<TWebServices> FWebServices;
    TStatusFiscalNFe FStatus = TStatusFiscalNFe::stIdle;
};

} // namespace tolv::fiscal
