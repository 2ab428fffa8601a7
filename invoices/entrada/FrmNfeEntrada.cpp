#include "invoices/entrada/FrmNfeEntrada.h"

#include "ui_FrmNfeEntrada.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "app/log/EsperaSefaz.h"
#include "invoices/entrada/SituacaoCompra.h"
#include "app/log/FrmStatus.h"
#include "app/log/SistemaMensagens.h"
#include "invoices/entrada/DistribuicaoEntrada.h"
#include "invoices/entrada/FrmPesquisaProduto.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/LancamentoCompra.h"
#include "invoices/entrada/MensagensEntrada.h"
#include "invoices/entrada/PrecoItemCompra.h"
#include "invoices/entrada/VinculoItemCompra.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Presenter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QPushButton>
#include <utility>

namespace tolv::invoices {

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
const QStringList kColunasEditaveis{QStringLiteral("QTDE_FRACIONADO"), QStringLiteral("MG_LUCRO"),
                                    QStringLiteral("PRC_VENDA")};

// Restores a flag when the scope ends.
struct TGuardaFlag
{
    explicit TGuardaFlag(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TGuardaFlag() { FFlag = false; }
    bool& FFlag;
};

// The name of a register row (empty when the key is empty or not found).
QString nomeDe(const QString& ASql, const QVariant& AChave)
{
    if (AChave.isNull())
        return {};
    try {
        db::Transaction& transacao = app::dmConexao().FDTransacao();
        const bool iniciada = !transacao.isActive();
        if (iniciada)
            transacao.start();
        QString nome;
        {
            db::Query q(transacao.database(), transacao, ASql);
            q.setParam(QStringLiteral("CHAVE"), AChave);
            q.open();
            if (!q.eof())
                nome = q.field(0).asString();
        }
        if (iniciada)
            transacao.commit();
        return nome;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TFrmNfeEntrada::TFrmNfeEntrada(QWidget* parent)
    : TfrmUniversal(parent), FUi(std::make_unique<Ui::FrmNfeEntrada>()),
      FFiscalNFe(std::make_unique<fiscal::TFiscalNFe>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("FrmNfeEntrada"));
    setWindowTitle(TituloEntrada()); // the heading of the purchase roads' boxes too
    FTipoFormulario = app::TTipoFormulario::tfConsulta;
    FImportacao = std::make_unique<TImportacaoCompraXML>(app::dmConexao().DBConexao());
    FImportacao->OnLog = [this](const QString& ALinha) { FUi->mmLog->appendPlainText(ALinha); };
    // While the file is read the screen takes no commands and does not close; the wait window says why.
    FImportacao->OnLeituraArquivo = [this](bool ALendo) {
        FLendoArquivo = ALendo;
        setEnabled(!ALendo);
        app::TSistemaMensagens::MsgEsperar(QStringLiteral("Importa XML"), QStringLiteral("Aguarde... lendo o XML da NF-e."),
                                           ALendo);
    };
    // The downloads also give the import SEFAZ's protocol query through the screen's component, asked
    // by every road into purchases.
    FDistribuicao = std::make_unique<TDistribuicaoEntrada>(app::dmConexao().DBConexao(), *FFiscalNFe, *FImportacao);
    FDistribuicao->OnLog = [this](const QString& ALinha) { FUi->mmLog->appendPlainText(ALinha); };

    db::Transaction& transacao = app::dmConexao().FDTransacao();
    for (ui::DataSet* q : {&QryEntrada, &QryEntradaItem, &QryCtaPagar, &QryFretePagar, &QryConsultaEntrada})
        q->setTransaction(transacao);
    QryEntrada.setSql(QStringLiteral("SELECT * FROM COMPRAS WHERE CODIGO = :IDCOMPRA"));
    QryEntradaItem.setSql(QStringLiteral("SELECT * FROM COMPRAS_ITENS WHERE CODIGO = :IDCOMPRA ORDER BY ID"));
    QryEntradaItem.setUpdateTable(QStringLiteral("COMPRAS_ITENS"), QStringLiteral("ID"));
    QryCtaPagar.setSql(QStringLiteral("SELECT * FROM FIN_CTAPAGAR WHERE FORNECEDOR = :IDFORNECEDOR AND IDCOMPRA = :IDCOMPRA "
                                      "AND ORIGEM = 'COMPRA' ORDER BY CODIGO"));
    QryFretePagar.setSql(QStringLiteral("SELECT * FROM FIN_CTAPAGAR WHERE FORNECEDOR = :IDFORNECEDOR AND IDCOMPRA = :IDCOMPRA "
                                        "AND ORIGEM = 'FRETE' ORDER BY CODIGO"));
    for (ui::DataSet* q : {&QryCtaPagar, &QryFretePagar}) {
        q->setUpdateTable(QStringLiteral("FIN_CTAPAGAR"), QStringLiteral("CODIGO"));
        // A title not yet settled owes what it is worth: a new value is its balance too.
        connect(q, &ui::DataSet::beforePost, this, [q] {
            if (q->value(QStringLiteral("QUITADO")).toString().trimmed().toUpper() != QLatin1String("SIM"))
                q->setValue(QStringLiteral("VALOR_SALDO"), q->value(QStringLiteral("VALOR")));
        });
    }
    // Every write of an item (link, price, fraction) or a title reads the purchase again under its
    // row's lock, in the write's transaction: a purchase posted meanwhile, on another terminal too,
    // refuses it in words, whatever this screen loaded. The lock is taken first thing in the
    // write (before the item's own recalculation) and the transaction ends with the write.
    for (ui::DataSet* q : {&QryEntradaItem, &QryCtaPagar, &QryFretePagar}) {
        connect(q, &ui::DataSet::beforePost, this, [this] { TravarCompraParaGravar(); });
        connect(q, &ui::DataSet::rowChanged, this, [this, q] {
            if (q->state() == ui::DataSetState::Browse)
                EncerrarGravacao(true);
        });
    }
    // A purchase whose NF-e its supplier cancelled at SEFAZ is marked in the list.
    QryConsultaEntrada.setSql(QStringLiteral("SELECT V.*, IIF(C.CANCELADA_SEFAZ = 'SIM', 'CANCELADA', '') AS SITUACAO_SEFAZ "
                                             "FROM VIEW_COMPRAS V JOIN COMPRAS C ON C.CODIGO = V.CODIGO WHERE V.EMPRESA = "
                                             ":EMPRESA AND V.DATA_ENTRADA >= :DataInicio AND V.DATA_ENTRADA <= :DataFim "
                                             "ORDER BY V.CODIGO"));

    FUi->grdConsulta->setColumns(QryConsultaEntrada, {{"BAIXADO", "Baixado"},
                                                      {"CODIGO", "Código"},
                                                      {"DATA_ENTRADA", "Data Lanç."},
                                                      {"NOTAFISCAL", "Nº NF-e"},
                                                      {"DATA", "Data Nota"},
                                                      {"FORNECEDOR_NOME", "Fornecedor"},
                                                      {"CHAVE_NFE", "Chave de Acesso"},
                                                      {"VLR_TOTAL", "Vl. Compra"},
                                                      {"SITUACAO_SEFAZ", "NF-e na SEFAZ"}});
    FUi->grdItens->setColumns(QryEntradaItem, {{"ASSOCIAR_AUTO", "Aut."},
                                               {"PRODUTO", "Produto"},
                                               {"DESCRICAO", "Descrição"},
                                               {"UND", "Und"},
                                               {"QUANTIDADE", "Qtde"},
                                               {"QTDE_FRACIONADO", "Frac. Qtde"},
                                               {"VLR_FRACIONADO", "Valor Frac."},
                                               {"VL_UNITARIO", "Val. Unit."},
                                               {"DESCONTO_VLR", "Val. Desc."},
                                               {"ICMS_BASECALCULO", "Base ICMS"},
                                               {"ICMS", "ICMS %"},
                                               {"ICMS_VALOR", "ICMS/Valor"},
                                               {"IPI_BASECALCULO", "Base IPI"},
                                               {"IPI", "IPI %"},
                                               {"IPI_VALOR", "IPI/Valor"},
                                               {"VL_TOTAL", "Val. Total"},
                                               {"MG_LUCRO", "Lucro %"},
                                               {"PRC_VENDA", "Pre. Venda"}});
    FUi->grdFaturas->setColumns(QryCtaPagar, {{"DOCUMENTO", "Documento/Parcela"}, {"VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}});
    FUi->grdFrete->setColumns(QryFretePagar, {{"NOTAFISCAL", "Nota Fiscal"}, {"VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}});
    FUi->grdConsulta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the pricing columns are typed in, and not on a posted purchase; the duplicates and the
    // freight titles likewise until the purchase is posted (a title is written when its row is left).
    // Typing in them changes the purchase: the change right too.
    FUi->grdItens->setEditableColumns(kColunasEditaveis, [this](int) { return !CompraBaixada() && PodeAlterar(); });
    // A title already paid keeps what was paid.
    const auto tituloEditavel = [this](const ui::DataSet& ATitulos, int ALinha) {
        const int quitado = ATitulos.fieldIndex(QStringLiteral("QUITADO"));
        return !CompraBaixada() && PodeAlterar()
               && (quitado < 0 || ATitulos.value(ALinha, quitado).toString().trimmed().toUpper() != QLatin1String("SIM"));
    };
    FUi->grdFaturas->setEditableColumns({QStringLiteral("DOCUMENTO"), QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR")},
                                        [this, tituloEditavel](int ALinha) { return tituloEditavel(QryCtaPagar, ALinha); });
    FUi->grdFrete->setEditableColumns({QStringLiteral("NOTAFISCAL"), QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR")},
                                      [this, tituloEditavel](int ALinha) { return tituloEditavel(QryFretePagar, ALinha); });
    // What a cell's editor writes marks its column; the item's other writes (linking) do not. A
    // column left with its editor open is written before the grid's current cell is seen to
    // change here, so FColunaEditada still names the cell typed in.
    connect(FUi->grdItens->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& AAtual) { FColunaEditada = AAtual.column(); });
    connect(FUi->grdItens->dataModel(), &QAbstractItemModel::dataChanged, this, [this] {
        if (FCalculando || !FUi->grdItens->isEditingCell() || !QryEntradaItem.isEditing())
            return;
        const int campo = FUi->grdItens->dataModel()->fieldOfColumn(FColunaEditada);
        if (campo < 0)
            return;
        const QString nome = QryEntradaItem.fieldAt(campo).name().toUpper();
        if (CampoPrecoPorNome(nome))
            FCampoAnterior = nome;
    });
    // The column typed in last is recomputed before the item is written, whatever writes it (the
    // column left, Enter, or the grid moving to another item).
    connect(&QryEntradaItem, &ui::DataSet::beforePost, this, [this] {
        if (FCampoAnterior.isEmpty() || FCalculando)
            return;
        const QString campo = FCampoAnterior;
        FCampoAnterior.clear();
        RecalcularItem(campo);
    });
    auto gravarItem = [this] {
        if (FCampoAnterior.isEmpty() || !QryEntradaItem.isEditing())
            return;
        try {
            QryEntradaItem.post();
        } catch (const std::exception& erro) {
            RegistrarErro(QStringLiteral("ERRO_ITEM"), core::messageOf(erro));
            ui::presenter().message(ui::MessageIcon::Error, TituloMensagem(), core::messageOf(erro));
        }
    };
    connect(FUi->grdItens, &ui::DataGrid::columnExited, this, gravarItem);
    connect(FUi->grdItens, &ui::DataGrid::rowActivated, this, gravarItem);

    edtProcurar = new masterdata::TIDBEditDialog(this);
    edtProcurar->setObjectName(QStringLiteral("edtProcurar"));
    edtProcurar->hide();
    edtProcurar->SetConnections(transacao);
    edtProcurar->DialogCaption = QStringLiteral("Pesquisa de Compras");
    edtProcurar->DialogWidth = 965;
    edtProcurar->SearchQuery = QStringLiteral("SELECT * FROM VIEW_COMPRAS WHERE %WHERE%");
    edtProcurar->CaseFormatUpper = QStringLiteral("UPPER(%s)");
    edtProcurar->SQLdbCampoParametro = QStringLiteral("CODIGO");
    using masterdata::TFieldType;
    using masterdata::TSearchComparison;
    edtProcurar->AddSearchField(QStringLiteral("CODIGO"), QStringLiteral("Código"), TFieldType::ftInteger);
    edtProcurar->AddSearchField(QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Fiscal"), TFieldType::ftString,
                                TSearchComparison::scBeginsWith);
    edtProcurar->AddSearchField(QStringLiteral("PEDIDOCOMPRA"), QStringLiteral("Pedido de Compra"), TFieldType::ftInteger);
    edtProcurar->AddSearchField(QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor"), TFieldType::ftInteger);
    edtProcurar->AddSearchField(QStringLiteral("FORNECEDOR_NOME"), QStringLiteral("Nome do Fornecedor"), TFieldType::ftString,
                                TSearchComparison::scBeginsWith);
    for (const auto& [campo, titulo, tipo] :
         {std::tuple{"DATA", "Data Nota", TFieldType::ftDate}, std::tuple{"DATA_ENTRADA", "Data Entrada", TFieldType::ftDate},
          std::tuple{"QTDE_TOTAL", "Quantidade", TFieldType::ftFloat}, std::tuple{"VLR_TOTAL", "Valor", TFieldType::ftFloat},
          std::tuple{"BAIXADO", "Baixado", TFieldType::ftString}})
        edtProcurar->AddSearchField(QLatin1String(campo), QString::fromUtf8(titulo), tipo).Search = false;

    FUi->pgPrincipal->setCurrentWidget(FUi->tabLancamento);
    FUi->pgLancamento->setCurrentWidget(FUi->tabCompra);
    const QDate hoje = QDate::currentDate();
    FUi->edtDataInicio->setText(QStringLiteral("01/%1/%2").arg(hoje.month(), 2, 10, QLatin1Char('0')).arg(hoje.year()));
    FUi->edtDataFim->setText(hoje.toString(kFormatoData));

    connect(FUi->btnImportaXML, &QPushButton::clicked, this, &TFrmNfeEntrada::btnImportaXMLClick);
    connect(FUi->btnProcurar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnProcurarClick);
    connect(FUi->btnVisualizar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnVisualizarClick);
    connect(FUi->btnFiltrar, &QPushButton::clicked, this, [this] { Executar(QStringLiteral("ERRO_FILTRAR"), [this] { FiltrarCompras(); }); });
    connect(FUi->btnBaixarChave, &QPushButton::clicked, this, &TFrmNfeEntrada::ImportarDistribuicaoChave);
    connect(FUi->btnConsultaNSU, &QPushButton::clicked, this, [this] {
        Executar(QStringLiteral("ERRO_DISTRIBUICAO_NSU"), [this] { DistrDFePorUltNSU(); });
    });
    connect(FUi->btnAtualizarNSU, &QPushButton::clicked, this, &TFrmNfeEntrada::btnAtualizarNSUClick);
    connect(FUi->btnConsultarSituacao, &QPushButton::clicked, this, &TFrmNfeEntrada::btnConsultarSituacaoClick);
    connect(FUi->btnLancar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnLancarClick);
    connect(FUi->btnConsulta, &QPushButton::clicked, this, &TFrmNfeEntrada::btnConsultaClick);
    connect(FUi->btnSair, &QPushButton::clicked, this, &TFrmNfeEntrada::Sair);
    connect(FUi->grdConsulta, &ui::DataGrid::rowActivated, this, &TFrmNfeEntrada::btnVisualizarClick);
    connect(FUi->btnPesquisar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnPesquisarClick);
    connect(FUi->btnCadastrar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnCadastrarClick);
    connect(FUi->btnDesvincular, &QPushButton::clicked, this, &TFrmNfeEntrada::btnDesvincularClick);
    connect(FUi->btnDesvTodos, &QPushButton::clicked, this, &TFrmNfeEntrada::btnDesvTodosClick);
    connect(FUi->btnGravar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnGravarClick);
    connect(FUi->btnConfirmarCompra, &QPushButton::clicked, this, &TFrmNfeEntrada::btnConfirmarCompraClick);
    connect(FUi->btnEstornar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnEstornarClick);
    connect(FUi->btnExcluir, &QPushButton::clicked, this, &TFrmNfeEntrada::btnExcluirClick);
    connect(FUi->btnVoltar, &QPushButton::clicked, this, [this] { FUi->pgLancamento->setCurrentWidget(FUi->tabCompra); });

    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmNfeEntrada"));
    for (QPushButton* botao : {FUi->btnImportaXML, FUi->btnBaixarChave})
        PermissaoDoControle(botao, QStringLiteral("INCLUIR"));
    for (QPushButton* botao : {FUi->btnPesquisar, FUi->btnCadastrar, FUi->btnDesvincular, FUi->btnDesvTodos,
                               FUi->btnGravar, FUi->btnConfirmarCompra})
        PermissaoDoControle(botao, QStringLiteral("ALTERAR"));
    for (QPushButton* botao : {FUi->btnEstornar, FUi->btnExcluir})
        PermissaoDoControle(botao, QStringLiteral("EXCLUIR"));
}

TFrmNfeEntrada::~TFrmNfeEntrada()
{
    for (ui::DataSet* q : {&QryEntrada, &QryEntradaItem, &QryCtaPagar, &QryFretePagar, &QryConsultaEntrada})
        q->close();
}

void TFrmNfeEntrada::Executar(const QString& AAcao, const std::function<void()>& ATrabalho)
{
    try {
        ATrabalho();
    } catch (const std::exception& erro) {
        RegistrarErro(AAcao, core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Error, TituloMensagem(), core::messageOf(erro));
    }
}

void TFrmNfeEntrada::closeEvent(QCloseEvent* event)
{
    if (FLendoArquivo) {
        ui::presenter().message(ui::MessageIcon::Warning, TituloMensagem(),
                                QStringLiteral("Aguarde o término da leitura do XML antes de fechar a tela."));
        event->ignore();
        return;
    }
    TfrmUniversal::closeEvent(event);
}

void TFrmNfeEntrada::FormShow()
{
    Executar(QStringLiteral("ERRO_ABRIR"), [this] {
        AbrirConsultas(false);
        AbrirConsultas(true);
    });
    FUi->btnImportaXML->setText(QStringLiteral("Importa XML"));
    FUi->gbProdutos->setTitle(QStringLiteral("[Produtos]"));
    FUi->btnLancar->setText(QStringLiteral("Lançar\nENTRADAS"));
    FUi->btnConsulta->setText(QStringLiteral("Consulta\nENTRADAS"));
    // The SEFAZ answers and the NSU road (the query and its reset) are for the administrator only.
    const bool administrador = app::SessaoUsuario().EhAdministrador();
    FUi->pgRespostas->setVisible(administrador);
    FUi->btnConsultaNSU->setVisible(administrador);
    FUi->btnAtualizarNSU->setVisible(administrador);
}

void TFrmNfeEntrada::AbrirConsultas(bool AAbrir)
{
    ui::DataSet* consultas[] = {&QryEntrada, &QryEntradaItem, &QryCtaPagar, &QryFretePagar};
    if (!AAbrir) {
        for (ui::DataSet* q : consultas) {
            q->close();
            q->setParam(QStringLiteral("IDCOMPRA"), 0);
        }
        QryCtaPagar.setParam(QStringLiteral("IDFORNECEDOR"), 0);
        QryFretePagar.setParam(QStringLiteral("IDFORNECEDOR"), 0);
        MostrarCabecalho();
        return;
    }
    for (ui::DataSet* q : consultas)
        q->open();
    MostrarCabecalho();
}

void TFrmNfeEntrada::VincularConsultas()
{
    if (QryEntrada.state() == ui::DataSetState::Insert)
        return;
    const int compra = QryEntrada.value(QStringLiteral("CODIGO")).toInt();
    FornecedorRec.IDFornec = QryEntrada.value(QStringLiteral("FORNECEDOR")).toInt();
    FornecedorRec.Transporta.IDTransp = QryEntrada.value(QStringLiteral("TRANSPORTADORA")).toInt();
    QryEntradaItem.close();
    QryEntradaItem.setParam(QStringLiteral("IDCOMPRA"), compra);
    QryEntradaItem.open();
    QryCtaPagar.close();
    QryCtaPagar.setParam(QStringLiteral("IDFORNECEDOR"), FornecedorRec.IDFornec);
    QryCtaPagar.setParam(QStringLiteral("IDCOMPRA"), compra);
    QryCtaPagar.open();
    QryFretePagar.close();
    QryFretePagar.setParam(QStringLiteral("IDFORNECEDOR"), FornecedorRec.Transporta.IDTransp);
    QryFretePagar.setParam(QStringLiteral("IDCOMPRA"), compra);
    QryFretePagar.open();
    MostrarCabecalho();
}

void TFrmNfeEntrada::AbrirCompra(int ACompra)
{
    // The items show the prices the posting will leave: a register's price changed since the import
    // is seen. Only the view is at stake: a failure is logged and the purchase shown as it is.
    try {
        TLancamentoCompra(app::dmConexao().DBConexao()).PrecosDoCadastro(ACompra);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_PRECOS_CADASTRO"), core::messageOf(erro));
    }
    QryEntrada.close();
    QryEntrada.setParam(QStringLiteral("IDCOMPRA"), ACompra);
    QryEntrada.open();
    VincularConsultas();
    FUi->pgPrincipal->setCurrentWidget(FUi->tabLancamento);
    FUi->pgLancamento->setCurrentWidget(FUi->tabCompra);
}

void TFrmNfeEntrada::MostrarCabecalho()
{
    const bool temCompra = QryEntrada.isOpen() && !QryEntrada.isEmpty();
    auto texto = [&](const char* campo) {
        return temCompra ? QryEntrada.displayText(QLatin1String(campo)) : QString();
    };
    auto chave = [&](const char* campo) { return temCompra ? QryEntrada.value(QLatin1String(campo)) : QVariant(); };
    FUi->edtNotaFiscal->setText(texto("NOTAFISCAL"));
    FUi->edtSerie->setText(texto("SERIE"));
    FUi->edtModelo->setText(texto("MODELO"));
    FUi->edtDataNF->setText(texto("DATA"));
    FUi->edtDataEntrada->setText(texto("DATAENTRADA"));
    FUi->edtFornecedor->setText(texto("FORNECEDOR"));
    FUi->edtFornecedorNome->setText(nomeDe(QStringLiteral("SELECT NOME FROM CAD_FORNECEDOR WHERE CODIGO = :CHAVE"), chave("FORNECEDOR")));
    FUi->edtCFOP->setText(texto("CFOP"));
    FUi->edtCFOPNome->setText(nomeDe(QStringLiteral("SELECT DESCRICAO FROM CAD_CFOP WHERE CODIGO = :CHAVE AND OPERACAO = 'E'"),
                                     chave("CFOP")));
    FUi->edtPlanoContas->setText(texto("ID_PLANO_CONTAS"));
    FUi->edtPlanoContasNome->setText(
        nomeDe(QStringLiteral("SELECT NOME FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CHAVE"), chave("ID_PLANO_CONTAS")));
    FUi->edtTransportadora->setText(texto("TRANSPORTADORA"));
    FUi->edtTransportadoraNome->setText(
        nomeDe(QStringLiteral("SELECT NOME FROM CAD_TRANSPORTADORA WHERE CODIGO = :CHAVE"), chave("TRANSPORTADORA")));
}

void TFrmNfeEntrada::FiltrarCompras()
{
    const QDate inicio = QDate::fromString(FUi->edtDataInicio->text(), kFormatoData);
    const QDate fim = QDate::fromString(FUi->edtDataFim->text(), kFormatoData);
    if (!inicio.isValid() || !fim.isValid())
        throw core::ConversionError(QStringLiteral("Data inválida"));
    QryConsultaEntrada.close();
    QryConsultaEntrada.setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    QryConsultaEntrada.setParam(QStringLiteral("DataInicio"), inicio);
    QryConsultaEntrada.setParam(QStringLiteral("DataFim"), fim);
    QryConsultaEntrada.open();
}

void TFrmNfeEntrada::btnImportaXMLClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    Executar(QStringLiteral("ERRO_ENTRADA-NFE"), [this] {
        AbrirConsultas(false);
        AbrirConsultas(true);
        const QString arquivo = ui::presenter().openFileName(QStringLiteral("Abrir XML"), QString(),
                                                             QStringLiteral("XML (*.xml);;Todos (*.*)"));
        if (arquivo.isEmpty())
            return;
        const int compra = FImportacao->ImportarXMLArquivo(arquivo);
        if (compra > 0)
            AbrirCompra(compra);
    });
}

void TFrmNfeEntrada::btnProcurarClick()
{
    Executar(QStringLiteral("ERRO_PROCURAR"), [this] {
        if (edtProcurar->Execute())
            AbrirCompra(edtProcurar->ResultFieldAsInteger(QStringLiteral("CODIGO")));
    });
}

void TFrmNfeEntrada::btnVisualizarClick()
{
    if (!QryConsultaEntrada.isOpen() || QryConsultaEntrada.isEmpty())
        return;
    Executar(QStringLiteral("ERRO_VISUALIZAR"), [this] {
        // A posted purchase opens with its items read-only (the grid asks CompraBaixada).
        AbrirCompra(QryConsultaEntrada.value(QStringLiteral("CODIGO")).toInt());
    });
}

void TFrmNfeEntrada::btnLancarClick()
{
    FUi->pgPrincipal->setCurrentWidget(FUi->tabLancamento);
}

void TFrmNfeEntrada::btnConsultaClick()
{
    FUi->pgPrincipal->setCurrentWidget(FUi->tabConsulta);
    Executar(QStringLiteral("ERRO_FILTRAR"), [this] { FiltrarCompras(); });
}

// ---- distribution downloads ----

void TFrmNfeEntrada::ConfigurarNFe()
{
    FDistribuicao->ConfigurarNFe();
}

void TFrmNfeEntrada::ImportarDistribuicaoChave()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    Executar(QStringLiteral("ERRO_DISTRIBUICAO_CHAVE"), [this] {
        ConfigurarNFe();
        QInputDialog caixa(this);
        caixa.setWindowTitle(QStringLiteral("Download XML Completo"));
        caixa.setLabelText(QStringLiteral("Chave da NF-e"));
        caixa.resize(480, caixa.sizeHint().height()); // the 44 digits in view
        caixa.setOkButtonText(QStringLiteral("OK"));
        caixa.setCancelButtonText(QStringLiteral("Cancelar"));
        if (ui::presenter().execDialog(caixa) != QDialog::Accepted)
            return;
        const bool importada = [&] {
            const app::TEsperaSefaz aguardar(*FFiscalNFe, this, QStringLiteral("Download XML Completo"));
            return FDistribuicao->ImportarDistribuicaoChave(caixa.textValue());
        }();
        if (importada)
            FiltrarCompras();
    });
}

void TFrmNfeEntrada::DistrDFePorUltNSU()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    if (!app::SessaoUsuario().EhAdministrador())
        return;
    // The log is where the query, each document and each message were written, also when it failed.
    const auto log = qScopeGuard([this] { FUi->pgRespostas->setCurrentWidget(FUi->tabLog); });
    ConfigurarNFe();
    {
        const app::TEsperaSefaz aguardar(*FFiscalNFe, this, QStringLiteral("Consulta de NF-e de fornecedores"));
        FDistribuicao->DistrDFePorUltNSU();
    }
    FiltrarCompras();
}

void TFrmNfeEntrada::btnConsultarSituacaoClick()
{
    if (!QryConsultaEntrada.isOpen() || QryConsultaEntrada.isEmpty())
        return;
    Executar(QStringLiteral("ERRO_SITUACAO_SEFAZ"), [this] {
        const int compra = QryConsultaEntrada.value(QStringLiteral("CODIGO")).toInt();
        ConfigurarNFe();
        {
            const app::TEsperaSefaz aguardar(*FFiscalNFe, this, QStringLiteral("Consultar Situação na SEFAZ"));
            FDistribuicao->ConsultarSituacao(compra);
        }
        // The list read again stays on the purchase asked about, so the next query is about it too.
        FiltrarCompras();
        QryConsultaEntrada.locate(QStringLiteral("CODIGO"), compra);
    });
}

void TFrmNfeEntrada::btnAtualizarNSUClick()
{
    if (!app::SessaoUsuario().EhAdministrador())
        return;
    Executar(QStringLiteral("ERRO_ATUALIZAR_NSU"), [this] {
        // The current NSU in view and in the field: what is typed over it is confirmed before it is
        // stored.
        const QString atual = TDistribuicaoEntrada::UltimoNSU();
        QInputDialog caixa(this);
        caixa.setWindowTitle(QStringLiteral("Atualizar último NSU"));
        caixa.setLabelText(QStringLiteral("Último NSU atual: %1\nNovo último NSU (a próxima consulta traz os documentos "
                                          "depois dele):")
                               .arg(atual));
        caixa.setTextValue(atual);
        caixa.setOkButtonText(QStringLiteral("OK"));
        caixa.setCancelButtonText(QStringLiteral("Cancelar"));
        if (ui::presenter().execDialog(caixa) != QDialog::Accepted)
            return;
        FDistribuicao->AtualizarUltimoNSU(caixa.textValue());
    });
}

// ---- items ----

bool TFrmNfeEntrada::TemCompra() const
{
    return QryEntrada.isOpen() && !QryEntrada.isEmpty() && QryEntrada.currentRow() >= 0;
}

bool TFrmNfeEntrada::CompraBaixada() const
{
    return TemCompra() && QryEntrada.value(QStringLiteral("ATUALIZADO")).toString().trimmed().toUpper() == QLatin1String("SIM");
}

void TFrmNfeEntrada::TravarCompraParaGravar()
{
    if (FGravacaoTravada)
        return;
    const int compra = QryEntrada.isOpen() && !QryEntrada.isEmpty() ? QryEntrada.value(QStringLiteral("CODIGO")).toInt() : 0;
    if (compra <= 0)
        return;
    db::Transaction& transacao = app::dmConexao().FDTransacao();
    const bool iniciada = !transacao.isActive();
    if (iniciada)
        transacao.start();
    try {
        TLancamentoCompra::ExigirCompraNaoBaixada(transacao, compra);
    } catch (const TCompraBaixada&) {
        if (iniciada && transacao.isActive())
            transacao.rollback();
        // Once the refusal is told, the screen shows the purchase as it stands: posted, read-only.
        QTimer::singleShot(0, this, [this, compra] {
            for (ui::DataSet* q : {&QryEntradaItem, &QryCtaPagar, &QryFretePagar})
                if (q->isEditing())
                    q->cancel();
            if (TemCompra() && QryEntrada.value(QStringLiteral("CODIGO")).toInt() == compra) {
                QWidget* pagina = FUi->pgLancamento->currentWidget();
                AbrirCompra(compra);
                FUi->pgLancamento->setCurrentWidget(pagina);
            }
        });
        throw;
    } catch (...) {
        if (iniciada && transacao.isActive())
            transacao.rollback();
        throw;
    }
    if (!iniciada)
        return; // a transaction of someone else's: the lock lasts until it ends
    FGravacaoTravada = true;
    // A write that fails after the lock (the row's own error) ends its transaction undone.
    QTimer::singleShot(0, this, [this] { EncerrarGravacao(false); });
}

void TFrmNfeEntrada::EncerrarGravacao(bool AGravada)
{
    if (!FGravacaoTravada)
        return;
    FGravacaoTravada = false;
    db::Transaction& transacao = app::dmConexao().FDTransacao();
    if (!transacao.isActive())
        return;
    if (AGravada)
        transacao.commit();
    else
        transacao.rollback();
}

bool TFrmNfeEntrada::CompraAceitaBotoesItem()
{
    if (!TemCompra() || QryEntrada.value(QStringLiteral("ORIGEM")).toString().trimmed().toUpper() == QLatin1String("MANUAL"))
        return false;
    if (!QryEntradaItem.isOpen() || QryEntradaItem.currentRow() < 0)
        return false;
    // The purchase as it stands now: another terminal may have posted it since it was opened here.
    QryEntrada.refresh();
    // The items of a posted purchase are what its reversal takes back out: they are not relinked.
    if (CompraBaixada()) {
        MensagemJaBaixada(QString(), QStringLiteral("Nota Fiscal"));
        return false;
    }
    FUi->grdItens->commitOpenEditor();
    if (QryEntradaItem.isEditing())
        QryEntradaItem.post();
    return true;
}

void TFrmNfeEntrada::btnPesquisarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Executar(QStringLiteral("ERRO_PESQUISAR_PRODUTO"), [this] {
        if (!CompraAceitaBotoesItem())
            return;
        TVinculoItemCompra vinculo(QryEntradaItem);
        if (vinculo.Vinculado()) {
            ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Pesquisa de Produto"),
                                    QStringLiteral("Produto já vinculado!"));
            return;
        }
        FUi->btnPesquisar->setEnabled(false);
        struct TReabilita
        {
            QPushButton* FBotao;
            ~TReabilita() { FBotao->setEnabled(true); }
        } reabilita{FUi->btnPesquisar};

        // The pick starts empty for every item: a fraction count of an earlier pick never stays.
        std::optional<TProdutoEscolhido> escolhido;
        {
            TFrmPesquisaProduto dialogo(this);
            dialogo.idx = 1;
            dialogo.edtPesquisa->setText(QryEntradaItem.value(QStringLiteral("CEAN")).toString().left(40));
            if (ui::presenter().execDialog(dialogo) == QDialog::Accepted && dialogo.QryProdutos.isOpen()
                && dialogo.QryProdutos.currentRow() >= 0)
                escolhido = ProdutoDoCadastro(app::dmConexao().DBConexao(),
                                              dialogo.QryProdutos.value(QStringLiteral("CODIGO")).toInt());
        }
        if (escolhido) {
            // A link is no typing: no pricing column typed before it recomputes its price.
            const TGuardaFlag vinculando(FCalculando);
            FCampoAnterior.clear();
            vinculo.Vincular(*escolhido);
        }
        vinculo.Proximo();
    });
}

bool TFrmNfeEntrada::OferecerProdutoExistente()
{
    TVinculoItemCompra vinculo(QryEntradaItem);
    const auto existente = vinculo.ProdutoExistente(app::dmConexao().DBConexao(),
                                                    QryEntrada.value(QStringLiteral("FORNECEDOR")).toInt());
    if (!existente)
        return false;
    if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                  QStringLiteral("Já existe produtos com estas informações. Deseja vinculá-lo?")))
        return false;
    {
        const TGuardaFlag vinculando(FCalculando);
        FCampoAnterior.clear();
        vinculo.Vincular(*existente);
    }
    vinculo.Proximo();
    return true;
}

void TFrmNfeEntrada::CadastrarProdutoItem()
{
    TVinculoItemCompra vinculo(QryEntradaItem);
    std::optional<masterdata::TProdutoImportado> produto;
    try {
        produto = masterdata::TFrmCadProdutos::CadastrarParaImportacao(
            vinculo.PreencherNovoProduto(app::SessaoEmpresa().DadosEmpresa().EMPRESA,
                                         QryEntrada.value(QStringLiteral("FORNECEDOR")).toInt()),
            this);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CADASTRAR_PRODUTO"), core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Error, TituloMensagem(),
                                QStringLiteral("Erro ao criar formulário de produtos: ") + core::messageOf(erro));
        return;
    }
    if (!produto)
        return;
    // As the register saved it: the fraction count the user left there comes to the item, as a
    // link at the import brings it.
    const std::optional<TProdutoEscolhido> cadastrado = ProdutoDoCadastro(app::dmConexao().DBConexao(), produto->Codigo);
    if (!cadastrado)
        return;
    {
        const TGuardaFlag vinculando(FCalculando);
        FCampoAnterior.clear();
        vinculo.Vincular(*cadastrado);
    }
    vinculo.Proximo();
}

void TFrmNfeEntrada::btnCadastrarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Executar(QStringLiteral("ERRO_CADASTRAR_PRODUTO"), [this] {
        if (!CompraAceitaBotoesItem())
            return;
        if (TVinculoItemCompra(QryEntradaItem).Vinculado()) {
            ui::presenter().message(ui::MessageIcon::Information, TituloMensagem(),
                                    QStringLiteral("Este produto já está cadastrado e vinculado."));
            return;
        }
        if (!OferecerProdutoExistente())
            CadastrarProdutoItem();
    });
}

void TFrmNfeEntrada::btnDesvincularClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Executar(QStringLiteral("ERRO_DESVINCULAR"), [this] {
        if (!CompraAceitaBotoesItem())
            return;
        if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                      QStringLiteral("Entrada NFe - Cadastro de Prduto\rTem certeza de que deseja "
                                                     "desvincular.\rO produto desta nota")))
            return;
        TVinculoItemCompra(QryEntradaItem).Desvincular();
    });
}

