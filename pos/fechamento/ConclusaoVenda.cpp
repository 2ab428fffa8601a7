#include "pos/fechamento/ConclusaoVenda.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/EsperaSefaz.h"
#include "app/log/GerenciadorLog.h"
#include "app/log/Retencao.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "invoices/modulo/EmailNFe.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/net/DIVuZize.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/Presenter.h"
#include "pos/fechamento/CupomNaoFiscalPDV.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/nfce/NFCeService.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "pos/venda/DireitoPDV.h"
#include "pos/venda/VendaPDV.h"

#include <tuple>

namespace tolv::pos {

using app::TSistemaMensagens;
using app::TUtilitarios;
using core::Currency;

namespace {

const QString TituloEspera = QStringLiteral("Finalizando Venda");

// The columns of the open sale the closing reads.
struct TVendaFechamento
{
    int Codigo = 0;
    int NumeroNotaFiscal = 0;
    int IDCliente = 0;
    int IDPedido = 0;
    QString CPFCNPJCliente;
    Currency TotalNF, ValorProdutos, Recebido, Dinheiro, Troco, Debito, Credito, Desconto, PIX;
};

db::Database& banco()
{
    return app::dmConexao().DBConexao();
}

TVendaFechamento lerVenda(int aIDVenda)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, ID_CLIENTE, ID_PEDIDO, CLIENTE_CPFCNPJ, TOTAL_NF, "
                                   "VALOR_PRODUTOS, VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCARTAODEBITO, "
                                   "VALORCARTAOCREDITO, VLR_DESCONTO, VLR_PIX FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.open();
        if (q.eof())
            throw core::InvalidOperation(QStringLiteral("Venda %1 não encontrada.").arg(aIDVenda));
        const auto valor = [&](const char* campo) { return q.field(QLatin1String(campo)).asCurrency().rounded(2); };
        TVendaFechamento v;
        v.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
        v.NumeroNotaFiscal = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInt();
        v.IDCliente = q.field(QStringLiteral("ID_CLIENTE")).asInt();
        v.IDPedido = q.field(QStringLiteral("ID_PEDIDO")).asInt();
        v.CPFCNPJCliente = q.field(QStringLiteral("CLIENTE_CPFCNPJ")).asString();
        v.TotalNF = valor("TOTAL_NF");
        v.ValorProdutos = valor("VALOR_PRODUTOS");
        v.Recebido = valor("VALORRECEBIDO");
        v.Dinheiro = valor("VALORDINHEIRO");
        v.Troco = valor("TROCO");
        v.Debito = valor("VALORCARTAODEBITO");
        v.Credito = valor("VALORCARTAOCREDITO");
        v.Desconto = valor("VLR_DESCONTO");
        v.PIX = valor("VLR_PIX");
        return v;
    });
}

Currency parcelas(int aIDVenda, const QString& aEspecie)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        return TUtilitarios::SQLGetValorParcelas(t, aIDVenda, aEspecie).rounded(2);
    });
}

QString valorTexto(Currency aValor)
{
    return aValor.rounded(2).formatBR(2);
}

// The wait box of the document step, closed on the way out whatever happens.
struct TEspera
{
    TEspera() { TSistemaMensagens::MsgEsperar(TituloEspera, QStringLiteral("Iniciando processamento..."), true); }
    ~TEspera() { TSistemaMensagens::MsgEsperar({}, {}, false); }
    void Texto(const QString& aTexto) { TSistemaMensagens::MsgEsperar(TituloEspera, aTexto, true); }
};

} // namespace

TConclusaoVenda::TConclusaoVenda(TVendaPDV& aVenda, QWidget* aPai)
    : ExibirPagamento([](TFrmPgtoPDV& aTela) { return ui::presenter().execDialog(aTela); }), FVenda(aVenda), FPai(aPai)
{
}

