#include "invoices/entrada/LancamentoCompra.h"

#include "masterdata/EstoqueController.h"
#include "masterdata/produtos/CalculadoraPrecos.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "app/banco/LeituraTravada.h"
#include "invoices/entrada/MensagensEntrada.h"
#include "invoices/entrada/PrecoItemCompra.h"

#include <QHash>
#include <QList>

#include <type_traits>

namespace tolv::invoices {

namespace {

using masterdata::TMovimentacaoEstoque;

// "%.4f" as the user reads it: four decimals and a decimal comma.
QString Numero4(double AValor)
{
    return QString::number(AValor, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

void Executar(db::Transaction& ATransacao, const QString& ASql, int ACompra)
{
    db::Query q(ATransacao.database(), ATransacao, ASql);
    q.setInt(QStringLiteral("CODIGO"), ACompra);
    q.execute();
}

// The prices of a product a posting changes, as the register keeps them (an empty one is nullopt).
struct TPrecosProduto
{
    std::optional<double> PrcCompras, PrcCusto, MgLucro, PrcVenda;
};

QList<std::optional<double>> Lista(const TPrecosProduto& APrecos)
{
    return {APrecos.PrcCompras, APrecos.PrcCusto, APrecos.MgLucro, APrecos.PrcVenda};
}

std::optional<double> Opcional(const db::Field& ACampo)
{
    return ACampo.isNull() ? std::nullopt : std::optional<double>(ACampo.asDouble());
}

void Definir(db::Query& AQuery, const QString& ANome, const std::optional<double>& AValor)
{
    if (AValor)
        AQuery.setDouble(ANome, *AValor);
    else
        AQuery.setNull(ANome);
}

// What a posted purchase teaches each product it brings in: its purchase price becomes what one
// unit of stock cost (the movement's value) and its cost price follows by the product's own cost
// margin, as the product register computes it. The sale price is the one typed in the purchase
// grid for the item; an item whose price nobody typed (the product's own, brought by its link)
// leaves the register's price as it stands now, even when it was changed after the import. The
// profit margin is worked out again from the price, so the register shows the margin the grid
// showed. What each product had before and what it was left with are kept with the purchase
// (COMPRAS_PRECOS_BAIXA), for its reversal.
void PrecosDaCompra(db::Transaction& ATransacao, int ACompra, const QList<TMovimentacaoEstoque>& AMovimentos,
                    const QHash<int, double>& APrecosVenda)
{
    using masterdata::TCampoPreco;
    db::Query ler(ATransacao.database(), ATransacao,
                  QStringLiteral("SELECT MG_CUSTO, PRC_CUSTO, MG_LUCRO, PRC_VENDA, PRC_COMPRAS FROM CAD_PRODUTOS "
                                 "WHERE CODIGO = :PRODUTO"));
    db::Query gravar(ATransacao.database(), ATransacao,
                     QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_COMPRAS = :PRC_COMPRAS, PRC_CUSTO = :PRC_CUSTO, "
                                    "MG_LUCRO = :MG_LUCRO, PRC_VENDA = :PRC_VENDA WHERE CODIGO = :PRODUTO"));
    QList<int> produtos; // in the order they were first priced
    QHash<int, std::pair<TPrecosProduto, TPrecosProduto>> trocados; // before, after
    for (const TMovimentacaoEstoque& m : AMovimentos) {
        if (m.ValorUnitario <= 0)
            continue;
        ler.close();
        ler.setInt(QStringLiteral("PRODUTO"), m.ProdutoID);
        ler.open();
        if (ler.eof())
            continue;
        if (!trocados.contains(m.ProdutoID)) {
            produtos << m.ProdutoID;
            trocados[m.ProdutoID].first = {Opcional(ler.field(4)), Opcional(ler.field(1)), Opcional(ler.field(2)),
                                           Opcional(ler.field(3))};
        }
        double precos[5] = {m.ValorUnitario, ler.field(0).asDouble(), ler.field(1).asDouble(), ler.field(2).asDouble(),
                            ler.field(3).asDouble()};
        if (const auto venda = APrecosVenda.constFind(m.ProdutoID); venda != APrecosVenda.constEnd())
            precos[int(TCampoPreco::PrcVenda)] = *venda;
        masterdata::TCalculadoraPrecos calculadora([&](TCampoPreco c) { return precos[int(c)]; },
                                                   [&](TCampoPreco c, double v) { precos[int(c)] = v; });
        calculadora.CalcularPrecoCusto();
        calculadora.CalcularMargemLucro();
        const TPrecosProduto novos{precos[int(TCampoPreco::PrcCompras)], precos[int(TCampoPreco::PrcCusto)],
                                   precos[int(TCampoPreco::MgLucro)], precos[int(TCampoPreco::PrcVenda)]};
        gravar.setDouble(QStringLiteral("PRC_COMPRAS"), *novos.PrcCompras);
        gravar.setDouble(QStringLiteral("PRC_CUSTO"), *novos.PrcCusto);
        gravar.setDouble(QStringLiteral("MG_LUCRO"), *novos.MgLucro);
        gravar.setDouble(QStringLiteral("PRC_VENDA"), *novos.PrcVenda);
        gravar.setInt(QStringLiteral("PRODUTO"), m.ProdutoID);
        gravar.execute();
        trocados[m.ProdutoID].second = novos;
    }

    db::Query guardar(ATransacao.database(), ATransacao,
                      QStringLiteral("UPDATE OR INSERT INTO COMPRAS_PRECOS_BAIXA (COMPRA, PRODUTO, ANT_PRC_COMPRAS, "
                                     "ANT_PRC_CUSTO, ANT_MG_LUCRO, ANT_PRC_VENDA, BX_PRC_COMPRAS, BX_PRC_CUSTO, BX_MG_LUCRO, "
                                     "BX_PRC_VENDA) VALUES (:COMPRA, :PRODUTO, :A0, :A1, :A2, :A3, :B0, :B1, :B2, :B3) "
                                     "MATCHING (COMPRA, PRODUTO)"));
    for (int produto : produtos) {
        const auto& [antes, depois] = trocados[produto];
        guardar.clearParams();
        guardar.setInt(QStringLiteral("COMPRA"), ACompra);
        guardar.setInt(QStringLiteral("PRODUTO"), produto);
        const auto a = Lista(antes), b = Lista(depois);
        for (int i = 0; i < 4; ++i) {
            Definir(guardar, QStringLiteral("A%1").arg(i), a[i]);
            Definir(guardar, QStringLiteral("B%1").arg(i), b[i]);
        }
        guardar.execute();
    }
}

// The reversal's side of PrecosDaCompra: each product the posting priced gets back the prices it
// had before, when it still has the ones the posting left; one whose prices changed since (a
// later purchase, the register) keeps them, and a later posting that took this one's prices as its
// "before" takes this one's "before" instead, so its own reversal never brings back the prices of
// a purchase reversed. The products kept as they are ("DESCRIPTION (REFERENCE)").
QStringList DevolverPrecos(db::Transaction& ATransacao, int ACompra)
{
    struct TTroca
    {
        int Produto;
        QString Nome;
        TPrecosProduto Antes, Depois;
    };
    QList<TTroca> trocas;
    {
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT R.PRODUTO, P.DESCRICAO, P.REFERENCIA, R.ANT_PRC_COMPRAS, R.ANT_PRC_CUSTO, "
                                   "R.ANT_MG_LUCRO, R.ANT_PRC_VENDA, R.BX_PRC_COMPRAS, R.BX_PRC_CUSTO, R.BX_MG_LUCRO, "
                                   "R.BX_PRC_VENDA FROM COMPRAS_PRECOS_BAIXA R JOIN CAD_PRODUTOS P ON P.CODIGO = R.PRODUTO "
                                   "WHERE R.COMPRA = :COMPRA ORDER BY P.DESCRICAO, R.PRODUTO"));
        q.setInt(QStringLiteral("COMPRA"), ACompra);
        for (q.open(); !q.eof(); q.next())
            trocas.append({q.field(0).asInt(),
                           QStringLiteral("%1 (%2)").arg(q.field(1).asString().trimmed(), q.field(2).asString().trimmed()),
                           {Opcional(q.field(3)), Opcional(q.field(4)), Opcional(q.field(5)), Opcional(q.field(6))},
                           {Opcional(q.field(7)), Opcional(q.field(8)), Opcional(q.field(9)), Opcional(q.field(10))}});
    }
    db::Query devolver(ATransacao.database(), ATransacao,
                       QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_COMPRAS = :A0, PRC_CUSTO = :A1, MG_LUCRO = :A2, "
                                      "PRC_VENDA = :A3 WHERE CODIGO = :PRODUTO AND PRC_COMPRAS IS NOT DISTINCT FROM :B0 "
                                      "AND PRC_CUSTO IS NOT DISTINCT FROM :B1 AND MG_LUCRO IS NOT DISTINCT FROM :B2 "
                                      "AND PRC_VENDA IS NOT DISTINCT FROM :B3"));
    db::Query encadear(ATransacao.database(), ATransacao,
                       QStringLiteral("UPDATE COMPRAS_PRECOS_BAIXA SET ANT_PRC_COMPRAS = :A0, ANT_PRC_CUSTO = :A1, "
                                      "ANT_MG_LUCRO = :A2, ANT_PRC_VENDA = :A3 WHERE PRODUTO = :PRODUTO AND COMPRA <> :COMPRA "
                                      "AND ANT_PRC_COMPRAS IS NOT DISTINCT FROM :B0 AND ANT_PRC_CUSTO IS NOT DISTINCT FROM :B1 "
                                      "AND ANT_MG_LUCRO IS NOT DISTINCT FROM :B2 AND ANT_PRC_VENDA IS NOT DISTINCT FROM :B3"));
    QStringList mantidos;
    for (const TTroca& troca : trocas) {
        const auto a = Lista(troca.Antes), b = Lista(troca.Depois);
        const auto preencher = [&](db::Query& AQuery) {
            AQuery.clearParams();
            AQuery.setInt(QStringLiteral("PRODUTO"), troca.Produto);
            for (int i = 0; i < 4; ++i) {
                Definir(AQuery, QStringLiteral("A%1").arg(i), a[i]);
                Definir(AQuery, QStringLiteral("B%1").arg(i), b[i]);
            }
        };
        preencher(devolver);
        if (devolver.execute() > 0)
            continue;
        mantidos << troca.Nome;
        preencher(encadear);
        encadear.setInt(QStringLiteral("COMPRA"), ACompra);
        encadear.execute();
    }
    Executar(ATransacao, QStringLiteral("DELETE FROM COMPRAS_PRECOS_BAIXA WHERE COMPRA = :CODIGO"), ACompra);
    return mantidos;
}

