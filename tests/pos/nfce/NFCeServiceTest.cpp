// The NFC-e of a sale against a fake SEFAZ on 127.0.0.1 over TLS: each answer's outcome on the
// call's result, the sale row, the numbers drawn and the DANFCe.
#include "NFCeFixture.h"

#include "fiscal/model/CodigosGerais.h"
#include "support/ModosPrivados.h"
#include "support/TextoDeFalhaFiscal.h"
#include "platform/core/Relogio.h"
#include "platform/devices/FiscalPosPrinter.h"

#include <QScopeGuard>

namespace tolv::test {
namespace {

// One row of the table below. preparar runs on the live test object before the service exists, so
// it can script SEFAZ's answers, cut the connection or make the printer fail. The remaining fields
// are what the closing must leave behind.
struct CasoSefaz
{
    const char* nome;
    std::function<void(NFCeFixture&)> preparar;
    bool resultado;
    const char* titulo;       // heading of the final message; empty when none is shown
    const char* colunas;      // sale row columns checked
    // The columns joined by '|', with an SQL null written as <null>: "ABERTO|NAO|<null>|321". It
    // is a QString, unlike its neighbours, because some rows build it at run time around the
    // access key.
    QString linha;            // their expected values
    int numerosGerados;
    // Print attempts, not successes: the rows whose printer fails still expect 1.
    int impressos;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoSefaz. Without it a failing case would be reported as raw bytes instead of its name.
void PrintTo(const CasoSefaz& caso, std::ostream* os) { *os << caso.nome; }

// The helpers are public because the table's lambdas call them from outside the class. Those
// lambdas get an NFCeFixture& and cast it down, which is valid only because this suite's tests are
// the ones that run them.
class NFCeServiceTest : public NFCeFixture, public ::testing::WithParamInterface<CasoSefaz>
{
public:
    // The heading of every dialog shown.
    QStringList titulos() const
    {
        // A dialog is recorded as "heading|text", so the part before the first '|' is kept:
        // "Impressão NFC-e|..." gives "Impressão NFC-e".
        QStringList t;
        for (const QString& a : avisos())
            t << a.section(QLatin1Char('|'), 0, 0);
        return t;
    }
    // The lot itself is always 104, processed; cStat belongs to the protocol of the one document
    // inside it. A 539 or 301 given here is therefore SEFAZ's decision on the document, unlike the
    // 204 rows, which answer for the lot and carry no protocol. The key is the one the fixture's
    // sale gets with its first number.
    void respostaAutorizada(int cStat = 100, const QByteArray& motivo = "Autorizado o uso da NF-e")
    {
        responderAutorizacao(respostaAutorizacao(104, "Lote processado", protNFe(chave(), cStat, motivo, "135250000000017")));
    }
    // Makes the authorisation address one where nothing listens, while the terminal still believes
    // it is online. This is the failed send, as opposed to conectado(false), where no send is
    // attempted.
    void pararConexao()
    {
        // Listening on port 0 lets the system pick a free port; once the listener is closed, a
        // connection to that port is refused at once instead of waiting for a timeout.
        QTcpServer fechado;
        fechado.listen(QHostAddress::LocalHost, 0);
        const quint16 porta = fechado.serverPort();
        fechado.close();
        fiscal::TFiscalNFe& nfe = pdv->FiscalNFe1();
        gravarArquivo(nfe.Configuracoes().Arquivos().IniServicos(),
                      "[NFCe_SP_H]\nNFeAutorizacao_4.00=https://127.0.0.1:" + QByteArray::number(porta) + "/x\n"
                      "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                      "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n");
        // The catalogue read before is read again from the file.
        nfe.Configuracoes().WebServices().Params.clear();
        nfe.LerParamsIni(false);
    }
};

// Each row goes through one whole closing. The result, the sale row, the count of numbers drawn
// and the printouts are checked together, since a closing may return the right value and still
// leave the sale in the wrong state.
TEST_P(NFCeServiceTest, ResultadoDaSefaz)
{
    const CasoSefaz& caso = GetParam();
    // Must come before criarServico and the send: the answers, the service addresses and the
    // connection state have to be in place when the closing starts.
    caso.preparar(*this);
    pos::TNFCeService& s = criarServico();

    EXPECT_EQ(s.NFCeEnviar(info()), caso.resultado) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QString::fromLatin1(caso.colunas)), caso.linha);
    EXPECT_EQ(s.NumerosGerados(), caso.numerosGerados);
    EXPECT_EQ(impressora.impressos + relatorio.impressos, caso.impressos);
    // An empty heading skips this check; it does not assert that no dialog was shown. For failing
    // rows the block below asserts that.
    if (*caso.titulo) {
        EXPECT_TRUE(titulos().contains(QString::fromUtf8(caso.titulo))) << avisos().join(QLatin1Char('\n')).toStdString();
    }
    if (!caso.resultado) {
        // One failure, one message, raised once for the screen to show; no dialog of its own.
        EXPECT_EQ(erros.size(), 1) << erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
    }
}

// Status, transmitted flag, SEFAZ code, key and protocol of an authorised sale. The key comes from
// a static call because no fixture object exists yet when the table is built.
const QString kTransmitida = QStringLiteral("TRANSMITIDO|SIM|100|") + NFCeFixture::chave() + QStringLiteral("|135250000000017");
// A sale a failed closing leaves ready for another try: still open, no SEFAZ code, and its own
// number 321 kept.
const QString kAberta = QStringLiteral("ABERTO|NAO|<null>|321");

// The rows separate three kinds of ending. An authorised, denied or offline document closes the
// sale and returns true; a refusal or a failed connection leaves it open and returns false; a
// printer failure changes neither result nor status and only adds a dialog. The offline row checks
// just the key's 44 digits, because the emission type is part of the key and so it differs from
// chave().
INSTANTIATE_TEST_SUITE_P(
    Tabela, NFCeServiceTest,
    ::testing::Values(
        CasoSefaz{"Autorizada", [](NFCeFixture& f) { static_cast<NFCeServiceTest&>(f).respostaAutorizada(); }, true, "",
                  "STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO", kTransmitida, 0, 1},
        CasoSefaz{"DuplicidadeConsultadaAutorizada",
                  [](NFCeFixture& f) {
                      // The 204 says the document is already there, and the query by key then
                      // brings its protocol. The sale must take that protocol as its own, with no
                      // number drawn, and end exactly like a plain authorisation.
                      auto& t = static_cast<NFCeServiceTest&>(f);
                      t.responderAutorizacao(respostaAutorizacao(204, "Rejeicao: Duplicidade de NF-e"));
                      t.responderConsulta(respostaConsulta(100, "Autorizado o uso da NF-e", NFCeFixture::chave(),
                                                           protNFe(NFCeFixture::chave(), 100, "Autorizado o uso da NF-e",
                                                                   "135250000000017")));
                  },
                  true, "", "STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO", kTransmitida,
                  0, 1},
        CasoSefaz{"DuplicidadeNuncaConfirmada",
                  [](NFCeFixture& f) {
                      // The 204 claims a duplicate but the query answers 217, key unknown, so
                      // there is no protocol to adopt. The closing draws two more numbers, gives
                      // up and leaves the sale open holding the last one, 702.
                      auto& t = static_cast<NFCeServiceTest&>(f);
                      t.responderAutorizacao(respostaAutorizacao(204, "Rejeicao: Duplicidade de NF-e"));
                      t.responderConsulta(respostaConsulta(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ",
                                                           NFCeFixture::chave()));
                  },
                  false, "", "STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL",
                  QStringLiteral("ABERTO|NAO|<null>|702"), 2, 0},
        CasoSefaz{"Rejeitada539",
                  [](NFCeFixture& f) {
                      // A 539 with no query answer prepared: nothing names another document as
                      // owner of the number. The sale must stay open with 321 and draw nothing,
                      // whereas NumeroOcupadoTest supplies that name and expects a new number.
                      static_cast<NFCeServiceTest&>(f).respostaAutorizada(
                          539, "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso");
                  },
                  false, "", "STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL", kAberta, 0, 0},
        CasoSefaz{"Denegada301",
                  [](NFCeFixture& f) {
                      // A denial is a final outcome, not an error: the call returns true, the
                      // number 321 stays with the sale and the document is printed, yet
                      // NFE_TRANSMITIDO remains NAO.
                      static_cast<NFCeServiceTest&>(f).respostaAutorizada(301, "Uso Denegado: Irregularidade fiscal do emitente");
                  },
                  true, "", "STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL",
                  QStringLiteral("DENEGADO|NAO|301|321"), 0, 1},
        CasoSefaz{"ConexaoRecusada", [](NFCeFixture& f) { static_cast<NFCeServiceTest&>(f).pararConexao(); }, false, "",
                  "STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL", kAberta, 0, 0},
        CasoSefaz{"SemInternetNoInicio", [](NFCeFixture& f) { f.conectado(false); }, true, "",
                  "STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, CHAR_LENGTH(NFE_CHAVEACESSO)",
                  QStringLiteral("CONTIGENCIA|OFFLINE|0|44"), 0, 1},
        CasoSefaz{"ImpressoraFalhaEmContingencia",
                  [](NFCeFixture& f) {
                      // Offline and with a failing printer, the sale still closes in contingency.
                      // The failure reaches the user as a dialog and not through OnNFCeError.
                      f.conectado(false);
                      f.impressora.falhar = true;
                  },
                  true, "Impressão NFC-e", "STATUS, NFE_TRANSMITIDO", QStringLiteral("CONTIGENCIA|OFFLINE"), 0, 1},
        CasoSefaz{"ImpressoraFalhaAposAutorizar",
                  [](NFCeFixture& f) {
                      // The authorisation cannot be taken back, so a printer failing after it must
                      // leave the sale TRANSMITIDO and the result true.
                      static_cast<NFCeServiceTest&>(f).respostaAutorizada();
                      f.impressora.falhar = true;
                  },
                  true, "Impressão NFC-e", "STATUS, NFE_TRANSMITIDO", QStringLiteral("TRANSMITIDO|SIM"), 0, 1}),
    [](const ::testing::TestParamInfo<CasoSefaz>& i) { return std::string(i.param.nome); });

// Follows an authorised document to both its destinations, the printer and the stored file, and
// validates the file against the schema instead of trusting a few substrings.
TEST_F(NFCeFixture, AutorizadaImprimeNaPortaEGuardaProcNFeValido)
{
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chave(), 100, "Autorizado o uso da NF-e", "135250000000017")));
    pos::TNFCeService& s = criarServico();
    QString chaveSucesso;
    s.OnNFCeSuccess = [&](pos::TNFCeService&, const QString& c) { chaveSucesso = c; };

    ASSERT_TRUE(s.NFCeEnviar(info()));
    EXPECT_EQ(chaveSucesso, chave());
    EXPECT_EQ(impressora.vias, QList<bool>{true});
    QFile porta(portaImpressora());
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    EXPECT_EQ(porta.readAll(), QByteArray("\x1B" "d\x03"));

    const QString arquivo = venda(QStringLiteral("NFE_ARQUIVO"));
    QFile xml(arquivo);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    const QString texto = QString::fromUtf8(xml.readAll());
    EXPECT_TRUE(texto.contains(QLatin1String("<nfeProc")));
    EXPECT_TRUE(texto.contains(QLatin1String("<verProc>Tolv 6.0.1.0</verProc>")));
    // A separate TDFeSSL checks the file, independent of the one the service used; its XML library
    // has to be chosen before Validar is called.
    fiscal::TDFeSSL ssl;
    ssl.setSSLXmlSignLib(fiscal::TSSLXmlSignLib::xsLibXml2);
    QString erro;
    EXPECT_TRUE(ssl.Validar(texto, pdv->FiscalNFe1().Configuracoes().Arquivos().PathSchemas() +
                                       QStringLiteral("/procNFe_v4.00.xsd"), erro))
        << erro.toStdString();
}

