/*
 * Polls the web service with a batch's receipt number and spreads the protocols of the finished
 * answer over the documents. Both public entries go through Perguntar, which decides how often
 * Consultar runs the inherited request template; the protected overrides give that template its
 * version, address, message and answer handling. FNFeRetorno is the shared state: TratarResposta
 * fills it, TratarRetornoFinal reads it, and Clear uses it to find the documents to reset. The
 * receipt must be set before a query, since the message is built from it.
 */
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/ConsReciDFe.h"
#include "fiscal/sefaz/mensagens/RetConsReciDFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Accepts only the ASCII digits 0 to 9, and refuses an empty text.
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

TNFeRetRecepcao::TNFeRetRecepcao(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    // Creates FNFeRetorno too, so NFeRetorno() and MontarMsgLog can dereference it before the
    // first query.
    TNFeRetRecepcao::Clear();
}

TNFeRetRecepcao::~TNFeRetRecepcao() = default;

void TNFeRetRecepcao::Clear()
{
    // The base sets FPStatus to stIdle, so this client's own values must come after it. The
    // receipt is not touched here.
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeRetRecepcao;
    FPLayout = TLayOut::LayNfeRetRecepcao;
    FPArqEnv = QStringLiteral("ped-rec");
    FPArqResp = QStringLiteral("pro-rec");
    FverAplic.clear();
    FcStat = 0;
    FxMotivo.clear();
    Fversao.clear();
    FxMsg.clear();
    FcMsg = 0;
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();

    if (FNFeRetorno) {
        for (int i = 0; i < FNFeRetorno->ProtDFe.Count(); ++i) {
            const QString chave = FNFeRetorno->ProtDFe[i].chDFe;
            for (int j = 0; j < FNotasFiscais.Count(); ++j) {
                NotaFiscal& nota = FNotasFiscais.Items(j);
                // NotaDaChave answers the first document with the key, the same one
                // TratarRetornoFinal wrote to; a later duplicate in the list is left alone.
                if (NotaDaChave(FNotasFiscais, chave) != &nota)
                    continue;
                TProcNFe& proc = nota.NFe().procNFe;
                proc.verAplic.clear();
                proc.chNFe.clear();
                proc.dhRecbto = {};
                proc.nProt.clear();
                proc.digVal.clear();
                proc.xMotivo.clear();
                proc.xMsg.clear();
                proc.cStat = 0;
                proc.cMsg = 0;
            }
        }
    }
    // Replaced only after the loop above, which still needs the keys of the old answer.
    FNFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

bool TNFeRetRecepcao::Executar()
{
    return Perguntar(true);
}

bool TNFeRetRecepcao::ConsultarUmaVez()
{
    return Perguntar(false);
}

bool TNFeRetRecepcao::Perguntar(bool aAguardar)
{
    TWebServices& ws = FiscalNFe().WebServices();
    TWebServicesConf& cfg = ConfiguracoesNFe().WebServices();
    FiscalNFe().SetStatus(TStatusFiscalNFe::stNFeRetRecepcao);
    bool resultado = false;
    try {
        // Without waiting, zero retries remain, so the loop below never runs and exactly one query
        // is sent.
        int tentativas = 0;
        unsigned intervalo = 1000;
        if (aAguardar) {
            // TMed counts seconds and the wait milliseconds: a mean time of 3 gives 3000. A TMed
            // of 0 keeps the configured wait.
            unsigned espera = cfg.AguardarConsultaRet;
            if (cfg.AjustaAguardaConsultaRet && ws.Enviar().TMed() > 0)
                espera = static_cast<unsigned>(ws.Enviar().TMed()) * 1000u;
            ws.Aguardar(espera);
            intervalo = cfg.IntervaloTentativas() > 1000 ? cfg.IntervaloTentativas() : 1000;
            tentativas = cfg.Tentativas();
        }
        int tentativa = 0;
        bool processando = Consultar();
        // The first query is not counted as a retry: with Tentativas at 5, a batch that stays at
        // 105 is queried six times.
        while (processando && tentativa < tentativas) {
            ++tentativa;
            ws.Aguardar(intervalo);
            processando = Consultar();
        }
        // Only 104 reaches the final processing. A batch still at 105 after the last retry, or a
        // query without an answer (0), gives false.
        resultado = FcStat == 104 && TratarRetornoFinal();
    } catch (...) {
        // A failure must not leave the component showing this status, because EncerrarServico here
        // does not reset it.
        FiscalNFe().SetStatus(TStatusFiscalNFe::stIdle);
        throw;
    }
    FiscalNFe().SetStatus(TStatusFiscalNFe::stIdle);
    return resultado;
}

bool TNFeRetRecepcao::Consultar()
{
    // A query that gets no answer leaves no code of an earlier one behind.
    FcStat = 0;
    FxMotivo.clear();
    // The qualified call bypasses this class's own Executar, which would come back here through
    // Perguntar without end.
    return TNFeWebService::Executar();
}

bool TNFeRetRecepcao::TratarRetornoFinal()
{
    // Hands out the protocols first, then judges every document of the list, so one that got no
    // protocol is also reported if it is unconfirmed.
    TProtDFeCollection& protocolos = FNFeRetorno->ProtDFe;
    if (protocolos.Count() > 0) {
        FPMsg = protocolos[0].xMotivo;
        FxMotivo = FPMsg;
    }

    for (int i = 0; i < protocolos.Count(); ++i) {
        const TProtDFeCollectionItem& item = protocolos[i];
        NotaFiscal* nota = NotaDaChave(FNotasFiscais, item.chDFe);
        // A protocol whose key is not in the list is skipped.
        if (!nota)
            continue;
        TDadosProtocolo protocolo;
        protocolo.tpAmb = item.tpAmb;
        protocolo.verAplic = item.verAplic;
        protocolo.chNFe = item.chDFe;
        protocolo.dhRecbto = item.dhRecbto;
        protocolo.nProt = item.nProt;
        protocolo.digVal = item.digVal;
        protocolo.cStat = item.cStat;
        protocolo.xMotivo = item.xMotivo;
        protocolo.cMsg = item.cMSg;
        protocolo.xMsg = item.xMsg;
        protocolo.XML_prot = item.XMLprotDFe;
        // Raises on a digest mismatch, which ends the loop before this document's final text is
        // built.
        GravarProtocolo(*nota, protocolo);
        if (TFiscalNFe::CstatProcessado(item.cStat))
            GerarNFeProc(*nota, item.XMLprotDFe);
    }

    bool algumaConfirmada = false;
    QString naoConfirmadas;
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
        NotaFiscal& nota = FNotasFiscais.Items(i);
        // One confirmed document is enough for a true result, even when others are listed as
        // unconfirmed.
        if (nota.Confirmada()) {
            algumaConfirmada = true;
            continue;
        }
        const TProcNFe& proc = nota.NFe().procNFe;
        // Number 12 with code 204 and reason X becomes "12->204-X" on its own line.
        naoConfirmadas += QString::number(nota.NFe().Ide.nNF) + QStringLiteral("->") + QString::number(proc.cStat) +
                          QLatin1Char('-') + proc.xMotivo + kCRLF;
    }
    if (!naoConfirmadas.isEmpty())
        FPMsg = QStringLiteral("Nota(s) não confirmadas:") + kCRLF + naoConfirmadas;

    // From here cStat() gives the first protocol's code, for example 100, instead of the batch's
    // 104; the batch code stays in FNFeRetorno. Perguntar has already tested for 104 by then.
    if (protocolos.Count() > 0) {
        FChaveNFe = protocolos[0].chDFe;
        FProtocolo = protocolos[0].nProt;
        FcStat = protocolos[0].cStat;
    }
    return algumaConfirmada;
}

