/*
 * Builds the main window and runs the program's screens inside it. A table of definitions feeds
 * the menu, the toolbars and the shortcuts; a triggered action goes through ExecutarAcao to a tab,
 * a modal dialog or the PDV, and RegistroTelas creates the screen by class name. A tab carries
 * that class name as a property, which is how a second opening finds it. The program ends through
 * closeEvent, which asks the user, or through ForcarFechamento, which does not; both run
 * FinalizarSistema and set FEncerrado, so later requests find the work done. An active TRetencao
 * delays the forced end and the update check.
 */
#include "app/principal/FrmPrincipal.h"

#include "app/principal/AjudantesJanela.h"
#include "app/principal/Aplicacao.h"
#include "app/principal/AtualizacaoPrograma.h"
#include "app/principal/SinaisSistema.h"
#include "app/sessao/DmConexao.h"
#include "app/principal/FinalizacaoSistema.h"
#include "app/principal/PedidoFecharJanela.h"
#include "app/log/GerenciadorLog.h"
#include "app/log/Retencao.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/log/SistemaMensagens.h"
#include "platform/core/Errors.h"
#include "platform/ui/Presenter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QThread>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace tolv::app {

namespace {

// Leaves the running event loop with ACodigo. Without one nothing is left to leave: exit would only
// mark the thread, and every event loop started later in this process (a wait, a worker's, a
// dialog's) would end at once.
void SairDoLacoDeEventos(int ACodigo)
{
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(ACodigo);
}

// The first window created registers itself here and its destructor clears it; a further window
// does not replace it. frmPrincipal and Instancia return it, so their callers must expect null
// before creation and after destruction.
TfrmPrincipal* janelaPrincipal = nullptr;

const QString CaptionJanela = QStringLiteral("Tolv 6.0 - Sistema ERP");
// Dynamic property of a tab page holding the class name of its screen. The dashboard page does not
// get one.
const char* PropriedadeClasse = "ClasseTela";

using janela::Logar;
using janela::Mensagem;
using janela::TCursorEspera;
using janela::UsuarioLogado;

// The first tab while no dashboard screen is registered: the company, the user and the date.
class TPainelInicial : public QWidget, public IDashboard
{
public:
    explicit TPainelInicial(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PainelInicial"));
        // A child widget does not paint its palette background by itself. Without this the colour
        // set below would not show.
        setAutoFillBackground(true);
        QPalette cores = palette();
        cores.setColor(QPalette::Window, QColor(QStringLiteral("#F3F6FA")));
        setPalette(cores);
        FTitulo = new QLabel(QStringLiteral("Tolv ERP Fiscal"), this);
        FTitulo->setStyleSheet(QStringLiteral("color: #1E3A5F; font-size: 26pt; font-weight: bold;"));
        FEmpresa = new QLabel(this);
        FEmpresa->setStyleSheet(QStringLiteral("color: #1E3A5F; font-size: 15pt;"));
        FDetalhe = new QLabel(this);
        FDetalhe->setStyleSheet(QStringLiteral("color: #5A6978; font-size: 11pt;"));
        for (QLabel* l : {FTitulo, FEmpresa, FDetalhe})
            l->setAlignment(Qt::AlignCenter);
        auto* coluna = new QVBoxLayout(this);
        coluna->addStretch(2);
        coluna->addWidget(FTitulo);
        coluna->addSpacing(12);
        coluna->addWidget(FEmpresa);
        coluna->addSpacing(4);
        coluna->addWidget(FDetalhe);
        coluna->addStretch(3);
        // Fills the labels at once, so the panel has its texts before the first tab change.
        AtualizarGrafico();
    }

    // PageControlChange calls this again when the dashboard tab comes up, so a user or company
    // changed in the meantime appears then. Without a login only the date is left in the last
    // line.
    void AtualizarGrafico() override
    {
        const TDadosEmpresa& empresa = SessaoEmpresa().DadosEmpresa();
        // With no company selected the text is cleared, so the name of an earlier one does not
        // stay.
        FEmpresa->setText(SessaoEmpresa().EmpresaSelecionada() ? empresa.RAZAO_SOCIAL : QString());
        QString detalhe = QLocale(QLocale::Portuguese, QLocale::Brazil)
                              .toString(QDate::currentDate(), QStringLiteral("dddd, dd/MM/yyyy"));
        if (SessaoUsuario().EstaLogado())
            detalhe = SessaoUsuario().NomeUsuario() + QStringLiteral("  ·  ") + detalhe;
        FDetalhe->setText(detalhe);
    }

private:
    QLabel* FTitulo;
    QLabel* FEmpresa;
    QLabel* FDetalhe;
};

// One speed button of a toolbar: its own caption (two lines where the caption has a line break),
// following the enabled state of its action.
QToolButton* BotaoDaAcao(QWidget* APai, QAction* AAcao, const QString& ALegenda)
{
    auto* botao = new QToolButton(APai);
    botao->setObjectName(QStringLiteral("btn") + AAcao->objectName());
    // An empty ALegenda takes the action's own text. "Emissão\r\nNF-e" becomes two lines with a
    // plain "\n", and "&" is removed because the button would read it as a mnemonic mark.
    QString legenda = ALegenda.isEmpty() ? AAcao->text() : ALegenda;
    legenda.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    legenda.remove(QLatin1Char('&'));
    botao->setText(legenda);
    botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Without focus of its own, the button leaves the keyboard focus in the screen being edited
    // when it is clicked.
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setCursor(Qt::PointingHandCursor);
    // The tip is built from the action and not from ALegenda, so it has no line break: AcNFe gives
    // "Emissão de NF-e (F6)".
    QString dica = AAcao->text();
    dica.remove(QLatin1Char('&'));
    if (!AAcao->shortcut().isEmpty())
        dica += QStringLiteral(" (") + AAcao->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')');
    botao->setToolTip(dica);
    // Read once here, because the connection below reports only later changes.
    botao->setEnabled(AAcao->isEnabled());
    QObject::connect(botao, &QToolButton::clicked, AAcao, &QAction::trigger);
    // The button is the context object of the connection, so the lambda is dropped with the button
    // and cannot touch a deleted one.
    QObject::connect(AAcao, &QAction::changed, botao, [botao, AAcao] { botao->setEnabled(AAcao->isEnabled()); });
    return botao;
}

} // namespace

// ---- the table of actions ----

