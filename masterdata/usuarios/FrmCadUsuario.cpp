/*
 * Binds one CAD_USUARIO row to the form's edits and radio groups and draws that user's rights
 * beside them as a tree of categories, screens and rights. A change of the data set's state runs
 * EstadoMudou, which empties the password edits, keeps the row's state in FLido when editing
 * starts, and fills or clears the tree. Saving turns a typed password into its hash and posts an
 * edited row only after TGravacaoUsuario::Conferir has compared FLido with the database. Rights do
 * not wait for that save: a mouse press goes through eventFilter to TreeViewPermissoesClick, which
 * calls the rights service and redraws the tree.
 */
#include "masterdata/usuarios/FrmCadUsuario.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SenhaUsuario.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include "ui_FrmCadUsuario.h"

#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>
#include <QValidator>

namespace tolv::masterdata {

namespace {

using TDireito = TServicoPermissoesUsuario::TDireito;

// The screen's title without the icon that the node's text carries, because AlternarFormulario is
// given the bare title. PapelNivel and PapelValor take the two roles before it.
constexpr int PapelTitulo = Qt::UserRole + 2;

// Caption first, stored value second: "Não" on screen is NAO in the column. The save code compares
// with SIM and NAO, so the stored halves must keep these spellings.
const ui::ValueItems SimNao = {{QStringLiteral("Sim"), QStringLiteral("SIM")}, {QStringLiteral("Não"), QStringLiteral("NAO")}};

// Typed text in upper case.
class TValidadorMaiusculas : public QValidator
{
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts it, so no key is refused. The password edits use it
    // too, so typed passwords reach the hash in upper case.
    State validate(QString& AEntrada, int&) const override
    {
        AEntrada = AEntrada.toUpper();
        return Acceptable;
    }
};

// Password edits masked with "*".
class TEstiloSenha : public QProxyStyle
{
public:
    // QLineEdit asks the style for its mask character through this hint and takes the returned
    // number as a character code. The other hints go on to the base style.
    int styleHint(StyleHint AHint, const QStyleOption* AOpcao, const QWidget* AWidget,
                  QStyleHintReturn* ARetorno) const override
    {
        if (AHint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(AHint, AOpcao, AWidget, ARetorno);
    }
};

QString mensagemDe(const std::exception& AErro)
{
    return QString::fromUtf8(AErro.what());
}

// Puts a bound control in the place the designed placeholder holds, and drops the placeholder.
template <typename TControle>
TControle* substituir(QLayout* ALayout, QWidget* APlaceholder, TControle* AControle)
{
    AControle->setObjectName(APlaceholder->objectName());
    // replaceWidget hands back the layout item that held the placeholder, and the caller owns it,
    // hence the delete. The placeholder widget itself is not freed by that call, so it is deleted
    // separately, after its name has been copied.
    delete ALayout->replaceWidget(APlaceholder, AControle);
    delete APlaceholder;
    return AControle;
}

} // namespace

TFrmCadUsuario::TFrmCadUsuario(QWidget* parent) : TfrmBaseCadastro(parent), FUi(std::make_unique<Ui::FrmCadUsuario>())
{
    setWindowTitle(QStringLiteral("Cadastro de Usuário"));
    // Both sides are put in upper case so the search ignores case. SELECT * also brings columns
    // such as NIVEL, SENHA and TENTATIVAS_LOGIN, which the code below reads or sets by name.
    QryCadastro.setSql(
        QStringLiteral("SELECT * FROM CAD_USUARIO WHERE UPPER(NOME) LIKE UPPER(:PROCURAR) /*where*/"));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código"));
    QryCadastro.field(QStringLiteral("NOME")).setLabel(QStringLiteral("Nome"));
    QryCadastro.field(QStringLiteral("USERNAME")).setLabel(QStringLiteral("Usuário"));
    QryCadastro.field(QStringLiteral("ATIVO")).setDefault(QStringLiteral("SIM"));
    QryCadastro.field(QStringLiteral("BLOQUEADO")).setDefault(QStringLiteral("NAO"));
    JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME")});

    // The bound controls are created first, so the focus chain starts with the name and login.
    auto* nome = new ui::DbEdit(QryCadastro, QStringLiteral("NOME"), AreaCadastro());
    auto* usuario = new ui::DbEdit(QryCadastro, QStringLiteral("USERNAME"), AreaCadastro());
    auto* ativo = new ui::DbRadioGroup(QryCadastro, QStringLiteral("ATIVO"), QStringLiteral("Usuário Ativo"), SimNao,
                                       AreaCadastro(), 2);
    auto* bloqueado = new ui::DbRadioGroup(QryCadastro, QStringLiteral("BLOQUEADO"),
                                           QStringLiteral("Usuário Bloqueado"), SimNao, AreaCadastro(), 2);
    // Creates the placeholders that the next four calls swap for the bound controls; until it
    // runs, FUi points to no widgets.
    FUi->setupUi(AreaCadastro());
    edtNome = substituir(FUi->layoutCampos, FUi->edtNome, nome);
    edtUsuario = substituir(FUi->layoutCampos, FUi->edtUsuario, usuario);
    rgAtivo = substituir(FUi->layoutSituacao, FUi->rgAtivo, ativo);
    rgBloqueado = substituir(FUi->layoutSituacao, FUi->rgBloqueado, bloqueado);
    // substituir has deleted the placeholders, so FUi's pointers are moved to the live controls;
    // otherwise they would dangle.
    FUi->edtNome = edtNome;
    FUi->edtUsuario = edtUsuario;
    FUi->rgAtivo = rgAtivo;
    FUi->rgBloqueado = rgBloqueado;
    FUi->lblNome->setBuddy(edtNome);
    FUi->lblUsuario->setBuddy(edtUsuario);
    // By creation order alone, the two radio groups would come between the login and the password.
    setTabOrder(edtUsuario, FUi->edtSenha);
    setTabOrder(FUi->edtSenha, FUi->edtConfirmaSenha);
    setTabOrder(FUi->edtConfirmaSenha, FUi->btnExibir);

    edtSenha = FUi->edtSenha;
    edtConfirmaSenha = FUi->edtConfirmaSenha;
    btnExibir = FUi->btnExibir;
    TreeViewPermissoes = FUi->TreeViewPermissoes;
    SpeedButton1 = FUi->SpeedButton1;
    BtnLimpaTudo = FUi->BtnLimpaTudo;
    BtnCadastraPermissoes = FUi->BtnCadastraPermissoes;

    auto* maiusculas = new TValidadorMaiusculas(this);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edtNome), static_cast<QLineEdit*>(edtUsuario), edtSenha,
                            edtConfirmaSenha})
        edit->setValidator(maiusculas);
    // setStyle does not take ownership, and two edits share this style, so the form is made its
    // parent and frees it.
    auto* estiloSenha = new TEstiloSenha;
    estiloSenha->setParent(this);
    edtSenha->setStyle(estiloSenha);
    edtConfirmaSenha->setStyle(estiloSenha);

    TreeViewPermissoes->setMouseTracking(true); // hot tracking
    // Mouse events of an item view arrive at its viewport, not at the tree widget, so the filter
    // has to sit there.
    TreeViewPermissoes->viewport()->installEventFilter(this);

    connect(btnExibir, &QPushButton::clicked, this, [this] { btnExibirClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BtnLimpaTudo, &QPushButton::clicked, this, [this] { BtnLimpaTudoClick(); });
    connect(BtnCadastraPermissoes, &QPushButton::clicked, this, [this] { BtnCadastraPermissoesClick(); });
    // Connected last because EstadoMudou touches the password edits, the button and the tree,
    // which must exist by then.
    connect(&QryCadastro, &ui::DataSet::stateChanged, this, [this] { EstadoMudou(); });
}

