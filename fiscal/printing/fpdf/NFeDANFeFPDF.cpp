/*
 * Draws the DANFE of one NF-e as a stack of bands, one class per block of the form. OnInit reads
 * margins, logo and orientation once; CriarBandas then packs them into a TAmbienteFPDF and adds
 * the bands for each pass. Blocks whose size or presence depends on the data settle it in
 * Inicializar, because the layout needs the heights before drawing. The product block fills the
 * rest of the page and continues on further pages, while header, footers and watermark repeat.
 * Worked widths in the comments below take an upright page with 2 mm margins, where a band is 206
 * mm wide.
 */
#include "fiscal/printing/fpdf/NFeDANFeFPDF.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TextosNFe.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "fiscal/printing/textos/FiscalNFeDANFEClass.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/report/Fonts.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/InscricaoEstadual.h"
#include "platform/toolkit/DataHoraFiscal.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace tolv::fiscal {

namespace {

// Widths taken as a fraction of the band are whole millimetres, ties to even.
double Arred(double v) { return std::nearbyint(v); }

QString dinheiro(const core::Currency& v) { return core::formatMask(v.toDouble(), QStringLiteral(",0.00")); }
QString quatroCasas(double v) { return core::formatMask(v, QStringLiteral(",0.0000")); }
QString serie(int s) { return QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0')); }
QString numeroFormatado(int nNF) { return toolkit::FormatarNumeroNotaFiscal(QString::number(nNF)); }

const QString kFonte = QStringLiteral("Times");
constexpr double kLinha = 7; // height of a row of fields

} // namespace

// What every block reads: the document, the component, the utilities and the set-up.
struct TAmbienteFPDF
{
    // The three references are not owned: the NF-e, the component and the utilities must outlive
    // the bands. The members below them are copies.
    const TNFe& nfe;
    const TFiscalNFeDANFEClass& danfe;
    const TNFeUtilsFPDF& utils;
    bool paisagem = false;
    QByteArray logo;
    TLogoAlign logoAlign = TLogoAlign::laRight;
    TPosRecibo posCanhoto = TPosRecibo::prCabecalho;
    QString mensagem;
    double margemSuperior = 0, margemInferior = 0;
};

// Base of the blocks: access to the set-up and the two drawing helpers they share. Blocks with a
// title keep the top 4 mm for it and start their content below that.
class TBlocoNFe : public TFPDFBand
{
public:
    TBlocoNFe(TFPDFBandType ATipo, double AAltura, const TAmbienteFPDF& A) : TFPDFBand(ATipo, AAltura), A(A) {}

protected:
    // Refers to the set-up held by the report, which CriarBandas replaces only after the bands of
    // the former pass are gone. On destruction the set-up goes before the base class's bands, so a
    // band's destructor must not read it.
    const TAmbienteFPDF& A;
    const TNFe& nfe() const { return A.nfe; }

    static void Titulo(IFPDF& p, const QString& texto, double w)
    {
        p.SetFont(QStringLiteral("B"), 7);
        p.TextBox(0, 1, w, 7, texto, 'T', 'L', false, false);
    }
    // A field: the caption (6) at the top left of a framed box and the value at its bottom.
    static void Campo(IFPDF& p, double x, double y, double w, double h, const QString& legenda, const QString& valor,
                      QChar alinhamento = 'L', bool negrito = false, double tamanho = 10)
    {
        // Two boxes share one area and only the first is framed, so the border is drawn once.
        // Neither wraps: a long value shrinks instead. The value's font remains set afterwards, so
        // code drawing text after Campo has to choose its own.
        p.SetFont(QString(), 6);
        p.TextBox(x, y, w, h, legenda, 'T', 'L', true, false);
        p.SetFont(negrito ? QStringLiteral("B") : QString(), tamanho);
        p.TextBox(x, y, w, h, valor, 'B', alinhamento, false, false);
    }
};

// ---- stub ---------------------------------------------------------------------------------------

namespace {

TFPDFBandType tipoCanhoto(TPosRecibo pos)
{
    switch (pos) {
    case TPosRecibo::prRodape: return TFPDFBandType::btBottomMargin;
    case TPosRecibo::prEsquerda: return TFPDFBandType::btLeftMargin;
    default: return TFPDFBandType::btTopMargin;
    }
}

} // namespace

class TBlocoCanhoto : public TBlocoNFe
{
public:
    // The 20 mm also match the indent that Passagem reserves for a left band; changing one calls
    // for changing the other.
    explicit TBlocoCanhoto(const TAmbienteFPDF& A) : TBlocoNFe(tipoCanhoto(A.posCanhoto), 20, A) {}

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const bool esquerda = A.posCanhoto == TPosRecibo::prEsquerda;
        const bool rodape = A.posCanhoto == TPosRecibo::prRodape;
        // Length of the stub along its text. At the left it runs up the page: 297 - 2 - 2 = 293 on
        // an upright page, against 206 across the top or foot.
        const double w = esquerda ? c.AlturaPagina - A.margemSuperior - A.margemInferior : c.Largura;
        // Left stub: (u, v) of the upright stub become (v, w - u) on the page, read upwards.
        auto caixa = [&](double u, double v, double uw, double vh, const QString& t, QChar va, QChar ha, bool borda,
                         bool quebra = true) {
            // With w = 293 the sentence box (u 0, v 0, uw 237, vh 10) lands at x 0, y 293 - 0 -
            // 237 = 56, 10 wide and 237 high, so the start of the stub lies at the foot of the
            // page.
            if (esquerda)
                p.TextBox(v, w - u - uw, vh, uw, t, va, ha, borda, quebra, 90);
            else
                p.TextBox(u, v, uw, vh, t, va, ha, borda, quebra);
        };
        auto tracejada = [&](double v) {
            if (esquerda)
                p.DashedLine(v, 0, v, w);
            else
                p.DashedLine(0, v, w, v);
        };
        // At the foot the cut line lies above the stub, at 1 mm, and the boxes move down by 2 to
        // fill 2 to 20. Elsewhere the boxes take 0 to 18 and the cut line follows at 19.
        const double dy = rodape ? 2 : 0;
        if (rodape)
            tracejada(1);

        const TNFe& n = nfe();
        const TEnderDest& e = n.Dest.EnderDest;
        const QString destinatario = n.Dest.xNome + QStringLiteral(" - ") + e.xLgr + QStringLiteral(", ") + e.nro +
                                     QStringLiteral(" - ") +
                                     (e.xCpl.isEmpty() ? QString() : e.xCpl + QStringLiteral(" - ")) + e.xBairro +
                                     QLatin1Char(' ') + e.xMun + QLatin1Char('-') + e.UF;
        // On an outgoing note the goods come from the issuer and go to the recipient; on an
        // incoming one the two change places in the sentence.
        const bool saida = n.Ide.tpNF == TTipoNFe::tnSaida;
        // The values go in through one arg call, which fills all places at once; with chained
        // calls a name containing "%2" would be expanded too.
        const QString frase =
            QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA INDICADA %2. "
                           "EMISSÃO: %3 VALOR TOTAL: R$ %4 DESTINATÁRIO: %5")
                .arg(saida ? n.Emit.xNome : destinatario, A.paisagem ? QStringLiteral("AO LADO") : QStringLiteral("ABAIXO"),
                     toolkit::TextoDataFiscal(n.Ide.dEmi, n.Ide.cUF), dinheiro(n.Total.ICMSTot.vNF),
                     saida ? destinatario : n.Emit.xNome);
        // 0.81 x 206 = 166.86 gives 167 for the sentence, leaving 39 for the number box.
        const double esq = Arred(0.81 * w);
        p.SetFont(kFonte, QString(), 7);
        caixa(0, dy, esq, 10, frase, 'C', 'L', true);

