#include "finance/caixa/GavetaCaixa.h"

#include "app/banco/LeituraTravada.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QList>

#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

const QString Quebra = QStringLiteral("\r\n");

// The cash of sale AIDVenda that counts in each open shift.
QList<std::pair<int, Currency>> DinheiroDaVenda(db::Transaction& t, int AIDVenda)
{
    QList<std::pair<int, Currency>> saidas;
    db::Query q(t.database(), t,
                QStringLiteral("SELECT M.ID_CAIXA, SUM(M.VLR_CREDITO - M.VLR_DEBITO) FROM CAIXA_MOVIMENTO M "
                               "JOIN CAIXA C ON C.ID = M.ID_CAIXA WHERE M.ID_VENDA = :ID_VENDA AND M.ESPECIE = "
                               "'DINHEIRO' AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO' "
                               "AND C.STATUS = 'ABERTO' GROUP BY M.ID_CAIXA"));
    q.setInt(QStringLiteral("ID_VENDA"), AIDVenda);
    for (q.open(); !q.eof(); q.next())
        saidas.append({q.field(0).asInt(), q.field(1).asCurrency()});
    return saidas;
}

void TravarCaixa(db::Transaction& t, int AIdCaixa)
{
    db::Query trava(t.database(), t, QStringLiteral("SELECT ID FROM CAIXA WHERE ID = :ID_CAIXA WITH LOCK"));
    trava.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
    app::AbrirTravando(trava);
}

} // namespace

TSaldoInsuficienteCaixa::TSaldoInsuficienteCaixa(Currency ASaldo, Currency AValor)
    : core::Error(Texto(ASaldo, AValor)), Saldo(ASaldo), Valor(AValor)
{
}

QString TSaldoInsuficienteCaixa::Texto(Currency ASaldo, Currency AValor)
{
    return QStringLiteral("❌ SALDO INSUFICIENTE!") + Quebra + Quebra + QStringLiteral("💰 Saldo Atual: R$ ")
           + ASaldo.formatBR(2) + Quebra + QStringLiteral("💸 Valor da Sangria: R$ ") + AValor.formatBR(2) + Quebra
           + QStringLiteral("⚠️  Saldo Final: R$ ") + (ASaldo - AValor).formatBR(2) + QStringLiteral(" (NEGATIVO)")
           + Quebra + Quebra + QStringLiteral("🚫 Não é possível realizar sangria com saldo negativo.");
}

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

void TGavetaCaixa::ConferirSaida(db::Transaction& t, int AIdCaixa, Currency AValor)
{
    if (AValor <= Currency())
        return;
    if (!t.options().readOnly)
        TravarCaixa(t, AIdCaixa);
    const Currency saldo = SaldoDinheiro(t, AIdCaixa);
    const Currency valor = AValor.rounded(2);
    if (saldo - valor < Currency())
        throw TSaldoInsuficienteCaixa(saldo, valor);
}


Currency TGavetaCaixa::CobrirEstornoVenda(db::Transaction& t, int AIDVenda, int AIdUsuario, const QString& AHistorico)
{
    Currency devido;
    for (const auto& [caixa, dinheiro] : DinheiroDaVenda(t, AIDVenda)) {
        const Currency valor = dinheiro.rounded(2);
        if (valor <= Currency())
            continue;
        TravarCaixa(t, caixa);
        const Currency saldo = SaldoDinheiro(t, caixa);
        if (saldo >= valor)
            continue;
        const Currency falta = saldo > Currency() ? valor - saldo : valor;
        {
            db::Query q(t.database(), t,
                        QStringLiteral("UPDATE CAIXA SET VLR_SUPRIMENTO = COALESCE(VLR_SUPRIMENTO, 0) + :VALOR, "
                                       "QTD_SUPRIMENTOS = COALESCE(QTD_SUPRIMENTOS, 0) + 1, "
                                       "VLR_CAIXA_DINHEIRO = COALESCE(VLR_CAIXA_DINHEIRO, 0) + :VALOR WHERE ID = :ID_CAIXA"));
            q.setCurrency(QStringLiteral("VALOR"), falta);
            q.setInt(QStringLiteral("ID_CAIXA"), caixa);
            q.execute();
        }
        db::Query q(t.database(), t,
                    QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                                   "HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, EFETIVADO, ESTORNADO, STATUS_MOVIMENTO, "
                                   "ID_USUARIO, ESPECIE, OBSERVACOES) SELECT ID, EMPRESA, CURRENT_DATE, CURRENT_TIME, "
                                   ":TIPO, :HISTORICO, :DC, :VALOR, 0, 'SIM', 'NAO', 'ATIVO', :ID_USUARIO, 'DINHEIRO', "
                                   ":OBSERVACOES FROM CAIXA WHERE ID = :ID_CAIXA"));
        q.setString(QStringLiteral("TIPO"), TipoMovimento::Suprimento);
        q.setString(QStringLiteral("HISTORICO"), AHistorico.left(250));
        q.setString(QStringLiteral("DC"), DC::Credito);
        q.setCurrency(QStringLiteral("VALOR"), falta);
        q.setInt(QStringLiteral("ID_USUARIO"), AIdUsuario);
        q.setString(QStringLiteral("OBSERVACOES"),
                    QStringLiteral("Devolução de venda cancelada além do dinheiro do caixa"));
        q.setInt(QStringLiteral("ID_CAIXA"), caixa);
        q.execute();
        devido += falta;
    }
    return devido;
}

QString TGavetaCaixa::TextoDevido(Currency AValor)
{
    return QStringLiteral("A gaveta do caixa não tinha todo o dinheiro desta venda: faltaram R$ %1 para devolver ao "
                          "cliente. Esse valor foi lançado como suprimento do caixa: coloque R$ %1 na gaveta para a "
                          "devolução.")
        .arg(AValor.formatBR(2));
}

void TGavetaCaixa::ConferirEstornoVenda(db::Transaction& t, int AIDVenda)
{
    for (const auto& [caixa, valor] : DinheiroDaVenda(t, AIDVenda))
        ConferirSaida(t, caixa, valor);
}

QString TGavetaCaixa::SqlSaldoDinheiro(const QString& AAlias)
{
    return QStringLiteral("(COALESCE(%1.VLR_ABRE_CAIXA, 0) + (SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND "
                          "M.TIPO_MOVIMENTO IS DISTINCT FROM 'ABERTURA', M.VLR_CREDITO, 0) - IIF(M.DC = 'DEBITO', "
                          "M.VLR_DEBITO, 0)), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = %1.ID AND M.ESPECIE = "
                          "'DINHEIRO' AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO'))")
        .arg(AAlias);
}

} // namespace tolv::finance
