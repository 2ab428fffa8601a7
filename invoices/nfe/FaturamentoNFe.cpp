/*
 * Creates, lists, reschedules, deletes and checks the instalments of an NF-e, with store credit
 * kept in FIN_CTARECEBER and cards in FIN_CARTAO. Generation reads the payment form, has a plan
 * made of the sale's total and inserts one row per instalment in a single transaction. When an
 * editor is bound, the form's surcharge and discount first go into the NF-e's items, so that the
 * plan splits the total the NF-e then carries; deletion takes them out again. FValorParcelas and
 * FGerouParcelas remember the last sum and whether it was above zero. Expected refusals come back
 * as a TRetornoFaturamento, not as exceptions.
 */
#include "invoices/nfe/FaturamentoNFe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/parcelas/PlanoParcelas.h"
#include "app/parcelas/QuitacaoParcela.h"
#include "app/utilitarios/Utilitarios.h"
#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/LinhaBanco.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <cmath>

namespace tolv::invoices {

using core::Currency;
using nfe::Inteiro;
using nfe::Texto;
using nfe::Valor;
using nfe::ValorBanco;

const QString TFaturamentoNFe::TituloReceber = QStringLiteral("Contas a Receber");
const QString TFaturamentoNFe::TituloCartao = QStringLiteral("Cartão de Credito ou Debito");
// Also serves as an identity: ConferirTotalParcelas compares a refusal's message with this text to
// tell missing card instalments from a divergence.
const QString TFaturamentoNFe::SemTransacaoCartao = QStringLiteral("Nenhuma transação de cartão encontrada");
const QString TFaturamentoNFe::ParcelasDivergentes =
    QStringLiteral("As parcelas não acompanham o total da NF-e: exclua-as e gere-as novamente.");

namespace {

const QString kSemSaldo = QStringLiteral("Não há saldo disponivel para gerar faturas.");
const QString kSemForma = QStringLiteral("É necessário informar a forma de pagamento");

TRetornoFaturamento Retorno(TRetornoFaturamento::TTipo aTipo, const QString& aMensagem, const QString& aTitulo = {})
{
    TRetornoFaturamento r;
    r.Tipo = aTipo;
    r.Mensagem = aMensagem;
    r.Titulo = aTitulo;
    return r;
}

// Two decimals with a decimal comma, as the divergence texts show them.
QString Decimal(Currency aValor) { return QString::number(aValor.rounded(2).toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Settled instalments are listed too, so a sale whose receivables are all paid still counts as
// having instalments.
const QString kSqlReceber = QStringLiteral("SELECT * FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA "
                                           "AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO') ORDER BY PARCELA");
// Left without an ORDER BY because ParcelasCartao appends one more condition and the order. A row
// with a null QUITADO does not pass the <> test in SQL.
const QString kSqlCartoes = QStringLiteral("SELECT * FROM FIN_CARTAO WHERE EMPRESA=:EMPRESA AND IDVENDA=:IDVENDA AND "
                                           "ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND QUITADO<>'SIM'");

} // namespace

// aEdicao may be null: plans are then made from the caller's row and no item is touched. The
// pointer is kept, so the editor must stay alive while this object uses it.
TFaturamentoNFe::TFaturamentoNFe(db::Database& aBanco, TEdicaoNFe* aEdicao) : FBanco(aBanco), FEdicao(aEdicao) {}

// Asked of the session on each call, so every query here is bound to the company in session at
// that moment.
int TFaturamentoNFe::Empresa() const { return app::SessaoEmpresa().DadosEmpresa().EMPRESA; }

// The comparison is exact, in case and in spaces, which is why TipoPagamento trims what it
// returns.
bool TFaturamentoNFe::EhPrazo(const QString& aTipo)
{
    return aTipo == QLatin1String("FPCREDITOLOJA") || aTipo == QLatin1String("FBOLETO") || aTipo == QLatin1String("FPCHEQUE");
}

bool TFaturamentoNFe::EhCartao(const QString& aTipo)
{
    return aTipo == QLatin1String("FPCARTAODEBITO") || aTipo == QLatin1String("FPCARTAOCREDITO");
}

// Gives the short form that FormasCartao and GerarParcelasCartao take, and an empty string for a
// form that is not a card.
QString TFaturamentoNFe::TipoCartao(const QString& aTipo)
{
    if (aTipo == QLatin1String("FPCARTAODEBITO"))
        return QStringLiteral("DEBITO");
    if (aTipo == QLatin1String("FPCARTAOCREDITO"))
        return QStringLiteral("CREDITO");
    return {};
}

bool TFaturamentoNFe::MostraPagamento(const QString& aTipo) { return EhPrazo(aTipo) || EhCartao(aTipo); }

// Reads the type in a short transaction of its own, from the form the given row names, so a form
// changed in memory but not yet saved is the one that counts.
QString TFaturamentoNFe::TipoPagamento(const db::Row& aVenda) const
{
    app::TTransacaoIniciada t(FBanco);
    const QString tipo = app::TUtilitarios::GetTipoPagamento(*t, Inteiro(aVenda, QStringLiteral("ID_FORMAPAGTO")));
    t.Confirmar();
    return tipo.trimmed();
}

// Deletes the instalments that no longer fit the sale's payment form. Changing from
// FPCARTAOCREDITO to FPCREDITOLOJA deletes the card instalments and keeps the receivables; a form
// that is neither card nor on term clears both kinds.
void TFaturamentoNFe::LimparParcelas(const db::Row& aVenda)
{
    const int venda = Inteiro(aVenda, QStringLiteral("CODIGO"));
    // Without a positive sale code there is nothing to look up, so it leaves before any query.
    if (venda <= 0)
        return;
    const QString tipo = TipoPagamento(aVenda);
    if (!EhCartao(tipo)) {
        // Each kind has its own try, so a failure with the cards is reported and the receivables
        // are still handled. The caller gets no exception from either.
        try {
            // GruposCartao sees only instalments not marked as settled: when all of them are
            // settled, the deletion is not called.
            if (!GruposCartao(venda).isEmpty()) {
                ExcluirParcelasCartao(venda);
                FGerouParcelas = false;
            }
        } catch (const std::exception& erro) {
            app::TSistemaMensagens::Erro(QStringLiteral("Erro ao limpar parcelas de cartão: ") + core::messageOf(erro));
        }
    }
    if (!EhPrazo(tipo)) {
        try {
            if (!ParcelasReceber(venda).isEmpty()) {
                ExcluirParcelasReceber(venda);
                FGerouParcelas = false;
            }
        } catch (const std::exception& erro) {
            app::TSistemaMensagens::Erro(QStringLiteral("Erro ao limpar parcelas a prazo: ") + core::messageOf(erro));
        }
    }
}

// Called when the sale's payment form may have changed: clears the instalments that do not fit it
// and returns the type, so the caller need not query it again.
QString TFaturamentoNFe::AtualizarPagamento(db::Row& aVenda)
{
    const QString tipo = TipoPagamento(aVenda);
    LimparParcelas(aVenda);
    if (!EhCartao(tipo)) {
        // The card data is set to null in the caller's row only; nothing is saved here. It happens
        // even if clearing the instalments failed, since LimparParcelas reports that failure and
        // goes on.
        for (const char* coluna : {"CARTAO_TPINTEGRA", "CARTAO_CNPJ", "CARTAO_TPBANDEIRA", "CARTAO_NUMERO_AUTORIZACAO"})
            aVenda.insert(QLatin1String(coluna), QVariant());
    }
    return tipo;
}

// Reads in a transaction of its own, so it sees what is already committed, not the work of a
// billing transaction still open.
QList<db::Row> TFaturamentoNFe::ParcelasReceber(int aVenda) const
{
    app::TTransacaoIniciada t(FBanco);
    QList<db::Row> linhas = nfe::LerLinhas(*t, kSqlReceber, {{QStringLiteral("EMPRESA"), Empresa()}, {QStringLiteral("IDVENDA"), aVenda}});
    t.Confirmar();
    return linhas;
}

// Gives one row per NSU, brand and form name instead of one per instalment. Three instalments of
// 100.00 under one NSU come back as a single row with QTD_TRANSACOES 3 and VALOR_TOTAL 300.00.
// COUNT skips nulls, so rows without an NSU add to the value but count as 0.
QList<db::Row> TFaturamentoNFe::GruposCartao(int aVenda) const
{
    app::TTransacaoIniciada t(FBanco);
    QList<db::Row> linhas = nfe::LerLinhas(
        *t,
        // A card instalment keeps its brand's fiscal code (IDFISCAL), as the billing writes it.
        QStringLiteral("SELECT C.CARTAO_NSU, COUNT(C.CARTAO_NSU) AS QTD_TRANSACOES, "
                       "COALESCE((SELECT FIRST 1 B.BANDEIRA FROM CAD_BANDEIRACARTAO B WHERE B.IDFISCAL = "
                       "C.CARTAO_BANDEIRA ORDER BY B.ID), 'Bandeira não encontrada') AS NOME_BANDEIRA, "
                       "COALESCE(F.NOME, 'Forma de pagamento não encontrada') AS NOME_FORMA_PAGTO, SUM(C.VALOR) AS VALOR_TOTAL "
                       "FROM FIN_CARTAO C LEFT JOIN CAD_FORMAPAGTO F ON C.FORMA_PAGTO = F.CODIGO "
                       "WHERE C.EMPRESA = :EMPRESA AND C.IDVENDA = :IDVENDA AND C.ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') "
                       "AND C.QUITADO <> 'SIM' GROUP BY C.CARTAO_NSU, C.CARTAO_BANDEIRA, F.NOME ORDER BY C.CARTAO_NSU"),
        {{QStringLiteral("EMPRESA"), Empresa()}, {QStringLiteral("IDVENDA"), aVenda}});
    t.Confirmar();
    return linhas;
}

// Opens one group of GruposCartao into its instalments, with the same company, kind and settlement
// conditions plus the NSU.
QList<db::Row> TFaturamentoNFe::ParcelasCartao(int aVenda, const QString& aNSU) const
{
    app::TTransacaoIniciada t(FBanco);
    QList<db::Row> linhas = nfe::LerLinhas(*t, kSqlCartoes + QStringLiteral(" AND CARTAO_NSU=:CARTAO_NSU ORDER BY PARCELA"),
                                           {{QStringLiteral("EMPRESA"), Empresa()},
                                            {QStringLiteral("IDVENDA"), aVenda},
                                            {QStringLiteral("CARTAO_NSU"), aNSU}});
    t.Confirmar();
    return linhas;
}

// Whatever is not exactly DEBITO, an empty string included, lists the credit forms, the same
// fallback GerarParcelasCartao uses.
QList<db::Row> TFaturamentoNFe::FormasCartao(const QString& aTipoCartao) const
{
    app::TTransacaoIniciada t(FBanco);
    QList<db::Row> linhas = nfe::LerLinhas(
        *t, QStringLiteral("SELECT * FROM CAD_FORMAPAGTO WHERE TIPO_PAGAMENTO = :TIPO order by nome asc"),
        {{QStringLiteral("TIPO"), aTipoCartao == QLatin1String("DEBITO") ? QStringLiteral("FPCARTAODEBITO")
                                                                          : QStringLiteral("FPCARTAOCREDITO")}});
    t.Confirmar();
    return linhas;
}

// GerarParcelasCartao expects the ID of one of these rows, while the instalment stores its
// IDFISCAL.
QList<db::Row> TFaturamentoNFe::Bandeiras() const
{
    app::TTransacaoIniciada t(FBanco);
    QList<db::Row> linhas = nfe::LerLinhas(*t, QStringLiteral("SELECT * FROM CAD_BANDEIRACARTAO order by idfiscal"));
    t.Confirmar();
    return linhas;
}

// The plan of the sale's total by a form, or the message that stops it.
struct TFaturamentoNFe::TPlanoVenda
{
    TRetornoFaturamento Retorno;
    app::TPlanoParcelas Plano;
    // Keeps the form's percentages as read, even when the plan was made with both at zero;
    // PlanoNaNota works out the money amounts from them.
    app::TFormaParcelamento Forma;
};

namespace {

using TPlanoVenda = TFaturamentoNFe::TPlanoVenda;

// The bound editor reads its NF-e again once the billing's transaction has ended, committed or
// rolled back: the row it holds in memory took the totals written in that transaction. Made before
// the transaction, so it acts after it.
class TRelerEdicao
{
public:
    // An editor that holds another sale is ignored: the pointer becomes null and the destructor
    // does nothing.
    TRelerEdicao(TEdicaoNFe* aEdicao, int aVenda) : FEdicao(aEdicao && aEdicao->Codigo() == aVenda ? aEdicao : nullptr) {}
    // A copy would read the NF-e a second time, and perhaps before the transaction had ended.
    TRelerEdicao(const TRelerEdicao&) = delete;
    TRelerEdicao& operator=(const TRelerEdicao&) = delete;
    ~TRelerEdicao()
    {
        if (!FEdicao)
            return;
        // An exception leaving a destructor would end the program, so a failed reading is only
        // reported. The billing's own result stands.
        try {
            FEdicao->Reler();
        } catch (const std::exception& erro) {
            app::TSistemaMensagens::Erro(QStringLiteral("Erro ao ler a NF-e novamente: ") + core::messageOf(erro));
        }
    }

private:
    TEdicaoNFe* FEdicao;
};

// The editor's deletion asks, in its transaction, the user in force with the NF-e list's right it
// works under (none given: the billing clearing what a save changed, asked by the save).
void ExigirDireitoExclusao(db::Transaction& t, const QString& aDireito, const QString& aAcao)
{
    if (!aDireito.isEmpty())
        app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmNotaFiscal"), aDireito, aAcao, QStringLiteral("Emissão de NF-e"));
}

// With aNaNota the NF-e already carries the form's surcharge and discount: the plan splits its
// total as it is.
TPlanoVenda PlanoDaForma(db::Transaction& t, const db::Row& aVenda, int aForma, const QString& aTitulo, bool aNaNota = false)
{
    TPlanoVenda r;
    // A negative total is treated as zero and gets the same no-balance answer.
    Currency total = Valor(aVenda, QStringLiteral("TOTAL_NF")).rounded(2);
    if (total < 0)
        total = 0;
    if (total == 0) {
        r.Retorno = Retorno(TRetornoFaturamento::TTipo::Informacao, kSemSaldo, aTitulo);
        return r;
    }
    // The join gives one row per entry in CAD_FORMAPAGTODIAS with the form's own columns repeated,
    // so the first row is enough for them. A form without day rows returns nothing and leaves the
    // defaults and an empty day list.
    const QList<db::Row> dias = nfe::LerLinhas(
        t,
        QStringLiteral("SELECT A.ACRESCIMO, A.DESCONTO, A.PARCELAMINIMA, A.VENCIMENTO_DIA, A.ARREDONDAR, B.DIAS FROM CAD_FORMAPAGTO A, "
                       "CAD_FORMAPAGTODIAS B WHERE B.CODIGO=A.CODIGO AND A.CODIGO=:FORMAPAGTO ORDER BY A.CODIGO, B.DIAS"),
        {{QStringLiteral("FORMAPAGTO"), aForma}});
    app::TFormaParcelamento forma;
    if (!dias.isEmpty()) {
        forma.Acrescimo = Valor(dias.first(), QStringLiteral("ACRESCIMO"));
        forma.Desconto = Valor(dias.first(), QStringLiteral("DESCONTO"));
        forma.ParcelaMinima = Valor(dias.first(), QStringLiteral("PARCELAMINIMA"));
        forma.VencimentoDia = Inteiro(dias.first(), QStringLiteral("VENCIMENTO_DIA"));
        forma.Centavos = app::CentavosDaForma(dias.first().value(QStringLiteral("ARREDONDAR")).toString());
    }
    for (const db::Row& dia : dias)
        forma.Dias.append(Inteiro(dia, QStringLiteral("DIAS")));
    // The copy must come before the percentages are zeroed below, or the caller would lose them.
    r.Forma = forma;
    // The total already holds the surcharge and the discount, so applying the percentages again
    // would count them twice.
    if (aNaNota)
        forma.Acrescimo = forma.Desconto = Currency();
    r.Plano = app::GerarPlanoParcelas(total, forma, aVenda.value(QStringLiteral("EMISSAO")).toDate());
    // A plan that cannot be used becomes a message in Retorno. Callers must test Retorno before
    // they use the instalments.
    if (r.Plano.Situacao == app::TSituacaoPlano::spSemParcelas)
        r.Retorno = Retorno(TRetornoFaturamento::TTipo::Informacao, app::MensagemSemParcelas(), aTitulo);
    else if (r.Plano.Situacao == app::TSituacaoPlano::spAbaixoMinima)
        r.Retorno = Retorno(TRetornoFaturamento::TTipo::Informacao,
                            app::MensagemParcelaMinima(forma.ParcelaMinima, r.Plano.Parcela), aTitulo);
    return r;
}

} // namespace

// Plans twice when the form has a percentage: first on the NF-e's own total, to learn the
// percentages and catch refusals, then on the total with the adjustment in the items. The editor's
// row replaces aVenda from here on, so the editor is expected to hold the same NF-e.
TFaturamentoNFe::TPlanoVenda TFaturamentoNFe::PlanoNaNota(db::Transaction& t, const db::Row& aVenda, int aForma,
                                                          const QString& aTitulo)
{
    if (!FEdicao)
        return PlanoDaForma(t, aVenda, aForma, aTitulo);
    // Shares left from instalments deleted elsewhere leave first: the form applies to the NF-e's own total.
    if (FEdicao->TemPartesForma())
        FEdicao->AplicarFormaPagamentoNaTransacao(t, {}, {});
    // Taken from the editor and not from aVenda, whose total may still include the shares just
    // removed.
    const db::Row& venda = FEdicao->Venda();
    TPlanoVenda r = PlanoDaForma(t, venda, aForma, aTitulo);
    // A refusal, or a form with neither surcharge nor discount, ends here before a new adjustment
    // is written; the first plan is already the answer.
    if (!r.Retorno.ok() || (r.Forma.Acrescimo.isZero() && r.Forma.Desconto.isZero()))
        return r;
    // The surcharge on the operation's value (the goods less their discount, with the freight,
    // insurance and other charges; the IPI and the ST are taxes on it, not part of the price), then
    // the discount on that, as the plan computes them, in money: the items' other charges and
    // discount, their taxes on them, and the plan of the total the NF-e then carries.
    auto coluna = [&](const char* c) { return Valor(venda, QLatin1String(c)).rounded(2); };
    const Currency operacao = coluna("VALOR_PRODUTOS") - coluna("VLR_DESCONTO") + coluna("VLR_FRETE") + coluna("VLR_SEGURO")
                              + coluna("VLR_DESPESAS_ASSESSORIAS");
    // With goods of 1000.00, a discount of 50.00, freight of 30.00, insurance of 10.00 and other
    // charges of 10.00, the operation is 1000.00. A 10% surcharge gives 100.00, and a 5% discount
    // is taken on 1100.00, giving 55.00.
    const Currency acrescimo = (operacao * r.Forma.Acrescimo / Currency(100)).rounded(2);
    const Currency desconto = ((operacao + acrescimo) * r.Forma.Desconto / Currency(100)).rounded(2);
    // Passes both amounts in one call because each call replaces the shares of the one before.
    FEdicao->AplicarFormaPagamentoNaTransacao(t, acrescimo, desconto);
    return PlanoDaForma(t, FEdicao->Venda(), aForma, aTitulo, true);
}

// Takes the form's share out in the same transaction that deletes the instalments, so the two are
// stored together. Only the bound editor can do it: without one, or with another sale in it, the
// items stay as they are.
void TFaturamentoNFe::TirarAjusteDaNota(db::Transaction& t, int aVenda)
{
    if (FEdicao && FEdicao->Codigo() == aVenda && FEdicao->TemPartesForma())
        FEdicao->AplicarFormaPagamentoNaTransacao(t, {}, {});
}

// Refuses step by step before a transaction is opened, then writes the plan's instalments. An
// answer that is not ok means no instalment was stored; the default one returned at the end means
// success.
TRetornoFaturamento TFaturamentoNFe::GerarParcelasReceber(const db::Row& aVenda)
{
    using T = TRetornoFaturamento::TTipo;
    const int venda = Inteiro(aVenda, QStringLiteral("CODIGO"));
    if (Valor(aVenda, QStringLiteral("TOTAL_NF")).rounded(2) <= 0)
        return Retorno(T::Informacao, kSemSaldo, TituloReceber);
    // Nothing is replaced or added to: existing receivables, paid ones included, must be deleted
    // before new ones can be generated.
    if (!ParcelasReceber(venda).isEmpty())
        return Retorno(T::Aviso, QStringLiteral("Fatura já existe"));
    const int forma = Inteiro(aVenda, QStringLiteral("ID_FORMAPAGTO"));
    if (forma <= 0)
        return Retorno(T::Informacao, kSemForma, TituloReceber);
    const int cliente = Inteiro(aVenda, QStringLiteral("ID_CLIENTE"));
    if (cliente <= 0)
        return Retorno(T::Informacao, QStringLiteral("É necessário informar um cliente"), TituloReceber);

    // The form's share in the NF-e and its instalments are written together, or neither.
    const TRelerEdicao reler(FEdicao, venda);
    app::TTransacaoIniciada t(FBanco);
    const TPlanoVenda plano = PlanoNaNota(*t, aVenda, forma, TituloReceber);
    // Leaving without Confirmar also drops the item shares PlanoNaNota may have written or
    // cleared. The guard then has the editor read the stored state.
    if (!plano.Retorno.ok())
        return plano.Retorno;
    const QDate emissao = aVenda.value(QStringLiteral("EMISSAO")).toDate();
    // Taken once, so that all the instalments of this run carry the same creation time.
    const QDateTime agora = QDateTime::currentDateTime();
    for (const app::TParcelaPlano& parcela : plano.Plano.Parcelas) {
        db::Row r;
        r.insert(QStringLiteral("EMPRESA"), Empresa());
        r.insert(QStringLiteral("IDVENDA"), venda);
        r.insert(QStringLiteral("IDOPERADOR"), app::SessaoUsuario().UsuarioID());
        r.insert(QStringLiteral("CLIENTE"), cliente);
        r.insert(QStringLiteral("NOTAFISCAL"), QString::number(venda));
        r.insert(QStringLiteral("DATA"), emissao);
        r.insert(QStringLiteral("HISTORICO"), QStringLiteral("ORIGEM: NF-e | CÓDIGO DA VENDA: %1").arg(venda));
        r.insert(QStringLiteral("VALOR"), ValorBanco(parcela.Valor));
        // Every instalment is owed until money is booked for it: the one due on the day of issue is
        // settled by the issue, with its cash, in an open drawer.
        const app::TQuitacaoParcela quitacao = app::QuitacaoParcela(parcela, emissao, false);
        // Balance, amount paid, date, cash account and settled mark all come from the same
        // QuitacaoParcela result, which keeps them consistent with each other.
        r.insert(QStringLiteral("VALOR_SALDO"), ValorBanco(quitacao.Saldo));
        r.insert(QStringLiteral("VALOR_PAGO"), ValorBanco(quitacao.ValorPago));
        // The column is left out of the insert when there is no payment date.
        if (quitacao.DataPagto.isValid())
            r.insert(QStringLiteral("DATA_PAGTO"), quitacao.DataPagto);
        r.insert(QStringLiteral("BANCO_CAIXA"), quitacao.BancoCaixa);
        r.insert(QStringLiteral("FORMA_PAGTO"), forma);
        r.insert(QStringLiteral("VENDEDOR"), aVenda.value(QStringLiteral("ID_VENDEDOR")));
        r.insert(QStringLiteral("PARCELA"), parcela.Numero);
        r.insert(QStringLiteral("DOCUMENTO"), app::DocumentoParcela(venda, parcela.Numero));
        r.insert(QStringLiteral("VENCIMENTO"), parcela.Vencimento);
        r.insert(QStringLiteral("QUITADO"), quitacao.Quitado);
        // Fixed for boleto and cheque forms too. ParcelasReceber filters on this value, so another
        // one outside its list would hide the rows from the listing, the duplicate check and the
        // validation.
        r.insert(QStringLiteral("ESPECIE"), QStringLiteral("CREDITOLOJA"));
        r.insert(QStringLiteral("TIPO"), QStringLiteral("RECEBER"));
        r.insert(QStringLiteral("DATA_CRIACAO"), agora);
        r.insert(QStringLiteral("DATA_ATUALIZACAO"), agora);
        nfe::InserirLinha(*t, QStringLiteral("FIN_CTARECEBER"), r);
    }
    t.Confirmar();
    // Reads the rows back after the commit, so the remembered sum is the stored one and not the
    // planned one.
    SomarParcelas(ParcelasReceber(venda));
    return {};
}

// The plan follows aFormaCartao, the form chosen for the card, and not the form in the sale's row.
// Apart from that the path is that of GerarParcelasReceber, with the instalments written as not
// settled.
TRetornoFaturamento TFaturamentoNFe::GerarParcelasCartao(const db::Row& aVenda, int aFormaCartao, const QString& aTipoCartao,
                                                         int aBandeira, const QString& aNSU)
{
    using T = TRetornoFaturamento::TTipo;
    const int venda = Inteiro(aVenda, QStringLiteral("CODIGO"));
    QList<db::Row> existentes;
    for (const db::Row& grupo : GruposCartao(venda))
        existentes << grupo;
    Currency soma;
    for (const db::Row& grupo : existentes)
        soma += Valor(grupo, QStringLiteral("VALOR_TOTAL"));
    // Both fields are refreshed before the checks, so they describe the existing instalments even
    // when the call is refused just below.
    FValorParcelas = soma;
    FGerouParcelas = soma > 0;
    // One unsettled card group of the sale is enough to refuse, whatever its NSU or brand.
    if (!existentes.isEmpty())
        return Retorno(T::Informacao, QStringLiteral("Já foi gerado a parcela para esse cartão."), TituloCartao);
    if (aFormaCartao <= 0)
        return Retorno(T::Informacao, kSemForma, TituloCartao);

    const TRelerEdicao reler(FEdicao, venda);
    app::TTransacaoIniciada t(FBanco);
    const TPlanoVenda plano = PlanoNaNota(*t, aVenda, aFormaCartao, TituloCartao);
    if (!plano.Retorno.ok())
        return plano.Retorno;
    // Turns the brand's ID into the fiscal code that the instalment stores. An unknown ID does not
    // stop the billing: the column is stored as null, and GruposCartao then shows its text for a
    // brand not found.
    const db::Row bandeira = nfe::LerLinha(*t, QStringLiteral("SELECT IDFISCAL FROM CAD_BANDEIRACARTAO WHERE ID = :ID"),
                                           {{QStringLiteral("ID"), aBandeira}});
    // Anything but DEBITO becomes CREDITO, so TIPO_CARTAO and ESPECIE below can only take values
    // the card queries look for.
    const QString tipo = aTipoCartao == QLatin1String("DEBITO") ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO");
    const QDateTime agora = QDateTime::currentDateTime();
    for (const app::TParcelaPlano& parcela : plano.Plano.Parcelas) {
        db::Row r;
        r.insert(QStringLiteral("EMPRESA"), Empresa());
        r.insert(QStringLiteral("IDVENDA"), venda);
        r.insert(QStringLiteral("IDOPERADOR"), app::SessaoUsuario().UsuarioID());
        r.insert(QStringLiteral("VALOR"), ValorBanco(parcela.Valor));
        r.insert(QStringLiteral("FORMA_PAGTO"), aFormaCartao);
        r.insert(QStringLiteral("PARCELA"), parcela.Numero);
        r.insert(QStringLiteral("VENCIMENTO"), parcela.Vencimento);
        r.insert(QStringLiteral("TIPO"), QStringLiteral("RECEBER"));
        r.insert(QStringLiteral("TIPO_CARTAO"), tipo);
        r.insert(QStringLiteral("DATA_CRIACAO"), agora);
        r.insert(QStringLiteral("DATA_ATUALIZACAO"), agora);
        // Has to be written out: the card queries test QUITADO <> 'SIM', which a null would not
        // pass, and the instalment would not be listed.
        r.insert(QStringLiteral("QUITADO"), QStringLiteral("NAO"));
        r.insert(QStringLiteral("ESPECIE"), tipo == QLatin1String("DEBITO") ? QStringLiteral("CARTAO DEBITO") : QStringLiteral("CARTAO CREDITO"));
        // All the instalments share one NSU, which is what lets GruposCartao show them as a single
        // card payment.
        r.insert(QStringLiteral("CARTAO_NSU"), aNSU);
        r.insert(QStringLiteral("CARTAO_BANDEIRA"), bandeira.isEmpty() ? QVariant() : bandeira.value(QStringLiteral("IDFISCAL")));
        r.insert(QStringLiteral("DOCUMENTO"), app::DocumentoParcela(venda, parcela.Numero));
        r.insert(QStringLiteral("VENDEDOR"), aVenda.value(QStringLiteral("ID_VENDEDOR")));
        r.insert(QStringLiteral("CLIENTE"), aVenda.value(QStringLiteral("ID_CLIENTE")));
        r.insert(QStringLiteral("NOTAFISCAL"), QString::number(Inteiro(aVenda, QStringLiteral("NUMERO_NOTAFISCAL"))));
        r.insert(QStringLiteral("DATA"), aVenda.value(QStringLiteral("EMISSAO")));
        r.insert(QStringLiteral("HISTORICO"), QStringLiteral("ORIGEM: NF-e | CÓDIGO DA VENDA: %1").arg(venda));
        nfe::InserirLinha(*t, QStringLiteral("FIN_CARTAO"), r);
    }
    t.Confirmar();
    Currency total;
    for (const db::Row& grupo : GruposCartao(venda))
        total += Valor(grupo, QStringLiteral("VALOR_TOTAL"));
    FValorParcelas = total;
    FGerouParcelas = total > 0;
    return {};
}

// Changes state besides returning the sum: FValorParcelas and FGerouParcelas follow the given
// rows. An empty list sets them to zero and false.
Currency TFaturamentoNFe::SomarParcelas(const QList<db::Row>& aParcelas)
{
    Currency soma;
    for (const db::Row& parcela : aParcelas)
        soma += Valor(parcela, QStringLiteral("VALOR"));
    FValorParcelas = soma;
    FGerouParcelas = soma > 0;
    return soma;
}

namespace {

// Shared by both kinds of instalment. The statement passed in must use exactly the parameters set
// below and carry the conditions that protect settled rows.
bool AlterarVencimento(db::Database& aBanco, const QString& aSql, int aEmpresa, int aVenda, int aCodigo,
                       const QDate& aVencimento)
{
    // An invalid date is turned down before a transaction is opened, so a due date is never
    // cleared this way.
    if (!aVencimento.isValid())
        return false;
    app::TTransacaoIniciada t(aBanco);
    db::Query q(aBanco, *t, aSql);
    q.setDate(QStringLiteral("VENCIMENTO"), aVencimento);
    q.setDateTime(QStringLiteral("AGORA"), QDateTime::currentDateTime());
    q.setInt(QStringLiteral("EMPRESA"), aEmpresa);
    q.setInt(QStringLiteral("IDVENDA"), aVenda);
    q.setInt(QStringLiteral("CODIGO"), aCodigo);
    // True only when exactly one row changed. An instalment that is settled, or belongs to another
    // sale or company, matches nothing and gives false without an error.
    const bool alterada = q.execute() == 1;
    t.Confirmar();
    return alterada;
}

} // namespace

// Moves the due date of one open receivable. COALESCE makes a null QUITADO count as not settled,
// so such a row can still be changed.
bool TFaturamentoNFe::AlterarVencimentoReceber(int aVenda, int aCodigo, const QDate& aVencimento)
{
    return AlterarVencimento(FBanco,
                             QStringLiteral("UPDATE FIN_CTARECEBER SET VENCIMENTO = :VENCIMENTO, DATA_ATUALIZACAO = :AGORA "
                                            "WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND CODIGO = :CODIGO AND "
                                            "ESPECIE IN ('CREDITOLOJA', 'FBOLETO') AND COALESCE(QUITADO, 'NAO') <> 'SIM'"),
                             Empresa(), aVenda, aCodigo, aVencimento);
}

// The card counterpart, without COALESCE: a row with a null QUITADO is not changed, in line with
// the card queries, which do not list it either.
bool TFaturamentoNFe::AlterarVencimentoCartao(int aVenda, int aCodigo, const QDate& aVencimento)
{
    return AlterarVencimento(FBanco,
                             QStringLiteral("UPDATE FIN_CARTAO SET VENCIMENTO = :VENCIMENTO, DATA_ATUALIZACAO = :AGORA "
                                            "WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND CODIGO = :CODIGO AND "
                                            "ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND QUITADO <> 'SIM'"),
                             Empresa(), aVenda, aCodigo, aVencimento);
}

// The right is asked first, inside the transaction, so a refusal leaves before anything is
// deleted. The rows then go together with the form's share in the items.
void TFaturamentoNFe::ExcluirParcelasReceber(int aVenda, const QString& aDireito)
{
    const TRelerEdicao reler(FEdicao, aVenda);
    app::TTransacaoIniciada t(FBanco);
    ExigirDireitoExclusao(*t, aDireito, QStringLiteral("excluir as parcelas da NF-e"));
    app::TUtilitarios::SQLExcluirCtaReceber(*t, aVenda);
    TirarAjusteDaNota(*t, aVenda);
    t.Confirmar();
    // Reset only after the commit: if a step above throws, the fields still describe the
    // instalments that remain.
    FGerouParcelas = false;
    FValorParcelas = 0;
}

// Same order as for the receivables: right, deletion, the items' share, commit, and only then the
// remembered sum.
void TFaturamentoNFe::ExcluirParcelasCartao(int aVenda, const QString& aDireito)
{
    const TRelerEdicao reler(FEdicao, aVenda);
    app::TTransacaoIniciada t(FBanco);
    ExigirDireitoExclusao(*t, aDireito, QStringLiteral("excluir as parcelas do cartão da NF-e"));
    app::TUtilitarios::SQLExcluirCtaCartao(*t, aVenda);
    TirarAjusteDaNota(*t, aVenda);
    t.Confirmar();
    FGerouParcelas = false;
    FValorParcelas = 0;
}

// The strict check: a form on term or a card without instalments is refused, as is a total that
// does not match.
TRetornoFaturamento TFaturamentoNFe::ValidarPagamento(const db::Row& aVenda) const
{
    return ConferirParcelas(aVenda, true, true);
}

TRetornoFaturamento TFaturamentoNFe::ConferirTotalParcelas(const db::Row& aVenda) const
{
    // A card NF-e without its card instalments would be issued with nothing expected from the
    // acquirer: refused as moving on from the items refuses it. Store credit and boleto are asked
    // for their instalments by the issue itself.
    TRetornoFaturamento r = ConferirParcelas(aVenda, false, true);
    // The advice to generate the instalments again fits only a divergence. Receivables are not
    // demanded here, so the missing card is the one other refusal, and it keeps its text as it is.
    if (!r.ok() && r.Mensagem != SemTransacaoCartao)
        r.Mensagem += QStringLiteral("\r\n\r\n") + ParcelasDivergentes;
    return r;
}

// Reads the instalments from the database and compares them with the total in the caller's row;
// the two flags only decide whether having none is a refusal. A form that is neither on term nor a
// card passes unchecked.
TRetornoFaturamento TFaturamentoNFe::ConferirParcelas(const db::Row& aVenda, bool aExigirParcelas,
                                                      bool aExigirCartao) const
{
    using T = TRetornoFaturamento::TTipo;
    // A refusal that stops the NF-e: shown as a warning under this title by the screens.
    const QString titulo = QStringLiteral("Pagamento da NF-e");
    const QString tipo = TipoPagamento(aVenda);
    const int venda = Inteiro(aVenda, QStringLiteral("CODIGO"));
    const Currency totalNF = Valor(aVenda, QStringLiteral("TOTAL_NF"));
    // One cent is still accepted, because the test is strictly greater. For a total of 100.00,
    // instalments adding up to 99.99 pass and 99.98 is refused.
    const Currency tolerancia = Currency::fromDouble(0.01);
    if (EhPrazo(tipo)) {
        const QList<db::Row> parcelas = ParcelasReceber(venda);
        if (parcelas.isEmpty())
            return aExigirParcelas ? Retorno(T::Informacao, QStringLiteral("Nenhuma parcela encontrada para validação"), titulo)
                                   : TRetornoFaturamento{};
        // Adds the full VALOR of each instalment, paid or not, since the comparison is with the
        // NF-e's total and not with what is still owed. Being const, the method leaves the
        // remembered sum alone.
        Currency soma;
        for (const db::Row& p : parcelas)
            soma += Valor(p, QStringLiteral("VALOR"));
        const Currency diferenca = (soma - totalNF).abs();
        if (diferenca > tolerancia)
            return Retorno(T::Informacao,
                           QStringLiteral("Divergência nos valores:\r\nTotal Parcelas: R$ %1\r\nTotal NFe: R$ %2\r\n"
                                          "Diferença: R$ %3")
                               .arg(Decimal(soma), Decimal(totalNF), Decimal(diferenca)),
                           titulo);
    } else if (EhCartao(tipo)) {
        const QList<db::Row> grupos = GruposCartao(venda);
        if (grupos.isEmpty())
            return aExigirCartao ? Retorno(T::Informacao, SemTransacaoCartao, titulo) : TRetornoFaturamento{};
        const Currency cartao = Valor(grupos.first(), QStringLiteral("VALOR_TOTAL"));
        const Currency diferenca = (cartao - totalNF).abs();
        if (diferenca > tolerancia)
            return Retorno(T::Informacao,
                           QStringLiteral("Divergência no pagamento com cartão:\r\nTotal Cartão: R$ %1\r\n"
                                          "Total NFe: R$ %2\r\nDiferença: R$ %3")
                               .arg(Decimal(cartao), Decimal(totalNF), Decimal(diferenca)),
                           titulo);
    }
    return {};
}

} // namespace tolv::invoices
