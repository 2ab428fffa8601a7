// The supplier NF-e downloads of the purchase entry against the fake SEFAZ distribution service
// over TLS, with the test holder's certificate and a real database: the key road (checks, the
// answer kinds, the question, the saved file, the temporary files and the save path), the NSU road
// (imports, the last NSU kept until every document was handled, the statuses that end the
// batches, keys that are no keys), the rights and the typed NSU on the screen.
#include "EntradaTestSupport.h"
#include "support/DistribuicaoSefaz.h"
#include "support/EventosSefaz.h"

#include "app/configuracao/Criptografia.h"
#include "app/log/FrmStatus.h"
#include "finance/titulos/BaixaTitulo.h"
#include "finance/titulos/CompraDoTitulo.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/model/Evento.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "invoices/entrada/DistribuicaoEntrada.h"
#include "invoices/entrada/FrmNfeEntrada.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "invoices/entrada/SituacaoCompra.h"
#include "platform/core/Errors.h"
#include "platform/core/Relogio.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "support/FakeSefaz.h"
#include "support/FusoDaMaquina.h"
#include "support/TestPki.h"

#include <QDirIterator>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

static void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolv::test {
namespace {

using invoices::TDistribuicaoEntrada;
using invoices::TFrmNfeEntrada;
using invoices::TImportacaoCompraXML;

// The first 43 characters with their check digit: the service hands out valid keys only.
QString comDigito(const QString& chave43)
{
    int digito = 0;
    toolkit::CalcularDigitoChaveAcesso(chave43, digito);
    return chave43 + QString::number(digito);
}

const QString kChaveST = QStringLiteral("35250511222333000181550010000458711384756124");
// The substitution-tax note again as series 2, 3 and 4, notes of their own.
const QString kChaveSerie2 = comDigito(QStringLiteral("3525051122233300018155002000045871138475612"));
const QString kChaveSerie3 = comDigito(QStringLiteral("3525051122233300018155003000045871138475612"));
const QString kChaveSerie4 = comDigito(QStringLiteral("3525051122233300018155004000045871138475612"));
const QByteArray kCaminhoServico = kCaminhoDistribuicao;
const QString kChaveInvalida = QStringLiteral("Chave de acesso deve ter exatamente 44 dígitos!");
// The Ciência declined: what the user can do to have the complete document.
const QString kApenasResumo =
    kCaixa + QStringLiteral("Apenas o resumo da NF-e foi localizado: a Ciência da Operação não foi registrada.\r\nA SEFAZ só "
                            "libera o XML completo depois da Ciência. Para importar a nota, responda Sim à pergunta da "
                            "Ciência na próxima \"Consulta último NSU\" ou em \"Baixar Nota pela Chave\".");
const QString kNenhumCompleto = kCaixa + QStringLiteral("Nenhum XML completo encontrado para importação.\r\nAguarde a liberação "
                                               "do XML completo pela SEFAZ.");

// An access key as the boxes write it: in groups of four digits.
QString grupos(const QString& chave)
{
    return toolkit::FormatarChaveAcesso(chave);
}

// A supplier's event of that type (110111 cancels) over the key, as the distribution hands it out.
QByteArray eventoFornecedor(const QString& chave, const QByteArray& tipo)
{
    return "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
           "<infEvento Id=\"ID" + tipo + chave.toUtf8() + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
           "<CNPJ>11222333000181</CNPJ><chNFe>" + chave.toUtf8() + "</chNFe><dhEvento>2025-05-21T09:00:00-03:00</dhEvento>"
           "<tpEvento>" + tipo + "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
           "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135250000000001</nProt>"
           "<xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento></evento></procEventoNFe>";
}

// The box of an NSU query that keeps the last NSU before a summary whose document is not in.
QString resumoRetido(int nsuResumo, int guardado)
{
    return kCaixa + QStringLiteral("A nota completa do resumo do NSU %1 ainda não foi importada: o último NSU ficou em %2, e a "
                                   "próxima consulta traz o resumo de novo.")
                        .arg(QString::number(nsuResumo).rightJustified(15, QLatin1Char('0')),
                             QString::number(guardado).rightJustified(15, QLatin1Char('0')));
}

class DistribuicaoEntradaTest : public EntradaSefazFixture
{
protected:
    void SetUp() override
    {
        EntradaSefazFixture::SetUp();
        importacao = std::make_unique<TImportacaoCompraXML>(banco());
        distribuicao = std::make_unique<TDistribuicaoEntrada>(banco(), nfe, *importacao);
        distribuicao->OnLog = [this](const QString& linha) { log << linha; };
        fornecedor(3, QStringLiteral("11.222.333/0001-81"));
        // The protocol query says what SEFAZ holds now: a key its supplier cancelled answers 101.
        sefaz.responder(kCaminhoConsulta, [this](const net::test::SeenRequest& pedido) {
            if (consultaForaDoAr)
                return FakeSefaz::Resposta{503, "Service Unavailable"};
            const QString chave = ChaveDoPedido(pedido);
            if (canceladas.contains(chave))
                return FakeSefaz::Resposta{200, respostaConsulta(101, "Cancelamento de NF-e homologado", chave)};
            return ConsultaDoAutorizado(pedido);
        });
    }

    void TearDown() override
    {
        distribuicao.reset();
        importacao.reset();
        EntradaSefazFixture::TearDown();
    }

    void responder(const QByteArray& corpo) { sefaz.responder(kCaminhoServico, {200, corpo}); }

    // A supplier note as the service hands it out: signed, in nfeProc with its protocol.
    static QByteArray procNFe(const QString& nome, const Trocas& trocas = {}) { return documento(nome, trocas); }

    static QByteArray notaSerie(const QString& chave, bool comFalha = false)
    {
        Trocas trocas{
            {kChaveST.toUtf8(), chave.toUtf8()},
            {"<serie>1</serie>", "<serie>" + QByteArray::number(chave.mid(22, 3).toInt()) + "</serie>"}};
        if (comFalha)
            trocas.emplace_back("<CFOP>5405</CFOP>\n          <uCom>UN</uCom>", "<CFOP>X</CFOP>\n          <uCom>UN</uCom>");
        return procNFe(kNotaST, trocas);
    }

    // The three notes of one answer, the second failing on demand.
    QByteArray tresNotas(bool segundaFalha) const
    {
        return docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST)) + docZip(5, "procNFe_v4.00.xsd", notaSerie(kChaveSerie2, segundaFalha))
               + docZip(6, "procNFe_v4.00.xsd", notaSerie(kChaveSerie3));
    }

    // The distribution message files under the base folder, by folder relative to it.
    QStringList arquivosDeMensagem() const
    {
        QStringList achados;
        QDirIterator it(home.path(), {QStringLiteral("*-dist-dfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            achados << QDir(home.path()).relativeFilePath(it.next());
        return achados;
    }

    QStringList arquivosNFe() const
    {
        QStringList achados;
        QDirIterator it(home.file(QStringLiteral("ENTRADA")), {QStringLiteral("*-nfe.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            achados << QDir(home.path()).relativeFilePath(it.next());
        achados.sort();
        return achados;
    }

    QString ultimoNSU() { return valor(QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")); }

    // The last distribution request (the imports ask the protocol query after it).
    QString pedidoRecebido() const
    {
        const auto pedidos = sefaz.pedidos();
        for (auto p = pedidos.crbegin(); p != pedidos.crend(); ++p)
            if (p->target == kCaminhoServico)
                return QString::fromUtf8(p->body);
        return {};
    }

    QString pastaEntrada() const { return home.file(QStringLiteral("ENTRADA/")); }

    // The national event service on the fake, beside the distribution and the protocol query.
    void servicoDeEventos(EventosSefaz& eventos)
    {
        const QByteArray caminho = "/NFe_AN_H/RecepcaoEvento";
        gravar(nfe.Configuracoes().Arquivos().IniServicos(),
               "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" + sefaz.url(kCaminhoServico).toUtf8() + "\nRecepcaoEvento_1.00="
                   + sefaz.url(caminho).toUtf8() + "\n[NFe_SP_H]\nNfeConsultaProtocolo_4.00="
                   + sefaz.url(kCaminhoConsulta).toUtf8() + "\n");
        sefaz.responder(caminho, eventos.recepcao());
    }

    // The note of `chave` (the ST fixture under that key and series) brought by the key road, its
    // items linked to product 90, recorded and posted: the purchase's code.
    int compraLancada(const QString& chave)
    {
        responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                           docZip(4, "procNFe_v4.00.xsd", notaSerie(chave))));
        distribuicao->ConfigurarNFe();
        presenter.answer(true);
        EXPECT_TRUE(distribuicao->ImportarDistribuicaoChave(chave)) << caixas().join('\n').toStdString();
        const int compra = valor(QStringLiteral("SELECT CODIGO FROM COMPRAS WHERE CHAVE_NFE = :P0"), {chave}).toInt();
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) "
                                "VALUES (90, 1, 'PRODUTO DA NOTA', 'P-90') MATCHING (CODIGO)"));
        executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = 90, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :P0"), {compra});
        invoices::TLancamentoCompra lancamento(banco());
        EXPECT_FALSE(lancamento.Gravar(compra).has_value());
        EXPECT_EQ(lancamento.AtualizarEstoqueEntrada(compra, invoices::TOperacaoEstoqueCompra::Fechamento, 1,
                                                     QStringLiteral("ADMIN")),
                  invoices::TResultadoEstoqueCompra::Atualizado);
        presenter.clear();
        return compra;
    }

    // Keys the suppliers cancelled at SEFAZ since; a protocol query that fails on the way.
    QStringList canceladas;
    bool consultaForaDoAr = false;

    std::unique_ptr<TImportacaoCompraXML> importacao;
    std::unique_ptr<TDistribuicaoEntrada> distribuicao;
    QStringList log;
};

// ---- the key road ----

TEST_F(DistribuicaoEntradaTest, ChaveQueNaoTem44DigitosERecusadaAntesDaChamada)
{
    distribuicao->ConfigurarNFe();
    for (const QString& chave : {kChaveST.left(43), kChaveST + QLatin1Char('1'), kChaveST.left(20) + QLatin1Char('A')
                                                                                      + kChaveST.mid(21),
                                 QString(), QStringLiteral("../../../../etc/passwd")}) {
        presenter.clear();
        EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(chave)) << chave.toStdString();
        EXPECT_EQ(caixas(), QStringList{kCaixa + kChaveInvalida}) << chave.toStdString();
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

TEST_F(DistribuicaoEntradaTest, BrancosEmVoltaDaChaveSaoRetiradosESemDocumentoAvisa)
{
    responder(respostaDistribuicao(137, "Nenhum documento localizado", "000000000000003", "000000000000003"));
    distribuicao->ConfigurarNFe();
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(QStringLiteral("  ") + kChaveST + QStringLiteral(" \t")));
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Nenhum documento encontrado para esta chave.")});
    EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<consChNFe><chNFe>") + kChaveST + QStringLiteral("</chNFe>")))
        << pedidoRecebido().toStdString();
    EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>09876543000141</CNPJ>")))
        << pedidoRecebido().toStdString();
}

TEST_F(DistribuicaoEntradaTest, NotaCompletaAceitaGravaNaPastaDaChaveEImporta)
{
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    EXPECT_TRUE(distribuicao->ImportarDistribuicaoChave(kChaveST));

    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("XML importado com sucesso!")});
    const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Question);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.first().text.startsWith(QStringLiteral("XML completo localizado!\r\nChave: ") + grupos(kChaveST)
                                                  + QStringLiteral("\r\nTamanho: ")));
    EXPECT_TRUE(perguntas.first().text.endsWith(QStringLiteral(" caracteres\r\n\r\nDeseja importar este XML para o sistema?")));
    EXPECT_EQ(arquivosNFe(), QStringList{QStringLiteral("ENTRADA/11222333000181/2025/05/") + kChaveST + QStringLiteral("-nfe.xml")});
    EXPECT_EQ(valor(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), kChaveST);
    EXPECT_EQ(contagem(), QStringLiteral("1/4/3"));
    EXPECT_TRUE(log.contains(QStringLiteral("Documento encontrado - NSU: 000000000000004"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("XML completo (nfeProc) encontrado!")));
    EXPECT_TRUE(log.contains(QStringLiteral("XML salvo em: ") + home.file(QStringLiteral("ENTRADA/11222333000181/2025/05/"))
                             + kChaveST + QStringLiteral("-nfe.xml")));

    // The message files went to the temporary folder and are gone; the save path is back.
    EXPECT_TRUE(arquivosDeMensagem().isEmpty()) << arquivosDeMensagem().join(' ').toStdString();
    EXPECT_EQ(nfe.Configuracoes().Arquivos().PathSalvar(), pastaEntrada());
    EXPECT_TRUE(nfe.Configuracoes().Arquivos().Salvar);
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Temp"))).isDir());
}