// Defined here because the header only forward-declares Ui::FrmCadUsuario, and unique_ptr needs
// the complete type to delete it.
TFrmCadUsuario::~TFrmCadUsuario() = default;

void TFrmCadUsuario::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_USUARIO");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

int TFrmCadUsuario::UsuarioEditado() const
{
    return QryCadastro.state() == ui::DataSetState::Edit ? CodigoAtual() : 0;
}

// Built anew on each call, so the user and company are those of the moment. A service kept in a
// field could go on changing the rights of the user opened before.
TServicoPermissoesUsuario TFrmCadUsuario::Servico() const
{
    return TServicoPermissoesUsuario(app::dmConexao().DBConexao(), UsuarioEditado(),
                                     app::SessaoEmpresa().DadosEmpresa().EMPRESA);
}

// ---- user row ----

void TFrmCadUsuario::EstadoMudou()
{
    // A stored password is never shown: the edits hold only what is typed on this page.
    edtSenha->clear();
    edtConfirmaSenha->clear();
    // Set to true only so that btnExibirClick flips it to false: both edits end up masked and the
    // button reads "Exibir", whatever was showing for the previous record.
    FSenhaVisivel = true;
    btnExibirClick();
    // The state the save is made over: the row as the form read it.
    if (QryCadastro.state() == ui::DataSetState::Edit)
        FLido = EstadoNaTela();
    // Outside editing the tree is emptied, so no node is left that a click could act on without a
    // user.
    if (QryCadastro.isEditing())
        CarregarArvorePermissoes();
    else
        TreeViewPermissoes->clear();
}

