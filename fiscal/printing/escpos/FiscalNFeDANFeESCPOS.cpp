/*
 * Assembles receipts for an ESC/POS printer as tagged text: consumer invoices, their events,
 * number voidings, the CupomVerde slip and free reports. A receipt call activates the linked
 * printer, lets a short-lived TMontagem append lines to the printer's own buffer, and then sends
 * that buffer. The QR text and the consultation address must be resolved before an invoice or
 * event is laid out. The layout follows the column count and the support for condensed text and
 * page mode, with side-by-side blocks for the header and the QR code when the settings ask for
 * them too.
 */
#include "fiscal/printing/escpos/FiscalNFeDANFeESCPOS.h"

#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/Evento.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/escpos/TextoColunas.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Formats.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/toolkit/Cep.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/InscricaoEstadual.h"
#include "platform/toolkit/Telefone.h"

namespace tolv::fiscal {

using namespace colunas;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString SemPosPrinter() { return QStringLiteral("Componente PosPrinter não associado"); }
QString SemFiscalNFe() { return QStringLiteral("Componente FiscalNFe não atribuído"); }

QString Dinheiro(double v) { return core::formatMask(v, QStringLiteral(",0.00")); }
// The sign comes from the mask, not from the value: callers pass a positive discount with "-,0.00"
// and a positive surcharge with "+,0.00".
QString Dinheiro(const QString& mascara, double v) { return core::formatMask(v, mascara); }

// A fiscal date-time as the clock of the issuing UF shows it.
QString DataHora(const QDateTime& dh, int cUF)
{
    return toolkit::TextoDataHoraFiscal(dh, cUF);
}

QString CNPJ(const QString& doc)
{
    // Letters are kept, so an alphanumeric number survives the cleanup. Shorter values are filled
    // with zeros on the left to 14 characters; 13 digits gain one leading zero.
    return toolkit::FormatarCNPJ(toolkit::SomenteAlfanumericos(doc.trimmed()).rightJustified(14, QLatin1Char('0')));
}

bool EmBranco(const QString& t) { return t.trimmed().isEmpty(); }

// The line-break marker of the texts replaced by CRLF.
QString TrocarMarca(QString t, const QString& marca)
{
    // An empty marker has to be caught here, because QString::replace with an empty search text
    // would insert a CR LF around every character.
    return marca.isEmpty() ? t : t.replace(marca, kCRLF);
}

// The non-empty texts joined by CRLF.
QString Juntar(const QStringList& partes)
{
    // Empty parts are dropped before joining, so an absent tax message leaves no blank line in the
    // side-by-side block, whose height is counted from its lines.
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.isEmpty())
            cheias << p;
    return cheias.join(kCRLF);
}

} // namespace

// ---- one printout being assembled ---------------------------------------------------------------

class TFiscalNFeDANFeESCPOS::TMontagem
{
public:
    // Members are initialised in declaration order, and N must stay declared before meia, which is
    // computed from it. Without condensed support C is empty and N counts normal-font columns, so
    // the other methods can prefix C and wrap at N without asking again. Page mode needs condensed
    // text, at least 48 columns and a printer that does not list the mp tag as unsupported.
    TMontagem(TFiscalNFeDANFeESCPOS& c, devices::TFiscalPosPrinter& p)
        : d(c), imp(p), buffer(p.Buffer()), C(c.SuportaCondensado ? QStringLiteral("<c>") : QString()),
          N(c.SuportaCondensado ? p.ColunasFonteCondensada() : p.ColunasFonteNormal()), meia(N / 2),
          modoPagina(c.SuportaCondensado && p.Colunas() > 47 && !p.TagsNaoSuportadas().contains(QStringLiteral("<mp>")))
    {
    }

