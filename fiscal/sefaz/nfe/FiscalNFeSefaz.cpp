// The SEFAZ operations of the NF-e component: checks of the input, then the clients of WebServices.
#include "fiscal/sefaz/nfe/FiscalNFe.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/eventos/CartaCorrecao.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/nfe/DANFeNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/AdministrarCSCNFCe.h"
#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

namespace tolv::fiscal {

namespace {

// The error messages below spell out 50 and 20 in their text, so a change to either limit has to
// be made there as well.
constexpr int kMaximoNFeLote = 50;
constexpr int kMaximoEventosLote = 20;

} // namespace

// ---- Sending documents --------------------------------------------------------------------------

bool TFiscalNFe::Enviar(const QString& ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    // Both clients are emptied before any check, so a refused call does not leave the receipt or
    // result of an earlier batch to be read as this one's. Each check reports through
    // GerarException, and the return after it covers the case where that call comes back.
    WebServices().Enviar().Clear();
    WebServices().Retorno().Clear();

    // A compressed send is refused here, so Zipado is false in the call to Envia below.
    if (Zipado) {
        GerarException(TNFeRecepcao::MensagemZipado());
        return false;
    }
    const int quantidade = NotasFiscais().Count();
    if (quantidade <= 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
        return false;
    }
    if (quantidade > kMaximoNFeLote) {
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: ") +
                       QString::number(quantidade));
        return false;
    }

    // Signing comes before validation because the signature is part of the XML that the schema
    // describes. Both cover all loaded documents before any of them is sent.
    NotasFiscais().Assinar();
    NotasFiscais().Validar();

    const bool resultado = WebServices().Envia(ALote, Sincrono, Zipado);

    // Printing does not depend on resultado: Confirmada is asked of each document, so the
    // authorised ones are printed even when the batch as a whole reports a failure. Without a
    // DANFE component nothing is printed and the send is unaffected.
    if (Imprimir && DANFE()) {
        for (int i = 0; i < NotasFiscais().Count(); ++i)
            if (NotasFiscais().Items(i).Confirmada())
                NotasFiscais().Items(i).Imprimir();
    }
    return resultado;
}

bool TFiscalNFe::Enviar(qint64 ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    // The number becomes text and follows the same path: batch 15 is sent as "15".
    return Enviar(QString::number(ALote), Imprimir, Sincrono, Zipado);
}

// ---- Protocol query -----------------------------------------------------------------------------

bool TFiscalNFe::Consultar(const QString& AChave, bool AExtrairEventos)
{
    // There are two ways to query. With a key, that one document is asked about and the loaded
    // documents are discarded; without it, each loaded document is asked about in turn. Having
    // neither is an error.
    if (NotasFiscais().Count() == 0 && AChave.isEmpty()) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
        return false;
    }

    TNFeConsulta& consulta = WebServices().Consulta();
    if (!AChave.isEmpty()) {
        // A document of that key loaded here is asked about in the environment it was issued in.
        std::optional<TFiscalTipoAmbiente> ambiente;
        // The key is cleaned so that one typed with spaces still matches NumID. If no loaded
        // document has it, ambiente stays empty and the configured environment is used.
        const QString chave = tolv::toolkit::LimparChaveAcesso(AChave);
        for (int i = 0; i < NotasFiscais().Count() && !ambiente; ++i)
            if (NotasFiscais().Items(i).NumID() == chave)
                ambiente = NotasFiscais().Items(i).NFe().Ide.tpAmb;
        // This has to come after the search above, which needs the documents. The environment was
        // copied out by value, so it outlives them; the caller must not keep using a document it
        // had loaded.
        NotasFiscais().Clear();
        TFiscalTipoAmbiente& configurado = Configuracoes().WebServices().Ambiente;
        const TFiscalTipoAmbiente anterior = configurado;
        // configurado refers to the shared configuration itself, so the change is seen by
        // everything that reads it during the query. The guard puts the former value back on every
        // way out, an exception included, and must exist before the value is changed.
        const auto restaurar = qScopeGuard([&] { configurado = anterior; });
        if (ambiente)
            configurado = *ambiente;
        consulta.setNFeChave(AChave);
        consulta.ExtrairEventos = AExtrairEventos;
        return consulta.Executar();
    }

    bool resultado = true;
    for (int i = 0; i < NotasFiscais().Count(); ++i) {
        consulta.setNFeChave(NotasFiscais().Items(i).NumID());
        consulta.ExtrairEventos = AExtrairEventos;
        // Executar stands on the left of && so that it runs for each document even after one has
        // failed. The other way round, the first failure would stop the remaining queries.
        resultado = consulta.Executar() && resultado;
    }
    return resultado;
}

