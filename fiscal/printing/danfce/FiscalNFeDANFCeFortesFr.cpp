/*
 * Lays out the two reports of the roll printout, the sale and the cancellation, from one document
 * and the component's options. The helpers at the top turn document fields into texts and place
 * them in bands; rlVenda and rlCancelamento call them from the top of the paper to the bottom.
 * Most texts are set while the report is built, but items and payments are filled by beforePrint
 * handlers during preparation, so the component, the document and this object must still exist
 * then. Both methods store their report in FReport, which destroys the one returned before.
 */
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortesFr.h"

#include "fiscal/model/NFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/core/Formats.h"
#include "platform/report/Band.h"
#include "platform/report/Report.h"
#include "platform/toolkit/Cep.h"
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

// Separates the lines of a joined text. Breaks inside one observation are written as a lone "\r"
// instead.
const QString CRLF = QStringLiteral("\r\n");

QString dinheiro(double v, const char* mascara = ",0.00")
{
    return core::formatMask(v, QString::fromLatin1(mascara));
}

QString zeros(int n, int k)
{
    // Pads but does not cut: zeros(7, 3) gives "007" and zeros(1234, 3) gives "1234".
    return QStringLiteral("%1").arg(n, k, 10, QLatin1Char('0'));
}

// A fiscal date-time as the clock of the issuing UF shows it.
QString dataHora(const QDateTime& d, int cUF)
{
    return toolkit::TextoDataHoraFiscal(d, cUF);
}

// Wrapping and growing are both on, which lets callers place a text in a box 1 unit high and have
// it take the height it needs. Styles that must stay on one line turn wordWrap off afterwards.
TextStyle estilo(const QString& familia, double tamanho, bool negrito = false,
                 Qt::Alignment alinhamento = Qt::AlignHCenter | Qt::AlignTop)
{
    TextStyle s;
    s.font = report::font(familia, tamanho, negrito);
    s.align = alinhamento;
    s.wordWrap = true;
    s.grow = true;
    return s;
}

TextStyle arial(double tamanho, bool negrito = false, Qt::Alignment alinhamento = Qt::AlignHCenter | Qt::AlignTop)
{
    return estilo(QStringLiteral("Arial"), tamanho, negrito, alinhamento);
}

// A band of one text across the width, growing with it; hidden when the text is blank.
TextItem& texto(Band& banda, double largura, const QString& conteudo, const TextStyle& s)
{
    banda.grows = true;
    TextItem& t = banda.addText(QRectF(0, 0, largura, banda.height), conteudo, s);
    // Visibility is settled here, while the report is built. Callers can therefore pass an
    // optional text without testing it, but a text that includes a fixed heading keeps its band
    // visible.
    banda.visible = !conteudo.trimmed().isEmpty();
    return t;
}

// A band of a label at the left and a value at the right.
void rotuloValor(Band& banda, double largura, const QString& rotulo, const QString& valor, const report::FontSpec& fonte)
{
    TextStyle esquerda;
    esquerda.font = fonte;
    TextStyle direita = esquerda;
    direita.align = Qt::AlignRight | Qt::AlignTop;
    // The label takes 65% of the width and the value 35%. The band is not told to grow, so the
    // caller has to give it the height of a line in the same font.
    banda.addText(QRectF(0, 0, largura * 0.65, banda.height), rotulo, esquerda);
    banda.addText(QRectF(largura * 0.65, 0, largura * 0.35, banda.height), valor, direita);
}

// The consultation address at (0, y) across the width: its font shrinks to fit one line, down to
// 5 points; an address still wider than the paper wraps, so none of it is lost at the edges.
// Returns the height it takes, in band units.
double enderecoNaLargura(Band& banda, double largura, double y, double px, const QString& endereco, TextStyle s)
{
    TextItem& memo = banda.addText(QRectF(0, y, largura, 1), endereco, s);
    // The shrinking changes the font inside memo, not the one in s, so the height below has to be
    // measured with memo.style.font. The factor px turns band units into the unit of the text
    // measures, and dividing by it turns the result back.
    TDFeReportFortes::DiminuirFonteSeNecessario(memo, 5, px);
    return report::breakLines(endereco, memo.style.font, largura * px).size() * report::lineHeight(memo.style.font) / px;
}

// Blank lines are dropped, so callers can list optional parts in a fixed order without leaving
// gaps on the paper. Kept lines are not trimmed.
QString juntarLinhas(const QStringList& linhas)
{
    QStringList cheias;
    for (const QString& l : linhas)
        if (!l.trimmed().isEmpty())
            cheias << l;
    return cheias.join(CRLF);
}

QString chaveDe(const TNFe& nfe)
{
    // Leaves the digits alone, so the letters "NFe" in front of an Id do not reach the key or the
    // file name.
    return toolkit::SomenteNumeros(nfe.infNFe.ID);
}

bool homologacao(const TNFe& nfe)
{
    return nfe.Ide.tpAmb == TFiscalTipoAmbiente::taHomologacao;
}

bool emContingenciaSemProtocolo(const TNFe& nfe)
{
    // A contingency document stops counting here as soon as it has a protocol, and the pending
    // notices of the sale report go with it.
    return nfe.Ide.tpEmis != TFiscalTipoEmissao::teNormal && nfe.procNFe.nProt.trimmed().isEmpty();
}

