#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/printing/NFeTestSupport.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/report/Document.h"
#include "support/PdfTools.h"
#include "platform/report/Printing.h"
#include "platform/toolkit/Documentos.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tolv::fiscal {
namespace {

using tolv::core::Currency;
namespace pdf = tolv::report::test;

const QString kChave = QStringLiteral("41250645821744000105650010000000881202506110");

TNFe lerFixture()
{
    QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/nfce-qrcode.xml"));
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(QString::fromUtf8(arquivo.readAll()));
    leitor.LerXml();
    return nfe;
}

// The fixture as authorised: protocol 141250000012345.
TNFe autorizada()
{
    TNFe nfe = lerFixture();
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = QStringLiteral("141250000012345");
    nfe.procNFe.dhRecbto = test::emBrasilia(QDate(2025, 6, 11), QTime(18, 5, 40));
    return nfe;
}

QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const core::Error& e) {
        return e.message();
    }
    return QStringLiteral("<nenhum erro>");
}

// The PDF's text line by line (words of one height joined left to right), lines separated by "\n".
QString linhasDoPdf(const QString& arquivo, QList<pdf::PdfPage>* paginas = nullptr)
{
    QList<pdf::Word> palavras = pdf::pdfWords(arquivo, paginas);
    std::stable_sort(palavras.begin(), palavras.end(), [](const pdf::Word& a, const pdf::Word& b) {
        return a.page != b.page ? a.page < b.page : a.yMin < b.yMin;
    });
    QStringList linhas;
    QList<pdf::Word> linha;
    const auto fechar = [&] {
        std::stable_sort(linha.begin(), linha.end(), [](const pdf::Word& a, const pdf::Word& b) { return a.xMin < b.xMin; });
        QStringList textos;
        for (const pdf::Word& w : linha)
            textos << w.text;
        if (!textos.isEmpty())
            linhas << textos.join(QLatin1Char(' '));
        linha.clear();
    };
    for (const pdf::Word& w : palavras) {
        if (!linha.isEmpty() && (w.page != linha.front().page || std::abs(w.yMin - linha.front().yMin) > 1.5))
            fechar();
        linha << w;
    }
    fechar();
    return linhas.join(QLatin1Char('\n'));
}

class DANFCeFortesTest : public tolv::test::TempHomeTest
{
protected:
    DANFCeFortesTest()
    {
        danfce.MostraPreview = false;
        danfce.setPathPDF(home.path() + QStringLiteral("/pdfs"));
    }

    // The PDF of the document and its words, every page's text joined.
    QString textoDoPdf(const TNFe& nfe, QList<pdf::PdfPage>* paginas = nullptr)
    {
        danfce.ImprimirDANFEPDF(&nfe);
        return linhasDoPdf(danfce.ArquivoPDF(), paginas);
    }

    TFiscalNFeDANFCeFortes danfce;
};

TEST_F(DANFCeFortesTest, PaperWidthAndPages)
{
    const TNFe nfe = autorizada();
    const struct { int bobina; bool continuo; double largura; } casos[] = {
        {302, false, 80}, {300, false, 79}, {302, true, 80}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.bobina);
        danfce.LarguraBobina = k.bobina;
        danfce.FormularioContinuo = k.continuo;
        QList<pdf::PdfPage> paginas;
        textoDoPdf(nfe, &paginas);
        ASSERT_EQ(paginas.size(), 1);
        EXPECT_NEAR(paginas[0].width / pdf::kPointsPerMm, k.largura, 0.1);
        if (k.continuo)
            EXPECT_LT(paginas[0].height / pdf::kPointsPerMm, 300) << "a roll as long as its contents";
        else
            EXPECT_NEAR(paginas[0].height / pdf::kPointsPerMm, 400, 0.1);
    }
    EXPECT_EQ(danfce.ArquivoPDF(), home.path() + QStringLiteral("/pdfs/") + kChave + QStringLiteral("-nfe.pdf"));

    // Without a continuous form a long sale takes more 400 mm pages.
    TNFe longa = nfe;
    for (int i = 0; i < 120; ++i)
        longa.Det.New() = nfe.Det[0];
    danfce.FormularioContinuo = false;
    QList<pdf::PdfPage> paginas;
    textoDoPdf(longa, &paginas);
    EXPECT_GT(paginas.size(), 1);
}