// A receipt printer on the network: keeps every byte it receives.
class ImpressoraRede
{
public:
    // The port setting for a network printer, with the port number the loopback server was given.
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.port()); }

    // What arrived once it ends with `fim` (or after three seconds).
    QByteArray recebidoAte(const QByteArray& fim)
    {
        // 300 turns of 10 ms make the three seconds. The inner braces release the mutex before the
        // sleep; holding it there would keep the server's thread from adding the very bytes being
        // waited for.
        for (int i = 0; i < 300; ++i) {
            {
                QMutexLocker l(&m);
                if (recebido.endsWith(fim))
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Locked again because more bytes may still be arriving while the copy is made. After a
        // timeout the partial text is returned, so the caller's assertion can show it.
        QMutexLocker l(&m);
        return recebido;
    }

private:
    QMutex m;
    QByteArray recebido;
    // Declared after the mutex and the buffer its handler uses. Members are built in this order
    // and destroyed in reverse, so both exist for as long as the server does.
    net::test::LoopbackServer servidor{[this](net::test::Connection& c) {
        QByteArray b;
        // One byte at a time, since the length of a printout is not known beforehand and asking
        // for more could block with the last bytes unread.
        while (c.readBytes(1, b)) {
            QMutexLocker l(&m);
            recebido += b;
        }
    }};
};

const QByteArray kAvancoFinal("\x1B" "d\x03"); // the feed after the printout

// Without a stand-in, the terminal's receipt-printer DANFCe prints the authorised document.
TEST_F(NFCeFixture, AutorizadaSaiNaImpressoraDeCupomComoDANFCe)
{
    ImpressoraRede impressoraRede;
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PORTAESCPOS = :P0 WHERE NOME = 'CAIXA01'"),
             {impressoraRede.porta()});
    // The port was changed straight in the database; the session has to be loaded again for the
    // terminal to use it.
    recarregarSessao();
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chave(), 100, "Autorizado o uso da NF-e", "135250000000017")));
    servico = std::make_unique<pos::TNFCeService>(*pdv);
    servico->OnNFCeError = [this](pos::TNFCeService&, const QString& texto) { erros << texto; };

    ASSERT_TRUE(servico->NFCeEnviar(info())) << erros.join(QLatin1Char('\n')).toStdString();
    QString chaveFormatada = chave();
    // The DANFCe shows the key in groups of four. Inserting from the right, at 40, 36 down to 4,
    // keeps the positions still to come valid; the 44 digits gain ten spaces.
    for (int i = 40; i > 0; i -= 4)
        chaveFormatada.insert(i, QLatin1Char(' '));
    const QByteArray recebido = impressoraRede.recebidoAte(kAvancoFinal);
    EXPECT_TRUE(recebido.contains("135250000000017")) << recebido.toStdString(); // the protocol
    EXPECT_TRUE(recebido.contains(chaveFormatada.toLatin1())) << recebido.toStdString();
    EXPECT_TRUE(recebido.endsWith(kAvancoFinal));
}

