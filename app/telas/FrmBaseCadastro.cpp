/*
 * Runs the common life of a register screen: a search page with a grid and an edit page, both
 * working on one dataset, QryCadastro. On creation the concrete register names its table and SQL;
 * that SQL is kept as a base text, and each search builds its statement from it again. New and
 * edit put the dataset in an editing state and show the edit page, while save and cancel lead back
 * to the search page. A command checks the user's right when it starts, and saves and deletes
 * check it again inside the guarded write. Failures inside the commands' try blocks are logged and
 * most are also shown.
 */
#include "app/telas/FrmBaseCadastro.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/ExclusaoCadastro.h"
#include "app/telas/GuardaUsuario.h"
#include "app/log/SistemaMensagens.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tolv::app {

namespace {

// Marks the spot in a register's SQL where the status filter goes. Being an SQL comment, it leaves
// the statement valid even before Pesquisar replaces it.
const QString Marcador = QStringLiteral("/*where*/");
const QString CRLF = QStringLiteral("\r\n");

QString mensagemDe(const std::exception& erro)
{
    return QString::fromUtf8(erro.what());
}

QPushButton* botao(const QString& texto, QWidget* pai, QHBoxLayout* barra)
{
    auto* b = new QPushButton(texto, pai);
    // Qt turns auto-default on for buttons inside a QDialog; there, Enter typed in the search box
    // would press one of them.
    b->setAutoDefault(false);
    barra->addWidget(b);
    return b;
}

// The search box's words: split at blanks, each without "." and ",".
QStringList palavrasDaPesquisa(const QString& texto)
{
    QStringList palavras;
    // The text "Silva  1.234,5" gives "Silva" and "12345": runs of blanks count as one separator,
    // and numbers lose their punctuation.
    for (QString palavra : texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        palavra.remove(QLatin1Char('.'));
        palavra.remove(QLatin1Char(','));
        // A word of punctuation alone ends up empty; if kept, it would cost one more query with a
        // pattern that excludes nothing.
        if (!palavra.isEmpty())
            palavras << palavra;
    }
    return palavras;
}

} // namespace

