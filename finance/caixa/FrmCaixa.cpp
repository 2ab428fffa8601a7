/*
 * Drives the cash screen: one combo box chooses a company, another a shift, and that pair feeds
 * the grids, the totals and the printed summary. The logged-in user's own open shift is held apart
 * in FIdCaixaUsuario and re-read before a cash dialog runs, while the figures follow whatever
 * LbCaixa has selected. The companies must be loaded first, because the shift list and the user's
 * shift are both read for Empresa(), and TipoCaixa decides whether open or closed shifts are
 * listed. Changing the selection from code reloads nothing, so AtualizarValoresCaixa has to be
 * called afterwards.
 */
#include "finance/caixa/FrmCaixa.h"

#include "finance/caixa/SaldoCaixa.h"
#include "ui_FrmCaixa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/ClassificacaoErros.h"
#include "app/log/GerenciadorLog.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/FrmAberturaCaixa.h"
#include "finance/caixa/FrmFechamentoCaixa.h"
#include "finance/caixa/FrmSangria.h"
#include "finance/caixa/FrmSuprimento.h"
#include "finance/caixa/LogFinanceiro.h"
#include "finance/caixa/ResumoFinanceiroCaixa.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

// The session context is captured once, here; LerCaixaUsuario later works on a copy of it with the
// company chosen on screen. Inicializar stays last so that whatever it sets off finds the widget
// pointers, statements and connections ready.
TFrmCaixa::TFrmCaixa(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmCaixa>()), FContexto(TContextoCaixa::DaSessao())
{
    setObjectName(QStringLiteral("FrmCaixa"));
    // The public pointers assigned below are only aliases of what setupUi creates. The widgets are
    // children of this form and are destroyed by Qt's parent ownership, so they must not be
    // deleted through these pointers.
    FUi->setupUi(this);
    cbxEmpresa = FUi->cbxEmpresa;
    LbCaixa = FUi->LbCaixa;
    btnSuprimento = FUi->btnSuprimento;
    btnSangria = FUi->btnSangria;
    btnCaixaAbreFecha = FUi->btnCaixaAbreFecha;
    btnFecharCaixa = FUi->btnFecharCaixa;
    btnAbreCaixa = FUi->btnAbreCaixa;
    BtnSair = FUi->BtnSair;
    BtnValorCaixa = FUi->BtnValorCaixa;
    BtnVendasRealiza = FUi->BtnVendasRealiza;
    BtnImprimirCaixa = FUi->BtnImprimirCaixa;
    BtnAtualizarValoresCaixa = FUi->BtnAtualizarValoresCaixa;
    BtnAtualizarVendas = FUi->BtnAtualizarVendas;
    CheckBox1 = FUi->CheckBox1;
    pgcCaixa = FUi->pgcCaixa;
    edtSaldo = FUi->edtSaldo;
    edtDebito = FUi->edtDebito;
    edtCredito = FUi->edtCredito;
    edtDinheiro = FUi->edtDinheiro;
    edtCheque = FUi->edtCheque;
    edtCartao = FUi->edtCartao;
    grdValores = FUi->grdValores;
    grdVendas = FUi->grdVendas;
    grdItens = FUi->grdItens;

    // The three grids read in the shared transaction of dmConexao, unlike the company and shift
    // lists, which each use a read of their own through EmLeituraPropria.
    for (ui::DataSet* d : {&QryValoresCaixa, &QryVendasRealizadas, &QryItensVendasRealizadas})
        d->setTransaction(app::dmConexao().FDTransacao());
    QryValoresCaixa.setSql(SqlValores());
    QryVendasRealizadas.setSql(SqlVendas());
    QryItensVendasRealizadas.setSql(QStringLiteral("SELECT * FROM VENDAS_ITENS WHERE CODIGO = :CODIGO ORDER BY ITEM"));
    // The first name of each pair is a result column of the statement, so an alias renamed in
    // SqlValores or SqlVendas must be renamed here too: DATA_MOVIMENTO, for example, is the alias
    // given to DATA.
    grdValores->setColumns(QryValoresCaixa, {{"CODIGO", "Operação Nº"}, {"DATA_MOVIMENTO", "Data"},
                                             {"HISTORICO", "Histórico"}, {"VLR_CREDITO", "Receita"},
                                             {"VLR_DEBITO", "Despesas"}});
    grdVendas->setColumns(QryVendasRealizadas, {{"CODIGO", "Venda Nº"}, {"EMISSAO", "Data"}, {"CLIENTE_NOME", "Cliente"},
                                                {"VENDEDOR_NOME", "Vendedor"}, {"TIPO", "Tipo"},
                                                {"TOTAL_NF", "Valor Total"}});
    grdItens->setColumns(QryItensVendasRealizadas, {{"ID_PRODUTO", "Código"}, {"DESCRICAO", "Produto"},
                                                    {"QUANTIDADE", "Qtde"}, {"VLR_BRUTO", "Valor Bruto"},
                                                    {"VLR_DESCONTO", "Desconto"}, {"VLR_TOTAL", "Valor Liquido"}});

    connect(btnSuprimento, &QPushButton::clicked, this, &TFrmCaixa::btnSuprimentoClick);
    connect(btnSangria, &QPushButton::clicked, this, &TFrmCaixa::btnSangriaClick);
    connect(btnCaixaAbreFecha, &QPushButton::clicked, this, &TFrmCaixa::btnCaixaAbreFechaClick);
    connect(btnFecharCaixa, &QPushButton::clicked, this, &TFrmCaixa::btnFecharCaixaClick);
    connect(btnAbreCaixa, &QPushButton::clicked, this, &TFrmCaixa::btnAbreCaixaClick);
    connect(BtnSair, &QPushButton::clicked, this, &TFrmCaixa::BtnSairClick);
    connect(BtnValorCaixa, &QPushButton::clicked, this, &TFrmCaixa::BtnValorCaixaClick);
    connect(BtnVendasRealiza, &QPushButton::clicked, this, &TFrmCaixa::BtnVendasRealizaClick);
    connect(BtnImprimirCaixa, &QPushButton::clicked, this, &TFrmCaixa::BtnImprimirCaixaClick);
    connect(BtnAtualizarValoresCaixa, &QPushButton::clicked, this, &TFrmCaixa::AtualizarValoresCaixa);
    connect(BtnAtualizarVendas, &QPushButton::clicked, this, &TFrmCaixa::AtualizarVendasRealizada);
    connect(CheckBox1, &QCheckBox::clicked, this, &TFrmCaixa::CheckBox1Click);
    // The activated signal fires only on a choice made by the user. SelecionarCaixa and
    // CarregarCaixas can therefore change the current item without starting a reload.
    connect(LbCaixa, &QComboBox::activated, this, &TFrmCaixa::LbCaixaClick);
    // A click and the grid's own row activation lead to the same reload, so the items follow the
    // sale by either route.
    connect(grdVendas, &QTableView::clicked, this, [this] { AtualizarItens(); });
    connect(grdVendas, &ui::DataGrid::rowActivated, this, [this] { AtualizarItens(); });

    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmCaixa"));
}

