/*
 * Gathers the ICMS inputs of an item from its product, the terminal and the table of states, and
 * corrects rows of that table. The overload taking a reference reads the product first and hands
 * its figures to the other, which decides between sale inside the state and sale between states.
 * Product rates, table rates and terminal defaults go into separate fields; CalcularImpostosItem
 * applies the terminal defaults later.
 */
#include "app/impostos/AliquotaUF.h"

#include "app/log/TratamentoErros.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

using core::Currency;

std::optional<TAliquotaUF> LerAliquotaUF(db::Transaction& aTransacao, const QString& aUF)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT ALIQ_ICMS, ALIQ_FCP FROM CAD_ICMS_UF WHERE UF = :UF"));
    q.setString(QStringLiteral("UF"), aUF.trimmed().toUpper());
    q.open();
    if (q.eof())
        return std::nullopt;
    return TAliquotaUF{q.field(QStringLiteral("ALIQ_ICMS")).asCurrency(), q.field(QStringLiteral("ALIQ_FCP")).asCurrency()};
}

void GravarAliquotaUF(db::Transaction& t, const QString& aUF, Currency aICMS, Currency aFCP)
{
    const QString uf = aUF.trimmed().toUpper();
    // Zero is refused here but allowed for the fund: PreencherICMSProduto takes a rate of zero as
    // absent.
    if (aICMS <= 0 || aICMS >= 100)
        throw core::ArgumentError(QStringLiteral("A alíquota interna do ICMS de %1 deve ser maior que zero e menor que 100%.").arg(uf));
    if (aFCP < 0 || aFCP >= 100)
        throw core::ArgumentError(QStringLiteral("O FCP de %1 deve ser de zero a menos de 100%.").arg(uf));
    db::Query q(t.database(), t,
                QStringLiteral("UPDATE CAD_ICMS_UF SET ALIQ_ICMS = :ALIQ_ICMS, ALIQ_FCP = :ALIQ_FCP, "
                               "DATA_ATUALIZACAO = CURRENT_TIMESTAMP WHERE UF = :UF"));
    q.setCurrency(QStringLiteral("ALIQ_ICMS"), aICMS.rounded(4));
    q.setCurrency(QStringLiteral("ALIQ_FCP"), aFCP.rounded(4));
    q.setString(QStringLiteral("UF"), uf);
    // No row updated means an unknown state; the function never inserts one.
    if (q.execute() == 0)
        throw core::ArgumentError(QStringLiteral("O estado \"%1\" não está na tabela de ICMS por UF.").arg(uf));
}

namespace {

// The product's ST margin (ALIQ_ICMS1), ICMS rate and poverty fund, found as
// TUtilitarios::GetProdutoCampoValor finds a product (by its reference, else by its code), in one
// read of those three columns. A product not found gives zeros; a failure is reported as that
// reader reports it and gives zeros too.
TICMSProduto LerICMSProduto(db::Transaction& t, const QString& aReferencia)
{
    TICMSProduto lido;
    try {
        const QString colunas = QStringLiteral("SELECT ALIQ_ICMS1, ALIQ_ICMS, ALIQ_ICMS_FCP FROM CAD_PRODUTOS ");
        db::Query q(t.database(), t, colunas + QStringLiteral("WHERE REFERENCIA = :CODREF"));
        q.setString(QStringLiteral("CODREF"), aReferencia);
        q.open();
        if (q.eof()) {
            bool numero = false;
            const int codigo = aReferencia.trimmed().toInt(&numero);
            q.setSql(colunas + QStringLiteral("WHERE CODIGO = :CODIGO"));
            // A reference that is not a number is looked up as code 0, so the second search still
            // runs.
            q.setInt(QStringLiteral("CODIGO"), numero ? codigo : 0);
            q.open();
        }
        if (!q.eof()) {
            lido.MargemST = q.field(0).asCurrency();
            lido.AliquotaICMS = q.field(1).asCurrency();
            lido.AliquotaFCP = q.field(2).asCurrency();
        }
    } catch (const std::exception& erro) {
        TTratamentoErros::LogarErroSQL(QStringLiteral("GetProdutoCampoValor"), erro);
        // Returns fresh zeros, not the partly filled record, when a column fails after others were
        // read.
        return {};
    }
    return lido;
}

} // namespace

void PreencherICMSProduto(db::Transaction& t, const QString& aReferencia, const QString& aUFOrigem,
                          const QString& aUFDestino, TImpostoItemEntrada& e)
{
    PreencherICMSProduto(t, LerICMSProduto(t, aReferencia), aUFOrigem, aUFDestino, e);
}

void PreencherICMSProduto(db::Transaction& t, const TICMSProduto& produto, const QString& aUFOrigem,
                          const QString& aUFDestino, TImpostoItemEntrada& e)
{
    const QString origem = aUFOrigem.trimmed().toUpper();
    const QString destino = aUFDestino.trimmed().isEmpty() ? origem : aUFDestino.trimmed().toUpper();
    const bool interna = destino == origem;
    const TDadosTerminal& terminal = SessaoEmpresa().TerminalAtual();
    // The product's margin stays apart from the terminal's default: calcularICMS charges ST on a
    // CST 90 or CSOSN 900 only when MargemST itself is above zero, so merging the two would make
    // those items charge it wherever the terminal has a margin.
    e.MargemST = produto.MargemST;
    e.MargemSTPadrao = Currency::fromDouble(terminal.IVA_ST);
    e.AliquotaSTPadrao = Currency::fromDouble(terminal.ICMS_ST);
    e.AliquotaST = interna ? produto.AliquotaICMS : Currency();
    // The table is skipped only when a sale inside the state has a product rate. Between states it
    // is always read, since the fund is needed too. With a row of 20 and 2 for the destination,
    // the item gets AliquotaST 20, AliquotaFCP 0 and AliquotaFCPST 2; inside the state, a product
    // with 18 and 2 gives 18, 2 and 0.
    const std::optional<TAliquotaUF> uf = interna && e.AliquotaST > 0 ? std::nullopt : LerAliquotaUF(t, destino);
    // Without a row the rate stays zero, and CalcularICMSST then falls back to AliquotaSTPadrao.
    if (e.AliquotaST <= 0 && uf)
        e.AliquotaST = uf->ICMS;
    e.AliquotaFCP = interna ? produto.AliquotaFCP : Currency();
    // Between states the ST base bears the destination's fund, as inside the state it bears the
    // product's.
    e.AliquotaFCPST = !interna && uf ? uf->FCP : Currency();
}

} // namespace tolv::app
