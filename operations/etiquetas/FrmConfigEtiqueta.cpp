/*
 * Lets the user list, edit, preview and test-print label layouts, on two pages of a tab control
 * whose tabs are hidden. The buttons and the tools menu pass their work to TConfigEtiqueta through
 * Executar, which turns an exception into a log entry and a message; a refusal comes back as a
 * result code and is shown by Aviso. Signals of the layout and field data sets keep the port box,
 * the preview and the field in edit up to date. The constructor labels and binds the data sets,
 * FormCreate opens them and closeEvent closes them.
 */
#include "operations/etiquetas/FrmConfigEtiqueta.h"

#include "ui_FrmConfigEtiqueta.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "operations/etiquetas/ConfigEtiqueta.h"
#include "operations/etiquetas/ImpressaoEtiquetas.h"
#include "operations/etiquetas/PortasEtiqueta.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/devices/FiscalETQ.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Presenter.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

namespace tolv::operations {

namespace {

using R = TConfigEtiqueta::TResultado;

// Each name serves as both parts of the item, so the text shown and the value behind it are the
// same, such as "etqPplb".
ui::ValueItems Nomes(const QStringList& ANomes)
{
    ui::ValueItems itens;
    for (const QString& n : ANomes)
        itens << ui::ValueItem{n, n};
    return itens;
}

} // namespace

// Sets up labels, grids, bindings and signals before any query is opened; that is left to
// FormCreate, where an error can be shown by Executar.
TFrmConfigEtiqueta::TFrmConfigEtiqueta(QWidget* parent)
    : app::TfrmUniversal(parent), FUi(std::make_unique<Ui::FrmConfigEtiqueta>()),
      FConfig(std::make_unique<TConfigEtiqueta>(app::dmConexao().FDTransacao())),
      FEtq(std::make_unique<devices::TFiscalETQ>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("FrmConfigEtiqueta"));
    setWindowTitle(QStringLiteral("Configurar Etiqueta"));
    FTipoFormulario = app::TTipoFormulario::tfCadastro;
    // With the tabs hidden, the page changes only through MostrarLista and MostrarConfiguracoes,
    // so the user cannot leave a layout in edit by clicking a tab.
    FUi->pgcEtiqueta->tabBar()->hide();
    FUi->pgcEtiqueta->setCurrentWidget(FUi->tsLista);

