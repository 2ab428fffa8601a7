/*
 * Shows the dialog that opens a cash shift: date, notes, initial balance and the bank or safe the
 * balance comes from. CriarTela builds the widgets, FormCreate gives them their starting values,
 * and FormShow loads both origin lists and tests for a shift already open. The rules and the
 * writing belong to FServico; the form gathers input, asks for confirmation and shows the outcome.
 * btnAbrirClick repeats the open-shift test before it sends anything, since time may have passed
 * since the dialog appeared.
 */
#include "finance/caixa/FrmAberturaCaixa.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/GerenciadorLog.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "finance/caixa/LogFinanceiro.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Errors.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

namespace {

// The amount field's key filter: digits, "," and "." only.
class TValidadorValor : public QValidator
{
public:
    using QValidator::QValidator;
    // Looks at the characters, not at the shape of the number: an empty field or "1,,2" is
    // acceptable here, and making sense of the text is left to TSaldoCaixa::LerValor.
    State validate(QString& ATexto, int&) const override
    {
        for (const QChar c : ATexto)
            if (!TSaldoCaixa::CaracterDoValor(c))
                return Invalid;
        return Acceptable;
    }
};

// A failure of a handler in the log, at the critical level.
void Falha(const QString& AAcao, const std::exception& AErro)
{
    TLogFinanceiro::Registrar(FormularioLog::Caixa, AAcao, app::MensagemDoErro(AErro), app::TNivelLog::nlCritico);
}

} // namespace

// The service takes its context from the sessions once, at construction, so each dialog works for
// the company, user and terminal current at that moment. CriarTela has to come before anything
// that runs FormCreate or FormShow, because both write into its widgets.
TfrmAberturaCaixa::TfrmAberturaCaixa(QWidget* AOwner)
    : app::TfrmUniversal(AOwner),
      FServico(std::make_unique<TAberturaCaixa>(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao()))
{
    setObjectName(QStringLiteral("frmAberturaCaixa"));
    setWindowTitle(QStringLiteral("Abertura de Caixa")); // a refusal of the screen names it so
    CriarTela();
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("fcFinCaixa"));
}

TfrmAberturaCaixa::~TfrmAberturaCaixa() = default;

// Runs the dialog modally and gives true only when it was accepted, which btnAbrirClick does after
// the service has opened the shift. Cancelling or leaving after a failure gives false.
bool TfrmAberturaCaixa::Executar()
{
    TfrmAberturaCaixa frm;
    return ui::presenter().execDialog(frm) == QDialog::Accepted;
}