// Defined here, where ui_FrmCaixa.h is included: the header only forward-declares Ui::FrmCaixa,
// and unique_ptr needs the complete type to delete it.
TFrmCaixa::~TFrmCaixa() = default;

// Builds the lines statement around the condition TSaldoCaixa supplies, so the grid and the
// balance share one rule on which lines count. A counting credit of 50.00 gives 50.00, 0 and a
// movement of 50.00; the same line once reversed gives 0, 0 and 0, with the suffix added to its
// history. Lines whose ESPECIE is outside the four listed do not appear.
QString TFrmCaixa::SqlValores()
{
    // A line reversed (or undone) stays listed, named so, with no figure: the columns add up to what
    // the drawer holds, as the balance counts it.
    const QString conta = TSaldoCaixa::CondicaoLinhaConta();
    // One arg() call fills all four places, because QString replaces every occurrence of the same
    // marker.
    return QStringLiteral(
               "SELECT CODIGO, ID_CAIXA, EMPRESA, ESPECIE, "
               "CASE WHEN %1 THEN VLR_CREDITO ELSE 0 END AS VLR_CREDITO, "
               "CASE WHEN %1 THEN VLR_DEBITO ELSE 0 END AS VLR_DEBITO, "
               "CASE WHEN %1 THEN VLR_CREDITO - VLR_DEBITO ELSE 0 END AS SALDO_MOVIMENTO, "
               "DATA AS DATA_MOVIMENTO, "
               "CASE WHEN %1 THEN HISTORICO ELSE TRIM(HISTORICO) || ' (ESTORNADO)' END AS HISTORICO, "
               "DOCUMENTO FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA AND EMPRESA = "
               ":EMPRESA AND ESPECIE IN ('DINHEIRO', 'CHEQUE', 'C-CREDITO', 'C-DEBITO') ORDER BY DATA, CODIGO")
        .arg(conta);
}

