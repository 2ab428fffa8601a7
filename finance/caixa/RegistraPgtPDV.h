#pragma once
// The payments of a concluded sale turned into movements: one credit line of the operator's cash
// shift (CAIXA_MOVIMENTO) per paid species, and for PIX also a credit on the company's PIX bank
// account (which moves its balance). Both steps write in the caller's transaction: the sale
// closing starts it, calls RegistrarCaixa and RegistrarPIX, and commits or rolls back the whole,
// so a sale's payments are booked entirely or not at all. One rule for every road that concludes a
// sale: the checkout's closing, the opening's recovery and the NFC-e management of any terminal
// that learns a denial.
#include "platform/core/Errors.h"

#include <QString>
#include <QStringList>

namespace tolv::db {
class Transaction;
}

namespace tolv::finance {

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
    // Whether the sale already has lines in a shift (its payments booked).
    static bool PagamentosRegistrados(db::Transaction& ATransacao, int AIDVenda);
    // The states of a concluded sale whose payments the drawer holds: NFC-e authorised, in
    // contingency or denied, receipt printed. One rule for every road that books them.
    static const QStringList& StatusConcluidos();

    // The sales of this terminal concluded (StatusConcluidos: NFC-e authorised, in contingency or
    // denied, or receipt printed) whose payments never reached their shift, which is still open: a process that died
    // between the document and the recording leaves them so. Each is booked as RegistrarCaixa and
    // RegistrarPIX book it, in a transaction of its own; one whose shift another terminal closed
    // meanwhile is left, with a line in the log. Answers how many were booked; database errors
    // are raised.
    int RegistrarVendasPendentes();
};

} // namespace tolv::finance
