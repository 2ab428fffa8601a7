// The DANFE of an NF-e as PDF on A4 portrait: of a 10-item sale, printed right after issuing, and
// of a 500-item one that runs over many pages; on the report engine and drawn in millimetres (the
// PDF the e-mail path writes after issuing).
#include "AplicacaoTelas.h"
#include "bench/NFeBenchDocumento.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/printing/fpdf/FiscalNFeDANFeFPDF.h"

#include <QBuffer>
#include <QDir>
#include <benchmark/benchmark.h>

namespace {

// Times the making of A4 DANFE PDFs by two generators from the same kind of note. notaDe turns a
// filled NFC-e into an NF-e of the size asked. danfeParaPdf renders it into memory, while the FPDF
// benchmark writes a file under the temporary folder, so its times include the disk work.
tolv::fiscal::TNFe notaDe(int itens)
{
    using namespace tolv::fiscal;
    TNFe nfe;
    tolv::bench::PreencherNFCe(nfe, itens);
    // PreencherNFCe fills the note as an NFC-e, so the model is replaced after it. The key below
    // agrees: its 21st and 22nd digits are 55.
    nfe.Ide.modelo = 55;
    nfe.Ide.tpImp = TFiscalTipoImpressao::tiRetrato;
    nfe.infNFe.ID = QStringLiteral("NFe35250311222333000181550010000001231102030406");
    nfe.Dest.CNPJCPF = QStringLiteral("12345678909");
    nfe.Dest.xNome = QStringLiteral("CLIENTE DE TESTE");
    nfe.Dest.EnderDest.xLgr = QStringLiteral("AVENIDA PAULISTA");
    nfe.Dest.EnderDest.nro = QStringLiteral("1000");
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = tolv::core::Currency::fromInteger(150);
    // The total and the payment stay at 150 whatever the item count, so the 10-item and 500-item
    // notes differ in their items and not in these figures.
    nfe.Total.ICMSTot.vNF = tolv::core::Currency::fromInteger(150);
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = QStringLiteral("135250000012345");
    return nfe;
}

void danfeParaPdf(benchmark::State& state, int itens)
{
    tolv::bench::garantirAplicacao();
    const tolv::fiscal::TNFe nfe = notaDe(itens);
    tolv::fiscal::TFiscalNFeDANFeRL danfe;
    danfe.MostraPreview = false;
    for (auto _ : state) {
        // A new buffer for each pass starts empty, so the size read below is that of one PDF and
        // memory does not grow over the passes.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        danfe.ImprimirDANFEPDF(pdf, &nfe);
        benchmark::DoNotOptimize(pdf.data().size());
    }
}

void BM_DANFeRetrato10ItensParaPdf(benchmark::State& state)
{
    danfeParaPdf(state, 10);
}
BENCHMARK(BM_DANFeRetrato10ItensParaPdf)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DANFeRetrato500ItensParaPdf(benchmark::State& state)
{
    danfeParaPdf(state, 500);
}
// Three passes are fixed here against twenty for the short note, which keeps the run of the
// many-page document bounded.
BENCHMARK(BM_DANFeRetrato500ItensParaPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DANFeFPDF500ItensParaArquivo(benchmark::State& state)
{
    tolv::bench::garantirAplicacao();
    const tolv::fiscal::TNFe nfe = notaDe(500);
    tolv::fiscal::TFiscalNFeDANFeFPDF danfe;
    danfe.MostraStatus = false;
    danfe.setPathPDF(QDir::tempPath() + QStringLiteral("/tolv-bench-fpdf"));
    for (auto _ : state) {
        danfe.ImprimirDANFEPDF(&nfe);
        benchmark::DoNotOptimize(danfe.ArquivoPDF());
    }
    // Runs after the timed loop, so the deletion is not measured. It removes the whole folder and
    // must name the same path as setPathPDF above.
    QDir(QDir::tempPath() + QStringLiteral("/tolv-bench-fpdf")).removeRecursively();
}
BENCHMARK(BM_DANFeFPDF500ItensParaArquivo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
