/*
 * Collects the filters of seven stock reports and runs the chosen one to the preview, a PDF or a
 * spreadsheet. The buttons of a page carry its number into Executar, which asks for the file name,
 * lets Conferir check the input, and has Construir turn the page's widgets into the arguments of
 * one TRelatoriosEstoque method. The report object lives for one command, and FRelatorio points to
 * it meanwhile. DefinirConexao must come before any command, since it supplies the connection and
 * company and fills the lists. Filters use 0 or an empty text for "no restriction".
 */
#include "operations/relatorios/FrmFiltrosRelatorios.h"

#include "ui_FrmFiltrosRelatorios.h"

#include "app/log/SistemaMensagens.h"
#include "operations/relatorios/RelatoriosEstoque.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Presenter.h"

#include <QRegularExpressionValidator>

namespace tolv::operations {

namespace {

// A box of the filter window, headed by it.
void Mensagem(const QWidget* ATela, const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Information, ATela->windowTitle(), ATexto);
}

// The code of a list's entry, 0 for the first entry ("TODOS").
int Codigo(const QComboBox* ALista)
{
    // An empty list has index -1 and also gives 0, which the reports take as no filter.
    if (ALista->currentIndex() <= 0 || ALista->currentText() == u"TODOS")
        return 0;
    return ALista->currentData().toInt();
}

// A typed number; 0 when empty or not a number.
int Numero(const QLineEdit* AEdit)
{
    // Digits beyond the range of int fail the conversion too, so they give 0 just like an empty
    // field.
    bool ok = false;
    const int n = AEdit->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The movement type letter of the type list: 'E', 'S', 'A', 'T', or empty for "TODOS".
QString TipoMovimento(const QComboBox* ALista)
{
    // The letter is chosen by position, not by text, so this order must match the entries of the
    // type lists in the form. An index outside the list, such as -1, gives an empty string.
    static const QStringList letras{QString(), QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("A"),
                                    QStringLiteral("T")};
    return letras.value(ALista->currentIndex());
}

// File name prefixes in page order, read with APagina - 1. A new page needs its entry at the same
// position.
const char* const kPrefixos[] = {"PosicaoEstoque_", "MovimentacaoEstoque_", "EstoqueMinimo_", "Inventario_",
                                 "CurvaABC_", "ProdutosZerados_", "HistoricoProduto_"};

} // namespace

TfrmFiltrosRelatorios::TfrmFiltrosRelatorios(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui::FrmFiltrosRelatorios>())
{
    // Creates the widgets behind FUi, so it has to run before anything below touches them.
    FUi->setupUi(this);
    FUi->PageControl->setCurrentIndex(0);
    const QDate hoje = QDate::currentDate();
    FUi->dtpDataRef1->setDate(hoje);
    // Periods start 30 days back and end today, so the date check in Conferir passes until the
    // user changes them.
    for (QDateEdit* ini : {FUi->dtpDataIni2, FUi->dtpDataIni5, FUi->dtpDataIni7})
        ini->setDate(hoje.addDays(-30));
    for (QDateEdit* fim : {FUi->dtpDataFim2, FUi->dtpDataFim5, FUi->dtpDataFim7})
        fim->setDate(hoje);
    FUi->cbxAtivo1->setCurrentIndex(1);
    FUi->edtDias6->setText(QStringLiteral("0"));
    // One validator serves four fields and belongs to the dialog, which deletes it. The pattern
    // accepts an empty text as well, and Numero turns that into 0.
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    for (QLineEdit* e : {FUi->edtProduto2, FUi->edtUsuario2, FUi->edtDias6, FUi->edtProduto7})
        e->setValidator(digitos);

    // The three button lists follow the page order: index i belongs to page i + 1. A button out of
    // place would run another page's report.
    const QList<QPushButton*> gerar{FUi->btnGerar1, FUi->btnGerar2, FUi->btnGerar3, FUi->btnGerar4,
                                    FUi->btnGerar5, FUi->btnGerar6, FUi->btnGerar7};
    const QList<QPushButton*> pdf{FUi->btnPDF1, FUi->btnPDF2, FUi->btnPDF3, FUi->btnPDF4,
                                  FUi->btnPDF5, FUi->btnPDF6, FUi->btnPDF7};
    const QList<QPushButton*> excel{FUi->btnExcel1, FUi->btnExcel2, FUi->btnExcel3, FUi->btnExcel4,
                                    FUi->btnExcel5, FUi->btnExcel6, FUi->btnExcel7};
    for (int i = 0; i < 7; ++i) {
        const int pagina = i + 1;
        // The page number is captured by value, so each connection keeps its own.
        connect(gerar[i], &QPushButton::clicked, this, [this, pagina] { GerarRelatorio(pagina); });
        connect(pdf[i], &QPushButton::clicked, this, [this, pagina] { ExportarPDF(pagina); });
        connect(excel[i], &QPushButton::clicked, this, [this, pagina] { ExportarExcel(pagina); });
    }
    connect(FUi->btnBuscar7, &QPushButton::clicked, this, &TfrmFiltrosRelatorios::btnBuscarClick);
    connect(FUi->btnFechar, &QPushButton::clicked, this, &QDialog::close);
}

// Defined here, where the generated Ui class is complete, because the unique_ptr in the header
// needs the full type to delete it.
TfrmFiltrosRelatorios::~TfrmFiltrosRelatorios() = default;

// The dialog keeps the pointer without owning it, so the database has to outlive its use here.
// With null the lists stay as they are, and Conferir and btnBuscarClick later refuse to run.
void TfrmFiltrosRelatorios::DefinirConexao(db::Database* AConnection, int AEmpresa)
{
    FConnection = AConnection;
    FEmpresa = AEmpresa;
    if (FConnection)
        PreencherListas();
}

// Expects a query whose first column is the code and second the name, with an :EMPRESA parameter,
// and a connection already set. Clearing first means that a second call does not double the
// entries.
void TfrmFiltrosRelatorios::PreencherLista(QComboBox* ALista, const QString& ASql)
{
    ALista->clear();
    ALista->addItem(QStringLiteral("TODOS"), 0);
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction t(*FConnection, opcoes);
    t.start();
    db::Query q(*FConnection, t, ASql);
    q.setInt(QStringLiteral("EMPRESA"), FEmpresa);
    for (q.open(); !q.eof(); q.next()) {
        const int codigo = q.field(0).asInt();
        const QString nome = q.field(1).asString().trimmed();
        // The code travels as the entry's data, and Codigo reads it back from there. A code with a
        // name shows as "12 - BEBIDAS"; one with a blank name shows as "12".
        ALista->addItem(nome.isEmpty() ? QString::number(codigo) : QStringLiteral("%1 - %2").arg(codigo).arg(nome), codigo);
    }
    q.close();
    t.commit();
    ALista->setCurrentIndex(0);
}

void TfrmFiltrosRelatorios::PreencherListas()
{
    // The lists come from the products, so they offer just the codes in use by this company. The
    // LEFT JOIN keeps a code whose group record does not exist, which an inner join would hide.
    const QString grupos = QStringLiteral(
        "SELECT DISTINCT P.GRUPO, G.DESCRICAO FROM CAD_PRODUTOS P LEFT JOIN CAD_GRUPO G ON G.CODIGO = P.GRUPO "
        "WHERE P.GRUPO IS NOT NULL AND P.EMPRESA = :EMPRESA ORDER BY 1");
    const QString subgrupos = QStringLiteral(
        "SELECT DISTINCT P.SUBGRUPO, S.DESCRICAO FROM CAD_PRODUTOS P LEFT JOIN CAD_SUBGRUPO S ON S.CODIGO = P.SUBGRUPO "
        "WHERE P.SUBGRUPO IS NOT NULL AND P.EMPRESA = :EMPRESA ORDER BY 1");
    const QString fornecedores = QStringLiteral(
        "SELECT DISTINCT P.FORNECEDOR, F.NOME FROM CAD_PRODUTOS P LEFT JOIN CAD_FORNECEDOR F ON F.CODIGO = P.FORNECEDOR "
        "WHERE P.FORNECEDOR IS NOT NULL AND P.EMPRESA = :EMPRESA ORDER BY 1");
    // Each list runs the query for itself, ten small reads in all for the three kinds.
    for (QComboBox* c : {FUi->cbxGrupo1, FUi->cbxGrupo3, FUi->cbxGrupo4, FUi->cbxGrupo5, FUi->cbxGrupo6})
        PreencherLista(c, grupos);
    for (QComboBox* c : {FUi->cbxSubGrupo1, FUi->cbxSubGrupo3, FUi->cbxSubGrupo4, FUi->cbxSubGrupo6})
        PreencherLista(c, subgrupos);
    PreencherLista(FUi->cbxFornecedor1, fornecedores);
}

// Stops at the first problem and shows a single message. Executar dereferences FConnection right
// after this check, so the null test has to stay here.
bool TfrmFiltrosRelatorios::Conferir(int APagina)
{
    if (!FConnection) {
        Mensagem(this, QStringLiteral("Conexão com o banco não foi configurada!"));
        return false;
    }
    if (APagina == 7 && Numero(FUi->edtProduto7) <= 0) {
        Mensagem(this, QStringLiteral("Informe o código do produto!"));
        FUi->edtProduto7->setFocus();
        return false;
    }
    // Pages without a period get a pair of null pointers, which skips the comparison below. Equal
    // dates pass, giving a period of one day.
    const std::pair<QDateEdit*, QDateEdit*> periodo = APagina == 2   ? std::pair{FUi->dtpDataIni2, FUi->dtpDataFim2}
                                                      : APagina == 5 ? std::pair{FUi->dtpDataIni5, FUi->dtpDataFim5}
                                                      : APagina == 7 ? std::pair{FUi->dtpDataIni7, FUi->dtpDataFim7}
                                                                     : std::pair<QDateEdit*, QDateEdit*>{};
    if (periodo.first && periodo.first->date() > periodo.second->date()) {
        Mensagem(this, QStringLiteral("Data inicial não pode ser maior que data final!"));
        return false;
    }
    return true;
}

// Each case reads the widgets of its own page and calls one report method, which builds the report
// and shows the preview before returning. Exceptions are left to Executar.
void TfrmFiltrosRelatorios::Construir(TRelatoriosEstoque& ARelatorio, int APagina)
{
    switch (APagina) {
    case 1: {
        // The codes are those RelatorioPosicaoEstoque tests: 0 lists inactive products, 1 active
        // ones, and 2 adds no condition.
        const int ativo = FUi->cbxAtivo1->currentText() == u"NAO" ? 0 : FUi->cbxAtivo1->currentText() == u"TODOS" ? 2 : 1;
        ARelatorio.RelatorioPosicaoEstoque(FUi->dtpDataRef1->date(), Codigo(FUi->cbxGrupo1), Codigo(FUi->cbxSubGrupo1),
                                           Codigo(FUi->cbxFornecedor1), FUi->edtLocal1->text().trimmed(), ativo,
                                           FUi->cbxOrdenacao1->currentText());
        break;
    }
    case 2: {
        const QString subtipo = FUi->cbxSubTipo2->currentText();
        ARelatorio.RelatorioMovimentacaoEstoque(FUi->dtpDataIni2->date(), FUi->dtpDataFim2->date(), Numero(FUi->edtProduto2),
                                                TipoMovimento(FUi->cbxTipo2), subtipo == u"TODOS" ? QString() : subtipo,
                                                Numero(FUi->edtUsuario2), FUi->edtLocal2->text().trimmed());
        break;
    }
    case 3:
        ARelatorio.RelatorioEstoqueMinimo(Codigo(FUi->cbxGrupo3), Codigo(FUi->cbxSubGrupo3), FUi->chkZerados3->isChecked(),
                                          FUi->cbxOrdenacao3->currentText());
        break;
    case 4:
        ARelatorio.RelatorioInventario(Codigo(FUi->cbxGrupo4), Codigo(FUi->cbxSubGrupo4), FUi->edtLocal4->text().trimmed(),
                                       FUi->chkComEstoque4->isChecked());
        break;
    case 5:
        // Position 1 selects the analysis by quantity; any other position, even no selection,
        // gives the one by value.
        ARelatorio.RelatorioCurvaABC(FUi->dtpDataIni5->date(), FUi->dtpDataFim5->date(), Codigo(FUi->cbxGrupo5),
                                     FUi->cbxTipoAnalise5->currentIndex() == 1 ? QStringLiteral("QUANTIDADE")
                                                                               : QStringLiteral("VALOR"));
        break;
    case 6:
        ARelatorio.RelatorioProdutosZerados(Codigo(FUi->cbxGrupo6), Codigo(FUi->cbxSubGrupo6),
                                            FUi->chkInativos6->isChecked(), Numero(FUi->edtDias6));
        break;
    case 7:
        ARelatorio.RelatorioHistoricoProduto(Numero(FUi->edtProduto7), FUi->dtpDataIni7->date(), FUi->dtpDataFim7->date(),
                                             TipoMovimento(FUi->cbxTipo7));
        break;
    default:
        break;
    }
}

// The file name is asked for before the filters are checked and before any query, so cancelling
// the dialog costs nothing. A blank name from the presenter counts as cancelled.
void TfrmFiltrosRelatorios::Executar(int APagina, TSaida ASaida)
{
    // Keeps the index into kPrefixos within its seven entries.
    if (APagina < 1 || APagina > 7)
        return;
    QString arquivo;
    if (ASaida != TSaida::Visualizar) {
        const bool pdf = ASaida == TSaida::PDF;
        const QString extensao = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
        const QString proposto = QString::fromLatin1(kPrefixos[APagina - 1])
                                 + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + extensao;
        arquivo = ui::presenter().saveFileName(pdf ? QStringLiteral("Exportar PDF") : QStringLiteral("Exportar Excel"),
                                               proposto,
                                               pdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("Excel Files (*.xlsx)"));
        if (arquivo.isEmpty())
            return;
        // A name typed without the extension gets it: "estoque" becomes "estoque.xlsx", and
        // "estoque.XLSX" stays as typed.
        if (!arquivo.endsWith(QLatin1Char('.') + extensao, Qt::CaseInsensitive))
            arquivo += QLatin1Char('.') + extensao;
    }
    if (!Conferir(APagina))
        return;

    auto relatorio = std::make_unique<TRelatoriosEstoque>(*FConnection, FUi->ProgressBar, FEmpresa);
    // Lets RelatorioAtual() reach the report while it is running, which is possible because the
    // report processes events as it advances.
    FRelatorio = relatorio.get();
    try {
        // An export passes through the preview too, as building the report shows it. If the query
        // found no rows, the export that follows just says that there is no report.
        Construir(*relatorio, APagina);
        if (ASaida == TSaida::PDF)
            relatorio->ExportarPDF(arquivo);
        else if (ASaida == TSaida::Excel)
            relatorio->ExportarExcel(arquivo);
    } catch (const std::exception& erro) {
        // Already shown by the report; the log keeps it.
        app::TSistemaMensagens::LogarExcecao(erro, QStringLiteral("Relatórios de Estoque"));
    }
    // Runs after a std::exception too, since the catch above does not rethrow, and clears the
    // pointer before the unique_ptr deletes the object at the end of the scope.
    FRelatorio = nullptr;
}

void TfrmFiltrosRelatorios::GerarRelatorio(int APagina)
{
    Executar(APagina, TSaida::Visualizar);
}

void TfrmFiltrosRelatorios::ExportarPDF(int APagina)
{
    Executar(APagina, TSaida::PDF);
}

void TfrmFiltrosRelatorios::ExportarExcel(int APagina)
{
    Executar(APagina, TSaida::Excel);
}

// Shows the product's name beside the code as a help to the user. It changes no filter, and the
// report can be run without it.
void TfrmFiltrosRelatorios::btnBuscarClick()
{
    const int codigo = Numero(FUi->edtProduto7);
    if (codigo <= 0) {
        Mensagem(this, QStringLiteral("Informe um código válido!"));
        return;
    }
    if (!FConnection) {
        Mensagem(this, QStringLiteral("Conexão com o banco não foi configurada!"));
        return;
    }
    try {
        db::TransactionOptions opcoes;
        opcoes.readOnly = true;
        db::Transaction t(*FConnection, opcoes);
        t.start();
        // The company is part of the key, so a code that exists only in another company is
        // reported as not found.
        db::Query q(*FConnection, t,
                    QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("CODIGO"), codigo);
        q.setInt(QStringLiteral("EMPRESA"), FEmpresa);
        q.open();
        FUi->lblNomeProduto7->setText(q.eof() ? QStringLiteral("Produto não encontrado!")
                                              : QStringLiteral("Produto: ") + q.field(0).asString());
        q.close();
        t.commit();
    } catch (const std::exception& erro) {
        // Nothing has shown this error yet, unlike those caught in Executar, so it goes to
        // TratarErro instead of just the log.
        app::TSistemaMensagens::TratarErro(erro, QStringLiteral("Relatórios de Estoque"));
    }
}

} // namespace tolv::operations