        caixa(esq, dy, w - esq, 18, QString(), 'T', 'L', true);
        p.SetFont(QStringLiteral("B"), 14);
        caixa(esq, dy + 0.5, w - esq, 6, QStringLiteral("NF-e"), 'T', 'C', false, false);
        const QString numero = A.danfe.FormatarNumeroDocumento ? numeroFormatado(n.Ide.nNF) : QString::number(n.Ide.nNF);
        p.SetFont(QStringLiteral("B"), 10);
        caixa(esq, dy + 8, w - esq, 9, QStringLiteral("Nº. ") + numero + QStringLiteral("\r\nSérie ") + serie(n.Ide.serie),
              'T', 'C', false, false);

        const double data = Arred(0.17 * w);
        p.SetFont(QString(), 6);
        caixa(0, dy + 10, data, 8, QStringLiteral("DATA DE RECEBIMENTO"), 'T', 'L', true);
        caixa(data, dy + 10, esq - data, 8, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), 'T', 'L', true);
        if (!rodape)
            tracejada(19);
        // Passagem tests this before each draw, so later pages get back the 20 mm at the top or
        // foot; at the left the indent stays. Each pass builds a new stub, so it appears in both.
        Visivel = false; // once, on the first page
    }
};

// ---- header -------------------------------------------------------------------------------------

class TBlocoDadosNFe : public TBlocoNFe
{
public:
    // The 46 mm are a top part of 32 and two rows of fields of 7. Bytes that are not a readable
    // picture give a null image, and Emitente then leaves the logo out.
    explicit TBlocoDadosNFe(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btPageHeader, 46, A)
    {
        FLogo = QImage::fromData(A.logo);
    }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        // For 206 mm: 0.41 gives 84, 0.17 gives 35 and the last column takes the remaining 87, so
        // rounding leaves no gap at the right edge.
        const double W1 = Arred(0.41 * W), W2 = Arred(0.17 * W), W3 = W - W1 - W2;
        Emitente(p, W1);
        TituloDANFE(p, W1, W2, c);
        Chave(p, W1 + W2, W3);

        const TNFe& n = nfe();
        Campo(p, 0, 32, W1 + W2, kLinha, QStringLiteral("NATUREZA DA OPERAÇÃO"), n.Ide.natOp, 'L', true);
        const auto [legenda, valor] = Protocolo();
        Campo(p, W1 + W2, 32, W3, kLinha, legenda, valor, 'C', true);

        const double ie = Arred(0.333 * W);
        Campo(p, 0, 39, ie, kLinha, QStringLiteral("INSCRIÇÃO ESTADUAL"), toolkit::FormatarIE(n.Emit.IE, n.Emit.EnderEmit.UF), 'L', true);
        Campo(p, ie, 39, ie, kLinha, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIBUT."), n.Emit.IEST, 'L', true);
        Campo(p, 2 * ie, 39, W - 2 * ie, kLinha, QStringLiteral("CNPJ"), FormatarCNPJCPFDANFe(n.Emit.CNPJCPF), 'L', true);
    }

private:
    QImage FLogo;

    // Fills the issuer box in one of three ways: the logo alone, the logo at the right with name
    // and address beside it, or the text over the full width.
    void Emitente(IFPDF& p, double W1)
    {
        p.TextBox(0, 0, W1, 32, QString(), 'T', 'L', true);
        if (A.paisagem)
            p.SetFont(kFonte, QStringLiteral("B"), 8);
        else
            p.SetFont(kFonte, QStringLiteral("I"), 6);
        p.TextBox(0, 0.5, W1, 4, QStringLiteral("IDENTIFICAÇÃO DO EMITENTE"), 'T', 'C', false, false);

        const bool comLogo = !FLogo.isNull() && FLogo.width() > 0 && FLogo.height() > 0;
        const double razao = comLogo ? double(FLogo.width()) / FLogo.height() : 1.0;
        double areaLargura = W1 - 2;
        // The logo is scaled to the width and then, if too tall, to 27 mm of height with its
        // proportions kept. In a box 84 wide a 4:1 logo becomes 79 x 19.75, a square one 27 x 27.
        // Name and address are not printed in this case.
        if (comLogo && A.logoAlign == TLogoAlign::laFull) {
            double lw = W1 - 5, lh = lw / razao;
            if (lh > 27) {
                lh = 27;
                lw = lh * razao;
            }
            if (p.PassagemFinal())
                p.Image((W1 - lw) / 2, (32 - lh) / 2 + 1, lw, lh, FLogo);
            return;
        }
        if (comLogo) {
            // A third of the box, 28 of 84. A square logo would be 28 high, so it drops to 27 x 27
            // and leaves 84 - 27 - 3 = 54 for the text. The text width is reduced in both passes,
            // though the picture is drawn only in the last.
            double lw = Arred(W1 / 3), lh = lw / razao;
            if (lh > 27) {
                lh = 27;
                lw = lh * razao;
            }
            if (p.PassagemFinal())
                p.Image(W1 - 1 - lw, (32 - lh) / 2, lw, lh, FLogo);
            areaLargura = W1 - lw - 3;
        }

        const TNFe& n = nfe();
        const TenderEmit& e = n.Emit.EnderEmit;
        QStringList linhas;
        linhas << e.xLgr + QStringLiteral(", ") + e.nro + (e.xCpl.isEmpty() ? QString() : QStringLiteral(" - ") + e.xCpl);
        linhas << e.xBairro + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
        if (e.CEP > 0)
            linhas << QStringLiteral("CEP: ") + FormatarCEPDANFe(e.CEP);
        if (!e.fone.isEmpty())
            linhas << QStringLiteral("Fone/Fax: ") + e.fone;
        const QString endereco = linhas.join(QStringLiteral("\r\n"));

        const double topo = 3.5, alturaArea = 32 - topo;
        p.SetFont(QString(), 8);
        const double alturaEndereco = p.Linhas(endereco, areaLargura) * p.AlturaFonte();
        double tamanho = 12;
        double alturaNome = 0;
        // Shrinks the company name from 12 in steps of 0.5 until it and the address fit in 26.5 mm
        // (28.5 less 2), or 8 is reached and taken as it is. The address is measured before, in
        // its own font. On leaving, the bold font of the chosen size is still set, and the drawing
        // of the name below relies on that.
        for (;; tamanho -= 0.5) {
            p.SetFont(QStringLiteral("B"), tamanho);
            alturaNome = p.Linhas(n.Emit.xNome, areaLargura) * p.AlturaFonte();
            if (tamanho <= 8 || alturaNome + alturaEndereco <= alturaArea - 2)
                break;
        }
        const double y = topo + std::max(0.0, (alturaArea - alturaNome - alturaEndereco) / 2);
        p.TextBox(1, y, areaLargura, alturaNome, n.Emit.xNome, 'T', 'C', false);
        p.SetFont(QString(), 8);
        p.TextBox(1, y + alturaNome, areaLargura, alturaEndereco, endereco, 'T', 'C', false);
    }

