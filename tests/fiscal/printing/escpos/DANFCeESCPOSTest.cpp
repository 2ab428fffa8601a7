// The DANFCe on the receipt printer: the tagged buffer against golden texts, the edge cases of its
// blocks, the event and voiding printouts, the checks made before anything is buffered, and the
// jobs reaching a printer on 127.0.0.1.
#include "fiscal/model/Evento.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/NFeTestSupport.h"
#include "fiscal/printing/escpos/FiscalNFeDANFeESCPOS.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/devices/DeviceError.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "support/FusoDaMaquina.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"

#include <QFile>
#include <QMutex>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tolv::fiscal {
namespace {

using core::Currency;
using devices::TFiscalPosPrinter;

// The tests put this protocol into cancellation events as well as into the authorised note, and
// the clock test expects it as a literal next to a time. Changing it means changing that literal
// and the golden texts that print it.
const QString kProtocolo = QStringLiteral("141250009876543");

// Each call builds a new note from the same XML fixture, so a test may alter its copy without
// touching another test. The authorisation time, 18:05:35, is two seconds after the 18:05:33
// emission time expected on the receipts, which keeps the two apart in a printout.
TNFe autorizada()
{
    return test::NFeAutorizada("nfce-qrcode.xml", kProtocolo, test::emBrasilia(QDate(2025, 6, 11), QTime(18, 5, 35)));
}

// Compares with the golden text tests/fixtures/escpos/<nome>; with TOLV_GRAVAR_GOLDEN set in the
// environment the golden is written from `atual` instead (to be read and checked by eye).
void ConferirGolden(const QString& atual, const char* nome)
{
    // The directory macro is pasted to the next literal by the compiler, so it has to expand to a
    // quoted string.
    const QString caminho = QStringLiteral(TOLV_FIXTURES_DIR "/escpos/") + QLatin1String(nome);
    QFile f(caminho);
    // Recording returns before the comparison, so a run with the variable set passes whatever the
    // text says. Only a golden that cannot be opened for writing fails there.
    if (qEnvironmentVariableIsSet("TOLV_GRAVAR_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(atual.toUtf8());
        return;
    }
    // A failing ASSERT leaves this helper only, not the test that called it; the caller goes on
    // with its next statement. ASSERT also requires the function to return void.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    EXPECT_EQ(atual, QString::fromUtf8(f.readAll())) << nome;
}

// The buffer as one text, the lines joined by LF (their inner CRLF kept).
QString texto(const QStringList& buffer)
{
    // The extra LF at the end lets an expectation written as "\n...\n" match the last line too. It
    // also means that an empty buffer gives "\n" and not an empty text, which is why the tests for
    // an empty buffer ask the buffer itself.
    return buffer.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// a and b at the ends of w columns.
QString lados(const QString& a, const QString& b, int w)
{
    // For "Desconto total" and "-5,00" in 48 columns the fill is 48 - 14 - 5 = 29 spaces. w must
    // be at least the length of both texts together, or the result is no longer w columns wide.
    return a + QString(w - a.size() - b.size(), QLatin1Char(' ')) + b;
}

// Shared ground of the tests: one printer, one component and one DANFCe printer linked to the POS
// printer. GoogleTest builds a new fixture object for each test, so settings made in one do not
// reach the next. The component starts unlinked, because several tests check what happens without
// it; Componente() links it.
class DANFCeESCPOSTest : public tolv::test::TempHomeTest
{
protected:
    DANFCeESCPOSTest()
    {
        // The port is a bare file name. What is printed to it is read back from the temporary home
        // in the plain text test.
        impressora.SetPorta(QStringLiteral("danfce.prn"));
        impressora.SetColunasFonteNormal(48);
        danfce.setPosPrinter(&impressora);
    }

    // The 42-column printer without condensed text.
    void Estreita()
    {
        impressora.SetColunasFonteNormal(42);
        danfce.SuportaCondensado = false;
    }

    // Fills the buffer without sending anything to the port, then returns it as text. Clearing
    // first makes each result hold one receipt only, even when a test calls this several times or
    // an earlier print failed and left its lines behind.
    QString Montar(const TNFe& nfe, bool resumido = false)
    {
        impressora.Buffer().clear();
        danfce.MontarDANFCe(nfe, resumido);
        return texto(impressora.Buffer());
    }

    // A component that computes QR texts (São Paulo homologation, test CSC).
    void Componente()
    {
        // The component works for PR, whose code 41 opens the access keys used in these tests. The
        // QR text is compared with what this same component computes, so the expected value
        // follows the settings made here.
        TConfiguracoesNFe& cfg = componente.Configuracoes();
        cfg.Geral().setModeloDF(TnfModeloDF::moNFCe);
        cfg.Geral().setIdCSC(QStringLiteral("000001"));
        cfg.Geral().setCSC(QStringLiteral("CSCTESTE0123456789ABCDEF01234567"));
        cfg.WebServices().setUF(QStringLiteral("PR"));
        danfce.setFiscalNFe(&componente);
    }

    // The DANFCe printer keeps links to the two objects above it. Members are destroyed in reverse
    // order, so declaring it last makes it go away while both still exist.
    TFiscalPosPrinter impressora;
    TFiscalNFe componente;
    TFiscalNFeDANFeESCPOS danfce;
};

// Uses the fixture's 48 columns and leaves SuportaCondensado as the component sets it. The narrow
// golden below prints the same note with condensed text off, so a layout change usually has to be
// checked in both.
TEST_F(DANFCeESCPOSTest, GoldenCondensadoComModoPagina)
{
    danfce.ImprimeQRCodeLateral = true;
    danfce.ImprimeLogoLateral = true;
    danfce.ImprimeNomeFantasia = true;
    ConferirGolden(Montar(autorizada()), "danfce-48-condensada.txt");
}

TEST_F(DANFCeESCPOSTest, GoldenQuarentaEDuasColunasSemCondensado)
{
    Estreita();
    danfce.ImprimeQRCodeLateral = true; // no page mode without condensed text: sequential blocks
    danfce.ImprimeNomeFantasia = true;
    ConferirGolden(Montar(autorizada()), "danfce-42-normal.txt");
}

// The blocks of the receipt-printer DANFCe, case by case, on a 48-column printer without condensed
// text (N 48, totals expanded).
TEST_F(DANFCeESCPOSTest, CasosDosBlocos)
{
    // One row of the table: preparar changes the note and the component before the receipt is
    // built, then each text in contem must occur and none in naoContem may. The search is by
    // substring, so a leading and a trailing "\n" in an expected text are what tie it to a whole
    // buffer line.
    struct Caso
    {
        const char* nome;
        std::function<void(TNFe&, TFiscalNFeDANFeESCPOS&)> preparar;
        QStringList contem;
        QStringList naoContem;
    };
    // 48 - 25 columns of fill: 11 at the left, 12 at the right.
    const QString pendente = QStringLiteral("<n>") + QString(11, QLatin1Char('=')) +
                             QStringLiteral(" Pendente de autorização ") + QString(12, QLatin1Char('=')) +
                             QStringLiteral("</n>");
    // Same 11 + 25 + 12 = 48 columns with blanks in place of the equals signs. The contingency
    // case expects both forms: the "=" one in the first notice and this one in the notice just
    // before the QR code.
    const QString pendenteEmBranco = QStringLiteral("<n>") + QString(11, QLatin1Char(' ')) +
                                     QStringLiteral(" Pendente de autorização ") + QString(12, QLatin1Char(' ')) +
                                     QStringLiteral("</n>");
    // The first line takes 46 columns; " FISCAL" would bring it to 53, past the 48 available, so
    // the wrap falls before that word.
    const QString homologacao = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR\r\nFISCAL");
    // Expanded characters take two columns each, so a total inside <e> is padded to 48 / 2 = 24
    // characters, while plain lines use the full 48.
    const QList<Caso> casos = {
        {"sem ajuste",
         [](TNFe&, TFiscalNFeDANFeESCPOS&) {},
         {QStringLiteral("\n</ae><e>") + lados(QStringLiteral("Valor total R$"), QStringLiteral("45,67"), 24) +
          QStringLiteral("</e>\n")},
         {QStringLiteral("Valor a Pagar R$"), QStringLiteral("Desconto")}},
        {"desconto",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) {
             // The two values are kept consistent: 45,67 - 5,00 = 40,67. With a discount the total
             // drops to a plain 48-column line and the expanded print moves to the amount to pay,
             // which is what the unexpected "<e>Valor total" guards.
             n.Total.ICMSTot.vDesc = Currency::fromDouble(5);
             n.Total.ICMSTot.vNF = Currency::fromDouble(40.67);
         },
         {QStringLiteral("\n") + lados(QStringLiteral("Valor total R$"), QStringLiteral("45,67"), 48) +
              QStringLiteral("\n"),
          QStringLiteral("\n") + lados(QStringLiteral("Desconto total"), QStringLiteral("-5,00"), 48) +
              QStringLiteral("\n"),
          QStringLiteral("\n</ae><e>") + lados(QStringLiteral("Valor a Pagar R$"), QStringLiteral("40,67"), 24) +
              QStringLiteral("</e>\n")},
         {QStringLiteral("<e>Valor total")}},
        {"item com desconto e frete",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) {
             // The item is worth 37,98, so the net value is 37,98 - 1,00 + 2,00 = 38,98. It is
             // expected once, at the right end of the last adjustment line. The discount line
             // before it carries blanks there: 9 + 15 characters of text and 48 - 24 of fill.
             n.Det[0].Prod.vDesc = Currency::fromDouble(1);
             n.Det[0].Prod.vFrete = Currency::fromDouble(2);
         },
         {QStringLiteral("\n</ae>") + QStringLiteral("Desconto ") + QStringLiteral("          -1,00") +
              QString(48 - 24, QLatin1Char(' ')) + QStringLiteral("\n"),
          QStringLiteral("\n</ae>") + lados(QStringLiteral("Frete ") + QStringLiteral("          +2,00"),
                                            QStringLiteral("38,98"), 48) +
              QStringLiteral("\n")},
         {}},
        {"troco do componente",
         [](TNFe& n, TFiscalNFeDANFeESCPOS& d) {
             // The note's own change is set to zero so that the component's vTroco is the one
             // printed. The 4,33 must be gone, or the two sources would be mixed.
             n.pag.vTroco = Currency();
             d.vTroco = Currency::fromDouble(5);
         },
         {lados(QStringLiteral("Troco R$"), QStringLiteral("5,00"), 48)},
         {QStringLiteral("4,33")}},
        {"consumidor não identificado",
         [](TNFe&, TFiscalNFeDANFeESCPOS&) {},
         {QStringLiteral("\nCONSUMIDOR NÃO IDENTIFICADO\n")},
         {QStringLiteral("CONSUMIDOR -")}},
        {"CPF",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) {
             // The document arrives as bare digits and the mask has to be added by the printout.
             // The name follows after a CRLF, inside the same buffer entry.
             n.Dest.CNPJCPF = QStringLiteral("12345678909");
             n.Dest.xNome = QStringLiteral("MARIA DA SILVA");
         },
         {QStringLiteral("\n</ce><n>CONSUMIDOR - CPF 123.456.789-09</n> \r\nMARIA DA SILVA\n")},
         {QStringLiteral("NÃO IDENTIFICADO")}},
        {"CNPJ",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) { n.Dest.CNPJCPF = QStringLiteral("11222333000181"); },
         {QStringLiteral("<n>CONSUMIDOR - CNPJ 11.222.333/0001-81</n>")},
         {}},
        // The sale hands its document over with the mask it was typed with: a masked CPF is still a
        // CPF (14 characters with its mask, 11 without), a masked CNPJ still a CNPJ.
        {"CPF com máscara",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) { n.Dest.CNPJCPF = QStringLiteral("529.982.247-25"); },
         {QStringLiteral("<n>CONSUMIDOR - CPF 529.982.247-25</n>")},
         {QStringLiteral("CONSUMIDOR - CNPJ"), QStringLiteral("00.052.998")}},
        {"CNPJ com máscara",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) { n.Dest.CNPJCPF = QStringLiteral("11.222.333/0001-81"); },
         {QStringLiteral("<n>CONSUMIDOR - CNPJ 11.222.333/0001-81</n>")},
         {QStringLiteral("CONSUMIDOR - CPF")}},
        {"contingência sem protocolo, via do consumidor",
         [](TNFe& n, TFiscalNFeDANFeESCPOS& d) {
             // Contingency without a protocol prints its notice twice, once above and once before
             // the QR code, and keeps the protocol label with nothing after it. ViaConsumidor
             // picks the copy named after the emission time.
             n.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
             n.procNFe.nProt.clear();
             n.procNFe.dhRecbto = QDateTime();
             d.ViaConsumidor = true;
         },
         {QStringLiteral("</ce></fn><e><n>EMITIDA EM CONTINGÊNCIA</n></e>\r\n") + pendente + QStringLiteral("\n"),
          QStringLiteral("18:05:33</n> Via Consumidor\r\n"),
          QStringLiteral("</fn>\n</ce></fn><e><n>EMITIDA EM CONTINGÊNCIA</n></e>\r\n") + pendenteEmBranco +
              QStringLiteral("\n<qrcode_tipo>"),
          QStringLiteral("<n>Protocolo de Autorização:</n> \r\n</fn>")},
         {QStringLiteral("Via Empresa")}},
        {"contingência sem protocolo, via da empresa",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) {
             // ViaConsumidor is left as the component starts it, which has to give the company's
             // copy.
             n.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
             n.procNFe.nProt.clear();
         },
         {QStringLiteral(" Via Empresa\r\n")},
         {QStringLiteral("Via Consumidor")}},
        {"homologação",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) { n.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao; },
         {QStringLiteral("Eletrônica</n>\n</ce><n>") + homologacao + QStringLiteral("</n>\n"),
          QStringLiteral("</fn>\n</ce><n>") + homologacao + QStringLiteral("</n>\n<qrcode_tipo>")},
         {}},
        {"offline sem protocolo",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) {
             // Offline emission drops the protocol label altogether, where contingency and normal
             // emission without a protocol still print it empty.
             n.Ide.tpEmis = TFiscalTipoEmissao::teOffLine;
             n.procNFe.nProt.clear();
             n.procNFe.dhRecbto = QDateTime();
         },
         {QStringLiteral("Via Empresa\r\n</fn>\n")},
         {QStringLiteral("Protocolo de Autorização")}},
        {"normal sem protocolo",
         [](TNFe& n, TFiscalNFeDANFeESCPOS&) {
             // In normal emission a missing protocol leaves the bare label: no authorisation date
             // and no contingency notice.
             n.procNFe.nProt.clear();
             n.procNFe.dhRecbto = QDateTime();
         },
         {QStringLiteral("\r\n<n>Protocolo de Autorização:</n> \r\n</fn>\n")},
         {QStringLiteral("Data de Autorização"), QStringLiteral("CONTINGÊNCIA")}},
        {"entrega, observação do contribuinte e tributos separados",
         [](TNFe& n, TFiscalNFeDANFeESCPOS& d) {
             n.Entrega.xNome = QStringLiteral("JOAO");
             n.Entrega.xLgr = QStringLiteral("RUA DAS ACACIAS");
             n.Entrega.nro = QStringLiteral("50");
             n.Entrega.xBairro = QStringLiteral("BATEL");
             n.Entrega.xMun = QStringLiteral("CURITIBA");
             n.Entrega.UF = QStringLiteral("PR");
             TobsContCollectionItem& o = n.InfAdic.obsCont.New();
             o.xCampo = QStringLiteral("PEDIDO");
             // The bar becomes a line break on paper, so this one field is expected as "PEDIDO:
             // 123" with "ENTREGAR" below it.
             o.xTexto = QStringLiteral("123|ENTREGAR");
             // Listed separately, the taxes come from the component's three values and the total
             // is their sum: 1,00 + 2,00 + 0,50 = 3,50. The text up to "Estadual R$ 2,00" fills 46
             // columns, so the municipal part wraps to the next line.
             d.ImprimeTributos = TnfTributos::trbSeparadamente;
             d.vTribFed = Currency::fromDouble(1);
             d.vTribEst = Currency::fromDouble(2);
             d.vTribMun = Currency::fromDouble(0.5);
         },
         {QStringLiteral("\nINFORMAÇÕES SOBRE A ENTREGA\r\nJOAO\r\nRUA DAS ACACIAS 50  BATEL CURITIBA PR\n"),
          QStringLiteral("\nPEDIDO: 123\r\nENTREGAR\n"),
          QStringLiteral("\r\nTotal R$ 3,50 Federal R$ 1,00 Estadual R$ 2,00\r\nMunicipal R$ 0,50\n")},
         {QStringLiteral("Tributos Totais")}},
    };
    Estreita();
    // Estreita() has just set 42 columns. The expected texts are padded for 48, so the width has
    // to be set again after it, not before.
    impressora.SetColunasFonteNormal(48);
    for (const Caso& c : casos) {
        TNFe nfe = autorizada();
        // A new component for each case keeps vTroco, ViaConsumidor or the tax values of one case
        // out of the next. The printer is shared by all of them, hence the clearing of its buffer
        // before each build.
        TFiscalNFeDANFeESCPOS d;
        d.setPosPrinter(&impressora);
        d.SuportaCondensado = false;
        c.preparar(nfe, d);
        impressora.Buffer().clear();
        d.MontarDANFCe(nfe);
        const QString t = texto(impressora.Buffer());
        // EXPECT does not stop at a failure, so one run lists each missing or unexpected text of
        // each case by name.
        for (const QString& s : c.contem)
            EXPECT_TRUE(t.contains(s)) << c.nome << ": missing\n[" << s.toStdString() << "]\nin\n" << t.toStdString();
        for (const QString& s : c.naoContem)
            EXPECT_FALSE(t.contains(s)) << c.nome << ": unexpected [" << s.toStdString() << "]";
    }
}

