/*
 * Builds and previews two receivables reports that share one query builder, one set of styles and
 * the same header, column and footer helpers. CreateReport() goes through Visualizar(), which
 * makes the report object for the logged-in company, calls Preparar() and shows the result.
 * Preparar() runs the statement from MontarConsultaRelReceber(), adds the bands, hooks a callback
 * that fills the detail cells for each record, and totals the same rows in a separate pass.
 * Statement text and parameters grow side by side, so a new condition needs its value added to
 * Parametros as well.
 */
#include "finance/relatorios/RelatoriosReceber.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Rows.h"
#include "platform/report/FieldText.h"
#include "platform/report/NumberMask.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Presenter.h"

#include <QTime>

namespace tolv::finance {

namespace {

// The period's column and the order, by the index of "Ordem:"; never a typed text.
const char* const ColunaData[] = {"VENCIMENTO", "DATA_EMISSAO", "DATA_PAGAMENTO"};

// Blank text, text that is not a number and a number too big for int all give 0: " 42 " gives 42,
// "4a" gives 0. The query still gets its condition for a mistyped code, so the report narrows to
// code 0 instead of silently listing everything.
int Codigo(const QString& ATexto)
{
    bool ok = false;
    const int codigo = ATexto.trimmed().toInt(&ok);
    return ok ? codigo : 0;
}

QString Texto(const db::Row& ALinha, const char* ACampo)
{
    return report::fieldText(ALinha.value(QLatin1String(ACampo)));
}

double Numero(const db::Row& ALinha, const char* ACampo)
{
    return ALinha.value(QLatin1String(ACampo)).toDouble();
}

QString Dinheiro(double AValor)
{
    return report::formatNumberMask(AValor, QStringLiteral("#,##0.00"));
}

// One column of the detail table; numero right-aligns both its head and its cells. titulo is read
// back with fromUtf8, because heads such as "Situação" have accents.
struct TColuna
{
    const char* titulo;
    double x, largura;
    bool numero;
};

struct TEstilos
{
    report::TextStyle normal, negrito, titulo;
    // Takes the style by value, so the caller's own style keeps its alignment.
    static report::TextStyle Direita(report::TextStyle s)
    {
        s.align = Qt::AlignRight | Qt::AlignTop;
        return s;
    }
};

// negrito is copied from normal after the font and shrinkToFit are set, so it inherits both; a
// setting added to normal below the copy would not reach it.
TEstilos Estilos()
{
    TEstilos e;
    e.normal.font = report::font(QStringLiteral("Arial"), 7);
    e.normal.shrinkToFit = true;
    e.negrito = e.normal;
    e.negrito.font.bold = true;
    e.titulo.font = report::font(QStringLiteral("Arial"), 12, true);
    return e;
}

// The page header of both reports: its title, "Emissão:" with the date and time, the page.
void Cabecalho(report::Report& ARel, const TEstilos& AEstilos, const QString& ATitulo, const QString& AEmissao)
{
    using namespace report;
    const double w = ARel.printableWidth();
    // The clock is read once, so the date and the time printed belong to the same instant even
    // around midnight.
    const QDateTime agora = QDateTime::currentDateTime();
    Band& topo = ARel.addBand(BandKind::PageHeader, 14);
    topo.addText(QRectF(0, 0, 120, 7), ATitulo, AEstilos.titulo);
    topo.addText(QRectF(w - 70, 0, 70, 4),
                 AEmissao + core::formatDate(agora.date()) + QStringLiteral(" - ") + agora.time().toString(QStringLiteral("hh:mm:ss")),
                 TEstilos::Direita(AEstilos.normal));
    // The text comes from a callback because the page number is known only as the pages are laid
    // out; the second argument is not used.
    topo.addPageText(QRectF(w - 70, 5, 70, 4), [](int pagina, int) { return QStringLiteral("Pagina: %1").arg(pagina); },
                     TEstilos::Direita(AEstilos.normal));
    topo.addLine(QPointF(0, 12), QPointF(w, 12), Pen{0.3});
}

// The column heads over the detail band of `ARegistros` rows, one cell per column in `ACelulas`.
report::Band& Colunas(report::Report& ARel, const TEstilos& AEstilos, const QList<TColuna>& AColunas, int ARegistros,
                      QList<report::TextItem*>& ACelulas)
{
    using namespace report;
    Band& titulos = ARel.addBand(BandKind::ColumnHeader, 6);
    titulos.addRect(QRectF(0, 0, ARel.printableWidth(), 5.5), QColor(225, 225, 225));
    Band& linha = ARel.addDetail(4.5, ARegistros);
    for (const TColuna& c : AColunas) {
        // Head and cell share x, width and alignment, so they line up. The 1 taken off the width
        // keeps neighbours apart: a column at 48 that is 22 wide is written from 48 to 69, and the
        // next starts at 70.
        const TextStyle cabeca = c.numero ? TEstilos::Direita(AEstilos.negrito) : AEstilos.negrito;
        titulos.addText(QRectF(c.x, 1, c.largura - 1, 4), QString::fromUtf8(c.titulo), cabeca);
        // Cells are appended in the order of AColunas, so index i is column i. The reports'
        // callbacks use fixed indexes, and inserting a column shifts all those after it.
        ACelulas << &linha.addText(QRectF(c.x, 0.3, c.largura - 1, 4), QString(),
                                   c.numero ? TEstilos::Direita(AEstilos.normal) : AEstilos.normal);
    }
    return linha;
}

// What is still owed on a title: the open balance of an open title (a discount granted is not owed,
// and the rest of a partial settlement is owed once, on its complementary title); nothing on a
// settled one.
double Restante(const db::Row& ATitulo)
{
    return Texto(ATitulo, "QUITADO") == QLatin1String("NAO") ? Numero(ATitulo, "VALOR_SALDO") : 0;
}

// The page footer of both reports: the company's name under a line.
void Rodape(report::Report& ARel, const TEstilos& AEstilos, const QString& ARazaoSocial)
{
    using namespace report;
    const double w = ARel.printableWidth();
    Band& rodape = ARel.addBand(BandKind::PageFooter, 6);
    rodape.alignToBottom = true;
    rodape.addLine(QPointF(0, 0.5), QPointF(w, 0.5), Pen{0.2});
    rodape.addText(QRectF(0, 1.5, w, 4), ARazaoSocial, AEstilos.normal);
}

// Previews the report of the logged-in company; a failure is logged and shown, with AComplemento
// after the error's text.
template <class TRelatorio>
void Visualizar(const TFiltroRelReceber& AFiltro, const QString& AComplemento = {})
{
    const auto& empresa = app::SessaoEmpresa().DadosEmpresa();
    // Building the report, running its query and previewing it all happen inside the try, so a
    // failure in any of the three ends in the same message.
    try {
        TRelatorio relatorio(app::dmConexao().DBConexao(), empresa.EMPRESA, empresa.RAZAO_SOCIAL, AFiltro);
        report::preview(relatorio.Preparar());
    } catch (const std::exception& erro) {
        const QString mensagem = QStringLiteral("Erro ao gerar relatório: ") + app::TSistemaMensagens::TextoDoErro(erro) + AComplemento;
        app::TSistemaMensagens::Logar(mensagem, app::TTipoMensagem::tmErro);
        ui::presenter().message(ui::MessageIcon::Error, QStringLiteral("Erro"), mensagem);
    }
}

} // namespace

// Adds conditions one by one. For company 3, open titles only, index 0, a period of 1 to 31
// January and the customer box unticked with "42", the statement asks for EMPRESA = 3, QUITADO =
// 'NAO', VENCIMENTO within those days and CODIGO_CLIENTE = 42, ordered by VENCIMENTO and then
// NOME_CLIENTE.
TConsultaRelReceber MontarConsultaRelReceber(const TFiltroRelReceber& AFiltro, int AEmpresa, bool AApenasAbertos)
{
    TConsultaRelReceber c;
    // The open balance is the title's own (VALOR_SALDO), which the view does not carry.
    c.Sql = QStringLiteral(" SELECT V.*, (SELECT R.VALOR_SALDO FROM FIN_CTARECEBER R WHERE R.CODIGO = V.CODIGO) "
                           "AS VALOR_SALDO FROM VIEW_FIN_CTARECEBER V WHERE EMPRESA=:EMPRESA ");
    c.Parametros << std::pair{QStringLiteral("EMPRESA"), QVariant(AEmpresa)};
    if (AApenasAbertos) {
        c.Sql += QStringLiteral(" AND QUITADO=:QUITADO ");
        c.Parametros << std::pair{QStringLiteral("QUITADO"), QVariant(QStringLiteral("NAO"))};
    } else {
        // The status must be spelled exactly as it is here; TBaixaTitulo::Estornar() tests the
        // same text, and another spelling in this place would let cancelled titles through. In SQL
        // a NULL QUITADO does not satisfy <> either, so such a row is also left out.
        c.Sql += QStringLiteral(" AND QUITADO<>:CANCELADO ");
        c.Parametros << std::pair{QStringLiteral("CANCELADO"), QVariant(QStringLiteral("CENCELADO"))};
    }
    if (!AFiltro.FRestricaoCredito.isEmpty()) {
        c.Sql += QStringLiteral(" AND BLOQUEADO = :BLOQUEADO ");
        c.Parametros << std::pair{QStringLiteral("BLOQUEADO"), QVariant(AFiltro.FRestricaoCredito)};
    }
    // The index picks an entry of ColunaData, so one outside 0 to 2 is pulled to the nearest end:
    // 7 becomes 2, -1 becomes 0.
    const int indice = qBound(0, AFiltro.FAgruparIndex, 2);
    const QString coluna = QString::fromLatin1(ColunaData[indice]);
    // arg() replaces both %1 with the column, and both ends of the period are included. A title
    // whose column is NULL fits no period, so choosing the payment date drops titles that have
    // none.
    c.Sql += QStringLiteral(" AND (%1>=:data1 AND %1<=:data2) ").arg(coluna);
    c.Parametros << std::pair{QStringLiteral("data1"), QVariant(AFiltro.FDataIni)}
                 << std::pair{QStringLiteral("data2"), QVariant(AFiltro.FDataFim)};
    // codigo is a reference into AFiltro, so the array copies no text and is valid only while the
    // filter lives.
    const struct
    {
        bool todos;
        const QString& codigo;
        const char* coluna;
    } selecoes[] = {{AFiltro.FChkClientes, AFiltro.FCliente, "CODIGO_CLIENTE"},
                    {AFiltro.FChkRepres, AFiltro.FVendedor, "CODIGO_VENDEDOR"},
                    {AFiltro.FChkContaCaixa, AFiltro.FContaCaixa, "CONTA_CAIXA"},
                    {AFiltro.FChkCarteira, AFiltro.FCarteira, "CARTEIRA"},
                    {AFiltro.FChkContaBancaria, AFiltro.FContaCorrente, "CONTA_CORRENTE"},
                    {AFiltro.FChkFormaPagto, AFiltro.FFormaPagamento, "FORMA_PAGTO"}};
    for (const auto& s : selecoes) {
        if (s.todos || s.codigo.trimmed().isEmpty())
            continue;
        // The column's name doubles as the parameter's, giving for example
        // FORMA_PAGTO=:FORMA_PAGTO. This works because each column appears once in the list.
        const QString nome = QString::fromLatin1(s.coluna);
        c.Sql += QStringLiteral(" AND %1=:%1 ").arg(nome);
        c.Parametros << std::pair{nome, QVariant(Codigo(s.codigo))};
    }
    // The column that limits the period also sorts the rows; the customer's name orders titles of
    // the same date.
    c.Sql += QStringLiteral(" ORDER BY   %1, NOME_CLIENTE ").arg(coluna);
    return c;
}

// Only a reference to ABanco is kept, so the database must outlive the report; the name and the
// filter are the report's own.
TRelatorioReceber::TRelatorioReceber(db::Database& ABanco, int AEmpresa, QString ARazaoSocial, TFiltroRelReceber AFiltro)
    : FBanco(ABanco), FEmpresa(AEmpresa), FRazaoSocial(std::move(ARazaoSocial)), FFiltro(std::move(AFiltro))
{
}

report::Document TFrmRelReceb_Extrato::Preparar()
{
    using namespace report;
    const TConsultaRelReceber consulta = MontarConsultaRelReceber(FFiltro, FEmpresa, false);
    // All rows are read before the layout begins, because Colunas() needs the number of records
    // when it adds the detail band.
    const QList<db::Row> titulos = db::readRows(FBanco, consulta.Sql, consulta.Parametros);

    Report rel;
    rel.title = QStringLiteral("Extrato de Contas a Receber");
    const TEstilos e = Estilos();
    Cabecalho(rel, e, QStringLiteral("Extrato de Contas a Receber"), QStringLiteral("Emissão: "));
    const QList<TColuna> colunas = {{"Cliente", 0, 48, false},       {"Duplicata", 48, 22, false},
                                    {"Dt. Emissão", 70, 17, false},  {"Dt. Vencto", 87, 17, false},
                                    {"Vlr Parcela", 104, 18, true},  {"Vlr Recebido", 122, 18, true},
                                    {"Vlr Restante", 140, 18, true}, {"Vlr. Despsa", 158, 16, true},
                                    {"Situação", 175, 15, false}};
    QList<TextItem*> celulas;
    Band& linha = Colunas(rel, e, colunas, int(titulos.size()), celulas);
    // The callback holds its own copy of the rows and pointers to the band's cells. The same nine
    // cells serve every record, so each one has to be set every time, or it would repeat the text
    // of the row before.
    linha.beforePrint = [celulas, titulos](Band&, BandContext& ctx) {
        const db::Row& t = titulos[ctx.record];
        celulas[0]->text = Texto(t, "NOME_CLIENTE");
        celulas[1]->text = Texto(t, "DOCUMENTO");
        celulas[2]->text = Texto(t, "DATA");
        celulas[3]->text = Texto(t, "VENCIMENTO");
        celulas[4]->text = Dinheiro(Numero(t, "VALOR_TOTAL_TITULO"));
        celulas[5]->text = Dinheiro(Numero(t, "VALOR_PAGO"));
        celulas[6]->text = Dinheiro(Restante(t));
        celulas[7]->text = Dinheiro(Numero(t, "DESPESAS_TOTAL"));
        // Any status other than 'SIM' prints as RECEBER.
        const bool pago = Texto(t, "QUITADO") == QLatin1String("SIM");
        celulas[8]->text = pago ? QStringLiteral("PAGO") : QStringLiteral("RECEBER");
        // The colour is set in both cases: without the black branch, the red of an open title
        // would carry over to the paid one after it.
        celulas[8]->style.color = pago ? QColor(Qt::black) : QColor(Qt::red);
    };

    // The totals come from the rows and not from the callback, so they do not depend on when or
    // how often the layout calls it. A title of 100 paid in full and an open one of 50 with a
    // balance of 50 give 150, 100 and 50.
    double aReceber = 0, pago = 0, saldo = 0;
    for (const db::Row& t : titulos) {
        aReceber += Numero(t, "VALOR_TOTAL_TITULO");
        pago += Numero(t, "VALOR_PAGO");
        saldo += Restante(t);
    }
    const double w = rel.printableWidth();
    Band& somas = rel.addBand(BandKind::Summary, 18);
    somas.addLine(QPointF(0, 1), QPointF(w, 1), Pen{0.3});
    const std::pair<QString, double> linhasSoma[] = {{QStringLiteral("A Receber"), aReceber},
                                                     {QStringLiteral("Valor Pago:"), pago},
                                                     {QStringLiteral("Saldo a Receber:"), saldo}};
    // The three lines start at 3, 8 and 13 and are 4.5 high, so the last ends at 17.5, inside the
    // band's 18. A fourth line needs a taller band.
    double y = 3;
    for (const auto& [legenda, valor] : linhasSoma) {
        somas.addText(QRectF(w - 90, y, 50, 4.5), legenda, TEstilos::Direita(e.negrito));
        somas.addText(QRectF(w - 38, y, 38, 4.5), Dinheiro(valor), TEstilos::Direita(e.negrito));
        y += 5;
    }
    Rodape(rel, e, FRazaoSocial);
    return rel.prepare();
}

void TFrmRelReceb_Extrato::CreateReport(const TFiltroRelReceber& AFiltro)
{
    Visualizar<TFrmRelReceb_Extrato>(AFiltro);
}

report::Document TFrmRelReceb_Receber::Preparar()
{
    using namespace report;
    const TConsultaRelReceber consulta = MontarConsultaRelReceber(FFiltro, FEmpresa, true);
    const QList<db::Row> titulos = db::readRows(FBanco, consulta.Sql, consulta.Parametros);

    Report rel;
    rel.title = QStringLiteral("Contas a Receber");
    const TEstilos e = Estilos();
    Cabecalho(rel, e, QStringLiteral("Contas a Receber"), QStringLiteral("Emissão: "));
    const QList<TColuna> colunas = {{"DOC", 0, 25, false},         {"Cliente", 25, 55, false},
                                    {"Histórico", 80, 55, false},  {"Vencimento", 135, 18, false},
                                    {"Borderô", 153, 12, false},   {"Valor", 165, 25, true}};
    QList<TextItem*> celulas;
    Band& linha = Colunas(rel, e, colunas, int(titulos.size()), celulas);
    // As in the extract, one set of cells is refilled for each record, by the order of colunas.
    linha.beforePrint = [celulas, titulos](Band&, BandContext& ctx) {
        const db::Row& t = titulos[ctx.record];
        celulas[0]->text = Texto(t, "DOCUMENTO");
        celulas[1]->text = Texto(t, "NOME_CLIENTE");
        celulas[2]->text = Texto(t, "HISTORICO");
        celulas[3]->text = Texto(t, "VENCIMENTO");
        celulas[4]->text = Texto(t, "DESCONTADO");
        celulas[5]->text = Dinheiro(Numero(t, "VALOR_TOTAL_TITULO"));
    };

    // Adds the full value of each title, the same figure the "Valor" column prints, not its open
    // balance.
    double total = 0;
    for (const db::Row& t : titulos)
        total += Numero(t, "VALOR_TOTAL_TITULO");
    const double w = rel.printableWidth();
    Band& somas = rel.addBand(BandKind::Summary, 8);
    somas.addLine(QPointF(0, 1), QPointF(w, 1), Pen{0.3});
    somas.addText(QRectF(w - 90, 2.5, 50, 4.5), QStringLiteral("Totais =>"), TEstilos::Direita(e.negrito));
    somas.addText(QRectF(w - 38, 2.5, 38, 4.5), Dinheiro(total), TEstilos::Direita(e.negrito));
    Rodape(rel, e, FRazaoSocial);
    return rel.prepare();
}

void TFrmRelReceb_Receber::CreateReport(const TFiltroRelReceber& AFiltro)
{
    // The statement is built here once more, before the report runs, with the same arguments
    // Preparar() uses, so a failure shows the same text. It holds the parameters' names, not their
    // values.
    Visualizar<TFrmRelReceb_Receber>(AFiltro, QStringLiteral("\r\nSQL: ")
                                                  + MontarConsultaRelReceber(AFiltro, app::SessaoEmpresa().DadosEmpresa().EMPRESA, true).Sql);
}

} // namespace tolv::finance
