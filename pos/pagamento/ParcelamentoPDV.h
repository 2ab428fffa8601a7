#pragma once
// The rows that the payment dialogs write for a sale, without a window: card instalments
// (FIN_CARTAO, species 'CARTAO DEBITO' or 'CARTAO CREDITO'), store-credit titles (FIN_CTARECEBER,
// species 'CREDITOLOJA') by the instalment plan of a payment form, the totals the payment screen
// reads back (card sums by species, the store-credit sum, the cheques of the sale's customer) and
// the deletions. Every generation runs in one transaction of its own, all rows or none; values
// go in as bound parameters. The company is the session's.
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tolv::db { class Transaction; }

namespace tolv::pos {

// The sale columns the instalments copy.
struct TVendaParcelas
{
    int IDVenda = 0;
    QDate Emissao;
    int Vendedor = 0;
    int Cliente = 0;
    int FormaPagto = 0;
    QString NotaFiscal; // NUMERO_NOTAFISCAL
};

enum class TResultadoParcelas {
    rpGeradas,
    rpSemSaldo,      // "Não há saldo disponivel para gerar faturas."
    rpSemForma,      // "É necessário informar a forma de pagamento"
    rpSemParcelas,   // the form has no day rows
    rpAbaixoMinima,  // below the form's minimum instalment
    rpFaturaExiste,  // "Fatura já existe"
    rpSemCliente     // "É necessário informar um cliente"
};

struct TGeracaoParcelas
{
    TResultadoParcelas Resultado = TResultadoParcelas::rpSemForma;
    QString Mensagem;    // the refusal's text; empty when generated
    core::Currency Total; // sum of the rows written
};

struct TSomasCartao
{
    core::Currency Debito;
    core::Currency Credito;
};

struct TTotaisCheque
{
    int Quantidade = 0;
    core::Currency Valor;
    // "Cheques: <n> | Valor Total: R$ <sum>"
    QString Texto() const;
};

class TParcelamentoPDV
{
public:
    TParcelamentoPDV() = delete;

    static inline const QString EspecieDebito = QStringLiteral("CARTAO DEBITO");
    static inline const QString EspecieCredito = QStringLiteral("CARTAO CREDITO");
    static inline const QString EspecieCrediario = QStringLiteral("CREDITOLOJA");
    static inline const QString EspecieCheque = QStringLiteral("CHEQUE");
    // "ORIGEM: NFC-e | CÓDIGO DA VENDA: <sale>", "ORIGEM: PDV | ..." for a sale without a fiscal
    // document (TIPO_NF 'PDV'), read in aTransacao (or a read of its own).
    static QString Historico(db::Transaction& aTransacao, int aIDVenda);
    static QString Historico(int aIDVenda);

    static TVendaParcelas LerVenda(int aIDVenda);

    // The card instalments of aValor by card payment form aForma: aTipo 'DEBITO' or 'CREDITO'
    // (also the species), the NSU as typed and the brand's NF-e code. Refused without a form,
    // without an amount, for a form of no day rows or below its minimum; nothing is written then.
    static TGeracaoParcelas GerarParcelasCartao(int aIDVenda, int aForma, core::Currency aValor, const QString& aTipo,
                                                const QString& aNSU, int aBandeiraFiscal);
    // Sums of the sale's open card rows by species.
    static TSomasCartao SomasCartao(int aIDVenda);
    // Deletes every card row of the sale (debit and credit).
    static void ExcluirCartoes(int aIDVenda);

    // The store-credit titles of aValor by the sale's own payment form and customer.
    static TGeracaoParcelas GerarParcelasCrediario(int aIDVenda, core::Currency aValor);
    // Sum of the sale's store-credit titles.
    static core::Currency TotalCrediario(int aIDVenda);
    // The part of it the cashier takes now in cash, with the sale: the instalment due on the
    // sale's day. It is owed until the sale's payments are booked in the shift, which settle it;
    // after that, what it was paid.
    static core::Currency EntradaCrediario(int aIDVenda);
    // Deletes every receivable title of the sale (store credit and cheques).
    static void ExcluirTitulos(int aIDVenda);
    // Count and sum of the sale's cheques, typed with a customer or without one: what the payment
    // screen and the document count as the sale's cheques.
    static TTotaisCheque TotaisCheques(int aIDVenda);

    // The name of payment form aForma; empty when there is none.
    static QString NomeFormaPagamento(int aForma);
};

} // namespace tolv::pos
