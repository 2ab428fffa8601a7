#include "finance/titulos/BuscasTitulo.h"

#include "app/sessao/DmConexao.h"
#include "masterdata/pesquisa/IDBEditDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace tolv::finance {

using masterdata::TFieldType;
using masterdata::TSearchComparison;

masterdata::TIDBEditDialog* CriarBuscaTitulo(TBuscaTitulo ABusca, ui::DataSet& AQry, const QString& ACampo,
                                             QWidget& AContainer, const QString& ANome)
{
    auto* busca = new masterdata::TIDBEditDialog(AQry, ACampo, &AContainer);
    busca->setObjectName(ANome);
    busca->setMaximumWidth(150);
    auto* nome = new QLineEdit(&AContainer);
    nome->setObjectName(ANome + QStringLiteral("Nome"));
    nome->setEnabled(false);
    nome->setFocusPolicy(Qt::NoFocus);
    if (auto* layout = qobject_cast<QHBoxLayout*>(AContainer.layout())) {
        layout->addWidget(busca, 0, Qt::AlignBottom);
        layout->addWidget(nome, 1, Qt::AlignBottom);
    }
    busca->SetConnections(app::dmConexao().FDTransacao());
    busca->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
    busca->DialogCaption = QStringLiteral("Pesquisa");
    busca->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    busca->SetEmptyText(QStringLiteral("Tecle F8"));
    auto pessoa = [&](const QString& ATabela, const QString& ACaption, bool AAtivos) {
        busca->SetLabelCaption(ACaption);
        busca->SetQuickLookup(QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE CODIGO = :CODIGO").arg(ATabela),
                              QStringLiteral("CODIGO"), QStringLiteral("NOME"), nome);
        busca->SearchQuery = QStringLiteral("SELECT CODIGO, NOME, NOME_FANTASIA FROM %1 WHERE %2%WHERE%")
                                 .arg(ATabela, AAtivos ? QStringLiteral("COALESCE(ATIVO, 'SIM') <> 'NAO' AND ")
                                                       : QString());
        busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        busca->AddSearchField(QStringLiteral("NOME"), QStringLiteral("Nome"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
        busca->AddSearchField(QStringLiteral("NOME_FANTASIA"), QStringLiteral("Fantasia"), TFieldType::ftString,
                              TSearchComparison::scBeginsWith);
    };
    switch (ABusca) {
    case TBuscaTitulo::Fornecedor:
        pessoa(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("Fornecedor:"), true);
        break;
    case TBuscaTitulo::Cliente:
        pessoa(QStringLiteral("CAD_CLIENTES"), QStringLiteral("Cliente:"), true);
        break;
    case TBuscaTitulo::Vendedor:
        pessoa(QStringLiteral("CAD_COLABORADOR"), QStringLiteral("Vendedor:"), false);
        break;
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
    case TBuscaTitulo::ContaCorrente:
        busca->SetLabelCaption(QStringLiteral("Debitar em Conta Corrente"));
        busca->SetQuickLookup(
            QStringLiteral("SELECT CODIGO, DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE CODIGO = :CODIGO"),
            QStringLiteral("CODIGO"), QStringLiteral("DADOS_CONTA"), nome);
        busca->SearchQuery = QStringLiteral("SELECT CODIGO, DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE %WHERE%");
        busca->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger,
                              TSearchComparison::scEqual);
        break;
    }
    return busca;
}

} // namespace tolv::finance
