/*
 * Settles card instalments (FIN_CARTAO rows) into a bank account and reverses those settlements,
 * one by one or as a lot under a generated document name. A settlement marks its rows paid and
 * books the bank lines inside one transaction, so the two tables move together. A reversal leaves
 * the credit on the statement and books a debit beside it; LiquidoNoBanco then nets the two to
 * tell whether money is still there. Bank lines carry no instalment code and are found again by
 * company, document and history text, which makes those texts part of the logic. Broken rules are
 * raised as TRecusaCartao, many of them from inside the transaction's work.
 */
#include "finance/cartao/BaixaCartao.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "app/utilitarios/MovimentoBanco.h"

#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::finance {

using core::Currency;

namespace {

// One line of the account, ADC 'CREDITO' or 'DEBITO', with the balance before and after it: a
// settlement's credit, or a lot's difference (the fee the acquirer kept, or paid beyond the rows).
void Lancar(db::Transaction& t, const TContextoCaixa& AContexto, int AConta, const QDate& AData,
            const Currency& AValor, const QString& ADC, const QString& ADocumento, const QString& AHistorico)
{
    app::TMovimentoBanco m;
    m.Empresa = AContexto.Empresa;
    m.Conta = AConta;
    m.Data = AData;
    (ADC == QLatin1String("DEBITO") ? m.Debito : m.Credito) = AValor;
    m.DC = ADC;
    m.Documento = ADocumento;
    m.Historico = AHistorico;
    m.Usuario = AContexto.UsuarioID;
    m.Terminal = AContexto.Terminal;
    // The amount is passed positive whichever way the money goes: the direction lies in DC and in
    // which of Debito and Credito was filled. A caller holding a negative difference turns its
    // sign first, as BaixarLote does.
    m.ValorMovimento = AValor;
    app::GravarMovimentoBanco(t, m);
}

// What the account still holds of a settlement: its credit lines less their reversals (the lines of
// the company with ADocumento, and AFiltro with :HISTORICO / :ESTORNO when given).
Currency LiquidoNoBanco(db::Transaction& t, int AEmpresa, const QString& ADocumento, const QString& AHistorico = {})
{
    // Without a history text every line of the document counts, so a lot's difference line is
    // included: a credit of 1000,00 and a fee of 30,00 give 970,00. With a text, just that credit
    // and its reversal count, and other lines sharing the document number stay out.
    db::Query q(t.database(), t,
                QStringLiteral("SELECT SUM(COALESCE(VLR_CREDITO, 0) - COALESCE(VLR_DEBITO, 0)) FROM "
                               "CONTA_CORRENTE_MOVIMENTO WHERE EMPRESA = :EMPRESA AND DOCUMENTO = :DOCUMENTO %1")
                    .arg(AHistorico.isEmpty() ? QString()
                                              : QStringLiteral("AND HISTORICO IN (:HISTORICO, :ESTORNO)")));
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    q.setString(QStringLiteral("DOCUMENTO"), ADocumento);
    // The two parameters exist in the SQL only when the history filter was added, so they are
    // bound under the same condition.
    if (!AHistorico.isEmpty()) {
        q.setString(QStringLiteral("HISTORICO"), AHistorico);
        q.setString(QStringLiteral("ESTORNO"), TBaixaCartao::HistoricoEstorno(AHistorico));
    }
    q.open();
    // SUM over no lines yields one row holding NULL, so a document without bank lines comes out as
    // zero, the same as one fully reversed.
    return q.eof() || q.field(0).isNull() ? Currency() : q.field(0).asCurrency().rounded(2);
}

// The reversal of a settlement: a debit line of today beside its credit, which stays.
void Debitar(db::Transaction& t, const TContextoCaixa& AContexto, int AConta, const Currency& AValor,
             const QString& ADocumento, const QString& AHistoricoCredito)
{
    // The reversal's text must be the one LiquidoNoBanco looks for as :ESTORNO. With another
    // wording the credit would still count as held, and Baixar would refuse to settle the
    // instalment again.
    Lancar(t, AContexto, AConta, QDate::currentDate(), AValor, QStringLiteral("DEBITO"), ADocumento,
           TBaixaCartao::HistoricoEstorno(AHistoricoCredito));
}

// A card row is a payment of its sale: its document carries it, settled or not. It is settled only
// once that document is concluded, read here in the settlement's transaction: a sale still open
// (on the payment screen, set aside, or waiting for SEFAZ; an NF-e not yet issued) may still change
// its payments or compose its document again. A row of no sale is the acquirer's alone.
void ExigirVendaConcluida(db::Transaction& t, int AEmpresa, const QList<int>& ACodigos)
{
    // The query looks for the reason to refuse, so an empty result is the good answer. The inner
    // join drops an instalment without a sale, and a null or blank STATUS counts as open, like
    // 'ABERTO'.
    db::Query q(t.database(), t,
                QStringLiteral("SELECT F.DOCUMENTO, V.CODIGO FROM FIN_CARTAO F JOIN VENDAS V ON V.CODIGO = F.IDVENDA "
                               "WHERE F.CODIGO = :CODIGO AND F.EMPRESA = :EMPRESA "
                               "AND COALESCE(TRIM(V.STATUS), '') IN ('', 'ABERTO')"));
    // The first instalment of an open sale ends the check, so one such row refuses a whole lot.
    // Callers run this before their first update.
    for (const int codigo : ACodigos) {
        q.setInt(QStringLiteral("CODIGO"), codigo);
        q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        q.open();
        if (!q.eof())
            throw TRecusaCartao(TBaixaCartao::TextoVendaEmAberto(q.field(0).isNull() ? QString() : q.field(0).asString().trimmed(),
                                                                 q.field(1).asInt()));
        q.close();
    }
}

} // namespace