void TFrmNfeEntrada::btnDesvTodosClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Executar(QStringLiteral("ERRO_DESVINCULAR"), [this] {
        if (!CompraAceitaBotoesItem())
            return;
        if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                      QStringLiteral("Tem certeza de que deseja desvincular os produtos desta nota")))
            return;
        TVinculoItemCompra(QryEntradaItem).DesvincularTodos();
    });
}

void TFrmNfeEntrada::RecalcularItem(const QString& ACampo)
{
    const auto campo = CampoPrecoPorNome(ACampo);
    if (!campo || FCalculando || !QryEntradaItem.isOpen() || QryEntradaItem.currentRow() < 0)
        return;
    TGuardaFlag calculando(FCalculando);
    if (!QryEntradaItem.isEditing())
        QryEntradaItem.edit();
    TVinculoItemCompra vinculo(QryEntradaItem);
    const QVariant produto = QryEntradaItem.value(QStringLiteral("IDPRODUTO"));
    TPrecoItemCompra item =
        vinculo.Preco(produto.isNull() ? 0.0 : MargemCustoProduto(app::dmConexao().DBConexao(), produto.toInt()));
    invoices::RecalcularItem(item, *campo);
    vinculo.GravarPreco(item);
    vinculo.MarcarPrecoDigitado();
}

