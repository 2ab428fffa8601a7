/*
 * Lays out the portrait DANFE as bands of framed cells, in design pixels, 740 wide. Montar creates
 * one Montagem, whose constructor works out key, status and protocol, and then calls its methods
 * in print order; each adds its band or leaves the block out. On the way the blocks of page 1 sum
 * their heights into two totals, which marcaDagua needs complete, so it runs last. dadosAdicionais
 * likewise has to run before continuacaoBanda, as it leaves behind the text that didn't fit.
 * Several bands finish their content only at print time, in beforePrint callbacks, some of which
 * point back into the Montagem.
 */
#include "fiscal/printing/danfe/DANFeRLRetrato.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TextosNFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/core/Formats.h"
#include "platform/report/Band.h"
#include "platform/report/Report.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/Telefone.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/InscricaoEstadual.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tolv::fiscal {

using report::Band;
using report::BandContext;
using report::BandKind;
using report::Pen;
using report::TextItem;
using report::TextStyle;

namespace {

const QColor kCinza(0xE5, 0xE5, 0xE5);
const QColor kCinzaFaixa(0xC0, 0xC0, 0xC0);
const Pen kPen{0.2};
constexpr double kLargura = 740;  // width of the boxes
constexpr double kTitulo = 11;    // height of a block title above its frame
constexpr Qt::Alignment kEsq = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kDir = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;

QString dinheiro(const core::Currency& v)
{
    return core::formatMask(v.toDouble(), QStringLiteral(",0.00"));
}

// Boxes are placed in design pixels, but the report's text measuring takes and gives millimetres;
// these two convert between them. A width passed to layoutText or lineCount without mm() would
// wrap the text at the wrong place.
double px(double mm) { return mm / report::kMmPerDesignPixel; }
double mm(double px) { return px * report::kMmPerDesignPixel; }

// The font roles of the form: family by TFonte.Nome on every text but the complementary
// information; sizes by role.
struct Fontes
{
    // A copy of the component's settings, taken in the Montagem constructor: a font change made
    // after that reaches the styles built here only with a new form.
    TFonte f;
    int aux = 0; // fpAuxDiferencaPDF

    bool courier() const { return f.Nome == TNomeFonte::nfCourierNew; }
    QString familia() const
    {
        // Any value other than the first two gives Times New Roman, so a font added to TNomeFonte
        // needs its own case here.
        switch (f.Nome) {
        case TNomeFonte::nfCourierNew: return QStringLiteral("Courier New");
        case TNomeFonte::nfArial: return QStringLiteral("Arial");
        default: return QStringLiteral("Times New Roman");
        }
    }
    // A fixed design text (titles of the header block, stub texts).
    TextStyle fixo(double pontos, bool negrito = false, Qt::Alignment al = kEsq) const
    {
        TextStyle s;
        s.font = report::font(familia(), pontos, negrito);
        s.align = al;
        return s;
    }
    // Field captions (Arial 7 by design), shrinking to fit their cell.
    TextStyle legenda(Qt::Alignment al = kEsq) const
    {
        TextStyle s = fixo(7, false, al);
        s.shrinkToFit = true;
        return s;
    }
    // Block titles (Arial 8 bold by design).
    TextStyle titulo() const { return fixo(8, true); }
    // Value fields: TamanhoFonteDemaisCampos, bold with Negrito, shrinking to fit their box.
    TextStyle campo(Qt::Alignment al = kEsq) const
    {
        // Courier New is a wide face, so values in it ask for one point less: with
        // TamanhoFonteDemaisCampos at 10 the style starts at 9, against 10 in Arial or Times New
        // Roman. Text still too long for its box is shrunk from there.
        TextStyle s = fixo(f.TamanhoFonteDemaisCampos - (courier() ? 1 : 0), f.Negrito, al);
        s.shrinkToFit = true;
        return s;
    }
    // Item fields (Arial 8 by design).
    TextStyle item(Qt::Alignment al = kEsq) const
    {
        // Some item columns are only 23 to 26 pixels wide, so item text may shrink, but not below
        // 5 points. itens takes this style and turns the shrinking off for the two texts that wrap
        // instead, the description and the additional information.
        TextStyle s = fixo(courier() ? 7 : 8, false, al);
        s.shrinkToFit = true;
        s.minFontSize = 5;
        return s;
    }
    // The complementary-information memos keep their own family.
    TextStyle complementar() const
    {
        TextStyle s;
        // With nfArial chosen these memos still print in Times New Roman; only Courier New carries
        // over. dadosAdicionais and continuacaoBanda measure with this same style before they
        // draw, so a change here also moves the point where a long text is split.
        s.font = report::font(courier() ? QStringLiteral("Courier New") : QStringLiteral("Times New Roman"),
                              f.TamanhoFonteInformacoesComplementares);
        s.wordWrap = true;
        return s;
    }
};

// Works on its own copy of the style, so the caller's style keeps its setting.
TextStyle encolhe(TextStyle s)
{
    s.shrinkToFit = true;
    return s;
}

// One framed cell of a row: caption at the top, value at the bottom.
void celula(Band& b, const Fontes& F, double x0, double x1, double topo, double h, const QString& legenda,
            const QString& valor, Qt::Alignment al = kEsq, const QColor& fundo = Qt::transparent)
{
    // The caption takes the top of the cell and the value a strip 12 high that ends one pixel
    // above the lower frame: with topo 0 and h 30 it spans 17 to 29. Neighbours in a row are given
    // the same edge, the x1 of one being the x0 of the next, so that their frames fall on one
    // line.
    b.addRect(QRectF(x0, topo, x1 - x0, h), fundo, kPen);
    b.addText(QRectF(x0 + 3, topo + 1, x1 - x0 - 5, 10), legenda, F.legenda());
    // Left-aligned values also give up F.aux: a cell from 0 to 316 leaves 308 when printing and
    // 298 for a PDF, while a centred or right-aligned one keeps its 308. The floor of 10 below
    // keeps the text box from vanishing in a very narrow cell.
    double largura = x1 - x0 - 8;
    if (al & Qt::AlignLeft)
        largura -= F.aux;
    b.addText(QRectF(x0 + 4, topo + h - 13, std::max(10.0, largura), 12), valor, F.campo(al));
}

// Height the text takes when laid out at that width, as it will be drawn.
double alturaTexto(const QString& texto, const TextStyle& s, double larguraPx)
{
    // Measures by laying the text out in a frame almost without height: with grow on, the frame
    // stretches to the full wrapped height, which is the result. Shrinking has to be off, or the
    // text could be made smaller to suit the frame and the height would come out too low.
    TextStyle medida = s;
    medida.wordWrap = true;
    medida.grow = true;
    medida.shrinkToFit = false;
    return px(report::layoutText(QRectF(0, 0, mm(larguraPx), 0.01), texto, medida).frame.height());
}

} // namespace

// The state of one form while its bands are built and later printed. The item callbacks keep this
// object's address and read c and nfe through it, so the object, the component and the document
// all have to outlive the preparing of the pages.
struct TfrlDANFeRLRetrato::Montagem
{
    TFiscalNFeDANFeRL& c;
    const TNFe& nfe;
    report::Report& r;
    Fontes F;
    double h; // AltLinhaComun
    TStatusDANFe status;
    TProtocoloDANFe protocolo;
    QString chave;
    QString frase; // the stub sentence
    bool comItens = false;
    // A block that prints on page 1 adds its height here or to alturaRodapePagina1, and a block
    // left out adds nothing. marcaDagua centres the image between the two totals, so a forgotten
    // addition of 60 pixels would shift the watermark by 30.
    double alturaTopoPagina1 = 0; // height of everything above the items heading on page 1
    double alturaRodapePagina1 = 0;

    Montagem(TFiscalNFeDANFeRL& comp, const TNFe& n, report::Report& rel, int aux)
        : c(comp), nfe(n), r(rel), F{comp.Fonte(), aux}, h(comp.AltLinhaComun)
    {
        // The ID has letters in front of the key. Code 128 C encodes pairs of digits and nothing
        // else, so the barcodes and the printed key both work from the digits alone.
        chave = toolkit::SomenteNumeros(nfe.infNFe.ID);
        status = StatusDANFe(nfe, c.Cancelada);
        QString contingencia;
        const TFiscalTipoEmissao t = nfe.Ide.tpEmis;
        // Only these two emission types get a contingency key generated; for the others an empty
        // string goes on to ProtocoloDANFe. The key has to be ready before that call, which is why
        // this block stands between status and protocolo.
        if (t == TFiscalTipoEmissao::teContingencia || t == TFiscalTipoEmissao::teFSDA) {
            if (TFiscalNFe* componente = c.FiscalNFe()) {
                contingencia = componente->GerarChaveContingencia(nfe);
            } else {
                // Without an attached TFiscalNFe a temporary one generates the key, so a
                // contingency DANFE doesn't depend on the component being linked.
                TFiscalNFe avulso;
                contingencia = avulso.GerarChaveContingencia(nfe);
            }
        }
        protocolo = ProtocoloDANFe(nfe, c.Protocolo, contingencia);
        frase = QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO")
                    .arg(nfe.Emit.xNome);
        // Decides later whether pages after the first show the items heading and the watermark.
        comItens = nfe.Det.Count() > 0;
    }

