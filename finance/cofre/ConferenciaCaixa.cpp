/*
 * Takes the money of a closed shift into the company's safe in two steps, with the rows in between
 * as the only state. Iniciar writes one waiting COFRE_MOVIMENTO line per species on the open safe
 * period; Confirmar checks those lines, marks the shift conferred and adds the counted cash to the
 * safe's balance, while Voltar deletes them instead. The object itself keeps just the database and
 * the user's context, so each call reads the shift and its lines again in its own transaction.
 * LerCaixa is the one source of the amounts for showing, writing and checking, which lets
 * Confirmar notice a shift that changed after its conference began.
 */
#include "finance/cofre/ConferenciaCaixa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <algorithm>
#include <utility>

namespace tolv::finance {

using core::Currency;

const QString TConferenciaCaixa::CofreFechado = QStringLiteral("Cofre está fechado: Abra o Cofre");
const QString TConferenciaCaixa::TituloCofre = QStringLiteral("Status do Cofre");

TConferenciaEmAndamento::TConferenciaEmAndamento(const QString& AMensagem) : core::Error(AMensagem) {}

namespace {

// One text for an unknown id, another company's shift, one not closed and one already conferred:
// LerCaixa returns nothing for each and does not tell them apart.
QString CaixaNaoAguarda(int ACaixa)
{
    return QStringLiteral("O caixa %1 não está aguardando conferência.").arg(ACaixa);
}

// The company's conference lines of shift ACaixa: no TIPO_MOVIMENTO, still waiting.
const QString LinhasDaConferencia = QStringLiteral(
    " FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA AND ID_EMPRESA = :ID_EMPRESA AND CONFERIDO = 'NAO' "
    "AND (TIPO_MOVIMENTO IS NULL OR TIPO_MOVIMENTO = '')");

// A conference line as the ownership and completeness checks read it.
struct TLinhaConferencia
{
    int Codigo = 0;
    QString Especie;
    // Rounded to the cent when read, a null taken as 0, because Confirmar compares it for equality
    // with the shift's present amount.
    Currency ValorCaixa;
    int Usuario = 0;
    QString Terminal;
    // Kept whole; Responsavel takes the user's name from its last part.
    QString Historico;
};

// Confirmar compares this list with LerCaixa's amounts by position, so the order by CODIGO has to
// be the order in which Iniciar inserted the lines. Nulls become empty texts or 0: a line without
// a user then counts as another's for any logged user whose id is not 0.
QList<TLinhaConferencia> LerLinhas(db::Transaction& t, int AEmpresa, int ACaixa)
{
    db::Query q(t.database(), t,
                QStringLiteral("SELECT CODIGO, ESPECIE, VALOR_CAIXA, ID_USUARIO, NOME_TERMINAL, HISTORICO")
                    + LinhasDaConferencia + QStringLiteral(" ORDER BY CODIGO"));
    q.setInt(QStringLiteral("ID_CAIXA"), ACaixa);
    q.setInt(QStringLiteral("ID_EMPRESA"), AEmpresa);
    QList<TLinhaConferencia> linhas;
    for (q.open(); !q.eof(); q.next()) {
        TLinhaConferencia l;
        l.Codigo = q.field(0).asInt();
        l.Especie = q.field(1).isNull() ? QString() : q.field(1).asString().trimmed();
        l.ValorCaixa = q.field(2).isNull() ? Currency() : q.field(2).asCurrency().rounded(2);
        l.Usuario = q.field(3).isNull() ? 0 : q.field(3).asInt();
        l.Terminal = q.field(4).isNull() ? QString() : q.field(4).asString().trimmed();
        l.Historico = q.field(5).isNull() ? QString() : q.field(5).asString();
        linhas << l;
    }
    return linhas;
}

// The conference is this user's on this terminal.
bool DaConferencia(const TLinhaConferencia& ALinha, const TContextoCaixa& AContexto)
{
    // Both sides are compared trimmed, as Iniciar writes the terminal name exactly as the context
    // holds it.
    return ALinha.Usuario == AContexto.UsuarioID && ALinha.Terminal == AContexto.Terminal.trimmed();
}

// Who holds a conference: the user's name as its history records it (its last part), else the
// user's code, and the terminal.
QString Responsavel(const TLinhaConferencia& ALinha)
{
    // Undoes the format Iniciar writes: "CONFERENCIA DE CAIXA Nº: 12 | <date> | GERENTE" gives
    // "GERENTE". A history without the separator comes back whole, and an empty one falls to the
    // user's code, as in "o usuário 7 no terminal (sem nome)".
    const QString nome = ALinha.Historico.section(QStringLiteral(" | "), -1).trimmed();
    return QStringLiteral("%1 no terminal %2")
        .arg(nome.isEmpty() ? QStringLiteral("o usuário %1").arg(ALinha.Usuario) : nome,
             ALinha.Terminal.isEmpty() ? QStringLiteral("(sem nome)") : ALinha.Terminal);
}

// The shift as the conference reads it.
struct TCaixaConferido
{
    QDate DataAbertura;
    // Only the amounts other than 0, in the fixed order DINHEIRO, CARTAO, CHEQUE, PRAZO; Iniciar
    // writes one line for each and Confirmar expects exactly that many.
    QList<TValorEspecie> Valores;
};

// The company's shift ACaixa with its species amounts; ATravar locks its row (a conference being
// started or confirmed elsewhere waits). Nothing when the company has no closed shift of that id
// waiting for the conference.
std::optional<TCaixaConferido> LerCaixa(db::Transaction& t, int AEmpresa, int ACaixa, bool ATravar)
{
    TCaixaConferido caixa;
    Currency abertura;
    {
        // The state is part of the search, so a shift conferred meanwhile is simply not found.
        // Callers that write ask for the lock and hold it until their transaction ends; Valores
        // only shows figures and does without it.
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT DATA_ABRE_CAIXA, VLR_ABRE_CAIXA, VLR_CAIXA_CARTAO, VLR_CAIXA_CHEQUE, "
                                   "VLR_CAIXA_PRAZO FROM CAIXA WHERE ID = :ID AND EMPRESA = :EMPRESA "
                                   "AND STATUS = 'FECHADO' AND CONFERIDO_COFRE = 'NAO'")
                        + (ATravar ? QStringLiteral(" WITH LOCK") : QString()));
        q.setInt(QStringLiteral("ID"), ACaixa);
        q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        q.open();
        if (q.eof())
            return std::nullopt;
        caixa.DataAbertura = q.field(0).asDate();
        abertura = q.field(1).asCurrency();
        // DINHEIRO must stay first: its amount is filled in below through index 0. PIX gets no
        // entry, so it never becomes a safe line: a shift with 100 in cash, 50 in cards and 30 in
        // PIX lists a total of 180 but yields lines for 150.
        caixa.Valores = {{QStringLiteral("DINHEIRO"), {}},
                         {QStringLiteral("CARTAO"), q.field(2).asCurrency().rounded(2)},
                         {QStringLiteral("CHEQUE"), q.field(3).asCurrency().rounded(2)},
                         {QStringLiteral("PRAZO"), q.field(4).asCurrency().rounded(2)}};
    }
    // The cash is computed from the opening balance and the shift's lines, read in this same
    // transaction: an opening of 100, cash sales of 250 and a withdrawal of 80 give 270. It is not
    // rounded here, unlike the other three, hence the rounding where Confirmar compares.
    caixa.Valores[0].Valor = TSaldoCaixa::SaldoDinheiro(abertura, TFechamentoCaixa::LerLinhas(t, ACaixa, AEmpresa).Linhas);
    // Every species the list shows a figure for: a drawer left short (cash below 0) is shown too,
    // so the difference is counted, not hidden.
    QList<TValorEspecie> mostradas;
    // Cash -20, cards 150 and nothing else leaves two entries. When all four are 0 the list is
    // empty: Iniciar then writes no line and still returns true, and Confirmar accepts the shift
    // with no lines and leaves the balance alone.
    for (const TValorEspecie& v : caixa.Valores)
        if (!v.Valor.isZero())
            mostradas.append(v);
    caixa.Valores = mostradas;
    return caixa;
}

} // namespace

