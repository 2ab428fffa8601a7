/*
 * Builds the box that chooses the type of a new count and leaves the answer in two radio buttons.
 * The constructor makes the widgets and connects the buttons to accept and reject, and
 * keyPressEvent presses those same buttons, so a key and a click take one path. DefinirEmpresa
 * fills the company text, and Tipo() turns the checked button into the stored word.
 */
#include "masterdata/balanco/FrmNovoBalanco.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tolv::masterdata {

TFrmNovoBalanco::TFrmNovoBalanco(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNovoBalanco"));
    setWindowTitle(QStringLiteral("Novo Balanço"));

    // One reading of the clock serves both edits. Two readings around midnight could pair the old
    // day with 00:00:00.
    const QDateTime agora = QDateTime::currentDateTime();
    auto* raiz = new QVBoxLayout(this);
    auto* dados = new QFormLayout;
    edtData = new QLineEdit(agora.toString(QStringLiteral("dd/MM/yyyy")), this);
    edtHora = new QLineEdit(agora.toString(QStringLiteral("hh:mm:ss")), this);
    edtEmpresa = new QLineEdit(this);
    for (QLineEdit* e : {edtData, edtHora, edtEmpresa}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    edtEmpresa->setMinimumWidth(320);
    dados->addRow(QStringLiteral("Data"), edtData);
    dados->addRow(QStringLiteral("Hora"), edtHora);
    dados->addRow(QStringLiteral("Empresa"), edtEmpresa);
    raiz->addLayout(dados);

    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Balanço"), this);
    auto* lt = new QVBoxLayout(tipo);
    rbContagem = new QRadioButton(QStringLiteral("Balanço por Contagem"), tipo);
    rbCompleto = new QRadioButton(QStringLiteral("Balanço Completo"), tipo);
    rbCompleto->setChecked(true); // a new count's default type
    lt->addWidget(rbContagem);
    lt->addWidget(rbCompleto);
    raiz->addWidget(tipo);

    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("F5 | Confirmar"), this);
    btnCancelar = new QPushButton(QStringLiteral("F4 | Cancelar"), this);
    // Without this, Enter on a focused Cancelar would press that button. With it, Enter reaches
    // keyPressEvent, which presses Confirmar wherever the focus is.
    btnConfirmar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmNovoBalanco::DefinirEmpresa(const QString& AEmpresa)
{
    edtEmpresa->setText(AEmpresa);
}

QString TFrmNovoBalanco::Tipo() const
{
    // The two buttons share one group box, so checking one unchecks the other. The constructor
    // checks rbCompleto, so there is an answer even when nothing was touched.
    return rbContagem->isChecked() ? QStringLiteral("BASICO") : QStringLiteral("COMPLETO");
}

void TFrmNovoBalanco::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The arrows choose the type at once.
    (rbContagem->isChecked() ? rbContagem : rbCompleto)->setFocus();
}

void TFrmNovoBalanco::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnConfirmar->click();
        return;
    case Qt::Key_F4:
    case Qt::Key_Escape:
        // Esc goes through the button instead of QDialog's own handling, so whatever is connected
        // to Cancelar also runs for the key.
        btnCancelar->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::masterdata