const QList<TDefinicaoAcao>& DefinicoesAcoes()
{
    using M = TModoAbertura;
    // A row gives the action's name, caption, shortcut, screen class, way of opening and the title
    // used in error messages. The name is what the menu and the toolbars look up, and the class
    // must be the one registered in RegistroTelas, so renaming either means changing the other
    // place too. Rows with maNenhum have no class and stay disabled. The list is built on the
    // first call and lives as long as the program, so the returned reference stays valid.
    static const QList<TDefinicaoAcao> acoes = {
        {"AcPDV", "PDV", QKeySequence(Qt::Key_F5), "TFrmPDV", M::maPDV, ""},
        {"AcNFe", "Emissão de NF-e", QKeySequence(Qt::Key_F6), "TFrmNotaFiscal", M::maAba, "Formulário de Nota Fiscal"},
        {"AcManutNFCe", "Manutenção NFC-e", QKeySequence(Qt::Key_F7), "TFrmManutencaoNFCe", M::maAba, "Formulário de NFCe"},
        {"AcPedVendas", "Pedido de Vendas", QKeySequence(Qt::Key_F8), "TFrmPedidoVendas", M::maAba,
         "Formulário de Pedidos de Vendas"},
        {"AcTabelaPreco", "Tabela de Preços", {}, "TFrmCadTabelaPreco", M::maAba, "Formulário de Tabela de Preços"},
        {"AcCliente", "Clientes", QKeySequence(Qt::CTRL | Qt::Key_C), "TFrmCadClientes", M::maAba,
         "Formulário de Clientes"},
        {"AcFornecedor", "Fornecedores", QKeySequence(Qt::CTRL | Qt::Key_D), "TFrmCadFornecedor", M::maAba,
         "Formulário Fornecedor"},
        {"AcProduto", "Produtos", QKeySequence(Qt::CTRL | Qt::Key_E), "TFrmCadProdutos", M::maAba,
         "Formulário de Produtos"},
        {"AcColaborador", "Colaboradores", {}, "TFrmCadColaborador", M::maAba, "Formulário de Colaboradores"},
        {"AcTransportadora", "Transportadoras", {}, "TFrmCadTransportadora", M::maAba, "Formulário de Transportadoras"},
        {"AcCadBancos", "Bancos", {}, "TfrmCadBancos", M::maAba, "Formulário de Bancos"},
        {"AcFormaPagamento", "Formas de Pagamento", {}, "TFrmCadFormaPagto", M::maAba,
         "Formulário de Formas de Pagamento"},
        {"AcContaCorrente", "Contas Correntes", {}, "TFrmCadContaCorrente", M::maAba, "Formulário de Conta Corrente"},
        {"AcPlanoContas", "Plano de Contas", {}, "TFrmCadPlanoContas", M::maAba, "Formulário de Plano de Contas"},
        {"AcGrupo", "Grupos", {}, "TFrmCadGrupos", M::maAba, "Formulário de Grupos de Produtos"},
        {"AcSubGrupo", "Sub-Grupos", {}, "TFrmCadSubGrupo", M::maAba, "Formulário de Sub-Grupos de Produtos"},
        {"AcNCM_CST", "NCM | CST", {}, "TFrmCadTabelaNCM", M::maAba, "Formulário de NCM"},
        {"AcAtualizarIBPT", "Atualizar IBPT", {}, "TFrmAtualizarIBPT", M::maAba, "Formulário de IBPT"},
        {"AcIBSeCBS", "IBS e CBS", {}, "TFrmcClassTrib", M::maModal, "Tabela IBS e CBS"},
        {"AcIBSCBSNCM", "IBS e CBS por NCM", {}, "TFrmReformaTributariaNCM", M::maModal, ""},
        {"AcICMSUF", "ICMS por UF", {}, "TFrmICMSUF", M::maModal, "ICMS por UF"},
        {"AcImpressaoEtiquetas", "Impressão de Etiquetas", {}, "TFrmEtiquetas", M::maAba,
         "Formulário de Etiquetas de Produtos"},
        {"AcVolmeEtiquetas", "Volume de Etiquetas", {}, "TFrmEtiquetaCaixa", M::maAba,
         "Formulário de Etiquetas de Caixa"},
        {"AcBalancoEstoque", "Balanço de Estoque", {}, "TFrmBalancoEstoque", M::maAba,
         "Formulário de Balanço de Estoque"},
        {"AcEntradaXML", "Entrada de XML", {}, "TFrmNfeEntrada", M::maAba, "Formulário de Entrada por XML"},
        {"AcBaixarReceber", "Contas a Receber", QKeySequence(Qt::Key_F9), "TFrmContaReceber", M::maAba,
         "Formulário de Contas a Receber"},
        {"AcCarneReceber", "Carnês a Receber", {}, "TFrmCarneImprimir", M::maModal, "Impressão de Carnê"},
        {"AcRelatorioReceber", "Relatórios Receber", {}, "TFrmRelCtaReceber", M::maModal,
         "Relatório de Contas a Receber"},
        {"AcBaixarPagar", "Contas a Pagar", QKeySequence(Qt::Key_F10), "TFrmContaPagar", M::maAba,
         "Formulário de Contas a Pagar"},
        {"AcCaixa", "Movimento de Caixa", QKeySequence(Qt::Key_F11), "TFrmCaixa", M::maAba, "Formulário de Caixa"},
        {"AcBanco", "Movimento Bancário", {}, "TFrmMovimentacoesBancarias", M::maAba,
         "Formulário de Controle Bancário"},
        {"AcCofre", "Cofre", {}, "TFrmCofre", M::maAba, "Formulário de Controle do Cofre"},
        {"AcVendasCartao", "Vendas com Cartão", {}, "TFrmControleCartao", M::maAba, "Formulário de Controle de Cartão"},
        {"AcFaturamento", "Demonstrativo de Faturamento", {}, "TFrmDemonstrativos", M::maAba,
         "Formulário de Demonstrativos"},
        {"AcEmpresa", "Configurações da Empresa", {}, "TFrmConfigEmpresa", M::maModal, "Configurações da Empresa"},
        {"AcUsuario", "Usuários", {}, "TFrmCadUsuario", M::maAba, "Formulário de Usuários"},
        {"AcBackup", "Backup", {}, "TfrmBackup", M::maModal, "Formulário de Backup"},
        {"AcServidor", "Configurações do Servidor", {}, "TFrmServidorSistema", M::maModal, "Configurações do Servidor"},
        {"AcAtualizacoes", "Atualizações", {}, "TFrmAtualiza", M::maModal, "Atualizações do Sistema"},
        {"AcSobre", "Sobre o Sistema", {}, "TFrmAboutBox", M::maModal, "Sobre o Sistema"},
        {"AcPedido", "Pedido de Compra", {}, "", M::maNenhum, ""},
        {"AcRelatorioPagar", "Relatórios Pagar", {}, "", M::maNenhum, ""},
        {"AcLogUsuarios", "Log de Usuários", {}, "", M::maNenhum, ""},
        {"AcUsuariosOnLine", "Usuários Online", {}, "", M::maNenhum, ""},
        {"AcSintegra", "Sintegra", {}, "", M::maNenhum, ""},
    };
    return acoes;
}

TfrmPrincipal* frmPrincipal()
{
    return janelaPrincipal;
}

TfrmPrincipal* TfrmPrincipal::Instancia()
{
    return janelaPrincipal;
}