// ---- purchase commands ----

bool TFrmNfeEntrada::NotaBaixada()
{
    auto inteiro = [this](const char* ACampo) {
        bool ok = false;
        const int valor = QryEntrada.value(QLatin1String(ACampo)).toString().trimmed().toInt(&ok);
        return ok ? valor : 0;
    };
    try {
        return TLancamentoCompra(app::dmConexao().DBConexao())
            .SQLCheckBaixaNFe(QryEntrada.value(QStringLiteral("FORNECEDOR")).toInt(), inteiro("NOTAFISCAL"),
                              inteiro("SERIE"));
    } catch (const std::exception& erro) {
        throw core::Error(QStringLiteral("Erro ao verificar NF-e: ") + core::messageOf(erro));
    }
}

void TFrmNfeEntrada::MensagemJaBaixada(const QString& AComplemento, const QString& ATitulo)
{
    ui::presenter().message(ui::MessageIcon::Information, ATitulo,
                            QStringLiteral("Nota Fiscal de Nº: ") + QryEntrada.value(QStringLiteral("NOTAFISCAL")).toString()
                                + QStringLiteral(" já foi importada e baixada.") + AComplemento);
}

void TFrmNfeEntrada::btnGravarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (!TemCompra())
        return;
    Executar(QStringLiteral("ERRO_GRAVAR_COMPRA"), [this] {
        FUi->grdItens->commitOpenEditor();
        if (QryEntradaItem.isEditing())
            QryEntradaItem.post();
        if (NotaBaixada()) {
            MensagemJaBaixada(QString(), QStringLiteral("Nota Fiscal"));
            return;
        }
        const int compra = QryEntrada.value(QStringLiteral("CODIGO")).toInt();
        const auto naoVinculado = TLancamentoCompra(app::dmConexao().DBConexao()).Gravar(compra);
        const int linha = QryEntradaItem.currentRow();
        QryEntrada.refresh();
        QryEntradaItem.refresh();
        if (naoVinculado) {
            QryEntradaItem.locate(QStringLiteral("ID"), naoVinculado->ID);
            ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Cadastro de Produto"),
                                    QStringLiteral("Este Produto não está Vinculado ao seu cadastro!\rCódigo: ")
                                        + naoVinculado->Produto + QStringLiteral("\r") + QStringLiteral("Produto: ")
                                        + naoVinculado->Descricao);
            return;
        }
        if (linha >= 0 && linha < QryEntradaItem.rowCount())
            QryEntradaItem.setCurrentRow(linha);
        QryCtaPagar.refresh();
        QryFretePagar.refresh();
        FUi->pgLancamento->setCurrentWidget(FUi->tabFaturas);
    });
}