TEST_F(DANFCeESCPOSTest, QRCodeEConsultaDoComponenteQuandoODocumentoNaoTem)
{
    TNFe nfe = autorizada();
    // With both texts gone from the note, the QR code and the consultation address have to come
    // from the component.
    nfe.infNFeSupl.qrCode.clear();
    nfe.infNFeSupl.urlChave.clear();

    // The inner catch is there to check the message; it must rethrow, because EXPECT_THROW can
    // only check the type of an exception that reaches it.
    EXPECT_THROW(
        {
            try {
                Montar(nfe);
            } catch (const EFiscalNFeException& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Componente FiscalNFe não atribuído"));
                throw;
            }
        },
        EFiscalNFeException);
    // The refusal has to come before the first line is buffered, or half a receipt would wait for
    // the next print.
    EXPECT_TRUE(impressora.Buffer().isEmpty());

    Componente();
    const QString qr = componente.GetURLQRCode(nfe);
    const QString url = componente.GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.infNFe.Versao);
    // Were these texts empty, the searches below would look for little more than bare tags. The
    // two ASSERTs stop the test before it could pass on that.
    ASSERT_TRUE(qr.startsWith(QStringLiteral("http")));
    ASSERT_TRUE(url.startsWith(QStringLiteral("http")));
    const QString t = Montar(nfe);
    EXPECT_TRUE(t.contains(QStringLiteral("<qrcode>") + qr + QStringLiteral("</qrcode>")));
    EXPECT_TRUE(t.contains(QStringLiteral("\n</ce><c>") + url + QStringLiteral("\n")));
}