// Runs ATrabalho in a transaction of its own on ABanco: committed when it returns, rolled back
// when it raises.
template <typename F>
auto EmTransacao(db::Database& ABanco, F&& ATrabalho, db::TransactionOptions AOpcoes = {})
{
    db::Transaction transacao(ABanco, AOpcoes);
    transacao.start();
    try {
        if constexpr (std::is_void_v<decltype(ATrabalho(transacao))>) {
            ATrabalho(transacao);
            if (transacao.isActive())
                transacao.commit();
        } else {
            auto resultado = ATrabalho(transacao);
            if (transacao.isActive())
                transacao.commit();
            return resultado;
        }
    } catch (...) {
        if (transacao.isActive()) {
            try {
                transacao.rollback();
            } catch (...) {
                // The work's own error is the one to report.
            }
        }
        throw;
    }
}

// Only a view is refreshed: an item another write holds is left as it is, at once.
db::TransactionOptions SemEspera()
{
    db::TransactionOptions opcoes;
    opcoes.lockTimeout = 0;
    return opcoes;
}

struct TEstadoCompra
{
    bool Baixada = false;
    bool CanceladaNaSefaz = false;
};

// The purchase's posted flag and its supplier's cancellation mark, read with a lock on its row
// until the transaction ends. A terminal that held the lock and committed meanwhile has its change
// read (the lock is asked for again).
TEstadoCompra TravarCompra(db::Transaction& ATransacao, int ACompra, QString* ANota = nullptr)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT ATUALIZADO, CANCELADA_SEFAZ, NOTAFISCAL FROM COMPRAS WHERE CODIGO = :CODIGO WITH LOCK"));
    q.setInt(QStringLiteral("CODIGO"), ACompra);
    app::AbrirTravando(q);
    if (q.eof())
        throw core::Error(QStringLiteral("Compra %1 não encontrada.").arg(ACompra));
    if (ANota)
        *ANota = q.field(2).asString().trimmed();
    return {q.field(0).asString().trimmed().toUpper() == QLatin1String("SIM"),
            q.field(1).asString().trimmed().toUpper() == QLatin1String("SIM")};
}

