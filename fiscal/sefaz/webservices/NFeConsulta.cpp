/*
 * Asks for the situation of one document by its access key and carries the answer into the loaded
 * document and its files. The key decides the model and the state, hence the address that
 * DefinirURL looks up and the version DefinirDadosMsg writes. TratarResposta copies the answer
 * into the fields, prefers a cancellation protocol to the authorisation one, and on an accepted
 * status hands over to AtualizarNota, or straight to ExtrairEventosDoRetorno when no document is
 * loaded. The helpers at the top work on XML as plain text, cutting pieces out so that they can be
 * joined again unchanged.
 */
#include "fiscal/sefaz/webservices/NFeConsulta.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/model/ProcNFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/ConsSitNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tolv::fiscal {

namespace {

const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A declaration may stand only at the very start of an XML text, so it has to go before a document
// is placed inside another element. Text whose declaration is never closed comes back whole.
QString SemDeclaracao(const QString& Texto)
{
    if (!Texto.startsWith(QLatin1String("<?xml")))
        return Texto;
    const qsizetype fim = Texto.indexOf(QLatin1String("?>"));
    return fim < 0 ? Texto : Texto.mid(fim + 2);
}

// The text of the first element of that name in a text of XML (any namespace prefix), empty when none.
QString TextoDaTag(const QString& Texto, const QString& Tag)
{
    // The name must be followed by a blank or the closing bracket, so asking for "CNPJ" does not
    // match "CNPJDest". The captured text stops at the next opening bracket, so for an element
    // with children only the text before the first child is returned.
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1(?:\\s[^>]*)?>([^<]*)<").arg(Tag));
    const QRegularExpressionMatch m = re.match(Texto);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The events part of a retConsSitNFe: from its first procEventoNFe up to the root's end tag.
QString ParteDosEventos(const QString& RetWS)
{
    // The search has no closing bracket in it, so a start tag with attributes is found too.
    const qsizetype inicio = RetWS.indexOf(QLatin1String("<procEventoNFe"));
    if (inicio < 0)
        return {};
    const qsizetype fim = RetWS.indexOf(QLatin1String("</retConsSitNFe"), inicio);
    // Without the root's end tag everything from the first event on is kept.
    return fim < 0 ? RetWS.mid(inicio) : RetWS.mid(inicio, fim - inicio);
}

// Finds the first versao attribute in either kind of quotes. On the events part this is normally
// the one of the first event, and it is used for all the events cut from that part.
QString PrimeiraVersao(const QString& Texto)
{
    static const QRegularExpression re(QStringLiteral("versao\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = re.match(Texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The content of the nfeProc element of a document's text; empty when it is not an nfeProc.
QString ConteudoNfeProc(const QString& Texto)
{
    const qsizetype inicio = Texto.indexOf(QLatin1String("<nfeProc"));
    if (inicio < 0)
        return {};
    const qsizetype abre = Texto.indexOf(QLatin1Char('>'), inicio);
    const qsizetype fecha = Texto.lastIndexOf(QLatin1String("</nfeProc>"));
    // A missing end tag gives -1, which is below abre, so this one test covers it as well.
    if (abre < 0 || fecha < abre)
        return {};
    // With abre at 50 and fecha at 200, this takes the 149 characters from position 51.
    return Texto.mid(abre + 1, fecha - abre - 1);
}

// Empty text gives false, so a missing value never passes for a number.
bool SoDigitos(QStringView Texto)
{
    for (const QChar c : Texto)
        if (c < u'0' || c > u'9')
            return false;
    return !Texto.isEmpty();
}

// Only ASCII digits and capitals pass, which keeps slashes and dots out of a file name. Empty text
// gives true, so the caller checks the length itself.
bool SoLetrasEDigitos(QStringView Texto)
{
    for (const QChar c : Texto)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

// The name of an event file from the 52 characters after "Id=" and the quote and "ID": only when
// they are an event type, an access key and a sequence; anything else (a text that could point
// elsewhere) gives the empty text.
QString NomeDoEvento(const QString& Bloco)
{
    const qsizetype pos = Bloco.indexOf(QLatin1String("Id="));
    if (pos < 0)
        return {};
    // Six characters are skipped: the three of "Id=", the quote and "ID". The 52 that follow are 6
    // for the event type, 44 for the access key and 2 for the sequence.
    const QString nome = Bloco.mid(pos + 6, 52);
    // A shorter size means the text ended early; the positions used below rely on exactly 52
    // characters.
    if (nome.size() != 52 || !SoLetrasEDigitos(nome))
        return {};
    const QStringView v(nome);
    if (!SoDigitos(v.left(6)) || !SoDigitos(v.right(2)) || !tolv::toolkit::ValidarChaveAcesso(v.mid(6, 44)))
        return {};
    return nome;
}

} // namespace

// Only a reference to the list of documents is kept, so the list has to outlive this object.
TNFeConsulta::TNFeConsulta(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    TNFeConsulta::Clear();
}

TNFeConsulta::~TNFeConsulta() = default;

void TNFeConsulta::setNFeChave(const QString& AValue)
{
    if (AValue == FNFeChave)
        return;
    const QString chave = tolv::toolkit::LimparChaveAcesso(AValue);
    // The check comes before the assignment, so a rejected text leaves the previous key in place.
    if (!tolv::toolkit::ValidarChaveAcesso(chave))
        throw EFiscalNFeException(QStringLiteral("Chave \"") + AValue + QStringLiteral("\" inválida."));
    FNFeChave = chave;
}

// FNFeChave and ExtrairEventos are not touched, so a key set before Clear is still the one asked
// for afterwards.
void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeConsulta;
    FPLayout = TLayOut::LayNfeConsulta;
    FPArqEnv = QStringLiteral("ped-sit");
    FPArqResp = QStringLiteral("sit");
    FverAplic.clear();
    FcStat = 0;
    FXMotivo.clear();
    FProtocolo.clear();
    FDhRecbto = {};
    Fversao.clear();
    FRetNFeDFe.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();
    // The three result objects are replaced, not emptied; references obtained from protNFe(),
    // retCancNFe() or procEventoNFe() before this call become invalid.
    FprotNFe = std::make_unique<TProcDFe>(FPVersaoServico, QStringLiteral("NFe"), QStringLiteral("nfeProc"),
                                          QStringLiteral("xmlns=\"") + kNamespaceNFe + QLatin1Char('"'));
    FretCancNFe = std::make_unique<TRetCancNFe>();
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

void TNFeConsulta::DefinirURL()
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    // Emptied before the lookup so that nothing from an earlier query, perhaps for another state
    // or model, is left over.
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();

    // The key knows the model better than the configuration does: "55" is NF-e and "65" NFC-e. Any
    // other code leaves the configured model.
    const QString modeloChave = tolv::toolkit::ExtrairModeloChave(FNFeChave);
    TnfModeloDF modelo = cfg.Geral().ModeloDF();
    if (modeloChave == QLatin1String("55"))
        modelo = TnfModeloDF::moNFe;
    else if (modeloChave == QLatin1String("65"))
        modelo = TnfModeloDF::moNFCe;
    FcUF = tolv::toolkit::ExtrairUFChave(FNFeChave);
    // A loaded document brings its own environment; the configured one serves only when none is
    // loaded. DefinirDadosMsg sends this same value, so address and request agree.
    FTpAmb = FNotasFiscais.Count() > 0 ? FNotasFiscais.Items(0).NFe().Ide.tpAmb : cfg.WebServices().Ambiente;

    QString uf;
    // Under the two contingency forms the query goes to the virtual authoriser, not to the state
    // of the key. Otherwise a key starting with 35 is asked at SP.
    switch (cfg.Geral().FormaEmissao()) {
    case TFiscalTipoEmissao::teSVCAN: uf = QStringLiteral("SVC-AN"); break;
    case TFiscalTipoEmissao::teSVCRS: uf = QStringLiteral("SVC-RS"); break;
    default: uf = CUFToUF(FcUF); break;
    }
    double versao = VersaoDFToDbl(cfg.Geral().VersaoDF);
    FiscalNFe().TFiscalDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), uf, FTpAmb, LayOutToServico(FPLayout), versao,
                                               FPURL, FPServico, FPSoapAction);
    // Formatted after the lookup, with two decimals, so 4 becomes "4.00". Both the request and the
    // answer reader use this text.
    FPVersaoServico = QString::number(versao, 'f', 2);
}

void TNFeConsulta::DefinirServicoEAction()
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    const QString wsdl = ObterNameSpaceWsdl();
    // Layouts before 4.00 get their names set outright, replacing any found by DefinirURL, and the
    // action equals the service name.
    if (cfg.Geral().VersaoDF < TnfVersaoDF::ve400) {
        // One combination has a service name without the "2": state code 29, model NF-e, layout
        // 3.10 and normal emission, all four together.
        const bool bahia = cfg.WebServices().UFCodigo() == 29 && cfg.Geral().ModeloDF() == TnfModeloDF::moNFe &&
                           cfg.Geral().VersaoDF == TnfVersaoDF::ve310 &&
                           cfg.Geral().FormaEmissao() == TFiscalTipoEmissao::teNormal;
        FPServico = wsdl + (bahia ? QStringLiteral("NfeConsulta") : QStringLiteral("NfeConsulta2"));
        FPSoapAction = FPServico;
        return;
    }
    // From 4.00 on, names already found are kept and only the gaps are filled; the action needs
    // the service name, so it comes second.
    if (FPServico.isEmpty())
        FPServico = wsdl + QStringLiteral("NFeConsultaProtocolo4");
    if (FPSoapAction.isEmpty())
        FPSoapAction = FPServico + QStringLiteral("/nfeConsultaNF");
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe pedido;
    pedido.tpAmb = FTpAmb;
    pedido.chNFe = FNFeChave;
    pedido.Versao = FPVersaoServico;
    FPDadosMsg = pedido.GerarXML();
}

QString TNFeConsulta::GerarUFSoap()
{
    // The state is read from the key again, so the header does not depend on FcUF, which the
    // answer overwrites.
    return QStringLiteral("<cUF>") + QString::number(tolv::toolkit::ExtrairUFChave(FNFeChave)) + QStringLiteral("</cUF>");
}

QString TNFeConsulta::GerarPrefixoArquivo()
{
    return FNFeChave;
}

bool TNFeConsulta::TratarResposta()
{
    // The result element is named differently by the older and newer services, so all the known
    // names are given.
    FPRetWS = ExtrairRetornoWS({QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"),
                                QStringLiteral("nfeResultMsg")},
                               FPRetornoWS);
    VerificarRetornoVazio();

    TRetConsSitNFe retorno(FPVersaoServico);
    retorno.XmlRetorno = FPRetWS;
    retorno.LerXml();

    Fversao = retorno.versao;
    FTpAmb = retorno.tpAmb;
    FverAplic = retorno.verAplic;
    FcStat = retorno.cStat;
    FXMotivo = retorno.xMotivo;
    FcUF = retorno.cUF;
    FPMsg = FXMotivo;

    bool cancelada = false;
    // A status above zero means the answer carries an old-style cancellation; its protocol and
    // date become the ones reported.
    if (retorno.retCancNFe.cStat > 0) {
        *FretCancNFe = retorno.retCancNFe;
        cancelada = true;
        FProtocolo = retorno.retCancNFe.nProt;
        FDhRecbto = retorno.retCancNFe.dhRecbto;
    }

    *FprotNFe = retorno.protNFe;
    // Set after the copy, which would otherwise overwrite it.
    FprotNFe->Versao = retorno.versao;

    if (retorno.procEventoNFe.Count() > 0) {
        *FprocEventoNFe = retorno.procEventoNFe;
        for (const TRetEventoNFeCollectionItem& item : retorno.procEventoNFe) {
            for (const TRetInfEventoCollectionItem& ret : item.RetEventoNFe.retEvento) {
                const evento::TRetInfEvento& inf = ret.RetInfEvento;
                // Other events, such as corrections, do not change the reported protocol. If
                // several cancellations are present, the last one in the answer wins, also over
                // the old-style one above.
                if (inf.tpEvento != TFiscalTipoEvento::teCancelamento && inf.tpEvento != TFiscalTipoEvento::teCancSubst)
                    continue;
                cancelada = true;
                FProtocolo = inf.nProt;
                FDhRecbto = inf.dhRegEvento;
                // Only FPMsg takes the event's text; FXMotivo keeps the reason given for the query
                // itself.
                FPMsg = inf.xMotivo;
            }
        }
    }

    // The authorisation protocol is reported only when no cancellation was found, so it never
    // hides one.
    if (!cancelada && !retorno.protNFe.nProt.isEmpty()) {
        FProtocolo = retorno.protNFe.nProt;
        FDhRecbto = retorno.protNFe.dhRecbto;
        FPMsg = retorno.protNFe.xMotivo;
    }

    // With any other status the loaded document and the files stay untouched, though the fields
    // above already show the answer.
    const bool resultado = TFiscalNFe::CstatProcessado(FcStat) || TFiscalNFe::CstatCancelada(FcStat);
    if (!resultado)
        return false;

    const QString eventos = ParteDosEventos(FPRetWS);
    // With documents loaded, events are written only through AtualizarNota, and a key that matches
    // none of them changes nothing. Writing them from here is for a query with no document loaded.
    if (FNotasFiscais.Count() > 0) {
        if (NotaFiscal* nota = NotaDaChave(FNotasFiscais, FNFeChave))
            AtualizarNota(*nota, retorno, eventos);
    } else if (ExtrairEventos && ConfiguracoesNFe().Arquivos().SalvarEvento && !eventos.isEmpty()) {
        ExtrairEventosDoRetorno(eventos, PrimeiraVersao(eventos));
    }
    return true;
}

// Merges the answer into the loaded document in a fixed order: check the digest, fill the
// protocol, rebuild the text, compose the combined NFeDFe text, then write files. Each later step
// uses the text left by the one before.
void TNFeConsulta::AtualizarNota(NotaFiscal& Nota, const TRetConsSitNFe& Retorno, const QString& EventosDoRetorno)
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    TNFe& nfe = Nota.NFe();
    const bool statusCancelado = TFiscalNFe::CstatCancelada(FcStat);