    void TituloDANFE(IFPDF& p, double x, double w, const TFPDFContexto& c)
    {
        const TNFe& n = nfe();
        p.TextBox(x, 0, w, 32, QString(), 'T', 'L', true);
        p.SetFont(QStringLiteral("B"), 14);
        p.TextBox(x, 0.5, w, 6, QStringLiteral("DANFE"), 'T', 'C', false, false);
        p.SetFont(QString(), 8);
        p.TextBox(x, 6, w, 8, QStringLiteral("Documento Auxiliar da Nota Fiscal Eletrônica"), 'T', 'C', false);
        p.TextBox(x + 2, 14, w - 2, 3, QStringLiteral("0 - ENTRADA"), 'T', 'L', false, false);
        p.TextBox(x + 2, 17, w - 2, 3, QStringLiteral("1 - SAÍDA"), 'T', 'L', false, false);
        p.SetFont(QStringLiteral("B"), 12);
        p.TextBox(x + 27, 14, 5, 6, TpNFToStr(n.Ide.tpNF), 'C', 'C', true, false);
        p.SetFont(QStringLiteral("B"), 10);
        p.TextBox(x, 22, w, 3, QStringLiteral("Nº. ") + numeroFormatado(n.Ide.nNF), 'T', 'C', false, false);
        p.TextBox(x, 25, w, 3, QStringLiteral("Série ") + serie(n.Ide.serie), 'T', 'C', false, false);
        p.SetFont(QStringLiteral("I"), 8);
        // In the counting pass the total is 0 and page 1 reads "1/0"; that output is discarded,
        // and the text stays on one line either way.
        p.TextBox(x, 28, w, 3, QStringLiteral("Folha %1/%2").arg(c.Pagina).arg(c.TotalPaginas), 'T', 'C', false, false);
    }

    // Asked by Chave; Protocolo tests the same two emission types in its switch, so a change here
    // belongs there too.
    bool Contingencia() const
    {
        const TFiscalTipoEmissao t = nfe().Ide.tpEmis;
        return t == TFiscalTipoEmissao::teContingencia || t == TFiscalTipoEmissao::teFSDA;
    }

    void Chave(IFPDF& p, double x, double w)
    {
        const QString chave = toolkit::SomenteNumeros(nfe().infNFe.ID);
        p.TextBox(x, 0, w, 32, QString(), 'T', 'L', true);
        // Code 128 set C packs two digits into each symbol, so a key with an odd number of digits,
        // or none, gets no barcode.
        if (!chave.isEmpty() && chave.size() % 2 == 0)
            p.Code128(x + (w - 75) / 2, 2, 75, 12, chave);
        p.Line(x, 16, x + w, 16);
        p.Line(x, 24, x + w, 24);
        p.SetFont(QString(), 6);
        p.TextBox(x, 16, w, 3, QStringLiteral("CHAVE DE ACESSO"), 'T', 'L', false, false);
        p.SetFont(QStringLiteral("B"), 10);
        p.TextBox(x + 2, 19.5, w - 4, 4, toolkit::FormatarChaveAcesso(chave), 'T', 'C', false, false);
        // In these modes the strip below 24 mm holds a second barcode in place of the consultation
        // text, hence the early return. It too needs an even, non-empty number.
        if (Contingencia()) {
            const QString contingencia = A.utils.GetChaveContingencia();
            if (!contingencia.isEmpty() && contingencia.size() % 2 == 0)
                p.Code128(x + (w - 67.5) / 2 + 4, 25, 67.5, 6, contingencia);
            return;
        }
        p.SetFont(QString(), 8);
        p.TextBox(x, 25, w, 3.5, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), 'T', 'C', false,
                  false);
        p.TextBox(x, 28.5, w, 3.5, QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz Autorizadora"), 'T',
                  'C', false, false);
    }

    // Caption and value of the field beside the operation, chosen by the emission type. An empty
    // pair still draws an empty frame, because Campo is called in any case.
    std::pair<QString, QString> Protocolo() const
    {
        const TNFe& n = nfe();
        const TProcNFe& proc = n.procNFe;
        const QString autorizacao = proc.nProt + QLatin1Char(' ') + toolkit::TextoDataHoraFiscal(proc.dhRecbto, n.Ide.cUF);
        switch (n.Ide.tpEmis) {
        case TFiscalTipoEmissao::teContingencia:
        case TFiscalTipoEmissao::teFSDA:
            return {QStringLiteral("DADOS DA NF-E"), A.utils.GetChaveContingencia()};
        case TFiscalTipoEmissao::teDPEC:
            if (!proc.nProt.isEmpty())
                return {QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DO EPEC"), autorizacao};
            return {QStringLiteral("NÚMERO DE REGISTRO DPEC"), QString()};
        case TFiscalTipoEmissao::teOffLine: return {};
        default: break;
        }
        // For the remaining emission types a denied note changes only the caption, and a missing
        // protocol puts the no-authorization text in the value.
        const QString legenda = A.utils.NotaDenegada() ? QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO")
                                                       : QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
        return {legenda, proc.nProt.isEmpty() ? QStringLiteral("NFe sem Autorização de Uso da SEFAZ") : autorizacao};
    }
};

// ---- recipient, pick-up and delivery ------------------------------------------------------------

namespace {

QString municipio(const QString& xMun, const QString& xPais)
{
    // Trimming and upper-casing serve the comparison only: "Exterior" with country CHILE prints as
    // "Exterior - CHILE".
    if (xMun.trimmed().toUpper() == QLatin1String("EXTERIOR") && !xPais.isEmpty())
        return xMun + QStringLiteral(" - ") + xPais;
    return xMun;
}

} // namespace

class TBlocoDestinatarioRemetente : public TBlocoNFe
{
public:
    explicit TBlocoDestinatarioRemetente(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btData, 25, A) {}

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        const TNFe& n = nfe();
        const TDest& d = n.Dest;
        const TEnderDest& e = d.EnderDest;
        Titulo(p, QStringLiteral("DESTINATÁRIO / REMETENTE"), W);
        // 126, 47 and D = 33 of 206. D is used again in the two rows below, so that the three date
        // and time fields line up at the right.
        const double nome = Arred(0.61 * W), doc = Arred(0.23 * W), D = W - nome - doc;
        Campo(p, 0, 4, nome, kLinha, QStringLiteral("NOME / RAZÃO SOCIAL"), d.xNome);
        Campo(p, nome, 4, doc, kLinha, QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(d.CNPJCPF), 'C', true);
        Campo(p, nome + doc, 4, D, kLinha, QStringLiteral("DATA DA EMISSÃO"), toolkit::TextoDataFiscal(n.Ide.dEmi, n.Ide.cUF), 'C');

        // 97, 43 and 206 - 97 - 43 - 33 = 33 for the CEP; the widths before the date add up to W -
        // D.
        const double end = Arred(0.47 * W), bairro = Arred(0.21 * W), cep = W - end - bairro - D;
        const QDateTime saida = SaidaNoRelogioDaUF();
        Campo(p, 0, 11, end, kLinha, QStringLiteral("ENDEREÇO"),
              e.xLgr + QStringLiteral(", ") + e.nro + (e.xCpl.isEmpty() ? QString() : QStringLiteral(" - ") + e.xCpl));
        Campo(p, end, 11, bairro, kLinha, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro);
        Campo(p, end + bairro, 11, cep, kLinha, QStringLiteral("CEP"), FormatarCEPDANFe(e.CEP), 'C');
        Campo(p, W - D, 11, D, kLinha, QStringLiteral("DATA DA SAÍDA/ENTRADA"),
              saida.isValid() && saida.date().isValid() ? core::formatDate(saida.date()) : QString(), 'C', true);

