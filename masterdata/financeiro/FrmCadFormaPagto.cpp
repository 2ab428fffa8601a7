#include "masterdata/financeiro/FrmCadFormaPagto.h"
#include "ui_FrmCadFormaPagto.h"

#include "app/sessao/DmConexao.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QPushButton>

namespace tolv::masterdata {

TFrmCadFormaPagto::TFrmCadFormaPagto(QWidget* parent)
    : TfrmBaseCadastro(parent), FUi(std::make_unique<Ui::FrmCadFormaPagto>())
{
    setWindowTitle(QStringLiteral("Cadastro Forma de Pagamento"));
    resize(1000, 560);
    QryCadastro.setSql(QStringLiteral("select *  from  CAD_FORMAPAGTO WHERE UPPER(NOME) LIKE UPPER(:Procurar) /*where*/ "
                                      "ORDER BY  NOME"));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código")).setReadOnly();
    QryCadastro.field(QStringLiteral("NOME")).setLabel(QStringLiteral("Descrição"));
    JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME")});

    QryDias.setTransaction(app::dmConexao().FDTransacao());
    QryDias.setSql(QStringLiteral("select ID, CODIGO, DIAS, DIA_FIXO FROM CAD_FORMAPAGTODIAS where CODIGO= :CODIGO "
                                  "ORDER BY DIAS"));
    QryDias.setUpdateTable(QStringLiteral("CAD_FORMAPAGTODIAS"), QStringLiteral("ID"));
    QryDias.field(QStringLiteral("DIAS")).setLabel(QStringLiteral("Dias"));

    FUi->setupUi(AreaCadastro());
    EditNome = FUi->EditNome;
    grdPrazos = FUi->grdPrazos;
    EditDias = FUi->EditDias;
    btnIncluirDia = FUi->btnIncluirDia;
    btnExcluirDia = FUi->btnExcluirDia;
    EditDias->setDecimals(0);
    EditDias->bind(QryDias, QStringLiteral("DIAS"));
    ui::bindControls(QryCadastro, *AreaCadastro());
    grdPrazos->setDataSet(QryDias, {QStringLiteral("DIAS")});
    // Insert in the grid starts a new day row.
    auto* novoDia = new QAction(grdPrazos);
    novoDia->setShortcut(Qt::Key_Insert);
    novoDia->setShortcutContext(Qt::WidgetShortcut);
    grdPrazos->addAction(novoDia);
    connect(novoDia, &QAction::triggered, this, [this] { btnIncluirDiaClick(); });

    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] {
        QryCadastro.setValue(QStringLiteral("ACRESCIMO"), 0);
        QryCadastro.setValue(QStringLiteral("ARREDONDAR"), QStringLiteral("P"));
        QryCadastro.setValue(QStringLiteral("ARRED_SN"), QStringLiteral("NAO"));
        QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
        QryCadastro.setValue(QStringLiteral("DATA_CADASTRO"), QDate::currentDate());
    });
    // The days follow the current term (and are opened with the first list).
    connect(&QryCadastro, &ui::DataSet::currentChanged, this, [this] { AbrirDias(); });
    connect(&QryCadastro, &ui::DataSet::reset, this, [this] { AbrirDias(); });
    connect(btnIncluirDia, &QPushButton::clicked, this, [this] { btnIncluirDiaClick(); });
    connect(btnExcluirDia, &QPushButton::clicked, this, [this] { btnExcluirDiaClick(); });
    // Enter in "Dias" works as "Incluir": the day typed is stored and the next one may be typed.
    connect(EditDias, &QLineEdit::returnPressed, this, [this] { btnIncluirDiaClick(); });
    // Days typed and left (for "Incluir", the grid, another field) are stored at once; a new row
    // left empty is not.
    connect(EditDias, &QLineEdit::editingFinished, this, [this] {
        if (QryDias.isEditing()) {
            QryDias.updateRecord();
            if (!QryDias.isNull(QStringLiteral("DIAS")))
                PostarDia();
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        if (agora && FUi->grpPrazos->isAncestorOf(agora) && !(antes && FUi->grpPrazos->isAncestorOf(antes))
            && QryCadastro.isEditing())
            EntrarPrazos();
        // Entering "Dias" while the term is being edited: a term without days starts its first one
        // (what is typed is that day), a stored row of the term is edited.
        if (agora == EditDias && QryCadastro.isEditing() && QryDias.isOpen() && !QryDias.isEditing()) {
            if (QryDias.isEmpty())
                QryDias.append();
            else
                QryDias.edit();
        }
    });
}

TFrmCadFormaPagto::~TFrmCadFormaPagto() = default;

void TFrmCadFormaPagto::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_FORMAPAGTO");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

bool TFrmCadFormaPagto::ValidarCampos()
{
    if (QryCadastro.value(QStringLiteral("NOME")).toString().isEmpty()) {
        EditNome->setFocus();
        throw core::ArgumentError(QStringLiteral("Descrição obrigatória!"));
    }
    // The sale and the NF-e take the kind of payment from it (cash, card, store credit, ...).
    if (QryCadastro.value(QStringLiteral("TIPO_PAGAMENTO")).toString().trimmed().isEmpty())
        throw core::ArgumentError(MensagemTipoVazio());
    // Percentages the sale applies to its total: a discount beyond the whole, or a negative one,
    // would give a negative or a raised total.
    const double desconto = QryCadastro.value(QStringLiteral("DESCONTO")).toDouble();
    if (desconto < 0 || desconto > 100)
        throw core::ArgumentError(QStringLiteral("O Desconto % deve estar entre 0 e 100."));
    if (QryCadastro.value(QStringLiteral("ACRESCIMO")).toDouble() < 0)
        throw core::ArgumentError(QStringLiteral("O Acréscimo % não pode ser negativo."));
    return true;
}

