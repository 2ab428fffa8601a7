#include "invoices/emissao/EmissaoNFe.h"

#include "invoices/emissao/ErroCadastroNFe.h"
#include "masterdata/empresa/ConfiguracaoEmpresa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/EsperaSefaz.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "app/documentos/NumerosGuardados.h"
#include "app/parcelas/QuitacaoParcela.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/ErroSchemaNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/nfe/ProtocoloDenegado.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/composicao/ComposicaoNFe.h"
#include "invoices/modulo/EmailNFe.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FaturamentoNFe.h"
#include "invoices/nfe/LinhaBanco.h"
#include "masterdata/EstoqueController.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>

namespace tolv::invoices {

namespace {

// SEFAZ's answer for a number voided at the shop's request.
constexpr int kNumeroInutilizado = 206;

// The sale's goods are out of the stock: an exit of its own that no return has undone.
bool SaiuEstoque(db::Transaction& aTransacao, int aVenda)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT FIRST 1 M.ID FROM MOV_ESTOQUE M WHERE M.REFERENCIA_ID = :VENDA "
                               "AND M.ORIGEM_MOVIMENTO = 'VENDA' AND M.TIPO_MOVIMENTO = 'S' AND M.CANCELADO = 'NAO'"));
    q.setInt(QStringLiteral("VENDA"), aVenda);
    q.open();
    return !q.eof();
}

using nfe::Inteiro;
using nfe::Texto;

const QString kPergunta = QStringLiteral("TEM CERTEZA QUE DESEJA\rFinalizar Nota Fiscal e baixar estoque?");
const QString kSemCertificado = QStringLiteral(
    "Nenhum certificado digital configurado para a empresa.\rInforme o certificado em \"Configurações da Empresa\", "
    "página \"Certificado | Email\", e transmita a NF-e novamente.");
// What happened: the connection check failed, so no web service was tried.
const QString kJustificativaContingencia = QStringLiteral("SEM CONEXAO COM A INTERNET");
// What happened: SEFAZ answered that its service is paused.
const QString kJustificativaParalisacao = QStringLiteral("SERVICO DA SEFAZ EM PARALISACAO");
const QString kNFe = QStringLiteral("NF-e");
// What completes an issue that stopped: the editor's F3 on the same NF-e.
const QString kTransmitirDeNovo = QStringLiteral("transmita a NF-e de novo (F3)");
const QString kSim = QStringLiteral("SIM");
const QString kNao = QStringLiteral("NAO");

// The wait box closed when the step ends, however it ends.
struct TFecharEspera
{
    ~TFecharEspera() { app::TSistemaMensagens::MsgEsperar({}, {}, false); }
};

int Empresa() { return app::SessaoEmpresa().DadosEmpresa().EMPRESA; }

QString TextoDe(const std::exception& e) { return app::TSistemaMensagens::TextoDoErro(e); }

// A failed validation as the component tells it; when its alerts name nothing, the schema check's
// first error follows, with the item and the field to fix.
QString MensagemValidacao(const fiscal::NotaFiscal& ANota, const std::exception& AErro)
{
    const QString texto = core::messageOf(AErro);
    if (!ANota.Alertas().trimmed().isEmpty() || ANota.ErroValidacaoCompleto().isEmpty())
        return texto;
    return texto.trimmed() + QStringLiteral("\r\n") + TextoErroCadastro(fiscal::PrimeiroErroSchema(ANota));
}

} // namespace

TEmissaoNFe::TEmissaoNFe(db::Database& ABanco, TdmNFe& ADmNFe) : FBanco(ABanco), FDmNFe(ADmNFe) {}

TEmissaoNFe::TLinhaCaixa TEmissaoNFe::LinhaCaixa(const QString& aTipoPagamento)
{
    if (aTipoPagamento == QLatin1String("FPDINHEIRO"))
        return {QStringLiteral("A VISTA"), QStringLiteral("DINHEIRO")};
    if (aTipoPagamento == QLatin1String("FPCARTAODEBITO"))
        return {QStringLiteral("CARTÃO DÉBITO"), QStringLiteral("C-DEBITO")};
    if (aTipoPagamento == QLatin1String("FPCARTAOCREDITO"))
        return {QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("C-CREDITO")};
    if (aTipoPagamento == QLatin1String("FPCHEQUE"))
        return {QStringLiteral("CHEQUE"), QStringLiteral("CHEQUE")};
    // Store credit and boleto: the credit part, as the checkout books its store credit.
    if (aTipoPagamento == QLatin1String("FPCREDITOLOJA") || aTipoPagamento == QLatin1String("FBOLETO"))
        return {QStringLiteral("A PRAZO"), QStringLiteral("PRAZO")};
    return {};
}

QString TEmissaoNFe::CaixaFechado(int aCaixa)
{
    return QStringLiteral("O caixa %1, em que esta NF-e foi lançada, já foi fechado, e não há caixa aberto neste "
                          "terminal para receber o seu pagamento. Abra o caixa e emita a NF-e novamente.")
        .arg(aCaixa);
}

TTransmissaoNFe TEmissaoNFe::ParaEditor(TResultado aResultado)
{
    switch (aResultado) {
    case TResultado::Autorizada:
    case TResultado::Contingencia: return TTransmissaoNFe::Concluida;
    case TResultado::SemReferencia: return TTransmissaoNFe::SemReferencia;
    case TResultado::SemParcelas:
    case TResultado::ParcelasDivergentes: return TTransmissaoNFe::SemParcelas;
    case TResultado::SemDadosCartao: return TTransmissaoNFe::SemDadosCartao;
    default: return TTransmissaoNFe::Interrompida;
    }
}

void TEmissaoNFe::RegistrarTransmissao()
{
    DefinirTransmissaoNFe([](int aVenda, const QString& aDireito) {
        TEmissaoNFe emissao(app::dmConexao().DBConexao(), dmNFe());
        // The editor (the active window) waits for SEFAZ with the wait window above it.
        const app::TEsperaSefaz aguardar(dmNFe().FiscalNFe1(), nullptr, TdmNFe::TituloEspera);
        try {
            return ParaEditor(emissao.Transmitir(aVenda, aDireito));
        } catch (const EComposicaoAbortada&) {
            return TTransmissaoNFe::Interrompida; // the composition showed its message
        }
    });
}

void TEmissaoNFe::Executar(qint64 TTempos::*aTempo, const std::function<void()>& aPasso)
{
    TFecharEspera fechar;
    QElapsedTimer relogio;
    relogio.start();
    aPasso();
    FTempos.*aTempo += relogio.elapsed();
}

void TEmissaoNFe::Reler()
{
    FLinha = app::EmLeituraPropria(FBanco, [this](db::Transaction& t) {
        return nfe::LerLinha(t, QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"),
                             {{QStringLiteral("CODIGO"), FVenda}, {QStringLiteral("EMPRESA"), Empresa()}});
    });
}

