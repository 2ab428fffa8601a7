// An authorised NF-e used after its send while the place its sale recorded no longer holds it: the
// base folder moved, the books restored on another computer (another base folder, no document
// folders copied), another terminal without the file, or a record written with Windows paths.
// Each road of the NF-e list (the cancellation, the correction letter, the situation, the DANFE
// print and the e-mail) reads the sale's document through one finder: the recorded file, the same
// file under this computer's folders, else the authorised text kept beside the sale written back
// into this computer's folder. Each works at once; every file of the key ends byte-equal to the
// kept text; nothing is overwritten or deleted. A file that no longer holds the kept text is set
// aside beside itself and the kept text takes its place.
#include "invoices/eventos/EventosNFeFixture.h"
#include "app/documentos/TextoGuardado.h"

#include "app/configuracao/Criptografia.h"
#include "app/documentos/RegistroVenda.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "invoices/eventos/CartaCorrecaoNFe.h"
#include "invoices/lista/FrmNotaFiscal.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/core/BasePath.h"
#include "platform/report/Document.h"
#include "platform/report/Preview.h"
#include "support/ConferenciaLivros.h"
#include "support/DocumentoForaDoLugar.h"
#include "support/SmtpSink.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace tolv;
using ui::AutoPresenter;

namespace {

// The words of the notice of a file set aside as no longer the sale's document.
const QString kPostoDeLado = QStringLiteral("foi posto de lado");

enum class Lugar { BaseMudada, RestauradoEmOutraMaquina, OutroTerminal, RegistroWindows };
enum class Caminho { Cancelamento, CartaCorrecao, Situacao, Impressao, Email };

struct Caso
{
    Lugar lugar;
    Caminho caminho;
};

std::string NomeDoCaso(const Caso& c)
{
    static const char* lugares[] = {"BaseMudada", "RestauradoEmOutraMaquina", "OutroTerminal", "RegistroWindows"};
    static const char* caminhos[] = {"Cancelamento", "CartaCorrecao", "Situacao", "Impressao", "Email"};
    return std::string(lugares[int(c.lugar)]) + caminhos[int(c.caminho)];
}

QByteArray Ler(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under the base folder whose name starts with the key (the document, a document set
// aside), with its bytes.
QMap<QString, QByteArray> ArquivosDaChave()
{
    QMap<QString, QByteArray> arquivos;
    QDirIterator it(core::basePath(), {test::kChaveNFe + QStringLiteral("-nfe.xml*")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        arquivos.insert(arquivo, Ler(arquivo));
    }
    return arquivos;
}

class DocumentoDepoisDoEnvio : public test::EventosNFeFixture
{
protected:
    void SetUp() override
    {
        EventosNFeFixture::SetUp();
        net::test::SmtpSinkOptions opcoes;
        opcoes.startTls = test::TestPki::get().novoContextoServidor(test::TestPki::Servidor::Confiavel);
        sink = std::make_unique<net::test::SmtpSink>(opcoes);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NOME_FANTASIA = 'Loja Fantasia', EMAIL_SMTPHOST = '127.0.0.1', "
                                "EMAIL_SMTPPORTA = :P0, EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SENHA = :P1, "
                                "EMAIL_SSLTSL = 'NAO', EMAIL_NFE_ENVIA = 'SIM' WHERE EMPRESA = 1"),
                 {sink->port(), app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail"))});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        // The issue kept the authorised document beside the sale as its file holds it.
        app::TRegistroVenda::GuardarAposEnvio(banco(), kVenda, app::TDocumentoAposEnvio::Processado, test::kChaveNFe,
                                              nfeProc());
    }

    void TearDown() override
    {
        sink.reset();
        EventosNFeFixture::TearDown();
    }

    // The recorded place no longer holds the document, as after the move, the restore or on the
    // other terminal; what this computer has before the road runs is kept in `antes`.
    void tirarDoLugar(Lugar aLugar)
    {
        ASSERT_TRUE(QFileInfo(xml).isFile());
        switch (aLugar) {
        case Lugar::BaseMudada:
            registrar(test::RegistroAlhures(test::Lugar::BaseMudada, xml));
            break;
        case Lugar::RegistroWindows:
            registrar(test::RegistroAlhures(test::Lugar::RestauradoEmOutraMaquina, xml));
            break;
        case Lugar::RestauradoEmOutraMaquina:
            // Another computer's base folder, whose document folders did not come with the books.
            registrar(QStringLiteral("/srv/loja-antiga/Tolv/NFe/GERADAS/") + test::kChaveNFe + QStringLiteral("-nfe.xml"));
            ASSERT_TRUE(QFile::remove(xml));
            break;
        case Lugar::OutroTerminal:
            // The first terminal keeps its file; this one has none.
            guardado = home.file(QStringLiteral("primeiro-terminal.xml"));
            ASSERT_TRUE(QFile::rename(xml, guardado));
            break;
        }
        antes = ArquivosDaChave();
    }

    void registrar(const QString& aArquivo)
    {
        executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :P0 WHERE CODIGO = 1"), {aArquivo});
    }

    // The sale's document is a file on this computer holding the kept text; no file of the key
    // that was here before lost its bytes or went away (only one set aside, beside itself).
    void conferirDocumento()
    {
        const QString arquivo = valor(QStringLiteral("SELECT NFE_ARQUIVO FROM VENDAS WHERE CODIGO = 1"));
        EXPECT_TRUE(arquivo.startsWith(core::basePath())) << arquivo.toStdString();
        EXPECT_EQ(Ler(arquivo), nfeProc()) << arquivo.toStdString();
        const QMap<QString, QByteArray> depois = ArquivosDaChave();
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            EXPECT_EQ(depois.value(it.key()), it.value()) << it.key().toStdString();
        for (auto it = depois.cbegin(); it != depois.cend(); ++it)
            if (!it.key().endsWith(QLatin1String(".divergente")))
                EXPECT_EQ(it.value(), nfeProc()) << it.key().toStdString();
        if (!guardado.isEmpty())
            EXPECT_EQ(Ler(guardado), nfeProc()) << "the other terminal's file was touched";
    }

    // What the sale keeps beside it in the column aColuna, as bytes.
    QByteArray guardadoComAVenda(const QString& aColuna)
    {
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, QStringLiteral("SELECT %1 FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = 1").arg(aColuna));
        q.open();
        return q.eof() || q.field(0).isNull() ? QByteArray() : app::TTextoGuardado::Expandir(q.field(0).asBytes());
    }

    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(AutoPresenter::Kind::Message))
            textos << m.text;
        return textos;
    }

    // The list's own road on the authorised NF-e (the first row of "Transmitida").
    std::unique_ptr<invoices::TFrmNotaFiscal> lista()
    {
        auto frm = std::make_unique<invoices::TFrmNotaFiscal>();
        frm->show();
        frm->SelecionarAba(invoices::TAbaNFe::Transmitida);
        frm->SelecionarLinha(0);
        presenter.clear();
        return frm;
    }

    void percorrer(Caminho aCaminho)
    {
        switch (aCaminho) {
        case Caminho::Cancelamento: {
            responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
            responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(101, "Cancelamento de NF-e homologado"));
            EXPECT_EQ(invoices::TCancelamentoNFe(banco(), nfe()).Cancelar(kVenda, QStringLiteral("cliente desistiu da compra")).cStat,
                      135);
            const QStringList pedidos = pedidosEm("RecepcaoEvento_1.00");
            ASSERT_EQ(pedidos.size(), 1);
            // The protocol is the kept document's.
            EXPECT_TRUE(pedidos[0].contains(QStringLiteral("<nProt>135250000000017</nProt>")));
            EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("CANCELADO"));
            EXPECT_TRUE(test::LivrosEmOrdem(banco()));
            break;
        }
        case Caminho::CartaCorrecao: {
            responder("NfeConsultaProtocolo_4.00",
                      test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
            responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110110", 1));
            EXPECT_EQ(invoices::TCartaCorrecaoNFe(banco(), nfe())
                          .Enviar(kVenda, QStringLiteral("texto da correcao valido"), QDateTime::currentDateTime())
                          .cStat,
                      135);
            const QStringList pedidos = pedidosEm("RecepcaoEvento_1.00");
            ASSERT_EQ(pedidos.size(), 1);
            EXPECT_TRUE(pedidos[0].contains(QStringLiteral("ID110110") + test::kChaveNFe + QStringLiteral("01")));
            break;
        }
        case Caminho::Situacao: {
            responder("NfeConsultaProtocolo_4.00",
                      test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
            const QStringList linhas = invoices::TCancelamentoNFe(banco(), nfe()).Situacao(kVenda);
            EXPECT_TRUE(linhas.join(QLatin1Char('\n')).contains(QStringLiteral("Código Retorno...: 100")))
                << linhas.join(QLatin1Char('\n')).toStdString();
            const QStringList pedidos = pedidosEm("NfeConsultaProtocolo_4.00");
            ASSERT_EQ(pedidos.size(), 1);
            EXPECT_TRUE(pedidos[0].contains(test::kChaveNFe));
            break;
        }
        case Caminho::Impressao: {
            auto frm = lista();
            frm->btnImprimirClick();
            EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('\n')).toStdString();
            // The preview, besides the notice of a file set aside (told on the road that found it).
            auto dialogos = presenter.shown(AutoPresenter::Kind::Dialog);
            dialogos.removeIf([](const auto& d) { return d.labels.join(QLatin1Char(' ')).contains(kPostoDeLado); });
            ASSERT_EQ(dialogos.size(), 1);
            EXPECT_EQ(dialogos.first().className, QStringLiteral("tolv::report::PreviewDialog"));
            EXPECT_TRUE(dialogos.first().title.contains(test::kChaveNFe)) << dialogos.first().title.toStdString();
            break;
        }
        case Caminho::Email: {
            auto frm = lista();
            frm->btnEmailClick();
            // Only the word of the send.
            ASSERT_EQ(mensagens().size(), 1) << mensagens().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(mensagens().first().startsWith(QStringLiteral("E-mail enviado para "))) << mensagens().first().toStdString();
            ASSERT_EQ(sink->mails().size(), 1);
            QStringList anexos;
            for (const auto& parte : net::test::parseMail(sink->mails().first().data).parts)
                anexos << QString::fromUtf8(parte.header("Content-Disposition"));
            EXPECT_TRUE(anexos.join(QLatin1Char('|')).contains(test::kChaveNFe + QStringLiteral("-nfe.xml")))
                << anexos.join(QLatin1Char('|')).toStdString();
            break;
        }
        }
    }