std::optional<TItemNaoVinculado> PrimeiroNaoVinculado(db::Transaction& ATransacao, int ACompra)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT FIRST 1 ID, PRODUTO, DESCRICAO FROM COMPRAS_ITENS WHERE CODIGO = :CODIGO "
                               "AND (ASSOCIAR_AUTO IS DISTINCT FROM 'SIM' OR IDPRODUTO IS NULL) ORDER BY ID"));
    q.setInt(QStringLiteral("CODIGO"), ACompra);
    q.open();
    if (q.eof())
        return std::nullopt;
    return TItemNaoVinculado{q.field(0).asInt(), q.field(1).asString(), q.field(2).asString()};
}

void SaldoDosItens(db::Transaction& ATransacao, int ACompra)
{
    Executar(ATransacao,
             QStringLiteral("UPDATE COMPRAS_ITENS SET QTD_SALDO = ROUND(COALESCE(QUANTIDADE, 0) * "
                            "IIF(COALESCE(QTDE_FRACIONADO, 0) > 0, QTDE_FRACIONADO, 1), 4) WHERE CODIGO = :CODIGO"),
             ACompra);
}

// What a hand link taught, kept for the supplier's next invoice: the product that had no code of
// this supplier takes the item's supplier code (so the next invoice links by itself), and a product
// without a box count takes the count the item was recorded with (so a box of 12 linked again
// brings 12 units each, not one). A code or count the product already has is never changed.
void EnsinarProdutos(db::Transaction& ATransacao, int ACompra)
{
    db::Query itens(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT CI.IDPRODUTO, CI.CODPRODFOR, CI.QTDE_FRACIONADO, C.FORNECEDOR FROM COMPRAS_ITENS CI "
                                   "INNER JOIN COMPRAS C ON C.CODIGO = CI.CODIGO WHERE CI.CODIGO = :CODIGO "
                                   "AND CI.IDPRODUTO IS NOT NULL ORDER BY CI.ID"));
    itens.setInt(QStringLiteral("CODIGO"), ACompra);
    db::Query codigo(ATransacao.database(), ATransacao,
                     QStringLiteral("UPDATE CAD_PRODUTOS SET FORNECEDOR = :FORNECEDOR, CODIGO_FABRICANTE = :CODIGO_FABRICANTE "
                                    "WHERE CODIGO = :PRODUTO AND COALESCE(FORNECEDOR, 0) IN (0, :FORNECEDOR) "
                                    "AND COALESCE(TRIM(CODIGO_FABRICANTE), '') = '' AND NOT EXISTS (SELECT 1 FROM CAD_PRODUTOS O "
                                    "WHERE O.FORNECEDOR = :FORNECEDOR AND O.CODIGO_FABRICANTE = :CODIGO_FABRICANTE)"));
    db::Query fracao(ATransacao.database(), ATransacao,
                     QStringLiteral("UPDATE CAD_PRODUTOS SET QTD_FRACAO = :QTD_FRACAO WHERE CODIGO = :PRODUTO "
                                    "AND COALESCE(QTD_FRACAO, 0) <= 1"));
    for (itens.open(); !itens.eof(); itens.next()) {
        const int produto = itens.field(0).asInt();
        const QString codigoFornecedor = itens.field(1).asString().trimmed();
        const core::Currency caixa = itens.field(2).asCurrency();
        const int fornecedor = itens.field(3).asInt();
        if (fornecedor > 0 && !codigoFornecedor.isEmpty()) {
            codigo.clearParams();
            codigo.setInt(QStringLiteral("FORNECEDOR"), fornecedor);
            codigo.setString(QStringLiteral("CODIGO_FABRICANTE"), codigoFornecedor);
            codigo.setInt(QStringLiteral("PRODUTO"), produto);
            codigo.execute();
        }
        if (caixa > core::Currency::fromInteger(1)) {
            fracao.clearParams();
            fracao.setCurrency(QStringLiteral("QTD_FRACAO"), caixa);
            fracao.setInt(QStringLiteral("PRODUTO"), produto);
            fracao.execute();
        }
    }
}

