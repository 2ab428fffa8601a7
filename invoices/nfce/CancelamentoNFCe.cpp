#include "invoices/nfce/CancelamentoNFCe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/GavetaCaixa.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "invoices/eventos/EventoSefazNFe.h"
#include "invoices/modulo/EmailNFe.h"
#include "invoices/nfce/FrmInformacaoNFCe.h"
#include "invoices/nfce/FrmNFCeCancelar.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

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

// The wait box closed when the call ends, however it ends.
struct TFecharEspera
{
    ~TFecharEspera() { TSistemaMensagens::MsgEsperar({}, {}, false); }
};

// The justifications of cancellations that got no answer, by sale.
QHash<int, QString>& Guardadas()
{
    static QHash<int, QString> guardadas;
    return guardadas;
}

} // namespace

QString TCancelamentoNFCe::JustificativaGuardada(int aIDVenda)
{
    return Guardadas().value(aIDVenda);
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
    return app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) -> std::optional<TVendaCancelamento> {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CODIGO, TIPO_NF, NUMERO_NOTAFISCAL, NFE_ARQUIVO, NFE_TRANSMITIDO, OPERACAO, "
                                   "STATUS FROM VENDAS WHERE CODIGO = :CODIGO"));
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
        return v;
    });
}

bool TCancelamentoNFCe::Cancelar(int aIDVenda)
{
    const std::optional<TVendaCancelamento> venda = aIDVenda > 0 ? LerVenda(aIDVenda) : std::nullopt;
    if (!venda) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione uma venda válida"), kTituloCancelamento);
        return false;
    }
    // The sale's cash goes back out of the drawer it came into: not beyond what the drawer holds
    // (checked again under the shift's lock where the sale is undone with its row).
    try {
        app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { finance::TGavetaCaixa::ConferirEstornoVenda(t, venda->Codigo); });
    } catch (const finance::TSaldoInsuficienteCaixa& recusa) {
        TSistemaMensagens::Avisar(recusa.message(), kTituloCancelamento);
        return false;
    }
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
        // A non-fiscal sale was undone together with its row.
        if (nfce)
            OperacoesComplementares(venda->Codigo, true);
        TSistemaMensagens::Informar(QStringLiteral("Venda cancelada com sucesso."), kTituloCancelamento);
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
    const QString numero = app::TUtilitarios::ZeroEsquerda(QString::number(aVenda.NumeroNotaFiscal), 6);
    if (!VerificarArquivoXMLNFCe(aVenda.Arquivo))
        return false;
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

    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const std::optional<QString> justificativa =
        PedirJustificativa(QString::number(aVenda.Codigo), QString::number(aVenda.NumeroNotaFiscal), empresa.SATNFCE);
    if (!justificativa)
        return false;

    {
        TFecharEspera fechar;
        TSistemaMensagens::MsgEsperar(QStringLiteral("Cancelar Venda: ") + numero,
                                      QStringLiteral("Aguarde... cancelando NFC-e."), true);
        FDataEvento = QDateTime::currentDateTime();
        const qint64 lote = eventonfe::NumeroLote();

        FFiscalNFe.NotasFiscais().Clear();
        FFiscalNFe.NotasFiscais().LoadFromFile(aVenda.Arquivo);
        fiscal::NotaFiscal& nota = FFiscalNFe.NotasFiscais().Items(0);
        FFiscalNFe.EventoNFe().Evento.Clear();
        fiscal::evento::TInfEvento& info = FFiscalNFe.EventoNFe().Evento.New().InfEvento;
        info.CNPJ = QString(empresa.CNPJ).remove(QRegularExpression(QStringLiteral("\\D")));
        info.dhEvento = FDataEvento;
        info.tpEvento = fiscal::TFiscalTipoEvento::teCancelamento;
        info.chNFe = nota.NumID();
        info.detEvento.nProt = nota.NFe().procNFe.nProt;
        info.detEvento.xJust = justificativa->trimmed();
        try {
            FFiscalNFe.EnviarEvento(lote);
        } catch (const std::exception& e) {
            if (!fiscal::TMensagemSefaz::DoTransporte(e))
                throw;
            // No answer: SEFAZ may have registered the cancellation. The next try sends it again
            // (a duplicate is then looked up), with the justification already typed.
            Guardadas().insert(aVenda.Codigo, justificativa->trimmed());
            const QString falha = fiscal::TMensagemSefaz::Falha(FFiscalNFe, e);
            const QString concluir = ConcluirCancelamento + QStringLiteral(": a justificativa digitada fica guardada");
            TSistemaMensagens::MsgEsperar({}, {}, false);
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento da NFC-e %1").arg(aVenda.NumeroNotaFiscal));
            TSistemaMensagens::Erro(
                fiscal::TDocumentoRegistro::EnvioNaoChegou(FFiscalNFe)
                    ? fiscal::TMensagemSefaz::EventoNaoChegou(kEvento, kNFCe, aVenda.NumeroNotaFiscal, falha, concluir)
                    : fiscal::TMensagemSefaz::EventoSemResposta(kEvento, kNFCe, aVenda.NumeroNotaFiscal, info.chNFe, falha,
                                                                concluir),
                kTituloCancelamento);
            return false;
        }

        // Registered now, registered out of time, or registered by an earlier send whose answer was lost.
        const TRespostaEvento resposta = eventonfe::RespostaRegistrada(FFiscalNFe);
        const int cStat = resposta.cStat;
        const QString& motivo = resposta.Motivo;
        const QString& protocolo = resposta.Protocolo;
        if (!eventonfe::CancelamentoRegistrado(cStat)) {
            TSistemaMensagens::MsgEsperar({}, {}, false);
            TSistemaMensagens::Informar(
                QStringLiteral("Ocorreu o seguinte erro ao cancelar NFC-e:\r\nCódigo:%1\r\nMotivo: %2").arg(cStat).arg(motivo),
                kTituloCancelamento);
            return false;
        }
        try {
            // The sale's money leaves the drawer with the cancelled row, whatever becomes of the
            // rest of the undoing (its stock, titles and card rows, done afterwards).
            const bool gravada = app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
                if (!GravarCancelamento(t, aVenda.Codigo, true, FDataEvento, motivo, cStat, protocolo))
                    return false;
                app::EstornarCaixaVenda(t, aVenda.Codigo);
                return true;
            });
            if (!gravada) {
                TSistemaMensagens::MsgEsperar({}, {}, false);
                TSistemaMensagens::Informar(QStringLiteral("Venda não encontrada para cancelamento"), kTituloCancelamento);
                return false;
            }
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento de NFC-e"));
            TSistemaMensagens::MsgEsperar({}, {}, false);
            TSistemaMensagens::Informar(QStringLiteral("Ocorreram erros ao gravar o evento no banco de dados\r\n") +
                                            TSistemaMensagens::TextoDoErro(e),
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
        if (VerificarArquivoXMLNFCe(aVenda.Arquivo) && MostrarSituacao)
            MostrarSituacao(aVenda.Arquivo);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Situação da NFC-e"));
    }
    FFiscalNFe.NotasFiscais().Clear();
    return true;
}

