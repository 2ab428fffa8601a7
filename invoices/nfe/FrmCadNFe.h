#pragma once
// "Emissao de NFe": the NF-e editor, a modal dialog over the rules of TEdicaoNFe and the billing
// of TFaturamentoNFe. Three pages without tabs: the header (410 pixels high), the items with the
// product search and the payment tab (600), and the taxes, additional information, referenced
// key and transport (510). Keys: Esc leaves, F2 saves (the button reads "F5 | Gravar"), F6
// imports a sales order, Delete in the item grid deletes the item, F8 opens a lookup's search,
// F3 in the payment tab splits the card payment (elsewhere it transmits, see TransmissaoNFe.h) and
// F11 deletes the card instalments. Layout in FrmCadNFe.ui.
//
// What the screen shows is what is issued: a value typed after a save makes "F5 | Gravar" needed
// again, and "F3 | Transmitir" saves what the screen holds (with the save's instalment check)
// before it issues. A document issued in contingency, or one whose signed document may be at
// SEFAZ, is sent as it was stored, so nothing of it can be typed.
#include "app/telas/FrmUniversal.h"
#include "platform/db/Rows.h"

#include <memory>

namespace Ui { class FrmCadNFe; }

class QTableWidget;

namespace tolv::masterdata {
class TIDBEditDialog;
}

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::invoices {

class TEdicaoNFe;
class TFaturamentoNFe;

class TFrmCadNFe : public app::TfrmUniversal
{
    Q_OBJECT

public:
    // Rows the product search shows at once; the others are read as the grid reaches its end.
    static constexpr int PaginaPesquisa = 100;

    explicit TFrmCadNFe(QWidget* parent = nullptr);
    ~TFrmCadNFe() override;

    // A new NF-e (aCodigo 0) or the saved one of that code. A failure shows "Erro ao abrir a NF-e:
    // <text>" and returns false.
    bool Abrir(int aCodigo = 0);
    // What writes or issues the NF-e (F2, F3, an item added or deleted) asks, when it is taken, the
    // user's state and the right of the NF-e list the editor was opened with: "Incluir" for a new
    // NF-e, "Alterar" for a saved one. A refusal names the action, the screen and the right, and
    // nothing is written or sent.
    bool PodeAlterarNFe(const QString& aAcao);

    TEdicaoNFe& Edicao() { return *FEdicao; }
    TFaturamentoNFe& Faturamento() { return *FFaturamento; }

    // The page commands.
    bool Proximo1();
    bool Proximo2();
    void Voltar2();
    void Voltar3();
    // F2: the save command.
    bool Gravar();
    // True when nothing can be typed: a document issued in contingency, or one whose signed
    // document may be at SEFAZ (TEdicaoNFe::MotivoSomenteLeitura, shown by F2); both are only
    // transmitted (F3).
    bool SomenteLeitura() const { return FSomenteLeitura; }
    // F6 with the order already chosen: the confirmation and the import.
    bool ImportarPedido(int aCodigo);
    // Enter in the search box (or a double click on its grid): the product of the grid's row.
    void AdicionarProdutoSelecionado();
    void ExcluirItemAtual();
    // The payment tab.
    void AtualizarPagamento();
    void GerarParcelasReceber();
    void ExcluirParcelasReceber();
    void GerarParcelasCartao();
    void ExcluirParcelasCartao();
    // "F3 | Transmitir": the installed NF-e issuing on the saved sale; an issued NF-e closes the
    // editor, a missing referenced key, instalments or card data opens its place. False when the
    // NF-e was not issued.
    bool Transmitir();

    std::unique_ptr<Ui::FrmCadNFe> FUi;
    masterdata::TIDBEditDialog* edtCliente = nullptr;
    masterdata::TIDBEditDialog* edtForma = nullptr;
    masterdata::TIDBEditDialog* edtVendedor = nullptr;
    masterdata::TIDBEditDialog* edtCFOP = nullptr;
    masterdata::TIDBEditDialog* edtTransportadora = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriarLookups();
    void MostrarPagina(int aPagina);
    void ManterNaTela();
    // The sale row into the controls and the controls back into the row.
    void PreencherTela();
    void LerTela();
    void PreencherItens();
    void PreencherPesquisa();
    // Adds to the search grid the rows the search has read beyond those it shows.
    void MostrarLinhasPesquisa();
    // Has the search read its next rows when the grid reaches its last one.
    void LerMaisPesquisa(int aLinha);
    void PreencherPagamento();
    void ItemAlterado(int aLinha, int aColuna);
    // A due date or card credit date typed in its cell is stored; an invalid one is refused.
    void VencimentoAlterado(QTableWidget* aGrade, int aLinha, int aColuna);
    void EstadoBotoes(bool aGravado);
    // The save of what the screen holds, with its instalment check; aAvisar shows the success.
    bool GravarTela(bool aAvisar);
    // The stored NF-e read again onto the screen; aManterDigitado keeps what the header and final
    // pages hold (after a refusal, for the user to mend).
    void ReabrirDoBanco(bool aManterDigitado);
    // A value typed into the row's controls after a save: the save is needed again.
    void ValorDigitado();
    void LigarDigitacao();
    // Nothing can be typed any more.
    void BloquearDigitacao();
    // The NF-e may be at SEFAZ (aMotivo says why): read-only, "F3 | Transmitir" completes it.
    void SomenteTransmitir(const QString& aMotivo);
    // Read-only: the payment tab shows the stored plan (its kind, titles and card instalments).
    void MostrarPagamentoGravado();
    // What a read-only editor says when asked to change the NF-e (an item added or deleted).
    void RecusarSomenteLeitura();
    void MostrarChaveReferencia();
    void ImportarPedidoPesquisa();
    // Runs a command, showing a failure as "<context><text>" (an error) and returning false.
    bool Executar(const QString& aContexto, const std::function<void()>& aComando);

    std::unique_ptr<TEdicaoNFe> FEdicao;
    std::unique_ptr<TFaturamentoNFe> FFaturamento;
    std::unique_ptr<ui::DataSet> FPesquisa; // the product search, read on demand
    QList<db::Row> FFormasCartao;
    QList<db::Row> FBandeiras;
    QString FTipoPagamento;
    bool FPreenchendo = false;
    bool FSomenteLeitura = false;
    QString FDireito = QStringLiteral("INCLUIR"); // the NF-e list's right the editor works under
    QString FMotivoSomenteLeitura;
    // What the editor's rules refused in the last save, said then; empty after a save that wrote.
    QString FRecusaGravacao;
};

} // namespace tolv::invoices