TEmissaoNFe::TResultado TEmissaoNFe::Transmitir(int aVenda, const QString& aDireito)
{
    TFecharEspera fechar;
    FVenda = aVenda;
    FDireito = aDireito;
    FTempos = {};
    FCStat = 0;
    FMotivo.clear();
    FContigencia = false;
    Reler();
    if (aVenda <= 0 || FLinha.isEmpty()) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Selecione uma NFe para enviar a SEFAZ."));
        return TResultado::SemVenda;
    }
    const QString codigo = Texto(FLinha, QStringLiteral("NFE_SITUACAOCODIGO"));
    const QString status = Texto(FLinha, QStringLiteral("STATUS"));
    // An issued NF-e whose closing did not happen (it failed after the result was written) is
    // closed now, without sending it again; a contingency one is then sent as it was stored.
    const bool emitida = codigo == QLatin1String("7") || fiscal::CodigosAutorizada().contains(codigo);
    if (emitida && (status == QLatin1String("TRANSMITIDO") || status == QLatin1String("CONTIGENCIA"))) {
        const int forma = Inteiro(FLinha, QStringLiteral("ID_FORMAPAGTO"));
        FTipoPagamento = forma <= 0 ? QString() : app::EmLeituraPropria(FBanco, [forma](db::Transaction& t) {
            return app::TUtilitarios::GetTipoPagamento(t, forma);
        });
        Executar(&TTempos::Fechamento, [&] { Fechar(); });
        if (codigo != QLatin1String("7"))
            return TResultado::Autorizada;
    }
    if (codigo == QLatin1String("7"))
        return ReenviarContingencia();
    // Only an open NF-e (or one SEFAZ reported as a duplicate) is issued: one authorised, denied or
    // cancelled before is never composed, closed or booked again.
    if (!codigo.isEmpty() && codigo != QLatin1String("1") && codigo != QLatin1String("4")) {
        app::TSistemaMensagens::Avisar(TEdicaoNFe::TextoNaoAlterar(codigo));
        return TResultado::JaTransmitida;
    }
    return Emitir();
}

// ---- checks, confirmation and number ----

bool TEmissaoNFe::MovimentaEstoque() const
{
    const QString finalidade = Texto(FLinha, QStringLiteral("FINALIDADE"));
    return Texto(FLinha, QStringLiteral("OPERACAO")).toUpper() == QLatin1String("SAIDA")
           && (finalidade.isEmpty() || finalidade == QLatin1String("0") || finalidade == QLatin1String("3"));
}

bool TEmissaoNFe::RecebePagamento() const
{
    const QString finalidade = Texto(FLinha, QStringLiteral("FINALIDADE"));
    return finalidade != QLatin1String("2") && finalidade != QLatin1String("3");
}

bool TEmissaoNFe::DevolveAoEstoque() const
{
    return Texto(FLinha, QStringLiteral("OPERACAO")).toUpper() == QLatin1String("ENTRADA")
           && Texto(FLinha, QStringLiteral("FINALIDADE")) == QLatin1String("3");
}

bool TEmissaoNFe::TemEntradaEstoque(db::Transaction& aTransacao) const
{
    const db::Row entrada = nfe::LerLinha(aTransacao,
                                          QStringLiteral("SELECT FIRST 1 ID FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :VENDA "
                                                         "AND EMPRESA = :EMPRESA AND TIPO_MOVIMENTO = 'E' "
                                                         "AND DOCUMENTO = 'DEVOLUCAO-NFE'"),
                                          {{QStringLiteral("VENDA"), FVenda}, {QStringLiteral("EMPRESA"), Empresa()}});
    return !entrada.isEmpty();
}

bool TEmissaoNFe::TemSaidaEstoque(db::Transaction& aTransacao) const
{
    // An exit of the sale recorded before (at the point of sale, or by an earlier closing).
    const db::Row saida = nfe::LerLinha(aTransacao,
                                        QStringLiteral("SELECT FIRST 1 ID FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :VENDA "
                                                       "AND EMPRESA = :EMPRESA AND TIPO_MOVIMENTO = 'S' "
                                                       "AND DOCUMENTO STARTING WITH 'VENDA-'"),
                                        {{QStringLiteral("VENDA"), FVenda}, {QStringLiteral("EMPRESA"), Empresa()}});
    return !saida.isEmpty();
}

bool TEmissaoNFe::VerificarEstoque(db::Transaction& aTransacao)
{
    if (app::SessaoEmpresa().DadosEmpresa().CONF_ESTOQUENEGATIVO.trimmed() != kNao || !MovimentaEstoque()
        || TemSaidaEstoque(aTransacao))
        return true;
    const QList<db::Row> itens = nfe::LerLinhas(
        aTransacao,
        QStringLiteral("SELECT I.ID_PRODUTO, MAX(P.REFERENCIA) AS REFERENCIA, SUM(I.QUANTIDADE) AS QUANTIDADE "
                       "FROM VENDAS_ITENS I JOIN CAD_PRODUTOS P ON P.CODIGO = I.ID_PRODUTO "
                       "WHERE I.CODIGO = :VENDA GROUP BY I.ID_PRODUTO ORDER BY I.ID_PRODUTO"),
        {{QStringLiteral("VENDA"), FVenda}});
    masterdata::TEstoqueController estoque(FBanco, false, true);
    for (const db::Row& item : itens) {
        const double pedido = item.value(QStringLiteral("QUANTIDADE")).toDouble();
        const double disponivel = estoque.ConsultarEstoqueDisponivel(Inteiro(item, QStringLiteral("ID_PRODUTO")));
        if (disponivel < pedido) {
            const auto tres = [](double v) { return core::Currency::fromDouble(v).formatBR(3); };
            app::TSistemaMensagens::Avisar(QStringLiteral("Estoque insuficiente. Produto \"%1\": disponível %2, "
                                                          "solicitado %3.")
                                               .arg(Texto(item, QStringLiteral("REFERENCIA")), tres(disponivel),
                                                    tres(pedido)),
                                           QStringLiteral("ESTOQUE INSUFICIENTE"));
            return false;
        }
    }
    return true;
}