// ---- creation ----

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    FCaptionAplicacao = CaptionJanela;
    setWindowTitle(CaptionJanela);
    resize(1280, 720);
    if (!janelaPrincipal)
        janelaPrincipal = this;

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    setCentralWidget(PageControl);
    PageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected before the first tab exists, so inserting that tab already calls
    // PageControlChange, at a moment when FDashboard is not yet set.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });

    // The order counts. CriarMenu and CriarBarras find their actions by name, so CriarAcoes has to
    // run before them; BotaoDaAcao uses the action without testing it for null.
    // PopupMenuPrincipal, used by the handler below, is made there as well.
    CriarAcoes();
    CriarMenu();
    CriarBarras();
    CriarBarraStatus();
    connect(PageControl->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
        // tabAt gives -1 beside the tabs; the menu then still opens and acts on the current tab. A
        // clicked tab is made current first, because the menu commands work on currentWidget.
        const int indice = PageControl->tabBar()->tabAt(ponto);
        if (indice >= 0)
            PageControl->setCurrentIndex(indice);
        PopupMenuPrincipal->popup(PageControl->tabBar()->mapToGlobal(ponto));
    });

    FPedidoFechar = std::make_unique<TPedidoFecharJanela>(*this, [this] { PedidoFecharJanela(); });

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Only configured here, not started. Once started it fires a single time after one second, for
    // the update check.
    Timer2->setSingleShot(true);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TfrmPrincipal::Timer2Timer);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    // 3600000 ms is one hour. The tick only asks; FAgendaManutencao decides in Timer3Timer whether
    // maintenance runs.
    Timer3->setInterval(3600000);
    connect(Timer3, &QTimer::timeout, this, &TfrmPrincipal::Timer3Timer);

    // Only the registered main window supplies the program's end. The lambda holds this window, so
    // the destructor has to take it back.
    if (janelaPrincipal == this)
        DefinirEncerramentoPrograma([this] { ForcarFechamento(); });
    // Last, once actions, menu and bars exist. The actions of the table were created disabled, and
    // this call enables those whose screen is registered.
    AtualizarAcoes();
}

TfrmPrincipal::~TfrmPrincipal()
{
    // The screens go first (they may still use the connection), then the data modules.
    while (PageControl->count() > 0) {
        QWidget* aba = PageControl->widget(0);
        // removeTab only takes the page out of the control and does not delete it. The delete
        // below ends the page together with the screen it owns.
        PageControl->removeTab(0);
        delete aba;
    }
    FModulos.clear();
    if (FdmConexao) {
        // The log manager has to let go of the database before the connection module is destroyed,
        // or a later log line could use a connection that is gone.
        TGerenciadorLog::DefinirBanco(nullptr);
        FdmConexao.reset();
    }
    if (janelaPrincipal == this) {
        janelaPrincipal = nullptr;
        // Without this the stored lambda would keep pointing to a destroyed window.
        DefinirEncerramentoPrograma({});
    }
}

void TfrmPrincipal::CriarAcoes()
{
    for (const TDefinicaoAcao& definicao : DefinicoesAcoes()) {
        auto* acao = new QAction(definicao.Legenda, this);
        acao->setObjectName(definicao.Nome);
        acao->setShortcut(definicao.Atalho);
        acao->setEnabled(false);
        // Adding the action to the window makes its shortcut work and puts it into actions(),
        // where Acao searches.
        addAction(acao);
        if (definicao.Modo != TModoAbertura::maNenhum)
            connect(acao, &QAction::triggered, this, [this, definicao] { ExecutarAcao(definicao); });
    }

    // Makes the window's own commands. Unlike the actions of the table they start enabled and go
    // straight to a method, without ExecutarAcao and its catch.
    auto criar = [this](const QString& nome, const QString& texto, const QKeySequence& atalho, auto metodo) {
        auto* acao = new QAction(texto, this);
        acao->setObjectName(nome);
        acao->setShortcut(atalho);
        addAction(acao);
        connect(acao, &QAction::triggered, this, metodo);
        return acao;
    };
    criar(QStringLiteral("mnuFechar"), QStringLiteral("Fechar"), QKeySequence(Qt::CTRL | Qt::Key_F4),
          &TfrmPrincipal::mnuFecharClick);
    criar(QStringLiteral("mnuFecharTodas"), QStringLiteral("Fechar Todas"),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4), &TfrmPrincipal::mnuFecharTodasClick);
    criar(QStringLiteral("mnuFecharTodasExcetoEssa"), QStringLiteral("Fechar Todas Exceto Esta"), QKeySequence(),
          &TfrmPrincipal::mnuFecharTodasExcetoEssaClick);
    criar(QStringLiteral("mnuDesacoplarFormulario"), QStringLiteral("Desacoplar Formulário"), QKeySequence(),
          &TfrmPrincipal::mnuDesacoplarFormularioClick);
    criar(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4),
          &TfrmPrincipal::Sair1Click);
    criar(QStringLiteral("mnuRelEstoque"), QStringLiteral("Estoque"), QKeySequence(),
          &TfrmPrincipal::mnuRelEstoqueClick);

    PopupMenuPrincipal = new QMenu(this);
    PopupMenuPrincipal->setObjectName(QStringLiteral("PopupMenuPrincipal"));
    // The tab menu shares the same QAction objects, so a shortcut or an enabled state has one
    // source.
    for (const char* nome : {"mnuFechar", "mnuFecharTodas", "mnuFecharTodasExcetoEssa", "mnuDesacoplarFormulario"})
        PopupMenuPrincipal->addAction(Acao(QString::fromLatin1(nome)));
}

// Searches the window's actions by object name and gives null for an unknown one. The menu skips
// such an entry silently, so a misspelt name shows up only as a missing item, while a toolbar
// button needs a name that exists.
QAction* TfrmPrincipal::Acao(const QString& ANome) const
{
    for (QAction* acao : actions())
        if (acao->objectName() == ANome)
            return acao;
    return nullptr;
}

void TfrmPrincipal::CriarMenu()
{
    QMenuBar* barra = menuBar();
    barra->setObjectName(QStringLiteral("MainMenu1"));

    // A menu of action names; "-" a separator, ">Caption" opens a submenu until "<", "!Caption" an
    // entry without a command (disabled).
    auto montar = [this, barra](const QString& titulo, const QStringList& itens) {
        QMenu* menu = barra->addMenu(titulo);
        // The last entry is the menu being filled. In Cadastros, ">Outros" pushes a submenu, the
        // next four actions go into it, and "<" returns to Cadastros. A "<" without its ">" would
        // remove the main menu itself and leave last() with an empty list.
        QList<QMenu*> pilha{menu};
        for (const QString& item : itens) {
            QMenu* atual = pilha.last();
            if (item == QLatin1String("-"))
                atual->addSeparator();
            else if (item.startsWith(QLatin1Char('>')))
                pilha.append(atual->addMenu(item.mid(1)));
            else if (item == QLatin1String("<"))
                pilha.removeLast();
            else if (item.startsWith(QLatin1Char('!')))
                atual->addAction(item.mid(1))->setEnabled(false);
            else if (QAction* acao = Acao(item))
                atual->addAction(acao);
        }
    };
    // The order of these calls is the order of the menus in the bar.
    montar(QStringLiteral("&Sistema"), {"AcEmpresa", "-", "AcUsuario", "AcBackup", "AcServidor", "-",
                                        "AcAtualizacoes", "-", "Sair1"});
    montar(QStringLiteral("&Cadastros"), {"AcCliente", "AcFornecedor", "AcColaborador", "AcTransportadora", "-",
                                          ">Outros", "AcCadBancos", "AcFormaPagamento", "AcContaCorrente",
                                          "AcPlanoContas", "<"});
    montar(QStringLiteral("&Estoque"), {"AcProduto", "-", "AcGrupo", "AcSubGrupo", "AcNCM_CST", "AcAtualizarIBPT",
                                        ">Tabelas", "AcIBSeCBS", "AcIBSCBSNCM", "AcICMSUF", "<", "-", ">Etiquetas",
                                        "AcImpressaoEtiquetas", "AcVolmeEtiquetas", "<", "-", "AcBalancoEstoque"});
    montar(QStringLiteral("&Vendas"), {"AcPDV", "AcNFe", "AcManutNFCe", "-", "AcPedVendas", "AcTabelaPreco"});
    montar(QStringLiteral("C&ompras"), {"AcEntradaXML", "AcPedido"});
    montar(QStringLiteral("&Financeiro"),
           {">Contas a Receber", "AcBaixarReceber", "AcCarneReceber", "AcRelatorioReceber", "<", ">Contas a Pagar",
            "AcBaixarPagar", "AcRelatorioPagar", "<", "-", ">Movimentação", "AcCaixa", "AcBanco", "AcCofre",
            "AcVendasCartao", "<", "-", ">Demonstrativos", "AcFaturamento", "<"});
    montar(QStringLiteral("&Relatórios"), {"!Vendas", "!Compras", "mnuRelEstoque", "!Financeiro"});
    montar(QStringLiteral("F&iscal"), {"AcSintegra"});
    montar(QStringLiteral("Aj&uda"), {"AcSobre", "-", "!Sobre o Tolv"});
}