    // The character after the name is checked so that a longer element name starting the same way
    // is not taken for it.
    static const QRegularExpression temProtNFe(QStringLiteral("<(?:\\w+:)?protNFe[\\s>]"));
    bool atualiza = temProtNFe.match(FPRetWS).hasMatch();
    if (statusCancelado && !cfg.Geral().AtualizarXMLCancelado)
        atualiza = false;
    if (!atualiza && TFiscalNFe::CstatProcessado(Retorno.protNFe.cStat))
        atualiza = true;

    const QString digest = Retorno.protNFe.digVal;
    // Compared only when both digests are known. It runs before the document is changed, so on a
    // mismatch the exception leaves it as it was.
    if (cfg.Geral().ValidarDigest && !digest.isEmpty() && !nfe.signature.DigestValue.isEmpty() &&
        digest.toUpper() != nfe.signature.DigestValue.toUpper())
        throw EFiscalNFeException(QStringLiteral("DigestValue do documento ") + Nota.NumID() +
                                  QStringLiteral(" não confere."));

    TProcNFe& proc = nfe.procNFe;
    // The status is recorded even when the protocol is not merged.
    proc.cStat = FcStat;

    if (atualiza) {
        // For a cancelled document the protocol and date are the ones chosen in TratarResposta,
        // normally those of the cancellation, and the document's XML is generated again from its
        // fields.
        if (statusCancelado && cfg.Geral().AtualizarXMLCancelado) {
            proc.tpAmb = Retorno.tpAmb;
            proc.verAplic = Retorno.verAplic;
            proc.chNFe = Retorno.chNfe;
            proc.dhRecbto = FDhRecbto;
            proc.nProt = FProtocolo;
            proc.digVal = Retorno.protNFe.digVal;
            proc.cStat = Retorno.cStat;
            proc.xMotivo = Retorno.xMotivo;
            proc.Versao = Retorno.versao;
            Nota.GerarXML();
        } else {
            const TProcDFe& prot = Retorno.protNFe;
            proc.tpAmb = prot.tpAmb;
            proc.verAplic = prot.verAplic;
            proc.chNFe = prot.chDFe;
            proc.dhRecbto = prot.dhRecbto;
            proc.nProt = prot.nProt;
            proc.digVal = prot.digVal;
            proc.cStat = prot.cStat;
            proc.xMotivo = prot.xMotivo;
            proc.cMsg = prot.cMsg;
            proc.xMsg = prot.xMsg;
            proc.Versao = Retorno.versao;

            TProcNFe nfeProc;
            // Here the existing text is kept and the protocol is joined to it, because generating
            // the document anew could alter the signed content.
            nfeProc.XML_NFe = SemDeclaracao(Nota.XMLOriginal());
            nfeProc.XML_prot = QString(Retorno.XMLprotNFe).replace(QLatin1Char('\''), QLatin1Char('"'));
            // An answer without a version falls back to the one the service was called with.
            nfeProc.Versao = Retorno.versao.isEmpty() ? FPVersaoServico : Retorno.versao;
            // The options have to be in place before GerarXML runs, since they govern the text it
            // produces.
            CopiarOpcoesGerador(nfeProc.Gerador().Opcoes);
            nfeProc.GerarXML();
            // A protocol that cannot be joined to the text leaves the document's text as it was.
            if (!nfeProc.Gerador().ArquivoFormatoXML.isEmpty()) {
                proc.XML_prot = nfeProc.XML_prot;
                Nota.setXMLOriginal(nfeProc.Gerador().ArquivoFormatoXML);
            }
        }
    }

