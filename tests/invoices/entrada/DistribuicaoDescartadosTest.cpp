// The NSU road past the supplier documents the program will never import, against the
// distribution double in summary mode (50 documents a query, the complete note only after the
// Ciência) and the event service: a summary of a note of entry (tpNF 0), a note its supplier
// cancelled (its Ciência refused, or its cancellation in the same answer), a return downloaded
// after the Ciência. Each is told once, its XML kept, no Ciência sent for what will be refused nor
// sent again once refused, and the last NSU moves past it, so the purchases after it arrive. A good
// note whose Ciência SEFAZ refuses for a cause of the shop's side is never passed: it comes in once
// the cause is gone.
#include "EntradaTestSupport.h"
#include "support/DistribuicaoSefaz.h"
#include "support/EventosSefaz.h"

#include "invoices/entrada/DistribuicaoEntrada.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QFileInfo>

#include <memory>
#include <ostream>

static void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolv::test {
namespace {

using invoices::TDistribuicaoEntrada;
using invoices::TImportacaoCompraXML;

// The substitution-tax note under series `serie`: a key of its own, valid.
QString chaveDaSerie(int serie)
{
    const QString chave43 = QStringLiteral("3525051122233300018155") + QString::number(serie).rightJustified(3, QLatin1Char('0'))
                            + QStringLiteral("000045871138475612");
    int digito = 0;
    toolkit::CalcularDigitoChaveAcesso(chave43, digito);
    return chave43 + QString::number(digito);
}

const QString kChaveBoa = QStringLiteral("35250511222333000181550010000458711384756124"); // the fixture's own
const QString kPastaNotas = QStringLiteral("ENTRADA/11222333000181/2025/05/");

class DistribuicaoDescartadosTest : public EntradaSefazFixture
{
protected:
    void SetUp() override
    {
        EntradaSefazFixture::SetUp();
        fornecedor(3, QStringLiteral("11.222.333/0001-81"));
        importacao = std::make_unique<TImportacaoCompraXML>(banco());
        distribuicao = std::make_unique<TDistribuicaoEntrada>(banco(), nfe, *importacao);
        distribuicao->OnLog = [this](const QString& linha) { log << linha; };
        const QByteArray eventosCaminho = "/NFe_AN_H/RecepcaoEvento";
        gravar(nfe.Configuracoes().Arquivos().IniServicos(),
               "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" + sefaz.url(kCaminhoDistribuicao).toUtf8() + "\nRecepcaoEvento_1.00="
                   + sefaz.url(eventosCaminho).toUtf8() + "\n[NFe_SP_H]\nNfeConsultaProtocolo_4.00="
                   + sefaz.url(kCaminhoConsulta).toUtf8() + "\n");
        sefaz.responder(eventosCaminho, eventos.recepcao());
        sefaz.responder(kCaminhoDistribuicao, dupla.servico());
    }

    void TearDown() override
    {
        distribuicao.reset();
        importacao.reset();
        EntradaSefazFixture::TearDown();
    }

    // The note of that key (the substitution-tax fixture under its series), signed and processed.
    static QByteArray nota(const QString& chave, const Trocas& outras = {})
    {
        Trocas trocas{{kChaveBoa.toUtf8(), chave.toUtf8()},
                      {"<serie>1</serie>", "<serie>" + QByteArray::number(chave.mid(22, 3).toInt()) + "</serie>"}};
        trocas.insert(trocas.end(), outras.begin(), outras.end());
        return documento(kNotaST, chave == kChaveBoa ? Trocas{} : trocas);
    }

    // The NSU query, the user saying yes to the `sim` questions it is expected to ask (the Ciência,
    // the import), and no to any other.
    void consultar(int sim)
    {
        presenter.clear();
        distribuicao->ConfigurarNFe();
        for (int i = 0; i < sim; ++i)
            presenter.answer(true);
        distribuicao->DistrDFePorUltNSU();
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), sim);
    }

    QString ultimoNSU() { return valor(QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")); }
    QString compras() { return linhas(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CODIGO")).join(QLatin1Char(' ')); }
    // The Ciência requests that reached SEFAZ, per key.
    int cienciasEnviadas(const QString& chave) const
    {
        int n = 0;
        for (const auto& p : sefaz.pedidos())
            n += p.target.endsWith("RecepcaoEvento") && p.body.contains("<chNFe>" + chave.toUtf8() + "</chNFe>")
                     && p.body.contains("<tpEvento>210210</tpEvento>");
        return n;
    }

    // One try of a road for the note of `chave`: the NSU query, or the key typed on "Baixar Nota
    // pela Chave"; the user says yes to the `sim` questions it is expected to ask.
    void tentar(bool porNSU, const QString& chave, int sim)
    {
        if (porNSU) {
            consultar(sim);
            return;
        }
        presenter.clear();
        distribuicao->ConfigurarNFe();
        for (int i = 0; i < sim; ++i)
            presenter.answer(true);
        distribuicao->ImportarDistribuicaoChave(chave);
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), sim);
    }

    // A good note at NSU 4 whose Ciência SEFAZ refuses for causes on the shop's side: its signing
    // certificate expired (291), then a signature that does not match (297), twice, then
    // registered. Each new cause is told once with what to mend, the same cause again only
    // logged; the note stays pending (on the NSU road the last NSU holds before its summary) and
    // its Ciência is sent again unasked at every try, until SEFAZ registers it and the note is
    // imported, once. The refusal kept for it then gives way to the registration.
    void cienciaRecusadaPelaLojaAteSerRegistrada(bool porNSU)
    {
        for (int i = 1; i <= 3; ++i)
            dupla.documento("resEvento_v1.01.xsd", resEvento(chaveDaSerie(100 + i)));
        ASSERT_EQ(dupla.resumo(resNFe(kChaveBoa), nota(kChaveBoa)), 4);
        eventos.recusarManifestacoes({291, 297, 297});
        const QString pendente = QStringLiteral("\r\nA nota continua pendente: a Ciência é enviada de novo a cada consulta (e "
                                                "em \"Baixar Nota pela Chave\"), e a nota é importada assim que a SEFAZ a "
                                                "registrar.");
        const auto recusa = [&](const QString& codigo, const QString& corrigir) {
            return kCaixa + QStringLiteral("A SEFAZ não registrou a Ciência da Operação: ") + codigo
                   + QStringLiteral("\r\nChave: ") + toolkit::FormatarChaveAcesso(kChaveBoa) + QStringLiteral("\r\n")
                   + corrigir + pendente;
        };
        const QStringList retido =
            porNSU ? QStringList{kCaixa + QStringLiteral("A nota completa do resumo do NSU 000000000000004 ainda não foi "
                                                         "importada: o último NSU ficou em 000000000000003, e a próxima "
                                                         "consulta traz o resumo de novo.")}
                   : QStringList{};
        const QString cstat = QStringLiteral("SELECT CSTAT FROM NFE_CIENCIA_REGISTRADA WHERE CHAVE = :P0");

        tentar(porNSU, kChaveBoa, 1);
        EXPECT_EQ(caixas(), QStringList{recusa(QStringLiteral("291 - Rejeicao: Certificado Assinatura Data Validade"),
                                               QStringLiteral("O certificado digital da empresa está vencido: instale o "
                                                              "certificado renovado (Menu Configurações, Certificado e "
                                                              "Email)."))}
                                + retido);
        EXPECT_EQ(valor(cstat, {kChaveBoa}), QStringLiteral("291"));

        tentar(porNSU, kChaveBoa, 0);
        EXPECT_EQ(caixas(), QStringList{recusa(QStringLiteral("297 - Rejeicao: Assinatura difere do calculado"),
                                               QStringLiteral("A assinatura da Ciência não confere: confira o certificado "
                                                              "digital e a senha informados em Menu Configurações, "
                                                              "Certificado e Email; se persistir, chame o suporte."))}
                                + retido);

        log.clear();
        tentar(porNSU, kChaveBoa, 0);
        EXPECT_EQ(caixas(), retido);
        EXPECT_FALSE(log.filter(QStringLiteral("297 - Rejeicao")).isEmpty()) << log.join('\n').toStdString();
        EXPECT_EQ(compras(), QString());
        EXPECT_TRUE(eventos.registrados().isEmpty());
        if (porNSU)
            EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000003"));

        // The cause gone: registered at the next try, unasked, and the note imported.
        tentar(porNSU, kChaveBoa, 1);
        EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("XML importado com sucesso!")});
        EXPECT_EQ(compras(), kChaveBoa);
        EXPECT_EQ(cienciasEnviadas(kChaveBoa), 4);
        EXPECT_EQ(eventos.registrados().size(), 1);
        EXPECT_EQ(valor(cstat, {kChaveBoa}), QStringLiteral("135"));
        if (porNSU) {
            EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000004"));
            consultar(0);
            EXPECT_EQ(compras(), kChaveBoa);
        }
    }

    EventosSefaz eventos;
    DistribuicaoSefaz dupla{eventos};
    std::unique_ptr<TImportacaoCompraXML> importacao;
    std::unique_ptr<TDistribuicaoEntrada> distribuicao;
    QStringList log;
};