void TFrmCadUsuario::btnExibirClick()
{
    FSenhaVisivel = !FSenhaVisivel;
    const QLineEdit::EchoMode modo = FSenhaVisivel ? QLineEdit::Normal : QLineEdit::Password;
    edtSenha->setEchoMode(modo);
    edtConfirmaSenha->setEchoMode(modo);
    btnExibir->setText(FSenhaVisivel ? QStringLiteral("Ocultar") : QStringLiteral("Exibir"));
}

// Stops at the first failed check, with a message and the focus on the field concerned. Success
// with a typed password also leaves its hash in the data set, ready to be posted.
bool TFrmCadUsuario::ValidarCampos()
{
    using app::TSistemaMensagens;
    using app::TSenhaUsuario;
    if (QryCadastro.value(QStringLiteral("USERNAME")).toString().trimmed().isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Digite o usuário!"));
        edtUsuario->setFocus();
        return false;
    }
    const QString senha = edtSenha->text();
    const QString confirmacao = edtConfirmaSenha->text();
    // Both edits must be blank to count as no password. With a blank password and "X" as
    // confirmation, an edit does not keep the old one but stops at "Digite a senha!".
    const bool semSenha = senha.trimmed().isEmpty() && confirmacao.trimmed().isEmpty();
    if (semSenha && QryCadastro.state() == ui::DataSetState::Edit)
        return true; // the stored password stays
    if (senha.trimmed().isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Digite a senha!"));
        edtSenha->setFocus();
        return false;
    }
    if (confirmacao.trimmed().isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("confirme a senha!"));
        edtConfirmaSenha->setFocus();
        return false;
    }
    // Both texts pass through Normalizar first, so only differences that survive it count as a
    // mismatch.
    if (TSenhaUsuario::Normalizar(senha) != TSenhaUsuario::Normalizar(confirmacao)) {
        TSistemaMensagens::Informar(QStringLiteral("Senhas são diferentes!\r\nSenhas devem ser iguais!"));
        edtSenha->setFocus();
        return false;
    }
    // Reached only after the checks above, so a refused password leaves the row's hash as it was.
    QryCadastro.setValue(QStringLiteral("SENHA"), TSenhaUsuario::Resumo(senha));
    return true;
}