    // Shows the band on page 1 and hides it on the others. It assigns the band's beforePrint, so
    // it can't be combined with a callback of the band's own: the later assignment would replace
    // the earlier one.
    void primeiraPagina(Band& b) { b.beforePrint = [](Band& band, BandContext& ctx) { band.visible = ctx.page == 1; }; }

    // ---- receipt stub and cutting line --------------------------------------------------------
    void canhoto(BandKind tipo)
    {
        // Montar calls this for the top or the bottom of the page, and tipo says which. The kind
        // settles whether the band is held to the page bottom and which of the two height totals
        // grows. PosCanhotoLayout then chooses between the plain stub, 57 high, and the one that
        // carries the barcode of the key.
        const bool resumo = c.ExibeResumoCanhoto;
        const QString textoResumo = ResumoCanhotoDANFe(nfe, c.TextoResumoCanhoto);
        const QString numero = NumeroDANFe(nfe.Ide.nNF, c.FormatarNumeroDocumento);
        const QString serie = SerieDANFe(nfe.Ide.serie);
        const bool continuo = c.FormularioContinuo; // pre-printed form: only the values print
        if (c.PosCanhotoLayout == TPosReciboLayout::prlPadrao) {
            Band& b = r.addBand(tipo, 57);
            b.alignToBottom = tipo == BandKind::PageFooter;
            primeiraPagina(b);
            if (!continuo) {
                b.addRect(QRectF(0, 0, kLargura, 57), Qt::transparent, kPen);
                b.addText(QRectF(3, 1, 596, 10), frase, encolhe(F.fixo(7)));
                if (resumo)
                    b.addText(QRectF(3, 11, 596, 12), textoResumo, encolhe(F.fixo(8, false, kCentro)));
                b.addLine(QPointF(0, 25), QPointF(603, 25), kPen);
                const double y = resumo ? 28 : 18;
                b.addText(QRectF(3, y, 98, 10), QStringLiteral("DATA DE RECEBIMENTO"), F.legenda());
                b.addText(QRectF(105, y, 490, 10), QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"),
                          F.legenda());
                b.addLine(QPointF(102, 25), QPointF(102, 57), kPen);
                b.addLine(QPointF(602, 0), QPointF(602, 57), kPen);
                b.addText(QRectF(602, 1, 138, 18), QStringLiteral("NF-e"), F.fixo(15, false, kCentro));
            }
            b.addText(QRectF(602, 20, 138, 17), numero, encolhe(F.fixo(13, true, kCentro)));
            b.addText(QRectF(602, 37, 138, 17), serie, F.fixo(13, false, kCentro));
            if (tipo == BandKind::PageHeader)
                alturaTopoPagina1 += 57;
            else
                alturaRodapePagina1 += 57;
        } else {
            // The summary makes the stub 20 pixels higher and moves the dividing line from 20 to
            // 36. The barcode height below follows from both values, so the symbol starts 3 under
            // the line and ends 2 above the frame: from 23 to 63 without the summary, from 39 to
            // 83 with it.
            const double altura = resumo ? 85 : 65;
            Band& b = r.addBand(tipo, altura);
            b.alignToBottom = tipo == BandKind::PageFooter;
            primeiraPagina(b);
            b.addRect(QRectF(0, 0, kLargura, altura), Qt::transparent, kPen);
            const double sep = resumo ? 36 : 20;
            TextStyle sentenca = F.fixo(7);
            sentenca.wordWrap = true;
            b.addText(QRectF(3, 1, 440, 16), frase, sentenca);
            if (resumo) {
                TextStyle s = F.fixo(8);
                s.wordWrap = true;
                b.addText(QRectF(3, 16, 440, 20), textoResumo, s);
            }
            b.addLine(QPointF(0, sep), QPointF(kLargura, sep), kPen);
            b.addText(QRectF(3, sep + 1, 98, 10), QStringLiteral("DATA DE RECEBIMENTO"), F.legenda());
            b.addText(QRectF(105, sep + 1, 340, 10), QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"),
                      F.legenda());
            b.addBarcode(QRectF(454, sep + 3, 282, altura - sep - 5), report::BarcodeKind::Code128C, chave);
            const double yNum = resumo ? 13 : 1;
            b.addText(QRectF(450, yNum, 40, 18), QStringLiteral("NF-e"), F.fixo(13, false));
            b.addText(QRectF(490, yNum, 110, 18), numero, F.fixo(13, true));
            b.addText(QRectF(600, yNum, 138, 18), serie, F.fixo(13, false));
            b.addLine(QPointF(102, sep), QPointF(102, altura), kPen);
            b.addLine(QPointF(447, 0), QPointF(447, altura), kPen);
            if (tipo == BandKind::PageHeader)
                alturaTopoPagina1 += altura;
            else
                alturaRodapePagina1 += altura;
        }
    }

    void divisao(BandKind tipo)
    {
        // Montar calls this after a stub at the top but before one at the bottom, so the cutting
        // line lies between stub and document either way. On a continuous form the line isn't
        // drawn, yet the band stays: its 16 pixels keep the blocks around it in position.
        Band& b = r.addBand(tipo, 16);
        b.alignToBottom = tipo == BandKind::PageFooter;
        primeiraPagina(b);
        if (!c.FormularioContinuo)
            b.addLine(QPointF(0, 6), QPointF(kLargura, 6), Pen{0.3, Qt::black, report::LineStyle::Dotted});
        if (tipo == BandKind::PageHeader)
            alturaTopoPagina1 += 16;
        else
            alturaRodapePagina1 += 16;
    }

    // ---- header block: issuer, DANFE title, number, key, protocol, registrations ---------------
    void emitente()
    {
        // The upper frames of 117, one row of h, one of h + 1 and a gap of 2: with h 30 the band
        // is 180 high. There is no primeiraPagina call here, so unlike the stub this header is not
        // limited to page 1.
        const double altura = 117 + 2 * h + 1 + 2;
        Band& b = r.addBand(BandKind::PageHeader, altura);
        alturaTopoPagina1 += altura;
        const bool continuo = c.FormularioContinuo;

        // Issuer frame.
        if (!continuo) {
            b.addRect(QRectF(0, 0, 273, 117), Qt::transparent, kPen);
            b.addText(QRectF(3, 1, 268, 10), QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), F.legenda());
        }
        emitenteConteudo(b, continuo);

        // Middle area.
        if (!continuo) {
            b.addRect(QRectF(272, 0, 158, 117), Qt::transparent, kPen);
            b.addText(QRectF(272, 2, 158, 26), QStringLiteral("DANFE"), F.fixo(19, true, kCentro));
            b.addText(QRectF(272, 28, 158, 12), QStringLiteral("DOCUMENTO AUXILIAR DA"), encolhe(F.fixo(9, true, kCentro)));
            b.addText(QRectF(272, 40, 158, 12), QStringLiteral("NOTA FISCAL ELETRÔNICA"), encolhe(F.fixo(9, true, kCentro)));
            b.addText(QRectF(282, 54, 100, 15), QStringLiteral("0 - ENTRADA"), F.fixo(11));
            b.addText(QRectF(282, 68, 100, 15), QStringLiteral("1 - SAÍDA"), F.fixo(11));
            b.addRect(QRectF(390, 56, 25, 25), Qt::transparent, kPen);
        }
        b.addText(QRectF(390, 58, 25, 22), TpNFToStr(nfe.Ide.tpNF), F.fixo(16, true, kCentro));
        // Courier New takes 3 points off, from 13 to 10, and moves the line down by one pixel;
        // encolhe lets a number that is still too wide for the 158 pixels shrink further.
        TextStyle numero = F.fixo(13 - (F.courier() ? 3 : 0), true, kCentro);
        b.addText(QRectF(272, 83 + (F.courier() ? 1 : 0), 158, 17), NumeroDANFe(nfe.Ide.nNF, c.FormatarNumeroDocumento),
                  encolhe(numero));
        b.addText(QRectF(275, 99, 78, 17), SerieDANFe(nfe.Ide.serie), encolhe(F.fixo(13)));
        // Page and total arrive through a callback because the total isn't known while the bands
        // are being built. Each document has its own form and is prepared separately, so both
        // numbers count the pages of this document alone, also within a longer print job.
        b.addPageText(QRectF(355, 98, 73, 18),
                      [](int pagina, int total) {
                          return QStringLiteral("fl. %1/%2").arg(pagina).arg(total);
                      },
                      F.fixo(15, false, kDir));

