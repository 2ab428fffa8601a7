/*
 * Builds the customer and payment-form lookups that write their code into the open sale row. Both
 * start from one shared helper, which binds the field, the connection and the F8 key, and then add
 * their own SQL. Each carries two queries: a quick lookup that turns a code into the name shown in
 * aNome, and a search query for the dialog. A condition meant to hold for typed codes as well as
 * for chosen ones has to stand in both.
 */
#include "pos/pagamento/BuscasPagamento.h"

#include "app/sessao/DmConexao.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/DataControls.h"

#include <QLineEdit>

namespace tolv::pos {

namespace {

using masterdata::TFieldType;
using masterdata::TSearchComparison;

// The settings common to both lookups; the caller still has to add the caption, the queries and
// the search fields. aVazio is handed on unchanged as SQLdbRetornoVazio.
masterdata::TIDBEditDialog* criar(ui::DataSet& aVenda, const QString& aCampo, QWidget* aPai, const QString& aVazio)
{
    auto* busca = new masterdata::TIDBEditDialog(aVenda, aCampo, aPai);
    busca->SetConnections(app::dmConexao().FDTransacao());
    busca->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
    busca->DialogCaption = QStringLiteral("Pesquisa");
    busca->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    busca->SetEmptyText(QStringLiteral("Tecle F8"));
    busca->SQLdbRetornoVazio = aVazio;
    busca->setMaximumWidth(150);
    // The cashier types the code as well as choosing it with F8: the sale's row goes into edit at
    // the first key.
    if (auto* codigo = qobject_cast<ui::DbEdit*>(busca->Edit()))
        codigo->setAutoEdit(true);
    return busca;
}

} // namespace

masterdata::TIDBEditDialog* CriarBuscaCliente(ui::DataSet& aVenda, QWidget* aPai, QLineEdit* aNome,
                                              const QString& aVazio)
{
    auto* busca = criar(aVenda, QStringLiteral("ID_CLIENTE"), aPai, aVazio);
    busca->setObjectName(QStringLiteral("IDBEditClientePagamento"));
    busca->SetLabelCaption(QStringLiteral("Cliente"));
    // Goes by the code alone, without the ATIVO condition of the search, so a code already in the
    // sale still finds its name after the customer is made inactive.
    busca->SetQuickLookup(QStringLiteral("SELECT CODIGO, NOME FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"),
                          QStringLiteral("CODIGO"), QStringLiteral("NOME"), aNome);
    // COALESCE counts a customer with a null ATIVO as active; only 'NAO' leaves one out.
    busca->SearchQuery = QStringLiteral(
        "SELECT CODIGO, NOME, CPF_CNPJ FROM CAD_CLIENTES WHERE COALESCE(ATIVO, 'SIM') <> 'NAO' AND %WHERE%");
    // The code must match whole: searching 12 does not bring 120, while the name and CPF/CNPJ
    // match by their beginning.
    busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                          TSearchComparison::scEqual);
    busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                          TSearchComparison::scBeginsWith);
    busca->AddSearchField(QStringLiteral("CPF_CNPJ"), QStringLiteral("CPF/CNPJ"), TFieldType::ftString,
                          TSearchComparison::scBeginsWith);
    return busca;
}

masterdata::TIDBEditDialog* CriarBuscaFormaPagto(ui::DataSet& aVenda, QWidget* aPai, QLineEdit* aNome,
                                                 const QStringList& aTipos, const QString& aVazio)
{
    auto* busca = criar(aVenda, QStringLiteral("ID_FORMAPAGTO"), aPai, aVazio);
    busca->setObjectName(QStringLiteral("IDBEditFormaPagtoPagamento"));
    busca->SetLabelCaption(QStringLiteral("Forma de Pagamento"));
    // the kinds are the program's own constants, never typed text
    const QString tipos = QStringLiteral("'") + aTipos.join(QStringLiteral("', '")) + QStringLiteral("'");
    // The kinds are joined into a quoted list: A and B give IN ('A', 'B'). They are repeated here
    // so that typing the code of a form of another kind finds no name.
    busca->SetQuickLookup(
        QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO AND TIPO_PAGAMENTO IN (%1)")
            .arg(tipos),
        QStringLiteral("CODIGO"), QStringLiteral("NOME"), aNome);
    // arg replaces only %1; %WHERE% has no digit after its percent sign and stays in the text for
    // the search.
    busca->SearchQuery =
        QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE TIPO_PAGAMENTO IN (%1) AND %WHERE%").arg(tipos);
    busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                          TSearchComparison::scEqual);
    busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                          TSearchComparison::scBeginsWith);
    return busca;
}

} // namespace tolv::pos
