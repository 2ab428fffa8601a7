#include "operations/painel/DmDashboard.h"

#include "app/banco/FigurasDocumentos.h"
#include "app/sessao/DmConexao.h"
#include "finance/caixa/SaldoCaixa.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QVariant>
#include <algorithm>
#include <tuple>
#include <functional>
#include <utility>

namespace tolv::operations {

namespace {

TdmDashboard* GModulo = nullptr;

using TParametros = QList<std::pair<QString, QVariant>>;

// Runs a read-only query and hands each row to ALinha.
void Consultar(db::Database& ABanco, const QString& ASql, const TParametros& AParametros,
               const std::function<void(const db::Query&)>& ALinha)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction t(ABanco, opcoes);
    t.start();
    db::Query q(ABanco, t, ASql);
    for (const auto& [nome, valor] : AParametros)
        q.setParam(nome, valor);
    for (q.open(); !q.eof(); q.next())
        ALinha(q);
    q.close();
    t.commit();
}

core::Currency Soma(db::Database& ABanco, const QString& ASql, const TParametros& AParametros)
{
    core::Currency total;
    Consultar(ABanco, ASql, AParametros, [&](const db::Query& q) { total = q.field(0).asCurrency(); });
    return total;
}

int Contagem(db::Database& ABanco, const QString& ASql, const TParametros& AParametros)
{
    int total = 0;
    Consultar(ABanco, ASql, AParametros, [&](const db::Query& q) { total = q.field(0).asInt(); });
    return total;
}

// The documents every figure counts, by the one rule (app/banco/FigurasDocumentos.h): a sale
// once, a complementary NF-e its own value, a customer's return less its value, a cancelled or
// denied document nothing. VALOR carries the sign.
const QString& Documentos()
{
    return app::FigurasDocumentos::Vendas;
}

TParametros Periodo(int AEmpresa, const TPeriodo& APeriodo)
{
    return {{QStringLiteral("EMPRESA"), AEmpresa},
            {QStringLiteral("INICIO"), APeriodo.Inicio},
            {QStringLiteral("FIM"), APeriodo.Fim}};
}

} // namespace

TPeriodo TPeriodo::MesDe(const QDate& ADia)
{
    const QDate inicio(ADia.year(), ADia.month(), 1);
    return {inicio, inicio.addMonths(1).addDays(-1)};
}

TdmDashboard::TdmDashboard(db::Database* ABanco, QObject* parent) : QObject(parent), FBanco(ABanco)
{
    setObjectName(QStringLiteral("dmDashboard"));
    GModulo = this;
}

TdmDashboard::~TdmDashboard()
{
    if (GModulo == this)
        GModulo = nullptr;
}

TdmDashboard* TdmDashboard::Atual()
{
    return GModulo;
}

TdmDashboard& dmDashboard()
{
    if (!GModulo)
        throw core::InvalidOperation(QStringLiteral("O módulo do dashboard não foi criado."));
    return *GModulo;
}

db::Database& TdmDashboard::Banco() const
{
    return FBanco ? *FBanco : app::dmConexao().DBConexao();
}

core::Currency TdmDashboard::TotalCompras(int AEmpresa, const TPeriodo& APeriodo) const
{
    // The purchases that count: posted, neither reversed nor cancelled by their supplier.
    return Soma(Banco(),
                QStringLiteral("SELECT COALESCE(SUM(co.VALOR), 0) FROM %1 co WHERE co.EMPRESA = :EMPRESA "
                               "AND co.DATA >= :INICIO AND co.DATA <= :FIM")
                    .arg(app::FigurasDocumentos::Compras),
                Periodo(AEmpresa, APeriodo));
}

core::Currency TdmDashboard::TotalVendas(int AEmpresa, const TPeriodo& APeriodo) const
{
    return Soma(Banco(),
                QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM %1 WHERE EMPRESA = :EMPRESA "
                               "AND EMISSAO >= :INICIO AND EMISSAO <= :FIM")
                    .arg(Documentos()),
                Periodo(AEmpresa, APeriodo));
}

