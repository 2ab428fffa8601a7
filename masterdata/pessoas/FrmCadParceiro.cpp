/*
 * Runs a partner registration form whose differences from one register to another come from a
 * TConfigParceiro value. The constructor builds the common form through the base class, grafts its
 * own identity fields and tabs into it, then hooks the focus exits of the document and the state
 * registration. NovoRegistro fills the defaults of a new record, while TipoAlterado follows the
 * current one to switch the document label and lock the type. Leaving the document validates and
 * formats it, then looks for a duplicate; ValidarCampos stops at the first refusal and focuses the
 * field concerned.
 */
#include "masterdata/pessoas/FrmCadParceiro.h"
#include "ui_FrmCadParceiro.h"

#include "masterdata/pessoas/EnderecoPessoa.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QAbstractButton>
#include <QDate>
#include <QLabel>
#include <QTabWidget>

namespace tolv::masterdata {

namespace {

const QString Fisica = QStringLiteral("F");
const QString Juridica = QStringLiteral("J");

} // namespace

TConfigParceiro TConfigParceiro::Fornecedor()
{
    // The four flags are positional, in the order the struct declares them. Here the state
    // registration is checked on saving only for companies and the grid shows the summary columns,
    // while the type radio focuses the document on click.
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
    // The identity block and the "Detalhes" tab: FrmCadParceiro.ui (employees keep its last row).
    Ui::FrmCadParceiro u;
    // Only scaffolding for setupUi: MontarProprios moves its parts into the form and then deletes
    // it, so it must not be used after that call.
    auto* proprios = new QWidget;
    u.setupUi(proprios);
    lblDocumento = u.lblDocumento;
    EditCNPJ = u.EditCNPJ;
    EditFantasia = u.EditFantasia;
    EditInscEstadual = u.EditInscEstadual;
    mmDetalhes = u.mmDetalhes;
    if (FConfig.CamposColaborador) {
        rgClassificacao = u.rgClassificacao;
        edtSalario = u.edtSalario;
        edtComissao = u.edtComissao;
    } else {
        // Removed before MontarProprios binds the controls. The three employee pointers stay null
        // in this case, so test them before use.
        delete u.pnColaborador;
    }
    LigarBotaoCNPJ(u.btnCNPJ);
    EmCaixa({EditFantasia, EditInscEstadual});
    MontarProprios(proprios, u.pnIdentificacao, u.pgcProprias);

    for (QAbstractButton* b : rgTipo->buttons()) {
        // toggled also fires when code changes the button, and for the button being switched off.
        // Hence the tests: only the button just marked, and only while the record is being edited,
        // moves the focus. clicked comes from the user alone and needs neither.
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
    // Any value other than 'F', an empty one included, counts as a company, and so does a closed
    // dataset.
    return QryCadastro.isOpen() && QryCadastro.value(QStringLiteral("TIPO")).toString().trimmed() == Fisica;
}

void TFrmCadParceiro::TipoAlterado()
{
    if (!QryCadastro.isOpen())
        return;
    lblDocumento->setText(RotuloDocumento());
    // The type is fixed once the record is saved.
    const bool fixo = QryCadastro.state() == ui::DataSetState::Edit;
    // This method runs on many dataset signals, so FTipoFixo remembers what was last applied and
    // the field is touched only on a change. A record being inserted gives false and stays
    // editable; one opened in Edit gives true and locks the type.
    if (fixo != FTipoFixo) {
        FTipoFixo = fixo;
        QryCadastro.field(QStringLiteral("TIPO")).setReadOnly(fixo);
        rgTipo->refresh();
    }
}

bool TFrmCadParceiro::ValidarDocumento()
{
    const QString rotulo = RotuloDocumento();
    // The checks below read the record, so text still waiting in the edit has to reach it first.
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
    // The order matters: the duplicate search reads the field after ValidarDocumento has stored
    // the formatted document there.
    if (ValidarDocumento())
        VerificarDocumentoDuplicado();
}

bool TFrmCadParceiro::VerificarInscricaoEstadual()
{
    if (!QryCadastro.isEditing())
        return true;
    EditInscEstadual->writePending();
    const QString ie = QryCadastro.value(QStringLiteral("RG_IE")).toString().trimmed();
    // The state registration is optional: a blank one passes, both on leaving the field and on
    // saving.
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
    // For a supplier of TIPO 'F' both InscricaoSoJuridica and DocumentoFisica are true, so the
    // left side is false and the check is skipped; with 'J' it runs. Where the flag is false it
    // runs for both types.
    if ((!FConfig.InscricaoSoJuridica || !DocumentoFisica()) && !VerificarInscricaoEstadual())
        return false;
    if (QryCadastro.value(QStringLiteral("NOME")).toString().trimmed().isEmpty()) {
        ExibirMensagem(QStringLiteral("O campo NOME é obrigatório!"), QStringLiteral("AVISO"));
        EditNome->setFocus();
        return false;
    }
    return ValidarEnderecoFiscal();
}

} // namespace tolv::masterdata
