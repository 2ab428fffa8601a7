#include "finance/titulos/FrmIncluirCtaReceber.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/titulos/BuscasTitulo.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"
#include "ui_FrmIncluirCtaReceber.h"

#include <QCloseEvent>
#include <QDate>

namespace tolv::finance {

TFrmIncluirCtaReceber::TFrmIncluirCtaReceber(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmIncluirCtaReceber>())
{
    FUi->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    FQry.setTransaction(app::dmConexao().FDTransacao());
    FQry.setSql(QStringLiteral("SELECT CODIGO, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR, CLIENTE, "
                               "VENDEDOR, ID_PLANO_CONTA, HISTORICO, PROTESTOSTATUS, OBSERVACAO, QUITADO, EMPRESA, "
                               "ESPECIE FROM FIN_CTARECEBER WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    FQry.setUpdateTable(QStringLiteral("FIN_CTARECEBER"), QStringLiteral("CODIGO"));
    connect(&FQry, &ui::DataSet::newRecord, this, &TFrmIncluirCtaReceber::QryNewRecord);
    ui::bindControls(FQry, *this);
    CriarBuscaTitulo(TBuscaTitulo::Cliente, FQry, QStringLiteral("CLIENTE"), *FUi->pnlCliente,
                     QStringLiteral("edtCliente"));
    CriarBuscaTitulo(TBuscaTitulo::Vendedor, FQry, QStringLiteral("VENDEDOR"), *FUi->pnlVendedor,
                     QStringLiteral("edtVendedor"));
    CriarBuscaTitulo(TBuscaTitulo::PlanoConta, FQry, QStringLiteral("ID_PLANO_CONTA"), *FUi->pnlPlanoConta,
                     QStringLiteral("edtPlanoConta"));
    connect(FUi->btnSalvar, &QPushButton::clicked, this, &TFrmIncluirCtaReceber::btnSalvarClick);
    connect(FUi->btnCancelar, &QPushButton::clicked, this, &TFrmIncluirCtaReceber::btnCancelarClick);
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmContaReceber"));
}

TFrmIncluirCtaReceber::~TFrmIncluirCtaReceber() = default;

void TFrmIncluirCtaReceber::Abrir(int ACodigo)
{
    FQry.close();
    FQry.setParam(QStringLiteral("CODIGO"), ACodigo);
    FQry.setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQry.open();
}

void TFrmIncluirCtaReceber::QryNewRecord()
{
    const QDate hoje = QDate::currentDate();
    FQry.setValue(QStringLiteral("DATA"), hoje);
    FQry.setValue(QStringLiteral("VENCIMENTO"), hoje.addDays(30));
    FQry.setValue(QStringLiteral("QUITADO"), QStringLiteral("NAO"));
    FQry.setValue(QStringLiteral("PROTESTOSTATUS"), QStringLiteral("NAO"));
    FQry.setValue(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQry.setValue(QStringLiteral("ESPECIE"), QStringLiteral("CREDITOLOJA"));
}

void TFrmIncluirCtaReceber::btnSalvarClick()
{
    try {
        if (FQry.isEditing())
            FQry.post();
        accept();
    } catch (const core::Error& e) {
        RegistrarErro(QStringLiteral("Salvar"), e.message());
        ExibirMensagem(e.message(), QStringLiteral("ERRO"));
    }
}

void TFrmIncluirCtaReceber::btnCancelarClick()
{
    if (FQry.isEditing())
        FQry.cancel();
    reject();
}

app::TfrmUniversal::TAcaoTecla TFrmIncluirCtaReceber::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F5)
        return [this] { btnSalvarClick(); };
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F4)
        return [this] { btnCancelarClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

void TFrmIncluirCtaReceber::closeEvent(QCloseEvent* AEvento)
{
    if (FQry.isEditing())
        FQry.cancel();
    FQry.close();
    app::TfrmUniversal::closeEvent(AEvento);
}

} // namespace tolv::finance
