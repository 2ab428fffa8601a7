// One sale, one authorised NFC-e, whatever happens between the send and the answer: against a
// SEFAZ that remembers what it authorised, an answer lost, a query that fails once or twice, the
// terminal stopped before or after the send, the next start's recovery. Every retry falls in
// another minute (the clock is moved), so a document composed again would carry another digest:
// none may be, while SEFAZ may hold the first one.
#include "NFCeFixture.h"

#include "app/banco/TransacaoPropria.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "support/ConferenciaLivros.h"
#include "support/EventosSefaz.h"
#include "platform/core/PontoDeControle.h"
#include "pos/pagamento/RecuperacaoPDV.h"
#include "pos/tela/FrmPDV.h"
#include "pos/venda/VendaPDV.h"
#include "platform/core/Relogio.h"
#include "support/SefazQueLembra.h"
#include "support/TextoDeFalhaFiscal.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <functional>

namespace tolv::test {
namespace {

// The terminal stopping at a point: an exception no handler of the program catches.
struct Queda
{
};
std::atomic<const char*> pontoDaQueda{nullptr};
void cairNoPonto(const char* ponto)
{
    if (const char* alvo = pontoDaQueda.load(); alvo && qstrcmp(alvo, ponto) == 0)
        throw Queda{};
}

// A clock a minute further at every reading.
std::atomic<int> minutos{0};
QDateTime relogioQueAnda() { return QDateTime::currentDateTime().addSecs(60 * minutos.fetch_add(1)); }

QString Extrair(const QString& texto, const char* padrao)
{
    return QRegularExpression(QString::fromLatin1(padrao), QRegularExpression::DotMatchesEverythingOption)
        .match(texto)
        .captured(1);
}

class UmaVendaUmDocumento : public NFCeFixture
{
public:
    void SetUp() override
    {
        NFCeFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFCe_SP_H");
        // Each test's clock starts now: the minutes of the tests before it would carry it days
        // ahead, into a year whose rules the fixture's items do not meet.
        minutos = 0;
        relogioAnterior = core::DefinirRelogio(&relogioQueAnda);
        observadorAnterior = core::DefinirObservadorPontos(&cairNoPonto);
    }
    void TearDown() override
    {
        pontoDaQueda = nullptr;
        core::DefinirObservadorPontos(observadorAnterior);
        core::DefinirRelogio(relogioAnterior);
        NFCeFixture::TearDown();
    }

    // One closing of the sale by a service of its own (as after a restart); false when it
    // stopped, with what it said kept in erros.
    bool fechar() { return criarServico().NFCeEnviar(info()); }
    // The terminal stops at that point of the closing.
    void cairEm(const char* ponto)
    {
        pontoDaQueda = ponto;
        EXPECT_THROW(fechar(), Queda);
        pontoDaQueda = nullptr;
    }
    bool recuperar() { return criarServico().RecuperarNFCe(kVenda); }
    SefazQueLembra& sefazQueLembra() { return *lembra; }
    int impressos() const { return impressora.impressos; }

