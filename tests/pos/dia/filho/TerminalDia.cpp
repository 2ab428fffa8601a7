// One terminal of the simulated trading day: a process of its own running the point of sale's and
// the cash services (no window) against the test Firebird server, doing random operations drawn
// from a seed, as a checkout does during a day:
//
//   tolv_terminal_dia <database> <terminal number> <seed> <operations>
//   tolv_terminal_dia <database> <terminal number> abrir <amount>   one shift opening from the
//                                                                    safe: "OK <id>" or "RECUSA <text>"
//
// Operations: shift opening (from the safe), the cash summary (F7) read under both terminal kinds
// and checked against the closing, then the closing, sales of one to four items paid in cash,
// by debit or credit card or by PIX, item removals, sales abandoned before payment, cancellation of
// a concluded sale, withdrawals to the safe and supplies from it, settlement of a store-credit
// title into the shift and its reversal, purchases posted to stock and their reversal; and the
// drawer's own: a bill paid from the drawer (refused when the drawer holds less) and its reversal,
// a sale on store credit over days 0 and 30 (the first instalment taken in cash), and the safe's
// conference of a closed shift.
//
// One line per operation on the standard output ("<n> <operation> OK|RECUSA|FALHA <text>", a
// refusal or failure followed by the first message it showed); the test reads the counts. Refusals
// (a rule said no: no cash, a title taken by another terminal) are part of the day; a failure is a
// fault. An opening the safe can no longer give change for is made without change. The environment carries TOLV_HOME and the server
// (TOLV_TESTE_SERVIDOR and its password, as tests/support/AppDatabase.h reads them).
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/SangriaSuprimento.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "finance/titulos/BaixaTitulo.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "masterdata/EstoqueController.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/fechamento/RelatorioCaixaPDV.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/pagamento/TotaisPagamento.h"
#include "pos/venda/VendaPDV.h"
#include "support/AppDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>

#include <cstdio>
#include <random>

using namespace tolv;
using core::Currency;

namespace {

void linha(int n, const char* operacao, const QString& resultado)
{
    std::printf("%d %s %s\n", n, operacao, resultado.simplified().toUtf8().constData());
    std::fflush(stdout);
}

// The first column of the first row, in a read of its own.
QVariant ler(db::Database& banco, const QString& sql, const QVariantList& valores = {})
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    for (int i = 0; i < valores.size(); ++i)
        q.setParam(QStringLiteral("P%1").arg(i), valores[i]);
    q.open();
    const QVariant v = q.eof() ? QVariant() : q.field(0).asVariant();
    q.close();
    t.commit();
    return v;
}

class Terminal
{
public:
    Terminal(db::Database& banco, int numero, unsigned semente)
        : FBanco(banco), FNumero(numero), FSorte(semente), FVenda(FModulo)
    {
        FContexto = finance::TContextoCaixa::DaSessao();
    }

    // Each operation answers its own questions: an answer one left unused (a question that was
    // not asked) must not answer the next operation's.
    void Operar(int n)
    {
        ui::AutoPresenter mensagens;
        ui::ScopedPresenter escopo{mensagens};
        FMensagens = &mensagens;
        const int caixa = CaixaAberto();
        if (caixa == 0) {
            Abrir(n);
            return;
        }
        if (OperarGaveta(n, caixa))
            return;
        const int sorteio = Sortear(100);
        if (sorteio < 55)
            Vender(n, caixa);
        else if (sorteio < 62)
            CancelarVendaConcluida(n);
        else if (sorteio < 69)
            Sangria(n, caixa, finance::TOperacaoCaixa::Sangria);
        else if (sorteio < 75)
            Sangria(n, caixa, finance::TOperacaoCaixa::Suprimento);
        else if (sorteio < 85)
            Titulo(n, caixa);
        else if (sorteio < 93)
            Compra(n);
        else {
            Resumo(n, caixa);
            Fechar(n, caixa);
        }
    }

