/*
 * Runs the payment of one sale: a receiving command checks the user and the balance, takes an
 * amount or opens a dialog, changes FTotais and redraws the window from it. Cash and PIX are
 * stored through GuardarRecebidos, while card, store-credit and cheque amounts are read back from
 * their dialogs. Card and store-credit dialogs can change the sale's total, so ajusteFormas is
 * read before them and SeguirFormas applies the difference after. FIDVenda and the amounts must be
 * set before the window is shown. It closes with OK through ConcluirPagamento and with Cancel
 * through Sair, which clears the payments first.
 */
#include "pos/pagamento/FrmPgtoPDV.h"

#include "ui_FrmPgtoPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/parcelas/QuitacaoParcela.h"
#include "platform/core/PontoDeControle.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/Presenter.h"
#include "pos/modulo/AjusteFormasPagamento.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/pagamento/FrmGeraParcelasPDV.h"
#include "pos/pagamento/FrmGerarParcelaCartao.h"
#include "pos/pagamento/FrmPagamentoPIXPDV.h"
#include "pos/pagamento/FrmReceberChequePDV.h"
#include "pos/pagamento/FrmRecebimento.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/venda/DireitoPDV.h"
#include "pos/venda/VendaPDV.h"

#include <QApplication>

namespace tolv::pos {

using app::TSistemaMensagens;
using core::Currency;

namespace {

const QString SemSaldo = QStringLiteral("Não há saldo para receber");
const QString TituloCartao = QStringLiteral("Gerar Parcelas Cartão de Cradito ou Debito");

// The module's sale and item queries opened again on the sale.
void reabrirVenda(int aIDVenda)
{
    if (TModuloPDV* modulo = TModuloPDV::Atual()) {
        // An edit still open on the sale is dropped before the queries are read again, so values
        // not yet posted are lost here; a caller that needs them must write them first.
        if (modulo->QryVenda().isEditing())
            modulo->QryVenda().cancel();
        modulo->AbrirVenda();
        modulo->QryVenda().locate(QStringLiteral("CODIGO"), aIDVenda);
        modulo->AbrirVendaItem(aIDVenda);
    }
}

// What the sale's payment forms add to it or take from it, as its rows stand.
TAjusteFormas ajusteFormas(int aIDVenda)
{
    // Sair sets FIDVenda to 0, and without a sale there are no forms to add up: the answer is an
    // empty adjustment and the database is not asked.
    if (aIDVenda <= 0)
        return {};
    return app::EmLeituraPropria(app::dmConexao().DBConexao(),
                                 [aIDVenda](db::Transaction& t) { return TAjusteFormasPagamento::Calcular(t, aIDVenda); });
}

} // namespace

// setupUi must come before the connections and before ZerarPagamentos, since both use the widgets
// it creates.
TFrmPgtoPDV::TFrmPgtoPDV(QWidget* parent) : app::TfrmUniversal(parent), FUi(std::make_unique<Ui::FrmPgtoPDV>())
{
    setObjectName(QStringLiteral("FrmPgtoPDV"));
    FUi->setupUi(this);
    FTipoFormulario = app::TTipoFormulario::tfConsulta;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(800, 500);
    setModal(true);
    setStyleSheet(QStringLiteral("#FrmPgtoPDV { border: 2px solid #2f5d8a; }"));

    Ui::FrmPgtoPDV& t = *FUi;
    // Binds a button to a command without arguments. The member pointer is captured by value
    // because the parameter is gone by the time of a click. btnSair is connected apart since Sair
    // takes a bool.
    const auto ligar = [this](QAbstractButton* b, void (TFrmPgtoPDV::*comando)()) {
        connect(b, &QAbstractButton::clicked, this, [this, comando] { (this->*comando)(); });
    };
    ligar(t.btnDinheiro, &TFrmPgtoPDV::ReceberDinheiro);
    ligar(t.btnCartaoDebito, &TFrmPgtoPDV::ReceberCartaoDebito);
    ligar(t.btnCartaoCredito, &TFrmPgtoPDV::ReceberCartaoCredito);
    ligar(t.btnCrediario, &TFrmPgtoPDV::ReceberCrediario);
    ligar(t.btnConcluir, &TFrmPgtoPDV::ConcluirPagamento);
    ligar(t.btnCheque, &TFrmPgtoPDV::ReceberCheque);
    ligar(t.btnLimpar, &TFrmPgtoPDV::LimparComPergunta);
    connect(t.btnSair, &QAbstractButton::clicked, this, [this] { Sair(false); });
    ligar(t.btnPIX, &TFrmPgtoPDV::ReceberPIX);
    ZerarPagamentos();
}

// Defined here because the header only forward-declares Ui::FrmPgtoPDV, and unique_ptr needs the
// complete type to delete it.
TFrmPgtoPDV::~TFrmPgtoPDV() = default;

void TFrmPgtoPDV::FormShow()
{
    FFechando = false;
    try {
        reabrirVenda(FIDVenda);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Fechamento da Venda"));
    }
    FUi->lblAPagar->setText(TTotaisPagamento::Caixa(FTotais.FValorVenda));
    try {
        // Forms written before this showing may already carry a surcharge. Only FAcrescimo is
        // taken from them: FValorVenda stays as the caller gave it, and later changes reach it as
        // differences in SeguirFormas.
        FTotais.FAcrescimo = ajusteFormas(FIDVenda).Acrescimo;
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("Fechamento da Venda"));
    }
    AtualizarTotais();
}

