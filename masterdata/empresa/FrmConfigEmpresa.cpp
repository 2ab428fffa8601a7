/*
 * Edits the selected company's row and the rows of the terminals, and saves both in one
 * transaction. FormShow loads them; QryParametros is bound to the controls and posted, while
 * changes to QryTerminal are gathered per terminal in FTerminaisAlterados and written by
 * TConfiguracaoEmpresa::GravarTerminal. The secrets stand apart in plain edits, compared at saving
 * with FSegredosLidos. btnGravarClick validates, asks about lowered counters, writes, and only
 * after the commit renews the session and the NF-e settings. Leaving the document, postcode or
 * municipality edit runs its check through eventFilter.
 */
#include "masterdata/empresa/FrmConfigEmpresa.h"
#include "ui_FrmConfigEmpresa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/MensagensEmail.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SegredosEmpresa.h"
#include "platform/core/UserMessageError.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/CertificadoDigital.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "masterdata/AjudantesTela.h"
#include "masterdata/empresa/ConfiguracaoEmpresa.h"
#include "masterdata/empresa/ListasImpressora.h"
#include "masterdata/empresa/VerificacaoCertificado.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/pessoas/EnderecoPessoa.h"
#include "masterdata/produtos/BuscasProduto.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/net/CNPJService.h"
#include "platform/toolkit/Cep.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Presenter.h"

#include <QFile>
#include <functional>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QStandardPaths>
#include <QTableWidget>

namespace tolv::masterdata {

namespace {

const QString Empresa = QStringLiteral("EMPRESA");
const QString Titulo = QStringLiteral("Configurações da Empresa");

// The scrambled secrets and the plain edits that show them in clear.
struct Segredo
{
    const char* coluna;
    // A pointer to a member of the generated form lets one constant table serve each window:
    // (*FUi).*(s.edit) gives that window's own edit.
    QLineEdit* Ui::FrmConfigEmpresa::*edit;
};
// The columns' width (FNOME).
constexpr int kTamanhoSegredo = 250;
// AbrirConfiguracao and GuardarSegredos both walk this table, so a secret listed here is loaded
// and saved alike. Its column must hold kTamanhoSegredo characters, since that one limit is
// checked for each entry.
const Segredo kSegredos[] = {{"NFE_CERTIFICADO_SENHA", &Ui::FrmConfigEmpresa::EditSenhaA1},
                             {"EMAIL_SENHA", &Ui::FrmConfigEmpresa::EditSenhaEmail},
                             {"NFCE_CSC", &Ui::FrmConfigEmpresa::EditCSC}};

// Terminal columns that identify the row or are shown only.
bool ColunaDeIdentificacao(const QString& ACampo)
{
    // EMPRESA_NOME comes from the join and is no column of CONFIG_TERMINAIS. GravarTerminal raises
    // an error for it, as it does for NOME and EMPRESA, so GuardarTerminalAtual must leave these
    // three out of the changes.
    return ACampo.compare(QLatin1String("NOME"), Qt::CaseInsensitive) == 0
           || ACampo.compare(Empresa, Qt::CaseInsensitive) == 0
           || ACampo.compare(QLatin1String("EMPRESA_NOME"), Qt::CaseInsensitive) == 0;
}

// Puts a control where the layout keeps its placeholder, under the same name; labels whose buddy
// was the placeholder point to the control's edit.
template <typename T>
T* trocar(QWidget* marcador, T* controle, QWidget* foco)
{
    // The name is carried over because controls are also found by it: ValidarBancoPix looks for
    // "IDBEditPixBanco" this way.
    controle->setObjectName(marcador->objectName());
    controle->setMinimumSize(marcador->minimumSize());
    controle->setMaximumSize(marcador->maximumSize());
    QWidget* pai = marcador->parentWidget();
    if (QLayout* layout = pai->layout()) {
        // replaceWidget hands the old layout item to the caller, who has to delete it. The
        // recursive option is needed because the placeholder may sit in a nested layout.
        if (QLayoutItem* item = layout->replaceWidget(marcador, controle, Qt::FindChildrenRecursively))
            delete item;
    }
    for (QLabel* rotulo : pai->findChildren<QLabel*>())
        if (rotulo->buddy() == marcador)
            rotulo->setBuddy(foco);
    // From here on the form's own pointer to the placeholder is dangling. Code that runs after
    // MontarBuscas must use the new control, through a member such as IDBEditDialog1 or by its
    // object name.
    delete marcador;
    return controle;
}

// A lookup with its search "Pesquisa" (code and name) and the name shown beside it.
void ConfigurarBusca(TIDBEditDialog& AEdit, const QString& ATabela, const QString& ACampoTexto, const QString& AFiltro,
                     QLineEdit* ADescricao)
{
    // The filter "ATIVO = 'SIM'" gives "WHERE ATIVO = 'SIM' AND %WHERE%", and no filter gives
    // "WHERE %WHERE%". arg replaces only a percent sign followed by a digit, so the %WHERE% mark
    // stays in the text.
    const QString filtro = AFiltro.isEmpty() ? QString() : AFiltro + QStringLiteral(" AND ");
    AEdit.SetConnections(app::dmConexao().FDTransacao());
    AEdit.DialogCaption = QStringLiteral("Pesquisa");
    AEdit.CaseFormatUpper = QStringLiteral("UPPER(%s)");
    AEdit.SearchQuery = QStringLiteral("SELECT * FROM %1 WHERE %2%WHERE%").arg(ATabela, filtro);
    AEdit.AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger, TSearchComparison::scEqual);
    AEdit.AddSearchField(ACampoTexto, QStringLiteral("Descrição"), TFieldType::ftString, TSearchComparison::scBeginsWith);
    AEdit.SetQuickLookup(QStringLiteral("SELECT * FROM %1 WHERE %2CODIGO = :CODIGO").arg(ATabela, filtro),
                         QStringLiteral("CODIGO"), ACampoTexto, ADescricao);
    AEdit.SetEmptyText(QStringLiteral("Tecle F8"));
    AEdit.ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
}

// A search of the bank accounts of the company being edited (its code bound as :EMPRESA).
class TBuscaContaDaEmpresa : public TIDBEditDialog
{
public:
    TBuscaContaDaEmpresa(ui::DataSet& ADados, const QString& ACampo, std::function<int()> AEmpresa)
        : TIDBEditDialog(ADados, ACampo), FEmpresa(std::move(AEmpresa))
    {
    }

protected:
    // The base method runs first, since the parameter can be set only on a data set that already
    // has its SQL. FEmpresa is called at each search and not stored as a number, because the
    // company is not loaded yet when the control is built.
    void KeepSearchSql(QObject* ASender, const TSearchSql& ASql) override
    {
        TIDBEditDialog::KeepSearchSql(ASender, ASql);
        SearchDataSet()->setParam(QStringLiteral("EMPRESA"), FEmpresa());
    }

private:
    std::function<int()> FEmpresa;
};

QString Mensagem(const std::exception& AErro)
{
    return QString::fromUtf8(AErro.what());
}

} // namespace

