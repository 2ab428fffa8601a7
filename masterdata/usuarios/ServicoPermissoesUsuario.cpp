/*
 * Reads and changes one user's rights on the screens of one company. The reads take the rows in
 * force and turn them into a tree of categories and screens, or into a set of screen ids. The
 * clicks first check that there is a user; the bulk ones then look at the current state and ask,
 * and the write goes through Gravar, which checks the logged user inside the transaction that
 * writes. The two SQL fragments at the top are shared by these statements, so what counts as in
 * force and the order of the four right columns must stay the same for all of them.
 */
#include "masterdata/usuarios/ServicoPermissoesUsuario.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Presenter.h"

#include <QHash>

namespace tolv::masterdata {

namespace {

using app::EmLeituraPropria;

// The fragment names its columns through the alias P, so a statement that appends it must call
// PERMISSAO_USUARIO P. The last day still counts: a row with DATA_FIM on 10 March is in force on
// the 10th and no longer on the 11th, by the database's date.
const QString EmVigor = QStringLiteral(
    "P.STATUS_PERMISSAO = 'ATIVA' AND (P.DATA_FIM IS NULL OR P.DATA_FIM >= CURRENT_DATE)");

// The order is relied on: CarregarArvore reads these columns by position, 1 to 4, and the inserts
// list their four values in the same sequence. The inserts built on it give no STATUS_PERMISSAO,
// so a new row is in force only if the table itself supplies 'ATIVA'.
const QString Colunas = QStringLiteral(
    "PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR");

// Binds the two parameters shared by the statements limited to one company. A statement without
// :IDEMPRESA, such as the one of AtualizarTodasPermissoes, binds its user by itself.
void definirUsuarioEmpresa(db::Query& AQuery, int AUsuario, int AEmpresa)
{
    AQuery.setInt(QStringLiteral("IDUSUARIO"), AUsuario);
    AQuery.setInt(QStringLiteral("IDEMPRESA"), AEmpresa);
}

// Only the exact text 'SIM' grants. NULL, 'NAO' or other text reads as no right, which agrees with
// the CASE in AlternarPermissao that turns anything but 'SIM' into 'SIM'.
bool sim(db::Query& AQuery, int AColuna)
{
    return !AQuery.field(AColuna).isNull() && AQuery.field(AColuna).asString() == QLatin1String("SIM");
}

} // namespace

bool TServicoPermissoesUsuario::TFormularioPermissao::Direito(TDireito ADireito) const
{
    switch (ADireito) {
    case TDireito::Visualizar: return Visualizar;
    case TDireito::Incluir: return Incluir;
    case TDireito::Editar: return Editar;
    case TDireito::Excluir: return Excluir;
    }
    // Reached only by a number cast to TDireito outside the four values; it counts as not granted.
    return false;
}

TServicoPermissoesUsuario::TServicoPermissoesUsuario(db::Database& ABanco, int AUsuarioID, int AEmpresaID)
    : FBanco(ABanco), FUsuarioID(AUsuarioID), FEmpresaID(AEmpresaID)
{
}

QString TServicoPermissoesUsuario::NomeDireito(TDireito ADireito)
{
    switch (ADireito) {
    case TDireito::Visualizar: return QStringLiteral("Visualizar");
    case TDireito::Incluir: return QStringLiteral("Incluir");
    case TDireito::Editar: return QStringLiteral("Editar");
    case TDireito::Excluir: return QStringLiteral("Excluir");
    }
    return {};
}

// The result is placed in the text of an UPDATE, not bound as a parameter, so it must come from
// this fixed list. An unknown value throws instead of giving an empty name, which would produce
// broken SQL.
QString TServicoPermissoesUsuario::ColunaDireito(TDireito ADireito)
{
    switch (ADireito) {
    case TDireito::Visualizar: return QStringLiteral("PERMISSAO_VISUALIZAR");
    case TDireito::Incluir: return QStringLiteral("PERMISSAO_INCLUIR");
    case TDireito::Editar: return QStringLiteral("PERMISSAO_EDITAR");
    case TDireito::Excluir: return QStringLiteral("PERMISSAO_EXCLUIR");
    }
    throw core::ArgumentError(QStringLiteral("Permissão desconhecida."));
}

// The guard and AEscrita share the transaction t, so the right is checked as the writing
// transaction sees it. When the guard throws, AEscrita is not run. New changes should pass through
// here and use the t they receive, or they would escape both the check and the common commit.
void TServicoPermissoesUsuario::Gravar(const std::function<void(db::Transaction&)>& AEscrita) const
{
    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        app::ExigirUsuarioNaEscrita(t, CodigoTela, QStringLiteral("ALTERAR"),
                                    QStringLiteral("alterar as permissões dos usuários"),
                                    QStringLiteral("Cadastro de Usuário"));
        AEscrita(t);
    });
}

