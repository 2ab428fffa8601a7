// Sending documents for authorisation through the component, against the fake SEFAZ: the batch
// request, the synchronous answer, the receipt and the result polling, the protocol put into each
// document and its final nfeProc file.
#include "fiscal/sefaz/FakeSefazFixture.h"

#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/servicos/DFeWebService.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <functional>

namespace tolv::fiscal::test {
namespace {

const QByteArray kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

QString fixtura(const char* nome)
{
    return QString::fromUtf8(ler(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + QString::fromLatin1(nome)));
}

QString schema(const char* arquivo)
{
    return tolv::test::referenciaDir() + QStringLiteral("/schemas/PL_010_V1.30/") + QString::fromLatin1(arquivo);
}

// The key and the digest are what ties a protocol to a document, so tests pass those of the signed
// document to have it accepted and change one of them to have it refused.
QByteArray protNFe(const QString& chave, int cStat, const QByteArray& xMotivo, const QString& digVal, const char* nProt)
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + chave.toLatin1() +
           "</chNFe><dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto><nProt>" + QByteArray(nProt) + "</nProt><digVal>" +
           digVal.toLatin1() + "</digVal><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo +
           "</xMotivo></infProt></protNFe>";
}

// retEnviNFe inside the authorisation service's answer.
QByteArray respostaAutorizacao(int cStat, const QByteArray& xMotivo, const QByteArray& conteudo = {})
{
    // What goes in conteudo decides the path the component takes: a protNFe ends the sending at
    // once, kRecibo leads to polling, and nothing leaves just the status and its reason.
    return tolv::test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"><retEnviNFe " + kNs +
        " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray::number(cStat) +
        "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T14:30:05-03:00</dhRecbto>" +
        conteudo + "</retEnviNFe></nfeResultMsg>");
}

// The number matches the nRec in respostaRecibo. The mean time of 3 seconds is what the 3000 ms
// first wait is derived from when the settings ask for it.
const QByteArray kRecibo = "<infRec><nRec>351000012345678</nRec><tMed>3</tMed></infRec>";

// retConsReciNFe inside the result service's answer.
QByteArray respostaRecibo(int cStat, const QByteArray& xMotivo, const QByteArray& protocolos = {})
{
    // Several protNFe can be joined in protocolos, one for each document of the batch.
    return tolv::test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4\"><retConsReciNFe " + kNs +
        " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000012345678</nRec><cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>" +
        "<dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto>" + protocolos + "</retConsReciNFe></nfeResultMsg>");
}

