// The envEvento writer: the exact text of a cancellation, the texts of a correction letter and of a
// recipient's manifestation valid against the layout and their event schemas once signed, the
// alerts that do not stop it, the issuer's document of a natural person and the file names.
#include "fiscal/sefaz/webservices/ServicosNFeSupport.h"

#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/FusoHorario.h"

#include <functional>

namespace tolv::fiscal::test {
namespace {

using evento::TInfEvento;

// Reads as 35, 2503, the CNPJ 11222333000181, model 55, series 001, number 000000123, emission
// type 1, code 10203040 and check digit 6. No test sets cOrgao for the cancellation, yet its
// expected text carries 35, the same value as the first two digits here.
const QString kChave = QStringLiteral("35250311222333000181550010000001231102030406");
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Holds one batch writer that the tests fill through novo, run with GerarXml and then read.
// GoogleTest builds a new fixture object for each TEST_F, so events and alerts do not leak from
// one test to the next.
class EventoNFeTest : public ServicosNFeTest
{
protected:
    void SetUp() override
    {
        ServicosNFeTest::SetUp();
        preparar(TnfModeloDF::moNFe, {});
        escritor.Versao = QStringLiteral("1.00");
        escritor.idLote = 1;
        // This setting is global to the process. It is pinned to the offset that novo gives
        // dhEvento, so the expected -03:00 does not hinge on the zone of the machine that runs the
        // tests.
        tolv::toolkit::DefinirFusoHorarioGlobal({tolv::toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")});
    }
    void TearDown() override
    {
        // Puts the default zone setting back before the base fixture is torn down; otherwise later
        // tests in the same binary would inherit the manual -03:00.
        tolv::toolkit::DefinirFusoHorarioGlobal({});
        ServicosNFeTest::TearDown();
    }

    // Adds an event to the batch and hands back a reference into it, so a test can complete the
    // fields before GerarXml and read the generated id afterwards. The reference must not be used
    // once Evento.Clear() has run.
    TInfEvento& novo(TFiscalTipoEvento tipo, const QString& chave = kChave)
    {
        TInfEvento& e = escritor.Evento.New().InfEvento;
        e.tpEvento = tipo;
        e.chNFe = chave;
        // Punctuated on purpose: the exact text of the cancellation expects the bare
        // 11222333000181, so the writer has to strip the dots, slash and dash.
        e.CNPJ = QStringLiteral("11.222.333/0001-81");
        e.tpAmb = TFiscalTipoAmbiente::taHomologacao;
        e.nSeqEvento = 1;
        // The offset is in seconds, -3 * 3600 = -10800, and comes out as 2025-03-12T10:00:00-03:00
        // in the expected text.
        e.dhEvento = QDateTime(QDate(2025, 3, 12), QTime(10, 0), QTimeZone(-3 * 3600));
        return e;
    }

    // Each evento signed with the test certificate, in the batch: valid against the layout, and
    // its detail against the event schema.
    ::testing::AssertionResult validoAssinado(const char* schemaEvento)
    {
        // Works on the text already generated, so GerarXml must have run. It also expects a single
        // event in the batch: the cut goes from the first opening tag to the last closing one and
        // is signed as one element.
        const QString texto = escritor.XmlEnvio;
        const qsizetype inicio = texto.indexOf(QLatin1String("<evento "));
        // The 9 is the length of </evento>, which puts fim just past the closing tag.
        const qsizetype fim = texto.lastIndexOf(QLatin1String("</evento>")) + 9;
        QString assinado = nfe.SSL().Assinar(texto.mid(inicio, fim - inicio), QStringLiteral("evento"),
                                             QStringLiteral("infEvento"));
        // An XML declaration may stand only at the very start of a document. The signed event goes
        // back inside envEvento, so a declaration added by the signing has to be cut off first.
        if (assinado.startsWith(QLatin1String("<?xml")))
            assinado = assinado.mid(assinado.indexOf(QLatin1String("?>")) + 2);
        // Everything before the event, that is the root's opening tag and idLote, is kept as the
        // writer produced it. The closing root tag is added again because the cut ended at
        // </evento>.
        const QString mensagem = texto.left(inicio) + assinado + QStringLiteral("</envEvento>");
        ::testing::AssertionResult lote = validoNoSchema(mensagem, "envEvento_v1.00.xsd");
        // A failure against the batch layout is returned at once with its own message, and the
        // detail is then not checked.
        if (!lote)
            return lote;
        const qsizetype d0 = texto.indexOf(QLatin1String("<detEvento"));
        const qsizetype d1 = texto.indexOf(QLatin1Char('>'), d0) + 1;
        const qsizetype d2 = texto.indexOf(QLatin1String("</detEvento>"));
        // Cut out of the batch, the detail loses the namespace it inherited from its parents. The
        // opening tag is therefore rebuilt with its own xmlns, without which the elements would
        // belong to no namespace and not match the schema. Only the content between d1 and d2
        // comes from the writer.
        const QString det = QStringLiteral("<detEvento versao=\"1.00\" xmlns=\"") + kNs + QStringLiteral("\">") +
                            texto.mid(d1, d2 - d1) + QStringLiteral("</detEvento>");
        // The installed set: the published one names a schema with a stray blank.
        QString erro;
        if (nfe.SSL().Validar(det, home.file(QStringLiteral("Schemas/NFe/") + QString::fromLatin1(schemaEvento)), erro))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << erro.toStdString();
    }

    TEventoNFe escritor;
};

TEST_F(EventoNFeTest, CancelamentoTextoExato)
{
    TInfEvento& e = novo(TFiscalTipoEvento::teCancelamento);
    e.detEvento.nProt = QStringLiteral("135250000000017");
    e.detEvento.xJust = QStringLiteral("Erro na digitacao dos dados");

    EXPECT_TRUE(escritor.GerarXml());

    // The id is the prefix ID, the event type, the key and the sequence in two digits: 2 + 6 + 44
    // + 2 = 54 characters. It is read through the reference from novo, so GerarXml stores it in
    // the event itself.
    EXPECT_EQ(e.id, QStringLiteral("ID110111") + kChave + QStringLiteral("01"));
    EXPECT_EQ(e.id.size(), 54);
    // Comparing the whole text pins the order of the elements and the absence of blanks between
    // them, which separate contains checks would let through.
    EXPECT_EQ(escritor.XmlEnvio,
              QStringLiteral("<envEvento xmlns=\"") + kNs + QStringLiteral("\" versao=\"1.00\"><idLote>1</idLote>"
              "<evento xmlns=\"") + kNs + QStringLiteral("\" versao=\"1.00\"><infEvento Id=\"") + e.id +
              QStringLiteral("\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>") + kChave +
              QStringLiteral("</chNFe><dhEvento>2025-03-12T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
              "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
              "Cancelamento</descEvento><nProt>135250000000017</nProt><xJust>Erro na digitacao dos dados</xJust>"
              "</detEvento></infEvento></evento></envEvento>"));
    EXPECT_TRUE(escritor.ListaDeAlertas().isEmpty()) << escritor.ListaDeAlertas().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(validoAssinado("e110111_v1.00.xsd"));
}

TEST_F(EventoNFeTest, CartaDeCorrecaoSemCondicaoLevaOTextoFixo)
{
    TInfEvento& e = novo(TFiscalTipoEvento::teCCe);
    // A sequence other than 1 shows the two forms of the number: padded to 02 at the end of the
    // id, but a plain 2 in nSeqEvento.
    e.nSeqEvento = 2;
    // The accents are there to be removed: ç and á come out as c and a in the expected xCorrecao.
    e.detEvento.xCorrecao = QStringLiteral("Endereço do destinatário: Rua das Flores, 100");

    escritor.GerarXml();

    EXPECT_EQ(e.id, QStringLiteral("ID110110") + kChave + QStringLiteral("02"));
    // The test never sets a condition of use, so the text in xCondUso has to come from the
    // writer's own constant evento::CondicaoUsoCCe.
    EXPECT_TRUE(escritor.XmlEnvio.contains(QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>"
                                                          "Endereco do destinatario: Rua das Flores, 100</xCorrecao>"
                                                          "<xCondUso>") +
                                           QString::fromLatin1(evento::CondicaoUsoCCe) +
                                           QStringLiteral("</xCondUso></detEvento>")));
    EXPECT_TRUE(escritor.XmlEnvio.contains(QLatin1String("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_TRUE(validoAssinado("e110110_v1.00.xsd"));
}

TEST_F(EventoNFeTest, ManifestacaoDeConfirmacao)
{
    // An explicit cOrgao must reach the text as given; the cancellation, which leaves it unset,
    // gets 35.
    novo(TFiscalTipoEvento::teManifDestConfirmacao).SetcOrgao(91);

    escritor.GerarXml();

    EXPECT_TRUE(escritor.XmlEnvio.contains(QLatin1String("<cOrgao>91</cOrgao>")));
    EXPECT_TRUE(escritor.XmlEnvio.contains(QLatin1String("<tpEvento>210200</tpEvento>")));
    // Opening and closing detEvento are both part of the match, so a confirmation must write its
    // description and nothing else, with no empty nProt or xJust.
    EXPECT_TRUE(escritor.XmlEnvio.contains(
        QLatin1String("<detEvento versao=\"1.00\"><descEvento>Confirmacao da Operacao</descEvento></detEvento>")));
    EXPECT_TRUE(validoAssinado("e210200_v1.00.xsd"));
}

TEST_F(EventoNFeTest, AlertasNaoParamOEscritor)
{
    TInfEvento& carta = novo(TFiscalTipoEvento::teCCe);
    // Twelve characters are too few for this field. The writer is expected to name xCorrecao in an
    // alert and still write the text unchanged, leaving it to the caller to look at
    // ListaDeAlertas.
    carta.detEvento.xCorrecao = QStringLiteral("Curta demais");
    escritor.GerarXml();
    EXPECT_TRUE(escritor.XmlEnvio.contains(QLatin1String("<xCorrecao>Curta demais</xCorrecao>")));
    EXPECT_TRUE(escritor.ListaDeAlertas().join(QLatin1Char('\n')).contains(QLatin1String("xCorrecao")));

    // Without this the short letter would stay in the batch and the count below would be 22.
    escritor.Evento.Clear();
    // One event more than the maximum of 20 named in the expected alert. The running sequence also
    // gives each event a different id, although all share one key.
    for (int i = 1; i <= 21; ++i)
        novo(TFiscalTipoEvento::teCCe).nSeqEvento = i;
    escritor.GerarXml();
    // The blank after the name limits the count to opening tags of events. All 21 are written, so
    // the limit raises an alert but does not cut the batch.
    EXPECT_EQ(escritor.XmlEnvio.count(QLatin1String("<evento ")), 21);
    EXPECT_TRUE(escritor.ListaDeAlertas().join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 20")))
        << escritor.ListaDeAlertas().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(escritor.XmlEnvio.contains(QLatin1Char('\n')));
}

TEST_F(EventoNFeTest, EmitentePessoaFisicaEscreveCPFDaChave)
{
    // The CPF has 11 digits and the key's document field 14, so it is padded to 00012345678909.
    // Series 920 belongs to the range set aside for issuers who are natural persons, which tells
    // the CPF apart from a CNPJ.
    const QString chave = tolv::toolkit::MontarChaveAcesso(35, QDateTime(QDate(2025, 3, 1), QTime(10, 0)),
                                                           u"12345678909", 55, 920, 7, 1, 12345678);
    // Stops here if the key does not carry the series, since the checks below would then say
    // nothing about a natural person's key.
    ASSERT_EQ(tolv::toolkit::ExtrairSerieChave(chave), 920);

    TInfEvento& cancelamento = novo(TFiscalTipoEvento::teCancelamento, chave);
    // With no document given, the issuer's has to be taken from the key, and it must come out as
    // CPF without the padding zeros.
    cancelamento.CNPJ.clear();
    TInfEvento& manifestacao = novo(TFiscalTipoEvento::teManifDestCiencia, chave);
    // The recipient signs this event, so the CNPJ given is kept even though the key names a
    // natural person as issuer.
    manifestacao.CNPJ = QStringLiteral("11222333000181");

    escritor.GerarXml();

    const QString texto = escritor.XmlEnvio;
    // Searching from one past the first match finds the second event. Splitting there keeps the
    // CNPJ of the manifestation from upsetting the check that the cancellation has none.
    const qsizetype segundo = texto.indexOf(QLatin1String("<evento "), texto.indexOf(QLatin1String("<evento ")) + 1);
    EXPECT_TRUE(texto.left(segundo).contains(QLatin1String("<CPF>12345678909</CPF>")));
    EXPECT_FALSE(texto.left(segundo).contains(QLatin1String("<CNPJ>")));
    EXPECT_TRUE(texto.mid(segundo).contains(QLatin1String("<CNPJ>11222333000181</CNPJ>")));
}

TEST_F(EventoNFeTest, ChaveAlfanumericaMantemSuasLetrasNoId)
{
    // The parts add up to 6 + 14 + 5 + 9 + 10 = 44 characters, with letters in the CNPJ part. A
    // filter that kept digits alone would lose five of them and shorten the id.
    const QString chave = QStringLiteral("352503") + QStringLiteral("12ABC34501DE55") + QStringLiteral("55001") +
                          QStringLiteral("000000123") + QStringLiteral("1102030406");
    ASSERT_EQ(chave.size(), 44);
    // The NFe prefix must be dropped from the id while the letters of the key itself stay.
    TInfEvento& e = novo(TFiscalTipoEvento::teCancelamento, QStringLiteral("NFe") + chave);
    escritor.GerarXml();
    EXPECT_EQ(e.id, QStringLiteral("ID110111") + chave + QStringLiteral("01"));
}

// Each type writes the detail its event schema asks for.
TEST_F(EventoNFeTest, DetalheDeCadaTipoValidoNoSeuSchema)
{
    using E = TFiscalTipoEvento;
    const QDateTime quando(QDate(2025, 3, 12), QTime(9, 30), QTimeZone(-3 * 3600));
    const QString outraChave = QStringLiteral("35250311222333000181550010000001241102030401");
    // Fills the author fields that many of the details share. The issuer is the default type; the
    // acceptance of a debit passes the recipient instead, and cases whose detail has no such group
    // do not call it.
    auto autor = [](evento::TDetEvento& d, TnfTipoAutor tipo = TnfTipoAutor::taEmpresaEmitente) {
        d.cOrgaoAutor = 35;
        d.tpAutor = tipo;
        d.verAplic = QStringLiteral("Tolv 1.0");
    };
    // Each entry pairs an event type with the code that fills its detail. The lambdas capture
    // quando, outraChave and autor by reference, which holds because the loop runs them inside
    // this same test.
    const struct
    {
        TFiscalTipoEvento tipo;
        std::function<void(evento::TDetEvento&)> preencher;
    } casos[] = {
        {E::teCancSubst,
         [&](evento::TDetEvento& d) {
             autor(d);
             d.nProt = QStringLiteral("135250000000017");
             d.xJust = QStringLiteral("Emitida em substituicao por erro");
             d.chNFeRef = outraChave;
         }},
        {E::teEPECNFe,
         [&](evento::TDetEvento& d) {
             autor(d);
             d.dhEmi = quando;
             d.tpNF = TTipoNFe::tnSaida;
             d.IE = QStringLiteral("110042490114");
             d.dest.UF = QStringLiteral("SP");
             d.dest.CNPJCPF = QStringLiteral("12345678909");
             d.vNF = tolv::core::Currency::fromDouble(150.5);
             d.vICMS = tolv::core::Currency::fromDouble(18);
         }},
        {E::tePedProrrog1,
         [&](evento::TDetEvento& d) {
             d.nProt = QStringLiteral("135250000000017");
             auto& item = d.itemPedido.New();
             item.numItem = 1;
             item.qtdeItem = tolv::core::Currency::fromDouble(2);
         }},
        {E::teComprEntregaNFe,
         [&](evento::TDetEvento& d) {
             autor(d);
             d.dhEntrega = quando;
             d.nDoc = QStringLiteral("12345678909");
             d.xNome = QStringLiteral("José da Silva");
             d.latGPS = -23.55052;
             d.longGPS = -46.633308;
             d.hashComprovante = QStringLiteral("aGFzaGRvY29tcHJvdmFudGUxMjM=");
             d.dhHashComprovante = quando;
         }},
        {E::teAtorInteressadoNFe,
         [&](evento::TDetEvento& d) {
             autor(d);
             d.autXML.New().CNPJCPF = QStringLiteral("11222333000181");
             d.tpAutorizacao = TAutorizacao::taPermite;
         }},
        {E::teInsucessoEntregaNFe,
         [&](evento::TDetEvento& d) {
             autor(d);
             d.UF = QStringLiteral("SP");
             d.dhTentativaEntrega = quando;
             d.nTentativa = 2;
             d.tpMotivo = TtpMotivo::tmOutro;
             d.xJustMotivo = QStringLiteral("Portão fechado e ninguém atendeu");
             d.hashTentativaEntrega = QStringLiteral("MTIzNDU2Nzg5MDEyMzQ1Njc4OTA=");
         }},
        {E::teConcFinanceira,
         [&](evento::TDetEvento& d) {
             d.verAplic = QStringLiteral("Tolv 1.0");
             auto& pag = d.detPag.New();
             pag.indPag = TnfIndicadorPagamento::ipVista;
             pag.tPag = TnfFormaPagamento::fpCartaoCredito;
             pag.vPag = tolv::core::Currency::fromDouble(150.5);
             pag.dPag = quando;
             pag.CNPJPag = QStringLiteral("11222333000181");
             pag.UFPag = QStringLiteral("SP");
         }},
        {E::teCancGenerico,
         [&](evento::TDetEvento& d) {
             autor(d);
             d.tpEventoAut = QStringLiteral("112110");
             d.nProtEvento = QStringLiteral("135250000000555");
         }},
        {E::teImporALCZFM,
         [&](evento::TDetEvento& d) {
             autor(d);
             auto& g = d.gConsumoZFM.New();
             g.nItem = 1;
             g.vIBS = 10;
             g.vCBS = 5.5;
             g.gControleEstoque.qtde = 3;
             g.gControleEstoque.unidade = QStringLiteral("UN");
         }},
        {E::teSolicApropCredPres,
         [&](evento::TDetEvento& d) {
             autor(d);
             auto& g = d.gCredPres.New();
             g.nItem = 1;
             g.vBC = 100;
             g.gIBS.cCredPres = StrTocCredPres(QStringLiteral("01"));
             g.gIBS.pCredPres = 1.5;
             g.gIBS.vCredPres = 1.5;
         }},
        {E::teAceiteDebitoApuracaoNotaCredito,
         [&](evento::TDetEvento& d) {
             autor(d, TnfTipoAutor::taEmpresaDestinataria);
             d.indAceitacao = TIndAceitacao::iaAceite;
         }},
        {E::teAtualizacaoDataPrevisaoEntrega,
         [&](evento::TDetEvento& d) {
             autor(d);
             d.dPrevEntrega = quando.addDays(5);
         }},
    };
    for (const auto& caso : casos) {
        // Leaves one event in the batch per round, as validoAssinado needs.
        escritor.Evento.Clear();
        TInfEvento& e = novo(caso.tipo);
        caso.preencher(e.detEvento);
        escritor.GerarXml();
        const TTipoEventoNFe* linha = TipoEventoNFe(caso.tipo);
        // The lookup returns a pointer, so it is checked before linha->schema is read; a type
        // missing from the table ends the test here.
        ASSERT_NE(linha, nullptr);
        // The file name is built from the table's schema, with NFe added for the EPEC type alone,
        // followed by the version, as in e110111_v1.00.xsd.
        const QString schema = SchemaEventoToStr(linha->schema) +
                               (caso.tipo == E::teEPECNFe ? QStringLiteral("NFe") : QString()) +
                               QStringLiteral("_v1.00.xsd");
        EXPECT_TRUE(validoAssinado(schema.toLatin1().constData())) << schema.toStdString();
    }
}

TEST_F(EventoNFeTest, NomesDosArquivosPorTipo)
{
    // Supplies the key for the names that start with one. The type passed to ObterNomeArquivo
    // picks the pattern, whatever type the event in the batch has; the other names start with
    // idLote, here 42.
    novo(TFiscalTipoEvento::teCCe);
    escritor.idLote = 42;
    const struct
    {
        TFiscalTipoEvento tipo;
        QString nome;
    } casos[] = {
        {TFiscalTipoEvento::teCCe, QStringLiteral("42-cce.xml")},
        {TFiscalTipoEvento::teCancelamento, QStringLiteral("42-can-eve.xml")},
        {TFiscalTipoEvento::teCancSubst, QStringLiteral("42-can-eve.xml")},
        {TFiscalTipoEvento::teManifDestDesconhecimento, QStringLiteral("42-man-des.xml")},
        {TFiscalTipoEvento::teEPECNFe, kChave + QStringLiteral("-ped-epec.xml")},
        {TFiscalTipoEvento::tePedProrrog2, kChave + QStringLiteral("-ped-prorr.xml")},
        {TFiscalTipoEvento::teCanPedProrrog1, kChave + QStringLiteral("-can-prorr.xml")},
        {TFiscalTipoEvento::teComprEntregaNFe, kChave + QStringLiteral("-comp-entr.xml")},
        {TFiscalTipoEvento::teCancComprEntregaNFe, kChave + QStringLiteral("-can-entr.xml")},
        {TFiscalTipoEvento::teAtorInteressadoNFe, kChave + QStringLiteral("-ator-inter.xml")},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(escritor.ObterNomeArquivo(caso.tipo), caso.nome);
    try {
        escritor.ObterNomeArquivo(TFiscalTipoEvento::teConcFinanceira);
        // Reached only when the call returns normally, so a type without a file name must throw
        // rather than yield an empty or default name.
        ADD_FAILURE() << "EventoException esperada";
    } catch (const evento::EventoException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
    }
}

} // namespace
} // namespace tolv::fiscal::test
