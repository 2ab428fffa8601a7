// Transmitting an NFC-e issued offline and recovering authorisations by a protocol query, against
// the fake SEFAZ, with the results read back from the sale rows.
#include "NFCeNotasFixture.h"

#include "app/configuracao/InfFile.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "invoices/nfce/ComponenteNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "support/DestinosDoLote.h"
#include "support/SefazQueLembra.h"
#include "support/TextoDeFalhaFiscal.h"
#include "app/log/SistemaMensagens.h"
#include "platform/core/UserMessageError.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

using namespace tolv;
using invoices::TTransmissaoNFCe;
using test::kChaveNFCe;

namespace {

QByteArray respostaAutorizacao(int cStatLote, const QByteArray& xMotivoLote, const QByteArray& protocolo)
{
    return test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"><retEnviNFe " + test::kNsNFe +
        " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray::number(cStatLote) +
        "</cStat><xMotivo>" + xMotivoLote + "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T14:30:05-03:00</dhRecbto>" +
        protocolo + "</retEnviNFe></nfeResultMsg>");
}

// Another valid key of the same document (another random code), as SEFAZ may hold it.
QString outraChave()
{
    QString c = toolkit::MontarChaveAcesso(35, QDateTime(QDate(2025, 3, 10), QTime(14, 30)), u"11222333000181", 65, 2,
                                           456, 1, 12345678);
    return c.remove(QRegularExpression(QStringLiteral("\\D")));
}

class TransmissaoNFCeTest : public test::NFCeNotasFixture
{
protected:
    void SetUp() override
    {
        NFCeNotasFixture::SetUp();
        if (HasFatalFailure())
            return;
        invoices::ConfigurarComponenteNFCe(nfe());
        transmissao = std::make_unique<TTransmissaoNFCe>(banco(), nfe());
        transmissao->AposRecuperar = [this](int venda) { recuperadas << venda; };
    }

    // An NFC-e issued offline: no protocol in its file, code '0', 'OFFLINE' and 'CONTIGENCIA'.
    QString offline(int codigo)
    {
        const QString xml = gravarXMLNFCeOffline(QStringLiteral("offline-%1.xml").arg(codigo));
        venda(codigo, {{"NUMERO_NOTAFISCAL", 456},
                       {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
                       {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")},
                       {"STATUS", QStringLiteral("CONTIGENCIA")},
                       {"NFE_ARQUIVO", xml}});
        return xml;
    }

    std::unique_ptr<TTransmissaoNFCe> transmissao;
    QList<int> recuperadas;
};

TEST_F(TransmissaoNFCeTest, OfflineNFCeAuthorisedIsTransmittedAndMailedToTheAccountant)
{
    const QString xml = offline(70);
    responder("NFeAutorizacao", respostaAutorizacao(104, "Lote processado",
                                                    test::protNFeNFCe(kChaveNFCe, 100, "Autorizado o uso da NF-e",
                                                                      "135250000000555")));

    EXPECT_TRUE(transmissao->Transmitir(70, true));
    // The operator is told it went through.
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Documento Fiscal|NFC-e nº 000456 autorizada pela SEFAZ.\n"
                                                       "Protocolo: 135250000000555")});

    EXPECT_EQ(pedidosEm("NFeAutorizacao"), 1);
    EXPECT_EQ(coluna(70, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_CHAVEACESSO || '|' || NFE_PROTOCOLOUSO || '|' || NFE_RECIBO || '|' || "
                                        "NFE_VALIDADO || '|' || NFE_SITUACAOSEFAZ")),
              QStringLiteral("100|SIM|TRANSMITIDO|") + kChaveNFCe +
                  QStringLiteral("|135250000000555|135250000000555|SIM|Autorizado o uso da NF-e"));
    const QString arquivo = coluna(70, QStringLiteral("NFE_ARQUIVO"));
    ASSERT_TRUE(QFileInfo(arquivo).isFile()) << arquivo.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<nProt>135250000000555</nProt>"));
    EXPECT_EQ(destinatarios(), QStringList{QStringLiteral("contador@exemplo.com.br")});

    // Sent once: a second transmission is refused before anything goes.
    presenter.clear();
    EXPECT_FALSE(transmissao->Transmitir(70, true));
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Documento Fiscal|Documento já foi enviado para a SEFAZ.")});
    EXPECT_EQ(pedidosEm("NFeAutorizacao"), 1);
    Q_UNUSED(xml);
}

