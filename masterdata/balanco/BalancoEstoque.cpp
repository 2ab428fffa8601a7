/*
 * Keeps a company's stock counts and carries their result into the stock. CarregarBalanco picks
 * the current count and leaves its code and status in the object; Cabecalho reads the row behind
 * them, and the closing, reversal and deletion start from that header. Counted quantities gather
 * in the count's items and leave the product's balance alone until the closing. Closing and
 * reversal share AtualizarEstoqueBalanco, which changes the status and posts the movements in one
 * transaction. What the object remembers can be out of date, so the writes test the status again
 * in the database.
 */
#include "masterdata/balanco/BalancoEstoque.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "masterdata/EstoqueController.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

#include <type_traits>

namespace tolv::masterdata {

namespace {

// These two are values of the STATUS column. Several statements below spell the same words inside
// their SQL text, so a change here has to be made there too.
const QString Aberto = QStringLiteral("ABERTO");
const QString Fechado = QStringLiteral("FECHADO");
// The name of the closing operation, not a status: AtualizarEstoqueBalanco compares its operation
// argument with it.
const QString Fechamento = QStringLiteral("FECHAMENTO");

// The descending order makes the highest code win when several counts share the status.
const QString SqlBalancoPorStatus = QStringLiteral(
    "SELECT FIRST 1 CODIGO FROM BALANCO_ESTOQUE WHERE FK_EMPRESA = :EMPRESA AND STATUS = :STATUS ORDER BY CODIGO DESC");

// The status is part of the search, so a count that was closed or reopened elsewhere since it was
// selected gives no row instead of a header that contradicts the remembered status.
const QString SqlCabecalho = QStringLiteral(
    "SELECT BE.CODIGO, BE.FK_USUARIO, (SELECT U.NOME FROM CAD_USUARIO U WHERE U.CODIGO = BE.FK_USUARIO) USUARIO,\r\n"
    "       BE.FK_EMPRESA, BE.STATUS, BE.TIPO, BE.DATA, BE.HORA, BE.DATA_FECHA, BE.HORA_FECHA\r\n"
    "  FROM BALANCO_ESTOQUE BE\r\n"
    " WHERE BE.CODIGO = :CODIGO AND BE.FK_EMPRESA = :EMPRESA AND BE.STATUS = :STATUS");

const QString SqlPesquisaBase = QStringLiteral(
    "  SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO,\r\n"
    "         PRO.CODIGO_BARRA, PRO.ID_NCM, PRO.REFERENCIA,\r\n"
    "         PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE,\r\n"
    "         PRO.LOCAL_ESTOQUE, PRO.GRUPO, PRO.PRC_CUSTO,\r\n"
    "         ") + SqlCasasQuantidade(QStringLiteral("PRO")) + QStringLiteral(" AS CASAS_QTD\r\n"
    "  FROM CAD_PRODUTOS PRO\r\n"
    "  LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO\r\n"
    "  WHERE (PRO.EMPRESA = :EMP) /*where*/");

// The item's values taken from the product as it is now: the balance, the prices when positive
// and the group when positive.
const QString SqlIncluiItem = QStringLiteral(
    "INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, FK_USUARIO, QTD_ATUAL, QTD_NOVO, VLR_CUSTO, "
    "VLR_VENDA, FK_GRUPO)\r\n"
    "SELECT :BALANCO, P.CODIGO, :USUARIO, COALESCE(P.ESTOQUESALDO, 0), :QTD,\r\n"
    "       IIF(P.PRC_CUSTO > 0, P.PRC_CUSTO, 0), IIF(P.PRC_VENDA > 0, P.PRC_VENDA, 0),\r\n"
    "       IIF(P.GRUPO > 0, P.GRUPO, NULL)\r\n"
    "  FROM CAD_PRODUTOS P\r\n"
    " WHERE P.CODIGO = :PRODUTO AND P.EMPRESA = :EMPRESA");

// The balance is the one at the closing, since there was no earlier counting moment. A product
// with 7 in stock that nobody counted gets the row 7 and 0, which the posting turns into an exit
// of 7. The NOT EXISTS test leaves the items already counted as they are.
const QString SqlIncluiNaoContados = QStringLiteral(
    "INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, FK_USUARIO, QTD_ATUAL, QTD_NOVO, VLR_CUSTO, "
    "VLR_VENDA, FK_GRUPO)\r\n"
    "SELECT :BALANCO, P.CODIGO, :USUARIO, COALESCE(P.ESTOQUESALDO, 0), 0,\r\n"
    "       IIF(P.PRC_CUSTO > 0, P.PRC_CUSTO, 0), IIF(P.PRC_VENDA > 0, P.PRC_VENDA, 0),\r\n"
    "       IIF(P.GRUPO > 0, P.GRUPO, NULL)\r\n"
    "  FROM CAD_PRODUTOS P\r\n"
    " WHERE P.EMPRESA = :EMPRESA AND P.ATIVO = 'SIM'\r\n"
    "   AND NOT EXISTS (SELECT 1 FROM BALANCO_ESTOQUE_ITENS I WHERE I.FK_BALANCO = :BALANCO AND I.FK_PRODUTO = P.CODIGO)");

// The count's items, each with what the count's closings and reversals have moved of its product
// so far (LANCADO: an adjustment counts by the change it made).
const QString SqlItens = QStringLiteral(
    "SELECT BI.FK_PRODUTO, BI.QTD_ATUAL, BI.QTD_NOVO, BI.VLR_CUSTO,\r\n"
    "       P.REFERENCIA, P.DESCRICAO,\r\n"
    "       (SELECT COALESCE(SUM(CASE M.TIPO_MOVIMENTO WHEN 'E' THEN M.QUANTIDADE WHEN 'A'\r\n"
    "                THEN M.SALDO_ATUAL - M.SALDO_ANTERIOR ELSE -M.QUANTIDADE END), 0)\r\n"
    "          FROM MOV_ESTOQUE M\r\n"
    "         WHERE M.PRODUTO_CODIGO = BI.FK_PRODUTO AND M.REFERENCIA_ID = BI.FK_BALANCO\r\n"
    "           AND M.ORIGEM_MOVIMENTO = 'INVENTARIO' AND M.DOCUMENTO IN (:FECHA, :ESTORNO)) AS LANCADO\r\n"
    "FROM BALANCO_ESTOQUE_ITENS BI\r\n"
    "INNER JOIN CAD_PRODUTOS P ON P.CODIGO = BI.FK_PRODUTO\r\n"
    "WHERE BI.FK_BALANCO = :ID_BALANCO\r\n"
    "ORDER BY P.DESCRICAO");

// A quantity with four decimals as the user reads it.
QString Numero4(core::Currency AValor)
{
    // The number is formatted without a thousands separator, so the decimal point is the one
    // character replaced: 1.5 becomes 1,5000.
    return QString::number(AValor.toDouble(), 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Runs the work in a transaction of its own and commits it; an error rolls it back.
template <typename F>
auto EmTransacao(db::Database& ABanco, F&& ATrabalho)
{
    db::Transaction t(ABanco);
    t.start();
    // A void result cannot be kept in a variable, so the two kinds of work need separate branches,
    // and if constexpr compiles just the one that fits.
    if constexpr (std::is_void_v<decltype(ATrabalho(t))>) {
        ATrabalho(t);
        t.commit();
    } else {
        // The result is held until the commit has succeeded: if the commit raises, the caller gets
        // the error and no result. An early return inside the work still arrives here and is
        // committed.
        auto resultado = ATrabalho(t);
        t.commit();
        return resultado;
    }
}

// Unwinds the posting's transaction when the count has nothing to post.
struct TSemItensBalanco
{
};

// One item of the count as read for posting. The quantities are held as Currency because their
// difference is worked out and compared with zero in that type; it becomes a double when the
// movement is filled in.
struct TItemBalanco
{
    int Produto = 0;
    core::Currency Atual;   // the product's figure when it was first counted
    core::Currency Novo;    // the counted quantity
    core::Currency Lancado; // what the count's closings and reversals moved so far
    double Custo = 0;
    QString Referencia;
    QString Descricao;
};

} // namespace

TBalancoEstoque::TBalancoEstoque(db::Database& ABanco) : FBanco(ABanco) {}

// Asked of the session on each use and not stored, so the queries follow the company the session
// holds at that moment.
int TBalancoEstoque::Empresa() const
{
    return app::SessaoEmpresa().DadosEmpresa().EMPRESA;
}

// Chooses the count to work on: the open one if there is one, otherwise the latest closed one. The
// other methods call it after a change so that code, status and open flag agree with the database
// again.
void TBalancoEstoque::CarregarBalanco()
{
    auto procurar = [this](const QString& AStatus) {
        return EmTransacao(FBanco, [&](db::Transaction& t) {
            db::Query q(FBanco, t, SqlBalancoPorStatus);
            q.setInt(QStringLiteral("EMPRESA"), Empresa());
            q.setString(QStringLiteral("STATUS"), AStatus);
            q.open();
            const int codigo = q.eof() ? 0 : q.field(0).asInt();
            q.close();
            return codigo;
        });
    };
    const int aberto = procurar(Aberto);
    FBalancoAberto = aberto > 0;
    // An open count wins over a newer closed one: with 9 open and 12 closed, 9 is chosen. With no
    // count at all the code becomes 0 and the status FECHADO, and Cabecalho answers that code with
    // no header.
    FIDBalanco = FBalancoAberto ? aberto : procurar(Fechado);
    FStatusBalanco = FBalancoAberto ? Aberto : Fechado;
}

// Nothing is checked here: a code and status that do not belong together show up as an empty
// Cabecalho. FBalancoAberto keeps what CarregarBalanco last found, so it describes the company's
// open count and not the one selected here.
void TBalancoEstoque::SelecionarBalanco(int ACodigo, const QString& AStatus)
{
    FIDBalanco = ACodigo;
    FStatusBalanco = AStatus;
}

std::optional<TBalancoCabecalho> TBalancoEstoque::Cabecalho() const
{
    if (FIDBalanco <= 0)
        return std::nullopt;
    // The return type is written out because the lambda returns both nullopt and a header, which
    // the compiler could not reconcile by itself.
    return EmTransacao(FBanco, [&](db::Transaction& t) -> std::optional<TBalancoCabecalho> {
        db::Query q(FBanco, t, SqlCabecalho);
        q.setInt(QStringLiteral("CODIGO"), FIDBalanco);
        q.setInt(QStringLiteral("EMPRESA"), Empresa());
        q.setString(QStringLiteral("STATUS"), FStatusBalanco);
        q.open();
        if (q.eof())
            return std::nullopt;
        TBalancoCabecalho c;
        c.CODIGO = q.field(QStringLiteral("CODIGO")).asInt();
        c.FK_USUARIO = q.field(QStringLiteral("FK_USUARIO")).asInt();
        c.USUARIO = q.field(QStringLiteral("USUARIO")).asString();
        c.FK_EMPRESA = q.field(QStringLiteral("FK_EMPRESA")).asInt();
        c.STATUS = q.field(QStringLiteral("STATUS")).asString();
        c.TIPO = q.field(QStringLiteral("TIPO")).asString();
        c.DATA = q.field(QStringLiteral("DATA")).asDate();
        c.HORA = q.field(QStringLiteral("HORA")).asTime();
        // The closing date and time are null while a count is open, and a reversal sets them back
        // to null; the header's fields then keep their initial values.
        if (!q.field(QStringLiteral("DATA_FECHA")).isNull())
            c.DATA_FECHA = q.field(QStringLiteral("DATA_FECHA")).asDate();
        if (!q.field(QStringLiteral("HORA_FECHA")).isNull())
            c.HORA_FECHA = q.field(QStringLiteral("HORA_FECHA")).asTime();
        q.close();
        return c;
    });
}

// Starts a count of the given type unless the company already has one open. The type matters at
// the closing, where COMPLETO also brings in the products nobody counted.
TBalancoEstoque::TResultado TBalancoEstoque::NovoBalanco(const QString& ATipo)
{
    // Read again first, so that the answer comes from the database and not from a count selected
    // earlier on the screen.
    CarregarBalanco();
    if (FBalancoAberto)
        return TResultado::BalancoEmAndamento;
    // Date and time come from one reading of the clock; two readings around midnight could pair
    // one day's date with the other day's time.
    const QDateTime agora = QDateTime::currentDateTime();
    EmTransacao(FBanco, [&](db::Transaction& t) {
        // The check's result is not used, so a refusal has to come as an exception, which leaves
        // before the insert and rolls the transaction back.
        app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmBalancoEstoque"), QStringLiteral("INCLUIR"),
                                    QStringLiteral("iniciar um balanço"), QStringLiteral("Balanço de Estoque"));
        db::Query q(FBanco, t,
                    QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_USUARIO, FK_EMPRESA, DATA, HORA, STATUS, TIPO) "
                                   "VALUES (:USUARIO, :EMPRESA, :DATA, :HORA, 'ABERTO', :TIPO)"));
        q.setInt(QStringLiteral("USUARIO"), app::SessaoUsuario().UsuarioID());
        q.setInt(QStringLiteral("EMPRESA"), Empresa());
        q.setDate(QStringLiteral("DATA"), agora.date());
        // Rebuilt from hours, minutes and seconds to drop the milliseconds: 14:05:09.731 is stored
        // as 14:05:09.
        q.setTime(QStringLiteral("HORA"), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
        q.setString(QStringLiteral("TIPO"), ATipo);
        q.execute();
    });
    // The insert does not bring back the new code; this search finds the row by its open status
    // and makes it the current count.
    CarregarBalanco();
    return TResultado::Ok;
}

// Takes what follows the first asterisk, or the whole text when there is none: "3*parafuso" gives
// "parafuso", and "2*3*x" gives "3*x". The result is cut at 1000 characters.
QString TBalancoEstoque::TermoPesquisa(const QString& ATexto)
{
    const QString texto = ATexto.trimmed();
    const qsizetype asterisco = texto.indexOf(QLatin1Char('*'));
    const QString termo = asterisco >= 0 ? texto.mid(asterisco + 1).trimmed() : texto;
    return termo.left(1000);
}

// Accepts the digits 0 to 9 and no sign, separator or space. An empty text also passes, so an
// empty search uses the reference and barcode filter.
bool TBalancoEstoque::SomenteNumeros(const QString& ATexto)
{
    for (const QChar c : ATexto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A term made of digits is looked up in the reference and the barcodes, any other in the
// description and the reference. The term itself stays a parameter and is never joined to the SQL
// text.
QString TBalancoEstoque::SqlPesquisaProduto(bool ATermoNumerico)
{
    const QString filtro =
        ATermoNumerico
            ? QStringLiteral(" AND (PRO.ATIVO='SIM')  AND ((PRO.REFERENCIA LIKE :TERMO) OR (CB.COD_BARRAS LIKE :TERMO))")
            : QStringLiteral(" AND (PRO.ATIVO='SIM')  AND ((PRO.DESCRICAO LIKE :TERMO) OR (PRO.REFERENCIA LIKE :TERMO))");
    QString sql = SqlPesquisaBase;
    sql.replace(QStringLiteral("/*where*/"), filtro + QStringLiteral(" order by PRO.DESCRICAO"));
    return sql;
}

QList<TProdutoBalanco> TBalancoEstoque::PesquisarProdutos(const QString& ATexto) const
{
    const QString termo = TermoPesquisa(ATexto);
    return EmTransacao(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t, SqlPesquisaProduto(SomenteNumeros(termo)));
        q.setInt(QStringLiteral("EMP"), Empresa());
        // The wildcard goes at the end alone, so this finds values that begin with the term:
        // "para" matches "parafuso" but not "chave para".
        q.setString(QStringLiteral("TERMO"), termo + QLatin1Char('%'));
        QList<TProdutoBalanco> produtos;
        for (q.open(); !q.eof(); q.next()) {
            TProdutoBalanco p;
            p.CODIGO = q.field(QStringLiteral("CODIGO")).asInt();
            p.DESCRICAO = q.field(QStringLiteral("DESCRICAO")).asString();
            p.REFERENCIA = q.field(QStringLiteral("REFERENCIA")).asString();
            p.CODIGO_BARRA = q.field(QStringLiteral("CODIGO_BARRA")).asString();
            p.UNIDADE = q.field(QStringLiteral("UNIDADE")).asString();
            p.LOCAL_ESTOQUE = q.field(QStringLiteral("LOCAL_ESTOQUE")).asString();
            p.ESTOQUESALDO = q.field(QStringLiteral("ESTOQUESALDO")).asDouble();
            produtos << p;
        }
        q.close();
        return produtos;
    });
}

double TBalancoEstoque::QuantidadeContada(double AValor)
{
    // A weighed product is counted in fractions of its unit (0,350 kg); nothing typed counts one.
    const core::Currency contada = core::Currency::fromDouble(AValor);
    // Negative values are treated like zero: 0.35 stays 0.35, while 0 and -2 both count as 1.
    return contada > core::Currency() ? contada.toDouble() : 1.0;
}

// Adds a counted quantity to the product's item in the open count, creating the item the first
// time. The remembered state gives a quick refusal; the locked read inside the transaction is the
// one that decides.
TBalancoEstoque::TResultado TBalancoEstoque::LancarContagem(int AProduto, double AQuantidade)
{
    if (!FBalancoAberto || FIDBalanco <= 0)
        return TResultado::BalancoNaoAberto;
    const double quantidade = QuantidadeContada(AQuantidade);
    // A closing on another terminal holds the count's row: this entry waits for it and, once it
    // has closed the count, is refused (run again, it finds the count no longer open).
    return app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmBalancoEstoque"), QStringLiteral("ALTERAR"),
                                    QStringLiteral("lançar a contagem"), QStringLiteral("Balanço de Estoque"));
        // The count must still be open: another terminal may have closed or deleted it.
        db::Query cabecalho(FBanco, t,
                            QStringLiteral("SELECT CODIGO FROM BALANCO_ESTOQUE WHERE CODIGO = :CODIGO "
                                           "AND FK_EMPRESA = :EMPRESA AND STATUS = 'ABERTO' WITH LOCK"));
        cabecalho.setInt(QStringLiteral("CODIGO"), FIDBalanco);
        cabecalho.setInt(QStringLiteral("EMPRESA"), Empresa());
        cabecalho.open();
        const bool aberto = !cabecalho.eof();
        cabecalho.close();
        if (!aberto)
            return TResultado::BalancoNaoAberto;