// On a file port the DANFCe stays whole, followed by its feed: every byte the same DANFCe sends to a
// network printer.
TEST_F(NFCeFixture, AutorizadaFicaInteiraNaPortaDeArquivo)
{
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chave(), 100, "Autorizado o uso da NF-e", "135250000000017")));
    servico = std::make_unique<pos::TNFCeService>(*pdv);
    servico->OnNFCeError = [this](pos::TNFCeService&, const QString& texto) { erros << texto; };
    ASSERT_TRUE(servico->NFCeEnviar(info())) << erros.join(QLatin1Char('\n')).toStdString();
    QFile arquivo(portaImpressora());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray impresso = arquivo.readAll();

    ImpressoraRede impressoraRede;
    devices::TFiscalPosPrinter& impressora = pdv->FiscalPosPrinter1();
    // The printer is deactivated before its port changes, and the same service then prints the
    // document it has just authorised. Only the destination differs, so the two outputs can be
    // compared byte for byte.
    impressora.Desativar();
    impressora.SetPorta(impressoraRede.porta());
    servico->ImprimirDANFCe(true);
    const QByteArray recebido = impressoraRede.recebidoAte(kAvancoFinal);
    // Guards the comparison below: two outputs holding nothing but the three-byte feed would be
    // equal too.
    EXPECT_GT(recebido.size(), kAvancoFinal.size());
    EXPECT_EQ(impresso.size(), recebido.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not dump two binary printouts; the sizes
    // above give the first hint.
    EXPECT_TRUE(impresso == recebido);
    EXPECT_TRUE(impresso.contains("135250000000017"));
}