// FTotais is worked out first, then labels, panels and memo are filled from it; the database is
// not touched. The receiving commands call it on entry, so that their balance check sees current
// figures, and again after the amount or dialog has been handled.
void TFrmPgtoPDV::AtualizarTotais()
{
    FTotais.AtualizarTotais();
    Ui::FrmPgtoPDV& t = *FUi;
    t.lblAPagar->setText(TTotaisPagamento::Caixa(FTotais.FValorVenda));
    t.lblRecebido->setText(TTotaisPagamento::Caixa(FTotais.FRecebido));
    t.lblReceber->setText(TTotaisPagamento::Caixa(FTotais.mReceber));
    t.lblTroco->setText(TTotaisPagamento::Caixa(FTotais.FTroco));
    t.lblDesconto->setText(TTotaisPagamento::Caixa(FTotais.FValDesconto));
    t.pnlTroco->setVisible(FTotais.MostrarTroco());
    t.pnlDesconto->setVisible(FTotais.MostrarDesconto());
    t.memDetalhes->setPlainText(FTotais.Memo().join(QLatin1Char('\n')));
}

void TFrmPgtoPDV::ZerarPagamentos()
{
    FUi->memDetalhes->clear();
    FUi->pnlTroco->hide();
    FUi->pnlDesconto->hide();
    FTotais.ZerarPagamentos();
    FFormaPagtoParcela.clear();
    AtualizarTotais();
}

QString TFrmPgtoPDV::TextoPIXMantido(Currency aPIX)
{
    return QStringLiteral("O PIX de R$ %1 já recebido não foi limpo: esse dinheiro está na conta da empresa e fica com "
                          "a venda, que o registra quando for concluída.")
        .arg(aPIX.rounded(2).formatBR(2));
}

