/*
 * Decides whether a sale's NF-e may take a correction letter, measures and checks the letter's
 * text, and sends it to SEFAZ as a numbered event. The checks before the dialog are static and
 * work on their arguments alone. Sending goes through the component in FNFe, whose note list,
 * event list and last answers are shared state that a later call replaces. A send has a fixed
 * order: query of the key, choice of the sequence, row in VENDAS written, event sent, row then
 * completed, kept or put back. That row is how a later attempt recognises a letter whose answer
 * was lost.
 */
#include "invoices/eventos/CartaCorrecaoNFe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/TratamentoErros.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/RegistroVenda.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/ssl/FonteCertificados.h"
#include "fiscal/sefaz/ssl/FonteTokenPKCS11.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/eventos/NotaFiscalVenda.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/Documentos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace tolv::invoices {

// Both are kept as references, so the database and the component must outlive this object.
TCartaCorrecaoNFe::TCartaCorrecaoNFe(db::Database& ABanco, fiscal::TFiscalNFe& ANFe) : FBanco(ABanco), FNFe(ANFe) {}

// The order of the tests decides which reason the user reads: a denied note is told as denied even
// when Transmitido is not SIM, and a cancelled note that was not sent is told as not sent. A
// situation code that is not a number becomes 0 in toInt.
TRecusaCartaCorrecao TCartaCorrecaoNFe::Conferir(const TNotaFiscalVenda& ANota)
{
    // Sent and denied: SEFAZ keeps it as denied, and no event changes that.
    if (ANota.Status == u"DENEGADO" || fiscal::SituacaoDenegada(ANota.SituacaoCodigo.trimmed().toInt()))
        return TRecusaCartaCorrecao::Denegada;
    // The comparison is exact: an empty field counts as not sent.
    if (ANota.Transmitido != u"SIM")
        return TRecusaCartaCorrecao::NaoTransmitida;
    if (ANota.Operacao == u"CANCELADO")
        return TRecusaCartaCorrecao::JaCancelada;
    return TRecusaCartaCorrecao::Nenhuma;
}

QString TCartaCorrecaoNFe::TextoRecusa(TRecusaCartaCorrecao ARecusa)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a reason is added. Nenhuma leaves the switch and gives an empty text.
    switch (ARecusa) {
    case TRecusaCartaCorrecao::NaoTransmitida:
        return QStringLiteral("Essa Nota Fiscal não foi enviada para a SEFAZ. \rNão há necessidade de emitir Carta de Correção.");
    case TRecusaCartaCorrecao::JaCancelada: return QStringLiteral("Essa Nota Fiscal já foi cancelada.");
    case TRecusaCartaCorrecao::Denegada:
        return QStringLiteral("Essa Nota Fiscal foi enviada e denegada pela SEFAZ. \rUma nota denegada não pode ser corrigida por Carta de Correção.");
    case TRecusaCartaCorrecao::Nenhuma: break;
    }
    return {};
}

QString TCartaCorrecaoNFe::TituloRecusa(TRecusaCartaCorrecao ARecusa)
{
    return QStringLiteral("Carta de Correção"); // whatever the reason, the refusal is the correction letter's
}

bool TCartaCorrecaoNFe::CaractereAceito(QChar ACaractere)
{
    // Code 8 has to pass, or the memo would refuse the key that deletes. The gap from 127 to 191
    // shuts out signs such as º (186) and § (167), while accented letters such as ã (227) pass;
    // anything above 255, curly quotes included, is refused.
    const char16_t c = ACaractere.unicode();
    return c == 8 || c == u'\r' || c == u'\n' || (c >= 32 && c <= 126) || (c >= 192 && c <= 255);
}

QString TCartaCorrecaoNFe::TextoMedido(const QString& ATexto)
{
    QString t = ATexto;
    // The pair goes first so that a Windows line break counts as one blank; replaced one by one,
    // its two characters would make two.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t = t.trimmed();
    // One pass that does not look again at its own result: two blanks become one, but three or
    // four become two. "ab\r\n\r\ncd" measures 5, as its two breaks turn into two blanks and then
    // into one.
    t.replace(QLatin1String("  "), QLatin1String(" "));
    return t;
}