        // 8 mm go to the state; the other 68 are split into 34 for the phone and 34 for the
        // registration.
        const double fone = Arred((W - end - D - 8) / 2);
        const double ie = W - end - 8 - fone - D;
        Campo(p, 0, 18, end, kLinha, QStringLiteral("MUNICÍPIO"), municipio(e.xMun, e.xPais));
        Campo(p, end, 18, 8, kLinha, QStringLiteral("UF"), e.UF, 'C');
        Campo(p, end + 8, 18, fone, kLinha, QStringLiteral("FONE / FAX"), e.fone, 'C');
        Campo(p, end + 8 + fone, 18, ie, kLinha, QStringLiteral("INSCRIÇÃO ESTADUAL"), d.IE, 'C');
        Campo(p, W - D, 18, D, kLinha, QStringLiteral("HORA DA SAÍDA/ENTRADA"), HoraSaida(), 'C', true);
    }

private:
    QString HoraSaida() const
    {
        const TNFe& n = nfe();
        // The version is a double, so 2.0 is compared with a tolerance. Midnight counts as no time
        // given and leaves the field blank, also for an exit at exactly 00:00.
        const QDateTime h = std::abs(n.infNFe.Versao - 2.0) < 1e-6 ? n.Ide.hSaiEnt : SaidaNoRelogioDaUF();
        return h.isValid() && h.time() != QTime(0, 0) ? core::formatTime(h.time()) : QString();
    }

    // The exit date-time on the issuing UF's clock (layout 2.00 keeps date and time apart, unzoned).
    QDateTime SaidaNoRelogioDaUF() const
    {
        const TNFe& n = nfe();
        if (std::abs(n.infNFe.Versao - 2.0) < 1e-6)
            return n.Ide.dSaiEnt;
        return toolkit::DataHoraFiscalUF(n.Ide.dSaiEnt, n.Ide.cUF);
    }
};

// One layout for the pick-up and the delivery place. It is compiled for both TRetirada and
// TEntrega, so a field read here must exist under the same name in each.
template <class TLocal>
class TBlocoLocal : public TBlocoNFe
{
public:
    TBlocoLocal(const TAmbienteFPDF& A, const TLocal& ALocal, QString ATitulo)
        : TBlocoNFe(TFPDFBandType::btData, 25, A), FLocal(ALocal), FTitulo(std::move(ATitulo))
    {
    }

    // Decided before the pages are laid out; without a CNPJ or CPF the block is dropped and its 25
    // mm go to the product block.
    void Inicializar(const TFPDFContexto&) override { Visivel = !FLocal.CNPJCPF.isEmpty(); }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        const TLocal& l = FLocal;
        Titulo(p, FTitulo, W);
        const double nome = Arred(0.61 * W), doc = Arred(0.23 * W), ie = W - nome - doc;
        Campo(p, 0, 4, nome, kLinha, QStringLiteral("NOME / RAZÃO SOCIAL"), l.xNome);
        Campo(p, nome, 4, doc, kLinha, QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(l.CNPJCPF), 'C', true);
        Campo(p, nome + doc, 4, ie, kLinha, QStringLiteral("INSCRIÇÃO ESTADUAL"), l.IE, 'C');

        QString endereco = l.xLgr;
        if (!l.nro.isEmpty())
            endereco += QStringLiteral(", ") + l.nro;
        if (!l.xCpl.isEmpty())
            endereco += QStringLiteral(" - ") + l.xCpl;
        // 0.355 x 206 gives 73, plus ie = 33 makes 106; 69 for the district leaves 31 for the CEP.
        const double end = Arred(0.355 * W) + ie, bairro = Arred(0.335 * W);
        Campo(p, 0, 11, end, kLinha, QStringLiteral("ENDEREÇO"), endereco);
        Campo(p, end, 11, bairro, kLinha, QStringLiteral("BAIRRO / DISTRITO"), l.xBairro);
        Campo(p, end + bairro, 11, W - end - bairro, kLinha, QStringLiteral("CEP"), FormatarCEPDANFe(l.CEP), 'C');

        const double mun = Arred(0.805 * W);
        Campo(p, 0, 18, mun, kLinha, QStringLiteral("MUNICÍPIO"), municipio(l.xMun, l.xPais));
        Campo(p, mun, 18, 8, kLinha, QStringLiteral("UF"), l.UF, 'C');
        Campo(p, mun + 8, 18, W - mun - 8, kLinha, QStringLiteral("FONE / FAX"), l.fone, 'C');
    }

private:
    const TLocal& FLocal;
    QString FTitulo;
};

class TBlocoLocalRetirada : public TBlocoLocal<TRetirada>
{
public:
    explicit TBlocoLocalRetirada(const TAmbienteFPDF& A)
        : TBlocoLocal(A, A.nfe.Retirada, QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"))
    {
    }
};

class TBlocoLocalEntrega : public TBlocoLocal<TEntrega>
{
public:
    explicit TBlocoLocalEntrega(const TAmbienteFPDF& A)
        : TBlocoLocal(A, A.nfe.Entrega, QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"))
    {
    }
};

// ---- invoice and instalments --------------------------------------------------------------------

namespace {

// 15 x 8 upright and 20 x 6 in landscape both make 120 cells. TBlocoDadosAdicionais passes the
// same product when it asks for the instalments left over, so both blocks must keep using these
// two functions.
int duplicatasPorLinha(bool paisagem) { return paisagem ? 20 : 15; }
int linhasDuplicatas(bool paisagem) { return paisagem ? 6 : 8; }

} // namespace

class TBlocoFaturaDuplicatas : public TBlocoNFe
{
public:
    explicit TBlocoFaturaDuplicatas(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btData, 0, A) {}

