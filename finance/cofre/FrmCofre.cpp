#include "finance/cofre/FrmCofre.h"
#include "ui_FrmCofre.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/cofre/FrmAbreCofre.h"
#include "finance/cofre/FrmMovimentacaoContas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace tolv::finance {

using app::TSistemaMensagens;

TFrmCofre::TFrmCofre(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmCofre>()), FContexto(TContextoCaixa::DaSessao())
{
    setObjectName(QStringLiteral("FrmCofre"));
    FUi->setupUi(this);
    cbxEmpresa = FUi->cbxEmpresa;
    SpeedButton2 = FUi->SpeedButton2;
    btnFechaCofre = FUi->btnFechaCofre;
    BtnValoresCofre = FUi->BtnValoresCofre;
    BtnSair = FUi->BtnSair;
    SpeedButton6 = FUi->SpeedButton6;
    pgcCofre = FUi->pgcCofre;
    edtSaldo = FUi->edtSaldo;
    edtCredito = FUi->edtCredito;
    edtDebito = FUi->edtDebito;
    grdValores = FUi->grdValores;

    QryValoresCofre.setTransaction(app::dmConexao().FDTransacao());
    QryValoresCofre.setSql(TCofre::SqlExtrato());
    QStringList campos;
    for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO", "Operação Nº"}, {"DATA_LANCAMENTO", "Data"}, {"HISTORICO", "Histórico"},
             {"VL_CREDITO", "Credito"}, {"VL_DEBITO", "Debito"}}) {
        QryValoresCofre.field(QString::fromLatin1(campo)).setLabel(QString::fromUtf8(titulo));
        campos << QString::fromLatin1(campo);
    }
    grdValores->setDataSet(QryValoresCofre, campos);
    grdValores->setItemDelegate(new ui::DesenharCelulaGrid(grdValores));

    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmCofre::SpeedButton2Click);
    connect(btnFechaCofre, &QPushButton::clicked, this, &TFrmCofre::btnFechaCofreClick);
    connect(BtnValoresCofre, &QPushButton::clicked, this, &TFrmCofre::BtnValoresCofreClick);
    connect(SpeedButton6, &QPushButton::clicked, this, &TFrmCofre::SpeedButton6Click);
    connect(BtnSair, &QPushButton::clicked, this, &TFrmCofre::BtnSairClick);
    connect(cbxEmpresa, &QComboBox::activated, this, &TFrmCofre::Atualizar);

    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmCofre"));
}

TFrmCofre::~TFrmCofre() = default;

void TFrmCofre::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    try {
        setWindowTitle(QStringLiteral("Cofre"));
        pgcCofre->setCurrentIndex(0);
        CarregarEmpresas();
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao inicializar o cofre"));
    }
}

void TFrmCofre::FormShow()
{
    try {
        Atualizar();
        pgcCofre->setCurrentIndex(0);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao consultar o cofre"));
    }
}

int TFrmCofre::Empresa() const
{
    return cbxEmpresa->currentIndex() >= 0 ? cbxEmpresa->currentData().toInt() : 0;
}

TContextoCaixa TFrmCofre::Contexto() const
{
    TContextoCaixa contexto = FContexto;
    contexto.Empresa = Empresa();
    return contexto;
}

void TFrmCofre::CarregarEmpresas()
{
    cbxEmpresa->clear();
    app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS ID, '(' || EMPRESA || ') ' || TRIM(EMP_NOME) || "
                                   "' (' || TRIM(COALESCE(EMP_CIDADE, '')) || ')' AS DADOS FROM VIEW_EMPRESA "
                                   "ORDER BY EMPRESA"));
        for (q.open(); !q.eof(); q.next())
            cbxEmpresa->addItem(q.field(1).asString(), q.field(0).asInt());
    });
    cbxEmpresa->setCurrentIndex(cbxEmpresa->findData(FContexto.Empresa));
}

void TFrmCofre::Atualizar()
{
    const TCofre cofre(app::dmConexao().DBConexao(), Contexto());
    FCofre = Empresa() > 0 ? cofre.CofreAberto().value_or(0) : 0;
    SpeedButton2->setVisible(FCofre == 0);
    btnFechaCofre->setVisible(FCofre != 0);
    SpeedButton6->setEnabled(FCofre != 0);

    QryValoresCofre.close();
    QryValoresCofre.setParam(QStringLiteral("ID_COFRE"), FCofre);
    QryValoresCofre.open();
    app::TUtilitarios::FormataCampo(&QryValoresCofre);
    FTotais = cofre.Totais(FCofre);
    edtCredito->setText(FTotais.Credito.formatBR(2));
    edtDebito->setText(FTotais.Debito.formatBR(2));
    edtSaldo->setText(FTotais.Saldo().formatBR(2));
}

void TFrmCofre::SpeedButton2Click()
{
    try {
        // The period opens for the session's company, as the toolbox writes its line.
        TFrmAbreCofre::Executar(FContexto);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao abrir cofre"));
    }
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::btnFechaCofreClick()
{
    if (FCofre <= 0)
        return;
    const QString pergunta = QStringLiteral("ATENÇÃO: ") + FContexto.NomeUsuario + QStringLiteral("\r")
                             + QStringLiteral("Deseja realmente encerrar esse COFRE?") + QStringLiteral("\r")
                             + QStringLiteral("Caso tenha saldo, será aberto um novo COFRE transportando")
                             + QStringLiteral("\r") + QStringLiteral("o saldo anterior.");
    if (!ui::presenter().question(QStringLiteral("Confirmação"), pergunta))
        return;
    try {
        const TFechamentoCofre f = TCofre(app::dmConexao().DBConexao(), Contexto()).Fechar(FCofre);
        TSistemaMensagens::Informar(f.Mensagem);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao fechar cofre"));
    }
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::BtnValoresCofreClick()
{
    pgcCofre->setCurrentIndex(0);
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::SpeedButton6Click()
{
    if (FCofre <= 0)
        return;
    {
        TfrmMovimentacaoContas frm;
        frm.FTipoOrigem = TfrmMovimentacaoContas::TTipoOrigem::toCofre;
        frm.FIdOrigem = FCofre;
        frm.FIdUsuario = FContexto.UsuarioID;
        frm.FIdEmpresa = Empresa();
        frm.Executar();
    }
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::BtnSairClick()
{
    Sair();
}

app::TfrmUniversal::TAcaoTecla TFrmCofre::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (ATecla == Qt::Key_Escape && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier)
        return [this] { BtnSairClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