    ui::DataSet& etiquetas = FConfig->QryEtiquetas();
    ui::DataSet& campos = FConfig->QryCampos();
    const std::pair<const char*, const char*> rotulos[] = {
        {"CODIGO", "Código"},        {"DESCRICAO", "Descrição"},   {"LARGURA", "Largura"},
        {"ALTURA", "Altura"},        {"ESQUERDA", "Esquerda"},     {"TOPO", "Topo"},
        {"COLUNAS", "Colunas"},      {"BARRA_ALTURA", "Barra Altura"}, {"BARRA_LARGURA", "Barra Largura"},
        {"BARRA_FINA", "Barra Fina"}};
    // The labels have accents and are decoded as UTF-8; the column names are plain ASCII.
    for (const auto& [campo, rotulo] : rotulos)
        etiquetas.field(QLatin1String(campo)).setLabel(QString::fromUtf8(rotulo));
    // The order here is also the column order of the field grid. DESCRICAO has to stay first,
    // because section 0 is the one made to stretch below.
    const std::pair<const char*, const char*> colunasCampos[] = {
        {"DESCRICAO", "Campo"}, {"COLUNA", "Coluna"}, {"LINHA", "Linha"}, {"FONTES", "T.Fonte"}, {"CARACTERES", "Caracteres"}};
    QStringList nomesCampos;
    for (const auto& [campo, rotulo] : colunasCampos) {
        campos.field(QLatin1String(campo)).setLabel(QString::fromUtf8(rotulo));
        nomesCampos << QLatin1String(campo);
    }
    FUi->grdEtiquetas->setDataSet(etiquetas, {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
    FUi->grdCampos->setDataSet(campos, nomesCampos);
    // The field's name takes the room left; the numbers keep their width.
    QHeaderView* cabecalho = FUi->grdCampos->horizontalHeader();
    cabecalho->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A mode for one section can be set only once that section exists, so it is applied whenever
    // the number of sections changes and is above zero.
    connect(cabecalho, &QHeaderView::sectionCountChanged, this, [cabecalho](int, int AQuantas) {
        if (AQuantas > 0)
            cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
    });
    FUi->grdEtiquetas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FUi->grdEtiquetas->horizontalHeader()->setStretchLastSection(true);

    // The lists are filled before the controls are bound, so a bound box already has its items
    // when a value reaches it. It also comes before the port box's signal is connected, so filling
    // that box writes nothing to a layout.
    PreencherListas();
    ui::bindControls(campos, *FUi->pnlCampo);
    ui::bindControls(etiquetas, *FUi->grpEtiqueta);

    // The menu of the public operations.
    auto* menu = new QMenu(FUi->btnFerramentas);
    actTemplatePadrao = menu->addAction(QStringLiteral("Template PADRAO"));
    actTemplateCompacto = menu->addAction(QStringLiteral("Template COMPACTO"));
    actAssistente = menu->addAction(QStringLiteral("Assistente…"));
    actAjustar = menu->addAction(QStringLiteral("Ajustar campos automaticamente"));
    menu->addSeparator();
    actExportar = menu->addAction(QStringLiteral("Exportar…"));
    actImportar = menu->addAction(QStringLiteral("Importar…"));
    FUi->btnFerramentas->setMenu(menu);
    FUi->btnFerramentas->setPopupMode(QToolButton::InstantPopup);
    connect(actTemplatePadrao, &QAction::triggered, this, [this] { AplicarTemplate(QStringLiteral("PADRAO")); });
    connect(actTemplateCompacto, &QAction::triggered, this, [this] { AplicarTemplate(QStringLiteral("COMPACTO")); });
    connect(actAssistente, &QAction::triggered, this, &TFrmConfigEtiqueta::ExecutarAssistente);
    connect(actAjustar, &QAction::triggered, this, &TFrmConfigEtiqueta::AjustarCamposAutomaticamente);
    connect(actExportar, &QAction::triggered, this, &TFrmConfigEtiqueta::ExportarConfiguracaoEtiqueta);
    connect(actImportar, &QAction::triggered, this, &TFrmConfigEtiqueta::ImportarConfiguracaoEtiqueta);

    connect(FUi->btnNovo, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnNovoClick);
    connect(FUi->btnAlterar, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnAlterarClick);
    connect(FUi->grdEtiquetas, &ui::DataGrid::rowActivated, this, &TFrmConfigEtiqueta::btnAlterarClick);
    connect(FUi->btnSair, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnSairClick);
    connect(FUi->btnVisualizar, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnVisualizarClick);
    connect(FUi->btnGravar, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnGravarClick);
    connect(FUi->btnCancelar, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnCancelarClick);
    connect(FUi->btnAdicionarCampo, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnAdicionarCampoClick);
    connect(FUi->btnExcluirCampo, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnExcluirCampoClick);
    connect(FUi->btnImprimir, &QPushButton::clicked, this, &TFrmConfigEtiqueta::btnImprimirClick);

    // The port may be typed: it goes to the layout as it is typed.
    connect(FUi->cbxPorta, &QComboBox::currentTextChanged, this, [this](const QString& ATexto) {
        ui::DataSet& e = FConfig->QryEtiquetas();
        // FMostrandoPorta is set while MostrarPorta itself changes the box, and without that test
        // showing a layout could write to it. Outside edit the text is ignored, and an unchanged
        // text is not written again.
        if (!FMostrandoPorta && e.isEditing() && e.value(QStringLiteral("PORTA")).toString() != ATexto)
            e.setValue(QStringLiteral("PORTA"), ATexto);
    });
    for (auto sinal : {&ui::DataSet::currentChanged, &ui::DataSet::rowChanged})
        connect(&etiquetas, sinal, this, [this] { MostrarPorta(); });
    // A reset can also leave the list empty or fill it, so the "Alterar" button is updated along
    // with the port.
    connect(&etiquetas, &ui::DataSet::reset, this, [this] { MostrarPorta(); AtualizarBotoes(); });
    connect(&etiquetas, &ui::DataSet::stateChanged, this, [this] { MostrarPorta(); });

    // The preview follows what is posted (a field added, changed or removed, the label's sizes),
    // without waiting for "Visualizar"; a layout not yet complete leaves it as it was.
    const auto previaAoVivo = [this] {
        // Previa posts the layout and puts it back in edit, so it waits for the event loop instead
        // of running inside the data set's own signal. The user may be back on the list by then,
        // hence the test. Passing this as context drops the call if the screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (NaLista())
                return;
            // Runs without the user asking, so it does not go through Executar as the method
            // Previa does: a failure brings up no dialog.
            try {
                FUi->pnlPrevia->MostrarPrevia(FConfig->Previa());
            } catch (const std::exception&) {
            }
        });
    };
    for (auto sinal : {&ui::DataSet::rowChanged, &ui::DataSet::rowInserted, &ui::DataSet::rowRemoved})
        connect(&FConfig->QryCampos(), sinal, this, previaAoVivo);
    connect(&etiquetas, &ui::DataSet::rowChanged, this, previaAoVivo);