QString TCartaCorrecaoNFe::Contador(const QString& ATexto)
{
    // Counts the measured text, not the raw one, so the figure agrees with Validar. With 12
    // characters it reads 12/1000 and 3 missing; at exactly 1000 it says the limit is reached,
    // although Validar still accepts that length.
    const int n = int(TextoMedido(ATexto).size());
    if (n < Minimo)
        return QStringLiteral("Caracteres: %1/%2 (mínimo %3 - faltam %4)").arg(n).arg(Maximo).arg(Minimo).arg(Minimo - n);
    if (n < Maximo)
        return QStringLiteral("Caracteres: %1/%2 (OK)").arg(n).arg(Maximo);
    return QStringLiteral("Caracteres: %1/%2 (LIMITE ATINGIDO)").arg(n).arg(Maximo);
}

QColor TCartaCorrecaoNFe::CorContador(const QString& ATexto)
{
    // The same two bounds as in Contador, so colour and wording change together: red up to 14,
    // green from 15 to 999, dark red from 1000 on.
    const int n = int(TextoMedido(ATexto).size());
    return n < Minimo ? QColor(Qt::red) : n < Maximo ? QColor(Qt::darkGreen) : QColor(0x80, 0, 0);
}

QString TCartaCorrecaoNFe::Validar(const QString& ATexto)
{
    // A blank text gets its own message instead of a count of 0. After that both limits are
    // inclusive: 15 and 1000 characters pass, 14 and 1001 do not.
    if (ATexto.trimmed().isEmpty())
        return QStringLiteral("É obrigatório informar o motivo da Carta de Correção!");
    const int n = int(TextoMedido(ATexto).size());
    if (n < Minimo)
        return QStringLiteral("O motivo deve ter no mínimo %1 caracteres!\r\nAtualmente: %2 caracteres (faltam %3)")
            .arg(Minimo)
            .arg(n)
            .arg(Minimo - n);
    if (n > Maximo)
        return QStringLiteral("O motivo não pode ter mais de %1 caracteres!\r\nAtualmente: %2 caracteres").arg(Maximo).arg(n);
    return {};
}

namespace {

const QString kNFe = QStringLiteral("NF-e");
constexpr auto kCarta = fiscal::TMensagemSefaz::TEvento::CartaCorrecao;

// The letter last sent of the sale: its sequence and text (0 and empty when none).
struct TCartaGravada
{
    int Sequencia = 0;
    QString Correcao;
};

TCartaGravada LerCartaGravada(db::Database& ABanco, int ACodigo)
{
    // A sale without a row gives the default letter, sequence 0 and empty text, which Enviar
    // treats as no earlier letter.
    return app::EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(ABanco, t,
                    QStringLiteral("SELECT NFE_CCE_SEQUENCIA, NFE_CCE_CORRECAO FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), ACodigo);
        q.open();
        TCartaGravada carta;
        if (!q.eof()) {
            carta.Sequencia = q.field(QStringLiteral("NFE_CCE_SEQUENCIA")).asInt();
            carta.Correcao = q.field(QStringLiteral("NFE_CCE_CORRECAO")).asString();
        }
        return carta;
    });
}

// The letter recorded on the sale's row; with ASituacao, SEFAZ's registration of it, its processed
// event (AProcessado, of the key AChave, as its file holds it) kept beside the sale in the same
// transaction.
void GravarCarta(db::Database& ABanco, int ACodigo, const TCartaGravada& ACarta, const QString& ASituacao = {},
                 const QString& AChave = {}, const QByteArray& AProcessado = {})
{
    app::EmTransacaoPropria(ABanco, [&](db::Transaction& t) {
        // The SITUACAO parameter exists just in the second statement, so this choice and the
        // conditional setString below must keep testing the same condition.
        db::Query q(ABanco, t,
                    ASituacao.isEmpty()
                        ? QStringLiteral("UPDATE VENDAS SET NFE_CCE_SEQUENCIA = :SEQUENCIA, NFE_CCE_CORRECAO = :CORRECAO "
                                         "WHERE CODIGO = :CODIGO")
                        : QStringLiteral("UPDATE VENDAS SET NFE_CCE_SEQUENCIA = :SEQUENCIA, NFE_CCE_CORRECAO = :CORRECAO, "
                                         "NFE_SITUACAOSEFAZ = :SITUACAO WHERE CODIGO = :CODIGO"));
        // Sequence 0 and an empty text are written as NULL. Putting back a letter that did not
        // exist therefore clears both columns.
        if (ACarta.Sequencia > 0)
            q.setInt(QStringLiteral("SEQUENCIA"), ACarta.Sequencia);
        else
            q.setNull(QStringLiteral("SEQUENCIA"));
        if (ACarta.Correcao.isEmpty())
            q.setNull(QStringLiteral("CORRECAO"));
        else
            q.setString(QStringLiteral("CORRECAO"), ACarta.Correcao);
        if (!ASituacao.isEmpty())
            q.setString(QStringLiteral("SITUACAO"), ASituacao);
        q.setInt(QStringLiteral("CODIGO"), ACodigo);
        q.execute();
        app::TRegistroVenda::GuardarAposEnvio(t, ACodigo, app::TDocumentoAposEnvio::CartaCorrecao, AChave, AProcessado);
    });
}

} // namespace

