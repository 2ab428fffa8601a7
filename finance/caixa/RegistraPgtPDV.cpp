#include "finance/caixa/RegistraPgtPDV.h"

#include "app/banco/LeituraTravada.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/parcelas/QuitacaoParcela.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QStringList>

namespace tolv::finance {

using core::Currency;

namespace {

// The columns of the sale that the recording reads.
struct VendaPaga
{
    int Codigo = 0;
    int Empresa = 0;
    int NumeroNotaFiscal = 0;
    int FormaPagto = 0;
    int Caixa = 0;
    int Cliente = 0;
    QDate Emissao;
    Currency Dinheiro, Debito, Credito, Prazo, Cheque, PIX;
};

VendaPaga lerVenda(db::Transaction& ATransacao, int AIDVenda)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT CODIGO, EMPRESA, NUMERO_NOTAFISCAL, ID_FORMAPAGTO, ID_CAIXA, ID_CLIENTE, EMISSAO, "
                               "VALORDINHEIRO, VALORCARTAODEBITO, VALORCARTAOCREDITO, VALORPRAZO, VALORCHEQUE, VLR_PIX "
                               "FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), AIDVenda);
    q.open();
    if (q.eof())
        throw core::InvalidOperation(QStringLiteral("Venda %1 não encontrada.").arg(AIDVenda));
    VendaPaga v;
    v.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
    v.Empresa = q.field(QStringLiteral("EMPRESA")).asInt();
    v.NumeroNotaFiscal = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInt();
    v.FormaPagto = q.field(QStringLiteral("ID_FORMAPAGTO")).asInt();
    v.Caixa = q.field(QStringLiteral("ID_CAIXA")).asInt();
    v.Cliente = q.field(QStringLiteral("ID_CLIENTE")).asInt();
    v.Emissao = q.field(QStringLiteral("EMISSAO")).asDate();
    v.Dinheiro = q.field(QStringLiteral("VALORDINHEIRO")).asCurrency();
    v.Debito = q.field(QStringLiteral("VALORCARTAODEBITO")).asCurrency();
    v.Credito = q.field(QStringLiteral("VALORCARTAOCREDITO")).asCurrency();
    v.Prazo = q.field(QStringLiteral("VALORPRAZO")).asCurrency();
    v.Cheque = q.field(QStringLiteral("VALORCHEQUE")).asCurrency();
    v.PIX = q.field(QStringLiteral("VLR_PIX")).asCurrency();
    return v;
}

enum ContaPlano { VistaDinheiro, CartaoDebito };

// One species of the shift lines.
struct LinhaEspecie
{
    Currency VendaPaga::*Valor;
    const char* TipoMovimento;
    const char* Nome;
    int Bandeira; // card-kind code, written only when above 0
    int Conta; // which chart account of the parameters
    const char* Sufixo;
};

QString terminal()
{
    return app::SessaoEmpresa().TerminalAtual().NOME;
}

// The sale's shift row locked in ATransacao before any line goes to it: a shift closed from
// another terminal (committed, or committing while this one waits for its row) refuses the lines,
// and a closing that comes after waits for them and then meets them in its totals. Returns the
// shift's terminal: its lines carry it, whichever terminal books them (another terminal's NFC-e
// management, say).
QString travarCaixaAberto(db::Transaction& ATransacao, const VendaPaga& AVenda)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT STATUS, NOME_TERMINAL FROM CAIXA WHERE ID = :ID WITH LOCK"));
    q.setInt(QStringLiteral("ID"), AVenda.Caixa);
    app::AbrirTravando(q);
    if (q.eof() || q.field(0).asString().trimmed() != QLatin1String("ABERTO"))
        throw TCaixaNaoAberto(AVenda.Caixa, AVenda.Codigo);
    const QString nome = q.field(1).isNull() ? QString() : q.field(1).asString().trimmed();
    return nome.isEmpty() ? terminal() : nome;
}

// The concluded sales (StatusConcluidos) of terminal ATerminal that took money and whose payments
// no shift holds: with AFechados, those set aside whose shift closed before they were concluded
// (owed to that shift, booked by the next one opened on the terminal); else also those whose
// shift is still open (a process that died between the document and the recording).
QList<int> vendasNaoRegistradas(db::Transaction& t, const QString& ATerminal, bool AFechados)
{
    db::Query q(t.database(), t,
                QStringLiteral("SELECT V.CODIGO FROM VENDAS V JOIN CAIXA C ON C.ID = V.ID_CAIXA "
                               "WHERE V.NOME_TERMINAL = :TERMINAL AND V.VALORRECEBIDO > 0 AND %1 "
                               "AND V.STATUS IN (:S0, :S1, :S2, :S3) "
                               "AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO) "
                               "ORDER BY V.CODIGO")
                    .arg(AFechados ? QStringLiteral("C.STATUS <> 'ABERTO' AND COALESCE(V.PDV_SEPARADA, 'NAO') = 'SIM'")
                                   : QStringLiteral("(C.STATUS = 'ABERTO' OR COALESCE(V.PDV_SEPARADA, 'NAO') = 'SIM')")));
    q.setString(QStringLiteral("TERMINAL"), ATerminal);
    const QStringList& status = TRegistraPgtPDV::StatusConcluidos();
    for (int i = 0; i < status.size(); ++i)
        q.setString(QStringLiteral("S%1").arg(i), status.at(i));
    QList<int> codigos;
    for (q.open(); !q.eof(); q.next())
        codigos << q.field(0).asInt();
    return codigos;
}