TEST_F(DistribuicaoEntradaTest, RespostasDaChaveSemImportacao)
{
    struct Caso
    {
        const char* nome;
        QByteArray docs;
        bool sim;
        QStringList caixas;
    };
    const Caso casos[] = {
        {"declined", docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST)), false, {kCaixa + QStringLiteral("Importação cancelada.")}},
        {"summary only, the ciência declined",
         docZip(2, "resNFe_v1.01.xsd", resNFe(kChaveST)),
         false,
         {kApenasResumo + QStringLiteral("\r\nChave: ") + grupos(kChaveST)}},
    };
    for (const Caso& c : casos) {
        presenter.clear();
        responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009", c.docs));
        distribuicao->ConfigurarNFe();
        presenter.answer(c.sim);
        EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST)) << c.nome;
        EXPECT_EQ(caixas(), c.caixas) << c.nome;
        EXPECT_TRUE(arquivosNFe().isEmpty()) << c.nome << arquivosNFe().join(' ').toStdString();
        EXPECT_EQ(contagem(), QStringLiteral("0/0/0")) << c.nome;
        EXPECT_TRUE(arquivosDeMensagem().isEmpty()) << c.nome;
        EXPECT_EQ(nfe.Configuracoes().Arquivos().PathSalvar(), pastaEntrada()) << c.nome;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Importação cancelada pelo usuário")));
    EXPECT_TRUE(log.contains(QStringLiteral("Apenas resumo (resNFe) encontrado - não será importado")));
}

// SEFAZ hands the recipient a summary until it registers the "Ciência da Operação": the key road
// offers it, sends it once, and downloads and imports the complete document; when SEFAZ still
// holds the document back, the user is told the ciência is registered and to try again later.
TEST_F(DistribuicaoEntradaTest, ResumoOfereceACienciaEDepoisBaixaANotaCompleta)
{
    EventosSefaz eventos;
    servicoDeEventos(eventos);
    bool liberaComCiencia = true;
    sefaz.responder(kCaminhoServico, [&](const net::test::SeenRequest&) {
        bool ciencia = false;
        for (const EventosSefaz::Registro& r : eventos.registrados())
            ciencia = ciencia || (r.chave == kChaveST && r.tpEvento == QLatin1String("210210"));
        const QByteArray docs = ciencia && liberaComCiencia ? docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))
                                                            : docZip(2, "resNFe_v1.01.xsd", resNFe(kChaveST));
        return FakeSefaz::Resposta{200, respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009", docs)};
    });

    // Held back after the ciência: told, the ciência registered once.
    liberaComCiencia = false;
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    ASSERT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(eventos.registrados().first().tpEvento, QStringLiteral("210210"));
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("A Ciência da Operação desta NF-e foi registrada, mas a SEFAZ ainda "
                                                            "não liberou o XML completo.\r\nChave: ")
                                    + grupos(kChaveST)
                                    + QStringLiteral("\r\nUse \"Baixar Nota pela Chave\" de novo em alguns minutos.")});
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));

    // Released later: the complete document comes at once, and is imported once.
    liberaComCiencia = true;
    presenter.clear();
    presenter.answer(true);
    EXPECT_TRUE(distribuicao->ImportarDistribuicaoChave(kChaveST)) << caixas().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("XML importado com sucesso!")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), QStringList{kChaveST});
}

TEST_F(DistribuicaoEntradaTest, NotaDeOutroDestinatarioPelaChaveFicaGuardadaSemCompra)
{
    const QByteArray destinatario = "<CNPJ>09876543000141</CNPJ>\n        <xNome>MERCADINHO BOA VISTA LTDA</xNome>\n        <enderDest>";
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd",
                              procNFe(kNotaST, {{destinatario, QByteArray(destinatario).replace("09876543000141", "01234567000195")}}))));
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("A NF-e é destinada a outro CNPJ/CPF (01.234.567/0001-95), não à empresa "
                                                   "(09.876.543/0001-41).\r\nO XML fica guardado, mas não é importado como "
                                                   "compra.")});
    EXPECT_EQ(arquivosNFe(), QStringList{QStringLiteral("ENTRADA/11222333000181/2025/05/") + kChaveST + QStringLiteral("-nfe.xml")});
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
}

// A note in which the shop is not the buyer, by key and by NSU: the supplier's note of entry
// (tpNF 0, goods it takes back or buys from the shop) and a return it sends (finNFe 4) are refused
// in words, their XML kept, and nothing is written (no supplier, purchase, item or title).
TEST_F(DistribuicaoEntradaTest, NotaEmQueALojaNaoCompraERecusadaPelaChaveEPeloNSU)
{
    executar(QStringLiteral("DELETE FROM CAD_FORNECEDOR"));
    const Trocas entrada{{"<tpNF>1</tpNF>", "<tpNF>0</tpNF>"}};
    const Trocas devolucao{{"<finNFe>1</finNFe>", "<finNFe>4</finNFe>"}};
    const QString texto = kCaixa + QStringLiteral("A NF-e nº 45871 de CNPJ 11.222.333/0001-81 é uma nota de %1: nela a "
                                                  "empresa não é a compradora das mercadorias, e a nota não é lançada como "
                                                  "compra (nem estoque, nem contas a pagar).\r\nO XML fica guardado, mas não "
                                                  "é importado como compra.\r\nProcesso cancelado.");
    const QString deEntrada = texto.arg(QStringLiteral("ENTRADA do próprio emitente (tpNF 0)"));

    // By key.
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST, entrada))));
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    ASSERT_EQ(caixas().size(), 1) << caixas().join('\n').toStdString();
    EXPECT_TRUE(caixas().first().startsWith(deEntrada)) << caixas().first().toStdString();
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")), QStringLiteral("0"));

    // By NSU: both refused, the batch goes on.
    presenter.clear();
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000006", "000000000000009",
                       docZip(5, "procNFe_v4.00.xsd", procNFe(kNotaST, entrada))
                           + docZip(6, "procNFe_v4.00.xsd", procNFe(kNotaST, devolucao))));
    distribuicao->DistrDFePorUltNSU();
    const QStringList mostradas = caixas();
    ASSERT_EQ(mostradas.size(), 2) << mostradas.join('\n').toStdString();
    EXPECT_TRUE(mostradas[0].startsWith(deEntrada)) << mostradas[0].toStdString();
    EXPECT_TRUE(mostradas[1].startsWith(texto.arg(QStringLiteral("DEVOLUÇÃO (finNFe 4)")))) << mostradas[1].toStdString();
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")), QStringLiteral("0"));
}

// A Ciência SEFAZ registered for a key is kept: the key asked again (its document still held back)
// neither asks nor sends it again. One registered elsewhere (unknown here) is sent, and SEFAZ's 573
// is told as already registered.
TEST_F(DistribuicaoEntradaTest, CienciaJaRegistradaNaoEPerguntadaNemEnviadaDeNovo)
{
    EventosSefaz eventos;
    servicoDeEventos(eventos);
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(2, "resNFe_v1.01.xsd", resNFe(kChaveST))));
    const QString retida = kCaixa + QStringLiteral("A Ciência da Operação desta NF-e foi registrada, mas a SEFAZ ainda não "
                                                   "liberou o XML completo.\r\nChave: ")
                           + grupos(kChaveST) + QStringLiteral("\r\nUse \"Baixar Nota pela Chave\" de novo em alguns minutos.");
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), 1);
    EXPECT_EQ(eventos.recebidos(), 1);
    EXPECT_EQ(caixas(), QStringList{retida});

    // Asked again: nothing asked, nothing sent.
    presenter.clear();
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
    EXPECT_EQ(eventos.recebidos(), 1);
    EXPECT_EQ(caixas(), QStringList{retida});

    // Registered by another program: asked, sent, and the 573 said as such.
    executar(QStringLiteral("DELETE FROM NFE_CIENCIA_REGISTRADA"));
    presenter.clear();
    presenter.answer(true);
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    EXPECT_EQ(eventos.recebidos(), 2);
    ASSERT_EQ(caixas().size(), 2) << caixas().join('\n').toStdString();
    EXPECT_TRUE(caixas().first().startsWith(kCaixa + QStringLiteral("A Ciência da Operação desta NF-e já estava registrada na "
                                                                    "SEFAZ (573 - ")))
        << caixas().first().toStdString();
    EXPECT_EQ(caixas().last(), retida);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFE_CIENCIA_REGISTRADA")), QStringLiteral("1"));
}

// A note already entered is told by the key alone, with SEFAZ in reach or not: nothing is
// downloaded, asked or written (its file stays as the user left it).
TEST_F(DistribuicaoEntradaTest, NotaJaImportadaPelaChaveSoAvisaODuplicado)
{
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    ASSERT_TRUE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    const QString arquivo = TDistribuicaoEntrada::ArquivoDaChave(kChaveST);
    const auto conteudo = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct
    {
        const char* nome;
        std::function<void()> sefazResponde;
    } casos[] = {
        {"SEFAZ up",
         [this] {
             responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                                docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
         }},
        {"SEFAZ down", [this] { sefaz.responder(kCaminhoServico, {503, "<html>fora do ar</html>"}); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.sefazResponde();
        gravar(arquivo, "deixado pelo usuario");
        presenter.clear();
        presenter.answer(true);
        const qsizetype pedidos = sefaz.pedidos().size();
        distribuicao->ConfigurarNFe();
        EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(QStringLiteral(" ") + kChaveST));
        EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Nota Fiscal já foi importada.\r\nChave: ") + grupos(kChaveST)});
        EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
        EXPECT_EQ(sefaz.pedidos().size(), pedidos) << "SEFAZ is asked nothing";
        EXPECT_EQ(conteudo(), QByteArray("deixado pelo usuario"));
        EXPECT_EQ(contagem(), QStringLiteral("1/4/3"));
        EXPECT_TRUE(log.contains(QStringLiteral("Nota Fiscal já foi importada."))) << log.join('\n').toStdString();
    }
    // Another note of the same supplier (another series) is still downloaded.
    presenter.clear();
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000005", "000000000000009",
                       docZip(5, "procNFe_v4.00.xsd", notaSerie(kChaveSerie2))));
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    EXPECT_TRUE(distribuicao->ImportarDistribuicaoChave(kChaveSerie2)) << caixas().join('\n').toStdString();
}

TEST_F(DistribuicaoEntradaTest, ChamadaQueFalhaMostraOErroERestauraOCaminho)
{
    sefaz.responder(kCaminhoServico, {500, "falhou"});
    distribuicao->ConfigurarNFe();
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    const QStringList mostradas = caixas();
    ASSERT_EQ(mostradas.size(), 1);
    EXPECT_TRUE(mostradas.first().startsWith(kCaixa)) << mostradas.first().toStdString();
    EXPECT_FALSE(mostradas.first().startsWith(kCaixa + QStringLiteral("Erro"))) << "the heading is not repeated";
    // In words, with the key: never the transport's codes.
    EXPECT_FALSE(mostradas.first().contains(QStringLiteral("Erro HTTP"))) << mostradas.first().toStdString();
    EXPECT_FALSE(mostradas.first().contains(QStringLiteral("Erro Interno"))) << mostradas.first().toStdString();
    EXPECT_TRUE(mostradas.first().endsWith(QStringLiteral("\r\nChave: ") + grupos(kChaveST))) << mostradas.first().toStdString();
    EXPECT_EQ(nfe.Configuracoes().Arquivos().PathSalvar(), pastaEntrada());
    EXPECT_TRUE(nfe.Configuracoes().Arquivos().Salvar);
    EXPECT_TRUE(arquivosDeMensagem().isEmpty()) << arquivosDeMensagem().join(' ').toStdString();
}

// ---- the NSU road ----

// A query that fails on the way is logged in the one-message routine's words, never the
// transport's codes, and the last NSU is kept.
TEST_F(DistribuicaoEntradaTest, FalhaDoCaminhoNoNSUFicaNoLogEmPalavras)
{
    sefaz.responder(kCaminhoServico, {500, "falhou"});
    distribuicao->ConfigurarNFe();
    try {
        distribuicao->DistrDFePorUltNSU();
    } catch (const std::exception&) {
    }
    const QString tudo = log.join(QLatin1Char('\n'));
    EXPECT_FALSE(tudo.contains(QStringLiteral("Erro Interno"))) << tudo.toStdString();
    EXPECT_FALSE(tudo.contains(QStringLiteral("Erro HTTP"))) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("Último NSU mantido em "))) << tudo.toStdString();
}

