/*
 * Gives the NF-e clients their shared steps around a request and after an answer. PrepararServico
 * saves the TLS type and header element that EncerrarServico puts back, so the two must run as a
 * pair. Between them an address step fills FPVersaoServico, FPURL, FPServico and FPSoapAction,
 * either from the layout alone or from a batch's first document. Once an answer is read, a client
 * finds the document by key, copies the protocol into it and builds its final text, which takes
 * its version from the same FPVersaoServico.
 */
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/ProcNFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QFileInfo>

namespace tolv::fiscal {

namespace {

// Drops a leading XML declaration. If its closing mark starts at index 19, the text from 21 on is
// returned; a text without a declaration, or with one that never closes, comes back unchanged.
QString SemDeclaracao(const QString& Texto)
{
    if (!Texto.startsWith(QLatin1String("<?xml")))
        return Texto;
    const qsizetype fim = Texto.indexOf(QLatin1String("?>"));
    return fim < 0 ? Texto : Texto.mid(fim + 2);
}

} // namespace

QString AmbienteTexto(TFiscalTipoAmbiente Ambiente)
{
    return Ambiente == TFiscalTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
}

// Keeps references into the owner, which must therefore outlive the client.
TNFeWebService::TNFeWebService(TFiscalNFe& AOwner)
    : TDFeWebService(AOwner), FPFiscalNFe(AOwner), FPConfiguracoesNFe(&AOwner.Configuracoes())
{
}

TNFeWebService::~TNFeWebService() = default;

void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stIdle;
    FPFiscalNFe.SSL().setUseCertificateHTTP(true);
}

void TNFeWebService::GerarException(const QString& Msg, const std::exception* E)
{
    TDFeWebService::GerarException(Msg, E);
}

void TNFeWebService::ServicoNaoDisponivel() const
{
    throw EFiscalDFeException(QStringLiteral("Serviço não disponível: ") + NomeClasse());
}

void TNFeWebService::PrepararServico()
{
    TDFeWebService::PrepararServico();
    // Both values are saved before anything changes them, since EncerrarServico restores from
    // these copies.
    FOldSSLType = FPFiscalNFe.SSL().SSLType();
    FOldHeaderElement = FPHeaderElement;
    if (ConfiguracoesNFe().Geral().VersaoDF > TnfVersaoDF::ve310)
        FPHeaderElement.clear();
    FPFiscalNFe.SetStatus(FPStatus);
}

void TNFeWebService::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();
    // Filled by the lookup and written with two decimals, so 4 becomes "4.00".
    double versao = 0;
    FPFiscalNFe.LerServicoDeParams(FPLayout, versao, FPURL, FPServico, FPSoapAction);
    FPVersaoServico = QString::number(versao, 'f', 2);
}

void TNFeWebService::EncerrarServico()
{
    FPFiscalNFe.SSL().setSSLType(FOldSSLType);
    FPHeaderElement = FOldHeaderElement;
    FPFiscalNFe.SetStatus(TStatusFiscalNFe::stIdle);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    // Looks the version up only when no address step has set it.
    if (FPVersaoServico.isEmpty())
        FPVersaoServico = FPFiscalNFe.LerVersaoDeParams(FPLayout);
    return QStringLiteral("<versaoDados>") + FPVersaoServico + QStringLiteral("</versaoDados>");
}

TnfVersaoDF TNFeWebService::VersaoDoLote(TNotasFiscais& Notas) const
{
    if (Notas.Count() == 0)
        return ConfiguracoesNFe().Geral().VersaoDF;
    // Later documents are not looked at, so a batch is expected to hold a single version. The
    // limits map 2.00 to ve200, 3.00 to ve300, 3.10 to ve310 and 4.00 to ve400; an unset 0 falls
    // to ve200.
    const double versao = Notas.Items(0).NFe().infNFe.Versao;
    if (versao < 3)
        return TnfVersaoDF::ve200;
    if (versao < 3.1)
        return TnfVersaoDF::ve300;
    if (versao < 4)
        return TnfVersaoDF::ve310;
    return TnfVersaoDF::ve400;
}

