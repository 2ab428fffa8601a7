#pragma once
// Issuing an NF-e (model 55) from its sale row, without a window: what the editor's
// "F3 | Transmitir" and the NF-e list call.
//
// Transmitir runs the whole issue of one sale of the selected company: the checks of the sale
// (referenced key, instalments, card data, stock), the confirmation, the number, the document
// composed, signed, validated and checked against the local rules, then either sent to SEFAZ
// synchronously or, without an internet connection, issued in contingency; the result written into
// the sale row and the XML stored; and, for an authorised or a contingency document only, the
// closing in one transaction (payment lines, stock exits, SPNFE_PROCESSAR 'FECHAR', the order
// billed); then the e-mails and the DANFE, whose problems never stop the issue.
//
// Outcomes in the sale row (NFE_SITUACAOCODIGO):
// - authorised (100, 150): that code, 'TRANSMITIDO' and then 'FECHADO';
// - contingency: '7', 'FECHADO'; the stored signed document is sent later by Transmitir on the
//   same row, with the same key, and closes, books and bills nothing again;
// - denied (110, 301, 302): that code, the processed XML stored, 'DENEGADO' (also a contingency one
//   closed before and denied when sent later), nothing booked, and its receivables cancelled in the
//   transaction that records the denial (nothing of it is owed);
// - refused or not sent: '1' with the reason in NFE_SITUACAOSEFAZ, 'ABERTO', the number and the
//   key's random code kept, so the next attempt sends the same key.
// SEFAZ's service paused (108, 109) took nothing: the NF-e is issued in contingency, as without a
// connection.
// A communication error of the sending raises after writing nothing (the number stays). An
// authorised sale whose closing failed is closed by the next call without sending it; a sale of
// any other code is refused.
//
// The stock exits (one per item, origin "NFE") are taken when the sale is closed and its operation
// is an exit of purpose normal or return, once per sale: items whose exits were taken before (at
// the point of sale) take none again. With negative stock refused, the stock is checked before
// the number; the exits of an issued document are then recorded whatever the stock.
//
// The number is drawn from the company's NFE_SEQUENCIA and written with the dates, the time and
// the key's random code (NFE_CNF) in a short transaction of its own, committed at once.
#include "finance/caixa/GavetaCaixa.h"
#include "invoices/nfe/TransmissaoNFe.h"
#include "platform/core/Currency.h"
#include "platform/db/Rows.h"

#include <QString>

#include <functional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::fiscal {
struct TResultadoRegistro;
} // namespace tolv::fiscal

namespace tolv::invoices {

class TdmNFe;

class TEmissaoNFe
{
public:
    enum class TResultado {
        Autorizada,         // authorised (also by the protocol query after a duplicate) and closed
        Contingencia,       // issued in contingency and closed
        Negada,             // denied: stored, not closed
        Rejeitada,          // refused or not sent: the sale stays open
        SemVenda,           // "Selecione uma NFe para enviar a SEFAZ."
        SemReferencia,      // "Informe a chave referenciada"
        SemParcelas,        // "Por favor, gere as parcelas do faturamento."
        SemDadosCartao,     // "Lançar dados do cartão"
        ParcelasDivergentes,// the instalments do not add up to the total (TFaturamentoNFe::ConferirTotalParcelas)
        EstoqueInsuficiente,// "Estoque insuficiente. ..."
        NaoConfirmada,      // No to the confirmation
        RegrasInvalidas,    // the local rules failed
        JaTransmitida,      // not open: "Não é possível alterar NFe Transmitida!"
        SemCaixa,           // paid into the drawer, its shift closed and none open here (CaixaFechado)
    };

    // Why an NF-e paid into the drawer (cash, card, cheque) whose shift aCaixa was closed is not
    // issued while no shift is open on this terminal: a closed shift takes nothing after its
    // closing.
    static QString CaixaFechado(int aCaixa);
    // What the operator is told when an issued NF-e (number aNumero) could not be closed, with the
    // reason: nothing of the closing was written, and the next transmission closes it.
    static QString FechamentoPendente(int aNumero, const QString& aMotivo);

    // How long each step of the last issue took, in milliseconds.
    struct TTempos
    {
        qint64 Composicao = 0, Assinatura = 0, Validacao = 0, Regras = 0, Envio = 0, Gravacao = 0, Fechamento = 0;
    };

    // The NF-e component, the composition and the e-mail are the module's.
    TEmissaoNFe(db::Database& ABanco, TdmNFe& ADmNFe);

    // The whole issue of the company's sale aVenda; a code-'7' sale is sent as it was stored, and
    // only a sale of code '1' or '4' (or none yet) is issued.
    // Check failures show their message and write nothing; composition, signing, validation and
    // communication failures raise. After the confirmation, before the number is drawn and anything
    // is sent, the user in force with the NF-e list's right aDireito ("INCLUIR" for an NF-e made in
    // the editor, "ALTERAR" for one opened from the list) is read again: refused, it raises
    // app::EUsuarioRecusado and nothing is numbered, sent or written.
    TResultado Transmitir(int aVenda, const QString& aDireito = QStringLiteral("ALTERAR"));

    // Whether the DANFE is printed after the issue (the tests and the benchmark leave it out).
    bool ImprimirDANFE = true;

