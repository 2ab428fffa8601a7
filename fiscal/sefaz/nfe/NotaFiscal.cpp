/*
 * Keeps one fiscal document in step across its forms: the model in FNFe, the XML text in
 * FXMLOriginal and the signed XML in FXMLAssinado. The usual path fills the model, writes it as
 * XML, signs that text, checks it and then saves, prints or mails it; reading goes the other way,
 * from XML, INI or JSON into the model. Settings, certificate, printing and mail come from the
 * component that owns the list. Changing the model does not change the stored texts, so they must
 * be generated or signed again before they are used.
 */
#include "fiscal/sefaz/nfe/NotaFiscal.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeValidarRegras.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/DANFeNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NFeIniJson.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/FusoHorario.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// "encoding" within the first 50 characters and "utf-8" after it (letter case ignored).
bool DeclaraUTF8(const QString& XML)
{
    // The declaration written here is 38 characters long, so 50 leave room for small variations
    // without reaching far into the document.
    const QString inicio = XML.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(QLatin1String("encoding"));
    return encoding >= 0 && inicio.indexOf(QLatin1String("utf-8"), encoding) >= 0;
}

// The text as UTF-8 XML: kept when its declaration names UTF-8, otherwise the UTF-8 declaration
// in place of its own.
QString ComDeclaracaoUTF8(const QString& XML)
{
    if (DeclaraUTF8(XML))
        return XML;
    // A second declaration would make the XML malformed, so the old one is cut before the new one
    // goes in front. If its end is not found, nothing is cut.
    QString corpo = XML;
    if (corpo.startsWith(QLatin1String("<?xml"))) {
        const qsizetype fim = corpo.indexOf(QLatin1String("?>"));
        if (fim >= 0)
            corpo.remove(0, fim + 2);
    }
    return kDeclaracaoUTF8 + corpo;
}

// The text of the first element of that name (no prefix), empty when absent.
QString TextoDoElemento(const QString& XML, QLatin1String Tag)
{
    const QString abre = QLatin1Char('<') + Tag;
    qsizetype inicio = XML.indexOf(abre);
    while (inicio >= 0) {
        const qsizetype depois = inicio + abre.size();
        // The character after the name must close the tag or start its attributes; otherwise a
        // search for "Signature" would stop at "<SignatureValue>". A longer name sends the search
        // on to the next candidate.
        if (depois < XML.size() && (XML.at(depois) == QLatin1Char('>') || XML.at(depois) == QLatin1Char(' '))) {
            const qsizetype conteudo = XML.indexOf(QLatin1Char('>'), depois);
            const qsizetype fim = XML.indexOf(QStringLiteral("</") + Tag, conteudo);
            if (conteudo < 0 || fim < 0)
                return {};
            return XML.mid(conteudo + 1, fim - conteudo - 1).trimmed();
        }
        inicio = XML.indexOf(abre, depois);
    }
    return {};
}

// The value comes back as it stands between the quotes, with the "#" that a reference to an Id
// starts with. It is empty when the mark or the closing quote is missing.
QString ValorReferenceURI(const QString& XML)
{
    static const QString marca = QStringLiteral("Reference URI=\"");
    const qsizetype inicio = XML.indexOf(marca);
    if (inicio < 0)
        return {};
    const qsizetype fim = XML.indexOf(QLatin1Char('"'), inicio + marca.size());
    return fim < 0 ? QString() : XML.mid(inicio + marca.size(), fim - inicio - marca.size());
}

QString PrefixoModelo(int modelo)
{
    return modelo == 65 ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

} // namespace