// Builds the window without opening any data; that waits for FormShow. MontarBuscas has to run
// before bindControls, because it deletes the placeholders and puts in the lookup edits that are
// to be bound. It also creates IDBEditDialog1, whose edit gets the event filter further down.
TFrmConfigEmpresa::TFrmConfigEmpresa(QWidget* parent)
    : TfrmUniversal(parent), FUi(std::make_unique<Ui::FrmConfigEmpresa>())
{
    setObjectName(QStringLiteral("FrmConfigEmpresa"));
    setWindowTitle(QStringLiteral("Configuração e padronização do sistema"));
    setModal(true);

    QryParametros.setObjectName(QStringLiteral("QryParametros"));
    QryParametros.setTransaction(app::dmConexao().FDTransacao());
    QryParametros.setSql(QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    QryParametros.setUpdateTable(QStringLiteral("CONFIG_EMPRESAS"), Empresa);
    // The two certificate columns are filled by their buttons, in btnCertificadoClick and
    // Button3Click, and are not typed.
    for (const char* campo : {"EMPRESA", "END_UF", "NFE_CERTIFICADO_LOCAL", "NFE_CERTIFICADO_NUMSERIE", "NFE_CONTAB_CNPJ"})
        QryParametros.field(QString::fromLatin1(campo)).setReadOnly();
    connect(&QryParametros, &ui::DataSet::newRecord, this, [this] {
        for (const auto& [campo, valor] : TConfiguracaoEmpresa::PadroesNovaEmpresa())
            QryParametros.setValue(campo, valor);
    });

    // Every terminal of every company; written by name and company (never through the data set).
    QryTerminal.setObjectName(QStringLiteral("QryTerminal"));
    QryTerminal.setTransaction(app::dmConexao().FDTransacao());
    // The left join keeps a terminal whose company row is missing; it then shows without a company
    // name. The data set's row numbers are also the grid's row numbers, so both must keep this
    // order.
    QryTerminal.setSql(QStringLiteral("SELECT T.*, E.RAZAO_SOCIAL AS EMPRESA_NOME FROM CONFIG_TERMINAIS T "
                                      "LEFT JOIN CONFIG_EMPRESAS E ON E.EMPRESA = T.EMPRESA ORDER BY T.NOME, T.EMPRESA"));

    FUi->setupUi(this);
    EditSenhaA1 = FUi->EditSenhaA1;
    EditSenhaEmail = FUi->EditSenhaEmail;
    EditCSC = FUi->EditCSC;
    FGrade = FUi->gridTerminais;
    FGrade->setColumnCount(2);
    FGrade->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Empresa")});
    FGrade->horizontalHeader()->setStretchLastSection(true);
    FGrade->verticalHeader()->hide();
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi->BtnLogoRelatorios->setText(QStringLiteral("Logotipo NF-e\n(Nota Fiscal Eletrônica)"));
    FUi->imgLogo->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #B8C2CC; color: #8A97A5; }"));

    MontarListas();
    MontarBuscas();
    ui::bindControls(QryTerminal, *FUi->PageControlTerminal);
    ui::bindControls(QryParametros, *this);
    FEndereco = std::make_unique<TEnderecoPessoa>(QryParametros, TColunasPessoa::Empresa());

    // Typed text in capitals, except the trade name, the site and the e-mail (lower case).
    for (ui::DbEdit* e : FUi->TabDadosEmpresa->findChildren<ui::DbEdit*>()) {
        if (e == FUi->edtNomeFantasia || e == FUi->edtEmpresa)
            continue;
        e->setValidator(new TValidadorCaixa(e != FUi->edtSite && e != FUi->edtEmail, e));
    }

    connect(FUi->btnGravar, &QPushButton::clicked, this, &TFrmConfigEmpresa::btnGravarClick);
    connect(FUi->btnCancelar, &QPushButton::clicked, this, &TFrmConfigEmpresa::btnCancelarClick);
    connect(FUi->btnCadastrar, &QPushButton::clicked, this, &TFrmConfigEmpresa::btnCadastrarClick);
    connect(FUi->btnCertificado, &QAbstractButton::clicked, this, &TFrmConfigEmpresa::btnCertificadoClick);
    connect(FUi->Button3, &QAbstractButton::clicked, this, &TFrmConfigEmpresa::Button3Click);
    connect(FUi->btnValidarCertificado, &QPushButton::clicked, this, &TFrmConfigEmpresa::btnValidarCertificadoClick);
    connect(FUi->BtnLogoRelatorios, &QPushButton::clicked, this, &TFrmConfigEmpresa::BtnLogoRelatoriosClick);
    connect(FUi->btnCNPJ, &QAbstractButton::clicked, this, &TFrmConfigEmpresa::btnCNPJClick);
    connect(FUi->SpeedButton2, &QAbstractButton::clicked, this, &TFrmConfigEmpresa::SpeedButton2Click);
    FUi->btnCNPJ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FUi->SpeedButton2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // Otherwise Enter in an edit could press one of these buttons and save or close the window by
    // accident. The casts give the list one common element type.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(FUi->btnGravar), static_cast<QAbstractButton*>(FUi->btnCancelar),
                               static_cast<QAbstractButton*>(FUi->btnCadastrar)})
        if (auto* p = qobject_cast<QPushButton*>(b))
            p->setAutoDefault(false);
    // Entering the operational page refreshes the accountant's e-mail line, and entering the
    // system page goes back to its first inner page.
    connect(FUi->PageControl, &QTabWidget::currentChanged, this, [this] {
        QWidget* pagina = FUi->PageControl->currentWidget();
        if (pagina == FUi->TabOperacionais)
            TabOperacionaisShow();
        else if (pagina == FUi->TabConfigSistema)
            FUi->PageControlSistema->setCurrentIndex(0);
    });
    connect(FUi->PageControlSistema, &QTabWidget::currentChanged, this, [this] {
        if (FUi->PageControlSistema->currentWidget() == FUi->TabConfPlanoContas)
            FUi->PageControlPlanoContas->setCurrentIndex(0);
    });
    // The printer lists are read again at each visit to this page, not once for the life of the
    // window.
    connect(FUi->PageControlTerminal, &QTabWidget::currentChanged, this, [this] {
        if (FUi->PageControlTerminal->currentWidget() == FUi->TabSheet3)
            CarregarListasImpressora();
    });
    // The signal also comes for a move between columns of one row, which must not store and reload
    // the terminal. A negative row means that the grid has no current cell.
    connect(FGrade, &QTableWidget::currentCellChanged, this,
            [this](int linha, int, int anterior, int) {
                if (linha != anterior && linha >= 0)
                    SelecionarTerminal(linha);
            });
    connect(FUi->chkEmailEnviaXML, &QCheckBox::toggled, this, [this] { TabOperacionaisShow(); });
    // The logo and the CPF/CNPJ caption are set by code and not by a bound control, so they have
    // to follow the row by hand.
    connect(&QryParametros, &ui::DataSet::rowChanged, this, [this] {
        MostrarLogo();
        AjustarTipoCadastro();
    });
    // These three edits are checked when the focus leaves them; eventFilter tells them apart by
    // the watched object.
    for (QWidget* w : {static_cast<QWidget*>(FUi->EditCNPJ), static_cast<QWidget*>(FUi->edtCEP),
                       static_cast<QWidget*>(IDBEditDialog1->Edit())})
        w->installEventFilter(this);
    FUi->PageControl->setCurrentIndex(0);
    FUi->PageControlTerminal->setCurrentIndex(0);
    resize(1040, 660);
    Inicializar(app::TTipoFormulario::tfCadastro, QStringLiteral("FrmConfigEmpresa"));
    // The rights are tied to the buttons here and asked again with ExigirPermissao when a button
    // is clicked.
    PermissaoDoControle(FUi->btnGravar, QStringLiteral("ALTERAR"));
    PermissaoDoControle(FUi->btnCadastrar, QStringLiteral("INCLUIR"));
}

TFrmConfigEmpresa::~TFrmConfigEmpresa() = default;

// Created at first use and then kept. Only choosing and checking a certificate need this
// component, so opening the screen does not pay for it.
fiscal::TFiscalNFe& TFrmConfigEmpresa::FiscalNFe()
{
    if (!FFiscalNFe)
        FFiscalNFe = std::make_unique<fiscal::TFiscalNFe>();
    return *FFiscalNFe;
}