void TfrmAberturaCaixa::CriarTela()
{
    auto* principal = new QVBoxLayout(this);

    auto* grpDados = new QGroupBox(QStringLiteral(" Dados da Abertura "), this);
    auto* fd = new QFormLayout(grpDados);
    lblOperador = new QLabel(grpDados);
    lblOperador->setObjectName(QStringLiteral("lblOperador"));
    dtpDataAbertura = new QDateEdit(grpDados);
    dtpDataAbertura->setObjectName(QStringLiteral("dtpDataAbertura"));
    dtpDataAbertura->setCalendarPopup(true);
    dtpDataAbertura->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    memObservacoes = new QPlainTextEdit(grpDados);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    // Tab moves on to the next field instead of putting a tab character in the notes.
    memObservacoes->setTabChangesFocus(true);
    memObservacoes->setFixedHeight(60);
    edtSaldoInicial = new QLineEdit(grpDados);
    edtSaldoInicial->setObjectName(QStringLiteral("edtSaldoInicial"));
    edtSaldoInicial->setAlignment(Qt::AlignRight);
    // The line edit does not take ownership of a validator; passing it as the parent is what gets
    // the validator deleted.
    edtSaldoInicial->setValidator(new TValidadorValor(edtSaldoInicial));
    fd->addRow(QStringLiteral("Operador"), lblOperador);
    fd->addRow(QStringLiteral("Data de Abertura"), dtpDataAbertura);
    fd->addRow(QStringLiteral("Observações"), memObservacoes);
    fd->addRow(QStringLiteral("Saldo Inicial (R$)"), edtSaldoInicial);
    principal->addWidget(grpDados);

    auto* grpSaldo = new QGroupBox(QStringLiteral(" Origem do Saldo Inicial "), this);
    auto* ls = new QVBoxLayout(grpSaldo);
    auto* grpTipo = new QGroupBox(QStringLiteral(" Tipo "), grpSaldo);
    auto* lt = new QHBoxLayout(grpTipo);
    // The two radio buttons exclude each other because they share grpTipo as parent; moved to
    // different parents, both could be checked.
    rbBanco = new QRadioButton(QStringLiteral("Banco"), grpTipo);
    rbBanco->setObjectName(QStringLiteral("rbBanco"));
    rbCofre = new QRadioButton(QStringLiteral("Cofre"), grpTipo);
    rbCofre->setObjectName(QStringLiteral("rbCofre"));
    lt->addWidget(rbBanco);
    lt->addWidget(rbCofre);
    ls->addWidget(grpTipo);
    grpOrigem = new QGroupBox(QStringLiteral(" Banco "), grpSaldo);
    auto* lo = new QVBoxLayout(grpOrigem);
    cbxOrigem = new QComboBox(grpOrigem);
    cbxOrigem->setObjectName(QStringLiteral("cbxOrigem"));
    cbxOrigem->setMinimumWidth(480);
    lo->addWidget(cbxOrigem);
    ls->addWidget(grpOrigem);
    principal->addWidget(grpSaldo);

    auto* botoes = new QHBoxLayout;
    btnAbrir = new QPushButton(QStringLiteral("F2 - Abrir Caixa"), this);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    // Without this, Enter in a field of the dialog could press the button and start the opening.
    btnAbrir->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("ESC - Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnAbrir);
    botoes->addWidget(btnCancelar);
    principal->addLayout(botoes);

    // Connected to clicked, which only the user's action emits. The setChecked in FormCreate
    // therefore does not fill the origin list, and FormShow calls MostrarOrigens itself.
    connect(rbBanco, &QRadioButton::clicked, this, &TfrmAberturaCaixa::rbOrigemClick);
    connect(rbCofre, &QRadioButton::clicked, this, &TfrmAberturaCaixa::rbOrigemClick);
    connect(btnAbrir, &QPushButton::clicked, this, &TfrmAberturaCaixa::btnAbrirClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmAberturaCaixa::btnCancelarClick);
}

void TfrmAberturaCaixa::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    try {
        setWindowTitle(QStringLiteral("Abertura de Caixa"));
        rbBanco->setChecked(true);
        dtpDataAbertura->setDate(QDate::currentDate());
        lblOperador->setText(
            QStringLiteral("%1 - %2").arg(app::SessaoUsuario().UsuarioID()).arg(app::SessaoUsuario().NomeUsuario()));
        edtSaldoInicial->setText(Currency().formatBR(2));
    } catch (const std::exception& erro) {
        Falha(QStringLiteral("ERRO_FORM_CREATE"), erro);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao inicializar formulário"));
    }
}

// The lists are loaded before MostrarOrigens, which only copies them into the combo box. Each load
// handles its own failure, so a problem with the banks still lets the safes load and the
// open-shift test run.
void TfrmAberturaCaixa::FormShow()
{
    try {
        CarregarBancos();
        CarregarCofres();
        // The button stays disabled both when a shift is already open and when the test could not
        // be made.
        btnAbrir->setEnabled(TestarCaixaAberto());
        MostrarOrigens();
        edtSaldoInicial->setFocus();
        // The starting zero is selected so that the first key typed replaces it.
        edtSaldoInicial->selectAll();
    } catch (const std::exception& erro) {
        Falha(QStringLiteral("ERRO_FORM_SHOW"), erro);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar dados"));
    }
}

