#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/printing/NFeTestSupport.h"
#include "fiscal/printing/danfce/FiscalDANFCeFortesFrA4.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortesA4.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/report/Document.h"
#include "support/PdfTools.h"
#include "platform/report/Report.h"
#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace tolv::fiscal {
namespace {

using tolv::core::Currency;
namespace pdf = tolv::report::test;

const QString kChave = QStringLiteral("41250645821744000105650010000000881202506110");

TNFe autorizada()
{
    return test::NFeAutorizada("nfce-qrcode.xml", QStringLiteral("141250000012345"),
                               test::emBrasilia(QDate(2025, 6, 11), QTime(18, 5, 40)));
}

// The texts drawn on each page of the laid-out A4 DANFCe.
QList<QStringList> paginas(TFiscalNFeDANFCeFortesA4& c, const TNFe& nfe)
{
    TfrmFiscalDANFCeFortesFrA4 form(c, nfe);
    const report::Document doc = form.rlReportA4().prepare();
    QList<QStringList> out;
    for (const report::Page& p : doc.pages)
        out << pdf::texts(p);
    return out;
}

QString tudo(const QList<QStringList>& ps)
{
    QStringList t;
    for (const QStringList& p : ps)
        t << p;
    return t.join(QLatin1Char('\n'));
}

class DANFCeA4Test : public tolv::test::TempHomeTest
{
protected:
    DANFCeA4Test()
    {
        // As the e-mail sets it up.
        a4.MostraPreview = false;
        a4.MostraStatus = false;
        a4.MargemSuperior = a4.MargemInferior = a4.MargemEsquerda = a4.MargemDireita = 10;
        a4.setTipoDANFE(TFiscalTipoImpressao::tiSemGeracao);
        a4.setPathPDF(home.path() + QStringLiteral("/pdf"));
    }
    TFiscalNFeDANFCeFortesA4 a4;
};

TEST_F(DANFCeA4Test, ReceiptStubOnlyOnTheFirstPageOfANamedRecipient)
{
    TNFe nfe = autorizada();
    for (int i = 0; i < 60; ++i)
        nfe.Det.New() = nfe.Det[0];
    QList<QStringList> ps = paginas(a4, nfe);
    ASSERT_GT(ps.size(), 1);
    EXPECT_FALSE(tudo(ps).contains(QStringLiteral("RECEBEMOS DE")));

    nfe.Dest.xNome = QStringLiteral("MARIA DA SILVA");
    ps = paginas(a4, nfe);
    ASSERT_GT(ps.size(), 1);
    EXPECT_TRUE(ps[0].join('\n').contains(
        QStringLiteral("RECEBEMOS DE EMPORIO CURITIBANO LTDA OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO")));
    EXPECT_TRUE(ps[0].contains(QStringLiteral("DATA DE RECEBIMENTO")));
    EXPECT_FALSE(ps[1].join('\n').contains(QStringLiteral("RECEBEMOS DE")));
    EXPECT_TRUE(ps[1].contains(QStringLiteral("Descrição do Produto"))) << "the column header repeats";
}

TEST_F(DANFCeA4Test, TextsThatDependOnTheSale)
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
        std::function<void(TFiscalNFeDANFCeFortesA4&)> ajustar;
        QStringList presentes, ausentes;
    } casos[] = {
        {"plain sale", base, {},
         {"CNPJ: 45.821.744/0001-05", "Inscrição Estadual: 90123456-78",
          "RUA XV DE NOVEMBRO, 1001 - CENTRO - CURITIBA - PR - 80020-310 - TEL: (41) 3030-1234", "R$ 18,99", "2,00 UN",
          "R$ 37,98", "Quantidade Total de Itens: 2", "R$ 45,67", "Dinheiro", "R$ 50,00", "Troco :", "R$ 4,33",
          "Número 000000088 Série 001 Emissão 11/06/2025 18:05:33",
          "Consulte pela Chave de Acesso em http://www.fazenda.pr.gov.br/nfce/consulta",
          "4125 0645 8217 4400 0105 6500 1000 0000 8812 0250 6110", "CONSUMIDOR NÃO IDENTIFICADO",
          "Protocolo de Autorização: 141250000012345 11/06/2025 18:05:40", "ÁREA DE MENSAGEM FISCAL",
          "Informação dos Tributos Totais (Lei Federal 12.741/2012 ) R$ 6,84"},
         {"Valor Desconto :", "Valor Acréscimo :", "Valor Frete :", "RECEBEMOS DE", "NFC-e CANCELADA", "Pendente de autorização"}},
        {"no tributes: source line kept", base, [](TFiscalNFeDANFCeFortesA4& c) { c.ImprimeTributos = TnfTributos::trbNenhum; },
         {"Informação dos Tributos Totais (Lei Federal 12.741/2012 ) R$ 6,84"}, {"Tributos aproximadamente", "Você pagou"}},
        {"only freight",
         com([](TNFe& n) {
             n.Total.ICMSTot.vFrete = Currency::fromInteger(5);
             n.Total.ICMSTot.vNF = Currency::fromDouble(50.67);
         }),
         {}, {"Valor Acréscimo :\nR$ 0,00", "Valor Frete :\nR$ 5,00", "VALOR TOTAL :\nR$ 50,67"}, {}},
        {"change from the component", com([](TNFe& n) { n.pag.vTroco = Currency(); }),
         [](TFiscalNFeDANFCeFortesA4& c) { c.vTroco = Currency::fromDouble(2.5); }, {"Troco :\nR$ 2,50"}, {}},
        {"homologation in contingency",
         com([](TNFe& n) {
             n.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
             n.Ide.tpEmis = TFiscalTipoEmissao::teOffLine;
         }),
         {}, {"EMITIDA EM CONTINGÊNCIA - AMBIENTE DE HOMOLOGAÇÃO -  SEM VALOR FISCAL"}, {"ÁREA DE MENSAGEM FISCAL"}},
        {"never sent", com([](TNFe& n) { n.procNFe = TProcNFe(); }), {}, {"NFC-E NÃO ENVIADA PARA SEFAZ"}, {"4125 0645"}},
        {"contingency not yet authorised",
         com([](TNFe& n) {
             n.Ide.tpEmis = TFiscalTipoEmissao::teOffLine;
             n.procNFe = TProcNFe();
         }),
         {}, {"EMITIDA EM CONTINGÊNCIA", "Pendente de autorização", "4125 0645"}, {"NFC-E NÃO ENVIADA PARA SEFAZ"}},
        {"CEP with a leading zero, plain number",
         com([](TNFe& n) {
             n.Emit.EnderEmit.CEP = 1310100;
             n.Ide.nNF = 1234;
         }),
         [](TFiscalNFeDANFCeFortesA4& c) { c.FormatarNumeroDocumento = false; }, {"- 01310-100 -", "Número 1234 Série"},
         {"Número 000001234"}},
        {"zero-filled number on the stub",
         com([](TNFe& n) {
             n.Ide.nNF = 1234;
             n.Dest.xNome = QStringLiteral("MARIA DA SILVA");
         }),
         {}, {"Nº 000001234", "Número 000001234 Série"}, {}},
        {"tributes in one sentence", base,
         [](TFiscalNFeDANFCeFortesA4& c) {
             c.vTribFed = Currency::fromDouble(1.5);
             c.vTribEst = Currency::fromDouble(2);
             c.vTribMun = Currency::fromDouble(0.25);
         },
         {"Tributos aproximadamente R$: 1,50 Federal,  2,00 Estadual e  0,25 municipal"}, {}},
        {"tributes apart",
         com([](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("12345678909"); }),
         [](TFiscalNFeDANFCeFortesA4& c) {
             c.ImprimeTributos = TnfTributos::trbSeparadamente;
             c.vTribFed = Currency::fromDouble(1.5);
             c.vTribEst = Currency::fromDouble(2);
             c.Cancelada = true;
         },
         {"Você pagou aproximadamente :", "Tributos Federais :\nR$ 1,50", "pelos produtos :\nR$ 42,17",
          "Informação dos Tributos Totais (Lei Federal 12.741/2012 ) R$ 3,50", "CNPJ/CPF/ID Estrangeiro -123.456.789-09 ",
          "NFC-e CANCELADA"},
         {"NF-e CANCELADA"}},
        // Masked documents keep their kind and their mask.
        {"masked CPF", com([](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("529.982.247-25"); }), {},
         {"CNPJ/CPF/ID Estrangeiro -529.982.247-25 "}, {"00.052.998"}},
        {"masked CNPJ", com([](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("11.222.333/0001-81"); }), {},
         {"CNPJ/CPF/ID Estrangeiro -11.222.333/0001-81 "}, {}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        TFiscalNFeDANFCeFortesA4 c;
        if (k.ajustar)
            k.ajustar(c);
        const QString texto = tudo(paginas(c, k.nfe));
        for (const QString& p : k.presentes)
            EXPECT_TRUE(texto.contains(p)) << p.toStdString() << "\n" << texto.toStdString();
        for (const QString& a : k.ausentes)
            EXPECT_FALSE(texto.contains(a)) << a.toStdString() << "\n" << texto.toStdString();
    }
}