QString TBaixaCartao::TextoVendaEmAberto(const QString& ADocumento, int AVenda)
{
    return QStringLiteral("A parcela %1 é da venda %2, que ainda não foi concluída (em pagamento, separada ou aguardando "
                          "a SEFAZ): a parcela só pode ser baixada depois que o documento da venda for emitido. Nada "
                          "foi baixado.")
        .arg(ADocumento)
        .arg(AVenda);
}

// A type of its own lets a caller tell a refused rule, whose text is meant for the operator, from
// other core::Error failures.
TRecusaCartao::TRecusaCartao(const QString& AMensagem) : core::Error(AMensagem) {}

// Deletes the instalments carrying the cancelled-sale mark and returns how many went. AFiltro is
// pasted into the SQL, so it must be a fixed condition containing :CHAVE, with the value passed in
// AChave. The mark must still be on the row at this point: Estornar's update preserves it and may
// run first, while EstornarLote's update overwrites it and has to run afterwards.
int TBaixaCartao::ExcluirDeVendaCancelada(db::Transaction& t, const QString& AFiltro, const QVariant& AChave) const
{
    db::Query d(FBanco, t,
                QStringLiteral("DELETE FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND STATUS_TRANSACAO = :MARCA AND %1")
                    .arg(AFiltro));
    d.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    d.setString(QStringLiteral("MARCA"), QString::fromLatin1(app::kCartaoVendaCancelada));
    d.setParam(QStringLiteral("CHAVE"), AChave);
    return int(d.execute());
}

TBaixaCartao::TBaixaCartao(db::Database& ABanco, TContextoCaixa AContexto)
    : FBanco(ABanco), FContexto(std::move(AContexto))
{
}

// This text is also a search key: Baixar looks for an earlier credit with it and Estornar finds
// the credit to take back. Changing the wording would hide the credits already booked from both.
QString TBaixaCartao::HistoricoBaixa(const QString& ADocumento)
{
    return QStringLiteral("RECEBIMENTO CARTÃO - DOC: ") + ADocumento;
}

QString TBaixaCartao::HistoricoTarifaLote(const QString& ALote)
{
    return QStringLiteral("TARIFA LOTE CARTÃO - %1 - DIFERENÇA ENTRE AS PARCELAS E O RECEBIDO NO BANCO").arg(ALote);
}

// Names the second credit a lot can have, when the bank paid more than the rows. EstornarLote has
// to tell it from the lot's main credit, and does so by the order of the lines, not by this text.
QString TBaixaCartao::HistoricoAjusteLote(const QString& ALote)
{
    return QStringLiteral("AJUSTE LOTE CARTÃO - %1 - RECEBIDO NO BANCO ALÉM DAS PARCELAS").arg(ALote);
}