// The issuer's address on one line.
QString enderecoEmitente(const TNFe& nfe)
{
    const TenderEmit& e = nfe.Emit.EnderEmit;
    QString s = e.xLgr;
    // Adds the separator only together with a value, so a missing complement or district leaves no
    // stray sign: street "Rua A", number "10" and town "Recife" give "Rua A, 10 - Recife".
    const auto parte = [&s](const QString& prefixo, const QString& valor) {
        if (!valor.isEmpty())
            s += prefixo + valor;
    };
    parte(QStringLiteral(", "), e.nro);
    parte(QStringLiteral(" "), e.xCpl);
    parte(QStringLiteral(" "), e.xBairro);
    parte(QStringLiteral(" - "), e.xMun);
    parte(QStringLiteral(" - "), e.UF);
    if (e.CEP > 0)
        s += QLatin1Char(' ') + toolkit::FormatarCEP(e.CEP);
    if (!e.fone.isEmpty())
        s += QStringLiteral(" Fone: ") + toolkit::FormatarFone(e.fone);
    // The state registration is formatted by state, which is why the UF of the address goes along
    // with it.
    if (!nfe.Emit.IE.isEmpty())
        s += QStringLiteral(" I.E.: ") + toolkit::FormatarIE(nfe.Emit.IE, e.UF);
    return s;
}

QString enderecoDestinatario(const TNFe& nfe)
{
    const TEnderDest& e = nfe.Dest.EnderDest;
    // The outer trim turns an address with all parts missing into an empty text, which
    // juntarLinhas then drops. Without it the joining spaces alone would remain.
    return (e.xLgr.trimmed() + QLatin1Char(' ') + e.nro.trimmed() + QLatin1Char(' ') + e.xCpl.trimmed() +
            QLatin1Char(' ') + e.xBairro.trimmed() + QLatin1Char(' ') + e.xMun.trimmed())
        .trimmed();
}

// A foreign id comes before the CNPJ or CPF. identificado is set on every path, and it is false
// only for the text that names nobody, so the caller knows whether a name belongs beside it.
QString documentoConsumidor(const TNFe& nfe, bool& identificado)
{
    identificado = true;
    if (!nfe.Dest.idEstrangeiro.trimmed().isEmpty())
        return QStringLiteral("CONSUMIDOR Id. Estrangeiro: ") + nfe.Dest.idEstrangeiro;
    const QString doc = nfe.Dest.CNPJCPF.trimmed();
    if (!doc.isEmpty()) {
        const TFiscalNFeDANFCEClass::TDocumentoConsumidor d = TFiscalNFeDANFCEClass::DocumentoConsumidor(doc);
        return QStringLiteral("CONSUMIDOR ") + d.Tipo + QStringLiteral(": ") + d.Numero;
    }
    identificado = false;
    return QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
}

QString numeroDocumento(const TFiscalNFeDANFCeFortes& c, const TNFe& nfe)
{
    // With the option on, number 1234 prints as "000001234"; otherwise it prints as "1234".
    return c.FormatarNumeroDocumento ? zeros(nfe.Ide.nNF, 9) : QString::number(nfe.Ide.nNF);
}

// The text stored in the document wins over one computed by the component. Without a stored text
// and without a component the result is empty, and qrCode then draws nothing.
QString textoQRCode(TFiscalNFeDANFCeFortes& c, const TNFe& nfe)
{
    if (!nfe.infNFeSupl.qrCode.trimmed().isEmpty())
        return nfe.infNFeSupl.qrCode.trimmed();
    if (TFiscalNFe* componente = c.FiscalNFe())
        return componente->GetURLQRCode(nfe);
    return {};
}

QString enderecoConsulta(TFiscalNFeDANFCeFortes& c, const TNFe& nfe)
{
    // The same order as for the QR code: the address kept in the document first, then the one the
    // component gives for the state, environment and layout version.
    if (!nfe.infNFeSupl.urlChave.trimmed().isEmpty())
        return nfe.infNFeSupl.urlChave.trimmed();
    if (TFiscalNFe* componente = c.FiscalNFe())
        return componente->GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.infNFe.Versao);
    return {};
}

// The QR code of the text in a box of the band, when there is a text.
void qrCode(Band& banda, const QRectF& caixa, const QString& conteudo)
{
    if (!conteudo.isEmpty())
        banda.addBarcode(caixa, report::BarcodeKind::QrCode, conteudo);
}

QString textoTributos(const TFiscalNFeDANFCeFortes& c, const TNFe& nfe)
{
    if (c.ImprimeTributos == TnfTributos::trbNenhum)
        return {};
    // The split by government level comes from the component's values, not from the document. When
    // their sum is zero, even trbSeparadamente falls through to the document's single total, and
    // with that at zero too the text is empty and its band hidden.
    const core::Currency soma = c.vTribFed + c.vTribEst + c.vTribMun;
    if (c.ImprimeTributos == TnfTributos::trbSeparadamente && soma > core::Currency())
        return QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ %1 Federal R$ %2 Estadual R$ %3 "
                              "Municipal R$ %4")
            .arg(dinheiro(soma.toDouble()), dinheiro(c.vTribFed.toDouble()), dinheiro(c.vTribEst.toDouble()),
                 dinheiro(c.vTribMun.toDouble()));
    if (nfe.Total.ICMSTot.vTotTrib > core::Currency())
        return QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ %1")
            .arg(dinheiro(nfe.Total.ICMSTot.vTotTrib.toDouble()));
    return {};
}