void TFrmCadUsuario::AntesSalvar()
{
    // Unblocked here: the login's failed attempts start again from zero.
    if (QryCadastro.value(QStringLiteral("BLOQUEADO")).toString() == QLatin1String("NAO")) {
        QryCadastro.setValue(QStringLiteral("TENTATIVAS_LOGIN"), 0);
        // An empty QVariant stores NULL, the same value PostarRegistro writes for an unblocked
        // user.
        QryCadastro.setValue(QStringLiteral("DATA_BLOQUEIO"), QVariant());
    }
}

// Taken once when editing starts and again at the save, giving the two sides that Conferir
// receives. The three values are texts matched to TEstado's fields by position, so a swapped order
// would still compile.
TGravacaoUsuario::TEstado TFrmCadUsuario::EstadoNaTela() const
{
    return {QryCadastro.value(QStringLiteral("ATIVO")).toString(), QryCadastro.value(QStringLiteral("BLOQUEADO")).toString(),
            QryCadastro.value(QStringLiteral("NIVEL")).toString()};
}

// The order matters: the check locks and compares the row, the base form posts it, then the login
// counter is cleared. A refusal is thrown before anything is posted. A new user has no earlier row
// to compare, so the check is skipped.
QVariant TFrmCadUsuario::PostarRegistro()
{
    db::Transaction& transacao = *QryCadastro.transaction();
    // Run in the save's transaction: the row as it is now, locked until the write commits.
    if (QryCadastro.state() == ui::DataSetState::Edit)
        TGravacaoUsuario::Conferir(transacao, CodigoAtual(), QryCadastro.value(QStringLiteral("NOME")).toString(), FLido,
                                   EstadoNaTela());
    // A blank BLOQUEADO counts as unblocked here, as it does in Conferir. It is read before
    // posting, so it does not depend on what the data set holds afterwards.
    const bool desbloqueado = QryCadastro.value(QStringLiteral("BLOQUEADO")).toString() != QLatin1String("SIM");
    const QVariant chave = TfrmBaseCadastro::PostarRegistro();
    // The data set writes only the columns changed on screen: failed logins counted after the row
    // was read would stay while the user is reported unblocked.
    if (desbloqueado) {
        // Example: the form read 0 attempts and 3 failed logins followed. Setting 0 over 0 on
        // screen changes no column, so the 3 would remain; this statement clears it. With a
        // counter of 0 or NULL and no block date, no row matches.
        db::Query q(transacao.database(), transacao,
                    QStringLiteral("UPDATE CAD_USUARIO SET TENTATIVAS_LOGIN = 0, DATA_BLOQUEIO = NULL WHERE CODIGO = "
                                   ":CODIGO AND (COALESCE(TENTATIVAS_LOGIN, 0) <> 0 OR DATA_BLOQUEIO IS NOT NULL)"));
        q.setInt(QStringLiteral("CODIGO"), chave.toInt());
        q.execute();
    }
    return chave;
}

// ---- rights ----

void TFrmCadUsuario::CarregarArvorePermissoes()
{
    // Clearing frees every node, so no item pointer may be kept across this call. It also means
    // that a failure to read the rights leaves an empty tree, not another user's rights.
    TreeViewPermissoes->clear();
    try {
        const QList<TServicoPermissoesUsuario::TCategoriaPermissao> categorias = Servico().CarregarArvore();
        for (const auto& categoria : categorias) {
            auto* noCategoria = new QTreeWidgetItem(TreeViewPermissoes, {QStringLiteral("📁 ") + categoria.Categoria});
            noCategoria->setData(0, PapelNivel, int(TNivelNo::Categoria));
            noCategoria->setData(0, PapelValor, categoria.Categoria);
            for (const auto& formulario : categoria.Formularios) {
                auto* noFormulario = new QTreeWidgetItem(noCategoria, {QStringLiteral("📋 ") + formulario.Titulo});
                noFormulario->setData(0, PapelNivel, int(TNivelNo::Formulario));
                noFormulario->setData(0, PapelValor, formulario.IDFormulario);
                noFormulario->setData(0, PapelTitulo, formulario.Titulo);
                for (const TDireito direito : {TDireito::Visualizar, TDireito::Incluir, TDireito::Editar, TDireito::Excluir}) {
                    // The tick is part of the node's text, not a Qt check box, so it changes only
                    // when the tree is built again.
                    auto* noDireito = new QTreeWidgetItem(
                        noFormulario, {(formulario.Direito(direito) ? QStringLiteral("☑ ") : QStringLiteral("☐ "))
                                       + TServicoPermissoesUsuario::NomeDireito(direito)});
                    noDireito->setData(0, PapelNivel, int(TNivelNo::Direito));
                    noDireito->setData(0, PapelValor, int(direito));
                }
            }
        }
        TreeViewPermissoes->collapseAll();
        for (int i = 0; i < TreeViewPermissoes->topLevelItemCount(); ++i)
            TreeViewPermissoes->topLevelItem(i)->setExpanded(true);
    } catch (const std::exception& erro) {
        ErroPermissao(QStringLiteral("Erro ao carregar permissões: "), erro);
    }
}