TEST_F(DistribuicaoEntradaTest, NSUImportaAsNotasDaRespostaEGuardaOUltimoNSU)
{
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000006", "000000000000009", tresNotas(false)));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<distNSU><ultNSU>000000000000003</ultNSU></distNSU>")));
    // The component saved each note where the import looks for it.
    EXPECT_EQ(arquivosNFe(), (QStringList{QStringLiteral("ENTRADA/11222333000181/2025/05/") + kChaveST + QStringLiteral("-nfe.xml"),
                                          QStringLiteral("ENTRADA/11222333000181/2025/05/") + kChaveSerie2 + QStringLiteral("-nfe.xml"),
                                          QStringLiteral("ENTRADA/11222333000181/2025/05/") + kChaveSerie3 + QStringLiteral("-nfe.xml")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")),
              (QStringList{kChaveST, kChaveSerie2, kChaveSerie3}));
    EXPECT_TRUE(caixas().isEmpty()) << caixas().join('\n').toStdString() << log.join('\n').toStdString();
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000006"));
    EXPECT_EQ(app::SessaoEmpresa().DadosEmpresa().NFE_ULTNSU, QStringLiteral("000000000000006"));
    const int inicio = static_cast<int>(log.indexOf(QStringLiteral("Qtde Documentos Retornados: 3")));
    ASSERT_GE(inicio, 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.mid(inicio, 7), (QStringList{QStringLiteral("Qtde Documentos Retornados: 3"), QStringLiteral("Status....: 138"),
                                               QStringLiteral("Motivo....: Documentos localizados"),
                                               QStringLiteral("Último NSU: 000000000000006"),
                                               QStringLiteral("Máximo NSU: 000000000000009"), QStringLiteral(" "),
                                               QStringLiteral("Documentos Retornados:")}));
    EXPECT_FALSE(log.join('\n').contains(QStringLiteral("Atenção...")));
}

// A supplier's cancellation among the documents of an NSU query (the full event or its summary)
// marks the purchase of that key and tells what it holds; another event, or a key no purchase has,
// is only logged.
TEST_F(DistribuicaoEntradaTest, CancelamentoDoFornecedorPeloNSUMarcaACompraEAvisa)
{
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000004", "000000000000004",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    ASSERT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), QStringList{kChaveST});
    const auto evento = eventoFornecedor;
    const QString outraChave = QStringLiteral("35250511222333000181550010000999991384756120");
    presenter.clear();
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000007", "000000000000007",
                       docZip(5, "procEventoNFe_v1.00.xsd", evento(kChaveST, "110110"))
                           + docZip(6, "procEventoNFe_v1.00.xsd", evento(outraChave, "110111"))
                           + docZip(7, "procEventoNFe_v1.00.xsd", evento(kChaveST, "110111"))));
    distribuicao->DistrDFePorUltNSU();
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA_SEFAZ FROM COMPRAS")), QStringLiteral("SIM"));
    ASSERT_EQ(caixas().size(), 1) << caixas().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(caixas().first().startsWith(kCaixa + QStringLiteral("A NF-e nº 45871 do fornecedor foi CANCELADA na SEFAZ.\r\n"
                                                                     "Chave: ") + kChaveST))
        << caixas().first().toStdString();
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000007"));
}

TEST_F(DistribuicaoEntradaTest, FalhaNaSegundaNotaDeixaOUltimoNSUEARepeticaoTrazAsQueFaltam)
{
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000006", "000000000000009", tresNotas(true)));
    distribuicao->ConfigurarNFe();
    try {
        distribuicao->DistrDFePorUltNSU();
        FAIL() << "the failed import must reach the caller";
    } catch (const core::Error& erro) {
        EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Erro ao importar XML: "))) << erro.message().toStdString();
        EXPECT_TRUE(erro.message().endsWith(QStringLiteral("\r\nNSU: 000000000000005\r\nChave: ") + grupos(kChaveSerie2)))
            << erro.message().toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")), QStringList{kChaveST});
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000003"));

    // The fault removed, the same query brings the three again: the first is a duplicate.
    presenter.clear();
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000006", "000000000000009", tresNotas(false)));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<ultNSU>000000000000003</ultNSU>")));
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Nota Fiscal já foi importada.\r\nNSU: 000000000000004\r\nChave: ") + grupos(kChaveST)});
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")),
              (QStringList{kChaveST, kChaveSerie2, kChaveSerie3}));
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000006"));
}

// An answer is read whole before any of it is used. A document that does not read (malformed, past
// the reader's bound) has the ones before it handled and the last NSU stopped just before it, and is
// named by its NSU in a box and in the log, so the next query brings it and the ones after it again;
// an answer past 50 documents or past what 50 NF-e unpack to is refused whole, the last NSU kept.
TEST_F(DistribuicaoEntradaTest, RespostaLidaInteiraAntesDeSerUsada)
{
    const QByteArray malformado = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe";
    QByteArray cinquentaEUm;
    for (int nsu = 4; nsu <= 54; ++nsu)
        cinquentaEUm += docZip(nsu, "resNFe_v1.01.xsd", resNFe(kChaveSerie2));
    QByteArray descompactaDemais = docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST));
    for (int nsu = 5; nsu <= 7; ++nsu)
        descompactaDemais += docZip(nsu, "resNFe_v1.01.xsd", resNFe(kChaveSerie2) + QByteArray(9 * 1024 * 1024, ' '));
    const QString ilegivel = kCaixa + QStringLiteral("O documento do NSU 000000000000005 da resposta da SEFAZ não pôde ser lido: ");
    const QString voltam = QStringLiteral(".\r\nDocumentos anteriores tratados: 1. Este e os seguintes (2) voltam na "
                                          "próxima consulta.\r\nÚltimo NSU: 000000000000004\r\n");
    // What the user can do when the same documents stop every query.
    const auto comoSeguir = [](const QString& nsu) {
        return QStringLiteral("Se isso se repetir nas próximas consultas, os documentos seguintes só chegam pulando até o "
                              "NSU %1: use \"Atualizar Último NSU\" e informe %1 (a alteração fica registrada no Log). "
                              "Uma nota pulada entra por \"Baixar Nota pela Chave\" ou pelo XML do fornecedor "
                              "(\"Importa XML\").")
            .arg(nsu);
    };
    struct Caso
    {
        const char* nome;
        QByteArray docs, ultNSU;
        QStringList compras; // the keys of the purchases written
        QString caixa;       // the box that tells (its start and end around the reason), empty for none
        QString motivo;      // the reason in it, empty for any
        QString recusa;      // the refusal raised (its start), empty for none
        QString guardado;    // the stored last NSU afterwards
    };
    const Caso casos[] = {
        {"all readable", tresNotas(false), "000000000000006", {kChaveST, kChaveSerie2, kChaveSerie3}, {}, {}, {},
         QStringLiteral("000000000000006")},
        {"one malformed in the middle",
         docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST)) + docZip(5, "procNFe_v4.00.xsd", malformado)
             + docZip(6, "procNFe_v4.00.xsd", notaSerie(kChaveSerie3)),
         "000000000000006", {kChaveST}, ilegivel, {}, {}, QStringLiteral("000000000000004")},
        {"one over the reader's bound",
         docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))
             + docZip(5, "procNFe_v4.00.xsd", notaSerie(kChaveSerie2) + QByteArray(17 * 1024 * 1024, ' '))
             + docZip(6, "procNFe_v4.00.xsd", notaSerie(kChaveSerie3)),
         "000000000000006", {kChaveST}, ilegivel, QStringLiteral("o documento descompactado passa de 16 MB"), {},
         QStringLiteral("000000000000004")},
        {"more than 50", cinquentaEUm, "000000000000054", {}, {}, {},
         QStringLiteral("Resposta da distribuição recusada: 51 documentos (docZip), acima do máximo de 50 do leiaute."),
         QStringLiteral("000000000000003")},
        {"past the unpacked bound", descompactaDemais, "000000000000007", {}, {}, {},
         QStringLiteral("Resposta da distribuição recusada: os documentos descompactados passam de 25 MB, mais do que 50 "
                        "NF-e completas ocupam."),
         QStringLiteral("000000000000003")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"FIN_CTAPAGAR", "COMPRAS_ITENS", "COMPRAS"})
            executar(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000003' WHERE EMPRESA = 1"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        presenter.clear();
        log.clear();
        // The answer says it is the last lot: true only when every document of it reads.
        responder(respostaDistribuicao(138, "Documentos localizados", c.ultNSU, c.ultNSU, c.docs));
        distribuicao->ConfigurarNFe();
        QString recusa;
        try {
            distribuicao->DistrDFePorUltNSU();
        } catch (const std::exception& erro) {
            recusa = core::messageOf(erro);
        }
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(recusa, QString());
        } else {
            EXPECT_EQ(recusa, c.recusa + QStringLiteral("\r\nÚltimo NSU mantido em 000000000000003: a próxima consulta "
                                                        "pede os mesmos documentos.\r\n")
                                  + comoSeguir(QString::fromLatin1(c.ultNSU)));
        }
        EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")), c.compras);
        EXPECT_EQ(ultimoNSU(), c.guardado);
        const QStringList mostradas = caixas();
        if (c.caixa.isEmpty()) {
            EXPECT_TRUE(mostradas.isEmpty()) << mostradas.join('\n').toStdString();
        } else {
            ASSERT_EQ(mostradas.size(), 1) << mostradas.join('\n').toStdString();
            EXPECT_TRUE(mostradas.first().startsWith(c.caixa)) << mostradas.first().toStdString();
            EXPECT_TRUE(mostradas.first().endsWith(voltam + comoSeguir(QStringLiteral("000000000000005"))))
                << mostradas.first().toStdString();
            if (!c.motivo.isEmpty()) {
                EXPECT_TRUE(mostradas.first().contains(QStringLiteral(": ") + c.motivo + QStringLiteral(".\r\n")))
                    << mostradas.first().toStdString();
            }
            // Nothing says the last lot was reached while documents are still owed, and the log
            // names one last NSU, the one kept.
            EXPECT_FALSE(log.join('\n').contains(QStringLiteral("último lote"))) << log.join('\n').toStdString();
            EXPECT_FALSE(log.join('\n').contains(QStringLiteral("Aguarde 1 hora"))) << log.join('\n').toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("Último NSU: 000000000000004"))) << log.join('\n').toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("Último NSU: 000000000000006"))) << log.join('\n').toStdString();
            // Its words are in the log too.
            EXPECT_TRUE(log.contains(mostradas.first().section(QLatin1Char('|'), 1).section(QStringLiteral("\r\n"), 0, 0)))
                << log.join('\n').toStdString();
        }
        if (!c.recusa.isEmpty()) {
            EXPECT_TRUE(log.contains(c.recusa.section(QStringLiteral("\r\n"), 0, 0))) << log.join('\n').toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("Último NSU mantido em 000000000000003."))) << log.join('\n').toStdString();
        }
        // Every document handled has its line in the log.
        for (int i = 0; i < c.compras.size(); ++i)
            EXPECT_TRUE(log.contains(QStringLiteral("%1 NSU: %2 (Nota Completa) Chave: ")
                                         .arg(i + 1)
                                         .arg(4 + i, 15, 10, QLatin1Char('0'))
                                     + c.compras[i]))
                << log.join('\n').toStdString();
    }

    // The next query starts just before the document that did not read and brings it again.
    presenter.clear();
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000004' WHERE EMPRESA = 1"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000006", "000000000000006",
                       docZip(5, "procNFe_v4.00.xsd", notaSerie(kChaveSerie2)) + docZip(6, "procNFe_v4.00.xsd", notaSerie(kChaveSerie3))));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<ultNSU>000000000000004</ultNSU>")));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")), (QStringList{kChaveSerie2, kChaveSerie3}));
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000006"));
}

// The key road tells a document of its answer that does not read by its NSU, and nothing else.
TEST_F(DistribuicaoEntradaTest, ChaveComDocumentoIlegivelDizQualNSU)
{
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", "<nfeProc><NFe>")));
    distribuicao->ConfigurarNFe();
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    const QStringList mostradas = caixas();
    ASSERT_EQ(mostradas.size(), 1) << mostradas.join('\n').toStdString();
    EXPECT_TRUE(mostradas.first().startsWith(kCaixa + QStringLiteral("O documento do NSU 000000000000004 da resposta da SEFAZ "
                                                                      "não pôde ser lido: o XML do documento está "
                                                                      "incompleto ou malformado.")))
        << mostradas.first().toStdString();
    EXPECT_FALSE(mostradas.first().contains(QStringLiteral("Premature"))) << "never the parser's English";
    EXPECT_TRUE(mostradas.first().endsWith(QStringLiteral(".\r\nChave: ") + grupos(kChaveST)
                                           + QStringLiteral("\r\nConsulte a chave de novo mais tarde.")))
        << mostradas.first().toStdString();
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
}

