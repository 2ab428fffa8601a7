/*
 * Screen for printing the volume labels of one shipping document. The search yields a sale code,
 * Abrir reloads the query FQryRomaneio with it, and the data set's signals then refresh the copy
 * count through AtualizarCopias. Printing takes the current row's ROMANEIO and the text of
 * edtCopias, so the count the user sees or retypes is the one handed to the preview. The company
 * is read once in the constructor and shared by the list, the search and the print. Slots catch
 * their own exceptions and turn them into messages.
 */
#include "operations/etiquetas/FrmEtiquetaCaixa.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "operations/etiquetas/ImpressaoEtiquetaCaixa.h"
#include "platform/core/UserMessageError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Presenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>


namespace tolv::operations {

namespace {

using masterdata::TFieldType;
using masterdata::TSearchComparison;

// The NF-e search: its statement takes the company as a bound value, next to the criteria's own.
class TProcurarNotaFiscal : public masterdata::TIDBEditDialog
{
public:
    using TIDBEditDialog::TIDBEditDialog;
    // Must be set before the search is executed; left at 0, the search would be bound to company
    // 0.
    int Empresa = 0;

protected:
    // Binds :EMPRESA each time a search statement arrives here, after the base has handled it. The
    // parameter name must match the one written in SearchQuery.
    void KeepSearchSql(QObject* sender, const masterdata::TSearchSql& sql) override
    {
        TIDBEditDialog::KeepSearchSql(sender, sql);
        SearchDataSet()->setParam(QStringLiteral("EMPRESA"), Empresa);
    }
};

// The DDD as a number; 0 when it is empty or not digits.
const QString kDdd = QStringLiteral("CASE WHEN TRIM(COALESCE(R.CLIENTE_DDD, '')) SIMILAR TO '[0-9]{1,4}' "
                                    "THEN CAST(TRIM(R.CLIENTE_DDD) AS INTEGER) ELSE 0 END");

} // namespace

// One arg call fills both %1 places with the DDD expression. A DDD of '011' becomes 11 and gives
// '(11) ' before the phone, while '5' is padded to '(05) '. Text, or more than four digits, fails
// the pattern and becomes 0, so the CAST never meets a non-number and the phone stands alone. A
// null phone satisfies neither WHEN and falls to ELSE. A total of 1234.5 becomes 'R$ 1234,50',
// without a thousands separator.
QString TFrmEtiquetaCaixa::SqlVolumes()
{
    return QStringLiteral("SELECT R.*, "
                          "CASE WHEN %1 > 0 AND TRIM(R.CLIENTE_FONE) <> '' "
                          "THEN '(' || LPAD(CAST(%1 AS VARCHAR(4)), 2, '0') || ') ' || TRIM(R.CLIENTE_FONE) "
                          "WHEN TRIM(R.CLIENTE_FONE) <> '' THEN TRIM(R.CLIENTE_FONE) "
                          "ELSE 'NÃO INFORMADO' END AS CLIENTE_FONE_FORMATADO, "
                          "'R$ ' || REPLACE(CAST(CAST(R.VLR_TOTAL AS NUMERIC(18,2)) AS VARCHAR(24)), '.', ',') "
                          "AS VLR_TOTAL_FORMATADO "
                          "FROM VIEW_ROMANEIO R WHERE R.EMPRESA = :EMPRESA AND R.ROMANEIO = :ROMANEIO "
                          "ORDER BY R.NUMERO_NOTAFISCAL, R.CLIENTE_NOME, R.DATA_EMISSAO")
        .arg(kDdd);
}

TFrmEtiquetaCaixa::TFrmEtiquetaCaixa(QWidget* parent) : app::TfrmUniversal(parent)
{
    setObjectName(QStringLiteral("FrmEtiquetaCaixa"));
    setWindowTitle(QStringLiteral("Etiqueta de Volumes"));
    FEmpresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;

    // The list and the search dialog both work on this one transaction of the connection module.
    db::Transaction& transacao = app::dmConexao().FDTransacao();
    FQryRomaneio.setTransaction(transacao);
    FQryRomaneio.setSql(SqlVolumes());
    FQryRomaneio.field(QStringLiteral("VLR_TOTAL")).setFormat(ui::DisplayFormat::Decimal);
    FQryRomaneio.field(QStringLiteral("TRANSPORTADORA_VOLUME")).setFormat(ui::DisplayFormat::Integer);

    auto* layout = new QVBoxLayout(this);
    grdVolumes = new ui::DataGrid(this);
    grdVolumes->setObjectName(QStringLiteral("grdVolumes"));
    grdVolumes->setColumns(FQryRomaneio, {{"NUMERO_NOTAFISCAL", "Nota Fiscal"},
                                          {"SERIE", "Série"},
                                          {"DATA_EMISSAO", "Data"},
                                          {"CLIENTE_FONE_FORMATADO", "Cliente"},
                                          {"VLR_TOTAL", "Valor da NFe"},
                                          {"TRANSPORTADORA_VOLUME", "Volume"},
                                          {"TRANSPORTADORA_NOME", "Transportadora"}});
    layout->addWidget(grdVolumes, 1);

    auto* barra = new QHBoxLayout;
    layout->addLayout(barra);
    auto* lblCopias = new QLabel(QStringLiteral("Cópias:"), this);
    barra->addWidget(lblCopias);
    edtCopias = new QLineEdit(QStringLiteral("1"), this);
    edtCopias->setObjectName(QStringLiteral("edtCopias"));
    // Accepts up to four digits and also an empty field, which toInt in btnImprimirClick reads as
    // 0.
    edtCopias->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edtCopias));
    edtCopias->setMaximumWidth(60);
    lblCopias->setBuddy(edtCopias);
    barra->addWidget(edtCopias);
    barra->addStretch();
    // Buttons appear in the bar in the order of these calls. Auto-default is switched off because
    // in a dialog Enter would otherwise press such a button, for example while the copy count is
    // being typed.
    auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        barra->addWidget(b);
        return b;
    };
    btnImprimir = botao("btnImprimir", QStringLiteral("Imprimir..."));
    btnProcurar = botao("btnProcurar", QStringLiteral("&Procurar - F8"));
    btnSair = botao("btnSair", QStringLiteral("Sair"));

    // The hidden widget serves only for its search dialog, run by btnProcurarClick. The local
    // pointer keeps the derived type, since Empresa is not reachable through edtProcurar.
    auto* procurar = new TProcurarNotaFiscal(this);
    edtProcurar = procurar;
    procurar->setObjectName(QStringLiteral("edtProcurar"));
    procurar->hide();
    procurar->Empresa = FEmpresa;
    procurar->SetConnections(transacao);
    // Document type and company are fixed conditions beside %WHERE%. The view's rows must carry
    // CODIGO, which btnProcurarClick reads from the chosen one.
    procurar->SearchQuery =
        QStringLiteral("SELECT * FROM VIEW_NOTAFISCAL WHERE TIPONF = 'NFE' AND EMPRESA = :EMPRESA AND %WHERE%");
    procurar->DialogCaption = QStringLiteral("Pesquisa");
    procurar->AddSearchField(QStringLiteral("PEDIDO"), QStringLiteral("PEDIDO:"), TFieldType::ftInteger);
    procurar->AddSearchField(QStringLiteral("NOTAFISCAL"), QStringLiteral("NOTA FISCAL:"), TFieldType::ftInteger);
    procurar->AddSearchField(QStringLiteral("CFOP"), QStringLiteral("CFOP:"), TFieldType::ftInteger);
    procurar->AddSearchField(QStringLiteral("IMPRESSO"), QStringLiteral("IMPRESSO:"), TFieldType::ftString,
                             TSearchComparison::scBeginsWith);
    procurar->AddSearchField(QStringLiteral("OPERACAO"), QStringLiteral("OPERAÇÃO:"), TFieldType::ftString,
                             TSearchComparison::scBeginsWith);
    procurar->AddSearchField(QStringLiteral("CLIENTE_NOME"), QStringLiteral("CLIENTE:"), TFieldType::ftString,
                             TSearchComparison::scBeginsWith);
    auto& campos = procurar->SearchDialogFieldList();
    campos.Add(QStringLiteral("EMISSAO"), QString(), QStringLiteral("EMISSÃO:"), 0, QString(), 0, TFieldType::ftDate, false);
    campos.Add(QStringLiteral("NF_QTDE_PRODUTOS"), QString(), QStringLiteral("QTDE PRODUTOS:"), 0, QStringLiteral("###,##0"),
               0, TFieldType::ftFloat, false);
    campos.Add(QStringLiteral("NF_VALOR_PRODUTOS"), QString(), QStringLiteral("VALOR PRODUTOS:"), 0,
               QStringLiteral("###,##0.00"), 0, TFieldType::ftFloat, false);
    campos.Add(QStringLiteral("NF_VALOR_TOTAL"), QString(), QStringLiteral("VALOR NF:"), 0, QStringLiteral("###,##0.00"), 0,
               TFieldType::ftFloat, false);

    connect(btnImprimir, &QPushButton::clicked, this, &TFrmEtiquetaCaixa::btnImprimirClick);
    connect(btnProcurar, &QPushButton::clicked, this, &TFrmEtiquetaCaixa::btnProcurarClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmEtiquetaCaixa::Sair);
    // Both a reloaded list and a move to another row refresh the count, so a number typed by hand
    // lasts only until the next of these signals.
    connect(&FQryRomaneio, &ui::DataSet::reset, this, &TFrmEtiquetaCaixa::AtualizarCopias);
    connect(&FQryRomaneio, &ui::DataSet::currentChanged, this, &TFrmEtiquetaCaixa::AtualizarCopias);

    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmEtiquetaCaixa"));
}