void TFrmNfeEntrada::AtualizarEstoque(bool AFechamento)
{
    const int compra = QryEntrada.value(QStringLiteral("CODIGO")).toInt();
    const QString nota = QryEntrada.value(QStringLiteral("NOTAFISCAL")).toString();
    TResultadoEstoqueCompra resultado = TResultadoEstoqueCompra::SemItens;
    const QString titulo = QStringLiteral("Processo em andamento...");
    const QString espera = QStringLiteral("Atualizando Estoque no casdatro so produtos");
    app::TSistemaMensagens::MsgEsperar(titulo, espera, true);
    TLancamentoCompra lancamento(app::dmConexao().DBConexao());
    try {
        resultado = lancamento.AtualizarEstoqueEntrada(
            compra, AFechamento ? TOperacaoEstoqueCompra::Fechamento : TOperacaoEstoqueCompra::Estorno,
            app::SessaoUsuario().UsuarioID(), app::SessaoUsuario().NomeUsuario(), [](int AFeitos, int ATotal) {
                // The wait window's bar, one step per item.
                app::TFrmStatus* status = app::TFrmStatus::InstanciaExistente();
                if (!status)
                    return;
                status->pgbStatus->setRange(0, ATotal);
                status->pgbStatus->setValue(AFeitos);
                status->pgbStatus->show();
                if (AFeitos == ATotal || AFeitos % 25 == 0)
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::MsgEsperar(titulo, espera, false);
        RegistrarErro(AFechamento ? QStringLiteral("ERRO_BAIXAR_COMPRA") : QStringLiteral("ERRO_ESTORNAR_COMPRA"),
                      core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("ERRO"),
                                QStringLiteral("Erro ao atualizar estoque de entrada: ") + core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("ERRO"),
                                QStringLiteral("Erro ao atualizar estoque. Operação cancelada."));
        return;
    }
    app::TSistemaMensagens::MsgEsperar(titulo, espera, false);
    switch (resultado) {
    case TResultadoEstoqueCompra::Atualizado:
        if (AFechamento) {
            ui::presenter().message(ui::MessageIcon::Information, TituloMensagem(), QStringLiteral("Compra foi baixada."));
            // The posted purchase stays in view, read-only, on the page it was posted from: "Voltar"
            // stays under the user's hand and leads to its items.
            AbrirCompra(compra);
            FUi->pgLancamento->setCurrentWidget(FUi->tabFaturas);
        } else {
            // The products keep the prices the posting gave them only where those changed since.
            ui::presenter().message(ui::MessageIcon::Information, TituloMensagem(),
                                    QStringLiteral("Compra foi estornada.")
                                        + (lancamento.PrecosMantidos().isEmpty()
                                               ? QString()
                                               : QStringLiteral("\r\nOs preços destes produtos mudaram depois da baixa "
                                                                "e ficaram como estão (confira-os no cadastro): ")
                                                     + lancamento.PrecosMantidos().join(QStringLiteral(", "))
                                                     + QLatin1Char('.')));
            AbrirCompra(compra);
        }
        break;
    case TResultadoEstoqueCompra::SemItens:
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("ATENÇÃO"),
                                QStringLiteral("Nenhum item encontrado na entrada!"));
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("ERRO"),
                                QStringLiteral("Erro ao atualizar estoque. Operação cancelada."));
        break;
    case TResultadoEstoqueCompra::JaBaixada:
        MensagemJaBaixada(QString(), QStringLiteral("Nota Fiscal"));
        break;
    case TResultadoEstoqueCompra::ItemNaoVinculado:
        if (const auto item = TLancamentoCompra(app::dmConexao().DBConexao()).ItemNaoVinculado(compra))
            ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Cadastro de Produto"),
                                    QStringLiteral("Este Produto não está Vinculado ao seu cadastro!\rCódigo: ")
                                        + item->Produto + QStringLiteral("\rProduto: ") + item->Descricao
                                        + QStringLiteral("\rA compra não foi baixada: vincule o item e grave a compra de novo."));
        AbrirCompra(compra);
        break;
    case TResultadoEstoqueCompra::CanceladaNaSefaz:
        ui::presenter().message(ui::MessageIcon::Warning, TituloMensagem(),
                                QStringLiteral("A NF-e nº ") + nota
                                    + QStringLiteral(" desta compra foi cancelada pelo fornecedor na SEFAZ: a compra "
                                                     "não entra no estoque."));
        break;
    case TResultadoEstoqueCompra::NaoBaixada:
        ui::presenter().message(ui::MessageIcon::Information, TituloMensagem(),
                                QStringLiteral("Nota Fiscal ") + nota + QStringLiteral(" não foi baixada.")
                                    + QStringLiteral("\r\n") + QStringLiteral("Não é possível fazer estorno."));
        break;
    }
}