void TfrmPrincipal::CriarBarras()
{
    const QString estiloBarra = QStringLiteral(
        "QToolBar { background: #1E3A5F; border: none; padding: 2px 6px; spacing: 2px; }"
        "QToolBar::separator { background: #3C5A7E; width: 1px; margin: 6px 6px; }"
        "QLabel#lblSecao { color: #9FB7D3; font-size: 8pt; font-weight: bold; padding-left: 4px; }"
        "QToolButton { color: white; background: transparent; border: 1px solid transparent; border-radius: 4px;"
        " padding: 3px 6px; font-size: 9pt; }"
        "QToolButton:pressed { background: #B7CCE3; }"
        "QToolButton:disabled { color: #7F93AA; }");

    ToolBarSuperior = new QToolBar(QStringLiteral("Barra principal"), this);
    ToolBarSuperior->setObjectName(QStringLiteral("ToolBarSuperior"));
    ToolBarSuperior->setMovable(false);
    ToolBarSuperior->setFloatable(false);
    ToolBarSuperior->setStyleSheet(estiloBarra);
    ToolBarSuperior->toggleViewAction()->setEnabled(false);
    ToolBarSuperior->setContextMenuPolicy(Qt::PreventContextMenu); // the bars are always there

    // Acao names the action to look up. An empty Legenda means the caption of that action.
    struct TBotao
    {
        const char* Acao;
        QString Legenda;
    };
    const QList<std::pair<QString, QList<TBotao>>> secoes = {
        {QStringLiteral("VENDAS"),
         {{"AcPDV", {}},
          {"AcNFe", QStringLiteral("Emissão\r\nNF-e")},
          {"AcManutNFCe", QStringLiteral("Manutenção\r\nNFC-e")},
          {"AcPedVendas", QStringLiteral("Pedido de\r\nVendas")}}},
        {QStringLiteral("CADASTROS"), {{"AcCliente", {}}, {"AcProduto", {}}, {"AcFornecedor", {}}}},
        {QStringLiteral("FINANCEIRO"),
         {{"AcBaixarReceber", QStringLiteral("Contas a\r\nReceber")},
          {"AcBaixarPagar", QStringLiteral("Contas a\r\nPagar")},
          {"AcCaixa", QStringLiteral("Movimento\r\nCaixa")},
          {"AcBanco", QStringLiteral("Movimento\r\nBancário")},
          {"AcFaturamento", QStringLiteral("Demonstrativo\r\nFaturamento")}}},
        {QStringLiteral("RELATÓRIOS"), {{"AcRelatorioReceber", QStringLiteral("Relatório\r\nReceber")}}},
    };
    // Separators go between sections and not before the first: the four sections get three of
    // them.
    bool primeira = true;
    for (const auto& [titulo, botoes] : secoes) {
        if (!primeira)
            ToolBarSuperior->addSeparator();
        primeira = false;
        // A toolbar lays its items in a single row. Each section is therefore one widget with its
        // own layout, which lets the heading stand above the buttons.
        auto* secao = new QWidget(ToolBarSuperior);
        auto* coluna = new QVBoxLayout(secao);
        coluna->setContentsMargins(0, 2, 0, 2);
        coluna->setSpacing(0);
        auto* rotulo = new QLabel(titulo, secao);
        rotulo->setObjectName(QStringLiteral("lblSecao"));
        coluna->addWidget(rotulo);
        auto* linha = new QHBoxLayout();
        linha->setSpacing(2);
        for (const TBotao& b : botoes) {
            QToolButton* botao = BotaoDaAcao(secao, Acao(QString::fromLatin1(b.Acao)), b.Legenda);
            botao->setMinimumSize(74, 44);
            linha->addWidget(botao);
        }
        coluna->addLayout(linha);
        ToolBarSuperior->addWidget(secao);
    }
    addToolBar(Qt::TopToolBarArea, ToolBarSuperior);
    // The break puts the lower bar on a row of its own instead of beside the first one.
    addToolBarBreak(Qt::TopToolBarArea);

    ToolBarInferior = new QToolBar(QStringLiteral("Barra de atalhos"), this);
    ToolBarInferior->setObjectName(QStringLiteral("ToolBarInferior"));
    ToolBarInferior->setMovable(false);
    ToolBarInferior->setFloatable(false);
    ToolBarInferior->toggleViewAction()->setEnabled(false);
    ToolBarInferior->setContextMenuPolicy(Qt::PreventContextMenu);
    // The added rule has the same weight as the QToolBar rule in estiloBarra and comes later, so
    // only the background changes and the padding and spacing stay.
    ToolBarInferior->setStyleSheet(estiloBarra + QStringLiteral("QToolBar { background: #264A73; }"));
    const QList<TBotao> inferiores = {{"AcEntradaXML", QStringLiteral("Entrada XML")},
                                      {"AcTabelaPreco", {}},
                                      {"AcBalancoEstoque", QStringLiteral("Balanço Estoque")},
                                      {"AcCofre", {}},
                                      {"AcVendasCartao", QStringLiteral("Vendas Cartão")}};
    for (const TBotao& b : inferiores) {
        QToolButton* botao = BotaoDaAcao(ToolBarInferior, Acao(QString::fromLatin1(b.Acao)), b.Legenda);
        botao->setMinimumHeight(26);
        ToolBarInferior->addWidget(botao);
    }
    addToolBar(Qt::TopToolBarArea, ToolBarInferior);
    // Runs after both bars are filled, because it reaches only the buttons that exist at this
    // moment.
    ConfigurarSpeedButtons(this);
}

void TfrmPrincipal::CriarBarraStatus()
{
    QStatusBar* barra = statusBar();
    barra->setObjectName(QStringLiteral("pnlRodape"));
    barra->setSizeGripEnabled(false);
    barra->setStyleSheet(QStringLiteral("QStatusBar { background: #1E3A5F; }"
                                        "QStatusBar::item { border: none; }"
                                        "QLabel { color: white; padding: 3px 12px; font-size: 9pt; }"));
    // The three starting texts stand until AtualizarInfoSistema and AtualizarStatusConexao are
    // called.
    LblEmpresa = new QLabel(QStringLiteral("Empresa: Nenhuma selecionada"), barra);
    LblEmpresa->setObjectName(QStringLiteral("LblEmpresa"));
    LblUsuario = new QLabel(QStringLiteral("Usuário: Não logado"), barra);
    LblUsuario->setObjectName(QStringLiteral("LblUsuario"));
    lblStatus = new QLabel(QStringLiteral("Status: DESCONECTADO"), barra);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The stretch gives the company name the free width. The permanent widgets stay at the right
    // and are not covered by temporary status messages.
    barra->addWidget(LblEmpresa, 1);
    barra->addPermanentWidget(LblUsuario);
    barra->addPermanentWidget(lblStatus);
}

