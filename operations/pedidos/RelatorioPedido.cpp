/*
 * Reads one sales order, its lines and the company from the database and lays them out as a
 * printable document. Preparar does the whole job: three queries, then the bands from top to
 * bottom, then prepare(), which runs the row callback and gives back finished pages. Visualizar
 * passes that result to the preview. The object keeps just the database reference and the company
 * code, so each call reads the data afresh. The bands are filled in the order they are added, and
 * the detail cells stay blank until prepare() asks for each line.
 */
#include "operations/pedidos/RelatorioPedido.h"

#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Rows.h"
#include "platform/report/FieldText.h"
#include "platform/report/NumberMask.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"

#include <QVariant>

#include <cmath>

namespace tolv::operations {

namespace {

using TLinha = db::Row;

// Reads the column by name and leaves the conversion to text to report::fieldText, so dates,
// numbers and texts of the order take the same path into the boxes.
QString Texto(const TLinha& ALinha, const char* ACampo)
{
    return report::fieldText(ALinha.value(QLatin1String(ACampo)));
}

QString Dinheiro(double AValor)
{
    return report::formatNumberMask(AValor, QStringLiteral("#,##0.00"));
}

} // namespace

TFrmRelatorioPedido::TFrmRelatorioPedido(db::Database& ABanco, int AEmpresa) : FBanco(ABanco), FEmpresa(AEmpresa) {}

report::Document TFrmRelatorioPedido::Preparar(int ACodigo)
{
    using namespace report;
    // The order is read first and checked before the other two queries, so an unknown code ends
    // here with an exception and nothing is laid out.
    const QList<TLinha> cabecalhos =
        db::readRows(FBanco, QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :CODIGO"), {{QStringLiteral("CODIGO"), ACodigo}});
    if (cabecalhos.isEmpty())
        throw core::InvalidOperation(QStringLiteral("Pedido %1 não encontrado.").arg(ACodigo));
    const TLinha pedido = cabecalhos.first();
    // ORDER BY ITEM fixes the printing order: the detail callback uses the record number as an
    // index into this list.
    const QList<TLinha> itens = db::readRows(FBanco, QStringLiteral("SELECT * FROM PEDIDOS_ITENS WHERE CODIGO = :CODIGO ORDER BY ITEM"),
                                    {{QStringLiteral("CODIGO"), ACodigo}});
    const QList<TLinha> empresas = db::readRows(FBanco, QStringLiteral("SELECT * FROM VIEW_EMPRESA WHERE EMPRESA = :EMPRESA"),
                                       {{QStringLiteral("EMPRESA"), FEmpresa}});
    // value(0) gives a default-constructed row when the company has no record, so the order still
    // prints. first() would need a non-empty list, which only the order query has been checked
    // for.
    const TLinha empresa = empresas.value(0);

    Report rel;
    rel.title = QStringLiteral("Pedido de Vendas %1").arg(ACodigo);
    // Items on the right side are placed by subtracting from this width, and the last box or
    // column of a row takes what is left of it.
    const double w = rel.printableWidth();
    TextStyle normal;
    normal.font = font(QStringLiteral("Arial"), 8);
    TextStyle negrito = normal;
    negrito.font.bold = true;
    TextStyle titulo;
    titulo.font = font(QStringLiteral("Arial"), 12, true);
    // Takes the style by value and returns the changed copy, so normal, negrito and titulo stay
    // left-aligned for the other items.
    auto direita = [](TextStyle s) {
        s.align = Qt::AlignRight | Qt::AlignTop;
        return s;
    };

    Band& topo = rel.addBand(BandKind::PageHeader, 22);
    topo.addText(QRectF(0, 0, 120, 6), Texto(empresa, "EMP_NOME"), titulo);
    topo.addText(QRectF(0, 7, 120, 5), QStringLiteral("Telefone: ") + Texto(empresa, "EMP_FONE"), normal);
    topo.addText(QRectF(0, 12, 120, 5), Texto(empresa, "EMP_SITE"), normal);
    topo.addText(QRectF(w - 70, 0, 70, 6), QStringLiteral("PEDIDO DE VENDAS"), direita(titulo));
    topo.addText(QRectF(w - 70, 7, 70, 5), QStringLiteral("Emissão: ") + core::formatDate(QDate::currentDate()), direita(normal));
    // The page text is a function because the number of pages is not known until the report has
    // been laid out.
    topo.addPageText(QRectF(w - 70, 12, 70, 5),
                     [](int pagina, int paginas) { return QStringLiteral("Página: %1 de %2").arg(pagina).arg(paginas); },
                     direita(normal));
    topo.addLine(QPointF(0, 20), QPointF(w, 20));

    // The order and customer boxes: a caption over its value, framed.
    Band& caixas = rel.addBand(BandKind::Title, 62);
    // Draws one box 11 high, with the caption from y + 0.5 and the value from y + 5 to y + 10. The
    // rows below start 12 apart, so the fifth begins at 48 and ends at 59, inside the band's 62.
    // Another row would need a taller band.
    auto campo = [&](double x, double y, double largura, const QString& legenda, const QString& valor) {
        caixas.addRect(QRectF(x, y, largura, 11), Qt::transparent, Pen{0.2});
        TextStyle l = negrito;
        l.font.size = 6;
        caixas.addText(QRectF(x + 1, y + 0.5, largura - 2, 4), legenda, l);
        TextStyle v = normal;
        // A long value, such as a company name or an e-mail, gets a smaller font instead of
        // running into the next box.
        v.shrinkToFit = true;
        caixas.addText(QRectF(x + 1, y + 5, largura - 2, 5), valor, v);
    };
    campo(0, 0, 40, QStringLiteral("PEDIDO:"), Texto(pedido, "CODIGO"));
    campo(40, 0, 50, QStringLiteral("NUMERO:"), Texto(pedido, "DOCUMENTO"));
    campo(90, 0, 50, QStringLiteral("DATA DO PEDIDO:"), Texto(pedido, "DATA_PEDIDO"));
    campo(140, 0, w - 140, QStringLiteral("PREV. ENTREGA:"), Texto(pedido, "DATA_ENTREGA"));
    campo(0, 12, 100, QStringLiteral("NME/RAZAO SOCIAL:"), Texto(pedido, "CLIENTE_NOME"));
    campo(100, 12, 50, QStringLiteral("CNPJ/CPF:"), Texto(pedido, "CLIENTE_CNPJ"));
    campo(150, 12, w - 150, QStringLiteral("I.E./RG"), Texto(pedido, "CLIENTE_IE"));
    campo(0, 24, 90, QStringLiteral("ENDEREÇO:"), Texto(pedido, "CLIENTE_ENDERECO"));
    campo(90, 24, 25, QStringLiteral("NUMERO:"), Texto(pedido, "CLIENTE_NUMERO"));
    campo(115, 24, 45, QStringLiteral("BAIRRO:"), Texto(pedido, "CLIENTE_BAIRRO"));
    campo(160, 24, w - 160, QStringLiteral("CEP:"), Texto(pedido, "CLIENTE_CEP"));
    campo(0, 36, 55, QStringLiteral("MUNICIPIO:"), Texto(pedido, "CLIENTE_CIDADE"));
    campo(55, 36, 15, QStringLiteral("UF:"), Texto(pedido, "CLIENTE_UF"));
    campo(70, 36, 35, QStringLiteral("FONE:"), Texto(pedido, "CLIENTE_FONE"));
    campo(105, 36, 35, QStringLiteral("CELULAR:"), Texto(pedido, "CLIENTE_CELULAR"));
    campo(140, 36, w - 140, QStringLiteral("CONTATO:"), Texto(pedido, "CLIENTE_CONTATO"));
    campo(0, 48, 70, QStringLiteral("EMAIL DO CLIENTE:"), Texto(pedido, "CLIENTE_EMAIL"));
    campo(70, 48, 60, QStringLiteral("TRANSPORTADORA:"), Texto(pedido, "TRANSPORTADORA_NOME"));
    campo(130, 48, w - 130, QStringLiteral("REPRESENTANTE:"), Texto(pedido, "VENDEDOR_NOME"));

    // The mask also tells the kind of column: null means text, aligned left; non-null, even "",
    // means a number, aligned right and formatted.
    struct TColuna
    {
        const char* titulo;
        const char* campo;
        double x, largura;
        const char* mascara; // numbers: their mask ("" the number as it is); texts: none
    };
    // Each column starts one unit after the end of the one before: 0 + 28 is followed by 29, and
    // 29 + 76 by 106. Widening one means moving those to its right.
    const TColuna colunas[] = {{"REFERÊNCIA:", "REFERENCIA", 0, 28, nullptr},   {"DESCRIÇÃO:", "DESCRICAO", 29, 76, nullptr},
                               {"QTDE:", "QTDE", 106, 16, ""},                {"VL. UNITÁRIO", "VLR_UNIT", 123, 22, "#,##0.00"},
                               {"DESCONTO", "VLR_DESCONTO", 146, 20, "#,##0.00"}, {"VALOR TOTAL", "VLR_TOTAL", 167, w - 167, "#,##0.00"}};
    Band& titulos = rel.addBand(BandKind::ColumnHeader, 6);
    titulos.addRect(QRectF(0, 0, w, 6), QColor(220, 220, 220));
    for (const TColuna& c : colunas)
        titulos.addText(QRectF(c.x, 1, c.largura, 4), QString::fromUtf8(c.titulo), c.mascara ? direita(negrito) : negrito);

    // One record per order line. The cells are created empty here, and their addresses are kept so
    // that the callback can write each line's text into the same items.
    Band& linha = rel.addDetail(5, int(itens.size()));
    QList<TextItem*> celulas;
    for (const TColuna& c : colunas)
        celulas << &linha.addText(QRectF(c.x, 0.5, c.largura, 4), QString(), c.mascara ? direita(normal) : normal);
    // The cells and lines are copied into the callback, but colunas is held by reference to this
    // function's local array. The callback therefore must not run after Preparar returns, which
    // holds because prepare() is called below, before the return.
    linha.beforePrint = [celulas, itens, &colunas](Band&, BandContext& ctx) {
        const TLinha& item = itens[ctx.record];
        for (int i = 0; i < celulas.size(); ++i) {
            const TColuna& c = colunas[i];
            // An empty number converts to 0 and is printed through the mask, while a text column
            // goes through Texto.
            celulas[i]->text = c.mascara ? report::formatNumberMask(item.value(QLatin1String(c.campo)).toDouble(),
                                                                    QString::fromLatin1(c.mascara))
                                         : Texto(item, c.campo);
        }
    };

    // The sums of the lines as the order keeps them: each line's gross is its total plus its
    // discount, so gross less discount is the order's total; the quantity keeps its decimals.
    core::Currency bruto, desconto, total;
    double quantidade = 0;
    for (const TLinha& item : itens) {
        // Each amount is rounded to cents before it is added, so the sums agree with cent amounts
        // on the lines: three totals of 0.333 count as 0.33 each and give 0.99, not 1.00.
        const core::Currency descontoLinha = core::Currency::fromDouble(item.value(QStringLiteral("VLR_DESCONTO")).toDouble()).rounded(2);
        const core::Currency totalLinha = core::Currency::fromDouble(item.value(QStringLiteral("VLR_TOTAL")).toDouble()).rounded(2);
        // A line with total 90.00 and discount 10.00 adds 100.00 to the gross.
        bruto += totalLinha + descontoLinha;
        desconto += descontoLinha;
        total += totalLinha;
        quantidade += item.value(QStringLiteral("QTDE")).toDouble();
    }
    Band& somas = rel.addBand(BandKind::Summary, 24);
    somas.addLine(QPointF(0, 1), QPointF(w, 1));
    // The quantity is added up in doubles, so it is rounded to four decimals to drop binary
    // residue: 0.1 + 0.2 prints as 0.3. The empty mask then adds no fixed decimals.
    const std::pair<QString, QString> linhasSoma[] = {
        {QStringLiteral("VALOR BRUTO:"), Dinheiro(bruto.toDouble())},
        {QStringLiteral("DESCONTO:"), Dinheiro(desconto.toDouble())},
        {QStringLiteral("QUANTIDADE:"), report::formatNumberMask(std::round(quantidade * 10000) / 10000, QString())},
        {QStringLiteral("TOTAL DO PEDIDO:"), Dinheiro(total.toDouble())}};
    // Four rows of 5 starting at 3 end at 23, within the band's height of 24.
    double y = 3;
    for (const auto& [legenda, valor] : linhasSoma) {
        somas.addText(QRectF(w - 80, y, 45, 5), legenda, direita(negrito));
        somas.addText(QRectF(w - 35, y, 35, 5), valor, direita(normal));
        y += 5;
    }
    somas.addText(QRectF(0, 3, 100, 5), QStringLiteral("FORMA DE PAGAMENTO: ") + Texto(pedido, "FORMA_PAGTO_NOME"), negrito);

    // A band of its own lets long observations wrap and stretch the band without moving the sums.
    // Both the band and the text item need their grow flag.
    Band& observacoes = rel.addBand(BandKind::Summary, 12);
    observacoes.grows = true;
    observacoes.addText(QRectF(0, 1, w, 5), QStringLiteral("OBSERVAÇÕES"), negrito);
    TextStyle obs = normal;
    obs.wordWrap = true;
    obs.grow = true;
    observacoes.addText(QRectF(0, 6, w, 5), Texto(pedido, "OBSERVACAO"), obs);
    return rel.prepare();
}

// An exception from Preparar leaves this method before the preview opens, so the caller has to
// handle an order that is not found.
void TFrmRelatorioPedido::Visualizar(int ACodigo)
{
    report::preview(Preparar(ACodigo));
}

} // namespace tolv::operations