// Looks only at the second level, where PapelValor holds a screen id; on the categories above, the
// same role holds a name. The first match wins.
QTreeWidgetItem* TFrmCadUsuario::NoFormulario(int AIDFormulario) const
{
    for (int i = 0; i < TreeViewPermissoes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* categoria = TreeViewPermissoes->topLevelItem(i);
        for (int j = 0; j < categoria->childCount(); ++j)
            if (categoria->child(j)->data(0, PapelValor).toInt() == AIDFormulario)
                return categoria->child(j);
    }
    return nullptr;
}

void TFrmCadUsuario::SelecionarNoFormulario(int AIDFormulario)
{
    if (QTreeWidgetItem* no = NoFormulario(AIDFormulario)) {
        no->setExpanded(true);
        TreeViewPermissoes->setCurrentItem(no);
        TreeViewPermissoes->scrollToItem(no);
    }
}

// The reload destroys the nodes, so the open ones are remembered by category name and screen id
// instead of by pointer.
void TFrmCadUsuario::RecarregarArvoreComoEstava(int AIDFormulario)
{
    QSet<QString> categorias;
    QSet<int> formularios;
    for (int i = 0; i < TreeViewPermissoes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* categoria = TreeViewPermissoes->topLevelItem(i);
        if (categoria->isExpanded())
            categorias.insert(categoria->data(0, PapelValor).toString());
        for (int j = 0; j < categoria->childCount(); ++j)
            if (categoria->child(j)->isExpanded())
                formularios.insert(categoria->child(j)->data(0, PapelValor).toInt());
    }
    const int rolagem = TreeViewPermissoes->verticalScrollBar()->value();
    CarregarArvorePermissoes();
    for (int i = 0; i < TreeViewPermissoes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* categoria = TreeViewPermissoes->topLevelItem(i);
        // Set both ways because the reload opens every category: one the user had closed must be
        // closed again.
        categoria->setExpanded(categorias.contains(categoria->data(0, PapelValor).toString()));
        for (int j = 0; j < categoria->childCount(); ++j)
            categoria->child(j)->setExpanded(formularios.contains(categoria->child(j)->data(0, PapelValor).toInt()));
    }
    SelecionarNoFormulario(AIDFormulario);
    // Restored last, since selecting the screen scrolls to it and would move the bar.
    TreeViewPermissoes->verticalScrollBar()->setValue(rolagem);
}

