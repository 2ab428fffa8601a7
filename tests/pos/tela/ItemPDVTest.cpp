// Item entry on the sale screen driven by its keys, offscreen: the product field's quantity,
// price and live search, F4, F11 and Shift+D through their dialogs, the weight dialog of a scale
// product, "/" on a scale played by the test, and a scale set up without port keeping the screen
// closed.
#include "pos/tela/TelaPDVFixture.h"

#include "app/principal/RegistroTelas.h"

#include "platform/ui/DataSet.h"
#include "pos/dialogos/DialogosItem.h"
#include "pos/dialogos/FrmPesqProdutoAvancado.h"
#include "pos/tela/FrmPDV.h"
#include "support/BalancaFalsa.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace tolv::test {
namespace {

class ItemPDVTest : public TelaPDVFixture
{
protected:
    QString texto(const char* nome) const
    {
        if (auto* e = tela->findChild<QLineEdit*>(QLatin1String(nome)))
            return e->text();
        return tela->findChild<QLabel*>(QLatin1String(nome))->text();
    }

    // The next dialog of type D gets the text typed into its field and then the key.
    template <typename D>
    void responder(QLineEdit* D::*campoDialogo, const QString& digitado, int key = Qt::Key_Return)
    {
        presenter.answerDialog([=](QDialog& d) {
            auto& dialogo = dynamic_cast<D&>(d);
            QTest::keyClicks(dialogo.*campoDialogo, digitado);
            QTest::keyClick(dialogo.*campoDialogo, Qt::Key(key));
            return dialogo.result();
        });
    }
};

TEST_F(ItemPDVTest, ProductFieldTakesQuantityAndPriceBeforeTheCode)
{
    abrir();
    digitar(QStringLiteral("3"));
    tecla(Qt::Key_Asterisk);
    EXPECT_EQ(texto("EditQtde"), QStringLiteral("3"));
    EXPECT_EQ(campo()->text(), QString());
    digitar(QStringLiteral("PA"));
    EXPECT_EQ(texto("lblQtde"), QStringLiteral("3")) << "the box keeps the quantity the item will take";
    campo()->clear();
    vender(QStringLiteral("PAO"));

    digitar(QStringLiteral("1234567"));
    tecla(Qt::Key_Asterisk);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("ATENÇÃO|Quantidade inválida.")});
    tecla(Qt::Key_Minus);
    EXPECT_EQ(campo()->text(), QString());

    digitar(QStringLiteral("9,90"));
    tecla(Qt::Key_Plus);
    EXPECT_EQ(texto("EditValorVenda"), QStringLiteral("9,90"));
    vender(QStringLiteral("PAO"));
    vender(QStringLiteral("PAO"));

    EXPECT_EQ(itens(codigo), (QStringList{"1|PAO|3|0.5", "2|PAO|1|9.9", "3|PAO|1|0.5"}));
    EXPECT_EQ(texto("lblValorTotal"), QStringLiteral("R$ 11,90"));
    EXPECT_EQ(texto("EditQtde"), QStringLiteral("1"));
    EXPECT_EQ(texto("EditValorVenda"), QString());
}

// What is no quantity before "*" is told and cleared, and the next item takes one; a code the
// search finds nothing for is told and adds nothing.
TEST_F(ItemPDVTest, NoQuantityAndNoProductAreToldAndNothingIsAddedSilently)
{
    abrir();
    for (const char* digitado : {"0", "X", "0,0", "1234567"}) {
        SCOPED_TRACE(digitado);
        presenter.clear();
        digitar(QLatin1String(digitado));
        tecla(Qt::Key_Asterisk);
        EXPECT_EQ(avisos(), QStringList{QStringLiteral("ATENÇÃO|Quantidade inválida.")});
        EXPECT_EQ(campo()->text(), QString());
        EXPECT_EQ(texto("EditQtde"), QStringLiteral("1"));
    }
    EXPECT_TRUE(pos::TVendaPDV::QuantidadeInvalida(QStringLiteral("-1")));
    EXPECT_FALSE(pos::TVendaPDV::QuantidadeInvalida(QStringLiteral("1,5")));

    presenter.clear();
    vender(QStringLiteral("7890000000000"));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Produto \"7890000000000\" informado não existe.")});
    EXPECT_TRUE(itens(codigo).isEmpty());
    EXPECT_EQ(campo()->text(), QString());
}