QString TFrmCaixa::SqlVendas()
{
    // A customer's return (an entry) is listed as one, its value subtracting as the figures count it.
    return QStringLiteral(
        "SELECT CODIGO, ID_CAIXA, EMPRESA, STATUS, EMISSAO, CODIGO_CLIENTE, CLIENTE_NOME, CODIGO_VENDEDOR, VENDEDOR_NOME, "
        "NOTAFISCAL, SERIE, MODELO, CAST(TRIM(IIF(OPERACAO = 'ENTRADA', 'DEVOLUÇÃO', 'VENDA')) AS VARCHAR(10)) AS TIPO, "
        "IIF(OPERACAO = 'ENTRADA', -1, 1) * TOTAL_NF AS TOTAL_NF, VLR_DESCONTO FROM VIEW_VENDAS "
        "WHERE ID_CAIXA = :IDCAIXA AND EMPRESA = "
        ":EMPRESA AND STATUS IN ('FATURADO', 'TRANSMITIDO', 'FECHADO') AND EMISSAO IS NOT NULL ORDER BY CODIGO");
}

// The order matters: TipoCaixa and the company must be set before the shifts are listed, and both
// the list and the user's shift must be known before one can be selected. No figures are read yet;
// FormShow does that.
void TFrmCaixa::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    try {
        setWindowTitle(QStringLiteral("Caixa"));
        pgcCaixa->setCurrentIndex(0);
        grdItens->setVisible(false);
        TipoCaixa = true;
        CarregarEmpresas();
        LerCaixaUsuario();
        CarregarCaixas();
        SelecionarCaixa(FIdCaixaUsuario);
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::Caixa, QStringLiteral("ERRO_FORM_CREATE"),
                             QStringLiteral("Erro ao inicializar formulário de caixa: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao inicializar o caixa"));
    }
}

// Reads the shifts again on showing, then loads figures only if the user has an open shift;
// otherwise they wait for a choice in LbCaixa or a button.
void TFrmCaixa::FormShow()
{
    try {
        CaixaAbertoFechado();
        if (FIdCaixaUsuario > 0)
            AtualizarValoresCaixa();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao verificar status do caixa"));
    }
}

// Answers 0 when no company is selected, which the refresh methods treat as nothing to read.
int TFrmCaixa::Empresa() const
{
    return cbxEmpresa->currentIndex() >= 0 ? cbxEmpresa->currentData().toInt() : 0;
}

// The identifier comes from the item's data, not its text; 0 means that no shift is selected.
int TFrmCaixa::IdCaixaSelecionado() const
{
    return LbCaixa->currentIndex() >= 0 ? LbCaixa->currentData().toInt() : 0;
}

void TFrmCaixa::CarregarEmpresas()
{
    cbxEmpresa->clear();
    app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS ID, '(' || EMPRESA || ') ' || TRIM(EMP_NOME) || "
                                   "CASE WHEN TRIM(COALESCE(EMP_CIDADE, '')) <> '' THEN ' (' || TRIM(EMP_CIDADE) || ')' "
                                   "ELSE '' END AS DADOS FROM VIEW_EMPRESA ORDER BY EMPRESA"));
        // The item shows column 1 and carries column 0 as data. Company 3 in a known city reads as
        // (3), the name, then the city in parentheses; a blank city drops the last part.
        for (q.open(); !q.eof(); q.next())
            cbxEmpresa->addItem(q.field(1).asString(), q.field(0).asInt());
    });
    // If the session's company is not in the list, findData answers -1, nothing is selected and
    // Empresa() gives 0.
    cbxEmpresa->setCurrentIndex(cbxEmpresa->findData(FContexto.Empresa));
}