void TConclusaoVenda::GravarPagamentos(int aIDVenda, Currency aTotalNF, const TPagamentosVenda& aPagamentos)
{
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        GravarPagamentosVenda(t, aIDVenda, aPagamentos);
        db::Query q(t.database(), t, QStringLiteral("UPDATE VENDAS SET TOTAL_NF = :TOTAL_NF WHERE CODIGO = :CODIGO"));
        q.setCurrency(QStringLiteral("TOTAL_NF"), aTotalNF);
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.execute();
    });
}

QString TConclusaoVenda::TextoPagamentosAdiados()
{
    return QStringLiteral("Outro terminal está movimentando este caixa neste momento: os pagamentos desta venda não "
                          "foram registrados nele agora.\rA venda está concluída. Os pagamentos serão registrados no "
                          "caixa quando a tela de vendas for aberta novamente.");
}

bool TConclusaoVenda::ObterNumeroNFCe(int aIDVenda)
{
    try {
        app::TTransacaoIniciada t(banco());
        const int numero = TUtilitarios::GetNumeroNFCe(*t, app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        db::Query q(banco(), *t, QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :NUMERO WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("NUMERO"), numero);
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.execute();
        t.Confirmar();
        FVenda.SetNumeroNFCe(numero);
        return true;
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro crítico ao obter numeração NFCe: \r\n") + core::messageOf(erro)
                                    + QStringLiteral("\r\nA venda não pode ser concluída sem um número fiscal."),
                                QStringLiteral("Erro de Numeração Fiscal"));
        return false;
    }
}

bool TConclusaoVenda::InformarPagamentos(int aIDVenda)
{
    const TVendaFechamento venda = lerVenda(aIDVenda);
    TPagamentosVenda pagos;
    Currency totalNF = venda.TotalNF;
    bool pagamentoIniciado = false;
    {
        TFrmPgtoPDV tela(FPai);
        tela.setWindowTitle(QStringLiteral("Fechamento da Venda"));
        tela.FIDVenda = aIDVenda;
        tela.NumeroNotaFiscal = FVenda.NumeroNFCe();
        TTotaisPagamento& totais = tela.Totais();
        // The store credit left owed after the sale: the instalment due today is cash the row
        // holds (so a store credit made again replaces it rather than adding to it), settled when
        // the sale's payments are booked.
        totais.FEntrada = TParcelamentoPDV::EntradaCrediario(aIDVenda);
        totais.FParcelas = parcelas(aIDVenda, QStringLiteral("CREDITOLOJA")) - totais.FEntrada;
        totais.FCheque = parcelas(aIDVenda, QStringLiteral("CHEQUE"));
        totais.FValorProdutos = venda.ValorProdutos;
        totais.FValorVenda = venda.TotalNF;
        // The row keeps the cash net of change; the screen works with the cash tendered, so a
        // sale closed again keeps its change (and the document its cash payment and vTroco).
        totais.FDinheiro = venda.Dinheiro + venda.Troco;
        totais.FTroco = venda.Troco;
        // The cards are the sale's card rows, written by the card dialog at once and the document's
        // <pag>: a sale restored after a stop shows them although its columns were never written.
        const TSomasCartao cartoes = TParcelamentoPDV::SomasCartao(aIDVenda);
        totais.FDebito = cartoes.Debito.rounded(2);
        totais.FCredito = cartoes.Credito.rounded(2);
        totais.FValDesconto = venda.Desconto;
        totais.FPIX = venda.PIX;
        totais.AtualizarTotais();

        pagamentoIniciado = ExibirPagamento(tela) == QDialog::Accepted;
        // Asked again at the conclusion the payment screen gave: what the cashier was refused
        // meanwhile (another terminal) is neither written into the sale nor sent; the payments the
        // screen already kept stay with the sale.
        if (pagamentoIniciado && !UsuarioPodeVender()) {
            FVenda.SetPagamentoIniciado(true);
            FVenda.ReabrirTabela();
            return false;
        }
        const TTotaisPagamento& t = tela.Totais();
        if (pagamentoIniciado && t.FRecebido.rounded(2) <= Currency()) {
            pagamentoIniciado = false;
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum valor de pagamento foi informado na tela de recebimento."),
                                      QStringLiteral("Venda não concluída."));
        }
        FVenda.SetPagamentoIniciado(pagamentoIniciado);
        if (!pagamentoIniciado) {
            // A PIX confirmed as received is not given up with the rest: the sale keeps it, and
            // its payment stays begun.
            Currency pix;
            app::EmTransacaoPropria(banco(),
                                    [&](db::Transaction& tr) { pix = TVendaPDV::DescartarPagamentos(tr, aIDVenda); });
            if (pix > Currency())
                FVenda.SetPagamentoIniciado(true);
            FVenda.ReabrirTabela();
            return false;
        }
        pagos = t.Pagamentos();
        totalNF = t.FValorVenda.rounded(2);
    }
    FVenda.ReabrirTabela();
    // The total as the screen ended it, rounded to cents: the sale's own, with what its payment
    // forms added or took.
    GravarPagamentos(aIDVenda, totalNF, pagos);
    return true;
}

