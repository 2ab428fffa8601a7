/*
 * Works out which cash drawer pays back an undone sale, and whether its cash is enough. Cash the
 * sale left in open shifts comes out of those shifts; what closed shifts received is given back
 * from the terminal's open shift, or recorded as a debt that DevolverPendentes settles later.
 * ConferirEstornoVenda refuses when cash is short, while CobrirEstornoVenda books a supply for the
 * gap. The state is in the database: both rely on the sale's lines in CAIXA_MOVIMENTO still
 * counting, so they must run before those lines are marked as reversed. Shifts are locked before
 * their balance is read for a write.
 */
#include "finance/caixa/GavetaCaixa.h"

#include "app/banco/LeituraTravada.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/VendasCaixa.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <QList>
#include <QStringList>

#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

const QString Quebra = QStringLiteral("\r\n");

// The cash of sale AIDVenda that counts in each open shift (its own lines; a give-back of a closed
// shift's cash is not the sale's cash of that shift).
QList<std::pair<int, Currency>> DinheiroDaVenda(db::Transaction& t, int AIDVenda)
{
    QList<std::pair<int, Currency>> saidas;
    // Credits less debits give the net cash: 100 received and 20 of change count as 80. IS
    // DISTINCT FROM keeps lines whose type is null, which a plain <> would drop.
    db::Query q(t.database(), t,
                QStringLiteral("SELECT M.ID_CAIXA, SUM(M.VLR_CREDITO - M.VLR_DEBITO) FROM CAIXA_MOVIMENTO M "
                               "JOIN CAIXA C ON C.ID = M.ID_CAIXA WHERE M.ID_VENDA = :ID_VENDA AND M.ESPECIE = "
                               "'DINHEIRO' AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO' "
                               "AND M.TIPO_MOVIMENTO IS DISTINCT FROM :DEVOLUCAO AND C.STATUS = 'ABERTO' "
                               "GROUP BY M.ID_CAIXA"));
    q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
    q.setString(QStringLiteral("DEVOLUCAO"), TipoMovimento::EstornoVenda);
    for (q.open(); !q.eof(); q.next())
        saidas.append({q.field(0).asInt(), q.field(1).asCurrency()});
    return saidas;
}

// The species a closed shift's payment of a cancelled sale is given back in: money and what stands
// for it (cards, PIX, cheques); store credit is no money received, its titles are cancelled.
const QString EspeciesDevolvidas = QStringLiteral("'DINHEIRO', 'C-DEBITO', 'C-CREDITO', 'CHEQUE', 'PIX'");

// What sale AIDVenda received in shifts closed since and was not yet given back, by species, and
// the first of those shifts.
struct TRecebidoFechado
{
    QList<std::pair<QString, Currency>> Especies;
    // Stays 0 while nothing is left to give back.
    int Caixa = 0;

    // Zero when no cash is left to give back. The query groups by species, so there is one entry
    // for cash at most.
    Currency Dinheiro() const
    {
        for (const auto& [especie, valor] : Especies)
            if (especie == Especie::Dinheiro)
                return valor;
        return {};
    }
    // What is given back without taking cash from a drawer.
    QList<std::pair<QString, Currency>> Outros() const
    {
        QList<std::pair<QString, Currency>> outros;
        for (const auto& e : Especies)
            if (e.first != Especie::Dinheiro)
                outros.append(e);
        return outros;
    }
};

TRecebidoFechado RecebidoEmCaixaFechado(db::Transaction& t, int AIDVenda)
{
    TRecebidoFechado r;
    // Per species: what shifts not open received, less what give-back lines already returned, in
    // whatever shift those lines are. With 100 received in closed shift 7 and a give-back of 100
    // in shift 9, the result is 0. This subtraction is what keeps a second run from paying the
    // customer twice.
    db::Query q(t.database(), t,
                QStringLiteral("SELECT M.ESPECIE, COALESCE(SUM(IIF(M.TIPO_MOVIMENTO IS DISTINCT FROM :DEVOLUCAO AND "
                               "C.STATUS <> 'ABERTO', M.VLR_CREDITO - M.VLR_DEBITO, 0)), 0) - COALESCE(SUM(IIF("
                               "M.TIPO_MOVIMENTO = :DEVOLUCAO, M.VLR_DEBITO - M.VLR_CREDITO, 0)), 0), MIN(IIF("
                               "M.TIPO_MOVIMENTO IS DISTINCT FROM :DEVOLUCAO AND C.STATUS <> 'ABERTO', C.ID, NULL)) "
                               "FROM CAIXA_MOVIMENTO M JOIN CAIXA C ON C.ID = M.ID_CAIXA WHERE M.ID_VENDA = :ID_VENDA "
                               "AND M.ESPECIE IN (%1) AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO' "
                               "GROUP BY M.ESPECIE ORDER BY M.ESPECIE")
                    .arg(EspeciesDevolvidas));
    q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
    q.setString(QStringLiteral("DEVOLUCAO"), TipoMovimento::EstornoVenda);
    for (q.open(); !q.eof(); q.next()) {
        // Rounded to cents before the test, so a leftover below half a cent does not count as
        // owed. Species already given back in full are dropped, so an empty list means that
        // nothing is owed.
        const Currency valor = q.field(1).asCurrency().rounded(2);
        if (valor <= Currency())
            continue;
        r.Especies.append({q.field(0).asString().trimmed(), valor});
        const int caixa = q.field(2).isNull() ? 0 : q.field(2).asInt();
        // The first shift is the one with the lowest id among the species still owed.
        if (caixa > 0 && (r.Caixa == 0 || caixa < r.Caixa))
            r.Caixa = caixa;
    }
    return r;
}