    void Iniciar()
    {
        ui::AutoPresenter mensagens;
        ui::ScopedPresenter escopo{mensagens};
        FVenda.GetInformacoes();
    }

private:
    int Sortear(int limite) { return std::uniform_int_distribution<int>(0, limite - 1)(FSorte); }

    int CaixaAberto()
    {
        return ler(FBanco, QStringLiteral("SELECT FIRST 1 ID FROM CAIXA WHERE ID_USUARIO = :P0 AND NOME_TERMINAL = :P1 "
                                          "AND STATUS = 'ABERTO'"),
                   {FContexto.UsuarioID, FContexto.Terminal})
            .toInt();
    }

    // The first message or question the operation showed (a refusal's or failure's reason).
    QString PrimeiraMensagem() const
    {
        QList<ui::AutoPresenter::Shown> vistos = FMensagens->shown(ui::AutoPresenter::Kind::Dialog);
        vistos += FMensagens->shown(ui::AutoPresenter::Kind::Message);
        return vistos.isEmpty() ? QString() : vistos.first().text.simplified().left(200);
    }

    template <typename F>
    void Executar(int n, const char* operacao, F&& trabalho)
    {
        try {
            QString resultado = trabalho();
            if (!resultado.startsWith(QLatin1String("OK")) && !PrimeiraMensagem().isEmpty())
                resultado += QStringLiteral(" (") + PrimeiraMensagem() + QLatin1Char(')');
            linha(n, operacao, resultado);
        } catch (const finance::TRecusaAbertura& e) {
            linha(n, operacao, QStringLiteral("RECUSA ") + e.message());
        } catch (const finance::TRecusaBaixa& e) {
            linha(n, operacao, QStringLiteral("RECUSA ") + e.message());
        } catch (const std::exception& e) {
            // The settlement procedure's own refusals (a title another terminal settled first).
            const QString motivo = finance::TBaixaTitulo::MotivoRecusa(e);
            linha(n, operacao, (motivo.isEmpty() ? QStringLiteral("FALHA ") : QStringLiteral("RECUSA ")) + core::messageOf(e));
        }
    }

    void Abrir(int n)
    {
        Executar(n, "abertura", [&] {
            finance::TDadosAbertura d;
            d.Data = QDate::currentDate();
            d.Valor = Currency(Sortear(4) * 10);
            d.TipoOrigem = finance::TTipoOrigem::Cofre;
            d.IdOrigem = 1;
            finance::TAberturaCaixa abertura(FBanco, FContexto);
            try {
                abertura.Abrir(d);
                return QStringLiteral("OK");
            } catch (const finance::TRecusaAbertura&) {
                if (d.Valor.isZero())
                    throw;
                // The safe no longer holds the change asked for (the other terminals took it): the
                // cashier starts the shift without change, as at a real checkout.
                d.Valor = Currency();
                abertura.Abrir(d);
                return QStringLiteral("OK sem troco");
            }
        });
    }

    void Fechar(int n, int caixa)
    {
        Executar(n, "fechamento", [&] {
            finance::TFechamentoCaixa fechamento(FBanco, FContexto);
            finance::TDadosFechamento d;
            d.IdCaixa = caixa;
            d.DataFechamento = QDate::currentDate();
            d.Resumo = fechamento.CarregarDados(caixa);
            d.SaldoInformado = d.Resumo.SaldoCalculado;
            fechamento.Fechar(d);
            // The sales of a closed shift are the office's to cancel, not the checkout's.
            FConcluidas.clear();
            return QStringLiteral("OK");
        });
    }

