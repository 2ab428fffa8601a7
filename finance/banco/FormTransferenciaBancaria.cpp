/*
 * Moves an amount between two bank accounts through the service, which returns the document of the
 * transfer. FormCreate sets the defaults and loads the accounts into both boxes; changing a box
 * updates its own balance label. The transfer button gathers the fields, has them checked and only
 * then lets the service write; any refusal or error keeps the dialog open with its values. One
 * list, FContas, serves both boxes by row number, so list and boxes have to be filled together.
 */
#include "finance/banco/FormTransferenciaBancaria.h"

#include "app/log/ClassificacaoErros.h"
#include "app/sessao/DmConexao.h"
#include "app/telas/GuardaUsuario.h"
#include "finance/banco/CamposBancarios.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::finance {

TFormTransferenciaBancaria::TFormTransferenciaBancaria(QWidget* AOwner)
    : app::TfrmUniversal(AOwner)
{
    // The session is read once, here; the service works with this context for as long as the
    // dialog lives.
    const TContextoCaixa contexto = TContextoCaixa::DaSessao();
    FIdEmpresa = contexto.Empresa;
    FIdUsuario = contexto.UsuarioID;
    FServico = std::make_unique<TMovimentoBancario>(app::dmConexao().DBConexao(), contexto);
    setObjectName(QStringLiteral("FormTransferenciaBancaria"));
    // The service and the widgets both exist before Inicializar is called. FormCreate depends on
    // the two of them, as it writes to the fields and queries the accounts.
    CriarTela();
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmMovimentacoesBancarias"));
    setWindowTitle(QStringLiteral("Transferência entre Contas"));
}

TFormTransferenciaBancaria::~TFormTransferenciaBancaria() = default;

void TFormTransferenciaBancaria::CriarTela()
{
    auto* principal = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("TRANSFERÊNCIA ENTRE CONTAS"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(12);
    titulo->setFont(fonte);
    principal->addWidget(titulo);
    auto* nota = new QLabel(QStringLiteral("Serão criadas duas movimentações: \r\numa de DÉBITO na origem e outra de "
                                           "CRÉDITO no destino"),
                            this);
    nota->setObjectName(QStringLiteral("lblInfo"));
    principal->addWidget(nota);

    auto* campos = new QFormLayout;
    dtpData = new QDateEdit(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setCalendarPopup(true);
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QStringLiteral("Data:"), dtpData);
    cbxOrigem = new QComboBox(this);
    cbxOrigem->setObjectName(QStringLiteral("cbxOrigem"));
    cbxOrigem->setMinimumWidth(360);
    campos->addRow(QStringLiteral("Conta de Origem:"), cbxOrigem);
    lblSaldoOrigem = new QLabel(QStringLiteral("R$ 0,00"), this);
    lblSaldoOrigem->setObjectName(QStringLiteral("lblSaldoOrigem"));
    campos->addRow(QStringLiteral("Saldo da Origem:"), lblSaldoOrigem);
    cbxDestino = new QComboBox(this);
    cbxDestino->setObjectName(QStringLiteral("cbxDestino"));
    campos->addRow(QStringLiteral("Conta de Destino:"), cbxDestino);
    lblSaldoDestino = new QLabel(QStringLiteral("R$ 0,00"), this);
    lblSaldoDestino->setObjectName(QStringLiteral("lblSaldoDestino"));
    campos->addRow(QStringLiteral("Saldo do Destino:"), lblSaldoDestino);
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    AplicarFiltroValor(edtValor);
    campos->addRow(QStringLiteral("Valor:"), edtValor);
    edtHistorico = new QLineEdit(this);
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    edtHistorico->setMaxLength(200);
    campos->addRow(QStringLiteral("Histórico:"), edtHistorico);
    memObservacoes = new QPlainTextEdit(this);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    // Tab leaves the notes field instead of inserting a tab character.
    memObservacoes->setTabChangesFocus(true);
    memObservacoes->setFixedHeight(60);
    campos->addRow(QStringLiteral("Observações:"), memObservacoes);
    principal->addLayout(campos);

    auto* botoes = new QHBoxLayout;
    btnTransferir = new QPushButton(QStringLiteral("Transferir"), this);
    btnTransferir->setObjectName(QStringLiteral("btnTransferir"));
    btnTransferir->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnTransferir);
    botoes->addWidget(btnCancelar);
    principal->addLayout(botoes);

    // Each box refreshes only its own label, so choosing the destination leaves the origin's
    // balance as it was.
    connect(cbxOrigem, &QComboBox::currentIndexChanged, this,
            [this] { lblSaldoOrigem->setText(TextoSaldo(SaldoDe(cbxOrigem))); });
    connect(cbxDestino, &QComboBox::currentIndexChanged, this,
            [this] { lblSaldoDestino->setText(TextoSaldo(SaldoDe(cbxDestino))); });
    connect(btnTransferir, &QPushButton::clicked, this, &TFormTransferenciaBancaria::btnTransferirClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFormTransferenciaBancaria::btnCancelarClick);
}

// The base class does its part first; the date, the proposed text and the account lists are then
// set on top of it.
void TFormTransferenciaBancaria::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    dtpData->setDate(QDate::currentDate());
    edtHistorico->setText(QStringLiteral("Transferência entre contas"));
    CarregarContas();
}

