#include "finance/titulos/FrmIncluirCtaPagar.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/titulos/BuscasTitulo.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Presenter.h"
#include "ui_FrmIncluirCtaPagar.h"

#include <QCloseEvent>
#include <QDate>

namespace tolv::finance {

TFrmIncluirCtaPagar::TFrmIncluirCtaPagar(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmIncluirCtaPagar>())
{
    FUi->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    FQry.setTransaction(app::dmConexao().FDTransacao());
    FQry.setSql(QStringLiteral("SELECT CODIGO, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR, FORNECEDOR, "
                               "ID_PLANO_CONTA, HISTORICO, OBSERVACAO, QUITADO, PROTESTOSTATUS, EMPRESA, TIPO "
                               "FROM FIN_CTAPAGAR WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    FQry.setUpdateTable(QStringLiteral("FIN_CTAPAGAR"), QStringLiteral("CODIGO"));
    connect(&FQry, &ui::DataSet::newRecord, this, &TFrmIncluirCtaPagar::QryNewRecord);
    ui::bindControls(FQry, *this);
    CriarBuscaTitulo(TBuscaTitulo::Fornecedor, FQry, QStringLiteral("FORNECEDOR"), *FUi->pnlFornecedor,
                     QStringLiteral("edtFornecedor"));
    CriarBuscaTitulo(TBuscaTitulo::PlanoConta, FQry, QStringLiteral("ID_PLANO_CONTA"), *FUi->pnlPlanoConta,
                     QStringLiteral("edtPlanoConta"));
    connect(FUi->btnSalvar, &QPushButton::clicked, this, &TFrmIncluirCtaPagar::btnSalvarClick);
    connect(FUi->btnCancelar, &QPushButton::clicked, this, &TFrmIncluirCtaPagar::btnCancelarClick);
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmContaPagar"));
}

TFrmIncluirCtaPagar::~TFrmIncluirCtaPagar() = default;

void TFrmIncluirCtaPagar::Abrir(int ACodigo)
{
    FQry.close();
    FQry.setParam(QStringLiteral("CODIGO"), ACodigo);
    FQry.setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQry.open();
}

void TFrmIncluirCtaPagar::QryNewRecord()
{
    const QDate hoje = QDate::currentDate();
    FQry.setValue(QStringLiteral("DATA"), hoje);
    FQry.setValue(QStringLiteral("VENCIMENTO"), hoje.addDays(30));
    FQry.setValue(QStringLiteral("QUITADO"), QStringLiteral("NAO"));
    FQry.setValue(QStringLiteral("PROTESTOSTATUS"), QStringLiteral("NAO"));
    FQry.setValue(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQry.setValue(QStringLiteral("TIPO"), QStringLiteral("PAGAR"));
    if (IdFornecedor > 0)
        FQry.setValue(QStringLiteral("FORNECEDOR"), IdFornecedor);
}

QString TFrmIncluirCtaPagar::ConferirTitulo(const ui::DataSet& AQry)
{
    if (AQry.value(QStringLiteral("DOCUMENTO")).toString().trimmed().isEmpty())
        return QStringLiteral("É Obrigatorio o numero do Documento!");
    if (AQry.isNull(QStringLiteral("VALOR")) || AQry.value(QStringLiteral("VALOR")).toDouble() <= 0)
        return QStringLiteral("É Obrigatorio inserir o valor!");
    return {};
}

void TFrmIncluirCtaPagar::btnSalvarClick()
{
    try {
        if (FQry.isEditing()) {
            FQry.updateRecord();
            const QString recusa = ConferirTitulo(FQry);
            if (!recusa.isEmpty()) {
                ui::presenter().message(ui::MessageIcon::Information, {}, recusa);
                if (recusa.contains(QLatin1String("Documento")))
                    FUi->edtDocumento->setFocus();
                else
                    FUi->edtValor->setFocus();
                return;
            }
            FQry.post();
        }
        accept();
    } catch (const core::Error& e) {
        RegistrarErro(QStringLiteral("Salvar"), e.message());
        ExibirMensagem(e.message(), QStringLiteral("ERRO"));
    }
}

void TFrmIncluirCtaPagar::btnCancelarClick()
{
    if (FQry.isEditing())
        FQry.cancel();
    reject();
}

app::TfrmUniversal::TAcaoTecla TFrmIncluirCtaPagar::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F5)
        return [this] { btnSalvarClick(); };
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F4)
        return [this] { btnCancelarClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

void TFrmIncluirCtaPagar::closeEvent(QCloseEvent* AEvento)
{
    if (FQry.isEditing())
        FQry.cancel();
    FQry.close();
    app::TfrmUniversal::closeEvent(AEvento);
}

} // namespace tolv::finance