TEST_F(DANFCeESCPOSTest, UmaLinhaPorItem)
{
    danfce.setImprimeEmUmaLinha(true);
    Estreita();
    TNFe nfe = autorizada();
    Montar(nfe);
    // In 42 columns, "001 7001 " takes 9 and " 2 UN X 18,99 37,98" takes 19. That leaves 14,
    // exactly "CAFE TORRADO E".
    const QStringList linhas = impressora.Buffer();
    // The description fills the columns the code, quantity and prices leave.
    EXPECT_TRUE(linhas.contains(QStringLiteral("</ae>001 7001 CAFE TORRADO E 2 UN X 18,99 37,98")));

    // A weighed item at a typed 9,999 per kg: the receipt's unit price is the document's.
    {
        TNFe pesado = autorizada();
        pesado.Det[0].Prod.qCom = Currency::fromDouble(0.6);
        pesado.Det[0].Prod.uCom = QStringLiteral("KG");
        // 0,6 x 9,999 is 5,9994, rounded to 6,00. Dividing back would give 6,00 / 0,6 = 10,00, so
        // finding 9,999 on the line shows that the price was taken from the note and not worked
        // out from the total.
        pesado.Det[0].Prod.vUnCom = 9.999;
        pesado.Det[0].Prod.vProd = Currency::fromDouble(6);
        Montar(pesado);
        EXPECT_TRUE(impressora.Buffer().join(QLatin1Char('\n')).contains(QStringLiteral("KG X 9,999 6,00")))
            << impressora.Buffer().join(QLatin1Char('\n')).toStdString();
    }

    // Quantity and prices wider than the line: no description on the first line.
    nfe.Det[0].Prod.qCom = Currency::fromDouble(123456.789);
    // What counts here is the width of the figures, not that they multiply out: code, quantity and
    // prices take 54 columns with the description left empty, against the 42 of the line.
    nfe.Det[0].Prod.vUnCom = 1234567.89;
    nfe.Det[0].Prod.vProd = Currency::fromDouble(152415790.12);
    // The line break inside the description tests both halves: the first gives way to the figures,
    // while the second still prints on its own line, indented by the 9 columns of "001 7001 ".
    nfe.Det[0].Prod.xProd = QStringLiteral("CAFE\r\nSEGUNDA LINHA");
    Montar(nfe);
    const QStringList estreitas = impressora.Buffer();
    EXPECT_TRUE(estreitas.contains(QStringLiteral(
        "</ae>001 7001  123.456,789 UN X 1.234.567,89 152.415.790,12\r\n"
        "         SEGUNDA LINHA")));
}

