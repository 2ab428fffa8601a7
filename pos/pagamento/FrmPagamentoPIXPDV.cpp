/*
 * Shows the QR code and copy-and-paste text of a PIX charge for a sale and waits for the operator
 * to confirm or leave. ExibirPagamentoPIX fills the inputs and runs the window; the first show
 * checks them and builds the code, and a failure there is shown and closes the window as rejected.
 * Confirma is possible only once FQRCodeGerado is set. Key presses in the controls are diverted to
 * Tecla, so the keyboard acts the same wherever the focus is.
 */
#include "pos/pagamento/FrmPagamentoPIXPDV.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/pix/FiscalPIX.h"
#include "platform/pix/QRCodePIX.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::pos {

namespace {

const QString Titulo = QStringLiteral("Pagamento PIX");
// Used both for the fixed label and for the drawn image, so the code fills its area without being
// scaled or cut.
constexpr int LadoQRCode = 280;

// The hourglass while the code is built, restored in every case.
class CursorEspera
{
public:
    // Qt keeps override cursors on a stack, so each one set here must be taken off exactly once.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a second time and remove a cursor set by someone else.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// "###,##0.00"
QString formatarValor(core::Currency AValor)
{
    return AValor.formatBR(2);
}

} // namespace

// Only builds the controls; the amount and the sale are not known yet, so the fields are filled at
// the first show.
TFrmPagamentoPIXPDV::TFrmPagamentoPIXPDV(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPagamentoPIXPDV"));
    setWindowTitle(Titulo);
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    imgQRCode = new QLabel(this);
    imgQRCode->setObjectName(QStringLiteral("imgQRCode"));
    imgQRCode->setFixedSize(LadoQRCode, LadoQRCode);
    imgQRCode->setAlignment(Qt::AlignCenter);
    imgQRCode->setStyleSheet(QStringLiteral("background: white;"));
    raiz->addWidget(imgQRCode, 0, Qt::AlignHCenter);

    auto* campos = new QFormLayout;
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    QFont fonte = edtValor->font();
    fonte.setPointSize(fonte.pointSize() + 4);
    fonte.setBold(true);
    edtValor->setFont(fonte);
    edtInfoAdicional = new QLineEdit(this);
    edtInfoAdicional->setObjectName(QStringLiteral("edtInfoAdicional"));
    campos->addRow(QStringLiteral("Valor"), edtValor);
    campos->addRow(QStringLiteral("Informação Adicional"), edtInfoAdicional);
    raiz->addLayout(campos);

    memBRCode = new QPlainTextEdit(this);
    memBRCode->setObjectName(QStringLiteral("memBRCode"));
    memBRCode->setReadOnly(true);
    memBRCode->setFixedHeight(80);
    raiz->addWidget(memBRCode);

    auto* botoes = new QHBoxLayout;
    btnConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // Without autoDefault neither button claims Enter, which Tecla handles.
    for (QPushButton* b : {btnConfirma, btnSair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    btnConfirma->setEnabled(false); // until a code is shown
    raiz->addLayout(botoes);
    connect(btnConfirma, &QPushButton::clicked, this, &TFrmPagamentoPIXPDV::Confirma);
    connect(btnSair, &QPushButton::clicked, this, &TFrmPagamentoPIXPDV::Sair);

    // every key reaches the window's own handling, whichever control has the focus
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Returns true only when the window closes as accepted, which is the operator's own confirmation;
// the code here does not ask whether the money arrived. An amount of zero or less gives a warning
// and false before a window is created.
bool TFrmPagamentoPIXPDV::ExibirPagamentoPIX(core::Currency AValor, int AIDVenda, const QString& AInfoAdicional,
                                             QWidget* parent)
{
    if (AValor <= 0) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Valor deve ser maior que zero para gerar PIX."), Titulo);
        return false;
    }
    TFrmPagamentoPIXPDV janela(parent);
    // Set before the dialog runs, because the first show event already reads them. A new window is
    // built for each charge.
    janela.ValorReceber = AValor;
    janela.IDVenda = AIDVenda;
    janela.InfoAdicional = AInfoAdicional;
    return ui::presenter().execDialog(janela) == QDialog::Accepted;
}

// The code is built once, at the first show; FExibido is not reset, so a window serves a single
// charge. Errors are caught here so that no exception passes through Qt's event handling.
void TFrmPagamentoPIXPDV::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FExibido)
        return;
    FExibido = true;
    try {
        Exibir();
    } catch (const std::exception& erro) {
        ui::presenter().message(ui::MessageIcon::Error, Titulo,
                                QStringLiteral("Erro: %1").arg(QString::fromUtf8(erro.what())));
        btnConfirma->setEnabled(false);
        // Rejected is set at once, ahead of the queued close that follows.
        setResult(QDialog::Rejected);
        // closed once the show is over: hiding a window inside its own show is not allowed
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
}

// Shows the data first and checks it afterwards, so the operator sees the amount behind an error
// message. The old code and image are cleared before anything can fail.
void TFrmPagamentoPIXPDV::Exibir()
{
    // 1. display
    edtValor->setText(formatarValor(ValorReceber));
    edtValor->setReadOnly(true);
    edtInfoAdicional->setText(InfoAdicional);
    edtInfoAdicional->setReadOnly(true);
    memBRCode->clear();
    imgQRCode->clear();

    // 2. checks
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    // Checked again here because the fields can be set without passing through ExibirPagamentoPIX.
    if (ValorReceber <= 0)
        throw core::ArgumentError(QStringLiteral("Valor para PIX deve ser maior que zero."));
    // The sale number goes into the code as its identifier, so a missing one must stop here.
    if (IDVenda < 1)
        throw core::ArgumentError(QStringLiteral("ID da venda deve ser informado."));
    if (empresa.PIX_CHAVE.trimmed().isEmpty())
        throw core::ArgumentError(QStringLiteral("Chave PIX da empresa não configurada."));

    GerarQRCode();
}

// Configuration and generation have separate handlers, so the message tells which of the two steps
// failed.
void TFrmPagamentoPIXPDV::GerarQRCode()
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    // 3. configuration
    pix::TFiscalPIX componente;
    try {
        componente.Recebedor.Nome = empresa.RAZAO_SOCIAL;
        componente.Recebedor.CEP = empresa.END_CEP;
        componente.Recebedor.Cidade = empresa.END_CIDADE;
        componente.Recebedor.UF = empresa.END_UF;
        componente.Ambiente = pix::TAmbientePIX::Producao;
        componente.TimeoutRecebimento = 90000;
        componente.PSP.ChavePIX = empresa.PIX_CHAVE;
    } catch (const std::exception& erro) {
        throw core::Error(QStringLiteral("Erro ao configurar PIX: %1").arg(QString::fromUtf8(erro.what())));
    }

    // 4. generation
    CursorEspera espera;
    // The error for an empty code is thrown inside this block, so it gets the same prefix as a
    // failure of the component. The wait cursor is gone before showEvent displays the message,
    // since unwinding destroys espera first.
    try {
        const QString codigo =
            componente.GerarQRCodeEstatico(ValorReceber, InfoAdicional, QString::number(IDVenda)).trimmed();
        if (codigo.isEmpty())
            throw core::Error(QStringLiteral("Falha ao gerar código PIX."));
        memBRCode->setPlainText(codigo);
        imgQRCode->setPixmap(QPixmap::fromImage(pix::DesenharQRCode(codigo, LadoQRCode)));
        // Set only after text and image are both in place, so a failure halfway leaves
        // confirmation closed.
        FQRCodeGerado = true;
        btnConfirma->setEnabled(true);
    } catch (const std::exception& erro) {
        throw core::Error(QStringLiteral("Erro ao gerar QR Code PIX: %1").arg(QString::fromUtf8(erro.what())));
    }
}

// Checks the flag in addition to the button's state, because the method can also be called
// directly.
void TFrmPagamentoPIXPDV::Confirma()
{
    if (!FQRCodeGerado) {
        app::TSistemaMensagens::Avisar(QStringLiteral("QR Code PIX não foi gerado corretamente."), Titulo);
        return;
    }
    done(QDialog::Accepted);
}

void TFrmPagamentoPIXPDV::Sair()
{
    done(QDialog::Rejected);
}

// OK, Sair and the window's close button all end here, so the code is wiped from the window
// whatever the result.
void TFrmPagamentoPIXPDV::done(int r)
{
    memBRCode->clear();
    imgQRCode->clear();
    FQRCodeGerado = false;
    QDialog::done(r);
}

// Enter and F5 confirm and Esc leaves, each only while its button is enabled; before a code is
// shown, Enter does nothing. Since the focus plays no part, Enter confirms even with Sair focused.
void TFrmPagamentoPIXPDV::Tecla(int ATecla)
{
    switch (ATecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5:
        if (btnConfirma->isEnabled())
            Confirma();
        break;
    case Qt::Key_Escape:
        if (btnSair->isEnabled())
            Sair();
        break;
    default: break;
    }
}

// The event is not passed on to QDialog, whose own handling of Enter and Esc would otherwise act a
// second time.
void TFrmPagamentoPIXPDV::keyPressEvent(QKeyEvent* event)
{
    Tecla(event->key());
    event->accept();
}

// Returning true stops the key press before the control sees it, so Tab does not move the focus
// and Space presses no button. Other events go on as usual, and the mouse keeps working.
bool TFrmPagamentoPIXPDV::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        Tecla(static_cast<QKeyEvent*>(event)->key());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tolv::pos