void TfrmPrincipal::ConfigurarSpeedButtons(QWidget* AParent)
{
    if (!AParent)
        return;
    // findChildren goes down through the nested widgets, so the buttons inside the toolbar
    // sections are reached too, as is a QToolButton that Qt itself placed below AParent.
    for (QToolButton* botao : AParent->findChildren<QToolButton*>()) {
        // The property marks a button already styled, so a second call on the same parent does not
        // append the rules again.
        if (botao->property("TolvHover").toBool())
            continue;
        botao->setProperty("TolvHover", true);
        botao->setStyleSheet(botao->styleSheet()
                             + QStringLiteral("QToolButton { color: white; }"
                                              "QToolButton:hover { color: navy; background: #D6E2F0; }"
                                              "QToolButton:disabled { color: #7F93AA; background: transparent; }"));
    }
}

// Enables an action of the table only if it has a way of opening and its class is registered at
// this moment, so screens registered later need another call. The toolbar buttons follow by
// themselves through QAction::changed.
void TfrmPrincipal::AtualizarAcoes()
{
    const TRegistroTelas& registro = RegistroTelas();
    for (const TDefinicaoAcao& definicao : DefinicoesAcoes())
        if (QAction* acao = Acao(definicao.Nome))
            acao->setEnabled(definicao.Modo != TModoAbertura::maNenhum && registro.Registrada(definicao.Classe));
    // This command is not in the table, so the class of its screen is named here; it has to match
    // the one in mnuRelEstoqueClick.
    if (QAction* estoque = Acao(QStringLiteral("mnuRelEstoque")))
        estoque->setEnabled(registro.Registrada(QStringLiteral("TfrmFiltrosRelatorios")));
}

// Last stop for the exceptions of an action, which must not travel on into Qt's event loop.
// AbrirFormularioAba and AbrirFormularioModal already report a std::exception themselves, so one
// reaches this point mainly when their own reporting fails.
void TfrmPrincipal::ExecutarAcao(const TDefinicaoAcao& ADefinicao)
{
    try {
        switch (ADefinicao.Modo) {
        case TModoAbertura::maAba: AbrirFormularioAba(ADefinicao.Classe, ADefinicao.Titulo); break;
        case TModoAbertura::maModal: AbrirFormularioModal(ADefinicao.Classe, ADefinicao.Titulo); break;
        case TModoAbertura::maPDV: AbrirPDV(); break;
        case TModoAbertura::maNenhum: break;
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, ADefinicao.Nome, true);
    } catch (...) {
    }
}

// ---- what the start-up prepares ----

void TfrmPrincipal::ConfigurarFormatos()
{
    // Dates "dd/mm/yyyy", times "hh:mm:ss" and the decimal comma for the screens hosted here; the
    // process-wide locale stays as it is (the fiscal XML never sees it).
    QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    brasil.setNumberOptions(QLocale::DefaultNumberOptions);
    // Child widgets without a locale of their own take the window's, which is how the hosted
    // screens get it.
    setLocale(brasil);
}

void TfrmPrincipal::ConfigurarPageControl()
{
    PageControl->setDocumentMode(true);
    // The tabs keep their width and full caption, since eliding and expanding are off. When they
    // no longer fit, scroll buttons appear instead.
    PageControl->setUsesScrollButtons(true);
    PageControl->setElideMode(Qt::ElideNone);
    PageControl->tabBar()->setExpanding(false);
    PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 25px; padding: 0 14px; }"));
}

void TfrmPrincipal::CriarDataModules()
{
    // The connection module is created before the registered modules, and the destructor releases
    // them the other way round, so a module can count on the connection for its whole life.
    if (!FdmConexao)
        FdmConexao = std::make_unique<TdmConexao>();
    const TRegistroTelas& registro = RegistroTelas();
    for (const QString& nome : registro.Modulos())
        FModulos.push_back(registro.CriarModulo(nome));
}

void TfrmPrincipal::CriarAbaDashboard()
{
    // A second call changes nothing, so there is one dashboard tab at most.
    if (FTabDashboard)
        return;
    FTabDashboard = new QWidget();
    FTabDashboard->setObjectName(QStringLiteral("TabDashboard"));
    auto* encaixe = new QVBoxLayout(FTabDashboard);
    encaixe->setContentsMargins(0, 0, 0, 0);
    // Index 0 puts the dashboard first. Closing, counting and undocking leave it out by comparing
    // the page with FTabDashboard.
    PageControl->insertTab(0, FTabDashboard, QStringLiteral("Dashboard"));
    QWidget* painel = nullptr;
    if (RegistroTelas().Registrada(QStringLiteral("TFrmDashboard")))
        painel = RegistroTelas().Criar(QStringLiteral("TFrmDashboard"), FTabDashboard);
    // A TfrmUniversal docks itself, another widget becomes a plain child of the page, and
    // TPainelInicial takes the place when no screen is registered or Criar returns null.
    if (auto* tela = qobject_cast<TfrmUniversal*>(painel))
        tela->HospedarEmAba(this, FTabDashboard);
    else if (painel)
        painel->setParent(FTabDashboard, Qt::Widget);
    else
        painel = new TPainelInicial(FTabDashboard);
    // HospedarEmAba may already have put the screen into this layout. It is added only when the
    // layout does not hold it yet.
    if (encaixe->indexOf(painel) < 0)
        encaixe->addWidget(painel);
    FDashboard = painel;
    painel->show();
    // The control signals only a real change of page. If the new tab is already current, as after
    // the insertion into an empty control, PageControlChange is called by hand, now that
    // FDashboard is set and can be refreshed.
    if (PageControl->currentWidget() != FTabDashboard)
        PageControl->setCurrentWidget(FTabDashboard);
    else
        PageControlChange();
}

void TfrmPrincipal::AtualizarStatusConexao()
{
    // Without a connection module, as before CriarDataModules, the pointer is null and the bar
    // shows the same text as for a closed connection.
    const TdmConexao* modulo = TdmConexao::Atual();
    if (modulo && modulo->EstaConectado()) {
        lblStatus->setText(QStringLiteral("Status: CONECTADO"));
        lblStatus->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    } else {
        lblStatus->setText(QStringLiteral("Status: DESCONECTADO"));
        lblStatus->setStyleSheet(QStringLiteral("color: #FF6B6B; font-weight: bold;"));
    }
}