    // The QR text and the consultation address of the document, its own or the component's.
    void Enderecos(const TNFe& nfe)
    {
        // The component is needed only when the document lacks one of the two texts, and this test
        // is what lets the lines below use the pointer unchecked. DANFCe reads both members and
        // Evento the QR text; neither resolves them, so this call must come first.
        TFiscalNFe* componente = d.FiscalNFe();
        if ((EmBranco(nfe.infNFeSupl.qrCode) || nfe.infNFeSupl.urlChave.isEmpty()) && !componente)
            throw EFiscalNFeException(SemFiscalNFe());
        qrCode = !EmBranco(nfe.infNFeSupl.qrCode) ? nfe.infNFeSupl.qrCode : componente->GetURLQRCode(nfe);
        urlChave = !nfe.infNFeSupl.urlChave.isEmpty()
                       ? nfe.infNFeSupl.urlChave
                       : componente->GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.infNFe.Versao);
    }

    void DANFCe(const TNFe& nfe, bool resumido)
    {
        Cabecalho(nfe);
        Titulo(nfe);
        if (!resumido && d.ImprimeItens)
            Itens(nfe);
        Totais(nfe);
        Pagamentos(nfe);
        ConsultaChave(nfe);
        // Page mode alone is not enough: the side-by-side block also has to be switched on,
        // otherwise the same pieces go one below the other.
        if (modoPagina && d.ImprimeQRCodeLateral)
            QRCodeLateral(nfe);
        else
            QRCodeSequencial(nfe);
        InformacoesAdicionais(nfe);
        Tributos(nfe);
        Rodape();
    }

    // ---- header -------------------------------------------------------------------------------
    QString LinhaLogo() const
    {
        if (!d.Logo().isEmpty() && imp.ValidaLogoBmp(d.Logo()))
            return QStringLiteral("<bmp>") + d.Logo() + QStringLiteral("</bmp>");
        return QStringLiteral("</lf></logo>");
    }

    void Cabecalho(const TNFe& nfe)
    {
        const TEmit& e = nfe.Emit;
        const TenderEmit& end = e.EnderEmit;
        const QString ie = toolkit::FormatarIE(e.IE, end.UF);
        const bool fantasia = !e.xFant.trimmed().isEmpty() && d.ImprimeNomeFantasia;
        // The side-by-side header returns at the end of this block, so everything after it belongs
        // to the centred layout. Its text is wrapped at half the columns because the logo stands
        // beside it.
        if (modoPagina && d.ImprimeLogoLateral) {
            QString t = C;
            if (fantasia)
                t += Quebrar(QStringLiteral("<n>") + e.xFant + QStringLiteral(" </n>"), meia);
            t += Quebrar(QStringLiteral("<n>") + e.xNome + QStringLiteral("</n>") + QStringLiteral(" CNPJ:") +
                             CNPJ(e.CNPJCPF) + QStringLiteral(" IE:") + ie,
                         meia) +
                 kCRLF;
            // Each optional part brings its own separator, so an issuer without a number or
            // complement gets no stray comma or doubled blank. Wrapping waits for the finished
            // string.
            QString a = end.xLgr.trimmed();
            if (!EmBranco(end.nro))
                a += QStringLiteral(", ") + end.nro.trimmed();
            a += QLatin1Char(' ');
            if (!EmBranco(end.xCpl))
                a += end.xCpl.trimmed() + QLatin1Char(' ');
            if (!EmBranco(end.xBairro))
                a += end.xBairro.trimmed() + QLatin1Char(' ');
            a += end.xMun.trimmed() + QLatin1Char('-') + end.UF.trimmed() + QLatin1Char(' ');
            if (!EmBranco(end.fone))
                a += QStringLiteral("<n>") + toolkit::FormatarFone(end.fone.trimmed()) + QStringLiteral("</n>");
            t += Quebrar(a.trimmed(), meia);
            // The height must be known before the regions are opened, so the text is complete by
            // now. Both regions share it, and the minimum of 250 keeps the logo region from
            // shrinking with a short text. The logo region starts at 0 and is 270 wide; the text
            // starts at 270 and is 325 wide.
            const int h = qMax(imp.CalcularAlturaTexto(ContarLinhas(t)), 250);
            buffer << QStringLiteral("</zera><mp>") + imp.ConfigurarRegiaoModoPagina(0, 0, h, 270);
            buffer << LinhaLogo();
            buffer << imp.ConfigurarRegiaoModoPagina(270, 0, h, 325) + t + QStringLiteral("</mp>");
            return;
        }
        buffer << QStringLiteral("</zera></ce>") + LinhaLogo();
        if (fantasia)
            buffer << QStringLiteral("</ce>") + C + QStringLiteral("<n>") + e.xFant + QStringLiteral("</n>");
        buffer << QStringLiteral("</ce>") + C +
                      Quebrar(QStringLiteral("CNPJ: ") + CNPJ(e.CNPJCPF) + QStringLiteral(" <n>") + e.xNome +
                                  QStringLiteral("</n>"),
                              N);
        buffer << C + Quebrar(end.xLgr.trimmed() + QStringLiteral(", ") + end.nro.trimmed() + QLatin1Char(' ') +
                                  end.xCpl.trimmed() + QLatin1Char(' ') + end.xBairro.trimmed() + QLatin1Char(' ') +
                                  end.xMun.trimmed() + QLatin1Char('-') + end.UF.trimmed() + QLatin1Char(' ') +
                                  toolkit::FormatarCEP(end.CEP),
                              N);
        // The phone and the state registration share a line; with no phone stored, the
        // registration stands alone instead of following an empty label.
        if (end.fone.isEmpty())
            buffer << QStringLiteral("</ce></fn>") + C + QStringLiteral("I.E.: ") + ie;
        else
            buffer << QStringLiteral("</ce></fn>") + C +
                          Quebrar(QStringLiteral("Fone:<n>") + toolkit::FormatarFone(end.fone.trimmed()) +
                                      QStringLiteral("</n> I.E.:") + ie,
                                  N);
    }

    // ---- title and fiscal messages ------------------------------------------------------------
    void Titulo(const TNFe& nfe)
    {
        buffer << QStringLiteral("</ce>") + C + QStringLiteral("<n>") +
                      Quebrar(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), N) +
                      QStringLiteral("</n>");
        const QString msgs = MensagensFiscais(nfe, QLatin1Char('='));
        if (!EmBranco(msgs))
            buffer << msgs;
    }

    // The fiscal messages with the fill character f; a null f is the side-by-side block.
    QString MensagensFiscais(const TNFe& nfe, QChar f) const
    {
        // A null character doubles as the layout switch: texts are then wrapped at half the width
        // and the pending notice has no fill around it. The title passes "=" and the sequential QR
        // block a blank.
        const bool lateral = f.isNull();
        QStringList linhas;
        if (nfe.Ide.tpAmb == TFiscalTipoAmbiente::taHomologacao)
            linhas << QStringLiteral("</ce>") + C + QStringLiteral("<n>") +
                          Quebrar(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"),
                                  lateral ? meia : N) +
                          QStringLiteral("</n>");
        for (const QString& aviso : TFiscalNFeDANFCEClass::AvisoDenegada(nfe))
            linhas << QStringLiteral("</ce>") + C + QStringLiteral("<n>") + Quebrar(aviso, lateral ? meia : N) +
                          QStringLiteral("</n>");
        // Only a document still without a protocol counts as contingency here; once it has one,
        // both this notice and the pending line disappear whatever its emission type.
        if (nfe.Ide.tpEmis != TFiscalTipoEmissao::teNormal && nfe.procNFe.nProt.isEmpty()) {
            // The text has 23 characters, which in double width take 46 columns, hence the limit
            // below for the expanded font. Each branch wraps by the columns of the font it
            // switches to, so tag and width must change together.
            const QString texto = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
            if (lateral)
                linhas << QStringLiteral("</ce></fn><n>") + Quebrar(texto, imp.ColunasFonteNormal() / 2) +
                              QStringLiteral("</n>");
            else if (imp.ColunasFonteNormal() < 46)
                linhas << QStringLiteral("</ce></fn><n>") + Quebrar(texto, imp.ColunasFonteNormal()) +
                              QStringLiteral("</n>");
            else
                linhas << QStringLiteral("</ce></fn><e><n>") + Quebrar(texto, imp.ColunasFonteExpandida()) +
                              QStringLiteral("</n></e>");
            if (lateral)
                linhas << QStringLiteral("</ce>") + C + QStringLiteral("<n>Pendente de autorização</n>");
            else
                linhas << C + QStringLiteral("<n>") + PadC(QStringLiteral(" Pendente de autorização "), N, f) +
                              QStringLiteral("</n>");
        }
        return linhas.join(kCRLF);
    }

    // ---- items --------------------------------------------------------------------------------
    void Itens(const TNFe& nfe)
    {
        buffer << QStringLiteral("</ae>") + C +
                      Justificar(QStringLiteral("#|Código|Descrição|Qtde|Un|Valor unit.|Valor total"), N);
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            const TDetCollectionItem& det = nfe.Det[i];
            const TProd& p = det.Prod;
            const QString n = Zeros(p.nItem, 3);
            const QString codigo = d.ManterCodigo(p.cEAN, p.cProd);
            const QString descr = d.ManterXProd(nfe, i);
            const QString q = d.FormatarQuantidade(p.qCom.toDouble(), false);
            const QString u = p.uCom.trimmed();
            const QString vu = d.FormatarValorUnitario(p.vUnCom);
            const QString vt = Dinheiro(p.vProd.toDouble());
            if (d.ImprimeEmUmaLinha()) {
                const QString inicio = n + QLatin1Char(' ') + codigo + QLatin1Char(' ');
                const QString fim = QLatin1Char(' ') + q + QLatin1Char(' ') + u + QStringLiteral(" X ") + vu +
                                    QLatin1Char(' ') + vt;
                // The width left for the description; none when quantity and prices fill the line.
                const int largura = N - int(inicio.size() + fim.size());
                // Only the first description line shares the row with quantity and price. On 64
                // columns, a 13-digit code makes the start 18 characters and " 1 UN X 10,00 10,00"
                // adds 19, so 27 are left. Splitting an empty description still yields one empty
                // entry, so first() has something to return.
                const QStringList linhasDescr = descr.split(kCRLF);
                QString l = inicio + (largura > 0 ? PadR(linhasDescr.first(), largura) : QString()) + fim;
                // Further description lines are indented by the length of the item number and
                // code, so they line up under the first one.
                const QString recuo(int(inicio.size()), QLatin1Char(' '));
                for (int k = 1; k < linhasDescr.size(); ++k)
                    l += kCRLF + recuo + linhasDescr[k];
                buffer << QStringLiteral("</ae>") + C + l;
            } else {
                buffer << QStringLiteral("</ae>") + C + n + QLatin1Char(' ') + codigo + QLatin1Char(' ') + descr;
                // Below 48 columns the three pieces are simply spread over the line. From 48 on,
                // quantity, unit and unit price get fixed cells: 15 + 1 + 6 + 3 + 13 makes 38,
                // which leaves at least 10 columns for the total and aligns the rows with one
                // another.
                const QString v = N < 48 ? q + QLatin1Char('|') + u + QStringLiteral(" X ") + vu + QLatin1Char('|') + vt
                                         : PadR(q, 15) + QLatin1Char(' ') + PadR(u, 6) + QStringLiteral(" X ") +
                                               PadR(vu, 13) + QLatin1Char('|') + vt;
                buffer << QStringLiteral("</ae>") + C + Justificar(v, N);
            }
            if (d.ImprimeDescAcrescItem) {
                const double acr = (p.vSeg + p.vOutro).toDouble();
                const double frete = p.vFrete.toDouble();
                // The net value of the item is printed once, on the last adjustment line that
                // appears. The lines run discount, freight, surcharge, and each adds the net value
                // only when the later amounts are zero: a discount of 1,00 with freight of 2,00
                // puts it on the freight line. Changing the order means changing these conditions
                // too.
                const QString liquido = Dinheiro(d.CalcularValorLiquidoItem(nfe, i));
                const double desc = d.CalcularValorDescontoItem(nfe, i);
                if (desc > 0)
                    buffer << QStringLiteral("</ae>") + C +
                                  Justificar(QStringLiteral("Desconto ") +
                                                 PadL(Dinheiro(QStringLiteral("-,0.00"), desc), 15) +
                                                 (acr == 0 && frete == 0 ? QLatin1Char('|') + liquido : QString()),
                                             N);
                if (frete > 0)
                    buffer << QStringLiteral("</ae>") + C +
                                  Justificar(QStringLiteral("Frete ") +
                                                 PadL(Dinheiro(QStringLiteral("+,0.00"), frete), 15) +
                                                 (acr == 0 ? QLatin1Char('|') + liquido : QString()),
                                             N);
                if (acr > 0)
                    buffer << QStringLiteral("</ae>") + C +
                                  Justificar(QStringLiteral("Acréscimo ") +
                                                 PadL(Dinheiro(QStringLiteral("+,0.00"), acr), 15) +
                                                 QLatin1Char('|') + liquido,
                                             N);
            }
            if (d.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente && !EmBranco(det.infAdProd))
                buffer << C + det.infAdProd;
        }
    }

    // ---- totals, payments and change ----------------------------------------------------------
    void Totais(const TNFe& nfe)
    {
        const TICMSTot& t = nfe.Total.ICMSTot;
        // Expanded lines hold half as many characters, so the justification width is halved along
        // with the tags: 48 columns are filled by 24 wide characters. Under 46 columns the totals
        // stay in normal width.
        const bool expandido = N >= 46;
        const QString e1 = expandido ? QStringLiteral("<e>") : QString();
        const QString e2 = expandido ? QStringLiteral("</e>") : QString();
        const int divisor = expandido ? 2 : 1;
        // The suffix tells these sums apart from the per-item adjustment lines, which print under
        // the same setting.
        const QString s = d.ImprimeDescAcrescItem ? QStringLiteral(" total") : QString();
        // This decides which line is emphasised. With an adjustment the gross amount prints plain
        // and the amount to pay is enlarged at the end; without one the gross amount is already
        // final, so it is enlarged and no second total follows. Relieved ICMS counts only when the
        // setting shows it as a discount.
        const bool ajustado = t.vDesc.toDouble() > 0 ||
                              (t.vICMSDeson.toDouble() > 0 && d.ExibeICMSDesoneradoComoDesconto) ||
                              (t.vOutro + t.vFrete + t.vSeg).toDouble() > 0;

        buffer << C + Justificar(QStringLiteral("Qtde. total de itens|") + Zeros(nfe.Det.Count(), 3), N);
        const QString bruto = Dinheiro((t.vProd + nfe.Total.ISSQNtot.vServ).toDouble());
        if (ajustado)
            buffer << C + Justificar(QStringLiteral("Valor total R$|") + bruto, N);
        else
            buffer << QStringLiteral("</ae>") + C + e1 + Justificar(QStringLiteral("Valor total R$|") + bruto, N / divisor) +
                          e2;
        const double desconto = d.CalcularValorDescontoTotal(nfe);
        if (desconto > 0)
            buffer << C + Justificar(QStringLiteral("Desconto") + s + QLatin1Char('|') +
                                         Dinheiro(QStringLiteral("-,0.00"), desconto),
                                     N);
        // Other expenses and insurance form the surcharge and freight gets its own line, the same
        // split as in the item lines.
        const double acrescimo = (t.vOutro + t.vSeg).toDouble();
        if (acrescimo > 0)
            buffer << C + Justificar(QStringLiteral("Acréscimo") + s + QLatin1Char('|') +
                                         Dinheiro(QStringLiteral("+,0.00"), acrescimo),
                                     N);
        if (t.vFrete.toDouble() > 0)
            buffer << C + Justificar(QStringLiteral("Frete") + s + QLatin1Char('|') +
                                         Dinheiro(QStringLiteral("+,0.00"), t.vFrete.toDouble()),
                                     N);
        if (ajustado)
            buffer << QStringLiteral("</ae>") + C + e1 +
                          Justificar(QStringLiteral("Valor a Pagar R$|") + Dinheiro(t.vNF.toDouble()), N / divisor) + e2;
    }

    void Pagamentos(const TNFe& nfe)
    {
        buffer << C + Justificar(QStringLiteral("FORMA DE PAGAMENTO | VALOR PAGO R$"), N);
        for (int i = 0; i < nfe.pag.Count(); ++i)
            buffer << C + Justificar(d.ManterDescricaoPagamentos(nfe.pag[i]) + QLatin1Char('|') +
                                         Dinheiro(nfe.pag[i].vPag.toDouble()),
                                     N);
        // The change stored in the document wins; the component's value serves only when that is
        // zero or less. If neither is positive the line is left out.
        const double troco = nfe.pag.vTroco.toDouble() > 0 ? nfe.pag.vTroco.toDouble() : d.vTroco.toDouble();
        if (troco > 0)
            buffer << C + Justificar(QStringLiteral("Troco R$|") + Dinheiro(troco), N);
    }

    void ConsultaChave(const TNFe& nfe)
    {
        buffer << QStringLiteral("</ce>") + C + QStringLiteral("<n>Consulte pela Chave de Acesso em</n>");
        buffer << QStringLiteral("</ce>") + C + QuebrarEndereco(urlChave, N);
        buffer << QStringLiteral("</ce>") + C + Quebrar(ChaveFormatada(nfe), N);
    }

    static QString ChaveFormatada(const TNFe& nfe)
    {
        // The Id carries letters in front of the key, so only its digits go to the formatter.
        return toolkit::FormatarChaveAcesso(toolkit::SomenteNumeros(nfe.infNFe.ID));
    }

    // ---- consumer, identification and QR code ------------------------------------------------
    QString Consumidor(const TNFe& nfe, int w) const
    {
        const TDest& dest = nfe.Dest;
        // A consumer without either document ends here, even if a name or address is filled in.
        if (dest.idEstrangeiro.isEmpty() && dest.CNPJCPF.isEmpty())
            return C + QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
        QString doc;
        if (!dest.idEstrangeiro.isEmpty())
            doc = QStringLiteral("CONSUMIDOR - Id. Estrangeiro ") + dest.idEstrangeiro;
        else {
            const TDocumentoConsumidor d = DocumentoConsumidor(dest.CNPJCPF);
            doc = QStringLiteral("CONSUMIDOR - ") + d.Tipo + QLatin1Char(' ') + d.Numero;
        }
        QStringList linhas;
        linhas << QStringLiteral("</ce>") + C + QStringLiteral("<n>") + Quebrar(doc, w) + QStringLiteral("</n> ");
        linhas << Quebrar(dest.xNome.trimmed(), w);
        const TEnderDest& e = dest.EnderDest;
        const QString endereco = Endereco(e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF);
        if (!endereco.isEmpty())
            linhas << C + Quebrar(endereco, w);
        return linhas.join(kCRLF);
    }

    static QString Endereco(const QString& xLgr, const QString& nro, const QString& xCpl, const QString& xBairro,
                            const QString& xMun, const QString& UF)
    {
        // The number is printed only with a street. Missing parts leave their blanks in the
        // middle, but the outer trim reduces a wholly empty address to an empty string, which is
        // what the callers test before adding a line.
        return (xLgr.trimmed() + QLatin1Char(' ') + (EmBranco(xLgr) ? QString() : nro.trimmed()) + QLatin1Char(' ') +
                xCpl.trimmed() + QLatin1Char(' ') + xBairro.trimmed() + QLatin1Char(' ') + xMun.trimmed() +
                QLatin1Char(' ') + UF.trimmed())
            .trimmed();
    }

    QString Numero(const TNFe& nfe) const
    {
        return d.FormatarNumeroDocumento ? Zeros(nfe.Ide.nNF, 9) : QString::number(nfe.Ide.nNF);
    }

    // "|" is a line break in the side-by-side block and a blank otherwise.
    QString Identificacao(const TNFe& nfe, int w, bool lateral) const
    {
        // The piece is taken by value because its bars are replaced in place. That happens before
        // wrapping, so the real line breaks are there when the width is applied, and each piece
        // ends with its own CR LF.
        const auto peca = [&](QString t) {
            t.replace(QLatin1Char('|'), lateral ? kCRLF : QStringLiteral(" "));
            return Quebrar(t, w) + kCRLF;
        };
        const bool semProtocolo = nfe.procNFe.nProt.isEmpty();
        QString primeira = QStringLiteral("</ce>") + C + QStringLiteral("<n>NFC-e nº ") + Numero(nfe) +
                           QStringLiteral(" Série ") + Zeros(nfe.Ide.serie, 3) + QLatin1Char('|') +
                           DataHora(nfe.Ide.dEmi, nfe.Ide.cUF) + QStringLiteral("</n>");
        const bool denegada = TFiscalNFeDANFCEClass::Denegada(nfe);
        // The copy label belongs to documents still awaiting a protocol, so neither an authorized
        // nor a denied one shows it.
        if (semProtocolo && !denegada)
            primeira += d.ViaConsumidor ? QStringLiteral("|Via Consumidor") : QStringLiteral("|Via Empresa");
        QString t = peca(primeira);
        // Offline emission without a protocol has nothing to show, so both the protocol and its
        // date are skipped. Other types print the heading even with an empty number.
        if (!(nfe.Ide.tpEmis == TFiscalTipoEmissao::teOffLine && semProtocolo)) {
            t += peca(C + QStringLiteral("<n>") + TFiscalNFeDANFCEClass::TituloProtocolo(nfe) + QStringLiteral("</n>|") +
                      nfe.procNFe.nProt.trimmed());
            if (nfe.procNFe.dhRecbto.isValid())
                t += peca(C + QStringLiteral("<n>") + TFiscalNFeDANFCEClass::TituloDataProtocolo(nfe) + QStringLiteral("</n>|") +
                          DataHora(nfe.procNFe.dhRecbto, nfe.Ide.cUF));
        }
        return t + QStringLiteral("</fn>");
    }

    QString Fisco(const TNFe& nfe) const
    {
        QStringList linhas;
        const QString adFisco = nfe.InfAdic.infAdFisco.trimmed();
        if (!adFisco.isEmpty())
            linhas << C + TrocarMarca(adFisco, d.CaractereQuebraDeLinha());
        if (!EmBranco(nfe.procNFe.xMsg))
            linhas << C + nfe.procNFe.xMsg.trimmed();
        return linhas.join(kCRLF);
    }

    QString TagsQRCode(const QString& dados) const
    {
        return QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>") +
               QString::number(imp.ConfigQRCode().LarguraModulo) + QStringLiteral("</qrcode_largura><qrcode>") +
               dados + QStringLiteral("</qrcode>");
    }

    void QRCodeSequencial(const TNFe& nfe)
    {
        buffer << Consumidor(nfe, N);
        buffer << Identificacao(nfe, N, false);
        const QString fisco = Fisco(nfe);
        if (!EmBranco(fisco))
            buffer << fisco;
        // These messages already appeared under the title; here they are repeated just before the
        // QR code, with blanks instead of equals signs around the pending notice.
        const QString msgs = MensagensFiscais(nfe, QLatin1Char(' '));
        if (!EmBranco(msgs))
            buffer << msgs;
        buffer << TagsQRCode(qrCode);
    }

    void QRCodeLateral(const TNFe& nfe)
    {
        buffer << QStringLiteral(" ");
        // The whole text is built first, because both regions need its height before anything is
        // written to them. Blocks that come out empty are dropped by Juntar.
        const QString t = kCRLF + Juntar({Consumidor(nfe, meia), Identificacao(nfe, meia, true), Fisco(nfe),
                                          MensagensFiscais(nfe, QChar())});
        const int b = imp.CalcularAlturaQRCodeAlfaNumM(qrCode);
        const int c = imp.CalcularAlturaTexto(ContarLinhas(t));
        // Half the QR height is taken from the 270 units of the left region and the remainder is
        // split in two: a height of 200 gives (270 - 100) / 2 = 85, leaving a region 185 wide.
        // qMax keeps the margin from going negative with a large code.
        const int esquerda = qMax(0, 270 - b / 2) / 2;
        const int h = qMax(b, c);
        buffer << QStringLiteral("<mp>") + imp.ConfigurarRegiaoModoPagina(esquerda, 0, h, 270 - esquerda) +
                      TagsQRCode(qrCode);
        buffer << imp.ConfigurarRegiaoModoPagina(270, 0, h, 325) + t + QStringLiteral("</mp>");
    }

    // ---- additional information, tributes and closing ----------------------------------------
    void InformacoesAdicionais(const TNFe& nfe)
    {
        const QString marca = d.CaractereQuebraDeLinha();
        // The contributor's named notes depend on a setting; the free complementary text below
        // prints whenever it is filled in.
        if (d.ImprimeInfContr)
            for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i) {
                const TobsContCollectionItem& o = nfe.InfAdic.obsCont[i];
                buffer << C + TrocarMarca(o.xCampo.trimmed() + QStringLiteral(": ") + o.xTexto.trimmed(), marca);
            }
        if (!EmBranco(nfe.InfAdic.infCpl))
            buffer << C + TrocarMarca(nfe.InfAdic.infCpl, marca);
        const TEntrega& ent = nfe.Entrega;
        // The delivery block hangs on the street alone, so a recipient name without one prints
        // nothing. It goes to the buffer as a single entry.
        if (!ent.xLgr.isEmpty()) {
            QStringList linhas{C + QStringLiteral("INFORMAÇÕES SOBRE A ENTREGA")};
            if (!ent.xNome.trimmed().isEmpty())
                linhas << Quebrar(ent.xNome.trimmed(), N);
            const QString endereco = Endereco(ent.xLgr, ent.nro, ent.xCpl, ent.xBairro, ent.xMun, ent.UF);
            if (!endereco.isEmpty())
                linhas << C + Quebrar(endereco, N);
            buffer << linhas.join(kCRLF);
        }
    }

    void Tributos(const TNFe& nfe)
    {
        if (d.ImprimeTributos == TnfTributos::trbNenhum)
            return;
        const double soma = (d.vTribFed + d.vTribEst + d.vTribMun).toDouble();
        // The breakdown needs a positive sum of the component's three amounts. Otherwise the
        // separate setting falls through to the document's single total, which itself prints only
        // when positive.
        if (d.ImprimeTributos == TnfTributos::trbSeparadamente && soma > 0)
            buffer << C + Quebrar(QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ %1 Federal R$ %2 "
                                                 "Estadual R$ %3 Municipal R$ %4")
                                      .arg(Dinheiro(soma), Dinheiro(d.vTribFed.toDouble()),
                                           Dinheiro(d.vTribEst.toDouble()), Dinheiro(d.vTribMun.toDouble())),
                                  N);
        else if (nfe.Total.ICMSTot.vTotTrib.toDouble() > 0)
            buffer << C + Quebrar(QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ %1")
                                      .arg(Dinheiro(nfe.Total.ICMSTot.vTotTrib.toDouble())),
                                  N);
    }

    void Rodape()
    {
        if (!d.Sistema.isEmpty())
            buffer << QStringLiteral("</ce>") + C + Quebrar(d.Sistema, N);
        if (!d.Site.isEmpty())
            buffer << QStringLiteral("</ce>") + C + Quebrar(d.Site, N);
        // The closing tag has to come last, which is why each layout method calls Rodape at its
        // end: cut when the printer is set to cut, feed lines otherwise.
        buffer << (imp.CortaPapel() ? QStringLiteral("</corte>") : QStringLiteral("</pular_linhas>"));
    }

    // ---- event, voiding and QR-code printouts ------------------------------------------------
    void Evento(const TNFe& nfe, const TEventoNFe& eventos)
    {
        Cabecalho(nfe);
        // Only the first event of the list is printed. With an empty list the receipt still comes
        // out, without the event block and without a justification or correction.
        const TInfEventoCollectionItem* ev = eventos.Evento.Count() > 0 ? &eventos.Evento[0] : nullptr;
        if (ev) {
            const evento::TInfEvento& inf = ev->InfEvento;
            const evento::TRetInfEvento& ret = ev->RetInfEvento;
            buffer << QStringLiteral("</fn></ce><n>Nota Fiscal para Consumidor Final</n>");
            buffer << QStringLiteral("Número: ") + Numero(nfe) + QStringLiteral(" Série: ") + Zeros(nfe.Ide.serie, 3);
            buffer << QStringLiteral("Emissão: ") + DataHora(nfe.Ide.dEmi, nfe.Ide.cUF) + QStringLiteral("</n>");
            if (nfe.Total.ICMSTot.vNF.toDouble() > 0)
                buffer << QStringLiteral("Valor Documento: R$ ") + Dinheiro(nfe.Total.ICMSTot.vNF.toDouble()) +
                              QStringLiteral("</n>");
            buffer << QStringLiteral(" ");
            buffer << C + QStringLiteral("CHAVE ACESSO");
            buffer << ChaveFormatada(nfe);
            buffer << QStringLiteral("</linha_simples>");
            buffer << QStringLiteral("</fn><n>EVENTO</n>");
            // Labels are padded to 11 columns, one more than the longest of them, so the values
            // start in the same column.
            buffer << QStringLiteral("</fn></ae>") + PadR(QStringLiteral("Evento:"), 11) + inf.TipoEvento();
            buffer << PadR(QStringLiteral("Descrição:"), 11) + inf.DescEvento();
            buffer << PadR(QStringLiteral("Orgão:"), 11) + QString::number(inf.cOrgao());
            buffer << PadR(QStringLiteral("Ambiente:"), 11) +
                          (ret.tpAmb == TFiscalTipoAmbiente::taProducao
                               ? QStringLiteral("PRODUCAO")
                               : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));
            // Event dates are shown in the clock of the document's state, not of the body named in
            // cOrgao.
            buffer << PadR(QStringLiteral("Emissão:"), 11) + DataHora(inf.dhEvento, nfe.Ide.cUF);
            buffer << PadR(QStringLiteral("Sequencia:"), 11) + QString::number(inf.nSeqEvento);
            buffer << PadR(QStringLiteral("Versão:"), 11) + inf.versaoEvento;
            buffer << PadR(QStringLiteral("Status:"), 11) + ret.xMotivo;
            buffer << PadR(QStringLiteral("Protocolo:"), 11) + ret.nProt;
            buffer << PadR(QStringLiteral("Registro:"), 11) + DataHora(ret.dhRegEvento, nfe.Ide.cUF);
            buffer << QStringLiteral("</linha_simples>");
        }
        buffer << Consumidor(nfe, N);
        // One text at most is printed: a justification wins, and a correction appears only without
        // one.
        if (ev && !ev->InfEvento.detEvento.xJust.isEmpty()) {
            buffer << QStringLiteral("</linha_simples>");
            buffer << QStringLiteral("</fn></ce><n>JUSTIFICATIVA</n>");
            buffer << QStringLiteral("</fn></ae>") + ev->InfEvento.detEvento.xJust;
        } else if (ev && !ev->InfEvento.detEvento.xCorrecao.isEmpty()) {
            buffer << QStringLiteral("</linha_simples>");
            buffer << QStringLiteral("</fn></ce><n>CORREÇÃO</n>");
            buffer << QStringLiteral("</fn></ae>") + ev->InfEvento.detEvento.xCorrecao;
        }
        buffer << QStringLiteral("</fn></linha_simples>");
        buffer << QStringLiteral("</ce>Consulta via leitor de QR Code");
        buffer << TagsQRCode(qrCode);
        buffer << C + QStringLiteral("Protocolo de Autorização");
        buffer << C + nfe.procNFe.nProt.trimmed() + QLatin1Char(' ') + DataHora(nfe.procNFe.dhRecbto, nfe.Ide.cUF) +
                      QStringLiteral("</fn>");
        buffer << QStringLiteral("</linha_simples>");
        Rodape();
    }

    void Inutilizacao(const TNFe* nfe, const TRetInutNFe& r)
    {
        buffer << QStringLiteral("</ce>") + C + QStringLiteral("<n>") +
                      Quebrar(QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), N) + QStringLiteral("</n>");
        buffer << QStringLiteral("</ae> Não possui valor fiscal, simples representação do fato indicado abaixo.");
        buffer << QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA");
        buffer << QStringLiteral("</linha_simples>");
        // The issuer header needs a document, and a voiding may come without one; the remaining
        // data is read from the reply r.
        if (nfe) {
            Cabecalho(*nfe);
            buffer << QStringLiteral("</linha_simples>");
        }
        buffer << QStringLiteral("</fn></ce><n>INUTILIZAÇÃO</n>");
        buffer << QStringLiteral("</fn></ae>") + PadR(QStringLiteral("ÓRGÃO:"), 18) + QString::number(r.cUF);
        buffer << PadR(QStringLiteral("AMBIENTE:"), 18) +
                      (r.tpAmb == TFiscalTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO")
                                                                  : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));
        buffer << PadR(QStringLiteral("ANO:"), 18) + QString::number(r.ano);
        buffer << PadR(QStringLiteral("MODELO:"), 18) + QString::number(r.Modelo);
        buffer << PadR(QStringLiteral("SERIE:"), 18) + QString::number(r.Serie);
        buffer << PadR(QStringLiteral("NUM. INUTILIZADA:"), 18) + QString::number(r.nNFIni) + QStringLiteral(" a ") +
                      QString::number(r.nNFFin);
        buffer << PadR(QStringLiteral("STATUS:"), 18) + QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo;
        // Since there may be no document, the state code of the reply picks the clock for this
        // date.
        buffer << PadR(QStringLiteral("NÚM. PROTOCOLO:"), 18) + r.nProt + QLatin1Char(' ') + DataHora(r.dhRecbto, r.cUF);
        buffer << QStringLiteral("</linha_simples>");
        if (!r.xJust.isEmpty()) {
            buffer << QStringLiteral("</fn></ce><n>JUSTIFICATIVA</n>");
            buffer << QStringLiteral("</fn></ae>") + r.xJust;
            buffer << QStringLiteral("</linha_simples>");
        }
        Rodape();
    }

    void CupomVerde(const TNFe& nfe, const QString& dados, const QString& rodape)
    {
        buffer << QStringLiteral("<n>") + toolkit::SomenteNumeros(nfe.infNFe.ID) + QStringLiteral("</n>");
        buffer << QStringLiteral(" ");
        // The QR text comes from the caller in dados, so this printout does not depend on
        // Enderecos.
        const QString t = Identificacao(nfe, meia, true);
        const int c = imp.CalcularAlturaTexto(ContarLinhas(t));
        // The margin is derived from the text height here: 200 gives a margin of 85 and leaves 185
        // for the width of the code's region.
        const int esquerda = qMax(0, 270 - c / 2) / 2;
        buffer << QStringLiteral("<mp>") + imp.ConfigurarRegiaoModoPagina(esquerda, 0, c, 270 - esquerda) +
                      TagsQRCode(dados);
        buffer << imp.ConfigurarRegiaoModoPagina(270, 0, c, 325) + t + QStringLiteral("</mp>");
        buffer << QStringLiteral("</ce>") + C + rodape;
        Rodape();
    }

    QString qrCode;
    QString urlChave;

