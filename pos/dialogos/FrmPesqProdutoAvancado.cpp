/*
 * Searches the company's products by several fields at once and hands back the chosen one.
 * Pesquisar rebuilds the SQL from the code, description, reference and barcode fields that are not
 * blank, and runs again whenever one of them changes. Selecionar, reached by Enter or by
 * activating a row, copies the current row into vCodigo, vDescricao and vReferencia and accepts
 * the dialog; leaving with Esc does not touch them.
 */
#include "pos/dialogos/FrmPesqProdutoAvancado.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/DesenharCelulaGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tolv::pos {

namespace {

// Adds a labelled field that turns typing into upper case. textEdited ignores text set by code,
// which therefore stays as given. The label goes through fromUtf8 because it has accents that
// Latin-1 decoding would garble.
QLineEdit* campo(QWidget* pai, QFormLayout* form, const char* nome, const char* rotulo)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& texto) {
        if (texto == texto.toUpper())
            return;
        const int cursor = e->cursorPosition();
        e->setText(texto.toUpper());
        e->setCursorPosition(cursor);
    });
    form->addRow(QString::fromUtf8(rotulo), e);
    return e;
}

} // namespace

TFrmPesqProdutoAvancado::TFrmPesqProdutoAvancado(QWidget* parent)
    : QDialog(parent),
      FQryProdutos(std::make_unique<ui::DataSet>())
{
    setObjectName(QStringLiteral("FrmPesqProdutoAvancado"));
    setWindowTitle(QStringLiteral("Pesquisa Detalhada"));
    resize(820, 520);
    FQryProdutos->setTransaction(app::dmConexao().FDTransacao());

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtCod = campo(this, form, "edtCod", "F2 | Código");
    // At most nine digits, so the conversion to a number in Pesquisar cannot overflow.
    edtCod->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edtCod));
    edtDescricao = campo(this, form, "edtDescricao", "F3 | Descrição");
    edtReferencia = campo(this, form, "edtReferencia", "F4 | Referência");
    edtAplicacao = campo(this, form, "edtAplicacao", "F5 | Aplicação");
    edtMarca = campo(this, form, "edtMarca", "F6 | Marca");
    edtBarra = campo(this, form, "edtBarra", "F7 | Código de Barras");
    form->setRowVisible(edtMarca, false);
    raiz->addLayout(form);
    btnFiltrar = new QPushButton(QStringLiteral("F8"), this);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar->setAutoDefault(false);
    raiz->addWidget(btnFiltrar);
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setItemDelegate(new ui::DesenharCelulaGrid(DBGrid1));
    raiz->addWidget(DBGrid1);
    raiz->addWidget(new QLabel(QStringLiteral("    Dê um duplo clique para selecionar produto"), this));

    // textChanged also fires when code sets or clears a field, so the list follows those changes
    // too.
    for (QLineEdit* e : {edtCod, edtDescricao, edtReferencia, edtBarra})
        connect(e, &QLineEdit::textChanged, this, [this] { Pesquisar(); });
    // The focus moves to the grid after the search so that the arrow keys walk through the results
    // at once.
    connect(btnFiltrar, &QPushButton::clicked, this, [this] {
        Pesquisar();
        DBGrid1->setFocus();
    });
    connect(DBGrid1, &ui::DataGrid::rowActivated, this, [this](int) { Selecionar(); });
    // With the fields blank, this first search lists every product the company and stock
    // conditions allow.
    Pesquisar();
    DBGrid1->setDataSet(*FQryProdutos, {QStringLiteral("CODIGO"), QStringLiteral("REFERENCIA"),
                                        QStringLiteral("DESCRICAO"), QStringLiteral("PRC_VENDA"),
                                        QStringLiteral("ESTOQUESALDO")});
    // Section 2 is DESCRICAO, counting from 0 in the column list passed to setDataSet; reordering
    // that list means changing this number. The call comes after setDataSet because the section
    // must exist.
    DBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

TFrmPesqProdutoAvancado::~TFrmPesqProdutoAvancado()
{
    // The grid is a Qt child and would otherwise be deleted after the FQryProdutos member, while
    // still pointing at it.
    delete DBGrid1; // before the list it shows
}

