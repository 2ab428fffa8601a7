/*
 * Asks for the justification of an NF-e cancellation and accepts it once its trimmed, upper-cased
 * form passes TCancelamentoNFe::JustificativaValida. SetDadosNFe shows what the sale's row already
 * holds; Ok hands the typed text to OnGravarMotivo, then checks it, and only a pass sets
 * FJustificativa and closes the dialog. The cancellation itself is not requested here.
 */
#include "invoices/eventos/FrmNFeCancelar.h"

#include "invoices/eventos/CancelamentoNFe.h"
#include "invoices/eventos/NotaFiscalVenda.h"
#include "platform/ui/Presenter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::invoices {

TFrmNFeCancelar::TFrmNFeCancelar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nota Fiscal: [Carregando...] | Cancelar "));
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Motivo do Cancelamento [exigência da Receita Estadual: no mínimo 15 caracteres]"), this);
    auto* lg = new QVBoxLayout(grupo);
    memMotivo = new QPlainTextEdit(grupo);
    memMotivo->setObjectName(QStringLiteral("memMotivo"));
    lg->addWidget(memMotivo);
    layout->addWidget(grupo);

    auto* faixa = new QWidget(this);
    // Disabling the strip disables the labels inside it, which shows date and user greyed as
    // information only.
    faixa->setEnabled(false);
    auto* lf = new QHBoxLayout(faixa);
    lblData = new QLabel(QStringLiteral("Data:"), faixa);
    lblUsuario = new QLabel(QStringLiteral("Usuário:"), faixa);
    lf->addWidget(lblData);
    lf->addWidget(lblUsuario);
    layout->addWidget(faixa);

    auto* botoes = new QHBoxLayout;
    lblContador = new QLabel(TCancelamentoNFe::Contador(QString()), this);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    // Cancelar stays auto-default, so Enter outside the memo can close the dialog but not confirm
    // a cancellation.
    btnOk->setAutoDefault(false);
    botoes->addWidget(lblContador);
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    resize(560, 260);

    connect(memMotivo, &QPlainTextEdit::textChanged, this,
            [this] { lblContador->setText(TCancelamentoNFe::Contador(memMotivo->toPlainText())); });
    connect(btnOk, &QPushButton::clicked, this, &TFrmNFeCancelar::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmNFeCancelar::SetDadosNFe(const TNotaFiscalVenda& ANota, const QString& ANumeroNotaFiscal)
{
    setWindowTitle(QStringLiteral("Nota Fiscal: ") + ANumeroNotaFiscal + QStringLiteral(" | Cancelar "));
    // The signals are left on here: textChanged brings the counter up to date with the loaded
    // reason.
    memMotivo->setPlainText(ANota.CancelamentoMotivo);
    lblData->setText(QStringLiteral("Data: ") + ANota.CancelamentoData);
    lblUsuario->setText(QStringLiteral("Usuário: ") + ANota.CancelamentoUsuario);
}

void TFrmNFeCancelar::btnOkClick()
{
    const QString digitado = memMotivo->toPlainText();
    // Saved as typed and before the check, so a refused reason is handed over too. The handler is
    // optional, and calling an empty std::function would throw.
    if (OnGravarMotivo)
        OnGravarMotivo(digitado);
    // The check judges this form, not the typed one: "  erro  " is judged as "ERRO", 4 characters.
    const QString texto = digitado.trimmed().toUpper();
    lblContador->setText(TCancelamentoNFe::Contador(texto));
    if (!TCancelamentoNFe::JustificativaValida(texto)) {
        ui::presenter().message(ui::MessageIcon::Error, windowTitle().trimmed(), TCancelamentoNFe::TextoJustificativaInvalida());
        memMotivo->setFocus();
        return;
    }
    // Set only past the check, so a cancelled or refused dialog leaves Justificativa() empty.
    FJustificativa = texto;
    accept();
}

} // namespace tolv::invoices
