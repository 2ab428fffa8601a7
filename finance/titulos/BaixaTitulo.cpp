/*
 * Settles a payable or receivable title and reverses a settlement, moving the money through a cash
 * shift or a bank account. One class serves both kinds: FTipo picks the table, the person's
 * column, the stored procedure and the rules that differ. Baixar() and Estornar() first check and
 * ask questions, then do their writing inside EmTransacaoDeDinheiro(), where the user's right, the
 * shift's lock and the drawer's cash come before the changes. A broken rule is thrown as
 * TRecusaBaixa, while a declined confirmation returns a result that is not marked Concluida.
 */
#include "finance/titulos/BaixaTitulo.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "finance/titulos/CompraDoTitulo.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

// The two values of ACAO sent to both stored procedures; they are part of that call and cannot be
// reworded on this side alone.
const QString kAcaoBaixar = QStringLiteral("BAIXAR");
const QString kAcaoEstornar = QStringLiteral("ESTORNAR");

} // namespace

// Goes into OBSERVACOES of the cash line that DevolverDoBalcao() inserts. Lines already stored
// keep the text they were written with, so a change here makes old and new ones differ.
const QString TBaixaTitulo::ObservacaoEstornoDoBalcao = QStringLiteral("Parcela recebida no balcão com a venda");

namespace {

QString moeda(Currency AValor) { return core::formatNumber(AValor.toDouble(), 2); }

// A table's name cannot be a bound parameter, so it goes into the SQL through arg(); it comes from
// these two literals and not from input.
QString tabela(TTipoTitulo ATipo)
{
    return ATipo == TTipoTitulo::Pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
}

QString colunaPessoa(TTipoTitulo ATipo)
{
    return ATipo == TTipoTitulo::Pagar ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE");
}

} // namespace

// Campo tells the caller which field the refusal is about; a refusal tied to no single field
// leaves it at its default.
TRecusaBaixa::TRecusaBaixa(const QString& AMensagem, TCampoBaixa ACampo)
    : core::Error(AMensagem), Mensagem(AMensagem), Campo(ACampo)
{
}

TBaixaTitulo::TBaixaTitulo(db::Database& ABanco, TTipoTitulo ATipo, TContextoCaixa AContexto)
    : FBanco(ABanco), FTipo(ATipo), FContexto(std::move(AContexto))
{
}

// Pulls the readable reason out of a database error. A message of the lines "exception 12",
// "E_FINANCEIRO", "Caixa fechado" and "At procedure ..." gives "Caixa fechado". The marker has to
// be a whole line of its own; without it, without a line after it, or for an exception that is not
// a core::Error, the result is empty and the caller has to show the error some other way.
QString TBaixaTitulo::MotivoRecusa(const std::exception& AErro)
{
    const auto* erro = dynamic_cast<const core::Error*>(&AErro);
    if (!erro)
        return {};
    // "exception N" / "E_FINANCEIRO" / the reason / "At procedure ..."
    const QStringList linhas = erro->message().split(QLatin1Char('\n'));
    const int i = linhas.indexOf(QStringLiteral("E_FINANCEIRO"));
    return i >= 0 && i + 1 < linhas.size() ? linhas.at(i + 1).trimmed() : QString();
}

// Document "123" becomes "123-[P]" for a payable and "123-(P)" for a receivable.
// RemoverComplementar() finds the complementary title by this ending, so the title created and the
// one searched for must agree on it.
QString TBaixaTitulo::SufixoComplementar() const
{
    return FTipo == TTipoTitulo::Pagar ? QStringLiteral("-[P]") : QStringLiteral("-(P)");
}

QString TBaixaTitulo::HistoricoBaixa(const QString& ADocumento, const QString& ANomeCliente) const
{
    if (FTipo == TTipoTitulo::Pagar)
        return QStringLiteral("TITULO A PAGAR BAIXADO - DOCUMENTO....: ") + ADocumento;
    return QStringLiteral("TITULO A RECEBER BAIXADO - DOCUMENTO....: ") + ADocumento + QStringLiteral(" - ")
           + ANomeCliente;
}

// Unlike HistoricoBaixa(), a blank customer name is left out together with its " - ", so the text
// does not end in a dangling dash.
QString TBaixaTitulo::HistoricoEstorno(const QString& ADocumento, const QString& ANomeCliente) const
{
    if (FTipo == TTipoTitulo::Pagar)
        return QStringLiteral("ESTORNO DE TITULO A PAGAR - DOCUMENTO....: ") + ADocumento;
    const QString historico = QStringLiteral("ESTORNO DE TITULO A RECEBER - DOCUMENTO....: ") + ADocumento;
    return ANomeCliente.trimmed().isEmpty() ? historico : historico + QStringLiteral(" - ") + ANomeCliente;
}

// Reads within the caller's transaction. A code of 0 or less and a customer that does not exist
// both give an empty name, not an error.
QString TBaixaTitulo::NomeDoCliente(db::Transaction& ATransacao, int ACliente) const
{
    if (ACliente <= 0)
        return {};
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT NOME FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ACliente);
    q.open();
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

