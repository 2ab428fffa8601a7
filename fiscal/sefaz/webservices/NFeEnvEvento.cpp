/*
 * Sends a batch of fiscal events to the tax authority and hands the outcome of the reply back to
 * the caller's event list. The steps depend on one another: DefinirURL picks the endpoint, layout
 * and service version from the first event, DefinirServicoEAction completes the SOAP names,
 * DefinirDadosMsg signs and validates the message, and TratarResposta reads the reply.
 * FEventosAssinados links the last two, since the signed text at index i is reused to compose the
 * stored document of event i. The Ids generated while building the message are copied back to the
 * caller's events, where they later name the files.
 */
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/FusoHorario.h"

#include <QList>

namespace tolv::fiscal {

using evento::TInfEvento;
using evento::TRetInfEvento;
using E = TFiscalTipoEvento;

namespace {

const QString kNamespaceDSig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// An XML declaration may stand only at the start of a document, so a signed text must lose it
// before being placed inside the batch. A declaration that never closes with "?>" is left as it
// is.
QString SemDeclaracao(const QString& Texto)
{
    const QString texto = Texto.trimmed();
    if (!texto.startsWith(QLatin1String("<?xml")))
        return texto;
    const qsizetype fim = texto.indexOf(QLatin1String("?>"));
    return fim < 0 ? texto : texto.mid(fim + 2).trimmed();
}

// The types sent to the key's state (the other types go to the national environment first).
bool VaiParaUF(TFiscalTipoEvento tipo)
{
    // A type that is not listed here falls to the default and starts out routed to "AN"; only its
    // row in the event table can then move it elsewhere.
    switch (tipo) {
    case E::teCCe:
    case E::teCancelamento:
    case E::teCancSubst:
    case E::tePedProrrog1:
    case E::tePedProrrog2:
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2: return true;
    default: return false;
    }
}

// The text from the start tag "<Nome" up to and including its end tag, from position `de`.
QString Elemento(const QString& Texto, const QString& Nome, qsizetype de = 0)
{
    // The name must be followed by a space or ">", so that a search for "evento" passes over a
    // longer name such as "<eventoX". For "evento" the character tested is the one 7 places after
    // "<". A tag that is self-closed right after its name, or broken by a line end there, is not
    // recognised.
    qsizetype inicio = Texto.indexOf(QLatin1Char('<') + Nome, de);
    while (inicio >= 0) {
        const qsizetype posicao = inicio + Nome.size() + 1;
        const QChar depois = posicao < Texto.size() ? Texto.at(posicao) : QChar();
        if (depois == u' ' || depois == u'>')
            break;
        inicio = Texto.indexOf(QLatin1Char('<') + Nome, inicio + 1);
    }
    if (inicio < 0)
        return {};
    const QString fim = QStringLiteral("</") + Nome + QLatin1Char('>');
    // The first end tag after the start closes the element, so this suits only elements that do
    // not contain another of the same name. A missing end tag gives an empty text, which the
    // callers treat as not found.
    const qsizetype final = Texto.indexOf(fim, inicio);
    return final < 0 ? QString() : Texto.mid(inicio, final + fim.size() - inicio);
}

// The content of an element's text (between its start tag and its end tag).
QString Conteudo(const QString& Elemento)
{
    // Runs from the first ">" to the last "</", so child elements stay in the result. A
    // self-closed element has no "</", which makes fim -1 and the result empty.
    const qsizetype inicio = Elemento.indexOf(QLatin1Char('>'));
    const qsizetype fim = Elemento.lastIndexOf(QLatin1String("</"));
    if (inicio < 0 || fim < inicio)
        return {};
    return Elemento.mid(inicio + 1, fim - inicio - 1);
}

// The name of an event's files: the event code, the key characters and the sequence of its Id,
// or nothing when the Id is not made of letters and digits alone.
QString NomeDoId(const QString& Id)
{
    // The Id becomes part of a file name, so one with a path separator, a dot or a space is
    // refused as a whole instead of being cleaned; "ID12/3" gives nothing, "ID123" gives "123".
    const QString nome = Id.startsWith(QLatin1String("ID")) ? Id.mid(2) : Id;
    if (nome.isEmpty() || tolv::toolkit::SomenteAlfanumericos(nome) != nome)
        return {};
    return nome;
}

} // namespace

// Keeps a reference to the caller's events, not a copy, so AEvento must outlive this object. The
// reply object exists from the start because EventoRetorno() dereferences it without a test.
TNFeEnvEvento::TNFeEnvEvento(TFiscalNFe& AOwner, TEventoNFe& AEvento)
    : TNFeWebService(AOwner), FEvento(AEvento), FEventoRetorno(std::make_unique<TRetEventoNFe>())
{
    TNFeEnvEvento::Clear();
}

// Defined here because the header only forward-declares TRetEventoNFe, and the unique_ptr needs
// the complete type to delete it.
TNFeEnvEvento::~TNFeEnvEvento() = default;

// Returns the service to its state before a call; idLote is the caller's input and keeps its
// value. FEventosAssinados has to start empty, because its positions must match those of the
// batch. The reply object is replaced, so a reference taken earlier from EventoRetorno() is no
// longer valid afterwards.
void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeEvento;
    FPLayout = TLayOut::LayNFeEvento;
    FPArqEnv = QStringLiteral("ped-eve");
    FPArqResp = QStringLiteral("eve");
    FcStat = 0;
    FxMotivo.clear();
    FCNPJ.clear();
    FEventosAssinados.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FEventoRetorno = std::make_unique<TRetEventoNFe>();
}