TConferenciaCaixa::TConferenciaCaixa(db::Database& ABanco, TContextoCaixa AContexto)
    : FBanco(ABanco), FContexto(std::move(AContexto))
{
}

QString TConferenciaCaixa::SqlCaixasFechados()
{
    // "Vlr. Dinheiro" is the cash the conference takes: what the drawer held at closing, its float
    // included. "Vlr. Total Caixa" is the total of the columns beside it: that cash, the cards, the
    // cheques, the store credit and the PIX the shift took.
    const QString dinheiro = TGavetaCaixa::SqlSaldoDinheiro(QStringLiteral("C"));
    // The filter is the one LerCaixa applies, so a listed shift is one that Iniciar accepts while
    // its state holds. The single arg fills both places of %1, and the COALESCEs keep one empty
    // column from turning the whole total null.
    return QStringLiteral("SELECT C.ID, C.EMPRESA, C.DATA_ABRE_CAIXA, C.DATA_FECHA_CAIXA, C.VLR_ABRE_CAIXA, C.STATUS, "
                          "%1 AS VLR_CAIXA_DINHEIRO, C.VLR_CAIXA_CARTAO, C.VLR_CAIXA_CHEQUE, C.VLR_CAIXA_PRAZO, "
                          "C.VLR_CAIXA_PIX, %1 + COALESCE(C.VLR_CAIXA_CARTAO, 0) + COALESCE(C.VLR_CAIXA_CHEQUE, 0) "
                          "+ COALESCE(C.VLR_CAIXA_PRAZO, 0) + COALESCE(C.VLR_CAIXA_PIX, 0) AS VLR_TOTAL_CAIXA, "
                          "C.CONFERIDO_COFRE FROM CAIXA C WHERE C.EMPRESA = :EMPRESA "
                          "AND C.STATUS = 'FECHADO' AND C.CONFERIDO_COFRE = 'NAO' ORDER BY C.ID")
        .arg(dinheiro);
}

