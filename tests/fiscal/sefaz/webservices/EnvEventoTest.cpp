// Sending events against the fake SEFAZ: the endpoint by type, the signed and validated request,
// the answers matched to their events, the procEventoNFe kept and written, and the refusals.
#include "ServicosNFeSupport.h"

#include "fiscal/sefaz/eventos/CartaCorrecao.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"
#include "fiscal/sefaz/webservices/WebServices.h"

#include <QDir>
#include <QFileInfo>

namespace tolv::fiscal::test {
namespace {

using evento::TInfEvento;
using evento::TRetInfEvento;

// Model 65 at digits 21 and 22, against 55 in the NF-e keys, with series 002 and number 000000456.
// It goes with the routes tested under moNFCe.
const QString kChaveNFCe = QStringLiteral("35250311222333000181650020000004561506070805");
// The two escaped bytes are the letter à in UTF-8. Carrying it from the answer to the saved file
// shows that the text is neither decoded twice nor reduced to ASCII on the way.
const QByteArray kRegistrado = "Evento registrado e vinculado \xc3\xa0 NF-e";

// One answered event inside a batch. Key, type and sequence tell which sent event it belongs to; a
// rejected event is given an empty nProt.
struct RetEvento
{
    QString chave;
    const char* tpEvento;
    int nSeq;
    int cStat;
    QByteArray xMotivo;
    QByteArray nProt;
};

// The answer has two levels of status: cStat here is that of the batch, while the one in every
// RetEvento is that of a single event, so an accepted batch can hold a rejected event. The batch
// number is fixed at 7; tests that send batch 8 or 9 get 7 back and still expect success.
QByteArray respostaEvento(int cStat, const QByteArray& xMotivo, const QList<RetEvento>& eventos)
{
    QByteArray corpo = "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\"><retEnvEvento " +
                       kNsNFe + " versao=\"1.00\"><idLote>7</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                       "<cOrgao>35</cOrgao><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo +
                       "</xMotivo>";
    // The events are written in list order, which lets a test answer in an order different from
    // the one sent.
    for (const RetEvento& r : eventos)
        corpo += "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35"
                 "</cOrgao><cStat>" + QByteArray::number(r.cStat) + "</cStat><xMotivo>" + r.xMotivo + "</xMotivo><chNFe>" +
                 r.chave.toLatin1() + "</chNFe><tpEvento>" + r.tpEvento + "</tpEvento><xEvento>Registrado</xEvento>"
                 "<nSeqEvento>" + QByteArray::number(r.nSeq) + "</nSeqEvento><dhRegEvento>2025-03-12T10:00:05-03:00"
                 "</dhRegEvento><nProt>" + r.nProt + "</nProt></infEvento></retEvento>";
    return tolv::test::envelopeResposta(corpo + "</retEnvEvento></nfeResultMsg>");
}

// Exposes the endpoint choice.
class Rota : public TNFeEnvEvento
{
public:
    using TNFeEnvEvento::TNFeEnvEvento;
    // Runs the choice of endpoint alone, so that layout, address and version can be inspected
    // without sending anything.
    void definir() { DefinirURL(); }
};

class EnvEventoTest : public ServicosNFeTest
{
protected:
    // The services can only be redirected after the component has been prepared. Saving events is
    // turned on because the tests look for the procEventoNFe files.
    void SetUp() override
    {
        ServicosNFeTest::SetUp();
        preparar(TnfModeloDF::moNFe, {});
        apontar(TnfModeloDF::moNFe);
        nfe.Configuracoes().Arquivos().SalvarEvento = true;
    }