    void Inicializar(const TFPDFContexto&) override
    {
        const int n = nfe().Cobr.Dup.Count();
        // Instalments alone decide: an invoice text without any does not bring up the block.
        Visivel = n > 0;
        FFatura = A.utils.GetTextoFatura();
        const double f = FFatura.isEmpty() ? 0 : 5;
        const int porLinha = duplicatasPorLinha(A.paisagem);
        // Rounds up: 17 instalments upright give (17 + 14) / 15 = 2 rows. The limit caps the grid
        // at 120.
        FLinhas = std::min((n + porLinha - 1) / porLinha, linhasDuplicatas(A.paisagem));
        // Has to agree with the positions in Desenhar: title 4, invoice line with its gap 5, and 8
        // per row. Two rows under an invoice line make 5 + 16 + 4 = 25; the grid then runs from 9
        // to 25.
        if (A.danfe.ExibeCampoDuplicata)
            Altura = FLinhas == 0 ? f : f + FLinhas * 8 + 4;
        else
            Altura = f + 4;
    }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        Titulo(p, QStringLiteral("FATURA / DUPLICATA"), W);
        double y = 4;
        if (!FFatura.isEmpty() && A.danfe.ExibeCampoFatura) {
            p.SetFont(QString(), 8);
            p.TextBox(0, 4, W, 4, FFatura, 'C', 'L', true, false);
            y = 9;
        }
        if (!A.danfe.ExibeCampoDuplicata)
            return;
        const TDupCollection& dups = nfe().Cobr.Dup;
        const int porLinha = duplicatasPorLinha(A.paisagem);
        const int total = std::min(dups.Count(), FLinhas * porLinha);
        // 6 mm at the left hold the captions; upright, 15 cells share the other 200, 13.33 each.
        const double cw = (W - 6) / porLinha;
        for (int r = 0; r < FLinhas; ++r) {
            const double yr = y + r * 8;
            p.SetFont(QString(), 6);
            p.TextBox(0, yr, 6, 2.5, QStringLiteral("Num."), 'T', 'L', false, false);
            p.TextBox(0, yr + 2.5, 6, 2.5, QStringLiteral("Venc."), 'T', 'L', false, false);
            p.TextBox(0, yr + 5, 6, 2.5, QStringLiteral("Valor"), 'T', 'L', false, false);
            p.Line(0, yr, 0, yr + 8);
            p.Line(W, yr, W, yr + 8);
            if (r == 0)
                p.Line(0, yr, W, yr);
            else
                p.DashedLine(0, yr, W, yr);
            for (int j = 0; j < porLinha; ++j) {
                // The grid fills row by row: upright, r 1 and j 2 is instalment 17, counted from
                // 0.
                const int i = r * porLinha + j;
                if (i >= total)
                    break;
                const double x = 6 + j * cw;
                p.DashedLine(x, yr, x, yr + 8);
                const TDupCollectionItem& d = dups[i];
                bool ok = false;
                const int numero = d.nDup.trimmed().toInt(&ok);
                p.SetFont(QString(), 7);
                if (ok && numero > 0)
                    p.TextBox(x, yr, cw, 2.5, d.nDup, 'T', 'R', false, false);
                else
                    p.TextBox(x, yr, cw, 2.5, QStringLiteral("%1").arg(j + 1, 3, 10, QLatin1Char('0')), 'T', 'L', true,
                              false);
                p.TextBox(x, yr + 2.5, cw, 2.5, core::formatDate(d.dVenc.date()), 'T', 'R', false, false);
                p.TextBox(x, yr + 5, cw, 2.5, dinheiro(d.vDup), 'T', 'R', false, false);
            }
        }
        if (FLinhas > 0)
            p.Line(0, y + FLinhas * 8, W, y + FLinhas * 8);
    }

private:
    QString FFatura;
    int FLinhas = 0;
};

// ---- payments -----------------------------------------------------------------------------------

class TBlocoPagamentos : public TBlocoNFe
{
public:
    explicit TBlocoPagamentos(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btData, 12, A) {}

    void Inicializar(const TFPDFContexto&) override
    {
        const TpagCollection& pag = nfe().pag;
        const bool semPagamento = pag.Count() == 1 && pag[0].tPag == TnfFormaPagamento::fpSemPagamento;
        // Hidden when there are instalments, when there are no entries, or when the single entry
        // means no payment.
        Visivel = nfe().Cobr.Dup.Count() == 0 && pag.Count() > 0 && !semPagamento;
        int n = 0;
        for (int i = 0; i < pag.Count(); ++i)
            if (pag[i].tPag != TnfFormaPagamento::fpSemPagamento)
                ++n;
        const int porLinha = A.paisagem ? 9 : 4;
        // Rounded up and held between 1 and 4 rows: 5 payments upright give 2 rows and a height of
        // 20. Upright, at most 16 cells are drawn.
        FLinhas = std::clamp((n + porLinha - 1) / porLinha, 1, 4);
        // Every row of cells stays inside the band (the first row fills the 12 mm).
        Altura = 4 + FLinhas * 8;
    }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        Titulo(p, QStringLiteral("PAGAMENTO"), W);
        // Upright, 206 / 3.968 = 51.9 rounds to 52, less 1 makes a cell of 51; landscape uses a
        // fixed 28.
        const double cw = A.paisagem ? 28 : Arred(W / 3.968) - 1;
        const int porLinha = A.paisagem ? 9 : 4;
        const TpagCollection& pag = nfe().pag;
        // k counts the cells drawn and i the entries read, so a skipped entry leaves no hole. Cell
        // 5 upright falls in column 1, row 1 (from 0): x 51.7, y 12.
        int k = 0;
        for (int i = 0; i < pag.Count() && k < FLinhas * porLinha; ++i) {
            const TpagCollectionItem& pg = pag[i];
            if (pg.tPag == TnfFormaPagamento::fpSemPagamento)
                continue;
            const double x = (k % porLinha) * (cw + 0.7);
            const double y = 4 + (k / porLinha) * 8;
            p.Rect(x, y, cw, 8);
            p.SetFont(QString(), 6);
            p.TextBox(x, y + 0.5, cw, 3, QStringLiteral("Forma"), 'T', 'L', false, false);
            p.TextBox(x, y + 4, cw, 3, QStringLiteral("Valor"), 'T', 'L', false, false);
            p.SetFont(QStringLiteral("B"), 7);
            const double rotulo = 7;
            p.TextBox(x + rotulo, y + 0.5, cw - rotulo, 3, FormaPagamentoToDescricao(pg.tPag, pg.xPag), 'T', 'R', false,
                      false);
            p.TextBox(x + rotulo, y + 4, cw - rotulo, 3, QStringLiteral("R$ ") + dinheiro(pg.vPag), 'T', 'R', false, false);
            ++k;
        }
    }

private:
    int FLinhas = 1;
};

// ---- tax ----------------------------------------------------------------------------------------

class TBlocoCalculoImposto : public TBlocoNFe
{
public:
    explicit TBlocoCalculoImposto(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btData, 18, A) {}

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        Titulo(p, QStringLiteral("CÁLCULO DO IMPOSTO"), 31);
        const TICMSTot& t = nfe().Total.ICMSTot;
        // The place in the table is the place on paper: first index the row, second the column.
        // The figures are printed as they stand in the totals; nothing is added up here.
        const std::pair<QString, core::Currency> linhas[2][9] = {
            {{QStringLiteral("BASE DE CÁLC. DO ICMS"), t.vBC},
             {QStringLiteral("VALOR DO ICMS"), t.vICMS},
             {QStringLiteral("BASE DE CÁLC. ICMS S.T."), t.vBCST},
             {QStringLiteral("VALOR DO ICMS SUBST."), t.vST},
             {QStringLiteral("V. IMP. IMPORTAÇÃO"), t.vII},
             {QStringLiteral("V. ICMS UF REMET."), t.vICMSUFRemet},
             {QStringLiteral("VALOR DO FCP"), t.vFCPUFDest},
             {QStringLiteral("VALOR DO PIS"), t.vPIS},
             {QStringLiteral("V. TOTAL PRODUTOS"), t.vProd}},
            {{QStringLiteral("VALOR DO FRETE"), t.vFrete},
             {QStringLiteral("VALOR DO SEGURO"), t.vSeg},
             {QStringLiteral("DESCONTO"), t.vDesc},
             {QStringLiteral("OUTRAS DESPESAS"), t.vOutro},
             {QStringLiteral("VALOR TOTAL IPI"), t.vIPI},
             {QStringLiteral("V. ICMS UF DEST."), t.vICMSUFDest},
             {QStringLiteral("V. TOT. TRIB."), t.vTotTrib},
             {QStringLiteral("VALOR DA COFINS"), t.vCOFINS},
             {QStringLiteral("V. TOTAL DA NOTA"), t.vNF}}};
        // Nine equal columns of about 22.89 mm, not rounded, so they end at the right edge. The
        // last one, with the totals, is bold.
        const double w = W / 9;
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 9; ++i)
                Campo(p, i * w, 4 + r * kLinha, w, kLinha, linhas[r][i].first, dinheiro(linhas[r][i].second), 'R', i == 8);
    }
};

// ---- transport ----------------------------------------------------------------------------------

