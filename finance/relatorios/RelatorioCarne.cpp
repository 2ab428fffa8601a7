/*
 * Lays out the booklet as a single detail band printed once per instalment. Preparar() draws the
 * boxes and captions once and keeps references to the value items that change; the beforePrint
 * callback then puts each record's texts into them just before the band prints. A box the callback
 * does not touch prints with its caption and an empty value. The callback reads columns by name,
 * so the rows must carry the names it asks for.
 */
#include "finance/relatorios/RelatorioCarne.h"

#include "platform/report/FieldText.h"
#include "platform/report/NumberMask.h"
#include "platform/report/Report.h"


namespace tolv::finance {

namespace {

QString Texto(const db::Row& ALinha, const char* ACampo)
{
    return report::fieldText(ALinha.value(QLatin1String(ACampo)));
}

} // namespace

// Preparar() prints the rows in the order it receives them, so with this order the instalment due
// last comes first within an issue date.
QString SqlListaCarne()
{
    return QStringLiteral("SELECT * FROM VIEW_BOLETOS WHERE NOTAFISCAL=:NOTAFISCAL AND EMPRESA=:EMPRESA "
                          "ORDER BY DATA_EMISSAO DESC,VENCIMENTO DESC, DOCUMENTO ASC");
}

report::Document TFrmRelatorioCarne::Preparar(const QList<db::Row>& AParcelas) const
{
    using namespace report;
    Report rel;
    rel.title = QStringLiteral("Carnê");
    rel.unit = Unit::DesignPixel; // the band is 718 by 313 of these
    rel.margins = Margins{5, 8, 5, 5};

    TextStyle legenda;
    legenda.font = font(QStringLiteral("Arial"), 5);
    TextStyle valor;
    valor.font = font(QStringLiteral("Arial"), 8, true);
    // Lets a long name or address shrink into its single-line box.
    valor.shrinkToFit = true;
    TextStyle valorDireita = valor;
    valorDireita.align = Qt::AlignRight | Qt::AlignTop;
    TextStyle aviso = legenda;
    aviso.font.bold = true;
    aviso.wordWrap = true;

    // The band repeats once per row, and not at all for an empty list. Its 313 of height cover one
    // instalment: boxes down to 252, the cut line at 300 and a gap of 13 before the next.
    Band& band = rel.addDetail(313, int(AParcelas.size()));
    const Pen fino{0.2};
    // A box: its caption in small print over its value; the value's text is filled per record.
    auto caixa = [&](double x, double y, double w, double h, const QString& titulo, bool direita = false) -> TextItem& {
        band.addRect(QRectF(x, y, w, h), Qt::transparent, fino);
        band.addText(QRectF(x + 2, y + 1, w - 4, 9), titulo, legenda);
        return band.addText(QRectF(x + 2, y + 10, w - 4, h - 11), QString(), direita ? valorDireita : valor);
    };
    // Both the stub and the slip use these captions. Their value items are not kept, so the boxes
    // print empty.
    const QString vazias[] = {QStringLiteral("(-) Abatimento"), QStringLiteral("(+) Mora / Multa"),
                              QStringLiteral("(+) Outros Acrécimos"), QStringLiteral("(=) Valor Cobrado")};

    // The stub (150 wide).
    constexpr double H = 28;
    // The stub is nine rows of H = 28: two filled rows, four blank ones at rows 2 to 5, the
    // invoice at row 6 and a double-height box at row 7, ending at 9 * 28 = 252.
    TextItem& parcela = caixa(0, 0, 75, H, QStringLiteral("Parcela"));
    TextItem& vencimentoCanhoto = caixa(75, 0, 75, H, QStringLiteral("Vencimento"));
    TextItem& valorCanhoto = caixa(0, H, 150, H, QStringLiteral("(=) Valor do Documento"), true);
    for (int i = 0; i < 4; ++i)
        caixa(0, H * (2 + i), 150, H, vazias[i]);
    TextItem& notaCanhoto = caixa(0, H * 6, 150, H, QStringLiteral("Número do Documento"));
    TextItem& sacadorCanhoto = caixa(0, H * 7, 150, H * 2, QStringLiteral("Sacador"));

    // The payment part (548 wide after a 20 gap): the right column 124 wide.
    constexpr double X = 170, L = 548, D = 124, XD = X + L - D;
    // XD is 170 + 548 - 124 = 594, so this column ends at 718, the full width of the design.
    TextItem& vencimento = caixa(XD, 0, D, H, QStringLiteral("Vencimento"), true);
    TextItem& valorDoc = caixa(XD, H, D, H, QStringLiteral("(=) Valor do Documento"), true);
    for (int i = 0; i < 4; ++i)
        caixa(XD, H * (2 + i), D, H, vazias[i]);
    const double wl = L - D;
    caixa(X, 0, wl, H, QStringLiteral("Local de Pagamento")).text = QString();
    TextItem& cedente = caixa(X, H, wl, H, QStringLiteral("Cedente  "));
    // wl is 548 - 124 = 424, which makes each of the four boxes in this row 106 wide.
    const double q = wl / 4;
    TextItem& dataDoc = caixa(X, H * 2, q, H, QStringLiteral("Data do Documento"));
    TextItem& numDoc = caixa(X + q, H * 2, q, H, QStringLiteral("Num. do Documento"));
    TextItem& especie = caixa(X + 2 * q, H * 2, q, H, QStringLiteral("Espécie Doc"));
    TextItem& processamento = caixa(X + 3 * q, H * 2, q, H, QStringLiteral("Processamento"));
    band.addRect(QRectF(X, H * 3, wl, H * 3), Qt::transparent, fino);
    band.addText(QRectF(X + 4, H * 3 + 6, wl - 8, H * 3 - 12),
                 QStringLiteral("TODAS AS INFORMAÇÕES DESTE CARNÊ SÃO DE EXCLUSIVA RESPONSABILIDADE DO CEDENTE"), aviso);
    band.addRect(QRectF(X, H * 6, L, H * 3), Qt::transparent, fino);
    band.addText(QRectF(X + 2, H * 6 + 1, 60, 9), QStringLiteral("Sacador"), legenda);
    TextItem& sacador = band.addText(QRectF(X + 40, H * 6 + 1, L - 44, 12), QString(), valor);
    TextItem& documento = band.addText(QRectF(X + 40, H * 6 + 15, L - 44, 12), QString(), valor);
    TextItem& endereco = band.addText(QRectF(X + 40, H * 6 + 29, L - 44, 12), QString(), valor);

    // The cut line under the instalment.
    band.addLine(QPointF(0, 300), QPointF(X + L, 300), Pen{0.2, Qt::black, LineStyle::Dashed});

    const QString razao = FRazaoSocial;
    // The text items are captured by reference, the rows and the company's name by copy. Those
    // references are locals of this method, so the callback can only run before it returns; the
    // rel.prepare() below does that.
    band.beforePrint = [&, AParcelas, razao](Band&, BandContext& ctx) {
        const db::Row& p = AParcelas[ctx.record];
        const QString valorTexto = formatNumberMask(p.value(QStringLiteral("VALOR")).toDouble(), QStringLiteral("#,##0.00"));
        parcela.text = Texto(p, "PARCELA_INFO");
        // One assignment feeds both the stub and the slip, so the two halves cannot show different
        // dates.
        vencimentoCanhoto.text = vencimento.text = Texto(p, "VENCIMENTO");
        valorCanhoto.text = valorDoc.text = valorTexto;
        notaCanhoto.text = Texto(p, "NOTAFISCAL");
        sacadorCanhoto.text = Texto(p, "NOME_CLIENTE");
        cedente.text = razao;
        dataDoc.text = processamento.text = Texto(p, "DATA_EMISSAO");
        numDoc.text = Texto(p, "DOCUMENTO");
        especie.text = Texto(p, "FORMA_PAGTO_NOME");
        sacador.text = Texto(p, "NOME_CLIENTE");
        documento.text = QStringLiteral("      CPF | CNPJ: ") + Texto(p, "CPF_CNPJ");
        endereco.text = Texto(p, "ENDERECO_COMPLETO");
    };
    return rel.prepare();
}

} // namespace tolv::finance
