/*
 * Builds the register form for the chart of accounts over QryCadastro, whose search, editing and
 * saving come from the base form. The constructor ties each control to a column of that data set,
 * so typed values go straight to the current record. The two combo boxes have no entries until
 * AbrirListas runs, which happens on creation and again before each insert or edit. On the way to
 * a save, ValidarCampos refuses a blank description and AntesSalvar derives the DRE flag from the
 * line chosen.
 */
#include "masterdata/financeiro/FrmCadPlanoContas.h"

#include "app/sessao/DmConexao.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"

#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolv::masterdata {

TFrmCadPlanoContas::TFrmCadPlanoContas(QWidget* parent) : TfrmBaseCadastro(parent)
{
    setWindowTitle(QStringLiteral("Plano de Contas"));
    resize(760, 520);
    // The parentheses hold the two LIKE tests together, so a condition added after them applies to
    // both. CODIGO_PLANO is text and sorts as text: "1.10" comes before "1.2", which is why the
    // classifications need digits of equal width, such as "1.02".
    QryCadastro.setSql(QStringLiteral("SELECT * FROM  PLANO_CONTAS_DETALHES WHERE (UPPER(NOME) LIKE UPPER(:Procurar)or "
                                      "UPPER(codigo_plano) LIKE UPPER(:Procurar)) /*where*/ ORDER BY CODIGO_PLANO"));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código")).setReadOnly();
    QryCadastro.field(QStringLiteral("CODIGO_PLANO")).setLabel(QStringLiteral("Claseficação"));
    QryCadastro.field(QStringLiteral("NOME")).setLabel(QStringLiteral("Descrição"));

    auto* raiz = new QVBoxLayout(AreaCadastro());
    auto* campos = new QFormLayout;
    EditCodigo = new ui::DbEdit(QryCadastro, QStringLiteral("CODIGO"), AreaCadastro());
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    // The code is read-only, so the Tab key passes over it and typing starts at the group.
    EditCodigo->setFocusPolicy(Qt::NoFocus);
    EditCodigo->setMaximumWidth(100);
    // Bound to ID_PAI here, but its entries come later from AbrirListas.
    cbxGrupo = new ui::DbComboBox(QryCadastro, QStringLiteral("ID_PAI"), AreaCadastro());
    cbxGrupo->setObjectName(QStringLiteral("cbxGrupo"));
    EditClassificacao = new ui::DbEdit(QryCadastro, QStringLiteral("CODIGO_PLANO"), AreaCadastro());
    EditClassificacao->setObjectName(QStringLiteral("EditClassificacao"));
    EditClassificacao->setMaximumWidth(200);
    EditDescricao = new ui::DbEdit(QryCadastro, QStringLiteral("NOME"), AreaCadastro());
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    campos->addRow(QStringLiteral("Código:"), EditCodigo);
    campos->addRow(QStringLiteral("Grupo:"), cbxGrupo);
    campos->addRow(QStringLiteral("Claseficação:"), EditClassificacao);
    campos->addRow(QStringLiteral("Descrição"), EditDescricao);
    // Each pair is the caption shown and the value stored. 'SINTETICA' has to stay spelled as in
    // the filter of AbrirListas, or new grouping accounts would not be offered as parents.
    campos->addRow(new ui::DbRadioGroup(QryCadastro, QStringLiteral("TIPO"), QStringLiteral("Tipo"),
                                        {{QStringLiteral("Sintética"), QStringLiteral("SINTETICA")},
                                         {QStringLiteral("Analítica"), QStringLiteral("ANALITICA")}},
                                        AreaCadastro(), 2));
    campos->addRow(new ui::DbRadioGroup(QryCadastro, QStringLiteral("ATIVO"), QStringLiteral("Situação"),
                                        {{QStringLiteral("Ativo"), QStringLiteral("SIM")},
                                         {QStringLiteral("Inativo"), QStringLiteral("NAO")}},
                                        AreaCadastro(), 2));
    raiz->addLayout(campos);
    auto* abas = new QTabWidget(AreaCadastro());
    // Created without a parent: addTab hands the page to the tab widget, which then owns it.
    auto* demonstrativos = new QWidget;
    auto* dre = new QFormLayout(demonstrativos);
    cbxGrupoDRE = new ui::DbComboBox(QryCadastro, QStringLiteral("ID_DRE"), demonstrativos);
    cbxGrupoDRE->setObjectName(QStringLiteral("cbxGrupoDRE"));
    dre->addRow(QStringLiteral("Grupo DRE:"), cbxGrupoDRE);
    abas->addTab(demonstrativos, QStringLiteral("Demonstrativos"));
    raiz->addWidget(abas);
    raiz->addStretch();

    // A new account starts active, so the "Situação" group is never blank on insert. TIPO gets no
    // default here and is left to the user.
    connect(&QryCadastro, &ui::DataSet::newRecord, this,
            [this] { QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM")); });
}

// A failure while reading the lists is logged and shown, and the form still opens, with one or
// both combo boxes unfilled. An error in the base call lies outside the try and goes on to the
// caller.
void TFrmCadPlanoContas::FormCreate()
{
    TfrmBaseCadastro::FormCreate();
    try {
        AbrirListas();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_FORM_CREATE"), QString::fromUtf8(erro.what()));
        ExibirMensagem(QStringLiteral("Erro ao inicializar formulário: ") + QString::fromUtf8(erro.what()),
                       QStringLiteral("ERRO"));
    }
}

void TFrmCadPlanoContas::AbrirListas()
{
    db::Transaction& transacao = app::dmConexao().FDTransacao();
    // Total lines are left out because they add up other lines, so no account may be tied to one.
    // A line whose OPERACAO is NULL is left out as well, since the comparison is then not true.
    cbxGrupoDRE->setLookup(transacao,
                           QStringLiteral("SELECT CODIGO, DESCRICAO FROM ESTRUTURA_DRE WHERE OPERACAO <> 'TOTALIZADOR' "
                                          "ORDER BY CODIGO"),
                           QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    // Only active synthetic accounts can be parents, shown as "1 | RECEITAS". The alias is written
    // in lower case but asked for as PLANO, because the database folds unquoted names to upper
    // case.
    cbxGrupo->setLookup(transacao,
                        QStringLiteral("select p.codigo, p.codigo_plano||' | '||p.nome as plano  from plano_contas_detalhes  p "
                                       "WHERE ativo='SIM' AND TIPO='SINTETICA'"),
                        QStringLiteral("CODIGO"), QStringLiteral("PLANO"));
}

// The lists are read before the base starts the record, so both combo boxes already hold current
// entries when the new record is shown.
void TFrmCadPlanoContas::ExecutarNovo()
{
    AbrirListas();
    TfrmBaseCadastro::ExecutarNovo();
}

// Same order as in ExecutarNovo: fresh lists first, then the base puts the record in edit.
void TFrmCadPlanoContas::ExecutarEditar()
{
    AbrirListas();
    TfrmBaseCadastro::ExecutarEditar();
}

void TFrmCadPlanoContas::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("PLANO_CONTAS_DETALHES");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

// Refuses by raising, never by returning false. The focus moves before the throw so the user lands
// on the field to fill; a name of blanks only counts as empty.
bool TFrmCadPlanoContas::ValidarCampos()
{
    if (QryCadastro.value(QStringLiteral("NOME")).toString().trimmed().isEmpty()) {
        EditDescricao->setFocus();
        throw core::ArgumentError(QStringLiteral("Descrição obrigatória!"));
    }
    return true;
}

QString TFrmCadPlanoContas::ValorDRE(const QVariant& AIdDre)
{
    // The null test comes first, though toInt would also give 0 for a null or for text that is no
    // number, and so 'NAO'.
    return !AIdDre.isNull() && AIdDre.toInt() != 0 ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

// DRE is derived, not typed: clearing the combo box turns it back to 'NAO' at the next save, and
// any value set by hand is overwritten.
void TFrmCadPlanoContas::AntesSalvar()
{
    QryCadastro.setValue(QStringLiteral("DRE"), ValorDRE(QryCadastro.value(QStringLiteral("ID_DRE"))));
}

} // namespace tolv::masterdata
