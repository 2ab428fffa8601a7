/*
 * A modal search over the product table, by reference, bar code or description, that ends accepted
 * on a chosen row or rejected. The index idx ties it together: it is the grid column clicked, the
 * search mode of the SQL and the title marked with ">>". Each change of the text, header click or
 * showing of the dialog goes through Pesquisar, which rebuilds the SQL and reopens QryProdutos.
 * Typing stays in the search box while the arrow keys move the query's current row, which is the
 * row accepted.
 */
#include "invoices/entrada/FrmPesquisaProduto.h"

#include "app/sessao/DmConexao.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Presenter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::invoices {

namespace {

// Indexed by idx, so the order must match the grid's columns, the field list in MostrarTitulos and
// the modes of SqlPesquisaProduto.
const char* const kTitulos[] = {"Código", "Código Barras", "Descrição"};

} // namespace

// Blank text returns the bare SELECT, with neither filter nor :TEXTO, so a caller may bind the
// parameter only when the trimmed text is not empty. The reference must match whole: "12" does not
// find "123". A bar code matches by its beginning and a description anywhere.
QString SqlPesquisaProduto(int AModo, const QString& ATexto)
{
    QString sql = QStringLiteral(
        "SELECT P.CODIGO, P.REFERENCIA, P.CODIGO_BARRA, P.DESCRICAO, P.GRUPO, P.MG_LUCRO, P.PRC_VENDA, P.QTD_FRACAO "
        "FROM CAD_PRODUTOS P LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = P.CODIGO");
    if (ATexto.trimmed().isEmpty())
        return sql;
    switch (AModo) {
    case 0:
        return sql + QStringLiteral(" WHERE P.REFERENCIA = :TEXTO ORDER BY P.REFERENCIA");
    case 1:
        // Searches the joined bar code table, not P.CODIGO_BARRA, which is the column the grid
        // shows.
        return sql + QStringLiteral(" WHERE CB.COD_BARRAS STARTING WITH :TEXTO ORDER BY CB.COD_BARRAS");
    default:
        return sql + QStringLiteral(" WHERE P.DESCRICAO CONTAINING :TEXTO ORDER BY P.DESCRICAO");
    }
}

TFrmPesquisaProduto::TFrmPesquisaProduto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPesquisaProduto"));
    setWindowTitle(QStringLiteral("Pesquisa de Produtos"));
    resize(760, 460);

    gbPesquisa = new QGroupBox(this);
    gbPesquisa->setObjectName(QStringLiteral("gbPesquisa"));
    edtPesquisa = new QLineEdit(gbPesquisa);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setMaxLength(35);
    auto* layPesquisa = new QHBoxLayout(gbPesquisa);
    layPesquisa->addWidget(edtPesquisa);
    layPesquisa->addStretch();

    btnVincular = new QPushButton(QStringLiteral("F2 | Vincular"), this);
    btnVincular->setObjectName(QStringLiteral("btnVincular"));
    btnSair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {btnVincular, btnSair}) {
        // Without auto-default, Enter on a focused button is passed up to keyPressEvent, which
        // links the current row.
        b->setAutoDefault(false);
        b->setMinimumSize(120, 34);
    }

    grdProdutos = new ui::DataGrid(this);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));

    auto* layBotoes = new QHBoxLayout;
    layBotoes->addStretch();
    layBotoes->addWidget(btnVincular);
    layBotoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbPesquisa);
    layout->addWidget(grdProdutos);
    layout->addLayout(layBotoes);

    QryProdutos.setTransaction(app::dmConexao().FDTransacao());
    QryProdutos.setSql(SqlPesquisaProduto(idx, QString()));
    grdProdutos->setColumns(QryProdutos, {{"REFERENCIA", "Cód. Referencia"},
                                          {"CODIGO_BARRA", "Cód. Barra"},
                                          {"DESCRICAO", ">>Descrição"}});
    connect(grdProdutos->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmPesquisaProduto::TituloClick);

    edtPesquisa->installEventFilter(this);
    // textEdited is not emitted by setText, so the uppercase rewrite does not call itself again.
    // setText sends the cursor to the end, hence its position is put back for typing in mid-text.
    connect(edtPesquisa, &QLineEdit::textEdited, this, [this](const QString& ATexto) {
        const QString maiusculo = ATexto.toUpper();
        if (maiusculo != ATexto) {
            const int cursor = edtPesquisa->cursorPosition();
            edtPesquisa->setText(maiusculo);
            edtPesquisa->setCursorPosition(cursor);
        }
    });
    connect(edtPesquisa, &QLineEdit::textChanged, this, [this] { Pesquisar(); });
    connect(btnVincular, &QPushButton::clicked, this, &TFrmPesquisaProduto::btnVincularClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmPesquisaProduto::btnSairClick);
    connect(grdProdutos, &ui::DataGrid::rowActivated, this, &TFrmPesquisaProduto::btnVincularClick);
}