// The cash of it alone, and the first closed shift that received the sale's payment.
struct TDinheiroFechado
{
    Currency Valor;
    int Caixa = 0;
};

TDinheiroFechado DinheiroDeCaixaFechado(db::Transaction& t, int AIDVenda)
{
    const TRecebidoFechado recebido = RecebidoEmCaixaFechado(t, AIDVenda);
    return {recebido.Dinheiro(), recebido.Caixa};
}

// How sale AIDVenda was undone, in words: "denegada" for an NF-e SEFAZ denied, else "cancelada".
QString Desfeita(db::Transaction& t, int AIDVenda)
{
    // NFeDenegada supplies a condition written for the alias V. A row comes back only when the
    // sale meets it; otherwise the word is "cancelada".
    db::Query q(t.database(), t,
                QStringLiteral("SELECT 1 FROM VENDAS V WHERE V.CODIGO = :ID_VENDA AND ")
                    + TVendasCaixa::NFeDenegada(QStringLiteral("V")));
    q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
    q.open();
    return q.eof() ? QStringLiteral("cancelada") : QStringLiteral("denegada");
}

void TravarCaixa(db::Transaction& t, int AIdCaixa)
{
    // WITH LOCK holds the shift's row until the transaction ends, so another transaction that
    // locks it or updates it cannot slip in between the balance read and the write.
    db::Query trava(t.database(), t, QStringLiteral("SELECT ID FROM CAIXA WHERE ID = :ID_CAIXA WITH LOCK"));
    trava.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
    app::AbrirTravando(trava);
}

// The shift that gives a sale's cash back, with how much: its open shifts' own cash of the sale,
// and the cash received in shifts closed since on the open shift of the user on this terminal.
// Raises TDevolucaoSemCaixa when what closed shifts received (cash, cards, PIX, cheques) has no
// open shift to leave.
QList<std::pair<int, Currency>> SaidasDoEstorno(db::Transaction& t, int AIDVenda, const TContextoCaixa& AContexto)
{
    QList<std::pair<int, Currency>> saidas = DinheiroDaVenda(t, AIDVenda);
    const TRecebidoFechado fechado = RecebidoEmCaixaFechado(t, AIDVenda);
    // With nothing owed from closed shifts, the terminal needs no open shift of its own.
    if (fechado.Especies.isEmpty())
        return saidas;
    const int caixa = TGavetaCaixa::CaixaDoTerminal(t, AContexto);
    if (caixa <= 0) {
        // The total takes in every species, not just cash: a sale paid only by card in a closed
        // shift also needs an open shift to carry its reversal.
        Currency total;
        for (const auto& e : fechado.Especies)
            total += e.second;
        throw TDevolucaoSemCaixa(fechado.Caixa, total);
    }
    // Only cash leaves a drawer. The other species are booked by DevolverDeCaixaFechado and ask
    // for no balance here.
    const Currency dinheiro = fechado.Dinheiro();
    if (dinheiro <= Currency())
        return saidas;
    // Both amounts go into one entry when the terminal's shift also holds cash of the sale,
    // because the callers check each entry against the balance on its own. With 30 of its own and
    // 50 from a closed shift, the entry is 80; against a balance of 60, separate entries of 30 and
    // 50 would both pass.
    for (auto& [id, valor] : saidas)
        if (id == caixa) {
            valor += dinheiro;
            return saidas;
        }
    saidas.append({caixa, dinheiro});
    return saidas;
}

// The words for a species given back.
QString NomeEspecie(const QString& AEspecie)
{
    // A species that matches none of the tests is worded as cash.
    if (AEspecie == Especie::CartaoDebito)
        return QStringLiteral("cartão de débito");
    if (AEspecie == Especie::CartaoCredito)
        return QStringLiteral("cartão de crédito");
    if (AEspecie == Especie::Cheque)
        return QStringLiteral("cheque");
    if (AEspecie == Especie::Pix)
        return QStringLiteral("PIX");
    return QStringLiteral("dinheiro");
}

