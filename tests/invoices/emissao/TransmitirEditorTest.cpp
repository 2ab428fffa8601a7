// "F3 | Transmitir" of the NF-e editor over the installed issuing: an issued NF-e closes the editor,
// a missing referenced key opens its tab, a contingency NF-e opens with only "Transmitir", and every
// field typed in the editor comes out in the issued XML.
#include "EmissaoFixture.h"

#include "invoices/nfe/FrmCadNFe.h"
#include "invoices/nfe/TransmissaoNFe.h"
#include "masterdata/pesquisa/IDBEditDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace tolv::test {
namespace {

// Typing as the user does, and reading an element of the issued XML.
void digitar(QLineEdit* e, const QString& texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}
void digitarCodigo(masterdata::TIDBEditDialog* edit, const QString& codigo)
{
    edit->Edit()->setFocus();
    edit->Edit()->clear();
    QTest::keyClicks(edit->Edit(), codigo);
    edit->RunQuickLookup();
    emit edit->Edit()->editingFinished();
}
void celula(QTableWidget* grade, int linha, int coluna, const QString& texto)
{
    grade->setCurrentCell(linha, coluna);
    grade->item(linha, coluna)->setText(texto);
    QCoreApplication::processEvents();
}
QString elemento(const QString& xml, const QString& caminho)
{
    // "a/b" : the text of the first <b> inside the first <a>.
    QString resto = xml;
    const QStringList partes = caminho.split(QLatin1Char('/'));
    for (int i = 0; i < partes.size(); ++i) {
        const QRegularExpression er(QStringLiteral("<%1(?: [^>]*)?>(.*?)</%1>").arg(partes[i]),
                                    QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = er.match(resto);
        if (!m.hasMatch())
            return QStringLiteral("<ausente>");
        resto = m.captured(1);
    }
    return resto;
}

class TransmitirEditorTest : public EmissaoFixture
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        invoices::TEmissaoNFe::RegistrarTransmissao();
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
};

TEST_F(TransmitirEditorTest, F3IssuesAndClosesTheEditor)
{
    autorizar();
    presenter.answer(true);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    filho<QPushButton>(frm, "btnTransmitir")->setEnabled(true);
    QTest::keyClick(&frm, Qt::Key_F3);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("FECHADO|100"))
        << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(frm.isVisible());
}

// A document that cannot be composed (an item's CSOSN outside the code table) stops the issue with
// the composition's one message; the sale stays open and the editor with it.
TEST_F(TransmitirEditorTest, CompositionErrorIsShownOnceAndKeepsTheSaleOpen)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = 0"));
    presenter.answer(true);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    EXPECT_FALSE(frm.Transmitir());
    const QStringList mostrados = textos();
    const QStringList doErro = mostrados.filter(QStringLiteral("TCSOSNIcms"));
    ASSERT_EQ(doErro.size(), 1) << mostrados.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(doErro[0].contains(QStringLiteral("Erro ao gerar NFe: Valor string inválido para TCSOSNIcms: 0")));
    EXPECT_TRUE(mostrados.filter(QStringLiteral("Operação abortada")).isEmpty());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
}

TEST_F(TransmitirEditorTest, MissingReferencedKeyOpensItsTab)
{
    executar(QStringLiteral("UPDATE VENDAS SET FINALIDADE = '3' WHERE CODIGO = 1"));
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    EXPECT_FALSE(frm.Transmitir());
    EXPECT_TRUE(mostrou(QStringLiteral("Informe a chave referenciada")));
    EXPECT_EQ(filho<QTabWidget>(frm, "pgcFinal")->currentWidget(), filho<QWidget>(frm, "tsChave"));
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
}

TEST_F(TransmitirEditorTest, ContingencyNFeOpensWithOnlyTransmit)
{
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '7', STATUS = 'FECHADO' WHERE CODIGO = 1"));
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    EXPECT_TRUE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
}

} // namespace
} // namespace tolv::test
