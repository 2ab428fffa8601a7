/*
 * Runs the shared half of the payables and receivables tab screens: choosing a person, switching
 * pages, enabling the action buttons and opening the settlement dialog. Both ways of choosing a
 * person, the combo box and the typed code, meet in SelecionarPessoa, which stores FCodigoPessoa;
 * AtualizarListas, supplied by the concrete screen, then rebuilds the lists from it. Montar has to
 * run before the methods that touch the widgets, since it is what finds them. The list commands
 * run inside Comando, so an exception ends there as a log entry and a message instead of reaching
 * Qt's event loop.
 */
#include "finance/titulos/FrmTitulos.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/titulos/FrmTituloBaixas.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Presenter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>

namespace tolv::finance {

TFrmTitulos::TFrmTitulos(QWidget* AOwner) : app::TfrmUniversal(AOwner)
{
    for (ui::DataSet* d : {&QryCarteira, &QryHistorico})
        d->setTransaction(app::dmConexao().FDTransacao());
}

TFrmTitulos::~TFrmTitulos() = default;

// Needs the widgets setupUi created, because findChild gives null for a name it does not find and
// the edit and the page stack are used right here. The statement is stored, not run;
// CarregarPessoas reads the list later.
void TFrmTitulos::Montar(const QString& ASqlPessoas)
{
    FSqlPessoas = ASqlPessoas;
    cbPessoa = findChild<QComboBox*>(QStringLiteral("cbPessoa"));
    edtCodigoPessoa = findChild<QLineEdit*>(QStringLiteral("edtCodigoPessoa"));
    pgcTitulos = findChild<QStackedWidget*>(QStringLiteral("pgcTitulos"));
    grdCarteira = findChild<ui::DataGrid*>(QStringLiteral("grdCarteira"));
    grdHistorico = findChild<ui::DataGrid*>(QStringLiteral("grdHistorico"));
    // The click goes through a pointer to member, so virtual dispatch reaches the concrete
    // screen's override, even for handlers that are pure virtual here.
    const auto botao = [this](const char* ANome, void (TFrmTitulos::*AClique)()) {
        auto* b = findChild<QPushButton*>(QString::fromLatin1(ANome));
        connect(b, &QPushButton::clicked, this, [this, AClique] { (this->*AClique)(); });
        return b;
    };
    btnCarteira = botao("btnCarteira", &TFrmTitulos::btnCarteiraClick);
    btnHistorico = botao("btnHistorico", &TFrmTitulos::btnHistoricoClick);
    btnSair = botao("btnSair", &TFrmTitulos::btnSairClick);
    btnIncluir = botao("btnIncluir", &TFrmTitulos::btnIncluirClick);
    btnEditar = botao("btnEditar", &TFrmTitulos::btnEditarClick);
    btnBaixar = botao("btnBaixar", &TFrmTitulos::btnBaixarClick);
    btnEstornar = botao("btnEstornar", &TFrmTitulos::btnEstornarClick);
    btnVisualizar = botao("btnVisualizar", &TFrmTitulos::btnVisualizarClick);

    // Digits only: a typed letter never reaches the code.
    edtCodigoPessoa->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edtCodigoPessoa));
    // textEdited fires for typing but not for setText, so EscolherPessoa can write the code into
    // the edit without starting a second search. The combo box's activated signal likewise stays
    // silent on setCurrentIndex.
    connect(edtCodigoPessoa, &QLineEdit::textEdited, this, &TFrmTitulos::CodigoDigitado);
    connect(cbPessoa, &QComboBox::activated, this, [this](int AIndice) {
        Comando(QStringLiteral("EscolherPessoa"), [&] { EscolherPessoa(cbPessoa->itemData(AIndice).toInt()); });
    });
    pgcTitulos->setCurrentIndex(pgCarteira);
}

TFrmTitulos::TPagina TFrmTitulos::Pagina() const
{
    return TPagina(pgcTitulos->currentIndex());
}

QString TFrmTitulos::NomePessoa() const
{
    return cbPessoa->currentIndex() >= 0 ? cbPessoa->currentText() : QString();
}

void TFrmTitulos::CarregarPessoas()
{
    LerPessoas();
    // Filling an empty combo box can make Qt choose the first entry, so the choice is set again
    // afterwards. A code that has left the list shows as nothing chosen, while FCodigoPessoa keeps
    // it.
    cbPessoa->setCurrentIndex(FCodigoPessoa < 0 ? -1 : cbPessoa->findData(FCodigoPessoa));
}

void TFrmTitulos::LerPessoas()
{
    cbPessoa->clear();
    app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query q(t.database(), t, FSqlPessoas);
        for (q.open(); !q.eof(); q.next())
            cbPessoa->addItem(q.field(QStringLiteral("NOME")).asString(), q.field(QStringLiteral("CODIGO")).asInt());
    });
}

void TFrmTitulos::SelecionarPessoa(int ACodigo)
{
    // Stored before the lookup, so a code missing from the list is still the one the lists are
    // rebuilt for. Code 0 and -1 do not trigger the second reading below.
    FCodigoPessoa = ACodigo;
    int indice = ACodigo < 0 ? -1 : cbPessoa->findData(ACodigo);
    if (indice < 0 && ACodigo > 0) {
        // Registered since the list was read (in another tab, say): the list is read again.
        LerPessoas();
        indice = cbPessoa->findData(ACodigo);
    }
    cbPessoa->setCurrentIndex(indice);
}

