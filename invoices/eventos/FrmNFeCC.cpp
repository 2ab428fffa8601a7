/*
 * Builds the correction letter dialog and keeps its memo within what TCartaCorrecaoNFe accepts. A
 * typed key passes first through eventFilter, which drops refused characters; a change of the text
 * then reaches AtualizarContador, which cuts the excess and redraws the counter. The button and F2
 * both end in btnConfirmarClick, which closes the dialog as accepted only when Validar returns no
 * message. Date and user are plain texts set from outside, and nothing is sent or stored here.
 */
#include "invoices/eventos/FrmNFeCC.h"

#include "invoices/eventos/CartaCorrecaoNFe.h"
#include "platform/ui/Presenter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tolv::invoices {

TFrmNFeCC::TFrmNFeCC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Carta de Correção Eletrônica - CC-e"));
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("  Motivo da Correção (mínimo 15 caracteres - exigência SEFAZ)  "), this);
    auto* lg = new QVBoxLayout(grupo);
    memMotivo = new QPlainTextEdit(grupo);
    memMotivo->setObjectName(QStringLiteral("memMotivo"));
    memMotivo->setTabChangesFocus(false);
    // The memo has the focus while typing and would consume the keys itself, so the dialog has to
    // watch them through a filter.
    memMotivo->installEventFilter(this);
    lg->addWidget(memMotivo);
    layout->addWidget(grupo);

    auto* dados = new QHBoxLayout;
    dados->addWidget(new QLabel(QStringLiteral("Data/Hora:"), this));
    edtDataHora = new QLineEdit(this);
    edtDataHora->setReadOnly(true);
    dados->addWidget(edtDataHora);
    dados->addWidget(new QLabel(QStringLiteral("Usuário:"), this));
    edtUsuario = new QLineEdit(this);
    edtUsuario->setReadOnly(true);
    dados->addWidget(edtUsuario);
    layout->addLayout(dados);

    auto* botoes = new QHBoxLayout;
    lblContador = new QLabel(QStringLiteral("Caracteres: 0/1000"), this);
    QFont negrito = lblContador->font();
    negrito.setBold(true);
    lblContador->setFont(negrito);
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar [F2]"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar [ESC]"), this);
    // Buttons of a QDialog are auto-default unless told otherwise; without these two lines Enter
    // in one of the line edits would press one of them.
    btnConfirmar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    botoes->addWidget(lblContador);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    resize(620, 320);

    connect(memMotivo, &QPlainTextEdit::textChanged, this, &TFrmNFeCC::AtualizarContador);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmNFeCC::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    memMotivo->setFocus();
}

// The limit of AtualizarContador counts the untrimmed text, so this can be shorter than what the
// memo holds.
QString TFrmNFeCC::Justificativa() const { return memMotivo->toPlainText().trimmed(); }
void TFrmNFeCC::SetDataEvento(const QString& AValor) { edtDataHora->setText(AValor); }
QString TFrmNFeCC::DataEvento() const { return edtDataHora->text(); }
void TFrmNFeCC::SetUsuario(const QString& AValor) { edtUsuario->setText(AValor); }
QString TFrmNFeCC::Usuario() const { return edtUsuario->text(); }

// Runs on each textChanged of the memo. The cut takes the end of the whole text, not of the pasted
// piece: 100 characters pasted at the start of 950 make 1050, and the last 50 of the old text go.
void TFrmNFeCC::AtualizarContador()
{
    const QString texto = memMotivo->toPlainText();
    // The memo holds at most 1000 characters: what goes beyond (a paste) is cut.
    if (texto.size() > TCartaCorrecaoNFe::Maximo) {
        // setPlainText emits textChanged, which would enter this slot again from inside itself;
        // the blocker lasts until the end of this block.
        const QSignalBlocker bloqueio(memMotivo);
        memMotivo->setPlainText(texto.left(TCartaCorrecaoNFe::Maximo));
        // setPlainText leaves the cursor at the start, where the next typed character would
        // otherwise land.
        memMotivo->moveCursor(QTextCursor::End);
    }
    // Read again because the cut may have changed it: number and colour must describe what the
    // memo now holds.
    const QString atual = memMotivo->toPlainText();
    lblContador->setText(TCartaCorrecaoNFe::Contador(atual));
    QPalette paleta = lblContador->palette();
    paleta.setColor(QPalette::WindowText, TCartaCorrecaoNFe::CorContador(atual));
    lblContador->setPalette(paleta);
}

// Returning true swallows the key before the memo sees it. Escape and Delete carry a control
// character as their text, so they are let through by key code before the characters are looked
// at.
bool TFrmNFeCC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memMotivo && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // Keys that type no character (Delete, the arrows, the shortcuts) are not filtered.
        if (tecla->key() == Qt::Key_F2 || tecla->key() == Qt::Key_Escape || tecla->key() == Qt::Key_Delete
            || (tecla->modifiers() & Qt::ControlModifier))
            return QDialog::eventFilter(watched, event);
        const QString texto = tecla->text();
        // Keys without text, such as the arrows, skip the loop; one refused character drops the
        // whole key press.
        for (const QChar c : texto)
            if (!TCartaCorrecaoNFe::CaractereAceito(c))
                return true; // dropped
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmNFeCC::keyPressEvent(QKeyEvent* event)
{
    // Reached because the memo does not use F2 and passes it on to its parents. Esc goes on to
    // QDialog, which rejects.
    if (event->key() == Qt::Key_F2) {
        btnConfirmarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmNFeCC::btnConfirmarClick()
{
    // On a refusal the dialog stays open with the text untouched, ready to be corrected.
    const QString erro = TCartaCorrecaoNFe::Validar(memMotivo->toPlainText());
    if (!erro.isEmpty()) {
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), erro);
        memMotivo->setFocus();
        return;
    }
    accept();
}

} // namespace tolv::invoices
