/*
 * Sets up the lookup edits for product groups, subgroups and fiscal codes, and lets the user pick
 * a row from a register. Each ConfigurarBusca function passes its table, key type and text column
 * to configurar, which holds the common settings, and adds its own differences after that call.
 * EscolherNoCadastro is independent of them: it shows a register modally and hands back a code.
 */
#include "masterdata/produtos/BuscasProduto.h"

#include "app/sessao/DmConexao.h"
#include "app/telas/FrmBaseCadastro.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/Presenter.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <memory>

namespace tolv::masterdata {

namespace {

// Search "Pesquisa" over the code and the description; the quick lookup when a SQL is given.
void configurar(TIDBEditDialog& edit, const QString& busca, const QString& campoCodigo, TFieldType tipoCodigo,
                const QString& campoTexto, const QString& consultaRapida, QLineEdit* descricao)
{
    edit.SetConnections(app::dmConexao().FDTransacao());
    edit.DialogCaption = QStringLiteral("Pesquisa");
    edit.SearchQuery = busca;
    edit.CaseFormatUpper = QStringLiteral("UPPER(%s)");
    // Text codes match by prefix and integer codes exactly: 22 finds every NCM that begins with
    // 22, but only group 22.
    edit.AddSearchField(campoCodigo, QStringLiteral("Código"), tipoCodigo,
                        tipoCodigo == TFieldType::ftString ? TSearchComparison::scBeginsWith : TSearchComparison::scEqual);
    edit.AddSearchField(campoTexto, QStringLiteral("Descrição"), TFieldType::ftString, TSearchComparison::scBeginsWith);
    // The box only displays the result, so it takes no typing and no focus. It is optional and may
    // be null.
    if (descricao) {
        descricao->setReadOnly(true);
        descricao->setFocusPolicy(Qt::NoFocus);
    }
    // Without a quick query, as for the CEST, the length limit is left unset too.
    if (!consultaRapida.isEmpty()) {
        edit.SetQuickLookup(consultaRapida, campoCodigo, campoTexto, descricao);
        edit.SQLdbMaxLenght = 10;
    }
}

} // namespace

void ConfigurarBuscaGrupo(TIDBEditDialog& AEdit, QLineEdit* ADescricao)
{
    configurar(AEdit, QStringLiteral("SELECT * FROM CAD_GRUPO WHERE %WHERE%"), QStringLiteral("CODIGO"),
               TFieldType::ftInteger, QStringLiteral("DESCRICAO"),
               QStringLiteral("SELECT * FROM CAD_GRUPO WHERE CODIGO = :CODIGO"), ADescricao);
}

void ConfigurarBuscaSubGrupo(TIDBEditDialog& AEdit, QLineEdit* ADescricao)
{
    configurar(AEdit, QStringLiteral("SELECT * FROM CAD_SUBGRUPO WHERE %WHERE%"), QStringLiteral("CODIGO"),
               TFieldType::ftInteger, QStringLiteral("DESCRICAO"),
               QStringLiteral("SELECT * FROM CAD_SUBGRUPO WHERE CODIGO = :CODIGO"), ADescricao);
}

void ConfigurarBuscaNcm(TIDBEditDialog& AEdit, QLineEdit* ADescricao)
{
    configurar(AEdit, QStringLiteral("SELECT * FROM CAD_NCM WHERE %WHERE%"), QStringLiteral("CODIGO"),
               TFieldType::ftString, QStringLiteral("DESCRICAO"),
               QStringLiteral("SELECT * FROM CAD_NCM WHERE CODIGO = :CODIGO"), ADescricao);
}

void ConfigurarBuscaCest(TIDBEditDialog& AEdit, QLineEdit* ADescricao)
{
    configurar(AEdit, QStringLiteral("SELECT * FROM CAD_CEST WHERE %WHERE%"), QStringLiteral("CODIGO"),
               TFieldType::ftString, QStringLiteral("CESTDES"), QString(), ADescricao);
    // The handler keeps plain pointers, so the description box must live as long as the edit can
    // call it. If the result has no CESTDES, the box keeps its text.
    AEdit.OnClickBtn = [edit = &AEdit, ADescricao](QObject*) {
        if (ADescricao && edit->ResultFieldExists(QStringLiteral("CESTDES")))
            ADescricao->setText(edit->ResultFieldAsString(QStringLiteral("CESTDES"), QString()));
    };
}

void ConfigurarBuscaCfopSaida(TIDBEditDialog& AEdit, QLineEdit* ADescricao)
{
    // Both queries carry the OPERACAO condition, so a typed code cannot reach a row that the
    // search hides.
    configurar(AEdit, QStringLiteral("SELECT * FROM CAD_CFOP WHERE OPERACAO = 'S' AND %WHERE%"), QStringLiteral("CODIGO"),
               TFieldType::ftInteger, QStringLiteral("DESCRICAO"),
               QStringLiteral("SELECT * FROM CAD_CFOP WHERE OPERACAO = 'S' AND CODIGO = :CODIGO"), ADescricao);
    AEdit.SetEmptyText(QStringLiteral("Tecle F8"));
    AEdit.ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
}

QVariant EscolherNoCadastro(app::TfrmBaseCadastro* ACadastro, QAbstractButton* ABotao)
{
    // Ownership is taken before anything else can throw; the caller must not delete or reuse the
    // register.
    std::unique_ptr<app::TfrmBaseCadastro> cadastro(ACadastro);
    // Declared after the register's pointer and so destroyed before it: the button is enabled
    // first, then the register is freed. The button must outlive the modal dialog.
    struct Reativar
    {
        QAbstractButton* botao;
        ~Reativar()
        {
            if (botao)
                botao->setEnabled(true);
        }
    } reativar{ABotao};
    if (ABotao)
        ABotao->setEnabled(false);
    // The dialog's result is not used: the current row is returned however the register was
    // closed.
    ui::presenter().execDialog(*cadastro);
    if (!cadastro->QryCadastro.isOpen() || cadastro->QryCadastro.isEmpty())
        return {};
    return cadastro->QryCadastro.value(QStringLiteral("CODIGO"));
}

} // namespace tolv::masterdata