// Creates the model first, since the writer and the reader are built on it, then fills in the
// defaults of a new document. Version, model, environment and emission form are taken from the
// configuration at this moment; a later change of the configuration does not reach documents
// already created.
NotaFiscal::NotaFiscal(TNotasFiscais& ALista)
    : FLista(ALista)
    , FNFe(std::make_unique<TNFe>())
{
    FNFeW = std::make_unique<TNFeXmlWriter>(*FNFe);
    FNFeR = std::make_unique<TNFeXmlReader>(FNFe.get());

    TFiscalNFe& componente = Componente();
    TConfiguracoesNFe& configuracoes = componente.Configuracoes();
    TNFe& nfe = *FNFe;
    nfe.Ide.tpNF = TTipoNFe::tnSaida;
    nfe.Ide.indPag = TnfIndicadorPagamento::ipVista;
    nfe.Ide.verProc = QStringLiteral("FiscalNFe");
    nfe.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    nfe.Emit.EnderEmit.cPais = 1058;
    nfe.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    nfe.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    nfe.Dest.EnderDest.cPais = 1058;
    nfe.Ide.modelo = configuracoes.Geral().ModeloDFCodigo();
    nfe.infNFe.Versao = VersaoDFToDbl(configuracoes.Geral().VersaoDF);
    nfe.Ide.tpAmb = configuracoes.WebServices().Ambiente;
    nfe.Ide.tpEmis = configuracoes.Geral().FormaEmissao();
    // The print layout is copied when a DANFE component is attached; without one the model keeps
    // its own default.
    if (IDANFeNFe* danfe = componente.DANFE())
        nfe.Ide.tpImp = danfe->TipoDANFE();
}

// Defined in this file because the types held through unique_ptr are complete here.
NotaFiscal::~NotaFiscal() = default;

// Copies into the existing model instead of replacing it, because FNFeW and FNFeR stay bound to
// that object. The document remains in its own list.
void NotaFiscal::Assign(const NotaFiscal& De)
{
    if (&De == this)
        return;
    FNFe->Assign(*De.FNFe);
    FXMLAssinado = De.FXMLAssinado;
    FXMLOriginal = De.FXMLOriginal;
    FAlertas = De.FAlertas;
    FErroValidacao = De.FErroValidacao;
    FErroValidacaoCompleto = De.FErroValidacaoCompleto;
    FErroRegrasdeNegocios = De.FErroRegrasdeNegocios;
    FNomeArq = De.FNomeArq;
}

TFiscalNFe& NotaFiscal::Componente() const
{
    return FLista.FiscalNFe();
}

// ---- State ------------------------------------------------------------------------------------

QString NotaFiscal::XMLAssinado()
{
    // Reading the signed text can therefore sign: with none stored, the whole of Assinar runs,
    // including its exceptions and its saving to disk.
    if (FXMLAssinado.isEmpty())
        Assinar();
    return FXMLAssinado;
}

// Keeps the two texts consistent: one that carries a signature becomes the signed text too, and
// one without it empties the signed text, so the next XMLAssinado signs again.
void NotaFiscal::setXMLOriginal(const QString& AValue)
{
    FXMLOriginal = ComDeclaracaoUTF8(AValue);
    if (tolv::toolkit::XmlContemAssinatura(FXMLOriginal))
        FXMLAssinado = FXMLOriginal;
    else
        FXMLAssinado.clear();
}

// Not a stored flag: judged at each call from the status code in the model's protocol, as are
// Processada and Cancelada.
bool NotaFiscal::Confirmada() const
{
    return TFiscalNFe::CstatConfirmada(FNFe->procNFe.cStat);
}

bool NotaFiscal::Processada() const
{
    return TFiscalNFe::CstatProcessado(FNFe->procNFe.cStat);
}

bool NotaFiscal::Cancelada() const
{
    return TFiscalNFe::CstatCancelada(FNFe->procNFe.cStat);
}

int NotaFiscal::cStat() const
{
    return FNFe->procNFe.cStat;
}

QString NotaFiscal::Msg() const
{
    return FNFe->procNFe.xMotivo;
}

QString NotaFiscal::NumID() const
{
    return tolv::toolkit::LimparChaveAcesso(FNFe->infNFe.ID);
}

// ---- Generation, signing and checks -----------------------------------------------------------