// The order of calls matters: preparar sets the section and the certificate, carregar signs a
// document with it, and then the answers can be built from that document's key and digest. Answers
// registered before preparar would go to a path with an empty section.
class AutorizacaoTest : public FakeSefazTest
{
protected:
    // The test holder's certificate, the libxml2 signer, SP homologation, the services of the
    // model's section at the fake, the waits recorded instead of slept.
    void preparar(TnfModeloDF modelo)
    {
        TConfiguracoesNFe& cfg = nfe.Configuracoes();
        cfg.Geral().setSSLLib(TSSLLib::libOpenSSL);
        cfg.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        // The certificate and its password must be in place before carregar, which signs.
        cfg.Certificados().setDadosPFX(pki().pfx(Titular::Empresa));
        cfg.Certificados().setSenha(TestPki::senhaA1());
        cfg.Geral().setModeloDF(modelo);
        cfg.Geral().setIdCSC(QStringLiteral("000001"));
        cfg.Geral().setCSC(QStringLiteral("CSCTESTE0123456789ABCDEF01234567"));
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().Ambiente = TFiscalTipoAmbiente::taHomologacao;
        cfg.WebServices().TimeZoneConf = {tolv::toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")};
        cfg.WebServices().setTimeOut(10000);
        cfg.Arquivos().setPathSchemas(home.file(QStringLiteral("Schemas/NFe")));
        // Only processed documents are written, so a "-nfe.xml" file is always a final nfeProc.
        cfg.Arquivos().SalvarApenasNFeProcessadas = true;
        // The section name picks both the block of the INI file and the paths at the fake, so the
        // addresses the component reads and the ones the tests answer on stay the same.
        secao = modelo == TnfModeloDF::moNFCe ? QStringLiteral("NFCe_SP_H") : QStringLiteral("NFe_SP_H");
        QByteArray servicos = '[' + secao.toUtf8() + "]\n";
        // Each pass adds one line such as "NFeAutorizacao_4.00=" followed by the fake's address
        // for that service.
        for (const char* servico : {"NFeAutorizacao", "NFeRetAutorizacao"})
            servicos += servico + QByteArray("_4.00=") + sefaz.url(caminho(secao, QString::fromLatin1(servico))).toUtf8() + '\n';
        // The QR code and public query addresses are written for NFC-e alone.
        if (modelo == TnfModeloDF::moNFCe)
            servicos += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                        "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
        // The file is written before LerParamsIni runs; the other order would leave the component
        // without the fake's addresses.
        gravar(cfg.Arquivos().IniServicos(), servicos);
        nfe.LerParamsIni(false);
        // The wait is recorded first and the hook called after, so the hook gets 1 on the first
        // wait. It runs before the query that follows, which lets a test change the answer between
        // two polls.
        nfe.WebServices().Aguardar = [this](unsigned ms) {
            esperas << ms;
            if (aoAguardar)
                aoAguardar(static_cast<int>(esperas.size()));
        };
    }

    // A document of the list read from a writer fixture, in homologation, signed once so that the
    // answers can carry its key and digest (signing again gives the same text).
    NotaFiscal& carregar(const char* fixture, int nNF = 0)
    {
        // The reference must stay valid when more documents are added, since the batch test holds
        // the first one while it loads the second.
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        nota.LerXML(fixtura(fixture));
        nota.NFe().Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
        // Zero keeps the fixture's own number. Another number gives another key, which lets one
        // fixture supply several documents.
        if (nNF)
            nota.NFe().Ide.nNF = nNF;
        // Signing comes last because the key and the digest depend on the fields changed above.
        nota.Assinar();
        return nota;
    }

    // A later call for the same service replaces the answer, so a test can move from one state of
    // the batch to the next.
    void responderAutorizacao(const QByteArray& corpo) { sefaz.responder(caminho(secao, QStringLiteral("NFeAutorizacao")), {200, corpo}); }
    void responderRecibo(const QByteArray& corpo) { sefaz.responder(caminho(secao, QStringLiteral("NFeRetAutorizacao")), {200, corpo}); }

    // The bodies the fake received on a service's path.
    QList<QByteArray> pedidosEm(const char* servico) const
    {
        QList<QByteArray> corpos;
        // The bodies come in order of arrival, so index 0 is the first request to that service.
        for (const auto& pedido : sefaz.pedidos())
            if (pedido.target == caminho(secao, QString::fromLatin1(servico)))
                corpos << pedido.body;
        return corpos;
    }

    // The XML files under the base folder whose names end so.
    QStringList arquivos(const QString& final) const
    {
        QStringList achados;
        QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString nome = it.next();
            // The comparison is made on the whole path, so a suffix may start with a slash to pin
            // the complete file name, as "/8-env-lot.xml" does.
            if (nome.endsWith(final))
                achados << nome;
        }
        return achados;
    }

    ::testing::AssertionResult validoNoSchema(const QString& xml, const char* arquivo)
    {
        // The validator's message travels with the failure, so a failed test shows which rule of
        // the schema was broken.
        QString erro;
        if (nfe.SSL().Validar(xml, schema(arquivo), erro))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << erro.toStdString();
    }

    void tratarErros()
    {
        // Marking a line that starts with "ERRO: " as handled makes the component return false
        // instead of raising. The log fills up only after this call, so tests that expect an
        // exception don't use it.
        nfe.OnGerarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = linha.startsWith(QLatin1String("ERRO: "));
        };
    }

    TFiscalNFe nfe;
    QString secao;
    // Milliseconds of each wait the component asked for, in order; empty when nothing was polled.
    QList<unsigned> esperas;
    // Optional hook that receives the 1-based number of the wait.
    std::function<void(int)> aoAguardar;
    QStringList log;
};

