/*
 * Sends a batch of invoices for authorisation and reads the answer, which is either a receipt to
 * be queried later or the final protocol of a document. Executar checks the batch limits before it
 * lets the base class run the call. FVersaoDF, set in PrepararServico, and Sincrono steer the
 * later steps: endpoint, SOAP names, message and the way the answer is read. LeituraAssincrona is
 * the single test for that last choice, so TratarResposta, MontarMsgLog and GerarPrefixoArquivo
 * agree on it. A failure that the component's error handling absorbs is remembered in
 * FFalhaTratada and still makes Executar return false.
 */
#include "fiscal/sefaz/webservices/NFeRecepcao.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/RetConsSitNFe.h"
#include "fiscal/sefaz/mensagens/RetEnvDFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"

namespace tolv::fiscal {

namespace {

constexpr int kMaximoNFe = 50;
// 500 times 1024, compared with the size of the whole message in UTF-8 bytes.
constexpr qsizetype kMaximoBytesLote = 512000;

QString DataHoraLog(const QDateTime& Valor)
{
    return Valor.isValid() ? Valor.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

// An empty text is refused too, since the result decides whether the text can name a file.
bool SoDigitos(const QString& Texto)
{
    if (Texto.isEmpty())
        return false;
    for (const QChar c : Texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

TNFeRecepcao::TNFeRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    TNFeRecepcao::Clear();
}

TNFeRecepcao::~TNFeRecepcao() = default;

QString TNFeRecepcao::MensagemZipado()
{
    return QStringLiteral("Envio do lote compactado (Zipado) não é suportado: envie o lote sem compactar.");
}

// When the base call throws, the next line is not reached and the exception travels on. When it
// returns, the error was taken elsewhere and the code after the caller's GerarException goes on
// running, so the flag records that the call has failed.
void TNFeRecepcao::GerarException(const QString& Msg, const std::exception* E)
{
    TNFeWebService::GerarException(Msg, E);
    FFalhaTratada = true;
}

TnfModeloDF TNFeRecepcao::ModeloConfigurado() const
{
    return ConfiguracoesNFe().Geral().ModeloDF();
}

// The two reply objects are created anew, since MontarMsgLog and TratarResposta use them without a
// null test; the synchronous one receives the service version current at this moment.
void TNFeRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeRecepcao;
    FPLayout = TLayOut::LayNfeRecepcao;
    FPArqEnv = QStringLiteral("env-lot");
    FPArqResp = QStringLiteral("rec");
    Fversao.clear();
    FTMed = 0;
    FverAplic.clear();
    FcStat = 0;
    FxMotivo.clear();
    FRecibo.clear();
    FdhRecbto = {};
    FProtocolo.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();
    FRetornoSincrono = std::make_unique<TRetConsSitNFe>(FPVersaoServico);
    FRetorno = std::make_unique<TretEnvDFe>();
}

// Refuses what cannot be sent before the base class does any work. Each GerarException is followed
// by a return false because it may come back normally.
bool TNFeRecepcao::Executar()
{
    FFalhaTratada = false;
    if (Zipado) {
        GerarException(MensagemZipado());
        return false;
    }
    const int quantidade = FNotasFiscais.Count();
    if (ModeloConfigurado() == TnfModeloDF::moNFCe) {
        // NFC-e is always sent synchronously, so the caller's setting is overwritten and stays
        // true after the call. One NFC-e passes and two are refused, while for NF-e 50 pass and 51
        // are refused.
        Sincrono = true;
        if (quantidade > 1) {
            GerarException(QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. "
                                          "Quantidade atual: ") + QString::number(quantidade));
            return false;
        }
    } else if (quantidade > kMaximoNFe) {
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. "
                                      "Quantidade atual: ") + QString::number(quantidade));
        return false;
    }
    FFalhaTratada = false;
    const bool resultado = TNFeWebService::Executar();
    // A failure absorbed during the base run, such as the size error in DefinirDadosMsg, does not
    // stop that run, so its result alone is not enough.
    return resultado && !FFalhaTratada;
}

// The version of the batch is settled first, because the steps for URL, service and message all
// read it. The header element is set after the base preparation so that this choice prevails; from
// 4.00 on there is none.
void TNFeRecepcao::PrepararServico()
{
    FVersaoDF = VersaoDoLote(FNotasFiscais);
    TNFeWebService::PrepararServico();
    FPHeaderElement = FVersaoDF < TnfVersaoDF::ve400 ? FOldHeaderElement : QString();
}

void TNFeRecepcao::DefinirURL()
{
    // Both layouts are handed over, and the steps below branch on FPLayout to tell authorisation
    // from the older reception.
    DefinirURLDoLote(FNotasFiscais, FVersaoDF, TLayOut::LayNfeAutorizacao, TLayOut::LayNfeRecepcao, FTpAmb, FcUF);
}