QString ListaEspecies(const QList<std::pair<QString, Currency>>& AEspecies)
{
    QStringList partes;
    // The two-argument arg fills both places in one pass, so a percent sign in a value cannot be
    // taken for a place marker. A list reads like "R$ 20,00 em cheque, R$ 50,00 em PIX".
    for (const auto& [especie, valor] : AEspecies)
        partes << QStringLiteral("R$ %1 em %2").arg(valor.formatBR(2), NomeEspecie(especie));
    return partes.join(QStringLiteral(", "));
}

} // namespace

// The balance and the value are kept beside the text, so a handler can use the amounts without
// reading them out of the message.
TSaldoInsuficienteCaixa::TSaldoInsuficienteCaixa(Currency ASaldo, Currency AValor)
    : core::Error(Texto(ASaldo, AValor)), Saldo(ASaldo), Valor(AValor)
{
}

// The final balance is computed here: a balance of 50 and a withdrawal of 80 show -30. The text
// calls it negative without a test, so it suits only values above the balance.
QString TSaldoInsuficienteCaixa::Texto(Currency ASaldo, Currency AValor)
{
    return QStringLiteral("❌ SALDO INSUFICIENTE!") + Quebra + Quebra + QStringLiteral("💰 Saldo Atual: R$ ")
           + ASaldo.formatBR(2) + Quebra + QStringLiteral("💸 Valor da Sangria: R$ ") + AValor.formatBR(2) + Quebra
           + QStringLiteral("⚠️  Saldo Final: R$ ") + (ASaldo - AValor).formatBR(2) + QStringLiteral(" (NEGATIVO)")
           + Quebra + Quebra + QStringLiteral("🚫 Não é possível realizar sangria com saldo negativo.");
}

// For derived errors that bring their own text but are still caught as a shortage.
TSaldoInsuficienteCaixa::TSaldoInsuficienteCaixa(const QString& ATexto, Currency ASaldo, Currency AValor)
    : core::Error(ATexto), Saldo(ASaldo), Valor(AValor)
{
}

// Reports a balance of zero, as there is no open shift to take the money from. Being a
// TSaldoInsuficienteCaixa, it is also caught by handlers of that type, so a handler of its own
// must come before theirs.
TDevolucaoSemCaixa::TDevolucaoSemCaixa(int ACaixaFechado, Currency AValor)
    : TSaldoInsuficienteCaixa(Texto(ACaixaFechado, AValor), Currency(), AValor)
{
}

QString TDevolucaoSemCaixa::Texto(int ACaixaFechado, Currency AValor)
{
    // The marker %3 becomes a blank line; the letter A right after it begins the next sentence.
    return QStringLiteral("O pagamento desta venda (R$ %1) foi recebido no caixa %2, que já foi fechado: o que o caixa "
                          "fechado contou não muda mais.%3A devolução ao cliente sai de um caixa aberto: abra o caixa "
                          "neste terminal e cancele a venda novamente.")
        .arg(AValor.formatBR(2))
        .arg(ACaixaFechado)
        .arg(Quebra + Quebra);
}

int TGavetaCaixa::CaixaDoTerminal(db::Transaction& t, const TContextoCaixa& AContexto)
{
    const std::optional<int> caixa = AContexto.CaixaDoTerminal(t);
    // The shift found is checked again, under lock where the transaction writes, to be sure it is
    // still open. CaixaQueRecebe calls back here only for a context with a positive UsuarioID, so
    // it is given an empty one to end at the status check.
    return caixa ? CaixaQueRecebe(t, *caixa, {}) : 0;
}

// Prefers the sale's own shift while it is open and falls back to the terminal's open shift.
// Answers 0 when neither will do, or when the first fails and the context has no user.
int TGavetaCaixa::CaixaQueRecebe(db::Transaction& t, int ACaixaDaVenda, const TContextoCaixa& AContexto)
{
    if (ACaixaDaVenda > 0) {
        // A writing transaction locks the row, so the shift cannot be closed between this check
        // and the lines written to it. A read-only one cannot take the lock and gets the status as
        // it stands.
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT ID, STATUS FROM CAIXA WHERE ID = :ID_CAIXA%1")
                        .arg(t.options().readOnly ? QString() : QStringLiteral(" WITH LOCK")));
        q.setInt(QStringLiteral("ID_CAIXA"), ACaixaDaVenda);
        if (t.options().readOnly)
            q.open();
        else
            app::AbrirTravando(q);
        if (!q.eof() && q.field(1).asString().trimmed() == QLatin1String("ABERTO"))
            return ACaixaDaVenda;
    }
    if (AContexto.UsuarioID <= 0)
        return 0;
    return CaixaDoTerminal(t, AContexto);
}

// Computes the balance from the shift's lines through the same classes the closing uses, instead
// of reading the stored totals of CAIXA. A shift that does not exist has a balance of zero.
Currency TGavetaCaixa::SaldoDinheiro(db::Transaction& t, int AIdCaixa)
{
    int empresa = 0;
    {
        db::Query q(t.database(), t, QStringLiteral("SELECT EMPRESA FROM CAIXA WHERE ID = :ID_CAIXA"));
        q.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
        q.open();
        if (q.eof())
            return {};
        empresa = q.field(0).asInt();
    }
    const TLinhasCaixa caixa = TFechamentoCaixa::LerLinhas(t, AIdCaixa, empresa);
    return TSaldoCaixa::SaldoDinheiro(caixa.SaldoInicial, caixa.Linhas);
}