// A note already entered is told as a duplicate before SEFAZ is asked anything: with SEFAZ out of
// reach no question is put, on every road.
TEST_F(DistribuicaoEntradaTest, NotaJaImportadaNaoPerguntaNadaComASefazForaDoAr)
{
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    ASSERT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), QStringList{kChaveST}) << caixas().join('\n').toStdString();

    sefaz.responder(kCaminhoConsulta, {500, "<html>indisponível</html>"});
    const auto consultas = [this] {
        const auto pedidos = sefaz.pedidos();
        return std::count_if(pedidos.begin(), pedidos.end(),
                             [](const net::test::SeenRequest& p) { return p.target == kCaminhoConsulta; });
    };
    const auto antes = consultas();
    const struct
    {
        const char* nome;
        std::function<void()> caminho;
        QString caixa;
    } caminhos[] = {
        {"file", [this] { EXPECT_EQ(importacao->ImportarXMLArquivo(gravarNota(procNFe(kNotaST))), 0); },
         kCaixa + QStringLiteral("Nota Fiscal já foi importada. Clique no botão \"Procurar\"")},
        {"key",
         [this] {
             presenter.answer(true); // "Deseja importar este XML para o sistema?"
             EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
         },
         kCaixa + QStringLiteral("Nota Fiscal já foi importada.\r\nChave: ") + grupos(kChaveST)},
        {"last NSU",
         [this] {
             executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000003' WHERE EMPRESA = 1"));
             app::SessaoEmpresa().DefinirEmpresaAtiva(1);
             distribuicao->DistrDFePorUltNSU();
         },
         kCaixa + QStringLiteral("Nota Fiscal já foi importada.\r\nNSU: 000000000000004\r\nChave: ") + grupos(kChaveST)},
    };
    for (const auto& c : caminhos) {
        SCOPED_TRACE(c.nome);
        presenter.clear();
        distribuicao->ConfigurarNFe();
        c.caminho();
        QStringList perguntas;
        for (const auto& p : presenter.shown(ui::AutoPresenter::Kind::Question))
            perguntas << p.text;
        EXPECT_TRUE(perguntas.filter(QStringLiteral("SEFAZ")).isEmpty()) << perguntas.join('\n').toStdString();
        EXPECT_EQ(caixas(), QStringList{c.caixa});
        EXPECT_EQ(consultas(), antes);
        EXPECT_EQ(contagem(), QStringLiteral("1/4/3"));
    }
}

// Each refusal names its document: two alike refusals are two boxes the user tells apart.
TEST_F(DistribuicaoEntradaTest, NotaRecusadaNoNSUSoEAvisadaEOLoteSegue)
{
    const auto adulterada = [](const QString& chave) {
        return notaSerie(chave).replace("<qCom>10.0000</qCom>", "<qCom>100.0000</qCom>");
    };
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000007", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST)) + docZip(5, "procNFe_v4.00.xsd", adulterada(kChaveSerie2))
                           + docZip(6, "procNFe_v4.00.xsd", notaSerie(kChaveSerie3))
                           + docZip(7, "procNFe_v4.00.xsd", adulterada(kChaveSerie4))));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    const QString alterada = kCaixa + QStringLiteral("A assinatura digital da NF-e não confere: o conteúdo da nota foi alterado depois de "
                                            "assinado.\r\nProcesso cancelado.\r\nNSU: ");
    EXPECT_EQ(caixas(), (QStringList{alterada + QStringLiteral("000000000000005\r\nChave: ") + grupos(kChaveSerie2),
                                     alterada + QStringLiteral("000000000000007\r\nChave: ") + grupos(kChaveSerie4)}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")), (QStringList{kChaveST, kChaveSerie3}));
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000007"));
}

TEST_F(DistribuicaoEntradaTest, FimDosLotesRegistraOsAvisosEGuardaOUltNSUDaResposta)
{
    struct Caso
    {
        int cStat;
        QByteArray ultNSU, maxNSU;
        QStringList avisos;
    };
    const Caso casos[] = {
        {137, "000000000000010", "000000000000010",
         {QStringLiteral("Atenção...: Não existem mais registros disponíveis."),
          QStringLiteral("Atenção...: Aguarde 1 hora para a próxima consulta."), QStringLiteral(" ")}},
        {656, "000000000000012", "000000000000020",
         {QStringLiteral("Atenção...: Consumo indevido."),
          QStringLiteral("            ultNSU utilizado nesta consulta [000000000000010] é diferente do ultNSU consultado na "
                         "Sefaz [000000000000012]."),
          QStringLiteral("Atenção...: Aguarde 1 hora para a próxima consulta."), QStringLiteral(" ")}},
        {138, "000000000000030", "000000000000030",
         {QStringLiteral("Atenção...: Este é o último lote de registros disponíveis para distribuição."),
          QStringLiteral("Atenção...: Aguarde 1 hora para a próxima consulta."), QStringLiteral(" ")}},
    };
    for (const Caso& c : casos) {
        log.clear();
        responder(respostaDistribuicao(c.cStat, "Motivo", c.ultNSU, c.maxNSU));
        distribuicao->ConfigurarNFe();
        distribuicao->DistrDFePorUltNSU();
        const int inicio = static_cast<int>(log.indexOf(c.avisos.first()));
        ASSERT_GE(inicio, 0) << c.cStat << log.join('\n').toStdString();
        EXPECT_EQ(log.mid(inicio, c.avisos.size()), c.avisos) << c.cStat;
        EXPECT_EQ(log.value(inicio + c.avisos.size()), QStringLiteral("Qtde Documentos Retornados: 0")) << c.cStat;
        EXPECT_EQ(ultimoNSU(), QString::fromLatin1(c.ultNSU)) << c.cStat;
    }
}

// The stored last NSU only moves forward, whatever an answer brings (656 may bring 0), so the next
// query asks from where the last one left off; "no document" and excessive use are told in a box
// with the time SEFAZ wants the next query at, on the NSU road and on the key road.
TEST_F(DistribuicaoEntradaTest, UltimoNSUSoAvancaEOFimDaConsultaEDitoNaTela)
{
    // The time to wait for is on the shop's clock (São Paulo) with the computer in UTC: asked at
    // 10:45 UTC, 07:45 in the shop.
    const FusoDaMaquina utc("UTC");
    const core::RelogioFn relogio = core::DefinirRelogio(
        [] { return QDateTime(QDate::currentDate(), QTime(10, 45), QTimeZone::utc()); });
    const auto restaura = qScopeGuard([relogio] { core::DefinirRelogio(relogio); });
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000004' WHERE EMPRESA = 1"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    const QString aguarde = QStringLiteral("Aguarde 1 hora: consulte novamente a partir das 08:45.");
    struct Caso
    {
        int cStat;
        QByteArray xMotivo, ultNSU, maxNSU;
        QString enviado, guardado;
        QStringList caixas;
    };
    const Caso casos[] = {
        {138, "Documentos localizados", "000000000000009", "000000000000012", QStringLiteral("000000000000004"),
         QStringLiteral("000000000000009"), {}},
        {137, "Nenhum documento localizado", "000000000000012", "000000000000012", QStringLiteral("000000000000009"),
         QStringLiteral("000000000000012"),
         {kCaixa + QStringLiteral("Nenhum documento novo na SEFAZ (137 - Nenhum documento localizado).\r\n") + aguarde
          + QStringLiteral("\r\nÚltimo NSU: 000000000000012")}},
        {656, "Rejeicao: Consumo Indevido", "000000000000000", "000000000000000", QStringLiteral("000000000000012"),
         QStringLiteral("000000000000012"),
         {kCaixa + QStringLiteral("A SEFAZ recusou a consulta por consumo indevido (656 - Rejeicao: Consumo Indevido).\r\n") + aguarde
          + QStringLiteral("\r\nÚltimo NSU: 000000000000012")}},
        {137, "Nenhum documento localizado", "000000000000005", "000000000000005", QStringLiteral("000000000000012"),
         QStringLiteral("000000000000012"),
         {kCaixa + QStringLiteral("Nenhum documento novo na SEFAZ (137 - Nenhum documento localizado).\r\n") + aguarde
          + QStringLiteral("\r\nÚltimo NSU: 000000000000012")}},
        {138, "Documentos localizados", "000000000000002", "000000000000002", QStringLiteral("000000000000012"),
         QStringLiteral("000000000000012"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cStat);
        presenter.clear();
        log.clear();
        responder(respostaDistribuicao(c.cStat, c.xMotivo, c.ultNSU, c.maxNSU));
        distribuicao->ConfigurarNFe();
        distribuicao->DistrDFePorUltNSU();
        EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<ultNSU>") + c.enviado + QStringLiteral("</ultNSU>")))
            << pedidoRecebido().toStdString();
        EXPECT_EQ(ultimoNSU(), c.guardado);
        EXPECT_EQ(app::SessaoEmpresa().DadosEmpresa().NFE_ULTNSU, c.guardado);
        EXPECT_EQ(caixas(), c.caixas);
        if (c.guardado != QString::fromLatin1(c.ultNSU))
            EXPECT_TRUE(log.contains(QStringLiteral("Último NSU mantido em ") + c.enviado + QStringLiteral(": a resposta trouxe [")
                                     + QString::fromLatin1(c.ultNSU) + QStringLiteral("].")))
                << log.join('\n').toStdString();
    }

    // The key road tells excessive use the same way.
    presenter.clear();
    responder(respostaDistribuicao(656, "Rejeicao: Consumo Indevido", "000000000000000", "000000000000000"));
    distribuicao->ConfigurarNFe();
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("A SEFAZ recusou a consulta por consumo indevido (656 - Rejeicao: Consumo "
                                                   "Indevido).\r\n") + aguarde});
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000012"));
}

TEST_F(DistribuicaoEntradaTest, ChaveDaRespostaQueNaoEChaveEAvisadaSemArquivo)
{
    const QString chaveRuim = kChaveST.left(40) + QStringLiteral("61X4");
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000005", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST, {{kChaveST.toUtf8(), chaveRuim.toUtf8()}}))
                           + docZip(5, "resNFe_v1.01.xsd", resNFe(kChaveSerie2))));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    // The summary's Ciência is declined: its document is not in, so the last NSU stays before it.
    EXPECT_EQ(caixas(), (QStringList{kCaixa + kChaveInvalida + QStringLiteral("\r\nNSU: 000000000000004\r\nChave: ")
                                         + chaveRuim,
                                     kApenasResumo + QStringLiteral("\r\nChave: ") + grupos(kChaveSerie2),
                                     resumoRetido(5, 4)}));
    EXPECT_TRUE(arquivosNFe().isEmpty()) << arquivosNFe().join(' ').toStdString();
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
    EXPECT_TRUE(log.contains(QStringLiteral("2 NSU: 000000000000005 (Resumo Nota) Chave: ") + kChaveSerie2));
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000004"));
}

// ---- the refusals of the download roads, and the file road asking SEFAZ ----

// Item 1 from 10 x 54,90 to 20 x 27,45, signed again by another holder keeping the protocol.
QByteArray forjada(const QByteArray& pfx, const QByteArray& original)
{
    return ReassinadaMantendoProtocolo(original, pfx, [](QByteArray& nfe) {
        nfe.replace("<qCom>10.0000</qCom>", "<qCom>20.0000</qCom>")
            .replace("<vUnCom>54.9000000000</vUnCom>", "<vUnCom>27.4500000000</vUnCom>");
    });
}

TEST_F(DistribuicaoEntradaTest, NotaForjadaPelaChaveOuPeloNSUERecusadaEFicaGuardada)
{
    const QString assinadaPorOutro = kCaixa + QStringLiteral("A NF-e foi assinada com o certificado de CNPJ 99.888.777/0001-00, e não "
                                                    "pelo emitente (CNPJ 11.222.333/0001-81).\r\nProcesso cancelado.");
    const QString arquivo = QStringLiteral("ENTRADA/11222333000181/2025/05/") + kChaveST + QStringLiteral("-nfe.xml");
    const QByteArray pfx = TestPki::get().pfxDoTitular("99888777000100", TestPki::Emissor::AutoAssinado);
    const QString estoqueAntes = estoque();

    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", forjada(pfx, procNFe(kNotaST)))));
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
    EXPECT_EQ(caixas(), QStringList{assinadaPorOutro});
    EXPECT_EQ(arquivosNFe(), QStringList{arquivo});

    presenter.clear();
    QFile::remove(home.file(arquivo));
    responder(respostaDistribuicao(138, "Documentos localizados", "000000000000006", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", forjada(pfx, procNFe(kNotaST)))
                           + docZip(5, "procNFe_v4.00.xsd", notaSerie(kChaveSerie2))));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    EXPECT_EQ(caixas(), QStringList{assinadaPorOutro + QStringLiteral("\r\nNSU: 000000000000004\r\nChave: ") + grupos(kChaveST)});
    EXPECT_TRUE(arquivosNFe().contains(arquivo)) << arquivosNFe().join(' ').toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), QStringList{kChaveSerie2});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")), QStringLiteral("1"));
    EXPECT_EQ(estoque(), estoqueAntes);
}

