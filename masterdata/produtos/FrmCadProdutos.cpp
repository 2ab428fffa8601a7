/*
 * Edits the products of the session's company and keeps prices, tax reform columns, photo and
 * barcode in step with the record. The constructor swaps the layout's placeholders for controls
 * bound to QryCadastro, the shared state that the handlers read and write; the GTIN box stays
 * outside it and is synchronised by hand. PostarRegistro writes product and barcode in one
 * transaction and reopens the record with the typed values if that fails. In import mode the same
 * form runs as a modal dialog: PrepararImportacao fills a new record, btnImpConfirmarClick checks
 * and posts it, and CadastrarParaImportacao returns the outcome.
 */
#include "masterdata/produtos/FrmCadProdutos.h"
#include "ui_FrmCadProdutos.h"

#include <cmath>

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/EstoqueController.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/produtos/BuscasProduto.h"
#include "masterdata/produtos/CalculadoraPrecos.h"
#include "masterdata/produtos/FrmCadGrupos.h"
#include "masterdata/produtos/ServicoProduto.h"
#include "platform/core/Errors.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Presenter.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTime>
#include <QToolButton>

namespace tolv::masterdata {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Puts a bound control in the place the layout file keeps for it, under the same name; labels
// whose buddy was the placeholder point to the control's edit.
template <typename T>
T* trocar(QWidget* marcador, T* controle, QWidget* foco = nullptr)
{
    // Name, tooltip and size limits are set in the layout file on the placeholder, so they have to
    // be copied while it still exists.
    controle->setObjectName(marcador->objectName());
    controle->setToolTip(marcador->toolTip());
    controle->setMinimumSize(marcador->minimumSize());
    controle->setMaximumSize(marcador->maximumSize());
    QWidget* pai = marcador->parentWidget();
    // QLayout::replaceWidget returns the old layout item and leaves its ownership to the caller,
    // hence the delete; the placeholder widget itself survives until the end of the function. The
    // layout also gives the new control its parent, which the callers leave out when they create
    // it.
    if (QLayout* layout = pai->layout())
        delete layout->replaceWidget(marcador, controle);
    const auto rotulos = pai->findChildren<QLabel*>();
    // A label whose buddy is destroyed loses its keyboard shortcut target. The foco argument is
    // for composite controls: TIDBEditDialog passes its inner edit, because that is the widget
    // that must receive the focus.
    for (QLabel* rotulo : rotulos)
        if (rotulo->buddy() == marcador)
            rotulo->setBuddy(foco ? foco : controle);
    // From here on the FUi pointer to this placeholder dangles. Code that runs after the swap must
    // use the returned control or the form's own member, for instance EditDescricao and not
    // FUi->EditDescricao.
    delete marcador;
    return controle;
}

QString mensagemDe(const std::exception& erro)
{
    return QString::fromUtf8(erro.what());
}

db::Transaction& transacao()
{
    return app::dmConexao().FDTransacao();
}

// The price fields in the order of the chain, and the edit of each.
const QString& colunaDoPreco(TCampoPreco campo)
{
    // The enum value is the index, so this list must keep the declared order of TCampoPreco;
    // moving an entry in one of them alone would send a price to another column. The array is
    // static, which is what allows a reference to be returned.
    static const QString colunas[] = {QStringLiteral("PRC_COMPRAS"), QStringLiteral("MG_CUSTO"), QStringLiteral("PRC_CUSTO"),
                                      QStringLiteral("MG_LUCRO"), QStringLiteral("PRC_VENDA")};
    return colunas[int(campo)];
}

} // namespace

TFrmCadProdutos::TFrmCadProdutos(QWidget* parent) : TfrmBaseCadastro(parent), FUi(std::make_unique<Ui::FrmCadProdutos>())
{
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    resize(1180, 680);
    // The left join keeps products that have no barcode row in the list, with COD_BARRAS null. The
    // search text is matched against description, reference and barcode alike. CASAS_QTD is
    // computed here for the ESTOQUESALDO field below, and :EMPRESA is supplied by
    // ParametrosPesquisa.
    QryCadastro.setSql(QStringLiteral(
        "SELECT PRO.*, CB.COD_BARRAS, ") + SqlCasasQuantidade(QStringLiteral("PRO")) + QStringLiteral(" AS CASAS_QTD FROM CAD_PRODUTOS PRO "
        "LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO "
        "WHERE PRO.EMPRESA = :EMPRESA AND ((UPPER(PRO.DESCRICAO) LIKE UPPER(:PROCURAR)) "
        "OR (UPPER(PRO.REFERENCIA) LIKE UPPER(:PROCURAR)) OR (UPPER(CB.COD_BARRAS) LIKE UPPER(:PROCURAR))) /*where*/"));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Código")).setReadOnly();
    QryCadastro.field(QStringLiteral("REFERENCIA")).setLabel(QStringLiteral("Referência"));
    // This column comes from the joined barcode table, not from CAD_PRODUTOS, so it is display
    // only. Barcodes are typed in EditGTIN and written by PostarRegistro.
    QryCadastro.field(QStringLiteral("COD_BARRAS")).setLabel(QStringLiteral("Cód. Barras")).setReadOnly();
    QryCadastro.field(QStringLiteral("DESCRICAO")).setLabel(QStringLiteral("Descrição"));
    QryCadastro.field(QStringLiteral("PRC_VENDA")).setLabel(QStringLiteral("Preço Venda")).setFormat(ui::DisplayFormat::Money);
    // The balance belongs to the stock movements: shown with the product's decimals, never written
    // by the register.
    QryCadastro.field(QStringLiteral("ESTOQUESALDO")).setLabel(QStringLiteral("Estoque")).setReadOnly()
        .setDecimalsField(QStringLiteral("CASAS_QTD"));
    QryCadastro.field(QStringLiteral("LOCAL_ESTOQUE")).setLabel(QStringLiteral("Localização"));
    JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("REFERENCIA"), QStringLiteral("COD_BARRAS"),
                                        QStringLiteral("DESCRICAO"), QStringLiteral("PRC_VENDA"),
                                        QStringLiteral("ESTOQUESALDO"), QStringLiteral("LOCAL_ESTOQUE")});

    // The order is fixed: setupUi creates the placeholders that the two Montar methods replace,
    // and the connections further down use members those methods assign.
    FUi->setupUi(AreaCadastro());
    MontarCampos();
    MontarBuscas();

    // The calculator reaches the prices through these two callbacks, so a result lands in the
    // record and the bound edits show it. A null price reads as 0. On the way back the sale price
    // alone is rounded: 10.126 is stored as 10.13, while margins and the other prices are stored
    // as computed.
    FCalculadora = std::make_unique<TCalculadoraPrecos>(
        [this](TCampoPreco c) { return QryCadastro.value(colunaDoPreco(c)).toDouble(); },
        [this](TCampoPreco c, double v) {
            // The sale price is money the screens show and the sales bill: two decimals.
            if (c == TCampoPreco::PrcVenda)
                v = TCalculadoraPrecos::QuatroCasas(v).rounded(2).toDouble();
            QryCadastro.setValue(colunaDoPreco(c), v);
        });

    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] {
        if (QryCadastro.isEditing())
            NovoRegistro();
    });
    // The bound controls set their own read-only state whenever the record changes; the reform
    // controls then follow the customisation box again.
    connect(&QryCadastro, &ui::DataSet::stateChanged, this, [this] { AtualizarEstadoControles(); });
    connect(&QryCadastro, &ui::DataSet::rowChanged, this, [this] { HabilitarCamposReforma(chkPersonalizarReforma->isChecked()); });
    connect(&QryCadastro, &ui::DataSet::currentChanged, this, [this] { HabilitarCamposReforma(chkPersonalizarReforma->isChecked()); });
    connect(FUi->btnImpConfirmar, &QPushButton::clicked, this, [this] { btnImpConfirmarClick(); });
    connect(FUi->btnImpCancelar, &QPushButton::clicked, this, [this] { btnImpCancelarClick(); });
    connect(SpeedButton1, &QAbstractButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QAbstractButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton6, &QAbstractButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton7, &QAbstractButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(chkPersonalizarReforma, &QCheckBox::clicked, this, [this](bool marcado) { chkPersonalizarReformaClick(marcado); });
    // The import buttons stay hidden until PrepararImportacao shows them and hides the base
    // register's save and cancel.
    FUi->pnBotoesImportar->hide();
    FUi->PageControl->setCurrentWidget(FUi->tabTributacao);
    HabilitarCamposReforma(false);
}