// The answer of a contingency NFC-e's transmission lost: sent again as it was stored, SEFAZ
// answers that it holds the key, and the query's protocol, of that very document, completes it.
TEST_F(TransmissaoNFCeTest, LostAnswerIsCompletedByTheQueryOfTheStoredDocument)
{
    test::SefazQueLembra lembra(sefaz, "");
    offline(74);
    lembra.perderRespostas(1);
    // Told as it stands (never the general text of a connection error): SEFAZ may hold it, F5 again.
    try {
        transmissao->Transmitir(74, true);
        ADD_FAILURE() << "transmitted without SEFAZ's answer";
    } catch (const core::UserMessageError& e) {
        EXPECT_EQ(app::TSistemaMensagens::TextoDoErro(e), e.message());
        EXPECT_TRUE(test::TextoDeFalhaFiscal(e.message()));
        for (const QString& trecho :
             {QStringLiteral("(chave %1) foi enviada, mas a resposta da SEFAZ não chegou: ").arg(test::ChaveEmGrupos(kChaveNFCe)),
              QStringLiteral("A NFC-e pode ter sido autorizada pela SEFAZ. Transmita-a de novo (F5)")})
            EXPECT_TRUE(e.message().contains(trecho)) << e.message().toStdString();
    }
    EXPECT_EQ(coluna(74, QStringLiteral("NFE_TRANSMITIDO || '|' || STATUS")), QStringLiteral("OFFLINE|CONTIGENCIA"));

    presenter.clear();
    EXPECT_TRUE(transmissao->Transmitir(74, true));
    ASSERT_EQ(lembra.documentos().size(), 1);
    const test::SefazQueLembra::Documento autorizado = lembra.documentos().first();
    EXPECT_EQ(autorizado.chave, kChaveNFCe);
    EXPECT_EQ(coluna(74, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_PROTOCOLOUSO")),
              QStringLiteral("100|SIM|TRANSMITIDO|") + autorizado.nProt);
    QFile processado(coluna(74, QStringLiteral("NFE_ARQUIVO")));
    ASSERT_TRUE(processado.open(QIODevice::ReadOnly));
    const QByteArray texto = processado.readAll();
    EXPECT_TRUE(texto.contains("<digVal>" + autorizado.digest.toLatin1() + "</digVal>"));
    EXPECT_TRUE(texto.contains(autorizado.nfe));
}

// A recovery whose query finds the key with another content at SEFAZ joins nothing to the stored
// document and writes nothing.
TEST_F(TransmissaoNFCeTest, RecoveryOfAKeyHeldWithAnotherContentWritesNothing)
{
    test::SefazQueLembra lembra(sefaz, "");
    offline(75);
    lembra.ocupar(kChaveNFCe);
    try {
        transmissao->Recuperar(transmissao->LerLinha(75));
        ADD_FAILURE() << "a protocol of another content was taken";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("conteúdo diferente"))) << e.what();
    }
    EXPECT_EQ(coluna(75, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS")),
              QStringLiteral("0|OFFLINE|CONTIGENCIA"));
    EXPECT_TRUE(recuperadas.isEmpty());
}