TEST_F(DANFCeA4Test, PdfsOfTheListAndErrors)
{
    EXPECT_THROW(
        {
            try {
                a4.ImprimirDANFE();
            } catch (const EFiscalNFeException& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Componente FiscalNFe não atribuí\u00ADdo"));
                throw;
            }
        },
        EFiscalNFeException);
    const TNFe avulsa = autorizada();
    EXPECT_THROW(a4.ImprimirDANFEPDF(&avulsa), EFiscalNFeException) << "a PDF needs the linked component";

    TFiscalNFe componente;
    a4.setFiscalNFe(&componente);
    QStringList chaves;
    for (int i = 0; i < 3; ++i) {
        TNFe& nfe = componente.NotasFiscais().Add().NFe();
        nfe = autorizada();
        const QString chave = kChave.left(43) + QString::number(i);
        nfe.infNFe.ID = QStringLiteral("NFe") + chave;
        chaves << chave;
    }
    a4.IndexImpressaoIndividual = 1;
    a4.ImprimirDANFEPDF();
    for (const QString& chave : chaves)
        EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/pdf/") + chave + QStringLiteral("-nfe.pdf")));
    EXPECT_EQ(a4.ArquivoPDF(), home.path() + QStringLiteral("/pdf/") + chaves[2] + QStringLiteral("-nfe.pdf"));
    EXPECT_EQ(a4.IndexImpressaoIndividual, 0);

    QList<pdf::PdfPage> folhas;
    pdf::pdfWords(a4.ArquivoPDF(), &folhas);
    ASSERT_EQ(folhas.size(), 1);
    EXPECT_NEAR(folhas[0].width / pdf::kPointsPerMm, 210, 0.1);
    EXPECT_NEAR(folhas[0].height / pdf::kPointsPerMm, 297, 0.1);
    EXPECT_EQ(pdf::decodeBarcodes(a4.ArquivoPDF(), 150), QStringList{avulsa.infNFeSupl.qrCode});

    a4.Cancelada = true;
    a4.ImprimirDANFEPDF(&componente.NotasFiscais().Items(0).NFe());
    EXPECT_EQ(a4.ArquivoPDF(), home.path() + QStringLiteral("/pdf/") + chaves[0] + QStringLiteral("-cancelado-nfe.pdf"));
    a4.Cancelada = false;

    a4.setLogo(home.file(QStringLiteral("falta.png")));
    try {
        a4.ImprimirDANFEPDF(&avulsa);
        ADD_FAILURE() << "an unreadable logo raises";
    } catch (const EFiscalNFeException& e) {
        EXPECT_TRUE(e.message().contains(home.file(QStringLiteral("falta.png")))) << e.message().toStdString();
    }
}

} // namespace
} // namespace tolv::fiscal