    std::unique_ptr<net::test::SmtpSink> sink;
    QMap<QString, QByteArray> antes;
    QString guardado;
};

class DocumentoDepoisDoEnvioNFeTest : public DocumentoDepoisDoEnvio, public ::testing::WithParamInterface<Caso>
{
};

} // namespace

TEST_P(DocumentoDepoisDoEnvioNFeTest, CadaCaminhoLeODocumentoGuardado)
{
    const Caso& caso = GetParam();
    tirarDoLugar(caso.lugar);
    ASSERT_FALSE(HasFatalFailure());
    percorrer(caso.caminho);
    conferirDocumento();
}

INSTANTIATE_TEST_SUITE_P(Tabela, DocumentoDepoisDoEnvioNFeTest,
                         ::testing::ValuesIn([] {
                             std::vector<Caso> casos;
                             for (Lugar l : {Lugar::BaseMudada, Lugar::RestauradoEmOutraMaquina, Lugar::OutroTerminal,
                                             Lugar::RegistroWindows})
                                 for (Caminho c : {Caminho::Cancelamento, Caminho::CartaCorrecao, Caminho::Situacao,
                                                   Caminho::Impressao, Caminho::Email})
                                     casos.push_back({l, c});
                             return casos;
                         }()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return NomeDoCaso(i.param); });