// In each pair the first part is shown and the second is what the column stores. The value's type
// is part of the choice: cbRegimeTributario stores the number 1, while cbAmbiente stores the text
// "0" for production. Codes need not follow the position either: the last entry of cbFrete is the
// sixth but stores 9.
void TFrmConfigEmpresa::MontarListas()
{
    using ui::ValueItems;
    // For lists whose visible text is itself the stored value, unlike the pairs of ValueItems.
    const auto textos = [](std::initializer_list<const char*> t) {
        QStringList l;
        for (const char* x : t)
            l << QString::fromUtf8(x);
        return l;
    };
    FUi->cbRegimeTributario->setItems(ValueItems{{QStringLiteral("1 - Simples Nacional"), 1},
                                                 {QStringLiteral("2 - Simples Nacional - excesso de sublimite da receita bruta"), 2},
                                                 {QStringLiteral("3 - Regime Normal"), 3}});
    FUi->cbTSLTipo->setItems(textos({"LT_ALL", "LT_TLSV1_2"}));
    FUi->cbTSLTipo->setToolTip(QStringLiteral("LT_ALL: TLS 1.2 ou mais novo; LT_TLSV1_2: somente TLS 1.2"));
    FUi->cbSSLTipo->setItems(ValueItems{{QStringLiteral("OpenSSL"), QStringLiteral("OPENSSL")},
                                        {QStringLiteral("WinCrypt"), QStringLiteral("WINCRYPT")},
                                        {QStringLiteral("Capicom"), QStringLiteral("CAPICOM")}});
    FUi->cbTipoDanfe->setItems(ValueItems{{QStringLiteral("Retrato"), QStringLiteral("1")}, {QStringLiteral("Paisagem"), QStringLiteral("2")}});
    FUi->cbAmbiente->setItems(ValueItems{{QStringLiteral("Produção (Real)"), QStringLiteral("0")},
                                         {QStringLiteral("Homologação (Teste)"), QStringLiteral("1")}});
    FUi->cbFrete->setItems(ValueItems{{QStringLiteral("Contratação do Frete por conta do Remetente (CIF);"), 0},
                                      {QStringLiteral("Contratação do Frete por conta do destinatário/remetente (FOB);"), 1},
                                      {QStringLiteral("Contratação do Frete por conta de terceiros;"), 2},
                                      {QStringLiteral("Transporte próprio por conta do remetente;"), 3},
                                      {QStringLiteral("Transporte próprio por conta do destinatário;"), 4},
                                      {QStringLiteral("Sem Transportadora."), 9}});
    FUi->cbFormaEmissao->setItems(ValueItems{{QStringLiteral("Normal"), QStringLiteral("1")},
                                             {QStringLiteral("Contingência (offline)"), QStringLiteral("2")},
                                             {QStringLiteral("SCAN"), QStringLiteral("3")},
                                             {QStringLiteral("EPEC"), QStringLiteral("4")},
                                             {QStringLiteral("FSDA"), QStringLiteral("5")}});
    FUi->cbQRCode->setItems(ValueItems{{QStringLiteral("1.00"), 1}, {QStringLiteral("2.00"), 2}});
    FUi->cbTipoFiscal->setItems(ValueItems{{QStringLiteral("Fiscal"), QStringLiteral("FISCAL")},
                                           {QStringLiteral("Não Fiscal"), QStringLiteral("NAOFISCAL")}});
    FUi->cbFormatoImpressao->setItems(ValueItems{{QStringLiteral("Tela (Formato A4)"), QStringLiteral("TELA")},
                                                 {QStringLiteral("Bobina (40 Colunas)"), QStringLiteral("PDV")}});
    const ValueItems simNao{{QStringLiteral("Sim"), QStringLiteral("SIM")}, {QStringLiteral("Não"), QStringLiteral("NAO")}};
    FUi->cbAbrirGaveta->setItems(simNao);
    FUi->cbReforma->setItems(simNao);
    FUi->cbPagarComissao->setItems(ValueItems{{QStringLiteral("Venda"), QStringLiteral("VENDA")},
                                              {QStringLiteral("Recebimento"), QStringLiteral("RECEBIMENTO")},
                                              {QStringLiteral("Não Pagar"), QStringLiteral("NAO")}});
    FUi->cbTipoChavePix->setItems(ValueItems{{QStringLiteral("CPF/CNPJ"), 0},
                                             {QStringLiteral("Telefone"), 1},
                                             {QStringLiteral("Email"), 2},
                                             {QStringLiteral("Chave Aleatoria"), 3}});
    FUi->cbModeloEscPos->addItems(TListasImpressora::Modelos());
}

void TFrmConfigEmpresa::MontarBuscas()
{
    // The edit is made without a parent and gets one when trocar puts it into the layout. The
    // width comes after trocar, which copies the placeholder's maximum size and would overwrite
    // it. The returned edit still needs its search set up by the caller.
    auto busca = [this](ui::DataSet& dados, QLineEdit* marcador, const char* campo) {
        auto* edit = new TIDBEditDialog(dados, QString::fromLatin1(campo));
        trocar(marcador, edit, edit->Edit());
        edit->setMaximumWidth(140);
        return edit;
    };
    ConfigurarBuscaCfopSaida(*busca(QryParametros, FUi->IDBEditCfopDentro, "NFE_CFOP_DENTRO_ET"), FUi->edtCfopDentroDescricao);
    ConfigurarBuscaCfopSaida(*busca(QryParametros, FUi->IDBEditCfopFora, "NFE_CFOP_FORA_ET"), FUi->edtCfopForaDescricao);
    ConfigurarBuscaCfopSaida(*busca(QryTerminal, FUi->IDBEditCfopNFCe, "NFCE_CFOP"), FUi->edtCfopNFCeDescricao);

    // Accountants and administrators are limited to active records. The default customer and
    // salesperson below are searched without a filter.
    const QString ativo = QStringLiteral("ATIVO = 'SIM'");
    ConfigurarBusca(*busca(QryParametros, FUi->IDBEditContador, "FK_CONTADOR"), QStringLiteral("CONTADOR"),
                    QStringLiteral("NOME"), ativo, FUi->edtContadorNome);
    ConfigurarBusca(*busca(QryParametros, FUi->IDBEditAdministrador, "FK_ADMINISTRADOR"), QStringLiteral("ADMINISTRADOR"),
                    QStringLiteral("NOME"), ativo, FUi->edtAdministradorNome);
    ConfigurarBusca(*busca(QryParametros, FUi->IDBEditCliente, "FK_CLIENTEPADRAO"), QStringLiteral("CAD_CLIENTES"),
                    QStringLiteral("NOME"), {}, FUi->edtClienteNome);
    ConfigurarBusca(*busca(QryParametros, FUi->IDBEditVendedor, "FK_VENDPADRAO"), QStringLiteral("CAD_COLABORADOR"),
                    QStringLiteral("NOME"), {}, FUi->edtVendedorNome);
    {
        // Only the accounts of the company being set up: its PIX is credited to one of them.
        auto* pix = new TBuscaContaDaEmpresa(QryParametros, QStringLiteral("PIX_IDBANCO"),
                                             [this] { return QryParametros.value(Empresa).toInt(); });
        // Done by hand because busca creates a plain TIDBEditDialog, which would leave :EMPRESA
        // unbound in the search.
        trocar(FUi->IDBEditPixBanco, pix, pix->Edit());
        pix->setMaximumWidth(140);
        // This call also sets a quick lookup that carries the :EMPRESA filter, which only the
        // search binds. The SetQuickLookup below replaces it, so the two must stay in this order.
        // An account of another company can therefore show its name here; ValidarBancoPix refuses
        // it at saving.
        ConfigurarBusca(*pix, QStringLiteral("VIEW_CONTA_CORRENTE_DADOS"), QStringLiteral("DADOS_CONTA"),
                        QStringLiteral("EMPRESA = :EMPRESA"), FUi->edtPixBancoDados);
        // The code typed is named by the lookup whatever its company; the search lists the company's.
        pix->SetQuickLookup(QStringLiteral("SELECT * FROM VIEW_CONTA_CORRENTE_DADOS WHERE CODIGO = :CODIGO"),
                            QStringLiteral("CODIGO"), QStringLiteral("DADOS_CONTA"), FUi->edtPixBancoDados);
    }

    // Each entry ties a placeholder to the company column that holds the account's code and to the
    // edit that shows its name. A further default account needs an entry here besides its controls
    // and its column.
    const std::pair<QLineEdit*, std::pair<const char*, QLineEdit*>> contas[] = {
        {FUi->IDBEditPlaVendaCancelada, {"PLA_CONTAS_VENDACANCELADA", FUi->edtPlaVendaCancelada}},
        {FUi->IDBEditPlaFornecedor, {"PLA_CONTAS_FORNECEDOR", FUi->edtPlaFornecedor}},
        {FUi->IDBEditPlaComissao, {"PLA_CONTAS_COMISSAO", FUi->edtPlaComissao}},
        {FUi->IDBEditPlaVendasPadrao, {"PLA_CONTAS_VENDASPADRAO", FUi->edtPlaVendasPadrao}},
        {FUi->IDBEditPlaPgtoMulta, {"PLA_CONTAS_PGTOMULTA", FUi->edtPlaPgtoMulta}},
        {FUi->IDBEditPlaPgtoJuros, {"PLA_CONTAS_PGTOJUROS", FUi->edtPlaPgtoJuros}},
        {FUi->IDBEditPlaDescConcedido, {"PLA_CONTAS_DESC_CONCEDIDO", FUi->edtPlaDescConcedido}},
        {FUi->IDBEditPlaRecebJuros, {"PLA_CONTAS_RECEBJUROS", FUi->edtPlaRecebJuros}},
        {FUi->IDBEditPlaRecebeMulta, {"PLA_CONTAS_RECEBEMULTA", FUi->edtPlaRecebeMulta}},
        {FUi->IDBEditPlaDescRecebido, {"PLA_CONTAS_DESC_RECEBIDO", FUi->edtPlaDescRecebido}},
    };
    // These are set up one by one and not through ConfigurarBusca because they search by three
    // fields, the classification included, and list the accounts in the order of the chart.
    for (const auto& [marcador, destino] : contas) {
        TIDBEditDialog& edit = *busca(QryParametros, marcador, destino.first);
        edit.SetConnections(app::dmConexao().FDTransacao());
        edit.DialogCaption = QStringLiteral("Pesquisa");
        edit.CaseFormatUpper = QStringLiteral("UPPER(%s)");
        edit.SearchQuery = QStringLiteral("SELECT CODIGO, CODIGO_PLANO, NOME FROM PLANO_CONTAS_DETALHES WHERE %WHERE% "
                                          "ORDER BY CODIGO_PLANO");
        edit.AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código:"), TFieldType::ftInteger, TSearchComparison::scEqual);
        edit.AddSearchField(QStringLiteral("CODIGO_PLANO"), QStringLiteral("Classificação:"), TFieldType::ftString,
                            TSearchComparison::scBeginsWith);
        edit.AddSearchField(QStringLiteral("NOME"), QStringLiteral("Plano de Conta:"), TFieldType::ftString,
                            TSearchComparison::scBeginsWith);
        edit.SetQuickLookup(QStringLiteral("SELECT * FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO"),
                            QStringLiteral("CODIGO"), QStringLiteral("NOME"), destino.second);
        edit.SetEmptyText(QStringLiteral("Tecle F8"));
        edit.ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
        destino.second->setReadOnly(true);
    }

    // The municipality, as the first-run register has it.
    IDBEditDialog1 = busca(QryParametros, FUi->IDBEditDialog1, "END_IDCIDADE");
    IDBEditDialog1->SetConnections(app::dmConexao().FDTransacao());
    IDBEditDialog1->SetQuickLookup(
        QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO WHERE CODIGO_MUNICIPIO=:CODIGO_MUNICIPIO"),
        QStringLiteral("CODIGO_MUNICIPIO"), QStringLiteral("NOME_MUNICIPIO"), FUi->edtNomeCidade);
    IDBEditDialog1->DialogCaption = QStringLiteral("Pesquisa");
    IDBEditDialog1->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    IDBEditDialog1->SearchQuery = QStringLiteral("SELECT CODIGO_MUNICIPIO, NOME_MUNICIPIO, UF_SIGLA, CODIGO_UF "
                                                 "FROM VIEW_MUNICIPIO_ESTADO WHERE %WHERE%");
    IDBEditDialog1->AddSearchField(QStringLiteral("CODIGO_MUNICIPIO"), QStringLiteral("Código"), TFieldType::ftInteger,
                                   TSearchComparison::scEqual);
    IDBEditDialog1->AddSearchField(QStringLiteral("NOME_MUNICIPIO"), QStringLiteral("Municipio"), TFieldType::ftString,
                                   TSearchComparison::scBeginsWith);
    IDBEditDialog1->AddSearchField(QStringLiteral("UF_SIGLA"), QStringLiteral("UF"), TFieldType::ftString,
                                   TSearchComparison::scBeginsWith);
    IDBEditDialog1->ButtonKeyClickBtn = QKeyCombination(Qt::Key_F8);
    IDBEditDialog1->SetButtonHint(QStringLiteral("Pesquisar o município (F8)"));
    // Sends the button's path through the same step as leaving the edit, so a municipality that
    // was picked is treated like one that was typed.
    IDBEditDialog1->OnClickBtn = [this](QObject*) { IDBEditDialog1Exit(); };
}