TEST_F(DANFCeESCPOSTest, ResumidoSemItensEImprimeItensRestaurado)
{
    // Both starting values are tried, because a summary that simply set ImprimeItens to a fixed
    // value afterwards would pass with one of them.
    for (const bool itens : {true, false}) {
        danfce.ImprimeItens = itens;
        const QString t = Montar(autorizada(), true);
        EXPECT_FALSE(t.contains(QStringLiteral("#")));
        EXPECT_FALSE(t.contains(QStringLiteral("CAFE TORRADO")));
        EXPECT_TRUE(t.contains(QStringLiteral("Qtde. total de itens")));
        EXPECT_EQ(danfce.ImprimeItens, itens);

        // A printer that cannot be reached: the port's error passes and the setting stays.
        impressora.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(net::test::LoopbackServer::closedPort()));
        // Port and time-out stay set for the second round, which does no harm: Montar only fills
        // the buffer and never opens the port.
        impressora.SetTimeOut(2000);
        const TNFe nfe = autorizada();
        // The exception leaves through the code that changed ImprimeItens, so this checks that the
        // setting is put back on the failing path too, not only after a normal return.
        EXPECT_THROW(danfce.ImprimirDANFEResumido(&nfe), devices::DeviceError);
        EXPECT_EQ(danfce.ImprimeItens, itens);
        EXPECT_FALSE(texto(impressora.Buffer()).contains(QStringLiteral("CAFE TORRADO")));
        impressora.Buffer().clear();
    }
}

