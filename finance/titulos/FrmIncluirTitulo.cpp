/*
 * Edits one title row and writes it back through a data set shared by the payable and receivable
 * dialogs. The derived constructor gives the SQL and table, builds its form and calls Montar; the
 * caller then calls Abrir and puts the row in append or edit. Appending raises newRecord, which
 * fills the defaults through the virtual QryNewRecord. Saving rounds, checks, tests the permission
 * and posts, in that order.
 */
#include "finance/titulos/FrmIncluirTitulo.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/titulos/BaixaTitulo.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Presenter.h"

#include <QCloseEvent>
#include <QDate>
#include <QPushButton>

namespace tolv::finance {

TFrmIncluirTitulo::TFrmIncluirTitulo(const QString& ASql, const QString& ATabela, QWidget* AOwner)
    : app::TfrmUniversal(AOwner)
{
    FQry.setTransaction(app::dmConexao().FDTransacao());
    FQry.setSql(ASql);
    FQry.setUpdateTable(ATabela, QStringLiteral("CODIGO"));
    // The lambda makes a virtual call when the signal arrives, after construction, so the derived
    // dialog's defaults run and not just the base ones.
    connect(&FQry, &ui::DataSet::newRecord, this, [this] { QryNewRecord(); });
}

TFrmIncluirTitulo::~TFrmIncluirTitulo() = default;

// Buttons are found by object name, so setupUi must come first; a form without one of them simply
// gets no connection.
void TFrmIncluirTitulo::Montar(const QString& ACodigoFuncionalidade)
{
    setWindowFlag(Qt::FramelessWindowHint);
    ui::bindControls(FQry, *this);
    if (auto* b = findChild<QPushButton*>(QStringLiteral("btnSalvar")))
        connect(b, &QPushButton::clicked, this, &TFrmIncluirTitulo::btnSalvarClick);
    if (auto* b = findChild<QPushButton*>(QStringLiteral("btnCancelar")))
        connect(b, &QPushButton::clicked, this, &TFrmIncluirTitulo::btnCancelarClick);
    Inicializar(app::TTipoFormulario::tfProcesso, ACodigoFuncionalidade);
}

void TFrmIncluirTitulo::Abrir(int ACodigo)
{
    FQry.close();
    FQry.setParam(QStringLiteral("CODIGO"), ACodigo);
    FQry.setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQry.open();
}

// For a title issued on 10 March the due date becomes 9 April, since 30 days are added rather than
// a month.
void TFrmIncluirTitulo::QryNewRecord()
{
    const QDate hoje = QDate::currentDate();
    FQry.setValue(QStringLiteral("DATA"), hoje);
    FQry.setValue(QStringLiteral("VENCIMENTO"), hoje.addDays(30));
    FQry.setValue(QStringLiteral("QUITADO"), QStringLiteral("NAO"));
    FQry.setValue(QStringLiteral("PROTESTOSTATUS"), QStringLiteral("NAO"));
    FQry.setValue(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
}

QString TFrmIncluirTitulo::Recusa(QWidget*& AFoco) const
{
    if (FQry.isNull(QStringLiteral("VALOR")) || FQry.value(QStringLiteral("VALOR")).toDouble() <= 0) {
        AFoco = findChild<QWidget*>(QStringLiteral("edtValor"));
        return QStringLiteral("É obrigatório informar o valor!");
    }
    return {};
}

// Writes only when rounding changes something: 10.50 is left alone, 10.504 becomes 10.50. A null
// stays null, so Recusa can still refuse it as not filled in.
void TFrmIncluirTitulo::ValorEmCentavos()
{
    const QVariant valor = FQry.value(QStringLiteral("VALOR"));
    if (valor.isNull())
        return;
    const core::Currency lido = core::Currency::fromDouble(valor.toDouble());
    if (lido != lido.rounded(2))
        FQry.setValue(QStringLiteral("VALOR"), lido.rounded(2).toDouble());
}

void TFrmIncluirTitulo::btnSalvarClick()
{
    try {
        // With no edit pending there is nothing to post, and the dialog just closes as accepted.
        if (FQry.isEditing()) {
            // Brings what is still in the controls into the record before it is rounded and
            // checked. Rounding precedes Recusa so that a value such as 0.004 is judged as the 0
            // that would be stored.
            FQry.updateRecord();
            ValorEmCentavos();
            QWidget* foco = nullptr;
            const QString recusa = Recusa(foco);
            if (!recusa.isEmpty()) {
                ui::presenter().message(ui::MessageIcon::Information, {}, recusa);
                if (foco)
                    foco->setFocus();
                return;
            }
            // Read now, not when the dialog opened: a user blocked, deleted or stripped of the right
            // meanwhile (another terminal) writes nothing; what was typed stays for a user in force.
            if (!ExigirPermissao(FQry.state() == ui::DataSetState::Insert ? QStringLiteral("INCLUIR")
                                                                           : QStringLiteral("ALTERAR")))
                return;
            FQry.post();
        }
        accept();
    } catch (const core::Error& e) {
        // The row is not cancelled on failure, so the dialog stays open with what was typed.
        RegistrarErro(QStringLiteral("Salvar"), e.message());
        // The database's refusal (a title settled meanwhile keeps its value) in its own words.
        const QString motivo = TBaixaTitulo::MotivoRecusa(e);
        if (!motivo.isEmpty())
            ui::presenter().message(ui::MessageIcon::Information, {}, motivo);
        else
            ExibirMensagem(e.message(), QStringLiteral("ERRO"));
    }
}

void TFrmIncluirTitulo::btnCancelarClick()
{
    if (FQry.isEditing())
        FQry.cancel();
    reject();
}

// The keys call the same handlers as the buttons. F4 cancels here, whereas in the settlement
// dialog it settles.
app::TfrmUniversal::TAcaoTecla TFrmIncluirTitulo::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F5)
        return [this] { btnSalvarClick(); };
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F4)
        return [this] { btnCancelarClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

// Closing the window by other means than the buttons also has to drop a pending edit before the
// data set closes.
void TFrmIncluirTitulo::closeEvent(QCloseEvent* AEvento)
{
    if (FQry.isEditing())
        FQry.cancel();
    FQry.close();
    app::TfrmUniversal::closeEvent(AEvento);
}

} // namespace tolv::finance