// ---- opening ----

void TFrmConfigEmpresa::FormShow()
{
    // A failed opening, for instance with no company selected, ends as a message here and does not
    // leave the method as an exception.
    try {
        AbrirConfiguracao();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, Titulo, true);
    }
}

// Loads the company of the session and puts its row in edit mode, then fills the terminal grid,
// reads the secrets into their plain edits and applies the user's rights. The calls at the end
// need the open data sets, since they set field rights and show values of the row.
void TFrmConfigEmpresa::AbrirConfiguracao()
{
    QryParametros.close();
    QryParametros.setParam(Empresa, app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    QryParametros.open();
    if (QryParametros.isEmpty())
        throw core::InvalidOperation(QStringLiteral("Empresa não selecionada."));
    QryParametros.setParam(Empresa, QryParametros.value(Empresa));
    QryParametros.edit();

    // Changes kept from an earlier opening would otherwise be laid over the fresh rows and saved
    // with them.
    FTerminaisAlterados.clear();
    FTerminalOriginal.clear();
    QryTerminal.close();
    QryTerminal.open();
    PreencherGradeTerminais();

    // The secrets as this terminal's key reads them; with a key that cannot read them (not the
    // database's, or not the one an earlier version wrote them with) none is shown (what it would
    // read is not what was typed) and the screen says why.
    FSegredosLidos.clear();
    // Asked once for the whole table: when the key does not fit, Abrir is not called for any of
    // the secrets.
    const bool chaveDoBanco = app::EmLeituraPropria(app::dmConexao().DBConexao(),
                                                    [](db::Transaction& t) { return app::TChaveSegredos::LeSegredos(t); });
    bool algumGuardado = false;
    for (const Segredo& s : kSegredos) {
        const QString coluna = QString::fromLatin1(s.coluna);
        QLineEdit* edit = (*FUi).*(s.edit);
        const QString guardado = QryParametros.value(coluna).toString();
        // Remembers whether there is a stored secret at all. Without one, a key that does not fit
        // harms nothing and neither warning below is shown.
        algumGuardado = algumGuardado || !guardado.trimmed().isEmpty();
        QString claro;
        if (chaveDoBanco) {
            try {
                claro = app::TChaveSegredos::Abrir(guardado, coluna);
                // A null text in FSegredosLidos means "did not read", and GuardarSegredos relies
                // on it to leave the column alone. A secret that opened as null is therefore given
                // a text that is not null, to keep the two cases apart.
                if (claro.isNull())
                    claro = QStringLiteral("");
            } catch (const core::Error& erro) {
                app::TSistemaMensagens::LogarExcecao(erro, Titulo + QStringLiteral(": ") + coluna);
            }
        }
        // Kept as the mark of what was loaded; saving compares the edit with it to find out
        // whether the user changed the secret.
        FSegredosLidos.insert(coluna, claro);
        edit->setText(claro);
        edit->setModified(false);
    }
    // At most one warning appears. A key that cannot read the secrets comes first; one that reads
    // them but is not proven is reported only otherwise.
    if (!chaveDoBanco && algumGuardado)
        app::TSistemaMensagens::Atencao(app::TChaveSegredos::TextoChaveDivergente(), Titulo);
    else if (algumGuardado && !app::EmLeituraPropria(app::dmConexao().DBConexao(), [](db::Transaction& t) {
                 return app::TChaveSegredos::Comprovada(t);
             }))
        app::TSistemaMensagens::Atencao(app::TChaveSegredos::TextoChaveNaoComprovada(), Titulo);
    AplicarDireitos();
    AjustarTipoCadastro();
    MostrarLogo();
    TabOperacionaisShow();
}

void TFrmConfigEmpresa::AplicarDireitos()
{
    // The administrator right takes the place of a user name built into the program.
    const bool administrador = app::SessaoUsuario().EhAdministrador();
    FUi->pnTipoCadastro->setVisible(administrador);
    FUi->lblTipoFiscal->setVisible(administrador);
    FUi->cbTipoFiscal->setVisible(administrador);
    FUi->EditCNPJ->setEnabled(administrador);
    FUi->btnCNPJ->setEnabled(administrador);
    // The right is set on the fields as well as on the controls. EditCNPJExit and btnCNPJClick
    // also rely on the disabled edit: both return at once when it is not enabled.
    QryParametros.field(QStringLiteral("CNPJ")).setReadOnly(!administrador);
    QryParametros.field(QStringLiteral("TIPO")).setReadOnly(!administrador);
    QryTerminal.field(QStringLiteral("PDVTIPOFISCAL")).setReadOnly(!administrador);
}

void TFrmConfigEmpresa::PreencherGradeTerminais()
{
    // Rebuilding the grid can move its current cell, and the signal would call SelecionarTerminal
    // while QryTerminal is walked row by row. The flag makes that call return at once.
    FMudandoTerminal = true;
    FGrade->setRowCount(0);
    const int linhas = QryTerminal.rowCount();
    FGrade->setRowCount(linhas);
    // Starts at the first row, or at -1 when there is none. With three terminals and this
    // computer's in the last row, the loop sets 2; with no match it stays 0.
    int atual = linhas > 0 ? 0 : -1;
    for (int i = 0; i < linhas; ++i) {
        QryTerminal.setCurrentRow(i);
        const QString nome = QryTerminal.value(QStringLiteral("NOME")).toString();
        const int empresa = QryTerminal.value(Empresa).toInt();
        FGrade->setItem(i, 0, new QTableWidgetItem(nome));
        FGrade->setItem(i, 1, new QTableWidgetItem(
                                  QStringLiteral("%1 - %2").arg(empresa).arg(QryTerminal.value(QStringLiteral("EMPRESA_NOME")).toString())));
        // Name and company have to match together, since one terminal name can appear under
        // several companies. The name is compared without regard to case.
        if (nome.compare(app::dmConexao().NomeTerminal(), Qt::CaseInsensitive) == 0
            && empresa == app::SessaoEmpresa().DadosEmpresa().EMPRESA)
            atual = i;
    }
    FMudandoTerminal = false;
    if (atual >= 0) {
        // The loop left the data set on its last row, so it must go back to the chosen one before
        // EditarTerminalAtual reads and edits it. The grid is moved under the flag because the
        // data set is already there.
        QryTerminal.setCurrentRow(atual);
        FMudandoTerminal = true;
        FGrade->setCurrentCell(atual, 0);
        FMudandoTerminal = false;
        EditarTerminalAtual();
    }
}

void TFrmConfigEmpresa::SelecionarTerminal(int ALinha)
{
    // Leaves when the code itself moves the grid or when the terminal is already the current one,
    // whose edit would otherwise be restarted.
    if (FMudandoTerminal || ALinha < 0 || ALinha == QryTerminal.currentRow())
        return;
    try {
        // The order matters: the changes are gathered while the old row is still current and in
        // edit mode. cancel() then drops that edit, which loses nothing because the changes now
        // sit in FTerminaisAlterados, and only after that does the data set move.
        GuardarTerminalAtual();
        QryTerminal.cancel();
        QryTerminal.setCurrentRow(ALinha);
        EditarTerminalAtual();
        if (FGrade->currentRow() != ALinha) {
            FMudandoTerminal = true;
            FGrade->setCurrentCell(ALinha, 0);
            FMudandoTerminal = false;
        }
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, Titulo, true);
    }
}

