#include "masterdata/pessoas/FrmCadParceiro.h"

#include "masterdata/pessoas/EnderecoPessoa.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QAbstractButton>
#include <QDate>
#include <QGridLayout>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolv::masterdata {

namespace {

const QString Fisica = QStringLiteral("F");
const QString Juridica = QStringLiteral("J");

} // namespace

TConfigParceiro TConfigParceiro::Fornecedor()
{
    return {QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("Cadastro de Fornecedor"), QStringLiteral("FrmCadFornecedor"),
            true, false, true, false};
}

TConfigParceiro TConfigParceiro::Transportadora()
{
    return {QStringLiteral("CAD_TRANSPORTADORA"), QStringLiteral("Cadastro de Transportadora"),
            QStringLiteral("FrmCadTransportadora"), false, true, false, false};
}

TConfigParceiro TConfigParceiro::Colaborador()
{
    return {QStringLiteral("CAD_COLABORADOR"), QStringLiteral("Cadastro de Colaborador"),
            QStringLiteral("FrmCadColaborador"), false, false, false, true};
}

TFrmCadParceiro::TFrmCadParceiro(const TConfigParceiro& AConfig, QWidget* parent)
    : TfrmCadPessoa(AConfig.Tabela, Juridica, Fisica, parent), FConfig(AConfig)
{
    setObjectName(FConfig.Nome);
    setWindowTitle(FConfig.Titulo);
    // Names are stored upper case: the search ignores the case of what is typed.
    QryCadastro.setSql(QStringLiteral("SELECT * FROM %1 WHERE UPPER(NOME) LIKE UPPER(:Procurar) /*where*/")
                           .arg(FConfig.Tabela));
    if (FConfig.GradeResumida)
        JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CPF_CNPJ"),
                                            QStringLiteral("CELULAR"), QStringLiteral("END_ENDERECO"),
                                            QStringLiteral("END_CIDADE"), QStringLiteral("END_UF")});
    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] { NovoRegistro(); });
    QWidget* area = AreaCadastro();

    EditCNPJ = CriarEdit(QStringLiteral("CPF_CNPJ"), QStringLiteral("EditCNPJ"), 0);
    EditCNPJ->setMinimumWidth(170);
    EditFantasia = CriarEdit(QStringLiteral("NOME_FANTASIA"), QStringLiteral("EditFantasia"));
    EditInscEstadual = CriarEdit(QStringLiteral("RG_IE"), QStringLiteral("EditInscEstadual"));
    auto* identificacao = new QGridLayout;
    identificacao->addWidget(Campo(QStringLiteral("CNPJ"), EditCNPJ, CriarBotaoCNPJ(), &lblDocumento), 0, 0);
    identificacao->addWidget(Campo(QStringLiteral("Inscrição Estadual"), EditInscEstadual), 0, 1);
    identificacao->addWidget(Campo(QStringLiteral("Nome Fantasia"), EditFantasia), 0, 2);
    identificacao->setColumnStretch(2, 1);
    if (FConfig.CamposColaborador) {
        rgClassificacao = new ui::DbRadioGroup(QryCadastro, QStringLiteral("CLASSIFICACAO"), QStringLiteral("Classificação"),
                                               {{QStringLiteral("Vendedor(a)"), QStringLiteral("VENDEDOR")},
                                                {QStringLiteral("Representante"), QStringLiteral("REPRESENTANTE")},
                                                {QStringLiteral("Operador(a) de Caixa"), QStringLiteral("OPERADORCAIXA")},
                                                {QStringLiteral("Gerente/Adm"), QStringLiteral("GERENTE")}},
                                               area, 4);
        rgClassificacao->setObjectName(QStringLiteral("rgClassificacao"));
        edtSalario = new ui::DbMoneyEdit(QryCadastro, QStringLiteral("SALARIO"), area);
        edtSalario->setObjectName(QStringLiteral("edtSalario"));
        edtComissao = new ui::DbNumberEdit(QryCadastro, QStringLiteral("COMISSAO"), area, 2);
        edtComissao->setObjectName(QStringLiteral("edtComissao"));
        identificacao->addWidget(rgClassificacao, 1, 0, 1, 2);
        auto* valores = new QHBoxLayout;
        valores->addWidget(Campo(QStringLiteral("Salário"), edtSalario));
        valores->addWidget(Campo(QStringLiteral("Comissão (%)"), edtComissao));
        identificacao->addLayout(valores, 1, 2);
    }
    IdentificacaoArea()->addLayout(identificacao);

    auto* detalhes = new QWidget;
    mmDetalhes = new ui::DbMemo(QryCadastro, QStringLiteral("OBS"), area);
    mmDetalhes->setObjectName(QStringLiteral("mmDetalhes"));
    (new QVBoxLayout(detalhes))->addWidget(mmDetalhes);
    pgcDados->addTab(detalhes, QStringLiteral("Detalhes"));

    for (QAbstractButton* b : rgTipo->buttons()) {
        if (FConfig.FocoAoMudarTipo)
            connect(b, &QAbstractButton::toggled, this, [this](bool marcado) {
                if (marcado && QryCadastro.isEditing())
                    EditCNPJ->setFocus();
            });
        else
            connect(b, &QAbstractButton::clicked, this, [this] { EditCNPJ->setFocus(); });
    }
    AoSair(EditCNPJ, [this] { EditCNPJExit(); });
    AoSair(EditInscEstadual, [this] { VerificarInscricaoEstadual(); });
}