TEST_F(AutorizacaoTest, NFCeSincronaAutorizadaTerminaEmNfeProcGravado)
{
    preparar(TnfModeloDF::moNFCe);
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // The batch status 104 says the batch was processed; the document's own result, 100, is inside
    // the protocol.
    responderAutorizacao(respostaAutorizacao(
        104, "Lote processado",
        protNFe(nota.NumID(), 100, "Autorizado o uso da NF-e", nota.NFe().signature.DigestValue, "135250000000017")));

    // An NFC-e goes out with indSinc 1 even with these flags. The same two flags give indSinc 0
    // for the NF-e batch further down.
    ASSERT_TRUE(nfe.Enviar(QStringLiteral("1"), false, false));

    const QList<QByteArray> pedidos = pedidosEm("NFeAutorizacao");
    ASSERT_EQ(pedidos.size(), 1);
    const QString envelope = QString::fromUtf8(pedidos[0]);
    EXPECT_FALSE(envelope.contains(QLatin1String("Header")));
    // The message is taken out of its SOAP wrapper, because the schema describes enviNFe and not
    // the envelope.
    const QString enviNFe = ExtrairRetornoWS({QStringLiteral("nfeDadosMsg")}, envelope);
    EXPECT_TRUE(enviNFe.contains(QLatin1String("<idLote>1</idLote><indSinc>1</indSinc><NFe")));
    EXPECT_TRUE(validoNoSchema(enviNFe, "enviNFe_v4.00.xsd"));
    EXPECT_TRUE(pedidosEm("NFeRetAutorizacao").isEmpty());

    EXPECT_TRUE(nfe.WebServices().Enviar().Sincrono);
    EXPECT_EQ(nfe.WebServices().Enviar().Protocolo(), QStringLiteral("135250000000017"));
    // After success the status is the protocol's 100, no longer the batch's 104.
    EXPECT_EQ(nfe.WebServices().Enviar().cStat(), 100);
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("135250000000017"));
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<nfeProc versao=\"4.00\"")));
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<nProt>135250000000017</nProt>")));

    // The file is named after the key and must hold exactly the text kept in memory, so what was
    // validated is also what was stored.
    const QStringList gravados = arquivos(nota.NumID() + QStringLiteral("-nfe.xml"));
    ASSERT_EQ(gravados.size(), 1);
    const QString final = QString::fromUtf8(ler(gravados.first()));
    EXPECT_EQ(final, nota.XMLOriginal());
    EXPECT_TRUE(validoNoSchema(final, "procNFe_v4.00.xsd"));
    EXPECT_TRUE(esperas.isEmpty());
}

TEST_F(AutorizacaoTest, SincronaRecebidaComReciboEConsultada)
{
    preparar(TnfModeloDF::moNFCe);
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // A synchronous request may still be answered with a receipt. Status 103 with infRec sends the
    // component on to the result service instead of ending there.
    responderAutorizacao(respostaAutorizacao(103, "Lote recebido com sucesso", kRecibo));
    responderRecibo(respostaRecibo(
        104, "Lote processado",
        protNFe(nota.NumID(), 100, "Autorizado o uso da NF-e", nota.NFe().signature.DigestValue, "135250000000018")));

    EXPECT_TRUE(nfe.Enviar(QStringLiteral("2"), false, true));
    const QList<QByteArray> consultas = pedidosEm("NFeRetAutorizacao");
    ASSERT_EQ(consultas.size(), 1);
    // The number asked for is the one that came in the first answer.
    EXPECT_TRUE(consultas[0].contains("<nRec>351000012345678</nRec>"));
    // In this path the protocol is read from Retorno, since the first answer brought none.
    EXPECT_EQ(nfe.WebServices().Retorno().Protocolo(), QStringLiteral("135250000000018"));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<nfeProc")));
}

