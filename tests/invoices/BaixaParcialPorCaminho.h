#pragma once
// A receivable settled in part on each road a user settles one: the settlement service, the
// settlement dialog ("Contas a Receber" → Baixar) and the receivables screen the checkout opens
// ("Receber Conta"), each answering "Sim" to the complementary title of the rest. The money goes
// into the user's open shift on this terminal (aCaixa).
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "finance/caixa/ContextoCaixa.h"
#include "finance/titulos/BaixaTitulo.h"
#include "finance/titulos/FrmContaReceber.h"
#include "finance/titulos/FrmCtaReceberBaixas.h"
#include "platform/core/Currency.h"
#include "platform/db/Database.h"
#include "platform/ui/AutoPresenter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace tolv::test {

enum class CaminhoBaixa { Servico, Dialogo, TelaDoPDV };

inline const char* NomeDoCaminho(CaminhoBaixa ACaminho)
{
    switch (ACaminho) {
    case CaminhoBaixa::Servico: return "o serviço";
    case CaminhoBaixa::Dialogo: return "o diálogo de baixa";
    case CaminhoBaixa::TelaDoPDV: return "a tela de contas a receber do PDV";
    }
    return "";
}

inline void PrintTo(CaminhoBaixa ACaminho, std::ostream* AOs) { *AOs << NomeDoCaminho(ACaminho); }

inline void DigitarNaBaixa(QWidget& AJanela, const char* ANome, const QString& ATexto)
{
    auto* edit = AJanela.findChild<QLineEdit*>(QString::fromLatin1(ANome));
    ASSERT_NE(edit, nullptr) << ANome;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, ATexto);
}

// Chooses customer ACliente on the receivables screen, as the user picks it in the list.
inline void EscolherCliente(finance::TFrmContaReceber& AFrm, int ACliente)
{
    const int i = AFrm.cbPessoa->findData(ACliente);
    ASSERT_GE(i, 0) << ACliente;
    AFrm.cbPessoa->setCurrentIndex(i);
    emit AFrm.cbPessoa->activated(i);
}

// Receives APago of receivable ATitulo (customer ACliente) into shift ACaixa by road ACaminho,
// the rest left as a complementary title.
inline void BaixarEmParte(CaminhoBaixa ACaminho, db::Database& ABanco, ui::AutoPresenter& APresenter, int ATitulo,
                          int ACliente, core::Currency APago, int ACaixa)
{
    const QString pago = APago.formatBR(2);
    switch (ACaminho) {
    case CaminhoBaixa::Servico: {
        const finance::TBaixaTitulo baixa(ABanco, finance::TTipoTitulo::Receber, finance::TContextoCaixa::DaSessao());
        finance::TTituloBaixa titulo = baixa.Ler(ATitulo);
        titulo.DataPagto = QDate::currentDate();
        titulo.Valores.ValorPago = APago;
        const auto r = baixa.Baixar(titulo, finance::TDestinoBaixa::Caixa, ACaixa, {}, [](const QString&) { return true; });
        ASSERT_TRUE(r.Concluida);
        ASSERT_TRUE(r.Complementar);
        break;
    }
    case CaminhoBaixa::Dialogo: {
        finance::TFrmCtaReceberBaixas frm;
        frm.Abrir(ATitulo);
        frm.DefinirModo(finance::TModoBaixa::Baixar);
        frm.show();
        DigitarNaBaixa(frm, "edtValorPago", pago);
        APresenter.answer(true); // the complementary title
        QTest::keyClick(&frm, Qt::Key_F4);
        ASSERT_EQ(frm.result(), QDialog::Accepted);
        break;
    }
    case CaminhoBaixa::TelaDoPDV: {
        finance::TFrmContaReceber frm;
        frm.show();
        EscolherCliente(frm, ACliente);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(frm.QryCarteira.locate(QStringLiteral("CODIGO"), ATitulo));
        int resultado = -1;
        APresenter.answerDialog([&](QDialog& d) {
            DigitarNaBaixa(d, "edtValorPago", pago);
            APresenter.answer(true); // the complementary title
            QTest::keyClick(&d, Qt::Key_F4);
            resultado = d.result();
            return d.result();
        });
        frm.btnBaixar->click();
        ASSERT_EQ(resultado, QDialog::Accepted);
        break;
    }
    }
}

} // namespace tolv::test