// Whether the purchase's posting was recorded per item (every posting since the record exists
// writes each item's, 0 for an item that moved nothing).
bool BaixaRegistrada(db::Transaction& ATransacao, int ACompra)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT COUNT(*) FROM COMPRAS_ITENS WHERE CODIGO = :CODIGO AND BAIXA_QTD IS NOT NULL"));
    q.setInt(QStringLiteral("CODIGO"), ACompra);
    q.open();
    return q.field(0).asInt() > 0;
}

// What the posting entered, on each item: its product, the units and what each cost; 0 units on
// an item that moved nothing.
void RegistrarBaixa(db::Transaction& ATransacao, int ACompra, const QList<TMovimentacaoEstoque>& AMovimentos,
                    const QList<int>& AItens)
{
    Executar(ATransacao,
             QStringLiteral("UPDATE COMPRAS_ITENS SET BAIXA_PRODUTO = NULL, BAIXA_QTD = 0, BAIXA_VALOR = 0 "
                            "WHERE CODIGO = :CODIGO"),
             ACompra);
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("UPDATE COMPRAS_ITENS SET BAIXA_PRODUTO = :PRODUTO, BAIXA_QTD = :QTD, BAIXA_VALOR = :VALOR "
                               "WHERE ID = :ID"));
    for (int i = 0; i < AMovimentos.size(); ++i) {
        q.clearParams();
        q.setInt(QStringLiteral("PRODUTO"), AMovimentos[i].ProdutoID);
        q.setCurrency(QStringLiteral("QTD"), core::Currency::fromDouble(AMovimentos[i].Quantidade));
        q.setDouble(QStringLiteral("VALOR"), AMovimentos[i].ValorUnitario);
        q.setInt(QStringLiteral("ID"), AItens[i]);
        q.execute();
    }
}

} // namespace