// A name typed with Shift while a sale is open starts with its letter: Shift+A and Shift+G reach
// neither the shift's closing nor the drawer.
TEST_F(ItemPDVTest, ShiftAAndGAreTextWhileASaleIsOpen)
{
    app::RegistroTelas().Limpar(); // a command that ran would say its screen is missing
    abrir();
    presenter.clear();
    tecla(Qt::Key_A, Qt::ShiftModifier);
    tecla(Qt::Key_G, Qt::ShiftModifier);
    EXPECT_EQ(campo()->text(), QStringLiteral("AG"));
    EXPECT_TRUE(presenter.shown().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
}

// A scanned EAN-13 keeps the quantity typed with "*" for it; the next code, and a code scanned
// after "-" dropped the typed quantity, sell one.
TEST_F(ItemPDVTest, AScannedCodeTakesTheQuantityTypedForItAndOnlyThatOne)
{
    struct Caso
    {
        QString digitada; // typed and then "*" before the code; empty: none
        bool menos;       // "-" pressed after it
        QString quantidade;
    };
    const QList<Caso> casos = {{QStringLiteral("2"), false, QStringLiteral("2")},
                               {QString(), false, QStringLiteral("1")},
                               {QStringLiteral("3"), false, QStringLiteral("3")},
                               {QStringLiteral("4"), true, QStringLiteral("1")}};
    abrir();
    QStringList esperados;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.digitada.toStdString());
        if (!caso.digitada.isEmpty()) {
            digitar(caso.digitada);
            tecla(Qt::Key_Asterisk);
        }
        if (caso.menos)
            tecla(Qt::Key_Minus);
        digitar(QStringLiteral("7891000100103"));
        EXPECT_EQ(texto("EditQtde"), caso.quantidade);
        EXPECT_EQ(texto("lblQtde"), caso.quantidade);
        tecla(Qt::Key_Return);
        esperados << QStringLiteral("%1|CAFE|%2|100").arg(esperados.size() + 1).arg(caso.quantidade);
    }
    EXPECT_EQ(itens(codigo), esperados);
    EXPECT_EQ(saldo(300), QStringLiteral("13"));
}

