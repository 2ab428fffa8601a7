#pragma once
// "Contas a Receber - Recebimento de Titulos": settles or reverses one receivable. The destination
// choice offers "CAIXA", "BANCO" and "NAO" (no account moves); the bank-account box stays enabled.
// NomeCliente (the customer's label as the list shows it) goes into the movement histories. The
// layout is FrmCtaReceberBaixas.ui.
#include "finance/titulos/FrmTituloBaixas.h"

#include <memory>

namespace Ui { class FrmCtaReceberBaixas; }

namespace tolv::finance {

class TFrmCtaReceberBaixas : public TFrmTituloBaixas
{
    Q_OBJECT

public:
    explicit TFrmCtaReceberBaixas(QWidget* AOwner = nullptr);
    ~TFrmCtaReceberBaixas() override;

    void SetNomeCliente(const QString& ANome);
    const QString& NomeCliente() const { return FNomeCliente; }

protected:
    QString NomeParaHistorico() const override { return FNomeCliente; }
    QString TituloBaixado() const override;

private:
    std::unique_ptr<Ui::FrmCtaReceberBaixas> FUi;
    QString FNomeCliente;
};

} // namespace tolv::finance