QString TCompraBaixada::Texto(const QString& ANota)
{
    return QStringLiteral("A compra da Nota Fiscal Nº %1 já foi baixada no estoque (talvez em outro terminal): os seus "
                          "itens, preços e faturas não mudam mais. Para alterá-los, estorne a compra antes.\r"
                          "A tela foi atualizada.")
        .arg(ANota);
}

void TLancamentoCompra::ExigirCompraNaoBaixada(db::Transaction& ATransacao, int ACompra)
{
    QString nota;
    if (TravarCompra(ATransacao, ACompra, &nota).Baixada)
        throw TCompraBaixada(TCompraBaixada::Texto(nota));
}

TLancamentoCompra::TLancamentoCompra(db::Database& ABanco) : FBanco(ABanco) {}

bool TLancamentoCompra::SQLCheckBaixaNFe(int AFornecedor, int ANota, int ASerie)
{
    return EmTransacao(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral(" SELECT COUNT(*) AS QTDE FROM COMPRAS  WHERE FORNECEDOR = :FORNEC    AND "
                                   "ATUALIZADO = 'SIM'    AND NOTAFISCAL = :NOTA    AND SERIE = :SERIE "));
        q.setInt(QStringLiteral("FORNEC"), AFornecedor);
        q.setString(QStringLiteral("NOTA"), QString::number(ANota));
        q.setString(QStringLiteral("SERIE"), QString::number(ASerie));
        q.open();
        return q.field(0).asInt() > 0;
    });
}

std::optional<TItemNaoVinculado> TLancamentoCompra::ItemNaoVinculado(int ACompra)
{
    return EmTransacao(FBanco, [&](db::Transaction& t) { return PrimeiroNaoVinculado(t, ACompra); });
}

std::optional<TItemNaoVinculado> TLancamentoCompra::Gravar(int ACompra)
{
    return EmTransacao(FBanco, [&](db::Transaction& t) -> std::optional<TItemNaoVinculado> {
        ExigirUsuarioNaEntrada(t, QStringLiteral("ALTERAR"), QStringLiteral("gravar a compra"));
        ExigirCompraNaoBaixada(t, ACompra);
        if (auto item = PrimeiroNaoVinculado(t, ACompra))
            return item;
        Executar(t,
                 QStringLiteral("UPDATE COMPRAS SET TOTAL_NF = (SELECT COALESCE(SUM(I.VL_TOTAL), 0) FROM COMPRAS_ITENS I "
                                "WHERE I.CODIGO = COMPRAS.CODIGO) WHERE CODIGO = :CODIGO AND ORIGEM = 'MANUAL'"),
                 ACompra);
        SaldoDosItens(t, ACompra);
        EnsinarProdutos(t, ACompra);
        return std::nullopt;
    });
}

