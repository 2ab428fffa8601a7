/*
 * Holds the steps shared by the sending, confirming, recording and printing of NF-e events. Most
 * functions work on the component passed in, which keeps the loaded notes, the events to send and
 * the last answers, so they depend on the call made just before: an answer is read after a send,
 * and a registration is looked up after a query. A duplicate refusal is settled by querying the
 * key and looking for the same event among those listed. For cancellations there are also the
 * drawer check, the messages about money and the author to record. For printing, stored event
 * files are read back into the component's event list.
 */
#include "invoices/eventos/EventoSefazNFe.h"

#include "app/backup/SituacoesAposBackup.h"
#include "app/banco/TransacaoPropria.h"
#include "app/documentos/RegistroVenda.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/DataHoraFiscal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <optional>

namespace tolv::invoices::eventonfe {

// Any notes already loaded are dropped first. The reference returned belongs to the component's
// list and must not be used after that list is cleared or loaded again. A file that loads without
// a note is an error too.
fiscal::NotaFiscal& CarregarXML(fiscal::TFiscalNFe& ANFe, const QString& ACaminho)
{
    ANFe.NotasFiscais().Clear();
    if (!ANFe.NotasFiscais().LoadFromFile(ACaminho.trimmed()) || ANFe.NotasFiscais().Count() == 0)
        throw core::Error(QStringLiteral("Erro ao carregar o arquivo XML da NFe!"));
    return ANFe.NotasFiscais().Items(0);
}

qint64 NumeroLote()
{
    // Two batches of one second still get numbers of their own.
    static std::atomic<qint64> ultimo{0};
    // A batch text that is not a number falls back to 1, which the step below still raises above
    // the last number given.
    bool ok = false;
    qint64 lote = app::TUtilitarios::GerarLoteNFe().toLongLong(&ok);
    if (!ok)
        lote = 1;
    // If another thread changes ultimo in between, compare_exchange_weak puts the new value in
    // anterior and the number is worked out again. With 100 as last number, a batch of 100 gives
    // 101 and one of 250 gives 250. The counter lives in this process and starts at 0 on each run.
    qint64 anterior = ultimo.load();
    qint64 numero = 0;
    do {
        numero = std::max(lote, anterior + 1);
    } while (!ultimo.compare_exchange_weak(anterior, numero));
    return numero;
}

TRespostaEvento PrimeiraResposta(fiscal::TFiscalNFe& ANFe)
{
    const fiscal::TRetEventoNFe& retorno = ANFe.WebServices().EnvEvento().EventoRetorno();
    TRespostaEvento r;
    // An answer for the event itself takes precedence. When the batch brings none, its own code
    // and reason are used and Protocolo stays empty. Later events of a batch are not looked at, so
    // this suits a batch of one.
    if (retorno.retEvento.Count() > 0) {
        const auto& ev = retorno.retEvento[0].RetInfEvento;
        r.cStat = ev.cStat;
        r.Protocolo = ev.nProt;
        r.Motivo = ev.xMotivo;
    } else {
        r.cStat = retorno.cStat;
        r.Motivo = retorno.xMotivo;
    }
    return r;
}

bool EventoRegistrado(int cStat)
{
    // Both the sending and the reading of queries rely on this list; a code added here also
    // changes which listed events count as registered.
    return cStat == 135 || cStat == 136 || cStat == 155;
}

bool CancelamentoRegistrado(int cStat)
{
    // Wider than EventoRegistrado because a cancellation can also be proved by the document's own
    // cancelled status, not just by the event's.
    return EventoRegistrado(cStat) || fiscal::TFiscalNFe::CstatCancelada(cStat);
}

namespace {

// The event of that type and sequence of the key AChave just registered, processed as its file
// holds it: the event batch's answer, else its file in the component's events folder.
QByteArray EventoProcessado(fiscal::TFiscalNFe& ANFe, const QString& AChave, fiscal::TFiscalTipoEvento ATipo,
                            const QString& ACodigoTipo, int ASequencia)
{
    // Reads the last send's answer, which may belong to another event or be absent, hence the
    // match on type, sequence, status and key. A missing sequence counts as 1. The XML must hold
    // the processed event, otherwise the search goes on to the folder.
    const fiscal::TRetEventoNFe& retorno = ANFe.WebServices().EnvEvento().EventoRetorno();
    for (int i = 0; i < retorno.retEvento.Count(); ++i) {
        const fiscal::evento::TRetInfEvento& r = retorno.retEvento[i].RetInfEvento;
        if (r.tpEvento == ATipo && std::max(r.nSeqEvento, 1) == ASequencia && EventoRegistrado(r.cStat)
            && r.chNFe == AChave && r.XML.contains("<procEventoNFe"))
            return r.XML;
    }
    const QString pasta = ANFe.Configuracoes().Arquivos().PathEvento.trimmed();
    // The key and sequence become part of a file name with two digits for the sequence, so a key
    // of another length or a sequence outside 1 to 99 could not match a file.
    if (pasta.isEmpty() || AChave.size() != 44 || ASequencia <= 0 || ASequencia > 99)
        return {};
    // For a letter of sequence 2 the name is 110110, the 44 digits of the key, 02 and the suffix.
    // Subfolders are searched as well.
    QDirIterator it(pasta,
                    {ACodigoTipo + AChave + QStringLiteral("%1-procEventoNFe.xml").arg(ASequencia, 2, 10, QLatin1Char('0'))},
                    QDir::Files, QDirIterator::Subdirectories);
    // A file that cannot be opened is passed over and the first one that opens is used. An empty
    // result means that no file was found or read.
    while (it.hasNext()) {
        QFile arquivo(it.next());
        if (arquivo.open(QIODevice::ReadOnly))
            return arquivo.readAll();
    }
    return {};
}

} // namespace

QByteArray CancelamentoProcessado(fiscal::TFiscalNFe& ANFe, const QString& AChave)
{
    // The lookup takes sequence 1 for a cancellation, the same number CancelamentoNaSefaz looks
    // for.
    return EventoProcessado(ANFe, AChave, fiscal::TFiscalTipoEvento::teCancelamento, QStringLiteral("110111"), 1);
}

QByteArray CartaCorrecaoProcessada(fiscal::TFiscalNFe& ANFe, const QString& AChave, int ASequencia)
{
    return EventoProcessado(ANFe, AChave, fiscal::TFiscalTipoEvento::teCCe, QStringLiteral("110110"), ASequencia);
}

namespace {

// What the protocol query just made lists of the event of that type and sequence of the key: its
// registration; for a cancellation also the document's cancelled situation (101, 151, 155) when the
// query does not list the event, with the cancellation's protocol when the answer carries one.
// A correction letter (aCorrecao: the text sent) is that event only when the letter listed has the
// text sent; a letter of the sequence with another text (another terminal's, or one sent before the
// books were restored) is no registration of this one, and its text goes to aOutroTexto.
std::optional<TRespostaEvento> RegistroNaConsulta(fiscal::TFiscalNFe& ANFe, bool ARespondeu,
                                                  fiscal::TFiscalTipoEvento ATipo, int ASequencia,
                                                  const QString& AChave, const QString& ACorrecao = {},
                                                  QString* AOutroTexto = nullptr)
{
    // Reads what the last query left in the component, so Consultar must have run for this same
    // key immediately before.
    const fiscal::TNFeConsulta& consulta = ANFe.WebServices().Consulta();
    const auto& eventos = consulta.procEventoNFe();
    // Starts with the protocol of the answer's cancellation block, if it has one; a registered
    // cancellation event found in the loop replaces it.
    QString protocoloCancelamento = consulta.retCancNFe().cStat > 0 ? consulta.retCancNFe().nProt : QString();
    for (int i = 0; i < eventos.Count(); ++i) {
        const fiscal::TRetEventoNFe& evento = eventos[i].RetEventoNFe;
        for (int j = 0; j < evento.retEvento.Count(); ++j) {
            const fiscal::evento::TRetInfEvento& r = evento.retEvento[j].RetInfEvento;
            if (EventoRegistrado(r.cStat) && r.tpEvento == ATipo && std::max(r.nSeqEvento, 1) == ASequencia &&
                (r.chNFe.isEmpty() || r.chNFe == AChave)) {
                // simplified() reduces each run of white space to one blank on both sides, so a
                // difference in spacing alone does not make two letters different.
                const QString listado = evento.InfEvento.detEvento.xCorrecao.simplified();
                if (ATipo == fiscal::TFiscalTipoEvento::teCCe && listado != ACorrecao.simplified()) {
                    if (AOutroTexto)
                        *AOutroTexto = listado;
                    // The search goes on, since a later entry may carry the text that was sent.
                    continue;
                }
                TRespostaEvento registrado{r.cStat, r.nProt, r.xMotivo};
                registrado.Registro = r.dhRegEvento;
                return registrado;
            }
            if (EventoRegistrado(r.cStat) && r.tpEvento == fiscal::TFiscalTipoEvento::teCancelamento)
                protocoloCancelamento = r.nProt;
        }
    }
    // Reached when no listed event matched. The document's cancelled status is then enough proof,
    // but just when the query succeeded; for a letter the document's status proves nothing.
    if (ATipo == fiscal::TFiscalTipoEvento::teCancelamento && ARespondeu
        && fiscal::TFiscalNFe::CstatCancelada(consulta.cStat()))
        return TRespostaEvento{consulta.cStat(), protocoloCancelamento,
                               fiscal::TMensagemSefaz::CanceladaNaConsulta(consulta.cStat(), consulta.XMotivo())};
    return std::nullopt;
}

} // namespace

TRespostaEvento RespostaRegistrada(fiscal::TFiscalNFe& ANFe)
{
    constexpr int kDuplicidade = 573;
    const TRespostaEvento resposta = PrimeiraResposta(ANFe);
    // Every answer but a duplicate goes back as it came. Without an event in the list there would
    // be nothing to look up.
    if (resposta.cStat != kDuplicidade || ANFe.EventoNFe().Evento.Count() == 0)
        return resposta;

    // The event sent again: SEFAZ keeps one event per key, type and sequence.
    const fiscal::evento::TInfEvento enviado = ANFe.EventoNFe().Evento[0].InfEvento;
    const int sequencia = std::max(enviado.nSeqEvento, 1);
    // Falha tells the caller how to read the 573: filled, the event may be registered and is in
    // doubt; empty, it is a plain refusal. Enviar keeps the letter in the sale's row in the first
    // case and puts the earlier one back in the second.
    TRespostaEvento recusa = resposta;
    bool respondeu = false;
    try {
        respondeu = ANFe.Consultar(enviado.chNFe, true);
    } catch (const std::exception& erro) {
        recusa.Falha = fiscal::TMensagemSefaz::Falha(ANFe, erro);
        recusa.Motivo += QStringLiteral("\r\nNão foi possível consultar a situação do evento na SEFAZ: ") + recusa.Falha;
        return recusa;
    }
    // A cancellation sent again into 573 whose query says the document is cancelled (101, 151,
    // 155) is registered, whether or not the query lists the event.
    QString outroTexto;
    if (const auto registro = RegistroNaConsulta(ANFe, respondeu, enviado.tpEvento, sequencia, enviado.chNFe,
                                                 enviado.detEvento.xCorrecao, &outroTexto))
        return *registro;
    // Falha stays empty here on purpose, as this outcome is certain. A listed letter without text
    // leaves outroTexto empty and ends as unconfirmed below.
    if (!outroTexto.isEmpty()) {
        // SEFAZ holds another letter under this sequence: this one was not registered.
        recusa.Motivo += QStringLiteral("\r\nA SEFAZ já registrou a carta de correção de sequência %1 desta NF-e com "
                                        "outro texto: \"%2\". A carta enviada agora não foi registrada.")
                             .arg(sequencia)
                             .arg(outroTexto);
        return recusa;
    }
    const fiscal::TNFeConsulta& consulta = ANFe.WebServices().Consulta();
    // The query may lag behind the registration, so not finding the event is reported as doubt and
    // not as proof that it is missing.
    recusa.Falha = respondeu ? QStringLiteral("a consulta da SEFAZ ainda não mostra o evento registrado.")
                             : QStringLiteral("a consulta da SEFAZ respondeu ") +
                                   fiscal::TMensagemSefaz::Resposta(consulta.cStat(), consulta.XMotivo());
    recusa.Motivo += respondeu ? QStringLiteral("\r\nA consulta da SEFAZ não mostra o evento registrado.")
                               : QStringLiteral("\r\nNão foi possível consultar a situação do evento na SEFAZ: ") +
                                     QString::number(consulta.cStat()) + QStringLiteral(" - ") + consulta.XMotivo();
    return recusa;
}

std::optional<TRespostaEvento> CancelamentoNaSefaz(fiscal::TFiscalNFe& ANFe, const QString& AChave)
{
    // A query that raises passes its exception on; an empty result means that the answer shows no
    // cancellation of this key.
    const bool respondeu = ANFe.Consultar(AChave, true);
    return RegistroNaConsulta(ANFe, respondeu, fiscal::TFiscalTipoEvento::teCancelamento, 1, AChave);
}

QDateTime RestauracaoPosterior(db::Database& ABanco, const QDateTime& ARegistro)
{
    if (!ARegistro.isValid())
        return {};
    const QDateTime restauracao = app::TSituacoesAposBackup::UltimaRestauracao(ABanco);
    // Gives the restore's time just when it came after the registration: registered at 10:00 and
    // restored at 12:00 gives 12:00, registered at 13:00 gives an invalid date. TextoDevolucao
    // takes the invalid date as the ordinary case.
    return restauracao.isValid() && ARegistro < restauracao ? restauracao : QDateTime();
}

QString TextoDevolucao(const finance::TDevolucaoVenda& ADevolucao, const QDateTime& ARegistro,
                       const QDateTime& ARestauracao, int AUF)
{
    // Without both dates the special warning has nothing to stand on, and the usual refund text is
    // given.
    if (!ARestauracao.isValid() || !ARegistro.isValid())
        return ADevolucao.Texto();
    // Upper-case MM is the month and lower-case mm the minutes; swapping them would still give a
    // plausible date.
    const QString formato = QStringLiteral("dd/MM/yyyy hh:mm");
    QString texto =
        QStringLiteral("A SEFAZ registrou o cancelamento desta venda em %1, antes da restauração do backup em %2: o "
                       "valor já foi devolvido ao cliente naquela ocasião. O cancelamento foi registrado neste banco "
                       "uma vez (a venda desfeita, o dinheiro dela fora do caixa). NÃO devolva de novo.")
            .arg(toolkit::DataHoraFiscalUF(ARegistro, AUF).toString(formato),
                 toolkit::DataHoraFiscalUF(ARestauracao, AUF).toString(formato));
    // Received in a shift closed since, with no shift open here: booked at this terminal's next
    // opening, which names it as handed back already.
    if (ADevolucao.Pendente > core::Currency() || !ADevolucao.PendenteOutros.isEmpty())
        texto += QStringLiteral(" Sem caixa aberto neste terminal, o valor sai dos livros na próxima abertura de caixa "
                                "aqui, também sem nada a entregar.");
    return texto;
}

// Three outcomes: an empty result when the drawer check passes, the registration when the balance
// falls short but SEFAZ has already cancelled the document, and an exception otherwise.
std::optional<TRespostaEvento> ConferirGaveta(db::Database& ABanco, fiscal::TFiscalNFe& ANFe, int AVenda,
                                              const QString& ADocumento, int ANumero, const QString& AChave,
                                              const QString& AConcluir)
{
    try {
        finance::EmTransacaoDeDinheiro(ABanco,
                                       [&](db::Transaction& t) { finance::TGavetaCaixa::ConferirEstornoVenda(t, AVenda); });
        return std::nullopt;
    } catch (const finance::TSaldoInsuficienteCaixa& recusa) {
        // A short balance can block a new cancellation, but not the recording of one that SEFAZ
        // already holds, so SEFAZ is asked before the refusal stands.
        std::optional<TRespostaEvento> registrada;
        try {
            registrada = CancelamentoNaSefaz(ANFe, AChave);
        } catch (const std::exception& erro) {
            // Neither fact may be lost: the message joins the drawer's refusal with the failure of
            // the query.
            throw fiscal::EMensagemSefaz(
                recusa.message() + QStringLiteral("\r\n\r\n")
                + fiscal::TMensagemSefaz::ConsultaDoEventoFalhou(fiscal::TMensagemSefaz::TEvento::Cancelamento,
                                                                 ADocumento, ANumero, AChave,
                                                                 fiscal::TMensagemSefaz::Falha(ANFe, erro), AConcluir));
        }
        // The inner handler has ended by now, so this bare throw raises the balance error again
        // with its own type.
        if (!registrada)
            throw;
        return registrada;
    }
}

QString RegistradoSemGravar(const QString& ADocumento, int ANumero, const QString& AConcluir)
{
    // AConcluir completes the sentence after "e", so callers pass a phrase starting with a verb
    // and without a final full stop.
    return QStringLiteral("A SEFAZ registrou o cancelamento da %1 nº %2, mas outro terminal está movimentando o caixa "
                          "ou o estoque desta venda neste momento: nada do cancelamento foi gravado no sistema.\r\n"
                          "Aguarde alguns segundos e %3.")
        .arg(ADocumento)
        .arg(ANumero)
        .arg(AConcluir);
}

QString RegistradoSemGravar(const QString& ADocumento, int ANumero, const QString& ACausa, const QString& AConcluir)
{
    // ACausa and AConcluir go in through one arg call, so a % sequence inside the cause is not
    // taken for a placeholder.
    return QStringLiteral("A SEFAZ registrou o cancelamento da %1 nº %2, mas ele não pôde ser gravado no sistema: %3\r\n"
                          "Nada do cancelamento foi gravado: a venda, o caixa, os títulos e o estoque estão como antes.\r\n"
                          "Para gravá-lo, %4: a SEFAZ responde que já o registrou e ele é gravado uma vez.")
        .arg(ADocumento)
        .arg(ANumero)
        .arg(ACausa.trimmed(), AConcluir);
}

TAutorEvento AutorDoEvento(db::Transaction& ATransacao)
{
    // Somebody signed in is the author. Without a session the event still needs a user's code,
    // which is then taken from the register.
    if (app::SessaoUsuario().UsuarioID() > 0)
        return {app::SessaoUsuario().UsuarioID(), app::SessaoUsuario().NomeUsuario()};
    // Active administrators come first (code 1 or level ADMIN), then other active users, then the
    // rest, the lowest code winning in each group. With 1 inactive, 3 an active ADMIN and 5
    // active, the answer is 3.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT FIRST 1 CODIGO FROM CAD_USUARIO ORDER BY "
                               "CASE WHEN ATIVO = 'SIM' AND (CODIGO = 1 OR UPPER(TRIM(NIVEL)) = 'ADMIN') THEN 0 "
                               "WHEN ATIVO = 'SIM' THEN 1 ELSE 2 END, CODIGO"));
    q.open();
    if (q.eof())
        throw core::Error(QStringLiteral("o banco não tem nenhum usuário cadastrado em cujo nome gravar o cancelamento."));
    // The code is a real user's, but the name says that the restore, not that person, recorded the
    // event.
    return {q.field(0).asInt(), QStringLiteral("RESTAURAÇÃO DO BACKUP")};
}