// Defined here because destroying the unique_ptr members needs the complete types, and
// ui_FrmCadProdutos.h is included in this source.
TFrmCadProdutos::~TFrmCadProdutos() = default;

void TFrmCadProdutos::MontarCampos()
{
    auto& q = QryCadastro;
    // Each of these helpers builds a control bound to one column and swaps it in for a
    // placeholder, so a new field needs one placeholder in the layout file and one call below.
    auto texto = [&q](QWidget* marcador, const char* coluna) {
        return trocar(marcador, new ui::DbEdit(q, QString::fromLatin1(coluna)));
    };
    auto numero = [&q](QWidget* marcador, const char* coluna, int casas = 2) {
        return trocar(marcador, new ui::DbNumberEdit(q, QString::fromLatin1(coluna), nullptr, casas));
    };
    // Returned as the base type DbNumberEdit, so money and margin edits can be handled alike;
    // SairDoPreco relies on this in its cast.
    auto dinheiro = [&q](QWidget* marcador, const char* coluna) -> ui::DbNumberEdit* {
        return trocar(marcador, new ui::DbMoneyEdit(q, QString::fromLatin1(coluna)));
    };
    // The caption is read while the arguments are evaluated, before trocar runs and deletes the
    // placeholder it comes from.
    auto marca = [&q](QCheckBox* marcador, const char* coluna) {
        return trocar(marcador, new ui::DbCheckBox(q, QString::fromLatin1(coluna), marcador->text()));
    };
    auto lista = [&q](QWidget* marcador, const char* coluna, const QString& sql, const QString& chave,
                      const QString& textoLista) {
        auto* combo = trocar(marcador, new ui::DbComboBox(q, QString::fromLatin1(coluna)));
        // chave names the column whose value is stored in the product, textoLista the one the user
        // reads in the list.
        combo->setLookup(transacao(), sql, chave, textoLista);
        // The lists hold long official texts: the box keeps its place in the layout and shows them whole
        // in its drop-down.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(24);
        combo->view()->setMinimumWidth(600);
        return combo;
    };

    EditCodigo = texto(FUi->EditCodigo, "CODIGO");
    EditData = trocar(FUi->EditData, new ui::DbDateEdit(q, QStringLiteral("DATA")));
    EditCodigoProp = texto(FUi->EditCodigoProp, "REFERENCIA");
    EditUnidade = texto(FUi->EditUnidade, "UNIDADE");
    EditGTIN = FUi->EditGTIN;
    chkAtivo = marca(FUi->chkAtivo, "ATIVO");
    chkBalanca = marca(FUi->chkBalanca, "BALANCA");
    EditDescricao = texto(FUi->EditDescricao, "DESCRICAO");
    SpeedButton1 = FUi->SpeedButton1;
    SpeedButton2 = FUi->SpeedButton2;
    SpeedButton6 = FUi->SpeedButton6;
    SpeedButton7 = FUi->SpeedButton7;

    EditPrcCompra = dinheiro(FUi->EditPrcCompra, "PRC_COMPRAS");
    // Margins take four decimals where the helper's default is two: a margin is often the result
    // of a division between two prices, and two decimals would show it too coarsely.
    EditMgCusto = numero(FUi->EditMgCusto, "MG_CUSTO", 4);
    EditPrecCusto = dinheiro(FUi->EditPrecCusto, "PRC_CUSTO");
    EditMgLucro = numero(FUi->EditMgLucro, "MG_LUCRO", 4);
    EditPrecVenda = dinheiro(FUi->EditPrecVenda, "PRC_VENDA");
    // Leaving one of these five edits is what starts the price calculation: the filter sends the
    // FocusOut to SairDoPreco. A price edit left out of this list would still save its value but
    // would not update the others.
    for (QWidget* preco : {static_cast<QWidget*>(EditPrcCompra), static_cast<QWidget*>(EditMgCusto),
                           static_cast<QWidget*>(EditPrecCusto), static_cast<QWidget*>(EditMgLucro),
                           static_cast<QWidget*>(EditPrecVenda)})
        preco->installEventFilter(this);

    texto(FUi->EditLocalEstoque, "LOCAL_ESTOQUE");
    EditEstoqueMinimo = numero(FUi->EditEstoqueMinimo, "ESTOQUEMINIMO", 3);
    EditEstoqueMaximo = numero(FUi->EditEstoqueMaximo, "ESTOQUEMAXIMO", 3);
    EditEstoqueAtual = numero(FUi->EditEstoqueAtual, "ESTOQUESALDO", 3);
    // Keeps the tab order and the mouse from putting the cursor here. AtualizarEstadoControles
    // adds the read-only state, and repeats it after state changes because the bound control sets
    // its own.
    EditEstoqueAtual->setFocusPolicy(Qt::NoFocus);
    EditEstoqueAtual->setToolTip(QStringLiteral("O saldo muda pelas movimentações de estoque."));
    imgFoto = FUi->imgFoto;

    // Builds the query of a code list whose text joins code and name: ID 41 with NOME ABC reads
    // "41 | ABC". Without a filter the second marker becomes empty text and every row of the table
    // is listed.
    const auto codigos = [](const QString& tabela, const QString& filtro = QString()) {
        return QStringLiteral("SELECT ID, ID || ' | ' || NOME AS TEXTO FROM %1 %2 ORDER BY ID").arg(tabela, filtro);
    };
    const QString id = QStringLiteral("ID"), txt = QStringLiteral("TEXTO");
    lista(FUi->cbOrigem, "ID_CST_ORIGEM", codigos(QStringLiteral("CAD_CST_ORIGEM")), id, txt);
    lista(FUi->cbCstIcms, "ID_CST_ICMS", codigos(QStringLiteral("CAD_CST_ICMS")), id, txt);
    lista(FUi->cbCsosnIcms, "ID_CSOSN_ICMS", codigos(QStringLiteral("CAD_CSOSN_ICMS")), id, txt);
    // In the official tables the IPI codes from 50 up, and the PIS and COFINS codes up to 49, are
    // those of outgoing operations, so the lists offer what applies to selling the product.
    lista(FUi->cbCstIpi, "ID_CST_IPI", codigos(QStringLiteral("CAD_CST_IPI"), QStringLiteral("WHERE ID > 49")), id, txt);
    lista(FUi->cbCstPis, "ID_CST_PIS", codigos(QStringLiteral("CAD_CST_PIS"), QStringLiteral("WHERE ID <= 49")), id, txt);
    lista(FUi->cbCstCofins, "ID_CST_COFINS", codigos(QStringLiteral("CAD_CST_COFINS"), QStringLiteral("WHERE ID <= 49")), id, txt);

    numero(FUi->EditAliqIcms, "ALIQ_ICMS");
    numero(FUi->EditAliqIcmsFcp, "ALIQ_ICMS_FCP");
    numero(FUi->EditAliqIcms1, "ALIQ_ICMS1");
    numero(FUi->EditRedBcIcms, "REDBC_ICMS");
    numero(FUi->EditAliqIpi, "ALIQ_IPI");
    numero(FUi->EditAliqPis, "ALIQ_PIS");
    numero(FUi->EditAliqCofins, "ALIQ_COFINS");

    chkPersonalizarReforma = marca(FUi->chkPersonalizarReforma, "REFORMA_PERSONALIZADA");
    lblConfigReforma = FUi->lblConfigReforma;
    cbCstIbsCbs = lista(FUi->cbCstIbsCbs, "CUSTOM_ID_CST_IBS_CBS",
                        QStringLiteral("SELECT ID, CCLASSTRIB || ' - ' || DESCRICAO_CCLASSTRIB AS TEXTO FROM CAD_CST_IBS_CBS "
                                       "WHERE ATIVO = 'SIM' ORDER BY ID"),
                        id, txt);
    // Collected in one list so that HabilitarCamposReforma can lock and unlock the four rates
    // together. A rate added to the form must join this list to follow the customisation box.
    EditsAliquotaReforma = {numero(FUi->EditAliqIbsUf, "CUSTOM_ALIQ_IBS_UF", 4),
                            numero(FUi->EditAliqIbsMun, "CUSTOM_ALIQ_IBS_MUN", 4),
                            numero(FUi->EditAliqCbs, "CUSTOM_ALIQ_CBS", 4), numero(FUi->EditAliqIs, "CUSTOM_ALIQ_IS", 4)};
    EditCClassTrib = texto(FUi->EditCClassTrib, "CUSTOM_CCLASS_TRIB");
    // The classification code is filled in by AplicarConfiguracaoReforma together with the CST, so
    // the edit stays bound but out of sight.
    EditCClassTrib->hide();
}

