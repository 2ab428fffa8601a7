/*
 * Runs the shared part of a person registration form: it lays out the controls, binds them to the
 * QryCadastro record and applies the address and document rules of TEnderecoPessoa. A derived
 * register passes its table and type values, adds its own fields through MontarProprios and
 * supplies EditDocumento and DocumentoFisica. Exits registered with AoSair reach their actions
 * through eventFilter, which runs them only while the record is being edited and does not start
 * one inside another. The lookups by postcode and by CNPJ fill the record through FEndereco and
 * report their outcome in a message.
 */
#include "masterdata/pessoas/FrmCadPessoa.h"
#include "ui_FrmCadPessoa.h"

#include "masterdata/AjudantesTela.h"
#include "app/sessao/DmConexao.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "app/banco/TransacaoPropria.h"
#include "masterdata/pessoas/CamposFiscaisPessoa.h"
#include "masterdata/pessoas/EnderecoPessoa.h"
#include "platform/net/CNPJService.h"
#include "platform/toolkit/Cep.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace tolv::masterdata {

namespace {

QString mensagemDe(const std::exception& AErro)
{
    return QString::fromUtf8(AErro.what());
}

} // namespace

TfrmCadPessoa::TfrmCadPessoa(const QString& ATabela, const QString& AJuridica, const QString& AFisica,
                             QWidget* parent)
    : TfrmBaseCadastro(parent), FUiPessoa(std::make_unique<Ui::FrmCadPessoa>()), FTabela(ATabela), FJuridica(AJuridica)
{
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código")).setReadOnly();
    QryCadastro.field(QStringLiteral("NOME")).setLabel(QStringLiteral("Nome | Razão Social"));
    QryCadastro.field(QStringLiteral("CPF_CNPJ")).setLabel(QStringLiteral("CPF | CNPJ"));
    QryCadastro.field(QStringLiteral("CELULAR")).setLabel(QStringLiteral("Celular"));
    QryCadastro.field(QStringLiteral("END_ENDERECO")).setLabel(QStringLiteral("Endereço"));
    QryCadastro.field(QStringLiteral("END_CIDADE")).setLabel(QStringLiteral("Município"));
    QryCadastro.field(QStringLiteral("END_UF")).setLabel(QStringLiteral("UF")).setReadOnly();
    // Works on the same QryCadastro the controls are bound to, so the lookups write to the record
    // and not to the edits.
    FEndereco = std::make_unique<TEnderecoPessoa>(QryCadastro, TColunasPessoa::Pessoa());

    // The layout is FrmCadPessoa.ui; its controls take their fields from it.
    FUiPessoa->setupUi(AreaCadastro());
    Ui::FrmCadPessoa& u = *FUiPessoa;
    EditCodigo = u.EditCodigo;
    rgTipo = u.rgTipo;
    rgTipo->setItems({{QStringLiteral("Jurídica"), AJuridica}, {QStringLiteral("Física"), AFisica}});
    rgAtivo = u.rgAtivo;
    EditNome = u.EditNome;
    pgcDados = u.pgcDados;
    pgcEndereco = u.pgcEndereco;
    edtCEP = u.edtCEP;
    btnBuscaCep = u.btnBuscaCep;
    edtEndereco = u.edtEndereco;
    edtNumero = u.edtNumero;
    edtComplemento = u.edtComplemento;
    edtBairro = u.edtBairro;
    edtReferencia = u.edtReferencia;
    edtNomeCidade = u.edtNomeCidade;
    EditUFPJ = u.EditUFPJ;
    edtFone = u.edtFone;
    edtCelular = u.edtCelular;
    edtEmail = u.edtEmail;
    edtContato = u.edtContato;
    FIdentificacao = u.layIdentificacao;
    // The municipality's lookup edit takes the place the layout keeps for it.
    IDBEditDialog1 = new TIDBEditDialog(QryCadastro, QStringLiteral("END_IDCIDADE"));
    IDBEditDialog1->setObjectName(u.IDBEditDialog1->objectName());
    // replaceWidget hands back the layout item that held the placeholder, and the caller owns it,
    // hence this delete. The placeholder widget itself is not destroyed by the swap and is deleted
    // apart. Its pointer is then cleared because the layout structure lives as long as the form.
    delete u.linCidade->replaceWidget(u.IDBEditDialog1, IDBEditDialog1);
    delete u.IDBEditDialog1;
    u.IDBEditDialog1 = nullptr;
    ConfigurarMunicipio();
    ui::bindControls(QryCadastro, *AreaCadastro());
    // Typed in upper case, except the postcode, the code and the e-mail (lower case).
    EmCaixa({EditNome, edtEndereco, edtNumero, edtComplemento, edtBairro, edtReferencia, EditUFPJ, edtFone, edtCelular,
             edtContato});
    EmCaixa({edtEmail}, false);

    connect(btnBuscaCep, &QToolButton::clicked, this, [this] { btnBuscaCepClick(); });
    AoSair(edtCEP, [this] { edtCEPExit(); });
    AoSair(IDBEditDialog1->Edit(), [this] { IDBEditDialog1Exit(); });
    // The record's type, whenever the record or its values change.
    connect(&QryCadastro, &ui::DataSet::reset, this, [this] { TipoAlterado(); });
    // TipoAlterado is virtual: a signal raised while this constructor still runs reaches the empty
    // base version, so it cannot touch controls the register has not assigned yet.
    connect(&QryCadastro, &ui::DataSet::currentChanged, this, [this] { TipoAlterado(); });
    connect(&QryCadastro, &ui::DataSet::stateChanged, this, [this] { TipoAlterado(); });
    connect(&QryCadastro, &ui::DataSet::rowChanged, this, [this] { TipoAlterado(); });
}