    FRetNFeDFe.clear();
    QString versaoEventos;
    if (!EventosDoRetorno.isEmpty()) {
        versaoEventos = PrimeiraVersao(EventosDoRetorno);
        // Built after the merge, so the part taken from the document already holds the new
        // protocol. If its text is not an nfeProc, the procNFe element is left empty.
        FRetNFeDFe = kDeclaracao + QStringLiteral("<NFeDFe><procNFe versao=\"") + Retorno.versao + QStringLiteral("\">") +
                     ConteudoNfeProc(Nota.XMLOriginal()) + QStringLiteral("</procNFe>") + EventosDoRetorno +
                     QStringLiteral("</NFeDFe>");
    }

    TArquivosConfNFe& arquivos = cfg.Arquivos();
    // Everything below, the event files included, needs both the saving option and an updated
    // document. RetNFeDFe() is filled either way.
    if (!arquivos.Salvar || !atualiza)
        return;
    const QDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : QDateTime::currentDateTime();
    const QString pasta = arquivos.GetPathNFe(data, nfe.Emit.CNPJCPF, nfe.Emit.IE, nfe.Ide.modelo);
    if (!FRetNFeDFe.isEmpty())
        FiscalNFe().Gravar(FNFeChave + QStringLiteral("-NFeDFe.xml"), FRetNFeDFe, pasta);

