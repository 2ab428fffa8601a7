// The SEFAZ operations of the component up to the point where a request would be built: their
// refusals, and what they hand to the clients. The roads through SEFAZ itself are tested against
// the fake SEFAZ with the clients that build the requests.
#include "NFeComponenteSupport.h"

#include "fiscal/sefaz/eventos/CartaCorrecao.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"
#include "fiscal/sefaz/webservices/NFeInutilizacao.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"

#include "platform/toolkit/ChaveAcesso.h"

#include <QBuffer>

namespace tolv::fiscal::test {
namespace {

using evento::TInfEvento;

// A key that belongs to none of the documents these tests load; its digits 7 to 20 are the CNPJ
// 11222333000181 that the correction letter and distribution tests pass next to it.
const QString kChaveOutra = QStringLiteral("35250311222333000181550010000000011000000017");

// These tests give the component no schema folder: a query or voiding that passed the
// component's own checks stops there, before anything is sent.
bool paradoSemSchemas(const QString& erro)
{
    // Compares just the beginning, so what the message says after it does not matter. An empty
    // text gives false, so an operation that raises no error does not pass for one that stopped
    // here.
    return erro.startsWith(QLatin1String("Nenhum arquivo de Schema encontrado na pasta"));
}

// Marks every logged error handled and keeps the lines.
void tratarErros(TFiscalNFe& nfe, QStringList& log)
{
    // The handler holds a reference to log, not a copy: the list must still exist whenever the
    // component logs.
    nfe.OnGerarLog = [&log](const QString& linha, bool& tratado) {
        log << linha;
        // With tratado set, a refusal comes back as a false result instead of an exception; the
        // tests that need the message through erroDe therefore run before this handler is
        // installed.
        tratado = true;
    };
}

// Adds a blank event to the component's own batch and returns it to be filled in place. The
// reference stops being valid once the batch is cleared.
TInfEvento& novoEvento(TFiscalNFe& nfe)
{
    return nfe.EventoNFe().Evento.New().InfEvento;
}

// A printout that has none of the event and voiding printouts.
class DANFeSemEventos : public IDANFeNFe
{
public:
    // This name ends up in the "não implementado em" message, which is how the test knows the
    // printout that was asked.
    QString NomeClasse() const override { return QStringLiteral("TDANFeSemEventos"); }
    TFiscalTipoImpressao TipoDANFE() const override { return TFiscalTipoImpressao::tiRetrato; }
    QString ArquivoPDF() const override { return {}; }
    // The document printouts do nothing. The four event and voiding calls are not overridden, so
    // the base class answers them, and that answer is what the test reads.
    void ImprimirDANFE(const TNFe*) override {}
    void ImprimirDANFECancelado(const TNFe*) override {}
    void ImprimirDANFEResumido(const TNFe*) override {}
    void ImprimirDANFEPDF(const TNFe*) override {}
    void ImprimirDANFEPDF(QIODevice&, const TNFe*) override {}
    void ImprimirDANFEResumidoPDF(const TNFe*) override {}
    void ImprimirDANFEResumidoPDF(QIODevice&, const TNFe*) override {}
};

TEST_F(NFeComponenteTest, EnviarRecusaLoteVazioOuGrandeAntesDeAssinar)
{
    TFiscalNFe nfe;
    preparar(nfe);
    EXPECT_EQ(erroDe([&] { nfe.Enviar(QStringLiteral("1")); }), QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));