bool TCancelamentoNFCe::CancelarNaoFiscal(const TVendaCancelamento& aVenda)
{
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
            finance::TGavetaCaixa::ConferirEstornoVenda(t, aVenda.Codigo);
            if (!GravarCancelamento(t, aVenda.Codigo, false, QDateTime::currentDateTime(), {}, 0, {}))
                return false;
            DesfazerVenda(t, aVenda.Codigo);
            return true;
        });
        if (!gravada) {
            TSistemaMensagens::Informar(QStringLiteral("Venda não encontrada para cancelamento"), kTituloCancelamento);
            return false;
        }
    } catch (const finance::TSaldoInsuficienteCaixa& recusa) {
        TSistemaMensagens::Avisar(recusa.message(), kTituloCancelamento);
        return false;
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Cancelamento de venda"));
        TSistemaMensagens::Informar(QStringLiteral("Erro ao cancelar venda: ") + TSistemaMensagens::TextoDoErro(e),
                                    kTituloCancelamento);
        return false;
    }
    if (Atualizar)
        Atualizar();
    return true;
}

bool TCancelamentoNFCe::GravarCancelamento(db::Transaction& t, int aIDVenda, bool aNFCe, const QDateTime& aData,
                                           const QString& aMotivo, int aCStat, const QString& aProtocolo)
{
    const int conta = app::SessaoEmpresa().DadosEmpresa().PLA_CONTAS_VENDACANCELADA;
    {
        QString sql;
        if (aNFCe)
            sql = QStringLiteral(
                "UPDATE VENDAS SET OPERACAO = 'CANCELADO', STATUS = 'CANCELADO', NFE_SITUACAOSEFAZ = 'CANCELADO', "
                "CANCELAMENTO_DATA = :DATA, CANCELAMENTO_MOTIVO = :MOTIVO, CANCELAMENTO_CODIGORETORNO = :CSTAT, "
                "CANCELAMENTO_PROTOCOLO = :PROTOCOLO, NFE_SITUACAOCODIGO = '3', ID_PLANO_CONTAS = :CONTA "
                "WHERE CODIGO = :CODIGO");
        else
            // The status too: a cancelled sale counts nowhere as billed.
            sql = QStringLiteral("UPDATE VENDAS SET OPERACAO = 'CANCELADO', STATUS = 'CANCELADO', "
                                 "NFE_SITUACAOSEFAZ = 'CANCELADO', CANCELAMENTO_DATA = :DATA, ID_PLANO_CONTAS = :CONTA "
                                 "WHERE CODIGO = :CODIGO");
        db::Query q(FBanco, t, sql);
        q.setDateTime(QStringLiteral("DATA"), aData);
        q.setInt(QStringLiteral("CONTA"), conta);
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        if (aNFCe) {
            q.setString(QStringLiteral("MOTIVO"), aMotivo);
            q.setString(QStringLiteral("CSTAT"), QString::number(aCStat));
            q.setString(QStringLiteral("PROTOCOLO"), aProtocolo);
        }
        return q.execute() > 0;
    }
}

void TCancelamentoNFCe::DesfazerVenda(db::Transaction& t, int aIDVenda)
{
    // A stock return that could not be booked (a product row another terminal holds past the
    // lock's retries) fails the whole transaction: no product comes back alone.
    if (!app::TUtilitarios::CancelarEstoqueVenda(t, aIDVenda, QStringLiteral("NFCE"), QStringLiteral("Venda cancelada"))
        && app::TUtilitarios::ItensDaVenda(t, aIDVenda) > 0)
        throw core::Error(QStringLiteral("O estoque da venda %1 não foi devolvido.").arg(aIDVenda));
    app::TUtilitarios::SQLExcluirCtaReceber(t, aIDVenda);
    app::TUtilitarios::SQLExcluirCtaCartao(t, aIDVenda);
    app::EstornarCaixaVenda(t, aIDVenda);
}

void TCancelamentoNFCe::OperacoesComplementares(int aIDVenda, bool aEnviarContador)
{
    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) { DesfazerVenda(t, aIDVenda); });
    if (aEnviarContador)
        TEmailNFe::EnviarEmailNFContador(FBanco, aIDVenda, FFiscalNFe, true);
}

} // namespace tolv::invoices