void TNFeRetRecepcao::PrepararServico()
{
    FVersaoDF = VersaoDoLote(FNotasFiscais);
    TNFeWebService::PrepararServico();
    // The base saves the header element and clears it by the configured version, but the batch's
    // version decides here. With 4.00 configured and a 3.10 document, the base clears it and this
    // line puts it back.
    FPHeaderElement = FVersaoDF < TnfVersaoDF::ve400 ? FOldHeaderElement : QString();
}

void TNFeRetRecepcao::DefinirURL()
{
    // Also sets FPLayout, which DefinirServicoEAction reads to choose the service name, and fills
    // FTpAmb and FcUF.
    DefinirURLDoLote(FNotasFiscais, FVersaoDF, TLayOut::LayNfeRetAutorizacao, TLayOut::LayNfeRetRecepcao, FTpAmb, FcUF);
}

void TNFeRetRecepcao::DefinirServicoEAction()
{
    const QString wsdl = ObterNameSpaceWsdl();
    // Older layouts overwrite the names the catalogue gave; only 4.00 keeps them and fills in the
    // ones left empty.
    if (FPLayout != TLayOut::LayNfeRetAutorizacao) {
        FPServico = wsdl + QStringLiteral("NfeRetRecepcao2");
        FPSoapAction = FPServico;
    } else if (FVersaoDF < TnfVersaoDF::ve400) {
        FPServico = wsdl + QStringLiteral("NfeRetAutorizacao");
        FPSoapAction = FPServico;
    } else {
        if (FPServico.isEmpty())
            FPServico = wsdl + QStringLiteral("NFeRetAutorizacao4");
        if (FPSoapAction.isEmpty())
            FPSoapAction = FPServico + QStringLiteral("/nfeRetAutorizacaoLote");
    }
}

