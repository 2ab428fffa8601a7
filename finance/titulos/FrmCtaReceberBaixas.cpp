/*
 * Settles or reverses a receivable through the shared title dialog, supplying its three
 * destinations and the customer's name.
 */
#include "finance/titulos/FrmCtaReceberBaixas.h"

#include "ui_FrmCtaReceberBaixas.h"

namespace tolv::finance {

TFrmCtaReceberBaixas::TFrmCtaReceberBaixas(QWidget* AOwner)
    : TFrmTituloBaixas(TTipoTitulo::Receber, AOwner), FUi(std::make_unique<Ui::FrmCtaReceberBaixas>())
{
    FUi->setupUi(this);
    // "NAO" must stay third: the base selects it as index 2.
    FUi->cbDestino->addItems({QStringLiteral("CAIXA"), QStringLiteral("BANCO"), QStringLiteral("NAO")});
    Montar();
}

TFrmCtaReceberBaixas::~TFrmCtaReceberBaixas() = default;

// Refreshes the name shown, so it may be called before or after Abrir.
void TFrmCtaReceberBaixas::SetNomeCliente(const QString& ANome)
{
    FNomeCliente = ANome;
    MostrarNomePessoa();
}

QString TFrmCtaReceberBaixas::TituloBaixado() const { return QStringLiteral("Contas a Receber - [Titulo baixado]"); }

} // namespace tolv::finance