private:
    // The component and its printer are held by reference, so the object is meant to live within
    // one print call and must not outlast either.
    TFiscalNFeDANFeESCPOS& d;
    devices::TFiscalPosPrinter& imp;
    // This is the printer's own list, so lines appended here are what the later print call sends
    // and nothing has to be copied back.
    QStringList& buffer;
    const QString C;
    const int N;
    const int meia;
    const bool modoPagina;
};

// ---- the component --------------------------------------------------------------------------------

TFiscalNFeDANFeESCPOS::TFiscalNFeDANFeESCPOS()
{
    setTipoDANFE(TFiscalTipoImpressao::tiNFCe);
}

TFiscalNFeDANFeESCPOS::~TFiscalNFeDANFeESCPOS() = default;

devices::TFiscalPosPrinter* TFiscalNFeDANFeESCPOS::PosPrinter() const
{
    // The weak pointer follows the printer's lifetime without owning it. Once the printer is
    // destroyed, or when none was linked, it is expired and the raw pointer is not handed out.
    return FVidaPosPrinter.expired() ? nullptr : FPosPrinter;
}

void TFiscalNFeDANFeESCPOS::setPosPrinter(devices::TFiscalPosPrinter* Value)
{
    // Pointer and lifetime token must change together, or the getter would judge one printer by
    // the life of another. Passing null stores an empty token, which counts as expired.
    FPosPrinter = Value;
    FVidaPosPrinter = Value ? Value->Vida() : std::weak_ptr<const void>();
}

