/*
 * Asks for a PIN in a modal masked dialog and hands it back as UTF-8 bytes. Instalar registers
 * Pedir with the PKCS#11 token source; Pedir builds the dialog on its stack, runs it through the
 * presenter and reads the edit before the dialog is destroyed. An empty optional stands for no
 * PIN, whatever the reason.
 */
#include "masterdata/empresa/FrmPINCertificado.h"

#include "fiscal/sefaz/ssl/FonteTokenPKCS11.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace tolv::masterdata {

TFrmPINCertificado::TFrmPINCertificado(const QString& ATitular, const QString& AToken, QWidget* parent)
    : QDialog(parent), FEditPIN(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FrmPINCertificado"));
    setWindowTitle(QStringLiteral("Certificado Digital"));
    setModal(true);

    auto* titulo = new QLabel(QStringLiteral("Informe o PIN do certificado"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QString detalhe = ATitular;
    // The dash goes in only after a holder: "TITULAR" with "T1" gives "TITULAR — Token: T1", no
    // holder gives "Token: T1".
    if (!AToken.isEmpty())
        detalhe += (detalhe.isEmpty() ? QString() : QStringLiteral(" — ")) + QStringLiteral("Token: ") + AToken;
    auto* quem = new QLabel(detalhe, this);
    quem->setObjectName(QStringLiteral("lblCertificado"));
    // Both texts come from the caller; plain text keeps markup in them from being rendered.
    quem->setTextFormat(Qt::PlainText);

    FEditPIN->setObjectName(QStringLiteral("edtPIN"));
    FEditPIN->setEchoMode(QLineEdit::Password);
    FEditPIN->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Counts characters, not bytes: accented letters can make the UTF-8 result longer than 64.
    FEditPIN->setMaxLength(64);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(titulo);
    raiz->addWidget(quem);
    raiz->addWidget(FEditPIN);
    raiz->addWidget(botoes);
    FEditPIN->setFocus();
}

TFrmPINCertificado::~TFrmPINCertificado()
{
    // Covers the paths where Pedir returns before its own clear, such as a cancel after typing.
    FEditPIN->clear();
}

std::optional<QByteArray> TFrmPINCertificado::Pedir(const QString& ATitular, const QString& AToken)
{
    // Qt widgets may be created only in the application's thread.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return std::nullopt;
    TFrmPINCertificado dialogo(ATitular, AToken, QApplication::activeWindow());
    // OK on an empty edit counts as a cancel; spaces are not trimmed.
    if (ui::presenter().execDialog(dialogo) != QDialog::Accepted || dialogo.FEditPIN->text().isEmpty())
        return std::nullopt;
    QByteArray pin = dialogo.FEditPIN->text().toUtf8();
    dialogo.FEditPIN->clear();
    return pin;
}

void TFrmPINCertificado::Instalar()
{
    fiscal::TFonteTokenPKCS11::DefinirPedidoPIN(&TFrmPINCertificado::Pedir);
}

} // namespace tolv::masterdata