    // Every section the events may take points its event services at the fake.
    void apontar(TnfModeloDF modelo)
    {
        // The model is set together with the services, so a test that changes between NF-e and
        // NFC-e calls this again instead of changing the model alone.
        nfe.Configuracoes().Geral().setModeloDF(modelo);
        QByteArray texto;
        for (const char* secao : {"NFe_SP_H", "NFe_AN_H", "NFe_SVRS_H", "NFe_SVC-AN_H", "NFe_SVC-RS_H", "NFCe_SP_H",
                                  "NFCe_AN_H", "NFCe_SVRS_H"}) {
            texto += QByteArray("[") + secao + "]\n";
            for (const char* servico : {"RecepcaoEvento", "EventoEPEC", "NfeConsultaProtocolo"}) {
                const QByteArray versao = QByteArray(servico) == "NfeConsultaProtocolo" ? "4.00" : "1.00";
                // Section and service are repeated in the path: RecepcaoEvento_1.00 under NFe_AN_H
                // leads to /NFe_AN_H/RecepcaoEvento. The address reached then tells which section
                // was chosen, although one fake serves them all.
                texto += QByteArray(servico) + '_' + versao + '=' +
                         sefaz.url(QByteArray("/") + secao + '/' + servico).toUtf8() + '\n';
            }
        }
        // The file has to be written before the two calls below, which load the parameters again;
        // in the other order the addresses from before would stay in use.
        gravar(nfe.Configuracoes().Arquivos().IniServicos(), texto);
        nfe.Configuracoes().WebServices().LerParams();
        nfe.LerParamsIni(false);
    }

    void responderEvento(const QByteArray& corpo, const char* secao = "NFe_SP_H")
    {
        sefaz.responder(QByteArray("/") + secao + "/RecepcaoEvento", {200, corpo});
    }

    // Compares the full path, section included, and hides the inherited helper of the same name,
    // which is called with a service name. The result holds only the content of nfeDadosMsg, ready
    // for the schema and signature checks.
    QStringList pedidosEm(const char* caminho) const
    {
        QStringList mensagens;
        for (const auto& pedido : sefaz.pedidos())
            if (pedido.target == caminho)
                mensagens << ExtrairRetornoWS({QStringLiteral("nfeDadosMsg")}, QString::fromUtf8(pedido.body));
        return mensagens;
    }

    // Adds an event to the component's own list and returns a reference into it, so what a test
    // sets afterwards is what gets sent. The reference must not be used after the list is cleared.
    // The date is fixed at offset -03:00, -10800 seconds, which keeps the folder month
    // predictable.
    TInfEvento& novoEvento(TFiscalTipoEvento tipo)
    {
        TInfEvento& e = nfe.EventoNFe().Evento.New().InfEvento;
        e.tpEvento = tipo;
        e.dhEvento = QDateTime(QDate(2025, 3, 12), QTime(10, 0), QTimeZone(-3 * 3600));
        return e;
    }

    // Key and CNPJ are left unset on purpose of the test flow: with a note loaded, sending fills
    // them in from it. The default justification is long enough for the layout, and one test
    // passes a shorter text to be refused.
    TInfEvento& cancelamento(const QString& xJust = QStringLiteral("Venda desfeita a pedido do cliente"))
    {
        TInfEvento& e = novoEvento(TFiscalTipoEvento::teCancelamento);
        e.detEvento.nProt = QStringLiteral("135250000000017");
        e.detEvento.xJust = xJust;
        return e;
    }