TEST_F(NFCeFixture, DenegadaGuardaNumeroXMLComProtocoloELogaChave)
{
    responderAutorizacao(respostaAutorizacao(
        104, "Lote processado", protNFe(chave(), 301, "Uso Denegado: Irregularidade fiscal do emitente", "135250000000031")));
    pos::TNFCeService& s = criarServico();
    // -1 is no possible number, so finding it unchanged proves that OnNumeroNFCe was not called.
    int numeroTela = -1;
    s.OnNumeroNFCe = [&](int n) { numeroTela = n; };

    EXPECT_TRUE(s.NFCeEnviar(info()));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(numeroTela, -1) << "the number stays";
    EXPECT_EQ(impressora.impressos, 1);
    EXPECT_EQ(venda(QStringLiteral("NUMERO_NOTAFISCAL, NFE_CNF, NFE_SITUACAOSEFAZ, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
              QStringLiteral("321|%1|Uso Denegado: Irregularidade fiscal do emitente|%2|135250000000031")
                  .arg(kCNF)
                  .arg(chave()));
    const QString pasta = pdv->FiscalNFe1().Configuracoes().Arquivos().PathNFe;
    QStringList xmls;
    // Searches the whole home folder, not just PathNFe, so a second copy of the document left
    // anywhere under it breaks the count of one.
    QDirIterator it(home.path(), {QStringLiteral("*-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        xmls << it.next();
    ASSERT_EQ(xmls.size(), 1) << pasta.toStdString();
    QFile xml(xmls.first());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().contains("<nProt>135250000000031</nProt>"));
}

// The keys of the documents the fake SEFAZ received for authorisation, in order.
QStringList chavesEnviadas(const FakeSefaz& sefaz)
{
    // A request whose key does not match adds an empty string instead of being skipped, so the
    // list keeps one entry for each authorisation request.
    static const QRegularExpression id(QStringLiteral("<infNFe Id=\"NFe(\\d{44})\""));
    QStringList chaves;
    for (const auto& p : sefaz.pedidos())
        if (p.target == "/NFCe_SP_H/NFeAutorizacao")
            chaves << id.match(QString::fromUtf8(p.body)).captured(1);
    return chaves;
}

// SEFAZ holds numbers under other documents (the local counter was behind it): each send answers
// 539 and the query by its key 562 naming the other document. The sale leaves each such number
// behind, takes the next one and says so, never sending a refused key again; the first number
// SEFAZ does not hold is authorised. Three numbers at most per closing.
struct CasoNumeroOcupado
{
    const char* nome;
    // Counted from 321: with 1, only 321 is taken and 322 is free; with 5, 321 to 325 are taken,
    // more than one closing may try.
    int ocupados; // how many numbers from the sale's one on SEFAZ holds
    bool resultado;
    QString linha; // STATUS, NUMERO_NOTAFISCAL
};

void PrintTo(const CasoNumeroOcupado& caso, std::ostream* os) { *os << caso.nome; }

class NumeroOcupadoTest : public NFCeFixture, public ::testing::WithParamInterface<CasoNumeroOcupado>
{
};

TEST_P(NumeroOcupadoTest, ONumeroDeOutraChaveFicaParaTras)
{
    const CasoNumeroOcupado& caso = GetParam();
    // Puts the counter at the sale's own number, so the next one drawn is 322 and the final
    // counter can be worked out from the number of sends.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = :P0 WHERE EMPRESA = 1"), {kNumero});
    // SEFAZ's answers for the document of a number: refused with the other key, or authorised.
    auto responderPara = [this, caso](int numero, int cnf) {
        // With one number held, 321 < 322 takes the refusal and 322 the authorisation. The refusal
        // needs both answers: the 539 to the send, and the 562 whose text carries the other
        // document's key, here the same number with the code 11111111.
        if (numero < kNumero + caso.ocupados) {
            const QByteArray outra = chave(numero, 11111111).toLatin1();
            responderAutorizacao(respostaAutorizacao(
                104, "Lote processado",
                protNFe(chave(numero, cnf), 539, "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso", "")));
            responderConsulta(respostaConsulta(
                562, "Rejeicao: Codigo Numerico informado na Chave de Acesso difere do Codigo Numerico da NF-e [chNFe:" + outra + "]",
                chave(numero, cnf)));
        } else {
            responderAutorizacao(respostaAutorizacao(
                104, "Lote processado", protNFe(chave(numero, cnf), 100, "Autorizado o uso da NF-e", "135250000000777")));
        }
    };
    responderPara(kNumero, kCNF);
    pos::TNFCeService& s = criarServico();
    QList<int> numerosTela;
    // The service announces each new number before sending it, and the fake's answers are swapped
    // at that moment. This relies on the new NFE_CNF being in the sale row by then, since the key
    // in the answer is made from it.
    s.OnNumeroNFCe = [&](int n) {
        numerosTela << n;
        responderPara(n, valor(QStringLiteral("SELECT NFE_CNF FROM VENDAS WHERE CODIGO = 1")).toInt());
    };

    EXPECT_EQ(s.NFCeEnviar(info()), caso.resultado) << erros.join('\n').toStdString();

    const QStringList chaves = chavesEnviadas(sefaz);
    // One send for each held number plus the one that succeeds, cut at MaxTentativas: 1 held gives
    // 2 sends, 5 held give 3.
    EXPECT_EQ(chaves.size(), std::min(caso.ocupados + 1, int(pos::TNFCeService::MaxTentativas)));
    EXPECT_EQ(QSet<QString>(chaves.begin(), chaves.end()).size(), chaves.size()) << "no key is sent twice";
    EXPECT_EQ(numerosTela.size(), chaves.size() - 1);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), caso.linha);
    // The counter moves once for each number drawn and none is skipped: 321 + 2 - 1 = 322, or 321
    // + 3 - 1 = 323.
    EXPECT_EQ(lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QString::number(kNumero + chaves.size() - 1));
    QStringList avisosNumero;
    for (const QString& a : avisos())
        if (a.startsWith(QStringLiteral("Numeração NFC-e|")))
            avisosNumero << a;
    ASSERT_EQ(avisosNumero.size(), numerosTela.size()) << avisos().join('\n').toStdString();
    EXPECT_TRUE(avisosNumero.first().contains(
        QStringLiteral("O número %1 da NFC-e já pertence a outro documento na SEFAZ (chave %2).\nA venda deixa esse número "
                       "e passa a usar o número %3.")
            .arg(kNumero)
            .arg(ChaveEmGrupos(chave(kNumero, 11111111)))
            .arg(kNumero + 1)))
        << avisosNumero.first().toStdString();
    // the key bears this shop's CNPJ: the notice says it is the shop's own document these books lack
    EXPECT_TRUE(avisosNumero.first().contains(QStringLiteral("Essa chave é deste estabelecimento: é uma NFC-e desta loja")))
        << avisosNumero.first().toStdString();
}

// In the second row 321, 322 and 323 are all refused; the closing stops there and the sale stays
// open with 323, without trying 324.
INSTANTIATE_TEST_SUITE_P(
    Tabela, NumeroOcupadoTest,
    ::testing::Values(CasoNumeroOcupado{"UmOcupado", 1, true, QStringLiteral("TRANSMITIDO|322")},
                      CasoNumeroOcupado{"TodosOcupados", 5, false, QStringLiteral("ABERTO|323")}),
    [](const ::testing::TestParamInfo<CasoNumeroOcupado>& i) { return std::string(i.param.nome); });

TEST_F(NFCeFixture, SemInternetImprimeContingencia)
{
    conectado(false);
    pos::TNFCeService& s = criarServico();
    ASSERT_TRUE(s.NFCeEnviar(info()));
    EXPECT_EQ(s.CodigoStatus(), 999);
    EXPECT_TRUE(s.Contingencia());
    EXPECT_EQ(impressora.tpEmis, QList<int>{static_cast<int>(fiscal::TFiscalTipoEmissao::teOffLine)});
    EXPECT_EQ(impressora.xJust, QStringList{QStringLiteral("ERRO ACESSO WEBSERVICE")});
    // Offline, contingency is decided before anything is sent. Compare the ConexaoRecusada row,
    // where a send that fails while online leaves the sale open instead of printing offline.
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// The documents a sale leaves (signed, authorised, offline) name the consumer: the NFC-e folders
// and every file in them are the user's alone, whatever the shell would have made of them.
TEST_F(NFCeFixture, OsDocumentosDaVendaSaoSoDoUsuario)
{
    const QString pastaNFCe = QFileInfo(app::CaminhosNFCe().value(2)).path();
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chave(), 100, "Autorizado o uso da NF-e", "135250000000017")));
    ASSERT_TRUE(criarServico().NFCeEnviar(info()));
    // Shows that a document was really written; otherwise the empty list expected below would hold
    // for an empty folder as well.
    EXPECT_TRUE(QFileInfo::exists(venda(QStringLiteral("NFE_ARQUIVO"))));
    EXPECT_EQ(AbertosAOutros(pastaNFCe), QStringList{});
}