// The labels do not follow the sessions by themselves, so this has to be called after the user or
// the company changes.
void TfrmPrincipal::AtualizarInfoSistema()
{
    try {
        LblUsuario->setText(SessaoUsuario().EstaLogado()
                                ? QStringLiteral("Usuário: ") + SessaoUsuario().NomeUsuario()
                                : QStringLiteral("Usuário: Não logado"));
        LblEmpresa->setText(SessaoEmpresa().EmpresaSelecionada()
                                ? QStringLiteral("Empresa: ") + SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL
                                : QStringLiteral("Empresa: Nenhuma selecionada"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao atualizar informações do sistema"), true);
    }
}

// ---- timers ----

void TfrmPrincipal::Timer2Timer()
{
    Timer2->stop();
    // Its wait and its questions never open under an operation waiting for SEFAZ.
    if (TRetencao::Ativa()) {
        // The whole method runs again later, so the right to install is judged as it stands then
        // and not now.
        TRetencao::QuandoLivre([this] { Timer2Timer(); }, this);
        return;
    }
    // An update is offered only to a user who may install it: nothing is checked for the others.
    if (!PodeInstalarAtualizacao())
        return;
    try {
        TSistemaMensagens::MsgEsperar(QStringLiteral("ATUALIZAÇÃO..."),
                                      QStringLiteral("Verificando se tem alguma Atualização..."), true);
        // The callback is for the case in which the program has to end. It takes the waiting box
        // away first, since ForcarFechamento hides the window and leaves the event loop.
        VerificarAtualizacao(TConfigAtualizacao::Padrao(), [this] {
            TSistemaMensagens::MsgEsperar(QString(), QString(), false);
            ForcarFechamento();
        });
    } catch (...) {
    }
    // Reached after a normal check and after one that threw, so the waiting box is taken down in
    // both cases. Its own try keeps a failure here from leaving the timer's slot.
    try {
        TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    } catch (...) {
    }
}

void TfrmPrincipal::Timer3Timer()
{
    const QDateTime agora = QDateTime::currentDateTime();
    if (!FAgendaManutencao.Devida(agora))
        return;
    // Recorded before the work starts, so a maintenance run that throws is recorded as well.
    FAgendaManutencao.Executada(agora.date());
    try {
        TGerenciadorLog::ExecutarManutencao();
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("MANUTENCAO"), QStringLiteral("ERRO"), QStringLiteral("Falha: ") + Mensagem(erro),
              TNivelLog::nlError);
    }
}

// ---- shutdown ----

void TfrmPrincipal::FinalizarSistema()
{
    // The timers stop first, so neither an update check nor maintenance starts by a tick during
    // the clean-up. The call below is qualified because the bare name would mean this very method,
    // which would then call itself without end.
    Timer2->stop();
    Timer3->stop();
    ::tolv::app::FinalizarSistema();
    // The clean-up disconnects the module, so the status label is read again.
    AtualizarStatusConexao();
}

// Ends the program without asking. Under a retention it only queues itself and returns, so a
// caller cannot take the program as ended when this comes back. Once FEncerrado is set, further
// calls do nothing.
void TfrmPrincipal::ForcarFechamento()
{
    if (FEncerrado)
        return;
    // An operation writing SEFAZ's answer ends first (the connection and the session stay until then).
    if (TRetencao::Ativa()) {
        TRetencao::QuandoLivre([this] { ForcarFechamento(); }, this);
        return;
    }
    // Set before the clean-up, so a second request arriving during it returns at the top, and
    // closeEvent accepts without a question.
    FEncerrado = true;
    FinalizarSistema();
    hide();
    // Before the event loop runs, Iniciar answers false and the entry returns.
    SairDoLacoDeEventos(FCodigoSaida);
}

void TfrmPrincipal::EncerrarPorSinal(int ASinal)
{
    if (FEncerrado)
        return;
    // Logged before the shutdown, while the user is still known and the log manager has not yet
    // been parted from its database.
    Logar(QStringLiteral("PRINCIPAL"), QStringLiteral("ENCERRAMENTO_SINAL"),
          QStringLiteral("Sistema encerrado pelo sinal ") + TSinaisSistema::NomeSinal(ASinal), TNivelLog::nlInfo,
          UsuarioLogado());
    // The session is ending: nothing left to ask, and an open dialog (the login, a message) closes
    // with the event loops that ForcarFechamento leaves.
    FCodigoSaida = 0;
    ForcarFechamento();
}

void TfrmPrincipal::closeEvent(QCloseEvent* AEvento)
{
    // FFinalizando covers a close event that arrives while the shutdown below is running,
    // FEncerrado one that comes after it or after a forced end. Neither asks the user again.
    if (FEncerrado || FFinalizando) {
        AEvento->accept();
        return;
    }
    bool sair = false;
    try {
        sair = TSistemaMensagens::Confirmar(QStringLiteral("Deseja sair do sistema?\r\nO sistema será fechado, "
                                                           "certifique-se de salvar suas alterações."),
                                            QStringLiteral("Confirmação"));
    } catch (...) {
        // A question that could not be put counts as "no", and the window stays open.
        sair = false;
    }
    if (!sair) {
        AEvento->ignore();
        return;
    }
    // Set once the user has agreed and before the first clean-up, so neither a new close event nor
    // PedidoFecharJanela starts the work again.
    FFinalizando = true;
    try {
        FinalizarSistema();
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("PRINCIPAL"), QStringLiteral("ERRO_FINALIZAR"),
              QStringLiteral("Erro ao finalizar aplicação: ") + Mensagem(erro), TNivelLog::nlCritico, UsuarioLogado());
    }
    // FormClose: the clean-up once more (harmless), then the window goes and the program with it.
    try {
        FinalizarSistema();
    } catch (...) {
    }
    // From here on ForcarFechamento, EncerrarPorSinal and PedidoFecharJanela return at once.
    FEncerrado = true;
    AEvento->accept();
    SairDoLacoDeEventos(0);
}

// Handles a request to close the window while a modal screen may be open. The screen is asked
// first, and only when none is left does close run, with the question of closeEvent. Each wait
// calls the method again from the start, so the conditions are judged afresh.
void TfrmPrincipal::PedidoFecharJanela()
{
    if (FEncerrado || FFinalizando)
        return;
    if (TRetencao::Ativa()) {
        TRetencao::QuandoLivre([this] { PedidoFecharJanela(); }, this);
        return;
    }
    // AbrirFormularioModal keeps this pointer on the innermost modal screen, so nested screens are
    // closed from the inside out, one per pass.
    if (QWidget* tela = FTelaModal) {
        // A screen that is set but not visible has been closed while its loop has not returned
        // yet, so only the retry below is needed.
        if (tela->isVisible()) {
            // A box or dialog open over the screen is the user's to answer.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != tela)
                return;
            if (!tela->close())
                return; // kept open (the sale kept)
        }
        // The window closes once the screen's own loop has ended and the screen is gone: the
        // shutdown never runs under it.
        QTimer::singleShot(0, this, [this] { PedidoFecharJanela(); });
        return;
    }
    close();
}

bool TfrmPrincipal::event(QEvent* AEvento)
{
    // TratarEventoFecharAba sees the event first. What it does not take goes on to QMainWindow.
    return TratarEventoFecharAba(AEvento) || QMainWindow::event(AEvento);
}

// ---- workspace ----

QList<QWidget*> TfrmPrincipal::Abas() const
{
    // The list is a copy, so a caller can close tabs while walking through it; the page control's
    // own indexes would shift.
    QList<QWidget*> abas;
    for (int i = 0; i < PageControl->count(); ++i)
        abas << PageControl->widget(i);
    return abas;
}

