/*
 * Asks the national service for documents and events of one interested party and files what comes
 * back. DefinirURL finds the address and version, DefinirDadosMsg writes the query from the public
 * fields, and TratarResposta reads the answer, then names, lists and optionally saves each
 * document. The reader object made in Clear holds the parsed answer, and the log text is taken
 * from it. The version found by DefinirURL goes into the request, so that step has to come first.
 */
#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/DistDFeInt.h"
#include "fiscal/sefaz/mensagens/RetDistDFeInt.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/toolkit/ChaveAcesso.h"

namespace tolv::fiscal {

TDistribuicaoDFe::TDistribuicaoDFe(TFiscalNFe& AOwner) : TNFeWebService(AOwner)
{
    TDistribuicaoDFe::Clear();
}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stDistDFeInt;
    FPLayout = TLayOut::LayDistDFeInt;
    FPArqEnv = QStringLiteral("con-dist-dfe");
    FPArqResp = QStringLiteral("dist-dfe");
    FPBodyElement = QStringLiteral("nfeDistDFeInteresse");
    FPHeaderElement.clear();
    FNomeArq.clear();
    // A new reader replaces the old one, so a reference obtained earlier from retDistDFeInt() is
    // no longer valid after Clear.
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>(&FiscalNFe(), QStringLiteral("NFe"));
    FListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();

    // The configured model is the starting point; a valid key overrides it with its own, "55" or
    // "65", and any other model code leaves the configured one.
    TnfModeloDF modelo = cfg.Geral().ModeloDF();
    const QString chave = tolv::toolkit::LimparChaveAcesso(chNFe);
    if (tolv::toolkit::ValidarChaveAcesso(chave)) {
        const QString modeloChave = tolv::toolkit::ExtrairModeloChave(chave);
        if (modeloChave == QLatin1String("55"))
            modelo = TnfModeloDF::moNFe;
        else if (modeloChave == QLatin1String("65"))
            modelo = TnfModeloDF::moNFCe;
    }
    double versao = VersaoDFToDbl(cfg.Geral().VersaoDF);
    // The state is fixed at "AN" because the service is national, whatever state is configured.
    FiscalNFe().TFiscalDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), QStringLiteral("AN"),
                                               cfg.WebServices().Ambiente, LayOutToServico(FPLayout), versao, FPURL,
                                               FPServico, FPSoapAction);
    // Two decimals are always written, so a version of 1 becomes "1.00".
    FPVersaoServico = QString::number(versao, 'f', 2);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    // Both values are set whatever they held before, so a service name or action from DefinirURL
    // does not survive this call.
    FPServico = ObterNameSpaceWsdl() + QStringLiteral("NFeDistribuicaoDFe");
    FPSoapAction = FPServico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt pedido(FPVersaoServico, true, QStringLiteral("chNFe"), QStringLiteral("consChNFe"),
                       QStringLiteral("nfeDadosMsg"), QStringLiteral("xmlns=\"") + kNamespaceNFe + QLatin1Char('"'));
    pedido.tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    // Trimming turns a field of blanks into an empty one, so it cannot select the query.
    pedido.ultNSU = ultNSU.trimmed();
    pedido.NSU = NSU.trimmed();
    pedido.Chave = chNFe.trimmed();
    FPDadosMsg = pedido.GerarXML();
}

bool TDistribuicaoDFe::TratarResposta()
{
    FPRetWS = ExtrairRetornoWS({QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")},
                               FPRetornoWS);
    VerificarRetornoVazio();
    TRetDistDFeInt& retorno = *FretDistDFeInt;
    retorno.XmlRetorno = FPRetWS;
    // An answer is used only as far as it was read: refused whole, not read at all, or read up to
    // the document that did not read (named in NSUIlegivel for the caller to tell).
    if (!retorno.LerXml()) {
        // A refusal carries its own message and is raised first. With no refusal and no
        // NSUIlegivel nothing usable was read; with NSUIlegivel set, the code goes on with the
        // documents read before it.
        if (!retorno.Recusa.isEmpty())
            throw EFiscalDFeException(retorno.Recusa);
        if (retorno.NSUIlegivel.isEmpty()) {
            // Emptied before raising, so a caller that catches the error finds no half-read
            // documents in the reader.
            retorno.docZip.Clear();
            throw EFiscalDFeException(QStringLiteral("Resposta da distribuição ilegível: o retorno da SEFAZ não pôde ser "
                                                     "lido."));
        }
    }

    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    for (TdocZipCollectionItem& item : retorno.docZip) {
        if (item.XML.isEmpty())
            continue;
        FNomeArq = NomeArquivoDistribuicao(item, true);
        // An empty name marks an item that is not filed: it gets no path, is not listed and is not
        // saved.
        if (FNomeArq.isEmpty()) {
            item.NomeArq.clear();
            continue;
        }
        QString pasta = GerarPathDistribuicao(item);
        // The folder and name are joined by plain concatenation, so exactly one slash has to stand
        // between them.
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        item.NomeArq = pasta + FNomeArq;
        // The path is listed before the saving options are looked at, so a listed file need not
        // exist on disk.
        FListaArqs << item.NomeArq;
        if (!arquivos.Salvar)
            continue;
        // An event needs both Salvar and SalvarEvento; other documents need Salvar alone.
        if (!SchemaDeEvento(item.schema) || arquivos.SalvarEvento)
            FiscalNFe().Gravar(FNomeArq, item.XML, pasta);
    }

    FPMsg = retorno.xMotivo;
    // The result depends on the status alone; the documents above have already been listed and
    // saved when it is false.
    return retorno.cStat == 137 || retorno.cStat == 138;
}

QString TDistribuicaoDFe::GerarPathDistribuicao(const TdocZipCollectionItem& AItem)
{
    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    QDateTime data = QDateTime::currentDateTime();
    // With EmissaoPathNFe on, the first valid date is taken in this order: document summary, event
    // summary, full event.
    if (arquivos.EmissaoPathNFe) {
        data = AItem.resDFe.dhEmi;
        if (!data.isValid())
            data = AItem.resEvento.dhEvento;
        if (!data.isValid())
            data = AItem.procEvento.dhEvento;
    }
    return PastaDistribuicao(arquivos, AItem, data, true);
}

QString TDistribuicaoDFe::MontarMsgLog()
{
    const TRetDistDFeInt& r = *FretDistDFeInt;
    // An invalid date is logged as empty text.
    const QString resposta = r.dhResp.isValid() ? r.dhResp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nResposta: %6 \r\nÚltimo NSU: %7 \r\nMáximo NSU: %8 \r\n")
        .arg(r.versao, AmbienteTexto(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo, resposta, r.ultNSU,
             r.maxNSU);
}

QString TDistribuicaoDFe::MontarMsgErro(const std::exception*)
{
    return QStringLiteral("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace tolv::fiscal
