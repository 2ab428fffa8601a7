// The tagged DANFCe of a 100-item NFC-e for the receipt printer: it is built right after the
// authorisation while the customer waits. The printer's translation into its commands is not
// measured here (DevicesBench).
#include "AplicacaoTelas.h"
#include "bench/NFeBenchDocumento.h"
#include "fiscal/printing/escpos/FiscalNFeDANFeESCPOS.h"
#include "platform/devices/FiscalPosPrinter.h"

#include <benchmark/benchmark.h>

namespace {

// Times the building of one receipt's tagged lines, apart from any conversion to printer bytes.
// vendaDe100Itens fills a complete authorised sale once, before the timer runs. The benchmark then
// links a DANFCe object to a printer object, and each pass empties the printer's buffer and lays
// the same sale out into it again.
tolv::fiscal::TNFe vendaDe100Itens()
{
    using namespace tolv::fiscal;
    TNFe nfe;
    tolv::bench::PreencherNFCe(nfe, 100);
    nfe.infNFe.ID = QStringLiteral("NFe35250311222333000181650010000001231102030406");
    // New() hands back a reference to an item held by nfe.pag, so the payment is filled in place
    // and needs no adding afterwards.
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = tolv::core::Currency::fromInteger(300);
    nfe.Total.ICMSTot.vProd = tolv::core::Currency::fromInteger(300);
    nfe.Total.ICMSTot.vDesc = tolv::core::Currency::fromInteger(5);
    // The totals agree with each other: 300 of products less 5 of discount gives 295. The payment
    // of 300 is therefore 5 above the amount due.
    nfe.Total.ICMSTot.vNF = tolv::core::Currency::fromInteger(295);
    nfe.procNFe.nProt = QStringLiteral("135250000012345");
    // Copies the issue date that PreencherNFCe has to have set, so this must stay after that call.
    nfe.procNFe.dhRecbto = nfe.Ide.dEmi;
    // The 44 digits after "p=" are those of infNFe.ID without its "NFe" prefix; change both
    // together.
    nfe.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                           "35250311222333000181650010000001231102030406|2|2|1|"
                                           "3C4B1D0F62A1B9E1A0F5B4C3D2E1F00A1B2C3D4E");
    nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    return nfe;
}

void BM_DANFCeESCPOSTags100Itens(benchmark::State& state)
{
    tolv::bench::garantirAplicacao();
    const tolv::fiscal::TNFe nfe = vendaDe100Itens();
    // Declared before danfce, which is given its address, so the printer is destroyed after the
    // object that points to it.
    tolv::devices::TFiscalPosPrinter impressora;
    impressora.SetColunasFonteNormal(48);
    tolv::fiscal::TFiscalNFeDANFeESCPOS danfce;
    danfce.setPosPrinter(&impressora);
    danfce.ImprimeQRCodeLateral = true;
    for (auto _ : state) {
        impressora.Buffer().clear();
        danfce.MontarDANFCe(nfe);
        benchmark::DoNotOptimize(impressora.Buffer().size());
    }
}
BENCHMARK(BM_DANFCeESCPOSTags100Itens)->Unit(benchmark::kMillisecond);

} // namespace
