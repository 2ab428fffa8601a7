#pragma once
// "NFCe": the office's list of the NFC-e and non-fiscal sales every terminal of the company
// recorded, by situation tab, period, customer and a search on the ordering column (a title click
// orders by it, a second click descending). On showing it warns of NFC-e issued offline and opens
// their tab. Its buttons, each also on its function key: "F2 | Cancelar" (TCancelamentoNFCe),
// "F3 | Inutilizar" (TFrmInutilizarNFCe), "F4 | Recuperar" and "F5 | Transmitir"
// (TTransmissaoNFCe), "F6 | Imprimir" (the DANFCe on a fiscal terminal, the text receipt on a
// non-fiscal one), "F7 | Email"; F8 goes to the search box; Esc leaves. Opened again while its
// tab is open, it reads the list again. All SEFAZ work uses the
// NF-e module's component, set up for NFC-e. Layout in FrmManutencaoNFCe.ui.
#include "app/telas/FrmUniversal.h"
#include "invoices/lista/FiltroListaNotas.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>

#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace Ui {
class FrmManutencaoNFCe;
}

namespace tolv::invoices {

// A listed sale.
struct TLinhaManutencaoNFCe
{
    int Codigo = 0;
    QString TipoNF;
    QString NotaFiscal;
    QString Serie;
    QDate Emissao;
    QString Cliente;
    QString Chave;
    QString Protocolo;
    core::Currency Total;
};

class TFrmManutencaoNFCe : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmManutencaoNFCe(QWidget* parent = nullptr);
    ~TFrmManutencaoNFCe() override;

    // Reads the list again with the filters; an invalid period or a non-numeric "Total" search
    // raises before the list changes (the callers report it).
    void Atualizar();
    // Opened again from the menu while its tab is open: the list is read again (with the filters
    // as they stand), so the sales issued meanwhile show without "Filtrar".
    void Reaberta() override;
    // A title click on the column.
    void TituloClick(int AColuna);
    void SelecionarAba(int AAba);
    // The item grid's text of a quantity: "2" for units, "0,750" for a weighed or fractional one.
    static QString TextoQuantidadeItem(double AQuantidade, bool ABalanca);

    void btnCancelarClick();
    void btnInutilizarClick();
    void btnRecuperarClick();
    void btnTransmitirClick();
    void btnImprimirClick();
    void btnEmailClick();

    const QList<TLinhaManutencaoNFCe>& Linhas() const { return FLinhas; }
    const TLinhaManutencaoNFCe* LinhaAtual() const;
    void SelecionarLinha(int ALinha);
    const TFiltroListaNotas& Filtro() const { return FFiltro; }
    core::Currency Total() const { return FTotal; }
    bool TerminalFiscal() const { return FTerminalFiscal; }

    // The 64-column text receipt of a non-fiscal sale, as "F6 | Imprimir" shows it.
    static QStringList TextoCupom(int AIDVenda);

    QDateEdit* edtInicio = nullptr;
    QDateEdit* edtFim = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QComboBox* cbCliente = nullptr;
    QGroupBox* grpLocalizar = nullptr;
    QLineEdit* edtLocalizar = nullptr;
    QTabBar* tabSituacao = nullptr;
    QTableWidget* grdNFCe = nullptr;
    QTableWidget* grdItens = nullptr;
    QLabel* lblChave = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnInutilizar = nullptr;
    QPushButton* btnRecuperar = nullptr;
    QPushButton* btnTransmitir = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnEmail = nullptr;
    QPushButton* btnSair = nullptr;

    std::unique_ptr<Ui::FrmManutencaoNFCe> FUi;

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    // Runs a command of the screen, reporting a failure through the error handler.
    void Executar(const QString& AContexto, const std::function<void()>& AComando);
    void AtualizarSemFalha();
    void CarregarClientes();
    void CarregarItens();
    void PreencherRodape();
    void RecuperarPDF(int AIDVenda);
    void ImprimirDANFCe(const TLinhaManutencaoNFCe& ALinha);

    TFiltroListaNotas FFiltro;
    QList<TLinhaManutencaoNFCe> FLinhas;
    core::Currency FTotal;
    bool FTerminalFiscal = false;
    QString FTipoDocumento;
    bool FCarregando = false;
};

} // namespace tolv::invoices
