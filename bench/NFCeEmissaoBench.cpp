// The point of sale's step before sending an NFC-e: the document list signs a 30-item NFC-e (first
// generation, certificate check, XMLDSig signature, QR code and consultation address, second
// generation) and validates it against the layout's schema.
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tolv::fiscal;

namespace {

// An A1-like PKCS#12: RSA-2048 key and a self-signed certificate of the emitter's CNPJ.
QByteArray PfxEmitente()
{
    static const QByteArray pfx = [] {
        EVP_PKEY* chave = EVP_RSA_gen(2048);
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 2);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 86400);
        X509_NAME* nome = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("LOJA EXEMPLO LTDA:11222333000181"), -1, -1, 0);
        X509_set_issuer_name(cert, nome);
        X509_set_pubkey(cert, chave);
        X509_sign(cert, chave, EVP_sha256());
        PKCS12* p12 = PKCS12_create("bench", "emitente", chave, cert, nullptr, 0, 0, 0, 0, 0);
        unsigned char* der = nullptr;
        const int tamanho = i2d_PKCS12(p12, &der);
        QByteArray bytes(reinterpret_cast<const char*>(der), tamanho);
        OPENSSL_free(der);
        PKCS12_free(p12);
        X509_free(cert);
        EVP_PKEY_free(chave);
        return bytes;
    }();
    return pfx;
}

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
    cfg.Certificados().setDadosPFX(PfxEmitente());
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
