#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/base/FiscalDFeDANFeReport.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tolv::fiscal {
namespace {

using tolv::core::Currency;

class ReportTest : public tolv::test::TempHomeTest
{
};

QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFiscalNFeException& e) {
        return e.message();
    }
    return QStringLiteral("<nenhum erro>");
}

// A printout that prints through ImprimirDANFE only, noting what it saw.
class DANFeAnotador : public TFiscalDFeDANFeReport
{
public:
    void ImprimirDANFE(const TNFe* ANFe) override
    {
        canceladaAoImprimir = Cancelada;
        documento = ANFe;
        if (falhar)
            throw std::runtime_error("impressora fora de linha");
    }
    bool falhar = false;
    bool canceladaAoImprimir = false;
    const TNFe* documento = nullptr;
};

TEST_F(ReportTest, SettingsClampAndKeep)
{
    TFiscalDFeDANFeReport r;
    TCasasDecimais& c = r.CasasDecimais();
    struct Caso { void (TCasasDecimais::*set)(int); int (TCasasDecimais::*get)() const; int escrito, guardado; };
    const Caso casos[] = {
        {&TCasasDecimais::setqCom, &TCasasDecimais::qCom, 7, 4},
        {&TCasasDecimais::setqCom, &TCasasDecimais::qCom, -1, 0},
        {&TCasasDecimais::setqCom, &TCasasDecimais::qCom, 3, 3},
        {&TCasasDecimais::setvUnCom, &TCasasDecimais::vUnCom, 12, 10},
        {&TCasasDecimais::setvUnCom, &TCasasDecimais::vUnCom, 10, 10},
        {&TCasasDecimais::setAliquota, &TCasasDecimais::Aliquota, -1, 0},
        {&TCasasDecimais::setAliquota, &TCasasDecimais::Aliquota, 5, 4},
    };
    for (const Caso& k : casos) {
        (c.*k.set)(k.escrito);
        EXPECT_EQ((c.*k.get)(), k.guardado) << k.escrito;
    }

    EXPECT_EQ(r.NumCopias(), 1);
    r.setNumCopias(-2);
    EXPECT_EQ(r.NumCopias(), 1);
    r.setNumCopias(0);
    EXPECT_EQ(r.NumCopias(), 0);

    EXPECT_EQ(r.TipoDANFE(), TFiscalTipoImpressao::tiRetrato);
    EXPECT_EQ(r.Sistema, QStringLiteral("Tolv ERP Fiscal"));
    EXPECT_DOUBLE_EQ(r.MargemDireita, 5.1);

    r.setLogo(QStringLiteral("/x/logo.png"));
    r.setLogoImagem(QByteArray("PNG"));
    EXPECT_TRUE(r.Logo().isEmpty()) << "the picture bytes take the file's place";
    r.setLogo(QStringLiteral("/x/logo.png"));
    EXPECT_TRUE(r.LogoImagem().isEmpty());
}

TEST_F(ReportTest, PdfFolderAndName)
{
    const QString pasta = home.path() + QStringLiteral("/saida");
    struct Passo { const char* campo; QString valor; QString pasta, nome; };
    // Each step writes one property on the same printout and reads both.
    const Passo passos[] = {
        {"PathPDF", QString(), home.path() + QStringLiteral("/pdf/"), QString()}, // nothing stored
        {"PathPDF", QStringLiteral("  ") + pasta + QStringLiteral("/x.pdf  "), pasta + QLatin1Char('/'), QStringLiteral("x.pdf")},
        {"NomeDocumento", QStringLiteral("danfe"), pasta + QLatin1Char('/'), QStringLiteral("danfe.pdf")},
        {"PathPDF", QString(), pasta + QLatin1Char('/'), QStringLiteral("danfe.pdf")},   // empty keeps
        {"NomeDocumento", QString(), pasta + QLatin1Char('/'), QStringLiteral("danfe.pdf")},
        {"PathPDF", pasta + QStringLiteral("/b"), pasta + QStringLiteral("/b/"), QStringLiteral("danfe.pdf")},
        {"NomeDocumento", pasta + QStringLiteral("/c/nota.PDF"), pasta + QStringLiteral("/c/"), QStringLiteral("nota.PDF")},
        {"PathPDF", QStringLiteral("outra.pdf"), pasta + QStringLiteral("/c/"), QStringLiteral("outra.pdf")},
    };
    TFiscalDFeReport r;
    for (const Passo& p : passos) {
        SCOPED_TRACE(std::string(p.campo) + " := " + p.valor.toStdString());
        if (QByteArray(p.campo) == "PathPDF")
            r.setPathPDF(p.valor);
        else
            r.setNomeDocumento(p.valor);
        EXPECT_EQ(r.PathPDF().toStdString(), p.pasta.toStdString());
        EXPECT_EQ(r.NomeDocumento().toStdString(), p.nome.toStdString());
    }
}

