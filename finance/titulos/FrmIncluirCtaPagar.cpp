/*
 * Adds or edits a payable through the shared title dialog, supplying the SQL, the supplier and
 * account lookups, the payable's defaults and its checks. The base runs the save and calls Recusa
 * before posting.
 */
#include "finance/titulos/FrmIncluirCtaPagar.h"

#include "finance/titulos/BuscasTitulo.h"
#include "ui_FrmIncluirCtaPagar.h"

namespace tolv::finance {

TFrmIncluirCtaPagar::TFrmIncluirCtaPagar(QWidget* AOwner)
    : TFrmIncluirTitulo(QStringLiteral("SELECT CODIGO, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR, "
                                       "FORNECEDOR, ID_PLANO_CONTA, HISTORICO, OBSERVACAO, QUITADO, PROTESTOSTATUS, "
                                       "EMPRESA, TIPO FROM FIN_CTAPAGAR WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"),
                        QStringLiteral("FIN_CTAPAGAR"), AOwner),
      FUi(std::make_unique<Ui::FrmIncluirCtaPagar>())
{
    FUi->setupUi(this);
    Montar(QStringLiteral("FrmContaPagar"));
    // The lookup is placed inside a panel of the form, so setupUi must already have created it.
    CriarBuscaTitulo(TBuscaTitulo::Fornecedor, FQry, QStringLiteral("FORNECEDOR"), *FUi->pnlFornecedor,
                     QStringLiteral("edtFornecedor"));
    CriarBuscaTitulo(TBuscaTitulo::PlanoConta, FQry, QStringLiteral("ID_PLANO_CONTA"), *FUi->pnlPlanoConta,
                     QStringLiteral("edtPlanoConta"));
}

TFrmIncluirCtaPagar::~TFrmIncluirCtaPagar() = default;

// Runs when a row is appended, so the caller has to set IdFornecedor before append; a value of 0
// leaves the supplier to be chosen.
void TFrmIncluirCtaPagar::QryNewRecord()
{
    TFrmIncluirTitulo::QryNewRecord();
    FQry.setValue(QStringLiteral("TIPO"), QStringLiteral("PAGAR"));
    if (IdFornecedor > 0)
        FQry.setValue(QStringLiteral("FORNECEDOR"), IdFornecedor);
}

// Blanks alone count as no document, and the document is tested before the value, so a row lacking
// both reports the document. On saving, the value has already been rounded: 0.004 arrives as 0 and
// is refused.
QString TFrmIncluirCtaPagar::ConferirTitulo(const ui::DataSet& AQry)
{
    if (AQry.value(QStringLiteral("DOCUMENTO")).toString().trimmed().isEmpty())
        return QStringLiteral("É obrigatório o número do documento!");
    if (AQry.isNull(QStringLiteral("VALOR")) || AQry.value(QStringLiteral("VALOR")).toDouble() <= 0)
        return QStringLiteral("É obrigatório informar o valor!");
    return {};
}

QString TFrmIncluirCtaPagar::Recusa(QWidget*& AFoco) const
{
    const QString recusa = ConferirTitulo(FQry);
    if (!recusa.isEmpty())
        AFoco = recusa.contains(QLatin1String("Documento")) ? static_cast<QWidget*>(FUi->edtDocumento)
                                                             : static_cast<QWidget*>(FUi->edtValor);
    return recusa;
}

} // namespace tolv::finance