QString NotaFiscal::EscreverModelo()
{
    // The settings are copied again at each writing, so a change in the configuration counts from
    // the next one. The stored texts are not touched, which lets the exports and the rule check
    // write the model without replacing a signed document.
    TConfiguracoesNFe& configuracoes = Componente().Configuracoes();
    TNFeXmlWriterOptions& opcoes = FNFeW->Opcoes();
    opcoes.FormatoAlerta = configuracoes.Geral().FormatoAlerta();
    opcoes.RetirarAcentos = configuracoes.Geral().RetirarAcentos;
    opcoes.RetirarEspacos = configuracoes.Geral().RetirarEspacos;
    opcoes.IdentarXML = configuracoes.Geral().IdentarXML;
    opcoes.NormatizarMunicipios = configuracoes.Arquivos().NormatizarMunicipios;
    opcoes.PathArquivoMunicipios = configuracoes.Arquivos().PathArquivoMunicipios;
    opcoes.CamposFatObrigatorios = configuracoes.Geral().CamposFatObrigatorios;
    opcoes.ForcarGerarTagRejeicao938 = configuracoes.Geral().ForcarGerarTagRejeicao938;
    opcoes.ForcarGerarTagRejeicao906 = configuracoes.Geral().ForcarGerarTagRejeicao906;
    opcoes.QuebraLinha = configuracoes.WebServices().QuebradeLinha;
    // This goes to the toolkit and not to the writer's options, so its effect is not confined to
    // this document.
    tolv::toolkit::DefinirFusoHorarioGlobal(configuracoes.WebServices().TimeZoneConf);
    FNFeW->IdCSRT = configuracoes.RespTec().IdCSRT;
    FNFeW->CSRT = configuracoes.RespTec().CSRT;

    FNFeW->GerarXml();
    return FNFeW->Document()->Xml();
}

QString NotaFiscal::GerarXML()
{
    // Writing may change the Id in the model, so the old one is kept for the comparison below.
    const QString idAnterior = FNFe->infNFe.ID;
    setXMLOriginal(EscreverModelo());

    // A file name already given would still carry the old key. The folder stays and the name is
    // made anew from the new key, which must be whole or CalcularNomeArquivoCompleto throws.
    if (!FNomeArq.isEmpty() && idAnterior != FNFe->infNFe.ID)
        FNomeArq = CalcularNomeArquivoCompleto(QString(), QFileInfo(FNomeArq).path());

    // The level of an alert is the item it belongs to, so the user learns which line to fix.
    QStringList alertas = FNFeW->ListaDeAlertas();
    // The writer leaves a placeholder in the alert: for item 3 it becomes "Item 3 - ", and for an
    // alert outside the items it vanishes.
    for (qsizetype i = 0; i < alertas.size(); ++i) {
        const int item = FNFeW->ItemDoAlerta(i);
        alertas[i].replace(QStringLiteral("%TAGNIVEL%"), item > 0 ? QStringLiteral("Item %1 - ").arg(item) : QString());
    }
    FAlertas = alertas.join(kCRLF);
    return FXMLOriginal;
}

// Generates the XML from the model, signs it, copies the signature into the model, completes an
// NFC-e and saves if configured. The order matters, as each step uses the result of the one
// before.
void NotaFiscal::Assinar()
{
    TFiscalNFe& componente = Componente();
    TConfiguracoesNFe& configuracoes = componente.Configuracoes();
    // Comes before the generation, so if this check throws, the stored texts are still the
    // previous ones.
    if (!componente.SSL().AntesDeAssinar())
        componente.SSL().ValidarCNPJCertificado(FNFe->Emit.CNPJCPF);

    const QString xml = ComDeclaracaoUTF8(GerarXML());
    FXMLAssinado = componente.SSL().Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // GravarXML and GravarStream write FXMLOriginal, so it has to hold the signed text as well.
    FXMLOriginal = FXMLAssinado;

    // The signature exists so far only in the text. The model needs its parts because an NFC-e is
    // written again from the model below.
    TSignature& assinatura = FNFe->signature;
    assinatura.URI = ValorReferenceURI(FXMLAssinado);
    assinatura.DigestValue = TextoDoElemento(FXMLAssinado, QLatin1String("DigestValue"));
    assinatura.SignatureValue = TextoDoElemento(FXMLAssinado, QLatin1String("SignatureValue"));
    assinatura.X509Certificate = TextoDoElemento(FXMLAssinado, QLatin1String("X509Certificate"));

    // The QR code is asked for after signing, when the model already holds the digest. Its block
    // lies beside infNFe and not inside it, so adding it does not alter the signed content.
    if (FNFe->Ide.modelo == 65) {
        FNFe->infNFeSupl.qrCode = componente.GetURLQRCode(*FNFe);
        if (FNFe->infNFe.Versao >= 4.0)
            FNFe->infNFeSupl.urlChave =
                componente.GetURLConsultaNFCe(FNFe->Ide.cUF, FNFe->Ide.tpAmb, FNFe->infNFe.Versao);
        // Puts the QR code into the text. setXMLOriginal takes the result as the signed text when
        // it finds the signature in it, so infNFe must come out exactly as it was signed.
        GerarXML();
    }

    // With SalvarApenasNFeProcessadas on, nothing is saved at this point. A name calculated here
    // is used for this file but not kept in FNomeArq.
    if (configuracoes.Arquivos().Salvar && !configuracoes.Arquivos().SalvarApenasNFeProcessadas)
        componente.Gravar(FNomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : FNomeArq, FXMLAssinado);
}

