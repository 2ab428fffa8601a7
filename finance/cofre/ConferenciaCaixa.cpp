#include "finance/cofre/ConferenciaCaixa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <utility>

namespace tolv::finance {

using core::Currency;

const QString TConferenciaCaixa::CofreFechado = QStringLiteral("Cofre está fechado: Abra o Cofre");
const QString TConferenciaCaixa::TituloCofre = QStringLiteral("Status do Cofre");

namespace {

QString CaixaNaoAguarda(int ACaixa)
{
    return QStringLiteral("O caixa %1 não está aguardando conferência.").arg(ACaixa);
}

// The shift as the conference reads it.
struct TCaixaConferido
{
    QDate DataAbertura;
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
        caixa.Valores = {{QStringLiteral("DINHEIRO"), {}},
                         {QStringLiteral("CARTAO"), q.field(2).asCurrency().rounded(2)},
                         {QStringLiteral("CHEQUE"), q.field(3).asCurrency().rounded(2)},
                         {QStringLiteral("PRAZO"), q.field(4).asCurrency().rounded(2)}};
    }
    caixa.Valores[0].Valor = TSaldoCaixa::SaldoDinheiro(abertura, TFechamentoCaixa::LerLinhas(t, ACaixa, AEmpresa).Linhas);
    // Every species the list shows a figure for: a drawer left short (cash below 0) is shown too,
    // so the difference is counted, not hidden.
    QList<TValorEspecie> mostradas;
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
    return QStringLiteral("SELECT * FROM COFRE_MOVIMENTO WHERE ID_EMPRESA = :ID_EMPRESA AND CONFERIDO = 'NAO' "
                          "ORDER BY ID_CAIXA, CODIGO");
}

QList<TValorEspecie> TConferenciaCaixa::Valores(int ACaixa) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        const auto caixa = LerCaixa(t, FContexto.Empresa, ACaixa, false);
        if (!caixa)
            throw core::Error(CaixaNaoAguarda(ACaixa));
        return caixa->Valores;
    });
}

bool TConferenciaCaixa::Iniciar(int ACaixa)
{
    return app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        int cofre = 0;
        {
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT FIRST 1 CODIGO FROM COFRE WHERE ID_EMPRESA = :ID_EMPRESA "
                                       "AND STATUS = 'ABERTO' ORDER BY CODIGO"));
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            q.open();
            if (q.eof())
                return false;
            cofre = q.field(0).asInt();
        }
        const auto caixa = LerCaixa(t, FContexto.Empresa, ACaixa, true);
        if (!caixa)
            throw core::Error(CaixaNaoAguarda(ACaixa));
        app::TUtilitarios::SQLExcluirCaixaCofre(t, ACaixa, FContexto.Empresa);

        const QString historico = QStringLiteral("CONFERENCIA DE CAIXA Nº: %1 | %2 | %3")
                                      .arg(QString::number(ACaixa), core::formatDate(caixa->DataAbertura),
                                           FContexto.NomeUsuario);
        for (const TValorEspecie& v : caixa->Valores) {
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
        {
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
            if (q.eof() || Estorno(q.field(1).asString(), q.field(0).asCurrency()))
                continue;
            const auto diferenca = p.Conferido ? Diferenca(q.field(0).asVariant(), p.Conferido->toDouble()) : std::nullopt;
            db::Query u(FBanco, t,
                        QStringLiteral("UPDATE COFRE_MOVIMENTO SET VL_CREDITO = :CONFERIDO, DIFERENCA = :DIFERENCA "
                                       "WHERE CODIGO = :CODIGO"));
            u.setParam(QStringLiteral("CONFERIDO"), p.Conferido ? QVariant(p.Conferido->toDouble()) : QVariant());
            u.setCurrency(QStringLiteral("DIFERENCA"), diferenca.value_or(Currency()));
            u.setInt(QStringLiteral("CODIGO"), p.Codigo);
            u.execute();
        }
        // The counted cash goes to the safe period its line was written on.
        int cofre = 0;
        Currency contado;
        {
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT ID_COFRE, COALESCE(VL_CREDITO, 0), ESPECIE, VALOR_CAIXA "
                                       "FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA")
                            + linhaConferencia);
            q.setInt(QStringLiteral("ID_CAIXA"), ACaixa);
            q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
            for (q.open(); !q.eof(); q.next()) {
                if (q.field(1).asCurrency() < Currency() && !Estorno(q.field(2).asString(), q.field(3).asCurrency()))
                    throw core::Error(QStringLiteral("O valor conferido não pode ser negativo."));
                if (q.field(2).asString() == QLatin1String("DINHEIRO")) {
                    cofre = q.field(0).asInt();
                    contado += q.field(1).asCurrency();
                }
            }
        }
        app::TUtilitarios::SQLUpdateCofreConferido(t, ACaixa, QStringLiteral("SIM"), FContexto.Empresa);
        contado = contado.rounded(2);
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
        app::TUtilitarios::SQLExcluirCaixaCofre(t, ACaixa, FContexto.Empresa);
    });
}

bool TConferenciaCaixa::Estorno(const QString& AEspecie, Currency AValorCaixa)
{
    return AEspecie.trimmed() != Especie::Dinheiro && AValorCaixa < Currency();
}

bool TConferenciaCaixa::LinhaEditavel(const QVariant& ATipoMovimento, const QVariant& AEspecie,
                                      const QVariant& AValorCaixa)
{
    if (!AValorCaixa.isNull() && Estorno(AEspecie.toString(), Currency::fromDouble(AValorCaixa.toDouble())))
        return false;
    return ATipoMovimento.isNull() || ATipoMovimento.toString().trimmed().isEmpty();
}

std::optional<Currency> TConferenciaCaixa::Diferenca(const QVariant& AValorCaixa, const QVariant& AConferido)
{
    if (AValorCaixa.isNull() || AConferido.isNull())
        return std::nullopt;
    return (Currency::fromDouble(AValorCaixa.toDouble()) - Currency::fromDouble(AConferido.toDouble())).rounded(2);
}

QString TConferenciaCaixa::TextoConfirmacao(const QString& ANomeUsuario)
{
    return QStringLiteral("Atenção ") + ANomeUsuario + QStringLiteral("\r") + QStringLiteral("Está correto os valores conferido?")
           + QStringLiteral("\r") + QStringLiteral("Tem certeza que deseja confirmar essa operação?");
}

} // namespace tolv::finance