// Reads the title in a short transaction of its own. An unknown code, or a title of another
// company, comes back as a default TTituloBaixa without an exception, so the caller has to test
// for it.
TTituloBaixa TBaixaTitulo::Ler(int ACodigo) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        TTituloBaixa titulo;
        // The aliases let one list of fields serve both tables: FORNECEDOR or CLIENTE is read as
        // PESSOA, and a payable selects a typed NULL as VENDEDOR.
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CODIGO, %1 AS PESSOA, %2 AS VENDEDOR, DATA, DOCUMENTO, NOTAFISCAL, "
                                   "PLANO_CONTAS, FORMA_PAGTO, QUITADO, VALOR, DESCONTO, DESCONTOVALOR, "
                                   "DESPESAS_JUROS, DESPESAS_JUROSVALOR, DESPESAS_MULTA, DESPESAS_CARTORIO, "
                                   "DESPESAS_BOLETO, DESPESAS_TOTAL, VALOR_PAGO, DATA_PAGTO, BANCO_CAIXA, "
                                   "CONTA_CREDITO, ID_PLANO_CONTA, HISTORICO, OBSERVACAO FROM %3 "
                                   "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA")
                        .arg(colunaPessoa(FTipo),
                             FTipo == TTipoTitulo::Pagar ? QStringLiteral("CAST(NULL AS INTEGER)")
                                                         : QStringLiteral("VENDEDOR"),
                             tabela(FTipo)));
        q.setInt(QStringLiteral("CODIGO"), ACodigo);
        q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        q.open();
        if (q.eof())
            return titulo;
        auto f = [&](const char* ANome) { return q.field(QString::fromLatin1(ANome)); };
        titulo.Codigo = f("CODIGO").asInt();
        titulo.Pessoa = f("PESSOA").asInt();
        titulo.Vendedor = f("VENDEDOR").asInt();
        titulo.Data = f("DATA").asDate();
        titulo.Documento = f("DOCUMENTO").asString();
        titulo.NotaFiscal = f("NOTAFISCAL").asString();
        titulo.PlanoContas = f("PLANO_CONTAS").asString();
        titulo.FormaPagto = f("FORMA_PAGTO").asInt();
        titulo.Quitado = f("QUITADO").asString();
        TValoresTitulo& v = titulo.Valores;
        v.Valor = f("VALOR").asCurrency();
        v.Desconto = f("DESCONTO").asCurrency();
        v.DescontoValor = f("DESCONTOVALOR").asCurrency();
        v.Juros = f("DESPESAS_JUROS").asCurrency();
        v.JurosValor = f("DESPESAS_JUROSVALOR").asCurrency();
        v.Multa = f("DESPESAS_MULTA").asCurrency();
        v.Cartorio = f("DESPESAS_CARTORIO").asCurrency();
        v.Boleto = f("DESPESAS_BOLETO").asCurrency();
        v.DespesasTotal = f("DESPESAS_TOTAL").asCurrency();
        v.ValorPago = f("VALOR_PAGO").asCurrency();
        titulo.DataPagto = f("DATA_PAGTO").asDate();
        titulo.BancoCaixa = f("BANCO_CAIXA").asString();
        titulo.ContaCredito = f("CONTA_CREDITO").asInt();
        titulo.IdPlanoConta = f("ID_PLANO_CONTA").asInt();
        titulo.Historico = f("HISTORICO").asString();
        titulo.Observacao = f("OBSERVACAO").asString();
        return titulo;
    });
}

// Checks only what ATitulo carries, without reading the database, so its QUITADO may be out of
// date by the time of the write. The order of the tests decides which message the user sees first.
// A payable with nothing paid, or with no bank account, passes here: Baixar() asks about the first
// and refuses the second itself.
void TBaixaTitulo::ChecarBaixa(const TTituloBaixa& ATitulo, TDestinoBaixa ADestino) const
{
    const bool pagar = FTipo == TTipoTitulo::Pagar;
    if (!pagar && ATitulo.Codigo <= 0)
        throw TRecusaBaixa(QStringLiteral("Primeiro você deve localize um documento"));
    if (ATitulo.Documento.trimmed().isEmpty())
        throw TRecusaBaixa(QStringLiteral("não há documento para baixar"));
    if (ATitulo.Quitado == QLatin1String("SIM"))
        throw TRecusaBaixa(QStringLiteral("Documento já foi baixado"));
    if (!ATitulo.DataPagto.isValid())
        throw TRecusaBaixa(QStringLiteral("Informe a data de pagamento do Documento"), TCampoBaixa::DataPagto);
    // Money is booked on the day it changed hands: a day still to come would put it in the bank's
    // balance before its period lists it.
    if (ATitulo.DataPagto > QDate::currentDate())
        throw TRecusaBaixa(QStringLiteral("A data de pagamento não pode ser superior à data atual."),
                           TCampoBaixa::DataPagto);
    if (ATitulo.Valores.Valor <= Currency())
        throw TRecusaBaixa(QStringLiteral("O valor do título deve ser maior que zero."));
    // A negative amount would pay the title by taking money in (or giving it back out).
    if (ATitulo.Valores.ValorPago < Currency())
        throw TRecusaBaixa(QStringLiteral("O valor pago não pode ser negativo."), TCampoBaixa::ValorPago);
    // Stricter rules for money coming in. Zero passed the negative test above but is refused here,
    // and a title without a valid Data skips the comparison of dates.
    if (!pagar) {
        if (ATitulo.Data.isValid() && ATitulo.Data > ATitulo.DataPagto)
            throw TRecusaBaixa(QStringLiteral("Data de pagamento não pode ser menor que a data do documento"),
                               TCampoBaixa::DataPagto);
        if (ATitulo.Valores.ValorPago <= Currency())
            throw TRecusaBaixa(QStringLiteral("Informe o valor pago"), TCampoBaixa::ValorPago);
        if (ADestino == TDestinoBaixa::Banco && ATitulo.ContaCredito < 1)
            throw TRecusaBaixa(QStringLiteral("Informe um conta BANCO"), TCampoBaixa::ContaCredito);
    }
}