void TFrmCadProdutos::MontarBuscas()
{
    // Only the code box is swapped for a bound lookup. The description edits next to it are
    // neither bound nor replaced, so their FUi pointers remain valid and AtualizarDescricoes can
    // go on using them.
    auto busca = [this](QLineEdit* marcador, const char* coluna) {
        auto* edit = new TIDBEditDialog(QryCadastro, QString::fromLatin1(coluna));
        trocar(marcador, edit, edit->Edit());
        return edit;
    };
    IDBEditDialog1 = busca(FUi->IDBEditDialog1, "GRUPO");
    ConfigurarBuscaGrupo(*IDBEditDialog1, FUi->EditGrupoDescricao);
    IDBEditDialog2 = busca(FUi->IDBEditDialog2, "SUBGRUPO");
    ConfigurarBuscaSubGrupo(*IDBEditDialog2, FUi->EditSubGrupoDescricao);
    IDBEditDialog3 = busca(FUi->IDBEditDialog3, "ID_NCM");
    ConfigurarBuscaNcm(*IDBEditDialog3, FUi->EditNcmDescricao);
    // The NCM decides the tax reform values, so both ways of changing it must end in
    // IDBEditDialog3Exit: typing and leaving the box goes through eventFilter, and the lookup
    // button goes through OnClickBtn.
    IDBEditDialog3->Edit()->installEventFilter(this);
    IDBEditDialog3->OnClickBtn = [this](QObject*) { IDBEditDialog3Exit(); };
    IDBEditDialog4 = busca(FUi->IDBEditDialog4, "ID_CEST");
    ConfigurarBuscaCest(*IDBEditDialog4, FUi->EditCestDescricao);
    IDBEditDialog5 = busca(FUi->IDBEditDialog5, "CFOP_DENTRO_ESTADO");
    ConfigurarBuscaCfopSaida(*IDBEditDialog5, FUi->EditCfopDentroDescricao);
    IDBEditDialog6 = busca(FUi->IDBEditDialog6, "CFOP_FORA_ESTADO");
    ConfigurarBuscaCfopSaida(*IDBEditDialog6, FUi->EditCfopForaDescricao);
    // The out-of-state sale to a buyer who pays no ICMS (6107, 6108...): without one, the item takes
    // the non-contributor's counterpart of the CFOP above.
    IDBEditDialog7 = busca(FUi->IDBEditDialog7, "CFOP_FORA_NAO_CONT");
    ConfigurarBuscaCfopSaida(*IDBEditDialog7, FUi->EditCfopForaNaoContribuinteDescricao);
    for (TIDBEditDialog* edit :
         {IDBEditDialog1, IDBEditDialog2, IDBEditDialog3, IDBEditDialog4, IDBEditDialog5, IDBEditDialog6, IDBEditDialog7})
        edit->setMaximumWidth(160);
}

void TFrmCadProdutos::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_PRODUTOS");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("DESCRICAO");
    FCampoStatus = QStringLiteral("ATIVO");
}

QVariantMap TFrmCadProdutos::ParametrosPesquisa() const
{
    // Fills the :EMPRESA parameter of the list SQL, which limits the search to products of the
    // company in the session.
    return {{QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA}};
}

bool TFrmCadProdutos::Editando() const
{
    return QryCadastro.isEditing();
}

// ---- new record, edit, cancel ----

