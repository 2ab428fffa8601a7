// The withdrawal and supply vouchers: their text against reference files, and the printer they go
// to.
#include "app/impressao/FrmVisualizarImpressao.h"
#include "app/impressao/ImpressaoComprovante.h"
#include "ImpressaoTestSupport.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using tolv::app::TDadosComprovante;
using tolv::app::TFrmVisualizarImpressao;
using tolv::app::TImpressaoComprovante;
using tolv::app::TPosPrinterModelo;
using tolv::app::TTipoComprovante;
using tolv::core::Currency;

namespace {

const QString kRazao = QStringLiteral("Mercado Bom Preço Ltda");
const QString kCnpj = QStringLiteral("12.345.678/0001-95");
// The moment of printing, passed in so that the text is repeatable. It is later than the 14:05:42
// of the operation in dados, which keeps the two times apart on the voucher.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(14, 6, 30));

// A missing reference gives a text with its name, so the comparison fails and says which file was
// sought.
QString referencia(const QString& nome)
{
    QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/impressao/") + nome);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<sem arquivo %1>").arg(nome);
}

TDadosComprovante dados(const QString& origem, const QString& destino, const QString& motivo)
{
    // The values are matched to the fields by position: number, moment, cash desk number,
    // operator, amount, origin, destination and reason. A change in the order of the fields has to
    // be followed here.
    return {12, QDateTime(QDate(2025, 3, 10), QTime(14, 5, 42)), 3, QStringLiteral("MARIA"), Currency(150),
            origem, destino, motivo};
}

