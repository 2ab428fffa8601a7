/*
 * Builds the four small item-entry dialogs on shared helpers: a large input field, a row of
 * confirm and leave buttons, and parsers that turn unreadable text into zero. The item number,
 * weight and discount dialogs just collect input that the caller reads after closing, while the
 * barcode dialog acts on the sale itself. In the discount dialog FModo names the field typed in
 * last; losing focus, Enter and F5 all lead to SairCampo, which checks that field and works out
 * the other from it.
 */
#include "pos/dialogos/DialogosItem.h"

#include "app/log/SistemaMensagens.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/core/Formats.h"
#include "pos/venda/VendaPDV.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <functional>

namespace tolv::pos {

namespace {

// The Qt parent owns the field, so the raw pointers the dialogs keep need no delete. The font
// grows from the widget's own size and so follows the application's font.
QLineEdit* campoGrande(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    QFont f = e->font();
    f.setPointSize(f.pointSize() + 6);
    e->setFont(f);
    e->setMinimumWidth(260);
    return e;
}

// "F5 - Confirmar" and "Sair (Esc)" under the fields.
void botoes(QDialog* d, QVBoxLayout* raiz, const std::function<void()>& confirmar)
{
    auto* linha = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("F5 - Confirmar"), d);
    auto* sair = new QPushButton(QStringLiteral("Sair (Esc)"), d);
    // Without auto-default, Enter in a field does not press a button through QDialog. Without
    // focus, a click leaves the cursor in the field being typed in, and Tab and focusNextChild
    // skip the buttons.
    for (QPushButton* b : {ok, sair}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        linha->addWidget(b);
    }
    raiz->addLayout(linha);
    QObject::connect(ok, &QPushButton::clicked, d, confirmar);
    QObject::connect(sair, &QPushButton::clicked, d, &QDialog::reject);
}

double numeroDigitado(const QString& texto)
{
    bool ok = false;
    const double v = QString(texto).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

// A typed percent sign is dropped before parsing. Text that tryParse refuses gives a zero amount,
// so callers need no error path.
core::Currency moedaDigitada(const QString& texto)
{
    core::Currency c;
    QString t = texto.trimmed();
    t.remove(QLatin1Char('%'));
    return core::Currency::tryParse(t, c) ? c : core::Currency();
}

QString doisDecimais(core::Currency c)
{
    return core::formatNumber(c.toDouble(), 2);
}

} // namespace

// ---- item number ----

TFrmExcluirItem::TFrmExcluirItem(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExcluirItem"));
    setWindowTitle(QStringLiteral("Deletar Item"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Número do Item"), this));
    EditNumItem = campoGrande(this, "EditNumItem");
    // Nine digits at most keep the number inside an int: 999999999 is below 2147483647. Empty text
    // can still be confirmed, and Numero then gives 0.
    EditNumItem->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), EditNumItem));
    raiz->addWidget(EditNumItem);
    botoes(this, raiz, [this] { accept(); });
}

int TFrmExcluirItem::Numero() const
{
    return EditNumItem->text().trimmed().toInt();
}

void TFrmExcluirItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5: accept(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// ---- weight ----

TFrmInformarPesoManual::TFrmInformarPesoManual(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInformarPesoManual"));
    setWindowTitle(QStringLiteral("Peso do Produto"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Informe o Peso"), this));
    EditPeso = campoGrande(this, "EditPeso");
    EditPeso->installEventFilter(this);
    raiz->addWidget(EditPeso);
    botoes(this, raiz, [this] { accept(); });
}

double TFrmInformarPesoManual::Peso() const
{
    return numeroDigitado(EditPeso->text());
}

// Sees each key before the line edit does: returning true drops the key, returning false lets it
// through to the field.
bool TFrmInformarPesoManual::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditPeso && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        switch (tecla->key()) {
        // These keys pass without the text test below, which would drop them: the arrows carry no
        // text and Backspace a control character. Enter, Esc and F5 have to get through to reach
        // keyPressEvent.
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_F5: return false;
        default: break;
        }
        const QString texto = tecla->text();
        // A key counts only when it produces exactly one character, a digit or a separator. Home
        // has no text and Tab gives a control character, so both are swallowed.
        const bool aceito = texto.size() == 1
                            && (texto.at(0).isDigit() || texto == QLatin1String(",") || texto == QLatin1String("."));
        return !aceito; // other keys are dropped
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmInformarPesoManual::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5: accept(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// ---- discount ----

TFrmDescontoVenda::TFrmDescontoVenda(core::Currency aReceber, core::Currency aPercentual, QWidget* parent)
    : QDialog(parent),
      FReceber(aReceber.rounded(2)),
      FBase(aReceber)
{
    setObjectName(QStringLiteral("FrmDescontoVenda"));
    setWindowTitle(QStringLiteral("Desconto do Item"));
    auto* raiz = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(QStringLiteral("Desconto do Item"), this);
    QFont f = cabecalho->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    cabecalho->setFont(f);
    raiz->addWidget(cabecalho);
    // FReceber, rounded to the cent, is both the amount shown and the limit of the value field.
    // FBase starts as the same amount unrounded and is what percentages are taken of, until
    // DefinirBase replaces it.
    lblReceber = new QLabel(QStringLiteral("A Receber: R$ ") + doisDecimais(FReceber), this);
    lblReceber->setObjectName(QStringLiteral("lblReceber"));
    raiz->addWidget(lblReceber);
    raiz->addWidget(new QLabel(QStringLiteral("Desconto (%)"), this));
    EditDesconto = campoGrande(this, "EditDesconto");
    EditDesconto->setText(doisDecimais(aPercentual.rounded(2)));
    EditDesconto->selectAll(); // typing replaces it
    raiz->addWidget(EditDesconto);
    raiz->addWidget(new QLabel(QStringLiteral("Desconto (R$)"), this));
    EditDescontoValor = campoGrande(this, "EditDescontoValor");
    raiz->addWidget(EditDescontoValor);
    const QRegularExpression numero(QStringLiteral("[0-9.,]{0,15}"));
    EditDesconto->setValidator(new QRegularExpressionValidator(numero, EditDesconto));
    EditDescontoValor->setValidator(new QRegularExpressionValidator(numero, EditDescontoValor));
    botoes(this, raiz, [this] { Confirmar(); });

    // textEdited fires for the user's typing but not for setText. With textChanged, filling in the
    // computed field would switch the mode to it and the calculation would run backwards.
    connect(EditDesconto, &QLineEdit::textEdited, this, [this] { FModo = TModo::Percentual; });
    connect(EditDescontoValor, &QLineEdit::textEdited, this, [this] { FModo = TModo::Valor; });
    EditDesconto->installEventFilter(this);
    EditDescontoValor->installEventFilter(this);
}

core::Currency TFrmDescontoVenda::Percentual() const
{
    return moedaDigitada(EditDesconto->text()).rounded(2);
}

core::Currency TFrmDescontoVenda::Valor() const
{
    return moedaDigitada(EditDescontoValor->text()).rounded(2);
}

// Does nothing unless the percentage was the field typed in last, so the initial percentage or a
// computed one is not checked or converted again.
bool TFrmDescontoVenda::SairPercentual()
{
    if (FModo != TModo::Percentual)
        return true;
    const core::Currency percentual = moedaDigitada(EditDesconto->text());
    if (percentual > core::Currency::fromInteger(100)) {
        EditDesconto->clear();
        // The mode is reset before the warning: if the message takes the focus, the event filter
        // finds no field to check and the warning does not appear twice.
        FModo = TModo::Nenhum;
        app::TSistemaMensagens::Avisar(QStringLiteral("Limite é 100%"));
        EditDesconto->setFocus();
        return false;
    }
    // The percentage is of FBase, not of the amount to receive: with a base of 80.00 and 72.00 to
    // receive, 10% gives 8.00 and not 7.20.
    EditDescontoValor->setText(doisDecimais((FBase * percentual / 100.0).rounded(2)));
    return true;
}

bool TFrmDescontoVenda::SairValor()
{
    if (FModo != TModo::Valor)
        return true;
    const core::Currency valor = moedaDigitada(EditDescontoValor->text());
    // The limit is the rounded amount to receive, even when DefinirBase has set a larger base.
    if (valor > FReceber) {
        EditDescontoValor->clear();
        FModo = TModo::Nenhum;
        app::TSistemaMensagens::Avisar(QStringLiteral("Limite é R$ ") + doisDecimais(FReceber));
        return false;
    }
    // A base of zero or less leaves the percentage as it is, which avoids dividing by zero. The
    // result is rounded, so it may not lead back to the value: 100.00 of 300.00 gives 33.33%, and
    // that gives 99.99. In Valor mode the exact discount is therefore Valor().
    if (FBase > core::Currency())
        EditDesconto->setText(doisDecimais((valor * 100.0 / FBase.toDouble()).rounded(2)));
    return true;
}

// With mode Nenhum this goes to SairValor, which returns true at once: nothing typed means nothing
// to refuse.
bool TFrmDescontoVenda::SairCampo()
{
    return FModo == TModo::Percentual ? SairPercentual() : SairValor();
}

// The check runs here as well because F5 and the button do not move the focus, so the other field
// may not have been computed yet.
void TFrmDescontoVenda::Confirmar()
{
    if (SairCampo())
        accept();
}

// Just the field named by the mode is handled, so leaving the computed one starts no calculation.
// The event is passed on whatever the check returns, since the line edit needs it to handle its
// own loss of focus.
bool TFrmDescontoVenda::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut
        && ((watched == EditDesconto && FModo == TModo::Percentual)
            || (watched == EditDescontoValor && FModo == TModo::Valor)))
        SairCampo();
    return QDialog::eventFilter(watched, event);
}

void TFrmDescontoVenda::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5: Confirmar(); return;
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused field stops Enter from moving on. As the buttons take no focus, the next child
        // is the other field.
        if (SairCampo())
            focusNextChild();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// ---- remove by barcode ----

TFrmRemoveProduto::TFrmRemoveProduto(TVendaPDV& aVenda, QWidget* parent)
    : QDialog(parent),
      FVenda(aVenda)
{
    setObjectName(QStringLiteral("FrmRemoveProduto"));
    setWindowTitle(QStringLiteral("Remover item da venda"));
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Passe o Código de Barras "), this);
    auto* dentro = new QVBoxLayout(grupo);
    EdtProduto = campoGrande(grupo, "EdtProduto");
    dentro->addWidget(EdtProduto);
    raiz->addWidget(grupo);
    // setText puts the cursor at the end, so its position is saved and restored to allow typing in
    // the middle of the text. It does not emit textEdited, so this handler does not call itself.
    connect(EdtProduto, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (texto == texto.toUpper())
            return;
        const int cursor = EdtProduto->cursorPosition();
        EdtProduto->setText(texto.toUpper());
        EdtProduto->setCursorPosition(cursor);
    });
}

void TFrmRemoveProduto::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The code is copied before the field is cleared, as the sale needs it afterwards.
        const QString codigo = EdtProduto->text();
        EdtProduto->clear();
        // Errors are caught here because an exception must not leave a Qt event handler. The
        // refusal has its own branch ahead of the general one, so it is shown with its own
        // message.
        try {
            FVenda.RemoverItemPorCodigoBarra(codigo);
        } catch (const app::EUsuarioRecusado& recusa) {
            // The user stopped while this dialog was open: the item stays, in the checkout's words.
            app::TSistemaMensagens::LogarExcecao(recusa, QStringLiteral("Remover item"));
            app::TSistemaMensagens::Erro(recusa.message(), QStringLiteral("PDV"));
        } catch (const std::exception& erro) {
            app::TSistemaMensagens::TratarErro(erro, QStringLiteral("Remover item"), true);
        }
        // The dialog closes as accepted after an error too, so its result does not tell whether an
        // item was cancelled.
        accept();
        return;
    }
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::pos
