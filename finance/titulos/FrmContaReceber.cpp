/*
 * Shows receivables on three pages, each over its own query: open titles, settled titles and sold
 * products. AtualizarListas binds the company and the chosen customer to the queries, reopens
 * them, then lets AplicarBotoes derive the enabled buttons from the page and from whether open
 * titles were found. Customer code 0 stands for every customer and works only for the open list,
 * whose SQL treats it as no filter. The commands check the permission first, then the customer or
 * the open cash shift, and only then open a dialog on the current row.
 */
#include "finance/titulos/FrmContaReceber.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/titulos/FrmCtaReceberBaixas.h"
#include "finance/titulos/FrmIncluirCtaReceber.h"
#include "platform/ui/DataGrid.h"
#include "ui_FrmContaReceber.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace tolv::finance {

using app::TSistemaMensagens;

namespace {
// Must stay identical to the name the lookup SQL gives code 0, since ClienteEspecifico compares
// the text shown with it.
const QString TodosClientes = QStringLiteral("<Todos os Clientes>");
}

TFrmContaReceber::TFrmContaReceber(QWidget* AOwner)
    : TFrmTitulos(AOwner), FUi(std::make_unique<Ui::FrmContaReceber>())
{
    setObjectName(QStringLiteral("FrmContaReceber"));
    FUi->setupUi(this);
    // The UNION adds a code 0 row from RDB$DATABASE, Firebird's one-row table, and the CASE sorts
    // it ahead of the names. A customer without a document still gets a label, because COALESCE
    // replaces the null that would otherwise make the whole concatenation null.
    Montar(QStringLiteral(
        "SELECT CODIGO, NOME, EMAIL, ATIVO FROM (SELECT PE.CODIGO, (PE.NOME || ' | ' || COALESCE(PE.CPF_CNPJ, "
        "'Sem documento')) AS NOME, COALESCE(PE.EMAIL, '') AS EMAIL, PE.ATIVO FROM CAD_CLIENTES PE UNION SELECT 0 AS "
        "CODIGO, '<Todos os Clientes>' AS NOME, '' AS EMAIL, 'SIM' AS ATIVO FROM RDB$DATABASE) WHERE CODIGO >= 0 "
        "ORDER BY CASE WHEN CODIGO = 0 THEN 0 ELSE 1 END, NOME"));
    grdProdutos = FUi->grdProdutos;
    btnProdutos = FUi->btnProdutos;
    connect(btnProdutos, &QPushButton::clicked, this, &TFrmContaReceber::btnProdutosClick);

    QryProdutos.setTransaction(app::dmConexao().FDTransacao());
    // "Nota Nº": a sale's title shows the number of the sale's fiscal document (none for a sale
    // without one); a title typed by hand shows the number typed with it. NOTAFISCAL itself keeps
    // what the titles are found by.
    const QString notaDoTitulo = QStringLiteral(
        "CASE WHEN COALESCE(R.IDVENDA, 0) = 0 THEN CAST(R.NOTAFISCAL AS VARCHAR(30)) "
        "WHEN V.NUMERO_NOTAFISCAL > 0 THEN CAST(V.NUMERO_NOTAFISCAL AS VARCHAR(30)) ELSE '' END AS NOTA_DOCUMENTO");
    // With :IDCLIENTE = 0 the first half of the OR is true for each row, so all customers pass;
    // with 12 only rows of CLIENTE 12 do. The LEFT JOIN keeps titles that have no sale, which an
    // inner join would drop.
    QryCarteira.setSql(QStringLiteral("SELECT R.*, %1 FROM FIN_CTARECEBER R LEFT JOIN VENDAS V ON V.CODIGO = R.IDVENDA "
                                      "WHERE R.QUITADO = 'NAO' AND R.EMPRESA = :EMPRESA AND (:IDCLIENTE = 0 OR "
                                      "R.CLIENTE = :IDCLIENTE) AND R.ESPECIE <> 'CARTAO' ORDER BY R.CODIGO")
                           .arg(notaDoTitulo));
    // The history: the settled titles and those kept with their cancelled sale for what they received.
    QryHistorico.setSql(QStringLiteral("SELECT R.*, %1 FROM FIN_CTARECEBER R LEFT JOIN VENDAS V ON V.CODIGO = R.IDVENDA "
                                       "WHERE (R.QUITADO = 'SIM' OR (R.QUITADO = 'CENCELADO' AND COALESCE(R.VALOR_PAGO, 0) "
                                       "> 0)) AND R.EMPRESA = :EMPRESA AND R.CLIENTE = :IDCLIENTE "
                                       "ORDER BY R.DATA_PAGTO DESC")
                            .arg(notaDoTitulo));
    // Like the history, this has no case for code 0, so it is opened only for a chosen customer.
    QryProdutos.setSql(
        QStringLiteral("SELECT * FROM VIEW_VENDAITEM WHERE EMPRESA=:EMPRESA AND CODIGO_CLIENTE=:IDCLIENTE"));
    // NOTA_DOCUMENTO is the alias computed in notaDoTitulo, not a column of the table, so renaming
    // it means changing both the SQL and the two grids.
    grdCarteira->setColumns(QryCarteira, {{"CODIGO", "Código"}, {"NOTA_DOCUMENTO", "Nota Nº"}, {"DATA", "Data"},
                                          {"DOCUMENTO", "Número"}, {"TIPO", "Tipo"}, {"HISTORICO", "Histórico"},
                                          {"VENCIMENTO", "Vencimento"}, {"VALOR", "Total"}});
    grdHistorico->setColumns(QryHistorico,
                             {{"NOTA_DOCUMENTO", "Nota Nº"}, {"DATA", "Data Compra"}, {"DOCUMENTO", "Número"},
                              {"VENCIMENTO", "Vencimento"}, {"VALOR", "Total"}, {"DATA_PAGTO", "Data Pag."},
                              {"DESCONTOVALOR", "Desconto"}, {"DESPESAS_JUROS", "Juros"}, {"DESPESAS_MULTA", "Multa"},
                              {"DESPESAS_TOTAL", "Total Outros"}, {"VALOR_PAGO", "Valor Recebido"},
                              {"QUITADO", "Quitado"}});
    // "Data Compra": the sale's issue date.
    grdProdutos->setColumns(QryProdutos, {{"CODIGO_PRODUTO", "Cód. Produto"}, {"PRODUTO_DESCRICAO", "Produto"},
                                          {"QUANTIDADE", "Qtde"}, {"VALOR_UNITARIO", "Valor Unitário"},
                                          {"VALOR_DESCONTO", "Desc. Unitário"}, {"VALOR_TOTAL_ITEM", "Valor Total"},
                                          {"DATA_COMPRA", "Data Compra"}});
    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmContaReceber"));
}

