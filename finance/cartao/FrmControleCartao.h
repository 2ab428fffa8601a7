#pragma once
// "Controle de Cartão de Credito e Debito" (a tab, the main window's "Vendas com Cartão"): the
// company's card instalments still to be credited ("Cartão", latest due date first, several rows
// selectable, Ctrl+A or the header's box selects them all, a row's check box adds or takes that
// row) and the credited ones ("Histórico"). "Baixar" credits the current row in TFrmBaixarCartao,
// or two or more selected rows in a batch through TFrmBaixarCartaoLote; "Estornar" reverses the
// current credited row, its whole batch when it was credited in one. The writes are TBaixaCartao's.
// The layout is FrmControleCartao.ui.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

#include <memory>

class QPushButton;
class QStackedWidget;

namespace Ui { class FrmControleCartao; }
namespace tolv::ui { class DataGrid; }

namespace tolv::finance {

struct TSelecaoCartao;

class TFrmControleCartao : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmControleCartao(QWidget* AOwner = nullptr);
    ~TFrmControleCartao() override;

    void AtualizarListas();
    // The codes of the selected rows of "Cartão", in the list's order.
    QList<int> CodigosSelecionados() const;
    TSelecaoCartao SomarSelecao() const;

    // The check-box column: a row's box ticks or unticks that row alone; the header's box ticks
    // every row, or unticks them all when all are ticked.
    void MarcarLinha(int ALinha);
    void MarcarTodas();

    void btnCartaoClick();
    void btnHistoricoClick();
    void btnBaixarClick();
    void btnEstornarClick();

    ui::DataSet QryCartao;
    ui::DataSet QryHistorico;
    QStackedWidget* pgcCartao = nullptr;
    ui::DataGrid* grdCartao = nullptr;
    ui::DataGrid* grdHistorico = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;

protected:
    void FormCreate() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void BaixarLote();
    void EstornarLote(const QString& ALote);
    void Comando(const QString& AAcao, const std::function<void()>& ATrabalho);

    std::unique_ptr<Ui::FrmControleCartao> FUi;
};

} // namespace tolv::finance
