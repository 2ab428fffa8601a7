/*
 * Settles or reverses a payable through the shared title dialog, adding the two destinations and
 * tying the bank-account box to them.
 */
#include "finance/titulos/FrmCtaPagarBaixas.h"

#include "ui_FrmCtaPagarBaixas.h"

namespace tolv::finance {

TFrmCtaPagarBaixas::TFrmCtaPagarBaixas(QWidget* AOwner)
    : TFrmTituloBaixas(TTipoTitulo::Pagar, AOwner), FUi(std::make_unique<Ui::FrmCtaPagarBaixas>())
{
    FUi->setupUi(this);
    // The order matters: the base selects entries by index and casts the index to TDestinoBaixa.
    FUi->cbDestino->addItems({QStringLiteral("CAIXA"), QStringLiteral("BANCO")});
    Montar();
}

TFrmCtaPagarBaixas::~TFrmCtaPagarBaixas() = default;

void TFrmCtaPagarBaixas::DestinoEscolhido(int /*AIndice*/) { AtualizarDestinoConta(); }

void TFrmCtaPagarBaixas::AtualizarDestinoConta()
{
    const bool caixa = cbDestino->currentText() == QLatin1String("CAIXA");
    gbDestinoConta->setEnabled(!caixa);
    // When viewing or reversing, only the box changes; the row is not written.
    if (!FQry.isEditing())
        return;
    if (caixa)
        FQry.setValue(QStringLiteral("CONTA_CREDITO"), QVariant());
    FQry.setValue(QStringLiteral("BANCO_CAIXA"), caixa ? QStringLiteral("CAIXA") : QStringLiteral("BANCO"));
}

} // namespace tolv::finance