// The NSU road says why a document is not a purchase: addressed to a person, a summary whose
// Ciência is declined (the last NSU stays before it);
// a document whose emitter is a person is found where the import looks, never "not found".
TEST_F(DistribuicaoEntradaTest, NSUDizPorQueNaoImporta)
{
    const QByteArray destinatario = "<CNPJ>09876543000141</CNPJ>\n        <xNome>MERCADINHO BOA VISTA LTDA</xNome>\n        <enderDest>";
    const QString chavePessoa = comDigito(QStringLiteral("3525050001234567890955920000045871138475612"));
    responder(respostaDistribuicao(
        138, "Documentos localizados", "000000000000007", "000000000000009",
        docZip(4, "procNFe_v4.00.xsd",
               procNFe(kNotaST, {{destinatario, "<CPF>12345678909</CPF>\n        <xNome>FULANO DE TAL</xNome>\n        <enderDest>"}}))
            + docZip(5, "resNFe_v1.01.xsd", resNFe(kChaveSerie2))
            + docZip(6, "procNFe_v4.00.xsd",
                     procNFe(kNotaST, {{"<emit>\n        <CNPJ>11222333000181</CNPJ>", "<emit>\n        <CPF>12345678909</CPF>"},
                                       {kChaveST.toUtf8(), chavePessoa.toUtf8()},
                                       {"<serie>1</serie>", "<serie>920</serie>"}}))));
    distribuicao->ConfigurarNFe();
    distribuicao->DistrDFePorUltNSU();
    EXPECT_EQ(caixas(),
              (QStringList{kCaixa + QStringLiteral("A NF-e é destinada a outro CNPJ/CPF (123.456.789-09), não à empresa (09.876.543/0001-41)."
                                          "\r\nO XML fica guardado, mas não é importado como compra.\r\nNSU: 000000000000004\r\nChave: ")
                               + grupos(kChaveST),
                           kApenasResumo + QStringLiteral("\r\nChave: ") + grupos(kChaveSerie2), resumoRetido(5, 4)}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), QStringList{chavePessoa});
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000004"));
}

// The distribution gives the import SEFAZ's protocol query through its component, as on the
// screen: every road asks it.
class ConfirmacaoSefazTest : public DistribuicaoEntradaTest
{
protected:
    void consulta(const FakeSefaz::Resposta& resposta) { sefaz.responder(kCaminhoConsulta, resposta); }
    QStringList perguntas() const
    {
        QStringList textos;
        for (const auto& p : presenter.shown(ui::AutoPresenter::Kind::Question))
            textos << p.text;
        return textos;
    }
};

TEST_F(ConfirmacaoSefazTest, ArquivoSoEImportadoComoASefazOAutorizou)
{
    const QString cancelado = QStringLiteral("\r\nProcesso cancelado.");
    // Changed, signed again with a certificate of the emitter's own CNPJ, and the protocol's
    // digest made the new one: only SEFAZ's digest tells.
    QByteArray trocada = forjada(TestPki::get().pfxDoTitular("11222333000181", TestPki::Emissor::AcDesconhecida), procNFe(kNotaST));
    const QByteArray digestNovo = TextoDaTag(trocada, "DigestValue");
    const QByteArray digestAutorizado = NFeAutorizadas::digVal(kChaveST);
    trocada.replace("<digVal>" + digestAutorizado + "</digVal>", "<digVal>" + digestNovo + "</digVal>");

    const QByteArray protocolo = protNFe(kChaveST, 100, "Autorizado o uso da NF-e", "135250000000777")
                                     .replace("<cStat>", "<digVal>" + digestAutorizado + "</digVal><cStat>");
    struct Caso
    {
        const char* nome;
        QByteArray texto;
        FakeSefaz::Resposta resposta;
        QString mensagem;
    };
    const Caso casos[] = {
        {"the emitter's CNPJ with a changed digVal", trocada, {200, {}},
         kCaixa + QStringLiteral("A SEFAZ autorizou outro conteúdo com esta chave (100 - Autorizado o uso da NF-e): o resumo digital "
                        "(digVal) na SEFAZ é \"")
             + QString::fromUtf8(digestAutorizado) + QStringLiteral("\" e o desta NF-e é \"") + QString::fromUtf8(digestNovo)
             + QStringLiteral("\".") + cancelado},
        {"cancelled", procNFe(kNotaST), {200, respostaConsulta(101, "Cancelamento de NF-e homologado", kChaveST, protocolo)},
         kCaixa + QStringLiteral("A SEFAZ não confirma a autorização desta NF-e: 101 - Cancelamento de NF-e homologado") + cancelado},
        {"denied", procNFe(kNotaST), {200, respostaConsulta(302, "Uso Denegado: Irregularidade fiscal do destinatario", kChaveST)},
         kCaixa + QStringLiteral("A SEFAZ não confirma a autorização desta NF-e: 302 - Uso Denegado: Irregularidade fiscal do "
                        "destinatario") + cancelado},
        {"unknown", procNFe(kNotaST), {200, respostaConsulta(217, "Rejeição: NF-e não consta na base de dados da SEFAZ", kChaveST)},
         kCaixa + QStringLiteral("A SEFAZ não confirma a autorização desta NF-e: 217 - Rejeição: NF-e não consta na base de dados "
                        "da SEFAZ") + cancelado},
    };
    const QString estoqueAntes = estoque();
    for (const Caso& c : casos) {
        presenter.clear();
        if (c.resposta.corpo.isEmpty())
            sefaz.responder(kCaminhoConsulta, &ConsultaDoAutorizado);
        else
            consulta(c.resposta);
        const qsizetype pedidos = sefaz.pedidos().size();
        EXPECT_EQ(importacao->ImportarXMLArquivo(gravarNota(c.texto)), 0) << c.nome;
        EXPECT_EQ(sefaz.pedidos().size(), pedidos + 1) << c.nome;
        EXPECT_TRUE(sefaz.pedidos().last().body.contains("<chNFe>" + kChaveST.toUtf8() + "</chNFe>")) << c.nome;
        EXPECT_EQ(caixas(), QStringList{c.mensagem}) << c.nome;
        EXPECT_TRUE(perguntas().isEmpty()) << c.nome;
        EXPECT_EQ(contagem(), QStringLiteral("0/0/0")) << c.nome;
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")), QStringLiteral("1")) << c.nome;
        EXPECT_EQ(estoque(), estoqueAntes) << c.nome;
    }

    // SEFAZ out of reach: the user is asked, "Não" the default; No writes nothing, Yes imports;
    // both are logged.
    consulta({500, "<html>indisponível</html>"});
    for (const bool sim : {false, true}) {
        presenter.clear();
        presenter.answer(sim);
        const int compra = importacao->ImportarXMLArquivo(gravarNota(procNFe(kNotaST)));
        EXPECT_EQ(compra > 0, sim);
        EXPECT_TRUE(caixas().isEmpty()) << caixas().join('\n').toStdString();
        ASSERT_EQ(perguntas().size(), 1) << sim;
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).first().byDefault, ui::DefaultAnswer::No);
        EXPECT_TRUE(perguntas().first().startsWith(QStringLiteral("Não foi possível confirmar a NF-e na SEFAZ ("))) << sim;
        EXPECT_TRUE(perguntas().first().contains(QStringLiteral("\r\nChave: ") + toolkit::FormatarChaveAcesso(kChaveST)
                                                 + QStringLiteral("\r\n")))
            << perguntas().first().toStdString();
        EXPECT_TRUE(perguntas().first().endsWith(QStringLiteral("\r\nA autorização e o conteúdo da nota não foram "
                                                                "conferidos com a SEFAZ.\r\nDeseja importar a NF-e mesmo assim?")))
            << perguntas().first().toStdString();
        EXPECT_EQ(contagem(), sim ? QStringLiteral("1/4/3") : QStringLiteral("0/0/0"));
    }
    const QStringList registros = linhas(QStringLiteral("SELECT NIVEL, DETALHES FROM LOG_SISTEMA WHERE ACAO = "
                                                        "'NFE_SEM_CONFIRMACAO_SEFAZ' ORDER BY ID_LOG"));
    ASSERT_EQ(registros.size(), 2);
    EXPECT_TRUE(registros[0].startsWith(QStringLiteral("ERROR|Chave ") + kChaveST + QStringLiteral(" não confirmada na SEFAZ (")));
    EXPECT_TRUE(registros[0].endsWith(QStringLiteral("); o usuário decidiu não importar.")));
    EXPECT_TRUE(registros[1].endsWith(QStringLiteral("); o usuário decidiu importar.")));

    // Confirmed by SEFAZ, the untouched document is a purchase.
    presenter.clear();
    sefaz.responder(kCaminhoConsulta, &ConsultaDoAutorizado);
    EXPECT_GT(importacao->ImportarXMLArquivo(gravarNota(notaSerie(kChaveSerie2))), 0) << caixas().join('\n').toStdString();
    EXPECT_TRUE(caixas().isEmpty());
    EXPECT_TRUE(perguntas().isEmpty());
    EXPECT_EQ(contagem(), QStringLiteral("2/8/6"));
}

// When SEFAZ cannot be asked, the question says whether the certificate that signed the document
// leads to an authority of the program's store: the supplier's own, issued by an authority the
// shop put into Certificados/CA, does; the same before the shop put it there does not; a document
// changed and signed again with a self-made certificate naming the supplier's CNPJ (its protocol's
// digVal rewritten, so nothing else tells) does not, whatever the store holds. "Não" is always the
// answer Enter gives, and nothing is written on it.
TEST_F(ConfirmacaoSefazTest, SemSefazAPerguntaDizSeOAssinanteLevaAUmaAutoridadeConfiavel)
{
    QByteArray autoAssinada =
        forjada(TestPki::get().pfxDoTitular("11222333000181", TestPki::Emissor::AutoAssinado), procNFe(kNotaST));
    autoAssinada.replace("<digVal>" + NFeAutorizadas::digVal(kChaveST) + "</digVal>",
                         "<digVal>" + TextoDaTag(autoAssinada, "DigestValue") + "</digVal>");
    const QString naoLeva = QStringLiteral("\r\nATENÇÃO: o certificado que assinou a nota NÃO leva a uma autoridade "
                                           "certificadora confiável: ");
    const QString alterada = QStringLiteral(". A nota pode ter sido alterada e assinada de novo por quem não é o emitente.\r\n");
    const struct
    {
        const char* nome;
        bool cadeiaNaPasta;
        QByteArray texto;
        QString trecho;
    } casos[] = {
        {"the supplier's, its authority not installed", false, procNFe(kNotaST),
         naoLeva + QStringLiteral("a autoridade que emitiu o certificado não está entre as confiáveis") + alterada},
        {"the supplier's, its authority installed", true, procNFe(kNotaST),
         QStringLiteral("\r\nO certificado que assinou a nota leva a uma autoridade certificadora confiável (AC TESTE "
                        "RFB v5).\r\n")},
        {"self-made, naming the supplier", true, autoAssinada,
         naoLeva + QStringLiteral("o certificado foi emitido por ele mesmo (autoassinado)") + alterada},
        {"self-made, nothing installed", false, autoAssinada,
         naoLeva + QStringLiteral("o certificado foi emitido por ele mesmo (autoassinado)") + alterada},
    };
    const QString pastaCA = home.file(QStringLiteral("Certificados/CA/icp-teste.pem"));
    consulta({500, "<html>indisponível</html>"});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(pastaCA);
        if (c.cadeiaNaPasta)
            gravar(pastaCA, TestPki::get().cadeiaIcpPem());
        presenter.clear();
        EXPECT_EQ(importacao->ImportarXMLArquivo(gravarNota(c.texto)), 0);
        EXPECT_TRUE(caixas().isEmpty()) << caixas().join('\n').toStdString();
        ASSERT_EQ(perguntas().size(), 1);
        EXPECT_TRUE(perguntas().first().contains(c.trecho)) << perguntas().first().toStdString();
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).first().byDefault, ui::DefaultAnswer::No);
        EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
    }
}