    // As the user moves through the fields on page "Configurações", the current one is open for
    // typing; leaving it (the grid) posts it.
    auto editarCampoAtual = [this] {
        // Deferred so that the data set finishes its move or post before edit() is called on it.
        QTimer::singleShot(0, this, [this] {
            ui::DataSet& c = FConfig->QryCampos();
            // After a post the row leaves edit, and stateChanged brings it back here to be opened
            // again. The isEditing test ends that cycle and also leaves alone a row in insert from
            // NovoCampo. currentRow is negative when there is no field to edit.
            if (FConfig->EmEdicao() && !NaLista() && c.isOpen() && !c.isEditing() && c.currentRow() >= 0)
                c.edit();
        });
    };
    connect(&campos, &ui::DataSet::currentChanged, this, editarCampoAtual);
    connect(&campos, &ui::DataSet::stateChanged, this, editarCampoAtual);
    connect(&campos, &ui::DataSet::reset, this, editarCampoAtual);
    // Mouse presses arrive at the grid's viewport and keys at the grid itself, so the filter is
    // installed on both and eventFilter compares against both.
    FGradeCampos = FUi->grdCampos;
    FVistaCampos = FUi->grdCampos->viewport();
    FGradeCampos->installEventFilter(this);
    FVistaCampos->installEventFilter(this);
}

// Defined here because the generated Ui class is complete only where its header is included, and
// unique_ptr needs that to delete it.
TFrmConfigEtiqueta::~TFrmConfigEtiqueta() = default;