TEmissaoNFe::TResultado TEmissaoNFe::Verificar()
{
    const QString finalidade = Texto(FLinha, QStringLiteral("FINALIDADE"));
    if (!finalidade.isEmpty() && finalidade != QLatin1String("0")
        && Texto(FLinha, QStringLiteral("CHAVE_NFE_REFERENCIADA")).isEmpty()) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Informe a chave referenciada"));
        return TResultado::SemReferencia;
    }

    const int forma = Inteiro(FLinha, QStringLiteral("ID_FORMAPAGTO"));
    TResultado resultado = TResultado::Autorizada;
    // The drawer that takes the payment is looked at under its lock, as the closing will: a wait for
    // another terminal is said in words (finance/caixa/TransacaoDinheiro.h).
    finance::EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
        resultado = TResultado::Autorizada;
        FTipoPagamento = forma > 0 ? app::TUtilitarios::GetTipoPagamento(t, forma) : QString();
        if (!RecebePagamento()) {
            // Nothing is received: no instalments, drawer or card asked, and none of those the
            // header's form had made is kept (a return on store credit owes the shop nothing).
            FTipoPagamento.clear();
            app::TUtilitarios::SQLExcluirCtaReceber(t, FVenda);
            app::TUtilitarios::SQLExcluirCtaCartao(t, FVenda);
            return;
        }
        const db::Params venda = {{QStringLiteral("VENDA"), FVenda}, {QStringLiteral("EMPRESA"), Empresa()}};
        if (FTipoPagamento == QLatin1String("FPCREDITOLOJA") || FTipoPagamento == QLatin1String("FBOLETO")) {
            if (nfe::LerLinha(t, QStringLiteral("SELECT FIRST 1 1 AS HA FROM VIEW_FATURAS WHERE EMPRESA = :EMPRESA "
                                                "AND ID_VENDA = :VENDA"),
                              venda)
                    .isEmpty())
                resultado = TResultado::SemParcelas;
        } else if (!nfe::LerLinha(t, QStringLiteral("SELECT FIRST 1 1 AS HA FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                                                    "AND IDVENDA = :VENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO')"),
                                  venda)
                        .isEmpty()) {
            // The form is no longer store credit or boleto: its instalments go.
            app::TUtilitarios::SQLExcluirCtaReceber(t, FVenda);
        }
        // The form is no longer a card: its card instalments, which the card settlement would
        // expect from the acquirer, go (whichever page the NF-e was saved from).
        if (FTipoPagamento != QLatin1String("FPCARTAODEBITO") && FTipoPagamento != QLatin1String("FPCARTAOCREDITO"))
            app::TUtilitarios::SQLExcluirCtaCartao(t, FVenda);
        if (resultado != TResultado::Autorizada)
            return;

        // Its payment goes into a drawer: the sale's shift while open, else one open on this
        // terminal; a closed shift takes nothing after its closing. The credit part of store credit
        // or boleto is no money: without a drawer its day's instalment stays owed.
        const int caixaDaVenda = Inteiro(FLinha, QStringLiteral("ID_CAIXA"));
        const QString especie = LinhaCaixa(FTipoPagamento).Especie;
        if (!especie.isEmpty() && especie != QLatin1String("PRAZO") && caixaDaVenda > 0) {
            finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
            contexto.Empresa = Empresa();
            if (finance::TGavetaCaixa::CaixaQueRecebe(t, caixaDaVenda, contexto) <= 0) {
                resultado = TResultado::SemCaixa;
                return;
            }
        }

        const bool cartao = FTipoPagamento == QLatin1String("FPCARTAODEBITO")
                            || FTipoPagamento == QLatin1String("FPCARTAOCREDITO");
        if (cartao) {
            if (Inteiro(FLinha, QStringLiteral("CARTAO_TPBANDEIRA")) < 1
                || Texto(FLinha, QStringLiteral("CARTAO_NUMERO_AUTORIZACAO")).isEmpty()) {
                db::Query q(FBanco, t, QStringLiteral("UPDATE VENDAS SET CARTAO_TPINTEGRA = 1 WHERE CODIGO = :VENDA"));
                q.setInt(QStringLiteral("VENDA"), FVenda);
                q.execute();
                resultado = TResultado::SemDadosCartao;
            }
        } else {
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE VENDAS SET CARTAO_TPINTEGRA = NULL, CARTAO_CNPJ = NULL, "
                                       "CARTAO_TPBANDEIRA = NULL, CARTAO_NUMERO_AUTORIZACAO = NULL WHERE CODIGO = :VENDA"));
            q.setInt(QStringLiteral("VENDA"), FVenda);
            q.execute();
        }
    });
    if (resultado == TResultado::SemParcelas)
        app::TSistemaMensagens::Informar(QStringLiteral("Por favor, gere as parcelas do faturamento."),
                                         QStringLiteral("ATENÇÃO"));
    else if (resultado == TResultado::SemDadosCartao)
        app::TSistemaMensagens::Avisar(QStringLiteral("Lançar dados do cartão"));
    else if (resultado == TResultado::SemCaixa)
        app::TSistemaMensagens::Avisar(CaixaFechado(Inteiro(FLinha, QStringLiteral("ID_CAIXA"))));
    if (resultado != TResultado::Autorizada)
        return resultado;

    // The confirmation, the stock and the number (a sale authorised before keeps all of it).
    if (Texto(FLinha, QStringLiteral("STATUS")) == QLatin1String("TRANSMITIDO"))
        return TResultado::Autorizada;
    // Instalments that no longer add up to the total (changed after they were generated) would
    // only be refused by the local rules, after the number and the stock: refused here, first.
    const TRetornoFaturamento parcelas =
        RecebePagamento() ? TFaturamentoNFe(FBanco).ConferirTotalParcelas(FLinha) : TRetornoFaturamento{};
    if (!parcelas.ok()) {
        app::TSistemaMensagens::Avisar(parcelas.Mensagem, parcelas.Titulo);
        return TResultado::ParcelasDivergentes;
    }
    if (Texto(FLinha, QStringLiteral("NFE_VALIDADO")) != kSim
        && !app::TSistemaMensagens::Confirmar(kPergunta, QStringLiteral("Confirmação")))
        return TResultado::NaoConfirmada;
    // The user in force and the right read after the question, before the number and the send.
    const bool estoque = app::EmLeituraPropria(FBanco, [this](db::Transaction& t) {
        app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmNotaFiscal"), FDireito, QStringLiteral("transmitir a NF-e"),
                                    QStringLiteral("Emissão de NF-e"));
        return VerificarEstoque(t);
    });
    if (!estoque)
        return TResultado::EstoqueInsuficiente;
    Numerar();
    return TResultado::Autorizada;
}

void TEmissaoNFe::Numerar()
{
    // Number, dates, time and the key's random code committed at once: the company's sequence is
    // never held while SEFAZ answers, and every later attempt composes the same key. The sale's row
    // is locked before the number is drawn: a second terminal issuing the same sale waits, then
    // (its work run again) finds the number this one gave and keeps it.
    app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        db::Query venda(FBanco, t,
                        QStringLiteral("SELECT COALESCE(NUMERO_NOTAFISCAL, 0), COALESCE(NFE_CNF, 0) FROM VENDAS "
                                       "WHERE CODIGO = :VENDA WITH LOCK"));
        venda.setInt(QStringLiteral("VENDA"), FVenda);
        venda.open();
        const int atual = venda.eof() ? 0 : venda.field(0).asInt();
        const bool semCodigo = venda.eof() || venda.field(1).asInt() <= 0;
        venda.close();
        if (atual <= 0) {
            const int numero = app::TUtilitarios::GetNumeroNFe(t, Empresa());
            const QDateTime agora = QDateTime::currentDateTime();
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :NUMERO, EMISSAO = :HOJE, "
                                       "DATA_ENTRADASAIDA = :HOJE, HORA = :HORA, NFE_CNF = :CNF WHERE CODIGO = :VENDA"));
            q.setInt(QStringLiteral("NUMERO"), numero);
            q.setDate(QStringLiteral("HOJE"), agora.date());
            q.setTime(QStringLiteral("HORA"), agora.time());
            q.setInt(QStringLiteral("CNF"), toolkit::GerarCodigoNumerico(numero));
            q.setInt(QStringLiteral("VENDA"), FVenda);
            q.execute();
        } else if (semCodigo) {
            db::Query q(FBanco, t, QStringLiteral("UPDATE VENDAS SET NFE_CNF = :CNF WHERE CODIGO = :VENDA"));
            q.setInt(QStringLiteral("CNF"), toolkit::GerarCodigoNumerico(atual));
            q.setInt(QStringLiteral("VENDA"), FVenda);
            q.execute();
        }
        // The card instalments billed before the number was drawn name the note they belong to.
        {
            db::Query cartoes(FBanco, t,
                              QStringLiteral("UPDATE FIN_CARTAO SET NOTAFISCAL = (SELECT CAST(NUMERO_NOTAFISCAL AS "
                                             "VARCHAR(20)) FROM VENDAS WHERE CODIGO = :VENDA) WHERE IDVENDA = :VENDA"));
            cartoes.setInt(QStringLiteral("VENDA"), FVenda);
            cartoes.execute();
        }
        app::TUtilitarios::SQLUpdateVendaStatus(t, FVenda, QStringLiteral("ABERTO"));
    });
    Reler();
}

// ---- the issue ----