// The store credit's instalment due on the sale's day is the down payment the cashier took with
// the sale's cash (the payment screen puts it there): it is settled here, with that cash booked
// in the same transaction, the NF-e issue's rule. A sale whose cash does not cover it leaves it
// owed: nothing is settled that the drawer did not take.
void quitarEntrada(db::Transaction& ATransacao, const VendaPaga& AVenda, const QDate& APagamento)
{
    const QDate emissao = AVenda.Emissao.isValid() ? AVenda.Emissao : APagamento;
    const Currency entrada = app::EntradaEmAberto(ATransacao, AVenda.Empresa, AVenda.Codigo, emissao);
    if (entrada > Currency() && AVenda.Dinheiro.rounded(2) >= entrada)
        app::QuitarEntrada(ATransacao, AVenda.Empresa, AVenda.Codigo, emissao, APagamento);
}

} // namespace

TCaixaNaoAberto::TCaixaNaoAberto(int AIDCaixa, int AIDVenda)
    : core::Error(QStringLiteral("O caixa %1 não está aberto: os pagamentos da venda %2 não foram registrados nele.")
                      .arg(AIDCaixa)
                      .arg(AIDVenda))
{
}

void TRegistraPgtPDV::CarregarParametros()
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    FUsuario.UsuarioID = app::SessaoUsuario().UsuarioID();
    FParametros.PlanoContas.VendaVistaDinheiro = empresa.PLA_CONTAS_VENDASPADRAO;
    FParametros.PlanoContas.VendaCartaoDebito = empresa.PLA_CONTAS_VENDASPADRAO;
    FParametros.PlanoContas.VendaPIX = empresa.PLA_CONTAS_VENDASPADRAO;
    FParametros.Empresa.IDBancoPIX = empresa.PIX_IDBANCO;
}

QString TRegistraPgtPDV::Origem() const
{
    return FTipoVendaFiscal ? FNaturezaFiscal : QStringLiteral("PDV");
}

bool TRegistraPgtPDV::RegistrarCaixa(db::Transaction& ATransacao)
{
    static const LinhaEspecie especies[] = {
        {&VendaPaga::Dinheiro, "A VISTA", "DINHEIRO", 0, VistaDinheiro, "A VISTA"},
        {&VendaPaga::Debito, "CARTÃO DÉBITO", "C-DEBITO", 1, VistaDinheiro, "CARTÃO DÉBITO"},
        {&VendaPaga::Credito, "CARTÃO CRÉDITO", "C-CREDITO", 2, CartaoDebito, "CARTÃO CRÉDITO"},
        {&VendaPaga::Prazo, "A PRAZO", "PRAZO", 2, CartaoDebito, "A PRAZO"},
        {&VendaPaga::Cheque, "CHEQUE", "CHEQUE", 2, CartaoDebito, "CHEQUE"},
    };
    const VendaPaga venda = lerVenda(ATransacao, FIDVenda);
    const QString terminalDoCaixa = travarCaixaAberto(ATransacao, venda);
    const QDate hoje = QDate::currentDate();
    quitarEntrada(ATransacao, venda, hoje);
    const QString origem = Origem();
    for (const LinhaEspecie& e : especies) {
        const Currency valor = venda.*e.Valor;
        if (valor <= 0)
            continue;
        const QString historico = QStringLiteral("ORIGEM: %1 | CÓDIGO DA VENDA: %2 | TIPO DE MOVIMENTAÇÃO: %3")
                                      .arg(origem)
                                      .arg(venda.Codigo)
                                      .arg(QString::fromUtf8(e.Sufixo));
        const int conta = e.Conta == VistaDinheiro ? FParametros.PlanoContas.VendaVistaDinheiro
                                                          : FParametros.PlanoContas.VendaCartaoDebito;
        app::TUtilitarios::SQLInserirControleCaixa(
            ATransacao, venda.Codigo, venda.NumeroNotaFiscal, venda.Cliente, terminalDoCaixa, FUsuario.UsuarioID, hoje, 0,
            valor.toDouble(), origem, QString::fromUtf8(e.Nome), QStringLiteral("SIM"), conta,
            QString::fromUtf8(e.TipoMovimento), QStringLiteral("CREDITO"), historico, e.Bandeira, venda.Caixa,
            venda.FormaPagto);
        core::PontoDeControle("pagamento.caixa.linha");
    }
    return true;
}