TEST_F(DANFCeFortesTest, SaleReadsInOrderAndItsQrCodeDecodes)
{
    const TNFe nfe = autorizada();
    const QString texto = textoDoPdf(nfe).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList grupos;
    for (int i = 0; i < kChave.size(); i += 4)
        grupos << kChave.mid(i, 4);
    const QStringList ordem = {
        QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL"), QStringLiteral("CAFE TORRADO E MOIDO 500G"),
        QStringLiteral("PAO FRANCES KG"), QStringLiteral("QTD. TOTAL DE ITENS 002"),
        QStringLiteral("VALOR TOTAL R$ 45,67"), QStringLiteral("Dinheiro"), QStringLiteral("50,00"),
        QStringLiteral("Troco R$ 4,33"), QStringLiteral("Consulte pela Chave de Acesso em"),
        QStringLiteral("http://www.fazenda.pr.gov.br/nfce/consulta"), grupos.join(QLatin1Char(' ')),
        QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), QStringLiteral("NFC-e nº 000000088 Série 001 11/06/2025 18:05:33"),
        QStringLiteral("Protocolo de Autorização: 141250000012345"),
        QStringLiteral("Data de Autorização 11/06/2025 18:05:40"),
        QStringLiteral("Obrigado pela preferencia!"),
        QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ 6,84"), QStringLiteral("Tolv ERP Fiscal"),
    };
    qsizetype ultimo = -1;
    for (const QString& parte : ordem) {
        const qsizetype onde = texto.indexOf(parte, ultimo + 1);
        EXPECT_GT(onde, ultimo) << parte.toStdString() << "\n" << texto.toStdString();
        if (onde > ultimo)
            ultimo = onde;
    }
    EXPECT_FALSE(texto.contains(QStringLiteral("Via Empresa"))) << "an authorised document names no copy";
    EXPECT_EQ(pdf::decodeBarcodes(danfce.ArquivoPDF()), QStringList{nfe.infNFeSupl.qrCode});
}