// Works in two halves. The first rounds a copy of the title, checks it and puts the questions,
// with no writing transaction open while a dialog waits; the second writes everything in one
// transaction. A no to a confirmation ends the method early, but a no to the complementary
// question still settles the title, only without a new title for the rest.
TResultadoBaixa TBaixaTitulo::Baixar(const TTituloBaixa& ATitulo, TDestinoBaixa ADestino, int ACaixaId,
                                     const QString& ANomeCliente, const TPergunta& APerguntar) const
{
    TResultadoBaixa resultado;
    const bool pagar = FTipo == TTipoTitulo::Pagar;
    // The discount, the interest and the costs as their percentages and amounts give them, whichever
    // the screen computed last; the amount paid as typed. Every amount in whole cents, as the dialog
    // shows it and as the title, the shift and the bank keep it.
    TTituloBaixa titulo = ATitulo;
    // Comes before any comparison, because the checks and the rest of a partial settlement use the
    // amounts it works out.
    CalcularEncargos(titulo.Valores);
    // Rounding before the checks means they judge what will be stored: 0.004 becomes 0.00, and
    // ChecarBaixa() then refuses it on a receivable as no amount paid.
    titulo.Valores.ValorPago = titulo.Valores.ValorPago.rounded(2);
    // A payment from the shift takes its cash out of the drawer.
    const Currency saida = pagar && ADestino == TDestinoBaixa::Caixa ? titulo.Valores.ValorPago : Currency();
    // Only a payable asks for this confirmation; on a no, nothing is checked or refused.
    if (pagar && !APerguntar(QStringLiteral("Contas a Pagar\rDeseja realmente BAIXAR essa parcela?")))
        return resultado;
    ChecarBaixa(titulo, ADestino);
    if (pagar) {
        // A title of a purchase whose supplier cancelled its NF-e (or whose situation SEFAZ could
        // not tell) is not paid unasked, nor by Enter: "Não" is the default answer.
        const QString compra = TCompraDoTitulo(FBanco).PerguntaAntesDePagar(titulo.Codigo);
        if (!compra.isEmpty() && !APerguntar(compra, true))
            return resultado;
        // A payable may be settled with nothing paid, but only after a second yes; a no sends the
        // focus back to the amount.
        if (titulo.Valores.ValorPago <= Currency()
            && !APerguntar(QStringLiteral("Contas a Pagar\rCampo Valor Pago está sem valor, deseja realmente "
                                          "BAIXAR este titulo?"))) {
            resultado.Foco = TCampoBaixa::ValorPago;
            return resultado;
        }
        if (ADestino == TDestinoBaixa::Banco && titulo.ContaCredito < 1)
            throw TRecusaBaixa(QStringLiteral("Selecione um conta BANCo"), TCampoBaixa::ContaCredito);
        // Refused before the complementary question when the drawer plainly lacks the cash; the
        // write checks again under the shift's lock.
        app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { ConferirGaveta(t, ACaixaId, saida, true); });
    }

    // The rest of a partial settlement: what the title owes is its value less the discount plus the
    // interest, the fine and the other costs. A receivable counts its discount as paid (its real
    // value is the value plus the costs); a payable compares what it paid with what it owes, so one
    // paid in full with a discount leaves nothing to complement.
    Currency real = titulo.Valores.Valor.rounded(2);
    Currency pago = titulo.Valores.ValorPago.rounded(2);
    // Take a value of 100, costs of 5, a discount of 10 and 60 paid. A payable owes 100 - 10 + 5 =
    // 95, and 95 - 60 leaves 35. A receivable is worth 100 + 5 = 105 and counts 60 + 10 = 70 as
    // paid, which also leaves 35. Both reach the same rest, but the question below shows different
    // figures: 95 and 60 against 105 and 70.
    if (pagar)
        real = ValorDevido(titulo.Valores).rounded(2);
    else {
        real = (real + titulo.Valores.DespesasTotal).rounded(2);
        pago = (pago + titulo.Valores.DescontoValor.rounded(2)).rounded(2);
    }
    const Currency resto = (real - pago).rounded(2);
    // Holds only for a receivable covered to the cent: in the example, 95 received plus the
    // discount of 10 equals 105. GravarEdicao() then marks it as received; a payable never gets
    // that mark.
    const bool recebido = !pagar && pago == real;

    if (real > pago) {
        const QString texto =
            pagar ? QStringLiteral("Contas a Pagar\r\no Valor pago é menor que o valor real. Deseja gerar uma parcela "
                                   "complementar?\r\n")
                  : QStringLiteral("Contas a Receber\r\no Valor pago é menor que o valor real. \rDeseja gerar uma "
                                   "parcela complementar?\r\n\r\n");
        resultado.Complementar = APerguntar(texto + QStringLiteral("Valor Real.........: ") + moeda(real)
                                            + QStringLiteral("\r\nValor Pago.........: ") + moeda(pago)
                                            + QStringLiteral("\r\nSaldo Complementar.: ") + moeda(resto)
                                            + QStringLiteral("\r\n"));
        // The rest is reported only when a title will be created for it.
        if (resultado.Complementar)
            resultado.Resto = resto;
    }

    // A money operation as every other (TransacaoDinheiro.h): another terminal holding the shift
    // is waited for in words. Another terminal settling the same title at once: this one waits,
    // runs again and finds it settled ("Documento já foi baixado"), with nothing written.
    EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
        // The right is tested inside the transaction, before the first change, so a user without
        // it leaves the title, the shift and the bank untouched.
        ExigirDireitoNaEscrita(t, pagar ? TelaFinanceiro::ContaPagar : TelaFinanceiro::ContaReceber, "ALTERAR",
                               "baixar o título");
        // The lock has to come before ConferirGaveta() below; otherwise another terminal could
        // take cash out between the check and the write.
        if (ADestino == TDestinoBaixa::Caixa)
            TravarCaixa(t, ACaixaId);
        // Settling to a bank needs no shift lock, but the account has to belong to this company.
        if (ADestino == TDestinoBaixa::Banco)
            ConferirConta(t, titulo.ContaCredito);
        // saida is zero unless a payable is paid from the shift, and then this returns at once
        // without looking at the drawer.
        ConferirGaveta(t, ACaixaId, saida, true);
        // The procedure called next receives codes and no amounts, so the edited amounts, date and
        // account have to be in the row before it runs.
        GravarEdicao(t, titulo, recebido);
        // The destination goes to the procedure as the number behind TDestinoBaixa, so reordering
        // that enum would change what the procedure is told.
        ExecutarProcedimento(t, titulo, kAcaoBaixar, int(ADestino), ACaixaId,
                             HistoricoBaixa(titulo.Documento, ANomeCliente));
        if (!resultado.Complementar)
            return;
        // The rest falls due 30 days after the payment, not after the old due date: paid on 10
        // January, it is due on 9 February. The payable's call gets the document with its suffix
        // already added, while the receivable's gets it plain.
        const QDate vencimento = titulo.DataPagto.addDays(30);
        if (pagar)
            app::TUtilitarios::pContasPagarBaixaParcial(
                t, titulo.Pessoa, titulo.Data, vencimento, titulo.NotaFiscal,
                titulo.Documento + SufixoComplementar(), resto.toDouble(), titulo.PlanoContas, titulo.FormaPagto,
                QStringLiteral("Proveniente de um pagamento parcial: ") + titulo.Documento, QStringLiteral("I"),
                titulo.IdPlanoConta, titulo.Codigo);
        else
            app::TUtilitarios::pContasReceberBaixaParcial(t, titulo.Pessoa, titulo.Vendedor, titulo.Data,
                                                          vencimento, titulo.NotaFiscal, titulo.Documento,
                                                          resto.toDouble(), titulo.PlanoContas, titulo.FormaPagto,
                                                          QStringLiteral("I"), titulo.IdPlanoConta, titulo.Codigo);
    });
    // Set only once the transaction has come through. The lambda above changes nothing in
    // resultado, so running it again leaves no trace of the first attempt.
    resultado.Concluida = true;
    return resultado;
}

