// The DANFCe of a 50-item NFC-e as PDF, on the 80 mm roll and on A4: the e-mail after a sale waits for it.
#include "AplicacaoTelas.h"
#include "bench/NFeBenchDocumento.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortesA4.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

// Takes the items from PreencherNFCe and adds what is set here by hand: key, payment, totals and
// QR code. The amounts are constants, so they do not follow a change in the number of items.
tolv::fiscal::TNFe vendaDe50Itens()
{
    using namespace tolv::fiscal;
    TNFe nfe;
    tolv::bench::PreencherNFCe(nfe, 50);
    // The prefix NFe followed by the 44-digit access key. The QR code address below carries the
    // same key, so the two have to be changed together.
    nfe.infNFe.ID = QStringLiteral("NFe35250311222333000181650010000001231102030406");
    // New adds the payment to the document and returns a reference to it, so the lines below fill
    // it in place.
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = tolv::core::Currency::fromInteger(150);
    nfe.Total.ICMSTot.vProd = tolv::core::Currency::fromInteger(150);
    nfe.Total.ICMSTot.vNF = tolv::core::Currency::fromInteger(145);
    nfe.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                           "35250311222333000181650010000001231102030406|2|2|1|"
                                           "3C4B1D0F62A1B9E1A0F5B4C3D2E1F00A1B2C3D4E");
    nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    return nfe;
}

void BM_DANFCeBobinaParaPdf(benchmark::State& state)
{
    // Qt needs an application object before it can lay out text with fonts, so this comes before
    // any printing.
    tolv::bench::garantirAplicacao();
    const tolv::fiscal::TNFe nfe = vendaDe50Itens();
    tolv::fiscal::TFiscalNFeDANFCeFortes danfce;
    for (auto _ : state) {
        // A new buffer each round means the PDF starts from empty, and writing to memory keeps
        // disk time out of the result.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        danfce.ImprimirDANFEPDF(pdf, &nfe);
        benchmark::DoNotOptimize(pdf.data().size());
    }
}
BENCHMARK(BM_DANFCeBobinaParaPdf)->Unit(benchmark::kMillisecond)->Iterations(20);

// Same document and same number of rounds as the roll benchmark, so the two results can be
// compared directly; only the printing class differs.
void BM_DANFCeA4ParaPdf(benchmark::State& state)
{
    tolv::bench::garantirAplicacao();
    const tolv::fiscal::TNFe nfe = vendaDe50Itens();
    tolv::fiscal::TFiscalNFeDANFCeFortesA4 danfce;
    for (auto _ : state) {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        danfce.ImprimirDANFEPDF(pdf, &nfe);
        benchmark::DoNotOptimize(pdf.data().size());
    }
}
BENCHMARK(BM_DANFCeA4ParaPdf)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
