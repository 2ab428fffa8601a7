// The point of sale's step before sending an NFC-e: the document list signs a 30-item NFC-e (first
// generation, certificate check, XMLDSig signature, QR code and consultation address, second
// generation) and validates it against the layout's schema.
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"

#include "PfxBench.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tolv::fiscal;

namespace {

void BM_AssinarEValidarNFCeDaLista(benchmark::State& state)
{
    QTemporaryDir base;
    qputenv("TOLV_HOME", base.path().toUtf8());
    const QString schemas = base.filePath(QStringLiteral("Schemas/NFe"));
    InstalarSchemasNFe(schemas);

    TFiscalNFe nfe;
    TConfiguracoesNFe& cfg = nfe.Configuracoes();
    cfg.Geral().setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    cfg.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    cfg.Certificados().setDadosPFX(PfxDeBench());
    cfg.Certificados().setSenha("bench");
    cfg.Geral().setModeloDF(TnfModeloDF::moNFCe);
    cfg.Geral().setIdCSC(QStringLiteral("000001"));
    cfg.Geral().setCSC(QStringLiteral("CSCTESTE0123456789ABCDEF01234567"));
    cfg.WebServices().TimeZoneConf = {tolv::toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")};
    cfg.Arquivos().setPathSchemas(schemas);
    cfg.Arquivos().Salvar = false;

    // The writer's NFC-e with its item repeated up to the wanted count.
    QFile fonte(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfce65-minima.xml"));
    fonte.open(QIODevice::ReadOnly);
    NotaFiscal& nota = nfe.NotasFiscais().Add();
    nota.LerXML(QString::fromUtf8(fonte.readAll()));
    const int itens = static_cast<int>(state.range(0));
    const TDetCollectionItem modelo = nota.NFe().Det[0];
    for (int i = 2; i <= itens; ++i) {
        TDetCollectionItem& item = nota.NFe().Det.New();
        item = modelo;
        item.Prod.nItem = i;
    }

    try {
        nota.Assinar();
        nota.Validar();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        nota.Assinar();
        nota.Validar();
    }
    state.counters["itens"] = itens;
    state.counters["bytes"] = static_cast<double>(nota.XMLOriginal().size());
}
BENCHMARK(BM_AssinarEValidarNFCeDaLista)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace
