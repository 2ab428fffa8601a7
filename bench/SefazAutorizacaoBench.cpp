// The point of sale's send of one NFC-e once it is signed and validated: TWebServices::Envia of a
// 50-item NFC-e against a SEFAZ on 127.0.0.1 that answers at once (authorised): the enviNFe batch,
// the SOAP envelope, a new TLS connection with the client certificate, the answer read, the
// protocol put into the document and its nfeProc built and written.
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "support/FakeSefaz.h"
#include "support/TestPki.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tolv::fiscal;
using tolv::test::TestPki;

namespace {

void Gravar(const QString& caminho, const QByteArray& bytes)
{
    // Opening a file for writing creates the file but not its folders. Existing content is
    // replaced, and the file is closed on return, so whoever reads it next finds all the bytes.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile arquivo(caminho);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write(bytes);
}

void BM_EnviaNFCeAutorizada(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the server and the component that use
    // files in it. TOLV_HOME is set before either exists, so paths resolved from it fall in this
    // folder.
    QTemporaryDir base;
    qputenv("TOLV_HOME", base.path().toUtf8());
    Gravar(base.filePath(QStringLiteral("Certificados/CA/ac-testes.pem")), TestPki::get().caPem());
    const QString schemas = base.filePath(QStringLiteral("Schemas/NFe"));
    InstalarSchemasNFe(schemas);
    tolv::test::FakeSefaz sefaz;

    TFiscalNFe nfe;
    TConfiguracoesNFe& cfg = nfe.Configuracoes();
    cfg.Geral().setSSLLib(TSSLLib::libOpenSSL);
    cfg.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    cfg.Certificados().setDadosPFX(TestPki::get().pfx(TestPki::Titular::Empresa));
    cfg.Certificados().setSenha(TestPki::senhaA1());
    cfg.Geral().setModeloDF(TnfModeloDF::moNFCe);
    cfg.Geral().setIdCSC(QStringLiteral("000001"));
    cfg.Geral().setCSC(QStringLiteral("CSCTESTE0123456789ABCDEF01234567"));
    cfg.WebServices().setUF(QStringLiteral("SP"));
    cfg.WebServices().Ambiente = TFiscalTipoAmbiente::taHomologacao;
    // A fixed offset keeps the document's times independent of the time zone of the machine.
    cfg.WebServices().TimeZoneConf = {tolv::toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")};
    cfg.Arquivos().setPathSchemas(schemas);
    cfg.Geral().Salvar = false;
    // The section name follows the settings above: NFC-e, state SP, homologation (H). Changing the
    // model, the state or the environment means changing it too. The address is the running
    // server's, so the file can only be written once `sefaz` exists, and it must be in place
    // before LerParamsIni reads it.
    Gravar(cfg.Arquivos().IniServicos(),
           "[NFCe_SP_H]\nNFeAutorizacao_4.00=" + sefaz.url("/NFeAutorizacao4").toUtf8() +
               "\nURL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"
               "\nURL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n");
    nfe.LerParamsIni(false);

    // The writer's NFC-e with its item repeated up to the wanted count.
    QFile fonte(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfce65-minima.xml"));
    fonte.open(QIODevice::ReadOnly);
    NotaFiscal& nota = nfe.NotasFiscais().Add();
    nota.LerXML(QString::fromUtf8(fonte.readAll()));
    const int itens = static_cast<int>(state.range(0));
    // A copy, not a reference, because the collection it comes from grows in the loop below.
    const TDetCollectionItem modelo = nota.NFe().Det[0];
    // The fixture's own item is number 1, so 50 wanted items mean 49 copies, numbered 2 to 50. The
    // number is set after the assignment, which would otherwise leave the model's number in each
    // copy.
    for (int i = 2; i <= itens; ++i) {
        TDetCollectionItem& item = nota.NFe().Det.New();
        item = modelo;
        item.Prod.nItem = i;
    }
    try {
        // Signed before the answer is prepared, because the answer quotes the document's key and
        // the digest of its signature.
        nota.Assinar();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The key and digest are copied into the text here, once, and the same answer serves every
    // round. Signing again or changing the document after this point would leave the protocol
    // referring to another digest. Status 104 is for the batch, 100 for the document inside it.
    sefaz.responder("/NFeAutorizacao4",
                    {200, tolv::test::envelopeResposta(
                              "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"
                              "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                              "<verAplic>SP_NFCE</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                              "<dhRecbto>2025-03-10T14:30:05-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                              "<verAplic>SP_NFCE</verAplic><chNFe>" + nota.NumID().toLatin1() +
                              "</chNFe><dhRecbto>2025-03-10T14:30:05-03:00</dhRecbto><nProt>135250000000017</nProt>"
                              "<digVal>" + nota.NFe().signature.DigestValue.toLatin1() +
                              "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
                              "</retEnviNFe></nfeResultMsg>")});

    // Every round sends the same signed document, so neither building nor signing it is timed.
    for (auto _ : state) {
        try {
            nfe.WebServices().Envia(QStringLiteral("1"), true);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["itens"] = itens;
    // Taken after the loop, so it is the size of the text as the last send left it.
    state.counters["bytes"] = static_cast<double>(nota.XMLOriginal().size());
}
// The argument is the number of items. With no fixed iteration count the library may call the
// function several times while choosing one, and each call repeats the whole setup in a new
// folder.
BENCHMARK(BM_EnviaNFCeAutorizada)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
