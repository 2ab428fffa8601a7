#include "invoices/nfce/CancelamentoNFCe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/InfFile.h"
#include "app/log/EsperaSefaz.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "invoices/eventos/EventoSefazNFe.h"
#include "invoices/modulo/EmailNFe.h"
#include "app/telas/GuardaUsuario.h"
#include "invoices/nfce/FrmInformacaoNFCe.h"
#include "invoices/nfce/FrmNFCeCancelar.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace tolv::invoices {

using app::TSistemaMensagens;

namespace {

const QString kTituloCancelamento = QStringLiteral("Cancelamento");
const QString kCancelado = QStringLiteral("CANCELADO");
const QString kNFCe = QStringLiteral("NFC-e");
const QString kEvento = QStringLiteral("cancelamento");
// The cancelled-sale account of the sale's own company, as the books hold it when it is written.
const QString kContaCancelada = QStringLiteral(
    "COALESCE((SELECT E.PLA_CONTAS_VENDACANCELADA FROM CONFIG_EMPRESAS E WHERE E.EMPRESA = VENDAS.EMPRESA), 0)");

// The wait box closed when the call ends, however it ends.
struct TFecharEspera
{
    ~TFecharEspera() { TSistemaMensagens::MsgEsperar({}, {}, false); }
};

// The heading of the wait for SEFAZ of a cancellation.
QString TituloEspera(int aNumero)
{
    return QStringLiteral("Cancelar Venda: ") + app::TUtilitarios::ZeroEsquerda(QString::number(aNumero), 6);
}

// The user in force with the cancellation's right, read now: after the justification and the
// question, before anything is sent or written (app::ExigirUsuarioAntesDoPasso). Raises the refusal.
void ExigirCancelamento(db::Database& aBanco)
{
    app::ExigirUsuarioAntesDoPasso(aBanco, QStringLiteral("FrmManutencaoNFCe"), QStringLiteral("EXCLUIR"),
                              QStringLiteral("cancelar uma NFC-e"), QStringLiteral("Manutenção NFC-e"));
}

// The justifications of cancellations that got no answer, by sale.
QHash<int, QString>& Guardadas()
{
    static QHash<int, QString> guardadas;
    return guardadas;
}

} // namespace

QString TCancelamentoNFCe::TextoCancelada() const
{
    QString texto = QStringLiteral("Venda cancelada com sucesso.");
    const QString devolucao = eventonfe::TextoDevolucao(FDevolucao, FRegistro, FRestauracao, FUF);
    if (!devolucao.isEmpty())
        texto += QStringLiteral("\r\n\r\n") + devolucao;
    return texto;
}

QString TCancelamentoNFCe::JustificativaGuardada(int aIDVenda)
{
    return Guardadas().value(aIDVenda);
}

bool TVendaCancelamento::Denegada() const
{
    return Status == QLatin1String("DENEGADO") || SituacaoCodigo == QLatin1String("110")
           || SituacaoCodigo == QLatin1String("301") || SituacaoCodigo == QLatin1String("302");
}

bool TVendaCancelamento::SemArquivo() const
{
    static const QRegularExpression kChave(QStringLiteral("^\\d{44}$"));
    return !QFileInfo(Arquivo).isFile() && kChave.match(Chave).hasMatch() && !Protocolo.isEmpty();
}

bool VerificarArquivoXMLNFCe(const QString& aArquivo)
{
    QString caminho = aArquivo.trimmed();
    if (caminho.isEmpty())
        caminho = QStringLiteral("<não encontrado>");
    if (QFileInfo(caminho).isFile())
        return true;
    TSistemaMensagens::Erro(QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: \r\n") + caminho);
    return false;
}

TCancelamentoNFCe::TCancelamentoNFCe(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe, QWidget* AParent)
    : FBanco(ABanco)
    , FFiscalNFe(AFiscalNFe)
    , FParent(AParent)
{
    PedirJustificativa = [this](const QString& aIDVenda, const QString& aIDNF, const QString& aTipoNF) {
        return TFrmNFCeCancelar::Executar(aIDVenda, aIDNF, aTipoNF, FParent, JustificativaGuardada(aIDVenda.toInt()));
    };
    MostrarSituacao = [this](const QString& aArquivoNFe) {
        TFrmInformacaoNFCe::Executar(FFiscalNFe, QStringLiteral("STATUSNF"), aArquivoNFe, FParent);
    };
}

std::optional<TVendaCancelamento> TCancelamentoNFCe::LerVenda(int aIDVenda) const
{
    std::optional<TVendaCancelamento> venda =
        app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) -> std::optional<TVendaCancelamento> {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CODIGO, TIPO_NF, NUMERO_NOTAFISCAL, NFE_ARQUIVO, NFE_TRANSMITIDO, OPERACAO, "
                                   "STATUS, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO FROM VENDAS "
                                   "WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.open();
        if (q.eof())
            return std::nullopt;
        TVendaCancelamento v;
        v.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
        v.TipoNF = q.field(QStringLiteral("TIPO_NF")).asString().trimmed();
        v.NumeroNotaFiscal = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInt();
        v.Arquivo = q.field(QStringLiteral("NFE_ARQUIVO")).asString().trimmed();
        v.Transmitido = q.field(QStringLiteral("NFE_TRANSMITIDO")).asString().trimmed();
        v.Operacao = q.field(QStringLiteral("OPERACAO")).asString().trimmed();
        v.Status = q.field(QStringLiteral("STATUS")).asString().trimmed();
        v.SituacaoCodigo = q.field(QStringLiteral("NFE_SITUACAOCODIGO")).asString().trimmed();
        v.Chave = q.field(QStringLiteral("NFE_CHAVEACESSO")).asString().trimmed();
        v.Protocolo = q.field(QStringLiteral("NFE_PROTOCOLOUSO")).asString().trimmed();
        return v;
    });
    // The NFC-e wherever this computer keeps it, or the text kept beside the sale written back into
    // the NFC-e documents' folder (whatever folders the component is set up for).
    if (venda && venda->TipoNF == QLatin1String("NFCE"))
        venda->Arquivo = app::TRegistroVenda::Documento(FBanco, QDir::cleanPath(app::CaminhosNFCe().value(2)), venda->Codigo);
    return venda;
}

bool TCancelamentoNFCe::Cancelar(int aIDVenda)
{
    const std::optional<TVendaCancelamento> venda = aIDVenda > 0 ? LerVenda(aIDVenda) : std::nullopt;
    if (!venda) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione uma venda válida"), kTituloCancelamento);
        return false;
    }
    // The sale's cash goes back out of the drawer it came into: each road checks it under the
    // shift's lock (CancelarNFCe before the event, CancelarNaoFiscal with the row).
    bool nfce = false;
    bool feito = false;
    if (venda->TipoNF == QLatin1String("NFCE")) {
        nfce = true;
        feito = CancelarNFCe(*venda);
    } else if (venda->TipoNF == QLatin1String("PDV")) {
        feito = CancelarNaoFiscal(*venda);
    } else {
        TSistemaMensagens::Informar(QStringLiteral("Tipo de documento não suportado para cancelamento"),
                                    kTituloCancelamento);
        return false;
    }
    if (!feito)
        return false;
    try {
        // The sale was undone together with its cancelled row; an NFC-e's XML goes to the accountant.
        if (nfce)
            OperacoesComplementares(venda->Codigo);
        TSistemaMensagens::Informar(TextoCancelada(), kTituloCancelamento);
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento de venda"));
        TSistemaMensagens::Informar(QStringLiteral("Venda cancelada, mas ocorreu erro nas operações complementares: ") +
                                        TSistemaMensagens::TextoDoErro(e),
                                    QStringLiteral("Atenção"));
    }
    return true;
}

bool TCancelamentoNFCe::CancelarNFCe(const TVendaCancelamento& aVenda)
{
    FFalha.clear();
    FDevolucao = {};
    FRegistro = {};
    FRestauracao = {};
    FUF = 0;
    // Recorded from SEFAZ's answer, its document found nowhere: cancelled by its key and protocol.
    const bool semArquivo = aVenda.SemArquivo();
    if (!semArquivo && !VerificarArquivoXMLNFCe(aVenda.Arquivo))
        return false;
    if (aVenda.Denegada()) {
        TSistemaMensagens::Informar(QStringLiteral("Documento fiscal foi denegado pela SEFAZ: não há cancelamento a fazer."),
                                    kTituloCancelamento);
        return false;
    }
    if (aVenda.Transmitido != QLatin1String("SIM")) {
        TSistemaMensagens::Informar(QStringLiteral("Documento fiscal ainda não foi transmitido ."),
                                    QStringLiteral("Documento Fiscal"));
        return false;
    }
    if (aVenda.Operacao == kCancelado) {
        TSistemaMensagens::Informar(QStringLiteral("Documento fiscal já foi cancelado."), kTituloCancelamento);
        return false;
    }
    if (aVenda.Status == QLatin1String("ABERTO")) {
        TSistemaMensagens::Informar(QStringLiteral("Venda ainda não foi concluída."), kTituloCancelamento);
        return false;
    }

    const QString chave = semArquivo ? aVenda.Chave : ChaveDoArquivo(aVenda.Arquivo);
    FUF = chave.left(2).toInt();
    const QString concluir = ConcluirCancelamento + QStringLiteral(": a justificativa digitada fica guardada");
    // A cancellation SEFAZ already registered (its answer was lost) is completed whatever the
    // drawer holds now; a new one is refused while the drawer cannot give the cash back.
    std::optional<TRespostaEvento> registrada;
    if (JaRegistrado)
        registrada = JaRegistrado->Resposta;
    else try {
        // SEFAZ is asked only when the drawer is short; the wait ends before any message.
        const app::TEsperaSefaz aguardar(FFiscalNFe, FParent, TituloEspera(aVenda.NumeroNotaFiscal));
        registrada =
            eventonfe::ConferirGaveta(FBanco, FFiscalNFe, aVenda.Codigo, kNFCe, aVenda.NumeroNotaFiscal, chave, concluir);
    } catch (const finance::TSaldoInsuficienteCaixa& recusa) {
        TSistemaMensagens::Avisar(recusa.message(), kTituloCancelamento);
        return false;
    } catch (const finance::TMovimentoConcorrente& recusa) {
        TSistemaMensagens::Avisar(recusa.message(), kTituloCancelamento);
        return false;
    } catch (const fiscal::EMensagemSefaz& falha) {
        TSistemaMensagens::Erro(falha.message(), kTituloCancelamento);
        return false;
    }

    QString justificativa;
    if (!registrada) {
        const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
        const std::optional<QString> digitada =
            PedirJustificativa(QString::number(aVenda.Codigo), QString::number(aVenda.NumeroNotaFiscal), empresa.SATNFCE);
        if (!digitada)
            return false;
        justificativa = digitada->trimmed();
    }

    {
        // The justification was asked first: only the exchange with SEFAZ waits (EnviarCancelamento),
        // over the screen that cancels.
        FDataEvento = JaRegistrado && JaRegistrado->Data.isValid() ? JaRegistrado->Data : QDateTime::currentDateTime();
        if (!registrada) {
            try {
                ExigirCancelamento(FBanco);
            } catch (const app::EUsuarioRecusado& recusa) {
                TSistemaMensagens::Avisar(recusa.message(), kTituloCancelamento);
                return false;
            }
            registrada = EnviarCancelamento(aVenda, chave, justificativa, concluir);
            if (!registrada)
                return false;
        }
        const TRespostaEvento& resposta = *registrada;
        try {
            // SEFAZ registered it before these books were restored from a copy that did not know
            // it: booked all the same, its customer paid back then.
            if (!JaRegistrado) {
                FRegistro = resposta.Registro;
                FRestauracao = eventonfe::RestauracaoPosterior(FBanco, resposta.Registro);
            }
            // The cancelled row, its money, titles, event and stock, in one transaction: all of it
            // or nothing (RegistrarCancelamento). A money operation: a drawer another terminal is
            // writing is waited for, and the whole booking runs again (finance/caixa/TransacaoDinheiro.h).
            const bool gravada = finance::EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
                return RegistrarCancelamento(t, aVenda, chave, resposta, eventonfe::AutorDoEvento(t));
            });
            if (!gravada) {
                FDevolucao = {};
                FFalha = QStringLiteral("Venda não encontrada para cancelamento");
                if (!JaRegistrado)
                    TSistemaMensagens::Informar(FFalha, kTituloCancelamento);
                return false;
            }
        } catch (const std::exception& e) {
            // SEFAZ holds the cancellation; nothing of it was written here. The next try finds it
            // registered and records it once.
            FDevolucao = {};
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento de NFC-e"));
            const bool concorrente = dynamic_cast<const finance::TMovimentoConcorrente*>(&e) != nullptr;
            FFalha = concorrente ? finance::TMovimentoConcorrente::Texto() : core::messageOf(e);
            if (!JaRegistrado)
                TSistemaMensagens::Avisar(concorrente ? eventonfe::RegistradoSemGravar(kNFCe, aVenda.NumeroNotaFiscal, concluir)
                                                      : eventonfe::RegistradoSemGravar(kNFCe, aVenda.NumeroNotaFiscal,
                                                                                       FFalha, concluir),
                                          kTituloCancelamento);
            return false;
        }
        Guardadas().remove(aVenda.Codigo);
        if (Atualizar)
            Atualizar();
    }

    // The sale is cancelled at SEFAZ and in the database: a failing situation query is reported
    // without stopping the complementary operations.
    try {
        if (!JaRegistrado && !semArquivo && VerificarArquivoXMLNFCe(aVenda.Arquivo) && MostrarSituacao)
            MostrarSituacao(aVenda.Arquivo);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Situação da NFC-e"));
    }
    FFiscalNFe.NotasFiscais().Clear();
    return true;
}

QString TCancelamentoNFCe::ChaveDoArquivo(const QString& aArquivo)
{
    FFiscalNFe.NotasFiscais().Clear();
    if (!FFiscalNFe.NotasFiscais().LoadFromFile(aArquivo) || FFiscalNFe.NotasFiscais().Count() == 0)
        throw core::Error(QStringLiteral("Arquivo XML inválido: ") + aArquivo);
    return FFiscalNFe.NotasFiscais().Items(0).NumID();
}

std::optional<TRespostaEvento> TCancelamentoNFCe::EnviarCancelamento(const TVendaCancelamento& aVenda,
                                                                     const QString& aChave,
                                                                     const QString& aJustificativa,
                                                                     const QString& aConcluir)
{
    constexpr auto kEventoCancelamento = fiscal::TMensagemSefaz::TEvento::Cancelamento;
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    // The drawer's query (when there was one) emptied the component's list. The authorisation's
    // protocol is the document's; a sale recorded from SEFAZ's answer keeps it on its row.
    QString protocolo = aVenda.Protocolo;
    if (aVenda.SemArquivo()) {
        FFiscalNFe.NotasFiscais().Clear();
    } else {
        ChaveDoArquivo(aVenda.Arquivo);
        const QString doDocumento = FFiscalNFe.NotasFiscais().Items(0).NFe().procNFe.nProt.trimmed();
        if (!doDocumento.isEmpty() || protocolo.isEmpty())
            protocolo = doDocumento;
    }
    FFiscalNFe.EventoNFe().Evento.Clear();
    fiscal::evento::TInfEvento& info = FFiscalNFe.EventoNFe().Evento.New().InfEvento;
    info.CNPJ = QString(empresa.CNPJ).remove(QRegularExpression(QStringLiteral("\\D")));
    info.dhEvento = FDataEvento;
    info.tpEvento = fiscal::TFiscalTipoEvento::teCancelamento;
    info.chNFe = aChave;
    info.detEvento.nProt = protocolo;
    info.detEvento.xJust = aJustificativa;
    // Kept until the cancellation is recorded: the next try offers it again.
    Guardadas().insert(aVenda.Codigo, aJustificativa);
    // The wait lasts as long as the exchange and ends before any message.
    try {
        const app::TEsperaSefaz aguardar(FFiscalNFe, FParent, TituloEspera(aVenda.NumeroNotaFiscal));
        FFiscalNFe.EnviarEvento(eventonfe::NumeroLote());
    } catch (const std::exception& e) {
        if (!fiscal::TMensagemSefaz::DoTransporte(e))
            throw;
        // No answer: SEFAZ may have registered the cancellation. The next try asks SEFAZ before
        // judging anything else (a duplicate is looked up).
        const QString falha = fiscal::TMensagemSefaz::Falha(FFiscalNFe, e);
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento da NFC-e %1").arg(aVenda.NumeroNotaFiscal));
        TSistemaMensagens::Erro(
            fiscal::TDocumentoRegistro::EnvioNaoChegou(FFiscalNFe)
                ? fiscal::TMensagemSefaz::EventoNaoChegou(kEventoCancelamento, kNFCe, aVenda.NumeroNotaFiscal, falha,
                                                          aConcluir)
                : fiscal::TMensagemSefaz::EventoSemResposta(kEventoCancelamento, kNFCe, aVenda.NumeroNotaFiscal, aChave,
                                                            falha, aConcluir),
            kTituloCancelamento);
        return std::nullopt;
    }

    // Registered now, registered out of time, or registered by an earlier send whose answer was lost.
    const TRespostaEvento resposta = [&] {
        // A duplicate is confirmed by SEFAZ's protocol query.
        const app::TEsperaSefaz aguardar(FFiscalNFe, FParent, TituloEspera(aVenda.NumeroNotaFiscal));
        return eventonfe::RespostaRegistrada(FFiscalNFe);
    }();
    if (eventonfe::CancelamentoRegistrado(resposta.cStat))
        return resposta;
    if (!resposta.Falha.isEmpty())
        TSistemaMensagens::Erro(fiscal::TMensagemSefaz::EventoNaoConfirmado(kEventoCancelamento, kNFCe,
                                                                            aVenda.NumeroNotaFiscal, aChave,
                                                                            resposta.Falha, aConcluir),
                                kTituloCancelamento);
    else
        TSistemaMensagens::Avisar(fiscal::TMensagemSefaz::EventoRecusado(kEventoCancelamento, kNFCe,
                                                                        aVenda.NumeroNotaFiscal, aChave,
                                                                        resposta.cStat, resposta.Motivo),
                                  kTituloCancelamento);
    return std::nullopt;
}

