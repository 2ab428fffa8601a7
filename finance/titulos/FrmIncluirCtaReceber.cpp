/*
 * Adds or edits a receivable through the shared title dialog, supplying the SQL, three lookups and
 * the kind of a new title. Saving and the check of the value are left to the base.
 */
#include "finance/titulos/FrmIncluirCtaReceber.h"

#include "finance/titulos/BuscasTitulo.h"
#include "ui_FrmIncluirCtaReceber.h"

namespace tolv::finance {

TFrmIncluirCtaReceber::TFrmIncluirCtaReceber(QWidget* AOwner)
    : TFrmIncluirTitulo(QStringLiteral("SELECT CODIGO, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR, "
                                       "CLIENTE, VENDEDOR, ID_PLANO_CONTA, HISTORICO, PROTESTOSTATUS, OBSERVACAO, "
                                       "QUITADO, EMPRESA, ESPECIE FROM FIN_CTARECEBER WHERE CODIGO = :CODIGO AND "
                                       "EMPRESA = :EMPRESA"),
                        QStringLiteral("FIN_CTARECEBER"), AOwner),
      FUi(std::make_unique<Ui::FrmIncluirCtaReceber>())
{
    FUi->setupUi(this);
    Montar(QStringLiteral("FrmContaReceber"));
    // Each lookup writes its code to the named column of FQry, so that column has to be in the
    // SELECT above.
    CriarBuscaTitulo(TBuscaTitulo::Cliente, FQry, QStringLiteral("CLIENTE"), *FUi->pnlCliente,
                     QStringLiteral("edtCliente"));
    CriarBuscaTitulo(TBuscaTitulo::Vendedor, FQry, QStringLiteral("VENDEDOR"), *FUi->pnlVendedor,
                     QStringLiteral("edtVendedor"));
    CriarBuscaTitulo(TBuscaTitulo::PlanoConta, FQry, QStringLiteral("ID_PLANO_CONTA"), *FUi->pnlPlanoConta,
                     QStringLiteral("edtPlanoConta"));
}

TFrmIncluirCtaReceber::~TFrmIncluirCtaReceber() = default;

void TFrmIncluirCtaReceber::QryNewRecord()
{
    TFrmIncluirTitulo::QryNewRecord();
    // Written after the base defaults. The open list filters on ESPECIE <> 'CARTAO', a test that a
    // null kind would not pass in SQL, so the default also keeps a new title visible there.
    FQry.setValue(QStringLiteral("ESPECIE"), QStringLiteral("CREDITOLOJA"));
}

} // namespace tolv::finance
