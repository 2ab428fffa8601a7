#pragma once
// The dashboard page: rows 12 column units wide whose cells span units, empty lines between rows,
// the background "#F8F8FA" and the text colour "#585858". Below 768px of width every box on the
// page turns narrow (smaller counts, a bottom margin).
#include <QImage>
#include <QWidget>

class QVBoxLayout;
class QGridLayout;

namespace tolv::ui {

class TPaginaGrade : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Colunas = 12;
    static constexpr int LarguraEstreita = 768;

    explicit TPaginaGrade(QWidget* parent = nullptr);

    // Empty lines of text before the next row.
    void PularLinhas(int AQuantidade = 1);
    // Starts a row; cells are then added from the left.
    void NovaLinha();
    // Adds AWidget to the current row over AColunas units (a row is started when there is none).
    void AdicionarCelula(QWidget* AWidget, int AColunas);
    // Removes every row and line.
    void Limpar();

    int Linhas() const { return FLinhas; }
    // The page as it is drawn now, for tests and screenshots.
    QImage Renderizar();

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void AplicarLargura();

    QVBoxLayout* FLayout;
    QGridLayout* FLinha = nullptr;
    int FColuna = 0;
    int FLinhas = 0;
};

} // namespace tolv::ui