// A reference typed with Shift stays text: Shift+A, C, D, I, L and R are text in the product field
// while the cashier types there, the first letter of a description included; with Ctrl beside
// Shift they are the commands.
TEST_F(ItemPDVTest, ShiftLettersAreTextWhileTypingAndCommandsWithCtrl)
{
    app::RegistroTelas().Limpar(); // a command that ran would say its screen is missing
    abrir();
    vender(QStringLiteral("PAO")); // Shift+D has an item to discount
    presenter.clear();
    digitar(QStringLiteral("X"));
    for (const int letra : {Qt::Key_A, Qt::Key_C, Qt::Key_D, Qt::Key_I, Qt::Key_L, Qt::Key_R})
        tecla(letra, Qt::ShiftModifier);
    EXPECT_EQ(campo()->text(), QStringLiteral("XACDILR"));
    EXPECT_TRUE(presenter.shown().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();

    // "Doce" typed in the empty field with its capital: every letter is the description's
    campo()->clear();
    tecla(Qt::Key_D, Qt::ShiftModifier);
    digitar(QStringLiteral("oce"));
    EXPECT_EQ(campo()->text(), QStringLiteral("DOCE"));
    for (const int letra : {Qt::Key_C, Qt::Key_I, Qt::Key_L, Qt::Key_R}) {
        campo()->clear();
        tecla(letra, Qt::ShiftModifier);
        EXPECT_EQ(campo()->text(), QString(QChar(letra)));
    }
    EXPECT_TRUE(presenter.shown().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();

    campo()->clear();
    tecla(Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(campo()->text(), QString());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Tela não disponível: TFrmContaReceber.")});
}

// "-" before a quantity ("-1*") is no sign: it clears what was typed, says so, and the quantity that
// follows is the one sold.
TEST_F(ItemPDVTest, AMinusBeforeAQuantityIsToldItIsNoSign)
{
    abrir();
    presenter.clear();
    tecla(Qt::Key_Minus);
    EXPECT_EQ(texto("lbStatus"),
              QStringLiteral("Quantidade e preço são sempre positivos: o \"-\" apenas limpa o que foi digitado."));
    digitar(QStringLiteral("1"));
    tecla(Qt::Key_Asterisk);
    EXPECT_EQ(texto("EditQtde"), QStringLiteral("1"));
    // with something typed "-" only clears it
    digitar(QStringLiteral("3"));
    tecla(Qt::Key_Asterisk);
    tecla(Qt::Key_Minus);
    EXPECT_EQ(texto("EditQtde"), QStringLiteral("1"));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ItemPDVTest, LiveSearchListsOnlyProductsInStockWhenNegativeStockIsRefused)
{
    estoqueNegativo(false);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 0 WHERE CODIGO = 300"));
    abrir();
    auto* grade = tela->findChild<QWidget*>(QStringLiteral("DBGridBuscaP"));
    EXPECT_FALSE(grade->isVisible());
    digitar(QStringLiteral("CAF"));
    EXPECT_TRUE(grade->isVisible());
    EXPECT_TRUE(tela->Modulo().QryPesqProd().isEmpty());
    tecla(Qt::Key_Return);
    EXPECT_EQ(movimentos(), 0);
    EXPECT_TRUE(itens(codigo).isEmpty());

    digitar(QStringLiteral("P"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|PAO|1|0.5")});
    EXPECT_FALSE(grade->isVisible()) << "the field is cleared";
}

TEST_F(ItemPDVTest, F4F11AndShiftDWorkOnTheItemsThroughTheirDialogs)
{
    abrir();
    for (const char* ref : {"CAFE", "PAO", "CAFE"})
        vender(QLatin1String(ref));
    ASSERT_EQ(itens(codigo).size(), 3);

    responder(&pos::TFrmExcluirItem::EditNumItem, QStringLiteral("2"));
    tecla(Qt::Key_F4);
    EXPECT_EQ(itens(codigo), (QStringList{"1|CAFE|1|100", "2|CAFE|1|100"}));
    EXPECT_EQ(saldo(200), QStringLiteral("10"));

    responder(&pos::TFrmRemoveProduto::EdtProduto, QStringLiteral("7891000100103"));
    tecla(Qt::Key_F11);
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|CAFE|1|100")});
    EXPECT_EQ(saldo(300), QStringLiteral("19"));

    responder(&pos::TFrmDescontoVenda::EditDesconto, QStringLiteral("10"), Qt::Key_F5);
    tecla(Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_DESCONTO, VLR_TOTAL, BASE_ICMS FROM VENDAS_ITENS WHERE CODIGO = :P0"),
                     {codigo}),
              QStringList{QStringLiteral("10|90|90")});
    EXPECT_EQ(texto("lblValorTotal"), QStringLiteral("R$ 90,00"));
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    for (const QString& mostrado : avisos())
        EXPECT_FALSE(mostrado.startsWith(QStringLiteral("Erro"))) << mostrado.toStdString();
}

TEST_F(ItemPDVTest, ScaleProductOpensTheWeightDialogAndSlashReadsTheScale)
{
    BalancaFalsa balanca;
    ASSERT_FALSE(balanca.Porta().isEmpty());
    escreverBalanca(QStringLiteral("balToledo"), balanca.Porta());
    abrir();
    responder(&pos::TFrmInformarPesoManual::EditPeso, QString(), Qt::Key_Escape);
    vender(QStringLiteral("QUEIJO"));
    EXPECT_TRUE(itens(codigo).isEmpty());
    EXPECT_EQ(movimentos(), 0);

    responder(&pos::TFrmInformarPesoManual::EditPeso, QStringLiteral("1x,000"));
    vender(QStringLiteral("QUEIJO"));
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|QUEIJO|1|9.99")}) << "letters are dropped";

    balanca.Responder(BalancaFalsa::Quadro("01250"));
    tecla(Qt::Key_Slash);
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|QUEIJO|1.25|9.99")});
    EXPECT_EQ(saldo(100), QStringLiteral("48.75"));
    EXPECT_EQ(texto("lblQtde"), QStringLiteral("1,250"));
    EXPECT_TRUE(balanca.PortaFechada());
}

// The items grid shows what each item was sold at: a weight to the gram (1,250 kg), a scale label's
// quantity of ten-thousandths whole, a price of three decimals with them, and the item's total.
TEST_F(ItemPDVTest, TheGridShowsWeightsAndPricesWithTheirDecimals)
{
    escreverBalanca(QStringLiteral("balNenhum"), QStringLiteral("COM1"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 19.90 WHERE CODIGO = 100"));
    abrir();
    vender(QStringLiteral("2010000012499")); // label of 12,49 at 19,90/kg
    digitar(QStringLiteral("3,456"));
    tecla(Qt::Key_Plus);
    digitar(QStringLiteral("3"));
    tecla(Qt::Key_Asterisk);
    vender(QStringLiteral("PAO"));
    vender(QStringLiteral("2010000010006")); // label of 10,00 at 19,90/kg

    QAbstractItemModel* grade = tela->findChild<QAbstractItemView*>(QStringLiteral("JvDBGrid1"))->model();
    QStringList linhasGrade;
    for (int linha = 0; linha < grade->rowCount(); ++linha)
        linhasGrade << QStringLiteral("%1 x %2 = %3")
                           .arg(grade->index(linha, 3).data().toString(), grade->index(linha, 5).data().toString(),
                                grade->index(linha, 6).data().toString());
    EXPECT_EQ(linhasGrade, (QStringList{"0,6276 x 19,90 = 12,49", "3,00 x 3,456 = 10,37", "0,5025 x 19,90 = 10,00"}));
}

TEST_F(ItemPDVTest, ScaleWithoutPortKeepsTheScreenClosed)
{
    escreverBalanca(QStringLiteral("balToledo"), QString());
    tela = std::make_unique<pos::TFrmPDV>();
    tela->show();
    QApplication::processEvents();
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Balança|Porta de conexão a balança não foi configurada!")});
}

TEST_F(ItemPDVTest, F8PutsTheChosenDescriptionInTheField)
{
    inserir(QStringLiteral("CAD_PRODUTOS_CODBARRAS"), {{"ID", 2}, {"ID_PRODUTO", 300}, {"COD_BARRAS", "7891000100110"}});
    abrir();
    presenter.answerDialog([](QDialog& d) {
        auto& busca = dynamic_cast<pos::TFrmPesqProdutoAvancado&>(d);
        QTest::keyClicks(busca.edtBarra, QStringLiteral("7891000100110' OR '1'='1"));
        EXPECT_TRUE(busca.Produtos().isEmpty()) << "the barcode is a value, not SQL";
        busca.edtBarra->clear();
        QTest::keyClicks(busca.edtBarra, QStringLiteral("7891000100110"));
        EXPECT_EQ(busca.Produtos().rowCount(), 1);
        QTest::keyClick(busca.edtBarra, Qt::Key_Return);
        return busca.result();
    });
    tecla(Qt::Key_F8);
    EXPECT_EQ(campo()->text(), QStringLiteral("Café torrado 500g"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|CAFE|1|100")});
}

} // namespace
} // namespace tolv::test