void TFrmConfigEtiqueta::PreencherListas()
{
    // The text is what the user sees and the integer is the value, so the layout takes 1, 2 or 3
    // as a number.
    FUi->cbxColunas->setItems(ui::ValueItems{{QStringLiteral("1"), 1}, {QStringLiteral("2"), 2}, {QStringLiteral("3"), 3}});
    FUi->cbxModelo->setItems(Nomes({QStringLiteral("etqNenhum"), QStringLiteral("etqPpla"), QStringLiteral("etqPplb"),
                                    QStringLiteral("etqZPLII"), QStringLiteral("etqEpl2"), QStringLiteral("etqEscLabel"),
                                    QStringLiteral("etqTSPL")}));
    FUi->cbxDPI->setItems(Nomes({QStringLiteral("dpi203"), QStringLiteral("dpi300"), QStringLiteral("dpi600")}));
    FUi->cbxBackFeed->setItems(Nomes({QStringLiteral("bfNone"), QStringLiteral("bfOn"), QStringLiteral("bfOff")}));
    FUi->cbxOrigem->setItems(Nomes({QStringLiteral("ogNone"), QStringLiteral("ogTop"), QStringLiteral("ogBottom")}));
    FUi->cbxPagCodigo->setItems(Nomes({QStringLiteral("pceNone"), QStringLiteral("pce437"), QStringLiteral("pce850"),
                                       QStringLiteral("pce852"), QStringLiteral("pce860"), QStringLiteral("pce1250"),
                                       QStringLiteral("pce1252")}));
    FUi->cbxCampo->setItems(Nomes(TConfigEtiqueta::NomesDosCampos()));
    // Positions count from 0, so these select "etqPpla", "dpi203" and "pce850". Inserting or
    // reordering items above changes which defaults they mean.
    FUi->cbxModelo->setCurrentIndex(1);
    FUi->cbxDPI->setCurrentIndex(0);
    FUi->cbxPagCodigo->setCurrentIndex(2);

    FUi->cbxPorta->clear();
    // The box is cleared first so that filling it again does not repeat ports. When no port is
    // listed, the selection is left alone.
    FUi->cbxPorta->addItems(ListarPortasEtiqueta());
    if (FUi->cbxPorta->count() > 0)
        FUi->cbxPorta->setCurrentIndex(0);
}

// If opening fails, Executar has already reported it and the list page still appears, with
// "Alterar" disabled because the query is closed.
void TFrmConfigEtiqueta::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    Executar(QStringLiteral("ERRO_ABRIR_ETIQUETAS"), {}, [this] { FConfig->Abrir(); });
    MostrarLista();
}

// An error while closing the queries is only logged, so it neither shows a message nor keeps the
// window open.
void TFrmConfigEtiqueta::closeEvent(QCloseEvent* event)
{
    try {
        FConfig->Fechar();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_FECHAR_ETIQUETAS"), core::messageOf(erro));
    }
    app::TfrmUniversal::closeEvent(event);
}

bool TFrmConfigEtiqueta::eventFilter(QObject* watched, QEvent* event)
{
    // (The screen sees every key of the application before its controls, also while it is built.)
    const bool naGrade = watched && (watched == FGradeCampos || watched == FVistaCampos);
    // Only presses inside the field grid count, and only while a field is being typed; other
    // events go straight to the base class. Returning true when the post fails swallows the press,
    // so the grid does not move and the user stays on the field with what was typed.
    if (naGrade && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        && FConfig->QryCampos().isEditing()) {
        // Leaving the field being typed posts it before the grid moves.
        if (!Executar(QStringLiteral("ERRO_GRAVAR_CAMPO"), {}, [this] { FConfig->GravarCampo(); }))
            return true;
    }
    return app::TfrmUniversal::eventFilter(watched, event);
}

bool TFrmConfigEtiqueta::NaLista() const { return FUi->pgcEtiqueta->currentWidget() == FUi->tsLista; }

// Gravar and Cancelar both end here, and either may have changed which layouts exist, so the
// buttons are updated on the way.
void TFrmConfigEtiqueta::MostrarLista()
{
    FUi->pgcEtiqueta->setCurrentWidget(FUi->tsLista);
    AtualizarBotoes();
    FUi->grdEtiquetas->setFocus();
}

void TFrmConfigEtiqueta::MostrarConfiguracoes()
{
    FUi->pgcEtiqueta->setCurrentWidget(FUi->tsConfiguracoes);
    // Clears the labels of the layout shown before. A caller that wants a preview has to ask for
    // it after this method, as btnAlterarClick does.
    FUi->pnlPrevia->MostrarPrevia({});
    MostrarPorta();
    FUi->edtDescricao->setFocus();
    FUi->edtDescricao->selectAll();
}