    // 51 is the first count over the limit of 50. Blank documents are enough, because the count is
    // checked before their content matters.
    for (int i = 0; i < 51; ++i)
        nfe.NotasFiscais().Add();
    // The cast picks the overload with a numeric batch number; the text overload met the empty
    // batch above, so both forms meet a refusal.
    EXPECT_EQ(erroDe([&] { nfe.Enviar(qint64(1)); }),
              QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"));
    // Signing would have left XML in the documents, so an empty XMLOriginal in each of the 51
    // shows that the refusal came first.
    for (int i = 0; i < 51; ++i)
        EXPECT_TRUE(nfe.NotasFiscais().Items(i).XMLOriginal().isEmpty()) << i;

    // A handled refusal ends the operation: nothing is signed nor handed to the client.
    QStringList log;
    tratarErros(nfe, log);
    EXPECT_FALSE(nfe.Enviar(QStringLiteral("7")));
    EXPECT_TRUE(nfe.NotasFiscais().Items(0).XMLOriginal().isEmpty());
    nfe.NotasFiscais().Clear();
    EXPECT_FALSE(nfe.Enviar(QStringLiteral("7")));
    // The client's batch number is still empty although "7" was passed twice. The log holds two
    // lines: one for 51 documents, one for the emptied list.
    EXPECT_TRUE(nfe.WebServices().Enviar().Lote().isEmpty());
    EXPECT_EQ(log.size(), 2);
}

TEST_F(NFeComponenteTest, EnviarEventoRecusaLoteVazioOuGrande)
{
    TFiscalNFe nfe;
    preparar(nfe);
    EXPECT_EQ(erroDe([&] { nfe.EnviarEvento(5); }), QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));

