/*
 * Runs the accounts payable screen on top of TFrmTitulos: open titles in one list, settled ones in
 * another, both limited to the session's company and optionally to one supplier. Reloads go
 * through AtualizarListas, which works out the supplier filter and has AbrirTitulos rebuild and
 * open each query. The handlers that add, edit, settle or reverse a title check the permission
 * first, then work inside Comando on the current row of the list concerned.
 */
#include "finance/titulos/FrmContaPagar.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/titulos/FrmCtaPagarBaixas.h"
#include "finance/titulos/FrmIncluirCtaPagar.h"
#include "platform/ui/DataGrid.h"
#include "ui_FrmContaPagar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace tolv::finance {

TFrmContaPagar::TFrmContaPagar(QWidget* AOwner) : TFrmTitulos(AOwner), FUi(std::make_unique<Ui::FrmContaPagar>())
{
    setObjectName(QStringLiteral("FrmContaPagar"));
    FUi->setupUi(this);
    // The UNION adds a row with code 0 for all suppliers, and the CASE sorts it ahead of the
    // names. COALESCE keeps a supplier without a tax number listed as "Name | Sem CPF/CNPJ"; a
    // null there would blank the whole name.
    Montar(QStringLiteral(
        "SELECT CODIGO, NOME, EMAIL, ATIVO FROM (SELECT PE.CODIGO, (PE.NOME || ' | ' || COALESCE(PE.CPF_CNPJ, "
        "'Sem CPF/CNPJ')) AS NOME, COALESCE(PE.EMAIL, '') AS EMAIL, PE.ATIVO FROM CAD_FORNECEDOR PE WHERE PE.ATIVO = "
        "'SIM' UNION SELECT 0 AS CODIGO, '<Todos os Fornecedores>' AS NOME, '' AS EMAIL, 'SIM' AS ATIVO FROM "
        "RDB$DATABASE) WHERE CODIGO >= 0 ORDER BY CASE WHEN CODIGO = 0 THEN 0 ELSE 1 END, NOME"));
    chkTodos = FUi->chkTodos;
    connect(chkTodos, &QCheckBox::clicked, this, &TFrmContaPagar::chkTodosClick);

    QryCarteira.setSql(SqlTitulos(false, false));
    QryHistorico.setSql(SqlTitulos(true, false));
    grdCarteira->setColumns(QryCarteira, {{"CODIGO", "Código"}, {"NOTAFISCAL", "Nota Nº"}, {"DATA", "Data"},
                                          {"DOCUMENTO", "Número"}, {"HISTORICO", "Histórico"},
                                          {"VENCIMENTO", "Vencimento"}, {"VALOR", "Total"}});
    grdHistorico->setColumns(QryHistorico,
                             {{"NOTAFISCAL", "Nota Nº"}, {"DATA", "Data Compra"}, {"DOCUMENTO", "Número"},
                              {"VENCIMENTO", "Vencimento"}, {"VALOR", "Total"}, {"DATA_PAGTO", "Data Pag."},
                              {"DESCONTOVALOR", "Desconto"}, {"DESPESAS_JUROS", "Juros"}, {"DESPESAS_MULTA", "Multa"},
                              {"DESPESAS_TOTAL", "Total Outros"}, {"VALOR_PAGO", "Valor Recebido"},
                              {"QUITADO", "Quitado"}});
    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmContaPagar"));
}

TFrmContaPagar::~TFrmContaPagar() = default;

// SqlTitulos(false, true) gives "... WHERE QUITADO = :QUITADO AND FORNECEDOR = :ID_FORNECEDOR AND
// EMPRESA=:EMPRESA ORDER BY VENCIMENTO DESC". The supplier parameter exists only when
// AUmFornecedor is true, and AbrirTitulos must set it under the same condition.
QString TFrmContaPagar::SqlTitulos(bool AQuitado, bool AUmFornecedor)
{
    QStringList sql{QStringLiteral("SELECT * FROM FIN_CTAPAGAR"), QStringLiteral("WHERE"),
                    QStringLiteral("QUITADO = :QUITADO")};
    if (AUmFornecedor)
        sql << QStringLiteral("AND") << QStringLiteral("FORNECEDOR = :ID_FORNECEDOR");
    sql << QStringLiteral("AND EMPRESA=:EMPRESA")
        << (AQuitado ? QStringLiteral("ORDER BY DATA_PAGTO DESC") : QStringLiteral("ORDER BY VENCIMENTO DESC"));
    return sql.join(QLatin1Char(' '));
}

void TFrmContaPagar::FormCreate()
{
    TFrmTitulos::FormCreate();
    Comando(QStringLiteral("FormCreate"), [this] {
        // setChecked does not emit clicked, so chkTodosClick does not run and the supplier fields
        // have to be disabled by hand below.
        chkTodos->setChecked(true);
        cbPessoa->setEnabled(false);
        edtCodigoPessoa->setEnabled(false);
        CarregarPessoas();
        // Code 0 is a row of the people query, so the list is loaded before it is selected.
        SelecionarPessoa(0);
        edtCodigoPessoa->setText(QStringLiteral("0"));
    });
    btnCarteiraClick();
}

