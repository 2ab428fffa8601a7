/*
 * Shows a company's safe and drives the conference of its closed shifts. Atualizar is the hub: it
 * finds the open period of the company chosen in cbxEmpresa, stores it in FCofre and reloads the
 * three datasets, and the commands that change data end by calling it. IDCaixaConferencia carries
 * the conference: SpeedButton3Click sets it, LinhaEditavel lets lines be typed only while it is
 * set, and SpeedButton4Click or SpeedButton5Click clears it once the service call has succeeded.
 * While it is set, eventFilter does not reload, so typing is not lost.
 */
#include "finance/cofre/FrmCofre.h"
#include "ui_FrmCofre.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "finance/cofre/FrmAbreCofre.h"
#include "finance/cofre/FrmMovimentacaoContas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace tolv::finance {

using app::TSistemaMensagens;

// The session's context is read once, here. Its company only preselects the lookup; later calls
// take the chosen company through Contexto().
TFrmCofre::TFrmCofre(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmCofre>()), FContexto(TContextoCaixa::DaSessao())
{
    setObjectName(QStringLiteral("FrmCofre"));
    FUi->setupUi(this);
    cbxEmpresa = FUi->cbxEmpresa;
    SpeedButton2 = FUi->SpeedButton2;
    btnFechaCofre = FUi->btnFechaCofre;
    BtnValoresCofre = FUi->BtnValoresCofre;
    BtnConfereCofre = FUi->BtnConfereCofre;
    SpeedButton3 = FUi->SpeedButton3;
    SpeedButton4 = FUi->SpeedButton4;
    SpeedButton5 = FUi->SpeedButton5;
    pgcConferencia = FUi->pgcConferencia;
    grdCaixaFechado = FUi->grdCaixaFechado;
    JvDBGrid1 = FUi->JvDBGrid1;
    BtnSair = FUi->BtnSair;
    SpeedButton6 = FUi->SpeedButton6;
    pgcCofre = FUi->pgcCofre;
    edtSaldo = FUi->edtSaldo;
    lblAguardando = FUi->lblAguardando;
    edtCredito = FUi->edtCredito;
    edtDebito = FUi->edtDebito;
    grdValores = FUi->grdValores;

    QryValoresCofre.setTransaction(app::dmConexao().FDTransacao());
    QryValoresCofre.setSql(TCofre::SqlExtrato());
    QStringList campos;
    // One list gives both the field labels and the column order handed to the grid, so a new
    // column is added in one place. Titles are decoded as UTF-8 because of their accents; the
    // field names are plain ASCII.
    for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO", "Operação Nº"}, {"DATA_LANCAMENTO", "Data"}, {"HISTORICO", "Histórico"},
             {"VL_CREDITO", "Credito"}, {"VL_DEBITO", "Debito"}}) {
        QryValoresCofre.field(QString::fromLatin1(campo)).setLabel(QString::fromUtf8(titulo));
        campos << QString::fromLatin1(campo);
    }
    grdValores->setDataSet(QryValoresCofre, campos);
    grdValores->setItemDelegate(new ui::DesenharCelulaGrid(grdValores));

    QryCaixaFechado.setTransaction(app::dmConexao().FDTransacao());
    QryCaixaFechado.setSql(TConferenciaCaixa::SqlCaixasFechados());
    grdCaixaFechado->setColumns(QryCaixaFechado, {{"ID", "Caixa"},
                                                  {"DATA_ABRE_CAIXA", "Data Abertura"},
                                                  {"DATA_FECHA_CAIXA", "Data Fechamento"},
                                                  {"VLR_ABRE_CAIXA", "Vlr. Abertura"},
                                                  {"STATUS", "Status"},
                                                  {"VLR_CAIXA_DINHEIRO", "Vlr. Dinheiro"},
                                                  {"VLR_CAIXA_CARTAO", "Vlr. Cartão"},
                                                  {"VLR_CAIXA_CHEQUE", "Vlr. Cheque"},
                                                  {"VLR_CAIXA_PRAZO", "Vlr. Prazo"},
                                                  {"VLR_CAIXA_PIX", "Vlr. PIX"},
                                                  {"VLR_TOTAL_CAIXA", "Vlr. Total Caixa"},
                                                  {"CONFERIDO_COFRE", "Conferido"}});

    // The waiting lines; a conference line's counted value is typed in and posted line by line, each
    // committed at once in the lines' own transaction.
    db::TransactionOptions opcoes;
    // With autoCommit a posted line does not wait for Confirmar, so SpeedButton4Click has to hand
    // over only the line still being edited.
    opcoes.autoCommit = true;
    FTransacaoConferencia = std::make_unique<db::Transaction>(app::dmConexao().DBConexao(), opcoes);
    QryConfereCofre.setTransaction(*FTransacaoConferencia);
    QryConfereCofre.setSql(TConferenciaCaixa::SqlLinhasConferencia());
    // Names the table and the key for writing edited lines back; the lines come from a query of
    // their own, so the target has to be given.
    QryConfereCofre.setUpdateTable(QStringLiteral("COFRE_MOVIMENTO"), QStringLiteral("CODIGO"));
    JvDBGrid1->setColumns(QryConfereCofre, {{"ID_CAIXA", "Caixa"},
                                            {"CODIGO", "Operação Nº"},
                                            {"DATA_LANCAMENTO", "Data"},
                                            {"HISTORICO", "Histórico"},
                                            {"ESPECIE", "Tipo"},
                                            {"VALOR_CAIXA", "Valor Caixa"},
                                            {"VL_CREDITO", "Valor Conferido"},
                                            {"DIFERENCA", "Diferença"}});
    // Only the counted value can be typed, and the grid asks for each row whether it may be. The
    // answer depends on IDCaixaConferencia at that moment, so it changes without setting the
    // columns again.
    JvDBGrid1->setEditableColumns({QStringLiteral("VL_CREDITO")}, [this](int linha) { return LinhaEditavel(linha); });
    connect(JvDBGrid1, &ui::DataGrid::columnExited, this, [this] { JvDBGrid1ColExit(); });
    connect(JvDBGrid1, &ui::DataGrid::rowActivated, this, [this] { JvDBGrid1KeyPress(); });
    // The difference is set before the post so that it is written together with the counted value.
    connect(&QryConfereCofre, &ui::DataSet::beforePost, this, &TFrmCofre::QryConfereCofreBeforePost);

    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmCofre::SpeedButton2Click);
    connect(btnFechaCofre, &QPushButton::clicked, this, &TFrmCofre::btnFechaCofreClick);
    connect(BtnValoresCofre, &QPushButton::clicked, this, &TFrmCofre::BtnValoresCofreClick);
    connect(BtnConfereCofre, &QPushButton::clicked, this, &TFrmCofre::BtnConfereCofreClick);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmCofre::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TFrmCofre::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TFrmCofre::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TFrmCofre::SpeedButton6Click);
    connect(BtnSair, &QPushButton::clicked, this, &TFrmCofre::BtnSairClick);
    // activated is emitted when the user picks an item, not when code changes the index, so
    // filling the box in CarregarEmpresas does not start a reload for each step.
    connect(cbxEmpresa, &QComboBox::activated, this, &TFrmCofre::Atualizar);

    // Runs after the widgets, datasets and connections are ready, since FormCreate and FormShow
    // work through them.
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmCofre"));
    // These are the same rights that the two click handlers ask for again through ExigirPermissao;
    // keep both places in step.
    PermissaoDoControle(SpeedButton3, QStringLiteral("ALTERAR"));
    PermissaoDoControle(SpeedButton6, QStringLiteral("INCLUIR"));
}