    // One more than the limit of 20.
    for (int i = 0; i < 21; ++i)
        novoEvento(nfe);
    EXPECT_EQ(erroDe([&] { nfe.EnviarEvento(5); }),
              QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"));
    // The client did not receive the 5, and the sequence number is still 0. Completing the events
    // would have turned it into 1, as the next test shows, so the refusal comes before that step
    // too.
    EXPECT_EQ(nfe.WebServices().EnvEvento().idLote, 0);
    EXPECT_EQ(nfe.EventoNFe().Evento[0].InfEvento.nSeqEvento, 0);
}

TEST_F(NFeComponenteTest, EnviarEventoCompletaComODocumentoCarregado)
{
    TFiscalNFe nfe;
    preparar(nfe);
    NotaFiscal& nota = carregar(nfe, "escritor-nfe55-minima.xml");
    // With a protocol in the document, the cancellation can take it from there; without one, the
    // component would query first and the event batch would not be reached.
    nota.NFe().procNFe.nProt = QStringLiteral("135250000000017");

    // This event gets no key, CNPJ or sequence number: they have to come from the loaded document
    // and the defaults.
    TInfEvento& carta = novoEvento(nfe);
    carta.tpEvento = TFiscalTipoEvento::teCCe;
    TInfEvento& cancelamento = novoEvento(nfe);
    cancelamento.tpEvento = TFiscalTipoEvento::teCancelamento;
    // The key carries the "NFe" prefix of the document's Id, and the document must be found all
    // the same.
    cancelamento.chNFe = QStringLiteral("NFe") + nota.NumID();
    // A sequence number already given has to survive; just the 0 of the other event becomes 1.
    cancelamento.nSeqEvento = 3;

    // The events are completed in place before the schema stop, so carta and cancelamento can be
    // read after the failed call.
    EXPECT_TRUE(paradoSemSchemas(erroDe([&] { nfe.EnviarEvento(9); })));
    EXPECT_EQ(nfe.WebServices().EnvEvento().idLote, 9);
    EXPECT_EQ(carta.chNFe, nota.NumID());
    EXPECT_EQ(carta.CNPJ, nota.NFe().Emit.CNPJCPF);
    EXPECT_FALSE(carta.CNPJ.isEmpty());
    EXPECT_EQ(carta.nSeqEvento, 1);
    // The event goes to the environment the document was issued in (this one in production).
    EXPECT_EQ(carta.tpAmb, TFiscalTipoAmbiente::taProducao);
    // The protocol is filled in for the cancellation, not for the correction letter, though both
    // refer to the same document.
    EXPECT_TRUE(carta.detEvento.nProt.isEmpty());
    EXPECT_EQ(cancelamento.nSeqEvento, 3);
    EXPECT_EQ(cancelamento.detEvento.nProt, QStringLiteral("135250000000017"));
}

TEST_F(NFeComponenteTest, EnviarEventoSemDocumentoDaChaveOuSemProtocolo)
{
    TFiscalNFe nfe;
    preparar(nfe);
    NotaFiscal& nota = carregar(nfe, "escritor-nfe55-minima.xml");
    ASSERT_NE(nota.NumID(), kChaveOutra);

    TInfEvento& outro = novoEvento(nfe);
    outro.chNFe = QStringLiteral("NFe") + kChaveOutra;
    // A document is loaded, but not the one of this key. The message shows the key without the
    // prefix it was given with.
    EXPECT_EQ(erroDe([&] { nfe.EnviarEvento(1); }),
              QStringLiteral("Não existe NFe com a chave [") + kChaveOutra + QStringLiteral("] carregada"));

    // A cancellation whose document holds no protocol asks SEFAZ for it first.
    nfe.EventoNFe().Evento.Clear();
    // No key is given, so the event takes that of the loaded document, which has no protocol here
    // because the test sets none.
    novoEvento(nfe).tpEvento = TFiscalTipoEvento::teCancelamento;
    // The stop reads the same for a query and for an event, so the key held by the query client is
    // what proves that the query was under way.
    EXPECT_TRUE(paradoSemSchemas(erroDe([&] { nfe.EnviarEvento(1); })));
    EXPECT_EQ(nfe.WebServices().Consulta().NFeChave(), nota.NumID());

    QStringList log;
    tratarErros(nfe, log);
    // Points the cancellation at a document that is not loaded. With errors handled the call
    // returns false, and no protocol may be stored in the event.
    nfe.EventoNFe().Evento[0].InfEvento.chNFe = kChaveOutra;
    EXPECT_FALSE(nfe.EnviarEvento(1));
    EXPECT_EQ(nfe.EventoNFe().Evento[0].InfEvento.detEvento.nProt, QString());
}

TEST_F(NFeComponenteTest, CartaCorrecaoCopiadaParaOLoteDeEventos)
{
    TFiscalNFe nfe;
    preparar(nfe);
    // A leftover event in the batch. The count of 2 further down, not 3, shows that the correction
    // letters replace the batch instead of joining it.
    nfe.EventoNFe().Evento.New();
    for (int seq : {1, 2}) {
        TInfEvento& cce = nfe.CartaCorrecao().CCe().Evento.New().InfEvento;
        // The type is left unmapped on purpose: the copy must set teCCe itself.
        cce.tpEvento = TFiscalTipoEvento::teNaoMapeado;
        cce.chNFe = kChaveOutra;
        cce.SetcOrgao(35);
        cce.CNPJ = QStringLiteral("11222333000181");
        // The minute follows the sequence number, 10:01 and 10:02, so a copy that mixed up the two
        // events would show. The offset is in seconds: -3 * 3600 is -03:00.
        cce.dhEvento = QDateTime(QDate(2025, 3, 5), QTime(10, seq), QTimeZone(-3 * 3600));
        cce.nSeqEvento = seq;
        cce.versaoEvento = QStringLiteral("1.00");
        cce.detEvento.versao = QStringLiteral("1.00");
        cce.detEvento.descEvento = QStringLiteral("Carta de Correcao");
        // A text of its own, so that a copy falling back to some standard wording would be
        // noticed.
        cce.detEvento.SetxCondUso(QStringLiteral("Condições próprias"));
        cce.detEvento.xCorrecao = QStringLiteral("Correção número %1").arg(seq);
    }

    // No document is loaded here, and the key is not refused as it is when another document is
    // loaded: the call goes on to the schema stop.
    EXPECT_TRUE(paradoSemSchemas(erroDe([&] { nfe.EnviarCartaCorrecao(3); })));
    const TInfEventoCollection& enviados = nfe.EventoNFe().Evento;
    ASSERT_EQ(enviados.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TInfEvento& e = enviados[i].InfEvento;
        const TInfEvento& cce = nfe.CartaCorrecao().CCe().Evento[i].InfEvento;
        EXPECT_EQ(e.tpEvento, TFiscalTipoEvento::teCCe);
        EXPECT_EQ(e.chNFe, kChaveOutra);
        EXPECT_EQ(e.cOrgao(), 35);
        EXPECT_EQ(e.CNPJ, cce.CNPJ);
        EXPECT_EQ(e.dhEvento, cce.dhEvento);
        EXPECT_EQ(e.nSeqEvento, i + 1);
        EXPECT_EQ(e.versaoEvento, QStringLiteral("1.00"));
        EXPECT_EQ(e.detEvento.versao, QStringLiteral("1.00"));
        EXPECT_EQ(e.detEvento.descEvento, QStringLiteral("Carta de Correcao"));
        EXPECT_EQ(e.detEvento.xCondUso(), QStringLiteral("Condições próprias"));
        EXPECT_EQ(e.detEvento.xCorrecao, cce.detEvento.xCorrecao);
    }
}

TEST_F(NFeComponenteTest, ConsultarECancelarPedemDocumentoOuChave)
{
    TFiscalNFe nfe;
    preparar(nfe);
    EXPECT_EQ(erroDe([&] { nfe.Consultar(); }), QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
    // Cancelling takes no key, so its message asks for a document alone, whereas the query accepts
    // either.
    EXPECT_EQ(erroDe([&] { nfe.Cancelamento(QStringLiteral("Venda desfeita pelo cliente")); }),
              QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));

    NotaFiscal& nota = carregar(nfe, "escritor-nfe55-minima.xml");
    // The loaded document has no protocol, so the cancellation stops inside the query for it, as
    // the client's key shows.
    EXPECT_TRUE(paradoSemSchemas(erroDe([&] { nfe.Cancelamento(QStringLiteral("Venda desfeita pelo cliente")); })));
    EXPECT_EQ(nfe.WebServices().Consulta().NFeChave(), nota.NumID());

    EXPECT_EQ(erroDe([&] { nfe.Consultar(QStringLiteral("123")); }), QStringLiteral("Chave \"123\" inválida."));
    // The key goes in formatted and reaches the client as bare digits, and the true arrives as
    // ExtrairEventos. A query by key also empties the list, so nota must not be used after this
    // call.
    EXPECT_TRUE(paradoSemSchemas(erroDe([&] { nfe.Consultar(tolv::toolkit::FormatarChaveAcesso(kChaveOutra), true); })));
    EXPECT_EQ(nfe.NotasFiscais().Count(), 0);
    EXPECT_EQ(nfe.WebServices().Consulta().NFeChave(), kChaveOutra);
    EXPECT_TRUE(nfe.WebServices().Consulta().ExtrairEventos);
}

TEST_F(NFeComponenteTest, InutilizarConfereEmitenteEJustificativa)
{
    TFiscalNFe nfe;
    preparar(nfe, TnfModeloDF::moNFCe);
    // The spaces at both ends must be gone by the time the text reaches the client.
    const QString justificativa = QStringLiteral("  Numeração pulada pelo sistema  ");
    // The last check digit is wrong, 80 where 81 is valid. The message shows the number without
    // punctuation, so it is stripped before the check.
    EXPECT_EQ(erroDe([&] { nfe.Inutilizar(QStringLiteral("11.222.333/0001-80"), justificativa, 25, 1, 10, 12); }),
              QStringLiteral("CNPJ: 11222333000180, inválido."));
    // With a valid CNPJ the next check is reached: "curta" has 5 characters, fewer than the 15
    // required.
    EXPECT_EQ(erroDe([&] { nfe.Inutilizar(QStringLiteral("11.222.333/0001-81"), QStringLiteral("curta"), 25, 1, 10, 12); }),
              QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletrônica deve ter no mínimo 15 caracteres"));
    EXPECT_TRUE(paradoSemSchemas(erroDe([&] { nfe.Inutilizar(QStringLiteral("11.222.333/0001-81"), justificativa, 25, 1, 10, 12); })));

    const TNFeInutilizacao& inutilizacao = nfe.WebServices().Inutilizacao();
    // The numbers were passed as 25, 1, 10, 12: year, series, first and last number. Model 65 is
    // not among them; it follows from the moNFCe given to preparar.
    EXPECT_EQ(inutilizacao.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(inutilizacao.Modelo, 65);
    EXPECT_EQ(inutilizacao.Serie, 1);
    EXPECT_EQ(inutilizacao.Ano, 25);
    EXPECT_EQ(inutilizacao.NumeroInicial, 10);
    EXPECT_EQ(inutilizacao.NumeroFinal, 12);
    EXPECT_EQ(inutilizacao.Justificativa(), justificativa.trimmed());
}

TEST_F(NFeComponenteTest, DistribuicaoPassaSoOSeletorPedido)
{
    TFiscalNFe nfe;
    preparar(nfe);
    TDistribuicaoDFe& distribuicao = nfe.WebServices().DistribuicaoDFe();
    // Stands for what an earlier distribution query left in the client. It must be emptied, or the
    // request would carry two selectors.
    distribuicao.ultNSU = QStringLiteral("99");
    EXPECT_TRUE(paradoSemSchemas(
        erroDe([&] { nfe.DistribuicaoDFePorChaveNFe(35, QStringLiteral("11222333000181"), kChaveOutra); })));
    EXPECT_EQ(distribuicao.cUFAutor, 35);
    EXPECT_EQ(distribuicao.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(distribuicao.chNFe, kChaveOutra);
    EXPECT_TRUE(distribuicao.ultNSU.isEmpty());
    EXPECT_TRUE(distribuicao.NSU.isEmpty());
}

TEST_F(NFeComponenteTest, ImpressosDeEventoPedemDANFEQueOsTenha)
{
    TFiscalNFe nfe;
    // The component is not prepared: the missing printout is noticed without certificate or
    // settings.
    EXPECT_EQ(erroDe([&] { nfe.ImprimirEvento(); }), QStringLiteral("Componente DANFE não associado."));
    EXPECT_EQ(erroDe([&] { nfe.ImprimirInutilizacaoPDF(); }), QStringLiteral("Componente DANFE não associado."));

    DANFeSemEventos semEventos;
    nfe.setDANFE(&semEventos);
    EXPECT_EQ(erroDe([&] { nfe.ImprimirEvento(); }), QStringLiteral("ImprimirEVENTO não implementado em: TDANFeSemEventos"));
    EXPECT_EQ(erroDe([&] { nfe.ImprimirInutilizacaoPDF(); }),
              QStringLiteral("ImprimirINUTILIZACAOPDF não implementado em: TDANFeSemEventos"));

    DANFeTeste danfe;
    nfe.setDANFE(&danfe);
    nfe.ImprimirEvento();
    nfe.ImprimirInutilizacaoPDF();
    EXPECT_EQ(danfe.chamadas, (QStringList{QStringLiteral("Evento"), QStringLiteral("InutilizacaoPDF")}));
    // No document is handed over for these two printouts: the printout receives a null pointer and
    // has to cope with it.
    EXPECT_EQ(danfe.documentos, (QList<const TNFe*>{nullptr, nullptr}));
}

TEST_F(NFeComponenteTest, GravarStreamEsvaziaOFluxoAntes)
{
    TFiscalNFe nfe;
    nfe.EventoNFe().XmlEnvio = QStringLiteral("<envEvento versao=\"1.00\"><idLote>1</idLote></envEvento>");
    QBuffer fluxo;
    fluxo.open(QIODevice::WriteOnly);
    // These are 77 bytes against the 55 of the event: writing over them from the start would leave
    // 22 at the end, and appending would leave all 77 in front.
    fluxo.write("texto anterior, mais longo que o evento, que não pode sobrar no fim do fluxo");
    EXPECT_TRUE(nfe.GravarStream(fluxo));
    EXPECT_EQ(fluxo.data(), nfe.EventoNFe().XmlEnvio.toUtf8());
}

} // namespace
} // namespace tolv::fiscal::test