    // Before a closing, the cash summary (F7) as the terminal reads it and as it reads it once the
    // terminal was switched to fiscal mid-shift: each time its drawer is, species by species, what
    // the closing counts.
    void Resumo(int n, int caixa)
    {
        Executar(n, "resumo", [&]() -> QString {
            const finance::TResumoCaixa fechamento = finance::TFechamentoCaixa(FBanco, FContexto).CarregarDados(caixa);
            const finance::TTotaisEspecie& e = fechamento.Especies;
            QString diferente;
            for (const char* tipo : {"NAOFISCAL", "FISCAL"}) {
                TrocarTipoTerminal(QLatin1String(tipo));
                db::Transaction t(FBanco);
                t.start();
                const pos::TDadosRelatorioCaixa d =
                    pos::TRelatorioCaixaPDV::Ler(t, {FContexto.Empresa, FContexto.UsuarioID, caixa, QDate::currentDate()});
                t.commit();
                const Currency gaveta = d.Dinheiro + d.CartaoCredito + d.CartaoDebito + d.Prazo + d.Cheque + d.PIX;
                if (gaveta != fechamento.SaldoCalculado || d.CartaoCredito != e.Credito || d.CartaoDebito != e.Debito
                    || d.PIX != e.Pix || d.Cheque != e.Cheques || d.Prazo != e.Prazo)
                    diferente = QStringLiteral("FALHA F7 (%1) com gaveta %2, o fechamento %3")
                                    .arg(QLatin1String(tipo), gaveta.formatBR(2), fechamento.SaldoCalculado.formatBR(2));
            }
            TrocarTipoTerminal(QStringLiteral("NAOFISCAL"));
            return diferente.isEmpty() ? QStringLiteral("OK") : diferente;
        });
    }