// A file at the recorded place that still reads but no longer holds the kept text (the total
// changed, its signature untouched) is not used: it is renamed beside itself and the kept text
// written in its place, on every road.
class DocumentoDivergenteNFeTest : public DocumentoDepoisDoEnvio, public ::testing::WithParamInterface<Caminho>
{
};

TEST_P(DocumentoDivergenteNFeTest, OTextoGuardadoVenceEOArquivoFicaAoLado)
{
    QByteArray alterado = nfeProc();
    const qsizetype vnf = alterado.indexOf("<vNF>");
    ASSERT_GE(vnf, 0);
    alterado.insert(vnf + 5, "9");
    EventosNFeFixture::gravar(xml, alterado);
    antes.clear();

    percorrer(GetParam());
    EXPECT_EQ(Ler(xml), nfeProc());
    EXPECT_EQ(Ler(xml + QStringLiteral(".divergente")), alterado) << "the changed file was not kept aside";
    // The operator is told which file was set aside, and why.
    QStringList avisos;
    for (const auto& d : presenter.shown(AutoPresenter::Kind::Dialog))
        avisos << d.labels.join(QLatin1Char(' '));
    EXPECT_EQ(avisos.filter(QStringLiteral("O arquivo %1 foi posto de lado (renomeado para %2.divergente): o conteúdo "
                                           "dele não é o do documento guardado com a venda")
                                .arg(QDir::toNativeSeparators(xml), QFileInfo(xml).fileName()))
                  .size(),
              1)
        << avisos.join(QLatin1Char('\n')).toStdString();
    conferirDocumento();
}

INSTANTIATE_TEST_SUITE_P(Caminhos, DocumentoDivergenteNFeTest,
                         ::testing::Values(Caminho::Cancelamento, Caminho::Impressao, Caminho::Email),
                         [](const ::testing::TestParamInfo<Caminho>& i) {
                             return NomeDoCaso({Lugar::BaseMudada, i.param}).substr(10);
                         });