QMap<int, TCartaCorrecaoNFe::TCartaRegistrada> TCartaCorrecaoNFe::CartasRegistradas(const QString& AChave)
{
    // The answer stays in the component's Consulta, which is read after a failure too, since its
    // code and reason go into the message raised.
    const bool respondeu = FNFe.Consultar(AChave, true);
    const fiscal::TNFeConsulta& consulta = FNFe.WebServices().Consulta();
    if (!respondeu)
        throw core::Error(QStringLiteral("a consulta da SEFAZ respondeu ")
                          + fiscal::TMensagemSefaz::Resposta(consulta.cStat(), consulta.XMotivo()));
    QMap<int, TCartaRegistrada> cartas;
    const auto& eventos = consulta.procEventoNFe();
    for (int i = 0; i < eventos.Count(); ++i) {
        const fiscal::TRetEventoNFe& ev = eventos[i].RetEventoNFe;
        // The text is kept in measured form because Enviar compares it with == to the measured
        // text it is about to send.
        if (ev.InfEvento.tpEvento == fiscal::TFiscalTipoEvento::teCCe && ev.InfEvento.nSeqEvento > 0)
            cartas[ev.InfEvento.nSeqEvento].Correcao = TextoMedido(ev.InfEvento.detEvento.xCorrecao);
        for (int j = 0; j < ev.retEvento.Count(); ++j) {
            const auto& r = ev.retEvento[j].RetInfEvento;
            if (r.tpEvento != fiscal::TFiscalTipoEvento::teCCe)
                continue;
            // Either the event or its answer may come without the number, so the larger one
            // counts: 0 in the answer and 2 in the event give 2.
            const int sequencia = std::max(r.nSeqEvento, ev.InfEvento.nSeqEvento);
            // When the status is not one of registration, the bare operator[] still creates the
            // entry. The sequence then counts as taken and the next letter goes above it, but
            // without Registro it cannot pass for a registered letter.
            if (sequencia > 0 && eventonfe::EventoRegistrado(r.cStat))
                cartas[sequencia].Registro = TRespostaEvento{r.cStat, r.nProt, r.xMotivo};
            else if (sequencia > 0)
                cartas[sequencia];
        }
    }
    return cartas;
}

int TCartaCorrecaoNFe::ProximaSequencia(const QString& AChave)
{
    try {
        const QMap<int, TCartaRegistrada> cartas = CartasRegistradas(AChave);
        // QMap keeps its keys sorted, so lastKey is the highest sequence. Gaps are not filled:
        // letters 1 and 3 give 4.
        return cartas.isEmpty() ? 1 : cartas.lastKey() + 1;
    } catch (const std::exception& erro) {
        throw fiscal::EMensagemSefaz(QStringLiteral("Não foi possível consultar as cartas de correção já enviadas: ")
                                     + fiscal::TMensagemSefaz::Falha(FNFe, erro));
    }
}