// The first event alone decides where the whole batch goes, so the events of one batch should
// share a destination. The choice is made in layers, later ones overriding earlier ones: key's
// state or contingency service, then "AN", then the route in the event table.
void TNFeEnvEvento::DefinirURL()
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    QString chave;
    TFiscalTipoEvento tipo = E::teNaoMapeado;
    if (FEvento.Evento.Count() > 0) {
        const TInfEvento& primeiro = FEvento.Evento[0].InfEvento;
        FCNPJ = primeiro.CNPJ;
        FTpAmb = primeiro.tpAmb;
        FIE = primeiro.detEvento.IE;
        chave = tolv::toolkit::LimparChaveAcesso(primeiro.chNFe);
        tipo = primeiro.tpEvento;
    }
    // The model comes from the document's key, not from the configuration, and selects the section
    // of the service parameters. Anything other than "65", including the empty key of an empty
    // batch, counts as NF-e.
    const TnfModeloDF modeloChave =
        tolv::toolkit::ExtrairModeloChave(chave) == QLatin1String("65") ? TnfModeloDF::moNFCe : TnfModeloDF::moNFe;
    const QString ufChave = CUFToUF(tolv::toolkit::ExtrairUFChave(chave));

    FPLayout = TLayOut::LayNFeEvento;
    QString uf;
    // Contingency replaces the key's state here, but it lasts only for the types that VaiParaUF
    // accepts; for the others the next steps write uf again.
    switch (cfg.Geral().FormaEmissao()) {
    case TFiscalTipoEmissao::teSVCAN: uf = QStringLiteral("SVC-AN"); break;
    case TFiscalTipoEmissao::teSVCRS: uf = QStringLiteral("SVC-RS"); break;
    default: uf = ufChave; break;
    }

    // This EPEC case keeps the uf chosen above and changes only the layout. An EPEC that misses
    // one of the three conditions takes the other branch and starts from "AN".
    if (tipo == E::teEPECNFe && cfg.WebServices().UFCodigo() == 35 && cfg.Geral().ModeloDF() == TnfModeloDF::moNFCe) {
        FPLayout = TLayOut::LayNFCeEPEC;
    } else {
        if (!VaiParaUF(tipo)) {
            FPLayout = TLayOut::LayNFeEventoAN;
            uf = QStringLiteral("AN");
        }
        // The table has the last word. A type routed as reSVRS first gets LayNFeEventoAN and "AN"
        // above, then goes back to LayNFeEvento with "SVRS", so both the layout and uf must be set
        // again.
        if (const TTipoEventoNFe* linha = TipoEventoNFe(tipo)) {
            if (linha->rota == TRotaEvento::reSVRS) {
                FPLayout = TLayOut::LayNFeEvento;
                uf = QStringLiteral("SVRS");
            } else if (linha->rota == TRotaEvento::reConcFinanceira) {
                // With the NF-e model configured the event goes to "SVRS", otherwise to the key's
                // own state, even when a contingency service had been chosen above.
                FPLayout = TLayOut::LayNFeEvento;
                uf = cfg.Geral().ModeloDF() == TnfModeloDF::moNFe ? QStringLiteral("SVRS") : ufChave;
            }
        }
    }

    // Emptied before the lookup so that nothing of an earlier endpoint remains;
    // DefinirServicoEAction takes an empty service or action as the sign that it must supply one.
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();
    double versao = VersaoDFToDbl(cfg.Geral().VersaoDF);
    FiscalNFe().TFiscalDFe::LerServicoDeParams(ModeloDFToPrefixo(modeloChave), uf, FTpAmb, LayOutToServico(FPLayout),
                                               versao, FPURL, FPServico, FPSoapAction);
    // Always two decimals, because this text goes into the versao attributes of the XML: 1 becomes
    // "1.00".
    FPVersaoServico = QString::number(versao, 'f', 2);
}