void TFrmCadFormaPagto::AbrirDias()
{
    try {
        QryDias.setParam(QStringLiteral("CODIGO"), QryCadastro.isOpen() ? QryCadastro.value(QStringLiteral("CODIGO")) : 0);
        QryDias.open();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_LOCALIZA"), QString::fromUtf8(erro.what()));
        ExibirMensagem(QStringLiteral("Erro ao pesquisar: ") + QString::fromUtf8(erro.what()), QStringLiteral("ERRO"));
    }
}

bool TFrmCadFormaPagto::EntrarPrazos()
{
    if (!QryCadastro.isEditing())
        return QryCadastro.isOpen() && !QryCadastro.isNull(QStringLiteral("CODIGO"));
    // A stored term already has its code: its days are entered as they are, and one being typed is
    // kept (posting the term again would reopen the days and drop it).
    if (QryCadastro.state() != ui::DataSetState::Insert)
        return true;
    try {
        QryCadastro.updateRecord();
        ValidarCampos();
        const bool inclusao = QryCadastro.state() == ui::DataSetState::Insert;
        const QVariant chave = QryCadastro.post();
        if (inclusao) {
            FCodigoAtual = chave.toInt();
            RegistrarOperacao(FTabelaPrincipal, QStringLiteral("INSERT"), FCodigoAtual, QString(),
                              QStringLiteral("Novo registro"));
        }
        // The term stays open for editing: saving or cancelling afterwards works as usual, and
        // the screen still includes it (its save says so).
        QryCadastro.edit();
        AbrirDias();
        return true;
    } catch (const std::exception& erro) {
        FalhaAoSalvar(erro);
        return false;
    }
}

bool TFrmCadFormaPagto::DiaVazio()
{
    if (QryDias.isEditing()) {
        QryDias.updateRecord();
        return QryDias.isNull(QStringLiteral("DIAS"));
    }
    // No row being typed: the box shows the current stored day, or nothing when there is none.
    return QryDias.isEmpty();
}

void TFrmCadFormaPagto::AvisarDiaVazio()
{
    ExibirMensagem(MensagemDiaVazio(), QStringLiteral("AVISO"));
    EditDias->setFocus();
}

QString TFrmCadFormaPagto::MensagemTipoVazio()
{
    return QStringLiteral("Informe o Tipo de pagamento (Dinheiro, Cartão, Crédito Loja, Boleto Bancário, Cheque ou "
                          "PIX).");
}

QString TFrmCadFormaPagto::MensagemDiaVazio()
{
    return QStringLiteral("Informe os dias da parcela.");
}

void TFrmCadFormaPagto::btnIncluirDiaClick()
{
    if (!EntrarPrazos())
        return;
    try {
        if (DiaVazio()) {
            AvisarDiaVazio();
            return;
        }
        if (QryDias.isEditing())
            PostarDia();
        if (QryDias.isEditing())
            return;
        QryDias.append();
        EditDias->setFocus();
    } catch (const std::exception& erro) {
        FalhaAoSalvar(erro);
    }
}

void TFrmCadFormaPagto::PostarDia()
{
    if (!QryDias.isEditing())
        return;
    try {
        QryDias.updateRecord();
        if (QryDias.isNull(QStringLiteral("DIAS"))) {
            AvisarDiaVazio();
            return;
        }
        QryDias.setValue(QStringLiteral("CODIGO"), QryCadastro.value(QStringLiteral("CODIGO")));
        QryDias.post();
        QryDias.refresh();
    } catch (const std::exception& erro) {
        FalhaAoSalvar(erro);
    }
}

void TFrmCadFormaPagto::btnExcluirDiaClick()
{
    try {
        if (QryDias.isEditing())
            QryDias.cancel();
        else if (QryDias.isOpen() && !QryDias.isEmpty())
            QryDias.deleteRecord();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_EXCLUIR"), QString::fromUtf8(erro.what()));
        ExibirMensagem(QStringLiteral("Erro ao excluir registro: ") + QString::fromUtf8(erro.what()), QStringLiteral("ERRO"));
    }
}

QVariant TFrmCadFormaPagto::PostarRegistro()
{
    if (QryDias.isEditing())
        QryDias.updateRecord();
    const QVariant chave = TfrmBaseCadastro::PostarRegistro();
    if (QryDias.isEditing()) {
        // A row left empty (the next one "Incluir" started) is no day: it is dropped, not saved as 0.
        if (QryDias.isNull(QStringLiteral("DIAS"))) {
            QryDias.cancel();
        } else {
            QryDias.setValue(QStringLiteral("CODIGO"), chave);
            QryDias.post();
        }
    }
    return chave;
}

void TFrmCadFormaPagto::ExecutarCancelar()
{
    TfrmBaseCadastro::ExecutarCancelar();
    if (!QryCadastro.isEditing() && QryDias.isEditing())
        QryDias.cancel();
}

} // namespace tolv::masterdata