// The adjustment is read before the rows are dropped, because SeguirFormas needs the old one to
// take it out of the sale's total. If the forms had added 3.00 to a sale now at 103.00, the
// difference is 0 - 3.00 and the total returns to 100.00.
void TFrmPgtoPDV::LimparPagamentos()
{
    // What can be handed back across the counter is cleared; a PIX confirmed as received stays.
    const TAjusteFormas antes = ajusteFormas(FIDVenda);
    // ZerarPagamentos sets the PIX to zero with the rest, so the amount is saved and put back at
    // once. The one DescartarPagamentos returns inside the transaction then replaces it.
    const Currency pix = FTotais.FPIX;
    ZerarPagamentos();
    FTotais.FPIX = pix;
    bool sucesso = false;
    try {
        app::EmTransacaoPropria(app::dmConexao().DBConexao(), [this](db::Transaction& t) {
            FTotais.FPIX = TVendaPDV::DescartarPagamentos(t, FIDVenda);
        });
        sucesso = true;
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("LimparPagamentos"));
    }
    // The totals follow only when the transaction went through. After a failure the sale's amount
    // stays, nothing is reopened and no PIX notice appears.
    if (sucesso)
        SeguirFormas(antes);
    AtualizarTotais();
    if (!sucesso)
        return;
    try {
        reabrirVenda(FIDVenda);
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("LimparPagamentos"));
    }
    AtualizarTotais();
    if (FTotais.FPIX > 0)
        TSistemaMensagens::Informar(TextoPIXMantido(FTotais.FPIX), QStringLiteral("Limpar pagamentos"));
}

void TFrmPgtoPDV::GuardarRecebidos()
{
    if (FIDVenda <= 0)
        return;
    // Refreshes the figures but not the labels, so that Pagamentos() includes an amount the caller
    // has just added. A failed write throws to the caller, which decides what becomes of that
    // amount.
    FTotais.AtualizarTotais();
    const TPagamentosVenda pagos = FTotais.Pagamentos();
    app::EmTransacaoPropria(app::dmConexao().DBConexao(),
                            [&](db::Transaction& t) { GravarPagamentosVenda(t, FIDVenda, pagos); });
}

int TFrmPgtoPDV::ExecutarDialogo(QDialog& aDialogo)
{
    const int resultado = ui::presenter().execDialog(aDialogo);
    RetomarTeclado();
    return resultado;
}

void TFrmPgtoPDV::RetomarTeclado()
{
    if (!isVisible())
        return;
    activateWindow();
    raise();
    const QWidget* foco = QApplication::focusWidget();
    if (!foco || foco->window() != this)
        setFocus(Qt::ActiveWindowFocusReason);
}

// Returns true when the command must stop. On a sale of 100.00, 99.99 received still lets it go
// on, while 100.00 or more shows the message. It uses the figures of the last AtualizarTotais, so
// callers refresh first.
bool TFrmPgtoPDV::Recusar(const QString& aMensagem, const QString& aTitulo)
{
    if (FTotais.FRecebido < FTotais.FValorVenda)
        return false;
    TSistemaMensagens::Informar(aMensagem, aTitulo);
    return true;
}

Currency TFrmPgtoPDV::InformarValor(const QString& aTitulo)
{
    // Zero is the one answer both for nothing due and for a dialog that was left, so callers stop
    // on valor <= 0 without a message of their own.
    if (FTotais.FValorVenda - FTotais.FRecebido <= 0) {
        TSistemaMensagens::Informar(QStringLiteral("Não há valor a receber."));
        return {};
    }
    TFrmRecebimento dialogo(aTitulo, this);
    if (ExecutarDialogo(dialogo) != QDialog::Accepted)
        return {};
    return dialogo.Valor();
}

void TFrmPgtoPDV::ReceberDinheiro()
{
    if (!UsuarioPodeVender())
        return;
    AtualizarTotais();
    if (Recusar(QStringLiteral("Não há saldo para receber em dinheiro"), QStringLiteral("Recebimento Dinheiro")))
        return;
    // Cash has no upper limit here, unlike cards and PIX, since what goes beyond the sale can be
    // given back as change: 50.00 for a balance of 42.00 is taken whole.
    const Currency valor = InformarValor(QStringLiteral("Dinheiro"));
    if (valor <= 0)
        return;
    // Added before the write because GuardarRecebidos stores what FTotais holds. With 20.00 kept
    // and 30.00 typed it writes 50.00; if that throws, the handler brings the total back to 20.00.
    FTotais.FDinheiro += valor;
    try {
        GuardarRecebidos();
    } catch (const std::exception& erro) {
        FTotais.FDinheiro -= valor; // not kept with the sale: not received
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Recebimento Dinheiro"));
    }
    AtualizarTotais();
}