// The port box is filled by hand rather than left to the data binding, since it also takes typed
// text. Closed queries or no current row show an empty port, and the box is enabled only while the
// layout is in edit.
void TFrmConfigEtiqueta::MostrarPorta()
{
    ui::DataSet& e = FConfig->QryEtiquetas();
    FMostrandoPorta = true;
    const QString porta = e.isOpen() && e.currentRow() >= 0 ? e.value(QStringLiteral("PORTA")).toString() : QString();
    // Setting the text moves the cursor, so it is skipped when the box already shows the port;
    // otherwise a signal arriving during typing would disturb the user.
    if (FUi->cbxPorta->currentText() != porta)
        FUi->cbxPorta->setCurrentText(porta);
    FUi->cbxPorta->setEnabled(e.isEditing());
    FMostrandoPorta = false;
}

void TFrmConfigEtiqueta::AtualizarBotoes()
{
    const ui::DataSet& e = FConfig->QryEtiquetas();
    FUi->btnAlterar->setEnabled(e.isOpen() && !e.isEmpty());
}

// Runs one operation and tells whether it finished without an exception. False means the error was
// already logged and shown, so callers simply return. With APrefixo the message is that prefix
// plus the error text; without it the application's common error handling decides how to show it.
// A refusal by result code still returns true, which is why callers test the code afterwards.
bool TFrmConfigEtiqueta::Executar(const QString& AAcao, const QString& APrefixo, const std::function<void()>& AAcaoTela)
{
    try {
        AAcaoTela();
        return true;
    } catch (const std::exception& erro) {
        RegistrarErro(AAcao, core::messageOf(erro));
        if (APrefixo.isEmpty())
            app::TSistemaMensagens::TratarErro(erro, windowTitle());
        else
            ui::presenter().message(ui::MessageIcon::Error, windowTitle(), APrefixo + core::messageOf(erro));
        return false;
    }
}

void TFrmConfigEtiqueta::Aviso(const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Warning, windowTitle(), ATexto);
}

void TFrmConfigEtiqueta::btnNovoClick()
{
    // The page changes only when the new row is in insert; after an error the user stays on the
    // list.
    if (Executar(QStringLiteral("ERRO_NOVA_ETIQUETA"), {}, [this] { FConfig->Novo(); }))
        MostrarConfiguracoes();
}

void TFrmConfigEtiqueta::btnAlterarClick()
{
    // Starts as Ok and is filled by reference inside the lambda. It is read only after Executar
    // returned true, so it then holds the real answer. The other handlers with a result code work
    // the same way.
    R r = R::Ok;
    if (!Executar(QStringLiteral("ERRO_ALTERAR_ETIQUETA"), {}, [&] { r = FConfig->Alterar(); }))
        return;
    if (r != R::Ok) {
        Aviso(TConfigEtiqueta::TextoDoResultado(r));
        return;
    }
    MostrarConfiguracoes();
    // Has to follow MostrarConfiguracoes, which empties the preview.
    Previa();
}

void TFrmConfigEtiqueta::btnSairClick() { Sair(); }

void TFrmConfigEtiqueta::Previa()
{
    Executar(QStringLiteral("ERRO_VISUALIZAR_ETIQUETA"), {}, [this] { FUi->pnlPrevia->MostrarPrevia(FConfig->Previa()); });
}

void TFrmConfigEtiqueta::btnVisualizarClick() { Previa(); }

void TFrmConfigEtiqueta::btnGravarClick()
{
    R r = R::Ok;
    if (!Executar(QStringLiteral("ERRO_GRAVAR_ETIQUETA"), {}, [&] { r = FConfig->Gravar(); }))
        return;
    // On a refusal such as SemCampos the settings page stays open and the layout stays in edit, so
    // the user can correct it and save again.
    if (r != R::Ok) {
        Aviso(TConfigEtiqueta::TextoDoResultado(r));
        return;
    }
    MostrarLista();
    ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Configuração salva com sucesso!"));
}

void TFrmConfigEtiqueta::btnCancelarClick()
{
    Executar(QStringLiteral("ERRO_CANCELAR_ETIQUETA"), {}, [this] { FConfig->Cancelar(); });
    MostrarLista();
}