// Shows where the money will go, asks, and then does the whole reversal in one transaction. The
// cash to give back is worked out from the settlement stored in the database and not from the
// amounts in ATitulo, which may have been edited on the screen.
TResultadoBaixa TBaixaTitulo::Estornar(const TTituloBaixa& ATitulo, int ACaixaId, const QString& ANomeCliente,
                                       const TPergunta& APerguntar) const
{
    TResultadoBaixa resultado;
    const bool pagar = FTipo == TTipoTitulo::Pagar;
    if (!pagar && ATitulo.Codigo <= 0)
        throw TRecusaBaixa(QStringLiteral("Primeiro você deve localize um documento"));
    // A title kept with its cancelled sale: what it received went back with the cancellation.
    if (!pagar && ATitulo.Quitado.trimmed() == QLatin1String("CENCELADO"))
        throw TRecusaBaixa(QStringLiteral("Este título foi cancelado com a sua venda: o que ele recebeu foi devolvido no "
                                          "cancelamento e não há baixa a estornar."));
    // Read before the question so that the user sees the effect on the drawer or the account. This
    // transaction ends before the dialog opens, so the amounts are read again below.
    const QString dinheiro = app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        return TextoDinheiroDoEstorno(t, ATitulo.Codigo, ACaixaId);
    });
    if (!APerguntar((pagar ? QStringLiteral("Conta a Pagar\rConfirma estorno do documento?")
                           : QStringLiteral("Confirma estorno do documento?"))
                    + (dinheiro.isEmpty() ? QString() : QStringLiteral("\r") + dinheiro)))
        return resultado;
    EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
        // A reversal needs the EXCLUIR right, where Baixar() needs ALTERAR.
        ExigirDireitoNaEscrita(t, pagar ? TelaFinanceiro::ContaPagar : TelaFinanceiro::ContaReceber, "EXCLUIR",
                               "estornar a baixa do título");
        // A receivable received into a shift, or at the counter with its sale, gives its cash back
        // out of the user's drawer; a payable paid from a shift takes it back in.
        const bool balcao = !pagar && RecebidoNoBalcao(t, ATitulo.Codigo);
        // This dinheiro is the amount of cash to give back, while the outer one is the text shown.
        // Both it and balcao are read before the procedure runs: they look for a title with
        // QUITADO 'SIM', and a reopened title no longer has that.
        const Currency dinheiro = pagar ? Currency() : DinheiroDoEstorno(t, ATitulo.Codigo);
        // Without an open shift there is no drawer to take the cash from. A payable does not stop
        // here, since its amount is zero.
        if (dinheiro > Currency() && ACaixaId <= 0)
            throw TRecusaBaixa(QStringLiteral("Este documento foi recebido em dinheiro: o estorno devolve R$ %1 do caixa, "
                                              "e não há caixa aberto para este usuário. Abra o caixa e estorne "
                                              "novamente.")
                                   .arg(dinheiro.formatBR(2)));
        // The shift is locked whenever its cash moves, in for a payable it paid or out for a
        // receivable. A settlement through the bank leaves every drawer alone and locks none.
        if (pagar ? PagoPeloCaixa(t, ATitulo.Codigo) : dinheiro > Currency())
            TravarCaixa(t, ACaixaId);
        // Follows the lock, so the balance checked is the one the reversal draws on. The zero of a
        // payable passes straight through.
        ConferirGaveta(t, ACaixaId, dinheiro, false);
        // Done ahead of the other writes, so a complementary title that is already settled refuses
        // the reversal at this point.
        RemoverComplementar(t, ATitulo);
        // The customer is named also where the screen gave no name (the title's own customer).
        const QString historico = HistoricoEstorno(ATitulo.Documento, ANomeCliente.trimmed().isEmpty() && !pagar
                                                                          ? NomeDoCliente(t, ATitulo.Pessoa)
                                                                          : ANomeCliente);
        // Settled at the counter, no settlement line holds its money: the reversal's line is
        // written here; the procedure only reopens the title (its destination 'NAO' moves nothing).
        if (balcao)
            DevolverDoBalcao(t, ATitulo, ACaixaId, historico);
        // The procedure undoes the settlement by the destination recorded in it.
        ExecutarProcedimento(t, ATitulo, kAcaoEstornar, int(TDestinoBaixa::Caixa), ACaixaId, historico);
    });
    resultado.Concluida = true;
    return resultado;
}