void TLancamentoCompra::PrecosDoCadastro(int ACompra)
{
    EmTransacao(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CI.ID, CI.VL_UNITARIO, CI.QUANTIDADE, CI.VL_TOTAL, CI.DESCONTO_VLR, CI.VL_ENCARGOS, "
                                   "CI.QTDE_FRACIONADO, CI.VLR_FRACIONADO, CI.MG_LUCRO, CI.PRC_VENDA, "
                                   "IIF(CI.PRC_VENDA_DIGITADO = 'SIM', NULL, P.PRC_VENDA), P.MG_CUSTO "
                                   "FROM COMPRAS_ITENS CI JOIN COMPRAS C ON C.CODIGO = CI.CODIGO "
                                   "LEFT JOIN CAD_PRODUTOS P ON P.CODIGO = CI.IDPRODUTO AND CI.ASSOCIAR_AUTO = 'SIM' "
                                   "WHERE CI.CODIGO = :CODIGO AND C.ATUALIZADO IS DISTINCT FROM 'SIM' ORDER BY CI.ID"));
        q.setInt(QStringLiteral("CODIGO"), ACompra);
        struct TMudanca
        {
            int ID;
            TPrecoItemCompra Preco;
        };
        QList<TMudanca> mudancas;
        const auto quatro = [](const std::optional<double>& AValor) {
            return AValor ? std::optional<qint64>(core::Currency::fromDouble(*AValor).raw()) : std::nullopt;
        };
        for (q.open(); !q.eof(); q.next()) {
            TPrecoItemCompra item;
            item.VlUnitario = q.field(1).asDouble();
            item.Quantidade = q.field(2).asDouble();
            item.VlTotal = q.field(3).asDouble();
            item.DescontoVlr = q.field(4).asDouble();
            item.VlEncargos = q.field(5).asDouble();
            const auto opcional = [&q](int ACampo) {
                return q.field(ACampo).isNull() ? std::nullopt : std::optional<double>(q.field(ACampo).asDouble());
            };
            item.QtdeFracionado = opcional(6);
            item.VlrFracionado = opcional(7);
            item.MgLucro = opcional(8);
            item.PrcVenda = opcional(9);
            item.MgCusto = q.field(11).asDouble();
            TPrecoItemCompra novo = item;
            const std::optional<double> cadastro = opcional(10);
            if (cadastro && *cadastro > 0) {
                novo.PrcVenda = *cadastro;
                RecalcularItem(novo, TCampoPreco::PrcVenda);
            } else if (item.QtdeFracionado.value_or(0) > 0) {
                novo.VlrFracionado = CustoUnidadeVenda(novo);
            }
            if (quatro(novo.PrcVenda) != quatro(item.PrcVenda) || quatro(novo.MgLucro) != quatro(item.MgLucro)
                || quatro(novo.VlrFracionado) != quatro(item.VlrFracionado))
                mudancas.append({q.field(0).asInt(), novo});
        }
        q.close();
        db::Query gravar(FBanco, t,
                         QStringLiteral("UPDATE COMPRAS_ITENS SET PRC_VENDA = :PRC_VENDA, MG_LUCRO = :MG_LUCRO, "
                                        "VLR_FRACIONADO = :VLR_FRACIONADO WHERE ID = :ID"));
        for (const TMudanca& m : mudancas) {
            gravar.clearParams();
            const auto valor = [&gravar](const char* ANome, const std::optional<double>& AValor) {
                if (AValor)
                    gravar.setCurrency(QLatin1String(ANome), core::Currency::fromDouble(*AValor));
                else
                    gravar.setParam(QLatin1String(ANome), QVariant());
            };
            valor("PRC_VENDA", m.Preco.PrcVenda);
            valor("MG_LUCRO", m.Preco.MgLucro);
            valor("VLR_FRACIONADO", m.Preco.VlrFracionado);
            gravar.setInt(QStringLiteral("ID"), m.ID);
            gravar.execute();
        }
    }, SemEspera());
}

void TLancamentoCompra::CalcularSaldoItens(int ACompra)
{
    EmTransacao(FBanco, [&](db::Transaction& t) { SaldoDosItens(t, ACompra); });
}