// Checks the text already stored, the signed one if there is one, against the schema; it neither
// generates nor signs. Failure is reported by exception, and both messages stay in the fields for
// the caller.
void NotaFiscal::Validar()
{
    TFiscalNFe& componente = Componente();
    QString xml = FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado;

    bool ok = false;
    const TnfVersaoDF versao = DblToVersaoDF(ok, FNFe->infNFe.Versao);
    const TnfModeloDF modelo = FNFe->Ide.modelo == 65 ? TnfModeloDF::moNFCe : TnfModeloDF::moNFe;
    const TLayOut layout = TFiscalNFe::EhAutorizacao(versao, modelo, FNFe->Ide.cUF) ? TLayOut::LayNfeAutorizacao
                                                                                     : TLayOut::LayNfeRecepcao;
    // The schema check is given the NFe element alone, without whatever surrounds it in the stored
    // text.
    xml = tolv::toolkit::ExtrairElementoComNamespace(xml, u"NFe", kNamespaceNFe);
    QString erro;
    bool valido = false;
    if (xml.isEmpty())
        erro = QStringLiteral("NFe não encontrada no XML");
    else
        valido = componente.SSL().Validar(xml, componente.GerarNomeArqSchema(layout, FNFe->infNFe.Versao), erro);

    if (!valido) {
        // The short message carries the number and the writer's alerts; the full one adds the
        // schema's own words. ExibirErroSchema chooses which of them is thrown.
        FErroValidacao = QStringLiteral("Falha na validação dos dados da nota: ") + QString::number(FNFe->Ide.nNF) +
                         kCRLF + FAlertas;
        FErroValidacaoCompleto = FErroValidacao + kCRLF + erro;
        throw EFiscalNFeException(componente.Configuracoes().Geral().ExibirErroSchema ? FErroValidacaoCompleto
                                                                                      : FErroValidacao);
    }
}

// Unlike Validar, a failure is returned as false, with the reason left in FErroValidacao.
bool NotaFiscal::VerificarAssinatura()
{
    const QString xml = tolv::toolkit::ExtrairElementoComNamespace(
        FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado, u"NFe", kNamespaceNFe);
    QString erro;
    bool valida = false;
    if (xml.isEmpty())
        erro = QStringLiteral("NFe não encontrada no XML");
    else
        valida = Componente().SSL().VerificarAssinatura(xml, erro, QStringLiteral("infNFe"));
    if (!valida)
        FErroValidacao = QStringLiteral("Falha na validação da assinatura da nota: ") +
                         QString::number(FNFe->Ide.nNF) + kCRLF + erro;
    return valida;
}

bool NotaFiscal::ValidarRegrasdeNegocios()
{
    // The rules read the document as it will be sent: the model written as XML (each amount at the
    // decimals the layout gives it) and read back, not the model's four-decimal figures.
    return ValidarRegrasdeNegocios(EscreverModelo());
}

// Takes the text already written, so a caller that has it need not write the model again. It is
// read into a separate TNFe, which leaves this document's model untouched.
bool NotaFiscal::ValidarRegrasdeNegocios(const QString& AXMLEscrito)
{
    TConfiguracoesNFe& configuracoes = Componente().Configuracoes();
    const QString& xml = AXMLEscrito;
    TNFe escrita;
    TNFeXmlReader leitor(&escrita);
    leitor.SetArquivo(xml);
    leitor.LerXml();
    TNFeValidarRegras regras(escrita);
    // These values come from the configuration and not from the document being checked.
    regras.VersaoDF = configuracoes.Geral().VersaoDF;
    regras.Ambiente = configuracoes.WebServices().Ambiente;
    regras.tpEmis = configuracoes.Geral().FormaEmissaoCodigo();
    regras.CodigoUF = configuracoes.WebServices().UFCodigo();
    regras.UF = configuracoes.WebServices().UF();
    const bool ok = regras.Validar(
        tolv::toolkit::DataHoraAtualDFe(configuracoes.WebServices().TimeZoneConf, configuracoes.WebServices().UF()));
    FErroRegrasdeNegocios = regras.Erros();
    return ok;
}

