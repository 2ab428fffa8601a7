#pragma once
// The billing of an NF-e without a window: the payment kind of the sale's form decides which
// billing rows it takes (receivables in FIN_CTARECEBER for store credit, boleto and cheque; card
// instalments in FIN_CARTAO for debit and credit cards), rows of another kind are removed when the
// tab is refreshed, the instalments come from the form's plan (app/parcelas/PlanoParcelas.h),
// and moving on checks that they add up to the NF-e total. The sale is passed as its VENDAS row;
// the company and the user are the sessions'. Each generation and each deletion runs in one
// transaction of its own.
// Bound to the editor of the NF-e (TEdicaoNFe), a form's "Acréscimo" or "Desconto" enters the
// NF-e's figures when its instalments are generated (the items' share of it, their taxes on it,
// the total the instalments then split), and leaves them when the instalments are deleted: the
// instalments and the document always state the same amount.
#include "platform/core/Currency.h"
#include "platform/db/Rows.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::invoices {

class TEdicaoNFe;

// What an operation asks the screen to show; Ok shows nothing.
struct TRetornoFaturamento
{
    enum class TTipo { Ok, Informacao, Aviso };
    TTipo Tipo = TTipo::Ok;
    QString Mensagem;
    QString Titulo;
    bool ok() const { return Tipo == TTipo::Ok; }
};

class TFaturamentoNFe
{
public:
    static const QString TituloReceber; // "Contas a Receber"
    static const QString TituloCartao;  // "Cartão de Credito ou Debito"
    // Why a save or an issue is refused when the instalments no longer add up to the total.
    static const QString ParcelasDivergentes;
    // Why moving on, a save for issue or an issue of a card NF-e without card instalments is refused.
    static const QString SemTransacaoCartao;

    explicit TFaturamentoNFe(db::Database& aBanco, TEdicaoNFe* aEdicao = nullptr);

    // Store credit, boleto and cheque (receivables).
    static bool EhPrazo(const QString& aTipo);
    // Debit and credit cards.
    static bool EhCartao(const QString& aTipo);
    // "DEBITO" or "CREDITO" for a card kind, else empty.
    static QString TipoCartao(const QString& aTipo);
    // The kinds the payment tab shows for.
    static bool MostraPagamento(const QString& aTipo);

    // TIPO_PAGAMENTO of the sale's form.
    QString TipoPagamento(const db::Row& aVenda) const;

    // Removes the card rows of a sale not paid by card and the receivables of a sale not paid by
    // store credit, boleto or cheque; a failure is shown ("Erro ao limpar parcelas de cartão: ",
    // "Erro ao limpar parcelas a prazo: ") and the refresh goes on.
    void LimparParcelas(const db::Row& aVenda);
    // The tab's refresh: the kind, LimparParcelas, and for any kind but a card the card columns of
    // the row cleared (the caller writes the row). Returns the kind.
    QString AtualizarPagamento(db::Row& aVenda);

    // The sale's receivables (store credit and boleto), by instalment.
    QList<db::Row> ParcelasReceber(int aVenda) const;
    // The sale's open card instalments grouped by NSU, brand and form.
    QList<db::Row> GruposCartao(int aVenda) const;
    // The open card instalments of one NSU.
    QList<db::Row> ParcelasCartao(int aVenda, const QString& aNSU) const;
    // The debit or credit card forms ("DEBITO" / "CREDITO"), by name.
    QList<db::Row> FormasCartao(const QString& aTipoCartao) const;
    // The card brands, by fiscal code.
    QList<db::Row> Bandeiras() const;

    // "Gerar": one receivable per instalment of the sale's form, every one of them open. The one due
    // on the day of issue is settled by the issue, in the transaction that takes its cash into an
    // open drawer (app/parcelas/QuitacaoParcela.h); a draft left or a document refused or denied
    // leaves it owed.
    TRetornoFaturamento GerarParcelasReceber(const db::Row& aVenda);
    // "Parcelar": one card instalment per instalment of the chosen card form, for the brand (ID of
    // CAD_BANDEIRACARTAO) and the NSU.
    TRetornoFaturamento GerarParcelasCartao(const db::Row& aVenda, int aFormaCartao, const QString& aTipoCartao,
                                            int aBandeira, const QString& aNSU);

    // The sum of VALOR of the rows; GerouParcelas tells whether it is above 0.
    core::Currency SomarParcelas(const QList<db::Row>& aParcelas);
    core::Currency ValorParcelas() const { return FValorParcelas; }
    bool GerouParcelas() const { return FGerouParcelas; }

    // The due date typed in the payment tab for one of the sale's open receivables (CODIGO of
    // FIN_CTARECEBER), or the credit date for one of its open card instalments (CODIGO of
    // FIN_CARTAO). False, with nothing written, for a row that is not the sale's, one already
    // settled (the instalment paid at the counter keeps the day it was paid), or an invalid date.
    bool AlterarVencimentoReceber(int aVenda, int aCodigo, const QDate& aVencimento);
    bool AlterarVencimentoCartao(int aVenda, int aCodigo, const QDate& aVencimento);

    // Deletes every receivable / card instalment of the sale; the form's surcharge or discount
    // leaves the NF-e's figures with them. aDireito, when given (the editor's deletion, after its
    // question): the user in force with that NF-e list's right, read in the deleting transaction;
    // refused, app::EUsuarioRecusado is raised and nothing is deleted.
    void ExcluirParcelasReceber(int aVenda, const QString& aDireito = {});
    void ExcluirParcelasCartao(int aVenda, const QString& aDireito = {});

    // The check of moving on from the items: the billing rows of the kind must add up to TOTAL_NF
    // within 0.01. Not Ok: the message, and the payment tab is to be shown.
    TRetornoFaturamento ValidarPagamento(const db::Row& aVenda) const;
    // The check of the save and of the issue: billing rows that exist must add up to TOTAL_NF within
    // 0.01, and a card NF-e must have its card instalments (SemTransacaoCartao); the absence of
    // receivables is checked by the issue. Not Ok: the divergence's text followed by
    // ParcelasDivergentes, or SemTransacaoCartao.
    TRetornoFaturamento ConferirTotalParcelas(const db::Row& aVenda) const;

    // The plan of a sale's total by a form, or the message that stops it.
    struct TPlanoVenda;

private:
    int Empresa() const;
    // The plan of the sale's total by the form; bound to the editor, the form's surcharge or
    // discount first put into the NF-e's figures and the plan of the total it then carries, in the
    // transaction that writes the instalments.
    TPlanoVenda PlanoNaNota(db::Transaction& aTransacao, const db::Row& aVenda, int aForma, const QString& aTitulo);
    // The form's shares taken off the bound NF-e of that sale, in the transaction deleting its instalments.
    void TirarAjusteDaNota(db::Transaction& aTransacao, int aVenda);
    TRetornoFaturamento ConferirParcelas(const db::Row& aVenda, bool aExigirParcelas, bool aExigirCartao) const;

    db::Database& FBanco;
    TEdicaoNFe* FEdicao = nullptr;
    core::Currency FValorParcelas;
    bool FGerouParcelas = false;
};

} // namespace tolv::invoices
