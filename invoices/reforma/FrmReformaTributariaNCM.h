#pragma once
// "Reforma Tributária - Cadastro NCM": the default IBS/CBS/IS rates and classification of each NCM
// (REFORMA_TRIBUTARIA_NCM), listed, searched and kept row by row. An NCM has at most one active
// and one inactive row (the database's unique index refuses a second). Opened modally; layout in
// FrmReformaTributariaNCM.ui.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

#include <memory>

class QLineEdit;

namespace tolv::masterdata { class TIDBEditDialog; }

namespace Ui { class FrmReformaTributariaNCM; }

namespace tolv::invoices {

class TFrmReformaTributariaNCM : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmReformaTributariaNCM(QWidget* parent = nullptr);
    ~TFrmReformaTributariaNCM() override;

    void btnPesquisarClick();
    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnAtualizarClick();
    // Leaving the NCM lookup while editing or inserting: the NCM chosen there becomes the row's.
    void IDBEditNCMExit();
    // Buttons enabled by the list's state, and the mode and row count below.
    void AtualizarStatus();

    int IDNCMSelecionado() const { return FIDNCMSelecionado; }

    std::unique_ptr<Ui::FrmReformaTributariaNCM> FUi;
    masterdata::TIDBEditDialog* IDBEditNCM;
    ui::DataSet QryReforma;

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void AbrirLista(const QString& AFiltro);
    void MostrarDescricaoNCM();

    int FIDNCMSelecionado = 0;
    QString FFiltro;
};

} // namespace tolv::invoices