void TFrmCadProdutos::NovoRegistro()
{
    auto& q = QryCadastro;
    // The record carries the session's company, the same value the search filters by; with another
    // one the saved product would not show up in this list.
    q.setValue(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    q.setValue(QStringLiteral("DATA"), QDate::currentDate());
    q.setValue(QStringLiteral("HORAS"), QTime::currentTime());
    // Flags in this table are the texts SIM and NAO, not booleans or numbers, and the check boxes
    // and queries here work with those texts.
    const std::pair<const char*, const char*> textos[] = {
        {"UNIDADE", "UN"}, {"BALANCA", "NAO"}, {"ATIVO", "SIM"}, {"PROMOCAO", "NAO"}, {"TIPO", "PRODUTO"}, {"ETQ", "SIM"},
        {"CONTROLA_ESTOQUE", "SIM"}, {"PERMITE_ESTOQUE_NEGATIVO", "SIM"}, {"REFORMA_PERSONALIZADA", "NAO"}};
    for (const auto& [coluna, valor] : textos)
        q.setValue(QString::fromLatin1(coluna), QString::fromLatin1(valor));
    q.setValue(QStringLiteral("QTD_FRACAO"), 1);
    q.setValue(QStringLiteral("ID_CST_ORIGEM"), 0);
    // These columns start at zero, not null, so the price calculation and the number boxes have a
    // value to start from in a new product.
    for (const char* coluna : {"PRC_CUSTO", "PRC_VENDA", "MG_LUCRO", "ESTOQUEMINIMO", "ESTOQUEMAXIMO", "ESTOQUESALDO",
                               "ALIQ_ICMS", "ALIQ_IPI", "ALIQ_PIS", "ALIQ_COFINS", "PERC_FRETE", "PESO", "PESO_LIQUIDO",
                               "PROMOCAODESCONTO", "MG_CUSTO", "PRC_COMPRAS", "ALIQ_ICMS_FCP", "CUSTOM_ALIQ_IBS_UF",
                               "CUSTOM_ALIQ_IBS_MUN", "CUSTOM_ALIQ_CBS", "CUSTOM_ALIQ_IS"})
        q.setValue(QString::fromLatin1(coluna), 0);
}

// A hook shared by all instances of the form. It takes the product's code and is empty until some
// other part of the program assigns it.
std::function<void(int)> TFrmCadProdutos::HistoricoProduto;

void TFrmCadProdutos::btnHistoricoClick()
{
    // The product history needs the hook, an open list with a row in it and permission to view. If
    // one of these is lacking, the click is left to the base register's own handler.
    if (!HistoricoProduto || !QryCadastro.isOpen() || QryCadastro.isEmpty() || !PodeVisualizar()) {
        app::TfrmBaseCadastro::btnHistoricoClick();
        return;
    }
    try {
        HistoricoProduto(QryCadastro.value(QStringLiteral("CODIGO")).toInt());
    } catch (const std::exception& erro) {
        ExibirMensagem(QStringLiteral("Erro ao acessar histórico: ") + core::messageOf(erro), QStringLiteral("ERRO"));
    }
}

void TFrmCadProdutos::ExecutarNovo()
{
    TfrmBaseCadastro::ExecutarNovo();
    // The base decides whether a new record is opened. If the form did not reach the insertion
    // state, the barcode fields and the GTIN box must keep what belongs to the current product.
    if (FEstadoAtual != app::TEstadoFormulario::efInclusao)
        return;
    // An id of 0 and an empty text stand for a product with no barcode row. Left over from a
    // product edited earlier, the old text would come back into the GTIN box when the new record
    // is cancelled.
    FIdCodigoBarras = 0;
    FCodigoBarrasGravado.clear();
    EditGTIN->clear();
    // By now the record is already open. A failure to generate the reference or clear the photo is
    // logged and shown, but the user stays in the new record and can go on typing.
    try {
        GerarReferencia();
        CarregarFoto();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_EXECUTAR_NOVO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao iniciar novo registro: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
    lblConfigReforma->clear();
    AtualizarDescricoes();
    FUi->PageControl->setCurrentWidget(FUi->tabTributacao);
    EditDescricao->setFocus();
}

void TFrmCadProdutos::ExecutarEditar()
{
    // The photo is loaded in a try block of its own, so a picture that cannot be read is logged
    // and does not stop the product from being edited.
    try {
        CarregarFoto();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_FOTO"), mensagemDe(erro));
    }
    TfrmBaseCadastro::ExecutarEditar();
    if (FEstadoAtual != app::TEstadoFormulario::efEdicao)
        return;
    try {
        // The id and text of the stored barcode row are kept for the whole edit: PostarRegistro
        // hands them to GravarCodigoBarras beside the typed code, and ExecutarCancelar puts the
        // text back in the box.
        const TCodigoBarrasProduto linha = TServicoProduto(transacao()).CodigoBarras(FCodigoAtual);
        FIdCodigoBarras = linha.Id;
        FCodigoBarrasGravado = linha.CodBarras;
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CODIGO_BARRAS"), mensagemDe(erro));
        FIdCodigoBarras = 0;
        FCodigoBarrasGravado.clear();
    }
    EditGTIN->setText(FCodigoBarrasGravado);
    AtualizarDescricoes();
    MostrarRotuloReforma(ReformaDoNcm());
    HabilitarCamposReforma(chkPersonalizarReforma->isChecked());
    FUi->PageControl->setCurrentWidget(FUi->tabTributacao);
}

void TFrmCadProdutos::ExecutarCancelar()
{
    // The barcode typed is dropped with the record.
    const QString digitado = EditGTIN->text();
    // EditGTIN is a plain edit outside the dataset, so cancelling the record does not restore it.
    // It is set back by hand, and the typed text is kept aside in case the record is still being
    // edited after the base call.
    EditGTIN->setText(FCodigoBarrasGravado);
    TfrmBaseCadastro::ExecutarCancelar();
    if (QryCadastro.isEditing())
        EditGTIN->setText(digitado); // the user chose to go on editing
}

void TFrmCadProdutos::AtualizarEstadoControles()
{
    const bool editando = Editando();
    // The GTIN box is not bound to the dataset, so nothing else makes it follow the record's
    // state; without this line it could be typed in while no record is open.
    EditGTIN->setReadOnly(!editando);
    EditEstoqueAtual->setReadOnly(true);
    HabilitarCamposReforma(chkPersonalizarReforma->isChecked());
}

// ---- reference, barcode, checks ----

void TFrmCadProdutos::GerarReferencia()
{
    // setValue needs an open record, so outside insertion and editing no reference is generated.
    if (!Editando())
        return;
    QryCadastro.setValue(QStringLiteral("REFERENCIA"),
                         TServicoProduto(transacao()).GerarReferencia(app::SessaoEmpresa().DadosEmpresa().EMPRESA));
}

bool TFrmCadProdutos::VerificarReferenciaDuplicada()
{
    const QString referencia = QryCadastro.value(QStringLiteral("REFERENCIA")).toString().trimmed();
    if (referencia.isEmpty())
        return true;
    try {
        // The record's own code goes along with the reference, so that a product saved again with
        // its reference unchanged is not taken for a duplicate of itself.
        const auto outro = TServicoProduto(transacao()).ReferenciaEmUso(referencia, QryCadastro.value(QStringLiteral("CODIGO")).toInt());
        if (!outro)
            return true;
        ExibirMensagem(QStringLiteral("REFERÊNCIA já cadastrada!%1%1Código: %2%1Descrição: %3")
                           .arg(CRLF, QString::number(outro->Codigo), outro->Descricao),
                       QStringLiteral("INFORMACAO"));
        // The clashing reference is emptied and its edit focused, so the user has to give another
        // one and the same value cannot simply be submitted again.
        QryCadastro.setValue(QStringLiteral("REFERENCIA"), QVariant());
        EditCodigoProp->setFocus();
        return false;
    } catch (const std::exception& erro) {
        ExibirMensagem(QStringLiteral("Erro ao verificar referência: ") + mensagemDe(erro), QStringLiteral("ERRO"));
        return true;
    }
}

bool TFrmCadProdutos::VerificarCodigoBarrasDuplicado()
{
    // The codes the save writes: the product's main one and, typed in "GTIN", the barcode table's.
    // Products without a GTIN all read "SEM GTIN": that is no duplicate.
    const auto conferir = [](const QString& ACodigoBarra) {
        return !ACodigoBarra.isEmpty() && ACodigoBarra.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) != 0;
    };
    const QString principal = QryCadastro.value(QStringLiteral("CODIGO_BARRA")).toString().trimmed();
    // In import mode the GTIN box has already been copied to CODIGO_BARRA by btnImpConfirmarClick,
    // so it is checked as the main code and left out here.
    const QString gtin = FModoImportacao ? QString() : EditGTIN->text().trimmed();
    try {
        const TServicoProduto servico(transacao());
        const int codigo = QryCadastro.value(QStringLiteral("CODIGO")).toInt();
        std::optional<TProdutoEncontrado> outro;
        bool doGTIN = false;
        if (conferir(principal))
            outro = servico.CodigoBarraEmUso(principal, codigo);
        // The second lookup runs only if the first found nothing and the two codes differ: with
        // 123 in both, 123 is searched once. doGTIN remembers which code clashed, because the
        // clean-up below depends on it.
        if (!outro && gtin != principal && conferir(gtin)) {
            outro = servico.CodigoBarraEmUso(gtin, codigo);
            doGTIN = true;
        }
        if (!outro)
            return true;
        ExibirMensagem(QStringLiteral("CÓDIGO DE BARRAS já cadastrado!%1%1Código: %2%1Descrição: %3")
                           .arg(CRLF, QString::number(outro->Codigo), outro->Descricao),
                       QStringLiteral("AVISO"));
        // Import mode's main code is the "GTIN" box's: the box is cleared with it.
        if (doGTIN || FModoImportacao) {
            EditGTIN->clear();
            EditGTIN->setFocus();
        }
        // Three outcomes: a clash of the GTIN empties just the box, a clash of the main code
        // empties just the field, and in import mode, where both hold the same code, both are
        // emptied.
        if (!doGTIN)
            QryCadastro.setValue(QStringLiteral("CODIGO_BARRA"), QVariant());
        return false;
    } catch (const std::exception& erro) {
        ExibirMensagem(QStringLiteral("Erro ao verificar código de barras: ") + mensagemDe(erro), QStringLiteral("ERRO"));
        return true;
    }
}

bool TFrmCadProdutos::ValidarCampos()
{
    // The two duplicate checks show their own message and clear their field, so they return
    // directly. The other checks put a text in falha, and each later one runs only while falha is
    // empty, so the user sees one message at a time: the first that failed.
    if (!VerificarReferenciaDuplicada())
        return false;
    // Hands the column values to the service's static checks, which then need no access to the
    // form or its dataset.
    const auto valor = [this](const QString& coluna) { return QryCadastro.value(coluna); };
    QString falha = TServicoProduto::ValidarCamposBasicos(valor);
    // Typed codes only: import mode keeps what the supplier's document brought (the documents
    // write "SEM GTIN" for a code that is no GTIN).
    if (falha.isEmpty() && !FModoImportacao)
        falha = TServicoProduto::ValidarCodigoBarras(QryCadastro.value(QStringLiteral("CODIGO_BARRA")).toString(),
                                                     QStringLiteral("CÓDIGO DE BARRAS"));
    if (falha.isEmpty() && !FModoImportacao)
        falha = TServicoProduto::ValidarCodigoBarras(EditGTIN->text(), QStringLiteral("GTIN"));
    if (falha.isEmpty() && !VerificarCodigoBarrasDuplicado())
        return false;
    if (falha.isEmpty())
        falha = TServicoProduto::ValidarNcm(valor);
    // An NCM typed here must be one of the table's (the checkout refuses the items of any other); in
    // import mode the confirmation offers to add the one a supplier's document brought.
    if (falha.isEmpty() && !FModoImportacao)
        falha = TServicoProduto(transacao()).NcmForaDaTabela(QryCadastro.value(QStringLiteral("ID_NCM")).toString());
    if (falha.isEmpty())
        return true;
    ExibirMensagem(falha, QStringLiteral("AVISO"));
    return false;
}

void TFrmCadProdutos::AntesSalvar()
{
    TfrmBaseCadastro::AntesSalvar();
    // A sale price typed with more decimals than it shows is kept as shown (12,345 → 12,35, by
    // ABNT NBR 5891), and its margin follows it.
    const QVariant venda = QryCadastro.value(QStringLiteral("PRC_VENDA"));
    if (!venda.isNull() && std::isfinite(venda.toDouble())) {
        const double duasCasas = TCalculadoraPrecos::QuatroCasas(venda.toDouble()).rounded(2).toDouble();
        // The comparison avoids touching a price that already has two decimals: 10.5 is left alone
        // together with its margin, while 10.126 becomes 10.13. The price is written before the
        // margin is calculated, since the calculator reads it back from the record. A null or
        // non-finite price is skipped by the test above.
        if (duasCasas != venda.toDouble()) {
            QryCadastro.setValue(QStringLiteral("PRC_VENDA"), duasCasas);
            FCalculadora->CalcularMargemLucro();
        }
    }
    // The change stamp belongs to existing products; a record being inserted does not get a last
    // movement date or a last user here.
    if (QryCadastro.state() == ui::DataSetState::Edit) {
        QryCadastro.setValue(QStringLiteral("DT_ULT_MOVIMENTACAO"), QDate::currentDate());
        QryCadastro.setValue(QStringLiteral("USUARIO_ULT_ALTERACAO"), app::SessaoUsuario().UsuarioID());
    }
}

QVariant TFrmCadProdutos::PostarRegistro()
{
    // The state and the typed values must be taken before post(), which ends the insertion or
    // edit. RestaurarDigitado needs both if something fails after it.
    const bool inclusao = QryCadastro.state() == ui::DataSetState::Insert;
    QVariantMap digitado;
    for (int c = 0; c < QryCadastro.fieldCount(); ++c) {
        const QString nome = QryCadastro.fieldAt(c).name();
        digitado.insert(nome, QryCadastro.value(nome));
    }
    QString codigoBarras;
    if (FModoImportacao) {
        // An import adds a barcode row only for a new product with a real code; a "SEM GTIN" text
        // is left out here and an empty one is skipped before the insert. In normal use the GTIN
        // box alone decides, and an empty box is passed on too.
        const QString lido = QryCadastro.value(QStringLiteral("CODIGO_BARRA")).toString().trimmed();
        if (inclusao && lido.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) != 0)
            codigoBarras = lido;
    } else {
        codigoBarras = EditGTIN->text().trimmed();
    }

    db::Transaction& tr = *QryCadastro.transaction();
    // If the caller already opened a transaction, this method joins it and leaves the commit to
    // the caller. It commits only what it started itself.
    const bool propria = !tr.isActive();
    if (propria)
        tr.start();
    try {
        const TServicoProduto servico(tr);
        // The new NCM goes in first and inside the same transaction, so if the product cannot be
        // saved the NCM disappears with it.
        if (FModoImportacao && !FNcmACadastrar.isEmpty())
            servico.CadastrarNcm(FNcmACadastrar);
        // The key returned by the post is what links the barcode row to the product, so the
        // barcode can be written only afterwards.
        const QVariant chave = QryCadastro.post();
        if (FModoImportacao) {
            if (!codigoBarras.isEmpty())
                servico.InserirCodigoBarras(chave.toInt(), codigoBarras);
        } else {
            // A new product passes id 0 because it has no barcode row to replace. An edited one
            // passes the id and text read by ExecutarEditar, along with the code now in the box.
            servico.GravarCodigoBarras(chave.toInt(), {inclusao ? 0 : FIdCodigoBarras, FCodigoBarrasGravado}, codigoBarras);
        }
        if (propria)
            tr.commit();
        FIdCodigoBarras = 0;
        FCodigoBarrasGravado.clear();
        return chave;
    } catch (...) {
        // What is restored is read back from the books: the post is undone first, also when it
        // ran in the save's transaction (the base register's, which then has nothing to undo).
        if (tr.isActive())
            tr.rollback();
        // If post() itself failed, the dataset is still in edit and holds everything the user
        // typed. Only when the post went through and a later step failed does the record have to
        // be opened again. The exception then goes on, so the caller reports the error.
        if (!QryCadastro.isEditing())
            RestaurarDigitado(inclusao, digitado);
        throw;
    }
}