// Whatever road brings a supplier NF-e, SEFAZ's protocol query decides the same way before
// anything is written: authorised (100) it becomes a purchase; cancelled, denied or unknown it is
// refused with the same text (on the NSU road naming the NSU and the key) and neither the
// purchase, its items, its payables nor the supplier are written; SEFAZ out of reach, the user is
// asked the same question, and No writes nothing.
TEST_F(ConfirmacaoSefazTest, CadaCaminhoTerminaIgualParaARespostaDaSefaz)
{
    enum class Caminho { Arquivo, Chave, NSU };
    const std::pair<Caminho, const char*> caminhos[] = {
        {Caminho::Arquivo, "file"}, {Caminho::Chave, "key"}, {Caminho::NSU, "last NSU"}};
    const auto fixa = [](const FakeSefaz::Resposta& resposta) {
        return FakeSefaz::Respondedor([resposta](const net::test::SeenRequest&) { return resposta; });
    };
    const QString naoConfirma = QStringLiteral("A SEFAZ não confirma a autorização desta NF-e: ");
    struct Caso
    {
        const char* nome;
        FakeSefaz::Respondedor consulta;
        bool foraDoAr;  // the question is asked
        bool sim;       // its answer
        QString recusa; // empty: no refusal
        bool compra;
    };
    const Caso casos[] = {
        {"authorised", &ConsultaDoAutorizado, false, false, {}, true},
        {"cancelled", fixa({200, respostaConsulta(101, "Cancelamento de NF-e homologado", kChaveST)}), false, false,
         naoConfirma + QStringLiteral("101 - Cancelamento de NF-e homologado"), false},
        {"denied", fixa({200, respostaConsulta(110, "Uso Denegado", kChaveST)}), false, false,
         naoConfirma + QStringLiteral("110 - Uso Denegado"), false},
        {"unknown", fixa({200, respostaConsulta(217, "Rejeição: NF-e não consta na base de dados da SEFAZ", kChaveST)}), false,
         false, naoConfirma + QStringLiteral("217 - Rejeição: NF-e não consta na base de dados da SEFAZ"), false},
        {"out of reach, No", fixa({500, "<html>indisponível</html>"}), true, false, {}, false},
        {"out of reach, Yes", fixa({500, "<html>indisponível</html>"}), true, true, {}, true},
    };
    const QString estoqueAntes = estoque();
    for (const auto& [caminho, nomeCaminho] : caminhos) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(nomeCaminho) + ", " + c.nome);
            for (const char* tabela : {"FIN_CTAPAGAR", "COMPRAS_ITENS", "COMPRAS", "CAD_FORNECEDOR"})
                executar(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
            QDir(home.file(QStringLiteral("ENTRADA"))).removeRecursively();
            presenter.clear();
            sefaz.responder(kCaminhoConsulta, c.consulta);
            const bool foraDoAr = c.foraDoAr;
            const qsizetype pedidos = sefaz.pedidos().size();

            QStringList esperadas;
            switch (caminho) {
            case Caminho::Arquivo:
                if (foraDoAr)
                    presenter.answer(c.sim);
                EXPECT_EQ(importacao->ImportarXMLArquivo(gravarNota(procNFe(kNotaST))) > 0, c.compra);
                break;
            case Caminho::Chave:
                responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                                   docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
                distribuicao->ConfigurarNFe();
                presenter.answer(true); // "Deseja importar este XML para o sistema?"
                if (foraDoAr)
                    presenter.answer(c.sim);
                EXPECT_EQ(distribuicao->ImportarDistribuicaoChave(kChaveST), c.compra);
                if (c.compra)
                    esperadas << kCaixa + QStringLiteral("XML importado com sucesso!");
                break;
            case Caminho::NSU:
                responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                                   docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
                distribuicao->ConfigurarNFe();
                if (foraDoAr)
                    presenter.answer(c.sim);
                distribuicao->DistrDFePorUltNSU();
                break;
            }
            const QString documento =
                caminho == Caminho::NSU ? QStringLiteral("\r\nNSU: 000000000000004\r\nChave: ") + grupos(kChaveST) : QString();
            if (!c.recusa.isEmpty())
                esperadas.prepend(kCaixa + c.recusa + QStringLiteral("\r\nProcesso cancelado.") + documento);
            // A downloaded document set aside is named with the place of its XML, to be imported by
            // file later.
            const QString guardado = home.file(QStringLiteral("ENTRADA/11222333000181/2025/05/") + kChaveST
                                               + QStringLiteral("-nfe.xml"));
            if (foraDoAr && !c.sim && caminho != Caminho::Arquivo) {
                esperadas << kCaixa + QStringLiteral("NF-e não importada. O XML fica guardado em:\r\n") + guardado
                                 + QStringLiteral("\r\nPara importá-la depois, use \"Importa XML\" e escolha esse arquivo.")
                                 + documento;
                EXPECT_TRUE(QFileInfo::exists(guardado));
            }
            EXPECT_EQ(caixas(), esperadas);

            // SEFAZ was asked about the key, once.
            const auto recebidos = sefaz.pedidos().mid(pedidos);
            const auto consultas = std::count_if(recebidos.begin(), recebidos.end(), [](const net::test::SeenRequest& p) {
                return p.target == kCaminhoConsulta && p.body.contains("<chNFe>" + kChaveST.toUtf8() + "</chNFe>");
            });
            EXPECT_EQ(consultas, 1);
            // Its key in groups, what the signer's certificate leads to (the supplier's authority is
            // not in this program's store) and "Não" as the default, on every road.
            const QStringList semConfirmacao = perguntas().filter(QStringLiteral("Não foi possível confirmar a NF-e na SEFAZ"));
            EXPECT_EQ(semConfirmacao.size(), foraDoAr ? 1 : 0);
            if (foraDoAr) {
                EXPECT_TRUE(semConfirmacao.value(0).contains(QStringLiteral("\r\nChave: ") + toolkit::FormatarChaveAcesso(kChaveST)
                                                             + QStringLiteral("\r\nATENÇÃO: o certificado que assinou a nota "
                                                                              "NÃO leva a uma autoridade certificadora confiável: ")))
                    << semConfirmacao.value(0).toStdString();
                for (const auto& q : presenter.shown(ui::AutoPresenter::Kind::Question))
                    if (q.text.startsWith(QStringLiteral("Não foi possível confirmar a NF-e na SEFAZ")))
                        EXPECT_EQ(q.byDefault, ui::DefaultAnswer::No);
            }

            EXPECT_EQ(contagem(), c.compra ? QStringLiteral("1/4/3") : QStringLiteral("0/0/0"));
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")), c.compra ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(estoque(), estoqueAntes);
        }
    }
}

TEST_F(DistribuicaoEntradaTest, ConfigurarNFeTomaAEmpresa)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_AMBIENTE = :P0 WHERE EMPRESA = 1"), {QStringLiteral("x")});
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    distribuicao->ConfigurarNFe();
    EXPECT_EQ(nfe.Configuracoes().WebServices().Ambiente, fiscal::TFiscalTipoAmbiente::taHomologacao);
    EXPECT_EQ(nfe.Configuracoes().WebServices().UF(), QStringLiteral("SP"));
    EXPECT_EQ(nfe.Configuracoes().Certificados().Senha(), TestPki::senhaA1());
    EXPECT_EQ(nfe.Configuracoes().Arquivos().PathSalvar(), pastaEntrada());
    EXPECT_EQ(nfe.Configuracoes().Arquivos().PathSchemas(), home.file(QStringLiteral("Schemas/NFe/")));
    EXPECT_EQ(nfe.Configuracoes().Geral().FormatoAlerta(), QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%"));
    EXPECT_EQ(nfe.Configuracoes().WebServices().TimeOut(), 18000);
    EXPECT_TRUE(caixas().isEmpty());

    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0, NFE_AMBIENTE = '0' WHERE EMPRESA = 1"),
             {home.file(QStringLiteral("nao-existe.pfx"))});
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    distribuicao->ConfigurarNFe();
    EXPECT_EQ(nfe.Configuracoes().WebServices().Ambiente, fiscal::TFiscalTipoAmbiente::taProducao);
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("Certificado digital|Atenção: Certificado digital não encontrado. \r\n"
                                                   "Informe Certificado e senha no sistema Tolv\r\n1. Menu Configurações.\r\n"
                                                   "2. Certificado e Email.\r\n--Certificado Digital--")});
}

// ---- the screen ----

TEST_F(DistribuicaoEntradaTest, TelaBaixaPelaChaveEMostraACompraNaLista)
{
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000004", "000000000000009",
                       docZip(4, "procNFe_v4.00.xsd", procNFe(kNotaST))));
    TFrmNfeEntrada frm;
    frm.show();
    presenter.answerDialog([](QDialog& d) {
        auto& caixa = static_cast<QInputDialog&>(d);
        EXPECT_EQ(caixa.windowTitle(), QStringLiteral("Download XML Completo"));
        EXPECT_EQ(caixa.labelText(), QStringLiteral("Chave da NF-e"));
        caixa.setTextValue(QStringLiteral(" ") + kChaveST);
        return int(QDialog::Accepted);
    });
    presenter.answer(true);
    frm.findChild<QPushButton*>(QStringLiteral("btnBaixarChave"))->click();
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("XML importado com sucesso!")});
    frm.QryConsultaEntrada.fetchAll();
    ASSERT_EQ(frm.QryConsultaEntrada.rowCount(), 1);
    EXPECT_EQ(frm.QryConsultaEntrada.value(QStringLiteral("CHAVE_NFE")).toString(), kChaveST);
    EXPECT_TRUE(frm.findChild<QPlainTextEdit*>(QStringLiteral("mmLog"))
                    ->toPlainText()
                    .contains(QStringLiteral("Tentando baixar XML via Distribuição DFe...")));
    frm.close();
}