TEST_F(AutorizacaoTest, RejeicaoSincronaLevantaOuDevolveFalso)
{
    preparar(TnfModeloDF::moNFCe);
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // The reason text mentions a receipt number, but there is no infRec and no protocol, so this
    // is a plain rejection.
    responderAutorizacao(respostaAutorizacao(204, "Rejeicao: Duplicidade de NF-e [nRec:351000012345670]"));

    EXPECT_EQ(erroDe([&] { nfe.Enviar(QStringLiteral("3"), false, true); }),
              QStringLiteral("Rejeicao: Duplicidade de NF-e [nRec:351000012345670]"));
    // The status survives the exception, so a caller can still tell why the sending failed.
    EXPECT_EQ(nfe.WebServices().Enviar().cStat(), 204);
    EXPECT_FALSE(nota.Confirmada());

    // The same rejection is sent again with the error handled: the result is now false and the log
    // holds the reason after its prefix.
    tratarErros();
    EXPECT_FALSE(nfe.Enviar(QStringLiteral("3"), false, true));
    EXPECT_EQ(nfe.WebServices().Enviar().cStat(), 204);
    EXPECT_TRUE(log.contains(QStringLiteral("ERRO: Rejeicao: Duplicidade de NF-e [nRec:351000012345670]")));
}

TEST_F(AutorizacaoTest, LoteAssincronoConsultadoAteProcessado)
{
    preparar(TnfModeloDF::moNFe);
    TConfiguracoesNFe& cfg = nfe.Configuracoes();
    // The first wait takes this value as it is. The interval of 500 ms set below does not show up
    // as such: the later waits are 1000 ms each.
    cfg.WebServices().AguardarConsultaRet = 2500;
    cfg.WebServices().setIntervaloTentativas(500);
    NotaFiscal& autorizada = carregar("escritor-nfe55-minima.xml", 1);
    NotaFiscal& denegada = carregar("escritor-nfe55-minima.xml", 2);
    // Both documents come from one fixture, so their numbers must have led to different keys;
    // otherwise the two protocols could not be told apart.
    ASSERT_NE(autorizada.NumID(), denegada.NumID());

    responderAutorizacao(respostaAutorizacao(103, "Lote recebido com sucesso", kRecibo));
    responderRecibo(respostaRecibo(105, "Lote em processamento"));
    // Waits 1 and 2 are each followed by a query answered 105. The third wait swaps the answer, so
    // the third query gets 104 with both protocols, which makes three waits and three queries.
    aoAguardar = [&](int espera) {
        if (espera == 3)
            responderRecibo(respostaRecibo(
                104, "Lote processado",
                protNFe(autorizada.NumID(), 100, "Autorizado o uso da NF-e", autorizada.NFe().signature.DigestValue,
                        "135250000000021") +
                    protNFe(denegada.NumID(), 301, "Uso Denegado: Irregularidade fiscal do emitente",
                            denegada.NFe().signature.DigestValue, "135250000000022")));
    };

    // The call returns true although one of the two documents was denied; the denial is found in
    // the document itself and in the message.
    EXPECT_TRUE(nfe.Enviar(qint64(4), false, false));

    EXPECT_EQ(esperas, (QList<unsigned>{2500, 1000, 1000}));
    EXPECT_EQ(pedidosEm("NFeRetAutorizacao").size(), 3);
    const QString enviNFe = ExtrairRetornoWS({QStringLiteral("nfeDadosMsg")}, QString::fromUtf8(pedidosEm("NFeAutorizacao")[0]));
    EXPECT_TRUE(enviNFe.contains(QLatin1String("<indSinc>0</indSinc>")));
    // Both documents travel in a single batch.
    EXPECT_EQ(enviNFe.count(QLatin1String("<NFe xmlns")), 2);

    EXPECT_TRUE(autorizada.Confirmada());
    EXPECT_TRUE(autorizada.XMLOriginal().contains(QLatin1String("<nfeProc")));
    // The denied document keeps its status and its protocol number, but it gets no nfeProc and no
    // final file.
    EXPECT_EQ(denegada.cStat(), 301);
    EXPECT_EQ(denegada.NFe().procNFe.nProt, QStringLiteral("135250000000022"));
    EXPECT_FALSE(denegada.XMLOriginal().contains(QLatin1String("<nfeProc")));

    const TNFeRetRecepcao& retorno = nfe.WebServices().Retorno();
    // Each unconfirmed document takes one line built from its number, status and reason; the
    // authorised number 1 is left out.
    EXPECT_EQ(retorno.Msg(), QStringLiteral("Nota(s) não confirmadas:\r\n2->301-Uso Denegado: Irregularidade fiscal do emitente\r\n"));
    // With mixed results, the protocol and the key reported for the batch are those of the
    // authorised document.
    EXPECT_EQ(retorno.Protocolo(), QStringLiteral("135250000000021"));
    EXPECT_EQ(retorno.ChaveNFe(), autorizada.NumID());
    EXPECT_EQ(arquivos(autorizada.NumID() + QStringLiteral("-nfe.xml")).size(), 1);
    EXPECT_TRUE(arquivos(denegada.NumID() + QStringLiteral("-nfe.xml")).isEmpty());
}

