#pragma once
// The dialog that opens a safe period: the logged-in operator, the password asked again and the
// opening amount. Thin over TCofre::Abrir; F2 opens, Esc leaves. The amount field takes digits and
// "," only, and Backspace or Delete empty it.
#include "app/telas/FrmUniversal.h"
#include "finance/caixa/ContextoCaixa.h"

class QLineEdit;
class QPushButton;

namespace tolv::finance {

class TFrmAbreCofre : public app::TfrmUniversal
{
    Q_OBJECT

public:
    // AContexto: the company the period opens for and the logged-in user.
    explicit TFrmAbreCofre(TContextoCaixa AContexto, QWidget* AOwner = nullptr);
    ~TFrmAbreCofre() override;

    // Shows the dialog modally; the period opened, 0 when none.
    static int Executar(const TContextoCaixa& AContexto);

    void btnOKClick();
    void btnCancelarClick();

    int CofreAberto() const { return FCofre; }

    QLineEdit* EditID = nullptr;
    QLineEdit* EditNome = nullptr;
    QLineEdit* EditSenha = nullptr;
    QLineEdit* EditValor = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    TContextoCaixa FContexto;
    int FCofre = 0;
};

} // namespace tolv::finance