TEST_F(DANFCeESCPOSTest, VerificacoesAntesDoBuffer)
{
    const TNFe nfe = autorizada();
    // Turns a refusal into its message so that it can be compared in a table. If nothing is thrown
    // the fixed text appears in the failure report; an exception of another type is not caught
    // here and fails the test.
    const auto mensagem = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EFiscalNFeException& e) {
            return e.message();
        }
        return QStringLiteral("(sem erro)");
    };
    // componente says whether the fiscal component is linked before acao runs. It separates "no
    // component" from "component without any note or event", which have different messages.
    struct Caso
    {
        const char* nome;
        std::function<void(TFiscalNFeDANFeESCPOS&)> acao;
        bool componente;
        QString esperado;
    };
    const QString semPos = QStringLiteral("Componente PosPrinter não associado");
    const QString semComp = QStringLiteral("Componente FiscalNFe não atribuído");
    const QList<Caso> casos = {
        {"DANFE sem documento nem componente", [](TFiscalNFeDANFeESCPOS& d) { d.ImprimirDANFE(); }, false, semComp},
        {"evento sem componente", [&](TFiscalNFeDANFeESCPOS& d) { d.ImprimirEVENTO(&nfe); }, false, semComp},
        {"evento com a lista vazia", [](TFiscalNFeDANFeESCPOS& d) { d.ImprimirEVENTO(); }, true,
         QStringLiteral("XML da NFe não informado, obrigatório para o modelo ESCPOS")},
        {"inutilização sem componente", [&](TFiscalNFeDANFeESCPOS& d) { d.ImprimirINUTILIZACAO(&nfe); }, false,
         semComp},
        {"cupom verde sem documento", [](TFiscalNFeDANFeESCPOS& d) { d.ImprimirCupomVerde(QString(), QString()); },
         false, semComp},
    };
    for (const Caso& c : casos) {
        // Starts with no component each time, so a link made for one case cannot hide the missing
        // one in the next.
        TFiscalNFeDANFeESCPOS d;
        d.setPosPrinter(&impressora);
        if (c.componente)
            d.setFiscalNFe(&componente);
        EXPECT_EQ(mensagem([&] { c.acao(d); }), c.esperado) << c.nome;
        // The buffer is not cleared between cases. Anything a refused call leaves behind fails
        // here, and in the cases after it.
        EXPECT_TRUE(impressora.Buffer().isEmpty()) << c.nome;
    }

    // This one has neither printer nor component. Being given a note, it has to complain about the
    // printer.
    TFiscalNFeDANFeESCPOS sem;
    EXPECT_EQ(mensagem([&] { sem.ImprimirDANFE(&nfe); }), semPos);
    EXPECT_EQ(mensagem([&] { sem.ImprimirRelatorio({QStringLiteral("x")}); }), semPos);

    // The link drops when the printer object goes away.
    {
        // The printer lives only until the closing brace, while the object pointing to it lives
        // on. The link has to become null by itself; otherwise the next print would use a
        // destroyed object.
        TFiscalPosPrinter temporaria;
        sem.setPosPrinter(&temporaria);
        EXPECT_EQ(sem.PosPrinter(), &temporaria);
    }
    EXPECT_EQ(sem.PosPrinter(), nullptr);
    EXPECT_EQ(mensagem([&] { sem.ImprimirDANFE(&nfe); }), semPos);

    // The PDF operations are not served here.
    EXPECT_EQ(mensagem([&] { danfce.ImprimirDANFEPDF(&nfe); }),
              QStringLiteral("ImprimirDANFEPDF não implementado em: TFiscalNFeDANFeESCPOS"));
}