// Puts a prefix before the full text of the credit: "RECEBIMENTO CARTÃO - DOC: 123" becomes
// "ESTORNO RECEBIMENTO CARTÃO - DOC: 123". The credit and its reversal can thus be matched from
// the credit's text alone.
QString TBaixaCartao::HistoricoEstorno(const QString& AHistoricoCredito)
{
    return QStringLiteral("ESTORNO ") + AHistoricoCredito;
}

QList<QPair<int, QString>> TBaixaCartao::Contas() const
{
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t,
                QStringLiteral("SELECT COALESCE(CODIGO, 1), DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE EMPRESA = "
                               ":EMPRESA ORDER BY CODIGO"));
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    QList<QPair<int, QString>> contas;
    for (q.open(); !q.eof(); q.next())
        contas.append({q.field(0).asInt(), q.field(1).isNull() ? QString() : q.field(1).asString()});
    t.commit();
    return contas;
}

// Reads in a short transaction of its own, so the result is a snapshot that another terminal may
// outdate; the writing methods test QUITADO again in their UPDATE. A code that doesn't exist or
// belongs to another company gives back an unfilled record, which Estornar recognises by Codigo
// not being above zero.
TParcelaCartao TBaixaCartao::Ler(int ACodigo) const
{
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t,
                QStringLiteral("SELECT CODIGO, DOCUMENTO, DATA, VENCIMENTO, VALOR, DESPESAS_CARTAO_VALOR, VALOR_LIQUIDO, "
                               "VALOR_PAGO, QUITADO, DATA_PAGTO, CONTACAIXA, PLANO_CONTAS, HISTORICO, LOTE_DOCUMENTO "
                               "FROM FIN_CARTAO WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    q.open();
    TParcelaCartao p;
    if (!q.eof()) {
        // These three helpers turn a null column into an empty text, a zero amount or an invalid
        // date. The invalid date matters to Baixar, which skips the comparison with the document's
        // date when there is none.
        const auto texto = [&](const char* c) {
            const auto f = q.field(QString::fromLatin1(c));
            return f.isNull() ? QString() : f.asString();
        };
        const auto valor = [&](const char* c) {
            const auto f = q.field(QString::fromLatin1(c));
            return f.isNull() ? Currency() : f.asCurrency();
        };
        const auto data = [&](const char* c) {
            const auto f = q.field(QString::fromLatin1(c));
            return f.isNull() ? QDate() : f.asDate();
        };
        p.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
        p.Documento = texto("DOCUMENTO");
        p.Data = data("DATA");
        p.Vencimento = data("VENCIMENTO");
        p.Valor = valor("VALOR");
        p.Tarifa = valor("DESPESAS_CARTAO_VALOR");
        p.Liquido = valor("VALOR_LIQUIDO");
        p.Pago = valor("VALOR_PAGO");
        p.Quitado = texto("QUITADO");
        p.DataPagto = data("DATA_PAGTO");
        // A null account becomes 0, which Estornar takes as no bank account to debit.
        p.Conta = q.field(QStringLiteral("CONTACAIXA")).isNull() ? 0 : q.field(QStringLiteral("CONTACAIXA")).asInt();
        p.PlanoContas = texto("PLANO_CONTAS");
        p.Historico = texto("HISTORICO");
        p.Lote = texto("LOTE_DOCUMENTO").trimmed();
    }
    t.commit();
    return p;
}

// Net is gross less fee, and the paid amount is overwritten with it: 100,00 with a fee of 3,49
// gives 96,51 in both. A paid amount entered earlier is lost, and a fee equal to or above the
// gross leaves a value that Baixar refuses.
void TBaixaCartao::CalcularLiquido(TParcelaCartao& AParcela)
{
    AParcela.Liquido = (AParcela.Valor - AParcela.Tarifa).rounded(2);
    AParcela.Pago = AParcela.Liquido;
}

const QString TBaixaCartao::PlanoNaoEncontrado = QStringLiteral("Plano de contas não encontrado!");
// Shared by the single settlement and the lot, so both refuse a future date in the same words.
const QString TBaixaCartao::DataFutura = QStringLiteral("A data de pagamento não pode ser superior à data atual.");

// The checks on the record come first and need no database; those that depend on current data run
// inside the transaction. The record may be older than the row, so its Quitado gives just an early
// answer and the UPDATE's own condition decides.
void TBaixaCartao::Baixar(const TParcelaCartao& AParcela) const
{
    if (AParcela.Codigo <= 0)
        throw TRecusaCartao(QStringLiteral("Primeiro você deve localize um documento"));
    if (AParcela.Documento.trimmed().isEmpty())
        throw TRecusaCartao(QStringLiteral("Não há documento para baixar"));
    if (AParcela.Quitado == QLatin1String("SIM"))
        throw TRecusaCartao(QStringLiteral("Documento já foi baixado"));
    if (!AParcela.DataPagto.isValid())
        throw TRecusaCartao(QStringLiteral("Informe a data de pagamento do Documento"));
    // Payment on the document's own day is accepted; only an earlier day is refused. A document
    // without a date skips the test.
    if (AParcela.Data.isValid() && AParcela.Data > AParcela.DataPagto)
        throw TRecusaCartao(QStringLiteral("Data de pagamento não pode ser menor que a data do documento"));
    // Money is booked on the day it reached the bank: a day still to come would put it in the
    // balance before the statement lists it.
    if (AParcela.DataPagto > QDate::currentDate())
        throw TRecusaCartao(DataFutura);
    if (AParcela.Pago <= Currency())
        throw TRecusaCartao(QStringLiteral("Informe o valor pago"));
    if (AParcela.Conta < 1)
        throw TRecusaCartao(QStringLiteral("Selecione uma conta banco para baixa"));

    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cartao, "ALTERAR", "baixar a parcela do cartão");
        ExigirVendaConcluida(t, FContexto.Empresa, {AParcela.Codigo});
        // A blank chart account isn't an error: it is passed as NULL below, and COALESCE keeps the
        // one already on the row. A filled one must exist in the view.
        if (!AParcela.PlanoContas.trimmed().isEmpty()) {
            db::Query p(FBanco, t, QStringLiteral("SELECT COUNT(*) FROM VIEW_PLANOCONTAS WHERE CODIGO_PLANO = :PLANO"));
            p.setString(QStringLiteral("PLANO"), AParcela.PlanoContas.trimmed());
            p.open();
            if (p.field(0).asInt() == 0)
                throw TRecusaCartao(PlanoNaoEncontrado);
        }
        // QUITADO = 'NAO' in the condition is what stops two terminals from settling the same
        // instalment: the second changes no row. The count test after it also refuses a row that
        // was deleted or is of another company.
        db::Query u(FBanco, t,
                    QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'SIM', STATUS_TRANSACAO = 'APROVADA', "
                                   "DATA_ATUALIZACAO = CURRENT_TIMESTAMP, CONTACAIXA = :CONTA, DATA_PAGTO = :DATA_PAGTO, "
                                   "DESPESAS_CARTAO_VALOR = :TARIFA, VALOR_LIQUIDO = :LIQUIDO, VALOR_PAGO = :PAGO, "
                                   "HISTORICO = :HISTORICO, PLANO_CONTAS = COALESCE(:PLANO, PLANO_CONTAS) "
                                   "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA AND QUITADO = 'NAO'"));
        u.setInt(QStringLiteral("CONTA"), AParcela.Conta);
        u.setDate(QStringLiteral("DATA_PAGTO"), AParcela.DataPagto);
        u.setCurrency(QStringLiteral("TARIFA"), AParcela.Tarifa);
        u.setCurrency(QStringLiteral("LIQUIDO"), AParcela.Liquido);
        u.setCurrency(QStringLiteral("PAGO"), AParcela.Pago);
        u.setString(QStringLiteral("HISTORICO"), AParcela.Historico);
        if (AParcela.PlanoContas.trimmed().isEmpty())
            u.setNull(QStringLiteral("PLANO"));
        else
            u.setString(QStringLiteral("PLANO"), AParcela.PlanoContas.trimmed());
        u.setInt(QStringLiteral("CODIGO"), AParcela.Codigo);
        u.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        if (u.execute() != 1)
            throw TRecusaCartao(QStringLiteral("Documento já foi baixado"));

        // a credit reversed before (its reversal line beside it) is no longer there
        if (LiquidoNoBanco(t, FContexto.Empresa, AParcela.Documento, HistoricoBaixa(AParcela.Documento)) > Currency())
            throw TRecusaCartao(QStringLiteral("Já existe lançamento bancário para este documento!"));
        // Booked after the search for an existing credit, because that search uses the same
        // document and text and would find this very line.
        Lancar(t, FContexto, AParcela.Conta, AParcela.DataPagto, AParcela.Liquido, QStringLiteral("CREDITO"),
               AParcela.Documento, HistoricoBaixa(AParcela.Documento));
        return 0;
    });
}