TFrmContaReceber::~TFrmContaReceber() = default;

// Selects code 0 before the first page is shown, so the screen starts on the open titles of all
// customers. The edit is set to "0" as well, to agree with the lookup.
void TFrmContaReceber::FormCreate()
{
    TFrmTitulos::FormCreate();
    Comando(QStringLiteral("FormCreate"), [this] {
        CarregarPessoas();
        SelecionarPessoa(0);
        edtCodigoPessoa->setText(QStringLiteral("0"));
    });
    btnCarteiraClick();
}

// Both the code and the text are tested, so a positive code left beside the entry for all
// customers does not count as a choice.
bool TFrmContaReceber::ClienteEspecifico() const
{
    return CodigoPessoa() > 0 && cbPessoa->currentText() != TodosClientes;
}

// Closes the list before binding, so the new company and customer take effect when it opens again.
// The exception is caught per list, so one failing query does not keep AtualizarListas from
// reading the next or from setting the buttons.
void TFrmContaReceber::Reabrir(ui::DataSet& AQry)
{
    try {
        AQry.close();
        AQry.setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        AQry.setParam(QStringLiteral("IDCLIENTE"), CodigoPessoa());
        AbrirLista(AQry);
    } catch (const std::exception& erro) {
        // the list stays closed; the reason goes to the log only
        RegistrarErro(QStringLiteral("AtualizarListas"), TSistemaMensagens::TextoDoErro(erro));
    }
}

// Code 0 reopens the open list alone, code 12 reopens all three, and a negative code reopens none.
// The buttons come last because they depend on whether QryCarteira has just returned rows.
void TFrmContaReceber::AtualizarListas()
{
    if (CodigoPessoa() >= 0)
        Reabrir(QryCarteira);
    if (CodigoPessoa() > 0) {
        Reabrir(QryHistorico);
        Reabrir(QryProdutos);
    }
    AplicarBotoes();
}