        // Key frame.
        if (!continuo) {
            b.addRect(QRectF(429, 0, 311, 117), Qt::transparent, kPen);
            b.addLine(QPointF(429, 48), QPointF(740, 48), kPen);
            b.addText(QRectF(432, 49, 200, 10), QStringLiteral("CHAVE DE ACESSO"), F.legenda());
            b.addLine(QPointF(429, 78), QPointF(740, 78), kPen);
        }
        // Narrower than the frame so that the symbol keeps its quiet zones.
        b.addBarcode(QRectF(449, 4, 271, 40), report::BarcodeKind::Code128C, chave);
        TextStyle textoChave = F.fixo(11 - (F.courier() ? 1 : 0), true, kCentro);
        textoChave.shrinkToFit = true;
        b.addText(QRectF(432, 60, 300, 17), toolkit::FormatarChaveAcesso(chave), textoChave);
        // Added after the barcode, whose box spans 4 to 44, so the status text at 10 to 38 lies
        // over it. The alpha of 0xA0, 160 of 255, lets the bars show through the grey.
        if (!status.Status.isEmpty()) {
            TextStyle s = F.fixo(19, true, kCentro);
            s.shrinkToFit = true;
            s.color = QColor(0x80, 0x80, 0x80, 0xA0);
            b.addText(QRectF(430, 10, 309, 28), status.Status, s);
        }
        if (!protocolo.CodigoContingencia.isEmpty()) {
            b.addBarcode(QRectF(512, 81, 144, 33), report::BarcodeKind::Code128C, protocolo.CodigoContingencia);
        } else {
            // A line that is switched off becomes an empty string, which the loop skips without
            // moving y, so the remaining lines close up. With all three on they start at 81, 93
            // and 105, and the last ends at 117, on the lower edge of the frame: a fourth would
            // run into the row below.
            const QStringList consultas{
                protocolo.Consulta1 ? QStringLiteral("Consulta de autenticidade no portal nacional da NF-e") : QString(),
                protocolo.Consulta2 ? QStringLiteral("www.nfe.fazenda.gov.br/portal") : QString(),
                protocolo.Consulta3 ? QStringLiteral("ou no site da Sefaz Autorizadora") : QString()};
            double y = 81;
            for (const QString& linha : consultas) {
                if (linha.isEmpty())
                    continue;
                b.addText(QRectF(430, y, 309, 12), linha, F.fixo(9, false, kCentro));
                y += 12;
            }
        }