void TFrmNfeEntrada::GravarTitulos()
{
    for (auto [grade, titulos] : {std::pair{FUi->grdFaturas, &QryCtaPagar}, std::pair{FUi->grdFrete, &QryFretePagar}}) {
        grade->commitOpenEditor();
        if (titulos->isEditing())
            titulos->post();
    }
}

bool TFrmNfeEntrada::ConfirmarSituacaoNaSefaz()
{
    const int compra = QryEntrada.value(QStringLiteral("CODIGO")).toInt();
    const QString nota = QryEntrada.value(QStringLiteral("NOTAFISCAL")).toString().trimmed();
    TSituacaoCompra situacao(app::dmConexao().DBConexao());
    const QString chave = situacao.Chave(compra);
    // A purchase typed by hand has no key to ask about.
    if (chave.size() != 44 || !FImportacao->ConsultarSefaz)
        return true;
    TConferenciaNFeFornecedor::TConsultaSefaz consulta;
    {
        const app::TEsperaSefaz aguardar(*FFiscalNFe, this, QStringLiteral("Situação da NF-e do fornecedor"));
        consulta = FImportacao->ConsultarSefaz(chave);
    }
    switch (TSituacaoCompra::Situacao(consulta)) {
    case TSituacaoNFeFornecedor::Autorizada:
        return true;
    case TSituacaoNFeFornecedor::Cancelada:
        for (const TCompraCancelada& cancelada : situacao.MarcarCancelada(chave))
            if (cancelada.Compra == compra)
                ui::presenter().message(ui::MessageIcon::Warning, TituloMensagem(), TSituacaoCompra::TextoCancelada(cancelada));
        RegistrarErro(QStringLiteral("NFE_CANCELADA_SEFAZ"), QStringLiteral("Chave ") + chave);
        return false;
    case TSituacaoNFeFornecedor::Recusada:
        ui::presenter().message(ui::MessageIcon::Warning, TituloMensagem(), TSituacaoCompra::TextoRecusada(consulta, nota));
        return false;
    case TSituacaoNFeFornecedor::SemResposta:
        return ui::presenter().question(TituloMensagem(), TSituacaoCompra::PerguntaSemResposta(consulta, nota),
                                        ui::DefaultAnswer::No);
    }
    return false;
}