// A contingency NFC-e whose lot SEFAZ only received (103) is at SEFAZ: while the lot is processing,
// every transmission asks its receipt and stops, sending nothing again; once SEFAZ has forgotten
// the receipt (106), the recovery asks the key and takes the document SEFAZ authorised.
TEST_F(TransmissaoNFCeTest, ALotStillProcessingIsAskedByItsReceiptAndNeverSentAgain)
{
    test::SefazQueLembra lembra(sefaz, "");
    offline(76);
    lembra.receberLotes(1, test::DestinoDoLote::kSempre);
    const auto processando = [&] {
        try {
            transmissao->Transmitir(76, true);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what()).contains(QStringLiteral("ainda está processando o lote"));
        }
        return false;
    };
    EXPECT_TRUE(processando());
    EXPECT_EQ(coluna(76, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS")),
              QStringLiteral("0|OFFLINE|CONTIGENCIA"));
    EXPECT_FALSE(coluna(76, QStringLiteral("COALESCE(NFE_RECIBO_LOTE, '')")).isEmpty());

    const int recibos = lembra.recibos();
    EXPECT_TRUE(processando());
    EXPECT_EQ(lembra.recibos(), recibos + 1);
    EXPECT_EQ(lembra.envios(), 1);
    // Beside each receipt at 105 the key is asked as well (unknown while the lot processes).
    EXPECT_EQ(lembra.consultas(), 2);

    lembra.esquecerRecibos(true);
    transmissao->Recuperar(transmissao->LerLinha(76));
    EXPECT_EQ(lembra.envios(), 1);
    ASSERT_EQ(lembra.documentos().size(), 1);
    const test::SefazQueLembra::Documento autorizado = lembra.documentos().first();
    EXPECT_EQ(coluna(76, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_PROTOCOLOUSO")),
              QStringLiteral("100|SIM|TRANSMITIDO|") + autorizado.nProt);
    EXPECT_TRUE(test::GuardaODocumento(coluna(76, QStringLiteral("NFE_ARQUIVO")), autorizado));
    EXPECT_EQ(recuperadas, QList<int>{76});
}

// A lot SEFAZ received (103) whose receipt answers 105 through the whole send and 104 at the next
// F5: the stop names the number, the key and the receipt (never a refusal written), and the next
// transmission asks the receipt alone and records the one authorised document.
TEST_F(TransmissaoNFCeTest, ALotProcessedAfterTheSendIsRecordedByTheNextTransmission)
{
    test::SefazQueLembra lembra(sefaz, "");
    offline(78);
    lembra.receberLotes(1, nfe().Configuracoes().WebServices().Tentativas() + 1);
    try {
        transmissao->Transmitir(78, true);
        ADD_FAILURE() << "transmitted while SEFAZ was processing the lot";
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        const QString recibo = coluna(78, QStringLiteral("COALESCE(NFE_RECIBO_LOTE, '')"));
        EXPECT_FALSE(recibo.isEmpty());
        for (const QString& trecho : {QStringLiteral("A NFC-e nº 456 (chave %1)").arg(test::ChaveEmGrupos(kChaveNFCe)),
                                      QStringLiteral("lote de recibo %1").arg(recibo),
                                      QStringLiteral("a SEFAZ ainda está processando o lote")})
            EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << " in " << texto.toStdString();
    }
    EXPECT_EQ(coluna(78, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS")),
              QStringLiteral("0|OFFLINE|CONTIGENCIA"));

    presenter.clear();
    EXPECT_TRUE(transmissao->Transmitir(78, true));
    EXPECT_EQ(lembra.envios(), 1);
    // The key was asked once, beside the receipt still at 105 in the first transmission; the
    // receipt's 104 settled the second.
    EXPECT_EQ(lembra.consultas(), 1);
    ASSERT_EQ(lembra.documentos().size(), 1);
    const test::SefazQueLembra::Documento autorizado = lembra.documentos().first();
    EXPECT_EQ(coluna(78, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_PROTOCOLOUSO")),
              QStringLiteral("100|SIM|TRANSMITIDO|") + autorizado.nProt);
    EXPECT_TRUE(test::GuardaODocumento(coluna(78, QStringLiteral("NFE_ARQUIVO")), autorizado));
}

// The number held at SEFAZ (539) is followed by the key query: this very document, authorised
// before with its answer lost, is recorded; a key SEFAZ does not hold leaves the refusal written.
TEST_F(TransmissaoNFCeTest, TheNumberHeldAtSefazIsFollowedByTheKeyQuery)
{
    offline(79);
    responder("NFeAutorizacao",
              respostaAutorizacao(104, "Lote processado",
                                  test::protNFeNFCe(kChaveNFCe, 539, "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso", "")));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
    EXPECT_ANY_THROW(transmissao->Transmitir(79, true));
    EXPECT_EQ(pedidosEm("NfeConsultaProtocolo"), 1);
    EXPECT_EQ(coluna(79, QStringLiteral("NFE_SITUACAOCODIGO || '|' || STATUS")), QStringLiteral("539|CONTIGENCIA"));
}

// A refusal the lot's receipt brought leaves SEFAZ holding nothing of the document: the next
// transmission sends it again instead of asking the receipt that only repeats the refusal.
TEST_F(TransmissaoNFCeTest, ARefusalTheReceiptBroughtIsSentAgain)
{
    test::SefazQueLembra lembra(sefaz, "");
    offline(77);
    lembra.receberLotes(1, 0);
    lembra.decidir(225, "Rejeicao: Falha no Schema XML da NFe");
    EXPECT_ANY_THROW(transmissao->Transmitir(77, true));
    EXPECT_EQ(coluna(77, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_SITUACAOSEFAZ")),
              QStringLiteral("225|NAO|CONTIGENCIA|Rejeicao: Falha no Schema XML da NFe"));

    lembra.decidir(100, "Autorizado o uso da NF-e");
    presenter.clear();
    EXPECT_TRUE(transmissao->Transmitir(77, true));
    EXPECT_EQ(lembra.envios(), 2);
    ASSERT_EQ(lembra.documentos().size(), 1);
    EXPECT_EQ(coluna(77, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_PROTOCOLOUSO")),
              QStringLiteral("100|SIM|TRANSMITIDO|") + lembra.documentos().first().nProt);
}

TEST_F(TransmissaoNFCeTest, RefusalKeepsItsCodeAndLeavesTheSaleStatus)
{
    offline(71);
    responder("NFeAutorizacao",
              respostaAutorizacao(104, "Lote processado",
                                  test::protNFeNFCe(kChaveNFCe, 225, "Rejeicao: Falha no Schema XML da NFe", "")));

    EXPECT_ANY_THROW(transmissao->Transmitir(71, true));

    EXPECT_EQ(coluna(71, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_SITUACAOSEFAZ")),
              QStringLiteral("225|NAO|CONTIGENCIA|Rejeicao: Falha no Schema XML da NFe"));
    EXPECT_TRUE(destinatarios().isEmpty());
}

// A denied NFC-e keeps its number as SEFAZ's denied one: "F5 | Transmitir" sends nothing and says why.
TEST_F(TransmissaoNFCeTest, DeniedNFCeIsNotTransmittedAgain)
{
    offline(73);
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '302', NFE_TRANSMITIDO = 'NAO', STATUS = 'DENEGADO' "
                            "WHERE CODIGO = 73"));

    EXPECT_FALSE(transmissao->Transmitir(73, true));

    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Documento Fiscal|Documento fiscal foi denegado pela SEFAZ e não "
                                                       "pode ser reenviado.")});
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(coluna(73, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS")),
              QStringLiteral("302|NAO|DENEGADO"));
}

TEST_F(TransmissaoNFCeTest, NothingIsSentOffAFiscalTerminalOrWithoutInternet)
{
    offline(72);
    EXPECT_FALSE(transmissao->Transmitir(72, false));
    EXPECT_TRUE(caixasNFCe().isEmpty());

    internet.close();
    EXPECT_FALSE(transmissao->Transmitir(72, true));
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Documento Fiscal|Não há conexão com a internet.")});
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(coluna(72, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO")), QStringLiteral("0|OFFLINE"));
}

TEST_F(TransmissaoNFCeTest, RecoveredAuthorisationKeepsTheProcessedFileAndCanBeCancelled)
{
    offline(73);
    responder("NfeConsultaProtocolo",
              test::respostaConsultaNFCe(100, "Autorizado o uso da NF-e", kChaveNFCe,
                                         test::protNFeNFCe(kChaveNFCe, 100, "Autorizado o uso da NF-e", "135250000000777")));

    transmissao->RecuperarTodas({73});

    EXPECT_EQ(recuperadas, QList<int>{73});
    EXPECT_EQ(coluna(73, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                        "NFE_CHAVEACESSO || '|' || NFE_PROTOCOLOUSO")),
              QStringLiteral("100|SIM|TRANSMITIDO|") + kChaveNFCe + QStringLiteral("|135250000000777"));
    const QString arquivo = coluna(73, QStringLiteral("NFE_ARQUIVO"));
    ASSERT_TRUE(QFileInfo(arquivo).isFile()) << arquivo.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<nProt>135250000000777</nProt>"));

    // Now it can be cancelled.
    invoices::TCancelamentoNFCe cancelamento(banco(), nfe());
    cancelamento.PedirJustificativa = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("Cliente desistiu da compra no caixa"));
    };
    cancelamento.MostrarSituacao = [](const QString&) {};
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    EXPECT_TRUE(cancelamento.Cancelar(73));
    EXPECT_EQ(coluna(73, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("3"));
}

// A denied row is used up at SEFAZ: its recovery is refused before anything is sent, and a recovery
// of every row passes it over.
TEST_F(TransmissaoNFCeTest, DeniedRowIsNeverRecovered)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("denegada-74.xml"), {});
    venda(74, {{"NUMERO_NOTAFISCAL", 457},
               {"NFE_SITUACAOCODIGO", QStringLiteral("302")},
               {"NFE_TRANSMITIDO", QStringLiteral("NAO")},
               {"STATUS", QStringLiteral("DENEGADO")},
               {"NFE_ARQUIVO", xml}});
    responder("NfeConsultaProtocolo",
              test::respostaConsultaNFCe(100, "Autorizado o uso da NF-e", kChaveNFCe,
                                         test::protNFeNFCe(kChaveNFCe, 100, "Autorizado o uso da NF-e", "135250000000778")));
    presenter.clear();

    transmissao->Recuperar(transmissao->LerLinha(74));
    EXPECT_EQ(caixasNFCe(),
              QStringList{QStringLiteral("Documento Fiscal|Documento fiscal foi denegado pela SEFAZ e não pode ser reenviado.")});
    EXPECT_EQ(pedidosEm("NfeConsultaProtocolo"), 0);

    offline(75);
    presenter.clear();
    transmissao->RecuperarTodas({74, 75});
    EXPECT_EQ(pedidosEm("NfeConsultaProtocolo"), 1);
    EXPECT_EQ(recuperadas, QList<int>{75});
    EXPECT_TRUE(caixasNFCe().isEmpty()) << caixasNFCe().join('\n').toStdString();
    EXPECT_EQ(coluna(74, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS")),
              QStringLiteral("302|NAO|DENEGADO"));
}

// Every file an NFC-e sent, completed or cancelled through the management writes (the processed
// document, the lot's copies, the cancellation event) lies in the NFC-e folders, never among the
// NF-e's, and the path the sale records is a file that exists.
TEST_F(TransmissaoNFCeTest, FilesOfTheManagementStayInTheNFCeFolders)
{
    const QString pastaNFe = QFileInfo(invoices::TdmNFe::PastaGeradas()).path();
    const QString pastaNFCe = QFileInfo(app::CaminhosNFCe().value(2)).path();
    const auto arquivosEm = [](const QString& pasta) {
        QStringList arquivos;
        QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            arquivos << it.next();
        return arquivos;
    };
    int codigo = 90;
    for (const bool perdida : {false, true}) {
        SCOPED_TRACE(perdida ? "answer lost, completed by the query of the key" : "authorised at once");
        for (const QString& arquivo : arquivosEm(pastaNFe) + arquivosEm(pastaNFCe))
            QFile::remove(arquivo);
        test::SefazQueLembra lembra(sefaz, "");
        offline(++codigo);
        if (perdida) {
            lembra.perderRespostas(1);
            EXPECT_ANY_THROW(transmissao->Transmitir(codigo, true));
        }
        presenter.clear();
        EXPECT_TRUE(transmissao->Transmitir(codigo, true)) << caixasNFCe().join('\n').toStdString();
        ASSERT_EQ(lembra.documentos().size(), 1);

        invoices::TCancelamentoNFCe cancelamento(banco(), nfe());
        cancelamento.PedirJustificativa = [](const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("Cliente desistiu da compra no caixa"));
        };
        cancelamento.MostrarSituacao = [](const QString&) {};
        responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
        EXPECT_TRUE(cancelamento.Cancelar(codigo)) << caixasNFCe().join('\n').toStdString();

        EXPECT_EQ(arquivosEm(pastaNFe), QStringList{});
        const QStringList eventos = arquivosEm(app::CaminhosNFCe().value(3));
        EXPECT_EQ(eventos.filter(QStringLiteral("110111") + kChaveNFCe).size(), 1) << eventos.join('\n').toStdString();
        const QString arquivo = coluna(codigo, QStringLiteral("NFE_ARQUIVO"));
        EXPECT_TRUE(QFileInfo(arquivo).isFile()) << arquivo.toStdString();
        EXPECT_TRUE(arquivosEm(pastaNFCe).contains(QFileInfo(arquivo).absoluteFilePath()))
            << arquivo.toStdString();
    }
}

