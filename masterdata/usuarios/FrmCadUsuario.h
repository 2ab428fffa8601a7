#pragma once
// "Cadastro de Usuário": the program's users (CAD_USUARIO) on the base register form, and, for the
// company selected in the company session, each user's rights per screen in a tree ("Controle de
// Permissões") whose clicks grant and remove them at once (TServicoPermissoesUsuario).
//
// Passwords are never shown: editing a user starts with both password edits empty, and saving with
// both empty keeps the stored hash; a new user must type one. What is typed is stored as its salted
// hash (TSenhaUsuario). Saving "Usuário Bloqueado" as "Não" also clears the failed-login counter
// and the block date, so a user blocked by the login can log in again. A row changed on another
// terminal since the form read it is not saved over (TGravacaoUsuario).
#include "app/telas/FrmBaseCadastro.h"
#include "masterdata/usuarios/GravacaoUsuario.h"
#include "masterdata/usuarios/ServicoPermissoesUsuario.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui { class FrmCadUsuario; }
namespace tolv::ui {
class DbEdit;
class DbRadioGroup;
} // namespace tolv::ui

namespace tolv::masterdata {

class TFrmCadUsuario : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadUsuario(QWidget* parent = nullptr);
    ~TFrmCadUsuario() override;

    // Node data of the tree (Qt::UserRole): the level, and the category, screen id or right.
    enum class TNivelNo { Categoria = 1, Formulario = 2, Direito = 3 };
    static constexpr int PapelNivel = Qt::UserRole;
    static constexpr int PapelValor = Qt::UserRole + 1;

    ui::DbEdit* edtNome;
    ui::DbEdit* edtUsuario;
    ui::DbRadioGroup* rgAtivo;
    ui::DbRadioGroup* rgBloqueado;
    QLineEdit* edtSenha;
    QLineEdit* edtConfirmaSenha;
    QPushButton* btnExibir;
    QTreeWidget* TreeViewPermissoes = nullptr;
    QPushButton* SpeedButton1;          // "Bloquear Tudo"
    QPushButton* BtnLimpaTudo;          // "Liberar Tudo"
    QPushButton* BtnCadastraPermissoes; // "Cadastrar Permissões"

    void btnExibirClick();
    void SpeedButton1Click() { AtualizarTodas(QStringLiteral("NAO")); }
    void BtnLimpaTudoClick() { AtualizarTodas(QStringLiteral("SIM")); }
    void BtnCadastraPermissoesClick();

    // Rebuilds the tree for the user being edited (none while inserting): categories expanded,
    // screens collapsed.
    void CarregarArvorePermissoes();
    // What a click on a node's label does, by the node's level.
    void TreeViewPermissoesClick(QTreeWidgetItem* ANo);
    // The screen node of a screen id; nullptr when there is none.
    QTreeWidgetItem* NoFormulario(int AIDFormulario) const;

    // The code of the user being edited; 0 while inserting or searching.
    int UsuarioEditado() const;

protected:
    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;
    void AntesSalvar() override;
    // Posts the row in the save's transaction, only over the state the form read (a block set on
    // another terminal since refuses the save in words: the row is opened again) and never leaving
    // the shop without its last active administrator (TGravacaoUsuario). Saved unblocked, the failed
    // logins counted since are cleared too.
    QVariant PostarRegistro() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TServicoPermissoesUsuario Servico() const;
    void AtualizarTodas(const QString& ASimNao);
    void EstadoMudou();
    void SelecionarNoFormulario(int AIDFormulario);
    // After a right's tick: the tree read again with the nodes open, the screen selected and the
    // scroll position as they were, so the next tick lands where the user sees it.
    void RecarregarArvoreComoEstava(int AIDFormulario);
    void ErroPermissao(const QString& AAcao, const std::exception& AErro);
    // ATIVO, BLOQUEADO and NIVEL of the record on screen.
    TGravacaoUsuario::TEstado EstadoNaTela() const;

    std::unique_ptr<Ui::FrmCadUsuario> FUi;
    bool FSenhaVisivel = false;
    TGravacaoUsuario::TEstado FLido; // the row's state when editing began
};

} // namespace tolv::masterdata