devices::TFiscalPosPrinter& TFiscalNFeDANFeESCPOS::Impressora() const
{
    devices::TFiscalPosPrinter* p = PosPrinter();
    if (!p)
        throw EFiscalNFeException(SemPosPrinter());
    return *p;
}

void TFiscalNFeDANFeESCPOS::AtivarImpressora()
{
    Impressora().Ativar();
}

const TNFe& TFiscalNFeDANFeESCPOS::Documento(const TNFe* ANFe) const
{
    // The given document wins; otherwise the first of the component's list is used. The reference
    // then points into that list, so the list must not change while the receipt is assembled.
    if (ANFe)
        return *ANFe;
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(SemFiscalNFe());
    if (componente->NotasFiscais().Count() == 0)
        throw EFiscalNFeException(QStringLiteral("XML da NFe não informado, obrigatório para o modelo ESCPOS"));
    return componente->NotasFiscais().Items(0).NFe();
}

void TFiscalNFeDANFeESCPOS::Imprimir(int ACopias)
{
    Impressora().Imprimir(QString(), false, true, true, ACopias);
}

void TFiscalNFeDANFeESCPOS::MontarDANFCe(const TNFe& ANFe, bool AResumido)
{
    // This only fills the buffer: the caller activates the printer before and sends afterwards.
    TMontagem m(*this, Impressora());
    m.Enderecos(ANFe);
    m.DANFCe(ANFe, AResumido);
}

