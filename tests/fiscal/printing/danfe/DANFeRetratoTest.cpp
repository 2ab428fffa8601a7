/*
 * Tests the portrait DANFE of an NF-e on two levels: the report::Document that TfrlDANFeRLRetrato
 * lays out in memory, and the PDF files that the danfe component writes, read back as words, page
 * data and barcodes. DANFeRetratoTest holds the configured component and two ways in, paginas for
 * the in-memory layout and pdfDe for a real file. DANFeListaTest adds a TFiscalNFe with three
 * notes for printing a whole list. Settings on danfe persist within a test, so steps that share it
 * restore what they changed before the next check. Helpers further down pick primitives off a page
 * and work out where each line of text is inked, so that overlaps can be measured.
 */
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/printing/NFeTestSupport.h"
#include "fiscal/printing/danfe/DANFeRLRetrato.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/report/Document.h"
#include "platform/report/Fonts.h"
#include "support/PdfTools.h"
#include "platform/report/Printing.h"
#include "support/TempHome.h"
#include "support/FusoDaMaquina.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace tolv::fiscal {
namespace {

using core::Currency;
namespace pdf = tolv::report::test;

// The 44-digit key expected from the XML fixture. Barcode checks look for it whole, the text check
// looks for it in eleven groups of four, and DANFeListaTest replaces its last digit to get
// distinct keys.
const QString kChave = QStringLiteral("35250311222333000181550010000001231102030406");

// Returns a fresh note by value, so a test may alter its copy freely. The protocol number and the
// 14:31:02 Brasília time set here are the ones expected on paper as "135250000012345 10/03/2025
// 14:31:02".
TNFe autorizada()
{
    return test::NFeAutorizada("escritor-nfe55-minima.xml", QStringLiteral("135250000012345"),
                               test::emBrasilia(QDate(2025, 3, 10), QTime(14, 31, 2)));
}

void comItens(TNFe& nfe, int n) { test::ComItens(nfe, n); }

// Joins n numbered words with single blanks, from informacao0 to informacao(n-1). The numbers let
// a test tell which part of the text reached a page: the default ends in informacao599, and
// textoLongo(150) ends in informacao149.
QString textoLongo(int n = 600)
{
    QStringList palavras;
    for (int i = 0; i < n; ++i)
        palavras << QStringLiteral("informacao%1").arg(i);
    return palavras.join(QLatin1Char(' '));
}

// googletest builds a new fixture for each TEST_F, so settings made on danfe cannot leak from one
// test to another. Within a test they stay until changed.
class DANFeRetratoTest : public tolv::test::TempHomeTest
{
protected:
    DANFeRetratoTest()
    {
        // As the NF-e screens set it up.
        danfe.MostraPreview = false;
        danfe.MostraStatus = false;
        // A document name without a folder ends up in this directory under the temporary home;
        // DANFeListaTest spells the same path out in the file names it expects.
        danfe.setPathPDF(home.path() + QStringLiteral("/pdf"));
        danfe.PosCanhoto = TPosRecibo::prRodape;
    }

    // Lays the note out with the settings danfe has at the moment of the call and returns the
    // texts of each page, page one at index 0. Each call repeats the whole layout. Callers often
    // read the result with value(0), which yields an empty list if there is no such page, so a
    // missing page shows up as a missing text.
    QList<QStringList> paginas(const TNFe& nfe)
    {
        // The form is built anew here, so a setting changed on danfe between two calls shows in
        // the second.
        TfrlDANFeRLRetrato form(danfe, nfe);
        const report::Document doc = form.Preparar();
        QList<QStringList> out;
        for (const report::Page& p : doc.pages)
            out << pdf::texts(p);
        return out;
    }

    // Prints through the component to a file and returns the path the component reports, which is
    // read after printing. The document name stays set on danfe afterwards, so two files in one
    // test need two names.
    QString pdfDe(const TNFe& nfe, const QString& nome)
    {
        danfe.setNomeDocumento(nome);
        danfe.ImprimirDANFEPDF(&nfe);
        return danfe.ArquivoPDF();
    }

