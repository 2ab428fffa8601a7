/*
 * Collects the year, series, number range and justification of an NF-e disabling and closes only
 * when TInutilizacaoNFe accepts them. The getters read the widgets directly, Dados() gathers them
 * into one value, and btnInutilizarClick passes that value to Validar. A refusal is shown and the
 * focus moves to the field it names. The request to SEFAZ is not made here: acceptance only means
 * the checks passed at that moment.
 */
#include "invoices/eventos/FrmNFeInutilizar.h"

#include "invoices/eventos/InutilizacaoNFe.h"
#include "platform/ui/Presenter.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tolv::invoices {

namespace {

// The range must be set before the value, since a spin box bounds its value to the current range.
// With the default 0 to 99, a year of 2026 set first would become 99 and then be raised to the
// minimum, 2010.
QSpinBox* Numero(QWidget* pai, int AMinimo, int AMaximo, int AValor)
{
    auto* s = new QSpinBox(pai);
    s->setRange(AMinimo, AMaximo);
    s->setValue(AValor);
    return s;
}

} // namespace

// AInutilizacao is kept by reference, so it must outlive the dialog. AEmpresa is the company whose
// numbers are checked.
TFrmNFeInutilizar::TFrmNFeInutilizar(TInutilizacaoNFe& AInutilizacao, int AEmpresa, QWidget* parent)
    : QDialog(parent), FInutilizacao(AInutilizacao), FEmpresa(AEmpresa)
{
    setWindowTitle(QStringLiteral("Nota Fiscal | Inutilizar NF-e"));
    auto* layout = new QVBoxLayout(this);
    auto* dados = new QGroupBox(QStringLiteral("  Informe os dados da inutilização  "), this);
    auto* ld = new QFormLayout(dados);
    edtAno = Numero(dados, 2010, 2050, QDate::currentDate().year());
    edtSerie = Numero(dados, 1, 999, 1);
    // The range starts empty: a number already holding an NF-e is never proposed.
    edtNumeroInicial = Numero(dados, 0, 999999999, 0);
    edtNumeroFinal = Numero(dados, 0, 999999999, 0);
    // A spin box shows its special text at its minimum, so 0 looks blank. It is a space because an
    // empty text would turn this off. A field left blank still yields 0, which ValidarCampos
    // refuses.
    for (QSpinBox* numero : {edtNumeroInicial, edtNumeroFinal})
        numero->setSpecialValueText(QStringLiteral(" "));
    ld->addRow(QStringLiteral("Ano"), edtAno);
    ld->addRow(QStringLiteral("Série"), edtSerie);
    ld->addRow(QStringLiteral("Número Inicial"), edtNumeroInicial);
    ld->addRow(QStringLiteral("Número Final"), edtNumeroFinal);
    layout->addWidget(dados);

    auto* grupo = new QGroupBox(QStringLiteral("  Justificativa [mínimo 15 caracteres]  "), this);
    auto* lg = new QVBoxLayout(grupo);
    memJustificativa = new QPlainTextEdit(grupo);
    lblContador = new QLabel(TInutilizacaoNFe::Contador(QString()), grupo);
    lg->addWidget(memJustificativa);
    lg->addWidget(lblContador);
    layout->addWidget(grupo);

    auto* botoes = new QHBoxLayout;
    btnInutilizar = new QPushButton(QStringLiteral("Inutilizar"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    // Keeps Enter in a spin box from starting the disabling.
    btnInutilizar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnInutilizar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);

    connect(memJustificativa, &QPlainTextEdit::textChanged, this, [this] {
        QString texto = memJustificativa->toPlainText();
        if (texto.size() > 255) {
            // Without the blocker, replacing the text would run this lambda again from inside
            // itself. The text is read again after the cut so the counter shows what was kept.
            const QSignalBlocker bloqueio(memJustificativa);
            memJustificativa->setPlainText(texto.left(255));
            memJustificativa->moveCursor(QTextCursor::End);
            texto = memJustificativa->toPlainText();
        }
        lblContador->setText(TInutilizacaoNFe::Contador(texto));
        QPalette paleta = lblContador->palette();
        // Spaces at the ends do not count, as in ValidarCampos: 14 letters followed by spaces stay
        // red.
        paleta.setColor(QPalette::WindowText,
                        texto.trimmed().size() < TInutilizacaoNFe::Minimo ? QColor(Qt::red) : QColor(Qt::darkGreen));
        lblContador->setPalette(paleta);
    });
    connect(btnInutilizar, &QPushButton::clicked, this, &TFrmNFeInutilizar::btnInutilizarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    memJustificativa->setFocus();
}

QString TFrmNFeInutilizar::GetJustificativa() const { return memJustificativa->toPlainText().trimmed().toUpper(); }
int TFrmNFeInutilizar::GetAno() const { return edtAno->value(); }
int TFrmNFeInutilizar::GetSerie() const { return edtSerie->value(); }
int TFrmNFeInutilizar::GetNumeroInicial() const { return edtNumeroInicial->value(); }
int TFrmNFeInutilizar::GetNumeroFinal() const { return edtNumeroFinal->value(); }

TDadosInutilizacao TFrmNFeInutilizar::Dados() const
{
    // The order must follow the fields of TDadosInutilizacao: the last four are all int, so a swap
    // would still compile.
    return {GetJustificativa(), GetAno(), GetSerie(), GetNumeroInicial(), GetNumeroFinal()};
}

void TFrmNFeInutilizar::btnInutilizarClick()
{
    // Validar also reads the database for numbers in use, but only once the fields themselves
    // pass.
    const TValidacaoInutilizacao v = FInutilizacao.Validar(FEmpresa, Dados());
    if (v.Aceita()) {
        accept();
        return;
    }
    ui::presenter().message(v.Erro ? ui::MessageIcon::Error : ui::MessageIcon::Warning, windowTitle(), v.Mensagem);
    // A range with numbers in use comes back as NumeroInicial, so the focus goes to the start of
    // the range.
    switch (v.Campo) {
    case TCampoInutilizacao::Justificativa: memJustificativa->setFocus(); break;
    case TCampoInutilizacao::NumeroInicial: edtNumeroInicial->setFocus(); break;
    case TCampoInutilizacao::NumeroFinal: edtNumeroFinal->setFocus(); break;
    case TCampoInutilizacao::Serie: edtSerie->setFocus(); break;
    case TCampoInutilizacao::Ano: edtAno->setFocus(); break;
    case TCampoInutilizacao::Nenhum: break;
    }
}

} // namespace tolv::invoices
