#pragma once
// The two printed reports over receivable titles, both read from VIEW_FIN_CTARECEBER for one
// company and filtered alike: the extract ("Extrato de Contas a Receber": every title of the
// period, paid or not, with what was received) and the open list ("Contas a Receber": the titles
// still open). Cancelled titles are never listed.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace tolv::db { class Database; }
namespace tolv::report { struct Document; }

namespace tolv::finance {

struct TFiltroRelReceber
{
    QDate FDataIni, FDataFim;
    QString FRestricaoCredito; // "" any customer, 'SIM' blocked ones, 'NAO' the others
    // Codes as typed; one that does not read as a number filters on 0.
    QString FCliente, FVendedor, FContaCaixa, FCarteira, FContaCorrente, FFormaPagamento;
    // "All" boxes: a ticked box (or an empty code) leaves its selection out.
    bool FChkClientes = true, FChkRepres = true, FChkContaCaixa = true, FChkCarteira = true,
         FChkContaBancaria = true, FChkFormaPagto = true;
    int FAgruparIndex = 0; // the period's and the order's date: 0 due date, 1 issue, 2 payment
};

struct TConsultaRelReceber
{
    QString Sql;
    QList<std::pair<QString, QVariant>> Parametros;
};

// The statement of a report. AApenasAbertos: the open list (titles with QUITADO 'NAO').
TConsultaRelReceber MontarConsultaRelReceber(const TFiltroRelReceber& AFiltro, int AEmpresa, bool AApenasAbertos);

// What both reports hold: the database, the company and its name for the footer, the filter.
class TRelatorioReceber
{
public:
    TRelatorioReceber(db::Database& ABanco, int AEmpresa, QString ARazaoSocial, TFiltroRelReceber AFiltro);

protected:
    db::Database& FBanco;
    int FEmpresa;
    QString FRazaoSocial;
    TFiltroRelReceber FFiltro;
};

class TFrmRelReceb_Extrato : public TRelatorioReceber
{
public:
    using TRelatorioReceber::TRelatorioReceber;
    // The laid-out pages; database errors are raised.
    report::Document Preparar();
    // The report of the logged-in company, previewed; a failure is shown ("Erro ao gerar
    // relatório: ...") and logged.
    static void CreateReport(const TFiltroRelReceber& AFiltro);
};

class TFrmRelReceb_Receber : public TRelatorioReceber
{
public:
    using TRelatorioReceber::TRelatorioReceber;
    report::Document Preparar();
    // As the extract's; the failure's message adds the statement ("SQL: ...").
    static void CreateReport(const TFiltroRelReceber& AFiltro);
};

} // namespace tolv::finance