void TFrmPgtoPDV::ReceberCartao(bool aDebito)
{
    if (!UsuarioPodeVender())
        return;
    AtualizarTotais();
    if (Recusar(SemSaldo, TituloCartao))
        return;
    const Currency valor = InformarValor(aDebito ? QStringLiteral("Cartão de Debito") : QStringLiteral("Cartão de Credito"));
    if (valor <= 0)
        return;
    // the amount typed is checked against what remains and is what the card pays: a card never
    // pays more than the sale's balance (a card gives no change)
    const Currency saldo = FTotais.FValorVenda - FTotais.FRecebido;
    // On a sale of 100.00 with 70.00 received, 30.00 passes and 30.01 is refused before the card
    // dialog opens.
    if (valor > saldo) {
        TSistemaMensagens::Informar(QStringLiteral("O valor informado (R$ %1) é maior que o saldo a receber (R$ %2).\r"
                                                   "Informe no cartão no máximo o saldo.")
                                        .arg(valor.formatBR(2), saldo.formatBR(2)),
                                    QStringLiteral("Cartão de Crédito ou Débito"));
        return;
    }
    try {
        const TAjusteFormas antes = ajusteFormas(FIDVenda);
        TFrmGerarParcelaCartao dialogo(valor, FIDVenda, aDebito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO"),
                                       this);
        ExecutarDialogo(dialogo);
        // the card totals mirror the sale's open card rows, whatever the dialog's result; a form's
        // surcharge or discount is the sale's, not change
        FTotais.FDebito = dialogo.FValorDebito;
        // Assigned rather than added, like the debit total: both are replaced whichever kind was
        // chosen, so cards already counted are not counted twice.
        FTotais.FCredito = dialogo.FValorCredito;
        SeguirFormas(antes);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Cartão"));
    }
    AtualizarTotais();
}

void TFrmPgtoPDV::ReceberCartaoDebito()
{
    ReceberCartao(true);
}

void TFrmPgtoPDV::ReceberCartaoCredito()
{
    ReceberCartao(false);
}

void TFrmPgtoPDV::ReceberCrediario()
{
    if (!UsuarioPodeVender())
        return;
    AtualizarTotais();
    if (Recusar(SemSaldo, QStringLiteral("Gerar Parcelas")))
        return;
    // The store credit counted so far is set to zero and the totals redone, so that the dialog
    // gets a balance that includes it. With 100.00 to pay, 40.00 in cash and 30.00 in instalments,
    // it opens for 60.00 and not 30.00.
    FTotais.ReceberCrediario(0, 0);
    AtualizarTotais();
    try {
        const TAjusteFormas antes = ajusteFormas(FIDVenda);
        TFrmGeraParcelasPDV dialogo(FTotais.mReceber, FIDVenda, this);
        ExecutarDialogo(dialogo);
        FTotais.ReceberCrediario(dialogo.FValorParcelas, dialogo.FValorEntrada);
        FFormaPagtoParcela = dialogo.NomeFormaPagamento();
        SeguirFormas(antes);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Gerar Parcelas"));
    }
    AtualizarTotais();
    // The instalment due today is taken now in cash, with the sale; it stays owed until the sale's
    // payments are booked in the shift, which settle it with that cash.
    if (FTotais.FEntrada > 0)
        TSistemaMensagens::Informar(app::AvisoEntrada(FTotais.FEntrada), QStringLiteral("Gerar Parcelas"));
}