void TFrmNfeEntrada::btnConfirmarCompraClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (!TemCompra())
        return;
    Executar(QStringLiteral("ERRO_BAIXAR_COMPRA"), [this] {
        GravarTitulos();
        if (NotaBaixada()) {
            MensagemJaBaixada(QString(), QStringLiteral("Nota Fiscal"));
            return;
        }
        if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                      QStringLiteral("Baixar Nfe de Entrada\rConfirma o a baixa da compra?")))
            return;
        if (!ConfirmarSituacaoNaSefaz())
            return;
        AtualizarEstoque(true);
    });
}

void TFrmNfeEntrada::btnEstornarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    if (!TemCompra())
        return;
    Executar(QStringLiteral("ERRO_ESTORNAR_COMPRA"), [this] {
        if (!NotaBaixada()) {
            ui::presenter().message(ui::MessageIcon::Information, TituloMensagem(),
                                    QStringLiteral("Nota Fiscal ") + QryEntrada.value(QStringLiteral("NOTAFISCAL")).toString()
                                        + QStringLiteral(" não foi baixada.") + QStringLiteral("\r\n")
                                        + QStringLiteral("Não é possível fazer estorno."));
            return;
        }
        if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                      QStringLiteral("Compra | Entrada\rConfirma o estorno da compra?")))
            return;
        AtualizarEstoque(false);
    });
}

