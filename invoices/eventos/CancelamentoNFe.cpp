#include "invoices/eventos/CancelamentoNFe.h"

#include "app/banco/LeituraTravada.h"
#include "app/banco/TransacaoPropria.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/eventos/NotaFiscalVenda.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/toolkit/Documentos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"

#include <QDateTime>

namespace tolv::invoices {

TCancelamentoNFe::TCancelamentoNFe(db::Database& ABanco, fiscal::TFiscalNFe& ANFe) : FBanco(ABanco), FNFe(ANFe) {}

TRecusaCancelamento TCancelamentoNFe::Conferir(const TNotaFiscalVenda& ANota)
{
    // Sent and denied: SEFAZ keeps it as denied, and no event changes that.
    if (ANota.Status == u"DENEGADO" || fiscal::SituacaoDenegada(ANota.SituacaoCodigo.trimmed().toInt()))
        return TRecusaCancelamento::Denegada;
    if (ANota.Transmitido != u"SIM")
        return TRecusaCancelamento::NaoTransmitida;
    if (ANota.Operacao == u"CANCELADO")
        return TRecusaCancelamento::JaCancelada;
    return TRecusaCancelamento::Nenhuma;
}

QString TCancelamentoNFe::TextoRecusa(TRecusaCancelamento ARecusa)
{
    switch (ARecusa) {
    case TRecusaCancelamento::NaoTransmitida:
        return QStringLiteral("Essa Nota Fiscal não foi enviada para a SEFAZ. \rNão há necessidade de cancelar na SEFAZ.");
    case TRecusaCancelamento::JaCancelada: return QStringLiteral("Essa Nota Fiscal já foi cancelada.");
    case TRecusaCancelamento::Denegada:
        return QStringLiteral("Essa Nota Fiscal foi enviada e denegada pela SEFAZ. \rUma nota denegada não pode ser cancelada.");
    case TRecusaCancelamento::Nenhuma: break;
    }
    return {};
}

bool TCancelamentoNFe::JustificativaValida(const QString& ATexto)
{
    return ATexto.trimmed().size() >= MinimoJustificativa;
}

QString TCancelamentoNFe::TextoJustificativaInvalida()
{
    return QStringLiteral("Escreva uma justificativa válida para o cancelamento da Nota Fiscal.\r\n\r\nO mínimo é de 15 caracteres.");
}

QString TCancelamentoNFe::Contador(const QString& ATexto)
{
    return QStringLiteral(" caracteres: ") + QString::number(ATexto.trimmed().size());
}

void TCancelamentoNFe::GravarMotivo(int ACodigo, const QString& AMotivo)
{
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t, QStringLiteral("UPDATE VENDAS SET CANCELAMENTO_MOTIVO = :MOTIVO WHERE CODIGO = :CODIGO"));
    q.setString(QStringLiteral("MOTIVO"), AMotivo);
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.execute();
    t.commit();
}