        // The two rows under the header.
        const QString legendaProtocolo = status.OcultaProtocolo ? QString() : protocolo.Legenda;
        const QString valorProtocolo = status.OcultaProtocolo ? QString() : protocolo.Valor;
        celula(b, F, 0, 429, 117, h, QStringLiteral("NATUREZA DE OPERAÇÃO"), nfe.Ide.natOp);
        celula(b, F, 429, kLargura, 117, h, legendaProtocolo, valorProtocolo, kCentro);
        // The document holds the digits alone: the DANFE writes the IE by its state's mask, as the
        // register shows it.
        celula(b, F, 0, 247, 117 + h, h + 1, QStringLiteral("INSCRIÇÃO ESTADUAL"),
               toolkit::FormatarIE(nfe.Emit.IE, nfe.Emit.EnderEmit.UF));
        celula(b, F, 247, 493, 117 + h, h + 1, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), nfe.Emit.IEST);
        const QString cnpj = (c.TamanhoLogoHeight != 0 || c.TamanhoLogoWidth != 0)
                                 ? toolkit::FormatarCNPJ(toolkit::SomenteNumeros(nfe.Emit.CNPJCPF))
                                 : FormatarCNPJCPFDANFe(nfe.Emit.CNPJCPF);
        celula(b, F, 493, kLargura, 117 + h, h + 1, QStringLiteral("CNPJ / CPF"), cnpj);
    }

    void emitenteConteudo(Band& b, bool continuo)
    {
        // This rectangle, 4 to 88 across, is the starting place for a logo beside the text; the
        // layouts below replace or move it. On a continuous form the && stops before CarregarLogo,
        // so no file is read, and the method returns before any issuer text is added.
        report::ImageItem& logo = b.addImage(QRectF(4, 14, 84, 84));
        const bool comLogo = !continuo && TDFeReportFortes::CarregarLogo(logo, c);
        const bool dimensionado = c.TamanhoLogoHeight != 0 || c.TamanhoLogoWidth != 0;
        // Wrapped, and shrinking when a long name or address would leave the block.
        TextStyle nome = F.fixo(c.Fonte().TamanhoFonteRazaoSocial, true, kCentro);
        nome.wordWrap = true;
        nome.shrinkToFit = true;
        TextStyle endereco = F.fixo(c.Fonte().TamanhoFonteEndereco > 0 ? c.Fonte().TamanhoFonteEndereco : 7, false, kCentro);
        endereco.wordWrap = true;
        endereco.shrinkToFit = true;
        const double W = 273;
        if (continuo)
            return;

        // Four layouts are possible: a logo with a set size, an expanded logo alone, a logo above
        // the text and a logo beside it. They are tried in that order and the first match wins, so
        // a set size overrides ExpandeLogoMarca.
        if (dimensionado) {
            const double lw = c.TamanhoLogoWidth, lh = c.TamanhoLogoHeight;
            const QString linha = EnderecoEmitenteLinhaDANFe(nfe, c.Site, c.Email);
            nome.autoSize = false;
            logo.fit.center = false;
            if (c.LogoemCima) {
                logo.fit.stretch = true;
                // Each rectangle hangs on the one above it. With a logo 50 high and no offsets the
                // logo ends at 53, the name runs from 56 to 80 and the address from 85 to 114,
                // inside the frame of 117. RecuoLogo and RecuoEmpresa therefore push down
                // everything that follows, too.
                logo.rect = QRectF(W / 2 - int(lw) / 2, 3 + c.RecuoLogo, lw, lh);
                TextItem& n = b.addText(QRectF(2, logo.rect.bottom() + 3 + c.RecuoEmpresa, W - 4, 24),
                                        nfe.Emit.xNome.trimmed(), nome);
                b.addText(QRectF(2, n.rect.bottom() + 5 + c.RecuoEndereco, W - 4, 117 - n.rect.bottom() - 8), linha,
                          endereco);
            } else {
                TextItem& n = b.addText(QRectF(4, 12 + c.RecuoEmpresa, W - 4, 22), nfe.Emit.xNome, nome);
                logo.fit.stretch = true;
                // Here the name goes across the top and ends at 34 without offsets, with logo and
                // address side by side from 39. A logo 60 wide ends at 64, so the address starts
                // at 69 and gets 273 - 64 - 9 = 200 pixels, which leaves 4 free before the frame.
                logo.rect = QRectF(4, n.rect.bottom() + 5 + c.RecuoLogo, lw, lh);
                endereco.align = kEsq;
                b.addText(QRectF(logo.rect.right() + 5, n.rect.bottom() + 5 + c.RecuoEndereco,
                                 W - logo.rect.right() - 9, 117 - n.rect.bottom() - 8),
                          linha, endereco);
            }
            return;
        }

        const QString linhas = EnderecoEmitenteDANFe(nfe, c.Site, c.Email).join(QStringLiteral("\r\n"));
        const QString razao = c.ManterNomeImpresso(nfe.Emit.xNome, nfe.Emit.xFant);
        // The expanded logo takes the whole frame, and the return leaves out name and address.
        // When the logo couldn't be loaded comLogo is false, and control falls to the layouts
        // below, which do print the text.
        if (c.ExpandeLogoMarca && comLogo) {
            logo.rect = QRectF(2, 14, 268, 101);
            TDFeReportFortes::AjustarLogo(logo, c.ExpandeLogoMarcaConfig());
            return;
        }
        if (c.LogoemCima) {
            logo.rect = QRectF(8, 16, 258, 42);
            b.addText(QRectF(8, 58 + c.RecuoEmpresa, 255, 22), razao, nome);
            b.addText(QRectF(8, 80 + c.RecuoEndereco, 255, 25), linhas, endereco);
            return;
        }
        // With a logo the text starts at 92, 4 past the logo's right edge, and is 177 wide;
        // without one it starts at 4 and widens to 265. Either way it ends at 269, 4 short of the
        // frame.
        logo.rect.translate(0, c.RecuoLogo);
        const double x = comLogo ? 92 : 4;
        const double w = W - x - 4;
        b.addText(QRectF(x, 14 + c.RecuoEmpresa, w, 28), razao, nome);
        b.addText(QRectF(x, 44 + c.RecuoEndereco, w, 117 - 15 - 44), linhas, endereco);
    }

    // ---- recipient, pick-up and delivery --------------------------------------------------------
    void titulo(Band& b, const QString& texto) { b.addText(QRectF(1, 0, 600, kTitulo), texto, F.titulo()); }

    void destinatario()
    {
        // The title, three rows, one extra pixel for the last row and a gap of 3: with h 30 the
        // band is 105 high and its frames run from 11 to 102. The gap is what separates this block
        // from the next one.
        Band& b = r.addBand(BandKind::Title, kTitulo + 3 * h + 4);
        titulo(b, QStringLiteral("DESTINATÁRIO / REMETENTE"));
        const TDest& d = nfe.Dest;
        const double y = kTitulo;
        // A foreign identification takes precedence and prints as it stands; only without one is
        // CNPJCPF formatted.
        const QString doc = !d.idEstrangeiro.isEmpty() ? d.idEstrangeiro : FormatarCNPJCPFDANFe(d.CNPJCPF);
        celula(b, F, 0, 522, y, h, QStringLiteral("NOME / RAZÃO SOCIAL"), d.xNome);
        celula(b, F, 522, 647, y, h, QStringLiteral("CNPJ / CPF"), doc, kCentro);
        celula(b, F, 647, kLargura, y, h, QStringLiteral("DATA DA EMISSÃO"), toolkit::TextoDataFiscal(nfe.Ide.dEmi, nfe.Ide.cUF), kCentro);
        const TEnderDest& e = d.EnderDest;
        celula(b, F, 0, 410, y + h, h, QStringLiteral("ENDEREÇO"), LogradouroDANFe(e.xLgr, e.nro, e.xCpl, QStringLiteral(" ")));
        celula(b, F, 410, 574, y + h, h, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro);
        celula(b, F, 574, 647, y + h, h, QStringLiteral("CEP"), FormatarCEPDANFe(e.CEP), kCentro);
        // Converted once for the date box here, and again in horaSaida for the hour box, so that
        // both show the same clock. An invalid date leaves the box blank.
        const QDateTime saida = saidaNoRelogioDaUF();
        celula(b, F, 647, kLargura, y + h, h, QStringLiteral("DATA SAÍDA / ENTRADA"),
               saida.isValid() ? core::formatDate(saida.date()) : QString(), kCentro);
        celula(b, F, 0, 316, y + 2 * h, h + 1, QStringLiteral("MUNICÍPIO"), e.xMun);
        celula(b, F, 316, 473, y + 2 * h, h + 1, QStringLiteral("FONE / FAX"), toolkit::FormatarFone(e.fone));
        celula(b, F, 473, 522, y + 2 * h, h + 1, QStringLiteral("UF"), e.UF, kCentro);
        celula(b, F, 522, 647, y + 2 * h, h + 1, QStringLiteral("INSCRIÇÃO ESTADUAL"), toolkit::FormatarIE(d.IE, e.UF), kCentro);
        celula(b, F, 647, kLargura, y + 2 * h, h + 1, QStringLiteral("HORA DA SAÍDA"), horaSaida(), kCentro);
        alturaTopoPagina1 += b.height;
    }

    QString horaSaida() const
    {
        // Layout 2.00 takes the hour from hSaiEnt, the others from dSaiEnt. Midnight counts as no
        // hour given: 00:00:00 leaves the box blank, while 00:00:01 prints. The version is a
        // floating-point number, so it is compared with a small tolerance and not with ==.
        if (std::abs(nfe.infNFe.Versao - 2.0) < 1e-6)
            return nfe.Ide.hSaiEnt.isValid() && nfe.Ide.hSaiEnt.time() != QTime(0, 0) ? nfe.Ide.hSaiEnt.time().toString(QStringLiteral("hh:mm:ss")) : QString();
        const QDateTime s = saidaNoRelogioDaUF();
        return s.isValid() && s.time() != QTime(0, 0) ? s.time().toString(QStringLiteral("hh:mm:ss")) : QString();
    }

    // The exit date-time on the issuing UF's clock (layout 2.00 keeps date and time apart, unzoned).
    QDateTime saidaNoRelogioDaUF() const
    {
        if (std::abs(nfe.infNFe.Versao - 2.0) < 1e-6)
            return nfe.Ide.dSaiEnt;
        return toolkit::DataHoraFiscalUF(nfe.Ide.dSaiEnt, nfe.Ide.cUF);
    }

    template <class L>
    void local(const L& l, const QString& texto)
    {
        // The street alone decides whether the block exists: with xLgr empty no band is added and
        // no height is counted, even if other fields are filled. As a template the method serves
        // both calls in Montar, for whatever type has these fields.
        if (l.xLgr.isEmpty())
            return;
        Band& b = r.addBand(BandKind::Title, kTitulo + 3 * h + 4);
        titulo(b, texto);
        const double y = kTitulo;
        celula(b, F, 0, 523, y, h, QStringLiteral("NOME / RAZÃO SOCIAL"), l.xNome);
        celula(b, F, 523, 647, y, h, QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(l.CNPJCPF), kCentro);
        celula(b, F, 647, kLargura, y, h, QStringLiteral("INSCRIÇÃO ESTADUAL"), toolkit::FormatarIE(l.IE, l.UF), kCentro);
        celula(b, F, 0, 480, y + h, h, QStringLiteral("ENDEREÇO"), LogradouroDANFe(l.xLgr, l.nro, l.xCpl, QStringLiteral(" - ")));
        celula(b, F, 480, 647, y + h, h, QStringLiteral("BAIRRO / DISTRITO"), l.xBairro);
        celula(b, F, 647, kLargura, y + h, h, QStringLiteral("CEP"), FormatarCEPDANFe(l.CEP), kCentro);
        celula(b, F, 0, 610, y + 2 * h, h + 1, QStringLiteral("MUNICÍPIO"), l.xMun);
        celula(b, F, 610, 647, y + 2 * h, h + 1, QStringLiteral("UF"), l.UF, kCentro);
        celula(b, F, 647, kLargura, y + 2 * h, h + 1, QStringLiteral("TELEFONE / FAX"), toolkit::FormatarFone(l.fone), kCentro);
        alturaTopoPagina1 += b.height;
    }

    // ---- invoice, instalments, payments -----------------------------------------------------------
    void fatura()
    {
        if (!c.ExibeCampoFatura)
            return;
        const TFat& f = nfe.Cobr.Fat;
        QString primeira;
        QString legendaPrimeira = QStringLiteral("PAGAMENTO");
        // Version 4.00 and up, and a document whose version is 0, print the block only for a
        // numbered invoice. Older documents fill the first box from indPag: payment at sight or in
        // instalments prints even without an invoice number, with the four boxes to the right left
        // empty, while OUTROS without a number drops the block.
        if (nfe.infNFe.Versao >= 4.0 || nfe.infNFe.Versao == 0) {
            if (f.nFat.isEmpty())
                return;
            legendaPrimeira.clear();
            primeira = QStringLiteral("DADOS DA FATURA");
        } else {
            switch (nfe.Ide.indPag) {
            case TnfIndicadorPagamento::ipVista: primeira = QStringLiteral("PAGAMENTO A VISTA"); break;
            case TnfIndicadorPagamento::ipPrazo: primeira = QStringLiteral("PAGAMENTO A PRAZO"); break;
            default: primeira = QStringLiteral("OUTROS"); break;
            }
            if (primeira == QLatin1String("OUTROS") && f.nFat.isEmpty())
                return;
        }
        Band& b = r.addBand(BandKind::Title, kTitulo + h + 3);
        titulo(b, QStringLiteral("FATURA"));
        const bool comFat = !f.nFat.isEmpty();
        const double y = kTitulo;
        celula(b, F, 0, 262, y, h + 1, legendaPrimeira, primeira, kEsq, kCinza);
        celula(b, F, 262, 437, y, h + 1, comFat ? QStringLiteral("NÚMERO") : QString(), comFat ? f.nFat : QString());
        celula(b, F, 437, 539, y, h + 1, comFat ? QStringLiteral("VALOR ORIGINAL") : QString(),
               comFat ? dinheiro(f.vOrig) : QString(), kDir);
        celula(b, F, 539, 650, y, h + 1, comFat ? QStringLiteral("VALOR DESCONTO") : QString(),
               comFat ? dinheiro(f.vDesc) : QString(), kDir);
        celula(b, F, 650, kLargura, y, h + 1, comFat ? QStringLiteral("VALOR LÍQUIDO") : QString(),
               comFat ? dinheiro(f.vLiq) : QString(), kDir);
        alturaTopoPagina1 += b.height;
    }

    static double alturaGrade(int n)
    {
        // Four cells to a row, rounded up: 1 to 4 entries give one row and 27 pixels, 5 entries
        // give (5 + 3) / 4 = 2 rows and 40, and 12 give 3 rows and 53. The 13 per extra row has to
        // match the row step that duplicatas and pagamentos use for y.
        if (n <= 0)
            return 14;
        const int linhas = (n + 3) / 4;
        return linhas == 1 ? 27 : 27 + 13 * (linhas - 1);
    }

    void duplicatas()
    {
        // Entries beyond the last cell are cut off here, which keeps the block from growing
        // without limit. dadosAdicionais appends what DuplicatasContinuacaoDANFe returns for the
        // same list.
        const int n = std::min(nfe.Cobr.Dup.Count(), kCelulasDuplicatas);
        if (n == 0 || !c.ExibeCampoDuplicata)
            return;
        const double moldura = alturaGrade(n);
        Band& b = r.addBand(BandKind::Title, moldura + 17);
        titulo(b, QStringLiteral("DUPLICATAS"));
        const double y0 = 14;
        b.addRect(QRectF(0, y0, kLargura, moldura), Qt::transparent, kPen);
        const double colunas[] = {3, 188, 373, 558};
        for (double sep : {185.0, 370.0, 555.0})
            b.addLine(QPointF(sep, y0), QPointF(sep, y0 + moldura), kPen);
        for (double x : colunas) {
            b.addText(QRectF(x, y0 + 1, 66, 10), QStringLiteral("Nº DUPLICATA"), F.legenda());
            b.addText(QRectF(x + 66, y0 + 1, 53, 10), QStringLiteral("VENC."), F.legenda(kDir));
            b.addText(QRectF(x + 119, y0 + 1, 58, 10), QStringLiteral("VALOR"), F.legenda(kDir));
        }
        for (int i = 0; i < n; ++i) {
            const TDupCollectionItem& d = nfe.Cobr.Dup[i];
            // The grid fills row by row, from left to right. The sixth entry, i = 5, goes to
            // column 5 % 4 = 1 at x 188 and to row 5 / 4 = 1 at y 14 + 12 + 13 = 39, inside a
            // frame that ends at 54.
            const double x = colunas[i % 4];
            const double y = y0 + 12 + 13 * (i / 4);
            b.addText(QRectF(x, y, 66, 12), d.nDup, F.campo());
            b.addText(QRectF(x + 66, y, 53, 12), core::formatDate(d.dVenc.date()), F.campo(kDir));
            b.addText(QRectF(x + 119, y, 58, 12), dinheiro(d.vDup), F.campo(kDir));
        }
        alturaTopoPagina1 += b.height;
    }

    void pagamentos()
    {
        const int n = std::min(nfe.pag.Count(), kCelulasPagamentos);
        // The grid prints only with eipQuadro. dadosAdicionais makes the same test before it
        // appends the text of PagamentosContinuacaoDANFe, so the two conditions have to change
        // together.
        if (n == 0 || c.ExibeCampoDePagamento != TnfInformacoesDePagamento::eipQuadro)
            return;
        const double moldura = alturaGrade(n);
        Band& b = r.addBand(BandKind::Title, moldura + 17);
        titulo(b, QStringLiteral("PAGAMENTO"));
        const double y0 = 14;
        b.addRect(QRectF(0, y0, kLargura, moldura), Qt::transparent, kPen);
        const double colunas[] = {5, 192, 377, 562};
        for (double sep : {185.0, 370.0, 555.0})
            b.addLine(QPointF(sep, y0), QPointF(sep, y0 + moldura), kPen);
        for (double x : colunas) {
            b.addText(QRectF(x, y0 + 1, 110, 10), QStringLiteral("DESCRIÇÃO"), F.legenda());
            b.addText(QRectF(x + 110, y0 + 1, 64, 10), QStringLiteral("VALOR"), F.legenda(kDir));
        }
        for (int i = 0; i < n; ++i) {
            const TpagCollectionItem& p = nfe.pag[i];
            const double x = colunas[i % 4];
            const double y = y0 + 12 + 13 * (i / 4);
            b.addText(QRectF(x, y, 110, 12), FormaPagamentoToDescricao(p.tPag, p.xPag), F.campo());
            b.addText(QRectF(x + 110, y, 64, 12), dinheiro(p.vPag), F.campo(kDir));
        }
        alturaTopoPagina1 += b.height;
    }

    // ---- tax totals and transport -----------------------------------------------------------------
    void imposto()
    {
        Band& b = r.addBand(BandKind::Title, kTitulo + 2 * h + 3);
        titulo(b, QStringLiteral("CÁLCULO DO IMPOSTO"));
        const TICMSTot& t = nfe.Total.ICMSTot;
        const double y = kTitulo;
        // The box for the approximate taxes needs both an amount above zero and the mode
        // trbNormal; otherwise the row keeps its four wider boxes.
        const bool tributos = t.vTotTrib > core::Currency() && c.ImprimeTributos == TnfTributos::trbNormal;
        QList<std::pair<QString, QString>> linha1{{QStringLiteral("BASE DE CÁLCULO DO ICMS"), dinheiro(t.vBC)},
                                                  {QStringLiteral("VALOR DO ICMS"), dinheiro(t.vICMS)},
                                                  {QStringLiteral("BASE CÁLC. ICMS SUBST."), dinheiro(t.vBCST)},
                                                  {QStringLiteral("VALOR DO ICMS SUBST."), dinheiro(t.vST)}};
        // There is always one divider more than there are boxes, because box i runs from
        // divisores[i] to divisores[i + 1]: four boxes need five edges, five need six. A box added
        // to the row without a new list would read past the end. Both lists stop at 573, where the
        // fixed last box begins.
        QList<double> divisores{0, 141, 285, 429, 573};
        if (tributos) {
            linha1 << std::pair{QStringLiteral("VALOR APROX. DOS TRIBUTOS"), dinheiro(t.vTotTrib)};
            divisores = {0, 112, 228, 344, 460, 573};
        }
        for (int i = 0; i < linha1.size(); ++i)
            celula(b, F, divisores[i], divisores[i + 1], y, h, linha1[i].first, linha1[i].second, kDir);
        celula(b, F, 573, kLargura, y, h, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), dinheiro(t.vProd), kDir);
        const double y2 = y + h;
        QList<std::pair<QString, QString>> linha2{{QStringLiteral("VALOR DO FRETE"), dinheiro(t.vFrete)},
                                                  {QStringLiteral("VALOR DO SEGURO"), dinheiro(t.vSeg)},
                                                  {QStringLiteral("DESCONTO"), dinheiro(t.vDesc)},
                                                  {QStringLiteral("OUTRAS DESP. ACESS."), dinheiro(t.vOutro)},
                                                  {QStringLiteral("VALOR DO IPI"), dinheiro(t.vIPI)}};
        QList<double> divisores2{0, 112, 228, 344, 460, 573};
        // A return's IPI is the returned one (vIPIDevol): its own box, so the boxes add up to the total.
        if (t.vIPIDevol > core::Currency()) {
            linha2 << std::pair{QStringLiteral("V. IPI DEVOLVIDO"), dinheiro(t.vIPIDevol)};
            // Six boxes with seven edges, squeezed into the same 573 pixels, so the total of the
            // note stays right under the total of the products.
            divisores2 = {0, 96, 192, 288, 384, 478, 573};
        }
        for (int i = 0; i < linha2.size(); ++i)
            celula(b, F, divisores2[i], divisores2[i + 1], y2, h + 1, linha2[i].first, linha2[i].second, kDir);
        celula(b, F, 573, kLargura, y2, h + 1, QStringLiteral("VALOR TOTAL DA NOTA"), dinheiro(t.vNF), kDir, kCinza);
        alturaTopoPagina1 += b.height;
    }

    void transporte()
    {
        const TTransp& tr = nfe.Transp;
        const int volumes = tr.Vol.Count();
        // The first volume fits into the normal row and each further one adds 11 pixels. Three
        // volumes give 22, and with h 30 the band is 126 high. Without volumes the max holds the
        // value at 0, and the row prints with empty frames.
        const double extra = 11.0 * std::max(0, volumes - 1);
        Band& b = r.addBand(BandKind::Title, kTitulo + 3 * h + 1 + extra + 2);
        titulo(b, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
        const double y = kTitulo;
        bool ok = false;
        // A version that doesn't convert leaves ok false, and the freight text is then taken as
        // for layout 4.00.
        const TnfVersaoDF versao = DblToVersaoDF(ok, nfe.infNFe.Versao);
        celula(b, F, 0, 316, y, h, QStringLiteral("RAZÃO SOCIAL"), tr.Transporta.xNome);
        celula(b, F, 316, 424, y, h, QStringLiteral("FRETE POR CONTA"),
               ModFreteToDesStr(tr.modFrete, ok ? versao : TnfVersaoDF::ve400));
        celula(b, F, 424, 501, y, h, QStringLiteral("CÓDIGO ANTT"), tr.veicTransp.RNTC);
        celula(b, F, 501, 581, y, h, QStringLiteral("PLACA DO VEÍCULO"), tr.veicTransp.placa);
        celula(b, F, 581, 614, y, h, QStringLiteral("UF"), tr.veicTransp.UF, kCentro);
        celula(b, F, 614, kLargura, y, h, QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(tr.Transporta.CNPJCPF), kCentro);
        celula(b, F, 0, 380, y + h, h, QStringLiteral("ENDEREÇO"), tr.Transporta.xEnder);
        celula(b, F, 380, 581, y + h, h, QStringLiteral("MUNICÍPIO"), tr.Transporta.xMun);
        celula(b, F, 581, 614, y + h, h, QStringLiteral("UF"), tr.Transporta.UF, kCentro);
        celula(b, F, 614, kLargura, y + h, h, QStringLiteral("INSCRIÇÃO ESTADUAL"),
               toolkit::FormatarIE(tr.Transporta.IE, tr.Transporta.UF), kCentro);
        const double y3 = y + 2 * h;
        const double alto = h + 1 + extra;
        struct Coluna { double x0, x1; const char* legenda; Qt::Alignment al; };
        const Coluna colunas[] = {{0, 91, "QUANTIDADE", kDir},        {91, 226, "ESPÉCIE", kEsq},
                                  {226, 356, "MARCA", kEsq},          {356, 487, "NUMERAÇÃO", kEsq},
                                  {487, 614, "PESO BRUTO (Kg)", kDir}, {614, 740, "PESO LÍQUIDO (Kg)", kDir}};
        // celula would place one value at the bottom of a frame. These frames stretch over all
        // volumes, so frame and caption are drawn once per column here and the values follow line
        // by line.
        for (const Coluna& k : colunas) {
            b.addRect(QRectF(k.x0, y3, k.x1 - k.x0, alto), Qt::transparent, kPen);
            b.addText(QRectF(k.x0 + 3, y3 + 1, k.x1 - k.x0 - 5, 10), QString::fromUtf8(k.legenda), F.legenda());
        }
        const auto peso = [](const core::Currency& p) {
            // A weight of zero prints as a blank, not as 0.000; a volume count of zero is left
            // blank in the same way.
            return p > core::Currency() ? core::formatMask(p.toDouble(), QStringLiteral(",0.000")) : QString();
        };
        for (int v = 0; v < volumes; ++v) {
            const TVolCollectionItem& vol = tr.Vol[v];
            // Listed in the order of colunas, since the loop below uses one index for both: a
            // column added to one has to be added to the other, and to the limit of 6.
            const QString valores[] = {vol.qVol > 0 ? QString::number(vol.qVol) : QString(), vol.esp, vol.marca,
                                       vol.nVol, peso(vol.pesoB), peso(vol.pesoL)};
            // The first line sits where celula would put its value, the next ones 11 apart. With h
            // 30 and three volumes the last line runs from y3 + 39 to y3 + 51, inside the frame of
            // 53.
            const double yv = y3 + h - 13 + 11.0 * v;
            for (int k = 0; k < 6; ++k) {
                double largura = colunas[k].x1 - colunas[k].x0 - 8;
                if (colunas[k].al & Qt::AlignLeft)
                    largura -= F.aux;
                b.addText(QRectF(colunas[k].x0 + 4, yv, largura, 12), valores[k], F.campo(colunas[k].al));
            }
        }
        alturaTopoPagina1 += b.height;
    }

    // ---- banners, items heading and items ---------------------------------------------------------
    void faixas()
    {
        Band& faixa = r.addBand(BandKind::ColumnHeader, 30);
        // Both banners are added in every case and only hidden when there is nothing to show; a
        // hidden one must not count in the height total. They are column headers like the items
        // heading, have no page test, and are added first, so they stand above it.
        faixa.visible = !status.Faixa.isEmpty();
        TextStyle s = F.fixo(16, true, Qt::AlignCenter);
        s.fill = kCinzaFaixa;
        faixa.addText(QRectF(0, 3, kLargura, 24), status.Faixa, s);
        if (faixa.visible)
            alturaTopoPagina1 += 30;

        Band& cont = r.addBand(BandKind::ColumnHeader, 36);
        cont.visible = protocolo.FaixaContingencia;
        cont.addRect(QRectF(0, 2, kLargura, 32), Qt::transparent, kPen);
        cont.addText(QRectF(2, 4, 736, 14), protocolo.TextoFaixa, F.fixo(10, true, kCentro));
        cont.addText(QRectF(2, 19, 736, 12), protocolo.LinhaContingencia, F.fixo(8, false, kCentro));
        if (cont.visible)
            alturaTopoPagina1 += 36;
    }

    void itens()
    {
        const TColunasItensDANFe k =
            ColunasItensDANFe(c.LarguraCodProd, c.ManterColunaDesconto(c.CalcularValorDescontoTotal(nfe)));
        // Simples Nacional and MEI issuers share the CSOSN heading. The row callback passes the
        // same CRT to ManterCst, so the heading and the code printed under it rest on one field.
        const bool simples = nfe.Emit.CRT == TnfCRT::crtSimplesNacional || nfe.Emit.CRT == TnfCRT::crtMEI;

        // Columns: left edge and width of each field; dividers between them.
        struct Col { double x, w; QString titulo; Qt::Alignment al; };
        const double xDivCodigo = k.LarguraCodigo + 2;
        // The order is a contract: the row callback fills the fields by the same index, and the
        // description has to stay at index 1. Each column ends where the next begins. With a
        // LarguraCodigo of 54 the first divider stands at 56 and the description column takes the
        // 187 pixels up to 243.
        QList<Col> cols{
            {0, double(k.LarguraCodigo + 2), k.TituloCodigo, kEsq},
            {xDivCodigo, 243 - xDivCodigo, k.TituloDescricao, kEsq},
            {243, 39, QStringLiteral("NCM/SH"), kCentro},
            {282, 25, simples ? QStringLiteral("CSOSN\n/ CST") : QStringLiteral("CST"), kCentro},
            {307, 23, QStringLiteral("CFOP"), kCentro},
            {330, 29, QStringLiteral("UNID."), kCentro},
            {double(k.XQuant), double(k.XVUnit - k.XQuant), k.TituloQuant, kDir},
            {double(k.XVUnit), double(k.XVTotal - k.XVUnit), k.TituloVUnit, kDir},
            {double(k.XVTotal), double(k.ComDesconto ? k.XDesc - k.XVTotal : 554 - k.XVTotal), k.TituloVTotal, kDir}};
        // With the discount shown, the total column ends at XDesc and not at 554. The discount
        // column is 46 wide, so XDesc has to be 508 for it to meet the next column.
        if (k.ComDesconto)
            cols << Col{double(k.XDesc), 46, QStringLiteral("DESCONTO"), kDir};
        cols << Col{554, 55, QStringLiteral("BASE CÁLC.\nICMS"), kDir} << Col{609, 41, QStringLiteral("VALOR\nI.C.M.S."), kDir}
             << Col{650, 40, QStringLiteral("VALOR\nI.P.I."), kDir} << Col{690, 24, QStringLiteral("ICMS"), kDir}
             << Col{714, 26, QStringLiteral("IPI"), kDir};

        // Heading (every page).
        Band& cab = r.addBand(BandKind::ColumnHeader, 31);
        TextItem* tituloItens = &cab.addText(QRectF(1, 0, 600, kTitulo), QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"), F.titulo());
        const bool comItensLocal = comItens;
        // The callback runs after this method has returned, so it holds a pointer to the title
        // item and a copy of the flag, not references to locals. A document without items keeps
        // the heading on page 1 but drops it on later pages, which then hold only continued text.
        cab.beforePrint = [tituloItens, comItensLocal](Band& band, BandContext& ctx) {
            tituloItens->text = ctx.page == 1 ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                                             : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS");
            band.visible = ctx.page == 1 || comItensLocal;
        };
        cab.addRect(QRectF(0, kTitulo, kLargura, 20), kCinza, kPen);
        for (int i = 0; i < cols.size(); ++i) {
            const Col& col = cols[i];
            // The two rate columns from 690 on share the caption ALÍQUOTAS, so their own headings
            // get the lower half, 21 to 31. The divider at 714 starts at 21 too, because of the
            // test col.x > 690, while the one at 690 runs the full height from 11.
            const bool aliquota = col.x >= 690;
            TextStyle s = F.legenda(Qt::AlignHCenter | Qt::AlignVCenter);
            s.font = s.font.withSize(6);
            // Headings with their own line break keep it; the others wrap where the column ends.
            s.wordWrap = i == 0 ? k.LarguraCodigo <= 90 : !col.titulo.contains(QLatin1Char('\n'));
            const double topo = aliquota ? kTitulo + 10 : kTitulo;
            const double alto = aliquota ? 10 : 20;
            cab.addText(QRectF(col.x + 1, topo, col.w - 2, alto), col.titulo, s);
            if (i > 0)
                cab.addLine(QPointF(col.x, col.x > 690 ? kTitulo + 10 : kTitulo), QPointF(col.x, kTitulo + 20), kPen);
        }
        TextStyle aliq = F.legenda(kCentro);
        aliq.font = aliq.font.withSize(6);
        cab.addText(QRectF(690, kTitulo + 1, 50, 9), QStringLiteral("ALÍQUOTAS"), aliq);
        cab.addLine(QPointF(690, kTitulo + 10), QPointF(kLargura, kTitulo + 10), kPen);

        // One row per item, and its additional information.
        const int n = nfe.Det.Count();
        // One record per item. The two detail bands are built once, and their callbacks rewrite
        // the contents for each record.
        report::DetailGroup& grupo = r.addGroup(n);
        const double alturaLinha = c.AlturaLinhaItem();
        Band& linha = grupo.addDetail(alturaLinha);
        report::RectItem* fundo = &linha.addRect(QRectF(0, 0, kLargura, alturaLinha), Qt::transparent);
        QList<TextItem*> campos;
        for (const Col& col : cols)
            campos << &linha.addText(QRectF(col.x + 2, 1, col.w - 4, alturaLinha - 1), QString(), F.item(col.al));
        TextStyle descricao = F.item(kEsq);
        descricao.shrinkToFit = false;
        descricao.wordWrap = true;
        campos[1]->style = descricao;
        // The description ends at 219, well before the divider at 243. The row callback counts the
        // lines with the width of this same rectangle, so the row height follows when the width is
        // changed here.
        campos[1]->rect = QRectF(k.XDescricao, 1, 243 - 24 - k.XDescricao, alturaLinha - 1);
        // These lines are kept because their lower ends have to follow the row height. The loop
        // starts at 1: the left edge of the first column is the outer frame, added below together
        // with the right one.
        QList<report::LineItem*> divisores;
        for (int i = 1; i < cols.size(); ++i)
            divisores << &linha.addLine(QPointF(cols[i].x, 0), QPointF(cols[i].x, alturaLinha), kPen);
        divisores << &linha.addLine(QPointF(0, 0), QPointF(0, alturaLinha), kPen);
        divisores << &linha.addLine(QPointF(kLargura, 0), QPointF(kLargura, alturaLinha), kPen);
        report::LineItem* baixo = &linha.addLine(QPointF(0, alturaLinha), QPointF(kLargura, alturaLinha), kPen);

        const bool comDesconto = k.ComDesconto;
        // Runs before each item row. Texts, lines and fill are shared by all rows, so whatever can
        // differ has to be set on every call, or it would carry over from the row before. The
        // lists are captured by value but hold pointers, which relies on the band keeping its
        // items at fixed addresses.
        linha.beforePrint = [this, campos, divisores, fundo, baixo, comDesconto, alturaLinha](Band& band, BandContext& ctx) {
            TFiscalNFeDANFeRL& comp = c;
            const TNFe& doc = nfe;
            const int i = ctx.record;
            const TDetCollectionItem& det = doc.Det[i];
            const TProd& p = det.Prod;
            const TICMS& icms = det.Imposto.ICMS;
            QString unid = p.uCom, quant = comp.FormatarQuantidade(p.qCom.toDouble(), false),
                    vunit = comp.FormatarValorUnitario(p.vUnCom);
            // The commercial unit, quantity and price are the default. iuTributavel replaces them
            // with the taxable ones. iuComercialETributavel asks the component for texts made from
            // both, but only when the units differ: a product with KG in uCom and uTrib keeps the
            // commercial values alone.
            if (comp.ImprimeValor == TImprimirUnidQtdeValor::iuTributavel) {
                unid = p.uTrib;
                quant = comp.FormatarQuantidade(p.qTrib.toDouble(), false);
                vunit = comp.FormatarValorUnitario(p.vUnTrib);
            } else if (comp.ImprimeValor == TImprimirUnidQtdeValor::iuComercialETributavel && p.uCom != p.uTrib) {
                unid = comp.ManterUnidades(p.uCom, p.uTrib);
                quant = comp.ManterQuantidades(p.qCom.toDouble(), p.qTrib.toDouble());
                vunit = comp.ManterValoresUnitarios(p.vUnCom, p.vUnTrib);
            }
            // Follows the order of cols: nine values, the discount when its column is shown, then
            // five more, so 14 or 15 in all. An item with a service code in cListServ leaves the
            // CST blank, but the blank must still be in the list to keep the later values in their
            // columns.
            QStringList valores{comp.ManterCodigo(p.cEAN, p.cProd),
                                comp.ManterXProd(doc, i),
                                p.NCM,
                                det.Imposto.ISSQN.cListServ.isEmpty()
                                    ? OrigToStr(icms.orig) + comp.ManterCst(doc.Emit.CRT, icms.CSOSN, icms.CST)
                                    : QString(),
                                p.CFOP,
                                unid,
                                quant,
                                vunit,
                                dinheiro(p.vProd)};
            if (comDesconto)
                valores << dinheiro(p.vDesc);
            valores << dinheiro(icms.vBC) << dinheiro(icms.vICMS) << dinheiro(det.Imposto.IPI.vIPI)
                    << dinheiro(icms.pICMS) << dinheiro(det.Imposto.IPI.pIPI);
            for (int j = 0; j < campos.size() && j < valores.size(); ++j)
                campos[j]->text = valores[j];
            const report::FontSpec& fd = campos[1]->style.font;
            // A description of one line keeps the set height. Longer ones are rounded up with 2
            // pixels to spare: at a line height of 12.4 pixels three lines take 37.2, which
            // becomes 38 + 2 = 40. The max keeps a wrapped row from getting lower than a plain
            // one.
            const int linhas = report::lineCount(valores[1], fd, mm(campos[1]->rect.width()));
            const double alto =
                linhas <= 1 ? alturaLinha : std::max(alturaLinha, std::ceil(linhas * px(report::lineHeight(fd))) + 2);
            band.height = alto;
            fundo->rect.setHeight(alto);
            // i counts from 0, so the grey falls on the second, fourth and further even rows. The
            // others are set back to transparent, as the rectangle still has the fill of the row
            // before.
            fundo->fill = comp.AlternaCoresProdutos && i % 2 == 1 ? kCinza : QColor(Qt::transparent);
            // The vertical lines start at 0, so only their lower ends move; the bottom line has to
            // move at both ends to stay level.
            for (report::LineItem* d : divisores)
                d->to.setY(alto);
            baixo->from.setY(alto);
            baixo->to.setY(alto);
        };

        Band& infAd = grupo.addDetail(14);
        TextStyle sInf = F.item(kEsq);
        sInf.shrinkToFit = false;
        sInf.wordWrap = true;
        TextItem* textoInf = &infAd.addText(QRectF(3, 1, 734, 12), QString(), sInf);
        QList<report::LineItem*> bordas{&infAd.addLine(QPointF(0, 0), QPointF(0, 14), kPen),
                                        &infAd.addLine(QPointF(kLargura, 0), QPointF(kLargura, 14), kPen)};
        report::LineItem* e3 = &infAd.addLine(QPointF(0, 14), QPointF(kLargura, 14), kPen);
        infAd.beforePrint = [this, textoInf, bordas, e3](Band& band, BandContext& ctx) {
            QString texto = nfe.Det[ctx.record].infAdProd.trimmed();
            texto.replace(c.CaractereQuebraDeLinha(), QStringLiteral("\r\n"));
            // Set for every record, so a band hidden for an item without text comes back for the
            // next one that has some. With any mode other than infSeparadamente this band stays
            // hidden for all items.
            band.visible = !texto.isEmpty() && c.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente;
            textoInf->text = texto;
            // Measured with the same width of 734 as the text box, so the wrapping agrees. A text
            // 25.3 high gives 26 + 2 = 28, and a single short line stays at 14. Borders and bottom
            // line then follow, as in the item row.
            const double alto = std::max(14.0, std::ceil(alturaTexto(texto, textoInf->style, 734)) + 2);
            band.height = alto;
            for (report::LineItem* e : bordas)
                e->to.setY(alto);
            e3->from.setY(alto);
            e3->to.setY(alto);
        };
    }

    // ---- ISSQN, additional data and its continuation ----------------------------------------------
    void issqn()
    {
        const TISSQNtot& t = nfe.Total.ISSQNtot;
        // The block prints when the component asks for it, or when the service totals add up to
        // more than zero and the issuer has a municipal registration. Amounts without a
        // registration are not enough.
        const bool mostra = c.ExibeDadosISSQN ||
                            ((t.vServ + t.vBC + t.vISS) > core::Currency() && !nfe.Emit.IM.trimmed().isEmpty());
        if (!mostra)
            return;
        Band& b = r.addBand(BandKind::PageFooter, kTitulo + h + 3);
        b.alignToBottom = true;
        primeiraPagina(b);
        titulo(b, QStringLiteral("CÁLCULO DO ISSQN"));
        celula(b, F, 0, 185, kTitulo, h + 1, QStringLiteral("INSCRIÇÃO MUNICIPAL"), nfe.Emit.IM);
        celula(b, F, 185, 370, kTitulo, h + 1, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), dinheiro(t.vServ), kDir);
        celula(b, F, 370, 555, kTitulo, h + 1, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), dinheiro(t.vBC), kDir);
        celula(b, F, 555, kLargura, kTitulo, h + 1, QStringLiteral("VALOR DO ISSQN"), dinheiro(t.vISS), kDir);
        alturaRodapePagina1 += b.height;
    }

    // Filled by dadosAdicionais and read by continuacaoBanda. It stays empty when the box is
    // allowed to expand.
    QString continuacao; // the complementary text after the box

    void dadosAdicionais()
    {
        QString texto = c.ManterInformacoesDadosAdicionais(nfe);
        // Instalments and payments are appended to the text before it is split, so they count
        // towards the space in the box and may end up in the continuation. The line break goes in
        // only between two texts: an empty text, or one that already ends in a newline, gets none.
        for (const QString& mais : {DuplicatasContinuacaoDANFe(nfe.Cobr),
                                    c.ExibeCampoDePagamento == TnfInformacoesDePagamento::eipQuadro
                                        ? PagamentosContinuacaoDANFe(nfe.pag)
                                        : QString()})
            if (!mais.isEmpty())
                texto += (texto.isEmpty() || texto.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\r\n")) + mais;

        const TextStyle memo = F.complementar();
        const double larguraMemo = 458, alturaMemo = 120;
        QString caixa = texto;
        // The memo starts 11 under the top of the box and is 12 lower than the box, so 132 leaves
        // exactly the 120 of alturaMemo. If one of the two numbers changes, the other has to
        // follow, or the split would no longer match the space drawn.
        double alturaCaixa = 132;
        if (!c.ExpandirDadosAdicionaisAuto) {
            // The test DividirTextoDANFe uses to find how much text still fits; what doesn't goes
            // to continuacao. The 0.01 absorbs the rounding of the conversion between millimetres
            // and pixels, so a text of exactly 120 isn't turned away.
            const auto cabe = [&](const QString& t) { return alturaTexto(t, memo, larguraMemo) <= alturaMemo + 0.01; };
            const auto partes = DividirTextoDANFe(texto, cabe);
            caixa = partes.first;
            continuacao = partes.second;
        } else {
            // In this mode the box grows and nothing is split. A text 200.4 high gives 201 + 14 =
            // 215, of which the memo gets 203, and the band becomes 11 + 215 + 16 = 242. Short
            // texts keep the box at 132.
            alturaCaixa = std::max(alturaCaixa, std::ceil(alturaTexto(texto, memo, larguraMemo)) + 14);
        }

        const double alturaBanda = kTitulo + alturaCaixa + 16;
        Band& b = r.addBand(BandKind::PageFooter, alturaBanda);
        b.alignToBottom = true;
        primeiraPagina(b);
        titulo(b, QStringLiteral("DADOS ADICIONAIS"));
        const double y = kTitulo;
        b.addRect(QRectF(0, y, 468, alturaCaixa), Qt::transparent, kPen);
        b.addRect(QRectF(468, y, 272, alturaCaixa), Qt::transparent, kPen);
        b.addText(QRectF(3, y + 1, 300, 10), QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), F.legenda());
        b.addText(QRectF(471, y + 1, 200, 10), QStringLiteral("RESERVADO AO FISCO"), F.legenda());
        TextStyle sMemo = memo;
        sMemo.grow = c.ExpandirDadosAdicionaisAuto;
        b.addText(QRectF(5, y + 11, larguraMemo, alturaCaixa - 12), caixa, sMemo);
        b.addText(QRectF(473, y + 11, 261, alturaCaixa - 12), nfe.procNFe.xMsg, memo);

        QString aviso;
        if (nfe.Ide.tpAmb == TFiscalTipoAmbiente::taHomologacao)
            aviso = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL");
        // A notice from the document's status replaces the one for the test environment; the two
        // are not printed together.
        if (!status.Aviso.isEmpty())
            aviso = status.Aviso;
        if (!aviso.isEmpty()) {
            TextStyle s = F.fixo(12, true, Qt::AlignCenter);
            s.wordWrap = true;
            s.color = QColor(0x60, 0x60, 0x60);
            b.addText(QRectF(20, y + 40, 428, 50), aviso, s);
        }
        const double yRodape = y + alturaCaixa + 2;
        // The time is read when the form is assembled, not when the page is printed. Without a
        // Usuario the whole line is left out, the time included.
        if (!c.Usuario.isEmpty())
            b.addText(QRectF(0, yRodape, 420, 11),
                      QStringLiteral("DATA / HORA DA IMPRESSÃO: ") +
                          QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                          QStringLiteral(" - ") + c.Usuario,
                      F.fixo(6));
        if (!c.Sistema.isEmpty())
            b.addText(QRectF(420, yRodape, 320, 11), c.Sistema, F.fixo(6, false, kDir));
        alturaRodapePagina1 += alturaBanda;
    }

    void continuacaoBanda()
    {
        TextStyle memo = F.complementar();
        // Measured at the width the text is drawn with below. A text 50.2 high gives 51 + 2 = 53,
        // so the frame is 57 and the band 70 high. With nothing to continue the height is 0 and
        // the band is hidden.
        const double alturaMemo = continuacao.isEmpty() ? 0 : std::ceil(alturaTexto(continuacao, memo, 734)) + 2;
        Band& b = r.addBand(BandKind::Summary, kTitulo + alturaMemo + 6);
        b.visible = !continuacao.isEmpty();
        titulo(b, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
        b.addRect(QRectF(0, kTitulo, kLargura, alturaMemo + 4), Qt::transparent, kPen);
        b.addText(QRectF(3, kTitulo + 2, 734, alturaMemo), continuacao, memo);
        const bool primeiraPermitida = c.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina;
        // Unless the component allows the continuation on page 1, a summary that would land there
        // asks for a new page first. On later pages it prints where the items end.
        b.beforePrint = [primeiraPermitida](Band&, BandContext& ctx) {
            if (ctx.page == 1 && !primeiraPermitida)
                ctx.newPage = true;
        };
    }

    // ---- watermark -----------------------------------------------------------------------------
    void marcaDagua()
    {
        const QString arquivo = c.MarcadAgua.trimmed();
        // An empty path or a file that isn't there means a DANFE without watermark, not an error.
        if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
            return;
        Band& b = r.addBand(BandKind::Overlay, 0);
        report::ImageItem* img = &b.addImage(QRectF(0, 0, 327, 234));
        if (!img->loadFile(arquivo))
            return;
        // The paper less its margins, turned from millimetres into design pixels, since the two
        // height totals are kept in pixels.
        const double alturaPagina = (r.paper.height() - r.margins.top - r.margins.bottom) / report::kMmPerDesignPixel;
        // Copied into the callback as plain numbers, so both totals have to be final by now: a
        // block added after this call would not be counted.
        const double topo1 = alturaTopoPagina1;
        const double fundo1 = alturaPagina - alturaRodapePagina1;
        const bool itens = comItens;
        b.beforePrint = [img, topo1, fundo1, itens](Band& band, BandContext& ctx) {
            // On page 1 the image is centred in the space between the upper blocks and the footer.
            // With 500 above, 200 below and a page of 1080 the space runs from 500 to 880, and y
            // is 500 + 190 - 117 = 573. Later pages lack most of those blocks, so a fixed 300 is
            // used there, and the image shows only if the document has items.
            double y = int(topo1 + (fundo1 - topo1) / 2 - 234 / 2);
            if (ctx.page > 1) {
                band.visible = itens;
                y = 300;
            }
            // Whole-number division: 370 - 163 = 207 from the left, which centres the 327 wide
            // image to within a pixel.
            img->rect.moveTo(740 / 2 - 327 / 2, y);
        };
    }
};