// Returns quietly when the drawer can pay and raises TSaldoInsuficienteCaixa when it cannot. A
// value of zero or less passes without locking or reading anything.
void TGavetaCaixa::ConferirSaida(db::Transaction& t, int AIdCaixa, Currency AValor)
{
    if (AValor <= Currency())
        return;
    // The lock comes before the balance, or two withdrawals at once could both count the same
    // cash. In a read-only transaction the answer is only a preview.
    if (!t.options().readOnly)
        TravarCaixa(t, AIdCaixa);
    const Currency saldo = SaldoDinheiro(t, AIdCaixa);
    const Currency valor = AValor.rounded(2);
    // Emptying the drawer is allowed: 80 out of 80 leaves 0 and passes, 80.01 does not.
    if (saldo - valor < Currency())
        throw TSaldoInsuficienteCaixa(saldo, valor);
}


// Makes sure the drawers can pay the sale back, and never refuses for lack of cash. It debits only
// what closed shifts received, through DevolverDeCaixaFechado; for the open shifts' own cash it
// books just the missing part as a supply, and leaves the sale's own lines alone. The result tells
// the operator what to hand over, what was short and what stays owed.
TDevolucaoVenda TGavetaCaixa::CobrirEstornoVenda(db::Transaction& t, int AIDVenda, int AIdUsuario,
                                                 const QString& AHistorico, const TContextoCaixa& AContexto)
{
    TDevolucaoVenda devolucao;
    QList<std::pair<int, Currency>> saidas;
    try {
        saidas = SaidasDoEstorno(t, AIDVenda, AContexto);
    } catch (const TDevolucaoSemCaixa&) {
        // No open shift here to give a closed shift's payment back from: the open shifts' own cash
        // leaves now; the closed shift keeps its lines, and this terminal owes that payment until
        // its next opening.
        saidas = DinheiroDaVenda(t, AIDVenda);
        const TRecebidoFechado fechado = RecebidoEmCaixaFechado(t, AIDVenda);
        devolucao.Pendente = fechado.Dinheiro();
        devolucao.PendenteOutros = fechado.Outros();
        devolucao.CaixaFechado = fechado.Caixa;
        // MATCHING on the sale keeps one debt per sale: a repeated call updates the row instead of
        // adding another. No amount is stored, as DevolverPendentes works it out again from the
        // lines.
        db::Query q(t.database(), t,
                    QStringLiteral("UPDATE OR INSERT INTO CAIXA_DEVOLUCAO_PENDENTE (ID_VENDA, EMPRESA, NOME_TERMINAL, "
                                   "ID_USUARIO) VALUES (:ID_VENDA, :EMPRESA, :NOME_TERMINAL, :ID_USUARIO) "
                                   "MATCHING (ID_VENDA)"));
        q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
        q.setInt(QStringLiteral("EMPRESA"), AContexto.Empresa);
        q.setString(QStringLiteral("NOME_TERMINAL"), AContexto.Terminal);
        q.setInt(QStringLiteral("ID_USUARIO"), AContexto.UsuarioID);
        q.execute();
    }
    for (const auto& [caixa, dinheiro] : saidas) {
        const Currency valor = dinheiro.rounded(2);
        if (valor <= Currency())
            continue;
        devolucao.Saidas.append({caixa, valor});
        // Locked before the balance is read, so the shortage computed below still holds when the
        // supply is written.
        TravarCaixa(t, caixa);
        const Currency saldo = SaldoDinheiro(t, caixa);
        if (saldo >= valor)
            continue;
        // Only the shortage is supplied: a balance of 30 for a give-back of 80 needs 50. A balance
        // of zero or below asks for the full 80, so an old negative balance is not made good here.
        const Currency falta = saldo > Currency() ? valor - saldo : valor;
        {
            // The shift's stored totals and the line inserted below must move together: the totals
            // are kept on CAIXA, while SaldoDinheiro counts the line.
            db::Query q(t.database(), t,
                        QStringLiteral("UPDATE CAIXA SET VLR_SUPRIMENTO = COALESCE(VLR_SUPRIMENTO, 0) + :VALOR, "
                                       "QTD_SUPRIMENTOS = COALESCE(QTD_SUPRIMENTOS, 0) + 1, "
                                       "VLR_CAIXA_DINHEIRO = COALESCE(VLR_CAIXA_DINHEIRO, 0) + :VALOR WHERE ID = :ID_CAIXA"));
            q.setCurrency(QStringLiteral("VALOR"), falta);
            q.setInt(QStringLiteral("ID_CAIXA"), caixa);
            q.execute();
        }
        // INSERT from SELECT copies company and terminal from the shift itself, not from the
        // session. The line carries no ID_VENDA, so the queries on the sale's lines do not take
        // this supply for part of its payment.
        db::Query q(t.database(), t,
                    QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                                   "HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, ESTORNADO, STATUS_MOVIMENTO, "
                                   "ID_USUARIO, ESPECIE, NOME_TERMINAL, OBSERVACOES) SELECT ID, EMPRESA, CURRENT_DATE, "
                                   "CURRENT_TIME, :TIPO, :HISTORICO, :DC, :VALOR, 0, 'SIM', 'NAO', 'ATIVO', :ID_USUARIO, "
                                   "'DINHEIRO', NOME_TERMINAL, :OBSERVACOES FROM CAIXA WHERE ID = :ID_CAIXA"));
        q.setString(QStringLiteral("TIPO"), TipoMovimento::Suprimento);
        q.setString(QStringLiteral("HISTORICO"), AHistorico.left(250));
        q.setString(QStringLiteral("DC"), DC::Credito);
        q.setCurrency(QStringLiteral("VALOR"), falta);
        q.setInt(QStringLiteral("ID_USUARIO"), AIdUsuario);
        q.setString(QStringLiteral("OBSERVACOES"),
                    QStringLiteral("Devolução de venda cancelada além do dinheiro do caixa"));
        q.setInt(QStringLiteral("ID_CAIXA"), caixa);
        q.execute();
        devolucao.Devido += falta;
    }
    {
        // Read before DevolverDeCaixaFechado writes its lines: afterwards the same query would
        // find nothing left to give back.
        const TRecebidoFechado fechado = RecebidoEmCaixaFechado(t, AIDVenda);
        devolucao.Outros = fechado.Outros();
        // Keeps the shift noted with the debt when this read finds none.
        devolucao.CaixaFechado = fechado.Caixa > 0 ? fechado.Caixa : devolucao.CaixaFechado;
    }
    // A result of zero means that nothing was owed or that no shift is open here. In the second
    // case the other species are already in PendenteOutros, so Outros is cleared and the text does
    // not report them as booked as well.
    devolucao.CaixaOutros = DevolverDeCaixaFechado(t, AIDVenda, AContexto) > Currency() ? CaixaDoTerminal(t, AContexto) : 0;
    if (devolucao.CaixaOutros <= 0)
        devolucao.Outros.clear();
    return devolucao;
}