int TdmDashboard::ProdutosAtivos(int AEmpresa) const
{
    return Contagem(Banco(),
                    QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA AND ATIVO = :ATIVO"),
                    {{QStringLiteral("EMPRESA"), AEmpresa}, {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
}

int TdmDashboard::ProdutosEstoqueNegativo(int AEmpresa) const
{
    return Contagem(Banco(), QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA AND ESTOQUESALDO < 0"),
                    {{QStringLiteral("EMPRESA"), AEmpresa}});
}

TCartoesDashboard TdmDashboard::Cartoes(int AEmpresa, const TPeriodo& AAtual, const TPeriodo& AAnterior) const
{
    TCartoesDashboard c;
    c.ComprasMesAtual = TotalCompras(AEmpresa, AAtual);
    c.ComprasMesAnterior = TotalCompras(AEmpresa, AAnterior);
    c.VendasMesAtual = TotalVendas(AEmpresa, AAtual);
    c.VendasMesAnterior = TotalVendas(AEmpresa, AAnterior);
    c.ProdutosAtivos = ProdutosAtivos(AEmpresa);
    c.EstoqueNegativo = ProdutosEstoqueNegativo(AEmpresa);
    return c;
}

QList<TValorGrafico> TdmDashboard::VendasPorDia(int AEmpresa, const TPeriodo& APeriodo) const
{
    QList<TValorGrafico> dias;
    Consultar(Banco(),
              QStringLiteral("SELECT EXTRACT(DAY FROM EMISSAO) AS DATA, COALESCE(SUM(VALOR), 0) AS VALOR FROM %1 "
                             "WHERE EMPRESA = :EMPRESA AND EMISSAO >= :INICIO AND EMISSAO <= :FIM "
                             "GROUP BY EMISSAO ORDER BY EMISSAO")
                  .arg(Documentos()),
              Periodo(AEmpresa, APeriodo), [&](const db::Query& q) {
                  dias << TValorGrafico{QString::number(q.field(0).asInt()), q.field(1).asCurrency().toDouble()};
              });
    return dias;
}

QList<TValorGrafico> TdmDashboard::ProdutosMaisVendidos(int AEmpresa, const TPeriodo& APeriodo) const
{
    const TParametros p{{QStringLiteral("EMPRESA"), AEmpresa},
                        {QStringLiteral("DataInicio"), APeriodo.Inicio},
                        {QStringLiteral("DataFim"), APeriodo.Fim},
                        {QStringLiteral("COMPLEMENTO"), app::FigurasDocumentos::Complemento}};
    QList<TValorGrafico> produtos;
    // Written for the engine's plan, with the result of the plain query (the period's sales of
    // the company joined to their items and the products, summed per product, ten largest):
    // - the goods of the documents the rule counts: a sale's items, less those a customer's return
    //   brought back (a complementary NF-e adds value, no goods);
    // - the sales drive: an outer join keeps its order (started at the items, the engine read
    //   every item ever sold); a sale without items (or with cancelled ones only) gives a NULL
    //   product, dropped below;
    // - the items are summed from a union stream that holds only the product and the quantity:
    //   sorting the joined rows themselves carries the whole sale and item records through the
    //   sort, which cost more than all the rest;
    // - only products that exist count (the inner join of the plain query), and the names are
    //   read for the ten rows kept.
    Consultar(Banco(),
              QStringLiteral("SELECT p.CODIGO AS ID_PRODUTO, p.DESCRICAO AS NOME_PRODUTO, t.QTD_VENDIDO FROM "
                             "(SELECT FIRST 10 g.ID_PRODUTO, g.QTD_VENDIDO FROM "
                             "(SELECT u.ID_PRODUTO, SUM(u.QUANTIDADE) AS QTD_VENDIDO FROM "
                             "(SELECT i.ID_PRODUTO, i.QUANTIDADE * v.SINAL AS QUANTIDADE FROM %1 v "
                             "LEFT JOIN VENDAS_ITENS i ON i.CODIGO = v.CODIGO AND COALESCE(i.STATUS, '') <> 'C' "
                             "WHERE v.EMPRESA = :EMPRESA AND v.NATUREZA <> :COMPLEMENTO "
                             "AND v.EMISSAO BETWEEN :DataInicio AND :DataFim "
                             "UNION ALL SELECT CAST(NULL AS INTEGER), CAST(NULL AS DOUBLE PRECISION) "
                             "FROM RDB$DATABASE WHERE 1 = 0) u "
                             "GROUP BY u.ID_PRODUTO) g "
                             "WHERE EXISTS (SELECT 1 FROM CAD_PRODUTOS e WHERE e.CODIGO = g.ID_PRODUTO) "
                             "ORDER BY 2 DESC, 1) t "
                             "JOIN CAD_PRODUTOS p ON p.CODIGO = t.ID_PRODUTO ORDER BY 3 DESC, 1")
                  .arg(Documentos()),
              p, [&](const db::Query& q) {
                  produtos << TValorGrafico{q.field(1).asString(), q.field(2).asDouble()};
              });
    return produtos;
}

QList<TValorGrafico> TdmDashboard::FormasPagamento(int AEmpresa, const TPeriodo& APeriodo) const
{
    // The documents the "Total de Vendas" card counts, by the kinds their payment columns hold
    // (cash net of change), whatever became of their shifts. An NF-e keeps no payment columns: its
    // value (a return's less) goes to the kind of its payment form, as its closing books it in the
    // cash (store credit, a boleto or any other form as "Prazo").
    static const QList<std::tuple<QString, QString, QString>> colunas{
        {QStringLiteral("VALORDINHEIRO"), QStringLiteral("DINHEIRO"), QStringLiteral("f.TIPO_PAGAMENTO = 'FPDINHEIRO'")},
        {QStringLiteral("VALORCARTAOCREDITO"), QStringLiteral("C-CREDITO"), QStringLiteral("f.TIPO_PAGAMENTO = 'FPCARTAOCREDITO'")},
        {QStringLiteral("VALORCARTAODEBITO"), QStringLiteral("C-DEBITO"), QStringLiteral("f.TIPO_PAGAMENTO = 'FPCARTAODEBITO'")},
        {QStringLiteral("VALORPRAZO"), QStringLiteral("PRAZO"),
         QStringLiteral("COALESCE(f.TIPO_PAGAMENTO, '') NOT IN ('FPDINHEIRO', 'FPCARTAOCREDITO', 'FPCARTAODEBITO', "
                        "'FPCHEQUE', 'FPINSTANTANEO')")},
        {QStringLiteral("VALORCHEQUE"), QStringLiteral("CHEQUE"), QStringLiteral("f.TIPO_PAGAMENTO = 'FPCHEQUE'")},
        {QStringLiteral("VLR_PIX"), QStringLiteral("PIX"), QStringLiteral("f.TIPO_PAGAMENTO = 'FPINSTANTANEO'")}};
    const TParametros p = Periodo(AEmpresa, APeriodo);
    QStringList somas;
    for (const auto& [coluna, especie, formaNFe] : colunas)
        somas << QStringLiteral("COALESCE(SUM(CASE WHEN COALESCE(d.TIPO_NF, '') = 'NFE' THEN "
                                "CASE WHEN %2 THEN d.VALOR ELSE 0 END ELSE d.SINAL * v.%1 END), 0)")
                     .arg(coluna, formaNFe);
    QList<TValorGrafico> especies;
    Consultar(Banco(),
              QStringLiteral("SELECT %1 FROM %2 d JOIN VENDAS v ON v.CODIGO = d.CODIGO "
                             "LEFT JOIN CAD_FORMAPAGTO f ON f.CODIGO = d.ID_FORMAPAGTO "
                             "WHERE d.EMPRESA = :EMPRESA AND d.EMISSAO >= :INICIO AND d.EMISSAO <= :FIM")
                  .arg(somas.join(QStringLiteral(", ")), Documentos()),
              p, [&](const db::Query& q) {
                  for (int i = 0; i < colunas.size(); ++i) {
                      const core::Currency valor = q.field(i).asCurrency().rounded(2);
                      if (valor > core::Currency())
                          especies << TValorGrafico{RotuloEspecie(std::get<1>(colunas[i])), valor.toDouble()};
                  }
              });
    std::stable_sort(especies.begin(), especies.end(),
                     [](const TValorGrafico& a, const TValorGrafico& b) { return a.Valor > b.Valor; });
    return especies;
}

TCaixaAberto TdmDashboard::CaixaAberto(int AEmpresa) const
{
    // The lines the closing counts: a cancelled sale's reversed payments are no longer in any drawer.
    // What came in is money: a sale's store-credit line is a debt the customer took, not an entry.
    TCaixaAberto caixa;
    Consultar(Banco(),
              QStringLiteral("SELECT COALESCE(SUM(CASE WHEN COALESCE(m.ESPECIE, '') <> :PRAZO THEN m.VLR_CREDITO END), 0), "
                             "COALESCE(SUM(m.VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO m "
                             "JOIN CAIXA c ON c.ID = m.ID_CAIXA WHERE c.STATUS = :ABERTO AND c.EMPRESA = :EMPRESA AND ")
                  + finance::TSaldoCaixa::CondicaoLinhaConta(QStringLiteral("m")),
              {{QStringLiteral("ABERTO"), QStringLiteral("ABERTO")},
               {QStringLiteral("EMPRESA"), AEmpresa},
               {QStringLiteral("PRAZO"), finance::Especie::Prazo}},
              [&](const db::Query& q) {
                  caixa.Entrada = q.field(0).asCurrency();
                  caixa.Saida = q.field(1).asCurrency();
              });
    return caixa;
}

TDadosFinanceiros TdmDashboard::Financeiro(int AEmpresa, const QDate& AHoje) const
{
    const TPeriodo mes = TPeriodo::MesDe(AHoje);
    const TParametros p{{QStringLiteral("EMPRESA"), AEmpresa},
                        {QStringLiteral("HOJE"), AHoje},
                        {QStringLiteral("INICIO"), mes.Inicio},
                        {QStringLiteral("FIM"), mes.Fim},
                        {QStringLiteral("QUITADO"), QStringLiteral("NAO")}};
    // One pass per table: today, the month and the overdue.
    auto somas = [&](const QString& ATabela, core::Currency& AHojeTotal, core::Currency& AMes, core::Currency& AAtraso) {
        Consultar(Banco(),
                  QStringLiteral("SELECT COALESCE(SUM(CASE WHEN VENCIMENTO = :HOJE THEN VALOR_SALDO END), 0), "
                                 "COALESCE(SUM(CASE WHEN VENCIMENTO >= :INICIO AND VENCIMENTO <= :FIM THEN VALOR_SALDO END), 0), "
                                 "COALESCE(SUM(CASE WHEN VENCIMENTO < :HOJE THEN VALOR_SALDO END), 0) "
                                 "FROM %1 WHERE EMPRESA = :EMPRESA AND QUITADO = :QUITADO")
                      .arg(ATabela),
                  p, [&](const db::Query& q) {
                      AHojeTotal = q.field(0).asCurrency();
                      AMes = q.field(1).asCurrency();
                      AAtraso = q.field(2).asCurrency();
                  });
    };
    TDadosFinanceiros d;
    somas(QStringLiteral("FIN_CTARECEBER"), d.ReceberHoje, d.RestanteReceber, d.RecebimentosAtraso);
    somas(QStringLiteral("FIN_CTAPAGAR"), d.PagarHoje, d.RestantePagar, d.PagamentosAtraso);
    return d;
}

QString TdmDashboard::RotuloEspecie(const QString& AEspecie)
{
    static const QList<std::pair<QString, QString>> rotulos{
        {QStringLiteral("DINHEIRO"), QStringLiteral("Dinheiro")},
        {QStringLiteral("C-CREDITO"), QStringLiteral("Cartão de Credito")},
        {QStringLiteral("C-DEBITO"), QStringLiteral("Cartão de Debito")},
        {QStringLiteral("PRAZO"), QStringLiteral("Prazo")},
        {QStringLiteral("CHEQUE"), QStringLiteral("Cheque")},
        {QStringLiteral("PIX"), QStringLiteral("PIX")}};
    for (const auto& [especie, rotulo] : rotulos)
        if (especie == AEspecie.trimmed())
            return rotulo;
    return {};
}

} // namespace tolv::operations