// Keeps the text as received, apart from the declaration, instead of writing it again from the
// model, so an existing signature is preserved. The result is always true; a failure shows as an
// exception.
bool NotaFiscal::LerXML(const QString& AXML)
{
    setXMLOriginal(AXML);
    FNFeR->SetArquivo(FXMLOriginal);
    FNFeR->LerXml();
    return true;
}

// ---- INI, JSON and TXT --------------------------------------------------------------------------

QString NotaFiscal::GerarNFeIni()
{
    // Exports the model as it is now, not the stored XML, so edits made since the last generation
    // are included.
    return NFeXmlParaIni(EscreverModelo());
}

QString NotaFiscal::GerarJSON()
{
    return NFeXmlParaJson(EscreverModelo());
}

void NotaFiscal::LerModelo(const QString& AXML)
{
    // The reader fills the model in place, so a failure halfway would leave a mixture of two
    // documents. The copy restores the earlier content before the exception goes on.
    TNFe anterior;
    anterior.Assign(*FNFe);
    try {
        FNFeR->SetArquivo(AXML);
        FNFeR->LerXml();
    } catch (...) {
        FNFe->Assign(anterior);
        throw;
    }
    // Brings the stored texts into line with the model just read.
    GerarXML();
}

bool NotaFiscal::LerArqIni(const QString& AIniString)
{
    TConfiguracoesNFe& configuracoes = Componente().Configuracoes();
    // The version is written with two decimals, so 4 becomes "4.00". These values fill only what
    // the INI leaves out.
    const TPadroesNFeIni padroes{QString::number(VersaoDFToDbl(configuracoes.Geral().VersaoDF), 'f', 2),
                                 TpAmbToStr(configuracoes.WebServices().Ambiente),
                                 QString::number(configuracoes.Geral().FormaEmissaoCodigo())};
    // The conversion runs before LerModelo, so an INI without an NFe throws while the model is
    // still intact.
    LerModelo(NFeIniParaXml(AIniString, padroes));
    return true;
}

bool NotaFiscal::LerJSON(const QString& AJSONString)
{
    LerModelo(NFeJsonParaXml(AJSONString));
    return true;
}

bool NotaFiscal::GravarTXT(const QString& NomeArquivo, const QString& PathArquivo)
{
    // FNomeArq keeps the name of the XML, and the TXT goes beside it with just the last extension
    // replaced: "nota.v1.xml" gives "nota.v1.txt".
    FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    const QFileInfo arquivo(FNomeArq);
    return Componente().Gravar(arquivo.path() + QLatin1Char('/') + arquivo.completeBaseName() + QStringLiteral(".txt"),
                               GerarTXT());
}

// ---- Files and streams ------------------------------------------------------------------------

bool NotaFiscal::GravarXML(const QString& NomeArquivo, const QString& PathArquivo)
{
    // A stored text is written as it stands, signature included. It is generated only when there
    // is none, and before the name is calculated, since the name may depend on the Id.
    if (FXMLOriginal.isEmpty())
        GerarXML();
    FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return Componente().Gravar(FNomeArq, FXMLOriginal);
}

bool NotaFiscal::GravarStream(QIODevice& AStream)
{
    if (FXMLOriginal.isEmpty())
        GerarXML();
    // Old content longer than the new text would leave a tail, so a buffer or a file is emptied
    // first; other devices are just overwritten from the start. The buffer ends open for writing,
    // so whoever wants to read it must reopen it.
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        buffer->close();
        buffer->buffer().clear();
        buffer->open(QIODevice::WriteOnly);
    } else if (auto* arquivo = qobject_cast<QFile*>(&AStream)) {
        arquivo->resize(0);
    }
    AStream.seek(0);
    const QByteArray bytes = FXMLOriginal.toUtf8();
    // A partial write counts as failure.
    return AStream.write(bytes) == bytes.size();
}