// Loads the accounts once and fills both boxes from them, so row i is FContas[i] in either box.
// The bank code is padded to three digits: bank 1, agency 1234 and account 567 of "Loja" read
// "Loja - Banco 001 Ag: 1234 Cc: 567". After a failed query the loop still runs and leaves both
// boxes empty.
void TFormTransferenciaBancaria::CarregarContas()
{
    try {
        FContas = FServico->ContasAtivas();
    } catch (const std::exception& erro) {
        FContas.clear();
        MostrarErro(this, QStringLiteral("Erro ao carregar contas: ") + app::MensagemDoErro(erro));
    }
    for (QComboBox* combo : {cbxOrigem, cbxDestino}) {
        // Without this, adding the first item would select it and fire the balance update for an
        // account nobody chose.
        combo->blockSignals(true);
        combo->clear();
        // The company's accounts share its name: each is told by its bank, agency and number.
        for (const TContaBancaria& c : FContas)
            combo->addItem(QStringLiteral("%1 - Banco %2 Ag: %3 Cc: %4")
                               .arg(c.Descricao.trimmed())
                               .arg(c.Banco, 3, 10, QLatin1Char('0'))
                               .arg(c.Agencia.trimmed(), c.CtaCorrente.trimmed()),
                           c.ID);
        // Both boxes start with no selection, so neither side of the transfer is filled in by
        // default.
        combo->setCurrentIndex(-1);
        combo->blockSignals(false);
    }
    // The signals were blocked while the selection was removed, so the labels are set to zero here
    // by hand.
    lblSaldoOrigem->setText(TextoSaldo(core::Currency()));
    lblSaldoDestino->setText(TextoSaldo(core::Currency()));
}

// Gives the balance loaded with the list for the selected row, or zero when nothing is selected
// (index -1). It does not query the bank account again.
core::Currency TFormTransferenciaBancaria::SaldoDe(const QComboBox* ACombo) const
{
    const int i = ACombo->currentIndex();
    return i >= 0 && i < FContas.size() ? FContas[i].Saldo : core::Currency();
}

void TFormTransferenciaBancaria::FormShow()
{
    // Also true after a failed load, in which case this follows the error already shown.
    if (FContas.isEmpty())
        Avisar(this, QStringLiteral("Nenhuma conta bancária ativa encontrada."));
    dtpData->setFocus();
}

void TFormTransferenciaBancaria::btnTransferirClick()
{
    TDadosTransferencia dados;
    dados.Data = dtpData->date();
    // 0 stands for "no account chosen", for the origin and the destination alike; otherwise the
    // account's ID is taken from the item data.
    dados.Origem = cbxOrigem->currentIndex() >= 0 ? cbxOrigem->currentData().toInt() : 0;
    dados.Destino = cbxDestino->currentIndex() >= 0 ? cbxDestino->currentData().toInt() : 0;
    dados.Valor = edtValor->text();
    // The check gets the same origin balance the user sees on the label, so its answer agrees with
    // the screen.
    dados.SaldoOrigem = SaldoDe(cbxOrigem);
    dados.Historico = edtHistorico->text();
    dados.Observacoes = memObservacoes->toPlainText();

    // The clock is read once for the check and the write. With two readings, a transfer confirmed
    // at 23:59:59 could be checked for one day and booked with the next.
    const QDateTime agora = QDateTime::currentDateTime();
    const TConferenciaBancaria conferencia = TMovimentoBancario::ConferirTransferencia(dados, agora.date());
    if (!conferencia.Ok()) {
        Avisar(this, conferencia.Mensagem);
        // Leads the user to the field at fault; anything without a case of its own, the amount
        // included, goes to the amount field.
        switch (conferencia.Campo) {
        case TCampoBancario::Data: dtpData->setFocus(); break;
        case TCampoBancario::Origem: cbxOrigem->setFocus(); break;
        case TCampoBancario::Destino: cbxDestino->setFocus(); break;
        case TCampoBancario::Historico: edtHistorico->setFocus(); break;
        default: edtValor->setFocus(); break;
        }
        return;
    }
    try {
        // FDocumento is set only when the transfer succeeds; an exception leaves it unchanged.
        FDocumento = FServico->Transferir(dados, agora);
    } catch (const app::EUsuarioRecusado& recusa) {
        // A refusal for lack of rights is shown in its own words and not recorded as an error; the
        // other failures below are recorded under "TRANSFERIR" and then shown.
        Avisar(this, recusa.message());
        return;
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("TRANSFERIR"), app::MensagemDoErro(erro));
        MostrarErro(this, QStringLiteral("Erro ao executar transferência: ") + app::MensagemDoErro(erro));
        return;
    }
    Informar(this, QStringLiteral("Transferência realizada com sucesso!"));
    // Only a completed transfer accepts the dialog, so the caller can take acceptance as done.
    accept();
}

// Answering no returns to the dialog with everything still filled in.
void TFormTransferenciaBancaria::btnCancelarClick()
{
    if (Perguntar(this, QStringLiteral("Deseja realmente cancelar?")))
        reject();
}

app::TfrmUniversal::TAcaoTecla TFormTransferenciaBancaria::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers)
{
    // Esc asks the same question as the Cancel button; other keys get an empty action.
    if (ATecla == Qt::Key_Escape)
        return [this] { btnCancelarClick(); };
    return {};
}

} // namespace tolv::finance
