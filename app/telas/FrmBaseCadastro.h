#pragma once
// The base of every register screen: a search page (search box, button bar, status tabs "Ativos",
// "Inativos", "Todos", grid) and an edit page (save and cancel, and the area where the register
// places its edit controls); the states searching / inserting / editing; the rights per button; the
// operation log of every insert, update and delete; the refusal text for a delete blocked by
// dependent rows; and the function keys (searching: F2 new, F3 edit, Del delete, F4 print, F6
// search box, F7 history, Esc leave; inserting or editing: F5 save, F4 or Esc cancel). F2 and F3
// answer a user without their right in words; the save's write asks the user's state and the right
// of what was begun (Incluir, Alterar), and the delete's write the right to delete and what points at
// the row, in the transaction that writes, after every question (GravarComGuarda).
//
// A register names its table and fields in ConfigurarCamposTabela, gives QryCadastro its SQL and
// places its controls, bound to QryCadastro, in AreaCadastro():
//
//   class TFrmCadMarcas : public TfrmBaseCadastro {
//   public:
//       TFrmCadMarcas() {
//           setWindowTitle("Marcas");
//           QryCadastro.setSql("SELECT * FROM MARCAS WHERE UPPER(DESCRICAO) LIKE UPPER(:PROCURAR) /*where*/");
//           QryCadastro.field("DESCRICAO").setLabel("Descrição").setRequired();
//           JvDBGrid1->dataModel()->setColumns({"CODIGO", "DESCRICAO"});
//           auto* campos = new QFormLayout(AreaCadastro());
//           campos->addRow("Descrição", new ui::DbEdit(QryCadastro, "DESCRICAO"));
//       }
//   protected:
//       void ConfigurarCamposTabela() override {
//           FTabelaPrincipal = "MARCAS"; FCampoCodigo = "CODIGO"; FCampoDescricao = "DESCRICAO"; FCampoStatus = "ATIVO";
//       }
//   };
//
// Contract of the SQL: a parameter PROCURAR compared with LIKE (it gets "%" + search text + "%",
// or "%"), and the marker "/*where*/" after a WHERE clause, where the status filter
// (" AND <status>='SIM' ") is put. The permission code is the screen's component name
// (objectName, by default the class name without its T). The data set writes to FTabelaPrincipal
// by FCampoCodigo in the connection module's default transaction.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;

namespace tolv::core { class UserMessageError; }
namespace tolv::db { class Transaction; }

namespace tolv::ui { class DataGrid; }

namespace tolv::app {

enum class TEstadoFormulario { efNavegacao, efInclusao, efEdicao };

class TfrmBaseCadastro : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TfrmBaseCadastro(QWidget* parent = nullptr);
    ~TfrmBaseCadastro() override;

    TEstadoFormulario EstadoAtual() const { return FEstadoAtual; }
    int CodigoAtual() const { return FCodigoAtual; }
    const QString& SqlBase() const { return FSqlBase; }
    const QString& TabelaPrincipal() const { return FTabelaPrincipal; }

    // The commands of the buttons and keys; each traps, logs and shows its own errors. A register
    // that adds steps overrides them and calls the base's.
    virtual void ExecutarNovo();
    virtual void ExecutarEditar();
    void ExecutarExcluir();
    void ExecutarSalvar();
    virtual void ExecutarCancelar();
    virtual void btnImprimirClick();
    virtual void btnHistoricoClick();
    void btnSairClick() { Sair(); }

    // True for a failure the database reports as a foreign-key violation (dependent rows).
    static bool EhErroIntegridade(const std::exception& AErro);

    // Where the register places its edit controls (inside ScrollBoxPrincipal).
    QWidget* AreaCadastro() const { return FAreaCadastro; }

    ui::DataSet QryCadastro;

    QStackedWidget* PagePrincipal;
    QWidget* TabPesquisa;
    QGroupBox* grpLocalizar;
    QLineEdit* EditPesq;
    QPushButton* btnNovo;
    QPushButton* btnEditar;
    QPushButton* btnExcluir;
    QPushButton* btnImprimir;
    QPushButton* btnHistorico;
    QPushButton* btnSair;
    QTabBar* TabSet1;
    ui::DataGrid* JvDBGrid1;
    QWidget* TabCadastro;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QScrollArea* ScrollBoxPrincipal;

protected:
    void FormCreate() override;
    void FormShow() override;
    void ConfigurarFormulario() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

    // Every register sets FTabelaPrincipal (required), FCampoCodigo, FCampoDescricao and FCampoStatus.
    virtual void ConfigurarCamposTabela() = 0;
    virtual void AntesSalvar() {}
    virtual void AposSalvar() {}
    virtual void AntesExcluir() {}
    virtual void AposExcluir() {}
    // False (after a warning naming the field's label) while a required field has no value. A
    // register may also refuse by raising an error with its text (reported as a failed save).
    virtual bool ValidarCampos();
    // Writes the record being saved and returns its key (QryCadastro.post()). A register that
    // writes detail rows with it does so here; a failure raised leaves the record being edited.
    virtual QVariant PostarRegistro();
    // A save that failed (validation raised, post refused): logs it and shows "Erro ao salvar
    // registro: " and the cause. The record stays being edited.
    virtual void FalhaAoSalvar(const std::exception& AErro);
    // Values of the list's parameters other than PROCURAR, bound before every search.
    virtual QVariantMap ParametrosPesquisa() const { return {}; }
    // After every search has listed its rows.
    virtual void AposPesquisar() {}

    // Runs a write of the register (the save's post, the delete) in the data set's transaction,
    // joining it when it runs already, after the guard of the user's state and the right of that
    // kind read in it (EUsuarioRecusado): committed when the write returns, rolled back when
    // anything raises.
    void GravarComGuarda(const QString& ATipoPermissao, const std::function<void(db::Transaction&)>& AEscrita);
    // A write refused in words: logged and shown as they stand.
    void RecusaNaEscrita(const core::UserMessageError& ARecusa, const QString& ATipo);

    // Lists the rows again: status tab, search text, the SQL as designed.
    void Pesquisar();

    TEstadoFormulario FEstadoAtual = TEstadoFormulario::efNavegacao;
    int FCodigoAtual = 0;
    bool FPermissaoCarregada = false;
    QString FSqlBase;
    QString FTabelaPrincipal;
    QString FCampoCodigo;
    QString FCampoDescricao;
    QString FCampoStatus;

private:
    void DefinirEstado(TEstadoFormulario AEstado);
    void AplicarPermissoesBotoes();
    void VoltarPesquisa();
    void FocarEdicao();
    QSet<QString> ChavesDaPesquisa(const QString& ASql, const QString& APalavra);
    TAcaoTecla Protegida(std::function<void()> AComando);

    QWidget* FAreaCadastro;
};

} // namespace tolv::app