// Resolves name and folder to one path with forward slashes. "a.xml" with folder "/dados" gives
// "/dados/a.xml"; a name that already contains a slash is returned as it is and the folder is
// ignored; an empty name is made from the access key.
QString NotaFiscal::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo)
{
    NomeArquivo.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (NomeArquivo.isEmpty()) {
        // The name of a file made from an Id is made only from a whole access key.
        const QString chave = NumID();
        if (chave.size() != 44)
            throw EFiscalNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
        NomeArquivo = chave + QStringLiteral("-nfe.xml");
    }
    if (NomeArquivo.contains(QLatin1Char('/')))
        return NomeArquivo;

    QString pasta;
    PathArquivo = PathArquivo.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (PathArquivo.isEmpty()) {
        TArquivosConfNFe& arquivos = Componente().Configuracoes().Arquivos();
        // With no folder given, the configured one is used, chosen by the emission date or by
        // today's date according to EmissaoPathNFe. The same document may thus go to another
        // folder on another day when the setting is off.
        const QDateTime data = arquivos.EmissaoPathNFe ? FNFe->Ide.dEmi : QDateTime::currentDateTime();
        pasta = arquivos.GetPathNFe(data, FNFe->Emit.CNPJCPF, FNFe->Emit.IE, FNFe->Ide.modelo);
    } else {
        pasta = PathArquivo;
    }
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta + NomeArquivo;
}

// ---- Printing and mail ------------------------------------------------------------------------

void NotaFiscal::ExigirDANFE() const
{
    // Called first by the printing methods, which then use the component without testing it again.
    // The message follows the model: "Componente DANFCe" for 65, "Componente DANFe" otherwise.
    if (!Componente().DANFE())
        throw EFiscalNFeException(QStringLiteral("Componente DA") + PrefixoModelo(FNFe->Ide.modelo) +
                                  QStringLiteral(" não associado."));
}

void NotaFiscal::Imprimir()
{
    ExigirDANFE();
    Componente().DANFE()->ImprimirDANFE(FNFe.get());
}

void NotaFiscal::ImprimirPDF()
{
    ExigirDANFE();
    IDANFeNFe& danfe = *Componente().DANFE();
    // Tells the component the position of this document in its list, and so has to be set before
    // printing.
    danfe.IndexImpressaoIndividual = FLista.IndexOf(this);
    danfe.ImprimirDANFEPDF(FNFe.get());
}

bool NotaFiscal::ImprimirPDF(QIODevice& AStream)
{
    ExigirDANFE();
    // The buffer is emptied and reopened for reading as well as writing, so the caller can read
    // the PDF back. Other devices are passed on as they are and must already be open.
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        buffer->close();
        buffer->buffer().clear();
        buffer->open(QIODevice::ReadWrite);
    }
    Componente().DANFE()->ImprimirDANFEPDF(AStream, FNFe.get());
    return true;
}

// Mails the document with its XML and, if asked, the PDF. The mail component is required and is
// checked before anything is produced.
void NotaFiscal::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                             bool EnviaPDF, const QStringList& sCC, const QStringList& Anexos,
                             const QStringList& sReplyTo, bool ManterPDFSalvo, const QStringList& sBCC)
{
    TFiscalNFe& componente = Componente();
    if (!componente.MAIL())
        throw EFiscalNFeException(QStringLiteral("Componente DIVuZize não associado"));

    QStringList anexos = Anexos;
    // The XML is attached from memory, with no file on disk. The inner block ends the buffer's
    // life before the bytes are used, while the bytes themselves last until the sending is over.
    QByteArray xml;
    {
        QBuffer buffer(&xml);
        buffer.open(QIODevice::WriteOnly);
        GravarStream(buffer);
    }
    QString pdf;
    // Without a DANFE component the message goes out without the PDF, rather than failing as the
    // printing methods do. The path is asked for after printing, which produces the file.
    if (EnviaPDF && componente.DANFE()) {
        componente.DANFE()->ImprimirDANFEPDF(FNFe.get());
        pdf = componente.DANFE()->ArquivoPDF();
        if (!pdf.isEmpty())
            anexos << pdf;
    }
    // Shared by the success and failure paths, so a PDF made just for the mail does not stay on
    // disk when sending throws. ManterPDFSalvo keeps it in both cases.
    const auto apagarPDF = [&] {
        if (!ManterPDFSalvo && !pdf.isEmpty())
            QFile::remove(pdf);
    };
    try {
        componente.EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml, NumID() + QStringLiteral("-nfe.xml"),
                               sReplyTo, sBCC);
    } catch (...) {
        apagarPDF();
        throw;
    }
    apagarPDF();
}

} // namespace tolv::fiscal