void TFrmConfigEmpresa::EditarTerminalAtual()
{
    // A row already being edited is left alone. Taking FTerminalOriginal again at that point would
    // record typed values as the stored ones.
    if (QryTerminal.isEmpty() || QryTerminal.isEditing())
        return;
    QryTerminal.edit();
    // The originals are taken before the pending changes are laid over the row. If a port goes
    // from COM1 to COM3 and the user leaves and comes back, the original is still COM1 and the
    // edit shows COM3, so the change is found again. In the other order it would look unchanged
    // and drop out of the save.
    FTerminalOriginal.clear();
    for (int i = 0; i < QryTerminal.fieldCount(); ++i) {
        const QString campo = QryTerminal.fieldAt(i).name();
        FTerminalOriginal.insert(campo.toUpper(), QryTerminal.value(campo));
    }
    const QPair<QString, int> chave{QryTerminal.value(QStringLiteral("NOME")).toString(), QryTerminal.value(Empresa).toInt()};
    const QVariantMap pendentes = FTerminaisAlterados.value(chave);
    for (auto it = pendentes.cbegin(); it != pendentes.cend(); ++it)
        QryTerminal.setValue(it.key(), it.value());
    // The model box is filled here by code, and GuardarTerminalAtual copies its text back into the
    // row.
    FUi->cbModeloEscPos->setCurrentText(QryTerminal.value(QStringLiteral("MODELOESCPOS")).toString());
    CarregarListasImpressora();
}

// Compares the row being edited with FTerminalOriginal and keeps the differences under the
// terminal's name and company. Nothing reaches the database here; btnGravarClick writes what has
// been gathered.
void TFrmConfigEmpresa::GuardarTerminalAtual()
{
    if (!QryTerminal.isEditing())
        return;
    // The two printer boxes are copied by hand and updateRecord brings in the bound controls. Both
    // have to come before the comparison, or the last entries typed would be missed.
    QryTerminal.setValue(QStringLiteral("MODELOESCPOS"), FUi->cbModeloEscPos->currentText().trimmed());
    QryTerminal.setValue(QStringLiteral("PORTAESCPOS"), FUi->cbPortaEscPos->currentText().trimmed());
    QryTerminal.updateRecord();
    QVariantMap alteracoes;
    for (int i = 0; i < QryTerminal.fieldCount(); ++i) {
        const QString campo = QryTerminal.fieldAt(i).name().toUpper();
        if (ColunaDeIdentificacao(campo))
            continue;
        const QVariant antes = FTerminalOriginal.value(campo);
        const QVariant agora = QryTerminal.value(campo);
        const bool vazioAntes = antes.isNull() || antes.toString().isEmpty();
        const bool vazioAgora = agora.isNull() || agora.toString().isEmpty();
        // Null and empty count as the same, so a control that turns a null column into an empty
        // text is no change. Clearing a column that held "5" is one, because only one side is
        // empty.
        if ((vazioAntes && vazioAgora) || (antes == agora && antes.isNull() == agora.isNull()))
            continue;
        alteracoes.insert(campo, agora);
    }
    const QPair<QString, int> chave{QryTerminal.value(QStringLiteral("NOME")).toString(), QryTerminal.value(Empresa).toInt()};
    // A terminal set back to its original values loses its entry, so no UPDATE is run for it.
    if (alteracoes.isEmpty())
        FTerminaisAlterados.remove(chave);
    else
        FTerminaisAlterados.insert(chave, alteracoes);
}

void TFrmConfigEmpresa::CarregarListasImpressora()
{
    // clear() also empties the box's text, so the model is held here and put back once the list is
    // filled.
    const QString modelo = FUi->cbModeloEscPos->currentText();
    FUi->cbModeloEscPos->clear();
    FUi->cbModeloEscPos->addItems(TListasImpressora::Modelos());
    FUi->cbModeloEscPos->setCurrentText(modelo);

    const QString porta = QryTerminal.isOpen() ? QryTerminal.value(QStringLiteral("PORTAESCPOS")).toString() : QString();
    FUi->cbPortaEscPos->clear();
    FUi->cbPortaEscPos->addItems(TListasImpressora::Portas(porta));
    FUi->cbPortaEscPos->setCurrentText(porta);
}

// ---- company kind, logo, e-mail page ----

bool TFrmConfigEmpresa::Fisica() const
{
    // The blanks of a padded column are trimmed before comparing. A closed data set or any other
    // value counts as a company, with CNPJ.
    return QryParametros.isOpen() && QryParametros.value(QStringLiteral("TIPO")).toString().trimmed() == QLatin1String("FISICA");
}