TEST_F(DANFCeFortesTest, BandsThatDependOnTheSale)
{
    const TNFe base = autorizada();
    const auto com = [&base](const std::function<void(TNFe&)>& mudar) {
        TNFe nfe = base;
        mudar(nfe);
        return nfe;
    };
    const struct {
        const char* caso;
        TNFe nfe;
        std::function<void(TFiscalNFeDANFCeFortes&)> ajustar;
        QStringList presentes, ausentes;
    } casos[] = {
        {"no adjustments", base, {}, {},
         {"Desconto", "Frete", "Acréscimo", "VALOR A PAGAR", "Valor Líquido", "Descontos R$"}},
        {"only freight",
         com([](TNFe& n) {
             n.Det[0].Prod.vFrete = Currency::fromInteger(5);
             n.Total.ICMSTot.vFrete = Currency::fromInteger(5);
             n.Total.ICMSTot.vNF = Currency::fromDouble(50.67);
         }),
         {}, {"Frete +5,00\nValor Líquido 42,98", "Frete R$ +5,00", "VALOR A PAGAR R$ 50,67"},
         {"Desconto", "Acréscimo"}},
        {"discount and insurance",
         com([](TNFe& n) {
             n.Det[0].Prod.vDesc = Currency::fromInteger(2);
             n.Det[0].Prod.vSeg = Currency::fromInteger(1);
             n.Total.ICMSTot.vDesc = Currency::fromInteger(2);
             n.Total.ICMSTot.vSeg = Currency::fromInteger(1);
             n.Total.ICMSTot.vNF = Currency::fromDouble(44.67);
         }),
         {}, {"Desconto -2,00\nAcréscimo +1,00\nValor Líquido 36,98", "Descontos R$ -2,00", "Acréscimos R$ +1,00",
              "VALOR A PAGAR R$ 44,67"},
         {"Desconto -2,00\nValor Líquido"}},
        {"never sent", com([](TNFe& n) { n.procNFe = TProcNFe(); }), {}, {"NFC-E NÃO ENVIADA PARA SEFAZ", "Via Empresa"},
         {"4125 0645"}},
        {"customer's copy, never sent", com([](TNFe& n) { n.procNFe = TProcNFe(); }),
         [](TFiscalNFeDANFCeFortes& d) { d.ViaConsumidor = true; },
         {"Via Consumidor"}, {"Via Empresa"}},
        {"no items", base, [](TFiscalNFeDANFCeFortes& d) { d.ImprimeItens = false; },
         {"QTD. TOTAL DE ITENS 002", "Dinheiro"}, {"Descrição", "CAFE", "PAO"}},
        {"homologation in contingency",
         com([](TNFe& n) {
             n.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
             n.Ide.tpEmis = TFiscalTipoEmissao::teOffLine;
             n.procNFe = TProcNFe();
         }),
         {}, {"EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO", "SEM VALOR FISCAL", "EMITIDA EM CONTINGÊNCIA", "Pendente de Autorização",
              "4125 0645"},
         {"NÃO ENVIADA"}},
        {"identified customer and separate tributes",
         com([](TNFe& n) {
             n.Dest.CNPJCPF = QStringLiteral("12345678909");
             n.Dest.xNome = QStringLiteral("MARIA DA SILVA");
         }),
         [](TFiscalNFeDANFCeFortes& d) {
             d.ImprimeTributos = TnfTributos::trbSeparadamente;
             d.vTribFed = Currency::fromDouble(1.5);
             d.vTribEst = Currency::fromDouble(2);
             d.vTribMun = Currency::fromDouble(0.25);
         },
         {"CONSUMIDOR CPF: 123.456.789-09\nMARIA DA SILVA",
          "Tributos Incidentes Lei Federal 12.741/12 - Total R$ 3,75 Federal R$ 1,50 Estadual R$ 2,00 Municipal R$ 0,25"},
         {"NÃO IDENTIFICADO"}},
        // A CPF handed over with its mask is still a CPF, a masked CNPJ still a CNPJ.
        {"masked CPF", com([](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("529.982.247-25"); }), {},
         {"CONSUMIDOR CPF: 529.982.247-25"}, {"CNPJ: 529", "CONSUMIDOR CNPJ"}},
        {"masked CNPJ", com([](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("11.222.333/0001-81"); }), {},
         {"CONSUMIDOR CNPJ: 11.222.333/0001-81"}, {"CONSUMIDOR CPF"}},
        {"cancelled and no tributes", base,
         [](TFiscalNFeDANFCeFortes& d) {
             d.Cancelada = true;
             d.ImprimeTributos = TnfTributos::trbNenhum;
         },
         {"NFC-e CANCELADA"}, {"Tributos"}},
        {"denied, customer's copy",
         com([](TNFe& n) {
             n.procNFe.cStat = 302;
             n.procNFe.xMotivo = QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário");
             n.procNFe.nProt = QStringLiteral("141250000054321");
         }),
         [](TFiscalNFeDANFCeFortes& d) { d.ViaConsumidor = true; },
         {"NFC-e DENEGADA - SEM VALOR FISCAL", "302 - Uso Denegado: Irregularidade fiscal do destinatário",
          "Protocolo de Denegação de Uso: 141250000054321", "Data de Denegação 11/06/2025 18:05:40"},
         {"Autorização", "Via Consumidor"}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        TFiscalNFeDANFCeFortes d;
        d.MostraPreview = false;
        d.setPathPDF(home.path() + QStringLiteral("/casos"));
        if (k.ajustar)
            k.ajustar(d);
        d.ImprimirDANFEPDF(&k.nfe);
        const QString texto = linhasDoPdf(d.ArquivoPDF());
        // Line breaks in an expectation are the printout's lines; other texts may wrap anywhere.
        const auto contem = [&texto](const QString& t) {
            return t.contains(QLatin1Char('\n')) ? texto.contains(t)
                                                 : QString(texto).replace(QLatin1Char('\n'), QLatin1Char(' ')).contains(t);
        };
        for (const QString& p : k.presentes)
            EXPECT_TRUE(contem(p)) << p.toStdString() << "\n" << texto.toStdString();
        for (const QString& a : k.ausentes)
            EXPECT_FALSE(contem(a)) << a.toStdString() << "\n" << texto.toStdString();
    }
}

TEST_F(DANFCeFortesTest, ItemFormsAndTheSideQrCode)
{
    const TNFe nfe = autorizada();
    const struct {
        const char* caso;
        std::function<void(TFiscalNFeDANFCeFortes&)> ajustar;
        QStringList linhas; // lines of the printout: "start*end" or their start
    } casos[] = {
        {"description with its details", {},
         {"001 7001 CAFE TORRADO E MOIDO 500G", "2 UN X 18,99 37,98", "0,455 KG X 16,90 7,69"}},
        {"one line", [](TFiscalNFeDANFCeFortes& d) { d.setImprimeEmUmaLinha(true); },
         {"001 7001 CAFE TORRADO*2 UN X 18,99 37,98", "002 8100 PAO FRANCE*0,455 KG X 16,90 7,69"}},
        {"two lines", [](TFiscalNFeDANFCeFortes& d) { d.setImprimeEmDuasLinhas(true); },
         {"001 7001 CAFE TORRADO E MOIDO 500G", "2 UN X 18,99 37,98"}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        TFiscalNFeDANFCeFortes d;
        d.setPathPDF(home.path() + QStringLiteral("/formas"));
        if (k.ajustar)
            k.ajustar(d);
        d.ImprimirDANFEPDF(&nfe);
        const QStringList linhas = linhasDoPdf(d.ArquivoPDF()).split(QLatin1Char('\n'));
        for (const QString& l : k.linhas)
            EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(),
                                    [&l](const QString& x) {
                                        return x.startsWith(l.section(QLatin1Char('*'), 0, 0)) &&
                                               x.endsWith(l.section(QLatin1Char('*'), 1));
                                    }))
                << l.toStdString() << "\n" << linhas.join(QLatin1Char('\n')).toStdString();
    }

    danfce.ImprimeQRCodeLateral = true;
    danfce.ViaConsumidor = true;
    const QString texto = textoDoPdf(nfe).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(texto.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("NFC-e nº 000000088"))) << texto.toStdString();
    EXPECT_EQ(pdf::decodeBarcodes(danfce.ArquivoPDF()), QStringList{nfe.infNFeSupl.qrCode});
}