TEST_F(AutorizacaoTest, LoteQueNaoTerminaDeProcessarLevanta)
{
    preparar(TnfModeloDF::moNFe);
    // Two attempts lead to three queries: the first one and two more.
    nfe.Configuracoes().WebServices().setTentativas(2);
    // This value is overridden by the line below it: the answer's tMed of 3 seconds makes the
    // first wait 3000 ms and not 500.
    nfe.Configuracoes().WebServices().AguardarConsultaRet = 500;
    nfe.Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
    carregar("escritor-nfe55-minima.xml");
    responderAutorizacao(respostaAutorizacao(103, "Lote recebido com sucesso", kRecibo));
    responderRecibo(respostaRecibo(105, "Lote em processamento"));

    // When the attempts run out, the reason of the last answer becomes the error.
    EXPECT_EQ(erroDe([&] { nfe.Enviar(QStringLiteral("5"), false, false); }), QStringLiteral("Lote em processamento"));
    EXPECT_EQ(pedidosEm("NFeRetAutorizacao").size(), 3);
    // The first wait follows the batch's mean time (3 s) when the settings ask for it.
    EXPECT_EQ(esperas, (QList<unsigned>{3000, 1000, 1000}));
    // Giving up by exception must still bring the component back to idle.
    EXPECT_EQ(nfe.Status(), TStatusFiscalNFe::stIdle);
}

TEST_F(AutorizacaoTest, ReciboQueNaoEDigitosNaoNomeiaArquivo)
{
    preparar(TnfModeloDF::moNFe);
    NotaFiscal& nota = carregar("escritor-nfe55-minima.xml");
    // The receipt holds path parts instead of digits. It is a value from the answer that would
    // normally go into the name of the query file.
    responderAutorizacao(respostaAutorizacao(103, "Lote recebido com sucesso",
                                             "<infRec><nRec>../../fora</nRec><tMed>1</tMed></infRec>"));
    responderRecibo(respostaRecibo(
        104, "Lote processado",
        protNFe(nota.NumID(), 100, "Autorizado o uso da NF-e", nota.NFe().signature.DigestValue, "135250000000023")));

    EXPECT_TRUE(nfe.Enviar(QStringLiteral("8"), false, false));
    // The receipt itself is kept as received; it is just not used as a file name.
    EXPECT_EQ(nfe.WebServices().Retorno().Recibo(), QStringLiteral("../../fora"));
    // The batch file takes its name from the batch number given by the caller, so the odd receipt
    // does not affect it.
    EXPECT_EQ(arquivos(QStringLiteral("/8-env-lot.xml")).size(), 1);
    EXPECT_TRUE(arquivos(QStringLiteral("fora-ped-rec.xml")).isEmpty());
    const QStringList pedidos = arquivos(QStringLiteral("-ped-rec.xml"));
    ASSERT_EQ(pedidos.size(), 1);
    // The query is still saved, under a name of fourteen digits in place of the receipt.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/\\d{14}-ped-rec\\.xml$")).match(pedidos.first()).hasMatch())
        << pedidos.first().toStdString();
}

