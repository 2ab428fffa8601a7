/*
 * Builds a lookup edit for one kind of record and places it, with a disabled edit for the name, in
 * a panel of a title dialog. Both CriarBuscaTitulo overloads take the same path: NovaBusca
 * allocates the edit, bound to a data set field or not, and ConfigurarBusca gives it its caption,
 * quick lookup, search query and search fields according to the TBuscaTitulo value. The quick
 * lookup turns a known code into a name, while the search query feeds the F8 dialog. The bank
 * account search needs a parameter that only the subclass chosen by NovaBusca carries, so those
 * two functions must agree on that case.
 */
#include "finance/titulos/BuscasTitulo.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "masterdata/pesquisa/IDBEditDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace tolv::finance {

using masterdata::TFieldType;
using masterdata::TSearchComparison;

namespace {

// Sets up an edit that already exists and returns the same pointer, so callers can chain it to
// NovaBusca. The settings common to all kinds come first, then the switch adds what differs.
masterdata::TIDBEditDialog* ConfigurarBusca(TBuscaTitulo ABusca, masterdata::TIDBEditDialog* busca, QWidget& AContainer,
                                            const QString& ANome)
{
    busca->setObjectName(ANome);
    busca->setMaximumWidth(150);
    auto* nome = new QLineEdit(&AContainer);
    // The name edit's object name is derived from the lookup's: "edtConta" gives "edtContaNome".
    // Two lookups in one dialog therefore need different ANome values to be told apart by name.
    nome->setObjectName(ANome + QStringLiteral("Nome"));
    nome->setEnabled(false);
    nome->setFocusPolicy(Qt::NoFocus);
    // The cast yields null when the panel has no layout or one of another kind; the two edits are
    // then children of the panel at most, without being positioned. With a QHBoxLayout, the
    // stretch factors 0 and 1 give the spare width to the name, and the layout makes AContainer
    // the parent that deletes both widgets.
    if (auto* layout = qobject_cast<QHBoxLayout*>(AContainer.layout())) {
        layout->addWidget(busca, 0, Qt::AlignBottom);
        layout->addWidget(nome, 1, Qt::AlignBottom);
    }
    busca->SetConnections(app::dmConexao().FDTransacao());
    busca->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
    busca->DialogCaption = QStringLiteral("Pesquisa");
    busca->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    // The hint names the key assigned to ButtonKeyClickBtn above, so the two must change together.
    busca->SetEmptyText(QStringLiteral("Tecle F8"));
    // Shared by the three tables of people, which have the same CODIGO, NOME and NOME_FANTASIA
    // columns. It captures by reference, including nome, and so may only be called while this
    // function runs.
    auto pessoa = [&](const QString& ATabela, const QString& ACaption, bool AAtivos) {
        busca->SetLabelCaption(ACaption);
        // The SQL parameter carries the name of the key field passed next to it, a pairing kept by
        // every case below. There is no ATIVO condition here, so the code of an inactive record
        // already stored in a title still finds its name.
        busca->SetQuickLookup(QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE CODIGO = :CODIGO").arg(ATabela),
                              QStringLiteral("CODIGO"), QStringLiteral("NOME"), nome);
        // QString::arg fills %1 and %2 but leaves %WHERE%, which has no digit, as the mark for the
        // search conditions. For suppliers the text becomes "... FROM CAD_FORNECEDOR WHERE
        // COALESCE(ATIVO, 'SIM') <> 'NAO' AND %WHERE%"; with AAtivos false it is just "... WHERE
        // %WHERE%". The COALESCE keeps records whose ATIVO is null, since comparing null with
        // 'NAO' would drop them.
        busca->SearchQuery = QStringLiteral("SELECT CODIGO, NOME, NOME_FANTASIA FROM %1 WHERE %2%WHERE%")
                                 .arg(ATabela, AAtivos ? QStringLiteral("COALESCE(ATIVO, 'SIM') <> 'NAO' AND ")
                                                       : QString());
        // Codes are compared whole, so 12 finds 12 and not 120; the text fields below match from
        // their beginning.
        busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        busca->AddSearchField(QStringLiteral("NOME_FANTASIA"), QStringLiteral("Fantasia"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
    };
    // There is no default branch: a new TBuscaTitulo value needs its own case, or its edit comes
    // back without caption, lookup or search.
    switch (ABusca) {
    case TBuscaTitulo::Fornecedor:
        pessoa(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("Fornecedor:"), true);
        break;
    case TBuscaTitulo::Cliente:
        pessoa(QStringLiteral("CAD_CLIENTES"), QStringLiteral("Cliente:"), true);
        break;
    case TBuscaTitulo::Vendedor:
        // The false leaves out the ATIVO condition, so the search offers every row of
        // CAD_COLABORADOR.
        pessoa(QStringLiteral("CAD_COLABORADOR"), QStringLiteral("Vendedor:"), false);
        break;
    // The value kept by this edit is the numeric CODIGO; CODIGO_PLANO is only a column to search
    // by. PlanoClassificacao below keeps CODIGO_PLANO itself, so the two are not interchangeable
    // for a field.
    case TBuscaTitulo::PlanoConta:
        busca->SetLabelCaption(QStringLiteral("Plano de Contas:"));
        busca->SetQuickLookup(QStringLiteral("SELECT CODIGO, NOME FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO"),
                              QStringLiteral("CODIGO"), QStringLiteral("NOME"), nome);
        busca->SearchQuery =
            QStringLiteral("SELECT CODIGO, CODIGO_PLANO, NOME FROM PLANO_CONTAS_DETALHES WHERE %WHERE%");
        busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        busca->AddSearchField(QStringLiteral("CODIGO_PLANO"), QStringLiteral("Classificação"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        break;
    case TBuscaTitulo::PlanoClassificacao:
        busca->SetLabelCaption(QStringLiteral("Plano de Contas"));
        busca->SetQuickLookup(
            QStringLiteral("SELECT CODIGO_PLANO, NOME FROM VIEW_PLANOCONTAS WHERE CODIGO_PLANO = :CODIGO_PLANO"),
            QStringLiteral("CODIGO_PLANO"), QStringLiteral("NOME"), nome);
        busca->SearchQuery = QStringLiteral("SELECT CODIGO_PLANO, NOME, TIPO FROM VIEW_PLANOCONTAS WHERE %WHERE%");
        // The key is text here and matches by prefix, so typing 3.01 also finds 3.01.002, which
        // lists a whole branch of the chart.
        busca->AddSearchField(QStringLiteral("CODIGO_PLANO"), QStringLiteral("Classificação"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        busca->AddSearchField(QStringLiteral("TIPO"), QStringLiteral("Tipo"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        break;
    case TBuscaTitulo::ContaCorrente:
        busca->SetLabelCaption(QStringLiteral("Debitar em Conta Corrente"));
        busca->SetQuickLookup(
            QStringLiteral("SELECT CODIGO, DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE CODIGO = :CODIGO"),
            QStringLiteral("CODIGO"), QStringLiteral("DADOS_CONTA"), nome);
        // Only the accounts of the company whose titles are settled: the settlement refuses another's.
        busca->SearchQuery = QStringLiteral(
            "SELECT CODIGO, DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE EMPRESA = :EMPRESA AND %WHERE%");
        // The code is the only field to search by; DADOS_CONTA is just shown in the results.
        busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        break;
    case TBuscaTitulo::FormaPagamento:
        busca->SetLabelCaption(QStringLiteral("Forma de Pagamento"));
        busca->SetQuickLookup(QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"),
                              QStringLiteral("CODIGO"), QStringLiteral("NOME"), nome);
        busca->SearchQuery = QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE %WHERE%");
        busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        break;
    case TBuscaTitulo::Carteira:
        busca->SetLabelCaption(QStringLiteral("Carteira de Cobrança"));
        busca->SetQuickLookup(QStringLiteral("SELECT CODIGO, NOME FROM CAD_CARTEIRA WHERE CODIGO = :CODIGO"),
                              QStringLiteral("CODIGO"), QStringLiteral("NOME"), nome);
        busca->SearchQuery = QStringLiteral("SELECT CODIGO, NOME FROM CAD_CARTEIRA WHERE %WHERE%");
        busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        break;
    case TBuscaTitulo::ContaCaixa:
        // A shift is named by its terminal and opening date.
        busca->SetLabelCaption(QStringLiteral("Conta Caixa"));
        // The name is put together in SQL: terminal CX01 opened on 5 March 2024 reads "CX01 -
        // 05/03/2024", LPAD supplying the leading zeros. Concatenating a null gives null, so each
        // half has its own COALESCE: without an opening date the result is "CX01 - " instead of no
        // name at all.
        busca->SetQuickLookup(QStringLiteral("SELECT ID, TRIM(COALESCE(NOME_TERMINAL, '')) || ' - ' || "
                                             "COALESCE(LPAD(EXTRACT(DAY FROM DATA_ABRE_CAIXA), 2, '0') || '/' || "
                                             "LPAD(EXTRACT(MONTH FROM DATA_ABRE_CAIXA), 2, '0') || '/' || "
                                             "EXTRACT(YEAR FROM DATA_ABRE_CAIXA), '') AS NOME FROM CAIXA WHERE ID = :ID"),
                              QStringLiteral("ID"), QStringLiteral("NOME"), nome);
        busca->SearchQuery = QStringLiteral("SELECT ID, STATUS, NOME_TERMINAL, DATA_ABRE_CAIXA FROM CAIXA WHERE %WHERE%");
        busca->AddSearchField(QStringLiteral("ID"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        busca->AddSearchField(QStringLiteral("STATUS"), QStringLiteral("Status"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        break;
    }
    return busca;
}

} // namespace

namespace {

// The bank accounts' search binds the session's company (the titles the screens settle are its).
template <typename... TArgs>
masterdata::TIDBEditDialog* NovaBusca(TBuscaTitulo ABusca, TArgs&&... AArgs)
{
    // The arguments are forwarded unchanged to whichever constructor is picked, so both classes
    // must accept the bound form (data set, field, container) and the unbound one (container).
    if (ABusca != TBuscaTitulo::ContaCorrente)
        return new masterdata::TIDBEditDialog(std::forward<TArgs>(AArgs)...);
    // This subclass is needed because the ContaCorrente search query has an :EMPRESA parameter,
    // which the other queries do not use.
    auto* busca = new masterdata::TIDBEditDialogEmpresa(std::forward<TArgs>(AArgs)...);
    // The company is read once, when the edit is built; an edit already on screen keeps the old
    // one if the session's company changes.
    busca->Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    return busca;
}

} // namespace

// ACampo is the field of AQry that holds the code. NovaBusca runs first, as an argument, so the
// edit is already bound when it is configured.
masterdata::TIDBEditDialog* CriarBuscaTitulo(TBuscaTitulo ABusca, ui::DataSet& AQry, const QString& ACampo,
                                             QWidget& AContainer, const QString& ANome)
{
    return ConfigurarBusca(ABusca, NovaBusca(ABusca, AQry, ACampo, &AContainer),
                           AContainer, ANome);
}

masterdata::TIDBEditDialog* CriarBuscaTitulo(TBuscaTitulo ABusca, QWidget& AContainer, const QString& ANome)
{
    return ConfigurarBusca(ABusca, NovaBusca(ABusca, &AContainer), AContainer,
                           ANome);
}

} // namespace tolv::finance