TFrmPesquisaProduto::~TFrmPesquisaProduto()
{
    QryProdutos.close();
}

void TFrmPesquisaProduto::MostrarTitulos()
{
    const char* const campos[] = {"REFERENCIA", "CODIGO_BARRA", "DESCRICAO"};
    for (int c = 0; c < 3; ++c) {
        const QString titulo = QString::fromUtf8(kTitulos[c]);
        QryProdutos.field(QLatin1String(campos[c])).setLabel(c == idx ? QStringLiteral(">>") + titulo : titulo);
    }
    gbPesquisa->setTitle(QStringLiteral("F5 | Localizar <<%1>>").arg(QString::fromUtf8(kTitulos[qBound(0, idx, 2)])));
}

void TFrmPesquisaProduto::Pesquisar()
{
    const QString texto = edtPesquisa->text().trimmed();
    QryProdutos.close();
    QryProdutos.setSql(SqlPesquisaProduto(idx, texto));
    // Trimmed as in SqlPesquisaProduto, so both agree on when :TEXTO exists.
    if (!texto.isEmpty())
        QryProdutos.setParam(QStringLiteral("TEXTO"), texto);
    MostrarTitulos();
    QryProdutos.open();
}

// Changes the search column and repeats the search with the text already typed. The box grows with
// the column: one 200 pixels wide gives a minimum of 250.
void TFrmPesquisaProduto::TituloClick(int AColuna)
{
    if (AColuna < 0 || AColuna > 2)
        return;
    idx = AColuna;
    edtPesquisa->setMinimumWidth(grdProdutos->columnWidth(AColuna) + 50);
    Pesquisar();
    edtPesquisa->setFocus();
}

void TFrmPesquisaProduto::btnVincularClick()
{
    if (!QryProdutos.isOpen() || QryProdutos.currentRow() < 0) {
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Selecione um produto!"));
        return;
    }
    // The query stays open on the chosen row after the dialog closes, until a new search or the
    // destructor closes it.
    accept();
}

void TFrmPesquisaProduto::btnSairClick()
{
    reject();
}

void TFrmPesquisaProduto::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Pesquisar();
    edtPesquisa->setFocus();
}

// Up and Down in the search box move the grid's row without taking the focus. A step past either
// end is dropped: on row 0, Up gives -1 and the row stays. The key is consumed even then, so the
// box never handles it.
bool TFrmPesquisaProduto::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPesquisa && event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) {
            if (QryProdutos.isOpen() && !QryProdutos.isEmpty()) {
                const int linha = QryProdutos.currentRow() + (tecla->key() == Qt::Key_Up ? -1 : 1);
                if (linha >= 0 && linha < QryProdutos.rowCount())
                    QryProdutos.setCurrentRow(linha);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPesquisaProduto::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnVincularClick();
        return;
    case Qt::Key_Escape:
        btnSairClick();
        return;
    case Qt::Key_F5:
        edtPesquisa->setFocus();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::invoices
