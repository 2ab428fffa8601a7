/*
 * Shows lines of text in a read-only memo that Sair or Esc closes, with Adicionar adding lines and
 * Linhas reading them back.
 */
#include "invoices/eventos/FrmNotaFiscalSituacaoSEFAZ.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::invoices {

TFrmNotaFiscalSituacaoSEFAZ::TFrmNotaFiscalSituacaoSEFAZ(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Situação da Nota Fiscal na SEFAZ"));
    auto* layout = new QVBoxLayout(this);
    memSituacao = new QPlainTextEdit(this);
    memSituacao->setReadOnly(true);
    layout->addWidget(memSituacao);
    auto* botoes = new QHBoxLayout;
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    botoes->addStretch();
    botoes->addWidget(btnSair);
    layout->addLayout(botoes);
    resize(560, 260);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Each line becomes a new paragraph below those already there, so repeated calls add up.
void TFrmNotaFiscalSituacaoSEFAZ::Adicionar(const QStringList& ALinhas)
{
    for (const QString& linha : ALinhas)
        memSituacao->appendPlainText(linha);
}

QStringList TFrmNotaFiscalSituacaoSEFAZ::Linhas() const
{
    // An empty memo gives one empty string, not an empty list, because split keeps empty parts.
    return memSituacao->toPlainText().split(QLatin1Char('\n'));
}

} // namespace tolv::invoices