void TFrmPgtoPDV::ReceberCheque()
{
    if (!UsuarioPodeVender())
        return;
    AtualizarTotais();
    if (Recusar(SemSaldo, QStringLiteral("Recebimento em Cheque")))
        return;
    try {
        TFrmReceberChequePDV dialogo(FTotais.mReceber, FIDVenda, this);
        ExecutarDialogo(dialogo);
        FTotais.FCheque = dialogo.FValorCheques;
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Recebimento de Cheque"));
    }
    AtualizarTotais();
}

void TFrmPgtoPDV::ReceberPIX()
{
    if (!UsuarioPodeVender())
        return;
    AtualizarTotais();
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    if (empresa.PIX_IDBANCO <= 0) {
        TSistemaMensagens::Informar(
            QStringLiteral("Devera selecionar uma conta corrente padrão\rnas configurações da empresa."),
            QStringLiteral("Pagamento PIX"));
        return;
    }
    const QString titulo = QStringLiteral("Gerar Recebimento PIX");
    if (Recusar(SemSaldo, titulo))
        return;
    const Currency valor = InformarValor(QStringLiteral("Recebimento PIX"));
    if (valor <= 0)
        return;
    // the code is for the amount typed, which must fit in what remains; a confirmed amount adds
    // to the PIX already received
    if (const Currency falta = FTotais.FValorVenda - FTotais.FRecebido; valor > falta) {
        TSistemaMensagens::Informar(QStringLiteral("O PIX de R$ %1 passa o que falta receber (R$ %2): o PIX não dá troco. "
                                                   "Informe até R$ %2.")
                                        .arg(valor.rounded(2).formatBR(2), falta.rounded(2).formatBR(2)),
                                    titulo);
    } else {
        try {
            const QString descricao =
                empresa.RAZAO_SOCIAL + QStringLiteral(" - NFCe: ") + QString::number(NumeroNotaFiscal);
            const bool pago = TFrmPagamentoPIXPDV::ExibirPagamentoPIX(valor, FIDVenda, descricao, this);
            RetomarTeclado();
            if (pago) {
                // Raised first because GuardarRecebidos writes what FTotais holds. The amount is
                // added, so 25.00 after an earlier 15.00 stores 40.00.
                FTotais.FPIX += valor;
                GuardarRecebidos();
                core::PontoDeControle("pagamento.pix.guardado");
            }
        } catch (const std::exception& erro) {
            TSistemaMensagens::TratarErro(erro, QStringLiteral("Pagamento PIX"));
        }
    }
    // Recusar let through only a sale with something left to pay, so a refused amount or an
    // unconfirmed code still falls short and the conclusion is skipped. With 40.00 missing, a PIX
    // of 40.00 concludes, while one of 25.00 leaves 15.00 and the screen open.
    AtualizarTotais();
    // A PIX that pays what remained ends the payment; one that leaves something to pay keeps the
    // screen open for the other species, without a word.
    if (FTotais.FRecebido >= FTotais.FValorVenda)
        ConcluirPagamento();
}

void TFrmPgtoPDV::ConcluirPagamento()
{
    if (!UsuarioPodeVender())
        return;
    AtualizarTotais();
    // A shortfall is tested first, then an excess that cannot be change. On a 100.00 sale, 50.00
    // in cash and 60.00 by card may close with 10.00 of change, while 120.00 by card alone is
    // stopped for 20.00.
    if (FTotais.FRecebido < FTotais.FValorVenda) {
        TSistemaMensagens::Informar(QStringLiteral("Valor pago é insuficiente para concluir venda."),
                                    QStringLiteral("Conclusão da Venda"));
        return;
    }
    // Cards, instalments, cheques and PIX are never change: beyond the sale they are refused.
    if (const Currency excedente = FTotais.Excedente(); excedente > 0) {
        TSistemaMensagens::Avisar(
            QStringLiteral("Os pagamentos em cartão, crediário, cheque e PIX passam o valor da venda em R$ %1.\r"
                           "Eles não dão troco: corrija-os (F11 limpa os pagamentos).")
                .arg(excedente.rounded(2).formatBR(2)),
            QStringLiteral("Conclusão da Venda"));
        return;
    }
    FFechando = true;
    done(QDialog::Accepted);
}