// Defined here, where Ui::FrmCofre and db::Transaction are complete types: the unique_ptr members
// could not delete them from the header, which only declares them.
TFrmCofre::~TFrmCofre() = default;

// The companies are loaded before Atualizar because it takes the company from the lookup. A
// failure is reported and leaves the screen built.
void TFrmCofre::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    try {
        setWindowTitle(QStringLiteral("Cofre"));
        pgcCofre->setCurrentIndex(0);
        pgcConferencia->setCurrentIndex(0);
        CarregarEmpresas();
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao inicializar o cofre"));
    }
}

// Each showing reads the figures again and goes back to the first pages; if the reading fails, the
// pages stay as they were.
void TFrmCofre::FormShow()
{
    try {
        Atualizar();
        pgcCofre->setCurrentIndex(0);
        pgcConferencia->setCurrentIndex(0);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao consultar o cofre"));
    }
}

// An empty lookup has index -1 and gives 0, which Atualizar takes as no company and so no open
// period.
int TFrmCofre::Empresa() const
{
    return cbxEmpresa->currentIndex() >= 0 ? cbxEmpresa->currentData().toInt() : 0;
}

// Works on a copy, so FContexto keeps the session's company, user and terminal. Services called
// from this screen must get this context, or they would act on the session's company instead of
// the chosen one.
TContextoCaixa TFrmCofre::Contexto() const
{
    TContextoCaixa contexto = FContexto;
    contexto.Empresa = Empresa();
    return contexto;
}

