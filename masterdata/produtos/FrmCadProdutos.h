#pragma once
// "Cadastro de Produtos": the products of the selected company, over the base register form. The
// search lists a product once per barcode row and finds it by description, reference or barcode.
// The edit page (its layout in FrmCadProdutos.ui) holds the identity, unit, group and subgroup
// (each with a button that opens its register), the GTIN of the barcode row, the price chain
// (TCalculadoraPrecos), the stock limits (the balance is shown and never written: stock movements
// keep it), the photo, and the fiscal and tax-reform settings.
//
// Saving writes the product and its barcode row in one transaction: a barcode the database refuses
// rolls the product back too, and the record stays in edit with what was typed.
//
// Import mode (purchase entry): CadastrarParaImportacao shows the form as a centred dialog over a
// new product filled with the supplier item's values, its GTIN box holding the item's barcode;
// "Confirmar" posts it with the GTIN the box holds as the product's barcode and its barcode row
// (none for an empty box or "SEM GTIN") and the dialog returns the posted row's code, reference,
// sale price and profit margin. An NCM the NCM table lacks (the checkout would refuse the product's
// items) is pointed out there: Yes adds it to the table with the product, No goes back to the form.
#include "app/telas/FrmBaseCadastro.h"

#include <QVariantMap>
#include <memory>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace Ui { class FrmCadProdutos; }

namespace tolv::ui {
class DbCheckBox;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbNumberEdit;
} // namespace tolv::ui

namespace tolv::masterdata {

class TCalculadoraPrecos;
class TIDBEditDialog;
struct TReformaOficial;

// The posted product that import mode returns.
struct TProdutoImportado
{
    int Codigo = 0;
    QString Referencia;
    double PrcVenda = 0;
    double MgLucro = 0;
};

class TFrmCadProdutos : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadProdutos(QWidget* parent = nullptr);
    ~TFrmCadProdutos() override;

    // Import mode: the columns (CAD_PRODUTOS names) of the supplier's item. Nothing when cancelled.
    static std::optional<TProdutoImportado> CadastrarParaImportacao(const QVariantMap& AValores, QWidget* parent = nullptr);
    // The form made ready for import mode (what CadastrarParaImportacao shows).
    void PrepararImportacao(const QVariantMap& AValores);
    const std::optional<TProdutoImportado>& ProdutoImportado() const { return FImportado; }
    void btnImpConfirmarClick();
    void btnImpCancelarClick();

    void ExecutarNovo() override;
    void ExecutarEditar() override;

    // "F7 | Historico": the stock history of the listed product, shown by the reports' library
    // (it sets this at start-up); without it the base register's answer.
    static std::function<void(int AProduto)> HistoricoProduto;
    void btnHistoricoClick() override;
    void ExecutarCancelar() override;

    void SpeedButton1Click(); // the group register
    void SpeedButton2Click(); // the subgroup register
    void SpeedButton6Click(); // "colocar foto"
    void SpeedButton7Click(); // "limpar foto"
    void CarregarFoto();
    void GerarReferencia();
    // False (after the information, with REFERENCIA cleared) when another product has the reference.
    bool VerificarReferenciaDuplicada();
    // False (after the warning, with CODIGO_BARRA cleared) when another product has the barcode.
    bool VerificarCodigoBarrasDuplicado();

    enum class TModoReforma { Oficial, Padrao };
    void HabilitarCamposReforma(bool AHabilitar);
    void AplicarConfiguracaoReforma(TModoReforma AModo);
    void IDBEditDialog3Exit();
    void chkPersonalizarReformaClick(bool AMarcado);

    // Controls of the edit page (bound to QryCadastro unless said otherwise).
    ui::DbEdit* EditCodigo;
    ui::DbDateEdit* EditData;
    ui::DbEdit* EditCodigoProp;
    ui::DbEdit* EditUnidade;
    QLineEdit* EditGTIN; // COD_BARRAS of the product's barcode row
    ui::DbCheckBox* chkAtivo;
    ui::DbCheckBox* chkBalanca;
    ui::DbEdit* EditDescricao;
    TIDBEditDialog* IDBEditDialog1; // group
    TIDBEditDialog* IDBEditDialog2; // subgroup
    TIDBEditDialog* IDBEditDialog3 = nullptr; // NCM
    TIDBEditDialog* IDBEditDialog4; // CEST
    TIDBEditDialog* IDBEditDialog5; // CFOP inside the state
    TIDBEditDialog* IDBEditDialog6; // CFOP outside the state
    TIDBEditDialog* IDBEditDialog7; // CFOP outside the state for a non-contributor
    QAbstractButton* SpeedButton1;
    QAbstractButton* SpeedButton2;
    QAbstractButton* SpeedButton6;
    QAbstractButton* SpeedButton7;
    ui::DbNumberEdit* EditPrcCompra;
    ui::DbNumberEdit* EditMgCusto;
    ui::DbNumberEdit* EditPrecCusto;
    ui::DbNumberEdit* EditMgLucro;
    ui::DbNumberEdit* EditPrecVenda;
    ui::DbNumberEdit* EditEstoqueAtual;
    ui::DbNumberEdit* EditEstoqueMinimo;
    ui::DbNumberEdit* EditEstoqueMaximo;
    QLabel* imgFoto;
    ui::DbCheckBox* chkPersonalizarReforma;
    QLabel* lblConfigReforma;
    ui::DbComboBox* cbCstIbsCbs;
    QList<ui::DbNumberEdit*> EditsAliquotaReforma; // IBS UF, IBS municipal, CBS, IS
    ui::DbEdit* EditCClassTrib;
    std::unique_ptr<Ui::FrmCadProdutos> FUi;

protected:
    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;
    void AntesSalvar() override;
    QVariant PostarRegistro() override;
    QVariantMap ParametrosPesquisa() const override;
    void AposPesquisar() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MontarCampos();
    void MontarBuscas();
    void NovoRegistro();
    void AtualizarEstadoControles();
    void AtualizarDescricoes();
    void SairDoPreco(QWidget* AEdit);
    void RestaurarDigitado(bool AInclusao, const QVariantMap& ADigitado);
    std::optional<TReformaOficial> ReformaDoNcm(bool* AEncontrado = nullptr) const;
    void MostrarRotuloReforma(const std::optional<TReformaOficial>& AOficial);
    bool Editando() const;

    std::unique_ptr<TCalculadoraPrecos> FCalculadora;
    bool FModoImportacao = false;
    std::optional<TProdutoImportado> FImportado;
    int FIdCodigoBarras = 0;      // the barcode row shown in EditGTIN (0: none)
    QString FCodigoBarrasGravado; // its text as stored
    QString FNcmACadastrar;       // import mode: the NCM the user chose to add to the table with the product
};

} // namespace tolv::masterdata
