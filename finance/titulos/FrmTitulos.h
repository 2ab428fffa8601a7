#pragma once
// What the payables and receivables tab screens share: a person chosen in a lookup of the list
// (the entry for everybody, code 0, first) or by typing the code (digits only) in the edit beside
// it, the pages of titles with hidden tabs shown by the side buttons, the action buttons over the
// settlement and add dialogs, and "Sair | Esc." (and Esc) closing the tab. The layouts name their
// widgets alike: cbPessoa, edtCodigoPessoa, pgcTitulos, grdCarteira, grdHistorico, btnCarteira,
// btnHistorico, btnSair, btnIncluir, btnEditar, btnBaixar, btnEstornar and btnVisualizar.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tolv::ui { class DataGrid; }

namespace tolv::finance {

class TFrmTituloBaixas;
enum class TModoBaixa;

class TFrmTitulos : public app::TfrmUniversal
{
    Q_OBJECT

public:
    ~TFrmTitulos() override;

    enum TPagina { pgCarteira = 0, pgHistorico = 1, pgProdutos = 2 };
    TPagina Pagina() const;

    // The lookup's code: 0 for everybody, -1 while the code edit is empty.
    int CodigoPessoa() const { return FCodigoPessoa; }
    // The lookup's label of the chosen person (empty when the code is not in the list).
    QString NomePessoa() const;
    // Chooses in the lookup as the user does: the code goes into the edit, then the lists refresh.
    void EscolherPessoa(int ACodigo);

    // Rebuilds and reopens the lists for the chosen person.
    virtual void AtualizarListas() = 0;

    virtual void btnCarteiraClick();
    virtual void btnHistoricoClick();
    virtual void btnIncluirClick() = 0;
    virtual void btnEditarClick() = 0;
    virtual void btnBaixarClick() = 0;
    virtual void btnEstornarClick() = 0;
    virtual void btnVisualizarClick();
    void btnSairClick();

    ui::DataSet QryCarteira;
    ui::DataSet QryHistorico;

    QComboBox* cbPessoa = nullptr;
    QLineEdit* edtCodigoPessoa = nullptr;
    QStackedWidget* pgcTitulos = nullptr;
    ui::DataGrid* grdCarteira = nullptr;
    ui::DataGrid* grdHistorico = nullptr;
    QPushButton* btnCarteira = nullptr;
    QPushButton* btnHistorico = nullptr;
    QPushButton* btnSair = nullptr;
    QPushButton* btnIncluir = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnVisualizar = nullptr;

protected:
    explicit TFrmTitulos(QWidget* AOwner);
    // After setupUi: finds the widgets, connects them and keeps the person list's statement
    // (columns CODIGO and NOME, the entry for everybody first).
    void Montar(const QString& ASqlPessoas);
    // Reads the person list into the lookup, keeping the chosen code.
    void CarregarPessoas();
    // Sets the lookup to a code without refreshing (-1: nobody); a code not in the list has the
    // list read again first, so a person registered while the screen was open shows by name.
    void SelecionarPessoa(int ACodigo);
    void FormShow() override;
    // The user's open cash shift on this terminal, read again; 0 when there is none.
    static int CaixaAberto();
    // Shows a page (and nothing else).
    void MostrarPagina(TPagina APagina);
    void Habilitar(bool AIncluir, bool AEditar, bool ABaixar, bool AEstornar, bool AVisualizar);
    // Opens a dialog modally; the lists refresh when it closes.
    void ExecutarDialogo(QDialog& ADialogo);
    // The settlement dialog of this screen's titles for a mode, not yet opened.
    virtual std::unique_ptr<TFrmTituloBaixas> CriarBaixa(TModoBaixa AModo) = 0;
    // The settlement dialog in a mode on a title (0: none, the dialog then says so).
    void AbrirBaixa(int ACodigo, TModoBaixa AModo);
    // The code of the current row of a list; 0 when it has none.
    static int CodigoAtual(const ui::DataSet& AQry);
    // Opens a list and gives its fields the standard formats.
    static void AbrirLista(ui::DataSet& AQry);
    // Runs a command: an error is logged and shown.
    void Comando(const QString& AAcao, const std::function<void()>& ATrabalho);

    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void CodigoDigitado(const QString& ATexto);
    // Fills the lookup from the person list's statement (nothing chosen).
    void LerPessoas();

    QString FSqlPessoas;
    int FCodigoPessoa = 0;
    bool FExibida = false;
};

} // namespace tolv::finance
