#pragma once
// The rights one user has per screen in one company (PERMISSAO_USUARIO joined to FORMULARIO), as
// the user register's permission tree reads and changes them. A row is in force while
// STATUS_PERMISSAO is 'ATIVA' and DATA_FIM is NULL or not before today; the tree shows the rows in
// force, and a missing row or value reads as 'NAO'.
//
// Every change runs and commits in a transaction of its own on the shared connection, apart from
// the screen's transaction and from the user row's own save, and asks first, in that transaction,
// whether the logged user is in force with the user register's right "Alterar" (a user blocked,
// deactivated or stripped of it while the register is open changes no right, in words). Questions
// go through the presenter's plain Yes/No box and notices through TSistemaMensagens. A user without
// a code (not saved yet) only gets "Selecione um usuário primeiro!" from every change.
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::masterdata {

class TServicoPermissoesUsuario
{
public:
    // The four rights edited here, numbered as the tree's right nodes.
    enum class TDireito { Visualizar = 1, Incluir = 2, Editar = 3, Excluir = 4 };

    struct TFormularioPermissao
    {
        int IDFormulario = 0;
        QString Nome;
        QString Titulo;
        bool TemLinha = false; // the user has a row in force for the screen
        bool Visualizar = false;
        bool Incluir = false;
        bool Editar = false;
        bool Excluir = false;
        bool Direito(TDireito ADireito) const;
    };

    struct TCategoriaPermissao
    {
        QString Categoria;
        QList<TFormularioPermissao> Formularios; // by title
    };

    // AUsuarioID <= 0: a user without a code (read as -1, so no row matches).
    TServicoPermissoesUsuario(db::Database& ABanco, int AUsuarioID, int AEmpresaID);

    bool TemUsuario() const { return FUsuarioID > 0; }

    // "Visualizar", "Incluir", "Editar", "Excluir".
    static QString NomeDireito(TDireito ADireito);
    // PERMISSAO_VISUALIZAR, ...
    static QString ColunaDireito(TDireito ADireito);

    // The tree's data: every category of FORMULARIO by name, its screens by title, and the user's
    // rights in force in the company.
    QList<TCategoriaPermissao> CarregarArvore() const;
    // The ids of the screens the user has a row in force for.
    QSet<int> FormulariosComPermissao() const;

    // True when the user has rows in the company for screens of the category; a failing count
    // reads as none.
    bool CategoriaTemPermissoes(const QString& ACategoria) const;
    // Removing: deletes the user's rows of the company for the category's screens. Granting: one
    // row with the four rights 'SIM' for every screen of the category the user has no row for.
    void AplicarPermissoesCategoria(const QString& ACategoria, bool AConceder);

    // The clicks of the tree. A category or a screen first asks whether to grant or remove all of
    // its rights (no change on No); each answers true when it changed something.
    bool AlternarCategoria(const QString& ACategoria);
    bool AlternarFormulario(int AIDFormulario, const QString& ATitulo);
    // Creates the row with every right 'NAO' when the screen has none in force, then flips the
    // right. Quietly: the tree shows the new state, and ticks made one after another each count.
    bool AlternarPermissao(int AIDFormulario, TDireito ADireito);

    // Sets the four rights to ASimNao ('SIM' or 'NAO') on every row of the user, in every company;
    // creates no row. A database error is reported as "SQLUpdatePermissao" and raised with the
    // report's text (core::Error). False without a user code.
    bool AtualizarTodasPermissoes(const QString& ASimNao);
    // A row with the four rights 'SIM' for every active screen (the connection module's
    // QryFormularios) the user has no row in force for. Answers how many were created; -1 without
    // a user code.
    int CadastrarPermissoes();

    // The permission code of the user register, whose right "Alterar" every change here asks for.
    static inline const QString CodigoTela = QStringLiteral("FrmCadUsuario");

private:
    // Runs a change in a transaction of its own, after the guard of the logged user: in force and
    // with the user register's right, as the transaction reads them (app::EUsuarioRecusado).
    void Gravar(const std::function<void(db::Transaction&)>& AEscrita) const;
    bool ExigirUsuario() const;
    int UsuarioConsulta() const { return FUsuarioID > 0 ? FUsuarioID : -1; }

    db::Database& FBanco;
    int FUsuarioID;
    int FEmpresaID;
};

} // namespace tolv::masterdata