TEmissaoNFe::TResultado TEmissaoNFe::Emitir()
{
    // Without a certificate file or serial every signing source is empty and the signer could only
    // name its own settings: the shop is told where to set it, before the question and the number.
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    if (empresa.NFE_CERTIFICADO_LOCAL.trimmed().isEmpty() && empresa.NFE_CERTIFICADO_NUMSERIE.trimmed().isEmpty())
        throw core::Error(kSemCertificado);
    // A model or series the document cannot carry (a new database left them 0) is said in words,
    // before a number is drawn, rather than by the schema check after it.
    if (const QString recusa = masterdata::TConfiguracaoEmpresa::RecusaModeloSerieNFe(empresa.NFE_MODELO, empresa.NFE_SERIE);
        !recusa.isEmpty())
        throw core::Error(recusa + QStringLiteral("\rCorrija em \"Configurações da Empresa\", página \"Configurações NFe\", e "
                                                  "transmita a NF-e novamente."));

    const TResultado verificado = Verificar();
    if (verificado != TResultado::Autorizada)
        return verificado;

    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    fiscal::TNotasFiscais& notas = componente.NotasFiscais();
    // A document of this number and key signed and sent before may be at SEFAZ although its answer
    // was lost: that kept document decides before anything is composed again.
    TResultado guardado = TResultado::Rejeitada;
    if (DocumentoGuardado(guardado))
        return Concluir(guardado);
    Executar(&TTempos::Composicao, [&] {
        try {
            FDmNFe.GerarNFe(FBanco, FVenda, Texto(FLinha, QStringLiteral("OPERACAO")).toUpper());
        } catch (const EComposicaoAbortada&) {
            throw;
        } catch (const std::exception&) {
            // The composition has shown its "Erro ao gerar NFe: " message: the issue just stops.
            throw EComposicaoAbortada();
        }
    });
    Executar(&TTempos::Assinatura, [&] { notas.Assinar(); });
    // A document that fails its checks never leaves the program: its signed file goes.
    Executar(&TTempos::Validacao, [&] {
        try {
            notas.Validar();
        } catch (const std::exception& erro) {
            fiscal::TDocumentoRegistro::Descartar(componente);
            throw core::Error(MensagemValidacao(notas.Items(0), erro));
        }
    });
    QString erros;
    bool regras = true;
    Executar(&TTempos::Regras, [&] { regras = notas.ValidarRegrasdeNegocios(erros); });
    if (!regras) {
        fiscal::TDocumentoRegistro::Descartar(componente);
        app::TSistemaMensagens::Erro(erros.trimmed());
        return TResultado::RegrasInvalidas;
    }

    FContigencia = !app::TUtilitarios::CheckInternet();
    TResultado resultado = TResultado::Contingencia;
    if (FContigencia) {
        // The normal document signed above was never sent: its file does not stay beside the
        // contingency one (another key of the same number) as if it were a document.
        fiscal::TDocumentoRegistro::Descartar(componente);
        EmitirContingencia(kJustificativaContingencia);
    } else {
        // The signed document is kept, and recorded as the sale's, before it leaves.
        Executar(&TTempos::Gravacao, [&] { app::TRegistroVenda::Registrar(FBanco, componente, FVenda); });
        FParalisado = false;
        Executar(&TTempos::Envio, [&] { resultado = Enviar(); });
        if (FParalisado) {
            // SEFAZ's service paused took nothing: the NF-e is issued in contingency, as in an outage.
            app::TSistemaMensagens::Logar(QStringLiteral("NF-e da venda %1: %2 - %3. A NF-e é emitida em contingência.")
                                              .arg(FVenda)
                                              .arg(FCStat)
                                              .arg(FMotivo),
                                          app::TTipoMensagem::tmAviso, true);
            FContigencia = true;
            resultado = TResultado::Contingencia;
            EmitirContingencia(kJustificativaParalisacao);
        }
    }

    return Concluir(resultado);
}

void TEmissaoNFe::EmitirContingencia(const QString& aJustificativa)
{
    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    fiscal::TNotasFiscais& notas = componente.NotasFiscais();
    Executar(&TTempos::Assinatura, [&] {
        fiscal::NotaFiscal& nota = notas.Items(0);
        nota.setNomeArq({});
        fiscal::TNFe& documento = nota.NFe();
        documento.Ide.tpEmis = fiscal::TFiscalTipoEmissao::teContingencia;
        documento.Ide.dhCont = QDateTime::currentDateTime();
        documento.Ide.xJust = aJustificativa;
        notas.Assinar();
        notas.Validar();
        app::TRegistroVenda::Registrar(FBanco, componente, FVenda);
    });
    FMotivo = aJustificativa;
}

TEmissaoNFe::TResultado TEmissaoNFe::Concluir(TResultado resultado)
{
    Executar(&TTempos::Gravacao, [&] { GravarRetornoNFe(resultado); });
    switch (resultado) {
    case TResultado::Negada:
        app::TSistemaMensagens::Erro(TextoNegada(QStringLiteral("NF-e denegada pela SEFAZ.")));
        return resultado;
    case TResultado::Rejeitada:
        app::TSistemaMensagens::Erro(
            QStringLiteral("NF-e não autorizada pela SEFAZ.\r%1 - %2").arg(FCStat).arg(FMotivo));
        return resultado;
    default: break;
    }

    Executar(&TTempos::Fechamento, [&] { Fechar(); });
    EnviarEmails();
    if (FContigencia)
        AvisarContingencia();
    Imprimir();
    return resultado;
}

TEmissaoNFe::TResultado TEmissaoNFe::Enviar()
{
    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    fiscal::TNFeRecepcao& envio = componente.WebServices().Enviar();
    bool enviado = false;
    try {
        // A lot SEFAZ receives to process later is at SEFAZ: its receipt is kept with the sale.
        const app::TRegistroVenda::TGuardaRecibo recibo(FBanco, componente, FVenda);
        enviado = componente.Enviar(app::TUtilitarios::GerarLoteNFe(), false, true, false);
    } catch (const std::exception& e) {
        // SEFAZ answered: its code decides. No answer: nothing is written and the operator is told
        // whether SEFAZ may hold the document; a request that never left is no document SEFAZ may
        // hold.
        if (envio.cStat() <= 0) {
            const bool naoChegou = fiscal::TDocumentoRegistro::EnvioNaoChegou(componente);
            if (naoChegou)
                app::TRegistroVenda::Descartar(FBanco, componente, FVenda);
            if (!fiscal::TMensagemSefaz::DoTransporte(e))
                throw;
            const QString falha = fiscal::TMensagemSefaz::Falha(componente, e);
            const int numero = Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL"));
            throw fiscal::EMensagemSefaz(
                naoChegou ? fiscal::TMensagemSefaz::NaoChegou(kNFe, numero, falha, kTransmitirDeNovo)
                          : fiscal::TMensagemSefaz::RespostaPerdida(kNFe, numero, componente.NotasFiscais().Items(0).NumID(),
                                                                    falha, kTransmitirDeNovo));
        }
    }
    // The document's answer: its protocol, also the one the receipt of a received lot brought. A
    // lot SEFAZ has not settled is at SEFAZ: nothing is written, the same document is asked for
    // next time.
    const fiscal::TRespostaEnvio resposta = fiscal::TDocumentoRegistro::RespostaDoEnvio(componente);
    if (resposta.Pendente)
        return DoRegistro(fiscal::TDocumentoRegistro::LotePendente(componente, resposta), TResultado::Rejeitada);
    FCStat = resposta.cStat;
    FMotivo = resposta.Motivo;
    if (fiscal::SituacaoAutorizada(FCStat) && enviado)
        return TResultado::Autorizada;
    // SEFAZ holds the key, or the number under another key: the key query tells which.
    if (FCStat == 204 || FCStat == 539)
        return ConsultarDuplicidade();
    // The number was voided at SEFAZ: no document ever takes it. The sale leaves it (booked as
    // voided) and takes the next free number, which the next transmission composes.
    if (FCStat == kNumeroInutilizado) {
        DescartarRecusada();
        DeixarNumeroInutilizado();
        return TResultado::Rejeitada;
    }
    if (fiscal::TDocumentoRegistro::ServicoParalisado(FCStat)) {
        // Nothing was taken: the document is given up, and the issue goes on in contingency.
        DescartarRecusada();
        FParalisado = true;
        return TResultado::Rejeitada;
    }
    if (fiscal::SituacaoDenegada(FCStat))
        return TResultado::Negada;
    if (!enviado && FMotivo.isEmpty())
        FMotivo = QStringLiteral("NF-e não enviada");
    // Refused: SEFAZ holds nothing of this document, which is composed again next time (a
    // contingency one was printed as the sale's and is kept).
    if (FCStat > 0)
        DescartarRecusada();
    return TResultado::Rejeitada;
}