TEST_F(DistribuicaoEntradaTest, TelaSoMostraOCaminhoDoNSUAoAdministradorEConfereONSUDigitado)
{
    {
        // A user who may open the screen and bring documents in, but is no administrator.
        permitir(QStringLiteral("FrmNfeEntrada"),
                 {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR")});
        app::SessaoUsuario().EncerrarSessao();
        entrar(5);
        TFrmNfeEntrada frm;
        frm.show();
        for (const char* nome : {"btnConsultaNSU", "btnAtualizarNSU"})
            EXPECT_TRUE(frm.findChild<QPushButton*>(QLatin1String(nome))->isHidden()) << nome;
        EXPECT_TRUE(frm.findChild<QTabWidget*>(QStringLiteral("pgRespostas"))->isHidden());
        EXPECT_FALSE(frm.findChild<QPushButton*>(QStringLiteral("btnBaixarChave"))->isHidden());
        frm.close();
        app::SessaoUsuario().EncerrarSessao();
        entrar(1);
    }
    TFrmNfeEntrada frm;
    frm.show();
    EXPECT_FALSE(frm.findChild<QPushButton*>(QStringLiteral("btnConsultaNSU"))->isHidden());
    // The dialog shows the current NSU, in the field too.
    const auto digitar = [this](const QString& texto, const QString& atual) {
        presenter.answerDialog([texto, atual](QDialog& d) {
            auto& caixa = static_cast<QInputDialog&>(d);
            EXPECT_EQ(caixa.windowTitle(), QStringLiteral("Atualizar último NSU"));
            EXPECT_EQ(caixa.labelText(), QStringLiteral("Último NSU atual: ") + atual
                                             + QStringLiteral("\nNovo último NSU (a próxima consulta traz os documentos "
                                                              "depois dele):"));
            EXPECT_EQ(caixa.textValue(), atual);
            caixa.setTextValue(texto);
            return int(QDialog::Accepted);
        });
    };
    const auto atualizar = [&] { frm.findChild<QPushButton*>(QStringLiteral("btnAtualizarNSU"))->click(); };
    const QString tres = QStringLiteral("000000000000003");
    for (const QString& texto : {QStringLiteral("ABC"), QStringLiteral("12 3"), QStringLiteral("1234567890123456"), QString()}) {
        presenter.clear();
        digitar(texto, tres);
        atualizar();
        EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Último NSU inválido: informe somente números, até 15 dígitos.")})
            << texto.toStdString();
        EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
        EXPECT_EQ(ultimoNSU(), tres) << texto.toStdString();
    }
    const auto perguntas = [this] {
        QStringList textos;
        for (const auto& p : presenter.shown(ui::AutoPresenter::Kind::Question))
            textos << p.title + QLatin1Char('|') + p.text;
        return textos;
    };
    const auto registros = [this] {
        return linhas(QStringLiteral("SELECT ID_USUARIO || '|' || NIVEL || '|' || DETALHES FROM LOG_SISTEMA "
                                     "WHERE ACAO = 'ULTNSU_ALTERADO' ORDER BY ID_LOG"));
    };
    const QString mmLog = QStringLiteral("mmLog");
    // The number typed is padded to its 15 digits, asked with what it skips or brings again, and
    // stored only on Yes; the log keeps who moved it and what was skipped.
    const struct
    {
        const char* nome;
        QString digitado;
        bool sim;
        QString pergunta; // empty: none
        QString caixa;    // empty: none
        QString guardado;
        QString registro; // the new LOG_SISTEMA row; empty: none
    } casos[] = {
        {"same NSU", QStringLiteral("3"), true, {}, kCaixa + QStringLiteral("O último NSU já é 000000000000003."), tres, {}},
        {"declined", QStringLiteral(" 42 "), false,
         kCaixa + QStringLiteral("Alterar o último NSU de 000000000000003 para 000000000000042?\r\nOs documentos dos NSU "
                                 "000000000000004 a 000000000000042 não serão trazidos pela consulta: uma nota entre eles "
                                 "só entra por \"Baixar Nota pela Chave\" ou pelo XML do fornecedor (\"Importa XML\")."),
         {}, tres, {}},
        {"skipped forward", QStringLiteral(" 42 "), true,
         kCaixa + QStringLiteral("Alterar o último NSU de 000000000000003 para 000000000000042?\r\nOs documentos dos NSU "
                                 "000000000000004 a 000000000000042 não serão trazidos pela consulta: uma nota entre eles "
                                 "só entra por \"Baixar Nota pela Chave\" ou pelo XML do fornecedor (\"Importa XML\")."),
         {}, QStringLiteral("000000000000042"),
         QStringLiteral("1|ERROR|Último NSU alterado de 000000000000003 para 000000000000042 por Usuário (código do usuário 1): NSU "
                        "000000000000004 a 000000000000042 pulados.")},
        {"one NSU skipped", QStringLiteral("43"), true,
         kCaixa + QStringLiteral("Alterar o último NSU de 000000000000042 para 000000000000043?\r\nO documento do NSU "
                                 "000000000000043 não será trazido pela consulta: uma nota nele só entra por \"Baixar "
                                 "Nota pela Chave\" ou pelo XML do fornecedor (\"Importa XML\")."),
         {}, QStringLiteral("000000000000043"),
         QStringLiteral("1|ERROR|Último NSU alterado de 000000000000042 para 000000000000043 por Usuário (código do usuário 1): NSU "
                        "000000000000043 pulado.")},
        {"taken back", QStringLiteral("000000000000040"), true,
         kCaixa + QStringLiteral("Alterar o último NSU de 000000000000043 para 000000000000040?\r\nA próxima consulta "
                                 "traz de novo os documentos depois do NSU 000000000000040; os já importados são avisados "
                                 "como duplicados."),
         {}, QStringLiteral("000000000000040"),
         QStringLiteral("1|ERROR|Último NSU alterado de 000000000000043 para 000000000000040 por Usuário (código do usuário 1): "
                        "documentos depois do NSU 000000000000040 consultados de novo.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter.clear();
        const QStringList antes = registros();
        digitar(c.digitado, ultimoNSU());
        if (!c.pergunta.isEmpty())
            presenter.answer(c.sim);
        atualizar();
        EXPECT_EQ(perguntas(), c.pergunta.isEmpty() ? QStringList{} : QStringList{c.pergunta});
        if (!c.pergunta.isEmpty()) {
            ASSERT_FALSE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
            EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).first().byDefault, ui::DefaultAnswer::No);
        }
        EXPECT_EQ(caixas(), c.caixa.isEmpty() ? QStringList{} : QStringList{c.caixa});
        EXPECT_EQ(ultimoNSU(), c.guardado);
        EXPECT_EQ(app::SessaoEmpresa().DadosEmpresa().NFE_ULTNSU, c.guardado);
        const QStringList depois = registros();
        EXPECT_EQ(depois.mid(antes.size()), c.registro.isEmpty() ? QStringList{} : QStringList{c.registro});
        if (!c.registro.isEmpty()) {
            EXPECT_TRUE(frm.findChild<QPlainTextEdit*>(mmLog)->toPlainText().contains(c.registro.section(QLatin1Char('|'), 2)));
        }
    }
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000042' WHERE EMPRESA = 1"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);

    // The NSU query from the screen brings its log to the front; "no document" is told in a box.
    presenter.clear();
    responder(respostaDistribuicao(137, "Nenhum documento localizado", "000000000000042", "000000000000042"));
    frm.findChild<QPushButton*>(QStringLiteral("btnConsultaNSU"))->click();
    ASSERT_EQ(caixas().size(), 1) << caixas().join('\n').toStdString();
    EXPECT_TRUE(caixas().first().startsWith(kCaixa + QStringLiteral("Nenhum documento novo na SEFAZ (137 - Nenhum documento "
                                                           "localizado).")))
        << caixas().first().toStdString();
    EXPECT_EQ(frm.findChild<QTabWidget*>(QStringLiteral("pgRespostas"))->currentWidget()->objectName(),
              QStringLiteral("tabLog"));
    EXPECT_TRUE(frm.findChild<QPlainTextEdit*>(QStringLiteral("mmLog"))
                    ->toPlainText()
                    .contains(QStringLiteral("Nenhum documento novo na SEFAZ (137 - Nenhum documento localizado).")));
    EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<ultNSU>000000000000042</ultNSU>")));
    frm.close();
}

// The wait window lives exactly as long as each query of the screen: shown while SEFAZ is awaited,
// gone once the query ends, whatever it brought; the screen and its list stay in view.
TEST_F(DistribuicaoEntradaTest, JanelaDeEsperaSoDuraCadaConsultaDaTela)
{
    presenter.setShowWindows(true);
    TFrmNfeEntrada frm;
    frm.show();
    const QByteArray malformado = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe";
    const struct
    {
        const char* nome;
        std::function<void()> preparar;
        const char* botao;
    } consultas[] = {
        {"no document", [this] { responder(respostaDistribuicao(137, "Nenhum documento localizado", "000000000000003", "000000000000003")); },
         "btnConsultaNSU"},
        {"three notes", [this] { responder(respostaDistribuicao(138, "Documentos localizados", "000000000000006", "000000000000009", tresNotas(false))); },
         "btnConsultaNSU"},
        {"a document that never reads",
         [this, malformado] {
             responder(respostaDistribuicao(138, "Documentos localizados", "000000000000007", "000000000000009",
                                docZip(7, "procNFe_v4.00.xsd", malformado)));
         },
         "btnConsultaNSU"},
        {"SEFAZ down", [this] { sefaz.responder(kCaminhoServico, {503, "<html>fora do ar</html>"}); }, "btnConsultaNSU"},
        {"by key",
         [this] {
             responder(respostaDistribuicao(138, "Documento localizado", "000000000000008", "000000000000009",
                                docZip(8, "procNFe_v4.00.xsd", notaSerie(kChaveSerie4))));
             presenter.answerDialog([](QDialog& d) {
                 static_cast<QInputDialog&>(d).setTextValue(kChaveSerie4);
                 return int(QDialog::Accepted);
             });
             presenter.answer(true);
         },
         "btnBaixarChave"},
    };
    for (const auto& c : consultas) {
        SCOPED_TRACE(c.nome);
        presenter.clear();
        c.preparar();
        const qsizetype pedidos = sefaz.pedidos().size();
        frm.findChild<QPushButton*>(QLatin1String(c.botao))->click();
        EXPECT_GT(sefaz.pedidos().size(), pedidos);
        EXPECT_FALSE(presenter.shown(ui::AutoPresenter::Kind::ShowWindow).isEmpty()) << "shown while SEFAZ is awaited";
        ASSERT_NE(app::TFrmStatus::InstanciaExistente(), nullptr);
        EXPECT_FALSE(app::TFrmStatus::InstanciaExistente()->isVisible()) << "gone once the query ended";
        EXPECT_TRUE(frm.isVisible());
        for (const QString& caixa : caixas()) {
            EXPECT_FALSE(caixa.contains(QStringLiteral("Erro HTTP"))) << caixa.toStdString();
        }
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")),
              (QStringList{kChaveST, kChaveSerie2, kChaveSerie3, kChaveSerie4}));
    frm.close();
}

// A company on the certificate store (the serial picked there, no PFX file): the certificate message
// comes before a download only when the store cannot give the certificate; when it can, the
// download goes out with it and nothing is said.
TEST_F(DistribuicaoEntradaTest, CertificadoDaStoreSoEAvisadoQuandoNaoCarrega)
{
    const QString aviso = QStringLiteral("Certificado digital|Atenção: Certificado digital não encontrado. \r\n"
                                         "Informe Certificado e senha no sistema Tolv\r\n1. Menu Configurações.\r\n"
                                         "2. Certificado e Email.\r\n--Certificado Digital--");
    const QString naStore = home.file(QStringLiteral("Certificados/empresa.pfx"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = NULL, NFE_SSL_TIPO = 'WINCRYPT', "
                            "NFE_CERTIFICADO_NUMSERIE = :P0 WHERE EMPRESA = 1"),
             {TestPki::get().serie(TestPki::Titular::Empresa)});
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    responder(respostaDistribuicao(137, "Nenhum documento localizado", "000000000000003", "000000000000003"));
    for (const bool certificadoNaStore : {true, false}) {
        SCOPED_TRACE(certificadoNaStore ? "na store" : "fora da store");
        QFile::remove(naStore);
        if (certificadoNaStore)
            gravar(naStore, TestPki::get().pfx(TestPki::Titular::Empresa));
        presenter.clear();
        const qsizetype pedidos = sefaz.pedidos().size();
        TFrmNfeEntrada frm;
        frm.show();
        frm.findChild<QPushButton*>(QStringLiteral("btnConsultaNSU"))->click();
        if (certificadoNaStore) {
            // Only the answer's "no document".
            ASSERT_EQ(caixas().size(), 1) << caixas().join('\n').toStdString();
            EXPECT_TRUE(caixas().first().startsWith(kCaixa + QStringLiteral("Nenhum documento novo na SEFAZ"))) << caixas().first().toStdString();
            ASSERT_EQ(sefaz.pedidos().size(), pedidos + 1);
            EXPECT_TRUE(pedidoRecebido().contains(QStringLiteral("<ultNSU>000000000000003</ultNSU>")));
        } else {
            EXPECT_EQ(caixas().value(0), aviso) << caixas().join('\n').toStdString();
        }
        frm.close();
    }
}

// ---- what SEFAZ says of a note after its purchase was posted ----

// A posted purchase whose supplier cancels its NF-e at SEFAZ is told on each road the shop meets
// it: the cancellation event by NSU, the situation query of the purchase list, the payment of one
// of its titles. Each marks the purchase and names its stock and its titles; from then on no title
// of it is paid without a question, and "Não" leaves them all owed.
TEST_F(DistribuicaoEntradaTest, NFeCanceladaDepoisDoLancamentoEDitaEmCadaCaminhoENadaSePagaSemPergunta)
{
    enum class Caminho { EventoPeloNSU, ConsultaDaLista, PagamentoDeUmTitulo };
    const struct
    {
        const char* nome;
        Caminho caminho;
        QString chave;
    } casos[] = {
        {"the NSU brings the cancellation event", Caminho::EventoPeloNSU, kChaveST},
        {"the purchase list's situation query", Caminho::ConsultaDaLista, kChaveSerie2},
        {"paying one of its titles", Caminho::PagamentoDeUmTitulo, kChaveSerie3},
    };
    // The payables' settlement asks SEFAZ as the purchase entry registers it.
    finance::TCompraDoTitulo::DefinirConsulta([this](int compra) {
        return invoices::TSituacaoCompra(banco()).Consultar(compra, importacao->ConsultarSefaz).Falha;
    });
    const auto semConsulta = qScopeGuard([] { finance::TCompraDoTitulo::DefinirConsulta({}); });
    const finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Pagar, finance::TContextoCaixa::DaSessao());
    // Pays the purchase's first title, saying yes to everything but the question about the note:
    // that question, if any.
    const auto pagarPrimeiro = [&](int compra) {
        const int titulo =
            valor(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0"), {compra}).toInt();
        finance::TTituloBaixa t = baixa.Ler(titulo);
        t.DataPagto = QDate::currentDate();
        t.Valores.ValorPago = t.Valores.Valor;
        t.BancoCaixa = QStringLiteral("NAO");
        QString sobreANota;
        const auto r = baixa.Baixar(t, finance::TDestinoBaixa::Nao, 0, {}, [&](const QString& texto) {
            if (!texto.contains(QStringLiteral("CANCELADA")))
                return true;
            sobreANota = texto;
            return false;
        });
        EXPECT_FALSE(r.Concluida);
        return sobreANota;
    };
    int nsu = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int compra = compraLancada(c.chave);
        const QString nota = valor(QStringLiteral("SELECT NOTAFISCAL FROM COMPRAS WHERE CODIGO = :P0"), {compra});
        const QString estoqueLancado = estoque();
        canceladas << c.chave;
        presenter.clear();
        QString dito;
        switch (c.caminho) {
        case Caminho::EventoPeloNSU:
            ++nsu;
            responder(respostaDistribuicao(138, "Documentos localizados", QByteArray::number(nsu).rightJustified(15, '0'),
                               QByteArray::number(nsu).rightJustified(15, '0'),
                               docZip(nsu, "procEventoNFe_v1.00.xsd", eventoFornecedor(c.chave, "110111"))));
            distribuicao->ConfigurarNFe();
            distribuicao->DistrDFePorUltNSU();
            ASSERT_EQ(caixas().size(), 1) << caixas().join('\n').toStdString();
            dito = caixas().first();
            break;
        case Caminho::ConsultaDaLista:
            EXPECT_EQ(distribuicao->ConsultarSituacao(compra), invoices::TSituacaoNFeFornecedor::Cancelada);
            ASSERT_EQ(caixas().size(), 1) << caixas().join('\n').toStdString();
            dito = caixas().first();
            break;
        case Caminho::PagamentoDeUmTitulo:
            dito = pagarPrimeiro(compra);
            break;
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA_SEFAZ FROM COMPRAS WHERE CODIGO = :P0"), {compra}), QStringLiteral("SIM"));
        // Told in words: the note, the purchase, and what to undo.
        EXPECT_TRUE(dito.contains(QStringLiteral("NF-e nº ") + nota)) << dito.toStdString();
        EXPECT_TRUE(dito.contains(QString::number(compra))) << dito.toStdString();
        EXPECT_TRUE(dito.contains(QStringLiteral("CANCELADA na SEFAZ"))) << dito.toStdString();
        if (c.caminho == Caminho::PagamentoDeUmTitulo) {
            EXPECT_TRUE(dito.contains(QStringLiteral("Estorne a compra e exclua seus títulos"))) << dito.toStdString();
        } else {
            EXPECT_TRUE(dito.contains(QStringLiteral("O estoque desta compra JÁ FOI LANÇADO: use \"Estornar\" para retirá-lo.")))
                << dito.toStdString();
            EXPECT_TRUE(dito.contains(QStringLiteral("em aberto: exclua a compra (ou os títulos)"))) << dito.toStdString();
        }
        // Whatever road told it, paying a title asks first; nothing was paid, the stock is as posted.
        EXPECT_FALSE(pagarPrimeiro(compra).isEmpty());
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0 AND (QUITADO = 'SIM' OR "
                                       "VALOR_PAGO > 0)"),
                        {compra}),
                  QStringLiteral("0"));
        EXPECT_EQ(estoque(), estoqueLancado);
    }
}

