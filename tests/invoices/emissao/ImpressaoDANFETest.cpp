// Every DANFE of an NF-e reads the same: printed after SEFAZ's normal answer, after the issue was
// completed by the query of a document whose answer was lost, and reprinted from the NF-e list,
// each PDF read back with pdftotext. The company writes its state registration with the state's
// mask and its city with an accent, as its register holds them.
#include "EmissaoFixture.h"

#include "invoices/lista/FrmNotaFiscal.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "platform/report/Output.h"
#include "platform/report/Printing.h"
#include "support/PdfTools.h"
#include "support/SefazQueLembra.h"

#include <QTemporaryDir>

namespace tolv::test {
namespace {

using R = invoices::TEmissaoNFe::TResultado;
using report::test::Word;

class ImpressaoDANFETest : public EmissaoFixture
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFe_PR_H");
        ie = toolkit::FormatarIE(valor(QStringLiteral("SELECT INSC_ESTADUAL FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
                                 QStringLiteral("PR"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET INSC_ESTADUAL = :P0, END_CIDADE = 'São José dos Pinhais', "
                                "END_IDCIDADE = 4125506 WHERE EMPRESA = 1"),
                 {ie});
        empresa();
        dm->FiscalNFeDANFeRL1().MostraPreview = false;
        ASSERT_TRUE(pasta.isValid());
    }

    // The pages of every print made while `acao` runs, each as a PDF's words.
    QList<QList<Word>> impressos(const std::function<void()>& acao)
    {
        QList<QList<Word>> paginas;
        report::ScopedPrinterHook gancho([&](const report::Document& documento, const report::PrintOptions&) {
            const QString pdf = pasta.filePath(QStringLiteral("danfe%1.pdf").arg(++contador));
            report::writePdf(documento, pdf);
            paginas << report::test::pdfWords(pdf);
        });
        acao();
        return paginas;
    }

    R emitir(int aVenda)
    {
        presenter.answer(true);
        invoices::TEmissaoNFe emissao(banco(), *dm);
        return emissao.Transmitir(aVenda);
    }

    // The emitter's block of page 1: its frame left of the title box ("DANFE" down to "SÉRIE")
    // above "NATUREZA DE OPERAÇÃO", and the row of its state registrations and CNPJ under that one.
    static QStringList blocoEmitente(const QList<Word>& palavras)
    {
        const Word* serie = report::test::findWord(palavras, QStringLiteral("SÉRIE"), 1);
        const Word* natureza = report::test::findWord(palavras, QStringLiteral("NATUREZA"), 1);
        const Word* destinatario = report::test::findWord(palavras, QStringLiteral("DESTINATÁRIO"), 1);
        EXPECT_TRUE(serie && natureza && destinatario);
        if (!serie || !natureza || !destinatario)
            return {};
        const Word* inscricao = nullptr;
        for (const Word& w : palavras)
            if (!inscricao && w.page == 1 && w.text == QStringLiteral("INSCRIÇÃO") && w.yMin > natureza->yMax)
                inscricao = &w;
        EXPECT_NE(inscricao, nullptr);
        QStringList bloco;
        for (const Word& w : palavras) {
            const bool quadro = w.yMax <= natureza->yMin && w.xMax < serie->xMin;
            const bool inscricoes = inscricao && w.yMin >= inscricao->yMin - 1 && w.yMax <= destinatario->yMin;
            if (w.page == 1 && (quadro || inscricoes))
                bloco << w.text;
        }
        return bloco;
    }

    static QString pagina1(const QList<Word>& palavras) { return report::test::pageText(palavras, 1); }

    std::unique_ptr<SefazQueLembra> lembra;
    QString ie;
    QTemporaryDir pasta;
    int contador = 0;
};

TEST_F(ImpressaoDANFETest, ANormalAnswerACompletionAndTheListsReprintReadTheSame)
{
    // Sale 1 authorised at once.
    const auto normal = impressos([&] { ASSERT_EQ(emitir(kVenda), R::Autorizada) << textos().join('\n').toStdString(); });
    ASSERT_EQ(normal.size(), 1) << textos().join('\n').toStdString();

    // Sale 2: its answer lost, then the issue completed by the query of the kept document.
    criarVenda({{"NUMERO_NOTAFISCAL", kNumero + 1}, {"NFE_CNF", kCNF + 1}}, 2);
    item(1, 1, 1, 100, 2);
    item(2, 2, 2, 25, 2);
    lembra->perderRespostas(1);
    EXPECT_ANY_THROW(emitir(2));
    const auto completada = impressos([&] { ASSERT_EQ(emitir(2), R::Autorizada) << textos().join('\n').toStdString(); });
    ASSERT_EQ(completada.size(), 1) << textos().join('\n').toStdString();
    EXPECT_EQ(lembra->envios(), 2);

    // Both reprinted from the list.
    auto lista = std::make_unique<invoices::TFrmNotaFiscal>();
    lista->show();
    lista->SelecionarAba(invoices::TAbaNFe::Transmitida);
    QMap<int, QList<QList<Word>>> reimpressos;
    for (int linha = 0; linha < lista->Linhas().size(); ++linha) {
        lista->SelecionarLinha(linha);
        const int codigo = lista->LinhaAtual()->Codigo;
        reimpressos[codigo] = impressos([&] { lista->btnImprimirClick(); });
    }
    ASSERT_EQ(reimpressos.keys(), (QList<int>{kVenda, 2})) << textos().join('\n').toStdString();
    ASSERT_EQ(reimpressos[kVenda].size(), 1);
    ASSERT_EQ(reimpressos[2].size(), 1);

    // The emitter as the register holds it, alike on every road.
    const QStringList emitente = blocoEmitente(normal.first());
    const QString texto = emitente.join(QLatin1Char(' '));
    EXPECT_TRUE(texto.contains(QStringLiteral("São José dos Pinhais"))) << texto.toStdString();
    EXPECT_TRUE(emitente.contains(ie)) << ie.toStdString() << " / " << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("LOJA TESTE LTDA"))) << texto.toStdString();
    EXPECT_EQ(blocoEmitente(completada.first()), emitente);
    EXPECT_EQ(blocoEmitente(reimpressos[kVenda].first()), emitente);
    EXPECT_EQ(blocoEmitente(reimpressos[2].first()), emitente);
    // Each NF-e's reprint is its issue's page, word for word.
    EXPECT_EQ(pagina1(reimpressos[kVenda].first()), pagina1(normal.first()));
    EXPECT_EQ(pagina1(reimpressos[2].first()), pagina1(completada.first()));
}

} // namespace
} // namespace tolv::test