void TFrmCofre::CarregarEmpresas()
{
    cbxEmpresa->clear();
    // Read in a transaction of its own, apart from the shared one that the statement grid uses.
    app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS ID, '(' || EMPRESA || ') ' || TRIM(EMP_NOME) || "
                                   "' (' || TRIM(COALESCE(EMP_CIDADE, '')) || ')' AS DADOS FROM VIEW_EMPRESA "
                                   "ORDER BY EMPRESA"));
        // Field 1 is the text shown and field 0 the key that Empresa() reads back. Company 2 named
        // X without a city is listed as "(2) X ()" with key 2.
        for (q.open(); !q.eof(); q.next())
            cbxEmpresa->addItem(q.field(1).asString(), q.field(0).asInt());
    });
    // Must use FContexto, since Contexto() would ask the lookup that is being filled. If the
    // session's company is not in the list, findData gives -1 and nothing is selected.
    cbxEmpresa->setCurrentIndex(cbxEmpresa->findData(FContexto.Empresa));
}

// Rebuilds the screen from the database and does not catch exceptions; callers that need a message
// wrap it. Since the conference lines are reopened too, a line still being edited must be dealt
// with before the call.
void TFrmCofre::Atualizar()
{
    const TCofre cofre(app::dmConexao().DBConexao(), Contexto());
    // The database is asked only when a company is chosen; no company and no open period both
    // become 0.
    FCofre = Empresa() > 0 ? cofre.CofreAberto().value_or(0) : 0;
    // Just one of the open and close buttons shows at a time, and a transfer needs an open period.
    // With FCofre 12, closing and transferring are offered; with 0, only opening.
    SpeedButton2->setVisible(FCofre == 0);
    btnFechaCofre->setVisible(FCofre != 0);
    SpeedButton6->setEnabled(FCofre != 0);

    QryValoresCofre.close();
    // Set between close and open, so that the rows read belong to the new period. The two datasets
    // below follow the same order.
    QryValoresCofre.setParam(QStringLiteral("ID_COFRE"), FCofre);
    QryValoresCofre.open();
    app::TUtilitarios::FormataCampo(&QryValoresCofre);
    // Sums are asked of TCofre for the same period as the statement, and kept in FTotais for
    // Totais().
    FTotais = cofre.Totais(FCofre);
    edtCredito->setText(FTotais.Credito.formatBR(2));
    edtDebito->setText(FTotais.Debito.formatBR(2));
    edtSaldo->setText(FTotais.Saldo().formatBR(2));
    lblAguardando->setText(FTotais.TextoAguardando());

    QryCaixaFechado.close();
    QryCaixaFechado.setParam(QStringLiteral("EMPRESA"), Empresa());
    QryCaixaFechado.open();
    app::TUtilitarios::FormataCampo(&QryCaixaFechado);
    AbrirLinhasConferencia();
}

