/*
 * Asks for the justification of a fiscal document's cancellation and hands it back; the
 * cancellation itself is not done here. Executar fills the dialog and its public fields, runs it
 * through the presenter and turns the result into an optional text. The fields must be set before
 * the dialog is shown, because showEvent builds the captions from them. Each edit of the memo
 * refreshes the counter, while the button and F5 both lead to Confirmar, which decides whether the
 * dialog is accepted, rejected or kept open.
 */
#include "invoices/nfce/FrmNFCeCancelar.h"

#include "app/log/SistemaMensagens.h"
#include "app/utilitarios/Utilitarios.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "platform/ui/Presenter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::invoices {

TFrmNFCeCancelar::TFrmNFCeCancelar(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNFCeCancelar"));
    setWindowTitle(QStringLiteral("NFC-e | Cancelar"));
    auto* raiz = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("NFC-e | Cancelar"), this);
    QFont forte = lblTitulo->font();
    forte.setBold(true);
    forte.setPointSize(forte.pointSize() + 4);
    lblTitulo->setFont(forte);
    raiz->addWidget(lblTitulo);
    lblTipo = new QLabel(this);
    lblTipo->setObjectName(QStringLiteral("lblTipo"));
    raiz->addWidget(lblTipo);

    auto* grupo = new QGroupBox(
        QStringLiteral("Motivo do Cancelamento [exigência da Receita Estadual: no mínimo 15 caracteres]"), this);
    auto* layoutGrupo = new QVBoxLayout(grupo);
    dbMemoJustificar = new QPlainTextEdit(grupo);
    dbMemoJustificar->setObjectName(QStringLiteral("dbMemoJustificar"));
    // Tab moves the focus on to the buttons instead of putting a tab character in the
    // justification.
    dbMemoJustificar->setTabChangesFocus(true);
    layoutGrupo->addWidget(dbMemoJustificar);
    pnlContador = new QLabel(grupo);
    pnlContador->setObjectName(QStringLiteral("pnlContador"));
    pnlContador->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layoutGrupo->addWidget(pnlContador);
    raiz->addWidget(grupo);

    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("F5 - Confirmar"), this);
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    for (QPushButton* b : {btnConfirmar, btnSair}) {
        // Push buttons in a QDialog are auto-default unless told otherwise; turned off, Enter does
        // not trigger Confirmar or close the dialog by accident.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    resize(520, 300);

    // Connected once pnlContador exists, since the slot writes to it; from here on, setPlainText
    // in Executar refreshes the counter too.
    connect(dbMemoJustificar, &QPlainTextEdit::textChanged, this, &TFrmNFCeCancelar::AtualizarContador);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmNFCeCancelar::Confirmar);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> TFrmNFCeCancelar::Executar(const QString& aIDVenda, const QString& aIDNF,
                                                  const QString& aTipoNF, QWidget* parent, const QString& aJustificativa)
{
    TFrmNFCeCancelar dialogo(parent);
    dialogo.dbMemoJustificar->setPlainText(aJustificativa);
    dialogo.FIDVenda = aIDVenda;
    dialogo.FIDNF = aIDNF;
    dialogo.FTipoNF = aTipoNF;
    // Sair, Esc and a "no" to the final question all end here, so the caller gets no text in any
    // of these cases.
    if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
        return std::nullopt;
    return dialogo.dbMemoJustificar->toPlainText().trimmed();
}

QString TFrmNFCeCancelar::TextoTipo(const QString& aTipoNF, const QString& aIDNF)
{
    // The document cancelled here is an NFC-e whatever the company's fiscal nature says (a new
    // company has none): its window and messages name it.
    if (aTipoNF.trimmed().toUpper() == QLatin1String("SAT"))
        return QStringLiteral("SAT Número: ") + aIDNF.trimmed();
    // The number "123" gives "NFC-e Número: 000123".
    return QStringLiteral("NFC-e Número: ") + app::TUtilitarios::ZeroEsquerda(aIDNF.trimmed(), 6);
}

QString TFrmNFCeCancelar::TextoContador(const QString& aTexto)
{
    // Outer spaces do not count towards the minimum: "  erro de valor  " shows 13.
    return QStringLiteral(" caracteres: ") + QString::number(aTexto.trimmed().size());
}

void TFrmNFCeCancelar::showEvent(QShowEvent* event)
{
    // Done on showing rather than in the constructor, which runs before the caller has set FTipoNF
    // and FIDNF.
    FTextoTipo = TextoTipo(FTipoNF, FIDNF);
    lblTipo->setText(FTextoTipo);
    setWindowTitle(FTextoTipo + QStringLiteral(" | Cancelar "));
    AtualizarContador();
    dbMemoJustificar->setFocus();
    QDialog::showEvent(event);
}

void TFrmNFCeCancelar::keyPressEvent(QKeyEvent* event)
{
    // F5 with Ctrl, Shift or Alt is left to QDialog, as is Esc, which rejects.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Confirmar();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmNFCeCancelar::AtualizarContador() { pnlContador->setText(TextoContador(dbMemoJustificar->toPlainText())); }

void TFrmNFCeCancelar::Confirmar()
{
    // The upper-case copy serves only the count and the length check; Executar returns the memo's
    // text in the case it was typed.
    const QString texto = dbMemoJustificar->toPlainText().trimmed().toUpper();
    pnlContador->setText(TextoContador(texto));
    if (texto.size() < TCancelamentoNFe::MinimoJustificativa) {
        app::TSistemaMensagens::Informar(QStringLiteral("Escreva uma justificativa válida para o cancelamento da ") +
                                             TextoTipo(FTipoNF, FIDNF) + QStringLiteral(".") + QStringLiteral("\r\n") +
                                             QStringLiteral("O mínimo é de 15 caracteres."),
                                         QStringLiteral("Cancelar Documento Fiscal"));
        // A text that is too short leaves the dialog open with its content intact, ready to be
        // completed.
        dbMemoJustificar->setFocus();
        return;
    }
    // Answering "no" closes the dialog as cancelled; it does not go back to editing the text.
    if (app::TSistemaMensagens::Confirmar(QStringLiteral("Cancelar Documento Fiscal\rTem certeza que deseja CANCELAR?"),
                                          QStringLiteral("Confirmação")))
        accept();
    else
        reject();
}

} // namespace tolv::invoices