void TFrmCadProdutos::RestaurarDigitado(bool AInclusao, const QVariantMap& ADigitado)
{
    // The product was posted and then rolled back with its barcode: the list holds a row the
    // database does not. The record is opened again with what was typed.
    if (AInclusao) {
        // The phantom row's number is captured before the list is filtered. Every other row is
        // kept, and append() then opens a fresh record to receive the typed values.
        const int linha = QryCadastro.currentRow();
        QryCadastro.keepRows([linha](int r) { return r != linha; });
        QryCadastro.append();
    } else {
        // The rollback brought the old values back in the database, so they are read again before
        // the edit is reopened. FCodigoAtual finds the product, because a refresh need not leave
        // the list on the same row.
        QryCadastro.refresh();
        QryCadastro.locate(QStringLiteral("CODIGO"), FCodigoAtual);
        QryCadastro.edit();
    }
    for (auto v = ADigitado.cbegin(); v != ADigitado.cend(); ++v) {
        const QString& coluna = v.key();
        // These three are not restored: the key is not typed by the user, the balance belongs to
        // the stock movements, and COD_BARRAS comes from the joined table.
        if (coluna == QLatin1String("CODIGO") || coluna == QLatin1String("ESTOQUESALDO")
            || coluna == QLatin1String("COD_BARRAS"))
            continue;
        // For an existing product only the differences are written: with 8 stored and 10 typed the
        // price is set, while an unchanged description is not touched. A new record takes every
        // remaining value, nulls included, so a default the user had cleared does not return.
        if (AInclusao || QryCadastro.value(coluna) != v.value())
            QryCadastro.setValue(coluna, v.value());
    }
}