class TBlocoTransporte : public TBlocoNFe
{
public:
    explicit TBlocoTransporte(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btData, 25, A) {}

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        const TTransp& tr = nfe().Transp;
        Titulo(p, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"), W);
        bool ok = false;
        // If the version is not recognised, the freight wording of ve400 is used below.
        const TnfVersaoDF versao = DblToVersaoDF(ok, nfe().infNFe.Versao);
        // Plate and state fall back separately to the first trailer, so each may come from a
        // different vehicle.
        QString placa = tr.veicTransp.placa, uf = tr.veicTransp.UF;
        if (placa.isEmpty() && tr.Reboque.Count() > 0)
            placa = tr.Reboque[0].placa;
        if (uf.isEmpty() && tr.Reboque.Count() > 0)
            uf = tr.Reboque[0].UF;

        // For 206: 59.74 (not rounded), 31 and 8. Three columns of 31 and the state leave 45.26
        // for the CNPJ.
        const double nome = 0.29 * W, q15 = Arred(0.15 * W), q04 = Arred(0.04 * W);
        double x = 0;
        // Draws a cell and moves x on, so the calls must stay in order from left to right. The
        // last of a row takes W - x, and x goes back to 0 before the next row.
        auto cel = [&](double w, const QString& leg, const QString& val, QChar al = 'L', double y = 4) {
            Campo(p, x, y, w, kLinha, leg, val, al);
            x += w;
        };
        cel(nome, QStringLiteral("NOME / RAZÃO SOCIAL"), tr.Transporta.xNome);
        cel(q15, QStringLiteral("FRETE POR CONTA"), ModFreteToDesStr(tr.modFrete, ok ? versao : TnfVersaoDF::ve400), 'C');
        cel(q15, QStringLiteral("CÓDIGO ANTT"), tr.veicTransp.RNTC);
        cel(q15, QStringLiteral("PLACA DO VEÍCULO"), placa);
        cel(q04, QStringLiteral("UF"), uf, 'C');
        cel(W - x, QStringLiteral("CNPJ / CPF"), FormatarCNPJCPFDANFe(tr.Transporta.CNPJCPF), 'C');

        x = 0;
        cel(Arred(0.44 * W), QStringLiteral("ENDEREÇO"), tr.Transporta.xEnder, 'L', 11);
        cel(Arred(0.3 * W), QStringLiteral("MUNICÍPIO"), tr.Transporta.xMun, 'L', 11);
        cel(q04, QStringLiteral("UF"), tr.Transporta.UF, 'C', 11);
        cel(W - x, QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.Transporta.IE, 'L', 11);

        int qVol = 0;
        core::Currency pesoB, pesoL;
        QString esp, marca, nVol;
        bool primeiro = true;
        // Keeps a text while the volumes agree: "CX", "CX" gives "CX"; "CX", "PL" gives "VARIAS".
        // A blank at the start is replaced by the next text, but a blank after "CX" counts as
        // different.
        auto resumir = [&primeiro](QString& guardado, const QString& valor) {
            if (primeiro || guardado.isEmpty())
                guardado = valor;
            else if (valor != guardado)
                guardado = QStringLiteral("VARIAS");
        };
        for (int i = 0; i < tr.Vol.Count(); ++i) {
            const TVolCollectionItem& v = tr.Vol[i];
            qVol += v.qVol;
            pesoB = pesoB + v.pesoB;
            pesoL = pesoL + v.pesoL;
            resumir(esp, v.esp);
            resumir(marca, v.marca);
            resumir(nVol, v.nVol);
            primeiro = false;
        }
        // A total weight of zero prints as blank, as does a quantity of zero below.
        auto peso = [](const core::Currency& v) {
            return v > core::Currency() ? core::formatMask(v.toDouble(), QStringLiteral(",0.000")) : QString();
        };
        x = 0;
        const double q17 = Arred(0.17 * W);
        cel(Arred(0.1 * W), QStringLiteral("QUANTIDADE"), qVol > 0 ? core::formatMask(qVol, QStringLiteral(",0")) : QString(),
            'L', 18);
        cel(q17, QStringLiteral("ESPÉCIE"), esp, 'L', 18);
        cel(q17, QStringLiteral("MARCA"), marca, 'L', 18);
        cel(q17, QStringLiteral("NUMERAÇÃO"), nVol, 'L', 18);
        cel(Arred(0.2 * W), QStringLiteral("PESO BRUTO (Kg)"), peso(pesoB), 'R', 18);
        cel(W - x, QStringLiteral("PESO LÍQUIDO (Kg)"), peso(pesoL), 'R', 18);
    }
};

// ---- items --------------------------------------------------------------------------------------

namespace {

// Fractions of the width for 13 of the 14 columns; they add up to 0.945, and largurasItens gives
// the rest to the last. Titles, values and alignments in TBlocoProdutosServicos follow the same
// order, so a new column has to go into all of them.
constexpr double kColunas[] = {0.09, 0.28, 0.06, 0.05, 0.04, 0.03, 0.07, 0.06, 0.06, 0.06, 0.06, 0.05, 0.035};

std::vector<double> largurasItens(double W)
{
    std::vector<double> out;
    double soma = 0;
    for (double f : kColunas) {
        out.push_back(Arred(f * W));
        soma += out.back();
    }
    // At 206 the 13 rounded widths come to 192, which leaves 14 for the last column and makes the
    // row end at W.
    out.push_back(W - soma);
    return out;
}

} // namespace

// Prints the items over as many pages as they need. Passagem calls Desenhar once per page with a
// new Altura; FProximo remembers the next item, and NovaPagina asks for another page. Once the
// last item is out the flag stays false, and the layout moves on to the following band.
class TBlocoProdutosServicos : public TBlocoNFe
{
public:
    explicit TBlocoProdutosServicos(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btData, 0, A)
    {
        AlturaAutomatica = true;
    }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        const TNFe& n = nfe();
        const std::vector<double> w = largurasItens(W);
        p.SetFont(kFonte, QStringLiteral("B"), 7);
        p.TextBox(0, 1, W, 4, QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"), 'T', 'L', false, false);
        const QString titulos[] = {QStringLiteral("CÓDIGO\r\nPRODUTO"),
                                   QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"),
                                   QStringLiteral("NCM/SH"),
                                   n.Emit.CRT == TnfCRT::crtRegimeNormal ? QStringLiteral("O/CST") : QStringLiteral("O/CSOSN"),
                                   QStringLiteral("CFOP"),
                                   QStringLiteral("UN"),
                                   QStringLiteral("QUANT"),
                                   QStringLiteral("VALOR UNIT"),
                                   QStringLiteral("VALOR TOTAL"),
                                   QStringLiteral("B.CÁLC ICMS"),
                                   QStringLiteral("VALOR ICMS"),
                                   QStringLiteral("VALOR IPI"),
                                   QStringLiteral("ALÍQ. ICMS"),
                                   QStringLiteral("ALÍQ. IPI")};
        p.SetFont(QString(), 5);
        double x = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            p.TextBox(x, 4, w[i], 4, titulos[i], 'C', 'C', true, false);
            // The column rules run to the bottom of the band on each page, whether or not the
            // items reach it.
            p.Line(x, 4, x, Altura);
            x += w[i];
        }
        p.Line(W, 4, W, Altura);

