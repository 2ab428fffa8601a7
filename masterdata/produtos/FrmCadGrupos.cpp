/*
 * Supplies the registers for product groups and subgroups on one shared base. The base constructor
 * takes a table name and a title, builds the list SQL and lays out controls bound to QryCadastro.
 * The two derived forms pass in their table and extend NovoRegistro, which fills the defaults of a
 * new row. After a save, AposSalvar raises a flag that AposPesquisar uses up to bring the list
 * back to the saved row.
 */
#include "masterdata/produtos/FrmCadGrupos.h"

#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QDate>
#include <QFormLayout>

namespace tolv::masterdata {

TFrmCadClassificacaoProduto::TFrmCadClassificacaoProduto(const QString& ATabela, const QString& ATitulo,
                                                         QWidget* parent)
    : TfrmBaseCadastro(parent), FTabela(ATabela)
{
    setWindowTitle(ATitulo);
    resize(560, 420);
    // SELECT * also loads the columns that NovoRegistro fills without an edit on the page, such as
    // UNIDADE_PADRAO. The table name is spliced in because SQL cannot bind an identifier; the
    // search text stays a bound parameter.
    QryCadastro.setSql(QStringLiteral("SELECT * FROM %1 WHERE UPPER(DESCRICAO) LIKE UPPER(:PROCURAR) /*where*/").arg(ATabela));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código")).setReadOnly();
    QryCadastro.field(QStringLiteral("DESCRICAO")).setLabel(QStringLiteral("Descrição"));
    JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});

    auto* campos = new QFormLayout(AreaCadastro());
    EditCodigo = new ui::DbEdit(QryCadastro, QStringLiteral("CODIGO"), AreaCadastro());
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaximumWidth(100);
    EditDescricao = new ui::DbEdit(QryCadastro, QStringLiteral("DESCRICAO"), AreaCadastro());
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    campos->addRow(QStringLiteral("Código"), EditCodigo);
    campos->addRow(QStringLiteral("Descrição"), EditDescricao);
    campos->addRow(new ui::DbRadioGroup(QryCadastro, QStringLiteral("ATIVO"), QStringLiteral("Status"),
                                        {{QStringLiteral("Ativado"), QStringLiteral("SIM")},
                                         {QStringLiteral("Desativado"), QStringLiteral("NAO")}},
                                        AreaCadastro(), 2));
    // NovoRegistro is virtual, so a group or subgroup row also gets the columns its own override
    // adds. The isEditing test keeps the defaults from being written to a row that is not open for
    // editing.
    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] {
        if (QryCadastro.isEditing())
            NovoRegistro();
    });
}

void TFrmCadClassificacaoProduto::ConfigurarCamposTabela()
{
    FTabelaPrincipal = FTabela;
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("DESCRICAO");
    FCampoStatus = QStringLiteral("ATIVO");
}

void TFrmCadClassificacaoProduto::ConfigurarFormulario()
{
    TfrmBaseCadastro::ConfigurarFormulario();
    // On its own (opened from the product register) it is a fixed-size dialog.
    if (isWindow())
        setFixedSize(size());
}

bool TFrmCadClassificacaoProduto::ValidarCampos()
{
    // A null description reads as an empty string and blanks are trimmed, so three spaces are
    // refused just like no text.
    if (QryCadastro.value(QStringLiteral("DESCRICAO")).toString().trimmed().isEmpty()) {
        ExibirMensagem(QStringLiteral("O campo DESCRIÇÃO é obrigatório!"), QStringLiteral("AVISO"));
        EditDescricao->setFocus();
        return false;
    }
    return true;
}

void TFrmCadClassificacaoProduto::AposPesquisar()
{
    if (FLocalizarSalvo && FCodigoAtual > 0)
        QryCadastro.locate(QStringLiteral("CODIGO"), FCodigoAtual);
    // Cleared even when nothing was located, so the flag serves a single search; left set, it
    // would pull a later search back to the old row.
    FLocalizarSalvo = false;
}

void TFrmCadClassificacaoProduto::NovoRegistro()
{
    QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryCadastro.setValue(QStringLiteral("MARGEM_LUCRO_PADRAO"), 0);
    QryCadastro.setValue(QStringLiteral("COMISSAO_PADRAO"), 0);
    QryCadastro.setValue(QStringLiteral("UNIDADE_PADRAO"), QStringLiteral("UN"));
    QryCadastro.setValue(QStringLiteral("ORDEM_EXIBICAO"), 999);
    QryCadastro.setValue(QStringLiteral("DATA_CADASTRO"), QDate::currentDate());
}

TFrmCadGrupos::TFrmCadGrupos(QWidget* parent)
    : TFrmCadClassificacaoProduto(QStringLiteral("CAD_GRUPO"), QStringLiteral("Grupo de Produtos"), parent)
{
}

void TFrmCadGrupos::NovoRegistro()
{
    // The shared defaults go in first, then the tax columns that this register adds for its own
    // table.
    TFrmCadClassificacaoProduto::NovoRegistro();
    QryCadastro.setValue(QStringLiteral("ICMS_PADRAO"), 0);
    QryCadastro.setValue(QStringLiteral("IPI_PADRAO"), 0);
}

TFrmCadSubGrupo::TFrmCadSubGrupo(QWidget* parent)
    : TFrmCadClassificacaoProduto(QStringLiteral("CAD_SUBGRUPO"), QStringLiteral("Sub-Grupo de Produtos"), parent)
{
}

void TFrmCadSubGrupo::NovoRegistro()
{
    TFrmCadClassificacaoProduto::NovoRegistro();
    QryCadastro.setValue(QStringLiteral("TOTAL_PRODUTOS"), 0);
}

} // namespace tolv::masterdata