void TFrmPgtoPDV::SeguirFormas(const TAjusteFormas& aAntes)
{
    if (FIDVenda <= 0)
        return;
    // The totals the forms change written into the sale first (the store-credit grid posts its
    // rows itself), then the screen follows them.
    app::EmTransacaoPropria(app::dmConexao().DBConexao(),
                            [this](db::Transaction& t) { TModuloPDV::GravarTotaisVenda(t, FIDVenda); });
    const TAjusteFormas depois = ajusteFormas(FIDVenda);
    // The sale's amount and discount came from the caller and can hold more than the forms' part,
    // so they move by the difference; the surcharge is the forms' own and is replaced. If
    // Liquido() goes from 0 to 3.00, 100.00 becomes 103.00, and deleting that card brings it back
    // by 0 - 3.00.
    FTotais.FValorVenda += depois.Liquido() - aAntes.Liquido();
    FTotais.FValDesconto += depois.Desconto - aAntes.Desconto;
    FTotais.FAcrescimo = depois.Acrescimo;
    reabrirVenda(FIDVenda); // the module's row as written, so no later post brings the old total back
}

QString TFrmPgtoPDV::ComPIXMantido(const QString& aPergunta) const
{
    if (FTotais.FPIX <= 0)
        return aPergunta;
    return aPergunta + QStringLiteral("\rO PIX de R$ %1 já recebido não é limpo: ele fica com a venda.")
                           .arg(FTotais.FPIX.rounded(2).formatBR(2));
}

void TFrmPgtoPDV::LimparComPergunta()
{
    if (TSistemaMensagens::Confirmar(ComPIXMantido(QStringLiteral("Limpar os pagamentos já realizados?")),
                                     QStringLiteral("Confirmação")))
        LimparPagamentos();
}

void TFrmPgtoPDV::Sair(bool aEsc)
{
    Q_UNUSED(aEsc);
    // "Não" changes nothing: the payments stay and so does the screen.
    if (!TSistemaMensagens::Confirmar(
            ComPIXMantido(QStringLiteral("Deseja Cancelar o pagamento?\rEssa ação irá limpar os pagamentos já realizados")),
            QStringLiteral("Confirmação")))
        return;
    // The payments are dropped while FIDVenda still names the sale; zeroing it earlier would leave
    // LimparPagamentos without a sale to clear.
    LimparPagamentos();
    FIDVenda = 0;
    FFechando = true;
    done(QDialog::Rejected);
}

// The base reject() is not called: from here the window closes only if Sair gets a Yes and calls
// done(). FFechando keeps a second question away once closing has begun.
void TFrmPgtoPDV::reject()
{
    // the window's own close: as Esc
    if (!FFechando)
        Sair(true);
}

app::TfrmUniversal::TAcaoTecla TFrmPgtoPDV::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    Q_UNUSED(AModificadores);
    switch (ATecla) {
    case Qt::Key_Escape: return [this] { Sair(true); };
    case Qt::Key_F1: return [this] { ReceberDinheiro(); };
    case Qt::Key_F2: return [this] { ReceberCartaoDebito(); };
    case Qt::Key_F3: return [this] { ReceberCartaoCredito(); };
    case Qt::Key_F4: return [this] { ReceberCrediario(); };
    case Qt::Key_F5: return [this] { ConcluirPagamento(); };
    case Qt::Key_F6: return [this] { ReceberCheque(); };
    // Goes through the button's click, which does nothing while the button is disabled; the other
    // keys call their commands directly.
    case Qt::Key_F7: return [this] { FUi->btnPIX->click(); };
    case Qt::Key_F11: return [this] { LimparPagamentos(); };
    default: return {};
    }
}

} // namespace tolv::pos