// Settles the debts of this terminal and company, reporting one entry per sale that still had
// something to give back. Call it once the terminal has its open shift: without one,
// CobrirEstornoVenda would record the debt again. Deletion and give-back share the caller's
// transaction, so a rollback brings the debt back.
QList<TDevolucaoPendente> TGavetaCaixa::DevolverPendentes(db::Transaction& t, const TContextoCaixa& AContexto)
{
    QList<std::pair<int, bool>> vendas; // the sale, handed back before a restore
    {
        // The list is read to its end before the loop starts deleting from the same table.
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT ID_VENDA, DEVOLVIDA_ANTES FROM CAIXA_DEVOLUCAO_PENDENTE WHERE EMPRESA = :EMPRESA "
                                   "AND NOME_TERMINAL = :NOME_TERMINAL ORDER BY ID_VENDA"));
        q.setInt(QStringLiteral("EMPRESA"), AContexto.Empresa);
        q.setString(QStringLiteral("NOME_TERMINAL"), AContexto.Terminal);
        for (q.open(); !q.eof(); q.next())
            vendas.append({q.field(0).asInt(), q.field(1).asString().trimmed() == QLatin1String("SIM")});
    }
    QList<TDevolucaoPendente> devolvidas;
    for (const auto& [venda, devolvidaAntes] : vendas) {
        // Taken once: an opening of this terminal at the same moment finds it gone.
        db::Query apaga(t.database(), t, QStringLiteral("DELETE FROM CAIXA_DEVOLUCAO_PENDENTE WHERE ID_VENDA = :ID_VENDA"));
        apaga.setInt(QStringLiteral("ID_VENDA"), venda);
        if (apaga.execute() <= 0)
            continue;
        const TRecebidoFechado recebido = RecebidoEmCaixaFechado(t, venda);
        // The debt is gone by now even if nothing remains to be given back; such a sale is not
        // reported.
        if (recebido.Especies.isEmpty())
            continue;
        // recebido has to be read before this call, which books the give-back and so brings the
        // amounts still owed down to zero.
        const TDevolucaoVenda devolucao = CobrirEstornoVenda(
            t, venda, AContexto.UsuarioID,
            QStringLiteral("Venda %1 %2: devolução pendente além do dinheiro do caixa").arg(venda).arg(Desfeita(t, venda)),
            AContexto);
        devolvidas.append({venda, recebido.Dinheiro(), recebido.Outros(), devolucao.Devido, Desfeita(t, venda),
                           devolvidaAntes});
    }
    return devolvidas;
}