bool TServicoPermissoesUsuario::ExigirUsuario() const
{
    if (TemUsuario())
        return true;
    app::TSistemaMensagens::Informar(QStringLiteral("Selecione um usuário primeiro!"));
    return false;
}

// Works in two passes within one read: the user's rows go into a hash by screen id, then the list
// of screens is walked and each one takes its rights from the hash. Screens without a row
// therefore still appear in the tree.
QList<TServicoPermissoesUsuario::TCategoriaPermissao> TServicoPermissoesUsuario::CarregarArvore() const
{
    return EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        // The user's rows in force, the first of a screen counting.
        QHash<int, TFormularioPermissao> linhas;
        db::Query p(FBanco, t,
                    QStringLiteral("SELECT P.IDFORMULARIO, ") + Colunas
                        + QStringLiteral(" FROM PERMISSAO_USUARIO P WHERE P.IDUSUARIO = :IDUSUARIO "
                                         "AND P.IDEMPRESA = :IDEMPRESA AND ")
                        + EmVigor + QStringLiteral(" ORDER BY P.IDPERMISSAO_USUARIO"));
        // UsuarioConsulta gives -1 for a user without a code, so the tree still loads, with every
        // right off.
        definirUsuarioEmpresa(p, UsuarioConsulta(), FEmpresaID);
        for (p.open(); !p.eof(); p.next()) {
            const int id = p.field(0).asInt();
            // With several rows in force for a screen, the lowest IDPERMISSAO_USUARIO wins through
            // the ORDER BY. AlternarPermissao picks its row by the same order, so a click flips
            // the row whose state the tree shows; change both together.
            if (linhas.contains(id))
                continue;
            TFormularioPermissao linha;
            linha.TemLinha = true;
            linha.Visualizar = sim(p, 1);
            linha.Incluir = sim(p, 2);
            linha.Editar = sim(p, 3);
            linha.Excluir = sim(p, 4);
            linhas.insert(id, linha);
        }
        p.close();

        QList<TCategoriaPermissao> categorias;
        db::Query f(FBanco, t,
                    QStringLiteral("SELECT IDFORMULARIO, NOME_FORMULARIO, TITULO_FORMULARIO, COALESCE(CATEGORIA, '') "
                                   "FROM FORMULARIO ORDER BY 4, TITULO_FORMULARIO, IDFORMULARIO"));
        for (f.open(); !f.eof(); f.next()) {
            const QString categoria = f.field(3).asString();
            // A group opens when the category differs from the last one, which works only because
            // the query sorts by its fourth column, the category. Rows in the order A, A, B give
            // two groups; in the order A, B, A they would give three.
            if (categorias.isEmpty() || categorias.last().Categoria != categoria)
                categorias.append({categoria, {}});
            // For an id that is not in the hash, value() answers a default entry: TemLinha false
            // and the four rights false. The names and the id are filled in here because the first
            // pass leaves them empty.
            TFormularioPermissao formulario = linhas.value(f.field(0).asInt());
            formulario.IDFormulario = f.field(0).asInt();
            formulario.Nome = f.field(1).asString();
            formulario.Titulo = f.field(2).asString();
            categorias.last().Formularios.append(formulario);
        }
        return categorias;
    });
}

// A row in force puts its screen in the set even when its four rights are 'NAO': the set tells
// that a row exists, not that something is granted.
QSet<int> TServicoPermissoesUsuario::FormulariosComPermissao() const
{
    return EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT P.IDFORMULARIO FROM PERMISSAO_USUARIO P WHERE P.IDUSUARIO = :IDUSUARIO "
                                   "AND P.IDEMPRESA = :IDEMPRESA AND ")
                        + EmVigor);
        definirUsuarioEmpresa(q, UsuarioConsulta(), FEmpresaID);
        QSet<int> ids;
        for (q.open(); !q.eof(); q.next())
            ids.insert(q.field(0).asInt());
        return ids;
    });
}

// Counts the rows whatever their status or end date, unlike the tree. That matches
// AplicarPermissoesCategoria, whose DELETE and NOT EXISTS also look at all rows of the user in the
// company.
bool TServicoPermissoesUsuario::CategoriaTemPermissoes(const QString& ACategoria) const
{
    try {
        return EmLeituraPropria(FBanco, [&](db::Transaction& t) {
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO P "
                                       "INNER JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO "
                                       "WHERE P.IDUSUARIO = :IDUSUARIO AND P.IDEMPRESA = :IDEMPRESA "
                                       "AND F.CATEGORIA = :CATEGORIA"));
            definirUsuarioEmpresa(q, UsuarioConsulta(), FEmpresaID);
            q.setString(QStringLiteral("CATEGORIA"), ACategoria);
            // COUNT(*) without GROUP BY always yields one row, so the field is read without
            // testing eof.
            q.open();
            return q.field(0).asInt() > 0;
        });
    } catch (const std::exception&) {
        return false; // counted as none: the screen offers to grant
    }
}