// Answers for a row by its number, not for the current record. A row must belong to the shift
// under conference, to this user and to this terminal before the general rule of TConferenciaCaixa
// is asked.
bool TFrmCofre::LinhaEditavel(int ALinha) const
{
    const auto valor = [&](const char* ACampo) { return QryConfereCofre.value(ALinha, QryConfereCofre.fieldIndex(QLatin1String(ACampo))); };
    // Only the lines of the conference this terminal holds are typed on here.
    if (IDCaixaConferencia <= 0 || valor("ID_CAIXA").toInt() != IDCaixaConferencia
        || valor("ID_USUARIO").toInt() != FContexto.UsuarioID
        || valor("NOME_TERMINAL").toString().trimmed() != FContexto.Terminal.trimmed())
        return false;
    return TConferenciaCaixa::LinhaEditavel(valor("TIPO_MOVIMENTO"), valor("ESPECIE"), valor("VALOR_CAIXA"));
}

// The query is limited by company, not by shift, so lines of other shifts can be listed beside the
// one being conferred; LinhaEditavel tells them apart.
void TFrmCofre::AbrirLinhasConferencia()
{
    QryConfereCofre.close();
    QryConfereCofre.setParam(QStringLiteral("ID_EMPRESA"), Empresa());
    QryConfereCofre.open();
    app::TUtilitarios::FormataCampo(&QryConfereCofre);
}