void TBaixaCartao::Estornar(int ACodigo) const
{
    // Read before the update, which clears CONTACAIXA: the debit further down needs the account
    // the money went into.
    const TParcelaCartao p = Ler(ACodigo);
    if (p.Codigo <= 0)
        throw TRecusaCartao(QStringLiteral("Primeiro você deve localizar um documento"));
    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cartao, "EXCLUIR", "estornar a baixa do cartão");
        // The IIF preserves the cancelled-sale mark while other rows go back to 'PENDENTE'. The
        // deletion that follows selects by that mark, so resetting it here would leave the
        // instalment of a cancelled sale open for settlement.
        db::Query u(FBanco, t,
                    QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'NAO', STATUS_TRANSACAO = IIF(STATUS_TRANSACAO = :MARCA, "
                                   "STATUS_TRANSACAO, 'PENDENTE'), DATA_PAGTO = NULL, "
                                   "CONTACAIXA = NULL, VALOR_PAGO = 0, DATA_ATUALIZACAO = CURRENT_TIMESTAMP "
                                   "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA AND QUITADO = 'SIM'"));
        u.setString(QStringLiteral("MARCA"), QString::fromLatin1(app::kCartaoVendaCancelada));
        u.setInt(QStringLiteral("CODIGO"), p.Codigo);
        u.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        if (u.execute() != 1)
            throw TRecusaCartao(QStringLiteral("Documento não está baixado."));
        // Kept only for the money it brought, the instalment of a cancelled sale goes with it.
        ExcluirDeVendaCancelada(t, QStringLiteral("CODIGO = :CHAVE"), p.Codigo);

        // The credit stays on the statement; what it still holds leaves on a reversal line.
        const Currency credito = LiquidoNoBanco(t, FContexto.Empresa, p.Documento, HistoricoBaixa(p.Documento));
        // An instalment settled without an account is just reopened, with no balance test and no
        // bank line.
        if (p.Conta > 0) {
            db::Query s(FBanco, t,
                        QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
            s.setInt(QStringLiteral("CODIGO"), p.Conta);
            s.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
            s.open();
            if (s.eof())
                throw TRecusaCartao(QStringLiteral("Conta corrente não encontrada!"));
            const Currency saldo = s.field(0).isNull() ? Currency() : s.field(0).asCurrency();
            // What the statement still holds under this document and text is what leaves. When no
            // such credit is left or found, the instalment's own net amount is used instead.
            const Currency debito = credito > Currency() ? credito : p.Liquido;
            // The account may be emptied but not overdrawn: a balance of 96,51 covers a debit of
            // 96,51, and 96,50 does not. The row has already been updated by now, so the message's
            // "Nada foi estornado" depends on the throw ending the transaction without a commit.
            if (saldo - debito < Currency())
                throw TRecusaCartao(QStringLiteral("Saldo insuficiente na conta corrente: o estorno da parcela %1 tira R$ %2 "
                                                   "da conta %3, que tem R$ %4. Nada foi estornado.")
                                        .arg(p.Documento.trimmed(), debito.formatBR(2), QString::number(p.Conta),
                                             saldo.rounded(2).formatBR(2)));
            Debitar(t, FContexto, p.Conta, debito, p.Documento, HistoricoBaixa(p.Documento));
        }
        return 0;
    });
}