TfrmCadPessoa::~TfrmCadPessoa()
{
    // Controls losing the focus while the screen goes away run no exits.
    FValidando = true;
    // The actions may use members of a derived register, whose destructor has already run at this
    // point.
    FSaidas.clear();
}

bool TfrmCadPessoa::ValidarEnderecoFiscal()
{
    // The checks read the record, not the edits, so they see only what has already been written to
    // it.
    const auto texto = [this](const char* coluna) { return QryCadastro.value(QLatin1String(coluna)).toString(); };
    QString recusa = TCamposFiscaisPessoa::RecusaCEP(texto("END_CEP"));
    QWidget* campo = edtCEP;
    // An empty recusa means accepted so far, so each check runs only if those before it passed.
    // With a good postcode and a refused municipality, campo is the lookup edit, the e-mail check
    // is skipped and the focus goes to the municipality. The database is not read when the
    // postcode is already refused.
    if (recusa.isEmpty()) {
        const int municipio = QryCadastro.value(QStringLiteral("END_IDCIDADE")).toInt();
        recusa = app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
            return TCamposFiscaisPessoa::RecusaMunicipio(t, municipio, texto("END_UF"));
        });
        campo = IDBEditDialog1->Edit();
    }
    if (recusa.isEmpty()) {
        recusa = TCamposFiscaisPessoa::RecusaEmail(texto("EMAIL"));
        campo = edtEmail;
    }
    if (recusa.isEmpty())
        return true;
    ExibirMensagem(recusa, QStringLiteral("AVISO"));
    campo->setFocus();
    return false;
}