QString TConferenciaCaixa::SqlLinhasConferencia()
{
    // Wider than LinhasDaConferencia: without a condition on TIPO_MOVIMENTO, the shift's
    // withdrawal and supply lines come too, and LinhaEditavel tells which rows may be typed on.
    return QStringLiteral("SELECT * FROM COFRE_MOVIMENTO WHERE ID_EMPRESA = :ID_EMPRESA AND CONFERIDO = 'NAO' "
                          "ORDER BY ID_CAIXA, CODIGO");
}

QList<TValorEspecie> TConferenciaCaixa::Valores(int ACaixa) const
{
    // A look without a lock: the amounts may change before the conference starts, so Iniciar reads
    // them again instead of taking these.
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        const auto caixa = LerCaixa(t, FContexto.Empresa, ACaixa, false);
        if (!caixa)
            throw core::Error(CaixaNaoAguarda(ACaixa));
        return caixa->Valores;
    });
}

bool TConferenciaCaixa::Iniciar(int ACaixa, bool AAssumir)
{
    // The body may run again after a conflict, so all it computes lives inside the lambda and
    // starts afresh each time.
    return app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cofre, "ALTERAR", "conferir o caixa");
        int cofre = 0;
        {
            // The period found here is stored on every line, and Confirmar later credits the one
            // stored on the cash line, not whichever is open by then. This comes before the shift
            // is looked at, so a closed safe answers false even for a shift that is not waiting.
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT FIRST 1 CODIGO FROM COFRE WHERE ID_EMPRESA = :ID_EMPRESA "
                                       "AND STATUS = 'ABERTO' ORDER BY CODIGO"));
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            q.open();
            if (q.eof())
                return false;
            cofre = q.field(0).asInt();
        }
        // Locked before the lines are read, so that two terminals starting the same shift take
        // turns and the second sees the first one's lines.
        const auto caixa = LerCaixa(t, FContexto.Empresa, ACaixa, true);
        if (!caixa)
            throw core::Error(CaixaNaoAguarda(ACaixa));
        // A conference begun on another terminal (or by another user) is not wiped out unasked:
        // it is refused, or taken over when the manager chose to.
        for (const TLinhaConferencia& l : LerLinhas(t, FContexto.Empresa, ACaixa))
            if (!DaConferencia(l, FContexto) && !AAssumir)
                throw TConferenciaEmAndamento(
                    QStringLiteral("O caixa %1 está em conferência por %2.").arg(ACaixa).arg(Responsavel(l)));
        // Must precede the inserts: lines left from an earlier start, this terminal's own
        // included, would make more lines than species, and Confirmar would refuse the shift.
        app::TUtilitarios::SQLExcluirCaixaCofre(t, ACaixa, FContexto.Empresa);

        // The user's name has to stay the last part, after " | ", since Responsavel reads it from
        // there.
        const QString historico = QStringLiteral("CONFERENCIA DE CAIXA Nº: %1 | %2 | %3")
                                      .arg(QString::number(ACaixa), core::formatDate(caixa->DataAbertura),
                                           FContexto.NomeUsuario);
        for (const TValorEspecie& v : caixa->Valores) {
            // The parameter :CONFERIDO fills VL_CREDITO, the counted value; the column CONFERIDO
            // takes the literal 'NAO' that marks the line as waiting.
            db::Query q(FBanco, t,
                        QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, DATA_VENCIMENTO, "
                                       "HISTORICO, DC, ID_EMPRESA, ESPECIE, VL_CREDITO, VL_DEBITO, ID_CAIXA, CONFERIDO, "
                                       "DIFERENCA, VALOR_CAIXA, NOME_TERMINAL) VALUES (:ID_COFRE, :ID_USUARIO, :HOJE, :HOJE, "
                                       ":HISTORICO, 'CREDITO', :ID_EMPRESA, :ESPECIE, :CONFERIDO, 0, :ID_CAIXA, 'NAO', 0, "
                                       ":VALOR_CAIXA, :NOME_TERMINAL)"));
            q.setInt(QStringLiteral("ID_COFRE"), cofre);
            q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
            q.setDate(QStringLiteral("HOJE"), QDate::currentDate());
            q.setString(QStringLiteral("HISTORICO"), historico);
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            q.setString(QStringLiteral("ESPECIE"), v.Especie);
            q.setInt(QStringLiteral("ID_CAIXA"), ACaixa);
            q.setCurrency(QStringLiteral("VALOR_CAIXA"), v.Valor);
            // CARTAO at -30 is written as already counted at -30; CARTAO at 150, or DINHEIRO at
            // -20, starts at 0 until its count is typed.
            q.setCurrency(QStringLiteral("CONFERIDO"), Estorno(v.Especie, v.Valor) ? v.Valor : Currency());
            q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
            q.execute();
        }
        return true;
    });
}