void TNFeRecepcao::DefinirServicoEAction()
{
    const QString wsdl = ObterNameSpaceWsdl();
    // The older reception and authorisation below 4.00 have fixed names, with the action equal to
    // the service. From 4.00 on, names already present are kept and the action is derived from the
    // service, which must therefore be filled first.
    if (FPLayout != TLayOut::LayNfeAutorizacao) {
        FPServico = wsdl + QStringLiteral("NfeRecepcao2");
        FPSoapAction = FPServico;
    } else if (FVersaoDF < TnfVersaoDF::ve400) {
        FPServico = wsdl + QStringLiteral("NfeAutorizacao");
        FPSoapAction = FPServico;
    } else {
        if (FPServico.isEmpty())
            FPServico = wsdl + QStringLiteral("NFeAutorizacao4");
        if (FPSoapAction.isEmpty())
            FPSoapAction = FPServico + QStringLiteral("/nfeAutorizacaoLote");
    }
    FPBodyElement = QStringLiteral("nfeDadosMsg");
}

void TNFeRecepcao::DefinirDadosMsg()
{
    QString indSinc;
    // The tag is left out only for the older reception layout with a model other than NFC-e and a
    // version below 3.10.
    if (FPLayout == TLayOut::LayNfeAutorizacao || ModeloConfigurado() == TnfModeloDF::moNFCe ||
        FVersaoDF >= TnfVersaoDF::ve310)
        indSinc = QStringLiteral("<indSinc>") + (Sincrono ? QLatin1Char('1') : QLatin1Char('0')) +
                  QStringLiteral("</indSinc>");

    QString documentos;
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
        const QString assinado = FNotasFiscais.Items(i).XMLAssinado();
        // Takes just the NFe element, dropping an XML declaration and an outer nfeProc. The search
        // is case-sensitive, so "<nfeProc" does not match "<NFe".
        const qsizetype inicio = assinado.indexOf(QLatin1String("<NFe"));
        const qsizetype fim = inicio < 0 ? -1 : assinado.indexOf(QLatin1String("</NFe>"), inicio);
        if (fim < 0)
            continue;
        documentos += assinado.mid(inicio, fim - inicio) + QStringLiteral("</NFe>");
    }

    FPDadosMsg = QStringLiteral("<enviNFe xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + FPVersaoServico +
                 QStringLiteral("\"><idLote>") + FLote + QStringLiteral("</idLote>") + indSinc + documentos +
                 QStringLiteral("</enviNFe>");

    // Measured in UTF-8 because QString counts UTF-16 units: "ç" is one unit but two bytes. The
    // message divides by 1024 without a fraction, so 512001 bytes are refused and reported as 500
    // Kbytes.
    const qsizetype tamanho = FPDadosMsg.toUtf8().size();
    if (tamanho > kMaximoBytesLote) {
        GerarException(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ") +
                       QString::number(tamanho / 1024) + QStringLiteral(" Kbytes"));
    }
    // Forgets the receipt of an earlier batch, which GerarPrefixoArquivo would otherwise use as
    // the file prefix.
    FRecibo.clear();
}

// True when the answer is read as a receipt. An NF-e below 3.10 is read that way even with
// Sincrono set, while a synchronous NFC-e is not, whatever its version.
bool TNFeRecepcao::LeituraAssincrona() const
{
    return !Sincrono || (ModeloConfigurado() == TnfModeloDF::moNFe && FVersaoDF < TnfVersaoDF::ve310);
}

