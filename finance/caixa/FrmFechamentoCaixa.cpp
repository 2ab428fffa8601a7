/*
 * Runs the dialog that closes the user's open shift: it finds the shift, loads its figures,
 * compares them with the balance the cashier counted and hands both to TFechamentoCaixa. FIdCaixa
 * holds the shift, 0 meaning none was found; FResumo holds the figures last shown, and FCarregado
 * tells whether they were really loaded. Before writing, the figures are read again and compared
 * with FResumo, and the service can still refuse with TCaixaAlterado, so the cashier confirms
 * against current values. Only a completed closing reaches accept(), which is what Executar
 * reports.
 */
#include "finance/caixa/FrmFechamentoCaixa.h"
#include "ui_FrmFechamentoCaixa.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "finance/caixa/LogFinanceiro.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

namespace {

const QString Confirmacao = QStringLiteral("Confirmação");

// Writes amounts in the Brazilian format with two decimals; CalcularDiferenca later parses such
// texts back with TSaldoCaixa::LerValor.
void Mostrar(QLineEdit* AEdit, Currency AValor)
{
    AEdit->setText(AValor.formatBR(2));
}

} // namespace

// The service is built with the session's context before the screen exists, because CarregarCaixa
// depends on it to find the shift.
TFrmFechamentoCaixa::TFrmFechamentoCaixa(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmFechamentoCaixa>()),
      FServico(std::make_unique<TFechamentoCaixa>(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao()))
{
    CriarTela();
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("fcFinCaixa"));
}

TFrmFechamentoCaixa::~TFrmFechamentoCaixa() = default;

// The dialog lives only for this call, and true comes solely from an accepted result; cancelling
// or closing the window answers false.
bool TFrmFechamentoCaixa::Executar()
{
    TFrmFechamentoCaixa frm;
    return ui::presenter().execDialog(frm) == QDialog::Accepted;
}

void TFrmFechamentoCaixa::CriarTela()
{
    FUi->setupUi(this);
    cbxCaixa = FUi->cbxCaixa;
    dtpFechamento = FUi->dtpFechamento;
    btnCarregarDados = FUi->btnCarregarDados;
    lblOperacao = FUi->lblOperacao;
    edtOperador = FUi->edtOperador;
    edtSaldoInicial = FUi->edtSaldoInicial;
    edtTotalEntradas = FUi->edtTotalEntradas;
    edtTotalSaidas = FUi->edtTotalSaidas;
    edtSaldoCalculado = FUi->edtSaldoCalculado;
    edtSaldoInformado = FUi->edtSaldoInformado;
    edtDiferenca = FUi->edtDiferenca;
    memJustificativa = FUi->memJustificativa;
    edtDinheiro = FUi->edtDinheiro;
    edtCheques = FUi->edtCheques;
    edtCartaoDebito = FUi->edtCartaoDebito;
    edtCartaoCredito = FUi->edtCartaoCredito;
    edtPix = FUi->edtPix;
    edtOutros = FUi->edtOutros;
    memObservacoes = FUi->memObservacoes;
    btnFecharCaixa = FUi->btnFecharCaixa;
    btnCancelar = FUi->btnCancelar;
    btnFechar = FUi->btnFechar;

    // The counted balance is watched through an event filter so that the difference is
    // recalculated when the field loses focus, not at each key typed.
    edtSaldoInformado->installEventFilter(this);
    connect(btnCarregarDados, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnCarregarDadosClick);
    connect(btnFecharCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnFecharCaixaClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnCancelarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnFecharClick);
}

bool TFrmFechamentoCaixa::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtSaldoInformado && AEvento->type() == QEvent::FocusOut)
        edtSaldoInformadoExit();
    // The event is passed on even after being used here, so the field still handles its own loss
    // of focus.
    return app::TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmFechamentoCaixa::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    try {
        FIdCaixa = 0;
        FIdEmpresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
        dtpFechamento->setDate(QDate::currentDate());
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::FechamentoCaixa, QStringLiteral("ERRO_CONFIGURAR"),
                             QStringLiteral("Erro ao configurar formulário: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao configurar formulário de fechamento"));
    }
    // Called outside the try because it handles its own errors. If it finds a shift, the date set
    // above is replaced by that shift's.
    CarregarCaixa();
}