void TFrmTitulos::FormShow()
{
    app::TfrmUniversal::FormShow();
    // Shown again (its tab chosen again, or undocked): people registered meanwhile are listed.
    if (FExibida)
        Comando(QStringLiteral("FormShow"), [this] { CarregarPessoas(); });
    // Set last, so the first showing skips the reading above.
    FExibida = true;
}

void TFrmTitulos::EscolherPessoa(int ACodigo)
{
    SelecionarPessoa(ACodigo);
    edtCodigoPessoa->setText(QString::number(ACodigo));
    AtualizarListas();
}

void TFrmTitulos::CodigoDigitado(const QString& ATexto)
{
    Comando(QStringLiteral("CodigoDigitado"), [&] {
        bool ok = false;
        // Runs at each edit: typing 12 passes through person 1 first. The validator's nine digits
        // fit an int, so the conversion fails on an emptied edit, which selects -1 and leaves the
        // lists as they were.
        const int codigo = ATexto.toInt(&ok);
        SelecionarPessoa(ok ? codigo : -1);
        if (ok)
            AtualizarListas();
    });
}

int TFrmTitulos::CaixaAberto()
{
    // Closed once read: its open cursor would keep the screens' default transaction running.
    db::Query& q = app::dmConexao().AbrirQryCaixaUsuario();
    const int id = q.eof() ? 0 : q.field(QStringLiteral("ID")).asInt();
    q.close();
    return id;
}

void TFrmTitulos::MostrarPagina(TPagina APagina)
{
    pgcTitulos->setCurrentIndex(APagina);
}

void TFrmTitulos::Habilitar(bool AIncluir, bool AEditar, bool ABaixar, bool AEstornar, bool AVisualizar)
{
    // A command the user has no right to stays off (settling changes a title, reversing undoes it).
    btnIncluir->setEnabled(AIncluir && PodeIncluir());
    btnEditar->setEnabled(AEditar && PodeAlterar());
    btnBaixar->setEnabled(ABaixar && PodeAlterar());
    btnEstornar->setEnabled(AEstornar && PodeExcluir());
    btnVisualizar->setEnabled(AVisualizar);
}

void TFrmTitulos::btnCarteiraClick()
{
    Comando(QStringLiteral("Carteira"), [this] {
        MostrarPagina(pgCarteira);
        AtualizarListas();
    });
}

void TFrmTitulos::btnHistoricoClick()
{
    Comando(QStringLiteral("Historico"), [this] {
        MostrarPagina(pgHistorico);
        AtualizarListas();
    });
}

void TFrmTitulos::ExecutarDialogo(QDialog& ADialogo)
{
    // Control stays here until the dialog closes; the refresh then runs whatever its result, a
    // cancelled dialog included.
    ui::presenter().execDialog(ADialogo);
    AtualizarListas();
}

void TFrmTitulos::AbrirBaixa(int ACodigo, TModoBaixa AModo)
{
    // The order matters: DefinirModo works on the row that Abrir loaded. The dialog is owned here
    // and destroyed after the lists refresh, and an exception from any step goes up to the
    // caller's Comando.
    const std::unique_ptr<TFrmTituloBaixas> frm = CriarBaixa(AModo);
    frm->Abrir(ACodigo);
    frm->DefinirModo(AModo);
    ExecutarDialogo(*frm);
}

void TFrmTitulos::btnVisualizarClick()
{
    Comando(QStringLiteral("Visualizar"), [this] {
        // The products page has no list here and gives null, so the button does nothing there, as
        // on a closed or empty list.
        const ui::DataSet* lista = Pagina() == pgCarteira ? &QryCarteira : Pagina() == pgHistorico ? &QryHistorico : nullptr;
        if (lista && lista->isOpen() && !lista->isEmpty())
            AbrirBaixa(CodigoAtual(*lista), TModoBaixa::Visualizar);
    });
}

void TFrmTitulos::btnSairClick()
{
    Sair();
}

int TFrmTitulos::CodigoAtual(const ui::DataSet& AQry)
{
    return AQry.isOpen() && !AQry.isEmpty() ? AQry.value(QStringLiteral("CODIGO")).toInt() : 0;
}

void TFrmTitulos::AbrirLista(ui::DataSet& AQry)
{
    AQry.open();
    app::TUtilitarios::FormataCampo(&AQry);
}

void TFrmTitulos::Comando(const QString& AAcao, const std::function<void()>& ATrabalho)
{
    try {
        ATrabalho();
    } catch (const std::exception& erro) {
        RegistrarErro(AAcao, app::TSistemaMensagens::TextoDoErro(erro));
        app::TSistemaMensagens::TratarErro(erro, windowTitle().trimmed());
    }
}

app::TfrmUniversal::TAcaoTecla TFrmTitulos::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // Escape counts with or without the keypad flag; with Shift, Ctrl or Alt it goes to the base
    // class.
    if (ATecla == Qt::Key_Escape && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier)
        return [this] { btnSairClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

void TFrmTitulos::closeEvent(QCloseEvent* AEvento)
{
    QryCarteira.close();
    QryHistorico.close();
    app::TfrmUniversal::closeEvent(AEvento);
}

} // namespace tolv::finance
