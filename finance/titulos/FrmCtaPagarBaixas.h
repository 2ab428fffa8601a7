#pragma once
// "Contas a Pagar - Pagamento de Titulos": settles or reverses one payable. The destination choice
// offers "CAIXA" and "BANCO"; picking one (AtualizarDestinoConta) enables the bank-account box and
// sets BANCO_CAIXA. The layout is FrmCtaPagarBaixas.ui.
#include "finance/titulos/FrmTituloBaixas.h"

#include <memory>

namespace Ui { class FrmCtaPagarBaixas; }

namespace tolv::finance {

class TFrmCtaPagarBaixas : public TFrmTituloBaixas
{
    Q_OBJECT

public:
    explicit TFrmCtaPagarBaixas(QWidget* AOwner = nullptr);
    ~TFrmCtaPagarBaixas() override;

    // "CAIXA" disables the bank-account box, clears CONTA_CREDITO and sets BANCO_CAIXA 'CAIXA';
    // any other entry enables the box and sets 'BANCO'.
    void AtualizarDestinoConta();

protected:
    void DestinoEscolhido(int AIndice) override;

private:
    std::unique_ptr<Ui::FrmCtaPagarBaixas> FUi;
};

} // namespace tolv::finance
