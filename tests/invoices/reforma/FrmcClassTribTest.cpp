// The classification lookup: the whole table at the start, the search by code and by description.
#include "invoices/NotasFixture.h"

#include "invoices/reforma/FrmcClassTrib.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace tolv;
using invoices::TFrmcClassTrib;

namespace {

// Drives the lookup form as a user would: it shows the form, types into the search box with
// simulated keys, and reads the rows of the form's own query after each change. The helper
// collects the codes in row order, so a failed match can print all that was found. The code search
// must work without touching a radio button, while the description search needs its button clicked
// first.
class FrmcClassTribTest : public test::NotasFixture {};

QStringList codigos(const TFrmcClassTrib& frm)
{
    QStringList lista;
    for (int i = 0; i < frm.QryClassificacao.rowCount(); ++i)
        lista << frm.QryClassificacao.value(i, frm.QryClassificacao.fieldIndex("CCLASSTRIB")).toString();
    return lista;
}

TEST_F(FrmcClassTribTest, SearchByCodeOrDescription)
{
    TFrmcClassTrib frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QString::fromUtf8("Tabela de Classificação Tributaria IBS e CBS"));
    EXPECT_EQ(frm.QryClassificacao.rowCount(), 145);
    EXPECT_EQ(frm.focusWidget(), frm.edtPesquisa);

    QTest::keyClicks(frm.edtPesquisa, "0100");
    const QStringList porCodigo = codigos(frm);
    EXPECT_TRUE(porCodigo.contains("010001")) << porCodigo.join(' ').toStdString();
    for (const QString& codigo : porCodigo)
        EXPECT_TRUE(codigo.contains("0100")) << codigo.toStdString();

    // Clearing the box must bring back all 145 rows, so the later 0 can only come from the new
    // text.
    frm.edtPesquisa->clear();
    EXPECT_EQ(frm.QryClassificacao.rowCount(), 145);
    frm.rbDescricao->click();
    QTest::keyClicks(frm.edtPesquisa, "zzz nada");
    EXPECT_EQ(frm.QryClassificacao.rowCount(), 0);
}

} // namespace