void TConferenciaCaixa::Confirmar(int ACaixa, const QList<TValorConferido>& APendentes)
{
    app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        ExigirDireitoNaEscrita(t, TelaFinanceiro::Cofre, "ALTERAR", "confirmar a conferência do caixa");
        // The shift's row first (a conference started, taken over or dropped elsewhere waits), then
        // its conference as it stands now: this terminal's, whole, and holding every line typed on.
        const auto caixa = LerCaixa(t, FContexto.Empresa, ACaixa, true);
        if (!caixa)
            throw core::Error(CaixaNaoAguarda(ACaixa));
        const QList<TLinhaConferencia> atuais = LerLinhas(t, FContexto.Empresa, ACaixa);
        // Unlike Iniciar there is no way to take over here: one line of another user or terminal
        // stops the confirmation.
        for (const TLinhaConferencia& l : atuais)
            if (!DaConferencia(l, FContexto))
                throw TConferenciaEmAndamento(
                    QStringLiteral("A conferência do caixa %1 foi assumida por %2: nada foi confirmado aqui.")
                        .arg(ACaixa)
                        .arg(Responsavel(l)));
        const QString refazer =
            QStringLiteral("A conferência do caixa %1 não está mais completa neste terminal (outro terminal a "
                           "descartou ou o caixa mudou): nada foi confirmado. Confira o caixa de novo.")
                .arg(ACaixa);
        // The sizes are compared first, which also keeps the index of the loop below within both
        // lists.
        if (atuais.size() != caixa->Valores.size())
            throw TConferenciaEmAndamento(refazer);
        // Catches a shift whose figures moved after Iniciar: a card line written at 150.00 no
        // longer matches a shift now at 140.00, and the conference has to be done again.
        for (int i = 0; i < atuais.size(); ++i)
            if (atuais[i].Especie != caixa->Valores[i].Especie || atuais[i].ValorCaixa != caixa->Valores[i].Valor.rounded(2))
                throw TConferenciaEmAndamento(refazer);
        for (const TValorConferido& p : APendentes) {
            // A typed value whose line is gone must be refused here; the writing loop further down
            // skips a line it cannot find, and the value would be lost without a word.
            const bool daConferencia = std::any_of(atuais.cbegin(), atuais.cend(),
                                                   [&](const TLinhaConferencia& l) { return l.Codigo == p.Codigo; });
            if (!daConferencia)
                throw TConferenciaEmAndamento(refazer);
        }
        {
            // Has to follow LerCaixa, which finds only shifts still at 'NAO'. The count of rows is
            // checked so that anything but exactly one shift changed undoes the whole
            // confirmation.
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE CAIXA SET CONFERIDO_COFRE = 'SIM' WHERE ID = :ID AND EMPRESA = :EMPRESA "
                                       "AND STATUS = 'FECHADO' AND CONFERIDO_COFRE = 'NAO'"));
            q.setInt(QStringLiteral("ID"), ACaixa);
            q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
            if (q.execute() != 1)
                throw core::Error(CaixaNaoAguarda(ACaixa));
        }
        // A typed value goes to a waiting conference line of the company only.
        const QString linhaConferencia = QStringLiteral(" AND ID_EMPRESA = :ID_EMPRESA AND CONFERIDO = 'NAO' "
                                                        "AND (TIPO_MOVIMENTO IS NULL OR TIPO_MOVIMENTO = '')");
        for (const TValorConferido& p : APendentes) {
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT VALOR_CAIXA, ESPECIE FROM COFRE_MOVIMENTO WHERE CODIGO = :CODIGO")
                            + linhaConferencia);
            q.setInt(QStringLiteral("CODIGO"), p.Codigo);
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            q.open();
            // A value typed on a species given back is dropped, not refused: the line keeps the
            // amount Iniciar wrote.
            if (q.eof() || Estorno(q.field(1).asString(), q.field(0).asCurrency()))
                continue;
            // With 500.00 in the shift, a count of 480.00 stores a difference of 20.00 and one of
            // 510.00 stores -10.00.
            const auto diferenca = p.Conferido ? Diferenca(q.field(0).asVariant(), p.Conferido->toDouble()) : std::nullopt;
            db::Query u(FBanco, t,
                        QStringLiteral("UPDATE COFRE_MOVIMENTO SET VL_CREDITO = :CONFERIDO, DIFERENCA = :DIFERENCA "
                                       "WHERE CODIGO = :CODIGO"));
            // An emptied cell stores a null count and a difference of 0; the sum below reads that
            // null as 0.
            u.setParam(QStringLiteral("CONFERIDO"), p.Conferido ? QVariant(p.Conferido->toDouble()) : QVariant());
            u.setCurrency(QStringLiteral("DIFERENCA"), diferenca.value_or(Currency()));
            u.setInt(QStringLiteral("CODIGO"), p.Codigo);
            u.execute();
        }
        // The counted cash goes to the safe period its line was written on.
        int cofre = 0;
        Currency contado;
        {
            // Read after the typed values are written, so it covers them together with the counts
            // already on the lines, and before the lines turn 'SIM', because the condition finds
            // only those still at 'NAO'.
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT ID_COFRE, COALESCE(VL_CREDITO, 0), ESPECIE, VALOR_CAIXA "
                                       "FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA")
                            + linhaConferencia);
            q.setInt(QStringLiteral("ID_CAIXA"), ACaixa);
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            for (q.open(); !q.eof(); q.next()) {
                // Holds for every species, not just cash: a count of -5 raises the error, while a
                // card given back at -30 passes. The throw also undoes the shift's change to 'SIM'
                // made above.
                if (q.field(1).asCurrency() < Currency() && !Estorno(q.field(2).asString(), q.field(3).asCurrency()))
                    throw core::Error(QStringLiteral("O valor conferido não pode ser negativo."));
                // Only cash moves the safe's balance; cards, cheques and store credit remain as
                // records on their lines. Without a cash line the period stays 0 and so does the
                // sum, and the update below is skipped.
                if (q.field(2).asString() == QLatin1String("DINHEIRO")) {
                    cofre = q.field(0).asInt();
                    contado += q.field(1).asCurrency();
                }
            }
        }
        app::TUtilitarios::SQLUpdateCofreConferido(t, ACaixa, QStringLiteral("SIM"), FContexto.Empresa);
        contado = contado.rounded(2);
        // A cash count of 0, typed or left so, confirms the shift without touching the balance.
        if (contado > Currency())
            app::TUtilitarios::AtualizarSaldoCofre(t, cofre, Currency(), contado, QStringLiteral("DINHEIRO"), QString(),
                                                   FContexto.Empresa);
    });
}