    void TrocarTipoTerminal(const QString& tipo)
    {
        db::Transaction t(FBanco);
        t.start();
        db::Query q(FBanco, t, QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = :TIPO WHERE NOME = :NOME"));
        q.setString(QStringLiteral("TIPO"), tipo);
        q.setString(QStringLiteral("NOME"), FContexto.Terminal);
        q.execute();
        t.commit();
        app::SessaoEmpresa().DefinirEmpresaAtiva(FContexto.Empresa);
        app::SessaoEmpresa().DefinirTerminalAtivo(FContexto.Terminal);
    }

    void Vender(int n, int caixa)
    {
        Executar(n, "venda", [&]() -> QString {
            if (const QString recusa = NovaVenda(); !recusa.isEmpty())
                return recusa;
            const int itens = 1 + Sortear(4);
            for (int i = 0; i < itens; ++i)
                if (!FVenda.AdicionarItem(QStringLiteral("P%1").arg(1 + Sortear(5)), QString::number(1 + Sortear(3))))
                    return QStringLiteral("FALHA item %1 recusado").arg(i + 1);
            if (itens > 1 && Sortear(5) == 0) {
                FMensagens->answer(true);
                if (!FVenda.CancelarItem(1))
                    return QStringLiteral("FALHA remoção do item 1");
            }
            if (Sortear(8) == 0) {
                FMensagens->answer(true);
                return FVenda.CancelarVenda() ? QStringLiteral("OK abandonada") : QStringLiteral("FALHA abandono");
            }
            const int forma = Sortear(4);
            pos::TConclusaoVenda conclusao(FVenda);
            conclusao.ExibirPagamento = [forma](pos::TFrmPgtoPDV& tela) {
                pos::TTotaisPagamento& t = tela.Totais();
                const Currency total = t.FValorVenda;
                t.FDinheiro = forma == 0 ? total : Currency();
                t.FDebito = forma == 1 ? total : Currency();
                t.FCredito = forma == 2 ? total : Currency();
                t.FPIX = forma == 3 ? total : Currency();
                t.AtualizarTotais();
                return int(QDialog::Accepted);
            };
            const int codigo = FVenda.CodigoVenda();
            if (!conclusao.ConcluirVenda())
                return QStringLiteral("FALHA fechamento da venda %1").arg(codigo);
            FConcluidas << codigo;
            Q_UNUSED(caixa);
            return QStringLiteral("OK %1").arg(codigo);
        });
    }

    // A new sale, a sale a failed operation left open given up first, as the cashier would (that
    // failure was counted already); empty when it started, else the outcome to report.
    QString NovaVenda()
    {
        FMensagens->answer(true);
        if (FVenda.VendaIniciada() && !FVenda.CancelarVenda())
            return QStringLiteral("FALHA a venda deixada aberta não foi cancelada");
        FMensagens->answer(true);
        if (FVenda.NovaVenda() == pos::TInicioVenda::ivNenhum)
            return QStringLiteral("RECUSA a venda não começou");
        return {};
    }

    void CancelarVendaConcluida(int n)
    {
        if (FConcluidas.isEmpty())
            return;
        const int codigo = FConcluidas.takeAt(Sortear(int(FConcluidas.size())));
        Executar(n, "cancelamento", [&] {
            invoices::TCancelamentoNFCe cancelamento(FBanco, FModulo.FiscalNFe1());
            FMensagens->answer(true);
            return cancelamento.Cancelar(codigo) ? QStringLiteral("OK %1").arg(codigo)
                                                 : QStringLiteral("RECUSA %1").arg(codigo);
        });
    }

    void Sangria(int n, int caixa, finance::TOperacaoCaixa operacao)
    {
        const bool sangria = operacao == finance::TOperacaoCaixa::Sangria;
        Executar(n, sangria ? "sangria" : "suprimento", [&] {
            finance::TSangriaSuprimento servico(FBanco, FContexto);
            finance::TDadosOperacaoCaixa d;
            d.IdCaixa = caixa;
            d.Valor = Currency(1 + Sortear(20));
            d.TipoConta = finance::TTipoOrigem::Cofre;
            d.IdConta = 1;
            FMensagens->answer(false); // a supply that would leave the safe negative is not made
            return servico.Executar(operacao, d) ? QStringLiteral("OK") : QStringLiteral("RECUSA");
        });
    }

    void Titulo(int n, int caixa)
    {
        const int codigo = ler(FBanco, QStringLiteral("SELECT FIRST 1 SKIP %1 CODIGO FROM FIN_CTARECEBER WHERE IDVENDA IS NULL "
                                                      "ORDER BY CODIGO").arg(Sortear(20)))
                               .toInt();
        if (codigo == 0)
            return;
        Executar(n, "titulo", [&] {
            finance::TBaixaTitulo baixa(FBanco, finance::TTipoTitulo::Receber, FContexto);
            finance::TTituloBaixa titulo = baixa.Ler(codigo);
            const auto sim = [](const QString&) { return true; };
            if (titulo.Quitado == QLatin1String("SIM")) {
                baixa.Estornar(titulo, caixa, QStringLiteral("CLIENTE"), sim);
                return QStringLiteral("OK estorno %1").arg(codigo);
            }
            titulo.DataPagto = QDate::currentDate();
            titulo.Valores.ValorPago = titulo.Valores.Valor;
            baixa.Baixar(titulo, finance::TDestinoBaixa::Caixa, caixa, QStringLiteral("CLIENTE"), sim);
            return QStringLiteral("OK baixa %1").arg(codigo);
        });
    }

    void Compra(int n)
    {
        Executar(n, "compra", [&] {
            // A purchase of one product posted to stock, and now and then reversed.
            masterdata::TEstoqueController estoque(FBanco);
            masterdata::TMovimentacaoEstoque m;
            m.ProdutoID = 1 + Sortear(5);
            m.Quantidade = 5;
            m.ValorUnitario = 1;
            m.UsuarioID = FContexto.UsuarioID;
            m.OrigemMovimento = masterdata::TOrigemMovimento::omCompra;
            m.TipoMovimento = masterdata::TTipoMovimento::tmEntrada;
            m.SubtipoMovimento = masterdata::TSubtipoMovimento::stCompra;
            m.Documento = QStringLiteral("ENTRADA-FECHA-%1").arg(n);
            estoque.MovimentarEstoque(m);
            if (Sortear(2) == 0) {
                m.TipoMovimento = masterdata::TTipoMovimento::tmSaida;
                m.SubtipoMovimento = masterdata::TSubtipoMovimento::stDevolucao;
                m.Documento = QStringLiteral("ENTRADA-ESTORNO-%1").arg(n);
                estoque.MovimentarEstoque(m);
                return QStringLiteral("OK estornada");
            }
            return QStringLiteral("OK");
        });
    }

    // Now and then one of the drawer's operations instead of the others; true when one ran.
    bool OperarGaveta(int n, int caixa)
    {
        const int sorteio = Sortear(100);
        if (sorteio < 6)
            PagarDoCaixa(n, caixa);
        else if (sorteio < 12)
            VenderNoCrediario(n);
        else if (sorteio < 15)
            ConferirNoCofre(n);
        else
            return false;
        return true;
    }

    // A bill paid from the drawer (destination CAIXA), or reversed when it was paid already.
    void PagarDoCaixa(int n, int caixa)
    {
        const int codigo = ler(FBanco, QStringLiteral("SELECT FIRST 1 SKIP %1 CODIGO FROM FIN_CTAPAGAR ORDER BY CODIGO")
                                           .arg(Sortear(10)))
                               .toInt();
        if (codigo == 0)
            return;
        Executar(n, "conta", [&] {
            finance::TBaixaTitulo baixa(FBanco, finance::TTipoTitulo::Pagar, FContexto);
            finance::TTituloBaixa titulo = baixa.Ler(codigo);
            const auto sim = [](const QString&) { return true; };
            if (titulo.Quitado == QLatin1String("SIM")) {
                baixa.Estornar(titulo, caixa, {}, sim);
                return QStringLiteral("OK estorno %1").arg(codigo);
            }
            titulo.DataPagto = QDate::currentDate();
            titulo.BancoCaixa = QStringLiteral("CAIXA");
            titulo.Valores.ValorPago = titulo.Valores.Valor;
            baixa.Baixar(titulo, finance::TDestinoBaixa::Caixa, caixa, {}, sim);
            return QStringLiteral("OK pagamento %1").arg(codigo);
        });
    }

    // A sale of one item on store credit over days 0 and 30 (form 50) for customer 1: the first
    // instalment is settled at the counter and taken in cash, as the payment screen tells.
    void VenderNoCrediario(int n)
    {
        Executar(n, "crediario", [&]() -> QString {
            if (const QString recusa = NovaVenda(); !recusa.isEmpty())
                return recusa;
            if (!FVenda.AdicionarItem(QStringLiteral("P%1").arg(1 + Sortear(5)), QString::number(1 + Sortear(3))))
                return QStringLiteral("FALHA item recusado");
            pos::TConclusaoVenda conclusao(FVenda);
            QString recusa;
            conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& tela) {
                db::Transaction t(FBanco);
                t.start();
                db::Query q(FBanco, t, QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 1, ID_FORMAPAGTO = 50 WHERE CODIGO = :C"));
                q.setInt(QStringLiteral("C"), tela.FIDVenda);
                q.execute();
                t.commit();
                pos::TTotaisPagamento& totais = tela.Totais();
                const auto geracao = pos::TParcelamentoPDV::GerarParcelasCrediario(tela.FIDVenda, totais.FValorVenda);
                if (geracao.Resultado != pos::TResultadoParcelas::rpGeradas) {
                    recusa = geracao.Mensagem;
                    return int(QDialog::Rejected);
                }
                totais.ReceberCrediario(pos::TParcelamentoPDV::TotalCrediario(tela.FIDVenda),
                                        pos::TParcelamentoPDV::EntradaCrediario(tela.FIDVenda));
                return int(QDialog::Accepted);
            };
            const int codigo = FVenda.CodigoVenda();
            if (!conclusao.ConcluirVenda())
                return recusa.isEmpty() ? QStringLiteral("FALHA fechamento da venda %1").arg(codigo)
                                        : QStringLiteral("RECUSA ") + recusa;
            FConcluidas << codigo;
            return QStringLiteral("OK %1").arg(codigo);
        });
    }

    // The safe's conference of a closed shift of the company, the counted values as the drawer held
    // them; another terminal conferring it first is a refusal.
    void ConferirNoCofre(int n)
    {
        const int caixa = ler(FBanco, QStringLiteral("SELECT FIRST 1 ID FROM CAIXA WHERE EMPRESA = 1 AND STATUS = 'FECHADO' "
                                                     "AND CONFERIDO_COFRE = 'NAO' ORDER BY ID"))
                              .toInt();
        if (caixa == 0)
            return;
        Executar(n, "conferencia", [&] {
            finance::TConferenciaCaixa conferencia(FBanco, FContexto);
            try {
                if (!conferencia.Iniciar(caixa))
                    return QStringLiteral("RECUSA cofre fechado");
                QList<finance::TValorConferido> contados;
                db::Transaction t(FBanco);
                t.start();
                db::Query q(FBanco, t,
                            QStringLiteral("SELECT CODIGO, VALOR_CAIXA FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :C "
                                           "AND CONFERIDO = 'NAO' AND TIPO_MOVIMENTO IS NULL"));
                q.setInt(QStringLiteral("C"), caixa);
                for (q.open(); !q.eof(); q.next())
                    contados << finance::TValorConferido{q.field(0).asInt(), qMax(q.field(1).asCurrency(), Currency())};
                q.close();
                t.commit();
                conferencia.Confirmar(caixa, contados);
            } catch (const core::Error& e) {
                if (e.message().contains(QLatin1String("não está aguardando conferência")))
                    return QStringLiteral("RECUSA ") + e.message();
                throw;
            }
            return QStringLiteral("OK %1").arg(caixa);
        });
    }

    db::Database& FBanco;
    int FNumero;
    std::mt19937 FSorte;
    finance::TContextoCaixa FContexto;
    ui::AutoPresenter* FMensagens = nullptr; // the running operation's
    pos::TModuloPDV FModulo;
    pos::TVendaPDV FVenda;
    QList<int> FConcluidas;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments().mid(1);
    if (args.size() != 4) {
        std::fprintf(stderr, "uso: tolv_terminal_dia <banco> <terminal> <semente> <operacoes>\n");
        return 2;
    }
    try {
        const int numero = args[1].toInt();
        app::TdmConexao conexao;
        conexao.AssumirConexao(db::Database::attach(test::parametrosNoServidorDeTeste(args[0])));
        masterdata::RegistrarMovimentadorEstoque();
        // The receipts (no printer on these terminals) are not shown.
        app::DefinirVisualizadorPDV([](app::TPosPrinterModelo, const QString&, const QStringList&) {});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA%1").arg(numero, 2, 10, QLatin1Char('0')));
        app::SessaoUsuario().IniciarSessao(10 + numero, QStringLiteral("Operador %1").arg(numero),
                                           QStringLiteral("op%1").arg(numero), 1);
        if (args[2] == QLatin1String("abrir")) {
            finance::TDadosAbertura d;
            d.Data = QDate::currentDate();
            d.Valor = Currency::parse(args[3]);
            d.TipoOrigem = finance::TTipoOrigem::Cofre;
            d.IdOrigem = 1;
            try {
                std::printf("OK %d\n", finance::TAberturaCaixa(conexao.DBConexao(), finance::TContextoCaixa::DaSessao()).Abrir(d));
            } catch (const finance::TRecusaAbertura& e) {
                std::printf("RECUSA %s\n", e.message().simplified().toUtf8().constData());
            }
            return 0;
        }
        Terminal terminal(conexao.DBConexao(), numero, args[2].toUInt() * 1000u + unsigned(numero));
        terminal.Iniciar();
        const int operacoes = args[3].toInt();
        for (int n = 1; n <= operacoes; ++n)
            terminal.Operar(n);
        std::printf("FIM\n");
        return 0;
    } catch (const std::exception& e) {
        std::printf("FALHOU %s\n", core::messageOf(e).toUtf8().constData());
        return 1;
    }
}