// Fills the list with the chosen company's shifts, newest opening first, and loses the previous
// selection. Qt makes the first item current when an empty combo without placeholder text is
// filled, so the newest shift stands selected until SelecionarCaixa says otherwise.
void TFrmCaixa::CarregarCaixas()
{
    LbCaixa->clear();
    app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COALESCE(ID, 1) AS ID, CAST(ID AS VARCHAR(11)) AS TEXTO_ID, DATA_ABRE_CAIXA, "
                                   "TRIM(USER_NOME) AS USER_NOME, STATUS FROM VIEW_CAIXA WHERE EMPRESA = :EMPRESA AND "
                                   "STATUS = :STATUS ORDER BY DATA_ABRE_CAIXA DESC, ID DESC"));
        q.setInt(QStringLiteral("EMPRESA"), Empresa());
        q.setString(QStringLiteral("STATUS"), TipoCaixa ? QStringLiteral("ABERTO") : QStringLiteral("FECHADO"));
        for (q.open(); !q.eof(); q.next()) {
            const QDate data = q.field(2).asDate();
            // A missing date or user name becomes a visible text, so the shift can still be
            // recognised and chosen.
            const QString usuario = q.field(3).isNull() ? QString() : q.field(3).asString();
            LbCaixa->addItem(QStringLiteral("Nº %1 | %2 | %3 | CAIXA: %4")
                                 .arg(q.field(1).asString(),
                                      data.isValid() ? core::formatDate(data) : QStringLiteral("Data não informada"),
                                      usuario.isEmpty() ? QStringLiteral("Usuário não informado") : usuario,
                                      q.field(4).asString()),
                             q.field(0).asInt());
        }
    });
}

// Looks up the user's open shift in the database each time it is called, leaving 0 in
// FIdCaixaUsuario when there is none. Callers use it just before acting, as the shift may have
// been opened or closed since the last read.
void TFrmCaixa::LerCaixaUsuario()
{
    // Only the copy gets the company from the screen; FContexto keeps the session's, which
    // CarregarEmpresas uses for the initial choice.
    TContextoCaixa contexto = FContexto;
    contexto.Empresa = Empresa();
    const std::optional<TCaixaAberto> caixa = TAberturaCaixa(app::dmConexao().DBConexao(), contexto).CaixaAberto();
    FIdCaixaUsuario = caixa ? caixa->ID : 0;
}

// An identifier not in the list, such as 0, gives index -1 and clears the selection.
void TFrmCaixa::SelecionarCaixa(int AId)
{
    LbCaixa->setCurrentIndex(LbCaixa->findData(AId));
}

// Brings the list, the user's shift and the two buttons into line with the database; exactly one
// of open and close is visible. The list still obeys TipoCaixa, so with closed shifts listed an
// open one is not found and the selection is cleared. Figures are left to the caller.
void TFrmCaixa::CaixaAbertoFechado()
{
    CarregarCaixas();
    LerCaixaUsuario();
    btnAbreCaixa->setVisible(FIdCaixaUsuario == 0);
    btnFecharCaixa->setVisible(FIdCaixaUsuario != 0);
    SelecionarCaixa(FIdCaixaUsuario);
}

void TFrmCaixa::AtualizarValoresCaixa()
{
    try {
        // Everything is zeroed before the checks, so an early return or an error cannot leave the
        // previous shift's totals beside the new selection.
        FTotais = {};
        for (QLineEdit* e : {edtSaldo, edtDebito, edtCredito, edtDinheiro, edtCheque, edtCartao})
            e->setText(Currency().formatBR(2));
        QryValoresCaixa.close();
        // With no company or shift chosen, the focus goes to the missing choice and the screen
        // stays at zero without a message.
        if (Empresa() <= 0) {
            cbxEmpresa->setFocus();
            return;
        }
        if (IdCaixaSelecionado() <= 0) {
            LbCaixa->setFocus();
            return;
        }
        QryValoresCaixa.setParam(QStringLiteral("ID_CAIXA"), IdCaixaSelecionado());
        QryValoresCaixa.setParam(QStringLiteral("EMPRESA"), Empresa());
        QryValoresCaixa.open();
        app::TUtilitarios::FormataCampo(&QryValoresCaixa);

        // The totals are read by their own call on the connection, not summed from the grid's
        // rows. If it fails, the lines remain listed while FTotais and the fields stay at zero.
        FTotais = TResumoFinanceiroCaixa::LerTotaisTela(app::dmConexao().DBConexao(), Empresa(), IdCaixaSelecionado());
        edtCartao->setText(FTotais.Cartao.formatBR(2));
        edtCheque->setText(FTotais.Cheque.formatBR(2));
        edtDinheiro->setText(FTotais.Dinheiro.formatBR(2));
        edtCredito->setText(FTotais.Credito.formatBR(2));
        edtDebito->setText(FTotais.Debito.formatBR(2));
        edtSaldo->setText(FTotais.Saldo().formatBR(2));
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::Caixa, QStringLiteral("ERRO_ATUALIZAR_VALORES"),
                             QStringLiteral("Erro ao atualizar valores do caixa: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao atualizar valores do caixa"));
    }
}