// ---- search ----

void TFrmCadProdutos::AposPesquisar()
{
    app::TUtilitarios::FormataCampo(&QryCadastro);
    // Set after FormataCampo so that the money format is the last one applied to the sale price.
    QryCadastro.field(QStringLiteral("PRC_VENDA")).setFormat(ui::DisplayFormat::Money);
    // With no row there is no NCM to look up, so the reform label is left as it is.
    if (QryCadastro.isEmpty())
        return;
    HabilitarCamposReforma(chkPersonalizarReforma->isChecked());
    try {
        MostrarRotuloReforma(ReformaDoNcm());
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_REFORMA"), mensagemDe(erro));
    }
}

// ---- prices ----

bool TFrmCadProdutos::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts only while a record is open, since both branches write to it. The event is not
    // consumed: it goes on to the base and the edit finishes losing the focus normally.
    if (event->type() == QEvent::FocusOut && Editando()) {
        if (IDBEditDialog3 && watched == IDBEditDialog3->Edit()) {
            // The code typed goes to its field before the NCM is read.
            if (auto* pendente = dynamic_cast<ui::PendingEdit*>(IDBEditDialog3->Edit())) {
                try {
                    pendente->writePending();
                } catch (const std::exception&) {
                }
            }
            IDBEditDialog3Exit();
        } else if (auto* edit = qobject_cast<QWidget*>(watched)) {
            SairDoPreco(edit);
        }
    }
    return TfrmBaseCadastro::eventFilter(watched, event);
}

void TFrmCadProdutos::SairDoPreco(QWidget* AEdit)
{
    TCampoPreco campo;
    // Finds out which price was left. The calculator needs to know this because the field that was
    // changed determines what is recalculated; a widget that is none of the five is ignored.
    if (AEdit == EditPrcCompra)
        campo = TCampoPreco::PrcCompras;
    else if (AEdit == EditMgCusto)
        campo = TCampoPreco::MgCusto;
    else if (AEdit == EditPrecCusto)
        campo = TCampoPreco::PrcCusto;
    else if (AEdit == EditMgLucro)
        campo = TCampoPreco::MgLucro;
    else if (AEdit == EditPrecVenda)
        campo = TCampoPreco::PrcVenda;
    else
        return;
    try {
        // The calculator reads the record, not the edit, so the typed text must be stored first or
        // the result would be based on the previous value. The cast holds because all five members
        // were created as DbNumberEdit or a type derived from it.
        static_cast<ui::DbNumberEdit*>(AEdit)->writePending(); // what was typed, before the calculation
        FCalculadora->SairDoCampo(campo);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CALCULAR_PRECO"), mensagemDe(erro));
    }
}

// ---- photo ----