// On failure the list is left empty instead of holding older entries, so the combo box offers no
// bank the last reading did not confirm.
void TfrmAberturaCaixa::CarregarBancos()
{
    try {
        FBancos = FServico->Bancos();
    } catch (const std::exception& erro) {
        FBancos.clear();
        Falha(QStringLiteral("ERRO_CARREGAR_BANCOS"), erro);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar bancos"));
    }
}

void TfrmAberturaCaixa::CarregarCofres()
{
    try {
        FCofres = FServico->Cofres();
        // Set only after a successful load. After a failure it is not set, which lets
        // MostrarOrigens try again when the user picks the safe.
        FCofresCarregados = true;
    } catch (const std::exception& erro) {
        FCofres.clear();
        Falha(QStringLiteral("ERRO_CARREGAR_COFRES"), erro);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar cofres"));
    }
}

// True means the way is clear: no open shift was found. A shift found is announced and gives
// false, and a failed reading also gives false, so a shift is never opened on an unanswered
// question.
bool TfrmAberturaCaixa::TestarCaixaAberto()
{
    std::optional<TCaixaAberto> caixa;
    try {
        caixa = FServico->CaixaAberto();
    } catch (const std::exception& erro) {
        Falha(QStringLiteral("ERRO_CARREGAR_CAIXAS_ABERTOS"), erro);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar caixas abertos"));
        return false;
    }
    if (!caixa)
        return true;
    TSistemaMensagens::Avisar(TAberturaCaixa::TextoCaixaAberto(*caixa));
    return false;
}

TTipoOrigem TfrmAberturaCaixa::TipoOrigem() const
{
    // With neither button checked the answer is Banco, the same as the default set in FormCreate.
    return rbCofre->isChecked() ? TTipoOrigem::Cofre : TTipoOrigem::Banco;
}

// Rebuilds the combo box from the list of the chosen type, so switching type and back loses the
// earlier choice and selects the first entry again. The origin's ID travels as item data.
void TfrmAberturaCaixa::MostrarOrigens()
{
    const bool cofre = TipoOrigem() == TTipoOrigem::Cofre;
    if (cofre && !FCofresCarregados)
        CarregarCofres();
    grpOrigem->setTitle(cofre ? QStringLiteral(" Cofre ") : QStringLiteral(" Banco "));
    cbxOrigem->clear();
    for (const TOrigemSaldo& origem : cofre ? FCofres : FBancos)
        cbxOrigem->addItem(origem.Dados, origem.ID);
    // An index of -1 marks an empty list; btnAbrirClick relies on it to refuse a positive balance
    // that has no origin.
    cbxOrigem->setCurrentIndex(cbxOrigem->count() > 0 ? 0 : -1);
}

void TfrmAberturaCaixa::rbOrigemClick()
{
    MostrarOrigens();
}

// Reads the amount from the field again, with the same LerValor as the caller. An exception counts
// as a failed test, so the opening does not go on with an unchecked origin.
bool TfrmAberturaCaixa::ValidarSaldoOrigem(TTipoOrigem ATipo, int AIdOrigem)
{
    try {
        const TTesteSaldoOrigem teste =
            FServico->TestarSaldoOrigem(ATipo, AIdOrigem, TSaldoCaixa::LerValor(edtSaldoInicial->text()));
        if (!teste.Passou())
            TSistemaMensagens::Avisar(teste.Mensagem);
        return teste.Passou();
    } catch (const std::exception& erro) {
        Falha(QStringLiteral("ERRO_VALIDAR_SALDO_ORIGEM"), erro);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao validar saldo da origem"));
        return false;
    }
}