    std::unique_ptr<SefazQueLembra> lembra;
    core::RelogioFn relogioAnterior = nullptr;
    core::ObservadorPontos observadorAnterior = nullptr;
};

struct CasoIntercalacao
{
    const char* nome;
    std::function<void(UmaVendaUmDocumento&)> roteiro; // what happens before the closing that succeeds
    int envios;                                        // sends that reached SEFAZ in all
};

void PrintTo(const CasoIntercalacao& caso, std::ostream* os) { *os << caso.nome; }

class UmaVendaUmDocumentoTest : public UmaVendaUmDocumento, public ::testing::WithParamInterface<CasoIntercalacao>
{
};

// The first send's answer lost: SEFAZ authorised the document, the terminal does not know.
void perderAResposta(UmaVendaUmDocumento& t)
{
    t.sefazQueLembra().perderRespostas(1);
    EXPECT_FALSE(t.fechar());
    EXPECT_EQ(t.sefazQueLembra().autorizadosDoNumero(NFCeFixture::kNumero), 1);
}

// A closing that stops: nothing sent, nothing numbered, nothing printed, the operator told why.
void pararSemMexer(UmaVendaUmDocumento& t)
{
    const int envios = t.sefazQueLembra().envios();
    const int impressos = t.impressos();
    t.erros.clear();
    EXPECT_FALSE(t.fechar());
    EXPECT_EQ(t.sefazQueLembra().envios(), envios) << "a document was sent while SEFAZ may hold the first";
    EXPECT_EQ(t.impressos(), impressos);
    EXPECT_EQ(t.venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")),
              QStringLiteral("ABERTO|%1").arg(NFCeFixture::kNumero));
    EXPECT_TRUE(t.erros.join(QLatin1Char('\n')).contains(QStringLiteral("não foi possível confirmar")))
        << t.erros.join(QLatin1Char('\n')).toStdString();
}

TEST_P(UmaVendaUmDocumentoTest, TerminaComUmSoDocumentoAutorizado)
{
    const CasoIntercalacao& caso = GetParam();
    caso.roteiro(*this);
    ASSERT_FALSE(HasFatalFailure());
    erros.clear();
    const QString status = venda(QStringLiteral("STATUS"));
    if (status == QLatin1String("ABERTO")) {
        EXPECT_TRUE(fechar()) << erros.join(QLatin1Char('\n')).toStdString();
    }

    // Exactly one authorised document for the sale, of its first number.
    const QList<SefazQueLembra::Documento> naSefaz = lembra->documentos();
    ASSERT_EQ(naSefaz.size(), 1);
    const SefazQueLembra::Documento& autorizado = naSefaz.first();
    EXPECT_EQ(autorizado.numero, kNumero);
    EXPECT_EQ(autorizado.cStat, 100);
    EXPECT_EQ(lembra->envios(), caso.envios);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, "
                                   "NUMERO_NOTAFISCAL")),
              QStringLiteral("TRANSMITIDO|SIM|100|%1|%2|%3").arg(autorizado.chave, autorizado.nProt).arg(kNumero));

    // The stored document is, to the byte, what SEFAZ authorised, with its protocol.
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << xml.fileName().toStdString();
    const QString guardado = QString::fromUtf8(xml.readAll());
    EXPECT_EQ(Extrair(guardado, "(<NFe[ >].*</NFe>)").toUtf8(), autorizado.nfe);
    EXPECT_EQ(Extrair(guardado, "<nProt>(\\d+)</nProt>"), autorizado.nProt);
    EXPECT_EQ(Extrair(guardado, "<digVal>([^<]+)</digVal>"), autorizado.digest);

    // The paper's QR code is that document's, and its payment is the sale's (50,00 in cash, 7,70 change).
    ASSERT_FALSE(impressora.qrCodes.isEmpty());
    EXPECT_EQ(impressora.qrCodes.last(), Extrair(guardado, "<qrCode>(?:<!\\[CDATA\\[)?(.*?)(?:\\]\\]>)?</qrCode>"));
    EXPECT_TRUE(impressora.qrCodes.last().contains(autorizado.chave));
    EXPECT_EQ(Extrair(guardado, "<vPag>([^<]+)</vPag>"), QStringLiteral("50.00"));
    EXPECT_EQ(Extrair(guardado, "<vTroco>([^<]+)</vTroco>"), QStringLiteral("7.70"));
    EXPECT_EQ(venda(QStringLiteral("VALORDINHEIRO, TROCO")), QStringLiteral("42.3|7.7"));
}

