// Reading NF-e XML into the document model, reported per document (the iteration time) and per
// item (the "por_item" counter), each size beside its floor: libxml2 alone parsing the same text.
//  - BM_LerNFe: documents of 1, 50 and 500 items built from the supplier fixture (items with
//    ICMS-ST, IPI, PIS, COFINS and IBS/CBS);
//  - BM_LerNFCe: the NFC-e the writer benchmark writes, of 1, 4, 50 and 500 items.
#include "bench/NFeBenchDocumento.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "platform/toolkit/FusoHorario.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace tolv::fiscal;

namespace {

QString Fixture()
{
    QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/nfe-fornecedor-icms-st.xml"));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(arquivo.readAll());
}

// The supplier document with its first item repeated `itens` times in place of its items.
QString DocumentoFornecedor(int itens)
{
    const QString base = Fixture();
    const qsizetype inicio = base.indexOf(QStringLiteral("<det nItem=\"1\">"));
    const qsizetype fimPrimeiro = base.indexOf(QStringLiteral("</det>"), inicio) + 6;
    const qsizetype fimItens = base.lastIndexOf(QStringLiteral("</det>")) + 6;
    if (inicio < 0 || fimPrimeiro < 6 || fimItens < 6)
        return QString();
    const QString item = base.mid(inicio, fimPrimeiro - inicio);
    QString itensXml;
    itensXml.reserve(item.size() * itens);
    for (int i = 1; i <= itens; ++i)
        itensXml += QString(item).replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
    return base.left(inicio) + itensXml + base.mid(fimItens);
}

// The NFC-e of the writer benchmark, as the writer writes it.
QString DocumentoNFCe(int itens)
{
    tolv::toolkit::DefinirFusoHorarioGlobal({tolv::toolkit::ModoFusoHorario::tzUF, {}});
    TNFe nfe;
    tolv::bench::PreencherNFCe(nfe, itens);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    tolv::toolkit::DefinirFusoHorarioGlobal({});
    return writer.Document()->Xml();
}

void PorItem(benchmark::State& state, int itens)
{
    state.counters["por_item"] =
        benchmark::Counter(itens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Ler(benchmark::State& state, const QString& xml, int itens)
{
    if (xml.isEmpty()) {
        state.SkipWithError("fixture not found");
        return;
    }
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(xml);
    for (auto _ : state) {
        leitor.LerXml();
        benchmark::DoNotOptimize(nfe.Det.Count());
    }
    if (nfe.Det.Count() != itens)
        state.SkipWithError("wrong item count");
    PorItem(state, itens);
}

// The floor: libxml2 alone parsing the same text (as UTF-8 bytes) into a tree and freeing it.
void Piso(benchmark::State& state, const QString& xml, int itens)
{
    if (xml.isEmpty()) {
        state.SkipWithError("fixture not found");
        return;
    }
    const QByteArray bytes = xml.toUtf8();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NODICT);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    PorItem(state, itens);
}

void BM_LerNFe(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    Ler(state, DocumentoFornecedor(itens), itens);
}
BENCHMARK(BM_LerNFe)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_LerNFe_PisoLibxml2(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    Piso(state, DocumentoFornecedor(itens), itens);
}
BENCHMARK(BM_LerNFe_PisoLibxml2)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_LerNFCe(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    Ler(state, DocumentoNFCe(itens), itens);
}
BENCHMARK(BM_LerNFCe)->Arg(1)->Arg(4)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_LerNFCe_PisoLibxml2(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    Piso(state, DocumentoNFCe(itens), itens);
}
BENCHMARK(BM_LerNFCe_PisoLibxml2)->Arg(1)->Arg(4)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