TEST_F(NFCeFixture, OsDocumentosDaContingenciaSaoSoDoUsuario)
{
    const QString pastaNFCe = QFileInfo(app::CaminhosNFCe().value(2)).path();
    conectado(false);
    pos::TNFCeService& s = criarServico();
    ASSERT_TRUE(s.NFCeEnviar(info()));
    ASSERT_TRUE(s.Contingencia());
    // The same guard for the offline document: the permission check means something only if the
    // folder has files.
    EXPECT_FALSE(QDir(app::CaminhosNFCe().value(2)).isEmpty());
    EXPECT_EQ(AbertosAOutros(pastaNFCe), QStringList{});
}

TEST_F(NFCeFixture, ImpressoraInacessivelNaoDesfazAutorizacao)
{
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chave(), 100, "Autorizado o uso da NF-e", "135250000000017")));
    QDir().mkpath(portaImpressora() + QStringLiteral(".d"));
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PORTAESCPOS = :P0 WHERE NOME = 'CAIXA01'"),
             {portaImpressora() + QStringLiteral(".d")});
    recarregarSessao();
    pos::TNFCeService& s = criarServico();

    EXPECT_TRUE(s.NFCeEnviar(info()));
    EXPECT_FALSE(s.ErroImpressao().isEmpty());
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
    bool mostrado = false;
    for (const QString& a : avisos())
        mostrado = mostrado || a.startsWith(QStringLiteral("Impressão NFC-e|"));
    EXPECT_TRUE(mostrado) << avisos().join(QLatin1Char('\n')).toStdString();
}