void TFrmCaixa::AtualizarVendasRealizada()
{
    try {
        QryVendasRealizadas.close();
        // The items are closed together with the sales, so the items of a sale from the previous
        // shift do not remain when a check below returns early.
        QryItensVendasRealizadas.close();
        if (Empresa() <= 0) {
            cbxEmpresa->setFocus();
            return;
        }
        if (IdCaixaSelecionado() <= 0) {
            LbCaixa->setFocus();
            return;
        }
        QryVendasRealizadas.setParam(QStringLiteral("IDCAIXA"), IdCaixaSelecionado());
        QryVendasRealizadas.setParam(QStringLiteral("EMPRESA"), Empresa());
        QryVendasRealizadas.open();
        app::TUtilitarios::FormataCampo(&QryVendasRealizadas);
        AtualizarItens();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao configurar parâmetros das vendas realizadas"));
    }
}

// Reloads the items for the current row of the sales set; with no sales the items set is left
// closed. It runs whether or not grdItens is visible.
void TFrmCaixa::AtualizarItens()
{
    QryItensVendasRealizadas.close();
    if (QryVendasRealizadas.isEmpty())
        return;
    QryItensVendasRealizadas.setParam(QStringLiteral("CODIGO"), QryVendasRealizadas.value(QStringLiteral("CODIGO")));
    QryItensVendasRealizadas.open();
    app::TUtilitarios::FormataCampo(&QryItensVendasRealizadas);
}

void TFrmCaixa::LbCaixaClick()
{
    AtualizarValoresCaixa();
}

void TFrmCaixa::BtnValorCaixaClick()
{
    pgcCaixa->setCurrentIndex(0);
    AtualizarValoresCaixa();
}

// Page 1 of the stack holds the sales and page 0 the lines and totals, so reordering the pages in
// the layout means changing these indexes.
void TFrmCaixa::BtnVendasRealizaClick()
{
    pgcCaixa->setCurrentIndex(1);
    AtualizarVendasRealizada();
}

void TFrmCaixa::CheckBox1Click()
{
    // Only visibility changes here: AtualizarItens keeps the rows loaded even while the grid is
    // hidden.
    grdItens->setVisible(CheckBox1->isChecked());
}

void TFrmCaixa::btnAbreCaixaClick()
{
    try {
        // Read again rather than trusting the button's visibility, which dates from the last
        // CaixaAbertoFechado.
        LerCaixaUsuario();
        if (FIdCaixaUsuario > 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Você já possui um caixa aberto!"));
            return;
        }
        // The inner try keeps a failure of the dialog from skipping the refresh below. The answer
        // of Executar is not needed, because the refresh reads from the database whether a shift
        // was opened or not.
        try {
            TfrmAberturaCaixa::Executar();
        } catch (const std::exception& erro) {
            TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao abrir caixa"));
        }
        CaixaAbertoFechado();
        AtualizarValoresCaixa();
        pgcCaixa->setCurrentIndex(0);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao processar abertura de caixa"));
    }
}

