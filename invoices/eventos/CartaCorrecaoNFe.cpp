#include "invoices/eventos/CartaCorrecaoNFe.h"

#include "app/log/TratamentoErros.h"
#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/eventos/NotaFiscalVenda.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/Documentos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace tolv::invoices {

TCartaCorrecaoNFe::TCartaCorrecaoNFe(db::Database& ABanco, fiscal::TFiscalNFe& ANFe) : FBanco(ABanco), FNFe(ANFe) {}

TRecusaCartaCorrecao TCartaCorrecaoNFe::Conferir(const TNotaFiscalVenda& ANota)
{
    if (ANota.Transmitido != u"SIM")
        return TRecusaCartaCorrecao::NaoTransmitida;
    if (ANota.Operacao == u"CANCELADO")
        return TRecusaCartaCorrecao::JaCancelada;
    return TRecusaCartaCorrecao::Nenhuma;
}

QString TCartaCorrecaoNFe::TextoRecusa(TRecusaCartaCorrecao ARecusa)
{
    switch (ARecusa) {
    case TRecusaCartaCorrecao::NaoTransmitida:
        return QStringLiteral("Essa Nota Fiscal não foi enviada para a SEFAZ. \rNão há necessidade de emitir Carta de Correção.");
    case TRecusaCartaCorrecao::JaCancelada: return QStringLiteral("Essa Nota Fiscal já foi cancelada.");
    case TRecusaCartaCorrecao::Nenhuma: break;
    }
    return {};
}

QString TCartaCorrecaoNFe::TituloRecusa(TRecusaCartaCorrecao ARecusa)
{
    return ARecusa == TRecusaCartaCorrecao::JaCancelada ? QStringLiteral("Cancelar NF-e") : QStringLiteral("Carta de Correção");
}

bool TCartaCorrecaoNFe::CaractereAceito(QChar ACaractere)
{
    const char16_t c = ACaractere.unicode();
    return c == 8 || c == u'\r' || c == u'\n' || (c >= 32 && c <= 126) || (c >= 192 && c <= 255);
}

QString TCartaCorrecaoNFe::TextoMedido(const QString& ATexto)
{
    QString t = ATexto;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t = t.trimmed();
    t.replace(QLatin1String("  "), QLatin1String(" "));
    return t;
}

QString TCartaCorrecaoNFe::Contador(const QString& ATexto)
{
    const int n = int(TextoMedido(ATexto).size());
    if (n < Minimo)
        return QStringLiteral("Caracteres: %1/%2 (mínimo %3 - faltam %4)").arg(n).arg(Maximo).arg(Minimo).arg(Minimo - n);
    if (n < Maximo)
        return QStringLiteral("Caracteres: %1/%2 (OK)").arg(n).arg(Maximo);
    return QStringLiteral("Caracteres: %1/%2 (LIMITE ATINGIDO)").arg(n).arg(Maximo);
}

QColor TCartaCorrecaoNFe::CorContador(const QString& ATexto)
{
    const int n = int(TextoMedido(ATexto).size());
    return n < Minimo ? QColor(Qt::red) : n < Maximo ? QColor(Qt::darkGreen) : QColor(0x80, 0, 0);
}

QString TCartaCorrecaoNFe::Validar(const QString& ATexto)
{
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

int TCartaCorrecaoNFe::ProximaSequencia(const QString& AChave)
{
    bool respondeu = false;
    try {
        respondeu = FNFe.Consultar(AChave, true);
    } catch (const std::exception& erro) {
        throw fiscal::EMensagemSefaz(QStringLiteral("Não foi possível consultar as cartas de correção já enviadas: ")
                                     + fiscal::TMensagemSefaz::Falha(FNFe, erro));
    }
    const fiscal::TNFeConsulta& consulta = FNFe.WebServices().Consulta();
    if (!respondeu)
        throw core::Error(QStringLiteral("Não foi possível consultar as cartas de correção já enviadas: ") + consulta.XMotivo());
    int maior = 0;
    const auto& eventos = consulta.procEventoNFe();
    for (int i = 0; i < eventos.Count(); ++i) {
        const fiscal::TRetEventoNFe& ev = eventos[i].RetEventoNFe;
        if (ev.InfEvento.tpEvento == fiscal::TFiscalTipoEvento::teCCe)
            maior = std::max(maior, ev.InfEvento.nSeqEvento);
        for (int j = 0; j < ev.retEvento.Count(); ++j) {
            const auto& r = ev.retEvento[j].RetInfEvento;
            if (r.tpEvento == fiscal::TFiscalTipoEvento::teCCe)
                maior = std::max(maior, r.nSeqEvento);
        }
    }
    return maior + 1;
}

TRespostaEvento TCartaCorrecaoNFe::Enviar(int ACodigo, const QString& ATexto, const QDateTime& ADataEvento)
{
    const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(FBanco, ACodigo);
    // The key comes from the stored XML: it is read once before the query empties the list.
    QString chave;
    {
        fiscal::NotaFiscal& documento = eventonfe::CarregarXML(FNFe, nota.CaminhoXML());
        chave = documento.NFe().procNFe.chNFe;
        if (chave.isEmpty())
            chave = documento.NumID();
    }
    const int sequencia = ProximaSequencia(chave);
    eventonfe::CarregarXML(FNFe, nota.CaminhoXML());

    FNFe.EventoNFe().Evento.Clear();
    auto& evento = FNFe.EventoNFe().Evento.New().InfEvento;
    // The register may keep the CNPJ with its punctuation; the event takes its digits.
    evento.CNPJ = toolkit::SomenteNumeros(app::SessaoEmpresa().DadosEmpresa().CNPJ);
    evento.dhEvento = ADataEvento;
    evento.tpEvento = fiscal::TFiscalTipoEvento::teCCe;
    evento.chNFe = chave;
    evento.nSeqEvento = sequencia;
    evento.detEvento.xCorrecao = TextoMedido(ATexto);
    FNFe.EnviarEvento(eventonfe::NumeroLote());

    const TRespostaEvento resposta = eventonfe::PrimeiraResposta(FNFe);
    if (!eventonfe::EventoRegistrado(resposta.cStat)) {
        app::TTratamentoErros::LogarErro(QStringLiteral("Nota Fiscal | Carta de Correção\r\nNão foi possível enviar Carta de Correção para NF-e ")
                                             + nota.NumeroTexto() + QStringLiteral("\r\n\r\nO servidor da SEFAZ retornou a seguinte mensagem: \r\n")
                                             + resposta.Motivo,
                                         app::TTipoErro::teInfo);
        throw core::Error(QStringLiteral("Ocorreu o seguinte erro ao enviar a correção da nota fiscal eletrônica:\r\nCódigo: %1\r\nMotivo: %2")
                              .arg(resposta.cStat)
                              .arg(resposta.Motivo));
    }

    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t,
                QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOSEFAZ = :SITUACAO WHERE CODIGO = :CODIGO"));
    q.setString(QStringLiteral("SITUACAO"), nota.SituacaoSefaz + QStringLiteral(" [Carta de Correção Enviada]"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.execute();
    t.commit();
    return resposta;
}

} // namespace tolv::invoices