// The company document is a parameter with a default, so that one test can pass a blank one. The
// line break at the end is the one the reference files have.
QString texto(TTipoComprovante tipo, const TDadosComprovante& d, const QString& cnpj = kCnpj)
{
    return TImpressaoComprovante::Montar(tipo, d, kRazao, cnpj, kAgora).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST(ImpressaoComprovante, WithdrawalWithoutReasonMatchesReference)
{
    // Two blanks, not an empty string: a reason made of blanks has to count as none.
    const QString t = texto(TTipoComprovante::Sangria, dados("CAIXA 7", "COFRE", "  "));
    EXPECT_EQ(t, referencia("sangria_sem_motivo.txt"));
    // Says directly what the reference implies, so that a wrongly renewed file would not hide a
    // reason block.
    EXPECT_FALSE(t.contains("Motivo:"));
    for (const QString& linha : t.split('\n'))
        EXPECT_LE(linha.size(), TImpressaoComprovante::Colunas) << linha.toStdString();
}

TEST(ImpressaoComprovante, SupplyWithReasonMatchesReference)
{
    EXPECT_EQ(texto(TTipoComprovante::Suprimento, dados("COFRE", "CAIXA 7", "Troco para o turno da tarde")),
              referencia("suprimento_com_motivo.txt"));
}

TEST(ImpressaoComprovante, ReasonBlockAppearsOnceWithItsSeparator)
{
    // The two vouchers differ only in their reason, so any difference in their lines belongs to
    // the reason block.
    const QStringList sem = TImpressaoComprovante::Montar(TTipoComprovante::Sangria, dados("CAIXA 7", "COFRE", ""),
                                                          kRazao, kCnpj, kAgora);
    const QStringList com = TImpressaoComprovante::Montar(
        TTipoComprovante::Sangria, dados("CAIXA 7", "COFRE", "Pagamento do fornecedor"), kRazao, kCnpj, kAgora);
    EXPECT_EQ(com.count("Motivo:"), 1);
    EXPECT_EQ(com.count("Pagamento do fornecedor"), 1);
    // The count compares whole lines, so only full separators of 48 dashes are counted. The block
    // brings exactly one of its own.
    EXPECT_EQ(com.count(QString(48, '-')), sem.count(QString(48, '-')) + 1);
    // The heading, the reason and the separator make three of the five lines; the other two are
    // not checked here.
    EXPECT_EQ(com.size(), sem.size() + 5);
}

TEST(ImpressaoComprovante, NoCnpjLineForACompanyWithoutOne)
{
    // A single blank stands for a company without the document. The whole line must go, label
    // included.
    const QString t = texto(TTipoComprovante::Sangria, dados("CAIXA 7", "COFRE", ""), QStringLiteral(" "));
    EXPECT_FALSE(t.contains("CNPJ"));
}

class ImpressaoComprovanteTerminal : public tolv::test::ImpressaoFixture
{
protected:
    // Answers the voucher preview by recording it and pressing F2.
    void responderComF2()
    {
        // To be called before the voucher is printed, because the preview opens inside that call.
        // The title, model and port are copied to the fields below, since the window cannot be
        // counted on once the call returns.
        presenter.answerDialog([this](QDialog& d) {
            auto& janela = dynamic_cast<TFrmVisualizarImpressao&>(d);
            titulo = janela.FTitulo;
            modelo = janela.FModeloPosPrinter;
            portaJanela = janela.FPortaPosPrinter;
            QTest::keyClick(janela.MemoTexto, Qt::Key_F2);
            return int(QDialog::Accepted);
        });
    }

    QString titulo, portaJanela;
    // Starts with a model that no test here expects, so a handler that never ran is noticed.
    TPosPrinterModelo modelo = TPosPrinterModelo::ppExterno;
};

TEST_F(ImpressaoComprovanteTerminal, VoucherPrintsOnTheTerminalsPrinter)
{
    responderComF2();
    TImpressaoComprovante::ImprimirSangria(12, QDateTime(QDate(2025, 3, 10), QTime(14, 5)), 3, "MARIA", Currency(150),
                                           "CAIXA 7", "COFRE", "");
    EXPECT_EQ(titulo, "Comprovante de Sangria");
    EXPECT_EQ(portaJanela, porta());
    EXPECT_EQ(modelo, TPosPrinterModelo::ppEscPosEpson);
    const QByteArray bytes = bytesDaPorta();
    // The length is given explicitly, 3 + 2 + 3 + 3 = 11 bytes. Only the opening commands are
    // compared; the texts are looked for separately below.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1B\x74\x10\x1B\x40\x1B\x74\x10\x1B\x4D\x01", 11)));
    EXPECT_TRUE(bytes.contains("COMPROVANTE DE SANGRIA"));
    // The ç is expected as the single byte E7.
    EXPECT_TRUE(bytes.contains("Mercado Bom Pre\xE7o Ltda"));
    EXPECT_TRUE(bytes.contains("Origem: CAIXA 7"));
    EXPECT_TRUE(avisos().contains("Sucesso|Impressão enviada com sucesso!")) << avisos().join('\n').toStdString();

    // Drops the notices of the first voucher; the answer is then prepared again for the second
    // preview.
    presenter.clear();
    responderComF2();
    TImpressaoComprovante::ImprimirSuprimento(13, QDateTime(QDate(2025, 3, 10), QTime(15, 0)), 3, "MARIA", Currency(50),
                                              "COFRE", "CAIXA 7", "Troco");
    EXPECT_EQ(titulo, "Comprovante de Suprimento");
    // The bytes of the first voucher were not removed, so the check looks for a text that belongs
    // to the supply alone.
    EXPECT_TRUE(bytesDaPorta().contains("VALOR DO SUPRIMENTO"));
}

class ImpressaoComprovanteSemImpressora : public ImpressaoComprovanteTerminal
{
protected:
    void configurarEmpresa() override
    {
        // Has to be set before the method of the base class runs, which uses it to configure the
        // terminal.
        portaTerminal = QStringLiteral("");
        ImpressaoComprovanteTerminal::configurarEmpresa();
    }
};

TEST_F(ImpressaoComprovanteSemImpressora, TerminalWithoutPrinterFallsBackToTheStandardOne)
{
    presenter.answerDialog([this](QDialog& d) {
        auto& janela = dynamic_cast<TFrmVisualizarImpressao&>(d);
        modelo = janela.FModeloPosPrinter;
        portaJanela = janela.FPortaPosPrinter;
        // The preview is closed without pressing F2, because its port is now the name of a real
        // printer and not the file of the test.
        return int(QDialog::Rejected);
    });
    TImpressaoComprovante::ImprimirSangria(1, QDateTime::currentDateTime(), 3, "MARIA", Currency(10), "CAIXA 7", "COFRE",
                                           "");
    // The same port and model that a new receipt window has by default.
    EXPECT_EQ(portaJanela, "RAW:EPSON TM-T20 Receipt");
    EXPECT_EQ(modelo, TPosPrinterModelo::ppEscPosEpson);
}

} // namespace
