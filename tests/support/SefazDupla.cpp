// The remembering SEFAZ double on its own, for a person to point the program at: it serves São
// Paulo homologation's NF-e and NFC-e (authorisation, receipt, protocol query, service status,
// events such as a cancellation, registered 135, and the voiding of numbers, homologated 102 and
// remembered: a document of a voided number is then refused 206) on 127.0.0.1 at the given port
// until it is killed. With a folder, it first writes there what the
// program needs to reach it: the services file (FiscalNFeServicos.ini, for the base folder), the
// test CA that signed its server certificate (for <base>/Certificados/CA) and an A1 certificate of
// the company 11222333000181 (empresa-a1.pfx, password "senha-A1") that it accepts as a client.
// These certificates are made anew at every start: after a restart of the double, copy the three
// files again and restart the program (it keeps the certificate it loaded).
//
//   sefaz_dupla <port> [folder]
#include "support/EventosSefaz.h"
#include "support/FakeSefaz.h"
#include "support/RespostasSefaz.h"
#include "support/SefazQueLembra.h"
#include "support/TestPki.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using tolv::test::FakeSefaz;

constexpr const char* kPrefixos[] = {"/NFe_SP_H", "/NFCe_SP_H"};

// Service in operation, for any state or model.
FakeSefaz::Resposta StatusEmOperacao(const tolv::net::test::SeenRequest&)
{
    const QByteArray agora = QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate).toLatin1();
    return {200, tolv::test::envelopeResposta(
                     "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ " +
                     tolv::test::kNsNFe + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                     "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>" + agora +
                     "</dhRecbto><tMed>1</tMed></retConsStatServ></nfeResultMsg>")};
}

QByteArray Tag(const QByteArray& corpo, const char* nome)
{
    const QByteArray abre = '<' + QByteArray(nome) + '>';
    const qsizetype inicio = corpo.indexOf(abre);
    if (inicio < 0)
        return {};
    const qsizetype fim = corpo.indexOf("</" + QByteArray(nome) + '>', inicio);
    return fim < 0 ? QByteArray() : corpo.mid(inicio + abre.size(), fim - inicio - abre.size());
}

// The voiding of a range: homologated (102) and remembered by the documents' service.
FakeSefaz::Resposta Inutilizar(const tolv::net::test::SeenRequest& pedido, tolv::test::SefazQueLembra& lembra)
{
    const QByteArray& c = pedido.body;
    lembra.inutilizar(Tag(c, "mod").toInt(), Tag(c, "serie").toInt(), Tag(c, "nNFIni").toInt(), Tag(c, "nNFFin").toInt());
    const QByteArray agora = QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate).toLatin1();
    return {200, tolv::test::envelopeResposta(
                     "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4\"><retInutNFe " +
                     tolv::test::kNsNFe + " versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                     "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>" +
                     Tag(c, "ano") + "</ano><CNPJ>" + Tag(c, "CNPJ") + "</CNPJ><mod>" + Tag(c, "mod") + "</mod><serie>" +
                     Tag(c, "serie") + "</serie><nNFIni>" + Tag(c, "nNFIni") + "</nNFIni><nNFFin>" + Tag(c, "nNFFin") +
                     "</nNFFin><dhRecbto>" + agora + "</dhRecbto><nProt>135260000000900</nProt></infInut></retInutNFe>"
                     "</nfeResultMsg>")};
}

bool Gravar(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool GravarArquivos(const QString& pasta, const FakeSefaz& sefaz)
{
    QByteArray servicos;
    for (const char* prefixo : kPrefixos) {
        servicos += '[' + QByteArray(prefixo + 1) + "]\n";
        for (const char* servico : {"NfeStatusServico", "NFeAutorizacao", "NFeRetAutorizacao", "NfeConsultaProtocolo",
                                    "RecepcaoEvento", "NfeInutilizacao"})
            servicos += servico + QByteArray("_4.00=") + sefaz.url(prefixo + ('/' + QByteArray(servico))).toUtf8() + '\n';
        if (QByteArray(prefixo) == "/NFCe_SP_H")
            servicos += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                        "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
        servicos += '\n';
    }
    const tolv::test::TestPki& pki = tolv::test::TestPki::get();
    const QDir dir(pasta);
    return QDir().mkpath(pasta) && Gravar(dir.filePath(QStringLiteral("FiscalNFeServicos.ini")), servicos) &&
           Gravar(dir.filePath(QStringLiteral("ac-testes.pem")), pki.caPem()) &&
           Gravar(dir.filePath(QStringLiteral("empresa-a1.pfx")), pki.pfx(tolv::test::TestPki::Titular::Empresa));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const int porta = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt(&ok) : 0;
    if (!ok || porta <= 0 || porta > 65535 || argc > 3) {
        std::fprintf(stderr, "uso: sefaz_dupla <porta> [pasta]\n");
        return 2;
    }
    FakeSefaz sefaz(porta, INT_MAX);
    std::vector<std::unique_ptr<tolv::test::SefazQueLembra>> lembram;
    std::vector<std::unique_ptr<tolv::test::EventosSefaz>> eventos;
    for (const char* prefixo : kPrefixos) {
        lembram.push_back(std::make_unique<tolv::test::SefazQueLembra>(sefaz, prefixo));
        tolv::test::SefazQueLembra& lembra = *lembram.back();
        lembra.datarAgora(); // a person reads the protocols' dates on the DANFE
        sefaz.responder(QByteArray(prefixo) + "/NfeStatusServico", &StatusEmOperacao);
        eventos.push_back(std::make_unique<tolv::test::EventosSefaz>());
        eventos.back()->datarAgora();
        sefaz.responder(QByteArray(prefixo) + "/RecepcaoEvento", eventos.back()->recepcao());
        // The query tells what the events made of a document: a cancelled one is 101.
        lembra.consultarEventos([ev = eventos.back().get()](const QString& chave) {
            const auto [procEventos, cancelada] = ev->eventosDa(chave);
            return tolv::test::SefazQueLembra::EventosDaChave{procEventos, cancelada};
        });
        sefaz.responder(QByteArray(prefixo) + "/NfeInutilizacao",
                        [&lembra](const tolv::net::test::SeenRequest& p) { return Inutilizar(p, lembra); });
    }
    if (argc > 2 && !GravarArquivos(QString::fromLocal8Bit(argv[2]), sefaz)) {
        std::fprintf(stderr, "não foi possível gravar em %s\n", argv[2]);
        return 1;
    }
    std::printf("SEFAZ dupla em %s\n", qPrintable(sefaz.url("")));
    std::fflush(stdout);
    // The server answers on its own thread until a signal ends the process.
    for (;;)
        ::pause();
}
