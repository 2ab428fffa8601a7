/*
 * Builds and runs the modal form that registers one company, a row of CONFIG_EMPRESAS held by the
 * dataset QryCadEmpresa. The bound controls and FEndereco work on that same row, so a CNPJ or
 * postcode lookup shows up in the fields without being copied by the form. CriarParaInclusao opens
 * an empty row and fills in its defaults. Leaving the document, postcode or municipality field
 * then checks or completes it through eventFilter. Saving writes pending input, validates, makes
 * sure a chart of accounts exists and posts the row. Cancel, Escape and the window's close button
 * share one path that drops the edit.
 */
#include "masterdata/FrmCadEmpresa.h"

#include "masterdata/AjudantesTela.h"
#include "app/sessao/DmConexao.h"
#include "app/log/SistemaMensagens.h"
#include "masterdata/empresa/ConfiguracaoEmpresa.h"
#include "masterdata/financeiro/PlanoContasPadrao.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/pessoas/EnderecoPessoa.h"
#include "platform/core/Errors.h"
#include "platform/db/Transaction.h"
#include "platform/net/CNPJService.h"
#include "platform/toolkit/Cep.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTextEdit>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <iterator>

namespace tolv::masterdata {

namespace {

// Serves both as the key column's name and as the name of the :EMPRESA parameter in the query.
const QString Empresa = QStringLiteral("EMPRESA");
const QString RetornoVazio = QStringLiteral(" *** ");

// A caption above its control, as the register's fields are laid out.
QWidget* Campo(QWidget* APai, const QString& ALegenda, QWidget* AControle, QWidget* AExtra = nullptr,
               QLabel** ARotulo = nullptr)
{
    // The layouts reparent AControle and AExtra to the returned box, so the box owns them once it
    // is placed. ARotulo hands the caption back to a caller that has to change it later, as
    // lblCNPJ does when it switches between CNPJ and CPF.
    auto* caixa = new QWidget(APai);
    auto* coluna = new QVBoxLayout(caixa);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(2);
    auto* rotulo = new QLabel(ALegenda, caixa);
    rotulo->setBuddy(AControle);
    rotulo->setStyleSheet(QStringLiteral("color: #33404D;"));
    coluna->addWidget(rotulo);
    if (AExtra) {
        auto* linha = new QHBoxLayout();
        linha->setSpacing(2);
        linha->addWidget(AControle, 1);
        linha->addWidget(AExtra);
        coluna->addLayout(linha);
    } else {
        coluna->addWidget(AControle);
    }
    if (ARotulo)
        *ARotulo = rotulo;
    return caixa;
}

// Without focus of its own, the button leaves the cursor in the field beside it when clicked. That
// field then gets no exit event, which is why the click handlers read the field's text() directly
// instead of relying on a value already stored in the row.
QToolButton* BotaoConsulta(QWidget* APai, const QString& ANome, const QString& ADica)
{
    auto* botao = new QToolButton(APai);
    botao->setObjectName(ANome);
    botao->setText(QStringLiteral("🔍"));
    botao->setToolTip(ADica);
    botao->setFixedSize(30, 28);
    botao->setFocusPolicy(Qt::NoFocus); // keyboard users reach it by its shortcut
    return botao;
}

void Aviso(const QString& ATexto)
{
    app::TSistemaMensagens::Avisar(ATexto);
}

} // namespace

// The dataset is set up before the controls that bind to it, and lblCNPJ is created by the layout
// before the signals that rename it are connected. The query is not opened here: the form shows an
// empty state until PrepararInclusao opens it.
TFrmCadEmpresa::TFrmCadEmpresa(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCadEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro Empresa Nova"));
    setModal(true);

    QryCadEmpresa.setObjectName(QStringLiteral("QryCadEmpresa"));
    // The row is read and posted in the application's shared transaction, unlike the chart of
    // accounts, which btnGravarClick commits in a transaction of its own.
    QryCadEmpresa.setTransaction(app::dmConexao().FDTransacao());
    QryCadEmpresa.setSql(QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    QryCadEmpresa.setUpdateTable(QStringLiteral("CONFIG_EMPRESAS"), Empresa);
    QryCadEmpresa.field(Empresa).setReadOnly().setLabel(QStringLiteral("ID Empresa"));
    // The state is not typed by the user: it comes with the municipality or a lookup. edtUF below
    // takes no focus for the same reason.
    QryCadEmpresa.field(QStringLiteral("END_UF")).setReadOnly();
    // Shown as the column's own default, which the row takes when it is saved without a choice.
    QryCadEmpresa.field(QStringLiteral("REGIME_TRIB")).setDefault(1);
    connect(&QryCadEmpresa, &ui::DataSet::newRecord, this, &TFrmCadEmpresa::QryCadEmpresaNewRecord);
    FEndereco = std::make_unique<TEnderecoPessoa>(QryCadEmpresa, TColunasPessoa::Empresa());

    // Creates a bound field. The last argument picks the case validator: 1 installs
    // TValidadorCaixa(true), -1 installs TValidadorCaixa(false), as the site and e-mail use, and 0
    // installs none, as for the company code, the trade name and the postcode.
    auto edit = [this](const QString& campo, const QString& nome, int caixa = 1) {
        auto* e = new ui::DbEdit(QryCadEmpresa, campo, this);
        e->setObjectName(nome);
        e->setMinimumHeight(28);
        if (caixa != 0)
            e->setValidator(new TValidadorCaixa(caixa > 0, e));
        return e;
    };

    // ---- identification ----
    TipoCliente = new ui::DbRadioGroup(QryCadEmpresa, QStringLiteral("TIPO"), QStringLiteral("Tipo de Cadastro"),
                                       {{QStringLiteral("Jurídica"), QStringLiteral("JURIDICA")},
                                        {QStringLiteral("Física"), QStringLiteral("FISICA")}},
                                       this, 2);
    TipoCliente->setObjectName(QStringLiteral("TipoCliente"));
    edtEmpresa = edit(Empresa, QStringLiteral("edtEmpresa"), 0);
    edtEmpresa->setToolTip(QStringLiteral("Código da empresa ou filial (código 1 sempre será empresa matriz)"));
    edtEmpresa->setFocusPolicy(Qt::NoFocus);
    edtEmpresa->setMaximumWidth(110);
    edtRazaoSocial = edit(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("edtRazaoSocial"));
    edtNomeFantasia = edit(QStringLiteral("NOME_FANTASIA"), QStringLiteral("edtNomeFantasia"), 0);
    EditCNPJ = edit(QStringLiteral("CNPJ"), QStringLiteral("EditCNPJ"));
    btnCNPJ = BotaoConsulta(this, QStringLiteral("btnCNPJ"), QStringLiteral("Preencher pelo CNPJ (Ctrl+F)"));
    edtIE = edit(QStringLiteral("INSC_ESTADUAL"), QStringLiteral("edtIE"));
    edtIM = edit(QStringLiteral("INSC_MUNICIPAL"), QStringLiteral("edtIM"));
    edtCNAE = edit(QStringLiteral("ATIVIDADE_CNAE"), QStringLiteral("edtCNAE"));

    // ---- address ----
    edtCEP = edit(QStringLiteral("END_CEP"), QStringLiteral("edtCEP"), 0);
    btnBuscarCEP = BotaoConsulta(this, QStringLiteral("btnBuscarCEP"), QStringLiteral("Preencher pelo CEP (Ctrl+B)"));
    edtEndereco = edit(QStringLiteral("END_ENDERECO"), QStringLiteral("edtEndereco"));
    edtNumero = edit(QStringLiteral("END_NUMERO"), QStringLiteral("edtNumero"));
    edtComplemento = edit(QStringLiteral("END_COMPLEMENTO"), QStringLiteral("edtComplemento"));
    edtBairro = edit(QStringLiteral("END_BAIRRO"), QStringLiteral("edtBairro"));
    edtNomeCidade = new QLineEdit(this);
    edtNomeCidade->setObjectName(QStringLiteral("edtNomeCidade"));
    edtNomeCidade->setEnabled(false);
    edtNomeCidade->setMinimumHeight(28);
    IDBEditDialog1 = new TIDBEditDialog(QryCadEmpresa, QStringLiteral("END_IDCIDADE"), this);
    IDBEditDialog1->setObjectName(QStringLiteral("IDBEditDialog1"));
    IDBEditDialog1->setMaximumWidth(140);
    IDBEditDialog1->Edit()->setMinimumHeight(28);
    IDBEditDialog1->Edit()->setToolTip(QStringLiteral("Código IBGE do município"));
    IDBEditDialog1->SetConnections(app::dmConexao().FDTransacao());
    // A code typed by hand is looked up with this statement, and the NOME_MUNICIPIO it finds is
    // shown in the disabled edtNomeCidade. The search window uses the separate SearchQuery below,
    // whose %WHERE% marks the place of the condition built from the chosen search field.
    IDBEditDialog1->SetQuickLookup(
        QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO WHERE CODIGO_MUNICIPIO=:CODIGO_MUNICIPIO"),
        QStringLiteral("CODIGO_MUNICIPIO"), QStringLiteral("NOME_MUNICIPIO"), edtNomeCidade);
    IDBEditDialog1->SQLdbRetornoVazio = RetornoVazio;
    IDBEditDialog1->DialogCaption = QStringLiteral("Pesquisa");
    IDBEditDialog1->CaseFormatUpper = QStringLiteral("UPPER(%s)"); // names are stored in mixed case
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
    // A municipality chosen in the search completes the state as a typed one does.
    IDBEditDialog1->OnClickBtn = [this](QObject*) { IDBEditDialog1Exit(); };
    edtUF = edit(QStringLiteral("END_UF"), QStringLiteral("edtUF"));
    edtUF->setMaxLength(2);
    edtUF->setMaximumWidth(50);
    edtUF->setFocusPolicy(Qt::NoFocus);

    // ---- contact and taxes ----
    edtFone = edit(QStringLiteral("TELEFONE"), QStringLiteral("edtFone"));
    edtSite = edit(QStringLiteral("SITE"), QStringLiteral("edtSite"), -1);
    edtEmail = edit(QStringLiteral("EMAIL"), QStringLiteral("edtEmail"), -1);
    cbRegimeTributario = new ui::DbComboBox(QryCadEmpresa, QStringLiteral("REGIME_TRIB"), this);
    cbRegimeTributario->setObjectName(QStringLiteral("cbRegimeTributario"));
    // The text is what the user sees; the number beside it is the value kept in REGIME_TRIB. The
    // default of 1 set above therefore shows as the first item.
    cbRegimeTributario->setItems({{QStringLiteral("1 - Simples Nacional"), 1},
                                  {QStringLiteral("2 - Simples Nacional - excesso de sublimite da receita bruta"), 2},
                                  {QStringLiteral("3 - Regime Normal"), 3}});
    cbRegimeTributario->setMinimumHeight(28);

    // ---- logo ----
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    // The fixed size matters to MostrarLogo, which scales the picture to this label; a label that
    // grew with its picture would change the target size each time.
    imgLogo->setFixedSize(200, 150);
    imgLogo->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #B8C2CC; color: #8A97A5; }"));
    BtnLogoRelatorios = new QPushButton(QStringLiteral("Logo na NF-e"), this);
    BtnLogoRelatorios->setObjectName(QStringLiteral("BtnLogoRelatorios"));
    BtnLogoRelatorios->setAutoDefault(false);

    btnGravar = new QPushButton(QStringLiteral("&Gravar e Sair"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar e Sair"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {btnGravar, btnCancelar}) {
        b->setAutoDefault(false); // Enter moves between the fields
        b->setMinimumSize(140, 34);
    }

    // ---- layout ----
    auto* identificacao = new QGroupBox(QStringLiteral("Empresa"), this);
    auto* g1 = new QGridLayout(identificacao);
    g1->setHorizontalSpacing(10);
    g1->setVerticalSpacing(6);
    g1->addWidget(TipoCliente, 0, 0, 1, 2);
    g1->addWidget(Campo(identificacao, QStringLiteral("ID Empresa"), edtEmpresa), 0, 3);
    g1->addWidget(Campo(identificacao, QStringLiteral("Razão Social"), edtRazaoSocial), 1, 0, 1, 4);
    g1->addWidget(Campo(identificacao, QStringLiteral("Nome fantasia:"), edtNomeFantasia), 2, 0, 1, 4);
    // The caption is kept in lblCNPJ because it carries state: TipoClienteClick sets it to CPF or
    // CNPJ, and ValidarDocumento reads it to choose the rule for the number.
    g1->addWidget(Campo(identificacao, QStringLiteral("CNPJ"), EditCNPJ, btnCNPJ, &lblCNPJ), 3, 0);
    g1->addWidget(Campo(identificacao, QStringLiteral("I.E."), edtIE), 3, 1);
    g1->addWidget(Campo(identificacao, QStringLiteral("I.M."), edtIM), 3, 2);
    g1->addWidget(Campo(identificacao, QStringLiteral("CNAE"), edtCNAE), 3, 3);
    for (int c = 0; c < 4; ++c)
        g1->setColumnStretch(c, c == 0 ? 3 : 2);

    auto* logo = new QGroupBox(QStringLiteral("Logo"), this);
    auto* gLogo = new QVBoxLayout(logo);
    gLogo->addWidget(imgLogo, 0, Qt::AlignHCenter);
    gLogo->addWidget(BtnLogoRelatorios);
    gLogo->addStretch();

    auto* topo = new QHBoxLayout();
    topo->addWidget(identificacao, 1);
    topo->addWidget(logo);

    auto* endereco = new QGroupBox(QStringLiteral("Endereço"), this);
    auto* g2 = new QGridLayout(endereco);
    g2->setHorizontalSpacing(10);
    g2->setVerticalSpacing(6);
    g2->addWidget(Campo(endereco, QStringLiteral("CEP"), edtCEP, btnBuscarCEP), 0, 0);
    g2->addWidget(Campo(endereco, QStringLiteral("Endereço"), edtEndereco), 0, 1, 1, 3);
    g2->addWidget(Campo(endereco, QStringLiteral("Número"), edtNumero), 0, 4);
    g2->addWidget(Campo(endereco, QStringLiteral("Complemento"), edtComplemento), 1, 0, 1, 2);
    g2->addWidget(Campo(endereco, QStringLiteral("Bairro"), edtBairro), 1, 2, 1, 3);
    auto* cidade = new QWidget(endereco);
    auto* linhaCidade = new QHBoxLayout(cidade);
    linhaCidade->setContentsMargins(0, 0, 0, 0);
    linhaCidade->setSpacing(4);
    linhaCidade->addWidget(IDBEditDialog1);
    linhaCidade->addWidget(edtNomeCidade, 1);
    g2->addWidget(Campo(endereco, QStringLiteral("Cód. Cidade [IBGE] | Cidade"), cidade), 2, 0, 1, 4);
    QLabel* lblUF = nullptr;
    g2->addWidget(Campo(endereco, QStringLiteral("&UF"), edtUF, nullptr, &lblUF), 2, 4);
    lblUF->setBuddy(edtUF);
    g2->setColumnStretch(0, 2);
    g2->setColumnStretch(1, 2);
    g2->setColumnStretch(2, 2);
    g2->setColumnStretch(3, 2);
    g2->setColumnStretch(4, 1);

    auto* contato = new QGroupBox(QStringLiteral("Contato e tributação"), this);
    auto* g3 = new QGridLayout(contato);
    g3->setHorizontalSpacing(10);
    g3->setVerticalSpacing(6);
    g3->addWidget(Campo(contato, QStringLiteral("Fone"), edtFone), 0, 0);
    g3->addWidget(Campo(contato, QStringLiteral("Site da Empresa"), edtSite), 0, 1);
    g3->addWidget(Campo(contato, QStringLiteral("E - mail da Empresa"), edtEmail), 0, 2);
    g3->addWidget(Campo(contato, QStringLiteral("Regime Tributário"), cbRegimeTributario), 1, 0, 1, 3);
    g3->setColumnStretch(0, 1);
    g3->setColumnStretch(1, 2);
    g3->setColumnStretch(2, 2);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);

    auto* raiz = new QVBoxLayout(this);
    // Keeps the dialog from being made smaller than its layout needs, so fields cannot be squeezed
    // out of sight.
    raiz->setSizeConstraint(QLayout::SetMinimumSize);
    raiz->setContentsMargins(14, 12, 14, 12);
    raiz->setSpacing(8);
    raiz->addLayout(topo);
    raiz->addWidget(endereco);
    raiz->addWidget(contato);
    raiz->addStretch();
    raiz->addLayout(botoes);

    // Keyboard order: the fields as they are read, top to bottom.
    QWidget* ordem[] = {TipoCliente->buttons().value(0), edtRazaoSocial, edtNomeFantasia, EditCNPJ, edtIE, edtIM,
                        edtCNAE, edtCEP, edtEndereco, edtNumero, edtComplemento, edtBairro, IDBEditDialog1->Edit(),
                        edtFone, edtSite, edtEmail, cbRegimeTributario, BtnLogoRelatorios, btnGravar, btnCancelar};
    // setTabOrder links two neighbours at a time, so the chain has to be built from the start of
    // the array. A null entry, such as the first one if the radio group had no buttons, drops out
    // with the pairs it belongs to. A new field must be added to the array at its place or Tab
    // will reach it out of order.
    for (size_t i = 1; i < std::size(ordem); ++i)
        if (ordem[i - 1] && ordem[i])
            setTabOrder(ordem[i - 1], ordem[i]);

    // ---- commands ----
    connect(btnGravar, &QPushButton::clicked, this, &TFrmCadEmpresa::btnGravarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmCadEmpresa::btnCancelarClick);
    connect(btnCNPJ, &QToolButton::clicked, this, &TFrmCadEmpresa::btnCNPJClick);
    connect(btnBuscarCEP, &QToolButton::clicked, this, &TFrmCadEmpresa::btnBuscarCEPClick);
    connect(BtnLogoRelatorios, &QPushButton::clicked, this, &TFrmCadEmpresa::BtnLogoRelatoriosClick);
    btnCNPJ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    btnBuscarCEP->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // Changing the choice toggles two buttons, the one losing the mark and the one getting it;
    // testing marcado refreshes the caption once instead of twice.
    for (QAbstractButton* b : TipoCliente->buttons())
        connect(b, &QAbstractButton::toggled, this, [this](bool marcado) {
            if (marcado)
                TipoClienteClick();
        });
    // The caption and the logo are not bound controls, so they have to be refreshed by hand
    // whenever the dataset is reopened, moves to another row or changes the current one.
    auto mostrarRegistro = [this] {
        TipoClienteClick();
        MostrarLogo();
    };
    connect(&QryCadEmpresa, &ui::DataSet::reset, this, mostrarRegistro);
    connect(&QryCadEmpresa, &ui::DataSet::currentChanged, this, mostrarRegistro);
    connect(&QryCadEmpresa, &ui::DataSet::rowChanged, this, [this] {
        TipoClienteClick();
        MostrarLogo();
    });
    // The filter goes on the inner edit of IDBEditDialog1, not on the composite widget, because
    // the inner edit is what gains and loses the keyboard focus.
    for (QWidget* w : {static_cast<QWidget*>(EditCNPJ), static_cast<QWidget*>(edtCEP),
                       static_cast<QWidget*>(IDBEditDialog1->Edit())})
        w->installEventFilter(this);
    // The dataset is still closed here, which MostrarLogo treats as having no picture, so the
    // label starts with its "Sem logo" text.
    MostrarLogo();
    resize(920, sizeHint().height());
}

// Defined here, where TEnderecoPessoa is a complete type, as destroying FEndereco requires.
TFrmCadEmpresa::~TFrmCadEmpresa() = default;

// Returns a dialog ready for typing, or throws. If the database fails while the row is being
// prepared, the dialog is deleted before the error goes on; otherwise it would stay alive as a
// child of its parent, half prepared and with no pointer for the caller to free it by.
TFrmCadEmpresa* TFrmCadEmpresa::CriarParaInclusao(QWidget* parent)
{
    auto* frm = new TFrmCadEmpresa(parent);
    try {
        frm->PrepararInclusao();
    } catch (...) {
        delete frm;
        throw;
    }
    return frm;
}

// The key -1 opens the query for its columns without loading an existing company. The append must
// come after the open, and it triggers QryCadEmpresaNewRecord, which fills in the defaults.
void TFrmCadEmpresa::PrepararInclusao()
{
    QryCadEmpresa.close();
    QryCadEmpresa.setParam(Empresa, -1);
    QryCadEmpresa.open();
    QryCadEmpresa.append();
}

// TIPO is set before the loop, so a value for TIPO among the company defaults would take its
// place.
void TFrmCadEmpresa::QryCadEmpresaNewRecord()
{
    QryCadEmpresa.setValue(QStringLiteral("TIPO"), QStringLiteral("JURIDICA"));
    for (const auto& [campo, valor] : TConfiguracaoEmpresa::PadroesNovaEmpresa())
        QryCadEmpresa.setValue(campo, valor);
}

// ValidarDocumento, edtCEPExit and the two lookup buttons write to the row only while this holds.
// The logo button instead calls edit() itself when it does not.
bool TFrmCadEmpresa::EmEdicao() const
{
    return QryCadEmpresa.isEditing();
}

void TFrmCadEmpresa::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. Moving the focus then would take the user out of the field being filled, so only a
    // show made by the program does it.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        edtRazaoSocial->setFocus(); // FormShow
}

// ---- the municipality ----

void TFrmCadEmpresa::IDBEditDialog1Exit()
{
    // Reached in two ways: when the focus leaves the code field, and after the search button,
    // through OnClickBtn. Both complete the address from the code now in the field.
    FEndereco->SairMunicipio(IDBEditDialog1->text());
}

// ---- the document, the postcode and the state registration ----

void TFrmCadEmpresa::TipoClienteClick()
{
    // The type is read from the row, not from the radio buttons, so the caption also follows a row
    // that has just been loaded. A closed dataset, or a TIPO other than FISICA, gives the CNPJ
    // caption.
    const bool fisica = QryCadEmpresa.isOpen()
                        && QryCadEmpresa.value(QStringLiteral("TIPO")).toString().trimmed() == QLatin1String("FISICA");
    if (lblCNPJ)
        lblCNPJ->setText(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
}

// Checks the number as CPF or CNPJ and puts its formatted form in the row. On failure it warns,
// returns the focus to the field and gives false. Both callers skip it when the field is blank, so
// a company can be saved without a document.
bool TFrmCadEmpresa::ValidarDocumento()
{
    const bool fisica = lblCNPJ->text() == QLatin1String("CPF");
    if (EmEdicao())
        EditCNPJ->writePending(); // what was typed first, so the formatted value is the one kept
    const std::optional<QString> formatado = TEnderecoPessoa::DocumentoFormatado(EditCNPJ->text(), fisica);
    if (!formatado) {
        Aviso(QStringLiteral("%1 inválido ou não informado!").arg(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ")));
        EditCNPJ->setFocus();
        return false;
    }
    if (EmEdicao())
        QryCadEmpresa.setValue(QStringLiteral("CNPJ"), *formatado);
    return true;
}

void TFrmCadEmpresa::EditCNPJExit()
{
    if (!EditCNPJ->text().trimmed().isEmpty())
        ValidarDocumento();
}

void TFrmCadEmpresa::edtCEPExit()
{
    const QString cep = edtCEP->text().trimmed();
    if (cep.isEmpty() || !EmEdicao())
        return;
    // Pending text is written first, as in ValidarDocumento; written later, it would replace the
    // formatted postcode set on the next line.
    edtCEP->writePending();
    QryCadEmpresa.setValue(QStringLiteral("END_CEP"), toolkit::FormatarCEP(cep));
}

// The rule for a state registration depends on the state, so END_UF has to be in the row already.
// This runs at saving and not on leaving the field, since the field comes before the municipality
// in the keyboard order. A blank registration passes.
bool TFrmCadEmpresa::ValidarInscricaoEstadual()
{
    const QString ie = edtIE->text().trimmed();
    if (ie.isEmpty())
        return true;
    if (EmEdicao())
        edtIE->writePending();
    const std::optional<QString> formatada =
        TEnderecoPessoa::InscricaoFormatada(ie, QryCadEmpresa.value(QStringLiteral("END_UF")).toString());
    if (!formatada) {
        app::TSistemaMensagens::Erro(QStringLiteral("Isncrição Estadua Invalida!"));
        edtIE->setFocus();
        return false;
    }
    if (EmEdicao())
        QryCadEmpresa.setValue(QStringLiteral("INSC_ESTADUAL"), *formatada);
    return true;
}

// ---- lookups ----

void TFrmCadEmpresa::btnCNPJClick()
{
    if (!EmEdicao())
        return;
    const QString documento = EditCNPJ->text().trimmed();
    if (documento.isEmpty()) {
        Aviso(QStringLiteral("Informe o CNPJ para consultar."));
        EditCNPJ->setFocus();
        return;
    }
    // The number is checked before the lookup, so a mistyped one gets its warning at once and no
    // query is made for it.
    if (!net::TCNPJService::GetInstance().ValidarCNPJ(documento)) {
        Aviso(QStringLiteral("CNPJ inválido!"));
        EditCNPJ->setFocus();
        return;
    }
    PreencherPorCNPJ();
}

void TFrmCadEmpresa::PreencherPorCNPJ()
{
    TResultadoConsulta resultado;
    {
        // The inner block limits the wait cursor to the lookup; it has ended before a message is
        // shown below.
        TCursorEspera cursor;
        btnCNPJ->setEnabled(false);
        resultado = FEndereco->PreencherPorCNPJ(EditCNPJ->text().trimmed());
        btnCNPJ->setEnabled(true);
    }
    if (!resultado.Sucesso) {
        ui::presenter().message(ui::MessageIcon::Warning, QStringLiteral("Atenção"), resultado.MensagemErro);
        return;
    }
    // An unknown city is a warning and not a failure: the other data found stay in the row, and
    // the user picks the municipality by hand.
    if (!resultado.CidadeEncontrada)
        Aviso(QStringLiteral("Cidade não encontrada: ") + resultado.Cidade);
    app::TSistemaMensagens::Sucesso(QStringLiteral("CNPJ consultado com sucesso!"));
}

void TFrmCadEmpresa::btnBuscarCEPClick()
{
    if (!EmEdicao())
        return;
    const QString cep = edtCEP->text().trimmed();
    if (!cep.isEmpty())
        PreencherPorCEP(cep);
}

void TFrmCadEmpresa::PreencherPorCEP(const QString& ACEP)
{
    TResultadoConsulta resultado;
    {
        TCursorEspera cursor;
        resultado = FEndereco->PreencherPorCEP(ACEP);
    }
    if (!resultado.Sucesso) {
        ui::presenter().message(ui::MessageIcon::Warning, QStringLiteral("Atenção"), resultado.MensagemErro);
        return;
    }
    if (!resultado.CidadeEncontrada)
        Aviso(QStringLiteral("Cidade não encontrada no cadastro: ") + resultado.Cidade);
    // A postcode does not tell the building number, so that is the next thing to type. If the
    // cursor was still in the postcode field, this move also triggers its exit handling, which
    // formats it.
    edtNumero->setFocus();
}

// ---- the logo ----

void TFrmCadEmpresa::BtnLogoRelatoriosClick()
{
    const QString arquivo = ui::presenter().openFileName(
        QStringLiteral("Logo na NF-e"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("All (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;GIF Image (*.gif);;"
                       "JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;"
                       "Enhanced Metafiles (*.emf);;Metafiles (*.wmf)"));
    if (arquivo.isEmpty())
        return;
    try {
        QFile imagem(arquivo);
        // Raised as an exception so that an unreadable file is reported by the same catch as a
        // database error.
        if (!imagem.open(QIODevice::ReadOnly))
            throw core::FileError(QStringLiteral("Não foi possível ler a imagem \"%1\".").arg(arquivo));
        const QByteArray bytes = imagem.readAll();
        // Editing starts only after the file has been read, so a failed read leaves the row's
        // state as it was. The bytes are stored as they are in the file, neither decoded nor
        // scaled; the scaling in MostrarLogo affects the screen alone.
        if (!EmEdicao())
            QryCadEmpresa.edit();
        QryCadEmpresa.setValue(QStringLiteral("IMG_LOGO"), bytes);
        MostrarLogo();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, QStringLiteral("Logo na NF-e"), true);
    }
}

// Has three outcomes: the scaled picture, "Sem logo" when there are no bytes, and "Imagem
// carregada" when there are bytes that Qt cannot draw. The last case still keeps the image in the
// row.
void TFrmCadEmpresa::MostrarLogo()
{
    const QByteArray bytes = QryCadEmpresa.isOpen() ? QryCadEmpresa.value(QStringLiteral("IMG_LOGO")).toByteArray()
                                                    : QByteArray();
    QPixmap figura;
    if (!bytes.isEmpty() && figura.loadFromData(bytes)) {
        // The 8 pixels taken off leave a margin inside the border: the 200 x 150 label gives a box
        // of 192 x 142. An 800 x 600 picture is limited by the height and becomes 189 x 142.
        imgLogo->setPixmap(figura.scaled(imgLogo->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    imgLogo->setPixmap(QPixmap());
    imgLogo->setText(bytes.isEmpty() ? QStringLiteral("Sem logo") : QStringLiteral("Imagem carregada"));
}

// ---- saving and leaving ----

void TFrmCadEmpresa::btnGravarClick()
{
    try {
        // Brings the text of the field still being edited into the row first, since the button can
        // be reached with input not yet written, and the checks below partly read the row. A
        // failed check returns with the dialog open and the edit intact.
        QryCadEmpresa.updateRecord();
        if (!EditCNPJ->text().trimmed().isEmpty() && !ValidarDocumento())
            return;
        if (!ValidarInscricaoEstadual())
            return;
        if (EmEdicao()) {
            // The accounts the company points at by default exist in a chart that had none.
            db::Transaction plano(app::dmConexao().DBConexao());
            // This transaction is committed before the company row is posted, so the accounts are
            // there when the row refers to them. If the post then fails, the accounts stay.
            plano.start();
            TPlanoContasPadrao::CriarSeVazio(plano);
            plano.commit();
            QryCadEmpresa.post();
        }
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, QStringLiteral("Cadastro Empresa Nova"), true);
        return; // the row stays as typed, still to be saved
    }
    accept();
}

// Calls QDialog::reject by its full name: the form's own reject() leads back here, and calling
// that would never end.
void TFrmCadEmpresa::btnCancelarClick()
{
    if (EmEdicao())
        QryCadEmpresa.cancel();
    QDialog::reject();
}

// Escape and the window's close button arrive here in Qt, so they drop the edit just as the cancel
// button does.
void TFrmCadEmpresa::reject()
{
    btnCancelarClick();
}

void TFrmCadEmpresa::keyPressEvent(QKeyEvent* event)
{
    // Enter works like Tab. It keeps its usual handling in multi-line texts, in a QLineEdit that
    // is not a ui::BoundControl, and in a widget whose "tag" property is 999. The buttons have
    // autoDefault off, so Enter on one of them moves on instead of pressing it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* foco = focusWidget();
        const bool texto = qobject_cast<QPlainTextEdit*>(foco) || qobject_cast<QTextEdit*>(foco);
        const bool editSimples = qobject_cast<QLineEdit*>(foco) && !dynamic_cast<ui::BoundControl*>(foco);
        const bool marcado = foco && foco->property("tag").toInt() == 999;
        if (foco && !texto && !editSimples && !marcado) {
            focusNextChild();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Turns the loss of focus into the exit handlers. The filter runs before the field's own handling
// of the event, so typed text may not be in the row yet; the handlers call writePending for that
// reason. The event is then passed on, and the field still gets it.
bool TFrmCadEmpresa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !FValidando) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the field, not the window (a message box taking the focus is no exit).
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // An exit handler may show a message or call setFocus, and both cause further focus
            // changes. For example, a bad CNPJ left with Tab sends the focus back from the next
            // field; without this flag that field's exit handler would run inside this one.
            FValidando = true;
            try {
                if (watched == EditCNPJ)
                    EditCNPJExit();
                else if (watched == edtCEP)
                    edtCEPExit();
                else if (watched == IDBEditDialog1->Edit())
                    IDBEditDialog1Exit();
            } catch (const std::exception& erro) {
                // An exception must not travel through Qt's event delivery, so it is reported
                // here. Catching it also lets the line below clear the flag; left set, it would
                // turn off the exit checks for the rest of the dialog's life.
                app::TSistemaMensagens::TratarErro(erro, QStringLiteral("Cadastro Empresa Nova"), true);
            }
            FValidando = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tolv::masterdata