// The cancellation's event is kept beside the sale as SEFAZ's registration wrote it, and the
// printout of the cancelled NF-e on a computer without the events folder writes it back.
TEST_F(DocumentoDepoisDoEnvio, OCancelamentoGuardadoVoltaParaAPastaDeEventos)
{
    percorrer(Caminho::Cancelamento);
    const QString evento = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110111, 1);
    ASSERT_FALSE(evento.isEmpty());
    const QByteArray registrado = Ler(evento);
    ASSERT_TRUE(registrado.contains("<procEventoNFe"));
    EXPECT_EQ(guardadoComAVenda(QStringLiteral("CANCELAMENTO")), registrado);

    // Another terminal: neither the document nor the event's file.
    ASSERT_TRUE(QFile::remove(evento));
    ASSERT_TRUE(QFile::remove(xml));
    auto frm = std::make_unique<invoices::TFrmNotaFiscal>();
    frm->show();
    frm->SelecionarAba(invoices::TAbaNFe::Cancelada);
    frm->SelecionarLinha(0);
    presenter.clear();
    frm->btnImprimirClick();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('\n')).toStdString();
    QStringList titulos;
    for (const auto& d : presenter.shown(AutoPresenter::Kind::Dialog))
        titulos << d.title;
    // The cancelled DANFE, then the cancellation's printout.
    EXPECT_EQ(titulos.size(), 2) << titulos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Ler(invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110111, 1)), registrado);
    EXPECT_EQ(Ler(xml), nfeProc());
}

// The last correction letter SEFAZ registered is kept beside the sale as its file holds it (a
// later letter replaces the earlier one), and the reprint on a computer whose events folder lacks
// its file writes it back there and prints it with its text; a file of its name already there is
// left as it is, and nothing else is written over or removed.
class CartaGuardadaNFeTest : public DocumentoDepoisDoEnvio, public ::testing::WithParamInterface<Lugar>
{
protected:
    // Every event file of the key under the base folder, with its bytes.
    static QMap<QString, QByteArray> Eventos()
    {
        QMap<QString, QByteArray> arquivos;
        QDirIterator it(core::basePath(), {QStringLiteral("*") + test::kChaveNFe + QStringLiteral("*-procEventoNFe.xml*")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString arquivo = it.next();
            arquivos.insert(arquivo, Ler(arquivo));
        }
        return arquivos;
    }

    // The texts the printouts shown drew, in order.
    QStringList textosImpressos() const
    {
        QStringList textos;
        for (const report::Document& documento : previas)
            for (const report::Page& p : documento.pages)
                for (const report::Primitive& item : p.items)
                    if (const auto* t = std::get_if<report::draw::Text>(&item))
                        textos << (t->pageText ? t->pageText(p.number, p.pageCount) : t->lines.join(QLatin1Char(' ')));
        return textos;
    }

    std::vector<report::Document> previas;
};

TEST_P(CartaGuardadaNFeTest, ACartaGuardadaVoltaParaAPastaDeEventosEEImpressa)
{
    // The first letter, then a second one that replaces it.
    percorrer(Caminho::CartaCorrecao);
    const QString segunda = QStringLiteral("o endereco do destinatario e rua b, 20");
    responder("NfeConsultaProtocolo_4.00",
              test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada() + test::procCartaCorrecao(1)));
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110110", 2));
    ASSERT_EQ(invoices::TCartaCorrecaoNFe(banco(), nfe()).Enviar(kVenda, segunda, QDateTime::currentDateTime()).cStat, 135);
    const QString arquivo = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 2);
    ASSERT_FALSE(arquivo.isEmpty());
    const QByteArray registrada = Ler(arquivo);
    ASSERT_TRUE(registrada.contains("<procEventoNFe"));
    ASSERT_TRUE(registrada.contains(segunda.toUtf8()));
    EXPECT_EQ(guardadoComAVenda(QStringLiteral("CARTA_CORRECAO")), registrada);

    tirarDoLugar(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != Lugar::BaseMudada) {
        // Neither the other computer nor the other terminal has the events folder's files.
        for (const QString& evento : Eventos().keys())
            ASSERT_TRUE(QFile::remove(evento));
    }
    const QMap<QString, QByteArray> eventosAntes = Eventos();

    // The DANFE, then the letters there are: the kept one always among them, with its text.
    const std::size_t esperadas = 1u + (eventosAntes.isEmpty() ? 1u : 2u);
    for (std::size_t i = 0; i < esperadas; ++i)
        presenter.answerDialog([this](QDialog& d) {
            if (auto* previa = qobject_cast<report::PreviewDialog*>(&d))
                previas.push_back(previa->document());
            return int(QDialog::Rejected);
        });
    auto frm = lista();
    frm->btnImprimirClick();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(previas.size(), esperadas);
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    EXPECT_TRUE(textosImpressos().join(QLatin1Char(' ')).contains(segunda))
        << textosImpressos().join(QLatin1Char('|')).toStdString();

    const QString devolvido = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 2);
    ASSERT_FALSE(devolvido.isEmpty());
    EXPECT_TRUE(devolvido.startsWith(invoices::TdmNFe::PastaEventos())) << devolvido.toStdString();
    EXPECT_EQ(Ler(devolvido), registrada);
    // Only the kept letter comes back; what was here stays as it was.
    const QMap<QString, QByteArray> eventosDepois = Eventos();
    for (auto it = eventosAntes.cbegin(); it != eventosAntes.cend(); ++it)
        EXPECT_EQ(eventosDepois.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(eventosDepois.size(), eventosAntes.isEmpty() ? 1 : eventosAntes.size());
    conferirDocumento();
}