// Marks only a debt already recorded, so it has to follow the CobrirEstornoVenda that recorded it.
// For a sale without one, it changes nothing.
void TGavetaCaixa::MarcarDevolvidaAntes(db::Transaction& t, int AIDVenda)
{
    db::Query q(t.database(), t,
                QStringLiteral("UPDATE CAIXA_DEVOLUCAO_PENDENTE SET DEVOLVIDA_ANTES = 'SIM' WHERE ID_VENDA = :ID_VENDA"));
    q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
    q.execute();
}

// Builds the message for what DevolverPendentes returned, and is empty for an empty list. Sales
// already paid back before a restore go into a list of their own, so the operator does not pay
// them again.
QString TGavetaCaixa::TextoPendentes(const QList<TDevolucaoPendente>& ADevolucoes)
{
    if (ADevolucoes.isEmpty())
        return {};
    Currency total;
    Currency devido;
    QStringList linhas;
    QStringList outras;
    QStringList desfeitas; // "cancelada", "denegada": how the sales were undone, each once
    QStringList antes;     // handed back before a restore
    for (const TDevolucaoPendente& d : ADevolucoes) {
        // Noted before the split below, so the opening sentence covers both groups of sales.
        if (!desfeitas.contains(d.Desfeita))
            desfeitas << d.Desfeita;
        // The continue below keeps these amounts out of total and devido: with 30 to hand over now
        // and 20 handed over before, the text asks for 30.
        if (d.DevolvidaAntes) {
            QStringList especies;
            if (d.Valor > Currency())
                especies << QStringLiteral("R$ %1 em dinheiro").arg(d.Valor.formatBR(2));
            if (!d.Outros.isEmpty())
                especies << ListaEspecies(d.Outros);
            if (!especies.isEmpty())
                antes << QStringLiteral("Venda %1 (%2): %3").arg(d.Venda).arg(d.Desfeita, especies.join(QStringLiteral(", ")));
            continue;
        }
        total += d.Valor;
        devido += d.Devido;
        if (d.Valor > Currency())
            linhas << QStringLiteral("Venda %1 (%2): R$ %3").arg(d.Venda).arg(d.Desfeita, d.Valor.formatBR(2));
        if (!d.Outros.isEmpty())
            outras << QStringLiteral("Venda %1 (%2): %3").arg(d.Venda).arg(d.Desfeita, ListaEspecies(d.Outros));
    }
    // Sorted so the wording does not depend on the order of the sales: with both kinds it reads
    // "canceladas e denegadas".
    std::sort(desfeitas.begin(), desfeitas.end());
    QStringList plural;
    for (const QString& d : desfeitas)
        plural << d + QLatin1Char('s');
    QString texto = QStringLiteral("Este terminal devia a devolução de vendas %1 sem caixa aberto. Ela foi "
                                   "lançada neste caixa agora:")
                        .arg(plural.join(QStringLiteral(" e ")));
    if (!linhas.isEmpty())
        texto += Quebra + linhas.join(Quebra) + Quebra + Quebra
                 + QStringLiteral("Entregue R$ %1 aos clientes, tirados desta gaveta.").arg(total.formatBR(2));
    if (devido > Currency())
        texto += Quebra + Quebra + TextoDevido(devido);
    if (!outras.isEmpty())
        texto += Quebra + Quebra + QStringLiteral("Estorne aos clientes, pela forma em que pagaram:") + Quebra
                 + outras.join(Quebra);
    if (!antes.isEmpty())
        texto += Quebra + Quebra
                 + QStringLiteral("Já devolvidos aos clientes quando as vendas foram canceladas na SEFAZ, antes da "
                                  "restauração do backup (lançados agora só nos livros). NÃO devolva de novo:")
                 + Quebra + antes.join(Quebra);
    return texto;
}

QString TGavetaCaixa::TextoPendente(int ACaixaFechado, Currency AValor)
{
    // arg replaces every %1 at once, so the amount is passed a single time for both places.
    return QStringLiteral("O dinheiro desta venda (R$ %1) foi recebido no caixa %2, que já foi fechado, e não há caixa "
                          "aberto neste terminal para devolvê-lo: a devolução de R$ %1 ao cliente fica devida por este "
                          "terminal e será lançada no próximo caixa aberto aqui.")
        .arg(AValor.formatBR(2))
        .arg(ACaixaFechado);
}

// Only the cash that leaves drawers now; amounts still owed and the other species are not in it.
Currency TDevolucaoVenda::Total() const
{
    Currency total;
    for (const auto& saida : Saidas)
        total += saida.second;
    return total;
}