void TfrmCadPessoa::ConfigurarCamposTabela()
{
    // Only the table varies between registers. The column names are fixed here, so a table used
    // with this form must have CODIGO, NOME and ATIVO.
    FTabelaPrincipal = FTabela;
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

void TfrmCadPessoa::EmCaixa(std::initializer_list<ui::DbEdit*> AEdits, bool AMaiusculas)
{
    // A line edit does not take ownership of its validator, so each one is given its edit as
    // parent. An edit holds one validator: calling this again for the same edit replaces the case
    // set before.
    for (ui::DbEdit* e : AEdits)
        e->setValidator(new TValidadorCaixa(AMaiusculas, e));
}

void TfrmCadPessoa::MontarProprios(QWidget* ARaiz, QWidget* AIdentificacao, QTabWidget* AAbas)
{
    // Adding the block to this layout takes it out of ARaiz, so it survives the deletion below.
    FIdentificacao->addWidget(AIdentificacao);
    // Moved in from the register's own layout, the identity fields landed at the end of the Tab
    // order; they follow the name again, before the address.
    QWidget* anterior = EditNome;
    // The focus chain is a ring, so the walk ends on coming back to AIdentificacao or on the first
    // widget outside it. With two fields A and B that accept Tab, the calls are (EditNome, A) and
    // then (A, B), giving name, A, B.
    for (QWidget* w = AIdentificacao->nextInFocusChain(); w != AIdentificacao && AIdentificacao->isAncestorOf(w);) {
        // Read before setTabOrder, which relinks the chain and would send the walk elsewhere.
        QWidget* seguinte = w->nextInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(anterior, w);
            anterior = w;
        }
        w = seguinte;
    }
    // Index 0 is taken each time because removing a tab shifts the others down: with two tabs, the
    // second becomes 0 after the first pass. removeTab does not delete the page, and addTab gives
    // it its new parent.
    while (AAbas->count() > 0) {
        QWidget* pagina = AAbas->widget(0);
        const QString titulo = AAbas->tabText(0);
        AAbas->removeTab(0);
        pgcDados->addTab(pagina, titulo);
    }
    // Must come after the moves, since whatever still hangs under ARaiz is destroyed with it.
    delete ARaiz;
    // Created after the layout, the municipality's lookup came last in the Tab order: Tab from it
    // left the register (the next key then reached the main window). It follows the district again.
    QWidget::setTabOrder(edtBairro, IDBEditDialog1->Edit());
    // Binds a second time because the constructor's pass ran before the register's own controls
    // were in the area.
    ui::bindControls(QryCadastro, *AreaCadastro());
}

void TfrmCadPessoa::LigarBotaoCNPJ(QToolButton* ABotao)
{
    // Kept so that PreencherPorCNPJ can disable the button during the lookup. It stays null in a
    // register that does not call this method, hence the tests there.
    btnCNPJ = ABotao;
    connect(btnCNPJ, &QToolButton::clicked, this, [this] { btnCNPJClick(); });
}

void TfrmCadPessoa::ConfigurarMunicipio()
{
    // Needs IDBEditDialog1 and edtNomeCidade already assigned, so the constructor calls this
    // method after both.
    IDBEditDialog1->setMaximumWidth(140);
    IDBEditDialog1->Edit()->setToolTip(QStringLiteral("Código IBGE do município (F8 pesquisa)"));
    IDBEditDialog1->SetConnections(app::dmConexao().FDTransacao());
    IDBEditDialog1->SetQuickLookup(
        QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO WHERE CODIGO_MUNICIPIO=:CODIGO_MUNICIPIO"),
        QStringLiteral("CODIGO_MUNICIPIO"), QStringLiteral("NOME_MUNICIPIO"), edtNomeCidade);
    IDBEditDialog1->SQLdbMaxLenght = 150;
    IDBEditDialog1->DialogCaption = QStringLiteral("Pesquisa");
    IDBEditDialog1->CaseFormatUpper = QStringLiteral("UPPER(%s)"); // names are stored in mixed case
    IDBEditDialog1->SearchQuery = QStringLiteral("SELECT CODIGO_MUNICIPIO, NOME_MUNICIPIO, UF_SIGLA, CODIGO_UF "
                                                 "FROM VIEW_MUNICIPIO_ESTADO WHERE %WHERE%");
    // The code is compared whole, the name and the state by their beginning: 355 does not find
    // 3550308, while a name search for SAO finds the names that start with it.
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
}