TResultadoEstoqueCompra TLancamentoCompra::AtualizarEstoqueEntrada(int ACompra, TOperacaoEstoqueCompra AOperacao,
                                                                   int AUsuarioID, const QString& ANomeUsuario,
                                                                   const std::function<void(int, int)>& AProgresso)
{
    const bool fechamento = AOperacao == TOperacaoEstoqueCompra::Fechamento;
    FPrecosMantidos.clear();
    return EmTransacao(FBanco, [&](db::Transaction& t) {
        ExigirUsuarioNaEntrada(t, fechamento ? QStringLiteral("ALTERAR") : QStringLiteral("EXCLUIR"),
                               fechamento ? QStringLiteral("baixar a compra") : QStringLiteral("estornar a compra"));
        // The flag is read again under the row's lock: another terminal that posted or reversed
        // the purchase meanwhile has committed by now, and its change is what is read.
        const TEstadoCompra estado = TravarCompra(t, ACompra);
        const bool baixada = estado.Baixada;
        if (fechamento && baixada)
            return TResultadoEstoqueCompra::JaBaixada;
        if (fechamento && estado.CanceladaNaSefaz)
            return TResultadoEstoqueCompra::CanceladaNaSefaz;
        if (!fechamento && !baixada)
            return TResultadoEstoqueCompra::NaoBaixada;

        // Every item goes in: an item unlinked after the recording (on another screen) stops the
        // posting rather than being left out of it.
        if (fechamento && PrimeiroNaoVinculado(t, ACompra))
            return TResultadoEstoqueCompra::ItemNaoVinculado;

        QList<TMovimentacaoEstoque> movimentos;
        QList<int> itensMovidos;        // COMPRAS_ITENS.ID of each movement
        QHash<int, double> precosVenda; // the sale price typed in the grid, per product (its last item's)
        if (fechamento) {
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT CI.ID, CI.IDPRODUTO, CI.QTD_SALDO, CI.VL_TOTAL, CI.DESCONTO_VLR, CI.LOTE, "
                                       "CI.VALIDADE, P.DESCRICAO, P.REFERENCIA, CI.PRC_VENDA, CI.PRC_VENDA_DIGITADO, "
                                       "CI.VL_ENCARGOS FROM COMPRAS_ITENS CI "
                                       "INNER JOIN CAD_PRODUTOS P ON P.CODIGO = CI.IDPRODUTO "
                                       "WHERE CI.CODIGO = :ID_ENTRADA AND CI.QTD_SALDO > 0 ORDER BY P.DESCRICAO, CI.ID"));
            q.setInt(QStringLiteral("ID_ENTRADA"), ACompra);
            for (q.open(); !q.eof(); q.next()) {
                TMovimentacaoEstoque m;
                itensMovidos << q.field(0).asInt();
                m.ProdutoID = q.field(1).asInt();
                m.Quantidade = q.field(2).asDouble();
                // One rule with the purchase grid: the line less its discount plus its charges,
                // over the units it brings in.
                m.ValorUnitario = CustoUnidadeEstoque(q.field(3).asCurrency() - q.field(4).asCurrency()
                                                          + q.field(11).asCurrency(),
                                                      q.field(2).asCurrency());
                m.Lote = q.field(5).asString();
                m.DataValidade = q.field(6).asDate();
                if (q.field(10).asString().trimmed().toUpper() == QLatin1String("SIM") && !q.field(9).isNull()
                    && q.field(9).asDouble() > 0)
                    precosVenda.insert(m.ProdutoID, q.field(9).asDouble());
                m.Observacao = QStringLiteral("Entrada NFe - %1 - Produto: %2 (%3) - Qtd: %4 - Valor: %5 - Usuario: %6")
                                   .arg(QStringLiteral("Entrada de mercadoria"), q.field(7).asString(), q.field(8).asString(),
                                        Numero4(m.Quantidade), Numero4(m.ValorUnitario), ANomeUsuario);
                m.TipoMovimento = masterdata::TTipoMovimento::tmEntrada;
                m.SubtipoMovimento = masterdata::TSubtipoMovimento::stCompra;
                m.Documento = QStringLiteral("ENTRADA-FECHA-%1").arg(ACompra);
                movimentos << m;
            }
        } else {
            // What the posting entered, as it recorded it per item: the items' links may have
            // changed since, and the reversal takes out exactly what went in. A purchase posted
            // before the posting was recorded (no item has a record) is reversed by its links.
            const bool registrada = BaixaRegistrada(t, ACompra);
            db::Query q(FBanco, t,
                        registrada
                            ? QStringLiteral("SELECT CI.ID, CI.BAIXA_PRODUTO, CI.BAIXA_QTD, CI.BAIXA_VALOR, CI.LOTE, "
                                             "CI.VALIDADE, P.DESCRICAO, P.REFERENCIA FROM COMPRAS_ITENS CI "
                                             "INNER JOIN CAD_PRODUTOS P ON P.CODIGO = CI.BAIXA_PRODUTO "
                                             "WHERE CI.CODIGO = :ID_ENTRADA AND CI.BAIXA_QTD > 0 ORDER BY P.DESCRICAO, CI.ID")
                            : QStringLiteral("SELECT CI.ID, CI.IDPRODUTO, CI.QTD_SALDO, "
                                             "(COALESCE(CI.VL_TOTAL, 0) - COALESCE(CI.DESCONTO_VLR, 0)) / CI.QTD_SALDO, "
                                             "CI.LOTE, CI.VALIDADE, P.DESCRICAO, P.REFERENCIA FROM COMPRAS_ITENS CI "
                                             "INNER JOIN CAD_PRODUTOS P ON P.CODIGO = CI.IDPRODUTO "
                                             "WHERE CI.CODIGO = :ID_ENTRADA AND CI.QTD_SALDO > 0 ORDER BY P.DESCRICAO, CI.ID"));
            q.setInt(QStringLiteral("ID_ENTRADA"), ACompra);
            for (q.open(); !q.eof(); q.next()) {
                TMovimentacaoEstoque m;
                itensMovidos << q.field(0).asInt();
                m.ProdutoID = q.field(1).asInt();
                m.Quantidade = q.field(2).asDouble();
                m.ValorUnitario = q.field(3).asCurrency().rounded(4).toDouble();
                m.Lote = q.field(4).asString();
                m.DataValidade = q.field(5).asDate();
                m.Observacao = QStringLiteral("Estorno Entrada NFe - %1 - Produto: %2 (%3) - Qtd: %4 - Usuario: %5")
                                   .arg(QStringLiteral("Estorno entrada de mercadoria"), q.field(6).asString(),
                                        q.field(7).asString(), Numero4(m.Quantidade), ANomeUsuario);
                m.TipoMovimento = masterdata::TTipoMovimento::tmSaida;
                m.SubtipoMovimento = masterdata::TSubtipoMovimento::stDevolucao;
                m.Documento = QStringLiteral("ENTRADA-ESTORNO-%1").arg(ACompra);
                movimentos << m;
            }
        }
        for (TMovimentacaoEstoque& m : movimentos) {
            m.NumeroDocumento = QString::number(ACompra);
            m.UsuarioID = AUsuarioID;
            m.OrigemMovimento = masterdata::TOrigemMovimento::omCompra;
            m.ReferenciaID = ACompra;
        }
        if (movimentos.isEmpty())
            return TResultadoEstoqueCompra::SemItens;

        masterdata::TEstoqueController estoque(FBanco);
        const int total = int(movimentos.size());
        estoque.MovimentarEstoque(movimentos, t, [&](int AFeitos) {
            if (AProgresso)
                AProgresso(AFeitos, total);
        });
        if (fechamento) {
            PrecosDaCompra(t, ACompra, movimentos, precosVenda);
            RegistrarBaixa(t, ACompra, movimentos, itensMovidos);
        } else {
            FPrecosMantidos = DevolverPrecos(t, ACompra);
            Executar(t,
                     QStringLiteral("UPDATE COMPRAS_ITENS SET BAIXA_PRODUTO = NULL, BAIXA_QTD = NULL, BAIXA_VALOR = NULL "
                                    "WHERE CODIGO = :CODIGO"),
                     ACompra);
        }
        db::Query sp(FBanco, t, QStringLiteral("EXECUTE PROCEDURE SPCOMPRA_ESTOQUE(:NCOMPRA, :ACAO)"));
        sp.setInt(QStringLiteral("NCOMPRA"), ACompra);
        sp.setString(QStringLiteral("ACAO"), fechamento ? QStringLiteral("BAIXAR") : QStringLiteral("ESTORNAR"));
        sp.execute();
        return TResultadoEstoqueCompra::Atualizado;
    });
}

