// Writing an NF-e: an NFC-e of 1, 4, 50 and 500 items built from the model and serialised, the
// time per document and per item. The cost per item must stay flat as the item count grows.
// Beside each size, the floor: libxml2 alone serialising the same tree (xmlDocDumpMemory).
#include "bench/NFeBenchDocumento.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "platform/toolkit/FusoHorario.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace tolv::fiscal;

namespace {

void PorItem(benchmark::State& state, int itens)
{
    state.counters["itens"] = itens;
    // seconds per item (shown in µs by the console reporter)
    state.counters["por_item"] =
        benchmark::Counter(itens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

QByteArray XmlGerado(int itens)
{
    tolv::toolkit::DefinirFusoHorarioGlobal({tolv::toolkit::ModoFusoHorario::tzUF, {}});
    TNFe nfe;
    tolv::bench::PreencherNFCe(nfe, itens);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    tolv::toolkit::DefinirFusoHorarioGlobal({});
    return writer.Document()->Xml().toUtf8();
}

void BM_GerarXmlNFe(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    tolv::toolkit::DefinirFusoHorarioGlobal({tolv::toolkit::ModoFusoHorario::tzUF, {}});
    TNFe nfe;
    tolv::bench::PreencherNFCe(nfe, itens);
    TNFeXmlWriter writer(nfe);
    for (auto _ : state) {
        writer.GerarXml();
        benchmark::DoNotOptimize(writer.Document()->Xml());
    }
    tolv::toolkit::DefinirFusoHorarioGlobal({});
    PorItem(state, itens);
}
BENCHMARK(BM_GerarXmlNFe)->Arg(1)->Arg(4)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// The floor: the same document's tree serialised by libxml2 alone.
void BM_GerarXmlNFe_PisoLibxml2(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    const QByteArray xml = XmlGerado(itens);
    xmlDocPtr doc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NODICT);
    if (!doc) {
        state.SkipWithError("document not parsed");
        return;
    }
    for (auto _ : state) {
        xmlChar* texto = nullptr;
        int tamanho = 0;
        xmlDocDumpMemory(doc, &texto, &tamanho);
        benchmark::DoNotOptimize(texto);
        xmlFree(texto);
    }
    xmlFreeDoc(doc);
    PorItem(state, itens);
}
BENCHMARK(BM_GerarXmlNFe_PisoLibxml2)->Arg(1)->Arg(4)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
