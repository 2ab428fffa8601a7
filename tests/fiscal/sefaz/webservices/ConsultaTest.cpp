// The protocol query against the fake SEFAZ: the request, the protocol merged into a loaded
// document, a cancelled document with its events, and the event files and their names.
#include "ServicosNFeSupport.h"

#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QRegularExpression>

namespace tolv::fiscal::test {
namespace {

// The protocol number ends in 017 and the cancellation event's in 099, so a test can tell from the
// number alone which of the two was used.
QByteArray protNFe(const QString& chave, const QString& digVal)
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" +
           chave.toLatin1() + "</chNFe><dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto><nProt>135250000000017</nProt>"
           "<digVal>" + digVal.toLatin1() + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
           "</infProt></protNFe>";
}

// A registered cancellation (or other event) of the key, as the query answer carries it.
QByteArray procEvento(const QString& chave, const char* tpEvento = "110111", const QString& id = {})
{
    // The usual Id is "ID", the event type, the key and the two-digit sequence 01. Passing id
    // replaces just this attribute; the key inside the event stays right.
    const QByteArray ident = id.isEmpty() ? "ID" + QByteArray(tpEvento) + chave.toLatin1() + "01" : id.toLatin1();
    return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"" + ident +
           "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + chave.toLatin1() +
           "</chNFe><dhEvento>2025-03-11T10:00:00-03:00</dhEvento><tpEvento>" + tpEvento +
           "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
           "Cancelamento</descEvento><nProt>135250000000017</nProt><xJust>Erro na digitacao dos dados</xJust></detEvento>"
           "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic>"
           "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" +
           chave.toLatin1() + "</chNFe><tpEvento>" + tpEvento + "</tpEvento><xEvento>Cancelamento registrado</xEvento>"
           "<nSeqEvento>1</nSeqEvento><dhRegEvento>2025-03-11T10:00:05-03:00</dhRegEvento><nProt>135250000000099"
           "</nProt></infEvento></retEvento></procEventoNFe>";
}

// In conteudo the protocol comes before the events, and it may be empty for a document that was
// not found.
QByteArray respostaConsulta(int cStat, const QByteArray& xMotivo, const QString& chave, const QByteArray& conteudo)
{
    return tolv::test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\"><retConsSitNFe " + kNsNFe +
        " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray::number(cStat) +
        "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-12T08:00:00-03:00</dhRecbto><chNFe>" +
        chave.toLatin1() + "</chNFe>" + conteudo + "</retConsSitNFe></nfeResultMsg>");
}

class ConsultaTest : public ServicosNFeTest
{
protected:
    void SetUp() override
    {
        ServicosNFeTest::SetUp();
        preparar(TnfModeloDF::moNFCe, {QStringLiteral("NfeConsultaProtocolo")});
    }

    // A cancelled document is answered with 101, its original authorisation and the event that
    // cancelled it. The document must already be signed, as its key and digest go into the answer.
    QByteArray cancelada(NotaFiscal& nota, const char* tpEvento = "110111", const QString& id = {})
    {
        return respostaConsulta(101, "Cancelamento de NF-e homologado", nota.NumID(),
                                protNFe(nota.NumID(), nota.NFe().signature.DigestValue) +
                                    procEvento(nota.NumID(), tpEvento, id));
    }

    // The date is the event's own day, 11 March 2025, taken from dhEvento. The files are therefore
    // looked for by the date of the event and not by the day the test runs.
    QString pastaEventos()
    {
        return nfe.Configuracoes().Arquivos().GetPathEvento(TFiscalTipoEvento::teCancelamento,
                                                           QStringLiteral("11222333000181"), {},
                                                           QDateTime(QDate(2025, 3, 11), QTime(0, 0)));
    }
};