// The issue's own answer: already read up to NSU 3; at NSU 4 the summary of a note of entry its
// emitter issued, at 5 a note its supplier cancelled since, 49 other documents, and at 55 a sale to
// the shop. The first query (the layout's 50, NSU 4 to 53) tells the two once and moves to 53; the
// second brings the sale, imported; a third brings nothing, and nothing is told or sent again.
TEST_F(DistribuicaoDescartadosTest, NotasQueNuncaSeraoCompraNaoSeguramONSU)
{
    const QString entrada = chaveDaSerie(2), cancelada = chaveDaSerie(3);
    for (int i = 1; i <= 3; ++i)
        dupla.documento("resEvento_v1.01.xsd", resEvento(chaveDaSerie(100 + i)));
    ASSERT_EQ(dupla.resumo(resNFe(entrada, '0'), nota(entrada, {{"<tpNF>1</tpNF>", "<tpNF>0</tpNF>"}})), 4);
    ASSERT_EQ(dupla.resumo(resNFe(cancelada), nota(cancelada)), 5);
    eventos.cancelarNota(cancelada);
    for (int i = 0; i < 49; ++i)
        dupla.documento("resEvento_v1.01.xsd", resEvento(chaveDaSerie(200 + i)));
    ASSERT_EQ(dupla.resumo(resNFe(kChaveBoa), nota(kChaveBoa)), 55);

    consultar(1);
    const QString naoCompra = kCaixa + QStringLiteral("A NF-e nº 45871 de CNPJ 11.222.333/0001-81 é uma nota de ENTRADA do "
                                                      "próprio emitente (tpNF 0): nela a empresa não é a compradora das "
                                                      "mercadorias, e a nota não é lançada como compra (nem estoque, nem "
                                                      "contas a pagar).\r\nA Ciência da Operação não é enviada para ela, e "
                                                      "o resumo fica guardado em:\r\n")
                              + home.file(kPastaNotas + entrada + QStringLiteral("-resNFe.xml"))
                              + QStringLiteral("\r\nNSU: 000000000000004\r\nChave: ") + toolkit::FormatarChaveAcesso(entrada);
    const QString cienciaRecusada =
        kCaixa + QStringLiteral("A SEFAZ não registrou a Ciência da Operação: 650 - Rejeicao: Evento de Ciencia da Operacao "
                                "para NF-e Cancelada ou Denegada\r\nChave: ")
        + toolkit::FormatarChaveAcesso(cancelada)
        + QStringLiteral("\r\nA Ciência não é enviada de novo, e a nota não é importada.");
    EXPECT_EQ(caixas(), (QStringList{naoCompra, cienciaRecusada}));
    EXPECT_EQ(cienciasEnviadas(entrada), 0);
    EXPECT_EQ(cienciasEnviadas(cancelada), 1);
    EXPECT_TRUE(eventos.registrados().isEmpty());
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000053"));
    EXPECT_EQ(compras(), QString());
    // Both kept: the summary of the note of entry, and the one whose Ciência SEFAZ refused.
    EXPECT_TRUE(QFileInfo::exists(home.file(kPastaNotas + entrada + QStringLiteral("-resNFe.xml"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(kPastaNotas + cancelada + QStringLiteral("-resNFe.xml"))));

    consultar(2);
    EXPECT_EQ(compras(), kChaveBoa);
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("XML importado com sucesso!")});
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000055"));
    EXPECT_EQ(cienciasEnviadas(kChaveBoa), 1);

    consultar(0);
    EXPECT_EQ(caixas().filter(QStringLiteral("Ciência")), QStringList());
    EXPECT_EQ(caixas().filter(QStringLiteral("tpNF")), QStringList());
    EXPECT_EQ(cienciasEnviadas(cancelada) + cienciasEnviadas(entrada) + cienciasEnviadas(kChaveBoa), 2);
    EXPECT_EQ(compras(), kChaveBoa);
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000055"));
    EXPECT_EQ(dupla.consultasPorNSU(), 3);

    // Typed on the key road, neither is offered a Ciência: the one SEFAZ refused is told so, the
    // note of entry is refused by its summary.
    presenter.clear();
    distribuicao->ConfigurarNFe();
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(cancelada));
    EXPECT_FALSE(distribuicao->ImportarDistribuicaoChave(entrada));
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty());
    EXPECT_EQ(cienciasEnviadas(cancelada) + cienciasEnviadas(entrada), 1);
    ASSERT_EQ(caixas().size(), 2) << caixas().join('\n').toStdString();
    EXPECT_TRUE(caixas().first().startsWith(kCaixa + QStringLiteral("A SEFAZ já recusou a Ciência da Operação desta NF-e "
                                                                    "(código 650)")))
        << caixas().first().toStdString();
    EXPECT_TRUE(caixas().last().startsWith(naoCompra.left(naoCompra.indexOf(QStringLiteral("\r\nNSU")))))
        << caixas().last().toStdString();
}