void TFiscalNFeDANFeESCPOS::ImprimirDANFE(const TNFe* ANFe)
{
    // A cancelled document goes out as its event printout instead of the invoice, and that path
    // activates the printer and sends the buffer itself.
    if (Cancelada) {
        ImprimirDANFECancelado(ANFe);
        return;
    }
    AtivarImpressora();
    MontarDANFCe(Documento(ANFe));
    Imprimir(NumCopias());
}

void TFiscalNFeDANFeESCPOS::ImprimirDANFEResumido(const TNFe* ANFe)
{
    // The guard puts ImprimeItens back when the method leaves, also through an exception from the
    // printer or a missing document. Its first initialiser binds the field and the second copies
    // the value, so it has to be created before the field is set to false.
    struct Restaurar
    {
        bool& campo;
        const bool valor;
        ~Restaurar() { campo = valor; }
    } restaurar{ImprimeItens, ImprimeItens};
    AtivarImpressora();
    const TNFe& nfe = Documento(ANFe);
    ImprimeItens = false;
    MontarDANFCe(nfe, true);
    Imprimir(NumCopias());
}

void TFiscalNFeDANFeESCPOS::ImprimirDANFECancelado(const TNFe* ANFe)
{
    ImprimirEVENTO(ANFe);
}

void TFiscalNFeDANFeESCPOS::ImprimirEVENTO(const TNFe* ANFe)
{
    // The component is required even when a document is passed, because the event comes from it.
    // Both are checked before the printer is activated.
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(SemFiscalNFe());
    const TNFe& nfe = Documento(ANFe);
    // The component always carries its event list, so "Arquivo de Evento não informado!" has no
    // case here.
    AtivarImpressora();
    TMontagem m(*this, Impressora());
    m.Enderecos(nfe);
    m.Evento(nfe, componente->EventoNFe());
    Imprimir(NumCopias());
}

