#include "invoices/entrada/FrmNfeEntrada.h"

#include "ui_FrmNfeEntrada.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Presenter.h"

#include <QDate>
#include <QPushButton>

namespace tolv::invoices {

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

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
    FTipoFormulario = app::TTipoFormulario::tfConsulta;
    FImportacao = std::make_unique<TImportacaoCompraXML>(app::dmConexao().DBConexao(), *FFiscalNFe);
    FImportacao->OnLog = [this](const QString& ALinha) { FUi->mmLog->appendPlainText(ALinha); };

    db::Transaction& transacao = app::dmConexao().FDTransacao();
    for (ui::DataSet* q : {&QryEntrada, &QryEntradaItem, &QryCtaPagar, &QryFretePagar, &QryConsultaEntrada})
        q->setTransaction(transacao);
    QryEntrada.setSql(QStringLiteral("SELECT * FROM COMPRAS WHERE CODIGO = :IDCOMPRA"));
    QryEntradaItem.setSql(QStringLiteral("SELECT * FROM COMPRAS_ITENS WHERE CODIGO = :IDCOMPRA ORDER BY ID"));
    QryCtaPagar.setSql(QStringLiteral("SELECT * FROM FIN_CTAPAGAR WHERE FORNECEDOR = :IDFORNECEDOR AND IDCOMPRA = :IDCOMPRA "
                                      "AND ORIGEM = 'COMPRA' ORDER BY CODIGO"));
    QryFretePagar.setSql(QStringLiteral("SELECT * FROM FIN_CTAPAGAR WHERE FORNECEDOR = :IDFORNECEDOR AND IDCOMPRA = :IDCOMPRA "
                                        "AND ORIGEM = 'FRETE' ORDER BY CODIGO"));
    QryConsultaEntrada.setSql(QStringLiteral("SELECT * FROM VIEW_COMPRAS WHERE EMPRESA = :EMPRESA AND DATA_ENTRADA >= "
                                             ":DataInicio AND DATA_ENTRADA <= :DataFim ORDER BY CODIGO"));

    FUi->grdConsulta->setColumns(QryConsultaEntrada, {{"BAIXADO", "Baixado"},
                                                      {"CODIGO", "Código"},
                                                      {"DATA_ENTRADA", "Data Lanç."},
                                                      {"NOTAFISCAL", "Nº NFe"},
                                                      {"DATA", "Data Nota"},
                                                      {"FORNECEDOR_NOME", "Fornecedor"},
                                                      {"CHAVE_NFE", "Chave de Acesso"},
                                                      {"VLR_TOTAL", "Vl. Compra"}});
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
    for (ui::DataGrid* grade : {FUi->grdConsulta, FUi->grdItens, FUi->grdFaturas, FUi->grdFrete})
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);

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
    connect(FUi->btnLancar, &QPushButton::clicked, this, &TFrmNfeEntrada::btnLancarClick);
    connect(FUi->btnConsulta, &QPushButton::clicked, this, &TFrmNfeEntrada::btnConsultaClick);
    connect(FUi->btnSair, &QPushButton::clicked, this, &TFrmNfeEntrada::Sair);
    connect(FUi->grdConsulta, &ui::DataGrid::rowActivated, this, &TFrmNfeEntrada::btnVisualizarClick);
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
        ui::presenter().message(ui::MessageIcon::Error, QString(), core::messageOf(erro));
    }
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
    // The SEFAZ answers and the NSU reset are for the administrator only.
    const bool administrador = app::SessaoUsuario().EhAdministrador();
    FUi->pgRespostas->setVisible(administrador);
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
        const bool baixada = QryConsultaEntrada.value(QStringLiteral("BAIXADO")).toString() == QLatin1String("SIM");
        AbrirCompra(QryConsultaEntrada.value(QStringLiteral("CODIGO")).toInt());
        FUi->grdItens->setSelectionBehavior(baixada ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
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

} // namespace tolv::invoices