TResultadoExclusaoCompra TLancamentoCompra::Excluir(int ACompra)
{
    return EmTransacao(FBanco, [&](db::Transaction& t) {
        ExigirUsuarioNaEntrada(t, QStringLiteral("EXCLUIR"), QStringLiteral("excluir a compra"));
        if (TravarCompra(t, ACompra).Baixada)
            return TResultadoExclusaoCompra::Baixada;
        {
            // A title with money paid keeps the purchase: deleting it would lose that record. The
            // titles are locked as they are read, so none is paid between this look and the delete.
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT CODIGO, DOCUMENTO, QUITADO, VALOR_PAGO, DATA_PAGTO FROM FIN_CTAPAGAR "
                                       "WHERE IDCOMPRA = :CODIGO ORDER BY CODIGO WITH LOCK"));
            q.setInt(QStringLiteral("CODIGO"), ACompra);
            QString pago;
            for (q.open(); !q.eof(); q.next()) {
                const bool quitado = q.field(2).asString().trimmed().toUpper() == QLatin1String("SIM")
                                     || q.field(3).asDouble() > 0 || !q.field(4).isNull();
                if (quitado && pago.isEmpty()) {
                    const QString documento = q.field(1).asString().trimmed();
                    pago = documento.isEmpty() ? QString::number(q.field(0).asInt()) : documento;
                }
            }
            if (!pago.isEmpty())
                throw core::Error(QStringLiteral("O título %1 desta compra já foi pago, total ou parcialmente.\r"
                                                 "Não é possível excluir esta compra.")
                                      .arg(pago));
        }
        Executar(t, QStringLiteral("DELETE FROM FIN_CTAPAGAR WHERE IDCOMPRA = :CODIGO"), ACompra);
        Executar(t, QStringLiteral("DELETE FROM COMPRAS_ITENS WHERE CODIGO = :CODIGO"), ACompra);
        Executar(t, QStringLiteral("DELETE FROM COMPRAS WHERE CODIGO = :CODIGO"), ACompra);
        return TResultadoExclusaoCompra::Excluida;
    });
}

} // namespace tolv::invoices
