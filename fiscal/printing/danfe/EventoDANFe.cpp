/*
 * Lays out the printable pages of an NF-e event and of a voided number range, and works out the
 * file names and document properties of their PDFs. Preparar sets up a report's paper, margins,
 * heading and footer. Pagina then wraps that same report and adds one title band per block, so the
 * order of the calls is the order on paper. Once the last band is in, prepare() turns the report
 * into pages and AplicarEscala adjusts them before they are returned by value. The model objects
 * are only read, and nothing is remembered from one printout to the next.
 */
#include "fiscal/printing/danfe/EventoDANFe.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/base/FiscalDFeReport.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "platform/core/Formats.h"
#include "platform/report/Band.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/InscricaoEstadual.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace tolv::fiscal {

using report::Band;
using report::BandKind;
using report::Pen;
using report::TextStyle;

namespace {

const Pen kPen{0.2};
constexpr double kLinha = 8.5;   // height of a row of captioned cells, millimetres
constexpr double kTitulo = 4.0;  // height of a block title above its cells

TextStyle estilo(double pontos, bool negrito = false, Qt::Alignment al = Qt::AlignLeft | Qt::AlignTop)
{
    TextStyle s;
    s.font = report::font(QStringLiteral("Arial"), pontos, negrito);
    s.align = al;
    return s;
}

// A captioned cell of the DANFE: the caption small at the top, the value under it.
struct Celula
{
    QString legenda;
    QString valor;
    double largura = 0; // fraction of the width; 0: what the row leaves
};

// The page being laid out: the bands go one under the other in a title band that grows.
class Pagina
{
public:
    // The width is read once, here, so the unit, paper and margins must already be set: Preparar
    // has to run before a Pagina is built on the report. Margins changed later would not reach the
    // cells.
    explicit Pagina(report::Report& ARelatorio) : FRelatorio(ARelatorio), FLargura(ARelatorio.printableWidth()) {}

    // A block title (bold, like the DANFE's "DESTINATÁRIO / REMETENTE").
    void titulo(const QString& ATexto)
    {
        Band& b = FRelatorio.addBand(BandKind::Title, kTitulo);
        b.addText(QRectF(0, 0.5, FLargura, kTitulo - 0.5), ATexto, estilo(7, true));
    }

    // One row of boxed, captioned cells across the width.
    void linha(const std::vector<Celula>& ACelulas)
    {
        // First pass: add up the widths that are fixed and count the cells that gave none, because
        // the free width can only be shared out once the whole row is known.
        double usada = 0;
        int livres = 0;
        for (const Celula& c : ACelulas) {
            usada += c.largura * FLargura;
            livres += c.largura <= 0 ? 1 : 0;
        }
        // Free cells share the remainder equally. On a printable width of 190, the fractions 0.1,
        // 0.1, 0.2, 0.3 and 0 use 133 and leave 57 for the last cell. The test on livres avoids a
        // division by zero when all the cells have a width. Fractions beside a free cell must add
        // up to less than 1, or nothing is left for it.
        const double resto = livres > 0 ? (FLargura - usada) / livres : 0;
        Band& b = FRelatorio.addBand(BandKind::Title, kLinha);
        double x = 0;
        // Second pass: x carries the left edge along, so the boxes touch and the cells appear in
        // the order of the vector.
        for (const Celula& c : ACelulas) {
            const double w = c.largura > 0 ? c.largura * FLargura : resto;
            b.addRect(QRectF(x, 0, w, kLinha), Qt::transparent, kPen);
            // The 0.8 inset on both sides is why the text is 1.6 narrower than its box. The
            // caption takes 0.4 to 3.2 and the value 3.4 to 8.3 of the 8.5 row, so a change to
            // kLinha moves only the bottom of the value.
            b.addText(QRectF(x + 0.8, 0.4, w - 1.6, 2.8), c.legenda, estilo(5.5));
            TextStyle valor = estilo(8.5, true);
            // The row has a fixed height, so a long value such as a company name has to get
            // smaller instead of wrapping out of its box.
            valor.shrinkToFit = true;
            b.addText(QRectF(x + 0.8, 3.4, w - 1.6, kLinha - 3.6), c.valor, valor);
            x += w;
        }
    }