        // Set before measuring: Linhas and AlturaFonte use the current font, which has to be the
        // one Item draws with.
        p.SetFont(QString(), 7);
        // total is the height counted against the limit and starts with the 4 mm of the title; y
        // is where the next item is drawn, below the column heads.
        double total = 4;
        double y = 9;
        int desenhados = 0;
        while (FProximo < n.Det.Count()) {
            const QString descricao = A.danfe.ManterXProd(n, FProximo);
            // Only the description wraps, so its line count sets the height: each line takes the
            // font height plus 0.5, and the result is rounded to hundredths.
            const double h =
                std::round(p.Linhas(descricao, w[1]) * (p.AlturaFonte() + 0.5) * 100.0) / 100.0;
            // The item is added before the test. With Altura 104 the limit is 100: three items of
            // 30 reach 94, a fourth would make 124 and goes to the next page.
            total += h;
            // A page always takes at least one item, so a very tall one cannot stop the report.
            if (total >= Altura - 4 && desenhados > 0) {
                // FProximo still points at the item that did not fit, so the next page begins with
                // it.
                NovaPagina = true;
                return;
            }
            Item(p, n, FProximo, w, descricao, y, h);
            y += h;
            p.DashedLine(0, y, W, y);
            ++FProximo;
            ++desenhados;
        }
    }

private:
    int FProximo = 0;

    void Item(IFPDF& p, const TNFe& n, int i, const std::vector<double>& w, const QString& descricao, double y, double h)
    {
        const TDetCollectionItem& d = n.Det[i];
        const TProd& pr = d.Prod;
        const TICMS& icms = d.Imposto.ICMS;
        // One value per column in the order of kColunas. The description comes from the caller, so
        // the text drawn is the text that was measured.
        const QString valores[] = {A.danfe.ManterCodigo(pr.cEAN, pr.cProd),
                                   descricao,
                                   pr.NCM,
                                   QStringLiteral("%1/%2").arg(OrigToStr(icms.orig),
                                                               A.danfe.ManterCst(n.Emit.CRT, icms.CSOSN, icms.CST)),
                                   pr.CFOP,
                                   pr.uCom,
                                   quatroCasas(pr.qCom.toDouble()),
                                   quatroCasas(pr.vUnCom),
                                   A.danfe.ManterVprod(pr.vProd.toDouble(), pr.vDesc.toDouble()),
                                   dinheiro(icms.vBC),
                                   dinheiro(icms.vICMS),
                                   dinheiro(d.Imposto.IPI.vIPI),
                                   dinheiro(icms.pICMS),
                                   dinheiro(d.Imposto.IPI.pIPI)};
        const QChar alinhamento[] = {'C', 'L', 'C', 'C', 'C', 'C', 'R', 'R', 'R', 'R', 'R', 'R', 'C', 'C'};
        p.SetFont(QString(), 7);
        double x = 0;
        for (size_t c = 0; c < w.size(); ++c) {
            // Column 1 wraps in the height measured for it; the others stay on one line and shrink
            // if too wide.
            p.TextBox(x, y, w[c], h, valores[c], 'T', alinhamento[c], false, c == 1);
            x += w[c];
        }
    }
};

// ---- ISSQN --------------------------------------------------------------------------------------

class TBlocoCalculoISSQN : public TBlocoNFe
{
public:
    explicit TBlocoCalculoISSQN(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btData, 11, A) {}

    void Inicializar(const TFPDFContexto&) override
    {
        const TISSQNtot& t = nfe().Total.ISSQNtot;
        // Needs a service total above zero and a base other than zero. Settled before layout, so
        // the product block leaves 11 mm for it only when it prints.
        Visivel = t.vServ > core::Currency() && t.vBC != core::Currency();
    }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        const TISSQNtot& t = nfe().Total.ISSQNtot;
        Titulo(p, QStringLiteral("CÁLCULO DO ISSQN"), W);
        const double w = W / 4;
        Campo(p, 0, 4, w, kLinha, QStringLiteral("INSCRIÇÃO MUNICIPAL"), nfe().Emit.IM);
        Campo(p, w, 4, w, kLinha, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), dinheiro(t.vServ), 'R');
        Campo(p, 2 * w, 4, w, kLinha, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), dinheiro(t.vBC), 'R');
        Campo(p, 3 * w, 4, W - 3 * w, kLinha, QStringLiteral("VALOR DO ISSQN"), dinheiro(t.vISS), 'R');
    }
};

// ---- additional data, footer, watermark ---------------------------------------------------------

class TBlocoDadosAdicionais : public TBlocoNFe
{
public:
    explicit TBlocoDadosAdicionais(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btPageFooter, 0, A) {}

    void Inicializar(const TFPDFContexto& c) override
    {
        FTexto = A.utils.GetTextoAdicional();
        // The instalments the grid has no room for.
        if (A.danfe.ExibeCampoDuplicata) {
            const QString mais = DuplicatasContinuacaoDANFe(
                nfe().Cobr, duplicatasPorLinha(A.paisagem) * linhasDuplicatas(A.paisagem));
            // A line break goes between only if there is text and it does not already end with
            // one.
            if (!mais.isEmpty())
                FTexto += (FTexto.isEmpty() || FTexto.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\r\n")) + mais;
        }
        const report::FontSpec fonte = report::font(kFonte, 7);
        // Must match the text box in Desenhar: 0.66 x 206 gives 136, less 2 is 134, and the 0.6
        // below is the box padding of 0.3 on each side. With another width the line count would
        // not fit the text drawn.
        const double largura = Arred(0.66 * c.Largura) - 2;
        int linhas = 0;
        for (const QString& parte : FTexto.split(QStringLiteral("\r\n")))
            linhas += report::lineCount(parte, fonte, largura - 0.6);
        // Three spare lines, at least 10 mm, plus 4 for the title: a short text still makes a band
        // of 14 mm. The band is a page footer, so this height is taken from each page.
        Altura = std::max(Arred(report::lineHeight(fonte) * (linhas + 3)), 10.0) + 4;
    }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double W = c.Largura;
        const double caixa = Arred(0.66 * W);
        p.SetFont(kFonte, QStringLiteral("B"), 7);
        p.TextBox(0, 1, W, 3, QStringLiteral("DADOS ADICIONAIS"), 'T', 'L', false, false);
        p.SetFont(QStringLiteral("B"), 6);
        p.TextBox(0, 4, caixa, Altura - 4, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), 'T', 'L', true, false);
        p.TextBox(caixa, 4, W - caixa, Altura - 4, QStringLiteral("RESERVADO AO FISCO"), 'T', 'L', true, false);
        p.SetFont(QString(), 7);
        p.TextBox(1, 7, caixa - 2, Altura - 7, FTexto, 'T', 'L', false);
    }

private:
    QString FTexto;
};

// Added after the additional data and therefore placed under it, since Passagem stacks the footers
// in the order they were added.
class TBlocoRodape : public TBlocoNFe
{
public:
    explicit TBlocoRodape(const TAmbienteFPDF& A) : TBlocoNFe(TFPDFBandType::btPageFooter, 5, A) {}

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        // An empty message draws nothing, but the band still takes its 5 mm.
        if (A.mensagem.isEmpty())
            return;
        const QStringList partes = A.mensagem.split(QLatin1Char('|'));
        const QChar alinhamentos[] = {'L', 'C', 'R'};
        p.SetFont(kFonte, QStringLiteral("I"), 6);
        // Up to three parts, left, centre and right, share one box across the width. "A|B" prints
        // A at the left and B in the middle; parts after the third are dropped.
        for (int i = 0; i < std::min<qsizetype>(3, partes.size()); ++i)
            p.TextBox(0, 1, c.Largura, 4, partes[i], 'T', alinhamentos[i], false, false);
    }
};