INSTANTIATE_TEST_SUITE_P(
    Intercalacoes, UmaVendaUmDocumentoTest,
    ::testing::Values(
        CasoIntercalacao{"RespostaPerdidaConsultaResponde", [](UmaVendaUmDocumento& t) { perderAResposta(t); }, 1},
        CasoIntercalacao{"RespostaPerdidaConsultaFalhaUmaVez",
                         [](UmaVendaUmDocumento& t) {
                             perderAResposta(t);
                             t.sefazQueLembra().recusarConsultas(1);
                             pararSemMexer(t);
                         },
                         1},
        CasoIntercalacao{"RespostaPerdidaConsultaFalhaDuasVezes",
                         [](UmaVendaUmDocumento& t) {
                             perderAResposta(t);
                             t.sefazQueLembra().recusarConsultas(2);
                             pararSemMexer(t);
                             pararSemMexer(t);
                         },
                         1},
        CasoIntercalacao{"RespostaPerdidaSemConexaoNaoViraContingencia",
                         [](UmaVendaUmDocumento& t) {
                             perderAResposta(t);
                             t.conectado(false);
                             pararSemMexer(t);
                             t.conectado(true);
                         },
                         1},
        CasoIntercalacao{"QuedaAntesDoEnvio",
                         [](UmaVendaUmDocumento& t) {
                             t.cairEm("nfce.assinada");
                             EXPECT_EQ(t.sefazQueLembra().envios(), 0);
                             EXPECT_FALSE(t.recuperar());
                         },
                         1},
        CasoIntercalacao{"QuedaDepoisDoEnvioRecuperadaNaAbertura",
                         [](UmaVendaUmDocumento& t) {
                             t.cairEm("nfce.enviada");
                             EXPECT_TRUE(t.recuperar());
                         },
                         1},
        CasoIntercalacao{"RespostaPerdidaRecuperadaNaAbertura",
                         [](UmaVendaUmDocumento& t) {
                             perderAResposta(t);
                             EXPECT_TRUE(t.recuperar());
                         },
                         1},
        CasoIntercalacao{"RespostaPerdidaAberturaSemConsultaDepoisFechamento",
                         [](UmaVendaUmDocumento& t) {
                             perderAResposta(t);
                             t.sefazQueLembra().recusarConsultas(1);
                             EXPECT_FALSE(t.recuperar());
                             EXPECT_EQ(t.venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
                         },
                         1},
        CasoIntercalacao{"EnvioQueNaoChegouEReenviadoComAMesmaChave",
                         [](UmaVendaUmDocumento& t) {
                             t.sefazQueLembra().recusarEnvios(1);
                             EXPECT_FALSE(t.fechar());
                             EXPECT_EQ(t.sefazQueLembra().envios(), 0);
                         },
                         1}),
    [](const ::testing::TestParamInfo<CasoIntercalacao>& i) { return std::string(i.param.nome); });

// SEFAZ holds the number under another key (another program used it): the sale leaves that
// number only after SEFAZ named the other key, and its document is the next number's.
TEST_F(UmaVendaUmDocumento, NumeroDeOutraChaveEDeixadoSoDepoisDaConsulta)
{
    lembra->ocupar(chave(kNumero, 11111111));
    ASSERT_TRUE(fechar()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
    const int novo = venda(QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    EXPECT_GT(novo, kNumero);
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(lembra->autorizadosDoNumero(novo), 1);
    EXPECT_EQ(lembra->envios(), 2);
}

// The sale's number was voided at SEFAZ (by this shop on another road, or before the counter was
// lowered): refused 206, the sale leaves it, booked as a voided NFC-e so no draw takes it again,
// and its document is the next free number's, authorised at once.
TEST_F(UmaVendaUmDocumento, NumeroInutilizadoNaSefazEDeixadoEAnotado)
{
    lembra->inutilizar(65, 1, kNumero, kNumero);
    ASSERT_TRUE(fechar()) << erros.join(QLatin1Char('\n')).toStdString();
    const int novo = venda(QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    EXPECT_GT(novo, kNumero);
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(lembra->autorizadosDoNumero(novo), 1);
    EXPECT_EQ(lembra->autorizadosDoNumero(kNumero), 0);
    EXPECT_EQ(lerUm(QStringLiteral("SELECT TIPO_NF || '|' || MODELO || '|' || NFE_SITUACAOCODIGO FROM VENDAS "
                                   "WHERE NUMERO_NOTAFISCAL = %1").arg(kNumero)),
              QStringLiteral("NFCE|65|I"));
    // The counter lowered below both: the next sale's number is above them.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 1 WHERE EMPRESA = 1"));
    const int proximo = app::EmTransacaoPropria(banco(), [](db::Transaction& t) { return app::TUtilitarios::GetNumeroNFCe(t, 1); });
    EXPECT_EQ(proximo, novo + 1);
}

// SEFAZ holds the number under a key that carries the sale's own number and random code, signed in
// the month before (books restored from before the sale recorded it): that is the sale's own
// document, not another's. The closing stops naming that key and where its file goes, keeps the
// number, and from then on the sale records that key; no second NFC-e is authorised.
TEST_F(UmaVendaUmDocumento, ChaveComONumeroEOCodigoDaVendaEDelaNaoDeOutro)
{
    QString propria = toolkit::MontarChaveAcesso(35, QDateTime::currentDateTime().addMonths(-1), u"11222333000181", 65, 1,
                                                 kNumero, 1, kCNF);
    propria.remove(QRegularExpression(QStringLiteral("\\D")));
    ASSERT_NE(propria, chave());
    lembra->ocupar(propria);
    const QString sequencia = lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));

    EXPECT_FALSE(fechar());
    const QString texto = erros.join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(ChaveEmGrupos(propria))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(propria + QStringLiteral("-nfe.xml"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("já pertence a outro documento"))) << texto.toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|%1").arg(kNumero));
    EXPECT_EQ(lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), sequencia);
    EXPECT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
    EXPECT_EQ(lembra->documentos().size(), 1);
    QString registrada;
    EXPECT_TRUE(app::TRegistroVenda::PodeEstarNaSefaz(banco(), kVenda, &registrada));
    EXPECT_EQ(registrada, propria);

    // The next closing asks that key: SEFAZ holds it authorised and its document is nowhere here,
    // so the sale is recorded from SEFAZ's answer under that key; nothing sent, nothing renumbered.
    const int envios = lembra->envios();
    erros.clear();
    EXPECT_TRUE(fechar()) << erros.join('\n').toStdString();
    EXPECT_EQ(lembra->envios(), envios);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO")),
              QStringLiteral("TRANSMITIDO|%1|%2").arg(kNumero).arg(propria));
    EXPECT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
}