QString observacoes(const TFiscalNFeDANFCeFortes& c, const TNFe& nfe)
{
    // Within observations the component's line-break mark becomes a real break. The replacement
    // works on a copy, so the document keeps its text.
    const QString M = c.CaractereQuebraDeLinha();
    QStringList linhas;
    if (c.ImprimeInfContr)
        for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i)
            linhas << QString(nfe.InfAdic.obsCont[i].xCampo + QStringLiteral(": ") + nfe.InfAdic.obsCont[i].xTexto)
                          .replace(M, QStringLiteral("\r"));
    if (!nfe.InfAdic.infCpl.isEmpty())
        linhas << QString(nfe.InfAdic.infCpl).replace(M, QStringLiteral("\r"));
    const TEntrega& e = nfe.Entrega;
    // The delivery heading depends on the street field alone: without a street neither the name
    // nor the rest of the delivery address is printed.
    if (!e.xLgr.isEmpty()) {
        linhas << QStringLiteral("INFORMAÇÕES SOBRE A ENTREGA");
        if (!e.xNome.isEmpty())
            linhas << e.xNome;
        // A street of blanks passes the test above; its number is then left out, since it would
        // stand there without a street.
        const QString endereco = (e.xLgr.trimmed() + QLatin1Char(' ') + (e.xLgr.trimmed().isEmpty() ? QString() : e.nro) +
                                  QLatin1Char(' ') + e.xCpl + QLatin1Char(' ') + e.xBairro + QLatin1Char(' ') + e.xMun +
                                  QLatin1Char(' ') + e.UF)
                                     .trimmed();
        if (!endereco.isEmpty())
            linhas << endereco;
    }
    return linhas.join(CRLF);
}

QString textoSistema(const TFiscalNFeDANFCeFortes& c)
{
    // A fixed text stands in when Sistema is empty, so the last line of the printout is not blank.
    return c.Sistema.isEmpty() ? QStringLiteral("Tolv ERP Fiscal") : c.Sistema + QString(8, QLatin1Char(' '));
}

// xProd cut or padded to the most characters for which the line stays narrower than the width.
QString descricaoAjustada(const QString& antes, const QString& xProd, const QString& depois, const report::FontSpec& fonte,
                          double larguraMm)
{
    const QString d = xProd.trimmed();
    // Each attempt is one character longer than the last, cut from the name or padded with spaces,
    // and the first whose whole line reaches larguraMm is returned. Padding "Pão" to 10 characters
    // and beyond is what pushes the columns after it to the right. At least 10 characters come
    // back even when the fixed parts already fill the width; if 399 are not enough, the trimmed
    // name is returned unpadded.
    for (int n = 10; n < 400; ++n) {
        const QString tentativa = d.left(n).leftJustified(n, QLatin1Char(' '));
        if (report::textWidth(antes + tentativa + depois, fonte) >= larguraMm)
            return tentativa;
    }
    return d;
}

} // namespace

TFiscalNFeDANFCeFortesFr::TFiscalNFeDANFCeFortesFr(TFiscalNFeDANFCeFortes& AComponente, const TNFe& ANFe)
    : fFiscalNFeDANFCeFortes(AComponente), FNFe(ANFe)
{
}

TFiscalNFeDANFCeFortesFr::~TFiscalNFeDANFCeFortesFr() = default;

