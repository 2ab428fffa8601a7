/*
 * Runs the checkout window: button clicks and keys become commands, the commands work on the sale
 * object FVenda and the queries of FModulo, and the labels and grids are then read back from those
 * two. Most commands check the user's right first, then run their body through Comando, which
 * reports exceptions and gives the focus back to the product field. Text typed in that field
 * drives a live product search, while "*", "+", "-", "/" and Enter turn it into a quantity, a
 * price, a clearing, a weighing or an item. FormCreate sets the empty state, FormShow prepares the
 * terminal and recovers interrupted sales, and FormClose closes the queries once. FSaindo marks
 * that leaving is already decided and FFechado that the closing has run, so the different ways out
 * do not ask or close twice.
 */
#include "pos/tela/FrmPDV.h"

#include "ui_FrmPDV.h"

#include "app/log/EsperaSefaz.h"
#include "app/log/Retencao.h"
#include "app/log/SistemaMensagens.h"
#include "app/principal/Aplicacao.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/PastasNFCe.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/devices/DeviceError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"
#include "platform/core/Currency.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "pos/dialogos/DialogosItem.h"
#include "pos/fechamento/CupomNaoFiscalPDV.h"
#include "pos/dialogos/FrmBuscaPreco.h"
#include "pos/dialogos/FrmCPFCNPJ.h"
#include "pos/dialogos/FrmConsVendedor.h"
#include "pos/dialogos/FrmPesqProdutoAvancado.h"
#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/fechamento/RelatorioCaixaPDV.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/nfce/TerminalNFCe.h"
#include "pos/pagamento/RecuperacaoPDV.h"
#include "pos/venda/DireitoPDV.h"
#include "pos/tela/FrmManutencaoNFCePDV.h"
#include "pos/venda/VendaPDV.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QDate>
#include <QTimer>

#include <algorithm>

namespace tolv::pos {

using app::TSistemaMensagens;

namespace {

// Compared as exact text with both the shift's situation held by FVenda and the STATUS field of
// QryMovimento, so the spelling must match what those two hold.
const QString Aberto = QStringLiteral("ABERTO");
// Shown by TeclaProduto when "-" is pressed with no text, quantity or price waiting to be cleared.
const QString SinalMenos =
    QStringLiteral("Quantidade e preço são sempre positivos: o \"-\" apenas limpa o que foi digitado.");

// The scale's own errors are shown as they are (their texts speak of ports and connections, which
// the general error text would take for a network failure); false for any other error.
bool MostrarErroBalanca(const std::exception& aErro)
{
    // The casts are made on pointers, so an error of another type gives null instead of throwing
    // std::bad_cast. The caller then still has the exception to handle or rethrow.
    if (!dynamic_cast<const TErroBalanca*>(&aErro) && !dynamic_cast<const devices::DeviceError*>(&aErro))
        return false;
    TSistemaMensagens::LogarExcecao(aErro, QStringLiteral("Balança"));
    TSistemaMensagens::Erro(core::messageOf(aErro), QStringLiteral("Balança"));
    return true;
}

// Gives fields their column captions. The names are plain ASCII, but the captions carry accents
// and are stored as UTF-8, so the two need different conversions: read as Latin-1, "DESCRIÇÃO"
// would come out garbled.
void rotular(ui::DataSet& aQuery, std::initializer_list<std::pair<const char*, const char*>> aRotulos)
{
    for (const auto& [campo, rotulo] : aRotulos)
        aQuery.field(QLatin1String(campo)).setLabel(QString::fromUtf8(rotulo));
}

// The description column takes the grid's free width once the data set has its columns; a name
// longer than it is cut in the middle, so that two products that differ near the end of their
// names read apart.
void EsticarDescricao(ui::DataGrid* aGrade, ui::DataSet& aDados, int aColuna)
{
    // The resize mode is set again at each reset, because a section must exist before its mode can
    // be set and the columns may not be there yet when this is called. With the grid as the
    // connection's context, Qt drops the connection when the grid is destroyed, so the captured
    // pointer is not used after that.
    aGrade->setTextElideMode(Qt::ElideMiddle);
    QObject::connect(&aDados, &ui::DataSet::reset, aGrade, [aGrade, aColuna] {
        if (aGrade->model() && aGrade->model()->columnCount() > aColuna)
            aGrade->horizontalHeader()->setSectionResizeMode(aColuna, QHeaderView::Stretch);
    });
}

} // namespace

// FVenda keeps working on the module it receives here, so FModulo must be constructed first; the
// order of the members in the class decides that, not the order of this list. The constructor only
// wires and labels things: the sale state is set in FormCreate and the terminal is prepared in
// FormShow.
TFrmPDV::TFrmPDV(QWidget* parent)
    : app::TfrmUniversal(parent),
      FUi(std::make_unique<Ui::FrmPDV>()),
      FModulo(std::make_unique<TModuloPDV>()),
      FVenda(std::make_unique<TVendaPDV>(*FModulo))
{
    setObjectName(QStringLiteral("FrmPDV"));
    FUi->setupUi(this);
    FTipoFormulario = app::TTipoFormulario::tfConsulta;
    // Without a frame the window has no title bar of its own, so btnMinimizar and btnFechar stand
    // in for the usual title buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    // Only created here; FormCreate starts it and FormClose stops it. The form is its parent and
    // deletes it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmPDV::Timer1Timer);

    Ui::FrmPDV& t = *FUi;
    // Takes a pointer to a member without arguments, so the "checked" value that clicked() carries
    // is dropped before the command is called.
    const auto ligar = [this](QAbstractButton* b, void (TFrmPDV::*comando)()) {
        connect(b, &QAbstractButton::clicked, this, [this, comando] { (this->*comando)(); });
    };
    ligar(t.btnNovaVenda, &TFrmPDV::NovaVenda);
    ligar(t.btnVendedor, &TFrmPDV::Vendedor);
    ligar(t.btnCancelarVenda, &TFrmPDV::CancelarVendaAtual);
    ligar(t.btnSair, &TFrmPDV::SairPDV);
    ligar(t.btnFechar, &TFrmPDV::SairPDV);
    ligar(t.btnAbreCaixa, &TFrmPDV::AbrirFecharCaixa);
    ligar(t.btnSangria, &TFrmPDV::Sangria);
    ligar(t.btnSuprimento, &TFrmPDV::Suprimento);
    ligar(t.btnGaveta, &TFrmPDV::AbrirGaveta);
    ligar(t.btnInformaCPF, &TFrmPDV::InformarCPF);
    ligar(t.btnCliente, &TFrmPDV::CadastroClientes);
    ligar(t.btnReceber, &TFrmPDV::ContasReceber);
    ligar(t.btnBuscaPreco, &TFrmPDV::BuscaPreco);
    ligar(t.btnDeletaItem, &TFrmPDV::CancelarItem);
    ligar(t.btnDeletLeitor, &TFrmPDV::RemoverItemLeitor);
    ligar(t.btnDesconto, &TFrmPDV::DescontoItem);
    ligar(t.btnBuscaAvanc, &TFrmPDV::BuscaAvancada);
    ligar(t.btnConcluirVenda, &TFrmPDV::ConcluirVenda);
    ligar(t.btnResumo, &TFrmPDV::ResumoCaixa);
    ligar(t.btnImportar, &TFrmPDV::ImportarPedido);
    ligar(t.btnReimprimir, &TFrmPDV::NFCeEmitidas);
    connect(t.btnCaixa, &QAbstractButton::clicked, this, [this] { AlternarSubPainel(FUi->pnlCaixa); });
    connect(t.btnClientes, &QAbstractButton::clicked, this, [this] { AlternarSubPainel(FUi->pnlClientes); });
    connect(t.btnProduto, &QAbstractButton::clicked, this, [this] { AlternarSubPainel(FUi->pnlProduto); });
    // Turns what is typed into capitals. textEdited is not emitted by setText, so the handler does
    // not call itself again. setText moves the cursor to the end, hence the saved position: a
    // letter inserted in the middle of a word would otherwise send the next one to the end.
    connect(t.EdtProdutoP, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (texto == texto.toUpper())
            return;
        const int cursor = FUi->EdtProdutoP->cursorPosition();
        FUi->EdtProdutoP->setText(texto.toUpper());
        FUi->EdtProdutoP->setCursorPosition(cursor);
    });
    t.EdtProdutoP->setMaxLength(40);
    // textChanged also fires when the code changes the text, and other methods count on it:
    // clear() hides the search grid, and the setText in BuscaAvancada starts a search.
    connect(t.EdtProdutoP, &QLineEdit::textChanged, this, [this](const QString& texto) { PesquisarProduto(texto); });
    connect(t.DBGridBuscaP, &ui::DataGrid::rowActivated, this, [this](int) { AdicionarItem(); });
    // Lets the sale ask for a weight and show progress without knowing this window. Both callbacks
    // capture the form, so they may be called only while it exists.
    FVenda->SetInteracao({[this] { return PedirPeso(); }, [this](const QString& texto) { MostrarStatus(texto); }});
    connect(t.btnMinimizar, &QAbstractButton::clicked, this, [] { app::MinimizarAplicacao(); });

