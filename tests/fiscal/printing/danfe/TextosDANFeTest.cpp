/*
 * Checks the functions that turn fiscal data into the words, numbers and column positions of a
 * printed DANFE, without drawing a page. Each test fills a TNFe or passes plain values, calls one
 * or more of the functions and compares the returned string or small struct with the exact
 * expected text. The tests share no state, though some change the same TNFe step by step, so the
 * order of statements inside them matters. Expected texts include accents, blanks and punctuation,
 * so a change in wording or spacing fails here.
 */
#include "fiscal/model/NFe.h"
#include "fiscal/printing/NFeTestSupport.h"
#include "fiscal/printing/danfe/TextosDANFe.h"
#include "support/FusoDaMaquina.h"

#include <gtest/gtest.h>

namespace tolv::fiscal {
namespace {

using core::Currency;

TEST(TextosDANFe, FieldFormats)
{
    // The CEP is held as a number and loses its leading zero: 1310100 is padded to 01310100 before
    // the hyphen goes in. Zero means no CEP and gives an empty text.
    EXPECT_EQ(FormatarCEPDANFe(1310100), QStringLiteral("01310-100"));
    EXPECT_EQ(FormatarCEPDANFe(0), QString());
    EXPECT_EQ(FormatarCNPJCPFDANFe(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(FormatarCNPJCPFDANFe(QStringLiteral("12345678909")), QStringLiteral("123.456.789-09"));
    // Text that has the length of neither a CNPJ (14) nor a CPF (11) comes back unchanged.
    EXPECT_EQ(FormatarCNPJCPFDANFe(QStringLiteral("ABC123")), QStringLiteral("ABC123"));
    // The flag chooses between nine padded digits in groups of three and the bare number; the
    // series is padded to three digits.
    EXPECT_EQ(NumeroDANFe(123, true), QStringLiteral("Nº 000.000.123"));
    EXPECT_EQ(NumeroDANFe(123, false), QStringLiteral("Nº 123"));
    EXPECT_EQ(SerieDANFe(1), QStringLiteral("SÉRIE 001"));
}

TEST(TextosDANFe, StreetNumberZeroIsLeftOutAndAnEmptyOneKeepsTheComma)
{
    // The street is passed with a trailing blank that must not survive. A number of "0" drops both
    // comma and number, while an empty one keeps ", ". The separator stands only before a
    // complement that has text: "0" with "FUNDOS" and " - " gives "RUA A - FUNDOS".
    const struct {
        const char *nro, *cpl, *sep, *esperado;
    } casos[] = {
        {"100", "", " ", "RUA A, 100"},
        {"0", "", " ", "RUA A"},
        {"", "", " ", "RUA A, "},
        {"100", "SALA 2", " ", "RUA A, 100 SALA 2"},
        {"0", "FUNDOS", " - ", "RUA A - FUNDOS"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LogradouroDANFe(QStringLiteral("RUA A "), QString::fromUtf8(c.nro), QString::fromUtf8(c.cpl),
                                  QString::fromUtf8(c.sep)),
                  QString::fromUtf8(c.esperado))
            << c.nro << "|" << c.cpl;
}

TEST(TextosDANFe, IssuerAddressLines)
{
    TNFe nfe;
    TenderEmit& e = nfe.Emit.EnderEmit;
    e.xLgr = QStringLiteral("RUA DAS FLORES");
    e.nro = QStringLiteral("100");
    e.xBairro = QStringLiteral("CENTRO");
    e.CEP = 1001000;
    e.xMun = QStringLiteral("SAO PAULO");
    e.UF = QStringLiteral("SP");
    e.fone = QStringLiteral("1133334444");
    // Address, telephone and e-mail each become a line of their own, and the empty second argument
    // adds none. The CEP 1001000 is padded to 01001-000 on the way.
    EXPECT_EQ(EnderecoEmitenteDANFe(nfe, QString(), QStringLiteral("loja@example.com")),
              (QStringList{QStringLiteral("RUA DAS FLORES, 100 - CENTRO - CEP:01001-000 - SAO PAULO - SP"),
                           QStringLiteral("TEL: (11) 3333-4444"), QStringLiteral("loja@example.com")}));
}

TEST(TextosDANFe, DocumentStatusTable)
{
    // The rows fix the order of precedence. The cancelled flag wins over the code, so true with
    // 302 is CANCELADA while 302 alone is DENEGADA; 101 and 135 mean cancelled even without the
    // flag. Code 0 counts as not sent under normal emission only and stays silent in contingency.
    // Another code such as 539 shows the reason given by SEFAZ. The protocol is hidden only in the
    // not-sent and rejected rows.
    const struct {
        bool cancelada;
        int cStat;
        TFiscalTipoEmissao tpEmis;
        const char *status, *faixa;
        bool ocultaProtocolo;
        const char* aviso;
    } casos[] = {
        {false, 100, TFiscalTipoEmissao::teNormal, "", "", false, ""},
        {false, 150, TFiscalTipoEmissao::teNormal, "", "", false, ""},
        {true, 100, TFiscalTipoEmissao::teNormal, "NF-e CANCELADA", "NF-e CANCELADA", false, ""},
        {true, 302, TFiscalTipoEmissao::teNormal, "NF-e CANCELADA", "NF-e CANCELADA", false, ""},
        {false, 101, TFiscalTipoEmissao::teNormal, "NF-e CANCELADA", "NF-e CANCELADA", false, ""},
        {false, 135, TFiscalTipoEmissao::teNormal, "NF-e CANCELADA", "NF-e CANCELADA", false, ""},
        {false, 302, TFiscalTipoEmissao::teNormal, "NF-e DENEGADA", "NF-e DENEGADA", false, ""},
        {false, 110, TFiscalTipoEmissao::teNormal, "NF-e DENEGADA", "NF-e DENEGADA", false, ""},
        {false, 0, TFiscalTipoEmissao::teNormal, "NF-E NÃO ENVIADA PARA SEFAZ", "", true,
         "NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL"},
        {false, 0, TFiscalTipoEmissao::teContingencia, "", "", false, ""},
        {false, 539, TFiscalTipoEmissao::teNormal, "Rejeição: duplicidade", "", true, ""},
    };
    for (const auto& c : casos) {
        TNFe nfe;
        nfe.procNFe.cStat = c.cStat;
        // The reason is set in every row but expected only for 539, which also proves that the
        // other cases ignore it.
        nfe.procNFe.xMotivo = QStringLiteral("Rejeição: duplicidade");
        nfe.Ide.tpEmis = c.tpEmis;
        const TStatusDANFe s = StatusDANFe(nfe, c.cancelada);
        EXPECT_EQ(s.Status, QString::fromUtf8(c.status)) << c.cStat;
        EXPECT_EQ(s.Faixa, QString::fromUtf8(c.faixa)) << c.cStat;
        EXPECT_EQ(s.OcultaProtocolo, c.ocultaProtocolo) << c.cStat;
        EXPECT_EQ(s.Aviso, QString::fromUtf8(c.aviso)) << c.cStat;
    }
}

// The protocol's time given by an authorizer in another offset and the contingency's entry kept as
// a UTC instant are both printed on the issuing UF's clock (SP, -03:00), beside the emission and
// exit times, whatever the machine's zone.
TEST(TextosDANFe, FiscalTimesOnTheIssuingUFsClock)
{
    tolv::test::NosFusosDaMaquina([&] {
        TNFe nfe;
        nfe.Ide.cUF = 35;
        // The hour is late on purpose: 19:30 at -03:00 is 22:30 UTC, already 11 March on a machine
        // at +02:00. Formatting in the machine's zone would then print the wrong day.
        nfe.Ide.dEmi = test::lidoDaResposta("2025-03-10T19:30:00-03:00");
        nfe.procNFe.cStat = 100;
        nfe.procNFe.nProt = QStringLiteral("135250000000001");
        // 18:31:02 at -04:00 is 22:31:02 UTC, which is 19:31:02 in SP.
        nfe.procNFe.dhRecbto = test::lidoDaResposta("2025-03-10T18:31:02-04:00");
        EXPECT_EQ(ProtocoloDANFe(nfe, QString(), QString()).Valor, QStringLiteral("135250000000001 10/03/2025 19:31:02"));
        EXPECT_TRUE(ResumoCanhotoDANFe(nfe, QString()).startsWith(QStringLiteral("EMISSÃO: 10/03/2025  -  ")));

        nfe.Ide.tpEmis = TFiscalTipoEmissao::teSVCAN;
        // 22:37:31 UTC less three hours is 19:37:31. The contingency line is read from the same
        // result struct as the protocol.
        nfe.Ide.dhCont = QDateTime(QDate(2025, 3, 10), QTime(22, 37, 31), QTimeZone::utc());
        nfe.Ide.xJust = QStringLiteral("Falha de comunicacao com a SEFAZ");
        EXPECT_EQ(ProtocoloDANFe(nfe, QString(), QString()).LinhaContingencia,
                  QStringLiteral("Data / Hora da entrada em contingência: 10/03/2025 19:37:31 Motivo contingência: "
                                 "Falha de comunicacao com a SEFAZ"));
    });
}

TEST(TextosDANFe, ProtocolByEmissionType)
{
    TNFe nfe;
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = QStringLiteral("135250000000001");
    nfe.procNFe.dhRecbto = test::emBrasilia(QDate(2025, 3, 10), QTime(14, 31, 2));
    TProtocoloDANFe p = ProtocoloDANFe(nfe, QString(), QString());
    EXPECT_EQ(p.Legenda, QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
    EXPECT_EQ(p.Valor, QStringLiteral("135250000000001 10/03/2025 14:31:02"));
    EXPECT_TRUE(p.Consulta1 && p.Consulta2 && p.Consulta3);
    EXPECT_FALSE(p.FaixaContingencia);
    // A protocol passed as the second argument replaces the whole value: neither the document's
    // own number nor its date is printed.
    EXPECT_EQ(ProtocoloDANFe(nfe, QStringLiteral("999"), QString()).Valor, QStringLiteral("999"));

    nfe.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
    // In this contingency type the box shows the 36-digit code from the third argument, even
    // though nProt is still set. CodigoContingencia keeps the bare digits, while Valor splits them
    // into nine groups of four.
    const QString chave = QStringLiteral("351234567890123400000000000003002210");
    p = ProtocoloDANFe(nfe, QString(), chave);
    EXPECT_EQ(p.Legenda, QStringLiteral("DADOS DA NF-E"));
    EXPECT_EQ(p.CodigoContingencia, chave);
    EXPECT_EQ(p.Valor, QStringLiteral("3512 3456 7890 1234 0000 0000 0000 0300 2210"));
    EXPECT_TRUE(p.FaixaContingencia);
    // Without an entry time the line shows zeros and ends in "Motivo: "; once dhCont is set, as
    // below, the wording changes to "Motivo contingência: ".
    EXPECT_EQ(p.LinhaContingencia, QStringLiteral("Data / Hora da entrada em contingência: 00/00/0000 00:00:00  Motivo: "))
        << "dhCont zero keeps the design line";
    nfe.Ide.dhCont = QDateTime(QDate(2025, 3, 10), QTime(9, 0, 0));
    nfe.Ide.xJust = QStringLiteral("SEFAZ FORA DO AR POR MAIS DE UMA HORA");
    EXPECT_EQ(ProtocoloDANFe(nfe, QString(), chave).LinhaContingencia,
              QStringLiteral("Data / Hora da entrada em contingência: 10/03/2025 09:00:00 Motivo contingência: SEFAZ "
                             "FORA DO AR POR MAIS DE UMA HORA"));

    nfe.Ide.tpEmis = TFiscalTipoEmissao::teDPEC;
    // The document's own protocol is cleared, so the EPEC number can only come from the second
    // argument. The third consultation line is off for this type.
    nfe.procNFe.nProt.clear();
    p = ProtocoloDANFe(nfe, QStringLiteral("EPEC123"), QString());
    EXPECT_EQ(p.Legenda, QStringLiteral("NÚMERO DE REGISTRO DO EPEC"));
    EXPECT_EQ(p.Valor, QStringLiteral("EPEC123"));
    EXPECT_TRUE(p.Consulta1 && p.Consulta2 && !p.Consulta3);
}

TEST(TextosDANFe, ItemColumnsByCodeWidthAndDiscount)
{
    // The first argument is the width of the code column and the second says whether there is a
    // discount column. Width 54 forces the short code title and 120 has room for the long one; at
    // 180 the description is squeezed and its title is shortened instead.
    TColunasItensDANFe k = ColunasItensDANFe(54, true);
    EXPECT_EQ(k.TituloCodigo, QStringLiteral("CÓDIGO DO PROD. / SERV."));
    EXPECT_EQ(k.TituloDescricao, QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"));
    EXPECT_EQ(k.TituloQuant, QStringLiteral("QUANT."));
    EXPECT_EQ(k.XDesc, 508);

    k = ColunasItensDANFe(120, true);
    EXPECT_EQ(k.TituloCodigo, QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO"));
    EXPECT_EQ(k.XDescricao, 124);

    k = ColunasItensDANFe(180, true);
    EXPECT_EQ(k.TituloDescricao, QStringLiteral("DESCR. PROD. / SERV.")) << "description narrower than 73";

    // Without the discount column its space goes to the others: the quantity widens to 61 and gets
    // its full title. The total starts at 489 and must still end at 554, so that the table keeps
    // its right edge.
    k = ColunasItensDANFe(54, false);
    EXPECT_FALSE(k.ComDesconto);
    EXPECT_EQ(k.LQuant, 61);
    EXPECT_EQ(k.XVUnit, 424);
    EXPECT_EQ(k.XVTotal, 489);
    EXPECT_EQ(k.XVTotal + k.LVTotal, 554) << "the total ends where the discount ended";
    EXPECT_EQ(k.TituloQuant, QStringLiteral("QUANTIDADE"));
    EXPECT_EQ(k.TituloVTotal, QStringLiteral("VALOR TOTAL"));
}

TEST(TextosDANFe, InstalmentsAndPaymentsBeyondTheGrids)
{
    TNFe nfe;
    // The grid takes 60 instalments, so 61 is the smallest count with a continuation, and only
    // number 061 appears in it. Its due date is 60 months after 10/04/2025, hence 10/04/2030.
    for (int i = 1; i <= 61; ++i) {
        TDupCollectionItem& d = nfe.Cobr.Dup.New();
        d.nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        d.dVenc = QDateTime(QDate(2025, 4, 10).addMonths(i - 1), QTime());
        d.vDup = Currency(1000);
    }
    EXPECT_EQ(DuplicatasContinuacaoDANFe(nfe.Cobr), QStringLiteral("DUPLICATAS (CONTINUAÇÃO): 061 venc. 10/04/2030 1.000,00"));
    // A second surplus instalment is joined with "; ". It has no due date, and its text goes on
    // after "venc. " without one.
    nfe.Cobr.Dup.New().nDup = QStringLiteral("062");
    EXPECT_TRUE(DuplicatasContinuacaoDANFe(nfe.Cobr).contains(QStringLiteral("1.000,00; 062 venc. ")));

    // Sixteen payments still fit and give an empty continuation; the seventeenth is the first to
    // be listed.
    for (int i = 0; i < 16; ++i)
        nfe.pag.New().vPag = Currency(1);
    EXPECT_EQ(PagamentosContinuacaoDANFe(nfe.pag), QString());
    TpagCollectionItem& p = nfe.pag.New();
    p.tPag = TnfFormaPagamento::fpDinheiro;
    p.vPag = Currency(25);
    EXPECT_EQ(PagamentosContinuacaoDANFe(nfe.pag), QStringLiteral("PAGAMENTOS (CONTINUAÇÃO): Dinheiro 25,00"));
}

TEST(TextosDANFe, SplitCutsAtABlankOrLineBreakAndAlwaysEnds)
{
    // Builds the test that tells the splitter whether a text fits, here simply by length. n is
    // captured by value because the returned lambda outlives the call to ate.
    const auto ate = [](int n) { return [n](const QString& t) { return t.size() <= n; }; };
    // With room for 10, "um dois" (7) fits and "um dois tres" (12) does not, so the cut falls at
    // the blank, which belongs to neither half. A line break is dropped in the same way. If the
    // first word is too long, the box stays empty and the whole text is the rest, so a caller
    // repeating the split with the same limit would get no further.
    const struct {
        const char *texto;
        int cabe;
        const char *caixa, *resto;
    } casos[] = {
        {"curto", 10, "curto", ""},
        {"um dois tres quatro", 10, "um dois", "tres quatro"},
        {"linha um\r\nlinha dois", 12, "linha um", "linha dois"},
        {"palavrasemespacoalgum", 5, "", "palavrasemespacoalgum"},
        {"a palavrasemespacoalgum", 5, "a", "palavrasemespacoalgum"},
        {"", 0, "", ""},
    };
    for (const auto& c : casos) {
        const auto [caixa, resto] = DividirTextoDANFe(QString::fromUtf8(c.texto), ate(c.cabe));
        EXPECT_EQ(caixa, QString::fromUtf8(c.caixa)) << c.texto;
        EXPECT_EQ(resto, QString::fromUtf8(c.resto)) << c.texto;
    }
}

TEST(TextosDANFe, PdfNameAndDocumentInformation)
{
    TNFe nfe;
    nfe.infNFe.ID = QStringLiteral("NFe35250311222333000181550010000001231102030406");
    nfe.Ide.nNF = 123;
    nfe.Ide.dEmi = QDateTime(QDate(2025, 3, 10), QTime(14, 30));
    nfe.Dest.xNome = QStringLiteral("CONSUMIDOR DE TESTE");
    nfe.Dest.CNPJCPF = QStringLiteral("12345678909");
    nfe.Total.ICMSTot.vNF = Currency(1234);
    // With no name given, the file is called after the ID without its "NFe" prefix. The folder may
    // end in a slash or not; one slash separates it from the name either way.
    EXPECT_EQ(ArquivoPDFDANFe(QStringLiteral("/tmp/pdf/"), QString(), nfe),
              QStringLiteral("/tmp/pdf/35250311222333000181550010000001231102030406-nfe.pdf"));
    EXPECT_EQ(ArquivoPDFDANFe(QStringLiteral("/tmp/pdf"), QStringLiteral("nota.pdf"), nfe), QStringLiteral("/tmp/pdf/nota.pdf"));
    EXPECT_EQ(TituloPDFDANFe(nfe, true), QStringLiteral("DANFE - Nota fiscal nº 000.000.123"));
    EXPECT_EQ(TituloPDFDANFe(nfe, false), QStringLiteral("DANFE - Nota fiscal nº 123"));
    // The recipient's digits go into the keywords unmasked, unlike on the printed page, and the
    // number follows the same padding flag as the title.
    EXPECT_EQ(PalavrasChavePDFDANFe(nfe, true),
              QStringLiteral("Número:000.000.123; Data de emissão: 10/03/2025; Destinatário: CONSUMIDOR DE TESTE; "
                             "CNPJ: 12345678909; Valor total: 1.234,00"));
}

} // namespace
} // namespace tolv::fiscal