void TEmissaoNFe::DeixarNumeroInutilizado()
{
    const int deixado = Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL"));
    QString serie = Texto(FLinha, QStringLiteral("SERIE")).trimmed();
    if (serie.isEmpty())
        serie = QString::number(app::SessaoEmpresa().DadosEmpresa().NFE_SERIE);
    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = 0 WHERE CODIGO = :VENDA "
                                   "AND NUMERO_NOTAFISCAL = :NUMERO"));
        q.setInt(QStringLiteral("VENDA"), FVenda);
        q.setInt(QStringLiteral("NUMERO"), deixado);
        q.execute();
        app::TNumerosGuardados::RegistrarInutilizados(t, Empresa(), 55, serie, deixado, deixado);
    });
    Numerar();
    const int novo = Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL"));
    FMotivo = QStringLiteral("%1\rO número %2 está inutilizado na SEFAZ: a NF-e passa a usar o número %3. "
                             "Transmita-a de novo.")
                  .arg(FMotivo)
                  .arg(deixado)
                  .arg(novo);
    app::TSistemaMensagens::Logar(QStringLiteral("NF-e da venda %1: número %2 inutilizado na SEFAZ (206), novo número %3")
                                      .arg(FVenda)
                                      .arg(deixado)
                                      .arg(novo),
                                  app::TTipoMensagem::tmAtencao, true);
}

void TEmissaoNFe::DescartarRecusada()
{
    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    if (componente.NotasFiscais().Count() > 0
        && componente.NotasFiscais().Items(0).NFe().Ide.tpEmis == fiscal::TFiscalTipoEmissao::teNormal)
        app::TRegistroVenda::Descartar(FBanco, componente, FVenda);
}

TEmissaoNFe::TResultado TEmissaoNFe::ConsultarDuplicidade()
{
    // A document SEFAZ already holds: the query puts its protocol into the document, when what
    // SEFAZ holds is this very text.
    return DoRegistro(fiscal::TDocumentoRegistro::ConsultarEnviado(FDmNFe.FiscalNFe1()), TResultado::Rejeitada);
}

TEmissaoNFe::TResultado TEmissaoNFe::DoRegistro(const fiscal::TResultadoRegistro& aRegistro, TResultado aSenao)
{
    switch (aRegistro.Situacao) {
    case fiscal::TSituacaoRegistro::Autorizado:
        FCStat = aRegistro.cStat;
        FMotivo = aRegistro.Motivo;
        return TResultado::Autorizada;
    case fiscal::TSituacaoRegistro::Denegado:
        FCStat = aRegistro.cStat;
        FMotivo = aRegistro.Motivo;
        return TResultado::Negada;
    case fiscal::TSituacaoRegistro::Recusado:
        // The lot's receipt brought SEFAZ's refusal: the document is composed again (on the next
        // free number when SEFAZ says its number is voided).
        DescartarRecusada();
        FCStat = aRegistro.cStat;
        FMotivo = aRegistro.Motivo;
        if (FCStat == kNumeroInutilizado)
            DeixarNumeroInutilizado();
        return aSenao;
    case fiscal::TSituacaoRegistro::OutraChave:
        // SEFAZ holds the number under another key: this one was not taken.
        DescartarRecusada();
        FCStat = aRegistro.cStat;
        FMotivo = QStringLiteral("O número da NF-e já pertence a outro documento na SEFAZ (chave %1).")
                      .arg(fiscal::TMensagemSefaz::ChaveAgrupada(aRegistro.ChaveOcupante));
        if (const QString propria = fiscal::TMensagemSefaz::ChaveDoProprioEmitente(
                aRegistro.ChaveOcupante, app::SessaoEmpresa().DadosEmpresa().CNPJ, QStringLiteral("NF-e"));
            !propria.isEmpty())
            FMotivo += QStringLiteral("\r") + propria;
        return aSenao;
    case fiscal::TSituacaoRegistro::Divergente:
    case fiscal::TSituacaoRegistro::Processando:
    case fiscal::TSituacaoRegistro::SemConfirmacao:
    case fiscal::TSituacaoRegistro::Ausente: {
        // Nothing is written and nothing composed: the same document is asked about next time
        // (the sale's own document SEFAZ holds under another key is the one asked about then).
        if (aRegistro.SobOutraChave)
            app::TRegistroVenda::RegistrarSobOutraChave(FBanco, FVenda, aRegistro.Arquivo);
        const QString texto = fiscal::TDocumentoRegistro::MensagemParada(
            aRegistro, kNFe, Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL")), kTransmitirDeNovo);
        app::TSistemaMensagens::Logar(QString(texto).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                      app::TTipoMensagem::tmErro, true);
        throw fiscal::EMensagemSefaz(texto);
    }
    default:
        if (aRegistro.cStat > 0) {
            FCStat = aRegistro.cStat;
            FMotivo = aRegistro.Motivo;
        }
        return aSenao;
    }
}

bool TEmissaoNFe::DocumentoGuardado(TResultado& aResultado)
{
    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    const fiscal::TDocumentoGuardado documento =
        app::TRegistroVenda::Localizar(FBanco, componente, FVenda, 55, Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL")),
                                       Inteiro(FLinha, QStringLiteral("NFE_CNF")));
    if (documento.Vazio())
        return false;
    FDmNFe.SetCertificados();
    const bool semConexao = !app::TUtilitarios::CheckInternet();
    TFecharEspera fechar;
    const fiscal::TResultadoRegistro r = fiscal::TDocumentoRegistro::Verificar(componente, documento, semConexao);
    if (r.Situacao == fiscal::TSituacaoRegistro::Contingencia) {
        // Issued in contingency and never written back (the program stopped): it is the sale's
        // document, closed now and sent later as it was signed.
        FContigencia = true;
        FMotivo = kJustificativaContingencia;
        aResultado = TResultado::Contingencia;
        return true;
    }
    aResultado = DoRegistro(r, TResultado::Rejeitada);
    return aResultado != TResultado::Rejeitada;
}

// ---- the result ----

void TEmissaoNFe::GravarRetornoNFe(TResultado aResultado)
{
    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    fiscal::NotaFiscal& nota = componente.NotasFiscais().Items(0);
    const fiscal::TProcNFe& proc = nota.NFe().procNFe;
    QString protocolo = proc.nProt;
    QString arquivo;
    if (aResultado == TResultado::Negada)
        protocolo = fiscal::IncluirProtocoloDenegado(nota, componente.WebServices().Enviar().RetWS()
                                                                + componente.WebServices().Retorno().RetWS()
                                                                + componente.WebServices().Consulta().RetWS());
    if (aResultado != TResultado::Rejeitada) {
        componente.NotasFiscais().GravarXML();
        arquivo = nota.NomeArq().isEmpty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq();
    }
    QString certificado;
    try {
        certificado = componente.SSL().CertNumeroSerie();
    } catch (const std::exception&) {
        certificado.clear(); // a certificate that does not read again leaves the column empty
    }

    QString codigo = QString::number(FCStat);
    QString status = Texto(FLinha, QStringLiteral("STATUS"));
    QString transmitido = kNao;
    QString motivo = FMotivo;
    switch (aResultado) {
    case TResultado::Autorizada:
        transmitido = kSim;
        status = QStringLiteral("TRANSMITIDO");
        break;
    case TResultado::Contingencia:
        codigo = QStringLiteral("7");
        status = QStringLiteral("CONTIGENCIA");
        break;
    case TResultado::Rejeitada:
        codigo = QStringLiteral("1");
        break;
    case TResultado::Negada:
        // Denied is what the row says, whatever status it had: a contingency NF-e closed
        // ('FECHADO') and denied when sent later is no sale, as one denied at its first send.
        status = QStringLiteral("DENEGADO");
        break;
    default: break;
    }

    FDevolucao = {};
    // A denial gives back what a contingency closing booked: a money operation as a registered
    // cancellation, whose drawer another terminal may be writing (finance/caixa/TransacaoDinheiro.h).
    finance::EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
        FDevolucao = {};
        const int cliente = Inteiro(FLinha, QStringLiteral("ID_CLIENTE"));
        if (cliente > 0)
            app::TUtilitarios::prcRegistrarUltimaVenda(t, cliente, QStringLiteral("NFE"));
        if (aResultado == TResultado::Rejeitada) {
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '1', NFE_SITUACAOSEFAZ = :MOTIVO, "
                                       "NFE_TRANSMITIDO = 'NAO' WHERE CODIGO = :VENDA"));
            q.setString(QStringLiteral("MOTIVO"), QStringLiteral("%1 - %2").arg(FCStat).arg(motivo).left(255));
            q.setInt(QStringLiteral("VENDA"), FVenda);
            q.execute();
            return;
        }
        db::Query q(FBanco, t,
                    QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_CHAVEACESSO = :CHAVE, NFE_VALIDADO = 'SIM', "
                                   "NFE_ASSINADO = 'SIM', NFE_RECIBO = :PROTOCOLO, NFE_PROTOCOLOUSO = :PROTOCOLO, "
                                   "NFE_SITUACAOSEFAZ = :MOTIVO, NFE_SITUACAOCODIGO = :CODIGO_SEFAZ, "
                                   "NFE_CERTIFICADO = :CERTIFICADO, NFE_TRANSMITIDO = :TRANSMITIDO, STATUS = :STATUS "
                                   "WHERE CODIGO = :VENDA"));
        q.setString(QStringLiteral("ARQUIVO"), arquivo);
        q.setString(QStringLiteral("CHAVE"), proc.chNFe.isEmpty() ? nota.NumID() : proc.chNFe);
        q.setString(QStringLiteral("PROTOCOLO"), protocolo);
        q.setString(QStringLiteral("MOTIVO"), motivo.left(255));
        q.setString(QStringLiteral("CODIGO_SEFAZ"), codigo);
        q.setString(QStringLiteral("CERTIFICADO"), certificado);
        q.setString(QStringLiteral("TRANSMITIDO"), transmitido);
        q.setString(QStringLiteral("STATUS"), status);
        q.setInt(QStringLiteral("VENDA"), FVenda);
        q.execute();
        // A denied NF-e is no sale: nothing of it is owed, so its instalments are cancelled with
        // the denial, and the customer's credit is free again. What a contingency closing booked
        // leaves the drawers as a registered cancellation's money does: the cash handed back out
        // of the open drawer (a closed shift's out of this terminal's open shift, or owed by this
        // terminal until its next opening), the closed shift left as it was counted.
        if (aResultado == TResultado::Negada) {
            finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
            contexto.Empresa = Empresa();
            FDevolucao = finance::TGavetaCaixa::CobrirEstornoVenda(
                t, FVenda, app::SessaoUsuario().UsuarioID(),
                QStringLiteral("NF-e %1 denegada: devolução além do dinheiro do caixa")
                    .arg(Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL"))),
                contexto);
            FDevolucao.Cartoes = finance::TGavetaCaixa::CartoesDaVenda(t, FVenda);
            FDevolucao.Banco = app::EstornarCaixaVenda(t, FVenda);
            // A denial cannot be refused: an instalment the customer already paid into the bank
            // goes back out of it, a card instalment the acquirer already paid stays on record.
            FDevolucao.RecebidoDepois = app::DesfazerRecebidoDepoisDaVenda(t, FVenda);
            app::TUtilitarios::CencelaParcela(t, FVenda);
            app::TUtilitarios::SQLExcluirCtaCartao(t, FVenda);
        }
        // A denied NF-e owes nothing, so the goods a contingency issue took out come back: the
        // stock follows the money, and the figure stays its movements.
        if (aResultado == TResultado::Negada && SaiuEstoque(t, FVenda)
            && !app::TUtilitarios::CancelarEstoqueVenda(t, FVenda, QStringLiteral("NFE"),
                                                        QStringLiteral("Venda denegada pela SEFAZ")))
            throw core::Error(QStringLiteral("Erro ao devolver ao estoque a venda %1 denegada.").arg(FVenda));
        // The document with SEFAZ's answer kept beside the sale, for every terminal and restore.
        if (aResultado == TResultado::Autorizada || aResultado == TResultado::Negada)
            app::TRegistroVenda::GuardarAposEnvio(t, FVenda, app::TDocumentoAposEnvio::Processado, nota.NumID(),
                                                  nota.XMLOriginal().toUtf8());
    });
    Reler();
}