bool TNFeRecepcao::TratarResposta()
{
    FPRetWS = ExtrairRetornoWS({QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
                                QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
                                QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")},
                               FPRetornoWS);
    VerificarRetornoVazio();

    if (LeituraAssincrona()) {
        FRetorno->XmlRetorno = FPRetWS;
        FRetorno->LerXml();
        Fversao = FRetorno->versao;
        FTpAmb = FRetorno->tpAmb;
        FverAplic = FRetorno->verAplic;
        FcStat = FRetorno->cStat;
        FxMotivo = FRetorno->xMotivo;
        FcUF = FRetorno->cUF;
        FdhRecbto = FRetorno->infRec.dhRecbto;
        FTMed = FRetorno->infRec.tMed;
        FRecibo = FRetorno->infRec.nRec;
        FPMsg = FxMotivo;
        // In this mode success means that the batch was received and has a receipt; the documents
        // are not authorised yet.
        return FcStat == 103;
    }

    // The synchronous answer goes through the reader of the query reply, so its root element is
    // renamed to the one of that reply. The change is made on a copy: FPRetWS keeps the original
    // text, which is read again below for the receipt.
    QString texto = FPRetWS;
    if (texto.contains(QLatin1String("retEnviNFe")))
        texto.replace(QStringLiteral("retEnviNFe"), QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);
    else if (texto.contains(QLatin1String("retConsReciNFe")))
        texto.replace(QStringLiteral("retConsReciNFe"), QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);
    TRetConsSitNFe& ret = *FRetornoSincrono;
    ret.XmlRetorno = texto;
    ret.LerXml();

    Fversao = ret.versao;
    FTpAmb = ret.tpAmb;
    FverAplic = ret.verAplic;
    FdhRecbto = ret.dhRecbto;
    FcUF = ret.cUF;
    FRecibo = ret.nRec;
    // The protocol's result is preferred to the batch's: batch status 104 with protocol status 100
    // gives cStat 100. Without a protocol its status is 0 and the batch status, such as 103, shows
    // through. The reason follows the same preference.
    FcStat = ret.protNFe.cStat > 0 ? ret.protNFe.cStat : ret.cStat;
    FxMotivo = ret.protNFe.xMotivo.isEmpty() ? ret.xMotivo : ret.protNFe.xMotivo;
    FPMsg = FxMotivo;

    // A synchronous request SEFAZ only received: its receipt (infRec) lets the result be asked for.
    if (ret.cStat == 103 && FRecibo.isEmpty()) {
        TretEnvDFe recebido;
        recebido.XmlRetorno = FPRetWS;
        recebido.LerXml();
        FRecibo = recebido.infRec.nRec;
        FTMed = recebido.infRec.tMed;
    }

    // Tests the batch status in ret, not FcStat, which may already hold the protocol's. A batch
    // that was only received also ends here with false, but with FRecibo filled for the later
    // query.
    if (ret.cStat != 104 || !TFiscalNFe::CstatProcessado(ret.protNFe.cStat))
        return false;

    // A protocol for a key that none of the documents sent carries authorises none of them.
    NotaFiscal* nota = NotaDaChave(FNotasFiscais, ret.protNFe.chDFe);
    if (!nota)
        throw EFiscalNFeException(QStringLiteral("Protocolo recebido para a chave %1, que não é a de nenhum documento "
                                                 "enviado.")
                                      .arg(ret.protNFe.chDFe));
    // Set only once the key has been matched, so Protocolo() does not report a number that belongs
    // to none of the documents sent.
    FProtocolo = ret.protNFe.nProt;
    TDadosProtocolo protocolo;
    protocolo.tpAmb = ret.tpAmb;
    protocolo.verAplic = ret.verAplic;
    protocolo.chNFe = ret.protNFe.chDFe;
    protocolo.dhRecbto = ret.protNFe.dhRecbto;
    protocolo.nProt = ret.protNFe.nProt;
    protocolo.digVal = ret.protNFe.digVal;
    protocolo.cStat = ret.protNFe.cStat;
    protocolo.xMotivo = ret.protNFe.xMotivo;
    protocolo.cMsg = ret.protNFe.cMsg;
    protocolo.xMsg = ret.protNFe.xMsg;
    protocolo.XML_prot = ret.XMLprotNFe;
    // The protocol is recorded in, and the processed XML built for, the document found by its key,
    // not by its position in the batch.
    GravarProtocolo(*nota, protocolo);
    GerarNFeProc(*nota, protocolo.XML_prot);
    return true;
}

QString TNFeRecepcao::MontarMsgLog()
{
    // Reads from the reply object that TratarResposta filled; the other one is still as Clear
    // created it, so the same test must choose in both places.
    if (!LeituraAssincrona()) {
        const TRetConsSitNFe& ret = *FRetornoSincrono;
        return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                              "Status Descrição: %5 \r\nUF: %6 \r\ndhRecbto: %7 \r\nchNFe: %8 \r\n")
            .arg(ret.versao, AmbienteTexto(ret.tpAmb), ret.verAplic, QString::number(ret.protNFe.cStat),
                 ret.protNFe.xMotivo, CUFToUF(ret.cUF), DataHoraLog(ret.dhRecbto), ret.chNfe);
    }
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\nRecibo: %7 \r\nRecebimento: %8 \r\nTempo Médio: %9 \r\n")
        .arg(FRetorno->versao, AmbienteTexto(FRetorno->tpAmb), FRetorno->verAplic, QString::number(FRetorno->cStat),
             FRetorno->xMotivo, CUFToUF(FRetorno->cUF), FRetorno->infRec.nRec, DataHoraLog(FRetorno->infRec.dhRecbto),
             QString::number(FRetorno->infRec.tMed));
}

// Also changes FPArqResp, so it must run before the name of the answer file is put together. In
// asynchronous mode the suffix "rec" stays and the batch number is the prefix.
QString TNFeRecepcao::GerarPrefixoArquivo()
{
    if (LeituraAssincrona())
        return Lote();
    if (!Recibo().isEmpty()) {
        FPArqResp = QStringLiteral("pro-rec");
        // A receipt from the answer names a file only when it is what it claims: digits.
        return SoDigitos(Recibo()) ? Recibo() : QString();
    }
    // A synchronous answer without a receipt, or a message not answered yet, is named after the
    // batch.
    FPArqResp = QStringLiteral("pro-lot");
    return Lote();
}

} // namespace tolv::fiscal