void TFrmConfigEmpresa::AjustarTipoCadastro()
{
    FUi->lblCNPJ->setText(Fisica() ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
}

// Shows the accountant's e-mail line only while sending the XML is switched on. It runs at
// opening, when the page is shown and when the box is toggled.
void TFrmConfigEmpresa::TabOperacionaisShow()
{
    const bool mostrar = QryParametros.isOpen()
                         && QryParametros.value(QStringLiteral("EMAIL_ENVIA_XML")).toString() == QLatin1String("SIM");
    FUi->lblEmailContador->setVisible(mostrar);
    FUi->edtEmailEnviaXMLEmail->setVisible(mostrar);
}

void TFrmConfigEmpresa::MostrarLogo()
{
    const QByteArray bytes = QryParametros.isOpen() ? QryParametros.value(QStringLiteral("IMG_LOGO")).toByteArray() : QByteArray();
    QPixmap figura;
    if (!bytes.isEmpty() && figura.loadFromData(bytes)) {
        // The picture is scaled into the label less 8 pixels each way and keeps its proportions:
        // in a label of 200 by 100, a square logo becomes 92 by 92.
        FUi->imgLogo->setPixmap(
            figura.scaled(FUi->imgLogo->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    FUi->imgLogo->setPixmap(QPixmap());
    // Bytes that do not load as a picture are still reported as present, so the user can tell them
    // from a company without a logo.
    FUi->imgLogo->setText(bytes.isEmpty() ? QStringLiteral("Sem logo") : QStringLiteral("Imagem carregada"));
}

// The handlers that set a value by code call this first, so that the value is set on a row in edit
// mode. It does nothing when the row is already being edited.
void TFrmConfigEmpresa::ParametrosEmEdicao()
{
    if (QryParametros.isOpen() && !QryParametros.isEditing())
        QryParametros.edit();
}

void TFrmConfigEmpresa::BtnLogoRelatoriosClick()
{
    const QString arquivo = ui::presenter().openFileName(
        QStringLiteral("Logotipo NF-e"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif);;Todos os Arquivos (*)"));
    if (arquivo.isEmpty())
        return;
    try {
        QFile imagem(arquivo);
        if (!imagem.open(QIODevice::ReadOnly))
            throw core::FileError(QStringLiteral("Não foi possível ler a imagem \"%1\".").arg(arquivo));
        ParametrosEmEdicao();
        // The file's bytes go into the row as they are and not as the scaled picture. They are
        // stored with the rest when the screen is saved.
        QryParametros.setValue(QStringLiteral("IMG_LOGO"), imagem.readAll());
        MostrarLogo();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, Titulo, true);
    }
}

// ---- document, postcode, municipality, state registration ----

void TFrmConfigEmpresa::EditCNPJExit()
{
    // For a user without the administrator right the edit is disabled, and the stored document is
    // neither checked nor reformatted.
    if (!FUi->EditCNPJ->isEnabled() || !QryParametros.isEditing())
        return;
    // The text typed must reach the data set before it is read back; otherwise the check would see
    // the value from before this edit.
    FUi->EditCNPJ->writePending();
    const QString documento = QryParametros.value(QStringLiteral("CNPJ")).toString().trimmed();
    if (documento.isEmpty())
        return;
    const std::optional<QString> formatado = TEnderecoPessoa::DocumentoFormatado(documento, Fisica());
    if (!formatado) {
        app::TSistemaMensagens::Avisar(QStringLiteral("CNPJ inválido ou não informado!"));
        FUi->EditCNPJ->setFocus();
        return;
    }
    // The formatted document is set before the search for duplicates, because CNPJDuplicado
    // compares the text exactly.
    QryParametros.setValue(QStringLiteral("CNPJ"), *formatado);
    VerificarCNPJDuplicado();
}

// Returns true for an empty document or one that no other company has. A duplicate is cleared from
// the row and answers false; a failed query also answers false but leaves the document in place.
bool TFrmConfigEmpresa::VerificarCNPJDuplicado()
{
    const QString tipo = Fisica() ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
    const QString documento = QryParametros.value(QStringLiteral("CNPJ")).toString().trimmed();
    if (documento.isEmpty())
        return true;
    try {
        const std::optional<TDocumentoExistente> existente = TConfiguracaoEmpresa::CNPJDuplicado(
            app::dmConexao().FDTransacao(), documento, QryParametros.value(Empresa).toInt());
        if (!existente)
            return true;
        app::TSistemaMensagens::Informar(tipo + QStringLiteral(" informado já está cadastrado.") + QStringLiteral("\r\r")
                                             + QStringLiteral("Código: ") + QString::number(existente->Codigo)
                                             + QStringLiteral("\r") + QStringLiteral("Nome: ") + existente->Nome,
                                         QStringLiteral("Cadastro de Emprersa"));
        QryParametros.setValue(QStringLiteral("CNPJ"), QString());
        FUi->EditCNPJ->setFocus();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::Erro(QStringLiteral("Erro ao verificar ") + tipo + QStringLiteral(": ") + Mensagem(erro));
    }
    return false;
}

void TFrmConfigEmpresa::btnCNPJClick()
{
    // The lookup is made for companies only, so a row of kind FISICA is left alone, as is a
    // document this user may not change.
    if (Fisica() || !QryParametros.isEditing() || !FUi->EditCNPJ->isEnabled())
        return;
    FUi->EditCNPJ->writePending();
    const QString documento = QryParametros.value(QStringLiteral("CNPJ")).toString().trimmed();
    if (documento.isEmpty()) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Informe o CNPJ para consultar."));
        FUi->EditCNPJ->setFocus();
        return;
    }
    if (!net::TCNPJService::GetInstance().ValidarCNPJ(documento)) {
        app::TSistemaMensagens::Avisar(QStringLiteral("CNPJ inválido!"));
        FUi->EditCNPJ->setFocus();
        return;
    }
    // The block ends the wait cursor before any message appears, so the user does not meet a
    // message box with an hourglass.
    TResultadoConsulta resultado;
    {
        TCursorEspera cursor;
        resultado = FEndereco->PreencherPorCNPJ(documento);
    }
    // A lookup can succeed and still not find the city in the register. That case gets its own
    // message, as the municipality then has to be chosen by hand.
    if (!resultado.Sucesso)
        app::TSistemaMensagens::Avisar(resultado.MensagemErro);
    else if (!resultado.CidadeEncontrada)
        app::TSistemaMensagens::Informar(QStringLiteral("Cidade não encontrada: ") + resultado.Cidade);
}

void TFrmConfigEmpresa::SpeedButton2Click()
{
    if (!QryParametros.isEditing())
        return;
    // The shortcut can fire while the postcode is still being typed, so the pending text is
    // written to the data set first.
    FUi->edtCEP->writePending();
    const QString cep = QryParametros.value(QStringLiteral("END_CEP")).toString().trimmed();
    if (cep.isEmpty())
        return;
    TResultadoConsulta resultado;
    {
        TCursorEspera cursor;
        resultado = FEndereco->PreencherPorCEP(cep);
    }
    if (!resultado.Sucesso)
        app::TSistemaMensagens::Avisar(resultado.MensagemErro);
    else if (!resultado.CidadeEncontrada)
        app::TSistemaMensagens::Informar(QStringLiteral("Cidade não encontrada no cadastro: ") + resultado.Cidade);
}

// Only puts the postcode in its written form; the address is looked up by SpeedButton2Click alone,
// so leaving the edit never overwrites an address.
void TFrmConfigEmpresa::edtCEPExit()
{
    if (!QryParametros.isEditing())
        return;
    FUi->edtCEP->writePending();
    const QString cep = QryParametros.value(QStringLiteral("END_CEP")).toString().trimmed();
    if (!cep.isEmpty())
        QryParametros.setValue(QStringLiteral("END_CEP"), toolkit::FormatarCEP(cep));
}

void TFrmConfigEmpresa::IDBEditDialog1Exit()
{
    FEndereco->SairMunicipio(IDBEditDialog1->text());
}

// An empty registration passes. Otherwise it is checked by the rules of the state shown in edtUF,
// so the same number can be good in one state and refused in another, and the formatted text
// replaces the typed one.
bool TFrmConfigEmpresa::ValidarInscricaoEstadual()
{
    FUi->edtIE->writePending();
    const QString ie = QryParametros.value(QStringLiteral("INSC_ESTADUAL")).toString().trimmed();
    if (ie.isEmpty())
        return true;
    const std::optional<QString> formatada = TEnderecoPessoa::InscricaoFormatada(ie, FUi->edtUF->text().trimmed());
    if (!formatada) {
        app::TSistemaMensagens::Erro(QStringLiteral("Isncrição Estadua Invalida!"));
        FUi->edtIE->setFocus();
        return false;
    }
    if (QryParametros.isEditing())
        QryParametros.setValue(QStringLiteral("INSC_ESTADUAL"), *formatada);
    return true;
}

// The rule and its text come from TMensagensEmail; here an objection is shown, the focus goes to
// the edit and the save stops.
bool TFrmConfigEmpresa::ValidarUsuarioEmail()
{
    const QString problema =
        app::TMensagensEmail::ProblemaUsuario(QryParametros.value(QStringLiteral("EMAIL_USUARIO")).toString());
    if (problema.isEmpty())
        return true;
    app::TSistemaMensagens::Erro(problema);
    FUi->edtEmailUsuario->setFocus();
    return false;
}

// ---- certificates ----

void TFrmConfigEmpresa::btnCertificadoClick()
{
    // The picker opens where the certificate is looked for: the folder of the file chosen before,
    // else the program's certificate store under the base folder (else the base folder itself),
    // never the folder the program happened to be started from.
    const QString atual = QryParametros.value(QStringLiteral("NFE_CERTIFICADO_LOCAL")).toString().trimmed();
    // A stored path that is relative says nothing about the folder, so it is skipped and the
    // certificate store is tried.
    QString pasta = QFileInfo(atual).isAbsolute() ? QFileInfo(atual).absolutePath() : QString();
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        pasta = core::pathUnderBase(QStringLiteral("Certificados"));
    if (!QFileInfo(pasta).isDir())
        pasta = core::basePath();
    const QString arquivo = ui::presenter().openFileName(QStringLiteral("Selecione o Certificado"), pasta,
                                                         QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*)"));
    // A cancelled dialog must not wipe the path already set.
    if (arquivo.isEmpty())
        return;
    ParametrosEmEdicao();
    QryParametros.setValue(QStringLiteral("NFE_CERTIFICADO_LOCAL"), arquivo);
}

void TFrmConfigEmpresa::Button3Click()
{
    const QString tipo = QryParametros.value(QStringLiteral("NFE_SSL_TIPO")).toString();
    // With OpenSSL the certificate comes from a file, so there is no list of installed
    // certificates to pick a serial number from.
    if (tipo.trimmed().toUpper() == QLatin1String("OPENSSL")) {
        app::TSistemaMensagens::Informar(
            QStringLiteral("[Tipo de SSL] Para ler número de série de certificado digital,\rutilize WinCrypt ou Capicom."));
        return;
    }
    try {
        // The component takes the library type and the password before the selection, both as they
        // stand on the screen, so a choice not saved yet is already used.
        app::TUtilitariosCertificado::SetCertificadoDigital(FiscalNFe(), tipo);
        FiscalNFe().SSL().setSenha(EditSenhaA1->text().toUtf8());
        const QString serie = FiscalNFe().SSL().SelecionarCertificado();
        // No certificate chosen leaves the stored serial number as it was.
        if (serie.isEmpty())
            return;
        ParametrosEmEdicao();
        QryParametros.setValue(QStringLiteral("NFE_CERTIFICADO_NUMSERIE"), serie);
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Erro ao carregar o certificado: ") + Mensagem(erro));
    }
}

void TFrmConfigEmpresa::btnValidarCertificadoClick()
{
    // Checks what the screen holds and not what was last saved, so a new file and password can be
    // tried before saving.
    const QString arquivo = QryParametros.value(QStringLiteral("NFE_CERTIFICADO_LOCAL")).toString().trimmed();
    if (arquivo.isEmpty()) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Primeiro coloque o caminho do certificado digital!"));
        // Opens the file picker and stops there: after choosing a file the user presses the button
        // again.
        btnCertificadoClick();
        return;
    }
    if (EditSenhaA1->text().isEmpty()) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Senha obrigatória!"));
        EditSenhaA1->setFocus();
        return;
    }
    try {
        const TResultadoCertificado resultado = TVerificacaoCertificado::Verificar(
            FiscalNFe(), QryParametros.value(QStringLiteral("NFE_SSL_TIPO")).toString(), arquivo, EditSenhaA1->text(),
            QryParametros.value(QStringLiteral("NFE_CERTIFICADO_NUMSERIE")).toString());
        app::TSistemaMensagens::Informar(resultado.Mensagem, resultado.Titulo);
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::Avisar(QStringLiteral("Erro ao carregar o certificado: ") + Mensagem(erro));
    }
}

// ---- saving, a further company, leaving ----

void TFrmConfigEmpresa::GuardarSegredos(db::Transaction& ATransacao)
{
    // A terminal that cannot read the stored secrets saves nothing: the settings it would save are
    // re-applied with those secrets, which it cannot give.
    bool algumGuardado = false;
    for (const Segredo& s : kSegredos)
        algumGuardado = algumGuardado || !QryParametros.value(QString::fromLatin1(s.coluna)).toString().trimmed().isEmpty();
    // Without a stored secret there is nothing this terminal could fail to read, so a different
    // key does not block the save. Raising here reaches the rollback in btnGravarClick.
    if (algumGuardado && !app::TChaveSegredos::LeSegredos(ATransacao))
        throw core::UserMessageError(app::TChaveSegredos::TextoChaveDivergente());
    // A value of the older form is written again sealed only by a key that provably opens it: one
    // merely read as text by another key would be sealed as garbage.
    const bool comprovada = app::TChaveSegredos::Comprovada(ATransacao);
    for (const Segredo& s : kSegredos) {
        const QString coluna = QString::fromLatin1(s.coluna);
        const QString texto = ((*FUi).*(s.edit))->text();
        const QString lido = FSegredosLidos.value(coluna);
        // Unchanged and already sealed, or a column that did not read, is left as it is; one of the
        // older scrambled form that read is written again sealed.
        if (texto == lido
            && (lido.isNull() || !comprovada || !app::TChaveSegredos::FormaAntiga(QryParametros.value(coluna).toString())))
            continue;
        const QString guardado = app::TChaveSegredos::Guardar(ATransacao, texto);
        // The limit applies to the sealed text, since that is what the column holds: 250
        // characters pass and 251 raise. Stopping here undoes the whole save before the database
        // has to refuse the value.
        if (guardado.size() > kTamanhoSegredo)
            throw core::ArgumentError(QStringLiteral("O valor do campo %1 é longo demais para ser guardado.").arg(coluna));
        ParametrosEmEdicao();
        QryParametros.setValue(coluna, guardado.isEmpty() ? QString() : guardado);
    }
}

// Checks the counter of the NFC-e and then that of the NF-e. The && stops at the first "Não", so
// the second question is not asked once the save is off.
bool TFrmConfigEmpresa::ConferirSequenciaNFCe()
{
    return ConferirSequencia(QStringLiteral("NFCE_SEQUENCIA"), QStringLiteral("NFCE_SERIE"), QStringLiteral("NFCE"),
                             QStringLiteral("NFC-e"), QStringLiteral("Nº da Última NFC-e"))
           && ConferirSequencia(QStringLiteral("NFE_SEQUENCIA"), QStringLiteral("NFE_SERIE"), QStringLiteral("NFE"),
                                QStringLiteral("NF-e"), QStringLiteral("Última Sequência NF-e"));
}

bool TFrmConfigEmpresa::ConferirSequencia(const QString& ACampo, const QString& ACampoSerie, const QString& ATipoNF,
                                          const QString& AModelo, const QString& ATitulo)
{
    // A column that the table does not have cannot be lowered, so its check passes.
    if (!QryParametros.isEditing() || QryParametros.fieldIndex(ACampo) < 0)
        return true;
    const int novo = QryParametros.value(ACampo).toInt();
    const int empresa = QryParametros.value(Empresa).toInt();
    if (empresa <= 0)
        return true;
    // The series as it will be saved: the numbers go with it.
    const QString serie = QryParametros.value(ACampoSerie).toString();
    // The saved counter and the highest used number are read in one transaction, apart from the
    // edit in progress. The screen's row already holds the typed number and could not give the
    // saved one.
    const auto [gravado, usado] = app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query q(t.database(), t, QStringLiteral("SELECT %1 FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA").arg(ACampo));
        q.setInt(QStringLiteral("EMPRESA"), empresa);
        q.open();
        // A missing row or an empty counter counts as 0.
        const int valor = q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInt();
        q.close();
        return std::pair{valor, TConfiguracaoEmpresa::NumeroUsadoAcima(t, empresa, ATipoNF, serie, novo)};
    });
    // Asks only when the counter was changed and a kept document holds a higher number. With 120
    // saved, 100 typed and a document at 118 the question comes; with 130 typed and nothing above
    // it, it does not. An unchanged counter passes even if a document lies above it.
    if (novo == gravado || !usado)
        return true;
    if (ui::presenter().question(ATitulo, TConfiguracaoEmpresa::PerguntaSequencia(ATitulo, AModelo, novo, *usado)))
        return true;
    // Only this field goes back to the saved number. The other entries stay on the screen, and
    // returning false stops the save before its transaction starts.
    QryParametros.setValue(ACampo, gravado);
    app::TSistemaMensagens::Atencao(QStringLiteral("Nada foi gravado. \"%1\" voltou ao número gravado (%2); as outras "
                                                   "alterações continuam na tela: grave de novo para guardá-las.")
                                        .arg(ATitulo)
                                        .arg(gravado),
                                    Titulo);
    return false;
}