    // A free text under its caption and a rule, growing with its lines.
    void texto(const QString& ALegenda, const QString& ATexto)
    {
        Band& b = FRelatorio.addBand(BandKind::Title, kLinha);
        // The band and the text each have their own growth flag, and both are set along with
        // wordWrap. The 8.5 height is therefore only the starting size, enough for the caption and
        // a first line.
        b.grows = true;
        b.addLine(QPointF(0, 0), QPointF(FLargura, 0), kPen);
        b.addText(QRectF(0.8, 0.4, FLargura - 1.6, 2.8), ALegenda, estilo(5.5));
        TextStyle s = estilo(8.5);
        s.wordWrap = true;
        s.grow = true;
        b.addText(QRectF(0.8, 3.4, FLargura - 1.6, 4.5), ATexto, s);
    }

    // The key box: the formatted key and its Code 128 barcode, as the DANFE's.
    void chave(const QString& AChave)
    {
        // The key may come from infNFe.ID, which carries the letters NFe before its digits, or
        // bare from an event. Reducing it to digits first gives both the same text and barcode.
        const QString digitos = toolkit::SomenteNumeros(AChave);
        Band& b = FRelatorio.addBand(BandKind::Title, 17);
        b.addRect(QRectF(0, 0, FLargura, 17), Qt::transparent, kPen);
        b.addText(QRectF(0.8, 0.4, FLargura - 1.6, 2.8), QStringLiteral("CHAVE DE ACESSO"), estilo(5.5));
        b.addText(QRectF(0.8, 3.4, FLargura * 0.45, 4.5), toolkit::FormatarChaveAcesso(digitos), estilo(8.5, true));
        // An access key has 44 digits, which Code 128 set C encodes in pairs, 22 in all. With
        // another length the box and text are still printed, but without bars. The barcode starts
        // at half the width, clear of the text, which ends a little past 45%.
        if (digitos.size() == 44)
            b.addBarcode(QRectF(FLargura * 0.5, 1.5, FLargura * 0.48, 14), report::BarcodeKind::Code128C, digitos);
    }

    // A notice across the page (homologation), framed like the DANFE's grey banner.
    void faixa(const QString& ATexto)
    {
        Band& b = FRelatorio.addBand(BandKind::Title, 7);
        b.addRect(QRectF(0, 1, FLargura, 5.5), QColor(0xE5, 0xE5, 0xE5), kPen);
        b.addText(QRectF(0, 1.5, FLargura, 4.5), ATexto, estilo(9, true, Qt::AlignHCenter | Qt::AlignTop));
    }

    void espaco(double AAltura) { FRelatorio.addBand(BandKind::Title, AAltura); }

private:
    report::Report& FRelatorio;
    double FLargura;
};

// The report of one printout: A4 in millimetres inside the printout's margins, a heading box and
// the footer with Sistema.
void Preparar(report::Report& ARelatorio, const TFiscalDFeReport& AConfig, const QString& ATitulo,
              const QString& ASubtitulo)
{
    // The unit and paper come before the margins, and the printable width is read only after
    // AjustarMargem, since the heading box and the footer are sized from it.
    ARelatorio.unit = report::Unit::Millimetre;
    ARelatorio.paper = report::Report::a4();
    TDFeReportFortes::AjustarMargem(ARelatorio, AConfig);
    ARelatorio.title = ATitulo;
    const double largura = ARelatorio.printableWidth();
    // The band is 16 high and its box 14, which leaves a gap of 2 before the first block.
    Band& cabecalho = ARelatorio.addBand(BandKind::Title, 16);
    cabecalho.addRect(QRectF(0, 0, largura, 14), Qt::transparent, kPen);
    cabecalho.addText(QRectF(0, 1.5, largura, 6), ATitulo, estilo(12, true, Qt::AlignHCenter | Qt::AlignTop));
    cabecalho.addText(QRectF(0, 8, largura, 5), ASubtitulo, estilo(7, false, Qt::AlignHCenter | Qt::AlignTop));
    // A page footer band, unlike the title bands, belongs to the page itself; alignToBottom keeps
    // it at the foot even when the blocks above fill only part of the sheet.
    Band& rodape = ARelatorio.addBand(BandKind::PageFooter, 5);
    rodape.alignToBottom = true;
    TextStyle s = estilo(6);
    s.font.italic = true;
    rodape.addText(QRectF(0, 1, largura, 4), AConfig.Sistema, s);
}

// Punctuation is removed before formatting, so a number stored with dots and slashes prints the
// same as one stored as bare digits.
QString documento(const QString& ACNPJCPF)
{
    return FormatarCNPJCPFDANFe(toolkit::SomenteNumeros(ACNPJCPF));
}

// Fiscal date-times on the clock of the document's UF.
QString dataHora(const QDateTime& AMomento, int ACodigoUF)
{
    return toolkit::TextoDataHoraFiscal(AMomento, ACodigoUF);
}

// The UF of an event: the document's, else the one its access key names, else the event's body.
int ufDoEvento(const evento::TInfEvento& AInf, const TNFe* ANFe)
{
    // Zero counts as not filled in. A key that begins with 35 gives 35; an empty key leaves ok
    // false and one that begins with 00 gives 0, and both of those fall through to cOrgao().
    if (ANFe && ANFe->Ide.cUF > 0)
        return ANFe->Ide.cUF;
    bool ok = false;
    const int daChave = AInf.chNFe.left(2).toInt(&ok);
    return ok && daChave > 0 ? daChave : AInf.cOrgao();
}

// Whatever is not taProducao is printed as homologation, so a printout shows the production label
// only when that value is really there.
QString ambiente(TFiscalTipoAmbiente AAmbiente)
{
    return AAmbiente == TFiscalTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO")
                                                        : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL");
}

} // namespace

