// The table of the states' internal ICMS rates and poverty funds: seeded for every state, read on
// its screen, corrected one state at a time, a rate out of range refused in words.
#include "invoices/NotasFixture.h"

#include "invoices/ncm/FrmICMSUF.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tolv;
using invoices::TFrmICMSUF;

namespace {

// Drives the rates form through its widgets and checks each result in the CAD_ICMS_UF table.
// Moving QryEstados to a state refills the label and both edits, and btnGravar writes the edits
// back to that current row. The test's steps share one form and one database, so their order
// matters: the refusals run while SP still has its seeded 18 and 0, and the accepted save comes
// last.
class FrmICMSUFTest : public test::NotasFixture {};

TEST_F(FrmICMSUFTest, LeECorrigeUmEstadoPorVez)
{
    // A new database holds all the states, each with a rate.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_ICMS_UF WHERE ALIQ_ICMS > 0")), QStringLiteral("27"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT UF, ALIQ_ICMS, ALIQ_FCP FROM CAD_ICMS_UF WHERE UF IN ('BA', 'MG', 'RJ', 'SP') ORDER BY UF")),
              (QStringList{"BA|20.5|2", "MG|18|0", "RJ|20|2", "SP|18|0"}));

    TFrmICMSUF frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("ICMS por UF"));
    ASSERT_EQ(frm.QryEstados.rowCount(), 27);
    // AC comes first alphabetically, so the form opens on the first state with its label already
    // filled.
    EXPECT_EQ(frm.lblUF->text(), QStringLiteral("AC"));
    ASSERT_TRUE(frm.QryEstados.locate(QStringLiteral("UF"), QStringLiteral("BA")));
    EXPECT_EQ(frm.edtAliquota->text(), QStringLiteral("20,50"));
    EXPECT_EQ(frm.edtFCP->text(), QStringLiteral("2,00"));

    // SP stays the current row from here on; the loop and the final save never locate it again.
    ASSERT_TRUE(frm.QryEstados.locate(QStringLiteral("UF"), QStringLiteral("SP")));
    const struct
    {
        const char* aliquota;
        const char* fcp;
        const char* mensagem;
    } recusas[] = {
        {"0", "0", "A alíquota interna do ICMS de SP deve ser maior que zero e menor que 100%."},
        {"100", "0", "A alíquota interna do ICMS de SP deve ser maior que zero e menor que 100%."},
        {"18", "-1", "O FCP de SP deve ser de zero a menos de 100%."},
        {"dezoito", "0", "Alíquota interna (%) de SP: \"dezoito\" não é um número. Digite o percentual, por exemplo 18 ou 20,5."},
        {"18", "abc", "FCP (%) de SP: \"abc\" não é um número. Digite o percentual, por exemplo 18 ou 20,5."},
    };
    // Both limits are exclusive for the internal rate (0 and 100 are refused), while an FCP of 0
    // is accepted and -1 is not.
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.aliquota);
        // Drops the previous round's messages, so the count of one below belongs to this click
        // alone.
        presenter.clear();
        frm.edtAliquota->setText(QString::fromUtf8(r.aliquota));
        frm.edtFCP->setText(QString::fromUtf8(r.fcp));
        frm.btnGravar->click();
        const QStringList mostradas = avisos();
        ASSERT_EQ(mostradas.size(), 1) << mostradas.join('\n').toStdString();
        EXPECT_TRUE(mostradas.first().endsWith(QString::fromUtf8(r.mensagem))) << mostradas.first().toStdString();
        EXPECT_EQ(linhas(QStringLiteral("SELECT ALIQ_ICMS, ALIQ_FCP FROM CAD_ICMS_UF WHERE UF = 'SP'")), QStringList{"18|0"});
    }

    // A decimal comma is typed, 18.5 is stored, and the edit then shows two decimals, 18,50.
    frm.edtAliquota->setText(QStringLiteral("18,5"));
    frm.edtFCP->setText(QStringLiteral("1"));
    frm.btnGravar->click();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ALIQ_ICMS, ALIQ_FCP FROM CAD_ICMS_UF WHERE UF = 'SP'")), QStringList{"18.5|1"});
    // Saving must keep SP current, not jump back to AC.
    EXPECT_EQ(frm.lblUF->text(), QStringLiteral("SP"));
    EXPECT_EQ(frm.edtAliquota->text(), QStringLiteral("18,50"));
    // Only that state changed.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ALIQ_ICMS, ALIQ_FCP FROM CAD_ICMS_UF WHERE UF = 'MG'")), QStringList{"18|0"});
}

} // namespace
