/*
 * Turns an electronic invoice and the report's settings into the texts, flags and column measures
 * of the printed DANFE, without touching a report object. The functions keep no state, so the form
 * may call them in any order. Status and protocol are decided separately: one looks at the
 * authorization result, the other at the emission type, and both fill a small struct whose
 * defaults stand for whatever they leave alone. The continuation functions start where the printed
 * grids end.
 */
#include "fiscal/printing/danfe/TextosDANFe.h"

#include "fiscal/model/NFe.h"
#include "fiscal/printing/danfe/EventoDANFe.h"
#include "fiscal/model/TextosNFe.h"
#include "platform/core/Formats.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/Telefone.h"
#include "platform/toolkit/DataHoraFiscal.h"

#include <algorithm>

namespace tolv::fiscal {

namespace {

QString valor(const core::Currency& v)
{
    return core::formatMask(v.toDouble(), QStringLiteral(",0.00"));
}

QString numeroDocumento(int nNF, bool formatar)
{
    return formatar ? toolkit::FormatarNumeroNotaFiscal(QString::number(nNF)) : QString::number(nNF);
}

QString emGruposDeQuatro(const QString& digitos)
{
    QStringList grupos;
    for (qsizetype i = 0; i < digitos.size(); i += 4)
        grupos << digitos.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

} // namespace

QString FormatarCEPDANFe(int CEP)
{
    if (CEP <= 0)
        return {};
    // An integer loses leading zeros, so the code is padded back to eight digits before the hyphen
    // goes in: 1310100 becomes 01310100 and then 01310-100.
    const QString s = QStringLiteral("%1").arg(CEP, 8, 10, QLatin1Char('0'));
    return s.left(5) + QLatin1Char('-') + s.mid(5);
}

QString FormatarCNPJCPFDANFe(const QString& CNPJCPF)
{
    const QString digitos = toolkit::SomenteNumeros(CNPJCPF);
    if (digitos.size() == 14)
        return toolkit::FormatarCNPJ(digitos);
    if (digitos.size() == 11)
        return toolkit::FormatarCPF(digitos);
    return CNPJCPF;
}

QString NumeroDANFe(int nNF, bool AFormatar)
{
    return QStringLiteral("Nº ") + numeroDocumento(nNF, AFormatar);
}

QString SerieDANFe(int serie)
{
    return QStringLiteral("SÉRIE ") + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'));
}

QString LogradouroDANFe(const QString& xLgr, const QString& nro, const QString& xCpl, const QString& ASeparadorCpl)
{
    QString s = xLgr.trimmed();
    // Only a literal "0" drops the number. An empty one still adds its separator, so "Rua A"
    // without a number gives "Rua A, " before the complement.
    if (nro.trimmed() != QLatin1String("0"))
        s += QStringLiteral(", ") + nro.trimmed();
    if (!xCpl.trimmed().isEmpty())
        s += ASeparadorCpl + xCpl.trimmed();
    return s;
}

QStringList EnderecoEmitenteDANFe(const TNFe& ANFe, const QString& ASite, const QString& AEmail)
{
    const TenderEmit& e = ANFe.Emit.EnderEmit;
    QStringList linhas;
    linhas << LogradouroDANFe(e.xLgr, e.nro, e.xCpl, QStringLiteral(" ")) + QStringLiteral(" - ") + e.xBairro.trimmed() +
                  QStringLiteral(" - CEP:") + FormatarCEPDANFe(e.CEP) + QStringLiteral(" - ") + e.xMun +
                  QStringLiteral(" - ") + e.UF;
    linhas << QStringLiteral("TEL: ") + toolkit::FormatarFone(e.fone);
    if (!ASite.trimmed().isEmpty())
        linhas << ASite.trimmed();
    if (!AEmail.trimmed().isEmpty())
        linhas << AEmail.trimmed();
    return linhas;
}

QString EnderecoEmitenteLinhaDANFe(const TNFe& ANFe, const QString& ASite, const QString& AEmail)
{
    const TenderEmit& e = ANFe.Emit.EnderEmit;
    return LogradouroDANFe(e.xLgr, e.nro, e.xCpl, QStringLiteral(" ")) + QStringLiteral(" - ") + e.xBairro +
           QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF + QStringLiteral(" - ") +
           FormatarCEPDANFe(e.CEP) + QStringLiteral(" - ") + toolkit::FormatarFone(e.fone) + QLatin1Char(' ') + ASite +
           QLatin1Char(' ') + AEmail;
}

QString ResumoCanhotoDANFe(const TNFe& ANFe, const QString& ATextoResumo)
{
    if (!ATextoResumo.isEmpty())
        return ATextoResumo;
    return QStringLiteral("EMISSÃO: ") + toolkit::TextoDataFiscal(ANFe.Ide.dEmi, ANFe.Ide.cUF) + QStringLiteral("  -  ") +
           QStringLiteral("DEST. / REM.: ") + ANFe.Dest.xNome + QStringLiteral("  -  ") +
           QStringLiteral("VALOR TOTAL: R$ ") + valor(ANFe.Total.ICMSTot.vNF);
}

TStatusDANFe StatusDANFe(const TNFe& ANFe, bool ACancelada)
{
    TStatusDANFe s;
    const QString cancelada = QStringLiteral("NF-e CANCELADA");
    const QString denegada = QStringLiteral("NF-e DENEGADA");
    // The caller's flag wins over the stored status, so a document authorized with 100 still
    // prints as cancelled once it is set.
    if (ACancelada) {
        s.Status = s.Faixa = cancelada;
        return s;
    }
    const int cStat = ANFe.procNFe.cStat;
    // Zero or less means that no answer is recorded. Only normal and SCAN emission then get the
    // not-sent text and the notice; the other types return the struct with its defaults.
    if (cStat <= 0) {
        const TFiscalTipoEmissao t = ANFe.Ide.tpEmis;
        if (t == TFiscalTipoEmissao::teNormal || t == TFiscalTipoEmissao::teSCAN) {
            s.Status = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
            s.OcultaProtocolo = true;
            s.Aviso = QStringLiteral("NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL");
        }
        return s;
    }
    switch (cStat) {
    case 100:
    case 150: break;
    case 101:
    case 135:
    case 151:
    case 155: s.Status = s.Faixa = cancelada; break;
    case 110:
    case 205:
    case 301:
    case 302: s.Status = s.Faixa = denegada; break;
    default:
        // An unlisted code shows the stored reason in the key box only: the banner stays empty and
        // the protocol is hidden.
        s.Status = ANFe.procNFe.xMotivo;
        s.OcultaProtocolo = true;
        break;
    }
    return s;
}

TProtocoloDANFe ProtocoloDANFe(const TNFe& ANFe, const QString& AProtocolo, const QString& AChaveContingencia)
{
    TProtocoloDANFe p;
    const TProcNFe& proc = ANFe.procNFe;
    const QString autorizacao = proc.nProt + QLatin1Char(' ') + toolkit::TextoDataHoraFiscal(proc.dhRecbto, ANFe.Ide.cUF);
    const TFiscalTipoEmissao t = ANFe.Ide.tpEmis;
    p.FaixaContingencia = t != TFiscalTipoEmissao::teNormal;
    switch (t) {
    case TFiscalTipoEmissao::teContingencia:
    case TFiscalTipoEmissao::teFSDA:
        p.Legenda = QStringLiteral("DADOS DA NF-E");
        p.CodigoContingencia = AChaveContingencia;
        // The raw digits feed the barcode while the field shows them in fours: 36 digits give nine
        // groups with eight blanks between them.
        p.Valor = emGruposDeQuatro(AChaveContingencia);
        break;
    case TFiscalTipoEmissao::teDPEC:
        p.Consulta1 = p.Consulta2 = true;
        // Once a DPEC document has its protocol number the band goes away and the field shows that
        // number with its date; until then it shows the register number passed in AProtocolo.
        p.FaixaContingencia = proc.nProt.isEmpty();
        if (p.FaixaContingencia) {
            p.TextoFaixa = QStringLiteral(
                "DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
            p.Legenda = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
            p.Valor = AProtocolo;
        } else {
            p.Valor = autorizacao;
        }
        break;
    case TFiscalTipoEmissao::teOffLine: break;
    default:
        // The consultation lines appear only with a recorded status. A non-empty AProtocolo
        // replaces the number and date taken from the document.
        p.Consulta1 = p.Consulta2 = p.Consulta3 = proc.cStat > 0;
        p.Valor = AProtocolo.isEmpty() ? autorizacao : AProtocolo;
        break;
    }
    // Both the date and the reason are needed; with either one absent the line keeps the
    // zero-filled default of the struct.
    if (ANFe.Ide.dhCont.isValid() && !ANFe.Ide.xJust.isEmpty())
        p.LinhaContingencia = QStringLiteral("Data / Hora da entrada em contingência: ") +
                              toolkit::TextoDataHoraFiscal(ANFe.Ide.dhCont, ANFe.Ide.cUF) + QStringLiteral(" Motivo contingência: ") +
                              ANFe.Ide.xJust;
    return p;
}

TColunasItensDANFe ColunasItensDANFe(int ALarguraCodProd, bool AComDesconto)
{
    TColunasItensDANFe c;
    c.LarguraCodigo = ALarguraCodProd;
    c.TituloCodigo = ALarguraCodProd < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.")
                                           : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO");
    c.XDescricao = ALarguraCodProd + 4;
    // The description ends at x = 240. A code width of 54 puts its left edge at 58 and leaves 182
    // pixels, enough for the long heading; from a code width of 164 on, 72 or fewer remain and the
    // short one is used.
    const int larguraDescricao = 240 - c.XDescricao;
    c.TituloDescricao = larguraDescricao < 73 ? QStringLiteral("DESCR. PROD. / SERV.")
                                              : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO");
    c.ComDesconto = AComDesconto;
    if (!AComDesconto) {
        // Without the discount column its space goes to the other three. The span runs from 359 to
        // 554, so (195 - 12) / 3 gives 61 each, at 359, 424 and 489. The total takes what remains
        // up to the right edge, 65, which absorbs any division remainder. LDesc is cleared only
        // after both expressions have read it.
        const int parte = (c.XDesc + c.LDesc - c.XQuant - 12) / 3;
        const int fim = c.XDesc + c.LDesc;
        c.LQuant = parte;
        c.XVUnit = c.XQuant + parte + 4;
        c.LVUnit = parte;
        c.XVTotal = c.XVUnit + parte + 4;
        c.LVTotal = fim - c.XVTotal;
        c.LDesc = 0;
    }
    // Headings depend on the final widths, so this must follow the redistribution above. With the
    // discount, 45, 51 and 53 give a short quantity, a two-line unit value and a one-line total.
    c.TituloQuant = c.LQuant < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE");
    c.TituloVUnit = c.LVUnit < 62 ? QStringLiteral("VALOR\nUNITÁRIO") : QStringLiteral("VALOR UNITÁRIO");
    c.TituloVTotal = c.LVTotal < 53 ? QStringLiteral("VALOR\nTOTAL") : QStringLiteral("VALOR TOTAL");
    return c;
}

QString DuplicatasContinuacaoDANFe(const TCobr& ACobr, int AInicio)
{
    QStringList partes;
    // A negative start counts as zero. With the default of 60 the first instalment listed is the
    // 61st.
    for (int i = std::max(0, AInicio); i < ACobr.Dup.Count(); ++i) {
        const TDupCollectionItem& d = ACobr.Dup[i];
        partes << d.nDup + QStringLiteral(" venc. ") + core::formatDate(d.dVenc.date()) + QLatin1Char(' ') + valor(d.vDup);
    }
    return partes.isEmpty() ? QString() : QStringLiteral("DUPLICATAS (CONTINUAÇÃO): ") + partes.join(QStringLiteral("; "));
}

QString PagamentosContinuacaoDANFe(const TpagCollection& APag)
{
    QStringList partes;
    for (int i = kCelulasPagamentos; i < APag.Count(); ++i) {
        const TpagCollectionItem& p = APag[i];
        partes << FormaPagamentoToDescricao(p.tPag, p.xPag) + QLatin1Char(' ') + valor(p.vPag);
    }
    return partes.isEmpty() ? QString() : QStringLiteral("PAGAMENTOS (CONTINUAÇÃO): ") + partes.join(QStringLiteral("; "));
}

std::pair<QString, QString> DividirTextoDANFe(const QString& ATexto, const std::function<bool(const QString&)>& ACabe)
{
    // Each pass shortens the part by at least one character, so the loop ends whatever the test
    // answers. For "AAA BBB CCC" and a limit of five characters the cuts fall at 7 and then 3,
    // giving "AAA" and "BBB CCC".
    QString parte = ATexto;
    qsizetype corte = -1;
    while (!ACabe(parte)) {
        qsizetype pos = parte.size() - 1;
        while (pos >= 0 && parte[pos] != QLatin1Char(' ') && parte[pos] != QLatin1Char('\r') &&
               parte[pos] != QLatin1Char('\n'))
            --pos;
        if (pos < 0)
            return {QString(), ATexto}; // nothing to cut at: the whole text continues
        corte = pos;
        parte = parte.left(pos);
    }
    if (corte < 0)
        return {ATexto, QString()};
    // A cut at the LF of a CR LF pair leaves the CR at the end of the part, and it is removed
    // here; trailing blanks stay.
    while (!parte.isEmpty() && (parte.back() == QLatin1Char('\r') || parte.back() == QLatin1Char('\n')))
        parte.chop(1);
    // The rest is taken from the full text, not from the shortened part, so what earlier passes
    // cut off is kept.
    QString resto = ATexto.mid(corte + 1);
    while (!resto.isEmpty() && (resto[0] == QLatin1Char('\r') || resto[0] == QLatin1Char('\n') || resto[0] == QLatin1Char(' ')))
        resto.remove(0, 1);
    return {parte, resto};
}

QString ArquivoPDFDANFe(const QString& APathPDF, const QString& ANomeDocumento, const TNFe& ANFe)
{
    return ArquivoPDFNomeado(APathPDF, ANomeDocumento, toolkit::SomenteNumeros(ANFe.infNFe.ID) + QStringLiteral("-nfe.pdf"));
}

QString TituloPDFDANFe(const TNFe& ANFe, bool AFormatar)
{
    return QStringLiteral("DANFE - Nota fiscal nº ") + numeroDocumento(ANFe.Ide.nNF, AFormatar);
}

QString PalavrasChavePDFDANFe(const TNFe& ANFe, bool AFormatar)
{
    return QStringLiteral("Número:") + numeroDocumento(ANFe.Ide.nNF, AFormatar) + QStringLiteral("; Data de emissão: ") +
           toolkit::TextoDataFiscal(ANFe.Ide.dEmi, ANFe.Ide.cUF) + QStringLiteral("; Destinatário: ") + ANFe.Dest.xNome +
           QStringLiteral("; CNPJ: ") + ANFe.Dest.CNPJCPF + QStringLiteral("; Valor total: ") +
           valor(ANFe.Total.ICMSTot.vNF);
}

} // namespace tolv::fiscal