// The cash operations' own right (their dialogs' screen) is asked before the drawer is looked for: a
// user without it is told so, in words naming the screen and the right, not that no shift is open.
void TFrmCaixa::btnFecharCaixaClick()
{
    if (!ExigirDireitoNaTela(TelaFinanceiro::Caixa, "ALTERAR", "fechar o caixa"))
        return;
    try {
        LerCaixaUsuario();
        if (FIdCaixaUsuario <= 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa aberto encontrado."));
            return;
        }
        if (TFrmFechamentoCaixa::Executar()) {
            // The user's shift is looked up again first; once it is no longer found, nothing is
            // selected and AtualizarValoresCaixa resets the totals to zero.
            CaixaAbertoFechado();
            AtualizarValoresCaixa();
            pgcCaixa->setCurrentIndex(0);
            QryValoresCaixa.close();
            TSistemaMensagens::Informar(QStringLiteral("Caixa fechado com sucesso!"));
        } else {
            // The list and buttons are re-read even when the dialog was cancelled, so they match
            // the shift's present state.
            CaixaAbertoFechado();
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao processar fechamento de caixa"));
    }
}

void TFrmCaixa::btnSangriaClick()
{
    if (!ExigirDireitoNaTela(TelaFinanceiro::Caixa, "INCLUIR", "fazer uma sangria"))
        return;
    try {
        LerCaixaUsuario();
        if (FIdCaixaUsuario <= 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa aberto encontrado."));
            return;
        }
        // A completed withdrawal changes the lines and totals, so they are reloaded and their page
        // brought forward; a cancelled one changes nothing here. The reload is for the shift
        // selected in LbCaixa, which need not be the user's own.
        if (TFrmSangria::Executar()) {
            AtualizarValoresCaixa();
            pgcCaixa->setCurrentIndex(0);
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao processar sangria"));
    }
}

void TFrmCaixa::btnSuprimentoClick()
{
    if (!ExigirDireitoNaTela(TelaFinanceiro::Caixa, "INCLUIR", "fazer um suprimento"))
        return;
    try {
        LerCaixaUsuario();
        if (FIdCaixaUsuario <= 0) {
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa aberto encontrado."));
            return;
        }
        if (TFrmSuprimento::Executar()) {
            AtualizarValoresCaixa();
            pgcCaixa->setCurrentIndex(0);
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao processar suprimento"));
    }
}

// Switches the list between open and closed shifts. TipoCaixa must change before CarregarCaixas,
// which takes the status from it, and the caption names the list the next click will bring.
void TFrmCaixa::btnCaixaAbreFechaClick()
{
    try {
        if (TipoCaixa) {
            btnCaixaAbreFecha->setText(QStringLiteral("Mostrar Caixa Aberto"));
            TipoCaixa = false;
            // No selection follows in this branch: the user's open shift is not among closed ones,
            // so the combo's own default stands and its figures are loaded below.
            CarregarCaixas();
        } else {
            btnCaixaAbreFecha->setText(QStringLiteral("Mostrar Caixa Fechados"));
            TipoCaixa = true;
            CarregarCaixas();
            LerCaixaUsuario();
            SelecionarCaixa(FIdCaixaUsuario);
        }
        AtualizarValoresCaixa();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao atualizar valores do caixa"));
    }
}

void TFrmCaixa::BtnImprimirCaixaClick()
{
    try {
        const int caixa = IdCaixaSelecionado();
        // The summary is read afresh for the selected shift, not taken from FTotais or the grid,
        // and is handed on as one text with a line break between lines.
        const TDadosResumoFinanceiro dados =
            TResumoFinanceiroCaixa::Ler(app::dmConexao().DBConexao(), Empresa(), caixa);
        const QStringList linhas = TResumoFinanceiroCaixa::Montar(dados, QDateTime::currentDateTime());
        app::TUtilitarios::ImprimirDiversos(QStringLiteral(">> RESUMO FINANCEIRO <<"), linhas.join(QLatin1Char('\n')));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao imprimir resumo do caixa"));
    }
}

void TFrmCaixa::BtnSairClick()
{
    Sair();
}

app::TfrmUniversal::TAcaoTecla TFrmCaixa::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is masked out, so it does not affect the test, while Shift+Escape still
    // carries a modifier and goes to the base class. An action is returned for the caller to run;
    // nothing is executed here.
    if (ATecla == Qt::Key_Escape && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier)
        return [this] { BtnSairClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
