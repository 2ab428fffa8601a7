/*
 * Collects one manual bank entry and hands it to the service. NovoLancamento has to run before the
 * dialog is shown: it loads the accounts and sets the defaults, and FormShow warns when the
 * account list is empty. Saving gathers the fields into one TDadosLancamento, has it checked, and
 * then books it; a refusal or error at either step leaves the dialog open with the typed values
 * intact. FContas is shared state: its order matches the rows of the account box, and the balance
 * label relies on that.
 */
#include "finance/banco/FormLancamentoBancario.h"

#include "app/log/ClassificacaoErros.h"
#include "app/sessao/DmConexao.h"
#include "app/telas/GuardaUsuario.h"
#include "finance/banco/CamposBancarios.h"

#include <QButtonGroup>
#include <QCheckBox>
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
#include <QVBoxLayout>

namespace tolv::finance {

TFormLancamentoBancario::TFormLancamentoBancario(QWidget* AOwner)
    : app::TfrmUniversal(AOwner)
{
    const TContextoCaixa contexto = TContextoCaixa::DaSessao();
    FIdEmpresa = contexto.Empresa;
    FIdUsuario = contexto.UsuarioID;
    FServico = std::make_unique<TMovimentoBancario>(app::dmConexao().DBConexao(), contexto);
    setObjectName(QStringLiteral("FormLancamentoBancario"));
    CriarTela();
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmMovimentacoesBancarias"));
    setWindowTitle(QStringLiteral("Lançamento Bancário"));
}

TFormLancamentoBancario::~TFormLancamentoBancario() = default;

void TFormLancamentoBancario::CriarTela()
{
    auto* principal = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("NOVO LANÇAMENTO BANCÁRIO"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte = lblTitulo->font();
    fonte.setBold(true);
    fonte.setPointSize(12);
    lblTitulo->setFont(fonte);
    principal->addWidget(lblTitulo);

    auto* campos = new QFormLayout;
    dtpData = new QDateEdit(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setCalendarPopup(true);
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QStringLiteral("Data:"), dtpData);
    cbxConta = new QComboBox(this);
    cbxConta->setObjectName(QStringLiteral("cbxConta"));
    cbxConta->setMinimumWidth(360);
    campos->addRow(QStringLiteral("Conta Bancária:"), cbxConta);
    lblSaldoConta = new QLabel(QStringLiteral("R$ 0,00"), this);
    lblSaldoConta->setObjectName(QStringLiteral("lblSaldoConta"));
    campos->addRow(QStringLiteral("Saldo Conta:"), lblSaldoConta);
    principal->addLayout(campos);

    auto* grpTipo = new QGroupBox(QStringLiteral(" Tipo de Movimentação "), this);
    auto* lt = new QHBoxLayout(grpTipo);
    // Both buttons have the group box as parent, which makes Qt treat them as exclusive: checking
    // one clears the other.
    rbCredito = new QRadioButton(QStringLiteral("Entrada (Crédito)"), grpTipo);
    rbCredito->setObjectName(QStringLiteral("rbCredito"));
    rbDebito = new QRadioButton(QStringLiteral("Saída (Débito)"), grpTipo);
    rbDebito->setObjectName(QStringLiteral("rbDebito"));
    lt->addWidget(rbCredito);
    lt->addWidget(rbDebito);
    principal->addWidget(grpTipo);

    auto* dados = new QFormLayout;
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    AplicarFiltroValor(edtValor);
    dados->addRow(QStringLiteral("Valor:"), edtValor);
    edtDocumento = new QLineEdit(this);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    dados->addRow(QStringLiteral("Documento:"), edtDocumento);
    edtHistorico = new QLineEdit(this);
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    edtHistorico->setMaxLength(200);
    dados->addRow(QStringLiteral("Histórico:"), edtHistorico);
    memObservacoes = new QPlainTextEdit(this);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    // Tab moves on to the next field instead of putting a tab character in the notes.
    memObservacoes->setTabChangesFocus(true);
    memObservacoes->setFixedHeight(60);
    dados->addRow(QStringLiteral("Observações:"), memObservacoes);
    chkEfetivar = new QCheckBox(QStringLiteral("Efetivar (Atualizar Saldo)"), this);
    chkEfetivar->setObjectName(QStringLiteral("chkEfetivar"));
    dados->addRow(QString(), chkEfetivar);
    principal->addLayout(dados);

    auto* botoes = new QHBoxLayout;
    btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    principal->addLayout(botoes);

    connect(cbxConta, &QComboBox::currentIndexChanged, this, [this] { MostrarSaldo(); });
    connect(btnSalvar, &QPushButton::clicked, this, &TFormLancamentoBancario::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFormLancamentoBancario::btnCancelarClick);
}

// Fills the box and FContas in the same order, so that row i of the box is FContas[i]. Sorting or
// filtering one without the other would show the balance of the wrong account.
void TFormLancamentoBancario::CarregarContas()
{
    // The first item added to an empty box becomes current and would fire currentIndexChanged; the
    // signals stay off until the selection has been removed again.
    cbxConta->blockSignals(true);
    cbxConta->clear();
    try {
        FContas = FServico->ContasAtivas();
        for (const TContaBancaria& c : FContas)
            cbxConta->addItem(c.Descricao, c.ID);
    } catch (const std::exception& erro) {
        // An empty list makes the balance fall back to zero and makes FormShow warn that there are
        // no accounts.
        FContas.clear();
        MostrarErro(this, QStringLiteral("Erro ao carregar contas: ") + app::MensagemDoErro(erro));
    }
    // No account is preselected, so the user has to choose one.
    cbxConta->setCurrentIndex(-1);
    cbxConta->blockSignals(false);
    // Called by hand because the blocked signals did not reach the label.
    MostrarSaldo();
}

// Shows the balance read when the list was loaded; choosing another account does not query again.
// With no selection the index is -1 and the label shows a zero amount.
void TFormLancamentoBancario::MostrarSaldo()
{
    const int i = cbxConta->currentIndex();
    lblSaldoConta->setText(TextoSaldo(i >= 0 && i < FContas.size() ? FContas[i].Saldo : core::Currency()));
}

// Resets the identity and every input, so the same dialog object can take another entry after a
// saved one. FIdMovimento goes back to 0, which IdMovimento() reports until a save succeeds.
void TFormLancamentoBancario::NovoLancamento()
{
    FModoEdicao = false;
    FIdMovimento = 0;
    lblTitulo->setText(QStringLiteral("NOVO LANÇAMENTO BANCÁRIO"));
    CarregarContas();
    dtpData->setDate(QDate::currentDate());
    rbCredito->setChecked(true);
    edtValor->clear();
    edtDocumento->setText(FServico->DocumentoProposto(QDateTime::currentDateTime()));
    edtHistorico->clear();
    memObservacoes->clear();
    chkEfetivar->setChecked(true);
}

// After a failed load the user sees this warning as well as the error from CarregarContas, since
// both cases leave FContas empty.
void TFormLancamentoBancario::FormShow()
{
    if (FContas.isEmpty())
        Avisar(this, QStringLiteral("Nenhuma conta bancária ativa encontrada. Cadastre uma conta antes de continuar."));
    dtpData->setFocus();
}

void TFormLancamentoBancario::btnSalvarClick()
{
    TDadosLancamento dados;
    dados.Data = dtpData->date();
    // Account 0 stands for "none chosen". The item data holds the account's ID, not its row: the
    // third row may well carry ID 12, and 12 is what is sent.
    dados.Conta = cbxConta->currentIndex() >= 0 ? cbxConta->currentData().toInt() : 0;
    // Only the debit button is read, so an entry counts as a credit unless debit is checked.
    dados.Credito = !rbDebito->isChecked();
    // The amount travels as typed, for example "150,75"; turning it into a number is left to the
    // service.
    dados.Valor = edtValor->text();
    dados.Documento = edtDocumento->text();
    dados.Historico = edtHistorico->text();
    dados.Observacoes = memObservacoes->toPlainText();
    dados.Efetivar = chkEfetivar->isChecked();

    // The check runs on the gathered data alone, before the service instance is asked to write
    // anything.
    const TConferenciaBancaria conferencia = TMovimentoBancario::ConferirLancamento(dados, QDate::currentDate());
    if (!conferencia.Ok()) {
        Avisar(this, conferencia.Mensagem);
        // Puts the cursor in the field the check complained about. A field not listed here falls
        // to the amount.
        switch (conferencia.Campo) {
        case TCampoBancario::Data: dtpData->setFocus(); break;
        case TCampoBancario::Conta: cbxConta->setFocus(); break;
        case TCampoBancario::Historico: edtHistorico->setFocus(); break;
        default: edtValor->setFocus(); break;
        }
        return;
    }
    try {
        // FIdMovimento changes only if Lancar returns; when it throws, the old value stays.
        FIdMovimento = FServico->Lancar(dados, QDate::currentDate());
    } catch (const app::EUsuarioRecusado& recusa) {
        // A refused user is an expected outcome: the reason is shown as a warning and not recorded
        // through RegistrarErro, unlike the failures below.
        Avisar(this, recusa.message());
        return;
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("SALVAR_LANCAMENTO"), app::MensagemDoErro(erro));
        MostrarErro(this, QStringLiteral("Erro ao salvar lançamento: ") + app::MensagemDoErro(erro));
        return;
    }
    Informar(this, QStringLiteral("Lançamento salvo com sucesso!"));
    // Reached only after a successful save, so an accepted dialog means that the entry was booked.
    accept();
}

void TFormLancamentoBancario::btnCancelarClick()
{
    if (Perguntar(this, QStringLiteral("Deseja realmente cancelar?")))
        reject();
}

app::TfrmUniversal::TAcaoTecla TFormLancamentoBancario::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers)
{
    // Esc takes the same path as the Cancel button, question included, so a stray key press does
    // not throw away what was typed.
    if (ATecla == Qt::Key_Escape)
        return [this] { btnCancelarClick(); };
    return {};
}

} // namespace tolv::finance
