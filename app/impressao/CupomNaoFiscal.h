#pragma once
// The text receipt of a non-fiscal sale ("COMPROVANTE DE VENDA"): 64 columns, built from a plain
// record of the sale so the point of sale and the NFC-e management print the same text. What the
// two callers print differently is in the record: the number as printed (the point of sale fills
// it with zeros to 6 digits, the management prints the plain code), the customer line, which
// items count as scale items, the PIX amount (0 prints no PIX line) and the shift printed in the
// footer.
#include "platform/core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::db { class Transaction; }

namespace tolv::app {

struct TDadosEmpresa;

struct TItemCupomNaoFiscal
{
    int Item = 0;
    QString CodigoBarra;
    QString Descricao;
    QString Und;
    double Quantidade = 0;
    bool Balanca = false; // a scale item: its quantity with three decimals
    core::Currency VlrUnit;
    core::Currency VlrTotal;
};

// One store-credit instalment or cheque of the sale.
struct TParcelaCupomNaoFiscal
{
    QString Documento;
    QDate Vencimento;
    core::Currency Valor;
};

struct TDadosCupomNaoFiscal
{
    // The company's header and its code in the footer.
    int Empresa = 0;
    QString RazaoSocial;
    QString CNPJ;
    QString InscEstadual;
    QString Endereco;
    QString Bairro;
    QString Cidade;
    QString UF;

    QString Numero;     // printed after "COMPROVANTE DE VENDA: "
    QDateTime DataHora; // " Data: ... - Hora: ..."
    bool Cancelada = false; // the sale was cancelled: the paper says so

    bool ComCliente = false; // prints the customer line
    QString ClienteDocumento;
    QString ClienteNome;     // " - Nome: " follows the document only when not empty

    QList<TItemCupomNaoFiscal> Itens; // in item order
    double QtdeProdutos = 0;
    core::Currency ValorProdutos;
    core::Currency ValorAcrescimo;
    QString NaturezaAcrescimo;
    core::Currency VlrDesconto;
    core::Currency TotalNF;

    core::Currency Dinheiro; // net of change
    core::Currency PIX;
    core::Currency CartaoDebito;
    core::Currency CartaoCredito;
    core::Currency Troco;

    QString FormaPagamento;                 // the name of the sale's payment form
    QList<TParcelaCupomNaoFiscal> Parcelas; // store-credit receivables ('CREDITOLOJA')
    QList<TParcelaCupomNaoFiscal> Cheques;  // cheque receivables ('CHEQUE')

    int IdCaixa = 0;  // the shift in the footer
    QString Operador; // the operator's name in the footer
};

class TCupomNaoFiscal
{
public:
    TCupomNaoFiscal() = delete;

    static constexpr int Colunas = 64;

    // The receipt's lines. The instalment and cheque tables print their rows under the sums of
    // those rows. A cancelled sale's receipt says "VENDA CANCELADA" under its title and above its
    // footer, so it never passes for a valid one.
    static QStringList Montar(const TDadosCupomNaoFiscal& ADados);

    // The sale AIDVenda read for its receipt (through VIEW_VENDAS): its totals, payments (PIX
    // included; a caller that prints no PIX line sets it to 0), items (a scale item is BALANCA
    // 'SIM' or 'S'), the payment form's name, its shift (ID_CAIXA) and customer (CODIGO_CLIENTE
    // above 0: the sale's CPF/CNPJ, else the register's, and the register's name); its
    // store-credit and cheque receivables read by the sale (IDVENDA) in its company, by due date.
    // Numero is the plain code; DataHora is the sale's own (its EMISSAO and HORA), so a reprint
    // keeps it; Cancelada when its OPERACAO or STATUS is 'CANCELADO'. The company header and
    // Operador are left to the caller.
    // A sale that does not exist raises core::Error.
    static TDadosCupomNaoFiscal LerVenda(db::Transaction& ATransacao, int AIDVenda);

    // Copies the company's header and code from the session's company record.
    static void PreencherEmpresa(TDadosCupomNaoFiscal& ADados, const TDadosEmpresa& AEmpresa);
};

} // namespace tolv::app