TFrmCadParceiro::~TFrmCadParceiro() = default;

void TFrmCadParceiro::NovoRegistro()
{
    QryCadastro.setValue(QStringLiteral("DATA_CADASTRO"), QDate::currentDate());
    QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryCadastro.setValue(QStringLiteral("TIPO"), Juridica);
    if (FConfig.CamposColaborador)
        QryCadastro.setValue(QStringLiteral("CLASSIFICACAO"), QStringLiteral("VENDEDOR"));
}

bool TFrmCadParceiro::DocumentoFisica() const
{
    return QryCadastro.isOpen() && QryCadastro.value(QStringLiteral("TIPO")).toString().trimmed() == Fisica;
}

void TFrmCadParceiro::TipoAlterado()
{
    if (!QryCadastro.isOpen())
        return;
    lblDocumento->setText(RotuloDocumento());
    // The type is fixed once the record is saved.
    const bool fixo = QryCadastro.state() == ui::DataSetState::Edit;
    if (fixo != FTipoFixo) {
        FTipoFixo = fixo;
        QryCadastro.field(QStringLiteral("TIPO")).setReadOnly(fixo);
        rgTipo->refresh();
    }
}

bool TFrmCadParceiro::ValidarDocumento()
{
    const QString rotulo = RotuloDocumento();
    EditCNPJ->writePending();
    const QString documento = QryCadastro.value(QStringLiteral("CPF_CNPJ")).toString().trimmed();
    if (documento.isEmpty()) {
        ExibirMensagem(rotulo + QStringLiteral(" não informado!"), QStringLiteral("AVISO"));
        EditCNPJ->setFocus();
        return false;
    }
    const std::optional<QString> formatado = TEnderecoPessoa::DocumentoFormatado(documento, DocumentoFisica());
    if (!formatado) {
        ExibirMensagem(rotulo + QStringLiteral(" inválido!"), QStringLiteral("AVISO"));
        EditCNPJ->setFocus();
        return false;
    }
    QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), *formatado);
    return true;
}

void TFrmCadParceiro::EditCNPJExit()
{
    if (ValidarDocumento())
        VerificarDocumentoDuplicado();
}

bool TFrmCadParceiro::VerificarInscricaoEstadual()
{
    if (!QryCadastro.isEditing())
        return true;
    EditInscEstadual->writePending();
    const QString ie = QryCadastro.value(QStringLiteral("RG_IE")).toString().trimmed();
    if (ie.isEmpty())
        return true;
    const std::optional<QString> formatada = TEnderecoPessoa::InscricaoFormatada(ie, EditUFPJ->text());
    if (!formatada) {
        ExibirMensagem(QStringLiteral("Isncrição Estadua Invalida!"), QStringLiteral("ERRO"));
        EditInscEstadual->setFocus();
        return false;
    }
    QryCadastro.setValue(QStringLiteral("RG_IE"), *formatada);
    return true;
}

bool TFrmCadParceiro::ValidarCampos()
{
    if ((!FConfig.InscricaoSoJuridica || !DocumentoFisica()) && !VerificarInscricaoEstadual())
        return false;
    if (QryCadastro.value(QStringLiteral("NOME")).toString().trimmed().isEmpty()) {
        ExibirMensagem(QStringLiteral("O campo NOME é obrigatório!"), QStringLiteral("AVISO"));
        EditNome->setFocus();
        return false;
    }
    return true;
}

} // namespace tolv::masterdata