// The service is called according to the node's level, and the tree is rebuilt only when it
// returns true. A rebuild deletes ANo, so nothing may read it afterwards.
void TFrmCadUsuario::TreeViewPermissoesClick(QTreeWidgetItem* ANo)
{
    if (!ANo)
        return;
    try {
        switch (TNivelNo(ANo->data(0, PapelNivel).toInt())) {
        case TNivelNo::Categoria:
            if (Servico().AlternarCategoria(ANo->data(0, PapelValor).toString()))
                CarregarArvorePermissoes();
            break;
        case TNivelNo::Formulario: {
            const int formulario = ANo->data(0, PapelValor).toInt();
            if (formulario > 0 && Servico().AlternarFormulario(formulario, ANo->data(0, PapelTitulo).toString()))
                CarregarArvorePermissoes();
            break;
        }
        case TNivelNo::Direito: {
            const int direito = ANo->data(0, PapelValor).toInt();
            const int formulario = ANo->parent() ? ANo->parent()->data(0, PapelValor).toInt() : 0;
            // The cast to TDireito needs a number from Visualizar to Excluir. A right without a
            // screen above it gives formulario 0 and is ignored.
            if (direito < int(TDireito::Visualizar) || direito > int(TDireito::Excluir) || formulario <= 0)
                break;
            // A single right keeps the open nodes and scroll position, while category and screen
            // clicks use the plain reload, which collapses the screens.
            if (Servico().AlternarPermissao(formulario, TDireito(direito)))
                RecarregarArvoreComoEstava(formulario);
            break;
        }
        }
    } catch (const std::exception& erro) {
        ErroPermissao(QStringLiteral("Erro ao alterar permissões: "), erro);
    }
}

// Both toolbar buttons end here: SpeedButton1 passes "NAO", and BtnLimpaTudo, despite its name,
// passes "SIM".
void TFrmCadUsuario::AtualizarTodas(const QString& ASimNao)
{
    try {
        if (Servico().AtualizarTodasPermissoes(ASimNao))
            CarregarArvorePermissoes();
    } catch (const std::exception& erro) {
        ErroPermissao(QString(), erro); // the toolbox's text names the operation
    }
}

void TFrmCadUsuario::BtnCadastraPermissoesClick()
{
    try {
        // Zero still reloads the tree; only a negative result leaves it as it is.
        if (Servico().CadastrarPermissoes() >= 0)
            CarregarArvorePermissoes();
    } catch (const std::exception& erro) {
        ErroPermissao(QStringLiteral("Erro ao cadastrar permissões: "), erro);
    }
}

// A refused user goes to RecusaNaEscrita alone. Other errors are logged and then shown; AAcao
// prefixes only the message shown, not the log entry.
void TFrmCadUsuario::ErroPermissao(const QString& AAcao, const std::exception& AErro)
{
    if (const auto* recusa = dynamic_cast<const app::EUsuarioRecusado*>(&AErro)) {
        RecusaNaEscrita(*recusa, QStringLiteral("ERRO"));
        return;
    }
    RegistrarErro(QStringLiteral("ERRO_PERMISSOES"), mensagemDe(AErro));
    ExibirMensagem(AAcao + mensagemDe(AErro), QStringLiteral("ERRO"));
}

bool TFrmCadUsuario::eventFilter(QObject* watched, QEvent* event)
{
    // The tree pointer starts null and is set late in the constructor, so it is tested before
    // viewport() is called.
    if (TreeViewPermissoes && event->type() == QEvent::MouseButtonPress && watched == TreeViewPermissoes->viewport()) {
        const auto* clique = static_cast<QMouseEvent*>(event);
        if (clique->button() == Qt::LeftButton) {
            const QPoint ponto = clique->position().toPoint();
            QTreeWidgetItem* no = TreeViewPermissoes->itemAt(ponto);
            if (!no)
                return false;
            // Selected by hand because the press is swallowed below and the tree never gets to
            // select the node itself.
            TreeViewPermissoes->setCurrentItem(no);
            // Left of the label: the expand button, which only expands or collapses.
            if (ponto.x() < TreeViewPermissoes->visualItemRect(no).left())
                return false;
            TreeViewPermissoesClick(no);
            // The click may have rebuilt the tree and deleted the node, so the press must not
            // travel on to the tree's own handling.
            return true;
        }
    }
    return TfrmBaseCadastro::eventFilter(watched, event);
}

} // namespace tolv::masterdata