// Takes the first direct child widget of the page as its screen. An undocked screen is still
// found, because DesacoplarAba keeps the page as its parent. A null or empty page gives null.
QWidget* TfrmPrincipal::TelaDaAba(QWidget* AAba)
{
    if (!AAba)
        return nullptr;
    const QList<QWidget*> filhos = AAba->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return filhos.isEmpty() ? nullptr : filhos.first();
}

QString TfrmPrincipal::ClasseDaAba(QWidget* AAba)
{
    return AAba ? AAba->property(PropriedadeClasse).toString() : QString();
}

QWidget* TfrmPrincipal::LocalizarAba(const QString& AClasse) const
{
    for (QWidget* aba : Abas())
        if (aba != FTabDashboard && ClasseDaAba(aba) == AClasse)
            return aba;
    return nullptr;
}

int TfrmPrincipal::ContarInstancias(const QString& AClasse) const
{
    int total = 0;
    for (QWidget* aba : Abas())
        if (aba != FTabDashboard && ClasseDaAba(aba) == AClasse)
            ++total;
    return total;
}

// Numbers the tabs of a class from 1 in tab order once there are two or more: two screens titled
// "Clientes" become "Clientes (1)" and "Clientes (2)". A single tab keeps its title.
void TfrmPrincipal::NumerarAbas(const QString& AClasse)
{
    if (ContarInstancias(AClasse) <= 1)
        return;
    int numero = 0;
    for (QWidget* aba : Abas()) {
        if (aba == FTabDashboard || ClasseDaAba(aba) != AClasse)
            continue;
        const QWidget* tela = TelaDaAba(aba);
        // The base is the screen's own title and not the tab's text, so numbering again does not
        // pile up as "Clientes (1) (1)". The tab's text serves only when the page has no screen.
        const QString titulo = tela ? tela->windowTitle() : PageControl->tabText(PageControl->indexOf(aba));
        PageControl->setTabText(PageControl->indexOf(aba), QStringLiteral("%1 (%2)").arg(titulo).arg(++numero));
    }
}

// Opens a tab for a command and turns a std::exception into a log entry and a message.
// AbrirFormularioEmAba lets its exceptions out, so whoever calls that one directly has to handle
// them.
void TfrmPrincipal::AbrirFormularioAba(const QString& AClasse, const QString& ATitulo)
{
    try {
        AbrirFormularioEmAba(AClasse, 0);
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("Erro ao abrir %1:").arg(ATitulo), QStringLiteral("ERRO_CRITICO"), Mensagem(erro),
              TNivelLog::nlCritico, UsuarioLogado());
        TSistemaMensagens::Erro(QStringLiteral("Erro ao abrir %1: %2").arg(ATitulo, Mensagem(erro)));
    }
}

// Returns the screen inside its tab, either the one already open or a new one, and null when Criar
// returns none. The page is added to the control only after the screen exists, so a failed
// creation leaves the tabs as they were.
QWidget* TfrmPrincipal::AbrirFormularioEmAba(const QString& AClasse, int AIndiceImagem)
{
    Q_UNUSED(AIndiceImagem); // the tabs show no images
    TCursorEspera cursor;
    // A class has one tab here: an open one is brought forward instead of creating another. A
    // TfrmUniversal is told through Reaberta that it was asked for again.
    if (QWidget* existente = LocalizarAba(AClasse)) {
        PageControl->setCurrentWidget(existente);
        QWidget* tela = TelaDaAba(existente);
        if (auto* universal = qobject_cast<TfrmUniversal*>(tela))
            universal->Reaberta();
        return tela;
    }

    // The page has no parent until addTab, so this method owns it until then and has to delete it
    // on both early exits.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("Tab") + AClasse);
    // LocalizarAba, ContarInstancias and NumerarAbas know the tab by this property. Without it
    // each opening would add another tab.
    aba->setProperty(PropriedadeClasse, AClasse);
    auto* encaixe = new QVBoxLayout(aba);
    encaixe->setContentsMargins(0, 0, 0, 0);
    QWidget* tela = nullptr;
    try {
        tela = RegistroTelas().Criar(AClasse, aba);
    } catch (...) {
        delete aba; // no empty tab is left behind
        throw;
    }
    if (!tela) { // refused to this user (the refusal was shown)
        delete aba;
        return nullptr;
    }
    // Kept hidden while it changes parent and goes into the page; it is shown once its tab exists.
    tela->hide();
    if (auto* universal = qobject_cast<TfrmUniversal*>(tela)) {
        universal->HospedarEmAba(this, aba);
    } else {
        // Qt::Widget removes the window flags that a dialog brings along, so it lies inside the
        // page instead of opening on its own.
        tela->setParent(aba, Qt::Widget);
        encaixe->addWidget(tela);
    }
    const int indice = PageControl->addTab(aba, tela->windowTitle());
    PageControl->setTabVisible(indice, true);
    // Comes before PageControlChange, which copies the tab's text into the window title.
    NumerarAbas(AClasse);
    tela->show();
    // As with the dashboard, a page that addTab has already made current gives no further signal,
    // so the title is brought up to date by hand.
    if (PageControl->currentWidget() != aba)
        PageControl->setCurrentWidget(aba);
    else
        PageControlChange();
    tela->setFocus();
    return tela;
}

void TfrmPrincipal::AbrirFormularioModal(const QString& AClasse, const QString& ATitulo)
{
    const QString texto = QStringLiteral("Erro ao abrir %1: %2");
    try {
        // The unique_ptr deletes the screen when this block is left, by return, after the dialog
        // ends or by an exception, so a modal screen is created anew for each opening.
        std::unique_ptr<QWidget> tela(RegistroTelas().Criar(AClasse, this));
        if (!tela) // refused to this user (the refusal was shown)
            return;
        auto* dialogo = qobject_cast<QDialog*>(tela.get());
        // execDialog needs a QDialog. Another kind of widget is reported through the catch below
        // like any failed opening.
        if (!dialogo)
            throw core::InvalidOperation(QStringLiteral("A tela %1 não abre em uma janela própria.").arg(AClasse));
        // Modal screens can nest, so the outer one is remembered and the guard puts it back when
        // the inner one ends, also after an exception. The guard is declared after tela and
        // therefore runs before the screen is deleted, so FTelaModal is already restored by then.
        const QPointer<QWidget> anterior = std::exchange(FTelaModal, dialogo);
        const auto restaurar = qScopeGuard([&] { FTelaModal = anterior; });
        ui::presenter().execDialog(*dialogo);
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("ERRO_ABRE"), QStringLiteral("ERRO_CRITICO"), texto.arg(ATitulo, Mensagem(erro)),
              TNivelLog::nlCritico, UsuarioLogado(), QStringLiteral("FORMULARIO"));
        TSistemaMensagens::Erro(texto.arg(ATitulo, Mensagem(erro)));
    }
}

