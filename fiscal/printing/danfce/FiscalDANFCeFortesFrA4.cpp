/*
 * Lays out an NFC-e on A4 paper: rlReportA4 builds a new report from the invoice and the
 * component's settings and hands it to the caller. Bands are added from the receipt stub and title
 * through the item table, totals and payments to the closing fiscal block, while the free helpers
 * turn invoice fields into text. Item and payment rows, like the visibility of the stub and cut
 * line, are settled by beforePrint callbacks while the report runs; the other texts are fixed
 * during building. The callbacks hold references to the invoice, the component and the band items,
 * so these must still exist when the report prints.
 */
#include "fiscal/printing/danfce/FiscalDANFCeFortesFrA4.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TextosNFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortesA4.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/core/Formats.h"
#include "platform/report/Band.h"
#include "platform/report/Report.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/InscricaoEstadual.h"
#include "platform/toolkit/Telefone.h"

#include <algorithm>

namespace tolv::fiscal {

using report::Band;
using report::BandKind;
using report::TextItem;
using report::TextStyle;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kReais = QStringLiteral("R$ ,0.00");
// The part after the semicolon is the form for negative amounts, with the minus sign after "R$".
// The totals use this mask, the item and payment values the plain one.
const QString kReaisSinal = QStringLiteral("R$ ,0.00;R$ -,0.00");

QString mascara(const core::Currency& v, const QString& m)
{
    return core::formatMask(v.toDouble(), m);
}

// Pads with zeros at the left to at least k digits and never cuts: zeros(7, 3) gives "007",
// zeros(1234, 3) gives "1234".
QString zeros(int n, int k)
{
    return QStringLiteral("%1").arg(n, k, 10, QLatin1Char('0'));
}

// Wrapping and growth are switched on for every text made with this style, because names,
// addresses and messages have no fixed length. Bands that hold such texts set grows as well.
TextStyle fonte(double pontos, bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
{
    TextStyle s;
    s.font = report::font(QStringLiteral("Arial"), pontos, negrito);
    s.align = alinhamento;
    s.wordWrap = true;
    s.grow = true;
    return s;
}

const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;
const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignTop;

// The stub and the fiscal block both take the number from here, so they show it in the same form:
// 123 prints as "000000123" with FormatarNumeroDocumento set, else as "123".
QString numero(const TFiscalNFeDANFCeFortesA4& c, const TNFe& nfe)
{
    return c.FormatarNumeroDocumento ? zeros(nfe.Ide.nNF, 9) : QString::number(nfe.Ide.nNF);
}

// Joins only the address parts that are filled, each bringing its own separator, so a missing one
// leaves no stray dash.
QString enderecoEmitente(const TNFe& nfe)
{
    const TenderEmit& e = nfe.Emit.EnderEmit;
    QString s = e.xLgr;
    if (!e.nro.isEmpty())
        s += QStringLiteral(", ") + e.nro;
    for (const QString& parte : {e.xCpl, e.xBairro, e.xMun, e.UF})
        if (!parte.isEmpty())
            s += QStringLiteral(" - ") + parte;
    if (e.CEP != 0) {
        // CEP is stored as a number and has lost any leading zero; padding to 8 digits restores it
        // before the split. 1001000 becomes "01001000" and prints as "01001-000".
        const QString cep = zeros(e.CEP, 8);
        s += QStringLiteral(" - ") + cep.left(5) + QLatin1Char('-') + cep.mid(5);
    }
    if (!e.fone.isEmpty())
        s += QStringLiteral(" - TEL: ") + toolkit::FormatarFone(e.fone);
    return s;
}

// The phrase for the one-line tribute display; empty when the three amounts add up to zero or
// less. Amounts that are not positive are left out.
QString fraseTributos(const TFiscalNFeDANFCeFortesA4& c)
{
    const core::Currency zero;
    if (c.vTribFed + c.vTribEst + c.vTribMun <= zero)
        return {};
    // Chooses the joining words. With all three amounts present, the federal one ends in a comma
    // and the state one in "e", as in "10,00 Federal, 5,00 Estadual e 2,00 municipal".
    const bool estadualEMunicipal = c.vTribEst > zero && c.vTribMun > zero;
    QString s = QStringLiteral("Tributos aproximadamente R$:");
    const auto dinheiro = [](const core::Currency& v) { return mascara(v, QStringLiteral(",0.00")); };
    if (c.vTribFed > zero)
        s += QLatin1Char(' ') + dinheiro(c.vTribFed) +
             (estadualEMunicipal ? QStringLiteral(" Federal, ") : QStringLiteral(" Federal e "));
    if (c.vTribEst > zero)
        s += QLatin1Char(' ') + dinheiro(c.vTribEst) +
             (estadualEMunicipal ? QStringLiteral(" Estadual e ") : QStringLiteral(" Estadual"));
    if (c.vTribMun > zero)
        s += QLatin1Char(' ') + dinheiro(c.vTribMun) + QStringLiteral(" municipal");
    return s;
}

// The total comes from the component's three amounts only in the separate mode and when their sum
// is positive; otherwise the invoice's own vTotTrib is used, if positive. The source is added
// independently, so the line can hold the total, the source, both or nothing.
QString linhaFonteTributos(const TFiscalNFeDANFCeFortesA4& c, const TNFe& nfe)
{
    const core::Currency soma = c.vTribFed + c.vTribEst + c.vTribMun;
    const QString rotulo = QStringLiteral("Informação dos Tributos Totais (Lei Federal 12.741/2012 ) ");
    QString s;
    if (c.ImprimeTributos == TnfTributos::trbSeparadamente && soma > core::Currency())
        s = rotulo + mascara(soma, kReais);
    else if (nfe.Total.ICMSTot.vTotTrib > core::Currency())
        s = rotulo + mascara(nfe.Total.ICMSTot.vTotTrib, kReais);
    if (!c.FonteTributos.trimmed().isEmpty())
        s += QStringLiteral("Fonte : ") + c.FonteTributos + QStringLiteral("  ") + c.ChaveTributos + QLatin1Char(' ');
    return s;
}

// Puts together the taxpayer's message: the obsCont entries when ImprimeInfContr is set, then
// infCpl, then the delivery data. The component's line-break mark becomes a real line break in the
// first two.
QString mensagemContribuinte(const TFiscalNFeDANFCeFortesA4& c, const TNFe& nfe)
{
    const QString M = c.CaractereQuebraDeLinha();
    QString s;
    if (c.ImprimeInfContr)
        for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i)
            s += QString(nfe.InfAdic.obsCont[i].xCampo + QStringLiteral(": ") + nfe.InfAdic.obsCont[i].xTexto)
                     .replace(M, CRLF) +
                 CRLF;
    s += QString(nfe.InfAdic.infCpl).replace(M, CRLF) + CRLF;
    const TEntrega& e = nfe.Entrega;
    // The street decides whether there is a delivery block at all; a recipient name without a
    // street prints nothing.
    if (!e.xLgr.isEmpty()) {
        s += CRLF + QStringLiteral("INFORMAÇÕES SOBRE A ENTREGA");
        if (!e.xNome.isEmpty())
            s += CRLF + e.xNome;
        QStringList partes;
        for (const QString& p : {e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF})
            partes << p.trimmed();
        const QString endereco = partes.join(QLatin1Char(' ')).trimmed();
        // A street made only of blanks passes the isEmpty test above but trims away here, so the
        // address is tested again before it gets a line.
        if (!endereco.isEmpty())
            s += CRLF + endereco;
    }
    return s;
}

// The QR text already stored in the invoice has priority, so the paper shows the same code as the
// document. The component is asked to make one only when none is stored; without a component the
// result is empty and the footer prints no barcode.
QString textoQRCode(TFiscalNFeDANFCeFortesA4& c, const TNFe& nfe)
{
    if (!nfe.infNFeSupl.qrCode.trimmed().isEmpty())
        return nfe.infNFeSupl.qrCode.trimmed();
    if (TFiscalNFe* componente = c.FiscalNFe())
        return componente->GetURLQRCode(nfe);
    return {};
}

// A band of label-and-value summary lines at the right of the page.
void linhaTotal(Band& banda, double W, const QString& rotulo, const QString& valor, bool negrito = false)
{
    // Both boxes are placed from the right edge: the label ends at W - 130 and the value starts at
    // W - 125. The payment and tribute rows repeat these numbers, so change them together to keep
    // the columns aligned.
    banda.addText(QRectF(W - 330, 0, 200, banda.height), rotulo, fonte(9, negrito, kDireita));
    banda.addText(QRectF(W - 125, 0, 125, banda.height), valor, fonte(9, negrito, kDireita));
}

} // namespace