bool TRegistraPgtPDV::Registrar(db::Transaction& ATransacao)
{
    const VendaPaga venda = lerVenda(ATransacao, FIDVenda);
    // Under the shift's lock: whichever road booked the sale first, the others find its lines.
    travarCaixaAberto(ATransacao, venda);
    if (PagamentosRegistrados(ATransacao, FIDVenda))
        return false;
    RegistrarCaixa(ATransacao);
    RegistrarPIX(ATransacao);
    return true;
}

QString TDestinoPagamentos::Texto() const
{
    const auto nome = [this](int ACaixa) {
        return QStringLiteral("caixa nº %1 (terminal %2)").arg(ACaixa).arg(Terminal);
    };
    if (CaixaDaVenda <= 0 && Caixa <= 0)
        return QStringLiteral("A venda não tem caixa: nenhum pagamento foi registrado.");
    if (Caixa <= 0)
        return QStringLiteral("O caixa nº %1 da venda já foi fechado e não há caixa aberto no terminal %2: os pagamentos "
                              "da venda serão registrados no próximo caixa aberto no terminal %2.")
            .arg(CaixaDaVenda)
            .arg(Terminal);
    if (!Agora)
        return QStringLiteral("Os pagamentos da venda já estavam registrados no %1.").arg(nome(Caixa));
    if (Caixa != CaixaDaVenda && CaixaDaVenda > 0)
        return QStringLiteral("O caixa nº %1 da venda já foi fechado: os pagamentos da venda foram registrados no %2.")
            .arg(CaixaDaVenda)
            .arg(nome(Caixa));
    return QStringLiteral("Os pagamentos da venda foram registrados no %1.").arg(nome(Caixa));
}

TDestinoPagamentos TRegistraPgtPDV::RegistrarConcluida(db::Transaction& ATransacao, const TContextoCaixa& AContexto)
{
    const VendaPaga venda = lerVenda(ATransacao, FIDVenda);
    TDestinoPagamentos destino;
    destino.CaixaDaVenda = venda.Caixa;
    destino.Recebido = venda.Dinheiro + venda.Debito + venda.Credito + venda.Prazo + venda.Cheque + venda.PIX > Currency();
    if (venda.Caixa <= 0)
        return destino; // a sale of no shift: no drawer took its money
    {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT COALESCE(V.NOME_TERMINAL, C.NOME_TERMINAL) FROM VENDAS V LEFT JOIN CAIXA C "
                                   "ON C.ID = V.ID_CAIXA WHERE V.CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), FIDVenda);
        q.open();
        destino.Terminal = q.eof() || q.field(0).isNull() ? AContexto.Terminal : q.field(0).asString().trimmed();
    }
    // The drawer that took the money: the sale's shift, else one open now on the sale's terminal.
    TContextoCaixa contexto = AContexto;
    contexto.Terminal = destino.Terminal;
    const int caixa = TGavetaCaixa::CaixaQueRecebe(ATransacao, venda.Caixa, contexto);
    if (PagamentosRegistrados(ATransacao, FIDVenda)) {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT FIRST 1 ID_CAIXA FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :VENDA ORDER BY ID_CAIXA"));
        q.setInt(QStringLiteral("VENDA"), FIDVenda);
        q.open();
        destino.Caixa = q.eof() ? venda.Caixa : q.field(0).asInt();
        return destino;
    }
    if (caixa <= 0)
        return destino; // owed: the next opening on the sale's terminal books them
    if (caixa != venda.Caixa) {
        // The sale joins the shift that holds its payments, so each shift's documents and lines agree.
        db::Query q(ATransacao.database(), ATransacao, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :CAIXA WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CAIXA"), caixa);
        q.setInt(QStringLiteral("CODIGO"), FIDVenda);
        q.execute();
    }
    RegistrarCaixa(ATransacao);
    RegistrarPIX(ATransacao);
    destino.Caixa = caixa;
    destino.Agora = true;
    return destino;
}

bool TRegistraPgtPDV::PagamentosRegistrados(db::Transaction& ATransacao, int AIDVenda)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :VENDA)"));
    q.setInt(QStringLiteral("VENDA"), AIDVenda);
    q.open();
    return !q.eof();
}

const QStringList& TRegistraPgtPDV::StatusConcluidos()
{
    // A denied NFC-e concludes its sale as an authorised one does: the cashier took its money.
    static const QStringList status = {QStringLiteral("TRANSMITIDO"), QStringLiteral("CONTIGENCIA"),
                                       QStringLiteral("FATURADO"), QStringLiteral("DENEGADO")};
    return status;
}