// Prints a test of the layout on screen, without saving it first. It validates, asks for the
// copies, gathers the settings and sends the labels of the preview panel to the printer.
void TFrmConfigEtiqueta::btnImprimirClick()
{
    R r = R::Ok;
    if (!Executar(QStringLiteral("ERRO_VALIDAR_ETIQUETA"), {}, [&] { r = FConfig->Validar(); }))
        return;
    if (r != R::Ok) {
        Aviso(TConfigEtiqueta::TextoDoResultado(r));
        return;
    }
    QInputDialog caixa(this);
    caixa.setWindowTitle(QStringLiteral("Informe o número de cópias"));
    caixa.setLabelText(QStringLiteral("Quantidade"));
    caixa.setTextValue(QStringLiteral("1"));
    if (ui::presenter().execDialog(caixa) != QDialog::Accepted)
        return;
    // A text that does not give at least one copy stops here, before the printer is touched.
    const int copias = LerCopiasTeste(caixa.textValue());
    if (copias < 1) {
        Aviso(QStringLiteral("Número de cópias inválido."));
        return;
    }
    const ui::DataSet& e = FConfig->QryEtiquetas();
    TAjustesTesteEtiqueta ajustes;
    // The printer settings are taken from the boxes as they stand, and the sizes from the current
    // row, so edits not yet posted count in both. Without a current row the sizes keep the
    // defaults of TAjustesTesteEtiqueta.
    ajustes.MODELO = FUi->cbxModelo->currentText();
    ajustes.DPI = FUi->cbxDPI->currentText();
    ajustes.BACKFEED = FUi->cbxBackFeed->currentText();
    ajustes.ORIGEM = FUi->cbxOrigem->currentText();
    ajustes.PAG_CODIGO = FUi->cbxPagCodigo->currentText();
    ajustes.PORTA = FUi->cbxPorta->currentText();
    if (e.isOpen() && e.currentRow() >= 0) {
        ajustes.LARGURA = e.value(QStringLiteral("LARGURA")).toDouble();
        ajustes.ALTURA = e.value(QStringLiteral("ALTURA")).toDouble();
        ajustes.BARRA_ALTURA = e.value(QStringLiteral("BARRA_ALTURA")).toDouble();
        ajustes.BARRA_LARGURA = e.value(QStringLiteral("BARRA_LARGURA")).toDouble();
        ajustes.BARRA_FINA = e.value(QStringLiteral("BARRA_FINA")).toDouble();
    }
    // The labels come from the preview panel and are not computed again here.
    const TResultadoTesteEtiqueta resultado = ImprimirTesteEtiqueta(*FEtq, ajustes, FUi->pnlPrevia->Previa(), copias);
    using E = TResultadoTesteEtiqueta::TEtapa;
    // Logged for a failure at either stage; the stage decides only the wording shown to the user.
    if (resultado.Etapa != E::Ok)
        RegistrarErro(QStringLiteral("ERRO_IMPRIMIR_ETIQUETA"), resultado.Erro);
    if (resultado.Etapa == E::Ativacao)
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), QStringLiteral("Erro ao ativar impressora: ") + resultado.Erro);
    if (resultado.Etapa != E::Ok)
        ui::presenter().message(ui::MessageIcon::Error, windowTitle(), QStringLiteral("Erro ao imprimir etiqueta: ") + resultado.Erro);
    else
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Etiqueta impressa com sucesso!"));
}

void TFrmConfigEtiqueta::btnAdicionarCampoClick()
{
    R r = R::Ok;
    if (!Executar(QStringLiteral("ERRO_ADICIONAR_CAMPO"), {}, [&] { r = FConfig->NovoCampo(); }))
        return;
    if (r != R::Ok) {
        Aviso(TConfigEtiqueta::TextoDoResultado(r));
        return;
    }
    // The new row is still in insert, so the user goes straight to choosing its name. It is posted
    // when the grid is next clicked or receives a key, or by Gravar.
    FUi->cbxCampo->setFocus();
}

