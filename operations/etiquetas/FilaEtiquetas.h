#pragma once
// The label print queue (ETIQUETA_IMPRESSAO) of a company, without a window: the queue list (all of
// the company's rows, or the one whose code is typed), the product list (filtered by a typed prefix
// of the description, the reference or the barcode), queuing products, clearing the queue and the
// label layouts with their fields for printing. Every typed value goes in as a bound parameter.
#include "operations/etiquetas/ImpressaoEtiquetas.h"

#include <QList>
#include <QString>
#include <memory>

namespace tolv::db { class Transaction; }
namespace tolv::ui { class DataSet; }

namespace tolv::operations {

class TFilaEtiquetas
{
public:
    enum class TResultado {
        Ok,
        SemQuantidade,      // "Informe a quantidade"
        SemSelecao,         // "Selecione pelo menos um produto para adicionar"
        QuantidadeInvalida, // "Quantidade inválida."
    };
    static QString TextoDoResultado(TResultado AResultado);

    // Reads through the screens' transaction; writes run in a transaction of their own.
    explicit TFilaEtiquetas(db::Transaction& ATransacao);
    ~TFilaEtiquetas();
    TFilaEtiquetas(const TFilaEtiquetas&) = delete;
    TFilaEtiquetas& operator=(const TFilaEtiquetas&) = delete;

    // CODIGO, FK_PRODUTO, FK_EMPRESA, QTD, DESCRICAO, UNIDADE, REFERENCIA, CODIGO_BARRA, PRC_VENDA,
    // LOCAL_ESTOQUE, GRUPO and BALANCA (sold by weight), by CODIGO. CODIGO_BARRA is the product's own barcode, else the first
    // of its further ones (CAD_PRODUTOS_CODBARRAS).
    ui::DataSet& QryFila() { return *FFila; }
    // CODIGO, DESCRICAO, REFERENCIA, CODIGO_BARRA, UNIDADE, LOCAL_ESTOQUE, PRC_VENDA, ETQ, GRUPO_SL.
    ui::DataSet& QryProdutos() { return *FProdutos; }

    // The company's queue; with a search text, only the row of that code (none when the text is not
    // a number).
    void AbrirFila(int AEmpresa, const QString& ABusca = {});
    // The company's products; with a search text, those whose description, reference or barcode
    // (its own or a further one) starts with it (case-insensitive).
    void AbrirProdutos(int AEmpresa, const QString& ABusca = {});

    // Queues AQuantidade labels of each product: that many rows, one label each (QTD 1); then
    // the company's products leave the "to label" state (ETQ 'NAO'). One transaction; nothing is
    // written when a check fails.
    TResultado Adicionar(int AEmpresa, const QList<int>& AProdutos, const QString& AQuantidade);
    // What a clearing did: the rows deleted and the company's rows left in the queue (queued by
    // another terminal since the list was read, or hidden by its search).
    struct TLimpeza
    {
        int Removidas = 0;
        int Restantes = 0;
    };
    // The codes of the rows the queue list shows now.
    QList<int> CodigosListados();
    // Deletes the company's queued rows of those codes, the ones the user saw, in one transaction:
    // a row queued meanwhile stays.
    TLimpeza Limpar(int AEmpresa, const QList<int>& ACodigos);

    // The label layouts by code, each with its fields in field order.
    QList<TModeloEtiqueta> Modelos();
    // The rows the queue list holds, in its order.
    QList<TLinhaFila> LinhasFila();

private:
    db::Transaction& FTransacao;
    std::unique_ptr<ui::DataSet> FFila;
    std::unique_ptr<ui::DataSet> FProdutos;
};

} // namespace tolv::operations