bool TRegistraPgtPDV::RegistrarPIX(db::Transaction& ATransacao)
{
    const VendaPaga venda = lerVenda(ATransacao, FIDVenda);
    if (venda.PIX <= 0)
        return true;
    const QString terminalDoCaixa = travarCaixaAberto(ATransacao, venda);
    const QString origem = Origem();
    const QString historico = QStringLiteral("RECEBIMENTO PIX ORIGEM: %1 | NOTA FISCAL: %2")
                                  .arg(origem)
                                  .arg(venda.NumeroNotaFiscal);
    const QDate hoje = QDate::currentDate();
    app::TUtilitarios::SQLInserirValorBanco(ATransacao, hoje, 0, venda.PIX.toDouble(), QStringLiteral("SIM"),
                                            FParametros.PlanoContas.VendaPIX, QStringLiteral("CREDITO"), historico,
                                            origem + QStringLiteral(": ") + QString::number(venda.Codigo), terminal(),
                                            FParametros.Empresa.IDBancoPIX, FUsuario.UsuarioID, venda.Codigo);
    core::PontoDeControle("pagamento.pix.banco");
    app::TUtilitarios::SQLInserirControleCaixa(
        ATransacao, venda.Codigo, venda.NumeroNotaFiscal, venda.Cliente, terminalDoCaixa, FUsuario.UsuarioID, hoje, 0,
        venda.PIX.toDouble(), origem, QStringLiteral("PIX"), QStringLiteral("SIM"),
        FParametros.PlanoContas.VendaCartaoDebito, QStringLiteral("PIX"), QStringLiteral("CREDITO"), historico, 0,
        venda.Caixa, venda.FormaPagto);
    return true;
}

QStringList TRegistraPgtPDV::RegistrarDevidasNaAbertura(db::Transaction& ATransacao, const TContextoCaixa& AContexto)
{
    TRegistraPgtPDV registro;
    registro.FTipoVendaFiscal = app::SessaoEmpresa().TerminalAtual().PDVTIPOFISCAL == QLatin1String("FISCAL");
    registro.FNaturezaFiscal = app::SessaoEmpresa().DadosEmpresa().SATNFCE.trimmed();
    if (registro.FNaturezaFiscal.isEmpty())
        registro.FNaturezaFiscal = QStringLiteral("NFCE");
    registro.CarregarParametros();
    registro.FUsuario.UsuarioID = AContexto.UsuarioID;
    QStringList registradas;
    for (const int codigo : vendasNaoRegistradas(ATransacao, AContexto.Terminal, true)) {
        registro.FIDVenda = codigo;
        const TDestinoPagamentos destino = registro.RegistrarConcluida(ATransacao, AContexto);
        if (destino.Agora)
            registradas << QStringLiteral("Venda %1: %2").arg(codigo).arg(destino.Texto());
    }
    return registradas;
}

int TRegistraPgtPDV::RegistrarVendasPendentes()
{
    db::Database& banco = app::dmConexao().DBConexao();
    const QList<int> vendas =
        app::EmLeituraPropria(banco, [](db::Transaction& t) { return vendasNaoRegistradas(t, terminal(), false); });
    FRegistros.clear();
    int registradas = 0;
    const TContextoCaixa contexto = TContextoCaixa::DaSessao();
    for (int codigo : vendas) {
        FIDVenda = codigo;
        try {
            TDestinoPagamentos destino;
            EmTransacaoDeDinheiro(banco, [&](db::Transaction& t) { destino = RegistrarConcluida(t, contexto); });
            if (destino.Caixa <= 0) {
                // no shift open here to take them: the next opening books them
                FRegistros << QStringLiteral("Venda %1: %2").arg(codigo).arg(destino.Texto());
                app::TSistemaMensagens::Logar(FRegistros.last(), app::TTipoMensagem::tmAviso, true);
                continue;
            }
            if (!destino.Agora)
                continue; // booked meanwhile by the sale's own closing
            FRegistros << QStringLiteral("Venda %1: %2").arg(codigo).arg(destino.Texto());
        } catch (const TMovimentoConcorrente& recusa) {
            // the shift busy past every attempt: the next opening books it
            FRegistros << QStringLiteral("Venda %1: %2 Os pagamentos da venda serão registrados na próxima abertura.")
                              .arg(codigo)
                              .arg(recusa.message());
            app::TSistemaMensagens::Logar(recusa.message(), app::TTipoMensagem::tmAviso, true);
            continue;
        }
        ++registradas;
        app::TSistemaMensagens::Logar(
            QStringLiteral("Pagamentos da venda %1 registrados no caixa na abertura do PDV (a venda foi concluída sem "
                           "o registro).")
                .arg(codigo),
            app::TTipoMensagem::tmInfo, true);
    }
    return registradas;
}

} // namespace tolv::finance