// A kept document SEFAZ holds with another content (written by an earlier version that composed
// it again) stops the closing: no second document, no new number.
TEST_F(UmaVendaUmDocumento, ConteudoDiferenteNaSefazParaSemRenumerar)
{
    lembra->perderRespostas(1);
    EXPECT_FALSE(fechar());
    // The kept file replaced by a document of the same key composed later (another digest).
    const QString arquivo = fiscal::TDocumentoRegistro::Arquivo(pdv->FiscalNFe1(), 65, kNumero, kCNF);
    ASSERT_FALSE(arquivo.isEmpty());
    pdv->FiscalNFe1().NotasFiscais().Clear();
    pos::TNFCeService& s = criarServico();
    s.PrepararVenda(info());
    s.MontarNFCe(kNumero, false);
    pdv->FiscalNFe1().NotasFiscais().Assinar();
    pdv->FiscalNFe1().NotasFiscais().GravarXML();
    // An earlier version kept no text beside the sale (with one, the kept text wins over the file).
    executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));

    erros.clear();
    EXPECT_FALSE(fechar());
    EXPECT_TRUE(erros.join(QLatin1Char('\n')).contains(QStringLiteral("conteúdo diferente"))) << erros.join('\n').toStdString();
    EXPECT_EQ(lembra->documentos().size(), 1);
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|%1").arg(kNumero));
}

// The kept document found empty (a stop between a file's truncation and its write): the text kept
// beside the sale is the document, and the closing completes the sale with it. Without that text,
// a document that may be at SEFAZ and cannot be read is asked about by its key: SEFAZ holds it
// authorised, so the sale is recorded from SEFAZ's answer; nothing is composed, no number drawn.
class DocumentoGuardadoIlegivel : public UmaVendaUmDocumento, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DocumentoGuardadoIlegivel, LidoDoTextoGuardadoOuParadoPelaChave)
{
    const bool semTexto = GetParam();
    lembra->perderRespostas(1);
    EXPECT_FALSE(fechar());
    const QString arquivo = fiscal::TDocumentoRegistro::Arquivo(pdv->FiscalNFe1(), 65, kNumero, kCNF);
    ASSERT_FALSE(arquivo.isEmpty());
    QFile vazio(arquivo);
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly | QIODevice::Truncate));
    vazio.close();
    if (semTexto)
        executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));

    erros.clear();
    EXPECT_TRUE(fechar()) << erros.join('\n').toStdString();
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_EQ(lembra->consultas(), 1);
    if (semTexto) {
        ASSERT_EQ(lembra->documentos().size(), 1);
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
                  QStringLiteral("TRANSMITIDO|%1|%2|%3")
                      .arg(kNumero)
                      .arg(lembra->documentos().first().chave, lembra->documentos().first().nProt));
        EXPECT_EQ(QFileInfo(arquivo).size(), 0) << "a document was composed over the empty file";
    } else {
        ASSERT_EQ(lembra->documentos().size(), 1);
        EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), lembra->documentos().first()));
    }
}

