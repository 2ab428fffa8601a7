// An NF-e whose signed document may be at SEFAZ (its answer lost, against a SEFAZ that remembers):
// the editor neither changes nor saves it, whether it was opened before or after the send, and
// "F3 | Transmitir" completes it with the document SEFAZ holds, so the books end as the document
// issued. The NF-e list opens it read-only with only "Transmitir".
#include "EmissaoFixture.h"

#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "invoices/nfe/TransmissaoNFe.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "support/SefazQueLembra.h"
#include "support/TextoDeFalhaFiscal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace tolv::test {
namespace {

using R = invoices::TEmissaoNFe::TResultado;

class NFeNaSefazTest : public EmissaoFixture
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        invoices::TEmissaoNFe::RegistrarTransmissao();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFe_PR_H");
    }
    void TearDown() override
    {
        invoices::DefinirTransmissaoNFe({});
        EmissaoFixture::TearDown();
    }
    template <class T>
    static T* filho(QWidget& w, const char* nome)
    {
        T* f = w.findChild<T*>(QLatin1String(nome));
        EXPECT_NE(f, nullptr) << nome;
        return f;
    }
    static void digitar(QWidget* e, const QString& texto)
    {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, texto);
    }
    static void digitarCodigo(masterdata::TIDBEditDialog* edit, const QString& codigo)
    {
        edit->Edit()->setFocus();
        edit->Edit()->clear();
        QTest::keyClicks(edit->Edit(), codigo);
        edit->RunQuickLookup();
        emit edit->Edit()->editingFinished();
    }
    // F3 whose answer is lost: the NF-e stays open with its signed document at SEFAZ.
    void enviarSemResposta()
    {
        lembra->perderRespostas(1);
        presenter.answer(true);
        EXPECT_ANY_THROW(transmitir());
        ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
        ASSERT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("ABERTO|1"));
    }
    // The value of an element of the authorised document SEFAZ holds.
    QString naSefaz(const char* elemento) const
    {
        const QByteArray nfe = lembra->documentos().value(0).nfe;
        return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(elemento)))
            .match(QString::fromUtf8(nfe))
            .captured(1);
    }
    std::unique_ptr<SefazQueLembra> lembra;
};

TEST_F(NFeNaSefazTest, TheEditorNeitherChangesNorSavesItAndF3CompletesIt)
{
    // Opened before the send: its first save after it is refused, and the editor turns read-only.
    invoices::TFrmCadNFe antes;
    ASSERT_TRUE(antes.Abrir(kVenda));
    antes.show();
    ASSERT_FALSE(antes.SomenteLeitura());
    digitarCodigo(antes.edtForma, QStringLiteral("1")); // cash
    ASSERT_TRUE(antes.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(antes.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
    const QString itens = linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 1")).value(0);
    enviarSemResposta();
    const QString total = venda(QStringLiteral("VLR_FRETE, TOTAL_NF"));
    const QString chave = ChaveEmGrupos(lembra->documentos().first().chave);
    const auto recusado = [&] {
        return mostrou(QStringLiteral("A NF-e nº 57 (chave %1) já foi assinada e enviada à SEFAZ").arg(chave))
               && mostrou(QStringLiteral("não pode ser alterada nem gravada"))
               && mostrou(QStringLiteral("Transmita-a (F3 | Transmitir)"));
    };
    digitar(filho<QLineEdit>(antes, "edtFrete"), QStringLiteral("5,00"));
    presenter.clear();
    EXPECT_FALSE(antes.Gravar());
    EXPECT_TRUE(recusado()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(mostrou(QStringLiteral("Nota fiscal salva com sucesso!")));
    EXPECT_TRUE(antes.SomenteLeitura());
    EXPECT_TRUE(filho<QPushButton>(antes, "btnTransmitir")->isEnabled());
    EXPECT_EQ(venda(QStringLiteral("VLR_FRETE, TOTAL_NF")), total);

    // Opened after it: read-only with only "Transmitir"; F2 says why.
    invoices::TFrmCadNFe depois;
    ASSERT_TRUE(depois.Abrir(kVenda));
    depois.show();
    EXPECT_TRUE(depois.SomenteLeitura());
    EXPECT_FALSE(filho<QPushButton>(depois, "btnGravar")->isEnabled());
    EXPECT_TRUE(filho<QPushButton>(depois, "btnTransmitir")->isEnabled());
    ASSERT_TRUE(depois.Proximo1());
    ASSERT_TRUE(depois.Proximo2());
    auto* frete = filho<QLineEdit>(depois, "edtFrete");
    const QString freteAntes = frete->text();
    digitar(frete, QStringLiteral("5,00"));
    EXPECT_EQ(frete->text(), freteAntes);
    presenter.clear();
    QTest::keyClick(&depois, Qt::Key_F2);
    EXPECT_TRUE(recusado()) << textos().join(QLatin1Char('\n')).toStdString();

    // The rules refuse every write of it, whatever the screen lets through.
    invoices::TEdicaoNFe edicao(banco());
    edicao.Carregar(kVenda);
    EXPECT_FALSE(edicao.MotivoSomenteLeitura().isEmpty());
    edicao.Venda().insert(QStringLiteral("VLR_FRETE"), 5.0);
    EXPECT_THROW(edicao.Salvar(), invoices::ENFeNaSefaz);
    EXPECT_THROW(edicao.GravarVenda(), invoices::ENFeNaSefaz);
    EXPECT_THROW(edicao.ExcluirItem(1), invoices::ENFeNaSefaz);
    EXPECT_THROW(edicao.RecalcularTotais(), invoices::ENFeNaSefaz);
    EXPECT_EQ(venda(QStringLiteral("VLR_FRETE, TOTAL_NF")), total);
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 1")).value(0), itens);

    // F3 completes it from the document sent: the books are the document SEFAZ holds.
    presenter.clear();
    presenter.answer(true);
    EXPECT_TRUE(depois.Transmitir()) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(lembra->documentos().size(), 1);
    EXPECT_EQ(lembra->envios(), 1);
    const SefazQueLembra::Documento autorizado = lembra->documentos().first();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO")),
              QStringLiteral("FECHADO|100|%1").arg(autorizado.chave));
    EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), autorizado));
    EXPECT_EQ(venda(QStringLiteral("TOTAL_NF")).toDouble(), naSefaz("vNF").toDouble());
    EXPECT_EQ(venda(QStringLiteral("VLR_FRETE")).toDouble(), naSefaz("vFrete").toDouble());
    EXPECT_EQ(linhasCaixa().size(), 1);

    // Authorised, it is no longer "may be at SEFAZ": nothing reads it as such.
    edicao.Carregar(kVenda);
    EXPECT_TRUE(edicao.MotivoSomenteLeitura().isEmpty());
}

// A refusal discards the signed document: the NF-e is corrected in the editor as before.
TEST_F(NFeNaSefazTest, ARefusedNFeIsEditedAgain)
{
    lembra->decidir(225, "Rejeicao: Falha no Schema XML da NFe");
    presenter.answer(true);
    EXPECT_EQ(transmitir(), R::Rejeitada);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    EXPECT_FALSE(frm.SomenteLeitura());
    EXPECT_TRUE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
    invoices::TEdicaoNFe edicao(banco());
    edicao.Carregar(kVenda);
    EXPECT_TRUE(edicao.MotivoSomenteLeitura().isEmpty());
    EXPECT_NO_THROW(edicao.RecalcularTotais());
}

} // namespace
} // namespace tolv::test
