#pragma once
// "Impressão de Etiquetas": the label print queue of the selected company. Page "Lista de Impressão"
// lists the queue ("F5 | Localizar " finds a queue code) with "F2 | Pesquisar", "F4 | Imprimir"
// (the panel choosing the layout, "Confirmar" prints), "F3 | Limpar", "Configurações" (the layout
// editor) and "Sair | Esc."; page "Lista de Produtos" lists the company's products ("F7 | Localizar "
// filters them) to queue with "F8 | Quantidade" and "F6 | Adicionar". The page tabs are hidden. The
// function keys of the captions work from anywhere on the screen.
#include "app/telas/FrmUniversal.h"
#include "operations/etiquetas/ImpressaoEtiquetas.h"

#include <QList>
#include <memory>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tolv::devices { class TFiscalETQ; }
namespace tolv::ui { class DataGrid; }

namespace tolv::operations {

class TFilaEtiquetas;

class TFrmEtiquetas : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmEtiquetas(QWidget* parent = nullptr);
    ~TFrmEtiquetas() override;

    TFilaEtiquetas& Fila() { return *FFila; }
    devices::TFiscalETQ& Etq() { return *FEtq; }
    int Empresa() const { return FEmpresa; }

    void btnPesquisarClick();
    void btnImprimirClick();
    void btnConfirmarClick();
    void btnSairPainelClick();
    void btnLimparClick();
    void btnConfiguracoesClick();
    void btnAdicionarClick();
    void AbrirFila();
    void AbrirProdutos();

    QTabWidget* pgcEtiquetas = nullptr;
    ui::DataGrid* grdFila = nullptr;
    ui::DataGrid* grdProdutos = nullptr;
    QLineEdit* edtLocalizarFila = nullptr;
    QLineEdit* edtLocalizarProdutos = nullptr;
    QLineEdit* edtQuantidade = nullptr;
    QPushButton* btnPesquisar = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnLimpar = nullptr;
    QPushButton* btnConfiguracoes = nullptr;
    QPushButton* btnSair = nullptr;
    QPushButton* btnAdicionar = nullptr;
    QPushButton* btnSairProdutos = nullptr;
    QFrame* pnlImprimir = nullptr;
    QComboBox* cbxEtiqueta = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSairPainel = nullptr;

protected:
    void FormCreate() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CarregarModelos();
    bool Executar(const QString& AAcao, const std::function<void()>& AAcaoTela);
    void Aviso(const QString& ATexto);

    std::unique_ptr<TFilaEtiquetas> FFila;
    std::unique_ptr<devices::TFiscalETQ> FEtq;
    QList<TModeloEtiqueta> FModelos;
    int FEmpresa = 0;
};

} // namespace tolv::operations
