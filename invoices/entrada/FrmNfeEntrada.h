#pragma once
// "Compra - Nota de Entrada [XML]": the purchases of a period, and a purchase with its items and
// payables. "Importa XML" turns a supplier's NF-e file into a purchase (TImportacaoCompraXML: the
// file is read and checked off the screen's thread behind the wait window, the screen repainting
// meanwhile), "Procurar" and "Visualizar" open a purchase already entered.
// The item buttons link the items to products ("Pesquisar", "Cadastrar", "Desvincular",
// "Desv.Todos"; TVinculoItemCompra); the fraction count, margin and sale price are typed in the
// item grid and kept consistent by RecalcularItem (TPrecoItemCompra) when their column is left.
// "Gravar", "Confirmar Compra", "Estornar" and "Excluir" run TLancamentoCompra. A posted purchase's
// items are read-only. The list page downloads supplier NF-e from the national distribution
// (TDistribuicaoEntrada): "Baixar Nota pela Chave" for everyone, "Consulta último NSU",
// "Atualizar Último NSU" and the answer pages for the administrator; "Consultar Situação na SEFAZ"
// asks SEFAZ what it says now of the list's current purchase's NF-e (TSituacaoCompra). Hosted in a
// workspace tab; layout in FrmNfeEntrada.ui.
#include "app/telas/FrmUniversal.h"
#include "invoices/entrada/FornecedorRecord.h"
#include "platform/ui/DataSet.h"

#include <functional>
#include <memory>

namespace tolv::fiscal { class TFiscalNFe; }
namespace tolv::masterdata { class TIDBEditDialog; }
namespace Ui { class FrmNfeEntrada; }

namespace tolv::invoices {

class TDistribuicaoEntrada;
class TImportacaoCompraXML;

class TFrmNfeEntrada : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmNfeEntrada(QWidget* parent = nullptr);
    ~TFrmNfeEntrada() override;

    void btnImportaXMLClick();
    void btnProcurarClick();
    void btnVisualizarClick();
    void btnLancarClick();
    void btnConsultaClick();

    // The distribution downloads. ConfigurarNFe prepares the screen's NF-e component from the
    // company before every call.
    void ConfigurarNFe();
    void ImportarDistribuicaoChave();
    void DistrDFePorUltNSU();
    void btnAtualizarNSUClick();
    // "Consultar Situação na SEFAZ": what SEFAZ says now of the list's current purchase's NF-e.
    void btnConsultarSituacaoClick();

    // The item buttons.
    void btnPesquisarClick();
    void btnCadastrarClick();
    void btnDesvincularClick();
    void btnDesvTodosClick();
    // The purchase commands.
    void btnGravarClick();
    void btnConfirmarCompraClick();
    void btnEstornarClick();
    void btnExcluirClick();

    // "Cadastrar", first step: offers the supplier's product that already has the item's code;
    // true when the item was linked to it.
    bool OferecerProdutoExistente();
    // "Cadastrar", second step: a new product in the product register's import mode, linked to the
    // item when saved.
    void CadastrarProdutoItem();
    // Recomputes the current item's pricing for the column left (a COMPRAS_ITENS name); the item
    // stays in edit for the caller to post.
    void RecalcularItem(const QString& ACampo);

    // Opens or closes the purchase, its items and its two title lists; closing sets their keys to 0.
    void AbrirConsultas(bool AAbrir);
    // Binds the item and title lists to the purchase shown and takes its supplier and carrier keys.
    void VincularConsultas();
    // The purchases of the current company entered between the two typed dates.
    void FiltrarCompras();
    // Shows the purchase of that key on the purchase page.
    void AbrirCompra(int ACompra);

    // The import, shared with the distribution downloads.
    TImportacaoCompraXML& Importacao() { return *FImportacao; }
    fiscal::TFiscalNFe& FiscalNFe1() { return *FFiscalNFe; }
    TDistribuicaoEntrada& Distribuicao() { return *FDistribuicao; }

    std::unique_ptr<Ui::FrmNfeEntrada> FUi;
    ui::DataSet QryEntrada;
    ui::DataSet QryEntradaItem;
    ui::DataSet QryCtaPagar;
    ui::DataSet QryFretePagar;
    ui::DataSet QryConsultaEntrada;
    masterdata::TIDBEditDialog* edtProcurar = nullptr;

protected:
    void FormShow() override;
    // Refused while the import reads its file.
    void closeEvent(QCloseEvent* event) override;

private:
    void MostrarCabecalho();
    // A purchase is shown and accepts the item buttons (not 'MANUAL').
    bool CompraAceitaBotoesItem();
    bool TemCompra() const;
    bool CompraBaixada() const;
    bool NotaBaixada();
    void MensagemJaBaixada(const QString& AComplemento, const QString& ATitulo);
    // Asks SEFAZ the purchase's NF-e before it enters stock: true when authorised (or when the
    // user posts it anyway with SEFAZ out of reach); a cancelled one is marked and told.
    bool ConfirmarSituacaoNaSefaz();
    void AtualizarEstoque(bool AFechamento);
    // Before a write of the shown purchase's items or titles: starts the write's transaction and
    // locks the purchase's row in it, refusing (TCompraBaixada) when the purchase is posted.
    void TravarCompraParaGravar();
    // Ends the write's transaction: committed once the row was written, else undone.
    void EncerrarGravacao(bool AGravada);
    // Writes a duplicate or freight title still being typed in.
    void GravarTitulos();
    void Executar(const QString& AAcao, const std::function<void()>& ATrabalho);

    std::unique_ptr<fiscal::TFiscalNFe> FFiscalNFe;
    std::unique_ptr<TImportacaoCompraXML> FImportacao;
    std::unique_ptr<TDistribuicaoEntrada> FDistribuicao;
    TFornecedorRecord FornecedorRec;
    QString FCampoAnterior; // the pricing column typed in last, recomputed before the item is posted
    int FColunaEditada = -1; // the item grid's current column, as last seen
    bool FCalculando = false;
    bool FLendoArquivo = false;
    bool FGravacaoTravada = false; // a write's transaction holds the purchase's lock
};

} // namespace tolv::invoices