// ---- Events -------------------------------------------------------------------------------------

bool TFiscalNFe::EnviarEvento(qint64 idLote)
{
    // Completes each event of EventoNFe from the configuration and the loaded documents, then
    // sends all of them in a single request. The events are changed in place, and a return halfway
    // leaves the earlier ones already completed.
    TInfEventoCollection& eventos = EventoNFe().Evento;
    if (eventos.Count() <= 0) {
        GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
        return false;
    }
    if (eventos.Count() > kMaximoEventosLote) {
        GerarException(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: ") +
                       QString::number(eventos.Count()));
        return false;
    }

    WebServices().EnvEvento().idLote = idLote;

    for (int i = 0; i < eventos.Count(); ++i) {
        evento::TInfEvento& info = eventos[i].InfEvento;
        // Zero means that no sequence was given. A second correction letter for the same document
        // has to arrive with its own number, since any other value is kept.
        if (info.nSeqEvento == 0)
            info.nSeqEvento = 1;
        // Overwrites whatever environment the caller put in the event. It stands when no document
        // is loaded and is replaced by the document's own further down.
        info.tpAmb = Configuracoes().WebServices().Ambiente;

        // With no documents loaded there is nothing to complete from: the event goes with the key,
        // CNPJ and protocol the caller gave it.
        if (NotasFiscais().Count() == 0)
            continue;

        const QString chave = tolv::toolkit::LimparChaveAcesso(info.chNFe);
        NotaFiscal* nota = nullptr;
        // An event without a key is taken to be about the first loaded document, and receives its
        // key below.
        if (chave.isEmpty()) {
            nota = &NotasFiscais().Items(0);
        } else {
            for (int j = 0; j < NotasFiscais().Count() && !nota; ++j)
                if (NotasFiscais().Items(j).NumID() == chave)
                    nota = &NotasFiscais().Items(j);
            // Once any document is loaded, each event with a key must match one of them. A missing
            // match stops the whole batch before anything is sent.
            if (!nota) {
                GerarException(QStringLiteral("Não existe NFe com a chave [") + chave + QStringLiteral("] carregada"));
                return false;
            }
        }

        // The event goes to the environment its document was issued in, whatever the company's
        // setting says now (an NFC-e issued in homologation is cancelled in homologation).
        info.tpAmb = nota->NFe().Ide.tpAmb;
        // Only a blank CNPJ is filled in, so one given by the caller is respected.
        if (info.CNPJ.trimmed().isEmpty())
            info.CNPJ = nota->NFe().Emit.CNPJCPF;
        // Filled in before the protocol step, which queries SEFAZ by info.chNFe.
        if (chave.isEmpty())
            info.chNFe = nota->NumID();

        // A cancellation has to name the authorisation protocol. It is taken from the event, then
        // from the loaded document, and SEFAZ is queried only when both are blank; a failed query
        // stops the batch, as there would be no protocol to send.
        if (info.tpEvento == TFiscalTipoEvento::teCancelamento && info.detEvento.nProt.trimmed().isEmpty()) {
            info.detEvento.nProt = nota->NFe().procNFe.nProt;
            if (info.detEvento.nProt.trimmed().isEmpty()) {
                TNFeConsulta& consulta = WebServices().Consulta();
                consulta.setNFeChave(info.chNFe);
                if (!consulta.Executar()) {
                    GerarException(consulta.Msg());
                    return false;
                }
                info.detEvento.nProt = consulta.Protocolo();
            }
        }
    }

    TNFeEnvEvento& envio = WebServices().EnvEvento();
    // One request for the whole collection. On failure the client's message goes to
    // GerarException, which is why Cancelamento wraps this call in a try.
    const bool resultado = envio.Executar();
    if (!resultado)
        GerarException(envio.Msg());
    return resultado;
}

