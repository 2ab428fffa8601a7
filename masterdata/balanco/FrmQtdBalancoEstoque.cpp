/*
 * Asks for one number and keeps it for Quantidade() once it is accepted. Enter, Esc and the two
 * buttons meet in the same slots: Confirmar parses the text with LerQuantidade, passes it through
 * TBalancoEstoque::QuantidadeContada and closes the box, while Esc rejects it. A text that does
 * not parse raises an error that Confirmar shows, and the box stays open for another try.
 */
#include "masterdata/balanco/FrmQtdBalancoEstoque.h"

#include "masterdata/balanco/BalancoEstoque.h"
#include "platform/core/Errors.h"
#include "platform/ui/Presenter.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::masterdata {

namespace {

// A number as typed: decimal comma (or point), no thousands separator.
double LerQuantidade(const QString& ATexto)
{
    QString texto = ATexto.trimmed();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    if (!ok)
        throw core::ConversionError(QStringLiteral("'%1' não é um valor numérico válido").arg(ATexto.trimmed()));
    return valor;
}

} // namespace

TFrmQtdBalancoEstoque::TFrmQtdBalancoEstoque(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmQtdBalancoEstoque"));
    setWindowTitle(QStringLiteral("Quantidade"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setStyleSheet(QStringLiteral("TFrmQtdBalancoEstoque { border: 1px solid #1f4e79; background: white; }"));

    auto* raiz = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Quantidade"), this);
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->setStyleSheet(QStringLiteral("background: #1f4e79; color: white; font-weight: bold; padding: 6px;"));
    raiz->addWidget(lblTitulo);

    ValorQtd = new QLineEdit(this);
    ValorQtd->setObjectName(QStringLiteral("ValorQtd"));
    ValorQtd->setAlignment(Qt::AlignRight);
    // Up to nine digits before the separator and four after it. The pattern also matches an empty
    // text and a lone comma, since each part is optional, so Confirmar still needs the check in
    // LerQuantidade.
    ValorQtd->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}([,.][0-9]{0,4})?")), ValorQtd));
    QFont grande = ValorQtd->font();
    grande.setPointSize(grande.pointSize() + 6);
    ValorQtd->setFont(grande);
    ValorQtd->setMinimumWidth(220);
    raiz->addWidget(ValorQtd);

    auto* botoes = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("Ok (Enter)"), this);
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    // Keeps Enter for keyPressEvent, so it means Ok even while Sair has the focus.
    btnOk->setAutoDefault(false);
    btnSair->setAutoDefault(false);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);

    connect(btnOk, &QPushButton::clicked, this, &TFrmQtdBalancoEstoque::Confirmar);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmQtdBalancoEstoque::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ValorQtd->setFocus();
    // The first digit typed replaces what the edit held, with nothing to delete first.
    ValorQtd->selectAll();
}

void TFrmQtdBalancoEstoque::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnOk->click();
        return;
    case Qt::Key_Escape:
        btnSair->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFrmQtdBalancoEstoque::Confirmar()
{
    try {
        // FQuantidade changes only when both calls return. If either raises, accept() is not
        // reached and the former value stays.
        FQuantidade = TBalancoEstoque::QuantidadeContada(LerQuantidade(ValorQtd->text()));
        accept();
    } catch (const core::Error& erro) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), QStringLiteral("Erro: ") + erro.message());
        ValorQtd->setFocus();
    }
}

} // namespace tolv::masterdata