void TfrmCadPessoa::AoSair(QWidget* AControle, std::function<void()> AAcao)
{
    // One action per control: registering the same control again replaces its earlier action.
    FSaidas.insert(AControle, std::move(AAcao));
    AControle->installEventFilter(this);
}

bool TfrmCadPessoa::eventFilter(QObject* watched, QEvent* event)
{
    // An event filter runs before the control handles the event itself, so the edit may not have
    // written its text to the record yet. Actions that depend on the record therefore call
    // writePending first.
    if (event->type() == QEvent::FocusOut && !FValidando && QryCadastro.isEditing()) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        const auto saida = FSaidas.constFind(watched);
        // Leaving the field, not the window (a message box taking the focus is no exit), nor a field
        // that an exit has just given the focus back to.
        if (saida != FSaidas.constEnd() && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason
            && QApplication::focusWidget() != watched) {
            // An action may move the focus or open a message, which raises further FocusOut
            // events. The flag keeps those from starting another action, and catching the
            // exception here lets it be cleared afterwards.
            FValidando = true;
            try {
                (*saida)();
            } catch (const std::exception& erro) {
                RegistrarErro(QStringLiteral("ERRO_SAIR_CAMPO"), mensagemDe(erro));
                ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
            }
            FValidando = false;
        }
    }
    // The event is not consumed by running an action: the base class still decides, so the control
    // can go on to handle its own loss of focus.
    return TfrmBaseCadastro::eventFilter(watched, event);
}

QString TfrmCadPessoa::RotuloDocumento() const
{
    return DocumentoFisica() ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
}

// ---- the municipality and the postcode ----

void TfrmCadPessoa::IDBEditDialog1Exit()
{
    // Passes the text in the edit rather than the value in the record, whether the code was typed
    // or chosen in the search.
    FEndereco->SairMunicipio(IDBEditDialog1->text());
}

void TfrmCadPessoa::edtCEPExit()
{
    const QString cep = edtCEP->text().trimmed();
    if (cep.isEmpty() || !QryCadastro.isEditing())
        return;
    // The raw text goes in first and the formatted value then replaces it. In the opposite order
    // the raw text would be what stays in the record.
    edtCEP->writePending();
    QryCadastro.setValue(QStringLiteral("END_CEP"), toolkit::FormatarCEP(cep));
}

void TfrmCadPessoa::btnBuscaCepClick()
{
    if (!QryCadastro.isEditing())
        return;
    edtCEP->writePending();
    // A blank postcode ends the click here, with no message and no lookup.
    if (!QryCadastro.value(QStringLiteral("END_CEP")).toString().trimmed().isEmpty())
        PreencherPorCEP();
}

