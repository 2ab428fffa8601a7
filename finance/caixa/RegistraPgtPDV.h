#pragma once
// The payments of a concluded sale turned into movements: one credit line of the operator's cash
// shift (CAIXA_MOVIMENTO) per paid species, and for PIX also a credit on the company's PIX bank
// account (which moves its balance). Both steps write in the caller's transaction: the sale
// closing starts it, calls RegistrarCaixa and RegistrarPIX, and commits or rolls back the whole,
// so a sale's payments are booked entirely or not at all. One rule for every road that concludes a
// sale: the checkout's closing, the opening's recovery and the NFC-e management of any terminal
// that learns a denial.
#include "finance/caixa/ContextoCaixa.h"
#include "platform/core/Errors.h"

#include <QString>
#include <QStringList>

namespace tolv::db {
class Transaction;
}

namespace tolv::finance {

// Where RegistrarConcluida put a concluded sale's payments.
struct TDestinoPagamentos
{
    int CaixaDaVenda = 0;  // the shift the sale was made in
    int Caixa = 0;         // the shift that holds its payments now; 0: none open to take them yet
    QString Terminal;      // the sale's terminal
    bool Agora = false;    // booked by this call (false: they were already, or are still owed)
    bool Recebido = false; // the sale has payments to book: something to tell the operator

    // What the operator is told: "Os pagamentos da venda foram registrados no caixa nº N (terminal
    // T)." (or "já estavam registrados"), a closed shift named with the shift that took them, or,
    // with none open, that the next shift opened on the sale's terminal books them.
    QString Texto() const;
};

// The refusal of a sale's payment lines whose shift is no longer open.
class TCaixaNaoAberto : public core::Error
{
public:
    TCaixaNaoAberto(int AIDCaixa, int AIDVenda);
};

class TRegistraPgtPDV
{
public:
    struct TUsuario
    {
        int UsuarioID = 0;
    };
    struct TPlanoContas
    {
        int VendaVistaDinheiro = 0;
        int VendaCartaoDebito = 0;
        int VendaPIX = 0;
    };
    struct TEmpresa
    {
        int IDBancoPIX = 0;
    };
    struct TParametros
    {
        TPlanoContas PlanoContas;
        TEmpresa Empresa;
    };

    QString FNaturezaFiscal;        // "NFCE" at the point of sale
    bool FTipoVendaFiscal = false;  // a fiscal terminal
    TUsuario FUsuario;
    TParametros FParametros;
    int FIDVenda = 0;               // the sale (VENDAS.CODIGO) whose payment columns are booked

    // The logged-in user, the company's default sales account as all three chart accounts and
    // its PIX bank account (PIX_IDBANCO).
    void CarregarParametros();

    // The origin of the histories: the fiscal nature, or "PDV" on a non-fiscal terminal.
    QString Origem() const;

    // One 'CREDITO' line of today in the sale's shift (ID_CAIXA) for each of VALORDINHEIRO,
    // VALORCARTAODEBITO, VALORCARTAOCREDITO, VALORPRAZO and VALORCHEQUE above 0, in that order,
    // read from the sale row in ATransacao. The shift's row is first locked in ATransacao (asked
    // again on a conflict, as AbrirTravando does); a shift not open raises TCaixaNaoAberto before
    // any line is written. The store credit's instalment due on the sale's day, owed until now, is
    // settled here with the cash that carries it (app::QuitarEntrada), so it is settled exactly
    // when that cash is in the drawer. Database errors are raised; true otherwise.
    bool RegistrarCaixa(db::Transaction& ATransacao);
    // When VLR_PIX is above 0: the bank credit on the PIX account, then the shift's 'PIX' line,
    // under the same check of the shift. Nothing is written otherwise. Database errors are
    // raised; true otherwise.
    bool RegistrarPIX(db::Transaction& ATransacao);

    // The sale's payments booked once, whichever road comes first: under the shift's lock (a shift
    // not open raises TCaixaNaoAberto), nothing when the sale already has lines in a shift (false);
    // else RegistrarCaixa and RegistrarPIX (true). Database errors are raised.
    bool Registrar(db::Transaction& ATransacao);
    // The payments of a sale another road concluded later (the NFC-e management's send or query on
    // any terminal, a denial it learnt, the checkout's opening), booked once: into the sale's shift
    // while it is open; a shift closed meanwhile takes nothing after its closing, so they go into the
    // open shift of AContexto's user on the sale's own terminal (its drawer took the money), the
    // sale moved to that shift; with none open there they stay owed, and the next shift opened on
    // that terminal books them (RegistrarDevidasNaAbertura). The receiving shift's row is
    // locked first (the sale's own closing takes its turn); nothing is written when the sale
    // already has lines in a shift. Database errors are raised.
    TDestinoPagamentos RegistrarConcluida(db::Transaction& ATransacao, const TContextoCaixa& AContexto);
    // Whether the sale already has lines in a shift (its payments booked).
    static bool PagamentosRegistrados(db::Transaction& ATransacao, int AIDVenda);
    // The states of a concluded sale whose payments the drawer holds: NFC-e authorised, in
    // contingency or denied, receipt printed. One rule for every road that books them.
    static const QStringList& StatusConcluidos();

    // The sales of this terminal concluded (StatusConcluidos: NFC-e authorised, in contingency or
    // denied, or receipt printed) whose payments never reached a shift: a process that died between
    // the document and the recording leaves them so in their open shift, and a sale set aside
    // (PDV_SEPARADA) concluded later by another road after its shift closed leaves them owed. Each is
    // booked by RegistrarConcluida (the session's user on this terminal), in a transaction of its
    // own; one with no open shift to take it is left for the next time, with a line in the log.
    // Answers how many were booked; database errors are raised. Registros tells, sale by sale,
    // where the payments went or will go.
    int RegistrarVendasPendentes();
    // What the last RegistrarVendasPendentes did, one text per sale ("Venda N: " and
    // TDestinoPagamentos::Texto): booked now, or still owed to the next opening.
    const QStringList& Registros() const { return FRegistros; }

    // At the opening of a shift on AContexto's terminal, in the opening's transaction (the new shift
    // is AContexto's open shift there): the sales of that terminal set aside and concluded after
    // their shift closed, whose payments no shift holds, booked into it (RegistrarConcluida), so
    // whatever road opens the shift (the checkout's Shift+A, the cash screen) its closing counts
    // them. One text per sale booked, as Registros. Database errors are raised.
    static QStringList RegistrarDevidasNaAbertura(db::Transaction& ATransacao, const TContextoCaixa& AContexto);

private:
    QStringList FRegistros;
};

} // namespace tolv::finance