void TNFeWebService::DefinirURLDoLote(TNotasFiscais& Notas, TnfVersaoDF VersaoDF, TLayOut LayoutAutorizacao,
                                      TLayOut LayoutAntigo, TFiscalTipoAmbiente& TpAmb, int& cUF)
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    TnfModeloDF modelo = cfg.Geral().ModeloDF();
    if (Notas.Count() == 0) {
        cUF = cfg.WebServices().UFCodigo();
    } else {
        const TNFe& nfe = Notas.Items(0).NFe();
        // Every model other than 65 is treated as NF-e.
        modelo = nfe.Ide.modelo == 65 ? TnfModeloDF::moNFCe : TnfModeloDF::moNFe;
        cUF = nfe.Ide.cUF;
        // Checked before the address fields are cleared and the lookup is made, so a document of
        // the other environment is never given an address here.
        if (nfe.Ide.tpAmb != cfg.WebServices().Ambiente)
            throw EFiscalNFeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                                     "(Configuracoes.WebServices.Ambiente)"));
    }
    TpAmb = cfg.WebServices().Ambiente;
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();

    FPLayout = TFiscalNFe::EhAutorizacao(VersaoDF, modelo, cUF) ? LayoutAutorizacao : LayoutAntigo;

    QString uf;
    // In SVC contingency the address is that of the contingency server, not of the document's
    // state; cUF still reports the state.
    switch (cfg.Geral().FormaEmissao()) {
    case TFiscalTipoEmissao::teSVCAN: uf = QStringLiteral("SVC-AN"); break;
    case TFiscalTipoEmissao::teSVCRS: uf = QStringLiteral("SVC-RS"); break;
    default: uf = CUFToUF(cUF); break;
    }
    double versao = VersaoDFToDbl(VersaoDF);
    // The qualified call picks the base overload, which takes model, state and environment
    // explicitly, because these may come from the document and not from the settings.
    FPFiscalNFe.TFiscalDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), uf, TpAmb, LayOutToServico(FPLayout), versao,
                                               FPURL, FPServico, FPSoapAction);
    FPVersaoServico = QString::number(versao, 'f', 2);
}

NotaFiscal* TNFeWebService::NotaDaChave(TNotasFiscais& Notas, const QString& Chave)
{
    // Only the given key is cleaned; NumID is compared as it stands. Callers must handle the null
    // answer.
    const QString chave = tolv::toolkit::LimparChaveAcesso(Chave);
    for (int i = 0; i < Notas.Count(); ++i)
        if (Notas.Items(i).NumID() == chave)
            return &Notas.Items(i);
    return nullptr;
}

void TNFeWebService::GravarProtocolo(NotaFiscal& Nota, const TDadosProtocolo& Protocolo)
{
    TNFe& nfe = Nota.NFe();
    // An answer without a digest passes unchecked, as does any when the option is off. A mismatch
    // leaves procNFe as it was.
    if (ConfiguracoesNFe().Geral().ValidarDigest && !Protocolo.digVal.isEmpty() &&
        Protocolo.digVal != nfe.signature.DigestValue)
        throw EFiscalNFeException(QStringLiteral("DigestValue do documento ") + Nota.NumID() +
                                  QStringLiteral(" não confere."));

    TProcNFe& proc = nfe.procNFe;
    proc.cStat = Protocolo.cStat;
    proc.tpAmb = Protocolo.tpAmb;
    proc.verAplic = Protocolo.verAplic;
    proc.chNFe = Protocolo.chNFe;
    proc.dhRecbto = Protocolo.dhRecbto;
    proc.nProt = Protocolo.nProt;
    proc.digVal = Protocolo.digVal;
    proc.xMotivo = Protocolo.xMotivo;
    proc.cMsg = Protocolo.cMsg;
    proc.xMsg = Protocolo.xMsg;
    proc.XML_prot = Protocolo.XML_prot;
}

void TNFeWebService::GerarNFeProc(NotaFiscal& Nota, const QString& XML_prot)
{
    TProcNFe proc;
    // A declaration may stand only at the start of an XML text, and the signed document is about
    // to be embedded in another one.
    proc.XML_NFe = SemDeclaracao(Nota.XMLAssinado());
    proc.XML_prot = XML_prot;
    proc.Versao = FPVersaoServico;
    CopiarOpcoesGerador(proc.Gerador().Opcoes);
    proc.GerarXML();
    // Set before the saving rules are applied, so the document has its final text in memory even
    // when nothing is written to disk.
    Nota.setXMLOriginal(proc.Gerador().ArquivoFormatoXML);

    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    if (!arquivos.Salvar || (arquivos.SalvarApenasNFeProcessadas && !Nota.Processada()))
        return;
    QString gravado;
    // Rewrites the file the document is already tied to, but only if it still exists.
    if (!Nota.NomeArq().isEmpty() && QFileInfo::exists(Nota.NomeArq())) {
        FiscalNFe().Gravar(Nota.NomeArq(), Nota.XMLOriginal());
        gravado = Nota.NomeArq();
    }
    // Avoids writing the same file twice. If the document is tied to a.xml and its standard name
    // is b.xml, both are written; if the names are equal, the write above was enough. With nothing
    // written yet, gravado is empty and the standard file is saved.
    if (gravado != Nota.CalcularNomeArquivoCompleto())
        Nota.GravarXML();
}

} // namespace tolv::fiscal