// A return its customer sends back is listed as a sale would be (the summary carries no purpose):
// its Ciência is sent, its complete document downloaded and refused for what it is, kept where it
// was written, and the last NSU moves past it. A summary whose Ciência the user declines may still
// become a purchase: it holds the last NSU just before it.
TEST_F(DistribuicaoDescartadosTest, DevolucaoRecusadaPassaEResumoRecusadoPeloUsuarioSegura)
{
    const QString devolucao = chaveDaSerie(4), depois = chaveDaSerie(5);
    for (int i = 1; i <= 3; ++i)
        dupla.documento("resEvento_v1.01.xsd", resEvento(chaveDaSerie(100 + i)));
    dupla.resumo(resNFe(devolucao), nota(devolucao, {{"<finNFe>1</finNFe>", "<finNFe>4</finNFe>"}}));
    dupla.resumo(resNFe(depois), nota(depois));

    consultar(4);
    ASSERT_EQ(caixas().size(), 2) << caixas().join('\n').toStdString();
    EXPECT_TRUE(caixas().first().contains(QStringLiteral("é uma nota de DEVOLUÇÃO (finNFe 4)"))) << caixas().first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.file(kPastaNotas + devolucao + QStringLiteral("-nfe.xml"))));
    EXPECT_EQ(compras(), depois);
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000005"));

    // A new summary declined by the user stays owed: the next query brings it again.
    const QString recusada = chaveDaSerie(6);
    dupla.resumo(resNFe(recusada), nota(recusada));
    presenter.clear();
    distribuicao->ConfigurarNFe();
    presenter.answer(false);
    distribuicao->DistrDFePorUltNSU();
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000005"));
    EXPECT_EQ(cienciasEnviadas(recusada), 0);
    consultar(2);
    EXPECT_EQ(compras(), depois + QLatin1Char(' ') + recusada);
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000006"));
}