// The net is worked out from gross and fee, not taken from the stored VALOR_LIQUIDO, which is the
// same rule BaixarLote's UPDATE applies. Rows of 100,00 less 3,00 and 50,00 less 1,50 give 150,00
// gross, 4,50 in fees and 145,50 net.
TSelecaoCartao TBaixaCartao::Somar(const QList<TParcelaCartao>& AParcelas)
{
    TSelecaoCartao s;
    for (const TParcelaCartao& p : AParcelas) {
        ++s.Quantidade;
        s.Bruto = (s.Bruto + p.Valor).rounded(2);
        s.Taxas = (s.Taxas + p.Tarifa).rounded(2);
        s.Liquido = (s.Liquido + p.Valor - p.Tarifa).rounded(2);
    }
    return s;
}

QString TBaixaCartao::PerguntaDiferenca(const Currency& ALiquido, const Currency& ABanco)
{
    // Bank less net, so a shortfall shows as negative: 970,00 received for 1000,00 is -30,00. This
    // is the opposite sign of TLoteCartao::Tarifa.
    const Currency diferenca = ABanco - ALiquido;
    // One cent either way passes without a question, and the empty text tells the caller so; 0,02
    // already asks.
    if (diferenca.abs() <= Currency::fromRaw(100)) // 0,01
        return {};
    return QStringLiteral("ATENÇÃO: Existe diferença de ") + diferenca.formatBR(2) + QStringLiteral("\r\n")
           + QStringLiteral("Valor Líquido Selecionado: ") + ALiquido.formatBR(2) + QStringLiteral("\r\n")
           + QStringLiteral("Valor Informado do Banco: ") + ABanco.formatBR(2) + QStringLiteral("\r\n\r\n")
           + QStringLiteral("Deseja continuar mesmo assim?");
}