TEST_F(ReportTest, NumberFormats)
{
    TFiscalDFeReport r;
    EXPECT_EQ(r.FormatarQuantidade(2, false), QStringLiteral("2"));
    EXPECT_EQ(r.FormatarQuantidade(2, true), QStringLiteral("2,00"));
    EXPECT_EQ(r.FormatarQuantidade(1234.5, false), QStringLiteral("1.234,50"));
    EXPECT_EQ(r.FormatarQuantidade(1500, false), QStringLiteral("1500"));
    EXPECT_EQ(r.FormatarValorUnitario(3), QStringLiteral("3,00"));
    // A unit value with more decimals than the format shows is the document's, not another price.
    EXPECT_EQ(r.FormatarValorUnitario(9.999), QStringLiteral("9,999"));
    EXPECT_EQ(r.FormatarValorUnitario(9.99), QStringLiteral("9,99"));

    r.CasasDecimais().setqCom(0);
    r.CasasDecimais().setvUnCom(4);
    // Fewer decimals than the quantity was sold with never round it away: the line must multiply out.
    EXPECT_EQ(r.FormatarQuantidade(2.4, false), QStringLiteral("2,4"));
    r.CasasDecimais().setqCom(2);
    EXPECT_EQ(r.FormatarQuantidade(0.456, false), QStringLiteral("0,456"));
    EXPECT_EQ(r.FormatarQuantidade(0.4567, false), QStringLiteral("0,4567"));
    EXPECT_EQ(r.FormatarQuantidade(0.45, false), QStringLiteral("0,45"));
    EXPECT_EQ(r.FormatarQuantidade(1.5, true), QStringLiteral("1,50"));
    r.CasasDecimais().setqCom(0);
    EXPECT_EQ(r.FormatarValorUnitario(1234.56789), QStringLiteral("1.234,5679"));

    r.CasasDecimais().Formato = TDetFormato::tdetMascara;
    r.CasasDecimais().MaskqCom = QStringLiteral("###,###,###,##0.0000");
    r.CasasDecimais().MaskvUnCom = QStringLiteral("#0.00");
    r.CasasDecimais().MaskAliquota = QStringLiteral("0.0");
    EXPECT_EQ(r.FormatarQuantidade(1234.5, false), QStringLiteral("1.234,5000"));
    EXPECT_EQ(r.FormatarQuantidade(3, false), QStringLiteral("3")) << "a whole quantity needs no mask";
    EXPECT_EQ(r.FormatarValorUnitario(0), QStringLiteral("0,00"));
    EXPECT_EQ(r.FormatarValorUnitario(9.999), QStringLiteral("9,999"));
    EXPECT_EQ(r.FormatarAliquota(18), QStringLiteral("18,0"));
    r.CasasDecimais().MaskqCom = QStringLiteral(",0.0");
    EXPECT_EQ(r.FormatarQuantidade(0.456, false), QStringLiteral("0,456"));
    EXPECT_EQ(r.FormatarQuantidade(0.5, false), QStringLiteral("0,5"));
}

TEST_F(ReportTest, BasePrintOperationsRaiseWithTheClassName)
{
    DANFeAnotador r;
    QBuffer buffer;
    const struct { const char* operacao; std::function<void()> chamada; } casos[] = {
        {"ImprimirDANFEResumido", [&] { r.ImprimirDANFEResumido(); }},
        {"ImprimirDANFEPDF", [&] { r.ImprimirDANFEPDF(); }},
        {"ImprimirDANFEPDF", [&] { r.ImprimirDANFEPDF(buffer); }},
        {"ImprimirEVENTO", [&] { r.ImprimirEVENTO(); }},
        {"ImprimirEVENTOPDF", [&] { r.ImprimirEVENTOPDF(buffer); }},
        {"ImprimirINUTILIZACAOPDF", [&] { r.ImprimirINUTILIZACAOPDF(); }},
        {"ImprimirCupomVerde", [&] { r.ImprimirCupomVerde(QStringLiteral("qr"), QStringLiteral("rodapé")); }},
    };
    for (const auto& k : casos)
        EXPECT_EQ(erroDe(k.chamada), QString::fromLatin1(k.operacao) + QStringLiteral(" não implementado em: DANFeAnotador"));
    TFiscalDFeDANFeReport base;
    EXPECT_EQ(erroDe([&] { base.ImprimirDANFE(); }),
              QStringLiteral("ImprimirDANFE não implementado em: TFiscalDFeDANFeReport"));
}

TEST_F(ReportTest, CancelledPrintClearsTheFlagAlsoOnFailure)
{
    DANFeAnotador r;
    TNFe nfe;
    r.ImprimirDANFECancelado(&nfe);
    EXPECT_TRUE(r.canceladaAoImprimir);
    EXPECT_EQ(r.documento, &nfe);
    EXPECT_FALSE(r.Cancelada);

    r.falhar = true;
    EXPECT_THROW(r.ImprimirDANFECancelado(), std::runtime_error);
    EXPECT_TRUE(r.canceladaAoImprimir);
    EXPECT_FALSE(r.Cancelada);
}