bool TFiscalNFe::Cancelamento(const QString& AJustificativa, qint64 ALote)
{
    if (NotasFiscais().Count() == 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
        return false;
    }

    // Each document goes through its own query, event and send. A failure at the third of five
    // therefore leaves the first two already cancelled at SEFAZ and the last two untouched.
    TNFeConsulta& consulta = WebServices().Consulta();
    for (int i = 0; i < NotasFiscais().Count(); ++i) {
        NotaFiscal& nota = NotasFiscais().Items(i);
        consulta.setNFeChave(nota.NumID());
        if (!consulta.Executar()) {
            GerarException(consulta.Msg());
            return false;
        }

        // Keeps one event per request; without it the second send would repeat the first
        // document's cancellation. Events the caller had prepared in EventoNFe are lost, and after
        // the loop only the last document's event remains there.
        EventoNFe().Evento.Clear();
        evento::TInfEvento& info = EventoNFe().Evento.New().InfEvento;
        info.CNPJ = nota.NFe().Emit.CNPJCPF;
        // The first two digits of an access key are the code of the issuing state: a key starting
        // with "35" gives 35.
        info.SetcOrgao(consulta.NFeChave().left(2).toInt());
        info.dhEvento = QDateTime::currentDateTime();
        info.tpEvento = TFiscalTipoEvento::teCancelamento;
        info.chNFe = consulta.NFeChave();
        // The protocol SEFAZ has just returned is used rather than the stored one. If it comes
        // back blank, EnviarEvento falls back to the document's own.
        info.detEvento.nProt = consulta.Protocolo();
        info.detEvento.xJust = AJustificativa;

        // An exception from the send is reported again together with the reason held by the event
        // client, and the remaining documents are not attempted.
        try {
            if (!EnviarEvento(ALote))
                return false;
        } catch (const std::exception& e) {
            GerarException(WebServices().EnvEvento().xMotivo(), &e);
            return false;
        }
    }
    return true;
}

bool TFiscalNFe::EnviarCartaCorrecao(qint64 idLote)
{
    // Copies the letters of CartaCorrecao into EventoNFe, the collection that EnviarEvento sends.
    // What was there is discarded, and the original letters are read without being changed.
    TInfEventoCollection& destino = EventoNFe().Evento;
    const TInfEventoCollection& cartas = CartaCorrecao().CCe().Evento;
    destino.Clear();
    for (int i = 0; i < cartas.Count(); ++i) {
        const evento::TInfEvento& carta = cartas[i].InfEvento;
        evento::TInfEvento& info = destino.New().InfEvento;
        // Set here and not copied, so each letter goes out as a correction whatever type its
        // source holds.
        info.tpEvento = TFiscalTipoEvento::teCCe;
        info.chNFe = carta.chNFe;
        info.SetcOrgao(carta.cOrgao());
        // EnviarEvento writes this field again, from the configuration or from the matching loaded
        // document, so the letter's own value does not reach SEFAZ.
        info.tpAmb = carta.tpAmb;
        info.CNPJ = carta.CNPJ;
        info.dhEvento = carta.dhEvento;
        // A letter left at zero becomes number 1 in EnviarEvento; later letters for the same
        // document must carry their number.
        info.nSeqEvento = carta.nSeqEvento;
        info.versaoEvento = carta.versaoEvento;
        info.detEvento.versao = carta.detEvento.versao;
        info.detEvento.descEvento = carta.detEvento.descEvento;
        info.detEvento.SetxCondUso(carta.detEvento.xCondUso());
        // The copy is field by field: a new field in the letter has to be added to this list to be
        // sent.
        info.detEvento.xCorrecao = carta.detEvento.xCorrecao;
    }
    return EnviarEvento(idLote);
}

// ---- Voiding and distribution -------------------------------------------------------------------

bool TFiscalNFe::Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie,
                            int ANumInicial, int ANumFinal)
{
    // The model comes from the configuration and not from the caller, so it must be set to the
    // NF-e or the NFC-e before the call, according to whose numbers are being voided. The result
    // is returned as it is, with no GerarException here.
    return WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie,
                                   ANumInicial, ANumFinal);
}