TLoteCartao TBaixaCartao::BaixarLote(const QList<int>& ACodigos, const QDate& AData, int AConta,
                                     const Currency& ABanco, const QDateTime& AAgora) const
{
    if (!AData.isValid())
        throw TRecusaCartao(QStringLiteral("Informe a data de pagamento"));
    if (AData > QDate::currentDate())
        throw TRecusaCartao(DataFutura);
    if (AConta < 1)
        throw TRecusaCartao(QStringLiteral("Selecione a conta bancária"));
    if (ABanco <= Currency())
        throw TRecusaCartao(QStringLiteral("Informe o valor recebido no banco"));
    // An empty list has to stop here: the later count test would pass with 0 of 0, and the whole
    // bank amount would be booked as an adjustment.
    if (ACodigos.isEmpty())
        throw TRecusaCartao(QStringLiteral("Erro ao obter códigos dos registros selecionados!"));

    return app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cartao, "ALTERAR", "baixar o lote do cartão");
        TLoteCartao lote;
        lote.Conta = AConta;
        lote.Valor = ABanco;
        // A name no batch of the company has yet: its rows and its credit.
        const QString base = QStringLiteral("LOTE-") + AAgora.toString(QStringLiteral("yyyyMMddHHmmss"));
        // Both tables are searched because a reversal clears LOTE_DOCUMENTO on the rows but leaves
        // the bank lines. Reusing such a name would mix the new lot's money with the reversed
        // one's in LiquidoNoBanco.
        db::Query existe(FBanco, t,
                         QStringLiteral("SELECT (SELECT COUNT(*) FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND "
                                        "LOTE_DOCUMENTO = :LOTE) + (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE "
                                        "EMPRESA = :EMPRESA AND DOCUMENTO = :LOTE) FROM RDB$DATABASE"));
        // The stamp goes down to the second, so a second lot in that second gets the suffix -2,
        // the next -3, until a name is free.
        for (int n = 1;; ++n) {
            lote.Documento = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
            existe.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
            existe.setString(QStringLiteral("LOTE"), lote.Documento);
            existe.open();
            const bool livre = existe.field(0).asInt() == 0;
            existe.close();
            if (livre)
                break;
        }

        ExigirVendaConcluida(t, FContexto.Empresa, ACodigos);
        // Net and paid amounts are computed from the columns as they stand in the table, not from
        // figures the screen held, with a null counted as zero.
        db::Query u(FBanco, t,
                    QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'SIM', STATUS_TRANSACAO = 'APROVADA', DATA_PAGTO = "
                                   ":DATA_PAGTO, DATA_ATUALIZACAO = CURRENT_TIMESTAMP, CONTACAIXA = :CONTACAIXA, "
                                   "LOTE_DOCUMENTO = :LOTE_DOCUMENTO, VALOR_LIQUIDO = COALESCE(VALOR, 0) - "
                                   "COALESCE(DESPESAS_CARTAO_VALOR, 0), VALOR_PAGO = COALESCE(VALOR, 0) - "
                                   "COALESCE(DESPESAS_CARTAO_VALOR, 0) WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO "
                                   "AND QUITADO = 'NAO'"));
        for (const int codigo : ACodigos) {
            u.setDate(QStringLiteral("DATA_PAGTO"), AData);
            u.setInt(QStringLiteral("CONTACAIXA"), AConta);
            u.setString(QStringLiteral("LOTE_DOCUMENTO"), lote.Documento);
            u.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
            u.setInt(QStringLiteral("CODIGO"), codigo);
            lote.Quantidade += int(u.execute());
        }
        // An instalment settled meanwhile adds nothing to the count, and neither does a code
        // listed twice, since its first pass already set QUITADO to 'SIM'. Either way the total
        // falls short and the lot is refused as a whole.
        if (lote.Quantidade != ACodigos.size())
            throw TRecusaCartao(QStringLiteral("Algum registro selecionado já foi baixado. Atualize a lista."));
        // The lot's credit is what its rows received; what the bank took beyond or below it is a
        // line of its own (the acquirer's fee), so the rows, the bank and its lines agree.
        db::Query soma(FBanco, t,
                       QStringLiteral("SELECT COALESCE(SUM(VALOR_PAGO), 0) FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA "
                                      "AND LOTE_DOCUMENTO = :LOTE"));
        soma.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        soma.setString(QStringLiteral("LOTE"), lote.Documento);
        soma.open();
        const Currency parcelas = soma.field(0).asCurrency().rounded(2);
        soma.close();
        // Positive when the bank paid less than the rows. Rows of 1000,00 and 970,00 received give
        // 30,00, booked as a debit; 1010,00 received gives -10,00, booked as a credit of 10,00. In
        // both cases the lot's lines net to the amount the bank paid.
        lote.Tarifa = (parcelas - ABanco).rounded(2);
        // Has to be booked before the difference line: EstornarLote reads the credits by CODIGO
        // and takes the first as the lot's own.
        Lancar(t, FContexto, AConta, AData, parcelas, QStringLiteral("CREDITO"), lote.Documento,
               QStringLiteral("RECEBIMENTO LOTE CARTÃO - %1 Registros").arg(ACodigos.size()));
        if (lote.Tarifa > Currency())
            Lancar(t, FContexto, AConta, AData, lote.Tarifa, QStringLiteral("DEBITO"), lote.Documento,
                   HistoricoTarifaLote(lote.Documento));
        else if (lote.Tarifa < Currency())
            Lancar(t, FContexto, AConta, AData, -lote.Tarifa, QStringLiteral("CREDITO"), lote.Documento,
                   HistoricoAjusteLote(lote.Documento));
        return lote;
    });
}