// Grey status texts laid over each finished page. The overlay is drawn from the top edge of the
// paper, so y here is a page position: H - 130 is 167 on an upright sheet.
class TBlocoMarcaDagua : public TBlocoNFe
{
public:
    TBlocoMarcaDagua(const TAmbienteFPDF& A, bool ACancelada)
        : TBlocoNFe(TFPDFBandType::btOverlay, 0, A), FCancelada(ACancelada)
    {
    }

    void Desenhar(IFPDF& p, const TFPDFContexto& c) override
    {
        const double w = c.Largura - 10, H = c.AlturaPagina;
        p.SetTextColor(200, 200, 200);
        auto marca = [&](double y, double h, double tamanho, const QString& texto) {
            p.SetFont(kFonte, QStringLiteral("B"), tamanho);
            p.TextBox(5, y, w, h, texto, 'C', 'C', false);
        };
        const TNFeUtilsFPDF& u = A.utils;
        // This test and the next two do not exclude each other or the chain below, so more than
        // one text may appear.
        if (FCancelada || u.NotaCancelada())
            marca(H - 130, 25, 50, QStringLiteral("NOTA CANCELADA"));
        if (u.NotaEPEC())
            marca(H - 130, 25, 48,
                  QStringLiteral("DANFE impresso em contingência -\r\nDPEC regularmente recebido pela Receita\r\n"
                                 "Federal do Brasil"));
        if (u.NotaDenegada()) {
            marca(H - 130, 25, 48, QStringLiteral("NFe USO DENEGADO"));
            marca(H - 130 + 35, 5, 48, QStringLiteral("SEM VALOR FISCAL\r\n") + nfe().procNFe.xMotivo);
        }
        const TNFe& n = nfe();
        // At most one branch runs: test environment first, then contingency, then a missing
        // protocol. A test note without a protocol therefore gets only the two test texts from
        // this chain.
        if (n.Ide.tpAmb == TFiscalTipoAmbiente::taHomologacao) {
            marca(H / 2, 5, 48, QStringLiteral("SEM VALOR FISCAL"));
            marca(H / 2 + 14, 5, 30, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO"));
        } else if (n.Ide.tpEmis == TFiscalTipoEmissao::teContingencia || n.Ide.tpEmis == TFiscalTipoEmissao::teFSDA) {
            marca(H / 2, 25, 48, QStringLiteral("DANFE Emitido em Contingência"));
            marca(H / 2 + 14, 5, 30, QStringLiteral("devido à problemas técnicos"));
        } else if (n.procNFe.nProt.isEmpty()) {
            // With an EPEC only the missing protocol is stated, lower down, and "SEM VALOR FISCAL"
            // is left out.
            if (u.NotaEPEC()) {
                marca(H / 2 + 35, 5, 30, QStringLiteral("FALTA PROTOCOLO DE AUTORIZAÇÃO DA SEFAZ"));
            } else {
                marca(H / 2, 5, 48, QStringLiteral("SEM VALOR FISCAL"));
                marca(H / 2 + 25, 5, 30, QStringLiteral("FALTA PROTOCOLO DE AUTORIZAÇÃO DA SEFAZ"));
            }
        }
        p.SetTextColor(0, 0, 0);
    }

private:
    bool FCancelada;
};

// ---- the report ---------------------------------------------------------------------------------

TNFeDANFeFPDF::TNFeDANFeFPDF(const TNFe* ANFe, const TFiscalNFeDANFEClass& ADANFe) : FNFe(ANFe), FDANFe(ADANFe) {}

TNFeDANFeFPDF::~TNFeDANFeFPDF() = default;

// 0 is left, 1 top, 2 right, and any other number gives the bottom margin. Until OnInit has run,
// the values are the defaults of the base class.
double TNFeDANFeFPDF::Margem(int ALado) const
{
    switch (ALado) {
    case 0: return MargemEsquerda;
    case 1: return MargemSuperior;
    case 2: return MargemDireita;
    default: return MargemInferior;
    }
}

void TNFeDANFeFPDF::OnInit()
{
    // Checked first, because the orientation and the utilities below read through the pointer.
    if (!FNFe)
        throw core::Error(QStringLiteral("NF-e não definida"));
    // Margins still at the component's defaults print at 2 mm.
    auto margem = [](double valor, double padrao) { return std::abs(valor - padrao) < 1e-9 ? 2.0 : valor; };
    // 6 becomes 2, while 7 stays 7. A margin set on purpose to the default value also prints as 2.
    MargemEsquerda = margem(FDANFe.MargemEsquerda, 6);
    MargemSuperior = margem(FDANFe.MargemSuperior, 8);
    MargemDireita = margem(FDANFe.MargemDireita, 5.1);
    MargemInferior = margem(FDANFe.MargemInferior, 8);

    // The setting is tried as a file path first; what is not an existing file that can be opened
    // is passed on as bytes, as if it were the picture itself. LogoImagem is asked only when the
    // setting is empty.
    const QString logo = FDANFe.Logo();
    if (!logo.isEmpty()) {
        QFile arquivo(logo);
        if (QFileInfo(logo).isFile() && arquivo.open(QIODevice::ReadOnly))
            FLogo = arquivo.readAll();
        else
            FLogo = logo.toUtf8();
    } else {
        FLogo = FDANFe.LogoImagem();
    }
    FLogoAlign = FDANFe.ExpandeLogoMarca ? TLogoAlign::laFull : TLogoAlign::laRight;
    // The page size, and with it the width each block works with, follows from this, so it has to
    // be set before the first pass.
    Paisagem = FNFe->Ide.tpImp == TFiscalTipoImpressao::tiPaisagem;
    FUtils = std::make_unique<TNFeUtilsFPDF>(*FNFe, FDANFe);
}

// Data bands print in the order added here. The other types go to their own places on the page,
// where the order matters only among bands of the same type.
void TNFeDANFeFPDF::CriarBandas()
{
    // The blocks read the set-up through this; it lives as long as the report.
    FAmbiente = std::make_unique<TAmbienteFPDF>(TAmbienteFPDF{*FNFe, FDANFe, *FUtils, Paisagem, FLogo, FLogoAlign,
                                                              FPosCanhoto, MensagemRodape, MargemSuperior,
                                                              MargemInferior});
    const TAmbienteFPDF& A = *FAmbiente;
    AddBand(std::make_unique<TBlocoCanhoto>(A));
    AddBand(std::make_unique<TBlocoDadosNFe>(A));
    AddBand(std::make_unique<TBlocoDestinatarioRemetente>(A));
    AddBand(std::make_unique<TBlocoLocalRetirada>(A));
    AddBand(std::make_unique<TBlocoLocalEntrega>(A));
    AddBand(std::make_unique<TBlocoFaturaDuplicatas>(A));
    if (FDANFe.ExibeCampoDePagamento == TnfInformacoesDePagamento::eipQuadro)
        AddBand(std::make_unique<TBlocoPagamentos>(A));
    AddBand(std::make_unique<TBlocoCalculoImposto>(A));
    AddBand(std::make_unique<TBlocoTransporte>(A));
    // The one band with automatic height. The ISSQN block after it is a data band as well, so when
    // visible its height is kept free on each page of items.
    AddBand(std::make_unique<TBlocoProdutosServicos>(A));
    AddBand(std::make_unique<TBlocoCalculoISSQN>(A));
    AddBand(std::make_unique<TBlocoDadosAdicionais>(A));
    AddBand(std::make_unique<TBlocoRodape>(A));
    AddBand(std::make_unique<TBlocoMarcaDagua>(A, FDANFe.Cancelada));
}

} // namespace tolv::fiscal