    ::testing::AssertionResult assinado(const QString& pedido)
    {
        // Checks the signature over infEvento and carries the verifier's explanation into the test
        // output when it fails.
        QString erro;
        if (nfe.SSL().VerificarAssinatura(pedido, erro, QStringLiteral("infEvento")))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << erro.toStdString();
    }
};

// Shows which section and layout follow from event type, emission form and model. No answer is
// prepared, because nothing is sent.
TEST_F(EnvEventoTest, RotaPorTipoEFormaDeEmissao)
{
    const QString chaveNFe = QStringLiteral("35250311222333000181550010000001231102030406");
    // For an NF-e, a cancellation or correction letter goes to the state or to the contingency
    // service of the emission form, while recipient statements and EPEC go to NFe_AN_H. Financial
    // conciliation goes to NFe_SVRS_H for an NF-e but stays with the state for an NFC-e, even
    // under teSVCAN. EPEC of an NFC-e is the one case here with a service of its own, EventoEPEC.
    const struct
    {
        TFiscalTipoEvento tipo;
        TFiscalTipoEmissao forma;
        TnfModeloDF modelo;
        int uf;
        QString chave;
        TLayOut layout;
        const char* caminho;
    } casos[] = {
        {TFiscalTipoEvento::teCancelamento, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEvento, "/NFe_SP_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teCancelamento, TFiscalTipoEmissao::teSVCAN, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEvento, "/NFe_SVC-AN_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teCCe, TFiscalTipoEmissao::teSVCRS, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEvento, "/NFe_SVC-RS_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teManifDestConfirmacao, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEventoAN, "/NFe_AN_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teConcFinanceira, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEvento, "/NFe_SVRS_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teConcFinanceira, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFCe, 35, kChaveNFCe,
         TLayOut::LayNFeEvento, "/NFCe_SP_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teConcFinanceira, TFiscalTipoEmissao::teSVCAN, TnfModeloDF::moNFCe, 35, kChaveNFCe,
         TLayOut::LayNFeEvento, "/NFCe_SP_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teEPECNFe, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFCe, 35, kChaveNFCe,
         TLayOut::LayNFCeEPEC, "/NFCe_SP_H/EventoEPEC"},
        {TFiscalTipoEvento::teEPECNFe, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEventoAN, "/NFe_AN_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teInsucessoEntregaNFe, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEvento, "/NFe_SVRS_H/RecepcaoEvento"},
        {TFiscalTipoEvento::teImporALCZFM, TFiscalTipoEmissao::teNormal, TnfModeloDF::moNFe, 35, chaveNFe,
         TLayOut::LayNFeEvento, "/NFe_SVRS_H/RecepcaoEvento"},
    };
    for (const auto& caso : casos) {
        // Model and addresses come first, then the emission form, then a list emptied of the
        // previous case. A leftover event would leave two types in the batch whose route is being
        // chosen.
        apontar(caso.modelo);
        nfe.Configuracoes().Geral().setFormaEmissao(caso.forma);
        nfe.EventoNFe().Evento.Clear();
        TInfEvento& e = novoEvento(caso.tipo);
        e.chNFe = caso.chave;
        e.tpAmb = TFiscalTipoAmbiente::taHomologacao;
        Rota rota(nfe, nfe.EventoNFe());
        rota.definir();
        EXPECT_EQ(rota.Layout(), caso.layout) << TpEventoToStr(caso.tipo).toStdString();
        EXPECT_EQ(rota.URL(), sefaz.url(caso.caminho)) << TpEventoToStr(caso.tipo).toStdString();
        EXPECT_EQ(rota.VersaoServico(), QStringLiteral("1.00"));
    }
}

// Follows one accepted cancellation from request to disk. The event kept by the component, the
// parsed answer and the saved file have to agree with one another.
TEST_F(EnvEventoTest, CancelamentoRegistradoGuardaProcEvento)
{
    NotaFiscal& nota = carregar("escritor-nfe55-minima.xml");
    responderEvento(respostaEvento(128, "Lote de evento processado",
                                   {{nota.NumID(), "110111", 1, 135, kRegistrado, "135250000000123"}}));
    cancelamento();

    EXPECT_TRUE(nfe.EnviarEvento(7));

    const QStringList pedidos = pedidosEm("/NFe_SP_H/RecepcaoEvento");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(validoNoSchema(pedidos[0], "envEvento_v1.00.xsd"));
    EXPECT_TRUE(assinado(pedidos[0]));
    // The test sets neither key nor CNPJ on the event, so both values here were taken from the
    // loaded note.
    EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<chNFe>") + nota.NumID() + QStringLiteral("</chNFe>")));
    EXPECT_TRUE(pedidos[0].contains(QLatin1String("<CNPJ>11222333000181</CNPJ>")));
    EXPECT_TRUE(pedidos[0].contains(QLatin1String("<idLote>7</idLote>")));

    const TInfEventoCollectionItem& item = nfe.EventoNFe().Evento[0];
    // The identifier is ID, the type 110111, the 44-digit key and a two-digit sequence, 54
    // characters in all. The file name is the same text without the leading ID, which is why
    // mid(2) is used below.
    const QString id = QStringLiteral("ID110111") + nota.NumID() + QStringLiteral("01");
    EXPECT_EQ(item.InfEvento.id, id);
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.RetInfEvento.nProt, QStringLiteral("135250000000123"));
    EXPECT_EQ(item.RetInfEvento.xMotivo, QString::fromUtf8(kRegistrado));

    // The folder is asked of the configuration with the event's type, CNPJ and date rather than
    // written out, so the test checks that sending uses the same rule.
    const QString pasta = nfe.Configuracoes().Arquivos().GetPathEvento(TFiscalTipoEvento::teCancelamento,
                                                                       QStringLiteral("11222333000181"), {},
                                                                       item.InfEvento.dhEvento);
    const QString arquivo = QDir(pasta).filePath(id.mid(2) + QStringLiteral("-procEventoNFe.xml"));
    ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
    EXPECT_EQ(item.RetInfEvento.NomeArquivo, arquivo);

    // The parsed answer is a separate object from the event list. XML and file name are set in
    // both, so callers may read either.
    const TRetInfEvento& resposta = nfe.WebServices().EnvEvento().EventoRetorno().retEvento[0].RetInfEvento;
    EXPECT_EQ(resposta.NomeArquivo, arquivo);
    EXPECT_EQ(resposta.XML, item.RetInfEvento.XML);

    const QByteArray gravado = ler(arquivo);
    EXPECT_TRUE(gravado.contains(kRegistrado));
    EXPECT_TRUE(validoNoSchema(QString::fromUtf8(gravado), "procEventoCancNFe_v1.00.xsd"));
    // The signature has to hold in the saved file as well: wrapping the event together with its
    // answer must not alter the signed part by a single character.
    EXPECT_TRUE(assinado(QString::fromUtf8(gravado)));
    EXPECT_TRUE(item.RetInfEvento.XML.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\""));
    EXPECT_TRUE(item.RetInfEvento.XML.contains(kRegistrado));
    // The comparison starts at the root element, leaving out whatever the file has before it. From
    // there on, memory and disk must be identical.
    EXPECT_TRUE(item.RetInfEvento.XML.endsWith(gravado.mid(gravado.indexOf("<procEventoNFe"))));
}

// The batch is accepted with 128 and its only event is refused with 573. Sending still returns
// true, so callers must look at each event's cStat. Without a registration there is no
// procEventoNFe, neither in memory nor on disk.
TEST_F(EnvEventoTest, EventoRejeitadoNoLoteAceito)
{
    NotaFiscal& nota = carregar("escritor-nfe55-minima.xml");
    responderEvento(respostaEvento(128, "Lote de evento processado",
                                   {{nota.NumID(), "110111", 1, 573, "Rejeicao: Duplicidade de evento", ""}}));
    cancelamento();

    EXPECT_TRUE(nfe.EnviarEvento(7));

    const TInfEventoCollectionItem& item = nfe.EventoNFe().Evento[0];
    EXPECT_EQ(item.RetInfEvento.cStat, 573);
    EXPECT_EQ(item.RetInfEvento.xMotivo, QStringLiteral("Rejeicao: Duplicidade de evento"));
    EXPECT_TRUE(item.RetInfEvento.XML.isEmpty());
    EXPECT_TRUE(item.RetInfEvento.NomeArquivo.isEmpty());
    EXPECT_TRUE(arquivos(QStringLiteral("-procEventoNFe.xml")).isEmpty());
}

// Here the batch itself is refused, so there are no events to look at and the call raises the
// reason given by the service. The status remains readable on the service and on the parsed answer
// after the exception.
TEST_F(EnvEventoTest, LoteRejeitadoLevantaComOMotivo)
{
    carregar("escritor-nfe55-minima.xml");
    responderEvento(respostaEvento(215, "Rejeicao: Falha no schema XML", {}));
    cancelamento();

    EXPECT_EQ(erroDe([&] { nfe.EnviarEvento(7); }), QStringLiteral("Rejeicao: Falha no schema XML"));
    EXPECT_EQ(nfe.WebServices().EnvEvento().cStat(), 215);
    EXPECT_EQ(nfe.WebServices().EnvEvento().EventoRetorno().cStat, 215);
    EXPECT_TRUE(arquivos(QStringLiteral("-procEventoNFe.xml")).isEmpty());
}

// Two letters for one key differ only in sequence. The answers come back as 2 then 1, so matching
// by position, or by key and type alone, would give the first letter the protocol ending in 202
// instead of 201.
TEST_F(EnvEventoTest, DuasCartasNaMesmaChaveTemCadaUmaSeuProtocolo)
{
    NotaFiscal& nota = carregar("escritor-nfe55-minima.xml");
    for (int seq : {1, 2}) {
        TInfEvento& cce = nfe.CartaCorrecao().CCe().Evento.New().InfEvento;
        cce.chNFe = nota.NumID();
        cce.CNPJ = QStringLiteral("11222333000181");
        // The sequence also serves as the minute, 10:01 and 10:02, so the two letters do not share
        // a time.
        cce.dhEvento = QDateTime(QDate(2025, 3, 12), QTime(10, seq), QTimeZone(-3 * 3600));
        cce.nSeqEvento = seq;
        cce.detEvento.xCorrecao = QStringLiteral("Correção número %1 do endereço de entrega").arg(seq);
    }
    responderEvento(respostaEvento(128, "Lote de evento processado",
                                   {{nota.NumID(), "110110", 2, 135, kRegistrado, "135250000000202"},
                                    {nota.NumID(), "110110", 1, 135, kRegistrado, "135250000000201"}}));

    EXPECT_TRUE(nfe.EnviarCartaCorrecao(8));

    const QStringList pedidos = pedidosEm("/NFe_SP_H/RecepcaoEvento");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(validoNoSchema(pedidos[0], "envEvento_v1.00.xsd"));
    // The space after the name matters: it matches the opening tag with its attributes but not
    // SignatureValue or SignatureMethod, so the count is one signature per event.
    EXPECT_EQ(pedidos[0].count(QLatin1String("<Signature ")), 2);

    // The letters were added through CartaCorrecao but are read here from EventoNFe, where sending
    // puts them. Their order is the order in which they were added, not that of the answers.
    const TInfEventoCollection& eventos = nfe.EventoNFe().Evento;
    ASSERT_EQ(eventos.Count(), 2);
    EXPECT_EQ(eventos[0].RetInfEvento.nProt, QStringLiteral("135250000000201"));
    EXPECT_EQ(eventos[1].RetInfEvento.nProt, QStringLiteral("135250000000202"));
    // The names differ in their last two digits, 01 and 02. If the sequence were left out, the
    // second file would replace the first.
    EXPECT_NE(eventos[0].RetInfEvento.NomeArquivo, eventos[1].RetInfEvento.NomeArquivo);
    EXPECT_TRUE(eventos[0].RetInfEvento.XML.contains("135250000000201"));
    EXPECT_FALSE(eventos[0].RetInfEvento.XML.contains("135250000000202"));
    EXPECT_EQ(arquivos(QStringLiteral("-procEventoNFe.xml")).size(), 2);
}

// A recipient statement goes to NFe_AN_H, so the answer is prepared there; on the default section
// it would not be found. This type carries a justification, which has to reach the request in a
// form the schema accepts.
TEST_F(EnvEventoTest, DesconhecimentoLevaAJustificativa)
{
    NotaFiscal& nota = carregar("escritor-nfe55-minima.xml");
    responderEvento(respostaEvento(128, "Lote de evento processado",
                                   {{nota.NumID(), "210220", 1, 135, kRegistrado, "891250000000001"}}),
                    "NFe_AN_H");
    TInfEvento& e = novoEvento(TFiscalTipoEvento::teManifDestDesconhecimento);
    e.SetcOrgao(91);
    e.CNPJ = QStringLiteral("11222333000181");
    e.detEvento.xJust = QStringLiteral("Nao reconhecemos esta operacao");

    EXPECT_TRUE(nfe.EnviarEvento(9));

    const QStringList pedidos = pedidosEm("/NFe_AN_H/RecepcaoEvento");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].contains(QLatin1String("<xJust>Nao reconhecemos esta operacao</xJust>")));
    EXPECT_TRUE(validoNoSchema(pedidos[0], "envEvento_v1.00.xsd"));
}