// Follows the sign of Tarifa set in BaixarLote. The text opens with a line break so it can be
// appended to a message, and is empty when bank and rows agree.
QString TBaixaCartao::TextoDiferencaLote(const TLoteCartao& ALote)
{
    if (ALote.Tarifa > Currency())
        return QStringLiteral("\r\nTarifa lançada no banco (diferença): %1").arg(ALote.Tarifa.formatBR(2));
    if (ALote.Tarifa < Currency())
        return QStringLiteral("\r\nRecebido além das parcelas, lançado no banco: %1").arg((-ALote.Tarifa).formatBR(2));
    return {};
}

// Gives the figures for the reversal question: how many rows carry the lot's name, the net amount
// its bank lines still hold and the account of its first credit. A lot without a credit, or with
// nothing left of it, is refused.
TLoteCartao TBaixaCartao::LerLote(const QString& ALote) const
{
    db::Transaction t(FBanco);
    t.start();
    TLoteCartao lote;
    lote.Documento = ALote;
    db::Query n(FBanco, t,
                QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND LOTE_DOCUMENTO = :LOTE"));
    n.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    n.setString(QStringLiteral("LOTE"), ALote);
    n.open();
    lote.Quantidade = n.field(0).asInt();
    db::Query m(FBanco, t,
                QStringLiteral("SELECT VALOR_MOVIMENTO, CTA_CORRENTE FROM CONTA_CORRENTE_MOVIMENTO WHERE EMPRESA = "
                               ":EMPRESA AND DOCUMENTO = :LOTE AND DC = 'CREDITO' ORDER BY CODIGO"));
    m.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
    m.setString(QStringLiteral("LOTE"), ALote);
    m.open();
    // a batch reversed before keeps its credit beside the reversal line: nothing left to take out;
    // what it holds is its credit with its difference line (the bank amount)
    const Currency liquido = m.eof() ? Currency() : LiquidoNoBanco(t, FContexto.Empresa, ALote);
    const bool achou = liquido > Currency();
    if (achou) {
        lote.Valor = liquido;
        lote.Conta = m.field(1).isNull() ? 0 : m.field(1).asInt();
    }
    // The reading transaction is finished before the refusal is thrown, so both outcomes close it
    // the same way.
    t.commit();
    if (!achou)
        throw TRecusaCartao(QStringLiteral("Movimento bancário não encontrado!"));
    return lote;
}

// Qt's arg replaces every occurrence of the lowest marker, so the one count fills both %1. The
// value shown is the net held at the bank, 970,00 for rows of 1000,00 with a fee of 30,00.
QString TBaixaCartao::PerguntaEstornoLote(const TLoteCartao& ALote)
{
    return QStringLiteral("Este registro faz parte de uma BAIXA EM LOTE com %1 registros.\r\n\r\nPara estornar, TODOS os "
                          "%1 registros serão estornados.\r\nValor total que será removido do banco: %2\r\n\r\nDeseja "
                          "continuar?")
        .arg(ALote.Quantidade)
        .arg(ALote.Valor.formatBR(2));
}

TLoteCartao TBaixaCartao::EstornarLote(const QString& ALote) const
{
    // The lot as the question showed it; what moves is read again under the lot's lock, so a
    // reversal made meanwhile on another terminal is refused here instead of debited twice.
    LerLote(ALote);
    // The record and the history text are built inside the work, so a repeated run starts clean
    // and carries no count or account over from the one before.
    return app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cartao, "EXCLUIR", "estornar o lote do cartão");
        TLoteCartao feito;
        feito.Documento = ALote;
        QString historico;
        {
            db::Query m(FBanco, t,
                        QStringLiteral("SELECT CTA_CORRENTE, HISTORICO FROM CONTA_CORRENTE_MOVIMENTO WHERE "
                                       "EMPRESA = :EMPRESA AND DOCUMENTO = :LOTE AND DC = 'CREDITO' ORDER BY CODIGO WITH LOCK"));
            m.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
            m.setString(QStringLiteral("LOTE"), ALote);
            // the lot's own credit is its first; a credit of its difference comes after it
            for (m.open(); !m.eof(); m.next()) {
                // Skips instead of leaving the loop: Firebird locks the rows of a WITH LOCK query
                // as they are fetched, so the remaining credits must be walked through to be
                // locked too.
                if (!historico.isEmpty())
                    continue;
                feito.Conta = m.field(0).isNull() ? 0 : m.field(0).asInt();
                historico = m.field(1).isNull() ? QString() : m.field(1).asString();
            }
            // what the batch's credit still holds, its reversal (if any) read under the credit's lock
            feito.Valor = LiquidoNoBanco(t, FContexto.Empresa, ALote);
            if (feito.Valor <= Currency())
                throw TRecusaCartao(QStringLiteral("O lote %1 já foi estornado em outro terminal: nada foi alterado. "
                                                   "Atualize a lista.")
                                        .arg(ALote));
        }
        // The lot takes out all it holds; an instalment of a cancelled sale kept only for the
        // money it brought goes with it, the others are open again.
        feito.Quantidade = ExcluirDeVendaCancelada(t, QStringLiteral("LOTE_DOCUMENTO = :CHAVE"), ALote);
        // Runs after the deletion because it sets 'PENDENTE' on the rows left and would wipe the
        // mark the deletion selects by. Clearing LOTE_DOCUMENTO frees the instalments to be
        // settled again, singly or in another lot.
        db::Query u(FBanco, t,
                    QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'NAO', STATUS_TRANSACAO = 'PENDENTE', DATA_PAGTO = NULL, "
                                   "DATA_ATUALIZACAO = CURRENT_TIMESTAMP, CONTACAIXA = NULL, LOTE_DOCUMENTO = NULL, "
                                   "VALOR_PAGO = 0 WHERE EMPRESA = :EMPRESA AND LOTE_DOCUMENTO = :LOTE"));
        u.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        u.setString(QStringLiteral("LOTE"), ALote);
        // Adds the reopened rows to the deleted ones, so the count covers the whole lot.
        feito.Quantidade += int(u.execute());
        // the batch's credit stays on the statement, its money leaves on a reversal line
        if (feito.Conta > 0)
            Debitar(t, FContexto, feito.Conta, feito.Valor, ALote, historico);
        core::PontoDeControle("cartao.lote.estornado");
        return feito;
    });
}

} // namespace tolv::finance
