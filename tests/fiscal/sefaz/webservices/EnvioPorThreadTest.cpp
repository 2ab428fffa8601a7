// Sends on a worker thread (WebServices.TimeOutPorThread) against the fake SEFAZ, fast and slow:
// the answer as without the thread, the deadline of TimeOut's whole seconds, the worker's failure,
// the refused arguments, and the transport's abort.
#include "ServicosNFeSupport.h"

#include "fiscal/sefaz/ssl/DFeHttpOpenSSL.h"
#include "fiscal/sefaz/webservices/AdministrarCSCNFCe.h"
#include "fiscal/sefaz/webservices/WebServices.h"

#include <QElapsedTimer>

#include <thread>

namespace tolv::fiscal::test {
namespace {

const QString kTimeout = QStringLiteral("Timeout - Não foi possível obter a resposta do servidor");

QByteArray respostaConsulta()
{
    return tolv::test::envelopeResposta(
        "<admCscNFCeResult><retAdmCscNFCe " + kNsNFe +
        " versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp><cStat>150</cStat><xMotivo>Consulta realizada</xMotivo>"
        "<dadosCsc><idCsc>000001</idCsc><codigoCsc>CODIGO</codigoCsc></dadosCsc></retAdmCscNFCe></admCscNFCeResult>");
}

class EnvioPorThreadTest : public ServicosNFeTest
{
protected:
    void SetUp() override
    {
        ServicosNFeTest::SetUp();
        preparar(TnfModeloDF::moNFCe, {QStringLiteral("AdministrarCSCNFCe")});
        nfe.Configuracoes().WebServices().setTimeOutPorThread(true);
    }
    bool consultar() { return nfe.AdministrarCSC(QStringLiteral("11222333"), TnfIndOperacao::ioConsultaCSC); }
    void responderLento(int atrasoMs, int status = 200)
    {
        tolv::test::FakeSefaz::Resposta r{status, respostaConsulta()};
        r.atrasoMs = atrasoMs;
        sefaz.responder(caminho(secao, QStringLiteral("AdministrarCSCNFCe")), r);
    }
};

TEST_F(EnvioPorThreadTest, RespostaComoSemThread)
{
    ASSERT_TRUE(nfe.SSL().TimeOutPorThread());
    responderLento(300);
    EXPECT_TRUE(consultar());
    EXPECT_EQ(nfe.WebServices().AdministrarCSCNFCe().cStat(), 150);
    ASSERT_EQ(sefaz.pedidos().size(), 1);
    EXPECT_EQ(sefaz.pedidos().first().clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
    // The worker's own transport answered: its codes are the facade's last request's.
    EXPECT_EQ(nfe.SSL().HTTPResultCode(), 200);
}

// The caller waits TimeOut's whole seconds: 1999 ms waits one second for an answer that takes
// three; below 1000 ms the deadline is the start itself.
TEST_F(EnvioPorThreadTest, SefazLentaEsgotaOPrazo)
{
    struct Caso
    {
        int timeOut;
        int atraso;
    };
    for (const Caso c : {Caso{1999, 3000}, Caso{500, 1000}}) {
        SCOPED_TRACE(c.timeOut);
        nfe.Configuracoes().WebServices().setTimeOut(c.timeOut);
        responderLento(c.atraso);
        EXPECT_EQ(erroDe([&] { consultar(); }), kTimeout);
        EXPECT_EQ(nfe.Status(), TStatusFiscalNFe::stIdle);
    }
}

TEST_F(EnvioPorThreadTest, FalhaDoTrabalhadorVemComSeuTexto)
{
    responderLento(0, 500);
    const QString erro = erroDe([&] { consultar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500\r\n")))
        << erro.toStdString();
}

TEST_F(EnvioPorThreadTest, SemTextoOuSemEnderecoNadaSai)
{
    const QString url = sefaz.url("/ws");
    for (const auto& [texto, endereco] : {std::pair{QString(), url}, std::pair{QStringLiteral("<a/>"), QString()}}) {
        QString xml = texto;
        EXPECT_EQ(erroDe([&] { nfe.SSL().Enviar(xml, endereco, QStringLiteral("urn:x")); }),
                  QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// Abortar stops a transfer that would otherwise wait for the whole time-out.
TEST_F(EnvioPorThreadTest, TransporteAbortadoParaDeEsperar)
{
    sefaz.responder("/mudo", {200, {}, true});
    nfe.SSL().setTimeOut(60000);
    nfe.SSL().CarregarCertificado();
    TDFeHttpOpenSSL transporte(nfe.SSL());
    QString erro;
    std::thread envio([&] {
        erro = erroDe([&] { transporte.Enviar(QStringLiteral("<a/>"), sefaz.url("/mudo"), {}, {}); });
    });
    while (sefaz.pedidos().isEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    transporte.Abortar();
    envio.join();
    EXPECT_TRUE(erro.contains(QStringLiteral("interrompida"))) << erro.toStdString();
}

} // namespace
} // namespace tolv::fiscal::test