void TFrmNfeEntrada::btnExcluirClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    if (!TemCompra())
        return;
    Executar(QStringLiteral("ERRO_EXCLUIR_COMPRA"), [this] {
        const QString baixada = QStringLiteral("\r") + QStringLiteral("Não e possível Excluir este Registro.");
        if (NotaBaixada()) {
            MensagemJaBaixada(baixada, QStringLiteral("Excluir Registro"));
            return;
        }
        if (!ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Compra | Entrada\rExcluir este registro?")))
            return;
        try {
            const int compra = QryEntrada.value(QStringLiteral("CODIGO")).toInt();
            if (TLancamentoCompra(app::dmConexao().DBConexao()).Excluir(compra) == TResultadoExclusaoCompra::Baixada) {
                MensagemJaBaixada(baixada, QStringLiteral("Excluir Registro"));
                return;
            }
        } catch (const std::exception& erro) {
            RegistrarErro(QStringLiteral("ERRO_EXCLUIR_COMPRA"), core::messageOf(erro));
            ui::presenter().message(ui::MessageIcon::Information, TituloMensagem(),
                                    QStringLiteral("Erro ao excluir: ") + core::messageOf(erro));
            return;
        }
        AbrirConsultas(false);
        AbrirConsultas(true);
    });
}

} // namespace tolv::invoices