bool TFrmConfigEmpresa::ValidarBancoPix()
{
    // Repeats on saving what the search already limits, since a code can also be typed straight
    // into the edit.
    const QString recusa = TConfiguracaoEmpresa::RecusaBancoPix(
        app::dmConexao().FDTransacao(), QryParametros.value(QStringLiteral("PIX_IDBANCO")).toInt(),
        QryParametros.value(Empresa).toInt());
    if (recusa.isEmpty())
        return true;
    app::TSistemaMensagens::Avisar(recusa);
    // Found by its object name, which trocar copied from the placeholder: the form's own pointer
    // no longer leads to a control.
    if (auto* pix = findChild<TIDBEditDialog*>(QStringLiteral("IDBEditPixBanco")))
        pix->Edit()->setFocus();
    return false;
}

bool TFrmConfigEmpresa::ValidarModeloSerieNFe()
{
    const int modelo = QryParametros.value(QStringLiteral("NFE_MODELO")).toInt();
    const QString recusa =
        TConfiguracaoEmpresa::RecusaModeloSerieNFe(modelo, QryParametros.value(QStringLiteral("NFE_SERIE")).toInt());
    if (recusa.isEmpty())
        return true;
    // The text and the focus agree because RecusaModeloSerieNFe also looks at the model first:
    // with both wrong, the model is named and gets the focus.
    app::TSistemaMensagens::Avisar(recusa);
    (modelo != 55 ? FUi->edtNFeModelo : FUi->edtNFeSerie)->setFocus();
    return false;
}

