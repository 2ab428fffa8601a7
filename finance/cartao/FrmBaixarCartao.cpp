/*
 * Settles one card instalment into a bank account or reverses a settlement, leaving the business
 * checks and the database writes to TBaixaCartao. Abrir must run first: it reads the row into
 * FParcela, fills the fields and enables one of the two actions. From then on FParcela is the base
 * that Digitada overlays with the typed fields to build what is settled, while a reversal needs
 * only its code. Buttons and function keys end in the same two click methods. The dialog is
 * accepted only after the service call returns without an exception; otherwise it stays open with
 * the fields as typed.
 */
#include "finance/cartao/FrmBaixarCartao.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/titulos/BuscasTitulo.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Formats.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

namespace {

// Text that does not parse as an amount counts as zero, so reading a field never fails here and
// the service gets a plain number to check.
Currency Valor(const QLineEdit* AEdit)
{
    Currency valor;
    return Currency::tryParse(AEdit->text().trimmed(), valor) ? valor : Currency();
}

} // namespace

// The service keeps a reference to the session's database and its own cash context taken here, so
// the connection must outlive the dialog.
TFrmBaixarCartao::TFrmBaixarCartao(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FServico(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao())
{
    setObjectName(QStringLiteral("FrmBaixarCartao"));
    setWindowTitle(QStringLiteral("Baixar de Cartão"));
    pnlCampos = new QWidget(this);
    auto* campos = new QFormLayout(pnlCampos);
    // Creates a field inside pnlCampos, so that disabling the panel in Abrir locks it with the
    // others; the buttons stay outside the panel for that reason.
    const auto edit = [this](const char* ANome, bool ASomenteLeitura) {
        auto* e = new QLineEdit(pnlCampos);
        e->setObjectName(QString::fromLatin1(ANome));
        e->setReadOnly(ASomenteLeitura);
        return e;
    };
    edtVencimento = edit("edtVencimento", true);
    edtDocumento = edit("edtDocumento", true);
    edtValor = edit("edtValor", true);
    edtTarifa = edit("edtTarifa", false);
    edtDataPagto = new QDateEdit(pnlCampos);
    edtDataPagto->setObjectName(QStringLiteral("edtDataPagto"));
    edtDataPagto->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataPagto->setCalendarPopup(true);
    edtValorPago = edit("edtValorPago", false);
    edtEmpresa = edit("edtEmpresa", true);
    edtEmpresa->setEnabled(false);
    cbConta = new QComboBox(pnlCampos);
    cbConta->setObjectName(QStringLiteral("cbConta"));
    auto* plano = new QWidget(pnlCampos);
    auto* planoLayout = new QHBoxLayout(plano);
    planoLayout->setContentsMargins(0, 0, 0, 0);
    edtPlanoContas = CriarBuscaTitulo(TBuscaTitulo::PlanoClassificacao, *plano, QStringLiteral("edtPlanoContas"));
    edtPlanoContas->SetLabelCaption(QString());
    edtHistorico = edit("edtHistorico", false);
    campos->addRow(new QLabel(QStringLiteral("Baixa de Parcela Cartão"), pnlCampos));
    campos->addRow(QStringLiteral("Vencimento:"), edtVencimento);
    campos->addRow(QStringLiteral("Documento:"), edtDocumento);
    campos->addRow(QStringLiteral("Valor Documento"), edtValor);
    campos->addRow(QStringLiteral("Tarifa"), edtTarifa);
    campos->addRow(QStringLiteral("Data Recebimento"), edtDataPagto);
    campos->addRow(QStringLiteral("Valor Recebido"), edtValorPago);
    campos->addRow(QStringLiteral("Empresa Destino"), edtEmpresa);
    campos->addRow(QStringLiteral("Conta Bancária"), cbConta);
    campos->addRow(QStringLiteral("Plano de Contas"), plano);
    campos->addRow(QStringLiteral("Histórico"), edtHistorico);

    btnBaixar = new QPushButton(QStringLiteral("&Baixar (F4)"), this);
    btnEstornar = new QPushButton(QStringLiteral("Estornar (F6)"), this);
    btnSair = new QPushButton(QStringLiteral("Sai&r (Esc)"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnBaixar, btnEstornar, btnSair}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // could then trigger a settlement or a reversal.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlCampos);
    layout->addLayout(botoes);
    // Installed only after btnBaixar exists, because eventFilter asks it whether the dialog is
    // settling.
    for (QLineEdit* e : {edtValor, edtTarifa, edtValorPago})
        e->installEventFilter(this);

    connect(btnBaixar, &QPushButton::clicked, this, &TFrmBaixarCartao::btnBaixarClick);
    connect(btnEstornar, &QPushButton::clicked, this, &TFrmBaixarCartao::btnEstornarClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmControleCartao"));
}

// An unknown code still opens the dialog, with Codigo 0 in FParcela; btnEstornarClick tests for
// that before it reverses anything.
void TFrmBaixarCartao::Abrir(int ACodigo, bool AEstornar)
{
    FParcela = FServico.Ler(ACodigo);
    const auto& empresa = app::SessaoEmpresa().DadosEmpresa();
    // Name and city go in through a single two-argument arg call, so a percent sign followed by a
    // digit in the company name is not taken for a placeholder.
    edtEmpresa->setText(QStringLiteral("(%1) %2 (%3)").arg(empresa.EMPRESA).arg(empresa.RAZAO_SOCIAL.trimmed(),
                                                                            empresa.END_CIDADE.trimmed()));
    cbConta->clear();
    for (const auto& [codigo, nome] : FServico.Contas())
        cbConta->addItem(nome, codigo);
    // When the row's account is not in the list, findData gives -1 and nothing is selected, which
    // Digitada turns into account 0.
    cbConta->setCurrentIndex(cbConta->findData(FParcela.Conta));
    edtVencimento->setText(FParcela.Vencimento.isValid() ? core::formatDate(FParcela.Vencimento) : QString());
    edtDocumento->setText(FParcela.Documento);
    edtValor->setText(FParcela.Valor.formatBR(2));
    edtTarifa->setText(FParcela.Tarifa.formatBR(2));
    edtValorPago->setText(FParcela.Pago.formatBR(2));
    edtPlanoContas->Edit()->setText(FParcela.PlanoContas);
    edtPlanoContas->RunQuickLookup();
    edtHistorico->setText(FParcela.Historico);
    // A reversal shows the date the instalment was credited; a settlement proposes today.
    edtDataPagto->setDate(AEstornar ? FParcela.DataPagto : QDate::currentDate());
    // The two buttons are opposites and also carry the mode: the click methods and eventFilter
    // test their enabled state instead of a separate flag.
    btnBaixar->setEnabled(!AEstornar);
    btnEstornar->setEnabled(AEstornar);
    pnlCampos->setEnabled(!AEstornar);
}

// Runs when an amount field loses focus. A value of 100,00 with a fee of 2,50 puts 97,50 into the
// amount received and into FParcela.Liquido; the typed fee itself stays in its field until
// Digitada reads it again.
void TFrmBaixarCartao::CalcularLiquido()
{
    TParcelaCartao p = Digitada();
    TBaixaCartao::CalcularLiquido(p);
    FParcela.Liquido = p.Liquido;
    edtValorPago->setText(p.Pago.formatBR(2));
}

// Starts from the row as read, so the code, document, due date and gross value come from the
// database and not from the screen.
TParcelaCartao TFrmBaixarCartao::Digitada() const
{
    TParcelaCartao p = FParcela;
    p.Tarifa = Valor(edtTarifa);
    // Worked out again from the fee field, so the net is right even when F4 is pressed before the
    // fee field loses focus.
    p.Liquido = (p.Valor - p.Tarifa).rounded(2);
    p.Pago = Valor(edtValorPago);
    p.DataPagto = edtDataPagto->date();
    p.Conta = cbConta->currentIndex() >= 0 ? cbConta->currentData().toInt() : 0;
    p.PlanoContas = edtPlanoContas->Edit()->text().trimmed();
    p.Historico = edtHistorico->text();
    return p;
}

// Also reached by F4, which does not pass through the button, hence the enabled test. A refusal is
// shown with its own text; other exceptions are logged as well. Both return before accept, so the
// user can correct and retry.
void TFrmBaixarCartao::btnBaixarClick()
{
    if (!btnBaixar->isEnabled())
        return;
    const TParcelaCartao p = Digitada();
    try {
        FServico.Baixar(p);
    } catch (const TRecusaCartao& e) {
        TSistemaMensagens::Avisar(e.message());
        return;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("Baixar"), TSistemaMensagens::TextoDoErro(e));
        TSistemaMensagens::Informar(TSistemaMensagens::TextoDoErro(e), QStringLiteral("Erro ao baixar documento"));
        return;
    }
    // The amount reported is the net, value less fee, not the amount typed as received.
    TSistemaMensagens::Informar(QStringLiteral("Documento ") + p.Documento + QStringLiteral(" baixado com sucesso!")
                                + QStringLiteral("\r\n") + QStringLiteral("Valor Líquido: ") + p.Liquido.formatBR(2));
    accept();
}

void TFrmBaixarCartao::btnEstornarClick()
{
    if (!btnEstornar->isEnabled())
        return;
    // Codigo stays 0 when Abrir found no instalment.
    if (FParcela.Codigo <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localizar um documento"));
        return;
    }
    // Asked before the service is called, so no transaction is held open while the user decides.
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Baixa Cartão\rConfirma estorno do documento?"),
                                      QStringLiteral("Confirmação")))
        return;
    try {
        FServico.Estornar(FParcela.Codigo);
    } catch (const TRecusaCartao& e) {
        // A refusal (no balance to take the credit back, a row no longer settled) is said as it is.
        TSistemaMensagens::Avisar(e.message());
        return;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("Estornar"), TSistemaMensagens::TextoDoErro(e));
        TSistemaMensagens::Informar(TSistemaMensagens::TextoDoErro(e), QStringLiteral("Erro ao estornar documento"));
        return;
    }
    TSistemaMensagens::Informar(QStringLiteral("Documento ") + FParcela.Documento + QStringLiteral(" foi estornado."));
    accept();
}

// Recomputes only while settling; in a reversal the stored amounts must stay as they were read.
// The event is then passed on, since the field still needs its own focus handling.
bool TFrmBaixarCartao::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    const bool valor = AObjeto == edtValor || AObjeto == edtTarifa || AObjeto == edtValorPago;
    if (valor && AEvento->type() == QEvent::FocusOut && btnBaixar->isEnabled())
        CalcularLiquido();
    return app::TfrmUniversal::eventFilter(AObjeto, AEvento);
}

// Only the bare keys are taken: Alt+F4 and other combinations go to the base form. The actions may
// be returned in either mode because each click method checks its own button.
app::TfrmUniversal::TAcaoTecla TFrmBaixarCartao::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F4)
        return [this] { btnBaixarClick(); };
    if (AModificadores == Qt::NoModifier && ATecla == Qt::Key_F6)
        return [this] { btnEstornarClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