void TFrmFechamentoCaixa::CarregarCaixa()
{
    try {
        const std::optional<TCaixaFechamento> caixa = FServico->CaixaAberto();
        // With no shift the dialog still opens, but FIdCaixa stays 0, and the button handlers test
        // for that.
        if (!caixa) {
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa aberto encontrado para o usuário atual."));
            return;
        }
        FIdCaixa = caixa->ID;
        cbxCaixa->clear();
        cbxCaixa->addItem(caixa->Dados, caixa->ID);
        cbxCaixa->setCurrentIndex(0);
        // The combo holds just this one shift and is locked, so what it shows cannot drift from
        // FIdCaixa.
        cbxCaixa->setEnabled(false);
        lblOperacao->setText(QString::number(caixa->ID));
        edtOperador->setText(app::SessaoUsuario().NomeUsuario());
        // The closing date is the shift's business day.
        dtpFechamento->setDate(caixa->DataAbertura);
        // Locked as well, because btnFecharCaixaClick sends this field as the closing date: a
        // shift opened on Monday and closed after midnight is still recorded under Monday.
        dtpFechamento->setEnabled(false);
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::FechamentoCaixa, QStringLiteral("ERRO_CARREGAR_CAIXA"),
                             QStringLiteral("Erro ao carregar caixa atual: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar dados do caixa"));
    }
}

// Starts each showing with zeroed figures and FCarregado false, which makes btnFecharCaixaClick
// load real ones before closing. The shift found by CarregarCaixa is kept.
void TFrmFechamentoCaixa::FormShow()
{
    try {
        FResumo = TResumoCaixa();
        FCarregado = false;
        MostrarResumo();
        memJustificativa->clear();
        memObservacoes->clear();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao exibir formulário"));
    }
}

// Copies FResumo to the screen and proposes the calculated balance as the counted one, so the
// difference starts at zero. The difference comes last because it is worked out from the texts
// just written.
void TFrmFechamentoCaixa::MostrarResumo()
{
    Mostrar(edtSaldoInicial, FResumo.SaldoInicial);
    Mostrar(edtTotalEntradas, FResumo.TotalEntradas);
    Mostrar(edtTotalSaidas, FResumo.TotalSaidas);
    Mostrar(edtSaldoCalculado, FResumo.SaldoCalculado);
    Mostrar(edtSaldoInformado, FResumo.SaldoCalculado);
    Mostrar(edtDinheiro, FResumo.Especies.Dinheiro);
    Mostrar(edtCheques, FResumo.Especies.Cheques);
    Mostrar(edtCartaoDebito, FResumo.Especies.Debito);
    Mostrar(edtCartaoCredito, FResumo.Especies.Credito);
    Mostrar(edtPix, FResumo.Especies.Pix);
    Mostrar(edtOutros, FResumo.Especies.Outros);
    CalcularDiferenca();
}

void TFrmFechamentoCaixa::AtualizarResumo(const TResumoCaixa& AResumo)
{
    // The balance the cashier counted stays as typed; the difference follows the new figures.
    const QString informado = edtSaldoInformado->text();
    // The typed text was saved above because MostrarResumo overwrites that field. With 480.00
    // counted, a calculated balance going from 500.00 to 520.00 widens the gap from 20.00 to
    // 40.00.
    FResumo = AResumo;
    MostrarResumo();
    edtSaldoInformado->setText(informado);
    // Needed a second time: the call inside MostrarResumo compared the calculated balance with
    // itself.
    CalcularDiferenca();
}

// Answers false after showing the error itself, so callers just stop. FResumo and FCarregado
// change only once the service has answered, so a failed read leaves them as they were.
bool TFrmFechamentoCaixa::CarregarDados()
{
    try {
        FResumo = FServico->CarregarDados(FIdCaixa);
        FCarregado = true;
        MostrarResumo();
        return true;
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::FechamentoCaixa, QStringLiteral("ERRO_CARREGAR_DADOS"),
                             QStringLiteral("Erro ao carregar dados do caixa: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar dados do caixa"));
        return false;
    }
}