TfrlDANFeRLRetrato::TfrlDANFeRLRetrato(TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRL(ADANFe, ANFe) {}

TfrlDANFeRLRetrato::~TfrlDANFeRLRetrato() = default;

void TfrlDANFeRLRetrato::Montar(report::Report& r)
{
    // The margins have to be set before marcaDagua, which subtracts them from the paper height.
    TDFeReportFortes::AjustarMargem(r, fpDANFe);
    r.title = toolkit::SomenteNumeros(fpNFe.infNFe.ID);
    fpQuantItens = fpNFe.Det.Count();
    // The assembly reads the document while the report is laid out: it lives with the form.
    FMontagem = std::make_unique<Montagem>(fpDANFe, fpNFe, r, fpAuxDiferencaPDF);
    Montagem& m = *FMontagem;

    // Any position other than prRodape puts the stub at the top. The choice has to be made before
    // the first band is added, as a stub at the top goes in ahead of the issuer's header.
    const bool canhotoNoTopo = fpDANFe.PosCanhoto != TPosRecibo::prRodape;
    if (canhotoNoTopo) {
        m.canhoto(BandKind::PageHeader);
        m.divisao(BandKind::PageHeader);
    }
    // The calls follow the order of the blocks on the page. Those that don't apply to the document
    // return without adding a band, so no conditions are needed here.
    m.emitente();
    m.destinatario();
    m.local(fpNFe.Retirada, QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"));
    m.local(fpNFe.Entrega, QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"));
    m.fatura();
    m.duplicatas();
    m.pagamentos();
    m.imposto();
    m.transporte();
    m.faixas();
    m.itens();
    m.issqn();
    m.dadosAdicionais();
    // For the foot of the page the order is turned round, cutting line first and stub second, and
    // both come after the ISSQN and additional data bands.
    if (!canhotoNoTopo) {
        m.divisao(BandKind::PageFooter);
        m.canhoto(BandKind::PageFooter);
    }
    // Needs the remainder that dadosAdicionais has stored; called earlier, it would find the text
    // empty and build a hidden band.
    m.continuacaoBanda();
    m.marcaDagua();
}

} // namespace tolv::fiscal