bool TConclusaoVenda::ConcluirVenda()
{
    TModuloPDV& modulo = FVenda.Modulo();
    ui::DataSet& qryVenda = modulo.QryVenda();
    if (!FVenda.VendaIniciada() || FVenda.CodigoVenda() <= 0 || !qryVenda.isOpen() || qryVenda.currentRow() < 0)
        return false;
    // The user's state and right, read now: a refusal numbers, writes, sends and books nothing,
    // and the sale stays open.
    if (!UsuarioPodeVender())
        return false;
    if (qryVenda.isEditing())
        qryVenda.post();
    const int codigo = FVenda.CodigoVenda();
    // Another road recorded the sale's document (another terminal's NFC-e management, the
    // opening's recovery): the sale is concluded from its record, never paid or composed again.
    if (app::TRegistroVenda::Guarda(banco(), codigo) == app::TGuardaVenda::Concluida)
        return ConcluirRegistrada(codigo);
    TVendaFechamento venda = lerVenda(codigo);

    if (venda.TotalNF <= Currency()) {
        TSistemaMensagens::Erro(QStringLiteral("Não há valor a receber na venda."), QStringLiteral("Erro na Venda"));
        return false;
    }
    if (FVenda.PesoPendente())
        return false;

    if (FVenda.TipoVendaFiscal()) {
        if (venda.NumeroNotaFiscal != 0)
            FVenda.SetNumeroNFCe(venda.NumeroNotaFiscal);
        else if (!ObterNumeroNFCe(codigo))
            return false;
    }

    // A sale whose NFC-e may be at SEFAZ is paid as that document says: its payments were written
    // before it was composed and are its <pag>. The payment screen is not offered again (what it
    // changed would be booked while the document SEFAZ holds says otherwise); the closing
    // completes the document with the payments as they are.
    if (FVenda.TipoVendaFiscal() && app::TRegistroVenda::PodeEstarNaSefaz(banco(), codigo)) {
        TSistemaMensagens::Logar(QStringLiteral("Venda %1: a NFC-e nº %2 pode estar na SEFAZ; a venda é concluída com os "
                                                "pagamentos do documento enviado.")
                                     .arg(codigo)
                                     .arg(FVenda.NumeroNFCe()),
                                 app::TTipoMensagem::tmInfo);
        FVenda.SetPagamentoIniciado(true);
    } else if (!InformarPagamentos(codigo)) {
        return false;
    }
    FVenda.ReabrirTabela();

    venda = lerVenda(codigo);
    if (venda.TotalNF > venda.Recebido) {
        TSistemaMensagens::Avisar(QStringLiteral("O valor total recebido (") + valorTexto(venda.Recebido)
                                      + QStringLiteral(") é menor que o valor total da venda (") + valorTexto(venda.TotalNF)
                                      + QStringLiteral(").") + QStringLiteral("\r\n")
                                      + QStringLiteral("Por favor, ajuste o pagamento."),
                                  QStringLiteral("Pendência no Pagamento"));
        return false;
    }

    // From the document to the sale's end nothing cuts the closing short: a stop request (a
    // signal, quitting) waits until SEFAZ's answer and the payments are written.
    const app::TRetencao reter;
    FFalhaInformada = false;
    if (!EmitirDocumento(codigo)) {
        // The document's own failure was told once, in its words; only an unexplained one gets
        // this summary.
        if (FFalhaInformada)
            return false;
        TSistemaMensagens::Erro(QStringLiteral("[Venda Pendente] A transmissão do documento fiscal ou a impressão do "
                                               "cupom falhou.\r\nA venda não foi concluída. Verifique a conexão ou os "
                                               "logs de erro."),
                                QStringLiteral("Venda Não Concluída"));
        return false;
    }
    EtapasFinais(codigo);
    return true;
}

