/*
 * Lists sellers filtered by the start of their name and hands back the one under the cursor.
 * Typing reruns the query, while the arrow keys move the dataset's row without taking the focus
 * from the filter. idVendedor works both ways: the caller sets it before showing the dialog to
 * choose the starting row, and done overwrites it on closing.
 */
#include "pos/dialogos/FrmConsVendedor.h"

#include "app/sessao/DmConexao.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/DesenharCelulaGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolv::pos {

TFrmConsVendedor::TFrmConsVendedor(QWidget* parent)
    : QDialog(parent),
      FQryVendedor(std::make_unique<ui::DataSet>())
{
    setObjectName(QStringLiteral("FrmConsVendedor"));
    setWindowTitle(QStringLiteral("Lista de Vendedores"));
    resize(480, 420);
    FQryVendedor->setTransaction(app::dmConexao().FDTransacao());
    FQryVendedor->setSql(QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR "
                                        "WHERE NOME LIKE :NOME AND CLASSIFICACAO = :CLASSIFICACAO ORDER BY NOME"));
    FQryVendedor->field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código"));
    FQryVendedor->field(QStringLiteral("NOME")).setLabel(QStringLiteral("Nome"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Lista de Vendedores"), this));
    edtLoc = new QLineEdit(this);
    edtLoc->setObjectName(QStringLiteral("edtLoc"));
    edtLoc->installEventFilter(this);
    raiz->addWidget(edtLoc);
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setItemDelegate(new ui::DesenharCelulaGrid(DBGrid1));
    raiz->addWidget(DBGrid1);

    // textEdited is not raised by setText, so changing to upper case does not search by itself;
    // the single call to Pesquisar below covers both cases.
    connect(edtLoc, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtLoc->cursorPosition();
        if (texto != texto.toUpper()) {
            edtLoc->setText(texto.toUpper());
            edtLoc->setCursorPosition(cursor);
        }
        Pesquisar();
    });
    connect(DBGrid1, &ui::DataGrid::rowActivated, this, [this](int) { accept(); });
    Pesquisar();
    DBGrid1->setDataSet(*FQryVendedor, {QStringLiteral("NOME")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
}

TFrmConsVendedor::~TFrmConsVendedor()
{
    // Qt would delete the grid as a child in the QWidget destructor, after the members are gone,
    // leaving it pointing at a destroyed dataset. Deleting it here also takes it off the parent's
    // list, so it is not deleted twice.
    delete DBGrid1; // before the list it shows
}

void TFrmConsVendedor::Pesquisar()
{
    FQryVendedor->close();
    FQryVendedor->setParam(QStringLiteral("NOME"), edtLoc->text().toUpper() + QLatin1Char('%'));
    FQryVendedor->setParam(QStringLiteral("CLASSIFICACAO"), QStringLiteral("VENDEDOR"));
    FQryVendedor->open();
    // idVendedor does not follow the arrow keys, so a new search goes back to the seller given by
    // the caller if the filter still lists it.
    if (idVendedor > 0)
        FQryVendedor->locate(QStringLiteral("CODIGO"), idVendedor);
}

// The constructor searches while idVendedor is still 0, so the row the caller asked for can only
// be found here.
void TFrmConsVendedor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (idVendedor > 0 && FQryVendedor->isOpen())
        FQryVendedor->locate(QStringLiteral("CODIGO"), idVendedor);
    edtLoc->setFocus();
}

void TFrmConsVendedor::done(int r)
{
    // Every way of closing takes the row under the cursor.
    if (FQryVendedor->isOpen() && FQryVendedor->currentRow() >= 0) {
        idVendedor = FQryVendedor->value(QStringLiteral("CODIGO")).toInt();
        vNome = FQryVendedor->value(QStringLiteral("NOME")).toString();
    } else {
        idVendedor = 0;
        vNome.clear();
    }
    QDialog::done(r);
}

bool TFrmConsVendedor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtLoc && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int linha = FQryVendedor->currentRow();
        // Up and Down are consumed even at the ends of the list. With 5 rows, Down on row 4 stays
        // there because 4 + 1 is not below 5; an empty list never gets a row set.
        switch (tecla->key()) {
        case Qt::Key_Up:
            if (linha > 0)
                FQryVendedor->setCurrentRow(linha - 1);
            return true;
        case Qt::Key_Down:
            if (linha + 1 < FQryVendedor->rowCount())
                FQryVendedor->setCurrentRow(linha + 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tolv::pos