bool TCancelamentoNFCe::CancelarNaoFiscal(const TVendaCancelamento& aVenda)
{
    FDevolucao = {};
    FRegistro = {};
    FRestauracao = {};
    FUF = 0;
    const QString numero = app::TUtilitarios::ZeroEsquerda(QString::number(aVenda.Codigo), 6);
    if (aVenda.Operacao == kCancelado) {
        TSistemaMensagens::Informar(QStringLiteral("Venda já foi cancelada."), kTituloCancelamento);
        return false;
    }
    if (aVenda.Status == QLatin1String("ABERTO")) {
        TSistemaMensagens::Informar(QStringLiteral("Venda ainda não foi concluída."), kTituloCancelamento);
        return false;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Cancelar Venda\rDeseja cancelar a venda ") + numero +
                                          QStringLiteral(" ?"),
                                      QStringLiteral("Confirmação")))
        return false;

    TFecharEspera fechar;
    TSistemaMensagens::MsgEsperar(QStringLiteral("Cancelar Venda: ") + numero,
                                  QStringLiteral("Aguarde... cancelando Venda."), true);
    try {
        // Nothing went out of the database: the row and its stock, titles and cash lines are undone
        // in one transaction, so a product another terminal holds leaves the sale as it was.
        const bool gravada = app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
            FDevolucao = {};
            app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmManutencaoNFCe"), QStringLiteral("EXCLUIR"),
                                        QStringLiteral("cancelar uma venda"), QStringLiteral("Manutenção NFC-e"));
            finance::TGavetaCaixa::ConferirEstornoVenda(t, aVenda.Codigo);
            if (!GravarCancelamento(t, aVenda.Codigo, false, QDateTime::currentDateTime(), {}, 0, {}))
                return false;
            // The drawers were checked above: what closed shifts received goes back out of this
            // terminal's open shift, and the cashier is told all of it.
            const TAutorEvento autor = eventonfe::AutorDoEvento(t);
            FDevolucao = finance::TGavetaCaixa::CobrirEstornoVenda(
                t, aVenda.Codigo, autor.UsuarioID,
                QStringLiteral("Venda %1 cancelada: devolução além do dinheiro do caixa").arg(numero));
            FDevolucao.Cartoes = finance::TGavetaCaixa::CartoesDaVenda(t, aVenda.Codigo);
            FDevolucao.RecebidoDepois = app::DesfazerRecebidoDepoisDaVenda(t, aVenda.Codigo);
            DesfazerVenda(t, aVenda.Codigo, autor);
            return true;
        });
        if (!gravada) {
            FDevolucao = {};
            TSistemaMensagens::Informar(QStringLiteral("Venda não encontrada para cancelamento"), kTituloCancelamento);
            return false;
        }
    } catch (const finance::TSaldoInsuficienteCaixa& recusa) {
        FDevolucao = {};
        TSistemaMensagens::Avisar(recusa.message(), kTituloCancelamento);
        return false;
    } catch (const app::EUsuarioRecusado& recusa) {
        FDevolucao = {};
        TSistemaMensagens::Avisar(recusa.message(), kTituloCancelamento);
        return false;
    } catch (const std::exception& e) {
        FDevolucao = {};
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento de venda"));
        TSistemaMensagens::Informar(QStringLiteral("Erro ao cancelar venda: ") + TSistemaMensagens::TextoDoErro(e),
                                    kTituloCancelamento);
        return false;
    }
    if (Atualizar)
        Atualizar();
    return true;
}