QString TEmissaoNFe::TextoNegada(const QString& aCabecalho) const
{
    QString texto = QStringLiteral("%1\r%2 - %3").arg(aCabecalho).arg(FCStat).arg(FMotivo);
    const QString devolucao = FDevolucao.Texto();
    if (!devolucao.isEmpty())
        texto += QStringLiteral("\r\rA NF-e denegada não é venda: o que o seu fechamento recebeu volta ao cliente.\r")
                 + devolucao;
    return texto;
}

// ---- the closing ----

void TEmissaoNFe::Fechar()
{
    FEntrada = {};
    FEntradaEmAberto = {};
    // A money operation as every other (finance/caixa/TransacaoDinheiro.h): the drawer's row or a
    // product's row held by another terminal is waited for in words and the whole closing runs
    // again; a conflict that outlasts the wait, or any other failure, leaves the sale issued and
    // not closed, with nothing of the closing written, and the operator is told so: the next
    // transmission closes it.
    try {
        FecharEmTransacao();
    } catch (const std::exception& e) {
        app::TSistemaMensagens::LogarExcecao(e, QStringLiteral("Fechamento da NF-e da venda %1").arg(FVenda));
        throw core::Error(FechamentoPendente(Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL")), TextoDe(e)));
    }
    Reler();
    TFecharEspera fechar;
    if (FEntrada > 0)
        app::TSistemaMensagens::Informar(app::AvisoEntrada(FEntrada), QStringLiteral("Contas a Receber"));
    else if (FEntradaEmAberto > 0)
        app::TSistemaMensagens::Atencao(app::AvisoEntradaEmAberto(FEntradaEmAberto), QStringLiteral("Contas a Receber"));
}

QString TEmissaoNFe::FechamentoPendente(int aNumero, const QString& aMotivo)
{
    return QStringLiteral("A NF-e nº %1 foi emitida, mas a venda não foi fechada: o pagamento, a baixa do estoque e o "
                          "faturamento do pedido não foram gravados.\r%2\rTransmita a NF-e de novo (F3) para concluir "
                          "o fechamento; ela não será enviada outra vez.")
        .arg(aNumero)
        .arg(aMotivo.trimmed());
}

void TEmissaoNFe::FecharEmTransacao()
{
    finance::EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
        FEntrada = {};
        FEntradaEmAberto = {};
        // The sale row is locked first: a closing already made (by another attempt) is not made again.
        const db::Row venda = nfe::LerLinha(
            t, QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :VENDA AND EMPRESA = :EMPRESA WITH LOCK"),
            {{QStringLiteral("VENDA"), FVenda}, {QStringLiteral("EMPRESA"), Empresa()}});
        if (Texto(venda, QStringLiteral("STATUS")) == QLatin1String("FECHADO"))
            return;
        if (RecebePagamento())
            LancarPagamentoNFe(t);
        BaixarEstoque(t);
        DevolverAoEstoque(t);
        db::Query q(FBanco, t, QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(:EMPRESA, :VENDA, 'FECHAR')"));
        q.setInt(QStringLiteral("EMPRESA"), Empresa());
        q.setInt(QStringLiteral("VENDA"), FVenda);
        q.execute();
        const int pedido = Inteiro(FLinha, QStringLiteral("ID_PEDIDO"));
        if (pedido > 0)
            app::TUtilitarios::SQLUpdatePedidoStatus(t, pedido, QStringLiteral("FATURADO"));
    });
}

void TEmissaoNFe::LancarPagamentoNFe(db::Transaction& aTransacao)
{
    const int forma = Inteiro(FLinha, QStringLiteral("ID_FORMAPAGTO"));
    if (forma <= 0)
        return;
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const QString terminal = app::SessaoEmpresa().TerminalAtual().NOME;
    const int usuario = app::SessaoUsuario().UsuarioID();
    const QString codigo = QString::number(FVenda);
    const double total = nfe::Valor(FLinha, QStringLiteral("TOTAL_NF")).toDouble();
    const int numero = Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL"));

    // The money goes into an open drawer: the sale's shift while it is open, else the user's open
    // shift on this terminal (the sale is concluded there); a closed shift takes nothing after its
    // closing.
    const int caixaDaVenda = Inteiro(FLinha, QStringLiteral("ID_CAIXA"));
    finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    contexto.Empresa = empresa.EMPRESA;
    const int caixa = finance::TGavetaCaixa::CaixaQueRecebe(aTransacao, caixaDaVenda, contexto);
    if (caixa != caixaDaVenda && (caixa > 0 || caixaDaVenda > 0)) {
        db::Query q(FBanco, aTransacao, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :CAIXA WHERE CODIGO = :VENDA"));
        if (caixa > 0)
            q.setInt(QStringLiteral("CAIXA"), caixa);
        else
            q.setNull(QStringLiteral("CAIXA"));
        q.setInt(QStringLiteral("VENDA"), FVenda);
        q.execute();
    }

    if (FTipoPagamento == QLatin1String("FPINSTANTANEO")) {
        app::TUtilitarios::SQLInserirValorBanco(
            aTransacao, QDate::currentDate(), 0, total, kSim, empresa.PLA_CONTAS_VENDASPADRAO, QStringLiteral("CREDITO"),
            QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: ") + codigo + QStringLiteral(" | RECEBIMENTO DE PIX"),
            QString::number(numero), terminal, empresa.PIX_IDBANCO, usuario, FVenda);
        return;
    }
    // The instalment due on the issue day is settled here, with its cash taken into the open
    // drawer, as the checkout takes it (app/parcelas/QuitacaoParcela.h); without a drawer it
    // stays owed.
    const QDate emissao = FLinha.value(QStringLiteral("EMISSAO")).toDate();
    if (caixa > 0)
        app::QuitarEntrada(aTransacao, empresa.EMPRESA, FVenda, emissao.isValid() ? emissao : QDate::currentDate(),
                           QDate::currentDate());
    else
        FEntradaEmAberto = app::EntradaEmAberto(aTransacao, empresa.EMPRESA, FVenda,
                                                emissao.isValid() ? emissao : QDate::currentDate());
    const core::Currency entrada = caixa > 0 ? app::EntradaDaVenda(aTransacao, empresa.EMPRESA, FVenda) : core::Currency();
    FEntrada = entrada;
    if (entrada > 0)
        app::TUtilitarios::SQLInserirControleCaixa(
            aTransacao, FVenda, numero, Inteiro(FLinha, QStringLiteral("ID_CLIENTE")), terminal, usuario,
            QDate::currentDate(), 0, entrada.toDouble(), QStringLiteral("NFE"), QStringLiteral("DINHEIRO"), kSim,
            empresa.PLA_CONTAS_VENDASPADRAO, QStringLiteral("A VISTA"), QStringLiteral("CREDITO"),
            QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: ") + codigo
                + QStringLiteral(" | PARCELA COM VENCIMENTO HOJE"),
            0, caixa, forma);
    const TLinhaCaixa linha = LinhaCaixa(FTipoPagamento);
    if (linha.Especie.isEmpty())
        return;
    // The credit part of a store-credit or boleto NF-e is what its receivables leave owed
    // (app::CrediarioDaVenda), recorded in the drawer that takes the sale (no money moves); every
    // other form takes the total.
    const bool credito = linha.Especie == QLatin1String("PRAZO");
    const double valor = credito ? app::CrediarioDaVenda(aTransacao, empresa.EMPRESA, FVenda).toDouble() : total;
    if (valor <= 0)
        return;
    if (credito && caixa <= 0)
        return; // no open drawer to record it in: a closed shift is left as it was closed
    app::TUtilitarios::SQLInserirControleCaixa(
        aTransacao, FVenda, numero, Inteiro(FLinha, QStringLiteral("ID_CLIENTE")), terminal, usuario, QDate::currentDate(),
        0, valor, QStringLiteral("NFE"), linha.Especie, kSim, empresa.PLA_CONTAS_VENDASPADRAO, linha.TipoMovimento,
        QStringLiteral("CREDITO"),
        QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: ") + codigo + QStringLiteral(" | TIPO DE MOVIMENTAÇÃO: ")
            + linha.TipoMovimento,
        credito ? 0 : Inteiro(FLinha, QStringLiteral("CARTAO_TPBANDEIRA")), caixa, forma);
}

namespace {

// Each item of the sale that moves stock (a product and a quantity above zero), in its order.
void ParaCadaItemDeEstoque(db::Transaction& aTransacao, int aVenda,
                           const std::function<void(int, double, double)>& aMovimentar)
{
    const QList<db::Row> itens = nfe::LerLinhas(
        aTransacao,
        QStringLiteral("SELECT ID_PRODUTO, QUANTIDADE, VLR_UNIT FROM VENDAS_ITENS WHERE CODIGO = :VENDA ORDER BY ITEM"),
        {{QStringLiteral("VENDA"), aVenda}});
    for (const db::Row& item : itens) {
        const int produto = Inteiro(item, QStringLiteral("ID_PRODUTO"));
        const double quantidade = item.value(QStringLiteral("QUANTIDADE")).toDouble();
        if (produto > 0 && quantidade > 0)
            aMovimentar(produto, quantidade, item.value(QStringLiteral("VLR_UNIT")).toDouble());
    }
}

} // namespace

void TEmissaoNFe::BaixarEstoque(db::Transaction& aTransacao)
{
    if (!MovimentaEstoque() || TemSaidaEstoque(aTransacao))
        return;
    const int usuario = app::SessaoUsuario().UsuarioID();
    ParaCadaItemDeEstoque(aTransacao, FVenda, [&](int produto, double quantidade, double unitario) {
        // The document is issued: its exits are recorded whatever the negative-stock setting. A
        // product row another terminal holds reaches the closing's retry as the engine raised it.
        try {
            app::TUtilitarios::LancarSaidaEstoqueVenda(aTransacao, produto, quantidade, unitario, QString::number(FVenda),
                                                       usuario, QStringLiteral("NFE"), true);
        } catch (const db::DatabaseError& e) {
            if (e.isLockConflict())
                throw;
            throw core::Error(QStringLiteral("Falha na baixa do estoque do produto %1: %2").arg(produto).arg(TextoDe(e)));
        } catch (const std::exception& e) {
            throw core::Error(QStringLiteral("Falha na baixa do estoque do produto %1: %2").arg(produto).arg(TextoDe(e)));
        }
    });
}

void TEmissaoNFe::DevolverAoEstoque(db::Transaction& aTransacao)
{
    if (!DevolveAoEstoque() || TemEntradaEstoque(aTransacao))
        return;
    const int usuario = app::SessaoUsuario().UsuarioID();
    ParaCadaItemDeEstoque(aTransacao, FVenda, [&](int produto, double quantidade, double unitario) {
        if (!app::TUtilitarios::MovimentarEstoqueDevolucao(aTransacao, produto, quantidade, unitario,
                                                           QString::number(FVenda), usuario))
            throw core::Error(QStringLiteral("A NF-e foi emitida, mas a devolução não foi fechada: falha na entrada do estoque."));
    });
}

// ---- after the closing ----

void TEmissaoNFe::EnviarEmails()
{
    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    const auto enviar = [&](QString (*envio)(db::Database&, int, fiscal::TFiscalNFe&, bool)) {
        TFecharEspera fechar;
        try {
            envio(FBanco, FVenda, componente, false);
        } catch (const EFalhaEmailNFe& e) {
            app::TSistemaMensagens::Erro(e.message());
        } catch (const std::exception& e) {
            app::TSistemaMensagens::LogarExcecao(e, QStringLiteral("E-mail da NF-e da venda %1").arg(FVenda));
            app::TSistemaMensagens::Erro(QStringLiteral("Não foi possível enviar o XML da Nota Fiscal por email.\r")
                                         + TextoDe(e));
        }
    };
    enviar(&TEmailNFe::EnviarEmailNFContador);
    enviar(&TEmailNFe::EnviarEmailNF);
}

void TEmissaoNFe::AvisarContingencia()
{
    app::TSistemaMensagens::Atencao(
        QStringLiteral("%2: a NF-e nº %1 foi emitida em contingência e não foi enviada à SEFAZ.\r"
                       "O DANFE em contingência deve ser impresso em formulário de segurança: coloque-o na impressora "
                       "antes de continuar.\rQuando a conexão voltar, abra a nota na lista de NF-e e transmita-a (F3 | Transmitir).")
            .arg(Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL")))
            .arg(FMotivo == kJustificativaParalisacao ? QStringLiteral("O serviço da SEFAZ está em paralisação")
                                                      : QStringLiteral("Sem conexão com a internet")),
        QStringLiteral("NF-e em Contingência"));
}

void TEmissaoNFe::Imprimir()
{
    if (!ImprimirDANFE)
        return;
    TFecharEspera fechar;
    try {
        // The stored document, as every other printout of it reads it.
        FDmNFe.ImprimirDANFE(FDmNFe.FiscalNFe1().NotasFiscais().Items(0).NomeArq());
    } catch (const std::exception& e) {
        app::TSistemaMensagens::LogarExcecao(e, QStringLiteral("DANFE da NF-e da venda %1").arg(FVenda));
        app::TSistemaMensagens::Erro(QStringLiteral("A NF-e foi emitida, mas o DANFE não foi impresso:\r") + TextoDe(e));
    }
}

// ---- the contingency document sent later ----

TEmissaoNFe::TResultado TEmissaoNFe::ReenviarContingencia()
{
    fiscal::TFiscalNFe& componente = FDmNFe.FiscalNFe1();
    QString arquivo = Texto(FLinha, QStringLiteral("NFE_ARQUIVO"));
    TResultado resultado = TResultado::Rejeitada;
    Executar(&TTempos::Composicao, [&] {
        FDmNFe.SetCertificados();
        fiscal::TNotasFiscais& notas = componente.NotasFiscais();
        notas.Clear();
        if (!arquivo.isEmpty() && QFileInfo(arquivo).isFile() && notas.LoadFromFile(arquivo))
            return;
        // Not where it was written (the folders moved, another terminal): the sale's document of
        // record, as every terminal finds it.
        const fiscal::TDocumentoGuardado documento = app::TRegistroVenda::Localizar(
            FBanco, componente, FVenda, 55, Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL")),
            Inteiro(FLinha, QStringLiteral("NFE_CNF")));
        notas.Clear();
        if (!documento.Arquivo.isEmpty() && notas.LoadFromFile(documento.Arquivo))
            arquivo = documento.Arquivo;
        else if (!documento.Texto.isEmpty() && notas.LoadFromString(documento.Texto))
            arquivo = documento.Arquivo;
        else
            throw core::Error(QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: ") + arquivo);
    });
    Executar(&TTempos::Envio, [&] {
        // SEFAZ is asked before the document is sent again: the receipt of a lot it received
        // first, else the key (an earlier answer may have been lost); it is sent only when that
        // settles nothing.
        const QString recibo = app::TRegistroVenda::Recibo(FBanco, FVenda, arquivo);
        const fiscal::TResultadoRegistro registro = recibo.isEmpty()
                                                        ? fiscal::TDocumentoRegistro::ConsultarEnviado(componente)
                                                        : fiscal::TDocumentoRegistro::ConsultarRecibo(componente, recibo);
        // Without an answer the document is simply sent: its answer (a duplicate, say) decides.
        if (registro.Situacao != fiscal::TSituacaoRegistro::SemConfirmacao || registro.cStat > 0)
            resultado = DoRegistro(registro, TResultado::Rejeitada);
        if (resultado == TResultado::Rejeitada)
            resultado = Enviar();
    });
    // Denied: SEFAZ holds it so; the denial is recorded as a first send's would be (nothing owed,
    // the goods its closing took out back in stock).
    if (resultado == TResultado::Negada)
        Executar(&TTempos::Gravacao, [&] { GravarRetornoNFe(TResultado::Negada); });
    if (resultado != TResultado::Autorizada) {
        app::TSistemaMensagens::Erro(TextoNegada(QStringLiteral("NF-e em contingência não autorizada pela SEFAZ.")));
        return resultado;
    }
    Executar(&TTempos::Gravacao, [&] {
        fiscal::NotaFiscal& nota = componente.NotasFiscais().Items(0);
        componente.NotasFiscais().GravarXML();
        const fiscal::TProcNFe& proc = nota.NFe().procNFe;
        app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_CHAVEACESSO = :CHAVE, "
                                       "NFE_RECIBO = :PROTOCOLO, NFE_PROTOCOLOUSO = :PROTOCOLO, NFE_SITUACAOSEFAZ = :MOTIVO, "
                                       "NFE_SITUACAOCODIGO = :CODIGO_SEFAZ, NFE_TRANSMITIDO = 'SIM' WHERE CODIGO = :VENDA"));
            q.setString(QStringLiteral("ARQUIVO"), nota.NomeArq().isEmpty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq());
            q.setString(QStringLiteral("CHAVE"), proc.chNFe.isEmpty() ? nota.NumID() : proc.chNFe);
            q.setString(QStringLiteral("PROTOCOLO"), proc.nProt);
            q.setString(QStringLiteral("MOTIVO"), FMotivo.left(255));
            q.setString(QStringLiteral("CODIGO_SEFAZ"), QString::number(FCStat));
            q.setInt(QStringLiteral("VENDA"), FVenda);
            q.execute();
            app::TRegistroVenda::GuardarAposEnvio(t, FVenda, app::TDocumentoAposEnvio::Processado, nota.NumID(),
                                                  nota.XMLOriginal().toUtf8());
        });
    });
    Reler();
    const fiscal::NotaFiscal& nota = componente.NotasFiscais().Items(0);
    app::TSistemaMensagens::Informar(
        QStringLiteral("A NF-e nº %1, emitida em contingência, foi autorizada pela SEFAZ.\rChave: %2\rProtocolo: %3")
            .arg(Inteiro(FLinha, QStringLiteral("NUMERO_NOTAFISCAL")))
            .arg(fiscal::TMensagemSefaz::ChaveAgrupada(nota.NumID()), nota.NFe().procNFe.nProt),
        QStringLiteral("NF-e Autorizada"));
    return resultado;
}

} // namespace tolv::invoices
