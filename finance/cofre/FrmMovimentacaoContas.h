#pragma once
// The dialog "Movimentação entre Contas": moves money between the open safe and an open cash shift
// or an active bank account of the company. Thin over TMovimentacaoContas; the layout is
// FrmMovimentacaoContas.ui. The caller sets the origin, the user and the company, then calls
// Executar, which loads the origin and the destinations before the dialog opens: when they cannot
// be loaded the error shows and the dialog does not open.
#include "app/telas/FrmUniversal.h"
#include "finance/cofre/MovimentacaoContas.h"
#include "platform/core/Currency.h"

#include <QList>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui { class FrmMovimentacaoContas; }

namespace tolv::finance {

class TfrmMovimentacaoContas : public app::TfrmUniversal
{
    Q_OBJECT

public:
    using TTipoOrigem = TMovimentacaoContas::TTipoOrigem;
    using TDestinoInfo = TMovimentacaoContas::TDestinoInfo;

    explicit TfrmMovimentacaoContas(QWidget* AOwner = nullptr);
    ~TfrmMovimentacaoContas() override;

    // Loads the dialog and shows it modally; true when money was moved.
    bool Executar();

    void rbSangriaClick();
    void rbSuprimentoClick();
    void cmbDestinoChange();
    void btnConfirmarClick();
    void btnCancelarClick();

    // The entry of FListaDestinos at the list's index; the empty destination when none.
    TDestinoInfo DestinoAtual() const;

    TTipoOrigem FTipoOrigem = TTipoOrigem::toNaoDefinido;
    int FIdOrigem = 0;
    int FIdUsuario = 0;
    int FIdEmpresa = 0;
    core::Currency FSaldoAtual;
    QList<TDestinoInfo> FListaDestinos;

    QLabel* lblTitulo = nullptr;
    QLabel* lblOrigem = nullptr;
    QLabel* lblSaldoAtual = nullptr;
    QRadioButton* rbSangria = nullptr;
    QRadioButton* rbSuprimento = nullptr;
    QComboBox* cmbDestino = nullptr;
    QLineEdit* edtValor = nullptr;
    QComboBox* cmbEspecie = nullptr;
    QDateEdit* dtpData = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void FormCreate() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    // The origin, the species, the destinations and the history; raises core::Error.
    void Carregar();
    void AtualizarHistorico();
    TMovimentacaoContas Servico() const;

    std::unique_ptr<Ui::FrmMovimentacaoContas> FUi;
};

} // namespace tolv::finance
