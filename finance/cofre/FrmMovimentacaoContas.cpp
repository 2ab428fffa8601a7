/*
 * Moves money between a safe period and one of the destinations listed by TMovimentacaoContas. The
 * caller constructs the form, sets origin, user and company, and then calls Executar, which loads
 * the lists and runs the dialog. Changing the direction or the destination rebuilds the history
 * text. btnConfirmarClick collects the fields, has them checked, asks for confirmation and only
 * then writes; a refusal or an error leaves the dialog open with what was typed.
 */
#include "finance/cofre/FrmMovimentacaoContas.h"
#include "ui_FrmMovimentacaoContas.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "finance/DireitosFinanceiro.h"
#include "platform/core/Errors.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tolv::finance {

using app::TSistemaMensagens;

TfrmMovimentacaoContas::TfrmMovimentacaoContas(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmMovimentacaoContas>())
{
    FUi->setupUi(this);
    lblTitulo = FUi->lblTitulo;
    lblOrigem = FUi->lblOrigem;
    lblSaldoAtual = FUi->lblSaldoAtual;
    rbSangria = FUi->rbSangria;
    rbSuprimento = FUi->rbSuprimento;
    cmbDestino = FUi->cmbDestino;
    edtValor = FUi->edtValor;
    cmbEspecie = FUi->cmbEspecie;
    dtpData = FUi->dtpData;
    edtDocumento = FUi->edtDocumento;
    edtHistorico = FUi->edtHistorico;
    btnConfirmar = FUi->btnConfirmar;
    btnCancelar = FUi->btnCancelar;

    connect(rbSangria, &QRadioButton::clicked, this, &TfrmMovimentacaoContas::rbSangriaClick);
    connect(rbSuprimento, &QRadioButton::clicked, this, &TfrmMovimentacaoContas::rbSuprimentoClick);
    connect(cmbDestino, &QComboBox::currentIndexChanged, this, &TfrmMovimentacaoContas::cmbDestinoChange);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmMovimentacaoContas::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmMovimentacaoContas::btnCancelarClick);

    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmCofre"));
    // Created at once, so the caller's origin, user and company set afterwards are kept.
    GarantirCriado();
}

// Defined here because the unique_ptr needs the complete Ui::FrmMovimentacaoContas to delete it.
TfrmMovimentacaoContas::~TfrmMovimentacaoContas() = default;

// Sets the starting values: session user and company, no origin, today's date and rbSangria
// chosen. It must run before the caller fills in the public fields, as it would overwrite them.
void TfrmMovimentacaoContas::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    const TContextoCaixa contexto = TContextoCaixa::DaSessao();
    FTipoOrigem = TTipoOrigem::toNaoDefinido;
    FIdOrigem = 0;
    FIdUsuario = contexto.UsuarioID;
    FIdEmpresa = contexto.Empresa;
    FSaldoAtual = {};
    dtpData->setDate(QDate::currentDate());
    // setChecked does not emit clicked, so no history is composed yet; Carregar does that when the
    // origin and the destinations are known.
    rbSangria->setChecked(true);
    // The history is composed from the choices, not typed, so the field only shows it.
    edtHistorico->setReadOnly(true);
    edtHistorico->setEnabled(false);
}

// Builds the service anew on each call, so it takes the company and user as they are at that
// moment, including those set after construction.
TMovimentacaoContas TfrmMovimentacaoContas::Servico() const
{
    TContextoCaixa contexto = TContextoCaixa::DaSessao();
    contexto.Empresa = FIdEmpresa;
    contexto.UsuarioID = FIdUsuario;
    return TMovimentacaoContas(app::dmConexao().DBConexao(), contexto);
}