// Runs in three stages: the checks, which may stop with nothing written; the writes in one
// transaction; and, after the commit, applying the settings to this session. An error in the last
// stage is told apart, because by then the data is stored.
void TFrmConfigEmpresa::btnGravarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    try {
        // Brings the text of the control still in use into the row, so that the checks see what is
        // on the screen.
        if (QryParametros.isEditing())
            QryParametros.updateRecord();
        // The first check that fails ends the line, so the user gets one message and one focus at
        // a time.
        if (!ValidarInscricaoEstadual() || !ValidarUsuarioEmail() || !ValidarBancoPix() || !ValidarModeloSerieNFe())
            return;
        if (!ConferirSequenciaNFCe())
            return; // "Não": nothing saved, the screen stays open with what was typed
        // Changes are gathered when a terminal is left, and the one on display has not been left
        // yet. Without this call its last changes would not be saved.
        GuardarTerminalAtual();

        // The whole save in one transaction: a save that fails writes nothing.
        app::TdmConexao& conexao = app::dmConexao();
        db::Transaction& transacao = conexao.FDTransacao();
        conexao.IniciarTransacao();
        try {
            // The right is checked again inside the transaction, against the database and not just
            // the screen, before the first write.
            app::ExigirUsuarioNaEscrita(transacao, CodigoFuncionalidade(), QStringLiteral("ALTERAR"),
                                        QStringLiteral("gravar as configurações"), Titulo);
            GuardarSegredos(transacao);
            for (auto it = FTerminaisAlterados.cbegin(); it != FTerminaisAlterados.cend(); ++it)
                TConfiguracaoEmpresa::GravarTerminal(transacao, it.key().first, it.key().second, it.value());
            // Posted after GuardarSegredos, which sets the sealed secrets in this same row; in the
            // other order they would miss the post.
            if (QryParametros.isEditing()) {
                QryParametros.post();
                QryParametros.setParam(Empresa, QryParametros.value(Empresa));
            }
            conexao.ConfirmarTransacao();
        } catch (...) {
            // Undoes the terminals and the company row together, then passes the error on to the
            // outer handler, which shows it.
            conexao.CancelarTransacao();
            throw;
        }
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, Titulo, true);
        return; // the screen stays open with what was typed
    }
    // Cleared only after a commit: after a failed save the gathered changes are still there for
    // the next try.
    FTerminaisAlterados.clear();
    QryTerminal.cancel();
    try {
        // The session reads the company again, then the terminal is set up anew, so the rest of
        // the program works with the saved values without a restart.
        app::SessaoEmpresa().DefinirEmpresaAtiva(QryParametros.value(Empresa).toInt());
        app::dmConexao().InicializarTerminal();
        // After the session holds the saved row: the NF-e module reads its settings from there.
        TConfiguracaoEmpresa::ReaplicarNFe();
        app::TSistemaMensagens::Sucesso(QStringLiteral("Configurações gravadas."), Titulo);
    } catch (const std::exception& erro) {
        // Saved: what could not be applied on this computer is said as it is, never as a failed save.
        app::TSistemaMensagens::LogarExcecao(erro, Titulo);
        app::TSistemaMensagens::Atencao(QStringLiteral("As configurações foram gravadas, mas não puderam ser aplicadas "
                                                       "neste computador:\r\n")
                                            + app::TSistemaMensagens::TextoDoErro(erro),
                                        Titulo);
    }
    QryParametros.close();
    QryTerminal.close();
    accept();
}

// Drops both edits, and with them the gathered terminal changes, as nothing has been written yet.
// It calls QDialog::reject by its full name because the override below calls this method: a plain
// reject() would never end.
void TFrmConfigEmpresa::btnCancelarClick()
{
    QryParametros.cancel();
    QryTerminal.cancel();
    QryParametros.close();
    QryTerminal.close();
    QDialog::reject();
}

// Esc and the window's close button arrive here, so they drop the edits in the same way as the
// Cancelar button.
void TFrmConfigEmpresa::reject()
{
    btnCancelarClick();
}

void TFrmConfigEmpresa::btnCadastrarClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    if (!app::TSistemaMensagens::Confirmar(QStringLiteral("Tem certeza que deseja\rcadastrar outra empresa?"),
                                           QStringLiteral("Confirmação")))
        return;
    try {
        // A transaction of its own keeps the copy apart from the edit in progress. The copy is
        // read from the stored row, so changes typed here and not saved yet are not in it.
        db::Transaction transacao(app::dmConexao().DBConexao());
        transacao.start();
        TConfiguracaoEmpresa::CadastrarCopia(transacao, QryParametros.value(Empresa).toInt());
        transacao.commit();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, Titulo, true);
        return;
    }
    // The screen stays on the company it was editing; the copy has to be selected before it can be
    // changed.
    app::TSistemaMensagens::Sucesso(
        QStringLiteral("Cadastro foi realizado com sucesso.\rFoi feita uma cópia da atual empresa selecionada.\r\n\r\n"
                       "Na próxima tela, selecione a nova empresa para efetuar as alterações que desejar."));
}

bool TFrmConfigEmpresa::eventFilter(QObject* watched, QEvent* event)
{
    // A check can open a message or move the focus, which sends another FocusOut. FValidando stops
    // that one from starting a second check inside the first.
    if (event->type() == QEvent::FocusOut && !FValidando) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup menu is not leaving the field, so no
        // check runs and no message interrupts.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            FValidando = true;
            try {
                if (watched == FUi->EditCNPJ)
                    EditCNPJExit();
                else if (watched == FUi->edtCEP)
                    edtCEPExit();
                else if (watched == IDBEditDialog1->Edit())
                    IDBEditDialog1Exit();
            } catch (const std::exception& erro) {
                app::TSistemaMensagens::TratarErro(erro, Titulo, true);
            }
            // Placed after the catch, so a check that failed does not switch off the later ones.
            FValidando = false;
        }
    }
    // The event is always passed on, so the edit still does its own work on losing the focus.
    return TfrmUniversal::eventFilter(watched, event);
}

} // namespace tolv::masterdata