// Needs DefinirURL to have run. Below layout 4.00 the names are fixed and replace whatever the
// lookup found; from 4.00 on, only the empty ones are filled.
void TNFeEnvEvento::DefinirServicoEAction()
{
    const QString wsdl = ObterNameSpaceWsdl();
    if (ConfiguracoesNFe().Geral().VersaoDF < TnfVersaoDF::ve400) {
        FPServico = wsdl + QStringLiteral("RecepcaoEvento");
        FPSoapAction = FPServico;
        return;
    }
    if (FPServico.isEmpty())
        FPServico = wsdl + QStringLiteral("NFeRecepcaoEvento4");
    // The action is built on FPServico, so the service must be settled first. With both empty the
    // action ends in "NFeRecepcaoEvento4/nfeRecepcaoEvento".
    if (FPSoapAction.isEmpty())
        FPSoapAction = FPServico + QStringLiteral("/nfeRecepcaoEvento");
}

void TNFeEnvEvento::DefinirDadosMsg()
{
    // A private copy of the events: the caller's list gets back only the Ids and the answers.
    TEventoNFe envio;
    envio.idLote = idLote;
    QList<TSchemaNFe> schemas;
    for (const TInfEventoCollectionItem& item : FEvento.Evento) {
        const TInfEvento& origem = item.InfEvento;
        TInfEvento& copia = envio.Evento.New().InfEvento;
        copia = origem;
        // The message goes to a single environment, the one DefinirURL took from the first event,
        // so that one is stamped on every copy whatever the item held.
        copia.tpAmb = FTpAmb;
        copia.SetcOrgao(origem.cOrgao());
        if (origem.tpEvento == E::teCCe)
            copia.detEvento.SetxCondUso(origem.detEvento.xCondUso());
        // The schemas list runs parallel to the events. A type without a row is marked schErro and
        // makes the batch fail further down, before anything is returned for sending.
        const TTipoEventoNFe* linha = TipoEventoNFe(origem.tpEvento);
        schemas << (linha ? linha->schema : TSchemaNFe::schErro);
    }
    envio.Versao = FPVersaoServico;
    CopiarOpcoesEscritor(envio.Opcoes());
    // Set before GerarXml so that the XML is written under the configured time zone.
    tolv::toolkit::DefinirFusoHorarioGlobal(ConfiguracoesNFe().WebServices().TimeZoneConf);
    envio.GerarXml();
    const QString texto = envio.XmlEnvio;

    // Each evento is signed on its own and the signed texts are joined in order.
    const qsizetype inicio = texto.indexOf(QLatin1String("<evento "));
    // What precedes the first evento, the envEvento start tag included, is kept to be put in front
    // of the signed events; the end tag is added again after them.
    const QString cabecalho = inicio < 0 ? texto : texto.left(inicio);
    QString assinados;
    for (qsizetype de = inicio; de >= 0;) {
        const QString bloco = Elemento(texto, QStringLiteral("evento"), de);
        if (bloco.isEmpty())
            break;
        // The next start is looked for past the end of the current block, which moves the loop
        // forward; when there is none, de becomes -1 and the loop ends.
        de = texto.indexOf(QLatin1String("<evento "), texto.indexOf(bloco, de) + bloco.size());
        // Emptied before signing, so that an empty FPDadosMsg afterwards can only mean this event
        // produced no signed text, not that the previous one is still there.
        FPDadosMsg.clear();
        AssinarDadosMsg(bloco, QStringLiteral("evento"), QStringLiteral("infEvento"),
                        QStringLiteral("Falha ao assinar o Envio de Evento "));
        const QString assinado = SemDeclaracao(FPDadosMsg);
        // A signing failure the log handler took must not let an unsigned batch go out.
        if (assinado.isEmpty())
            throw EFiscalNFeException(QStringLiteral("Falha ao assinar o Envio de Evento "));
        FEventosAssinados << assinado;
        assinados += assinado;
    }
    FPDadosMsg = cabecalho + assinados + QStringLiteral("</envEvento>");

    TDFeSSL& ssl = FiscalNFe().SSL();
    const double versao = FPVersaoServico.toDouble();
    QString erro;
    // The batch is checked after signing, as it will be sent. An unmapped type is refused even
    // when the batch passes, and since erro may then be empty a text of our own is put in its
    // place.
    const bool valido = ssl.Validar(FPDadosMsg, FiscalNFe().GerarNomeArqSchema(FPLayout, versao), erro);
    if (!valido || schemas.contains(TSchemaNFe::schErro)) {
        if (erro.trimmed().isEmpty())
            erro = QStringLiteral("Schema do Evento não foi definido");
        throw EFiscalNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + erro);
    }

    // Every detail against its event type's schema, as a standalone element of the layout.
    qsizetype de = 0;
    for (const TSchemaNFe schema : schemas) {
        // The details appear in the same order as the schemas, and de moves past each one, so two
        // identical details are still paired with their own positions.
        const QString det = Elemento(texto, QStringLiteral("detEvento"), de);
        if (det.isEmpty())
            break;
        de = texto.indexOf(det, de) + det.size();
        // Inside the batch the detail inherits its namespace from an outer element. Cut out on its
        // own it would have none, so the start tag is rebuilt with the namespace and the service
        // version.
        const QString sozinho = QStringLiteral("<detEvento versao=\"") + FPVersaoServico + QStringLiteral("\" xmlns=\"") +
                                kNamespaceNFe + QStringLiteral("\">") + Conteudo(det) + QStringLiteral("</detEvento>");
        erro.clear();
        if (!ssl.Validar(sozinho, FiscalNFe().GerarNomeArqSchemaEvento(schema, versao), erro))
            throw EFiscalNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erro);
    }

    // TratarResposta names the saved file after this Id, so the caller's events need the one
    // generated in the copy.
    for (int i = 0; i < FEvento.Evento.Count() && i < envio.Evento.Count(); ++i)
        FEvento.Evento[i].InfEvento.id = envio.Evento[i].InfEvento.id;
}