TFrmEtiquetaCaixa::~TFrmEtiquetaCaixa() = default;

void TFrmEtiquetaCaixa::FormCreate()
{
    // The screen starts on an open but empty list, until a search picks a sale.
    app::TfrmUniversal::FormCreate();
    Abrir(-1);
}

// Closes the previous result before binding the new sale, so a failed open does not leave the old
// document on offer for printing. The error is shown here and not passed on to the caller.
void TFrmEtiquetaCaixa::Abrir(int AVenda)
{
    try {
        FQryRomaneio.close();
        FQryRomaneio.setParam(QStringLiteral("EMPRESA"), FEmpresa);
        FQryRomaneio.setParam(QStringLiteral("ROMANEIO"), AVenda);
        FQryRomaneio.open();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
    }
}

void TFrmEtiquetaCaixa::AtualizarCopias()
{
    // Without a current row there is no volume to read, and the field keeps its text.
    if (FQryRomaneio.currentRow() < 0)
        return;
    edtCopias->setText(QString::number(
        TFrmImpressaoEtiquetaCaixa::Volumes(FQryRomaneio.value(QStringLiteral("TRANSPORTADORA_VOLUME")))));
}

void TFrmEtiquetaCaixa::btnProcurarClick()
{
    try {
        // A search that returns false leaves the present list untouched. The chosen CODIGO is used
        // as the ROMANEIO key: 512 there lists the rows whose ROMANEIO is 512.
        if (edtProcurar->Execute())
            Abrir(edtProcurar->ResultFieldAsInteger(QStringLiteral("CODIGO")));
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
    }
}

void TFrmEtiquetaCaixa::btnImprimirClick()
{
    // The open check comes first because a failed Abrir can leave the query closed.
    if (!FQryRomaneio.isOpen() || FQryRomaneio.currentRow() < 0) {
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), QStringLiteral("Sem dados para imprimir."));
        return;
    }
    // With a volume of 3 left unedited, the preview receives the row's ROMANEIO and 3 copies.
    // Handlers are tried in order, so the refusal is picked out before the general one, which
    // would treat it as an error.
    try {
        TFrmImpressaoEtiquetaCaixa(app::dmConexao().DBConexao(), FEmpresa)
            .Visualizar(FQryRomaneio.value(QStringLiteral("ROMANEIO")).toInt(), edtCopias->text().toInt());
    } catch (const core::UserMessageError& recusa) {
        // A cancelled, denied or voided NF-e: refused in words, no preview.
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(), core::messageOf(recusa));
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
    }
}

// F8 starts the search whatever modifiers are held; other keys keep the base form's actions. The
// returned action captures this form, so it must not be run after the form is destroyed.
app::TfrmUniversal::TAcaoTecla TFrmEtiquetaCaixa::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (ATecla == Qt::Key_F8)
        return [this] { btnProcurarClick(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::operations