// There are two barriers before the network, told apart by the start of the message. A
// justification of 10 characters, under the 15 the layout asks for, stops at the check of the
// event's data; the second part stops at the validation of the message. The fake must have seen no
// request after either.
TEST_F(EnvEventoTest, DetalheInvalidoRecusadoAntesDeEnviar)
{
    carregar("escritor-nfe55-minima.xml");
    cancelamento(QStringLiteral("Curta 1234"));

    const QString erro = erroDe([&] { nfe.EnviarEvento(7); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Falha na validação dos dados do Evento: "))) << erro.toStdString();
    EXPECT_TRUE(sefaz.pedidos().isEmpty());

    // A type the writer cannot write has no schema.
    nfe.EventoNFe().Evento.Clear();
    novoEvento(TFiscalTipoEvento::teEncerramento);
    EXPECT_TRUE(erroDe([&] { nfe.EnviarEvento(7); }).startsWith(QStringLiteral("Falha na validação da Mensagem do Evento: ")));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// The cancellation needs the authorisation protocol, so the note's status is asked first and the
// event is sent second. The protocol ending in 777 exists only in the answer to the status query;
// finding it in the second request proves that it was carried over. The event's own registration
// has another number, ending in 778.
TEST_F(EnvEventoTest, CancelamentoConsultaOProtocoloEEnviaOEvento)
{
    NotaFiscal& nota = carregar("escritor-nfe55-minima.xml");
    // The answer repeats the key and the signature digest of the loaded note, so that the protocol
    // describes this very document and not another with the same number.
    sefaz.responder("/NFe_SP_H/NfeConsultaProtocolo",
                    {200, tolv::test::envelopeResposta(
                              "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
                              "<retConsSitNFe " + kNsNFe + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4"
                              "</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
                              "<dhRecbto>2025-03-12T08:00:00-03:00</dhRecbto><chNFe>" + nota.NumID().toLatin1() +
                              "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4"
                              "</verAplic><chNFe>" + nota.NumID().toLatin1() + "</chNFe><dhRecbto>2025-03-10T14:30:07-03:00"
                              "</dhRecbto><nProt>135250000000777</nProt><digVal>" +
                              nota.NFe().signature.DigestValue.toLatin1() + "</digVal><cStat>100</cStat><xMotivo>"
                              "Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retConsSitNFe></nfeResultMsg>")});
    responderEvento(respostaEvento(128, "Lote de evento processado",
                                   {{nota.NumID(), "110111", 1, 135, kRegistrado, "135250000000778"}}));

    EXPECT_TRUE(nfe.Cancelamento(QStringLiteral("Venda desfeita a pedido do cliente"), 11));

    const auto vistos = sefaz.pedidos();
    // Exactly two requests, in this order. The count is asserted before indexing, so a missing
    // request fails the test instead of reading past the end.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0].target, QByteArray("/NFe_SP_H/NfeConsultaProtocolo"));
    EXPECT_EQ(vistos[1].target, QByteArray("/NFe_SP_H/RecepcaoEvento"));
    EXPECT_TRUE(QString::fromUtf8(vistos[1].body).contains(QLatin1String("<nProt>135250000000777</nProt>")));

    const TInfEventoCollectionItem& item = nfe.EventoNFe().Evento[0];
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    ASSERT_TRUE(QFileInfo::exists(item.RetInfEvento.NomeArquivo));
    EXPECT_TRUE(validoNoSchema(QString::fromUtf8(ler(item.RetInfEvento.NomeArquivo)), "procEventoCancNFe_v1.00.xsd"));
}

} // namespace
} // namespace tolv::fiscal::test