    rotular(FModulo->QryVendaItem(), {{"ITEM", "ITEM"},
                                      {"CODIGOBARRA", "CÓDIGO"},
                                      {"DESCRICAO", "DESCRIÇÃO"},
                                      {"QUANTIDADE", "QTD"},
                                      {"UND", "UND"},
                                      {"VLR_UNIT", "VL. UNIT"},
                                      {"VLR_TOTAL", "VL. TOTAL"}});
    t.JvDBGrid1->setItemDelegate(new ui::DesenharCelulaGrid(t.JvDBGrid1));
    // The keyboard stays in the product field; TeclaProduto moves the current row of this grid
    // when Up or Down is pressed there.
    t.JvDBGrid1->setFocusPolicy(Qt::NoFocus);
    t.JvDBGrid1->setDataSet(FModulo->QryVendaItem(), {QStringLiteral("ITEM"), QStringLiteral("CODIGOBARRA"),
                                                      QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE"),
                                                      QStringLiteral("UND"), QStringLiteral("VLR_UNIT"),
                                                      QStringLiteral("VLR_TOTAL")});
    t.JvDBGrid1->horizontalHeader()->setStretchLastSection(false);
    // Column 2 is DESCRICAO in the list given to setDataSet just above, counting from 0.
    // Reordering that list means changing this number too. The last section's stretch is switched
    // off so that only the description takes the free width.
    EsticarDescricao(t.JvDBGrid1, FModulo->QryVendaItem(), 2);
    rotular(FModulo->QryPesqProd(), {{"REFERENCIA", "Referencia"},
                                     {"DESCRICAO", "DESCRIÇÃO"},
                                     {"ESTOQUESALDO", "Estoque"},
                                     {"PRC_VENDA", "Preço de Venda"}});
    t.DBGridBuscaP->setItemDelegate(new ui::DesenharCelulaGrid(t.DBGridBuscaP));
    t.DBGridBuscaP->setDataSet(FModulo->QryPesqProd(), {QStringLiteral("REFERENCIA"), QStringLiteral("DESCRICAO"),
                                                        QStringLiteral("ESTOQUESALDO"), QStringLiteral("PRC_VENDA")});
    t.DBGridBuscaP->horizontalHeader()->setStretchLastSection(false);
    // Here DESCRICAO is column 1, because this grid has no item number before it.
    EsticarDescricao(t.DBGridBuscaP, FModulo->QryPesqProd(), 1);
    CriarPedidoProcurar();
    AjustarLarguraMenu();
}

void TFrmPDV::AjustarLarguraMenu()
{
    // The menu is as wide as its widest caption, the sub-panels' indent included: every command's
    // name and key read whole whatever the fonts of the computer.
    Ui::FrmPDV& t = *FUi;
    // Finds the widest button, adding the margins and frames between it and the menu's edge. For
    // example, a button that asks for 180 pixels, in a sub-panel with a left margin of 12 and a
    // frame of 1, inside a menu with margins of 6 on both sides and no frame, needs 180 + 12 + 2 +
    // 12 = 206.
    const QMargins menu = t.layMenu->contentsMargins();
    // The designed minimum width is the floor, so short captions never make the menu narrower than
    // that.
    int largura = t.pnlMenu->minimumWidth();
    for (QPushButton* botao : t.pnlMenu->findChildren<QPushButton*>()) {
        // The window has not been shown yet, so the style may not have reached the button; without
        // this, sizeHint could measure the caption with the wrong font.
        botao->ensurePolished();
        int recuo = menu.left() + menu.right() + 2 * t.pnlMenu->frameWidth();
        // Climbs from the button's parent to the menu panel, which is left out because its own
        // margins and frame are already in the starting value. A button placed directly in the
        // menu adds nothing here.
        for (QWidget* painel = botao->parentWidget(); painel && painel != t.pnlMenu; painel = painel->parentWidget()) {
            if (QLayout* l = painel->layout())
                recuo += l->contentsMargins().left() + l->contentsMargins().right();
            if (auto* quadro = qobject_cast<QFrame*>(painel))
                recuo += 2 * quadro->frameWidth();
        }
        largura = std::max(largura, botao->sizeHint().width() + recuo);
    }
    t.pnlMenu->setFixedWidth(largura);
}

// Members are destroyed before the QWidget base deletes its children, so without these deletes the
// grids would outlive FModulo and still point at its queries. A widget deleted by hand removes
// itself from its parent, so the base does not delete it a second time.
TFrmPDV::~TFrmPDV()
{
    // The grids let go of the data module's queries before it goes.
    delete FUi->JvDBGrid1;
    delete FUi->DBGridBuscaP;
}

// Runs the body of a command at once and reports what it throws, because exceptions must not
// travel out through Qt's signal handling. Nothing is returned: a caller that needs the outcome
// captures a variable, as ConcluirVenda does, and the code after the call runs even when the
// command failed. The handler for the refused user comes first so that the general one does not
// take it.
template <typename F>
void TFrmPDV::Comando(const QString& aContexto, F&& aComando)
{
    try {
        aComando();
    } catch (const app::EUsuarioRecusado& recusa) {
        // Refused by the write itself (the user stopped while a dialog or question was open):
        // nothing of the sale changed, and the words are the checkout's refusal's.
        TSistemaMensagens::LogarExcecao(recusa, aContexto);
        TSistemaMensagens::Erro(recusa.message(), QStringLiteral("PDV"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, aContexto, true);
    }
    // After a dialog the operator goes on typing in the product field.
    if (FUi->EdtProdutoP->isEnabled())
        FUi->EdtProdutoP->setFocus();
}

// Puts the window in its state without a sale: product field disabled and empty, no sale in
// FVenda, and the product and movement queries closed.
void TFrmPDV::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    // The window is frameless and not maximized, so it is given the whole rectangle of its screen
    // by hand. A null screen leaves the designed size.
    if (QScreen* tela = screen())
        setGeometry(tela->geometry());
    FUi->lblEmpresa->setText(app::SessaoEmpresa().DadosEmpresa().NOME_FANTASIA);
    FUi->PageControl->setCurrentIndex(0);
    HabilitarCampoCodigo(false);
    FUi->EdtProdutoP->clear();
    FVenda->EncerrarVenda();
    FModulo->QryPesqProd().close();
    FModulo->QryMovimento().close();
    // Called once directly so that the clock is already filled; the timer's first tick comes a
    // second later.
    Timer1Timer();
    Timer1->start();
}