TEST_F(ConsultaTest, ChaveLimpaValidadaUmaVez)
{
    TNFeConsulta& consulta = nfe.WebServices().Consulta();
    const QString chave = QStringLiteral("35250311222333000181650020000004561506070805");
    // The prefix and the spaces are dropped, leaving the 44 digits.
    consulta.setNFeChave(QStringLiteral("NFe 3525 0311 2223 3300 0181 6500 2000 0004 5615 0607 0805"));
    EXPECT_EQ(consulta.NFeChave(), chave);
    // Setting a key that is already clean must give the same result, so cleaning twice does no
    // harm.
    consulta.setNFeChave(chave);
    EXPECT_EQ(consulta.NFeChave(), chave);

    // The same key with its last digit changed from 5 to 6, so the check digit no longer matches.
    const QString errada = QStringLiteral("35250311222333000181650020000004561506070806");
    EXPECT_EQ(erroDe([&] { consulta.setNFeChave(errada); }), QStringLiteral("Chave \"") + errada + QStringLiteral("\" inválida."));
    // A refused key leaves the earlier one in place.
    EXPECT_EQ(consulta.NFeChave(), chave);
}

TEST_F(ConsultaTest, DocumentoAutorizadoRecebeProtocoloENfeProc)
{
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    responder("NfeConsultaProtocolo",
              respostaConsulta(100, "Autorizado o uso da NF-e", nota.NumID(),
                               protNFe(nota.NumID(), nota.NFe().signature.DigestValue)));

    // Without a key, the query is made for the document in the list, and the result is merged into
    // it.
    EXPECT_TRUE(nfe.Consultar());

    const QStringList pedidos = pedidosEm("NfeConsultaProtocolo");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(validoNoSchema(pedidos[0], "consSitNFe_v4.00.xsd"));
    EXPECT_TRUE(pedidos[0].contains(QLatin1String("<chNFe>") + nota.NumID()));

    const TNFeConsulta& consulta = nfe.WebServices().Consulta();
    EXPECT_EQ(consulta.cStat(), 100);
    EXPECT_EQ(consulta.Protocolo(), QStringLiteral("135250000000017"));
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("135250000000017"));
    EXPECT_EQ(nota.NFe().procNFe.cStat, 100);
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<nfeProc versao=\"4.00\"")));
    // The joined document with events stays empty here, as the answer brings no event and none was
    // asked for.
    EXPECT_TRUE(consulta.RetNFeDFe().isEmpty());

    const TNFe& n = nota.NFe();
    // The final file goes into the folder of the current date, unlike the event files, which
    // follow the event's date.
    const QString pasta = nfe.Configuracoes().Arquivos().GetPathNFe(QDateTime::currentDateTime(), n.Emit.CNPJCPF,
                                                                    n.Emit.IE, n.Ide.modelo);
    const QString arquivo = pasta + QLatin1Char('/') + nota.NumID() + QStringLiteral("-nfe.xml");
    ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
    // The stored file and the text in memory must be the same, so the schema check below holds for
    // both.
    EXPECT_EQ(QString::fromUtf8(ler(arquivo)), nota.XMLOriginal());
    EXPECT_TRUE(validoNoSchema(nota.XMLOriginal(), "procNFe_v4.00.xsd"));
}

TEST_F(ConsultaTest, CanceladaMantemAutorizacaoNoDocumentoEGravaEventos)
{
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    nfe.Configuracoes().Arquivos().SalvarEvento = true;
    responder("NfeConsultaProtocolo", cancelada(nota));

    // The second argument asks for the events to be extracted as well.
    EXPECT_TRUE(nfe.Consultar({}, true));

    const TNFeConsulta& consulta = nfe.WebServices().Consulta();
    EXPECT_EQ(consulta.cStat(), 101);
    // The service reports the cancellation's protocol, 099, while the document keeps its
    // authorisation, status 100 and protocol 017. Updating the document takes a setting that is
    // not turned on here.
    EXPECT_EQ(consulta.Protocolo(), QStringLiteral("135250000000099"));
    EXPECT_EQ(consulta.procEventoNFe().Count(), 1);
    EXPECT_EQ(nota.NFe().procNFe.cStat, 100);
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("135250000000017"));
    EXPECT_TRUE(consulta.RetNFeDFe().startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe>"
                                                               "<procNFe versao=\"4.00\"><NFe")));
    EXPECT_EQ(arquivos(nota.NumID() + QStringLiteral("-NFeDFe.xml")).size(), 1);

    // The file name is the event's Id without its "ID" prefix: the type 110111, the key, then 01.
    const QString evento = pastaEventos() + QStringLiteral("/110111") + nota.NumID() + QStringLiteral("01-procEventoNFe.xml");
    ASSERT_TRUE(QFileInfo::exists(evento)) << evento.toStdString();
    // Reading the file back shows that it is a complete event by itself, with the request's data
    // and the registration status 135.
    TRetEventoNFe lido;
    lido.XmlRetorno = QString::fromUtf8(ler(evento));
    ASSERT_TRUE(lido.LerXml());
    EXPECT_EQ(lido.versao, QStringLiteral("1.00"));
    EXPECT_EQ(lido.InfEvento.tpEvento, TFiscalTipoEvento::teCancelamento);
    ASSERT_EQ(lido.retEvento.Count(), 1);
    EXPECT_EQ(lido.retEvento[0].RetInfEvento.cStat, 135);
}