// The open list may be closed after a failed read, hence the isOpen test before isEmpty. On that
// page, titles listed for all customers turn on only the last flag, while a specific customer with
// open titles turns on the first three too. The history page enables its two flags even with no
// rows; btnEstornarClick checks the current code itself.
void TFrmContaReceber::AplicarBotoes()
{
    const bool abertos = QryCarteira.isOpen() && !QryCarteira.isEmpty();
    const bool cliente = ClienteEspecifico();
    switch (Pagina()) {
    case pgCarteira: Habilitar(cliente, cliente && abertos, cliente && abertos, false, abertos); break;
    case pgHistorico: Habilitar(false, false, false, true, true); break;
    case pgProdutos: Habilitar(false, false, false, false, false); break;
    }
}

// The flags depend on the page shown, so they are set again after the base has handled the click.
void TFrmContaReceber::btnCarteiraClick()
{
    TFrmTitulos::btnCarteiraClick();
    AplicarBotoes();
}

void TFrmContaReceber::btnHistoricoClick()
{
    TFrmTitulos::btnHistoricoClick();
    AplicarBotoes();
}

// The page is switched first because AtualizarListas ends in AplicarBotoes, which reads the
// current page.
void TFrmContaReceber::btnProdutosClick()
{
    Comando(QStringLiteral("Produtos"), [this] {
        MostrarPagina(pgProdutos);
        AtualizarListas();
    });
}

// The mode makes no difference to which dialog is built. The name is set before the dialog is
// handed over, so it is already there when Abrir shows it.
std::unique_ptr<TFrmTituloBaixas> TFrmContaReceber::CriarBaixa(TModoBaixa AModo)
{
    Q_UNUSED(AModo);
    // The customer named in the settlement's and the reversal's histories alike.
    auto frm = std::make_unique<TFrmCtaReceberBaixas>(this);
    frm->SetNomeCliente(NomePessoa());
    return frm;
}

// Opening on code 0 prepares the data set for a new title rather than an existing one. The append
// then raises the defaults of the new row, and CLIENTE is written after it because there is no row
// to hold it before.
void TFrmContaReceber::btnIncluirClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    Comando(QStringLiteral("Incluir"), [this] {
        if (!ClienteEspecifico()) {
            TSistemaMensagens::Avisar(QStringLiteral("Selecione um cliente específico para incluir conta!"));
            cbPessoa->setFocus();
            return;
        }
        TFrmIncluirCtaReceber frm(this);
        frm.Abrir(0);
        frm.QryCtaReceber().append();
        frm.QryCtaReceber().setValue(QStringLiteral("CLIENTE"), edtCodigoPessoa->text().toInt());
        ExecutarDialogo(frm);
    });
}

// The row is read again by its code and put into edit before the dialog shows; btnSalvarClick
// posts only a data set that is being edited.
void TFrmContaReceber::btnEditarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Comando(QStringLiteral("Editar"), [this] {
        if (!ClienteEspecifico()) {
            TSistemaMensagens::Avisar(QStringLiteral("Selecione um cliente específico para editar!"));
            cbPessoa->setFocus();
            return;
        }
        if (CodigoAtual(QryCarteira) == 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum registro selecionado!"));
            return;
        }
        TFrmIncluirCtaReceber frm(this);
        frm.Abrir(CodigoAtual(QryCarteira));
        frm.QryCtaReceber().edit();
        ExecutarDialogo(frm);
    });
}

// The shift is checked before the dialog opens, and the dialog reads it again when the settlement
// is confirmed. With no current title nothing opens.
void TFrmContaReceber::btnBaixarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Comando(QStringLiteral("Baixar"), [this] {
        if (CaixaAberto() <= 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Usuário não está com caixa aberto"));
            return;
        }
        if (CodigoAtual(QryCarteira) > 0)
            AbrirBaixa(CodigoAtual(QryCarteira), TModoBaixa::Baixar);
    });
}

// Takes the title from the history, not from the open list, since only settled titles or cancelled
// ones with money received can be reversed here.
void TFrmContaReceber::btnEstornarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    Comando(QStringLiteral("Estornar"), [this] {
        if (CaixaAberto() <= 0) {
            TSistemaMensagens::Informar(QStringLiteral("Usuário não está com caixa aberto"));
            return;
        }
        if (CodigoAtual(QryHistorico) > 0)
            AbrirBaixa(CodigoAtual(QryHistorico), TModoBaixa::Estornar);
    });
}

// QryProdutos is declared by this class, so it is closed here before the base handles its own
// closing.
void TFrmContaReceber::closeEvent(QCloseEvent* AEvento)
{
    QryProdutos.close();
    TFrmTitulos::closeEvent(AEvento);
}

} // namespace tolv::finance
