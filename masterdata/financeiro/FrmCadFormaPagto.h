#pragma once
// "Cadastro Forma de Pagamento": payment terms (CAD_FORMAPAGTO) with their instalment days
// (CAD_FORMAPAGTODIAS, the group "Prazos", one row per instalment, listed by days). Layout in
// FrmCadFormaPagto.ui.
//
// The days belong to a saved term: entering "Prazos" while the term is being typed writes it (it
// keeps being edited), and a day row takes the term's CODIGO when it is written. The days are typed
// in "Dias" and added with "Incluir" (or Enter), which stores the day typed and starts the next; with
// the box empty it says so and adds nothing. A day row being typed is written with the term on save
// (one left empty is dropped, never stored as a 0-day instalment) and dropped on cancel.
#include "app/telas/FrmBaseCadastro.h"

#include <memory>

class QPushButton;

namespace Ui { class FrmCadFormaPagto; }

namespace tolv::ui {
class DataGrid;
class DbEdit;
class DbNumberEdit;
} // namespace tolv::ui

namespace tolv::masterdata {

class TFrmCadFormaPagto : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadFormaPagto(QWidget* parent = nullptr);
    ~TFrmCadFormaPagto() override;

    void ExecutarCancelar() override;

    // Entering "Prazos": a term being inserted or edited is written first; false when it is not.
    bool EntrarPrazos();
    // "Incluir": the day being typed is written and a new row started, the days edit taking the
    // focus; with nothing typed, MensagemDiaVazio and nothing added.
    void btnIncluirDiaClick();
    // Writes the day row being typed under the current term and lists the days again; an empty one
    // is refused with MensagemDiaVazio.
    void PostarDia();
    static QString MensagemDiaVazio(); // "Informe os dias da parcela."
    // A term saved without its kind of payment is refused with it.
    static QString MensagemTipoVazio();
    // Drops the day row being typed, else deletes the selected one.
    void btnExcluirDiaClick();

    ui::DataSet QryDias; // CAD_FORMAPAGTODIAS of the current term

    ui::DbEdit* EditNome;
    ui::DataGrid* grdPrazos;
    ui::DbNumberEdit* EditDias;
    QPushButton* btnIncluirDia;
    QPushButton* btnExcluirDia;

protected:
    void ConfigurarCamposTabela() override;
    // Raises "Descrição obrigatória!" while the name is empty, MensagemTipoVazio without a kind of
    // payment, and the percentages' refusals out of their range.
    bool ValidarCampos() override;
    QVariant PostarRegistro() override;

private:
    void AbrirDias();
    // True when "Dias" holds no day: the row being typed is empty, or no row is typed and the term
    // has none.
    bool DiaVazio();
    void AvisarDiaVazio();

    std::unique_ptr<Ui::FrmCadFormaPagto> FUi;
};

} // namespace tolv::masterdata