// The purchase list's situation query says what SEFAZ says of the note, and records only a
// cancellation; the key road asks it of a posted note before it tells the duplicate.
TEST_F(DistribuicaoEntradaTest, SituacaoNaSefazDeUmaCompraLancadaPelaListaEPelaChave)
{
    const int compra = compraLancada(kChaveST);
    const struct
    {
        const char* nome;
        bool cancelada, foraDoAr;
        invoices::TSituacaoNFeFornecedor situacao;
        QString lista; // the list's box (its start)
        QString chave; // the key road's box (its start)
    } casos[] = {
        {"authorised", false, false, invoices::TSituacaoNFeFornecedor::Autorizada,
         kCaixa + QStringLiteral("A SEFAZ confirma a NF-e nº 45871 do fornecedor como autorizada: 100 - Autorizado o uso da NF-e."),
         kCaixa + QStringLiteral("Nota Fiscal já foi importada. A compra %1 já foi lançada no estoque.\r\nA SEFAZ confirma").arg(compra)},
        {"SEFAZ out of reach", false, true, invoices::TSituacaoNFeFornecedor::SemResposta,
         kCaixa + QStringLiteral("Não foi possível perguntar à SEFAZ a situação da NF-e nº 45871 do fornecedor: "),
         kCaixa + QStringLiteral("Nota Fiscal já foi importada. A compra %1 já foi lançada no estoque.\r\nNão foi possível")
                      .arg(compra)},
        {"cancelled", true, false, invoices::TSituacaoNFeFornecedor::Cancelada,
         kCaixa + QStringLiteral("A NF-e nº 45871 do fornecedor foi CANCELADA na SEFAZ."),
         kCaixa + QStringLiteral("A NF-e nº 45871 do fornecedor foi CANCELADA na SEFAZ.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        canceladas = c.cancelada ? QStringList{kChaveST} : QStringList{};
        consultaForaDoAr = c.foraDoAr;
        presenter.clear();
        distribuicao->ConfigurarNFe();
        EXPECT_EQ(distribuicao->ConsultarSituacao(compra), c.situacao);
        ASSERT_EQ(caixas().size(), 1);
        EXPECT_TRUE(caixas().first().startsWith(c.lista)) << caixas().first().toStdString();
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Message).first().icon,
                  c.situacao == invoices::TSituacaoNFeFornecedor::Autorizada ? ui::MessageIcon::Information
                                                                             : ui::MessageIcon::Warning);
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA_SEFAZ FROM COMPRAS")), c.cancelada ? "SIM" : "NAO");

        // The key road: SEFAZ asked, nothing downloaded.
        presenter.clear();
        const auto distribuicoes = [this] {
            const auto pedidos = sefaz.pedidos();
            return std::count_if(pedidos.cbegin(), pedidos.cend(), [](const auto& p) { return p.target == kCaminhoServico; });
        };
        const auto antes = distribuicoes();
        distribuicao->ConfigurarNFe();
        EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(kChaveST));
        ASSERT_EQ(caixas().size(), 1);
        EXPECT_TRUE(caixas().first().startsWith(c.chave)) << caixas().first().toStdString();
        EXPECT_EQ(distribuicoes(), antes) << "nothing is downloaded";
    }
    EXPECT_EQ(contagem(), QStringLiteral("1/4/3"));
}

// "Consultar Situação na SEFAZ" of the purchase list asks about the list's current purchase.
TEST_F(DistribuicaoEntradaTest, TelaConsultaASituacaoDaCompraDaLista)
{
    const int compra = compraLancada(kChaveST);
    canceladas << kChaveST;
    TFrmNfeEntrada frm;
    frm.show();
    frm.findChild<QPushButton*>(QStringLiteral("btnConsulta"))->click();
    ASSERT_EQ(frm.QryConsultaEntrada.rowCount(), 1);
    EXPECT_EQ(frm.QryConsultaEntrada.value(QStringLiteral("SITUACAO_SEFAZ")).toString(), QString());
    presenter.clear();
    frm.findChild<QPushButton*>(QStringLiteral("btnConsultarSituacao"))->click();
    ASSERT_EQ(caixas().size(), 1);
    EXPECT_TRUE(caixas().first().startsWith(kCaixa + QStringLiteral("A NF-e nº 45871 do fornecedor foi CANCELADA na SEFAZ.")))
        << caixas().first().toStdString();
    EXPECT_TRUE(caixas().first().contains(QStringLiteral("A compra %1 ficou marcada como cancelada").arg(compra)));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA_SEFAZ FROM COMPRAS")), QStringLiteral("SIM"));
    // The list shows it marked.
    ASSERT_EQ(frm.QryConsultaEntrada.rowCount(), 1);
    EXPECT_EQ(frm.QryConsultaEntrada.value(QStringLiteral("SITUACAO_SEFAZ")).toString(), QStringLiteral("CANCELADA"));
    frm.close();
}

// ---- the recipient's manifestations ----

// Every manifestation of the recipient goes to the Ambiente Nacional with cOrgao 91, which the
// national service requires (another code is refused with 250 and nothing is registered).
TEST_F(DistribuicaoEntradaTest, ManifestacoesDoDestinatarioVaoAoAmbienteNacional)
{
    using E = fiscal::TFiscalTipoEvento;
    EventosSefaz eventos;
    servicoDeEventos(eventos);
    const struct
    {
        E tipo;
        const char* codigo;
        int cOrgaoForcado; // 0: the one the event takes by itself
        int cStat;
    } casos[] = {
        {E::teManifDestConfirmacao, "210200", 0, 135},
        {E::teManifDestCiencia, "210210", 0, 135},
        {E::teManifDestDesconhecimento, "210220", 0, 135},
        {E::teManifDestOperNaoRealizada, "210240", 0, 135},
        // The key's state, as an event of the issuer's own would carry: refused.
        {E::teManifDestCiencia, "210210", 35, 250},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo + std::string(" ") + std::to_string(c.cOrgaoForcado));
        distribuicao->ConfigurarNFe();
        const qsizetype registrados = eventos.registrados().size();
        nfe.EventoNFe().Evento.Clear();
        fiscal::evento::TInfEvento& evento = nfe.EventoNFe().Evento.New().InfEvento;
        evento.CNPJ = QStringLiteral("09876543000141");
        evento.dhEvento = core::Agora();
        evento.tpEvento = c.tipo;
        evento.chNFe = c.cOrgaoForcado ? kChaveSerie4 : kChaveST;
        evento.nSeqEvento = 1;
        if (c.cOrgaoForcado)
            evento.SetcOrgao(c.cOrgaoForcado);
        if (c.tipo == E::teManifDestOperNaoRealizada)
            evento.detEvento.xJust = QStringLiteral("Mercadoria devolvida ao transportador");
        try {
            nfe.EnviarEvento(1);
        } catch (const std::exception&) {
            // A refusal of the event is read from the answer below.
        }
        const auto& retorno = nfe.WebServices().EnvEvento().EventoRetorno();
        ASSERT_EQ(retorno.retEvento.Count(), 1);
        EXPECT_EQ(retorno.retEvento[0].RetInfEvento.cStat, c.cStat);
        EXPECT_TRUE(QString::fromUtf8(sefaz.pedidos().last().body)
                        .contains(QStringLiteral("<cOrgao>%1</cOrgao>").arg(c.cOrgaoForcado ? c.cOrgaoForcado : 91)));
        EXPECT_EQ(eventos.registrados().size(), registrados + (c.cStat == 135 ? 1 : 0));
        if (c.cStat == 135) {
            EXPECT_EQ(eventos.registrados().last().tpEvento, QLatin1String(c.codigo));
            EXPECT_EQ(eventos.registrados().last().cOrgao, 91);
        }
    }
}

// ---- a summary on the NSU road ----

// A summary the NSU query brings offers the Ciência (the key road's question), sends it and imports
// the complete document SEFAZ then releases; while its document is not in (the Ciência declined,
// or SEFAZ still holding the document back), the last NSU stays just before the summary, so the
// next query brings it again.
TEST_F(DistribuicaoEntradaTest, ResumoPeloNSUOfereceACienciaImportaANotaEGuardaONSU)
{
    EventosSefaz eventos;
    servicoDeEventos(eventos);
    bool libera = true;
    sefaz.responder(kCaminhoServico, [&](const net::test::SeenRequest& pedido) {
        const bool porChave = pedido.body.contains("<consChNFe>");
        bool ciencia = false;
        for (const EventosSefaz::Registro& r : eventos.registrados())
            ciencia = ciencia || (r.chave == kChaveST && r.tpEvento == QLatin1String("210210"));
        // By key, the note of the summary (complete once the Ciência is registered and SEFAZ
        // releases it); by NSU, the summary and another supplier note after it.
        const QByteArray docs = !porChave ? docZip(5, "resNFe_v1.01.xsd", resNFe(kChaveST))
                                                + docZip(6, "procNFe_v4.00.xsd", notaSerie(kChaveSerie2))
                                : ciencia && libera ? docZip(7, "procNFe_v4.00.xsd", procNFe(kNotaST))
                                                    : docZip(7, "resNFe_v1.01.xsd", resNFe(kChaveST));
        return FakeSefaz::Resposta{200, respostaDistribuicao(138, "Documentos localizados", porChave ? "000000000000007" : "000000000000006",
                                                 "000000000000009", docs)};
    });
    const QString cienciaPergunta = QStringLiteral("Registrar a Ciência da Operação na SEFAZ e baixar o XML completo agora?");
    const auto perguntas = [&] {
        QStringList textos;
        for (const auto& q : presenter.shown(ui::AutoPresenter::Kind::Question))
            textos << q.title;
        return textos;
    };

    // The Ciência declined: nothing sent, the summary's key told, the last NSU before it.
    distribuicao->ConfigurarNFe();
    presenter.answer(false);
    distribuicao->DistrDFePorUltNSU();
    EXPECT_EQ(perguntas(), QStringList{QStringLiteral("Ciência da Operação")});
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).first().text.endsWith(cienciaPergunta));
    EXPECT_TRUE(eventos.registrados().isEmpty());
    EXPECT_EQ(caixas(), (QStringList{kApenasResumo + QStringLiteral("\r\nChave: ") + grupos(kChaveST), resumoRetido(5, 4)}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), QStringList{kChaveSerie2});
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000004"));

    // Sent, but SEFAZ holds the document back: the Ciência registered, the last NSU still before it.
    presenter.clear();
    libera = false;
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    distribuicao->DistrDFePorUltNSU();
    ASSERT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(eventos.registrados().first().tpEvento, QStringLiteral("210210"));
    EXPECT_EQ(eventos.registrados().first().cOrgao, 91);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), QStringList{kChaveSerie2});
    EXPECT_TRUE(caixas().contains(resumoRetido(5, 4))) << caixas().join('\n').toStdString();
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000004"));

    // Released: the next query brings the summary again, its document is imported and the last
    // NSU moves past it. The Ciência already registered is neither asked nor sent again.
    presenter.clear();
    libera = true;
    distribuicao->ConfigurarNFe();
    presenter.answer(true);
    const int pedidosDeEvento = eventos.recebidos();
    distribuicao->DistrDFePorUltNSU();
    EXPECT_FALSE(perguntas().contains(QStringLiteral("Ciência da Operação")));
    EXPECT_EQ(eventos.recebidos(), pedidosDeEvento);
    EXPECT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")), (QStringList{kChaveSerie2, kChaveST}));
    EXPECT_TRUE(caixas().contains(kCaixa + QStringLiteral("XML importado com sucesso!"))) << caixas().join('\n').toStdString();
    EXPECT_FALSE(caixas().contains(resumoRetido(5, 4)));
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000006"));

    // Once its document is in, the summary coming again asks nothing.
    presenter.clear();
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000004' WHERE EMPRESA = 1"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    distribuicao->DistrDFePorUltNSU();
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000006"));

    // The summary of a note SEFAZ reports cancelled (cSitNFe 3) is no purchase: nothing offered,
    // the last NSU moves past it.
    presenter.clear();
    responder(respostaDistribuicao(138, "Documento localizado", "000000000000008", "000000000000009",
                       docZip(8, "resNFe_v1.01.xsd",
                              resNFe(kChaveSerie3).replace("<cSitNFe>1</cSitNFe>", "<cSitNFe>3</cSitNFe>"))));
    distribuicao->DistrDFePorUltNSU();
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
    EXPECT_TRUE(caixas().isEmpty()) << caixas().join('\n').toStdString();
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000008"));
}

} // namespace
} // namespace tolv::test