bool TConclusaoVenda::ConcluirRegistrada(int aIDVenda)
{
    const auto [status, numero, chave] = app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COALESCE(STATUS, ''), COALESCE(NUMERO_NOTAFISCAL, 0), "
                                   "COALESCE(NFE_CHAVEACESSO, '') FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.open();
        if (q.eof())
            throw core::InvalidOperation(QStringLiteral("Venda %1 não encontrada.").arg(aIDVenda));
        return std::tuple{q.field(0).asString().trimmed(), q.field(1).asInt(), q.field(2).asString().trimmed()};
    });
    const QString situacao = status == QLatin1String("TRANSMITIDO")   ? QStringLiteral("autorizada pela SEFAZ")
                             : status == QLatin1String("DENEGADO")    ? QStringLiteral("denegada pela SEFAZ")
                             : status == QLatin1String("CONTIGENCIA") ? QStringLiteral("emitida em contingência")
                             : status == QLatin1String("CANCELADO")   ? QStringLiteral("cancelada")
                                                                      : QStringLiteral("concluída");
    const QString documento =
        FVenda.TipoVendaFiscal() && numero > 0
            ? (chave.isEmpty() ? QStringLiteral("A NFC-e nº %1").arg(numero)
                               : QStringLiteral("A NFC-e nº %1 (chave %2)").arg(numero).arg(fiscal::TMensagemSefaz::ChaveAgrupada(chave)))
                  + QStringLiteral(" desta venda foi registrada como %1 por outro terminal ou pela recuperação de vendas.")
                        .arg(situacao)
            : QStringLiteral("A venda %1 foi concluída por outro terminal.").arg(aIDVenda);
    TSistemaMensagens::Logar(QStringLiteral("Venda %1 concluída pelo seu registro: %2").arg(aIDVenda).arg(documento),
                             app::TTipoMensagem::tmInfo, true);
    QString texto = documento + QStringLiteral("\rA venda é encerrada neste caixa com os pagamentos do documento.");
    const app::TRetencao reter;
    // A cancelled sale took its money back when it was cancelled: nothing is booked nor printed.
    if (status != QLatin1String("CANCELADO")) {
        if (FVenda.TipoVendaFiscal() && numero > 0) {
            TNFCeService servico(FVenda.Modulo());
            if (!servico.ImprimirRegistrada(aIDVenda))
                texto += QStringLiteral("\rO DANFCe não foi impresso (%1): reimprima-o pela lista de NFC-e do terminal.")
                             .arg(servico.ErroImpressao());
        }
        TSistemaMensagens::Informar(texto, QStringLiteral("Venda concluída"));
        EtapasFinais(aIDVenda);
    } else {
        TSistemaMensagens::Informar(documento, QStringLiteral("Venda concluída"));
        EtapaFinal([&] { FVenda.EncerrarVenda(); });
    }
    return true;
}