TEST_F(ReportTest, LinkWithTheComponent)
{
    auto r = std::make_unique<DANFeAnotador>();
    EXPECT_EQ(r->CaractereQuebraDeLinha(), QStringLiteral("|"));

    TFiscalNFe segundo;
    {
        TFiscalNFe primeiro;
        primeiro.Configuracoes().WebServices().QuebradeLinha = QStringLiteral(";");
        r->setFiscalNFe(&primeiro);
        EXPECT_EQ(primeiro.DANFE(), r.get());
        EXPECT_EQ(r->CaractereQuebraDeLinha(), QStringLiteral(";"));

        segundo.setDANFE(r.get()); // linking from the component's side
        EXPECT_EQ(r->FiscalNFe(), &segundo);
        EXPECT_EQ(primeiro.DANFE(), nullptr);

        r->setFiscalNFe(&primeiro);
        EXPECT_EQ(segundo.DANFE(), nullptr);
    } // the linked component is destroyed
    EXPECT_EQ(r->FiscalNFe(), nullptr);
    EXPECT_EQ(r->CaractereQuebraDeLinha(), QStringLiteral("|"));
    r->UsaSeparadorPathPDF = true;
    EXPECT_EQ(r->PathPDF(), home.path() + QStringLiteral("/pdf/"));

    segundo.setDANFE(r.get());
    r.reset(); // the printout is destroyed: the component is never called on it
    EXPECT_EQ(segundo.DANFE(), nullptr);
}

TEST_F(ReportTest, PerDocumentFolderFollowsTheComponentsFileSettings)
{
    TFiscalNFe componente;
    TArquivosConfNFe& arquivos = componente.Configuracoes().Arquivos();
    arquivos.SepararPorCNPJ = true;
    arquivos.AdicionarLiteral = true;
    TFiscalDFeDANFeReport r;
    r.setFiscalNFe(&componente);
    r.UsaSeparadorPathPDF = true;
    r.setPathPDF(home.path() + QStringLiteral("/danfes"));
    EXPECT_EQ(r.PathPDF().toStdString(), (home.path() + QStringLiteral("/danfes/")).toStdString()) << "no documents: the folder as stored";

    for (const auto& [cnpj, modelo] : {std::pair{"11222333000181", 65}, std::pair{"44555666000172", 55}}) {
        TNFe& nfe = componente.NotasFiscais().Add().NFe();
        nfe.Emit.CNPJCPF = QString::fromLatin1(cnpj);
        nfe.Ide.modelo = modelo;
    }
    const struct { int indice; const char* pasta; } casos[] = {
        {0, "/danfes/11222333000181/NFCe/"},
        {1, "/danfes/44555666000172/NFe/"},
    };
    for (const auto& k : casos) {
        r.IndexImpressaoIndividual = k.indice;
        EXPECT_EQ(r.PathPDF().toStdString(), (home.path() + QString::fromLatin1(k.pasta)).toStdString());
    }
}

TEST_F(ReportTest, ItemValues)
{
    TNFe nfe;
    TProd& prod = nfe.Det.New().Prod;
    prod.vProd = Currency::fromInteger(100);
    prod.vFrete = Currency::fromInteger(5);
    prod.vSeg = Currency::fromInteger(2);
    prod.vOutro = Currency::fromInteger(3);
    prod.vDesc = Currency::fromInteger(10);
    nfe.Det[0].Imposto.ICMS.vICMSDeson = Currency::fromInteger(4);
    nfe.Total.ICMSTot.vDesc = Currency::fromInteger(10);
    nfe.Total.ICMSTot.vICMSDeson = Currency::fromInteger(4);

    using V = TValorLiquido;
    TFiscalDFeDANFeReport r;
    const struct { TValoresLiquidos flags; int item; double liquido; } casos[] = {
        {{V::TVLFrete}, 0, 107},
        {{V::TVLSeguros}, 0, 107},
        {{V::TVLDesconto}, 0, 90},
        {{V::TVLOutros}, 0, 103},
        {{}, 0, 100},
        {{V::TVLFrete}, 1, 0}, // an index equal to the item count
        {{V::TVLFrete}, -1, 0},
    };
    for (const auto& k : casos)
        EXPECT_DOUBLE_EQ(r.CalcularValorLiquidoItem(nfe, k.item, k.flags), k.liquido) << k.item;
    EXPECT_DOUBLE_EQ(r.CalcularValorLiquidoItem(nfe, 0), 100);
    EXPECT_DOUBLE_EQ(r.CalcularValorDescontoItem(nfe, 0), 10);
    EXPECT_DOUBLE_EQ(r.CalcularValorDescontoTotal(nfe), 10);

    r.ExibeICMSDesoneradoComoDesconto = true;
    EXPECT_DOUBLE_EQ(r.CalcularValorDescontoItem(nfe, 0), 14);
    EXPECT_DOUBLE_EQ(r.CalcularValorDescontoTotal(nfe), 14);
    EXPECT_DOUBLE_EQ(r.CalcularValorLiquidoItem(nfe, 0), 96);
    EXPECT_DOUBLE_EQ(r.CalcularValorDescontoItem(nfe, 1), 0);
}

} // namespace
} // namespace tolv::fiscal