TEST_F(DistribuicaoDescartadosTest, CienciaRecusadaPelaLojaSeguraONSUAteSerRegistrada)
{
    cienciaRecusadaPelaLojaAteSerRegistrada(true);
}

TEST_F(DistribuicaoDescartadosTest, CienciaRecusadaPelaLojaVoltaPelaChaveAteSerRegistrada)
{
    cienciaRecusadaPelaLojaAteSerRegistrada(false);
}

// A refusal kept by an earlier version as final for a cause of the shop's side (291) does not stop
// the note: typed on the key road, its Ciência is sent again unasked and the note comes in.
TEST_F(DistribuicaoDescartadosTest, RecusaDaLojaGuardadaAntesNaoImpedeANota)
{
    dupla.resumo(resNFe(kChaveBoa), nota(kChaveBoa));
    executar(QStringLiteral("INSERT INTO NFE_CIENCIA_REGISTRADA (CNPJ, CHAVE, CSTAT) VALUES ('09876543000141', :P0, 291)"),
             {kChaveBoa});
    tentar(false, kChaveBoa, 1);
    EXPECT_EQ(compras(), kChaveBoa);
    EXPECT_EQ(cienciasEnviadas(kChaveBoa), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CSTAT FROM NFE_CIENCIA_REGISTRADA")), QStringLiteral("135"));
}

// A summary whose cancellation by its supplier comes in the same answer: no Ciência is asked or
// sent for it, its summary is kept, and the last NSU moves past both to the good note after them.
TEST_F(DistribuicaoDescartadosTest, ResumoComOCancelamentoNaMesmaRespostaNaoRecebeCiencia)
{
    const QString cancelada = chaveDaSerie(3);
    for (int i = 1; i <= 3; ++i)
        dupla.documento("resEvento_v1.01.xsd", resEvento(chaveDaSerie(100 + i)));
    dupla.resumo(resNFe(cancelada), nota(cancelada));
    dupla.documento("resEvento_v1.01.xsd", resEvento(cancelada, "110111"));
    ASSERT_EQ(dupla.resumo(resNFe(kChaveBoa), nota(kChaveBoa)), 6);

    consultar(2); // the good note's Ciência and import
    EXPECT_EQ(cienciasEnviadas(cancelada), 0);
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("XML importado com sucesso!")}) << caixas().join('\n').toStdString();
    EXPECT_EQ(compras(), kChaveBoa);
    EXPECT_EQ(ultimoNSU(), QStringLiteral("000000000000006"));
    EXPECT_TRUE(QFileInfo::exists(home.file(kPastaNotas + cancelada + QStringLiteral("-resNFe.xml"))));
}

} // namespace
} // namespace tolv::test