TEST_F(DANFCeFortesTest, PdfOfEveryListedDocument)
{
    TFiscalNFe componente;
    danfce.setFiscalNFe(&componente);
    QStringList chaves;
    for (int i = 0; i < 3; ++i) {
        TNFe& nfe = componente.NotasFiscais().Add().NFe();
        nfe = autorizada();
        nfe.Ide.nNF = 88 + i;
        const QString chave = kChave.left(34) + QString::number(88 + i).rightJustified(9, QLatin1Char('0')).right(9) +
                              QStringLiteral("0");
        nfe.infNFe.ID = QStringLiteral("NFe") + chave.left(44);
        chaves << chave.left(44);
    }
    danfce.IndexImpressaoIndividual = 2;
    danfce.ImprimirDANFEPDF();
    for (const QString& chave : chaves)
        EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/pdfs/") + chave + QStringLiteral("-nfe.pdf"))) << chave.toStdString();
    EXPECT_EQ(danfce.ArquivoPDF(), home.path() + QStringLiteral("/pdfs/") + chaves[2] + QStringLiteral("-nfe.pdf"));
    EXPECT_EQ(danfce.IndexImpressaoIndividual, 0);

    // A write that fails stops the run and still brings the index back.
    for (const QString& chave : chaves)
        QFile::remove(home.path() + QStringLiteral("/pdfs/") + chave + QStringLiteral("-nfe.pdf"));
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/pdfs/") + chaves[1] + QStringLiteral("-nfe.pdf")));
    EXPECT_THROW(danfce.ImprimirDANFEPDF(), core::Error);
    EXPECT_EQ(danfce.IndexImpressaoIndividual, 0);
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/pdfs/") + chaves[0] + QStringLiteral("-nfe.pdf")));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/pdfs/") + chaves[2] + QStringLiteral("-nfe.pdf")));

    // The component's own list prints its first document.
    report::PrintOptions opcoes;
    int paginas = 0;
    report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions& o) {
        opcoes = o;
        paginas = d.pageCount();
    });
    danfce.Impressora = QStringLiteral("Bobina");
    danfce.setNumCopias(2);
    componente.NotasFiscais().Imprimir();
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(opcoes.printer, QStringLiteral("Bobina"));
    EXPECT_EQ(opcoes.copies, 2);
    EXPECT_EQ(opcoes.title, chaves[0] + QStringLiteral("-nfe.xml"));
}