void TFrmConfigEtiqueta::btnExcluirCampoClick()
{
    // Deletes at once, with no question asked. The rowRemoved signal then refreshes the preview,
    // so Previa is not called here.
    Executar(QStringLiteral("ERRO_EXCLUIR_CAMPO"), {}, [this] { FConfig->ExcluirCampo(); });
}

void TFrmConfigEtiqueta::AplicarTemplate(const QString& ATemplate)
{
    R r = R::Ok;
    if (!Executar(QStringLiteral("ERRO_TEMPLATE_ETIQUETA"), {}, [&] { r = FConfig->AplicarTemplate(ATemplate); }))
        return;
    if (r != R::Ok)
        Aviso(TConfigEtiqueta::TextoDoResultado(r));
    // Runs after a refusal too, so the preview shows the layout as the template left it.
    Previa();
}

void TFrmConfigEtiqueta::ExecutarAssistente()
{
    // Nothing changes until both dialogs are accepted. After that AplicarPreset deletes every
    // field of the layout before adding its own.
    if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                  QStringLiteral("Deseja usar o assistente para configurar a etiqueta?")))
        return;
    QInputDialog caixa(this);
    caixa.setWindowTitle(QStringLiteral("Tipo de Etiqueta"));
    caixa.setLabelText(QStringLiteral("Escolha: PRODUTO, PRECO, PROMOCAO"));
    caixa.setTextValue(QStringLiteral("PRODUTO"));
    if (ui::presenter().execDialog(caixa) != QDialog::Accepted)
        return;
    // Passed on as typed: " preco " is accepted as PRECO, and any other word comes back as
    // TipoInvalido.
    const QString tipo = caixa.textValue();
    R r = R::Ok;
    if (!Executar(QStringLiteral("ERRO_ASSISTENTE_ETIQUETA"), {}, [&] { r = FConfig->AplicarPreset(tipo); }))
        return;
    if (r != R::Ok)
        Aviso(TConfigEtiqueta::TextoDoResultado(r));
    Previa();
}

void TFrmConfigEtiqueta::AjustarCamposAutomaticamente()
{
    if (Executar(QStringLiteral("ERRO_AJUSTAR_CAMPOS"), {}, [this] { FConfig->AjustarCamposAutomaticamente(); }))
        Previa();
}

void TFrmConfigEtiqueta::ExportarConfiguracaoEtiqueta()
{
    QString arquivo = ui::presenter().saveFileName(QStringLiteral("Exportar Configuração de Etiqueta"), core::basePath(),
                                                   QStringLiteral("Configuração de Etiqueta (*.ini)"));
    if (arquivo.isEmpty())
        return;
    // "loja" becomes "loja.ini" and "loja.txt" stays as it is. A name such as "loja1.5" also
    // stays, because "5" counts as its suffix.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".ini");
    if (Executar(QStringLiteral("ERRO_EXPORTAR_ETIQUETA"), QStringLiteral("Erro ao exportar configuração: "),
                 [&] { FConfig->Exportar(arquivo); }))
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Configuração exportada com sucesso!"));
}

void TFrmConfigEtiqueta::ImportarConfiguracaoEtiqueta()
{
    const QString arquivo = ui::presenter().openFileName(QStringLiteral("Importar Configuração de Etiqueta"),
                                                         core::basePath(), QStringLiteral("Configuração de Etiqueta (*.ini)"));
    if (arquivo.isEmpty())
        return;
    // A file with seven fields gives MaximoCampos after six were added. The import is therefore
    // not undone on a warning, and the preview below shows what was taken in.
    R r = R::Ok;
    if (!Executar(QStringLiteral("ERRO_IMPORTAR_ETIQUETA"), QStringLiteral("Erro ao importar configuração: "),
                  [&] { r = FConfig->Importar(arquivo); }))
        return;
    if (r != R::Ok)
        Aviso(TConfigEtiqueta::TextoDoResultado(r));
    else
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Configuração importada com sucesso!"));
    Previa();
}

} // namespace tolv::operations