TEST_F(AutorizacaoTest, DigestDiferenteNaoGuardaProtocolo)
{
    preparar(TnfModeloDF::moNFCe);
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // The key is the right one and only the digest differs, so the refusal can't come from the
    // key.
    responderAutorizacao(respostaAutorizacao(
        104, "Lote processado",
        protNFe(nota.NumID(), 100, "Autorizado o uso da NF-e", QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="), "135250000000019")));

    EXPECT_EQ(erroDe([&] { nfe.Enviar(QStringLiteral("6"), false, true); }),
              QStringLiteral("DigestValue do documento ") + nota.NumID() + QStringLiteral(" não confere."));
    // The check must come before anything is stored: no protocol in the document, no nfeProc text
    // and no file.
    EXPECT_TRUE(nota.NFe().procNFe.nProt.isEmpty());
    EXPECT_FALSE(nota.XMLOriginal().contains(QLatin1String("<nfeProc")));
    EXPECT_TRUE(arquivos(QStringLiteral("-nfe.xml")).isEmpty());
}

// The protocol must be the sent document's: one for another key (another code in it) leaves the
// document unauthorised and says so.
TEST_F(AutorizacaoTest, ProtocoloDeOutraChaveNaoAutoriza)
{
    preparar(TnfModeloDF::moNFCe);
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // A key has 44 digits and the last is the check digit, so 43 are kept and index 42 is the last
    // digit of the code.
    QString outra = nota.NumID().left(43); // the same key but the last digit of its code
    outra[42] = outra[42] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    int digito = 0;
    // The check digit is worked out again so that the other key is valid in itself. The refusal
    // then comes from its not matching the document, not from a malformed key.
    toolkit::CalcularDigitoChaveAcesso(outra, digito);
    outra += QString::number(digito);
    ASSERT_NE(outra, nota.NumID());
    // The digest is the document's own, which leaves the key as the one difference.
    responderAutorizacao(respostaAutorizacao(
        104, "Lote processado",
        protNFe(outra, 100, "Autorizado o uso da NF-e", nota.NFe().signature.DigestValue, "135250000000020")));

    EXPECT_EQ(erroDe([&] { nfe.Enviar(QStringLiteral("7"), false, true); }),
              QStringLiteral("Protocolo recebido para a chave %1, que não é a de nenhum documento enviado.").arg(outra));
    EXPECT_FALSE(nota.Confirmada());
    EXPECT_TRUE(nota.NFe().procNFe.nProt.isEmpty());
    EXPECT_FALSE(nota.XMLOriginal().contains(QLatin1String("<nfeProc")));
}

TEST_F(AutorizacaoTest, RecusadoAntesDeQualquerPedido)
{
    preparar(TnfModeloDF::moNFCe);
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // With an answer waiting, a request sent by mistake would be recorded by the fake and break
    // the empty-list check at the end.
    responderAutorizacao(respostaAutorizacao(104, "Lote processado"));

    // The document says homologation while the settings now say production, and that mismatch is
    // refused.
    nfe.Configuracoes().WebServices().Ambiente = TFiscalTipoAmbiente::taProducao;
    EXPECT_EQ(erroDe([&] { nfe.Enviar(QStringLiteral("7"), false, true); }),
              QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                             "(Configuracoes.WebServices.Ambiente)"));
    // The refusal must not adjust the document to the settings.
    EXPECT_EQ(nota.NFe().Ide.tpAmb, TFiscalTipoAmbiente::taHomologacao);
    // Put back so that the next refusals show their own reason and not this one again.
    nfe.Configuracoes().WebServices().Ambiente = TFiscalTipoAmbiente::taHomologacao;

    // The fourth argument asks for a zipped batch, which is refused with a fixed message.
    EXPECT_EQ(erroDe([&] { nfe.Enviar(QStringLiteral("7"), false, true, true); }), TNFeRecepcao::MensagemZipado());

    // A second NFC-e brings the list to 2 documents, one more than the synchronous sending
    // accepts.
    carregar("escritor-nfce65-minima.xml", 457);
    EXPECT_EQ(erroDe([&] { nfe.WebServices().Envia(QStringLiteral("7"), true); }),
              QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2"));

    // None of the three refusals may leave a request, a batch file or a final file behind.
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_TRUE(arquivos(QStringLiteral("-env-lot.xml")).isEmpty());
    EXPECT_TRUE(arquivos(QStringLiteral("-nfe.xml")).isEmpty());
    EXPECT_EQ(nfe.Status(), TStatusFiscalNFe::stIdle);
}

} // namespace
} // namespace tolv::fiscal::test
