/*
 * Looks up a price on every change of the text and shows the first match. Typing, clearing and the
 * change to upper case all raise textChanged, which is the single way into Pesquisar; that method
 * empties both labels before it queries, so a search without a result leaves nothing old on
 * screen. The query runs on the connection's shared transaction.
 */
#include "pos/dialogos/FrmBuscaPreco.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolv::pos {

TFrmBuscaPreco::TFrmBuscaPreco(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmBuscaPreco"));
    setWindowTitle(QStringLiteral("Busca Preço"));
    resize(620, 260);
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Passe o Código de Barras, Descrição ou Referência"), this);
    auto* layGrupo = new QVBoxLayout(grupo);
    EdtProduto = new QLineEdit(grupo);
    EdtProduto->setObjectName(QStringLiteral("EdtProduto"));
    QFont grande = EdtProduto->font();
    grande.setPointSize(grande.pointSize() + 6);
    EdtProduto->setFont(grande);
    EdtProduto->installEventFilter(this);
    layGrupo->addWidget(EdtProduto);
    raiz->addWidget(grupo);
    lblCodigo = new QLabel(this);
    lblCodigo->setObjectName(QStringLiteral("lblCodigo"));
    lblCodigo->setFont(grande);
    LblPreco = new QLabel(this);
    LblPreco->setObjectName(QStringLiteral("LblPreco"));
    QFont preco = grande;
    preco.setPointSize(grande.pointSize() + 10);
    preco.setBold(true);
    LblPreco->setFont(preco);
    raiz->addWidget(lblCodigo);
    raiz->addWidget(LblPreco);

    connect(EdtProduto, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Setting the upper-case text raises textChanged again, and that nested call does the
        // search. The return keeps the same text from being searched a second time.
        if (texto != texto.toUpper()) {
            const int cursor = EdtProduto->cursorPosition();
            EdtProduto->setText(texto.toUpper());
            EdtProduto->setCursorPosition(cursor);
            return;
        }
        Pesquisar();
    });
}

void TFrmBuscaPreco::Pesquisar()
{
    lblCodigo->clear();
    LblPreco->clear();
    const QString texto = EdtProduto->text().toUpper();
    if (texto.trimmed().isEmpty())
        return;
    // The query uses the database of the shared transaction, so both belong to the same
    // connection.
    db::Transaction& t = app::dmConexao().FDTransacao();
    db::Query q(t.database(), t,
                QStringLiteral("SELECT FIRST 1 P.CODIGO, P.DESCRICAO, CB.COD_BARRAS, P.PRC_VENDA\n"
                               "FROM CAD_PRODUTOS P\n"
                               "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = P.CODIGO\n"
                               "WHERE P.EMPRESA = :EMPRESA AND P.ATIVO = 'SIM'\n"
                               "  AND (UPPER(P.DESCRICAO) LIKE :TEXTO OR UPPER(P.REFERENCIA) LIKE :TEXTO\n"
                               "       OR UPPER(CB.COD_BARRAS) LIKE :TEXTO)\n"
                               "ORDER BY P.DESCRICAO, P.CODIGO"));
    q.setInt(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    // One value fills the three uses of TEXTO. The wildcard stands only at the end, so "CO" finds
    // "COPO" but not "TACO". The text is not trimmed here, so a leading space is part of what is
    // searched.
    q.setString(QStringLiteral("TEXTO"), texto + QLatin1Char('%'));
    q.open();
    if (q.eof())
        return;
    lblCodigo->setText(q.field(QStringLiteral("CODIGO")).asString() + QStringLiteral(" - ")
                       + q.field(QStringLiteral("DESCRICAO")).asString());
    LblPreco->setText(QStringLiteral("R$ ") + core::formatNumber(q.field(QStringLiteral("PRC_VENDA")).asDouble()));
}

// Del empties the whole field instead of deleting one character, and returning true keeps the line
// edit from handling the key too. The clear raises textChanged, so the labels are emptied with it.
bool TFrmBuscaPreco::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtProduto && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        EdtProduto->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmBuscaPreco::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter is swallowed, so a barcode reader that ends its code with Enter leaves the dialog open
    // with the price showing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(event);
}

} // namespace tolv::pos