bool TNFeEnvEvento::TratarResposta()
{
    FEvento.idLote = idLote;
    FPRetWS = ExtrairRetornoWS({QStringLiteral("nfeRecepcaoEventoResult"), QStringLiteral("nfeRecepcaoEventoNFResult"),
                                QStringLiteral("nfeResultMsg")},
                               FPRetornoWS);
    VerificarRetornoVazio();

    TRetEventoNFe& retorno = *FEventoRetorno;
    retorno.XmlRetorno = FPRetWS;
    retorno.LerXml();
    FcStat = retorno.cStat;
    FxMotivo = retorno.xMotivo;
    FPMsg = FxMotivo;
    FTpAmb = retorno.tpAmb;
    // An event without an answer of its own keeps no result of an earlier batch.
    for (TInfEventoCollectionItem& item : FEvento.Evento)
        item.RetInfEvento = TRetInfEvento();
    // Tested only after the old results were wiped, so a refused batch leaves its events without
    // an answer; the reason stays in cStat() and xMotivo().
    if (FcStat != 128)
        return false;

    // The version of the service the event went to (its document's model and environment), not of
    // the company's current setting.
    const QString versao = FPVersaoServico.isEmpty() ? FiscalNFe().LerVersaoDeParams(TLayOut::LayNFeEvento)
                                                     : FPVersaoServico;
    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    // One mark per answer. Two events of the same key and type with sequences 1 and 2, answered in
    // the order 2, 1, still pair up: the first event skips answer 0 and takes answer 1, the second
    // then takes answer 0.
    QList<bool> usadas(retorno.retEvento.Count(), false);

    for (int i = 0; i < FEvento.Evento.Count(); ++i) {
        TInfEventoCollectionItem& item = FEvento.Evento[i];
        const TInfEvento& enviado = item.InfEvento;
        const QString chave = tolv::toolkit::LimparChaveAcesso(enviado.chNFe);

        // The answer of this event: same key, type and sequence; the key alone only for an answer
        // that lacks type or sequence. Each answer serves one event.
        int j = -1;
        for (int k = 0; k < retorno.retEvento.Count() && j < 0; ++k) {
            const TRetInfEvento& r = retorno.retEvento[k].RetInfEvento;
            if (usadas[k] || tolv::toolkit::LimparChaveAcesso(r.chNFe) != chave)
                continue;
            const bool semTipoOuSequencia = r.tpEvento == E::teNaoMapeado || r.nSeqEvento == 0;
            if (semTipoOuSequencia || (r.tpEvento == enviado.tpEvento && r.nSeqEvento == enviado.nSeqEvento))
                j = k;
        }
        if (j < 0)
            continue;
        usadas[j] = true;
        TRetInfEvento& resposta = retorno.retEvento[j].RetInfEvento;
        TRetInfEvento& destino = item.RetInfEvento;
        destino.tpAmb = resposta.tpAmb;
        destino.nProt = resposta.nProt;
        destino.dhRegEvento = resposta.dhRegEvento;
        destino.cStat = resposta.cStat;
        destino.xMotivo = resposta.xMotivo;

        // Any other status keeps the copied protocol, status and reason, but gets no procEventoNFe
        // and no file.
        if (resposta.cStat != 135 && resposta.cStat != 136 && resposta.cStat != 155)
            continue;

        // The signed infEvento and its Signature, as sent.
        const QString assinado = i < FEventosAssinados.size() ? FEventosAssinados[i] : QString();
        // Cut from the signed text instead of being written anew, because the digest inside
        // Signature was computed over this infEvento.
        const QString infEvento = Elemento(assinado, QStringLiteral("infEvento"));
        const QString assinatura = Elemento(assinado, QStringLiteral("Signature"));
        QString signature = assinatura;
        // Only the start tag is searched for xmlns, and 10 is the length of "<Signature". Without
        // its own declaration the element would fall into the NF-e namespace of the enclosing
        // procEventoNFe.
        if (!signature.isEmpty() && !signature.left(signature.indexOf(QLatin1Char('>'))).contains(QLatin1String("xmlns")))
            signature.insert(10, QStringLiteral(" xmlns=\"") + kNamespaceDSig + QLatin1Char('"'));
        const QString proc = QStringLiteral("<procEventoNFe versao=\"") + versao + QStringLiteral("\" xmlns=\"") +
                             kNamespaceNFe + QStringLiteral("\"><evento versao=\"") + versao + QStringLiteral("\">") +
                             infEvento + signature + QStringLiteral("</evento><retEvento versao=\"") + versao +
                             QStringLiteral("\">") + QString::fromUtf8(resposta.XML) +
                             QStringLiteral("</retEvento></procEventoNFe>");

        if (arquivos.SalvarEvento) {
            const QString nome = NomeDoId(enviado.id);
            // With an unusable Id no file is written and NomeArquivo stays as it was, but the
            // composed XML is still kept in memory.
            if (!nome.isEmpty()) {
                QString pasta = arquivos.GetPathEvento(enviado.tpEvento, enviado.CNPJ, enviado.detEvento.IE,
                                                       enviado.dhEvento);
                if (!pasta.endsWith(QLatin1Char('/')))
                    pasta += QLatin1Char('/');
                const QString arquivo = nome + QStringLiteral("-procEventoNFe.xml");
                FiscalNFe().Gravar(arquivo, proc, pasta);
                resposta.NomeArquivo = pasta + arquivo;
                destino.NomeArquivo = resposta.NomeArquivo;
            }
        }

        // UTF-8 from end to end: the declaration says so and the bytes are so.
        const QByteArray xml = (kDeclaracaoUTF8 + proc).toUtf8();
        resposta.XML = xml;
        destino.XML = xml;
    }
    // True says that the batch was processed, not that its events were accepted; the caller has to
    // look at the cStat in the RetInfEvento of each item.
    return true;
}

QString TNFeEnvEvento::MontarMsgLog()
{
    const TRetEventoNFe& r = *FEventoRetorno;
    QString texto = QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                                   "Status Descrição: %5 \r\n")
                        .arg(r.versao, AmbienteTexto(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo);
    if (r.retEvento.Count() > 0) {
        // The log shows the registration time of the first answer only, and leaves it blank when
        // the date is invalid.
        const QDateTime registro = r.retEvento[0].RetInfEvento.dhRegEvento;
        texto += QStringLiteral("Recebimento: %1 \r\n")
                     .arg(registro.isValid() ? registro.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString());
    }
    return texto;
}

QString TNFeEnvEvento::GerarPrefixoArquivo()
{
    return QString::number(idLote);
}

} // namespace tolv::fiscal