void TConferenciaCaixa::Voltar(int ACaixa)
{
    if (ACaixa <= 0)
        return;
    app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        // Only this terminal's conference goes: one another terminal took over stays its own.
        db::Query q(FBanco, t,
                    QStringLiteral("DELETE") + LinhasDaConferencia
                        + QStringLiteral(" AND ID_USUARIO = :ID_USUARIO AND TRIM(COALESCE(NOME_TERMINAL, '')) = :TERMINAL"));
        q.setInt(QStringLiteral("ID_CAIXA"), ACaixa);
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
        q.setString(QStringLiteral("TERMINAL"), FContexto.Terminal.trimmed());
        q.execute();
    });
}

bool TConferenciaCaixa::Estorno(const QString& AEspecie, Currency AValorCaixa)
{
    // CARTAO at -30 is true; DINHEIRO at -30 and any species at 0 are false.
    return AEspecie.trimmed() != Especie::Dinheiro && AValorCaixa < Currency();
}

bool TConferenciaCaixa::LinhaEditavel(const QVariant& ATipoMovimento, const QVariant& AEspecie,
                                      const QVariant& AValorCaixa)
{
    // A null amount, which is also the default argument, skips this test, and the kind of movement
    // alone decides.
    if (!AValorCaixa.isNull() && Estorno(AEspecie.toString(), Currency::fromDouble(AValorCaixa.toDouble())))
        return false;
    return ATipoMovimento.isNull() || ATipoMovimento.toString().trimmed().isEmpty();
}

std::optional<Currency> TConferenciaCaixa::Diferenca(const QVariant& AValorCaixa, const QVariant& AConferido)
{
    if (AValorCaixa.isNull() || AConferido.isNull())
        return std::nullopt;
    // Positive when less was counted than the shift holds. A count of 0 is a real count and gives
    // the full amount, unlike an empty one. Both sides become Currency before the subtraction, so
    // it is not done on binary fractions.
    return (Currency::fromDouble(AValorCaixa.toDouble()) - Currency::fromDouble(AConferido.toDouble())).rounded(2);
}

QString TConferenciaCaixa::TextoConfirmacao(const QString& ANomeUsuario)
{
    return QStringLiteral("Atenção ") + ANomeUsuario + QStringLiteral("\r") + QStringLiteral("Está correto os valores conferido?")
           + QStringLiteral("\r") + QStringLiteral("Tem certeza que deseja confirmar essa operação?");
}

} // namespace tolv::finance
