/*
 * Lists the instalments of one invoice and previews the payment booklets for them. The search
 * dialog supplies an invoice number, AbrirNotaFiscal keeps it in FNotaFiscal and reopens the grid
 * with it, and GerarCarnes runs the same SQL again with that number to build the report. Both
 * queries take the company from the session. FormCreate must run before a search, since it gives
 * the dialog its company.
 */
#include "finance/relatorios/FrmCarneImprimir.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/relatorios/RelatorioCarne.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/db/Rows.h"
#include "platform/report/Document.h"
#include "platform/report/Preview.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::finance {

using masterdata::TFieldType;
using masterdata::TSearchComparison;

TFrmCarneImprimir::TFrmCarneImprimir(QWidget* parent)
    : app::TfrmUniversal(parent), FQryCarne(std::make_unique<ui::DataSet>())
{
    setObjectName(QStringLiteral("FrmCarneImprimir"));
    setWindowTitle(QStringLiteral("Carnês para Pagamento"));
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);
    grdCarne = new ui::DataGrid(this);
    grdCarne->setObjectName(QStringLiteral("grdCarne"));
    layout->addWidget(grdCarne, 1);
    auto* botoes = new QHBoxLayout;
    btnProcurar = new QPushButton(QStringLiteral("F8 - Procurar... "), this);
    btnGerar = new QPushButton(QStringLiteral("F9 - Gerar Carnês.."), this);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    botoes->addWidget(btnProcurar);
    botoes->addWidget(btnGerar);
    botoes->addStretch(1);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    // The list and the search share the application's transaction. The SQL is only assigned here;
    // its NOTAFISCAL and EMPRESA parameters get their values in AbrirNotaFiscal, which is what
    // opens the query.
    db::Transaction& transacao = app::dmConexao().FDTransacao();
    FQryCarne->setTransaction(transacao);
    FQryCarne->setSql(SqlListaCarne());
    grdCarne->setColumns(*FQryCarne, {{"NOME_CLIENTE", "Cliente"},
                                      {"DATA", "Data"},
                                      {"VENCIMENTO", "Vencimento"},
                                      {"DOCUMENTO", "Documento"},
                                      {"NOTAFISCAL", "Noa Fiscal"},
                                      {"VALOR", "Valor"}});

    // Kept hidden on the form: it serves for its search dialog, which Procurar opens through
    // Execute().
    Pesquisa = new masterdata::TIDBEditDialogEmpresa(this);
    Pesquisa->setObjectName(QStringLiteral("PesquisaCarne"));
    Pesquisa->hide();
    Pesquisa->SetConnections(transacao);
    Pesquisa->SearchQuery = QStringLiteral("SELECT * FROM VIEW_BOLETOS WHERE EMPRESA = :EMPRESA AND %WHERE% "
                                           "ORDER BY DATA_EMISSAO DESC,VENCIMENTO DESC, NOME_CLIENTE ASC");
    // The criteria offered in the search. Text such as the customer or the document is compared by
    // its beginning, but the invoice number must match in full, as must dates and amounts.
    const struct
    {
        const char* campo;
        const char* titulo;
        TFieldType tipo;
        TSearchComparison comparacao;
    } criterios[] = {{"NOME_CLIENTE", "Cliente", TFieldType::ftString, TSearchComparison::scBeginsWith},
                     {"DATA_EMISSAO", "Emissão", TFieldType::ftDate, TSearchComparison::scEqual},
                     {"VENCIMENTO", "Vencimento", TFieldType::ftDate, TSearchComparison::scEqual},
                     {"DOCUMENTO", "Documento", TFieldType::ftString, TSearchComparison::scBeginsWith},
                     {"NOTAFISCAL", "Nota Fiscal", TFieldType::ftString, TSearchComparison::scEqual},
                     {"NOSSONUMERO", "Nosso Número", TFieldType::ftString, TSearchComparison::scBeginsWith},
                     {"VALOR", "Valor", TFieldType::ftFloat, TSearchComparison::scEqual},
                     {"NOME_VENDEDOR", "Vendedor", TFieldType::ftString, TSearchComparison::scBeginsWith}};
    // The titles have accents and are decoded as UTF-8; the field names are plain ASCII, which
    // reads the same as Latin-1.
    for (const auto& c : criterios)
        Pesquisa->AddSearchField(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.tipo, c.comparacao);
    Pesquisa->DialogCaption = QStringLiteral("Pesquisa");
    Pesquisa->CaseFormatUpper = QStringLiteral("UPPER(%s)");

    connect(btnProcurar, &QPushButton::clicked, this, &TFrmCarneImprimir::Procurar);
    connect(btnGerar, &QPushButton::clicked, this, &TFrmCarneImprimir::GerarCarnes);
    connect(btnFechar, &QPushButton::clicked, this, [this] { Sair(); });
}