// A blank name, spaces included, counts as not set and takes the default.
QString ArquivoPDFNomeado(const QString& APathPDF, const QString& ANomeDocumento, const QString& ANomePadrao)
{
    const QString nome = ANomeDocumento.trimmed().isEmpty() ? ANomePadrao : ANomeDocumento.trimmed();
    // A slash means the name brings its own folder, absolute or relative, so APathPDF is left out
    // altogether.
    if (nome.contains(QLatin1Char('/')))
        return nome;
    QString pasta = APathPDF;
    // The separator is added only when it is needed: "/tmp/pdf" and "a.pdf" give "/tmp/pdf/a.pdf".
    // An empty folder must stay empty, since a lone slash would send the file to the root
    // directory.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta + nome;
}

// Only the digits of the Id are kept, so one that starts with ID110111 gives a file name that
// starts with 110111.
QString NomePDFEvento(const TInfEventoCollectionItem& AEvento)
{
    return toolkit::SomenteNumeros(AEvento.InfEvento.id) + QStringLiteral("-procEventoNFe.pdf");
}

QString NomePDFInutilizacao(const TinutNFe& AInut)
{
    // The request's own ID comes first; the Id in SEFAZ's answer is used when the request has
    // none.
    const QString id = AInut.ID().isEmpty() ? AInut.RetInutNFe.Id : AInut.ID();
    return toolkit::SomenteNumeros(id) + QStringLiteral("-procInutNFe.pdf");
}

report::PdfInfo InformacoesPDFEvento(const TFiscalDFeReport& AConfig, const TInfEventoCollectionItem& AEvento)
{
    report::PdfInfo info;
    info.title = evento::TInfEvento::DescricaoTipoEvento(AEvento.InfEvento.tpEvento);
    info.keywords = QStringLiteral("Chave de acesso: ") + toolkit::SomenteNumeros(AEvento.InfEvento.chNFe) +
                    QStringLiteral("; Protocolo: ") + AEvento.RetInfEvento.nProt;
    info.creator = QStringLiteral("Tolv (Componente NF-e)");
    info.author = AConfig.Sistema;
    return info;
}

report::PdfInfo InformacoesPDFInutilizacao(const TFiscalDFeReport& AConfig, const TinutNFe& AInut)
{
    const TRetInutNFe& r = AInut.RetInutNFe;
    report::PdfInfo info;
    info.title = QStringLiteral("Inutilização de numeração da NF-e");
    // Chained arg calls each fill the lowest marker still left, so the text value nProt goes in
    // last, where its content cannot be taken for a marker.
    info.keywords = QStringLiteral("Série: %1; Números: %2 a %3; Protocolo: %4").arg(r.Serie).arg(r.nNFIni).arg(r.nNFFin).arg(r.nProt);
    info.creator = QStringLiteral("Tolv (Componente NF-e)");
    info.author = AConfig.Sistema;
    return info;
}