// A printer port that fails keeps the buffer, which shows what was sent.
class BufferRetido : public DANFCeESCPOSTest
{
protected:
    BufferRetido()
    {
        Estreita();
        // Nothing listens on this port, so each print builds its whole text and then fails to
        // connect. The tests read the text from the buffer that the failure leaves.
        impressora.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(net::test::LoopbackServer::closedPort()));
        impressora.SetTimeOut(2000);
        Componente();
    }
    // Here the DeviceError is the expected outcome; a call that returns normally fails the test.
    // The buffer is not cleared first, so a test that prints twice has to clear it between the
    // calls to compare the second text alone.
    QString Impresso(const std::function<void()>& f)
    {
        EXPECT_THROW(f(), devices::DeviceError);
        return texto(impressora.Buffer());
    }
};

TEST_F(BufferRetido, EventoDeCancelamento)
{
    const TNFe nfe = autorizada();
    // New() adds the event to the component's own list, where ImprimirEVENTO finds it; the note is
    // passed apart. InfEvento holds what was requested and RetInfEvento what was answered, and
    // both are filled for the printout.
    TInfEventoCollectionItem& ev = componente.EventoNFe().Evento.New();
    ev.InfEvento.tpEvento = TFiscalTipoEvento::teCancelamento;
    // The key has to agree with the note: 41 is the UF, 65 the model, 001 the series and 000000088
    // the number.
    ev.InfEvento.chNFe = QStringLiteral("41250645821744000105650010000000881202506110");
    ev.InfEvento.dhEvento = test::emBrasilia(QDate(2025, 6, 11), QTime(18, 20, 0));
    ev.InfEvento.nSeqEvento = 1;
    ev.InfEvento.versaoEvento = QStringLiteral("1.00");
    ev.InfEvento.detEvento.nProt = kProtocolo;
    ev.InfEvento.detEvento.xJust = QStringLiteral("Cliente desistiu da compra no caixa");
    ev.RetInfEvento.tpAmb = TFiscalTipoAmbiente::taProducao;
    ev.RetInfEvento.cStat = 135;
    ev.RetInfEvento.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
    ev.RetInfEvento.nProt = QStringLiteral("141250000111222");
    ev.RetInfEvento.dhRegEvento = test::emBrasilia(QDate(2025, 6, 11), QTime(18, 20, 2));
    ConferirGolden(Impresso([&] { danfce.ImprimirEVENTO(&nfe); }), "evento-cancelamento.txt");

    // Cancelada turns the DANFCe into the same printout.
    impressora.Buffer().clear();
    // The event added above is still in the component, so the same golden must come out when the
    // start is ImprimirDANFE instead of ImprimirEVENTO.
    danfce.Cancelada = true;
    ConferirGolden(Impresso([&] { danfce.ImprimirDANFE(&nfe); }), "evento-cancelamento.txt");
}