TEST_F(DANFCeFortesTest, CancellationReportKeepsTheSalesPdf)
{
    const TNFe nfe = autorizada();
    danfce.ImprimirEVENTOPDF(&nfe);
    const QString cancelamento = danfce.ArquivoPDF();
    EXPECT_EQ(cancelamento, home.path() + QStringLiteral("/pdfs/") + kChave + QStringLiteral("-cancelado-nfe.pdf"));
    danfce.ImprimirDANFEPDF(&nfe);
    EXPECT_TRUE(QFile::exists(cancelamento));
    EXPECT_TRUE(QFile::exists(danfce.ArquivoPDF()));
    EXPECT_NE(cancelamento, danfce.ArquivoPDF());

    const QString texto = linhasDoPdf(cancelamento).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const char* parte : {"DOCUMENTO CANCELADO", "CONSUMIDOR NÃO IDENTIFICADO", "Número 000000088 - Série 001",
                              "CHAVE DE ACESSO", "Protocolo de Autorização: 141250000012345",
                              "Obrigado pela preferencia!"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
    // the issuer's CNPJ formatted; an authorised document names no copy
    EXPECT_TRUE(texto.contains(QStringLiteral("CNPJ:") + tolv::toolkit::FormatarCNPJ(nfe.Emit.CNPJCPF))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Via "))) << texto.toStdString();
    QList<pdf::PdfPage> paginas;
    pdf::pdfWords(cancelamento, &paginas);
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_NEAR(paginas[0].width / pdf::kPointsPerMm, 80, 0.1); // the roll's width, as the sale's
    EXPECT_EQ(pdf::decodeBarcodes(cancelamento), QStringList{nfe.infNFeSupl.qrCode});

    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    danfce.ImprimirEVENTOPDF(stream, &nfe);
    EXPECT_TRUE(stream.data().startsWith("%PDF"));
}

// The reprint of a cancelled NFC-e on the 80 mm and the 58 mm roll: every word inside the paper,
// the consultation address whole (wrapped when the roll is narrow), and the cancellation named by its
// protocol, the time SEFAZ registered it and its justification.
TEST_F(DANFCeFortesTest, TheCancelledReprintFitsItsRollAndNamesTheCancellation)
{
    TNFe nfe = autorizada();
    const QString url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                                       "ConsultaPublica.aspx");
    nfe.infNFeSupl.urlChave = url;
    TFiscalNFe componente;
    danfce.setFiscalNFe(&componente);
    TInfEventoCollectionItem& outra = componente.EventoNFe().Evento.New(); // another document's
    outra.InfEvento.tpEvento = TFiscalTipoEvento::teCancelamento;
    outra.InfEvento.chNFe = QString(44, QLatin1Char('3'));
    outra.RetInfEvento.nProt = QStringLiteral("135250000000001");
    TInfEventoCollectionItem& evento = componente.EventoNFe().Evento.New();
    evento.InfEvento.tpEvento = TFiscalTipoEvento::teCancelamento;
    evento.InfEvento.chNFe = kChave;
    evento.InfEvento.detEvento.xJust = QStringLiteral("Cliente desistiu da compra no caixa");
    evento.RetInfEvento.nProt = QStringLiteral("141250000099999");
    evento.RetInfEvento.dhRegEvento = test::emBrasilia(QDate(2025, 6, 11), QTime(18, 20, 5));
    danfce.Cancelada = true;

    for (const int bobina : {302, 219}) {
        SCOPED_TRACE(bobina);
        danfce.LarguraBobina = bobina;
        danfce.ImprimirEVENTOPDF(&nfe);
        QList<pdf::PdfPage> paginas;
        const QList<pdf::Word> palavras = pdf::pdfWords(danfce.ArquivoPDF(), &paginas);
        ASSERT_EQ(paginas.size(), 1);
        EXPECT_NEAR(paginas[0].width / pdf::kPointsPerMm, std::round(bobina * 25.4 / 96), 0.5); // whole points
        for (const pdf::Word& w : palavras)
            EXPECT_TRUE(w.xMin >= 0 && w.xMax <= paginas[0].width + 0.5) << "off the paper: " << w.text.toStdString();
        const QString linhas = linhasDoPdf(danfce.ArquivoPDF());
        QString corrido = linhas;
        corrido.remove(QLatin1Char('\n'));
        EXPECT_TRUE(linhas.contains(QStringLiteral("Consulte pela Chave de Acesso em")));
        EXPECT_TRUE(corrido.contains(url)) << linhas.toStdString();
        const QString texto = QString(linhas).replace(QLatin1Char('\n'), QLatin1Char(' '));
        for (const char* parte : {"NFC-e CANCELADA", "Protocolo de Autorização: 141250000012345",
                                  "Protocolo de Cancelamento: 141250000099999 11/06/2025 18:20:05",
                                  "Justificativa: Cliente desistiu da compra no caixa"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("135250000000001")));
    }

    // Without the cancellation's event the printout names no cancellation protocol.
    componente.EventoNFe().Evento.Clear();
    danfce.ImprimirEVENTOPDF(&nfe);
    EXPECT_FALSE(linhasDoPdf(danfce.ArquivoPDF()).contains(QStringLiteral("Protocolo de Cancelamento")));
}

TEST_F(DANFCeFortesTest, Errors)
{
    EXPECT_EQ(erroDe([&] { danfce.ImprimirDANFEPDF(); }), QStringLiteral("Componente FiscalNFe não atribuído"));
    EXPECT_EQ(erroDe([&] { danfce.ImprimirDANFE(); }), QStringLiteral("Componente FiscalNFe não atribuído"));
    const TNFe nfe = autorizada();
    EXPECT_EQ(erroDe([&] { danfce.ImprimirCupomVerde(QStringLiteral("qr"), QString(), &nfe); }),
              QStringLiteral("ImprimirCupomVerde não implementado em: TFiscalNFeDANFCeFortes"));
    EXPECT_EQ(erroDe([&] { danfce.ImprimirINUTILIZACAOPDF(&nfe); }),
              QStringLiteral("ImprimirINUTILIZACAOPDF não implementado em: TFiscalNFeDANFCeFortes"));
}

} // namespace
} // namespace tolv::fiscal