TRespostaEvento TCancelamentoNFe::Cancelar(int ACodigo, const QString& AJustificativa)
{
    const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(FBanco, ACodigo);
    const QDateTime agora =
        JaRegistrado && JaRegistrado->Data.isValid() ? JaRegistrado->Data : QDateTime::currentDateTime();
    const QString nfe = QStringLiteral("NF-e");
    const QString concluir = QStringLiteral("cancele de novo (F4): a justificativa digitada fica guardada");
    QString chave;
    {
        fiscal::NotaFiscal& documento = eventonfe::CarregarXML(FNFe, nota.CaminhoXML());
        chave = documento.NFe().procNFe.chNFe.isEmpty() ? documento.NumID() : documento.NFe().procNFe.chNFe;
    }
    // A cancellation SEFAZ already registered (its answer was lost) is recorded whatever the drawer
    // holds now; a new one is refused while the drawer cannot give the cash back.
    std::optional<TRespostaEvento> registrada;
    if (JaRegistrado)
        registrada = JaRegistrado->Resposta;
    else try {
        // After the justification and the question, before SEFAZ is asked anything: a user stopped
        // while they were open cancels nothing.
        app::ExigirUsuarioAntesDoPasso(FBanco, QStringLiteral("FrmNotaFiscal"), QStringLiteral("EXCLUIR"),
                                  QStringLiteral("cancelar uma NF-e"), QStringLiteral("Nota Fiscal Eletrônica - NFe"));
        registrada = eventonfe::ConferirGaveta(FBanco, FNFe, ACodigo, nfe, nota.Numero, chave, concluir);
    } catch (const finance::TMovimentoConcorrente& recusa) {
        throw core::UserMessageError(recusa.message()); // nothing was sent: the money roads' words
    }
    if (!registrada)
        registrada = Enviar(nota, chave, AJustificativa, agora, concluir);
    TRespostaEvento resposta = *registrada;
    resposta.UF = chave.left(2).toInt();
    // SEFAZ registered it before these books were restored from a copy that did not know it:
    // booked all the same, its customer paid back then.
    if (!JaRegistrado)
        resposta.Restauracao = eventonfe::RestauracaoPosterior(FBanco, resposta.Registro);

    // SEFAZ has cancelled the NF-e: the row, its money, titles, event and stock are recorded in
    // one transaction, all of it or nothing. A money operation: a drawer another terminal is writing
    // is waited for, and the whole booking runs again (finance/caixa/TransacaoDinheiro.h). Past
    // every attempt, or on any other failure, nothing is written and the next try finds the
    // cancellation registered at SEFAZ and records it once.
    try {
        finance::EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            GravarCancelamento(t, nota, chave, agora, eventonfe::AutorDoEvento(t), resposta);
        });
    } catch (const finance::TMovimentoConcorrente&) {
        throw core::UserMessageError(eventonfe::RegistradoSemGravar(nfe, nota.Numero, concluir));
    } catch (const std::exception& falha) {
        if (JaRegistrado)
            throw;
        throw core::UserMessageError(eventonfe::RegistradoSemGravar(nfe, nota.Numero, core::messageOf(falha), concluir));
    }
    return resposta;
}