bool TConclusaoVenda::EmitirDocumento(int aIDVenda)
{
    TEspera espera;
    if (!FVenda.TipoVendaFiscal()) {
        espera.Texto(QStringLiteral("Imprimindo cupom não fiscal..."));
        TModuloPDV& modulo = FVenda.Modulo();
        const int caixa = modulo.QryMovimento().isOpen() ? modulo.QryMovimento().value(QStringLiteral("ID")).toInt() : 0;
        TCupomNaoFiscalPDV::CupomNaoFiscal(aIDVenda, FVenda.Cliente(), caixa);
        return true;
    }

    espera.Texto(QStringLiteral("Preparando dados fiscais..."));
    const TVendaFechamento venda = lerVenda(aIDVenda);
    TVendaFiscalInfo info;
    info.IDVenda = venda.Codigo;
    info.NumeroNotaFiscal = venda.NumeroNotaFiscal;
    info.TipoVendaFiscal = FVenda.TipoVendaFiscal();
    info.NaturezaFiscal = FVenda.NaturezaFiscal();
    info.IDCliente = venda.IDCliente;
    info.CPFCNPJCliente = venda.CPFCNPJCliente;
    info.ValorTotalNF = venda.TotalNF.toDouble();
    info.ValorTotalProdutos = venda.ValorProdutos.toDouble();
    info.ValorTotalDesconto = venda.Desconto.toDouble();

    TNFCeService servico(FVenda.Modulo());
    servico.OnNumeroNFCe = [this](int aNumero) { FVenda.SetNumeroNFCe(aNumero); };
    // Each failure of the document is written to the log and shown as it happens, with what SEFAZ,
    // the schema check or the connection said; the summary of the closing follows.
    // The closing's failure is written to the log and shown once, with what SEFAZ, the schema
    // check or the connection said and what the cashier can do.
    servico.OnNFCeError = [this](TNFCeService& aServico, const QString& aErro) {
        FFalhaInformada = true;
        if (aServico.LoteEmProcessamento()) {
            // Nothing failed: SEFAZ took the lot and has not finished it; F5 completes the sale.
            TSistemaMensagens::Logar(QString(aErro).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                     app::TTipoMensagem::tmAtencao, true);
            TSistemaMensagens::Atencao(aErro, QStringLiteral("NFC-e em processamento"));
            return;
        }
        TSistemaMensagens::Logar(QStringLiteral("Falha ao processar NFC-e: ") + QString(aErro).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                 app::TTipoMensagem::tmErro, true);
        TSistemaMensagens::Erro(QStringLiteral("Falha ao processar NFC-e: \r") + aErro, QStringLiteral("Erro NFC-e"));
    };
    try {
        const app::TEsperaSefaz aguardar(FVenda.Modulo().FiscalNFe1(), FPai, QStringLiteral("Enviando NFC-e"));
        return servico.NFCeEnviar(info);
    } catch (const TParadaSilenciosa&) {
        FFalhaInformada = true; // the document's attention message was shown
        return false;
    }
}

template <typename F>
void TConclusaoVenda::EtapaFinal(F&& aEtapa)
{
    try {
        aEtapa();
    } catch (const std::exception& erro) {
        app::TGerenciadorLog::LogarSistema(app::SessaoUsuario().UsuarioID(), QStringLiteral("SISTEMA"),
                                           QStringLiteral("PDV"), QStringLiteral("PDV_FINAL_STEP"),
                                           QStringLiteral("Erro durante as etapas finais de conclusão da venda: ")
                                               + core::messageOf(erro),
                                           app::TNivelLog::nlCritico);
        // A shift closed meanwhile refused the payments in words of its own.
        if (const auto* fechado = dynamic_cast<const finance::TCaixaNaoAberto*>(&erro))
            TSistemaMensagens::Erro(fechado->message(), QStringLiteral("Erro de Registro"));
        // Another terminal kept the shift busy past every attempt: the sale stands, its payments
        // are booked by the sale screen's next opening (TRecuperacaoPDV).
        else if (dynamic_cast<const finance::TMovimentoConcorrente*>(&erro))
            TSistemaMensagens::Avisar(TextoPagamentosAdiados(), QStringLiteral("Registro de Pagamentos"));
        else
            TSistemaMensagens::Erro(QStringLiteral("Ocorreu um erro nas etapas finais da venda.\r Verifique os logs para "
                                                   "detalhes."),
                                    QStringLiteral("Erro Crítico"));
    }
}