    TFiscalNFeDANFeRL danfe;
};

// The texts of a page; wrapped lines read as one.
QString juntas(const QStringList& p) { return p.join(QLatin1Char('\n')).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// A contingency NF-e whose authorizer answered in another offset: the protocol's time, the exit
// time and the contingency's entry are all on the issuing UF's clock (SP), whatever the machine's.
TEST_F(DANFeRetratoTest, FiscalTimesOnTheIssuingUFsClock)
{
    // Reading the dates and laying out the page both happen inside the lambda, so each run covers
    // the conversion on the way in as well as the one on the way out.
    tolv::test::NosFusosDaMaquina([&] {
        TNFe nfe = autorizada();
        // 18:40:02 at -04:00 is 22:40:02 UTC, which is 19:40:02 at -03:00, the time expected
        // beside the protocol number.
        nfe.procNFe.dhRecbto = test::lidoDaResposta("2025-03-10T18:40:02-04:00");
        // Already at -03:00, so 19:37:31 must come out unchanged.
        nfe.Ide.dSaiEnt = test::lidoDaResposta("2025-03-10T19:37:31-03:00");
        nfe.Ide.tpEmis = TFiscalTipoEmissao::teSVCAN;
        // The same instant as the exit time, held in UTC: 22:37:31 less three hours gives
        // 19:37:31.
        nfe.Ide.dhCont = QDateTime(QDate(2025, 3, 10), QTime(22, 37, 31), QTimeZone::utc());
        nfe.Ide.xJust = QStringLiteral("Falha de comunicacao com a SEFAZ");
        const QString texto = juntas(paginas(nfe).value(0));
        for (const char* esperado : {"135250000012345 10/03/2025 19:40:02", "HORA DA SAÍDA 19:37:31",
                                     "entrada em contingência: 10/03/2025 19:37:31"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    });
}

TEST_F(DANFeRetratoTest, AuthorisedNFeOnOneA4Page)
{
    const TNFe nfe = autorizada();
    // Replaces the fixture's footer position for the first file; the second half of the test
    // switches back to prRodape with the same note.
    danfe.PosCanhoto = TPosRecibo::prCabecalho;
    const QString arquivo = pdfDe(nfe, QStringLiteral("autorizada.pdf"));
    const auto info = pdf::pdfInfo(arquivo);
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(info.value(QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("DANFE - Nota fiscal nº 000.000.123"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Tolv (Componente NF-e)"));
    EXPECT_TRUE(info.value(QStringLiteral("Keywords")).startsWith(QStringLiteral("Número:000.000.123; Data de emissão: 10/03/2025")));

    // Words carry their page and position, which the stub check below needs; pageText turns the
    // words of one page back into running text for the plain searches.
    const auto palavras = pdf::pdfWords(arquivo);
    const QString texto = pdf::pageText(palavras, 1);
    for (const char* esperado : {"DANFE", "Nº 000.000.123", "SÉRIE 001", "3525 0311 2223 3300 0181 5500 1000 0001 2311 0203 0406",
                                 "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135250000012345 10/03/2025 14:31:02",
                                 "LOJA EXEMPLO LTDA", "CONSUMIDOR DE TESTE", "123.456.789-09", "CANETA AZUL", "fl. 1/1",
                                 "AVENIDA PAULISTA, 1000 APTO 12", "01310-100", "Consulta de autenticidade no portal nacional da NF-e"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains(QStringLiteral("CANCELADA")));
    // Decoding the bars from the finished PDF checks the drawn symbol itself, beyond the digits
    // printed as text.
    EXPECT_TRUE(pdf::decodeBarcodes(arquivo).contains(kChave));

    // The stub: above the issuer block with prCabecalho, under the additional data with prRodape.
    const pdf::Word* recebemos = pdf::findWord(palavras, QStringLiteral("RECEBEMOS"));
    // The caption is printed without the tilde on the second A, and the search has to spell it the
    // same way.
    const pdf::Word* emitente = pdf::findWord(palavras, QStringLiteral("IDENTIFICAÇAO"));
    // findWord hands back a pointer that is null when the word is absent, so the test must stop
    // here before reading positions.
    ASSERT_TRUE(recebemos && emitente);
    // yMin grows down the page: a smaller value means higher up. The stub therefore has to be less
    // than the issuer block here, and greater than the additional data in the footer case.
    EXPECT_LT(recebemos->yMin, emitente->yMin);

    danfe.PosCanhoto = TPosRecibo::prRodape;
    const auto rodape = pdf::pdfWords(pdfDe(nfe, QStringLiteral("rodape.pdf")));
    const pdf::Word* r2 = pdf::findWord(rodape, QStringLiteral("RECEBEMOS"));
    const pdf::Word* adicionais = pdf::findWord(rodape, QStringLiteral("ADICIONAIS"));
    ASSERT_TRUE(r2 && adicionais);
    EXPECT_GT(r2->yMin, adicionais->yMin);
}

TEST_F(DANFeRetratoTest, EightyItemsAndALongComplementaryText)
{
    TNFe nfe = autorizada();
    // Eighty items are more than the first page holds, which is what brings the continuation pages
    // into play.
    comItens(nfe, 80);
    nfe.InfAdic.infCpl = textoLongo();
    const QString arquivo = pdfDe(nfe, QStringLiteral("oitenta.pdf"));
    QList<pdf::PdfPage> folhas;
    // folhas is filled by the call with one entry per page, so its size serves as the total
    // expected in "fl. p/n".
    const auto palavras = pdf::pdfWords(arquivo, &folhas);
    const int n = folhas.size();
    ASSERT_GE(n, 2);
    for (int p = 1; p <= n; ++p) {
        const QString t = pdf::pageText(palavras, p);
        EXPECT_TRUE(t.contains(QStringLiteral("fl. %1/%2").arg(p).arg(n))) << p;
        // Comparing with p == 1 checks both directions at once: the block must be on the first
        // page and must be absent from later ones. The product continuation heading uses the
        // opposite condition, p > 1.
        EXPECT_EQ(t.contains(QStringLiteral("DESTINATÁRIO / REMETENTE")), p == 1) << p;
        EXPECT_EQ(t.contains(QStringLiteral("CÁLCULO DO IMPOSTO")), p == 1) << p;
        EXPECT_EQ(t.contains(QStringLiteral("TRANSPORTADOR / VOLUMES")), p == 1) << p;
        EXPECT_EQ(t.contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")), p > 1) << p;
        // The stub belongs to page one even though the fixture places it at the foot.
        EXPECT_EQ(t.contains(QStringLiteral("RECEBEMOS DE")), p == 1) << p;
    }
    // Ends up as the last page that shows item 80. A value of 2 or more proves the items ran over,
    // and it is then the earliest page on which the rest of the complementary text may appear.
    int ultimoItem = 0;
    for (int p = 1; p <= n; ++p)
        if (pdf::pageText(palavras, p).contains(QStringLiteral("PRODUTO 80")))
            ultimoItem = p;
    EXPECT_GE(ultimoItem, 2);
    // The complementary text: cut at a blank, the rest after the last item on a later page.
    const pdf::Word* continuacao = nullptr;
    // The word CONTINUAÇÃO also opens the heading of continued products, so the page must mention
    // the complementary information too. The pointer refers into palavras, which is const and
    // lives to the end of the test.
    for (const pdf::Word& w : palavras)
        if (w.text == QStringLiteral("CONTINUAÇÃO") && pdf::pageText(palavras, w.page).contains(QStringLiteral("INFORMAÇÕES COMPLEMENTARES")) && w.page > 1)
            continuacao = &w;
    ASSERT_TRUE(continuacao);
    EXPECT_GE(continuacao->page, ultimoItem);
    const QString paginaCont = pdf::pageText(palavras, continuacao->page);
    // informacao599 is the last word of the text: finding it here and not on page one shows that
    // the tail moved as a whole to the continuation.
    EXPECT_TRUE(paginaCont.contains(QStringLiteral("informacao599")));
    EXPECT_FALSE(pdf::pageText(palavras, 1).contains(QStringLiteral("informacao599")));
    // "informacao" alone has ten characters, so a whole word has at least eleven. A bare stem,
    // left by a cut just before the number, fails.
    for (const pdf::Word& w : palavras)
        EXPECT_TRUE(!w.text.startsWith(QStringLiteral("informacao")) || w.text.size() > 10) << "no word is cut";
}

TEST_F(DANFeRetratoTest, ContinuationMayStartOnPageOneWhenAllowed)
{
    TNFe nfe = autorizada();
    // 150 words are too many for the box of additional data but few enough for the remainder to
    // fit on page one once that is allowed, so the flag alone decides between two pages and one.
    nfe.InfAdic.infCpl = textoLongo(150);
    QList<QStringList> ps = paginas(nfe);
    ASSERT_EQ(ps.size(), 2) << "the continuation starts a new page";
    EXPECT_TRUE(juntas(ps[1]).contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));
    danfe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = true;
    ps = paginas(nfe);
    // The size is asserted before ps[0] is read, since indexing a shorter list is not permitted.
    ASSERT_EQ(ps.size(), 1);
    EXPECT_TRUE(juntas(ps[0]).contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));

    // With no blank in 3000 characters there is no point at which the text may be split. The flag
    // goes back to false so that the continuation has to open a second page again.
    nfe.InfAdic.infCpl = QString(3000, QLatin1Char('x'));
    danfe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;
    ps = paginas(nfe);
    ASSERT_EQ(ps.size(), 2) << "a text with nowhere to cut goes whole into the continuation";
    EXPECT_TRUE(juntas(ps[1]).contains(QStringLiteral("xxxxxxxxxx")));
}

TEST_F(DANFeRetratoTest, DocumentStatusOnEveryPage)
{
    const TNFe base = autorizada();
    // Texts in todas must be on each page, those in primeira on page one and nowhere else, those
    // in ausentes on no page. The first case sets status 302 as well as the flag, showing that
    // cancellation takes precedence over denial. The contingency case gives neither entry time nor
    // reason, so the line is expected with zeros for the date and nothing after "Motivo: ".
    const struct {
        const char* caso;
        std::function<void(TNFe&, TFiscalNFeDANFeRL&)> ajustar;
        QStringList todas, primeira, ausentes;
    } casos[] = {
        {"cancelled flag", [](TNFe& n, TFiscalNFeDANFeRL& c) { c.Cancelada = true; n.procNFe.cStat = 302; },
         {"NF-e CANCELADA"}, {}, {"NF-e DENEGADA"}},
        {"denied", [](TNFe& n, TFiscalNFeDANFeRL&) { n.procNFe.cStat = 302; }, {"NF-e DENEGADA"}, {}, {}},
        {"not sent", [](TNFe& n, TFiscalNFeDANFeRL&) { n.procNFe.cStat = 0; n.procNFe.nProt.clear(); },
         {"NF-E NÃO ENVIADA PARA SEFAZ"}, {"NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL"},
         {"PROTOCOLO DE AUTORIZAÇÃO DE USO", "Consulta de autenticidade"}},
        {"contingency", [](TNFe& n, TFiscalNFeDANFeRL&) { n.procNFe.cStat = 0; n.Ide.tpEmis = TFiscalTipoEmissao::teContingencia; },
         {"DADOS DA NF-E", "DANFE em Contingência - Impresso em decorrência de problemas técnicos",
          "Data / Hora da entrada em contingência: 00/00/0000 00:00:00  Motivo: "},
         {}, {"NF-E NÃO ENVIADA"}},
    };
    for (const auto& k : casos) {
        // Each case starts from its own copy of the authorised note, so changes made by ajustar do
        // not add up.
        TNFe nfe = base;
        // Forces at least two pages, without which "on every page" and "on the first page only"
        // would be the same check.
        comItens(nfe, 80);
        k.ajustar(nfe, danfe);
        const QList<QStringList> ps = paginas(nfe);
        // Cancelada is set on the shared component and not on the note, so it has to be cleared
        // before the next case; otherwise the denied case would print as cancelled.
        danfe.Cancelada = false;
        ASSERT_GE(ps.size(), 2) << k.caso;
        for (int p = 0; p < ps.size(); ++p) {
            for (const QString& t : k.todas)
                EXPECT_TRUE(juntas(ps[p]).contains(t)) << k.caso << " page " << p + 1 << ": " << t.toStdString();
            for (const QString& t : k.primeira)
                EXPECT_EQ(juntas(ps[p]).contains(t), p == 0) << k.caso << " page " << p + 1;
            for (const QString& t : k.ausentes)
                EXPECT_FALSE(juntas(ps[p]).contains(t)) << k.caso << ": " << t.toStdString();
        }
    }
}

TEST_F(DANFeRetratoTest, ContingencyKeyAsASecondBarcode)
{
    TFiscalNFe componente;
    // Ties the printing component to the same TFiscalNFe that produces the expected contingency
    // key below.
    danfe.setFiscalNFe(&componente);
    TNFe nfe = autorizada();
    nfe.procNFe.cStat = 0;
    nfe.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
    // Generated after the status and emission type are set, so the expected key is derived from
    // the note exactly as it is printed.
    const QString chave = componente.GerarChaveContingencia(nfe);
    // 36 digits against the 44 of kChave: the two codes cannot be mistaken for each other in the
    // decoded list.
    ASSERT_EQ(chave.size(), 36);
    const QString arquivo = pdfDe(nfe, QStringLiteral("contingencia.pdf"));
    const QStringList codigos = pdf::decodeBarcodes(arquivo);
    EXPECT_TRUE(codigos.contains(chave)) << codigos.join(' ').toStdString();
    EXPECT_TRUE(codigos.contains(kChave));
}

TEST_F(DANFeRetratoTest, CancelledPrintThenNormalPrint)
{
    // Declared before the hook that refers to it, so it is destroyed after the hook.
    QList<report::Document> capturados;
    report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) { capturados << d; });
    const TNFe nfe = autorizada();
    // The cancelled print must come first: the test is that its mark does not carry over to the
    // ordinary print that follows on the same component.
    danfe.ImprimirDANFECancelado(&nfe);
    danfe.ImprimirDANFE(&nfe);
    ASSERT_EQ(capturados.size(), 2);
    EXPECT_TRUE(juntas(pdf::texts(capturados[0].pages[0])).contains(QStringLiteral("NF-e CANCELADA")));
    EXPECT_FALSE(juntas(pdf::texts(capturados[1].pages[0])).contains(QStringLiteral("NF-e CANCELADA")));
}

TEST_F(DANFeRetratoTest, InstalmentsAndPaymentsBeyondTheGrids)
{
    TNFe nfe = autorizada();
    // One instalment more than the 60 the grid takes. Numbers are padded to two digits, D01 to
    // D61, so that no name is the beginning of another.
    for (int i = 1; i <= 61; ++i) {
        TDupCollectionItem& d = nfe.Cobr.Dup.New();
        d.nDup = QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0'));
        d.dVenc = QDateTime(QDate(2025, 4, 10), QTime());
        d.vDup = Currency(10);
    }
    // Drops the payments that came with the note, so that exactly 17 remain, one more than the
    // grid's 16.
    nfe.pag.Clear();
    for (int i = 1; i <= 17; ++i) {
        TpagCollectionItem& p = nfe.pag.New();
        // With fpOutro the name comes from xPag, which gives each payment a text of its own to
        // look for.
        p.tPag = TnfFormaPagamento::fpOutro;
        p.xPag = QStringLiteral("FORMA%1").arg(i, 2, 10, QLatin1Char('0'));
        p.vPag = Currency(1);
    }
    danfe.ExibeCampoDePagamento = TnfInformacoesDePagamento::eipQuadro;
    // Joins the first two pages because the overflow lines may fall on either. If there is no
    // second page, value(1) contributes nothing.
    const QString tudo = juntas(paginas(nfe).value(0)) + juntas(paginas(nfe).value(1));
    // Kept as a list on purpose: QStringList::contains matches a whole entry, so "D61" is found if
    // it stands alone in a grid cell but not inside the longer continuation line. The joined
    // string in tudo matches substrings, which suits that line.
    const QStringList primeira = paginas(nfe).value(0);
    EXPECT_TRUE(primeira.contains(QStringLiteral("D60")));
    EXPECT_FALSE(primeira.contains(QStringLiteral("D61"))) << "the 61st is not in the grid";
    EXPECT_TRUE(primeira.contains(QStringLiteral("FORMA16")));
    EXPECT_FALSE(primeira.contains(QStringLiteral("FORMA17")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("DUPLICATAS (CONTINUAÇÃO): D61 venc. 10/04/2025 10,00")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("PAGAMENTOS (CONTINUAÇÃO): FORMA17 1,00")));
}

TEST_F(DANFeRetratoTest, LayoutDetails)
{
    const TNFe base = autorizada();
    // Each row alters the note or the component, then names texts that must and must not be on
    // page one. A house number of "0" drops out together with its comma, while an empty one leaves
    // the comma and two blanks before the complement.
    const struct {
        const char* caso;
        std::function<void(TNFe&, TFiscalNFeDANFeRL&)> ajustar;
        QStringList presentes, ausentes;
    } casos[] = {
        {"number zero", [](TNFe& n, TFiscalNFeDANFeRL&) { n.Dest.EnderDest.nro = QStringLiteral("0"); },
         {"AVENIDA PAULISTA APTO 12"}, {"AVENIDA PAULISTA, 0"}},
        {"empty number", [](TNFe& n, TFiscalNFeDANFeRL&) { n.Dest.EnderDest.nro.clear(); },
         {"AVENIDA PAULISTA,  APTO 12"}, {}},
        {"no discount", [](TNFe&, TFiscalNFeDANFeRL& c) { c.ImprimeDescAcrescItem = TnfImprimeDescAcrescItem::idaiComValor; },
         {"QUANTIDADE", "VALOR TOTAL"}, {"QUANT. "}},
        {"discount",
         [](TNFe& n, TFiscalNFeDANFeRL& c) {
             // The "no discount" row uses this same setting without any discount value; the pair
             // shows that the column depends on there being an amount, and that the quantity
             // heading shortens to "QUANT. " when it appears.
             c.ImprimeDescAcrescItem = TnfImprimeDescAcrescItem::idaiComValor;
             n.Det[0].Prod.vDesc = Currency(1);
             n.Total.ICMSTot.vDesc = Currency(1);
         },
         {"QUANT. ", "VALOR UNITÁRIO", "DESCONTO"}, {}},
        {"wide code", [](TNFe&, TFiscalNFeDANFeRL& c) { c.LarguraCodProd = 120; }, {"CÓDIGO DO PRODUTO / SERVIÇO"}, {}},
        {"simples", [](TNFe&, TFiscalNFeDANFeRL&) {}, {"CSOSN / CST", "0102"}, {}},
        {"two volumes",
         [](TNFe& n, TFiscalNFeDANFeRL&) {
             // Two volumes with different kinds and weights, so both must be listed; weights are
             // expected with three decimals, 12 as "12,000".
             TVolCollectionItem& a = n.Transp.Vol.New();
             a.qVol = 2; a.esp = QStringLiteral("CAIXA"); a.pesoB = Currency(12);
             TVolCollectionItem& b = n.Transp.Vol.New();
             b.qVol = 1; b.esp = QStringLiteral("PALETE"); b.pesoL = Currency(3);
         },
         {"CAIXA", "PALETE", "12,000", "3,000"}, {}},
        {"homologation", [](TNFe& n, TFiscalNFeDANFeRL&) { n.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao; },
         {"AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"}, {}},
        {"print line", [](TNFe&, TFiscalNFeDANFeRL& c) { c.Usuario = QStringLiteral("OPERADOR"); c.Sistema = QStringLiteral("Meu Sistema"); },
         {"Meu Sistema"}, {}},
    };
    for (const auto& k : casos) {
        TNFe nfe = base;
        TFiscalNFeDANFeRL& c = danfe;
        // Saved before ajustar runs and put back after the layout, because danfe is shared by the
        // rows. The discount setting is likewise returned to idaiSempre below; a new row that
        // changes another setting needs its own restoring step there.
        const int largura = c.LarguraCodProd;
        k.ajustar(nfe, c);
        const QStringList textos = paginas(nfe).value(0);
        // The blank added at the end lets a pattern with a trailing blank, such as "QUANT. ",
        // match even when it is the last text on the page.
        const QString t = juntas(textos) + QLatin1Char(' ');
        c.LarguraCodProd = largura;
        c.ImprimeDescAcrescItem = TnfImprimeDescAcrescItem::idaiSempre;
        // Chosen by the row's name, so renaming either row silently removes this check. The count
        // is of entries that read exactly DESCONTO: one from the tax block, and a second when the
        // item column is present.
        if (QByteArray(k.caso) == "no discount" || QByteArray(k.caso) == "discount") {
            EXPECT_EQ(textos.count(QStringLiteral("DESCONTO")), QByteArray(k.caso) == "discount" ? 2 : 1)
                << k.caso << ": the item column beside the tax block's";
        }
        for (const QString& s : k.presentes)
            EXPECT_TRUE(t.contains(s)) << k.caso << ": " << s.toStdString();
        for (const QString& s : k.ausentes)
            EXPECT_FALSE(t.contains(s)) << k.caso << ": " << s.toStdString();
    }
}

// A return carries the IPI it gives back as vIPIDevol: the DANFE prints it in its own box, and the
// boxes of the tax block add up to the note's total.
TEST_F(DANFeRetratoTest, AReturnsBoxesAddUpToItsTotal)
{
    TNFe nfe = autorizada();
    TICMSTot& t = nfe.Total.ICMSTot;
    // Set on the item and again in the totals, so the note stays consistent in itself.
    // Currency::parse takes the Brazilian decimal comma.
    nfe.Det[0].vIPIDevol = Currency::parse(QStringLiteral("25,50"));
    t.vIPIDevol = Currency::parse(QStringLiteral("25,50"));
    t.vFrete = Currency::parse(QStringLiteral("4,96"));
    // The ordinary IPI is zero, so the 25,50 can reach the sum through its own box alone.
    t.vIPI = Currency();
    // Recomputed after the changes above; the total that came with the note knows nothing of the
    // 4,96 freight or the 25,50 returned.
    t.vNF = t.vProd + t.vFrete + t.vSeg + t.vOutro + t.vST + t.vIPI + t.vIPIDevol - t.vDesc;
    const QStringList textos = paginas(nfe).value(0);
    // Reads a box by its caption: finds the first text equal to it and parses the text that
    // follows. This relies on the layout emitting each value directly after its caption. A missing
    // caption records a failure and yields zero, so the remaining boxes are still read.
    const auto caixa = [&](const QString& rotulo) {
        const qsizetype i = textos.indexOf(rotulo);
        EXPECT_GE(i, 0) << rotulo.toStdString();
        return i >= 0 && i + 1 < textos.size() ? Currency::parse(textos[i + 1]) : Currency();
    };
    EXPECT_EQ(caixa(QStringLiteral("V. IPI DEVOLVIDO")), t.vIPIDevol);
    // Seven boxes added and the discount taken off, mirroring the formula for vNF but with the
    // figures as printed.
    const Currency soma = caixa(QStringLiteral("VALOR TOTAL DOS PRODUTOS")) + caixa(QStringLiteral("VALOR DO FRETE")) +
                          caixa(QStringLiteral("VALOR DO SEGURO")) + caixa(QStringLiteral("OUTRAS DESP. ACESS.")) +
                          caixa(QStringLiteral("VALOR DO ICMS SUBST.")) + caixa(QStringLiteral("VALOR DO IPI")) +
                          caixa(QStringLiteral("V. IPI DEVOLVIDO")) - caixa(QStringLiteral("DESCONTO"));
    EXPECT_EQ(soma, caixa(QStringLiteral("VALOR TOTAL DA NOTA")));
    // Checked against the note as well as against the printed total, so two boxes that are wrong
    // in the same way would still be noticed.
    EXPECT_EQ(soma, t.vNF);

    // a sale names no returned IPI
    EXPECT_FALSE(paginas(autorizada()).value(0).contains(QStringLiteral("V. IPI DEVOLVIDO")));
}

TEST_F(DANFeRetratoTest, ComponentSettingsRules)
{
    EXPECT_EQ(danfe.TipoDANFE(), TFiscalTipoImpressao::tiRetrato);
    // In portrait the setter accepts the call but the option stays off. It holds in landscape, and
    // returning to portrait switches it off again without a further call.
    danfe.setExibeEAN(true);
    EXPECT_FALSE(danfe.ExibeEAN()) << "forced off in portrait";
    danfe.setTipoDANFE(TFiscalTipoImpressao::tiPaisagem);
    danfe.setExibeEAN(true);
    EXPECT_TRUE(danfe.ExibeEAN());
    danfe.setTipoDANFE(TFiscalTipoImpressao::tiRetrato);
    EXPECT_FALSE(danfe.ExibeEAN());
    // Row height follows the spacing but does not go below 12: 7 gives 12, 12 stays 12, 13 gives
    // 13 and 20 gives 20.
    const struct { int valor, altura; } espacos[] = {{7, 12}, {12, 12}, {13, 13}, {20, 20}};
    for (const auto& e : espacos) {
        danfe.setEspacoEntreProdutos(e.valor);
        EXPECT_EQ(danfe.AlturaLinhaItem(), e.altura) << e.valor;
    }

    const TNFe nfe = autorizada();
    // These two layouts are refused with an exception instead of being printed in portrait.
    for (auto tipo : {TFiscalTipoImpressao::tiPaisagem, TFiscalTipoImpressao::tiSimplificado}) {
        danfe.setTipoDANFE(tipo);
        EXPECT_THROW(danfe.ImprimirDANFEPDF(&nfe), EFiscalNFeException);
    }
    danfe.setTipoDANFE(TFiscalTipoImpressao::tiRetrato);
    danfe.Etiqueta = true;
    // Caught by hand because the message has to name the setting, which EXPECT_THROW would not
    // check. ADD_FAILURE covers the case in which nothing is thrown.
    try {
        danfe.ImprimirDANFE(&nfe);
        ADD_FAILURE() << "the label layout is not printed";
    } catch (const EFiscalNFeException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Etiqueta"))) << e.message().toStdString();
    }
    // Cleared so that the next two exceptions come from the event and INUTILIZACAO calls
    // themselves and not from the label option.
    danfe.Etiqueta = false;
    EXPECT_THROW(danfe.ImprimirEVENTO(&nfe), EFiscalNFeException);
    EXPECT_THROW(danfe.ImprimirINUTILIZACAOPDF(&nfe), EFiscalNFeException);

    // Never opened, so it exists but cannot be written to; the component has to answer with its
    // own message.
    QBuffer fechado;
    try {
        danfe.ImprimirDANFEPDF(fechado, &nfe);
        ADD_FAILURE() << "a stream that cannot be written raises";
    } catch (const EFiscalNFeException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("AStream precisa estar definido"));
    }
}

// Primitives of one kind on a laid-out page.
template <class T>
QList<const T*> primitivas(const report::Page& p)
{
    // Collects pointers into p.items in page order. They are valid as long as the page is, so a
    // temporary page may be used for counting within one expression, while pointers that are kept
    // need a named page.
    QList<const T*> out;
    for (const report::Primitive& item : p.items)
        if (const auto* x = std::get_if<T>(&item))
            out << x;
    return out;
}

// Matches the complete text of a run, with wrapped lines joined by a blank, so "DANFE" does not
// match a longer sentence containing it. Returns the first match or null, and the pre-printed form
// checks use that null to prove a caption is gone.
const report::draw::Text* textoDe(const report::Page& p, const QString& texto)
{
    for (const auto* t : primitivas<report::draw::Text>(p))
        if (t->lines.join(QLatin1Char(' ')) == texto)
            return t;
    return nullptr;
}

TEST_F(DANFeRetratoTest, FormOptions)
{
    TNFe nfe = autorizada();
    // Captures by reference, so each call lays out the note and settings as they are then. The
    // page is returned as a copy, since the document it belongs to ends with the lambda.
    const auto pagina1 = [&] {
        TfrlDANFeRLRetrato form(danfe, nfe);
        return form.Preparar().pages.at(0);
    };

    // Fonts: Times New Roman by default, Arial on request; the complementary memo keeps its own.
    nfe.InfAdic.infCpl = QStringLiteral("OBSERVACAO DO PEDIDO");
    report::Page p = pagina1();
    ASSERT_TRUE(textoDe(p, QStringLiteral("DANFE")));
    EXPECT_EQ(textoDe(p, QStringLiteral("DANFE"))->font.family, QStringLiteral("Times New Roman"));
    danfe.Fonte().Nome = TNomeFonte::nfArial;
    danfe.Fonte().TamanhoFonteDemaisCampos = 10;
    danfe.Fonte().Negrito = true;
    p = pagina1();
    EXPECT_EQ(textoDe(p, QStringLiteral("DANFE"))->font.family, QStringLiteral("Arial"));
    // Points into p, as memo does below; neither may be used after p is assigned again.
    const report::draw::Text* natureza = textoDe(p, QStringLiteral("VENDA DE MERCADORIA"));
    ASSERT_TRUE(natureza);
    EXPECT_TRUE(natureza->font.bold);
    EXPECT_EQ(natureza->font.size, 10);
    const report::draw::Text* memo = nullptr;
    // Searched by substring, as the memo's run may hold more than the sentence given.
    for (const auto* t : primitivas<report::draw::Text>(p))
        if (t->lines.join(' ').contains(QStringLiteral("OBSERVACAO DO PEDIDO")))
            memo = t;
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->font.family, QStringLiteral("Times New Roman"));
    // Back to default fonts, so the following sections measure one option at a time.
    danfe.Fonte() = TFonte{};

    // Barcode stub: the key a second time, in the stub.
    EXPECT_EQ(primitivas<report::draw::Bars>(pagina1()).size(), 1);
    // One set of bars becomes two: the key in the body plus the one in the stub.
    danfe.PosCanhotoLayout = TPosReciboLayout::prlBarra;
    EXPECT_EQ(primitivas<report::draw::Bars>(pagina1()).size(), 2);
    danfe.PosCanhotoLayout = TPosReciboLayout::prlPadrao;

    // Sized logo: the issuer's address on one line beside the logo.
    const QString logo = home.file(QStringLiteral("logo.png"));
    QImage imagem(120, 60, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    // Without the file on disk the picture counts below would be wrong for a reason unrelated to
    // the layout, so the test stops here.
    ASSERT_TRUE(imagem.save(logo));
    danfe.setLogo(logo);
    danfe.TamanhoLogoWidth = 60;
    danfe.TamanhoLogoHeight = 40;
    p = pagina1();
    EXPECT_EQ(primitivas<report::draw::Image>(p).size(), 1);
    EXPECT_TRUE(textoDe(p, QStringLiteral("LOJA EXEMPLO LTDA"))) << "the name, not the trade name";
    EXPECT_TRUE(juntas(pdf::texts(p)).contains(
        QStringLiteral("RUA DAS FLORES, 100 - CENTRO - SAO PAULO - SP - 01001-000 - (11) 3333-4444")));
    // Only the size is reset. The logo stays set and accounts for one picture in the counts that
    // follow.
    danfe.TamanhoLogoWidth = danfe.TamanhoLogoHeight = 0;

    // Watermark: a picture on every page; a missing file is ignored.
    danfe.MarcadAgua = logo;
    // Two pictures are the logo and the watermark; with a missing watermark file the count falls
    // back to the logo alone.
    EXPECT_EQ(primitivas<report::draw::Image>(pagina1()).size(), 2);
    danfe.MarcadAgua = home.file(QStringLiteral("nao-existe.png"));
    EXPECT_EQ(primitivas<report::draw::Image>(pagina1()).size(), 1);
    danfe.MarcadAgua.clear();

    // Pre-printed form: captions and frames go, values stay.
    danfe.FormularioContinuo = true;
    p = pagina1();
    EXPECT_FALSE(textoDe(p, QStringLiteral("DANFE")));
    EXPECT_FALSE(textoDe(p, QStringLiteral("IDENTIFICAÇAO DO EMITENTE")));
    EXPECT_TRUE(textoDe(p, QStringLiteral("Nº 000.000.123")));
    danfe.FormularioContinuo = false;

    // Additional data growing with its text instead of a continuation.
    nfe.InfAdic.infCpl = textoLongo(150);
    danfe.ExpandirDadosAdicionaisAuto = true;
    // Built directly instead of through pagina1, which returns the first page alone and could not
    // show the page count.
    TfrlDANFeRLRetrato form(danfe, nfe);
    const report::Document doc = form.Preparar();
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_FALSE(juntas(pdf::texts(doc.pages[0])).contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES")));
    EXPECT_TRUE(juntas(pdf::texts(doc.pages[0])).contains(QStringLiteral("informacao149")));
}

// Gives danfe a list to print from when no note is passed: three notes, of which the middle one
// runs over several pages.
class DANFeListaTest : public DANFeRetratoTest
{
protected:
    DANFeListaTest()
    {
        danfe.setFiscalNFe(&componente);
        for (int i = 0; i < 3; ++i) {
            // A reference to the note inside the component's list, so the assignment and the
            // changes below act on the stored note.
            TNFe& nfe = componente.NotasFiscais().Add().NFe();
            nfe = autorizada();
            comItens(nfe, i == 1 ? 80 : 1);
            // The first 43 digits plus the index, giving keys that end in 0, 1 and 2. The ID is
            // "NFe" followed by the key, and the key later forms the name of each PDF.
            chaves << kChave.left(43) + QString::number(i);
            nfe.infNFe.ID = QStringLiteral("NFe") + chaves.last();
        }
    }
    TFiscalNFe componente;
    QStringList chaves;
};

TEST_F(DANFeListaTest, CompositePrintNumbersEachDocumentFromOne)
{
    QList<report::Document> capturados;
    report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) { capturados << d; });
    // Called without a note, so it takes the notes from the linked component.
    danfe.ImprimirDANFE();
    ASSERT_EQ(capturados.size(), 1) << "one job";
    const report::Document& job = capturados[0];
    // One page each for the outer notes and at least two for the middle one.
    ASSERT_GE(job.pageCount(), 4);
    QList<int> numeros;
    for (const report::Page& p : job.pages)
        numeros << p.number;
    // What is left after the two single-page notes. A job of five pages gives 3, and the expected
    // numbers are 1, 1, 2, 3, 1.
    const int meio = job.pageCount() - 2;
    QList<int> esperado{1};
    for (int i = 1; i <= meio; ++i)
        esperado << i;
    esperado << 1;
    EXPECT_EQ(numeros, esperado);
    // The page total also belongs to the single document, not to the job.
    EXPECT_TRUE(juntas(pdf::texts(job.pages.back())).contains(QStringLiteral("fl. 1/1")));
}

TEST_F(DANFeListaTest, OneFilePerDocumentAndOneStreamForAll)
{
    // Brings the middle note down to one item for the part that writes separate files; it gets its
    // 80 items back before the stream part.
    componente.NotasFiscais().Items(1).NFe().Det.Clear();
    comItens(componente.NotasFiscais().Items(1).NFe(), 1);
    // An index left over from printing a single note. All three files are still expected, and the
    // index must be back at 0 afterwards.
    danfe.IndexImpressaoIndividual = 2;
    danfe.ImprimirDANFEPDF();
    QStringList esperados;
    for (const QString& chave : chaves) {
        esperados << home.path() + QStringLiteral("/pdf/") + chave + QStringLiteral("-nfe.pdf");
        EXPECT_TRUE(QFile::exists(esperados.last()));
    }
    // With several files the component reports the paths in list order, separated by CR LF.
    EXPECT_EQ(danfe.ArquivoPDF(), esperados.join(QStringLiteral("\r\n")));
    EXPECT_EQ(danfe.IndexImpressaoIndividual, 0);

    comItens(componente.NotasFiscais().Items(1).NFe(), 80);
    QBuffer fluxo;
    fluxo.open(QIODevice::ReadWrite);
    // Leaves old content in the stream with the position behind it. The result must nevertheless
    // begin with "%PDF", so the earlier bytes have to be gone.
    fluxo.write("lixo anterior");
    danfe.ImprimirDANFEPDF(fluxo);
    fluxo.close();
    const QString arquivo = home.file(QStringLiteral("fluxo.pdf"));
    QFile saida(arquivo);
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    saida.write(fluxo.data());
    // Closing writes out what is buffered before pdfInfo opens the file.
    saida.close();
    EXPECT_TRUE(fluxo.data().startsWith("%PDF"));
    int soma = 0;
    // Lays out each note on its own and adds up the pages; the single PDF must have exactly as
    // many.
    for (int i = 0; i < 3; ++i) {
        TfrlDANFeRLRetrato form(danfe, componente.NotasFiscais().Items(i).NFe());
        soma += form.Preparar().pageCount();
    }
    EXPECT_EQ(pdf::pdfInfo(arquivo).value(QStringLiteral("Pages")), QString::number(soma));
}

// A text of exactly n characters in words of the widest capitals, as a register may fill a field.
QString cheio(int n)
{
    // Alternates W and M with a blank at each tenth place, so there are points to wrap at. The
    // last character is replaced by X: for n = 60 the blank would fall at the very end, and the X
    // keeps the length at 60 even if the text is trimmed. cheio(6) gives "WMWMWX".
    QString s;
    while (s.size() < n)
        s += (s.size() % 10 == 9) ? QLatin1Char(' ') : QLatin1Char(s.size() % 2 ? 'M' : 'W');
    return s.left(n - 1) + QLatin1Char('X');
}

// Where the body of each line of a text run is inked on the page (from the baseline up to the height
// of its capitals: lines of a design set closer than their fonts' full height do not count as
// touching), and how wide the frame it was laid in is.
struct LinhaDesenhada
{
    QRectF tinta;
    double largura = 0;   // the line's width
    double moldura = 0;   // its frame's width
    QString texto;
    // Number of the text run the line came from, counted from 1; lines of one run are not tested
    // against each other.
    int run = 0;
};

QList<LinhaDesenhada> linhasDesenhadas(const report::Page& p)
{
    QList<LinhaDesenhada> out;
    int run = 0;
    for (const report::Primitive& item : p.items) {
        const auto* t = std::get_if<report::draw::Text>(&item);
        if (!t)
            continue;
        ++run;
        // Seven tenths of the font size, in millimetres: a 10 point font gives 7 points, about
        // 2.47 mm.
        const double corpo = 0.7 * t->font.size * report::kMmPerPoint; // capitals and digits
        for (qsizetype i = 0; i < t->lines.size(); ++i) {
            const double w = report::textWidth(t->lines[i], t->font);
            // In a frame 50 wide, a line of 30 starts at 20 when right-aligned, at 10 when centred
            // and at 0 otherwise. A line wider than its frame gets a negative start in the first
            // two cases, so its rectangle sticks out as the ink would.
            double u = 0; // along the reading direction, from the frame's start
            if (t->align & Qt::AlignRight)
                u = t->width - w;
            else if (t->align & Qt::AlignHCenter)
                u = (t->width - w) / 2;
            const double v = t->firstBaseline - corpo + i * t->lineHeight; // across it, from the frame's top
            QRectF r;
            // QRectF wants the top left corner. At 90 degrees the text runs up the page, so the
            // line's end is the top edge and both u and w are subtracted from y. At 270 it runs
            // down, and successive lines move to the left, hence the subtraction from x. In both
            // cases width and height change places.
            if (t->rotation == 90)
                r = QRectF(t->origin.x() + v, t->origin.y() - u - w, corpo, w);
            else if (t->rotation == 270)
                r = QRectF(t->origin.x() - v - corpo, t->origin.y() + u, corpo, w);
            else
                r = QRectF(t->origin.x() + u, t->origin.y() + v, w, corpo);
            // Blank lines leave no ink and would otherwise take part in the overlap test.
            if (!t->lines[i].trimmed().isEmpty())
                out << LinhaDesenhada{r, w, t->width, t->lines[i], run};
        }
    }
    return out;
}

// Every field the schema lets be long, at its maximum: the recipient's and the carrier's addresses,
// the issuer's, the volumes, an item, the totals. Each value stays inside its box: no line wider than
// its frame and no two texts inked over each other.
TEST_F(DANFeRetratoTest, FieldsAtTheirLongestStayInsideTheirBoxes)
{
    TNFe nfe = autorizada();
    // The raw value counts ten-thousandths, so the last two zeros are the third and fourth
    // decimals.
    const Currency maximo = Currency::fromRaw(99999999999999900LL); // 9.999.999.999.999,99
    nfe.Ide.natOp = cheio(60);
    nfe.Ide.nNF = 999999999;
    nfe.Ide.serie = 999;
    TEmit& e = nfe.Emit;
    e.xNome = cheio(60);
    e.xFant = cheio(60);
    e.IE = QStringLiteral("99999999999999");
    e.IEST = QStringLiteral("99999999999999");
    e.IM = QStringLiteral("999999999999999");
    e.CNAE = QStringLiteral("9999999");
    // Going through pointers fills the fields in place with the same 60 characters.
    for (QString* c : {&e.EnderEmit.xLgr, &e.EnderEmit.nro, &e.EnderEmit.xCpl, &e.EnderEmit.xBairro, &e.EnderEmit.xMun})
        *c = cheio(60);
    e.EnderEmit.fone = QStringLiteral("99999999999999");
    TDest& d = nfe.Dest;
    d.xNome = cheio(60);
    d.IE = QStringLiteral("99999999999999");
    d.Email = cheio(60);
    for (QString* c : {&d.EnderDest.xLgr, &d.EnderDest.nro, &d.EnderDest.xCpl, &d.EnderDest.xBairro, &d.EnderDest.xMun})
        *c = cheio(60);
    d.EnderDest.fone = QStringLiteral("99999999999999");
    TTransp& t = nfe.Transp;
    t.modFrete = TnfModalidadeFrete::mfContaDestinatario;
    t.Transporta.CNPJCPF = QStringLiteral("11222333000181");
    t.Transporta.xNome = cheio(60);
    t.Transporta.xEnder = cheio(60);
    t.Transporta.xMun = cheio(60);
    t.Transporta.UF = QStringLiteral("SP");
    t.Transporta.IE = QStringLiteral("99999999999999");
    t.veicTransp.placa = QStringLiteral("WWW9W99");
    t.veicTransp.UF = QStringLiteral("SP");
    t.veicTransp.RNTC = QString(20, QLatin1Char('9'));
    TVolCollectionItem& vol = t.Vol.New();
    vol.qVol = 999999999;
    vol.esp = cheio(60);
    vol.marca = cheio(60);
    vol.nVol = cheio(60);
    vol.pesoL = Currency::fromRaw(999999999999999LL);
    vol.pesoB = Currency::fromRaw(999999999999999LL);
    TProd& prod = nfe.Det[0].Prod;
    prod.cProd = cheio(60);
    prod.xProd = cheio(120);
    prod.uCom = cheio(6);
    prod.qCom = Currency::fromRaw(999999999999999LL);
    prod.vUnCom = 99999999999.9999;
    prod.vProd = maximo;
    TICMSTot& tot = nfe.Total.ICMSTot;
    // The totals all take the maximum together, so neighbouring boxes are at their widest at the
    // same time. The figures need not add up, as this test looks at geometry alone.
    for (Currency* v : {&tot.vBC, &tot.vICMS, &tot.vBCST, &tot.vST, &tot.vProd, &tot.vFrete, &tot.vSeg, &tot.vDesc,
                        &tot.vOutro, &tot.vIPI, &tot.vNF, &tot.vTotTrib, &tot.vFCP, &tot.vFCPST, &tot.vICMSUFDest,
                        &tot.vICMSUFRemet, &tot.vPIS, &tot.vCOFINS, &tot.vII, &tot.vICMSDeson})
        *v = maximo;
    nfe.Cobr.Fat.nFat = cheio(60);
    nfe.Cobr.Fat.vOrig = maximo;
    nfe.Cobr.Fat.vLiq = maximo;

    TfrlDANFeRLRetrato form(danfe, nfe);
    const report::Document doc = form.Preparar();
    ASSERT_GE(doc.pages.size(), 1u);
    // Only the first page is measured, the one with the recipient, tax, carrier and volume blocks.
    const QList<LinhaDesenhada> linhas = linhasDesenhadas(doc.pages[0]);
    QStringList todas;
    for (const LinhaDesenhada& l : linhas)
        todas << l.texto;
    // The long values are on the page (cut or wrapped, their beginning is there).
    for (const QString& valor : {d.EnderDest.xBairro, d.EnderDest.xLgr, t.Transporta.xMun, t.Transporta.xNome, e.xNome})
        EXPECT_TRUE(todas.join(QLatin1Char(' ')).contains(valor.left(8))) << valor.toStdString();

    for (const LinhaDesenhada& l : linhas)
        EXPECT_LE(l.largura, l.moldura + 0.05) << "wider than its box: " << l.texto.toStdString();
    const double folga = 0.05; // millimetres two boxes' edges may share
    // Starting j after i compares each pair once.
    for (qsizetype i = 0; i < linhas.size(); ++i)
        for (qsizetype j = i + 1; j < linhas.size(); ++j) {
            // Lines of one run follow their own line spacing and are not two separate values
            // colliding.
            if (linhas[i].run == linhas[j].run)
                continue;
            // An overlap counts when it exceeds the tolerance in both directions: 3 mm by 0.04 mm
            // passes as touching edges, 3 mm by 0.2 mm fails.
            const QRectF comum = linhas[i].tinta.intersected(linhas[j].tinta);
            EXPECT_FALSE(comum.width() > folga && comum.height() > folga)
                << "\"" << linhas[i].texto.toStdString() << "\" over \"" << linhas[j].texto.toStdString() << "\"";
        }
}

TEST_F(DANFeRetratoTest, NomeDocumentoWithAFolderAndNoExtension)
{
    const TNFe nfe = autorizada();
    // Lies outside the folder given to setPathPDF and is not created by the test. The folder in
    // the document name has to win over the configured one, be created if needed, and the name has
    // to gain ".pdf".
    const QString pasta = home.path() + QStringLiteral("/outra");
    danfe.setNomeDocumento(pasta + QStringLiteral("/minha-nota"));
    danfe.ImprimirDANFEPDF(&nfe);
    EXPECT_EQ(danfe.ArquivoPDF(), pasta + QStringLiteral("/minha-nota.pdf"));
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("/minha-nota.pdf")));
}

} // namespace
} // namespace tolv::fiscal