void TCancelamentoNFe::GravarCancelamento(db::Transaction& t, const TNotaFiscalVenda& ANota, const QString& AChave,
                                          const QDateTime& AData, const TAutorEvento& AAutor, TRespostaEvento& AResposta)
{
    const int codigo = ANota.Codigo;
    {
        // The cancelled-sale account of the sale's own company, as the books hold it now.
        db::Query q(FBanco, t,
                    QStringLiteral("UPDATE VENDAS SET OPERACAO = 'CANCELADO', STATUS = 'CANCELADO', CANCELAMENTO_DATA = :DATA, "
                                   "CANCELAMENTO_USUARIO = :USUARIO, CANCELAMENTO_CODIGORETORNO = :CSTAT, "
                                   "CANCELAMENTO_PROTOCOLO = :PROTOCOLO, CANCELAMENTO_SITUACAO = :SITUACAO, "
                                   "NFE_SITUACAOSEFAZ = 'Cancelada na SEFAZ', NFE_SITUACAOCODIGO = '3', NFE_NFECANCELADA = 'SIM', "
                                   "ID_PLANO_CONTAS = (SELECT NULLIF(E.PLA_CONTAS_VENDACANCELADA, 0) FROM CONFIG_EMPRESAS E "
                                   "WHERE E.EMPRESA = VENDAS.EMPRESA) WHERE CODIGO = :CODIGO"));
        q.setDateTime(QStringLiteral("DATA"), AData);
        q.setString(QStringLiteral("USUARIO"), AAutor.Nome);
        q.setString(QStringLiteral("CSTAT"), QString::number(AResposta.cStat));
        q.setString(QStringLiteral("PROTOCOLO"), AResposta.Protocolo);
        q.setString(QStringLiteral("SITUACAO"), AResposta.Motivo);
        q.setInt(QStringLiteral("CODIGO"), codigo);
        q.execute();
    }
    // Its money leaves the drawer with it (its shift lines reversed, what the drawer no longer held
    // booked as a supply the drawer owes, what this terminal owes without a shift kept for its next
    // opening), as a cancelled NFC-e's does.
    AResposta.Devolucao = finance::TGavetaCaixa::CobrirEstornoVenda(
        t, codigo, AAutor.UsuarioID,
        QStringLiteral("NF-e %1 cancelada: devolução além do dinheiro do caixa").arg(ANota.NumeroTexto()));
    // Cancelled before these books were restored (met again as a duplicate, or read by the restore
    // from its event file): what this terminal owes was handed back then.
    if (JaRegistrado || AResposta.Restauracao.isValid())
        finance::TGavetaCaixa::MarcarDevolvidaAntes(t, codigo);
    // The card payment to reverse on the card machine, named before its instalments go.
    AResposta.Devolucao.Cartoes = finance::TGavetaCaixa::CartoesDaVenda(t, codigo);
    AResposta.Devolucao.Banco = app::EstornarCaixaVenda(t, codigo);
    // An instalment received into the bank goes back out of it; a card instalment the acquirer
    // already paid stays on record, named as of a cancelled sale.
    AResposta.Devolucao.RecebidoDepois = app::DesfazerRecebidoDepoisDaVenda(t, codigo);
    // Nothing else of it is owed any more: its open titles and card instalments go with its money.
    app::TUtilitarios::CencelaParcela(t, codigo);
    app::TUtilitarios::SQLExcluirCtaCartao(t, codigo);
    // The cancellation's event kept beside the sale, for every terminal and restore.
    app::TRegistroVenda::GuardarAposEnvio(t, codigo, app::TDocumentoAposEnvio::Cancelamento, AChave,
                                          JaRegistrado ? JaRegistrado->Evento
                                                       : eventonfe::CancelamentoProcessado(FNFe, AChave));
    // Exactly what the NF-e's own issue moved is undone: never a movement of another road (an
    // inventory count, a purchase) that happens to carry the sale's code as its reference.
    DesfazerEstoqueDaNota(t, codigo, AAutor);

    db::Query proc(FBanco, t, QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(:EMPRESA, :VENDA, 'CANCELAR')"));
    proc.setInt(QStringLiteral("EMPRESA"), ANota.Empresa);
    proc.setInt(QStringLiteral("VENDA"), codigo);
    proc.execute();
}

QString TCancelamentoNFe::TextoCancelada(const QString& ANumero, const TRespostaEvento& AResposta)
{
    QString texto = QStringLiteral("Nota Fiscal ") + ANumero + QStringLiteral(" cancelada com sucesso.");
    const QString devolucao = eventonfe::TextoDevolucao(AResposta.Devolucao, AResposta.Registro, AResposta.Restauracao,
                                                            AResposta.UF);
    if (!devolucao.isEmpty())
        texto += QStringLiteral("\r\n\r\n") + devolucao;
    return texto;
}

TRespostaEvento TCancelamentoNFe::Enviar(const TNotaFiscalVenda& ANota, const QString& AChave,
                                         const QString& AJustificativa, const QDateTime& AData, const QString& AConcluir)
{
    const QString nfe = QStringLiteral("NF-e");
    constexpr auto kEvento = fiscal::TMensagemSefaz::TEvento::Cancelamento;
    // The drawer's query (when there was one) emptied the component's list.
    fiscal::NotaFiscal& documento = eventonfe::CarregarXML(FNFe, ANota.CaminhoXML());
    FNFe.EventoNFe().Evento.Clear();
    auto& evento = FNFe.EventoNFe().Evento.New().InfEvento;
    // The register may keep the CNPJ with its punctuation; the event takes its digits.
    evento.CNPJ = toolkit::SomenteNumeros(app::SessaoEmpresa().DadosEmpresa().CNPJ);
    evento.dhEvento = AData;
    evento.tpEvento = fiscal::TFiscalTipoEvento::teCancelamento;
    evento.chNFe = AChave;
    evento.detEvento.nProt = documento.NFe().procNFe.nProt;
    evento.detEvento.xJust = AJustificativa.trimmed().toUpper();
    try {
        FNFe.EnviarEvento(eventonfe::NumeroLote());
    } catch (const std::exception& e) {
        if (!fiscal::TMensagemSefaz::DoTransporte(e))
            throw;
        // No answer: SEFAZ may have registered the cancellation; the justification stays in the
        // row (GravarMotivo) for the next try, which asks SEFAZ before judging anything else.
        const QString falha = fiscal::TMensagemSefaz::Falha(FNFe, e);
        throw fiscal::EMensagemSefaz(
            fiscal::TDocumentoRegistro::EnvioNaoChegou(FNFe)
                ? fiscal::TMensagemSefaz::EventoNaoChegou(kEvento, nfe, ANota.Numero, falha, AConcluir)
                : fiscal::TMensagemSefaz::EventoSemResposta(kEvento, nfe, ANota.Numero, AChave, falha, AConcluir));
    }

    // Registered now, registered out of time, or registered by an earlier send whose answer was lost.
    const TRespostaEvento resposta = eventonfe::RespostaRegistrada(FNFe);
    if (eventonfe::CancelamentoRegistrado(resposta.cStat))
        return resposta;
    if (!resposta.Falha.isEmpty())
        throw fiscal::EMensagemSefaz(
            fiscal::TMensagemSefaz::EventoNaoConfirmado(kEvento, nfe, ANota.Numero, AChave, resposta.Falha, AConcluir));
    throw fiscal::ERecusaSefaz(
        fiscal::TMensagemSefaz::EventoRecusado(kEvento, nfe, ANota.Numero, AChave, resposta.cStat, resposta.Motivo));
}

namespace {

struct TMovimentoDaNota
{
    int Id = 0;
    int Empresa = 0;
    int Produto = 0;
    QString Tipo;
    core::Currency Quantidade;
    core::Currency Unitario;
};

} // namespace

void TCancelamentoNFe::DesfazerEstoqueDaNota(db::Transaction& ATransacao, int ACodigo, const TAutorEvento& AAutor)
{
    // The sale row is locked first: a second cancellation of the same NF-e waits here, then finds
    // its movements already undone.
    {
        db::Query trava(FBanco, ATransacao, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :VENDA WITH LOCK"));
        trava.setInt(QStringLiteral("VENDA"), ACodigo);
        app::AbrirTravando(trava);
    }
    // The NF-e's own movements still standing: the exits of its sale (the issue's, or the point of
    // sale's it was composed from: documents 'VENDA-...') and the entries of a customer's return it
    // brought in ('DEVOLUCAO-NFE'). A complement or an adjustment moved nothing: nothing is found.
    QList<TMovimentoDaNota> movimentos;
    {
        db::Query q(FBanco, ATransacao,
                    QStringLiteral("SELECT ID, EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, QUANTIDADE, VALOR_UNITARIO "
                                   "FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :VENDA AND CANCELADO = 'NAO' AND ("
                                   "(TIPO_MOVIMENTO = 'S' AND SUBTIPO_MOVIMENTO = 'VENDA' AND DOCUMENTO STARTING WITH 'VENDA-') "
                                   "OR (TIPO_MOVIMENTO = 'E' AND DOCUMENTO = 'DEVOLUCAO-NFE')) "
                                   "ORDER BY PRODUTO_CODIGO, ID"));
        q.setInt(QStringLiteral("VENDA"), ACodigo);
        for (q.open(); !q.eof(); q.next())
            movimentos.append({q.field(0).asInt(), q.field(1).asInt(), q.field(2).asInt(), q.field(3).asString().trimmed(),
                               q.field(4).asCurrency(), q.field(5).isNull() ? core::Currency() : q.field(5).asCurrency()});
    }
    if (movimentos.isEmpty())
        return;

    const QString observacao = QStringLiteral("NF-e cancelada - venda %1 - Usuario: %2 - Data: %3")
                                   .arg(ACodigo)
                                   .arg(AAutor.Nome, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    db::Query saldo(FBanco, ATransacao,
                    QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :ID WITH LOCK"));
    db::Query insere(FBanco, ATransacao,
                     QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, "
                                    "QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, VALOR_TOTAL, DOCUMENTO, "
                                    "NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_ID, ORIGEM_MOVIMENTO, REFERENCIA_ID, CANCELADO) "
                                    "VALUES (:EMPRESA, :PRODUTO, :TIPO, 'DEVOLUCAO', :QUANTIDADE, :SALDO_ANTERIOR, "
                                    ":SALDO_ATUAL, :VALOR_UNITARIO, :VALOR_TOTAL, :DOCUMENTO, :NUMERO_DOCUMENTO, "
                                    ":OBSERVACAO, :USUARIO_ID, 'NFE', :REFERENCIA_ID, 'SIM')"));
    db::Query anula(FBanco, ATransacao,
                    QStringLiteral("UPDATE MOV_ESTOQUE SET CANCELADO = 'SIM', DATA_CANCELAMENTO = CURRENT_DATE, "
                                   "USUARIO_CANCELAMENTO = :USUARIO, MOTIVO_CANCELAMENTO = :MOTIVO "
                                   "WHERE ID = :ID AND CANCELADO = 'NAO'"));
    for (const TMovimentoDaNota& m : movimentos) {
        anula.setInt(QStringLiteral("ID"), m.Id);
        anula.setInt(QStringLiteral("USUARIO"), AAutor.UsuarioID);
        anula.setString(QStringLiteral("MOTIVO"), observacao);
        if (anula.execute() == 0)
            continue; // undone meanwhile
        saldo.close();
        saldo.setInt(QStringLiteral("ID"), m.Produto);
        app::AbrirTravando(saldo);
        if (saldo.eof())
            continue; // the product no longer exists
        const core::Currency anterior = saldo.field(0).asCurrency();
        saldo.close();
        // An exit comes back in; a return's entry goes back out.
        const bool saida = m.Tipo == QLatin1String("S");
        insere.setInt(QStringLiteral("EMPRESA"), m.Empresa);
        insere.setInt(QStringLiteral("PRODUTO"), m.Produto);
        insere.setString(QStringLiteral("TIPO"), saida ? QStringLiteral("E") : QStringLiteral("S"));
        insere.setCurrency(QStringLiteral("QUANTIDADE"), m.Quantidade);
        insere.setCurrency(QStringLiteral("SALDO_ANTERIOR"), anterior);
        insere.setCurrency(QStringLiteral("SALDO_ATUAL"), saida ? anterior + m.Quantidade : anterior - m.Quantidade);
        insere.setCurrency(QStringLiteral("VALOR_UNITARIO"), m.Unitario);
        insere.setDouble(QStringLiteral("VALOR_TOTAL"), m.Unitario.toDouble() * m.Quantidade.toDouble());
        insere.setString(QStringLiteral("DOCUMENTO"), saida ? QStringLiteral("CANCEL-NFE-%1").arg(ACodigo)
                                                            : QStringLiteral("CANCEL-DEVOLUCAO-NFE-%1").arg(ACodigo));
        insere.setString(QStringLiteral("NUMERO_DOCUMENTO"), QString::number(ACodigo));
        insere.setString(QStringLiteral("OBSERVACAO"), observacao);
        insere.setInt(QStringLiteral("USUARIO_ID"), AAutor.UsuarioID);
        insere.setInt(QStringLiteral("REFERENCIA_ID"), ACodigo);
        insere.execute();
    }
}

QStringList TCancelamentoNFe::Situacao(int ACodigo)
{
    const TNotaFiscalVenda nota = TNotaFiscalVenda::Ler(FBanco, ACodigo);
    const QString erro = nota.ConferirXML();
    if (!erro.isEmpty())
        throw core::Error(erro);
    const QString chave = eventonfe::CarregarXML(FNFe, nota.CaminhoXML()).NumID();
    // A look at SEFAZ only: the sale's document is kept as it is (the component would write it
    // again with the protocol joined anew, beside a copy in its dated folders).
    struct TSemGravar
    {
        bool& salvar;
        const bool antes = salvar;
        ~TSemGravar() { salvar = antes; }
    } semGravar{FNFe.Configuracoes().Arquivos().Salvar};
    semGravar.salvar = false;
    try {
        FNFe.Consultar();
    } catch (const std::exception& erro) {
        throw fiscal::EMensagemSefaz(fiscal::TMensagemSefaz::ConsultaFalhou(QStringLiteral("NF-e"), nota.Numero, chave,
                                                                            fiscal::TMensagemSefaz::Falha(FNFe, erro)));
    }
    const fiscal::TNFeConsulta& c = FNFe.WebServices().Consulta();
    return {QString(),
            QStringLiteral("SITUAÇÃO DA NOTA FISCAL NA SEFAZ:"),
            QStringLiteral("Chave............: ") + fiscal::TMensagemSefaz::ChaveAgrupada(c.NFeChave()),
            QStringLiteral("Protocolo........: ") + c.Protocolo(),
            QStringLiteral("Código Retorno...: ") + QString::number(c.cStat()),
            QStringLiteral("Situação.........: ") + c.XMotivo()};
}

} // namespace tolv::invoices