// One paragraph for each thing the operator has to do or know, and an empty text when there is
// none. CobrirEstornoVenda does not set Cartoes, Banco or RecebidoDepois; a field left empty or at
// zero adds no paragraph.
QString TDevolucaoVenda::Texto() const
{
    QStringList partes;
    if (!Cartoes.isEmpty())
        partes << QStringLiteral("Estorne na máquina de cartão o pagamento desta venda: %1.")
                      .arg(Cartoes.join(QStringLiteral("; ")));
    // These amounts already include cash from a closed shift paid out of this terminal's drawer,
    // which is why the paragraph on Outros names only the other species.
    for (const auto& [caixa, valor] : Saidas)
        partes << QStringLiteral("Devolva ao cliente R$ %1 em dinheiro, tirados da gaveta do caixa %2.")
                      .arg(valor.formatBR(2))
                      .arg(caixa);
    if (Devido > Currency())
        partes << TGavetaCaixa::TextoDevido(Devido);
    if (!Outros.isEmpty())
        partes << QStringLiteral("Estorne ao cliente %1, recebidos no caixa %2, já fechado: o estorno foi lançado no "
                                 "caixa %3.")
                      .arg(ListaEspecies(Outros))
                      .arg(CaixaFechado)
                      .arg(CaixaOutros);
    if (Pendente > Currency())
        partes << TGavetaCaixa::TextoPendente(CaixaFechado, Pendente);
    if (!PendenteOutros.isEmpty())
        partes << QStringLiteral("O estorno de %1, recebidos no caixa %2, que já foi fechado, fica devido por este "
                                 "terminal e será lançado no próximo caixa aberto aqui.")
                      .arg(ListaEspecies(PendenteOutros))
                      .arg(CaixaFechado);
    if (Banco > Currency())
        partes << QStringLiteral("O estorno do PIX de R$ %1 foi lançado na conta bancária que o recebeu.")
                      .arg(Banco.formatBR(2));
    if (const QString depois = app::TextoRecebidoDepoisDaVenda(RecebidoDepois); !depois.isEmpty())
        partes << depois;
    return partes.join(Quebra + Quebra);
}

// Writes one debit per species in the terminal's open shift and answers their sum. With 100 in
// cash and 40 by PIX received in closed shift 7 and shift 9 open here, shift 9 gets two debits and
// the answer is 140. The closed shift keeps its lines unchanged. Zero means that nothing was owed
// or that there is no open shift, and then nothing is written.
Currency TGavetaCaixa::DevolverDeCaixaFechado(db::Transaction& t, int AIDVenda, const TContextoCaixa& AContexto)
{
    const TRecebidoFechado fechado = RecebidoEmCaixaFechado(t, AIDVenda);
    if (fechado.Especies.isEmpty())
        return {};
    const int caixa = CaixaDoTerminal(t, AContexto);
    if (caixa <= 0)
        return {};
    Currency devolvido;
    const QString desfeita = Desfeita(t, AIDVenda).toUpper();
    for (const auto& [especie, valor] : fechado.Especies) {
        const bool dinheiro = especie == Especie::Dinheiro;
        db::Query q(t.database(), t,
                    QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                                   "HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, ESTORNADO, STATUS_MOVIMENTO, "
                                   "ID_USUARIO, ESPECIE, ID_VENDA, NOME_TERMINAL, OBSERVACOES) SELECT ID, EMPRESA, "
                                   "CURRENT_DATE, CURRENT_TIME, :TIPO, :HISTORICO, :DC, 0, :VALOR, 'SIM', 'NAO', 'ATIVO', "
                                   ":ID_USUARIO, :ESPECIE, :ID_VENDA, NOME_TERMINAL, :OBSERVACOES FROM CAIXA "
                                   "WHERE ID = :ID_CAIXA"));
        // This type together with ID_VENDA is how RecebidoEmCaixaFechado recognises the give-back;
        // without either of them the payment would still look owed. DinheiroDaVenda leaves the
        // type out, so the debit does not reduce the sale's own cash in the open shift.
        q.setString(QStringLiteral("TIPO"), TipoMovimento::EstornoVenda);
        // In cash, the history reads "DEVOLUÇÃO DA VENDA 12 CANCELADA, RECEBIDA NO CAIXA 7 JÁ
        // FECHADO".
        const QString venda = QStringLiteral("DA VENDA %1 %2, RECEBIDA NO CAIXA %3 JÁ FECHADO")
                                  .arg(AIDVenda)
                                  .arg(desfeita)
                                  .arg(fechado.Caixa);
        q.setString(QStringLiteral("HISTORICO"), dinheiro ? QStringLiteral("DEVOLUÇÃO ") + venda
                                                          : QStringLiteral("ESTORNO EM %1 ").arg(NomeEspecie(especie).toUpper())
                                                                + venda);
        q.setString(QStringLiteral("DC"), DC::Debito);
        q.setCurrency(QStringLiteral("VALOR"), valor);
        q.setInt(QStringLiteral("ID_USUARIO"), AContexto.UsuarioID);
        q.setString(QStringLiteral("ESPECIE"), especie);
        q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
        q.setString(QStringLiteral("OBSERVACOES"), dinheiro
                                                       ? QStringLiteral("Dinheiro de venda cancelada devolvido ao cliente")
                                                       : QStringLiteral("Pagamento de venda cancelada estornado ao cliente"));
        q.setInt(QStringLiteral("ID_CAIXA"), caixa);
        q.execute();
        devolvido += valor;
    }
    return devolvido;
}