void TFrmFechamentoCaixa::btnCarregarDadosClick()
{
    if (FIdCaixa == 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa selecionado."));
        return;
    }
    if (!CarregarDados())
        return;
    TSistemaMensagens::Informar(QStringLiteral("Dados carregados com sucesso!"));
    // The set-aside sales whose money is not in these figures, named before the cashier counts.
    try {
        // Read in a try of its own: if this lookup fails, the figures already loaded remain and
        // the cashier still goes on to the counted balance.
        const QString separadas = TFechamentoCaixa::TextoSeparadas(FServico->VendasSeparadasDevidas(FIdCaixa));
        if (!separadas.isEmpty())
            TSistemaMensagens::Atencao(separadas, QStringLiteral("Vendas separadas"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar dados do caixa"));
    }
    edtSaldoInformado->setFocus();
    edtSaldoInformado->selectAll();
}

void TFrmFechamentoCaixa::CalcularDiferenca()
{
    try {
        // Works on the two texts on screen, not on FResumo, so both fields must be filled before
        // the call. Green means exactly zero; a shortage and a surplus are both red.
        const Currency diferenca = TFechamentoCaixa::Diferenca(TSaldoCaixa::LerValor(edtSaldoInformado->text()),
                                                               TSaldoCaixa::LerValor(edtSaldoCalculado->text()));
        Mostrar(edtDiferenca, diferenca);
        edtDiferenca->setStyleSheet(diferenca.isZero() ? QStringLiteral("font-weight: bold; color: green;")
                                                       : QStringLiteral("font-weight: bold; color: red;"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao calcular diferença"));
    }
}

void TFrmFechamentoCaixa::edtSaldoInformadoExit()
{
    CalcularDiferenca();
}

// Closes the shift in stages, each of which can stop it with the dialog still open: right,
// loading, fresh comparison, validation, confirmation, writing. The order ensures the cashier is
// asked to confirm only figures that have just been checked.
void TFrmFechamentoCaixa::btnFecharCaixaClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    // Pressed before "Carregar Dados": the figures are loaded first, so the shift is closed with
    // its real totals and the counted balance is checked against them.
    if (FIdCaixa != 0 && !FCarregado && !CarregarDados())
        return;
    // A line booked into the shift since its figures were loaded (another terminal's sale or
    // supply) is shown first, and the cashier confirms against it.
    if (FIdCaixa != 0) {
        try {
            const TResumoCaixa agora = FServico->CarregarDados(FIdCaixa);
            if (!(agora == FResumo)) {
                // Copied first, because AtualizarResumo replaces FResumo and the message needs the
                // old and the new figures. As the new ones are then stored, the next press passes
                // this test unless something else has been booked.
                const TResumoCaixa antes = FResumo;
                AtualizarResumo(agora);
                TSistemaMensagens::Avisar(TCaixaAlterado::Texto(antes, agora));
                edtSaldoInformado->setFocus();
                return;
            }
        } catch (const std::exception& erro) {
            TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar dados do caixa"));
            return;
        }
    }
    CalcularDiferenca();

    TDadosFechamento dados;
    try {
        dados.IdCaixa = FIdCaixa;
        dados.DataFechamento = dtpFechamento->date();
        // The figures the cashier saw travel with the request, beside the balance counted, both
        // notes and the date.
        dados.Resumo = FResumo;
        dados.SaldoInformado = TSaldoCaixa::LerValor(edtSaldoInformado->text());
        dados.Observacoes = memObservacoes->toPlainText();
        dados.Justificativa = memJustificativa->toPlainText();
        // With no shift the two loading steps above are skipped, so it is here that identifier 0
        // is submitted to validation. The focus moves to the justification only when there is a
        // shift.
        const QString falha = TFechamentoCaixa::Validar(FIdCaixa, dados.Diferenca(), dados.Justificativa);
        if (!falha.isEmpty()) {
            TSistemaMensagens::Avisar(falha);
            if (FIdCaixa != 0)
                memJustificativa->setFocus();
            return;
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao validar campos"));
        return;
    }

    // The question quotes the counted balance; declining returns to the dialog with everything
    // typed still in place.
    if (!TSistemaMensagens::Confirmar(TFechamentoCaixa::TextoConfirmacao(dados.SaldoInformado), Confirmacao))
        return;
    try {
        // Time passes while the question is open, so the shift may have changed since the
        // comparison above. Handlers are tried in order, which is why the two specific refusals
        // stand before std::exception.
        FServico->Fechar(dados);
    } catch (const TCaixaAlterado& alterado) {
        // The exception brings the new figures, so they are shown without another read, and the
        // cashier's count is kept for a new attempt.
        AtualizarResumo(alterado.Resumo);
        TSistemaMensagens::Avisar(alterado.message());
        edtSaldoInformado->setFocus();
        return;
    } catch (const app::EUsuarioRecusado& recusa) {
        // The user was stopped (or lost the right) while the dialog was open: nothing was written.
        TSistemaMensagens::Avisar(recusa.message());
        return;
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao fechar caixa"));
        return;
    }
    TSistemaMensagens::Sucesso(QStringLiteral("Caixa fechado com sucesso!"));
    accept();
}

// Asks before abandoning the closing; declining keeps the dialog open with its contents.
void TFrmFechamentoCaixa::btnCancelarClick()
{
    if (TSistemaMensagens::Confirmar(QStringLiteral("Deseja cancelar o fechamento?"), Confirmacao))
        reject();
}

// Unlike btnCancelarClick, leaves without asking; accept() is not involved, so the shift is not
// reported as closed.
void TFrmFechamentoCaixa::btnFecharClick()
{
    close();
}

} // namespace tolv::finance