// Goes from the cheapest refusal to the write: permission, open shift, amount, origin,
// confirmation, then Abrir. Every early return leaves the dialog open with its input intact, so
// the user can correct it and try again.
void TfrmAberturaCaixa::btnAbrirClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    try {
        if (!TestarCaixaAberto())
            return;
        const Currency valor = TSaldoCaixa::LerValor(edtSaldoInicial->text());
        if (valor < 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Saldo inicial inválido!"));
            edtSaldoInicial->setFocus();
            return;
        }
        // The origin matters only for a positive amount. With 0 and an empty list, the opening
        // goes on with IdOrigem 0; with 50 and an empty list, it stops at the request to choose an
        // origin.
        const int idOrigem = cbxOrigem->currentIndex() >= 0 ? cbxOrigem->currentData().toInt() : 0;
        if (valor > 0) {
            if (cbxOrigem->currentIndex() < 0) {
                TSistemaMensagens::Avisar(QStringLiteral("Selecione a origem do saldo (Banco ou Cofre)!"));
                cbxOrigem->setFocus();
                return;
            }
            if (!ValidarSaldoOrigem(TipoOrigem(), idOrigem))
                return;
        }
        if (!TSistemaMensagens::Confirmar(QStringLiteral("Confirma a abertura do caixa com saldo inicial de R$ %1?")
                                              .arg(TAberturaCaixa::FormatarDuasCasas(valor)),
                                          QStringLiteral("Confirmar Abertura")))
            return;

        TDadosAbertura dados;
        dados.Data = dtpDataAbertura->date();
        dados.Valor = valor;
        dados.Observacoes = memObservacoes->toPlainText();
        // Type and ID go together, since the ID comes from whichever list the type selected.
        dados.TipoOrigem = TipoOrigem();
        dados.IdOrigem = idOrigem;
        // A refusal arrives as an exception, so the messages below and accept() run only for a
        // shift that was opened. The pending refunds and booked sales are read after this call
        // because they are results of the opening.
        FIdCaixa = FServico->Abrir(dados);
        TSistemaMensagens::Sucesso(QStringLiteral("Caixa aberto com sucesso!"));
        // What this terminal owed the customers of sales cancelled with no shift open here.
        if (!FServico->DevolucoesPendentes().isEmpty())
            TSistemaMensagens::Atencao(TGavetaCaixa::TextoPendentes(FServico->DevolucoesPendentes()),
                                       QStringLiteral("Devolução a clientes"));
        // The sales set aside whose shift closed before they were concluded: booked in this one.
        if (!FServico->VendasRegistradas().isEmpty())
            TSistemaMensagens::Informar(QStringLiteral("Vendas separadas concluídas depois do fechamento do seu caixa "
                                                       "tiveram os pagamentos registrados neste caixa:\r")
                                            + FServico->VendasRegistradas().join(QLatin1Char('\r')),
                                        QStringLiteral("Vendas separadas"));
        accept();
    } catch (const TRecusaAbertura& recusa) {
        // Another terminal opened the shift or took the origin's money meanwhile.
        TSistemaMensagens::Avisar(recusa.message());
    } catch (const app::EUsuarioRecusado& recusa) {
        // The user was stopped (or lost the right) while the dialog was open: nothing was written.
        TSistemaMensagens::Avisar(recusa.message());
    } catch (const std::exception& erro) {
        Falha(QStringLiteral("ERRO_ABRIR_CAIXA"), erro);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao abrir caixa"));
    }
}

void TfrmAberturaCaixa::btnCancelarClick()
{
    reject();
}

// Returns the action for a key rather than running it; keys not handled here go to the base form.
// The keypad flag is masked out so that it does not count as a modifier, while Ctrl+F2 or
// Shift+Esc are passed on.
app::TfrmUniversal::TAcaoTecla TfrmAberturaCaixa::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if ((AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (ATecla == Qt::Key_F2)
            return [this] {
                // The shortcut does not go through the button, so the disabled state set in
                // FormShow has to be tested here; otherwise F2 would get past it.
                if (btnAbrir->isEnabled())
                    btnAbrirClick();
            };
        if (ATecla == Qt::Key_Escape)
            return [this] { btnCancelarClick(); };
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