// Emission, authorisation, event and registration times are printed on the clock of the NFC-e's
// UF (PR, -03:00), whatever the zone of the machine; the authorisation time comes through the
// reader of SEFAZ's answers, offset and all.
TEST_F(BufferRetido, HorariosNoRelogioDaUFEmQualquerFusoDaMaquina)
{
    tolv::test::NosFusosDaMaquina([&] {
        // The note is loaded again inside the loop body so that its times are also read under the
        // zone being tried, not only printed under it.
        TNFe nfe = autorizada();
        nfe.procNFe.dhRecbto = test::lidoDaResposta("2025-06-11T19:16:41-03:00");
        // The event print at the end of the previous pass failed on purpose and left its lines in
        // the buffer.
        impressora.Buffer().clear();
        danfce.MontarDANFCe(nfe, false);
        const QString roll = texto(impressora.Buffer());
        // Only the 60 characters from the label on are searched, so a matching time elsewhere on
        // the roll cannot stand in for the authorisation time. The date and the hour may be parted
        // by a line wrap or a space; both are accepted.
        const QString autorizacao = roll.mid(roll.indexOf(QStringLiteral("Data de Autorização")), 60);
        EXPECT_TRUE(roll.contains(QStringLiteral("11/06/2025 18:05:33"))) << roll.toStdString();
        EXPECT_TRUE(autorizacao.contains(QStringLiteral("11/06/2025\r\n19:16:41")) || autorizacao.contains(QStringLiteral("11/06/2025 19:16:41")))
            << autorizacao.toStdString();

        // The component outlives each pass. Without this the event of the previous zone would
        // still be in the list and be printed along.
        componente.EventoNFe().Evento.Clear();
        TInfEventoCollectionItem& ev = componente.EventoNFe().Evento.New();
        ev.InfEvento.tpEvento = TFiscalTipoEvento::teCancelamento;
        ev.InfEvento.chNFe = QStringLiteral("41250645821744000105650010000000881202506110");
        // 23:20:00 at +00:00 is 20:20:00 on the clock of PR, three hours behind.
        ev.InfEvento.dhEvento = test::lidoDaResposta("2025-06-11T23:20:00+00:00");
        ev.InfEvento.nSeqEvento = 1;
        ev.InfEvento.detEvento.nProt = kProtocolo;
        ev.InfEvento.detEvento.xJust = QStringLiteral("Cliente desistiu da compra no caixa");
        ev.RetInfEvento.cStat = 135;
        ev.RetInfEvento.nProt = QStringLiteral("141250000111222");
        // 19:20:02 at -04:00 is 23:20:02 in UTC and so 20:20:02 in PR. Three different offsets in
        // one printout show that each time is converted and not just copied.
        ev.RetInfEvento.dhRegEvento = test::lidoDaResposta("2025-06-11T19:20:02-04:00");
        const QString evento = Impresso([&] { danfce.ImprimirEVENTO(&nfe); });
        EXPECT_TRUE(evento.contains(QStringLiteral("Emissão:   11/06/2025 20:20:00"))) << evento.toStdString();
        EXPECT_TRUE(evento.contains(QStringLiteral("Registro:  11/06/2025 20:20:02"))) << evento.toStdString();
        EXPECT_TRUE(evento.contains(QStringLiteral("141250009876543 11/06/2025 19:16:41"))) << evento.toStdString();
    });
}