INSTANTIATE_TEST_SUITE_P(Texto, DocumentoGuardadoIlegivel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "SemOTextoGuardado" : "ComOTextoGuardado");
                         });

// The next start concludes the sale whose answer was lost and says which sale, with which number.
TEST_F(UmaVendaUmDocumento, AAberturaDizQualVendaFoiConcluida)
{
    lembra->perderRespostas(1);
    EXPECT_FALSE(fechar());
    pos::TVendaPDV venda(*pdv);
    venda.GetInformacoes();
    const pos::TRecuperacaoPDV::TResultado r = pos::TRecuperacaoPDV::Executar(venda);
    EXPECT_EQ(r.NFCeAutorizadas, 1);
    EXPECT_EQ(r.Concluidas, QStringList{QStringLiteral("Venda %1: NFC-e nº %2 autorizada pela SEFAZ.").arg(kVenda).arg(kNumero)});
    EXPECT_EQ(this->venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
}

// A sale given up at the next sale's start ("Deseja restaurar?" answered No): one whose NFC-e
// may be at SEFAZ is kept, and the cashier told why; one whose number never left the program gives
// it back to the series when no later number was drawn, else leaves the series as it is.
struct CasoDesistencia
{
    const char* nome;
    bool enviada;      // the NFC-e was sent (its answer lost)
    int sequencia;     // the company's last NFC-e number when the sale is given up
    bool descartada;
    int sequenciaDepois;
};

void PrintTo(const CasoDesistencia& caso, std::ostream* os) { *os << caso.nome; }

class VendaDesistidaTest : public UmaVendaUmDocumento, public ::testing::WithParamInterface<CasoDesistencia>
{
};

TEST_P(VendaDesistidaTest, GuardaODocumentoEnviadoEDevolveONumeroNaoUsado)
{
    const CasoDesistencia& caso = GetParam();
    if (caso.enviada) {
        lembra->perderRespostas(1);
        EXPECT_FALSE(fechar());
    }
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = :P0 WHERE EMPRESA = 1"), {caso.sequencia});
    pos::TVendaPDV venda(*pdv);
    venda.GetInformacoes();
    presenter.clear();
    presenter.answer(false); // "Deseja restaurar?"
    // Kept, the sale is restored to be concluded.
    EXPECT_EQ(venda.IniciarVenda(false), caso.descartada ? pos::TInicioVenda::ivNova : pos::TInicioVenda::ivRestaurada);
    EXPECT_EQ(lerUm(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = 1")),
              caso.descartada ? QStringLiteral("0") : QStringLiteral("1"));
    if (!caso.descartada) {
        EXPECT_EQ(venda.CodigoVenda(), kVenda);
        ASSERT_EQ(lembra->documentos().size(), 1);
        const QString texto = avisos().join('\n');
        for (const QString& trecho : {QStringLiteral("A NFC-e nº %1 (chave %2)").arg(kNumero).arg(ChaveEmGrupos(lembra->documentos().first().chave)),
                                      QStringLiteral("Conclua a venda (F5)"),
                                      QStringLiteral("A venda não pode ser descartada e foi restaurada.")})
            EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << " in " << texto.toStdString();
        // Restored, its items stay those of the document sent.
        const QString itens = lerUm(QStringLiteral("SELECT COUNT(*) || '|' || SUM(QUANTIDADE) FROM VENDAS_ITENS WHERE CODIGO = 1"));
        presenter.clear();
        EXPECT_FALSE(venda.AdicionarItem(QStringLiteral("ARROZ")));
        EXPECT_FALSE(venda.CancelarItem(1));
        EXPECT_FALSE(venda.DescontoItem(core::Currency(10)));
        EXPECT_EQ(lerUm(QStringLiteral("SELECT COUNT(*) || '|' || SUM(QUANTIDADE) FROM VENDAS_ITENS WHERE CODIGO = 1")), itens);
        ASSERT_EQ(avisos().size(), 3);
        EXPECT_TRUE(avisos()[0].contains(QStringLiteral("Os itens e o cliente da venda não podem mais ser alterados.")))
            << avisos()[0].toStdString();
    }
    EXPECT_EQ(lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QString::number(caso.sequenciaDepois));
    EXPECT_EQ(avisos().join('\n').contains(QStringLiteral("já foi enviada à SEFAZ e pode ter sido autorizada")),
              !caso.descartada)
        << avisos().join('\n').toStdString();
}

// F6 on the sale screen, on a sale whose NFC-e may be at SEFAZ: the refusal comes before the
// operator is asked to confirm ("Deseja cancelar venda atual?" would be overruled by it), and the
// sale stays.
// The sale screen with the sale whose NFC-e was sent (its answer lost) restored on it.
class CheckoutComVendaEnviada : public UmaVendaUmDocumento
{
protected:
    void abrir()
    {
        lembra->perderRespostas(1);
        EXPECT_FALSE(fechar());
        // The cashier's shift open on an NFC-e terminal; the screen owns its module.
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET SATNFCE = 'NFCE' WHERE EMPRESA = 1"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        servico.reset(); // the closing's service holds the module it was made on
        pdv.reset();
        tela = std::make_unique<pos::TFrmPDV>();
        tela->show();
        presenter.clear();
        presenter.answer(true); // the notice that the back office has no certificate (this screen's module)
        presenter.answer(true); // "Deseja restaurar?"
        QTest::keyClick(tela.get(), Qt::Key_F3);
        ASSERT_EQ(tela->Venda().CodigoVenda(), kVenda) << avisos().join('\n').toStdString();
        presenter.clear();
    }
    void TearDown() override
    {
        tela.reset();
        UmaVendaUmDocumento::TearDown();
    }
    QWidget* foco()
    {
        auto* produto = tela->findChild<QWidget*>(QStringLiteral("EdtProdutoP"));
        return produto && produto->isEnabled() ? produto : static_cast<QWidget*>(tela.get());
    }
    std::unique_ptr<pos::TFrmPDV> tela;
};

// F6 (cancel the sale), Esc (leave the checkout) and the window's close on a sale whose NFC-e may
// be at SEFAZ never cancel it: they say why and ask whether to set it aside, before the operator
// is asked to confirm a cancellation ("Deseja cancelar venda atual?", "...SAIR DO PDV?" would be
// overruled by it). "Não" keeps the sale on the checkout; "Sim" keeps it whole, set aside, and the
// checkout closes: a sale that cannot be confirmed never holds the terminal.
TEST_F(CheckoutComVendaEnviada, F6EEscNuncaCancelamEASaidaGuardaAVenda)
{
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    for (const Qt::Key tecla : {Qt::Key_F6, Qt::Key_Escape}) {
        presenter.clear();
        presenter.answer(false);
        QTest::keyClick(foco(), tecla);
        QApplication::processEvents();
        const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Dialog);
        ASSERT_EQ(perguntas.size(), 1) << int(tecla);
        EXPECT_TRUE(perguntas.first().text.contains(QStringLiteral("já foi enviada à SEFAZ")))
            << perguntas.first().text.toStdString();
        EXPECT_FALSE(perguntas.first().text.contains(QStringLiteral("CANCELADA")));
        EXPECT_EQ(lerUm(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("1"));
        EXPECT_TRUE(tela->isVisible()) << int(tecla);
        EXPECT_EQ(tela->Venda().CodigoVenda(), kVenda);
    }
    // Closing the window asks the same way; "Sim" sets the sale aside and the checkout goes.
    presenter.clear();
    presenter.answer(true);
    tela->close();
    QApplication::processEvents();
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(lerUm(QStringLiteral("SELECT STATUS || '|' || PDV_SEPARADA FROM VENDAS WHERE CODIGO = 1")),
              QStringLiteral("ABERTO|SIM"));
    EXPECT_TRUE(app::TRegistroVenda::PodeEstarNaSefaz(banco(), kVenda));
}

// A sale SEFAZ holds authorised whose document is found nowhere (its signed file and the text kept
// beside it both gone): the checkout sets it aside and sells again; whichever road meets it next
// asks SEFAZ about its key and records it from the answer (key, protocol, date and time),
// concluded with the payments its row keeps, booked once; then it is cancelled by its key and
// protocol alone, SEFAZ registering the event, the money taken back.
enum class ViaSemDocumento { CheckoutF5, Abertura, ManutencaoF5, ManutencaoF4 };

struct CasoSemDocumento
{
    const char* nome;
    ViaSemDocumento via;
};

void PrintTo(const CasoSemDocumento& caso, std::ostream* os) { *os << caso.nome; }

class VendaSemDocumentoTest : public CheckoutComVendaEnviada, public ::testing::WithParamInterface<CasoSemDocumento>
{
protected:
    void SetUp() override
    {
        CheckoutComVendaEnviada::SetUp();
        if (HasFatalFailure())
            return;
        // The events service beside the others, as the terminal's services file names them.
        fiscal::TFiscalNFe& nfe = pdv->FiscalNFe1();
        QFile servicos(nfe.Configuracoes().Arquivos().IniServicos());
        ASSERT_TRUE(servicos.open(QIODevice::Append));
        servicos.write("RecepcaoEvento_4.00=" + sefaz.url("/NFCe_SP_H/RecepcaoEvento").toUtf8() + '\n');
        servicos.close();
        nfe.LerParamsIni(false);
        sefaz.responder("/NFCe_SP_H/RecepcaoEvento", eventos.recepcao());
        // The company's certificate as the checkout's own module finds it when it opens.
        const QString pfx = home.file(QStringLiteral("Certificados/loja.pfx"));
        gravarArquivo(pfx, TestPki::get().pfx(TestPki::Titular::Empresa));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0 WHERE EMPRESA = 1"), {pfx});
        recarregarSessao();
    }
    // The sale sent, its answer lost, then its document gone from everywhere (its file and the text
    // kept beside it); the checkout opened while SEFAZ cannot be asked (its opening's recovery
    // leaves the sale) and the sale restored on it.
    void abrirSemDocumento()
    {
        lembra->perderRespostas(1);
        EXPECT_FALSE(fechar());
        const QString arquivo = fiscal::TDocumentoRegistro::Arquivo(pdv->FiscalNFe1(), 65, kNumero, kCNF);
        ASSERT_FALSE(arquivo.isEmpty());
        ASSERT_TRUE(QFile::remove(arquivo));
        executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = 7, VALORRECEBIDO = 50 WHERE CODIGO = 1"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET SATNFCE = 'NFCE' WHERE EMPRESA = 1"));
        recarregarSessao();
        confirmar();
        servico.reset();
        pdv.reset();
        lembra->recusarConsultas(1);
        reabrir();
        presenter.answer(true); // "Deseja restaurar?"
        QTest::keyClick(tela.get(), Qt::Key_F3);
        ASSERT_EQ(tela->Venda().CodigoVenda(), kVenda) << mensagens().toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
        // The figures of the document sent (the fixture's items carry no totals of their own).
        executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 42.3, VALOR_PRODUTOS = 42.3 WHERE CODIGO = 1"));
        confirmar();
    }
    // The checkout opened again: its opening's recovery runs.
    void reabrir()
    {
        ditos << avisos();
        presenter.clear();
        tela = std::make_unique<pos::TFrmPDV>();
        tela->show();
        QApplication::processEvents();
    }
    // The NF-e component of the checkout's own module.
    fiscal::TFiscalNFe& nfe() { return tela->Venda().Modulo().FiscalNFe1(); }
    // Every message shown since the test began.
    QString mensagens() const { return (ditos + avisos()).join(QLatin1Char('\n')); }
    EventosSefaz eventos;
    QStringList ditos;
};

