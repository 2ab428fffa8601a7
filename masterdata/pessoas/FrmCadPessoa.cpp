#include "masterdata/pessoas/FrmCadPessoa.h"

#include "masterdata/AjudantesTela.h"
#include "app/sessao/DmConexao.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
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

QToolButton* BotaoConsulta(QWidget* APai, const QString& ANome, const QString& ADica)
{
    auto* botao = new QToolButton(APai);
    botao->setObjectName(ANome);
    botao->setText(QStringLiteral("🔍"));
    botao->setToolTip(ADica);
    botao->setFixedSize(30, 28);
    return botao;
}

QString mensagemDe(const std::exception& AErro)
{
    return QString::fromUtf8(AErro.what());
}

} // namespace

TfrmCadPessoa::TfrmCadPessoa(const QString& ATabela, const QString& AJuridica, const QString& AFisica,
                             QWidget* parent)
    : TfrmBaseCadastro(parent), FTabela(ATabela), FJuridica(AJuridica)
{
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código")).setReadOnly();
    QryCadastro.field(QStringLiteral("NOME")).setLabel(QStringLiteral("Nome | Razão Social"));
    QryCadastro.field(QStringLiteral("CPF_CNPJ")).setLabel(QStringLiteral("CPF | CNPJ"));
    QryCadastro.field(QStringLiteral("CELULAR")).setLabel(QStringLiteral("Celular"));
    QryCadastro.field(QStringLiteral("END_ENDERECO")).setLabel(QStringLiteral("Endereço"));
    QryCadastro.field(QStringLiteral("END_CIDADE")).setLabel(QStringLiteral("Município"));
    QryCadastro.field(QStringLiteral("END_UF")).setLabel(QStringLiteral("UF")).setReadOnly();
    FEndereco = std::make_unique<TEnderecoPessoa>(QryCadastro, TColunasPessoa::Pessoa());

    QWidget* area = AreaCadastro();
    EditCodigo = CriarEdit(QStringLiteral("CODIGO"), QStringLiteral("EditCodigo"), 0);
    EditCodigo->setFocusPolicy(Qt::NoFocus);
    EditCodigo->setMaximumWidth(110);
    rgTipo = new ui::DbRadioGroup(QryCadastro, QStringLiteral("TIPO"), QStringLiteral("Tipo de Cadastro"),
                                  {{QStringLiteral("Juridica"), AJuridica}, {QStringLiteral("Física"), AFisica}}, area, 2);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgAtivo = new ui::DbRadioGroup(QryCadastro, QStringLiteral("ATIVO"), QStringLiteral("Cadastro Ativo"),
                                   {{QStringLiteral("Sim"), QStringLiteral("SIM")}, {QStringLiteral("Não"), QStringLiteral("NAO")}},
                                   area, 2);
    rgAtivo->setObjectName(QStringLiteral("rgAtivo"));
    EditNome = CriarEdit(QStringLiteral("NOME"), QStringLiteral("EditNome"));

    // ---- address ----
    auto* paginaEndereco = new QWidget;
    edtCEP = CriarEdit(QStringLiteral("END_CEP"), QStringLiteral("edtCEP"), 0);
    edtCEP->setMaximumWidth(130);
    btnBuscaCep = BotaoConsulta(area, QStringLiteral("btnBuscaCep"), QStringLiteral("Preencher o endereço pelo CEP"));
    edtEndereco = CriarEdit(QStringLiteral("END_ENDERECO"), QStringLiteral("edtEndereco"));
    edtNumero = CriarEdit(QStringLiteral("END_NUMERO"), QStringLiteral("edtNumero"));
    edtComplemento = CriarEdit(QStringLiteral("END_COMPLEMENTO"), QStringLiteral("edtComplemento"));
    edtBairro = CriarEdit(QStringLiteral("END_BAIRRO"), QStringLiteral("edtBairro"));
    edtReferencia = CriarEdit(QStringLiteral("END_REFERENCIA"), QStringLiteral("edtReferencia"));
    edtNomeCidade = new QLineEdit(area);
    edtNomeCidade->setObjectName(QStringLiteral("edtNomeCidade"));
    edtNomeCidade->setEnabled(false);
    IDBEditDialog1 = new TIDBEditDialog(QryCadastro, QStringLiteral("END_IDCIDADE"), area);
    IDBEditDialog1->setObjectName(QStringLiteral("IDBEditDialog1"));
    ConfigurarMunicipio();
    EditUFPJ = CriarEdit(QStringLiteral("END_UF"), QStringLiteral("EditUFPJ"));
    EditUFPJ->setFocusPolicy(Qt::NoFocus);
    EditUFPJ->setMaximumWidth(60);
    auto* cidade = new QWidget;
    auto* linhaCidade = new QHBoxLayout(cidade);
    linhaCidade->setContentsMargins(0, 0, 0, 0);
    linhaCidade->addWidget(IDBEditDialog1);
    linhaCidade->addWidget(edtNomeCidade, 1);
    auto* g = new QGridLayout(paginaEndereco);
    g->addWidget(Campo(QStringLiteral("CEP"), edtCEP, btnBuscaCep), 0, 0);
    g->addWidget(Campo(QStringLiteral("Endereço"), edtEndereco), 0, 1, 1, 3);
    g->addWidget(Campo(QStringLiteral("Número"), edtNumero), 1, 0);
    g->addWidget(Campo(QStringLiteral("Complemento"), edtComplemento), 1, 1);
    g->addWidget(Campo(QStringLiteral("Bairro"), edtBairro), 1, 2, 1, 2);
    g->addWidget(Campo(QStringLiteral("Cód. Cidade [IBGE] | Cidade"), cidade), 2, 0, 1, 3);
    g->addWidget(Campo(QStringLiteral("UF"), EditUFPJ), 2, 3);
    g->addWidget(Campo(QStringLiteral("Ponto de Referência:"), edtReferencia), 3, 0, 1, 4);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 1);
    g->setRowStretch(4, 1);

    // ---- contacts ----
    auto* paginaContatos = new QWidget;
    edtFone = CriarEdit(QStringLiteral("FONE"), QStringLiteral("edtFone"));
    edtCelular = CriarEdit(QStringLiteral("CELULAR"), QStringLiteral("edtCelular"));
    edtEmail = CriarEdit(QStringLiteral("EMAIL"), QStringLiteral("edtEmail"), -1);
    edtContato = CriarEdit(QStringLiteral("CONTATO"), QStringLiteral("edtContato"));
    auto* c = new QGridLayout(paginaContatos);
    c->addWidget(Campo(QStringLiteral("Telefone"), edtFone), 0, 0);
    c->addWidget(Campo(QStringLiteral("Celular"), edtCelular), 0, 1);
    c->addWidget(Campo(QStringLiteral("E-mail"), edtEmail), 1, 0);
    c->addWidget(Campo(QStringLiteral("Contato"), edtContato), 1, 1);
    c->setRowStretch(2, 1);

    pgcEndereco = new QTabWidget;
    pgcEndereco->setObjectName(QStringLiteral("pgcEndereco"));
    pgcEndereco->addTab(paginaEndereco, QStringLiteral("Endereço"));
    pgcEndereco->addTab(paginaContatos, QStringLiteral("Contatos"));

    auto* dadosCadastrais = new QWidget;
    auto* dados = new QVBoxLayout(dadosCadastrais);
    FIdentificacao = new QVBoxLayout;
    dados->addLayout(FIdentificacao);
    dados->addWidget(pgcEndereco, 1);
    pgcDados = new QTabWidget(area);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    pgcDados->addTab(dadosCadastrais, QStringLiteral("Dados Cadastrais"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(Campo(QStringLiteral("Código"), EditCodigo), 0, Qt::AlignBottom);
    topo->addWidget(rgTipo);
    topo->addWidget(rgAtivo);
    topo->addStretch(1);
    auto* raiz = new QVBoxLayout(area);
    raiz->addLayout(topo);
    raiz->addWidget(Campo(QStringLiteral("Nome | Razão Social"), EditNome));
    raiz->addWidget(pgcDados, 1);

    connect(btnBuscaCep, &QToolButton::clicked, this, [this] { btnBuscaCepClick(); });
    AoSair(edtCEP, [this] { edtCEPExit(); });
    AoSair(IDBEditDialog1->Edit(), [this] { IDBEditDialog1Exit(); });
    // The record's type, whenever the record or its values change.
    connect(&QryCadastro, &ui::DataSet::reset, this, [this] { TipoAlterado(); });
    connect(&QryCadastro, &ui::DataSet::currentChanged, this, [this] { TipoAlterado(); });
    connect(&QryCadastro, &ui::DataSet::stateChanged, this, [this] { TipoAlterado(); });
    connect(&QryCadastro, &ui::DataSet::rowChanged, this, [this] { TipoAlterado(); });
}

TfrmCadPessoa::~TfrmCadPessoa()
{
    // Controls losing the focus while the screen goes away run no exits.
    FValidando = true;
    FSaidas.clear();
}

void TfrmCadPessoa::ConfigurarCamposTabela()
{
    FTabelaPrincipal = FTabela;
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

ui::DbEdit* TfrmCadPessoa::CriarEdit(const QString& ACampo, const QString& ANome, int ACaixa)
{
    auto* e = new ui::DbEdit(QryCadastro, ACampo, AreaCadastro());
    e->setObjectName(ANome);
    if (ACaixa != 0)
        e->setValidator(new TValidadorCaixa(ACaixa > 0, e));
    return e;
}

QToolButton* TfrmCadPessoa::CriarBotaoCNPJ()
{
    btnCNPJ = BotaoConsulta(AreaCadastro(), QStringLiteral("btnCNPJ"), QStringLiteral("Preencher pelo CNPJ"));
    connect(btnCNPJ, &QToolButton::clicked, this, [this] { btnCNPJClick(); });
    return btnCNPJ;
}

QWidget* TfrmCadPessoa::Campo(const QString& ALegenda, QWidget* AControle, QWidget* AExtra, QLabel** ARotulo)
{
    auto* caixa = new QWidget;
    auto* coluna = new QVBoxLayout(caixa);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(2);
    auto* rotulo = new QLabel(ALegenda, caixa);
    rotulo->setBuddy(AControle);
    coluna->addWidget(rotulo);
    if (AExtra) {
        auto* linha = new QHBoxLayout;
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

void TfrmCadPessoa::ConfigurarMunicipio()
{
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
    FSaidas.insert(AControle, std::move(AAcao));
    AControle->installEventFilter(this);
}

bool TfrmCadPessoa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !FValidando && QryCadastro.isEditing()) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        const auto saida = FSaidas.constFind(watched);
        // Leaving the field, not the window (a message box taking the focus is no exit), nor a field
        // that an exit has just given the focus back to.
        if (saida != FSaidas.constEnd() && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason
            && QApplication::focusWidget() != watched) {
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
    return TfrmBaseCadastro::eventFilter(watched, event);
}

QString TfrmCadPessoa::RotuloDocumento() const
{
    return DocumentoFisica() ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
}

// ---- the municipality and the postcode ----

void TfrmCadPessoa::IDBEditDialog1Exit()
{
    FEndereco->SairMunicipio(IDBEditDialog1->text());
}

void TfrmCadPessoa::edtCEPExit()
{
    const QString cep = edtCEP->text().trimmed();
    if (cep.isEmpty() || !QryCadastro.isEditing())
        return;
    edtCEP->writePending();
    QryCadastro.setValue(QStringLiteral("END_CEP"), toolkit::FormatarCEP(cep));
}

void TfrmCadPessoa::btnBuscaCepClick()
{
    if (!QryCadastro.isEditing())
        return;
    edtCEP->writePending();
    if (!QryCadastro.value(QStringLiteral("END_CEP")).toString().trimmed().isEmpty())
        PreencherPorCEP();
}

void TfrmCadPessoa::PreencherPorCEP()
{
    try {
        TResultadoConsulta resultado;
        {
            TCursorEspera cursor;
            resultado = FEndereco->PreencherPorCEP(QryCadastro.value(QStringLiteral("END_CEP")).toString().trimmed());
        }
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
    if (!ConsultaCNPJPermitida() || !QryCadastro.isEditing())
        return;
    ui::DbEdit* edit = EditDocumento();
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
        if (!resultado.CidadeEncontrada)
            ExibirMensagem(QStringLiteral("Cidade não encontrada: ") + resultado.Cidade, QStringLiteral("AVISO"));
        ExibirMensagem(QStringLiteral("CNPJ consultado com sucesso!"), QStringLiteral("SUCESSO"));
        // The document written by the lookup is checked as a typed one is.
        VerificarDocumentoDuplicado();
    } catch (const std::exception& erro) {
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
    if (QryCadastro.isEditing())
        edit->writePending();
    const QString documento = QryCadastro.value(QStringLiteral("CPF_CNPJ")).toString().trimmed();
    if (documento.isEmpty())
        return true;
    try {
        const int atual = QryCadastro.state() == ui::DataSetState::Insert ? 0 : QryCadastro.value(QStringLiteral("CODIGO")).toInt();
        const auto existente = TEnderecoPessoa::DocumentoDuplicado(FTabela, documento, atual);
        if (!existente)
            return true;
        ExibirMensagem(QStringLiteral("%1 informado já está cadastrado.\n\nCódigo: %2\nNome: %3")
                           .arg(rotulo)
                           .arg(existente->Codigo)
                           .arg(existente->Nome),
                       QStringLiteral("INFORMACAO"));
        if (QryCadastro.isEditing())
            QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), QVariant());
        edit->setFocus();
        return false;
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_VERIFICAR_DOCUMENTO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao verificar ") + rotulo + QStringLiteral(": ") + mensagemDe(erro),
                       QStringLiteral("ERRO"));
        return true;
    }
}

} // namespace tolv::masterdata
