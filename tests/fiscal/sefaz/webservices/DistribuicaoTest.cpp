// The DF-e distribution against the fake SEFAZ: the request of each query form, the four NF-e
// document kinds of an answer named, listed and saved under the download folders, the docZip
// contents that stop reading or get no name, the answers refused whole for their number of
// documents or their unpacked size, and the statuses that end the query.
#include "ServicosNFeSupport.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/sefaz/mensagens/RetDistDFeInt.h"
#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "support/Gzip.h"
#include "support/PicoDeMemoria.h"

#include <QFile>


namespace tolv::fiscal::test {
namespace {

// The folders and names expected below can be read off the keys. This one splits as 35, 2504,
// 11222333000181, 55, 001, 000012345, 1, 00000001, 4: state, year and month, issuer CNPJ, model,
// series, number, emission form, code and check digit. Its documents are expected under
// 11222333000181/202504.
const QString kChaveResumo = QStringLiteral("35250411222333000181550010000123451000000014");
// Splits the same way, with month 2505 and number 000045871, which is the 45871 expected when the
// saved NF-e is read back. It must stay equal to the key inside the fixture, because the file
// names and the event built below rely on it.
const QString kChaveProc = QStringLiteral("35250511222333000181550010000458711384756124"); // the fixture nfeProc
const QByteArray kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

using tolv::test::gzip;

// The content goes in as given, neither compressed nor encoded here, so that a test can place
// broken Base64 or broken gzip in an otherwise correct element. The NSU is padded to 15 digits: 2
// becomes 000000000000002, the form compared later with NSUIlegivel and UltNSULido.
QByteArray docZip(int nsu, const QByteArray& schema, const QByteArray& conteudoBase64)
{
    return "<docZip NSU=\"" + QByteArray::number(nsu).rightJustified(15, '0') + "\" schema=\"" + schema + "\">" +
           conteudoBase64 + "</docZip>";
}

// Packs a document as the service does, gzip first and Base64 over it. The cases that need a
// readable envelope around questionable XML go through here.
QByteArray docZipDe(int nsu, const QByteArray& schema, const QByteArray& documento)
{
    return docZip(nsu, schema, gzip(documento).toBase64());
}

// Only the key varies. Issuer, value and the April 2025 dates stay fixed whatever key is passed,
// so a summary built with kChaveProc still carries an issue date of 2025-04-10. The key is not
// checked, which lets a test pass a malformed one.
QByteArray resNFe(const QString& chave)
{
    return "<resNFe " + kNs + " versao=\"1.01\"><chNFe>" + chave.toUtf8() +
           "</chNFe><CNPJ>11222333000181</CNPJ><xNome>FORNECEDOR TESTE LTDA</xNome><IE>110042490114</IE>"
           "<dhEmi>2025-04-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>150.75</vNF><digVal>"
           "ZGlnZXN0ZGVzdGVkb2N1bWVudG8=</digVal><dhRecbto>2025-04-10T10:00:05-03:00</dhRecbto>"
           "<nProt>135250000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// The summary of a cancellation (110111), sequence 1, of the note in kChaveResumo. Type, key and a
// two-digit sequence form the expected file name: 110111, the 44 digits, then 01.
QByteArray resEvento()
{
    return "<resEvento " + kNs + " versao=\"1.01\"><cOrgao>35</cOrgao><CNPJ>11222333000181</CNPJ><chNFe>" +
           kChaveResumo.toUtf8() +
           "</chNFe><dhEvento>2025-04-11T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
           "<xEvento>Cancelamento</xEvento><dhRecbto>2025-04-11T09:00:03-03:00</dhRecbto><nProt>135250000000002</nProt>"
           "</resEvento>";
}

// A complete event with its answer, of type 210210. Its author is 09876543000141, not the issuer
// 11222333000181 found in the key, so the expected folder shows that the event's own CNPJ picks
// it. The Id repeats type, key and sequence and has to agree with the separate elements.
QByteArray procEventoNFe()
{
    const QByteArray chave = kChaveProc.toUtf8();
    return "<procEventoNFe " + kNs + " versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID210210" + chave +
           "01\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>09876543000141</CNPJ><chNFe>" + chave +
           "</chNFe><dhEvento>2025-05-15T08:00:00-03:00</dhEvento><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
           "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Ciencia da Operacao</descEvento>"
           "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_1.0"
           "</verAplic><cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
           "<chNFe>" + chave + "</chNFe><tpEvento>210210</tpEvento><xEvento>Ciencia da Operacao</xEvento>"
           "<nSeqEvento>1</nSeqEvento><dhRegEvento>2025-05-15T08:00:02-03:00</dhRegEvento><nProt>891250000000003"
           "</nProt></infEvento></retEvento></procEventoNFe>";
}

// Builds the whole SOAP answer. ultNSU and maxNSU are 4 whatever documents are passed, so a test
// that expects another last NSU is testing what the reader worked out, not what the answer said.
QByteArray respostaDistribuicao(int cStat, const QByteArray& xMotivo, const QByteArray& docs)
{
    QByteArray ret = "<retDistDFeInt " + kNs + " versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>1.7.6</verAplic><cStat>" +
                     QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo +
                     "</xMotivo><dhResp>2025-05-20T10:00:00-03:00</dhResp><ultNSU>000000000000004</ultNSU>"
                     "<maxNSU>000000000000004</maxNSU>";
    // An answer without documents has no loteDistDFeInt at all, rather than an empty one. The 137
    // and 656 answers take this form.
    if (!docs.isEmpty())
        ret += "<loteDistDFeInt>" + docs + "</loteDistDFeInt>";
    ret += "</retDistDFeInt>";
    return tolv::test::envelopeResposta(
        "<nfeDistDFeInteresseResponse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
        "<nfeDistDFeInteresseResult>" + ret + "</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse>");
}

class DistribuicaoTest : public ServicosNFeTest
{
protected:
    // The base fixture has to be set up first, since nfe, home and the fake service come from it.
    // The options after that decide the expected paths: the download root, then a folder per CNPJ,
    // then one per year and month, as in Download/11222333000181/202504.
    void SetUp() override
    {
        ServicosNFeTest::SetUp();
        preparar(TnfModeloDF::moNFe, {});
        secao = QStringLiteral("NFe_AN_H");
        // Has to come before the services are pointed at the fake, so that the parameters already
        // held are dropped and the section named in secao is taken from what is read next.
        nfe.Configuracoes().WebServices().Params.clear(); // the catalogue file is read again
        apontarServicos(nfe, {secao}, {QStringLiteral("NFeDistribuicaoDFe_1.01")});
        TArquivosConfNFe& arquivos = nfe.Configuracoes().Arquivos();
        arquivos.DownloadDFe.PathDownload = home.file(QStringLiteral("Download"));
        arquivos.SepararPorCNPJ = true;
        arquivos.setSepararPorMes(true);
        arquivos.EmissaoPathNFe = true;
    }

    void responderLote(int cStat, const QByteArray& xMotivo, const QByteArray& docs = {})
    {
        responder("NFeDistribuicaoDFe", respostaDistribuicao(cStat, xMotivo, docs));
    }

    // The four kinds in NSU order 1 to 4: note summary, event summary, complete note, complete
    // event. Tests index the results by this order, so Items(2) is the complete note; a document
    // added in the middle would shift those checks.
    QByteArray quatroDocumentos() const
    {
        return docZipDe(1, "resNFe_v1.01.xsd", resNFe(kChaveResumo)) +
               docZipDe(2, "resEvento_v1.01.xsd", resEvento()) +
               docZipDe(3, "procNFe_v4.00.xsd", ler(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/nfe-fornecedor-icms-st.xml"))) +
               docZipDe(4, "procEventoNFe_v1.00.xsd", procEventoNFe());
    }

    TDistribuicaoDFe& distribuicao() { return nfe.WebServices().DistribuicaoDFe(); }

    // With an empty argument this gives the download folder itself with its closing slash, used
    // both to delete the folder between passes and as a prefix to filter paths.
    QString download(const QString& relativo) const { return home.file(QStringLiteral("Download/") + relativo); }
};

// One query and the exact text it should produce. A false validoNoSchema only leaves the schema
// check out; it does not assert that the schema refuses the request.
struct CasoPedido
{
    const char* nome;
    QString cnpjcpf, ultNSU, nsu, chave;
    QString esperado; // between <cUFAutor> and </distDFeInt>
    bool validoNoSchema;
};

// Each case sends one query through the general method, whose arguments decide the form: a key
// gives consChNFe, an NSU gives consNSU, otherwise distNSU is sent. The request is compared as a
// whole string, so element order and spacing count too.
TEST_F(DistribuicaoTest, PedidoDeCadaFormaDeConsulta)
{
    const QString distNSU0 = QStringLiteral("<distNSU><ultNSU>000000000000000</ultNSU></distNSU>");
    // The taxpayer number is stripped of punctuation and sized by its digits: 123.456.789-09
    // leaves 11 and is sent as CPF, while the 13 digits 1222333000181 are padded to 01222333000181
    // and sent as CNPJ. An NSU of 15 is padded to 15 digits. The text 12a is not taken as 12 but
    // as zero, which asks from the beginning. With both a key and ultNSU 40, the 40 is not sent.
    const CasoPedido casos[] = {
        {"CPF com pontos e traço", QStringLiteral("123.456.789-09"), QStringLiteral("0"), {}, {},
         QStringLiteral("<CPF>12345678909</CPF>") + distNSU0, true},
        {"13 dígitos viram CNPJ", QStringLiteral("1222333000181"), QStringLiteral("0"), {}, {},
         QStringLiteral("<CNPJ>01222333000181</CNPJ>") + distNSU0, true},
        {"vazio: CPF vazio", {}, QStringLiteral("0"), {}, {}, QStringLiteral("<CPF></CPF>") + distNSU0, false},
        {"um NSU", QStringLiteral("11.222.333/0001-81"), {}, QStringLiteral("15"), {},
         QStringLiteral("<CNPJ>11222333000181</CNPJ><consNSU><NSU>000000000000015</NSU></consNSU>"), true},
        {"chave vence ultNSU", QStringLiteral("11222333000181"), QStringLiteral("40"), {}, kChaveProc,
         QStringLiteral("<CNPJ>11222333000181</CNPJ><consChNFe><chNFe>") + kChaveProc +
             QStringLiteral("</chNFe></consChNFe>"),
         true},
        {"ultNSU que não é número", QStringLiteral("11222333000181"), QStringLiteral("12a"), {}, {},
         QStringLiteral("<CNPJ>11222333000181</CNPJ>") + distNSU0, true},
    };
    responderLote(137, "Nenhum documento localizado");
    for (const CasoPedido& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Counts the requests to the whole fake, while the next count looks at this service alone.
        // Their agreement shows that the query made exactly one request and that it went to the
        // distribution service.
        const qsizetype antes = sefaz.pedidos().size();
        EXPECT_TRUE(nfe.DistribuicaoDFe(35, caso.cnpjcpf, caso.ultNSU, caso.nsu, caso.chave));
        const QStringList pedidos = pedidosEm("NFeDistribuicaoDFe");
        ASSERT_EQ(pedidos.size(), antes + 1);
        const QString pedido = pedidos.last();
        EXPECT_EQ(pedido, QStringLiteral("<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                                         "<tpAmb>2</tpAmb><cUFAutor>35</cUFAutor>") +
                              caso.esperado + QStringLiteral("</distDFeInt>"));
        if (caso.validoNoSchema) {
            EXPECT_TRUE(validoNoSchema(pedido, "distDFeInt_v1.01.xsd"));
        }
    }

    // The envelope is the same for the query forms, so the last request stands for them: SOAP 1.2
    // body, no header element, and the message placed directly inside nfeDadosMsg. The SOAPAction
    // check includes the closing quote, as the value is sent quoted.
    const auto ultimo = sefaz.pedidos().last();
    const QString envelope = QString::fromUtf8(ultimo.body);
    EXPECT_FALSE(envelope.contains(QLatin1String("Header")));
    EXPECT_TRUE(envelope.contains(QLatin1String(
        "<soap12:Body><nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
        "<nfeDadosMsg><distDFeInt")));
    EXPECT_TRUE(ultimo.header("SOAPAction").endsWith("/NFeDistribuicaoDFe/nfeDistDFeInteresse\""));
}

// Runs the same answer with event saving off and on. The option is expected to change only what
// reaches the disk: the names are given and listed for the four documents in both passes.
TEST_F(DistribuicaoTest, QuatroTiposNomeadosListadosESalvosConformeConfigurado)
{
    for (const bool salvarEvento : {false, true}) {
        SCOPED_TRACE(salvarEvento ? "com eventos" : "sem eventos");
        // Without this the files of one pass would be counted in the next and hide a document that
        // was not written again.
        QDir(download({})).removeRecursively();
        nfe.Configuracoes().Arquivos().SalvarEvento = salvarEvento;
        responderLote(138, "Documento localizado", quatroDocumentos());

        ASSERT_TRUE(nfe.DistribuicaoDFePorUltNSU(35, QStringLiteral("09876543000141"), QStringLiteral("0")));

        // In NSU order, which ListaArqs and the items have to follow. The month folder comes from
        // April for the two summaries and from May for the two complete documents; the last one
        // sits under the event author's CNPJ.
        const QStringList esperados = {
            download(QStringLiteral("11222333000181/202504/") + kChaveResumo + QStringLiteral("-resNFe.xml")),
            download(QStringLiteral("11222333000181/202504/110111") + kChaveResumo +
                     QStringLiteral("01-resEventoNFe.xml")),
            download(QStringLiteral("11222333000181/202505/") + kChaveProc + QStringLiteral("-nfe.xml")),
            download(QStringLiteral("09876543000141/202505/210210") + kChaveProc +
                     QStringLiteral("01-procEventoNFe.xml")),
        };
        EXPECT_EQ(distribuicao().ListaArqs(), esperados);
        const TRetDistDFeInt& ret = distribuicao().retDistDFeInt();
        ASSERT_EQ(ret.docZip.Count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ret.docZip.Items(i).NomeArq, esperados[i]);

        // The files are collected suffix by suffix, so their order says nothing about the answer.
        // Both lists are sorted before they are compared.
        QStringList gravados;
        for (const char* fim : {"-resNFe.xml", "-resEventoNFe.xml", "-nfe.xml", "-procEventoNFe.xml"})
            gravados << arquivos(QString::fromLatin1(fim));
        gravados.sort();
        // With events off, positions 1 and 3 drop out, leaving the summary and the complete note.
        QStringList esperadosGravados = salvarEvento ? esperados : QStringList{esperados[0], esperados[2]};
        esperadosGravados.sort();
        EXPECT_EQ(gravados, esperadosGravados);
    }

    // Reads what the last pass left in the service object, which keeps the parsed answer after the
    // call returns.
    const TRetDistDFeInt& ret = distribuicao().retDistDFeInt();
    EXPECT_EQ(ret.cStat, 138);
    EXPECT_EQ(ret.ultNSU, QStringLiteral("000000000000004"));
    const TdocZipCollectionItem& resumo = ret.docZip.Items(0);
    EXPECT_EQ(resumo.schema, TSchemaDFe::schresNFe);
    EXPECT_EQ(resumo.NSU, QStringLiteral("000000000000001"));
    // The document carries 150.75 with a point, while Currency::parse is given the comma form; the
    // two have to meet in the same amount.
    EXPECT_EQ(resumo.resDFe.vNF, tolv::core::Currency::parse(QStringLiteral("150,75")));
    EXPECT_EQ(resumo.resDFe.tpNF, TTipoNFe::tnSaida);
    EXPECT_EQ(resumo.resDFe.xNome, QStringLiteral("FORNECEDOR TESTE LTDA"));
    // The document was packed without an XML declaration, so the one expected here is put in front
    // by the reader.
    EXPECT_TRUE(resumo.XML.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe")));
    const TresEvento& evento = ret.docZip.Items(1).resEvento;
    EXPECT_EQ(evento.tpEvento, TFiscalTipoEvento::teCancelamento);
    EXPECT_EQ(evento.nSeqEvento, 1);
    const TdocZipCollectionItem& proc = ret.docZip.Items(2);
    EXPECT_EQ(proc.schema, TSchemaDFe::schprocNFe);
    // A complete note fills the same resDFe fields as a summary does, so code that goes through
    // the items can take key and issuer from there for either kind.
    EXPECT_EQ(proc.resDFe.chDFe, kChaveProc);
    EXPECT_EQ(proc.resDFe.CNPJCPF, QStringLiteral("11222333000181"));
    const TprocEvento& procEvento = ret.docZip.Items(3).procEvento;
    EXPECT_EQ(procEvento.tpEvento, TFiscalTipoEvento::teManifDestCiencia);
    EXPECT_EQ(procEvento.detEvento.descEvento, QStringLiteral("Ciencia da Operacao"));
    EXPECT_EQ(procEvento.RetinfEvento.cStat, 135);

    // The saved NF-e reads back as the supplier's document.
    TNFe lida;
    TNFeXmlReader leitor(&lida);
    // SetArquivo receives the text of the file, not its path. Position 2 of the list is the
    // complete note, which is saved whether or not events are.
    leitor.SetArquivo(QString::fromUtf8(ler(distribuicao().ListaArqs()[2])));
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(lida.Ide.nNF, 45871);
    EXPECT_EQ(lida.Emit.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(lida.procNFe.chNFe, kChaveProc);
}

// A document placed at NSU 2 between two good ones. True means that reading goes on past it and
// only its name is missing; false means that reading ends there.
struct CasoDocZip
{
    const char* nome;
    QByteArray docZip;
    bool leitura; // LerXml's result
};

TEST_F(DistribuicaoTest, DocZipRuimParaALeituraOuFicaSemNome)
{
    // The first five cannot be read. The oversized one is a valid summary followed by 16 MiB of
    // spaces, which XML allows after the root, so only its size can refuse it. The last two are
    // readable XML whose key cannot name a file: one is a relative path, the other is kChaveProc
    // with its final 4 changed to 0.
    const CasoDocZip casos[] = {
        {"schema desconhecido", docZipDe(2, "resXYZ_v1.01.xsd", resNFe(kChaveProc)), false},
        {"gzip corrompido", docZip(2, "resNFe_v1.01.xsd", QByteArray("nao e gzip nenhum").toBase64()), false},
        {"Base64 inválido", docZip(2, "resNFe_v1.01.xsd", "@@@@"), false},
        {"documento além do limite",
         docZipDe(2, "resNFe_v1.01.xsd", resNFe(kChaveProc) + QByteArray(16 * 1024 * 1024, ' ')), false},
        {"DOCTYPE", docZipDe(2, "resNFe_v1.01.xsd", "<!DOCTYPE resNFe [<!ENTITY x \"y\">]>" + resNFe(kChaveProc)),
         false},
        {"chave que sobe pastas", docZipDe(2, "resNFe_v1.01.xsd", resNFe(QStringLiteral("../../x"))), true},
        {"chave com dígito errado", docZipDe(2, "resNFe_v1.01.xsd", resNFe(kChaveProc.left(43) + QLatin1Char('0'))),
         true},
    };
    // The third document is an event, so events are saved here to let it reach the disk in the
    // cases that read to the end.
    nfe.Configuracoes().Arquivos().SalvarEvento = true;
    for (const CasoDocZip& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QDir(download({})).removeRecursively();
        responderLote(138, "Documento localizado",
                      docZipDe(1, "resNFe_v1.01.xsd", resNFe(kChaveResumo)) + caso.docZip +
                          docZipDe(3, "procEventoNFe_v1.00.xsd", procEventoNFe()));

        // The query itself succeeds even when reading stopped halfway. A caller learns of the stop
        // from NSUIlegivel and the fields beside it, not from this result.
        ASSERT_TRUE(nfe.DistribuicaoDFePorNSU(35, QStringLiteral("09876543000141"), QStringLiteral("1")));

        const TRetDistDFeInt& ret = distribuicao().retDistDFeInt();
        const QString primeiro =
            download(QStringLiteral("11222333000181/202504/") + kChaveResumo + QStringLiteral("-resNFe.xml"));
        ASSERT_GE(ret.docZip.Count(), 1);
        EXPECT_EQ(ret.docZip.Items(0).NomeArq, primeiro);
        // Reading stops at the bad document, which is named and not kept; the next query starts
        // just before it. A document without a name is only left out.
        EXPECT_EQ(ret.docZip.Count(), caso.leitura ? 3 : 1);
        if (caso.leitura) {
            EXPECT_TRUE(ret.docZip.Items(1).NomeArq.isEmpty());
        }
        // With the bad document at NSU 2 of three, NSUIlegivel is 2, two documents count as not
        // read (the bad one and the good one behind it) and UltNSULido falls back to 1. Taking the
        // answer's ultNSU of 4 instead would skip documents 2 and 3 in the next query.
        EXPECT_EQ(ret.NSUIlegivel, caso.leitura ? QString() : QStringLiteral("000000000000002"));
        EXPECT_EQ(ret.MotivoIlegivel.isEmpty(), caso.leitura);
        EXPECT_EQ(ret.DocumentosNaoLidos, caso.leitura ? 0 : 2);
        EXPECT_EQ(ret.UltNSULido(), caso.leitura ? ret.ultNSU : QStringLiteral("000000000000001"));
        EXPECT_EQ(distribuicao().ListaArqs().size(), caso.leitura ? 2 : 1);
        EXPECT_EQ(distribuicao().ListaArqs().first(), primeiro);

        // Reads the same answer again through an object with no owner, to see the result of LerXml
        // directly, since the query above returns true in both situations.
        TRetDistDFeInt releitura(nullptr, QStringLiteral("NFe"));
        releitura.XmlRetorno = distribuicao().RetWS();
        EXPECT_EQ(releitura.LerXml(), caso.leitura);

        EXPECT_EQ(arquivos(QStringLiteral("-resNFe.xml")), QStringList{primeiro});
        // Where ../../x would land depends on the folder it is joined to. From
        // Download/11222333000181/202504 it ends in Download, from a folder one level up in the
        // home folder, and from Download itself outside the home folder. The three checks cover
        // these places.
        EXPECT_TRUE(arquivos(QStringLiteral("x-resNFe.xml")).filter(QStringLiteral("/x-")).isEmpty());
        EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("x-resNFe.xml"))));
        EXPECT_FALSE(QFile::exists(QDir(home.path()).absoluteFilePath(QStringLiteral("../x-resNFe.xml"))));
    }
}

// The summary of a key with a name of `tamanho` characters.
QByteArray resNFeComNome(const QString& chave, qsizetype tamanho)
{
    // The replacement searches for the exact element written by resNFe. If the name there changes,
    // nothing is replaced and the size cases quietly shrink to ordinary documents.
    return resNFe(chave).replace("<xNome>FORNECEDOR TESTE LTDA</xNome>", "<xNome>" + QByteArray(tamanho, 'A') + "</xNome>");
}

// At most 50 documents, unpacking together to no more than 50 complete NF-e (500 KB each, with
// their protocols) do: past either the answer is refused whole, none of its documents listed or
// saved. A small answer whose documents unpack to much more (30 of 9 MB in 360 KB) is stopped at
// the bound, the memory the reading takes held near it.
TEST_F(DistribuicaoTest, RespostaAlemDoLoteRecusadaInteira)
{
    // The second argument is the length of the issuer name, which sets the unpacked size. The
    // documents share one key, so a full list of 50 entries also shows that repeated documents are
    // not merged.
    const auto lote = [](int quantos, qsizetype nome) {
        // One compressed document serves them all: only the NSU differs.
        const QByteArray base64 = gzip(resNFeComNome(kChaveResumo, nome)).toBase64();
        QByteArray docs;
        for (int i = 1; i <= quantos; ++i)
            docs += docZip(i, "resNFe_v1.01.xsd", base64);
        return docs;
    };
    struct Caso
    {
        const char* nome;
        int quantos;
        qsizetype tamanhoNome;
        QString recusa; // empty: read
    };
    // The third case unpacks to 50 x 500,000 = 25,000,000 bytes of names plus the other fields and
    // still has to be read. In the last, two documents make 18 MB and the third brings 27 MB, over
    // the 25 MB bound. One document of 9 MB is accepted alone, so it is the sum that refuses the
    // answer.
    const Caso casos[] = {
        {"50 documents", 50, 20, {}},
        {"51 documents", 51, 20,
         QStringLiteral("Resposta da distribuição recusada: 51 documentos (docZip), acima do máximo de 50 do leiaute.")},
        {"50 documents of 500 KB", 50, 500 * 1000, {}},
        {"30 documents of 9 MB", 30, 9 * 1024 * 1024,
         QStringLiteral("Resposta da distribuição recusada: os documentos descompactados passam de 25 MB, mais do que 50 "
                        "NF-e completas ocupam.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QDir(download({})).removeRecursively();
        responderLote(138, "Documentos localizados", lote(caso.quantos, caso.tamanhoNome));
        // Started after the answer has been built and handed to the fake, so that preparing it
        // does not count towards the rise in memory.
        tolv::test::PicoDeMemoria pico;
        ASSERT_TRUE(pico.Iniciar());
        QString falha;
        try {
            nfe.DistribuicaoDFePorNSU(35, QStringLiteral("09876543000141"), QStringLiteral("1"));
        } catch (const EFiscalDFeException& e) {
            falha = e.message();
        }
        const qint64 subidaKB = pico.SubidaKB();
        const TRetDistDFeInt& ret = distribuicao().retDistDFeInt();
        // One comparison covers both outcomes: an empty recusa requires that nothing was thrown,
        // and a filled one requires exactly that message.
        EXPECT_EQ(falha, caso.recusa);
        if (caso.recusa.isEmpty()) {
            EXPECT_EQ(ret.docZip.Count(), caso.quantos);
            EXPECT_EQ(distribuicao().ListaArqs().size(), caso.quantos);
            continue;
        }
        // The reason stays readable on the parsed answer after the exception, while the documents
        // already unpacked before the bound was passed are gone from the items, the list and the
        // disk.
        EXPECT_EQ(ret.Recusa, caso.recusa);
        EXPECT_EQ(ret.docZip.Count(), 0);
        EXPECT_TRUE(distribuicao().ListaArqs().isEmpty());
        EXPECT_TRUE(arquivos(QStringLiteral(".xml")).filter(download({})).isEmpty());
        // Two documents of 9 MB read (text, name, copy) before the third passes the bound: about
        // 110 MB; the whole answer would hold more than a gigabyte.
        EXPECT_LT(subidaKB, 256 * 1024) << subidaKB << " KB";
    }
}

// 137 is a normal end with nothing to fetch and returns true. 656 raises an exception whose text
// is the service's own xMotivo, and the status can still be read from the object afterwards.
TEST_F(DistribuicaoTest, StatusDaResposta)
{
    responderLote(137, "Nenhum documento localizado");
    EXPECT_TRUE(nfe.DistribuicaoDFePorChaveNFe(35, QStringLiteral("09876543000141"), kChaveProc));
    EXPECT_TRUE(distribuicao().ListaArqs().isEmpty());
    EXPECT_EQ(distribuicao().retDistDFeInt().docZip.Count(), 0);

    responderLote(656, "Rejeicao: Consumo Indevido");
    try {
        nfe.DistribuicaoDFePorUltNSU(35, QStringLiteral("09876543000141"), QStringLiteral("4"));
        // Without this line a call that returned normally would leave the try block and the test
        // would miss the lack of an exception.
        FAIL() << "656 devia levantar";
    } catch (const EFiscalDFeException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Rejeicao: Consumo Indevido"));
    }
    EXPECT_EQ(distribuicao().retDistDFeInt().cStat, 656);
}

// Follows the other way in, a result stored earlier in a file. The envelope is removed before
// writing, since the reader expects the content of nfeDistDFeInteresseResult.
TEST_F(DistribuicaoTest, LeituraDeArquivoSalvaOsDocumentosNomeados)
{
    const QString caminho = home.file(QStringLiteral("ret-dist.xml"));
    const QString ausente = home.file(QStringLiteral("nao-existe.xml"));
    gravar(caminho, ExtrairRetornoWS({QStringLiteral("nfeDistDFeInteresseResult")},
                                     QString::fromUtf8(respostaDistribuicao(138, "Documento localizado",
                                                                            quatroDocumentos())))
                        .toUtf8());

    // Built with the component as owner, so its folder settings apply and the items get names
    // under the download folder.
    TRetDistDFeInt ret(&nfe, QStringLiteral("NFe"));
    try {
        ret.CarregarArquivo(ausente);
        FAIL() << "arquivo ausente devia levantar";
    } catch (const EFiscalDFeException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo: ") + ausente + QStringLiteral(" não encontrado."));
    }

    ASSERT_TRUE(ret.LerXMLFromFile(caminho, QStringLiteral("NFe")));
    ASSERT_EQ(ret.docZip.Count(), 4);
    // This test does not turn event saving on and still expects the two events on disk together
    // with the two notes.
    for (const TdocZipCollectionItem& item : ret.docZip) {
        EXPECT_TRUE(item.NomeArq.startsWith(download({}))) << item.NomeArq.toStdString();
        EXPECT_TRUE(QFile::exists(item.NomeArq)) << item.NomeArq.toStdString();
    }
    // The reader dates an event's folder by the event.
    EXPECT_EQ(ret.docZip.Items(1).NomeArq, download(QStringLiteral("11222333000181/202504/110111") + kChaveResumo +
                                                    QStringLiteral("01-resEventoNFe.xml")));

    // A later answer without documents leaves none of the earlier ones.
    ret.XmlRetorno = ExtrairRetornoWS({QStringLiteral("nfeDistDFeInteresseResult")},
                                      QString::fromUtf8(respostaDistribuicao(137, "Nenhum documento localizado", {})));
    EXPECT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 137);
    EXPECT_EQ(ret.docZip.Count(), 0);
}

} // namespace
} // namespace tolv::fiscal::test
