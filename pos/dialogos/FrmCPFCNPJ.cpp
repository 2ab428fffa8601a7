/*
 * Takes a CPF or CNPJ, checks it and keeps it for the caller. Confirmar passes the field's text to
 * the static Validar, which touches no widget, and closes the dialog only if no message comes
 * back. FDocumento changes just on that path, so leaving with Esc does not alter it.
 */
#include "pos/dialogos/FrmCPFCNPJ.h"

#include "app/log/SistemaMensagens.h"
#include "platform/toolkit/Documentos.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tolv::pos {

TFrmCPFCNPJ::TFrmCPFCNPJ(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCPFCNPJ"));
    setWindowTitle(QStringLiteral("Informar CPF/CNPJ"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("CPF ou CNPJ:"), this));
    EditDocumento = new QLineEdit(this);
    EditDocumento->setObjectName(QStringLiteral("EditDocumento"));
    EditDocumento->setMaxLength(14);
    // Punctuation is not accepted: the document is entered as bare digits, 11 for a CPF or 14 for
    // a CNPJ.
    EditDocumento->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,14}")), EditDocumento));
    QFont grande = EditDocumento->font();
    grande.setPointSize(grande.pointSize() + 6);
    EditDocumento->setFont(grande);
    EditDocumento->setMinimumWidth(300);
    raiz->addWidget(EditDocumento);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("F5 - Confirmar"), this);
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    for (QPushButton* b : {btnConfirmar, btnSair}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmCPFCNPJ::Confirmar);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// The tests run from general to specific: no document, wrong length, then the check digits for the
// length found. A message means refusal.
TValidacaoDocumento TFrmCPFCNPJ::Validar(const QString& aTexto)
{
    TValidacaoDocumento r;
    const QString texto = aTexto.trimmed();
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    const bool numero = digitos.match(texto).hasMatch();
    // Empty text fails the digit pattern, and text made only of zeros counts as no document, so
    // "00000000000" is accepted as none and not refused as a wrong CPF.
    if (!numero || texto.count(QLatin1Char('0')) == texto.size())
        return r; // no document
    // Stored before the checks, so a refused document is in the result too: callers must look at
    // Mensagem first. It stays text, which keeps the leading zeros a number would lose.
    r.Documento = texto;
    // Nine digits, for example, stop here with the general message, and the check digits are not
    // looked at.
    if (texto.size() != 11 && texto.size() != 14) {
        r.Mensagem = QStringLiteral("Documento informado não é CPF ou CNPJ.");
        r.Titulo = QStringLiteral("Informar Documento.");
    } else if (texto.size() == 11 && !toolkit::CPFValido(texto)) {
        r.Mensagem = QStringLiteral("CPF inválido.");
        r.Titulo = QStringLiteral("Informar CPF.");
    } else if (texto.size() == 14 && !toolkit::CNPJValido(texto)) {
        r.Mensagem = QStringLiteral("CNPJ inválido.");
        r.Titulo = QStringLiteral("Informar CNPJ.");
    }
    return r;
}

void TFrmCPFCNPJ::Confirmar()
{
    const TValidacaoDocumento r = Validar(EditDocumento->text());
    if (!r.Mensagem.isEmpty()) {
        app::TSistemaMensagens::Avisar(r.Mensagem, r.Titulo);
        EditDocumento->setFocus();
        return;
    }
    // Zeros or other text that counts as no document is wiped, so the field agrees with the empty
    // document kept.
    if (r.Documento.isEmpty())
        EditDocumento->clear();
    FDocumento = r.Documento;
    accept();
}

void TFrmCPFCNPJ::keyPressEvent(QKeyEvent* event)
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
