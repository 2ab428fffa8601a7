// Reading NF-e XML into the document model: documents of 1, 50 and 500 items built from the
// supplier fixture (items with ICMS-ST, IPI, PIS, COFINS and IBS/CBS). Reported per document (the
// iteration time) and per item (the "por_item" counter).
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace tolv::fiscal;

namespace {

QString Fixture()
{
    QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/nfe-fornecedor-icms-st.xml"));
    arquivo.open(QIODevice::ReadOnly);
    return QString::fromUtf8(arquivo.readAll());
}

// The supplier document with its first item repeated `itens` times in place of its items.
QString Documento(int itens)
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

void BM_LerNFe(benchmark::State& state)
{
    const int itens = static_cast<int>(state.range(0));
    const QString xml = Documento(itens);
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
    state.counters["por_item"] =
        benchmark::Counter(itens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_LerNFe)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
