#pragma once
// "Relatórios de Estoque": the modal window of the seven stock reports, one page of filters per
// report, each with "Gerar Relatório" (build and preview), "Exportar PDF" and "Exportar Excel"
// (the save dialog, then the same build and the export of that report). Page 7 looks a product
// up by its code ("Buscar"). The bottom panel holds "Fechar" and the progress bar the reports
// advance. The group, sub-group and supplier lists show the company's codes with their names and
// hand over the code. Layout in FrmFiltrosRelatorios.ui.
#include <QDialog>

#include <memory>

class QComboBox;

namespace Ui { class FrmFiltrosRelatorios; }
namespace tolv::db { class Database; }

namespace tolv::operations {

class TRelatoriosEstoque;

class TfrmFiltrosRelatorios : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFiltrosRelatorios(QWidget* parent = nullptr);
    ~TfrmFiltrosRelatorios() override;

    // The connection the reports read (null: none) and the company whose products they cover;
    // fills the lists.
    void DefinirConexao(db::Database* AConnection, int AEmpresa);

    // The commands of page APagina (1 to 7).
    void GerarRelatorio(int APagina);
    void ExportarPDF(int APagina);
    void ExportarExcel(int APagina);
    void btnBuscarClick();

    // The report object of the command in progress (null between commands).
    TRelatoriosEstoque* RelatorioAtual() const { return FRelatorio; }

    std::unique_ptr<Ui::FrmFiltrosRelatorios> FUi;

private:
    enum class TSaida { Visualizar, PDF, Excel };
    void Executar(int APagina, TSaida ASaida);
    bool Conferir(int APagina);
    void Construir(TRelatoriosEstoque& ARelatorio, int APagina);
    void PreencherListas();
    void PreencherLista(QComboBox* ALista, const QString& ASql);

    db::Database* FConnection = nullptr;
    int FEmpresa = 0;
    TRelatoriosEstoque* FRelatorio = nullptr;
};

} // namespace tolv::operations