void TFrmPesqProdutoAvancado::Pesquisar()
{
    // The left join keeps products without a barcode, and gives one row per barcode: a product
    // with three appears three times unless the barcode filter picks one.
    QString sql = QStringLiteral(
        "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, CB.COD_BARRAS, PRO.ID_NCM, PRO.REFERENCIA,\n"
        "       PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE\n"
        "FROM CAD_PRODUTOS PRO\n"
        "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\n"
        "WHERE (PRO.EMPRESA = :EMP)");
    // When the company's setting is "NAO", products with a zero or negative balance are left out;
    // any other value lists them as well.
    if (app::SessaoEmpresa().DadosEmpresa().CONF_ESTOQUENEGATIVO == QLatin1String("NAO"))
        sql += QStringLiteral(" AND (PRO.ESTOQUESALDO > 0)");
    const QString codigo = edtCod->text().trimmed();
    const QString descricao = edtDescricao->text().trimmed();
    const QString referencia = edtReferencia->text().trimmed();
    const QString barra = edtBarra->text().trimmed();
    // Each condition is added only for a filled field, and its parameter is set further down under
    // the same test. The two groups must stay in step, or a parameter is left without a value or
    // has no place in the SQL.
    if (!codigo.isEmpty())
        sql += QStringLiteral(" AND PRO.CODIGO = :CODIGO");
    if (!descricao.isEmpty())
        sql += QStringLiteral(" AND UPPER(PRO.DESCRICAO) LIKE :DESCRICAO");
    if (!referencia.isEmpty())
        sql += QStringLiteral(" AND PRO.REFERENCIA = :REFERENCIA");
    if (!barra.isEmpty())
        sql += QStringLiteral(" AND CB.COD_BARRAS = :BARRA");
    // The barcode comes last in the ordering, so the rows of one product stay together in a fixed
    // order.
    sql += QStringLiteral(" ORDER BY PRO.DESCRICAO, PRO.CODIGO, CB.COD_BARRAS");
    FQryProdutos->setSql(sql);
    FQryProdutos->setParam(QStringLiteral("EMP"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    // The code matches exactly: 12 finds product 12 but not 120. The description matches anywhere,
    // so "cola" becomes "%COLA%", while reference and barcode must be equal to the trimmed text.
    if (!codigo.isEmpty())
        FQryProdutos->setParam(QStringLiteral("CODIGO"), codigo.toLongLong());
    if (!descricao.isEmpty())
        FQryProdutos->setParam(QStringLiteral("DESCRICAO"), QLatin1Char('%') + descricao.toUpper() + QLatin1Char('%'));
    if (!referencia.isEmpty())
        FQryProdutos->setParam(QStringLiteral("REFERENCIA"), referencia);
    if (!barra.isEmpty())
        FQryProdutos->setParam(QStringLiteral("BARRA"), barra);
    FQryProdutos->open();
    app::TUtilitarios::FormataCampo(FQryProdutos.get());
    const std::pair<const char*, const char*> rotulos[] = {{"CODIGO", "Código"},
                                                           {"REFERENCIA", "Referência"},
                                                           {"DESCRICAO", "Descrição"},
                                                           {"PRC_VENDA", "Preço"},
                                                           {"ESTOQUESALDO", "Estoque"}};
    // The names are plain ASCII, but the captions have accents and need UTF-8 decoding.
    for (const auto& [nome, rotulo] : rotulos)
        FQryProdutos->field(QLatin1String(nome)).setLabel(QString::fromUtf8(rotulo));
}

// With no current row the dialog stays open and the three results keep their values, so Enter on
// an empty list does nothing.
void TFrmPesqProdutoAvancado::Selecionar()
{
    if (!FQryProdutos->isOpen() || FQryProdutos->currentRow() < 0)
        return;
    vDescricao = FQryProdutos->value(QStringLiteral("DESCRICAO")).toString();
    vReferencia = FQryProdutos->value(QStringLiteral("REFERENCIA")).toString();
    vCodigo = FQryProdutos->value(QStringLiteral("CODIGO")).toInt();
    accept();
}

// The function keys follow the field captions, with F5 going to a field here and not confirming.
// F8 uses click so that it takes the same path as the button, including the move to the grid.
void TFrmPesqProdutoAvancado::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: edtCod->setFocus(); return;
    case Qt::Key_F3: edtDescricao->setFocus(); return;
    case Qt::Key_F4: edtReferencia->setFocus(); return;
    case Qt::Key_F5: edtAplicacao->setFocus(); return;
    case Qt::Key_F7: edtBarra->setFocus(); return;
    case Qt::Key_F8: btnFiltrar->click(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: Selecionar(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::pos