bool TFiscalNFe::AdministrarCSC(const QString& ARaizCNPJ, TnfIndOperacao AIndOP, int AIdCSC,
                                const QString& ACodigoCSC)
{
    // The client is kept by WebServices and reused, so it is cleared before being filled to leave
    // nothing of the previous request behind.
    TAdministrarCSCNFCe& csc = WebServices().AdministrarCSCNFCe();
    csc.Clear();
    csc.RaizCNPJ = ARaizCNPJ;
    csc.indOp = AIndOP;
    csc.IdCSC = AIdCSC;
    csc.CodigoCSC = ACodigoCSC;
    const bool resultado = csc.Executar();
    if (!resultado)
        GerarException(csc.Msg());
    return resultado;
}

bool TFiscalNFe::DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU,
                                 const QString& ANSU, const QString& AchNFe)
{
    // The five search fields are all written on each call, even when empty, because the same
    // client serves the three variants below. Skipping an empty one would leave the NSU or key of
    // the previous search in the new request.
    TDistribuicaoDFe& distribuicao = WebServices().DistribuicaoDFe();
    distribuicao.cUFAutor = AcUFAutor;
    distribuicao.CNPJCPF = ACNPJCPF;
    distribuicao.ultNSU = AultNSU;
    distribuicao.NSU = ANSU;
    distribuicao.chNFe = AchNFe;
    const bool resultado = distribuicao.Executar();
    if (!resultado)
        GerarException(distribuicao.Msg());
    return resultado;
}

bool TFiscalNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU)
{
    // Each variant fills one search criterion and passes the other two empty. This one starts from
    // the last NSU already received.
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, {}, {});
}

bool TFiscalNFe::DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU)
{
    // Asks for one given NSU.
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, ANSU, {});
}

bool TFiscalNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe)
{
    // Asks for one document by its access key.
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, {}, AchNFe);
}

// ---- Event text and mail ------------------------------------------------------------------------

bool TFiscalNFe::GravarStream(QIODevice& AStream)
{
    // The XML is generated only when there is none yet; text already present is written as it
    // stands, so whoever changes the events must empty XmlEnvio first.
    if (EventoNFe().XmlEnvio.isEmpty())
        EventoNFe().GerarXml();
    // The former content is removed, or a shorter XML would leave the tail of a longer one after
    // it. A QBuffer must be closed before its bytes are touched, and it comes back open for
    // writing only, whatever its mode was. A QFile is cut to zero; other devices are just rewound.
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        buffer->close();
        buffer->buffer().clear();
        buffer->open(QIODevice::WriteOnly);
    } else if (auto* arquivo = qobject_cast<QFile*>(&AStream)) {
        arquivo->resize(0);
    }
    AStream.seek(0);
    // The size compared is that of the UTF-8 bytes, not of the text, in which an accented letter
    // counts once but takes two bytes. A partial write therefore returns false.
    const QByteArray bytes = EventoNFe().XmlEnvio.toUtf8();
    return AStream.write(bytes) == bytes.size();
}

void TFiscalNFe::EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                                   const QStringList& sCC, const QStringList& Anexos, const QStringList& sReplyTo)
{
    QStringList anexos = Anexos;
    // The XML is attached from memory. EnviarEmail receives the address of this buffer's bytes, so
    // evento has to live until that call returns.
    QBuffer evento;
    evento.open(QIODevice::WriteOnly);
    GravarStream(evento);

    // Printing comes before the file names are read, so that ArquivoPDF refers to this event's
    // printout. The PDFs are added after the caller's own attachments.
    ImprimirEventoPDF();
    // A printout of several events leaves one file name per line: each is an attachment of its own.
    const QStringList pdfs =
        DANFEAssociado().ArquivoPDF().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    anexos << pdfs;

    // Requires at least one event, and a batch of several takes its name from the first. The
    // letters of the id are dropped: "ID110111" would give "110111-procEventoNFe.xml".
    const QString nome = tolv::toolkit::SomenteNumeros(EventoNFe().Evento[0].InfEvento.id) +
                         QStringLiteral("-procEventoNFe.xml");
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &evento.buffer(), nome, sReplyTo);
}

} // namespace tolv::fiscal
