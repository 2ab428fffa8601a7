#pragma once
// "Nota Fiscal Eletrônica - NFe": the company's NF-e by situation tab, period, customer and a
// search on the ordering column (a title click orders by it; a second click descending), with
// the listed total and the selected key in the footer and the selected NF-e's items below. F2
// opens a new NF-e in the editor and F3 an open one (the editor's controls by the NF-e's code);
// F4 cancels, F5 disables numbers, F8 sends a correction letter, F7 reprints the DANFE (the
// cancelled one on "Cancelada") with the printouts of the NF-e's stored events, and F9 e-mails the
// XML. Thin over TFiltroListaNotas and the services of the events room.
#include "app/telas/FrmUniversal.h"
#include "invoices/lista/ListaNFe.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace tolv::db {
class Database;
}

namespace tolv::invoices {

// A listed NF-e.
struct TLinhaNFe
{
    int Codigo = 0;
    int Numero = 0;
    QDate Emissao;
    QDate Saida;
    QString Cliente;
    QString Chave;
    QString Protocolo;
    QString SituacaoCodigo;
    core::Currency Total;
};

class TFrmNotaFiscal : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmNotaFiscal(QWidget* parent = nullptr);
    ~TFrmNotaFiscal() override;

    // Reads the list again. A search text that is no number on "Total", an invalid period date or
    // a database error shows its message and keeps the rows listed.
    void Carregar();
    void ClicarTitulo(int AColuna);
    void SelecionarAba(TAbaNFe AAba);

    void btnNovoClick();
    void btnAlterarClick();
    void btnCancelarClick();
    void btnInutilizarClick();
    void btnImprimirClick();
    void btnCCeClick();
    void btnEmailClick();

    const QList<TLinhaNFe>& Linhas() const { return FLinhas; }
    core::Currency Total() const { return FTotal; }
    const TFiltroListaNotas& Filtro() const { return FFiltro; }
    const TLinhaNFe* LinhaAtual() const;
    void SelecionarLinha(int ALinha);
    // The NF-e number of the last row that passed the stored-XML check.
    int NumeroNotaFiscalAtual() const { return FNumeroAtual; }

    QLabel* lblEmpresa = nullptr;
    QTabBar* tabSituacao = nullptr;
    QLineEdit* edtInicio = nullptr;
    QLineEdit* edtFim = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QComboBox* cmbCliente = nullptr;
    QGroupBox* grpLocalizar = nullptr;
    QLineEdit* edtLocalizar = nullptr;
    QTableWidget* grdNotas = nullptr;
    QTableWidget* grdItens = nullptr;
    QLabel* lblChave = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnInutilizar = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnCCe = nullptr;
    QPushButton* btnEmail = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Database& Banco() const;
    void CarregarClientes();
    void PreencherGrade();
    void CarregarItens();
    void AjustarTitulos();
    void AjustarBotoes();
    // The cash-shift precondition of what makes a sale (a new NF-e, one edited); false after its warning.
    bool CaixaAberto();
    // The stored-XML check of the selected row; false after its error.
    bool ConferirXML();
    void AbrirEditor(int ACodigo, const QString& ASituacaoCodigo);
    void Executar(const QString& AContexto, const std::function<void()>& AComando);

    TFiltroListaNotas FFiltro;
    QList<TLinhaNFe> FLinhas;
    core::Currency FTotal;
    int FNumeroAtual = 0;
    bool FCarregando = false;
};

} // namespace tolv::invoices