void TBaixaTitulo::TravarCaixa(db::Transaction& ATransacao, int ACaixaId) const
{
    // Without a shift the procedure refuses ("Usuário não está com caixa aberto").
    if (ACaixaId <= 0)
        return;
    // CaixaQueRecebe() answers with the shift that would take the money; an answer other than the
    // one asked for means that this shift is closed, and the movement is refused instead of going
    // to a different one.
    if (TGavetaCaixa::CaixaQueRecebe(ATransacao, ACaixaId, {}) != ACaixaId)
        throw TRecusaBaixa(QStringLiteral("O caixa %1 já foi fechado: o que ele contou não muda mais. Nada foi gravado: "
                                          "abra o caixa neste terminal e confirme novamente.")
                               .arg(ACaixaId));
}

void TBaixaTitulo::ConferirConta(db::Transaction& ATransacao, int AConta) const
{
    // A title moves only an account of its own company: another company's balance and statement
    // would take money that is not theirs.
    db::Query q(FBanco, ATransacao, QStringLiteral("SELECT EMPRESA FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), AConta);
    q.open();
    if (q.eof())
        throw TRecusaBaixa(QStringLiteral("Conta corrente não encontrada!"), TCampoBaixa::ContaCredito);
    // An account with no company recorded counts as someone else's and is refused too.
    if (q.field(0).isNull() || q.field(0).asInt() != FContexto.Empresa)
        throw TRecusaBaixa(ContaDeOutraEmpresa(AConta), TCampoBaixa::ContaCredito);
}

QString TBaixaTitulo::ContaDeOutraEmpresa(int AConta)
{
    return QStringLiteral("A conta bancária %1 é de outra empresa: escolha uma conta desta empresa.").arg(AConta);
}

// Turns the drawer's own refusal into a TRecusaBaixa, keeping its message, so the caller handles
// one kind of refusal. Baixar() uses it twice, first as an early warning and then under the lock.
// APagamento adds the advice on other ways to pay, which makes no sense for a reversal.
void TBaixaTitulo::ConferirGaveta(db::Transaction& ATransacao, int ACaixaId, Currency AValor, bool APagamento) const
{
    // Without a shift the procedure refuses ("Usuário não está com caixa aberto").
    if (ACaixaId <= 0 || AValor <= Currency())
        return;
    try {
        TGavetaCaixa::ConferirSaida(ATransacao, ACaixaId, AValor);
    } catch (const TSaldoInsuficienteCaixa& recusa) {
        // A bill the drawer cannot pay may still be paid: from the bank, or after a supply.
        throw TRecusaBaixa(recusa.message()
                               + (APagamento ? QStringLiteral("\r\n\r\nPara pagar este título sem o dinheiro do caixa, "
                                                              "escolha o destino BANCO e a conta bancária de onde o dinheiro "
                                                              "sai; para pagá-lo pelo caixa, faça antes um suprimento do caixa.")
                                             : QString()),
                           TCampoBaixa::ValorPago);
    }
}

// The amount and the destination of a settlement as the database holds them. There is no value for
// a title that is not settled, does not exist or belongs to another company. A NULL amount reads
// as 0 and a NULL destination as an empty text, which the callers treat as the shift's.
std::optional<std::pair<Currency, QString>> TBaixaTitulo::BaixaGravada(db::Transaction& ATransacao, int ACodigo) const
{
    db::Query q(FBanco, ATransacao,
                QStringLiteral("SELECT COALESCE(VALOR_PAGO, 0), COALESCE(BANCO_CAIXA, '') FROM %1 "
                               "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA AND QUITADO = 'SIM'")
                    .arg(tabela(FTipo)));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    q.open();
    if (q.eof())
        return std::nullopt;
    // Trimmed so that padding does not spoil the comparisons with 'BANCO' and 'NAO'.
    return std::pair{q.field(0).asCurrency().rounded(2), q.field(1).asString().trimmed()};
}

// Words for the confirmation in Estornar(), empty when no money moves. A payable of 150 paid from
// the drawer, with shift 7 open, says that 150 go back to the drawer "do caixa 7"; one paid by the
// bank names the account instead. For a receivable the direction is the opposite, and the money
// leaves the drawer or the account.
QString TBaixaTitulo::TextoDinheiroDoEstorno(db::Transaction& ATransacao, int ACodigo, int ACaixaId) const
{
    const auto baixa = BaixaGravada(ATransacao, ACodigo);
    // A title not settled, or settled with nothing paid, has no money to announce.
    if (!baixa || baixa->first <= Currency())
        return {};
    const QString valor = baixa->first.formatBR(2);
    const QString caixa = ACaixaId > 0 ? QStringLiteral("do caixa %1").arg(ACaixaId)
                                       : QStringLiteral("do caixa aberto deste terminal");
    if (FTipo == TTipoTitulo::Pagar) {
        if (baixa->second == QLatin1String("BANCO"))
            return QStringLiteral("O estorno devolve R$ %1 à conta bancária de que foi pago.").arg(valor);
        // A payable settled as 'NAO' took money from nowhere, so none comes back.
        if (baixa->second == QLatin1String("NAO"))
            return {};
        return QStringLiteral("O estorno devolve R$ %1 à gaveta %2.").arg(valor, caixa);
    }
    if (baixa->second == QLatin1String("BANCO"))
        return QStringLiteral("O estorno tira R$ %1 da conta bancária em que foi recebido.").arg(valor);
    // Uses the same rule as the write in Estornar(), so the user is told the amount that the
    // drawer will then be asked for.
    const Currency dinheiro = DinheiroDoEstorno(ATransacao, ACodigo);
    if (dinheiro <= Currency())
        return {};
    return QStringLiteral("Devolva R$ %1 em dinheiro, tirados da gaveta %2.").arg(dinheiro.formatBR(2), caixa);
}

bool TBaixaTitulo::PagoPeloCaixa(db::Transaction& ATransacao, int ACodigo) const
{
    // The reversal undoes the settlement by the destination it recorded; anything but a bank or
    // 'NAO' is the shift's, as the procedure reads it.
    const auto baixa = BaixaGravada(ATransacao, ACodigo);
    // An empty destination also counts as the shift's, so its drawer gets locked. A title that is
    // not settled gives false.
    return baixa && baixa->second != QLatin1String("BANCO") && baixa->second != QLatin1String("NAO");
}

Currency TBaixaTitulo::DinheiroDoEstorno(db::Transaction& ATransacao, int ACodigo) const
{
    // The reversal undoes the settlement by the destination it recorded: 'BANCO' moves no cash (its
    // account does), 'NAO' none unless it was the counter's cash of the sale, anything else is the
    // shift's.
    const auto baixa = BaixaGravada(ATransacao, ACodigo);
    // For a receivable settled with 80, 'BANCO' gives 0 and the shift gives 80; 'NAO' gives 80
    // only if RecebidoNoBalcao() finds the sale's cash, otherwise 0. Payables are kept away by the
    // callers, because the counter test reads only receivables.
    if (!baixa || baixa->second == QLatin1String("BANCO"))
        return {};
    if (baixa->second == QLatin1String("NAO") && !RecebidoNoBalcao(ATransacao, ACodigo))
        return {};
    return baixa->first;
}

// For callers with no transaction open. A payable answers false without a query, since the other
// overload looks only in FIN_CTARECEBER.
bool TBaixaTitulo::RecebidoNoBalcao(int ACodigo) const
{
    if (FTipo != TTipoTitulo::Receber)
        return false;
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return RecebidoNoBalcao(t, ACodigo); });
}