report::Document PaginasEventoDANFe(const TFiscalDFeReport& AConfig, const TInfEventoCollectionItem& AEvento,
                                    const TNFe* ANFe)
{
    const evento::TInfEvento& inf = AEvento.InfEvento;
    const evento::TRetInfEvento& ret = AEvento.RetInfEvento;
    // Worked out once, so that the issue, event and registration times on the page are all shown
    // on the same clock.
    const int uf = ufDoEvento(inf, ANFe);
    report::Report relatorio;
    Preparar(relatorio, AConfig, evento::TInfEvento::DescricaoTipoEvento(inf.tpEvento),
             QStringLiteral("Não possui valor fiscal, simples representação do evento indicado abaixo. "
                            "Consulte a autenticidade no site da SEFAZ autorizadora."));
    Pagina p(relatorio);
    // A cStat above 0 is taken as the sign that SEFAZ has answered. Until then ret holds no
    // environment worth printing, and the one of the event itself is used.
    const TFiscalTipoAmbiente tpAmb = ret.cStat > 0 ? ret.tpAmb : inf.tpAmb;
    if (tpAmb == TFiscalTipoAmbiente::taHomologacao)
        p.faixa(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));

    p.titulo(QStringLiteral("NOTA FISCAL ELETRÔNICA"));
    p.chave(ANFe ? ANFe->infNFe.ID : inf.chNFe);
    if (ANFe) {
        p.linha({{QStringLiteral("MODELO"), QString::number(ANFe->Ide.modelo), 0.1},
                 {QStringLiteral("SÉRIE"), QString::number(ANFe->Ide.serie), 0.1},
                 {QStringLiteral("NÚMERO"), QString::number(ANFe->Ide.nNF), 0.2},
                 {QStringLiteral("DATA DE EMISSÃO"), dataHora(ANFe->Ide.dEmi, uf), 0.3},
                 {QStringLiteral("VALOR TOTAL DA NOTA"), core::formatMask(ANFe->Total.ICMSTot.vNF.toDouble(), QStringLiteral(",0.00")), 0}});
        p.titulo(QStringLiteral("EMITENTE"));
        p.linha({{QStringLiteral("NOME / RAZÃO SOCIAL"), ANFe->Emit.xNome, 0.55},
                 {QStringLiteral("CNPJ / CPF"), documento(ANFe->Emit.CNPJCPF), 0.25},
                 {QStringLiteral("INSCRIÇÃO ESTADUAL"), toolkit::FormatarIE(ANFe->Emit.IE, ANFe->Emit.EnderEmit.UF), 0}});
        p.titulo(QStringLiteral("DESTINATÁRIO / REMETENTE"));
        p.linha({{QStringLiteral("NOME / RAZÃO SOCIAL"), ANFe->Dest.xNome, 0.55},
                 {QStringLiteral("CNPJ / CPF"), documento(ANFe->Dest.CNPJCPF), 0.25},
                 {QStringLiteral("INSCRIÇÃO ESTADUAL"), toolkit::FormatarIE(ANFe->Dest.IE, ANFe->Dest.EnderDest.UF), 0}});
    } else {
        // Without the NF-e the issuer and recipient are unknown, so the event's author and its
        // cOrgao() take the place of those blocks.
        p.linha({{QStringLiteral("CNPJ / CPF DO AUTOR"), documento(inf.CNPJ), 0.5},
                 {QStringLiteral("ÓRGÃO"), QString::number(inf.cOrgao()), 0}});
    }

    p.titulo(QStringLiteral("EVENTO"));
    p.linha({{QStringLiteral("TIPO DE EVENTO"), inf.TipoEvento(), 0.15},
             {QStringLiteral("DESCRIÇÃO"), inf.DescEvento(), 0.35},
             {QStringLiteral("SEQUÊNCIA"), QString::number(inf.nSeqEvento), 0.12},
             {QStringLiteral("DATA E HORA DO EVENTO"), dataHora(inf.dhEvento, uf), 0}});
    p.linha({{QStringLiteral("ÓRGÃO"), QString::number(inf.cOrgao()), 0.15},
             {QStringLiteral("AMBIENTE"), ambiente(tpAmb), 0.5},
             {QStringLiteral("VERSÃO"), inf.versaoEvento, 0}});
    // Justification and correction are tested separately, because which of them is filled depends
    // on the kind of event. A blank one leaves out its whole block, caption included.
    if (!inf.detEvento.xJust.trimmed().isEmpty())
        p.texto(QStringLiteral("JUSTIFICATIVA"), inf.detEvento.xJust);
    if (!inf.detEvento.xCorrecao.trimmed().isEmpty()) {
        p.texto(QStringLiteral("CORREÇÃO"), inf.detEvento.xCorrecao);
        // The conditions of use go with a correction, so they are printed only when there is one.
        p.texto(QStringLiteral("CONDIÇÕES DE USO"), inf.detEvento.xCondUso());
    }

    p.titulo(QStringLiteral("PROTOCOLO"));
    // A cStat of 135 prints as "135 - " and the reason; 0 leaves the cell blank instead of showing
    // a status that was never received.
    p.linha({{QStringLiteral("STATUS"), ret.cStat > 0 ? QStringLiteral("%1 - %2").arg(ret.cStat).arg(ret.xMotivo) : QString(), 0.5},
             {QStringLiteral("PROTOCOLO"), ret.nProt, 0.25},
             {QStringLiteral("DATA E HORA DO REGISTRO"), dataHora(ret.dhRegEvento, uf), 0}});

    // Bands added after prepare() would not be in these pages, and the scale is applied to the
    // finished pages, so both steps stay at the end.
    report::Document paginas = relatorio.prepare();
    TDFeReportFortes::AplicarEscala(paginas, AConfig);
    return paginas;
}