// Opens a period for the company chosen in the lookup. The code returned by the dialog is not
// needed, because Atualizar finds the open period again; being in a second try, it runs after a
// failed opening as well.
void TFrmCofre::SpeedButton2Click()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    try {
        // The period opens for the session's company, as the toolbox writes its line.
        TFrmAbreCofre::Executar(Contexto());
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao abrir cofre"));
    }
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::btnFechaCofreClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    // FCofre comes from the last Atualizar; 0 means that there is nothing to close.
    if (FCofre <= 0)
        return;
    const QString pergunta = QStringLiteral("ATENÇÃO: ") + FContexto.NomeUsuario + QStringLiteral("\r")
                             + QStringLiteral("Deseja realmente encerrar esse COFRE?") + QStringLiteral("\r")
                             + QStringLiteral("Caso tenha saldo, será aberto um novo COFRE transportando")
                             + QStringLiteral("\r") + QStringLiteral("o saldo anterior.");
    if (!ui::presenter().question(QStringLiteral("Confirmação"), pergunta))
        return;
    try {
        // The message comes from the service and is shown as it is. After a close that carries a
        // balance over, the Atualizar below puts the new period's code in FCofre.
        const TFechamentoCofre f = TCofre(app::dmConexao().DBConexao(), Contexto()).Fechar(FCofre);
        TSistemaMensagens::Informar(f.Mensagem);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao fechar cofre"));
    }
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::BtnValoresCofreClick()
{
    // The page is switched before the reading, so a failed query still leaves the user on the page
    // asked for.
    pgcCofre->setCurrentIndex(0);
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::BtnConfereCofreClick()
{
    pgcCofre->setCurrentIndex(1);
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

// Starts the conference of the shift selected in the closed-shift grid. A first attempt does not
// take over another terminal's conference; only after the user agrees is it repeated with true.
// Leaving at the question, or on a false result, keeps IDCaixaConferencia as it was.
void TFrmCofre::SpeedButton3Click()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (!QryCaixaFechado.isOpen() || QryCaixaFechado.isEmpty())
        return;
    try {
        const int caixa = QryCaixaFechado.value(QStringLiteral("ID")).toInt();
        TConferenciaCaixa conferencia(app::dmConexao().DBConexao(), Contexto());
        bool iniciada = false;
        try {
            // false means the safe is closed, which gets its own message below; a conference
            // already running elsewhere is told by an exception instead.
            iniciada = conferencia.Iniciar(caixa);
        } catch (const TConferenciaEmAndamento& emAndamento) {
            // Another terminal's conference is taken over only when the manager says so, knowing
            // that what was typed there is dropped.
            if (!ui::presenter().question(QStringLiteral("Conferência em andamento"),
                                          emAndamento.message() + QStringLiteral("\r")
                                              + QStringLiteral("Deseja assumir a conferência? O que foi digitado "
                                                               "no outro terminal será descartado.")))
                return;
            // An exception thrown here leaves the inner handler and is caught by the outer one,
            // which reports it.
            iniciada = conferencia.Iniciar(caixa, true);
        }
        if (!iniciada) {
            TSistemaMensagens::Informar(TConferenciaCaixa::CofreFechado, TConferenciaCaixa::TituloCofre);
            return;
        }
        // Set only once the conference has started, and before the row search below: LinhaEditavel
        // refuses every row while this is 0.
        IDCaixaConferencia = caixa;
        AbrirLinhasConferencia();
        pgcConferencia->setCurrentIndex(1);
        // The cursor waits on the shift's first counted value.
        const int colunaCaixa = QryConfereCofre.fieldIndex(QStringLiteral("ID_CAIXA"));
        const int colunaConferido = QryConfereCofre.fieldIndex(QStringLiteral("VL_CREDITO"));
        // Stops at the first line of this shift that may be typed; if there is none, the cursor is
        // not moved and the grid just gets the focus.
        for (int linha = 0; linha < QryConfereCofre.rowCount(); ++linha) {
            if (QryConfereCofre.value(linha, colunaCaixa).toInt() != caixa || !LinhaEditavel(linha))
                continue;
            // A field's index in the query is not its column in the grid. VL_CREDITO is seventh in
            // the list given to setColumns whatever its place in the SQL, so the column is found
            // by asking the model which field each one shows.
            for (int c = 0; c < JvDBGrid1->dataModel()->columnCount(); ++c)
                if (JvDBGrid1->dataModel()->fieldOfColumn(c) == colunaConferido)
                    JvDBGrid1->setCurrentIndex(JvDBGrid1->dataModel()->index(linha, c));
            break;
        }
        JvDBGrid1->setFocus();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao conferir caixa"));
    }
}

// Confirms the whole conference. Lines already posted are in the database, so only the one still
// being edited travels with the call. On failure the method returns with IDCaixaConferencia still
// set, and the user can correct and confirm again.
void TFrmCofre::SpeedButton4Click()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (IDCaixaConferencia <= 0)
        return;
    // Closes the cell editor first, so that a value typed but not yet left with Enter or Tab
    // counts.
    JvDBGrid1->commitOpenEditor();
    if (!ui::presenter().question(QStringLiteral("Confirmação"), TConferenciaCaixa::TextoConfirmacao(FContexto.NomeUsuario)))
        return;
    try {
        // The line being typed is written with the rest, in the confirmation's transaction.
        QList<TValorConferido> pendentes;
        if (QryConfereCofre.isEditing()) {
            QryConfereCofre.updateRecord();
            const QVariant conferido = QryConfereCofre.value(QStringLiteral("VL_CREDITO"));
            TValorConferido pendente;
            pendente.Codigo = QryConfereCofre.value(QStringLiteral("CODIGO")).toInt();
            if (!conferido.isNull())
                pendente.Conferido = core::Currency::fromDouble(conferido.toDouble());
            pendentes.append(pendente);
        }
        TConferenciaCaixa(app::dmConexao().DBConexao(), Contexto()).Confirmar(IDCaixaConferencia, pendentes);
        // Confirmar has already taken this value, so the edit is cancelled to keep the dataset
        // from posting the same line again. It comes after the call so that a failed confirmation
        // leaves the typing in place.
        if (QryConfereCofre.isEditing())
            QryConfereCofre.cancel();
        IDCaixaConferencia = 0;
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao confirmar a conferência do caixa"));
        return;
    }
    try {
        Atualizar();
        pgcConferencia->setCurrentIndex(0);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

// Leaves the conference without confirming it. The conference is marked as ended here only after
// Voltar has succeeded; if it throws, the shift and the page stay as they are.
void TFrmCofre::SpeedButton5Click()
{
    // The open cell is closed before the cancel, so that its text is dropped with the rest of the
    // line.
    JvDBGrid1->commitOpenEditor();
    if (QryConfereCofre.isEditing())
        QryConfereCofre.cancel();
    try {
        TConferenciaCaixa(app::dmConexao().DBConexao(), Contexto()).Voltar(IDCaixaConferencia);
        IDCaixaConferencia = 0;
        Atualizar();
        pgcConferencia->setCurrentIndex(0);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

void TFrmCofre::JvDBGrid1ColExit()
{
    if (!QryConfereCofre.isEditing())
        return;
    // When no difference can be worked out the field is left alone while typing; the step before
    // the post settles it.
    if (const auto diferenca = TConferenciaCaixa::Diferenca(QryConfereCofre.value(QStringLiteral("VALOR_CAIXA")),
                                                            QryConfereCofre.value(QStringLiteral("VL_CREDITO"))))
        QryConfereCofre.setValue(QStringLiteral("DIFERENCA"), diferenca->toDouble());
}

void TFrmCofre::JvDBGrid1KeyPress()
{
    JvDBGrid1ColExit();
}

// Unlike the step on leaving a column, this one writes 0 when there is no difference to give, so
// an earlier result is not stored beside a value that has since changed.
void TFrmCofre::QryConfereCofreBeforePost()
{
    const auto diferenca = TConferenciaCaixa::Diferenca(QryConfereCofre.value(QStringLiteral("VALOR_CAIXA")),
                                                        QryConfereCofre.value(QStringLiteral("VL_CREDITO")));
    QryConfereCofre.setValue(QStringLiteral("DIFERENCA"), diferenca.value_or(core::Currency()).toDouble());
}

void TFrmCofre::SpeedButton6Click()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    if (FCofre <= 0)
        return;
    {
        // The fields are set after construction because the constructor runs FormCreate, which
        // resets all four. The inner block destroys the dialog before the figures are read again.
        TfrmMovimentacaoContas frm;
        frm.FTipoOrigem = TfrmMovimentacaoContas::TTipoOrigem::toCofre;
        frm.FIdOrigem = FCofre;
        frm.FIdUsuario = FContexto.UsuarioID;
        frm.FIdEmpresa = Empresa();
        frm.Executar();
    }
    try {
        Atualizar();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro);
    }
}

bool TFrmCofre::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // The window is watched, not this widget, as the screen sits inside it, and a hidden screen
    // skips the reading. An open conference or a line in edit blocks it, because reopening the
    // lines would disturb what is being typed.
    if (AEvento->type() == QEvent::WindowActivate && AObjeto == window() && isVisible() && IDCaixaConferencia <= 0
        && !QryConfereCofre.isEditing()) {
        try {
            Atualizar();
        } catch (const std::exception& erro) {
            // logged only: a message would activate the window again when it closes
            TSistemaMensagens::LogarExcecao(erro, QStringLiteral("Atualizar"));
        }
    }
    // The event goes on to the base class in either case: the reload only listens to it.
    return app::TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmCofre::BtnSairClick()
{
    Sair();
}

// The empty action for a cell being edited is returned directly, without asking the base class, so
// Esc does not close the screen there. Any other key, or Esc with a modifier other than the
// keypad's, follows the base class.
app::TfrmUniversal::TAcaoTecla TFrmCofre::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (ATecla == Qt::Key_Escape && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Esc in a cell being typed drops the typing, not the screen.
        if (JvDBGrid1->isEditingCell())
            return {};
        return [this] { BtnSairClick(); };
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