// Does not test FTipo: the caller has to make sure that ACodigo is a receivable, or an unrelated
// title with the same code would be examined.
bool TBaixaTitulo::RecebidoNoBalcao(db::Transaction& ATransacao, int ACodigo) const
{
    // All of these must hold: the title is settled with no destination ('NAO'), is of one of two
    // kinds, was due no later than the day of its sale, and that sale still has an active cash
    // credit that was not reversed. The last condition keeps a title from giving back cash when
    // the sale brought none into a shift, or when that cash was already reversed.
    db::Query q(FBanco, ATransacao,
                QStringLiteral("SELECT 1 FROM FIN_CTARECEBER R JOIN VENDAS V ON V.CODIGO = R.IDVENDA "
                               "WHERE R.CODIGO = :CODIGO AND R.EMPRESA = :EMPRESA AND R.QUITADO = 'SIM' "
                               "AND R.BANCO_CAIXA = 'NAO' AND R.ESPECIE IN ('CREDITOLOJA', 'FBOLETO') "
                               "AND R.VENCIMENTO <= V.EMISSAO AND EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M "
                               "WHERE M.ID_VENDA = V.CODIGO AND M.ESPECIE = 'DINHEIRO' AND M.DC = 'CREDITO' "
                               "AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO')"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    q.open();
    return !q.eof();
}

// Writes the cash line that takes the money of a counter receipt out of the drawer. Estornar()
// calls it before the procedure, while the row still stands as settled, because the amount comes
// from VALOR_PAGO in the table and not from ATitulo.
void TBaixaTitulo::DevolverDoBalcao(db::Transaction& ATransacao, const TTituloBaixa& ATitulo, int ACaixaId,
                                    const QString& AHistorico) const
{
    // The SELECT copies the title's own data into the line, so a code that does not match in this
    // company inserts nothing. The amount goes to VLR_DEBITO with a credit of 0, and day, month
    // and year are those of the reversal, not of the receipt. :ID_CAIXA is used twice, for the
    // shift and for CONTACAIXA.
    db::Query q(FBanco, ATransacao,
                QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                               "HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, ESPECIE, EFETIVADO, STATUS_MOVIMENTO, ESTORNADO, "
                               "ID_USUARIO, DOCUMENTO, CONTACAIXA, PLN_CONTA, MES, ANO, FORMA_PAGTO, ID_VENDA, NOTAFISCAL, "
                               "ID_CLIENTE, NOME_TERMINAL, OBSERVACOES) SELECT :ID_CAIXA, EMPRESA, CURRENT_DATE, "
                               "CURRENT_TIME, 'ESTORNO-RE', :HISTORICO, 'DEBITO', 0, COALESCE(VALOR_PAGO, 0), 'DINHEIRO', 'SIM', "
                               "'ATIVO', 'NAO', :ID_USUARIO, DOCUMENTO, :ID_CAIXA, COALESCE(PLANO_CONTAS, "
                               "CAST(ID_PLANO_CONTA AS VARCHAR(11))), EXTRACT(MONTH FROM CURRENT_DATE), "
                               "EXTRACT(YEAR FROM CURRENT_DATE), FORMA_PAGTO, IDVENDA, NOTAFISCAL, "
                               "IIF(COALESCE(CLIENTE, 0) > 0, CLIENTE, NULL), :TERMINAL, :OBSERVACOES FROM FIN_CTARECEBER "
                               "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    q.setInt(QStringLiteral("ID_CAIXA"), ACaixaId);
    // Cut to 250 characters, as the terminal's name is below, so a long customer name cannot make
    // the text longer than that.
    q.setString(QStringLiteral("HISTORICO"), AHistorico.left(250));
    q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
    q.setString(QStringLiteral("TERMINAL"), FContexto.Terminal.left(250));
    q.setString(QStringLiteral("OBSERVACOES"), ObservacaoEstornoDoBalcao);
    q.setInt(QStringLiteral("CODIGO"), ATitulo.Codigo);
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    q.execute();
}

// Stores what was edited on the screen, but not QUITADO: closing the title is left to the
// procedure that follows. ARecebido adds the received mark to the same UPDATE. The company is part
// of the condition, so a code of another company changes nothing.
void TBaixaTitulo::GravarEdicao(db::Transaction& ATransacao, const TTituloBaixa& ATitulo, bool ARecebido) const
{
    QString sql = QStringLiteral(
        "UPDATE %1 SET DESCONTO = :DESCONTO, DESCONTOVALOR = :DESCONTOVALOR, DESPESAS_JUROS = :DESPESAS_JUROS, "
        "DESPESAS_JUROSVALOR = :DESPESAS_JUROSVALOR, DESPESAS_MULTA = :DESPESAS_MULTA, "
        "DESPESAS_CARTORIO = :DESPESAS_CARTORIO, DESPESAS_BOLETO = :DESPESAS_BOLETO, "
        "DESPESAS_TOTAL = :DESPESAS_TOTAL, VALOR_PAGO = :VALOR_PAGO, DATA_PAGTO = :DATA_PAGTO, "
        "BANCO_CAIXA = :BANCO_CAIXA, CONTA_CREDITO = :CONTA_CREDITO, ID_PLANO_CONTA = :ID_PLANO_CONTA, "
        "HISTORICO = :HISTORICO, OBSERVACAO = :OBSERVACAO%2 WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA")
                      .arg(tabela(FTipo), ARecebido ? QStringLiteral(", STATUS_RECEBIMENTO = 'RECEBIDO'") : QString());
    db::Query q(FBanco, ATransacao, sql);
    const TValoresTitulo& v = ATitulo.Valores;
    q.setCurrency(QStringLiteral("DESCONTO"), v.Desconto);
    q.setCurrency(QStringLiteral("DESCONTOVALOR"), v.DescontoValor);
    q.setCurrency(QStringLiteral("DESPESAS_JUROS"), v.Juros);
    q.setCurrency(QStringLiteral("DESPESAS_JUROSVALOR"), v.JurosValor);
    q.setCurrency(QStringLiteral("DESPESAS_MULTA"), v.Multa);
    q.setCurrency(QStringLiteral("DESPESAS_CARTORIO"), v.Cartorio);
    q.setCurrency(QStringLiteral("DESPESAS_BOLETO"), v.Boleto);
    q.setCurrency(QStringLiteral("DESPESAS_TOTAL"), v.DespesasTotal);
    q.setCurrency(QStringLiteral("VALOR_PAGO"), v.ValorPago);
    q.setDate(QStringLiteral("DATA_PAGTO"), ATitulo.DataPagto);
    q.setString(QStringLiteral("BANCO_CAIXA"), ATitulo.BancoCaixa);
    // A code of 0 or less means none was chosen and is stored as NULL, not as a code that points
    // nowhere; the same goes for the plan account below.
    if (ATitulo.ContaCredito > 0)
        q.setInt(QStringLiteral("CONTA_CREDITO"), ATitulo.ContaCredito);
    else
        q.setNull(QStringLiteral("CONTA_CREDITO"));
    if (ATitulo.IdPlanoConta > 0)
        q.setInt(QStringLiteral("ID_PLANO_CONTA"), ATitulo.IdPlanoConta);
    else
        q.setNull(QStringLiteral("ID_PLANO_CONTA"));
    // An empty text stays NULL, as the data set posts an empty field.
    for (const auto& [nome, texto] : {std::pair{QStringLiteral("HISTORICO"), &ATitulo.Historico},
                                      std::pair{QStringLiteral("OBSERVACAO"), &ATitulo.Observacao}}) {
        if (texto->isEmpty())
            q.setNull(nome);
        else
            q.setString(nome, *texto);
    }
    q.setInt(QStringLiteral("CODIGO"), ATitulo.Codigo);
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    q.execute();
}

// The one place where the settlement and reversal procedures are called; AAcao tells them which of
// the two to do. It runs in the caller's transaction, so the procedure sees the changes made to
// the row just before.
void TBaixaTitulo::ExecutarProcedimento(db::Transaction& ATransacao, const TTituloBaixa& ATitulo,
                                        const QString& AAcao, int ADestino, int ACaixaId,
                                        const QString& AHistorico) const
{
    const bool pagar = FTipo == TTipoTitulo::Pagar;
    // The two procedures take similar values in a different order and under different names: the
    // person is NFORNECEDOR or NCLIENTE, the user ID_USUARIO or NUSUARIO. The arguments are
    // positional, so the order inside the parentheses has to follow each procedure.
    db::Query q(FBanco, ATransacao,
                pagar ? QStringLiteral("EXECUTE PROCEDURE SPCTAPAGAR_MOVTO(:NCODIGO, :NFORNECEDOR, :ACAO, :NEMPRESA, "
                                       ":PAR_CAIXAID, :CAIXA_BANCO, :ID_USUARIO, :TERMINAL, :HISTORICO_BANCO)")
                      : QStringLiteral("EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(:NEMPRESA, :NCODIGO, :NCLIENTE, "
                                       ":ACAO, :PAR_CAIXAID, :CAIXA_BANCO, :TERMINAL, :NUSUARIO, :HISTORICO_BANCO)"));
    q.setInt(QStringLiteral("NCODIGO"), ATitulo.Codigo);
    q.setInt(pagar ? QStringLiteral("NFORNECEDOR") : QStringLiteral("NCLIENTE"), ATitulo.Pessoa);
    q.setString(QStringLiteral("ACAO"), AAcao);
    q.setInt(QStringLiteral("NEMPRESA"), FContexto.Empresa);
    q.setInt(QStringLiteral("PAR_CAIXAID"), ACaixaId);
    q.setInt(QStringLiteral("CAIXA_BANCO"), ADestino);
    q.setInt(pagar ? QStringLiteral("ID_USUARIO") : QStringLiteral("NUSUARIO"), FContexto.UsuarioID);
    q.setString(QStringLiteral("TERMINAL"), FContexto.Terminal);
    q.setString(QStringLiteral("HISTORICO_BANCO"), AHistorico);
    q.execute();
}

// Deletes the title created for the rest of a partial settlement, because the reversed title owes
// its full amount again and the rest would be owed twice. It first refuses if that title has been
// settled, since its money would be left without a title. When there is no complementary title the
// count is 0 and the deletion is still called.
void TBaixaTitulo::RemoverComplementar(db::Transaction& ATransacao, const TTituloBaixa& ATitulo) const
{
    const bool pagar = FTipo == TTipoTitulo::Pagar;
    const QString documento = ATitulo.Documento + SufixoComplementar();
    // Found as the toolbox deletes it: date, supplier or customer (and seller) and document.
    QString filtro = QStringLiteral("EMPRESA = :EMPRESA AND DATA = :DATA AND DOCUMENTO = :DOCUMENTO");
    // A missing customer or seller is looked for with IS NULL, because in SQL "= 0" does not match
    // a NULL.
    if (pagar)
        filtro += QStringLiteral(" AND FORNECEDOR = :PESSOA");
    else
        filtro += (ATitulo.Pessoa > 0 ? QStringLiteral(" AND CLIENTE = :PESSOA") : QStringLiteral(" AND CLIENTE IS NULL"))
                  + (ATitulo.Vendedor > 0 ? QStringLiteral(" AND VENDEDOR = :VENDEDOR")
                                          : QStringLiteral(" AND VENDEDOR IS NULL"));
    db::Query q(FBanco, ATransacao,
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND QUITADO = 'SIM'").arg(tabela(FTipo), filtro));
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    q.setDate(QStringLiteral("DATA"), ATitulo.Data);
    q.setString(QStringLiteral("DOCUMENTO"), documento);
    // The conditions repeat those that built the filter, since a parameter may be set only when
    // its name is in the statement. For a receivable with a customer and no seller, only :PESSOA
    // is set here.
    if (pagar || ATitulo.Pessoa > 0)
        q.setInt(QStringLiteral("PESSOA"), ATitulo.Pessoa);
    if (!pagar && ATitulo.Vendedor > 0)
        q.setInt(QStringLiteral("VENDEDOR"), ATitulo.Vendedor);
    q.open();
    if (q.field(0).asInt64() > 0)
        throw TRecusaBaixa(QStringLiteral("A parcela complementar deste título já foi baixada. Estorne-a antes."));
    // The count is closed before the same transaction goes on to delete from that table.
    q.close();
    // "D" asks for the deletion, where Baixar() passes "I" to create. As there, the payable's call
    // takes the document with the suffix and the receivable's takes it without; mixing the two up
    // would search for a document that does not exist.
    if (pagar)
        app::TUtilitarios::pContasPagarBaixaParcial(ATransacao, ATitulo.Pessoa, ATitulo.Data, {}, {}, documento, 0, {},
                                                    0, {}, QStringLiteral("D"));
    else
        app::TUtilitarios::pContasReceberBaixaParcial(ATransacao, ATitulo.Pessoa, ATitulo.Vendedor, ATitulo.Data, {},
                                                      {}, ATitulo.Documento, 0, {}, 0, QStringLiteral("D"));
}

} // namespace tolv::finance