// Nothing is laid out here; the report exists only after rlReportA4 has been called.
TfrmFiscalDANFCeFortesFrA4::TfrmFiscalDANFCeFortesFrA4(TFiscalNFeDANFCeFortesA4& AComponente, const TNFe& ANFe)
    : FComponente(AComponente), FNFe(ANFe)
{
}

// Defined where Report.h is included, so that the report held by FReport is deleted with its full
// type known.
TfrmFiscalDANFCeFortesFrA4::~TfrmFiscalDANFCeFortesFrA4() = default;

// Each call builds a fresh report and destroys the previous one. The form keeps ownership: the
// returned reference ends with the next call or with the form.
report::Report& TfrmFiscalDANFCeFortesFrA4::rlReportA4()
{
    TFiscalNFeDANFCeFortesA4& c = FComponente;
    const TNFe& nfe = FNFe;
    const TICMSTot& t = nfe.Total.ICMSTot;
    const core::Currency zero;
    FReport = std::make_unique<report::Report>();
    report::Report& r = *FReport;
    // The coordinates below are in design pixels, while text is measured in millimetres; hence the
    // conversions by kMmPerDesignPixel around textHeight.
    r.unit = report::Unit::DesignPixel;
    r.paper = report::Report::a4();
    // Margins come first because W is read once, just below, and the boxes that depend on the
    // right edge are placed from it.
    TDFeReportFortes::AjustarMargem(r, c);
    const double W = r.printableWidth();
    const report::Pen moldura{0.2};

    // ---- receipt stub and cut line (page 1, with a named recipient) --------------------------------
    const bool recibo = !nfe.Dest.xNome.trimmed().isEmpty();
    {
        Band& stub = r.addBand(BandKind::PageHeader, 60);
        // The page number is known only while the report runs, so the first-page test has to sit
        // in this callback. recibo is copied because the local variable is gone by then.
        stub.beforePrint = [recibo](Band& b, report::BandContext& ctx) { b.visible = recibo && ctx.page == 1; };
        // The last 120 units hold the document's name, number and series; the receipt sentence and
        // the signature boxes must end before this line.
        const double direita = W - 120;
        stub.addRect(QRectF(0, 0, W, 60), Qt::transparent, moldura);
        stub.addText(QRectF(4, 2, direita - 8, 10),
                     QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO")
                         .arg(nfe.Emit.xNome),
                     fonte(5));
        stub.addText(QRectF(4, 14, direita - 8, 10),
                     QStringLiteral("EMISSÃO: ") + toolkit::TextoDataFiscal(nfe.Ide.dEmi, nfe.Ide.cUF) + QStringLiteral("  -  ") +
                         QStringLiteral("DEST. / REM.: ") + nfe.Dest.xNome + QStringLiteral("  -  ") +
                         QStringLiteral("VALOR TOTAL: R$ ") + mascara(t.vNF, QStringLiteral(",0.00")),
                     fonte(6, false, kCentro));
        stub.addLine(QPointF(0, 28), QPointF(direita, 28), moldura);
        stub.addText(QRectF(4, 30, 150, 10), QStringLiteral("DATA DE RECEBIMENTO"), fonte(5));
        stub.addLine(QPointF(160, 28), QPointF(160, 60), moldura);
        stub.addText(QRectF(164, 30, direita - 168, 10), QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), fonte(5));
        stub.addLine(QPointF(direita, 0), QPointF(direita, 60), moldura);
        stub.addText(QRectF(direita, 4, 120, 16), QStringLiteral("NFC-e"), fonte(11, false, kCentro));
        stub.addText(QRectF(direita, 22, 120, 14), QStringLiteral("Nº ") + numero(c, nfe), fonte(8, true, kCentro));
        stub.addText(QRectF(direita, 38, 120, 14), QStringLiteral(" Série ") + zeros(nfe.Ide.serie, 3), fonte(8, false, kCentro));

        Band& corte = r.addBand(BandKind::PageHeader, 16);
        // Same condition as the stub, so the stub and its cut line appear or disappear together.
        corte.beforePrint = [recibo](Band& b, report::BandContext& ctx) { b.visible = recibo && ctx.page == 1; };
        corte.addLine(QPointF(0, 8), QPointF(W, 8), report::Pen{0.2, Qt::black, report::LineStyle::Dotted});
    }

    // ---- issuer and title --------------------------------------------------------------------------
    {
        Band& emitente = r.addBand(BandKind::Title, 80);
        emitente.grows = true;
        emitente.addRect(QRectF(0, 0, W, 80), Qt::transparent, moldura);
        report::ImageItem& logo = emitente.addImage(QRectF(4, 5, 75, 70));
        // The logo may come as a file name or as picture bytes; either one counts as configured.
        const bool temLogo = !c.Logo().trimmed().isEmpty() || !c.LogoImagem().isEmpty();
        // Having no logo is accepted, but a configured logo that cannot be loaded stops the
        // printout with an exception instead of printing without it. The message names the file,
        // or says that the stored company picture was used.
        if (temLogo && !TDFeReportFortes::CarregarLogo(logo, c))
            throw EFiscalNFeException(QStringLiteral("Não foi possível ler o logotipo \"%1\".")
                                          .arg(c.Logo().trimmed().isEmpty() ? QStringLiteral("(imagem da empresa)")
                                                                            : c.Logo().trimmed()));
        const double x = 85, largura = W - 85 - 4;
        QStringList linhas;
        // Without the trade name its row stays blank, since the rows below have fixed positions
        // and do not move up.
        if (c.ImprimeNomeFantasia)
            emitente.addText(QRectF(x, 2, largura, 14), nfe.Emit.xFant, fonte(11, true, kCentro));
        emitente.addText(QRectF(x, 18, largura, 12), nfe.Emit.xNome, fonte(9, false, kCentro));
        emitente.addText(QRectF(x, 31, largura / 2, 12),
                         QStringLiteral("CNPJ: ") + toolkit::FormatarCNPJ(nfe.Emit.CNPJCPF), fonte(8));
        // Each registration is optional. Those present share one box at the right, one to a line,
        // so a single one takes the first line whichever it is.
        QStringList inscricoes;
        if (!nfe.Emit.IM.trimmed().isEmpty())
            inscricoes << QStringLiteral("Inscrição Municipal: ") + nfe.Emit.IM;
        if (!nfe.Emit.IE.trimmed().isEmpty())
            inscricoes << QStringLiteral("Inscrição Estadual: ") + toolkit::FormatarIE(nfe.Emit.IE, nfe.Emit.EnderEmit.UF);
        emitente.addText(QRectF(x + largura / 2, 31, largura / 2, 12), inscricoes.join(CRLF), fonte(8, false, kDireita));
        emitente.addText(QRectF(x, 56, largura, 12), enderecoEmitente(nfe), fonte(8, false, kCentro));

        Band& titulo = r.addBand(BandKind::Title, 36);
        titulo.addText(QRectF(0, 2, W, 14),
                       QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
                       fonte(9, false, kCentro));
        titulo.addText(QRectF(0, 18, W, 14), QStringLiteral("Não permite aproveitamento de crédito de ICMS"),
                       fonte(9, true, kCentro));
    }

    // ---- item table ----------------------------------------------------------------------------------
    const bool descAcresc = c.ImprimeDescAcrescItem;
    {
        Band& colunas = r.addBand(BandKind::ColumnHeader, 18);
        colunas.addRect(QRectF(0, 0, W, 18), QColor(230, 230, 230), moldura);
        // x and l are the left edge and width of each heading and have to follow the boxes of the
        // item row below. Headings marked ajuste are the discount and surcharge columns, printed
        // only with ImprimeDescAcrescItem; the others keep their places when these two are left
        // out.
        const struct { const char* texto; double x, l; bool direita; bool ajuste; } cab[] = {
            {"Produto", 0, 105, false, false},    {"Descrição do Produto", 112, 129, false, false},
            {"Quantidade", 320, 92, true, false}, {"Vlr.Unitário", 418, 72, true, false},
            {"Desconto", 498, 63, true, true},    {"Acrésc/Frete", 565, 79, true, true},
            {"Valor Total", 648, 70, true, false},
        };
        for (const auto& k : cab)
            if (!k.ajuste || descAcresc)
                colunas.addText(QRectF(k.x, 3, k.l, 14), QString::fromUtf8(k.texto),
                                fonte(8, true, k.direita ? kDireita : Qt::AlignLeft | Qt::AlignTop));
    }
    {
        // One row for each invoice item. The texts start empty and are filled again for each
        // record by the callback below, which uses ctx.record as the index into nfe.Det.
        Band& linha = r.addDetail(16, nfe.Det.Count());
        linha.grows = true;
        // The shading is added before the texts because it lies behind them.
        report::RectItem& sombra = linha.addRect(QRectF(0, 0, W, 16), QColor(240, 240, 240));
        TextItem& codigo = linha.addText(QRectF(0, 1, 106, 14), QString(), fonte(8));
        TextItem& descricao = linha.addText(QRectF(112, 1, 202, 14), QString(), fonte(8));
        TextItem& quantidade = linha.addText(QRectF(320, 1, 91, 14), QString(), fonte(8, false, kDireita));
        TextItem& unitario = linha.addText(QRectF(417, 1, 72, 14), QString(), fonte(8, false, kDireita));
        TextItem& desconto = linha.addText(QRectF(497, 1, 63, 14), QString(), fonte(8, false, kDireita));
        TextItem& acrescimo = linha.addText(QRectF(569, 1, 70, 14), QString(), fonte(8, false, kDireita));
        TextItem& total = linha.addText(QRectF(648, 1, 70, 14), QString(), fonte(8, false, kDireita));
        desconto.visible = acrescimo.visible = descAcresc;
        // This runs after rlReportA4 has returned. The names captured by reference stand for the
        // invoice, the component and items of the band, which outlast the function; descAcresc is
        // a plain local and must be copied. Any further local value used here needs copying too.
        linha.beforePrint = [&, descAcresc](Band&, report::BandContext& ctx) {
            const TDetCollectionItem& det = nfe.Det[ctx.record];
            const TProd& p = det.Prod;
            // Records count from 0, so the first row is plain and the second, fourth and so on are
            // shaded.
            sombra.visible = ctx.record % 2 == 1;
            codigo.text = p.cProd;
            descricao.text = p.xProd;
            // The item's additional information follows the product name in the same box, so it
            // counts in the height measured below.
            if (!det.infAdProd.isEmpty())
                descricao.text += QStringLiteral(" - ") + QString(det.infAdProd).replace(c.CaractereQuebraDeLinha(), CRLF);
            // Passing true forces the decimals, so a whole quantity such as 3 is not shortened to
            // "3".
            quantidade.text = c.FormatarQuantidade(p.qCom.toDouble(), true) + QLatin1Char(' ') + p.uCom;
            unitario.text = QStringLiteral("R$ ") + c.FormatarValorUnitario(p.vUnCom);
            if (descAcresc) {
                desconto.text = mascara(p.vDesc, QStringLiteral(",0.00"));
                // Freight, insurance and other charges share one column: 5.00, 1.00 and 2.00 print
                // as a single 8.00.
                acrescimo.text = mascara(p.vFrete + p.vSeg + p.vOutro, QStringLiteral(",0.00"));
            }
            total.text = mascara(p.vProd, kReais);
            // The shading has to follow a description that wraps. The text is measured at 202
            // units, the width of the descricao box, turned back into design pixels and given 2
            // units of air, with 16 as the least height: a text 12 high keeps 16, one 30 high gets
            // 32. Changing the box width means changing it here.
            sombra.rect.setHeight(std::max(16.0, report::textHeight(descricao.text, descricao.style.font,
                                                                     202 * report::kMmPerDesignPixel) /
                                                         report::kMmPerDesignPixel + 2));
        };
    }

    // ---- totals ----------------------------------------------------------------------------------------
    report::DetailGroup& totais = r.addGroup(1);
    {
        // The group has a single record, so each of its bands prints at most once. Their
        // visibility is settled now, from the invoice totals, and needs no callback.
        Band& b5 = totais.addDetail(18);
        b5.addLine(QPointF(0, 0), QPointF(W, 0), moldura);
        // This counts the item lines and does not add up quantities: three lines of 10 units each
        // show 3.
        b5.addText(QRectF(0, 2, 300, 14),
                   QStringLiteral("Quantidade Total de Itens: ") + core::formatMask(nfe.Det.Count(), QStringLiteral(",0")),
                   fonte(9));
        linhaTotal(b5, W, QStringLiteral("Subtotal :"), mascara(t.vProd, kReaisSinal), true);
        Band& b12 = totais.addDetail(18);
        linhaTotal(b12, W, QStringLiteral("Valor Desconto :"), mascara(t.vDesc, kReaisSinal));
        // A discount of zero hides the whole band, not just its value.
        b12.visible = t.vDesc > zero;
        Band& b13 = totais.addDetail(18);
        linhaTotal(b13, W, QStringLiteral("Valor Acréscimo :"), mascara(t.vSeg + t.vOutro, kReaisSinal));
        b13.visible = t.vFrete + t.vSeg + t.vOutro > zero;
        Band& b17 = totais.addDetail(18);
        linhaTotal(b17, W, QStringLiteral("Valor Frete :"), mascara(t.vFrete, kReaisSinal));
        b17.visible = t.vFrete > zero;
        Band& b14 = totais.addDetail(18);
        // The final amount is the invoice's own vNF; it is not worked out from the lines printed
        // above it.
        linhaTotal(b14, W, QStringLiteral("VALOR TOTAL :"), mascara(t.vNF, kReaisSinal), true);
    }

    // ---- payments ----------------------------------------------------------------------------------------
    {
        // The group gets at least one record even when the invoice has no payments, so that its
        // heading and the change line can still print.
        report::DetailGroup& pagamentos = r.addGroup(std::max(nfe.pag.Count(), 1));
        Band& cabecalho = pagamentos.addHeader(18);
        TextStyle sublinhado = fonte(9, true, kDireita);
        sublinhado.font.underline = true;
        cabecalho.addText(QRectF(W - 330, 2, 200, 14), QStringLiteral("Forma de Pagamento"), sublinhado);
        cabecalho.addText(QRectF(W - 125, 2, 125, 14), QStringLiteral("Valor Pago"), sublinhado);
        Band& pagamento = pagamentos.addDetail(16);
        TextItem& forma = pagamento.addText(QRectF(W - 330, 0, 200, 14), QString(), fonte(9, false, kDireita));
        TextItem& valor = pagamento.addText(QRectF(W - 125, 0, 125, 14), QString(), fonte(9, false, kDireita));
        pagamento.beforePrint = [&nfe, &forma, &valor](Band& b, report::BandContext& ctx) {
            // Hides the extra record made for an invoice without payments. The return that follows
            // matters: going on would read nfe.pag[0] from an empty list.
            b.visible = ctx.record < nfe.pag.Count();
            if (!b.visible)
                return;
            const TpagCollectionItem& p = nfe.pag[ctx.record];
            forma.text = FormaPagamentoToDescricao(p.tPag, p.xPag);
            valor.text = mascara(p.vPag, kReais);
        };
        // The change recorded in the invoice wins; the component's value is used only when the
        // invoice has zero. The line shows only for a positive amount.
        const core::Currency troco = nfe.pag.vTroco != zero ? nfe.pag.vTroco : c.vTroco;
        Band& bandaTroco = pagamentos.addFooter(18);
        linhaTotal(bandaTroco, W, QStringLiteral("Troco :"), mascara(troco, kReais), true);
        bandaTroco.visible = troco > zero;
    }

    // ---- tributes, messages, consumer, QR --------------------------------------------------------------
    report::DetailGroup& final = r.addGroup(1);
    {
        Band& b9 = final.addDetail(17);
        b9.visible = c.ImprimeTributos != TnfTributos::trbNenhum;
        // In the separate mode this line is the heading of the breakdown in the next band; in the
        // other modes it carries the whole phrase, which may be empty.
        b9.addText(QRectF(0, 2, W, 14),
                   c.ImprimeTributos == TnfTributos::trbSeparadamente ? QStringLiteral("Você pagou aproximadamente : ")
                                                                      : fraseTributos(c),
                   fonte(8, false, kDireita));
        Band& b15 = final.addDetail(73);
        b15.visible = c.ImprimeTributos == TnfTributos::trbSeparadamente;
        const QString rotulos[] = {QStringLiteral("Tributos Federais :"), QStringLiteral("Tributos Estaduais :"),
                                   QStringLiteral("Tributos Municipais :")};
        const core::Currency valores[] = {c.vTribFed, c.vTribEst, c.vTribMun};
        // Rows are 17 units apart, at 2, 19 and 36, and the closing row at 53 continues the step.
        // All three print, even with a zero amount.
        for (int i = 0; i < 3; ++i) {
            b15.addText(QRectF(W - 330, 2 + i * 17, 200, 14), rotulos[i], fonte(8, false, kDireita));
            b15.addText(QRectF(W - 125, 2 + i * 17, 125, 14), mascara(valores[i], kReais), fonte(8, false, kDireita));
        }
        // The wording follows which tributes are present: federal and municipal without state
        // means services, federal and state without municipal means products, and every other mix
        // keeps the general text.
        QString pelos = QStringLiteral("pelos produtos/serviços :");
        if (c.vTribFed > zero && c.vTribMun > zero && c.vTribEst == zero)
            pelos = QStringLiteral("pelos serviços :");
        else if (c.vTribFed > zero && c.vTribEst > zero && c.vTribMun == zero)
            pelos = QStringLiteral("pelos produtos :");
        b15.addText(QRectF(W - 330, 53, 200, 14), pelos, fonte(8, false, kDireita));
        // What remains of the price once the tributes are taken out. With products 100, discount
        // 10, other charges 0, freight 5 and tributes 20, the line shows 95 - 20 = 75.
        b15.addText(QRectF(W - 125, 53, 125, 14),
                    mascara((t.vProd - t.vDesc + t.vOutro + t.vFrete) - (c.vTribFed + c.vTribEst + c.vTribMun), kReais),
                    fonte(8, false, kDireita));
        Band& b16 = final.addDetail(17);
        b16.addText(QRectF(0, 2, W, 14), linhaFonteTributos(c, nfe), fonte(7, false, kDireita));

        const QString infCpl = QString(nfe.InfAdic.infCpl).replace(c.CaractereQuebraDeLinha(), CRLF);
        Band& b10 = final.addDetail(35);
        b10.grows = true;
        b10.visible = !infCpl.isEmpty();
        b10.addText(QRectF(0, 2, W, 12), QStringLiteral("ÁREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE"),
                    fonte(7, true, kCentro));
        b10.addText(QRectF(0, 16, W, 14), mensagemContribuinte(c, nfe), fonte(8, false, kCentro));

        // Without a special condition this plain heading stays. Test environment and contingency
        // are combined into one notice when both apply, and a denied document replaces whatever
        // was chosen, which is why that test comes last.
        QString area = QStringLiteral("ÁREA DE MENSAGEM FISCAL");
        const bool homologacao = nfe.Ide.tpAmb == TFiscalTipoAmbiente::taHomologacao;
        // Any emission type other than teNormal counts as contingency, here and in the tests
        // further down.
        const bool contingencia = nfe.Ide.tpEmis != TFiscalTipoEmissao::teNormal;
        if (homologacao && contingencia)
            area = QStringLiteral("EMITIDA EM CONTINGÊNCIA - AMBIENTE DE HOMOLOGAÇÃO -  SEM VALOR FISCAL");
        else if (homologacao)
            area = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        else if (contingencia)
            area = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
        if (TFiscalNFeDANFCEClass::Denegada(nfe))
            area = TFiscalNFeDANFCEClass::AvisoDenegada(nfe).join(QStringLiteral(" - "));
        // The consultation address stored in the invoice is preferred; the component supplies one
        // only when it is missing. With neither, the sentence below prints without an address.
        QString url = nfe.infNFeSupl.urlChave;
        if (url.isEmpty())
            if (TFiscalNFe* componente = c.FiscalNFe())
                url = componente->GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.infNFe.Versao);
        TextStyle chave = fonte(8, false, kCentro);
        // The ID can carry letters in front of the key, so only its digits go on to be formatted.
        QString textoChave = toolkit::FormatarChaveAcesso(toolkit::SomenteNumeros(nfe.infNFe.ID));
        // With cStat still 0 there is no answer from the tax authority on record, so a red warning
        // takes the place of the access key. Contingency is exempt because such a document is
        // printed before it is authorised.
        if (!contingencia && nfe.procNFe.cStat == 0) {
            textoChave = QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ");
            chave.color = Qt::red;
        }
        Band& b11 = final.addDetail(10);
        b11.grows = true;
        // y is the top of the next line in this band. linhaFiscal moves it down by the measured
        // height plus 1, so a text 12 high takes it from 2 to 15. The order of the calls is
        // therefore the order on paper.
        double y = 2;
        const auto linhaFiscal = [&](const QString& texto, const TextStyle& s) {
            // An empty text takes no room, which lets callers pass optional texts without testing
            // them first.
            if (texto.isEmpty())
                return;
            b11.addText(QRectF(0, y, W, 12), texto, s);
            y += report::textHeight(texto, s.font, W * report::kMmPerDesignPixel) / report::kMmPerDesignPixel + 1;
        };
        linhaFiscal(area, fonte(7, true, kCentro));
        // A contingency document not yet authorised says so, as the roll and the receipt do.
        if (contingencia && nfe.procNFe.nProt.trimmed().isEmpty() && !TFiscalNFeDANFCEClass::Denegada(nfe))
            linhaFiscal(QStringLiteral("Pendente de autorização"), fonte(8, true, kCentro));
        linhaFiscal(QStringLiteral("Número ") + numero(c, nfe) + QStringLiteral(" Série ") + zeros(nfe.Ide.serie, 3) +
                        QStringLiteral(" Emissão ") + toolkit::TextoDataHoraFiscal(nfe.Ide.dEmi, nfe.Ide.cUF),
                    fonte(8, false, kCentro));
        linhaFiscal(QStringLiteral("Consulte pela Chave de Acesso em ") + url, fonte(8, false, kCentro));
        linhaFiscal(QStringLiteral("CHAVE DE ACESSO"), fonte(7, true, kCentro));
        linhaFiscal(textoChave, chave);
        // The empty string for a document that is not cancelled makes linhaFiscal skip the line.
        linhaFiscal(c.Cancelada ? QStringLiteral("NFC-e CANCELADA") : QString(), fonte(8, true, kCentro));
        if (c.Cancelada)
            linhaFiscal(c.TextoCancelamento(nfe).join(QStringLiteral("\r\n")), fonte(8, false, kCentro));
        linhaFiscal(nfe.procNFe.xMsg, fonte(8, false, kCentro));

        QString consumidor = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
        const QString id = nfe.Dest.idEstrangeiro.trimmed();
        const QString doc = nfe.Dest.CNPJCPF.trimmed();
        // A recipient counts as identified only by a foreign ID or a CNPJ/CPF. A name alone still
        // prints as not identified, and when both documents are filled the foreign ID is the one
        // shown.
        if (!id.isEmpty() || !doc.isEmpty()) {
            QString identificacao = id;
            if (id.isEmpty())
                identificacao = TFiscalNFeDANFCEClass::DocumentoConsumidor(doc).Numero;
            consumidor = QStringLiteral("CNPJ/CPF/ID Estrangeiro -") + identificacao + QLatin1Char(' ') + nfe.Dest.xNome;
        }
        const TEnderDest& e = nfe.Dest.EnderDest;
        QStringList partes;
        for (const QString& p : {e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun})
            partes << p.trimmed();
        Band& bConsumidor = final.addDetail(40);
        bConsumidor.grows = true;
        bConsumidor.addText(QRectF(0, 2, W, 12), QStringLiteral("CONSUMIDOR"), fonte(7, true, kCentro));
        bConsumidor.addText(QRectF(0, 14, W, 12), consumidor, fonte(8, false, kCentro));
        bConsumidor.addText(QRectF(0, 27, W, 12), partes.join(QLatin1Char(' ')), fonte(8, false, kCentro));

        Band& rodape = final.addDetail(180);
        rodape.grows = true;
        rodape.addText(QRectF(0, 2, W, 12), QStringLiteral("Consulta via leitor de QR Code"), fonte(7, false, kCentro));
        const QString qr = textoQRCode(c, nfe);
        // The box is at most 716 wide and centred: a W of 750 gives 716 starting at 17, a W of 700
        // gives the full 700 starting at 0. Without a QR text only the caption above remains.
        if (!qr.isEmpty())
            rodape.addBarcode(QRectF((W - std::min(716.0, W)) / 2, 16, std::min(716.0, W), 133),
                              report::BarcodeKind::QrCode, qr);
        // Left empty only when both the protocol number and the receipt date are missing; either
        // one is enough to print the line.
        const QString protocolo = nfe.procNFe.nProt.isEmpty() && !nfe.procNFe.dhRecbto.isValid()
                                      ? QString()
                                      : TFiscalNFeDANFCEClass::TituloProtocolo(nfe) + QLatin1Char(' ') + nfe.procNFe.nProt + QLatin1Char(' ') +
                                            toolkit::TextoDataHoraFiscal(nfe.procNFe.dhRecbto, nfe.Ide.cUF);
        // The QR box ends at 16 + 133 = 149, so this text starts just below it. Making the code
        // taller means moving this line and the next one.
        rodape.addText(QRectF(0, 152, W, 12), protocolo, fonte(6, true, kCentro));
        TextStyle sistema = fonte(6, true, kDireita);
        sistema.font.italic = true;
        // A blank Sistema falls back to the standard name, so the footer still shows an issuing
        // system.
        rodape.addText(QRectF(0, 165, W, 12),
                       c.Sistema.trimmed().isEmpty() ? QStringLiteral("Tolv ERP Fiscal") : c.Sistema, sistema);
    }
    return r;
}

} // namespace tolv::fiscal