        // Repeated entries add up: 10 and then 5 leave 15. QTD_ATUAL is not touched, because the
        // closing needs the balance as it was when the product was first counted.
        db::Query soma(FBanco, t,
                       QStringLiteral("UPDATE BALANCO_ESTOQUE_ITENS SET QTD_NOVO = COALESCE(QTD_NOVO, 0) + :QTD "
                                      "WHERE FK_BALANCO = :BALANCO AND FK_PRODUTO = :PRODUTO"));
        soma.setDouble(QStringLiteral("QTD"), quantidade);
        soma.setInt(QStringLiteral("BALANCO"), FIDBalanco);
        soma.setInt(QStringLiteral("PRODUTO"), AProduto);
        // No row changed means the product has no item yet. The count's row is locked by now, so
        // two terminals cannot both reach the insert for the same product at once.
        if (soma.execute() > 0)
            return TResultado::Ok;

        db::Query inclui(FBanco, t, SqlIncluiItem);
        inclui.setInt(QStringLiteral("BALANCO"), FIDBalanco);
        inclui.setInt(QStringLiteral("USUARIO"), app::SessaoUsuario().UsuarioID());
        inclui.setDouble(QStringLiteral("QTD"), quantidade);
        inclui.setInt(QStringLiteral("PRODUTO"), AProduto);
        inclui.setInt(QStringLiteral("EMPRESA"), Empresa());
        // The insert selects from the product table, so an unknown product, or one of another
        // company, inserts nothing and raises no database error by itself. The exception makes it
        // visible and undoes the transaction.
        if (inclui.execute() == 0)
            throw core::Error(QStringLiteral("Produto %1 não encontrado").arg(AProduto));
        return TResultado::Ok;
    });
}