void TConclusaoVenda::EtapasFinais(int aIDVenda)
{
    finance::TRegistraPgtPDV registro;
    EtapaFinal([&] {
        registro.FNaturezaFiscal = FVenda.NaturezaFiscal();
        registro.FTipoVendaFiscal = FVenda.TipoVendaFiscal();
        registro.CarregarParametros();
        registro.FIDVenda = aIDVenda;
        core::PontoDeControle("pagamento.registro.inicio");
        // A money operation as every other: the shift's row waited for in words while another
        // terminal holds it.
        // Booked once: a sale whose payments another road booked (the opening's recovery) keeps those.
        bool registrada = false;
        finance::EmTransacaoDeDinheiro(banco(), [&](db::Transaction& t) { registrada = registro.Registrar(t); });
        if (!registrada)
            TSistemaMensagens::Logar(QStringLiteral("Venda %1: os pagamentos já estavam registrados no caixa.").arg(aIDVenda),
                                     app::TTipoMensagem::tmInfo);
        core::PontoDeControle("pagamento.registro.fim");
    });

    const TClienteRecord cliente = FVenda.Cliente();
    EtapaFinal([&] {
        if (cliente.IDCliente > 0 && !cliente.Documento.isEmpty())
            app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
                TUtilitarios::SQLUpdateVendaIDCliente(t, aIDVenda, cliente.IDCliente, cliente.Documento);
            });
    });

    TVendaFechamento venda;
    EtapaFinal([&] { venda = lerVenda(aIDVenda); });

    EtapaFinal([&] {
        try {
            TModuloPDV& modulo = FVenda.Modulo();
            fiscal::TFiscalNFe& nfe = modulo.FiscalNFe1();
            if (net::TDIVuZize* mail = nfe.MAIL())
                invoices::TEmailNFe::ConfigurarEmail(*mail);
            if (!venda.CPFCNPJCliente.trimmed().isEmpty()) {
                nfe.setDANFE(&modulo.FiscalNFeDANFCeFortes1());
                invoices::TEmailNFe::EnviarEmailNF(banco(), aIDVenda, nfe, true);
            }
            nfe.setDANFE(&modulo.FiscalNFeDANFCeFortes1());
            invoices::TEmailNFe::EnviarEmailNFContador(banco(), aIDVenda, nfe, true);
        } catch (const invoices::EFalhaEmailNFe& erro) {
            TSistemaMensagens::Erro(erro.message(), QStringLiteral("EMAIL"));
        } catch (const std::exception& erro) {
            TSistemaMensagens::Erro(QStringLiteral("Erro ao enviar e-mail da NFC-e: ") + core::messageOf(erro),
                                    QStringLiteral("EMAIL"));
        }
    });

    EtapaFinal([&] {
        app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
            TUtilitarios::SQLUpdatePedidoStatus(t, venda.IDPedido, QStringLiteral("FATURADO"));
        });
    });

    EtapaFinal([&] { FVenda.EncerrarVenda(); });
    // The drawer opens through the receipt printer: a terminal without one has none to open.
    if (!app::SessaoEmpresa().TerminalAtual().PORTAESCPOS.trimmed().isEmpty())
        EtapaFinal([&] { FVenda.AbrirGaveta(); });
}

} // namespace tolv::pos