// Builds both pages and connects the signals but runs no query, because the table and the SQL are
// known only in FormCreate.
TfrmBaseCadastro::TfrmBaseCadastro(QWidget* parent) : TfrmUniversal(parent)
{
    setWindowTitle(QString());
    resize(900, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    PagePrincipal = new QStackedWidget(this);
    raiz->addWidget(PagePrincipal);

    // Search page.
    TabPesquisa = new QWidget(PagePrincipal);
    auto* pesquisa = new QVBoxLayout(TabPesquisa);
    auto* barra = new QHBoxLayout;
    btnNovo = botao(QStringLiteral("F2 | Novo"), TabPesquisa, barra);
    btnEditar = botao(QStringLiteral("F3 | Editar"), TabPesquisa, barra);
    btnExcluir = botao(QStringLiteral("Del | Excluir"), TabPesquisa, barra);
    btnImprimir = botao(QStringLiteral("F4 | Imprimir"), TabPesquisa, barra);
    btnHistorico = botao(QStringLiteral("F7 | Histórico"), TabPesquisa, barra);
    barra->addStretch();
    btnSair = botao(QStringLiteral("Esc | Sair"), TabPesquisa, barra);
    // Print and history start hidden; AplicarPermissoesBotoes shows them to users who have the
    // right.
    btnImprimir->hide();
    btnHistorico->hide();
    pesquisa->addLayout(barra);
    grpLocalizar = new QGroupBox(QStringLiteral("F6 | Localizar "), TabPesquisa);
    auto* localizar = new QVBoxLayout(grpLocalizar);
    EditPesq = new QLineEdit(grpLocalizar);
    EditPesq->setAlignment(Qt::AlignCenter);
    EditPesq->setPlaceholderText(QStringLiteral("Digite aqui o que deseja pesquisar..."));
    localizar->addWidget(EditPesq);
    pesquisa->addWidget(grpLocalizar);
    JvDBGrid1 = new ui::DataGrid(TabPesquisa);
    // The grid works on the same dataset that the edit page changes, so its current row is the one
    // edited or deleted.
    JvDBGrid1->setDataSet(QryCadastro);
    pesquisa->addWidget(JvDBGrid1, 1);
    TabSet1 = new QTabBar(TabPesquisa);
    TabSet1->setShape(QTabBar::RoundedSouth);
    // The order of the tabs is a rule: Pesquisar reads index 0 as active, 1 as inactive and
    // anything else as no status filter.
    TabSet1->addTab(QStringLiteral("Ativos"));
    TabSet1->addTab(QStringLiteral("Inativos"));
    TabSet1->addTab(QStringLiteral("Todos"));
    pesquisa->addWidget(TabSet1);
    PagePrincipal->addWidget(TabPesquisa);

    // Edit page.
    TabCadastro = new QWidget(PagePrincipal);
    auto* cadastro = new QVBoxLayout(TabCadastro);
    auto* barraEdicao = new QHBoxLayout;
    btnSalvar = botao(QStringLiteral("F5 | Salvar"), TabCadastro, barraEdicao);
    btnCancelar = botao(QStringLiteral("F4 | Cancelar"), TabCadastro, barraEdicao);
    barraEdicao->addStretch();
    cadastro->addLayout(barraEdicao);
    ScrollBoxPrincipal = new QScrollArea(TabCadastro);
    ScrollBoxPrincipal->setWidgetResizable(true);
    // Starts empty here. FocarEdicao walks the controls placed inside it to find the first field.
    FAreaCadastro = new QWidget;
    ScrollBoxPrincipal->setWidget(FAreaCadastro);
    cadastro->addWidget(ScrollBoxPrincipal, 1);
    PagePrincipal->addWidget(TabCadastro);

    // The connections come after the tabs are added: the first tab added becomes the current one,
    // and that signal would call Pesquisar before there is any SQL.
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutarNovo(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { ExecutarEditar(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ExecutarExcluir(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnHistorico, &QPushButton::clicked, this, [this] { btnHistoricoClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutarSalvar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ExecutarCancelar(); });
    connect(EditPesq, &QLineEdit::textChanged, this, [this] { Pesquisar(); });
    // Enter repeats the search with the same text, which reads the rows again.
    connect(EditPesq, &QLineEdit::returnPressed, this, [this] { Pesquisar(); });
    connect(TabSet1, &QTabBar::currentChanged, this, [this] { Pesquisar(); });
    // The test for rows avoids the "Nenhum registro" notice that ExecutarEditar would show for an
    // empty list.
    connect(JvDBGrid1, &ui::DataGrid::rowActivated, this, [this] {
        if (!QryCadastro.isEmpty())
            ExecutarEditar();
    });
}

TfrmBaseCadastro::~TfrmBaseCadastro() = default;

void TfrmBaseCadastro::FormCreate()
{
    TfrmUniversal::FormCreate();
    try {
        // The constructor clears the title, so one found here was set since then and is kept.
        if (windowTitle().isEmpty())
            setWindowTitle(NomeDaClasse());
        {
            // Without the blocker, a change of tab would start a search here while FSqlBase is
            // still empty.
            const QSignalBlocker semPesquisa(TabSet1);
            TabSet1->setCurrentIndex(0);
        }
        PagePrincipal->setCurrentWidget(TabPesquisa);
        Inicializar(TTipoFormulario::tfCadastro, objectName());
        ConfigurarCamposTabela();
        // Stops a register that named no table before the update table and the first search are
        // built on an empty name.
        if (FTabelaPrincipal.isEmpty())
            throw core::InvalidOperation(
                QStringLiteral("TabelaPrincipal não foi configurada! Implemente ConfigurarCamposTabela."));
        // A transaction that the register already chose is kept; only a dataset without one gets
        // that of the connection module.
        if (!QryCadastro.transaction())
            QryCadastro.setTransaction(dmConexao().FDTransacao());
        QryCadastro.setUpdateTable(FTabelaPrincipal, FCampoCodigo);
        // Keeps the SQL with its marker. Pesquisar overwrites the dataset's own SQL, so after one
        // search the marker would be gone and the status tab could no longer change the filter.
        FSqlBase = QryCadastro.sql();
        // The first list already follows the selected status tab and an empty search.
        Pesquisar();
        // Comes after the search because the edit and delete buttons depend on whether it brought
        // rows.
        DefinirEstado(TEstadoFormulario::efNavegacao);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_FORM_CREATE"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao inicializar formulário: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

void TfrmBaseCadastro::FormShow()
{
    try {
        if (!ExigirPermissao(QStringLiteral("VISUALIZAR"))) {
            // The form is still being shown at this point, so closing it waits for the next turn
            // of the event loop.
            QTimer::singleShot(0, this, [this] { btnSairClick(); });
            return;
        }
        // Visibility is settled on the first show only; after that DefinirEstado changes just the
        // enabled state.
        if (!FPermissaoCarregada) {
            AplicarPermissoesBotoes();
            FPermissaoCarregada = true;
        }
        if (PagePrincipal->currentWidget() == TabPesquisa)
            EditPesq->setFocus();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_FORM_SHOW"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao exibir formulário: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

void TfrmBaseCadastro::ConfigurarFormulario()
{
    TfrmUniversal::ConfigurarFormulario();
    // Removes only the maximized, minimized and full-screen bits and keeps the rest of the state.
    // A form embedded in another widget is not a window and is left alone.
    if (isWindow())
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// Hides a command as well as disabling it. AcaoDaTecla relies on the difference: hidden means the
// right is missing, visible but disabled means there is nothing to act on.
void TfrmBaseCadastro::AplicarPermissoesBotoes()
{
    try {
        const auto aplicar = [](QPushButton* b, bool permitido) {
            b->setEnabled(permitido);
            b->setVisible(permitido);
        };
        aplicar(btnNovo, PodeIncluir());
        aplicar(btnEditar, PodeAlterar());
        aplicar(btnExcluir, PodeExcluir());
        aplicar(btnImprimir, PodeImprimir());
        aplicar(btnHistorico, PodeVisualizar());
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CONFIGURAR_BOTOES"), mensagemDe(erro));
    }
}

// Sets FEstadoAtual and the visible page together, so that the keys answered by AcaoDaTecla match
// the page the user sees.
void TfrmBaseCadastro::DefinirEstado(TEstadoFormulario AEstado)
{
    FEstadoAtual = AEstado;
    if (AEstado == TEstadoFormulario::efNavegacao) {
        // A search that failed may leave the dataset closed, so that is tested before asking
        // whether it has rows.
        const bool temLinhas = QryCadastro.isOpen() && !QryCadastro.isEmpty();
        PagePrincipal->setCurrentWidget(TabPesquisa);
        btnNovo->setEnabled(PodeIncluir());
        btnEditar->setEnabled(PodeAlterar() && temLinhas);
        btnExcluir->setEnabled(PodeExcluir() && temLinhas);
        btnImprimir->setEnabled(PodeImprimir());
        btnHistorico->setEnabled(PodeVisualizar());
        EditPesq->setEnabled(true);
        JvDBGrid1->setEnabled(true);
        TabSet1->setEnabled(true);
    } else {
        // Inclusion and edition look the same on this page; the difference stays in FEstadoAtual,
        // where ExecutarSalvar reads it.
        PagePrincipal->setCurrentWidget(TabCadastro);
        btnSalvar->setEnabled(true);
        btnCancelar->setEnabled(true);
    }
}

// Changes only the page and the state. It neither saves nor cancels, so the caller has to finish
// the dataset's edit first.
void TfrmBaseCadastro::VoltarPesquisa()
{
    DefinirEstado(TEstadoFormulario::efNavegacao);
    EditPesq->setFocus();
}

void TfrmBaseCadastro::FocarEdicao()
{
    // The first control of the edit area that takes typing.
    for (QWidget* w = FAreaCadastro->nextInFocusChain(); w && w != FAreaCadastro && FAreaCadastro->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        const auto* texto = qobject_cast<QLineEdit*>(w);
        // isVisibleTo asks whether the control is shown within the area, even if the window itself
        // is not on screen yet. Read-only line edits take focus but no typing, so they are passed
        // over.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(FAreaCadastro)
            && !(texto && texto->isReadOnly())) {
            w->setFocus();
            return;
        }
    }
    // No control qualified: the area itself takes the focus, so that it does not stay behind on
    // the search page.
    FAreaCadastro->setFocus();
}

// ---- search ----

QSet<QString> TfrmBaseCadastro::ChavesDaPesquisa(const QString& ASql, const QString& APalavra)
{
    // A query of its own leaves the rows of QryCadastro untouched while another word is looked up,
    // and it reads in the same transaction.
    db::Transaction& transacao = *QryCadastro.transaction();
    db::Query consulta(transacao.database(), transacao, ASql);
    consulta.setString(QStringLiteral("PROCURAR"), QLatin1Char('%') + APalavra + QLatin1Char('%'));
    // The SQL is the one of the main search, so it needs the register's extra parameters as well.
    const QVariantMap parametros = ParametrosPesquisa();
    for (auto p = parametros.cbegin(); p != parametros.cend(); ++p)
        consulta.setParam(p.key(), p.value());
    // Keys are kept as text, and Pesquisar turns the code of each row into text before comparing.
    QSet<QString> chaves;
    for (consulta.open(); !consulta.eof(); consulta.next())
        chaves.insert(consulta.field(FCampoCodigo).asString());
    consulta.close();
    return chaves;
}

void TfrmBaseCadastro::Pesquisar()
{
    try {
        QString filtro;
        if (TabSet1->currentIndex() == 0 || TabSet1->currentIndex() == 1) {
            // A field name cannot be a query parameter and is written into the SQL, so it must
            // first be a plain identifier: a letter or underscore, then letters, digits,
            // underscores or dollar signs.
            static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
            if (!identificador.match(FCampoStatus).hasMatch())
                throw core::ArgumentError(QStringLiteral("Campo de status inválido: \"%1\"").arg(FCampoStatus));
            // With a status field ATIVO, the first tab gives " AND ATIVO='SIM' ". Because the
            // fragment opens with AND, the register's SQL needs a condition before the marker.
            filtro = QStringLiteral(" AND %1='%2' ")
                         .arg(FCampoStatus, TabSet1->currentIndex() == 0 ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        }
        const QStringList palavras = palavrasDaPesquisa(EditPesq->text());
        QString sql = FSqlBase;
        sql.replace(Marcador, filtro);

        QryCadastro.setSql(sql);
        // Only the first word goes into this statement: "silva 123" sends "%silva%", and an empty
        // box sends "%" alone.
        QryCadastro.setParam(QStringLiteral("PROCURAR"),
                             palavras.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + palavras.first() + QLatin1Char('%'));
        const QVariantMap parametros = ParametrosPesquisa();
        for (auto p = parametros.cbegin(); p != parametros.cend(); ++p)
            QryCadastro.setParam(p.key(), p.value());
        QryCadastro.open();
        // Several words: the rows the search finds for every one of them.
        const int chave = QryCadastro.fieldIndex(FCampoCodigo);
        // For "silva 123" a second query collects the keys found for "123", and rows of the first
        // result without such a key are dropped. The two words may therefore match in different
        // columns, and each further word costs one more query.
        for (int i = 1; i < palavras.size(); ++i) {
            const QSet<QString> chaves = ChavesDaPesquisa(sql, palavras[i]);
            QryCadastro.keepRows([&](int linha) { return chaves.contains(QryCadastro.value(linha, chave).toString()); });
        }
        // Comes after the word filter, so a register that reacts here sees the final rows.
        AposPesquisar();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_LOCALIZA"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao pesquisar: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// ---- commands ----

bool TfrmBaseCadastro::ValidarCampos()
{
    // Reports one missing field at a time. A false result makes ExecutarSalvar return with the
    // edit page open and the record still being edited.
    const QString campo = QryCadastro.missingRequiredField();
    if (campo.isEmpty())
        return true;
    ExibirMensagem(QStringLiteral("O campo \"%1\" é obrigatório").arg(QryCadastro.field(campo).label()),
                   QStringLiteral("AVISO"));
    return false;
}

// The write step alone. ExecutarSalvar runs it inside the guarded write and, for a new row, takes
// the returned key as FCodigoAtual.
QVariant TfrmBaseCadastro::PostarRegistro()
{
    return QryCadastro.post();
}

void TfrmBaseCadastro::ExecutarNovo()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    try {
        // A failed search can leave the dataset closed, and a row can be appended only to an open
        // one.
        if (!QryCadastro.isOpen())
            QryCadastro.open();
        // Zero means no code yet; after the insert ExecutarSalvar puts the new key here.
        FCodigoAtual = 0;
        QryCadastro.append();
        DefinirEstado(TEstadoFormulario::efInclusao);
        FocarEdicao();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_NOVO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao iniciar novo registro: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

void TfrmBaseCadastro::ExecutarEditar()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (!QryCadastro.isOpen() || QryCadastro.isEmpty()) {
        ExibirMensagem(QStringLiteral("Nenhum registro selecionado para edição."), QStringLiteral("AVISO"));
        return;
    }
    try {
        // Kept for the save, whose log of an update takes the code from here instead of reading
        // the row again.
        FCodigoAtual = QryCadastro.value(FCampoCodigo).toInt();
        // The page changes only after this succeeds, so a row that cannot be edited leaves the
        // user on the list.
        QryCadastro.edit();
        DefinirEstado(TEstadoFormulario::efEdicao);
        FocarEdicao();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_EDITAR"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao editar registro: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// The common path of saves and deletes: the right is checked for this screen's permission code and
// AEscrita runs on the dataset's own transaction. Refusals come out as exceptions, which the
// callers tell apart by type.
void TfrmBaseCadastro::GravarComGuarda(const QString& ATipoPermissao, const std::function<void(db::Transaction&)>& AEscrita)
{
    EscreverComGuarda(*QryCadastro.transaction(), FCodigoFuncionalidade, ATipoPermissao, {}, TituloMensagem(), AEscrita);
}

// Common end of a refused write: logs and shows the refusal in its own words, without the "Erro
// ao" prefix of failures. It touches neither page nor dataset, so after a refused save the typed
// data is still there.
void TfrmBaseCadastro::RecusaNaEscrita(const core::UserMessageError& ARecusa, const QString& ATipo)
{
    RegistrarErro(QStringLiteral("ESCRITA_RECUSADA"), ARecusa.message());
    ExibirMensagem(ARecusa.message(), ATipo);
}

void TfrmBaseCadastro::ExecutarSalvar()
{
    if (!QryCadastro.isEditing()) {
        VoltarPesquisa();
        ExibirMensagem(QStringLiteral("Nenhuma alteração para salvar"), QStringLiteral("AVISO"));
        return;
    }
    try {
        QryCadastro.updateRecord();
        // The log follows what is written now; the message follows what the user began: a new
        // record that a register wrote once already (to give its detail rows a key) is still
        // being included.
        const bool gravaNova = QryCadastro.state() == ui::DataSetState::Insert;
        // When a register has already written the new row once, the dataset is no longer inserting
        // but FEstadoAtual is still efInclusao: the right asked is INCLUIR and the message says
        // "incluído", while the log records an UPDATE.
        const bool inclusao = gravaNova || FEstadoAtual == TEstadoFormulario::efInclusao;
        if (!ValidarCampos())
            return;
        // Runs after the validation and before the write; an exception raised here goes to the
        // handlers below and nothing is posted.
        AntesSalvar();
        // The right of what was begun, read by the write itself: a user blocked, deleted or
        // stripped of it since (another terminal) saves nothing, and what was typed stays.
        QVariant chave;
        GravarComGuarda(inclusao ? QStringLiteral("INCLUIR") : QStringLiteral("ALTERAR"),
                        [&](db::Transaction&) { chave = PostarRegistro(); });
        // Uses the state read before the post, because posting ends the insert.
        if (gravaNova) {
            FCodigoAtual = chave.toInt();
            RegistrarOperacao(FTabelaPrincipal, QStringLiteral("INSERT"), FCodigoAtual, QString(),
                              QStringLiteral("Novo registro"));
        } else {
            RegistrarOperacao(FTabelaPrincipal, QStringLiteral("UPDATE"), FCodigoAtual, QString(),
                              QStringLiteral("Registro alterado"));
        }
        ExibirMensagem(inclusao ? QStringLiteral("Registro incluído com sucesso!")
                                : QStringLiteral("Registro alterado com sucesso!"),
                       QStringLiteral("SUCESSO"));
        // The register's own step comes before Pesquisar reloads the list. The saved row then
        // appears only if it fits the current tab and search text.
        AposSalvar();
        Pesquisar();
        VoltarPesquisa();
    } catch (const EUsuarioRecusado& recusa) {
        RecusaNaEscrita(recusa, QStringLiteral("ERRO"));
    } catch (const core::UserMessageError& recusa) {
        RecusaNaEscrita(recusa, QStringLiteral("ATENCAO")); // the register's own rule at the write
    } catch (const std::exception& erro) {
        FalhaAoSalvar(erro);
    }
}

// Takes the save failures that are no refusals. The page is not changed, so the user can correct
// the data and save again.
void TfrmBaseCadastro::FalhaAoSalvar(const std::exception& AErro)
{
    RegistrarErro(QStringLiteral("ERRO_EXECUTAR_SALVAR"), mensagemDe(AErro));
    ExibirMensagem(QStringLiteral("Erro ao salvar registro: ") + mensagemDe(AErro), QStringLiteral("ERRO"));
}

void TfrmBaseCadastro::ExecutarCancelar()
{
    // Nothing is being edited, so there is nothing to lose and no question is asked.
    if (!QryCadastro.isEditing()) {
        VoltarPesquisa();
        return;
    }
    try {
        // A "no" leaves the page, the state and the typed data as they are.
        if (TSistemaMensagens::Confirmar(QStringLiteral("Deseja realmente cancelar? As alterações serão perdidas."),
                                         QStringLiteral("Confirmar Cancelamento"))) {
            QryCadastro.cancel();
            VoltarPesquisa();
        }
    } catch (const std::exception& erro) {
        // Even when the cancel fails the user returns to the list; the failure goes to the log
        // without a message.
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_CANCELAR"), mensagemDe(erro));
        VoltarPesquisa();
    }
}

void TfrmBaseCadastro::ExecutarExcluir()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    if (!QryCadastro.isOpen() || QryCadastro.isEmpty()) {
        ExibirMensagem(QStringLiteral("Nenhum registro selecionado para exclusão."), QStringLiteral("AVISO"));
        return;
    }
    try {
        // The key and the description are read now because the row can no longer be read after the
        // delete, when the log needs both.
        const int chave = QryCadastro.value(FCampoCodigo).toInt();
        const QString descricao = FCampoDescricao.isEmpty() ? QStringLiteral("Código %1").arg(chave)
                                                            : QryCadastro.value(FCampoDescricao).toString();
        // The books keep their references as plain codes: what they point at stays.
        const QString recusa = EmLeituraPropria(dmConexao().DBConexao(), [&](db::Transaction& t) {
            // This first reading, in a transaction of its own, spares the user a question whose
            // answer would be refused anyway. The reading inside the guarded write below is the
            // one that decides.
            return TExclusaoCadastro::Recusa(t, FTabelaPrincipal, chave, descricao, SessaoUsuario().UsuarioID());
        });
        if (!recusa.isEmpty()) {
            RegistrarErro(QStringLiteral("EXCLUSAO_RECUSADA"), recusa);
            ExibirMensagem(recusa, QStringLiteral("ATENCAO"));
            return;
        }
        if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja realmente excluir o registro:%1%2?").arg(CRLF, descricao),
                                          QStringLiteral("Confirmar Exclusão")))
            return;
        try {
            // The question may have stood open for long: the user's right and what points at the
            // row are read again by the delete, in its transaction.
            GravarComGuarda(QStringLiteral("EXCLUIR"), [&](db::Transaction& t) {
                const QString recusaAgora =
                    TExclusaoCadastro::Recusa(t, FTabelaPrincipal, chave, descricao, SessaoUsuario().UsuarioID());
                // Thrown so that the guarded write is left before the delete; the UserMessageError
                // handler below then shows the text.
                if (!recusaAgora.isEmpty())
                    throw core::UserMessageError(recusaAgora);
                // Comes after the check of references, so nothing a register does here happens for
                // a refused row.
                AntesExcluir();
                QryCadastro.deleteRecord();
            });
            RegistrarOperacao(FTabelaPrincipal, QStringLiteral("DELETE"), chave, descricao, QString());
            AposExcluir();
            ExibirMensagem(QStringLiteral("Registro excluído com sucesso!"), QStringLiteral("SUCESSO"));
            Pesquisar();
        } catch (const EUsuarioRecusado& recusa) {
            // EUsuarioRecusado is itself passed on as a UserMessageError, so its handler has to
            // stand before the general one to be shown as an error and not as a warning.
            RecusaNaEscrita(recusa, QStringLiteral("ERRO"));
        } catch (const core::UserMessageError& recusa) {
            RecusaNaEscrita(recusa, QStringLiteral("ATENCAO"));
            // Something changed while the question stood open, so the list on screen may be out of
            // date and is read again.
            QryCadastro.refresh();
        } catch (const std::exception& erro) {
            // Covers references that the table of places does not list but that the database
            // guards with a foreign key.
            if (EhErroIntegridade(erro)) {
                ExibirMensagem(QStringLiteral("Este registro não pode ser excluído!%1%2%3%4Motivo: Existem registros "
                                              "vinculados em outras tabelas que dependem deste registro.%5%6Para "
                                              "excluir, primeiro remova as dependências.")
                                   .arg(CRLF, CRLF, descricao, CRLF, CRLF, CRLF),
                               QStringLiteral("ATENCAO"));
                RegistrarErro(QStringLiteral("ERRO_FK_EXCLUSAO"),
                              QStringLiteral("FK Constraint: %1 - %2").arg(descricao, mensagemDe(erro)));
            } else {
                RegistrarErro(QStringLiteral("ERRO_EXECUTAR_EXCLUIR"), mensagemDe(erro));
                ExibirMensagem(QStringLiteral("Erro ao excluir registro: ") + mensagemDe(erro), QStringLiteral("ERRO"));
            }
            // Drops whatever state the failed delete left in the dataset before the rows are read
            // again.
            QryCadastro.cancel();
            QryCadastro.refresh();
        }
    } catch (const std::exception& erro) {
        // Reached by failures outside the inner block, such as the first reading of the
        // references, and by those raised inside its handlers, such as a failed refresh.
        RegistrarErro(QStringLiteral("ERRO_GERAL_EXCLUIR"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro inesperado ao excluir registro: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// The cast to a pointer gives null for an exception that did not come from the database, and the
// answer is then false.
bool TfrmBaseCadastro::EhErroIntegridade(const std::exception& AErro)
{
    const auto* erro = dynamic_cast<const db::DatabaseError*>(&AErro);
    return erro && erro->isForeignKeyViolation();
}

void TfrmBaseCadastro::btnImprimirClick()
{
    try {
        if (PodeImprimir())
            ExibirMensagem(QStringLiteral("Função de impressão não implementada."), QStringLiteral("AVISO"));
        else
            ExibirMensagem(QStringLiteral("Você não tem permissão para imprimir."), QStringLiteral("ERRO"));
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_IMPRIMIR"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao imprimir: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

void TfrmBaseCadastro::btnHistoricoClick()
{
    try {
        if (PodeVisualizar())
            ExibirMensagem(QStringLiteral("Função de histórico não implementada."), QStringLiteral("AVISO"));
        else
            ExibirMensagem(QStringLiteral("Você não tem permissão para visualizar o histórico."), QStringLiteral("ERRO"));
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_HISTORICO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao acessar histórico: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// ---- keys ----

TfrmBaseCadastro::TAcaoTecla TfrmBaseCadastro::Protegida(std::function<void()> AComando)
{
    // Wraps a command so that an exception goes to the log instead of leaving through the key
    // handling. The closure holds this, so it must not be run once the form is gone.
    return [this, AComando = std::move(AComando)] {
        try {
            AComando();
        } catch (const std::exception& erro) {
            RegistrarErro(QStringLiteral("ERRO_TECLA_ATALHO"), mensagemDe(erro));
        }
    };
}

// Returns the command of a key without running it; an empty action means the key has none in the
// current state. F4 depends on that state: it cancels on the edit page and prints on the search
// page.
TfrmBaseCadastro::TAcaoTecla TfrmBaseCadastro::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is ignored so that keys of the numeric pad count too; with Ctrl, Shift or
    // Alt held there is no action.
    if ((AModificadores & ~Qt::KeypadModifier) != Qt::NoModifier)
        return {};
    if (FEstadoAtual != TEstadoFormulario::efNavegacao) {
        switch (ATecla) {
        // Unlike F4, Esc does not look at the cancel button, so the edit page can be left by it in
        // any case.
        case Qt::Key_Escape: return Protegida([this] { ExecutarCancelar(); });
        case Qt::Key_F4:
            return btnCancelar->isEnabled() ? Protegida([this] { ExecutarCancelar(); }) : TAcaoTecla();
        case Qt::Key_F5: return btnSalvar->isEnabled() ? Protegida([this] { ExecutarSalvar(); }) : TAcaoTecla();
        default: return {};
        }
    }
    switch (ATecla) {
    case Qt::Key_Escape: return Protegida([this] { btnSairClick(); });
    case Qt::Key_Delete: return btnExcluir->isEnabled() ? Protegida([this] { ExecutarExcluir(); }) : TAcaoTecla();
    // A command hidden for want of its right still answers its key, with the refusal in words.
    case Qt::Key_F2:
        // A hidden button lets the key through to ExecutarNovo, whose permission check shows the
        // refusal; a visible but disabled one makes the key do nothing.
        return btnNovo->isEnabled() || btnNovo->isHidden() ? Protegida([this] { ExecutarNovo(); }) : TAcaoTecla();
    case Qt::Key_F3:
        return btnEditar->isEnabled() || btnEditar->isHidden() ? Protegida([this] { ExecutarEditar(); }) : TAcaoTecla();
    case Qt::Key_F4: return btnImprimir->isEnabled() ? Protegida([this] { btnImprimirClick(); }) : TAcaoTecla();
    case Qt::Key_F6: return Protegida([this] { EditPesq->setFocus(); });
    case Qt::Key_F7: return btnHistorico->isEnabled() ? Protegida([this] { btnHistoricoClick(); }) : TAcaoTecla();
    default: return {};
    }
}

} // namespace tolv::app