TEST_F(ConsultaTest, CanceladaComAtualizacaoRegeneraODocumento)
{
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // This setting is the difference from the test before: given the same answer, the document now
    // takes status 101 and the cancellation's protocol 099, both in its fields and in its XML.
    nfe.Configuracoes().Geral().AtualizarXMLCancelado = true;
    responder("NfeConsultaProtocolo", cancelada(nota));

    EXPECT_TRUE(nfe.Consultar());

    EXPECT_EQ(nota.NFe().procNFe.cStat, 101);
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("135250000000099"));
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<nProt>135250000000099</nProt>")));
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<cStat>101</cStat>")));
}

TEST_F(ConsultaTest, CancelamentoPorSubstituicaoTambemCancela)
{
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // 110112 is another event type that must count as a cancellation, just like 110111.
    responder("NfeConsultaProtocolo", cancelada(nota, "110112"));

    EXPECT_TRUE(nfe.Consultar());
    EXPECT_EQ(nfe.WebServices().Consulta().Protocolo(), QStringLiteral("135250000000099"));
    // The message is the event's own reason and not the "Cancelamento de NF-e homologado" of the
    // answer around it.
    EXPECT_EQ(nfe.WebServices().Consulta().Msg(), QStringLiteral("Evento registrado e vinculado a NF-e"));
}

TEST_F(ConsultaTest, IdDeEventoQueNaoEChaveNaoViraCaminho)
{
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // The key is copied because the query below empties the list, and the reference to the
    // document must not be used after that.
    const QString chave = nota.NumID();
    nfe.Configuracoes().Arquivos().SalvarEvento = true;
    // The Id holds path parts where the type, key and sequence should be, so no file name can be
    // taken from it.
    responder("NfeConsultaProtocolo", cancelada(nota, "110111", QStringLiteral("../../../x")));

    // A query by key empties the list: only the events are written out.
    EXPECT_TRUE(nfe.Consultar(chave, true));
    EXPECT_EQ(nfe.NotasFiscais().Count(), 0);

    const QStringList eventos = arquivos(QStringLiteral("-procEventoNFe.xml"));
    ASSERT_EQ(eventos.size(), 1);
    // The event is still saved, and in its normal folder. The expected path is normalised first
    // because the two are compared as text.
    EXPECT_EQ(QFileInfo(eventos[0]).absolutePath(), QDir::cleanPath(pastaEventos()));
    // Fourteen digits stand in for the Id in the file name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}-procEventoNFe\\.xml$"))
                    .match(QFileInfo(eventos[0]).fileName())
                    .hasMatch())
        << eventos[0].toStdString();
}

TEST_F(ConsultaTest, RespostaQueNaoEProcessadaNemCanceladaDaFalso)
{
    NotaFiscal& nota = carregar("escritor-nfce65-minima.xml");
    // Status 217 is neither an authorisation nor a cancellation. The query itself worked, so the
    // result is false without an exception, and the document is left with no protocol.
    responder("NfeConsultaProtocolo", respostaConsulta(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ",
                                                       nota.NumID(), {}));
    EXPECT_FALSE(nfe.Consultar());
    EXPECT_EQ(nfe.WebServices().Consulta().cStat(), 217);
    EXPECT_TRUE(nota.NFe().procNFe.nProt.isEmpty());
}

} // namespace
} // namespace tolv::fiscal::test