// Describes each card payment of the sale so that the operator can find it on the card machine. It
// only reads, and the list is empty when the sale has no card rows.
QStringList TGavetaCaixa::CartoesDaVenda(db::Transaction& t, int AIDVenda)
{
    QStringList cartoes;
    // FIN_CARTAO spells the species in full, unlike the 'C-DEBITO' and 'C-CREDITO' of
    // CAIXA_MOVIMENTO, so the two sets of names cannot be swapped. FIRST 1 keeps a brand code
    // registered twice from breaking the subquery, which may give only one row.
    db::Query q(t.database(), t,
                QStringLiteral("SELECT C.ESPECIE, C.CARTAO_NSU, (SELECT FIRST 1 B.BANDEIRA FROM CAD_BANDEIRACARTAO B "
                               "WHERE B.IDFISCAL = C.CARTAO_BANDEIRA ORDER BY B.ID), COUNT(*), SUM(C.VALOR) "
                               "FROM FIN_CARTAO C WHERE C.IDVENDA = :ID_VENDA AND C.ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') "
                               "GROUP BY C.ESPECIE, C.CARTAO_NSU, "
                               "C.CARTAO_BANDEIRA ORDER BY C.CARTAO_NSU"));
    q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
    for (q.open(); !q.eof(); q.next()) {
        QStringList partes;
        const bool debito = q.field(0).asString().trimmed() == QLatin1String("CARTAO DEBITO");
        QString cartao = debito ? QStringLiteral("cartão de débito") : QStringLiteral("cartão de crédito");
        const QString bandeira = q.field(2).isNull() ? QString() : q.field(2).asString().trimmed();
        if (!bandeira.isEmpty())
            cartao += QLatin1Char(' ') + bandeira;
        partes << cartao;
        const QString nsu = q.field(1).isNull() ? QString() : q.field(1).asString().trimmed();
        if (!nsu.isEmpty())
            partes << QStringLiteral("NSU ") + nsu;
        // Rows of one group count as instalments: three rows of 50 with the same NSU read "3
        // parcelas" and "R$ 150,00".
        const int parcelas = q.field(3).asInt();
        if (parcelas > 1)
            partes << QStringLiteral("%1 parcelas").arg(parcelas);
        partes << QStringLiteral("R$ ") + q.field(4).asCurrency().rounded(2).formatBR(2);
        cartoes << partes.join(QStringLiteral(", "));
    }
    return cartoes;
}

QString TGavetaCaixa::TextoDevido(Currency AValor)
{
    return QStringLiteral("A gaveta do caixa não tinha todo o dinheiro desta venda: faltaram R$ %1 para devolver ao "
                          "cliente. Esse valor foi lançado como suprimento do caixa: coloque R$ %1 na gaveta para a "
                          "devolução.")
        .arg(AValor.formatBR(2));
}

// The strict counterpart of CobrirEstornoVenda: it writes nothing and raises TDevolucaoSemCaixa
// when no shift here can give the money back, or TSaldoInsuficienteCaixa when a drawer is short.
// It returns the cash each shift will pay, in cents, without the entries of zero or less. In a
// writing transaction the shifts checked stay locked until it ends.
QList<std::pair<int, Currency>> TGavetaCaixa::ConferirEstornoVenda(db::Transaction& t, int AIDVenda,
                                                                   const TContextoCaixa& AContexto)
{
    QList<std::pair<int, Currency>> saidas;
    for (const auto& [caixa, valor] : SaidasDoEstorno(t, AIDVenda, AContexto)) {
        ConferirSaida(t, caixa, valor);
        if (valor.rounded(2) > Currency())
            saidas.append({caixa, valor.rounded(2)});
    }
    return saidas;
}

// Gives the cash balance as an SQL expression for a query that has CAIXA under the alias AAlias.
// The opening amount comes from VLR_ABRE_CAIXA, so the credit of an ABERTURA line is skipped:
// opening 100, a sale of 50 and a withdrawal of 30 give 120, not 220. The alias must not be M,
// which the subquery uses for the movements.
QString TGavetaCaixa::SqlSaldoDinheiro(const QString& AAlias)
{
    return QStringLiteral("(COALESCE(%1.VLR_ABRE_CAIXA, 0) + (SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND "
                          "M.TIPO_MOVIMENTO IS DISTINCT FROM 'ABERTURA', M.VLR_CREDITO, 0) - IIF(M.DC = 'DEBITO', "
                          "M.VLR_DEBITO, 0)), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = %1.ID AND M.ESPECIE = "
                          "'DINHEIRO' AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO'))")
        .arg(AAlias);
}

} // namespace tolv::finance