// Builds three groups (header, items, payments) and then the closing summary bands. The returned
// reference belongs to this object and is valid until the next call of either report method or
// until the object goes. AResumido drops the column legend and gives the item group no records;
// totals, payments and the closing part stay the same.
report::Report& TFiscalNFeDANFCeFortesFr::rlVenda(bool AResumido)
{
    TFiscalNFeDANFCeFortes& c = fFiscalNFeDANFCeFortes;
    const TNFe& nfe = FNFe;
    FReport = std::make_unique<report::Report>();
    report::Report& r = *FReport;
    r.unit = report::Unit::DesignPixel;
    r.paper = QSizeF(TFiscalNFeDANFCeFortes::LarguraPapelMm(c.LarguraBobina), 400);
    // Paper and margins come before printableWidth(), because W is what the boxes and column
    // widths below are computed from.
    TDFeReportFortes::AjustarMargem(r, c);
    r.unlimitedHeight = c.FormularioContinuo;
    const double W = r.printableWidth();
    // Size of one band unit in the unit of the text measures: widths are multiplied by it before
    // measuring, and measured heights are divided by it before they are used as positions.
    const double px = r.unitSize();
    const bool lateral = c.ImprimeQRCodeLateral;

    // ---- header block ----------------------------------------------------------------------------
    report::DetailGroup& cabecalho = r.addGroup(1);
    // The logo is loaded once, apart from any band, because the layout depends on whether there is
    // one. Its image is then copied into the band that shows it.
    report::ImageItem logoProbe;
    const bool temLogo = TDFeReportFortes::CarregarLogo(logoProbe, c);
    const QString fantasia = c.ImprimeNomeFantasia ? nfe.Emit.xFant : QString();
    // A number that lost its leading zeros is filled up to 14 characters before formatting: one
    // with 13 digits gets one zero in front.
    const QString empresa = QStringLiteral("CNPJ: ") +
                            toolkit::FormatarCNPJ(nfe.Emit.CNPJCPF.trimmed().rightJustified(14, QLatin1Char('0'))) +
                            QLatin1Char(' ') + nfe.Emit.xNome;
    const QString endereco = enderecoEmitente(nfe);
    const double logoL = c.TamanhoLogoWidth, logoA = c.TamanhoLogoHeight;
    const auto colocarLogo = [&](Band& banda, const QRectF& caixa) {
        report::ImageItem& logo = banda.addImage(caixa);
        logo.image = logoProbe.image;
        // With this option the image is not fitted to the configured box. The box takes the
        // image's own size, one band unit per image pixel, and grows from its top left corner.
        if (c.ExpandeLogoMarca) {
            logo.fit.stretch = false;
            logo.fit.proportional = false;
            logo.rect.setSize(QSizeF(logo.image.width(), logo.image.height()));
        }
    };
    // A logo on top gets a band of its own, centred by the configured width: with W = 280 and a
    // logo 77 wide it starts at (280 - 77) / 2 = 101.5.
    if (temLogo && !c.ImprimeLogoLateral) {
        Band& banda = cabecalho.addDetail(logoA);
        colocarLogo(banda, QRectF((W - logoL) / 2, 0, logoL, logoA));
    }
    {
        Band& emitente = cabecalho.addDetail(10);
        emitente.grows = true;
        double x = 0;
        Qt::Alignment alinhamento = Qt::AlignHCenter | Qt::AlignTop;
        // A logo at the side shares the band with the issuer's texts. They then start 4 units to
        // its right, at 81 for a logo 77 wide, and align left instead of centred.
        if (temLogo && c.ImprimeLogoLateral) {
            colocarLogo(emitente, QRectF(0, 0, logoL, logoA));
            x = logoL + 4;
            alinhamento = Qt::AlignLeft | Qt::AlignTop;
        }
        // The three texts share one band, so each is placed below the measured height of those
        // before it, plus 1 unit. A blank one is skipped without moving y and leaves no gap.
        double y = 0;
        for (const auto& [conteudo, s] :
             {std::pair{fantasia, arial(12, true, alinhamento)}, std::pair{empresa, arial(7, false, alinhamento)},
              std::pair{endereco, arial(7, false, alinhamento)}}) {
            if (conteudo.trimmed().isEmpty())
                continue;
            emitente.addText(QRectF(x, y, W - x, 1), conteudo, s);
            y += report::textHeight(conteudo, s.font, (W - x) * px) / px + 1;
        }
    }
    texto(cabecalho.addDetail(10), W, QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA"),
          arial(7, true));
    {
        // A test document issued in contingency gets both pairs of notices. With neither the list
        // is empty and texto hides the band.
        QStringList avisos;
        if (homologacao(nfe))
            avisos << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
        if (emContingenciaSemProtocolo(nfe))
            avisos << QStringLiteral("EMITIDA EM CONTINGÊNCIA") << QStringLiteral("Pendente de Autorização");
        texto(cabecalho.addDetail(10), W, avisos.join(CRLF), arial(9, true));
    }
    if (!AResumido) {
        TextStyle s = arial(9, true, Qt::AlignLeft | Qt::AlignTop);
        // Wrapping is off so that the spaced legend stays on one line above the columns.
        s.wordWrap = false;
        const QString legenda = TDFeReportFortes::EspacejarTextoGrafico(
            QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total"), int(W - 10), s.font);
        texto(cabecalho.addDetail(10), W, legenda, s);
    }

    // ---- items -----------------------------------------------------------------------------------
    report::DetailGroup& itens = r.addGroup(AResumido ? 0 : nfe.Det.Count());
    {
        TextStyle linha;
        linha.font = c.FonteLinhaItem;
        linha.wordWrap = true;
        linha.grow = true;
        const double alturaLinha = report::lineHeight(c.FonteLinhaItem) / px;
        // The column of totals is as wide as "99.999,99" in the item font plus 4 units, and the
        // second line's left text gets what remains.
        const double larguraTotal = report::textWidth(QStringLiteral("99.999,99"), c.FonteLinhaItem) / px + 4;
        const bool umaLinha = c.ImprimeEmUmaLinha();
        const bool duasLinhas = c.ImprimeEmDuasLinhas();

        // Each item has a main line and a second line. On one line, everything goes into the first
        // band; on two lines, the first holds number, code and fitted name; otherwise the whole
        // name wraps there with its additional information. The same text objects serve all
        // records, and the handlers overwrite them before each print.
        Band& item = itens.addDetail(alturaLinha);
        item.grows = true;
        TextItem& memoItem = item.addText(QRectF(0, 0, W, alturaLinha), QString(), linha);
        Band& segunda = itens.addDetail(alturaLinha);
        TextStyle segundaEstilo = linha;
        segundaEstilo.wordWrap = false;
        TextItem& memoSegunda = segunda.addText(QRectF(0, 0, W - larguraTotal, alturaLinha), QString(), segundaEstilo);
        TextStyle direita = segundaEstilo;
        direita.align = Qt::AlignRight | Qt::AlignTop;
        TextItem& memoTotal = segunda.addText(QRectF(W - larguraTotal, 0, larguraTotal, alturaLinha), QString(), direita);

        // The handler runs during preparation, after this method has returned. W, px and the
        // layout flags are therefore copied, while c, nfe and memoItem are references whose
        // targets live outside this call. ctx.record is the position of the item in nfe.Det.
        item.beforePrint = [&c, &nfe, &memoItem, W, px, umaLinha, duasLinhas](Band&, report::BandContext& ctx) {
            const TDetCollectionItem& det = nfe.Det[ctx.record];
            const TProd& p = det.Prod;
            const QString n = zeros(p.nItem, 3);
            const QString codigo = c.ManterCodigo(p.cEAN, p.cProd);
            const QString q = c.FormatarQuantidade(p.qCom.toDouble(), false);
            const QString u = p.uCom.trimmed();
            const QString vu = c.FormatarValorUnitario(p.vUnCom);
            const QString total = dinheiro(p.vProd.toDouble());
            const QString antes = n + QLatin1Char(' ') + codigo + QLatin1Char(' ');
            if (umaLinha) {
                const QString depois = QLatin1Char(' ') + q + QLatin1Char(' ') + u + QStringLiteral(" X ") + vu +
                                       QLatin1Char(' ') + total;
                // Measured against the width less 40 units, and with the quantity and price
                // columns included, so the name gets only what they leave. The two-line layout
                // passes an empty text for them and leaves the name more room.
                memoItem.text = antes + descricaoAjustada(antes, p.xProd, depois, c.FonteLinhaItem, (W - 40) * px) + depois;
            } else if (duasLinhas) {
                memoItem.text = antes + descricaoAjustada(antes, p.xProd, QString(), c.FonteLinhaItem, (W - 40) * px);
            } else {
                const QString adicional = c.ManterinfAdProd(nfe, ctx.record);
                memoItem.text = antes + p.xProd.trimmed() + (adicional.trimmed().isEmpty() ? QString() : adicional);
            }
        };
        segunda.beforePrint = [&c, &nfe, &memoSegunda, &memoTotal, W, larguraTotal,
                               umaLinha](Band& banda, report::BandContext& ctx) {
            // On one line the first band already shows quantity, price and total, so this band is
            // hidden and its texts are left alone. Visibility is set again for each item.
            banda.visible = !umaLinha;
            if (umaLinha)
                return;
            const TProd& p = nfe.Det[ctx.record].Prod;
            memoSegunda.text = TDFeReportFortes::EspacejarTextoGrafico(
                QStringLiteral("| ") + c.FormatarQuantidade(p.qCom.toDouble(), false) + QLatin1Char('|') +
                    p.uCom.trimmed() + QStringLiteral(" X ") + c.FormatarValorUnitario(p.vUnCom) + QLatin1Char('|'),
                int(W - larguraTotal - 10), c.FonteLinhaItem);
            memoTotal.text = dinheiro(p.vProd.toDouble());
        };

        // Discount, freight and surcharge of the item, each with its net value when it is the last.
        const report::FontSpec fonteFrete = report::font(QStringLiteral("Arial"), 7);
        // Each adjustment gets two bands, its own value and a net value. The net value belongs
        // under the last adjustment the item has: with a discount of 2.00 and freight of 5.00, the
        // discount sees freight after it and shows no net line, and the freight line is followed
        // by one that takes both into account.
        const struct { const char* rotulo; report::FontSpec fonte; int tipo; } ajustes[] = {
            {"Desconto", c.FonteLinhaItem, 0}, {"Frete", fonteFrete, 1}, {"Acréscimo", c.FonteLinhaItem, 2}};
        for (const auto& a : ajustes) {
            Band& banda = itens.addDetail(alturaLinha);
            TextStyle esquerda;
            esquerda.font = a.fonte;
            TextStyle direita = esquerda;
            direita.align = Qt::AlignRight | Qt::AlignTop;
            banda.addText(QRectF(0, 0, W * 0.65, alturaLinha), QString::fromUtf8(a.rotulo), esquerda);
            TextItem& valor = banda.addText(QRectF(W * 0.65, 0, W * 0.35, alturaLinha), QString(), direita);
            Band& liquido = itens.addDetail(alturaLinha);
            liquido.addText(QRectF(0, 0, W * 0.65, alturaLinha), QStringLiteral("Valor Líquido"), esquerda);
            TextItem& valorLiquido = liquido.addText(QRectF(W * 0.65, 0, W * 0.35, alturaLinha), QString(), direita);
            const int tipo = a.tipo;
            banda.beforePrint = [&c, &nfe, &valor, tipo](Band& b, report::BandContext& ctx) {
                const TProd& p = nfe.Det[ctx.record].Prod;
                double v = 0;
                // The values are positive amounts; the sign on the paper comes from the mask, plus
                // for freight and surcharges and minus for a discount.
                const char* mascara = "+,0.00";
                if (tipo == 0) {
                    v = c.CalcularValorDescontoItem(nfe, ctx.record);
                    mascara = "-,0.00";
                } else if (tipo == 1) {
                    v = p.vFrete.toDouble();
                } else {
                    // Insurance and other expenses are printed as one surcharge.
                    v = (p.vSeg + p.vOutro).toDouble();
                }
                // An adjustment of zero hides its band, so an item without any takes no extra
                // lines.
                b.visible = c.ImprimeDescAcrescItem && v > 0;
                valor.text = dinheiro(v, mascara);
            };
            liquido.beforePrint = [&c, &nfe, &valorLiquido, tipo](Band& b, report::BandContext& ctx) {
                const TProd& p = nfe.Det[ctx.record].Prod;
                using V = TValorLiquido;
                double v = 0;
                bool ultimo = false;
                TValoresLiquidos flags;
                if (tipo == 0) {
                    v = c.CalcularValorDescontoItem(nfe, ctx.record);
                    // Last only when nothing follows in the order discount, freight, surcharge.
                    // The flags then name the adjustments up to this point, for
                    // CalcularValorLiquidoItem to take into account.
                    ultimo = (p.vFrete + p.vSeg + p.vOutro) == core::Currency();
                    flags = {V::TVLDesconto};
                } else if (tipo == 1) {
                    v = p.vFrete.toDouble();
                    ultimo = (p.vSeg + p.vOutro) == core::Currency();
                    flags = {V::TVLFrete, V::TVLDesconto};
                } else {
                    v = (p.vSeg + p.vOutro).toDouble();
                    ultimo = true;
                    flags = {V::TVLFrete, V::TVLDesconto, V::TVLOutros};
                }
                // Needs the same conditions as the value band above it, so a net value does not
                // appear without the adjustment it closes.
                b.visible = c.ImprimeDescAcrescItem && v > 0 && ultimo;
                valorLiquido.text = dinheiro(c.CalcularValorLiquidoItem(nfe, ctx.record, flags));
            };
        }
        itens.addDetail(2); // gap between items
    }

    // ---- totals and payments ---------------------------------------------------------------------
    {
        const TICMSTot& t = nfe.Total.ICMSTot;
        const int pagamentos = nfe.pag.Count();
        // One record is kept even without payments, so that the group still runs for its totals
        // and change. The detail handler hides the payment line in that case.
        report::DetailGroup& totais = r.addGroup(std::max(pagamentos, 1));
        const report::FontSpec fonte = report::font(QStringLiteral("Arial"), 8);
        const report::FontSpec negrito = report::font(QStringLiteral("Arial"), 8, true);
        const double h = report::lineHeight(fonte) / px;
        // Counts the lines of the document, not the quantities sold: three lines print "003"
        // whatever each one's quantity.
        rotuloValor(totais.addHeader(h), W, QStringLiteral("QTD. TOTAL DE ITENS"), zeros(nfe.Det.Count(), 3), fonte);
        rotuloValor(totais.addHeader(h), W, QStringLiteral("VALOR TOTAL R$"),
                    dinheiro((t.vProd + nfe.Total.ISSQNtot.vServ).toDouble()), negrito);
        const double descontos = c.CalcularValorDescontoTotal(nfe);
        const core::Currency acrescimos = t.vSeg + t.vOutro;
        const core::Currency zero;
        // The bands are created for all four lines and then shown or hidden by mostra, which keeps
        // their order fixed. The amount to pay is read from the document's total, not computed
        // here, and appears when freight, surcharges or vDesc make it differ from the total above.
        const struct { bool mostra; QString rotulo, valor; report::FontSpec fonte; } linhas[] = {
            {descontos > 0, QStringLiteral("Descontos R$"), QLatin1Char('-') + dinheiro(descontos), fonte},
            {t.vFrete > zero, QStringLiteral("Frete R$"), QLatin1Char('+') + dinheiro(t.vFrete.toDouble()), fonte},
            {acrescimos > zero, QStringLiteral("Acréscimos R$"), QLatin1Char('+') + dinheiro(acrescimos.toDouble()), fonte},
            {(t.vFrete + acrescimos) > zero || t.vDesc > zero, QStringLiteral("VALOR A PAGAR R$"),
             dinheiro(t.vNF.toDouble()), negrito},
        };
        for (const auto& l : linhas) {
            Band& banda = totais.addHeader(h);
            rotuloValor(banda, W, l.rotulo, l.valor, l.fonte);
            banda.visible = l.mostra;
        }
        rotuloValor(totais.addHeader(h), W, QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("Valor Pago"), negrito);
        Band& pagamento = totais.addDetail(h);
        TextStyle esquerda;
        esquerda.font = fonte;
        TextStyle direita = esquerda;
        direita.align = Qt::AlignRight | Qt::AlignTop;
        TextItem& descricao = pagamento.addText(QRectF(0, 0, W * 0.65, h), QString(), esquerda);
        TextItem& valor = pagamento.addText(QRectF(W * 0.65, 0, W * 0.35, h), QString(), direita);
        pagamento.beforePrint = [&c, &nfe, &descricao, &valor](Band& b, report::BandContext& ctx) {
            // False for the placeholder record of a document without payments: record 0 is not
            // below a count of 0. Returning then avoids reading a payment that does not exist.
            b.visible = ctx.record < nfe.pag.Count();
            if (!b.visible)
                return;
            descricao.text = c.ManterDescricaoPagamentos(nfe.pag[ctx.record]);
            valor.text = dinheiro(nfe.pag[ctx.record].vPag.toDouble());
        };
        // The change in the document wins; the component's value is used when the document has
        // zero. The line shows only for an amount above zero.
        const core::Currency troco = nfe.pag.vTroco != zero ? nfe.pag.vTroco : c.vTroco;
        Band& bandaTroco = totais.addFooter(h);
        rotuloValor(bandaTroco, W, QStringLiteral("Troco R$"), dinheiro(troco.toDouble()), fonte);
        bandaTroco.visible = troco > zero;
    }

    // ---- key, consumer, fiscal message, QR, footer ---------------------------------------------------
    const QString via = nfe.procNFe.nProt.trimmed().isEmpty() && !TFiscalNFeDANFCEClass::Denegada(nfe)
                            ? QStringLiteral(" Via ") + (c.ViaConsumidor ? QStringLiteral("Consumidor") : QStringLiteral("Empresa"))
                            : QString();
    const QString numero = numeroDocumento(c, nfe);
    const QString emissao = dataHora(nfe.Ide.dEmi, nfe.Ide.cUF);
    {
        Band& chave = r.addBand(BandKind::Summary, 10);
        chave.grows = true;
        // Title, address and key are stacked by hand in one band. The address may shrink or wrap,
        // so the key is placed after the height enderecoNaLargura reports.
        double y = 2;
        const TextStyle titulo = arial(8, true);
        chave.addText(QRectF(0, y, W, 1), QStringLiteral("Consulte pela Chave de Acesso em"), titulo);
        y += report::lineHeight(titulo.font) / px;
        y += enderecoNaLargura(chave, W, y, px, enderecoConsulta(c, nfe), arial(10));
        TextStyle estiloChave = arial(8);
        QString textoChave = toolkit::FormatarChaveAcesso(chaveDe(nfe));
        // Under normal issue a document with no status yet shows a red notice in place of its key.
        // One issued in contingency keeps its key, because it may be handed over before it is
        // sent.
        if (nfe.Ide.tpEmis == TFiscalTipoEmissao::teNormal && nfe.procNFe.cStat == 0) {
            textoChave = QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ");
            estiloChave.color = Qt::red;
            estiloChave.font.bold = true;
        }
        chave.addText(QRectF(0, y, W, 1), textoChave, estiloChave);
    }
    bool identificado = false;
    const QString consumidor = documentoConsumidor(nfe, identificado);
    // The name is held back when no document identifies the consumer, even if the invoice carries
    // one.
    const QString nome = identificado ? nfe.Dest.xNome.trimmed() : QString();
    const QString protocolo = nfe.procNFe.nProt.trimmed().isEmpty()
                                  ? QString()
                                  : TFiscalNFeDANFCEClass::TituloProtocolo(nfe) + QLatin1Char(' ') + nfe.procNFe.nProt;
    // The date of receipt needs both a protocol and a valid date; otherwise the line is empty and
    // drops out of the block.
    const QString autorizacao = protocolo.isEmpty() || !nfe.procNFe.dhRecbto.isValid()
                                    ? QString()
                                    : TFiscalNFeDANFCEClass::TituloDataProtocolo(nfe) + QLatin1Char(' ') +
                                          dataHora(nfe.procNFe.dhRecbto, nfe.Ide.cUF);
    const QString contingencia = emContingenciaSemProtocolo(nfe)
                                     ? QStringLiteral("EMITIDA EM CONTINGÊNCIA") + CRLF + QStringLiteral("Pendente de Autorização")
                                     : QString();
    QStringList mensagemFiscal;
    if (homologacao(nfe))
        mensagemFiscal << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
    // Either text may be empty. juntarLinhas removes the empty ones where the list is used.
    mensagemFiscal << TFiscalNFeDANFCEClass::AvisoDenegada(nfe) << nfe.procNFe.xMsg;
    const QString qr = textoQRCode(c, nfe);
    // Without the side layout, the consumer block, the bold notices and the QR code follow one
    // another, each in its own band across the paper.
    if (!lateral) {
        const QString numeroSerie = QStringLiteral("NFC-e nº ") + numero + QLatin1Char(' ') + QStringLiteral("Série ") +
                                    zeros(nfe.Ide.serie, 3) + QLatin1Char(' ') + emissao + via;
        texto(r.addBand(BandKind::Summary, 10), W,
              juntarLinhas({consumidor, nome, enderecoDestinatario(nfe), numeroSerie, protocolo, autorizacao, contingencia}),
              arial(8));
        texto(r.addBand(BandKind::Summary, 10), W,
              juntarLinhas({c.Cancelada ? QStringLiteral("NFC-e CANCELADA") : QString(), juntarLinhas(mensagemFiscal)}),
              arial(8, true));
        Band& bandaQR = r.addBand(BandKind::Summary, 137);
        // The box is at most 286 wide and is centred: with W = 300 it starts at 7, and with W =
        // 280 it takes the full width from 0. The band is 2 units taller than the box above and
        // below, and keeps its height without a QR code.
        const double lado = std::min(286.0, W);
        qrCode(bandaQR, QRectF((W - lado) / 2, 2, lado, 133), qr);
    } else {
        texto(r.addBand(BandKind::Summary, 10), W, c.Cancelada ? QStringLiteral("NFC-e CANCELADA") : QString(),
              arial(8, true));
        // In the side layout the QR code takes the left 144 units and all the texts stand to its
        // right, fiscal notices included. The band grows because those texts can become taller
        // than the code's 120.
        Band& lado = r.addBand(BandKind::Summary, 120);
        lado.grows = true;
        qrCode(lado, QRectF(0, 0, 144, 120), qr);
        const QString numeroSerie = QStringLiteral("NFC-e nº ") + numero + QLatin1Char(' ') + CRLF + QStringLiteral("Série ") +
                                    zeros(nfe.Ide.serie, 3) + QLatin1Char(' ') + CRLF + emissao + CRLF + via;
        // The text starts 2 units after the code. The lower limit of 20 keeps a usable box on
        // narrow paper: W = 280 leaves 134, but W = 150 would leave only 4.
        lado.addText(QRectF(146, 0, std::max(W - 146, 20.0), 10),
                     juntarLinhas({consumidor, nome, enderecoDestinatario(nfe), numeroSerie, protocolo, autorizacao,
                                   contingencia, juntarLinhas(mensagemFiscal)}),
                     arial(8, false, Qt::AlignLeft | Qt::AlignTop));
    }
    texto(r.addBand(BandKind::Summary, 10), W, observacoes(c, nfe), arial(7, false, Qt::AlignLeft | Qt::AlignTop));
    texto(r.addBand(BandKind::Summary, 10), W, textoTributos(c, nfe), arial(7));
    TextStyle sistema = arial(8, true, Qt::AlignRight | Qt::AlignTop);
    sistema.font.italic = true;
    texto(r.addBand(BandKind::Summary, 10), W, textoSistema(c), sistema);
    // An empty band as blank paper after the last line; a negative EspacoFinal counts as 0.
    r.addBand(BandKind::Summary, std::max(c.EspacoFinal, 0));
    return r;
}

// Builds a summary of the cancelled document, without items, totals or payments: issuer, title,
// consumer, number and dates, key, cancellation text, QR code and protocol. It shares the text
// helpers with rlVenda and also replaces the report in FReport, so only the report of the latest
// call can be used.
report::Report& TFiscalNFeDANFCeFortesFr::rlCancelamento()
{
    TFiscalNFeDANFCeFortes& c = fFiscalNFeDANFCeFortes;
    const TNFe& nfe = FNFe;
    FReport = std::make_unique<report::Report>();
    report::Report& r = *FReport;
    r.unit = report::Unit::DesignPixel;
    r.paper = QSizeF(TFiscalNFeDANFCeFortes::LarguraPapelMm(c.LarguraBobina), 400);
    TDFeReportFortes::AjustarMargem(r, c);
    r.unlimitedHeight = c.FormularioContinuo;
    const double W = r.printableWidth();
    const double px = r.unitSize();

    report::DetailGroup& cabecalho = r.addGroup(1);
    QString cnpj = QStringLiteral("CNPJ:") +
                   toolkit::FormatarCNPJ(nfe.Emit.CNPJCPF.trimmed().rightJustified(14, QLatin1Char('0')));
    // The registrations are added only when present, so the line does not end in an empty label.
    if (!nfe.Emit.IE.isEmpty())
        cnpj += QStringLiteral(" IE:") + toolkit::FormatarIE(nfe.Emit.IE, nfe.Emit.EnderEmit.UF);
    if (!nfe.Emit.IM.isEmpty())
        cnpj += QStringLiteral(" IM:") + nfe.Emit.IM;
    texto(cabecalho.addDetail(10), W,
          juntarLinhas({nfe.Emit.xFant}), arial(15, true));
    texto(cabecalho.addDetail(10), W, juntarLinhas({nfe.Emit.xNome, cnpj, enderecoEmitente(nfe)}), arial(8));
    Band& regra = cabecalho.addDetail(4);
    regra.addLine(QPointF(0, 2), QPointF(W, 2));
    texto(cabecalho.addDetail(10), W,
          juntarLinhas({QStringLiteral("DANFE NFC-e - Documento Auxiliar"),
                        QStringLiteral("da Nota Fiscal Eletrônica para Consumidor Final"),
                        QStringLiteral("DOCUMENTO CANCELADO")}),
          arial(11, true));

    const QString M = c.CaractereQuebraDeLinha();
    // The test is needed here although texto hides blank bands: the heading would make the text
    // non-blank and leave a title with nothing under it.
    if (!nfe.InfAdic.infCpl.isEmpty())
        texto(r.addBand(BandKind::Summary, 10), W,
              QStringLiteral("AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE") + CRLF +
                  QString(nfe.InfAdic.infCpl).replace(M, QStringLiteral("\r")),
              arial(8));

    bool identificado = false;
    QString consumidor;
    // The foreign id is handled first because its wording differs from the one in
    // documentoConsumidor. In the second test, doc is declared in the condition and stays in scope
    // for the last branch, which prints it without a name.
    if (!nfe.Dest.idEstrangeiro.trimmed().isEmpty())
        consumidor = QStringLiteral("CONSUMIDOR ID Estrangeiro: ") + nfe.Dest.idEstrangeiro + QLatin1Char(' ') + nfe.Dest.xNome;
    else if (const QString doc = documentoConsumidor(nfe, identificado); identificado)
        consumidor = doc + QLatin1Char(' ') + nfe.Dest.xNome;
    else
        consumidor = doc;
    texto(r.addBand(BandKind::Summary, 10), W,
          juntarLinhas({QStringLiteral("CONSUMIDOR"), consumidor, enderecoDestinatario(nfe)}), arial(8));

    // Only one notice is printed, and the test environment takes precedence over contingency.
    // Contingency is shown here even after a protocol has arrived, unlike on the sale.
    QString mensagem;
    if (homologacao(nfe))
        mensagem = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    else if (nfe.Ide.tpEmis != TFiscalTipoEmissao::teNormal)
        mensagem = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
    // The copy is named only on a document with no protocol yet, as on the printout of the sale.
    const QString viaSemProtocolo =
        nfe.procNFe.nProt.trimmed().isEmpty()
            ? QStringLiteral(" - Via ") + (c.ViaConsumidor ? QStringLiteral("Consumidor") : QStringLiteral("Empresa"))
            : QString();
    // Here the missing status alone replaces the key with the notice, whatever the issue type,
    // while the sale keeps the key of a contingency document.
    const QString chave = nfe.procNFe.cStat == 0 ? QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ")
                                                 : toolkit::FormatarChaveAcesso(chaveDe(nfe));
    texto(r.addBand(BandKind::Summary, 10), W,
          juntarLinhas({mensagem,
                        QStringLiteral("Número ") + numeroDocumento(c, nfe) + QStringLiteral(" - ") +
                            QStringLiteral("Série ") + zeros(nfe.Ide.serie, 3),
                        QStringLiteral("Emissão ") + dataHora(nfe.Ide.dEmi, nfe.Ide.cUF) + viaSemProtocolo}),
          arial(8));
    {
        Band& consulta = r.addBand(BandKind::Summary, 10);
        consulta.grows = true;
        consulta.addText(QRectF(0, 0, W, 1), QStringLiteral("Consulte pela Chave de Acesso em"), arial(8));
        // Starts one title line down, with that height converted to band units. The returned
        // height is not needed, since nothing follows in this band.
        enderecoNaLargura(consulta, W, report::lineHeight(arial(8).font) / px, px, enderecoConsulta(c, nfe), arial(8));
    }
    TextStyle estiloChave = arial(8, true);
    if (nfe.procNFe.cStat == 0)
        estiloChave.color = Qt::red;
    texto(r.addBand(BandKind::Summary, 10), W, QStringLiteral("CHAVE DE ACESSO") + CRLF + chave, estiloChave);
    // Hidden when the document is not marked as cancelled and carries no message.
    texto(r.addBand(BandKind::Summary, 10), W,
          juntarLinhas({c.Cancelada ? QStringLiteral("NFC-e CANCELADA") : QString(), nfe.procNFe.xMsg}), arial(8, true));
    texto(r.addBand(BandKind::Summary, 10), W, juntarLinhas(c.TextoCancelamento(nfe)), arial(8));

    Band& pe = r.addBand(BandKind::Summary, 4);
    pe.addLine(QPointF(0, 2), QPointF(W, 2));
    texto(r.addBand(BandKind::Summary, 10), W, QStringLiteral("Consulta via leitor de QR Code"), arial(8));
    Band& bandaQR = r.addBand(BandKind::Summary, 137);
    // The box is at most 256 wide here, narrower than on the sale: with W = 300 it starts at 22.
    const double lado = std::min(256.0, W);
    qrCode(bandaQR, QRectF((W - lado) / 2, 2, lado, 133), textoQRCode(c, nfe));
    const QString protocolo = QStringLiteral("Protocolo de Autorização: ") + nfe.procNFe.nProt + QLatin1Char(' ') +
                              dataHora(nfe.procNFe.dhRecbto, nfe.Ide.cUF);
    texto(r.addBand(BandKind::Summary, 10), W, protocolo, arial(8));
    TextStyle sistema = arial(8, true, Qt::AlignRight | Qt::AlignTop);
    sistema.font.italic = true;
    texto(r.addBand(BandKind::Summary, 10), W, textoSistema(c), sistema);
    r.addBand(BandKind::Summary, std::max(c.EspacoFinal, 0));
    return r;
}

} // namespace tolv::fiscal