report::Document PaginasInutilizacaoDANFe(const TFiscalDFeReport& AConfig, const TinutNFe& AInut)
{
    // The answer is the main source of this printout. The request only fills in the CNPJ, the
    // justification and the UF when the answer lacks them.
    const TRetInutNFe& r = AInut.RetInutNFe;
    report::Report relatorio;
    Preparar(relatorio, AConfig, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-e"),
             QStringLiteral("Não possui valor fiscal, simples representação do fato indicado abaixo. "
                            "Consulte a autenticidade no site da SEFAZ autorizadora."));
    Pagina p(relatorio);
    if (r.tpAmb == TFiscalTipoAmbiente::taHomologacao)
        p.faixa(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    p.titulo(QStringLiteral("EMITENTE"));
    p.linha({{QStringLiteral("CNPJ / CPF"), documento(r.CNPJ.isEmpty() ? AInut.CNPJ : r.CNPJ), 0.4},
             {QStringLiteral("ÓRGÃO"), QString::number(r.cUF), 0.2},
             {QStringLiteral("AMBIENTE"), ambiente(r.tpAmb), 0}});
    p.titulo(QStringLiteral("INUTILIZAÇÃO"));
    p.linha({{QStringLiteral("ANO"), QString::number(r.ano), 0.15},
             {QStringLiteral("MODELO"), QString::number(r.Modelo), 0.15},
             {QStringLiteral("SÉRIE"), QString::number(r.Serie), 0.15},
             {QStringLiteral("NÚMERO INICIAL"), QString::number(r.nNFIni), 0.25},
             {QStringLiteral("NÚMERO FINAL"), QString::number(r.nNFFin), 0}});
    // Blank text in the answer falls back to the request's justification; if that is blank too,
    // the block is left out.
    const QString justificativa = r.xJust.trimmed().isEmpty() ? AInut.xJust : r.xJust;
    if (!justificativa.trimmed().isEmpty())
        p.texto(QStringLiteral("JUSTIFICATIVA"), justificativa);
    p.titulo(QStringLiteral("PROTOCOLO"));
    // The registration time follows the UF of the answer, or the request's when the answer has 0
    // there. The status cell stays blank while cStat is 0, as in the event printout.
    p.linha({{QStringLiteral("STATUS"), r.cStat > 0 ? QStringLiteral("%1 - %2").arg(r.cStat).arg(r.xMotivo) : QString(), 0.5},
             {QStringLiteral("PROTOCOLO"), r.nProt, 0.25},
             {QStringLiteral("DATA E HORA DO REGISTRO"), dataHora(r.dhRecbto, r.cUF > 0 ? r.cUF : AInut.cUF), 0}});

    report::Document paginas = relatorio.prepare();
    TDFeReportFortes::AplicarEscala(paginas, AConfig);
    return paginas;
}

} // namespace tolv::fiscal