namespace {

// The events that have a printout.
constexpr int kCartaCorrecao = 110110;
constexpr int kCancelamento = 110111;

bool LerEvento(fiscal::TFiscalNFe& ANFe, const QString& AArquivo)
{
    // The new item is added after the file has been read and parsed, so a failure leaves the event
    // list as it was.
    QFile arquivo(AArquivo);
    if (AArquivo.isEmpty() || !arquivo.open(QIODevice::ReadOnly))
        return false;
    fiscal::TRetEventoNFe leitor;
    leitor.XmlRetorno = QString::fromUtf8(arquivo.readAll());
    if (!leitor.LerXml())
        return false;
    fiscal::TInfEventoCollectionItem& evento = ANFe.EventoNFe().Evento.New();
    evento.InfEvento = leitor.InfEvento;
    evento.signature = leitor.signature;
    // A file without an answer still loads; its RetInfEvento keeps the default values.
    if (leitor.retEvento.Count() > 0)
        evento.RetInfEvento = leitor.retEvento[0].RetInfEvento;
    evento.XML = leitor.XmlRetorno;
    return true;
}

} // namespace

int CarregarEventosArmazenados(db::Database& ABanco, int AVenda, fiscal::TFiscalNFe& ANFe, const QString& AChave)
{
    // The sale's cancellation and letter are requested first, with the key's event folder, because
    // the overload called at the end works from the files listed for that key.
    app::TRegistroVenda::Cancelamento(ABanco, AVenda, TdmNFe::ArquivoEvento(AChave, kCancelamento, 1),
                                      TdmNFe::PastaEventos(AChave));
    app::TRegistroVenda::CartaCorrecao(ABanco, AVenda, TdmNFe::PastaEventos(AChave));
    return CarregarEventosArmazenados(ANFe, AChave);
}

int CarregarEventosArmazenados(fiscal::TFiscalNFe& ANFe, const QString& AChave)
{
    // Events left from an earlier send or printout would otherwise be printed with these.
    ANFe.EventoNFe().Evento.Clear();
    int lidos = 0;
    // By type, then sequence: the letters come before the cancellation.
    const QMap<std::pair<int, int>, QString> arquivos = TdmNFe::ArquivosEventos(AChave);
    // Other event types are passed over, and a file that cannot be read is not counted, so 0 means
    // there is nothing to print.
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it)
        if (it.key().first == kCartaCorrecao || it.key().first == kCancelamento)
            lidos += LerEvento(ANFe, it.value()) ? 1 : 0;
    return lidos;
}

} // namespace tolv::invoices::eventonfe