// Neither asks nor checks that there is a user; AlternarCategoria does both before calling. The
// grant skips screens that already have a row, in force or not, and leaves that row's rights as
// they are: with three screens in the category and a row for one, two rows are created.
void TServicoPermissoesUsuario::AplicarPermissoesCategoria(const QString& ACategoria, bool AConceder)
{
    Gravar([&](db::Transaction& t) {
        const QString sql =
            AConceder
                ? QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, ") + Colunas
                      + QStringLiteral(") SELECT CAST(:IDUSUARIO AS INTEGER), CAST(:IDEMPRESA AS INTEGER), "
                                       "F.IDFORMULARIO, 'SIM', 'SIM', 'SIM', 'SIM' FROM FORMULARIO F "
                                       "WHERE F.CATEGORIA = :CATEGORIA AND NOT EXISTS (SELECT 1 FROM "
                                       "PERMISSAO_USUARIO P WHERE P.IDUSUARIO = :IDUSUARIO AND "
                                       "P.IDEMPRESA = :IDEMPRESA AND P.IDFORMULARIO = F.IDFORMULARIO)")
                : QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = :IDUSUARIO AND "
                                 "IDEMPRESA = :IDEMPRESA AND IDFORMULARIO IN (SELECT IDFORMULARIO FROM "
                                 "FORMULARIO WHERE CATEGORIA = :CATEGORIA)");
        db::Query q(FBanco, t, sql);
        definirUsuarioEmpresa(q, FUsuarioID, FEmpresaID);
        q.setString(QStringLiteral("CATEGORIA"), ACategoria);
        q.execute();
    });
}

bool TServicoPermissoesUsuario::AlternarCategoria(const QString& ACategoria)
{
    if (!ExigirUsuario())
        return false;
    // If the count fails this is false and the grant is offered. Accepting it then adds no second
    // row to a screen that has one, thanks to the NOT EXISTS of the insert.
    const bool remover = CategoriaTemPermissoes(ACategoria);
    const bool sim =
        remover ? ui::presenter().question(
                      QStringLiteral("Confirmar Remoção em Massa"),
                      QStringLiteral("Deseja REMOVER todas as permissões da categoria \"%1\"?").arg(ACategoria))
                : ui::presenter().question(
                      QStringLiteral("Confirmar Concessão em Massa"),
                      QStringLiteral("Deseja CONCEDER todas as permissões da categoria \"%1\"?").arg(ACategoria));
    if (!sim)
        return false;
    AplicarPermissoesCategoria(ACategoria, !remover);
    return true;
}

bool TServicoPermissoesUsuario::AlternarFormulario(int AIDFormulario, const QString& ATitulo)
{
    if (!ExigirUsuario())
        return false;
    // Decided by the rows in force alone. A screen whose only row has expired is offered a grant,
    // which inserts a new row beside the old one; a removal deletes all the user's rows for the
    // screen in the company, expired ones included.
    const bool remover = FormulariosComPermissao().contains(AIDFormulario);
    const bool sim =
        remover ? ui::presenter().question(
                      QStringLiteral("Confirmar Remoção"),
                      QStringLiteral("Deseja REMOVER todas as permissões do formulário \"%1\"?").arg(ATitulo))
                : ui::presenter().question(
                      QStringLiteral("Confirmar Concessão"),
                      QStringLiteral("Deseja CONCEDER todas as permissões do formulário \"%1\"?").arg(ATitulo));
    if (!sim)
        return false;
    Gravar([&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    remover ? QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = :IDUSUARIO AND "
                                             "IDEMPRESA = :IDEMPRESA AND IDFORMULARIO = :IDFORMULARIO")
                            : QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, ")
                                  + Colunas
                                  + QStringLiteral(") VALUES (:IDUSUARIO, :IDEMPRESA, :IDFORMULARIO, "
                                                   "'SIM', 'SIM', 'SIM', 'SIM')"));
        definirUsuarioEmpresa(q, FUsuarioID, FEmpresaID);
        q.setInt(QStringLiteral("IDFORMULARIO"), AIDFormulario);
        q.execute();
    });
    return true;
}