// Fills the dialog for the origin in FIdOrigem, which must be set by then. Exceptions pass to
// Executar, which then does not show the dialog.
void TfrmMovimentacaoContas::Carregar()
{
    const TMovimentacaoContas servico = Servico();
    setWindowTitle(QStringLiteral("MOVIMENTAÇÃO DE COFRE"));
    lblTitulo->setText(QStringLiteral("MOVIMENTAÇÃO DE COFRE"));
    FSaldoAtual = servico.SaldoCofre(FIdOrigem);
    lblOrigem->setText(QStringLiteral("Cofre #%1").arg(FIdOrigem));
    lblSaldoAtual->setText(QStringLiteral("Saldo Atual: R$ ") + FSaldoAtual.formatBR(2));

    cmbEspecie->clear();
    cmbEspecie->addItems(TMovimentacaoContas::Especies());
    cmbEspecie->setCurrentIndex(0);

    // Clearing and filling the box changes its index and would call cmbDestinoChange while list
    // and box do not match yet. The signals stay blocked until the method ends, so the history is
    // built once, by the last call.
    const QSignalBlocker bloqueio(cmbDestino);
    cmbDestino->clear();
    FListaDestinos.clear();
    FListaDestinos = servico.Destinos();
    // Items are added in the order of FListaDestinos, and DestinoAtual relies on that: the box's
    // index is also the index in the list. Sorting or filtering one alone would send money to the
    // wrong destination.
    for (const TDestinoInfo& destino : FListaDestinos)
        cmbDestino->addItem(destino.NomeDestino);
    cmbDestino->setCurrentIndex(0);
    AtualizarHistorico();
}

// Returns true only when the dialog ended accepted, which btnConfirmarClick brings about after the
// movement. A missing origin, a failed loading and a cancel all give false.
bool TfrmMovimentacaoContas::Executar()
{
    if (FTipoOrigem == TTipoOrigem::toNaoDefinido) {
        TSistemaMensagens::Informar(QStringLiteral("Tipo de origem não foi definido!"));
        return false;
    }
    try {
        Carregar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
        return false;
    }
    return ui::presenter().execDialog(*this) == QDialog::Accepted;
}

TMovimentacaoContas::TDestinoInfo TfrmMovimentacaoContas::DestinoAtual() const
{
    const int i = cmbDestino->currentIndex();
    // With no destinations the index is -1, and an empty record is returned instead of reading
    // outside the list.
    if (i < 0 || i >= FListaDestinos.size())
        return {};
    return FListaDestinos.at(i);
}

// Reads the direction and the destination from the controls each time, so the handlers below need
// only call it.
void TfrmMovimentacaoContas::AtualizarHistorico()
{
    edtHistorico->setText(TMovimentacaoContas::Historico(rbSangria->isChecked(), FIdOrigem, DestinoAtual()));
}

void TfrmMovimentacaoContas::rbSangriaClick()
{
    AtualizarHistorico();
}

void TfrmMovimentacaoContas::rbSuprimentoClick()
{
    AtualizarHistorico();
}

void TfrmMovimentacaoContas::cmbDestinoChange()
{
    AtualizarHistorico();
}

void TfrmMovimentacaoContas::btnConfirmarClick()
{
    // Early words; the movement asks the right again when it writes.
    if (!ExigirDireitoNaTela(TelaFinanceiro::Cofre, "INCLUIR", "transferir valores"))
        return;
    try {
        TMovimentacaoContas::TDados dados;
        dados.Sangria = rbSangria->isChecked();
        dados.Destino = DestinoAtual();
        dados.Valor = edtValor->text();
        dados.Especie = cmbEspecie->currentText();
        dados.Data = dtpData->date();
        dados.Documento = edtDocumento->text();
        core::Currency valor;
        // An empty text means the data passed. The check comes before the question, so the user is
        // not asked to confirm data that will be refused; throwing the text sends it through the
        // same handlers as a failure of the movement.
        const QString falha = TMovimentacaoContas::Conferir(dados, valor);
        if (!falha.isEmpty())
            throw core::Error(falha);
        if (!ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Confirma a movimentação?")))
            return;
        // The service gets the collected fields, with the amount still as typed. accept is reached
        // only if this call does not throw.
        Servico().Movimentar(FIdOrigem, dados);
        TSistemaMensagens::Informar(QStringLiteral("Movimentação realizada com sucesso!"));
        accept();
    } catch (const TMovimentoConcorrente& recusa) {
        TSistemaMensagens::Avisar(recusa.message());
    } catch (const app::EUsuarioRecusado& recusa) {
        TSistemaMensagens::Avisar(recusa.message());
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro: ") + app::MensagemDoErro(erro));
    }
}

// Answering no keeps the dialog and everything typed in it.
void TfrmMovimentacaoContas::btnCancelarClick()
{
    if (ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Deseja cancelar a movimentação?")))
        reject();
}

// Esc goes through btnCancelarClick, so it asks the same question as the button instead of closing
// the dialog at once.
app::TfrmUniversal::TAcaoTecla TfrmMovimentacaoContas::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (ATecla == Qt::Key_Escape && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier)
        return [this] { btnCancelarClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