// The lot's request and answer files are named by the lot's number: two closings in one second
// (the clock held still) keep a pair each, each with its own document.
TEST_F(NFCeFixture, DoisFechamentosNoMesmoSegundoGuardamUmParDeArquivosCada)
{
    // Static because the clock function is a lambda without captures, which can still read a
    // static variable but not a local one.
    static QDateTime instante;
    instante = QDateTime::currentDateTime();
    instante = instante.addMSecs(-instante.time().msec());
    const core::RelogioFn anterior = core::DefinirRelogio([] { return instante; });
    // Restores the clock even when an ASSERT leaves the test early; otherwise the tests that
    // follow would run with time stopped.
    const auto restaurar = qScopeGuard([anterior] { core::DefinirRelogio(anterior); });
    // Authorises whatever document arrives. A fixed answer would not do, since the two closings
    // send different keys.
    sefaz.responder("/NFCe_SP_H/NFeAutorizacao", autorizarOEnviado("135250000000017"));
    const QString salvar = pdv->FiscalNFe1().Configuracoes().Arquivos().PathSalvar();
    const auto arquivos = [&salvar](const QString& fim) {
        QStringList achados;
        QDirIterator it(salvar, {QStringLiteral("*-") + fim + QStringLiteral(".xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            achados << it.next();
        // The iterator gives no fixed order. Sorting by path puts the fixed-width lot numbers in
        // ascending order, which lets the final check expect the first closing's document first.
        achados.sort();
        return achados;
    };
    for (const int numero : {kNumero, kNumero + 1}) {
        // The second round reopens the same sale under the next number, clearing the code and key
        // so that a new document is made and not the first one found again.
        if (numero != kNumero)
            executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO', NUMERO_NOTAFISCAL = :P0, NFE_CNF = NULL, "
                                    "NFE_CHAVEACESSO = NULL, NFE_TRANSMITIDO = 'NAO', NFE_SITUACAOCODIGO = 'A' "
                                    "WHERE CODIGO = :P1"),
                     {numero, kVenda});
        pos::TVendaFiscalInfo i = info();
        // The number travels in the call as well as in the row, so both have to be changed
        // together.
        i.NumeroNotaFiscal = numero;
        ASSERT_TRUE(criarServico().NFCeEnviar(i)) << erros.join(QLatin1Char('\n')).toStdString();
    }
    const QStringList pedidos = arquivos(QStringLiteral("env-lot"));
    const QStringList respostas = arquivos(QStringLiteral("pro-lot"));
    ASSERT_EQ(pedidos.size(), 2) << pedidos.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(respostas.size(), 2) << respostas.join(QLatin1Char(' ')).toStdString();
    QStringList numeros;
    for (const QString& pedido : pedidos) {
        QFile f(pedido);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        numeros << QRegularExpression(QStringLiteral("<nNF>(\\d+)</nNF>")).match(QString::fromUtf8(f.readAll())).captured(1);
        // The lot's number keeps its form: 14 digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/\\d{14}-env-lot\\.xml$")).match(pedido).hasMatch())
            << pedido.toStdString();
    }
    // Two files alone would not prove enough: the contents must be 321 and 322, not the same
    // document saved twice.
    EXPECT_EQ(numeros, (QStringList{QString::number(kNumero), QString::number(kNumero + 1)}));
}

// Both refusals happen before any work: each gives false and its own message, while the sale row,
// SEFAZ and the printer stay untouched. One service handles both calls, so the messages add up in
// order.
TEST_F(NFCeFixture, VendaNaoFiscalOuOutraNaturezaNaoTocaNada)
{
    pos::TNFCeService& s = criarServico();
    pos::TVendaFiscalInfo naoFiscal = info();
    naoFiscal.TipoVendaFiscal = false;
    EXPECT_FALSE(s.NFCeEnviar(naoFiscal));
    pos::TVendaFiscalInfo sat = info();
    sat.NaturezaFiscal = QStringLiteral("SAT");
    EXPECT_FALSE(s.NFCeEnviar(sat));

    EXPECT_EQ(erros, (QStringList{QStringLiteral("Venda não é fiscal"), QStringLiteral("Natureza fiscal não é NFC-e")}));
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|NAO|321"));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(impressora.impressos, 0);
}

} // namespace
} // namespace tolv::test