bool TCancelamentoNFCe::RegistrarCancelamento(db::Transaction& t, const TVendaCancelamento& aVenda, const QString& aChave,
                                              const TRespostaEvento& aResposta, const TAutorEvento& aAutor)
{
    const int venda = aVenda.Codigo;
    if (!GravarCancelamento(t, venda, true, FDataEvento, aResposta.Motivo, aResposta.cStat, aResposta.Protocolo))
        return false;
    // Its money leaves the drawer with it: under the shift's lock, what the drawer no longer holds
    // is booked as the supply it owes, and with no shift open here, what this terminal owes until
    // its next opening.
    FDevolucao = finance::TGavetaCaixa::CobrirEstornoVenda(
        t, venda, aAutor.UsuarioID,
        QStringLiteral("NFC-e %1 cancelada: devolução além do dinheiro do caixa")
            .arg(app::TUtilitarios::ZeroEsquerda(QString::number(aVenda.NumeroNotaFiscal), 6)));
    // Cancelled before these books were restored (met again as a duplicate, or read by the restore
    // from its event file): what this terminal owes was handed back then.
    if (JaRegistrado || FRestauracao.isValid())
        finance::TGavetaCaixa::MarcarDevolvidaAntes(t, venda);
    FDevolucao.Banco = app::EstornarCaixaVenda(t, venda);
    // The card payments to reverse on the card machine, named before their rows go.
    FDevolucao.Cartoes = finance::TGavetaCaixa::CartoesDaVenda(t, venda);
    // An instalment received into the bank goes back out of it; a card instalment the acquirer
    // already paid stays on record, named as of a cancelled sale.
    FDevolucao.RecebidoDepois = app::DesfazerRecebidoDepoisDaVenda(t, venda);
    // The cancellation's event kept beside the sale, for every terminal and restore.
    app::TRegistroVenda::GuardarAposEnvio(t, venda, app::TDocumentoAposEnvio::Cancelamento, aChave,
                                          JaRegistrado ? JaRegistrado->Evento
                                                       : eventonfe::CancelamentoProcessado(FFiscalNFe, aChave));
    // Its stock back, and nothing else of it owed any more (its open titles and card instalments;
    // a title that received a payment kept cancelled with it on record).
    DesfazerVenda(t, venda, aAutor);
    return true;
}