void TFiscalNFeDANFeESCPOS::ImprimirINUTILIZACAO(const TNFe* ANFe)
{
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        throw EFiscalNFeException(SemFiscalNFe());
    const TNFe* nfe = ANFe;
    // An empty document list is not an error here: the pointer stays null and the printout leaves
    // out the issuer header.
    if (!nfe && componente->NotasFiscais().Count() > 0)
        nfe = &componente->NotasFiscais().Items(0).NFe();
    // The component always carries its voiding object ("Objeto de inutilização não atribuído."
    // has no case here).
    AtivarImpressora();
    TMontagem m(*this, Impressora());
    m.Inutilizacao(nfe, componente->InutNFe().RetInutNFe);
    Imprimir(NumCopias());
}

void TFiscalNFeDANFeESCPOS::ImprimirCupomVerde(const QString& QRCode, const QString& MsgRodape, const TNFe* ANFe)
{
    const TNFe& nfe = Documento(ANFe);
    AtivarImpressora();
    TMontagem m(*this, Impressora());
    m.CupomVerde(nfe, QRCode, MsgRodape);
    // One copy is sent, whatever NumCopias says.
    Imprimir(1);
}

void TFiscalNFeDANFeESCPOS::ImprimirRelatorio(const QStringList& ATexto, int AVias, bool ACortaPapel, bool ALogo)
{
    devices::TFiscalPosPrinter& p = Impressora();
    p.Ativar();
    p.Buffer() << QStringLiteral("</zera>") + (ALogo ? QStringLiteral("</ce></logo>") : QString()) +
                      QStringLiteral("</ae>");
    p.Buffer() << ATexto;
    // The caller's flag decides on the cut here, not the printer's CortaPapel setting.
    p.Buffer() << (ACortaPapel ? QStringLiteral("</corte>") : QStringLiteral("</pular_linhas>"));
    // The second argument differs from the one the receipts use, so the shared Imprimir helper
    // cannot replace this call.
    p.Imprimir(QString(), true, true, true, AVias);
}

} // namespace tolv::fiscal