TRespostaEvento TCartaCorrecaoNFe::Enviar(int ACodigo, const QString& ATexto, const QDateTime& ADataEvento)
{
    // After the letter's dialog and question, before SEFAZ is asked anything: a user stopped while
    // they were open sends nothing.
    app::ExigirUsuarioAntesDoPasso(FBanco, QStringLiteral("FrmNotaFiscal"), QStringLiteral("ALTERAR"),
                              QStringLiteral("emitir uma carta de correção"), QStringLiteral("Nota Fiscal Eletrônica - NFe"));
    // Read after the user check, so the number, situation and XML path are those stored at the
    // moment of sending.
    const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(FBanco, ACodigo);
    const QString correcao = TextoMedido(ATexto);
    const QString concluir = QStringLiteral("envie a carta de correção de novo (F8)");
    // The mark is appended once: a second letter finds it in the text and leaves the situation as
    // it is.
    const QString situacaoEnviada = nota.SituacaoSefaz.contains(QStringLiteral("[Carta de Correção Enviada]"))
                                        ? nota.SituacaoSefaz
                                        : nota.SituacaoSefaz + QStringLiteral(" [Carta de Correção Enviada]");
    // The key comes from the stored XML: it is read once before the query empties the list.
    QString chave;
    {
        // The reference points into the component's note list, so it is confined to this block and
        // just the key, copied into chave, outlives it. The key of the authorisation protocol is
        // preferred; the document's own identifier serves when the XML has none.
        fiscal::NotaFiscal& documento = eventonfe::CarregarXML(FNFe, nota.CaminhoXML());
        chave = documento.NFe().procNFe.chNFe;
        if (chave.isEmpty())
            chave = documento.NumID();
    }
    // What SEFAZ holds of the NF-e's letters; nothing is sent without knowing it.
    QMap<int, TCartaRegistrada> registradas;
    // The two certificate handlers must stay ahead of the general one, which would otherwise catch
    // these errors and report them as a failed query.
    try {
        registradas = CartasRegistradas(chave);
    } catch (const fiscal::EFiscalDFeSenhaCertificado& erro) {
        // The certificate never opened: nothing reached SEFAZ, and what to do is the certificate's.
        throw fiscal::EMensagemSefaz(erro.message() + QStringLiteral("\r\nNada foi enviado."));
    } catch (const fiscal::EFiscalDFePINCertificado& erro) {
        throw fiscal::EMensagemSefaz(erro.message() + QStringLiteral("\r\nNada foi enviado."));
    } catch (const std::exception& erro) {
        throw fiscal::EMensagemSefaz(fiscal::TMensagemSefaz::ConsultaDoEventoFalhou(
            kCarta, kNFe, nota.Numero, chave, fiscal::TMensagemSefaz::Falha(FNFe, erro), concluir));
    }
    // 0 stands for no letter listed, which makes the first sequence 1. The test below looks at the
    // highest sequence alone: with "A" as letter 1 and "B" as letter 2, asking for "A" again sends
    // it as 3, because "B" is the one in force.
    const int maior = registradas.isEmpty() ? 0 : registradas.lastKey();
    // The letter in force at SEFAZ is already this one (an earlier send whose answer was lost):
    // its registration is recorded, nothing is sent again.
    if (maior > 0 && registradas.last().Registro && registradas.last().Correcao == correcao) {
        GravarCarta(FBanco, ACodigo, {maior, correcao}, situacaoEnviada, chave,
                    eventonfe::CartaCorrecaoProcessada(FNFe, chave, maior));
        return *registradas.last().Registro;
    }
    // A letter sent before that SEFAZ does not list yet may be registered: the same text keeps its
    // sequence (SEFAZ answers a duplicate, which is looked up), another text comes after it.
    const TCartaGravada anterior = LerCartaGravada(FBanco, ACodigo);
    // With 2 the highest at SEFAZ and 3 in the row, the same text goes out as 3 again and another
    // text as 4. With 2 or less in the row, the letter takes 3.
    int sequencia = maior + 1;
    if (anterior.Sequencia > maior)
        sequencia = anterior.Correcao == correcao ? anterior.Sequencia : anterior.Sequencia + 1;
    // Written before the send, so that if the answer or the program itself is lost, the next
    // attempt still finds the sequence and text that may be registered.
    GravarCarta(FBanco, ACodigo, {sequencia, correcao});

    // Loaded a second time because the query emptied the note list.
    eventonfe::CarregarXML(FNFe, nota.CaminhoXML());
    // The answer and the duplicate check both look at the first event, so this letter must be the
    // one event in the list.
    FNFe.EventoNFe().Evento.Clear();
    auto& evento = FNFe.EventoNFe().Evento.New().InfEvento;
    // The register may keep the CNPJ with its punctuation; the event takes its digits.
    evento.CNPJ = toolkit::SomenteNumeros(app::SessaoEmpresa().DadosEmpresa().CNPJ);
    evento.dhEvento = ADataEvento;
    evento.tpEvento = fiscal::TFiscalTipoEvento::teCCe;
    evento.chNFe = chave;
    evento.nSeqEvento = sequencia;
    evento.detEvento.xCorrecao = correcao;
    try {
        FNFe.EnviarEvento(eventonfe::NumeroLote());
    } catch (const std::exception& e) {
        // An error that is not of the transport goes up unchanged, with the new sequence still in
        // the row.
        if (!fiscal::TMensagemSefaz::DoTransporte(e))
            throw;
        const QString falha = fiscal::TMensagemSefaz::Falha(FNFe, e);
        // Nothing arrived, so the sequence was not used up and the row returns to the earlier
        // letter. Without an answer, the case after this block, the row keeps the new one: the
        // same text sent again then reuses its number instead of creating a second letter.
        if (fiscal::TDocumentoRegistro::EnvioNaoChegou(FNFe)) {
            GravarCarta(FBanco, ACodigo, anterior);
            throw fiscal::EMensagemSefaz(fiscal::TMensagemSefaz::EventoNaoChegou(kCarta, kNFe, nota.Numero, falha, concluir));
        }
        throw fiscal::EMensagemSefaz(
            fiscal::TMensagemSefaz::EventoSemResposta(kCarta, kNFe, nota.Numero, chave, falha, concluir));
    }

    // Registered now, or registered by an earlier send whose answer was lost (a duplicate 573).
    const TRespostaEvento resposta = eventonfe::RespostaRegistrada(FNFe);
    if (eventonfe::EventoRegistrado(resposta.cStat)) {
        GravarCarta(FBanco, ACodigo, {sequencia, correcao}, situacaoEnviada, chave,
                    eventonfe::CartaCorrecaoProcessada(FNFe, chave, sequencia));
        return resposta;
    }
    // A duplicate that the query could not settle may still be this letter, so the row keeps the
    // sequence and text for the next attempt.
    if (!resposta.Falha.isEmpty())
        throw fiscal::EMensagemSefaz(
            fiscal::TMensagemSefaz::EventoNaoConfirmado(kCarta, kNFe, nota.Numero, chave, resposta.Falha, concluir));
    // Refused: SEFAZ holds nothing of this send.
    GravarCarta(FBanco, ACodigo, anterior);
    app::TTratamentoErros::LogarErro(QStringLiteral("Nota Fiscal | Carta de Correção\r\nNão foi possível enviar Carta de Correção para NF-e ")
                                         + nota.NumeroTexto() + QStringLiteral("\r\n\r\nO servidor da SEFAZ retornou a seguinte mensagem: \r\n")
                                         + resposta.Motivo,
                                     app::TTipoErro::teInfo);
    throw fiscal::EMensagemSefaz(
        fiscal::TMensagemSefaz::EventoRecusado(kCarta, kNFe, nota.Numero, chave, resposta.cStat, resposta.Motivo));
}

} // namespace tolv::invoices