TFrmCarneImprimir::~TFrmCarneImprimir() = default;

void TFrmCarneImprimir::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    Pesquisa->Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    AbrirNotaFiscal(QString()); // opened empty
}

// Closes the query before changing its parameters, so that opening it runs the SQL with the new
// values. The number is also kept for GerarCarnes, which does not read the grid.
void TFrmCarneImprimir::AbrirNotaFiscal(const QString& ANotaFiscal)
{
    FNotaFiscal = ANotaFiscal;
    FQryCarne->close();
    FQryCarne->setParam(QStringLiteral("NOTAFISCAL"), ANotaFiscal);
    FQryCarne->setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQryCarne->open();
    // The customer's name takes the room left.
    QHeaderView* cabecalho = grdCarne->horizontalHeader();
    // A header without sections has no section 0 to stretch. Stretching the last section is turned
    // off so that it does not compete with the customer's column for the free width.
    if (cabecalho->count() > 0) {
        cabecalho->setStretchLastSection(false);
        cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

// A cancelled search leaves the grid and the kept number as they were. Only the invoice number is
// taken from the chosen row, so picking one instalment opens what the list returns for its whole
// invoice. The number is trimmed so that padding does not get into the parameter.
void TFrmCarneImprimir::Procurar()
{
    try {
        if (Pesquisa->Execute())
            AbrirNotaFiscal(Pesquisa->ResultFieldAsString(QStringLiteral("NOTAFISCAL"), QString()).trimmed());
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("PROCURAR_CARNE"), app::TSistemaMensagens::TextoDoErro(erro));
        app::TSistemaMensagens::TratarErro(erro, QStringLiteral("Procurar Carnê"), true);
    }
}

void TFrmCarneImprimir::GerarCarnes()
{
    try {
        const auto& empresa = app::SessaoEmpresa().DadosEmpresa();
        // Read again with the grid's SQL rather than copied from the grid, so the way the grid is
        // sorted or scrolled has no effect on the booklets. With no rows the user gets a message
        // and no preview opens.
        const QList<db::Row> parcelas = db::readRows(
            app::dmConexao().DBConexao(), SqlListaCarne(),
            {{QStringLiteral("NOTAFISCAL"), FNotaFiscal}, {QStringLiteral("EMPRESA"), empresa.EMPRESA}});
        if (parcelas.isEmpty()) {
            app::TSistemaMensagens::Informar(QStringLiteral("Sem dados para imprimir."));
            return;
        }
        // The temporary report object lives until the end of this statement, so it still exists
        // while preview runs.
        report::preview(TFrmRelatorioCarne(empresa.RAZAO_SOCIAL).Preparar(parcelas));
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("GERAR_CARNE"), app::TSistemaMensagens::TextoDoErro(erro));
        ExibirMensagem(QStringLiteral("Erro ao gerar relatório: ") + app::TSistemaMensagens::TextoDoErro(erro),
                       QStringLiteral("ERRO"));
    }
}

// Returns the action for the key instead of running it; the actions hold this form's pointer and
// must not outlive it.
TFrmCarneImprimir::TAcaoTecla TFrmCarneImprimir::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is masked out, so a key that carries only that flag counts as plain.
    // Shift+F8 or Ctrl+F9 keep their modifier, fail the test and go to the base form, as do the
    // other keys.
    if ((AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (ATecla == Qt::Key_F8)
            return [this] { Procurar(); };
        if (ATecla == Qt::Key_F9)
            return [this] { GerarCarnes(); };
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
