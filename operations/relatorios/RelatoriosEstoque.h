#pragma once
// The seven stock reports: stock position, movements, products below the minimum, the inventory
// sheet, the ABC curve, products with zero stock and one product's history. Each reads the
// products (and their movements) of one company on the connection it is given, lays the rows out
// as a banded report with the common frame (title band with the date, column header, detail rows)
// and shows it in the preview; the last built report is exported to PDF or to a spreadsheet.
//
// One object per command: each build replaces the object's report, and an empty result (a plain
// message) leaves none, so an export that follows answers that no report was built. A failure is
// shown as "Erro ao gerar relatório: ..." and raised again to the caller. The movement and history
// reports list every movement (each one moved the balance: a cancelled sale's exit shows beside its
// return); the ABC curve counts no exit marked cancelled (those of cancelled and denied sales).
// Every filter value is a bound parameter; the orders come from fixed lists.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QProgressBar;

namespace tolv::db { class Database; }
namespace tolv::report {
class Report;
struct Document;
} // namespace tolv::report

namespace tolv::operations {

// A column of a report: caption, field (empty: a blank column to fill in by hand), left edge and
// width on the band (design pixels), right alignment and the display mask of numbers. A text wider
// than its column is cut at the column, except in a whole column (codes and references, which a
// cut would turn into other codes): there the font shrinks, down to 6 points, and what still does
// not fit goes on to further lines of a taller row.
struct TColunaRelatorio
{
    enum class TCorte { Cortar, Inteiro };

    TColunaRelatorio() = default;
    TColunaRelatorio(const QString& ATitulo, const QString& ACampo, double AEsquerda, double ALargura,
                     bool ADireita = false, const QString& AMascara = {}, TCorte ACorte = TCorte::Cortar)
        : Titulo(ATitulo), Campo(ACampo), Esquerda(AEsquerda), Largura(ALargura), Direita(ADireita), Mascara(AMascara),
          Corte(ACorte)
    {
    }

    QString Titulo;
    QString Campo;
    double Esquerda = 0;
    double Largura = 0;
    bool Direita = false;
    QString Mascara;
    TCorte Corte = TCorte::Cortar;
};

// The rows a report read, with their column names.
struct TDadosRelatorio
{
    QStringList Campos;
    QList<QVariantList> Linhas;

    int Coluna(const QString& ACampo) const { return int(Campos.indexOf(ACampo)); }
    QVariant Valor(int ALinha, const QString& ACampo) const;
    // The column's values, one per row.
    QVariantList Valores(const QString& ACampo) const;
};

class TRelatoriosEstoque
{
public:
    // AEmpresa: the company whose products the reports cover. AProgressBar may be null.
    TRelatoriosEstoque(db::Database& AConnection, QProgressBar* AProgressBar, int AEmpresa);
    ~TRelatoriosEstoque();
    TRelatoriosEstoque(const TRelatoriosEstoque&) = delete;
    TRelatoriosEstoque& operator=(const TRelatoriosEstoque&) = delete;

    // Group, sub-group, supplier and the other codes filter when above zero; texts when not blank.
    // AAtivo: 0 inactive only, 1 active only, 2 all. AOrdenacao: "DESCRICAO", "REFERENCIA" or
    // "ESTOQUE".
    void RelatorioPosicaoEstoque(const QDate& AData, int AGrupo, int ASubGrupo, int AFornecedor, const QString& ALocal,
                                 int AAtivo, const QString& AOrdenacao);
    // ATipo: 'E', 'S', 'A', 'T' or empty; ASubTipo: the sub-type or empty.
    void RelatorioMovimentacaoEstoque(const QDate& ADataIni, const QDate& ADataFim, int AProduto, const QString& ATipo,
                                      const QString& ASubTipo, int AUsuario, const QString& ALocal);
    // AOrdenacao: "ESTOQUE", "DESCRICAO" or "STATUS".
    void RelatorioEstoqueMinimo(int AGrupo, int ASubGrupo, bool AIncluirZerados, const QString& AOrdenacao);
    void RelatorioInventario(int AGrupo, int ASubGrupo, const QString& ALocal, bool AComEstoque);
    // ATipoAnalise: "VALOR" or "QUANTIDADE". Counts what was sold: the items of the period's
    // concluded sales (issued on those days), neither cancelled nor denied, at their charged value.
    void RelatorioCurvaABC(const QDate& ADataIni, const QDate& ADataFim, int AGrupo, const QString& ATipoAnalise);
    void RelatorioProdutosZerados(int AGrupo, int ASubGrupo, bool AIncluirInativos, int ADiasSemMov);
    void RelatorioHistoricoProduto(int AProduto, const QDate& ADataIni, const QDate& ADataFim, const QString& ATipoMov);

    void ExportarPDF(const QString& ANomeArquivo);
    void ExportarExcel(const QString& ANomeArquivo);

    // The last built report: whether there is one, its title, columns and rows, and its pages
    // (laid out again).
    bool RelatorioGerado() const { return FRLReport != nullptr; }
    const QString& Titulo() const { return FTitulo; }
    const QList<TColunaRelatorio>& Colunas() const { return FColunas; }
    const TDadosRelatorio& Dados() const { return FDados; }
    report::Document Documento() const;

private:
    struct TDefinicao;
    void Gerar(const TDefinicao& ADefinicao);
    void Progresso(int AValor);
    void Montar(const TDefinicao& ADefinicao);

    db::Database& FConnection;
    QProgressBar* FProgressBar;
    int FEmpresa;
    std::unique_ptr<report::Report> FRLReport;
    QString FTitulo;
    QList<TColunaRelatorio> FColunas;
    TDadosRelatorio FDados;
};

} // namespace tolv::operations
