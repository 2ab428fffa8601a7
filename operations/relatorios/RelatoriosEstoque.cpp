/*
 * Builds the stock reports from SQL, previews them and exports the last one. Each report method
 * fills a TDefinicao with query, parameters, title, columns and empty message, and passes it to
 * Gerar. Gerar reads all rows into FDados, lets Montar turn FColunas into bands, and opens the
 * preview. FDados, FColunas, FTitulo and FRLReport together form the current report: the report
 * reads FDados whenever it is prepared, so they must change together. The exports and Documento
 * use this state without another query, so a report has to be generated first.
 */
#include "operations/relatorios/RelatoriosEstoque.h"

#include "app/banco/FigurasDocumentos.h"
#include "masterdata/EstoqueController.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/NumberMask.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/report/Spreadsheet.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProgressBar>

#include <functional>
#include <utility>

namespace tolv::operations {

namespace {

// The boxes of the reports are headed by the window that asks for them.
const QString kTituloTela = QStringLiteral("Relatórios de Estoque");


using TParametros = QList<std::pair<QString, QVariant>>;

// A quantity column: each row shows it with its product's decimals (CASAS_QTD, masterdata's
// CasasQuantidade), so a weighed product's 8,745 kg prints as kept.
const QString kMascaraQtd = QStringLiteral("#,##0.00");
// Montar and ExportarExcel look the decimals up by this name, so a query that wants per-row
// decimals has to use the same alias.
const QString kCampoCasas = QStringLiteral("CASAS_QTD");
// Goes into the middle of a select list: it brings its own trailing comma and needs the products
// table under the alias P.
const QString kCasasProduto = masterdata::SqlCasasQuantidade(QStringLiteral("P")) + QStringLiteral(" AS CASAS_QTD,");

// The quantity mask of a row's decimals.
QString MascaraQtd(const QVariant& ACasas)
{
    // A row without a decimals value falls back to two. With 3 the mask becomes "#,##0.000", so
    // 8.745 keeps its last digit.
    const int casas = ACasas.isNull() ? 2 : ACasas.toInt();
    return QStringLiteral("#,##0.") + QString(casas, QLatin1Char('0'));
}
const QString kMascaraValor = QStringLiteral("R$ #,##0.00");
const QString kMascaraPerc = QStringLiteral("#0.00");
// Marks columns whose text must not be cut. Montar shrinks and wraps them, where other columns
// lose the end of a text that is too long.
constexpr auto kInteiro = TColunaRelatorio::TCorte::Inteiro;

// The product's code and reference, printed whole.
TColunaRelatorio ColunaCodigo(double AEsquerda, double ALargura)
{
    return {QStringLiteral("Código"), QStringLiteral("CODIGO"), AEsquerda, ALargura, false, {}, kInteiro};
}
TColunaRelatorio ColunaReferencia(double AEsquerda, double ALargura)
{
    return {QStringLiteral("Referência"), QStringLiteral("REFERENCIA"), AEsquerda, ALargura, false, {}, kInteiro};
}

// Columns of the movement and product-history reports.
QList<TColunaRelatorio> ColunasMovimento()
{
    // The numbers are the left edge and the width, with a gap of 5 between columns: 10 + 55 leads
    // to 70, and 70 + 160 to 235. Every field named here must be a column or alias of
    // CamposMovimento or kTipoDescricao.
    return {{QStringLiteral("Data"), QStringLiteral("DATA_MOVIMENTO"), 10, 55},
            {QStringLiteral("Produto"), QStringLiteral("DESCRICAO"), 70, 160},
            {QStringLiteral("Tipo"), QStringLiteral("TIPO_DESCRICAO"), 235, 60},
            {QStringLiteral("SubTipo"), QStringLiteral("SUBTIPO_MOVIMENTO"), 300, 70},
            {QStringLiteral("Documento"), QStringLiteral("NUMERO_NF"), 375, 65, false, {}, kInteiro},
            {QStringLiteral("Canc."), QStringLiteral("CANCELADO"), 445, 30},
            {QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"), 480, 60, true, kMascaraQtd},
            {QStringLiteral("Saldo Anterior"), QStringLiteral("SALDO_ANTERIOR"), 545, 70, true, kMascaraQtd},
            {QStringLiteral("Saldo Atual"), QStringLiteral("SALDO_ATUAL"), 620, 65, true, kMascaraQtd}};
}

// Columns of the below-the-minimum and zero-stock reports.
QList<TColunaRelatorio> ColunasMinimo()
{
    // Two different queries feed these columns, so both must supply the aliases ESTOQUE_ATUAL,
    // ESTOQUE_MINIMO, QTD_COMPRAR and STATUS.
    return {ColunaCodigo(10, 50),
            {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 65, 275},
            {QStringLiteral("Estoque"), QStringLiteral("ESTOQUE_ATUAL"), 345, 65, true, kMascaraQtd},
            {QStringLiteral("Mínimo"), QStringLiteral("ESTOQUE_MINIMO"), 415, 65, true, kMascaraQtd},
            {QStringLiteral("Comprar"), QStringLiteral("QTD_COMPRAR"), 485, 65, true, kMascaraQtd},
            {QStringLiteral("Status"), QStringLiteral("STATUS"), 555, 70}};
}

// The movement columns the movement and history reports share, from M.ID to M.ORIGEM_MOVIMENTO.
QString CamposMovimento(bool AComCodigoProduto)
{
    // Returns an unfinished SELECT that ends in a comma. The caller has to append kTipoDescricao,
    // which brings the last column, the FROM and the WHERE, and may put more columns in between.
    // In NUMERO_NF, NULLIF turns a note number of 0 into null, so COALESCE moves on to the number
    // kept in the movement.
    return QStringLiteral("SELECT   M.ID,   M.DATA_MOVIMENTO,   M.HORA_MOVIMENTO,   ")
           + (AComCodigoProduto ? QStringLiteral("P.CODIGO AS COD_PRODUTO,   ") : QString())
           + QStringLiteral(
               "P.REFERENCIA,   P.DESCRICAO,   M.TIPO_MOVIMENTO,   M.SUBTIPO_MOVIMENTO,   ")
           + kCasasProduto
           + QStringLiteral("   "
               "CAST(M.QUANTIDADE AS DECIMAL(18,4)) AS QUANTIDADE,   "
               "CAST(M.SALDO_ANTERIOR AS DECIMAL(18,4)) AS SALDO_ANTERIOR,   "
               "CAST(M.SALDO_ATUAL AS DECIMAL(18,4)) AS SALDO_ATUAL,   "
               "CAST(M.VALOR_UNITARIO AS DECIMAL(15,2)) AS VALOR_UNITARIO,   "
               "CAST(M.VALOR_TOTAL AS DECIMAL(15,2)) AS VALOR_TOTAL,   M.DOCUMENTO,   M.NUMERO_DOCUMENTO,   "
               // The number of the movement's document as the shop knows it: the supplier's NF of a
               // purchase, the NFC-e/NF-e of a sale (its code while it has none), else the number kept.
               "COALESCE(CASE WHEN M.ORIGEM_MOVIMENTO = 'COMPRA' THEN (SELECT CAST(C.NOTAFISCAL AS VARCHAR(60)) "
               "FROM COMPRAS C WHERE C.CODIGO = M.REFERENCIA_ID) "
               "WHEN M.SUBTIPO_MOVIMENTO = 'VENDA' OR (M.SUBTIPO_MOVIMENTO = 'DEVOLUCAO' AND M.TIPO_MOVIMENTO = 'E') "
               "THEN (SELECT CAST(NULLIF(V.NUMERO_NOTAFISCAL, 0) AS VARCHAR(60)) FROM VENDAS V "
               "WHERE V.CODIGO = M.REFERENCIA_ID) END, M.NUMERO_DOCUMENTO) AS NUMERO_NF,   "
               "IIF(M.CANCELADO = 'SIM', 'SIM', '') AS CANCELADO,   "
               "M.OBSERVACAO,   M.LOCAL_ESTOQUE,   M.ORIGEM_MOVIMENTO,   ");
}

// Every movement is listed, those marked cancelled too (a cancelled sale's exit and the return
// beside it): each one moved the balance, so the rows' balances follow each other and the newest
// one's is the product's stock.
const QString kTipoDescricao = QStringLiteral(
    "CASE M.TIPO_MOVIMENTO     WHEN 'E' THEN 'ENTRADA'     WHEN 'S' THEN 'SAIDA'     WHEN 'A' THEN 'AJUSTE'     "
    "WHEN 'T' THEN 'TRANSFERENCIA'   END AS TIPO_DESCRICAO "
    "FROM MOV_ESTOQUE M INNER JOIN CAD_PRODUTOS P ON P.CODIGO = M.PRODUTO_CODIGO "
    "WHERE M.DATA_MOVIMENTO BETWEEN :DATA_INI AND :DATA_FIM   AND P.EMPRESA = :EMPRESA ");

// Newest first; movements of the same second in the order they were recorded, backwards.
const QString kOrdemMovimentos = QStringLiteral(" ORDER BY M.DATA_MOVIMENTO DESC, M.HORA_MOVIMENTO DESC, M.ID DESC");

// Adds " AND <condição> :NOME " with its value when the code is above zero / the text not blank.
void FiltroCodigo(QString& ASql, TParametros& AParametros, const QString& ACondicao, const QString& ANome, int AValor)
{
    // The text and its value are added together, so placeholder and parameter stay in step.
    // "P.GRUPO =", "GRUPO" and 7 add " AND P.GRUPO = :GRUPO " and bind 7; 0 adds neither. The SQL
    // must already contain its WHERE.
    if (AValor <= 0)
        return;
    ASql += QStringLiteral(" AND %1 :%2 ").arg(ACondicao, ANome);
    AParametros << std::pair{ANome, QVariant(AValor)};
}

void FiltroTexto(QString& ASql, TParametros& AParametros, const QString& ACondicao, const QString& ANome,
                 const QString& AValor)
{
    // Trimming is for the test alone: a text that is not blank is bound exactly as it was passed.
    if (AValor.trimmed().isEmpty())
        return;
    ASql += QStringLiteral(" AND %1 :%2 ").arg(ACondicao, ANome);
    AParametros << std::pair{ANome, QVariant(AValor)};
}

// The longest start of the text that fits in the width.
QString Ajustar(const QString& ATexto, const report::FontSpec& AFonte, double ALargura)
{
    // The usual case, a text that fits, ends after a single measurement.
    if (report::textWidth(ATexto, AFonte) <= ALargura)
        return ATexto;
    // Binary search over the number of characters. The first baixo characters are known to fit,
    // starting with none, and more than alto are known not to. If 6 of 10 characters fit, the
    // tries are 5, 8, 6 and 7, and both ends meet at 6.
    int baixo = 0, alto = int(ATexto.size());
    while (baixo < alto) {
        // Rounds up, so that with alto = baixo + 1 the try is alto. Rounding down would try baixo
        // again and loop forever.
        const int meio = (baixo + alto + 1) / 2;
        if (report::textWidth(ATexto.left(meio), AFonte) <= ALargura)
            baixo = meio;
        else
            alto = meio - 1;
    }
    // Empty when not even the first character fits.
    return ATexto.left(baixo);
}

// Picks the format from the type of the value, so a column needs a mask just for numbers. Dates
// and times use the core formats and ignore the mask.
QString Texto(const QVariant& AValor, const QString& AMascara)
{
    // A null becomes an empty cell instead of a 0 or a default date.
    if (AValor.isNull() || !AValor.isValid())
        return {};
    switch (AValor.typeId()) {
    case QMetaType::QDate:
        return core::formatDate(AValor.toDate());
    case QMetaType::QDateTime:
        return core::formatDateTime(AValor.toDateTime());
    case QMetaType::QTime:
        return core::formatTime(AValor.toTime());
    case QMetaType::Double:
        return AMascara.isEmpty() ? core::formatNumber(AValor.toDouble(), 2)
                                  : report::formatNumberMask(AValor.toDouble(), AMascara);
    // Without a mask a whole number prints as plain digits, so a code such as 12345 gets no
    // separators or decimals.
    case QMetaType::Int:
    case QMetaType::LongLong:
        return AMascara.isEmpty() ? AValor.toString() : report::formatNumberMask(AValor.toDouble(), AMascara);
    default:
        return AValor.toString();
    }
}

} // namespace

// A row out of range or an unknown column gives an invalid QVariant instead of failing, so callers
// can ask for a column the query may not have.
QVariant TDadosRelatorio::Valor(int ALinha, const QString& ACampo) const
{
    const int c = Coluna(ACampo);
    if (ALinha < 0 || ALinha >= Linhas.size() || c < 0)
        return {};
    return Linhas[ALinha].value(c);
}

// Returns one entry per row even when the column does not exist. In that case the entries are
// invalid values, and the length still matches the rows.
QVariantList TDadosRelatorio::Valores(const QString& ACampo) const
{
    QVariantList r;
    for (int i = 0; i < Linhas.size(); ++i)
        r << Valor(i, ACampo);
    return r;
}

// What one report hands to Gerar. Every placeholder in the SQL needs its entry in Parametros.
// Titulo is a function because a title may depend on the rows, and it runs after they have been
// read.
struct TRelatoriosEstoque::TDefinicao
{
    QString Sql;
    // When set: a query read first in the same transaction; when it answers no row, SqlReserva
    // runs instead of Sql (the same columns, read from elsewhere).
    QString Pronto;
    QString SqlReserva;
    TParametros Parametros;
    std::function<QString(const TDadosRelatorio&)> Titulo;
    QString Vazio;
    QList<TColunaRelatorio> Colunas;
    bool TotalProdutos = false;
};

TRelatoriosEstoque::TRelatoriosEstoque(db::Database& AConnection, QProgressBar* AProgressBar, int AEmpresa)
    : FConnection(AConnection), FProgressBar(AProgressBar), FEmpresa(AEmpresa)
{
}

TRelatoriosEstoque::~TRelatoriosEstoque() = default;

// Processing events lets the bar repaint while the report occupies the thread. It happens without
// a bar too, and other pending events of the application are handled at the same moment.
void TRelatoriosEstoque::Progresso(int AValor)
{
    if (FProgressBar)
        FProgressBar->setValue(AValor);
    QCoreApplication::processEvents();
}

// Runs a definition from query to preview. Rows are collected in a local first, so a query that
// fails leaves the previous report untouched.
void TRelatoriosEstoque::Gerar(const TDefinicao& ADefinicao)
{
    try {
        Progresso(10);
        db::TransactionOptions opcoes;
        opcoes.readOnly = true;
        db::Transaction t(FConnection, opcoes);
        t.start();
        // Stays true for a definition without a test query, so its Sql is the one that runs.
        bool pronto = true;
        if (!ADefinicao.Pronto.isEmpty()) {
            db::Query teste(FConnection, t, ADefinicao.Pronto);
            teste.open();
            pronto = !teste.eof();
            teste.close();
        }
        db::Query q(FConnection, t, pronto ? ADefinicao.Sql : ADefinicao.SqlReserva);
        for (const auto& [nome, valor] : ADefinicao.Parametros)
            q.setParam(nome, valor);
        Progresso(30);
        TDadosRelatorio dados;
        q.open();
        Progresso(60);
        // The names are taken in column order, and each row below is stored in that same order.
        // The position found for a name is therefore valid in every row.
        dados.Campos = q.fieldNames();
        for (; !q.eof(); q.next()) {
            QVariantList linha;
            linha.reserve(q.fieldCount());
            for (int c = 0; c < q.fieldCount(); ++c)
                linha << q.field(c).asVariant();
            dados.Linhas << std::move(linha);
        }
        // The transaction ends before layout and preview, so it is not held open while the user
        // looks at the pages.
        q.close();
        t.commit();

        // With no rows the earlier report is dropped as well. Otherwise a following export would
        // write the old report under the new request.
        if (dados.Linhas.isEmpty()) {
            FRLReport.reset();
            FDados = {};
            FColunas.clear();
            FTitulo.clear();
            ui::presenter().message(ui::MessageIcon::Information, kTituloTela, ADefinicao.Vazio);
            return;
        }
        // The order matters: the title function reads FDados, and Montar uses FDados, FTitulo and
        // FColunas.
        FDados = std::move(dados);
        FTitulo = ADefinicao.Titulo(FDados);
        FColunas = ADefinicao.Colunas;
        Montar(ADefinicao);
        Progresso(80);
        // prepare() runs the row callback set up by Montar for the whole report. Documento and
        // ExportarPDF prepare it again from the same data.
        report::preview(FRLReport->prepare());
        Progresso(100);
    } catch (const std::exception& erro) {
        // The user is told here, and the exception is then rethrown so that the caller does not go
        // on to export. The caller should log it without showing a second box.
        ui::presenter().message(ui::MessageIcon::Error, kTituloTela,
                                QStringLiteral("Erro ao gerar relatório: ") + core::messageOf(erro));
        throw;
    }
}

// Lays out title, column headers, rows and the optional product count from the state Gerar has
// just set. The row texts are not written here but in the callback, at each prepare().
void TRelatoriosEstoque::Montar(const TDefinicao& ADefinicao)
{
    using namespace report;
    auto rel = std::make_unique<Report>();
    rel->title = FTitulo;
    // The column positions and widths in the report methods are in this unit.
    rel->unit = Unit::DesignPixel;
    rel->margins = Margins{10, 10, 10, 10};
    const double largura = rel->printableWidth();

    TextStyle titulo;
    titulo.font = font(QStringLiteral("Segoe UI"), 14, true);
    TextStyle data;
    data.font = font(QStringLiteral("Segoe UI"), 9);
    Band& bandaTitulo = rel->addBand(BandKind::Title, 60);
    bandaTitulo.addText(QRectF(10, 10, 600, 20), FTitulo, titulo);
    const QDateTime agora = QDateTime::currentDateTime();
    bandaTitulo.addText(QRectF(10, 35, 300, 16),
                        QStringLiteral("Data: ") + core::formatDate(agora.date()) + QStringLiteral(" - ")
                            + core::formatTime(agora.time()),
                        data);

    Band& cabecalho = rel->addBand(BandKind::ColumnHeader, 25);
    cabecalho.addRect(QRectF(0, 0, largura, 25), QColor(192, 192, 192));
    // Header and cells use the same left edge, width and alignment, so each title stands over its
    // values. A title that is too wide shrinks, down to size 6.
    for (const TColunaRelatorio& c : FColunas) {
        TextStyle s;
        s.font = font(QStringLiteral("Arial"), 8, true);
        s.align = (c.Direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        s.shrinkToFit = true;
        s.minFontSize = 6;
        cabecalho.addText(QRectF(c.Esquerda, 5, c.Largura, 15), c.Titulo, s);
    }

    Band& detalhe = rel->addDetail(20, int(FDados.Linhas.size()));
    // What the callback needs for each column, worked out once here so that names are not looked
    // up again for every row.
    struct TCelula
    {
        TextItem* Item;
        int Coluna;
        QString Mascara;
        double Largura;
        bool Inteiro;
    };
    std::vector<TCelula> celulas;
    // report::textWidth does not measure in the report's design unit, so widths are converted
    // before Ajustar compares them.
    const double mmPorUnidade = rel->unitSize();
    for (const TColunaRelatorio& c : FColunas) {
        TextStyle s;
        s.font = font(QStringLiteral("Arial"), 8);
        s.align = (c.Direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        const bool inteiro = c.Corte == TColunaRelatorio::TCorte::Inteiro;
        // These cells shrink down to size 6 and then wrap, which may need a second line, so the
        // band has to be allowed to grow with them.
        if (inteiro) {
            s.shrinkToFit = true;
            s.minFontSize = 6;
            s.wordWrap = true;
            s.grow = true;
            detalhe.grows = true;
        }
        TextItem& item = detalhe.addText(QRectF(c.Esquerda, 2, c.Largura, 16), QString(), s);
        // A column without a field gets -1 and prints blank, as the inventory's "Estoque Físico"
        // does for the count by hand.
        celulas.push_back(
            {&item, c.Campo.isEmpty() ? -1 : FDados.Coluna(c.Campo), c.Mascara, c.Largura * mmPorUnidade, inteiro});
    }
    // The callback keeps the address of the member, not a copy of the rows. FDados therefore has
    // to stay in place and match this report for as long as the report can be prepared.
    const TDadosRelatorio* dados = &FDados;
    // Negative when the query has no CASAS_QTD column; the quantities then keep the mask of their
    // column.
    const int casas = FDados.Coluna(kCampoCasas);
    // Runs once per row and rewrites the same text items. The item pointers lead into the report's
    // own band, so they live as long as the report does.
    detalhe.beforePrint = [celulas, dados, casas](Band&, BandContext& ctx) {
        const QVariantList& linha = dados->Linhas[ctx.record];
        for (const TCelula& c : celulas) {
            // Comparing with kMascaraQtd tells quantities from money and percentages, whose masks
            // stay fixed. In a row with three decimals all quantity columns change together.
            const QString mascara = c.Mascara == kMascaraQtd && casas >= 0 ? MascaraQtd(linha.value(casas)) : c.Mascara;
            const QString texto = c.Coluna < 0 ? QString() : Texto(linha.value(c.Coluna), mascara);
            // Whole columns get the full text and are fitted by their style; the others are cut
            // here to the column's width.
            c.Item->text = c.Inteiro ? texto : Ajustar(texto, c.Item->style.font, c.Largura);
        }
    };

    // Counts the rows whose CODIGO is not null, so a report that asks for this total has to select
    // that column.
    if (ADefinicao.TotalProdutos) {
        TextStyle negrito;
        negrito.font = font(QStringLiteral("Arial"), 9, true);
        Band& resumo = rel->addBand(BandKind::Summary, 30);
        resumo.addText(QRectF(10, 10, 110, 16), QStringLiteral("Total de Produtos: "), negrito);
        int total = 0;
        for (const QVariant& v : FDados.Valores(QStringLiteral("CODIGO")))
            total += v.isNull() ? 0 : 1;
        resumo.addText(QRectF(120, 10, 50, 16), QString::number(total), negrito);
    }
    // The Report stays at the same heap address when the pointer is moved, so the items the
    // callback points to remain valid. The previous report is deleted here.
    FRLReport = std::move(rel);
}

report::Document TRelatoriosEstoque::Documento() const
{
    // Before the first report, or after a query without rows, the caller gets an empty document.
    if (!FRLReport)
        return {};
    return FRLReport->prepare();
}

// The status takes the first case that matches, so the order of the tests matters. With a minimum
// of 10, a balance of 0 is ZERADO, 8 is CRITICO, 12 is ATENCAO because 10 * 1.2 = 12, and 12.5 is
// NORMAL.
void TRelatoriosEstoque::RelatorioPosicaoEstoque(const QDate& AData, int AGrupo, int ASubGrupo, int AFornecedor,
                                                 const QString& ALocal, int AAtivo, const QString& AOrdenacao)
{
    TDefinicao d;
    // The 1.2 margin is compared in exact decimals, so a balance of exactly 1.2 times the minimum
    // is 'ATENCAO' whatever binary fraction the two doubles carry.
    d.Sql = QStringLiteral("SELECT   P.CODIGO,   P.REFERENCIA,   P.DESCRICAO,   P.UNIDADE,   ") + kCasasProduto
            + QStringLiteral(
        "   "
        "CAST(P.ESTOQUESALDO AS DECIMAL(18,4)) AS ESTOQUE_ATUAL,   "
        "CAST(P.ESTOQUEMINIMO AS DECIMAL(18,4)) AS ESTOQUE_MINIMO,   "
        "CAST(P.ESTOQUEMAXIMO AS DECIMAL(18,4)) AS ESTOQUE_MAXIMO,   "
        "CAST(P.PRC_CUSTO AS DECIMAL(15,2)) AS CUSTO_UNITARIO,   "
        "CAST(P.PRC_VENDA AS DECIMAL(15,2)) AS PRECO_VENDA,   "
        "CAST((P.ESTOQUESALDO * P.PRC_CUSTO) AS DECIMAL(15,2)) AS VALOR_ESTOQUE,   "
        "P.LOCAL_ESTOQUE,   P.DT_ULTIMA_COMPRA,   P.DT_ULTIMA_VENDA,   P.DT_ULT_MOVIMENTACAO,   "
        "CASE     WHEN P.ESTOQUESALDO <= 0 THEN 'ZERADO'     "
        "WHEN P.ESTOQUESALDO <= P.ESTOQUEMINIMO THEN 'CRITICO'     "
        "WHEN CAST(P.ESTOQUESALDO AS DECIMAL(18,4)) <= (CAST(P.ESTOQUEMINIMO AS DECIMAL(18,4)) * 1.2) THEN 'ATENCAO'     "
        "ELSE 'NORMAL'   END AS STATUS_ESTOQUE "
        "FROM CAD_PRODUTOS P WHERE P.CONTROLA_ESTOQUE = 'SIM' AND P.EMPRESA = :EMPRESA ");
    d.Parametros << std::pair{QStringLiteral("EMPRESA"), QVariant(FEmpresa)};
    // Values other than 0 and 1 add no condition, so active and inactive products are both listed.
    if (AAtivo == 0)
        d.Sql += QStringLiteral(" AND P.ATIVO = 'NAO' ");
    else if (AAtivo == 1)
        d.Sql += QStringLiteral(" AND P.ATIVO = 'SIM' ");
    // The filters append to the WHERE of the base query, so they have to come before the ORDER BY.
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.GRUPO ="), QStringLiteral("GRUPO"), AGrupo);
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.SUBGRUPO ="), QStringLiteral("SUBGRUPO"), ASubGrupo);
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.FORNECEDOR ="), QStringLiteral("FORNECEDOR"), AFornecedor);
    FiltroTexto(d.Sql, d.Parametros, QStringLiteral("P.LOCAL_ESTOQUE ="), QStringLiteral("LOCAL"), ALocal);
    // The choice is compared with known words and never becomes part of the SQL. An unknown word
    // sorts by description.
    if (AOrdenacao == u"REFERENCIA")
        d.Sql += QStringLiteral(" ORDER BY P.REFERENCIA");
    else if (AOrdenacao == u"ESTOQUE")
        d.Sql += QStringLiteral(" ORDER BY P.ESTOQUESALDO DESC");
    else
        d.Sql += QStringLiteral(" ORDER BY P.DESCRICAO");
    // The title is finished here and captured by value, because the function is called later, from
    // Gerar.
    const QString titulo = QStringLiteral("Relatório - Posição de Estoque em ") + core::formatDate(AData);
    d.Titulo = [titulo](const TDadosRelatorio&) { return titulo; };
    d.Vazio = QStringLiteral("Nenhum registro encontrado para os filtros informados!");
    d.Colunas = {ColunaCodigo(10, 50),
                 ColunaReferencia(65, 80),
                 {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 150, 250},
                 {QStringLiteral("UN"), QStringLiteral("UNIDADE"), 405, 30},
                 {QStringLiteral("Estoque"), QStringLiteral("ESTOQUE_ATUAL"), 440, 60, true, kMascaraQtd},
                 {QStringLiteral("Mínimo"), QStringLiteral("ESTOQUE_MINIMO"), 505, 60, true, kMascaraQtd},
                 {QStringLiteral("Valor Estoque"), QStringLiteral("VALOR_ESTOQUE"), 570, 80, true, kMascaraValor},
                 {QStringLiteral("Status"), QStringLiteral("STATUS_ESTOQUE"), 655, 60}};
    // Adds the line with the number of products below the rows.
    d.TotalProdutos = true;
    Gerar(d);
}

void TRelatoriosEstoque::RelatorioMovimentacaoEstoque(const QDate& ADataIni, const QDate& ADataFim, int AProduto,
                                                      const QString& ATipo, const QString& ASubTipo, int AUsuario,
                                                      const QString& ALocal)
{
    TDefinicao d;
    // The two pieces make a complete query only in this order: the first ends in a comma, the
    // second closes the select list and opens the WHERE.
    d.Sql = CamposMovimento(true) + kTipoDescricao;
    d.Parametros << std::pair{QStringLiteral("DATA_INI"), QVariant(ADataIni)}
                 << std::pair{QStringLiteral("DATA_FIM"), QVariant(ADataFim)}
                 << std::pair{QStringLiteral("EMPRESA"), QVariant(FEmpresa)};
    // Every filter is optional: 0 or a blank text leaves the movements unrestricted on that point,
    // while period and company apply in any case.
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("M.PRODUTO_CODIGO ="), QStringLiteral("PRODUTO"), AProduto);
    FiltroTexto(d.Sql, d.Parametros, QStringLiteral("M.TIPO_MOVIMENTO ="), QStringLiteral("TIPO"), ATipo);
    FiltroTexto(d.Sql, d.Parametros, QStringLiteral("M.SUBTIPO_MOVIMENTO ="), QStringLiteral("SUBTIPO"), ASubTipo);
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("M.USUARIO_ID ="), QStringLiteral("USUARIO"), AUsuario);
    FiltroTexto(d.Sql, d.Parametros, QStringLiteral("M.LOCAL_ESTOQUE ="), QStringLiteral("LOCAL"), ALocal);
    // Must be added after the last filter, since nothing may follow it but the end of the
    // statement.
    d.Sql += kOrdemMovimentos;
    const QString titulo = QStringLiteral("Movimentação de Estoque - ") + core::formatDate(ADataIni)
                           + QStringLiteral(" a ") + core::formatDate(ADataFim);
    d.Titulo = [titulo](const TDadosRelatorio&) { return titulo; };
    d.Vazio = QStringLiteral("Nenhuma movimentação encontrada para os filtros informados!");
    d.Colunas = ColunasMovimento();
    Gerar(d);
}

// Lists active products in need of purchase. QTD_COMPRAR is the minimum less the balance: with a
// minimum of 10, a balance of 4 asks for 6 and one of -2 asks for 12.
void TRelatoriosEstoque::RelatorioEstoqueMinimo(int AGrupo, int ASubGrupo, bool AIncluirZerados, const QString& AOrdenacao)
{
    TDefinicao d;
    d.Sql = QStringLiteral("SELECT   P.CODIGO,   P.REFERENCIA,   P.DESCRICAO,   P.UNIDADE,   ") + kCasasProduto
            + QStringLiteral(
        "   "
        "CAST(P.ESTOQUESALDO AS DECIMAL(18,4)) AS ESTOQUE_ATUAL,   "
        "CAST(P.ESTOQUEMINIMO AS DECIMAL(18,4)) AS ESTOQUE_MINIMO,   "
        "CAST((P.ESTOQUEMINIMO - P.ESTOQUESALDO) AS DECIMAL(18,4)) AS QTD_COMPRAR,   "
        "CAST(P.PRC_CUSTO AS DECIMAL(15,2)) AS CUSTO_UNITARIO,   "
        "CAST(((P.ESTOQUEMINIMO - P.ESTOQUESALDO) * P.PRC_CUSTO) AS DECIMAL(15,2)) AS VALOR_COMPRA,   "
        "P.FORNECEDOR,   P.DT_ULTIMA_COMPRA,   "
        "CASE     WHEN P.ESTOQUESALDO <= 0 THEN 'ZERADO'     WHEN P.ESTOQUESALDO < P.ESTOQUEMINIMO THEN 'CRITICO'     "
        "WHEN P.ESTOQUESALDO = P.ESTOQUEMINIMO THEN 'ATENCAO'   END AS STATUS "
        "FROM CAD_PRODUTOS P WHERE P.CONTROLA_ESTOQUE = 'SIM'   AND P.ATIVO = 'SIM' AND P.EMPRESA = :EMPRESA ");
    d.Parametros << std::pair{QStringLiteral("EMPRESA"), QVariant(FEmpresa)};
    // The flag changes more than the zeros. With a minimum of 10 and balances of 10, 4 and 0, it
    // lists all three; without it just the 4 remains, as a balance equal to the minimum is left
    // out as well.
    d.Sql += AIncluirZerados ? QStringLiteral(" AND P.ESTOQUESALDO <= P.ESTOQUEMINIMO ")
                             : QStringLiteral(" AND P.ESTOQUESALDO > 0 AND P.ESTOQUESALDO < P.ESTOQUEMINIMO ");
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.GRUPO ="), QStringLiteral("GRUPO"), AGrupo);
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.SUBGRUPO ="), QStringLiteral("SUBGRUPO"), ASubGrupo);
    // STATUS sorts as text, so ATENCAO comes before CRITICO and ZERADO. Within a status the lowest
    // balance comes first.
    if (AOrdenacao == u"STATUS")
        d.Sql += QStringLiteral(" ORDER BY STATUS, P.ESTOQUESALDO");
    else if (AOrdenacao == u"DESCRICAO")
        d.Sql += QStringLiteral(" ORDER BY P.DESCRICAO");
    else
        d.Sql += QStringLiteral(" ORDER BY P.ESTOQUESALDO");
    d.Titulo = [](const TDadosRelatorio&) { return QStringLiteral("Relatório - Produtos Abaixo do Estoque Mínimo"); };
    d.Vazio = QStringLiteral("Nenhum produto abaixo do estoque mínimo!");
    d.Colunas = ColunasMinimo();
    Gerar(d);
}

// Prints a counting sheet of active products, sorted by location and then by description, so that
// products kept in one place stand together.
void TRelatoriosEstoque::RelatorioInventario(int AGrupo, int ASubGrupo, const QString& ALocal, bool AComEstoque)
{
    TDefinicao d;
    d.Sql = QStringLiteral("SELECT   P.CODIGO,   P.REFERENCIA,   P.DESCRICAO,   P.UNIDADE,   ") + kCasasProduto
            + QStringLiteral(
        "   "
        "CAST(P.ESTOQUESALDO AS DECIMAL(18,4)) AS ESTOQUE_SISTEMA,   "
        "CAST(0.00 AS DECIMAL(15,2)) AS ESTOQUE_FISICO,   CAST(0.00 AS DECIMAL(15,2)) AS DIFERENCA,   "
        "P.LOCAL_ESTOQUE,   P.LOTE,   P.DT_VALIDADE,   P.DT_ULT_MOVIMENTACAO "
        "FROM CAD_PRODUTOS P WHERE P.CONTROLA_ESTOQUE = 'SIM'   AND P.ATIVO = 'SIM' AND P.EMPRESA = :EMPRESA ");
    d.Parametros << std::pair{QStringLiteral("EMPRESA"), QVariant(FEmpresa)};
    // Leaves out negative balances as well as zeros.
    if (AComEstoque)
        d.Sql += QStringLiteral(" AND P.ESTOQUESALDO > 0 ");
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.GRUPO ="), QStringLiteral("GRUPO"), AGrupo);
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.SUBGRUPO ="), QStringLiteral("SUBGRUPO"), ASubGrupo);
    // The location has to match exactly; a blank one lists every location.
    FiltroTexto(d.Sql, d.Parametros, QStringLiteral("P.LOCAL_ESTOQUE ="), QStringLiteral("LOCAL"), ALocal);
    d.Sql += QStringLiteral(" ORDER BY P.LOCAL_ESTOQUE, P.DESCRICAO");
    d.Titulo = [](const TDadosRelatorio&) { return QStringLiteral("Relatório - Inventário de Estoque"); };
    d.Vazio = QStringLiteral("Nenhum produto encontrado para inventário!");
    // The counted quantity and the difference are left blank for the count.
    d.Colunas = {ColunaCodigo(10, 35),
                 ColunaReferencia(50, 80),
                 {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 135, 140},
                 {QStringLiteral("UN"), QStringLiteral("UNIDADE"), 280, 22},
                 {QStringLiteral("Estoque Sistema"), QStringLiteral("ESTOQUE_SISTEMA"), 305, 75, true, kMascaraQtd},
                 {QStringLiteral("Estoque Físico"), QString(), 385, 70, true},
                 {QStringLiteral("Diferença"), QString(), 460, 55, true},
                 {QStringLiteral("Local"), QStringLiteral("LOCAL_ESTOQUE"), 520, 75},
                 {QStringLiteral("Lote"), QStringLiteral("LOTE"), 600, 50},
                 {QStringLiteral("Validade"), QStringLiteral("DT_VALIDADE"), 655, 60}};
    Gerar(d);
}

// Ranks the products sold by their share of the total and classes them A, B or C by the running
// share. The query is a chain: MOVIMENTACAO sums the sales per product, ANALISE picks the
// criterion, TOTAIS adds the grand total, PERCENTUAIS works out the shares, and the last SELECT
// adds texts and class.
void TRelatoriosEstoque::RelatorioCurvaABC(const QDate& ADataIni, const QDate& ADataFim, int AGrupo,
                                           const QString& ATipoAnalise)
{
    // Any text other than QUANTIDADE means the analysis by value, and tipo then puts the word
    // actually used into the title.
    const bool quantidade = ATipoAnalise == u"QUANTIDADE";
    const QString tipo = quantidade ? QStringLiteral("QUANTIDADE") : QStringLiteral("VALOR");
    TDefinicao d;
    // What each product sold in the period: the items of the sales only (the documents the one rule
    // counts as a sale: concluded, neither cancelled nor denied, an exit of a normal document,
    // app/banco/FigurasDocumentos.h), without their cancelled items; each at the value it was charged
    // (net of its discount). A purchase posted and reversed, a loss, a return or a transfer moves
    // stock but sells nothing.
    d.Parametros << std::pair{QStringLiteral("VENDA"), QVariant(app::FigurasDocumentos::Venda)};
    // The %1 is the source of the sales documents and is filled from FigurasDocumentos. COALESCE
    // keeps items whose status is null: a bare comparison with 'C' would be unknown for them and
    // drop them from the sums.
    const QString vendas = QStringLiteral(
        "WITH MOVIMENTACAO AS (SELECT I.ID_PRODUTO AS PRODUTO_CODIGO, SUM(I.QUANTIDADE) AS TOTAL_QUANTIDADE, "
        "SUM(I.VLR_TOTAL) AS TOTAL_VALOR FROM %1 V JOIN VENDAS_ITENS I ON I.CODIGO = V.CODIGO "
        "WHERE V.EMPRESA = :EMPRESA AND V.EMISSAO BETWEEN :DATA_INI AND :DATA_FIM AND V.NATUREZA = :VENDA "
        "AND COALESCE(I.STATUS, '') <> 'C' GROUP BY I.ID_PRODUTO),")
                               .arg(app::FigurasDocumentos::Vendas);
    // The pieces of the chain are joined with spaces. Each one but the last named query ends in
    // the comma that leads to the next.
    QStringList partes;
    // Inactive products and other groups are removed here, before the total is taken, so with a
    // group chosen the percentages are shares of that group. Criteria of 60, 15, 15 and 10 give
    // running shares of 60, 90, 90 and 100, hence classes A, B, B and C. A running share of 80.004
    // is cast to 80.00 and is still A.
    partes << QStringLiteral(
                  "ANALISE AS (SELECT P.CODIGO, COALESCE(M.TOTAL_QUANTIDADE, 0) AS QTD_VENDIDA, "
                  "COALESCE(M.TOTAL_VALOR, 0) AS VALOR_VENDIDO, %1 AS CRITERIO FROM MOVIMENTACAO M "
                  "INNER JOIN CAD_PRODUTOS P ON P.CODIGO = M.PRODUTO_CODIGO WHERE P.ATIVO = 'SIM' AND P.EMPRESA = :EMPRESA%2),")
                  .arg(quantidade ? QStringLiteral("COALESCE(M.TOTAL_QUANTIDADE, 0)") : QStringLiteral("COALESCE(M.TOTAL_VALOR, 0)"),
                       AGrupo > 0 ? QStringLiteral(" AND P.GRUPO = :GRUPO") : QString())
           // The products without exits would only add zero criteria, which neither count in the total nor
           // reach the curve; reading the exits first has the engine total them once instead of once per
           // product. The grand total is a window over the same rows, so the exits are read only once
           // (a separate total would read them a second time).
           << QStringLiteral("TOTAIS AS (SELECT A.*, SUM(A.CRITERIO) OVER () AS TOTAL_GERAL FROM ANALISE A),")
           // Rows with equal criterion are peers of the window and share one running value. The
           // windows buffer and sort their rows, so these carry numbers only; the product's texts
           // are read at the end.
           << QStringLiteral(
                  "PERCENTUAIS AS (SELECT A.CODIGO, A.QTD_VENDIDA, A.VALOR_VENDIDO, A.CRITERIO, "
                  "A.CRITERIO * 100.0 / NULLIF(A.TOTAL_GERAL, 0) AS PERC_INDIVIDUAL, "
                  "SUM(A.CRITERIO * 100.0 / NULLIF(A.TOTAL_GERAL, 0)) OVER (ORDER BY A.CRITERIO DESC) AS PERC_ACUMULADO "
                  "FROM TOTAIS A WHERE A.CRITERIO > 0)")
           // The class follows the share as printed (two decimals), so "80,00" is always 'A'.
           << QStringLiteral(
                  "SELECT P.CODIGO, C.REFERENCIA, C.DESCRICAO, CAST(P.QTD_VENDIDA AS DECIMAL(18,4)) AS QTD_VENDIDA, ")
                  + masterdata::SqlCasasQuantidade(QStringLiteral("C")) + QStringLiteral(" AS CASAS_QTD, ")
                  + QStringLiteral(
                  "CAST(P.VALOR_VENDIDO AS DECIMAL(15,2)) AS VALOR_VENDIDO, "
                  "CAST(P.PERC_INDIVIDUAL AS DECIMAL(15,2)) AS PERC_INDIVIDUAL, "
                  "CAST(P.PERC_ACUMULADO AS DECIMAL(15,2)) AS PERC_ACUMULADO, "
                  "CASE WHEN CAST(P.PERC_ACUMULADO AS DECIMAL(15,2)) <= 80 THEN 'A' "
                  "WHEN CAST(P.PERC_ACUMULADO AS DECIMAL(15,2)) <= 95 THEN 'B' ELSE 'C' END AS CLASSIFICACAO "
                  "FROM PERCENTUAIS P INNER JOIN CAD_PRODUTOS C ON C.CODIGO = P.CODIGO ORDER BY P.CRITERIO DESC, C.DESCRICAO");
    const QString analise = partes.join(QLatin1Char(' '));
    // MOVIMENTACAO has to come first: it opens the WITH and is read by ANALISE.
    d.Sql = vendas + QLatin1Char(' ') + analise;
    d.Parametros << std::pair{QStringLiteral("DATA_INI"), QVariant(ADataIni)}
                 << std::pair{QStringLiteral("DATA_FIM"), QVariant(ADataFim)}
                 << std::pair{QStringLiteral("EMPRESA"), QVariant(FEmpresa)};
    // Bound under the same test that puts :GRUPO into the query, so the two conditions must change
    // together.
    if (AGrupo > 0)
        d.Parametros << std::pair{QStringLiteral("GRUPO"), QVariant(AGrupo)};
    const QString titulo = QStringLiteral("Relatório - Curva ABC (") + tipo + QStringLiteral(") - ")
                           + core::formatDate(ADataIni) + QStringLiteral(" a ") + core::formatDate(ADataFim);
    d.Titulo = [titulo](const TDadosRelatorio&) { return titulo; };
    d.Vazio = QStringLiteral("Nenhuma movimentação encontrada para análise de Curva ABC!");
    d.Colunas = {{QStringLiteral("Produto"), QStringLiteral("DESCRICAO"), 10, 275},
                 {QStringLiteral("Qtd Vendida"), QStringLiteral("QTD_VENDIDA"), 290, 70, true, kMascaraQtd},
                 {QStringLiteral("Valor Vendido"), QStringLiteral("VALOR_VENDIDO"), 365, 80, true, kMascaraValor},
                 {QStringLiteral("%"), QStringLiteral("PERC_INDIVIDUAL"), 450, 45, true, kMascaraPerc},
                 {QStringLiteral("% Acum."), QStringLiteral("PERC_ACUMULADO"), 500, 55, true, kMascaraPerc},
                 {QStringLiteral("Classe"), QStringLiteral("CLASSIFICACAO"), 560, 50}};
    Gerar(d);
}

// Takes balances of exactly zero, so negative ones are not listed. STATUS is therefore a constant,
// and QTD_COMPRAR comes out equal to the minimum.
void TRelatoriosEstoque::RelatorioProdutosZerados(int AGrupo, int ASubGrupo, bool AIncluirInativos, int ADiasSemMov)
{
    TDefinicao d;
    d.Sql = QStringLiteral(
        "SELECT   P.CODIGO,   P.REFERENCIA,   P.DESCRICAO,   P.UNIDADE,   P.DT_ULTIMA_VENDA,   P.DT_ULT_MOVIMENTACAO,   "
        "CAST(CURRENT_DATE - P.DT_ULT_MOVIMENTACAO AS INTEGER) AS DIAS_SEM_MOVIMENTO,   "
        "CAST(P.ESTOQUEMINIMO AS DECIMAL(18,4)) AS ESTOQUE_MINIMO,   "
        "CAST(P.PRC_CUSTO AS DECIMAL(15,2)) AS CUSTO_UNITARIO,   P.FORNECEDOR,   P.ATIVO,   'ZERADO' AS STATUS,   "
        "CAST(P.ESTOQUESALDO AS DECIMAL(18,4)) AS ESTOQUE_ATUAL,   "
        "CAST((P.ESTOQUEMINIMO - P.ESTOQUESALDO) AS DECIMAL(18,4)) AS QTD_COMPRAR "
        "FROM CAD_PRODUTOS P WHERE P.CONTROLA_ESTOQUE = 'SIM'   AND P.ESTOQUESALDO = 0 AND P.EMPRESA = :EMPRESA ");
    d.Parametros << std::pair{QStringLiteral("EMPRESA"), QVariant(FEmpresa)};
    // Inactive products are hidden unless asked for, since they are not expected to be restocked.
    if (!AIncluirInativos)
        d.Sql += QStringLiteral(" AND P.ATIVO = 'SIM' ");
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.GRUPO ="), QStringLiteral("GRUPO"), AGrupo);
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("P.SUBGRUPO ="), QStringLiteral("SUBGRUPO"), ASubGrupo);
    // With 30, products whose last movement is 30 or more days old remain. One without a movement
    // date gives a null difference and fails the test, while 0 days adds no condition and keeps
    // it.
    FiltroCodigo(d.Sql, d.Parametros, QStringLiteral("(CURRENT_DATE - P.DT_ULT_MOVIMENTACAO) >="), QStringLiteral("DIAS"),
                 ADiasSemMov);
    // Products idle the longest come first; DIAS_SEM_MOVIMENTO is the alias computed in the select
    // list.
    d.Sql += QStringLiteral(" ORDER BY DIAS_SEM_MOVIMENTO DESC, P.DESCRICAO");
    d.Titulo = [](const TDadosRelatorio&) { return QStringLiteral("Relatório - Produtos com Estoque Zerado"); };
    d.Vazio = QStringLiteral("Nenhum produto zerado encontrado!");
    d.Colunas = ColunasMinimo();
    Gerar(d);
}

void TRelatoriosEstoque::RelatorioHistoricoProduto(int AProduto, const QDate& ADataIni, const QDate& ADataFim,
                                                   const QString& ATipoMov)
{
    // Without a product there is no history to show. The return comes before Gerar, so a report
    // generated earlier by this object stays available.
    if (AProduto <= 0) {
        ui::presenter().message(ui::MessageIcon::Information, kTituloTela, QStringLiteral("Informe o código do produto!"));
        return;
    }
    TDefinicao d;
    // M.LOTE fits between the pieces because the first ends in a comma. The product condition
    // comes last because kTipoDescricao already holds the WHERE.
    d.Sql = CamposMovimento(false) + QStringLiteral("M.LOTE,   ") + kTipoDescricao
            + QStringLiteral("  AND M.PRODUTO_CODIGO = :PRODUTO");
    d.Parametros << std::pair{QStringLiteral("DATA_INI"), QVariant(ADataIni)}
                 << std::pair{QStringLiteral("DATA_FIM"), QVariant(ADataFim)}
                 << std::pair{QStringLiteral("EMPRESA"), QVariant(FEmpresa)}
                 << std::pair{QStringLiteral("PRODUTO"), QVariant(AProduto)};
    FiltroTexto(d.Sql, d.Parametros, QStringLiteral("M.TIPO_MOVIMENTO ="), QStringLiteral("TIPO"), ATipoMov);
    d.Sql += kOrdemMovimentos;
    // The name is taken from the first row. Gerar calls this only when there is at least one, so
    // row 0 exists.
    d.Titulo = [](const TDadosRelatorio& ADados) {
        return QStringLiteral("Histórico do Produto: ") + ADados.Valor(0, QStringLiteral("DESCRICAO")).toString();
    };
    d.Vazio = QStringLiteral("Nenhuma movimentação encontrada para este produto!");
    d.Colunas = ColunasMovimento();
    Gerar(d);
}

// Writes the report already in memory, so the file shows the rows as they were read, even if the
// stock has changed since.
void TRelatoriosEstoque::ExportarPDF(const QString& ANomeArquivo)
{
    // Also the way out after a query without rows, when Gerar has cleared the report. It informs
    // the user and returns without an exception, so no file is written.
    if (!FRLReport) {
        ui::presenter().message(ui::MessageIcon::Information, kTituloTela, QStringLiteral("Nenhum relatório foi gerado ainda!"));
        return;
    }
    try {
        report::writePdf(FRLReport->prepare(), ANomeArquivo);
        ui::presenter().message(ui::MessageIcon::Information, kTituloTela,
                                QStringLiteral("PDF gerado com sucesso em: ") + ANomeArquivo);
    } catch (const std::exception& erro) {
        // Shown here and rethrown, as in Gerar, so the caller learns that the file was not
        // completed.
        ui::presenter().message(ui::MessageIcon::Error, kTituloTela,
                                QStringLiteral("Erro ao exportar PDF: ") + core::messageOf(erro));
        throw;
    }
}

// Hands over the stored values with their masks, not the printed texts, so descriptions cut on
// paper go out in full. The columns, titles and order are those of the printed report.
void TRelatoriosEstoque::ExportarExcel(const QString& ANomeArquivo)
{
    if (!FRLReport) {
        ui::presenter().message(ui::MessageIcon::Information, kTituloTela, QStringLiteral("Nenhum relatório foi gerado ainda!"));
        return;
    }
    try {
        QList<report::SheetColumn> colunas;
        // The position of each sheet column in the query's row, kept parallel to colunas.
        QList<int> indices;
        const int casas = FDados.Coluna(kCampoCasas);
        for (const TColunaRelatorio& c : FColunas) {
            // Quantity columns get one mask per row, added in the order of FDados.Linhas, the same
            // order in which the rows are copied below. The two loops have to keep the same order.
            report::SheetColumn coluna{c.Titulo, c.Mascara};
            // The sheet shows each quantity as the report does.
            if (c.Mascara == kMascaraQtd && casas >= 0)
                for (const QVariantList& origem : FDados.Linhas)
                    coluna.rowMasks << MascaraQtd(origem.value(casas));
            colunas << coluna;
            // A column without a field gets -1 and becomes an empty cell, ready for the count to
            // be typed in.
            indices << (c.Campo.isEmpty() ? -1 : FDados.Coluna(c.Campo));
        }
        QList<QVariantList> linhas;
        linhas.reserve(FDados.Linhas.size());
        for (const QVariantList& origem : FDados.Linhas) {
            QVariantList linha;
            // Picks just the report's columns from the row, in their order. Fields that the query
            // reads but the report does not show, such as M.ID in the movements, stay out of the
            // sheet.
            for (const int i : indices)
                linha << (i < 0 ? QVariant() : origem.value(i));
            linhas << std::move(linha);
        }
        report::writeXlsx(ANomeArquivo, FTitulo, colunas, linhas);
        ui::presenter().message(ui::MessageIcon::Information, kTituloTela,
                                QStringLiteral("Excel gerado com sucesso em: ") + ANomeArquivo);
    } catch (const std::exception& erro) {
        // The failure is shown with its cause and passed on, so Executar can log it.
        ui::presenter().message(ui::MessageIcon::Error, kTituloTela,
                                QStringLiteral("Erro ao exportar Excel: ") + core::messageOf(erro));
        throw;
    }
}

} // namespace tolv::operations