void TNFeRetRecepcao::DefinirDadosMsg()
{
    // FPVersaoServico comes from DefinirURL, so the address must be settled before the message is
    // built.
    TConsReciDFe pedido(FPVersaoServico, QStringLiteral("NFe"),
                        QStringLiteral("xmlns=\"") + kNamespaceNFe + QLatin1Char('"'));
    pedido.tpAmb = FTpAmb;
    pedido.nRec = Recibo();
    CopiarOpcoesGerador(pedido.Gerador().Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador().ArquivoFormatoXML;
}

bool TNFeRetRecepcao::TratarResposta()
{
    // The result element has a different name from one service generation to another, so each
    // known name is listed.
    FPRetWS = ExtrairRetornoWS({QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
                                QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")},
                               FPRetornoWS);
    VerificarRetornoVazio();
    // The text is read as received: the reader decodes the values it takes out, and each protocol
    // is kept exactly as SEFAZ wrote it.
    FNFeRetorno->Leitor.Arquivo = FPRetWS;
    FNFeRetorno->LerXML();
    Fversao = FNFeRetorno->versao;
    FTpAmb = FNFeRetorno->tpAmb;
    FverAplic = FNFeRetorno->verAplic;
    FcStat = FNFeRetorno->cStat;
    FcUF = FNFeRetorno->cUF;
    FxMotivo = FNFeRetorno->xMotivo;
    FPMsg = FxMotivo;
    FcMsg = FNFeRetorno->cMsg;
    FxMsg = FNFeRetorno->xMsg;
    // True means "ask again", not success: 104 and every error code give false, and Perguntar
    // tells them apart through FcStat.
    return FcStat == 105;
}

void TNFeRetRecepcao::EncerrarServico()
{
    // Unlike the base, leaves the component's status alone, so it does not drop to stIdle between
    // retries; Perguntar resets it once at the end.
    FiscalNFe().SSL().setSSLType(FOldSSLType);
    FPHeaderElement = FOldHeaderElement;
}

QString TNFeRetRecepcao::MontarMsgLog()
{
    const TRetConsReciDFe& ret = *FNFeRetorno;
    // All nine texts go in through a single arg call, so a percent sign and digit inside a
    // received reason is not taken for a placeholder.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nRecibo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\ncMsg: %8 \r\nxMsg: %9 \r\n")
        .arg(ret.versao, AmbienteTexto(ret.tpAmb), ret.verAplic, ret.nRec, QString::number(ret.cStat), ret.xMotivo,
             CUFToUF(ret.cUF), QString::number(ret.cMsg), ret.xMsg);
}

QString TNFeRetRecepcao::GerarPrefixoArquivo()
{
    // A receipt with anything but digits, or an empty one, gives an empty prefix.
    return SoDigitos(Recibo()) ? Recibo() : QString();
}

} // namespace tolv::fiscal