// Prepares the terminal in two degrees of severity. A failure in the folders, the shift check, the
// labels or the printer reaches the outer handler and closes the window. The certificate and the
// recovery have handlers of their own, so their errors are told and the opening goes on.
void TFrmPDV::FormShow()
{
    FUi->PageControl->setCurrentIndex(0);
    FUi->DBGridBuscaP->hide();
    try {
        app::CriarPastasNFCe(FModulo->FiscalNFe1());
        FVenda->CheckTblMovimento();
        GetInformacoes();
        NFCePreparaImpressora(*FModulo);
        // The notice waits for an event loop. The recovery below may still be under way when the
        // second has passed, a case that Timer2Timer checks for.
        QTimer::singleShot(1000, this, [this] { Timer2Timer(); });
        try {
            FModulo->SetCertificado();
        } catch (const std::exception& erro) {
            // The NF-e settings matter only when an NFC-e is issued: the sale screen stays open.
            TSistemaMensagens::TratarErro(erro, QStringLiteral("Certificado digital"), true);
        }
        try {
            // What a checkout that died in the middle of a sale left: its NFC-e and its payments.
            const TRecuperacaoPDV::TResultado recuperacao = [this] {
                // The wait object lives only inside this lambda, so it is gone before the messages
                // about the result open.
                const app::TEsperaSefaz aguardar(FModulo->FiscalNFe1(), this, QStringLiteral("Recuperando vendas"));
                return TRecuperacaoPDV::Executar(*FVenda);
            }();
            if (!recuperacao.Concluidas.isEmpty())
                TSistemaMensagens::Informar(QStringLiteral("A resposta da SEFAZ que não tinha chegado foi recuperada e "
                                                           "a venda concluída:\r")
                                                + recuperacao.Concluidas.join(QLatin1Char('\r')),
                                            QStringLiteral("Recuperação de vendas"));
            // Where the recovered sales' payments went or will go, as the NFC-e management says it.
            if (!recuperacao.Pagamentos.isEmpty())
                TSistemaMensagens::Informar(QStringLiteral("Pagamentos de vendas concluídas sem o registro no caixa:\r")
                                                + recuperacao.Pagamentos.join(QLatin1Char('\r')),
                                            QStringLiteral("Recuperação de vendas"));
            if (!recuperacao.Pendentes.isEmpty())
                TSistemaMensagens::Atencao(recuperacao.Pendentes.join(QStringLiteral("\r\r")),
                                           QStringLiteral("Recuperação de vendas"));
        } catch (const std::exception& erro) {
            TSistemaMensagens::TratarErro(erro, QStringLiteral("Recuperação de vendas"), true);
        }
        // A recovery may have left the item query open, and then it is kept as it is.
        if (!FModulo->QryVendaItem().isOpen())
            FModulo->AbrirVendaItem(-1); // the grid shows its columns before the first sale
    } catch (const std::exception& erro) {
        // A scale set up without port or speed (and any other failure here) keeps the point of
        // sale closed.
        if (!MostrarErroBalanca(erro))
            TSistemaMensagens::TratarErro(erro, QStringLiteral("PDV"), true);
        // With FSaindo set, closeEvent skips the leave question. The close itself is posted to the
        // event loop because the window is still in the middle of being shown.
        FSaindo = true;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// Tells the cashier about the certificate's expiry, once for each opening of the screen. An empty
// text from AvisoVencimentoCertificado means there is nothing to tell.
void TFrmPDV::Timer2Timer()
{
    // Never a box under the wait for SEFAZ: it comes once the closing has ended.
    if (app::TRetencao::Ativa()) {
        // Comes back through this same method rather than straight to the message, so a new wait
        // that has begun by then is noticed and the notice is put off again.
        app::TRetencao::QuandoLivre([this] { Timer2Timer(); }, this);
        return;
    }
    const QString aviso = AvisoVencimentoCertificado(*FModulo, QDate::currentDate());
    if (!aviso.isEmpty())
        TSistemaMensagens::Avisar(aviso, QStringLiteral("Vencimento do certificado digital"));
}

// Copies the document type, shift and user from the sale object to the labels and titles. It runs
// when the screen is shown and again after AbrirFecharCaixa, since that command can change the
// shift.
void TFrmPDV::GetInformacoes()
{
    const TInformacoesPDV info = FVenda->GetInformacoes();
    FUi->lblTipoDFe->setText(info.TipoDFe);
    FUi->lbCaixa->setText(info.Caixa);
    FUi->lbUsuario->setText(info.Usuario);
    setWindowTitle(info.TipoDFe);
    app::DefinirTituloAplicacao(info.TipoDFe);
}

// Returns the command for a key without running it; an empty result means the key is not a command
// here. The order matters: Shift+letter first, then the keys that act on the product field, then
// the keys that work anywhere. The lambdas copy ATecla because they run after this method has
// returned.
app::TfrmUniversal::TAcaoTecla TFrmPDV::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // A Shift+letter is typed into the product field while the cashier types there (the field
    // enabled and focused, as it is during a sale): a description begun with its capital ("Doce")
    // keeps its letters, and while the field holds text every plain Shift+letter is text. Ctrl or
    // Alt beside Shift types nothing, so with them a command works whatever the field holds. The
    // shift is never opened or closed while a sale is open: the key says so.
    const bool comControle = (AModificadores & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    // With the field enabled and focused, Shift+D is the letter "D" even when the field is empty;
    // Ctrl+Shift+D makes this false and opens the discount. With the field disabled and empty, as
    // before a sale, plain Shift+D is also the command.
    const bool digitando = FUi->EdtProdutoP->isEnabled() && FUi->EdtProdutoP->hasFocus() && !comControle;
    const bool textoNoCampo = !FUi->EdtProdutoP->text().isEmpty() && !comControle;
    if ((AModificadores & Qt::ShiftModifier) && !textoNoCampo && !digitando) {
        switch (ATecla) {
        case Qt::Key_A:
            if (FVenda->VendaIniciada())
                return [] {
                    TSistemaMensagens::Avisar(QStringLiteral("Conclua ou cancele a venda em andamento antes de abrir ou "
                                                             "fechar o caixa."),
                                              QStringLiteral("Caixa"));
                };
            return [this] { AbrirFecharCaixa(); };
        case Qt::Key_G: return [this] { AbrirGaveta(); };
        case Qt::Key_C: return [this] { CadastroClientes(); };
        case Qt::Key_D: return [this] { DescontoItem(); };
        case Qt::Key_I: return [this] { NFCeEmitidas(); };
        case Qt::Key_L: return [this] { BuscaPreco(); };
        case Qt::Key_R: return [this] { ContasReceber(); };
        // Another key held with Shift goes on to the tests below, so Shift+F5 concludes the sale
        // just as F5 does.
        default: break;
        }
    }
    // These keys mean something only with the cursor in an enabled field. Elsewhere they find no
    // match below either and give an empty action.
    if (FUi->EdtProdutoP->hasFocus() && FUi->EdtProdutoP->isEnabled()) {
        switch (ATecla) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Asterisk:
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Slash:
        case Qt::Key_Up:
        case Qt::Key_Down: return [this, ATecla] { TeclaProduto(ATecla); };
        default: break;
        }
    }
    switch (ATecla) {
    case Qt::Key_F2: return [this] { Vendedor(); };
    case Qt::Key_F3: return [this] { NovaVenda(); };
    // Alt+F4 is left to the window system as its close key. That close reaches closeEvent, which
    // asks the leave question.
    case Qt::Key_F4:
        if (AModificadores & Qt::AltModifier)
            return {};
        return [this] { CancelarItem(); };
    case Qt::Key_F5: return [this] { ConcluirVenda(); };
    case Qt::Key_F6: return [this] { CancelarVendaAtual(); };
    case Qt::Key_F7: return [this] { ResumoCaixa(); };
    case Qt::Key_F8: return [this] { BuscaAvancada(); };
    case Qt::Key_F11: return [this] { RemoverItemLeitor(); };
    case Qt::Key_F12: return [this] { ImportarPedido(); };
    case Qt::Key_F9: return [this] { InformarCPF(); };
    case Qt::Key_F10: return [this] { Suprimento(); };
    case Qt::Key_Escape: return [this] { SairPDV(); };
    case Qt::Key_Delete: return [this] { LimparDigitacao(); };
    default: return {};
    }
}

// Returns the entry to its state for the next item: no text, no typed price, quantity 1.
// FQuantidadeDigitada must fall together with the quantity, because PesquisarProduto uses it to
// decide whether a 13-character code may put the quantity back to 1.
void TFrmPDV::LimparDigitacao()
{
    FUi->EdtProdutoP->clear();
    FUi->EditValorVenda->clear();
    FUi->EditQtde->setText(QStringLiteral("1"));
    FQuantidadeDigitada = false;
}

// The enabled state of this field also serves as a flag: AcaoDaTecla, Comando, AposItens and
// BuscaAvancada take it to mean that items can be entered. It is switched on when a sale begins
// and off when one ends.
void TFrmPDV::HabilitarCampoCodigo(bool aValue)
{
    FUi->EdtProdutoP->setEnabled(aValue);
    if (aValue)
        FUi->EdtProdutoP->setFocus();
}

// Shows the texts that FVenda has ready; nothing is calculated here, so it can be called after a
// failure as well as after a success.
void TFrmPDV::AtualizarCaixas()
{
    const TCaixasVenda caixas = FVenda->Caixas();
    FUi->lblPrecoUnit->setText(caixas.Preco);
    FUi->lblQtde->setText(caixas.Qtde);
    FUi->lblTotalItem->setText(caixas.TotalItem);
    FUi->lblValorTotal->setText(caixas.Total);
}

// When the calculation fails, the labels are still brought up to what the sale holds, and the same
// exception goes on to the caller, which must run inside Comando or a handler of its own.
void TFrmPDV::CalcularTotaisVenda()
{
    try {
        FVenda->CalcularTotaisVenda();
    } catch (...) {
        AtualizarCaixas();
        throw;
    }
    AtualizarCaixas();
}

// Ends the sale in FVenda first and then cleans the screen, so that AtualizarCaixas reads the
// state without a sale. Unlike the method of the same name in FVenda, it also disables the product
// field and clears the status and the seller.
void TFrmPDV::EncerrarVenda(bool aPedidoVenda)
{
    FVenda->EncerrarVenda(aPedidoVenda);
    LimparDigitacao();
    HabilitarCampoCodigo(false);
    AtualizarCaixas();
    FUi->lbStatus->clear();
    FUi->lbVendedor->clear();
}

// Clears the typed text whatever NovaVenda answers, but not when the user's right is refused,
// since that returns before anything changes.
void TFrmPDV::NovaVenda()
{
    if (!UsuarioPodeVender(DireitoIniciarVenda))
        return;
    Comando(QStringLiteral("Nova Venda"), [this] {
        const TInicioVenda inicio = FVenda->NovaVenda();
        // There are three outcomes. A sale that began gets a clean status, an enabled field and
        // fresh totals. With none begun and none open, the screen goes back to its empty state.
        // With none begun but one already open, that sale stays as it is.
        if (inicio != TInicioVenda::ivNenhum) {
            FUi->lbStatus->clear();
            FUi->lbVendedor->clear();
            HabilitarCampoCodigo(true);
            CalcularTotaisVenda();
        } else if (!FVenda->VendaIniciada()) {
            EncerrarVenda();
        }
    });
    LimparDigitacao();
}

// Without a sale nothing happens, and the user's right is not even asked. A sale held by its
// record is settled by LiberarVendaRetida, and the common cancellation below is then skipped.
void TFrmPDV::CancelarVendaAtual()
{
    if (!FVenda->VendaIniciada() || !UsuarioPodeVender(DireitoCancelarVenda))
        return;
    Comando(QStringLiteral("Cancelar Venda"), [this] {
        // A sale held by its record is never given up: one whose NFC-e may be at SEFAZ can be set
        // aside, one another road concluded is concluded from its record. A refusal comes before
        // the question it would overrule.
        if (LiberarVendaRetida(QStringLiteral("Cancelar Venda"),
                               QStringLiteral("Deseja guardá-la e liberar o caixa para outra venda?")))
            return;
        // The conditions run from left to right: first whether the sale may be cancelled, then the
        // question, then the cancellation. The first one that fails leaves both the sale and the
        // screen as they were.
        if (FVenda->PodeCancelarVenda()
            && TSistemaMensagens::Confirmar(QStringLiteral("Cancelar Venda\rDeseja cancelar venda atual?"),
                                            QStringLiteral("Confirmação"))
            && FVenda->CancelarVenda())
            EncerrarVenda();
    });
}

// A dialog closed without accepting still reaches InformarCliente, with an empty document. The
// text shown in the status is what that call returns.
void TFrmPDV::InformarCPF()
{
    EsconderSubPaineis();
    if (!FVenda->VendaIniciada() || !UsuarioPodeVender(DireitoCliente))
        return;
    Comando(QStringLiteral("Informar CPF"), [this] {
        if (FVenda->DocumentoBloqueiaVenda())
            return;
        TFrmCPFCNPJ dialogo(this);
        QString documento;
        if (ui::presenter().execDialog(dialogo) == QDialog::Accepted)
            documento = dialogo.Documento();
        FUi->lbStatus->clear();
        FUi->lbStatus->setText(FVenda->InformarCliente(documento));
    });
}

// The checks stand inside Comando here, so an exception thrown by one of them is reported like any
// other error of the command.
void TFrmPDV::Vendedor()
{
    Comando(QStringLiteral("Vendedor"), [this] {
        if (FVenda->CheckCaixaFechado() || !FVenda->VendaIniciada() || !UsuarioPodeVender(DireitoVendedor))
            return;
        TFrmConsVendedor dialogo(this);
        // The dialog starts from the seller already on the sale. Its result is not tested
        // afterwards, so the identifier it holds when it closes is written to the sale either way.
        dialogo.idVendedor = FModulo->QryVenda().value(QStringLiteral("ID_VENDEDOR")).toInt();
        dialogo.Pesquisar();
        ui::presenter().execDialog(dialogo);
        FVenda->DefinirVendedor(dialogo.idVendedor);
        FUi->lbVendedor->setText(QStringLiteral("Vendedor:") + dialogo.vNome);
    });
}

// Opens the list of issued NFC-e with the sale's fiscal settings and hands it a callback for
// reprinting a non-fiscal receipt. The callback captures this form and is used while the list is
// open on top of it.
void TFrmPDV::NFCeEmitidas()
{
    EsconderSubPaineis();
    Comando(QStringLiteral("NFCe Emitidas"), [this] {
        TFrmManutencaoNFCePDV lista(*FModulo, FVenda->TipoVendaFiscal(), FVenda->NaturezaFiscal(), this);
        lista.DefinirCupomNaoFiscal([this](int aCodigoVenda) {
            ui::DataSet& movimento = FModulo->QryMovimento();
            // The shift's number is read when the reprint is asked for, not when the list opens; 0
            // stands for no movement open.
            const int caixa =
                movimento.isOpen() && !movimento.isEmpty() ? movimento.value(QStringLiteral("ID")).toInt() : 0;
            TCupomNaoFiscalPDV::Reimprimir(aCodigoVenda, FVenda->Cliente(), caixa);
        });
        ui::presenter().execDialog(lista);
    });
}

// Creates a registered screen by its class name, runs it as a dialog and gives true only when it
// was accepted. The unique_ptr destroys the screen on the way out, although it also has this form
// as parent. An InvalidOperation from Criar is shown here, while a screen that is not a QDialog
// throws to the caller, so call this inside a handler.
bool TFrmPDV::ExecutarTela(const QString& aClasse)
{
    std::unique_ptr<QWidget> tela;
    try {
        tela.reset(app::RegistroTelas().Criar(aClasse, this));
    } catch (const core::InvalidOperation& erro) {
        TSistemaMensagens::Avisar(erro.message());
        return false;
    }
    if (!tela) // refused to this operator (the refusal was shown)
        return false;
    auto* dialogo = qobject_cast<QDialog*>(tela.get());
    if (!dialogo)
        throw core::InvalidOperation(QStringLiteral("A tela %1 não abre em uma janela própria.").arg(aClasse));
    return ui::presenter().execDialog(*dialogo) == QDialog::Accepted;
}

// One command for both directions: an open shift leads to the closing screen, and any other
// situation to the opening screen. The situation is checked first and then read, and it changes
// only when the screen was accepted. The labels are rewritten in either case.
void TFrmPDV::AbrirFecharCaixa()
{
    FUi->pnlCaixa->hide();
    Comando(QStringLiteral("Caixa"), [this] {
        if (!FVenda->CheckOperador())
            return;
        FVenda->CheckCaixaAberto();
        if (FVenda->SituacaoCaixa() == Aberto) {
            if (ExecutarTela(QStringLiteral("TFrmFechamentoCaixa")))
                FVenda->SetSituacaoCaixa(QStringLiteral("FECHADO"));
        } else if (ExecutarTela(QStringLiteral("TfrmAberturaCaixa"))) {
            FVenda->SetSituacaoCaixa(Aberto);
        }
        GetInformacoes();
    });
}

// Does nothing unless the movement's STATUS is ABERTO. The check runs again after an accepted
// entry, because that screen may have changed the movement.
void TFrmPDV::Suprimento()
{
    EsconderSubPaineis();
    Comando(QStringLiteral("Suprimento"), [this] {
        FVenda->CheckTblMovimento();
        if (FModulo->QryMovimento().value(QStringLiteral("STATUS")).toString() != Aberto)
            return;
        if (ExecutarTela(QStringLiteral("TFrmSuprimento")))
            FVenda->CheckTblMovimento();
    });
}

// Handles its errors under a heading of its own instead of going through Comando, so it does not
// move the focus back to the product field.
void TFrmPDV::Sangria()
{
    EsconderSubPaineis();
    try {
        FVenda->CheckTblMovimento();
        if (ExecutarTela(QStringLiteral("TFrmSangria")))
            FVenda->CheckTblMovimento();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao processar sangria"), true);
    }
}

// Asks only whether the user may sell, without a specific right, and needs no sale in progress.
void TFrmPDV::AbrirGaveta()
{
    EsconderSubPaineis();
    if (!UsuarioPodeVender())
        return;
    Comando(QStringLiteral("Abrir Gaveta"), [this] {
        // The drawer hangs on the receipt printer of a fiscal terminal that opens it: asked for on
        // another terminal, the command says why it does nothing.
        const app::TDadosTerminal& terminal = app::SessaoEmpresa().TerminalAtual();
        // Only the exact text "FISCAL" goes on to the next test, and only the exact "NAO" stops it
        // there: any other value of ABRIRGAVETA, an empty one included, opens the drawer.
        if (terminal.PDVTIPOFISCAL != QLatin1String("FISCAL"))
            TSistemaMensagens::Avisar(QStringLiteral("Este terminal não é fiscal: não há impressora de cupom com gaveta "
                                                     "para abrir."),
                                      QStringLiteral("Abrir Gaveta"));
        else if (terminal.ABRIRGAVETA == QLatin1String("NAO"))
            TSistemaMensagens::Avisar(QStringLiteral("A gaveta deste terminal está desligada: \"Abre a gaveta "
                                                     "automaticamente ao concluir venda?\" está em \"NAO\" nas "
                                                     "configurações do terminal."),
                                      QStringLiteral("Abrir Gaveta"));
        else
            FVenda->AbrirGaveta();
    });
}

// The screen's result is ignored: accepting it does not put a customer on the sale, which is what
// InformarCPF is for.
void TFrmPDV::CadastroClientes()
{
    EsconderSubPaineis();
    Comando(QStringLiteral("Cad. Clientes"), [this] { ExecutarTela(QStringLiteral("TFrmCadClientes")); });
}

void TFrmPDV::ContasReceber()
{
    EsconderSubPaineis();
    Comando(QStringLiteral("Receber Conta"), [this] { ExecutarTela(QStringLiteral("TFrmContaReceber")); });
}

void TFrmPDV::BuscaPreco()
{
    EsconderSubPaineis();
    Comando(QStringLiteral("Busca Preço"), [this] {
        TFrmBuscaPreco dialogo(this);
        ui::presenter().execDialog(dialogo);
    });
}

// Asks before closing and then sets FSaindo, so the closeEvent raised by close() does not ask a
// second time. FFechado covers a key or click that arrives after the closing has run.
void TFrmPDV::SairPDV()
{
    if (FFechado || !ConfirmarSaida())
        return;
    FSaindo = true;
    close();
}

// Settles a sale that its record holds. False means the sale is free and the caller may go on with
// its own cancellation. True means the matter ended here, even when the cashier answered no or the
// conclusion failed, so the caller must not cancel anything.
bool TFrmPDV::LiberarVendaRetida(const QString& aTitulo, const QString& aPergunta)
{
    switch (FVenda->GuardaVenda()) {
    case app::TGuardaVenda::Livre:
        return false;
    case app::TGuardaVenda::NaSefaz:
        // Kept whole, the checkout free; "Não" leaves it on the screen.
        if (FVenda->SepararVenda(aTitulo, aPergunta))
            EncerrarVenda();
        return true;
    case app::TGuardaVenda::Concluida:
        break;
    }
    // The sale was already concluded elsewhere, so the closing is run on it again. The screen is
    // emptied when that succeeds, or when FVenda no longer has a sale open afterwards.
    TConclusaoVenda conclusao(*FVenda, this);
    if (conclusao.ConcluirVenda() || !FVenda->VendaIniciada())
        EncerrarVenda();
    return true;
}

// Returns true when the window may close. The cases are tried in order: a user who may no longer
// sell, a held sale, then a common sale that must be cancelled first. With no sale the answer is
// true without a question.
bool TFrmPDV::ConfirmarSaida()
{
    // A user no longer allowed to sell changes nothing of the sale on the way out: it stays open,
    // whole, for a user in force, and the checkout closes.
    if ((FVenda->VendaIniciada() || FVenda->VendaCorrente()) && !UsuarioPodeVender())
        return true;
    if (FVenda->VendaIniciada() || FVenda->VendaCorrente()) {
        // A held sale is set aside (or concluded from its record) and the checkout closes; it is
        // never cancelled, and never keeps the checkout open against the cashier's will.
        bool resolvida = false;
        bool liberada = false;
        Comando(QStringLiteral("PDV"), [&] {
            // Two results are needed. When the cashier answers no, liberada is true but the sale
            // is still open, so resolvida is false and the window stays. When the call throws,
            // both stay false and the cancellation below decides, with its own check of whether
            // the sale may be cancelled.
            liberada = LiberarVendaRetida(QStringLiteral("Sair do PDV"), QStringLiteral("Deseja sair do PDV?"));
            resolvida = liberada && !FVenda->VendaIniciada();
        });
        if (liberada)
            return resolvida;
    }
    if (FVenda->VendaCorrente()) {
        // A sale that cannot be given up (its NFC-e may be at SEFAZ) is refused before the question
        // it would overrule, and a refused or failed cancellation leaves the checkout open.
        if (!FVenda->PodeCancelarVenda()
            || !TSistemaMensagens::Confirmar(QStringLiteral("Existe uma venda pendente. Tem certeza que deseja SAIR "
                                                            "DO PDV?\rSua venda atual será CANCELADA."),
                                             QStringLiteral("Confirmação"))
            || !FVenda->CancelarVenda())
            return false;
    }
    return true;
}

// Runs once, whichever way the window closes. The queries are closed outside Comando, so they are
// closed even when saving the pending changes failed and was reported.
void TFrmPDV::FormClose()
{
    if (FFechado)
        return;
    FFechado = true;
    Timer1->stop();
    // The card data belongs to the company's session, which outlives this window, so it is emptied
    // here and does not reach the next use of the screen.
    app::SessaoEmpresa().CartaoPagamento().LimparCampos();
    Comando(QStringLiteral("PDV"), [this] {
        ui::DataSet& venda = FModulo->QryVenda();
        // Changes to the sale not yet written are posted first, because closing the query would
        // lose them.
        if (venda.isEditing())
            venda.post();
        // Only a sale without items is ended here. One with items was either settled by
        // ConfirmarSaida or is left open on purpose, for a user who is still allowed to sell.
        if (FVenda->VendaIniciada() && FModulo->QryVendaItem().isOpen() && FModulo->QryVendaItem().isEmpty())
            FVenda->EncerrarVenda();
    });
    FModulo->QryVenda().close();
    FModulo->QryVendaItem().close();
    FModulo->QryPesqProd().close();
}

// An ignored event tells Qt, and whoever called close(), that the window stays. SairPDV and a
// failed FormShow arrive with FSaindo already set and go straight to the closing. FormClose runs
// before the base handler, while the form is still whole.
void TFrmPDV::closeEvent(QCloseEvent* event)
{
    // Closed from outside (the window manager, the main window's close): the leave question there
    // and then, so whoever closed knows whether the screen went.
    if (!FSaindo && !FFechado) {
        if (!ConfirmarSaida()) {
            event->ignore();
            return;
        }
        FSaindo = true;
    }
    FormClose();
    app::TfrmUniversal::closeEvent(event);
}

// With FSaindo set the leave question has been answered, so the base must finish the job; calling
// SairPDV there would ask again. Otherwise a reject is a request to leave and goes through the
// question.
void TFrmPDV::reject()
{
    if (FSaindo)
        app::TfrmUniversal::reject();
    else
        SairPDV();
}

// Runs at each tick of Timer1. Without an AM/PM mark in the format, "hh" gives the hour from 00 to
// 23.
void TFrmPDV::Timer1Timer()
{
    FUi->lbDataHora->setText(QStringLiteral("Data/Hora: ")
                             + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

void TFrmPDV::EsconderSubPaineis()
{
    FUi->pnlCaixa->hide();
    FUi->pnlClientes->hide();
    FUi->pnlProduto->hide();
}

// The visibility is read before the panels are hidden, because the chosen panel is hidden with the
// others. Read afterwards it would always be false, and a second click could never close the
// panel.
void TFrmPDV::AlternarSubPainel(QWidget* aPainel)
{
    const bool mostrar = !aPainel->isVisible();
    EsconderSubPaineis();
    aPainel->setVisible(mostrar);
}

// ---- item entry ----

double TFrmPDV::PedirPeso()
{
    // Called by the sale when it needs a weight typed by hand. A cancelled dialog gives 0 and a
    // negative weight is raised to 0 (-1.5 becomes 0), so the sale never receives a value below
    // zero.
    TFrmInformarPesoManual dialogo(this);
    if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
        return 0;
    return qMax(0.0, dialogo.Peso());
}

// repaint() draws the text at once. setText alone would wait for the event loop, which does not
// turn while a command such as a weighing holds the thread.
void TFrmPDV::MostrarStatus(const QString& aTexto)
{
    FUi->lbStatus->setText(aTexto);
    FUi->lbStatus->repaint();
}

// Called after the item commands outside Comando, so the labels follow the sale even when the
// command failed halfway or was given up.
void TFrmPDV::AposItens()
{
    AtualizarCaixas();
    if (FUi->EdtProdutoP->isEnabled())
        FUi->EdtProdutoP->setFocus();
}

// Runs at each change of the product field. With "3" and "*" typed before a scanned code of 13
// characters, FQuantidadeDigitada is true and the quantity stays 3; without them it goes back to
// 1. The price typed before "+" is not touched here.
void TFrmPDV::PesquisarProduto(const QString& aTexto)
{
    // A code of 13 characters (a scanned EAN-13) sells one, unless a quantity was typed for it.
    if (aTexto.size() == 13 && !FQuantidadeDigitada)
        FUi->EditQtde->setText(QStringLiteral("1"));
    // The box shows the quantity the next item takes: "1", or what was typed before "*" (the "*"
    // moves it into EditQtde and empties the field, so the text typed next holds no "*").
    if (!aTexto.contains(QLatin1Char('*')))
        FUi->lblQtde->setText(FUi->EditQtde->text().trimmed().isEmpty() ? QStringLiteral("1") : FUi->EditQtde->text().trimmed());
    // Hidden first, so an emptied field leaves no old results on the screen. Up and Down also
    // depend on this: they move in the search only while its grid is visible.
    FUi->DBGridBuscaP->hide();
    const QString texto = aTexto.trimmed();
    const qsizetype asterisco = texto.indexOf(QLatin1Char('*'));
    // TeclaProduto takes a typed "*" before it enters the field, but pasted text can contain one.
    // Then only what follows it is searched: "3*ARROZ" searches "ARROZ".
    const QString pesquisa = (asterisco >= 0 ? texto.mid(asterisco + 1) : texto).trimmed();
    if (texto.isEmpty())
        return;
    Comando(QStringLiteral("Pesquisa de Produto"), [this, pesquisa] {
        FUi->DBGridBuscaP->show();
        FModulo->PesquisarProdutos(pesquisa);
    });
}

// Sells the current row of the search, or the typed text itself when the search has no row. It is
// reached by Enter in the product field and by activating a row of the search grid. An empty field
// does nothing.
void TFrmPDV::AdicionarItem()
{
    if (FUi->EdtProdutoP->text().trimmed().isEmpty())
        return;
    ui::DataSet& pesquisa = FModulo->QryPesqProd();
    const QString referencia = pesquisa.isOpen() && pesquisa.currentRow() >= 0
                                   ? pesquisa.value(QStringLiteral("REFERENCIA")).toString()
                                   : QString();
    // Quantity, price and text are copied before Comando, because its body empties the fields
    // before it calls the sale.
    const QString quantidade = FUi->EditQtde->text();
    const QString valor = FUi->EditValorVenda->text();
    const QString digitado = FUi->EdtProdutoP->text().trimmed();
    // The right is asked only when a sale is open. Without one, the sale object is called just for
    // its message on how to start, and the typed text stays in the field.
    if (FVenda->VendaIniciada() && !UsuarioPodeVender(DireitoIncluirItem))
        return;
    Comando(QStringLiteral("Adicionar Item"), [&] {
        if (!FVenda->VendaIniciada()) {
            FVenda->AdicionarItem(referencia); // says how to start one
            return;
        }
        FUi->EdtProdutoP->clear();
        LimparDigitacao();
        FUi->JvDBGrid1->setUpdatesEnabled(false);
        // The destructor switches the grid's painting back on when the body ends, also through an
        // exception; otherwise the items would stay frozen on the screen.
        struct Liberar { QWidget* g; ~Liberar() { g->setUpdatesEnabled(true); } } liberar{FUi->JvDBGrid1};
        // a code the search found nothing for is a scale label or told as unknown
        if (referencia.trimmed().isEmpty())
            FVenda->AdicionarCodigo(digitado);
        else
            FVenda->AdicionarItem(referencia, quantidade, valor);
    });
    AposItens();
}

// Handles the keys that act on the product field. For example "3" then "*" puts 3 in EditQtde,
// "10,50" then "+" puts 10,50 in EditValorVenda, and "ARROZ" then Enter sells the row found with
// that quantity and price. The field is emptied after each part, ready for the next.
void TFrmPDV::TeclaProduto(int aTecla)
{
    FVenda->SetLeituraPeso(false);
    QLineEdit* campo = FUi->EdtProdutoP;
    switch (aTecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter: AdicionarItem(); return;
    case Qt::Key_Asterisk:
        // what is no quantity is told and cleared, the quantity before it kept
        if (!TVendaPDV::QuantidadeInvalida(campo->text())) {
            FUi->EditQtde->setText(campo->text().trimmed());
            FUi->lblQtde->setText(campo->text().trimmed());
            FQuantidadeDigitada = true;
        }
        campo->clear();
        return;
    case Qt::Key_Plus:
        // The price is kept as typed, without a check here; AdicionarItem hands it to the sale as
        // text.
        FUi->EditValorVenda->setText(campo->text().trimmed());
        campo->clear();
        return;
    case Qt::Key_Minus:
        // "-" clears what was typed; with nothing typed it is a sign the cashier meant for a
        // quantity or a price ("-1*"), and is told that it is none.
        if (campo->text().isEmpty() && !FQuantidadeDigitada && FUi->EditValorVenda->text().isEmpty())
            MostrarStatus(SinalMenos);
        LimparDigitacao();
        return;
    case Qt::Key_Slash: Repesar(); return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The keys move in the search results while they are visible, and in the items of the sale
        // otherwise.
        ui::DataSet& dados = FUi->DBGridBuscaP->isVisible() ? FModulo->QryPesqProd() : FModulo->QryVendaItem();
        if (!dados.isOpen())
            return;
        // Up on the first row gives 0 - 1 = -1, which is ignored, so the current row stays at the
        // top.
        const int linha = dados.currentRow() + (aTecla == Qt::Key_Up ? -1 : 1);
        if (linha >= 0)
            dados.setCurrentRow(linha); // past the rows read it reads on; past the end it stays
        // The price, quantity and item total are read again after a move among the sale's items. A
        // move in the search leaves those labels alone.
        if (&dados == &FModulo->QryVendaItem())
            AtualizarCaixas();
        return;
    }
    default: return;
    }
}

// Weighs again on "/" with the product field emptied. The status is cleared at the end because
// MostrarStatus may have left the text of the weighing there.
void TFrmPDV::Repesar()
{
    if (FVenda->VendaIniciada() && !UsuarioPodeVender(DireitoIncluirItem))
        return;
    FUi->EdtProdutoP->clear();
    Comando(QStringLiteral("Balança"), [this] {
        try {
            FVenda->Repesar();
        } catch (const std::exception& erro) {
            // The scale's errors end here in their own words. Any other exception is rethrown
            // unchanged for Comando to report.
            if (!MostrarErroBalanca(erro))
                throw;
        }
    });
    FUi->lbStatus->clear();
    AposItens();
}

// Without items it returns before the user's right is asked. The payment check comes before the
// dialog, so the cashier does not type a number that would then be refused. An accepted dialog
// with a number of 0 or less cancels nothing.
void TFrmPDV::CancelarItem()
{
    EsconderSubPaineis();
    if (!FVenda->TemItens() || !UsuarioPodeVender(DireitoExcluirItem))
        return;
    Comando(QStringLiteral("Cancelar Item"), [this] {
        if (FVenda->PagamentoBloqueiaItens())
            return;
        TFrmExcluirItem dialogo(this);
        if (ui::presenter().execDialog(dialogo) != QDialog::Accepted || dialogo.Numero() <= 0)
            return;
        FVenda->CancelarItem(dialogo.Numero());
    });
    AposItens();
}

void TFrmPDV::RemoverItemLeitor()
{
    EsconderSubPaineis();
    if (!FVenda->TemItens() || !UsuarioPodeVender(DireitoExcluirItem))
        return;
    Comando(QStringLiteral("Remover Item"), [this] {
        if (FVenda->PagamentoBloqueiaItens())
            return;
        // The dialog receives the sale and removes the items itself, so its result is not needed;
        // AposItens reads the sale again afterwards.
        TFrmRemoveProduto dialogo(*FVenda, this);
        ui::presenter().execDialog(dialogo);
    });
    AposItens();
}

// Works on the current row of the items, which the cashier chooses with Up and Down in the product
// field.
void TFrmPDV::DescontoItem()
{
    EsconderSubPaineis();
    if (!FVenda->TemItens() || !UsuarioPodeVender(DireitoDesconto))
        return;
    Comando(QStringLiteral("Desconto do Item"), [this] {
        if (FVenda->PagamentoBloqueiaDesconto())
            return;
        const ui::DataSet& itens = FModulo->QryVendaItem();
        // The dialog works on what the sale does: a percentage of the item's gross, a value as
        // typed, both on what the item charges before this discount.
        const TVendaPDV::TBaseDesconto base = FVenda->BaseDescontoItem();
        TFrmDescontoVenda dialogo(base.Receber,
                                  core::Currency::fromDouble(itens.value(QStringLiteral("DESCONTO")).toDouble()), this);
        dialogo.DefinirBase(base.Bruto);
        if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
            return;
        // In value mode the percentage goes along with the value; in percentage mode it goes
        // alone, and the overload called is what tells the sale which of the two rules. Any other
        // mode changes nothing.
        if (dialogo.Modo() == TFrmDescontoVenda::TModo::Valor)
            FVenda->DescontoItem(dialogo.Percentual(), dialogo.Valor());
        else if (dialogo.Modo() == TFrmDescontoVenda::TModo::Percentual)
            FVenda->DescontoItem(dialogo.Percentual());
    });
    AposItens();
}

// The chosen description goes into the product field, where textChanged starts the common search;
// the item itself is added only by Enter or by activating a row. The field holds 40 characters, so
// a longer description is cut to that before it is searched. With the field disabled the choice is
// dropped.
void TFrmPDV::BuscaAvancada()
{
    EsconderSubPaineis();
    Comando(QStringLiteral("Busca Avançada"), [this] {
        if (FVenda->PagamentoBloqueiaItens())
            return;
        TFrmPesqProdutoAvancado dialogo(this);
        if (ui::presenter().execDialog(dialogo) == QDialog::Accepted && FUi->EdtProdutoP->isEnabled())
            FUi->EdtProdutoP->setText(dialogo.vDescricao);
    });
}

void TFrmPDV::ConcluirVenda()
{
    EsconderSubPaineis();
    if (!FVenda->VendaIniciada())
        return;
    // The closing asks the user's state and right itself (TConclusaoVenda), before anything is
    // numbered, written or sent.
    bool concluida = false;
    Comando(QStringLiteral("Concluir Venda"), [this, &concluida] {
        TConclusaoVenda conclusao(*FVenda, this);
        concluida = conclusao.ConcluirVenda();
    });
    // The screen is also emptied when the closing did not report success but FVenda has no sale
    // left, for example after an exception that came late. While the sale is still open only the
    // labels are refreshed, and the cashier can go on with it.
    if (concluida || !FVenda->VendaIniciada())
        EncerrarVenda();
    else
        AtualizarCaixas();
}

// Prints the summary of the current movement. With no current row the report is asked for with 0
// as the shift's number, and the null QDate passes no date.
void TFrmPDV::ResumoCaixa()
{
    EsconderSubPaineis();
    if (!UsuarioPodeVender())
        return;
    Comando(QStringLiteral("Resumo do Caixa"), [this] {
        FVenda->CheckTblMovimento();
        ui::DataSet& movimento = FModulo->QryMovimento();
        const int caixa = movimento.isOpen() && movimento.currentRow() >= 0
                              ? movimento.value(QStringLiteral("ID")).toInt()
                              : 0;
        const QStringList texto = TRelatorioCaixaPDV::GerarRelatorioCaixa(QStringLiteral("RESUMO"), QDate(), caixa);
        app::TUtilitarios::ImprimirDiversos(QStringLiteral(">> RESUMO FINANCEIRO <<"), texto.join(QLatin1Char('\n')));
    });
}

// ---- sales-order import ----

void TFrmPDV::CriarPedidoProcurar()
{
    using masterdata::TFieldType;
    using masterdata::TSearchComparison;
    // Prepares the search for sales orders once, in the constructor; ProcurarPedido runs it. It is
    // a child widget of the form, hidden because only its dialog is used, and the form deletes it.
    PedidoProcurar = new masterdata::TIDBEditDialog(this);
    PedidoProcurar->setObjectName(QStringLiteral("PedidoProcurar"));
    PedidoProcurar->hide();
    PedidoProcurar->SetConnections(app::dmConexao().FDTransacao());
    // Only orders with STATUS 'ABERTO' are offered, the newest first. The search fields below and
    // ProcurarPedido refer to columns by name, so VIEW_PEDIDOSVENDAS must keep those names.
    PedidoProcurar->SearchQuery = QStringLiteral(
        "SELECT * FROM VIEW_PEDIDOSVENDAS WHERE STATUS = 'ABERTO' AND %WHERE% ORDER BY DATA_PEDIDO DESC");
    PedidoProcurar->DialogCaption = QStringLiteral("Pesquisa");
    PedidoProcurar->DialogWidth = 965;
    PedidoProcurar->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    PedidoProcurar->CompareFormatDate = QStringLiteral("DDMMYYYY");
    PedidoProcurar->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("PEDIDO:"), TFieldType::ftInteger,
                                   TSearchComparison::scEqual);
    PedidoProcurar->AddSearchField(QStringLiteral("CLIENTE_NOME"), QStringLiteral("CLIENTE:"), TFieldType::ftString,
                                   TSearchComparison::scContains);
    PedidoProcurar->AddSearchField(QStringLiteral("DATA_PEDIDO"), QStringLiteral("DATA:"), TFieldType::ftDate,
                                   TSearchComparison::scEqual);
    PedidoProcurar->AddSearchField(QStringLiteral("DATA_ENTREGA"), QStringLiteral("DATA ENTREGA:"), TFieldType::ftDate,
                                   TSearchComparison::scEqual);
    masterdata::TEstSearchDialogFieldList& campos = PedidoProcurar->SearchDialogFieldList();
    campos.Add(QStringLiteral("QTDE_TOTAL"), QString(), QStringLiteral("QTDE TOTAL:"), 0, QStringLiteral("###,##0"), 0,
               TFieldType::ftFloat, false);
    campos.Add(QStringLiteral("VLR_TOTAL"), QString(), QStringLiteral("VALOR TOTAL:"), 0, QStringLiteral("###,##0.00"),
               0, TFieldType::ftFloat, false);
    campos.Add(QStringLiteral("STATUS"), QString(), QStringLiteral("FATURADO:"), 0, QString(), 0, TFieldType::ftString,
               false);
}

// Gives no value when the search was closed without a choice, which tells the import that there is
// nothing to bring in. The last argument of each read is the value to fall back on: 0 for numbers
// and an empty text for the rest.
std::optional<TPedidoEscolhido> TFrmPDV::ProcurarPedido()
{
    if (!PedidoProcurar->Execute())
        return std::nullopt;
    TPedidoEscolhido pedido;
    pedido.Codigo = PedidoProcurar->ResultFieldAsInteger(QStringLiteral("CODIGO"), 0);
    pedido.DataPedido = PedidoProcurar->ResultFieldAsString(QStringLiteral("DATA_PEDIDO"), QString());
    pedido.DataEntrega = PedidoProcurar->ResultFieldAsString(QStringLiteral("DATA_ENTREGA"), QString());
    pedido.ClienteNome = PedidoProcurar->ResultFieldAsString(QStringLiteral("CLIENTE_NOME"), QString());
    pedido.ValorTotal = PedidoProcurar->ResultFieldAsFloat(QStringLiteral("VLR_TOTAL"), 0);
    return pedido;
}

void TFrmPDV::ImportarPedido()
{
    EsconderSubPaineis();
    if (!UsuarioPodeVender(DireitoImportarPedido))
        return;
    // Remembered before the import, to tell later whether the import itself opened the sale.
    const bool iniciada = FVenda->VendaIniciada();
    Comando(QStringLiteral("Importação de Pedido"), [this] {
        // The items grid stays still while the lines come in.
        FUi->JvDBGrid1->setUpdatesEnabled(false);
        struct Liberar { QWidget* g; ~Liberar() { g->setUpdatesEnabled(true); } } liberar{FUi->JvDBGrid1};
        // The sale calls the search back when it needs the order, so it can make its own checks
        // before the dialog opens.
        FVenda->ImportarPedido([this] { return ProcurarPedido(); });
    });
    // Only a sale opened by this import gets a clean status and an enabled field; one already open
    // keeps its seller's name. The test stands outside Comando, so a sale that began before an
    // error still accepts items.
    if (!iniciada && FVenda->VendaIniciada()) {
        FUi->lbStatus->clear();
        FUi->lbVendedor->clear();
        HabilitarCampoCodigo(true);
    }
    LimparDigitacao();
    AtualizarCaixas();
}

} // namespace tolv::pos