bool TCancelamentoNFCe::GravarCancelamento(db::Transaction& t, int aIDVenda, bool aNFCe, const QDateTime& aData,
                                           const QString& aMotivo, int aCStat, const QString& aProtocolo)
{
    {
        QString sql;
        if (aNFCe)
            sql = QStringLiteral(
                "UPDATE VENDAS SET OPERACAO = 'CANCELADO', STATUS = 'CANCELADO', NFE_SITUACAOSEFAZ = 'CANCELADO', "
                "CANCELAMENTO_DATA = :DATA, CANCELAMENTO_MOTIVO = :MOTIVO, CANCELAMENTO_CODIGORETORNO = :CSTAT, "
                "CANCELAMENTO_PROTOCOLO = :PROTOCOLO, NFE_SITUACAOCODIGO = '3', NFE_NFECANCELADA = 'SIM', "
                "ID_PLANO_CONTAS = ") + kContaCancelada + QStringLiteral(" WHERE CODIGO = :CODIGO");
        else
            // The status too: a cancelled sale counts nowhere as billed.
            sql = QStringLiteral("UPDATE VENDAS SET OPERACAO = 'CANCELADO', STATUS = 'CANCELADO', "
                                 "NFE_SITUACAOSEFAZ = 'CANCELADO', CANCELAMENTO_DATA = :DATA, ID_PLANO_CONTAS = ")
                  + kContaCancelada + QStringLiteral(" WHERE CODIGO = :CODIGO");
        db::Query q(FBanco, t, sql);
        q.setDateTime(QStringLiteral("DATA"), aData);
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        if (aNFCe) {
            q.setString(QStringLiteral("MOTIVO"), aMotivo);
            q.setString(QStringLiteral("CSTAT"), QString::number(aCStat));
            q.setString(QStringLiteral("PROTOCOLO"), aProtocolo);
        }
        if (q.execute() == 0)
            return false;
    }
    // The order this sale billed follows it, as an NF-e's cancellation leaves its order.
    app::TUtilitarios::SQLCancelarPedidoDaVenda(t, aIDVenda);
    return true;
}

void TCancelamentoNFCe::DesfazerVenda(db::Transaction& t, int aIDVenda, const TAutorEvento& aAutor)
{
    // A stock return that could not be booked (a product row another terminal holds past the
    // lock's retries) fails the whole transaction: no product comes back alone.
    if (!app::TUtilitarios::CancelarEstoqueVenda(t, aIDVenda, QStringLiteral("NFCE"), QStringLiteral("Venda cancelada"),
                                                 aAutor.UsuarioID, aAutor.Nome)
        && app::TUtilitarios::ItensDaVenda(t, aIDVenda) > 0)
        throw core::Error(QStringLiteral("O estoque da venda %1 não foi devolvido.").arg(aIDVenda));
    app::TUtilitarios::CencelaParcela(t, aIDVenda, true);
    app::TUtilitarios::SQLExcluirCtaReceber(t, aIDVenda);
    app::TUtilitarios::SQLExcluirCtaCartao(t, aIDVenda);
    app::EstornarCaixaVenda(t, aIDVenda);
}

void TCancelamentoNFCe::OperacoesComplementares(int aIDVenda)
{
    TEmailNFe::EnviarEmailNFContador(FBanco, aIDVenda, FFiscalNFe, true);
}

} // namespace tolv::invoices