// Closes the selected count and posts its differences to the stock. The type read here just
// chooses the description; the posting reads it again from the row it has already updated.
TBalancoEstoque::TResultado TBalancoEstoque::FinalizarBalanco(const TProgressoBalanco& AProgresso)
{
    const std::optional<TBalancoCabecalho> cabecalho = Cabecalho();
    if (!cabecalho)
        return TResultado::SemBalanco;
    if (cabecalho->STATUS != Aberto)
        return TResultado::BalancoNaoAberto;
    const bool completo = cabecalho->TIPO == QLatin1String("COMPLETO");
    const TResultado resultado = AtualizarEstoqueBalanco(
        cabecalho->CODIGO, Fechamento,
        completo ? QStringLiteral("Fechamento de Balanço Completo") : QStringLiteral("Fechamento de Balanço Básico"),
        AProgresso);
    // Reached when the posting returns, with or without items; an exception skips it and leaves
    // the remembered state as it was.
    CarregarBalanco();
    return resultado;
}

// Undoes a closing and puts the count back in the open status with its items kept, so it can be
// counted further and closed again.
TBalancoEstoque::TResultado TBalancoEstoque::EstornarBalanco(const TProgressoBalanco& AProgresso)
{
    const std::optional<TBalancoCabecalho> cabecalho = Cabecalho();
    if (!cabecalho)
        return TResultado::SemBalanco;
    if (cabecalho->STATUS != Fechado)
        return TResultado::BalancoNaoFechado;
    const TResultado resultado = AtualizarEstoqueBalanco(cabecalho->CODIGO, QStringLiteral("ESTORNO"),
                                                         QStringLiteral("Estorno de Balanço de Estoque"), AProgresso);
    CarregarBalanco();
    return resultado;
}