bool TServicoPermissoesUsuario::AlternarPermissao(int AIDFormulario, TDireito ADireito)
{
    if (!ExigirUsuario())
        return false;
    // Resolved before Gravar, so an unknown right throws before a transaction is opened.
    const QString coluna = ColunaDireito(ADireito);
    Gravar([&](db::Transaction& t) {
        db::Query busca(FBanco, t,
                        QStringLiteral("SELECT FIRST 1 P.IDPERMISSAO_USUARIO FROM PERMISSAO_USUARIO P "
                                       "WHERE P.IDUSUARIO = :IDUSUARIO AND P.IDEMPRESA = :IDEMPRESA AND "
                                       "P.IDFORMULARIO = :IDFORMULARIO AND ")
                            + EmVigor + QStringLiteral(" ORDER BY P.IDPERMISSAO_USUARIO"));
        definirUsuarioEmpresa(busca, FUsuarioID, FEmpresaID);
        busca.setInt(QStringLiteral("IDFORMULARIO"), AIDFormulario);
        busca.open();
        // Zero stands for "no row in force" and leads to the insert below.
        int id = busca.eof() ? 0 : busca.field(0).asInt();
        busca.close();
        if (id == 0) {
            db::Query nova(FBanco, t,
                           QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, ") + Colunas
                               + QStringLiteral(") VALUES (:IDUSUARIO, :IDEMPRESA, :IDFORMULARIO, 'NAO', 'NAO', "
                                                "'NAO', 'NAO') RETURNING IDPERMISSAO_USUARIO"));
            definirUsuarioEmpresa(nova, FUsuarioID, FEmpresaID);
            nova.setInt(QStringLiteral("IDFORMULARIO"), AIDFormulario);
            nova.execute();
            // RETURNING hands back the key of the new row, so the UPDATE below serves both cases.
            // On a screen without a row, a click on Editar creates four 'NAO' and then turns
            // PERMISSAO_EDITAR alone into 'SIM'.
            id = nova.field(0).asInt();
        }
        // The column comes from the fixed list of the four rights.
        db::Query troca(FBanco, t,
                        QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 = CASE WHEN %1 = 'SIM' THEN 'NAO' ELSE 'SIM' "
                                       "END WHERE IDPERMISSAO_USUARIO = :ID")
                            .arg(coluna));
        troca.setInt(QStringLiteral("ID"), id);
        troca.execute();
    });
    return true;
}

// ASimNao is written as it comes, without a check, and sim() grants only on the exact 'SIM'. The
// rows are not filtered by status or end date either, so those no longer in force change too.
bool TServicoPermissoesUsuario::AtualizarTodasPermissoes(const QString& ASimNao)
{
    if (!ExigirUsuario())
        return false;
    try {
        Gravar([&](db::Transaction& t) {
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = :SIMNAO, "
                                       "PERMISSAO_INCLUIR = :SIMNAO, PERMISSAO_EDITAR = :SIMNAO, "
                                       "PERMISSAO_EXCLUIR = :SIMNAO WHERE IDUSUARIO = :IDUSUARIO"));
            q.setString(QStringLiteral("SIMNAO"), ASimNao);
            q.setInt(QStringLiteral("IDUSUARIO"), FUsuarioID);
            q.execute();
        });
    } catch (const app::EUsuarioRecusado&) {
        // Must stay ahead of the general handler: the refusal reaches the caller with its own type
        // and words instead of being reported as a database error.
        throw;
    } catch (const std::exception& erro) {
        throw core::Error(app::TUtilitarios::TratarErroSQL(QStringLiteral("SQLUpdatePermissao"), erro));
    }
    return true;
}

int TServicoPermissoesUsuario::CadastrarPermissoes()
{
    if (!ExigirUsuario())
        return -1;
    // Read before the write transaction begins. For example, with active screens 1, 2 and 3 and a
    // row in force for 2, the missing ones are 1 and 3 and the answer is 2.
    const QSet<int> existentes = FormulariosComPermissao();
    QList<int> faltantes;
    db::Query& formularios = app::dmConexao().QryFormularios();
    // The query belongs to the connection module and may have been left open, so it is closed
    // first to make open() run it again from the first row.
    formularios.close();
    for (formularios.open(); !formularios.eof(); formularios.next()) {
        const int id = formularios.field(QStringLiteral("IDFORMULARIO")).asInt();
        // The second test keeps an id that the query lists twice from being inserted twice.
        if (!existentes.contains(id) && !faltantes.contains(id))
            faltantes.append(id);
    }
    formularios.close();
    // With nothing missing no transaction is opened, so the logged user's right is not asked for
    // in this case.
    if (faltantes.isEmpty())
        return 0;
    Gravar([&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, ") + Colunas
                        + QStringLiteral(") VALUES (:IDUSUARIO, :IDEMPRESA, :IDFORMULARIO, 'SIM', 'SIM', 'SIM', 'SIM')"));
        definirUsuarioEmpresa(q, FUsuarioID, FEmpresaID);
        // The user and company stay bound between runs and only the screen changes. All the
        // inserts belong to one Gravar call, hence to one transaction.
        for (const int id : faltantes) {
            q.setInt(QStringLiteral("IDFORMULARIO"), id);
            q.execute();
        }
    });
    return int(faltantes.size());
}

} // namespace tolv::masterdata