    const TTempos& Tempos() const { return FTempos; }
    // SEFAZ's code and reason of the last answer (0 and empty without one).
    int CodigoStatus() const { return FCStat; }
    QString Motivo() const { return FMotivo; }
    // What a denial recorded by the last issue gave back of the money a contingency closing had
    // booked (cash out of a drawer, a closed shift's card, PIX or cheque reversed, or owed by this
    // terminal until its next opening); empty otherwise.
    const finance::TDevolucaoVenda& Devolucao() const { return FDevolucao; }

    // The payment kinds that go to the cash shift as one credit line: the movement kind (also the
    // end of the line's history) and the species; empty for the others (PIX goes to the bank).
    // Store credit and boleto give the credit part's line ('A PRAZO', 'PRAZO'), as the checkout's
    // store credit does (app::CrediarioDaVenda).
    struct TLinhaCaixa
    {
        QString TipoMovimento;
        QString Especie;
    };
    static TLinhaCaixa LinhaCaixa(const QString& aTipoPagamento);

    // The editor's reaction to a result.
    static TTransmissaoNFe ParaEditor(TResultado aResultado);
    // Installs the issuing behind the editor's "F3 | Transmitir" (DefinirTransmissaoNFe): the
    // connection module's database and the NF-e data module.
    static void RegistrarTransmissao();

private:
    TResultado Emitir();
    TResultado Verificar();
    bool VerificarEstoque(db::Transaction& aTransacao);
    bool TemSaidaEstoque(db::Transaction& aTransacao) const;
    bool TemEntradaEstoque(db::Transaction& aTransacao) const;
    // The document's purpose decides what its closing books: a sale (or its complement) takes its
    // payment; a return or an adjustment receives nothing (the document says "sem pagamento").
    bool RecebePagamento() const;
    // A sale's or a return's goods leave the stock on an exit; a customer's return (an entry)
    // brings them back. Complements and adjustments move no goods.
    bool MovimentaEstoque() const;
    bool DevolveAoEstoque() const;
    void Numerar();
    // After 206 (the number voided at SEFAZ): the sale's number is booked as voided and the sale
    // numbered again with the next free number; the reason says both numbers.
    void DeixarNumeroInutilizado();
    TResultado Enviar();
    // A refused document's file and record removed, unless it was issued in contingency (printed as
    // the sale's).
    void DescartarRecusada();
    // The composed document signed again as issued in contingency, for that reason, and recorded.
    void EmitirContingencia(const QString& aJustificativa);
    TResultado ConsultarDuplicidade();
    // The kept signed document of the sale's number, when there is one: true when it settles the
    // issue (authorised, denied, contingency), its result in aResultado; false when the document
    // may be composed (never sent, or unknown to SEFAZ). Raises when SEFAZ cannot confirm it.
    bool DocumentoGuardado(TResultado& aResultado);
    // What SEFAZ said of the kept document, as a result (aSenao when it settles nothing); raises
    // with the operator's message when the issue must stop.
    TResultado DoRegistro(const fiscal::TResultadoRegistro& aRegistro, TResultado aSenao);
    // The result written, then the closing, the e-mails and the DANFE of an issued document.
    TResultado Concluir(TResultado aResultado);
    // SEFAZ's answer written on the sale. A denial owes nothing: in the same transaction its
    // instalments and card instalments are cancelled, the goods and the money a contingency
    // closing booked given back (FDevolucao), as a registered cancellation gives them back.
    void GravarRetornoNFe(TResultado aResultado);
    // "NF-e denegada ..." with what must be given back of its money, from which drawer.
    QString TextoNegada(const QString& aCabecalho) const;
    // The closing: the payment booked, the stock taken, the sale closed, in one transaction; then
    // the cashier told of the instalment due today (taken now, or left owed without a drawer).
    // Raises FechamentoPendente's text when the closing could not be made.
    void Fechar();
    // The closing's transaction, run again on a lock conflict; raises when it could not be made.
    void FecharEmTransacao();
    // The sale's money booked in the shift that takes it (finance::TGavetaCaixa::CaixaQueRecebe:
    // the sale's shift while open, else the user's open shift on this terminal, where the sale
    // moves; none leaves the lines in no shift), and the instalment due on the issue day settled
    // there with its cash line, or left owed when there is no open shift.
    void LancarPagamentoNFe(db::Transaction& aTransacao);
    void BaixarEstoque(db::Transaction& aTransacao);
    void DevolverAoEstoque(db::Transaction& aTransacao);
    void EnviarEmails();
    // An NF-e issued in contingency is announced before its DANFE is printed (on security paper).
    void AvisarContingencia();
    void Imprimir();
    TResultado ReenviarContingencia();
    void Reler();
    void Executar(qint64 TTempos::*aTempo, const std::function<void()>& aPasso);

    db::Database& FBanco;
    TdmNFe& FDmNFe;
    int FVenda = 0;
    QString FDireito;
    db::Row FLinha;
    QString FTipoPagamento;
    core::Currency FEntrada;         // the instalment due today the closing took in cash
    core::Currency FEntradaEmAberto; // the one it left owed (no open shift)
    bool FContigencia = false;
    bool FParalisado = false; // the last send met SEFAZ's service paused (108, 109)
    int FCStat = 0;
    QString FMotivo;
    TTempos FTempos;
    finance::TDevolucaoVenda FDevolucao;
};

} // namespace tolv::invoices