// Brings the window up to date with the current tab. It runs on currentChanged and is also called
// directly where the current page stayed the same but its caption or content may have changed, so
// it has to bear repeated calls.
void TfrmPrincipal::PageControlChange()
{
    QWidget* atual = PageControl->currentWidget();
    const QString legenda = atual ? PageControl->tabText(PageControl->indexOf(atual)) : QString();
    // The tab "Clientes" gives "Tolv 6.0 - Sistema ERP - Clientes". Without a tab the part after
    // the last dash is empty.
    const QString titulo = FCaptionAplicacao + QStringLiteral(" - ") + legenda;
    setWindowTitle(titulo);
    DefinirTituloAplicacao(titulo);

    // The tab of an undocked screen brings that screen up.
    if (atual && atual != FTabDashboard) {
        QWidget* tela = TelaDaAba(atual);
        if (tela && tela->isWindow()) {
            tela->show();
            tela->raise();
            tela->activateWindow();
        }
    }
    // FDashboard is still null while CriarAbaDashboard inserts its page, and the refresh is then
    // skipped.
    if (atual && atual == FTabDashboard && FDashboard) {
        try {
            // A dashboard screen need not implement IDashboard. One that does not is shown without
            // a refresh.
            if (auto* painel = dynamic_cast<IDashboard*>(FDashboard.data()))
                painel->AtualizarGrafico();
        } catch (const std::exception& erro) {
            Logar(QStringLiteral("Erro ao atualizar dashboard"), QStringLiteral("ERRO_CRITICO"), Mensagem(erro),
                  TNivelLog::nlCritico, UsuarioLogado());
            TSistemaMensagens::Erro(QStringLiteral("Erro ao atualizar dashboard: ") + Mensagem(erro));
        }
    }
}

// Closes one tab in a fixed order: the screen's consent, the screen, the choice of the next tab,
// the page. Null, the dashboard and a page that is no longer in the control are ignored, so
// callers can pass currentWidget without a test.
void TfrmPrincipal::FecharAba(QWidget* AAba)
{
    if (!AAba || AAba == FTabDashboard)
        return;
    const int indice = PageControl->indexOf(AAba);
    if (indice < 0)
        return;
    // The left neighbour is picked while the index still holds: closing index 3 leads to index 2.
    // At index 0 the dashboard page is taken, which may be null.
    QWidget* proxima = indice > 0 ? PageControl->widget(indice - 1) : FTabDashboard;
    if (QWidget* tela = TelaDaAba(AAba)) {
        // The screen's close question; a refusal keeps everything as it was.
        QCloseEvent pedido;
        // sendEvent delivers the event at once, so the answer is in pedido on return. Unlike
        // close, it does not hide the screen or delete it by itself; that is left to the lines
        // below.
        QCoreApplication::sendEvent(tela, &pedido);
        if (!pedido.isAccepted())
            return;
        try {
            delete tela;
        } catch (const std::exception& erro) {
            Logar(QStringLiteral("FECHAR_ABA"), QStringLiteral("ERRO"),
                  QStringLiteral("Erro ao fechar formulário: ") + Mensagem(erro), TNivelLog::nlError, UsuarioLogado());
        }
    }
    // The view moves only if the closed tab was the current one; a tab closed in the background
    // leaves the user's place alone. The change comes before removeTab, so the left neighbour is
    // shown and not the page Qt would pick.
    const bool eraAtual = PageControl->currentWidget() == AAba;
    if (proxima && eraAtual)
        PageControl->setCurrentWidget(proxima);
    try {
        // The index is looked up again, because the screen's close question and its destruction
        // ran in between and may have changed the tabs.
        PageControl->removeTab(PageControl->indexOf(AAba));
        delete AAba;
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("FECHAR_ABA"), QStringLiteral("ERRO"),
              QStringLiteral("Erro ao liberar aba: ") + Mensagem(erro), TNivelLog::nlError, UsuarioLogado());
    }
    // Closing a background tab does not signal a change of page, so the refresh is called
    // directly.
    PageControlChange();
}

// With ATodasExcetoEssa the tab passed is the one that stays, and null therefore closes them all
// except the dashboard. A screen that refuses keeps its tab and the loop goes on with the next.
void TfrmPrincipal::FecharAba(QWidget* AAba, bool ATodasExcetoEssa)
{
    if (!ATodasExcetoEssa) {
        FecharAba(AAba);
        return;
    }
    const QList<QWidget*> abas = Abas();
    // Goes from the last tab to the first, so the indexes of the tabs still to come do not shift.
    for (int i = abas.size() - 1; i >= 0; --i)
        if (abas[i] != AAba && abas[i] != FTabDashboard)
            FecharAba(abas[i]);
}

void TfrmPrincipal::mnuFecharClick()
{
    // On the dashboard this does nothing, since FecharAba ignores that page.
    FecharAba(PageControl->currentWidget());
}

void TfrmPrincipal::mnuFecharTodasClick()
{
    FecharAba(nullptr, true);
}

void TfrmPrincipal::mnuFecharTodasExcetoEssaClick()
{
    FecharAba(PageControl->currentWidget(), true);
}

void TfrmPrincipal::mnuDesacoplarFormularioClick()
{
    DesacoplarAba(PageControl->currentWidget());
}

// Turns the screen of a tab into a window of its own. The page stays in the control as its owner,
// so deleting the page still deletes the screen, and TelaDaAba goes on finding it.
void TfrmPrincipal::DesacoplarAba(QWidget* AAba)
{
    if (!AAba || AAba == FTabDashboard)
        return;
    QWidget* tela = TelaDaAba(AAba);
    // isWindow is true for a screen already undocked, and there is nothing left to do.
    if (!tela || tela->isWindow())
        return;
    // Taken before the screen leaves the layout, so the window can start from the size it had in
    // the tab.
    const QSize tamanho = tela->size();
    tela->hide();
    // Removed from the layout first, which would otherwise go on managing the geometry of a screen
    // that is now a window.
    if (AAba->layout())
        AAba->layout()->removeWidget(tela);
    // A window of its own, still owned by its tab.
    tela->setParent(AAba, Qt::Window);
    // The upper limit is applied first and the lower one after it, so the result lies between
    // 640x420 and 1200x800. A screen of 1600x300 becomes 1200x420.
    tela->resize(tamanho.boundedTo(QSize(1200, 800)).expandedTo(QSize(640, 420)));
    if (QScreen* tela_ = screen()) {
        // move places the window with its frame, so the frame's rectangle is the one that is
        // centred.
        QRect area = tela->frameGeometry();
        area.moveCenter(tela_->availableGeometry().center());
        tela->move(area.topLeft());
    }
    // The tab is hidden and not removed. LocalizarAba still finds it, so opening the class again
    // leads back to this screen, which PageControlChange raises when the tab becomes current.
    PageControl->setTabVisible(PageControl->indexOf(AAba), false);
    tela->show();
    tela->raise();
    tela->activateWindow();
}

void TfrmPrincipal::AbrirPDV()
{
    // The notice does not stop the sale: if the test fails, the error is reported and the PDV
    // still opens. For that reason the opening stands outside the try.
    try {
        if (dmConexao().ExisteNFCeOffLineAnterior())
            TSistemaMensagens::Informar(TdmConexao::AvisoNFCeOffLine(), QStringLiteral("NFC-e OFFline"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("NFC-e OFFline"), true);
    }
    AbrirFormularioModal(QStringLiteral("TFrmPDV"), QStringLiteral("PDV"));
}

void TfrmPrincipal::mnuRelEstoqueClick()
{
    AbrirFormularioModal(QStringLiteral("TfrmFiltrosRelatorios"), QStringLiteral("Relatório de Estoque"));
}

} // namespace tolv::app