void TfrmCadPessoa::PreencherPorCEP()
{
    try {
        TResultadoConsulta resultado;
        {
            // The wait cursor lives only in this inner block, so it is gone before a message opens
            // or the focus moves. The result is declared outside to outlive it.
            TCursorEspera cursor;
            resultado = FEndereco->PreencherPorCEP(QryCadastro.value(QStringLiteral("END_CEP")).toString().trimmed());
        }
        // Only a complete result moves the focus on to the house number, which a postcode lookup
        // leaves for the user to type. A failure or a municipality that was not found gives a
        // message instead.
        if (!resultado.Sucesso)
            ExibirMensagem(resultado.MensagemErro, QStringLiteral("AVISO"));
        else if (!resultado.CidadeEncontrada)
            ExibirMensagem(QStringLiteral("Cidade não encontrada no cadastro: ") + resultado.Cidade,
                           QStringLiteral("INFORMACAO"));
        else
            edtNumero->setFocus();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_BUSCAR_CEP"), mensagemDe(erro));
        ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// ---- the document ----

void TfrmCadPessoa::btnCNPJClick()
{
    // For a record the register does not allow, by default a person, or one not being edited, the
    // click does nothing and shows no message.
    if (!ConsultaCNPJPermitida() || !QryCadastro.isEditing())
        return;
    ui::DbEdit* edit = EditDocumento();
    // Taken from the edit, so a number just typed counts even before it reaches the record.
    const QString documento = edit->text().trimmed();
    if (documento.isEmpty()) {
        ExibirMensagem(QStringLiteral("Informe o CNPJ para consultar."), QStringLiteral("AVISO"));
        edit->setFocus();
        return;
    }
    if (!net::TCNPJService::GetInstance().ValidarCNPJ(documento)) {
        ExibirMensagem(QStringLiteral("CNPJ inválido!"), QStringLiteral("AVISO"));
        edit->setFocus();
        return;
    }
    PreencherPorCNPJ();
}

void TfrmCadPessoa::PreencherPorCNPJ()
{
    try {
        TResultadoConsulta resultado;
        {
            TCursorEspera cursor;
            if (btnCNPJ)
                btnCNPJ->setEnabled(false);
            resultado = FEndereco->PreencherPorCNPJ(EditDocumento()->text().trimmed());
            if (btnCNPJ)
                btnCNPJ->setEnabled(true);
        }
        if (!resultado.Sucesso) {
            ExibirMensagem(resultado.MensagemErro, QStringLiteral("AVISO"));
            return;
        }
        // Unlike a failed lookup, which returns above, a municipality that was not found is only a
        // warning: the success message and the duplicate check still follow.
        if (!resultado.CidadeEncontrada)
            ExibirMensagem(QStringLiteral("Cidade não encontrada: ") + resultado.Cidade, QStringLiteral("AVISO"));
        ExibirMensagem(QStringLiteral("CNPJ consultado com sucesso!"), QStringLiteral("SUCESSO"));
        // The document written by the lookup is checked as a typed one is.
        VerificarDocumentoDuplicado();
    } catch (const std::exception& erro) {
        // An exception leaves the block above before its own setEnabled(true), so the button is
        // enabled again here too.
        if (btnCNPJ)
            btnCNPJ->setEnabled(true);
        RegistrarErro(QStringLiteral("ERRO_CONSULTAR_CNPJ"), mensagemDe(erro));
        ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

bool TfrmCadPessoa::VerificarDocumentoDuplicado()
{
    const QString rotulo = RotuloDocumento();
    ui::DbEdit* edit = EditDocumento();
    // Outside editing nothing may be written to the record, so the check then runs on the stored
    // document.
    if (QryCadastro.isEditing())
        edit->writePending();
    const QString documento = QryCadastro.value(QStringLiteral("CPF_CNPJ")).toString().trimmed();
    if (documento.isEmpty())
        return true;
    try {
        // A record being inserted has no code of its own yet and passes 0. An existing one passes
        // its CODIGO so that it is not taken for its own duplicate: editing record 12 without
        // changing the document must not report record 12.
        const int atual = QryCadastro.state() == ui::DataSetState::Insert ? 0 : QryCadastro.value(QStringLiteral("CODIGO")).toInt();
        const auto existente = TEnderecoPessoa::DocumentoDuplicado(FTabela, documento, atual);
        if (!existente)
            return true;
        ExibirMensagem(QStringLiteral("%1 informado já está cadastrado.\n\nCódigo: %2\nNome: %3")
                           .arg(rotulo)
                           .arg(existente->Codigo)
                           .arg(existente->Nome),
                       QStringLiteral("INFORMACAO"));
        // The repeated document is cleared from the record, so the user has to type another.
        // Outside editing the record is left as it is and only the focus moves.
        if (QryCadastro.isEditing())
            QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), QVariant());
        edit->setFocus();
        return false;
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_VERIFICAR_DOCUMENTO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao verificar ") + rotulo + QStringLiteral(": ") + mensagemDe(erro),
                       QStringLiteral("ERRO"));
        // A search that fails does not hold the user up. True therefore means that no duplicate
        // was reported, not that the search was completed.
        return true;
    }
}

} // namespace tolv::masterdata