void TFrmContaPagar::Reaberta()
{
    Comando(QStringLiteral("Atualizar"), [this] {
        // The form can be shown before its lists were first opened; there is nothing to refresh
        // then.
        if (!QryCarteira.isOpen())
            return;
        // Both codes are read before the reload, because reopening the queries loses the current
        // rows. A title that has since left its list is simply not found again.
        const int carteira = CodigoAtual(QryCarteira);
        const int historico = QryHistorico.isOpen() ? CodigoAtual(QryHistorico) : 0;
        AtualizarListas();
        if (carteira != 0)
            QryCarteira.locate(QStringLiteral("CODIGO"), carteira);
        if (historico != 0 && QryHistorico.isOpen())
            QryHistorico.locate(QStringLiteral("CODIGO"), historico);
    });
}

void TFrmContaPagar::showEvent(QShowEvent* AEvento)
{
    TFrmTitulos::showEvent(AEvento);
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only a show made by the program reloads the lists.
    if (!AEvento->spontaneous())
        Reaberta();
}

void TFrmContaPagar::AbrirTitulos(ui::DataSet& AQry, bool AQuitado, bool AUmFornecedor)
{
    AQry.setSql(SqlTitulos(AQuitado, AUmFornecedor));
    AQry.setParam(QStringLiteral("QUITADO"), AQuitado ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    if (AUmFornecedor)
        AQry.setParam(QStringLiteral("ID_FORNECEDOR"), CodigoPessoa());
    AQry.setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    AbrirLista(AQry);
}

void TFrmContaPagar::AtualizarListas()
{
    // The filter applies only with the box unticked and a real supplier chosen; unticked with code
    // 0 still lists all suppliers.
    const bool umFornecedor = !chkTodos->isChecked() && CodigoPessoa() != 0;
    AbrirTitulos(QryCarteira, false, umFornecedor);
    AbrirTitulos(QryHistorico, true, umFornecedor);
}

void TFrmContaPagar::chkTodosClick()
{
    Comando(QStringLiteral("TodosFornecedores"), [this] {
        const bool todos = chkTodos->isChecked();
        cbPessoa->setEnabled(!todos);
        edtCodigoPessoa->setEnabled(!todos);
        // Only ticking goes back to code 0. Unticking just frees the fields for a choice.
        if (todos)
            EscolherPessoa(0);
    });
}

void TFrmContaPagar::btnCarteiraClick()
{
    TFrmTitulos::btnCarteiraClick();
    Habilitar(true, true, true, false, true);
}

void TFrmContaPagar::btnHistoricoClick()
{
    TFrmTitulos::btnHistoricoClick();
    Habilitar(false, false, false, true, true);
}

// One dialog class serves both settling and reversing, so the mode plays no part in the choice.
std::unique_ptr<TFrmTituloBaixas> TFrmContaPagar::CriarBaixa(TModoBaixa /*AModo*/)
{
    return std::make_unique<TFrmCtaPagarBaixas>(this);
}

// Settling and reversing both require the user to have an open cash shift; this warns when there
// is none, and the callers then stop without a message of their own.
bool TFrmContaPagar::ConfereCaixa()
{
    if (CaixaAberto() > 0)
        return true;
    app::TSistemaMensagens::Avisar(QStringLiteral("Usuário não está com caixa aberto"));
    return false;
}

void TFrmContaPagar::btnIncluirClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    Comando(QStringLiteral("Incluir"), [this] {
        if (!QryCarteira.isOpen()) {
            app::TSistemaMensagens::Avisar(QStringLiteral("Dados não carregados. Tente novamente."));
            return;
        }
        TFrmIncluirCtaPagar frm(this);
        // A negative code, as when nothing is selected, becomes 0, the same as all suppliers.
        frm.IdFornecedor = qMax(CodigoPessoa(), 0);
        // The data set is opened before append, which needs an open one; edit in btnEditarClick
        // depends on the same order.
        frm.Abrir(CodigoAtual(QryCarteira));
        frm.QryCtaPagar().append();
        ExecutarDialogo(frm);
    });
}

void TFrmContaPagar::btnEditarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Comando(QStringLiteral("Editar"), [this] {
        if (CodigoAtual(QryCarteira) == 0)
            return;
        TFrmIncluirCtaPagar frm(this);
        frm.Abrir(CodigoAtual(QryCarteira));
        frm.QryCtaPagar().edit();
        ExecutarDialogo(frm);
    });
}

void TFrmContaPagar::btnBaixarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Comando(QStringLiteral("Baixar"), [this] {
        if (ConfereCaixa())
            AbrirBaixa(CodigoAtual(QryCarteira), TModoBaixa::Baixar);
    });
}

void TFrmContaPagar::btnEstornarClick()
{
    // Reversing asks for the EXCLUIR permission, whereas settling asks for ALTERAR. The title
    // comes from QryHistorico, since only settled titles are listed there.
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    Comando(QStringLiteral("Estornar"), [this] {
        if (ConfereCaixa())
            AbrirBaixa(CodigoAtual(QryHistorico), TModoBaixa::Estornar);
    });
}

} // namespace tolv::finance