TEST_F(TransmissaoNFCeTest, KeyDifferingAtSefazIsTakenOnlyWhenValid)
{
    const QString nova = outraChave();
    const struct
    {
        QString motivo;
        bool arquivoNovoExiste;
        QString chaveEsperada;
        bool arquivoTrocado;
    } casos[] = {
        {QStringLiteral("Rejeicao: Chave de Acesso difere da cadastrada [chNFe: ") + nova + QLatin1Char(']'), false, nova,
         false},
        {QStringLiteral("Rejeicao: Chave de Acesso difere da cadastrada [chNFe: ") + nova + QLatin1Char(']'), true, nova,
         true},
        {QStringLiteral("Rejeicao: Chave de Acesso difere da cadastrada [chNFe: ") + nova.left(43) + QStringLiteral("0]"),
         false, kChaveNFCe, false},
        {QStringLiteral("Rejeicao: Chave de Acesso difere da cadastrada [../../../etc/passwd]"), false, kChaveNFCe, false},
    };
    int codigo = 80;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo.toStdString());
        const QString xml = gravarXMLNFCe(kChaveNFCe + QStringLiteral("-%1-nfe.xml").arg(codigo), {});
        QString renomeado = xml;
        renomeado.replace(kChaveNFCe, nova);
        QFile::remove(renomeado);
        if (c.arquivoNovoExiste)
            gravarArquivo(renomeado, "<nfeProc/>");
        venda(codigo, {{"NUMERO_NOTAFISCAL", 456},
                       {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
                       {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")},
                       {"NFE_CHAVEACESSO", kChaveNFCe},
                       {"NFE_ARQUIVO", xml}});
        responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(613, c.motivo.toUtf8()));
        presenter.clear();

        transmissao->Recuperar(transmissao->LerLinha(codigo));

        // The box shows every key of the reason in groups of four.
        QString motivo = c.motivo;
        const qsizetype inicio = motivo.indexOf(QStringLiteral("[chNFe: ")) + 8;
        if (inicio >= 8 && motivo.mid(inicio, 44).size() == 44 && motivo.at(inicio).isDigit())
            motivo.replace(inicio, 44, test::ChaveEmGrupos(motivo.mid(inicio, 44)));
        EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Informação|Status:\n613-") + motivo});
        EXPECT_EQ(coluna(codigo, QStringLiteral("NFE_CHAVEACESSO")), c.chaveEsperada);
        EXPECT_EQ(coluna(codigo, QStringLiteral("NFE_ARQUIVO")), c.arquivoTrocado ? renomeado : xml);
        EXPECT_EQ(coluna(codigo, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("0"));
        ++codigo;
    }
    EXPECT_TRUE(recuperadas.isEmpty());
}

} // namespace
