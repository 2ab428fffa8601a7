/*
 * Collects and checks what is needed to settle several card instalments against one bank credit,
 * without writing anything to the database. Definir supplies the totals of the selection and the
 * accounts to choose from, and proposes the net as the amount received. Each change of that amount
 * refreshes the difference label. Accepting the dialog means only that the input passed the checks
 * and that a difference, if asked about, was confirmed; the date, account and amount are then
 * available through the getters.
 */
#include "finance/cartao/FrmBaixarCartaoLote.h"

#include "app/log/SistemaMensagens.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

TFrmBaixarCartaoLote::TFrmBaixarCartaoLote(QWidget* AOwner) : app::TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmBaixarCartaoLote"));
    setWindowTitle(QStringLiteral("Baixa em Lote - Cartões"));
    auto* campos = new QFormLayout;
    // Totals are read-only because they come from the selection; only the date, the account and
    // the bank amount are the user's.
    const auto somenteLeitura = [this](const char* ANome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(ANome));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    edtDataPagamento = new QDateEdit(QDate::currentDate(), this);
    edtDataPagamento->setObjectName(QStringLiteral("edtDataPagamento"));
    edtDataPagamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataPagamento->setCalendarPopup(true);
    cbConta = new QComboBox(this);
    cbConta->setObjectName(QStringLiteral("cbConta"));
    edtValorBanco = new QLineEdit(this);
    edtValorBanco->setObjectName(QStringLiteral("edtValorBanco"));
    edtValorBanco->setAlignment(Qt::AlignRight);
    edtQuantidade = somenteLeitura("edtQuantidade");
    edtValorBruto = somenteLeitura("edtValorBruto");
    edtTotalTaxas = somenteLeitura("edtTotalTaxas");
    edtValorLiquido = somenteLeitura("edtValorLiquido");
    lblDiferenca = new QLabel(this);
    lblDiferenca->setObjectName(QStringLiteral("lblDiferenca"));
    campos->addRow(QStringLiteral("Data do Pagamento:"), edtDataPagamento);
    campos->addRow(QStringLiteral("Conta Bancária:"), cbConta);
    campos->addRow(QStringLiteral("Valor Recebido no Banco:"), edtValorBanco);
    campos->addRow(QStringLiteral("Quantidade Selecionada:"), edtQuantidade);
    campos->addRow(QStringLiteral("Valor Bruto Total:"), edtValorBruto);
    campos->addRow(QStringLiteral("Total de Taxas:"), edtTotalTaxas);
    campos->addRow(QStringLiteral("Valor Líquido Total:"), edtValorLiquido);
    campos->addRow(QStringLiteral("Diferença:"), lblDiferenca);

    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    // textChanged also fires for setText, so the label follows the amount Definir proposes as well
    // as what the user types.
    connect(edtValorBanco, &QLineEdit::textChanged, this, &TFrmBaixarCartaoLote::AtualizarDiferenca);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmBaixarCartaoLote::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmControleCartao"));
}

// Can be called again for another selection: the totals are replaced and the account list is
// rebuilt from empty.
void TFrmBaixarCartaoLote::Definir(const TSelecaoCartao& ASelecao, const QList<QPair<int, QString>>& AContas)
{
    FQuantidade = ASelecao.Quantidade;
    FValorBruto = ASelecao.Bruto;
    FTotalTaxas = ASelecao.Taxas;
    FValorLiquido = ASelecao.Liquido;
    cbConta->clear();
    for (const auto& [codigo, nome] : AContas)
        cbConta->addItem(nome, codigo);
    // A combo box selects its first item when it is filled; clearing that forces the user to
    // choose the account instead of crediting the first one by accident.
    cbConta->setCurrentIndex(-1);
    edtQuantidade->setText(QString::number(FQuantidade));
    edtValorBruto->setText(FValorBruto.formatBR(2));
    edtTotalTaxas->setText(FTotalTaxas.formatBR(2));
    edtValorLiquido->setText(FValorLiquido.formatBR(2));
    edtValorBanco->setText(FValorLiquido.formatBR(2));
    // Needed besides the signal: setting the same text again emits no textChanged, so a new
    // selection with an equal net would otherwise not refresh the label.
    AtualizarDiferenca();
}

QDate TFrmBaixarCartaoLote::DataPagamento() const
{
    return edtDataPagamento->date();
}

// Gives 0 while nothing is selected, which btnConfirmarClick refuses as being below 1.
int TFrmBaixarCartaoLote::Conta() const
{
    return cbConta->currentIndex() >= 0 ? cbConta->currentData().toInt() : 0;
}

// Unreadable text counts as zero, so btnConfirmarClick turns it away with the same message as a
// missing amount.
Currency TFrmBaixarCartaoLote::ValorBanco() const
{
    Currency valor;
    return Currency::tryParse(edtValorBanco->text().trimmed(), valor) ? valor : Currency();
}

void TFrmBaixarCartaoLote::AtualizarDiferenca()
{
    const Currency diferenca = Diferenca();
    lblDiferenca->setText(diferenca.formatBR(2));
    // The raw unit is a ten-thousandth, so 100 is one cent. A difference of exactly 0,01 stays
    // green and 0,02 turns red, whether the bank received more or less; PerguntaDiferenca uses the
    // same limit, so a red label and the question go together.
    const bool diverge = diferenca.abs() > Currency::fromRaw(100); // 0,01
    lblDiferenca->setStyleSheet(diverge ? QStringLiteral("color: rgb(255, 0, 0);") : QStringLiteral("color: rgb(0, 128, 0);"));
}

// The checks stop at the first failure and put the focus on the field to correct, keeping the
// dialog open.
void TFrmBaixarCartaoLote::btnConfirmarClick()
{
    if (!DataPagamento().isValid()) {
        TSistemaMensagens::Avisar(QStringLiteral("Informe a data de pagamento"));
        edtDataPagamento->setFocus();
        return;
    }
    if (Conta() < 1) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione a conta bancária"));
        cbConta->setFocus();
        return;
    }
    // Zero and negative amounts are both refused, since a batch stands for money the bank
    // received.
    if (ValorBanco() <= Currency()) {
        TSistemaMensagens::Avisar(QStringLiteral("Informe o valor recebido no banco"));
        edtValorBanco->setFocus();
        return;
    }
    // Asked last, once the other input is valid. With a net of 970,00, a bank amount of 969,99 is
    // accepted without a question, while 965,00 asks first; declining returns to the dialog with
    // everything still filled in.
    const QString pergunta = TBaixaCartao::PerguntaDiferenca(FValorLiquido, ValorBanco());
    if (!pergunta.isEmpty() && !TSistemaMensagens::Confirmar(pergunta))
        return;
    accept();
}

} // namespace tolv::finance
