/*
 * Builds the customer history panel and refills it on demand. The constructor ties two view
 * queries to the session transaction, heads their grids and lays out the five total labels, but
 * opens neither query. Rows appear once Atualizar has set the company and customer and opened both
 * queries. The totals are not summed from those rows: THistoricoCliente computes them in a
 * transaction of their own, and its texts reach the labels by position.
 */
#include "masterdata/pessoas/PainelHistoricoCliente.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/pessoas/HistoricoCliente.h"
#include "platform/ui/DataGrid.h"

#include <QGridLayout>
#include <QLabel>

namespace tolv::masterdata {

namespace {

using TColunas = std::initializer_list<std::pair<const char*, const char*>>;

// The grid over the data set, its columns headed by their captions.
ui::DataGrid* Grade(ui::DataSet& ADados, const TColunas& AColunas, const char* ANome, QWidget* APai)
{
    QStringList campos;
    for (const auto& [campo, titulo] : AColunas) {
        // The caption is stored on the data set's field by name, while campos keeps the order of
        // AColunas for the grid. Captions are read as UTF-8 because they may carry accents.
        ADados.field(QString::fromLatin1(campo)).setLabel(QString::fromUtf8(titulo));
        campos << QString::fromLatin1(campo);
    }
    auto* grade = new ui::DataGrid(APai);
    grade->setObjectName(QString::fromLatin1(ANome));
    grade->setDataSet(ADados, campos);
    return grade;
}

} // namespace

TPainelHistoricoCliente::TPainelHistoricoCliente(QWidget* parent) : QWidget(parent)
{
    for (ui::DataSet* d : {&QryHistFinanceiro, &QryHistPedidos})
        d->setTransaction(app::dmConexao().FDTransacao());
    QryHistFinanceiro.setSql(
        QStringLiteral("SELECT * FROM VIEW_FIN_CTARECEBER WHERE EMPRESA=:EMPRESA AND CODIGO_CLIENTE=:CODIGO"));
    QryHistPedidos.setSql(
        QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE EMPRESA=:EMPRESA AND CODIGO_CLIENTE=:CODIGO"));
    grdHistFinanceiro = Grade(QryHistFinanceiro,
                              {{"DATA", "DATA DO DOCUMENTO:"}, {"DOCUMENTO", "DOCUMENTO:"}, {"NOTAFISCAL", "NOTA FISCAL:"},
                               {"VENCIMENTO", "VENCIMENTO:"}, {"DATA_PAGTO", "DATA PAGAMENTO:"},
                               {"FORMAPAGAMENTO", "FORMA DE PAGAMENTO:"}, {"VALOR", "VALOR DO TITULO:"},
                               {"VALOR_PAGO", "VALOR PAGO:"}, {"QUITADO", "QUITADO:"}},
                              "grdHistFinanceiro", this);
    grdHistPedidos = Grade(QryHistPedidos,
                           {{"CODIGO", "PEDIDO:"}, {"DATA_PEDIDO", "DATA DO PEDIDO:"}, {"DATA_ENTREGA", "DATA ENTREGA:"},
                            {"QTDE_TOTAL", "QTDE TOTAL:"}, {"VLR_TOTAL", "VALOR VENDA:"},
                            {"FORMA_PAGTO_NOME", "FORMA PAGAMENTO:"}, {"STATUS", "FATURADO:"},
                            {"VENDEDOR_NOME", "REPRESENTANTE:"}},
                           "grdHistPedidos", this);
    // The header gives these pointers no initial value, so the labels must exist before the layout
    // below takes them.
    for (QLabel** rotulo : {&lblQtdeVendida, &lblTotalVendas, &lblAReceber, &lblRecebidos, &lblSaldo})
        *rotulo = new QLabel(this);
    auto* h = new QGridLayout(this);
    // Headings and grids span the three columns that the receivables labels need; the orders use
    // only two of them.
    h->addWidget(new QLabel(QStringLiteral("Histórico Financeiro"), this), 0, 0, 1, 3);
    h->addWidget(grdHistFinanceiro, 1, 0, 1, 3);
    h->addWidget(lblAReceber, 2, 0);
    h->addWidget(lblRecebidos, 2, 1);
    h->addWidget(lblSaldo, 2, 2);
    h->addWidget(new QLabel(QStringLiteral("Histórico de Pedidos"), this), 3, 0, 1, 3);
    h->addWidget(grdHistPedidos, 4, 0, 1, 3);
    h->addWidget(lblQtdeVendida, 5, 0);
    h->addWidget(lblTotalVendas, 5, 1);
}

TPainelHistoricoCliente::~TPainelHistoricoCliente() = default;

void TPainelHistoricoCliente::Atualizar(int AEmpresa, int ACliente)
{
    for (ui::DataSet* d : {&QryHistFinanceiro, &QryHistPedidos}) {
        // Closing first makes open run the SELECT with the new parameters instead of keeping the
        // previous customer's rows.
        d->close();
        d->setParam(QStringLiteral("EMPRESA"), AEmpresa);
        d->setParam(QStringLiteral("CODIGO"), ACliente);
        d->open();
        app::TUtilitarios::FormataCampo(d);
    }
    const TTotaisHistorico totais = app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        return THistoricoCliente::Totais(t, AEmpresa, ACliente);
    });
    const QStringList rotulos = THistoricoCliente::Rotulos(totais);
    // Same order as the texts of Rotulos, since only the index pairs them: rotulos[2], "A Receber:
    // R$ ", goes to lblAReceber. A change in the order or number of texts must be repeated here
    // and in the loop bound.
    QLabel* destinos[] = {lblQtdeVendida, lblTotalVendas, lblAReceber, lblRecebidos, lblSaldo};
    for (int i = 0; i < 5; ++i)
        destinos[i]->setText(rotulos[i]);
}

} // namespace tolv::masterdata