TEST_P(VendaSemDocumentoTest, RegistradaPelaRespostaDaSefazECancelavel)
{
    const CasoSemDocumento& caso = GetParam();
    abrirSemDocumento();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(lembra->documentos().size(), 1);
    const SefazQueLembra::Documento autorizado = lembra->documentos().first();
    const int enviados = lembra->envios();

    if (caso.via == ViaSemDocumento::CheckoutF5) {
        ditos << avisos();
        presenter.clear();
        QTest::keyClick(foco(), Qt::Key_F5);
        QApplication::processEvents();
        EXPECT_FALSE(tela->Venda().VendaIniciada()) << mensagens().toStdString();
    } else {
        // Set aside: the checkout goes, and opens again (SEFAZ still out of reach) free to sell.
        ditos << avisos();
        presenter.clear();
        presenter.answer(true);
        QTest::keyClick(foco(), Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_EQ(venda(QStringLiteral("STATUS, PDV_SEPARADA")), QStringLiteral("ABERTO|SIM"));
        lembra->recusarConsultas(1);
        reabrir();
        ditos << avisos();
        presenter.clear();
        QTest::keyClick(foco(), Qt::Key_F3);
        EXPECT_GT(tela->Venda().CodigoVenda(), kVenda);
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS, PDV_SEPARADA")), QStringLiteral("ABERTO|SIM"));
        if (caso.via == ViaSemDocumento::Abertura) {
            reabrir(); // SEFAZ answers now
        } else {
            invoices::TTransmissaoNFCe transmissao(banco(), nfe());
            ditos << avisos();
            presenter.clear();
            if (caso.via == ViaSemDocumento::ManutencaoF5)
                EXPECT_TRUE(transmissao.Transmitir(kVenda, true)) << mensagens().toStdString();
            else
                transmissao.RecuperarTodas({kVenda});
            // The payments are booked by the sale's terminal, at its next opening.
            reabrir();
        }
    }
    EXPECT_TRUE(mensagens().contains(QStringLiteral("foi autorizada pela SEFAZ (protocolo %1").arg(autorizado.nProt)))
        << mensagens().toStdString();
    EXPECT_TRUE(mensagens().contains(QStringLiteral("registrada pela resposta da SEFAZ, porque o arquivo dela não foi "
                                                    "encontrado")))
        << mensagens().toStdString();
    EXPECT_EQ(lembra->envios(), enviados) << "a document was composed again";
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, NFE_SITUACAOCODIGO")),
              QStringLiteral("TRANSMITIDO|SIM|%1|%2|100").arg(autorizado.chave, autorizado.nProt));
    EXPECT_EQ(venda(QStringLiteral("CASE WHEN NFE_AUTORIZACAO IS NULL THEN 'NAO' ELSE 'SIM' END")), QStringLiteral("SIM"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              QStringList{QStringLiteral("7|DINHEIRO|42.3")});

    if (caso.via == ViaSemDocumento::CheckoutF5) { // the checkout sells again
        ditos << avisos();
        presenter.clear();
        QTest::keyClick(foco(), Qt::Key_F3);
        EXPECT_GT(tela->Venda().CodigoVenda(), kVenda);
    }

    // Cancelled by its key and protocol: no file is asked for.
    invoices::TCancelamentoNFCe cancelamento(banco(), nfe());
    cancelamento.PedirJustificativa = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("Cliente desistiu da compra no caixa"));
    };
    cancelamento.MostrarSituacao = [](const QString&) { ADD_FAILURE() << "no document to show"; };
    ditos.clear();
    presenter.clear();
    EXPECT_TRUE(cancelamento.Cancelar(kVenda)) << mensagens().toStdString();
    ASSERT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(eventos.registrados().first().chave, autorizado.chave);
    EXPECT_TRUE(eventos.registrados().first().evento.contains("<nProt>" + autorizado.nProt.toUtf8() + "</nProt>"));
    EXPECT_EQ(venda(QStringLiteral("OPERACAO, STATUS, NFE_NFECANCELADA")), QStringLiteral("CANCELADO|CANCELADO|SIM"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESTORNADO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")), QStringList{"SIM"});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(Vias, VendaSemDocumentoTest,
                         ::testing::Values(CasoSemDocumento{"F5NoCheckout", ViaSemDocumento::CheckoutF5},
                                           CasoSemDocumento{"AberturaDoPDV", ViaSemDocumento::Abertura},
                                           CasoSemDocumento{"ManutencaoF5", ViaSemDocumento::ManutencaoF5},
                                           CasoSemDocumento{"ManutencaoF4", ViaSemDocumento::ManutencaoF4}),
                         [](const ::testing::TestParamInfo<CasoSemDocumento>& i) { return std::string(i.param.nome); });

INSTANTIATE_TEST_SUITE_P(
    Tabela, VendaDesistidaTest,
    ::testing::Values(CasoDesistencia{"EnviadaFicaAberta", true, NFCeFixture::kNumero, false, NFCeFixture::kNumero},
                      CasoDesistencia{"NuncaEnviadaDevolveONumero", false, NFCeFixture::kNumero, true,
                                      NFCeFixture::kNumero - 1},
                      CasoDesistencia{"NuncaEnviadaComNumeroPosteriorFicaLacuna", false, NFCeFixture::kNumero + 5, true,
                                      NFCeFixture::kNumero + 5}),
    [](const ::testing::TestParamInfo<CasoDesistencia>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace tolv::test