TBalancoEstoque::TResultado TBalancoEstoque::ExcluirBalanco()
{
    const std::optional<TBalancoCabecalho> cabecalho = Cabecalho();
    if (!cabecalho)
        return TResultado::SemBalanco;
    if (cabecalho->STATUS != Aberto)
        return TResultado::BalancoNaoAberto;
    EmTransacao(FBanco, [&](db::Transaction& t) {
        app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmBalancoEstoque"), QStringLiteral("EXCLUIR"),
                                    QStringLiteral("excluir o balanço"), QStringLiteral("Balanço de Estoque"));
        // The status is tested again in the statement, so a count closed on another terminal after
        // the header was read is not deleted.
        db::Query q(FBanco, t,
                    QStringLiteral("DELETE FROM BALANCO_ESTOQUE WHERE CODIGO = :CODIGO AND FK_EMPRESA = :EMPRESA "
                                   "AND STATUS = 'ABERTO'"));
        q.setInt(QStringLiteral("CODIGO"), cabecalho->CODIGO);
        q.setInt(QStringLiteral("EMPRESA"), Empresa());
        q.execute();
    });
    CarregarBalanco();
    return TResultado::Ok;
}

// Posts a closing or a reversal. Any operation other than FECHAMENTO takes the reversal's path:
// closed to open, with the amounts already posted taken back. An empty count is answered with
// SemItens, while a status that has changed or a failed movement raises TErroPostagemBalanco.
TBalancoEstoque::TResultado TBalancoEstoque::AtualizarEstoqueBalanco(int AIDBalanco, const QString& AOperacao,
                                                                     const QString& ADescricao,
                                                                     const TProgressoBalanco& AProgresso)
{
    const QString operacao = AOperacao.toUpper();
    const bool fechamento = operacao == Fechamento;
    QString documento;
    // These names are how a later run finds the movements of this count: SqlItens adds up those
    // whose document is BALANCO-FECHA-12 or BALANCO-ESTORNO-12 for count 12. Changing the format
    // would hide the movements already posted from a reversal.
    if (fechamento)
        documento = QStringLiteral("BALANCO-FECHA-%1").arg(AIDBalanco);
    else if (operacao == QLatin1String("ESTORNO"))
        documento = QStringLiteral("BALANCO-ESTORNO-%1").arg(AIDBalanco);
    else
        documento = QStringLiteral("BALANCO-%1-%2").arg(operacao).arg(AIDBalanco);

    const int usuario = app::SessaoUsuario().UsuarioID();
    const QString nomeUsuario = app::SessaoUsuario().NomeUsuario();
    TEstoqueController estoque(FBanco);

    // One transaction, the count's row first: its status changes before anything is read, so an
    // entry typed on another terminal meanwhile either went in before (and is read here, the
    // closing having waited for it) or waits for this one and is refused once the count is
    // closed. Never kept and left out of the stock.
    const auto postar = [&](db::Transaction& t) -> TResultado {
        // Read inside the work, so a repeated attempt records its own time, the same in the header
        // and in the movements' notes.
        const QDateTime momento = QDateTime::currentDateTime();
        {
            db::Query q(FBanco, t,
                        fechamento ? QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'FECHADO', DATA_FECHA = :DATA, "
                                                    "HORA_FECHA = :HORA WHERE CODIGO = :CODIGO AND STATUS = 'ABERTO'")
                                   : QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'ABERTO', DATA_FECHA = NULL, "
                                                    "HORA_FECHA = NULL WHERE CODIGO = :CODIGO AND STATUS = 'FECHADO'"));
            if (fechamento) {
                q.setDate(QStringLiteral("DATA"), momento.date());
                q.setTime(QStringLiteral("HORA"),
                          QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
            }
            q.setInt(QStringLiteral("CODIGO"), AIDBalanco);
            // The update matches just a row still in the expected status. Any other number of rows
            // than one means the count was closed, reopened or deleted meanwhile, and posting it
            // would move the stock twice or for nothing.
            if (q.execute() != 1)
                throw TErroPostagemBalanco(fechamento
                                               ? QStringLiteral("O balanço %1 não está mais em aberto.").arg(AIDBalanco)
                                               : QStringLiteral("O balanço %1 não está mais fechado.").arg(AIDBalanco));
        }
        if (fechamento) {
            // A complete count covers every active product of its company: those not counted, at 0.
            db::Query tipo(FBanco, t,
                           QStringLiteral("SELECT TIPO, FK_EMPRESA FROM BALANCO_ESTOQUE WHERE CODIGO = :CODIGO"));
            tipo.setInt(QStringLiteral("CODIGO"), AIDBalanco);
            tipo.open();
            const bool completo = !tipo.eof() && tipo.field(0).asString().trimmed() == QLatin1String("COMPLETO");
            const int empresa = tipo.eof() ? 0 : tipo.field(1).asInt();
            tipo.close();
            // These rows must be in place before the items are read below, or the uncounted
            // products would be left out of the posting.
            if (completo) {
                db::Query q(FBanco, t, SqlIncluiNaoContados);
                q.setInt(QStringLiteral("BALANCO"), AIDBalanco);
                q.setInt(QStringLiteral("USUARIO"), usuario);
                q.setInt(QStringLiteral("EMPRESA"), empresa);
                q.execute();
            }
        }

        // The list is loaded in full and the query closed before the first movement is posted.
        QList<TItemBalanco> itens;
        {
            db::Query q(FBanco, t, SqlItens);
            q.setInt(QStringLiteral("ID_BALANCO"), AIDBalanco);
            // Both documents are bound whichever operation runs, so LANCADO is the net of earlier
            // closings and reversals. A closing of -2 and its reversal of +2 give 0, and a second
            // closing brings it back to -2.
            q.setString(QStringLiteral("FECHA"), QStringLiteral("BALANCO-FECHA-%1").arg(AIDBalanco));
            q.setString(QStringLiteral("ESTORNO"), QStringLiteral("BALANCO-ESTORNO-%1").arg(AIDBalanco));
            for (q.open(); !q.eof(); q.next()) {
                TItemBalanco item;
                item.Produto = q.field(QStringLiteral("FK_PRODUTO")).asInt();
                item.Atual = q.field(QStringLiteral("QTD_ATUAL")).asCurrency();
                item.Novo = q.field(QStringLiteral("QTD_NOVO")).asCurrency();
                item.Lancado = q.field(QStringLiteral("LANCADO")).asCurrency();
                item.Custo = q.field(QStringLiteral("VLR_CUSTO")).asDouble();
                item.Referencia = q.field(QStringLiteral("REFERENCIA")).asString();
                item.Descricao = q.field(QStringLiteral("DESCRICAO")).asString();
                itens << item;
            }
            q.close();
        }
        // Tells a count without items apart from one whose items all match the books: the latter
        // goes on with an empty list of movements and ends as Ok.
        if (itens.isEmpty())
            return TResultado::SemItens;

        const QString agora = momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        // A closing moves each product by what the count found against the books at counting time
        // (counted less the figure when the product was first counted): what was sold, bought or
        // returned after that moment stands. A reversal takes back exactly what the count's closings
        // moved, whatever moved the product since.
        QList<TMovimentacaoEstoque> movimentos;
        for (const TItemBalanco& item : itens) {
            // With 10 in the books at counting time and 8 counted, the closing moves -2; if 3 were
            // sold since, the stock goes from 7 to 5, not to 8. The reversal then finds -2 in
            // LANCADO and moves +2.
            const core::Currency diferenca = fechamento ? item.Novo - item.Atual : -item.Lancado;
            if (diferenca == core::Currency())
                continue;
            TMovimentacaoEstoque m;
            m.ProdutoID = item.Produto;
            // The cost stored with the item when it entered the count, not the product's cost
            // today.
            m.ValorUnitario = item.Custo;
            m.Documento = documento;
            m.NumeroDocumento = QString::number(AIDBalanco);
            m.ReferenciaID = AIDBalanco;
            m.UsuarioID = usuario;
            m.OrigemMovimento = TOrigemMovimento::omInventario;
            m.SubtipoMovimento = TSubtipoMovimento::stInventario;
            // The sign becomes the movement type and the quantity is always positive: -2 is posted
            // as an exit of 2.
            m.TipoMovimento = diferenca > core::Currency() ? TTipoMovimento::tmEntrada : TTipoMovimento::tmSaida;
            m.Quantidade = (diferenca > core::Currency() ? diferenca : -diferenca).toDouble();
            if (fechamento)
                m.Observacao = QStringLiteral("%1 - Produto: %2 (%3) - Qtd na Contagem: %4 - Qtd Contada: %5 - "
                                              "Diferença: %6 - Usuario: %7 - Data: %8")
                                   .arg(ADescricao, item.Descricao, item.Referencia, Numero4(item.Atual),
                                        Numero4(item.Novo), Numero4(diferenca), nomeUsuario, agora);
            else
                m.Observacao = QStringLiteral("%1 - Produto: %2 (%3) - Qtd na Contagem: %4 - Qtd Contada: %5 - "
                                              "Diferença Estornada: %6 - Usuario: %7 - Data: %8")
                                   .arg(ADescricao, item.Descricao, item.Referencia, Numero4(item.Atual),
                                        Numero4(item.Novo), Numero4(diferenca), nomeUsuario, agora);
            movimentos << m;
        }

        // Counts movements, not items, since items without a difference were skipped. A repeated
        // attempt reports from 0 again.
        const int total = int(movimentos.size());
        if (AProgresso)
            AProgresso(0, total);
        try {
            // The movements join the transaction that changed the status, so a failure in one of
            // them undoes the status and the movements before it.
            estoque.MovimentarEstoque(movimentos, t, [&](int AFeitos) {
                if (AProgresso)
                    AProgresso(AFeitos, total);
            });
        } catch (const db::DatabaseError& erro) {
            // The conflict has to leave here as a DatabaseError: turned into a posting error it
            // would no longer be recognisable as a reason to repeat the work.
            if (erro.isLockConflict())
                throw; // run again, in a new transaction
            throw TErroPostagemBalanco(core::messageOf(erro));
        } catch (const std::exception& erro) {
            throw TErroPostagemBalanco(core::messageOf(erro));
        }
        return TResultado::Ok;
    };

    // Nothing to post leaves the count as it was: its status change is rolled back with the rest.
    try {
        return app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
            app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmBalancoEstoque"),
                                        fechamento ? QStringLiteral("ALTERAR") : QStringLiteral("EXCLUIR"),
                                        fechamento ? QStringLiteral("finalizar o balanço") : QStringLiteral("estornar o balanço"),
                                        QStringLiteral("Balanço de Estoque"));
            const TResultado r = postar(t);
            // A normal return would let the helper commit the new status, so the empty result
            // travels as an exception and is turned back into SemItens below.
            if (r == TResultado::SemItens)
                throw TSemItensBalanco();
            return r;
        });
    } catch (const TSemItensBalanco&) {
        return TResultado::SemItens;
    } catch (const TErroPostagemBalanco&) {
        // Already carries the message meant for the user, so it goes on unchanged.
        throw;
    } catch (const db::DatabaseError& erro) {
        // Covers database errors from the steps outside the inner try, such as the status update
        // and the reading of the items, and a lock conflict that the helper lets through.
        throw TErroPostagemBalanco(core::messageOf(erro));
    }
}

} // namespace tolv::masterdata