    QString gravado;
    // A document loaded from an existing file has that file rewritten in place.
    if (!Nota.NomeArq().isEmpty() && QFileInfo::exists(Nota.NomeArq())) {
        FiscalNFe().Gravar(Nota.NomeArq(), Nota.XMLOriginal());
        gravado = Nota.NomeArq();
    }
    // The calculated path is written too unless it is the file just rewritten. A document loaded
    // from "/tmp/a.xml" whose calculated path is elsewhere ends up in both places; one with no
    // file on disk is written once, here.
    if (gravado != Nota.CalcularNomeArquivoCompleto())
        Nota.GravarXML();

    if (ExtrairEventos)
        ExtrairEventosDoRetorno(EventosDoRetorno, versaoEventos);
}

// Takes the text by value because the loop consumes it, cutting off one event per turn until no
// whole one is left.
void TNFeConsulta::ExtrairEventosDoRetorno(QString Texto, const QString& Versao)
{
    static const QString kFim = QStringLiteral("</procEventoNFe>");
    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    while (!Texto.isEmpty()) {
        const qsizetype inicio = Texto.indexOf(QLatin1String("<procEventoNFe"));
        const qsizetype fim = inicio < 0 ? -1 : Texto.indexOf(kFim, inicio);
        if (fim < 0)
            break; // what is left holds no whole event
        // The end tag has 16 characters, so with inicio at 10 and fim at 100 the block is the 106
        // characters from 10, and the rest starts at 116.
        const QString bloco = Texto.mid(inicio, fim + kFim.size() - inicio);
        Texto = Texto.mid(fim + kFim.size());

        // The event is unwrapped and given a fresh root with version and namespace, so that the
        // file can be read by itself outside the answer.
        const QString conteudo = ExtrairRetornoWS({QStringLiteral("procEventoNFe")}, bloco);
        const QString evento = QStringLiteral("<procEventoNFe versao=\"") + Versao + QStringLiteral("\" xmlns=\"") +
                               kNamespaceNFe + QStringLiteral("\">") + conteudo + kFim;
        QString nome = NomeDoEvento(bloco);
        if (nome.isEmpty())
            nome = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));

        bool ok = false;
        const TFiscalTipoEvento tipo = StrToTpEventoDFe(ok, TextoDaTag(bloco, QStringLiteral("tpEvento")), QStringLiteral("NFe"));
        const QString dhEvento = TextoDaTag(bloco, QStringLiteral("dhEvento"));
        // Only the first ten characters, the date, are used; the time and its offset do not affect
        // the folder.
        const QDateTime data(QDate::fromString(dhEvento.left(10), Qt::ISODate), QTime(0, 0));
        QString documento = TextoDaTag(bloco, QStringLiteral("CNPJ"));
        // A person's event carries a CPF where a company's carries a CNPJ.
        if (documento.isEmpty())
            documento = TextoDaTag(bloco, QStringLiteral("CPF"));
        const QString pasta = arquivos.GetPathEvento(tipo, documento, QString(), data);

        // An event with no content is passed over and the loop goes on with the next.
        if (arquivos.SalvarEvento && !conteudo.isEmpty())
            FiscalNFe().Gravar(nome + QStringLiteral("-procEventoNFe.xml"), evento, pasta);
    }
}

QString TNFeConsulta::MontarMsgLog()
{
    const QString recebimento =
        FDhRecbto.isValid() ? FDhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
    // Each arg call fills its places in one pass, so a percent sign in the answer's text is not
    // taken for a place. The second part is filled separately and counts from %1 again.
    return QStringLiteral("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\nVersão Aplicativo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 \r\n"
                          "Recebimento: %9 \r\n")
               .arg(Fversao, FNFeChave, AmbienteTexto(FTpAmb), FverAplic, QString::number(FcStat), FXMotivo,
                    CUFToUF(FcUF), FNFeChave, recebimento) +
           QStringLiteral("Protocolo: %1 \r\nDigest Value: %2 \r\n").arg(FProtocolo, FprotNFe->digVal);
}

} // namespace tolv::fiscal