// A denied NFC-e never reads as authorised: the roll says it was denied, with SEFAZ's code and
// reason, and carries the denial's protocol.
TEST_F(DANFCeESCPOSTest, DenegadaDizQueFoiDenegadaComOProtocoloDaDenegacao)
{
    // The side QR code takes another path through the layout, so the denial has to be shown in
    // both.
    for (const bool lateral : {false, true}) {
        SCOPED_TRACE(lateral);
        danfce.ImprimeQRCodeLateral = lateral;
        // Set so that the absence of "Via Consumidor" below means something: the copy was asked
        // for and must still not be named.
        danfce.ViaConsumidor = true;
        TNFe nfe = autorizada();
        nfe.procNFe.cStat = 302;
        nfe.procNFe.xMotivo = QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario");
        // Differs from kProtocolo, so finding it shows that the protocol printed is the one of the
        // denial.
        nfe.procNFe.nProt = QStringLiteral("141250000054321");
        const QString t = Montar(nfe);
        // A wrap may fall inside any of the expected phrases; turning each CRLF into a space lets
        // them match wherever the line breaks. replace() changes its object, hence the copy, with
        // the original kept for the reports.
        const QString corrido = QString(t).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (const char* esperado : {"NFC-e DENEGADA - SEM VALOR FISCAL", "Protocolo de Denegação de Uso:", "141250000054321",
                                     "Data de Denegação"})
            EXPECT_TRUE(corrido.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
        EXPECT_TRUE(corrido.contains(QStringLiteral("302 - Uso Denegado:"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("Autorização"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("Via Consumidor"))) << t.toStdString();
    }
}

TEST_F(BufferRetido, Inutilizacao)
{
    // No note is passed to the print call: state, year, model, series, range and justification all
    // come from this answer held by the component. The range is inclusive, so 90 to 95 voids six
    // numbers.
    TRetInutNFe& r = componente.InutNFe().RetInutNFe;
    r.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    r.cUF = 41;
    r.ano = 25;
    r.Modelo = 65;
    r.Serie = 1;
    r.nNFIni = 90;
    r.nNFFin = 95;
    r.cStat = 102;
    r.xMotivo = QStringLiteral("Inutilização de número homologado");
    r.nProt = QStringLiteral("141250000333444");
    r.dhRecbto = test::emBrasilia(QDate(2025, 6, 12), QTime(9, 0, 1));
    r.xJust = QStringLiteral("Falha no sistema pulou a numeracao");
    ConferirGolden(Impresso([&] { danfce.ImprimirINUTILIZACAO(); }), "inutilizacao.txt");
}

TEST_F(BufferRetido, CupomVerdeERelatorio)
{
    // Undoes what the BufferRetido constructor set through Estreita(). The page mode expected
    // below, from <mp> to </mp>, needs condensed text.
    danfce.SuportaCondensado = true;
    impressora.SetColunasFonteNormal(48);
    const TNFe nfe = autorizada();
    const QString t = Impresso([&] { danfce.ImprimirCupomVerde(QStringLiteral("https://exemplo/verde"),
                                                               QStringLiteral("Obrigado!"), &nfe); });
    // The roll opens with the key. The number and the series further down are padded to nine and
    // three digits: 88 prints as 000000088 and 1 as 001.
    EXPECT_TRUE(t.startsWith(QStringLiteral("<n>41250645821744000105650010000000881202506110</n>\n \n<mp>")));
    EXPECT_TRUE(t.contains(QStringLiteral("<qrcode>https://exemplo/verde</qrcode>\n")));
    EXPECT_TRUE(t.contains(
        QStringLiteral("</mp_regiao></ce><c><n>NFC-e nº 000000088\r\nSérie 001\r\n11/06/2025 18:05:33</n>\r\n")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("</mp>\n</ce><c>Obrigado!\n</ce><c>Tolv ERP Fiscal\n</corte>\n")));

    // The failed print above left its text, and the next comparison is with the whole buffer, not
    // with a part of it.
    impressora.Buffer().clear();
    EXPECT_EQ(Impresso([&] {
                  // Two copies are asked for, yet the lines are expected once in the buffer. With
                  // these arguments the report ends by feeding lines, with no </corte>.
                  danfce.ImprimirRelatorio({QStringLiteral("linha 1"), QStringLiteral("linha 2")}, 2, false, true);
              }),
              QStringLiteral("</zera></ce></logo></ae>\nlinha 1\nlinha 2\n</pular_linhas>\n"));
}

// The DANFCe with two copies reaches a printer on 127.0.0.1 as two jobs.
TEST_F(DANFCeESCPOSTest, DuasViasChegamComoDoisJobs)
{
    // The handler runs on the server's side while the test thread polls, so the list is touched
    // only under this mutex. Both are declared before the server and so outlive it.
    QMutex m;
    QList<QByteArray> jobs;
    net::test::LoopbackServer servidor([&](net::test::Connection& c) {
        QByteArray job, b;
        // Reads until the sender closes the connection, which makes one connection one job. The
        // lock is taken only after that, so a slow job does not hold up the polling.
        while (c.readBytes(1, b))
            job += b;
        QMutexLocker l(&m);
        jobs << job;
    });
    impressora.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.port()));
    impressora.SetTimeOut(5000);
    danfce.setNumCopias(2);
    const TNFe nfe = autorizada();
    // The expected text is built from the same note and settings, then removed from the buffer so
    // that the print starts with it empty.
    const QString esperado = Montar(nfe);
    impressora.Buffer().clear();
    danfce.ImprimirDANFE(&nfe);
    // A print that succeeds empties the buffer, the opposite of the failing port used by
    // BufferRetido.
    EXPECT_TRUE(impressora.Buffer().isEmpty());
    // Printing can return before the server has stored the last job, so this waits up to 200 x 10
    // ms = 2 s. The inner block releases the lock before sleeping; held through the sleep, it
    // would keep the handler from adding the job.
    for (int i = 0; i < 200; ++i) {
        {
            QMutexLocker l(&m);
            if (jobs.size() >= 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QMutexLocker l(&m);
    // Stops the test on any other count, since the lines below index both jobs.
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0], impressora.MontarJob(esperado));
    EXPECT_EQ(jobs[1], jobs[0]);
}

// With the text model the printout is plain text that reads as a complete DANFCe.
TEST_F(DANFCeESCPOSTest, ModeloTextoEmArquivo)
{
    impressora.SetModelo(devices::TPosPrinterModelo::ppTexto);
    // The file is read back as Latin-1. The two code pages agree on the accented Portuguese
    // letters, so the text survives the trip through bytes.
    impressora.SetPaginaDeCodigo(devices::TPosPaginaCodigo::pc1252);
    danfce.ImprimeQRCodeLateral = true;
    danfce.ImprimeNomeFantasia = true;
    const TNFe nfe = autorizada();
    danfce.ImprimirDANFE(&nfe);
    QFile f(home.file(QStringLiteral("danfce.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString t = QString::fromLatin1(f.readAll());
    ConferirGolden(t, "danfce-texto.txt");
    // In this model the tags have to be resolved or dropped; a single "<" left over would be
    // printed on the paper.
    EXPECT_FALSE(t.contains(QLatin1Char('<')));
}

} // namespace
} // namespace tolv::fiscal
