/*
 * Shows a small modal dialog that takes one amount and hands it back through Valor(). The
 * constructor builds the edit, whose validator limits the typing, and Confirmar() accepts only
 * when Valor() is above zero. The buttons and keyPressEvent lead to the same Confirmar() and
 * reject(). The amount lives only in the edit's text, so a caller reads Valor() after exec()
 * returns accepted.
 */
#include "pos/pagamento/FrmRecebimento.h"

#include "app/log/SistemaMensagens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tolv::pos {

TFrmRecebimento::TFrmRecebimento(const QString& aTitulo, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmRecebimento"));
    setWindowTitle(QStringLiteral("Recebimento"));
    auto* raiz = new QVBoxLayout(this);
    auto* subtitulo = new QLabel(QStringLiteral("Informe valor"), this);
    lblTitulo = new QLabel(aTitulo, this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte = lblTitulo->font();
    fonte.setPointSize(fonte.pointSize() + 4);
    fonte.setBold(true);
    lblTitulo->setFont(fonte);
    edtValor = new QLineEdit(QStringLiteral("0,00"), this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    // Up to 13 digits or dots, then an optional comma with at most two decimals: "1.234,50" can be
    // typed, "1,234" cannot. An empty text passes too, so Valor() has to cope with it.
    edtValor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,13}(,[0-9]{0,2})?")), edtValor));
    // fonte already carries the title's 4 extra points and bold, so the edit ends up bold and 8
    // points above the label's default.
    fonte.setPointSize(fonte.pointSize() + 4);
    edtValor->setFont(fonte);
    raiz->addWidget(subtitulo);
    raiz->addWidget(lblTitulo);
    raiz->addWidget(edtValor);
    auto* linha = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("F5 - Confirmar"), this);
    auto* sair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    // Without focus or auto-default, a click leaves the cursor in the edit and Enter is left to
    // keyPressEvent.
    for (QPushButton* b : {ok, sair}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        linha->addWidget(b);
    }
    raiz->addLayout(linha);
    connect(ok, &QPushButton::clicked, this, &TFrmRecebimento::Confirmar);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    edtValor->selectAll();
    edtValor->setFocus();
}

// Dots are dropped as thousands separators, so "1.234,50" is parsed as "1234,50". An empty edit
// counts as 0, and a text that does not parse gives the default amount, which Confirmar() then
// refuses.
core::Currency TFrmRecebimento::Valor() const
{
    core::Currency valor;
    QString texto = edtValor->text().trimmed();
    texto.remove(QLatin1Char('.'));
    if (!core::Currency::tryParse(texto.isEmpty() ? QStringLiteral("0") : texto, valor))
        return {};
    return core::arredondarABNT(valor, 2);
}

void TFrmRecebimento::Confirmar()
{
    if (Valor() <= 0) {
        app::TSistemaMensagens::Informar(QStringLiteral("Nenhum valor informado."));
        edtValor->setFocus();
        return;
    }
    accept();
}

void TFrmRecebimento::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5:
        Confirmar();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::pos