void TFrmCadProdutos::CarregarFoto()
{
    const int codigo = QryCadastro.value(QStringLiteral("CODIGO")).toInt();
    // A record being inserted has no stored photo, so the path is not looked up and the box falls
    // through to the "Sem foto" text.
    const QString caminho = codigo > 0 && !(QryCadastro.state() == ui::DataSetState::Insert)
                                ? TServicoProduto(transacao()).CaminhoFoto(codigo)
                                : QString();
    QImage imagem;
    if (!caminho.isEmpty() && QFile::exists(caminho))
        imagem.load(caminho);
    // One test covers the three cases without a picture: no path stored, a path whose file is
    // gone, and a file Qt cannot decode.
    if (imagem.isNull()) {
        imgFoto->setPixmap(QPixmap());
        imgFoto->setText(QStringLiteral("Sem foto"));
        return;
    }
    // Scaled to fit inside the box without distortion: an 800 x 400 picture in a 200 x 200 box
    // becomes 200 x 100.
    imgFoto->setPixmap(QPixmap::fromImage(imagem.scaled(imgFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFrmCadProdutos::SpeedButton6Click()
{
    // A record still being inserted counts as code 0 whatever its CODIGO field holds, because the
    // photo path is stored against a product that must already exist.
    const int codigo = QryCadastro.state() == ui::DataSetState::Insert ? 0 : QryCadastro.value(QStringLiteral("CODIGO")).toInt();
    if (codigo <= 0) {
        ExibirMensagem(QStringLiteral("Este produto ainda não está registrado para vincular foto."), QStringLiteral("INFORMACAO"));
        return;
    }
    try {
        const QString caminho = ui::presenter().openFileName(
            QStringLiteral("Foto do produto"), QString(),
            QStringLiteral("All (*.gif *.jpg *.jpeg *.bmp *.ico);;GIF Image (*.gif);;JPEG Image File (*.jpg);;"
                           "JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;Icons (*.ico)"));
        // An empty path means the file dialog was cancelled: nothing is stored, and the current
        // photo is simply loaded again.
        if (!caminho.isEmpty())
            TServicoProduto(transacao()).GravarProdutoCaminhoFoto(codigo, caminho);
        CarregarFoto();
    } catch (const std::exception& erro) {
        CarregarFoto();
        RegistrarErro(QStringLiteral("ERRO_FOTO"), mensagemDe(erro));
        ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

void TFrmCadProdutos::SpeedButton7Click()
{
    if (QryCadastro.value(QStringLiteral("REFERENCIA")).toString().isEmpty()) {
        ExibirMensagem(QStringLiteral("Não há produto na tela para excluir."), QStringLiteral("AVISO"));
        return;
    }
    try {
        if (!Editando())
            TServicoProduto(transacao()).LimparCaminhoFoto(QryCadastro.value(QStringLiteral("CODIGO")).toInt());
        CarregarFoto();
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_FOTO"), mensagemDe(erro));
        ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// ---- group and subgroup registers ----

void TFrmCadProdutos::SpeedButton1Click()
{
    try {
        const QVariant codigo = EscolherNoCadastro(new TFrmCadGrupos, SpeedButton1);
        // The register can also be opened with no product in edit; the choice is then ignored. An
        // invalid or null code means that nothing was chosen, and the product keeps the group it
        // had.
        if (Editando() && codigo.isValid() && !codigo.isNull()) {
            QryCadastro.setValue(QStringLiteral("GRUPO"), codigo);
            // Setting the field changes the code only, so the lookup is run to bring the matching
            // description beside it.
            IDBEditDialog1->RunQuickLookup();
        }
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CADASTRO_GRUPO"), mensagemDe(erro));
        ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

void TFrmCadProdutos::SpeedButton2Click()
{
    try {
        const QVariant codigo = EscolherNoCadastro(new TFrmCadSubGrupo, SpeedButton2);
        if (Editando() && codigo.isValid() && !codigo.isNull()) {
            QryCadastro.setValue(QStringLiteral("SUBGRUPO"), codigo);
            IDBEditDialog2->RunQuickLookup();
        }
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_CADASTRO_SUBGRUPO"), mensagemDe(erro));
        ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// ---- tax reform ----

void TFrmCadProdutos::HabilitarCamposReforma(bool AHabilitar)
{
    const QPalette::ColorRole fundo = AHabilitar ? QPalette::Base : QPalette::Button;
    auto pintar = [fundo](QWidget* w) {
        QPalette paleta = w->palette();
        paleta.setColor(QPalette::Base, w->palette().color(QPalette::Active, fundo));
        w->setPalette(paleta);
    };
    // Both conditions count: the customisation box must be ticked and the record must be open.
    // That is why this method is called again whenever the state or the current row changes, and
    // not just when the box is clicked.
    cbCstIbsCbs->setEnabled(AHabilitar && Editando());
    pintar(cbCstIbsCbs);
    for (ui::DbNumberEdit* edit : EditsAliquotaReforma) {
        edit->setReadOnly(!AHabilitar || !Editando());
        pintar(edit);
    }
    EditCClassTrib->setReadOnly(!AHabilitar || !Editando());
}

// Looks up the NCM stored in the record, not the text in the box, so a code just typed must be
// written to its field beforehand, as eventFilter does. No result means that the NCM has no
// official configuration.
std::optional<TReformaOficial> TFrmCadProdutos::ReformaDoNcm(bool* AEncontrado) const
{
    const auto oficial = TServicoProduto(transacao()).ReformaOficial(QryCadastro.value(QStringLiteral("ID_NCM")).toString());
    if (AEncontrado)
        *AEncontrado = oficial.has_value();
    return oficial;
}

void TFrmCadProdutos::MostrarRotuloReforma(const std::optional<TReformaOficial>& AOficial)
{
    QString ncm = QryCadastro.value(QStringLiteral("ID_NCM")).toString();
    // Separators are removed so that a box holding only punctuation counts as empty; 1234.56.78 is
    // reduced to 12345678. This is done on a copy, and the record keeps the code as typed.
    ncm.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (ncm.isEmpty()) {
        lblConfigReforma->clear();
        return;
    }
    if (AOficial) {
        lblConfigReforma->setText(QStringLiteral("Configuração oficial: %1 - %2").arg(AOficial->CstCodigo, AOficial->CstNome));
        lblConfigReforma->setStyleSheet(QStringLiteral("color: green;"));
    } else {
        lblConfigReforma->setText(QStringLiteral("Este NCM usará configuração padrão: CST 000 - Tributação integral"));
        lblConfigReforma->setStyleSheet(QStringLiteral("color: blue;"));
    }
}

void TFrmCadProdutos::AplicarConfiguracaoReforma(TModoReforma AModo)
{
    if (!Editando())
        return;
    auto& q = QryCadastro;
    // The official values are looked up only in the Oficial mode. If none are found, the method
    // carries on to the standard values below, so the reform columns are always filled as a
    // complete set.
    const std::optional<TReformaOficial> oficial = AModo == TModoReforma::Oficial ? ReformaDoNcm() : std::nullopt;
    if (oficial) {
        q.setValue(QStringLiteral("CUSTOM_ID_CST_IBS_CBS"), oficial->IdCstIbsCbs);
        q.setValue(QStringLiteral("CUSTOM_ALIQ_IBS_UF"), oficial->AliquotaIbsUf);
        q.setValue(QStringLiteral("CUSTOM_ALIQ_IBS_MUN"), oficial->AliquotaIbsMun);
        q.setValue(QStringLiteral("CUSTOM_ALIQ_CBS"), oficial->AliquotaCbs);
        q.setValue(QStringLiteral("CUSTOM_ALIQ_IS"), oficial->AliquotaIs);
        const QString cclass = TServicoProduto(transacao()).CClassTribDoCst(oficial->IdCstIbsCbs);
        // A CST without a classification code of its own falls back to 000001, so an official
        // configuration does not leave the column empty.
        q.setValue(QStringLiteral("CUSTOM_CCLASS_TRIB"), cclass.isEmpty() ? QStringLiteral("000001") : cclass);
        return;
    }
    q.setValue(QStringLiteral("CUSTOM_ID_CST_IBS_CBS"), 1);
    q.setValue(QStringLiteral("CUSTOM_ALIQ_IBS_UF"), 0.1);
    q.setValue(QStringLiteral("CUSTOM_ALIQ_IBS_MUN"), 0);
    q.setValue(QStringLiteral("CUSTOM_ALIQ_CBS"), 0.9);
    q.setValue(QStringLiteral("CUSTOM_ALIQ_IS"), 0);
    // Cleared so that the classification code of a previously chosen NCM does not remain beside
    // the standard rates.
    q.setValue(QStringLiteral("CUSTOM_CCLASS_TRIB"), QVariant());
}

void TFrmCadProdutos::IDBEditDialog3Exit()
{
    try {
        QString ncm = IDBEditDialog3->text();
        ncm.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        if (ncm.isEmpty())
            return;
        // Only a missing answer is filled with NAO; a product already marked SIM keeps its mark
        // when the NCM is visited.
        if (Editando() && QryCadastro.isNull(QStringLiteral("REFORMA_PERSONALIZADA")))
            QryCadastro.setValue(QStringLiteral("REFORMA_PERSONALIZADA"), QStringLiteral("NAO"));
        const auto oficial = ReformaDoNcm();
        MostrarRotuloReforma(oficial);
        AplicarConfiguracaoReforma(oficial ? TModoReforma::Oficial : TModoReforma::Padrao);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_REFORMA"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao ler a configuração da reforma tributária: ") + mensagemDe(erro),
                       QStringLiteral("ERRO"));
    }
}

void TFrmCadProdutos::chkPersonalizarReformaClick(bool AMarcado)
{
    HabilitarCamposReforma(AMarcado);
    if (!Editando())
        return;
    try {
        // Ticking the box keeps a configuration that already has a CST, so the user starts from
        // the current values. Ticking it without a CST, or unticking it, loads the official or
        // standard values again.
        if (AMarcado && !QryCadastro.isNull(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")))
            return;
        AplicarConfiguracaoReforma(ReformaDoNcm() ? TModoReforma::Oficial : TModoReforma::Padrao);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_REFORMA"), mensagemDe(erro));
        ExibirMensagem(mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

// ---- import mode ----

std::optional<TProdutoImportado> TFrmCadProdutos::CadastrarParaImportacao(const QVariantMap& AValores, QWidget* parent)
{
    // The form lives on the stack for as long as the dialog runs, and the result is returned by
    // value, so nothing of the form is needed afterwards. A cancelled dialog gives no product.
    TFrmCadProdutos frm(parent);
    frm.PrepararImportacao(AValores);
    if (ui::presenter().execDialog(frm) != QDialog::Accepted)
        return std::nullopt;
    return frm.ProdutoImportado();
}

void TFrmCadProdutos::PrepararImportacao(const QVariantMap& AValores)
{
    FModoImportacao = true;
    FImportado.reset();
    setWindowModality(Qt::ApplicationModal);
    GarantirCriado();
    FUi->pnBotoesImportar->show();
    btnSalvar->hide();
    btnCancelar->hide();
    // The record must be open before the imported values are written, and its defaults must come
    // first: a value from the document then replaces the default or the generated reference, and
    // columns it does not bring keep theirs.
    ExecutarNovo();
    for (auto v = AValores.cbegin(); v != AValores.cend(); ++v)
        QryCadastro.setValue(v.key(), v.value());
    const QString gtin = QryCadastro.value(QStringLiteral("CODIGO_BARRA")).toString().trimmed();
    // The document's "SEM GTIN" is shown as an empty box, which btnImpConfirmarClick later stores
    // as null.
    EditGTIN->setText(gtin.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0 ? QString() : gtin);
    AtualizarDescricoes();
    FUi->PageControl->setCurrentWidget(FUi->tabTributacao);
}

void TFrmCadProdutos::AtualizarDescricoes()
{
    // An empty code shows no description (the lookup's " *** " is for a code not found).
    const std::pair<TIDBEditDialog*, QLineEdit*> buscas[] = {
        {IDBEditDialog1, FUi->EditGrupoDescricao}, {IDBEditDialog2, FUi->EditSubGrupoDescricao},
        {IDBEditDialog3, FUi->EditNcmDescricao},   {IDBEditDialog5, FUi->EditCfopDentroDescricao},
        {IDBEditDialog6, FUi->EditCfopForaDescricao},  {IDBEditDialog7, FUi->EditCfopForaNaoContribuinteDescricao}};
    for (const auto& [edit, descricao] : buscas) {
        if (edit->text().trimmed().isEmpty())
            descricao->clear();
        else
            edit->RunQuickLookup();
    }
    FUi->EditCestDescricao->clear();
}

void TFrmCadProdutos::btnImpConfirmarClick()
{
    try {
        // Brings text still pending in the bound controls into the record. F5 confirms without
        // moving the focus, so the edit being typed in may not have been stored yet.
        QryCadastro.updateRecord();
        // The GTIN the box holds is the product's barcode, checked and saved as such.
        const QString gtin = EditGTIN->text().trimmed();
        const bool semGtin = gtin.isEmpty() || gtin.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0;
        // Products without a GTIN store a null string, not an empty one or the words themselves,
        // and the duplicate check skips them.
        QryCadastro.setValue(QStringLiteral("CODIGO_BARRA"), semGtin ? QVariant(QMetaType(QMetaType::QString)) : QVariant(gtin));
        if (!ValidarCampos())
            return;
        const QString ncm = QryCadastro.value(QStringLiteral("ID_NCM")).toString();
        if (!TServicoProduto(transacao()).NcmForaDaTabela(ncm).isEmpty()) {
            const QString codigo = ncm.trimmed();
            // An NCM is added with the description the IBPT table gives it, never the product's.
            if (TServicoProduto(transacao()).DescricaoNcmIBPT(ncm).isEmpty()) {
                ui::presenter().message(ui::MessageIcon::Warning, QStringLiteral("AVISO"),
                                        QStringLiteral("O NCM \"%1\" não está cadastrado na Tabela NCM nem na tabela IBPT, "
                                                       "que dá a sua descrição!\nCadastre-o em Estoque > NCM | CST com a sua "
                                                       "descrição ou escolha um NCM da pesquisa.")
                                            .arg(codigo));
                IDBEditDialog3->Edit()->setFocus();
                return;
            }
            if (!ui::presenter().question(
                    QStringLiteral("AVISO"),
                    QStringLiteral("O NCM \"%1\" não está cadastrado na Tabela NCM!\nA venda de um produto com NCM fora da "
                                   "tabela é recusada (\"Código NCM do produto Inválido!\").\n\nDeseja cadastrar o NCM %1 "
                                   "na Tabela NCM e gravar o produto?\n(Não: volte e escolha um NCM da pesquisa.)")
                        .arg(codigo))) {
                IDBEditDialog3->Edit()->setFocus();
                return;
            }
            // This only records the user's consent; the insertion itself is left to
            // PostarRegistro, so that NCM and product share one transaction.
            FNcmACadastrar = ncm;
        }
        // Clears the pending NCM on every way out, including an exception. Otherwise a second
        // attempt with a different NCM would still register the one accepted before.
        const auto ncmCadastrado = qScopeGuard([this] { FNcmACadastrar.clear(); });
        PostarRegistro();
        // Read after the post, when the product has been saved; the import gets the figures the
        // record ended up with, not those the document brought.
        TProdutoImportado produto;
        produto.Codigo = QryCadastro.value(QStringLiteral("CODIGO")).toInt();
        produto.Referencia = QryCadastro.value(QStringLiteral("REFERENCIA")).toString();
        produto.PrcVenda = QryCadastro.value(QStringLiteral("PRC_VENDA")).toDouble();
        produto.MgLucro = QryCadastro.value(QStringLiteral("MG_LUCRO")).toDouble();
        FImportado = produto;
        done(QDialog::Accepted);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_IMPORTAR_PRODUTO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao salvar registro: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

void TFrmCadProdutos::btnImpCancelarClick()
{
    if (QryCadastro.isEditing())
        QryCadastro.cancel();
    FImportado.reset();
    done(QDialog::Rejected);
}

app::TfrmBaseCadastro::TAcaoTecla TFrmCadProdutos::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is masked out, so a key from the numeric keypad counts as having no
    // modifier. In import mode Escape cancels and F5 confirms; other plain keys get an empty
    // action instead of the base register's shortcuts, whose save and cancel buttons are hidden.
    // Combinations with Ctrl, Alt or Shift still go to the base.
    if (FModoImportacao && (AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (ATecla == Qt::Key_Escape)
            return [this] { btnImpCancelarClick(); };
        if (ATecla == Qt::Key_F5)
            return [this] { btnImpConfirmarClick(); };
        return {};
    }
    return TfrmBaseCadastro::AcaoDaTecla(ATecla, AModificadores);
}

void TFrmCadProdutos::closeEvent(QCloseEvent* event)
{
    // The open record is dropped before the base handles the closing, so what was typed is not
    // left pending in the dataset.
    if (QryCadastro.isEditing())
        QryCadastro.cancel();
    TfrmBaseCadastro::closeEvent(event);
}

} // namespace tolv::masterdata