INSTANTIATE_TEST_SUITE_P(Lugares, CartaGuardadaNFeTest,
                         ::testing::Values(Lugar::BaseMudada, Lugar::RestauradoEmOutraMaquina, Lugar::OutroTerminal),
                         [](const ::testing::TestParamInfo<Lugar>& i) {
                             const std::string caso = NomeDoCaso({i.param, Caminho::Impressao});
                             return caso.substr(0, caso.size() - std::string("Impressao").size());
                         });

// A file of the kept letter's name already in the events folder is never written over, whatever
// it holds; the kept letter is written only where none is.
// An event of a key the sale does not keep (a document of another key) is never kept over what the
// sale keeps: the authorised document stays; an event of the kept key is kept beside it.
TEST_F(DocumentoDepoisDoEnvio, UmEventoDeOutraChaveNaoApagaOQueAVendaGuarda)
{
    const QByteArray autorizado = guardadoComAVenda(QStringLiteral("PROCESSADO"));
    ASSERT_FALSE(autorizado.isEmpty());
    QString outra = test::kChaveNFe;
    outra[40] = outra[40] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    for (const auto tipo : {app::TDocumentoAposEnvio::Cancelamento, app::TDocumentoAposEnvio::CartaCorrecao})
        app::TRegistroVenda::GuardarAposEnvio(banco(), kVenda, tipo, outra, QByteArrayLiteral("<procEventoNFe/>"));
    EXPECT_EQ(guardadoComAVenda(QStringLiteral("PROCESSADO")), autorizado);
    EXPECT_TRUE(guardadoComAVenda(QStringLiteral("CANCELAMENTO")).isEmpty());
    EXPECT_TRUE(guardadoComAVenda(QStringLiteral("CARTA_CORRECAO")).isEmpty());

    app::TRegistroVenda::GuardarAposEnvio(banco(), kVenda, app::TDocumentoAposEnvio::Cancelamento, test::kChaveNFe,
                                          QByteArrayLiteral("<procEventoNFe>desta</procEventoNFe>"));
    EXPECT_EQ(guardadoComAVenda(QStringLiteral("CANCELAMENTO")), QByteArrayLiteral("<procEventoNFe>desta</procEventoNFe>"));
    EXPECT_EQ(guardadoComAVenda(QStringLiteral("PROCESSADO")), autorizado);
}

TEST_F(DocumentoDepoisDoEnvio, UmArquivoComONomeDaCartaGuardadaNaoESobrescrito)
{
    percorrer(Caminho::CartaCorrecao);
    const QString arquivo = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 1);
    ASSERT_FALSE(arquivo.isEmpty());
    const QByteArray registrada = Ler(arquivo);
    EXPECT_EQ(guardadoComAVenda(QStringLiteral("CARTA_CORRECAO")), registrada);
    const QByteArray outro = registrada + "\n";
    EventosNFeFixture::gravar(arquivo, outro);

    EXPECT_TRUE(app::TRegistroVenda::CartaCorrecao(banco(), kVenda, invoices::TdmNFe::PastaEventos()).isEmpty());
    EXPECT_EQ(Ler(arquivo), outro);
    ASSERT_TRUE(QFile::remove(arquivo));
    EXPECT_EQ(app::TRegistroVenda::CartaCorrecao(banco(), kVenda, invoices::TdmNFe::PastaEventos()),
              QDir(invoices::TdmNFe::PastaEventos()).filePath(QFileInfo(arquivo).fileName()));
    EXPECT_EQ(Ler(invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 1)), registrada);
}
